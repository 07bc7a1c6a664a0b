// The second engine's add-in objects drawn. Small objects: a page of 1,000
// each on a 300-dpi printer canvas: money cells, diagonal cells and angled
// labels beside 1,000 plain memos of the same texts (the floor), and check
// boxes beside the first engine's check boxes in the same run. OLE objects: a
// preview page of 200 whose document's picture is a one-megapixel bitmap,
// beside 200 picture objects holding the same bitmap (the floor; goal: within
// 1.5 times it), and a template holding a document of about 10 MB loaded.
// Items are objects drawn. The machine is shared: the figures are indicative,
// read them beside the load average.
#include "ole_fixtures.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/office/ole_container.h"
#include "platform/runtime/streams.h"
#include "vizadivive/objects/check_box_view.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"
#include "zivurozuzidev/objects/cells/money_view.h"
#include "zivurozuzidev/objects/labels/angled_label_view.h"
#include "zivurozuzidev/objects/labels/check_box_view.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/objects/ole/ole_view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace zivurozuzidev;

constexpr int Objects = 1000;
constexpr int Dpi = 300;

// A report page of objects of width × height pixels made by make, laid out
// row by row over one canvas (overlapping past its foot), all drawn once
// per iteration.
void DrawPage(benchmark::State& state, int width, int height,
              const std::function<std::unique_ptr<TRMView>(int)>& make)
{
    platform::TComponent window(nullptr);
    auto* report = new TRMReport(&window);
    report->SetDocMode(TRMDocMode::rmdmPrinting);
    TRMCustomPage* page = report->Pages().Add(
        std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
    std::vector<TRMView*> views;
    for (int i = 0; i < Objects; ++i) {
        auto* view = static_cast<TRMView*>(page->AddObject(make(i)));
        const int perRow = std::max(800 / (width + 2), 1);
        view->SetspBounds((i % perRow) * (width + 2), (i / perRow) * (height + 2) % 1100, width, height);
        views.push_back(view);
    }
    const double k = Dpi / 96.0;
    platform::TBitmap bitmap;
    bitmap.SetSize(int(800 * k), int(1500 * k));
    platform::TCanvas& canvas = *bitmap.Canvas();
    canvas.SetKind(platform::TCanvasKind::ckPrinter);
    canvas.SetDpi(Dpi, Dpi);
    for (TRMView* view : views)
        view->FactorX = view->FactorY = k;
    for (auto _ : state)
        for (TRMView* view : views)
            view->Draw(&canvas);
    state.SetItemsProcessed(state.iterations() * Objects);
}

QString Amount(int i)
{
    return QString::number(i * 37.25, 'f', 2);
}

// An object of class T showing text.
template <class T>
std::unique_ptr<T> Showing(const QString& text)
{
    auto view = std::make_unique<T>();
    view->Memo()->SetText(text);
    return view;
}

struct TKind {
    const char* name;
    int width, height;
    std::function<std::unique_ptr<TRMView>(int)> make;
};

// The floor first: memos of the texts a money cell shows (its place names
// over the amount), at the money cell's size.
const TKind kKinds[] = {
    {"BM_ZzObjectsMemoFloor", 251, 40,
     [](int i) { return Showing<TRMMemoView>(QStringLiteral("十亿千百十万千百十元角分\r\n") + Amount(i)); }},
    {"BM_ZzObjectsMoneyCells", 251, 40, [](int i) { return Showing<TRMMoneyView>(Amount(i)); }},
    // The digits and the grid alone.
    {"BM_ZzObjectsMoneyCellsNoTitle", 251, 40,
     [](int i) {
         auto money = Showing<TRMMoneyView>(Amount(i));
         money->SetHaveTitle(false);
         return money;
     }},
    {"BM_ZzObjectsDiagonalCells", 120, 60,
     [](int i) {
         return Showing<TRMDiagonalView>(i % 2 == 0 ? QStringLiteral("项目;月份") : QStringLiteral("行;列;值"));
     }},
    {"BM_ZzObjectsAngledLabels", 120, 60,
     [](int i) {
         auto label = Showing<TRMAngledLabelView>(Amount(i));
         label->SetAngle(i % 360);
         label->SetAnchorStyle(TRMAnchorStyle::rmasTextCenter);
         return label;
     }},
    {"BM_ZzObjectsCheckBoxes", 24, 24,
     [](int i) { return Showing<TRMCheckBoxView>(i % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0")); }},
};

const bool kindsRegistered = [] {
    for (const TKind& kind : kKinds)
        benchmark::RegisterBenchmark(kind.name, [&kind](benchmark::State& state) {
            DrawPage(state, kind.width, kind.height, kind.make);
        })->Unit(benchmark::kMillisecond);
    return true;
}();

// The first engine's check boxes, checked every other one, at the same
// places and scale.
void BM_ZzObjectsPeerCheckBoxes(benchmark::State& state)
{
    std::vector<std::unique_ptr<vizadivive::TfrxCheckBoxView>> boxes;
    for (int i = 0; i < Objects; ++i) {
        auto box = std::make_unique<vizadivive::TfrxCheckBoxView>(nullptr);
        box->SetBounds((i % 30) * 26, (i / 30) * 26, 24, 24);
        box->SetChecked(i % 2 == 0);
        boxes.push_back(std::move(box));
    }
    const double k = Dpi / 96.0;
    platform::TBitmap bitmap;
    bitmap.SetSize(int(800 * k), int(1500 * k));
    platform::TCanvas& canvas = *bitmap.Canvas();
    canvas.SetKind(platform::TCanvasKind::ckPrinter);
    canvas.SetDpi(Dpi, Dpi);
    for (auto _ : state)
        for (auto& box : boxes)
            box->Draw(&canvas, k, k, 0, 0);
    state.SetItemsProcessed(state.iterations() * Objects);
}
BENCHMARK(BM_ZzObjectsPeerCheckBoxes)->Unit(benchmark::kMillisecond);

constexpr int kObjects = 200;

struct TOlePage {
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = new TRMReportPage(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait);
    std::vector<TRMReportView*> views;

    TOlePage() { report->Pages().Add(std::unique_ptr<TRMCustomPage>(page)); }

    void Place(TRMReportView* view)
    {
        view->SetParentPage(page);
        view->SetName(QStringLiteral("View%1").arg(views.size() + 1));
        const int i = int(views.size());
        view->SetspBounds(10 + (i % 20) * 38, 10 + (i / 20) * 100, 36, 96);
        views.push_back(view);
    }
};

// 0: OLE objects, 1: picture objects of the same bitmap.
void BM_ZzOleObjectsPage(benchmark::State& state)
{
    RMObjectsStartup();
    const QByteArray document =
        testsupport::OleCompoundDocument("Drawing", testsupport::OleBitmapPresentation(1000, 1000));
    platform::TOleContainer container;
    container.SetData(document);
    TOlePage fixture;
    fixture.report->SetDocMode(TRMDocMode::rmdmPreviewing);
    for (int i = 0; i < kObjects; ++i) {
        if (state.range(0) == 0) {
            auto* view = new TRMOLEView;
            view->OleContainer()->SetData(document);
            view->SetSizeMode(platform::smStretch);
            view->SetPrintType(TRMPrintMethodType::rmptBitmap);
            fixture.Place(view);
        } else {
            auto* view = new TRMPictureView;
            view->Picture()->SetGraphic(container.Presentation());
            view->SetPictureRatio(false);
            fixture.Place(view);
        }
    }
    platform::TBitmap page;
    page.SetSize(794, 1123);
    for (auto _ : state)
        for (TRMReportView* view : fixture.views)
            view->Draw(page.Canvas());
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetLabel(state.range(0) == 0 ? "OLE objects" : "picture objects (floor)");
    RMObjectsShutdown();
}
BENCHMARK(BM_ZzOleObjectsPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A template with one OLE object holding a document of about 10 MB.
void BM_ZzOleLoadTemplate(benchmark::State& state)
{
    RMObjectsStartup();
    QByteArray bytes;
    {
        TOlePage fixture;
        auto* view = new TRMOLEView;
        view->OleContainer()->SetData(
            testsupport::OleCompoundDocument("Drawing", testsupport::OleBitmapPresentation(1820, 1820)));
        fixture.Place(view);
        platform::TMemoryStream stream;
        fixture.report->SaveToStream(stream);
        bytes = stream.Bytes();
    }
    for (auto _ : state) {
        std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
        TRMReport report(window.get());
        platform::TMemoryStream in(bytes);
        if (!report.LoadFromStream(in)) {
            state.SkipWithError("the template did not load");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    RMObjectsShutdown();
}
BENCHMARK(BM_ZzOleLoadTemplate)->Unit(benchmark::kMillisecond);

} // namespace
