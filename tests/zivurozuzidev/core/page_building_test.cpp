/*
 * Builds small report definitions in memory, runs them through the page builder and compares the
 * prepared pages with an expected text, line by line. The fixture holds one report, its first page
 * and the helpers that place bands and memos; a test fills the page, may hook OnManualBuild to
 * drive the printing itself, and then calls Build(). Some tests call PreparePage() and
 * UnpreparePage() directly instead, because the links, bindings and filters they check are there
 * between the two calls. Tests that loop over cases call Fresh() first, since a build changes the
 * definition it ran on.
 */
#include "platform/data/dataset.h"
#include "zivurozuzidev/core/engine/band_aggregates.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"

#include "prepared_dump.h"
#include "zz_report_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

// Building report pages: bands sorted and linked, objects attached, the
// page loop, page and column breaks, each shown by the prepared pages it
// makes, also after they went through a prepared-report file.
namespace {

using namespace zivurozuzidev;
using Kind = TRMBandType;

// Holds a report with one empty page and stands in for the report driver. Positions given to the
// helpers are design positions on the page, in the same units as the dumps; preparing a page turns
// an object's top into an offset from the band that holds it, and printing adds the place where
// the band lands.
class PageBuilding : public ::testing::Test {
protected:
    // Members have been initialised by now, so report is usable here; page is still null until
    // AddPage() gives it the first page.
    PageBuilding()
    {
        page = AddPage();
        // Build() drives the pages itself and does not go through PrepareReport, so the document
        // mode and the final-pass flag are set by hand. Fresh() does not set them again.
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
        report->SetFinalPass(true);
    }

    // A new definition: a build changes the one it ran on (the driver
    // reloads it afterwards).
    void Fresh()
    {
        // Clearing the definition drops its pages and bands, so pointers a test took from an
        // earlier round must not be used after this. The prepared pages, the page number and the
        // append flag are run state and are reset separately; otherwise the next case would go on
        // after the pages of the last one. OnManualBuild is not touched here, so a looping test
        // that hooks it assigns it again.
        report->Clear();
        report->EndPages()->Clear();
        report->PageNo = 0;
        report->AppendFlag = false;
        page = AddPage();
    }

    // Appends a page to the report and returns it without changing the member page, so a test can
    // add a second page and still use the short helpers for the first. The page's index is its
    // order of adding: the first one added after the constructor or Fresh() has index 1, which
    // SubReport() relies on.
    TRMReportPage* AddPage()
    {
        auto* added = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        // Replaces the A4 extent from the constructor with a square of 400 pixels, so that a few
        // bands fill a page. With the margins at zero the printable height is RMFromPixels(400),
        // the value the page-break and footer tests calculate with.
        added->SetScreenPageSize(400, 400);
        added->SetMargins(0, 0, 0, 0);
        return added;
    }

    // Creates a band of the given kind on the given page. The design top matters beyond looks: it
    // decides which objects the band holds and which headers, footers and groups it is linked
    // with. The place in the output comes from the build.
    TRMBand* Band(TRMReportPage* on, Kind kind, const QString& name, qint32 top, qint32 height)
    {
        auto* band = static_cast<TRMBand*>(on->AddObject(RMNewBand(kind)));
        band->SetName(name);
        band->SetnmTop(top);
        band->SetnmHeight(height);
        return band;
    }
    // Short form for the first page; it reads the member page at call time, so after Fresh() it
    // writes to the new one.
    TRMBand* Band(Kind kind, const QString& name, qint32 top, qint32 height)
    {
        return Band(page, kind, name, top, height);
    }

    // Adds a text object by its absolute place on the page. It is not tied to a band here:
    // preparing the page finds the band whose vertical range holds it, so a test attaches a memo
    // to a band just by choosing its top and height.
    TRMMemoView* Memo(TRMReportPage* on, const QString& name, qint32 left, qint32 top, qint32 width, qint32 height,
                      const QString& text)
    {
        auto* memo = static_cast<TRMMemoView*>(on->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(name);
        memo->SetnmLeft(left);
        memo->SetnmTop(top);
        memo->SetnmWidth(width);
        memo->SetnmHeight(height);
        memo->Memo()->SetText(text);
        return memo;
    }
    TRMMemoView* Memo(const QString& name, qint32 left, qint32 top, qint32 width, qint32 height, const QString& text)
    {
        return Memo(page, name, left, top, width, height, text);
    }

    // A sub-report on the first page printing the report's second page.
    TRMSubReportView* SubReport(TRMSubReportType type, qint32 left, qint32 top, qint32 width, qint32 height)
    {
        // Placed on the first page whatever page the test worked on last. The page to print must
        // be added with AddPage() before the build, as SubPage holds the index 1.
        auto* sub = static_cast<TRMSubReportView*>(page->AddObject(std::make_unique<TRMSubReportView>()));
        sub->SetName(QStringLiteral("Sub"));
        sub->SetSubReportType(type);
        sub->SubPage = 1;
        sub->SetnmLeft(left);
        sub->SetnmTop(top);
        sub->SetnmWidth(width);
        sub->SetnmHeight(height);
        return sub;
    }

    // Builds the report pages in order as the driver does (a page printing
    // on the previous one continues there) and dumps the prepared pages;
    // the dump after a prepared-report file must be the same.
    QString Build()
    {
        // Every page is prepared before any is built, sub-report pages included, because building
        // the main page can print a sub-report's page in its middle.
        for (int i = 0; i < report->Pages().Count(); ++i)
            if (auto* each = dynamic_cast<TRMReportPage*>(report->Pages().Pages(i)))
                each->PreparePage();
        // Sub-report pages are left out, as they print through the view that names them and would
        // otherwise print a second time on their own. No helper sets IsSubReportPage, so it is
        // read after the preparing loop.
        std::vector<TRMReportPage*> pages;
        for (int i = 0; i < report->Pages().Count(); ++i)
            if (auto* each = dynamic_cast<TRMReportPage*>(report->Pages().Pages(i)); each && !each->IsSubReportPage)
                pages.push_back(each);
        for (size_t i = 0; i < pages.size(); ++i) {
            // CurrentPage has to name the page before BuildPage() runs, and PageNo and AppendFlag
            // must already hold what the previous turn of the loop left for it.
            report->CurrentPage = pages[i];
            pages[i]->BuildPage();
            if (i + 1 < pages.size() && pages[i + 1]->PrintToPrevPage()) {
                // The next page continues on the last prepared page, so the number steps back to
                // that page and the flag asks for appending instead of a new one.
                --report->PageNo;
                report->AppendFlag = true;
            } else {
                // Otherwise the next page starts behind what is there: prepared pages are numbered
                // from zero, so with two of them finished PageNo becomes 2, the index of the page
                // to come.
                report->AppendFlag = false;
                report->PageNo = report->EndPages()->Count();
            }
        }
        // Closing a page centres it, but the last one is not closed by a following page, so it is
        // centred here. The index Count() - 1 needs at least one prepared page. This has to come
        // before the dump, which would otherwise show the content at its uncentred place.
        if (!pages.empty())
            pages.back()->CenterEndPage(report->EndPages()->Pages(report->EndPages()->Count() - 1));
        // The pages are unprepared before the dump is taken; the dump reads the prepared pages,
        // which no longer need the definition's temporary links.
        for (int i = 0; i < report->Pages().Count(); ++i)
            if (auto* each = dynamic_cast<TRMReportPage*>(report->Pages().Pages(i)))
                each->UnpreparePage();
        // A dump has a line "page N" for each prepared page, followed by a line for each object
        // with class, name, left, top, width, height and text. The comparison after the file round
        // trip is an EXPECT, so a difference there is reported and the test still gets its dump to
        // compare.
        const QString dump = zztest::DumpPreparedPages(report);
        EXPECT_EQ(zztest::DumpAfterFileRoundTrip(report), dump);
        return dump;
    }

    // Declaration order matters for these members: report is created from window.get(), so window
    // must stand above it, and prompts, standing first, is created before the report and destroyed
    // after the window.
    zztest::TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = nullptr;
};

// The summary is added before the title and still prints after it. SumText stands 1000 below the
// top of its band (51000 - 50000), and the summary prints right under the title's 20000, which
// gives 21000. Loose ends at 25000, past the title's 20000, so it keeps its page position and
// comes between the two bands.
TEST_F(PageBuilding, TitleSummaryAndObjectsOutsideBandsPrintInOrder)
{
    Band(Kind::rmbtReportSummary, QStringLiteral("Summary"), 50000, 10000);
    Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 20000);
    Memo(QStringLiteral("TitleText"), 1000, 2000, 30000, 5000, QStringLiteral("Title"));
    Memo(QStringLiteral("SumText"), 0, 51000, 30000, 5000, QStringLiteral("Sum"));
    // Reaches below the title's bottom edge: no band holds it, it prints
    // where it stands.
    Memo(QStringLiteral("Loose"), 5000, 15000, 10000, 10000, QStringLiteral("Loose"));
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView TitleText 1000 2000 30000 5000 Title\n"
                                      "TRMMemoView Loose 5000 15000 10000 10000 Loose\n"
                                      "TRMMemoView SumText 0 21000 30000 5000 Sum\n"));
}

