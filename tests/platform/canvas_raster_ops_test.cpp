// Raster operations of the blits, the sixteen pen modes, transparent and
// stretched drawing, on a bitmap and on a device without pixels.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace platform;

namespace {

// Bit patterns that make every operation distinguishable.
constexpr quint32 D = 0xF0CCAA, S = 0x0FAACC, P = 0x3355F0;

// Builds a one-pixel opaque source, so that a blit yields exactly one combined value to compare.
QImage OnePixel(quint32 rgb)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, 0xFF000000u | rgb);
    return image;
}

// An operation and the colour it must leave, worked out with ordinary bit operators on D, S and P.
// Inverted terms are masked to 24 bits because ~ also sets the top byte.
struct TRopCase {
    TCopyMode Rop;
    quint32 Expected;
};

// For example, cmSrcAnd gives 0x0FAACC & 0xF0CCAA = 0x008888. In the last two rows the source
// selects bit by bit: ropPSDPxax takes the destination where S is 1 and the pattern where it is 0,
// and ropDSPDxax takes the pattern where S is 1 and the destination where it is 0.
const TRopCase kRops[] = {
    {cmSrcCopy, S},
    {cmSrcAnd, S& D},
    {cmSrcPaint, S | D},
    {cmSrcInvert, S ^ D},
    {cmSrcErase, S & ~D & 0xFFFFFF},
    {cmDstInvert, ~D & 0xFFFFFF},
    {cmPatCopy, P},
    {cmNotSrcCopy, ~S & 0xFFFFFF},
    {cmMergeCopy, P& S},
    {cmWhiteness, 0xFFFFFF},
    {cmBlackness, 0},
    {ropPSDPxax, (S & D) | (~S & P & 0xFFFFFF)},
    {ropDSPDxax, (S & P) | (~S & D & 0xFFFFFF)},
};

TEST(CanvasRasterOps, EachOperationCombinesDestinationSourceAndPattern)
{
    for (const TRopCase& c : kRops) {
        // A new bitmap for each operation, so no result becomes the next one's destination.
        TBitmap bitmap;
        bitmap.SetSize(1, 1);
        TCanvas& canvas = *bitmap.Canvas();
        canvas.SetPixel(0, 0, RgbToColor(D));
        // The solid brush colour serves as the pattern operand P.
        canvas.Brush()->SetColor(RgbToColor(P));
        canvas.BitBlt(0, 0, OnePixel(S), Rect(0, 0, 1, 1), c.Rop);
        EXPECT_EQ(ColorToRgb(canvas.Pixel(0, 0)) & 0xFFFFFF, c.Expected) << std::hex << c.Rop;
    }
}

TEST(CanvasRasterOps, ADeviceWithoutPixelsGetsTheResultComposedOverWhite)
{
    QImage page(2, 1, QImage::Format_RGB32);
    page.fill(0xFF000000u | D);
    {
        // The inner block destroys the canvas first and then the painter, so painting on the page
        // has ended before its pixels are read.
        QPainter painter(&page);
        TCanvas canvas;
        canvas.SetPainterDevice(&painter, TCanvasKind::ckPrinter);
        EXPECT_EQ(canvas.Kind(), TCanvasKind::ckPrinter);
        canvas.BitBlt(0, 0, OnePixel(S), Rect(0, 0, 1, 1), cmSrcAnd);
    }
    // S & white is S, 0x0FAACC. Had the page's own colour been combined, the pixel would be
    // 0x008888.
    EXPECT_EQ(page.pixel(0, 0) & 0xFFFFFF, S & 0xFFFFFF);
    EXPECT_EQ(page.pixel(1, 0) & 0xFFFFFF, D);
}

TEST(CanvasPenModes, SixteenModesOnPenAndDestination)
{
    const quint32 pen = 0x3355F0, dst = 0xF0CCAA;
    // Indexed by the numeric value of TPenMode, so the order must follow that enum. Entry 14, for
    // instance, is pen ^ dst = 0xC3995A. The top byte set by ~ is masked off in the comparison.
    const quint32 expected[16] = {0,          0xFFFFFF,     dst,        ~dst,        pen,       ~pen,
                                  pen | ~dst, pen & ~dst,   ~pen | dst, ~pen & dst,  pen | dst, ~(pen | dst),
                                  pen & dst,  ~(pen & dst), pen ^ dst,  ~(pen ^ dst)};
    for (int mode = 0; mode < 16; ++mode) {
        TBitmap bitmap;
        bitmap.SetSize(3, 1);
        TCanvas& canvas = *bitmap.Canvas();
        canvas.SetPixel(0, 0, RgbToColor(dst));
        canvas.Pen()->SetColor(RgbToColor(pen));
        canvas.Pen()->SetMode(TPenMode(mode));
        canvas.MoveTo(0, 0);
        // The end point is left out, so this line is exactly the one pixel at (0, 0).
        canvas.LineTo(1, 0);
        EXPECT_EQ(ColorToRgb(canvas.Pixel(0, 0)) & 0xFFFFFF, expected[mode] & 0xFFFFFF) << mode;
    }
}

