#include "platform/runtime/string_list.h"
#include "barcode_reader.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/page/clipboard_stream.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/code_completion.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_cells.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/objects/barcode/barcode_view.h"
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zz_program_designer.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <memory>
#include <string>

// The second engine's design surface in the running program: the template
// opened from the program's command line, its designer driven with the
// mouse and keys as a user does. A cross-tab's template edge dragged keeps
// the others in line and comes back with Undo, as does the cross-tab
// deleted; bands open their dialogs by F2 and the menus, a sub-report its
// page by a double-click, also one the palette just made on a page of
// another kind; Ctrl+Enter and Ctrl+F2 open the memo editor on any object;
// an object made in a thin band lands inside it, as does a field dropped on
// a band, and what no band holds is outlined; a band's objects go where
// the band goes and come back with it; a field dropped from the field list
// fills a grid cell; the field drop-down shows only while its option is
// on; completion narrows as the user types and inserts names; a previewed
// report designed over with another file gives the designer its own report
// back; a prepared page and a report made on opening keep the designer's
// own grid. Every command leaves what an object's
// restrictions lock, and a band takes a protected object along; a new
// barcode shows its sample code, and Edit is offered only where it opens
// something; a drag from the grip beside the palette keeps the inspector.
namespace {

using namespace zivurozuzidev;

class ZzDesignerSurface : public shelltest::TZzProgramDesigner {
protected:
    void TearDown() override
    {
        RMSetShowDropDownField(true);
        TZzProgramDesigner::TearDown();
    }
    // The designer large enough to show what a test points at: a part of
    // the page out of sight is not painted, and a cross-tab lays its
    // templates out as it paints.
    void InDesigner(const QString& path, const std::function<void(TRMDesignerForm&)>& walk)
    {
        TZzProgramDesigner::InDesigner(path, [&walk](TRMDesignerForm& d) {
            d.resize(1200, 900);
            QApplication::processEvents();
            walk(d);
        });
    }

    // A report page "Page1" of bands (a page header, a master-data band on
    // "A", a group header, a thin group footer, a cross header), a
    // sub-report showing "Page2" and a cross-tab of one level each way,
    // saved as name.
    QString SaveBandsTemplate(const QString& name)
    {
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        TRMReportPage* page = shelltest::AddA4Page(*report, QStringLiteral("Page1"));
        const auto band = [page](TRMBandType kind, const char* bandName, QRect bounds) {
            return shelltest::AddBand(*page, kind, QString::fromLatin1(bandName), bounds);
        };
        band(TRMBandType::rmbtPageHeader, "PageHeader1", {0, 20, 600, 30});
        band(TRMBandType::rmbtMasterData, "MasterData1", {0, 80, 600, 40})->SetDataSetName(QStringLiteral("A"));
        band(TRMBandType::rmbtGroupHeader, "GroupHeader1", {0, 150, 600, 30})
            ->SetGroupCondition(QStringLiteral("[A.\"name\"]"));
        band(TRMBandType::rmbtGroupFooter, "GroupFooter1", {0, 208, 600, 24});
        band(TRMBandType::rmbtCrossHeader, "CrossHeader1", {640, 260, 40, 120});
        auto* sub = static_cast<TRMSubReportView*>(page->AddObject(std::make_unique<TRMSubReportView>()));
        sub->SetName(QStringLiteral("SubReport1"));
        sub->SetspBounds(400, 280, 160, 60);
        TRMReportPage* second = shelltest::AddA4Page(*report, QStringLiteral("Page2"));
        sub->SubPage = report->Pages().IndexOf(second);
        auto* cross = static_cast<TRMCrossView*>(page->AddObject(std::make_unique<TRMCrossView>()));
        cross->SetName(QStringLiteral("Cross1"));
        cross->SetspBounds(20, 420, 200, 100);
        cross->SetRowLevel(1);
        cross->SetColumnLevel(1);
        cross->SetCellLevel(1);
        // The templates keep the sizes the user gives them.
        cross->SetAutoSize(false);
        const QString path = folder + name;
        EXPECT_TRUE(report->SaveToFile(path));
        return path;
    }

    // A report page "Page1" whose report title holds a text of each
    // restriction and one without: Kept may not change, Fixed not move,
    // Sized not be resized, Stays not be deleted, Free anything.
    QString SaveProtectedTemplate(const QString& name)
    {
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        TRMReportPage* page = shelltest::AddA4Page(*report, QStringLiteral("Page1"));
        shelltest::AddBand(*page, TRMBandType::rmbtReportTitle, QStringLiteral("ReportTitle1"), {0, 20, 640, 120});
        const struct {
            const char* name;
            int restriction;
            QRect bounds;
        } texts[] = {
            {"Kept", rmrtDontModify, {20, 40, 120, 30}},   {"Fixed", rmrtDontMove, {170, 40, 120, 30}},
            {"Sized", rmrtDontSize, {320, 40, 120, 30}},   {"Stays", rmrtDontDelete, {470, 40, 120, 30}},
            {"Free", -1, {20, 90, 120, 30}},
        };
        for (const auto& t : texts) {
            auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName(QString::fromLatin1(t.name));
            memo->Memo()->SetText(QString::fromLatin1(t.name));
            memo->SetspBounds(t.bounds.x(), t.bounds.y(), t.bounds.width(), t.bounds.height());
            if (t.restriction >= 0)
                memo->SetRestrictions(TRMRestrictions(1u << t.restriction));
        }
        const QString path = folder + name;
        EXPECT_TRUE(report->SaveToFile(path));
        return path;
    }
};

TRMReportPageEditor& Editor(TRMDesignerForm& d)
{
    auto* editor = dynamic_cast<TRMReportPageEditor*>(d.PageEditor());
    if (editor == nullptr)
        throw std::runtime_error("the page shown has no report page editor");
    return *editor;
}

TRMWorkSpace& Surface(TRMDesignerForm& d)
{
    return *Editor(d).FWorkSpace;
}

TRMView* Object(TRMDesignerForm& d, const QString& name)
{
    return dynamic_cast<TRMView*>(d.Report()->FindObject(name));
}

QRect Box(const TRMView& view)
{
    return {view.spLeft_Designer(), view.spTop_Designer(), view.spWidth_Designer(), view.spHeight_Designer()};
}

void Hover(TRMDesignerForm& d, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
{
    QWidget& surface = Surface(d);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), surface.mapToGlobal(QPointF(at)), Qt::NoButton, buttons, {});
    QApplication::sendEvent(&surface, &move);
}

