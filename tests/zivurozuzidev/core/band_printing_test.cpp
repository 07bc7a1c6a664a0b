#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"

#include "band_report_fixture.h"

#include <gtest/gtest.h>

// Printing one band: whether it fits, moving it whole or splitting it across
// pages, band columns down and across, stretching to its text, keeping with
// what follows, and its events; each shown by the prepared pages it makes,
// also after they went through a prepared-report file.
namespace {

using namespace zivurozuzidev;
using Kind = TRMBandType;
using zztest::TBandReport;

// A band 5 cm high meets 3.3 cm of room at the foot of the first page,
// below a title; the second page starts with a 1 cm page header.
TEST(BandPrinting, ABandThatDoesNotFitMovesWholeOrSplitsByAllowSplit)
{
    struct TCase {
        bool allowSplit;
        const char* pages;
    };
    const TCase cases[] = {
        {false, "page 1\n"
                "page 2\n"
                "TRMMemoView Head 0 0 10000 10000 Head\n"
                "TRMMemoView A 0 10000 10000 10000 A\n"
                "TRMShapeView Cut 0 35000 10000 20000 \n"
                "TRMMemoView B 0 30000 10000 10000 B\n"
                "TRMMemoView C 0 50000 10000 10000 C\n"},
        // The shape crossing the line prints cut there and does not go on.
        {true, "page 1\n"
               "TRMMemoView A 0 72834 10000 10000 A|~\n"
               "TRMShapeView Cut 0 97834 10000 8000 \n"
               "TRMMemoView B 0 92834 10000 10000 B|~\n"
               "page 2\n"
               "TRMMemoView Head 0 0 10000 10000 Head\n"
               "TRMMemoView C 0 17000 10000 10000 C|~\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.allowSplit);
        TBandReport r;
        TRMBand* title = r.Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 72834);
        r.Band(Kind::rmbtPageHeader, QStringLiteral("Header"), 80000, 10000);
        r.Memo(QStringLiteral("Head"), 0, 80000, 10000, 10000, QStringLiteral("Head"));
        TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 100000, 50000);
        band->SetAllowSplit(c.allowSplit);
        r.Memo(QStringLiteral("A"), 0, 100000, 10000, 10000, QStringLiteral("A"));
        r.Shape(QStringLiteral("Cut"), 125000, 20000);
        r.Memo(QStringLiteral("B"), 0, 120000, 10000, 10000, QStringLiteral("B"));
        r.Memo(QStringLiteral("C"), 0, 140000, 10000, 10000, QStringLiteral("C"));
        EXPECT_EQ(r.Build([&] {
            r.page->ShowBand(title);
            r.page->ShowBand(band);
        }),
                  QString::fromLatin1(c.pages));
    }
}

TEST(BandPrinting, ABandTallerThanAPageIsSplitOnTheNewPageAfterAll)
{
    TBandReport r;
    r.Band(Kind::rmbtPageHeader, QStringLiteral("Header"), 0, 10000);
    r.Memo(QStringLiteral("Head"), 0, 0, 10000, 10000, QStringLiteral("Head"));
    TRMBand* title = r.Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 20000, 50000);
    TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 100000, 120000);
    r.Memo(QStringLiteral("Top"), 0, 100000, 10000, 10000, QStringLiteral("Top"));
    r.Memo(QStringLiteral("Low"), 0, 200000, 10000, 10000, QStringLiteral("Low"));
    // The room below the header is 95834: the lower memo starts 4166 into
    // the third page's room.
    EXPECT_EQ(r.Build([&] {
        r.page->ShowBand(title);
        r.page->ShowBand(band);
    }),
              QStringLiteral("page 1\n"
                             "page 2\n"
                             "TRMMemoView Head 0 0 10000 10000 Head\n"
                             "TRMMemoView Top 0 10000 10000 10000 Top|~\n"
                             "page 3\n"
                             "TRMMemoView Head 0 0 10000 10000 Head\n"
                             "TRMMemoView Low 0 14166 10000 10000 Low|~\n"));
}

