// The second engine's expressions over the orders of the shared benchmark
// (100,000 rows): the orders band's five bracketed expressions (id,
// customer, city, amount with two decimals, created as a date) formatted
// through TRMReport::GetFormattedValue per row, read through a TRMDBDataSet.
// Beside it the floor (the SQLite C API reading the rows, FormatFloat and
// FormatDateTime formatting them: aim within 4 times) and the peer (the first
// engine's Calc of the same five fields as BM_CalcField calls it, formatted
// alike: aim no slower),
// each as rows per second; and CalcOPZ of a band condition with two
// comparisons, in nanoseconds.
#include "orders_report.h"
#include "timing.h"

#include "platform/runtime/formatting.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/report.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kRows = 100000;

double floorSeconds = 0;

// The orders read through a TRMDBDataSet with the alias "orders", beside a
// report of the same owner.
struct ZzOrders {
    explicit ZzOrders(const QString& path)
    {
        connection.SetDatabase(path);
        query.SetSQL(QString::fromLatin1(bench::kOrdersQuery));
        orders->SetAliasName(QStringLiteral("orders"));
        orders->SetDataSet(&query);
    }
    platform::TSQLiteConnection connection;
    platform::TSQLiteQuery query{connection};
    platform::TComponent window{nullptr};
    zivurozuzidev::TRMDBDataSet* orders = new zivurozuzidev::TRMDBDataSet(&window);
    zivurozuzidev::TRMReport* report = new zivurozuzidev::TRMReport(&window);
};

// Runs walk over the rows once per iteration and reports the best wall time
// as rows per second, with its multiple of the floor; walk hands every text
// it makes to keep, and the start of the first row becomes the label, so
// the engines' texts can be compared.
template <class Walk>
double TimeRows(benchmark::State& state, Walk&& walk)
{
    const QString path = bench::ZzOrdersDatabase(kRows);
    if (path.isEmpty()) {
        state.SkipWithError("the orders generator was not found");
        return 0;
    }
    double best = 0;
    qint64 length = 0;
    QString firstRow;
    const auto keep = [&length, &firstRow](const QString& text) {
        length += text.size();
        if (firstRow.size() < 60)
            firstRow += text + QLatin1Char('|');
    };
    for (auto _ : state) {
        const double seconds = bench::Seconds([&] { walk(path, keep); });
        if (best == 0 || seconds < best)
            best = seconds;
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["rows_per_s"] = kRows / best;
    if (floorSeconds > 0)
        state.counters["x_floor"] = best / floorSeconds;
    state.SetLabel(firstRow.left(60).toStdString());
    return best;
}

void BM_ZzOrdersFloor(benchmark::State& state)
{
    floorSeconds = TimeRows(state, [](const QString& path, const auto& keep) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, bench::kOrdersQuery, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto text = [stmt](int column) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                         sqlite3_column_bytes(stmt, column));
            };
            const char* created = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4));
            int year = 0, month = 0, day = 0;
            std::sscanf(created, "%4d-%2d-%2d", &year, &month, &day);
            keep(platform::IntToStr(sqlite3_column_int64(stmt, 0)));
            keep(text(1));
            keep(text(2));
            keep(platform::FormatFloat(QStringLiteral("0.00"), sqlite3_column_double(stmt, 3)));
            keep(platform::FormatDateTime(QStringLiteral("yyyy/m/d"), platform::EncodeDate(year, month, day)));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    });
}
BENCHMARK(BM_ZzOrdersFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZzOrdersFormattedValues(benchmark::State& state)
{
    TimeRows(state, [](const QString& path, const auto& keep) {
        ZzOrders data(path);
        zivurozuzidev::TRMDBDataSet* orders = data.orders;
        orders->Init();
        QString text;
        for (orders->First(); !orders->Eof(); orders->Next()) {
            for (const QString& expression : bench::kZzOrdersExpressions) {
                data.report->GetFormattedValue(nullptr, expression, text);
                keep(text);
            }
        }
        orders->Exit();
    });
}
BENCHMARK(BM_ZzOrdersFormattedValues)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first engine's Calc of the same five fields, as BM_CalcField
// evaluates one: a report with its script prepared.
void BM_ZzOrdersCalcFieldPeer(benchmark::State& state)
{
    vizadivive::fsInitializeScriptLanguages();
    TimeRows(state, [](const QString& path, const auto& keep) {
        const QString fields[] = {QStringLiteral("orders.\"id\""), QStringLiteral("orders.\"customer\""),
                                  QStringLiteral("orders.\"city\""), QStringLiteral("orders.\"amount\""),
                                  QStringLiteral("orders.\"created\"")};
        platform::TSQLiteConnection connection;
        connection.SetDatabase(path);
        platform::TSQLiteQuery query(connection);
        query.SetSQL(QString::fromLatin1(bench::kOrdersQuery));
        vizadivive::TfrxDBDataset orders(nullptr);
        orders.SetUserName(QStringLiteral("orders"));
        orders.SetDataSet(&query);
        vizadivive::TfrxReport report(nullptr);
        report.EngineOptions()->SetSilentMode(true);
        report.DataSets().Add(&orders);
        report.ScriptText()->SetText(QStringLiteral("begin\r\nend."));
        report.PrepareScript();
        report.Script().Execute();
        orders.Initialize();
        for (orders.First(); !orders.Eof(); orders.Next()) {
            keep(platform::VarToStr(report.Calc(fields[0])));
            keep(platform::VarToStr(report.Calc(fields[1])));
            keep(platform::VarToStr(report.Calc(fields[2])));
            keep(platform::FormatFloat(QStringLiteral("0.00"), report.Calc(fields[3]).AsDouble()));
            keep(platform::FormatDateTime(QStringLiteral("yyyy/m/d"), report.Calc(fields[4]).AsDateTime()));
        }
        orders.Finalize();
    });
}
BENCHMARK(BM_ZzOrdersCalcFieldPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

// A band's print condition, compiled once, evaluated per row.
void BM_ZzCalcOPZCondition(benchmark::State& state)
{
    const QString path = bench::ZzOrdersDatabase(kRows);
    if (path.isEmpty()) {
        state.SkipWithError("the orders generator was not found");
        return;
    }
    ZzOrders data(path);
    zivurozuzidev::TRMDBDataSet* orders = data.orders;
    zivurozuzidev::TRMReport* report = data.report;
    const QString condition =
        report->Parser()->Str2OPZ(QStringLiteral("([orders.\"amount\"] > 500) and ([orders.\"city\"] <> 'Oslo')"));
    orders->Init();
    orders->First();
    qint64 held = 0;
    for (auto _ : state) {
        held += report->Parser()->CalcOPZ(condition).AsInteger();
        orders->Next();
        if (orders->Eof())
            orders->First();
    }
    orders->Exit();
    benchmark::DoNotOptimize(held);
}
BENCHMARK(BM_ZzCalcOPZCondition)->Unit(benchmark::kNanosecond);

} // namespace
