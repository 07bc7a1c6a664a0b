#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zz_page_walk_steps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMenuBar>
#include <QToolButton>

// Undo and redo of a step made on another page, in the program started on
// the seed template from its command line: the keys, the toolbar and the
// Edit menu, from the grid page, a band page and a dialog page, each in
// turn and again. The step's page is shown and the step replayed there; the
// command that asked for it was delivered to the page editor that the
// switch replaces. Undoing a new sub-report takes its page away too, and
// redoing it brings both back; a sub-report's removal, redone, leaves its
// page as the removal did.
namespace {

using namespace zivurozuzidev;
using namespace shelltest::pages;

class ZzUndoAcrossPages : public shelltest::TZzSeedDesignerOnX {};

// The ways a user undoes and redoes.
struct TEditCommand {
    const char* name;
    std::function<void(TRMDesignerForm&, bool undo)> run;
};

const TEditCommand kCommands[] = {
    {"Ctrl+Z and Ctrl+Shift+Z",
     [](TRMDesignerForm& d, bool undo) {
         QTest::keyClick(&d, Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
     }},
    {"the toolbar's undo and redo",
     [](TRMDesignerForm& d, bool undo) {
         TRMToolbarButton* button = undo ? d.ToolbarStandard->btnUndo : d.ToolbarStandard->btnRedo;
         ASSERT_TRUE(button->Enabled());
         QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
     }},
    {"编辑 › 取消 and 重做",
     [](TRMDesignerForm& d, bool undo) {
         ChooseMenuItem(d, undo ? QStringList{"padUndo", "MenuEditUndo"} : QStringList{"padRedo", "MenuEditRedo"});
     }},
};

// A step on each kind of page, checked as done and as undone.
struct TPageStep {
    QString page;
    std::function<bool(TRMDesignerForm&)> done;
    std::function<bool(TRMDesignerForm&)> undone;
};

// Undoes the step from the page other, then redoes it from there again:
// each time the step's page is shown with the step replayed.
void UndoAndRedoFrom(TRMDesignerForm& d, const TEditCommand& command, const TPageStep& step, const QString& other)
{
    SCOPED_TRACE(std::string(command.name) + ", a step of " + step.page.toStdString() + " from " +
                 other.toStdString());
    ShowPage(d, other);
    command.run(d, true);
    ASSERT_TRUE(WaitFor([&] { return ShownPage(d) == step.page && step.undone(d); })) << "undone on its page";
    ShowPage(d, other);
    command.run(d, false);
    ASSERT_TRUE(WaitFor([&] { return ShownPage(d) == step.page && step.done(d); })) << "redone on its page";
}

TEST_F(ZzUndoAcrossPages, AStepOfAnotherPageIsUndoneAndRedoneOnItsPage)
{
    InDesigner([](TRMDesignerForm& d) {
        // Page1 of bands: Memo_name clicked and moved by Ctrl+Right.
        ShowPage(d, QStringLiteral("Page1"));
        TRMView* memo = Object(d, QStringLiteral("Memo_name"));
        ASSERT_NE(memo, nullptr);
        const int left = memo->spLeft();
        ClickOnSurface(d, Middle(*memo));
        ASSERT_EQ(d.SelNum, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
        const int moved = memo->spLeft();
        ASSERT_NE(moved, left);
        const TPageStep memoMoved{QStringLiteral("Page1"),
                                  [moved](TRMDesignerForm& w) { return Object(w, QStringLiteral("Memo_name"))->spLeft() == moved; },
                                  [left](TRMDesignerForm& w) { return Object(w, QStringLiteral("Memo_name"))->spLeft() == left; }};

        for (int round = 0; round < 2; ++round)
            for (const TEditCommand& command : kCommands)
                UndoAndRedoFrom(d, command, memoMoved, QStringLiteral("Page2"));

        // Page2, the grid page: A1's text typed over.
        ShowPage(d, QStringLiteral("Page2"));
        auto* grid = dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor());
        ASSERT_NE(grid, nullptr);
        const QString was = grid->Grid()->Cells(1, 1)->Text();
        QTest::mouseClick(grid->GridControl()->viewport(), Qt::LeftButton, {}, CellMiddle(*grid, 1, 1));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Q"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const auto a1Text = [](TRMDesignerForm& w) { return A1Text(w, QStringLiteral("Page2")); };
        const QString typed = a1Text(d);
        ASSERT_NE(typed, was);
        const TPageStep cellTyped{QStringLiteral("Page2"), [&](TRMDesignerForm& w) { return a1Text(w) == typed; },
                                  [&](TRMDesignerForm& w) { return a1Text(w) == was; }};
        for (int round = 0; round < 2; ++round)
            for (const TEditCommand& command : kCommands)
                UndoAndRedoFrom(d, command, cellTyped, QStringLiteral("Page1"));

        // A dialog page with an edit box put on it from the palette.
        TRMToolbarButton* dialogTool = DialogPageTool(d);
        ASSERT_NE(dialogTool, nullptr);
        QTest::mouseClick(dialogTool->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(WaitFor([&] { return dynamic_cast<TRMDialogPage*>(d.Page) != nullptr; }));
        const QString dialog = ShownPage(d);
        QToolButton* editTool = nullptr;
        for (QToolButton* tool : BandEditor(d)->FToolbarComponent->ObjectButtons()) {
            const TRMAddInObjectInfo* entry = RMAddInObjectItem(tool->property("tag").toInt() - 100);
            if (entry != nullptr && entry->ClassRef != nullptr && entry->ClassRef->ClassName == "TRMEditControl")
                editTool = tool;
        }
        ASSERT_NE(editTool, nullptr);
        QTest::mouseClick(editTool, Qt::LeftButton);
        ClickOnSurface(d, QPoint(40, 32));
        ASSERT_EQ(d.Page->Count(), 1);
        const auto dialogObjects = [dialog](TRMDesignerForm& w) {
            return w.Report()->Pages().FindPage(dialog)->Count();
        };
        const TPageStep editPlaced{dialog, [&](TRMDesignerForm& w) { return dialogObjects(w) == 1; },
                                   [&](TRMDesignerForm& w) { return dialogObjects(w) == 0; }};
        for (int round = 0; round < 2; ++round)
            for (const TEditCommand& command : kCommands)
                for (const QString& other : {QStringLiteral("Page2"), QStringLiteral("Page1")})
                    UndoAndRedoFrom(d, command, editPlaced, other);
        EXPECT_TRUE(d.isVisible());
    });
}

// On the grid page, a cell turned into a sub-report from its context menu
// (单元格类型 › 子报表) makes a page; undoing that step, from the grid page
// or from a band page, takes the page away with it, and redoing it brings
// both back.
TEST_F(ZzUndoAcrossPages, UndoingACellTurnedIntoASubReportTakesItsPageAwayAndRedoBringsItBack)
{
    InDesigner([](TRMDesignerForm& d) {
        ShowPage(d, QStringLiteral("Page2"));
        const int pages = d.Report()->Pages().Count();
        ChooseCellKind(d, QStringLiteral("itmSubReportView"));
        ASSERT_TRUE(WaitFor([&] { return d.Report()->Pages().Count() == pages + 1; }));
        const QString subPage = d.Report()->Pages().Pages(pages)->Name();
        const auto a1Sub = [](TRMDesignerForm& w) {
            auto* page = dynamic_cast<TRMGridReportPage*>(w.Report()->Pages().FindPage(QStringLiteral("Page2")));
            return dynamic_cast<TRMSubReportView*>(page->Grid()->Cells(1, 1)->View());
        };
        const TPageStep madeSub{QStringLiteral("Page2"),
                                [&](TRMDesignerForm& w) {
                                    const TRMSubReportView* sub = a1Sub(w);
                                    return sub != nullptr && sub->SubPage == pages &&
                                           w.Report()->Pages().Count() == pages + 1 &&
                                           w.Report()->Pages().Pages(pages)->Name() == subPage && TabShown(w, subPage);
                                },
                                [&](TRMDesignerForm& w) {
                                    return a1Sub(w) == nullptr && w.Report()->Pages().Count() == pages &&
                                           w.FTab1->count() == pages + 1 && !TabShown(w, subPage);
                                }};
        ASSERT_TRUE(madeSub.done(d));
        for (int round = 0; round < 2; ++round)
            for (const TEditCommand& command : kCommands)
                for (const QString& other : {QStringLiteral("Page2"), QStringLiteral("Page1")})
                    UndoAndRedoFrom(d, command, madeSub, other);
        // Undone for good, the report keeps no page of its own for it.
        ShowPage(d, QStringLiteral("Page1"));
        kCommands[0].run(d, true);
        ASSERT_TRUE(WaitFor([&] { return ShownPage(d) == QStringLiteral("Page2") && madeSub.undone(d); }));
    });
}

// The palette's sub-report below the seed's bands makes a grid page; Ctrl+Z
// on that page, right after entering it, takes the sub-report and its page
// away, Ctrl+Shift+Z brings both back; again from the menu and the toolbar.
TEST_F(ZzUndoAcrossPages, UndoingANewSubReportTakesItsPageAwayAndRedoBringsItBack)
{
    InDesigner([](TRMDesignerForm& d) {
        const int pages = d.Report()->Pages().Count();
        const QString subPage = PlaceSubReport(d);
        ASSERT_FALSE(subPage.isEmpty());
        const auto made = [&] {
            auto* sub = dynamic_cast<TRMSubReportView*>(Object(d, QStringLiteral("SubReport1")));
            return sub != nullptr && d.Report()->Pages().Count() == pages + 1 && sub->SubPage == pages &&
                   d.Report()->Pages().Pages(pages)->Name() == subPage && TabShown(d, subPage);
        };
        const auto gone = [&] {
            return Object(d, QStringLiteral("SubReport1")) == nullptr && d.Report()->Pages().Count() == pages &&
                   d.FTab1->count() == pages + 1 && !TabShown(d, subPage);
        };
        ASSERT_TRUE(made());
        for (int round = 0; round < 2; ++round)
            for (const TEditCommand& command : kCommands) {
                SCOPED_TRACE(command.name);
                // Into the sub-report's page by a double-click on it.
                ASSERT_NE(BandEditor(d), nullptr);
                ClickOnSurface(d, Middle(*Object(d, QStringLiteral("SubReport1"))), true);
                ASSERT_TRUE(WaitFor([&] { return ShownPage(d) == subPage; }));
                ASSERT_NE(dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor()), nullptr);
                command.run(d, true);
                ASSERT_TRUE(WaitFor([&] { return ShownPage(d) == QStringLiteral("Page1") && gone(); }));
                EXPECT_EQ(d.FTab1->tabText(d.FTab1->currentIndex()), QStringLiteral("Page1"));
                command.run(d, false);
                ASSERT_TRUE(WaitFor([&] { return ShownPage(d) == QStringLiteral("Page1") && made(); }));
                EXPECT_EQ(d.FTab1->tabText(d.FTab1->currentIndex()), QStringLiteral("Page1"));
            }
        // Undone for good, the report keeps no page of its own for it.
        kCommands[0].run(d, true);
        ASSERT_TRUE(WaitFor(gone));
    });
}

// The ways a user takes the selected sub-report off its page.
struct TRemoval {
    const char* name;
    std::function<void(TRMDesignerForm&)> run;
};

const TRemoval kRemovals[] = {
    {"Delete", [](TRMDesignerForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete); }},
    {"编辑 › 剪切", [](TRMDesignerForm& d) { ChooseMenuItem(d, {QStringLiteral("padCut")}); }},
    {"编辑 › 删除", [](TRMDesignerForm& d) { ChooseMenuItem(d, {QStringLiteral("padDelete")}); }},
};

// A sub-report taken off the page leaves the page it shows, with what was
// designed there; undoing the removal puts the sub-report back, and redoing
// it, by every way of removing and of redoing, does just what the removal
// did. Behind those steps, undoing the insertion still takes the page away
// and redoing it brings the page back; a save holds the page and its text
// for the next opening.
TEST_F(ZzUndoAcrossPages, RedoingTheRemovalOfASubReportLeavesItsPage)
{
    const QString text = QStringLiteral("Kept7");
    QString subPage;
    InDesigner([&](TRMDesignerForm& d) {
        const int pages = d.Report()->Pages().Count();
        subPage = PlaceSubReport(d);
        ASSERT_FALSE(subPage.isEmpty());
        ShowPage(d, subPage);
        auto* grid = dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor());
        ASSERT_NE(grid, nullptr);
        QTest::mouseClick(grid->GridControl()->viewport(), Qt::LeftButton, {}, CellMiddle(*grid, 1, 1));
        // The first key opens the cell's editor, which takes the others.
        for (const QChar key : text)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(A1Text(d, subPage), text);

        const auto sub = [&d] { return Object(d, QStringLiteral("SubReport1")); };
        const auto pageKept = [&] {
            return d.Report()->Pages().Count() == pages + 1 && TabShown(d, subPage) && A1Text(d, subPage) == text;
        };
        const auto removeAndBack = [&](const TRemoval& removal, const TEditCommand& command) {
            ShowPage(d, QStringLiteral("Page1"));
            ASSERT_NE(sub(), nullptr);
            ClickOnSurface(d, Middle(*sub()));
            ASSERT_EQ(d.SelNum, 1);
            removal.run(d);
            ASSERT_TRUE(WaitFor([&] { return sub() == nullptr; }));
            EXPECT_TRUE(pageKept()) << "removed";
            command.run(d, true);
            ASSERT_TRUE(WaitFor([&] { return sub() != nullptr; }));
            EXPECT_TRUE(pageKept()) << "put back";
            command.run(d, false);
            ASSERT_TRUE(WaitFor([&] { return sub() == nullptr; }));
            EXPECT_TRUE(pageKept()) << "removed again by the redo";
        };
        for (const TRemoval& removal : kRemovals)
            for (const TEditCommand& command : kCommands) {
                SCOPED_TRACE(std::string(removal.name) + ", " + command.name);
                removeAndBack(removal, command);
                command.run(d, true);
                ASSERT_TRUE(WaitFor([&] { return sub() != nullptr; }));
                EXPECT_TRUE(pageKept()) << "put back again";
            }

        // The text's step, then the insertion's, undone and redone.
        const TEditCommand& keys = kCommands[0];
        keys.run(d, true);
        ASSERT_TRUE(WaitFor([&] { return ShownPage(d) == subPage && A1Text(d, subPage).isEmpty(); }));
        keys.run(d, true);
        ASSERT_TRUE(WaitFor([&] {
            return sub() == nullptr && d.Report()->Pages().Count() == pages && !TabShown(d, subPage);
        }));
        keys.run(d, false);
        ASSERT_TRUE(WaitFor([&] { return sub() != nullptr && TabShown(d, subPage); }));
        keys.run(d, false);
        ASSERT_TRUE(WaitFor(pageKept));

        removeAndBack(kRemovals[0], keys);
        QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(d.Modified());
    });
    ASSERT_FALSE(subPage.isEmpty());
    TZzProgramDesigner::InDesigner(seedPath, [&](TRMDesignerForm& d) {
        EXPECT_EQ(Object(d, QStringLiteral("SubReport1")), nullptr);
        EXPECT_EQ(A1Text(d, subPage), text);
    });
}

