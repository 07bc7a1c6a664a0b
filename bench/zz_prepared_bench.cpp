// Prepared pages of the second engine over the 100,000 orders: five memos a
// row measured (CalcHeight) and written (PlaceOnEndPage) into 2,001 pages
// deflated at the fastest level, then saved as a prepared-report file;
// memos/s and the peak memory beside the floor (the platform's measurer
// over the same texts plus zlib over the same bytes). Then every page is
// rebuilt into objects and drawn on a bitmap, pages/s beside the same text
// runs drawn straight. Last, a prepared-report file of 20,000 pages opened
// as the preview's open command opens it, beside reading its page list.
#include "child_process.h"
#include "orders_report.h"
#include "timing.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/data/sqlite_query.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/zlib_streams.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace zivurozuzidev;

constexpr int kRows = 100000;
constexpr int kRowsPerPage = 50;
constexpr int kRowHeight = 19;

// The orders database, or none after marking the benchmark skipped.
QString OrdersOrSkip(benchmark::State& state)
{
    const QString path = bench::ZzOrdersDatabase(kRows);
    if (path.isEmpty())
        state.SkipWithError("the orders generator was not found");
    return path;
}

// The shortest of the runs of step.
template <class F>
double Best(benchmark::State& state, F step)
{
    double best = 0;
    for (auto _ : state) {
        const double seconds = bench::Seconds(step);
        if (best == 0 || seconds < best)
            best = seconds;
    }
    return best;
}

// A report over the orders with one page definition and five memos.
struct TOrdersBuild {
    explicit TOrdersBuild(const QString& path)
    {
        connection.SetDatabase(path);
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QString::fromLatin1(bench::kOrdersQuery));
        orders = new TRMDBDataSet(&window);
        orders->SetAliasName(QStringLiteral("orders"));
        orders->SetDataSet(query.get());
        report = new TRMReport(&window);
        report->SetCompressLevel(TRMCompressionLevel::rmzcFastest);
        report->SetCompressThread(false);
        report->EndPages()->SetStreamCompressed(true);
        definition = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        for (int i = 0; i < 5; ++i) {
            auto* memo = new TRMMemoView;
            memo->SetParentPage(definition);
            memo->SetspBounds(4 + i * 140, 0, 136, 18);
            memo->Font()->SetName(QStringLiteral("Arial"));
            memo->Font()->SetSize(9);
            memo->SetHAlign(i == 3 ? TRMHAlign::rmhRight : TRMHAlign::rmhLeft);
            memo->Memo()->SetText(QLatin1Char('[') + bench::kZzOrdersExpressions[i] + QLatin1Char(']'));
            memo->PrepareObject();
            memo->StreamMode = TRMStreamMode::rmsmPrinting;
            memos.push_back(memo);
        }
        report->SetDocMode(TRMDocMode::rmdmPrinting);
    }

    // Every row into the prepared pages; the texts written, for the floor.
    void Run(QStringList* texts)
    {
        TRMEndPages& pages = *report->EndPages();
        orders->Init();
        int row = 0;
        TRMEndPage* page = nullptr;
        for (orders->First(); !orders->Eof(); orders->Next(), ++row) {
            if (row % kRowsPerPage == 0) {
                report->PageNo = row / kRowsPerPage;
                page = pages.Add(definition);
            }
            for (TRMMemoView* memo : memos) {
                memo->SetspTop(row % kRowsPerPage * kRowHeight);
                memo->CalcHeight();
                memo->PlaceOnEndPage(page->EndPageStream());
                if (texts != nullptr)
                    texts->append(memo->Memo1()->Text());
            }
        }
        orders->Exit();
        // The summary page a build ends with.
        pages.Add(definition);
        pages.Pages(pages.Count() - 1)->CompressStream();
        saved.Clear();
        pages.SaveToStream(&saved);
    }

    platform::TComponent window{nullptr};
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    TRMDBDataSet* orders = nullptr;
    TRMReport* report = nullptr;
    TRMReportPage* definition = nullptr;
    std::vector<TRMMemoView*> memos;
    platform::TMemoryStream saved;
};

