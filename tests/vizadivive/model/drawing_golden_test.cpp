// Golden drawings of fills, frames and text. Each case is a small named
// function that draws in document units scaled by k, rendered on every output:
// a 96-dpi bitmap at scale 1 and 1.5, a 600-dpi printer-kind bitmap, and a
// metafile recorded at 96 dpi and played back onto a bitmap. The images are
// tests/data/golden/vd_drawing/<case>_<output>.png.
#include "vizadivive/model/texts/draw_text.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/frame.h"

#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vizadivive;
using platform::TCanvas;

namespace {

// C is a reference, so the canvas has to outlive the TOut; the tests pass a temporary TOut
// straight into Draw while the canvas is still alive.
struct TOut {
    TCanvas& C;
    double K; // device pixels per document unit
    // Rounds to the nearest pixel, and in the default rounding mode a tie goes to the even number:
    // at K 1.5, S(3) is 4 (from 4.5) and S(5) is 8 (from 7.5).
    int S(double v) const { return int(std::lrint(v * K)); }
};

// Name becomes both the golden image's file name and the test's name suffix, so it has to be
// unique. Width and Height are document units and must enclose all that Draw paints, as anything
// beyond them is cut off the image.
struct TDrawingCase {
    const char* Name;
    int Width;
    int Height;
    std::function<void(const TOut&)> Draw;
};

void FillAt(const TOut& o, const TfrxCustomFill& fill, double x, double y, double w, double h)
{
    fill.Draw(o.C, o.S(x), o.S(y), o.S(x + w), o.S(y + h), o.K, o.K);
}

void Fills(const TOut& o)
{
    TfrxBrushFill solid;
    solid.SetBackColor(platform::clYellow);
    FillAt(o, solid, 4, 4, 40, 30);
    TfrxBrushFill hatch;
    hatch.SetStyle(platform::TBrushStyle::bsCross);
    hatch.SetForeColor(platform::clBlue);
    FillAt(o, hatch, 48, 4, 40, 30);
    TfrxBrushFill both;
    both.SetBackColor(platform::clAqua);
    both.SetForeColor(platform::clRed);
    both.SetStyle(platform::TBrushStyle::bsDiagCross);
    FillAt(o, both, 92, 4, 40, 30);
    // Here i picks both the column and the hatch, so the second and fourth orientations
    // (foHorizontal and foHorizontalMirror) are the hatched ones. It starts again from 0 for the
    // gradients.
    int i = 0;
    for (TfrxGlassFillOrientation orient :
         {TfrxGlassFillOrientation::foVertical, TfrxGlassFillOrientation::foHorizontal,
          TfrxGlassFillOrientation::foVerticalMirror, TfrxGlassFillOrientation::foHorizontalMirror}) {
        TfrxGlassFill glass;
        glass.SetColor(0x804020);
        glass.SetOrientation(orient);
        glass.SetHatch(i % 2 == 1);
        FillAt(o, glass, 4 + 44 * i, 38, 40, 30);
        ++i;
    }
    i = 0;
    for (TfrxGradientStyle style :
         {TfrxGradientStyle::gsHorizontal, TfrxGradientStyle::gsVertical, TfrxGradientStyle::gsElliptic,
          TfrxGradientStyle::gsRectangle, TfrxGradientStyle::gsVertCenter, TfrxGradientStyle::gsHorizCenter}) {
        TfrxGradientFill gradient;
        gradient.SetStartColor(platform::clWhite);
        gradient.SetEndColor(0x0000C0);
        gradient.SetGradientStyle(style);
        // Four boxes to a row, 40 wide with a gap of 4. The fifth style (i = 4) wraps to x = 4, y
        // = 72 + 34 = 106 and ends at 136, inside the case's height of 140.
        FillAt(o, gradient, 4 + 44 * (i % 4), 72 + 34 * (i / 4), 40, 30);
        ++i;
    }
}

// Converts the two corners and not the size, so boxes that share an edge in document units share
// it in pixels too. At K 6.25 a box at x = 6 of width 22 runs from 38 (37.5) to 175; adding the
// rounded width 138 (137.5) to 38 would give 176.
void FrameAt(const TOut& o, const TfrxFrame& frame, double x, double y, double w, double h)
{
    frame.Draw(o.C, o.S(x), o.S(y), o.S(x + w), o.S(y + h), o.K, o.K);
}

void FrameStyles(const TOut& o)
{
    // The cast relies on the frame styles being numbered 0 to 7 without a gap. Styles go across
    // and widths 1 to 3 go down; the last box ends at 6 + 210 + 22 = 238 of 246.
    for (int s = 0; s < 8; ++s)
        for (int w = 1; w <= 3; ++w) {
            TfrxFrame frame;
            frame.SetTyp(15);
            frame.SetStyle(TfrxFrameStyle(s));
            frame.SetWidth(w);
            frame.SetColor(w == 2 ? platform::clNavy : platform::clBlack);
            FrameAt(o, frame, 6 + 30 * s, 6 + 24 * (w - 1), 22, 16);
        }
}

void FrameNeighbours(const TOut& o)
{
    // The sets cover sides that meet in one corner, a side on its own, two parallel sides that
    // never meet, and a closed frame (15 is all four side bits), because a line's ends depend on
    // which neighbours are drawn.
    const quint8 sides[] = {ftLeft | ftTop, ftRight | ftBottom, ftTop, ftLeft | ftRight, 15};
    int i = 0;
    for (TfrxFrameStyle style : {TfrxFrameStyle::fsSolid, TfrxFrameStyle::fsDouble}) {
        // Steps by 2, so just widths 1 and 3 are drawn. With two styles this makes four rows,
        // counted by i.
        for (int w = 1; w <= 3; w += 2) {
            int j = 0;
            for (quint8 typ : sides) {
                TfrxFrame frame;
                frame.SetTyp(typ);
                frame.SetStyle(style);
                frame.SetWidth(w);
                // Set on the line itself and not on the frame, whose SetColor would recolour all
                // four. The different colour shows which line lies on top where the bottom side
                // meets another.
                frame.BottomLine()->SetColor(platform::clRed);
                FrameAt(o, frame, 8 + 34 * j, 8 + 28 * i, 24, 18);
                ++j;
            }
            ++i;
        }
    }
    // No SetTyp call here: the shadow has to be drawn even when the frame has no sides. Both
    // shadow boxes start at x = 178, clear of the last column, which ends at 8 + 136 + 24 = 168.
    TfrxFrame shadowOnly;
    shadowOnly.SetDropShadow(true);
    shadowOnly.SetShadowColor(platform::clGray);
    FrameAt(o, shadowOnly, 178, 8, 24, 18);
    TfrxFrame shadowed;
    shadowed.SetTyp(15);
    shadowed.SetDropShadow(true);
    shadowed.SetShadowWidth(2);
    FrameAt(o, shadowed, 178, 40, 24, 18);
}

// One text object: its box in document units, drawn with the renderer.
struct TTextBox {
    // The cases fill these first five fields by position in a brace list, so their order must not
    // change; the fields after them keep their defaults until set by name.
    double x, y, w, h;
    QStringList text;
    TfrxHAlign hAlign = TfrxHAlign::haLeft;
    TfrxVAlign vAlign = TfrxVAlign::vaTop;
    int rotation = 0;
    bool wysiwyg = true;
    bool tags = false;
    QString fontName = QStringLiteral("Arial");
    double gap = 0;
    double lineSpacing = 2;
};

// Draws the silver outline first so that the text lies over it, which makes the alignment of the
// text within its box visible in the image.
void DrawBox(const TOut& o, const TTextBox& b)
{
    TfrxFrame outline;
    outline.SetTyp(15);
    outline.SetColor(platform::clSilver);
    FrameAt(o, outline, b.x, b.y, b.w, b.h);
    TfrxDrawText text;
    platform::TFont font;
    font.SetName(b.fontName);
    font.SetSize(10);
    text.SetFont(font);
    text.SetOptions(true, b.tags, false, false, true, b.wysiwyg, b.rotation);
    text.SetGaps(b.gap, 0, b.lineSpacing);
    const bool printer = o.C.Kind() == platform::TCanvasKind::ckPrinter;
    // The same box is given twice, in document units and in device pixels. The third scale follows
    // K on the screen kinds but stays 1 on a printer canvas, where the first two are 6.25.
    text.SetDimensions(o.K, o.K, printer ? 1 : o.K, {b.x, b.y, b.x + b.w, b.y + b.h},
                       {o.S(b.x), o.S(b.y), o.S(b.x + b.w), o.S(b.y + b.h)});
    text.SetText(b.text);
    text.DrawText(o.C, b.hAlign, b.vAlign);
}

// The first paragraph is far too long for a 96-unit box and has to wrap, which gives haBlock full
// lines to stretch.
const QStringList kParagraph = {QStringLiteral("The report designer lays text out once, at 600 dpi."),
                                QStringLiteral("Second paragraph ends here.")};

void TextAlignments(const TOut& o)
{
    int i = 0;
    for (TfrxHAlign align : {TfrxHAlign::haLeft, TfrxHAlign::haRight, TfrxHAlign::haCenter, TfrxHAlign::haBlock}) {
        // The factors are written as 100.0 and 84.0 because a brace list does not accept an int
        // variable expression for a double field.
        TTextBox b{4 + 100.0 * (i % 2), 4 + 84.0 * (i / 2), 96, 80, kParagraph};
        b.hAlign = align;
        b.gap = 12;
        DrawBox(o, b);
        ++i;
    }
}

void TextRotations(const TOut& o)
{
    // The four right angles, plus one slanted angle in each quadrant.
    const int rotations[] = {0, 30, 90, 150, 180, 210, 270, 330};
    int row = 0;
    for (TfrxVAlign v : {TfrxVAlign::vaTop, TfrxVAlign::vaBottom, TfrxVAlign::vaCenter}) {
        int col = 0;
        for (int rotation : rotations) {
            TTextBox b{4 + 60.0 * col, 4 + 60.0 * row, 56, 56, {QStringLiteral("Ab 文字"), QStringLiteral("2nd")}};
            b.rotation = rotation;
            b.vAlign = v;
            b.fontName = QStringLiteral("宋体");
            DrawBox(o, b);
            ++col;
        }
        ++row;
    }
}

void TextTags(const TOut& o)
{
    TTextBox tagged{4,
                    4,
                    200,
                    60,
                    {QStringLiteral("<b>Bold</b>, <i>italic</i>, <u>under</u> and <strike>struck</strike>;"),
                     QStringLiteral("H<sub>2</sub>O, x<sup>2</sup>, <font color=\"#C00000\">red</font>, "
                                    "<font color=blue>blue</font>, <nowrap>kept together here</nowrap>")}};
    tagged.tags = true;
    DrawBox(o, tagged);
    // Copies the box after it was drawn, so both boxes hold the same strings: once with the markup
    // interpreted, once with tags off. The second starts at 68, below the first, which ends at 64.
    TTextBox plain = tagged;
    plain.y = 68;
    plain.tags = false;
    plain.wysiwyg = false;
    DrawBox(o, plain);
}

// Each entry runs in four tests, so a new case needs four golden images.
const TDrawingCase kCases[] = {
    {"fills", 180, 140, Fills},
    {"frame_styles", 246, 76, FrameStyles},
    {"frame_neighbours", 212, 122, FrameNeighbours},
    {"text_alignments", 204, 172, TextAlignments},
    {"text_rotations", 484, 184, TextRotations},
    {"text_tags", 208, 132, TextTags},
};

// googletest finds this by the argument's namespace, so it has to stay beside TDrawingCase.
// Without it a failing test would print the raw bytes of the struct.
void PrintTo(const TDrawingCase& c, std::ostream* os)
{
    *os << c.Name;
}

class DrawingGolden : public ::testing::TestWithParam<TDrawingCase> {};

QImage OnBitmap(const TDrawingCase& g, double k)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(int(std::lrint(g.Width * k)), int(std::lrint(g.Height * k)));
    g.Draw(TOut{*bitmap.Canvas(), k});
    return bitmap.ToImage();
}

