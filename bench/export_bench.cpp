// The CSV, plain-text and PDF exports of the orders list report (A4, a page
// header with the title and the column captions, a 5-mm data band of five
// fields, a page footer with the page number, a summary with the total) over
// 100,000 rows: 2,001 prepared pages, built once, then exported through the
// prepared pages' driver into a file. Besides the time, each export reports
// its peak memory above what the prepared report already held (the peak is
// reset before the export through /proc/self/clear_refs), which stays flat
// because the matrix is cleared page by page. The floor, in the same run, is
// the same rows written as CSV straight from SQLite.
//
// The spreadsheet export, with each fill procedure, runs over 10,000 rows
// (about 200 pages) beside the CSV export of the same pages and the bare
// BIFF8 writer storing the same data cells; it keeps all pages in one matrix
// and one sheet, so its peak grows with the report.
//
// The HTML and RTF exports of the same 10,000 rows into one file run beside a
// CSV export of the same pages (html_over_csv, rtf_over_csv: the ratio of
// their times in the same iteration), with their peak memory; the RTF export
// holds every page in one matrix. A dot-matrix copy of the orders template
// over the same rows is printed to a .prn file. The JPEG export of those
// pages at 96 dpi reports pages per second; WriteGIF encodes a 2,000 × 2,000
// drawing, reduced to 8 bits first, and once more already reduced (the
// encoder alone). MergeRichText merges one generated rich text of many
// fonts, colours and paragraphs into an RTF export's tables.
//
// The data comes from the shared generator (orders/gen_data.py beside the
// project, or KELVORA_ORDERS_DIR), written once into the temporary folder.
#include "child_process.h"
#include "orders_report.h"
#include "platform/office/biff8_writer.h"
#include "platform/graphics/bitmap.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/exports/csv_export.h"
#include "vizadivive/exports/dot_matrix_export.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/exports/html_export.h"
#include "vizadivive/exports/image_converter.h"
#include "vizadivive/exports/image_export.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/exports/rtf_export.h"
#include "vizadivive/exports/text_export.h"
#include "vizadivive/exports/xls_export.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <string>

namespace {

using namespace vizadivive;

// orders_N.db in the shared data folder; empty when it cannot be made.
QString Database(int rows)
{
    const QString folder = bench::OrdersDataFolder(rows);
    return folder.isEmpty() ? QString() : bench::OrdersFile(folder, rows, "db");
}

// A prepared orders report, built once per row count for every benchmark.
struct PreparedOrders {
    PreparedOrders(const QString& db, bool dotMatrix)
    {
        fsInitializeScriptLanguages();
        frxModelStartup();
        frxEngineStartup();
        frxExportsStartup();
        orders = std::make_unique<bench::OrdersReport>(db, dotMatrix);
        report = &orders->Report();
        built = report->PrepareReport();
    }

    std::unique_ptr<bench::OrdersReport> orders;
    TfrxReport* report = nullptr;
    bool built = false;
};

PreparedOrders* Prepared(int rows, bool dotMatrix = false)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<PreparedOrders>> cache;
    auto& slot = cache[{rows, dotMatrix}];
    if (!slot) {
        const QString db = Database(rows);
        if (db.isEmpty())
            return nullptr;
        slot = std::make_unique<PreparedOrders>(db, dotMatrix);
    }
    return slot->built ? slot.get() : nullptr;
}

template <typename Filter>
void ExportOrders(benchmark::State& state, const std::function<void(Filter&)>& configure = {})
{
    const int rows = int(state.range(0));
    PreparedOrders* prepared = Prepared(rows);
    if (prepared == nullptr) {
        state.SkipWithError("the orders report could not be prepared (gen_data.py not found?)");
        return;
    }
    const QString target = QDir::temp().filePath(QStringLiteral("kelvora-orders/export_%1").arg(rows));
    double baseline = 0;
    double peak = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        auto filter = Filter::CreateNoRegister();
        filter->ShowDialog = false;
        filter->ShowProgress = false;
        filter->FileName = target;
        if (configure)
            configure(*filter);
        QFile::remove(target);
        bench::ResetPeakMemory();
        baseline = bench::StatusMiB("VmRSS");
        if (!prepared->report->PreviewPages()->Export(filter.get())) {
            state.SkipWithError("the export failed");
            return;
        }
        peak = bench::StatusMiB("VmHWM");
        bytes = QFileInfo(target).size();
    }
    state.counters["pages"] = prepared->report->PreviewPages()->Count();
    state.counters["MiB_written"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["peak_above_prepared_MiB"] = peak - baseline;
    state.counters["peak_MiB"] = peak;
}

