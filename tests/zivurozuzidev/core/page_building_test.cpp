#include "platform/dataset.h"
#include "zivurozuzidev/core/bands.h"
#include "zivurozuzidev/core/datasets.h"
#include "zivurozuzidev/core/memo_view.h"
#include "zivurozuzidev/core/pages.h"
#include "zivurozuzidev/core/prepared_pages.h"
#include "zivurozuzidev/core/preview_services.h"
#include "zivurozuzidev/core/report.h"
#include "zivurozuzidev/core/simple_objects.h"

#include "prepared_dump.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

// Building report pages: bands sorted and linked, objects attached, the
// page loop, page and column breaks, each shown by the prepared pages it
// makes, also after they went through a prepared-report file.
namespace {

using namespace zivurozuzidev;
using Kind = TRMBandType;

class PageBuilding : public ::testing::Test {
protected:
    PageBuilding()
    {
        page = AddPage();
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
        report->SetFinalPass(true);
    }

    // A new definition: a build changes the one it ran on (the driver
    // reloads it afterwards).
    void Fresh()
    {
        report->Clear();
        report->EndPages()->Clear();
        report->PageNo = 0;
        report->AppendFlag = false;
        page = AddPage();
    }

    TRMReportPage* AddPage()
    {
        auto* added = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        added->SetScreenPageSize(400, 400);
        added->SetMargins(0, 0, 0, 0);
        return added;
    }

    TRMBand* Band(TRMReportPage* on, Kind kind, const QString& name, qint32 top, qint32 height)
    {
        auto* band = static_cast<TRMBand*>(on->AddObject(RMNewBand(kind)));
        band->SetName(name);
        band->SetnmTop(top);
        band->SetnmHeight(height);
        return band;
    }
    TRMBand* Band(Kind kind, const QString& name, qint32 top, qint32 height)
    {
        return Band(page, kind, name, top, height);
    }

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

    // Builds the report pages in order as the driver does (a page printing
    // on the previous one continues there) and dumps the prepared pages;
    // the dump after a prepared-report file must be the same.
    QString Build()
    {
        std::vector<TRMReportPage*> pages;
        for (int i = 0; i < report->Pages().Count(); ++i)
            if (auto* each = dynamic_cast<TRMReportPage*>(report->Pages().Pages(i)); each && !each->IsSubReportPage)
                pages.push_back(each);
        for (int i = 0; i < report->Pages().Count(); ++i)
            if (auto* each = dynamic_cast<TRMReportPage*>(report->Pages().Pages(i)))
                each->PreparePage();
        for (size_t i = 0; i < pages.size(); ++i) {
            report->CurrentPage = pages[i];
            pages[i]->BuildPage();
            if (i + 1 < pages.size() && pages[i + 1]->PrintToPrevPage()) {
                --report->PageNo;
                report->AppendFlag = true;
            } else {
                report->AppendFlag = false;
                report->PageNo = report->EndPages()->Count();
            }
        }
        for (int i = 0; i < report->Pages().Count(); ++i)
            if (auto* each = dynamic_cast<TRMReportPage*>(report->Pages().Pages(i)))
                each->UnpreparePage();
        const QString dump = zztest::DumpPreparedPages(report);
        EXPECT_EQ(zztest::DumpAfterFileRoundTrip(report), dump);
        return dump;
    }

    zztest::TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = nullptr;
};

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

TEST_F(PageBuilding, AnObjectBelongsToTheFirstBandThatHoldsIt)
{
    TRMBand* title = Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 10000, 20000);
    TRMBand* summary = Band(Kind::rmbtReportSummary, QStringLiteral("Summary"), 0, 40000);
    TRMBand* detail = Band(Kind::rmbtDetailData, QStringLiteral("DetailA"), 50000, 10000);
    TRMBand* later = Band(Kind::rmbtDetailData, QStringLiteral("DetailB"), 50000, 10000);
    TRMMemoView* inBoth = Memo(QStringLiteral("InBoth"), 0, 12000, 1000, 1000, QStringLiteral("a"));
    TRMMemoView* summaryOnly = Memo(QStringLiteral("SummaryOnly"), 0, 2000, 1000, 1000, QStringLiteral("b"));
    TRMMemoView* sameKind = Memo(QStringLiteral("SameKind"), 0, 52000, 1000, 1000, QStringLiteral("c"));
    page->PreparePage();
    EXPECT_EQ(inBoth->ParentBand, title);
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
    named->SetDataBandName(QStringLiteral("detail"));
    TRMBand* orphanFooter = Band(Kind::rmbtFooter, QStringLiteral("OrphanFooter"), 0, 500);
    page->PreparePage();

