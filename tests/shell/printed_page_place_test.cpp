#include "platform/runtime/scope_guards.h"
#include "printer_system_fake.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zz_output_fixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

// A report of several pages printed to a file through either engine's real
// print path: every page puts its text where the first page does, and where
// the page itself says, whatever margins the printer cannot print on. What
// one page did to the painter (a move by the margins among it) must not
// carry over to the next.
namespace {

// Where each page's word "Mark" begins, in points from the paper's corner,
// as pdftotext finds it.
QList<QPointF> MarkPlaces(const QString& pdf)
{
    const QString boxes = testsupport::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<QPointF> places;
    for (const QString& page : boxes.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Mark</word>"));
        const QRegularExpressionMatch match = word.match(page);
        places << (match.hasMatch() ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble())
                                    : QPointF(-1, -1));
    }
    return places;
}

constexpr int kPages = 3;

// One way of printing: writes the report's pages to printed, and to
// reference the place the text belongs (the first page of an output that
// does not go through a printer with margins).
struct PrintPath {
    const char* name;
    // The printer's unprintable margins in millimetres; none: no printer is
    // installed and the program's own virtual printer prints.
    std::optional<QMarginsF> margins;
    std::function<void(const QString& printed, const QString& reference, testsupport::FileWritingPrinterSystem& system)>
        run;
};

// Three pages, each a data row holding "Mark" at the same place; printed
// through Print as the preview's print button does, and exported as PDF for
// the reference.
void FirstEngine(const QString& printed, const QString& reference, testsupport::FileWritingPrinterSystem& system)
{
    using namespace vizadivive;
    frxSetPrinterSystem(&system);
    const platform::TScopeExit restore([] { frxSetPrinterSystem(nullptr); });
    TfrxReport report(nullptr);
    report.SetShowProgress(false);
    report.EngineOptions()->SetSilentMode(true);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetPaperSize(9);
    auto* data = new TfrxMasterData(page);
    data->SetName(QStringLiteral("Data"));
    data->SetBounds(0, 0, 600, 900);
    data->SetRowCount(kPages);
    auto* memo = new TfrxMemoView(data);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(40, 30, 200, 24);
    memo->SetText(QStringLiteral("Mark"));
    ASSERT_TRUE(report.PrepareReport(true));
    ASSERT_EQ(report.PreviewPages()->Count(), kPages);
    report.PrintOptions()->ShowDialog = false;
    report.PrintOptions()->PrnOutFileName = printed;
    ASSERT_TRUE(report.Print());
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->FileName = reference;
    ASSERT_TRUE(report.Export(pdf.get()));
}

// Three prepared pages, each holding "Mark" at the same place; printed to
// the file as the print dialog's file choice does. Its PDF export is a
// picture of each page, so the reference is the same print on a printer
// without margins.
void SecondEngine(const QString& printed, const QString& reference, testsupport::FileWritingPrinterSystem& system)
{
    using namespace zivurozuzidev;
    RMSetPrinterSystem(&system);
    const platform::TScopeExit restore([] { RMSetPrinterSystem(nullptr); });
    const auto print = [](const QString& file) {
        zztest::TOutputFixture fixture;
        fixture.report->SetPrinterIndex(0);
        fixture.report->SetShowProgress(false);
        for (int i = 0; i < kPages; ++i)
            fixture.AddPage({QStringLiteral("Mark")});
        fixture.report->ReportPrinter()->SetFileName(file);
        fixture.report->PrintPreparedReport(QString(), 1, rmppAll, true);
        fixture.report->ReportPrinter()->SetFileName(QString());
    };
    print(printed);
    const QMarginsF margins = system.margins;
    system.margins = QMarginsF();
    print(reference);
    system.margins = margins;
}

const PrintPath kPaths[] = {
    {"first engine, a printer with margins", QMarginsF(5, 5, 5, 5), FirstEngine},
    {"first engine, the virtual printer", std::nullopt, FirstEngine},
    {"second engine, a printer with margins", QMarginsF(5, 5, 5, 5), SecondEngine},
};

class PrintedPagePlace : public ::testing::TestWithParam<PrintPath> {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }
};

TEST_P(PrintedPagePlace, EveryPagePrintsWhereTheFirstDoesAndWhereThePageSays)
{
    const PrintPath& path = GetParam();
    testsupport::FileWritingPrinterSystem system;
    if (path.margins) {
        system.AddA4Printer(QStringLiteral("Office"), 300);
        system.margins = *path.margins;
    }
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
    path.run(printed, reference, system);
    if (HasFatalFailure())
        return;
    int exitCode = -1;
    const QString check = testsupport::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), printed}, &exitCode);
    ASSERT_EQ(exitCode, 0) << check.toStdString();

    const QList<QPointF> places = MarkPlaces(printed);
    const QList<QPointF> expected = MarkPlaces(reference);
    ASSERT_EQ(places.size(), kPages);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_GE(expected[0].x(), 0) << "the reference shows the text";
    for (int i = 0; i < kPages; ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i + 1);
        EXPECT_NEAR(places[i].x(), expected[0].x(), 1.0);
        EXPECT_NEAR(places[i].y(), expected[0].y(), 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, PrintedPagePlace, ::testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<PrintPath>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

} // namespace
