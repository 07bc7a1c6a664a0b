/*
 * Builds a small grid report in memory and opens it in a real designer window, so that tests can
 * drive the editor with mouse clicks and compare the report's saved bytes before and after. The
 * constructor makes only the report; Show() has to run before Editor(), Grid(), Control() or
 * ClickCell(), which all reach through the window. Those four act on the page the window currently
 * shows, so after a page switch they no longer mean grid1.
 */
#pragma once

#include "../designer/designer_fixture.h"
#include "grid_fixture.h"
#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include <QApplication>
#include <QTest>
#include <memory>

// A designer window over a grid report: the data page, grid page "Grid1"
// of 5 columns by 6 rows lettered ("B3"), with a master-data band "MasterData1"
// on the data set "A" assigned to row 2, and grid page "Grid2". The window
// shows Grid1.
namespace gridtest {

// Null when the window's current page has an editor of another kind, so Editor() may be used only
// while a grid page is shown.
inline TRMGridReportPageEditor* GridEditor(TRMDesignerForm& window)
{
    return dynamic_cast<TRMGridReportPageEditor*>(window.PageEditor());
}

class GridDesigner {
public:
    GridDesigner() : owner(std::make_unique<platform::TComponent>(nullptr))
    {
        report = new TRMGridReport(owner.get());
        report->SetName(QStringLiteral("RMGridReport1"));
        report->SetShowErrorMsg(false);
        report->DataPage()->SetName(QStringLiteral("Data"));
        grid1 = report->AddGridReportPage();
        grid1->SetName(QStringLiteral("Grid1"));
        // Column 0 and row 0 hold headers, so 6 by 7 leaves 5 by 6 lettered cells, and Cells(2, 3)
        // is "B3".
        grid1->Grid()->SetColCount(6);
        grid1->Grid()->SetRowCount(7);
        Letter(*grid1->Grid());
        auto band = std::make_unique<TRMBandMasterData>();
        band->SetName(QStringLiteral("MasterData1"));
        band->SetDataSetName(QStringLiteral("A"));
        // The page takes the band over; master merely points at it and dangles once the page
        // deletes it.
        master = static_cast<TRMBandMasterData*>(grid1->AddObject(std::move(band)));
        grid1->SetRowBandView(2, master);
        grid2 = report->AddGridReportPage();
        grid2->SetName(QStringLiteral("Grid2"));
    }
    ~GridDesigner()
    {
        // This runs before the members are destroyed, so the current designer is cleared while the
        // window still exists.
        if (window)
            RMSetCurrentDesigner(nullptr);
    }

    TRMDesignerForm& Show()
    {
        window = std::make_unique<TRMDesignerForm>(*report);
        report->Designer = window.get();
        RMSetCurrentDesigner(window.get());
        window->FormShow();
        window->resize(900, 600);
        // Page 0 is the data page, so 1 is Grid1 and 2 is Grid2.
        window->SetCurPage(1);
        return *window;
    }
    TRMGridReportPageEditor& Editor() const { return *GridEditor(*window); }
    TRMGridEx& Grid() const { return *Editor().Grid(); }
    TRMGridControl& Control() const { return *Editor().GridControl(); }
    // Clicks a cell of the shown grid as the user does.
    void ClickCell(int col, int row, Qt::KeyboardModifiers modifiers = {}) const
    {
        const platform::TRect r = Control().GetCellRect(*Grid().Cells(col, row));
        // The midpoint lies clear of the cell's borders: Left 60 and Right 100 give x = 80.
        QTest::mouseClick(Control().viewport(), Qt::LeftButton, modifiers,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }
    QByteArray ReportBytes() const
    {
        platform::TMemoryStream stream;
        report->SaveToStream(stream);
        return stream.Bytes();
    }

    std::unique_ptr<platform::TComponent> owner;
    TRMGridReport* report;
    TRMGridReportPage* grid1;
    TRMGridReportPage* grid2;
    TRMBandMasterData* master;
    // Null until Show(). Declared last so that it is destroyed first, while owner and the report
    // still exist.
    std::unique_ptr<TRMDesignerForm> window;
};

} // namespace gridtest
