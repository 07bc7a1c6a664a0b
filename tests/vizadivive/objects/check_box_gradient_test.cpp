/*
 * Draws check boxes and gradients into images and reads their values directly, without running a
 * report. Whole looks are compared with stored golden images, while single pixels and ink bounds
 * check the rules that a picture alone would not explain. The check box data test goes through
 * GetData() with a dataset callback or a script expression, and the last gradient test reads a
 * published property through the class information.
 */
#include "golden_image.h"
#include "object_drawing.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/variant.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/check_box_view.h"
#include "vizadivive/objects/gradient_view.h"
#include "vizadivive/script/script_languages.h"

#include <QImage>
#include <gtest/gtest.h>

// The check box and the gradient objects: the marks and lines each state
// draws, where the checked state comes from, and the colours the gradient
// styles give their edges, middle and slivers.
namespace {

using namespace vizadivive;
using objecttests::Inked;
using platform::Variant;

// --- check box ---------------------------------------------------------------------

struct TMark {
    // One look to draw: the checked flag picks which of the two styles is meant to show, and the
    // other is there to be ignored.
    bool checked;
    TfrxCheckStyle on;
    TfrxUncheckStyle off;
};

// Every look: the four checked styles, then the four unchecked ones.
const TMark kMarks[] = {
    {true, TfrxCheckStyle::csCross, TfrxUncheckStyle::usEmpty},
    {true, TfrxCheckStyle::csCheck, TfrxUncheckStyle::usEmpty},
    {true, TfrxCheckStyle::csLineCross, TfrxUncheckStyle::usEmpty},
    {true, TfrxCheckStyle::csPlus, TfrxUncheckStyle::usEmpty},
    {false, TfrxCheckStyle::csCheck, TfrxUncheckStyle::usEmpty},
    {false, TfrxCheckStyle::csCheck, TfrxUncheckStyle::usCross},
    {false, TfrxCheckStyle::csCheck, TfrxUncheckStyle::usLineCross},
    {false, TfrxCheckStyle::csCheck, TfrxUncheckStyle::usMinus},
};

TEST(CheckBox, EveryLookMatchesItsGoldenAtFrameWidthsZeroAndTwo)
{
    for (const double frameWidth : {0.0, 2.0}) {
        SCOPED_TRACE(frameWidth);
        // The boxes are owned here, while the drawing helper takes plain pointers. Both lists must
        // live until the image is drawn.
        std::vector<std::unique_ptr<TfrxCheckBoxView>> boxes;
        std::vector<TfrxView*> views;
        for (size_t i = 0; i < std::size(kMarks); ++i) {
            auto box = std::make_unique<TfrxCheckBoxView>(nullptr);
            // Boxes 30 wide stand 40 apart, so the eighth runs from 290 to 320 and fits the image
            // width of 340.
            box->SetBounds(10 + 40 * double(i), 10, 30, 30);
            box->SetChecked(kMarks[i].checked);
            box->SetCheckStyle(kMarks[i].on);
            box->SetUncheckStyle(kMarks[i].off);
            box->SetCheckColor(platform::clNavy);
            box->Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
            box->Frame()->SetWidth(frameWidth);
            // The plain pointer is taken first, because the move on the next line leaves box
            // empty.
            views.push_back(box.get());
            boxes.push_back(std::move(box));
        }
        const QImage image = objecttests::DrawViews(views, 340, 50);
        // Each frame width has its own golden, with the width as the suffix: w0 and w2.
        EXPECT_TRUE(testsupport::MatchesGolden(
            image, QStringLiteral("views/check_box_marks_w%1").arg(int(frameWidth))));
    }
}

TEST(CheckBox, GlyphsAreAsHighAsTheBoxCentredAndAtItsTop)
{
    for (const TfrxCheckStyle style : {TfrxCheckStyle::csCross, TfrxCheckStyle::csCheck}) {
        TfrxCheckBoxView box(nullptr);
        // The box is wider than it is high, so a mark sized by the height leaves room at the sides
        // and its centring can be seen.
        box.SetBounds(20, 20, 60, 40);
        box.SetCheckStyle(style);
        const QRect ink = Inked(objecttests::DrawViews({&box}, 120, 100));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRect(20, 20, 60, 40).contains(ink)) << "clipped to the box";
        // A sign of a 40-pixel font: most of the box's height, from near its top.
        EXPECT_GE(ink.height(), 20);
        EXPECT_LE(ink.top(), 20 + 12);
        // QRect's right edge is the last pixel inside, hence the +1. The sum of both edges is
        // twice the centre, 20 + 80 = 100 for this box, so a tolerance of 3 allows the mark to be
        // 1.5 pixels off.
        EXPECT_LE(std::abs((ink.left() + ink.right() + 1) - (20 + 80)), 3) << "centred across";
    }
}

