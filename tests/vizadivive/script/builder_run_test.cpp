/*
 * Runs small script programs written as string literals through the script engine and compares the
 * text of their variable r, or the error text, with what is expected. A fixture prepares a single
 * engine per test; its Run helper hands source to that engine, and two parameterized suites feed
 * tables of programs and of compile errors through the same helper. The remaining tests register
 * host objects first, or step around Run to evaluate expressions, repeat an execution, call a
 * script function or reload intermediate code. Programs in a test share the fixture's engine, so
 * host objects must be registered under the module marker before the first Run that needs them.
 */
#include "platform/runtime/components.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "script_run.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_languages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

// GoogleTest builds a new fixture object for every test, so engine settings and registrations do
// not leak between tests. Within a test the engine is shared, and whatever Clear keeps is still
// there for the next Run.
class BuilderScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This is called again before every test in the process, so it has to tolerate repetition.
        fsInitializeScriptLanguages();
        // The registration belongs to one engine: the intermediate code test has to repeat it for
        // the second engine it creates.
        script.AddRTTI();
    }

    // Returns r as text, or "message @ line:column" when the source does not compile. An exception
    // raised while the program runs is not turned into text but reaches the caller, which is why
    // two tests wrap Run in a try block.
    std::string Run(const char* language, const char* source) { return RunForR(script, language, source); }

    // Registers the host's form as the object "Form1", as the host does
    // (so that Clear, which Run calls, keeps it).
    void AddHostForm(platform::TComponent& form)
    {
        // The component's own name and the name registered below are separate things that start
        // out equal. Programs can change Form1.Name and still reach the object as Form1.
        form.SetName(QStringLiteral("Form1"));
        // The marker has to be set before both registrations below and taken back after them, so
        // that later additions do not count as the host's.
        script.SetAddedBy(TfsModuleMarker);
        // Registering the class also lets scripts use TComponent as a type and lets a test find it
        // with FindClass to add methods.
        script.AddClass(platform::TComponent::StaticClassInfo(), QStringLiteral("TPersistent"));
        // The form is handed over by address and stays registered across Clear, so it must outlive
        // every Run that mentions it. Tests keep it as a local declared before their first Run.
        script.AddObject(QStringLiteral("Form1"), &form);
        script.SetAddedBy(TfsNoOwner);
    }

    TfsScript script;
};

} // namespace

// A language in which the program cannot be written has no source (null).
struct LanguageProgramCase {
    // Becomes part of the test's name once other characters are replaced by underscores, so two
    // rows must still differ after that replacement.
    const char* name;
    const char* pascal;
    const char* cpp;
    const char* basic;
    const char* jscript;
    // Holds r converted to text, whatever its type in the script: the sum 100 is written "100".
    const char* result;
};

