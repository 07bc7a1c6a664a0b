#include "zivurozuzidev/core/model/memo_tags.h"

#include "platform/graphics/colors.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;

namespace {

// Each element as "tag" or "'text'", with attributes as name=value.
QStringList Pieces(const QString& line)
{
    TRMHtmlList list;
    RMParseHtmlText(line, list);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const TRMtmlElement& e = list.Items(i);
        QString piece = e.H_tag.isEmpty() ? QLatin1Char('\'') + e.H_str + QLatin1Char('\'') : e.H_tag;
        for (int k = 0; k < e.H_paras.size(); ++k)
            piece += QLatin1Char(' ') + e.H_paras.at(k) + QLatin1Char('=') + e.H_values.at(k);
        out << piece;
    }
    return out;
}

TEST(MemoTags, LinesSplitIntoRunsAndTags)
{
    const struct {
        const char* line;
        QStringList pieces;
    } cases[] = {
        {"abc<b>def</b>", {"'abc'", "b", "'def'", "/b"}},
        {"<FONT Face=\"宋体\" SIZE=\"12\" color=\"#FF0000\">x</font>",
         {"font face=宋体 size=12 color=#FF0000", "'x'", "/font"}},
        // A name without its closing quote is dropped with the rest.
        {"<font size=\"9\" face=\"Arial>y", {"font size=9", "'y'"}},
        {"<i>", {"i"}},
        // "<" without ">" stays text, wherever it stands.
        {"<abc", {"'<abc'"}},
        {"a < b", {"'a < b'"}},
        {"1<2 and <b>3</b>", {"'1'", "2", "'3'", "/b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pieces(QString::fromUtf8(c.line)), c.pieces) << c.line;
}

TEST(MemoTags, ColoursByNumberOrName)
{
    EXPECT_EQ(RMHtmlColorValue(QStringLiteral("#FF0000")), 0x0000FF);
    EXPECT_EQ(RMHtmlColorValue(QStringLiteral("#00ff80")), 0x80FF00);
    EXPECT_EQ(RMHtmlColorValue(QStringLiteral("red")), platform::clRed);
    EXPECT_EQ(RMHtmlColorValue(QStringLiteral("clBlue")), platform::clBlue);
    EXPECT_EQ(RMHtmlColorValue(QStringLiteral("nosuchcolour")), 0);
    EXPECT_EQ(RMHtmlColorValue(QStringLiteral("#zz")), 0);
}

struct Step {
    const char* tag; // the line holding one tag
    int size;
    quint8 style;
    QStringList openTags;
};

TEST(MemoTags, TagsChangeTheFontAndRecordWhatIsOpen)
{
    platform::TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(12);
    TRMHtmlFontStack stack;
    QStringList open;
    const QString bigRed = QStringLiteral("<font face=\"Arial\" size=\"20\" charset=\"1\" color=\"Red\">");
    const Step steps[] = {
        {"<b>", 12, platform::fsBold, {"<b>"}},
        {"<sup>", 8, platform::fsBold, {"<b>", "<sup>"}},
        {"</sup>", 12, platform::fsBold, {"<b>"}},
        {"<sub>", 8, platform::fsBold, {"<b>", "<sub>"}},
        {"<font size=\"20\" color=\"red\">", 20, platform::fsBold, {"<b>", "<sub>", bigRed}},
        {"<u>", 20, platform::fsBold | platform::fsUnderline, {"<b>", "<sub>", bigRed, "<u>"}},
        // A closing tag takes its own name out, attributes or not; the
        // font comes back as it was when the font tag opened.
        {"</font>", 8, platform::fsBold, {"<b>", "<sub>", "<u>"}},
        {"</b>", 8, 0, {"<sub>", "<u>"}},
        {"</sub>", 12, platform::fsBold, {"<u>"}},
        // Closing what is not open records the closing tag.
        {"</i>", 12, platform::fsBold, {"<u>", "</i>"}},
        {"</font>", 12, platform::fsBold, {"<u>", "</i>", "</font>"}},
        {"<blink>", 12, platform::fsBold, {"<u>", "</i>", "</font>"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tag);
        TRMHtmlList list;
        RMParseHtmlText(QString::fromUtf8(s.tag), list);
        ASSERT_EQ(list.Count(), 1);
        RMApplyHtmlTag(font, list.Items(0), stack, &open, 1, TRMDocMode::rmdmPreviewing);
        EXPECT_EQ(font.Size(), s.size);
        EXPECT_EQ(font.Style(), s.style);
        EXPECT_EQ(open, s.openTags);
    }
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(font.Color(), 0);
}

TEST(MemoTags, FontSizesFollowTheDocumentModeAndScale)
{
    const struct {
        TRMDocMode mode;
        double factor;
        int height; // at 96 pixels per inch
    } cases[] = {
        {TRMDocMode::rmdmPreviewing, 1, -13},  // -Round(10 * 96 / 72)
        {TRMDocMode::rmdmDesigning, 1.5, -20}, // -Trunc(1.5 * 13.33)
        {TRMDocMode::rmdmPrinting, 1.5, -13},  // the size alone
    };
    for (const auto& c : cases) {
        platform::TFont font;
        TRMHtmlFontStack stack;
        TRMHtmlList list;
        RMParseHtmlText(QStringLiteral("<font size=\"'10'\" face=\"宋体\" charset=\"134\">"), list);
        RMApplyHtmlTag(font, list.Items(0), stack, nullptr, c.factor, c.mode);
        EXPECT_EQ(font.Height(), c.height) << int(c.mode);
        EXPECT_EQ(font.Name(), QStringLiteral("宋体"));
        EXPECT_EQ(font.Charset(), 134);
        EXPECT_EQ(stack.Count(), 1);
    }
}

// The size a tag asks for is held to what a font record stores, so the
// height made from it and the smaller size of a "<sub>" after it are sizes
// (a size of a billion overflowed both).
TEST(MemoTags, ASizeBeyondAnyFontIsHeldAtTheLargestOne)
{
    const struct {
        const char* size;
        int points;
        int height;
        int subPoints;
    } cases[] = {
        {"1244888812", 32767, -43689, 21844},
        {"-2147483648", -32767, 43689, -21844},
        {"99999999999", 0, 0, 0}, // not a number an int holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        platform::TFont font;
        TRMHtmlFontStack stack;
        TRMHtmlList list;
        RMParseHtmlText(QStringLiteral("<font size=\"%1\"><sub>").arg(QLatin1String(c.size)), list);
        ASSERT_EQ(list.Count(), 2);
        RMApplyHtmlTag(font, list.Items(0), stack, nullptr, 1, TRMDocMode::rmdmPreviewing);
        EXPECT_EQ(font.Size(), c.points);
        EXPECT_EQ(font.Height(), c.height);
        RMApplyHtmlTag(font, list.Items(1), stack, nullptr, 1, TRMDocMode::rmdmPreviewing);
        EXPECT_EQ(font.Size(), c.subPoints);
    }
}

} // namespace
