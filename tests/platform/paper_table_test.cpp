/*
 * Checks the conversions between numbered printer settings and the toolkit's types. A paper number
 * leads to a size in millimetres and from there to a QPageSize, and a printer's own papers are
 * matched back to numbers by size. Paper trays, two-sided modes and rounding to whole millimetres
 * are checked in the same way, including input that has no match.
 */
#include "platform/print/paper_table.h"

#include <gtest/gtest.h>

#include <QSizeF>

namespace platform {
namespace {

TEST(PaperTable, HoldsSixtySixPapersWithoutFortyEightAndFortyNine)
{
    // Numbers 1 to 68 without the two gaps leave 66.
    EXPECT_EQ(PaperTable().size(), 66u);
    // The -1 values show that a failed lookup leaves both outputs as they were.
    double width = -1, height = -1;
    for (int number : {0, 48, 49, 69, 256}) {
        EXPECT_FALSE(frxFindPaperSize(number, width, height)) << number;
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
    }
}

struct PaperCase {
    int number;
    double width; // millimetres
    double height;
    QPageSize::PageSizeId id; // Custom where no standard size has these dimensions
};

// Rows where the toolkit's own numbering would disagree are the point here:
// 12, 14, 15, 24-26, 50-52, 54 and 56 must follow their sizes.
const PaperCase kPaperCases[] = {
    {1, 215.9, 279.4, QPageSize::Letter},  {4, 431.8, 279.4, QPageSize::Ledger},
    {9, 210, 297, QPageSize::A4},          {11, 148, 210, QPageSize::A5},
    {12, 250, 354, QPageSize::Custom},     {14, 215.9, 330.2, QPageSize::FanFoldGermanLegal},
    {15, 215, 275, QPageSize::Custom},     {24, 431.8, 558.8, QPageSize::AnsiC},
    {25, 558.8, 863.6, QPageSize::AnsiD},  {26, 863.6, 1117.6, QPageSize::AnsiE},
    {33, 250, 353, QPageSize::B4},         {50, 235.5, 304.8, QPageSize::Custom},
    {52, 296.9, 457.2, QPageSize::Custom}, {54, 210.1, 279.4, QPageSize::Custom},
    {66, 420, 594, QPageSize::A2},         {68, 322, 445, QPageSize::A3Extra},
};

TEST(PaperTable, PapersMapToPageSizesBySize)
{
    for (const PaperCase& c : kPaperCases) {
        double width = 0, height = 0;
        ASSERT_TRUE(frxFindPaperSize(c.number, width, height)) << c.number;
        EXPECT_DOUBLE_EQ(width, c.width) << c.number;
        EXPECT_DOUBLE_EQ(height, c.height) << c.number;
        const QPageSize size = PaperPageSize(c.number);
        // Standard sizes keep whole millimetres for display; points are what print.
        EXPECT_NEAR(size.sizePoints().width(), c.width * 72 / 25.4, 1.0) << c.number;
        // A point is 1/72 inch, so A4's 297 mm comes to 841.89 points, and a whole-point 842 is
        // within the tolerance.
        EXPECT_NEAR(size.sizePoints().height(), c.height * 72 / 25.4, 1.0) << c.number;
        // The id catches near misses: paper 12, at 250 by 354 mm, must stay Custom although it is
        // 1 mm from B4.
        EXPECT_EQ(size.id(), c.id) << c.number;
    }
    EXPECT_FALSE(PaperPageSize(48).isValid());
}

TEST(PaperTable, PrinterPapersTakeTheFirstNumberOfTheirSizeElseFromTwoFiftySeven)
{
    const QList<PrinterPaper> papers = {
        {"A4", QPageSize(QPageSize::A4)},
        {"Odd", QPageSize(QSizeF(100, 100), QPageSize::Millimeter)},
        {"Letter", QPageSize(QPageSize::Letter)},
        {"A3", QPageSize(QPageSize::A3)},
        {"Other", QPageSize(QSizeF(123, 45), QPageSize::Millimeter)},
        {"Letter Small twin", QPageSize(QSizeF(8.5, 11), QPageSize::Inch)},
    };
    // Size decides, not name: the twin's 8.5 by 11 inches are 215.9 by 279.4 mm, so it shares
    // number 1 with Letter. The count from 257 moves on only for papers without a match, which is
    // why "Other" gets 258 after four papers in between or before it.
    EXPECT_EQ(PaperNumbers(papers), (QList<int>{9, 257, 1, 8, 258, 1}));
}

TEST(PaperTable, SlotKeywordsMapToTrayNumbers)
{
    // A known keyword decides alone, in either case, and its position is ignored: "top" at 3 is
    // still 1. An unknown or empty one gives 256 plus the position, so "tray-2" at 4 is 260,
    // whatever digit it contains.
    const struct {
        const char* keyword;
        int position;
        int number;
    } cases[] = {
        {"Upper", 0, 1},           {"top", 3, 1},         {"Lower", 1, 2},
        {"Middle", 2, 3},          {"Manual", 0, 4},      {"Envelope", 0, 5},
        {"EnvManual", 0, 6},       {"Auto", 5, 7},        {"auto", 0, 7},
        {"Tractor", 0, 8},         {"SmallFormat", 0, 9}, {"LargeFormat", 0, 10},
        {"large-capacity", 0, 11}, {"Cassette", 0, 14},   {"FormSource", 0, 15},
        {"tray-1", 0, 256},        {"tray-2", 4, 260},    {"", 2, 258},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BinNumberOfSlot(QString::fromLatin1(c.keyword), c.position), c.number) << c.keyword;
}

TEST(PaperTable, DuplexNumbersAndWholeMillimetres)
{
    EXPECT_EQ(DuplexNumber(TwoSidedMode::OneSided), 1);
    EXPECT_EQ(DuplexNumber(TwoSidedMode::LongEdge), 2);
    EXPECT_EQ(DuplexNumber(TwoSidedMode::ShortEdge), 3);
    // Going to the mode and back must return the same number.
    for (int number : {1, 2, 3})
        EXPECT_EQ(DuplexNumber(TwoSidedOfNumber(number)), number);
    // Numbers that stand for no mode fall back to one-sided.
    EXPECT_EQ(TwoSidedOfNumber(0), TwoSidedMode::OneSided);
    EXPECT_EQ(TwoSidedOfNumber(-1), TwoSidedMode::OneSided);
    EXPECT_EQ(WholeMillimetres(4.23), 4);
    // Rounds to the nearest millimetre, with this half going up; cutting off the fraction would
    // give 279.
    EXPECT_EQ(WholeMillimetres(279.5), 280);
    EXPECT_EQ(WholeMillimetres(296.99), 297);
}

} // namespace
} // namespace platform