void ClickAt(TRMDesignerForm& d, QPoint at)
{
    Hover(d, at);
    QTest::mouseClick(&Surface(d), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// Hovers at from, presses, moves to to in eight steps and releases there.
void DragOnSurface(TRMDesignerForm& d, QPoint from, QPoint to)
{
    Hover(d, from);
    QTest::mousePress(&Surface(d), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i)
        Hover(d, from + (to - from) * i / 8, Qt::LeftButton);
    QTest::mouseRelease(&Surface(d), Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

// A point of the object that no other object covers.
QPoint FreePointIn(TRMDesignerForm& d, const TRMView& view)
{
    const QRect box = Box(view);
    for (int y = box.top() + 3; y < box.bottom() - 2; y += 3)
        for (int x = box.left() + 8; x < box.right() - 8; x += 4) {
            bool covered = false;
            for (TRMView* other : d.Objects())
                covered = covered || (other != &view && !other->IsBand() && Box(*other).adjusted(-4, -4, 4, 4).contains(x, y));
            if (!covered)
                return {x, y};
        }
    ADD_FAILURE() << "no free point in " << view.Name().toStdString();
    return box.center();
}

void PressButton(TRMToolbarButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Enabled()) << button->Name().toStdString();
    QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
}

void ShowPage(TRMDesignerForm& d, const QString& name)
{
    QTabBar& tabs = *d.FTab1;
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabText(i) == name) {
            QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(i).center());
            QApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "no tab " << name.toStdString();
}

// Picks the menu's first item that which chooses, with the mouse while the
// menu shows.
void ChooseFromMenu(QMenu& menu, const std::function<bool(const QAction&)>& which)
{
    QAction* chosen = nullptr;
    for (QAction* item : menu.actions())
        if (chosen == nullptr && which(*item))
            chosen = item;
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(chosen->isEnabled());
    if (menu.isVisible())
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(chosen).center());
    else
        chosen->trigger();
    menu.hide();
    QApplication::processEvents();
}

// Opens the context menu at a point of the surface and picks an item.
void ChooseFromContextMenu(TRMDesignerForm& d, QPoint at, const std::function<bool(const QAction&)>& which)
{
    QTest::mouseClick(&Surface(d), Qt::RightButton, {}, at);
    ChooseFromMenu(*Editor(d).FPopupMenu, which);
}

// Whether the context menu opened at a point offers the item of that name.
bool ContextMenuOffers(TRMDesignerForm& d, QPoint at, const QString& name)
{
    QTest::mouseClick(&Surface(d), Qt::RightButton, {}, at);
    QMenu& menu = *Editor(d).FPopupMenu;
    bool offered = false;
    for (QAction* item : menu.actions())
        offered = offered || (item->objectName() == name && item->isEnabled());
    menu.hide();
    QApplication::processEvents();
    return offered;
}

// The palette's button of the add-in entry that test picks.
QToolButton* PaletteButton(TRMDesignerForm& d, const std::function<bool(const TRMAddInObjectInfo&)>& test)
{
    for (int i = 0; i < RMAddInObjectCount(); ++i)
        if (const TRMAddInObjectInfo* entry = RMAddInObjectItem(i); entry != nullptr && test(*entry))
            return Editor(d).FToolbarComponent->findChild<QToolButton*>(QStringLiteral("btnAddIn%1").arg(i));
    return nullptr;
}

QString CurrentPageName(TRMDesignerForm& d)
{
    return d.Page != nullptr ? d.Page->Name() : QString();
}

// The cross-tab's template sizes that show its layout, in thousandths of a
// millimetre: the column header's width and the row header's height.
struct CrossSizes {
    qint32 columnWidth = 0;
    qint32 rowHeight = 0;
};

CrossSizes SizesOf(TRMDesignerForm& d)
{
    auto* cross = dynamic_cast<TRMCrossView*>(Object(d, QStringLiteral("Cross1")));
    if (cross == nullptr || cross->ColumnMemoViews().empty() || cross->RowMemoViews().empty())
        return {};
    return {cross->ColumnMemoViews()[0]->nmWidth(), cross->RowMemoViews()[0]->nmHeight()};
}

int PageObjectCount(TRMDesignerForm& d)
{
    return d.Page != nullptr ? d.Page->Count() : 0;
}

// Drags the data into target at a point: entering, moving and dropping as
// the window system delivers a drag from the field list. Whether the drop
// was taken.
bool DropAt(QWidget& target, const QMimeData& data, QPoint at)
{
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &drop);
    QApplication::processEvents();
    return drop.isAccepted();
}

// The field of dataset "A" as the shown insert-fields window hands it to a
// drag.
std::unique_ptr<QMimeData> DraggedField(TRMDesignerForm& d, const QString& field)
{
    zzdesigner::ClickItem(d.FFieldForm->lstDatasets, QStringLiteral("A"));
    zzdesigner::ClickItem(d.FFieldForm->FlstFields, field);
    QListWidget& fields = *d.FFieldForm->FlstFields;
    return std::unique_ptr<QMimeData>(fields.model()->mimeData(fields.selectionModel()->selectedIndexes()));
}

// Whether the surface shows the red outline of an object no band holds
// two pixels above the object's top edge.
bool Outlined(TRMDesignerForm& d, const TRMView& view)
{
    const QImage shown = Surface(d).grab().toImage();
    const QRect box = Box(view);
    for (int x = box.left(); x < box.right(); ++x)
        if (shown.pixelColor(x, box.top() - 2) == QColor(0xFF, 0x00, 0x00))
            return true;
    return false;
}

bool OutsideBands(TRMDesignerForm& d, const TRMView& view)
{
    const std::vector<TRMView*> outside = RMObjectsOutsideBands(d.Objects());
    return std::find(outside.begin(), outside.end(), &view) != outside.end();
}