// A data field that sticks out of its data band by a little belongs to no
// band: it prints once, where it stands, with the record the dataset is at
// when the page starts (the first), while the band prints every record.
TEST_F(PageBuilding, AFieldStickingOutOfItsDataBandPrintsOnceWithTheFirstRecord)
{
    using platform::Variant;
    // The memos can name the dataset as Rows because it is created under the same owner as the
    // report, the window.
    zztest::MakeRowsDataset(window.get(), QStringLiteral("Rows"), QStringLiteral("Rows"),
                            {{{"N", Variant(1)}}, {{"N", Variant(2)}}, {{"N", Variant(3)}}}, {QStringLiteral("N")});
    // The band covers 20000 to 25000. Inside starts at its top, so its offset is 0 and it prints
    // at 0, 5000 and 10000 as the rows follow each other. Above starts at 19000, 1000 too high to
    // be held, and so keeps 19000 as its printed top and shows the value 1.
    Band(Kind::rmbtMasterData, QStringLiteral("Row"), 20000, 5000)->SetDataSetName(QStringLiteral("Rows"));
    Memo(QStringLiteral("Inside"), 0, 20000, 1000, 5000, QStringLiteral("[Rows.\"N\"]"));
    Memo(QStringLiteral("Above"), 2000, 19000, 1000, 5000, QStringLiteral("[Rows.\"N\"]"));
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView Above 2000 19000 1000 5000 1\n"
                                      "TRMMemoView Inside 0 0 1000 5000 1\n"
                                      "TRMMemoView Inside 0 5000 1000 5000 2\n"
                                      "TRMMemoView Inside 0 10000 1000 5000 3\n"));
}

// Checks the choice of a band when several could hold an object. InBoth lies inside the title
// (10000 to 30000) and the summary (0 to 40000) and goes to the title; SameKind fits two detail
// bands at the same place and goes to the one added first, leaving the other empty.
TEST_F(PageBuilding, AnObjectBelongsToTheFirstBandThatHoldsIt)
{
    TRMBand* title = Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 10000, 20000);
    TRMBand* summary = Band(Kind::rmbtReportSummary, QStringLiteral("Summary"), 0, 40000);
    TRMBand* detail = Band(Kind::rmbtDetailData, QStringLiteral("DetailA"), 50000, 10000);
    TRMBand* later = Band(Kind::rmbtDetailData, QStringLiteral("DetailB"), 50000, 10000);
    TRMMemoView* inBoth = Memo(QStringLiteral("InBoth"), 0, 12000, 1000, 1000, QStringLiteral("a"));
    TRMMemoView* summaryOnly = Memo(QStringLiteral("SummaryOnly"), 0, 2000, 1000, 1000, QStringLiteral("b"));
    TRMMemoView* sameKind = Memo(QStringLiteral("SameKind"), 0, 52000, 1000, 1000, QStringLiteral("c"));
    // A damaged file's height reaches past every band, however the sum of
    // top and height would wrap.
    TRMMemoView* tooTall =
        Memo(QStringLiteral("TooTall"), 0, 12000, 1000, std::numeric_limits<qint32>::max(), QStringLiteral("d"));
    // Only prepared, not built: ParentBand and the relative tops are looked at while the links
    // stand, before UnpreparePage() ends that state.
    page->PreparePage();
    EXPECT_NE(tooTall->ParentBand, title);
    EXPECT_NE(tooTall->ParentBand, summary);
    // Its top is still the design value, since no band took it. In 32 bits, 12000 plus the largest
    // height would wrap to a negative bottom edge, which would look as if it ended above the lower
    // edge of both bands.
    EXPECT_EQ(tooTall->nmTop(), 12000);
    EXPECT_EQ(inBoth->ParentBand, title);
    // The top has become an offset: 12000 on the page less the title's 10000.
    EXPECT_EQ(inBoth->nmTop(), 2000);
    EXPECT_EQ(summaryOnly->ParentBand, summary);
    EXPECT_EQ(sameKind->ParentBand, detail);
    EXPECT_TRUE(later->Objects.Items.empty());
    page->UnpreparePage();
}

