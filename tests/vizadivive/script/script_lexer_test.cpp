/*
 * Drives the script tokenizer through a table of short texts and compares both the token and the
 * position after each call. A row names a setup for the parser's syntax settings, a text and the
 * steps to run; RunStep turns a step into one parser call and its result into text. Positions are
 * checked as closely as tokens, since each step starts where the one before it stopped. Two plain
 * tests then cover the conversion between offsets and line:column, and what Clear() resets.
 */
#include "vizadivive/script/script_lexer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vizadivive;

namespace {

enum class Op { Word, Ident, Char, Number, String, Eol, FRString, Skip };

// One parser call with its result as text. Eol expects "EOL" or an empty string, and Skip expects
// an empty string, as it returns nothing.
struct Step {
    Op op;
    QString expected;
    // "line:column" of the position after the step.
    QString after;
};

struct LexCase {
    const char* name;
    // Applied before the text is set, so the whole text is read under these settings.
    std::function<void(TfsParser&)> setup;
    QString text;
    std::vector<Step> steps;
};

// Brings the different parser calls to one string result, so the table needs a single comparison.
// A new Op value needs a case here, otherwise it falls through to the empty result at the end.
QString RunStep(TfsParser& p, Op op)
{
    switch (op) {
    case Op::Word: return p.GetWord();
    case Op::Ident: return p.GetIdent();
    case Op::Char: return p.GetChar();
    case Op::Number: return p.GetNumber();
    case Op::String: return p.GetString();
    case Op::Eol: return p.GetEOL() ? QStringLiteral("EOL") : QString();
    case Op::FRString: return p.GetFRString();
    case Op::Skip: p.SkipSpaces(); return {};
    }
    return {};
}

void Defaults(TfsParser&) {}

void Basic(TfsParser& p)
{
    // Line ends are significant in this setup, so GetEOL() has something to report.
    p.SetSkipEOL(false);
    p.SetCommentLine1(QStringLiteral("'"));
    // Empty delimiters switch the block comments off, leaving only the apostrophe as a comment
    // sign.
    p.SetCommentBlock1(QString());
    p.SetCommentBlock2(QString());
    // The underscore at a line end joins the next line: after "a = 1 _" GetEOL() finds no line end
    // and the position is already 2:1.
    p.SetSkiPChar(QStringLiteral("_"));
    p.SetStringQuotes(QStringLiteral("\""));
}

void CLike(TfsParser& p)
{
    // Turns on backslash escapes, so \x41 becomes A and \n a line feed. An unknown escape such as
    // \q keeps its backslash.
    p.SetSpecStrChar(true);
    p.SetStringQuotes(QStringLiteral("\""));
    // The prefix is matched with its case: 0x1F is read as $1F, but 0X1F gives the number 0 and
    // then the word X1F.
    p.SetHexSequence(QStringLiteral("0x"));
}

// Defined above its users in this file, so it is initialised before the table can be built from
// it.
const QString CRLF = QStringLiteral("\r\n");

// Built on the first call and kept, so the references handed out stay valid and the indexes used
// as test parameters keep their meaning.
const std::vector<LexCase>& Cases()
{
    // Positions count from 1 and name the next character to read. In "x := 1;" the word x ends at
    // 1:2, Skip moves over the blank to 1:3, the two characters of := lead to 1:5, and the number
    // passes its own leading blank and ends at 1:7. Strings come back in single quotes whatever
    // quotes the source used, with doubled quotes, codes and escapes already resolved. A string
    // that is not closed returns an empty result and stays at its start, while an unclosed comment
    // swallows the rest of the text.
    static const std::vector<LexCase> cases = {
        {"line comment skipped, assignment as two chars",
         Defaults,
         QStringLiteral("x := 1; // note\r\ny"),
         {{Op::Word, "x", "1:2"},
          {Op::Skip, "", "1:3"},
          {Op::Char, ":", "1:4"},
          {Op::Char, "=", "1:5"},
          {Op::Number, "1", "1:7"},
          {Op::Char, ";", "1:8"},
          {Op::Word, "y", "2:2"}}},
        {"brace comment", Defaults, QStringLiteral("{ a } b"), {{Op::Word, "b", "1:8"}}},
        {"paren-star comment", Defaults, QStringLiteral("(* a *) b"), {{Op::Word, "b", "1:10"}}},
        {"unclosed comment runs to the end", Defaults, QStringLiteral("{ a\nb"), {{Op::Word, "", "2:2"}}},
        {"keyword is no identifier",
         [](TfsParser& p) { p.AddKeyword(QStringLiteral("begin")); },
         QStringLiteral("BEGIN x"),
         {{Op::Ident, "", "1:6"}, {Op::Ident, "x", "1:8"}}},
        {"case-sensitive keywords",
         [](TfsParser& p) {
             // With case significant, "IF" is an identifier and only "if" is the keyword. A
             // keyword gives an empty identifier, yet the position still moves past it, here from
             // 1:3 to 1:6.
             p.SetCaseSensitive(true);
             p.AddKeyword(QStringLiteral("if"));
         },
         QStringLiteral("IF if"),
         {{Op::Ident, "IF", "1:3"}, {Op::Ident, "", "1:6"}}},
        {"identifier with letters above 127",
         Defaults,
         QStringLiteral(" \u53D8\u91CF1+"),
         {{Op::Word, "\u53D8\u91CF1", "1:5"}, {Op::Char, "+", "1:6"}}},
        {"numbers",
         Defaults,
         QStringLiteral("$1F 12 1.5 1.5e3 1e+3 1.e3"),
         {{Op::Number, "$1F", "1:4"},
          {Op::Number, "12", "1:7"},
          {Op::Number, "1.5", "1:11"},
          {Op::Number, "1.5e3", "1:17"},
          {Op::Number, "1e+3", "1:22"},
          {Op::Number, "1", "1:24"},
          {Op::Char, ".", "1:25"}}},
        {"range after a number",
         Defaults,
         QStringLiteral("1..5"),
         {{Op::Number, "1", "1:2"}, {Op::Char, ".", "1:3"}, {Op::Char, ".", "1:4"}, {Op::Number, "5", "1:5"}}},
        {"incomplete exponent", Defaults, QStringLiteral("2e+x"), {{Op::Number, "2", "1:2"}, {Op::Word, "e", "1:3"}}},
        {"hex prefix 0x",
         CLike,
         QStringLiteral("0x1F 0X1F"),
         {{Op::Number, "$1F", "1:5"}, {Op::Number, "0", "1:7"}, {Op::Word, "X1F", "1:10"}}},
        {"no number leaves the position after the blanks",
         Defaults,
         QStringLiteral("  abc"),
         {{Op::Number, "", "1:3"}, {Op::String, "", "1:3"}, {Op::Word, "abc", "1:6"}}},
        {"Pascal string with doubled quote and codes",
         Defaults,
         QStringLiteral("'It''s'#13#10'ok'#$41 x"),
         {{Op::String, "'It's\r\nokA'", "1:22"}, {Op::Word, "x", "1:24"}}},
        {"hash without number", Defaults, QStringLiteral("#x"), {{Op::String, "", "1:1"}, {Op::Char, "#", "1:2"}}},
        {"string cut by the line end", Defaults, QStringLiteral("'abc\r\n'"), {{Op::String, "", "1:1"}}},
        {"string cut by the end of text", Defaults, QStringLiteral("'abc"), {{Op::String, "", "1:1"}}},
        {"tab inside a string", Defaults, QStringLiteral("'a\tb'"), {{Op::String, "'a\tb'", "1:6"}}},
        {"C escapes",
         CLike,
         QStringLiteral("\"a\\\"b\" \"\\x41\\n\" \"\\\\\\q\\R\""),
         {{Op::String, "'a\"b'", "1:7"}, {Op::String, "'A\n'", "1:16"}, {Op::String, "'\\q\r'", "1:25"}}},
        {"C string: doubled quote ends it", CLike, QStringLiteral("\"a\"\"b\""), {{Op::String, "'ab'", "1:7"}}},
        {"backslash before the end", CLike, QStringLiteral("\"a\\"), {{Op::String, "", "1:1"}}},
        {"Basic: line end after a comment",
         Basic,
         QStringLiteral("a = 1 ' note") + CRLF + QStringLiteral("b"),
         {{Op::Word, "a", "1:2"},
          {Op::Skip, "", "1:3"},
          {Op::Char, "=", "1:4"},
          {Op::Number, "1", "1:6"},
          {Op::Eol, "EOL", "2:1"},
          {Op::Word, "b", "2:2"}}},
        {"Basic: a comment line leaves no line end",
         Basic,
         QStringLiteral("a") + CRLF + QStringLiteral("' note") + CRLF + QStringLiteral("b"),
         {{Op::Word, "a", "1:2"}, {Op::Eol, "EOL", "2:1"}, {Op::Eol, "", "3:1"}, {Op::Word, "b", "3:2"}}},
        {"Basic: continuation joins lines",
         Basic,
         QStringLiteral("a = 1 _") + CRLF + QStringLiteral("+ 2"),
         {{Op::Word, "a", "1:2"},
          {Op::Skip, "", "1:3"},
          {Op::Char, "=", "1:4"},
          {Op::Number, "1", "1:6"},
          {Op::Eol, "", "2:1"},
          {Op::Char, "+", "2:2"},
          {Op::Number, "2", "2:4"}}},
        {"Basic: a word cannot start with the continuation character",
         Basic,
         QStringLiteral("_x"),
         {{Op::Word, "x", "1:3"}}},
        {"Basic: long run of continuation characters",
         Basic,
         QString(20000, QLatin1Char('_')) + QStringLiteral("z"),
         {{Op::Word, "z", "1:20002"}}},
        {"report expression inside brackets",
         Defaults,
         QStringLiteral("Table.\"Name\">"),
         {{Op::FRString, "Table.\"Name\"", "1:13"}, {Op::Char, ">", "1:14"}}},
        {"nested report expression",
         Defaults,
         QStringLiteral("Sum(<Table.\"A>B\">)> x"),
         {{Op::FRString, "Sum(<Table.\"A>B\">)", "1:19"}}},
        {"unbalanced report expression ends with the text",
         Defaults,
         QStringLiteral("a[1"),
         {{Op::FRString, "a[1", "1:4"}}},
    };
    return cases;
}

} // namespace

