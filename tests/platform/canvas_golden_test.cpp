// Golden drawings of the canvas: each case is a small named function drawn
// on a 96-dpi bitmap canvas and on a 600-dpi printer-kind bitmap canvas
// (coordinates scaled by the resolution), compared pixel for pixel with
// tests/data/golden/canvas/<case>_<dpi>.png. A third output records the case
// on a metafile canvas, writes it as EMF and as WMF, reads each back and
// plays it onto a 96-dpi bitmap, which must give the 96-dpi golden.
#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace platform;

namespace {

// Draws in 96-dpi units; S scales them to the canvas.
struct TScaled {
    TCanvas& C;
    // 1.0 at 96 dpi, 600 / 96 = 6.25 for the printer kind.
    double K;
    // Rounds to the nearest unit, halves to the even one by default: at 6.25, 5 gives 31 and 6
    // (37.5) gives 38. Equal inputs give equal results, so edges meant to meet still do.
    int S(double v) const { return int(std::lrint(v * K)); }
};

// Width and Height are in 96-dpi units. Name becomes part of both the golden's file name and the
// test's name, so renaming a case means renaming its images.
struct TGoldenCase {
    const char* Name;
    int Width;
    int Height;
    std::function<void(const TScaled&)> Draw;
};

void Shapes(const TScaled& d)
{
    TCanvas& c = d.C;
    c.Pen()->SetWidth(d.S(1));
    c.Brush()->SetColor(clYellow);
    c.Rectangle(d.S(4), d.S(4), d.S(40), d.S(30));
    c.Brush()->SetColor(clAqua);
    c.Ellipse(d.S(44), d.S(4), d.S(84), d.S(30));
    c.Brush()->SetColor(clLime);
    c.RoundRect(d.S(88), d.S(4), d.S(124), d.S(30), d.S(12), d.S(12));
    c.Brush()->SetColor(clFuchsia);
    // The last two points only give directions from the centre, here (22, 52): (40, 34) lies up to
    // the right at 45 degrees, (4, 52) straight left. Chord and Arc take theirs the same way.
    c.Pie(d.S(4), d.S(34), d.S(40), d.S(70), d.S(40), d.S(34), d.S(4), d.S(52));
    c.Brush()->SetColor(clSilver);
    c.Chord(d.S(44), d.S(34), d.S(84), d.S(70), d.S(84), d.S(52), d.S(44), d.S(40));
    c.Arc(d.S(88), d.S(34), d.S(124), d.S(70), d.S(124), d.S(52), d.S(88), d.S(52));
    const TPoint star[] = {{d.S(20), d.S(74)},
                           {d.S(30), d.S(106)},
                           {d.S(4), d.S(86)},
                           {d.S(36), d.S(86)},
                           {d.S(10), d.S(106)}};
    c.Brush()->SetColor(clRed);
    // The star's points are listed so that its edges cross. Under ALTERNATE the middle is enclosed
    // twice and stays unfilled.
    c.SetPolyFillMode(TFillMode::ALTERNATE);
    c.Polygon(star);
    const TPoint curve[] = {{d.S(44), d.S(100)}, {d.S(60), d.S(70)}, {d.S(90), d.S(120)}, {d.S(120), d.S(76)}};
    c.PolyBezier(curve);
}

void Pens(const TScaled& d)
{
    TCanvas& c = d.C;
    int y = 6;
    for (TPenStyle style :
         {TPenStyle::psSolid, TPenStyle::psDash, TPenStyle::psDot, TPenStyle::psDashDot, TPenStyle::psDashDotDot}) {
        // No width has been set yet, so these lines keep the pen's default at both resolutions,
        // unlike the ones below.
        c.Pen()->SetStyle(style);
        c.MoveTo(d.S(4), d.S(y));
        c.LineTo(d.S(124), d.S(y));
        y += 6;
    }
    c.Pen()->SetStyle(TPenStyle::psSolid);
    // y is 36 after the five styles, so the slanted lines start at 40, 52 and 64.
    for (int w : {2, 3, 5}) {
        c.Pen()->SetWidth(d.S(w));
        c.MoveTo(d.S(8), d.S(y + 4));
        c.LineTo(d.S(60), d.S(y + 16));
        y += 12;
    }
    c.Pen()->SetColor(clBlue);
    c.Pen()->SetWidth(d.S(4));
    for (TPenEndCap cap : {TPenEndCap::pecFlat, TPenEndCap::pecSquare, TPenEndCap::pecRound}) {
        c.Pen()->SetGeometric(cap, TPenJoin::pjMiter);
        // The enum's value picks the row, so renumbering TPenEndCap would move these lines and
        // break the goldens.
        c.MoveTo(d.S(74), d.S(40 + 12 * int(cap)));
        c.LineTo(d.S(120), d.S(40 + 12 * int(cap)));
    }
    // A dash of length 0 leaves just its round caps to see, which makes a row of dots. This is the
    // user pattern that keeps the case out of the WMF run.
    c.Pen()->SetGeometric(TPenEndCap::pecRound, TPenJoin::pjRound, {0, d.S(8)});
    c.MoveTo(d.S(74), d.S(84));
    c.LineTo(d.S(124), d.S(84));
    c.Pen()->SetCosmetic();
    c.Pen()->SetColor(clMaroon);
    c.Pen()->SetWidth(d.S(3));
    // An inside-frame outline, 3 units wide here, grows inwards and stays within the rectangle's
    // bounds.
    c.Pen()->SetStyle(TPenStyle::psInsideFrame);
    c.Brush()->SetStyle(TBrushStyle::bsClear);
    c.Rectangle(d.S(74), d.S(92), d.S(124), d.S(110));
}

void Hatches(const TScaled& d)
{
    TCanvas& c = d.C;
    c.Brush()->SetColor(clNavy);
    int i = 0;
    for (TBrushStyle style : {TBrushStyle::bsHorizontal, TBrushStyle::bsVertical, TBrushStyle::bsFDiagonal,
                              TBrushStyle::bsBDiagonal, TBrushStyle::bsCross, TBrushStyle::bsDiagCross}) {
        // Odd entries fill the gaps between hatch lines with yellow, even ones leave what is
        // beneath. The vertical, backward diagonal and diagonal cross hatches are thus the opaque
        // ones.
        c.SetBackgroundMode(i % 2 ? TBackgroundMode::bmOpaque : TBackgroundMode::bmTransparent);
        c.SetBackgroundColor(clYellow);
        c.Brush()->SetStyle(style);
        // Three to a row, squares of 36 in steps of 40: i = 4 lands at (44, 44).
        const int x = 4 + (i % 3) * 40, y = 4 + (i / 3) * 40;
        c.FillRect(Rect(d.S(x), d.S(y), d.S(x + 36), d.S(y + 36)));
        ++i;
    }
}

void Text(const TScaled& d)
{
    TCanvas& c = d.C;
    c.SetBackgroundMode(TBackgroundMode::bmTransparent);
    c.Font()->SetName(QStringLiteral("Arial"));
    // A negative height measures the characters without the leading above them: 13 pixels at 96
    // dpi are 9.75 points, the "10 pt" of the label.
    c.Font()->SetHeight(-d.S(13));
    c.TextOut(d.S(4), d.S(4), QStringLiteral("Arial 10 pt: Kelvora"));
    c.Font()->SetName(QStringLiteral("宋体"));
    c.Font()->SetStyle(fsBold | fsUnderline);
    c.TextOut(d.S(4), d.S(22), QStringLiteral("宋体 报表 Bold"));
    c.Font()->SetName(QStringLiteral("Times New Roman"));
    c.Font()->SetStyle(fsItalic | fsStrikeOut);
    c.Font()->SetColor(clRed);
    c.TextOut(d.S(4), d.S(40), QStringLiteral("Times italic"));
    c.Font()->SetStyle(0);
    c.Font()->SetColor(clBlack);
    c.Font()->SetName(QStringLiteral("Arial"));
    // The turned texts climb from their origin, so both start near the bottom edge.
    c.Font()->SetEscapement(900);
    c.TextOut(d.S(140), d.S(110), QStringLiteral("Up 90"));
    c.Font()->SetEscapement(300);
    c.TextOut(d.S(60), d.S(110), QStringLiteral("Slope 30"));
    c.Font()->SetEscapement(0);
    c.SetBackgroundMode(TBackgroundMode::bmOpaque);
    c.SetBackgroundColor(clAqua);
    // One advance for each of the six letters. Each is rounded by itself: 12 * 6.25 = 75, so the
    // word spans 450 at 600 dpi.
    std::vector<int> advances(6, d.S(12));
    c.ExtTextOut(d.S(4), d.S(58), 0, nullptr, QStringLiteral("SPREAD"), advances);
    // From here on x is the text's right end and y its baseline. The setting stays on the canvas,
    // so texts added after this one would be placed by it too.
    c.SetTextAlign(TA_RIGHT | TA_BASELINE);
    c.TextOut(d.S(156), d.S(90), QStringLiteral("right/baseline"));
}

void Blits(const TScaled& d)
{
    TCanvas& c = d.C;
    QImage checker(8, 8, QImage::Format_RGB32);
    // Squares of two pixels, white at the top left: (0, 0) is white, (2, 0) black.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker.setPixel(x, y, ((x / 2 + y / 2) % 2) ? 0xFF000000u : 0xFFFFFFFFu);
    // The modes below combine the checker with what is already there, so they need a coloured
    // ground: white inverted onto lime gives fuchsia, black leaves lime.
    c.Brush()->SetColor(clLime);
    c.FillRect(Rect(d.S(4), d.S(4), d.S(124), d.S(60)));
    int x = 4;
    for (TCopyMode rop : {cmSrcCopy, cmSrcAnd, cmSrcPaint, cmSrcInvert, cmSrcErase, ropPSDPxax}) {
        // The brush matters just to ropPSDPxax, which computes P ^ (S & (D ^ P)): white source
        // pixels keep the lime, black ones turn red.
        c.Brush()->SetColor(clRed);
        c.StretchBlt(Rect(d.S(x), d.S(8), d.S(x + 16), d.S(24)), checker, Rect(0, 0, 8, 8), rop);
        x += 20;
    }
    // The same enlargement in two modes. Height grows 8 to 26, a factor of 3.25, so source rows
    // cannot all be repeated equally often and the choice of pixels shows.
    c.SetStretchMode(TStretchMode::HALFTONE);
    c.StretchBlt(Rect(d.S(4), d.S(30), d.S(60), d.S(56)), checker, Rect(0, 0, 8, 8), cmSrcCopy);
    c.SetStretchMode(TStretchMode::COLORONCOLOR);
    c.StretchBlt(Rect(d.S(64), d.S(30), d.S(120), d.S(56)), checker, Rect(0, 0, 8, 8), cmSrcCopy);
    c.DrawTransparent(Rect(d.S(4), d.S(64), d.S(36), d.S(96)), checker, clWhite);
    // Drawn last because it combines with what is beneath: blue turns white to yellow, lime to
    // aqua and leaves black blue. The clear brush keeps the inside untouched.
    c.Pen()->SetMode(TPenMode::pmXor);
    c.Pen()->SetColor(clBlue);
    c.Pen()->SetWidth(d.S(3));
    c.Brush()->SetStyle(TBrushStyle::bsClear);
    c.Rectangle(d.S(40), d.S(20), d.S(110), d.S(90));
}

const TGoldenCase kCases[] = {
    {"shapes", 128, 124, Shapes}, {"pens", 128, 116, Pens},   {"hatches", 128, 84, Hatches},
    {"text", 160, 116, Text},     {"blits", 128, 100, Blits},
};

class CanvasGolden : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(CanvasGolden, BitmapAt96Dpi)
{
    const TGoldenCase& g = GetParam();
    TBitmap bitmap;
    bitmap.SetSize(g.Width, g.Height);
    g.Draw(TScaled{*bitmap.Canvas(), 1.0});
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("canvas/%1_96").arg(g.Name)));
}

