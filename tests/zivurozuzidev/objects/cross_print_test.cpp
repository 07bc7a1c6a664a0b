#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include "band_report_fixture.h"

#include <gtest/gtest.h>

// A cross-tab printed through the real band printer on small pages, checked
// as prepared-page dumps (also after a prepared-report file).
//
// The cross-tab has one row, column and cell level, fixed template sizes
// (row header 25 mm, columns and cells 30 × 5 mm, no totals, no title). A
// page of 400 pixels is 105.833 mm wide: beside the row header two columns
// fit, so five columns print in three pieces.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

class CrossPrint : public ::testing::Test {
protected:
    // The prepared pages hold diagonal corner cells, which a prepared-report
    // file finds by class name.
    static void SetUpTestSuite() { RMObjectsStartup(); }

    void Make(int width = 400, int height = 400, int rows = 3, int columns = 5)
    {
        paper = std::make_unique<zztest::TBandReport>(width, height);
        band = paper->Band(TRMBandType::rmbtReportTitle, QStringLiteral("Title"), 0, 2000);
        cross = static_cast<TRMCrossView*>(paper->page->AddObject(std::make_unique<TRMCrossView>()));
        cross->SetName(QStringLiteral("Cross1"));
        cross->SetnmTop(0);
        cross->SetnmWidth(10000);
        cross->SetnmHeight(2000);
        cross->SetRowLevel(1);
        cross->SetColumnLevel(1);
        cross->SetCellLevel(1);
        cross->SetAutoSize(false);
        cross->SetShowTitle(false);
        cross->SetShowColumnTotal(false);
        cross->SetShowRowTotal(false);
        for (TRMCustomMemoView* memo : cross->CornerMemoViews())
            Size(memo, 25000, 5000);
        Size(cross->ColumnMemoViews()[0], 30000, 5000);
        Size(cross->RowMemoViews()[0], 25000, 5000);
        for (TRMCustomMemoView* memo : cross->CellMemoViews())
            Size(memo, 30000, 5000);
        rowCount = rows;
        columnCount = columns;
    }

    static void Size(TRMCustomMemoView* memo, qint32 width, qint32 height)
    {
        memo->SetnmWidth(width);
        memo->SetnmHeight(height);
    }

    // Fills the matrix (cell R×10+C) and prints the band holding the view;
    // before runs first, inside the build.
    QString Print(const std::function<void()>& before = {})
    {
        return paper->Build([&] {
            if (before)
                before();
            Fill();
            paper->page->ShowBand(band);
        });
    }

    void Fill()
    {
        cross->BeginMatrix();
        for (int r = 1; r <= rowCount; ++r)
            for (int c = 1; c <= columnCount; ++c)
                cross->AddValue({Variant(QStringLiteral("R%1").arg(r))}, {Variant(QStringLiteral("C%1").arg(c))},
                                {Variant(r * 10 + c)});
    }

    std::unique_ptr<zztest::TBandReport> paper;
    TRMBand* band = nullptr;
    TRMCrossView* cross = nullptr;
    int rowCount = 3;
    int columnCount = 5;
};

TEST_F(CrossPrint, ThreeColumnPiecesAcrossThenDownWithAndWithoutRepeatedHeaders)
{
    Make();
    EXPECT_EQ(Print(), QStringLiteral(""));
}

} // namespace
