/*
 * Paints rulers off real, exposed widgets and reads the result back pixel by pixel or against
 * golden images, then drives a scroll box's vertical bar model and compares its position, its
 * events and the visible bar. The ruler tests feed unit, scale and offset through one helper
 * before each grab, so an expected tick can be worked out from those three values. The scroll bar
 * tests listen on the box's OnChange, which is where the model announces a changed position.
 */
#include "platform/graphics/colors.h"
#include "zivurozuzidev/preview/controls/designer_ruler.h"
#include "zivurozuzidev/preview/controls/scroll_box.h"

#include "golden_image.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

// Rulers count in the report's unit at the page's zoom and scroll; the
// scroll bar models clamp and report their positions.
namespace {

using namespace zivurozuzidev;

const QColor Red(255, 0, 0);

// Resolved through the platform at each call, so the expectation follows the system palette
// instead of a fixed value.
QColor TextColour()
{
    return platform::ColorToQColor(platform::ColorToRGB(platform::clBtnText));
}

// TickLength takes a pixel of this colour as the end of a tick, or as no tick at all.
QColor StripColour()
{
    return platform::ColorToQColor(platform::ColorToRGB(platform::clWindow));
}

// The defaults are pixels, unscaled and unscrolled, which is what {} means in the case tables. The
// tables fill the fields by position, so their order matters.
struct TRulerSetup {
    TRMUnitType units = TRMUnitType::rmutScreenPixels;
    double scale = 1;
    int offset = 0;
};

// Sets all three values each time, so a ruler can be reused without a setting left over from the
// previous case.
QImage Rendered(TRMDesignerRuler& ruler, const TRulerSetup& setup)
{
    ruler.SetUnits(setup.units);
    ruler.SetScale(setup.scale);
    ruler.SetScrollOffset(setup.offset);
    return ruler.grab().toImage();
}

// The length of the tick at x of a horizontal ruler (its strip runs from 6
// to 6 above the foot), and its colour; 0 without one.
int TickLength(const QImage& image, int x, QColor* colour = nullptr)
{
    // At a height of 29 the count covers rows 6 to 22, so 17 is the longest tick it can report.
    int length = 0;
    while (6 + length < image.height() - 6 && image.pixelColor(x, 6 + length) != StripColour())
        ++length;
    // Without a tick the caller's colour is left untouched.
    if (colour != nullptr && length > 0)
        *colour = image.pixelColor(x, 6);
    return length;
}

TEST(DesignerRuler, TicksNumbersAndSpacingFollowUnitScaleAndOffset)
{
    TRMDesignerRuler ruler;
    ruler.resize(420, 29);
    ruler.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ruler));
    // A strip 17 high: full ticks 17, half ticks 8, the others 4.
    const struct {
        const char* what;
        TRulerSetup setup;
        // A column of the image, not a position in the report: at offset 250, column 50 shows
        // position 300. Fractional positions are rounded, so centimetre ticks 7.56 apart fall at 8
        // for the first, 23 for the third (22.68) and 38 for the fifth (37.8).
        int x;
        int length;
        bool red;
    } cases[] = {
        {"pixels: a tick every 10", {}, 10, 4, false},
        {"pixels: nothing between ticks", {}, 15, 0, false},
        {"pixels: half ticks every 50", {}, 50, 8, false},
        {"pixels: numbered red ticks every 100", {}, 100, 17, true},
        {"pixels: the tick at 0 is never drawn", {}, 0, 0, false},
        {"centimetres: 7.56 apart", {TRMUnitType::rmutCentimeters}, 8, 4, false},
        {"centimetres: the fifth is full", {TRMUnitType::rmutCentimeters}, 38, 17, true},
        {"centimetres: no half ticks", {TRMUnitType::rmutCentimeters}, 23, 4, false},
        {"centimetres: the tenth", {TRMUnitType::rmutCentimeters}, 76, 17, true},
        {"inches: a tenth of an inch", {TRMUnitType::rmutInches}, 10, 4, false},
        {"inches: half an inch", {TRMUnitType::rmutInches}, 48, 8, false},
        {"inches: one inch", {TRMUnitType::rmutInches}, 96, 17, true},
        {"scale 2 doubles the spacing", {TRMUnitType::rmutScreenPixels, 2}, 200, 17, true},
        {"scale 2: no tick at 100 any more", {TRMUnitType::rmutScreenPixels, 2}, 100, 8, false},
        {"offset 250: 300 is drawn at 50", {TRMUnitType::rmutScreenPixels, 1, 250}, 50, 17, true},
        {"offset 250: 250 is a half tick at 0", {TRMUnitType::rmutScreenPixels, 1, 250}, 0, 8, false},
    };
    for (const auto& c : cases) {
        const QImage image = Rendered(ruler, c.setup);
        QColor colour;
        EXPECT_EQ(TickLength(image, c.x, &colour), c.length) << c.what;
        // Where no tick is expected the colour was not filled in, so there is nothing to compare.
        if (c.length > 0) {
            EXPECT_EQ(colour, c.red ? Red : TextColour()) << c.what;
        }
    }
}

