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

#include "platform/formatting.h"
#include "platform/sqlite_query.h"
#include "vizadivive/model/datasets.h"
#include "vizadivive/model/report.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"
#include "zivurozuzidev/core/datasets.h"
#include "zivurozuzidev/core/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kRows = 100000;
const char* const kSelect = "select id, customer, city, amount, created from orders order by id";

// The orders with created as a date-time column, as a template's dataset
// declares it: made from the shared generator's file once, beside it in the
// orders data folder, and kept for later runs (the benchmark program leaves
// without running destructors, so a temporary folder would stay behind).
QString DatabasePath()
{
    static const QString path = []() -> QString {
        const QString folder = bench::OrdersDataFolder(kRows);
        if (folder.isEmpty())
            return {};
        const QString file = QDir(folder).filePath(QStringLiteral("zz_orders_%1.db").arg(kRows));
        if (QFileInfo::exists(file))
            return file;
        const QString building = file + QStringLiteral(".part");
        QFile::remove(building);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(building).constData(), &db);
        const QByteArray attach = "attach database '" + QFile::encodeName(bench::OrdersFile(folder, kRows, "db"))
            + "' as source";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "create table orders(id INTEGER, customer NVARCHAR(40), city NVARCHAR(40), amount FLOAT, "
                     "created DATETIME)",
                     nullptr, nullptr, nullptr);
        const int rc = sqlite3_exec(db,
                                    "insert into orders select id, customer, city, amount, created || ' 00:00:00' "
                                    "from source.orders",
                                    nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (rc != SQLITE_OK || !QFile::rename(building, file))
            return {};
        return file;
    }();
    return path;
}

const QString kExpressions[] = {
    QStringLiteral("orders.\"id\""),
    QStringLiteral("orders.\"customer\""),
    QStringLiteral("orders.\"city\""),
    QStringLiteral("orders.\"amount\" #N0.00"),
    QStringLiteral("orders.\"created\" #Dyyyy/m/d"),
};

double floorSeconds = 0;

void Report(benchmark::State& state, double best)
{
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["rows_per_s"] = kRows / best;
    if (floorSeconds > 0)
        state.counters["x_floor"] = best / floorSeconds;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ZzOrdersFloor(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(DatabasePath());
    if (path.isEmpty()) {
        state.SkipWithError("the orders generator was not found");
        return;
    }
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
        qint64 length = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto text = [stmt](int column) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                         sqlite3_column_bytes(stmt, column));
            };
            const char* created = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4));
            int year = 0, month = 0, day = 0;
            std::sscanf(created, "%4d-%2d-%2d", &year, &month, &day);
            length += platform::IntToStr(sqlite3_column_int64(stmt, 0)).size() + text(1).size() + text(2).size()
                + platform::FormatFloat(QStringLiteral("0.00"), sqlite3_column_double(stmt, 3)).size()
                + platform::FormatDateTime(QStringLiteral("yyyy/m/d"), platform::EncodeDate(year, month, day)).size();
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        benchmark::DoNotOptimize(length);
        const double seconds = Seconds(start);
        if (best == 0 || seconds < best)
            best = seconds;
    }
    floorSeconds = best;
    Report(state, best);
}
BENCHMARK(BM_ZzOrdersFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZzOrdersFormattedValues(benchmark::State& state)
{
    const QString path = DatabasePath();
    if (path.isEmpty()) {
        state.SkipWithError("the orders generator was not found");
        return;
    }
    double best = 0;
    QString firstRow;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        platform::TSQLiteConnection connection;
        connection.SetDatabase(path);
        platform::TSQLiteQuery query(connection);
        query.SetSQL(QString::fromLatin1(kSelect));
        platform::TComponent window(nullptr);
        auto* orders = new zivurozuzidev::TRMDBDataSet(&window);
        orders->SetAliasName(QStringLiteral("orders"));
        orders->SetDataSet(&query);
        auto* report = new zivurozuzidev::TRMReport(&window);
        orders->Init();
        qint64 length = 0;
        QString text;
        for (orders->First(); !orders->Eof(); orders->Next()) {
            for (const QString& expression : kExpressions) {
                report->GetFormattedValue(nullptr, expression, text);
                length += text.size();
                if (firstRow.size() < 60)
                    firstRow += text + QLatin1Char('|');
            }
        }
        orders->Exit();
        benchmark::DoNotOptimize(length);
        const double seconds = Seconds(start);
        if (best == 0 || seconds < best)
            best = seconds;
    }
    Report(state, best);
    state.SetLabel(firstRow.left(60).toStdString());
}
BENCHMARK(BM_ZzOrdersFormattedValues)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first engine's Calc of the same five fields, as BM_CalcField
// evaluates one: a report with its script prepared.
void BM_ZzOrdersCalcFieldPeer(benchmark::State& state)
{
    const QString path = DatabasePath();
    if (path.isEmpty()) {
        state.SkipWithError("the orders generator was not found");
        return;
    }
    const QString fields[] = {QStringLiteral("orders.\"id\""), QStringLiteral("orders.\"customer\""),
                              QStringLiteral("orders.\"city\""), QStringLiteral("orders.\"amount\""),
                              QStringLiteral("orders.\"created\"")};
    vizadivive::fsInitializeScriptLanguages();
    double best = 0;
    QString firstRow;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        platform::TSQLiteConnection connection;
        connection.SetDatabase(path);
        platform::TSQLiteQuery query(connection);
        query.SetSQL(QString::fromLatin1(kSelect));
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
        qint64 length = 0;
        for (orders.First(); !orders.Eof(); orders.Next()) {
            const QString texts[] = {
                platform::VarToStr(report.Calc(fields[0])),
                platform::VarToStr(report.Calc(fields[1])),
                platform::VarToStr(report.Calc(fields[2])),
                platform::FormatFloat(QStringLiteral("0.00"), report.Calc(fields[3]).AsDouble()),
                platform::FormatDateTime(QStringLiteral("yyyy/m/d"), report.Calc(fields[4]).AsDateTime()),
            };
            for (const QString& text : texts) {
                length += text.size();
                if (firstRow.size() < 60)
                    firstRow += text + QLatin1Char('|');
            }
        }
        orders.Finalize();
        benchmark::DoNotOptimize(length);
        const double seconds = Seconds(start);
        if (best == 0 || seconds < best)
            best = seconds;
    }
    Report(state, best);
    state.SetLabel(firstRow.left(60).toStdString());
}
BENCHMARK(BM_ZzOrdersCalcFieldPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

// A band's print condition, compiled once, evaluated per row.
void BM_ZzCalcOPZCondition(benchmark::State& state)
{
    const QString path = DatabasePath();
    if (path.isEmpty()) {
        state.SkipWithError("the orders generator was not found");
        return;
    }
    platform::TSQLiteConnection connection;
    connection.SetDatabase(path);
    platform::TSQLiteQuery query(connection);
    query.SetSQL(QString::fromLatin1(kSelect));
    platform::TComponent window(nullptr);
    auto* orders = new zivurozuzidev::TRMDBDataSet(&window);
    orders->SetAliasName(QStringLiteral("orders"));
    orders->SetDataSet(&query);
    auto* report = new zivurozuzidev::TRMReport(&window);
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
