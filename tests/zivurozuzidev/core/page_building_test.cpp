#include "zivurozuzidev/core/bands.h"
#include "zivurozuzidev/core/memo_view.h"
#include "zivurozuzidev/core/pages.h"
#include "zivurozuzidev/core/prepared_pages.h"
#include "zivurozuzidev/core/report.h"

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
        page = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetScreenPageSize(400, 400);
        page->SetMargins(0, 0, 0, 0);
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
        report->SetFinalPass(true);
    }

    TRMBand* Band(Kind kind, const QString& name, qint32 top, qint32 height)
    {
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(kind)));
        band->SetName(name);
        band->SetnmTop(top);
        band->SetnmHeight(height);
        return band;
    }

    TRMMemoView* Memo(const QString& name, qint32 left, qint32 top, qint32 width, qint32 height, const QString& text)
    {
        auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(name);
        memo->SetnmLeft(left);
        memo->SetnmTop(top);
        memo->SetnmWidth(width);
        memo->SetnmHeight(height);
        memo->Memo()->SetText(text);
        return memo;
    }

    // Builds the page once as the driver does and dumps the pages; the
    // dump after a prepared-report file must be the same.
    QString Build()
    {
        page->PreparePage();
        page->BuildPage();
        page->UnpreparePage();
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
    Memo(QStringLiteral("Loose"), 5000, 30000, 10000, 5000, QStringLiteral("Loose"));
    EXPECT_EQ(Build(), QStringLiteral("page 1\n"
                                      "TRMMemoView TitleText 1000 2000 30000 5000 Title\n"
                                      "TRMMemoView Loose 5000 30000 10000 5000 Loose\n"
                                      "TRMMemoView SumText 0 21000 30000 5000 Sum\n"));
}

} // namespace