// The images cover the drawn figures and the vertical layout, which the tick measurements leave
// out.
TEST(DesignerRuler, NumbersInEachUnitMatchTheirGoldens)
{
    const struct {
        const char* golden;
        TRMRulerOrientationType orientation;
        TRulerSetup setup;
    } cases[] = {
        {"zz_preview/ruler_pixels", roHorizontal, {}},
        {"zz_preview/ruler_thousandths_10k", roHorizontal, {TRMUnitType::rmutMMThousandths}},
        {"zz_preview/ruler_centimetres_offset", roHorizontal, {TRMUnitType::rmutCentimeters, 1, 20}},
        {"zz_preview/ruler_vertical_inches", roVertical, {TRMUnitType::rmutInches, 1.5}},
    };
    for (const auto& c : cases) {
        TRMDesignerRuler ruler;
        ruler.SetOrientation(c.orientation);
        // Width and height swap with the orientation, so the ruler stays 29 thick and 300 long.
        ruler.resize(c.orientation == roHorizontal ? QSize(300, 29) : QSize(29, 300));
        ruler.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ruler));
        EXPECT_TRUE(testsupport::MatchesGolden(Rendered(ruler, c.setup), c.golden));
    }
}

TEST(DesignerRuler, OffsetsStayPositiveAndTheGuideInvertsOnlyItsStrip)
{
    TRMDesignerRuler ruler;
    ruler.SetScrollOffset(-5);
    EXPECT_EQ(ruler.ScrollOffset(), 0);
    // Scroll is relative: 30 and then -50 would give -20, which is held at 0.
    ruler.Scroll(30);
    ruler.Scroll(-50);
    EXPECT_EQ(ruler.ScrollOffset(), 0);

    ruler.resize(200, 29);
    ruler.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ruler));
    // The picture before the mouse arrives is the baseline for both guide positions.
    const QImage plain = ruler.grab().toImage();
    QTest::mouseMove(&ruler, QPoint(37, 20));
    EXPECT_EQ(ruler.Guide(), 37);
    QImage guided = ruler.grab().toImage();
    // 13 pixels from the strip's top, each the inverse of what lies below.
    for (int y = 0; y < 29; ++y) {
        // Rows 6 to 18 must be inverted channel by channel. The remaining rows must equal the
        // baseline, including 19 to 22, which still belong to the strip.
        QColor expected = plain.pixelColor(37, y);
        if (y >= 6 && y < 6 + 13)
            expected = QColor(255 - expected.red(), 255 - expected.green(), 255 - expected.blue());
        EXPECT_EQ(guided.pixelColor(37, y), expected) << "row " << y;
    }
    // Moving the guide has to restore the column it leaves as well as invert the new one.
    QTest::mouseMove(&ruler, QPoint(60, 20));
    guided = ruler.grab().toImage();
    EXPECT_EQ(guided.pixelColor(37, 10), plain.pixelColor(37, 10)) << "the old guide is gone";
    EXPECT_NE(guided.pixelColor(60, 10), plain.pixelColor(60, 10));

    // A hidden ruler keeps its guide where it was.
    ruler.hide();
    ruler.SetGuides(90);
    EXPECT_EQ(ruler.Guide(), 60);
}

