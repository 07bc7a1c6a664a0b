/*
 * Prints a cross-tab on small pages and compares the outcome with dumps written into the tests,
 * where a line gives a view's class, name, left, top, width, height and text. Make builds a fresh
 * report with fixed view sizes, a case then changes the template, and Print fills the matrix and
 * shows the band within one build, returning the dump. The report, band and view live in the
 * fixture, so Make has to come before everything else. Later tests look at neighbouring views,
 * exported pictures, the variables seen while printing and a stopped build.
 */
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/objects/qrcode/qr_view.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"

#include "band_report_fixture.h"
#include "barcode_reader.h"
#include "test_support.h"

#include <QTemporaryDir>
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

// The members are public because the cases change the template through plain functions and lambdas
// that are handed the fixture.
class CrossPrint : public ::testing::Test {
public:
    // The prepared pages hold diagonal corner cells, which a prepared-report
    // file finds by class name.
    static void SetUpTestSuite() { RMObjectsStartup(); }

    // The page is given in pixels, the views in thousandths of a millimetre: 400 pixels are
    // 105833. The switches and callbacks are reset each time, because one test calls this once per
    // case, and before may still hold a band of the report being replaced.
    void Make(int width = 400, int height = 400, int rows = 3, int columns = 5)
    {
        paper = std::make_unique<zztest::TBandReport>(width, height);
        zero = false;
        before = nullptr;
        columnKey = [](int c) { return TRMArrayVariant{Variant(QStringLiteral("C%1").arg(c))}; };
        // The band is only 2 mm high while the printed table takes 10 mm and more, so the dumps
        // show it growing past its band rather than being clipped.
        band = paper->Band(TRMBandType::rmbtReportTitle, QStringLiteral("Title"), 0, 2000);
        cross = static_cast<TRMCrossView*>(paper->page->AddObject(std::make_unique<TRMCrossView>()));
        cross->SetName(QStringLiteral("Cross1"));
        cross->SetnmTop(0);
        cross->SetnmWidth(10000);
        cross->SetnmHeight(2000);
        cross->SetRowLevel(1);
        cross->SetColumnLevel(1);
        cross->SetCellLevel(1);
        // Measured sizes would depend on the texts and fonts; with this off, the header and cell
        // sizes set below reach the dumps unchanged.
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
    QString Print()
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
        // The value names its own place: row 2, column 3 holds 23, so a cell printed under a wrong
        // header shows in the dump. This stays unambiguous up to 9 columns.
        for (int r = 1; r <= rowCount; ++r)
            for (int c = 1; c <= columnCount; ++c)
                cross->AddValue({Variant(QStringLiteral("R%1").arg(r))}, columnKey(c),
                                {Variant(zero && c == 1 ? 0 : r * 10 + c)});
    }

    // band and cross below point into this report and go stale when Make replaces it.
    std::unique_ptr<zztest::TBandReport> paper;
    TRMBand* band = nullptr;
    TRMCrossView* cross = nullptr;
    int rowCount = 3;
    int columnCount = 5;
    // The first column's cells hold 0.
    bool zero = false;
    // Gives the key of a column, counted from 1, with one entry for each column level.
    std::function<TRMArrayVariant(int)> columnKey;
    std::function<void()> before;
};

// The page size in pixels, the size of the matrix, an optional change made between Make and Print,
// and the whole expected dump. The name labels a failure.
struct TPrintCase {
    const char* name;
    int width, height, rows, columns;
    std::function<void(CrossPrint&)> setUp;
    const char* dump;
};

// Wide columns: the widest a measured width may be (200 pixels).
void WideColumns(CrossPrint& t)
{
    // 200 pixels of 0.264583 mm are 52.917 mm. The 150 pixel page is 39.688 mm wide and leaves
    // 14.688 mm beside the row header, so no column fits. The expected dump has a first page with
    // the row header alone, then one column a page, each running past the right edge.
    CrossPrint::Size(t.cross->ColumnMemoViews()[0], 52917, 5000);
    for (TRMCustomMemoView* memo : t.cross->CellMemoViews())
        CrossPrint::Size(memo, 52917, 5000);
}

