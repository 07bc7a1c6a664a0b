/*
 * Works the speed button as a user and a form would, with clicks, drags, hovering, keys, groups,
 * menus and repeated clicks, mostly through synthetic Qt events on a shown form. Tests that depend
 * on time make a FakeControlClock before their first button, so that the timers come from it and
 * tick when Advance is called. Tests that open a menu attach a MenuWatch, which closes the menu
 * from inside its own event loop so that the press can return. The closing tests free buttons from
 * their own handlers, send keys and compare rendered looks with a stored picture.
 */
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include "controls_fixture.h"
#include "fake_control_clock.h"
#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/widgets/std_controls.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace zivurozuzidev;
using zztest::FakeControlClock;
using zztest::ShownForm;

// A 16 × 16 picture on an olive ground: a black frame, a white and a grey
// square, a red dot.
QImage TestGlyph(int columns = 1)
{
    QImage strip(16 * columns, 16, QImage::Format_RGB32);
    strip.fill(qRgb(128, 128, 0));
    QPainter p(&strip);
    for (int c = 0; c < columns; ++c) {
        const int x = 16 * c;
        p.setPen(Qt::black);
        // With a one-pixel pen QPainter's rectangle comes out one pixel larger than the size
        // given, so 11 draws a frame 12 pixels wide and high.
        p.drawRect(x + 2, 2, 11, 11);
        p.fillRect(x + 4, 4, 4, 4, Qt::white);
        p.fillRect(x + 8, 8, 4, 4, QColor(128, 128, 128));
        // The dot moves one pixel to the right with each column, from x 5 in the first to x 8 in
        // the fourth, so that the glyphs of a strip can be told apart.
        p.fillRect(x + 5 + c, 10, 2, 2, Qt::red);
    }
    return strip;
}

// Four columns make a strip of 64 × 16, in which the button is expected to find four glyphs by
// itself.
void SetTestGlyph(TRMSpeedButton& button, int columns = 1)
{
    TBitmap glyph;
    glyph.SetImage(TestGlyph(columns));
    button.SetGlyph(&glyph);
}

// The parent owns the button, so it goes with the form unless a test deletes it first. Width and
// height stay at their defaults, and several tests count on the default width of 22.
TRMSpeedButton* NewButton(TWinControl& parent, int left = 10)
{
    auto* b = new TRMSpeedButton(&parent);
    b->SetParent(&parent);
    b->SetLeft(left);
    b->SetTop(10);
    return b;
}

// What a menu exec did: whether it opened and where.
struct MenuWatch {
    int opened = 0;
    QPoint at;
    // Called while the menu is still open, just before the watch closes it; it may be left empty.
    std::function<void()> whileOpen;

    // Running a menu blocks in a nested event loop. The zero-delay timer started from aboutToShow
    // fires inside that loop, and closing the menu there lets the blocked call return. The
    // connection keeps a pointer to this watch, so the watch must stay at its address and outlast
    // every opening of the menu.
    explicit MenuWatch(QMenu& menu)
    {
        QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this, &menu] {
            ++opened;
            QTimer::singleShot(0, &menu, [this, &menu] {
                // Read here and not in aboutToShow itself, which Qt emits before the menu is
                // shown.
                at = menu.pos();
                if (whileOpen)
                    whileOpen();
                menu.close();
            });
        });
    }
};

TEST(SpeedButton, GlyphCountComesFromTheStripAndStaysInRange)
{
    TRMSpeedButton button(nullptr);
    SetTestGlyph(button, 4);
    EXPECT_EQ(button.NumGlyphs(), 4);
    // The count is held between 1 and 5, so 0 becomes 1 and 9 becomes 5.
    button.SetNumGlyphs(0);
    EXPECT_EQ(button.NumGlyphs(), 1);
    button.SetNumGlyphs(9);
    EXPECT_EQ(button.NumGlyphs(), 5);
    TImageList list(nullptr);
    // An image list takes the place of the strip: the count falls to 1, and the 3 set below has no
    // effect while the list is there.
    button.SetImages(&list);
    EXPECT_EQ(button.NumGlyphs(), 1);
    button.SetNumGlyphs(3);
    EXPECT_EQ(button.NumGlyphs(), 1);
    // The lowest margin is -1, and lower values are raised to it.
    button.SetMargin(-2);
    EXPECT_EQ(button.Margin(), -1);
}

