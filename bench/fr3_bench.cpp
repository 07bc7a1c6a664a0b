// Load and save of a template with 5,000 text objects, in bytes per second.
#include "sample_report.h"
#include "platform/streams.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray BigTemplate()
{
    static const sample::Registration registration;
    sample::TfrxReport report(nullptr);
    auto* page = new sample::TfrxReportPage(&report);
    page->SetName("Page1");
    for (int b = 0; b < 50; ++b) {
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

const QByteArray& Template()
{
    static const QByteArray bytes = BigTemplate();
    return bytes;
}

void BM_Fr3Load(benchmark::State& state)
{
    const QByteArray& bytes = Template();
    for (auto _ : state) {
        sample::TfrxReport report(nullptr);
        platform::TMemoryStream stream(bytes);
        report.LoadFromStream(stream);
        benchmark::DoNotOptimize(report.ComponentCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Fr3Load)->Unit(benchmark::kMillisecond);

void BM_Fr3Save(benchmark::State& state)
{
    const QByteArray& bytes = Template();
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
BENCHMARK(BM_Fr3Save)->Unit(benchmark::kMillisecond);

} // namespace