TEST(CanvasPenModes, XorTwiceRestoresThePixels)
{
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.Brush()->SetColor(clTeal);
    // Only columns 0 to 3 are teal, so the outline crosses two different backgrounds and both must
    // come back.
    canvas.FillRect(Rect(0, 0, 4, 8));
    const QImage before = bitmap.ToImage();
    canvas.Pen()->SetMode(TPenMode::pmXor);
    canvas.Pen()->SetColor(clRed);
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    canvas.Rectangle(1, 1, 7, 7);
    // Without this check, a pen that draws nothing would pass the final comparison.
    EXPECT_NE(bitmap.ToImage(), before);
    canvas.Rectangle(1, 1, 7, 7);
    EXPECT_EQ(bitmap.ToImage(), before);
}

TEST(CanvasTransparency, TheTransparentColourIsLeftOut)
{
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, 0xFFFF00FFu);
    source.setPixel(1, 0, 0xFF0000FFu);
    TBitmap bitmap;
    bitmap.SetSize(2, 1);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.Brush()->SetColor(clGreen);
    canvas.FillRect(Rect(0, 0, 2, 1));
    // The fuchsia source pixel is skipped and leaves the green below it; the blue one is copied.
    canvas.DrawTransparent(Rect(0, 0, 2, 1), source, clFuchsia);
    EXPECT_EQ(canvas.Pixel(0, 0), clGreen);
    EXPECT_EQ(canvas.Pixel(1, 0), clBlue);
}

TEST(CanvasStretching, BlackOnWhiteKeepsBlackWhenShrinkingOneBitImages)
{
    QImage mono(4, 1, QImage::Format_Mono);
    mono.setColorTable({0xFF000000u, 0xFFFFFFFFu});
    mono.fill(1);
    // One black pixel, three white ones. Shrunk to a single pixel, BLACKONWHITE must keep the
    // black, while COLORONCOLOR keeps one source pixel, which must be a white one.
    mono.setPixel(0, 0, 0);
    for (TStretchMode mode : {TStretchMode::BLACKONWHITE, TStretchMode::COLORONCOLOR}) {
        TBitmap bitmap;
        bitmap.SetSize(1, 1);
        TCanvas& canvas = *bitmap.Canvas();
        canvas.SetStretchMode(mode);
        canvas.StretchBlt(Rect(0, 0, 1, 1), mono, Rect(0, 0, 4, 1), cmSrcCopy);
        EXPECT_EQ(canvas.Pixel(0, 0), mode == TStretchMode::BLACKONWHITE ? clBlack : clWhite) << int(mode);
    }
}

TEST(CanvasStretching, ColorOnColorIsNearestNeighbour)
{
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, 0xFFFF0000u);
    source.setPixel(1, 0, 0xFF0000FFu);
    TBitmap bitmap;
    bitmap.SetSize(4, 1);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.SetStretchMode(TStretchMode::COLORONCOLOR);
    // Each source pixel covers two columns, with no blended colour at the boundary between columns
    // 1 and 2.
    canvas.StretchBlt(Rect(0, 0, 4, 1), source, Rect(0, 0, 2, 1), cmSrcCopy);
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(3, 0), RGB(0, 0, 255));
}

// A picture drawn at its own size takes only the part of it in view: a part
// of the source, off the device's left edge, under a clip of two boxes
// whose bounding box holds pixels the clip does not.
TEST(CanvasStretching, APictureAtItsOwnSizeLandsPixelForPixelInsideTheClip)
{
    QImage source(10, 8, QImage::Format_RGB32);
    // Every source pixel gets its own colour, so a shift by one pixel in either direction shows:
    // (9, 7) becomes 0x907037.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            source.setPixel(x, y, 0xFF000000u | quint32(x * 0x100000 + y * 0x1000 + 0x37));
    TBitmap bitmap;
    bitmap.SetSize(12, 12);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.SetClipRegion(QRegion(0, 1, 4, 4) + QRegion(6, 6, 5, 5));
    // Source pixels (2, 1) to (9, 7) onto (-1, 2) to (6, 8).
    canvas.StretchBlt(Rect(-1, 2, 6, 9), source, Rect(2, 1, 9, 8), cmSrcCopy);
    const QRegion kept = QRegion(0, 1, 4, 4) + QRegion(6, 6, 5, 5);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // The right and bottom edges are exclusive, so the picture covers columns 0 to 5 and
            // rows 2 to 8. Within the clip that leaves columns 0 to 3 of rows 2 to 4; the second
            // box begins at column 6 and stays white.
            const bool drawn = kept.contains(QPoint(x, y)) && x < 6 && y >= 2 && y < 9;
            // The offsets are 2 - (-1) = 3 across and 1 - 2 = -1 down, so bitmap pixel (0, 2)
            // shows source pixel (3, 1). The source is read only where something is drawn, which
            // keeps these coordinates inside it.
            const TColor expected = drawn ? RgbToColor(source.pixel(x + 3, y - 1)) : clWhite;
            EXPECT_EQ(canvas.Pixel(x, y), expected) << x << ", " << y;
        }
}