// Headers and footers find their data band by place or by name; group
// headers pair with group footers from the outside in.
TEST_F(PageBuilding, HeadersFootersAndGroupsAreLinked)
{
    // The bands are deliberately not added from top to bottom: H3 comes after both group footers
    // but stands at 22000, between H2 and the data band. The links checked below follow the tops,
    // so H3 must still become the innermost group.
    TRMBand* orphanHeader = Band(Kind::rmbtHeader, QStringLiteral("OrphanHeader"), 900000, 1000);
    TRMBand* h1 = Band(Kind::rmbtGroupHeader, QStringLiteral("H1"), 10000, 1000);
    TRMBand* h2 = Band(Kind::rmbtGroupHeader, QStringLiteral("H2"), 20000, 1000);
    TRMBand* header = Band(Kind::rmbtHeader, QStringLiteral("Header"), 25000, 1000);
    TRMBand* master = Band(Kind::rmbtMasterData, QStringLiteral("Master"), 30000, 1000);
    TRMBand* detail = Band(Kind::rmbtDetailData, QStringLiteral("Detail"), 35000, 1000);
    TRMBand* f2 = Band(Kind::rmbtGroupFooter, QStringLiteral("F2"), 40000, 1000);
    TRMBand* f1 = Band(Kind::rmbtGroupFooter, QStringLiteral("F1"), 50000, 1000);
    TRMBand* h3 = Band(Kind::rmbtGroupHeader, QStringLiteral("H3"), 22000, 1000);
    TRMBand* footer = Band(Kind::rmbtFooter, QStringLiteral("Footer"), 60000, 1000);
    TRMBand* named = Band(Kind::rmbtFooter, QStringLiteral("Named"), 1000, 1000);
    // Written in lower case although the band is called Detail, so the lookup must ignore case.
    // Named stands at 1000, above all data bands, and place alone would not link it.
    named->SetDataBandName(QStringLiteral("detail"));
    TRMBand* orphanFooter = Band(Kind::rmbtFooter, QStringLiteral("OrphanFooter"), 0, 500);
    page->PreparePage();

    EXPECT_EQ(header->DataBand, master);
    EXPECT_EQ(master->HeaderBand, header);
    // OrphanHeader stands below both data bands and OrphanFooter above them, so neither has a data
    // band on the side it needs. Such a band keeps a null DataBand instead of taking one from the
    // wrong side.
    EXPECT_EQ(orphanHeader->DataBand, nullptr);
    EXPECT_EQ(named->DataBand, detail);
    // Detail at 35000 lies between Master and this footer, yet the footer goes to Master; Detail
    // already has Named as its footer by name.
    EXPECT_EQ(footer->DataBand, master);
    EXPECT_EQ(orphanFooter->DataBand, nullptr);

    // Pairing starts at the outside: the topmost header H1 takes the lowest footer F1, and H2
    // takes F2. H3 finds none left and gets an invisible footer of height 0, so a group header has
    // a footer to refer to after preparing even where the design has none.
    EXPECT_EQ(h1->FooterBand, f1);
    EXPECT_EQ(h2->FooterBand, f2);
    ASSERT_NE(h3->FooterBand, nullptr);
    EXPECT_FALSE(h3->FooterBand->Visible());
    EXPECT_EQ(h3->FooterBand->nmHeight(), 0);
    EXPECT_EQ(h3->FooterBand->HeaderBand, h3);

    // The groups hang on the master band as a list in both directions, from the outermost H1 to
    // the innermost H3, and their levels count from 0 along it.
    EXPECT_EQ(master->FirstGroup, h1);
    EXPECT_EQ(h1->NextGroup, h2);
    EXPECT_EQ(h2->NextGroup, h3);
    EXPECT_EQ(master->LastGroup, h3);
    EXPECT_EQ(h3->PrevGroup, h2);
    EXPECT_EQ(h2->DataBand, master);
    EXPECT_EQ((std::vector<int>{h1->Level, h2->Level, h3->Level}), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(h1->KeepPage_FirstTime);
    EXPECT_FALSE(h2->KeepPage_FirstTime);

    // Data bands count their levels from 1, separately from the groups, which start at 0. MaxLevel
    // is the deepest data level on the page, here the detail's 2.
    EXPECT_EQ(master->Level, 1);
    EXPECT_EQ(detail->MasterDataBand, master);
    EXPECT_EQ(detail->Level, 2);
    EXPECT_EQ(page->MaxLevel, 2);
    page->UnpreparePage();
}

// Three columns in a printable width of 190000 lose two gaps of 10000, and 170000 / 3 rounds down
// to 56666. The next column starts one width and one gap further, at 66666, and the third at
// 133332; Cell adds its own left of 1000 to each. Printed positions leave out the left margin, so
// the first caption stands at 0.
TEST_F(PageBuilding, ThreePageColumnsShareThePrintableWidthLessTheGaps)
{
    page->SetScreenPageSize(800, 400);
    const qint32 paper = RMFromPixels(800);
    // The right margin is calculated from the paper so that exactly 190000 remains between the
    // margins, whatever the pixel conversion gives.
    page->SetMargins(10000, 0, paper - 10000 - 190000, 0);
    page->SetColumnCount(3);
    page->SetmmColumnGap(10000);
    Band(Kind::rmbtColumnHeader, QStringLiteral("Columns"), 0, 5000);
    Memo(QStringLiteral("Caption"), 0, 0, 20000, 5000, QStringLiteral("Col"));
    TRMBand* row = Band(Kind::rmbtMasterData, QStringLiteral("Row"), 10000, 4000);
    Memo(QStringLiteral("Cell"), 1000, 10000, 20000, 4000, QStringLiteral("x"));
    report->OnManualBuild = [row](TRMReportPage* built) {
        // The first column's header is shown by hand; in later columns NewColumn() prints it. Four
        // rows in three columns force one new page, and the NewColumn() after the fourth row opens
        // a column that gets no row, which is why the dump ends with a lone caption at 66666.
        built->ShowBandByType(Kind::rmbtColumnHeader);
        for (int column = 0; column < 4; ++column) {
            built->ShowBandByName(QStringLiteral("ROW"));
            built->NewColumn(row);
        }
    };
    const QString dump = Build();
    EXPECT_EQ(page->mmColumnWidth, 56666);
    EXPECT_EQ(dump, QStringLiteral("page 1\n"
                                   "TRMMemoView Caption 0 0 20000 5000 Col\n"
                                   "TRMMemoView Cell 1000 5000 20000 4000 x\n"
                                   "TRMMemoView Caption 66666 0 20000 5000 Col\n"
                                   "TRMMemoView Cell 67666 5000 20000 4000 x\n"
                                   "TRMMemoView Caption 133332 0 20000 5000 Col\n"
                                   "TRMMemoView Cell 134332 5000 20000 4000 x\n"
                                   "page 2\n"
                                   "TRMMemoView Caption 0 0 20000 5000 Col\n"
                                   "TRMMemoView Cell 1000 5000 20000 4000 x\n"
                                   "TRMMemoView Caption 66666 0 20000 5000 Col\n"));
}

// A damaged file can hold any margins and gap: the column width and the
// next column's place stay within the coordinates' range instead of wrapping.
TEST_F(PageBuilding, ExtremeMarginsAndGapsKeepTheColumnsInRange)
{
    // Both limits are needed because the lowest value has no positive counterpart: subtracting
    // kMin as a margin already leaves the 32-bit range, even with the other margin at 0.
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    const qint64 paper = RMFromPixels(400);
    // Takes a 64-bit value, so the sums below are made in full and only their result is brought
    // back to the coordinates' range.
    const auto clamped = [](qint64 value) { return qint32(std::clamp<qint64>(value, kMin, kMax)); };
    struct Case {
        qint32 left, right;
        int columns;
        qint32 gap;
    } const cases[] = {
        {kMin, 0, 2, 1000},     // the width overflows upwards, the next column too
        {0, kMin, 3, kMax},     // the gaps' sum overflows, the width fits
        {kMax, kMax, 2, kMin},  // the margins' sum overflows downwards
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << each.left << ' ' << each.right << ' ' << each.columns << ' ' << each.gap);
        Fresh();
        page->SetMargins(each.left, 0, each.right, 0);
        page->SetColumnCount(each.columns);
        page->SetmmColumnGap(each.gap);
        TRMBand* row = Band(Kind::rmbtMasterData, QStringLiteral("Row"), 0, 4000);
        Memo(QStringLiteral("Cell"), 1000, 0, 20000, 4000, QStringLiteral("x"));
        // Set again in each round, because the lambda holds the band of this round's definition
        // and Fresh() has cleared the earlier one.
        report->OnManualBuild = [row](TRMReportPage* built) {
            built->ShowBandByName(QStringLiteral("Row"));
            built->NewColumn(row);
            built->ShowBandByName(QStringLiteral("Row"));
        };
        const QString dump = Build();
        // Repeats the expected calculation in 64 bits: paper and the margins widen through paper,
        // and the gaps' product through the qint64 factor. In 32 bits the expected value could
        // wrap in the same way as the one under test.
        const qint32 width = clamped((paper - each.left - each.right - qint64(each.columns - 1) * each.gap) /
                                     each.columns);
        EXPECT_EQ(page->mmColumnWidth, width);
        // The column's start is limited first and the cell's 1000 added after that, so the order
        // shows in the result. In the third case the width is negative and adding a gap of kMin
        // falls below the range, so the column starts at -2147483648 and the cell at -2147482648;
        // limiting just once at the end would give -2147483648 for the cell.
        const qint32 second = clamped(qint64(clamped(qint64(width) + each.gap)) + 1000);
        EXPECT_EQ(dump, QStringLiteral("page 1\n"
                                       "TRMMemoView Cell 1000 0 20000 4000 x\n"
                                       "TRMMemoView Cell %1 0 20000 4000 x\n")
                            .arg(second));
    }
}

