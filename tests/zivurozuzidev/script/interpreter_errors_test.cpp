/*
 * Pins down how a script error gets its text and its place. An error starts as a code, a position
 * and up to two names, from which the bare text is formatted. On its way out through the units
 * AddUnitAndLine turns the position into a unit and a line and puts them in front of the message,
 * while ErrMessage keeps the bare text. The later tests cover what clearing and assigning leave
 * behind, and how a platform exception is taken in as an external error.
 */
#include "zivurozuzidev/script/interpreter_errors.h"

#include "platform/runtime/exceptions.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;

namespace {

TEST(ZsErrors, EveryCodeFormatsItsMessageWithTheNames)
{
    // Both names go to every code, and a format takes as many as it has room for: 103 uses One and
    // Two, 104 only One, 105 neither. The texts are compared exactly, down to the leading blank of
    // 107.
    const struct {
        qint32 code;
        const char* message;
    } cases[] = {
        {0, "Ok"},
        {1, "Unknown error"},
        {2, "Internal interpreter error: One"},
        {3, "User break"},
        {4, "Re-raising an exception only allowed in exception handler"},
        // The unit-and-line formats take a line number, not names: by hand
        // they keep their placeholders.
        {5, "Error in unit '%0:s' on line %1:d : %2:s"},
        {6, "External error in unit '%0:s' on line %1:d : %2:s"},
        {7, "Access denied to 'One'"},
        {8, "Expression is too complex - overflow"},
        {31, "Record 'One' not defined"},
        {52, "Stack overflow in One"},
        {53, "Type mismatch"},
        {55, "Function 'main' undefined"},
        {56, "Unit 'One' not found"},
        {57, "Event 'One' not registered"},
        {58, "DFM 'One' not found"},
        {101, "Error in remark"},
        {103, "One expected but Two found"},
        {104, "Undeclared Identifier 'One'"},
        {105, "Type of expression must be boolean"},
        {106, "Class type required"},
        {107, " not allowed before else"},
        {108, "Type of expression must be integer"},
        {109, "Record, object or class type required"},
        {110, "Missing operator or semicolon"},
        {111, "Identifier redeclared: 'One'"},
        {171, "Array index out of bounds"},
        {172, "Too many array bounds"},
        {173, "Not enough array bounds"},
        {174, "Invalid array dimension"},
        {175, "Invalid array range"},
        {176, "Array type required"},
        {181, "Too many actual parameters"},
        {182, "Not enough parameters"},
        {183, "Incompatible types: 'One' and 'Two'"},
        {184, "Error loading library 'One'"},
        {185, "Invalid type of argument in call to function 'One'"},
        {186, "Invalid type of result in call to function 'One'"},
        {187, "Can't get proc address for function 'One'"},
        {188, "Invalid type of argument in call to function 'One'"},
        {189, "Invalid type of result in call to function 'One'"},
        {190, "Invalid calling convention for function 'One'"},
        {201, "Calling 'One' failed: 'Two'"},
        {301, "Expression"},
        {302, "Identifier"},
        {303, "Declaration"},
        {304, "End of File"},
        {305, "Class Declaration"},
        {306, "Integer Constant'"},
        {307, "Integer Value"},
        {308, "String Constant"},
        {309, "Statement"},
        {401, "Implementation of unit not found"},
    };
    // A row lost from the table would otherwise pass unnoticed, so adding a code means raising
    // this number too.
    ASSERT_EQ(std::size(cases), 53u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const EZsInterpreterError e(c.code, 7, QStringLiteral("One"), QStringLiteral("Two"));
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        EXPECT_EQ(e.ErrMessage(), e.Message());
        EXPECT_EQ(e.ErrCode(), c.code);
        EXPECT_EQ(e.ErrPos(), 7);
        EXPECT_EQ(e.ErrLine(), -1);
    }
    // 102 has no row in the table: asking for its text gives an empty string, and an error can
    // still be built with it.
    EXPECT_EQ(ZsErrorText(102), QString());
    EXPECT_EQ(EZsInterpreterError(102, 0).Message(), QString());
    EXPECT_STREQ(EZsInterpreterError(1, 0).ClassName(), "EZsInterpreterError");
}

TEST(ZsErrors, NotImplementedAppendsItsTextWithoutABlank)
{
    try {
        ZsNotImplemented(QStringLiteral("Ole automation call"));
        ADD_FAILURE() << "nothing raised";
    } catch (const EZsInterpreterError& e) {
        EXPECT_EQ(e.ErrCode(), 2);
        // No source position is known where this is raised; -1 leaves it open, to be filled in
        // later from the interpreter's current position.
        EXPECT_EQ(e.ErrPos(), -1);
        EXPECT_EQ(e.Message(), QStringLiteral("Internal interpreter error: Ole automation callnot implemented"));
    }
}

// The line is the base line plus the line ends before the position plus one, where CR LF counts
// once. In the mixed row position 7 has CR LF, LF and CR before it, so the line is 0 + 3 + 1 = 4.
TEST(ZsErrors, UnitAndLineCountEveryKindOfLineEnd)
{
    const struct {
        const char* name;
        QString source;
        qint32 errPos;
        qint32 baseLine;
        qint32 line;
    } cases[] = {
        {"LF", QStringLiteral("a\nb\nbad"), 4, 0, 3},
        {"CR LF", QStringLiteral("a\r\nb\r\nbad"), 6, 0, 3},
        {"CR", QStringLiteral("a\rb\rbad"), 4, 0, 3},
        {"mixed", QStringLiteral("a\r\nb\nc\rbad"), 7, 0, 4},
        {"the base line is added", QStringLiteral("a\nbad"), 2, 10, 12},
        {"first line", QStringLiteral("bad"), 0, 0, 1},
        // Past the end of the text the count is -1: the base line itself.
        {"beyond the end", QStringLiteral("a\nb"), 9, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EZsInterpreterError e(103, c.errPos, QStringLiteral("';'"), QStringLiteral("'x'"));
        // 99 is the interpreter's current position and must be ignored here, since the error has
        // its own. Were it used, it would lie past the end of the text and the LF row would give 0
        // instead of 3.
        e.AddUnitAndLine(c.source, 99, QStringLiteral("Report"), c.baseLine);
        EXPECT_EQ(e.ErrLine(), c.line);
        EXPECT_EQ(e.ErrUnitName(), QStringLiteral("Report"));
        EXPECT_TRUE(e.ExceptionPos());
        EXPECT_EQ(e.Message(), QStringLiteral("Error in unit 'Report' on line %1 : ';' expected but 'x' found")
                                   .arg(c.line));
        EXPECT_EQ(e.ErrMessage(), QStringLiteral("';' expected but 'x' found"));
    }
}

TEST(ZsErrors, TheInnermostPlaceWins)
{
    EZsInterpreterError e(104, -1, QStringLiteral("Foo"));
    // The position is unknown: the interpreter's current one stands in.
    e.AddUnitAndLine(QStringLiteral("x\ny\nFoo"), 4, QStringLiteral("Inner"), 0);
    EXPECT_EQ(e.ErrPos(), 4);
    // Leaving the outer unit changes nothing.
    e.AddUnitAndLine(QStringLiteral("outer text"), 0, QStringLiteral("Outer"), 100);
    EXPECT_EQ(e.ErrUnitName(), QStringLiteral("Inner"));
    EXPECT_EQ(e.ErrLine(), 3);
    EXPECT_EQ(e.Message(), QStringLiteral("Error in unit 'Inner' on line 3 : Undeclared Identifier 'Foo'"));

    // Without a unit nothing is added yet; an outer level then supplies it.
    EZsInterpreterError noUnit(110, 2);
    // An empty unit name leaves the error unplaced, so the next call is still free to place it.
    noUnit.AddUnitAndLine(QStringLiteral("a b"), 0, QString(), 0);
    EXPECT_FALSE(noUnit.ExceptionPos());
    EXPECT_EQ(noUnit.Message(), QStringLiteral("Missing operator or semicolon"));
    noUnit.AddUnitAndLine(QStringLiteral("a b"), 0, QStringLiteral("Main"), 0);
    EXPECT_EQ(noUnit.Message(), QStringLiteral("Error in unit 'Main' on line 1 : Missing operator or semicolon"));
}

TEST(ZsErrors, ClearKeepsCodeAndMessagesAssignCopiesButThePlace)
{
    EZsInterpreterError e(111, 5, QStringLiteral("x"));
    e.AddUnitAndLine(QStringLiteral("var x; var x;"), 0, QStringLiteral("U"), 0);
    // The texts were formatted earlier and survive, while the names and the place go. That is why
    // the message still shows x although ErrName1 is empty afterwards.
    e.Clear();
    EXPECT_EQ(e.ErrCode(), 111);
    EXPECT_EQ(e.ErrMessage(), QStringLiteral("Identifier redeclared: 'x'"));
    EXPECT_EQ(e.Message(), QStringLiteral("Error in unit 'U' on line 1 : Identifier redeclared: 'x'"));
    EXPECT_EQ(e.ErrPos(), -1);
    EXPECT_EQ(e.ErrLine(), -1);
    EXPECT_EQ(e.ErrName1(), QString());
    EXPECT_EQ(e.ErrUnitName(), QString());
    EXPECT_FALSE(e.ExceptionPos());

    EZsInterpreterError last(-1, -1);
    // From another interpreter error the code, position, names and message are taken. The quotes
    // belong to the name 'end' itself, as format 103 adds none.
    last.Assign(EZsInterpreterError(103, 3, QStringLiteral("'end'"), QStringLiteral("End of File")));
    EXPECT_EQ(last.ErrCode(), 103);
    EXPECT_EQ(last.ErrPos(), 3);
    EXPECT_EQ(last.ErrName2(), QStringLiteral("End of File"));
    EXPECT_EQ(last.Message(), QStringLiteral("'end' expected but End of File found"));
    // A platform exception has no script code to give, so the 103 of the earlier assignment stays
    // while the message changes.
    last.Assign(platform::EConvertError(QStringLiteral("'a' is not a valid integer value")));
    EXPECT_EQ(last.Message(), QStringLiteral("'a' is not a valid integer value"));
    EXPECT_EQ(last.ErrCode(), 103);
}

TEST(ZsErrors, APlatformErrorPassingThroughIsRecordedAsExternal)
{
    EZsInterpreterError last(-1, -1);
    // Position 7 lies behind the one line feed, so the line is 2. The code becomes 6, and the
    // exception's own text serves as the bare message.
    last.NoteExternalError(platform::EDivByZero(QStringLiteral("Division by zero")), QStringLiteral("a\nb := 1 div 0"),
                           7, QStringLiteral("Calc"), 0);
    EXPECT_EQ(last.ErrCode(), 6);
    EXPECT_EQ(last.ErrPos(), 7);
    EXPECT_EQ(last.ErrLine(), 2);
    EXPECT_EQ(last.ErrMessage(), QStringLiteral("Division by zero"));
    EXPECT_EQ(last.Message(), QStringLiteral("External error in unit 'Calc' on line 2 : Division by zero"));
    // Once placed, a later pass leaves it.
    last.NoteExternalError(platform::EConvertError(QStringLiteral("other")), QString(), 0, QStringLiteral("X"), 0);
    EXPECT_EQ(last.ErrMessage(), QStringLiteral("Division by zero"));
}

} // namespace