void BM_ZzPreparedPagesBuild(benchmark::State& state)
{
    const QString path = OrdersOrSkip(state);
    if (path.isEmpty())
        return;
    qint64 bytes = 0;
    int pages = 0;
    double best = 0;
    double peak = 0;
    for (auto _ : state) {
        // The peak this build holds above what the process held before it
        // (other benchmarks of the program ran in it first).
        bench::ResetPeakMemory();
        const double before = bench::StatusMiB("VmRSS");
        TOrdersBuild build(path);
        const double seconds = bench::Seconds([&] { build.Run(nullptr); });
        if (best == 0 || seconds < best)
            best = seconds;
        bytes = build.saved.Size();
        pages = build.report->EndPages()->Count();
        peak = bench::StatusMiB("VmHWM") - before;
    }
    state.counters["memos_per_s"] = 5.0 * kRows / best;
    state.counters["pages"] = pages;
    state.counters["rmp_MiB"] = bytes / 1048576.0;
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_ZzPreparedPagesBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the same texts measured by the platform's measurer, and zlib
// over as many bytes as the pages hold.
void BM_ZzPreparedPagesFloor(benchmark::State& state)
{
    const QString path = OrdersOrSkip(state);
    if (path.isEmpty())
        return;
    QStringList texts;
    TOrdersBuild build(path);
    build.Run(&texts);
    QByteArray raw;
    for (const QString& text : texts)
        raw += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    platform::TFont font(96);
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(9);
    const double best = Best(state, [&] {
        qint64 width = 0;
        for (const QString& text : texts)
            width += RMScreenTextWidth(text, font);
        benchmark::DoNotOptimize(width);
        benchmark::DoNotOptimize(platform::ZlibDeflate(raw, 1).size());
    });
    state.counters["memos_per_s"] = texts.size() / best;
}
BENCHMARK(BM_ZzPreparedPagesFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ZzPreparedPagesDraw(benchmark::State& state)
{
    const QString path = OrdersOrSkip(state);
    if (path.isEmpty())
        return;
    TOrdersBuild build(path);
    build.Run(nullptr);
    TRMEndPages& pages = *build.report->EndPages();
    platform::TBitmap bitmap;
    bitmap.SetSize(794, 1123);
    const double best = Best(state, [&] {
        for (int i = 0; i < pages.Count(); ++i) {
            TRMEndPage* page = pages.Pages(i);
            page->PrinterInfo.ScreenPageWidth = 794;
            page->PrinterInfo.ScreenPageHeight = 1123;
            page->Draw(build.report, bitmap.Canvas(), platform::TRect{0, 0, 794, 1123});
            page->RemoveCachePage();
        }
    });
    state.counters["pages_per_s"] = pages.Count() / best;
}
BENCHMARK(BM_ZzPreparedPagesDraw)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor of drawing: the same text runs straight onto the bitmap.
void BM_ZzPreparedPagesDrawFloor(benchmark::State& state)
{
    const QString path = OrdersOrSkip(state);
    if (path.isEmpty())
        return;
    QStringList texts;
    TOrdersBuild build(path);
    build.Run(&texts);
    platform::TBitmap bitmap;
    bitmap.SetSize(794, 1123);
    platform::TCanvas& canvas = *bitmap.Canvas();
    canvas.Font()->SetName(QStringLiteral("Arial"));
    canvas.Font()->SetHeight(-12);
    const int pageCount = build.report->EndPages()->Count();
    const double best = Best(state, [&] {
        for (int i = 0; i < texts.size(); ++i)
            canvas.TextOut(4 + i % 5 * 140, i / 5 % kRowsPerPage * kRowHeight, texts[i].trimmed());
    });
    state.counters["pages_per_s"] = pageCount / best;
}
BENCHMARK(BM_ZzPreparedPagesDrawFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// A prepared-report file of 20,000 pages, each of fifty rows of five memos
// deflated at the fastest level, written once into a folder that lives as
// long as the program.
constexpr int kFilePages = 20000;

QByteArray PreparedFileBytes(int pageCount)
{
    platform::TComponent window(nullptr);
    auto* report = new TRMReport(&window);
    report->SetCompressLevel(TRMCompressionLevel::rmzcFastest);
    report->SetCompressThread(false);
    report->EndPages()->SetStreamCompressed(true);
    auto* definition = static_cast<TRMReportPage*>(report->Pages().Add(
        std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    std::vector<TRMMemoView*> memos;
    for (int i = 0; i < 5; ++i) {
        auto* memo = new TRMMemoView;
        memo->SetParentPage(definition);
        memo->SetspBounds(4 + i * 140, 0, 136, 18);
        memo->PrepareObject();
        memo->StreamMode = TRMStreamMode::rmsmPrinting;
        memos.push_back(memo);
    }
    report->SetDocMode(TRMDocMode::rmdmPrinting);
    TRMEndPages& pages = *report->EndPages();
    for (int p = 0; p < pageCount; ++p) {
        TRMEndPage* page = pages.Add(definition);
        for (int row = 0; row < kRowsPerPage; ++row)
            for (TRMMemoView* memo : memos) {
                memo->Memo()->SetText(QStringLiteral("%1-%2").arg(p).arg(row));
                memo->SetspTop(row * kRowHeight);
                memo->PlaceOnEndPage(page->EndPageStream());
            }
    }
    pages.Pages(pages.Count() - 1)->CompressStream();
    platform::TMemoryStream saved;
    pages.SaveToStream(&saved);
    return saved.Bytes();
}

const QString& PreparedFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("pages.rmp"));
        platform::SaveFileAtomically(file, [](platform::TStream& stream) {
            stream.WriteBuffer(bench::MadeOnce<PreparedFileBytes>(kFilePages));
        });
        return file;
    }();
    return path;
}

// Opening the file as the preview does (the report's LoadPreparedReport)
// against reading its page list alone into the report's pages; the open
// asks for no more than 1.5 times the list.
void BM_ZzPreparedFileOpen(benchmark::State& state)
{
    const QString& path = PreparedFile();
    std::vector<double> opens;
    std::vector<double> lists;
    for (auto _ : state) {
        {
            TRMReport report(nullptr);
            opens.push_back(bench::Seconds([&] { report.LoadPreparedReport(path); }));
            if (report.EndPages()->Count() != kFilePages)
                state.SkipWithError("the file did not open whole");
        }
        {
            TRMReport report(nullptr);
            lists.push_back(bench::Seconds([&] {
                platform::TFileStream stream(path, platform::fmOpenRead | platform::fmShareDenyWrite);
                report.EndPages()->LoadFromStream(&stream);
            }));
        }
    }
    state.counters["open_min_ms"] = bench::Minimum(opens) * 1000;
    state.counters["open_median_ms"] = bench::Median(opens) * 1000;
    state.counters["list_min_ms"] = bench::Minimum(lists) * 1000;
    state.counters["list_median_ms"] = bench::Median(lists) * 1000;
    state.counters["open_per_list"] = bench::Median(opens) / bench::Median(lists);
}
BENCHMARK(BM_ZzPreparedFileOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
