// The second engine's page view over the shared orders report, beside the
// first engine's BM_PreviewFirstPaint and BM_PreviewPaint (run them in the
// same run for the comparison):
// - first paint: from ShowReport (the window opens, the report builds into it
//   from its timer) to the first paint of the draw panel with page 1 laid
//   out, at 1,000 and 100,000 rows; the build is stopped once page 1 showed.
//   The same for the bare page view in a window of its own (no toolbar).
// - pages per second: 200 pages painted one per paint at 100 %, objects
//   loaded from the stored pages (cold) and after a first round (warm; the
//   view drops pages it no longer shows, so this warms only the caches
//   below it), against the floor of drawing the same text runs straight
//   with QPainter into an image of the same size.
// - finding text: see BM_ZzPreviewFindNext below.
// - the whole build: see BM_ZzPreviewWholeBuild and BM_ZzSeedPreviewWholeBuild
//   below.
#include "orders_report.h"
#include "preview_floor.h"
#include "platform/graphics/canvas_records.h"
#include "platform/graphics/metafile.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/preview/preview_startup.h"
#include "zivurozuzidev/preview/virtual_preview.h"
#include "zivurozuzidev/gridreport/gridreport_startup.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "platform/data/sqlite_query.h"
#include "platform/runtime/components.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

using namespace zivurozuzidev;

bool Startup()
{
    if (!bench::WidgetApplication())
        return false;
    static const bool started = [] {
        RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
        RMPreviewStartup();
        RMGridReportStartup();
        return true;
    }();
    return started;
}

// Notes when the draw panel first paints with a page laid out, and stops
// the build there. The build runs inside the event loop, so the time is
// taken here.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(TRMReport& report, const QElapsedTimer& timer) : report_(report), timer_(timer) {}
    bool painted = false;
    qint64 nanoseconds = 0;
    int pages = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && report_.EndPages()->Count() > 0) {
            painted = true;
            nanoseconds = timer_.nsecsElapsed();
            pages = report_.EndPages()->Count();
            report_.SetTerminated(true);
        }
        return false;
    }

private:
    TRMReport& report_;
    const QElapsedTimer& timer_;
};

// The page view alone in a window of its own, shown through the same timer
// build as the preview window but without its toolbar and commands.
class BareViewForm : public TRMPreviewForm {
public:
    BareViewForm() { view_.resize(1200, 900); }
    TRMCustomPreview* Preview() override { return &view_; }
    void SetCaption(const QString&) override {}
    void Execute(TRMReport* report) override
    {
        view_.ShowReport(report);
        view_.show();
    }

private:
    TRMVirtualPreview view_;
};

// The orders data of that many rows; empty, with the reason given to
// state, when there is none.
QString OrdersDatabase(benchmark::State& state, int rows)
{
    if (!Startup()) {
        state.SkipWithError("needs a QApplication");
        return {};
    }
    const QString database = bench::ZzOrdersDatabase(rows);
    if (database.isEmpty())
        state.SkipWithError("the orders data could not be generated (gen_data.py not found)");
    return database;
}

// The orders report as the program's Preview builds it: into a modeless
// window, from its timer.
std::unique_ptr<bench::ZzOrdersReport> TimerBuiltOrders(const QString& database)
{
    auto orders = std::make_unique<bench::ZzOrdersReport>(database);
    orders->Report().SetThreadPrepareReport(true);
    orders->Report().SetModalPreview(false);
    return orders;
}

