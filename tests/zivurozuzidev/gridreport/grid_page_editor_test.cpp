#include "../designer/dialog_user.h"
#include "grid_editor_fixture.h"
#include "test_support.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/gridreport/dialogs/header_footer_form.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/virtual_preview.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace gridtest;
using zzdesigner::TDialogUser;

class GridPageEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto user = std::make_unique<TDialogUser>();
        prompts = user.get();
        previous = platform::SetPromptService(std::move(user));
    }
    void TearDown() override
    {
        f.window.reset();
        platform::SetPromptService(std::move(previous));
    }
    TRMDesignerForm& ShowOnScreen()
    {
        TRMDesignerForm& window = f.Show();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }
    QStringList SelectedNames()
    {
        QStringList names;
        for (TRMView* view : f.window->PageObjects())
            if (view->Selected)
                names << view->Name();
        return names;
    }

    GridDesigner f;
    TDialogUser* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
};

// The grid page class opens in the grid editor with its grid in the work
// area; one grid page to another keeps the editor, a band page replaces it,
// and back again makes a new one.
TEST_F(GridPageEditor, GridPagesOpenInTheGridEditor)
{
    EXPECT_EQ(RMPageEditorClassFor(QStringLiteral("TRMGridReportPage")), QStringLiteral("TRMGridReportPageEditor"));
    bool toolFound = false;
    for (int i = 0; i < RMPageToolCount(); ++i)
        if (RMPageToolItem(i)->PageClassName == QLatin1String("TRMGridReportPage"))
            toolFound = RMPageToolItem(i)->Caption == QLatin1String("45945") && RMPageToolItem(i)->ButtonBmpRes == QLatin1String("28");
    EXPECT_TRUE(toolFound);

    f.report->AddReportPage(QStringLiteral("TRMReportPage"))->SetName(QStringLiteral("Bands"));
    TRMDesignerForm& window = ShowOnScreen();
    TRMGridReportPageEditor* first = GridEditor(window);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Grid(), f.grid1->Grid());
    EXPECT_EQ(first->GridControl()->Grid(), f.grid1->Grid());
    EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral("Panel2"))->isVisible());
    EXPECT_TRUE(f.grid1->Grid()->DrawPicture());
    EXPECT_EQ(f.grid1->Grid()->Cells(0, 2)->Text(), RMBandNames().value(int(TRMBandType::rmbtMasterData)));

    window.SetCurPage(2);
    EXPECT_EQ(GridEditor(window), first);
    EXPECT_EQ(first->GridControl()->Grid(), f.grid2->Grid());
    EXPECT_FALSE(f.grid1->Grid()->DrawPicture()) << "the grid left behind is disconnected";

    window.SetCurPage(3);
    EXPECT_EQ(GridEditor(window), nullptr);
    EXPECT_NE(dynamic_cast<TRMReportPageEditor*>(window.PageEditor()), nullptr);
    window.SetCurPage(1);
    ASSERT_NE(GridEditor(window), nullptr);
    EXPECT_EQ(GridEditor(window)->Grid(), f.grid1->Grid());
}

// Clicking and shift-clicking select one object per merged range, through
// its top-left cell; a click on a row header selects the row's band; the
// status bar shows the one selected object and its text.
TEST_F(GridPageEditor, TheGridSelectionIsTheDesignersSelection)
{
    f.grid1->Grid()->MergeCell(2, 3, 3, 4);
    ShowOnScreen();
    f.ClickCell(1, 1);
    EXPECT_EQ(f.window->SelNum, 1);
    EXPECT_EQ(f.Editor().SelectionKind(), 2);
    EXPECT_EQ(f.window->StatusText(2), f.Grid().Cells(1, 1)->View()->Name() + QStringLiteral(": A1"));

    f.ClickCell(3, 4, Qt::ShiftModifier);
    EXPECT_EQ(f.window->SelNum, 9) << "A1:C4 holds 12 cells, the range B3:C4 counts once";
    EXPECT_EQ(f.Editor().SelectionKind(), 8);
    EXPECT_TRUE(f.Grid().Cells(2, 3)->View()->Selected);
    EXPECT_EQ(SelectedNames().size(), 9);

    // Page objects: the band first, then the top-left cells row by row.
    const std::vector<TRMView*>& objects = f.window->PageObjects();
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.front(), f.master);
    EXPECT_EQ(int(objects.size()), 1 + 5 * 6 - 3);

    const platform::TRect r = f.Control().GetCellRect(*f.Grid().Cells(1, 2));
    QTest::mouseClick(f.Control().viewport(), Qt::LeftButton, {}, QPoint(10, (r.Top + r.Bottom) / 2));
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("MasterData1")});
    EXPECT_EQ(f.Editor().SelectionKind(), 1);
}

