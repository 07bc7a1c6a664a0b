// Objects leaving the report's name index when a page is emptied, at 10,000
// and 100,000 text objects, all under one name (same:1) or each under its
// own (same:0):
// - BM_ZzPageClear: a page whose objects repeat the names of a designed
//   page (as every prepared page loaded for drawing does) emptied; linear
//   in the objects means the 100,000 row takes ten times the 10,000 row.
// - BM_ZzPreviewedPage: the whole way of a template holding them on a title
//   band: built, its page loaded as the view's paint loads it and dropped
//   again, and the report freed.
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace zivurozuzidev;

void Startup()
{
    static const bool started = [] {
        RMCoreStartup();
        return true;
    }();
    (void)started;
}

TRMReportPage* AddPage(TRMReport& report, const QString& name)
{
    auto* page = static_cast<TRMReportPage*>(
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->SetName(name);
    return page;
}

// count memos on the page, named "Memo1" when same, else "Memo1" ….
void AddMemos(TRMReportPage* page, int count, bool same, int top)
{
    for (int i = 0; i < count; ++i) {
        auto memo = std::make_unique<TRMMemoView>();
        memo->NeedCreateName = false;
        TRMMemoView* placed = memo.get();
        page->AddObject(std::move(memo));
        placed->SetName(same ? QStringLiteral("Memo1") : QStringLiteral("Memo%1").arg(i + 1));
        placed->SetspBounds((i % 50) * 14, top + (i / 50 % 4) * 5, 12, 4);
        placed->Memo()->SetText(QStringLiteral("x"));
    }
}

void BM_ZzPageClear(benchmark::State& state)
{
    Startup();
    const int count = int(state.range(0));
    const bool same = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto report = std::make_unique<TRMReport>(nullptr);
        AddMemos(AddPage(*report, QStringLiteral("Page1")), count, same, 0);
        TRMReportPage* loaded = AddPage(*report, QStringLiteral("Page2"));
        AddMemos(loaded, count, same, 0);
        state.ResumeTiming();
        loaded->Clear();
        state.PauseTiming();
        benchmark::DoNotOptimize(report->ObjectIndex().Count());
        report.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ZzPageClear)
    ->ArgNames({"objects", "same"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_ZzPreviewedPage(benchmark::State& state)
{
    Startup();
    const int count = int(state.range(0));
    const bool same = state.range(1) != 0;
    for (auto _ : state) {
        auto report = std::make_unique<TRMReport>(nullptr);
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        TRMReportPage* page = AddPage(*report, QStringLiteral("Page1"));
        auto band = RMNewBand(TRMBandType::rmbtReportTitle);
        band->NeedCreateName = false;
        TRMBand* title = band.get();
        page->AddObject(std::move(band));
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetspBounds(0, 20, 718, 40);
        AddMemos(page, count, same, 22);
        if (!report->PrepareReport()) {
            state.SkipWithError("the report did not build");
            return;
        }
        TRMEndPage* first = report->EndPages()->Pages(0);
        first->GetCachePage(report.get());
        benchmark::DoNotOptimize(first->Page());
        first->RemoveCachePage();
        report.reset();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ZzPreviewedPage)
    ->ArgNames({"objects", "same"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