// Both bands print straight below each other from the top of the page, the column footer too,
// which does not go to the bottom here. The first one's height places the second: the summary
// starts at 2000 below the footer, or the footer at 3000 below the summary.
TEST_F(PageBuilding, TheColumnFooterAndTheSummaryKeepTheirOrder)
{
    const struct {
        bool beforeSummary;
        QString dump;
    } rows[] = {
        {false, QStringLiteral("page 1\n"
                               "TRMMemoView FootText 0 0 1000 2000 foot\n"
                               "TRMMemoView SumText 0 2000 1000 3000 sum\n")},
        {true, QStringLiteral("page 1\n"
                              "TRMMemoView SumText 0 0 1000 3000 sum\n"
                              "TRMMemoView FootText 0 3000 1000 2000 foot\n")},
    };
    // The design positions stay the same in both rounds, with the summary above the column footer,
    // so just the footer's option can account for the changed order.
    for (const auto& row : rows) {
        Fresh();
        Band(Kind::rmbtReportSummary, QStringLiteral("Summary"), 0, 3000);
        Memo(QStringLiteral("SumText"), 0, 0, 1000, 3000, QStringLiteral("sum"));
        TRMBand* columnFooter = Band(Kind::rmbtColumnFooter, QStringLiteral("ColumnFooter"), 10000, 2000);
        Memo(QStringLiteral("FootText"), 0, 10000, 1000, 2000, QStringLiteral("foot"));
        columnFooter->SetPrintBeforeSummaryBand(row.beforeSummary);
        EXPECT_EQ(Build(), row.dump) << row.beforeSummary;
    }
}

// The second report page goes on where the first ended, unless the first
// filled its page to the bottom limit.
TEST_F(PageBuilding, APageOnThePreviousPageStartsANewOneWhenThatIsFull)
{
    // A title of exactly this height uses up the page. The memo in it is just 5000 high, so the
    // case also shows that the band's height decides where the next page goes on, not the text in
    // it.
    const qint32 pageHeight = RMFromPixels(400);
    const struct {
        qint32 firstHeight;
        QString dump;
    } rows[] = {
        {20000, QStringLiteral("page 1\n"
                               "TRMMemoView FirstText 0 0 1000 5000 one\n"
                               "TRMMemoView SecondText 0 20000 1000 5000 two\n")},
        {pageHeight, QStringLiteral("page 1\n"
                                    "TRMMemoView FirstText 0 0 1000 5000 one\n"
                                    "page 2\n"
                                    "TRMMemoView SecondText 0 0 1000 5000 two\n")},
    };
    for (const auto& row : rows) {
        Fresh();
        Band(Kind::rmbtReportTitle, QStringLiteral("First"), 0, row.firstHeight);
        Memo(QStringLiteral("FirstText"), 0, 0, 1000, 5000, QStringLiteral("one"));
        TRMReportPage* second = AddPage();
        // Read by Build() after the first page is finished: it then steps PageNo back and sets
        // AppendFlag, and the builder still has to start a new page if there is no room left.
        second->SetPrintToPrevPage(true);
        Band(second, Kind::rmbtReportTitle, QStringLiteral("Second"), 0, 5000);
        Memo(second, QStringLiteral("SecondText"), 0, 0, 1000, 5000, QStringLiteral("two"));
        EXPECT_EQ(Build(), row.dump) << row.firstHeight;
    }
}

// A page footer without PrintOnFirstPage stays off the report's first
// prepared page only, and prints at the page's bottom limit.
TEST_F(PageBuilding, ThePageFooterSkipsOnlyTheReportsFirstPage)
{
    // Two report pages with the same design tell the report's first page from a report page's
    // first page. The second report page starts on prepared page 2, and its footer prints there
    // although it is the first that page makes.
    TRMReportPage* second = AddPage();
    for (TRMReportPage* each : {page, second}) {
        TRMBand* footer = Band(each, Kind::rmbtPageFooter, QStringLiteral("Foot"), 0, 10000);
        footer->SetPrintOnFirstPage(false);
        // Prepared page 2 is also the last of the report, so the footer must be allowed on the
        // last page for the other option to be seen alone.
        footer->SetPrintOnLastPage(true);
        Memo(each, QStringLiteral("FootText"), 0, 0, 1000, 10000, QStringLiteral("foot"));
        Band(each, Kind::rmbtReportTitle, QStringLiteral("Title"), 20000, 5000);
        Memo(each, QStringLiteral("TitleText"), 0, 20000, 1000, 5000, QStringLiteral("title"));
    }
    // The footer ends at the lower edge of the page, so its top is the page height less its own
    // 10000, however little the title above it fills.
    const qint32 bottom = RMFromPixels(400) - 10000;
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView TitleText 0 0 1000 5000 title\n"
                                      "page 2\n"
                                      "TRMMemoView TitleText 0 0 1000 5000 title\n"
                                      "TRMMemoView FootText 0 %1 1000 10000 foot\n")
                           .arg(bottom));
}

