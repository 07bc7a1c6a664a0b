#include "../designer/dialog_user.h"
#include "grid_editor_fixture.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/preview/controls/menu_items.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace gridtest;
using zzdesigner::TDialogUser;

class GridEditorUndo : public ::testing::Test {
public:
    void SetUp() override
    {
        auto user = std::make_unique<TDialogUser>();
        prompts = user.get();
        previous = platform::SetPromptService(std::move(user));
        f.Show();
        f.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    }
    void TearDown() override
    {
        f.window.reset();
        platform::SetPromptService(std::move(previous));
    }
    TRMDesignerForm& window() { return *f.window; }
    TRMGridReportPageEditor& editor() { return f.Editor(); }
    // The selection as the user makes it: a click, then a shift-click.
    void Select(int left, int top, int right, int bottom)
    {
        f.ClickCell(left, top);
        if (right != left || bottom != top)
            f.ClickCell(right, bottom, Qt::ShiftModifier);
    }

    GridDesigner f;
    TDialogUser* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
};

// Each kind of step: the change, its undo giving back the report's bytes
// before it, and its redo giving back those after it.
TEST_F(GridEditorUndo, EveryStepKindUndoesAndRedoes)
{
    struct Case {
        const char* name;
        std::function<void(GridEditorUndo&)> change;
    };
    const Case cases[] = {
        {"cell text through the window's edit step",
         [](GridEditorUndo& t) {
             t.Select(1, 1, 2, 2);
             t.window().BeforeChange();
             t.f.Grid().Cells(1, 1)->SetText(QStringLiteral("订单号"));
             t.f.Grid().Cells(2, 2)->View()->TopFrame()->SetVisible(true);
             t.window().AfterChange();
         }},
        {"sizes",
         [](GridEditorUndo& t) {
             t.Select(2, 2, 3, 3);
             QTest::keyClick(&t.f.Control(), Qt::Key_Right, Qt::AltModifier);
         }},
        {"grid structure",
         [](GridEditorUndo& t) {
             t.editor().Editor_AddUndoAction(rmacChangeGrid);
             t.f.Grid().MergeCell(1, 1, 3, 1);
             t.f.Grid().InsertRow(3, false);
         }},
        {"page objects and text blocks",
         [](GridEditorUndo& t) {
             t.editor().Editor_AddUndoAction(rmacChangePage);
             auto band = std::make_unique<TRMBandMasterData>();
             band->SetName(QStringLiteral("MasterData2"));
             t.f.grid1->AddObject(std::move(band));
             t.f.grid1->PageHeaderMsg()->LeftMemo()->SetText(QStringLiteral("页眉"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window().UndoBuffer.Clear();
        window().RedoBuffer.Clear();
        const QByteArray before = f.ReportBytes();
        c.change(*this);
        const QByteArray after = f.ReportBytes();
        ASSERT_NE(after, before);
        ASSERT_EQ(window().UndoBuffer.Length(), 1);
        window().Undo();
        EXPECT_EQ(f.ReportBytes(), before);
        EXPECT_EQ(window().UndoBuffer.Length(), 0);
        EXPECT_EQ(window().RedoBuffer.Length(), 1);
        window().Redo();
        EXPECT_EQ(f.ReportBytes(), after);
        window().Undo();
        EXPECT_EQ(f.ReportBytes(), before);
    }
}

// A full buffer drops its oldest step; each step kept still gives back its
// own cell.
TEST_F(GridEditorUndo, TheHundredAndFirstStepDropsTheOldest)
{
    TRMGridEx& grid = f.Grid();
    grid.SetColCount(12);
    grid.SetRowCount(12);
    for (int i = 0; i < 101; ++i) {
        const int col = 1 + i % 11;
        const int row = 1 + i / 11;
        editor().AddCellUndo(col, row);
        grid.Cells(col, row)->SetText(QStringLiteral("第%1步").arg(i));
    }
    EXPECT_EQ(window().UndoBuffer.Length(), TRMUndoBuffer::kCapacity);
    while (window().UndoBuffer.Length() > 0)
        window().Undo();
    EXPECT_EQ(grid.Cells(1, 1)->Text(), QStringLiteral("第0步")) << "the dropped step's change stays";
    EXPECT_EQ(grid.Cells(2, 1)->Text(), QStringLiteral("B1"));
    EXPECT_EQ(grid.Cells(2, 10)->Text(), QString()) << "a cell the grid grew keeps its empty text";
}

// A step of another page switches to that page and replays there.
TEST_F(GridEditorUndo, AStepOfAnotherPageReplaysOnItsPage)
{
    window().SetCurPage(2);
    editor().AddCellUndo(1, 1);
    f.grid2->Grid()->Cells(1, 1)->SetText(QStringLiteral("第二页"));
    window().SetCurPage(1);
    // The step is replayed on its page once the command has been handled.
    window().Undo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.grid2->Grid()->Cells(1, 1)->Text().isEmpty(); }));
    EXPECT_EQ(window().FCurPage, 2);
    window().SetCurPage(1);
    window().Redo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.grid2->Grid()->Cells(1, 1)->Text() == QStringLiteral("第二页"); }));
    EXPECT_EQ(window().FCurPage, 2);
}

