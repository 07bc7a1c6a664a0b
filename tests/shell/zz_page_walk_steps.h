#pragma once

#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zz_program_designer.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWindow>

// Steps of the walks over the seed's pages in the second engine's designer:
// showing a page by its tab, clicks on a band page's surface and a grid
// page's cells, the menus, the page-adding tools.
namespace shelltest::pages {

using namespace zivurozuzidev;

// Runs the events until done holds; the limit only keeps a broken program
// from hanging the suite.
inline bool WaitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 30000);
}

inline TRMReportPageEditor* BandEditor(TRMDesignerForm& d)
{
    return dynamic_cast<TRMReportPageEditor*>(d.PageEditor());
}

inline TRMView* Object(TRMDesignerForm& d, const QString& name)
{
    return dynamic_cast<TRMView*>(d.Report()->FindObject(name));
}

inline QString ShownPage(TRMDesignerForm& d)
{
    return d.Page != nullptr ? d.Page->Name() : QString();
}

// Whether the designer has a tab for the page name.
inline bool TabShown(const TRMDesignerForm& d, const QString& name)
{
    for (int i = 0; i < d.FTab1->count(); ++i)
        if (d.FTab1->tabText(i) == name)
            return true;
    return false;
}

inline void ShowPage(TRMDesignerForm& d, const QString& name)
{
    QTabBar& tabs = *d.FTab1;
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabText(i) == name) {
            QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(i).center());
            ASSERT_TRUE(WaitFor([&] { return ShownPage(d) == name; })) << name.toStdString();
            return;
        }
    FAIL() << "no tab " << name.toStdString();
}

// The pointer moved over the surface through the window, as the window
// system delivers it, and a click there; a double-click follows the click
// when asked.
inline void ClickOnSurface(TRMDesignerForm& d, QPoint at, bool twice = false)
{
    QWidget& surface = *BandEditor(d)->FWorkSpace;
    QWindow* window = surface.window()->windowHandle();
    // A move to where the pointer already is is dropped: it comes from a
    // pixel beside.
    QTest::mouseMove(window, surface.mapTo(surface.window(), at + QPoint(1, 0)));
    QTest::mouseMove(window, surface.mapTo(surface.window(), at));
    QTest::mouseClick(&surface, Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(&surface, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

inline QPoint Middle(const TRMView& view)
{
    return {view.spLeft_Designer() + view.spWidth_Designer() / 2, view.spTop_Designer() + view.spHeight_Designer() / 2};
}

// Where the user clicks the cell at col, row of the grid page shown.
inline QPoint CellMiddle(TRMGridReportPageEditor& grid, int col, int row)
{
    const platform::TRect r = grid.GridControl()->GetCellRect(*grid.Grid()->Cells(col, row));
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// The text of A1 on the grid page of that name; empty when there is none.
inline QString A1Text(TRMDesignerForm& d, const QString& name)
{
    auto* page = dynamic_cast<TRMGridReportPage*>(d.Report()->Pages().FindPage(name));
    return page != nullptr ? page->Grid()->Cells(1, 1)->Text() : QString();
}

// Opens the menu bar's menu holding the item of that name by a click on its
// title and clicks the item.
inline void ChooseMenuItem(TRMDesignerForm& d, const QStringList& names)
{
    QMenuBar* bar = d.menuBar();
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr || !top->isVisible())
            continue;
        for (QAction* item : menu->actions()) {
            if (!names.contains(item->objectName()))
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); })) << top->text().toStdString();
            ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            return;
        }
    }
    FAIL() << "no menu holds " << names.join(' ').toStdString();
}

// The standard toolbar's button that adds a dialog page.
inline TRMToolbarButton* DialogPageTool(TRMDesignerForm& d)
{
    TRMToolbarButton* found = nullptr;
    for (TRMToolbarButton* tool : d.ToolbarStandard->FAryButton)
        if (!RMPageToolItem(tool->Tag())->IsReportPage)
            found = tool;
    return found;
}

// A menu's item of that name clicked where the user clicks it; the menu
// it opens, if any.
inline QMenu* ClickMenuItem(QMenu& menu, const QString& name)
{
    for (QAction* item : menu.actions())
        if (item->objectName() == name && item->isVisible()) {
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
            return item->menu();
        }
    ADD_FAILURE() << "no item " << name.toStdString();
    return nullptr;
}

// On the grid page shown, A1 clicked and given a kind from its context menu
// (单元格类型 › the item `kind`).
inline void ChooseCellKind(TRMDesignerForm& d, const QString& kind)
{
    auto* grid = dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor());
    ASSERT_NE(grid, nullptr);
    QWidget* cells = grid->GridControl()->viewport();
    const QPoint at = CellMiddle(*grid, 1, 1);
    QTest::mouseClick(cells, Qt::LeftButton, {}, at);
    QTest::mouseClick(cells, Qt::RightButton, {}, at);
    QMenu* menu = d.findChild<QMenu*>(QStringLiteral("FSelectionMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
    QMenu* kinds = ClickMenuItem(*menu, QStringLiteral("itmCellType"));
    ASSERT_NE(kinds, nullptr);
    ASSERT_TRUE(WaitFor([kinds] { return kinds->isVisible(); }));
    ClickMenuItem(*kinds, kind);
}

// Page1 shown, the palette's sub-report clicked at (below the seed's bands
// by default); the name of the page it made, empty when it made none.
inline QString PlaceSubReport(TRMDesignerForm& d, QPoint at = QPoint(160, 460))
{
    ShowPage(d, QStringLiteral("Page1"));
    const int pages = d.Report()->Pages().Count();
    auto* tool = BandEditor(d)->FToolbarComponent->findChild<QToolButton*>(QStringLiteral("btnSubReport"));
    if (tool == nullptr) {
        ADD_FAILURE() << "no palette button btnSubReport";
        return {};
    }
    QTest::mouseClick(tool, Qt::LeftButton);
    ClickOnSurface(d, at);
    return d.Report()->Pages().Count() == pages + 1 ? d.Report()->Pages().Pages(pages)->Name() : QString();
}

} // namespace shelltest::pages
