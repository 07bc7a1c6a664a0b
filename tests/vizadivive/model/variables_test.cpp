/*
 * Tests a flat variable list that reads as categories, and an array that finds values by key. A
 * name with a leading blank is a heading, and the entries after it belong to it up to the next
 * heading, so membership is a matter of position alone. That is why the tests compare the whole
 * run of names, read back by a helper, after a change. Further tests cover generated item names,
 * copying between lists, and the exact bytes of the XML form followed by a reload.
 */
#include "vizadivive/model/data/variables.h"

#include "test_support.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

QStringList Names(const TfrxVariables& vars)
{
    QStringList names;
    for (int i = 0; i < vars.Count(); ++i)
        names << vars.Items(i)->Name();
    return names;
}

using testsupport::Lines;

// (blank)Cat1, A, B, (blank)Cat2, C
void FillCategories(TfrxVariables& vars)
{
    // Each name is new, so SetVariable puts it at the end and the order of this array becomes the
    // order of the list.
    for (const char* name : {" Cat1", "A", "B", " Cat2", "C"})
        vars.SetVariable(QString::fromUtf8(name), platform::Variant(QStringLiteral("v")));
}

} // namespace

TEST(Variables, CategoriesArePositional)
{
    TfrxVariables vars;
    FillCategories(vars);
    platform::TStringList list;
    vars.GetCategoriesList(list);
    EXPECT_EQ(Lines(list), (QStringList{"Cat1", "Cat2"}));
    // A category is named without its blank and matched without regard to case. An unknown one
    // empties the output list, which still holds A and B from this call.
    vars.GetVariablesList(QStringLiteral("cat1"), list);
    EXPECT_EQ(Lines(list), (QStringList{"A", "B"}));
    vars.GetVariablesList(QStringLiteral("Cat3"), list);
    EXPECT_TRUE(Lines(list).isEmpty());

    // D lands behind B, before the next heading, and E at the end of the list. C exists already,
    // under Cat2, so adding c to Cat1 sets its value to 3 and does not move it. F has no heading
    // to go to and is dropped.
    vars.AddVariable(QStringLiteral("Cat1"), QStringLiteral("D"), platform::Variant(1));
    vars.AddVariable(QStringLiteral("Cat2"), QStringLiteral("E"), platform::Variant(2));
    vars.AddVariable(QStringLiteral("Cat1"), QStringLiteral("c"), platform::Variant(3));
    vars.AddVariable(QStringLiteral("Nope"), QStringLiteral("F"), platform::Variant(4));
    EXPECT_EQ(Names(vars), (QStringList{" Cat1", "A", "B", "D", " Cat2", "C", "E"}));
    EXPECT_EQ(vars.GetVariable(QStringLiteral("C")).AsInteger(), 3);

    // The heading goes together with A, B and D, up to but not including the next heading.
    vars.DeleteCategory(QStringLiteral("Cat1"));
    EXPECT_EQ(Names(vars), (QStringList{" Cat2", "C", "E"}));

    EXPECT_TRUE(vars.GetVariable(QStringLiteral("missing")).IsNull());
    vars.SetVariable(QStringLiteral("missing"), platform::Variant(5));
    EXPECT_EQ(Names(vars).last(), QStringLiteral("missing"));
    vars.DeleteVariable(QStringLiteral("MISSING"));
    EXPECT_EQ(Names(vars), (QStringList{" Cat2", "C", "E"}));

    // Entries before the first heading, up to an empty name.
    TfrxVariables loose;
    for (const char* name : {"x", "y", "", "z", " Cat"})
        loose.SetVariable(QString::fromUtf8(name), platform::Variant(0));
    loose.GetVariablesList(QString(), list);
    EXPECT_EQ(Lines(list), (QStringList{"x", "y"}));
}

