/*
 * Runs the script library's functions through real scripts and compares results, changed var
 * parameters and errors with fixed texts. Single expressions go through Eval, whole programs
 * through Run, which hands back what the program left in r, and failing calls go straight to
 * Evaluate or another entry point so that the C++ exception can be examined. Table rows share one
 * script, so each row also runs after whatever the rows before it did. The default locale and the
 * ShowMessage handler are set outside the script object and are not renewed with the fixture.
 */
#include "expect_raises.h"
#include "platform/runtime/exceptions.h"
#include "script_run.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"
#include "vizadivive/script/system_functions.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <new>

using namespace vizadivive;

namespace {

// GoogleTest constructs a new fixture for each test, so a method added to the script in one test,
// such as Exhaust, is not there in the next.
class SysFunctions : public ::testing::Test {
protected:
    // The languages are initialised before the script is filled, the same order as in the other
    // uses of AddRTTI.
    void SetUp() override
    {
        fsInitializeScriptLanguages();
        script.AddRTTI();
    }

    // Results are compared as text, which hides their type: 3 looks the same as an Integer or a
    // Double. Rows that care about the type therefore ask for VarType explicitly. The error check
    // is an EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value;
    // the text is still returned, so the caller reports the mismatch too.
    std::string Eval(const char* expression)
    {
        const Variant value = script.Evaluate(QString::fromUtf8(expression));
        EXPECT_FALSE(script.EvaluteRiseError()) << expression << ": " << platform::VarToStr(value).toStdString();
        return platform::VarToStr(value).toStdString();
    }

    // The sources passed here without a language are all Pascal, and each one that is checked
    // assigns its result to r.
    std::string Run(const char* source) { return RunForR(script, nullptr, source); }
    std::string Run(const char* language, const char* source) { return RunForR(script, language, source); }

    TfsScript script;
};

} // namespace