// The button does not own its image list, so it has to drop its pointer when the list is deleted,
// or later use would reach freed memory.
TEST(SpeedButton, AnImageListFreedFirstLeavesTheButton)
{
    TRMSpeedButton button(nullptr);
    auto* list = new TImageList(nullptr);
    button.SetImages(list);
    delete list;
    EXPECT_EQ(button.Images(), nullptr);
}

// Down stays false without a group; a down button of a group without
// AllowAllUp is released only by another button of its group, which takes
// its AllowAllUp along.
TEST(SpeedButton, GroupsKeepOneButtonDown)
{
    ShownForm shown;
    TRMSpeedButton* single = NewButton(shown.Form(), 10);
    single->SetDown(true);
    EXPECT_FALSE(single->Down());

    TRMSpeedButton* first = NewButton(shown.Form(), 40);
    TRMSpeedButton* second = NewButton(shown.Form(), 70);
    first->SetGroupIndex(1);
    second->SetGroupIndex(1);
    first->SetDown(true);
    EXPECT_EQ(first->State(), rmbsExclusive);
    first->SetDown(false);
    EXPECT_TRUE(first->Down());

    zztest::Click(*second);
    EXPECT_TRUE(second->Down());
    EXPECT_FALSE(first->Down());
    EXPECT_EQ(first->State(), rmbsUp);
    EXPECT_EQ(second->State(), rmbsExclusive);

    second->SetAllowAllUp(true);
    EXPECT_TRUE(first->AllowAllUp());
    // With AllowAllUp on, a click on the button that is down releases it and leaves the whole
    // group up.
    zztest::Click(*second);
    EXPECT_FALSE(second->Down());
}

// Combo style adds the arrow width and 2 more pixels. The default adds 13, so the arrow is 11
// wide; an arrow of 15 adds 17, and 3 is raised to the least width of 7, which adds 9. A new arrow
// width changes the button's width at once.
TEST(SpeedButton, ComboStyleChangesTheWidth)
{
    TRMSpeedButton button(nullptr);
    button.SetDropdownCombo(true);
    EXPECT_EQ(button.Width(), 22 + 13);
    button.SetDropdownArrowWidth(15);
    EXPECT_EQ(button.Width(), 22 + 17);
    button.SetDropdownArrowWidth(3);
    EXPECT_EQ(button.DropdownArrowWidth(), 7);
    EXPECT_EQ(button.Width(), 22 + 9);

    TRMSpeedButton narrow(nullptr);
    narrow.SetDropdownCombo(true);
    // Leaving combo style takes the 13 pixels off again. From 5 that would give −8, so the width
    // stops at 1.
    narrow.SetWidth(5);
    narrow.SetDropdownCombo(false);
    EXPECT_EQ(narrow.Width(), 1);

    TRMSpeedButton loading(nullptr);
    // While the button is loading, switching to combo style leaves the width at 22.
    loading.SetLoading(true);
    loading.SetDropdownCombo(true);
    EXPECT_EQ(loading.Width(), 22);
}

