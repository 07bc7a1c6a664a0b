/*
 * Checks how fills, frames and hyperlinks draw, copy, compare and save. Drawing is observed in
 * three ways: by reading pixels back from a white bitmap, by logging the pen's line segments on a
 * canvas without a device, and by counting the boxes filled on a 100 by 100 image. The text form
 * is checked through Diff, which writes the attributes that differ from a reference object, and
 * through the XML serializer in both directions. Colours are integers with red in the lowest byte,
 * so red is written as 255 and blue as 16711680. The tests share no objects, so they can run in
 * any order.
 */
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/hyperlink.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/model/xml/xml_serializer.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vizadivive;
using platform::TColor;

namespace {

// A white bitmap canvas of the given size.
struct TestBitmap {
    explicit TestBitmap(int w, int h) { bitmap.SetSize(w, h); }
    platform::TCanvas& Canvas() { return *bitmap.Canvas(); }
    TColor Pixel(int x, int y) { return bitmap.Canvas()->Pixel(x, y); }
    platform::TBitmap bitmap;
};

// A canvas without a device that logs the lines drawn on it.
class LineLog : public platform::TCanvas {
public:
    // Equality compares both ends and the width, so a line drawn from its other end is a different
    // segment, and comparing whole logs also fixes the order of drawing.
    struct Segment {
        platform::TPoint a, b;
        int width;
        friend bool operator==(const Segment&, const Segment&) = default;
    };
    void MoveTo(int x, int y) override { SetPenPos({x, y}); }
    void LineTo(int x, int y) override
    {
        // Logged before the pen moves: the start is where the last MoveTo or LineTo ended. With
        // the two statements swapped every segment would have zero length.
        lines.push_back({PenPos(), {x, y}, Pen()->Width()});
        SetPenPos({x, y});
    }
    std::vector<Segment> lines;
};

TEST(GradientFill, HorizontalRunsFromStartInStripZeroToEndInStrip255)
{
    // The box is 256 wide, so each of the 256 colour strips is one pixel column and column 128
    // holds red 128 (0x80).
    TestBitmap b(256, 4);
    TfrxGradientFill fill;
    fill.SetStartColor(0x000000);
    fill.SetEndColor(0x0000FF);
    fill.Draw(b.Canvas(), 0, 0, 256, 4, 1, 1);
    EXPECT_EQ(b.Pixel(0, 0), 0x000000);
    EXPECT_EQ(b.Pixel(255, 3), 0x0000FF);
    EXPECT_EQ(b.Pixel(128, 2), 0x000080);
    // The single colour that stands for the gradient is the middle of both ends, cut down: (0 +
    // 255) / 2 gives 127 (0x7F), one less than the pixel in column 128.
    EXPECT_EQ(fill.GetColor(), 0x00007F);
}

TEST(GradientFill, CentreStylesHaveTheStartColourAtBothEdges)
{
    TestBitmap b(20, 20);
    TfrxGradientFill fill;
    fill.SetStartColor(platform::clWhite);
    fill.SetEndColor(platform::clBlack);
    fill.SetGradientStyle(TfrxGradientStyle::gsVertCenter);
    fill.Draw(b.Canvas(), 0, 0, 20, 20, 1, 1);
    EXPECT_EQ(b.Pixel(5, 0), platform::clWhite);
    EXPECT_EQ(b.Pixel(5, 19), platform::clWhite);
    // Row 10 is the first of the lower half of 20 rows, where the gradient has reached the end
    // colour before it runs back.
    EXPECT_EQ(b.Pixel(5, 10), platform::clBlack);
}

// A box only partly on the device is drawn as the part of the whole box the
// device shows: the same pixels as on a device large enough for all of it.
// (The rectangle style's rings add up fractions from the box's position, so
// its pixels move with the box; it draws 256 rings whatever the size.)
TEST(GradientFill, StylesClippedToTheDeviceDrawTheSamePixels)
{
    for (const TfrxGradientStyle style :
         {TfrxGradientStyle::gsHorizontal, TfrxGradientStyle::gsVertical, TfrxGradientStyle::gsElliptic,
          TfrxGradientStyle::gsVertCenter, TfrxGradientStyle::gsHorizCenter}) {
        TfrxGradientFill fill;
        fill.SetStartColor(0x2040F0);
        fill.SetEndColor(0xF08010);
        fill.SetGradientStyle(style);
        TestBitmap part(60, 50);
        // The box 20..140 by 10..91 already leaves the 60 by 50 device on the right and at the
        // bottom; the clip also cuts into it on the left and at the top.
        part.Canvas().SetClipRect({25, 15, 60, 45});
        fill.Draw(part.Canvas(), 20, 10, 140, 91, 1, 1);
        TestBitmap whole(300, 300);
        // The same box, 120 by 81, moved by 100 on both axes so that it fits whole on the larger
        // bitmap. The loop adds the same 100 when it compares the 35 by 30 visible pixels.
        fill.Draw(whole.Canvas(), 120, 110, 240, 191, 1, 1);
        int differing = 0;
        for (int y = 15; y < 45; ++y)
            for (int x = 25; x < 60; ++x)
                differing += part.Pixel(x, y) != whole.Pixel(x + 100, y + 100);
        EXPECT_EQ(differing, 0) << "style " << int(style);
        // Pixel (22, 20) is inside the box but left of the clip's edge at 25, so it has to keep
        // the bitmap's white.
        EXPECT_EQ(part.Pixel(22, 20), platform::clWhite) << "style " << int(style) << " drew outside the clip";
    }
}

// A canvas on a small bitmap that counts the boxes filled on it.
class FillCount : public platform::TCanvas {
public:
    // Runs after the members are built, so the image exists when the canvas is attached to it.
    FillCount() { SetImageDevice(&image); }
    // Has to let go of the image here: members are destroyed before the base class, whose
    // destructor would otherwise still hold a device on a dead image.
    ~FillCount() override { ReleaseDevice(); }
    void FillRect(const platform::TRect& r) override
    {
        // Counts just the calls that reach this override; painting done by other means leaves the
        // count alone. The base call still paints, so pixels can be checked as well.
        ++fills;
        platform::TCanvas::FillRect(r);
    }
    QImage image{100, 100, QImage::Format_RGB32};
    int fills = 0;
};

// Boxes from damaged templates reach far past any device: drawing costs what
// the device shows, and nothing raises out of Draw.
TEST(GradientFill, HugeBoxesCostWhatTheDeviceShows)
{
    const struct {
        TfrxGradientStyle style;
        int x, y, x1, y1;
        // The centre styles may fill 2 * 101 = 202 boxes, a bound that follows the 100 visible
        // rows or columns and not the box's length of 100 million or more. The elliptic style has
        // a bound of 0, so it must paint without FillRect.
        int maxFills;
    } cases[] = {
        {TfrxGradientStyle::gsVertCenter, 0, -50'000'000, 100, 50'000'000, 2 * 101},
        {TfrxGradientStyle::gsHorizCenter, -1'000'000'000, 0, 1'000'000'000, 100, 2 * 101},
        {TfrxGradientStyle::gsElliptic, -19'950, -19'950, 20'050, 20'050, 0},
        {TfrxGradientStyle::gsElliptic, -1'000'000'000, -1'000'000'000, 1'000'000'000, 1'000'000'000, 0},
    };
    for (const auto& c : cases) {
        FillCount canvas;
        // A new QImage has undefined pixels until it is filled.
        canvas.image.fill(Qt::white);
        TfrxGradientFill fill;
        fill.SetStartColor(platform::clWhite);
        fill.SetEndColor(platform::clBlack);
        fill.SetGradientStyle(c.style);
        EXPECT_NO_THROW(fill.Draw(canvas, c.x, c.y, c.x1, c.y1, 1, 1)) << int(c.style);
        EXPECT_LE(canvas.fills, c.maxFills) << int(c.style);
        // The middle of each box lies on the device: the end colour is there.
        const int mx = int((qint64(c.x) + c.x1) / 2), my = int((qint64(c.y) + c.y1) / 2);
        // The middles of the present rows are (50, 0), (0, 50), (50, 50) and (0, 0), all on the
        // image. The guard keeps a row added later from reading a pixel that is not there.
        if (mx >= 0 && mx < 100 && my >= 0 && my < 100) {
            EXPECT_EQ(canvas.Pixel(mx, my), platform::clBlack) << int(c.style);
        }
    }
}

TEST(GlassFill, BlendSetsTheLightHalf)
{
    struct Case {
        double blend;
        // Blend moves the light half towards white and leaves the other half alone. At 0.5, 0x20
        // becomes 32 + 223 / 2 = 143.5, rounded to 144 (0x90); 0x40 and 0x60 become 0xA0 and 0xB0
        // in the same way.
        TColor top, bottom;
    } cases[] = {{0, 0x204060, 0x204060}, {1, platform::clWhite, 0x204060}, {0.5, 0x90A0B0, 0x204060}};
    for (const Case& c : cases) {
        TestBitmap b(10, 10);
        TfrxGlassFill fill;
        fill.SetColor(0x204060);
        fill.SetBlend(c.blend);
        fill.Draw(b.Canvas(), 0, 0, 10, 10, 1, 1);
        // Rows 1 and 8 lie well inside the two halves of the 10 rows, away from the join in the
        // middle.
        EXPECT_EQ(b.Pixel(3, 1), c.top) << c.blend;
        EXPECT_EQ(b.Pixel(3, 8), c.bottom) << c.blend;
    }
}

TEST(BrushFill, NoBackColourPaintsOnlyTheHatch)
{
    TestBitmap b(16, 16);
    TfrxBrushFill fill;
    // A new brush fill has neither a back colour nor a hatch, so drawing it must leave the bitmap
    // white.
    fill.Draw(b.Canvas(), 0, 0, 16, 16, 1, 1);
    EXPECT_EQ(b.Pixel(4, 4), platform::clWhite);
    fill.SetStyle(platform::TBrushStyle::bsCross);
    fill.SetForeColor(platform::clRed);
    fill.Draw(b.Canvas(), 0, 0, 16, 16, 1, 1);
    int red = 0, white = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const TColor c = b.Pixel(x, y);
            red += c == platform::clRed;
            white += c == platform::clWhite;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(white, red);
    // The 16 by 16 pixels are red or white and nothing else: the hatch lines are not blended with
    // the background.
    EXPECT_EQ(red + white, 256);
}

TEST(Fills, KindsAndAssign)
{
    for (TfrxFillType kind : {TfrxFillType::ftBrush, TfrxFillType::ftGradient, TfrxFillType::ftGlass})
        EXPECT_EQ(frxFillKindOf(frxNewFillOfKind(kind).get()), kind);
    // A number outside the known kinds gives a null pointer, so callers that take a kind from data
    // have to test the result.
    EXPECT_EQ(frxNewFillOfKind(TfrxFillType(7)), nullptr);
    EXPECT_EQ(TfrxGlassFill().Color(), 0x808080);

    TfrxBrushFill brush;
    brush.SetBackColor(platform::clRed);
    TfrxGradientFill gradient;
    // The classes differ, so the gradient must not take over the brush's red; its start colour is
    // still the default white. The copy between two brushes below does carry the colour.
    gradient.Assign(&brush);
    EXPECT_EQ(gradient.StartColor(), platform::clWhite);
    TfrxBrushFill copy;
    copy.Assign(&brush);
    EXPECT_EQ(copy.BackColor(), platform::clRed);
}

TEST(Fills, DiffWritesWhatDiffersInOrderAndEverythingAgainstAnotherKind)
{
    TfrxBrushFill plain;
    TfrxBrushFill brush;
    // clNone is the default back colour, so setting it again is no difference, and only Style is
    // written.
    brush.SetBackColor(platform::clNone);
    brush.SetStyle(platform::TBrushStyle::bsCross);
    EXPECT_EQ(brush.Diff(&plain, "Fill"), " Fill.Style=\"6\"");
    brush.SetForeColor(platform::clBtnFace);
    // Attributes come in the fill's fixed order, not in the order of the setters: ForeColor was
    // set last but stands before Style. A system colour has its top bit set and is written as a
    // negative number.
    EXPECT_EQ(brush.Diff(&plain, "Fill"), " Fill.ForeColor=\"-16777201\" Fill.Style=\"6\"");
    TfrxGradientFill gradient;
    // Against another kind of fill there is no common default to leave out, so even untouched
    // values are written; 536870911 is the default clNone.
    EXPECT_EQ(plain.Diff(&gradient, "Fill"), " Fill.BackColor=\"536870911\" Fill.ForeColor=\"0\" Fill.Style=\"0\"");
    EXPECT_EQ(gradient.Diff(&plain, "Fill"),
              " Fill.StartColor=\"16777215\" Fill.EndColor=\"0\" Fill.GradientStyle=\"0\"");
    TfrxGlassFill glass;
    EXPECT_EQ(glass.Diff(&plain, "Fill"),
              " Fill.Color=\"8421504\" Fill.Blend=\"0.5\" Fill.Hatch=\"0\" Fill.Orientation=\"1\"");
    TfrxGlassFill other;
    // Only the two changed values may appear; Color and Hatch equal those of the reference glass
    // and are left out.
    other.SetBlend(0.25);
    other.SetOrientation(TfrxGlassFillOrientation::foVerticalMirror);
    EXPECT_EQ(other.Diff(&glass, "Fill"), " Fill.Blend=\"0.25\" Fill.Orientation=\"2\"");
}

TEST(GlassFill, ColourRoundTripsThroughATemplate)
{
    const struct {
        TColor color;
        // 0x808080 is the default glass colour, so its text is empty, and reading that empty text
        // has to leave a new fill at the default.
        QString text;
    } cases[] = {{platform::clWhite, " Color=\"16777215\""}, {0x808080, ""}, {0x123456, " Color=\"1193046\""}};
    for (const auto& c : cases) {
        TfrxGlassFill fill;
        fill.SetColor(c.color);
        TfrxXMLSerializer writer(nullptr);
        EXPECT_EQ(writer.ObjToXML(&fill), c.text);
        TfrxGlassFill loaded;
        loaded.SetColor(platform::clRed);
        TfrxXMLSerializer reader(nullptr);
        TfrxGlassFill fresh;
        reader.XMLToObj(c.text, &fresh);
        EXPECT_EQ(fresh.Color(), c.color);
    }
}

TEST(Frame, FrameLevelValuesSetEveryLine)
{
    TfrxFrame frame;
    frame.LeftLine()->SetColor(platform::clBlue);
    // A frame-level setter overwrites the lines, so the blue given to the left line just before is
    // lost.
    frame.SetColor(platform::clRed);
    EXPECT_EQ(frame.LeftLine()->Color(), platform::clRed);
    frame.SetWidth(2);
    frame.SetStyle(TfrxFrameStyle::fsDot);
    for (TfrxFrameLine* l : {frame.LeftLine(), frame.TopLine(), frame.RightLine(), frame.BottomLine()}) {
        EXPECT_EQ(l->Width(), 2);
        EXPECT_EQ(l->Style(), TfrxFrameStyle::fsDot);
    }
    TfrxFrame copy;
    // Made after the frame-level calls, so the top line now deviates; Assign has to carry this
    // single line's colour over, not just the frame's.
    frame.TopLine()->SetColor(platform::clGreen);
    frame.SetTyp(ftLeft | ftTop);
    copy.Assign(&frame);
    EXPECT_EQ(copy.Typ(), ftLeft | ftTop);
    EXPECT_EQ(copy.TopLine()->Color(), platform::clGreen);
    EXPECT_EQ(copy.LeftLine()->Color(), platform::clRed);
}

TEST(Frame, LinesKeepTheirOwnValuesThroughATemplate)
{
    TfrxFrame frame;
    // Frame values go first and line values after them, because the frame's setters would reset
    // the lines. The saved text has the same order, so a reader that applies attributes in turn
    // ends with the lines' own values.
    frame.SetColor(platform::clRed);
    frame.SetTyp(15);
    frame.SetWidth(2);
    frame.LeftLine()->SetColor(platform::clBlue);
    frame.BottomLine()->SetWidth(3);
    TfrxXMLSerializer writer(nullptr);
    const QString text = writer.ObjToXML(&frame);
    EXPECT_EQ(text, " Color=\"255\" Typ=\"15\" Width=\"2\" LeftLine.Color=\"16711680\" BottomLine.Width=\"3\"");
    TfrxFrame loaded;
    TfrxXMLSerializer reader(nullptr);
    reader.XMLToObj(text, &loaded);
    EXPECT_EQ(loaded.LeftLine()->Color(), platform::clBlue);
    EXPECT_EQ(loaded.TopLine()->Color(), platform::clRed);
    EXPECT_EQ(loaded.BottomLine()->Width(), 3);
    // The right line has no attribute of its own in the text and takes the width 2 from the
    // frame's Width.
    EXPECT_EQ(loaded.RightLine()->Width(), 2);
}

TEST(Frame, DiffAfterAFrameChangeWritesOnlyDeviatingLines)
{
    struct Case {
        const char* name;
        std::function<void(TfrxFrame&)> change;
        QString diff;
    };
    const std::vector<Case> cases = {
        {"nothing", [](TfrxFrame&) {}, ""},
        {"colour", [](TfrxFrame& f) { f.SetColor(platform::clRed); }, " Frame.Color=\"255\""},
        {"colour, one line kept",
         [](TfrxFrame& f) {
             f.SetColor(platform::clRed);
             // Black is a line's default, yet it is written: once the frame is red, a line is
             // compared with the frame's new value and not with its own default.
             f.TopLine()->SetColor(platform::clBlack);
         },
         " Frame.Color=\"255\" Frame.TopLine.Color=\"0\""},
        {"one line only", [](TfrxFrame& f) { f.RightLine()->SetStyle(TfrxFrameStyle::fsDash); },
         " Frame.RightLine.Style=\"1\""},
        {"every frame value",
         [](TfrxFrame& f) {
             f.SetDropShadow(true);
             f.SetShadowColor(platform::clGray);
             // Differs from the reference by 0.00001, which counts as equal, so no ShadowWidth
             // appears in the expected text.
             f.SetShadowWidth(4.00001);
             // The two side bits are 4 and 8, written as Typ 12.
             f.SetTyp(ftTop | ftBottom);
             f.SetWidth(1.5);
             f.LeftLine()->SetWidth(1);
         },
         " Frame.DropShadow=\"1\" Frame.ShadowColor=\"8421504\" Frame.Typ=\"12\" Frame.Width=\"1.5\""
         " Frame.LeftLine.Width=\"1\""},
    };
    for (const Case& c : cases) {
        TfrxFrame reference;
        TfrxFrame frame;
        c.change(frame);
        EXPECT_EQ(frame.Diff(reference), c.diff) << c.name;
    }
}

// The shadow is a band right of the box from the shadow's width down and a
// band below it from the shadow's width across, whatever pen was left wide
// by earlier drawing.
TEST(Frame, ShadowWithoutSidesDrawsOnlyTheShadow)
{
    TestBitmap b(60, 40);
    // Leaves a wide pen behind on purpose: if the shadow were outlined with it, the pixels just
    // outside the bands would turn red.
    b.Canvas().Pen()->SetWidth(9);
    TfrxFrame frame;
    frame.SetDropShadow(true);
    frame.SetShadowWidth(2);
    frame.SetShadowColor(platform::clRed);
    frame.Draw(b.Canvas(), 10, 10, 50, 30, 1, 1);
    // For the box 10..50 by 10..30 and width 2, the right band covers x 50 and 51 from y 12, and
    // the lower band covers y 30 and 31 from x 12. The rows marked false lie one pixel beside
    // these bands or inside the box.
    const struct {
        int x, y;
        bool shadow;
    } pixels[] = {
        {50, 12, true},  {51, 29, true},  {50, 11, false}, {52, 20, false}, {53, 20, false}, {12, 30, true},
        {51, 31, true},  {11, 30, false}, {52, 31, false}, {30, 32, false}, {30, 29, false}, {49, 20, false},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(b.Pixel(p.x, p.y) == platform::clRed, p.shadow) << p.x << "," << p.y;
}

TEST(Frame, DoubleFrameOfWidthOneDrawsEightLinesWithOuterCornersMeeting)
{
    LineLog log;
    TfrxFrame frame;
    frame.SetStyle(TfrxFrameStyle::fsDouble);
    frame.SetTyp(15);
    frame.Draw(log, 10, 10, 50, 30, 1, 1);
    // The two lines of a side lie one pixel either way from the box's edge: the left edge at 10
    // gives 9 and 11. Outer lines run out to the outer corners (9 to 31), inner ones stop at the
    // inner corners (11 to 29).
    const std::vector<LineLog::Segment> expected = {
        {{9, 9}, {9, 31}, 1},   {{11, 11}, {11, 29}, 1}, // left: outer, inner
        {{51, 9}, {51, 31}, 1}, {{49, 11}, {49, 29}, 1}, // right
        {{9, 9}, {51, 9}, 1},   {{11, 11}, {49, 11}, 1}, // top
        {{9, 31}, {52, 31}, 1}, {{11, 29}, {50, 29}, 1}, // bottom reaches one pixel further on a broken frame
    };
    EXPECT_EQ(log.lines, expected);
}

TEST(Frame, SidesWithoutNeighboursAreShortenedByHalfTheWidth)
{
    LineLog log;
    TfrxFrame frame;
    frame.SetWidth(3);
    frame.SetTyp(ftLeft);
    frame.Draw(log, 10, 10, 50, 30, 1, 1);
    // A fatal check, because the next line reads the first element.
    ASSERT_EQ(log.lines.size(), 1u);
    // Half of width 3 is cut down to 1, so the line runs from 11 to 29 instead of 10 to 30. It is
    // still one segment, drawn with a pen of width 3.
    EXPECT_EQ(log.lines[0], (LineLog::Segment{{10, 11}, {10, 29}, 3}));
    EXPECT_FALSE(log.Pen()->Geometric());
}

TEST(Frame, DashedSidesAreParallelOnePixelLines)
{
    LineLog log;
    TfrxFrame frame;
    frame.SetStyle(TfrxFrameStyle::fsDash);
    frame.SetWidth(3);
    frame.SetTyp(ftTop);
    frame.Draw(log, 10, 10, 50, 30, 1, 1);
    // A dashed side of width 3 becomes three lines of width 1 at y 9, 10 and 11, centred on the
    // box's edge at 10. Their ends are not shortened, unlike those of a lone solid side.
    const std::vector<LineLog::Segment> expected = {{{10, 9}, {50, 9}, 1},
                                                    {{10, 10}, {50, 10}, 1},
                                                    {{10, 11}, {50, 11}, 1}};
    EXPECT_EQ(log.lines, expected);
}

TEST(Hyperlink, AssignVariablesPairsNamesAndValues)
{
    struct Case {
        const char* variable;
        const char* value;
        const char* separator;
        // Missing values repeat the last one, so C gets 2 from "1;2". A single name takes the
        // whole value unsplit, even with separators in it. An unknown name is skipped but uses up
        // its value: with "A|Z|C", C gets 3 and not 2.
        QString a, b, c;
    } cases[] = {
        {"A;B;C", "1;2", ";", "1", "2", "2"},      {"A;B", "7", ";", "7", "7", "old"},
        {"B", "x;y", ";", "old", "x;y", "old"},    {"A|Z|C", "1|2|3", "|", "1", "old", "3"},
        {"nosuch", "1", ";", "old", "old", "old"},
    };
    for (const Case& c : cases) {
        // New variables for each row, so "old" in the results means that the row left that
        // variable alone.
        TfrxVariables vars;
        for (const char* n : {"A", "B", "C"})
            vars.SetVariable(n, platform::Variant(QStringLiteral("old")));
        TfrxHyperlink link;
        link.SetReportVariable(c.variable);
        link.SetValue(c.value);
        link.SetValuesSeparator(c.separator);
        link.AssignVariables(vars);
        EXPECT_EQ(platform::VarToStr(vars.GetVariable("A")), c.a) << c.variable;
        EXPECT_EQ(platform::VarToStr(vars.GetVariable("B")), c.b) << c.variable;
        EXPECT_EQ(platform::VarToStr(vars.GetVariable("C")), c.c) << c.variable;
        // Assigning to an unknown name must not create the variable.
        EXPECT_EQ(vars.IndexOf("nosuch"), -1);
    }
}

TEST(Hyperlink, DiffAndStoredSeparator)
{
    TfrxHyperlink reference;
    TfrxHyperlink link;
    link.SetKind(TfrxHyperlinkKind::hkDetailPage);
    link.SetExpression("[A.x]");
    link.SetValue("a<b");
    link.SetValuesSeparator("|");
    // The expression is set but does not show up in the difference, although Assign copies it, as
    // checked below. The "<" in the value is escaped because this text goes straight into a
    // template.
    EXPECT_EQ(link.Diff(reference, "Hyperlink"),
              " Hyperlink.Kind=\"4\" Hyperlink.Value=\"a&#60;b\" Hyperlink.ValuesSeparator=\"|\"");
    TfrxXMLSerializer writer(nullptr);
    EXPECT_EQ(writer.ObjToXML(&reference), "");
    TfrxHyperlink copy;
    copy.Assign(&link);
    EXPECT_EQ(copy.Expression(), "[A.x]");
    EXPECT_EQ(copy.Diff(link, "Hyperlink"), "");
}

} // namespace