// The handler refuses each band it is asked about. ShowBand() obeys it and prints nothing, while
// the calls by name and by type do not ask and print the title at 0 and at 5000. The name is found
// in any letter case; an unknown name and a null band print nothing and do not stop the build.
TEST_F(PageBuilding, ShowBandAsksTheReportAndTheOthersDoNot)
{
    TRMBand* title = Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 5000);
    Memo(QStringLiteral("TitleText"), 0, 0, 1000, 5000, QStringLiteral("t"));
    report->OnBeforePrintBand = [](TRMPersistent*, bool& print) { print = false; };
    // With this handler set, the page prints what the handler shows and nothing by itself, so the
    // dump holds no title beyond these calls.
    report->OnManualBuild = [title](TRMReportPage* built) {
        built->ShowBand(title);
        built->ShowBandByName(QStringLiteral("tItLe"));
        built->ShowBandByType(Kind::rmbtReportTitle);
        built->ShowBandByName(QStringLiteral("NoSuchBand"));
        built->ShowBand(nullptr);
    };
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView TitleText 0 0 1000 5000 t\n"
                                      "TRMMemoView TitleText 0 5000 1000 5000 t\n"));
}

// Every page is centred as it closes, the last one by the driver.
TEST_F(PageBuilding, CentringMovesTheContentIntoTheMiddleOfThePrintableArea)
{
    // The title's memo is a square of 100 pixels on a page of 400, which leaves 300 and puts it at
    // 150 along the centred axis. The other axis stays at 0.
    const qint32 px100 = RMFromPixels(100);
    const struct {
        bool horizontal, vertical;
        QString dump;
    } rows[] = {
        {true, false,
         QStringLiteral("page 1\nTRMMemoView A %1 0 %2 %2 a\npage 2\nTRMMemoView A %1 0 %2 %2 a\n")
             .arg(RMFromPixels(150))
             .arg(px100)},
        {false, true,
         QStringLiteral("page 1\nTRMMemoView A 0 %1 %2 %2 a\npage 2\nTRMMemoView A 0 %1 %2 %2 a\n")
             .arg(RMFromPixels(150))
             .arg(px100)},
    };
    for (const auto& row : rows) {
        Fresh();
        page->SetAutoHCenter(row.horizontal);
        page->SetAutoVCenter(row.vertical);
        Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, px100);
        Memo(QStringLiteral("A"), 0, 0, px100, px100, QStringLiteral("a"));
        report->OnManualBuild = [](TRMReportPage* built) {
            built->ShowBandByName(QStringLiteral("Title"));
            // Closes the first page, which is centred at that moment; the second page is centred
            // by the call at the end of Build(). Both ways must give the same place.
            built->NewPage();
            built->ShowBandByName(QStringLiteral("Title"));
        };
        EXPECT_EQ(Build(), row.dump) << row.horizontal;
    }
}

// The outline text is an expression, hence the inner quotes: 'Orders' evaluates to Orders. An
// entry joins its fields with character 1, and the second field is the index of the prepared page,
// 0 for the first report page and 1 for the second. Neither page has a band, so an empty page
// makes an entry as well.
TEST_F(PageBuilding, APageWithOutlineTextAddsAnEntryPerReportPage)
{
    TRMReportPage* second = AddPage();
    page->SetOutlineText(QStringLiteral("'Orders'"));
    second->SetOutlineText(QStringLiteral("'Totals'"));
    Build();
    const QString one(QChar(1));
    EXPECT_EQ(report->EndPages()->OutLines().Count(), 2);
    EXPECT_EQ(report->EndPages()->OutLines().Strings(0), QStringList({"Orders", "0", "0", "0"}).join(one));
    EXPECT_EQ(report->EndPages()->OutLines().Strings(1), QStringList({"Totals", "1", "0", "0"}).join(one));
}

// A fixed sub-report builds its page into pages of its own, which join the
// main pages at the sub-report's place; its second page makes a second
// main page.
TEST_F(PageBuilding, AFixedSubReportJoinsThePagesAtItsPlace)
{
    // The inner page starts at the view's corner, so InnerText prints at 20000 + 1000 and 30000.
    // The inner title uses 10000 of the view's height of 20000; the summary's 15000 no longer fit
    // and go to a second inner page. That one is joined to main page 2 at the same corner, giving
    // InnerSum 20000 and 30000.
    TRMReportPage* inner = AddPage();
    Band(inner, Kind::rmbtReportTitle, QStringLiteral("InnerTitle"), 0, 10000);
    Memo(inner, QStringLiteral("InnerText"), 1000, 0, 5000, 10000, QStringLiteral("in"));
    Band(inner, Kind::rmbtReportSummary, QStringLiteral("InnerSummary"), 20000, 15000);
    Memo(inner, QStringLiteral("InnerSum"), 0, 20000, 5000, 15000, QStringLiteral("sum"));
    Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 5000);
    Memo(QStringLiteral("Own"), 0, 0, 5000, 5000, QStringLiteral("own"));
    SubReport(TRMSubReportType::rmstFixed, 20000, 30000, 50000, 20000);
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView Own 0 0 5000 5000 own\n"
                                      "TRMMemoView InnerText 21000 30000 5000 10000 in\n"
                                      "page 2\n"
                                      "TRMMemoView InnerSum 20000 30000 5000 15000 sum\n"));
}

