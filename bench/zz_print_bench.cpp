// Printing the second engine's orders list report to a PDF file: 10,000 and
// 100,000 rows. Each print runs in a child process of this program: the child
// builds the report, resets its peak-memory mark, prints every page through
// the printer layer to one PDF file and reports the print's seconds and the
// peak resident memory while printing; the parent runs the orders verifier
// on the file. Beside it: the QPdfWriter floor (the same text runs drawn
// straight) and the first engine's print of the same report
// (BM_PrintOrders in print_bench.cpp).
#include "child_process.h"
#include "orders_report.h"

#include "zivurozuzidev/core/function_library.h"
#include "zivurozuzidev/core/prepared_pages.h"
#include "zivurozuzidev/core/printers.h"
#include "zivurozuzidev/core/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace zivurozuzidev;

// What the parent hands to a child: "rows;database;pdf;result file".
const char* const kChildVariable = "KELVORA_ZZ_PRINT_BENCH_CHILD";

// The child: builds, then prints and writes "seconds pages peak-KiB
// growth-KiB", the growth being the peak over the memory the built report
// held when printing began.
void RunChild(const QStringList& args)
{
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    bench::PdfFilePrinterSystem system;
    RMSetPrinterSystem(&system);
    QString result = QStringLiteral("0 0 0 0");
    {
        const bench::ZzOrdersReport orders(args.value(1));
        TRMReport& report = orders.Report();
        report.SetPrinterIndex(0);
        if (report.PrepareReport()) {
            report.ReportPrinter()->SetFileName(args.value(2));
            bench::ResetPeakMemory();
            const long before = bench::StatusKiB("VmRSS");
            QElapsedTimer timer;
            timer.start();
            report.PrintPreparedReport(QString(), 1, rmppAll, true);
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            if (report.ReportPrinter()->LastError().isEmpty())
                result = QStringLiteral("%1 %2 %3 %4")
                             .arg(seconds, 0, 'f', 6)
                             .arg(report.EndPages()->Count())
                             .arg(bench::StatusKiB("VmHWM"))
                             .arg(bench::StatusKiB("VmHWM") - before);
        }
    }
    RMSetPrinterSystem(nullptr);
    RMFreeFunctionLibraries();
    QFile out(args.value(3));
    if (out.open(QIODevice::WriteOnly))
        out.write(result.toUtf8());
}

void BM_ZzPrintOrders(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString folder = bench::OrdersDataFolder(rows);
    const QString database = bench::ZzOrdersDatabase(rows);
    if (folder.isEmpty() || database.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    const QString pdf = QDir(folder).filePath(QStringLiteral("zz_printed_%1.pdf").arg(rows));
    const QString floorPdf = QDir(folder).filePath(QStringLiteral("zz_floor_%1.pdf").arg(rows));
    const QString resultFile = QDir(folder).filePath(QStringLiteral("zz_print_result_%1.txt").arg(rows));
    double seconds = 0;
    int pages = 0;
    double peakMiB = 0;
    double growthMiB = 0;
    double floor = 0;
    for (auto _ : state) {
        QFile::remove(resultFile);
        const bool exited = bench::RunChildBenchmark(kChildVariable, {QString::number(rows), database, pdf, resultFile},
                                                     "BM_ZzPrintOrdersChild")
                                .Exited;
        const QStringList fields = QString::fromUtf8(bench::ReadAll(resultFile)).split(u' ');
        if (!exited || fields.size() < 4 || fields[1].toInt() == 0) {
            state.SkipWithError("the child's print failed");
            return;
        }
        seconds = fields[0].toDouble();
        pages = fields[1].toInt();
        peakMiB = fields[2].toDouble() / 1024.0;
        growthMiB = fields[3].toDouble() / 1024.0;
        state.SetIterationTime(seconds);
        floor = bench::PdfWriterFloorSeconds(folder, rows, floorPdf);
    }
    // The verifier's verdict is a figure of its own: the rows and page
    // labels are checked whole, and its line says what it found.
    const bench::OrdersVerdict verdict = bench::VerifyOrdersPdf(pdf, folder, rows);
    state.SetLabel(verdict.line.toStdString());
    state.counters["verified"] = verdict.accepted ? 1 : 0;
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = pages / seconds;
    state.counters["print_peak_MiB"] = peakMiB;
    state.counters["print_growth_MiB"] = growthMiB;
    state.counters["floor_pages_per_s"] = floor > 0 ? pages / floor : 0;
    state.counters["x_floor"] = floor > 0 ? seconds / floor : 0;
    QFile::remove(pdf);
    QFile::remove(floorPdf);
}
BENCHMARK(BM_ZzPrintOrders)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_ZzPrintOrdersChild", RunChild);

} // namespace