// Some results worked out: the first loop adds 2i - 1 for i from 1 to 10, giving 100; the while
// loop skips 3 and stops after 5, so 1 + 2 + 4 + 5 = 12; the tripling loop goes 3, 9, 27, 81. Case
// branches do not fall through: 4 matches 3..5 and stays 2. In C++Script and JScript a break ends
// just the switch, hence "d.b.d."; in PascalScript and BasicScript a break inside a case ends the
// loop, hence "0". A finally block still completes after a break: pass one adds "af.", pass two
// "f.".
const LanguageProgramCase kPrograms[] = {
    {"loop and arithmetic", "var r, i: Integer;\nbegin\n  r := 0;\n  for i := 1 to 10 do r := r + i * 2 - 1;\nend.",
     "int r, i;\n{\n  r = 0;\n  for (i = 1; i <= 10; i++) r += i * 2 - 1;\n}",
     "r = 0\nfor i = 1 to 10\n  r = r + i * 2 - 1\nnext\n",
     "var r = 0;\nfor (var i = 1; i <= 10; i++) r = r + i * 2 - 1;", "100"},
    {"recursive function",
     "var r: Integer;\nfunction Fact(n: Integer): Integer;\nbegin\n  if n <= 1 then Result := 1 else Result := n * "
     "Fact(n - 1);\nend;\n"
     "begin r := Fact(5) end.",
     "int r;\nint Fact(int n) { if (n <= 1) return 1; return n * Fact(n - 1); }\n{ r = Fact(5); }",
     "function Fact(n)\n  if n <= 1 then\n    return 1\n  end if\n  return n * Fact(n - 1)\nend function\nr = "
     "Fact(5)\n",
     "function Fact(n) { if (n <= 1) return 1; return n * Fact(n - 1); }\nr = Fact(5);", "120"},
    {"bracketed sub-expressions",
     "var r, s, t: String; a, b: Integer;\nbegin\n  a := 2; b := 3; s := 'p'; t := 'q'; r := '';\n"
     "  if (a > 1) and (b > 2) then r := 'x' + (s + t);\nend.",
     "string r, s, t; int a, b;\n{\n  a = 2; b = 3; s = \"p\"; t = \"q\"; r = \"\";\n"
     "  if ((a > 1) && (b > 2)) r = \"x\" + (s + t);\n}",
     "a = 2 : b = 3 : s = \"p\" : t = \"q\" : r = \"\"\nif (a > 1) and (b > 2) then r = \"x\" + (s + t)\n",
     "var a = 2, b = 3, s = \"p\", t = \"q\", r = \"\";\nif ((a > 1) && (b > 2)) r = \"x\" + (s + t);", "xpq"},
    {"while with break and continue",
     "var r, i: Integer;\nbegin\n  r := 0; i := 0;\n  while True do\n  begin\n    i := i + 1;\n    if i = 3 then "
     "continue;\n"
     "    if i > 5 then break;\n    r := r + i;\n  end;\nend.",
     "int r, i;\n{\n  r = 0; i = 0;\n  while (true) {\n    i++;\n    if (i == 3) continue;\n    if (i > 5) break;\n"
     "    r += i;\n  }\n}",
     "r = 0 : i = 0\nwhile true\n  i = i + 1\n  if i = 3 then continue\n  if i > 5 then break\n  r = r + i\nwend\n",
     "var r = 0, i = 0;\nwhile (true) {\n  i++;\n  if (i == 3) continue;\n  if (i > 5) break;\n  r += i;\n}", "12"},
    {"case selection",
     "var r: Integer;\nbegin\n  case 4 of\n    1, 2: r := 1;\n    3..5: r := 2;\n  else r := 3;\n  end;\nend.",
     "int r;\n{\n  switch (4) {\n    case 1, 2: r = 1;\n    case 3..5: r = 2;\n    default: r = 3;\n  }\n}",
     "select case 4\ncase 1, 2: r = 1\ncase 3..5: r = 2\ncase else: r = 3\nend select\n",
     "var r;\nswitch (4) {\n  case 1, 2: r = 1;\n  case 3..5: r = 2;\n  default: r = 3;\n}", "2"},
    {"case falls to its else branch",
     "var r: Integer;\nbegin\n  case 9 of\n    1, 2: r := 1;\n    3..5: r := 2;\n  else r := 3;\n  end;\nend.",
     "int r;\n{\n  switch (9) {\n    case 1, 2: r = 1;\n    case 3..5: r = 2;\n    default: r = 3;\n  }\n}",
     "select case 9\ncase 1, 2: r = 1\ncase 3..5: r = 2\ncase else: r = 3\nend select\n",
     "var r;\nswitch (9) {\n  case 1, 2: r = 1;\n  case 3..5: r = 2;\n  default: r = 3;\n}", "3"},
    {"loop with its condition at the end", "var r: Integer;\nbegin\n  r := 1;\n  repeat r := r * 3 until r > 50;\nend.",
     "int r;\n{\n  r = 1;\n  do r *= 3; while (r <= 50);\n}", "r = 1\ndo\n  r = r * 3\nloop while r <= 50\n",
     "var r = 1;\ndo { r *= 3; } while (r <= 50);", "81"},
    {"by-reference parameter",
     "var r: Integer;\nprocedure Twice(var x: Integer);\nbegin\n  x := x * 2;\nend;\n"
     "begin r := 5; Twice(r); Twice(r) end.",
     "int r;\nvoid Twice(int &x) { x *= 2; }\n{ r = 5; Twice(r); Twice(r); }",
     "sub Twice(byref x)\n  x = x * 2\nend sub\nr = 5\nTwice(r)\nTwice(r)\n",
     "function Twice(&x) { x *= 2; }\nr = 5; Twice(r); Twice(r);", "20"},
    {"exception handling",
     "var r: String;\nbegin\n  try\n    r := 'a';\n    RaiseException('boom');\n  except\n    r := r + "
     "ExceptionMessage;\n  end;\nend.",
     "string r;\n{\n  try {\n    r = \"a\";\n    RaiseException(\"boom\");\n  } except {\n    r = r + "
     "ExceptionMessage;\n  }\n}",
     "try\n  r = \"a\"\n  RaiseException(\"boom\")\ncatch\n  r = r & ExceptionMessage\nend try\n",
     "try {\n  r = \"a\";\n  RaiseException(\"boom\");\n} except {\n  r = r + ExceptionMessage;\n}", "aboom"},
    {"arrays",
     "var r: Integer; a: array[1..3] of Integer; i: Integer;\nbegin\n  for i := 1 to 3 do a[i] := i * i;\n"
     "  r := a[1] + a[2] + a[3];\nend.",
     "int r, i; int a[4];\n{\n  for (i = 1; i <= 3; i++) a[i] = i * i;\n  r = a[1] + a[2] + a[3];\n}",
     "dim a[4]\nfor i = 1 to 3\n  a[i] = i * i\nnext\nr = a[1] + a[2] + a[3]\n",
     "var a[4];\nfor (var i = 1; i <= 3; i++) a[i] = i * i;\nr = a[1] + a[2] + a[3];", "14"},
    {"break leaves the switch, not the main program", nullptr,
     "string r;\n{\n  r = \"s\";\n  switch (1) {\n    case 1: { r = r + \"a\"; break; }\n  }\n  r = r + \"-after\";\n}",
     nullptr, "var r = \"s\";\nswitch (1) {\n  case 1: { r = r + \"a\"; break; }\n}\nr = r + \"-after\";", "sa-after"},
    {"break leaves the switch, not the loop around it", nullptr,
     "string r; int i;\n{\n  r = \"\";\n  for (i = 0; i < 3; i++) {\n    switch (i) {\n      case 1: { r = r + \"b\"; "
     "break; }\n"
     "      default: r = r + \"d\";\n    }\n    r = r + \".\";\n  }\n}",
     nullptr,
     "var r = \"\";\nfor (var i = 0; i < 3; i++) {\n  switch (i) {\n    case 1: { r = r + \"b\"; break; }\n"
     "    default: r = r + \"d\";\n  }\n  r = r + \".\";\n}",
     "d.b.d."},
    {"break in a switch leaves nothing set for the next call", nullptr,
     "string r;\nvoid f(int x) {\n  switch (x) {\n    case 1: { r = r + \"a\"; break; }\n    default: r = r + \"d\";\n "
     " }\n"
     "  r = r + \".\";\n}\n{ r = \"\"; f(1); f(2); f(2); }",
     nullptr,
     "var r = \"\";\nfunction f(x) {\n  switch (x) {\n    case 1: { r = r + \"a\"; break; }\n    default: r = r + "
     "\"d\";\n  }\n"
     "  r = r + \".\";\n}\nf(1); f(2); f(2);",
     "a.d.d."},
    {"continue in a switch goes on with the loop", nullptr,
     "string r; int i;\n{\n  r = \"\";\n  for (i = 0; i < 3; i++) {\n    switch (i) {\n      case 1: { continue; }\n   "
     " }\n"
     "    r = r + IntToStr(i);\n  }\n}",
     nullptr,
     "var r = \"\";\nfor (var i = 0; i < 3; i++) {\n  switch (i) {\n    case 1: { continue; }\n  }\n  r = r + "
     "IntToStr(i);\n}",
     "02"},
    {"break in a case leaves the loop around it",
     "var r: String; i: Integer;\nbegin\n  r := '';\n  for i := 0 to 2 do\n  begin\n    case i of\n      1: break;\n   "
     " end;\n"
     "    r := r + IntToStr(i);\n  end;\nend.",
     nullptr, "r = \"\"\nfor i = 0 to 2\n  select case i\n  case 1: break\n  end select\n  r = r & i\nnext\n", nullptr,
     "0"},
    {"empty case branch matches and runs nothing",
     "var r: String;\nbegin\n  r := 'a';\n  case 1 of\n    1: ;\n    2: r := 'b';\n  else r := 'e';\n  end;\nend.",
     "string r;\n{\n  r = \"a\";\n  switch (1) {\n    case 1: ;\n    case 2: r = \"b\";\n    default: r = \"e\";\n  "
     "}\n}",
     "r = \"a\"\nselect case 1\ncase 1:\ncase 2: r = \"b\"\ncase else: r = \"e\"\nend select\n",
     "var r = \"a\";\nswitch (1) {\n  case 1: {}\n  case 2: r = \"b\";\n  default: r = \"e\";\n}", "a"},
    {"finally runs whole after a break",
     "var r: String; i: Integer;\nbegin\n  r := '';\n  for i := 1 to 3 do\n    try\n      if i = 2 then break;\n      "
     "r := r + 'a';\n"
     "    finally\n      r := r + 'f';\n      r := r + '.';\n    end;\nend.",
     "string r; int i;\n{\n  r = \"\";\n  for (i = 1; i <= 3; i++)\n    try {\n      if (i == 2) break;\n      r = r + "
     "\"a\";\n"
     "    } finally {\n      r = r + \"f\";\n      r = r + \".\";\n    }\n}",
     "r = \"\"\nfor i = 1 to 3\n  try\n    if i = 2 then break\n    r = r & \"a\"\n  finally\n    r = r & \"f\"\n    r "
     "= r & \".\"\n  end try\nnext\n",
     "var r = \"\";\nfor (var i = 1; i <= 3; i++)\n  try {\n    if (i == 2) break;\n    r = r + \"a\";\n"
     "  } finally {\n    r = r + \"f\";\n    r = r + \".\";\n  }",
     "af.f."},
};

