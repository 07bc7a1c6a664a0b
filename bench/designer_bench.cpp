// The designer workspace under load: paints per second while one object is
// dragged on a page of 1,000 text objects at 100 %, one modification (the
// undo snapshot and the band layout) on a template of 5,000 text objects in
// bands of 100, the shape BM_Fr3Save saves in the same run, a cross-tab's
// hover step and picture, and beside them the second engine's cross-tab
// editor: one preview repaint and one drag step over its lists.
#include "platform/graphics/canvas.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/workspace/rulers.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/designer/workspace/workspace.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/cross_view.h"
#include "platform/graphics/bitmap.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cross/cross_form.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

// The benchmark program's main makes the widget application.
bool EnsureWidgets()
{
    static const platform::TScopedClassRegistration registration{frxStreamedClasses()};
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Bands of objectsPerBand text objects down an A4 page.
TfrxReportPage* FillPage(TfrxReport& report, int objects, int objectsPerBand)
{
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetDefaults();
    for (int b = 0; b < objects / objectsPerBand; ++b) {
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
        band->SetBounds(0, b * 40.0, 718.1107, 18.89765);
        for (int m = 0; m < objectsPerBand; ++m) {
            auto* memo = new TfrxMemoView(band);
            memo->SetName(QStringLiteral("Memo%1").arg(b * objectsPerBand + m + 1));
            memo->SetBounds((m % 10) * 70.0, 0, 66, 18.89765);
            memo->SetSerializedText(QStringLiteral("[A.\"field%1\"]").arg(m));
        }
    }
    return page;
}

// Counts the paints a widget really receives.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    qint64 paints = 0;
};

