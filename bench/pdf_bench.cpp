// The headline, PDF half: the orders list report built and exported to PDF
// over N rows, N = 40 (one page), 1,000, 10,000 and 100,000 (2,001 pages). Each job runs in
// a child process of this program, so its peak memory is its own; the child
// times the build and the export apart, and the parent checks the file with
// the shared verify_pdf.py (every id once, the total, the page labels). The
// floor is measured in the same run: every row read from SQLite plus zlib
// level 6 over the same rows as text.
#include "child_process.h"
#include "orders_report.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script_languages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

using namespace vizadivive;

// What the parent hands to a child: "N;database;pdf;result file".
const char* const kChildVariable = "KELVORA_PDF_BENCH_CHILD";

// The child's job: writes "build-seconds export-seconds pages export-MiB"
// into the result file, the last being the export's peak above what the
// prepared report held (the peak is reset before the export).
void RunChild(const QStringList& args)
{
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    fsInitializeScriptLanguages();
    frxModelStartup();
    frxEngineStartup();
    frxExportsStartup();
    QString result = QStringLiteral("0 0 0 0");
    {
        QElapsedTimer timer;
        timer.start();
        const bench::OrdersReport orders(args.value(1));
        TfrxReport& report = orders.Report();
        const bool built = report.PrepareReport();
        const double build = double(timer.nsecsElapsed()) / 1e9;
        bench::ResetPeakMemory();
        const double prepared = bench::StatusMiB("VmRSS");
        timer.restart();
        auto pdf = TfrxPDFExport::CreateNoRegister();
        pdf->ShowDialog = false;
        pdf->ShowProgress = false;
        pdf->FileName = args.value(2);
        const bool exported = built && report.PreviewPages()->Export(pdf.get());
        const double exporting = double(timer.nsecsElapsed()) / 1e9;
        const double exportMiB = bench::StatusMiB("VmHWM") - prepared;
        if (exported)
            result = QStringLiteral("%1 %2 %3 %4")
                         .arg(build, 0, 'f', 6)
                         .arg(exporting, 0, 'f', 6)
                         .arg(report.PreviewPages()->Count())
                         .arg(exportMiB, 0, 'f', 1);
        frxEngineShutdown();
    }
    QFile out(args.value(3));
    if (out.open(QIODevice::WriteOnly))
        out.write(result.toUtf8());
}

void BM_PdfOrders(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString folder = bench::OrdersDataFolder(rows);
    if (folder.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    const QString pdf = QDir(folder).filePath(QStringLiteral("orders_%1.pdf").arg(rows));
    const QString resultFile = QDir(folder).filePath(QStringLiteral("pdf_result_%1.txt").arg(rows));
    double build = 0, exporting = 0, peak = 0, exportPeak = 0, floor = 0;
    int pages = 0;
    for (auto _ : state) {
        QFile::remove(resultFile);
        QFile::remove(pdf);
        const bench::ChildRun run =
            bench::RunChildBenchmark(kChildVariable,
                                     {QString::number(rows), bench::OrdersFile(folder, rows, "db"), pdf, resultFile},
                                     "BM_PdfOrdersChild/");
        const QStringList fields = QString::fromUtf8(bench::ReadAll(resultFile)).split(u' ');
        if (!run.Exited || fields.size() < 4 || fields[2].toInt() == 0) {
            state.SkipWithError("the child's build or export failed");
            return;
        }
        build = fields[0].toDouble();
        exporting = fields[1].toDouble();
        pages = fields[2].toInt();
        exportPeak = fields[3].toDouble();
        peak = run.PeakMiB;
        state.SetIterationTime(build + exporting);
        floor = bench::OrdersFloorSeconds(folder, rows);
    }
    // The file must hold every row, the total and the page labels.
    QProcess verify;
    verify.start(QStringLiteral("/usr/bin/python3"),
                 {QDir(bench::OrdersSourceFolder()).filePath(QStringLiteral("verify_pdf.py")), pdf,
                  QString::number(rows),
                  QString::fromLatin1(bench::ReadAll(bench::OrdersFile(folder, rows, "sum")).trimmed())});
    verify.waitForFinished(600000);
    if (verify.exitStatus() != QProcess::NormalExit || verify.exitCode() != 0) {
        const QByteArray message = "verify_pdf.py rejected the file: " + verify.readAllStandardOutput().trimmed();
        state.SkipWithError(message.constData());
        return;
    }
    state.counters["build_ms"] = build * 1000;
    state.counters["export_ms"] = exporting * 1000;
    state.counters["peak_MiB"] = peak;
    state.counters["export_peak_above_prepared_MiB"] = exportPeak;
    state.counters["pages"] = pages;
    state.counters["floor_ms"] = floor * 1000;
    state.counters["x_floor"] = floor > 0 ? (build + exporting) / floor : 0;
}
// 40 rows fit on one page: export_ms is then a one-page export in a fresh
// process, fonts loaded on first use included.
BENCHMARK(BM_PdfOrders)
    ->Arg(40)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_PdfOrdersChild", RunChild);

} // namespace
