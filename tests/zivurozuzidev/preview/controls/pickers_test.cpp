/*
 * Drives the colour and frame-style pickers with synthetic mouse events and reads back the colour
 * or style, the notifications and the state of the popup. Each picker test puts a picker on a
 * shown form, opens its popup by a click or fetches it with DropDownPanel, and finds the popup's
 * buttons by their Tag. Where the colour dialog is needed, a scripted prompt service stands in for
 * it during that test. The last test opens no window and checks the popup's placement on plain
 * rectangles.
 */
#include "zivurozuzidev/preview/controls/pickers.h"

#include "controls_fixture.h"
#include "golden_image.h"
#include "platform/graphics/bitmap.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using namespace platform;
using namespace zivurozuzidev;
using zztest::ShownForm;

// Answers the colour dialog with a fixed colour, or cancels it.
class ColorPrompts : public TPromptService {
public:
    // Left empty, it makes the dialog report a cancel.
    std::optional<TColor> answer;
    int asked = 0;
    // The colour the dialog held when it was run, read before the answer overwrites it.
    TColor shown = 0;

    bool ExecuteColorDialog(TColorDialog& dialog) override
    {
        // Counted before the answer is looked at, so a cancelled dialog counts too.
        ++asked;
        shown = dialog.Color();
        if (!answer)
            return false;
        dialog.SetColor(*answer);
        return true;
    }
};

// Puts a prompt service in place for its own lifetime. SetPromptService hands back the service it
// replaces, which is kept here and put back by the destructor, so a test that ends early on a
// failed ASSERT still restores it.
class ScopedPrompts {
public:
    explicit ScopedPrompts(std::unique_ptr<TPromptService> service)
        : service_(service.get()), previous_(SetPromptService(std::move(service)))
    {
    }
    ~ScopedPrompts() { SetPromptService(std::move(previous_)); }

private:
    TPromptService* service_;
    std::unique_ptr<TPromptService> previous_;
};

// The form owns the picker, so tests do not delete it. The size is left as the constructor made
// it, which the 35-pixel width check relies on.
TRMColorPickerButton* NewPicker(ShownForm& shown, int left = 20, int top = 20)
{
    auto* picker = new TRMColorPickerButton(&shown.Form());
    picker->SetParent(&shown.Form());
    picker->SetLeft(left);
    picker->SetTop(top);
    return picker;
}

// Searches the popup's direct children, passing over controls that are not speed buttons, and
// gives null when no button has the tag. In the colour popup tags 0 to 39 are the colour cells, 41
// is the automatic entry and 42 the other-colour entry.
TRMSpeedButton* ButtonTagged(TRMPopupWindow& popup, int tag)
{
    for (int i = 0; i < popup.ControlCount(); ++i)
        if (auto* b = dynamic_cast<TRMSpeedButton*>(popup.Controls(i)); b != nullptr && b->Tag() == tag)
            return b;
    return nullptr;
}

