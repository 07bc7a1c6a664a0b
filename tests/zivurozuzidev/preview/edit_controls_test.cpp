/*
 * Drives the spin edit, spin button, flat edit and flat combo box through setters, Qt key and
 * mouse events, and pixels read back from painted images. The tables give each row a fresh
 * control, so no text, range or focus carries over from the row before. The longer tests keep one
 * control and depend on their order, since counters and click lists add up from step to step. Time
 * in the repeat test passes only through FakeRepeatTimer::Tick, and hover is set by enter and
 * leave events sent straight to the widget, so neither depends on a real clock or pointer.
 */
#include "platform/widgets/controls.h"
#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// The flat edit controls: the spin edit's values, typing and steps, the
// spin button's parts and repeat, and the frames of the flat edit and combo
// box as they are painted.
namespace {

using namespace zivurozuzidev;

// Text and value are checked apart because they can differ: the edit may show "abc" while Value()
// gives the minimum.
struct SpinEditCase {
    const char* name;
    std::function<void(TRMSpinEdit&)> act;
    const char* text;
    double value;
};

TEST(SpinEdit, ValuesReadAndShowByTypeRangeAndDecimals)
{
    // Returns a setter that holds its own copies of the bounds, so a row can write range(1,
    // 10)(e). The "no range" row shows that 0 and 0 together mean no limit: 15 stays 15.
    const auto range = [](double min, double max) {
        return [min, max](TRMSpinEdit& e) {
            e.SetMinValue(min);
            e.SetMaxValue(max);
        };
    };
    // A new edit works in whole numbers, so rows that need fractions switch the type first. Here
    // 2.5 becomes 2 and further down 7.75 becomes 8, which fits rounding to nearest with ties
    // going to the even number.
    const SpinEditCase cases[] = {
        {"new", [](TRMSpinEdit&) {}, "0", 0},
        {"above the range", [&](TRMSpinEdit& e) { range(1, 10)(e); e.SetValue(15); }, "10", 10},
        {"below the range", [&](TRMSpinEdit& e) { range(1, 10)(e); e.SetValue(-3); }, "1", 1},
        {"no range", [&](TRMSpinEdit& e) { range(0, 0)(e); e.SetValue(15); }, "15", 15},
        {"whole numbers round", [](TRMSpinEdit& e) { e.SetValue(2.5); }, "2", 2},
        {"two decimals",
         [](TRMSpinEdit& e) {
             e.SetValueType(rmvtFloat);
             // The value reads back as 3.14, not 3.14159: with two decimals shown, the digits that
             // are not displayed are gone from Value() too.
             e.SetValue(3.14159);
         },
         "3.14", 3.14},
        {"then none",
         [](TRMSpinEdit& e) {
             e.SetValueType(rmvtFloat);
             e.SetValue(3.14159);
             // Changing the decimals rewrites text that is already there: 3.14 turns into 3
             // without another SetValue.
             e.SetDecimal(0);
         },
         "3", 3},
        {"a minus alone", [](TRMSpinEdit& e) { e.setText("-"); }, "-", 0},
        {"empty", [](TRMSpinEdit& e) { e.setText(""); }, "", 0},
        {"no number reads the minimum",
         [&](TRMSpinEdit& e) {
             range(-7, 9)(e);
             e.setText("abc");
         },
         "abc", -7},
        {"no whole number",
         [&](TRMSpinEdit& e) {
             // In whole-number mode "1.5" does not count as a number, so the minimum is read
             // instead. That minimum is -7.5 and comes out as -7, cut toward zero; rounding would
             // have given -8.
             range(-7.5, 9)(e);
             e.setText("1.5");
         },
         "1.5", -7},
        {"reading does not clamp",
         [&](TRMSpinEdit& e) {
             // The range is applied by SetValue and on leaving the edit, not by Value(), so code
             // that reads during typing can get a number outside the bounds.
             range(1, 10)(e);
             e.setText("99");
         },
         "99", 99},
        {"to whole numbers",
         [](TRMSpinEdit& e) {
             e.SetValueType(rmvtFloat);
             e.SetValue(7.75);
             // The switch itself reformats the text, so the order matters: 7.75 is set while
             // fractions are allowed and only then rounded to 8.
             e.SetValueType(rmvtInteger);
         },
         "8", 8},
    };
    for (const SpinEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRMSpinEdit edit;
        c.act(edit);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(edit.Value(), c.value);
    }
    // AsInteger cuts the fraction off toward zero on both sides of it, unlike SetValue, which
    // rounds: 3.99 gives 3 and -3.99 gives -3.
    TRMSpinEdit edit;
    edit.SetValueType(rmvtFloat);
    edit.setText("3.99");
    EXPECT_EQ(edit.AsInteger(), 3);
    edit.setText("-3.99");
    EXPECT_EQ(edit.AsInteger(), -3);
}

TEST(SpinEdit, SwitchingToWholeNumbersRoundsTheIncrement)
{
    // The rounded step never drops below 1 here: 0.4 and 0.1 would round to 0, and a step of 0
    // would leave the buttons without effect.
    const struct {
        double increment;
        double rounded;
    } cases[] = {{0.4, 1}, {2.6, 3}, {1.5, 2}, {0.1, 1}};
    for (const auto& c : cases) {
        TRMSpinEdit edit;
        edit.SetValueType(rmvtFloat);
        // Set while the type is still float, so the fraction is there for the type switch on the
        // next line to round.
        edit.SetIncrement(c.increment);
        edit.SetValueType(rmvtInteger);
        EXPECT_DOUBLE_EQ(edit.Increment(), c.rounded) << c.increment;
    }
}

// Typing: each key goes through the character test; a refused key beeps
// and leaves the text alone.
TEST(SpinEdit, TypedCharactersPassTheCharacterTest)
{
    // Refused characters drop out and typing goes on after them: in "-12a.5" the a and the point
    // are lost, leaving -125. A float takes one point and one exponent, so "1.5.2" gives 1.52 and
    // the capital E in "2e5E1" is refused after the small one. The comma is refused as well.
    const struct {
        TRMValueType type;
        bool editorEnabled;
        const char* start;
        const char* typed;
        const char* text;
    } cases[] = {
        {rmvtInteger, true, "", "-12a.5", "-125"},
        {rmvtInteger, true, "", "1e3", "13"},
        {rmvtFloat, true, "", "1.5.2", "1.52"},
        {rmvtFloat, true, "", "2e5E1", "2e51"},
        {rmvtFloat, true, "", "+3,5", "+35"},
        {rmvtFloat, false, "7", "12", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TRMSpinEdit edit;
        edit.SetValueType(c.type);
        edit.setText(QString::fromUtf8(c.start));
        edit.SetEditorEnabled(c.editorEnabled);
        // Typed keys go in at the cursor, so it is put behind the starting text; the last row
        // would then show 712 if typing were not blocked.
        edit.setCursorPosition(edit.text().size());
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text));
    }
    // Characters past the 8-bit range are refused.
    TRMSpinEdit wide;
    // A new edit shows "0", so it is emptied first; an empty text afterwards then proves that
    // nothing was inserted.
    wide.setText("");
    // The event is built by hand with text but no key code, so that only the character itself can
    // decide whether it is accepted.
    QKeyEvent han(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
    QApplication::sendEvent(&wide, &han);
    EXPECT_EQ(wide.text(), "");

    // Without typing, backspace and delete change nothing either; the arrow
    // keys still step.
    TRMSpinEdit locked;
    locked.SetValue(5);
    locked.SetEditorEnabled(false);
    // Backspace needs a character before the cursor and Delete one after it. The cursor is moved
    // for each, otherwise the keys would have nothing to remove and the check would pass for the
    // wrong reason.
    locked.setCursorPosition(1);
    QTest::keyClick(&locked, Qt::Key_Backspace);
    locked.setCursorPosition(0);
    QTest::keyClick(&locked, Qt::Key_Delete);
    EXPECT_EQ(locked.text(), "5");
    QTest::keyClick(&locked, Qt::Key_Up);
    EXPECT_EQ(locked.text(), "6");
    // A point near the lower edge falls in the down part. The step from 6 to 5 shows that the
    // buttons, too, still work while typing is off.
    QTest::mouseClick(locked.UpDown(), Qt::LeftButton, {}, QPoint(3, locked.UpDown()->height() - 3));
    EXPECT_EQ(locked.text(), "5");
}

TEST(SpinEdit, StepsStayInRangeAndTellWhatChanged)
{
    TRMSpinEdit edit;
    edit.SetMinValue(0);
    edit.SetMaxValue(10);
    edit.SetValue(9);
    // The handlers are attached after the range and the starting value are set, so the counters
    // see only the steps made below.
    int changes = 0;
    QStringList clicks;
    edit.OnChange = [&] { ++changes; };
    edit.OnTopClick = [&] { clicks << "top"; };
    edit.OnBottomClick = [&] { clicks << "bottom"; };
    edit.SetIncrement(2);
    // From 9 a step of 2 would reach 11, so it is cut to the maximum of 10. That is still a
    // change, and it marks the text as modified just as typing does.
    QTest::mouseClick(edit.UpDown(), Qt::LeftButton, {}, QPoint(3, 2));
    EXPECT_EQ(edit.text(), "10");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(edit.isModified());
    // At the top the text stays and no change is told, but the click is.
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "10");
    EXPECT_EQ(changes, 1);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.text(), "8");
    EXPECT_EQ(changes, 2);
    // The second "top" comes from the key press at the maximum: the click handlers run for a step
    // that changes nothing, while OnChange does not.
    EXPECT_EQ(clicks, QStringList({"top", "top", "bottom"}));

    // Arrow keys off: the keys move the cursor, not the value.
    edit.SetArrowKeys(false);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "8");
    // A read-only edit does not step.
    edit.setReadOnly(true);
    QTest::mouseClick(edit.UpDown(), Qt::LeftButton, {}, QPoint(3, 2));
    EXPECT_EQ(edit.text(), "8");
    // Still 2, from 9 to 10 and from 10 to 8; neither the arrow key nor the click on the read-only
    // edit added a change.
    EXPECT_EQ(changes, 2);
}

