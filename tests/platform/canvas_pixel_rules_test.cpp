// The canvas's pixel rules, one row per rule: each primitive at small
// coordinates on a white bitmap, and the exact pixels it touches ("#" pen or
// brush colour, "o" background colour, "." untouched white).
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"

#include "canvas_rule_cases.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace platform;

// Checks a canvas's drawing by comparing whole pictures. Each row of kRules pairs a draw callback
// with the text it must produce. The parameterised test runs that callback on a fresh bitmap and
// compares the result, which RulePicture turns into one character per pixel and one newline per
// row. CanvasRuleCases hands out the same table, so an edited row also changes what its other
// users expect. The later tests cover what a picture cannot show: canvases without a device, lock
// counting, and coordinates near the limits of int.
QString RulePicture(TBitmap& bitmap)
{
    QString out;
    const QImage image = bitmap.ToImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = RgbToColor(image.pixel(x, y));
            // Every colour except exact white and exact yellow becomes "#", so a yellow brush
            // reads as "o" although it is not the background colour.
            out += c == clWhite ? QLatin1Char('.') : c == clYellow ? QLatin1Char('o') : QLatin1Char('#');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

namespace {

const TRuleCase kRules[] = {
    {"FillRect(1, 1, 4, 4) is 3 x 3", 6, 5,
     [](TCanvas& c) {
         c.Brush()->SetColor(clBlack);
         // Right and bottom are exclusive: columns 1 to 3 and rows 1 to 3 are filled, 4 - 1 = 3
         // each way.
         c.FillRect(Rect(1, 1, 4, 4));
     },
     "......\n"
     ".###..\n"
     ".###..\n"
     ".###..\n"
     "......\n"},
    {"an empty or inverted FillRect draws nothing", 4, 3,
     [](TCanvas& c) {
         c.Brush()->SetColor(clBlack);
         c.FillRect(Rect(2, 1, 2, 3));
         // Right lies left of Left here, and the corners must not be swapped into a valid box.
         c.FillRect(Rect(3, 2, 1, 1));
     },
     "....\n"
     "....\n"
     "....\n"},
    {"Rectangle outlines the box without its right and bottom edge", 7, 6,
     [](TCanvas& c) {
         // The clear brush keeps the inside white; the outline comes from the canvas's default
         // pen, which this case needs to be solid and one pixel wide.
         c.Brush()->SetStyle(TBrushStyle::bsClear);
         c.Rectangle(1, 1, 6, 5);
     },
     ".......\n"
     ".#####.\n"
     ".#...#.\n"
     ".#...#.\n"
     ".#####.\n"
     ".......\n"},
    {"Rectangle fills inside its outline with the brush", 7, 6,
     [](TCanvas& c) {
         c.Pen()->SetColor(clBlack);
         c.Brush()->SetColor(clYellow);
         c.Rectangle(1, 1, 6, 5);
     },
     ".......\n"
     ".#####.\n"
     ".#ooo#.\n"
     ".#ooo#.\n"
     ".#####.\n"
     ".......\n"},
    {"Rectangle without a pen fills one column and row less", 7, 6,
     [](TCanvas& c) {
         // Without a pen the fill covers columns 1 to 4 and rows 1 to 3, while the outlined box
         // above reaches column 5 and row 4.
         c.Pen()->SetStyle(TPenStyle::psClear);
         c.Brush()->SetColor(clBlack);
         c.Rectangle(1, 1, 6, 5);
     },
     ".......\n"
     ".####..\n"
     ".####..\n"
     ".####..\n"
     ".......\n"
     ".......\n"},
    {"a 3-pixel pen is centred on the outline", 9, 8,
     [](TCanvas& c) {
         // The outline runs on columns 2 and 6 and rows 2 and 5. One more pixel on either side
         // gives columns 1-3 and 5-7 and rows 1-3 and 4-6, and the two row bands meet, so no hole
         // is left.
         c.Pen()->SetWidth(3);
         c.Brush()->SetStyle(TBrushStyle::bsClear);
         c.Rectangle(2, 2, 7, 6);
     },
     ".........\n"
     ".#######.\n"
     ".#######.\n"
     ".#######.\n"
     ".#######.\n"
     ".#######.\n"
     ".#######.\n"
     ".........\n"},
    {"psInsideFrame keeps a 3-pixel pen inside the box", 9, 8,
     [](TCanvas& c) {
         c.Pen()->SetWidth(3);
         // The box spans 7 pixels each way, and 3 pixels of pen from both sides leave 7 - 6 = 1,
         // the single white pixel at (4, 4).
         c.Pen()->SetStyle(TPenStyle::psInsideFrame);
         c.Brush()->SetStyle(TBrushStyle::bsClear);
         c.Rectangle(1, 1, 8, 8);
     },
     ".........\n"
     ".#######.\n"
     ".#######.\n"
     ".#######.\n"
     ".###.###.\n"
     ".#######.\n"
     ".#######.\n"
     ".#######.\n"},
    {"LineTo leaves out the end point, in both directions", 8, 3,
     [](TCanvas& c) {
         c.MoveTo(1, 0);
         c.LineTo(6, 0);
         // Drawn backwards from 6 to 1, the line covers columns 6 down to 2; the excluded pixel
         // depends on the direction, not on the smaller coordinate.
         c.MoveTo(6, 2);
         c.LineTo(1, 2);
     },
     ".#####..\n"
     "........\n"
     "..#####.\n"},
    {"a vertical LineTo leaves out the end point", 3, 5,
     [](TCanvas& c) {
         c.MoveTo(1, 0);
         c.LineTo(1, 4);
     },
     ".#.\n"
     ".#.\n"
     ".#.\n"
     ".#.\n"
     "...\n"},
    {"Polyline leaves out only its last point", 6, 5,
     [](TCanvas& c) {
         // The corner (4, 1) is drawn because the second segment starts there; only (4, 4) stays
         // white.
         const TPoint pts[] = {{1, 1}, {4, 1}, {4, 4}};
         c.Polyline(pts);
     },
     "......\n"
     ".####.\n"
     "....#.\n"
     "....#.\n"
     "......\n"},
    {"width-1 psDash is 18 on, 6 off", 30, 1,
     [](TCanvas& c) {
         c.Pen()->SetStyle(TPenStyle::psDash);
         c.MoveTo(0, 0);
         c.LineTo(30, 0);
     },
     "##################......######\n"},
    {"width-1 psDot is 3 on, 3 off", 14, 1,
     [](TCanvas& c) {
         c.Pen()->SetStyle(TPenStyle::psDot);
         c.MoveTo(0, 0);
         c.LineTo(14, 0);
     },
     "###...###...##\n"},
    {"width-1 psDashDot is 9-6-3-6", 26, 1,
     [](TCanvas& c) {
         c.Pen()->SetStyle(TPenStyle::psDashDot);
         c.MoveTo(0, 0);
         c.LineTo(26, 0);
     },
     "#########......###......##\n"},
    {"width-1 psDashDotDot is 9-3-3-3-3-3", 26, 1,
     [](TCanvas& c) {
         c.Pen()->SetStyle(TPenStyle::psDashDotDot);
         c.MoveTo(0, 0);
         c.LineTo(26, 0);
     },
     "#########...###...###...##\n"},
    {"the dash pattern runs on along a polyline", 8, 5,
     [](TCanvas& c) {
         // The first segment uses three "on" pixels and one "off", so the second starts with the
         // two remaining "off" pixels at rows 0 and 1 and draws rows 2 to 4. A pattern restarted
         // at the corner would ink (4, 0).
         c.Pen()->SetStyle(TPenStyle::psDot);
         const TPoint pts[] = {{0, 0}, {4, 0}, {4, 5}};
         c.Polyline(pts);
     },
     "###.....\n"
     "........\n"
     "....#...\n"
     "....#...\n"
     "....#...\n"},
    {"a wide cosmetic pen draws solid whatever its style", 8, 3,
     [](TCanvas& c) {
         c.Pen()->SetStyle(TPenStyle::psDot);
         c.Pen()->SetWidth(3);
         // The flat cap is set first so that SetCosmetic has to cancel it: a flat cap would cover
         // columns 2 to 5, but the picture runs from 1 to 7.
         c.Pen()->SetGeometric(TPenEndCap::pecFlat, TPenJoin::pjMiter);
         c.Pen()->SetCosmetic();
         c.MoveTo(2, 1);
         c.LineTo(6, 1);
     },
     ".#######\n"
     ".#######\n"
     ".#######\n"},
    {"a square cap reaches w/2 past the end (the centre line ends at the end pixel's centre)", 10, 3,
     [](TCanvas& c) {
         c.Pen()->SetWidth(3);
         // With pixel centres at .5, the line runs from 3.5 to 6.5; 1.5 more at each end gives 2
         // to 8, which is columns 2 to 7.
         c.Pen()->SetGeometric(TPenEndCap::pecSquare, TPenJoin::pjMiter);
         c.MoveTo(3, 1);
         c.LineTo(6, 1);
     },
     "..######..\n"
     "..######..\n"
     "..######..\n"},
    {"a flat cap stops at the ends", 10, 3,
     [](TCanvas& c) {
         c.Pen()->SetWidth(3);
         c.Pen()->SetGeometric(TPenEndCap::pecFlat, TPenJoin::pjMiter);
         c.MoveTo(3, 1);
         c.LineTo(6, 1);
     },
     "...###....\n"
     "...###....\n"
     "...###....\n"},
    {"pattern (0, 2w) with round caps gives dots", 16, 5,
     [](TCanvas& c) {
         c.Pen()->SetWidth(3);
         // A dash of length zero leaves only its two round caps, a dot as wide as the pen. The gap
         // of 6 puts the dots at columns 2, 8 and 14.
         c.Pen()->SetGeometric(TPenEndCap::pecRound, TPenJoin::pjRound, {0, 6});
         c.MoveTo(2, 2);
         c.LineTo(16, 2);
     },
     "................\n"
     ".###...###...###\n"
     ".###...###...###\n"
     ".###...###...###\n"
     "................\n"},
    {"Ellipse stays inside its box", 8, 7,
     [](TCanvas& c) {
         c.Brush()->SetStyle(TBrushStyle::bsClear);
         c.Ellipse(1, 1, 8, 7);
     },
     "........\n"
     "...###..\n"
     "..#...#.\n"
     ".#.....#\n"
     ".#.....#\n"
     "..#...#.\n"
     "...###..\n"},
    {"a filled ellipse without pen is symmetric", 8, 8,
     [](TCanvas& c) {
         c.Pen()->SetStyle(TPenStyle::psClear);
         c.Brush()->SetColor(clBlack);
         // Unlike Rectangle without a pen, the ellipse loses no column or row: it fills all 6 x 6
         // pixels from 1 to 6.
         c.Ellipse(1, 1, 7, 7);
     },
     "........\n"
     "...##...\n"
     "..####..\n"
     ".######.\n"
     ".######.\n"
     "..####..\n"
     "...##...\n"
     "........\n"},
    {"hatches are anchored at the device origin and join across boxes", 16, 8,
     [](TCanvas& c) {
         c.SetBackgroundMode(TBackgroundMode::bmTransparent);
         c.Brush()->SetColor(clBlack);
         c.Brush()->SetStyle(TBrushStyle::bsFDiagonal);
         c.FillRect(Rect(0, 0, 5, 8));
         // The second box starts at column 5, yet its first inked pixel there is (5, 5),
         // continuing the diagonal of the first. A hatch anchored at the box would start at (5,
         // 0).
         c.FillRect(Rect(5, 0, 16, 8));
     },
     "#.......#.......\n"
     ".#.......#......\n"
     "..#.......#.....\n"
     "...#.......#....\n"
     "....#.......#...\n"
     ".....#.......#..\n"
     "......#.......#.\n"
     ".......#.......#\n"},
    {"an opaque hatch fills its gaps with the background colour", 8, 3,
     [](TCanvas& c) {
         c.SetBackgroundMode(TBackgroundMode::bmOpaque);
         c.SetBackgroundColor(clYellow);
         c.Brush()->SetColor(clBlack);
         c.Brush()->SetStyle(TBrushStyle::bsVertical);
         // The hatch line falls on device column 4, not at a place counted from the box's left
         // edge at 2.
         c.FillRect(Rect(2, 0, 7, 3));
     },
     "..oo#oo.\n"
     "..oo#oo.\n"
     "..oo#oo.\n"},
};

} // namespace

// The span points into the static kRules, so it stays valid for the whole run. The function sits
// outside the unnamed namespaces so that other files can link to it.
std::span<const TRuleCase> CanvasRuleCases()
{
    return kRules;
}

namespace {

class CanvasPixelRules : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(CanvasPixelRules, TouchesExactlyThesePixels)
{
    const TRuleCase& rule = GetParam();
    TBitmap bitmap;
    // The size must be set before drawing, and the pictures rely on a newly sized bitmap being
    // white.
    bitmap.SetSize(rule.Width, rule.Height);
    TCanvas& canvas = *bitmap.Canvas();
    rule.Draw(canvas);
    // The leading newline on both sides puts each picture on lines of its own in a failure
    // message, so the rows align.
    EXPECT_EQ("\n" + RulePicture(bitmap).toStdString(), "\n" + std::string(rule.Expected)) << rule.Name;
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasPixelRules, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<TRuleCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // index is used instead of the rule's sentence. Inserting a row
                             // renumbers those after it.
                             return "Rule" + std::to_string(info.index);
                         });

TEST(CanvasDevice, DrawingWithoutADeviceRaises)
{
    TCanvas canvas;
    EXPECT_EQ(canvas.Kind(), TCanvasKind::ckNone);
    // Caught by hand rather than with EXPECT_THROW because the message is compared too; FAIL
    // reports a call that returns normally.
    try {
        canvas.Rectangle(0, 0, 4, 4);
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Canvas does not allow drawing"));
    }
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
    EXPECT_THROW(canvas.TextOut(0, 0, QStringLiteral("x")), EInvalidOperation);
}

// Each Lock needs its own Unlock: two locks from one thread count to 2 without blocking, and two
// unlocks bring the count back to 0.
TEST(CanvasDevice, LockIsReentrant)
{
    TCanvas canvas;
    canvas.Lock();
    canvas.Lock();
    EXPECT_EQ(canvas.LockCount(), 2);
    canvas.Unlock();
    canvas.Unlock();
    EXPECT_EQ(canvas.LockCount(), 0);
}

TEST(CanvasDevice, BitmapCanvasIsA96DpiBitmapKind)
{
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    EXPECT_EQ(bitmap.Canvas()->Kind(), TCanvasKind::ckBitmap);
    EXPECT_EQ(bitmap.Canvas()->DpiX(), 96);
    bitmap.Canvas()->SetPixel(1, 0, clRed);
    EXPECT_EQ(bitmap.Canvas()->Pixel(1, 0), clRed);
    EXPECT_EQ(bitmap.Canvas()->Pixel(0, 0), clWhite);
}

} // namespace

