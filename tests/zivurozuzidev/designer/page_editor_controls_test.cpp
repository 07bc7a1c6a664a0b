/*
 * Works a live designer window with clicks, typed keys and menu items, then compares enabled
 * states, script text, font sizes, zoom and stored settings. Each test builds its own
 * TLayoutWindow, and one editor and one set of toolbars serve all its tabs. The enabling test
 * opens a new window for each row of its table, while the script test runs its rows in one window,
 * so there each step starts from the result of the one before. Clipboard and stored settings
 * outlive a window, so tests that depend on them clear or erase them.
 */
#include "layout_fixture.h"
#include "platform/runtime/ini_files.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/preview/controls/designer_ruler.h"
#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/controls/toolbars.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

// The page editor's controls as the user meets them: which may be used
// after which clicks, the edit commands on the script tab, keys typed into
// the toolbars' boxes, the palette's state across pages and sessions, and
// the font list.
namespace {

using namespace zivurozuzidev;
using zzdesigner::TLayoutWindow;

// Valid only while the window's page editor is a TRMReportPageEditor, and only as long as the
// window lives.
TRMReportPageEditor& Editor(TLayoutWindow& w)
{
    return *dynamic_cast<TRMReportPageEditor*>(w.window->PageEditor());
}

// Index 0 is the script's tab and the pages follow from 1. Events are processed so that work
// queued by the switch is done before the caller looks.
void ClickTab(TLayoutWindow& w, int index)
{
    QTest::mouseClick(w.window->FTab1, Qt::LeftButton, {}, w.window->FTab1->tabRect(index).center());
    QApplication::processEvents();
}

// The groups of controls that are enabled, each named once.
QStringList Enabled(TLayoutWindow& w)
{
    TRMReportPageEditor& e = Editor(w);
    TRMToolbarStandard& t = *w.window->ToolbarStandard;
    // Where a command has both a button and a menu item, the two are joined with &&. If they
    // disagree the group counts as off, so a row that expects it fails.
    const std::pair<const char*, bool> groups[] = {
        {"Palette", e.FToolbarComponent->isEnabled()},
        {"Undo", t.btnUndo->Enabled() && e.padUndo->isEnabled()},
        {"Redo", t.btnRedo->Enabled() && e.padRedo->isEnabled()},
        {"Cut", t.btnCut->Enabled() && e.padCut->isEnabled() && e.padDelete->isEnabled()},
        {"Copy", t.btnCopy->Enabled() && e.padCopy->isEnabled()},
        {"Paste", t.btnPaste->Enabled() && e.padPaste->isEnabled()},
        {"Edit", e.padEdit->isEnabled()},
        {"Front", t.btnBringtoFront->Enabled() && t.btnSendtoBack->Enabled() && e.padBringtoFront->isEnabled()},
        {"SnapToGrid", t.btnSetToGrid->Enabled()},
        {"Align", e.FToolbarAlign->btnAlignLeft->Enabled() && e.FToolbarAlign->btnAlignHSE->Enabled()},
        {"AlignInPage", e.FToolbarAlign->btnAlignHWCenter->Enabled()},
        {"Size", e.FToolbarSize->btnSetWidthToMin->Enabled()},
        {"Border", e.FToolbarBorder->btnFrameTop->Enabled() && e.FToolbarBorder->FPanelFrameWidth->Enabled()},
        {"Text", e.FToolbarEdit->btnFontBold->Enabled() && e.FToolbarEdit->FPanelFontSize->Enabled()},
        {"Find", e.padEditReplace->isEnabled()},
    };
    // The names come out in the table's order and the lists are compared in order, so the expected
    // lists have to follow it too.
    QStringList enabled;
    for (const auto& [name, on] : groups)
        if (on)
            enabled << QString::fromLatin1(name);
    return enabled;
}

// What may be used follows the tab, the selection, the undo steps and the
// clipboard: nothing that needs a selection without one, the formatting
// toolbars not for a band alone nor on a dialog page, on the script tab
// what the script editor can do.
TEST(PageEditorControls, EnablingFollowsTheTabAndTheSelection)
{
    // A drag without further points is a press and a release in place, that is, a click.
    const auto click = [](TLayoutWindow& w, QPoint at, Qt::KeyboardModifiers keys = {}) {
        w.Drag(at, {}, keys);
        QApplication::processEvents();
    };
    const struct {
        const char* name;
        std::function<void(TLayoutWindow&)> act;
        QStringList enabled;
    } cases[] = {
        {"nothing selected, nothing done", [](TLayoutWindow&) {}, {"Palette", "Find"}},
        {"one text clicked", [&](TLayoutWindow& w) { click(w, QPoint(140, 110)); },
         {"Palette", "Cut", "Copy", "Edit", "Front", "SnapToGrid", "AlignInPage", "Border", "Text", "Find"}},
        {"two texts", [&](TLayoutWindow& w) {
             // Shift adds the second text to the selection. With two selected, Align and Size
             // become usable and Edit no longer is.
             w.AddMemo("Memo2", 300, 100, 96, 24);
             click(w, QPoint(140, 110));
             click(w, QPoint(340, 110), Qt::ShiftModifier);
         },
         {"Palette", "Cut", "Copy", "Front", "SnapToGrid", "Align", "AlignInPage", "Size", "Border", "Text", "Find"}},
        {"a band", [&](TLayoutWindow& w) {
             auto* band = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
             // The band covers the heights 300 to 360, so the click at 400,340 falls inside it and
             // away from Memo1.
             band->SetspBounds(0, 300, 700, 60);
             w.window->SetObjectID(band);
             click(w, QPoint(400, 340));
         },
         {"Palette", "Cut", "Copy", "Edit", "Front", "SnapToGrid", "AlignInPage", "Find"}},
        {"a text moved, then nothing selected", [&](TLayoutWindow& w) {
             // The move leaves one undo step; the click on empty paper then drops the selection,
             // so Undo stays on by itself.
             w.Drag(QPoint(140, 110), {QPoint(180, 150)});
             click(w, QPoint(600, 600));
         },
         {"Palette", "Undo", "Find"}},
        {"a text copied", [&](TLayoutWindow& w) {
             click(w, QPoint(140, 110));
             QTest::keyClick(w.Surface(), Qt::Key_C, Qt::ControlModifier);
             // Clearing the selection shows that Paste depends on the clipboard alone.
             click(w, QPoint(600, 600));
         },
         {"Palette", "Paste", "Find"}},
        {"an object on a dialog page", [&](TLayoutWindow& w) {
             auto* dialog = w.report->AddDialogPage();
             dialog->SetName("Dialog1");
             auto* edit = static_cast<TRMMemoView*>(dialog->AddObject(std::make_unique<TRMMemoView>()));
             edit->SetspBounds(20, 20, 80, 22);
             w.window->SetPageTabs();
             // As the script has tab 0, the last page's tab index equals the number of pages.
             ClickTab(w, w.report->Pages().Count());
             click(w, QPoint(40, 30));
             // A failure here leaves only this lambda; the comparison after the call still runs.
             ASSERT_EQ(w.window->SelNum, 1);
         },
         {"Palette", "Cut", "Copy", "Edit", "Front", "SnapToGrid", "AlignInPage", "Find"}},
        {"the script tab", [&](TLayoutWindow& w) {
             // Something is selected on the page before the switch, to show that the page's
             // selection enables nothing on the script tab.
             click(w, QPoint(140, 110));
             ClickTab(w, 0);
         },
         {}},
        {"the script tab, text selected", [&](TLayoutWindow& w) {
             ClickTab(w, 0);
             QTest::keyClicks(w.window->FCodeMemo, QStringLiteral("abc"));
             // Selects what was typed, back to the start of the line. Typing gave Undo its step,
             // and Paste stays off because the clipboard was cleared.
             QTest::keyClick(w.window->FCodeMemo, Qt::Key_Home, Qt::ShiftModifier);
         },
         {"Undo", "Cut", "Copy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard outlasts the window, so what one row copied would switch Paste on in the
        // next.
        QGuiApplication::clipboard()->clear();
        TLayoutWindow w;
        c.act(w);
        EXPECT_EQ(Enabled(w), c.enabled);
    }
}

// On the script tab Cut, Copy, Paste, Delete, Select all, Undo and Redo of
// the toolbar and of the Edit menu work on the script's text.
TEST(PageEditorControls, ScriptTabCommandsActOnTheScript)
{
    TLayoutWindow w;
    ClickTab(w, 0);
    TRMSynEditor& script = *w.window->FCodeMemo;
    TRMReportPageEditor& e = Editor(w);
    TRMToolbarStandard& t = *w.window->ToolbarStandard;
    script.SetText(QStringLiteral("one two"));
    script.setFocus();
    // Insists that the button is enabled before clicking it, so a disabled button is reported as
    // such and not as a wrong text.
    const auto press = [](TRMToolbarButton* button) {
        ASSERT_TRUE(button->Enabled());
        QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const auto choose = [](menus::TRMMenuItem* item) {
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    };
    // The rows form one chain and cannot be reordered: each works on the text, selection, undo
    // steps and clipboard left by the row before.
    const struct {
        const char* name;
        std::function<void()> act;
        const char* text;
        const char* clipboard;
    } steps[] = {
        {"select all (toolbar)", [&] { press(t.btnSelectAll); }, "one two", ""},
        {"cut (toolbar)", [&] { press(t.btnCut); }, "", "one two"},
        {"paste (toolbar)", [&] { press(t.btnPaste); }, "one two", "one two"},
        {"undo (toolbar)", [&] { press(t.btnUndo); }, "", "one two"},
        {"redo (toolbar)", [&] { press(t.btnRedo); }, "one two", "one two"},
        {"select all (menu), copy (menu)", [&] {
             choose(e.padSelectAll);
             // The cut above left the same words on the clipboard, so without clearing it the copy
             // could fail unnoticed.
             QGuiApplication::clipboard()->clear();
             choose(e.padCopy);
         },
         "one two", "one two"},
        {"delete (menu)", [&] { choose(e.padDelete); }, "", "one two"},
        {"undo (menu)", [&] { choose(e.padUndo); }, "one two", "one two"},
        {"paste (menu) over the selection", [&] {
             // Selects the first three characters, so pasting "six" over "one" turns "one two"
             // into "six two".
             script.setSelection(0, 0, 0, 3);
             QGuiApplication::clipboard()->setText(QStringLiteral("six"));
             choose(e.padPaste);
         },
         "six two", "six"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QApplication::processEvents();
        EXPECT_EQ(script.Text(), QString::fromUtf8(step.text));
        // The clipboard is compared only in rows that name a text for it.
        if (*step.clipboard != '\0') {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(step.clipboard));
        }
    }
    EXPECT_EQ(w.page->Count(), 1) << "the page's objects are left alone";
}

// Keys typed into a toolbar's box stay in it: Ctrl+A selects the box's
// text, not the page's objects, and Delete edits the text; Enter in the
// size box sets the size of what was selected before.
TEST(PageEditorControls, KeysTypedInAnEditBoxStayInIt)
{
    TLayoutWindow w;
    TRMMemoView* other = w.AddMemo("Memo2", 300, 100, 96, 24);
    // Bold and not selected, this memo is the witness: neither its style nor its size may change
    // with the other's.
    other->Font()->SetStyle(platform::fsBold);
    w.Drag(QPoint(140, 110), {});
    QApplication::processEvents();
    ASSERT_EQ(w.window->SelNum, 1);
    const int otherSize = other->Font()->Size();

    QLineEdit* size = Editor(w).FToolbarEdit->FcmbFontSize->lineEdit();
    QTest::mouseClick(size, Qt::LeftButton);
    size->setFocus();
    // The box has the focus now, so the selection on the page has to stay at one object and not
    // grow to two.
    QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.window->SelNum, 1) << "Ctrl+A selected the page's objects";
    EXPECT_EQ(size->selectedText(), size->text());
    // Empties the box, as all its text is selected. The digits typed next are then its whole
    // content, 16.
    QTest::keyClick(size, Qt::Key_Delete);
    EXPECT_EQ(w.page->Count(), 2) << "Delete took an object off the page";
    QTest::keyClicks(size, QStringLiteral("16"));
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_EQ(w.memo->Font()->Size(), 16);
    EXPECT_EQ(other->Font()->Size(), otherSize);
    EXPECT_TRUE(other->Font()->Style() & platform::fsBold);

    QLineEdit* zoom = w.window->ToolbarStandard->cmbScale->lineEdit();
    zoom->setFocus();
    // Selects the old zoom, so the typed 150 replaces it and is not added to it.
    QTest::keyClick(zoom, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.window->SelNum, 1);
    QTest::keyClicks(zoom, QStringLiteral("150"));
    QTest::keyClick(zoom, Qt::Key_Return);
    EXPECT_EQ(w.window->Factor(), 150);
    EXPECT_EQ(w.page->Count(), 2);
}

// Leaving a page puts the palette's arrow down, so the next page is not
// drawn on by a tool armed for another; its rulers work.
TEST(PageEditorControls, LeavingAPageDisarmsThePalette)
{
    TLayoutWindow w;
    w.report->AddReportPage()->SetName("P2");
    w.window->SetPageTabs();
    TRMToolbarComponent& palette = *Editor(w).FToolbarComponent;
    // Arms the memo tool, which has index 0; -1 below means that no tool is armed.
    QTest::mouseClick(palette.BtnMemoView(), Qt::LeftButton);
    ASSERT_EQ(palette.SelectedObjIndex(), 0);
    // The script has tab 0 and the two pages from the start have 1 and 2, so the new page P2 is at
    // 3.
    ClickTab(w, 3);
    EXPECT_EQ(palette.SelectedObjIndex(), -1);
    EXPECT_TRUE(palette.btnNoSelect()->isChecked());
    EXPECT_FALSE(palette.BtnMemoView()->isChecked());
    EXPECT_TRUE(Editor(w).FHRuler->isEnabled());
    EXPECT_TRUE(Editor(w).FVRuler->isEnabled());
}

// The selection shape and whether the palette shows are kept from one
// designer session to the next.
TEST(PageEditorControls, SettingsKeepTheSelectionShapeAndThePalette)
{
    // Key and section have to be the ones the designer itself writes to, as the test reads the
    // stored values directly.
    const QString key = RMRegistryBaseKey() + QStringLiteral("\\RMReport");
    const QString section = QStringLiteral("Form\\RMReportPageEditor");
    {
        // The window is closed at the end of this block, before the stored values are read.
        TLayoutWindow w;
        EXPECT_TRUE(Editor(w).FToolbarComponent->isVisible());
        Editor(w).FShapeMode = smAll;
        menus::TRMMenuItem* objects = Editor(w).padSetToolbar->findChild<menus::TRMMenuItem*>("Pan4");
        ASSERT_NE(objects, nullptr);
        // The menu is not really opened, so its signal is sent by hand to let the handlers that
        // prepare it run before the item is triggered.
        emit Editor(w).padSetToolbar->SubMenu()->aboutToShow();
        objects->trigger();
        EXPECT_FALSE(Editor(w).FToolbarComponent->isVisible());
    }
    // The fallback values, -1 here and true below, differ from the expected ones, so a setting
    // that was never written fails the test.
    EXPECT_EQ(platform::TRegistryIniFile(key).ReadInteger(section, "Selection", -1), int(smAll));
    EXPECT_FALSE(platform::TRegistryIniFile(key).ReadBool(section, "TRMToolbarComponent_Visible", true));
    {
        // A second window, built only from what the first one stored.
        TLayoutWindow w;
        EXPECT_EQ(Editor(w).FShapeMode, smAll);
        EXPECT_FALSE(Editor(w).FToolbarComponent->isVisible());
    }
    // Otherwise later windows would start with the palette hidden, while this very test begins by
    // expecting it visible.
    platform::TRegistryIniFile(key).EraseSection(section);
}

// The font box's open list shows each family in its own face after the
// outline mark.
TEST(PageEditorControls, TheFontListShowsMarksAndFaces)
{
    TLayoutWindow w;
    TRMFontComboBox& box = *Editor(w).FToolbarEdit->FcmbFont;
    ASSERT_GT(box.count(), 0);
    // Only this bit of the font's type is checked; others may be set beside it.
    EXPECT_EQ(box.itemData(0, TRMFontComboBox::FontTypeRole).toInt() & 4, 4);
    box.showPopup();
    QAbstractItemView* list = box.view();
    ASSERT_TRUE(list->isVisible());
    EXPECT_GE(list->width(), 240);
    // The rectangle is in the viewport's coordinates, the same as those of the picture grabbed
    // from the viewport below.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    EXPECT_EQ(first.height(), box.FFontHeight + 6);
    const QImage shown = list->viewport()->grab().toImage();
    // The mark sits at the item's left, centred, in its own colours.
    const QImage mark = box.FTrueTypeBMP.toImage();
    // Half of the height left over goes above the mark: in a row of 22, a mark 12 high would start
    // 5 below the row's top.
    const int top = first.top() + (first.height() - mark.height()) / 2;
    // Compares one pixel, 5 across and 1 down in the mark, which is drawn 2 in from the item's
    // left edge.
    EXPECT_EQ(shown.pixelColor(first.left() + 2 + 5, top + 1), mark.pixelColor(5, 1));
    box.hidePopup();
}

} // namespace
