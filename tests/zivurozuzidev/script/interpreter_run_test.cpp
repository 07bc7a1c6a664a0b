/*
 * Runs whole script programs through the interpreter and checks the value they give or the error
 * they raise. Programs() builds the rows, and a single test walks them, with a fresh
 * TZsInterpreterProgram and Host for each row, so loads and R start out empty. Host serves the
 * unit texts of Units() and takes what a script assigns to R, while the fixture's ScriptLibrary
 * registers the library functions and answers message boxes for the whole walk. Unit requests and
 * boxes are compared in every row, whether it ends in a value or in an error, so an extra load or
 * box fails the row too.
 */
#include "script_host.h"

#include <QHash>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zivurozuzidev;
using platform::Variant;
using zztest::Host;
using zztest::ScriptLibrary;

namespace {

// The units the programs of the table use.
const QHash<QString, QString>& Units()
{
    static const QHash<QString, QString> units = {
        {QStringLiteral("UnitA"),
         QStringLiteral("unit UnitA;\nuses UnitB;\nfunction FromA: Integer;\nbegin\n  Result := 1;\nend;\nend.")},
        {QStringLiteral("UnitB"),
         QStringLiteral(
             "unit UnitB;\nuses UnitA;\nfunction FromB: Integer;\nbegin\n  Result := FromA + 10;\nend;\nend.")},
        {QStringLiteral("Lib Unit"),
         QStringLiteral("unit LibUnit;\nvar Counter: Integer;\nfunction Twice(x: Integer): Integer;\nbegin\n"
                        "  Result := x * 2;\nend;\nend.")},
        {QStringLiteral("Selfish"),
         QStringLiteral("unit Selfish;\nuses Selfish;\nfunction Me: Integer;\nbegin\n  Result := 5;\nend;\nend.")},
        {QStringLiteral("Faulty"), QStringLiteral("unit Faulty;\nprocedure Fail;\nbegin\n  Missing := 1;\nend;\nend.")},
    };
    // The table is built on the first call and shared afterwards; a host that takes it gets a
    // QHash of its own, so changing that one leaves this one alone.
    return units;
}

// One program of the table: its source, then what it gives (VarToStr of
// what it assigned to R, else of VResult), or the error it raises: code,
// message and line. A platform exception keeps its own class; the
// interpreter's last error then records it as code 6.
struct ProgramCase {
    // A row that ends in a value. The text as third argument picks this constructor, and code
    // keeps its 0, which is what makes the test compare the result instead of a message and a
    // line.
    ProgramCase(std::string name, std::string source, std::string result, std::string loads = {},
                std::string shown = {})
        : name(std::move(name))
        , source(std::move(source))
        , result(std::move(result))
        , loads(std::move(loads))
        , shown(std::move(shown))
    {
    }
    // A row that ends in an error, picked by the number as third argument. The code must not be 0,
    // or the test would take the row for a successful one and compare its empty result. There is
    // no argument for message boxes, so such a row expects that none was shown.
    ProgramCase(std::string name, std::string source, int code, std::string message, int line, std::string loads = {})
        : name(std::move(name))
        , source(std::move(source))
        , code(code)
        , message(std::move(message))
        , line(line)
        , loads(std::move(loads))
    {
    }