// A master band asking for the run-time filter shows the dialog; what the
// user confirms filters the rows, and the filter before it comes back
// after the build, also when the dialog was cancelled or refused.
TEST_F(PageBuilding, TheRunTimeFilterDialogFiltersTheMasterRows)
{
    // Answers in the user's place. It stores the text even when it reports a cancel, so the second
    // case shows that the return value decides and not what stands in the dialog.
    struct FakeDialog : TRMDBFilterDlg {
        explicit FakeDialog(bool ok, QString text) : ok(ok), text(std::move(text)) {}
        bool Execute() override
        {
            FFilter = text;
            return ok;
        }
        bool ok;
        QString text;
    };
    // The columns during and filteredDuring describe the dataset between preparing and
    // unpreparing. The third text is confirmed but is no complete condition, and the dataset must
    // then stay as it was, just as after a cancel.
    const struct {
        bool confirm;
        QString filter;
        QString during;
        bool filteredDuring;
    } rows[] = {
        {true, QStringLiteral("Name = 'bob'"), QStringLiteral("Name = 'bob'"), true},
        {false, QString(), QStringLiteral("Name = 'old'"), false},
        {true, QStringLiteral("Name = "), QStringLiteral("Name = 'old'"), false},
    };
    for (const auto& row : rows) {
        Fresh();
        // Declared before the wrapper that points to it, and the wrapper is deleted at the end of
        // the round, while this dataset still exists. Deleting it also frees the alias People for
        // the next round.
        platform::TDataSet rowsSource;
        rowsSource.FieldDefs() = {{QStringLiteral("Name"), platform::ftString, 20}};
        rowsSource.Open();
        // The filter text is set but filtering stays off, so a restore has two things to bring
        // back: the text and the switched-off state.
        rowsSource.SetFilter(QStringLiteral("Name = 'old'"));
        auto* wrapped = new TRMDBDataSet(window.get());
        wrapped->SetName(QStringLiteral("PeopleDS"));
        wrapped->SetAliasName(QStringLiteral("People"));
        wrapped->SetDataSet(&rowsSource);
        TRMBand* master = Band(Kind::rmbtMasterData, QStringLiteral("Master"), 0, 1000);
        master->SetDataSetName(QStringLiteral("People"));
        master->SetShowDBFilter(true);
        int shown = 0;
        // The factory is replaced for the whole program, and the lambda refers to locals of this
        // round, so the previous one must be put back before the round ends. The checks in between
        // are EXPECTs, which do not leave the function and so cannot skip that.
        const auto previous = RMSetDBFilterDlgFactory([&shown, &row] {
            ++shown;
            return std::make_unique<FakeDialog>(row.confirm, row.filter);
        });
        // Preparing shows the dialog and applies its filter; unpreparing restores the old one.
        // Build() would run both and hide the state in between.
        page->PreparePage();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(rowsSource.Filter(), row.during) << row.filter.toStdString();
        EXPECT_EQ(rowsSource.Filtered(), row.filteredDuring) << row.filter.toStdString();
        page->UnpreparePage();
        EXPECT_EQ(rowsSource.Filter(), QStringLiteral("Name = 'old'")) << row.filter.toStdString();
        EXPECT_FALSE(rowsSource.Filtered()) << row.filter.toStdString();
        RMSetDBFilterDlgFactory(previous);
        delete wrapped;
    }
}

// A memo that is one bracketed field knows its dataset and field.
TEST_F(PageBuilding, AMemoOfOneFieldIsBoundToIt)
{
    platform::TDataSet source;
    source.FieldDefs() = {{QStringLiteral("Name"), platform::ftString, 20}};
    auto* wrapped = new TRMDBDataSet(window.get());
    wrapped->SetName(QStringLiteral("PeopleDS"));
    wrapped->SetAliasName(QStringLiteral("People"));
    wrapped->SetDataSet(&source);
    // High enough to hold all the memos below, which are stacked in steps of 1000. The band's
    // dataset is also what lets a bare [Name] be found without naming People.
    TRMBand* master = Band(Kind::rmbtMasterData, QStringLiteral("Master"), 0, 100000);
    master->SetDataSetName(QStringLiteral("People"));
    // An empty field means the memo stays unbound and its dataset must be null as well. Text after
    // the closing bracket does not prevent binding, while a text-only memo, a name without
    // brackets, empty brackets and an unknown field do.
    const struct {
        QString text;
        bool textOnly;
        QString field;
    } rows[] = {
        {QStringLiteral("[Name]"), false, QStringLiteral("Name")},
        {QStringLiteral("[People.\"Name\"]"), false, QStringLiteral("Name")},
        {QStringLiteral("[Name] (ignored)"), false, QStringLiteral("Name")},
        {QStringLiteral("[Name]"), true, QString()},
        {QStringLiteral("Name"), false, QString()},
        {QStringLiteral("[]"), false, QString()},
        {QStringLiteral("[Missing]"), false, QString()},
    };
    std::vector<TRMMemoView*> memos;
    for (const auto& row : rows) {
        TRMMemoView* memo = Memo(QStringLiteral("M%1").arg(memos.size()), 0, 1000 * qint32(memos.size()), 1000, 1000,
                                 row.text);
        memo->SetTextOnly(row.textOnly);
        memos.push_back(memo);
    }
    page->PreparePage();
    for (size_t i = 0; i < memos.size(); ++i) {
        EXPECT_EQ(memos[i]->DataFieldName(), rows[i].field) << rows[i].text.toStdString();
        EXPECT_EQ(memos[i]->DataSet(), rows[i].field.isEmpty() ? nullptr : wrapped) << rows[i].text.toStdString();
    }
    page->UnpreparePage();
}

// The aggregates of footers and summaries register in the data band they
// count: a footer's own data band, a group footer's master, else each one.
TEST_F(PageBuilding, AggregatesRegisterForTheBandsTheyCount)
{
    // The expressions use SUM, COUNT and MAX, so the function library has to be registered before
    // the page is prepared; it is freed again at the end because the registration is not part of
    // the fixture.
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    TRMBand* master = Band(Kind::rmbtMasterData, QStringLiteral("Master"), 20000, 1000);
    TRMBand* detail = Band(Kind::rmbtDetailData, QStringLiteral("Detail"), 30000, 1000);
    Band(Kind::rmbtGroupHeader, QStringLiteral("Group"), 10000, 1000);
    // Linked by name, so the SUM in this footer belongs to Detail alone. The group footer counts
    // the master's rows, and the summary, which belongs to no data band, registers its MAX with
    // Master and with Detail.
    Band(Kind::rmbtFooter, QStringLiteral("DetailFooter"), 40000, 1000)->SetDataBandName(QStringLiteral("Detail"));
    Band(Kind::rmbtGroupFooter, QStringLiteral("GroupFooter"), 50000, 1000);
    Band(Kind::rmbtReportSummary, QStringLiteral("Summary"), 60000, 1000);
    Memo(QStringLiteral("F"), 0, 40000, 1000, 1000, QStringLiteral("[SUM([A])]"));
    Memo(QStringLiteral("G"), 0, 50000, 1000, 1000, QStringLiteral("[COUNT(Master)]"));
    Memo(QStringLiteral("S"), 0, 60000, 1000, 1000, QStringLiteral("[MAX([B])]"));
    page->PreparePage();
    // Preparing uses this flag while it collects the aggregates and must leave it off, or later
    // evaluation would go on registering instead of calculating.
    EXPECT_FALSE(report->InitAggregate);
    // Lists a band's registered aggregates as "showing band/counted band". A band without any may
    // have no list at all, which gives an empty text, and sorting makes the comparison independent
    // of the order of registration.
    const auto entries = [](TRMBand* band) {
        QStringList names;
        for (int i = 0; band->AggrValues != nullptr && i < band->AggrValues->Count(); ++i) {
            TRMAggregateName name;
            EXPECT_TRUE(TRMAggregateName::Parse(band->AggrValues->Items(i)->Name(), name));
            names << name.ShowingBand + QLatin1Char('/') + name.DataBand;
        }
        names.sort();
        return names.join(QLatin1Char(' '));
    };
    EXPECT_EQ(entries(master), QStringLiteral("GroupFooter/Master Summary/Master"));
    EXPECT_EQ(entries(detail), QStringLiteral("DetailFooter/Detail Summary/Detail"));
    page->UnpreparePage();
    RMFreeFunctionLibraries();
}

