/*
 * Checks rulers, colour and line-style pickers, a colour combo and a frame sample by the marks,
 * pixels and clicks they work with. Controls are sized by hand, then clicked at fixed points and
 * asked for their value, or painted into an image that is probed by pixel or matched with a golden
 * picture. The picker tests touch process-wide state, namely the swatch table, the tick of the
 * last popup close and the designer prompts, so a fixture prepares it around each test. A picker
 * closed by a click is freed by a deferred delete, and the tests send those events themselves
 * because no event loop runs.
 */
#include "golden_image.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/designer/workspace/rulers.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

using namespace vizadivive;
using platform::RGB;
using platform::TColor;

// Answers the colour dialog with a fixed colour, or cancels it.
class ColorPrompts : public TfrxDesignerPrompts {
public:
    bool ChooseColor(TColor& color) override
    {
        ++asked;
        if (!answer)
            return false;
        color = *answer;
        return true;
    }
    // Empty means cancel: ChooseColor then returns false and leaves the caller's colour as it was.
    std::optional<TColor> answer;
    int asked = 0;
};

// Keeps the process-wide swatch table as it was and the test's prompts in place.
class Pickers : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = SelectorColors();
        // Zero wipes the closing time left by an earlier test; a recent one would make the combo
        // ignore its first click.
        PopupCloseTick() = 0;
        // This passes the address of a fixture member, so TearDown has to unset it before the
        // fixture is destroyed.
        frxSetDesignerPrompts(&prompts);
    }
    void TearDown() override
    {
        SelectorColors() = saved;
        frxSetDesignerPrompts(nullptr);
    }

    // Six rows of eight swatches; entries 40 to 47 are the last row, which takes the custom
    // colours.
    std::array<TColor, 48> saved{};
    ColorPrompts prompts;
};

// Runs a paint callback on a white image of the given size. The canvas lets go of the image before
// it is returned, so the caller gets a finished picture with no painting still open on it.
QImage Paint(QSize size, const std::function<void(platform::TCanvas&)>& paint)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    paint(canvas);
    canvas.ReleaseDevice();
    return image;
}

} // namespace

TEST(Rulers, TicksAndLabelsFollowUnitsAndScale)
{
    struct Case {
        const char* what;
        TfrxRulerUnits units;
        double scale;
        std::set<int> lengths; // tick lengths that appear
        std::vector<TfrxRulerMark> firstLabels;
        // With 1 each big tick has its label; with 2 every second big tick is left without one.
        int smallestLabelGap; // in big periods
    };
    // The positions are rounded from the scaled unit: one centimetre is 37.7953 pixels, so 1 cm
    // lands at 38 and 2 cm at 76, and at 110% at 42 and 83. At 50% a big period is only about 19
    // pixels, too narrow for these labels, so the first one is "2", again at 38.
    const Case cases[] = {
        {"cm at 100%: half-cm ticks, no mm ticks",
         TfrxRulerUnits::ruCM,
         1,
         {4},
         {{38, 0, "1"}, {76, 0, "2"}, {113, 0, "3"}},
         1},
        {"cm at 110%: mm ticks appear", TfrxRulerUnits::ruCM, 1.1, {2, 4}, {{42, 0, "1"}, {83, 0, "2"}}, 1},
        {"cm at 50%: no half-cm ticks; wide labels every second cm", TfrxRulerUnits::ruCM, 0.5, {}, {{38, 0, "2"}}, 2},
        {"inches at 100%: all three lengths", TfrxRulerUnits::ruInches, 1, {2, 4}, {{96, 0, "1"}, {192, 0, "2"}}, 1},
        {"inches at 40%: small ticks go", TfrxRulerUnits::ruInches, 0.4, {4}, {{38, 0, "1"}, {77, 0, "2"}}, 1},
        {"pixels: labels every 100, middle ticks every 50",
         TfrxRulerUnits::ruPixels,
         1,
         {4},
         {{100, 0, "100"}, {200, 0, "200"}},
         1},
    };
    for (const Case& c : cases) {
        TfrxRuler ruler;
        ruler.resize(400, 20);
        ruler.SetUnits(c.units);
        ruler.SetScale(c.scale);
        // A made-up text width of 10 pixels per character keeps the label spacing independent of
        // the fonts installed.
        const auto marks = ruler.Marks([](const QString& t) { return 10 * int(t.size()); });
        std::set<int> lengths;
        std::vector<TfrxRulerMark> labels;
        // Length 0 marks a label and length 6 a big tick without one. The 6 is left out of the set
        // here and checked on its own below.
        for (const auto& m : marks) {
            if (m.Length == 0)
                labels.push_back(m);
            else if (m.Length != 6)
                lengths.insert(m.Length);
        }
        EXPECT_EQ(lengths, c.lengths) << c.what;
        // Must stop the test when labels are missing, as the loop below indexes them.
        ASSERT_GE(labels.size(), c.firstLabels.size()) << c.what;
        for (size_t i = 0; i < c.firstLabels.size(); ++i)
            EXPECT_EQ(labels[i], c.firstLabels[i]) << c.what << " label " << i;
        // Unlabelled big ticks keep their 6-pixel tick.
        const bool bigTicksUnlabelled =
            std::any_of(marks.begin(), marks.end(), [](const TfrxRulerMark& m) { return m.Length == 6; });
        EXPECT_EQ(bigTicksUnlabelled, c.smallestLabelGap > 1) << c.what;
    }
}

