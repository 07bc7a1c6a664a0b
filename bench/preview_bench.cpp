// The preview over the orders list report (the engine benchmark's template,
// built from orders/gen_data.py's SQLite data). Two figures:
// - first paint: from ShowReport to the first paint of page 1 in the
//   preview window, at 1,000 and 100,000 rows (20 and 2,000 pages); page 1
//   must not wait for the rest, so the build is cancelled once it showed.
// - pages per second: 200 pages painted one per paint at 100% zoom, with the
//   store's page cache cold (first pass) and warm (second pass), against the
//   floor of drawing the same text runs straight with QPainter into an image
//   of the same size, measured in the same run.
#include "orders_report.h"
#include "preview_floor.h"
#include "platform/graphics/canvas_records.h"
#include "platform/graphics/metafile.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPaintEvent>
#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

// Notes when the page area first paints with a page laid out, and stops the
// build there. The build runs inside the event loop, so the time is taken
// here rather than after the loop returns.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(TfrxPreview* preview, const QElapsedTimer& timer) : preview_(preview), timer_(timer) {}
    bool painted = false;
    qint64 nanoseconds = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && preview_->Workspace()->PageList().Count() > 0) {
            painted = true;
            nanoseconds = timer_.nsecsElapsed();
            preview_->Cancel();
        }
        return false;
    }

private:
    TfrxPreview* preview_;
    const QElapsedTimer& timer_;
};

struct TOrdersSetup {
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<TfrxDBDataset> orders;
    std::unique_ptr<TfrxReport> report;

    bool Open(int rows)
    {
        const QString folder = bench::OrdersDataFolder(rows);
        if (folder.isEmpty())
            return false;
        connection.SetDatabase(QDir(folder).filePath(QStringLiteral("orders_%1.db").arg(rows)));
        vdtest::OpenOrdersReport(connection, query, orders, report);
        report->SetShowProgress(false);
        report->PreviewOptions()->Modal = false;
        report->PreviewOptions()->Maximized = false;
        bench::BuildOrdersTemplate(*report, orders.get());
        return true;
    }
};

bool Startup()
{
    if (!bench::WidgetApplication())
        return false;
    static const platform::TScopedClassRegistration registration{frxStreamedClasses()};
    static const bool started = [] {
        fsInitializeScriptLanguages();
        frxEngineStartup();
        return true;
    }();
    return started;
}

void BM_PreviewFirstPaint(benchmark::State& state)
{
    if (!Startup()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    const int rows = int(state.range(0));
    double pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TOrdersSetup setup;
        if (!setup.Open(rows)) {
            state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        setup.report->ShowReport();
        auto* form = dynamic_cast<TfrxPreviewForm*>(setup.report->PreviewForm());
        if (form == nullptr) {
            state.SkipWithError("no preview window");
            return;
        }
        FirstPaintWatch watch(form->Preview(), timer);
        form->Preview()->Workspace()->viewport()->installEventFilter(&watch);
        while (!watch.painted && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (form->Preview()->Running())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(watch.nanoseconds) / 1e9);
        state.PauseTiming();
        form->Preview()->Workspace()->viewport()->removeEventFilter(&watch);
        pages = form->Preview()->PageCount();
        delete form;
        state.ResumeTiming();
    }
    state.counters["pages_when_cancelled"] = pages;
}
BENCHMARK(BM_PreviewFirstPaint)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// 200 pages of 50 rows.
constexpr int kPaintRows = 10000;
constexpr int kPaintPages = 200;

void BM_PreviewPaint(benchmark::State& state)
{
    if (!Startup()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    const bool warm = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        TOrdersSetup setup;
        if (!setup.Open(kPaintRows)) {
            state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
            return;
        }
        setup.report->PrepareReport(true);
        QWidget window;
        window.resize(900, 1200);
        auto* preview = new TfrxPreview(&window);
        preview->setGeometry(window.rect());
        window.show();
        setup.report->SetPreview(preview);
        preview->SetZoom(1);
        QWidget* area = preview->Workspace()->viewport();
        // Rendered into an image, so the page is painted whether or not the
        // platform exposes the window.
        QImage image(area->size(), QImage::Format_RGB32);
        auto paintAll = [&] {
            for (int page = 1; page <= kPaintPages; ++page) {
                preview->SetPageNo(page);
                area->render(&image);
            }
        };
        if (warm)
            paintAll();
        state.ResumeTiming();
        paintAll();
    }
    state.SetItemsProcessed(state.iterations() * kPaintPages);
}
BENCHMARK(BM_PreviewPaint)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: each page's text runs (as the preview draws them) painted
// straight with QPainter into an image the size of the page area.
void BM_PreviewPaintFloor(benchmark::State& state)
{
    if (!Startup()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    TOrdersSetup setup;
    if (!setup.Open(kPaintRows)) {
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
        return;
    }
    setup.report->PrepareReport(true);
    TfrxCustomPreviewPages& store = *setup.report->PreviewPages();
    std::vector<std::vector<platform::TTextRun>> runs;
    for (int i = 0; i < kPaintPages && i < store.Count(); ++i) {
        platform::TMetafile metafile;
        {
            platform::TMetafileCanvas canvas(&metafile, 0);
            store.DrawPage(i, &canvas, 1, 1, 0, 0);
        }
        runs.push_back(metafile.Drawing().TextRuns());
    }
    bench::PaintTextRunsFloor(state, runs);
}
BENCHMARK(BM_PreviewPaintFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