// Leaving the edit with text that is no number shows the number it held
// before, rather than the lower bound; a number out of range goes to the
// bound; Enter does the same before the dialog's button reads it.
TEST(SpinEdit, LeavingTheEditKeepsTheLastNumber)
{
    // "1e9" is a valid float, so it goes to the bound 50 rather than back to 2.5. A corrected
    // number is written with two decimals, but one in range keeps its typed form: "12.5" does not
    // become "12.50". Empty text stays empty and reads 0.
    const struct {
        const char* typed;
        const char* shown;
        double value;
    } cases[] = {
        {"abc", "2.50", 2.5},  {"1-2", "2.50", 2.5}, {"1e9", "50.00", 50},
        {"-70", "-50.00", -50}, {"12.5", "12.5", 12.5}, {"", "", 0},
    };
    for (bool byEnter : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (byEnter ? " enter" : " focus"));
            QWidget window;
            // The window owns both edits and deletes them at the end of the row. The second edit
            // exists only to take the focus away from the first.
            auto* edit = new TRMSpinEdit(&window);
            auto* other = new TRMSpinEdit(&window);
            other->move(0, 40);
            edit->SetValueType(rmvtFloat);
            edit->SetMinValue(-50);
            edit->SetMaxValue(50);
            // This is the number that unreadable text falls back to; setText below replaces the
            // shown text but not this remembered value.
            edit->SetValue(2.5);
            window.show();
            // Qt sends focus events to widgets of the active window, so without this neither
            // setFocus call would be noticed.
            QApplication::setActiveWindow(&window);
            edit->setFocus();
            edit->setText(QString::fromUtf8(c.typed));
            if (byEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                other->setFocus();
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
            EXPECT_DOUBLE_EQ(edit->Value(), c.value);
        }
    }
}