// In combo style a press on the arrow part opens the menu at once and runs
// no OnClick; a press left of it clicks on release. Without combo style
// the press clicks first and then opens the menu below the button, unless
// OnDropdown says no.
TEST(SpeedButton, DropDownPartsOpenTheMenuOnThePress)
{
    ShownForm shown;
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    MenuWatch watch(menu);
    std::vector<std::string> events;

    TRMSpeedButton* combo = NewButton(shown.Form(), 10);
    combo->SetDropdownCombo(true);
    combo->SetDropdownMenu(&menu);
    combo->OnClick = [&](TObject*) { events.push_back("click"); };
    // The button is 35 wide and its arrow 11, so the arrow part starts at 35 − 11 − 2 = 22, just
    // where a plain button ends. A press at 22 opens the menu, and one at 21 belongs to the click
    // part.
    const int arrowX = combo->Width() - combo->DropdownArrowWidth() - 2;
    zztest::Press(*combo, QPoint(arrowX, 5));
    EXPECT_EQ(watch.opened, 1);
    EXPECT_TRUE(events.empty());
    zztest::Release(*combo, QPoint(arrowX, 5));
    EXPECT_TRUE(events.empty());
    zztest::Press(*combo, QPoint(arrowX - 1, 5));
    EXPECT_TRUE(events.empty());
    zztest::Release(*combo, QPoint(arrowX - 1, 5));
    EXPECT_EQ(events, std::vector<std::string>{"click"});
    EXPECT_EQ(watch.opened, 1);

    events.clear();
    TRMSpeedButton* arrow = NewButton(shown.Form(), 60);
    arrow->SetDropdownMenu(&menu);
    arrow->OnClick = [&](TObject*) { events.push_back("click"); };
    // showMenu comes in already true because a menu is set; a handler that leaves it alone lets
    // the menu open.
    arrow->OnDropdown = [&](TObject*, bool& showMenu, bool&) {
        events.push_back(showMenu ? "dropdown with menu" : "dropdown");
    };
    zztest::Press(*arrow, QPoint(3, 3));
    EXPECT_EQ(events, (std::vector<std::string>{"click", "dropdown with menu"}));
    EXPECT_EQ(watch.opened, 2);
    // The menu has closed again by now, but the watch noted its position while it was open.
    EXPECT_EQ(watch.at, arrow->Widget()->mapToGlobal(QPoint(0, arrow->Height())));
    zztest::Release(*arrow, QPoint(3, 3));
    // The click went with the press, so the release just has to bring the button back up.
    EXPECT_EQ(arrow->State(), rmbsUp);

    arrow->OnDropdown = [](TObject*, bool& showMenu, bool&) { showMenu = false; };
    zztest::Click(*arrow, QPoint(3, 3));
    EXPECT_EQ(watch.opened, 2);
}

// Presses that reach the button while its menu is open are dropped when
// OnDropdown leaves RemoveClicks set; presses on other controls arrive.
TEST(SpeedButton, PressesOnTheButtonWhileItsMenuIsOpenAreDropped)
{
    for (const bool removeClicks : {true, false}) {
        SCOPED_TRACE(removeClicks ? "removed" : "kept");
        ShownForm shown;
        QMenu menu;
        menu.addAction(QStringLiteral("x"));
        MenuWatch watch(menu);
        TRMSpeedButton* button = NewButton(shown.Form(), 10);
        TRMSpeedButton* other = NewButton(shown.Form(), 60);
        button->SetDropdownMenu(&menu);
        button->OnDropdown = [&](TObject*, bool&, bool& remove) { remove = removeClicks; };
        int buttonPresses = 0;
        int otherPresses = 0;
        button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++buttonPresses; };
        other->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++otherPresses; };
        // This runs inside the menu's event loop, while the left press that opened the menu is
        // still being handled. The presses use the right button, which is counted by OnMouseDown
        // without opening the menu a second time.
        watch.whileOpen = [&] {
            zztest::Press(*button, QPoint(4, 4), Qt::RightButton);
            zztest::Press(*other, QPoint(4, 4), Qt::RightButton);
        };
        zztest::Press(*button, QPoint(4, 4));
        EXPECT_EQ(watch.opened, 1);
        // The left press that opened the menu makes 1; the right press sent during the menu makes
        // it 2 when it is kept.
        EXPECT_EQ(buttonPresses, removeClicks ? 1 : 2);
        EXPECT_EQ(otherPresses, 1);
        zztest::Release(*button, QPoint(4, 4));
        // Once the menu closed, presses reach the button again.
        zztest::Press(*button, QPoint(4, 4), Qt::RightButton);
        EXPECT_EQ(buttonPresses, removeClicks ? 2 : 3);
        zztest::Release(*button, QPoint(4, 4), Qt::RightButton);
    }
}