// A cell template's right edge dragged 16 pixels widens its column, its
// bottom edge dragged 8 pixels deepens its row (the cross-tab lines the
// other templates up with the edge); its left edge changes neither. Each
// drag is one undo step. The cross-tab deleted goes with its 14 templates
// and comes back whole with Undo; Redo deletes it again.
TEST_F(ZzDesignerSurface, ACrossTabsTemplatesFollowADraggedEdgeAndComeBackWithUndo)
{
    const QString path = SaveBandsTemplate(QStringLiteral("cross.rls"));
    InDesigner(path, [&](TRMDesignerForm& d) {
        ASSERT_EQ(CurrentPageName(d), QStringLiteral("Page1"));
        struct Case {
            const char* edge;
            QPoint handle;  // of the cell's box: 0 left or top, 1 middle, 2 right or bottom
            QPoint by;
            int widthGrows;
            int heightGrows;
        };
        const Case cases[] = {
            {"right", {2, 1}, {16, 0}, 16, 0},
            {"bottom", {1, 2}, {0, 8}, 0, 8},
            {"left", {0, 1}, {-16, 0}, 0, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.edge);
            auto* cross = dynamic_cast<TRMCrossView*>(Object(d, QStringLiteral("Cross1")));
            ASSERT_NE(cross, nullptr);
            ASSERT_EQ(cross->CellMemoViews().size(), 4u);
            const CrossSizes before = SizesOf(d);
            const QRect cell = Box(*cross->CellMemoViews()[0]);
            ClickAt(d, cell.center());
            ASSERT_EQ(d.SelNum, 1);
            const QPoint handle(cell.left() + cell.width() * c.handle.x() / 2, cell.top() + cell.height() * c.handle.y() / 2);
            const int steps = d.UndoBuffer.Length();
            DragOnSurface(d, handle, handle + c.by);
            const CrossSizes after = SizesOf(d);
            EXPECT_NEAR(after.columnWidth - before.columnWidth, RMFromPixels(c.widthGrows), 2);
            EXPECT_NEAR(after.rowHeight - before.rowHeight, RMFromPixels(c.heightGrows), 2);
            EXPECT_EQ(d.UndoBuffer.Length(), steps + 1);
            PressButton(d.ToolbarStandard->btnUndo);
            const CrossSizes undone = SizesOf(d);
            EXPECT_EQ(undone.columnWidth, before.columnWidth);
            EXPECT_EQ(undone.rowHeight, before.rowHeight);
        }

        const int objects = PageObjectCount(d);
        ClickAt(d, Box(*Object(d, QStringLiteral("Cross1"))).topLeft() + QPoint(5, 5));
        ASSERT_EQ(d.SelNum, 1);
        QTest::keyClick(&Surface(d), Qt::Key_Delete);
        EXPECT_EQ(Object(d, QStringLiteral("Cross1")), nullptr);
        EXPECT_EQ(PageObjectCount(d), objects - 15);
        PressButton(d.ToolbarStandard->btnUndo);
        auto* back = dynamic_cast<TRMCrossView*>(Object(d, QStringLiteral("Cross1")));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(PageObjectCount(d), objects);
        EXPECT_EQ(back->CellMemoViews().size(), 4u);
        PressButton(d.ToolbarStandard->btnRedo);
        EXPECT_EQ(Object(d, QStringLiteral("Cross1")), nullptr);
        EXPECT_EQ(PageObjectCount(d), objects - 15);
    });
}

// F2, the Edit menu's and the context menu's 编辑... open a master-data or
// cross-header band's data source and a group header's group; other bands
// open nothing, and the menus do not offer it for them. A double-click on a
// sub-report shows its page.
TEST_F(ZzDesignerSurface, BandsOpenTheirDialogsAndASubReportItsPage)
{
    const QString path = SaveBandsTemplate(QStringLiteral("bands.rls"));
    InDesigner(path, [&](TRMDesignerForm& d) {
        enum How { F2, EditMenu, ContextMenu };
        struct Case {
            const char* band;
            How how;
            const char* dialog;
        };
        const Case cases[] = {
            {"MasterData1", F2, "RMBandEditorForm"},   {"MasterData1", ContextMenu, "RMBandEditorForm"},
            {"MasterData1", EditMenu, "RMBandEditorForm"}, {"CrossHeader1", F2, "RMBandEditorForm"},
            {"GroupHeader1", F2, "RMGroupEditorForm"}, {"GroupHeader1", ContextMenu, "RMGroupEditorForm"},
            {"PageHeader1", F2, ""},                   {"GroupFooter1", ContextMenu, ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.band) + " " + std::to_string(c.how));
            TRMView* band = Object(d, QString::fromLatin1(c.band));
            ASSERT_NE(band, nullptr);
            const QPoint at = FreePointIn(d, *band);
            ClickAt(d, at);
            ASSERT_EQ(d.SelNum, 1);
            QString opened;
            prompts->scripts.push_back([&opened](QDialog& dialog) {
                opened = dialog.objectName();
                dialog.reject();
            });
            if (c.how == F2) {
                QTest::keyClick(&Surface(d), Qt::Key_F2);
            } else if (c.how == EditMenu) {
                QAction* edit = d.findChild<QAction*>(QStringLiteral("padEdit"));
                ASSERT_NE(edit, nullptr);
                edit->trigger();
            } else if (qstrlen(c.dialog) == 0) {
                EXPECT_FALSE(ContextMenuOffers(d, at, QStringLiteral("padpopEdit")));
            } else {
                ChooseFromContextMenu(
                    d, at, [](const QAction& item) { return item.objectName() == QLatin1String("padpopEdit"); });
            }
            QApplication::processEvents();
            EXPECT_EQ(opened, QString::fromLatin1(c.dialog));
            prompts->scripts.clear();
        }

        TRMView* sub = Object(d, QStringLiteral("SubReport1"));
        ASSERT_NE(sub, nullptr);
        const QPoint at = Box(*sub).center();
        ClickAt(d, at);
        QTest::mouseDClick(&Surface(d), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_EQ(CurrentPageName(d), QStringLiteral("Page2"));
        EXPECT_EQ(d.FTab1->tabText(d.FTab1->currentIndex()), QStringLiteral("Page2"));
    });
}

