// The second engine's cross-tab matrix:
// - one million value sets in a scattered order into 1,000 rows by 100
//   columns, keys texts, rows and columns sorted: the same sets as the first
//   engine's BM_CrossAddValue (run both for the comparison);
// - a dataset-fed cross-tab of customer by city summing the amounts of the
//   orders data at 10,000 rows, filled and ended (totals and layout), rows
//   sorted or in arrival order, beside SQLite's group-by of the same sums
//   (the floor), with the process's peak resident memory during the build;
// - the same cross-tab on a report title built by the report engine into
//   prepared pages (sorted rows), pieces and cells printed, each build in a
//   process of its own, with the pages, the process's peak memory and the
//   same floor; the first engine's BM_CrossOrders builds and prints the same
//   data the same way;
// - the designer's picture of a 3 × 3 × 2 cross-tab drawn on a screen bitmap,
//   pictures per second.
#include "child_process.h"
#include "orders_report.h"
#include "platform/data/sqlite_query.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/core_startup.h"
#include "platform/graphics/bitmap.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace zivurozuzidev;
using platform::Variant;

class QuietPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

void Start()
{
    static const bool started = [] {
        platform::SetPromptService(std::make_unique<QuietPrompts>());
        zsLibraryAdaptersStartup();
        RMCoreStartup();
        RMObjectsStartup();
        return true;
    }();
    (void)started;
}