void FirstPaint(benchmark::State& state)
{
    const QString database = OrdersDatabase(state, int(state.range(0)));
    if (database.isEmpty())
        return;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<bench::ZzOrdersReport> orders = TimerBuiltOrders(database);
        TRMReport& report = orders->Report();
        std::unique_ptr<FirstPaintWatch> watch;
        QElapsedTimer timer;
        // The window exists only inside ShowReport: the watch goes on its
        // draw panel as the build begins.
        report.OnBeginDoc = [&](TRMReport*) {
            auto* view = dynamic_cast<TRMVirtualPreview*>(report.CurPreview);
            if (view != nullptr && !watch) {
                watch = std::make_unique<FirstPaintWatch>(report, timer);
                view->DrawPanel()->installEventFilter(watch.get());
            }
        };
        state.ResumeTiming();
        timer.start();
        report.ShowReport();
        while ((!watch || !watch->painted) && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(watch && watch->painted ? double(watch->nanoseconds) / 1e9 : 60.0);
        state.PauseTiming();
        while (report.Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pages = watch ? watch->pages : 0;
        if (auto* view = dynamic_cast<TRMVirtualPreview*>(report.CurPreview))
            view->DrawPanel()->removeEventFilter(watch.get());
        orders.reset();
        state.ResumeTiming();
    }
    state.counters["pages_at_first_paint"] = pages;
}

void BM_ZzPreviewFirstPaint(benchmark::State& state)
{
    FirstPaint(state);
}
BENCHMARK(BM_ZzPreviewFirstPaint)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The window's figure above against the bare page view's.
void BM_ZzPreviewBareViewFirstPaint(benchmark::State& state)
{
    if (!Startup()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    TRMPreviewFormFactory window = RMSetPreviewFormFactory([](TRMReport*) { return std::make_unique<BareViewForm>(); });
    FirstPaint(state);
    RMSetPreviewFormFactory(std::move(window));
}
BENCHMARK(BM_ZzPreviewBareViewFirstPaint)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The whole build shown in the preview window, as the program's Preview runs
// it (the window opens first and the report builds into it from its timer,
// the view told of each page), against the same report's PrepareReport alone
// (mode 0, the floor: the build without a view, nor the progress window
// a build alone shows). The goal is within 1.5
// times the floor at every size; a view that did work growing with the
// pages built before at each new page shows as a multiple rising with the
// rows. Run one size's two modes together, the machine being shared.
template <class Make>
void WholeBuild(benchmark::State& state, const Make& make)
{
    const bool shown = state.range(1) != 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto made = make();
        TRMReport& report = made->Report();
        report.SetThreadPrepareReport(true);
        report.SetModalPreview(false);
        if (!shown)
            report.SetShowProgress(false);
        state.ResumeTiming();
        if (shown) {
            report.ShowReport();
            auto* view = dynamic_cast<TRMVirtualPreview*>(report.CurPreview);
            while (report.Busy() || view == nullptr || view->PrepareReportFlag() || view->TotalPages() == 0) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                view = dynamic_cast<TRMVirtualPreview*>(report.CurPreview);
            }
        } else if (!report.PrepareReport()) {
            state.SkipWithError("the report did not build");
            return;
        }
        state.PauseTiming();
        pages = report.EndPages()->Count();
        made.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.SetLabel(shown ? "preview window" : "build alone (floor)");
}

// The orders report.
void BM_ZzPreviewWholeBuild(benchmark::State& state)
{
    const QString database = OrdersDatabase(state, int(state.range(0)));
    if (!database.isEmpty())
        WholeBuild(state, [&database] { return std::make_unique<bench::ZzOrdersReport>(database); });
}
BENCHMARK(BM_ZzPreviewWholeBuild)
    ->ArgNames({"rows", "shown"})
    ->ArgsProduct({{100000, 300000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The program's seed template (a grid report over table "A" of the sample
// data) in the main window's grid report with that many rows of sample
// data in "A", stored as the main window stores them.
class SeedReport {
public:
    explicit SeedReport(const QString& database)
        : window_(std::make_unique<platform::TComponent>(nullptr)), report_(new TRMGridReport(window_.get()))
    {
        connection_.SetDatabase(database);
        query_ = std::make_unique<platform::TSQLiteQuery>(connection_);
        query_->OpenTable(QStringLiteral("A"));
        auto* letter = new TRMDBDataSet(window_.get());
        letter->SetName(QStringLiteral("ARMDBDataSet"));
        letter->SetAliasName(QStringLiteral("A"));
        letter->SetVisible(true);
        letter->SetDataSet(query_.get());
        report_->SetUnitType(TRMUnitType::rmutScreenPixels);
        report_->SetInitialZoom(TRMPreviewZoom::pzDefault);
        report_->SetShowErrorMsg(false);
        report_->SetShowLoadMessages(false);
        report_->LoadFromFile(QStringLiteral(KELVORA_SOURCE_DIR "/src/app/seed/test.rls"));
    }
    TRMReport& Report() const { return *report_; }

private:
    platform::TSQLiteConnection connection_;
    std::unique_ptr<platform::TSQLiteQuery> query_;
    std::unique_ptr<platform::TComponent> window_;
    TRMGridReport* report_;
};

// Table "A" of rows rows (name, qty, price), made once in the temporary
// folder as the sample store declares its columns.
QString SeedDatabase(int rows)
{
    const QString path = QDir::temp().filePath(QStringLiteral("kelvora_zz_seed_%1.db").arg(rows));
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".part");
    QFile::remove(building);
    {
        platform::TSQLiteConnection connection;
        connection.SetDatabase(building);
        connection.ExecSQL(QStringLiteral("CREATE TABLE A(\"name\" NVARCHAR(20000), \"qty\" INTEGER, \"price\" FLOAT)"));
        connection.ExecSQL(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < ?) "
                                          "INSERT INTO A SELECT printf('row %07d', i), i % 1000, i % 97 + 0.25 FROM r"),
                           {qint64(rows)});
    }
    return QFile::rename(building, path) ? path : QString();
}

void BM_ZzSeedPreviewWholeBuild(benchmark::State& state)
{
    if (!Startup()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    const QString database = SeedDatabase(int(state.range(0)));
    if (database.isEmpty()) {
        state.SkipWithError("the sample table could not be made");
        return;
    }
    WholeBuild(state, [&database] { return std::make_unique<SeedReport>(database); });
}
BENCHMARK(BM_ZzSeedPreviewWholeBuild)
    ->ArgNames({"rows", "shown"})
    ->ArgsProduct({{10000, 100000, 300000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// 200 pages of 50 rows.
constexpr int kPaintRows = 10000;
constexpr int kPaintPages = 200;

void BM_ZzPreviewPaint(benchmark::State& state)
{
    const QString database = OrdersDatabase(state, kPaintRows);
    if (database.isEmpty())
        return;
    const bool warm = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bench::ZzOrdersReport orders(database);
        TRMReport& report = orders.Report();
        if (!report.PrepareReport()) {
            state.SkipWithError("the report did not build");
            return;
        }
        TRMVirtualPreview view;
        view.resize(900, 1200);
        view.show();
        view.ShowReport(&report);
        QWidget* area = view.DrawPanel();
        // Rendered into an image, so the page is painted whether or not the
        // platform exposes the window.
        QImage image(area->size(), QImage::Format_RGB32);
        auto paintAll = [&] {
            for (int page = 1; page <= kPaintPages; ++page) {
                view.SetCurPage(page);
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
BENCHMARK(BM_ZzPreviewPaint)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: each page's text runs (as the view draws them) painted straight
// with QPainter into an image the size of the draw panel.
void BM_ZzPreviewPaintFloor(benchmark::State& state)
{
    const QString database = OrdersDatabase(state, kPaintRows);
    if (database.isEmpty())
        return;
    const bench::ZzOrdersReport orders(database);
    TRMReport& report = orders.Report();
    if (!report.PrepareReport()) {
        state.SkipWithError("the report did not build");
        return;
    }
    std::vector<std::vector<platform::TTextRun>> runs;
    for (int i = 0; i < kPaintPages && i < report.EndPages()->Count(); ++i) {
        TRMEndPage* page = report.EndPages()->Pages(i);
        platform::TMetafile metafile;
        {
            platform::TMetafileCanvas canvas(&metafile, 0);
            page->Draw(&report, &canvas,
                       {0, 0, page->PrinterInfo.ScreenPageWidth, page->PrinterInfo.ScreenPageHeight});
        }
        page->RemoveCachePage();
        runs.push_back(metafile.Drawing().TextRuns());
    }
    bench::PaintTextRunsFloor(state, runs);
}
BENCHMARK(BM_ZzPreviewPaintFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// Finding: a text only the last page holds (the line with its page
// number) through the orders report at 100,000 rows, each page
// recorded and its text runs searched, against the floor of recording the
// same pages into a metafile canvas and reading their runs. Pages searched
// per second; "loaded_pages" counts the pages still holding objects after
// the search (the search drops each page's objects behind it).
constexpr int kFindRows = 100000;

std::unique_ptr<bench::ZzOrdersReport> BuiltOrders(benchmark::State& state)
{
    const QString database = OrdersDatabase(state, kFindRows);
    if (database.isEmpty())
        return nullptr;
    auto orders = std::make_unique<bench::ZzOrdersReport>(database);
    if (!orders->Report().PrepareReport()) {
        state.SkipWithError("the report did not build");
        return nullptr;
    }
    return orders;
}

void BM_ZzPreviewFindNext(benchmark::State& state)
{
    const std::unique_ptr<bench::ZzOrdersReport> orders = BuiltOrders(state);
    if (!orders)
        return;
    TRMReport& report = orders->Report();
    const int count = report.EndPages()->Count();
    TRMVirtualPreview view;
    view.resize(900, 1200);
    view.show();
    view.ShowReport(&report);
    // The last page's own line: the text run that shows its number.
    TRMEndPage* last = report.EndPages()->Pages(count - 1);
    platform::TMetafile metafile;
    {
        platform::TMetafileCanvas canvas(&metafile, 0);
        last->Draw(&report, &canvas, {0, 0, last->PrinterInfo.ScreenPageWidth, last->PrinterInfo.ScreenPageHeight});
    }
    last->RemoveCachePage();
    for (const platform::TTextRun& run : metafile.TextRuns())
        if (run.text.contains(QString::number(count)))
            view.FindStr = run.text;
    view.CaseSensitive = true;
    int searched = 0;
    for (auto _ : state) {
        view.LastFoundPage = 0;
        view.LastFoundObject = 0;
        view.FindNext();
        searched = view.LastFoundPage + 1;
    }
    int loaded = 0;
    for (int i = 0; i < count; ++i)
        loaded += report.EndPages()->Pages(i)->Page() != nullptr;
    state.counters["pages"] = count;
    state.counters["found_on_last_page"] = view.StrFound && view.LastFoundPage == count - 1;
    state.counters["loaded_pages"] = loaded;
    state.SetItemsProcessed(state.iterations() * searched);
}
BENCHMARK(BM_ZzPreviewFindNext)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ZzPreviewFindFloor(benchmark::State& state)
{
    const std::unique_ptr<bench::ZzOrdersReport> orders = BuiltOrders(state);
    if (!orders)
        return;
    TRMReport& report = orders->Report();
    const int count = report.EndPages()->Count();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            TRMEndPage* page = report.EndPages()->Pages(i);
            platform::TMetafile metafile;
            {
                platform::TMetafileCanvas canvas(&metafile, 0);
                page->Draw(&report, &canvas,
                           {0, 0, page->PrinterInfo.ScreenPageWidth, page->PrinterInfo.ScreenPageHeight});
            }
            page->RemoveCachePage();
            benchmark::DoNotOptimize(metafile.TextRuns());
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ZzPreviewFindFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