// Two column levels: C1 is group A, C2 and C3 group B, whose caption is too
// long for one 30 mm column.
void Groups(CrossPrint& t)
{
    // The level is set before the sizes, so that the loops reach the memos of both header levels.
    // Two header rows of 5 mm put the first cell row 10 mm down, and the corner prints 10 mm high
    // to match, although Make sized it at 5 mm.
    t.cross->SetColumnLevel(2);
    for (TRMCustomMemoView* memo : t.cross->ColumnMemoViews())
        CrossPrint::Size(memo, 30000, 5000);
    for (TRMCustomMemoView* memo : t.cross->CellMemoViews())
        CrossPrint::Size(memo, 30000, 5000);
    // C2 and C3 share group B but fall on different pages. The expected dump leaves the caption
    // above C2 empty and prints the full text above C3.
    t.columnKey = [](int c) {
        return TRMArrayVariant{Variant(c == 1 ? QStringLiteral("A") : QStringLiteral("B, a caption too long for a column")),
                               Variant(QStringLiteral("C%1").arg(c))};
    };
}

// A band of 90 mm printed first: 15.8 mm of the page are left.
void Filler(CrossPrint& t)
{
    // In the room left below it, the 5 mm header and two rows of 5 mm fit with 0.833 mm to spare,
    // so a third row has to go to the next page.
    TRMBand* filler = t.paper->Band(TRMBandType::rmbtMasterData, QStringLiteral("Filler"), 3000, 90000);
    // The band pointer is copied, as the local variable ends with this function; the fixture is
    // held by reference and outlives the call. Make clears the callback before another report is
    // printed.
    t.before = [&t, filler] { t.paper->page->ShowBand(filler); };
}