// A dataset-fed cross-tab of customer by city summing the amounts of the
// orders database at path, on a page of a report of its own.
struct TOrdersCross {
    explicit TOrdersCross(const QString& path)
    {
        connection.SetDatabase(path);
        query.SetSQL(QStringLiteral("select customer, city, amount from orders"));
        auto* orders = new TRMDBDataSet(&window);
        orders->SetName(QStringLiteral("OrdersData"));
        orders->SetAliasName(QStringLiteral("orders"));
        orders->SetDataSet(&query);
        report = new TRMReport(&window);
        page = static_cast<TRMReportPage*>(
            report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        cross = static_cast<TRMDBCrossView*>(page->AddObject(std::make_unique<TRMDBCrossView>()));
        cross->SetName(QStringLiteral("DBCross1"));
        cross->SetDataSetName(QStringLiteral("orders"));
        cross->SetRowLevel(1);
        cross->SetColumnLevel(1);
        cross->SetCellLevel(1);
        cross->RowFields()->SetText(QStringLiteral("customer"));
        cross->ColumnFields()->SetText(QStringLiteral("city"));
        cross->CellFields()->SetText(QStringLiteral("amount"));
    }

    platform::TComponent window{nullptr};
    platform::TSQLiteConnection connection;
    platform::TSQLiteQuery query{connection};
    TRMReport* report = nullptr;
    TRMReportPage* page = nullptr;
    TRMDBCrossView* cross = nullptr;
};

void BM_ZzCrossAddValue(benchmark::State& state)
{
    Start();
    constexpr int kRows = 1000;
    constexpr int kColumns = 100;
    constexpr int kCalls = 1'000'000;
    std::vector<TRMArrayVariant> rows, columns;
    for (int i = 0; i < kRows; ++i)
        rows.push_back({Variant(QStringLiteral("Customer %1").arg(i, 4, 10, QLatin1Char('0')))});
    for (int j = 0; j < kColumns; ++j)
        columns.push_back({Variant(QStringLiteral("City %1").arg(j, 3, 10, QLatin1Char('0')))});
    const TRMArrayVariant cells{Variant(12.5)};
    platform::TComponent window(nullptr);
    auto* report = new TRMReport(&window);
    TRMCustomPage* page =
        report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
    auto* cross = static_cast<TRMCrossView*>(page->AddObject(std::make_unique<TRMCrossView>()));
    cross->SetRowLevel(1);
    cross->SetColumnLevel(1);
    cross->SetCellLevel(1);
    cross->SetRowSort(0, TRMCrossSortOrder::rmcsAscending);
    cross->SetColumnSort(0, TRMCrossSortOrder::rmcsAscending);
    for (auto _ : state) {
        cross->BeginMatrix();
        for (int i = 0; i < kCalls; ++i)
            cross->AddValue(rows[size_t((qint64(i) * 7919) % kRows)],
                            columns[size_t((i * 31 + i / kRows) % kColumns)], cells);
        benchmark::DoNotOptimize(cross->RowCount());
    }
    state.counters["values_per_s"] = benchmark::Counter(double(kCalls), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows"] = cross->RowCount();
    state.counters["columns"] = cross->ColumnCount();
}
BENCHMARK(BM_ZzCrossAddValue)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_ZzCrossOrders(benchmark::State& state)
{
    Start();
    const QString database = bench::ZzOrdersDatabase(10000);
    if (database.isEmpty()) {
        state.SkipWithError("the orders data cannot be made");
        return;
    }
    const bool arrival = state.range(0) != 0;
    TOrdersCross orders(database);
    TRMDBCrossView* cross = orders.cross;
    platform::TSQLiteConnection& connection = orders.connection;
    cross->SetRowSort(0, arrival ? TRMCrossSortOrder::rmcsNone : TRMCrossSortOrder::rmcsAscending);
    double floorSeconds = 0;
    double peakMiB = 0;
    for (auto _ : state) {
        bench::ResetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        if (!cross->CanBuildMatrix()) {
            state.SkipWithError("the cross-tab cannot build");
            return;
        }
        cross->BeginMatrix();
        cross->FillMatrix();
        cross->EndMatrix();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        peakMiB = bench::StatusMiB("VmHWM");
        timer.restart();
        platform::TSQLiteQuery sums(connection);
        sums.SetSQL(QStringLiteral("select customer, city, sum(amount) from orders group by customer, city"));
        sums.Open();
        floorSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["rows"] = cross->RowCount();
    state.counters["columns"] = cross->ColumnCount();
    state.counters["floor_ms"] = floorSeconds * 1000;
    state.counters["peak_MiB"] = peakMiB;
}
BENCHMARK(BM_ZzCrossOrders)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("arrival")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

const char* const kPrintedChildVariable = "KELVORA_ZZ_CROSS_BENCH_CHILD";

// The child's build of the printed cross-tab: "seconds pages" into the
// result file.
void RunPrintedChild(const QStringList& args)
{
    Start();
    QString result = QStringLiteral("0 0");
    {
        TOrdersCross orders(args.value(0));
        TRMReport* report = orders.report;
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        // On a report title, so the engine builds and prints it.
        auto* title = static_cast<TRMBand*>(orders.page->AddObject(RMNewBand(TRMBandType::rmbtReportTitle)));
        title->SetnmHeight(10000);
        orders.cross->SetnmTop(2000);
        orders.cross->SetnmHeight(5000);
        orders.cross->SetRowSort(0, TRMCrossSortOrder::rmcsAscending);
        QElapsedTimer timer;
        timer.start();
        if (report->PrepareReport())
            result = QStringLiteral("%1 %2")
                         .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 6)
                         .arg(report->EndPages()->Count());
    }
    QFile out(args.value(1));
    if (out.open(QIODevice::WriteOnly))
        out.write(result.toUtf8());
}

const bool printedChildRegistered =
    bench::RegisterChildBenchmark(kPrintedChildVariable, "BM_ZzCrossOrdersPrintedChild", RunPrintedChild);

// Each build in a process of its own, as the first engine's BM_CrossOrders
// runs, so the peak memory is the build's alone and the two compare.
void BM_ZzCrossOrdersPrinted(benchmark::State& state)
{
    Start();
    const QString database = bench::ZzOrdersDatabase(int(state.range(0)));
    if (database.isEmpty()) {
        state.SkipWithError("the orders data cannot be made");
        return;
    }
    const QString resultFile = database + QStringLiteral(".printed.txt");
    QStringList fields;
    bench::ChildRun run;
    double floorSeconds = 0;
    for (auto _ : state) {
        QFile::remove(resultFile);
        run = bench::RunChildBenchmark(kPrintedChildVariable, {database, resultFile}, "BM_ZzCrossOrdersPrintedChild/");
        fields = QString::fromUtf8(bench::ReadAll(resultFile)).split(u' ');
        if (!run.Exited || fields.size() < 2 || fields[1].toInt() == 0) {
            state.SkipWithError("the report did not build");
            return;
        }
        state.SetIterationTime(fields[0].toDouble());
        platform::TSQLiteConnection connection;
        connection.SetDatabase(database);
        QElapsedTimer timer;
        timer.start();
        platform::TSQLiteQuery sums(connection);
        sums.SetSQL(QStringLiteral("select customer, city, sum(amount) from orders group by customer, city"));
        sums.Open();
        floorSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["pages"] = fields[1].toDouble();
    state.counters["floor_ms"] = floorSeconds * 1000;
    state.counters["peak_MiB"] = run.PeakMiB;
}
// 10,000 rows beside the first engine; 1,000 for a run under callgrind
// (--trace-children=yes).
BENCHMARK(BM_ZzCrossOrdersPrinted)
    ->Arg(10000)
    ->Arg(1000)
    ->ArgName("rows")
    ->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_ZzCrossPicture(benchmark::State& state)
{
    Start();
    platform::TComponent window(nullptr);
    auto* report = new TRMReport(&window);
    TRMCustomPage* page =
        report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
    auto* cross = static_cast<TRMCrossView*>(page->AddObject(std::make_unique<TRMCrossView>()));
    cross->SetName(QStringLiteral("Cross1"));
    cross->SetRowLevel(3);
    cross->SetColumnLevel(3);
    cross->SetCellLevel(2);
    platform::TBitmap bitmap;
    bitmap.SetSize(1200, 800);
    for (auto _ : state)
        cross->Draw(bitmap.Canvas());
    state.counters["pictures_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZzCrossPicture)->Unit(benchmark::kMillisecond);

} // namespace
