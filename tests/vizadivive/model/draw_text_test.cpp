/*
 * Checks a renderer that turns tagged paragraphs into wrapped lines, measures them, splits them at
 * a page end and draws them. Tag parsing, hyphenation, pixel spreading and locking are tested on
 * their own. The rest runs through a fixture whose rectangles are sized from measured text, so the
 * expected breaks follow from the font's own widths. Tests set font, options, gaps and dimensions
 * before SetText, then read the lines back or draw them. Drawing is checked through a metafile
 * canvas that records text runs, or through pixels on a bitmap.
 */
#include "vizadivive/model/texts/draw_text.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/font_resolver.h"
#include "platform/graphics/metafile.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/model_startup.h"

#include <QImage>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace vizadivive;

namespace {

// One row of the tag test: the tagged source, the text left once tags are removed, and the state
// expected on the last character's record.
struct TagCase {
    const char* input;
    const char* plain;
    // Positions count source characters from 1, tags included: in "<b>x" the tag takes 1 to 3, so
    // x is at 4. For "<b></b>" the blank put in for the empty text follows seven tag characters
    // and gets 8.
    int lastPosition; // of the last record
    quint8 style; // of the last record
    platform::TColor color;
    int size;
    TSubStyle sub;
    int addY;
};

TEST(HTMLTags, EveryTagIsRemovedAndSetsTheStateOfWhatFollows)
{
    const platform::TColor red = platform::clRed;
    // A tag that isn't recognised stays in the text as ordinary characters, including a font tag
    // with an unknown or missing colour. Closing one tag leaves the others open, so in
    // "<b><i>a</b>x" the x is still italic. Subscript and superscript both bring size 10 down to
    // 7, but AddY is 1 for subscript alone.
    const TagCase cases[] = {
        {"<b>x", "x", 4, platform::fsBold, 0, 10, TSubStyle::ssNormal, 0},
        {"<B>x", "x", 4, platform::fsBold, 0, 10, TSubStyle::ssNormal, 0},
        {"<i>x", "x", 4, platform::fsItalic, 0, 10, TSubStyle::ssNormal, 0},
        {"<u>x", "x", 4, platform::fsUnderline, 0, 10, TSubStyle::ssNormal, 0},
        {"<b><i>a</b>x", "ax", 12, platform::fsItalic, 0, 10, TSubStyle::ssNormal, 0},
        {"<i>a</I>x", "ax", 9, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<u>a</u>x", "ax", 9, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<sub>x", "x", 6, 0, 0, 7, TSubStyle::ssSubscript, 1},
        {"<SUP>x", "x", 6, 0, 0, 7, TSubStyle::ssSuperscript, 0},
        {"<sub>a</sub>x", "ax", 13, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<sup>a</sup>x", "ax", 13, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<strike>x", "x", 9, platform::fsStrikeOut, 0, 10, TSubStyle::ssNormal, 0},
        {"<strike>a</strike>x", "ax", 19, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<nowrap>a</nowrap>x", "ax", 19, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<font color=\"#FF0000\">x", "x", 23, 0, red, 10, TSubStyle::ssNormal, 0},
        {"<FONT COLOR=  \"#0000ff\">x", "x", 25, 0, platform::clBlue, 10, TSubStyle::ssNormal, 0},
        {"<font color=red>x", "x", 17, 0, red, 10, TSubStyle::ssNormal, 0},
        {"<font color=red>a</font>x", "ax", 25, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<font color=nosuch>x", "<font color=nosuch>x", 20, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<font color=>x", "<font color=>x", 14, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<x>", "<x>", 3, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"</x>y", "</x>y", 5, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<bold>", "<bold>", 6, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"a<", "a<", 2, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"", " ", 1, 0, 0, 10, TSubStyle::ssNormal, 0},
        {"<b></b>", " ", 8, 0, 0, 10, TSubStyle::ssNormal, 0},
    };
    for (const TagCase& c : cases) {
        TfrxHTMLTagsList list;
        // Sets the base state that closing tags return to, here size 10 with colour and style 0.
        // It also makes positions count from 1.
        list.SetDefaults(0, 10, 0);
        // ExpandHTMLTags rewrites its argument in place, so each row works on its own QString.
        QString s = c.input;
        list.ExpandHTMLTags(s);
        EXPECT_EQ(s, c.plain) << c.input;
        ASSERT_EQ(list.Count(), 1) << c.input;
        const TfrxHTMLTags& line = list.Items(0);
        // There is one record for each character left in the text, so a record's index is also its
        // character's index. Even empty input leaves one blank, which is why back() below has a
        // record to return.
        ASSERT_EQ(qsizetype(line.size()), s.size()) << c.input;
        const TfrxHTMLTag& last = line.back();
        EXPECT_EQ(last.Position, c.lastPosition) << c.input;
        EXPECT_EQ(last.Style, c.style) << c.input;
        EXPECT_EQ(last.Color, c.color) << c.input;
        EXPECT_EQ(last.Size, c.size) << c.input;
        // Small goes with the reduced size, so the expected value is derived from the size column
        // and needs no column of its own.
        EXPECT_EQ(last.Small, c.size != 10) << c.input;
        EXPECT_EQ(last.SubType, c.sub) << c.input;
        EXPECT_EQ(last.AddY, c.addY) << c.input;
    }
}

TEST(HTMLTags, DefaultMarksWhereTheStyleChanges)
{
    TfrxHTMLTagsList list;
    list.SetDefaults(0, 10, 0);
    QString s = "<b>bold</b> plain<nowrap>x</nowrap>";
    list.ExpandHTMLTags(s);
    EXPECT_EQ(s, "bold plainx");
    const TfrxHTMLTags& t = list.Items(0);
    std::vector<bool> defaults;
    for (const TfrxHTMLTag& tag : t)
        defaults.push_back(tag.Default);
    // Default is false at the first character of a new state and true while that state goes on.
    // Here that is index 0 (bold starts), 4 (the blank after bold ends) and 10 (nowrap starts,
    // although the font stays the same).
    EXPECT_EQ(defaults, (std::vector<bool>{false, true, true, true, false, true, true, true, true, true, false}));
    EXPECT_EQ(t[3].Style, platform::fsBold);
    EXPECT_EQ(t[4].Style, 0);
    EXPECT_TRUE(t[10].DontWRAP);

    TfrxHTMLTagsList plain;
    // With tags disallowed, "<b>x" keeps its four characters, so index 3 is the x, and its state
    // does not differ from that of its neighbour.
    plain.AllowTags = false;
    QString p = "<b>x";
    plain.ExpandHTMLTags(p);
    EXPECT_EQ(p, "<b>x");
    EXPECT_EQ(plain.Items(0)[0].Position, 0) << "a new list counts from 0 until SetDefaults";
    EXPECT_TRUE(plain.Items(0)[3].Default);
}

// A renderer with Arial 10 pt and a text rectangle of the given size in document units.
class Renderer : public ::testing::Test {
protected:
    // Runs before each test. Measures calls it a second time, because a new value in size reaches
    // the renderer only through SetSize and SetFont here.
    void SetUp() override
    {
        font.SetName("Arial");
        font.SetSize(size);
        text.SetFont(font);
        Options();
    }
    // The defaults describe the common case: wrapping and tags on, no word breaking, no rotation,
    // widths taken from the 600-dpi measure. The third argument passed on is right-to-left, which
    // one test sets by calling SetOptions itself.
    void Options(bool wordWrap = true, bool tags = true, bool wordBreak = false, int rotation = 0, bool wysiwyg = true)
    {
        text.SetOptions(wordWrap, tags, false, wordBreak, false, wysiwyg, rotation);
    }
    // Document and device rectangles coincide at scale 1. The device side is cut to whole pixels,
    // while wrapping tests depend on the fractional document width.
    void Rect(double w, double h) { text.SetDimensions(1, 1, 1, {0, 0, w, h}, {0, 0, int(w), int(h)}); }
    // The 600-dpi width of s in the renderer's font.
    int Width600(const QString& s)
    {
        // Extents are running totals, so the last one is the width of the whole string. An empty
        // string gives no extents and counts as 0, which WrapCases uses to ask for a column of
        // almost no width.
        std::vector<int> extents;
        platform::MeasureExtents600(font, s, 0, extents);
        return extents.empty() ? 0 : extents.back();
    }
    // Document units whose 600-dpi width is exactly w600 (+ a fraction).
    static double Doc(int w600) { return (w600 + 0.5) / 6.25; }
    // Reads the lines as the renderer broke them, without tags and without line ends.
    QStringList Lines()
    {
        QStringList out;
        for (int i = 0; i < text.LineCount(); ++i)
            out << text.Line(i);
        return out;
    }
    std::vector<int> Flags()
    {
        std::vector<int> out;
        for (int i = 0; i < text.LineCount(); ++i)
            out.push_back(text.LineFlags(i));
        return out;
    }

