#include "preview_fixture.h"
#include "printer_system_fake.h"

#include "zivurozuzidev/core/engine/printers.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

// The page view lays prepared pages out in rows at a zoom, follows the
// current page while it scrolls, and builds the outline tree.
namespace {

using namespace zivurozuzidev;
using zzpreview::TPreviewFixture;

class PageLayout : public ::testing::Test, public TPreviewFixture {
protected:
    // Lays the pages out again as the view is now (after the bars settled).
    void Relayout()
    {
        preview->SetZoom(preview->Zoom());
        QApplication::processEvents();
    }
};

TEST_F(PageLayout, ASinglePageIsCentredAndTheBarWidthComesOffOnlyWhileNothingScrolls)
{
    AddA4Pages(1);
    preview->ShowReport(report);
    // Shorter than the page: the vertical bar has something to scroll.
    ShowSized(1000, 600);
    Relayout();
    ASSERT_GE(preview->VScrollBar()->Range(), preview->VScrollBar()->PageSize());
    ASSERT_EQ(preview->DrawPanel()->width(), 1000);
    EXPECT_EQ(Places(), QStringList{"103,10 794x1123"});

    // Taller than the page: the layout keeps room for the bar it lacks.
    ShowSized(1000, 1300);
    Relayout();
    Relayout();
    ASSERT_LT(preview->VScrollBar()->Range(), preview->VScrollBar()->PageSize());
    ASSERT_EQ(preview->DrawPanel()->width(), 1000);
    const int bar = preview->VScrollBar()->Width();
    EXPECT_EQ(Places(), QStringList{QStringLiteral("%1,10 794x1123").arg((1000 - bar - 794) / 2)});
}

TEST_F(PageLayout, ZoomModesSetTheScaleAndTheColumns)
{
    AddA4Pages(3);
    preview->ShowReport(report);
    ShowSized(600, 400);
    preview->PageWidth();
    preview->PageWidth();
    EXPECT_DOUBLE_EQ(preview->Zoom() / 100, (600.0 - 20) / 794);
    EXPECT_EQ(preview->Columns(), 1);

    ShowSized(1400, 700);
    preview->TwoPages();
    EXPECT_DOUBLE_EQ(preview->Zoom() / 100, (1400.0 - 30) / (2 * 794));
    ASSERT_EQ(preview->Columns(), 2);
    const int w = int(std::nearbyint(794 * preview->Zoom() / 100));
    const int h = int(std::nearbyint(1123 * preview->Zoom() / 100));
    EXPECT_EQ(Places(), (QStringList{QStringLiteral("10,10 %1x%2").arg(w).arg(h),
                                     QStringLiteral("%1,10 %2x%3").arg(20 + w).arg(w).arg(h),
                                     QStringLiteral("10,%1 %2x%3").arg(20 + h).arg(w).arg(h)}));

    preview->OnePage();
    preview->OnePage();
    EXPECT_DOUBLE_EQ(preview->Zoom() / 100, (preview->DrawPanel()->height() - 20.0) / 1123);
    EXPECT_EQ(preview->Columns(), 1);

    preview->SetZoom(50);
    EXPECT_EQ(preview->ZoomMode(), rmmdNone);
    EXPECT_DOUBLE_EQ(preview->LastScale(), 0.5);
    EXPECT_EQ(preview->Columns(), 3) << "three 397-pixel pages fit in 1,400";
}

TEST_F(PageLayout, MixedSizesShareRowsAsTheTallestPageAllows)
{
    AddPage(794, 1123);
    AddPage(1123, 794);
    AddPage(794, 1123);
    AddPage(300, 200);
    preview->ShowReport(report);
    ShowSized(2000, 800);
    Relayout();
    // 10 + 804 + 1133 fits in 2,000, the third page does not: two a row.
    ASSERT_EQ(preview->Columns(), 2);
    EXPECT_EQ(Places(), (QStringList{"10,10 794x1123", "814,10 1123x794", "10,1143 794x1123", "814,1143 300x200"}));
    EXPECT_EQ(preview->HScrollBar()->Range(), 814 + 1123 + 10);
    EXPECT_EQ(preview->VScrollBar()->Range(), 1143 + 1123 + 10);
}

// While a report builds into the view, each new page is placed after those
// laid out before. Its places, columns and bars must be what laying out all
// the pages at that moment gives, also when a narrow page widens the rows,
// when the vertical bar comes and takes its room from centred pages, and
// when the zoom follows the panel or forces the columns.
TEST_F(PageLayout, PagesAddedWhileTheReportBuildsLieWhereAWholeLayoutPutsThem)
{
    const QSize a4(794, 1123), landscape(1123, 794), small(300, 200);
    const struct {
        const char* what;
        TRMScaleMode mode;
        // Percent, with no zoom mode.
        double zoom;
        QSize panel;
        std::vector<QSize> pages;
    } cases[] = {
        {"one a row, centred until the bar comes", rmmdNone, 100, {1000, 1300}, {a4, a4, a4, a4}},
        {"rows widen as narrow pages come",
         rmmdNone,
         50,
         {1400, 700},
         {a4, small, small, landscape, small, small, small, small, small, a4, small}},
        {"the page width sets the zoom", rmmdPageWidth, 0, {600, 400}, {a4, landscape, small, small, a4}},
        {"two a row", rmmdTwoPages, 0, {1400, 700}, {a4, a4, landscape, small, a4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // What the view shows after each page: in `built` as the build
        // reports them, in `whole` from a layout of all the pages there are
        // at that moment (the zoom command lays them all out).
        const auto run = [&c](bool built) {
            TPreviewFixture f;
            f.preview->ShowReport(f.report);
            f.ShowSized(c.panel.width(), c.panel.height());
            const auto zoom = [&c, &f] {
                if (c.mode == rmmdPageWidth)
                    f.preview->PageWidth();
                else if (c.mode == rmmdTwoPages)
                    f.preview->TwoPages();
                else
                    f.preview->SetZoom(c.zoom);
            };
            zoom();
            f.preview->BuildBegin(f.report, true);
            QStringList shown;
            for (size_t i = 0; i < c.pages.size(); ++i) {
                f.AddPage(c.pages[i].width(), c.pages[i].height());
                if (built) {
                    f.preview->BuildProgress(f.report, int(i + 1), true);
                } else {
                    f.preview->AssignReport(f.report);
                    zoom();
                }
                shown << QStringLiteral("%1 columns %2 bars %3x%4: ")
                                 .arg(i + 1)
                                 .arg(f.preview->Columns())
                                 .arg(f.preview->HScrollBar()->Range())
                                 .arg(f.preview->VScrollBar()->Range()) +
                             f.Places().join(QStringLiteral(" | "));
            }
            return shown;
        };
        const QStringList built = run(true), whole = run(false);
        ASSERT_EQ(built.size(), whole.size());
        for (qsizetype i = 0; i < built.size(); ++i)
            EXPECT_EQ(built[i], whole[i]);
    }
}

TEST_F(PageLayout, TheCurrentPageStaysInRangeAndScrollsToItsTop)
{
    AddA4Pages(4);
    preview->ShowReport(report);
    ShowSized(900, 500);
    int changes = 0;
    preview->OnPageChanged = [&changes] { ++changes; };
    const struct {
        int set;
        int page;
        int position;
        bool changed;
    } cases[] = {
        {3, 3, 2 * 1133, true},
        {3, 3, 2 * 1133, false}, // the same page again: no scroll, no event
        {0, 1, 0, true},
        {9, 4, 3 * 1133, true},
        {-2, 1, 0, true},
    };
    for (const auto& c : cases) {
        changes = 0;
        preview->SetCurPage(c.set);
        EXPECT_EQ(preview->CurPage(), c.page) << "set " << c.set;
        EXPECT_EQ(preview->VScrollBar()->Position(), c.position) << "set " << c.set;
        EXPECT_EQ(changes > 0, c.changed) << "set " << c.set;
        EXPECT_EQ(preview->StatusText(0), QStringLiteral("页 %1/4").arg(c.page));
    }
}

TEST_F(PageLayout, ThePageElevenPixelsBelowTheTopIsCurrentAndTheGapKeepsIt)
{
    AddA4Pages(3);
    preview->ShowReport(report);
    ShowSized(900, 500);
    // Page 1 spans 10 … 1133, page 2 1143 … 2266, page 3 from 2276.
    const struct {
        int position;
        int page;
    } steps[] = {{0, 1}, {1125, 1}, {1140, 2}, {1125, 2}, {1110, 1}, {2260, 1}, {2270, 3}};
    for (const auto& s : steps) {
        preview->VScrollBar()->SetPosition(s.position);
        EXPECT_EQ(preview->CurPage(), s.page) << "at " << s.position;
    }
}

TEST_F(PageLayout, WithoutPagesTheBarsRestAndNothingIsLaidOut)
{
    preview->ShowReport(report);
    ShowSized(600, 400);
    EXPECT_EQ(preview->TotalPages(), 0);
    EXPECT_EQ(preview->VScrollBar()->Range(), 2);
    EXPECT_EQ(preview->VScrollBar()->PageSize(), 1);
    preview->SetCurPage(1);
    preview->Next();
    EXPECT_EQ(preview->CurPage(), 0);
    EXPECT_TRUE(preview->DrawPanel()->grab().toImage().pixelColor(5, 5) == QColor(0x80, 0x80, 0x80));

    // A view without a report is a plain panel.
    preview->Connect(nullptr);
    EXPECT_EQ(preview->Report(), nullptr);
    EXPECT_TRUE(preview->StatusText(0).isEmpty());
}

TEST_F(PageLayout, PrinterZoomTakesThePrintersScaleAndWithoutAPrinterThePageWidth)
{
    AddA4Pages(2);
    preview->ShowReport(report);
    ShowSized(800, 500);

    testsupport::FakePrinterSystem system;
    platform::PrinterCapabilities office;
    office.papers = {{"A4", QPageSize(QPageSize::A4)}};
    office.dpiX = office.dpiY = 600;
    office.defaultPaper = QPageSize(QPageSize::A4);
    system.destinations = {"Office"};
    system.defaultDestination = "Office";
    system.capabilities["Office"] = office;
    RMSetPrinterSystem(&system);
    TRMPageInfo info;
    RMPrinter().SetPrinterInfo(9, 2100, 2970, RMDefaultBin, rmpoPortrait, true);
    RMPrinter().FillPrinterInfo(info);
    preview->PrinterZoom();
    EXPECT_EQ(preview->ZoomMode(), rmmdPrinterZoom);
    EXPECT_DOUBLE_EQ(preview->Zoom() / 100, double(info.PrinterPageHeight) / info.ScreenPageHeight);
    EXPECT_NEAR(preview->Zoom(), 625, 1);

    // The virtual printer has no printer pixels to scale by.
    system.destinations.clear();
    system.defaultDestination.clear();
    RMSetPrinterSystem(&system);
    preview->PrinterZoom();
    EXPECT_EQ(preview->ZoomMode(), rmmdPageWidth);
    EXPECT_DOUBLE_EQ(preview->Zoom() / 100, (800.0 - 20) / 794);
    RMSetPrinterSystem(nullptr);
}

// --- the outline ----------------------------------------------------------------------

QString Line(const QString& caption, int page, int position, int level)
{
    return QStringList{caption, QString::number(page), QString::number(position), QString::number(level)}.join(
        QChar(0x01));
}

// The tree as "caption(children …)" per top-level node.
QString TreeText(const QTreeWidgetItem* item)
{
    QString text = item->text(0);
    if (item->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << TreeText(item->child(i));
        text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return text;
}

QString TreeText(const QTreeWidget& tree)
{
    QStringList nodes;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        nodes << TreeText(tree.topLevelItem(i));
    return nodes.join(QLatin1Char(' '));
}

TEST_F(PageLayout, OutlineLinesBuildTheTreeByLevelAndBadLinesAreSkipped)
{
    AddA4Pages(2);
    const QString sep(QChar(0x01));
    const struct {
        const char* what;
        QStringList lines;
        QString tree;
    } cases[] = {
        {"down and back up",
         {Line("A", 0, 0, 0), Line("B", 0, 10, 1), Line("C", 1, 0, 2), Line("D", 1, 5, 1), Line("E", 1, 9, 0)},
         "A(B(C) D) E"},
        {"a jump of two levels hangs under the line before", {Line("A", 0, 0, 0), Line("B", 1, 0, 2)}, "A(B)"},
        {"a first line deeper than 0 still starts the tree", {Line("A", 0, 0, 3), Line("B", 0, 0, 0)}, "A B"},
        {"lines without four fields, with a page out of range or a level that is no number",
         {QStringLiteral("bare"), Line("A", 0, 0, 0), Line("far", 2, 0, 1), Line("neg", -1, 0, 1),
          QStringLiteral("x") + sep + "0" + sep + "0" + sep + "one", QStringLiteral("five") + sep + "0" + sep + "0",
          Line("B", 1, 0, 1)},
         "A(B)"},
        {"nothing left", {QStringLiteral("bare")}, ""},
    };
    for (const auto& c : cases) {
        report->EndPages()->OutLines().Clear();
        for (const QString& line : c.lines)
            report->EndPages()->OutLines().Add(line);
        preview->ShowReport(report);
        EXPECT_EQ(TreeText(*preview->OutlineTreeView()), c.tree) << c.what;
        EXPECT_EQ(preview->OutlineTreeView()->isVisibleTo(preview.get()), !c.tree.isEmpty()) << c.what;
    }
}

TEST_F(PageLayout, GoingToAPositionScrollsBelowThePagesTopMargin)
{
    AddPage(794, 1123, {}, 40);
    AddPage(794, 1123, {}, 40);
    AddPage(794, 1123, {}, 40);
    preview->ShowReport(report);
    ShowSized(900, 500);
    const struct {
        int page, position;
        int curPage;
        int barPosition;
    } cases[] = {
        // Page 2 at 1143: its top less 10, then (40 + 100) * 1123 / 1123 + 5.
        {1, 100, 2, 1133 + 140 + 5},
        {0, 0, 1, 0 + 40 + 5},
        // Out of range: nothing moves.
        {3, 0, 1, 45},
        {-1, 0, 1, 45},
    };
    for (const auto& c : cases) {
        preview->GotoPosition(c.page, c.position);
        EXPECT_EQ(preview->CurPage(), c.curPage) << c.page << "," << c.position;
        EXPECT_EQ(preview->VScrollBar()->Position(), c.barPosition) << c.page << "," << c.position;
    }

    // A click on a node of the outline goes there.
    report->EndPages()->OutLines().Add(Line("Two", 1, 100, 0));
    preview->ShowReport(report);
    QTreeWidget* tree = preview->OutlineTreeView();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QApplication::processEvents();
    const QRect node = tree->visualItemRect(tree->topLevelItem(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, node.center());
    EXPECT_EQ(preview->CurPage(), 2);
    EXPECT_EQ(preview->VScrollBar()->Position(), 1133 + 140 + 5);
}

} // namespace