// The text tool clicked near the bottom of a 24-pixel group footer, and a
// text drawn taller than it: each new text lies wholly inside the band
// its top left is in, so it prints with the band.
TEST_F(ZzDesignerSurface, AnObjectMadeInAThinBandLandsInsideIt)
{
    const QString path = SaveBandsTemplate(QStringLiteral("thin.rls"));
    InDesigner(path, [&](TRMDesignerForm& d) {
        struct Case {
            const char* what;
            QPoint from;
            QPoint to;
        };
        const Case cases[] = {
            {"a click near the bottom edge", {100, 228}, {100, 228}},
            {"a text drawn taller than the band", {300, 212}, {420, 300}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            TRMView* footer = Object(d, QStringLiteral("GroupFooter1"));
            ASSERT_NE(footer, nullptr);
            const int before = PageObjectCount(d);
            QTest::mouseClick(Editor(d).FToolbarComponent->BtnMemoView(), Qt::LeftButton);
            Hover(d, c.from);
            Hover(d, c.from + QPoint(1, 0));
            Hover(d, c.from);
            if (c.from == c.to)
                QTest::mouseClick(&Surface(d), Qt::LeftButton, {}, c.from);
            else
                DragOnSurface(d, c.from, c.to);
            QApplication::processEvents();
            ASSERT_EQ(PageObjectCount(d), before + 1);
            auto* made = dynamic_cast<TRMMemoView*>(d.Page->Objects(d.Page->Count() - 1));
            ASSERT_NE(made, nullptr);
            EXPECT_GE(made->nmTop(), footer->nmTop());
            EXPECT_LE(qint64(made->nmTop()) + made->nmHeight(), qint64(footer->nmTop()) + footer->nmHeight());
            EXPECT_GT(made->nmHeight(), 0);
        }
    });
}

// The seed's master-data band dragged 48 pixels down takes its texts along;
// Undo puts band and texts back, Redo moves them again. The page footer's
// Top changed in the object inspector moves its text by as much, and Undo
// puts both back.
TEST_F(ZzDesignerSurface, ABandsObjectsGoWhereTheBandGoesAndComeBackWithIt)
{
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        ShowPage(d, QStringLiteral("Page1"));
        const QStringList texts = {"Memo_name", "Memo_qty", "Memo_price"};
        const auto tops = [&] {
            QList<qint32> all{Object(d, QStringLiteral("MasterData1"))->nmTop()};
            for (const QString& name : texts)
                all << Object(d, name)->nmTop();
            return all;
        };
        const QList<qint32> before = tops();
        TRMView* band = Object(d, QStringLiteral("MasterData1"));
        const QPoint at = FreePointIn(d, *band);
        DragOnSurface(d, at, at + QPoint(0, 48));
        const QList<qint32> moved = tops();
        for (int i = 0; i < before.size(); ++i)
            EXPECT_NEAR(moved[i] - before[i], RMFromPixels(48), 2) << i;
        PressButton(d.ToolbarStandard->btnUndo);
        EXPECT_EQ(tops(), before);
        PressButton(d.ToolbarStandard->btnRedo);
        EXPECT_EQ(tops(), moved);

        if (!d.FInspForm->Visible())
            QTest::keyClick(&Surface(d), Qt::Key_F11);
        ASSERT_TRUE(d.FInspForm->Visible());
        TRMView* footer = Object(d, QStringLiteral("PageFooter1"));
        const qint32 footerTop = footer->nmTop();
        const qint32 textTop = Object(d, QStringLiteral("Memo_page"))->nmTop();
        ClickAt(d, FreePointIn(d, *footer));
        TRMPropertyInspector& insp = *d.FInspForm->Insp();
        TRMPropertyInspectorItem* row = insp.FindItem(QStringLiteral("Top"));
        ASSERT_NE(row, nullptr);
        const double shown = row->DisplayValue().toDouble();
        insp.SetTopRow(row->Row());
        QTest::mouseClick(insp.viewport(), Qt::LeftButton, {}, insp.CellRect(0, row->Row()).center());
        QLineEdit* edit = insp.InplaceEditor()->Edit();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(shown * 0.8, 'f', 2));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        const qint32 by = footer->nmTop() - footerTop;
        ASSERT_NE(by, 0);
        EXPECT_EQ(Object(d, QStringLiteral("Memo_page"))->nmTop() - textTop, by);
        PressButton(d.ToolbarStandard->btnUndo);
        EXPECT_EQ(footer->nmTop(), footerTop);
        EXPECT_EQ(Object(d, QStringLiteral("Memo_page"))->nmTop(), textTop);
    });
}

// The insert-fields window's field dragged onto the seed's grid: dropped on
// a text cell it becomes the cell's whole text, as one undo step; on the
// header row or column nothing changes.
TEST_F(ZzDesignerSurface, TheGridTakesAFieldDraggedFromTheFieldList)
{
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        ShowPage(d, QStringLiteral("Page2"));
        auto* editor = dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor());
        ASSERT_NE(editor, nullptr);
        if (!d.FFieldForm->Visible())
            editor->Bars()->itmToolbarInsField->trigger();
        ASSERT_TRUE(d.FFieldForm->Visible());
        const std::unique_ptr<QMimeData> dragged = DraggedField(d, QStringLiteral("qty"));
        ASSERT_NE(dragged, nullptr);
        TRMGridEx& grid = *editor->Grid();
        TRMGridControl& control = *editor->GridControl();
        const auto dropOn = [&](QPoint at) { return DropAt(*control.viewport(), *dragged, at); };
        const auto centre = [&](int col, int row) {
            const platform::TRect r = control.GetCellRect(*grid.Cells(col, row));
            return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        };
        const QString before = grid.Cells(2, 2)->Text();
        const int steps = d.UndoBuffer.Length();
        EXPECT_TRUE(dropOn(centre(2, 2)));
        EXPECT_EQ(grid.Cells(2, 2)->Text(), QStringLiteral("[A.\"qty\"]"));
        auto* memo = dynamic_cast<TRMCustomMemoView*>(grid.Cells(2, 2)->View());
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->DBFieldOnly());
        EXPECT_EQ(grid.Col(), 2);
        EXPECT_EQ(grid.Row(), 2);
        EXPECT_EQ(d.UndoBuffer.Length(), steps + 1);
        PressButton(d.ToolbarStandard->btnUndo);
        EXPECT_EQ(grid.Cells(2, 2)->Text(), before);

        const QString corner = grid.Cells(0, 2)->Text();
        const QString header = grid.Cells(2, 0)->Text();
        dropOn(centre(0, 2));
        dropOn(centre(2, 0));
        EXPECT_EQ(grid.Cells(0, 2)->Text(), corner);
        EXPECT_EQ(grid.Cells(2, 0)->Text(), header);
        EXPECT_EQ(grid.Cells(2, 2)->Text(), before);
    });
}

// With the option "显示下拉字段列表" on, the pointer over a data-bound text
// shows its field drop-down, on the report page as on the grid; off, it
// shows none on either.
TEST_F(ZzDesignerSurface, TheFieldDropDownShowsOnlyWhileItsOptionIsOn)
{
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on);
            ShowPage(d, QStringLiteral("Page1"));
            bool set = false;
            prompts->scripts.push_back([on, &set](QDialog& dialog) {
                auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("chkShowDropDownField"));
                ASSERT_NE(box, nullptr);
                if (box->isChecked() != on)
                    zzdesigner::Click(box);
                set = true;
                dialog.accept();
            });
            QAction* options = d.findChild<QAction*>(QStringLiteral("padOptions"));
            ASSERT_NE(options, nullptr);
            options->trigger();
            ASSERT_TRUE(set);
            ASSERT_EQ(RMShowDropDownField(), on);
            TRMView* text = Object(d, QStringLiteral("Memo_qty"));
            ASSERT_NE(text, nullptr);
            Hover(d, Box(*text).center());
            EXPECT_EQ(Surface(d).CurrentView() != nullptr, on);

            ShowPage(d, QStringLiteral("Page2"));
            auto* grid = dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor());
            ASSERT_NE(grid, nullptr);
            TRMGridControl& control = *grid->GridControl();
            const platform::TRect r = control.GetCellRect(*grid->Grid()->Cells(3, 2));
            const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            QMouseEvent move(QEvent::MouseMove, QPointF(at), control.viewport()->mapToGlobal(QPointF(at)),
                             Qt::NoButton, Qt::NoButton, {});
            QApplication::sendEvent(control.viewport(), &move);
            EXPECT_EQ(grid->Grid()->CurrentCol == 3 && grid->Grid()->CurrentRow == 2, on);
        }
    });
}