// Each colour type loads its picture and its automatic entry; a fresh
// picker is a fill-colour picker reading "透明".
TEST(ColorPicker, ColorTypesLoadTheirGlyphAndAutomaticEntry)
{
    ShownForm shown;
    TRMColorPickerButton* picker = NewPicker(shown);
    EXPECT_EQ(picker->ColorType(), rmptFill);
    EXPECT_EQ(picker->AutoCaption(), QStringLiteral("透明"));
    EXPECT_EQ(picker->Button()->Width(), 35);
    EXPECT_EQ(picker->Width(), 35);
    // Fill stands last: a fresh picker already has that type, so setting it is a real change only
    // after another row.
    struct Case {
        TRMColorType type;
        const char* picture;
        TColor autoColor;
        const char16_t* caption;
    } cases[] = {
        {rmptFont, "RM_FONTCOLOR", clWindowText, u"自动"},
        {rmptLine, "RM_LINECOLOR", clBlack, u"自动"},
        {rmptHighlight, "RM_HIGHLIGHTCOLOR", clWindow, u"自动"},
        {rmptFill, "RM_BACKGROUDCOLOR", clNone, u"透明"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        picker->SetColorType(c.type);
        EXPECT_EQ(picker->ColorType(), c.type);
        EXPECT_EQ(picker->AutoColor(), c.autoColor);
        EXPECT_EQ(picker->AutoCaption(), QString::fromUtf16(c.caption));
        const QImage glyph = picker->Button()->Glyph()->ToImage();
        const QImage picture = RMPickerImage(QLatin1String(c.picture));
        ASSERT_EQ(glyph.size(), picture.size());
        // The comparison stops after 12 rows because the bar in the current colour lies lower, at
        // y 13 for one, and is not part of the loaded picture. Setting the top byte on both sides
        // leaves differences in alpha out of it.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(glyph.pixel(x, y) | 0xFF000000u, picture.pixel(x, y) | 0xFF000000u) << x << "," << y;
    }
    picker->SetColorType(rmptCustom);
    EXPECT_EQ(picker->AutoColor(), clNone);
    // The bar under the picture shows the current colour.
    picker->SetCurrentColor(clRed);
    EXPECT_EQ(picker->Button()->Glyph()->ToImage().pixel(3, 13) | 0xFF000000u, 0xFFFF0000u);
}

// The popup: 158 × 148, the automatic entry over five rows of eight cells
// and the other-colour entry; the current colour is marked.
TEST(ColorPicker, ThePopupMarksTheCurrentColour)
{
    ShownForm shown;
    TRMColorPickerButton* picker = NewPicker(shown);
    picker->SetCurrentColor(clRed);
    TRMPopupWindow* popup = picker->DropDownPanel();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ClientWidth(), 158);
    EXPECT_EQ(popup->ClientHeight(), 148);
    TRMSpeedButton* automatic = ButtonTagged(*popup, 41);
    TRMSpeedButton* first = ButtonTagged(*popup, 0);
    TRMSpeedButton* last = ButtonTagged(*popup, 39);
    TRMSpeedButton* other = ButtonTagged(*popup, 42);
    ASSERT_TRUE(automatic && first && last && other);
    // The automatic entry is as wide as the grid, 8 × 18 = 144. Starting at x 7 it ends at 151,
    // which leaves 7 pixels on the right of the 158-pixel popup as well.
    EXPECT_EQ(QRect(automatic->Left(), automatic->Top(), automatic->Width(), automatic->Height()),
              QRect(7, 2, 144, 22));
    EXPECT_EQ(QRect(first->Left(), first->Top(), first->Width(), first->Height()), QRect(7, 28, 18, 18));
    // The last cell is row 4, column 7, counted from 0: 7 + 7 × 18 = 133 and 28 + 4 × 18 = 100, so
    // the cells touch without gaps.
    EXPECT_EQ(QRect(last->Left(), last->Top(), last->Width(), last->Height()), QRect(133, 100, 18, 18));
    EXPECT_EQ(QRect(other->Left(), other->Top(), other->Width(), other->Height()), QRect(7, 122, 144, 22));
    EXPECT_EQ(other->Caption(), QStringLiteral("其它..."));

    EXPECT_FALSE(automatic->Down());
    // Tag 16 is the cell holding clRed, so it must be down and the other 39 up.
    for (int tag = 0; tag < 40; ++tag)
        EXPECT_EQ(ButtonTagged(*popup, tag)->Down(), tag == 16) << tag;

    // The panel is fetched again after the colour changed, but the checks go through the button
    // pointers taken earlier, so the popup has to keep its buttons rather than build new ones.
    picker->SetCurrentColor(picker->AutoColor());
    picker->DropDownPanel();
    EXPECT_TRUE(automatic->Down());
    for (int tag = 0; tag < 40; ++tag)
        EXPECT_FALSE(ButtonTagged(*popup, tag)->Down()) << tag;
    // The picture is taken in the state left by the lines above, with the automatic entry marked
    // and no cell down.
    EXPECT_TRUE(testsupport::MatchesGolden(zztest::Render(popup->Widget()), QStringLiteral("zz_controls/color_popup")));
}