// The parameter is an index into Cases(); the name of the row reaches the output through the
// trace.
class LexerTable : public testing::TestWithParam<size_t> {};

TEST_P(LexerTable, TokensAndPositions)
{
    const LexCase& c = Cases()[GetParam()];
    SCOPED_TRACE(c.name);
    // A new parser for each row keeps one row's settings out of the next.
    TfsParser p;
    c.setup(p);
    p.SetText(c.text);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        // A mismatch does not stop the row, but later steps then start from a wrong place, so the
        // first failing step is the one to look at.
        EXPECT_EQ(RunStep(p, s.op), s.expected) << "step " << i;
        EXPECT_EQ(p.GetXYPosition(), s.after) << "step " << i;
    }
}

// The end of the range is excluded, so the last index is size - 1. New rows are picked up without
// a change here.
INSTANTIATE_TEST_SUITE_P(Lexer, LexerTable, testing::Range(size_t(0), Cases().size()));

TEST(Lexer, LinePositions)
{
    TfsParser p;
    // Offsets also count from 1 and include the line feeds: a is 1, the first line feed 3, c is 4.
    // Offset 7 lies behind the last character, at the start of an empty third line.
    p.SetText(QStringLiteral("ab\ncd\n"));
    const struct {
        int pos;
        const char* xy;
    } cases[] = {{1, "1:1"}, {3, "1:3"}, {4, "2:1"}, {6, "2:3"}, {7, "3:1"}};
    for (const auto& c : cases) {
        p.SetPosition(c.pos);
        EXPECT_EQ(p.GetXYPosition(), QString::fromLatin1(c.xy)) << c.pos;
    }
    EXPECT_EQ(p.GetPlainPosition(QPoint(1, 2)), 4);
    EXPECT_EQ(p.GetPlainPosition(QPoint(2, 1)), 2);
    EXPECT_EQ(p.GetPlainPosition(QPoint(1, 0)), -1);
    EXPECT_EQ(p.GetPlainPosition(QPoint(1, 4)), -1);

    // Without line tracking neither direction can be answered: the position text is empty and the
    // offset is -1.
    p.SetUseY(false);
    p.SetText(QStringLiteral("x\ny"));
    EXPECT_EQ(p.GetXYPosition(), QString());
    EXPECT_EQ(p.GetPlainPosition(QPoint(1, 1)), -1);
}

TEST(Lexer, ClearRestoresDefaultsButKeepsCaseRuleAndText)
{
    TfsParser p;
    p.SetCaseSensitive(true);
    p.SetCommentLine2(QStringLiteral("#"));
    p.SetText(QStringLiteral("abc"));
    // Moved off the start, so that a reset of the position by Clear() would show.
    p.SetPosition(2);
    p.SetHexSequence(QStringLiteral("&H"));
    p.SetSkipEOL(false);
    p.AddKeyword(QStringLiteral("begin"));
    p.ConstructCharset(QStringLiteral("xyz"));
    p.Clear();
    EXPECT_TRUE(p.CaseSensitive());
    EXPECT_EQ(p.CommentLine2(), QStringLiteral("#"));
    EXPECT_EQ(p.Position(), 2);
    EXPECT_EQ(p.HexSequence(), QStringLiteral("$"));
    EXPECT_TRUE(p.SkipEOL());
    EXPECT_TRUE(p.Keywords().isEmpty());
    // "bc" needs three things at once: the text was kept, the position is still 2, and the word
    // characters are no longer just x, y and z.
    EXPECT_EQ(p.GetWord(), QStringLiteral("bc"));
}
