// The second engine's OLE object: a preview page of 200 OLE objects whose
// document's picture is a one-megapixel bitmap, drawn, beside 200 picture
// objects holding the same bitmap (the floor) in the same run (goal: within
// 1.5 times the floor); and a template holding a document of about 10 MB
// loaded. The machine is shared: the figures are indicative, read them
// beside the load average.
#include "ole_fixtures.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/office/ole_container.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/objects/ole/ole_view.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace zivurozuzidev;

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
