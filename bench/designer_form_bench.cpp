// The designer window on a page of 2,000 text objects: one modification
// through the window (script text, undo snapshot, redraw and band layout)
// beside the undo snapshot alone, measured in the same run, opening that
// template in the window (load, build of every view, first snapshot), and
// one drag step of one or of all objects with the page guides shown or
// hidden (snapping and the virtual guides); pasting 5,000 and 50,000 text
// objects from the clipboard's text onto that page, and the click that
// places them (goal: 50,000 in under 10 s).
#include "platform/widgets/dialogs.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

// Times the designer window's slow operations on a shared template that is written to disk once
// and loaded afresh for each run. Every benchmark calls Setup first, then goes through
// LoadTemplate, which makes TemplateFile write the file on first use, and OpenForm, which returns
// a shown window that has handled its pending events. The form works on a raw pointer to the
// report, so the report is declared first and outlives it. Each window is marked unmodified or
// left unchanged before it is closed.
constexpr int kObjects = 2000;

// Both function-local statics are initialised on the first call only, so every benchmark can call
// this without repeating the startup. The registration object lives until the program exits.
void Setup()
{
    static const platform::TScopedClassRegistration registration{frxStreamedClasses()};
    static const bool started = [] {
        frxDesignerTextsStartup();
        frxDesignerFormStartup();
        return true;
    }();
    (void)started;
}

// A report of 2,000 text objects in bands of 100, saved once to a file.
const QString& TemplateFile()
{
    // Declared before the path that uses it. Being static, it keeps the folder until program exit,
    // when its destructor removes the template and the ini file's place with it.
    static QTemporaryDir dir;
    static const QString path = [] {
        TfrxReport report(nullptr);
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        page->SetLargeDesignHeight(true);
        // 2,000 / 100 gives 20 bands. They start 240 units apart and are 200 high, so a gap of 40
        // stays between neighbours.
        for (int b = 0; b < kObjects / 100; ++b) {
            auto* band = new TfrxMasterData(page);
            band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
            band->SetBounds(0, b * 240.0, 718.1107, 200);
            for (int m = 0; m < 100; ++m) {
                auto* memo = new TfrxMemoView(band);
                memo->SetName(QStringLiteral("Memo%1").arg(b * 100 + m + 1));
                // Ten columns by ten rows: m = 57 lands in column 7, row 5, at left 490 and top
                // 95. The last row ends at 171 + 18.9, inside the band's height of 200.
                memo->SetBounds((m % 10) * 70.0, (m / 10) * 19.0, 66, 18.89765);
                memo->SetSerializedText(QStringLiteral("[A.\"field%1\"]").arg(m));
            }
        }
        const QString file = dir.filePath(QStringLiteral("large.fr3"));
        report.SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
        report.SaveToFile(file);
        return file;
    }();
    return path;
}

std::unique_ptr<TfrxReport> LoadTemplate()
{
    auto report = std::make_unique<TfrxReport>(nullptr);
    report->LoadFromFile(TemplateFile());
    // The ini path is set again on each loaded report, beside the template, so it points into the
    // temporary folder.
    report->SetIniFile(QDir(QFileInfo(TemplateFile()).absolutePath()).filePath(QStringLiteral("designer.ini")));
    return report;
}

std::unique_ptr<TfrxDesignerForm> OpenForm(TfrxReport* report)
{
    auto form = std::make_unique<TfrxDesignerForm>(report, false);
    form->show();
    // Handles the events that showing the window has queued, so they count as part of opening and
    // do not spill into a later measurement.
    QCoreApplication::processEvents();
    return form;
}