TEST(SpinButton, TheDiagonalSplitsTheButton)
{
    // The rows fit one rule: a point belongs to the top part while x / width + y / height is at
    // most 1. For 40 by 10, the point (36, 1) gives 0.9 + 0.1 and is top, while (36, 2) gives 1.1
    // and is bottom. Points on the line itself count as top.
    const struct {
        int width, height, x, y;
        TRMSpinButtonState part;
    } cases[] = {
        {20, 20, 1, 1, rmsbTopDown},     {20, 20, 18, 18, rmsbBottomDown}, {20, 20, 10, 10, rmsbTopDown},
        {20, 20, 10, 11, rmsbBottomDown}, {20, 20, 2, 17, rmsbTopDown},     {20, 20, 3, 18, rmsbBottomDown},
        {40, 10, 20, 5, rmsbTopDown},     {40, 10, 20, 6, rmsbBottomDown},  {40, 10, 36, 1, rmsbTopDown},
        {40, 10, 36, 2, rmsbBottomDown},  {40, 10, 4, 9, rmsbTopDown},      {40, 10, 0, 10, rmsbTopDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        TRMSpinButton button;
        button.resize(c.width, c.height);
        EXPECT_EQ(button.PartAt(QPoint(c.x, c.y)), c.part);
    }
}

// A clock the test moves itself.
class FakeRepeatTimer : public TRMRepeatTimer {
public:
    void Start(int milliseconds) override
    {
        interval = milliseconds;
        active = true;
    }
    void Stop() override { active = false; }
    bool Active() const override { return active; }
    int Interval() const override { return interval; }
    // Fires at most once per call and only while started, so a tick after Stop is silent; the test
    // relies on this to show that a release ends the repeat.
    void Tick()
    {
        if (active && OnTimer)
            OnTimer();
    }
    int interval = 0;
    bool active = false;
};

TEST(SpinButton, HeldPartsRepeatAfter400ThenEvery100Milliseconds)
{
    TRMSpinButton button;
    auto timer = std::make_unique<FakeRepeatTimer>();
    // The plain pointer is taken before ownership moves to the button, since timer is empty after
    // the move. It is usable as long as the button keeps this timer.
    FakeRepeatTimer* clock = timer.get();
    button.SetRepeatTimer(std::move(timer));
    QStringList clicks;
    button.OnTopClick = [&] { clicks << "top"; };
    button.OnBottomClick = [&] { clicks << "bottom"; };
    button.show();

    // The press clicks once by itself, before any tick. With the two ticks below that makes three
    // clicks; the first tick also shortens the wait from 400 to 100.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(clicks, QStringList({"bottom"}));
    EXPECT_EQ(button.Down(), rmsbBottomDown);
    EXPECT_EQ(clock->interval, 400);
    clock->Tick();
    EXPECT_EQ(clock->interval, 100);
    clock->Tick();
    EXPECT_EQ(clicks, QStringList({"bottom", "bottom", "bottom"}));
    // Dragged into the other part, nothing is down and nothing repeats;
    // back in the pressed part, it repeats again.
    QTest::mouseMove(&button, QPoint(3, 3));
    EXPECT_EQ(button.Down(), rmsbNotDown);
    // The timer may tick while the pointer is in the other part; what counts is that no click
    // follows and the total stays 3.
    clock->Tick();
    EXPECT_EQ(clicks.size(), 3);
    QTest::mouseMove(&button, QPoint(17, 15));
    EXPECT_EQ(button.Down(), rmsbBottomDown);
    clock->Tick();
    EXPECT_EQ(clicks.size(), 4);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(17, 15));
    EXPECT_EQ(button.Down(), rmsbNotDown);
    EXPECT_FALSE(clock->active);
    clock->Tick();
    EXPECT_EQ(clicks.size(), 4);

    // A handler that fails stops the repeat and the failure reaches the caller.
    button.OnTopClick = [&] {
        clicks << "top";
        // Four clicks are recorded by now. The press adds the fifth and passes, and the first
        // repeat adds the sixth and throws, so the failure comes from the timer path and not from
        // the mouse press.
        if (clicks.size() > 5)
            throw std::runtime_error("failed");
    };
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks.last(), "top");
    // Tick calls the handler directly, with no event loop in between, so the exception can travel
    // up to this check.
    EXPECT_THROW(clock->Tick(), std::runtime_error);
    EXPECT_FALSE(clock->active);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(2, 2));
}