    EXPECT_EQ(header->DataBand, master);
    EXPECT_EQ(master->HeaderBand, header);
    EXPECT_EQ(orphanHeader->DataBand, nullptr);
    EXPECT_EQ(named->DataBand, detail);
    EXPECT_EQ(footer->DataBand, master);
    EXPECT_EQ(orphanFooter->DataBand, nullptr);

    EXPECT_EQ(h1->FooterBand, f1);
    EXPECT_EQ(h2->FooterBand, f2);
    ASSERT_NE(h3->FooterBand, nullptr);
    EXPECT_FALSE(h3->FooterBand->Visible());
    EXPECT_EQ(h3->FooterBand->nmHeight(), 0);
    EXPECT_EQ(h3->FooterBand->HeaderBand, h3);

    EXPECT_EQ(master->FirstGroup, h1);
    EXPECT_EQ(h1->NextGroup, h2);
    EXPECT_EQ(h2->NextGroup, h3);
    EXPECT_EQ(master->LastGroup, h3);
    EXPECT_EQ(h3->PrevGroup, h2);
    EXPECT_EQ(h2->DataBand, master);
    EXPECT_EQ((std::vector<int>{h1->Level, h2->Level, h3->Level}), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(h1->KeepPage_FirstTime);
    EXPECT_FALSE(h2->KeepPage_FirstTime);

    EXPECT_EQ(master->Level, 1);
    EXPECT_EQ(detail->MasterDataBand, master);
    EXPECT_EQ(detail->Level, 2);
    EXPECT_EQ(page->MaxLevel, 2);
    page->UnpreparePage();
}

TEST_F(PageBuilding, ThreePageColumnsShareThePrintableWidthLessTheGaps)
{
    page->SetScreenPageSize(800, 400);
    const qint32 paper = RMFromPixels(800);
    page->SetMargins(10000, 0, paper - 10000 - 190000, 0);
    page->SetColumnCount(3);
    page->SetmmColumnGap(10000);
    Band(Kind::rmbtColumnHeader, QStringLiteral("Columns"), 0, 5000);
    Memo(QStringLiteral("Caption"), 0, 0, 20000, 5000, QStringLiteral("Col"));
    TRMBand* row = Band(Kind::rmbtMasterData, QStringLiteral("Row"), 10000, 4000);
    Memo(QStringLiteral("Cell"), 1000, 10000, 20000, 4000, QStringLiteral("x"));
    report->OnManualBuild = [row](TRMReportPage* built) {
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
    TRMReportPage* second = AddPage();
    for (TRMReportPage* each : {page, second}) {
        TRMBand* footer = Band(each, Kind::rmbtPageFooter, QStringLiteral("Foot"), 0, 10000);
        footer->SetPrintOnFirstPage(false);
        footer->SetPrintOnLastPage(true);
        Memo(each, QStringLiteral("FootText"), 0, 0, 1000, 10000, QStringLiteral("foot"));
        Band(each, Kind::rmbtReportTitle, QStringLiteral("Title"), 20000, 5000);
        Memo(each, QStringLiteral("TitleText"), 0, 20000, 1000, 5000, QStringLiteral("title"));
    }
    const qint32 bottom = RMFromPixels(400) - 10000;
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView TitleText 0 0 1000 5000 title\n"
                                      "page 2\n"
                                      "TRMMemoView TitleText 0 0 1000 5000 title\n"
                                      "TRMMemoView FootText 0 %1 1000 10000 foot\n")
                           .arg(bottom));
}

TEST_F(PageBuilding, ShowBandAsksTheReportAndTheOthersDoNot)
{
    TRMBand* title = Band(Kind::rmbtReportTitle, QStringLiteral("Title"), 0, 5000);
    Memo(QStringLiteral("TitleText"), 0, 0, 1000, 5000, QStringLiteral("t"));
    report->OnBeforePrintBand = [](TRMPersistent*, bool& print) { print = false; };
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

} // namespace