// A break forced while a keep-together block is open (a script's NewPage)
// takes what the block printed to the new page, below its header.
TEST_F(PageBuilding, AForcedBreakPlacesTheKeptContentOnTheNewPage)
{
    Band(Kind::rmbtPageHeader, QStringLiteral("Head"), 0, 2000);
    Memo(QStringLiteral("HeadText"), 0, 0, 1000, 2000, QStringLiteral("head"));
    for (const char* name : {"A", "B", "C"}) {
        // Gives the bands separate places from their letters: A at 10000, B at 20000 and C at
        // 30000, each with its memo at the same top.
        const qint32 top = 10000 * (1 + (name[0] - 'A'));
        Band(Kind::rmbtChild, QString::fromLatin1(name), top, 3000);
        Memo(QStringLiteral("%1Text").arg(QLatin1String(name)), 0, top, 1000, 3000, QString::fromLatin1(name));
    }
    // B is first printed under A at 3000 on page 1. The break comes before KeepEnd(), so B moves
    // to page 2 below the header, at 2000, and C follows at 5000; page 1 keeps just A, which was
    // printed before the block was opened.
    report->OnManualBuild = [](TRMReportPage* built) {
        built->ShowBandByName(QStringLiteral("A"));
        built->KeepBegin();
        built->ShowBandByName(QStringLiteral("B"));
        built->NewPage();
        built->ShowBandByName(QStringLiteral("C"));
        built->KeepEnd();
    };
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView AText 0 0 1000 3000 A\n"
                                      "page 2\n"
                                      "TRMMemoView HeadText 0 0 1000 2000 head\n"
                                      "TRMMemoView BText 0 2000 1000 3000 B\n"
                                      "TRMMemoView CText 0 5000 1000 3000 C\n"));
}

// Groups H1 above H2 and footers F2 above F1: H1 closes with F1 around
// every H2 group; a header with no data band below it prints nowhere.
TEST_F(PageBuilding, NestedGroupsPairHeadersWithFootersFromTheOutside)
{
    using platform::Variant;
    // The third row changes A but not B. The inner group must close and open again all the same,
    // because a new outer group restarts the groups inside it; otherwise "H2 y" would be missing
    // after "H1 2".
    zztest::MakeRowsDataset(window.get(), QStringLiteral("Rows"), QStringLiteral("Rows"),
                            {{{"A", Variant(1)}, {"B", Variant(QStringLiteral("x"))}},
                             {{"A", Variant(1)}, {"B", Variant(QStringLiteral("y"))}},
                             {{"A", Variant(2)}, {"B", Variant(QStringLiteral("y"))}}},
                            {QStringLiteral("A"), QStringLiteral("B")});
    const auto band = [this](Kind kind, const QString& name, qint32 top, const QString& text) {
        TRMBand* made = Band(kind, name, top, 1000);
        Memo(name + QStringLiteral("Text"), 0, top, 1000, 1000, text);
        return made;
    };
    band(Kind::rmbtGroupHeader, QStringLiteral("H1"), 10000, QStringLiteral("H1 [Rows.\"A\"]"))
        ->SetGroupCondition(QStringLiteral("[Rows.\"A\"]"));
    band(Kind::rmbtGroupHeader, QStringLiteral("H2"), 20000, QStringLiteral("H2 [Rows.\"B\"]"))
        ->SetGroupCondition(QStringLiteral("[Rows.\"B\"]"));
    band(Kind::rmbtMasterData, QStringLiteral("Row"), 30000, QStringLiteral("row"))
        ->SetDataSetName(QStringLiteral("Rows"));
    band(Kind::rmbtGroupFooter, QStringLiteral("F2"), 40000, QStringLiteral("F2"));
    band(Kind::rmbtGroupFooter, QStringLiteral("F1"), 50000, QStringLiteral("F1"));
    band(Kind::rmbtHeader, QStringLiteral("Orphan"), 60000, QStringLiteral("orphan"));
    // The text is the seventh word of a dump line, index 6, and everything after it. A line "page
    // 1" has no such word and leaves an empty entry, which is the reason for the comma at the
    // start of the expected list.
    QStringList texts;
    for (const QString& line : Build().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        texts << line.section(QLatin1Char(' '), 6);
    EXPECT_EQ(texts.join(QLatin1Char(',')),
              QStringLiteral(",H1 1,H2 x,row,F2,H2 y,row,F2,F1,H1 2,H2 y,row,F2,F1"));
}

// A child sub-report that runs over its page goes on on a new page below
// the parent page's header, and the parent goes on after it.
TEST_F(PageBuilding, AChildSubReportGoesOnBelowTheParentsHeader)
{
    // The two inner bands are 60000 high each. The first starts 2000 below the top of the parent's
    // title and ends at 62000, so the second would end at 122000, more than the page holds, and
    // breaks it. On page 2 the parent's header takes 5000, the inner summary goes to 65000, and
    // the parent's own summary continues there.
    TRMReportPage* inner = AddPage();
    Band(inner, Kind::rmbtReportTitle, QStringLiteral("InnerTitle"), 0, 60000);
    Memo(inner, QStringLiteral("InnerText"), 0, 0, 1000, 1000, QStringLiteral("in"));
    Band(inner, Kind::rmbtReportSummary, QStringLiteral("InnerSummary"), 70000, 60000);
    Memo(inner, QStringLiteral("InnerSum"), 0, 70000, 1000, 1000, QStringLiteral("sum"));
    // Kept off the first page, so the dump shows that the header on page 2 comes from the break
    // inside the sub-report.
    Band(Kind::rmbtPageHeader, QStringLiteral("Head"), 0, 5000)->SetPrintOnFirstPage(false);
    Memo(QStringLiteral("HeadText"), 0, 0, 1000, 5000, QStringLiteral("head"));
    Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 10000, 10000);
    Memo(QStringLiteral("TitleText"), 0, 10000, 1000, 1000, QStringLiteral("title"));
    // The view's height of 8000 does not limit the inner page, in contrast to a fixed sub-report;
    // just its offset in the title, 2000 to the right and 2000 down, is used for the inner
    // objects.
    SubReport(TRMSubReportType::rmstChild, 2000, 12000, 50000, 8000);
    Band(Kind::rmbtReportSummary, QStringLiteral("Summary"), 30000, 3000);
    Memo(QStringLiteral("SumText"), 0, 30000, 1000, 3000, QStringLiteral("end"));
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView TitleText 0 0 1000 1000 title\n"
                                      "TRMMemoView InnerText 2000 2000 1000 1000 in\n"
                                      "page 2\n"
                                      "TRMMemoView HeadText 0 0 1000 5000 head\n"
                                      "TRMMemoView InnerSum 2000 5000 1000 1000 sum\n"
                                      "TRMMemoView SumText 0 65000 1000 3000 end\n"));
}