TEST(SpinButton, PressedFacesSinkTheirPart)
{
    TRMSpinButton button;
    const QImage up = button.Face(rmsbNotDown);
    const QImage top = button.Face(rmsbTopDown);
    const QImage bottom = button.Face(rmsbBottomDown);
    // The pixel positions below are fixed for a 20 by 20 face, so any other size ends the test
    // here.
    ASSERT_EQ(up.size(), QSize(20, 20));
    const QRgb shadow = platform::WidgetColor(platform::clBtnShadow).rgb();
    const QRgb highlight = platform::WidgetColor(platform::clBtnHighlight).rgb();
    // The upper-left bevel is light unless the top is pressed; the
    // lower-right bevel is dark unless the bottom is pressed.
    EXPECT_EQ(up.pixel(1, 5), highlight);
    EXPECT_EQ(top.pixel(1, 5), shadow);
    EXPECT_EQ(up.pixel(18, 12), shadow);
    EXPECT_EQ(bottom.pixel(18, 12), highlight);
    // The diagonal runs from the lower-left to the upper-right corner.
    const QRgb frame = platform::WidgetColor(platform::clWindowFrame).rgb();
    // All three points satisfy x + y = 19, the diagonal of a 20 by 20 image.
    EXPECT_EQ(up.pixel(0, 19), frame);
    EXPECT_EQ(up.pixel(10, 9), frame);
    EXPECT_EQ(up.pixel(19, 0), frame);
}