// A click on the picker opens its popup below it; a cell's click sets the
// colour, tells OnColorChange and closes the popup; the other-colour entry
// asks the colour dialog, which a cancel leaves without a change.
TEST(ColorPicker, PickingAColourByMouse)
{
    ShownForm shown;
    auto prompts = std::make_unique<ColorPrompts>();
    // Taken before the move, since the service then belongs to the prompt slot; the reference
    // stays good while scoped lives.
    ColorPrompts& answers = *prompts;
    ScopedPrompts scoped(std::move(prompts));
    TRMColorPickerButton* picker = NewPicker(shown);
    int changes = 0;
    picker->OnColorChange = [&](TObject* sender) {
        EXPECT_EQ(sender, picker);
        ++changes;
    };
    zztest::Click(*picker->Button(), QPoint(4, 4));
    // This is the popup the click has just opened. The same object is closed and shown again
    // through the rest of the test, so one pointer serves throughout.
    TRMPopupWindow* popup = picker->DropDownPanel();
    ASSERT_TRUE(popup->Showing());
    EXPECT_TRUE(picker->Active());
    EXPECT_EQ(popup->Caller(), picker);
    EXPECT_EQ(popup->Widget()->pos(), picker->Widget()->mapToGlobal(QPoint(0, picker->Height())));

    zztest::Click(*ButtonTagged(*popup, 26), QPoint(5, 5));
    EXPECT_EQ(picker->CurrentColor(), RGB(255, 255, 0));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(popup->Showing());
    EXPECT_EQ(popup->Caller(), nullptr);

    // The arrow part opens it too.
    zztest::Click(*picker->Button(), QPoint(picker->Button()->Width() - 4, 4));
    ASSERT_TRUE(popup->Showing());
    answers.answer = RGB(1, 2, 3);
    zztest::Click(*ButtonTagged(*popup, 42), QPoint(5, 5));
    EXPECT_EQ(answers.asked, 1);
    // The dialog starts from the picker's current colour, the yellow picked from cell 26 before.
    EXPECT_EQ(answers.shown, RGB(255, 255, 0));
    EXPECT_EQ(picker->CurrentColor(), RGB(1, 2, 3));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(popup->Showing());

    zztest::Click(*picker->Button(), QPoint(4, 4));
    answers.answer.reset();
    zztest::Click(*ButtonTagged(*popup, 42), QPoint(5, 5));
    EXPECT_EQ(picker->CurrentColor(), RGB(1, 2, 3));
    EXPECT_EQ(changes, 2);
}

// A press outside closes the popup and deactivates the picker. Qt may hand
// the press on to what lies under it, but never to the picker itself, which
// would open the popup again.
TEST(ColorPicker, APressOutsideClosesThePopup)
{
    ShownForm shown;
    TRMColorPickerButton* picker = NewPicker(shown);
    auto* elsewhere = new TRMSpeedButton(&shown.Form());
    elsewhere->SetParent(&shown.Form());
    elsewhere->SetBounds(200, 20, 22, 23);
    int pickerOpens = 0;
    // Counting openings catches a popup that closed and came straight back, which a single look at
    // Showing could miss.
    picker->DropDownPanel()->OnPopup = [&](TObject*) { ++pickerOpens; };

    for (const bool onPicker : {true, false}) {
        SCOPED_TRACE(onPicker ? "on the picker" : "elsewhere");
        zztest::Click(*picker->Button(), QPoint(4, 4));
        TRMPopupWindow* popup = picker->DropDownPanel();
        ASSERT_TRUE(popup->Showing());
        // Read after the opening click, so any later rise means that the outside press opened the
        // popup again.
        const int opens = pickerOpens;
        QWindow* window = popup->Widget()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint target = onPicker ? picker->Widget()->mapToGlobal(QPoint(4, 4))
                                       : elsewhere->Widget()->mapToGlobal(QPoint(4, 4));
        // An open Qt popup gets the mouse input first, so the press goes to the popup's own
        // window, with the target turned into that window's coordinates. The point then lies
        // outside the popup's area, as a real outside press would.
        QTest::mousePress(window, Qt::LeftButton, {}, window->mapFromGlobal(target));
        // WA_NoMouseReplay keeps Qt from sending the closing press on to the widget beneath. It
        // must be set when that widget is the picker and stay off otherwise.
        EXPECT_EQ(popup->Widget()->testAttribute(Qt::WA_NoMouseReplay), onPicker);
        // Lets a replayed press arrive before the openings are compared.
        QApplication::processEvents();
        QWindow* form = shown.Form().Widget()->windowHandle();
        QTest::mouseRelease(form, Qt::LeftButton, {}, form->mapFromGlobal(target));
        EXPECT_FALSE(popup->Showing());
        EXPECT_FALSE(picker->Active());
        EXPECT_EQ(pickerOpens, opens);
    }
}

