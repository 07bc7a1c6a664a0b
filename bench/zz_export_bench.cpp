// The second engine's exports of the orders list report. The CSV and text
// exports run over 10,000 and 100,000 rows (about 200 and 2,001 prepared
// pages, built once per row count in this process), each into a file through
// TRMReport::ExportTo, with the peak memory above what the prepared report
// held. In the same run, with
// --benchmark_filter='ZzExport|ExportOrdersCsv|ExportOrdersText', the floor
// (the same rows written as CSV straight from SQLite, BM_ExportOrdersCsvFloor)
// and the first engine's exports of the same report (BM_ExportOrdersCsv,
// BM_ExportOrdersText in export_bench.cpp) run beside them.
//
// The spreadsheet export of the 10,000-row report with 1 and 100 pages a
// sheet runs beside the bare writer storing the same data cells
// (BM_ExportOrdersXlsFloor) and the first engine's BM_ExportOrdersXlsFast and
// BM_ExportOrdersXlsStandard.
//
// The HTML export of the 10,000-row report as a file per page, one file and
// one MHT file, pages a second, beside the CSV export of the same pages
// (BM_ZzExportOrdersCsv: the page walk and text capture without markup) and
// the first engine's BM_ExportOrdersHtml.
//
// The export grid over the objects of the first 200 pages of the 10,000-row
// report (AddObject for each, a page break after each page, then Prepare)
// runs beside its floor, sorting and de-duplicating the same edges, and
// beside a floor that also reads, once, every property of each object the
// grid keeps or matches on.
#include "child_process.h"
#include "orders_report.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/preview/exports/export_grid.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/html_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"
#include "zivurozuzidev/preview/exports/text_export.h"
#include "zivurozuzidev/preview/exports/xls_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

using namespace zivurozuzidev;

// A built orders report, kept for every benchmark of its row count.
struct BuiltOrders {
    explicit BuiltOrders(const QString& database) : orders(database)
    {
        built = orders.Report().PrepareReport();
    }
    bench::ZzOrdersReport orders;
    bool built = false;
};

BuiltOrders* Built(int rows)
{
    static std::map<int, std::unique_ptr<BuiltOrders>> cache;
    auto& slot = cache[rows];
    if (!slot) {
        static const bool libraries = [] {
            RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
            return true;
        }();
        (void)libraries;
        const QString database = bench::ZzOrdersDatabase(rows);
        if (database.isEmpty())
            return nullptr;
        slot = std::make_unique<BuiltOrders>(database);
    }
    return slot->built ? slot.get() : nullptr;
}

template <typename Filter>
void ExportOrders(benchmark::State& state, const std::function<void(Filter&)>& configure = {})
{
    const int rows = int(state.range(0));
    BuiltOrders* built = Built(rows);
    if (built == nullptr) {
        state.SkipWithError("the orders report could not be built (gen_data.py not found?)");
        return;
    }
    TRMReport& report = built->orders.Report();
    const QString target = QDir::temp().filePath(QStringLiteral("kelvora-orders/zz_export_%1").arg(rows));
    double baseline = 0;
    double peak = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        Filter filter(nullptr);
        filter.SetShowDialog(false);
        if (configure)
            configure(filter);
        QFile::remove(target);
        bench::ResetPeakMemory();
        baseline = bench::StatusMiB("VmRSS");
        report.ExportTo(&filter, target);
        peak = bench::StatusMiB("VmHWM");
        bytes = QFileInfo(target).size();
        if (bytes == 0) {
            state.SkipWithError("the export wrote nothing");
            return;
        }
    }
    state.counters["pages"] = report.EndPages()->Count();
    state.counters["MiB_written"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["peak_above_prepared_MiB"] = peak - baseline;
    state.counters["peak_MiB"] = peak;
}

void BM_ZzExportOrdersCsv(benchmark::State& state)
{
    ExportOrders<TRMCSVExport>(state);
}

void BM_ZzExportOrdersText(benchmark::State& state)
{
    ExportOrders<TRMTextExport>(state);
}

// The spreadsheet with one page a sheet and with 100 pages a sheet.
void BM_ZzExportOrdersXls(benchmark::State& state)
{
    const int pagesOfSheet = int(state.range(1));
    ExportOrders<TRMXLSExport>(state, [pagesOfSheet](TRMXLSExport& filter) {
        filter.SetShowAfterExport(false);
        filter.SetPagesOfSheet(pagesOfSheet);
    });
}