TEST(ScrollBarModel, PositionsAreClampedSnappedAndReported)
{
    TRMScrollBox box;
    TRMScrollBar& bar = *box.VertScrollBar();
    QList<int> reported;
    // The position is read inside the handler, so the model must have stored the new value before
    // it raises the event.
    box.OnChange = [&reported](TRMScrollBar* sender, TRMScrollBarKind kind) {
        EXPECT_EQ(kind, rmsbVertical);
        reported << sender->Position();
    };
    // With a page of 30 the highest position is 100 - 30 = 70.
    bar.SetRange(100);
    bar.SetPageSize(30);
    // A tracked thumb drops to a multiple of this: 47 becomes 40, not the nearer 50. Line and page
    // steps are not snapped, as 3 and 28 show.
    bar.SetThumbValue(10);
    bar.SetSmallChange(3);
    bar.SetLargeChange(25);
    // The steps build on each other and must stay in order: from 0 a line gives 3, a page gives
    // 28, and a page back gives 3 again.
    const struct {
        const char* what;
        std::function<void()> act;
        int position;
        bool reported;
    } steps[] = {
        {"beyond the end: Range - PageSize", [&] { bar.SetPosition(90); }, 70, true},
        {"the same position again: no event", [&] { bar.SetPosition(70); }, 70, false},
        {"below 0", [&] { bar.SetPosition(-1); }, 0, true},
        {"a line down", [&] { bar.ScrollMessage(TRMScrollCode::LineDown); }, 3, true},
        {"a page down", [&] { bar.ScrollMessage(TRMScrollCode::PageDown); }, 28, true},
        {"a page up", [&] { bar.ScrollMessage(TRMScrollCode::PageUp); }, 3, true},
        {"the thumb at 47 snaps to 40", [&] { bar.ScrollMessage(TRMScrollCode::ThumbTrack, 47); }, 40, true},
        {"bottom: Range, limited", [&] { bar.ScrollMessage(TRMScrollCode::Bottom); }, 70, true},
        {"the end of scrolling does nothing", [&] { bar.ScrollMessage(TRMScrollCode::EndScroll); }, 70, false},
        {"top", [&] { bar.ScrollMessage(TRMScrollCode::Top); }, 0, true},
    };
    for (const auto& s : steps) {
        reported.clear();
        s.act();
        EXPECT_EQ(bar.Position(), s.position) << s.what;
        // Comparing the whole list also catches a second event for one change.
        EXPECT_EQ(reported, s.reported ? QList<int>{s.position} : QList<int>{}) << s.what;
        EXPECT_EQ(bar.Bar()->value(), s.position) << s.what;
    }
}

TEST(ScrollBarModel, AClickOnTheBarGoesThroughTheModel)
{
    TRMScrollBox box;
    box.resize(200, 200);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    TRMScrollBar& bar = *box.VertScrollBar();
    bar.SetRange(1000);
    bar.SetPageSize(100);
    bar.SetSmallChange(20);
    int changes = 0;
    // Attached after the setup, so only the click is counted.
    box.OnChange = [&changes](TRMScrollBar*, TRMScrollBarKind) { ++changes; };
    QScrollBar* shown = bar.Bar();
    ASSERT_TRUE(shown->isVisible());
    // Three pixels above the foot of the bar, where the click is expected to act as one line down,
    // a step of 20.
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(shown->width() / 2, shown->height() - 3));
    EXPECT_EQ(bar.Position(), 20);
    // The widget and the model update each other, yet one click may raise only one event.
    EXPECT_EQ(changes, 1);

    // Nothing to scroll: the bar goes and the client takes its place.
    bar.SetRange(50);
    // A range of 50 fits within the page of 100, so the bar hides.
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(box.Client()->width(), box.contentsRect().width());
}

} // namespace