// Three band columns of 30000 with a gap of 5000: printed down, two rows a
// column; printed across, one record a column and the next row below the
// record printed last. The caption left of nothing but marked not to show
// in new columns prints in the first column only.
TEST(BandPrinting, BandColumnsFillDownByLinesPerPageOrAcrossByRows)
{
    {
        TBandReport r;
        TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 0, 5000);
        band->SetColumns(3);
        band->SetmmColumnWidth(30000);
        band->SetmmColumnGap(5000);
        band->SetPrintColumnFirst(false);
        band->SetLinesPerPage(2);
        r.Memo(QStringLiteral("V"), 0, 0, 10000, 5000, QStringLiteral("[N]"));
        r.Memo(QStringLiteral("Cap"), 15000, 0, 10000, 5000, QStringLiteral("c"))->SetShowAtNewColumn(false);
        EXPECT_EQ(r.Build([&] { r.Records(band, 7); }), QStringLiteral("page 1\n"
                                                                       "TRMMemoView V 0 0 10000 5000 1\n"
                                                                       "TRMMemoView Cap 15000 0 10000 5000 c\n"
                                                                       "TRMMemoView V 0 5000 10000 5000 2\n"
                                                                       "TRMMemoView Cap 15000 5000 10000 5000 c\n"
                                                                       "TRMMemoView V 35000 0 10000 5000 3\n"
                                                                       "TRMMemoView V 35000 5000 10000 5000 4\n"
                                                                       "TRMMemoView V 70000 0 10000 5000 5\n"
                                                                       "TRMMemoView V 70000 5000 10000 5000 6\n"
                                                                       "page 2\n"
                                                                       "TRMMemoView V 0 0 10000 5000 7\n"
                                                                       "TRMMemoView Cap 15000 0 10000 5000 c\n"));
    }
    {
        TBandReport r;
        TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 0, 5000);
        band->SetColumns(3);
        band->SetmmColumnWidth(30000);
        band->SetmmColumnGap(5000);
        band->SetPrintColumnFirst(true);
        r.Memo(QStringLiteral("V"), 0, 0, 10000, 5000, QStringLiteral("[N]"));
        const qint32 heights[] = {10000, 20000, 5000, 5000};
        EXPECT_EQ(r.Build([&] {
            for (r.record = 1; r.record <= 4; ++r.record) {
                band->SetnmHeight(heights[r.record - 1]);
                r.page->ShowBand(band);
            }
        }),
                  QStringLiteral("page 1\n"
                                 "TRMMemoView V 0 0 10000 5000 1\n"
                                 "TRMMemoView V 35000 0 10000 5000 2\n"
                                 "TRMMemoView V 70000 0 10000 5000 3\n"
                                 "TRMMemoView V 0 5000 10000 5000 4\n"));
    }
}