struct Window {
    explicit Window(TfrxReport& report, TfrxReportPage* page)
    {
        content = new QWidget;
        content->resize(820, 1140);
        box.setWidget(content);
        box.resize(860, 1000);
        workspace = new TfrxDesignerWorkspace(content);
        objects = page->AllObjects();
        selection.assign(1, page);
        workspace->SetObjects(&objects);
        workspace->SetSelectedObjects(&selection);
        workspace->SetPage(page);
        workspace->SetOrigin(QPoint(10, 10));
        workspace->SetPageDimensions(794, 1123, platform::Rect(38, 38, 38, 38));
        (void)report;
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(p), workspace->mapToGlobal(QPointF(p)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(workspace, &event);
    }

    TfrxScrollBox box;
    QWidget* content = nullptr;
    TfrxDesignerWorkspace* workspace = nullptr;
    std::vector<TfrxComponent*> objects;
    std::vector<TfrxComponent*> selection;
};

void BM_DesignerDragPaint(benchmark::State& state)
{
    if (!EnsureWidgets()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    TfrxReport report(nullptr);
    TfrxReportPage* page = FillPage(report, 1000, 10);
    Window window(report, page);
    window.box.show();
    QElapsedTimer exposing;
    exposing.start();
    while (!window.workspace->isVisible() || exposing.elapsed() < 200)
        QCoreApplication::processEvents();
    PaintCounter counter;
    window.workspace->installEventFilter(&counter);
    auto* memo = page->Objects().front()->Objects().front();
    const QPoint start(int(memo->AbsLeft()) + 5, int(memo->AbsTop()) + 5);
    window.Mouse(QEvent::MouseMove, start, Qt::NoButton);
    window.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by one grid cell, so every paint has moved the object.
        const int dx = (step++ % 2 == 0) ? 4 : 0;
        window.Mouse(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        window.workspace->repaint();
    }
    window.Mouse(QEvent::MouseButtonRelease, start, Qt::NoButton);
    if (counter.paints < state.iterations())
        state.SkipWithError("the workspace was not painted");
    state.counters["paints_per_second"] = benchmark::Counter(double(counter.paints), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DesignerDragPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DesignerModification(benchmark::State& state)
{
    if (!EnsureWidgets()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    TfrxReport report(nullptr);
    TfrxReportPage* page = FillPage(report, 5000, 100);
    Window window(report, page);
    TfrxUndoBuffer undo;
    for (auto _ : state) {
        undo.AddUndo(&report);
        window.workspace->AdjustBands(true);
        undo.ClearUndo();
    }
}
BENCHMARK(BM_DesignerModification)->Unit(benchmark::kMillisecond);

// A cross-tab of three row levels, three column levels and two cell levels
// on a page: the hover step over its sample (which lays the sample out
// again and hits its edges) and its picture in the workspace.
TfrxCrossView* CrossOnPage(TfrxReport& report)
{
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetDefaults();
    auto* band = new TfrxReportTitle(page);
    band->SetName(QStringLiteral("ReportTitle1"));
    band->SetBounds(0, 20, 718, 400);
    auto* cross = new TfrxCrossView(band);
    cross->SetName(QStringLiteral("Cross1"));
    cross->SetBounds(10, 10, 100, 100);
    cross->SetRowLevels(3);
    cross->SetColumnLevels(3);
    cross->SetCellLevels(2);
    return cross;
}

void BM_CrossDragStep(benchmark::State& state)
{
    if (!EnsureWidgets()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    TfrxReport report(nullptr);
    TfrxCrossView* cross = CrossOnPage(report);
    TfrxDesignerWorkspace sender;
    QImage image(900, 600, QImage::Format_ARGB32);
    QPainter painter(&image);
    platform::TCanvas canvas;
    canvas.SetPainterDevice(&painter, platform::TCanvasKind::ckBitmap);
    cross->Draw(&canvas, 1, 1, 0, 0);
    const TfrxComponent* header = cross->ColumnMemos()[0];
    const int x = int(header->AbsLeft() + header->Width());
    const int y = int(header->AbsTop() + header->Height() / 2);
    int step = 0;
    for (auto _ : state)
        cross->ContainerMouseMove(&sender, x + (step++ % 2), y);
    canvas.ReleaseDevice();
}
BENCHMARK(BM_CrossDragStep)->Unit(benchmark::kMillisecond);

void BM_CrossWorkspacePaint(benchmark::State& state)
{
    if (!EnsureWidgets()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    TfrxReport report(nullptr);
    TfrxCrossView* cross = CrossOnPage(report);
    QImage image(900, 600, QImage::Format_ARGB32);
    QPainter painter(&image);
    platform::TCanvas canvas;
    canvas.SetPainterDevice(&painter, platform::TCanvasKind::ckBitmap);
    for (auto _ : state)
        cross->Draw(&canvas, 1, 1, 0, 0);
    canvas.ReleaseDevice();
}
BENCHMARK(BM_CrossWorkspacePaint)->Unit(benchmark::kMillisecond);

// The second engine's cross-tab editor over a cross-tab of three row, three
// column and two cell levels: one repaint of the preview, and one drag step
// (the first row entry dropped below the last, with its settings, the
// captions and the copy's levels brought up to date).
class ZzCrossEditor {
public:
    ZzCrossEditor()
    {
        page = report->Pages().Add(std::make_unique<zivurozuzidev::TRMReportPage>(
            report, 9, 2100, 2970, zivurozuzidev::RMDefaultBin, zivurozuzidev::rmpoPortrait));
        cross = static_cast<zivurozuzidev::TRMCrossView*>(
            page->AddObject(std::make_unique<zivurozuzidev::TRMCrossView>()));
        cross->SetName(QStringLiteral("Cross1"));
        cross->SetRowLevel(3);
        cross->SetColumnLevel(3);
        cross->SetCellLevel(2);
        form.FCross = cross;
        form.FormShow();
    }
    ~ZzCrossEditor() { form.FormDestroy(false); }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    zivurozuzidev::TRMReport* report = new zivurozuzidev::TRMReport(window.get());
    zivurozuzidev::TRMCustomPage* page = nullptr;
    zivurozuzidev::TRMCrossView* cross = nullptr;
    zivurozuzidev::TRMCrossForm form{nullptr};
};

void BM_ZzCrossFormPreview(benchmark::State& state)
{
    if (!EnsureWidgets()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    ZzCrossEditor editor;
    platform::TBitmap bitmap;
    bitmap.SetSize(editor.form.PaintBox->Width(), editor.form.PaintBox->Height());
    for (auto _ : state)
        editor.form.PaintBox->PaintOn(*bitmap.Canvas());
}
BENCHMARK(BM_ZzCrossFormPreview)->Unit(benchmark::kMillisecond);

void BM_ZzCrossFormDragStep(benchmark::State& state)
{
    if (!EnsureWidgets()) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    ZzCrossEditor editor;
    platform::TListBox* rows = editor.form.lstRows;
    for (auto _ : state) {
        rows->SetItemIndex(0);
        editor.form.lstRowsDragDrop(rows, rows, -1, -1);
    }
}
BENCHMARK(BM_ZzCrossFormDragStep)->Unit(benchmark::kMillisecond);

} // namespace