// Rounding is the easiest rule to break: Round sends halves to the even neighbour, so 2.5 gives 2,
// 3.5 gives 4 and -2.5 gives -2, while Trunc cuts towards zero and turns -3.7 into -3. Int and Abs
// keep a Double result even when the value is whole, whereas Round gives an Integer.
TEST_F(SysFunctions, FunctionsGiveTheirResults)
{
    // Positions count from 1, and a count past the end is clipped: Copy('abcdef', 5, 100) is 'ef'.
    // Array bounds include both ends, so [0, 4] holds five elements. StrToFloat accepts a comma as
    // decimal sign, hence '1,5' * 2 = 3. Length of a number measures its text, 5 for 12345.
    // DayOfWeek starts with Sunday as 1, so Saturday is 7. varArray + varString is 0x2000 + 0x100
    // = 8448. Dates print without leading zeros, as 2024/3/5, but minutes and seconds keep theirs.
    const std::pair<const char*, const char*> cases[] = {
        {"IntToStr(-42)", "-42"},
        {"FloatToStr(2.5)", "2.5"},
        {"BoolToStr(True)", "-1"},
        {"BoolToStr(False)", "0"},
        {"VarToStr(Null)", ""},
        {"StrToInt('$1F')", "31"},
        {"StrToInt64('9000000000')", "9000000000"},
        {"StrToFloat('1,5') * 2", "3"},
        {"StrToBool('True')", "True"},
        {"Format('%d-%s', [5, 'x'])", "5-x"},
        {"Format('%.2f|%5s|%x', [3.14159, 'ab', 255])", "3.14|   ab|FF"},
        {"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
        {"FormatFloat('0.0', 2)", "2.0"},
        {"FormatDateTime('yyyy-mm-dd', EncodeDate(2024, 2, 29))", "2024-02-29"},
        {"FormatMaskText('!(999) 000-0000;0;_', '5551234567')", "(555) 123-4567"},
        {"FormatMaskText('00/00;1;_', '12/3')", "12/3_"},
        {"DayOfWeek(EncodeDate(2024, 6, 2))", "1"},
        {"IsLeapYear(1900)", "False"},
        {"DaysInMonth(2024, 2)", "29"},
        {"DaysInMonth(2023, 2)", "28"},
        {"Length('abc')", "3"},
        {"Length(VarArrayCreate([0, 4], varVariant))", "5"},
        {"Copy('abcdef', 3, 2)", "cd"},
        {"Copy('abcdef', 5, 100)", "ef"},
        {"Pos('x', 'abc')", "0"},
        {"Pos('c', 'abcabc')", "3"},
        {"Uppercase('aBc')", "ABC"},
        {"Trim(#9'  a b '#13)", "a b"},
        {"NameCase('jOHN o''neil smith')", "John O'neil Smith"},
        {"CompareText('ABC', 'abc')", "0"},
        {"Chr(65) + Chr(20013)", "A中"},
        {"Ord('A')", "65"},
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Round(-2.5)", "-2"},
        {"Trunc(-3.7)", "-3"},
        {"Int(3.7)", "3"},
        {"Frac(3.75)", "0.75"},
        {"Sqrt(16)", "4"},
        {"Abs(-2)", "2"},
        {"Exp(0) + Ln(1)", "1"},
        {"Pi", "3.14159265358979"},
        {"ValidInt('12a')", "False"},
        {"ValidInt('12')", "True"},
        {"ValidFloat('1.5')", "True"},
        {"ValidDate('2024/2/30')", "False"},
        {"ValidDate('2024/2/29')", "True"},
        {"ExtractFilePath('C:\\dir\\file.txt')", "C:\\dir\\"},
        {"ExtractFilePath('/home/u/a.fr3')", "/home/u/"},
        {"VarType(1.5)", "5"},
        {"varArray + varString", "8448"},
        {"DateToStr(EncodeDate(2024, 3, 5))", "2024/3/5"},
        {"TimeToStr(EncodeTime(9, 5, 7, 0))", "9:05:07"},
        {"DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(9, 5, 7, 0))", "2024/3/5 9:05:07"},
        {"DateToStr(StrToDate('2024/3/5') + 1)", "2024/3/6"},
        {"TimeToStr(StrToTime('13:4:5'))", "13:04:05"},
        {"DateTimeToStr(StrToDateTime('2024/3/5 13:04:05'))", "2024/3/5 13:04:05"},
        {"VarType(StrToDate('2024/3/5')) = varDate", "True"},
        {"VarType(EncodeTime(1, 2, 3, 4)) = varDate", "True"},
        {"VarType(Now) = varDate", "True"},
        {"VarToStr(1.5)", "1.5"},
        {"Format('%d|%s', [Null, 'y'])", "0|y"},
        {"DayOfWeek(EncodeDate(2024, 6, 8))", "7"},
        {"IsLeapYear(2000)", "True"},
        {"Length(12345)", "5"},
        {"Lowercase('AbC')", "abc"},
        {"CompareText('a', 'B') < 0", "True"},
        {"Sin(0) + Cos(0) + Tan(0)", "1"},
        {"ArcTan(1) * 4", "3.14159265358979"},
        {"VarType(Int(3.7)) = varDouble", "True"},
        {"VarType(Abs(-2)) = varDouble", "True"},
        {"VarType(Round(2.6)) = varInteger", "True"},
        {"(Random >= 0) and (Random < 1)", "True"},
    };
    // The expression is added to the failure text, since the two results alone would not tell
    // which row failed.
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression), expected) << expression;
}

