// A template's data walk: one SQLite table of 1,000,000 rows of five fields
// (integer, float, 20-character text, date-time, boolean), opened with every
// row fetched and walked through TfrxDBDataset with First/Next/Eof, each field
// read by name with GetValue. The floor is the same walk with the SQLite C
// API; the adapter's benchmark reports its time as a multiple of the floor
// ("x_floor", aim: at most 3) and the peak memory per row it added. The
// second engine's TRMDBDataSet walks the same rows beside it.
#include "child_process.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/model/data/datasets.h"
#include "zivurozuzidev/core/model/datasets.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

constexpr int kRows = 1000000;
const char* const kSelect = "select i, f, s, d, b from T";

// The database, made once per run in a temporary folder.
const QString& DatabasePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("walk.sdb"));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_exec(db, "create table T(i INTEGER, f FLOAT, s NVARCHAR(20), d DATETIME, b BOOLEAN)", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into T values(?, ?, ?, ?, ?)", -1, &insert, nullptr);
        for (int r = 0; r < kRows; ++r) {
            char text[21];
            std::snprintf(text, sizeof text, "row%017d", r);
            char date[20];
            std::snprintf(date, sizeof date, "2024-%02d-%02d %02d:%02d:%02d", 1 + r % 12, 1 + r % 28, r % 24, r % 60,
                          (r / 60) % 60);
            sqlite3_bind_int64(insert, 1, r);
            sqlite3_bind_double(insert, 2, r * 0.25);
            sqlite3_bind_text(insert, 3, text, 20, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, date, 19, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 5, r % 2);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

double floorSeconds = 0;

void BM_DataWalkSQLiteFloor(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(DatabasePath());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum += sqlite3_column_int64(stmt, 0);
            sum += qint64(sqlite3_column_double(stmt, 1));
            sum += sqlite3_column_bytes(stmt, 2) + (sqlite3_column_text(stmt, 2) != nullptr);
            sum += sqlite3_column_bytes(stmt, 3) + (sqlite3_column_text(stmt, 3) != nullptr);
            sum += sqlite3_column_int(stmt, 4);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (floorSeconds == 0 || seconds < floorSeconds)
            floorSeconds = seconds;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DataWalkSQLiteFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times walk over a query of the rows (the best of the iterations) against
// the floor, with the peak memory per row it added.
template <class Walk>
void TimeWalk(benchmark::State& state, Walk&& walk)
{
    const QString path = DatabasePath();
    double best = 0;
    double bytesPerRow = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const long before = bench::StatusKiB("VmRSS");
        bench::ResetPeakMemory();
        platform::TSQLiteConnection connection;
        connection.SetDatabase(path);
        platform::TSQLiteQuery query(connection);
        query.SetSQL(QString::fromLatin1(kSelect));
        benchmark::DoNotOptimize(walk(query));
        bytesPerRow = double(bench::StatusKiB("VmHWM") - before) * 1024 / kRows;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best == 0 || seconds < best)
            best = seconds;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    if (floorSeconds > 0)
        state.counters["x_floor"] = best / floorSeconds;
    state.counters["peak_bytes_per_row"] = bytesPerRow;
}

const QString kNames[] = {QStringLiteral("i"), QStringLiteral("f"), QStringLiteral("s"), QStringLiteral("d"),
                          QStringLiteral("b")};

void BM_DataWalkTfrxDBDataset(benchmark::State& state)
{
    TimeWalk(state, [](platform::TSQLiteQuery& query) {
        vizadivive::TfrxDBDataset data(nullptr);
        data.SetDataSet(&query);
        data.Initialize();
        qint64 count = 0;
        for (data.First(); !data.Eof(); data.Next())
            for (const QString& name : kNames)
                count += data.GetValue(name).VarType();
        data.Finalize();
        return count;
    });
}
BENCHMARK(BM_DataWalkTfrxDBDataset)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same walk through the second engine's report dataset.
void BM_DataWalkTRMDBDataSet(benchmark::State& state)
{
    TimeWalk(state, [](platform::TSQLiteQuery& query) {
        zivurozuzidev::TRMDBDataSet data(nullptr);
        data.SetDataSet(&query);
        data.Init();
        qint64 count = 0;
        for (data.First(); !data.Eof(); data.Next())
            for (const QString& name : kNames)
                count += data.GetFieldValue(name).VarType();
        data.Exit();
        return count;
    });
}
BENCHMARK(BM_DataWalkTRMDBDataSet)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