// On the script page "if Memo_qty." opens the list while the editor keeps
// the keys: what is typed after the full stop narrows it, Down and Enter
// put only the member's name in; a name nothing starts with closes the list
// and stays typed; a function's entry inserts its name without its
// declaration.
TEST_F(ZzDesignerSurface, CompletionNarrowsAsTheUserTypesAndInsertsNames)
{
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        QTest::mouseClick(d.FTab1, Qt::LeftButton, {}, d.FTab1->tabRect(0).center());
        QApplication::processEvents();
        TRMSynEditor& editor = *d.FCodeMemo;
        auto* list = editor.findChild<TRMCompletionList*>(QStringLiteral("CodeCompletion"));
        ASSERT_NE(list, nullptr);
        struct Case {
            const char* line;
            const char* typed;
            int downs;
            const char* offered;  // a name the list must offer; none: the list closed
        };
        const Case cases[] = {
            {"  if Memo_qty", ".Na", 0, "Name"},
            {"  if Memo_qty", ".F", 1, "Font"},
            {"  x := Report", ".AddA", 0, "AddAnchor"},
            {"  if Memo_qty", ".Zq", 0, ""},
        };
        for (const Case& c : cases) {
            const QString line = QString::fromLatin1(c.line);
            const QString typed = QString::fromLatin1(c.typed);
            SCOPED_TRACE((line + typed).toStdString());
            editor.SetText(QStringLiteral("begin\n") + line + QStringLiteral("\nend."));
            editor.setCursorPosition(1, int(line.size()));
            editor.setFocus();
            for (const QChar ch : typed) {
                QTest::keyClick(editor.viewport(), ch.toLatin1());
                QApplication::processEvents();
            }
            EXPECT_NE(QApplication::focusWidget(), list);
            QString expected = line + typed;
            if (qstrlen(c.offered) > 0) {
                ASSERT_TRUE(list->isVisible());
                const QStringList names = list->Offered();
                EXPECT_TRUE(names.contains(QString::fromLatin1(c.offered))) << names.join(u' ').toStdString();
                for (const QString& name : names)
                    EXPECT_TRUE(name.startsWith(typed.mid(1), Qt::CaseInsensitive)) << name.toStdString();
                ASSERT_GT(names.size(), c.downs);
                for (int i = 0; i < c.downs; ++i)
                    QTest::keyClick(editor.viewport(), Qt::Key_Down);
                QTest::keyClick(editor.viewport(), Qt::Key_Return);
                expected = line + QLatin1Char('.') + names[c.downs];
            }
            EXPECT_FALSE(list->isVisible());
            EXPECT_EQ(editor.Text().split(u'\n').value(1), expected);
        }
    });
}

// A report previewed from its designer and designed over from the preview,
// where another file is opened: when that designer closes, the preview and
// the designer it came from have their own report again, and Save writes
// it to its own file.
TEST_F(ZzDesignerSurface, ADesignedPreviewGivesTheDesignerItsOwnReportBack)
{
    const auto save = [this](const QString& name, const QString& text) {
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        TRMReportPage* page = shelltest::AddA4Page(*report, QStringLiteral("Page1"));
        shelltest::AddBand(*page, TRMBandType::rmbtReportTitle, QStringLiteral("ReportTitle1"), {0, 20, 600, 40});
        auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(text);
        memo->SetspBounds(10, 25, 200, 24);
        memo->Memo()->SetText(text);
        const QString path = folder + name;
        EXPECT_TRUE(report->SaveToFile(path));
        return path;
    };
    const QString own = save(QStringLiteral("own.rls"), QStringLiteral("OwnText"));
    const QString other = save(QStringLiteral("other.rls"), QStringLiteral("OtherText"));
    const QByteArray otherBytes = testsupport::ReadFileBytes(other);

    bool opened = false;
    bool designed = false;
    InDesigner(own, [&](TRMDesignerForm& outer) {
        // The program's own reports leave the preview's design button out;
        // a host may offer it.
        outer.Report()->SetPreviewButtons(outer.Report()->PreviewButtons() | (1u << rmpbDesign));
        // A change not yet saved, so that Save is offered afterwards.
        TRMView* memo = Object(outer, QStringLiteral("OwnText"));
        ASSERT_NE(memo, nullptr);
        const QPoint at = Box(*memo).center();
        DragOnSurface(outer, at, at + QPoint(16, 0));
        ASSERT_TRUE(outer.Modified());
        shelltest::WhenShown<TRMPreviewWindow>(
            [&](TRMPreviewWindow& preview) {
                shelltest::WhenShown<TRMDesignerForm>(
                    [&](TRMDesignerForm& inner) {
                        designed = true;
                        prompts->files << other;
                        inner.padFileOpen->trigger();
                        opened = inner.Report()->FindObject(QStringLiteral("OtherText")) != nullptr;
                        inner.close();
                    },
                    [&outer](TRMDesignerForm& window) { return &window != &outer; });
                shelltest::ClickToolButton(preview.Viewer()->btnDesign);
                QTimer::singleShot(0, [&preview] { preview.Close(); });
            },
            shelltest::Built);
        outer.padPreview->trigger();
        EXPECT_TRUE(designed);
        EXPECT_TRUE(opened);
        EXPECT_NE(outer.Report()->FindObject(QStringLiteral("OwnText")), nullptr);
        EXPECT_EQ(outer.Report()->FindObject(QStringLiteral("OtherText")), nullptr);
        EXPECT_EQ(QFileInfo(outer.Report()->FileName()), QFileInfo(own));
        outer.padFileSave->trigger();
    });
    const auto holds = [](const QByteArray& bytes, const char16_t* name) {
        return bytes.contains(QByteArray(reinterpret_cast<const char*>(name), qsizetype(std::char_traits<char16_t>::length(name) * 2)));
    };
    const QByteArray saved = testsupport::ReadFileBytes(own);
    EXPECT_TRUE(holds(saved, u"OwnText"));
    EXPECT_FALSE(holds(saved, u"OtherText"));
    EXPECT_EQ(testsupport::ReadFileBytes(other), otherBytes);
}