TEST_P(DrawingGolden, BitmapAtScale1)
{
    const TDrawingCase& g = GetParam();
    EXPECT_TRUE(testsupport::MatchesGolden(OnBitmap(g, 1), QStringLiteral("vd_drawing/%1_96").arg(g.Name)));
}

TEST_P(DrawingGolden, BitmapAtScale1_5)
{
    const TDrawingCase& g = GetParam();
    EXPECT_TRUE(testsupport::MatchesGolden(OnBitmap(g, 1.5), QStringLiteral("vd_drawing/%1_96x1.5").arg(g.Name)));
}

TEST_P(DrawingGolden, PrinterKindBitmapAt600Dpi)
{
    const TDrawingCase& g = GetParam();
    const double k = 600.0 / 96.0;
    platform::TBitmap bitmap;
    // Rounded in the same way as TOut::S: the 122 units of frame_neighbours give 762.5, so 762
    // rows.
    bitmap.SetSize(int(std::lrint(g.Width * k)), int(std::lrint(g.Height * k)));
    TCanvas& canvas = *bitmap.Canvas();
    // The kind has to be set before drawing, since DrawBox asks the canvas for it when it chooses
    // the text's scale.
    canvas.SetKind(platform::TCanvasKind::ckPrinter);
    canvas.SetDpi(600, 600);
    g.Draw(TOut{canvas, k});
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("vd_drawing/%1_600").arg(g.Name)));
}

TEST_P(DrawingGolden, RecordedAndReplayed)
{
    const TDrawingCase& g = GetParam();
    platform::TMetafile metafile;
    metafile.SetWidth(g.Width);
    metafile.SetHeight(g.Height);
    {
        // The block ends the life of the recording canvas before the metafile is played back
        // below.
        platform::TMetafileCanvas canvas(&metafile, 0);
        g.Draw(TOut{canvas, 1});
    }
    platform::TBitmap bitmap;
    bitmap.SetSize(g.Width, g.Height);
    // The target has the size of the recording, so playback is not scaled.
    metafile.Draw(*bitmap.Canvas(), {0, 0, g.Width, g.Height});
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("vd_drawing/%1_emf").arg(g.Name)));
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawingGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TDrawingCase>& info) {
                             // Puts the case's name in place of an index in the test's name;
                             // googletest accepts only letters, digits and underscores there.
                             return std::string(info.param.Name);
                         });

} // namespace