TEST(BandPrinting, FootersOverlaysAndObjectsOutsideBandsNeverBreakThePage)
{
    struct TCase {
        Kind kind;
        bool breaks;
    };
    const TCase cases[] = {
        {Kind::rmbtPageFooter, false}, {Kind::rmbtColumnFooter, false}, {Kind::rmbtOverlay, false},
        {Kind::rmbtNone, false},       {Kind::rmbtMasterData, true},     {Kind::rmbtReportSummary, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TBandReport r;
        TRMBand* band = r.Band(c.kind, QStringLiteral("Band"), 0, 10000);
        r.page->nmCurrentBottomY = 50000;
        EXPECT_EQ(r.page->CheckBreak(band, 45000, 10000, true), c.breaks);
        // Nothing written into a sub-report's stream ever breaks.
        platform::TMemoryStream stream;
        r.page->SubPageStream = &stream;
        EXPECT_FALSE(r.page->CheckBreak(band, 45000, 10000, true));
    }
}

// The page break prints the footers and the overlay: one of them aligned to
// the page's foot or asking for a new page after it prints once where it
// stands, never asking for a page of its own (which would print it again).
TEST(BandPrinting, FootersAlignedOrBreakingAfterPrintOnceFromThePageBreak)
{
    struct Case {
        Kind kind;
        bool alignToBottom;
        bool newPageAfter;
        QString expected;
    };
    const QString rows = QStringLiteral("page 1\n"
                                        "TRMMemoView Cell 0 0 20000 30000 1\n"
                                        "TRMMemoView Cell 0 30000 20000 30000 2\n");
    const QString third = QStringLiteral("page 2\n"
                                         "TRMMemoView Cell 0 0 20000 30000 3\n");
    const Case cases[] = {
        {Kind::rmbtColumnFooter, true, false, rows + QStringLiteral("TRMMemoView FootText 0 65834 20000 40000 f\n") + third},
        {Kind::rmbtColumnFooter, false, true, rows + QStringLiteral("TRMMemoView FootText 0 60000 20000 40000 f\n") + third},
        {Kind::rmbtPageFooter, false, true, rows + QStringLiteral("TRMMemoView FootText 0 65834 20000 40000 f\n") + third},
        {Kind::rmbtOverlay, false, true,
         QStringLiteral("page 1\n"
                        "TRMMemoView FootText 0 0 20000 40000 f\n"
                        "TRMMemoView Cell 0 0 20000 30000 1\n"
                        "TRMMemoView Cell 0 30000 20000 30000 2\n"
                        "TRMMemoView Cell 0 60000 20000 30000 3\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TBandReport r;
        TRMBand* footer = r.Band(c.kind, QStringLiteral("Foot"), 0, 40000);
        footer->SetAlignToBottom(c.alignToBottom);
        footer->SetNewPageAfter(c.newPageAfter);
        r.Memo(QStringLiteral("FootText"), 0, 0, 20000, 40000, QStringLiteral("f"));
        TRMBand* row = r.Band(Kind::rmbtMasterData, QStringLiteral("Row"), 50000, 30000);
        r.Memo(QStringLiteral("Cell"), 0, 50000, 20000, 30000, QStringLiteral("[N]"));
        EXPECT_EQ(r.Build([&] { r.Records(row, 3); }), c.expected);
    }
}

// 25000 or 30000 are left for a group header, its first record and its
// footer, 10000 each.
TEST(BandPrinting, AGroupHeaderKeepingWithItsFooterMovesWhenTheyDoNotFitTogether)
{
    struct TCase {
        bool keepFooter;
        qint32 room;
        int headerPage;
    };
    const TCase cases[] = {{true, 25000, 2}, {true, 30000, 1}, {false, 25000, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.keepFooter);
        SCOPED_TRACE(c.room);
        TBandReport r;
        TRMBand* title = r.Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 105834 - c.room);
        TRMBand* group = r.Band(Kind::rmbtGroupHeader, QStringLiteral("Group"), 200000, 10000);
        group->SetKeepFooter(c.keepFooter);
        r.Memo(QStringLiteral("G"), 0, 200000, 10000, 10000, QStringLiteral("G"));
        r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 220000, 10000);
        r.Band(Kind::rmbtGroupFooter, QStringLiteral("Foot"), 240000, 10000);
        const QString dump = r.Build([&] {
            r.page->ShowBand(title);
            r.page->ShowBand(group);
        });
        const QString expected = c.headerPage == 1 ? QStringLiteral("page 1\nTRMMemoView G 0 %1 10000 10000 G\n")
                                                         .arg(105834 - c.room)
                                                   : QStringLiteral("page 1\npage 2\nTRMMemoView G 0 0 10000 10000 G\n");
        EXPECT_EQ(dump, expected);
    }
}

TEST(BandPrinting, ABandItsHandlerHidesRunsOnlyItsAfterPrintAndAChildAskedFor)
{
    for (bool childIfInvisible : {false, true}) {
        SCOPED_TRACE(childIfInvisible);
        TBandReport r;
        TRMBand* band = r.DataWithChild(0);
        band->SetPrintChildIfInvisible(childIfInvisible);
        int afterPrint = 0;
        band->SetOnBeforePrint(platform::TMethod([band](std::vector<platform::Variant>&) {
            band->SetVisible(false);
            return platform::Variant();
        }));
        band->SetOnAfterPrint(platform::TMethod([&afterPrint](std::vector<platform::Variant>&) {
            ++afterPrint;
            return platform::Variant();
        }));
        EXPECT_EQ(r.Build([&] { r.page->ShowBand(band); }),
                  childIfInvisible ? QStringLiteral("page 1\nTRMMemoView C 0 0 10000 10000 C\n")
                                   : QStringLiteral("page 1\n"));
        EXPECT_EQ(afterPrint, 1);
        // Hidden for that print only.
        EXPECT_TRUE(band->Visible());
    }
}

// A memo line taller than the whole page cannot fit anywhere: each fresh
// page takes one line cut at its foot, and the build ends.
TEST(BandPrinting, AMemoLineTallerThanThePageIsPlacedCutAndTheBuildGoesOn)
{
    TBandReport r;
    TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 0, 10000);
    band->SetStretched(true);
    TRMMemoView* memo = r.Memo(QStringLiteral("Tall"), 0, 0, 50000, 10000, QStringLiteral("X\r\nY"));
    memo->SetStretched(true);
    memo->Font()->SetSize(330);
    const QString dump = r.Build([&] { r.page->ShowBand(band); });
    EXPECT_EQ(dump, QStringLiteral("page 1\n"
                                   "TRMMemoView Tall 0 0 50000 105834 \n"
                                   "page 2\n"
                                   "TRMMemoView Tall 0 0 50000 105834 X\n"
                                   "page 3\n"
                                   "TRMMemoView Tall 0 0 50000 105834 Y\n"));
}

