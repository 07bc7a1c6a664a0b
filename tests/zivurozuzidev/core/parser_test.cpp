/*
 * Checks the expression parser in four steps: values and result types, the reverse Polish text it
 * works from, the names it asks for, and the errors it raises. The fixture stands in for a report
 * engine: Calc turns to OnGetValue for names and OnFunction for calls, and ADD calls Calc again on
 * its arguments, so evaluation is re-entrant. The names asked for are logged, and the null rules
 * come from the parent report.
 */
#include "zivurozuzidev/core/expressions/parser.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"

#include "expect_raises.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace zivurozuzidev;
using platform::Variant;
using testsupport::ExpectRaises;

namespace {

// A parser whose names come from a table and whose functions are ADD (the
// sum of its arguments, each evaluated) and ARGS (how many arguments it got),
// under a report whose ConvertNulls the test sets.
class ParserTest : public ::testing::Test {
protected:
    // Both callbacks capture this, so they use the fixture's own table and log. A name missing
    // from the table gives Null rather than an error.
    ParserTest()
    {
        parser.SetParentReport(&report);
        parser.OnGetValue = [this](const QString& name, Variant& value) {
            asked << name;
            value = names.value(name, Variant::Null());
        };
        parser.OnFunction = [this](const QString& name, TRMParamArray& params, Variant& value, bool& found) {
            found = true;
            if (name == QLatin1String("ARGS")) {
                // Counts up to the first Null, so places in the array that hold no argument are
                // left out and ARGS() gives 0.
                int count = 0;
                while (size_t(count) < params.size() && !params[size_t(count)].IsNull())
                    ++count;
                value = Variant(count);
            } else if (name == QLatin1String("ADD")) {
                value = Variant(0);
                // Arguments arrive as unevaluated text, so each goes back through the parser: for
                // ADD(1, 2*3) the second is the string 2*3, worth 6, and the sum is 7.
                for (const Variant& argument : params)
                    if (!argument.IsNull())
                        value = platform::VarOp(value, parser.Calc(argument), platform::TVarOp::opAdd);
            } else {
                // Reports that the name is not one of this callback's functions.
                found = false;
            }
        };
    }

