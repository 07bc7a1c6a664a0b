/*
 * Compiles short source texts with the grammar-driven parser and checks the XML program it builds,
 * or the message and position of the error. Most cases go through Compile, which folds both
 * outcomes into one string, so tables of source and expected text are enough. Small grammars
 * registered on the spot cover a broken definition and runaway backtracking. The last group sets
 * up a folder of unit files and checks how uses clauses are resolved, in which order, and which
 * names are refused.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "vizadivive/script/il_parser.h"
#include "vizadivive/script/language_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

// Sets the indent mode on the parser's own document before saving. Without indent the program is
// one line, which lets tests search for a run of neighbouring elements as a plain substring.
QString SaveIL(TfsILParser& parser, bool autoIndent)
{
    platform::TMemoryStream stream;
    parser.ILScript().SetAutoIndent(autoIndent);
    parser.ILScript().SaveToStream(stream);
    return QString::fromUtf8(stream.Bytes());
}

// The XML program of a source text on one line, or the error as "msg @ pos".
QString Compile(const QString& language, const QString& source, TfsILParser* parser = nullptr)
{
    // A caller passes its own parser when it has set include folders or a handler, or wants to
    // read ErrorUnit afterwards; otherwise a fresh one serves this call.
    TfsILParser local;
    TfsILParser& p = parser ? *parser : local;
    // EXPECT and not ASSERT, because an ASSERT macro returns without a value and cannot be used in
    // a function that returns a string.
    EXPECT_TRUE(p.SelectLanguage(language));
    if (!p.MakeILScript(source))
        return p.ErrorMsg() + QStringLiteral(" @ ") + p.ErrorPos();
    return SaveIL(p, false);
}

bool WriteText(const QString& path, const QByteArray& text)
{
    // A short write counts as failure too. The file is closed when the object goes out of scope,
    // so the text is on disk before a parser opens it.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

TEST(ParserIL, WorkedExampleGivesTheDocumentedProgram)
{
    TfsILParser parser;
    ASSERT_TRUE(parser.SelectLanguage(QStringLiteral("PascalScript")));
    ASSERT_TRUE(parser.MakeILScript(QStringLiteral("begin x := 1 end.")));
    // Statement elements carry the position where they start, token elements the one just behind
    // the token. In the source x stands in column 7, so dsgn has 1:7 and its node 1:8; the digit
    // stands in column 12, so expr runs from 1:12 to pos1 1:13 and number has 1:13.
    EXPECT_EQ(SaveIL(parser, true).toStdString(),
              "<?xml version=\"1.0\"?>\r\n"
              "<program>\r\n"
              "  <compoundstmt pos=\"1:1\">\r\n"
              "    <assignstmt pos=\"1:7\">\r\n"
              "      <dsgn pos=\"1:7\">\r\n"
              "        <node text=\"x\" pos=\"1:8\"/>\r\n"
              "      </dsgn>\r\n"
              "      <expr pos=\"1:12\" pos1=\"1:13\">\r\n"
              "        <number text=\"1\" pos=\"1:13\"/>\r\n"
              "      </expr>\r\n"
              "    </assignstmt>\r\n"
              "  </compoundstmt>\r\n"
              "  <types/>\r\n"
              "</program>\r\n");
}

struct SyntaxErrorCase {
    const char* language;
    const char* source;
    const char* message;
    const char* position;
};

class ParserSyntaxError : public ::testing::TestWithParam<SyntaxErrorCase> {};

TEST_P(ParserSyntaxError, ReportsMessageAndPosition)
{
    const SyntaxErrorCase& c = GetParam();
    EXPECT_EQ(Compile(QString::fromUtf8(c.language), QString::fromUtf8(c.source)).toStdString(),
              std::string(c.message) + " @ " + c.position);
}

// The position is that of the first token that does not fit, counted from 1. In "var a: Integer
// begin end." the word begin starts in column 16, hence 1:16. If the text ends too early, the
// position is just behind it: "begin x := 1 end" has 16 characters and reports 1:17, and a text
// ending in a line break reports column 1 of the next line. In "x = remainder" the letters rem
// start a comment in BasicScript, so the expression is missing at the line end, 1:14.
INSTANTIATE_TEST_SUITE_P(
    AllLanguages, ParserSyntaxError,
    ::testing::Values(
        SyntaxErrorCase{"PascalScript", "begin x := 1 end", "'.' expected", "1:17"},
        SyntaxErrorCase{"PascalScript", "begin x := end.", "Expression expected", "1:12"},
        SyntaxErrorCase{"PascalScript", "begin\n  x := (1 + 2;\nend.", "')' expected", "2:14"},
        SyntaxErrorCase{"PascalScript", "var a: Integer begin end.", "';' expected", "1:16"},
        SyntaxErrorCase{"PascalScript", "begin x := 1; y := 2", "';' expected", "1:21"},
        SyntaxErrorCase{"PascalScript", "begin if a x := 1 end.", "'THEN' expected", "1:12"},
        SyntaxErrorCase{"PascalScript", "begin\n  x := 1\n  y := 2\nend.", "';' expected", "3:3"},
        SyntaxErrorCase{"PascalScript", "begin for i := 1 do x := 1 end.", "'TO' or 'DOWNTO' expected", "1:18"},
        SyntaxErrorCase{"PascalScript", "begin repeat x := 1 end.", "'UNTIL' expected", "1:21"},
        SyntaxErrorCase{"PascalScript", "begin try x := 1 end.", "'FINALLY' or 'EXCEPT' expected", "1:18"},
        SyntaxErrorCase{"PascalScript", "begin case x 1: end.", "'OF' expected", "1:14"},
        SyntaxErrorCase{"PascalScript", "begin while x x := 1 end.", "'DO' expected", "1:15"},
        SyntaxErrorCase{"PascalScript", "procedure P begin end; begin end.", "';' expected", "1:13"},
        SyntaxErrorCase{"PascalScript", "var a: array[1..2 of Integer; begin end.", "']' expected", "1:19"},
        // Keywords of C++Script match in lower case only: "If" is a routine name.
        SyntaxErrorCase{"C++Script", "{ If (a) b(); }", "';' expected", "1:10"},
        SyntaxErrorCase{"C++Script", "{ x = 1 }", "';' expected", "1:9"},
        SyntaxErrorCase{"C++Script", "{ while (a { } }", "')' expected", "1:12"},
        SyntaxErrorCase{"C++Script", "{ do x++; while x; }", "'(' expected", "1:17"},
        SyntaxErrorCase{"C++Script", "{ switch (x) { case 1 x = 1; } }", "':' expected", "1:23"},
        SyntaxErrorCase{"BasicScript", "x = remainder\n", "Expression expected", "1:14"},
        SyntaxErrorCase{"BasicScript", "if a then\n b = 1\n", "'END' expected", "3:1"},
        // An empty parameter list must not swallow the first real error after it.
        SyntaxErrorCase{"BasicScript", "Sub P()\nEnd Sub\nx = = 1\n", "Expression expected", "3:5"},
        SyntaxErrorCase{"BasicScript", "Function F()\nEnd Function\ny = (1\n", "')' expected", "3:7"},
        SyntaxErrorCase{"BasicScript", "For i = 1 To\nNext\n", "Expression expected", "1:13"},
        SyntaxErrorCase{"BasicScript", "while x\n y = 1\n", "'WEND' expected", "3:1"},
        SyntaxErrorCase{"BasicScript", "for i = 1 to 3\n x = i\n", "'NEXT' expected", "3:1"},
        SyntaxErrorCase{"BasicScript", "select x\n", "'CASE' expected", "1:8"},
        SyntaxErrorCase{"BasicScript", "sub P\nend\n", "'SUB' expected", "2:4"},
        SyntaxErrorCase{"BasicScript", "try\n x = 1\nend try\n", "'FINALLY' or 'CATCH' expected", "3:1"},
        // A statement list stops at a line that is no statement: the rest is
        // not silently dropped.
        SyntaxErrorCase{"BasicScript", "x = 1\n)))\ny = 2\n", "Statement expected", "2:1"},
        SyntaxErrorCase{"BasicScript", "Sub P()\nEnd Sub\n)))\n", "Statement expected", "3:1"},
        // Also when the very first line is no statement, which no message of the grammar covers.
        SyntaxErrorCase{"BasicScript", "\n  )))\nx = 1\n", "Statement expected", "2:3"},
        SyntaxErrorCase{"BasicScript", "with x\nend with\n", "Statement expected", "1:1"},
        SyntaxErrorCase{"JScript", "x = 1; ))) y = 2;", "Statement expected", "1:8"},
        SyntaxErrorCase{"JScript", "if (a b = 1;", "')' expected", "1:7"},
        SyntaxErrorCase{"JScript", "function f() {\n  return 1;\n", "'}' expected", "3:1"},
        SyntaxErrorCase{"JScript", "x = <Table.\"Field\"", "'>' expected", "1:19"}));

struct ParserProgramCase {
    const char* language;
    const char* source;
    const char* contains; // a piece of the one-line XML program
};

class ParserProgram : public ::testing::TestWithParam<ParserProgramCase> {};

TEST_P(ParserProgram, ProducesTheExpectedElements)
{
    const ParserProgramCase& c = GetParam();
    // If the source does not compile, this holds the message and position, so a failing case
    // prints the reason instead of the program.
    const QString il = Compile(QString::fromUtf8(c.language), QString::fromUtf8(c.source));
    EXPECT_TRUE(il.contains(QString::fromUtf8(c.contains))) << il.toStdString();
}

// The cases show what is rewritten on the way. <Table."Field"> becomes a call of Get with the text
// as a quoted string, and its elements all carry 1:26, the column of the closing bracket.
// C++Script's == is stored as the operator "=". An ampersand in a string is escaped, so "&#38;" in
// the source is written as "&#38;#38;" and reads back unchanged. A lone \r, \r\n and \n each end
// one line, and a #language line still counts, which puts x at 2:7.
INSTANTIATE_TEST_SUITE_P(
    AllLanguages, ParserProgram,
    ::testing::Values(
        // Two declaration groups; the attempt to read a third name is no error.
        ParserProgramCase{"PascalScript", "var a, b: Integer; c: String; begin end.",
                          "<var pos=\"1:5\"><ident text=\"a\" pos=\"1:6\"/><ident text=\"b\" pos=\"1:9\"/>"
                          "<type text=\"Integer\" pos=\"1:18\"/></var><var pos=\"1:20\">"},
        ParserProgramCase{"PascalScript", "begin x := <Table.\"Field\"> end.",
                          "<dsgn pos=\"1:26\"><node text=\"Get\" pos=\"1:26\"/><expr pos=\"1:26\">"
                          "<string text=\"'Table.&#34;Field&#34;'\" pos=\"1:26\"/></expr></dsgn>"},
        ParserProgramCase{"PascalScript", "begin s := 'Tom &#38; Jerry' end.", "text=\"'Tom &#38;#38; Jerry'\""},
        ParserProgramCase{"PascalScript", "begin ; ; end.", "<program><compoundstmt pos=\"1:1\"/><types/></program>"},
        ParserProgramCase{"PascalScript", "begin end. anything", "<compoundstmt pos=\"1:1\"/>"},
        ParserProgramCase{"C++Script", "{ x += 2; }",
                          "<assignstmt pos=\"1:3\"><dsgn pos=\"1:3\"><node text=\"x\" pos=\"1:4\"/></dsgn>"
                          "<modificator text=\"+\" pos=\"1:6\"/>"},
        ParserProgramCase{"C++Script", "{ if (x == 5) y = 1; }", "<op text=\"=\" pos=\"1:11\"/>"},
        ParserProgramCase{"C++Script", "int f(int &a) { return a; } { }",
                          "<function pos=\"1:1\"><type text=\"int\" pos=\"1:4\"/><name text=\"f\" pos=\"1:6\"/>"
                          "<parameters pos=\"1:6\"><var pos=\"1:7\"><type text=\"int\" pos=\"1:10\"/>"
                          "<varparam text=\"&#38;\" pos=\"1:12\"/>"},
        // Line ends of any kind: lines keep their numbers.
        ParserProgramCase{"BasicScript", "a = 1 : b = 2\nc = 3\n",
                          "<assignstmt pos=\"1:9\"><dsgn pos=\"1:9\"><node text=\"b\" pos=\"1:10\"/></dsgn>"},
        ParserProgramCase{"BasicScript", "a = 1\rb = 2\r\nc = 3\n", "<assignstmt pos=\"3:1\">"},
        ParserProgramCase{"BasicScript", "' only a comment\nx = 1 _\n  + 2\n",
                          "<program><compoundstmt pos=\"2:1\"><assignstmt pos=\"2:1\">"},
        ParserProgramCase{"BasicScript", "if c then\nelse\n  x = 1\nend if\n",
                          "<ifstmt pos=\"1:1\"><expr pos=\"1:4\" pos1=\"1:5\"><dsgn pos=\"1:4\"><node text=\"c\" "
                          "pos=\"1:5\"/></dsgn></expr><elsestmt pos=\"2:1\">"},
        ParserProgramCase{"JScript", "function f(a) { return a + 1; }",
                          "<function pos=\"1:1\"><name text=\"f\" pos=\"1:11\"/><parameters pos=\"1:11\">"
                          "<var pos=\"1:12\"><ident text=\"a\" pos=\"1:13\"/></var></parameters>"},
        ParserProgramCase{"JScript", "#language PascalScript\nbegin x := 1 end.", "<assignstmt pos=\"2:7\">"}));

TEST(ParserIL, LanguageLineBringsTheCaseRuleAndCommentsOfTheNewLanguage)
{
    // Left case-sensitive, "BEGIN" would not be the keyword; left with the
    // "rem" comment marker, "remark" would start a comment.
    EXPECT_TRUE(Compile(QStringLiteral("C++Script"), QStringLiteral("#language PascalScript\r\nBEGIN X := 1 END."))
                    .startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(Compile(QStringLiteral("BasicScript"), QStringLiteral("#language PascalScript\nbegin remark := 1 end."))
                    .contains(QStringLiteral("<node text=\"remark\"")));
    // An unknown language name raises an exception instead of being returned as a compile error
    // with a position.
    EXPECT_THROW(Compile(QStringLiteral("PascalScript"), QStringLiteral("#language Klingon\nbegin end.")),
                 platform::Exception);
}

TEST(ParserIL, EmptyBasicTextCompilesToNothing)
{
    TfsILParser parser;
    parser.SelectLanguage(QStringLiteral("BasicScript"));
    // Failure without a message is a valid outcome here, so a caller cannot tell success from
    // ErrorMsg alone and has to look at the return value.
    EXPECT_FALSE(parser.MakeILScript(QString()));
    EXPECT_TRUE(parser.ErrorMsg().isEmpty());
}

TEST(ParserIL, UnknownRuleIsAnInvalidLanguageDefinition)
{
    // The grammar is registered and selected without complaint; the missing rule comes to light
    // when compiling reaches it, and then as an exception, not through ErrorMsg.
    fsAddScriptLanguage(QStringLiteral("@Broken"),
                        QStringLiteral("<?xml version=\"1.0\"?><language><program><nosuchrule/></program></language>"));
    TfsILParser parser;
    ASSERT_TRUE(parser.SelectLanguage(QStringLiteral("@Broken")));
    try {
        parser.MakeILScript(QStringLiteral("x"));
        FAIL() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), "Invalid language definition");
    }
}

TEST(ParserIL, ExponentialBacktrackingEndsInACompileError)
{
    // Each level tries its first alternative to the end before the second
    // one parses the same text again: 2^n steps without a budget.
    fsAddScriptLanguage(QStringLiteral("@Exponential"),
                        QStringLiteral("<?xml version=\"1.0\"?><language><program><e/></program>"
                                       "<e><switch>"
                                       "<sequence><char text=\"(\"/><e/><char text=\")\"/><char text=\"!\"/></sequence>"
                                       "<sequence><char text=\"(\"/><e/><char text=\")\"/></sequence>"
                                       "<char text=\"z\"/></switch></e></language>"));
    TfsILParser parser;
    ASSERT_TRUE(parser.SelectLanguage(QStringLiteral("@Exponential")));
    // Both bracket alternatives read "(", the inner part and ")", and the first fails just at the
    // missing "!". With 60 levels that would mean about 2^60 attempts. The text does fit the
    // second alternative throughout, so the error comes from the amount of work and not from the
    // syntax.
    const QString text = QString(60, QLatin1Char('(')) + QLatin1Char('z') + QString(60, QLatin1Char(')'));
    EXPECT_FALSE(parser.MakeILScript(text));
    EXPECT_EQ(parser.ErrorMsg().toStdString(), "Script is too complex to compile");
}

TEST(ParserIL, DeepNestingEndsInACompileError)
{
    TfsILParser parser;
    parser.SelectLanguage(QStringLiteral("PascalScript"));
    // One hundred thousand open brackets would need as many nested rule calls. The brackets are
    // not closed either, yet the limit must be reported before the parser gets far enough to ask
    // for ")".
    const QString text = QStringLiteral("begin x := ") + QString(100000, QLatin1Char('(')) + QStringLiteral("1 end.");
    EXPECT_FALSE(parser.MakeILScript(text));
    EXPECT_EQ(parser.ErrorMsg().toStdString(), "Script is too complex to compile");
}

// Prepares a folder with units in lib and one file, secret.txt, beside it. Units in lib can be
// found through the include path; secret.txt lies one level up, so it is within reach of "../" or
// of the folder itself.
class ParserUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lib")));
        ASSERT_TRUE(WriteText(dir.filePath(QStringLiteral("lib/a.txt")), "begin a := 1 end."));
        ASSERT_TRUE(WriteText(dir.filePath(QStringLiteral("lib/b.txt")), "begin b := 2 end."));
        ASSERT_TRUE(WriteText(dir.filePath(QStringLiteral("lib/c.txt")), "uses 'A.TXT'; begin c := 3 end."));
        // The expression is missing on the unit's second line, where end starts in column 6, so an
        // error in it can be told from one in the main text.
        ASSERT_TRUE(WriteText(dir.filePath(QStringLiteral("lib/bad.txt")), "begin\nc := end."));
        ASSERT_TRUE(WriteText(dir.filePath(QStringLiteral("secret.txt")), "begin s := 1 end."));
        parser.SetIncludePath({QString(), dir.filePath(QStringLiteral("lib"))});
    }

    // Some cases move into the fixture's folder, which goes away afterwards.
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    // Taken when the fixture is built, before a test body can change the current folder.
    const QString savedCurrent = QDir::currentPath();
    QTemporaryDir dir;
    TfsILParser parser;
};

TEST_F(ParserUnits, UnitsComeInReverseOrderAndOnlyOnce)
{
    QString il = Compile(QStringLiteral("PascalScript"), QStringLiteral("uses 'a.txt', 'b.txt'; begin end."), &parser);
    const qsizetype b = il.indexOf(QStringLiteral("<uses unit=\"b.txt\">"));
    ASSERT_GE(b, 0) << il.toStdString();
    // The unit named last comes first in the program, so b.txt stands before a.txt.
    EXPECT_GT(il.indexOf(QStringLiteral("<uses unit=\"a.txt\">")), b);

    // c.txt names a.txt again (in other letter case): it is included once.
    TfsILParser second;
    // A new parser with the same folders, so that units read by the first compile cannot affect
    // the counts below.
    second.SetIncludePath(parser.IncludePath());
    il = Compile(QStringLiteral("PascalScript"), QStringLiteral("uses 'c.txt', 'a.txt'; begin end."), &second);
    // The main program is empty, so nodes a and c can come from the units alone, and one of each
    // means each unit's text was taken once.
    EXPECT_EQ(il.count(QStringLiteral("<node text=\"a\"")), 1) << il.toStdString();
    EXPECT_EQ(il.count(QStringLiteral("<node text=\"c\"")), 1);
    EXPECT_FALSE(il.contains(QStringLiteral("A.TXT")));
}

TEST_F(ParserUnits, ErrorInAUnitNamesTheUnit)
{
    // The position counts lines inside the unit, not in the main text, and so has meaning only
    // together with ErrorUnit. The parser is passed in so that it can be asked afterwards.
    EXPECT_EQ(Compile(QStringLiteral("PascalScript"), QStringLiteral("uses 'bad.txt'; begin end."), &parser)
                  .toStdString(),
              "Expression expected @ 2:6");
    EXPECT_EQ(parser.ErrorUnit().toStdString(), "bad.txt");
}

TEST_F(ParserUnits, UnitNamesStayInsideTheirFolders)
{
    // The empty entry is the template's folder; without one it is skipped,
    // never the process's current folder.
    EXPECT_THROW(Compile(QStringLiteral("PascalScript"), QStringLiteral("uses '../secret.txt'; begin end."), &parser),
                 platform::EFOpenError);
    // The current folder now holds secret.txt, so a lookup relative to it would succeed. The
    // expected exception shows that the empty entry does not lead there.
    QDir::setCurrent(dir.path());
    EXPECT_THROW(Compile(QStringLiteral("PascalScript"), QStringLiteral("uses 'secret.txt'; begin end."), &parser),
                 platform::EFOpenError);
    // The same name is found once the base folder is set, since the empty entry of the include
    // path now stands for that folder.
    parser.SetBaseFolder(dir.path());
    const QString il =
        Compile(QStringLiteral("PascalScript"), QStringLiteral("uses 'secret.txt'; begin end."), &parser);
    EXPECT_TRUE(il.contains(QStringLiteral("<uses unit=\"secret.txt\"><program>"))) << il.toStdString();
}

TEST_F(ParserUnits, HandlerSuppliesUnitsInsteadOfFiles)
{
    // For names other than mem the handler returns a null string. a.txt does exist in lib, yet its
    // uses element must stay empty, which shows that a handler takes the place of the files and is
    // not tried before them.
    parser.SetUnitTextHandler([](const QString& name) {
        return name == QLatin1String("mem") ? QStringLiteral("begin m := 1 end.") : QString();
    });
    const QString il =
        Compile(QStringLiteral("PascalScript"), QStringLiteral("uses 'mem', 'a.txt'; begin end."), &parser);
    EXPECT_TRUE(il.contains(QStringLiteral("<node text=\"m\"")));
    EXPECT_TRUE(il.contains(QStringLiteral("<uses unit=\"a.txt\"/>")));
}