// An edit step naming a band that has left the page since reads past the
// band's entry and still gives back the cells it holds.
TEST_F(GridEditorUndo, AVanishedBandIsReadPast)
{
    window().SetObjectsID();
    f.ClickCell(1, 1);
    f.master->Selected = true;
    ++window().SelNum;
    window().BeforeChange();
    f.Grid().Cells(1, 1)->SetText(QStringLiteral("改过"));
    f.grid1->SetRowBandView(2, nullptr);
    f.grid1->Delete(f.grid1->IndexOf(QStringLiteral("MasterData1")));
    window().Undo();
    EXPECT_EQ(f.Grid().Cells(1, 1)->Text(), QStringLiteral("A1"));
    EXPECT_TRUE(prompts->boxes.isEmpty());
    window().Redo();
    EXPECT_EQ(f.Grid().Cells(1, 1)->Text(), QStringLiteral("改过"));
}

// Undoing a row deletion gives the rows back their bands.
TEST_F(GridEditorUndo, RowBandsComeBackWithTheRows)
{
    editor().Editor_AddUndoAction(rmacChangeGrid);
    f.Grid().DeleteRow(1, true);
    EXPECT_EQ(f.grid1->GetRowBandView(1), f.master);
    editor().Editor_AddUndoAction(rmacChangeGrid);
    f.Grid().DeleteRow(1, true);
    EXPECT_EQ(f.grid1->GetRowBandView(1), nullptr);
    window().Undo();
    window().Undo();
    EXPECT_EQ(f.grid1->GetRowBandView(2), f.master);
    EXPECT_EQ(f.Grid().Cells(1, 2)->Text(), QStringLiteral("A2"));
    EXPECT_EQ(f.Grid().Cells(0, 2)->Text(), RMBandNames().value(int(TRMBandType::rmbtMasterData)));
}