// Each command a user has for an object, used on the object whose
// restriction locks what the command would change (or, in the last row of
// formatting, on a free object while the designer forbids changes): the
// object keeps its stored record, and stays on the page.
TEST_F(ZzDesignerSurface, EveryCommandLeavesWhatAnObjectsRestrictionsLock)
{
    const QString path = SaveProtectedTemplate(QStringLiteral("protected.rls"));
    InDesigner(path, [&](TRMDesignerForm& d) {
        using Use = std::function<void(TRMDesignerForm&, QPoint)>;
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers with) -> Use {
            return [k, with](TRMDesignerForm& form, QPoint) { QTest::keyClick(&Surface(form), k, with); };
        };
        const auto button = [](TRMToolbarButton* (*pick)(TRMReportPageEditor&)) -> Use {
            return [pick](TRMDesignerForm& form, QPoint) { PressButton(pick(Editor(form))); };
        };
        const Use bold = button([](TRMReportPageEditor& e) { return e.FToolbarEdit->btnFontBold; });
        const auto item = [](const QString& text) -> Use {
            return [text](TRMDesignerForm& form, QPoint at) {
                ChooseFromContextMenu(form, at, [&text](const QAction& a) {
                    return a.objectName() == text || a.text() == text;
                });
            };
        };
        struct Case {
            const char* command;
            const char* target;
            bool designerForbids;
            Use use;
        };
        const Case cases[] = {
            {"the text toolbar's bold", "Kept", false, bold},
            {"Ctrl+B", "Kept", false, key(Qt::Key_B, Qt::ControlModifier)},
            {"the border toolbar's all lines", "Kept", false,
             button([](TRMReportPageEditor& e) { return e.FToolbarBorder->btnSetFrame; })},
            {"Ctrl+F", "Kept", false, key(Qt::Key_F, Qt::ControlModifier)},
            {"the context menu's clear contents", "Kept", false, item(QStringLiteral("padpopClearContents"))},
            {"the context menu's word wrap", "Kept", false, item(RMLoadStr(47192))},
            {"the text toolbar's bold", "Free", true, bold},
            {"Ctrl+Right", "Fixed", false, key(Qt::Key_Right, Qt::ControlModifier)},
            {"a drag", "Fixed", false,
             [](TRMDesignerForm& form, QPoint at) { DragOnSurface(form, at, at + QPoint(24, 16)); }},
            {"the alignment palette's left edges", "Fixed", false,
             [](TRMDesignerForm& form, QPoint at) {
                 ClickAt(form, Box(*Object(form, QStringLiteral("Free"))).center());
                 Hover(form, at);
                 QTest::mouseClick(&Surface(form), Qt::LeftButton, Qt::ShiftModifier, at);
                 ASSERT_EQ(form.SelNum, 2);
                 PressButton(Editor(form).FToolbarAlign->btnAlignLeft);
             }},
            {"Shift+Right", "Sized", false, key(Qt::Key_Right, Qt::ShiftModifier)},
            {"its right handle dragged", "Sized", false,
             [](TRMDesignerForm& form, QPoint) {
                 const QRect box = Box(*Object(form, QStringLiteral("Sized")));
                 const QPoint handle(box.left() + box.width(), box.top() + box.height() / 2);
                 DragOnSurface(form, handle, handle + QPoint(32, 0));
             }},
            {"Delete", "Stays", false, key(Qt::Key_Delete, {})},
            {"Ctrl+X", "Stays", false, key(Qt::Key_X, Qt::ControlModifier)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.command) + " on " + c.target);
            TRMView* view = Object(d, QString::fromLatin1(c.target));
            ASSERT_NE(view, nullptr);
            const QByteArray before = RMWriteClipboardStream({view});
            const QPoint at = Box(*view).center();
            ClickAt(d, at);
            ASSERT_EQ(d.SelNum, 1);
            const TRMDesignerRestrictions held = d.DesignerRestrictions();
            if (c.designerForbids) {
                d.SetDesignerRestrictions(held | RMDesignerRestrictionBit(rmdrDontModifyObj));
                ASSERT_NE(d.DesignerRestrictions(), held);
            }
            c.use(d, at);
            d.SetDesignerRestrictions(held);
            TRMView* after = Object(d, QString::fromLatin1(c.target));
            ASSERT_EQ(after, view);
            EXPECT_EQ(RMWriteClipboardStream({after}), before);
        }
    });
}

// The report title dragged 40 pixels down takes every text in it along,
// those that may not change or move too: each keeps its place in the band.
// Undo puts band and texts back.
TEST_F(ZzDesignerSurface, ABandTakesItsProtectedObjectsAlong)
{
    const QString path = SaveProtectedTemplate(QStringLiteral("carried.rls"));
    InDesigner(path, [&](TRMDesignerForm& d) {
        const QStringList names = {"ReportTitle1", "Kept", "Fixed", "Sized", "Stays", "Free"};
        const auto tops = [&] {
            QList<qint32> all;
            for (const QString& name : names)
                all << Object(d, name)->nmTop();
            return all;
        };
        const QList<qint32> before = tops();
        const QPoint at = FreePointIn(d, *Object(d, QStringLiteral("ReportTitle1")));
        DragOnSurface(d, at, at + QPoint(0, 40));
        const QList<qint32> moved = tops();
        for (int i = 0; i < names.size(); ++i)
            EXPECT_NEAR(moved[i] - before[i], RMFromPixels(40), 2) << names[i].toStdString();
        PressButton(d.ToolbarStandard->btnUndo);
        EXPECT_EQ(tops(), before);
    });
}

// The palette's group 一维条码 drawn onto the page shows bars that read as
// the sample code its editor starts with, before that editor was ever
// opened. The palette's own 1D barcode has no editor: the Edit menu's and
// the context menu's 编辑... are off for it, on for a text.
TEST_F(ZzDesignerSurface, ANewBarcodeShowsItsSampleAndEditIsOfferedOnlyWhereItOpensSomething)
{
    const QString path = SaveProtectedTemplate(QStringLiteral("barcodes.rls"));
    InDesigner(path, [&](TRMDesignerForm& d) {
        // The tool pressed (and, for a group, its entry of the class picked
        // from the group's menu) and a box drawn with it.
        const auto draw = [&](QToolButton* tool, const char* fromGroup, QRect where) {
            const int before = PageObjectCount(d);
            QTest::mouseClick(tool, Qt::LeftButton);
            QApplication::processEvents();
            if (fromGroup != nullptr)
                ChooseFromMenu(*Editor(d).FToolbarComponent->GroupMenu(), [fromGroup](const QAction& a) {
                    const TRMAddInObjectInfo* e = RMAddInObjectItem(a.data().toInt() - 100);
                    return e != nullptr && e->ClassRef != nullptr &&
                           e->ClassRef->ClassName == QLatin1String(fromGroup);
                });
            Hover(d, where.topLeft());
            Hover(d, where.topLeft() + QPoint(1, 0));
            DragOnSurface(d, where.topLeft(), where.bottomRight());
            EXPECT_EQ(PageObjectCount(d), before + 1);
            return dynamic_cast<TRMView*>(d.Page->Objects(d.Page->Count() - 1));
        };

        QToolButton* group = PaletteButton(d, [](const TRMAddInObjectInfo& e) {
            return e.ClassRef == nullptr && e.Page == QLatin1String("ReportPage Additional");
        });
        ASSERT_NE(group, nullptr);
        TRMView* made = draw(group, "TRMBarCodeView", QRect(QPoint(40, 200), QPoint(400, 280)));
        ASSERT_NE(dynamic_cast<TRMBarCodeView*>(made), nullptr);
        // Without its selection points over the symbol's edges.
        QTest::keyClick(&Surface(d), Qt::Key_Escape);
        QApplication::processEvents();
        const QImage shown = Surface(d).grab().toImage().copy(Box(*made));
        const auto found = testsupport::ReadBarcodes(shown, QStringLiteral("Code128"));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, RMBarCodeSampleCode);

        QToolButton* own = PaletteButton(d, [](const TRMAddInObjectInfo& e) {
            return e.IsPage && e.ClassRef != nullptr && e.ClassRef->ClassName == QLatin1String("TRMAsBarCodeView");
        });
        ASSERT_NE(own, nullptr);
        TRMView* bars = draw(own, nullptr, QRect(QPoint(40, 320), QPoint(400, 400)));
        ASSERT_NE(dynamic_cast<TRMAsBarCodeView*>(bars), nullptr);
        QAction* edit = d.findChild<QAction*>(QStringLiteral("padEdit"));
        ASSERT_NE(edit, nullptr);
        struct Case {
            const char* object;
            bool offered;
        };
        for (const Case c : {Case{"bars", false}, Case{"Free", true}, Case{"Kept", false}}) {
            SCOPED_TRACE(c.object);
            const QString name = QString::fromLatin1(c.object);
            TRMView* view = name == QLatin1String("bars") ? bars : Object(d, name);
            const QPoint at = Box(*view).center();
            ClickAt(d, at);
            ASSERT_EQ(d.SelNum, 1);
            EXPECT_EQ(edit->isEnabled(), c.offered);
            EXPECT_EQ(ContextMenuOffers(d, at, QStringLiteral("padpopEdit")), c.offered);
            EXPECT_TRUE(ContextMenuOffers(d, at, QStringLiteral("padpopClearContents")));
        }
    });
}