void BM_ExportOrdersCsv(benchmark::State& state)
{
    ExportOrders<TfrxCSVExport>(state);
}
void BM_ExportOrdersText(benchmark::State& state)
{
    ExportOrders<TfrxSimpleTextExport>(state);
}
void BM_ExportOrdersPdf(benchmark::State& state)
{
    ExportOrders<TfrxPDFExport>(state);
}
// The spreadsheet export with each of its fill procedures.
void BM_ExportOrdersXlsFast(benchmark::State& state)
{
    ExportOrders<TfrxXLSExport>(state, [](TfrxXLSExport& f) { f.FastExport = true; });
}
void BM_ExportOrdersXlsStandard(benchmark::State& state)
{
    ExportOrders<TfrxXLSExport>(state, [](TfrxXLSExport& f) { f.FastExport = false; });
}

// The bare BIFF8 writer storing the report's data cells (the five fields of
// every row, numbers as numbers, with their page breaks), built once from
// SQLite: the least any spreadsheet export of this report must do. Page
// headers and footers, about 3% of the cells, are left out.
void BM_ExportOrdersXlsFloor(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString db = Database(rows);
    if (db.isEmpty()) {
        state.SkipWithError("the orders data could not be generated");
        return;
    }
    platform::TwawXLSWorkbook book;
    platform::TwawXLSWorksheet& sheet = book.AddSheet();
    {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, bench::kOrdersQuery, -1, &stmt, nullptr);
        int r = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < 5; ++c) {
                platform::TwawXLSRange& range = sheet.GetRangeSp(c, r, c, r);
                if (c == 0 || c == 3)
                    range.SetValue(platform::Variant(sqlite3_column_double(stmt, c)));
                else
                    range.SetValue(platform::Variant(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)))));
                range.Borders.SetAttributes(platform::BorderBit(platform::TwawXLSBorderType::wawxlEdgeBottom),
                                            platform::clBlack, platform::TwawXLSLineStyleType::wawlsThin,
                                            platform::TwawXLSWeightType::wawxlThin);
            }
            sheet.GetRow(r).SetExcelHeight(14.25);
            if (r > 0 && r % 50 == 0)
                sheet.AddPageBreakAfterRow(r);
            ++r;
        }
        sqlite3_finalize(stmt);
        sqlite3_close(handle);
    }
    const QString target = QDir::temp().filePath(QStringLiteral("kelvora-orders/floor.xls"));
    double baseline = 0;
    double peak = 0;
    for (auto _ : state) {
        bench::ResetPeakMemory();
        baseline = bench::StatusMiB("VmRSS");
        platform::TwawExcelWriter writer;
        writer.Save(book, target);
        peak = bench::StatusMiB("VmHWM");
    }
    state.counters["cells"] = 5.0 * sheet.RowsCount();
    state.counters["MiB_written"] = double(QFileInfo(target).size()) / (1024.0 * 1024.0);
    state.counters["peak_above_model_MiB"] = peak - baseline;
}