// What a walk does, step by step, after which steps of the undo buffers
// must still do what they did: sub-reports placed from the palette, taken
// off Page1 and nudged there, pages deleted from their tab's menu or
// dragged onto another tab, a grid cell's kind changed from its menu, Page2's
// A1 copied and pasted into its B1 by the keys, a dialog page added by the
// toolbar's button, and undo and redo by the keys. A page deletion the
// designer refuses, from the tab's menu (KeepPage) or from the toolbar with
// the page shown (KeepPageByToolbar), is answered Yes all the same.
enum class TAct {
    Place,
    Remove,
    Nudge,
    DeletePage,
    KeepPage,
    KeepPageByToolbar,
    DragTab,
    CellKind,
    CopyA1,
    PasteB1,
    AddDialog,
    Undo,
    Redo
};

const char* const kShownByCell = "该页由表格页的子报表单元格显示，不能删除。";
const char* const kLastReportPage = "报表至少要保留一个报表页，不能删除该页。";

struct TStep {
    TAct act;
    // The object, page or cell kind acted on.
    QString name = {};
    // DragTab: the tab the page is dropped on.
    QString onto = {};
    // Place: where on Page1.
    QPoint at = QPoint(160, 460);
    // KeepPage, KeepPageByToolbar: why the designer refuses.
    const char* refusal = kShownByCell;
};