// The memo grows to its three lines; the memo below shifting with it keeps
// its 1000 gap, and the next band starts below both.
TEST(BandPrinting, AStretchedBandGrowsToItsTextAndShiftsWhatFollowsIt)
{
    TBandReport r;
    TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 0, 10000);
    band->SetStretched(true);
    TRMMemoView* text = r.Memo(QStringLiteral("Text"), 0, 0, 50000, 5000, QStringLiteral("a\r\nb\r\nc"));
    text->SetStretched(true);
    r.Memo(QStringLiteral("Below"), 0, 6000, 50000, 3000, QStringLiteral("below"))
        ->SetShiftWith(QStringLiteral("Text"));
    TRMBand* next = r.Band(Kind::rmbtReportSummary, QStringLiteral("Next"), 20000, 5000);
    r.Memo(QStringLiteral("After"), 0, 20000, 50000, 5000, QStringLiteral("after"));
    QString dump = r.Build([&] {
        r.page->ShowBand(band);
        r.page->ShowBand(next);
    });
    text->Memo()->SetText(QStringLiteral("a\r\nb\r\nc"));
    const qint32 grown = text->CalcHeight();
    ASSERT_GT(grown, 5000);
    EXPECT_EQ(dump, QStringLiteral("page 1\n"
                                   "TRMMemoView Text 0 0 50000 %1 a|b|c|~\n"
                                   "TRMMemoView Below 0 %2 50000 3000 below|~\n"
                                   "TRMMemoView After 0 %3 50000 5000 after\n")
                        .arg(grown)
                        .arg(grown + 1000)
                        .arg(grown + 4000));
}