// A press on a header whose row has no band, or below all cells, leaves the
// designer's selection, and the inspector, on the cell clicked before. A
// command that then frees that cell leaves the inspector on what is there
// now: a paste, typed as Shift+Insert in the inspector's rows, shows the
// pasted cells; a deletion of the column shows the page.
TEST_F(GridPageEditor, TheInspectorFollowsTheCellsACommandReplacesAfterAHeaderPress)
{
    const auto paste = [](GridDesigner&, TRMPropertyInspector& insp) {
        insp.setFocus();
        QTest::keyClick(&insp, Qt::Key_Insert, Qt::ShiftModifier);
    };
    const auto deleteColumn = [](GridDesigner& g, TRMPropertyInspector&) {
        QTest::mouseClick(g.Editor().Bars()->ToolbarGrid->btnDeleteColumn->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const struct {
        const char* name;
        TRMGridRect copied;
        QPoint shown;
        QPoint header; // (column, 0) or (0, row) pressed, (-1, -1) for below the cells
        std::function<void(GridDesigner&, TRMPropertyInspector&)> command;
        QPoint expected; // the cell whose object the inspector shows after, (0, 0) for the page
        int objects;
    } cases[] = {
        {"a paste of the cell after a press on its column's header", {2, 1, 2, 1}, {2, 1}, {2, 0}, paste, {2, 1}, 1},
        {"a paste of three cells over it after a press on its column's header", {3, 2, 3, 4}, {2, 3}, {2, 0}, paste,
         {2, 3}, 3},
        {"a paste after a press on the header of its row, which has no band", {3, 1, 3, 1}, {1, 1}, {0, 1}, paste,
         {1, 1}, 1},
        {"a paste of the cell after a press below all cells", {3, 3, 3, 3}, {2, 3}, {-1, -1}, paste, {2, 3}, 1},
        {"a deletion of its column after a press on the column's header", {}, {2, 1}, {2, 0}, deleteColumn, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridDesigner g;
        g.Show();
        g.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g.window.get()));
        TRMInspForm* form = g.window->FInspForm;
        ASSERT_NE(form, nullptr);
        if (!form->Visible())
            g.Editor().ToggleInspector();
        TRMPropertyInspector& insp = *form->Insp();
        if (c.copied.Right > 0) {
            g.ClickCell(c.copied.Left, c.copied.Top);
            g.ClickCell(c.copied.Right, c.copied.Bottom, Qt::ShiftModifier);
            QTest::keyClick(&g.Control(), Qt::Key_Insert, Qt::ControlModifier);
        }
        g.ClickCell(c.shown.x(), c.shown.y());
        platform::TObject* shown = g.Grid().Cells(c.shown.x(), c.shown.y())->View();
        QPoint press;
        if (c.header.x() >= 0) {
            const platform::TRect r = g.Control().GetCellRect(*g.Grid().Cells(c.header.x(), c.header.y()));
            press = QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        } else {
            const platform::TRect last = g.Control().GetCellRect(*g.Grid().Cells(1, g.Grid().RowCount() - 1));
            press = QPoint(last.Left + 5, last.Bottom + 20);
            ASSERT_LT(press.y(), g.Control().viewport()->height());
        }
        QTest::mouseClick(g.Control().viewport(), Qt::LeftButton, {}, press);
        ASSERT_EQ(insp.ObjectList(), std::vector<platform::TObject*>{shown});

        c.command(g, insp);
        platform::TObject* expected = g.grid1;
        if (c.expected.x() > 0)
            expected = g.Grid().Cells(c.expected.x(), c.expected.y())->View();
        ASSERT_NE(expected, shown);
        const std::vector<platform::TObject*> list = insp.ObjectList();
        EXPECT_EQ(std::count(list.begin(), list.end(), expected), 1);
        EXPECT_EQ(int(list.size()), c.objects);
        EXPECT_EQ(g.window->SelNum, c.expected.x() > 0 ? c.objects : 0);
        g.window.reset();
    }
}

// F2 opens the current cell's editor, a sub-report cell shows its page and
// one whose page is gone says so; Alt and the arrows size the selected rows
// and columns by a pixel, one undo step each.
TEST_F(GridPageEditor, KeysOfTheGrid)
{
    auto sub = std::make_unique<TRMSubReportView>();
    f.grid1->Grid()->Cells(2, 5)->ReCreateView(2, QString());
    static_cast<TRMSubReportView*>(f.grid1->Grid()->Cells(2, 5)->View())->SubPage = 2;
    f.grid1->Grid()->Cells(3, 5)->ReCreateView(2, QString());
    static_cast<TRMSubReportView*>(f.grid1->Grid()->Cells(3, 5)->View())->SubPage = 9;
    ShowOnScreen();

    f.ClickCell(3, 5);
    QTest::keyClick(&f.Control(), Qt::Key_F2);
    EXPECT_EQ(f.window->FCurPage, 1);
    EXPECT_EQ(prompts->boxes.size(), 1);
    f.ClickCell(2, 5);
    QTest::keyClick(&f.Control(), Qt::Key_F2);
    // The page shows once the key has been handled.
    QApplication::processEvents();
    EXPECT_EQ(f.window->FCurPage, 2);

    f.window->SetCurPage(1);
    f.ClickCell(2, 2);
    f.ClickCell(3, 3, Qt::ShiftModifier);
    const int width = f.Grid().ColWidths(2);
    const int height = f.Grid().RowHeights(3);
    const int steps = f.window->UndoBuffer.Length();
    struct Case {
        Qt::Key key;
        int dWidth;
        int dHeight;
    };
    for (const Case c : {Case{Qt::Key_Right, 1, 0}, Case{Qt::Key_Right, 2, 0}, Case{Qt::Key_Left, 1, 0},
                         Case{Qt::Key_Down, 1, 1}, Case{Qt::Key_Up, 1, 0}}) {
        QTest::keyClick(&f.Control(), c.key, Qt::AltModifier);
        EXPECT_EQ(f.Grid().ColWidths(2), width + c.dWidth);
        EXPECT_EQ(f.Grid().ColWidths(3), f.Grid().ColWidths(2));
        EXPECT_EQ(f.Grid().RowHeights(3), height + c.dHeight);
    }
    EXPECT_EQ(f.window->UndoBuffer.Length(), steps + 5);
}

// Deleting a page: refused under the restriction (silently), for the only
// report page and for a page a sub-report cell shows (each saying why);
// otherwise after Yes the page, its tab and its undo steps go.
TEST_F(GridPageEditor, DeletingAPage)
{
    TRMDesignerForm& window = ShowOnScreen();
    f.grid1->Grid()->Cells(1, 6)->ReCreateView(2, QString());
    static_cast<TRMSubReportView*>(f.grid1->Grid()->Cells(1, 6)->View())->SubPage = 2;
    window.SetCurPage(2);
    {
        TRMDesigner component(nullptr);
        component.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdrDontDeletePage));
        window.PageEditor()->Editor_BtnDeletePageClick(&window);
        EXPECT_TRUE(prompts->boxes.isEmpty());
    }
    window.PageEditor()->Editor_BtnDeletePageClick(&window);
    ASSERT_EQ(prompts->boxes.size(), 1);
    EXPECT_TRUE(prompts->boxes[0].contains(QStringLiteral("子报表"))) << prompts->boxes[0].toStdString();
    EXPECT_EQ(f.report->Pages().Count(), 3);

    f.grid1->Grid()->Cells(1, 6)->ReCreateView(0, QString());
    GridEditor(window)->Editor_AddUndoAction(rmacChangeGrid);
    window.SetCurPage(1);
    GridEditor(window)->Editor_AddUndoAction(rmacChangeGrid);
    window.SetCurPage(2);
    prompts->answers = {platform::IDNO, platform::IDYES};
    window.PageEditor()->Editor_BtnDeletePageClick(&window);
    EXPECT_EQ(f.report->Pages().Count(), 3);
    window.PageEditor()->Editor_BtnDeletePageClick(&window);
    EXPECT_EQ(f.report->Pages().Count(), 2);
    EXPECT_EQ(window.FTab1->count(), 3);
    EXPECT_EQ(window.UndoBuffer.Length(), 1) << "the deleted page's step went with it";

    prompts->boxes.clear();
    window.SetCurPage(1);
    window.PageEditor()->Editor_BtnDeletePageClick(&window);
    ASSERT_EQ(prompts->boxes.size(), 1);
    EXPECT_EQ(f.report->Pages().Count(), 2);
}