TEST(Variables, ItemsGetUniqueInheritedNames)
{
    TfrxVariables vars;
    for (int i = 0; i < 3; ++i)
        vars.Add();
    EXPECT_EQ(vars.Items(2)->InheritedName(), QStringLiteral("TfrxVariable3"));
    // FindByName minds case, unlike DeleteVariable in the test above.
    EXPECT_EQ(vars.FindByName(QStringLiteral("TfrxVariable2")), vars.Items(1));
    EXPECT_EQ(vars.FindByName(QStringLiteral("tfrxvariable2")), nullptr);
    vars.Items(0)->SetName(QStringLiteral("Total"));
    EXPECT_EQ(vars.Items(0)->InheritedName(), QStringLiteral("Total"));
    // Name 1 is free again once the first item is named.
    EXPECT_EQ(vars.Add()->InheritedName(), QStringLiteral("TfrxVariable1"));

    TfrxVariables copy;
    vars.Items(1)->SetIsInherited(true);
    copy.Assign(&vars);
    ASSERT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.Items(0)->Name(), QStringLiteral("Total"));
    EXPECT_TRUE(copy.Items(1)->IsInherited());
}

TEST(Variables, FileRoundTrip)
{
    TfrxVariables vars;
    vars.SetVariable(QStringLiteral(" 类别"), platform::Variant());
    vars.SetVariable(QStringLiteral("Title"), platform::Variant(QStringLiteral("'a \"b\" <c>'")));
    vars.SetVariable(QStringLiteral("Count"), platform::Variant(42));
    vars.SetVariable(QStringLiteral("Empty"), platform::Variant::Null());

    platform::TMemoryStream stream;
    vars.SaveToStream(stream);
    // Quotes and angle brackets become decimal references while the apostrophes stay, and both an
    // unset and a Null value leave the Value attribute out.
    EXPECT_EQ(stream.Bytes(),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n<variables>\r\n"
                         "  <item Name=\" ")
                  + QStringLiteral("类别").toUtf8()
                  + "\"/>\r\n"
                    "  <item Name=\"Title\" Value=\"'a &#34;b&#34; &#60;c&#62;'\"/>\r\n"
                    "  <item Name=\"Count\" Value=\"42\"/>\r\n"
                    "  <item Name=\"Empty\"/>\r\n</variables>\r\n");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.xml"));
    vars.SaveToFile(path);
    TfrxVariables back;
    back.SetVariable(QStringLiteral("stale"), platform::Variant(1));
    back.LoadFromFile(path);
    EXPECT_EQ(Names(back), Names(vars));
    EXPECT_EQ(back.GetVariable(QStringLiteral("Title")).AsString(), QStringLiteral("'a \"b\" <c>'"));
    // The file holds no types, so the number 42 comes back as a string.
    const platform::Variant count = back.GetVariable(QStringLiteral("Count"));
    EXPECT_TRUE(count.IsString());
    EXPECT_EQ(count.AsString(), QStringLiteral("42"));

    // Another root leaves the list empty; malformed XML fails after clearing.
    platform::TMemoryStream other(QByteArray("<?xml version=\"1.0\"?><style><item Name=\"x\"/></style>"));
    back.LoadFromStream(other);
    EXPECT_EQ(back.Count(), 0);
    // Refilled so that the zero count after the failed load proves the clearing; the list was
    // empty already.
    back.SetVariable(QStringLiteral("x"), platform::Variant(1));
    platform::TMemoryStream bad(QByteArray("<variables>"));
    EXPECT_THROW(back.LoadFromStream(bad), TfrxInvalidXMLException);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("none.xml"))), platform::EFOpenError);
}

TEST(Variables, ArrayKeysAreTexts)
{
    TfrxArray array;
    array.SetVariable(platform::Variant(1), platform::Variant(QStringLiteral("one")));
    array.SetVariable(platform::Variant(QStringLiteral("1")), platform::Variant(QStringLiteral("uno")));
    array.SetVariable(platform::Variant(QStringLiteral("Key")), platform::Variant(2));
    // The number 1 and the text 1 are the same key, so the second call replaces one with uno and
    // two entries remain. Case is ignored too: KEY finds index 1.
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array.GetVariable(platform::Variant(1)).AsString(), QStringLiteral("uno"));
    EXPECT_EQ(array.IndexOf(platform::Variant(QStringLiteral("KEY"))), 1);
    EXPECT_TRUE(array.GetVariable(platform::Variant(2)).IsNull());
}