// The report's pages in order.
QStringList PageNames(TRMReport& report)
{
    QStringList names;
    for (int i = 0; i < report.Pages().Count(); ++i)
        names << report.Pages().Pages(i)->Name();
    return names;
}

// Every sub-report of the report, on a page or in a grid page's cell, with
// the page it shows ("没有页" when its number names none), sorted.
QStringList SubReportsShown(TRMReport& report)
{
    QStringList shown;
    TRMPages& pages = report.Pages();
    for (int p = 0; p < pages.Count(); ++p)
        for (TRMCustomView* object : pages.Pages(p)->PageObjects())
            if (const auto* sub = dynamic_cast<const TRMSubReportView*>(object)) {
                const bool named = sub->SubPage >= 0 && sub->SubPage < pages.Count();
                shown << pages.Pages(p)->Name() + QLatin1Char('.') + sub->Name() + QStringLiteral(" → ") +
                             (named ? pages.Pages(sub->SubPage)->Name() : QStringLiteral("没有页"));
            }
    shown.sort();
    return shown;
}

// The walk of one form: every sub-report shows the page it showed before
// the pages moved or went, or is gone with its page.
struct TPageFollowForm {
    const char* name;
    std::vector<TStep> steps;
    QStringList pages;
    QStringList shown;
};