// The template preview shows the layout without bands, data or script, and
// the report, its Modified flag and the identifiers are as before, also when
// showing it fails.
TEST_F(GridPageEditor, TemplatePreviewLeavesTheReportAsItWas)
{
    f.report->Script()->SetText(QStringLiteral("begin end."));
    TRMDesignerForm& window = ShowOnScreen();
    window.SetObjectsID();
    f.master->ObjectID = 70000;
    window.SetModified(false);
    const QByteArray before = f.ReportBytes();

    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        int shown = 0;
        bool stripped = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* preview = testsupport::FindDescendant<TRMVirtualPreview>(modal);
            if (preview == nullptr || preview->Report() == nullptr || preview->PrepareReportFlag() ||
                preview->Report()->Busy() || (preview->TotalPages() == 0 && !preview->Report()->ErrorFlag()))
                return;
            ++shown;
            const TRMCustomPage* page = f.report->Pages().Pages(1);
            stripped = page->IndexOf(QStringLiteral("MasterData1")) < 0 && f.report->Script()->Text().trimmed().isEmpty();
            modal->close();
        });
        poll.start(10);
        if (fails)
            f.report->OnBeginPage = [](int) { throw platform::Exception(QStringLiteral("预览失败")); };
        try {
            window.PageEditor()->Editor_MenuFilePreview1Click(&window);
        } catch (const platform::Exception&) {
        }
        f.report->OnBeginPage = nullptr;
        if (!fails) {
            EXPECT_EQ(shown, 1);
            EXPECT_TRUE(stripped);
        }
        EXPECT_EQ(f.ReportBytes(), before);
        EXPECT_FALSE(window.Modified());
        auto* page = dynamic_cast<TRMGridReportPage*>(f.report->Pages().Pages(1));
        ASSERT_NE(page, nullptr);
        ASSERT_GT(page->Count(), 0);
        EXPECT_EQ(static_cast<TRMView*>(page->Objects(0))->ObjectID, 70000);
        ASSERT_NE(GridEditor(window), nullptr);
        EXPECT_EQ(GridEditor(window)->Grid(), page->Grid());
        EXPECT_EQ(page->GetRowBandView(2), page->Objects(0));
    }
}