    // Declared before the parser, which is given its address, so it is built first and destroyed
    // last.
    TRMCustomReport report{nullptr};
    TRMParser parser;
    // Keys are in capitals because the parser upper-cases plain names before asking: x is looked
    // up as X.
    QHash<QString, Variant> names{
        {QStringLiteral("X"), Variant(10)},
        {QStringLiteral("NAME"), Variant(QStringLiteral("abc"))},
        {QStringLiteral("NULLI"), Variant::Null()},
        {QStringLiteral("FLAG"), Variant(true)},
    };
    QStringList asked;
};

// The type is checked apart from the text, since a double 1 and an integer 1 print alike.
struct Row {
    const char* text;
    bool convertNulls;
    const char* value; // as text
    platform::TVarType type;
};

TEST_F(ParserTest, ExpressionsEvaluateWithTheRulesTemplatesRelyOn)
{
    // Arithmetic on number literals gives doubles, while comparisons, mod and not give integers.
    // In "1 = 2 or 1" the right side is worked out first, 2 + 1 = 3, and 1 = 3 is 0; with
    // parentheses it is 0 + 1 = 1. Division by zero gives 0 instead of raising, a comma serves as
    // a decimal point, and text after a semicolon is ignored. With ConvertNulls on, Null passes
    // through a binary plus, but a prefix operator takes it as 0.
    const Row rows[] = {
        {"1+2*3", false, "7", platform::varDouble},
        {"(1+2)*3", false, "9", platform::varDouble},
        {"-2*3", false, "-6", platform::varDouble},
        {"10 mod 4", false, "2", platform::varInteger},
        {"5/0", false, "0", platform::varInteger},
        {"1 = 1", false, "1", platform::varInteger},
        {"NOT 0", false, "1", platform::varInteger},
        {"not FLAG", false, "0", platform::varInteger},
        {"'It''s'", false, "It's", platform::varUString},
        {"2,5 + 1", false, "3.5", platform::varDouble},
        {"1; 2", false, "1", platform::varDouble},
        {"", false, "0", platform::varInteger},
        {"TRUE + FALSE", false, "1", platform::varInteger},
        {"\"kept as it is\"", false, "\"kept as it is\"", platform::varUString},
        // "or" and "and" add and multiply, as tightly as "*".
        {"1 = 2 or 1", false, "0", platform::varInteger},
        {"(1 = 2) or (3 > 2)", false, "1", platform::varInteger},
        {"1 < 2", false, "1", platform::varInteger},
        {"2 >= 3", false, "0", platform::varInteger},
        {"2 <> 3", false, "1", platform::varInteger},
        {"3 <= 3", false, "1", platform::varInteger},
        {"'a' + NAME", false, "aabc", platform::varUString},
        {"X * 2", false, "20", platform::varDouble},
        {"ADD(1, 2*3)", false, "7", platform::varDouble},
        {"ADD(ADD(1,2),X) - 1", false, "12", platform::varDouble},
        {"ARGS('a,b', (1,2), 3)", false, "3", platform::varInteger},
        {"ARGS()", false, "0", platform::varInteger},
        // A prefix operator after another operator takes the operand after it.
        {"2*-3", false, "-6", platform::varDouble},
        {"1+2*-3", false, "-5", platform::varDouble},
        {"2--3", false, "5", platform::varDouble},
        {"2*-3+1", false, "-5", platform::varDouble},
        {"not not 7", false, "1", platform::varInteger},
        {"X = -10", false, "0", platform::varInteger},
        // Null: with ConvertNulls off an operand becomes the other's zero.
        {"NULLI + 5", false, "5", platform::varDouble},
        {"NULLI + 'text'", false, "text", platform::varUString},
        // Both Null: only the left one becomes 0, and 0 + Null stays Null.
        {"NULLI + NULLI", false, "", platform::varNull},
        {"NULLI = FLAG", false, "0", platform::varInteger},
        {"NULLI + 5", true, "", platform::varNull},
        {"-NULLI", true, "0", platform::varInteger},
        {"NOT NULLI", true, "1", platform::varInteger},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        report.SetConvertNulls(r.convertNulls);
        const Variant value = parser.Calc(Variant(QString::fromUtf8(r.text)));
        EXPECT_EQ(platform::VarToStr(value), QString::fromUtf8(r.value));
        EXPECT_EQ(value.VarType(), r.type);
    }
}

TEST_F(ParserTest, ReversePolishTextKeepsCallsAndQuotedFieldNamesWhole)
{
    // Each plain operand is followed by a space, operators and whole calls are not. So "2*-3"
    // becomes 2, 3, negate, multiply: the sign is applied to 3 before the product. A bracket
    // inside quotes does not end a bracketed name.
    const std::pair<const char*, QString> rows[] = {
        {"1+2*3", QStringLiteral("1 2 3 *+")},
        {"a >= b", QStringLiteral("a b ") + QChar(rmpGreaterEqual)},
        {"2*-3", QStringLiteral("2 3 ") + QChar(rmpNegate) + QLatin1Char('*')},
        {"ADD(1, [X]) + 1", QStringLiteral("ADD(1, [X])1 +")},
        {"A.\"Order date\" > 0", QStringLiteral("A.\"Order date\" 0 >")},
        {"[A.\"x]\"] or 1", QStringLiteral("[A.\"x]\"] 1 ") + QChar(rmpOr)},
    };
    for (const auto& [text, opz] : rows)
        EXPECT_EQ(parser.Str2OPZ(QString::fromUtf8(text)), opz) << text;
}

TEST_F(ParserTest, NamesReachTheValueCallbackUpperCasedAndBracketsAsWritten)
{
    parser.Calc(Variant(QStringLiteral("A.\"Order date\" + [b.\"Ship To\"] + x")));
    // The log keeps the order of evaluation, left to right. Capitals are applied even inside the
    // quotes of a plain name, while a bracketed one loses its brackets and keeps its case.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("A.\"ORDER DATE\""), QStringLiteral("b.\"Ship To\""),
                                  QStringLiteral("X")}));
    // CalcOPZ takes text already in reverse Polish form, hence the space after the operand. Its
    // second argument is the result when the value is Null.
    EXPECT_EQ(parser.CalcOPZ(QStringLiteral("NULLI "), Variant(QStringLiteral("none"))).AsString(),
              QStringLiteral("none"));
    parser.SetInScript(true);
    EXPECT_EQ(parser.Calc(Variant(42)).AsInteger(), 42);
}

