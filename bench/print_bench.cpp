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

// A spooler with one A4 printer whose jobs all go to files.
class FilePrinterSystem : public platform::PrinterSystem {
public:
    QList<QString> Destinations() const override { return {QStringLiteral("PDF")}; }
    QString DefaultDestination() const override { return QStringLiteral("PDF"); }
    platform::PrinterCapabilities Capabilities(const QString&) const override
    {
        platform::PrinterCapabilities caps;
        caps.papers = {{QStringLiteral("A4"), QPageSize(QPageSize::A4)}};
        caps.dpiX = caps.dpiY = 600;
        caps.defaultPaper = QPageSize(QPageSize::A4);
        return caps;
    }
    QMarginsF PrintableMargins(const QString&, const QPageSize&, QPageLayout::Orientation) const override
    {
        return {};
    }
    std::unique_ptr<platform::PrintJob> StartJob(const QString& destination, int dpi,
                                                 const platform::PrintJobSettings& settings) override
    {
        return platform::SystemPrinters().StartJob(destination, dpi, settings);
    }
    bool SubmitRawJob(const QString&, const QString&, const QByteArray&, QString&) override { return false; }
};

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
    FilePrinterSystem system;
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

// The same text runs drawn straight with QPdfWriter at the report's places:
// 50 rows a page under the title and captions, the page label at the foot.
double FloorSeconds(const QString& folder, int rows, const QString& pdf)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("orders_%1.db").arg(rows)));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, bench::kOrdersQuery, -1, &stmt, nullptr);
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8);
    QFont title = font;
    title.setPointSizeF(14);
    title.setBold(true);
    const double px = 600.0 / 96;
    const double left = 10 * fr01cm;
    const auto x = [&](int column) { return int((left + bench::kOrdersColumnsMm[column] * fr01cm) * px); };
    int page = 0;
    int row = 50;
    const auto startPage = [&] {
        if (page > 0) {
            painter.setFont(font);
            painter.drawText(x(4), int((left + 40 * fr01cm + 5 * fr01cm) * px), QStringLiteral("Page %1").arg(page));
            writer.newPage();
        }
        ++page;
        row = 0;
        painter.setFont(title);
        painter.drawText(x(0), int((left + 6 * fr01cm) * px), QStringLiteral("Orders list"));
        painter.setFont(font);
        const char* captions[] = {"Id", "Customer", "City", "Amount", "Created"};
        for (int c = 0; c < 5; ++c)
            painter.drawText(x(c), int((left + 14 * fr01cm) * px), QString::fromLatin1(captions[c]));
    };
    painter.setFont(font);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (row == 50)
            startPage();
        const int y = int((left + 20 * fr01cm + row * 5 * fr01cm + 4 * fr01cm) * px);
        for (int c = 0; c < 5; ++c) {
            const QString text = c == 3 ? QString::number(sqlite3_column_double(stmt, c), 'f', 2)
                                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            painter.drawText(x(c), y, text);
        }
        ++row;
    }
    startPage();
    painter.drawText(x(0), int((left + 6 * fr01cm) * px), QStringLiteral("Total amount"));
    painter.end();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return double(timer.nsecsElapsed()) / 1e9;
}

// Runs the orders verifier on the printed file: true when it accepts it.
bool Verified(const QString& pdf, const QString& folder, int rows)
{
    const QString orders = bench::OrdersSourceFolder();
    if (orders.isEmpty())
        return false;
    const QString sum = QString::fromLatin1(bench::ReadAll(QDir(folder).filePath(QStringLiteral("orders_%1.sum").arg(rows)))).trimmed();
    QProcess verify;
    verify.start(QStringLiteral("python3"),
                 {QDir(orders).filePath(QStringLiteral("verify_pdf.py")), pdf, QString::number(rows), sum});
    verify.waitForFinished(-1);
    return verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0;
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
        floor = FloorSeconds(folder, rows, floorPdf);
    }
    if (!Verified(pdf, folder, rows)) {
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
