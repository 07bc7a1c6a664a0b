#include "platform/data/sqlite_query.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/report.h"

#include "golden_image.h"
#include "printer_system_fake.h"
#include "zz_orders_report.h"
#include "test_support.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The orders list report (a page header with the title and the column
// captions, a 5-mm data band of five fields, a page footer with the page
// number and a summary with the total amount) built over 1,000 rows and
// printed to a PDF file, which the PDF tools and the benchmarks' own
// verifier judge, and whose first page matches its picture.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

constexpr int kRows = 1000;

TEST(OrdersPrint, TheOrdersReportPrintedToAPdfHoldsEveryRowItsTotalAndPageNumbers)
{
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    testsupport::FileWritingPrinterSystem system;
    system.destinations = {"Office"};
    system.defaultDestination = "Office";
    platform::PrinterCapabilities caps;
    caps.papers = {{"A4", QPageSize(QPageSize::A4)}};
    caps.dpiX = caps.dpiY = 300;
    caps.defaultPaper = QPageSize(QPageSize::A4);
    system.capabilities["Office"] = caps;
    system.margins = QMarginsF(0, 0, 0, 0);
    RMSetPrinterSystem(&system);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.pdf"));
    {
        zztest::TOrdersReport orders(kRows);
        orders.report->SetPrinterIndex(0);
        ASSERT_TRUE(orders.report->PrepareReport()) << orders.report->ErrorMsg().toStdString();
        ASSERT_GT(orders.report->EndPages()->Count(), 10);
        orders.report->ReportPrinter()->SetFileName(file);
        orders.report->PrintPreparedReport(QString(), 1, rmppAll, true);
        orders.report->ReportPrinter()->SetFileName(QString());
        EXPECT_TRUE(orders.report->ReportPrinter()->LastError().isEmpty());

        int exitCode = -1;
        const QString check = testsupport::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &exitCode);
        EXPECT_EQ(exitCode, 0) << check.toStdString();
        const QString verify = testsupport::RunTool(
            QStringLiteral("python3"),
            {QStringLiteral(KELVORA_SOURCE_DIR "/bench/orders/verify_pdf.py"), file, QString::number(kRows), orders.total},
            &exitCode);
        EXPECT_EQ(exitCode, 0) << verify.toStdString();
    }
    RMSetPrinterSystem(nullptr);
    RMFreeFunctionLibraries();

    int exitCode = -1;
    testsupport::RunTool(QStringLiteral("pdftoppm"),
                         {"-r", "40", "-f", "1", "-l", "1", "-png", file, dir.filePath(QStringLiteral("page"))}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    const QImage image = QImage(dir.filePath(QStringLiteral("page-01.png"))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(testsupport::MatchesGolden(image, QStringLiteral("zz_print/orders_page1"), 8));
}

// The footers of the prepared pages, one per page.
QStringList PageFooters(TRMReport& report)
{
    QStringList footers;
    for (int p = 0; p < report.EndPages()->Count(); ++p) {
        TRMEndPage* page = report.EndPages()->Pages(p);
        page->StreamToObjects(&report, false);
        for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
            if (const auto* view = static_cast<const TRMView*>(page->Page()->Objects(i));
                view->Name() == QStringLiteral("PageNo"))
                footers << view->Memo()->Text().trimmed();
        page->RemoveCachePage();
    }
    return footers;
}

// A report that prints its page count builds in two passes, with its own
// option left off: every page shows the count of that very build, also when
// the paper turned between two builds and the count changed.
TEST(OrdersPrint, EveryPageShowsThePageCountOfItsOwnBuild)
{
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    for (const char* name : {"_RM_TotalPages", "_rm_totalpages"}) {
        SCOPED_TRACE(name);
        zztest::TOrdersReport orders(150);
        auto* footer = dynamic_cast<TRMMemoView*>(orders.report->FindObject(QStringLiteral("PageNo")));
        ASSERT_NE(footer, nullptr);
        footer->Memo()->SetText(QStringLiteral("Page [_RM_Page] of [%1]").arg(QString::fromLatin1(name)));
        for (const TRMPrinterOrientation orientation : {rmpoPortrait, rmpoLandscape}) {
            // A build in two passes loads the report back afterwards: its
            // page is a new object each time.
            auto* page = dynamic_cast<TRMReportPage*>(orders.report->Pages().Pages(0));
            ASSERT_NE(page, nullptr);
            page->ChangePaper(9, 2100, 2970, RMDefaultBin, orientation);
            ASSERT_TRUE(orders.report->PrepareReport()) << orders.report->ErrorMsg().toStdString();
            const int count = orders.report->EndPages()->Count();
            ASSERT_GT(count, 2);
            QStringList expected;
            for (int page = 1; page <= count; ++page)
                expected << QStringLiteral("Page %1 of %2").arg(page).arg(count);
            EXPECT_EQ(PageFooters(*orders.report), expected) << "orientation " << int(orientation);
        }
        EXPECT_FALSE(orders.report->DoublePass()) << "the option stays as it was";
    }
    RMFreeFunctionLibraries();
}

} // namespace