// A repeating button clicks on the press, after 400 ms and then every
// 100 ms while the mouse stays on it; it stops off the button and starts
// again on it; the release clicks no more.
TEST(SpeedButton, RepeatingClicksAfterTheDelayThenAtTheInterval)
{
    FakeControlClock clock;
    ShownForm shown;
    TRMSpeedButton* button = NewButton(shown.Form());
    button->SetRepeating(true);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    zztest::Press(*button, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    clock.Advance(399);
    EXPECT_EQ(clicks, 1);
    clock.Advance(1);
    EXPECT_EQ(clicks, 2);
    // The clock goes from 400 to 600 ms, so the ticks at 500 and 600 bring the clicks from 2 to 4.
    clock.Advance(200);
    EXPECT_EQ(clicks, 4);
    QTest::mouseMove(button->Widget(), QPoint(60, 5));
    // Three intervals pass with the mouse off the button, and none of them may click.
    clock.Advance(300);
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(button->State(), rmbsUp);
    QTest::mouseMove(button->Widget(), QPoint(5, 5));
    EXPECT_EQ(button->State(), rmbsDown);
    // Back on the button, one interval is enough for the next click; the 400 ms delay is not
    // served again.
    clock.Advance(100);
    EXPECT_EQ(clicks, 5);
    zztest::Release(*button, QPoint(5, 5));
    // A timer still running after the release would add ten clicks here.
    clock.Advance(1000);
    EXPECT_EQ(clicks, 5);

    // The window losing the activation ends the press.
    zztest::Press(*button, QPoint(5, 5));
    EXPECT_EQ(clicks, 6);
    QApplication::setActiveWindow(nullptr);
    clock.Advance(1000);
    EXPECT_EQ(clicks, 6);
    EXPECT_EQ(button->State(), rmbsUp);
    zztest::Release(*button, QPoint(5, 5));
}

// One event sequence per row of the button's state table.
TEST(SpeedButton, StatesFollowTheMouseTheGroupAndEnabling)
{
    // One user action or property write each; a row plays its steps in order and compares just the
    // state at the end.
    enum Step { Enter, Leave, Press, DragOff, DragOn, Release, Disable, Enable, WriteDown, WriteUp, OtherDown };
    struct Case {
        const char* name;
        bool grouped;
        std::vector<Step> steps;
        TRMButtonState97 state;
    } cases[] = {
        {"up, mouse enters", false, {Enter}, rmbsMouseIn},
        {"hot, pressed", false, {Enter, Press}, rmbsDown},
        {"up, pressed", false, {Press}, rmbsDown},
        {"pressed, dragged off", false, {Press, DragOff}, rmbsUp},
        {"dragged off and on again", false, {Press, DragOff, DragOn}, rmbsDown},
        {"click finished", false, {Enter, Press, Release}, rmbsUp},
        {"grouped click finished", true, {Enter, Press, Release}, rmbsExclusive},
        {"hot, mouse leaves", false, {Enter, Leave}, rmbsUp},
        {"down and grouped, mouse leaves", true, {WriteDown, Enter, Leave}, rmbsExclusive},
        {"any, disabled", true, {WriteDown, Disable}, rmbsDisabled},
        {"disabled, enabled", false, {Enter, Disable, Enable}, rmbsUp},
        {"disabled down, enabled", true, {WriteDown, Disable, Enable}, rmbsExclusive},
        {"Down written", true, {WriteDown}, rmbsExclusive},
        {"Down written while disabled", true, {Disable, WriteDown}, rmbsDisabled},
        {"Down cleared", true, {WriteDown, WriteUp}, rmbsExclusive},
        {"another of the group goes down", true, {WriteDown, OtherDown}, rmbsUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock, form and buttons are made anew for each row, so no hover, press or group state
        // carries over from the row before.
        FakeControlClock clock;
        ShownForm shown;
        // A button lights up under the mouse only in an active window, so the rows with Enter
        // would fail for the wrong reason without one.
        ASSERT_TRUE(shown.Active());
        TRMSpeedButton* button = NewButton(shown.Form(), 10);
        TRMSpeedButton* other = NewButton(shown.Form(), 100);
        // Down is ignored on a button without a group, so the rows that write it have to be
        // grouped ones.
        if (c.grouped) {
            button->SetGroupIndex(1);
            other->SetGroupIndex(1);
        }
        for (Step step : c.steps) {
            switch (step) {
            case Enter: zztest::MoveTo(*button, QPoint(5, 5)); break;
            case Leave:
                QTest::mouseMove(shown.Form().Widget(), QPoint(200, 200));
                // The hover timer runs on the fake clock, so time must be moved on before its tick
                // can see that the mouse has gone.
                clock.Advance(125);
                break;
            case Press: zztest::Press(*button, QPoint(5, 5)); break;
            // x 40 lies beyond the 22-pixel button, yet the move is sent to the button's own
            // widget, as Qt does while that widget holds the mouse during a press.
            case DragOff: QTest::mouseMove(button->Widget(), QPoint(40, 5)); break;
            case DragOn: QTest::mouseMove(button->Widget(), QPoint(6, 5)); break;
            case Release: zztest::Release(*button, QPoint(5, 5)); break;
            case Disable: button->SetEnabled(false); break;
            // Enabling does not bring the hot look back: after Enter, Disable, Enable the state is
            // rmbsUp, while a button that was down returns to rmbsExclusive.
            case Enable: button->SetEnabled(true); break;
            case WriteDown: button->SetDown(true); break;
            case WriteUp: button->SetDown(false); break;
            case OtherDown: other->SetDown(true); break;
            }
        }
        EXPECT_EQ(button->State(), c.state);
    }
}

// Moving from one button straight onto the next lets the first leave
// before the second enters; with no active window nothing lights up unless
// ShowBorderWhenInactive is set.
TEST(SpeedButton, HoverLeavesBeforeTheNextButtonEnters)
{
    FakeControlClock clock;
    ShownForm shown;
    ASSERT_TRUE(shown.Active());
    TRMSpeedButton* a = NewButton(shown.Form(), 10);
    // The first button covers x 10 to 31, so this one touches it and the mouse can cross with no
    // gap between them.
    TRMSpeedButton* b = NewButton(shown.Form(), 32);
    std::vector<std::string> events;
    a->OnMouseEnter = [&](TObject*) { events.push_back("a enters"); };
    a->OnMouseExit = [&](TObject*) { events.push_back("a leaves"); };
    b->OnMouseEnter = [&](TObject*) { events.push_back("b enters"); };
    b->OnMouseExit = [&](TObject*) { events.push_back("b leaves"); };
    zztest::MoveTo(*a, QPoint(20, 5));
    EXPECT_EQ(TRMSpeedButton::HoverButton(), a);
    zztest::MoveTo(*b, QPoint(1, 5));
    // No time has passed on the clock between the two moves, so the first button left because the
    // second was entered and not because of a timer tick.
    EXPECT_EQ(events, (std::vector<std::string>{"a enters", "a leaves", "b enters"}));
    // Two buttons have been hovered but a single timer runs, and it stops once no button is
    // hovered.
    EXPECT_EQ(clock.ActiveTimers(), 1);
    QTest::mouseMove(shown.Form().Widget(), QPoint(200, 200));
    clock.Advance(125);
    EXPECT_EQ(events.back(), "b leaves");
    EXPECT_EQ(TRMSpeedButton::HoverButton(), nullptr);
    EXPECT_EQ(clock.ActiveTimers(), 0);

    events.clear();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    zztest::MoveTo(*a, QPoint(5, 5));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(a->State(), rmbsUp);
    b->SetShowBorderWhenInactive(true);
    zztest::MoveTo(*b, QPoint(5, 5));
    EXPECT_EQ(events, std::vector<std::string>{"b enters"});
}

// The hover timer and the other shared objects go with the last button.
TEST(SpeedButton, SharedObjectsGoWithTheLastButton)
{
    // Made outside the block, so it outlives the form and can still count the timers after the
    // last button is gone.
    FakeControlClock clock;
    {
        ShownForm shown;
        NewButton(shown.Form(), 10)->SetRepeating(true);
        TRMSpeedButton* second = NewButton(shown.Form(), 40);
        // Two buttons stand, one of them set to repeat, and there is still one timer, so timers
        // are not made per button.
        EXPECT_EQ(clock.LiveTimers(), 1);
        zztest::Press(*second, QPoint(3, 3));
        zztest::Release(*second, QPoint(3, 3));
    }
    EXPECT_EQ(clock.LiveTimers(), 0);
    EXPECT_EQ(TRMSpeedButton::HoverButton(), nullptr);
}

// A button freed by its own handler is not touched afterwards (run under
// the address sanitizer, a touch is a failure).
TEST(SpeedButton, AButtonFreedByItsOwnHandlerIsLeftAlone)
{
    FakeControlClock clock;
    ShownForm shown;
    // The handler is part of the button it frees, so it forgets the button
    // first and touches none of its own captures afterwards.
    auto freeing = [](TRMSpeedButton*& b) {
        // slot points at the test's variable and not into the button, so it can be set to null
        // from here. The button is copied to a local before the delete, because the captures die
        // with it. The open parameter list lets the same lambda serve as OnClick and as
        // OnDropdown.
        return [slot = &b](auto&&...) {
            TRMSpeedButton* self = *slot;
            *slot = nullptr;
            delete self;
        };
    };
    struct Case {
        const char* name;
        // Takes the variable by reference, because the handler must clear the test's own pointer;
        // run gets a copy and does not use it once the event returns.
        std::function<void(TRMSpeedButton*&)> arm;
        std::function<void(TRMSpeedButton*)> run;
    } cases[] = {
        {"OnClick", [&](TRMSpeedButton*& b) { b->OnClick = freeing(b); },
         [](TRMSpeedButton* b) { zztest::Click(*b, QPoint(3, 3)); }},
        {"grouped OnClick",
         [&](TRMSpeedButton*& b) {
             b->SetGroupIndex(3);
             b->OnClick = freeing(b);
         },
         [](TRMSpeedButton* b) { zztest::Click(*b, QPoint(3, 3)); }},
        {"OnDropdown",
         [&](TRMSpeedButton*& b) {
             b->SetDropdownAlways(true);
             b->OnDropdown = freeing(b);
         },
         [](TRMSpeedButton* b) { zztest::Press(*b, QPoint(3, 3)); }},
        {"repeat tick",
         [&](TRMSpeedButton*& b) {
             b->SetRepeating(true);
             // The click that comes with the press just sets Tag to 1. The next one comes from the
             // tick at 400 ms and frees the button, so the button dies while its repeat timer is
             // still calling it.
             b->OnClick = [&b, free = freeing(b)](TObject*) {
                 if (b->Tag() == 1)
                     free();
                 else
                     b->SetTag(1);
             };
         },
         [&clock](TRMSpeedButton* b) {
             zztest::Press(*b, QPoint(3, 3));
             clock.Advance(400);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRMSpeedButton* button = NewButton(shown.Form(), 10);
        c.arm(button);
        c.run(button);
        // The handler clears the variable, so a null here also proves that it ran.
        EXPECT_EQ(button, nullptr);
    }
    // Some rows press and never release, and the button that took the press is gone, so the mouse
    // is let go on the form.
    zztest::Release(shown.Form(), QPoint(3, 3));
}

// Enter clicks a Default button, Escape a Cancel one, Alt and the
// caption's marked letter any button showing its caption.
TEST(SpeedButton, KeysClickDefaultCancelAndAcceleratorButtons)
{
    ShownForm shown;
    ASSERT_TRUE(shown.Active());
    std::vector<std::string> clicks;
    TRMSpeedButton* ok = NewButton(shown.Form(), 10);
    ok->SetDefault(true);
    ok->OnClick = [&](TObject*) { clicks.push_back("ok"); };
    TRMSpeedButton* cancel = NewButton(shown.Form(), 40);
    cancel->SetCancel(true);
    cancel->OnClick = [&](TObject*) { clicks.push_back("cancel"); };
    TRMSpeedButton* find = NewButton(shown.Form(), 70);
    find->SetCaption(QStringLiteral("&Find"));
    find->OnClick = [&](TObject*) { clicks.push_back("find"); };

    QWidget* window = shown.Form().Widget();
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    // From here on no key may click: Shift changes the Escape, a glyph-only button does not show
    // its caption, and a disabled Default button is passed over. The list must therefore end with
    // the first three clicks.
    QTest::keyClick(window, Qt::Key_Escape, Qt::ShiftModifier);
    find->SetDisplayMode(rmdmGlyphOnly);
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    ok->SetEnabled(false);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "cancel", "find"}));
}

// A double click reaches OnDblClick only while the button is down, and being down takes a group.
// The same double click is therefore sent twice, first to the plain button and then after it was
// put down in a group.
TEST(SpeedButton, ClickHandsTheModalResultToTheFormAndDoubleClicksNeedDown)
{
    ShownForm shown;
    TRMSpeedButton* button = NewButton(shown.Form());
    button->SetModalResult(mrOk);
    int doubleClicks = 0;
    button->OnDblClick = [&](TObject*) { ++doubleClicks; };
    zztest::Click(*button);
    EXPECT_EQ(shown.Form().ModalResult(), mrOk);
    QTest::mouseDClick(button->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(doubleClicks, 0);
    button->SetGroupIndex(1);
    button->SetDown(true);
    QTest::mouseDClick(button->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(doubleClicks, 1);
}

// The looks side by side: up with glyph and caption, hot flat, pressed,
// down (dithered), disabled (embossed glyph and caption), raised, combo
// with its arrow part, the arrow beside the glyph, text only with word wrap.
TEST(SpeedButton, LooksMatchTheGolden)
{
    ShownForm shown(640, 100);
    struct Look {
        std::function<void(TRMSpeedButton&)> set;
    } looks[] = {
        {[](TRMSpeedButton& b) { b.SetCaption(QStringLiteral("Go")); }},
        {[](TRMSpeedButton& b) { b.MouseEntered(); }},
        {[](TRMSpeedButton& b) { zztest::Press(b, QPoint(3, 3)); }},
        {[](TRMSpeedButton& b) {
            b.SetGroupIndex(7);
            b.SetDown(true);
        }},
        {[](TRMSpeedButton& b) {
            b.SetCaption(QStringLiteral("Go"));
            b.SetEnabled(false);
        }},
        {[](TRMSpeedButton& b) { b.SetFlat(false); }},
        {[](TRMSpeedButton& b) {
            b.SetDropdownAlways(true);
            b.SetDropdownCombo(true);
            // Called directly, so the hot look does not depend on where the mouse is or on its
            // moves.
            b.MouseEntered();
        }},
        {[](TRMSpeedButton& b) { b.SetDropdownAlways(true); }},
        {[](TRMSpeedButton& b) {
            b.SetGlyph(nullptr);
            b.SetWordWrap(true);
            b.SetCaption(QStringLiteral("two words"));
        }},
    };
    // Nine looks in cells of 72 pixels make a sheet 648 wide. The widest is the combo look, 56 +
    // 13 = 69, so no cell runs into the next.
    QImage sheet(72 * int(std::size(looks)), 40, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 0;
    for (const Look& look : looks) {
        TRMSpeedButton* b = NewButton(shown.Form(), 10);
        SetTestGlyph(*b);
        b->SetBounds(10, 10, 56, 36);
        // Applied after the glyph and the bounds, so that a look can change them, as the text-only
        // one does by removing the glyph.
        look.set(*b);
        painter.drawImage(x, 0, zztest::Render(b->Widget()));
        // Ends the press that the pressed look began, before its button is deleted.
        zztest::Release(*b, QPoint(3, 3));
        // Each button stands at the same place on the form, so it has to go before the next one is
        // made.
        delete b;
        x += 72;
    }
    // Painting must be finished before the sheet is handed over for comparison.
    painter.end();
    EXPECT_TRUE(testsupport::MatchesGolden(sheet, QStringLiteral("zz_controls/speed_buttons")));
}

} // namespace