TEST(BandPrinting, ABandWithOutlineTextAddsAnOutlineLine)
{
    struct TCase {
        const char* outline;
        const char* caption;
    };
    const TCase cases[] = {{"N", "7"}, {"Nothing", "[None]"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.outline);
        TBandReport r;
        TRMBand* title = r.Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 25400);
        TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 30000, 10000);
        band->SetOutlineText(QString::fromLatin1(c.outline));
        r.record = 7;
        r.Build([&] {
            r.page->ShowBand(title);
            r.page->ShowBand(band);
        });
        const QChar separator(1);
        ASSERT_EQ(r.report->EndPages()->OutLines().Count(), 1);
        EXPECT_EQ(r.report->EndPages()->OutLines().Strings(0),
                  QString::fromLatin1(c.caption) + separator + "0" + separator + "96" + separator + "0");
    }
}

// A sub-report object on the report's page that runs its second page, a
// page of 400 × 400 screen pixels added for it.
TRMReportPage* AddSubReport(TBandReport& r, TRMSubReportType kind, qint32 left, qint32 top)
{
    auto* sub = static_cast<TRMSubReportView*>(r.page->AddObject(std::make_unique<TRMSubReportView>()));
    sub->SetName(QStringLiteral("Sub"));
    sub->SetSubReportType(kind);
    sub->SubPage = 1;
    sub->SetnmLeft(left);
    sub->SetnmTop(top);
    sub->SetnmWidth(50000);
    sub->SetnmHeight(5000);
    auto* inner = static_cast<TRMReportPage*>(r.report->Pages().Add(
        std::make_unique<TRMReportPage>(r.report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    inner->SetScreenPageSize(400, 400);
    return inner;
}

// Builds the report's page and the sub-report's inner page beside it, as
// the driver does; the dump after a prepared-report file must be the same.
QString BuildWithSubReport(TBandReport& r, TRMReportPage* inner)
{
    r.page->PreparePage();
    inner->PreparePage();
    r.page->BuildPage();
    inner->UnpreparePage();
    r.page->UnpreparePage();
    const QString dump = zztest::DumpPreparedPages(r.report);
    EXPECT_EQ(zztest::DumpAfterFileRoundTrip(r.report), dump);
    return dump;
}

// A band runs page 2 of the report in its sub-report object: a child one
// prints into the band's own prepared page where the object stands and the
// next band starts below the lowest of them; a stretchable one makes the
// band as high as what it printed, which moves with the band.
TEST(BandPrinting, SubReportsPrintWhereTheirObjectStandsAndPushTheBandsBelow)
{
    for (TRMSubReportType kind : {TRMSubReportType::rmstChild, TRMSubReportType::rmstStretcheable}) {
        SCOPED_TRACE(int(kind));
        TBandReport r;
        TRMBand* title = r.Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 20000);
        TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Host"), 30000, 10000);
        band->SetStretched(kind == TRMSubReportType::rmstStretcheable);
        TRMReportPage* inner = AddSubReport(r, kind, 5000, 32000);
        TRMBand* next = r.Band(Kind::rmbtReportSummary, QStringLiteral("Next"), 50000, 5000);
        r.Memo(QStringLiteral("After"), 0, 50000, 10000, 5000, QStringLiteral("After"));

        auto* innerTitle = static_cast<TRMBand*>(inner->AddObject(RMNewBand(Kind::rmbtReportTitle)));
        innerTitle->SetnmHeight(15000);
        auto* text = static_cast<TRMMemoView*>(inner->AddObject(std::make_unique<TRMMemoView>()));
        text->SetName(QStringLiteral("Inner"));
        text->SetnmLeft(1000);
        text->SetnmTop(9000);
        text->SetnmWidth(10000);
        text->SetnmHeight(5000);
        text->Memo()->SetText(QStringLiteral("Inner"));

        r.report->OnManualBuild = [&](TRMReportPage* building) {
            if (building == inner) {
                inner->ShowBand(innerTitle);
                return;
            }
            r.page->ShowBand(title);
            r.page->ShowBand(band);
            r.page->ShowBand(next);
        };
        const QString dump = BuildWithSubReport(r, inner);
        // The inner page starts at the object's place: 20000 + 2000 down and
        // 5000 across. A child one goes on to its title's end 15000 lower;
        // a stretchable one makes the band reach its memo's bottom.
        EXPECT_EQ(dump, QStringLiteral("page 1\n"
                                       "TRMMemoView Inner 6000 31000 10000 5000 Inner\n"
                                       "TRMMemoView After 0 %1 10000 5000 After\n")
                            .arg(kind == TRMSubReportType::rmstChild ? 37000 : 36000));
    }
}

// A child sub-report in a data band near the page's foot whose band does
// not fit in the room left: it goes on at the top of the next page, after
// the page footer closed this one, and nothing of it prints past the
// footer's top into the bottom margin.
TEST(BandPrinting, AChildSubReportThatDoesNotFitGoesOnOnTheNextPage)
{
    TBandReport r;
    TRMBand* title = r.Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 20000);
    TRMBand* host = r.Band(Kind::rmbtMasterData, QStringLiteral("Host"), 30000, 10000);
    r.Memo(QStringLiteral("Row"), 0, 30000, 10000, 5000, QStringLiteral("[N]"));
    r.Band(Kind::rmbtPageFooter, QStringLiteral("Footer"), 60000, 10000);
    r.Memo(QStringLiteral("Foot"), 0, 60000, 10000, 5000, QStringLiteral("Foot"));
    TRMReportPage* inner = AddSubReport(r, TRMSubReportType::rmstChild, 20000, 32000);
    auto* grid = static_cast<TRMBand*>(inner->AddObject(RMNewBand(Kind::rmbtReportTitle)));
    grid->SetnmHeight(30000);
    auto* cell = static_cast<TRMMemoView*>(inner->AddObject(std::make_unique<TRMMemoView>()));
    cell->SetName(QStringLiteral("Cell"));
    cell->SetnmWidth(10000);
    cell->SetnmHeight(30000);
    cell->Memo()->SetText(QStringLiteral("Cell[N]"));

    r.report->OnManualBuild = [&](TRMReportPage* building) {
        if (building == inner) {
            inner->ShowBand(grid);
            return;
        }
        r.page->ShowBand(title);
        r.Records(host, 3);
    };
    const QString dump = BuildWithSubReport(r, inner);
    // The page is 105834 high and its footer 10000: records 1 and 2 with
    // their cells fill the first page down to 84000; the third record still
    // fits there, its cell goes on at the top of the second page.
    EXPECT_EQ(dump, QStringLiteral("page 1\n"
                                   "TRMMemoView Row 0 20000 10000 5000 1\n"
                                   "TRMMemoView Cell 20000 22000 10000 30000 Cell1\n"
                                   "TRMMemoView Row 0 52000 10000 5000 2\n"
                                   "TRMMemoView Cell 20000 54000 10000 30000 Cell2\n"
                                   "TRMMemoView Row 0 84000 10000 5000 3\n"
                                   "TRMMemoView Foot 0 95834 10000 5000 Foot\n"
                                   "page 2\n"
                                   "TRMMemoView Cell 20000 0 10000 30000 Cell3\n"));
}

// The first pass of a two-pass build writes nothing; a calculating memo in
// a stretched band, measured before it prints, still keeps its value for
// the final pass to show.
TEST(BandPrinting, TheFirstPassKeepsTheValuesOfCalculatingMemosInStretchedBands)
{
    TBandReport r;
    r.report->SetDoublePass(true);
    r.report->SetFinalPass(false);
    TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 0, 10000);
    band->SetStretched(true);
    auto* calc = static_cast<TRMCalcMemoView*>(r.page->AddObject(std::make_unique<TRMCalcMemoView>()));
    calc->SetName(QStringLiteral("Total"));
    calc->SetnmWidth(20000);
    calc->SetnmHeight(5000);
    calc->SetStretched(true);
    calc->CalcOptions()->SetTotalCalc(true);
    EXPECT_EQ(r.Build([&] { r.Records(band, 3); }), QStringLiteral("page 1\n"));
    // A report total keeps one value, written over at each print.
    EXPECT_EQ(calc->Values().size(), 1);
}