const TPageFollowForm kPageFollowForms[] = {
    {"a sub-report deleted, then the page before its own, then Ctrl+Z",
     {{TAct::Place}, {TAct::Place, {}, {}, QPoint(160, 560)}, {TAct::Remove, "SubReport2"},
      {TAct::DeletePage, "SubReportPage1"}, {TAct::Undo}},
     {"Data", "Page1", "Page2", "SubReportPage2"},
     {"Page1.SubReport2 → SubReportPage2"}},
    // The deletion's step went with the page it showed: Ctrl+Z undoes the
    // step before, and no sub-report comes back onto the other's page.
    {"a sub-report deleted, then its page before that of another, then Ctrl+Z",
     {{TAct::Place}, {TAct::Place, {}, {}, QPoint(160, 560)}, {TAct::Remove, "SubReport1"},
      {TAct::DeletePage, "SubReportPage1"}, {TAct::Undo}},
     {"Data", "Page1", "Page2"},
     {}},
    {"a sub-report deleted, then its page, then Ctrl+Z",
     {{TAct::Place}, {TAct::Remove, "SubReport1"}, {TAct::DeletePage, "SubReportPage1"}, {TAct::Undo}},
     {"Data", "Page1", "Page2"},
     {}},
    {"a sub-report nudged, then the page before its own deleted, then Ctrl+Z",
     {{TAct::Place}, {TAct::Place, {}, {}, QPoint(160, 560)}, {TAct::Nudge, "SubReport2"},
      {TAct::DeletePage, "SubReportPage1"}, {TAct::Undo}},
     {"Data", "Page1", "Page2", "SubReportPage2"},
     {"Page1.SubReport2 → SubReportPage2"}},
    {"a new sub-report undone, then the page before its own deleted, then Ctrl+Shift+Z",
     {{TAct::Place}, {TAct::Place, {}, {}, QPoint(160, 560)}, {TAct::Undo}, {TAct::DeletePage, "SubReportPage1"},
      {TAct::Redo}},
     {"Data", "Page1", "Page2", "SubReportPage2"},
     {"Page1.SubReport2 → SubReportPage2"}},
    {"a sub-report's page dragged onto Page1, a page after it deleted, then Ctrl+Z",
     {{TAct::Place}, {TAct::Place, {}, {}, QPoint(160, 560)}, {TAct::DragTab, "SubReportPage2", "Page1"},
      {TAct::DeletePage, "SubReportPage1"}, {TAct::Undo}},
     {"Data", "Page1", "Page2", "SubReportPage2"},
     {"Page1.SubReport2 → SubReportPage2"}},
    {"a grid cell's sub-report page dragged onto Page1",
     {{TAct::CellKind, "itmSubReportView"}, {TAct::DragTab, "Page3", "Page1"}},
     {"Data", "Page3", "Page1", "Page2"},
     {"Page2.SubReport1 → Page3"}},
    // The cell's step went with the page: Ctrl+Z undoes the step before.
    // The page an undone step took away goes back after the page added
    // meanwhile, and its sub-report shows it, not the new page.
    {"a new sub-report undone, a dialog page added, then Ctrl+Shift+Z",
     {{TAct::Place}, {TAct::Undo}, {TAct::AddDialog}, {TAct::Redo}},
     {"Data", "Page1", "Page2", "DialogPage1", "SubReportPage1"},
     {"Page1.SubReport1 → SubReportPage1"}},
    {"a grid cell made a sub-report, undone, a dialog page added, then Ctrl+Shift+Z",
     {{TAct::CellKind, "itmSubReportView"}, {TAct::Undo}, {TAct::AddDialog}, {TAct::Redo}},
     {"Data", "Page1", "Page2", "DialogPage1", "Page3"},
     {"Page2.SubReport1 → Page3"}},
    // The pasted cell shows the page the copied one showed, wherever the tabs
    // moved it: a band page a cell shows stays, as a grid page does.
    {"a band page shown by a pasted sub-report cell deleted",
     {{TAct::CellKind, "itmSubReportView"}, {TAct::CopyA1}, {TAct::DragTab, "Page3", "Page1"},
      {TAct::DragTab, "Page2", "Page3"}, {TAct::PasteB1}, {TAct::KeepPage, "Page3"}},
     {"Data", "Page2", "Page3", "Page1"},
     {"Page2.SubReport1 → Page3", "Page2.SubReport2 → Page3"}},
    // A dialog page builds no page: the last report page stays beside it,
    // in either page editor, while the dialog page itself still goes.
    {"the last band page beside a dialog page deleted",
     {{TAct::AddDialog}, {TAct::DeletePage, "Page2"}, {TAct::KeepPage, "Page1", {}, {}, kLastReportPage},
      {TAct::KeepPageByToolbar, "Page1", {}, {}, kLastReportPage}},
     {"Data", "Page1", "DialogPage1"},
     {}},
    {"the last grid page beside a dialog page deleted, then the dialog page",
     {{TAct::DeletePage, "Page1"}, {TAct::AddDialog}, {TAct::KeepPageByToolbar, "Page2", {}, {}, kLastReportPage},
      {TAct::KeepPage, "Page2", {}, {}, kLastReportPage}, {TAct::DeletePage, "DialogPage1"}},
     {"Data", "Page2"},
     {}},
    {"a grid cell made a sub-report and a text again, its page deleted, then Ctrl+Z",
     {{TAct::CellKind, "itmSubReportView"}, {TAct::Place}, {TAct::CellKind, "itmMemoView"},
      {TAct::DeletePage, "Page3"}, {TAct::Undo}},
     {"Data", "Page1", "Page2"},
     {}},
};

