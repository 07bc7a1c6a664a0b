/*
 * Builds the XML tree of a script's declarations with fsBuildScriptContentsXML and compares its
 * branches with fixed texts. Both tests initialise the script languages, add the standard
 * declarations with AddRTTI, build into an empty root and then read the "text" property of the
 * nodes through Texts. The first samples every kind of branch and both values of the build's last
 * argument, with declarations of its own added before the build. The second holds the whole
 * function branch, its categories and their declarations, to an exact ordered list.
 */
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_contents.h"
#include "vizadivive/script/script_languages.h"
#include "vizadivive/script/script_xml.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vizadivive;

namespace {

// Keeps the children's order, so position i in the list is also the index for Items(i); the first
// test relies on this to get from a text back to its node. A branch without children gives an
// empty list. The parent is used unchecked, so it has to exist.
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
    // The blank after the comma is deliberate input: the tree is expected to show the values
    // joined by a bare comma, as (alNone,alTop).
    script.AddEnum(QStringLiteral("TAlign"), QStringLiteral("alNone, alTop"));
    // The value contains quotation marks, which must reach the tree as they are: neither doubled
    // nor escaped, and with no further quotes put round the text.
    script.AddConst(QStringLiteral("Quote"), QStringLiteral("String"), Variant(QStringLiteral("say \"hi\"")));

    TfsXMLItem root;
    fsBuildScriptContentsXML(&script, &root, false);

    TfsXMLItem* strings = root.FindItem(QStringLiteral("Functions"))->FindItem(QStringLiteral("ctString"));
    EXPECT_EQ(strings->GetProp(QStringLiteral("text")).toStdString(), "ctString");
    // indexOf gives -1 for a missing text, and the position found here serves as a child index
    // further down.
    const int copy = Texts(strings).indexOf(QStringLiteral("function Copy(s: String; from, count: Integer): String"));
    // ASSERT rather than EXPECT, because going on with -1 would ask for a child that does not
    // exist.
    ASSERT_GE(copy, 0);
    EXPECT_EQ(strings->Items(copy)->GetProp(QStringLiteral("description")).toStdString(), "Copy");

    EXPECT_TRUE(Texts(root.FindItem(QStringLiteral("Types"))).contains(QStringLiteral("TAlign: (alNone,alTop)")));
    const QStringList constants = Texts(root.FindItem(QStringLiteral("Constants")));
    EXPECT_TRUE(constants.contains(QStringLiteral("True: Boolean = True")));
    EXPECT_TRUE(constants.contains(QStringLiteral("Quote: String = say \"hi\"")));
    EXPECT_TRUE(Texts(root.FindItem(QStringLiteral("Variables"))).contains(QStringLiteral("ExceptionMessage: String")));

    // A fresh root, so the counts below come from this build alone and not from the full one
    // above.
    TfsXMLItem functionsOnly;
    fsBuildScriptContentsXML(&script, &functionsOnly, true);
    // With the last argument true the Constants branch is still present and can be looked up; it
    // just has no children.
    EXPECT_EQ(functionsOnly.FindItem(QStringLiteral("Constants"))->Count(), 0);
    // More than five means at least six categories, which is the number the next test lists by
    // name.
    EXPECT_GT(functionsOnly.FindItem(QStringLiteral("Functions"))->Count(), 5);
}