// A child sub-report in a band borrows the page's header and footers: each
// page prints its page header, column footer and page footer once, where
// the page prints them, however far right the sub-report stands and
// however many pages it runs over.
TEST_F(PageBuilding, AChildSubReportLeavesOnePageFooterPerPageInItsPlace)
{
    using platform::Variant;
    // The datasets are made once for all cases: they belong to the window, while Fresh() clears
    // the report's definition.
    zztest::MakeRowsDataset(window.get(), QStringLiteral("One"), QStringLiteral("One"), {{{"N", Variant(1)}}},
                            {QStringLiteral("N")});
    zztest::MakeRowsDataset(window.get(), QStringLiteral("Two"), QStringLiteral("Two"),
                            {{{"N", Variant(1)}}, {{"N", Variant(2)}}}, {QStringLiteral("N")});
    const auto text = [this](TRMReportPage* on, Kind kind, const QString& name, qint32 top, qint32 height) {
        TRMBand* band = Band(on, kind, name, top, height);
        Memo(on, name + QStringLiteral("Text"), 0, top, 1000, 1000, name);
        return band;
    };
    struct TCase {
        const char* name;
        // The band running the sub-report: the title, or a data band over
        // this dataset.
        const char* runner;
        // The sub-report's page: a title 5000 high, or a title of 50000 and
        // a data band of 50000 over this dataset.
        const char* innerRows;
        // The header and footer memos in print order, joined with "|", each as prepared page, name
        // and left. The left must stay 0 although the sub-report stands at 50000, and a band
        // printed twice on a page would show as an extra entry.
        const char* expected;
    };
    // With an inner title and rows of 50000 each, one such band goes on a page beside the header
    // and the footers: one row gives two pages and two rows give three. The case with two outer
    // records runs the sub-report twice on one page, which must still end with a single set of
    // footers.
    const TCase cases[] = {
        {"fits in the title", "", "", "1 HeadText 0|1 ColFootText 0|1 FootText 0"},
        {"fits in each record", "Two", "", "1 HeadText 0|1 ColFootText 0|1 FootText 0"},
        {"runs over two pages", "One", "One",
         "1 HeadText 0|1 ColFootText 0|1 FootText 0|2 HeadText 0|2 ColFootText 0|2 FootText 0"},
        {"runs over three pages", "One", "Two",
         "1 HeadText 0|1 ColFootText 0|1 FootText 0|2 HeadText 0|2 ColFootText 0|2 FootText 0|"
         "3 HeadText 0|3 ColFootText 0|3 FootText 0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        TRMReportPage* inner = AddPage();
        const QString innerRows = QString::fromLatin1(c.innerRows);
        text(inner, Kind::rmbtReportTitle, QStringLiteral("In"), 0, innerRows.isEmpty() ? 5000 : 50000);
        if (!innerRows.isEmpty())
            text(inner, Kind::rmbtMasterData, QStringLiteral("InRow"), 60000, 50000)->SetDataSetName(innerRows);
        text(page, Kind::rmbtPageHeader, QStringLiteral("Head"), 0, 3000)->SetPrintOnFirstPage(true);
        const qint32 top = 5000;
        const QString runner = QString::fromLatin1(c.runner);
        // An empty runner chooses the title, which runs the sub-report once; a dataset name
        // chooses a master band, which runs it for each record. The band reaches from 5000 to
        // 15000 and so holds the view, which lies from 7000 to 13000.
        Band(runner.isEmpty() ? Kind::rmbtReportTitle : Kind::rmbtMasterData, QStringLiteral("Runner"), top, 10000)
            ->SetDataSetName(runner);
        SubReport(TRMSubReportType::rmstChild, 50000, top + 2000, 40000, 6000);
        text(page, Kind::rmbtColumnFooter, QStringLiteral("ColFoot"), 80000, 3000);
        text(page, Kind::rmbtPageFooter, QStringLiteral("Foot"), 95000, 5000);
        QStringList borrowed;
        QString pageNo;
        const QString dump = Build();
        // Reduces the dump to the borrowed bands: a "page" line sets the number for the lines
        // after it, and of an object line the name and the left are kept. The full dump is printed
        // only when the check fails.
        for (const QString& line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f[0] == QLatin1String("page"))
                pageNo = f[1];
            else if (f[1] == QLatin1String("HeadText") || f[1] == QLatin1String("ColFootText") ||
                     f[1] == QLatin1String("FootText"))
                borrowed << pageNo + QLatin1Char(' ') + f[1] + QLatin1Char(' ') + f[2];
        }
        EXPECT_EQ(borrowed.join(QLatin1Char('|')), QString::fromLatin1(c.expected)) << dump.toStdString();
    }
}

// A data row that does not fit breaks the page; the group header and the
// data header that ask to are printed again first, the group's before the
// band's.
TEST_F(PageBuilding, HeadersThatAskAreReprintedAfterABreak)
{
    using platform::Variant;
    // The group value is the same in all five rows, so the group never changes by itself; a second
    // group header in the dump can come only from the page break.
    std::vector<QHash<QString, Variant>> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({{"N", Variant(i)}, {"G", Variant(1)}});
    zztest::MakeRowsDataset(window.get(), QStringLiteral("Rows"), QStringLiteral("Rows"), rows,
                            {QStringLiteral("N"), QStringLiteral("G")});
    const auto band = [this](Kind kind, const QString& name, qint32 top, qint32 height, const QString& text) {
        TRMBand* made = Band(kind, name, top, height);
        Memo(name + QStringLiteral("Text"), 0, top, 1000, 1000, text);
        return made;
    };
    // The two headers take 5000, so the rows of 30000 stand at 5000, 35000 and 65000 and the third
    // ends at 95000. A fourth would end at 125000, past the page, so it moves to page 2 below both
    // reprinted headers. After row 5 the group footer follows at 65000, once, as the break did not
    // close the group.
    TRMBand* group = band(Kind::rmbtGroupHeader, QStringLiteral("Group"), 0, 2000, QStringLiteral("group"));
    group->SetGroupCondition(QStringLiteral("[Rows.\"G\"]"));
    group->SetReprintOnNewPage(true);
    band(Kind::rmbtHeader, QStringLiteral("Head"), 10000, 3000, QStringLiteral("head"))->SetReprintOnNewPage(true);
    band(Kind::rmbtMasterData, QStringLiteral("Row"), 20000, 30000, QStringLiteral("[Rows.\"N\"]"))
        ->SetDataSetName(QStringLiteral("Rows"));
    band(Kind::rmbtGroupFooter, QStringLiteral("GroupFoot"), 60000, 1000, QStringLiteral("end"));
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView GroupText 0 0 1000 1000 group\n"
                                      "TRMMemoView HeadText 0 2000 1000 1000 head\n"
                                      "TRMMemoView RowText 0 5000 1000 1000 1\n"
                                      "TRMMemoView RowText 0 35000 1000 1000 2\n"
                                      "TRMMemoView RowText 0 65000 1000 1000 3\n"
                                      "page 2\n"
                                      "TRMMemoView GroupText 0 0 1000 1000 group\n"
                                      "TRMMemoView HeadText 0 2000 1000 1000 head\n"
                                      "TRMMemoView RowText 0 5000 1000 1000 4\n"
                                      "TRMMemoView RowText 0 35000 1000 1000 5\n"
                                      "TRMMemoView GroupFootText 0 65000 1000 1000 end\n"));
}

} // namespace