TEST(Rulers, NothingBeforeTheOffsetAndTheMarkerFollowsThePosition)
{
    TfrxRuler ruler;
    ruler.resize(300, 20);
    ruler.SetOffset(40);
    // A start of 20 with an offset of 40 would put the earliest marks at 20, so the check below
    // fails if marks before the offset are not dropped.
    ruler.SetStart(20);
    for (const auto& m : ruler.Marks([](const QString& t) { return 6 * int(t.size()); }))
        EXPECT_GE(m.Pos, 40);
    ruler.SetPosition(2.3);
    const QImage image = Paint({300, 20}, [&](platform::TCanvas& c) { ruler.PaintOn(c); });
    // The marker of 2.3 cm: 40 - 20 + Round(3.77953 × 23) = 107, from y 3 to 15.
    EXPECT_EQ(image.pixel(107, 3), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(107, 15), qRgb(0, 0, 0));
    // One pixel below its end the marker must be gone, which pins its length and not just its
    // place.
    EXPECT_NE(image.pixel(107, 16), qRgb(0, 0, 0));
}

TEST(Rulers, GoldenHorizontalAndVertical)
{
    TfrxRuler top;
    top.resize(260, 20);
    top.SetOffset(10);
    top.SetPosition(1.5);
    EXPECT_TRUE(testsupport::MatchesGolden(Paint(top.size(), [&](platform::TCanvas& c) { top.PaintOn(c); }),
                                           QStringLiteral("designer/ruler_cm_horizontal")));
    TfrxRuler left(Qt::AlignLeft);
    left.resize(20, 200);
    left.SetUnits(TfrxRulerUnits::ruInches);
    EXPECT_TRUE(testsupport::MatchesGolden(Paint(left.size(), [&](platform::TCanvas& c) { left.PaintOn(c); }),
                                           QStringLiteral("designer/ruler_inch_vertical")));
}

TEST_F(Pickers, CustomColorsFillTheLastRowAndTheOldestGoes)
{
    AddCustomColor(RGB(1, 2, 3));
    AddCustomColor(RGB(4, 5, 6));
    EXPECT_EQ(SelectorColors()[40], RGB(1, 2, 3));
    EXPECT_EQ(SelectorColors()[41], RGB(4, 5, 6));
    EXPECT_EQ(SelectorColors()[42], platform::clBtnFace);

    const auto before = SelectorColors();
    AddCustomColor(RGB(255, 0, 0));
    AddCustomColor(RGB(4, 5, 6));
    EXPECT_EQ(SelectorColors(), before) << "a colour already in the table adds nothing";

    // Seven more colours after the two above make nine for eight places. RGB(1, 2, 3) falls out,
    // RGB(4, 5, 6) moves down to entry 40, and the new ones with red 10 to 16 fill entries 41 to
    // 47.
    for (int i = 0; i < 7; ++i)
        AddCustomColor(RGB(10 + i, 0, 0));
    EXPECT_EQ(SelectorColors()[40], RGB(4, 5, 6)) << "the ninth colour drops the oldest";
    EXPECT_EQ(SelectorColors()[46], RGB(15, 0, 0));
    EXPECT_EQ(SelectorColors()[47], RGB(16, 0, 0));
}