// The ring colours of a painted frame: outer, second, third.
QList<QColor> Rings(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    // The middle row crosses only the left side of the frame, so x = 0, 1 and 2 are its rings from
    // the outside in, clear of the corners.
    const int y = image.height() / 2;
    return {image.pixelColor(0, y), image.pixelColor(1, y), image.pixelColor(2, y)};
}

TEST(FlatEdit, HeightFollowsTheFontAndTheFrameLightsUpUnderTheMouse)
{
    TRMEdit edit;
    QFont font = edit.font();
    // A size in pixels keeps the expected height independent of the screen's resolution; the 6
    // extra pixels are added to the font's line height.
    font.setPixelSize(20);
    edit.setFont(font);
    EXPECT_EQ(edit.height(), QFontMetrics(font).height() + 6);
    edit.resize(80, edit.height());

    const QColor highlight = platform::WidgetColor(platform::clHighlight);
    const QColor face = platform::WidgetColor(platform::clBtnFace);
    const QColor window = platform::WidgetColor(platform::clWindow);
    EXPECT_EQ(Rings(edit), QList<QColor>({face, face, window}));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&edit, &enter);
    EXPECT_TRUE(edit.MouseInControl());
    // Under the mouse the outer ring turns to the highlight colour and the second to the window
    // colour; at rest both have the button face colour.
    EXPECT_EQ(Rings(edit).mid(0, 2), QList<QColor>({highlight, window}));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&edit, &leave);
    EXPECT_EQ(Rings(edit), QList<QColor>({face, face, window}));
    edit.setEnabled(false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), face);
}

TEST(FlatComboBox, AnOpenListKeepsTheFrameHotUntilItCloses)
{
    QWidget window;
    auto* combo = new TRMComboBox97(&window);
    combo->addItems({"8", "9", "10"});
    combo->setGeometry(0, 0, 100, 22);
    // Away from the pointer, which stays where it is.
    window.move(400, 400);
    window.show();
    const QColor highlight = platform::WidgetColor(platform::clHighlight);
    const QColor face = platform::WidgetColor(platform::clBtnFace);
    EXPECT_EQ(combo->ButtonWidth(), combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    EXPECT_EQ(Rings(*combo)[0], face);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(combo, &enter);
    combo->showPopup();
    EXPECT_TRUE(combo->DroppedDown());
    QEvent leave(QEvent::Leave);
    // The list is still open when the mouse leaves, so the combo box goes on counting as hovered.
    QApplication::sendEvent(combo, &leave);
    EXPECT_TRUE(combo->MouseInControl());
    EXPECT_EQ(Rings(*combo)[0], highlight);
    // The open list's button is drawn in the blend of highlight and window.
    const QImage open = combo->grab().toImage();
    // This point lies inside the drop button, near its right edge and below the middle. The check
    // asks only that it no longer has the plain face colour.
    const QColor blend = open.pixelColor(combo->width() - 4, combo->height() / 2 + 6);
    EXPECT_NE(blend, face);

    combo->hidePopup();
    // Events queued by closing the list are handled before the state is read. No second leave
    // event is sent: closing alone has to end the hover, because the mouse left earlier.
    QApplication::processEvents();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_FALSE(combo->MouseInControl());
    EXPECT_EQ(Rings(*combo)[0], face);
}

} // namespace
