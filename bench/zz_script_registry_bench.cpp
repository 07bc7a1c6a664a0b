#include "platform/runtime/names.h"
#include "zivurozuzidev/script/adapter_registry.h"

#include <QElapsedTimer>
#include <QHash>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <random>
#include <vector>

// The ZivuroZuzidev adapter registry filled as start-up fills it (about a
// thousand getters over a few dozen classes, eight hundred constants, a few
// hundred functions), then asked for names the way scripts ask: members of
// objects and global names, three in four of them registered, in any
// letter case. Each run is 10^6 look-ups; beside it, a QHash of the same
// names. The first look-up after registration sorts the lists.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

constexpr int kLookups = 1'000'000;
constexpr int kClasses = 40;
constexpr int kGetters = 1000;
constexpr int kConstants = 800;
constexpr int kFunctions = 300;

// Classes in chains of four, as host classes derive from each other.
struct Classes {
    Classes()
    {
        for (int i = 0; i < kClasses; ++i) {
            const platform::TClassInfo& parent = i % 4 == 0 ? platform::TObject::StaticClassInfo() : *infos.back();
            infos.push_back(std::make_unique<platform::TClassInfo>(QStringLiteral("TBenchClass%1").arg(i), &parent,
                                                                   nullptr, std::vector<platform::TPropInfo>()));
        }
    }
    std::vector<std::unique_ptr<platform::TClassInfo>> infos;
};

const Classes& TheClasses()
{
    static const Classes classes;
    return classes;
}

// An object of any of the classes.
class BenchObject : public platform::TObject {
public:
    explicit BenchObject(const platform::TClassInfo& info) : info_(info) {}
    const platform::TClassInfo& ClassInfo() const override { return info_; }

private:
    const platform::TClassInfo& info_;
};

QString GetterName(int i)
{
    return QStringLiteral("Property%1").arg(i % 700);
}

void Fill(TZsInterpreterAdapter& adapter)
{
    const auto& infos = TheClasses().infos;
    const TZsInterpreterAdapterGetValue getter = [](Variant& result, TZsInterpreterArgs&) { result = Variant(1); };
    for (int i = 0; i < kGetters; ++i)
        adapter.AddGet(*infos[size_t(i % kClasses)], GetterName(i), getter, 0, {}, 0);
    for (int i = 0; i < kConstants; ++i)
        adapter.AddConst(QStringLiteral("Graphics"), QStringLiteral("clConstant%1").arg(i), Variant(i));
    for (int i = 0; i < kFunctions; ++i)
        adapter.AddFunction(QStringLiteral("SysUtils"), QStringLiteral("Function%1").arg(i), getter, -1, {}, 0);
}

struct Query {
    QString name;
    bool member;
    int object;
};

// 4096 queries cycled through: members and global names, a quarter of them
// not registered, in upper case one time in three.
const std::vector<Query>& Queries()
{
    static const std::vector<Query> queries = [] {
        std::mt19937 rng(51);
        std::vector<Query> q;
        for (int i = 0; i < 4096; ++i) {
            const bool member = rng() % 2 == 0;
            const bool miss = rng() % 4 == 0;
            const int n = int(rng() % 1000);
            QString name = member ? (miss ? QStringLiteral("Missing%1").arg(n) : GetterName(n))
                                  : (miss ? QStringLiteral("clUnknown%1").arg(n) : QStringLiteral("clConstant%1").arg(n % kConstants));
            if (rng() % 3 == 0)
                name = name.toUpper();
            q.push_back({name, member, int(rng() % kClasses)});
        }
        return q;
    }();
    return queries;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_ZsRegistryFirstLookupSorts(benchmark::State& state)
{
    BenchObject object(*TheClasses().infos[3]);
    double ms = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TZsInterpreterAdapter adapter;
        Fill(adapter);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = ThreadCpuMs();
        TZsInterpreterArgs args;
        args.Obj = ZsObjectToVariant(&object);
        Variant value;
        benchmark::DoNotOptimize(adapter.GetValue(nullptr, GetterName(3), args, value));
        cpuMs = ThreadCpuMs() - cpuStart;
        ms = double(timer.nsecsElapsed()) / 1e6;
    }
    // Wall time counts the waits of a loaded machine; the thread's own CPU
    // time does not.
    state.counters["first_lookup_ms"] = ms;
    state.counters["first_lookup_cpu_ms"] = cpuMs;
}
BENCHMARK(BM_ZsRegistryFirstLookupSorts)->Iterations(1)->Unit(benchmark::kMillisecond);

// The look-up itself: the first entry of a name in the sorted getter and
// constant lists.
void BM_ZsRegistryFindName(benchmark::State& state)
{
    TZsInterpreterAdapter adapter;
    Fill(adapter);
    adapter.SortLists();
    const std::vector<Query>& queries = Queries();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            const Query& q = queries[size_t(i) & 4095];
            hits += (q.member ? adapter.GetList() : adapter.ConstList()).FindFirst(q.name) >= 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["lookups_per_s"] = benchmark::Counter(double(kLookups) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZsRegistryFindName)->Iterations(1)->Unit(benchmark::kMillisecond);

// A whole read: a member of an object (the most specific class's getter,
// called) or a global constant, misses falling through every step.
void BM_ZsRegistryGetValue(benchmark::State& state)
{
    TZsInterpreterAdapter adapter;
    Fill(adapter);
    std::vector<std::unique_ptr<BenchObject>> objects;
    std::vector<Variant> values;
    for (const auto& info : TheClasses().infos) {
        objects.push_back(std::make_unique<BenchObject>(*info));
        values.push_back(ZsObjectToVariant(objects.back().get()));
    }
    const std::vector<Query>& queries = Queries();
    TZsInterpreterArgs args;
    Variant value;
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            const Query& q = queries[size_t(i) & 4095];
            args.Obj = q.member ? values[size_t(q.object)] : Variant();
            args.Count = 0;
            hits += adapter.GetValue(nullptr, q.name, args, value);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["lookups_per_s"] = benchmark::Counter(double(kLookups) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZsRegistryGetValue)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same names in QHash tables keyed by their folded form: each look-up
// folds the name first, as a hash that ignores letter case must.
void BM_ZsRegistryQHashBeside(benchmark::State& state)
{
    QHash<QString, int> getters;
    QHash<QString, int> constants;
    for (int i = 0; i < kGetters; ++i)
        getters.insert(platform::NameKey(GetterName(i)), i);
    for (int i = 0; i < kConstants; ++i)
        constants.insert(platform::NameKey(QStringLiteral("clConstant%1").arg(i)), i);
    const std::vector<Query>& queries = Queries();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            const Query& q = queries[size_t(i) & 4095];
            hits += (q.member ? getters : constants).contains(platform::NameKey(q.name));
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["lookups_per_s"] = benchmark::Counter(double(kLookups) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZsRegistryQHashBeside)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