TEST_F(CrossPrint, PiecesAndCellsLandWhereTheyBelong)
{
    // Pages 40 pixels high measure 10.583 mm and hold the header and one row, so two rows by three
    // columns need four pages: R1 with C1 and C2, R1 with C3, then R2 likewise. With
    // SetDownThenAcross, R1 and R2 come first for C1 and C2, then again for C3. When headers do
    // not repeat, later pages have the full 105.833 mm for cells and take three columns instead of
    // two, so five columns need only two pages. Without a row header the columns start at 0.
    const TPrintCase cases[] = {
        {"three column pieces, headers repeated", 400, 400, 1, 5, nullptr, 
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 55000 5000 30000 5000 12\n"
         "page 2\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C3\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 C4\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 13\n"
         "TRMMemoView Cross1Cell0 55000 5000 30000 5000 14\n"
         "page 3\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C5\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 15\n"},
        {"three column pieces, headers only on the first", 400, 400, 1, 5,
         [](CrossPrint& t) { t.cross->SetRepeatHeaders(false); }, 
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 55000 5000 30000 5000 12\n"
         "page 2\n"
         "TRMMemoView Cross1Column0 0 0 30000 5000 C3\n"
         "TRMMemoView Cross1Column0 30000 0 30000 5000 C4\n"
         "TRMMemoView Cross1Column0 60000 0 30000 5000 C5\n"
         "TRMMemoView Cross1Cell0 0 5000 30000 5000 13\n"
         "TRMMemoView Cross1Cell0 30000 5000 30000 5000 14\n"
         "TRMMemoView Cross1Cell0 60000 5000 30000 5000 15\n"},
        {"across then down on pages one row high", 400, 40, 2, 3, nullptr, 
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 55000 5000 30000 5000 12\n"
         "page 2\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C3\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 13\n"
         "page 3\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R2\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 21\n"
         "TRMMemoView Cross1Cell0 55000 5000 30000 5000 22\n"
         "page 4\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C3\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R2\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 23\n"},
        {"down then across: each column piece from a page of its own", 400, 40, 2, 3,
         [](CrossPrint& t) { t.cross->SetDownThenAcross(true); }, 
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 55000 5000 30000 5000 12\n"
         "page 2\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R2\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 21\n"
         "TRMMemoView Cross1Cell0 55000 5000 30000 5000 22\n"
         "page 3\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C3\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 13\n"
         "page 4\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C3\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R2\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 23\n"},
        {"a last column within the tolerance is kept whole", 400, 400, 1, 2,
         [](CrossPrint& t) {
             // 25 + 2 × 40.6 = 106.2 mm is 0.367 mm more than the page is wide, yet the expected
             // dump keeps C2 on page 1 at its full width.
             Size(t.cross->ColumnMemoViews()[0], 40600, 5000);
             for (TRMCustomMemoView* memo : t.cross->CellMemoViews())
                 Size(memo, 40600, 5000);
         },
         
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 0 40600 5000 C1\n"
         "TRMMemoView Cross1Column0 65600 0 40600 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 40600 5000 11\n"
         "TRMMemoView Cross1Cell0 65600 5000 40600 5000 12\n"},
        {"columns wider than the room: the first piece has none, then one each", 150, 400, 1, 2, WideColumns, 
         "page 1\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "page 2\n"
         "TRMMemoView Cross1Column0 25000 0 52917 5000 C1\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 52917 5000 11\n"
         "page 3\n"
         "TRMMemoView Cross1Column0 25000 0 52917 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 52917 5000 12\n"},
        {"a group caption across a piece boundary", 400, 400, 1, 3, Groups, 
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 A\n"
         "TRMMemoView Cross1Column1 25000 5000 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 \n"
         "TRMMemoView Cross1Column1 55000 5000 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 0 10000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 10000 \n"
         "TRMMemoView Cross1Cell0 25000 10000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 55000 10000 30000 5000 12\n"
         "page 2\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 B, a caption too long for a column\n"
         "TRMMemoView Cross1Column1 25000 5000 30000 5000 C3\n"
         "TRMMemoView Cross1Row0 0 10000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 10000 \n"
         "TRMMemoView Cross1Cell0 25000 10000 30000 5000 13\n"},
        {"rows go on the next page", 400, 400, 3, 1, Filler, 
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 90000 30000 5000 C1\n"
         "TRMMemoView Cross1Row0 0 95000 25000 5000 R1\n"
         "TRMMemoView Cross1Row0 0 100000 25000 5000 R2\n"
         "TRMDiagonalView Cross1Corner3 0 90000 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 95000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 25000 100000 30000 5000 21\n"
         "page 2\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R3\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 31\n"},
        {"kept together, the cross-tab starts on a new page", 400, 400, 3, 1,
         [](CrossPrint& t) {
             // The header and three rows need 20 mm and 15.833 mm are left, so the whole table
             // moves on. Page 1 stays without lines in the dump because the filler band holds no
             // views.
             Filler(t);
             t.cross->SetKeepTogether(true);
         },
         
         "page 1\n"
         "page 2\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMMemoView Cross1Row0 0 10000 25000 5000 R2\n"
         "TRMMemoView Cross1Row0 0 15000 25000 5000 R3\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 25000 10000 30000 5000 21\n"
         "TRMMemoView Cross1Cell0 25000 15000 30000 5000 31\n"},
        {"hide zeros", 400, 400, 1, 2,
         [](CrossPrint& t) {
             // Hiding a zero empties the text but keeps the cell: its line, place and size are
             // still in the dump.
             t.cross->CellMemoViews()[0]->SetHideZeros(true);
             // It has to be set after Make, which resets it. The first cell then holds 0 in place
             // of 11, while the second keeps 12.
             t.zero = true;
         },
         
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 \n"
         "TRMMemoView Cross1Cell0 55000 5000 30000 5000 12\n"},
        {"no corner", 400, 400, 1, 2, [](CrossPrint& t) { t.cross->SetShowCorner(false); }, 
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 55000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 55000 5000 30000 5000 12\n"},
        {"no row header, so no corner", 400, 400, 1, 2, [](CrossPrint& t) { t.cross->SetShowRowHeader(false); }, 
         "page 1\n"
         "TRMMemoView Cross1Column0 0 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 30000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Cell0 0 5000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 30000 5000 30000 5000 12\n"},
        {"the view's left moves the first piece", 400, 400, 1, 2, [](CrossPrint& t) { t.cross->SetnmLeft(5000); },
         
         "page 1\n"
         "TRMMemoView Cross1Column0 30000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Column0 60000 0 30000 5000 C2\n"
         "TRMMemoView Cross1Row0 5000 5000 25000 5000 R1\n"
         "TRMDiagonalView Cross1Corner3 5000 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 30000 5000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 60000 5000 30000 5000 12\n"},
    };
    for (const TPrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.width, c.height, c.rows, c.columns);
        if (c.setUp)
            c.setUp(*this);
        // The whole text is compared, so an extra, missing or reordered view fails as well as a
        // misplaced one. A failure does not stop the remaining cases.
        EXPECT_EQ(Print(), QString::fromUtf8(c.dump));
    }
}