// Printed down three columns of two rows, the data band's header marked to
// print again in each new column stands above rows 3 and 5 as above row 1.
TEST(BandPrinting, AHeaderMarkedForNewColumnsPrintsAtTheTopOfEachColumn)
{
    TBandReport r;
    TRMBand* header = r.Band(Kind::rmbtHeader, QStringLiteral("Head"), 0, 4000);
    header->SetReprintOnNewColumn(true);
    r.Memo(QStringLiteral("H"), 0, 0, 10000, 4000, QStringLiteral("H"));
    TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 10000, 5000);
    band->SetColumns(3);
    band->SetmmColumnWidth(30000);
    band->SetmmColumnGap(5000);
    band->SetPrintColumnFirst(false);
    band->SetLinesPerPage(2);
    r.Memo(QStringLiteral("V"), 0, 10000, 10000, 5000, QStringLiteral("[N]"));
    EXPECT_EQ(r.Build([&] {
        r.page->ShowBand(header);
        r.Records(band, 5);
    }),
              QStringLiteral("page 1\n"
                             "TRMMemoView H 0 0 10000 4000 H\n"
                             "TRMMemoView V 0 4000 10000 5000 1\n"
                             "TRMMemoView V 0 9000 10000 5000 2\n"
                             "TRMMemoView H 35000 0 10000 4000 H\n"
                             "TRMMemoView V 35000 4000 10000 5000 3\n"
                             "TRMMemoView V 35000 9000 10000 5000 4\n"
                             "TRMMemoView H 70000 0 10000 4000 H\n"
                             "TRMMemoView V 70000 4000 10000 5000 5\n"));
}

