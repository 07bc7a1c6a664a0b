// A report script walking the 100,000-row orders query through the Db unit
// and summing FieldByName('amount').AsFloat, in rows per second, beside the
// same walk in C++ through TDataSet (its floor). The sum is checked against
// orders_N.sum: a wrong one fails the run. The dataset walks of
// dataset_bench.cpp run beside it for the multiples of their floor:
//   kelvora_bench --benchmark_filter='BM_ZsScriptDbWalk|BM_DataWalk'
#include "orders_report.h"
#include "platform/data/sqlite_query.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using platform::Variant;

constexpr int kRows = 100000;

const char* const kWalk = "program Walk;\nvar Sum: Double;\nbegin\n  Sum := 0;\n  orders.First;\n"
                          "  while not orders.EOF do\n  begin\n"
                          "    Sum := Sum + orders.FieldByName('amount').AsFloat;\n    orders.Next;\n  end;\n"
                          "  Total := Sum;\nend.";

double cppSeconds = 0;

// The database and the expected sum in cents, or an error text.
struct Orders {
    QString database;
    qint64 cents = 0;
    std::string error;
};

const Orders& OrdersData()
{
    static const Orders orders = [] {
        Orders o;
        const QString folder = bench::OrdersDataFolder(kRows);
        if (folder.isEmpty()) {
            o.error = "the orders data could not be generated (gen_data.py not found)";
            return o;
        }
        o.database = bench::OrdersFile(folder, kRows, "db");
        const QString sum = QString::fromLatin1(bench::ReadAll(bench::OrdersFile(folder, kRows, "sum"))).trimmed();
        o.cents = qint64(std::llround(sum.toDouble() * 100));
        return o;
    }();
    return orders;
}

// Runs walk (which returns the sum) over a fresh open query once per
// iteration, checks the sum and keeps the best time.
template <class Walk>
double TimeWalk(benchmark::State& state, Walk&& walk)
{
    const Orders& orders = OrdersData();
    if (!orders.error.empty()) {
        state.SkipWithError(orders.error.c_str());
        return 0;
    }
    double best = 0;
    for (auto _ : state) {
        platform::TSQLiteConnection connection;
        connection.SetDatabase(orders.database);
        platform::TSQLiteQuery query(connection);
        query.SetSQL(QString::fromLatin1(bench::kOrdersQuery));
        query.Open();
        const auto start = std::chrono::steady_clock::now();
        const double sum = walk(query);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (std::llround(sum * 100) != orders.cents) {
            state.SkipWithError("the walk's sum differs from orders_N.sum");
            return 0;
        }
        if (best == 0 || seconds < best)
            best = seconds;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["walk_s"] = best;
    state.counters["sum_cents"] = double(orders.cents);
    return best;
}

void BM_ZsScriptDbWalkCpp(benchmark::State& state)
{
    cppSeconds = TimeWalk(state, [](platform::TDataSet& data) {
        double sum = 0;
        for (data.First(); !data.Eof(); data.Next())
            sum += data.FieldByName(QStringLiteral("amount")).AsFloat();
        return sum;
    });
}
BENCHMARK(BM_ZsScriptDbWalkCpp)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZsScriptDbWalkScript(benchmark::State& state)
{
    zivurozuzidev::zsLibraryAdaptersStartup();
    const double seconds = TimeWalk(state, [&state](platform::TDataSet& data) {
        zivurozuzidev::TZsInterpreterProgram program;
        program.OnGetValue = [&data](zivurozuzidev::IZsInterpreter*, const QString& name, Variant& value,
                                     zivurozuzidev::TZsInterpreterArgs& args, bool& done) {
            if (args.Obj.IsEmpty() && name == QLatin1String("orders")) {
                value = zivurozuzidev::ZsObjectToVariant(&data);
                done = true;
            }
        };
        double total = 0;
        program.OnSetValue = [&total](zivurozuzidev::IZsInterpreter*, const QString& name, const Variant& value,
                                      zivurozuzidev::TZsInterpreterArgs& args, bool& done) {
            if (args.Obj.IsEmpty() && name == QLatin1String("Total")) {
                total = value.AsDouble();
                done = true;
            }
        };
        program.SetSource(QString::fromLatin1(kWalk));
        try {
            program.Run();
        } catch (const platform::Exception& e) {
            state.SkipWithError(e.Message().toStdString().c_str());
        }
        return total;
    });
    zivurozuzidev::zsLibraryAdaptersShutdown();
    if (seconds > 0 && cppSeconds > 0)
        state.counters["x_cpp"] = seconds / cppSeconds;
}
BENCHMARK(BM_ZsScriptDbWalkScript)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