// The grip in the middle of the splitter beside the object palette, dragged
// as a palette's grip would be: the inspector stays in sight. A click on
// it still folds the inspector's site away, and F11 brings it back.
TEST_F(ZzDesignerSurface, DraggingTheGripBesideThePaletteKeepsTheInspector)
{
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        ShowPage(d, QStringLiteral("Page1"));
        if (!d.InspectorShown())
            QTest::keyClick(&Surface(d), Qt::Key_F11);
        ASSERT_TRUE(d.InspectorShown());
        QWidget* splitter = d.Dock971->Splitter()->Widget();
        const QPoint grip(splitter->width() / 2, splitter->height() / 2);
        const auto hover = [splitter, grip] {
            QMouseEvent move(QEvent::MouseMove, QPointF(grip), splitter->mapToGlobal(QPointF(grip)), Qt::NoButton,
                             Qt::NoButton, {});
            QApplication::sendEvent(splitter, &move);
        };
        const int width = d.Dock971->Width();
        hover();
        QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(splitter, grip + QPoint(6 * i, 0));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, grip + QPoint(48, 0));
        QApplication::processEvents();
        EXPECT_TRUE(d.InspectorShown());
        EXPECT_EQ(d.Dock971->Width(), width);

        hover();
        QTest::mouseClick(splitter, Qt::LeftButton, {}, grip);
        QApplication::processEvents();
        EXPECT_FALSE(d.InspectorShown());
        QTest::keyClick(&Surface(d), Qt::Key_F11);
        QApplication::processEvents();
        EXPECT_TRUE(d.InspectorShown());
    });
}

// The palette's sub-report tool clicked below the seed's bands makes a
// sub-report and its page, a grid page as the report is a grid report. A
// double-click on the sub-report shows that page, whose editor takes the
// place of the one the double click was delivered to.
TEST_F(ZzDesignerSurface, ADoubleClickOnASubReportShowsItsPageOfAnotherKind)
{
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        ShowPage(d, QStringLiteral("Page1"));
        const int pages = d.Report()->Pages().Count();
        auto* tool = Editor(d).FToolbarComponent->findChild<QToolButton*>(QStringLiteral("btnSubReport"));
        ASSERT_NE(tool, nullptr);
        QTest::mouseClick(tool, Qt::LeftButton);
        const QPoint below(160, 460);
        Hover(d, below);
        Hover(d, below + QPoint(1, 0));
        Hover(d, below);
        QTest::mouseClick(&Surface(d), Qt::LeftButton, {}, below);
        QApplication::processEvents();
        ASSERT_EQ(d.Report()->Pages().Count(), pages + 1);
        const QString subPage = d.Report()->Pages().Pages(pages)->Name();
        ASSERT_EQ(d.FTab1->tabText(pages + 1), subPage);
        TRMView* sub = Object(d, QStringLiteral("SubReport1"));
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(CurrentPageName(d), QStringLiteral("Page1"));

        const QPoint at = Box(*sub).center();
        ClickAt(d, at);
        QTest::mouseDClick(&Surface(d), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_EQ(CurrentPageName(d), subPage);
        EXPECT_EQ(d.FTab1->tabText(d.FTab1->currentIndex()), subPage);
        EXPECT_NE(dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor()), nullptr);
    });
}

// On the seed's page F2 edits the one selected object as its kind asks (a
// data band its data source); Ctrl+Enter and Ctrl+F2 open the memo editor
// on it, a band's text as a text's. With two objects selected none of the
// keys opens anything.
TEST_F(ZzDesignerSurface, CtrlEnterAndCtrlF2OpenTheMemoEditorOnTheOneSelectedObject)
{
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        ShowPage(d, QStringLiteral("Page1"));
        struct Case {
            const char* object;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* dialog;
        };
        const Case cases[] = {
            {"MasterData1", Qt::Key_F2, Qt::NoModifier, "RMBandEditorForm"},
            {"MasterData1", Qt::Key_Return, Qt::ControlModifier, "RMEditorForm"},
            {"MasterData1", Qt::Key_F2, Qt::ControlModifier, "RMEditorForm"},
            {"Memo_qty", Qt::Key_Return, Qt::ControlModifier, "RMEditorForm"},
            {"Memo_qty", Qt::Key_F2, Qt::ControlModifier, "RMEditorForm"},
        };
        const auto pressed = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QString opened;
            prompts->scripts.push_back([&opened](QDialog& dialog) {
                opened = dialog.objectName();
                dialog.reject();
            });
            QTest::keyClick(&Surface(d), key, modifiers);
            QApplication::processEvents();
            prompts->scripts.clear();
            return opened;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.object) + " " + QKeySequence(int(c.modifiers) | c.key).toString().toStdString());
            TRMView* view = Object(d, QString::fromLatin1(c.object));
            ASSERT_NE(view, nullptr);
            ClickAt(d, FreePointIn(d, *view));
            ASSERT_EQ(d.SelNum, 1);
            EXPECT_EQ(pressed(c.key, c.modifiers), QString::fromLatin1(c.dialog));
        }

        ClickAt(d, FreePointIn(d, *Object(d, QStringLiteral("Memo_name"))));
        const QPoint second = FreePointIn(d, *Object(d, QStringLiteral("Memo_qty")));
        Hover(d, second);
        QTest::mouseClick(&Surface(d), Qt::LeftButton, Qt::ShiftModifier, second);
        ASSERT_EQ(d.SelNum, 2);
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                             std::pair{Qt::Key_F2, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                             std::pair{Qt::Key_F2, Qt::KeyboardModifiers(Qt::NoModifier)}})
            EXPECT_EQ(pressed(key, modifiers), QString()) << QKeySequence(int(modifiers) | key).toString().toStdString();
    });
}

