// The prepared-pages store under an orders list's load: 50 rows of five text
// objects a page, a page header of five captions and a page footer, written
// band by band as the engine writes them. Reports objects stored per second
// and the heap the store holds per stored object once the pages are written
// (finished pages kept serialized in memory), then saving the whole report.
#include "child_process.h"
#include "platform/runtime/component_storage.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <malloc.h>

#include <chrono>
#include <tuple>
#include <utility>

namespace {

using namespace vizadivive;

struct OrdersTemplate {
    OrdersTemplate()
    {
        frxEngineStartup();
        report = std::make_unique<TfrxReport>(nullptr);
        page = new TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        header = Band<TfrxPageHeader>("PageHeader1", 0, 40);
        data = Band<TfrxMasterData>("MasterData1", 60, 18.9);
        footer = Band<TfrxPageFooter>("PageFooter1", 100, 20);
        for (int i = 0; i < 5; ++i) {
            Memo(header, QStringLiteral("Caption%1").arg(i), i);
            fields.push_back(Memo(data, QStringLiteral("Field%1").arg(i), i));
        }
        pageNo = Memo(footer, QStringLiteral("PageNo"), 0);
    }
    template <class B>
    B* Band(const char* name, double top, double height)
    {
        auto* band = new B(page);
        band->SetName(QString::fromLatin1(name));
        band->SetBounds(0, top, 718.1, height);
        return band;
    }
    TfrxMemoView* Memo(TfrxComponent* band, const QString& name, int column)
    {
        auto* memo = new TfrxMemoView(band);
        memo->SetName(name);
        memo->SetBounds(column * 140.0, 0, 138, 18.9);
        memo->SetText(QStringLiteral("[orders.\"%1\"]").arg(name));
        return memo;
    }
    // Pages of rowsPerPage rows; returns the number of objects stored.
    qint64 Build(TfrxPreviewPages& store, int rows, int rowsPerPage = 50)
    {
        store.Clear();
        store.Initialize();
        store.BeginPass();
        store.AddSourcePage(page);
        qint64 objects = 0;
        for (int row = 0; row < rows; ++row) {
            if (row % rowsPerPage == 0) {
                store.AddPage(page);
                store.AddObject(header);
                pageNo->SetText(QStringLiteral("Page %1").arg(store.CurPage() + 1));
                store.AddObject(footer);
                objects += 14;
            }
            data->SetTop(40 + 18.9 * (row % rowsPerPage));
            fields[0]->SetText(QString::number(row + 1));
            fields[1]->SetText(QStringLiteral("Customer %1").arg(row % 997));
            fields[2]->SetText(QStringLiteral("2026-%1-%2").arg(row % 12 + 1).arg(row % 28 + 1));
            fields[3]->SetText(QString::number(row % 40 + 1));
            fields[4]->SetText(QString::number((row * 7919) % 100000 / 100.0, 'f', 2));
            store.AddObject(data);
            objects += 6;
        }
        store.Finish();
        return objects;
    }

    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    std::unique_ptr<TfrxReport> report;
    TfrxReportPage* page = nullptr;
    TfrxPageHeader* header = nullptr;
    TfrxMasterData* data = nullptr;
    TfrxPageFooter* footer = nullptr;
    std::vector<TfrxMemoView*> fields;
    TfrxMemoView* pageNo = nullptr;
};

void BM_StoreOrdersRows(benchmark::State& state)
{
    OrdersTemplate orders;
    auto& store = dynamic_cast<TfrxPreviewPages&>(*orders.report->PreviewPages());
    qint64 objects = 0;
    double heapPerObject = 0;
    for (auto _ : state) {
        store.Clear();
        const size_t before = mallinfo2().uordblks;
        objects = orders.Build(store, static_cast<int>(state.range(0)));
        heapPerObject = double(mallinfo2().uordblks - before) / double(objects);
    }
    state.counters["objects/s"] = benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["heap_bytes_per_object"] = heapPerObject;
    state.counters["pages"] = store.GetCount();
}
BENCHMARK(BM_StoreOrdersRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveOrdersReport(benchmark::State& state)
{
    OrdersTemplate orders;
    auto& store = dynamic_cast<TfrxPreviewPages&>(*orders.report->PreviewPages());
    orders.Build(store, static_cast<int>(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        platform::TMemoryStream stream;
        store.SaveToStream(stream);
        bytes = stream.Size();
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_SaveOrdersReport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One endless-height page holding every row, its data band naming a dataset
// (as a band of a report does), rebuilt from the store as the preview and
// the exports rebuild it, twice: the time is the second rebuild's, and
// x_8000 that time over the second rebuild of 8,000 rows in the same run:
// about the row ratio when rebuilding grows linearly. The first rebuild of a
// page larger than any before also faults its new memory in (first_ms,
// first_faults: minor page faults, in proportion to the rows), which on a
// virtual machine costs several times the rebuild itself.
void BM_RebuildEndlessPage(benchmark::State& state)
{
    OrdersTemplate orders;
    orders.data->SetDataSetName(QStringLiteral("orders"));
    auto& store = dynamic_cast<TfrxPreviewPages&>(*orders.report->PreviewPages());
    struct TRebuilds {
        double First = 0;
        long FirstFaults = 0;
        double Second = 0;
        long SecondFaults = 0;
        size_t Objects = 0;
        size_t HeldBytes = 0;
        double HugeMiB = 0;
    };
    // Beside the time: the second rebuild's page faults, the component slabs
    // held with the page built, and the process's memory on huge pages (the
    // slabs' chunks ask for them; one split into small pages makes walking
    // and building over it slower without a single instruction more).
    const auto hugeMiB = [] { return double(bench::StatusKiB("AnonHugePages", "/proc/self/smaps_rollup")) / 1024; };
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    const auto rebuild = [&](int rows) {
        orders.Build(store, rows, rows);
        TRebuilds r;
        for (int pass = 0; pass < 2; ++pass) {
            store.ClearPageCache();
            const long faultsBefore = faults();
            const auto start = std::chrono::steady_clock::now();
            TfrxComponent* page = store.GetPage(0);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const long faulted = faults() - faultsBefore;
            (pass == 0 ? r.First : r.Second) = seconds;
            (pass == 0 ? r.FirstFaults : r.SecondFaults) = faulted;
            r.Objects = page != nullptr ? page->AllObjects().size() : 0;
            r.HeldBytes = platform::component_storage::HeldBytes();
            r.HugeMiB = hugeMiB();
        }
        store.ClearPageCache();
        return r;
    };
    const int rows = static_cast<int>(state.range(0));
    TRebuilds base;
    TRebuilds own;
    for (auto _ : state) {
        base = rebuild(8000);
        own = rebuild(rows);
        state.SetIterationTime(own.Second);
    }
    state.counters["objects"] = double(own.Objects);
    state.counters["x_8000"] = base.Second > 0 ? own.Second / base.Second : 0;
    state.counters["first_ms"] = own.First * 1000;
    state.counters["first_faults"] = double(own.FirstFaults);
    state.counters["faults"] = double(own.SecondFaults);
    state.counters["huge_MiB"] = own.HugeMiB;
    state.counters["slabs_MiB"] = double(own.HeldBytes) / (1024 * 1024);
}
BENCHMARK(BM_RebuildEndlessPage)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Arg(64000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