TEST_F(ParserTest, BrokenAndOversizedExpressionsRaiseTheParsersErrorNamingThem)
{
    const std::pair<const char*, const char*> rows[] = {
        {"1 +", "表达式“1 +”有误：运算符缺少运算数"},
        {"*2", "表达式“*2”有误：运算符缺少运算数"},
        {"ADD(1, 2", "表达式“ADD(1, 2”有误：括号不配对"},
        {"(1+2", "表达式“(1+2”有误：括号不配对"},
        {"[X", "表达式“[X”有误：方括号不配对"},
    };
    for (const auto& [text, message] : rows)
        ExpectRaises<ERMParserError>([&] { parser.Calc(Variant(QString::fromUtf8(text))); },
                                     QString::fromUtf8(message));
    // A long expression is named by its start, as far as a message shows it.
    const QString unclosed = QLatin1Char('[') + QString(5000, u'x');
    // The text has 5001 characters; the message shows the first 64, the bracket and 63 letters,
    // and then an ellipsis.
    ExpectRaises<ERMParserError>([&] { parser.Calc(Variant(unclosed)); },
                                 QStringLiteral("表达式“%1…”有误：方括号不配对").arg(unclosed.left(64)));

    // Each pass wraps the text once more, as in 1+(1+(1)), leaving an operator and an open
    // parenthesis waiting per level until the stack limit is passed.
    QString deep = QStringLiteral("1");
    for (int i = 0; i < platform::MaxRMExpressionStackEntries; ++i)
        deep = QStringLiteral("1+(") + deep + QLatin1Char(')');
    EXPECT_THROW(parser.Calc(Variant(deep)), ERMParserError);

    // Here the depth is that of calls: ADD evaluates its argument through Calc, so each level
    // re-enters the parser. The <= makes one level more than allowed, and the limit must raise an
    // error before the real call stack runs out.
    QString nested = QStringLiteral("1");
    for (int i = 0; i <= platform::MaxRMExpressionDepth; ++i)
        nested = QStringLiteral("ADD(") + nested + QLatin1Char(')');
    EXPECT_THROW(parser.Calc(Variant(nested)), ERMParserError);

    // One argument to begin with plus the maximum makes exactly one too many.
    QString many = QStringLiteral("ARGS(1");
    for (int i = 0; i < platform::MaxRMFunctionArguments; ++i)
        many += QStringLiteral(",1");
    EXPECT_THROW(parser.Calc(Variant(many + QLatin1Char(')'))), ERMParserError);
    // The same parser still works after the errors above, and 13 arguments are within the limit.
    EXPECT_EQ(parser.Calc(Variant(QStringLiteral("ARGS(1,2,3,4,5,6,7,8,9,10,11,12,13)"))).AsInteger(), 13);

    // A malformed number and text in a subtraction raise the platform's conversion and variant
    // errors, not ERMParserError, so catching only the latter misses them.
    EXPECT_THROW(parser.Calc(Variant(QStringLiteral("1.2.3"))), platform::EConvertError);
    EXPECT_THROW(parser.Calc(Variant(QStringLiteral("NAME - 1"))), platform::EVariantError);
}

} // namespace