int TabNamed(const TRMDesignerForm& d, const QString& name)
{
    for (int i = 0; i < d.FTab1->count(); ++i)
        if (d.FTab1->tabText(i) == name)
            return i;
    return -1;
}

// A step of a form, done as the user does it, until it has taken effect;
// user answers the page deletion's question.
void Do(TRMDesignerForm& d, const TStep& step, zzdesigner::TDialogUser& user)
{
    const int pages = d.Report()->Pages().Count();
    const int undos = d.UndoBuffer.Length();
    const int redos = d.RedoBuffer.Length();
    switch (step.act) {
    case TAct::Place:
        ASSERT_FALSE(PlaceSubReport(d, step.at).isEmpty());
        break;
    case TAct::Remove:
    case TAct::Nudge: {
        ShowPage(d, QStringLiteral("Page1"));
        ASSERT_NE(Object(d, step.name), nullptr);
        ClickOnSurface(d, Middle(*Object(d, step.name)));
        ASSERT_EQ(d.SelNum, 1);
        if (step.act == TAct::Remove)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return d.UndoBuffer.Length() == undos + 1; }));
        break;
    }
    case TAct::DeletePage:
    case TAct::KeepPage:
    case TAct::KeepPageByToolbar: {
        user.answers.push_back(platform::IDYES);
        user.boxes.clear();
        if (step.act == TAct::KeepPageByToolbar) {
            ShowPage(d, step.name);
            TRMToolbarButton& button = *d.ToolbarStandard->btnDeletePage;
            ASSERT_TRUE(button.Enabled());
            QTest::mouseClick(button.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            QTabBar& tabs = *d.FTab1;
            ASSERT_GE(TabNamed(d, step.name), 0);
            QTest::mouseClick(&tabs, Qt::RightButton, {}, tabs.tabRect(TabNamed(d, step.name)).center());
            QMenu& menu = *d.ppMenuTab1;
            ASSERT_TRUE(WaitFor([&] { return menu.isVisible(); }));
            ClickMenuItem(menu, QStringLiteral("ppDeletePage"));
        }
        if (step.act == TAct::DeletePage) {
            ASSERT_TRUE(WaitFor([&] { return d.Report()->Pages().Count() == pages - 1; }));
            break;
        }
        ASSERT_TRUE(WaitFor([&] { return !user.boxes.isEmpty(); }));
        EXPECT_EQ(user.boxes.first(), QStringLiteral("确认|") + QString::fromUtf8(step.refusal));
        EXPECT_EQ(d.Report()->Pages().Count(), pages);
        user.answers.clear();
        break;
    }
    case TAct::CopyA1:
    case TAct::PasteB1: {
        ShowPage(d, QStringLiteral("Page2"));
        auto* grid = dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor());
        ASSERT_NE(grid, nullptr);
        const int col = step.act == TAct::CopyA1 ? 1 : 2;
        QTest::mouseClick(grid->GridControl()->viewport(), Qt::LeftButton, {}, CellMiddle(*grid, col, 1));
        if (step.act == TAct::CopyA1) {
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
            ASSERT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->mimeData()->formats().isEmpty(); }));
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            ASSERT_TRUE(WaitFor([&] {
                return dynamic_cast<TRMSubReportView*>(grid->Grid()->Cells(2, 1)->View()) != nullptr;
            }));
        }
        break;
    }
    case TAct::DragTab: {
        ShowPage(d, step.name);
        QTabBar& tabs = *d.FTab1;
        const int target = TabNamed(d, step.onto);
        const QPoint from = tabs.tabRect(TabNamed(d, step.name)).center();
        const QPoint to = tabs.tabRect(target).center();
        QTest::mousePress(&tabs, Qt::LeftButton, {}, from);
        QTest::mouseMove(&tabs, (from + to) / 2);
        QTest::mouseMove(&tabs, to);
        QTest::mouseRelease(&tabs, Qt::LeftButton, {}, to);
        ASSERT_TRUE(WaitFor([&] { return TabNamed(d, step.name) == target; }));
        break;
    }
    case TAct::CellKind: {
        ShowPage(d, QStringLiteral("Page2"));
        ChooseCellKind(d, step.name);
        ASSERT_TRUE(WaitFor([&] { return d.UndoBuffer.Length() == undos + 1; }));
        break;
    }
    case TAct::AddDialog: {
        TRMToolbarButton* dialogTool = DialogPageTool(d);
        ASSERT_NE(dialogTool, nullptr);
        QTest::mouseClick(dialogTool->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(WaitFor([&] { return d.Report()->Pages().Count() == pages + 1; }));
        break;
    }
    case TAct::Undo:
    case TAct::Redo: {
        const bool undo = step.act == TAct::Undo;
        kCommands[0].run(d, undo);
        ASSERT_TRUE(WaitFor([&] { return undo ? d.UndoBuffer.Length() == undos - 1 : d.RedoBuffer.Length() == redos - 1; }));
        break;
    }
    }
}

