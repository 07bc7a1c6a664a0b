// The inspector's list for a selection of text objects: building it for 1,
// 100, 500 and 50,000 selected objects, against the floor of building the
// one-object list 500 times in the same run. Objects shaped like one merged
// before join the list without a list of their own, so 500 objects should
// stay well under that floor and 50,000 grow with their number.
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

struct Selection {
    Selection(int count)
    {
        static const platform::TScopedClassRegistration registration{frxStreamedClasses()};
        frxRegisterStandardPropertyEditors();
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        for (int i = 0; i < count; ++i) {
            auto* memo = new TfrxMemoView(band);
            memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
            memo->SetBounds((i % 10) * 70.0, 0, 66, 18.89765);
            objects.push_back(memo);
        }
    }
    TfrxReport report{nullptr};
    std::vector<platform::TObject*> objects;
};

void BM_BuildPropertyList(benchmark::State& state)
{
    Selection selection(int(state.range(0)));
    for (auto _ : state) {
        auto list = frxBuildPropertyList(selection.objects, nullptr);
        benchmark::DoNotOptimize(list.get());
    }
    state.counters["objects"] = double(selection.objects.size());
}
BENCHMARK(BM_BuildPropertyList)->Arg(1)->Arg(100)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

// The floor: 500 lists of one object each, nothing merged.
void BM_BuildOneObjectList500Times(benchmark::State& state)
{
    Selection selection(500);
    for (auto _ : state)
        for (platform::TObject* object : selection.objects) {
            auto list = frxBuildPropertyList({object}, nullptr);
            benchmark::DoNotOptimize(list.get());
        }
}
BENCHMARK(BM_BuildOneObjectList500Times)->Unit(benchmark::kMillisecond);

} // namespace