TEST_P(CanvasGolden, PrinterKindBitmapAt600Dpi)
{
    const TGoldenCase& g = GetParam();
    const double k = 600.0 / 96.0;
    TBitmap bitmap;
    // Each case's size is a multiple of 4, so 6.25 gives whole pixels: 128 by 124 becomes 800 by
    // 775.
    bitmap.SetSize(int(std::lrint(g.Width * k)), int(std::lrint(g.Height * k)));
    TCanvas& canvas = *bitmap.Canvas();
    canvas.SetKind(TCanvasKind::ckPrinter);
    canvas.SetDpi(600, 600);
    g.Draw(TScaled{canvas, k});
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("canvas/%1_600").arg(g.Name)));
}

TEST_P(CanvasGolden, MetafileWrittenAndPlayedAt96Dpi)
{
    const TGoldenCase& g = GetParam();
    TMetafile metafile;
    metafile.SetWidth(g.Width);
    metafile.SetHeight(g.Height);
    {
        // The canvas is gone before the metafile is saved, so no recording is still open by then.
        TMetafileCanvas canvas(&metafile, 0);
        g.Draw(TScaled{canvas, 1.0});
    }
    // What WMF cannot express: user dash patterns (the "pens" case draws one).
    const bool flattenedInWmf = QByteArray(g.Name) == "pens";
    for (bool enhanced : {true, false}) {
        if (!enhanced && flattenedInWmf)
            continue;
        metafile.SetEnhanced(enhanced);
        // A fresh object, so that what is played has come through the written bytes.
        TMetafile back;
        back.LoadFromBytes(metafile.SaveToBytes());
        TBitmap bitmap;
        bitmap.SetSize(g.Width, g.Height);
        // The target has the size recorded, so playback is one to one. A wrong size read back
        // would rescale the drawing and miss the golden.
        bitmap.Canvas()->StretchDraw(Rect(0, 0, g.Width, g.Height), &back);
        // The image BitmapAt96Dpi uses: a new 96-dpi golden has to suit direct drawing and
        // playback alike.
        EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("canvas/%1_96").arg(g.Name)))
            << (enhanced ? "EMF" : "WMF");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TGoldenCase>& info) {
                             // Googletest accepts letters, digits and underscores here and wants
                             // each name once, so case names must keep to that.
                             return std::string(info.param.Name);
                         });

} // namespace