// A window freed while a picker's popup is open takes the picker, its popup
// and their buttons along; nothing of them is left on screen.
TEST(ColorPicker, GoesWithItsWindowWhileItsPopupIsOpen)
{
    for (const bool frameStyle : {false, true}) {
        SCOPED_TRACE(frameStyle ? "frame style" : "colour");
        auto shown = std::make_unique<ShownForm>();
        TRMPopupWindowButton* picker = nullptr;
        if (frameStyle)
            picker = new TRMFrameStyleButton(&shown->Form());
        else
            picker = new TRMColorPickerButton(&shown->Form());
        picker->SetParent(&shown->Form());
        // Hovering first makes this button the shared HoverButton, so the check after the form is
        // gone has something to find if the pointer was not cleared.
        zztest::MoveTo(*picker->Button(), QPoint(4, 4));
        zztest::Click(*picker->Button(), QPoint(4, 4));
        // A QPointer turns null when its widget is deleted, so the popup's end can be seen without
        // touching freed memory.
        QPointer<QWidget> popup = picker->DropDownPanel()->Widget();
        ASSERT_TRUE(popup && popup->isVisible());
        shown.reset();
        EXPECT_TRUE(popup.isNull());
        EXPECT_EQ(TRMSpeedButton::HoverButton(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// A click on an entry takes the entry's Tag as the style. Unlike the colour picker, which passes
// itself to its handler, this one passes the clicked button as the sender.
TEST(FrameStylePicker, StylesReportTheirTags)
{
    ShownForm shown;
    auto* picker = new TRMFrameStyleButton(&shown.Form());
    picker->SetParent(&shown.Form());
    picker->SetBounds(20, 20, 35, 23);
    TObject* sender = nullptr;
    picker->OnStyleChange = [&](TObject* s) { sender = s; };
    zztest::Click(*picker->Button(), QPoint(4, 4));
    TRMPopupWindow* popup = picker->DropDownPanel();
    ASSERT_TRUE(popup->Showing());
    EXPECT_EQ(popup->ClientWidth(), 98);
    EXPECT_EQ(popup->ClientHeight(), 112);
    TRMSpeedButton* third = ButtonTagged(*popup, 27);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(QRect(third->Left(), third->Top(), third->Width(), third->Height()), QRect(4, 38, 90, 18));
    zztest::Click(*third, QPoint(10, 5));
    EXPECT_EQ(sender, third);
    EXPECT_EQ(picker->CurrentStyle(), 27);
    EXPECT_FALSE(popup->Showing());
    // A style set in code while the popup is closed does not move the mark at once: entry 27 is
    // still down although 30 was set.
    picker->SetCurrentStyle(30);
    EXPECT_TRUE(third->Down());
}

// A popup opens below its caller, right-aligned with it near the right edge
// of the screen, above it near the bottom, and never off the screen's top
// or left.
TEST(PopupWindow, OpensWithinTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    const QSize size(158, 148);
    // Two edges are handled on their own. At x 700 the popup would reach 700 + 158 = 858, past
    // 800, so its right edge moves to the caller's at 735 and it starts at 577. At y 500 it would
    // run from 523 to 671, past 600, so it opens above and starts at 500 − 148 = 352. The corner
    // row needs both.
    struct Case {
        const char* name;
        QRect caller;
        QPoint at;
    } cases[] = {
        {"below", QRect(100, 100, 35, 23), QPoint(100, 123)},
        {"right edge", QRect(700, 100, 35, 23), QPoint(735 - 158, 123)},
        {"bottom edge", QRect(100, 500, 35, 23), QPoint(100, 500 - 148)},
        {"corner", QRect(700, 500, 35, 23), QPoint(735 - 158, 500 - 148)},
        {"too wide and high", QRect(10, 10, 35, 23), QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        // This row takes a popup larger than the screen. Right-aligned it would start at 45 − 900
        // and above the caller at 10 − 700, both negative, so both are held at 0.
        const QSize s = QString::fromLatin1(c.name) == QLatin1String("too wide and high") ? QSize(900, 700) : size;
        EXPECT_EQ(RMPopupPosition(c.caller, s, screen), c.at) << c.name;
    }
}

} // namespace