// The image-only PDF and the JPEG files of the 10,000-row report, pages a
// second, beside the floor: every page drawn into a bitmap and compressed as
// JPEG in memory.
void BM_ZzExportOrdersPdf(benchmark::State& state)
{
    ExportOrders<TRMllPDFExport>(state);
    if (BuiltOrders* built = Built(int(state.range(0))))
        state.counters["pages_per_s"] = benchmark::Counter(double(built->orders.Report().EndPages()->Count()) *
                                                               double(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}

// Mode 0: a file per page; 1: one file; 2: one MHT file. Into a new folder
// each time; the peak is the resident peak above the prepared report.
void BM_ZzExportOrdersHtml(benchmark::State& state)
{
    BuiltOrders* built = Built(int(state.range(0)));
    if (built == nullptr) {
        state.SkipWithError("the orders report could not be built");
        return;
    }
    TRMReport& report = built->orders.Report();
    const int mode = int(state.range(1));
    double baseline = 0;
    double peak = 0;
    int files = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        TRMHTMExport filter(nullptr);
        filter.SetShowDialog(false);
        filter.SetSingleFile(mode == 1);
        filter.SetCreateMHTFile(mode == 2);
        bench::ResetPeakMemory();
        baseline = bench::StatusMiB("VmRSS");
        report.ExportTo(&filter, folder.filePath(QStringLiteral("rep.htm")));
        peak = bench::StatusMiB("VmHWM");
        files = int(QDir(folder.path()).entryList(QDir::Files).size());
    }
    if (files == 0)
        state.SkipWithError("the export wrote nothing");
    state.counters["files"] = files;
    state.counters["peak_above_prepared_MiB"] = peak - baseline;
    state.counters["pages_per_s"] = benchmark::Counter(double(report.EndPages()->Count()) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

// One file a page, into a new folder each time.
void BM_ZzExportOrdersJpeg(benchmark::State& state)
{
    BuiltOrders* built = Built(int(state.range(0)));
    if (built == nullptr) {
        state.SkipWithError("the orders report could not be built");
        return;
    }
    TRMReport& report = built->orders.Report();
    int files = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        TRMJPEGExport filter(nullptr);
        filter.SetShowDialog(false);
        report.ExportTo(&filter, folder.filePath(QStringLiteral("page.jpg")));
        files = int(QDir(folder.path()).entryList(QDir::Files).size());
    }
    if (files != report.EndPages()->Count())
        state.SkipWithError("a page file is missing");
    state.counters["pages_per_s"] =
        benchmark::Counter(double(files) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ZzRenderJpegFloor(benchmark::State& state)
{
    BuiltOrders* built = Built(int(state.range(0)));
    if (built == nullptr) {
        state.SkipWithError("the orders report could not be built");
        return;
    }
    TRMReport& report = built->orders.Report();
    for (auto _ : state) {
        for (int i = 0; i < report.EndPages()->Count(); ++i) {
            TRMEndPage* page = report.EndPages()->Pages(i);
            platform::TBitmap bitmap;
            bitmap.SetPixelFormat(platform::TPixelFormat::pf24bit);
            bitmap.SetSize(page->PrinterInfo.ScreenPageWidth, page->PrinterInfo.ScreenPageHeight);
            page->Draw(&report, bitmap.Canvas(),
                       platform::TRect{0, 0, page->PrinterInfo.ScreenPageWidth, page->PrinterInfo.ScreenPageHeight});
            platform::TJPEGImage jpeg;
            jpeg.SetCompressionQuality(80);
            jpeg.SetImage(bitmap.ToImage());
            platform::TMemoryStream stream;
            jpeg.SaveToStream(stream);
            page->RemoveCachePage();
        }
    }
    state.counters["pages_per_s"] = benchmark::Counter(
        double(report.EndPages()->Count()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The printable objects of the first 200 pages, each page's list apart; the
// pages stay loaded while the benchmark runs.
std::vector<std::vector<TRMReportView*>>* GridPages()
{
    static std::vector<std::vector<TRMReportView*>> pages;
    static bool made = false;
    if (made)
        return pages.empty() ? nullptr : &pages;
    made = true;
    BuiltOrders* built = Built(10000);
    if (built == nullptr)
        return nullptr;
    TRMReport& report = built->orders.Report();
    for (int i = 0; i < std::min(200, report.EndPages()->Count()); ++i) {
        TRMEndPage* page = report.EndPages()->Pages(i);
        page->StreamToObjects(&report, false);
        std::vector<TRMReportView*> views;
        for (int k = 0; page->Page() != nullptr && k < page->Page()->Count(); ++k) {
            auto* view = dynamic_cast<TRMReportView*>(static_cast<TRMView*>(page->Page()->Objects(k)));
            if (view != nullptr && !view->IsBand())
                views.push_back(view);
        }
        pages.push_back(std::move(views));
    }
    return &pages;
}

void BM_ZzExportGrid(benchmark::State& state)
{
    auto* pages = GridPages();
    if (pages == nullptr) {
        state.SkipWithError("the orders report could not be built");
        return;
    }
    TRMIEMList grid(nullptr);
    for (auto _ : state) {
        grid.Clear(true);
        for (const auto& page : *pages) {
            for (TRMReportView* view : page)
                grid.AddObject(view);
            grid.EndPage();
        }
        grid.Prepare();
        benchmark::DoNotOptimize(grid.GetCell(0, 0));
    }
    state.counters["objects"] = grid.ObjCount();
    state.counters["cells"] = double(grid.RowCount()) * grid.ColCount();
}

// Every edge of the objects sorted and made unique, each object also passed
// to visit (the floors below).
template <class Visit>
void RunEdgesFloor(benchmark::State& state, Visit visit)
{
    auto* pages = GridPages();
    if (pages == nullptr) {
        state.SkipWithError("the orders report could not be built");
        return;
    }
    for (auto _ : state) {
        std::vector<int> cols;
        std::vector<int> rows;
        int offset = 0;
        for (const auto& page : *pages) {
            int bottom = offset;
            for (TRMReportView* view : page) {
                cols.push_back(view->spLeft());
                cols.push_back(view->spRight());
                rows.push_back(view->spTop() + offset);
                rows.push_back(view->spBottom() + offset);
                bottom = std::max(bottom, view->spBottom() + offset);
                visit(*view);
            }
            offset = bottom;
        }
        for (std::vector<int>* axis : {&cols, &rows}) {
            std::sort(axis->begin(), axis->end());
            axis->erase(std::unique(axis->begin(), axis->end()), axis->end());
        }
        benchmark::DoNotOptimize(cols.data());
        benchmark::DoNotOptimize(rows.data());
    }
}

// The least the grid must do: every edge of the same objects sorted and
// made unique.
void BM_ZzExportGridFloor(benchmark::State& state)
{
    RunEdgesFloor(state, [](const TRMReportView&) {});
}

// The least reading the grid must do besides: for each object, the edges
// as above, its lines (counted and the first one taken, sharing its text)
// and every property its cell style is matched on, read once each. Nothing
// is kept, so it leaves out the grid's own items, styles and cells.
void BM_ZzExportGridReadsFloor(benchmark::State& state)
{
    qint64 read = 0;
    const std::type_info* lastClass = nullptr;
    bool lastIsMemo = false;
    RunEdgesFloor(state, [&](const TRMReportView& view) {
        const platform::TStrings& lines = *view.Memo();
        if (lines.Count() > 0) {
            const QString first = lines.Strings(0);
            read += first.size();
        }
        for (const TRMFrameLine* frame : {view.LeftFrame(), view.TopFrame(), view.RightFrame(), view.BottomFrame()})
            read += frame->Visible() + frame->Color() + frame->spWidth() + frame->DoubleFrame();
        read += view.FillColor() + view.FormatFlag().FormatIndex1;
        // The class is checked once per class, as the grid does.
        if (lastClass == nullptr || *lastClass != typeid(view)) {
            lastClass = &typeid(view);
            lastIsMemo = dynamic_cast<const TRMCustomMemoView*>(&view) != nullptr;
        }
        if (lastIsMemo) {
            const auto& memo = static_cast<const TRMCustomMemoView&>(view);
            const platform::TFont& font = *memo.Font();
            read += font.Name().size() + font.Size() + font.Color() + font.Charset() + font.Style() +
                    int(memo.HAlign()) + int(memo.VAlign()) + memo.WordWrap() + memo.ExportAsNumber();
        }
    });
    benchmark::DoNotOptimize(read);
}

BENCHMARK(BM_ZzExportOrdersCsv)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ZzExportOrdersText)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ZzExportOrdersXls)
    ->Args({10000, 1})
    ->Args({10000, 100})
    ->ArgNames({"rows", "pages_of_sheet"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ZzExportOrdersPdf)->Arg(10000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ZzExportOrdersJpeg)->Arg(10000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ZzRenderJpegFloor)->Arg(10000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ZzExportOrdersHtml)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->ArgNames({"rows", "mode"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ZzExportGrid)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZzExportGridFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZzExportGridReadsFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