// Each script changes a variable through a var parameter and then reads it back; a function that
// worked on a copy would leave the old value in r.
TEST_F(SysFunctions, VarParametersAreWrittenBack)
{
    // The omitted second argument counts as 1: 1 + 1 + 5 - 2 = 5.
    EXPECT_EQ(Run("var r: Integer; begin r := 1; Inc(r); Inc(r, 5); Dec(r, 2) end."), "5");
    // Here the argument itself is the point: a Variant holding the text '2' is accepted where a
    // number is declared.
    EXPECT_EQ(Run("var r, v: Variant; begin v := '2'; r := FormatFloat('0.0', v) end."), "2.0");
    // A count beyond the end removes the rest of the text and raises nothing.
    EXPECT_EQ(Run("var r: String; begin r := 'abc'; Delete(r, 2, 100) end."), "a");
    EXPECT_EQ(Run("var r: String; begin r := 'abcdef'; DeleteStr(r, 2, 3) end."), "aef");
    // The new text goes in before position 2, between 'a' and 'd'.
    EXPECT_EQ(Run("var r: String; begin r := 'ad'; Insert('bc', r, 2) end."), "abcd");
    EXPECT_EQ(Run("var r: Variant; begin r := 'abcd'; SetLength(r, 2) end."), "ab");
    // SetLength also resizes arrays held in a Variant, here from ten elements to three.
    EXPECT_EQ(Run("var r: Variant; a: Variant; begin a := VarArrayCreate([0, 9], varVariant); SetLength(a, 3);"
                  " r := Length(a) end."),
              "3");
    // One call fills three variables. The last day of the year would expose a month or day that is
    // off by one.
    EXPECT_EQ(Run("var r: String; y, m, d: Integer;\n"
                  "begin DecodeDate(EncodeDate(2023, 12, 31), y, m, d); r := Format('%d/%d/%d', [y, m, d]) end."),
              "2023/12/31");
    // All four parts differ, so swapped parameters show up; %d does not pad, so 5, 7 and 9 stay
    // single digits.
    EXPECT_EQ(
        Run("var r: String; h, n, s, ms: Integer;\n"
            "begin DecodeTime(EncodeTime(13, 5, 7, 9), h, n, s, ms); r := Format('%d:%d:%d.%d', [h, n, s, ms]) end."),
        "13:5:7.9");
}

TEST_F(SysFunctions, InvalidInputRaisesTheMessageTheScriptCanCatch)
{
    // The limits differ by function. Trunc(3e9) fails because an Integer ends at 2147483647, and
    // Chr(70000) because the code lies above 65535. Array bounds come in low and high pairs, so
    // three numbers are rejected. Sqrt(-1) and Ln(0) have different messages: the first is an
    // invalid operation, the second a division by zero.
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"StrToInt('x')", "'x' is not a valid integer value"},
        {"StrToFloat('x')", "'x' is not a valid floating point value"},
        {"EncodeDate(2023, 2, 30)", "Invalid argument to date encode"},
        {"Ord('')", "Ord of an empty text"},
        {"DaysInMonth(2024, 13)", "Month 13 is out of range"},
        {"Round(1e20)", "Invalid floating point operation"},
        {"Trunc(3e9)", "Invalid floating point operation"},
        {"Sqrt(-1)", "Invalid floating point operation"},
        {"Ln(0)", "Floating point division by zero"},
        {"Chr(70000)", "Character code 70000 is out of range"},
        {"VarArrayCreate([0, 1, 2], varVariant)", "Invalid argument"},
        {"CreateOleObject('Some.Server')",
         "OLE error 80004001: Some.Server: Not implemented. Automation objects are not available here"},
    };
    // Calls Evaluate directly instead of Eval, because outside a script's own try block the error
    // has to arrive here as a platform::Exception.
    for (const auto& c : cases) {
        try {
            script.Evaluate(QString::fromUtf8(c.expression));
            // Reached only when Evaluate returns normally; without it a call that raised nothing
            // would pass unnoticed.
            ADD_FAILURE() << c.expression << " raised nothing";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message().toStdString(), c.message) << c.expression;
        }
    }
    // The same error seen from inside: the except block reads the text from ExceptionMessage, both
    // for a library failure and for one the script raises itself.
    EXPECT_EQ(Run("var r: String; begin try StrToInt('q') except r := ExceptionMessage end end."),
              "'q' is not a valid integer value");
    EXPECT_EQ(Run("var r: String; begin try RaiseException('mine') except r := ExceptionMessage end end."), "mine");
}