namespace {

// Coordinates come from templates: shapes far beyond the bitmap must cost no
// more than the bitmap, and still draw their visible part.
TEST(CanvasHostileCoordinates, HugeShapesDrawTheirVisiblePart)
{
    // From -2^30 to 2^30 is a width of 2^31, one more than an int can hold, so sizes computed in
    // plain int would overflow.
    constexpr int big = 1 << 30;
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    TCanvas& c = *bitmap.Canvas();
    c.Brush()->SetColor(clYellow);
    c.Rectangle(-big, -big, big, big);
    EXPECT_EQ(c.Pixel(4, 4), clYellow);
    c.Ellipse(-big, -big, big, big);
    EXPECT_EQ(c.Pixel(4, 4), clYellow);
    c.Pen()->SetStyle(TPenStyle::psDash);
    c.MoveTo(-big, 3);
    c.LineTo(big, 3);
    c.Pen()->SetStyle(TPenStyle::psSolid);
    c.Pen()->SetWidth(5);
    c.MoveTo(-big, -big);
    // The line runs along x = y and therefore through (4, 4), which turns from the brush's yellow
    // to the pen's black.
    c.LineTo(big, big);
    EXPECT_EQ(c.Pixel(4, 4), clBlack);
    // Calls in this test with no expectation after them only have to return.
    c.DrawFocusRect(Rect(-big, -big, big, big));
    c.DrawEdge(Rect(-big, -big, big, big), EDGE_SUNKEN, BF_RECT);
    QImage tiny(2, 2, QImage::Format_RGB32);
    tiny.fill(0xFF0000FFu);
    c.StretchBlt(Rect(-big, -big, big, big), tiny, Rect(0, 0, 2, 2), cmSrcCopy);
    EXPECT_EQ(c.Pixel(0, 0), clBlue);
    c.StretchBlt(Rect(0, 0, 8, 8), tiny, Rect(-big, -big, big, big), cmSrcCopy);
    c.SetClipRect(Rect(-big, -big, big, big));
    c.Brush()->SetColor(clRed);
    c.FillRect(Rect(-big, -big, big, big));
    EXPECT_EQ(c.Pixel(7, 7), clRed);
    c.FrameRect(Rect(-big, -big, big, big));
    c.Font()->SetHeight(-big);
    c.TextOut(0, 0, QStringLiteral("W"));
}

// A dashed wide pen along a line reaching far past the bitmap cuts dashes
// only where they can show, each where it falls on the whole line: the
// visible part matches a line starting in step with the pattern at the edge.
TEST(CanvasHostileCoordinates, DashesOfAFarLongerLineFallWhereTheWholeLinePutsThem)
{
    const struct {
        const char* name;
        std::vector<int> dashes;
        // Pixels after which the pattern repeats. An odd number of entries swaps dashes and gaps
        // on the second pass, so the cycle is twice the sum: {3, 2, 1} sums to 6 and repeats after
        // 12.
        int cycle;
    } cases[] = {
        {"two entries", {3, 2}, 5},
        {"three entries (the second pass turns the other way)", {3, 2, 1}, 12},
        {"a zero-length entry", {4, 0, 2, 3}, 9},
        {"a zero-length entry first, three entries", {0, 3, 2}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&](int fromX) {
            TBitmap bitmap;
            bitmap.SetSize(40, 7);
            TCanvas& canvas = *bitmap.Canvas();
            canvas.Pen()->SetWidth(3);
            canvas.Pen()->SetGeometric(TPenEndCap::pecFlat, TPenJoin::pjMiter, c.dashes);
            canvas.MoveTo(fromX, 3);
            canvas.LineTo(40, 3);
            return bitmap.ToImage();
        };
        // A whole number of cycles before column 0 puts the pattern in step with a line starting
        // at 0. The largest cycle gives -240000000, well within int.
        const QImage whole = draw(-c.cycle * 20000000);
        EXPECT_EQ(whole, draw(0));
        // Shows that the comparison above can fail: a solid or empty line could match without any
        // dash being placed correctly.
        EXPECT_NE(whole, draw(1)) << "the pattern is not the same one pixel on";
    }
}

// A wide pen's outline reaches past the integer range though its points do
// not: the rows it covers are still filled up to the bitmap's edge.
TEST(CanvasHostileCoordinates, AWidePenReachingPastTheIntegerRangeDrawsItsVisiblePart)
{
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    TCanvas& c = *bitmap.Canvas();
    c.Pen()->SetWidth(1 << 30);
    c.MoveTo(4, 4);
    c.LineTo(std::numeric_limits<int>::max(), 4);
    EXPECT_EQ(c.Pixel(6, 4), clBlack);
    // (0, 0) lies left of the line's start, so it is reached only by the start cap, whose half
    // width is 2^29.
    EXPECT_EQ(c.Pixel(0, 0), clBlack);
}

} // namespace