// The header and footer dialog fills from the page's blocks and, on OK,
// writes them back as one undo step with Modified; Cancel changes nothing.
TEST_F(GridPageEditor, HeaderAndFooter)
{
    f.grid1->PageHeaderMsg()->CenterMemo()->SetText(QStringLiteral("旧页眉"));
    TRMDesignerForm& window = ShowOnScreen();
    window.SetModified(false);
    prompts->scripts.push_back([](QDialog& dialog) {
        auto& form = static_cast<TRMFormEditorHF&>(dialog);
        EXPECT_EQ(form.memHeaderCenter->toPlainText(), QStringLiteral("旧页眉"));
        form.memHeaderCenter->setPlainText(QStringLiteral("订单一览"));
        form.memFooterRight->setPlainText(QStringLiteral("第 [PAGE#] 页"));
        dialog.accept();
    });
    window.PageEditor()->Editor_MenuFileHeaderFooterClick(&window);
    EXPECT_EQ(f.grid1->PageHeaderMsg()->CenterMemo()->Text().trimmed(), QStringLiteral("订单一览"));
    EXPECT_EQ(f.grid1->PageFooterMsg()->RightMemo()->Text().trimmed(), QStringLiteral("第 [PAGE#] 页"));
    EXPECT_TRUE(window.Modified());
    ASSERT_EQ(window.UndoBuffer.Length(), 1);

    window.PageEditor()->Editor_MenuFileHeaderFooterClick(&window);
    EXPECT_EQ(window.UndoBuffer.Length(), 1) << "cancelled";

    window.Undo();
    EXPECT_EQ(f.grid1->PageHeaderMsg()->CenterMemo()->Text().trimmed(), QStringLiteral("旧页眉"));
    EXPECT_EQ(f.grid1->PageFooterMsg()->RightMemo()->Text().trimmed(), QString());
    window.Redo();
    EXPECT_EQ(f.grid1->PageHeaderMsg()->CenterMemo()->Text().trimmed(), QStringLiteral("订单一览"));
}

