// Load and save of a template of text objects in bytes per second, at two
// sizes (growth must be linear), naming and freeing many new objects, and the
// report's Calc for a field, a system variable and a compiled expression
// against calling a compiled script function directly.
#include "timing.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <benchmark/benchmark.h>


namespace {

using namespace vizadivive;

void Register()
{
    static const platform::TScopedClassRegistration registration{frxStreamedClasses()};
}

constexpr int kSmall = 5000;
constexpr int kLarge = 50000;

// Bands of 100 text objects each, as a long list report has them.
QByteArray BigTemplate(int objects)
{
    Register();
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    for (int b = 0; b < objects / 100; ++b) {
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
        band->SetBounds(0, b * 20.0, 718.1107, 18.89765);
        for (int m = 0; m < 100; ++m) {
            auto* memo = new TfrxMemoView(band);
            memo->SetName(QStringLiteral("Memo%1").arg(b * 100 + m + 1));
            memo->SetBounds(m * 7.1, 0, 94.48825, 18.89765);
            memo->SetSerializedText(QStringLiteral("[A.\"field%1\"]").arg(m));
        }
    }
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

const QByteArray& Template(int objects)
{
    return bench::MadeOnce<BigTemplate>(objects);
}

void Load(const QByteArray& bytes)
{
    TfrxReport report(nullptr);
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
    TfrxReport report(nullptr);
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

// The large load's time over the small one's: 10 when loading is linear in
// the template's size. "ratio" compares the mean time of a load, each size
// run back to back after warm-up loads as BM_Fr3Load runs it, so that work
// the allocator does now and then (merging freed blocks, giving memory back)
// counts at both sizes; "ratio_best" compares the fastest single loads, in
// which the small size's rare runs without that work weigh in.
void BM_Fr3LoadGrowth(benchmark::State& state)
{
    const QByteArray& small = Template(kSmall);
    const QByteArray& large = Template(kLarge);
    bench::TimedRuns smallRuns;
    bench::TimedRuns largeRuns;
    for (auto _ : state) {
        smallRuns.Time([&] { Load(small); }, 10, 50);
        largeRuns.Time([&] { Load(large); }, 3, 5);
    }
    state.counters["ratio"] = largeRuns.Mean() / smallRuns.Mean();
    state.counters["ratio_best"] = largeRuns.best / smallRuns.best;
}
BENCHMARK(BM_Fr3LoadGrowth)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 new text objects on one page, each given a unique name, then freed.
void BM_UniqueNamesAndFree(benchmark::State& state)
{
    Register();
    const int count = int(state.range(0));
    for (auto _ : state) {
        TfrxReport report(nullptr);
        auto* page = new TfrxReportPage(&report);
        page->SetName("Page1");
        for (int i = 0; i < count; ++i)
            (new TfrxMemoView(page))->CreateUniqueName();
        benchmark::DoNotOptimize(report.ComponentCount());
        delete page;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UniqueNamesAndFree)->Arg(100000)->Unit(benchmark::kMillisecond);

// A prepared report with a dataset "A" and a script variable, as the engine
// evaluates text objects row by row.
struct CalcReport {
    CalcReport()
    {
        fsInitializeScriptLanguages();
        report = std::make_unique<TfrxReport>(nullptr);
        rows = std::make_unique<TfrxUserDataSet>(nullptr);
        rows->SetUserName(QStringLiteral("A"));
        rows->OnGetValue = [](const QString&, platform::Variant& value) { value = 7; };
        report->DataSets().Add(rows.get());
        report->ScriptText()->SetText(QStringLiteral(
            "var Counter: Integer;\r\nfunction Direct: Variant;\r\nbegin\r\n  Result := Counter * 2 + 1;\r\nend;\r\n"
            "\r\nbegin\r\n  Counter := 4;\r\nend."));
        report->PrepareScript();
        report->Script().Execute();
    }
    std::unique_ptr<TfrxUserDataSet> rows;
    std::unique_ptr<TfrxReport> report;
};

CalcReport& Calc()
{
    static CalcReport calc;
    return calc;
}

void BM_CalcField(benchmark::State& state)
{
    TfrxReport& report = *Calc().report;
    const QString text = QStringLiteral("A.\"qty\"");
    for (auto _ : state)
        benchmark::DoNotOptimize(report.Calc(text));
}
BENCHMARK(BM_CalcField);

void BM_CalcSystemVariable(benchmark::State& state)
{
    TfrxReport& report = *Calc().report;
    const QString text = QStringLiteral("Page#");
    for (auto _ : state)
        benchmark::DoNotOptimize(report.Calc(text));
}
BENCHMARK(BM_CalcSystemVariable);

void BM_CalcCachedExpression(benchmark::State& state)
{
    TfrxReport& report = *Calc().report;
    const QString text = QStringLiteral("Counter * 2 + 1");
    for (auto _ : state)
        benchmark::DoNotOptimize(report.Calc(text));
}
BENCHMARK(BM_CalcCachedExpression);

// The same arithmetic as a function of the script, called directly: the floor
// for the cached expression.
void BM_CalcDirectFunction(benchmark::State& state)
{
    TfrxReport& report = *Calc().report;
    const platform::Variant none = platform::VarArrayOf({});
    const QString name = QStringLiteral("Direct");
    for (auto _ : state)
        benchmark::DoNotOptimize(report.Script().CallFunction(name, none));
}
BENCHMARK(BM_CalcDirectFunction);

} // namespace
