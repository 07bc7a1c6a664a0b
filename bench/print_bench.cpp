// Printing the orders list report (the shared orders benchmark's report,
// bench/orders beside the project) to a PDF file: 10,000 and 100,000 rows,
// that is 201 and 2,001 pages. Each print runs in a child process of this
// program: the child builds the report, resets its peak-memory mark, prints
// every page through the printer layer to one PDF file and reports the
// print's seconds and the peak resident memory while printing; the parent
// checks the file with the orders verifier (every id once, the total, the
// page labels). The floor, measured in the same run, is QPdfWriter drawing
// the same text runs at the same places on as many pages.
#include "child_process.h"
#include "orders_report.h"
#include "platform/printer_system.h"
#include "platform/sqlite_query.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/bands.h"
#include "vizadivive/model/datasets.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/preview_pages_base.h"
#include "vizadivive/model/report.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vizadivive;

// What the parent hands to a child: "rows;database;pdf;result file".
const char* const kChildVariable = "KELVORA_PRINT_BENCH_CHILD";

// A memory figure of /proc/self/status in KiB: "VmHWM" the peak resident
// memory since the mark was last reset, "VmRSS" the resident memory now.
// The child: builds, then prints and writes "seconds pages peak-KiB
// growth-KiB", the growth being the peak over the memory the built report
// held when printing began.
void RunChild(const QStringList& args)
{
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    fsInitializeScriptLanguages();
    frxEngineStartup();
    bench::PdfFilePrinterSystem system;
    frxSetPrinterSystem(&system);
    QString result = QStringLiteral("0 0 0 0");
    {
        const bench::OrdersReport orders(args.value(1));
        TfrxReport& report = orders.Report();
        report.SetShowProgress(false);
        if (report.PrepareReport()) {
            report.PrintOptions()->ShowDialog = false;
            report.PrintOptions()->PrnOutFileName = args.value(2);
            report.ReportOptions()->SetName(QStringLiteral("Orders list"));
            bench::ResetPeakMemory();
            const long before = bench::StatusKiB("VmRSS");
            QElapsedTimer timer;
            timer.start();
            const bool printed = report.PreviewPages()->Print();
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            if (printed)
                result = QStringLiteral("%1 %2 %3 %4")
                             .arg(seconds, 0, 'f', 6)
                             .arg(report.PreviewPages()->Count())
                             .arg(bench::StatusKiB("VmHWM"))
                             .arg(bench::StatusKiB("VmHWM") - before);
        }
    }
    frxSetPrinterSystem(nullptr);
    frxEngineShutdown();
    QFile out(args.value(3));
    if (out.open(QIODevice::WriteOnly))
        out.write(result.toUtf8());
    out.close();
}

struct ChildResult {
    bool ok = false;
    double seconds = 0;
    int pages = 0;
    double peakMiB = 0;
    double growthMiB = 0;
};

ChildResult SpawnChild(int rows, const QString& folder, const QString& pdf)
{
    ChildResult r;
    const QString resultFile = QDir(folder).filePath(QStringLiteral("print_result_%1.txt").arg(rows));
    QFile::remove(resultFile);
    const QString db = QDir(folder).filePath(QStringLiteral("orders_%1.db").arg(rows));
    if (!bench::RunChildBenchmark(kChildVariable, {QString::number(rows), db, pdf, resultFile}, "BM_PrintOrdersChild")
             .Exited)
        return r;
    const QStringList fields = QString::fromUtf8(bench::ReadAll(resultFile)).split(u' ');
    if (fields.size() < 4 || fields[1].toInt() == 0)
        return r;
    r.ok = true;
    r.seconds = fields[0].toDouble();
    r.pages = fields[1].toInt();
    r.peakMiB = fields[2].toDouble() / 1024.0;
    r.growthMiB = fields[3].toDouble() / 1024.0;
    return r;
}

void BM_PrintOrders(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString folder = bench::OrdersDataFolder(rows);
    if (folder.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    const QString pdf = QDir(folder).filePath(QStringLiteral("printed_%1.pdf").arg(rows));
    const QString floorPdf = QDir(folder).filePath(QStringLiteral("floor_%1.pdf").arg(rows));
    ChildResult r;
    double floor = 0;
    for (auto _ : state) {
        r = SpawnChild(rows, folder, pdf);
        if (!r.ok) {
            state.SkipWithError("the child's print failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        floor = bench::PdfWriterFloorSeconds(folder, rows, floorPdf);
    }
    if (!bench::VerifyOrdersPdf(pdf, folder, rows).accepted) {
        state.SkipWithError("the printed PDF does not hold the orders (verify_pdf.py)");
        return;
    }
    state.counters["pages"] = r.pages;
    state.counters["pages_per_s"] = r.pages / r.seconds;
    state.counters["print_peak_MiB"] = r.peakMiB;
    state.counters["print_growth_MiB"] = r.growthMiB;
    state.counters["floor_pages_per_s"] = floor > 0 ? r.pages / floor : 0;
    state.counters["x_floor"] = floor > 0 ? r.seconds / floor : 0;
    QFile::remove(pdf);
    QFile::remove(floorPdf);
}
BENCHMARK(BM_PrintOrders)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_PrintOrdersChild", RunChild);

} // namespace
