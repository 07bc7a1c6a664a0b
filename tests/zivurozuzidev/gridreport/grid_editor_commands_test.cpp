/*
 * Exercises the grid page editor by driving a real designer window: cells are clicked, toolbar
 * buttons pressed, menu actions triggered and editor commands called, and the grid, the report and
 * the undo buffer are then read back. Modal dialogs are answered by functions queued in the prompt
 * service before the command that opens the dialog runs. Many checks compare the undo buffer's
 * length around a command, because one user action must cost one undo step. Cells are addressed by
 * column, then row; row 0 and column 0 are headers, so column 2, row 2 is the cell B2.
 */
#include "../designer/dialog_user.h"
#include "grid_editor_fixture.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/gridreport/dialogs/grid_value_forms.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace gridtest;
using zzdesigner::TDialogUser;

// Fixture built anew for each test, so no selection, undo step or queued dialog script carries
// over from one test to the next. It swaps the global prompt service for a scripted one while the
// window lives and puts the old one back afterwards.
class GridEditorCommands : public ::testing::Test {
public:
    void SetUp() override
    {
        auto user = std::make_unique<TDialogUser>();
        // The raw pointer is taken before ownership moves into the prompt service; tests use it to
        // queue dialog scripts.
        prompts = user.get();
        previous = platform::SetPromptService(std::move(user));
        f.Show();
        f.window->show();
        f.window->activateWindow();
        // Focus and key handling depend on an active window, so a window that never becomes active
        // stops the test here instead of giving misleading failures later.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    }
    // A toolbar button pressed as the user does.
    static void Press(TRMSpeedButton* button)
    {
        // A mouse event sent to a hidden or disabled button would do nothing, so both states are
        // checked first. A failed assertion leaves only this helper, not the calling test, which
        // then goes on and may report further failures.
        ASSERT_TRUE(button->Widget()->isVisible()) << button->Name().toStdString();
        ASSERT_TRUE(button->Enabled()) << button->Name().toStdString();
        QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    void TearDown() override
    {
        // The window goes first, while the scripted prompt service is still installed, so nothing
        // it does on closing can reach the restored one.
        f.window.reset();
        platform::SetPromptService(std::move(previous));
    }
    TRMDesignerForm& window() { return *f.window; }
    TRMGridReportPageEditor& editor() { return f.Editor(); }
    TRMGridEditorBars& bars() { return *editor().Bars(); }
    // Selects as a user does: a plain click on one corner, then a Shift-click on the opposite one
    // to extend the range. For a single cell the second click is left out.
    void Select(int left, int top, int right, int bottom)
    {
        f.ClickCell(left, top);
        if (right != left || bottom != top)
            f.ClickCell(right, bottom, Qt::ShiftModifier);
    }
    // Collects the visible top-level menus in menu bar order, so a comparison checks both which
    // menus are there and where they were merged.
    QStringList MenuBarTexts()
    {
        QStringList texts;
        for (QAction* action : window().menuBar()->actions())
            if (action->isVisible())
                texts << action->text();
        return texts;
    }
    // The frame lines of a cell's object as "TLBR" letters, '-' for none.
    QString Lines(int col, int row)
    {
        TRMView* view = f.Grid().Cells(col, row)->View();
        QString lines;
        // Each side has a fixed place in the string: a cell with only top and left lines gives
        // "TL--", one with only bottom and right lines "--BR".
        lines += view->TopFrame()->Visible() ? u'T' : u'-';
        lines += view->LeftFrame()->Visible() ? u'L' : u'-';
        lines += view->BottomFrame()->Visible() ? u'B' : u'-';
        lines += view->RightFrame()->Visible() ? u'R' : u'-';
        return lines;
    }

    GridDesigner f;
    // Not owned: the installed prompt service holds the object, so this must not be used once
    // TearDown has replaced the service.
    TDialogUser* prompts = nullptr;
    // Owns the service that was active before the test until TearDown hands it back.
    std::unique_ptr<platform::TPromptService> previous;
};

// The four toolbars stand in the window; the Edit, Cell and Tools menus
// merge into its menu bar by their groups, and go again with the editor.
TEST_F(GridEditorCommands, ToolbarsAndMenusComeAndGoWithTheEditor)
{
    for (const char* name : {"GridReport_ToolbarEdit", "GridReport_ToolbarBorder", "GridReport_ToolbarGrid",
                             "GridReport_ToolbarCellEdit"})
        EXPECT_NE(window().findChild<QToolBar*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(bars().ToolbarEdit->FCmbFrameWidth->Items()->Count(), 13);
    EXPECT_EQ(bars().ToolbarEdit->FCmbFrameWidth->Items()->Strings(0), QStringLiteral("0.1"));
    EXPECT_EQ(bars().ToolbarEdit->FcmbFontSize->Items()->Count(), RMGridFontSizeTexts().size());
    // Either length of the size list is accepted; the check above makes the box agree with
    // whichever one is in use.
    EXPECT_TRUE(RMGridFontSizeTexts().size() == 32 || RMGridFontSizeTexts().size() == 19);
    // Edit and Cell must land between File and Report, and the toolbar menu between Report and
    // Help.
    EXPECT_EQ(MenuBarTexts(),
              (QStringList{window().FBarFile->text(), bars().MenuEdit->text(), bars().MenuCell->text(),
                           window().FBarReport->text(), bars().MenuEditToolbar->text(), window().FBarHelp->text()}));
    // The captions are copied now because the bars they come from go away with the grid editor
    // when the page changes below.
    const QString cellMenu = bars().MenuCell->text();
    const QString toolbarMenu = bars().MenuEditToolbar->text();
    EXPECT_EQ(bars().ToolbarItems[5]->text(), QStringLiteral("Grid"));
    EXPECT_FALSE(bars().padAddTools->isEnabled());

    f.report->AddReportPage(QStringLiteral("TRMReportPage"))->SetName(QStringLiteral("Bands"));
    // The tabs are rebuilt before switching so that the added page has one; it is tab 3, following
    // the grid page's tab 2.
    window().SetPageTabs();
    window().SetCurPage(3);
    // The search by name would also find a hidden toolbar, so a null result means it is no longer
    // a child of the window at all.
    EXPECT_EQ(window().findChild<QToolBar*>(QStringLiteral("GridReport_ToolbarGrid")), nullptr);
    EXPECT_FALSE(MenuBarTexts().contains(cellMenu));
    EXPECT_FALSE(MenuBarTexts().contains(toolbarMenu));
}

// Which controls are enabled, by tab, selection and clipboard.
TEST_F(GridEditorCommands, EnabledStates)
{
    // One row of the table: how to reach a state, then what is expected of it. pageTab stands for
    // the commands that need the grid page in front, kind for the selection kind number, textBar
    // for text formatting and paste for cells being available to paste.
    struct Case {
        const char* name;
        std::function<void(GridEditorCommands&)> arrange;
        bool pageTab;
        int kind;
        bool textBar;
        bool paste;
    };
    const Case cases[] = {
        {"one memo cell", [](GridEditorCommands& t) { t.Select(1, 1, 1, 1); }, true, 2, true, false},
        {"several cells", [](GridEditorCommands& t) { t.Select(1, 1, 2, 2); }, true, 8, true, false},
        {"a picture cell",
         [](GridEditorCommands& t) {
             // The cell stays a picture for the later cases, which select other cells and so are
             // not affected.
             t.f.Grid().Cells(3, 3)->ReCreateView(1, QString());
             t.Select(3, 3, 3, 3);
         },
         true, 4, false, false},
        {"a row's band",
         [](GridEditorCommands& t) {
             // The cell's rectangle supplies only the row's vertical middle; the click itself goes
             // to x = 10, inside the header column, which selects the whole row.
             const platform::TRect r = t.f.Control().GetCellRect(*t.f.Grid().Cells(1, 2));
             QTest::mouseClick(t.f.Control().viewport(), Qt::LeftButton, {}, QPoint(10, (r.Top + r.Bottom) / 2));
         },
         true, 1, false, false},
        {"cells on the clipboard",
         [](GridEditorCommands& t) {
             t.Select(1, 1, 1, 1);
             t.window().PageEditor()->Editor_BtnCopyClick(nullptr);
         },
         true, 2, true, true},
        {"the script tab",
         [](GridEditorCommands& t) {
             t.Select(1, 1, 1, 1);
             // The cell selection outlives the change of tab, so the kind is still 2 while the
             // page commands are off.
             t.window().FTab1->setCurrentIndex(0);
         },
         false, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that paste is enabled only where the case itself copies cells.
        QGuiApplication::clipboard()->clear();
        c.arrange(*this);
        window().EnableControls();
        EXPECT_EQ(editor().SelectionKind(), c.kind);
        EXPECT_EQ(bars().ToolbarEdit->btnFontBold->Enabled(), c.textBar);
        EXPECT_EQ(bars().ToolbarGrid->btnMerge->Enabled(), c.pageTab);
        EXPECT_EQ(bars().ToolbarBorder->btnSetBorder->Enabled(), c.pageTab);
        EXPECT_EQ(bars().MenuEditCopyPage->isEnabled(), c.pageTab);
        // No case copies a page, so pasting one stays disabled throughout, even with cells on the
        // clipboard.
        EXPECT_EQ(bars().MenuEditPastePage->isEnabled(), false);
        EXPECT_EQ(bars().MenuEditPaste->isEnabled(), c.paste);
        // Runs opposite to the other commands: enabled on the script tab, disabled on the grid
        // page.
        EXPECT_EQ(bars().MenuEditSelectAll->isEnabled(), !c.pageTab);
        EXPECT_EQ(bars().MenuCellMerge->isEnabled(), c.pageTab);
        EXPECT_TRUE(bars().ToolbarCellEdit->FBtnDBField->Enabled());
        // Back to the grid page, since the next case starts by clicking in the grid.
        window().FTab1->setCurrentIndex(2);
    }
}

// Formatting by the toolbars' tags on B2:D4 holding the range C3:D4: each
// range changes once, through its top-left cell, as one undo step.
TEST_F(GridEditorCommands, FormattingByTag)
{
    f.Grid().MergeCell(3, 3, 4, 4);
    gridbars::TRMToolbarEdit& text = *bars().ToolbarEdit;
    gridbars::TRMToolbarBorder& border = *bars().ToolbarBorder;
    // Pairs a user action with a predicate on one cell, so the same predicate can prove the change
    // inside the selection and its absence outside.
    struct Case {
        const char* name;
        std::function<void()> click;
        std::function<bool(TRMCellInfo&)> applied;
    };
    const Case cases[] = {
        {"bold", [&] { Press(text.btnFontBold); },
         [](TRMCellInfo& c) { return (c.Font()->Style() & platform::fsBold) != 0; }},
        {"right", [&] { Press(text.btnHRight); },
         [](TRMCellInfo& c) { return c.HAlign() == TRMHAlign::rmhRight; }},
        {"bottom", [&] { Press(text.btnVBottom); },
         [](TRMCellInfo& c) { return c.VAlign() == TRMVAlign::rmvBottom; }},
        {"frame width 2",
         [&] {
             // The index is set from code and the change handler is then called directly, with the
             // box as its sender.
             text.FCmbFrameWidth->SetItemIndex(text.FCmbFrameWidth->Items()->IndexOf(QStringLiteral("2")));
             text.FCmbFrameWidth->OnChange(text.FCmbFrameWidth);
         },
         [](TRMCellInfo& c) { return c.View()->TopFrame()->nmWidth() == RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, 2.0); }},
        {"no lines", [&] { Press(border.btnNoBorder); },
         [](TRMCellInfo& c) { return !c.View()->TopFrame()->Visible() && !c.View()->RightFrame()->Visible(); }},
        {"first diagonal", [&] { Press(border.btnBias1Border); },
         [](TRMCellInfo& c) { return c.View()->LeftRightFrame() == 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(2, 2, 4, 4);
        // Measured after selecting, so only the formatting itself is counted.
        const int steps = window().UndoBuffer.Length();
        c.click();
        EXPECT_EQ(window().UndoBuffer.Length(), steps + 1);
        // Three single cells on the corners of the selection and the top-left cell of the merged
        // range C3:D4, which carries the format for the whole range.
        for (const auto& [col, row] : {std::pair{2, 2}, {4, 2}, {2, 4}, {3, 3}})
            EXPECT_TRUE(c.applied(*f.Grid().Cells(col, row))) << col << "," << row;
        // A cell outside the selection must fail the predicate, which also shows that the format
        // was not simply there from the start.
        EXPECT_FALSE(c.applied(*f.Grid().Cells(1, 1)));
    }
    // Takes back only the last case, the diagonal; the earlier formats remain.
    window().Undo();
    EXPECT_EQ(f.Grid().Cells(3, 3)->View()->LeftRightFrame(), 0);
}

// Outline and inner lines over a 3 x 3 selection of single cells draw the
// outer or the inner lines only, leaving the others as they were.
TEST_F(GridEditorCommands, OutlineAndInnerLines)
{
    // Covers all cells below and beside the headers, so the later checks start from a grid without
    // lines.
    Select(1, 1, 5, 6);
    Press(bars().ToolbarBorder->btnNoBorder);
    Select(2, 2, 4, 4);
    // Draws the outline of B2:D4: the top-left corner gets top and left, the bottom-right corner
    // bottom and right, the centre nothing.
    Press(bars().ToolbarBorder->btnTopBorder);
    EXPECT_EQ(Lines(2, 2), QStringLiteral("TL--"));
    EXPECT_EQ(Lines(3, 3), QStringLiteral("----"));
    EXPECT_EQ(Lines(4, 4), QStringLiteral("--BR"));
    EXPECT_EQ(Lines(1, 1), QStringLiteral("----"));
    // Adds the inner lines to the same selection. B2 had "TL--" and gains bottom and right; C2 has
    // its top line from the outline and the other three from this step.
    Press(bars().ToolbarBorder->btnBottomBorder);
    EXPECT_EQ(Lines(2, 2), QStringLiteral("TLBR"));
    EXPECT_EQ(Lines(3, 3), QStringLiteral("TLBR"));
    EXPECT_EQ(Lines(3, 2), QStringLiteral("TLBR"));
}

// Structure commands, each one undo step; refused sizes change nothing.
TEST_F(GridEditorCommands, Structure)
{
    // Inserting right of the last column grows the grid.
    Select(5, 1, 5, 1);
    // Queued before the command, because the dialog opens and closes within the InsertLines call.
    prompts->scripts.push_back([](QDialog& dialog) {
        auto& form = static_cast<TRMEditCellWidthForm&>(dialog);
        EXPECT_FALSE(form.RB6->isEnabled());
        form.btnCount->setText(QStringLiteral("2"));
        form.btnOK->click();
    });
    editor().InsertLines(false, true);
    // Six columns, counting the header column, plus the two inserted.
    EXPECT_EQ(f.Grid().ColCount(), 8);
    EXPECT_EQ(window().UndoBuffer.Length(), 1);
    // A count beyond 99 is refused by the dialog.
    prompts->scripts.push_back([](QDialog& dialog) {
        auto& form = static_cast<TRMEditCellWidthForm&>(dialog);
        form.btnCount->setText(QStringLiteral("100"));
        form.btnOK->click();
        // The refused OK leaves the dialog open, so the script has to cancel it for InsertLines to
        // return.
        form.btnCancel->click();
    });
    editor().InsertLines(true, false);
    EXPECT_EQ(f.Grid().RowCount(), 7);
    EXPECT_EQ(window().UndoBuffer.Length(), 1);

    Select(1, 2, 2, 3);
    Press(bars().ToolbarGrid->btnMerge);
    EXPECT_EQ(f.Grid().Cells(2, 3)->StartCol(), 1);
    Select(1, 4, 2, 5);
    Press(bars().ToolbarGrid->btnMergeRow);
    EXPECT_EQ(f.Grid().Cells(2, 5)->StartCol(), 1);
    // Starting at row 5 rather than 4 shows that each selected row was merged by itself, not the
    // whole block.
    EXPECT_EQ(f.Grid().Cells(2, 5)->StartRow(), 5);
    EXPECT_EQ(window().UndoBuffer.Length(), 3) << "the row merge is one step too";
    window().Undo();
    EXPECT_EQ(f.Grid().Cells(2, 5)->StartCol(), 2);

    // The table size is one step.
    prompts->scripts.push_back([](QDialog& dialog) {
        auto& form = static_cast<TRMGetGridColumnsForm&>(dialog);
        form.RowCountButton->setText(QStringLiteral("4"));
        form.ColCountButton->setText(QStringLiteral("4"));
        form.btnOK->click();
    });
    // Read afresh, because the undo above has shortened the buffer.
    const int steps = window().UndoBuffer.Length();
    editor().EditTableSize();
    EXPECT_EQ(f.Grid().RowCount(), 4);
    EXPECT_EQ(window().UndoBuffer.Length(), steps + 1);
    window().Undo();
    EXPECT_EQ(f.Grid().RowCount(), 7);

    // Deleting the rows of B2 (within the band row) and undoing it.
    Select(1, 2, 1, 2);
    Press(bars().ToolbarGrid->btnDeleteRow);
    // The selected cell heads the merged range over rows 2 and 3, so both rows go: 7 - 2 = 5.
    EXPECT_EQ(f.Grid().RowCount(), 5);
    window().Undo();
    // Undo must bring back the link between row and band as well as the row itself.
    EXPECT_EQ(f.grid1->GetRowBandView(2), f.master);
}

// Bands: a report title once per page, master data any number of times;
// choosing in the band box assigns the selected rows; deleting a band
// empties its rows and removes it from the page.
TEST_F(GridEditorCommands, RowBands)
{
    Select(1, 4, 1, 5);
    editor().EnableBandKinds();
    // Finds the menu item whose Tag is the band type, 0 for the report title and 6 for master data
    // here. It returns null when there is none, and the callers below use the result unchecked.
    const auto kindItem = [&](int type) {
        for (menus::TRMMenuItem* item : bars().BandKindItems)
            if (item->Tag() == type)
                return item;
        return static_cast<menus::TRMMenuItem*>(nullptr);
    };
    EXPECT_TRUE(kindItem(0)->isEnabled());
    editor().InsertRowBand(0);
    // One band spans both selected rows, so they share a single view.
    EXPECT_EQ(f.grid1->GetRowBandView(4), f.grid1->GetRowBandView(5));
    ASSERT_NE(f.grid1->GetRowBandView(4), nullptr);
    // Column 0 shows the band's name beside its rows.
    EXPECT_EQ(f.Grid().Cells(0, 4)->Text(), RMBandNames().value(0));
    editor().EnableBandKinds();
    EXPECT_FALSE(kindItem(0)->isEnabled());
    EXPECT_TRUE(kindItem(6)->isEnabled());

    Select(1, 6, 1, 6);
    // The list has to be filled before the entry is looked up by its text in the next lines.
    editor().FillBandBoxNow();
    platform::TComboBox& box = *bars().ToolbarBorder->cmbBands;
    box.SetItemIndex(box.Items()->IndexOf(RMGridBandEntry(*f.master)));
    editor().BandBoxChosen();
    // The master band now holds rows 2 and 6, which lets the deletion below prove that all its
    // rows are emptied, not just the selected one.
    EXPECT_EQ(f.grid1->GetRowBandView(6), f.master);

    Select(1, 2, 1, 2);
    editor().DeleteRowBand();
    EXPECT_EQ(f.grid1->IndexOf(QStringLiteral("MasterData1")), -1);
    EXPECT_EQ(f.grid1->GetRowBandView(2), nullptr);
    EXPECT_EQ(f.grid1->GetRowBandView(6), nullptr);
    EXPECT_EQ(f.Grid().Cells(0, 2)->Text(), QString());
    window().Undo();
    ASSERT_GE(f.grid1->IndexOf(QStringLiteral("MasterData1")), 0);
    // Only the presence of a band is required here, not that it is the same object as before the
    // deletion.
    EXPECT_NE(f.grid1->GetRowBandView(2), nullptr);
}

// Cell kinds: the selected cells change kind in one step; a sub-report cell
// gets a page of its own once and keeps it when chosen again.
TEST_F(GridEditorCommands, CellKinds)
{
    Select(2, 2, 3, 2);
    bars().itmPictureView->trigger();
    EXPECT_NE(dynamic_cast<TRMPictureView*>(f.Grid().Cells(2, 2)->View()), nullptr);
    EXPECT_NE(dynamic_cast<TRMPictureView*>(f.Grid().Cells(3, 2)->View()), nullptr);
    EXPECT_EQ(window().UndoBuffer.Length(), 1);
    window().Undo();
    EXPECT_NE(dynamic_cast<TRMCustomMemoView*>(f.Grid().Cells(2, 2)->View()), nullptr);

    Select(2, 3, 2, 3);
    // Taken before the trigger: page indexes count from zero, so the old page count is also the
    // index of the page about to be added.
    const int pages = f.report->Pages().Count();
    bars().itmSubReportView->trigger();
    EXPECT_EQ(f.report->Pages().Count(), pages + 1);
    auto* sub = dynamic_cast<TRMSubReportView*>(f.Grid().Cells(2, 3)->View());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->SubPage, pages);
    Select(2, 3, 2, 3);
    bars().itmSubReportView->trigger();
    // Choosing the kind again must not add a second page for the same cell.
    EXPECT_EQ(f.report->Pages().Count(), pages + 1);
}

// The context menu: none on a column header, only the band items on a row
// header, and it never grows from one showing to the next.
TEST_F(GridEditorCommands, TheContextMenu)
{
    QMenu& menu = *bars().FSelectionMenu;
    const platform::TRect header = f.Control().GetCellRect(*f.Grid().Cells(2, 0));
    QTest::mouseClick(f.Control().viewport(), Qt::RightButton, {}, QPoint(header.Left + 5, header.Top + 3));
    EXPECT_FALSE(menu.isVisible());

    const platform::TRect row = f.Control().GetCellRect(*f.Grid().Cells(1, 2));
    // x = 10 falls in the header column, so this is a right click on the row header of row 2.
    QTest::mouseClick(f.Control().viewport(), Qt::RightButton, {}, QPoint(10, (row.Top + row.Bottom) / 2));
    QStringList shown;
    // Names are gathered in menu order, leaving out hidden actions and separators, so the first
    // three are what the user sees at the top.
    for (QAction* action : menu.actions())
        if (action->isVisible() && !action->isSeparator())
            shown << action->objectName();
    menu.hide();
    EXPECT_EQ(shown.mid(0, 3), (QStringList{QStringLiteral("itmGridMenuBandProp"), QStringLiteral("itmInsertBand"),
                                             QStringLiteral("itmSelectBand")}));

    const auto count = [&] {
        Select(2, 2, 2, 2);
        editor().ShowSelectionMenu(QPoint());
        // Counts hidden actions and separators too, so items added again on each showing would be
        // noticed even if they were not visible.
        return menu.actions().size();
    };
    const qsizetype first = count();
    EXPECT_EQ(count(), first);
    EXPECT_EQ(count(), first);
    // The menu also marks the kind of the selected cell, here a memo.
    EXPECT_TRUE(bars().itmMemoView->isChecked());
}

// The cell-edit box: one step for a run of typing into one cell, none while
// the text is unchanged.
TEST_F(GridEditorCommands, TheCellEditBox)
{
    Select(2, 2, 2, 2);
    auto* box = qobject_cast<QLineEdit*>(bars().ToolbarCellEdit->FEdtMemo->Widget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("B2"));
    box->setFocus();
    // A cursor key reaches the box without altering its text, so no undo step may be recorded.
    QTest::keyClick(box, Qt::Key_Right);
    EXPECT_EQ(window().UndoBuffer.Length(), 0);
    QTest::keyClicks(box, QStringLiteral("xy"));
    EXPECT_EQ(f.Grid().Cells(2, 2)->Text(), QStringLiteral("B2xy"));
    // Two characters typed in a row count as one step, so the single undo below goes from "B2xy"
    // straight back to "B2".
    EXPECT_EQ(window().UndoBuffer.Length(), 1);
    window().Undo();
    EXPECT_EQ(f.Grid().Cells(2, 2)->Text(), QStringLiteral("B2"));
}

} // namespace