TEST(CheckBox, CheckedComesFromTheFieldElseTheExpression)
{
    // The expressions are evaluated by the script engine, whose languages have to be registered
    // first.
    fsInitializeScriptLanguages();
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    auto* band = new TfrxMasterData(page);
    TfrxUserDataSet data(nullptr);
    data.Fields()->Add(QStringLiteral("paid"));
    Variant value;
    // The callback holds value by reference, so each case sets what the field returns by assigning
    // to it before GetData().
    data.OnGetValue = [&value](const QString&, Variant& v) { v = value; };
    // Except in the last case, the initial state is the opposite of the expected one, so a
    // GetData() that changed nothing would fail. The last case has neither source and must keep
    // what was set. Where field and expression are both given they disagree, False against 1 = 1,
    // which shows the one that wins.
    const struct {
        const char* name;
        bool bound;
        Variant field;
        const char* expression;
        bool initially;
        bool checked;
    } cases[] = {
        {"a Null field is unchecked", true, Variant::Null(), "", true, false},
        {"a true field", true, Variant(true), "", false, true},
        {"a number other than 0", true, Variant(5), "", false, true},
        {"the number 0", true, Variant(0), "", true, false},
        {"the text True", true, Variant(QStringLiteral("True")), "", false, true},
        {"the field wins over the expression", true, Variant(false), "1 = 1", true, false},
        {"a true expression", false, Variant(), "2 > 1", false, true},
        {"a false expression", false, Variant(), "2 < 1", true, false},
        {"neither keeps the literal", false, Variant(), "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is placed on a band of the report, which gives its expression a report to be
        // evaluated in.
        auto* box = new TfrxCheckBoxView(band);
        if (c.bound) {
            box->SetDataSet(&data);
            box->SetDataField(QStringLiteral("paid"));
        }
        box->SetExpression(QString::fromLatin1(c.expression));
        box->SetChecked(c.initially);
        value = c.field;
        box->GetData();
        EXPECT_EQ(box->Checked(), c.checked);
        // Deleting the box ends its link to the dataset before the next case and before the
        // dataset goes out of scope.
        delete box;
    }
}

TEST(CheckBox, NewBoxIsFiveMillimetresSquareAndCheckedWithACross)
{
    TfrxCheckBoxView box(nullptr);
    // Sizes are in pixels at 96 dpi, 3.77953 to the millimetre, so five millimetres are about
    // 18.9.
    EXPECT_NEAR(box.Width(), 5 * 3.77953, 1e-9);
    EXPECT_NEAR(box.Height(), 5 * 3.77953, 1e-9);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(box.CheckStyle(), TfrxCheckStyle::csCross);
    EXPECT_EQ(box.UncheckStyle(), TfrxUncheckStyle::usEmpty);
    EXPECT_EQ(box.CheckColor(), platform::clBlack);
}

// --- gradient ----------------------------------------------------------------------

TEST(Gradient, SixStylesMatchTheirGolden)
{
    const TfrxGradientStyle styles[] = {TfrxGradientStyle::gsHorizontal, TfrxGradientStyle::gsVertical,
                                        TfrxGradientStyle::gsElliptic,   TfrxGradientStyle::gsRectangle,
                                        TfrxGradientStyle::gsVertCenter, TfrxGradientStyle::gsHorizCenter};
    std::vector<std::unique_ptr<TfrxGradientView>> owned;
    std::vector<TfrxView*> views;
    for (size_t i = 0; i < std::size(styles); ++i) {
        auto view = std::make_unique<TfrxGradientView>(nullptr);
        // The six views fill a grid of three columns and two rows: the last one, i = 5, starts at
        // 230, 80 and ends at 330, 140, inside the image of 340 by 160.
        view->SetBounds(10 + 110 * double(i % 3), 10 + 70 * double(i / 3), 100, 60);
        view->SetStyle(styles[i]);
        // Colours keep red in the lowest byte and blue in the third: 0x00FFFF is full red and
        // green, 0x800000 is half blue.
        view->SetBeginColor(platform::TColor(0x00FFFF)); // yellow
        view->SetEndColor(platform::TColor(0x800000)); // navy
        // Views with an even index have no frame and the others have all four sides, so one golden
        // covers both ways of drawing.
        view->Frame()->SetTyp(i % 2 == 0 ? 0 : ftLeft | ftRight | ftTop | ftBottom);
        views.push_back(view.get());
        owned.push_back(std::move(view));
    }
    EXPECT_TRUE(testsupport::MatchesGolden(objecttests::DrawViews(views, 340, 160), QStringLiteral("views/gradient_styles")));
}

TEST(Gradient, EdgesMiddleAndSliversTakeTheirSteps)
{
    const QRgb white = qRgb(255, 255, 255), grey = qRgb(128, 128, 128);
    // Each case names one pixel and its colour. The one-way styles begin with the first colour at
    // 0 and reach the second at 255; the centred ones start from both edges and meet in the
    // middle, so of 100 rows 0 and 99 are white while 49 and 50 are grey.
    const struct {
        const char* name;
        TfrxGradientStyle style;
        int width, height;
        platform::TColor begin, end;
        QPoint at;
        QRgb colour;
    } cases[] = {
        {"left strip", TfrxGradientStyle::gsHorizontal, 256, 20, platform::clWhite, platform::clGray, {0, 5}, white},
        {"right strip", TfrxGradientStyle::gsHorizontal, 256, 20, platform::clWhite, platform::clGray, {255, 5}, grey},
        {"top row", TfrxGradientStyle::gsVertical, 20, 256, platform::clWhite, platform::clGray, {5, 0}, white},
        {"bottom row", TfrxGradientStyle::gsVertical, 20, 256, platform::clWhite, platform::clGray, {5, 255}, grey},
        {"row 0 from both edges", TfrxGradientStyle::gsVertCenter, 20, 100, platform::clWhite, platform::clGray,
         {5, 0}, white},
        {"row 99", TfrxGradientStyle::gsVertCenter, 20, 100, platform::clWhite, platform::clGray, {5, 99}, white},
        {"row 49", TfrxGradientStyle::gsVertCenter, 20, 100, platform::clWhite, platform::clGray, {5, 49}, grey},
        {"row 50", TfrxGradientStyle::gsVertCenter, 20, 100, platform::clWhite, platform::clGray, {5, 50}, grey},
        {"column 0", TfrxGradientStyle::gsHorizCenter, 100, 20, platform::clWhite, platform::clGray, {0, 5}, white},
        {"column 50", TfrxGradientStyle::gsHorizCenter, 100, 20, platform::clWhite, platform::clGray, {50, 5}, grey},
        // A sliver has no middle: it shows the begin colour.
        {"a row one pixel high", TfrxGradientStyle::gsVertCenter, 40, 1, platform::clBlue, platform::clRed, {20, 0},
         qRgb(0, 0, 255)},
        {"a column one pixel wide", TfrxGradientStyle::gsHorizCenter, 1, 40, platform::clBlue, platform::clRed,
         {0, 20}, qRgb(0, 0, 255)},
        // The high byte of a system colour is ignored: its bytes are the channels.
        {"a system colour's bytes", TfrxGradientStyle::gsHorizontal, 256, 20, platform::TColor(0x8000000F),
         platform::TColor(0x80000005), {0, 5}, qRgb(15, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxGradientView view(nullptr);
        view.SetBounds(0, 0, c.width, c.height);
        view.SetStyle(c.style);
        view.SetBeginColor(c.begin);
        view.SetEndColor(c.end);
        // Without a frame the outermost pixels belong to the gradient, and those are the ones most
        // cases look at.
        view.Frame()->SetTyp(0);
        const QImage image = objecttests::DrawViews({&view}, c.width, c.height);
        // QColor built from a QRgb ignores the alpha, so the comparison is about the three colour
        // channels.
        EXPECT_EQ(QColor(image.pixel(c.at)), QColor(c.colour));
    }
}

TEST(Gradient, ColorReadsTheMiddleStep)
{
    // The property is looked up by name in the class information and then read with GetOrd(), the
    // way generic code reads it. The view needs no size and no drawing, since the value follows
    // from the two colours.
    const platform::TPropInfo* color = TfrxGradientView::StaticClassInfo().FindProperty(QStringLiteral("Color"));
    ASSERT_NE(color, nullptr);
    // The middle is step 127 of 255, not an exact half: black to white gives MulDiv(127, 255, 255)
    // = 127, which is 7F and not 80 in each channel.
    const struct {
        platform::TColor begin, end;
        qint64 middle;
    } cases[] = {
        // 255 + MulDiv(127, -127, 255) = 255 - 63 in each channel.
        {platform::clWhite, platform::clGray, 0xC0C0C0},
        {platform::clBlack, platform::clWhite, 0x7F7F7F},
        // Red 15 + MulDiv(127, -10, 255) = 15 - 5; the high bytes are not read.
        {platform::TColor(0x8000000F), platform::TColor(0x80000005), 0x00000A},
    };
    for (const auto& c : cases) {
        TfrxGradientView view(nullptr);
        view.SetBeginColor(c.begin);
        view.SetEndColor(c.end);
        // The message prints the expected colour in hex, which also tells the cases apart when one
        // fails.
        EXPECT_EQ(color->GetOrd(view), c.middle) << std::hex << c.middle;
    }
}

} // namespace