// A script cannot exhaust memory: strings stop at 2^28 characters with
// EOutOfMemory "Out of memory", which the script catches like any error.
TEST_F(SysFunctions, RunawayStringsRaiseACatchableOutOfMemory)
{
    // The text starts with one character and doubles 28 times to 2^28 = 268435456, which is still
    // allowed. The next doubling raises before the assignment, so s keeps that length.
    const char* const caught = "EOutOfMemory: Out of memory at 268435456";
    // The first four rows run the same loop in each language. The last three test the edges:
    // 300000000 fits an Integer but exceeds the string limit, and inserting two characters into
    // 268435455 gives 268435457, one too many. That failed Insert must leave s at its old length.
    const struct {
        const char* language;
        const char* source;
        const char* result;
    } cases[] = {
        {"PascalScript",
         "var r, s: String;\nbegin\n  s := 'x';\n  try\n    while True do s := s + s;\n  except\n"
         "    r := ExceptionClassName + ': ' + ExceptionMessage + ' at ' + IntToStr(Length(s));\n  end;\nend.",
         caught},
        {"C++Script",
         "string r, s;\n{\n  s = \"x\";\n  try {\n    while (true) s = s + s;\n  } except {\n"
         "    r = ExceptionClassName + \": \" + ExceptionMessage + \" at \" + IntToStr(Length(s));\n  }\n}",
         caught},
        {"BasicScript",
         "s = \"x\"\ntry\n  while true\n    s = s & s\n  wend\ncatch\n"
         "  r = ExceptionClassName & \": \" & ExceptionMessage & \" at \" & IntToStr(Length(s))\nend try\n",
         caught},
        {"JScript",
         "var s = \"x\";\ntry {\n  while (true) s = s + s;\n} except {\n"
         "  r = ExceptionClassName + \": \" + ExceptionMessage + \" at \" + IntToStr(Length(s));\n}",
         caught},
        // SetLength takes an Integer: three billion does not fit one.
        {"PascalScript",
         "var r, s: String;\nbegin\n  try SetLength(s, 3000000000) except r := ExceptionClassName end;\nend.",
         "EVariantOverflowError"},
        {"PascalScript",
         "var r, s: String;\nbegin\n  try SetLength(s, 300000000) except r := ExceptionMessage end;\nend.",
         "Out of memory"},
        {"PascalScript",
         "var r, s: String;\nbegin\n  SetLength(s, 268435455);\n  try Insert('ab', s, 1) except r := ExceptionMessage "
         "end;\n"
         "  r := r + ' ' + IntToStr(Length(s));\nend.",
         "Out of memory 268435455"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(Run(c.language, c.source), c.result) << c.source;
    }

    // Memory that runs out anywhere inside the protected block is EOutOfMemory too.
    script.SetAddedBy(TfsModuleMarker);
    // Adds a script procedure that fails in C++ code, to show that the conversion is not tied to
    // the string functions.
    script.AddMethod(QStringLiteral("procedure Exhaust"),
                     [](platform::TObject*, const platform::TClassInfo*, const QString&, TfsMethodHelper*) -> Variant {
                         // The body has no return statement, so the lambda needs its explicit
                         // Variant result type; otherwise void would be deduced.
                         throw std::bad_alloc();
                     });
    script.SetAddedBy(TfsNoOwner);
    EXPECT_EQ(Run(nullptr, "var r: String; begin try Exhaust except r := ExceptionClassName end end."), "EOutOfMemory");
}

// Memory that runs out outside any try … except leaves each entry point as
// EOutOfMemory "Out of memory", never as a bare std::bad_alloc.
TEST_F(SysFunctions, OutOfMemoryOutsideTryLeavesTheEntryPointsAsOutOfMemory)
{
    script.SetAddedBy(TfsModuleMarker);
    // Declared as a function with an Integer result so that it can stand inside an expression, as
    // in Exhaust + 1, as well as be called as a statement.
    script.AddMethod(QStringLiteral("function Exhaust: Integer"),
                     [](platform::TObject*, const platform::TClassInfo*, const QString&, TfsMethodHelper*) -> Variant {
                         throw std::bad_alloc();
                     });
    script.SetAddedBy(TfsNoOwner);
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    // One program serves two entry points: Execute runs the main block, and CallFunction reaches
    // Exhaust through F.
    script.SetLines(
        {QStringLiteral("function F: Integer; begin Result := Exhaust end;"), QStringLiteral("begin Exhaust end.")});
    // Nothing below makes sense without a compiled program, so a failure stops here with the
    // compiler's message.
    ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString();

    const QString message = QStringLiteral("Out of memory");
    // The three entry points are called in turn on the same script, so each later one also shows
    // that the failure before it did not block the script.
    testsupport::ExpectRaises<platform::EOutOfMemory>([&] { script.Execute(); }, message);
    testsupport::ExpectRaises<platform::EOutOfMemory>([&] { script.CallFunction(QStringLiteral("F"), Variant()); },
                                                      message);
    testsupport::ExpectRaises<platform::EOutOfMemory>([&] { script.Evaluate(QStringLiteral("Exhaust + 1")); }, message);
    // The script is left ready to run again.
    EXPECT_FALSE(script.IsRunning());
}

// CompareText, Uppercase and Lowercase follow the fixed zh-CN profile, never
// the machine's locale.
TEST_F(SysFunctions, TextRulesFollowTheFixedChineseProfile)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    const QLocale machine = QLocale();
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const std::pair<const char*, const char*> cases[] = {
        {"CompareText('北京', '上海') < 0", "True"}, // bei before shang, though 北 is U+5317 and 上 U+4E0A
        {"CompareText('上海', '北京') > 0", "True"},
        {"CompareText('中文', '中文')", "0"},
        {"CompareText('ÉTÉ', 'été')", "0"},
        {"CompareText('é', 'E') <> 0", "True"}, // accents count; zh orders é like a pinyin tone, before e
        {"CompareText('a', 'B')", "-1"},
        {"CompareText('ABC', 'abc')", "0"},
        {"Uppercase('istanbul')", "ISTANBUL"},
        {"Lowercase('ISTANBUL')", "istanbul"},
        {"Uppercase('été ñ')", "ÉTÉ Ñ"},
        {"Lowercase('ÀÉ中')", "àé中"},
    };
    // EXPECT lets the loop run to its end after a mismatch; an ASSERT would return early and leave
    // the Turkish locale set for later tests.
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression), expected) << expression;
    QLocale::setDefault(machine);
}