// Pages deleted or moved after steps were recorded: undoing and redoing
// the steps brings no sub-report back onto another's page or onto none, on
// the screen and in the file saved then.
TEST_F(ZzUndoAcrossPages, StepsFollowThePagesTheirSubReportsShow)
{
    const QString pristine = dir.filePath(QStringLiteral("pristine.rls"));
    ASSERT_TRUE(QFile::copy(seedPath, pristine));
    for (const TPageFollowForm& form : kPageFollowForms) {
        SCOPED_TRACE(form.name);
        ASSERT_TRUE(QFile::remove(seedPath) && QFile::copy(pristine, seedPath));
        InDesigner([&](TRMDesignerForm& d) {
            for (const TStep& step : form.steps)
                ASSERT_NO_FATAL_FAILURE(Do(d, step, *prompts));
            EXPECT_EQ(PageNames(*d.Report()), form.pages);
            EXPECT_EQ(SubReportsShown(*d.Report()), form.shown);
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(d.Modified());
        });
        TZzProgramDesigner::InDesigner(seedPath, [&](TRMDesignerForm& d) {
            EXPECT_EQ(PageNames(*d.Report()), form.pages) << "the file";
            EXPECT_EQ(SubReportsShown(*d.Report()), form.shown) << "the file";
        });
    }
}

} // namespace
