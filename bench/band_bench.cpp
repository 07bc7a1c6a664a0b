// One band holding N text objects in a grid (50 across, the rest in rows
// below), N = 5,000, 10,000 and 20,000, built once per iteration: the band's
// shift tree and the prepared pages' names for its objects, whose cost used
// to grow with the cube of N. The goal is 20,000 objects in under a second.
// The overlapping grid stacks objects 100 pixels high every 5 pixels and
// 20 wide every 14, so each one overlaps twenty rows of its neighbours:
// N = 10,000, 20,000 and 40,000, each doubling at most 2.5 times the time.
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script_languages.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

void RunBandOfManyObjects(benchmark::State& state, double width, double height)
{
    fsInitializeScriptLanguages();
    frxModelStartup();
    frxEngineStartup();
    const platform::TScopedClassRegistration classes{frxStreamedClasses()};
    const int count = int(state.range(0));
    constexpr int across = 50;
    const int rows = (count + across - 1) / across;
    TfrxReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    report.SetShowProgress(false);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetPaperHeight(10 + (rows * 5.0 + height) / 3.78);
    auto* band = new TfrxReportTitle(page);
    band->SetName(QStringLiteral("Title"));
    band->SetBounds(0, 0, 700, rows * 5.0 - 5 + height);
    for (int i = 0; i < count; ++i) {
        auto* memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
        memo->SetBounds(14.0 * (i % across), 5.0 * (i / across), width, height);
        memo->SetText(QStringLiteral("x"));
    }
    for (auto _ : state) {
        if (!report.PrepareReport())
            state.SkipWithError("the report did not build");
        benchmark::DoNotOptimize(report.PreviewPages()->Count());
    }
    state.counters["objects"] = count;
}

void BM_BandOfManyObjects(benchmark::State& state)
{
    RunBandOfManyObjects(state, 14, 5);
}

void BM_BandOfOverlappingObjects(benchmark::State& state)
{
    RunBandOfManyObjects(state, 20, 100);
}

BENCHMARK(BM_BandOfManyObjects)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BandOfOverlappingObjects)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