// An export of the pages into one file timed beside the CSV export of the
// same pages in the same iteration (<name>_over_csv: the ratio of their
// times), with its peak memory above what the prepared report already held.
template <typename Filter>
void ExportBesideCsv(benchmark::State& state, const char* name, const std::function<void(Filter&)>& configure = {})
{
    const int rows = int(state.range(0));
    PreparedOrders* prepared = Prepared(rows);
    if (prepared == nullptr) {
        state.SkipWithError("the orders report could not be prepared (gen_data.py not found?)");
        return;
    }
    const QString folder = QDir::temp().filePath(QStringLiteral("kelvora-orders"));
    double seconds = 0;
    double csvSeconds = 0;
    double baseline = 0;
    double peak = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        auto filter = Filter::CreateNoRegister();
        filter->ShowDialog = false;
        filter->ShowProgress = false;
        filter->FileName = folder + QStringLiteral("/orders_%1.%2").arg(rows).arg(QLatin1String(name));
        if (configure)
            configure(*filter);
        bench::ResetPeakMemory();
        baseline = bench::StatusMiB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        const bool done = prepared->report->PreviewPages()->Export(filter.get());
        seconds += timer.nsecsElapsed() / 1e9;
        peak = bench::StatusMiB("VmHWM");
        bytes = QFileInfo(filter->FileName).size();
        state.PauseTiming();
        auto csv = TfrxCSVExport::CreateNoRegister();
        csv->ShowDialog = false;
        csv->ShowProgress = false;
        csv->FileName = folder + QStringLiteral("/orders_%1.csv").arg(rows);
        timer.restart();
        const bool csvDone = prepared->report->PreviewPages()->Export(csv.get());
        csvSeconds += timer.nsecsElapsed() / 1e9;
        state.ResumeTiming();
        if (!done || !csvDone) {
            state.SkipWithError("an export failed");
            return;
        }
    }
    state.counters["pages"] = prepared->report->PreviewPages()->Count();
    state.counters["MiB_written"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["csv_ms"] = 1000 * csvSeconds / double(state.iterations());
    state.counters[std::string(name) + "_over_csv"] = csvSeconds > 0 ? seconds / csvSeconds : 0;
    state.counters["peak_above_prepared_MiB"] = peak - baseline;
    state.counters["peak_MiB"] = peak;
}

void BM_ExportOrdersHtml(benchmark::State& state)
{
    ExportBesideCsv<TfrxHTMLExport>(state, "html");
}

// The RTF export keeps every page in one matrix, so its peak grows with the
// report.
void BM_ExportOrdersRtf(benchmark::State& state)
{
    ExportBesideCsv<TfrxRTFExport>(state, "rtf");
}

// Rich text merged into an RTF export's tables: a text of N fonts, N colours
// and N paragraph resets, each font and colour used once. The time grows
// with N, not with its square.
void BM_MergeRichText(benchmark::State& state)
{
    const int n = int(state.range(0));
    QByteArray rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < n; ++i)
        rtf += "{\\f" + QByteArray::number(i) + " Font" + QByteArray::number(i) + ";}";
    rtf += "}{\\colortbl;";
    for (int i = 0; i < n; ++i)
        rtf += "\\red" + QByteArray::number(i % 256) + "\\green" + QByteArray::number(i / 256 % 256) + "\\blue"
            + QByteArray::number(i / 65536) + ';';
    rtf += '}';
    for (int i = 0; i < n; ++i)
        rtf += "\\pard\\f" + QByteArray::number(i) + "\\cf" + QByteArray::number(i + 1) + " x\\par";
    rtf += '}';
    for (auto _ : state) {
        const auto filter = TfrxRTFExport::CreateNoRegister();
        benchmark::DoNotOptimize(filter->MergeRichText(rtf));
    }
    state.counters["bytes"] = double(rtf.size());
}

// The dot-matrix copy of the orders template over the same rows, printed to
// a .prn file.
void BM_ExportOrdersDotMatrix(benchmark::State& state)
{
    const int rows = int(state.range(0));
    PreparedOrders* prepared = Prepared(rows, true);
    if (prepared == nullptr) {
        state.SkipWithError("the orders report could not be prepared (gen_data.py not found?)");
        return;
    }
    const QString target = QDir::temp().filePath(QStringLiteral("kelvora-orders/orders_%1.prn").arg(rows));
    qint64 bytes = 0;
    for (auto _ : state) {
        TfrxDotMatrixExport filter(nullptr);
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.UseIniSettings = false;
        filter.SaveToFile = true;
        filter.FileName = target;
        if (!prepared->report->PreviewPages()->Export(&filter)) {
            state.SkipWithError("the export failed");
            return;
        }
        bytes = QFileInfo(target).size();
    }
    state.counters["pages"] = prepared->report->PreviewPages()->Count();
    state.counters["KiB_written"] = double(bytes) / 1024.0;
}