// Takes the engine setup from the fixture and the table row from the parameter interface.
class BuilderLanguages : public BuilderScript, public ::testing::WithParamInterface<LanguageProgramCase> {};

TEST_P(BuilderLanguages, SameProgramSameResultInEveryLanguage)
{
    const LanguageProgramCase& c = GetParam();
    // Pairs each column of the row with the name the engine knows the language by. A swapped pair
    // would hand source to the wrong parser.
    const std::pair<const char*, const char*> sources[] = {{"PascalScript", c.pascal},
                                                           {"C++Script", c.cpp},
                                                           {"BasicScript", c.basic},
                                                           {"JScript", c.jscript}};
    // The four sources run one after another on the same engine and reuse names such as r and
    // Fact, so this also relies on Run clearing the previous program.
    for (const auto& [language, source] : sources) {
        // A null source marks a language that the row leaves out; it must not reach Run.
        if (source) {
            // A non-fatal check lets the other languages run after a mismatch, and the appended
            // name tells which one differed.
            EXPECT_EQ(Run(language, source), c.result) << language;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, BuilderLanguages, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<LanguageProgramCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "loop and arithmetic" becomes "loop_and_arithmetic".
                             std::string name = info.param.name;
                             // The cast to unsigned char below matters because isalnum has
                             // undefined behaviour for negative values other than EOF, which a
                             // plain char can hold.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

struct CompileErrorCase {
    const char* language;
    const char* source;
    // The message followed by line and column, both counted from 1. The column lies just past the
    // token concerned: in "begin x := 1 end." the x stands in column 7 and the error says 1:8.
    const char* expected;
};

class BuilderErrors : public BuilderScript, public ::testing::WithParamInterface<CompileErrorCase> {};

TEST_P(BuilderErrors, ReportsMessageAndPosition)
{
    // A compile failure comes back as Run's return value, so no exception handling is needed here.
    EXPECT_EQ(Run(GetParam().language, GetParam().source), GetParam().expected);
}

// No name generator is given, so the cases are numbered by position; inserting one in the middle
// renumbers those after it. For an unsuitable assigned value the position follows the value, not
// the target: 'a' ends in column 30 and the error says 1:31.
INSTANTIATE_TEST_SUITE_P(
    Messages, BuilderErrors,
    ::testing::Values(
        CompileErrorCase{"PascalScript", "var i: Integer; begin i := 'a' end.",
                         "Incompatible types: 'Integer', 'String' @ 1:31"},
        CompileErrorCase{"PascalScript", "var i: Integer; i: String; begin end.", "Identifier redeclared: 'i' @ 1:18"},
        CompileErrorCase{"PascalScript", "var i: TNoSuchType; begin end.", "Unknown type: 'TNoSuchType' @ 1:6"},
        CompileErrorCase{"PascalScript", "begin x := 1 end.", "Undeclared identifier: 'x' @ 1:8"},
        CompileErrorCase{
            "PascalScript",
            "var r: Variant;\nfunction F(x: Integer): Integer; begin Result := x end;\nbegin r := F(2, 3) end.",
            "Too many actual parameters @ 3:13"},
        CompileErrorCase{"PascalScript", "begin Copy('a') end.", "Not enough actual parameters @ 1:11"},
        CompileErrorCase{"PascalScript", "begin True := False end.", "Left side cannot be assigned to @ 1:20"},
        CompileErrorCase{"PascalScript", "var s: String; begin for s := 1 to 2 do end.",
                         "For loop variable must be numeric variable @ 1:27"},
        CompileErrorCase{"PascalScript", "var s: String; begin s := s.Length end.",
                         "Strings doesn't have properties or methods @ 1:35"},
        CompileErrorCase{"PascalScript", "var i: Integer; begin i := i[1] end.", "Array type required @ 1:30"},
        CompileErrorCase{"PascalScript", "var s: String; begin with s do end.", "Class type required @ 1:28"},
        CompileErrorCase{"PascalScript", "var b: Boolean; begin b := b + 1 end.", "Incompatible types @ 1:31"},
        CompileErrorCase{"C++Script", "{ undeclared = 1; }", "Undeclared identifier: 'undeclared' @ 1:13"},
        CompileErrorCase{"PascalScript", "var r: String; begin r := @a.b end.", "Variable required @ 1:28"},
        // A member after an array value is read as its element accessor, which wants the indexes.
        CompileErrorCase{"PascalScript", "var a: array[2] of Integer; r: Variant; begin r := a.x end.",
                         "Not enough actual parameters @ 1:55"},
        CompileErrorCase{"C++Script", "int y; { y = new y; }", "Class type required @ 1:19"}));

TEST_F(BuilderScript, UndeclaredNamesBecomeGlobalVariantsInBasicAndJScript)
{
    // The assignment inside f creates x outside the function, so the main program still sees 1
    // there and r becomes 2.
    EXPECT_EQ(Run("JScript", "function f() { x = 1; } f(); r = x + 1;"), "2");
    // Reading a name that was never assigned compiles too. It yields an empty value whose text is
    // the empty string, not "0".
    EXPECT_EQ(Run("BasicScript", "r = y\n"), "");
}

TEST_F(BuilderScript, DefaultsConstantsAndInitialValues)
{
    // C is 6, x starts at 5, and F(2) takes its default b = 3 and returns 6, so r is 6 + 5 + 6 =
    // 17.
    EXPECT_EQ(Run("PascalScript",
                  "const C = 2 * 3;\nvar r: Integer; x: Integer = 5;\n"
                  "function F(a: Integer; b: Integer = 3): Integer; begin Result := a * b end;\n"
                  "begin r := C + x + F(2) end."),
              "17");
    // An Integer without an initial value starts at 0: the one-argument Inc makes it 1 and the
    // second adds 5.
    EXPECT_EQ(Run("PascalScript", "var r: Integer; begin Inc(r); Inc(r, 5); end."), "6");
}

TEST_F(BuilderScript, ProcedureDeclaredLaterCanBeCalledEarlier)
{
    // A's body names B before B has been declared, with no forward declaration, so calls must be
    // resolvable against procedures that come later in the source.
    EXPECT_EQ(Run("PascalScript",
                  "var r: Integer; procedure A; begin B end; procedure B; begin r := 4 end; begin A end."),
              "4");
}

TEST_F(BuilderScript, AddressOperatorGivesTheProcedureName)
{
    // The operator's result is assigned to a String and holds the procedure's name; P itself is
    // not called.
    EXPECT_EQ(Run("PascalScript", "var r: String; procedure P; begin end; begin r := @P end."), "P");
}

TEST_F(BuilderScript, BasicWithBareLineFeedsAndAnEmptyThenPart)
{
    // Lines end in "\n" alone, and nothing stands between then and else. As c is false, the else
    // part must run and set r to 5.
    EXPECT_EQ(Run("BasicScript", "c = false\nif c then\nelse\n  r = 5\nend if\n"), "5");
}

TEST_F(BuilderScript, JScriptForWithTwoDeclarations)
{
    // The var clause declares both i and j for the loop. The three passes add 0 + 10, 1 + 10 and 2
    // + 10, which makes 33.
    EXPECT_EQ(Run("JScript", "var r = 0; for (var i = 0, j = 10; i < 3; i++) r = r + i + j;"), "33");
}

TEST_F(BuilderScript, EvaluateWrapsBracketedExpressionsInEveryLanguage)
{
    // In the rows joined by && or and, the first and last brackets do not belong together. Taking
    // them for one outer pair would leave "1 > 0) && (2 > 1", so the expression must be wrapped as
    // it stands.
    const struct {
        const char* language;
        const char* expression;
        const char* result;
    } cases[] = {
        {"JScript", "(1 > 0) && (2 > 1)", "True"},       {"JScript", "\"a\" + (\"b\" + \"c\")", "abc"},
        {"PascalScript", "(1 > 0) and (2 > 1)", "True"}, {"C++Script", "(\"a\" + \"b\")", "ab"},
        {"BasicScript", "(2 * (3 + 4))", "14"},
    };
    for (const auto& c : cases) {
        // The expression is parsed in the engine's current language, so this has to be set before
        // each Evaluate. No program is needed, since the expressions use no variables.
        script.SetSyntaxType(QString::fromUtf8(c.language));
        EXPECT_EQ(platform::VarToStr(script.Evaluate(QString::fromUtf8(c.expression))).toStdString(), c.result)
            << c.language << " " << c.expression;
        // The error flag is checked apart from the text, so that an evaluation must both give the
        // right value and leave no error behind.
        EXPECT_FALSE(script.EvaluteRiseError());
    }
}

// A break that ended a run or a call must not cut the next one short.
TEST_F(BuilderScript, CompiledOnceRunsTheSameEveryTime)
{
    struct RepeatCase {
        const char* language;
        const char* source;
        const char* result;
    };
    // Both programs assign r before appending to it, so a repeat run gives the same text instead
    // of a longer one. The bare break in the Pascal main program ends it early: 'a' is added, 'b'
    // is not.
    const RepeatCase cases[] = {
        {"C++Script",
         "string r;\n{\n  r = \"s\";\n  switch (1) {\n    case 1: { r = r + \"a\"; break; }\n  }\n  r = r + "
         "\"-after\";\n}",
         "sa-after"},
        {"PascalScript", "var r: String;\nbegin\n  r := 'x';\n  r := r + 'a';\n  break;\n  r := r + 'b';\nend.", "xa"},
    };
    for (const RepeatCase& c : cases) {
        // A fatal check, because repeating a program that already failed the first time would say
        // nothing about leftover state.
        ASSERT_EQ(Run(c.language, c.source), c.result) << c.language;
        // Executes the program already compiled by Run. Calling Run again would compile anew and
        // could hide a break state left over from the first execution.
        script.Execute();
        EXPECT_EQ(platform::VarToStr(script.Variables(QStringLiteral("r"))).toStdString(), c.result) << c.language;
    }

    // The part below bypasses Run, so it has to clear the engine, choose the language and set the
    // lines itself.
    script.Clear();
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    // F is left through its break after Result has become 'xa', and that value must still be
    // returned.
    script.SetLines({QStringLiteral("function F: String; begin Result := 'x'; Result := Result + 'a'; break; end;"),
                     QStringLiteral("begin end.")});
    ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString();
    // Both calls use the same compiled function. A break remembered from the first would cut the
    // second short of 'xa'. F takes no parameters, hence the null argument.
    for (int call = 1; call <= 2; ++call)
        EXPECT_EQ(platform::VarToStr(script.CallFunction(QStringLiteral("F"), Variant::Null())), QStringLiteral("xa"))
            << "call " << call;
}

TEST_F(BuilderScript, ILCodeRoundTripRunsTheSameProgram)
{
    script.SetSyntaxType(QStringLiteral("C++Script"));
    // Neither Compile nor Execute is called on this engine here, so GetILCode has to work from the
    // source lines alone.
    script.SetLines(
        {QStringLiteral("int r; int Twice(int x) { return x * 2; }"), QStringLiteral("{ r = Twice(21); }")});
    platform::TMemoryStream il;
    ASSERT_TRUE(script.GetILCode(il));

    // A separate engine that is never given the source: the 42 read from it at the end, Twice(21),
    // can come only from the intermediate code.
    TfsScript loaded;
    loaded.AddRTTI();
    loaded.SetSyntaxType(QStringLiteral("C++Script"));
    // Writing leaves the stream positioned after the data, so it must be rewound before it is
    // read.
    il.SetPosition(0);
    ASSERT_TRUE(loaded.SetILCode(il)) << loaded.ErrorMsg().toStdString();
    loaded.Execute();
    EXPECT_EQ(loaded.Variables(QStringLiteral("r")).AsInteger(), 42);
}

TEST_F(BuilderScript, ObjectMembersWithStatementsAndOwnedComponents)
{
    platform::TComponent form(nullptr);
    auto* child = new platform::TComponent(&form); // owned by form
    // Scripts reach the child through its owner by this name, as Form1.Edit1.
    child->SetName(QStringLiteral("Edit1"));
    AddHostForm(form);

    // Renaming does not break the paths used here: the form is still found as Form1 after it is
    // called MainX, and Form1.Edit1 still reads the child after its name has become Box.
    EXPECT_EQ(Run("PascalScript",
                  "var r: String;\n"
                  "begin\n"
                  "  Form1.Name := 'Main';\n"
                  "  with Form1 do Name := Name + 'X';\n"
                  "  Form1.Edit1.Name := 'Box';\n"
                  "  r := Form1.Name + '/' + Form1.Edit1.Name;\n"
                  "end."),
              "MainX/Box");
    // Checks the host's component itself, so a rename that reached only some script-side copy
    // would fail.
    EXPECT_EQ(child->Name().toStdString(), "Box");
    // Form1 has a known class, so the missing member is reported with a position by the compiler,
    // unlike the Variant case in the next test.
    EXPECT_EQ(Run("PascalScript", "begin Form1.NoSuchMember := 1 end."),
              "Undeclared identifier: 'NoSuchMember' @ 1:25");
}

TEST_F(BuilderScript, VariantMembersAreResolvedWhenTheStatementRuns)
{
    platform::TComponent form(nullptr);
    AddHostForm(form);

    EXPECT_EQ(Run("JScript", "var o; o = Form1; r = o.Name;"), "Form1");
    // Inside the with block the bare Name has to be looked up on whatever o holds at that moment,
    // since a Variant tells the compiler nothing about members.
    EXPECT_EQ(Run("PascalScript", "var r: String; o: Variant; begin o := Form1; with o do r := Name + '!' end."),
              "Form1!");
    try {
        // n is never assigned, so there is no object to search. The program compiles, and the
        // lookup fails only when the statement runs.
        Run("JScript", "var n; r = n.Name;");
        FAIL() << "no exception";
    } catch (const platform::Exception& e) {
        // The message carries no "@ line:column" suffix, unlike the compile errors that Run
        // returns as text.
        EXPECT_EQ(e.Message().toStdString(), "Undeclared identifier: 'Name'");
    }
}

// One late-bound path meets a form and then a string list: each call must
// reach the member of the object's own class, never the one resolved first.
TEST_F(BuilderScript, LateBoundPathFollowsTheClassOfItsValue)
{
    platform::TComponent form(nullptr);
    AddHostForm(form);
    platform::TStringList list;
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("b"));
    // Each member answers for the class it was registered on; called on
    // an object of another class it says so instead of misreading it.
    const auto describe = [](const QString& what, const platform::TClassInfo& registeredOn) {
        // The prefix is captured by value, the class info by reference. The class info must
        // therefore outlive the registered method, as the static ones passed below do.
        return TfsCallMethodEvent(
            [what, &registeredOn](platform::TObject* instance, const platform::TClassInfo*, const QString&, Variant&) {
                // This test has to come before any cast: it turns a call routed to the wrong
                // class's method into a visible "wrong class" in r.
                if (!instance->ClassInfo().InheritsFrom(registeredOn))
                    return Variant(QStringLiteral("wrong class"));
                if (auto* component = dynamic_cast<platform::TComponent*>(instance))
                    return Variant(what + component->Name());
                // The unchecked cast relies on the class test above and on describe being used for
                // just two classes: what is not a component here must be a string list.
                return Variant(what + QString::number(static_cast<platform::TStringList*>(instance)->Count()));
            });
    };
    // Needed again because AddHostForm reset it. Without the marker, the Clear inside Run would
    // not keep the methods and the list added below.
    script.SetAddedBy(TfsModuleMarker);
    // The result is dereferenced at once, which relies on AddHostForm having registered TComponent
    // already.
    script.FindClass(QStringLiteral("TComponent"))
        ->AddMethod(QStringLiteral("function Describe: String"),
                    describe(QStringLiteral("form "), platform::TComponent::StaticClassInfo()));
    script.AddClass(platform::TStringList::StaticClassInfo(), QStringLiteral("TPersistent"))
        ->AddMethod(QStringLiteral("function Describe: String"),
                    describe(QStringLiteral("lines "), platform::TStringList::StaticClassInfo()));
    script.AddObject(QStringLiteral("List1"), &list);
    script.SetAddedBy(TfsNoOwner);

    // The same o.Describe meets the form, the list with its 2 items, and the form again. The third
    // pass shows that the path also switches back after another class.
    EXPECT_EQ(Run("PascalScript",
                  "var r: String; o: Variant; i: Integer;\nbegin\n  r := '';\n  for i := 0 to 2 do\n  begin\n"
                  "    if i = 1 then o := List1 else o := Form1;\n    r := r + o.Describe + ';';\n  end;\nend."),
              "form Form1;lines 2;form Form1;");
}

// Evaluate keeps what it compiled; a recompiled script must never be served
// the items of the script that was there before.
TEST_F(BuilderScript, EvaluateFollowsARecompiledScript)
{
    // The expression text stays the same while the script under it changes. In the first row a
    // turns from Integer to String, so a + a must go from 2 + 2 = 4 to "xx"; in the second only
    // the function's body changes.
    const struct {
        const char* before;
        const char* after;
        const char* expression;
        const char* resultBefore;
        const char* resultAfter;
    } cases[] = {
        {"var a: Integer; begin a := 2 end.", "var a: String; begin a := 'x' end.", "a + a", "4", "xx"},
        {"function F(x: Integer): Integer; begin Result := x * 2 end; begin end.",
         "function F(x: Integer): Integer; begin Result := x * 3 end; begin end.", "F(3)", "6", "9"},
    };
    for (const auto& c : cases) {
        const QString expression = QString::fromUtf8(c.expression);
        Run("PascalScript", c.before);
        EXPECT_EQ(platform::VarToStr(script.Evaluate(expression)).toStdString(), c.resultBefore) << c.expression;
        // The repeat gives the engine a chance to serve what it kept from the call above, which
        // must yield the same value.
        EXPECT_EQ(platform::VarToStr(script.Evaluate(expression)).toStdString(), c.resultBefore) << c.expression;
        Run("PascalScript", c.after);
        EXPECT_EQ(platform::VarToStr(script.Evaluate(expression)).toStdString(), c.resultAfter) << c.expression;
        EXPECT_FALSE(script.EvaluteRiseError());
    }
    // A compiled expression reads the values the variables hold now.
    Run("PascalScript", "var a: Integer; begin a := 2 end.");
    EXPECT_EQ(script.Evaluate(QStringLiteral("a * 10")).AsInteger(), 20);
    // Changes the value without recompiling, so the same expression has to go from 20 to 70.
    script.SetVariables(QStringLiteral("a"), Variant(7));
    EXPECT_EQ(script.Evaluate(QStringLiteral("a * 10")).AsInteger(), 70);
}

TEST_F(BuilderScript, LateBoundPathsAreNeverTakenForTheirFirstVariable)
{
    // The variables hold nothing while compiling, so every path through them
    // is resolved when it runs: as an operand, as an assignment target, and
    // as the operand of what would otherwise become a compound assignment.
    platform::TComponent form(nullptr);
    auto* child = new platform::TComponent(&form); // owned by form
    child->SetName(QStringLiteral("Edit1"));
    AddHostForm(form);
    // With this set, paths through variables of a class type are resolved at run time too. The row
    // that reads c.Box depends on it, because the child gets the name Box only while that program
    // runs.
    script.SetUseClassLateBinding(true);

    // In the third row r is both target and start of the path; shortening it to adding '!' to r
    // would lose the .Name step.
    const struct {
        const char* language;
        const char* source;
        const char* result;
        // The form's name afterwards shows whether an assignment to o.Name reached the form or
        // merely overwrote the variable.
        const char* formName;
    } cases[] = {
        {"PascalScript", "var r: String; o: Variant; begin o := Form1; r := o.Name end.", "Form1", "Form1"},
        {"PascalScript", "var r: String; o: Variant; begin o := Form1; o.Name := 'Main'; r := Form1.Name end.", "Main",
         "Main"},
        {"PascalScript", "var r: Variant; begin r := Form1; r := r.Name + '!' end.", "Form1!", "Form1"},
        {"PascalScript",
         "var r: String; c: TComponent; begin c := Form1; c.Edit1.Name := 'Box'; r := c.Box.Name + '!' end.", "Box!",
         "Form1"},
        {"JScript", "var o = Form1; o.Name = \"Box\"; r = o.Name + o.Name;", "BoxBox", "Box"},
        {"BasicScript", "o = Form1\nr = o.Name & \"?\"\n", "Form1?", "Form1"},
    };
    for (const auto& c : cases) {
        // Earlier rows rename both components: the second leaves the form called Main, the fourth
        // leaves the child called Box. Without the reset the following rows would start from those
        // names.
        form.SetName(QStringLiteral("Form1"));
        child->SetName(QStringLiteral("Edit1"));
        EXPECT_EQ(Run(c.language, c.source), c.result) << c.language << ": " << c.source;
        EXPECT_EQ(form.Name().toStdString(), c.formName) << c.source;
    }
}

TEST_F(BuilderScript, UnitsAreFoundInTheTemplateFolderWhateverTheCurrentFolder)
{
    QTemporaryDir templateDir;
    QTemporaryDir otherDir;
    ASSERT_TRUE(templateDir.isValid() && otherDir.isValid());
    {
        // The enclosing block destroys the QFile at its end, which closes it and flushes the unit
        // to disk before a script tries to read it.
        QFile unit(templateDir.filePath(QStringLiteral("tools.pas")));
        ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
        unit.write("function Twice(x: Integer): Integer;\nbegin Result := x * 2 end;\nbegin end.\n");
    }
    // The current folder belongs to the whole process, so it must be restored even when a failed
    // ASSERT returns early. Being declared after the temporary folders, the guard is destroyed
    // first and leaves them before they are removed.
    struct CurrentFolderGuard {
        QString saved = QDir::currentPath();
        ~CurrentFolderGuard() { QDir::setCurrent(saved); }
    } guard;
    const char* program = "uses 'tools.pas';\nvar r: Integer;\nbegin r := Twice(21) end.";

    // The unit exists only in templateDir. The last row shows that a template folder without the
    // unit is not backed up by the current folder, although the unit lies there; the message then
    // names the full path that was tried.
    const struct {
        QString templateFolder;
        QString currentFolder;
        // The value of r, or the message of the file error.
        std::string outcome;
    } cases[] = {
        {templateDir.path(), otherDir.path(), "42"},
        {templateDir.path(), templateDir.path(), "42"},
        // Without a template folder the empty entry finds nothing, not even
        // a unit that lies in the current folder.
        {QString(), templateDir.path(), "无法打开文件“tools.pas”"},
        {otherDir.path(), templateDir.path(),
         QStringLiteral("无法打开文件“%1”").arg(otherDir.filePath(QStringLiteral("tools.pas"))).toStdString()},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir::setCurrent(c.currentFolder));
        // Set on every pass, including the empty value, because the engine keeps the folder from
        // the previous row.
        script.SetTemplateFolder(c.templateFolder);
        std::string outcome;
        try {
            // A unit that cannot be opened is reported by an exception, not as returned text, so
            // both ways are gathered into outcome. Other exceptions are not caught and fail the
            // test.
            outcome = Run("PascalScript", program);
        } catch (const platform::EFOpenError& e) {
            outcome = e.Message().toStdString();
        }
        EXPECT_EQ(outcome, c.outcome) << "template folder '" << c.templateFolder.toStdString() << "', current '"
                                      << c.currentFolder.toStdString() << "'";
    }
}
