// The sales walk template (sales/vd-sales.fr3: a group report over dataset
// A whose summary page holds Chart1, a bar series over A's names and
// quantities that keeps its top 5 with "其他") over a large sample, as the
// program runs it: the sample stored and read through the shell's sample
// store, the preview window opened, then, once built, the last page shown
// and one scroll step up, each until its paint is done and the event queue
// is empty. The chart in three modes: its top 5, no top N and no order, and
// a descending order without top N; at 20,000 rows (goal: each under 2 s)
// and at 300,000 (goal: under 10 s). The machine is shared: read the
// figures beside the load average.
#include "child_process.h"
#include "orders_report.h"
#include "platform/data/sqlite_query.h"
#include "preview_floor.h"
#include "shell/sample_data_store.h"
#include "shell/shell_prompts.h"
#include "shell/user_texts.h"
#include "shell/vizadivive_report.h"
#include "vizadivive/engine/preview.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/chart_view.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

enum class TChartMode { TopN5, Neither, Sorted };

// The rows of the walk's sample generator: names, regions and values
// repeating with the row number.
QString SalesSample(int rows)
{
    const char* const names[] = {"苹果", "Lemons", "香蕉", "葡萄", "Cherries", "橙子", "梨", "Kiwi"};
    const char* const regions[] = {"华东", "East", "West", "华北"};
    QString text = QStringLiteral(
        R"({"AField": [{"type": "ftString", "name": "name", "size": 20, "required": false}, )"
        R"({"type": "ftString", "name": "region", "size": 10, "required": false}, )"
        R"({"type": "ftInteger", "name": "qty", "size": 0, "required": false}, )"
        R"({"type": "ftFloat", "name": "price", "size": 0, "required": false}, )"
        R"({"type": "ftString", "name": "code", "size": 20, "required": false}, )"
        R"({"type": "ftBoolean", "name": "paid", "size": 0, "required": false}, )"
        R"({"type": "ftDateTime", "name": "when", "size": 0, "required": false}], "AData": [)");
    text.reserve(rows * 150);
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += QStringLiteral(R"({"name": "%1", "region": "%2", "qty": %3, "price": %4, "code": "%5", )"
                               R"("paid": %6, "when": "2026-%7-%8 10:00:00"})")
                    .arg(QString::fromUtf8(names[i % 8]), QString::fromUtf8(regions[i % 4]))
                    .arg(i % 10)
                    .arg((i % 51) * 0.5)
                    .arg(100000 + i, 12, 10, QLatin1Char('0'))
                    .arg(i % 3 == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    }
    return text + QStringLiteral("]}");
}

class SilentPrompts : public shell::ShellPrompts {
public:
    void ShowMessage(const QString&) override {}
};

// The template with its sample stored, as the shell opens it for the designer.
struct TSalesSetup {
    QTemporaryDir folder;
    shell::TUserTexts texts;
    SilentPrompts prompts;
    platform::TSQLiteConnection connection;
    std::array<std::unique_ptr<platform::TSQLiteQuery>, shell::LetterCount> queries;
    std::unique_ptr<platform::TSQLiteQuery> textQuery;
    std::unique_ptr<shell::SampleDataStore> store;
    std::unique_ptr<shell::VizaDiviveShellReport> port;

    QString Open(int rows, TChartMode mode)
    {
        const QString path = folder.filePath(QStringLiteral("vd-sales.fr3"));
        if (!QFile::copy(QStringLiteral(KELVORA_SOURCE_DIR "/bench/sales/vd-sales.fr3"), path))
            return QStringLiteral("the template bench/sales/vd-sales.fr3 is missing");
        std::array<platform::TSQLiteQuery*, shell::LetterCount> letters{};
        for (size_t i = 0; i < queries.size(); ++i) {
            queries[i] = std::make_unique<platform::TSQLiteQuery>(connection);
            letters[i] = queries[i].get();
        }
        textQuery = std::make_unique<platform::TSQLiteQuery>(connection);
        store = std::make_unique<shell::SampleDataStore>(connection, *textQuery, letters, texts);
        port = std::make_unique<shell::VizaDiviveShellReport>();
        store->SaveText(path, SalesSample(rows));
        const QString sample = store->ReadStoredText(path);
        if (!port->LoadFromFile(path).Succeeded())
            return QStringLiteral("the template did not load");
        port->SetFileName(path);
        for (int i = 0; i < shell::LetterCount; ++i)
            port->SetDataSetEnabled(i, false);
        port->ClearDataSets();
        shell::BuildHooks hooks;
        hooks.fieldList = [this](int letter) { port->SetDataSetEnabled(letter, true); };
        hooks.rows = [this](int letter) {
            port->BindDataSet(letter, queries[size_t(letter)].get());
            port->AddDataSet(letter);
        };
        if (store->build_sample_tables(sample, hooks, prompts).Stopped())
            return QStringLiteral("the sample was not stored");
        auto* chart = dynamic_cast<TfrxChartView*>(port->Report().FindObject(QStringLiteral("Chart1")));
        if (chart == nullptr || chart->SeriesData()->Count() == 0)
            return QStringLiteral("the template has no Chart1 with a series");
        TfrxSeriesItem* item = chart->SeriesData()->Series(0);
        if (mode != TChartMode::TopN5)
            item->SetTopN(0);
        if (mode == TChartMode::Sorted)
            item->SetSortOrder(TfrxSeriesSortOrder::soDescending);
        TfrxReport& report = port->Report();
        report.PreviewOptions()->Modal = false;
        report.PreviewOptions()->Maximized = false;
        return {};
    }
};