// A cross-tab prints where it stands in its band, beside what stands next to
// it there, and the band after it keeps its distance: the title band is
// 20 mm high, the memo B beside the cross-tab, the memo A in the band after.
TEST_F(CrossPrint, ACrossTabPrintsWhereItStandsInItsBand)
{
    // The header and two rows take 15 mm. A is expected at 35 mm in both cases, the band's 20 mm
    // plus those 15 mm. The table ends at 15 or 25 mm, so 20 or 10 mm follow it, which is what the
    // band measures from the view's top down to its end.
    const struct {
        const char* name;
        qint32 top;
        const char* dump;
    } cases[] = {
        {"at the band's top", 0,
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
         "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
         "TRMMemoView Cross1Row0 0 10000 25000 5000 R2\n"
         "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 5000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 25000 10000 30000 5000 21\n"
         "TRMMemoView B 60000 0 20000 5000 B\n"
         "TRMMemoView A 0 35000 20000 5000 A\n"},
        {"10 mm down its band", 10000,
         "page 1\n"
         "TRMMemoView Cross1Column0 25000 10000 30000 5000 C1\n"
         "TRMMemoView Cross1Row0 0 15000 25000 5000 R1\n"
         "TRMMemoView Cross1Row0 0 20000 25000 5000 R2\n"
         "TRMDiagonalView Cross1Corner3 0 10000 25000 5000 \n"
         "TRMMemoView Cross1Cell0 25000 15000 30000 5000 11\n"
         "TRMMemoView Cross1Cell0 25000 20000 30000 5000 21\n"
         "TRMMemoView B 60000 10000 20000 5000 B\n"
         "TRMMemoView A 0 35000 20000 5000 A\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(400, 400, 2, 1);
        band->SetnmHeight(20000);
        cross->SetnmTop(c.top);
        // B shares the top of the cross-tab and starts at 60 mm, right of the 55 mm that the row
        // header and one column take, so the two do not overlap.
        paper->Memo(QStringLiteral("B"), 60000, c.top, 20000, 5000, QStringLiteral("B"));
        TRMBand* after = paper->Band(TRMBandType::rmbtReportSummary, QStringLiteral("After"), 30000, 5000);
        paper->Memo(QStringLiteral("A"), 0, 30000, 20000, 5000, QStringLiteral("A"));
        before = nullptr;
        // Print shows a single band, so the build is spelled out here to show both, the title
        // first.
        EXPECT_EQ(paper->Build([&] {
            Fill();
            paper->page->ShowBand(band);
            paper->page->ShowBand(after);
        }),
                  QString::fromUtf8(c.dump));
    }
}

// A summary band 256 pixels down the page holds a QR code near its top and,
// below it at 584 pixels, a cross-tab: the cross-tab prints there and leaves
// the QR code whole, which scans in the picture and PDF exports of the page.
TEST_F(CrossPrint, AQrCodeAboveACrossTabInItsBandScansInTheExports)
{
    // 794 by 1123 pixels is an A4 page at 96 dots per inch. The filler takes pixels 0 to 256 and
    // the title band 256 to 756. The QR code stands at 280 to 420 and the cross-tab at 584, which
    // leaves 164 pixels between them.
    Make(794, 1123, 3, 2);
    TRMBand* filler = paper->Band(TRMBandType::rmbtMasterData, QStringLiteral("Filler"), 0, 0);
    filler->SetspBounds(0, 0, 794, 256);
    band->SetspBounds(0, 256, 794, 500);
    cross->SetspLeft(20);
    cross->SetspTop(584);
    auto* qr = static_cast<TRMBarcode2DView*>(paper->page->AddObject(std::make_unique<TRMBarcode2DView>()));
    qr->SetName(QStringLiteral("QR1"));
    qr->SetspBounds(20, 280, 140, 140);
    qr->Memo()->SetText(QStringLiteral("KELVORA-584"));
    // The view was placed in pixels, but the dump gives thousandths of a millimetre and is matched
    // to the digit, so the converted values are read back from the view.
    const qint32 left = cross->nmLeft(), top = cross->nmTop();
    const QString dump = paper->Build([&] {
        Fill();
        // Printed first to fill the top 256 pixels, so that the title band lands where it stands
        // in the template and template positions can be compared with printed ones.
        paper->page->ShowBand(filler);
        paper->page->ShowBand(band);
    });
    EXPECT_TRUE(dump.contains(QStringLiteral("TRMMemoView Cross1Column0 %1 %2 30000 5000 C1")
                                  .arg(left + 25000)
                                  .arg(top)))
        << dump.toStdString();

    QTemporaryDir dir;
    TRMBMPExport picture(nullptr);
    picture.SetShowDialog(false);
    paper->report->ExportTo(&picture, dir.filePath(QStringLiteral("page.bmp")));
    TRMllPDFExport pdf(nullptr);
    paper->report->ExportTo(&pdf, dir.filePath(QStringLiteral("page.pdf")));
    int exitCode = -1;
    // Rendering at 96 dots per inch brings the page back to its size in pixels, so the QR code is
    // about 140 pixels wide again.
    testsupport::RunTool(QStringLiteral("pdftoppm"),
                         {"-r", "96", "-png", dir.filePath(QStringLiteral("page.pdf")), dir.filePath(QStringLiteral("pdf"))},
                         &exitCode);
    ASSERT_EQ(exitCode, 0);
    // The first page of each export. Exactly one code has to be found, and the size check comes
    // first because found[0] needs it.
    for (const char* file : {"page0001.bmp", "pdf-1.png"}) {
        const auto found = testsupport::ReadBarcodesFromFile(dir.filePath(QString::fromLatin1(file)), QStringLiteral("QRCode"));
        ASSERT_EQ(found.size(), 1u) << file;
        EXPECT_EQ(found[0].text, QStringLiteral("KELVORA-584")) << file;
    }
}

// The hook notes both variables whenever a cell is about to print. Counted from 0, the first piece
// holds columns 0 and 1 and the second holds column 2. RowIndex follows the cell's row, while
// ColumnIndex stays at the last column of the piece: C1 and C2 both see 1, and C3 sees 2. The list
// runs piece by piece and, within a piece, row by row.
TEST_F(CrossPrint, AMemoSeesTheRowOfItsBandAndTheLastColumnOfThePiece)
{
    Make(400, 400, 2, 3);
    QStringList seen;
    paper->report->OnBeforePrint = [&seen](platform::TStrings*, TRMCustomView* view) {
        if (view->Name() == QStringLiteral("Cross1Cell0"))
            seen << QStringLiteral("%1,%2").arg(platform::VarToStr(RMVariables().GetVariable(QStringLiteral("RowIndex"))),
                                              platform::VarToStr(RMVariables().GetVariable(QStringLiteral("ColumnIndex"))));
    };
    Print();
    EXPECT_EQ(seen.join(QLatin1Char(' ')), QStringLiteral("0,1 0,1 1,1 1,1 0,2 1,2"));
}

TEST_F(CrossPrint, StoppingTheBuildEndsThePrintAfterThePiece)
{
    Make(400, 40, 3, 1);
    // Stopped while the first row's cell prints: the other two row pieces
    // (a page each) do not follow.
    paper->report->OnBeforePrint = [this](platform::TStrings*, TRMCustomView* view) {
        // The hook runs before the cell is printed, yet cell 11 is in the expected dump: the flag
        // takes effect between pieces, not in the middle of one.
        if (view->Name() == QStringLiteral("Cross1Cell0"))
            paper->report->MasterReport()->SetTerminated(true);
    };
    EXPECT_EQ(Print(), QStringLiteral("page 1\n"
                                      "TRMMemoView Cross1Column0 25000 0 30000 5000 C1\n"
                                      "TRMMemoView Cross1Row0 0 5000 25000 5000 R1\n"
                                      "TRMDiagonalView Cross1Corner3 0 0 25000 5000 \n"
                                      "TRMMemoView Cross1Cell0 25000 5000 30000 5000 11\n"));
}

} // namespace
