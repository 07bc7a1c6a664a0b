/*
 * Checks the tokenizer that feeds the script interpreter. The sequence tests set a text, read it
 * to the end token and compare each token's text, its kind and the position behind it, written as
 * one string. The rest covers what hangs on that state: values are worked out from the current
 * token on demand, comment faults are raised while reading, and a saved position can be set again
 * to read the same text anew. Keyword lookup and operator priorities are static and need no text.
 */
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/interpreter_parser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zivurozuzidev;
using platform::Variant;

namespace {

struct Tok {
    QString text;
    // 0 marks the end of the text and -1 a token the language does not know.
    TTokenKind kind;
    // The position after the token.
    qint32 after;
};

std::vector<Tok> ReadAll(TZsInterpreterParser& p)
{
    std::vector<Tok> out;
    for (;;) {
        const TZsToken& t = p.NextToken();
        // The end token goes into the list too, so a text of one token gives two entries. The
        // limit below stops a tokenizer that no longer advances after 101 entries, which fails the
        // test instead of hanging it.
        out.push_back({t.Text, t.Kind, p.Pos()});
        if (t.Kind == ztEnd || out.size() > 100)
            return out;
    }
}

std::vector<Tok> Tokens(const QString& text)
{
    TZsInterpreterParser p;
    p.SetSource(text);
    return ReadAll(p);
}

// Writes each token as text:kind@after. The end token has an empty text, so a source of just x
// comes out as x:10@1 :0@1.
QString Describe(const std::vector<Tok>& tokens)
{
    QStringList parts;
    for (const Tok& t : tokens)
        parts << QStringLiteral("%1:%2@%3").arg(t.text).arg(t.kind).arg(t.after);
    return parts.join(u' ');
}

// Every word that is a keyword, with its kind.
const std::vector<std::pair<const char*, TTokenKind>> kKeywords = {
    {"not", 21},       {"div", 24},        {"mod", 25},     {"and", 26},       {"or", 29},       {"shl", 36},
    {"shr", 37},       {"xor", 38},        {"false", 63},   {"true", 65},      {"begin", 66},    {"end", 67},
    {"if", 68},        {"then", 69},       {"else", 70},    {"while", 71},     {"do", 72},       {"repeat", 73},
    {"until", 74},     {"procedure", 75},  {"function", 76}, {"for", 77},      {"to", 78},       {"break", 79},
    {"continue", 80},  {"var", 81},        {"try", 82},     {"finally", 83},   {"except", 84},   {"on", 85},
    {"raise", 86},     {"external", 87},   {"unit", 88},    {"uses", 89},      {"const", 90},    {"public", 91},
    {"private", 92},   {"protected", 93},  {"published", 94}, {"property", 95}, {"class", 96},    {"type", 97},
    {"interface", 98}, {"implementation", 99}, {"exit", 100}, {"array", 101},  {"of", 102},      {"case", 103},
    {"program", 104},  {"in", 105},        {"record", 106}, {"downto", 107},
};

TEST(ZsTokenizer, EveryKeywordInThreeLetterCasesAndNoOtherWord)
{
    ASSERT_EQ(kKeywords.size(), 52u);
    for (const auto& [word, kind] : kKeywords) {
        const QString lower = QLatin1String(word);
        const QString upper = lower.toUpper();
        const QString mixed = lower.left(1).toUpper() + lower.mid(1);
        for (const QString& w : {lower, upper, mixed}) {
            SCOPED_TRACE(w.toStdString());
            EXPECT_EQ(TZsInterpreterParser::KeywordKind(w), kind);
            // The blanks put the word at position 2, so begin must end at 7: the blank behind it
            // may not be counted into the token.
            const std::vector<Tok> t = Tokens(QStringLiteral("  ") + w + QStringLiteral(" "));
            ASSERT_EQ(t.size(), 2u);
            EXPECT_EQ(t[0].kind, kind);
            EXPECT_EQ(t[0].after, 2 + w.size());
        }
    }
    // Names that only look like keywords, and those the language does not have.
    for (const char* word : {"with", "is", "as", "nil", "initialization", "finalization", "begins", "en", "x", "Null"}) {
        // -1 is the answer for no keyword. begins and en lie one letter beside begin and end, so a
        // lookup that compared only the start of a word would fail here.
        EXPECT_EQ(TZsInterpreterParser::KeywordKind(QString::fromLatin1(word)), -1) << word;
        EXPECT_EQ(Tokens(QLatin1String(word))[0].kind, ztIdentifier) << word;
    }
}

TEST(ZsTokenizer, SymbolsAndLiteralsGetTheirKinds)
{
    // Each text has to be taken whole as one token. -1 stands for an unknown character, and the
    // form feed and the no-break space are among these: they are not skipped as blanks.
    const struct {
        const char* text;
        TTokenKind kind;
    } cases[] = {
        {"*", 22},   {"/", 23},   {"+", 27},   {"-", 28},   {"=", 30},  {">", 31},      {"<", 32},
        {"<>", 33},  {">=", 34},  {"<=", 35},  {"(", 40},   {")", 41},  {",", 42},      {".", 43},
        {":", 44},   {";", 45},   {"[", 46},   {"]", 47},   {"..", 48}, {"\"", 49},     {"x1_", 10},
        {"_a", 10},  {"7", 11},   {"123", 11}, {"$1aF", 11}, {"1.5", 12}, {"'s'", 13},    {"''", 13},
        {"@", -1},   {"^", -1},   {"$", -1},   {"\f", -1},  {"\xc2\xa0", -1}, {"&", -1},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const std::vector<Tok> t = Tokens(text);
        ASSERT_EQ(t.size(), 2u) << Describe(t).toStdString();
        EXPECT_EQ(t[0].text, text);
        EXPECT_EQ(t[0].kind, c.kind);
        EXPECT_EQ(TZsInterpreterParser::TokenKindOf(text), c.kind);
    }
    EXPECT_EQ(TZsInterpreterParser::TokenKindOf(QString()), ztEnd);
}

TEST(ZsTokenizer, TokenSequencesAndPositions)
{
    // Positions count characters of the source, not of the token. The literal 'it''s' takes 7
    // characters but its text is shortened to 6, and #65 takes 3 while its text is an A between
    // quotes. In 1..10 the first number must stop at position 1 because two dots follow, whereas
    // 2. keeps its single dot and gets kind 12 instead of 11.
    const struct {
        const char* name;
        QString text;
        QString tokens;
    } cases[] = {
        {"assignment is a colon and an equals sign, blanks allowed between", QStringLiteral("x : = 1"),
         QStringLiteral("x:10@1 ::44@3 =:30@5 1:11@7 :0@7")},
        {"written together", QStringLiteral("x:=1;"), QStringLiteral("x:10@1 ::44@2 =:30@3 1:11@4 ;:45@5 :0@5")},
        {"a range without blanks is integer, two dots, integer", QStringLiteral("1..10"),
         QStringLiteral("1:11@1 ..:48@3 10:11@5 :0@5")},
        {"digits with two separate dots are one unknown token", QStringLiteral("1.2.3"),
         QStringLiteral("1.2.3:-1@5 :0@5")},
        {"no exponents: a number, then an identifier", QStringLiteral("1e5"), QStringLiteral("1:11@1 e5:10@3 :0@3")},
        {"a trailing dot belongs to the number", QStringLiteral("2. x"), QStringLiteral("2.:12@2 x:10@4 :0@4")},
        {"hex digits end at the first other character", QStringLiteral("$1G"),
         QStringLiteral("$1:11@2 G:10@3 :0@3")},
        {"a doubled quote inside a literal is one quote", QStringLiteral("'it''s'"), QStringLiteral("'it's':13@7 :0@7")},
        {"a character code is a one-letter literal", QStringLiteral("#65"), QStringLiteral("'A':13@3 :0@3")},
        {"#$ is no character code", QStringLiteral("#$41"), QStringLiteral("#:-1@1 $41:11@4 :0@4")},
        {"literals and codes side by side stay separate operands", QStringLiteral("'a'#13'b'"),
         QStringLiteral("'a':13@3 '\r':13@6 'b':13@9 :0@9")},
        {"an unterminated literal stops at the line end and includes it", QStringLiteral("'ab\ncd'"),
         QStringLiteral("'ab\n:-1@4 cd:10@6 ':-1@7 :0@7")},
        {"an unterminated literal at the end of the text", QStringLiteral("x 'ab"), QStringLiteral("x:10@1 'ab:-1@5 :0@5")},
        {"cut short after a doubled quote, it is still no string", QStringLiteral("'ab''"),
         QStringLiteral("'ab'':-1@5 :0@5")},
        {"comments of all three forms", QStringLiteral("{a}(*b*)// c\r\nx"), QStringLiteral("x:10@15 :0@15")},
        {"a line comment ends before CR, LF and #0", QStringLiteral("//a") + QChar(0) + u'b',
         QString(QChar(0)) + QStringLiteral(":-1@4 b:10@5 :0@5")},
        {"a brace comment holding another brace ends at the first close", QStringLiteral("{ a { b } c"),
         QStringLiteral("c:10@11 :0@11")},
        {"a member name of any letters right after a dot", QStringLiteral("a.Größe"),
         QStringLiteral("a:10@1 .:43@2 Größe:10@7 :0@7")},
        {"the same letters elsewhere are one-letter identifiers", QStringLiteral("Größe"),
         QStringLiteral("Gr:10@2 ö:10@3 ß:10@4 e:10@5 :0@5")},
        {"two-character operators", QStringLiteral("a<>b>=c<=d"),
         QStringLiteral("a:10@1 <>:33@3 b:10@4 >=:34@6 c:10@7 <=:35@9 d:10@10 :0@10")},
        {"an empty text ends at once", QString(), QStringLiteral(":0@0")},
        {"blanks only", QStringLiteral(" \t\r\n"), QStringLiteral(":0@4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(Tokens(c.text)), c.tokens);
    }
}

TEST(ZsTokenizer, CommentFaultsRaiseErrorInRemarkAtTheirPosition)
{
    // An unclosed comment is reported where it opens, a stray closing mark where it stands. In { a
    // } b } the comment ends with the brace at 4, so the fault is the second one at 8.
    const struct {
        const char* text;
        qint32 pos;
    } cases[] = {
        {"x { open", 2}, {"x (* open", 2}, {"{ a } b }", 8}, {"a *) b", 2}, {"}", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TZsInterpreterParser p;
        p.SetSource(QString::fromLatin1(c.text));
        try {
            // The fault shows up while reading, not in SetSource, which stands outside the try.
            ReadAll(p);
            ADD_FAILURE() << "nothing raised";
        } catch (const EZsInterpreterError& e) {
            EXPECT_EQ(e.ErrCode(), 101);
            EXPECT_EQ(e.ErrPos(), c.pos);
            EXPECT_EQ(e.Message(), QStringLiteral("Error in remark"));
        }
    }
}

TEST(ZsTokenizer, TokenValues)
{
    // The type counts as much as the value: 2147483647 is the last number to fit a signed 32-bit
    // integer. With hex the number of digits decides: eight F set all 32 bits and read as -1,
    // while nine digits give 64 bits.
    const struct {
        const char* text;
        Variant value;
    } cases[] = {
        {"Name", Variant("Name")},
        {"2147483647", Variant(2147483647)},
        // Past 32 bits a literal is a 64-bit integer.
        {"2147483648", Variant(qint64(2147483648LL))},
        {"$FF", Variant(255)},
        // Up to eight hex digits a literal is a 32-bit pattern.
        {"$FFFFFFFF", Variant(-1)},
        {"$100000000", Variant(qint64(0x100000000LL))},
        {"1.25", Variant(1.25)},
        {"'it''s'", Variant("it's")},
        {"''", Variant("")},
        {"#65", Variant("A")},
        {"#39", Variant("'")},
        {"TRUE", Variant(true)},
        {"false", Variant(false)},
        {"+", Variant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TZsInterpreterParser p;
        p.SetSource(QString::fromLatin1(c.text));
        p.NextToken();
        const Variant& v = p.TokenValue();
        // Checked apart from the value, since an equal number of another integer type would be a
        // wrong result as well.
        EXPECT_EQ(v.VarType(), c.value.VarType());
        if (!c.value.IsEmpty()) {
            EXPECT_TRUE(v == c.value) << platform::VarToStr(v).toStdString();
        }
    }

    // A number no integer holds is an internal error at its position.
    TZsInterpreterParser p;
    p.SetSource(QStringLiteral("x 99999999999999999999"));
    // The first token is x, the second the number. Reading it does not fail; the conversion waits
    // until TokenValue is asked for, so only that call is inside the try.
    p.NextToken();
    p.NextToken();
    try {
        p.TokenValue();
        ADD_FAILURE() << "nothing raised";
    } catch (const EZsInterpreterError& e) {
        EXPECT_EQ(e.ErrCode(), 2);
        EXPECT_EQ(e.ErrPos(), 2);
        EXPECT_EQ(e.Message(), QStringLiteral("Internal interpreter error: 99999999999999999999"));
    }
}

TEST(ZsTokenizer, ReadingAgainFromASavedPositionGivesTheSameTokens)
{
    TZsInterpreterParser p;
    p.SetSource(QStringLiteral("while i < 10 do { body } i := i + 1;"));
    p.NextToken();
    // 5, just behind while. Each pass below starts from this number alone, with nothing left over
    // from the pass before.
    const qint32 saved = p.Pos();
    const std::vector<Tok> first = ReadAll(p);
    for (int pass = 0; pass < 3; ++pass) {
        p.SetPos(saved);
        EXPECT_EQ(Describe(ReadAll(p)), Describe(first));
    }
    // Starting inside a token reads from there.
    p.SetPos(saved + 2);
    // saved is 5, so reading starts at 7, right after i. Token works straight after SetPos; no
    // NextToken is needed first.
    EXPECT_EQ(p.Token(), QStringLiteral("<"));
    // A new text forgets the old tokens and starts at 0.
    p.SetSource(QStringLiteral("x"));
    EXPECT_EQ(p.Pos(), 0);
    EXPECT_EQ(p.Token(), QStringLiteral("x"));
    // Positions outside the text are taken as its ends.
    p.SetPos(50);
    // 50 is cut to 1, the length of the text, and -3 below to 0.
    EXPECT_EQ(p.NextToken().Kind, ztEnd);
    p.SetPos(-3);
    EXPECT_EQ(p.Token(), QStringLiteral("x"));
}

TEST(ZsTokenizer, OperatorPriorities)
{
    // A larger number binds tighter: in a + b * c the 6 goes before the 4. The signs >= and <=
    // rank one below the other comparisons, so changing a rank changes how script expressions
    // without brackets group. 0 covers kinds with no rank, ztIn and the unknown kind -1 among
    // them.
    const std::vector<std::pair<std::vector<TTokenKind>, int>> cases = {
        {{ztNot}, 8},
        {{ztMultiply, ztDivide, ztDiv, ztMod, ztShl, ztShr}, 6},
        {{ztAnd}, 5},
        {{ztPlus, ztMinus, ztOr}, 4},
        {{ztEqual, ztLess, ztGreater, ztNotEqual, ztXor}, 3},
        {{ztGreaterEqual, ztLessEqual}, 2},
        {{ztEnd, ztIdentifier, ztInteger, ztOpenParen, ztDot, ztBegin, ztIn, -1}, 0},
    };
    for (const auto& [kinds, priority] : cases)
        for (TTokenKind k : kinds)
            EXPECT_EQ(TZsInterpreterParser::TokenPriority(k), priority) << k;
}

} // namespace