TEST(CanvasClipping, DrawingStaysInsideTheClipRegion)
{
    TBitmap bitmap;
    bitmap.SetSize(6, 6);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.SetClipRect(Rect(2, 2, 4, 4));
    canvas.Brush()->SetColor(clBlack);
    canvas.FillRect(Rect(0, 0, 6, 6));
    int black = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            black += canvas.Pixel(x, y) == clBlack;
    // The clip leaves columns and rows 2 and 3, so 2 x 2 pixels are filled.
    EXPECT_EQ(black, 4);
    EXPECT_EQ(canvas.Pixel(2, 2), clBlack);
    EXPECT_EQ(canvas.Pixel(4, 4), clWhite);
}

// A clipped canvas leaves out the strokes that cannot reach its clip; a
// stroke that reaches in only with its cap, its join or a dash must still
// draw there exactly as on the canvas without the clip.
TEST(CanvasClipping, AStrokeReachingInFromOutsideDrawsAsWithoutTheClip)
{
    // When geometric is false, cap, join and dashes are ignored and the default pen ends apply.
    // The strokes stop just short of column 20: the square cap, for example, ends at 16.5 + 4.5 =
    // 21 and so inks column 20. The long line is 319 = 45 x 7 + 4 pixels, so it ends with a full
    // dash from 15 to 19, whose cap reaches in.
    const struct {
        const char* name;
        int width;
        bool geometric;
        TPenEndCap cap;
        TPenJoin join;
        std::vector<int> dashes;
        std::vector<TPoint> points;
    } cases[] = {
        {"a thin line ending on the clip's first column", 1, false, {}, {}, {}, {{0, 25}, {21, 25}}},
        {"a square cap", 9, true, TPenEndCap::pecSquare, TPenJoin::pjMiter, {}, {{0, 25}, {16, 25}}},
        {"a round cap", 7, false, {}, {}, {}, {{0, 25}, {17, 25}}},
        {"a sharp miter join", 6, true, TPenEndCap::pecFlat, TPenJoin::pjMiter, {}, {{0, 5}, {17, 25}, {0, 45}}},
        {"the last dash of a long line", 5, true, TPenEndCap::pecSquare, TPenJoin::pjMiter, {4, 3},
         {{-300, 22}, {19, 22}}},
    };
    const TRect clip = Rect(20, 20, 30, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&c](const TRect* within) {
            TBitmap bitmap;
            bitmap.SetSize(40, 50);
            TCanvas& canvas = *bitmap.Canvas();
            if (within != nullptr)
                canvas.SetClipRect(*within);
            if (c.geometric)
                canvas.Pen()->SetGeometric(c.cap, c.join, c.dashes);
            canvas.Pen()->SetWidth(c.width);
            // A join exists only between segments of one polyline, so the miter case has to go
            // through Polyline.
            if (c.points.size() == 2) {
                canvas.MoveTo(c.points[0].X, c.points[0].Y);
                canvas.LineTo(c.points[1].X, c.points[1].Y);
            } else {
                canvas.Polyline(c.points);
            }
            return bitmap.ToImage();
        };
        const QImage whole = draw(nullptr);
        const QImage clipped = draw(&clip);
        int reached = 0;
        for (int y = clip.Top; y < clip.Bottom; ++y)
            for (int x = clip.Left; x < clip.Right; ++x) {
                reached += whole.pixel(x, y) != 0xFFFFFFFFu;
                EXPECT_EQ(clipped.pixel(x, y), whole.pixel(x, y)) << x << ", " << y;
            }
        // Guards the case itself: a stroke that misses the clip would compare white with white and
        // pass.
        EXPECT_GT(reached, 0) << "the stroke does not reach the clip";
    }
}

TEST(CanvasFloodFill, SurfaceFillStopsAtOtherColours)
{
    TBitmap bitmap;
    bitmap.SetSize(6, 3);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.MoveTo(3, 0);
    // The end point is outside the bitmap, so rows 0 to 2 are all black and the fill has no gap
    // through which to reach column 4.
    canvas.LineTo(3, 3);
    canvas.Brush()->SetColor(clRed);
    // fsSurface spreads over connected pixels of the given colour, here white, and stops at any
    // other.
    canvas.FloodFill(0, 0, clWhite, TFloodFillStyle::fsSurface);
    EXPECT_EQ(canvas.Pixel(2, 2), clRed);
    EXPECT_EQ(canvas.Pixel(3, 1), clBlack);
    EXPECT_EQ(canvas.Pixel(4, 1), clWhite);
}

} // namespace