// Counts the page area's paints.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the step, then the event loop until the page area painted and no
// event is left; the seconds taken.
template <class Step>
double UntilPaintedAndIdle(PaintCount& count, Step step)
{
    QElapsedTimer timer;
    timer.start();
    const int before = count.paints;
    step();
    while (count.paints == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return double(timer.nsecsElapsed()) / 1e9;
}

// What showing the template's preview took: building, then the last page
// and two scroll steps up, each until painted and idle.
struct TPageFigures {
    double build = 0, last = 0, scroll = 0, again = 0;
    // The CPU seconds of the last page and the two scroll steps.
    double shownCpu = 0;
    int pages = 0;
};

// Opens the preview of the report, measures and closes it; a fault says why not.
// At a zoom (a factor, 1 for none) the last page is shown with Chart1's
// middle (where a pie's slices meet) in the view's, then scrolled.
QString ShowLastPageAndScroll(TfrxReport& report, TPageFigures& figures, double zoom = 1)
{
    QElapsedTimer timer;
    timer.start();
    report.ShowReport();
    auto* form = dynamic_cast<TfrxPreviewForm*>(report.PreviewForm());
    if (form == nullptr)
        return QStringLiteral("no preview window");
    TfrxPreview* preview = form->Preview();
    form->resize(1000, 800);
    while (preview->Running() || preview->PageCount() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    figures.build = double(timer.nsecsElapsed()) / 1e9;
    figures.pages = preview->PageCount();
    QWidget* area = preview->Workspace()->viewport();
    PaintCount count;
    area->installEventFilter(&count);
    QScrollBar* bar = preview->Workspace()->verticalScrollBar();
    const double cpu = bench::CpuSeconds();
    if (zoom != 1) {
        const int last = preview->PageCount() - 1;
        const TfrxComponent* page = preview->PreviewPages()->GetPage(last);
        const TfrxComponent* chart = nullptr;
        for (const TfrxComponent* c : page != nullptr ? page->AllObjects() : std::vector<TfrxComponent*>())
            if (dynamic_cast<const TfrxChartView*>(c) != nullptr)
                chart = c;
        if (chart == nullptr)
            return QStringLiteral("the last page has no chart");
        preview->SetZoom(zoom);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        figures.last = UntilPaintedAndIdle(count, [&] {
            preview->Last();
            const int top = bar->value();
            const QSize view = preview->Workspace()->viewport()->size();
            bar->setValue(top + int((chart->AbsTop() + chart->Height() / 2) * zoom) - view.height() / 2);
            preview->Workspace()->horizontalScrollBar()->setValue(int((chart->AbsLeft() + chart->Width() / 2) * zoom)
                                                                  - view.width() / 2);
        });
    } else {
        figures.last = UntilPaintedAndIdle(count, [preview] { preview->Last(); });
    }
    figures.scroll = UntilPaintedAndIdle(count, [bar] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    figures.again = UntilPaintedAndIdle(count, [bar] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    figures.shownCpu = bench::CpuSeconds() - cpu;
    area->removeEventFilter(&count);
    delete form;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return {};
}

void BM_SalesChartPage(benchmark::State& state)
{
    if (!bench::WidgetApplication()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    bench::StartReportModules();
    const int rows = int(state.range(0));
    const auto mode = TChartMode(state.range(1));
    TPageFigures figures;
    for (auto _ : state) {
        TSalesSetup setup;
        if (const QString fault = setup.Open(rows, mode); !fault.isEmpty()) {
            state.SkipWithError(fault.toStdString().c_str());
            return;
        }
        if (const QString fault = ShowLastPageAndScroll(setup.port->Report(), figures); !fault.isEmpty()) {
            state.SkipWithError(fault.toStdString().c_str());
            return;
        }
        state.SetIterationTime(figures.last + figures.scroll);
    }
    state.counters["build_s"] = figures.build;
    state.counters["last_page_s"] = figures.last;
    state.counters["scroll_s"] = figures.scroll;
    state.counters["scroll_again_s"] = figures.again;
    state.counters["pages"] = figures.pages;
}
BENCHMARK(BM_SalesChartPage)
    ->ArgNames({"rows", "mode"})
    ->Args({20000, int(TChartMode::TopN5)})
    ->Args({20000, int(TChartMode::Neither)})
    ->Args({20000, int(TChartMode::Sorted)})
    ->Args({300000, int(TChartMode::TopN5)})
    ->Args({300000, int(TChartMode::Neither)})
    ->Args({300000, int(TChartMode::Sorted)})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same preview, each case in a child process that reports its own CPU
// time and peak: the chart's series turned into each kind the chart draws
// (one point a row, no top N), at 100 % and at a typed zoom of 1000 % (the
// pie also at 2500 % and 10000 %) with the chart's middle in view, and the bar chart
// 20,000 units wide on a page 5.4 m wide. Goal: the last page and each
// scroll step under 2 s.
// What the parent hands to a child: "rows;kind;wide;zoom in percent;result file".
const char* const kKindChildVariable = "KELVORA_SALES_CHART_KIND_CHILD";

void RunKindChild(const QStringList& args)
{
    if (!bench::WidgetApplication())
        return;
    bench::StartReportModules();
    TSalesSetup setup;
    if (!setup.Open(args.value(0).toInt(), TChartMode::Neither).isEmpty())
        return;
    TfrxReport& report = setup.port->Report();
    auto* chart = dynamic_cast<TfrxChartView*>(report.FindObject(QStringLiteral("Chart1")));
    TfrxSeriesItem saved;
    saved.Assign(chart->SeriesData()->Series(0));
    chart->ClearSeries();
    if (chart->AddSeries(TfrxChartSeries(args.value(1).toInt())) == nullptr)
        return;
    chart->SeriesData()->Series(0)->Assign(&saved);
    if (args.value(2) == u"1") {
        auto* page = dynamic_cast<TfrxReportPage*>(report.FindObject(QStringLiteral("Page1")));
        if (page == nullptr)
            return;
        page->SetPaperWidth(5400);
        chart->SetWidth(20000);
    }
    TPageFigures figures;
    if (!ShowLastPageAndScroll(report, figures, args.value(3).toDouble() / 100).isEmpty())
        return;
    bench::WriteChildFigures(args.value(4),
                             {figures.build, figures.last, figures.scroll, figures.again, bench::CpuSeconds(),
                              figures.shownCpu});
}

void BM_SalesChartKind(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString resultFile = folder.filePath(QStringLiteral("result"));
    const auto run = bench::RunChildFigures(
        state, kKindChildVariable,
        {QString::number(state.range(0)), QString::number(state.range(1)), QString::number(state.range(2)),
         QString::number(state.range(3)), resultFile},
        "BM_SalesChartKindChild", resultFile);
    if (!run)
        return;
    const QList<QByteArray>& figures = *run;
    state.counters["build_s"] = figures.value(0).toDouble();
    state.counters["last_page_s"] = figures.value(1).toDouble();
    state.counters["scroll_s"] = figures.value(2).toDouble();
    state.counters["scroll_again_s"] = figures.value(3).toDouble();
    state.counters["cpu_s"] = figures.value(4).toDouble();
    state.counters["shown_cpu_s"] = figures.value(5).toDouble();
}
BENCHMARK(BM_SalesChartKind)
    ->ArgNames({"rows", "kind", "wide", "zoom"})
    ->ArgsProduct({{20000}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0}, {100, 1000}})
    ->Args({20000, int(TfrxChartSeries::csPie), 0, 2500})
    ->Args({20000, int(TfrxChartSeries::csPie), 0, 10000})
    ->Args({300000, int(TfrxChartSeries::csBar), 0, 100})
    ->Args({300000, int(TfrxChartSeries::csPie), 0, 100})
    ->Args({80000, int(TfrxChartSeries::csBar), 1, 100})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

const bool kindChildRegistered = bench::RegisterChildBenchmark(kKindChildVariable, "BM_SalesChartKindChild", RunKindChild);

} // namespace