// Typing into a cell in place: the step holds that cell, whatever else is
// selected, and undo gives its text back.
TEST_F(GridEditorUndo, AnInPlaceEditHoldsItsCell)
{
    Select(3, 3, 4, 4);
    f.Grid().SetOptions(f.Grid().Options() | RMGridOption(rmgoEditing));
    f.Control().SetCanEditModify(true);
    f.ClickCell(2, 2);
    QTest::keyClicks(&f.Control(), QStringLiteral("x"));
    QTest::keyClick(f.Control().InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(f.Grid().Cells(2, 2)->Text(), QStringLiteral("B2x"));
    ASSERT_EQ(window().UndoBuffer.Length(), 1);
    window().Undo();
    EXPECT_EQ(f.Grid().Cells(2, 2)->Text(), QStringLiteral("B2"));
}

// With undo switched off nothing is recorded.
TEST_F(GridEditorUndo, UndoSwitchedOff)
{
    TRMDesigner component(nullptr);
    component.SetUseUndoRedo(false);
    editor().Editor_AddUndoAction(rmacChangeGrid);
    editor().AddCellUndo(1, 1);
    EXPECT_EQ(window().UndoBuffer.Length(), 0);
}

// Cells copied in one designer session paste in the next; Cut and Paste
// take one grid step each, Copy none; foreign bytes under the grid's format
// paste nothing, take no step and say why.
TEST_F(GridEditorUndo, TheCellClipboard)
{
    Select(1, 1, 2, 2);
    window().PageEditor()->Editor_BtnCopyClick(&window());
    EXPECT_EQ(window().UndoBuffer.Length(), 0);
    f.window.reset();

    GridDesigner second;
    second.Show();
    second.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.window.get()));
    second.ClickCell(3, 4);
    second.window->PageEditor()->Editor_BtnPasteClick(second.window.get());
    EXPECT_EQ(second.Grid().Cells(3, 4)->Text(), QStringLiteral("A1"));
    EXPECT_EQ(second.Grid().Cells(4, 5)->Text(), QStringLiteral("B2"));
    EXPECT_EQ(second.window->UndoBuffer.Length(), 1);
    second.window->PageEditor()->Editor_BtnCutClick(second.window.get());
    EXPECT_EQ(second.Grid().Cells(3, 4)->Text(), QString());
    EXPECT_EQ(second.window->UndoBuffer.Length(), 2);

    const QByteArray before = second.ReportBytes();
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("QKD_RMGrid_CopyFormat"), QByteArray("\x05\x00\x00\x00garbage", 11));
    QGuiApplication::clipboard()->setMimeData(data.release());
    second.window->PageEditor()->Editor_BtnPasteClick(second.window.get());
    EXPECT_EQ(second.ReportBytes(), before);
    EXPECT_EQ(second.window->UndoBuffer.Length(), 2);
    EXPECT_EQ(prompts->boxes.size(), 1);
    second.window.reset();
}