// A group with DrillDown starts collapsed: its records stay hidden until
// the preview lists the group's key (name, ".", row counter), or, with
// ExpandDrillDown, until it does not. The header writes itself for the
// preview to toggle.
TEST(BandPrinting, RecordsOfACollapsedDrillDownGroupStayHidden)
{
    struct TCase {
        bool expandDrillDown;
        bool listed;
        bool shown;
    };
    const TCase cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.expandDrillDown);
        SCOPED_TRACE(c.listed);
        TBandReport r;
        TRMBand* group = r.Band(Kind::rmbtGroupHeader, QStringLiteral("Group"), 0, 5000);
        group->SetDrillDown(true);
        group->SetExpandDrillDown(c.expandDrillDown);
        TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 10000, 5000);
        r.Memo(QStringLiteral("V"), 0, 10000, 10000, 5000, QStringLiteral("[N]"));
        if (c.listed)
            r.report->DrillDownList << QStringLiteral("Group.1");
        const QString dump = r.Build([&] {
            r.page->ShowBand(group);
            r.Records(band, 2);
        });
        EXPECT_TRUE(dump.contains(QStringLiteral("TRMBandGroupHeader Group 0 0 ")));
        EXPECT_EQ(dump.contains(QStringLiteral("TRMMemoView V 0 5000 10000 5000 1\n"
                                               "TRMMemoView V 0 10000 10000 5000 2\n")),
                  c.shown);
        EXPECT_EQ(dump.contains(QStringLiteral("TRMMemoView V")), c.shown);
    }
}