    int size = 10;
    platform::TFont font;
    TfrxDrawText text;
};

TEST_F(Renderer, WrapsAtBlanksWithParagraphFlags)
{
    // The column is just wide enough for two words, so the third has to move to a line of its own.
    Rect(Doc(Width600("aaa bbb")), 100);
    text.SetText({"aaa bbb ccc", "", "d"});
    EXPECT_EQ(Lines(), (QStringList{"aaa bbb", "ccc", " ", "d"}));
    // 1 marks the first line of a paragraph and 2 its last, so a paragraph of one line has 3. The
    // empty paragraph counts as such a line and is held as a single blank.
    EXPECT_EQ(Flags(), (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(text.WrappedText(), "aaa bbb\r\nccc\r\n \r\nd\r\n");
    // The continuation line starts at the blank it broke at.
    EXPECT_EQ(text.HTMLTags().Items(1).front().Position, 8);
    // The first paragraph fills positions 1 to 11 and its end counts as two more, so the next
    // paragraph starts at 14.
    EXPECT_EQ(text.HTMLTags().Items(2).front().Position, 14);
}

TEST_F(Renderer, ParagraphGapShortensOnlyTheFirstLine)
{
    const double width = Doc(Width600("aaa aaa aaa"));
    Rect(width, 100);
    // The gap takes away exactly what the third word needs: the first line has room for "aaa aaa",
    // and later lines have the full width for three words.
    text.SetGaps(width - Doc(Width600("aaa aaa")), 0, 0);
    text.SetText({"aaa aaa aaa aaa aaa"});
    EXPECT_EQ(Lines(), (QStringList{"aaa aaa", "aaa aaa aaa"}));
    // With true the text counts as the continuation of a paragraph begun earlier, so its first
    // line gets no gap. The five words now break as three and two instead of two and three.
    text.SetText({"aaa aaa aaa aaa aaa"}, true);
    EXPECT_EQ(Lines(), (QStringList{"aaa aaa aaa", "aaa aaa"}));
}

TEST_F(Renderer, WrapCases)
{
    struct Case {
        const char* name;
        QString source;
        QString fits; // the widest text that fits
        bool wordBreak;
        QStringList lines;
    };
    // In the nowrap row the blank between a and b is no break, so the line is cut where it
    // overflows, after "aaa b"; the blank behind the closing tag is ordinary again and lets "ccc"
    // wrap. The "WWW" row has a column narrower than any letter, and each line still takes one
    // character, so wrapping always moves on. In the word-break row the long word first moves to a
    // line of its own and is cut there.
    const std::vector<Case> cases = {
        {"blanks in nowrap offer no break", "<nowrap>aaa bbb</nowrap> ccc", "aaa b", false, {"aaa b", "bb", "ccc"}},
        {"the same without nowrap", "aaa bbb ccc", "aaa b", false, {"aaa", "bbb", "ccc"}},
        {"an over-long character is a line", "WWW", "", false, {"W", "W", "W"}},
        {"a word longer than the line breaks at the overflow", "abcdefgh", "abc", false, {"abc", "def", "gh"}},
        {"word break without a hyphenation point", "xy abcdefgh", "xy abcde", true, {"xy", "abcdefg", "h"}},
        {"no wrap", "aaa bbb ccc", "a", false, {}},
    };
    for (const Case& c : cases) {
        // An empty list of expected lines stands for wrapping switched off, and the source must
        // then come back as one line.
        Options(c.lines.isEmpty() ? false : true, true, c.wordBreak);
        Rect(Doc(Width600(c.fits)), 100);
        text.SetText({c.source});
        EXPECT_EQ(Lines(), c.lines.isEmpty() ? QStringList{"aaa bbb ccc"} : c.lines) << c.name;
    }
}

// Whether a line fits is decided from its whole width, with character
// spacing and the smaller size of sub- and superscripts counted in; the
// list handed back is the text as given only when every paragraph stayed
// one line of itself.
TEST_F(Renderer, OneLineOrBrokenAndTheListOfLines)
{
    struct Case {
        const char* name;
        QStringList source;
        QString fits;
        double charSpacing;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"every paragraph fits", {"aaa bbb", "ccc"}, "aaa bbb", 0, {"aaa bbb", "ccc"}},
        {"one paragraph breaks", {"ccc", "aaa bbb"}, "aaa b", 0, {"ccc", "aaa", "bbb"}},
        {"an empty paragraph is a blank line", {"aaa", ""}, "aaa", 0, {"aaa", " "}},
        {"tags are taken out", {"<b>aaa</b>"}, "aaa bbb", 0, {"aaa"}},
        {"spacing makes a fitting text break", {"aaa bbb"}, "aaa bbb", 3, {"aaa", "bbb"}},
        {"a subscript fits where its full size would not", {"<sub>aaa bbb</sub>"}, "aaa b", 0, {"aaa bbb"}},
    };
    for (const Case& c : cases) {
        Rect(Doc(Width600(c.fits)), 100);
        // The spacing is set for each row, also when it is 0, because the renderer is shared by
        // all rows and the 3 units of one row would otherwise widen the text of the next.
        text.SetGaps(0, c.charSpacing, 0);
        text.SetText(c.source);
        EXPECT_EQ(Lines(), c.lines) << c.name;
        // The list handed back must match the lines read one by one, both where the text was left
        // alone and where it was broken or had tags removed.
        EXPECT_EQ(text.WrappedLines(), c.lines) << c.name;
    }
}

TEST(Hyphenation, RuleOverALatinTable)
{
    // Vowels come first, then consonants. They are listed in capitals while the words below are
    // lower case, so the lookup does not depend on case.
    const TfrxHyphenClasses latin{"AEIOUY", "BCDFGHJKLMNPQRSTVWXZ", "", ""};
    // The result is the number of characters kept before the hyphen, or 0 for no break. It stays
    // below the limit given as second argument: "banana" breaks after 4 with a limit of 6, but
    // after 2 when the limit itself is 4.
    EXPECT_EQ(frxHyphenate("report", 5, latin), 2); // re-: "repo" leaves no vowel after it
    EXPECT_EQ(frxHyphenate("report", 2, latin), 0);
    EXPECT_EQ(frxHyphenate("banana", 6, latin), 4); // bana-
    EXPECT_EQ(frxHyphenate("banana", 4, latin), 2); // ba-
    EXPECT_EQ(frxHyphenate("letter", 6, latin), 3); // let-ter, never le-tter
    EXPECT_EQ(frxHyphenate("abc", 3, latin), 0); // too short
    EXPECT_EQ(frxHyphenate("strength", 8, latin), 0); // one vowel: no part with a vowel on both sides
    // The same call gives 2 with the Latin table above. The shipped classes find no break in this
    // word.
    EXPECT_EQ(frxHyphenate("report", 5, frxShippedHyphenClasses()), 0);
}

TEST_F(Renderer, Measures)
{
    size = 12; // 100 pixels at 600 dpi: a font height of exactly 16
    SetUp();
    EXPECT_EQ(text.TextHeight(), 16);
    struct Case {
        double lineSpacing, height, calcHeight, unused;
    } cases[] = {
        {4, 39, 40, 0.0001},
        {4, 44, 40, 5},
        {4, 18, 40, 0},
        {-2, 100, 30, 3},
    };
    // Positive spacing is counted after the last line too: 2 * (16 + 4) = 40. Negative spacing is
    // not: 16 + 14 = 30. The unused values agree with the remainder of height + 1 over the line
    // height: 45 leaves 5 over 20, and 101 leaves 3 over 14. For height 39 nothing remains, which
    // is reported as 0.0001 to differ from the 0 of height 18, where no line fits.
    for (const Case& c : cases) {
        text.SetGaps(0, 0, c.lineSpacing);
        Rect(1000, c.height);
        text.SetText({"a", "b"});
        EXPECT_DOUBLE_EQ(text.CalcHeight(), c.calcHeight) << c.lineSpacing << " " << c.height;
        EXPECT_DOUBLE_EQ(text.UnusedSpace(), c.unused) << c.lineSpacing << " " << c.height;
    }
    // No paragraphs at all measure 0, unlike one empty paragraph, which becomes a blank line and
    // has a height.
    text.SetText({});
    EXPECT_EQ(text.CalcHeight(), 0);
    EXPECT_EQ(text.CalcWidth(), 0);
}

TEST_F(Renderer, CalcWidthIsTheWidestLine)
{
    Rect(1000, 100);
    text.SetGaps(10, 0, 0);
    text.SetText({"ab", "<b>abcd</b>"});
    // The widest line is bold through its tag, so the expected width has to be measured in a bold
    // font. A separate font object leaves the fixture's own plain.
    platform::TFont bold;
    bold.Assign(&font);
    bold.SetStyle(platform::fsBold);
    std::vector<int> extents;
    platform::MeasureExtents600(bold, QStringLiteral("abcd"), 0, extents);
    // The paragraph gap of 62.5 pixels at 600 dpi rounds to even.
    EXPECT_DOUBLE_EQ(text.CalcWidth(), (extents.back() + 62) / 6.25);
}

TEST_F(Renderer, SplitAfterTheSecondOfFourLines)
{
    Options(true, false);
    // The column holds one word and the height exactly two lines, so the page ends between "bbb"
    // and "ccc", inside the paragraph.
    Rect(Doc(Width600("aaa")), 2 * text.LineHeight());
    text.SetText({"aaa bbb ccc ddd"});
    ASSERT_EQ(text.LineCount(), 4);
    bool paraBreak = false;
    // The remainder is fetched before the part that fits. Once both have been fetched, the
    // renderer holds just the two fitting lines, and asking for the remainder again gives an empty
    // text and no paragraph break.
    EXPECT_EQ(text.GetOutBoundsText(paraBreak), "ccc ddd\r\n");
    EXPECT_TRUE(paraBreak);
    EXPECT_EQ(text.GetInBoundsText(), "aaa bbb");
    EXPECT_EQ(text.LineCount(), 2);
    EXPECT_EQ(text.GetOutBoundsText(paraBreak), "");
    EXPECT_FALSE(paraBreak);
}

// Where a page ends inside a word, the page keeps every character of the
// lines that fit and the rest starts with the next one; at a blank the blank
// is dropped. Each remainder is split again until nothing is left, so every
// character is printed exactly once.
TEST_F(Renderer, SplitsKeepEveryCharacterOnce)
{
    struct Case {
        const char* name;
        QString source;
        QString fits; // the widest text of a line
        int lines; // lines per page
        QStringList pages;
    } cases[] = {
        {"inside a word", "一二三四五六七八九十", "一二三", 2, {"一二三四五六", "七八九十"}},
        {"one character a line and a page", "一二三四", "一", 1, {"一", "二", "三", "四"}},
        {"at a blank", "aaa bbb ccc ddd", "aaa", 2, {"aaa bbb", "ccc ddd"}},
    };
    for (const Case& c : cases) {
        Options(true, false);
        QString rest = c.source;
        QStringList pages;
        // The bound of ten pages ends the loop if a remainder never gets shorter; the comparison
        // of pages then fails instead of the test hanging.
        while (!rest.isEmpty() && pages.size() < 10) {
            Rect(Doc(Width600(c.fits)), c.lines * text.LineHeight());
            // A remainder ends in a line end. Without skipping empty parts, the split would add an
            // empty paragraph, which prints as a blank line of its own.
            text.SetText(rest.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
            bool paraBreak = false;
            rest = text.GetOutBoundsText(paraBreak);
            // Line ends are removed so that a page compares as plain text. In the first row ten
            // characters at three a line and two lines a page give pages of six and four.
            pages << text.GetInBoundsText().remove(QStringLiteral("\r\n"));
        }
        EXPECT_EQ(pages, c.pages) << c.name;
    }
}

// A character from beyond the Basic Multilingual Plane that is wider than
// the column is a line of its own: its surrogate pair stays together.
TEST_F(Renderer, AnAstralCharacterWiderThanTheColumnKeepsItsPair)
{
    // The character lies above U+FFFF and takes two UTF-16 units, so a break counted in units
    // could fall between them.
    const QString ideograph = QString::fromUcs4(U"\U00020000");
    Rect(5, 100);
    text.SetText({ideograph + ideograph + ideograph});
    EXPECT_EQ(Lines(), (QStringList{ideograph, ideograph, ideograph}));
    // Each line draws one character's ink (a box where no face has it).
    platform::TBitmap bitmap;
    bitmap.SetSize(40, 60);
    text.DrawText(*bitmap.Canvas(), TfrxHAlign::haLeft, TfrxVAlign::vaTop);
    const QImage image = bitmap.ToImage();
    const int lineHeight = int(text.LineHeight());
    for (int line = 0; line < 3; ++line) {
        int ink = 0;
        // Each line is searched for ink in its own band of pixel rows, which shows that all three
        // characters were drawn and not just listed. The mask drops the alpha byte, so anything
        // other than white counts.
        for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(ink, 0) << line;
    }
}

TEST_F(Renderer, SplitRemainderStartsInTheStateOfItsFirstCharacter)
{
    struct Case {
        QString source;
        // The remainder opens with tags for the state its first character had, and the colour is
        // written even when it is the default black. Closing tags are there only if the source had
        // them after that point. In the last row the page ends between two paragraphs, and the
        // second still gets its colour tag.
        QString remainder;
    } cases[] = {
        {"<font color=\"#FF0000\"><b>aaa bbb</b></font>", "<font color=\"#FF0000\"><b>bbb</b></font>\r\n"},
        {"<b><i><u><sub>aaa bbb", "<font color=\"#000000\"><sub><u><i><b>bbb\r\n"},
        {"aaa", ""},
        {"aaa\nbbb", "<font color=\"#000000\">bbb\r\n"},
    };
    for (const Case& c : cases) {
        Rect(Doc(Width600("aaa")), text.LineHeight());
        text.SetText(c.source.split('\n'));
        bool paraBreak = false;
        EXPECT_EQ(text.GetOutBoundsText(paraBreak), c.remainder) << c.source.toStdString();
    }
}

TEST(SpreadIncrements, EvenSpreading)
{
    struct Case {
        int count, n;
        std::vector<int> touched;
    } cases[] = {
        {8, 3, {1, 4, 6}}, {8, 1, {3}}, {8, 0, {}}, {1, 1, {0}}, {5, 5, {0, 1, 2, 3, 4}}, {4, 2, {0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> values(size_t(c.count), 0);
        // The bounds are first and last index, both included. Of the values between them, the last
        // argument says how many receive the increment: 3 of 8 fall on 1, 4 and 6, and 5 of 5 on
        // all.
        SpreadIncrements(values, 0, c.count - 1, 1, c.n);
        std::vector<int> touched;
        for (int i = 0; i < c.count; ++i)
            if (values[size_t(i)] != 0)
                touched.push_back(i);
        EXPECT_EQ(touched, c.touched) << c.count << " " << c.n;
    }
}

// The text runs a renderer draws, as a metafile canvas records them.
struct TextLog {
    struct Run {
        int x, y;
        QString text;
        std::vector<int> advances;
        quint8 style;
        int escapement;
    };
    // Draws on a recording canvas and appends the runs found, so a test that draws again needs a
    // new log to index its runs from 0.
    void Draw(TfrxDrawText& text, TfrxHAlign hAlign, TfrxVAlign vAlign)
    {
        platform::TMetafile metafile;
        platform::TMetafileCanvas canvas(&metafile, 0);
        text.DrawText(canvas, hAlign, vAlign);
        const platform::TDrawing& drawing = canvas.Recorded();
        for (const platform::TDrawRecord& r : drawing.records) {
            if (r.kind != platform::TRecordKind::Text)
                continue;
            // A record refers to its font by an index into the drawing's table of states. Of the
            // style, only bold and italic are carried over; a weight of 700 or more counts as
            // bold.
            const platform::TRecordFont& f = drawing.states[size_t(r.state)].font;
            const quint8 style = quint8((f.weight >= 700 ? platform::fsBold : 0) | (f.italic ? platform::fsItalic : 0));
            runs.push_back({r.origin.x(), r.origin.y(), r.text, r.dx, style, f.escapement});
        }
    }
    // The pen position after the last character, which is the run's right edge for text that isn't
    // rotated.
    static int End(const Run& r)
    {
        int x = r.x;
        for (int a : r.advances)
            x += a;
        return x;
    }
    std::vector<Run> runs;
};

// Widths as the canvas itself measures them, with no 600-dpi correction. The default height of -13
// is the fixture's 10 points at 96 pixels an inch: 10 * 96 / 72 = 13.3.
std::vector<int> DeviceAdvances(const QString& s, quint8 style = 0, int height = -13)
{
    platform::TCanvas c;
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(height);
    c.Font()->SetStyle(style);
    std::vector<int> adv;
    c.GetCharAdvances(s, adv);
    return adv;
}

TEST_F(Renderer, BlockJustificationSpreadsTheShortfallOverTheBlanks)
{
    const QString line = "aa bb cc";
    std::vector<int> device = DeviceAdvances(line);
    int m = 0;
    for (int a : device)
        m += a;
    // The blanks are at index 2 and 5. Ten missing pixels go five to each; of eleven, the odd one
    // goes to the first blank, and the line still ends exactly at the right edge.
    for (int shortfall : {10, 11}) {
        Rect(1000, 100);
        text.SetDimensions(1, 1, 1, {0, 0, 1000, 100}, {0, 0, m + shortfall, 100});
        text.SetText({line});
        // The second flag says that the text goes on after this piece, so its last line is not a
        // paragraph end and gets justified.
        text.SetParaBreaks(false, true);
        TextLog log;
        log.Draw(text, TfrxHAlign::haBlock, TfrxVAlign::vaTop);
        ASSERT_EQ(log.runs.size(), 1u);
        const std::vector<int>& adv = log.runs[0].advances;
        EXPECT_EQ(adv[2] - device[2], shortfall == 10 ? 5 : 6);
        EXPECT_EQ(adv[5] - device[5], 5);
        EXPECT_EQ(log.End(log.runs[0]), m + shortfall);
    }
}

TEST_F(Renderer, BlockLinesWithoutBlanksAndParagraphEndsAreNotJustified)
{
    struct Case {
        bool rtl;
        QString line;
        bool lastLine;
        int endsAt; // -1: starts at the left edge
    } cases[] = {
        {false, "abcdef", false, -1},
        {false, "ab cd", true, -1},
        {true, "ab cd", true, 200},
    };
    // A line that can't be stretched falls back to the side where reading starts: the left edge at
    // 0, or for right-to-left text the right edge at 200.
    for (const Case& c : cases) {
        text.SetOptions(true, true, c.rtl, false, false, true, 0);
        text.SetDimensions(1, 1, 1, {0, 0, 1000, 20}, {0, 0, 200, 20});
        text.SetText({c.line});
        text.SetParaBreaks(false, !c.lastLine);
        TextLog log;
        log.Draw(text, TfrxHAlign::haBlock, TfrxVAlign::vaTop);
        ASSERT_EQ(log.runs.size(), 1u) << c.line.toStdString();
        if (c.endsAt < 0)
            EXPECT_EQ(log.runs[0].x, 0) << c.line.toStdString();
        else
            EXPECT_EQ(log.End(log.runs[0]), c.endsAt) << c.line.toStdString();
    }
}

TEST_F(Renderer, RightAlignmentEndsAtTheWidthOrOnePixelBeforeForBold)
{
    for (quint8 style : {quint8(0), quint8(platform::fsBold), quint8(platform::fsItalic)}) {
        font.SetStyle(style);
        // The changed style is handed to the renderer again before the text is set. Italic ends
        // one pixel early just as bold does.
        text.SetFont(font);
        text.SetDimensions(1, 1, 1, {0, 0, 200, 20}, {10, 5, 210, 25});
        text.SetText({"abc"});
        TextLog log;
        log.Draw(text, TfrxHAlign::haRight, TfrxVAlign::vaTop);
        ASSERT_EQ(log.runs.size(), 1u);
        EXPECT_EQ(log.End(log.runs[0]), style == 0 ? 210 : 209) << int(style);
        EXPECT_EQ(log.runs[0].y, 5);
    }
}

TEST_F(Renderer, WysiwygSpreadsTheIdealWidthAndOffKeepsDeviceAdvances)
{
    const QString line = "The quick brown fox";
    std::vector<int> ideal;
    platform::MeasureExtents600(font, line, 0, ideal);
    // The ideal width goes from 600-dpi pixels to document units and then to the device at scale
    // 1.5. The advances of the run must add up to this rounded total.
    const int u = int(std::nearbyint(ideal.back() / 6.25 * 1.5));
    text.SetDimensions(1.5, 1.5, 1, {0, 0, 500, 50}, {0, 0, 750, 75});
    text.SetText({line});
    TextLog on;
    on.Draw(text, TfrxHAlign::haLeft, TfrxVAlign::vaTop);
    ASSERT_EQ(on.runs.size(), 1u);
    EXPECT_EQ(on.End(on.runs[0]), u);
    EXPECT_EQ(on.runs[0].advances.size(), size_t(line.size()));

    Options(true, true, false, 0, false);
    text.SetText({line});
    TextLog off;
    off.Draw(text, TfrxHAlign::haLeft, TfrxVAlign::vaTop);
    ASSERT_EQ(off.runs.size(), 1u);
    // Without the correction each advance is the device's own. The height is -20 because 10 points
    // at scale 1.5 are 13.3 * 1.5 = 20 pixels.
    EXPECT_EQ(off.runs[0].advances, DeviceAdvances(line, 0, -20));
}

TEST_F(Renderer, RotationStartPointsAndWidths)
{
    struct Case {
        int rotation;
        int x, y;
    } cases[] = {
        {0, 10, 20},
        {90, 10, 120},
        {180, 210, 120},
        {270, 210, 20},
        {-90, 210, 20},
        // Slanted lines: block height 13, line width Round((200 - 13 sin) / cos) = 223.
        {30, 10, 132},
        {150, 203, 120},
        {210, 210, 8},
        {330, 16, 20},
    };
    // Quarter turns start at a corner of the rectangle, and -90 equals 270. The slanted rows agree
    // with the 223-pixel line: at 30 degrees it starts 223 * sin 30 = 111.5 below the top, 20 +
    // 111.5 = 131.5, rounded to 132. At 330 it starts 13 * sin 30 = 6.5 right of the left edge,
    // which gives 16.
    for (const Case& c : cases) {
        Options(true, true, false, c.rotation);
        text.SetDimensions(1, 1, 1, {0, 0, 200, 100}, {10, 20, 210, 120});
        text.SetText({"a"});
        TextLog log;
        log.Draw(text, TfrxHAlign::haLeft, TfrxVAlign::vaTop);
        ASSERT_EQ(log.runs.size(), 1u) << c.rotation;
        EXPECT_EQ(log.runs[0].x, c.x) << c.rotation;
        EXPECT_EQ(log.runs[0].y, c.y) << c.rotation;
        // Escapement is in tenths of a degree and never negative here, so -90 is recorded as 2700.
        EXPECT_EQ(log.runs[0].escapement, ((c.rotation + 360) % 360) * 10) << c.rotation;
    }
    // Sideways text wraps at the rectangle's height, and vaBottom moves it right.
    Options(true, true, false, -90);
    text.SetDimensions(1, 1, 1, {0, 0, 500, Doc(Width600("aaa bbb"))}, {0, 0, 500, 40});
    text.SetText({"aaa bbb ccc"});
    EXPECT_EQ(Lines(), (QStringList{"aaa bbb", "ccc"}));
    Options(true, true, false, 90);
    text.SetText({"a"});
    TextLog bottom;
    bottom.Draw(text, TfrxHAlign::haLeft, TfrxVAlign::vaBottom);
    // At 90 degrees lines stack from left to right, so the bottom of the block is the right edge
    // of the rectangle, which is 500 wide.
    EXPECT_GT(bottom.runs[0].x, 400);
}

TEST_F(Renderer, StyleRunsDrawEachInItsOwnFont)
{
    Rect(1000, 100);
    text.SetText({"a<b>b</b>c"});
    TextLog log;
    log.Draw(text, TfrxHAlign::haLeft, TfrxVAlign::vaTop);
    ASSERT_EQ(log.runs.size(), 3u);
    EXPECT_EQ(log.runs[1].text, "b");
    EXPECT_EQ(log.runs[1].style, platform::fsBold);
    EXPECT_EQ(log.runs[2].style, 0);
    // Each run starts where the one before it ended, so a change of font leaves neither a gap nor
    // an overlap.
    EXPECT_EQ(log.runs[1].x, log.End(log.runs[0]));
    EXPECT_EQ(log.runs[2].x, log.End(log.runs[1]));
}

TEST_F(Renderer, ALineAfterASubscriptIsMeasuredInTheBaseSize)
{
    Rect(1000, 100);
    text.SetText({"H<sub>2</sub>", "Wide line"});
    TextLog log;
    log.Draw(text, TfrxHAlign::haLeft, TfrxVAlign::vaTop);
    ASSERT_EQ(log.runs.size(), 3u);
    const std::vector<int> device = DeviceAdvances("Wide line");
    ASSERT_EQ(log.runs[2].advances.size(), device.size());
    // The third run is the second line, after "H" and "2". Fitting it to the ideal width may shift
    // an advance by one pixel; advances measured at the subscript's smaller size would be further
    // off.
    for (size_t i = 0; i < device.size(); ++i)
        EXPECT_LE(std::abs(log.runs[2].advances[i] - device[i]), 1) << i;
}

// A bitmap canvas that counts the text it is asked to draw.
class TCountingCanvas : public platform::TCanvas {
public:
    TCountingCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32)
    {
        image_.fill(Qt::white);
        SetImageDevice(&image_);
    }
    void ExtTextOut(int x, int y, quint32 options, const platform::TRect* rect, const QString& text,
                    std::span<const int> advances) override
    {
        // Counts what the renderer asks for and then passes the call on, so the pixels are drawn
        // as well and can be compared.
        ++Runs;
        Characters += text.size();
        TCanvas::ExtTextOut(x, y, options, rect, text, advances);
    }
    const QImage& Image() const { return image_; }
    qint64 Runs = 0;
    qint64 Characters = 0;

private:
    QImage image_;
};

// A text far larger than what shows of it costs what shows: on a small
// bitmap only the lines and characters that can reach it are drawn, and the
// pixels are those of the visible part drawn alone.
TEST_F(Renderer, AHugeTextCostsOnlyWhatIsSeen)
{
    struct Case {
        const char* name;
        QStringList text;
        QStringList seen; // a prefix of the text that fills the bitmap
        bool wordWrap;
        int rotation;
        // For the turned rows the box is smaller than the bitmap in one direction, so the starting
        // edge is visible: the bottom at 80 of 90 pixels, or the right side at 100 of 120.
        double width, height; // of the text's box; a turned text starts at one of its edges
    };
    QStringList manyLines, fewLines;
    for (int i = 0; i < 100000; ++i)
        manyLines << QStringLiteral("line %1 of the text").arg(i);
    fewLines = manyLines.mid(0, 20);
    const Case cases[] = {
        {"many lines", manyLines, fewLines, true, 0, 400, 400},
        {"many lines turned up", manyLines, fewLines, true, 90, 400, 80},
        {"one long line", {QString(1000000, u'x')}, {QString(200, u'x')}, false, 0, 400, 400},
        {"one long line turned down", {QString(1000000, u'x')}, {QString(200, u'x')}, false, 270, 100, 400},
        {"a long line of Chinese", {QString(300000, QChar(0x8868))}, {QString(60, QChar(0x8868))}, false, 0, 400,
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Device advances as measured, so a line's first characters land
        // where they do in the whole line.
        Options(c.wordWrap, false, false, c.rotation, false);
        Rect(c.width, c.height);
        text.SetText(c.text);
        TCountingCanvas whole(120, 90);
        text.DrawText(whole, TfrxHAlign::haLeft, TfrxVAlign::vaTop);
        // At about 13 pixels a line, the bitmap shows around ten lines of the 100000, so the
        // limits leave some slack but fail if the work grows with the text.
        EXPECT_LT(whole.Runs, 30);
        EXPECT_LT(whole.Characters, 2000);

        text.SetText(c.seen);
        TCountingCanvas part(120, 90);
        text.DrawText(part, TfrxHAlign::haLeft, TfrxVAlign::vaTop);
        // Two blank images would also be equal, so the short text must really have drawn
        // something.
        EXPECT_GT(part.Characters, 0);
        EXPECT_TRUE(whole.Image() == part.Image());
    }
}

TEST(DrawTextLock, IsProcessWideAndReentrant)
{
    TfrxDrawText a;
    TfrxDrawText b;
    a.Lock();
    b.Lock(); // the same lock, entered again on this thread
    // Written by the other thread and read by this one while both run, hence atomic.
    std::atomic<bool> entered = false;
    std::thread other([&] {
        TfrxDrawText c;
        c.Lock();
        entered = true;
        c.Unlock();
    });
    // Gives the other thread time to reach its Lock. A thread that is slower than this also leaves
    // entered false, so a busy machine can't fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered) << "another renderer's Lock must wait";
    // Each Lock needs its own Unlock, and both must come before join: the other thread can't
    // finish while this one holds the lock.
    b.Unlock();
    a.Unlock();
    other.join();
    EXPECT_TRUE(entered);
}

TEST(DrawTextLock, TheSharedRendererLivesUntilFreed)
{
    frxCreateDrawText();
    TfrxDrawText* shared = &frxDrawText();
    EXPECT_EQ(&frxDrawText(), shared);
    // After creation the frame class is in the list of streamed classes, which is searched by the
    // address of its class info.
    EXPECT_NE(std::find(frxStreamedClasses().begin(), frxStreamedClasses().end(), &TfrxFrame::StaticClassInfo()),
              frxStreamedClasses().end());
    // The pointer in shared is stale from here on; the renderer has to be fetched again through
    // frxDrawText.
    frxFreeDrawText();
    frxDrawText().SetText({"a"}); // a use after shut-down makes a fresh one
    EXPECT_EQ(frxDrawText().LineCount(), 1);
    // Frees the renderer made by the late use, so it isn't left over for tests that run
    // afterwards.
    frxFreeDrawText();
}

} // namespace