TEST_F(Pickers, ColorSelectorPicksASwatchOrAsksTheDialog)
{
    QWidget owner;
    owner.resize(40, 20);
    struct Case {
        const char* what;
        QPoint click;
        std::optional<TColor> dialog;
        TColor expected;
        bool changed;
    };
    // Swatches are 18 pixels apart, so (64, 28) is column 3 of row 1. An x of 150 gives 150 / 18 =
    // 8, one past the last column, and is held at 7. The six rows end at y 108, which puts y 125
    // on the "Other..." button.
    const Case cases[] = {
        {"row 1, column 3: red", {3 * 18 + 10, 18 + 10}, {}, RGB(255, 0, 0), true},
        {"entry 0: no colour", {12, 12}, {}, platform::clNone, true},
        {"right of the last column counts as column 7", {150, 10}, {}, RGB(128, 0, 128), true},
        {"Other... confirmed", {70, 125}, RGB(7, 8, 9), RGB(7, 8, 9), true},
        {"Other... cancelled", {70, 125}, {}, RGB(1, 1, 1), false},
    };
    for (const Case& c : cases) {
        prompts.answer = c.dialog;
        QPointer<TfrxColorSelector> selector = TfrxColorSelector::Open(&owner);
        // A starting colour that no other case expects, so a cancelled dialog is seen to leave it
        // alone.
        selector->SetColor(RGB(1, 1, 1));
        int changes = 0;
        selector->OnColorChanged = [&](TfrxColorSelector*) { ++changes; };
        QPointer<TfrxPopupForm> form = selector->PopupForm();
        QTest::mouseClick(selector, Qt::LeftButton, {}, c.click);
        // The picker can still be read here although the click closed its form, since the deletion
        // waits for the events sent below.
        EXPECT_EQ(selector->Color(), c.expected) << c.what;
        EXPECT_EQ(changes, c.changed ? 1 : 0) << c.what;
        // A change closes the form by itself; after a cancelled dialog it stays open, and the test
        // has to delete it.
        if (c.changed) {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(form.isNull()) << c.what << ": the form closes and frees the picker";
        } else
            delete form.data();
    }
    EXPECT_EQ(SelectorColors()[40], RGB(7, 8, 9)) << "the dialog's colour joins the custom row";
}

TEST_F(Pickers, ComboIgnoresTheClickThatClosedItsPicker)
{
    TfrxColorComboBox combo;
    combo.resize(120, 22);
    combo.SetColor(RGB(0, 0, 255));
    combo.show();
    QTest::mouseClick(&combo, Qt::LeftButton, {}, {60, 10});
    QPointer<TfrxColorSelector> first = combo.OpenSelector();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->Color(), RGB(0, 0, 255));
    EXPECT_EQ(first->BtnCaption(), QStringLiteral("Other..."));

    // The press on the combo makes the open picker lose focus and close just before.
    first->PopupForm()->close();
    // Frees the first picker, so that OpenSelector below can only report a newly opened one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(&combo, Qt::LeftButton, {}, {60, 10});
    EXPECT_EQ(combo.OpenSelector(), nullptr);

    // Moves the last close 60 ticks into the past; the same click now counts as a fresh one and
    // opens the picker.
    PopupCloseTick() = frxTickCount() - 60;
    QTest::mouseClick(&combo, Qt::LeftButton, {}, {60, 10});
    ASSERT_NE(combo.OpenSelector(), nullptr);
    int changes = 0;
    combo.OnColorChanged = [&](TfrxColorComboBox*) { ++changes; };
    QTest::mouseClick(combo.OpenSelector(), Qt::LeftButton, {}, {2 * 18 + 10, 10});
    EXPECT_EQ(combo.Color(), platform::clBlack);
    EXPECT_EQ(changes, 1);
}

TEST(ColorCombo, ColorNamesLoseTheirPrefix)
{
    EXPECT_EQ(TfrxColorComboBox::ColorCaption(platform::clRed), QStringLiteral("Red"));
    // A colour without a name is written as blue, green, red in hex, so the parts 40, 80, FF come
    // out as FF8040.
    EXPECT_EQ(TfrxColorComboBox::ColorCaption(RGB(0x40, 0x80, 0xFF)), QStringLiteral("$FF8040"));
}

