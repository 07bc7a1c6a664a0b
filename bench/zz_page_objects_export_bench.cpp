// Every export of the second engine over one prepared page holding N named
// text objects, N = 5,000, 20,000 and 100,000: a page-wide cost that grows
// faster than N shows as the time per object climbing with N. The goal is
// 100,000 objects in under 5 seconds for every export. The objects sit 50
// across, 14 pixels apart, a row every 5 pixels, on a page as tall as they
// need; each has its own name and a short text.
//
// For a quick run (or under callgrind):
//   kelvora_bench --benchmark_filter='BM_ZzExportPageObjects/.*/objects:5000$'
#include "zz_output_fixture.h"

#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/html_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"
#include "zivurozuzidev/preview/exports/text_export.h"
#include "zivurozuzidev/preview/exports/tiff_export.h"
#include "zivurozuzidev/preview/exports/xls_export.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using namespace zivurozuzidev;

constexpr int kAcross = 50;

struct ExportKind {
    const char* name;
    std::function<std::unique_ptr<TRMExportFilter>()> make;
};

template <typename Filter>
std::unique_ptr<TRMExportFilter> Make()
{
    return std::make_unique<Filter>(nullptr);
}

std::unique_ptr<TRMExportFilter> MakeHtml(int mode)
{
    auto filter = std::make_unique<TRMHTMExport>(nullptr);
    filter->SetSingleFile(mode == 1);
    filter->SetCreateMHTFile(mode == 2);
    return filter;
}

const ExportKind kKinds[] = {
    {"csv", Make<TRMCSVExport>},
    {"text", Make<TRMTextExport>},
    {"xls", [] {
         auto filter = std::make_unique<TRMXLSExport>(nullptr);
         filter->SetShowAfterExport(false);
         return std::unique_ptr<TRMExportFilter>(std::move(filter));
     }},
    {"html_page_files", [] { return MakeHtml(0); }},
    {"html_one_file", [] { return MakeHtml(1); }},
    {"mht", [] { return MakeHtml(2); }},
    {"pdf", Make<TRMllPDFExport>},
    {"jpeg", Make<TRMJPEGExport>},
    {"bmp", Make<TRMBMPExport>},
    {"tiff", Make<TRMTiffExport>},
    {"emf", Make<TRMEMFExport>},
    {"wmf", Make<TRMWMFExport>},
};

// One report per object count, its single page written once.
zztest::TOutputFixture& PageOf(int count)
{
    static std::map<int, std::unique_ptr<zztest::TOutputFixture>> fixtures;
    auto& slot = fixtures[count];
    if (slot)
        return *slot;
    static const bool libraries = [] {
        RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
        return true;
    }();
    (void)libraries;
    slot = std::make_unique<zztest::TOutputFixture>();
    const int rows = (count + kAcross - 1) / kAcross;
    // The height in tenths of a millimetre, at 96 pixels an inch.
    const int height = int((rows * 5 + 40) * 254.0 / 96.0) + 1;
    slot->report->Pages().Clear();
    slot->definition = static_cast<TRMReportPage*>(slot->report->Pages().Add(
        std::make_unique<TRMReportPage>(slot->report, 256, 2100, height, RMDefaultBin, rmpoPortrait)));
    slot->definition->SetName(QStringLiteral("Page1"));
    TRMEndPage* page = slot->report->EndPages()->Add(slot->definition);
    for (int i = 0; i < count; ++i) {
        TRMMemoView memo;
        memo.NeedCreateName = false;
        memo.SetName(QStringLiteral("Memo%1").arg(i + 1));
        memo.SetspBounds(10 + 14 * (i % kAcross), 10 + 5 * (i / kAcross), 14, 5);
        memo.Memo()->SetText(QString::number(i % 1000));
        memo.SetMemo1(memo.Memo());
        memo.StreamMode = TRMStreamMode::rmsmPrinting;
        RMWriteByte(page->EndPageStream(), memo.Typ);
        memo.SaveToStream(page->EndPageStream());
    }
    return *slot;
}

void BM_ZzExportPageObjects(benchmark::State& state)
{
    const ExportKind& kind = kKinds[state.range(0)];
    const int count = int(state.range(1));
    state.SetLabel(kind.name);
    TRMReport& report = *PageOf(count).report;
    int files = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        std::unique_ptr<TRMExportFilter> filter = kind.make();
        filter->SetShowDialog(false);
        report.ExportTo(filter.get(), folder.filePath(QStringLiteral("page.out")));
        files = int(QDir(folder.path()).entryList(QDir::Files).size());
    }
    if (files == 0)
        state.SkipWithError("the export wrote nothing");
    state.counters["objects"] = count;
}

void PageObjectArgs(benchmark::internal::Benchmark* b)
{
    for (int kind = 0; kind < int(std::size(kKinds)); ++kind)
        for (int count : {5000, 20000, 100000})
            b->Args({kind, count});
}

BENCHMARK(BM_ZzExportPageObjects)
    ->Apply(PageObjectArgs)
    ->ArgNames({"export", "objects"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

} // namespace