// The designer's function tree is built from these declarations: each text is
// what the user reads, and its category decides the branch it sits in.
TEST(SysFunctionContents, EveryLibraryFunctionSitsInItsCategoryWithItsDeclaration)
{
    // The order of the rows and of the texts within each row is part of the expectation. Texts are
    // compared character by character, including irregular spellings such as the closing semicolon
    // of BoolToStr or the lower-case "string" of FormatMaskText. A function added to the library,
    // renamed or moved to another category needs the same change here, at the same position.
    const struct {
        const char* category;
        std::vector<const char*> declarations;
    } expected[] = {
        {"ctConv",
         {"function IntToStr(i: Integer): String", "function FloatToStr(e: Extended): String",
          "function DateToStr(e: Extended): String", "function TimeToStr(e: Extended): String",
          "function DateTimeToStr(e: Extended): String", "function BoolToStr(B: Boolean): string;",
          "function VarToStr(v: Variant): String", "function StrToInt(s: String): Integer",
          "function StrToInt64(s: String): Int64", "function StrToFloat(s: String): Extended",
          "function StrToDate(s: String): Extended", "function StrToTime(s: String): Extended",
          "function StrToDateTime(s: String): Extended", "function StrToBool(const S: string): Boolean;"}},
        {"ctFormat",
         {"function Format(Fmt: String; Args: array): String",
          "function FormatFloat(Fmt: String; Value: Extended): String",
          "function FormatDateTime(Fmt: String; DateTime: TDateTime): String",
          "function FormatMaskText(EditMask: string; Value: string): string"}},
        {"ctDate",
         {"function EncodeDate(Year, Month, Day: Word): TDateTime",
          "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)",
          "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
          "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", "function Date: TDateTime",
          "function Time: TDateTime", "function Now: TDateTime", "function DayOfWeek(aDate: TDateTime): Integer",
          "function IsLeapYear(Year: Word): Boolean", "function DaysInMonth(nYear, nMonth: Integer): Integer"}},
        {"ctString",
         {"function Length(s: Variant): Integer", "function Copy(s: String; from, count: Integer): String",
          "function Pos(substr, s: String): Integer", "procedure Delete(var s: String; from, count: Integer)",
          "procedure DeleteStr(var s: String; from, count: Integer)",
          "procedure Insert(s: String; var s2: String; pos: Integer)", "function Uppercase(s: String): String",
          "function Lowercase(s: String): String", "function Trim(s: String): String",
          "function NameCase(s: String): String", "function CompareText(s, s1: String): Integer",
          "function Chr(i: Integer): Char", "function Ord(ch: Char): Integer",
          "procedure SetLength(var S: Variant; L: Integer)"}},
        {"ctMath",
         {"function Round(e: Extended): Integer", "function Trunc(e: Extended): Integer",
          "function Int(e: Extended): Integer", "function Frac(X: Extended): Extended",
          "function Sqrt(e: Extended): Extended", "function Abs(e: Extended): Extended",
          "function Sin(e: Extended): Extended", "function Cos(e: Extended): Extended",
          "function ArcTan(X: Extended): Extended", "function Tan(X: Extended): Extended",
          "function Exp(X: Extended): Extended", "function Ln(X: Extended): Extended", "function Pi: Extended"}},
        {"ctOther",
         {"procedure Inc(var i: Integer; incr: Integer = 1)", "procedure Dec(var i: Integer; decr: Integer = 1)",
          "procedure RaiseException(Param: String)", "procedure ShowMessage(Msg: Variant)", "procedure Randomize",
          "function Random: Extended", "function ValidInt(cInt: String): Boolean",
          "function ValidFloat(cFlt: String): Boolean", "function ValidDate(cDate: String): Boolean",
          "function ExtractFilePath(const FileName: string): string;",
          "function CreateOleObject(ClassName: String): Variant",
          "function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", "function VarType(V: Variant): Integer"}},
    };

    fsInitializeScriptLanguages();
    TfsScript script;
    script.AddRTTI();
    TfsXMLItem root;
    fsBuildScriptContentsXML(&script, &root, true);
    TfsXMLItem* functions = root.FindItem(QStringLiteral("Functions"));

    QStringList categories;
    for (const auto& c : expected)
        categories << QString::fromUtf8(c.category);
    // Stops the test when a category is missing, added or out of place, since the loop below looks
    // each one up by name and uses the result directly.
    ASSERT_EQ(Texts(functions), categories);
    for (const auto& c : expected) {
        TfsXMLItem* category = functions->FindItem(QString::fromUtf8(c.category));
        QStringList declarations;
        for (const char* text : c.declarations)
            declarations << QString::fromUtf8(text);
        // Comparing whole lists catches extra and reordered declarations as well as missing ones;
        // the category is printed to tell which branch differs.
        EXPECT_EQ(Texts(category), declarations) << c.category;
    }
}