TEST_F(Pickers, LineSelectorRowsAndLineStyleList)
{
    struct Case {
        int y;
        int row;
    };
    // The numbers fit rows of 16 pixels starting at y 5: (20 - 5) / 16 = 0, (21 - 5) / 16 = 1 and
    // (85 - 5) / 16 = 5. Clicks above the first row or below the last are held at rows 0 and 5.
    const Case cases[] = {{0, 0}, {4, 0}, {20, 0}, {21, 1}, {52, 2}, {85, 5}, {200, 5}};
    QWidget owner;
    for (const Case& c : cases) {
        TfrxLineSelector* selector = TfrxLineSelector::Open(&owner);
        int changes = 0;
        selector->OnStyleChanged = [&](TfrxLineSelector*) { ++changes; };
        QTest::mouseClick(selector, Qt::LeftButton, {}, {40, c.y});
        EXPECT_EQ(selector->Style(), c.row) << "y " << c.y;
        EXPECT_EQ(changes, 1);
        // Frees the closed picker within the round, while the counter its handler refers to still
        // exists.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        TfrxLineStyleControl list;
        list.resize(100, 110);
        TfrxFrameStyle chosen = TfrxFrameStyle::fsSquare;
        list.OnStyleChanged = [&](TfrxLineStyleControl* s) { chosen = s->Style(); };
        QTest::mouseClick(&list, Qt::LeftButton, {}, {40, c.y});
        EXPECT_EQ(int(chosen), c.row) << "y " << c.y;
    }
}

TEST(FrameSample, SideZonesAndTheirToggle)
{
    TfrxFrameSampleControl sample;
    sample.resize(100, 80);
    struct Case {
        QPoint p;
        quint8 side;
    };
    const Case cases[] = {
        {{50, 10}, ftTop},  {{13, 6}, ftTop}, {{12, 10}, 0},       {{50, 5}, 0},  {{50, 70}, ftBottom}, {{50, 75}, 0},
        {{10, 40}, ftLeft}, {{10, 12}, 0},    {{90, 40}, ftRight}, {{95, 40}, 0}, {{50, 40}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sample.SideAt(c.p.x(), c.p.y()), c.side) << c.p.x() << "," << c.p.y();

    TfrxFrame frame;
    frame.SetTyp(ftLeft);
    sample.SetFrame(&frame);
    std::vector<std::pair<quint8, bool>> clicks;
    sample.OnFrameLineClicked = [&](quint8 side, bool state) { clicks.emplace_back(side, state); };
    QTest::mouseClick(&sample, Qt::LeftButton, {}, {50, 10});
    QTest::mouseClick(&sample, Qt::LeftButton, {}, {10, 40});
    QTest::mouseClick(&sample, Qt::LeftButton, {}, {50, 40});
    // The handler gets the state the side should take, the opposite of the frame's: top is off and
    // reports true, left is on and reports false. The click in the middle reports nothing.
    EXPECT_EQ(clicks, (std::vector<std::pair<quint8, bool>>{{ftTop, true}, {ftLeft, false}}));
}

TEST_F(Pickers, GoldenPickersAndFrameSample)
{
    QWidget owner;
    TfrxColorSelector* colors = TfrxColorSelector::Open(&owner);
    colors->Highlight(3 * 18 + 10, 18 + 10, false);
    EXPECT_TRUE(testsupport::MatchesGolden(Paint(colors->size(), [&](platform::TCanvas& c) { colors->PaintOn(c); }),
                                           QStringLiteral("designer/color_selector")));
    // Nothing was clicked, so the form is still open and has to be deleted by hand, together with
    // its picker.
    delete colors->PopupForm();

    TfrxLineSelector* lines = TfrxLineSelector::Open(&owner);
    // With rows of 16 pixels from y 5, y 40 highlights row 2.
    lines->Highlight(10, 40, true);
    EXPECT_TRUE(testsupport::MatchesGolden(Paint(lines->size(), [&](platform::TCanvas& c) { lines->PaintOn(c); }),
                                           QStringLiteral("designer/line_selector")));
    delete lines->PopupForm();

    TfrxFrameSampleControl sample;
    sample.resize(120, 90);
    TfrxFrame frame;
    frame.SetTyp(ftLeft | ftBottom);
    frame.SetWidth(2);
    sample.SetFrame(&frame);
    EXPECT_TRUE(testsupport::MatchesGolden(Paint(sample.size(), [&](platform::TCanvas& c) { sample.PaintOn(c); }),
                                           QStringLiteral("designer/frame_sample")));

    TfrxLineStyleControl list;
    list.resize(90, 104);
    list.SetStyle(TfrxFrameStyle::fsDot);
    EXPECT_TRUE(testsupport::MatchesGolden(Paint(list.size(), [&](platform::TCanvas& c) { list.PaintOn(c); }),
                                           QStringLiteral("designer/line_style_list")));
}