// A sub-report cell copied and pasted shows the page its original showed,
// wherever the pages moved meanwhile. Grid1's B3 shows a page of its own,
// whose B2 shows another. A paste that would have a cell show its own page
// or a page printing it (the cell would print inside itself), or a page
// deleted since, changes nothing, takes no step and says why.
TEST_F(GridEditorUndo, APastedSubReportCellShowsThePageItsOriginalShowed)
{
    enum Target { Grid1, Grid2, Shown, ShownByShown };
    const struct {
        const char* what;
        std::function<void(GridDesigner&, TRMCustomPage* shown)> before;
        Target into;
        bool refused;
    } cases[] = {
        {"on its own grid", {}, Grid1, false},
        {"on another grid page", {}, Grid2, false},
        {"after its page was dragged before the grid's",
         [](GridDesigner& g, TRMCustomPage* shown) { g.window->MovePage(g.report->Pages().IndexOf(shown), 1); },
         Grid1, false},
        {"after the grid's page was dragged after it",
         [](GridDesigner& g, TRMCustomPage*) { g.window->MovePage(1, g.report->Pages().Count() - 1); },
         Grid2, false},
        {"on the page it shows", {}, Shown, true},
        {"on a page the page it shows shows", {}, ShownByShown, true},
        {"on the page it shows after other pages moved",
         [](GridDesigner& g, TRMCustomPage*) { g.window->MovePage(g.report->Pages().IndexOf(g.grid2), 1); },
         Shown, true},
        {"after its page was deleted",
         [](GridDesigner& g, TRMCustomPage* shown) {
             // The cell copied turns to text, so its page may go.
             GridEditor(*g.window)->Bars()->itmMemoView->trigger();
             g.window->SetCurPage(g.report->Pages().IndexOf(shown));
             const int count = g.report->Pages().Count();
             g.window->PageEditor()->Editor_BtnDeletePageClick(nullptr);
             ASSERT_EQ(g.report->Pages().Count(), count - 1);
         },
         Grid2, true},
    };
    f.window.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts->boxes.clear();
        prompts->answers = {platform::IDYES};
        GridDesigner g;
        g.Show();
        g.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g.window.get()));
        TRMPages& pages = g.report->Pages();
        const auto makeSubReport = [&g] {
            g.ClickCell(2, 3);
            GridEditor(*g.window)->Bars()->itmSubReportView->trigger();
            auto* sub = dynamic_cast<TRMSubReportView*>(g.Grid().Cells(2, 3)->View());
            return sub != nullptr ? sub->Page() : nullptr;
        };
        TRMCustomPage* shown = makeSubReport();
        ASSERT_NE(shown, nullptr);
        g.window->SetCurPage(pages.IndexOf(shown));
        TRMCustomPage* shownByShown = makeSubReport();
        ASSERT_NE(shownByShown, nullptr);
        g.window->SetCurPage(pages.IndexOf(g.grid1));
        g.ClickCell(2, 3);
        g.window->PageEditor()->Editor_BtnCopyClick(nullptr);
        if (c.before)
            c.before(g, shown);
        TRMCustomPage* target = c.into == Grid1 ? g.grid1 : c.into == Grid2 ? g.grid2 : c.into == Shown ? shown : shownByShown;
        g.window->SetCurPage(pages.IndexOf(target));
        ASSERT_EQ(g.window->Page, target);
        g.ClickCell(4, 3);
        const QByteArray before = g.ReportBytes();
        prompts->boxes.clear();
        const int steps = g.window->UndoBuffer.Length();
        g.window->PageEditor()->Editor_BtnPasteClick(nullptr);
        if (c.refused) {
            EXPECT_EQ(g.ReportBytes(), before);
            EXPECT_EQ(g.window->UndoBuffer.Length(), steps);
            ASSERT_EQ(prompts->boxes.size(), 1) << prompts->boxes.join(u'\n').toStdString();
            EXPECT_TRUE(prompts->boxes.front().contains(QStringLiteral("未粘贴"))) << prompts->boxes.front().toStdString();
        } else {
            auto* pasted = dynamic_cast<TRMSubReportView*>(g.Grid().Cells(4, 3)->View());
            ASSERT_NE(pasted, nullptr);
            EXPECT_EQ(pasted->Page(), shown);
            EXPECT_EQ(prompts->boxes, QStringList());
        }
        g.window.reset();
    }
}

// Copy Page and Paste Page: the page keeps its name, sub-report objects are
// dropped, the paste is one page step and marks the report changed.
TEST_F(GridEditorUndo, CopyPageAndPastePage)
{
    auto sub = std::make_unique<TRMSubReportView>();
    sub->SetName(QStringLiteral("SubReport1"));
    f.grid1->AddObject(std::move(sub));
    f.grid1->PageHeaderMsg()->LeftMemo()->SetText(QStringLiteral("第一页页眉"));
    editor().CopyPage();
    EXPECT_GT(editor().PageStream().Size(), 0);

    window().SetCurPage(2);
    window().SetModified(false);
    editor().PastePage();
    EXPECT_EQ(f.grid2->Name(), QStringLiteral("Grid2"));
    EXPECT_EQ(f.grid2->IndexOf(QStringLiteral("SubReport1")), -1);
    ASSERT_GE(f.grid2->IndexOf(QStringLiteral("MasterData1")), 0);
    EXPECT_EQ(f.grid2->GetRowBandView(2), f.grid2->Objects(f.grid2->IndexOf(QStringLiteral("MasterData1"))));
    EXPECT_EQ(f.grid2->Grid()->Cells(2, 3)->Text(), QStringLiteral("B3"));
    EXPECT_EQ(f.grid2->PageHeaderMsg()->LeftMemo()->Text().trimmed(), QStringLiteral("第一页页眉"));
    EXPECT_TRUE(window().Modified());
    EXPECT_EQ(GridEditor(window())->Grid(), f.grid2->Grid());
    ASSERT_EQ(window().UndoBuffer.Length(), 1);
    window().Undo();
    EXPECT_EQ(f.grid2->Count(), 0);
    EXPECT_EQ(f.grid2->Grid()->Cells(2, 3)->Text(), QString());
}

} // namespace