// A stretched band with a text of 60 lines below a 10000 page header: each
// page takes the lines that fit from the top of its room, none is lost or
// printed twice, and the piece on each following page starts below the
// header.
TEST(BandPrinting, AStretchedTextLongerThanAPageGoesOnLineByLineOverThePages)
{
    TBandReport r;
    r.Band(Kind::rmbtPageHeader, QStringLiteral("Header"), 0, 10000);
    TRMBand* band = r.Band(Kind::rmbtMasterData, QStringLiteral("Data"), 20000, 10000);
    band->SetStretched(true);
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QString::number(i);
    TRMMemoView* memo = r.Memo(QStringLiteral("Text"), 0, 20000, 50000, 10000, lines.join(QStringLiteral("\r\n")));
    memo->SetStretched(true);
    const QStringList dump = r.Build([&] { r.page->ShowBand(band); }).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList printed;
    int pages = 0;
    for (const QString& line : dump) {
        if (line.startsWith(QStringLiteral("page "))) {
            ++pages;
            continue;
        }
        const QStringList fields = line.split(QLatin1Char(' '));
        ASSERT_GE(fields.size(), 7) << line.toStdString();
        // Page 1 has no header (the build prints its bands itself); later
        // pages start below theirs.
        EXPECT_EQ(fields[3], pages == 1 ? QStringLiteral("0") : QStringLiteral("10000")) << line.toStdString();
        for (const QString& text : fields[6].split(QLatin1Char('|'), Qt::SkipEmptyParts))
            if (text != QStringLiteral("~"))
                printed << text;
    }
    EXPECT_GE(pages, 2);
    EXPECT_EQ(printed, lines);
}

// 15000 are left for a band of 10000 and its child of 10000.
TEST(BandPrinting, ABandKeepingWithItsChildMovesWithItWhenTheyDoNotFitTogether)
{
    for (bool keepChild : {false, true}) {
        SCOPED_TRACE(keepChild);
        TBandReport r;
        TRMBand* title = r.Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 90834);
        TRMBand* band = r.DataWithChild(100000);
        band->SetKeepChild(keepChild);
        EXPECT_EQ(r.Build([&] {
            r.page->ShowBand(title);
            r.page->ShowBand(band);
        }),
                  keepChild ? QStringLiteral("page 1\n"
                                             "page 2\n"
                                             "TRMMemoView D 0 0 10000 10000 D\n"
                                             "TRMMemoView C 0 10000 10000 10000 C\n")
                            : QStringLiteral("page 1\n"
                                             "TRMMemoView D 0 90834 10000 10000 D\n"
                                             "page 2\n"
                                             "TRMMemoView C 0 0 10000 10000 C\n"));
    }
}

// A column header taller than the page, on a page of three columns: printed
// at the top of a fresh column it cannot fit any better elsewhere, so it is
// placed there cut at the column's foot and the build goes on, instead of
// breaking to the next column, whose start prints the header again.
TEST(BandPrinting, AColumnHeaderTallerThanThePageIsPlacedCutInsteadOfBreakingAgain)
{
    TBandReport r;
    r.page->SetColumnCount(3);
    TRMBand* header = r.Band(Kind::rmbtColumnHeader, QStringLiteral("ColHead"), 0, 150000);
    r.Memo(QStringLiteral("Tall"), 0, 0, 10000, 150000, QStringLiteral("t"));
    TRMBand* row = r.Band(Kind::rmbtMasterData, QStringLiteral("Row"), 160000, 30000);
    r.Memo(QStringLiteral("Cell"), 0, 160000, 10000, 30000, QStringLiteral("[N]"));
    // Each record finds no room below the header and moves on, so it is the
    // header that fills each column, cut at the foot.
    EXPECT_EQ(r.Build([&] {
        r.page->ShowBand(header);
        r.Records(row, 2);
    }),
              QStringLiteral("page 1\n"
                             "TRMMemoView Tall 0 0 10000 105834 t|~\n"
                             "TRMMemoView Tall 35278 0 10000 105834 t|~\n"
                             "TRMMemoView Tall 70556 0 10000 105834 t|~\n"
                             "page 2\n"
                             "TRMMemoView Tall 0 0 10000 105834 t|~\n"
                             "TRMMemoView Tall 35278 0 10000 105834 t|~\n"));
}

} // namespace