// Every page as a JPEG picture at 96 dpi.
void BM_ExportOrdersJpeg(benchmark::State& state)
{
    const int rows = int(state.range(0));
    PreparedOrders* prepared = Prepared(rows);
    if (prepared == nullptr) {
        state.SkipWithError("the orders report could not be prepared (gen_data.py not found?)");
        return;
    }
    const QString folder = QDir::temp().filePath(QStringLiteral("kelvora-orders/jpeg"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        auto jpeg = TfrxJPEGExport::CreateNoRegister();
        jpeg->ShowDialog = false;
        jpeg->ShowProgress = false;
        jpeg->FileName = folder + QStringLiteral("/orders.jpg");
        if (!prepared->report->PreviewPages()->Export(jpeg.get())) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    const int pages = prepared->report->PreviewPages()->Count();
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    QDir(folder).removeRecursively();
}

// A 2,000 × 2,000 drawing of the kind a report holds: a few colours, boxes,
// lines and text.
std::unique_ptr<platform::TBitmap> ReportDrawing()
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetSize(2000, 2000);
    platform::TCanvas* canvas = bitmap->Canvas();
    const platform::TColor colors[] = {platform::clNavy, platform::clRed, platform::clSilver, platform::clTeal};
    for (int i = 0; i < 40; ++i) {
        canvas->Brush()->SetColor(colors[i % 4]);
        canvas->Rectangle(20 + i * 45, 30 + (i * 37) % 1500, 120 + i * 45, 400 + (i * 37) % 1500);
    }
    canvas->Brush()->SetStyle(platform::TBrushStyle::bsClear);
    canvas->Font()->SetSize(12);
    for (int y = 0; y < 2000; y += 24)
        canvas->TextOut(10, y, QStringLiteral("订单 %1  客户 Orders 2024-01-%2  1,234.50").arg(y).arg(y % 28 + 1));
    return bitmap;
}

void WriteGifBench(benchmark::State& state, bool reduced)
{
    const auto drawing = ReportDrawing();
    if (reduced)
        drawing->SetPixelFormat(platform::TPixelFormat::pf8bit);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::TBitmap bitmap;
        bitmap.Assign(drawing.get());
        platform::TMemoryStream stream;
        state.ResumeTiming();
        WriteGIF(stream, bitmap);
        bytes = stream.Size();
    }
    state.counters["Mpx_per_s"] = benchmark::Counter(4.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["KiB_written"] = double(bytes) / 1024.0;
}

void BM_WriteGIF(benchmark::State& state)
{
    WriteGifBench(state, false);
}
void BM_WriteGIFReduced(benchmark::State& state)
{
    WriteGifBench(state, true);
}

// The driver's walk through a filter that writes nothing: the part of the
// figures above that the prepared pages' walk itself takes.
void BM_ExportOrdersWalkOnly(benchmark::State& state)
{
    ExportOrders<TfrxCustomExportFilter>(state);
}

// The same rows written as CSV straight from SQLite: the least any CSV
// export of this report must do.
void BM_ExportOrdersCsvFloor(benchmark::State& state)
{
    const QString db = Database(int(state.range(0)));
    if (db.isEmpty()) {
        state.SkipWithError("the orders data could not be generated");
        return;
    }
    const QByteArray target = QFile::encodeName(QDir::temp().filePath(QStringLiteral("kelvora-orders/floor.csv")));
    for (auto _ : state) {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, bench::kOrdersQuery, -1, &stmt,
                           nullptr);
        std::FILE* out = std::fopen(target.constData(), "wb");
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::fprintf(out, "%lld,%s,%s,%.2f,%s\r\n", sqlite3_column_int64(stmt, 0),
                         reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                         reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)), sqlite3_column_double(stmt, 3),
                         reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4)));
        }
        std::fclose(out);
        sqlite3_finalize(stmt);
        sqlite3_close(handle);
    }
}

BENCHMARK(BM_ExportOrdersCsvFloor)->Arg(100000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportOrdersCsv)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ExportOrdersXlsFloor)->Arg(10000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportOrdersXlsFast)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ExportOrdersXlsStandard)
    ->Arg(10000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ExportOrdersHtml)
    ->Arg(10000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ExportOrdersRtf)
    ->Arg(10000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_MergeRichText)->Arg(10000)->Arg(40000)->ArgName("entries")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportOrdersDotMatrix)
    ->Arg(10000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ExportOrdersJpeg)->Arg(10000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteGIF)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteGIFReduced)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportOrdersWalkOnly)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ExportOrdersPdf)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ExportOrdersText)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

} // namespace