// The drop-down list of a master-data row's fields: it opens only from the
// 16-pixel square at the cell's top right, is at least 140 pixels wide and
// picks the cell's field; a name that would not read back is refused.
TEST_F(GridPageEditor, TheFieldListOfARow)
{
    ShowOnScreen();
    f.ClickCell(2, 2);
    TRMGridReportPageEditor& editor = f.Editor();
    const platform::TRect r = f.Control().GetCellRect(*f.Grid().Cells(2, 2));
    QListWidget* list = editor.FieldListBox();

    editor.DropDownFieldClick(true, r.Right - 17, r.Top + 2);
    EXPECT_FALSE(list->isVisible());
    editor.DropDownFieldClick(true, r.Right - 2, r.Top + 17);
    EXPECT_FALSE(list->isVisible());
    editor.DropDownFieldClick(true, r.Right - 2, r.Top + 2);
    ASSERT_TRUE(list->isVisible());
    EXPECT_GE(list->width(), 140);
    EXPECT_EQ(list->height(), 200);

    list->clear();
    list->addItems({QStringLiteral("订单号"), QStringLiteral("bad\"name")});
    editor.FieldListChosen(0);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(f.Grid().Cells(2, 2)->Text(), QStringLiteral("[A.\"订单号\"]"));
    EXPECT_TRUE(static_cast<TRMCustomMemoView*>(f.Grid().Cells(2, 2)->View())->DBFieldOnly());
    ASSERT_EQ(f.window->UndoBuffer.Length(), 1);

    editor.FieldListChosen(1);
    EXPECT_EQ(f.Grid().Cells(2, 2)->Text(), QStringLiteral("[A.\"订单号\"]"));
    EXPECT_EQ(prompts->boxes.size(), 1);

    // A row without a master-data band offers no list.
    f.ClickCell(2, 3);
    editor.DropDownFieldClick(true, r.Right - 2, f.Control().GetCellRect(*f.Grid().Cells(2, 3)).Top + 2);
    EXPECT_FALSE(list->isVisible());

    f.window->Undo();
    EXPECT_EQ(f.Grid().Cells(2, 2)->Text(), QStringLiteral("B2"));
}

} // namespace

namespace {

// The program's seed template: its grid page opens in the grid editor with
// the rows' bands named in the header column, and an edit undone saves the
// same bytes as before it.
TEST(GridPageEditorSeed, TheSeedsGridPageOpensInTheGridEditor)
{
    platform::TComponent owner(nullptr);
    auto* report = new TRMGridReport(&owner);
    report->SetShowErrorMsg(false);
    ASSERT_TRUE(report->LoadFromFile(QStringLiteral(KELVORA_SOURCE_DIR "/src/app/seed/test.rls")));

    auto window = std::make_unique<TRMDesignerForm>(*report);
    report->Designer = window.get();
    RMSetCurrentDesigner(window.get());
    window->FormShow();
    int gridPage = -1;
    for (int p = 0; p < report->Pages().Count(); ++p)
        if (dynamic_cast<TRMGridReportPage*>(report->Pages().Pages(p)) != nullptr)
            gridPage = p;
    ASSERT_GE(gridPage, 0);
    window->SetCurPage(gridPage);
    EXPECT_EQ(window->PageEditor()->ClassName(), QStringLiteral("TRMGridReportPageEditor"))
        << report->Pages().Pages(gridPage)->ClassName().toStdString();
    TRMGridReportPageEditor* editor = GridEditor(*window);
    ASSERT_NE(editor, nullptr);
    auto* page = static_cast<TRMGridReportPage*>(report->Pages().Pages(gridPage));
    EXPECT_EQ(editor->Grid(), page->Grid());
    QStringList bandNames;
    for (int row = 1; row < page->Grid()->RowCount(); ++row)
        if (!page->Grid()->Cells(0, row)->Text().isEmpty())
            bandNames << page->Grid()->Cells(0, row)->Text();
    EXPECT_EQ(bandNames.size(), 2) << bandNames.join(u',').toStdString();
    platform::TMemoryStream before;
    report->SaveToStream(before);

    editor->AddCellUndo(1, 1);
    page->Grid()->Cells(1, 1)->SetText(QStringLiteral("订单号"));
    window->Undo();
    editor->DisconnectGrid();
    platform::TMemoryStream after;
    report->SaveToStream(after);
    EXPECT_EQ(after.Bytes(), before.Bytes());
    window.reset();
    RMSetCurrentDesigner(nullptr);
}

} // namespace
