// The cross-tab's figures: AddValue into a sorted matrix of 1,000 rows by
// 100 columns, and a dataset cross-tab of customer by city over the shared
// orders data (orders_10000: 10,000 customers by 20 cities, 200,000 cells
// with the totals) built into prepared pages, each build in a child process
// for its own peak memory, with rows sorted and with rows in order of
// arrival (whose search is linear in the rows). The floor is SQLite grouping
// the same sums, measured in the same run. The child checks that the grand
// total equals the sum gen_data.py wrote.
#include "child_process.h"
#include "orders_report.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/cross_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

using namespace vizadivive;
using platform::Variant;

const char* const kChildVariable = "KELVORA_CROSS_BENCH_CHILD";
constexpr int kOrdersRows = 10000;

// One million value sets in a scattered order into 1,000 rows by 100
// columns, each key a text, rows and columns sorted.
void BM_CrossAddValue(benchmark::State& state)
{
    bench::StartReportModules();
    constexpr int kRows = 1000;
    constexpr int kColumns = 100;
    constexpr int kCalls = 1'000'000;
    std::vector<std::vector<Variant>> rows, columns;
    for (int i = 0; i < kRows; ++i)
        rows.push_back({Variant(QStringLiteral("Customer %1").arg(i, 4, 10, QLatin1Char('0')))});
    for (int j = 0; j < kColumns; ++j)
        columns.push_back({Variant(QStringLiteral("City %1").arg(j, 3, 10, QLatin1Char('0')))});
    const std::vector<Variant> cells{Variant(12.5)};
    TfrxCrossView cross(nullptr);
    for (auto _ : state) {
        cross.BeginMatrix();
        for (int i = 0; i < kCalls; ++i)
            cross.AddValue(rows[size_t((qint64(i) * 7919) % kRows)], columns[size_t((i * 31 + i / kRows) % kColumns)],
                           cells);
        benchmark::DoNotOptimize(cross.RowCount());
    }
    state.counters["values_per_s"] = benchmark::Counter(double(kCalls), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows"] = cross.RowCount();
    state.counters["columns"] = cross.ColCount();
}
BENCHMARK(BM_CrossAddValue)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The child's build: "seconds pages cells grand-total-ok" into the result file.
void RunChild(const QStringList& args)
{
    bench::StartReportModules();
    const bool arrival = args.value(2) == QLatin1String("1");
    QString result = QStringLiteral("0 0 0 0");
    {
        QElapsedTimer timer;
        timer.start();
        platform::TSQLiteConnection connection;
        connection.SetDatabase(args.value(0));
        platform::TSQLiteQuery query(connection);
        query.SetSQL(QStringLiteral("select customer, city, amount from orders"));
        TfrxDBDataset orders(nullptr);
        orders.SetUserName(QStringLiteral("orders"));
        orders.SetDataSet(&query);
        TfrxReport report(nullptr);
        report.EngineOptions()->SetSilentMode(true);
        // The matrix stays for the check: the template is not reloaded after the run.
        report.EngineOptions()->SetDestroyForms(false);
        report.DataSets().Add(&orders);
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        auto* title = new TfrxReportTitle(page);
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetBounds(0, 0, 700, 20);
        auto* cross = new TfrxDBCrossView(title);
        cross->SetName(QStringLiteral("Cross1"));
        cross->SetBounds(0, 0, 20, 20);
        cross->SetDataSet(&orders);
        cross->RowFields()->Add(QStringLiteral("customer"));
        cross->ColumnFields()->Add(QStringLiteral("city"));
        cross->CellFields()->Add(QStringLiteral("amount"));
        cross->CellMemos()[0]->DisplayFormat()->SetKind(TfrxFormatKind::fkNumeric);
        cross->CellMemos()[0]->DisplayFormat()->SetFormatStr(QStringLiteral("%2.2f"));
        if (arrival)
            cross->SetRowSort(0, soNone);
        const bool built = report.PrepareReport();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const QString grand = QString::number(
            cross->GetValue(cross->RowCount() - 1, cross->ColCount() - 1, 0).AsDouble(), 'f', 2);
        const QString expected = QString::fromLatin1(bench::ReadAll(args.value(1)).trimmed());
        result = QStringLiteral("%1 %2 %3 %4")
                     .arg(seconds, 0, 'f', 6)
                     .arg(report.PreviewPages()->Count())
                     .arg(qint64(cross->RowCount()) * cross->ColCount())
                     .arg(built && grand == expected ? 1 : 0);
    }
    QFile out(args.value(3));
    if (out.open(QIODevice::WriteOnly))
        out.write(result.toUtf8());
}

// SQLite's sums of the same cells, by customer and by city, and in all.
double FloorSeconds(const QString& database)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(database);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    for (const char* sql : {"select customer, city, sum(amount) from orders group by customer, city",
                            "select customer, sum(amount) from orders group by customer",
                            "select city, sum(amount) from orders group by city", "select sum(amount) from orders"}) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        double checksum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            checksum += sqlite3_column_double(stmt, sqlite3_column_count(stmt) - 1);
        benchmark::DoNotOptimize(checksum);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_CrossOrders(benchmark::State& state)
{
    const bool arrival = state.range(0) != 0;
    const QString folder = bench::OrdersDataFolder(kOrdersRows);
    if (folder.isEmpty()) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    const QString database = bench::OrdersFile(folder, kOrdersRows, "db");
    const QString resultFile = QDir(folder).filePath(QStringLiteral("cross_result.txt"));
    QStringList fields;
    bench::ChildRun run;
    double floor = 0;
    for (auto _ : state) {
        QFile::remove(resultFile);
        run = bench::RunChildBenchmark(kChildVariable,
                                       {database, bench::OrdersFile(folder, kOrdersRows, "sum"),
                                        arrival ? QStringLiteral("1") : QStringLiteral("0"), resultFile},
                                       "BM_CrossOrdersChild/");
        fields = QString::fromUtf8(bench::ReadAll(resultFile)).split(u' ');
        if (!run.Exited || fields.size() < 4) {
            state.SkipWithError("the child build failed");
            return;
        }
        state.SetIterationTime(fields[0].toDouble());
        floor = FloorSeconds(database);
    }
    if (fields[3] != QLatin1String("1")) {
        state.SkipWithError("the grand total differs from the orders' sum");
        return;
    }
    const double seconds = fields[0].toDouble();
    state.counters["pages"] = fields[1].toDouble();
    state.counters["cells"] = fields[2].toDouble();
    state.counters["peak_MiB"] = run.PeakMiB;
    state.counters["floor_ms"] = floor * 1000;
    state.counters["x_floor"] = floor > 0 ? seconds / floor : 0;
}
BENCHMARK(BM_CrossOrders)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("rows_in_arrival_order")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_CrossOrdersChild", RunChild);

} // namespace