TEST_F(SysFunctions, ShowMessageGoesToTheHandler)
{
    QString shown;
    fsSetShowMessageHandler([&](const QString& text) { shown = text; });
    // The argument is evaluated first and arrives as text: the Integer 3 becomes "3".
    Run("begin ShowMessage(1 + 2) end.");
    EXPECT_EQ(shown.toStdString(), "3");
}

TEST_F(SysFunctions, RegistersTypesConstantsAndHelpers)
{
    // Types, constants, helper classes, variables and functions are all found by name through the
    // same Find.
    for (const char* name : {"Integer", "TDateTime", "String", "True", "nil", "Null", "__StringHelper", "__ArrayHelper",
                             "ExceptionMessage", "ExceptionClassName", "varByRef", "IntToStr", "VarType"})
        EXPECT_NE(script.Find(QString::fromUtf8(name)), nullptr) << name;
    EXPECT_EQ(script.Find(QStringLiteral("Integer"))->Typ(), fvtInt);
    // A date is a floating point count of days with the time as its fraction, which is why
    // StrToDate plus 1 gives the next day above. Date results still carry the variant type
    // varDate.
    EXPECT_EQ(script.Find(QStringLiteral("TDateTime"))->Typ(), fvtFloat);
    // Variables reads constants by name too, not just variables.
    EXPECT_EQ(script.Variables(QStringLiteral("varStrArg")).AsInteger(), 0x48);
}
