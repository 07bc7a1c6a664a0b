// Load and save of a template of text objects in bytes per second, at two
// sizes (growth must be linear), and naming and freeing many new objects.
#include "sample_report.h"
#include "platform/streams.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

constexpr int kSmall = 5000;
constexpr int kLarge = 50000;

// Bands of 100 text objects each, as a long list report has them.
QByteArray BigTemplate(int objects)
{
    static const sample::Registration registration;
    sample::TfrxReport report(nullptr);
    auto* page = new sample::TfrxReportPage(&report);
    page->SetName("Page1");
    for (int b = 0; b < objects / 100; ++b) {
        auto* band = new sample::TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
        band->SetBounds(0, b * 20.0, 718.1107, 18.89765);
        for (int m = 0; m < 100; ++m) {
            auto* memo = new sample::TfrxMemoView(band);
            memo->SetName(QStringLiteral("Memo%1").arg(b * 100 + m + 1));
            memo->SetBounds(m * 7.1, 0, 94.48825, 18.89765);
            memo->text = QStringLiteral("[A.\"field%1\"]").arg(m);
        }
    }
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

const QByteArray& Template(int objects)
{
    static std::map<int, QByteArray> made;
    auto it = made.find(objects);
    if (it == made.end())
        it = made.emplace(objects, BigTemplate(objects)).first;
    return it->second;
}

void Load(const QByteArray& bytes)
{
    sample::TfrxReport report(nullptr);
    platform::TMemoryStream stream(bytes);
    report.LoadFromStream(stream);
    benchmark::DoNotOptimize(report.ComponentCount());
}

void BM_Fr3Load(benchmark::State& state)
{
    const QByteArray& bytes = Template(int(state.range(0)));
    for (auto _ : state)
        Load(bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Fr3Load)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_Fr3Save(benchmark::State& state)
{
    const QByteArray& bytes = Template(int(state.range(0)));
    sample::TfrxReport report(nullptr);
    platform::TMemoryStream in(bytes);
    report.LoadFromStream(in);
    for (auto _ : state) {
        platform::TMemoryStream stream;
        report.SaveToStream(stream);
        benchmark::DoNotOptimize(stream.Size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Fr3Save)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The large load's time over the small one's, each the best of its runs:
// 10 when loading is linear in the template's size.
void BM_Fr3LoadGrowth(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto bestOf = [](const QByteArray& bytes, double& best) {
        const auto start = Clock::now();
        Load(bytes);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    };
    const QByteArray& small = Template(kSmall);
    const QByteArray& large = Template(kLarge);
    double smallBest = 1e9;
    double largeBest = 1e9;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            bestOf(small, smallBest);
        bestOf(large, largeBest);
    }
    state.counters["ratio"] = largeBest / smallBest;
}
BENCHMARK(BM_Fr3LoadGrowth)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 new text objects on one page, each given a unique name, then freed.
void BM_UniqueNamesAndFree(benchmark::State& state)
{
    static const sample::Registration registration;
    const int count = int(state.range(0));
    for (auto _ : state) {
        sample::TfrxReport report(nullptr);
        auto* page = new sample::TfrxReportPage(&report);
        page->SetName("Page1");
        for (int i = 0; i < count; ++i)
            (new sample::TfrxMemoView(page))->CreateUniqueName();
        benchmark::DoNotOptimize(report.ComponentCount());
        delete page;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UniqueNamesAndFree)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