    // Appears in the failure trace only; the program's own name inside the source is what error
    // messages quote.
    std::string name;
    // Held as UTF-8, since the test turns it into a QString with fromStdString; the rows with 'ä'
    // and '问候' depend on it.
    std::string source;
    // Stays empty in an error row, where it is not looked at.
    std::string result;
    // 0 stands for a run that raised nothing.
    int code = 0;
    std::string message;
    // -1 means that the error has no line, as with a bare expression such as "()", whose message
    // has no unit and line in front either.
    int line = -1;
    // Units the host was asked for, and message boxes shown, in order.
    std::string loads;
    // Entries have the form "caption: text" and are joined by a comma without a space, so two
    // boxes read "问候: Hello,Q: Sure?".
    std::string shown;
};

// Builds the sources that are too long to write out. Small counts fill the interpreter's value
// stack, as 200 times " + 1" does; the counts of 100000 and more are there to show that deep
// nesting ends in error 8 and not in a crash of the test process.
std::string Repeat(const std::string& text, int times)
{
    // A count of 0 or less gives the empty text.
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The sources come in three shapes: a bare expression, whose value is the result; a program, whose
// main block runs; and a unit, whose main function gives the result. An error in a program or unit
// has "Error in unit ... on line ..." or its External form in front, and the row's line repeats
// that number, so adding a "\n" to a source means changing both. "program" followed directly by a
// line break counts as an expression, hence its line -1.
std::vector<ProgramCase> Programs()
{
    // Some expected values, traced. Break inside try and finally: f gains 10 for i = 1 and again
    // for i = 2 while the break leaves, so 20 * 100 + 2 is 2002. Case labels: 1 + 2 + 3 + 40 is
    // 46. Continue in repeat: the odd numbers 1 + 3 + 5 make 9. Records and arrays: p.A stays 1
    // though the copy q.A becomes 10, and 1 + 10 + 1 + 4 + 9 is 25. The doubled string: 28
    // doublings give 268435456 characters, and the failing one after them leaves s as it was.
    // Bounds of a Variant array: 4 * 100 + 0 * 10 + 5 is 405.
    std::vector<ProgramCase> p = {
        // Operators and their priorities.
        {"products before sums", "1 + 2 * 3", "7"},
        {"sums after products", "2 * 3 + 1", "7"},
        {"left associative", "8 - 3 - 2", "3"},
        {"unary minus binds tighter", "-2 * 3", "-6"},
        {">= binds less tightly than =", "3 >= 2 = 2", "True"},
        {"/ divides as floats", "7 / 2", "3.5"},
        {"div divides integers", "7 div 2", "3"},
        {"not binds tightest", "not False and False", "False"},
        {"both operands are evaluated",
         "program P;\nvar calls: Integer;\nfunction F(x: Integer): Boolean;\nbegin\n  calls := calls + x;\n"
         "  Result := True;\nend;\nbegin\n  calls := 0;\n  if False and F(5) then calls := 100;\n  R := calls;\nend.",
         "5"},
        {"two operands in a row", "program P;\nvar x, y: Integer;\nbegin\n  R := x y;\nend.", 110,
         "Error in unit 'P' on line 4 : Missing operator or semicolon", 4},
        {"empty brackets", "()", 103, "Expression expected but ')' found", -1},
        {"a procedure call as a value is empty",
         "unit U;\nprocedure P;\nbegin\nend;\nfunction main: Variant;\nbegin\n  Result := VarIsEmpty(P);\nend;\nend.",
         "True"},
        {"a string variable is indexable", "program P;\nvar s: string;\nbegin\n  s := 'abc';\n  R := s[2];\nend.", "b"},
        {"an untyped text is not", "program P;\nconst S = 'abc';\nbegin\n  R := S[2];\nend.", 176,
         "Error in unit 'P' on line 4 : Array type required", 4},
        {"set literals are raw masks", "[1, 2]", "3"},
        {"set elements are bits", "program P;\nconst a = 0; c = 2;\nbegin\n  R := [a, c];\nend.", "5"},
        {"a chain of equal operators overflows the value stack", "1" + Repeat(" + 1", 200), 8,
         "Expression is too complex - overflow", -1},
        {"a long chain of nested brackets stops with error 8", Repeat("(", 100000) + "1" + Repeat(")", 100000), 8,
         "Expression is too complex - overflow", -1},
        {"a long unary chain stops with error 8", Repeat("-", 200000) + "1", 8, "Expression is too complex - overflow",
         -1},
        {"deeply nested blocks stop with error 8",
         "program P;\nbegin\n" + Repeat("begin ", 100000) + Repeat("end; ", 100000) + "\nend.", 8,
         "Error in unit 'P' on line 3 : Expression is too complex - overflow", 3},

        {"a failing Variant operation is a type mismatch", "program P;\nbegin\n  R := 'a' * 2;\nend.", 53,
         "Error in unit 'P' on line 3 : Type mismatch", 3},
        {"a platform error passes as it is and is noted as external",
         "program P;\nvar x: Integer;\nbegin\n  x := 0;\n  R := 1 div x;\nend.", 6,
         "External error in unit 'P' on line 5 : Division by zero", 5},
        {"the end of the text is named", "program P;\nbegin\n  R := 1;", 103,
         "Error in unit 'P' on line 3 : 'end' expected but End of File found", 3},
        {"conditions must be Boolean", "program P;\nbegin\n  if 1 then R := 1;\nend.", 105,
         "Error in unit 'P' on line 3 : Type of expression must be boolean", 3},
        {"bounds must be integers", "program P;\nvar i: Integer;\nbegin\n  for i := 1 to 'x' do;\nend.", 108,
         "Error in unit 'P' on line 4 : Type of expression must be integer", 4},

        // Statements.
        {"break in a try with finally inside a loop",
         "program P;\nvar i, f: Integer;\nbegin\n  f := 0;\n  for i := 1 to 5 do\n  begin\n    try\n"
         "      if i = 2 then break;\n    finally\n      f := f + 10;\n    end;\n  end;\n  R := f * 100 + i;\nend.",
         "2002"},
        {"continue in a repeat goes to its condition",
         "program P;\nvar i, n: Integer;\nbegin\n  i := 0; n := 0;\n  repeat\n    i := i + 1;\n"
         "    if i mod 2 = 0 then continue;\n    n := n + i;\n  until i >= 5;\n  R := n;\nend.",
         "9"},
        {"case labels, ranges and named constants",
         "program P;\nconst Four = 4;\nvar i, n: Integer;\nbegin\n  n := 0;\n  for i := 1 to 5 do\n    case i of\n"
         "      Four: n := n + 40;\n      1..3: n := n + i;\n    end;\n  R := n;\nend.",
         "46"},
        {"case else runs its statements up to end",
         "program P;\nvar n: Integer;\nbegin\n  case 9 of\n    1: n := 100;\n  else\n    n := 1;\n    n := n + 1;\n"
         "  end;\n  R := n;\nend.",
         "2"},
        {"an empty branch before end leaves the end to its block",
         "program P;\nbegin\n  begin if False then end;\n  R := 3;\nend.", "3"},
        {"empty and single for ranges",
         "program P;\nvar i, n: Integer;\nbegin\n  n := 0;\n  for i := 5 to 1 do n := n + 1;\n"
         "  for i := 1 downto 1 do n := n + 10;\n  R := n;\nend.",
         "10"},
        {"raise in a handler raises again",
         "program P;\nvar x: Integer;\nbegin\n  try\n    try\n      x := 1 div 0;\n    except\n      raise;\n    end;\n"
         "  except\n    on E: EDivByZero do R := E.Message;\n  end;\nend.",
         "Division by zero"},
        {"raise outside a handler", "program P;\nbegin\n  raise;\nend.", 4,
         "Error in unit 'P' on line 3 : Re-raising an exception only allowed in exception handler", 3},
        {"the first matching on clause",
         "program P;\nvar x: Integer;\nbegin\n  try\n    x := 1 div 0;\n  except\n"
         "    on E: EDivByZero do R := 'first ' + E.Message;\n    on E: Exception do R := 'second';\n  end;\nend.",
         "first Division by zero"},
        {"an on clause tests the class hierarchy",
         "program P;\nvar x: Integer;\nbegin\n  try\n    x := 1 div 0;\n  except\n"
         "    on E: EConvertError do R := 'convert';\n    on E: Exception do R := E.ClassName;\n  end;\nend.",
         "EDivByZero"},
        {"an exception object raised again",
         "program P;\nvar x: Integer;\nbegin\n  try\n    try\n      x := 1 div 0;\n    except\n"
         "      on E: Exception do begin E.Message := 'again'; raise E; end;\n    end;\n  except\n"
         "    on E: EDivByZero do R := E.Message;\n  end;\nend.",
         "again"},
        {"script errors are exception objects",
         "program P;\nbegin\n  try\n    R := Nowhere;\n  except\n    on E: EZsInterpreterError do R := E.Message;\n"
         "  end;\nend.",
         "Undeclared Identifier 'Nowhere'"},
        // Where an error happened: an error caught in the function that raised
        // it carries its bare text; one that leaves a function has its unit
        // and line.
        {"an index error caught in its own function",
         "program P;\nfunction F: string;\nvar a: array[1..3] of Integer;\nbegin\n  try\n    a[5] := 1;\n"
         "  except\n    on E: Exception do Result := E.Message;\n  end;\nend;\nbegin\n  R := F;\nend.",
         "Array index out of bounds"},
        {"an index error leaving its function",
         "program P;\nfunction F: Integer;\nvar a: array[1..3] of Integer;\nbegin\n  Result := a[5];\nend;\n"
         "begin\n  try\n    R := F;\n  except\n    on E: Exception do R := E.Message;\n  end;\nend.",
         "Error in unit 'P' on line 5 : Array index out of bounds"},
        {"an argument-count error caught in its own function",
         "program P;\nfunction F: string;\nbegin\n  try\n    Result := IntToStr(1, 2);\n"
         "  except\n    on E: Exception do Result := E.Message;\n  end;\nend;\nbegin\n  R := F;\nend.",
         "Too many actual parameters"},
        {"an argument-count error leaving its function",
         "program P;\nfunction F: string;\nbegin\n  Result := IntToStr(1, 2);\nend;\n"
         "begin\n  try\n    R := F;\n  except\n    on E: Exception do R := E.Message;\n  end;\nend.",
         "Error in unit 'P' on line 4 : Too many actual parameters"},
        {"an undeclared name caught in its own function",
         "program P;\nfunction F: string;\nbegin\n  try\n    Result := Nowhere;\n"
         "  except\n    on E: Exception do Result := E.Message;\n  end;\nend;\nbegin\n  R := F;\nend.",
         "Undeclared Identifier 'Nowhere'"},
        {"an undeclared name leaving its function",
         "program P;\nfunction F: string;\nbegin\n  Result := Nowhere;\nend;\n"
         "begin\n  try\n    R := F;\n  except\n    on E: Exception do R := E.Message;\n  end;\nend.",
         "Error in unit 'P' on line 4 : Undeclared Identifier 'Nowhere'"},
        {"an index error nobody catches", "program P;\nvar a: array[1..3] of Integer;\nbegin\n  a[0] := 1;\nend.",
         171, "Error in unit 'P' on line 4 : Array index out of bounds", 4},
        {"registered functions come before script functions",
         "program P;\nfunction Round(x: Double): Integer;\nbegin\n  Result := 99;\nend;\nbegin\n  R := "
         "Round(2.5);\nend.",
         "2"},
        {"recursion",
         "program P;\nfunction Deep(n: Integer): Integer;\nbegin\n  if n = 0 then Result := 0\n"
         "  else Result := Deep(n - 1) + 1;\nend;\nbegin\n  R := Deep(150);\nend.",
         "150"},
        {"recursion deeper than the state stack",
         "program P;\nfunction Deep(n: Integer): Integer;\nbegin\n  if n = 0 then Result := 0\n"
         "  else Result := Deep(n - 1) + 1;\nend;\nbegin\n  R := Deep(250);\nend.",
         52, "Error in unit 'P' on line 5 : Stack overflow in Deep", 5},
        {"var parameters and results",
         "program P;\nvar a: Integer;\nprocedure Twice(var x: Integer);\nbegin\n  x := x * 2;\nend;\n"
         "begin\n  a := 5;\n  Twice(a);\n  Twice(a);\n  R := a;\nend.",
         "20"},
        {"records and arrays",
         "program P;\ntype TPair = record\n  A, B: Integer;\nend;\nvar p: TPair; q: TPair; a: array[1..3] of Integer;"
         "\n  i: Integer;\nbegin\n  p.A := 1; p.B := 2;\n  q := p;\n  q.A := 10;\n  for i := 1 to 3 do a[i] := i * i;\n"
         "  R := p.A + q.A + a[1] + a[2] + a[3];\nend.",
         "25"},
        {"a string doubled until memory runs out",
         "program P;\nvar s: string;\nbegin\n  s := 'x';\n  try\n    while True do s := s + s;\n  except\n"
         "    on E: EOutOfMemory do R := E.Message + ' ' + VarToStr(Length(s));\n  end;\nend.",
         "Out of memory 268435456"},
        {"lines end at a line feed alone", "program P;\nbegin\n\n  R := 1;\n  R := Missing;\nend.", 104,
         "Error in unit 'P' on line 5 : Undeclared Identifier 'Missing'", 5},
        {"lines end at CR LF", "program P;\r\nbegin\r\n  R := Missing;\r\nend.", 104,
         "Error in unit 'P' on line 3 : Undeclared Identifier 'Missing'", 3},

        // Units.
        {"units using each other load once each", "program P;\nuses UnitB;\nbegin\n  R := FromB;\nend.", "11",
         "UnitB,UnitA"},
        {"a unit using itself loads once", "program P;\nuses Selfish;\nbegin\n  R := Me;\nend.", "5", "Selfish"},
        {"a unit named in quotes goes to the host as written",
         "program P;\nuses 'Lib Unit';\nbegin\n  R := Twice(21);\nend.", "42", "Lib Unit"},
        {"a unit's names qualified by the unit",
         "program P;\nuses 'Lib Unit';\nbegin\n  R := LibUnit.Twice(20) + LibUnit.Counter + 2;\nend.", "42",
         "Lib Unit"},
        {"a missing unit", "program P;\nuses Nowhere;\nbegin\nend.", 56,
         "Error in unit 'P' on line 2 : Unit 'Nowhere' not found", 2, "Nowhere"},
        {"an error in a used unit names that unit", "program P;\nuses Faulty;\nbegin\n  Fail;\nend.", 104,
         "Error in unit 'Faulty' on line 4 : Undeclared Identifier 'Missing'", 4, "Faulty"},
        {"a unit without main", "unit U;\nprocedure X;\nbegin\nend;\nend.", 55,
         "Error in unit 'U' on line 5 : Function 'main' undefined", 5},
        {"a unit runs its main",
         "unit U;\nvar Base: Integer;\nfunction main: Integer;\nbegin\n  Base := 40;\n  Result := Base + "
         "2;\nend;\nend.",
         "42"},
        {"a method found by its plain name",
         "unit U;\nprocedure TForm1.Button1Click(x: Integer);\nbegin\n  R := x;\nend;\n"
         "function main: Integer;\nbegin\n  Button1Click(3);\nend;\nend.",
         "3"},
        {"a unit variable declared twice", "unit U;\nvar A: Integer;\nvar A: string;\nend.", 111,
         "Error in unit 'U' on line 3 : Identifier redeclared: 'A'", 3},

        // Programs.
        {"one expression", "'a' + 'b'", "ab"},
        {"program in any letter case", "Program P;\nbegin\n  R := 1;\nend.", "1"},
        {"program followed by a line break is no program", "program\nP;\nbegin\nend.", 103,
         "Expression expected but 'program' found", -1},
        {"exit leaves the main block", "program P;\nbegin\n  R := 1;\n  exit;\n  R := 2;\nend.", "1"},

        // The System unit.
        {"bounds of a Variant array",
         "program P;\nvar a: Variant;\nbegin\n  a := VarArrayCreate([0, 4], varInteger);\n"
         "  R := High(a) * 100 + Low(a) * 10 + Length(a);\nend.",
         "405"},
        {"UpCase",
         "program P;\nvar s: string;\nbegin\n  R := UpCase('b') + UpCase('7x') + UpCase('ä') + UpCase('');\nend.",
         "B7ä"},
        {"Chr takes the code modulo 256", "Chr(321)", "A"},
        {"Round goes to the even neighbour", "program P;\nbegin\n  R := Round(2.5) * 10 + Round(3.5);\nend.", "24"},
        {"Delete changes the variable and gives the text",
         "program P;\nvar s, t: string;\nbegin\n  s := 'abcdef';\n  t := Delete(s, 2, 3);\n  R := s + '|' + t;\nend.",
         "aef|aef"},
        {"varArray is the code of script arrays",
         "program P;\nvar a: array[1..2] of Integer;\nbegin\n  R := VarType(a) = varArray;\nend.", "True"},
        {"varSrting keeps its spelling", "varSrting", "256"},
        {"Move is refused", "program P;\nvar a, b: Integer;\nbegin\n  Move(a, b, 4);\nend.", 2,
         "Error in unit 'P' on line 4 : Internal interpreter error: Movenot implemented", 4},
        {"bounds come in pairs", "program P;\nvar a: Variant;\nbegin\n  a := VarArrayCreate([0], varInteger);\nend.", 6,
         "External error in unit 'P' on line 4 : The size of bounds array must be even!", 4},
        {"High of two dimensions", "program P;\nbegin\n  R := High(VarArrayCreate([0, 1, 0, 1], varInteger));\nend.", 6,
         "External error in unit 'P' on line 3 : Sorry, for one-dimensional arrays only", 3},

        // The Windows unit.
        {"Bounds",
         "program P;\nvar b: TRect;\nbegin\n  b := Bounds(10, 20, 30, 40);\n"
         "  R := VarToStr(b.Left) + ',' + VarToStr(b.Top) + ',' + VarToStr(b.Right) + ',' + VarToStr(b.Bottom);"
         "\nend.",
         "10,20,40,60"},
        {"TopLeft is written in place",
         "program P;\nvar b: TRect;\nbegin\n  b := Rect(1, 2, 3, 4);\n  b.TopLeft := Point(7, 8);\n"
         "  R := VarToStr(b.Left) + ',' + VarToStr(b.Top) + ',' + VarToStr(b.Right) + ',' + VarToStr(b.Bottom)"
         " + ' ' + VarToStr(b.BottomRight.X);\nend.",
         "7,8,3,4 3"},
        {"MessageBox answers with the button's code",
         "program P;\nbegin\n  R := VarToStr(MessageBox(0, 'Hello', '问候', MB_OK)) + ' '\n"
         "    + VarToStr(MessageBox(0, 'Sure?', 'Q', MB_YESNO or MB_ICONQUESTION));\nend.",
         "1 7", "", "问候: Hello,Q: Sure?"},
        {"constants with the platform's values",
         "program P;\nbegin\n  R := VarToStr(MB_ICONWARNING) + ' ' + VarToStr(MB_SERVICE_NOTIFICATION_NT3X) + ' '"
         " + VarToStr(VK_KANJI) + ' ' + VarToStr(VK_OEM_CLEAR);\nend.",
         "48 262144 25 254"},
        {"a refused member names its class", "program P;\nbegin\n  R := TObject.InstanceSize;\nend.", 2,
         "Error in unit 'P' on line 3 : Internal interpreter error: TObject.InstanceSizenot implemented", 3},
    };
    // Order counts inside a row, not between rows: the test clears or rebuilds its host, program
    // and box list before each of them, so a new row can go wherever its group is.
    return p;
}

// The fixture ties the library to the test's lifetime: its member is built before the test body
// and destroyed after it, also when checks fail, so the adapters are shut down and the earlier
// prompt service is put back.
class ScriptPrograms : public ::testing::Test {
protected:
    // Has to exist before a program runs, since scripts find functions such as IntToStr through
    // the global adapter it starts. It also registers EZsInterpreterError, without which the row
    // that catches that class by name could not work.
    ScriptLibrary library;
};

// One test covers the whole table. The EXPECT checks do not stop it, so a failing row still lets
// the later ones run.
TEST_F(ScriptPrograms, RunAsTheTableSays)
{
    // The loop keeps the returned vector alive until it ends, which makes the reference to a row
    // valid throughout its body.
    for (const ProgramCase& c : Programs()) {
        // Puts the row's name on every failure noted in this pass; without it the shared checks
        // below would not tell which program failed.
        SCOPED_TRACE(c.name);
        // A new interpreter for each row keeps its last error and VResult from being those of the
        // row before.
        TZsInterpreterProgram program;
        // The host's handlers hold its address, so it has to stay in place and alive while the
        // program runs.
        Host host(program);
        // Set before Run, as the units are asked for during it. A name that is not in the table
        // leaves done false, which the row with Nowhere sees as error 56; the request is noted all
        // the same.
        host.units = Units();
        // The library lives longer than a row, so boxes of the MessageBox row would otherwise turn
        // up in the rows after it.
        library.Shown().clear();
        program.SetSource(QString::fromStdString(c.source));
        // The values for a run that raises nothing, the same ones a successful ProgramCase has.
        int code = 0;
        QString message;
        int line = -1;
        try {
            // Errors in the source and errors at run time both come out of this call, as SetSource
            // stands outside the try block.
            program.Run();
        } catch (const EZsInterpreterError& e) {
            // An interpreter error carries its own code, message and line.
            code = e.ErrCode();
            message = e.Message();
            line = e.ErrLine();
        } catch (const platform::Exception& e) {
            code = program.LastError().ErrCode();
            message = program.LastError().Message();
            line = program.LastError().ErrLine();
        }
        // Compared in every row, with the message added so that an unexpected error explains
        // itself.
        EXPECT_EQ(code, c.code) << message.toStdString();
        // The branch follows the expected code, not the one that came. A row that expects an error
        // but raises none therefore fails on the code, the empty message and, unless it expects
        // -1, the line.
        if (c.code != 0) {
            // The whole text has to match, unit and line prefix included.
            EXPECT_EQ(message.toStdString(), c.message);
            EXPECT_EQ(line, c.line);
        } else {
            // The flag decides, not the value, so an empty value assigned to R still counts. Bare
            // expressions and units with a result from main leave the flag unset and give VResult;
            // the unit whose method sets R is read from the host.
            const Variant result = host.assigned ? host.r : program.VResult();
            // Comparing as text lets one column hold "True", "3.5" and "ab", but it cannot tell
            // the number 7 from the text '7'.
            EXPECT_EQ(platform::VarToStr(result).toStdString(), c.result);
        }
        // With units that use each other the order is the one in which they are met: the program
        // asks for UnitB, and UnitB for UnitA, whose own use of UnitB brings no second request.
        EXPECT_EQ(host.loads.join(u',').toStdString(), c.loads);
        // The prompt service answers with the last button of a box: OK gives 1, and Yes with No
        // gives 7, which is the "1 7" of the MessageBox row.
        EXPECT_EQ(library.Shown().join(u',').toStdString(), c.shown);
    }
}

} // namespace