void BM_DesignerFormModified(benchmark::State& state)
{
    Setup();
    const std::unique_ptr<TfrxReport> report = LoadTemplate();
    const std::unique_ptr<TfrxDesignerForm> form = OpenForm(report.get());
    // A buffer separate from the form's own, so the bare snapshot can be timed on the same report
    // without touching the window's undo list.
    TfrxUndoBuffer snapshots;
    double modifiedMs = 0, snapshotMs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        form->SetModified(true);
        const double modified = timer.nsecsElapsed() / 1e6;
        timer.start();
        snapshots.AddUndo(report.get());
        const double snapshot = timer.nsecsElapsed() / 1e6;
        // The timer values are in milliseconds while SetIterationTime expects seconds: 12 ms is
        // passed as 0.012. Only the modification counts as iteration time; the snapshot appears in
        // the counters alone.
        state.SetIterationTime(modified / 1e3);
        modifiedMs += modified;
        snapshotMs += snapshot;
        // Keeps both undo lists from growing without end.
        state.PauseTiming();
        form->UndoBuffer()->ClearUndo();
        snapshots.ClearUndo();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["modified_ms"] = modifiedMs / n;
    state.counters["snapshot_ms"] = snapshotMs / n;
    state.counters["ratio"] = snapshotMs > 0 ? modifiedMs / snapshotMs : 0;
    // Closing asks nothing of a window without changes.
    form->SetModified(false);
    form->close();
}
BENCHMARK(BM_DesignerFormModified)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DesignerFormOpen(benchmark::State& state)
{
    Setup();
    // Writes the template before the loop, so the first iteration does not pay for creating it.
    TemplateFile();
    for (auto _ : state) {
        const std::unique_ptr<TfrxReport> report = LoadTemplate();
        std::unique_ptr<TfrxDesignerForm> form = OpenForm(report.get());
        benchmark::DoNotOptimize(form->Objects().size());
        state.PauseTiming();
        form->close();
        // The window is destroyed while timing is paused, and before the report it was opened on.
        form.reset();
        state.ResumeTiming();
    }
}
// Wall-clock time is reported, so waiting on the file or the window system is included, not just
// CPU time.
BENCHMARK(BM_DesignerFormOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DesignerFormGuideDragStep(benchmark::State& state)
{
    Setup();
    const bool shown = state.range(0) != 0;
    const std::unique_ptr<TfrxReport> report = LoadTemplate();
    const std::unique_ptr<TfrxDesignerForm> form = OpenForm(report.get());
    auto* page = dynamic_cast<TfrxReportPage*>(form->Page());
    // Vertical guides lie at 103, 173, up to 733, and horizontal ones at 107, 207, up to 1007.
    // They are added in both variants; only their display differs.
    for (int i = 1; i <= 10; ++i) {
        page->VGuides()->Add(QString::number(i * 70 + 33));
        page->HGuides()->Add(QString::number(i * 100 + 7));
    }
    form->SetShowGuides(shown);
    // With grid alignment off, the grid takes no part in the steps being compared.
    form->SetGridAlign(false);
    TfrxComponent* first = report->FindObject(QStringLiteral("Memo1"));
    std::vector<TfrxComponent*> selection;
    if (state.range(1) == 1)
        selection.push_back(first);
    else
        for (TfrxComponent* c : form->Objects())
            if (dynamic_cast<TfrxMemoView*>(c) != nullptr)
                selection.push_back(c);
    // The list is replaced through the returned reference, so SelectionChanged has to be called
    // afterwards to tell the window about it.
    form->SelectedObjects() = selection;
    form->SelectionChanged(nullptr);
    TDesignerWorkspace* ws = form->Workspace();
    // A move event names no button as its cause, and the held buttons go in separately, as Qt does
    // for real input. sendEvent returns only after the handler has run, so the whole step is
    // inside the measured time.
    const auto mouse = [ws](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), ws->mapToGlobal(QPointF(p)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(ws, &event);
    };
    const double s = ws->Scale();
    // The grab point is 30 right of and 9 below Memo1's corner, inside its 66 by 18.9 box, then
    // scaled to workspace pixels.
    const QPoint start(int((first->AbsLeft() + 30) * s), int((first->AbsTop() + 9) * s));
    mouse(QEvent::MouseMove, start, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Back and forth, so that every step moves the objects.
        const int dx = (step++ % 2 == 0) ? 5 : 0;
        // The offset is taken from the fixed start, not from the previous position, so the pointer
        // alternates between +5 and 0 and the objects never drift away over many iterations.
        mouse(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        benchmark::DoNotOptimize(ws->VirtualGuides().Count());
    }
    // Ends the drag outside the loop, before the window is closed.
    mouse(QEvent::MouseButtonRelease, start, Qt::NoButton);
    state.counters["selected"] = double(selection.size());
    form->SetModified(false);
    form->close();
}
// The second argument is 1 for Memo1 alone and 0 for every text object.
BENCHMARK(BM_DesignerFormGuideDragStep)
    ->ArgNames({"guides", "one"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

void BM_DesignerFormPaste(benchmark::State& state)
{
    Setup();
    const int count = int(state.range(0));
    // The form the window's own Copy writes.
    QString text = QStringLiteral("#FR3 clipboard#\n\r");
    // Seven objects to a row: i = 9 gives Memo10 at left 200, top 20. Both %1 marks take the same
    // number.
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("<TfrxMemoView Name=\"Memo%1\" Left=\"%2\" Top=\"%3\" Width=\"94.48825\" "
                               "Height=\"18.89765\" Text=\"m%1\"/>")
                    .arg(i + 1)
                    .arg((i % 7) * 100)
                    .arg((i / 7) * 20);
    double pasteS = 0, placeS = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<TfrxReport> report = LoadTemplate();
        const std::unique_ptr<TfrxDesignerForm> form = OpenForm(report.get());
        QGuiApplication::clipboard()->setText(text);
        // Leaves the page as the only selected object before the paste.
        form->SelectedObjects().assign(1, form->Page());
        form->SelectionChanged(nullptr);
        state.ResumeTiming();
        timer.start();
        form->Action(QStringLiteral("PasteCmd"))->trigger();
        // Work the paste has posted to the event queue is counted in the paste time, not in the
        // click that follows.
        QCoreApplication::processEvents();
        pasteS = timer.nsecsElapsed() / 1e9;
        timer.start();
        TDesignerWorkspace* ws = form->Workspace();
        // A click is a press and a release at the same point; on release the left button is the
        // cause but is no longer held.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(100, 100), ws->mapToGlobal(QPointF(100, 100)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(ws, &event);
        }
        QCoreApplication::processEvents();
        placeS = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(pasteS + placeS);
        state.PauseTiming();
        state.counters["objects"] = double(form->Objects().size());
        form->SetModified(false);
        form->close();
        state.ResumeTiming();
    }
    // These hold the last iteration's values, which is the whole run because the benchmark is
    // fixed at one iteration.
    state.counters["paste_s"] = pasteS;
    state.counters["place_s"] = placeS;
}
BENCHMARK(BM_DesignerFormPaste)
    ->ArgNames({"objects"})
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