// The field "qty" dragged from the insert-fields window onto the seed's
// master-data band lands wholly inside the band wherever the pointer is on
// it: at its top edge, at the height of its texts, at its bottom edge.
// Dropped below every band it stays where it was dropped and the surface
// outlines it, as it does the band's text moved half out of the band with
// Ctrl+Down, until Ctrl+Up puts it back.
TEST_F(ZzDesignerSurface, AFieldDroppedOnABandLandsInItAndWhatNoBandHoldsIsOutlined)
{
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        ShowPage(d, QStringLiteral("Page1"));
        if (!d.FFieldForm->Visible())
            Editor(d).Pan9->trigger();
        ASSERT_TRUE(d.FFieldForm->Visible());
        const std::unique_ptr<QMimeData> dragged = DraggedField(d, QStringLiteral("qty"));
        ASSERT_NE(dragged, nullptr);
        TRMView* band = Object(d, QStringLiteral("MasterData1"));
        TRMView* text = Object(d, QStringLiteral("Memo_qty"));
        ASSERT_NE(band, nullptr);
        ASSERT_NE(text, nullptr);
        const QRect b = Box(*band);
        const int x = Box(*text).right() + 160;
        struct Case {
            const char* where;
            int y;
        };
        const Case cases[] = {
            {"the band's top edge", b.top() + 1},
            {"the texts' height", Box(*text).center().y()},
            {"the band's bottom edge", b.bottom() - 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.where);
            const int before = PageObjectCount(d);
            ASSERT_TRUE(DropAt(Surface(d), *dragged, QPoint(x, c.y)));
            ASSERT_EQ(PageObjectCount(d), before + 1);
            auto* made = dynamic_cast<TRMMemoView*>(d.Page->Objects(d.Page->Count() - 1));
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->Memo()->Text().trimmed(), QStringLiteral("[A.\"qty\"]"));
            EXPECT_GE(made->nmTop(), band->nmTop());
            EXPECT_LE(qint64(made->nmTop()) + made->nmHeight(), qint64(band->nmTop()) + band->nmHeight());
            EXPECT_FALSE(OutsideBands(d, *made));
            EXPECT_FALSE(Outlined(d, *made));
            PressButton(d.ToolbarStandard->btnUndo);
            ASSERT_EQ(PageObjectCount(d), before);
        }

        TRMView* footer = Object(d, QStringLiteral("PageFooter1"));
        ASSERT_NE(footer, nullptr);
        const QPoint below(x, Box(*footer).bottom() + 120);
        ASSERT_TRUE(DropAt(Surface(d), *dragged, below));
        TRMView* loose = dynamic_cast<TRMView*>(d.Page->Objects(d.Page->Count() - 1));
        ASSERT_NE(loose, nullptr);
        EXPECT_GT(Box(*loose).top(), Box(*footer).bottom());
        EXPECT_TRUE(OutsideBands(d, *loose));
        EXPECT_TRUE(Outlined(d, *loose));
        EXPECT_FALSE(Outlined(d, *text));

        ClickAt(d, FreePointIn(d, *text));
        ASSERT_EQ(d.SelNum, 1);
        const qint32 top = text->nmTop();
        int steps = 0;
        for (; steps < 8 && !OutsideBands(d, *text); ++steps)
            QTest::keyClick(&Surface(d), Qt::Key_Down, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(OutsideBands(d, *text));
        EXPECT_TRUE(Outlined(d, *text));
        for (; steps > 0; --steps)
            QTest::keyClick(&Surface(d), Qt::Key_Up, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(text->nmTop(), top);
        EXPECT_FALSE(Outlined(d, *text));
    });
}

// A prepared page edited from the preview and a report the designer makes
// on opening (its file holds no page) take the designer's own grid and
// unit, not those the report object carries from a file: a template saved
// in inches with a 12-pixel grid.
TEST_F(ZzDesignerSurface, APreparedPageAndANewReportKeepTheDesignersGrid)
{
    const auto save = [this](const QString& name, bool withPage) {
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        if (withPage) {
            TRMReportPage* page = shelltest::AddA4Page(*report, QStringLiteral("Page1"));
            shelltest::AddBand(*page, TRMBandType::rmbtReportTitle, QStringLiteral("ReportTitle1"), {0, 20, 600, 40});
            auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName(QStringLiteral("Memo1"));
            memo->SetspBounds(10, 25, 200, 24);
            memo->Memo()->SetText(QStringLiteral("标题"));
        }
        report->SetUnitType(TRMUnitType::rmutInches);
        report->DesignerGrid.GridSizePoints = 12;
        const QString path = folder + name;
        EXPECT_TRUE(report->SaveToFile(path));
        return path;
    };
    const auto ownGrid = [](const TRMDesignerForm& d) {
        const TRMDesignerGridOptions& g = d.GridOptions;
        return g.UnitType == g.SaveUnitType && g.GridSizePT == g.SaveGridSizePT;
    };

    bool prepared = false;
    bool preparedOwnGrid = false;
    InDesigner(save(QStringLiteral("inches.rls"), true), [&](TRMDesignerForm& outer) {
        // The report's own grid serves the report as opened.
        ASSERT_EQ(outer.GridOptions.UnitType, TRMUnitType::rmutInches);
        ASSERT_FALSE(ownGrid(outer));
        outer.Report()->SetModifyPrepared(true);
        shelltest::WhenShown<TRMPreviewWindow>(
            [&](TRMPreviewWindow& preview) {
                shelltest::WhenShown<TRMDesignerForm>(
                    [&](TRMDesignerForm& inner) {
                        prepared = inner.IsPreviewDesign;
                        preparedOwnGrid = ownGrid(inner);
                        inner.close();
                    },
                    [&outer](TRMDesignerForm& window) { return &window != &outer; });
                QWidget* panel = preview.Viewer()->DrawPanel();
                QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->rect().center());
                QTimer::singleShot(0, [&preview] { preview.Close(); });
            },
            shelltest::Built);
        outer.padPreview->trigger();
    });
    EXPECT_TRUE(prepared);
    EXPECT_TRUE(preparedOwnGrid);

    bool made = false;
    bool madeOwnGrid = false;
    InDesigner(save(QStringLiteral("empty.rls"), false), [&](TRMDesignerForm& d) {
        made = d.Report()->Pages().Count() > 1;
        madeOwnGrid = ownGrid(d);
    });
    EXPECT_TRUE(made);
    EXPECT_TRUE(madeOwnGrid);
}

} // namespace
