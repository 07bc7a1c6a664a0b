#include "vizadivive/script/script.h"
#include "vizadivive/script/script_contents.h"
#include "vizadivive/script/script_languages.h"
#include "vizadivive/script/script_xml.h"

#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

QStringList Texts(TfsXMLItem* parent)
{
    QStringList texts;
    for (int i = 0; i < parent->Count(); ++i)
        texts << parent->Items(i)->GetProp(QStringLiteral("text"));
    return texts;
}

} // namespace

TEST(SysFunctionContents, DesignerListsFunctionsTypesConstantsAndVariables)
{
    fsInitializeScriptLanguages();
    TfsScript script;
    script.AddRTTI();
    script.AddEnum(QStringLiteral("TAlign"), QStringLiteral("alNone, alTop"));
    script.AddConst(QStringLiteral("Quote"), QStringLiteral("String"), Variant(QStringLiteral("say \"hi\"")));

    TfsXMLItem root;
    fsBuildScriptContentsXML(&script, &root, false);

    TfsXMLItem* strings = root.FindItem(QStringLiteral("Functions"))->FindItem(QStringLiteral("ctString"));
    EXPECT_EQ(strings->GetProp(QStringLiteral("text")).toStdString(), "ctString");
    const int copy = Texts(strings).indexOf(QStringLiteral("function Copy(s: String; from, count: Integer): String"));
    ASSERT_GE(copy, 0);
    EXPECT_EQ(strings->Items(copy)->GetProp(QStringLiteral("description")).toStdString(), "Copy");

    EXPECT_TRUE(Texts(root.FindItem(QStringLiteral("Types"))).contains(QStringLiteral("TAlign: (alNone,alTop)")));
    const QStringList constants = Texts(root.FindItem(QStringLiteral("Constants")));
    EXPECT_TRUE(constants.contains(QStringLiteral("True: Boolean = True")));
    EXPECT_TRUE(constants.contains(QStringLiteral("Quote: String = say \"hi\"")));
    EXPECT_TRUE(Texts(root.FindItem(QStringLiteral("Variables"))).contains(QStringLiteral("ExceptionMessage: String")));

    TfsXMLItem functionsOnly;
    fsBuildScriptContentsXML(&script, &functionsOnly, true);
    EXPECT_EQ(functionsOnly.FindItem(QStringLiteral("Constants"))->Count(), 0);
    EXPECT_GT(functionsOnly.FindItem(QStringLiteral("Functions"))->Count(), 5);
}
