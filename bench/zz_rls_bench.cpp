// Load and save of second-engine report files of 5,000 and 50,000 objects,
// in objects and bytes per second, beside a floor that reads the same bytes
// with the bare stream primitives (record headers decoded, record bodies read
// through) and the first engine's template load and save at the same counts
// (BM_Fr3Load, BM_Fr3Save in fr3_bench.cpp, the peer). The growth benchmark
// gives the large load's time over the small one's (10 when linear).
#include "timing.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <benchmark/benchmark.h>


namespace {

using namespace zivurozuzidev;

constexpr int kSmall = 5000;
constexpr int kLarge = 50000;

// Bands of 100 memos each, as a long list report has them.
QByteArray BigReport(int objects)
{
    TRMReport report(nullptr);
    TRMCustomPage* page = report.Pages().Add(RMCreatePageByClassName(&report, QStringLiteral("TRMReportPage")));
    page->SetName(QStringLiteral("Page1"));
    const auto put = [page](std::unique_ptr<TRMView> view, const QString& name) {
        view->NeedCreateName = false;
        TRMView* placed = view.get();
        page->AddObject(std::move(view));
        placed->SetName(name);
        return placed;
    };
    for (int b = 0; b < objects / 100; ++b) {
        auto* band = static_cast<TRMBand*>(
            put(RMCreateBand(TRMBandType::rmbtMasterData), QStringLiteral("MasterData%1").arg(b + 1)));
        band->SetDataSetName(QStringLiteral("A"));
        band->SetspBounds(0, b * 20, 718, 19);
        for (int m = 0; m < 99; ++m) {
            TRMView* memo = put(RMCreateObject(0, QString()), QStringLiteral("Memo%1").arg(b * 100 + m + 1));
            memo->SetspBounds(m * 7, b * 20, 94, 19);
            memo->Memo()->SetText(QStringLiteral("[A.\"field%1\"]").arg(m));
        }
    }
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

const QByteArray& Report(int objects)
{
    return bench::MadeOnce<BigReport>(objects);
}

void Load(const QByteArray& bytes)
{
    TRMReport report(nullptr);
    platform::TMemoryStream stream(bytes);
    report.LoadFromStream(stream);
    benchmark::DoNotOptimize(report.Pages().Count());
}

void Rates(benchmark::State& state, qint64 bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["objects_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}

void BM_ZzRlsLoad(benchmark::State& state)
{
    const QByteArray& bytes = Report(int(state.range(0)));
    for (auto _ : state)
        Load(bytes);
    Rates(state, bytes.size());
}
BENCHMARK(BM_ZzRlsLoad)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_ZzRlsSave(benchmark::State& state)
{
    const QByteArray& bytes = Report(int(state.range(0)));
    TRMReport report(nullptr);
    platform::TMemoryStream in(bytes);
    report.LoadFromStream(in);
    for (auto _ : state) {
        platform::TMemoryStream stream;
        report.SaveToStream(stream);
        benchmark::DoNotOptimize(stream.Size());
    }
    Rates(state, bytes.size());
}
BENCHMARK(BM_ZzRlsSave)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The same bytes through the primitives alone: each object's header decoded
// and its record read through to its end offset, no object made.
void BM_ZzRlsFloor(benchmark::State& state)
{
    const QByteArray& bytes = Report(int(state.range(0)));
    TRMReport scratch(nullptr);
    TRMReportPage scratchPage(&scratch, 9, 2100, 2970, RMDefaultBin, rmpoPortrait);
    for (auto _ : state) {
        platform::TMemoryStream stream(bytes);
        RMReadString(stream);
        RMReadWord(stream);
        RMReadWord(stream);
        stream.SetPosition(RMReadInt32(stream));
        const qint64 end = RMReadInt32(stream);
        int objects = 0;
        char body[256];
        while (stream.Position() < end) {
            const quint8 marker = RMReadByte(stream);
            if (marker == 255) {
                // The one page record, read by the page itself.
                RMReadString(stream);
                scratchPage.LoadFromStream(stream);
                continue;
            }
            if (marker >= 253)
                break;
            RMReadString(stream);
            const qint64 objectEnd = RMReadEndOffset(stream);
            RMReadByte(stream);
            for (qint64 left = objectEnd - stream.Position(); left > 0; left = objectEnd - stream.Position())
                stream.ReadBuffer(body, std::min<qint64>(left, sizeof body));
            ++objects;
        }
        benchmark::DoNotOptimize(objects);
    }
    Rates(state, bytes.size());
}
BENCHMARK(BM_ZzRlsFloor)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The large load's mean time over the small one's, each run back to back
// after warm-up loads.
void BM_ZzRlsLoadGrowth(benchmark::State& state)
{
    const QByteArray& small = Report(kSmall);
    const QByteArray& large = Report(kLarge);
    bench::TimedRuns smallRuns;
    bench::TimedRuns largeRuns;
    for (auto _ : state) {
        smallRuns.Time([&] { Load(small); }, 3, 10);
        largeRuns.Time([&] { Load(large); }, 1, 3);
    }
    state.counters["ratio"] = largeRuns.Mean() / smallRuns.Mean();
}
BENCHMARK(BM_ZzRlsLoadGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
