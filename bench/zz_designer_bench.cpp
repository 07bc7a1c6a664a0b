// The second engine's designer window on a page of 2,000 text objects:
// opening the saved template to its first paint, and switching between two
// pages of one kind (the page editor is kept), measured beside the first
// engine's BM_DesignerFormOpen on a template of the same objects in the
// same run (--benchmark_filter='BM_ZzDesigner|BM_DesignerFormOpen').
// The memo editor's ShowEditor and OK on a 1 MB text is measured beside the
// first engine's memo editor on the same text (peer) and a bare
// QPlainTextEdit taking and giving the text (floor); the expression builder
// to its first paint over ten datasets, 200 variables and the standard
// functions (--benchmark_filter='BM_ZzMemoEditor|BM_VdMemoEditor|BM_PlainTextFloor|BM_ZzExpressionBuilder').
// The page painted whole and 100 painted steps of a rubber band over it,
// beside the first engine's drag paint
// (--benchmark_filter='BM_ZzDesignerRedraw|BM_DesignerDragPaint').
// One mouse drag of 100 selected objects with its undo step, beside the bare
// undo snapshot of the same objects as floor and the first engine's
// BM_DesignerFormModified
// (--benchmark_filter='BM_ZzDesignerMove|BM_DesignerFormModified').
// One completion fill for "Report." and "Page1." on the 2,000-object
// template, beside a floor of the same lookups straight in the report's
// pages and the adapter's sorted lists (--benchmark_filter='BM_ZzCompletion').
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "platform/widgets/dialogs.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/model/components/memo_view.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/designer/dialogs/dictionary_form.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/dialogs/find_replace_form.h"
#include "zivurozuzidev/designer/dialogs/memo_editor_form.h"
#include "zivurozuzidev/designer/inspector/code_gen_engine.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/inspector/report_prop_editors.h"
#include "zivurozuzidev/designer/page/clipboard_stream.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/code_completion.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_startup.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QTreeWidget>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

using namespace zivurozuzidev;

constexpr int kObjects = 2000;

void Setup()
{
    static const bool started = [] {
        zsLibraryAdaptersStartup();
        RMCoreStartup();
        RMPreviewStartup();
        RMDesignerStartup();
        return true;
    }();
    (void)started;
}

// Two report pages: the first holds 2,000 text objects in bands of 100.
const QString& TemplateFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        report->DataPage()->SetName(QStringLiteral("Data"));
        TRMCustomPage* page = report->AddReportPage();
        page->SetName(QStringLiteral("Page1"));
        for (int b = 0; b < kObjects / 100; ++b) {
            auto* band = static_cast<TRMBandMasterData*>(page->AddObject(std::make_unique<TRMBandMasterData>()));
            band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
            band->SetspBounds(0, b * 240, 718, 200);
            for (int m = 0; m < 100; ++m) {
                auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
                memo->SetName(QStringLiteral("Memo%1").arg(b * 100 + m + 1));
                memo->SetspBounds((m % 10) * 70, b * 240 + (m / 10) * 19, 66, 18);
                memo->Memo()->SetText(QStringLiteral("[A.\"field%1\"]").arg(m));
            }
        }
        report->AddReportPage()->SetName(QStringLiteral("Page2"));
        const QString file = dir.filePath(QStringLiteral("large.rls"));
        report->SaveToFile(file);
        return file;
    }();
    return path;
}

void BM_ZzDesignerOpen(benchmark::State& state)
{
    Setup();
    TemplateFile();
    for (auto _ : state) {
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        report->LoadFromFile(TemplateFile());
        auto window = std::make_unique<TRMDesignerForm>(*report);
        window->FormShow();
        window->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->Objects().size());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZzDesignerOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The designer window on the saved template, shown and painted once.
std::unique_ptr<TRMDesignerForm> ShowTemplate(platform::TComponent& owner)
{
    auto* report = new TRMReport(&owner);
    report->LoadFromFile(TemplateFile());
    auto window = std::make_unique<TRMDesignerForm>(*report);
    window->FormShow();
    window->show();
    QApplication::processEvents();
    return window;
}

// 200 switches between the two report pages.
void BM_ZzDesignerSameClassSwitches(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    const std::unique_ptr<TRMDesignerForm> shown = ShowTemplate(owner);
    TRMDesignerForm& window = *shown;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            window.SetCurPage(1 + i % 2);
        benchmark::DoNotOptimize(window.PageEditor());
    }
}
BENCHMARK(BM_ZzDesignerSameClassSwitches)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pasting 5,000 and 50,000 text objects, named as the template's own are,
// onto the shown template's page of 2,000 (goal: 50,000 in under 10 s);
// then deleting them, undoing the deletion and redoing it, each a counter.
void BM_ZzDesignerPaste(benchmark::State& state)
{
    Setup();
    std::vector<std::unique_ptr<TRMMemoView>> copies;
    std::vector<TRMView*> views;
    for (int i = 0; i < int(state.range(0)); ++i) {
        copies.push_back(std::make_unique<TRMMemoView>());
        copies.back()->SetName(QStringLiteral("Memo%1").arg(i + 1));
        copies.back()->SetspBounds((i % 7) * 100, (i / 7) * 20, 94, 18);
        views.push_back(copies.back().get());
    }
    const QByteArray bytes = RMWriteClipboardStream(views);
    double seconds = 0;
    double deleteS = 0, undoS = 0, redoS = 0;
    const auto timed = [](const auto& step) {
        QElapsedTimer timer;
        timer.start();
        step();
        QApplication::processEvents();
        return timer.nsecsElapsed() / 1e9;
    };
    for (auto _ : state) {
        state.PauseTiming();
        platform::TComponent owner(nullptr);
        const std::unique_ptr<TRMDesignerForm> window = ShowTemplate(owner);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(RMDesignerClipboardMimeType), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        auto* editor = dynamic_cast<TRMReportPageEditor*>(window->PageEditor());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        editor->PasteAt(QPoint(50, 50));
        QApplication::processEvents();
        seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        state.PauseTiming();
        state.counters["objects"] = double(window->Page->Count());
        deleteS = timed([&] { editor->FWorkSpace->DeleteObjects(true); });
        undoS = timed([&] { window->Undo(); });
        redoS = timed([&] { window->Redo(); });
        window->SetModified(false);
        state.ResumeTiming();
    }
    state.counters["paste_s"] = seconds;
    state.counters["delete_s"] = deleteS;
    state.counters["undo_s"] = undoS;
    state.counters["redo_s"] = redoS;
}
BENCHMARK(BM_ZzDesignerPaste)
    ->ArgNames({"objects"})
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

// File > Open of the saved template in a shown designer, to its first
// paint, beside the template's load alone (floor;
// --benchmark_filter='BM_ZzDesignerFileOpen|BM_ZzTemplateLoad'): the
// designer's share is what opening adds to the load.
void BM_ZzDesignerFileOpen(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    const std::unique_ptr<TRMDesignerForm> shown = ShowTemplate(owner);
    for (auto _ : state) {
        shown->Open(TemplateFile());
        QApplication::processEvents();
        benchmark::DoNotOptimize(shown->Objects().size());
    }
}
BENCHMARK(BM_ZzDesignerFileOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZzTemplateLoad(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    for (auto _ : state) {
        report->LoadFromFile(TemplateFile());
        benchmark::DoNotOptimize(report->Pages().Count());
    }
}
BENCHMARK(BM_ZzTemplateLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Closes the preview window once it shows its built pages and has
// painted them.
class TPreviewCloser {
public:
    TPreviewCloser()
    {
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* preview = modal != nullptr ? modal->findChild<TRMPreview*>() : nullptr;
            if (preview == nullptr || preview->Report() == nullptr || preview->PrepareReportFlag() ||
                preview->Report()->Busy() || preview->TotalPages() == 0)
                return;
            modal->repaint();
            modal->close();
        });
        poll_.start();
    }

private:
    QTimer poll_;
};

// The designer's Preview of the template to the preview's first paint and
// back to the page, beside the same report's ShowReport to its first paint
// and closed (floor; --benchmark_filter='BM_ZzDesignerPreview|BM_ZzShowReportFloor').
void BM_ZzDesignerPreview(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    const std::unique_ptr<TRMDesignerForm> shown = ShowTemplate(owner);
    for (auto _ : state) {
        TPreviewCloser closer;
        shown->Preview();
        QApplication::processEvents();
        benchmark::DoNotOptimize(shown->Objects().size());
    }
}
BENCHMARK(BM_ZzDesignerPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZzShowReportFloor(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    report->LoadFromFile(TemplateFile());
    for (auto _ : state) {
        TPreviewCloser closer;
        report->ShowReport();
        QApplication::processEvents();
        benchmark::DoNotOptimize(report->Pages().Count());
    }
}
BENCHMARK(BM_ZzShowReportFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// A megabyte of text in lines of 64 characters.
const QString& MegabyteText()
{
    static const QString text = [] {
        QString line = QStringLiteral("合计 [Orders.\"amount\"] 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ");
        line.truncate(63);
        QString all;
        while (all.size() * 2 < 1024 * 1024)
            all += line + QLatin1Char('\n');
        return all;
    }();
    return text;
}

// Shows each dialog and confirms it at once.
class TConfirmAll : public platform::TPromptService {
public:
    int ExecDialog(QDialog& dialog) override
    {
        dialog.show();
        QApplication::processEvents();
        dialog.accept();
        return QDialog::Accepted;
    }
};

void BM_ZzMemoEditor(benchmark::State& state)
{
    Setup();
    auto previous = platform::SetPromptService(std::make_unique<TConfirmAll>());
    TRMMemoView memo;
    TRMEditorForm editor;
    for (auto _ : state) {
        state.PauseTiming();
        memo.Memo()->SetText(MegabyteText());
        state.ResumeTiming();
        editor.ShowEditor(&memo);
        benchmark::DoNotOptimize(memo.Memo()->Count());
    }
    platform::SetPromptService(std::move(previous));
}
BENCHMARK(BM_ZzMemoEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VdMemoEditor(benchmark::State& state)
{
    Setup();
    vizadivive::frxDesignerTextsStartup();
    vizadivive::TfrxMemoView memo(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        memo.SetText(MegabyteText());
        state.ResumeTiming();
        vizadivive::TfrxMemoEditorForm editor;
        editor.SetMemoView(&memo);
        editor.show();
        QApplication::processEvents();
        editor.done(QDialog::Accepted);
        memo.SetText(editor.Text());
        benchmark::DoNotOptimize(memo.Text().size());
    }
}
BENCHMARK(BM_VdMemoEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainTextFloor(benchmark::State& state)
{
    QPlainTextEdit edit;
    for (auto _ : state) {
        edit.setPlainText(MegabyteText());
        benchmark::DoNotOptimize(edit.toPlainText().size());
    }
}
BENCHMARK(BM_PlainTextFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten datasets "A" to "J" of 20 fields each.
void AddLetterDatasets(platform::TComponent& owner)
{
    for (int d = 0; d < 10; ++d) {
        auto* dataset = new TRMUserDataset(&owner);
        dataset->SetName(QStringLiteral("DS%1").arg(d));
        dataset->SetAliasName(QString(QChar(u'A' + d)));
        for (int f = 0; f < 20; ++f)
            dataset->FieldList().Add(QStringLiteral("field%1").arg(f));
    }
}

// The builder over a report of ten datasets and 200 variables, to its first
// paint.
void BM_ZzExpressionBuilder(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    AddLetterDatasets(owner);
    report->Dictionary()->Variables()->AddCategory(QStringLiteral("Vars"));
    for (int v = 0; v < 200; ++v)
        report->Dictionary()->Variables()->Add(QStringLiteral("变量%1").arg(v), platform::Variant(v));
    for (auto _ : state) {
        TRMFormExpressionBuilder builder(report, nullptr, false);
        builder.Prepare(QString(), QString());
        builder.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(builder.lstFunc->count());
    }
}
BENCHMARK(BM_ZzExpressionBuilder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

using namespace zivurozuzidev;

// One drag of the 100 text objects of the first band by a grid step, from
// the press to the release, with the undo step the drag records.
void BM_ZzDesignerMove100(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    const std::unique_ptr<TRMDesignerForm> shown = ShowTemplate(owner);
    TRMDesignerForm& window = *shown;
    TRMWorkSpace* surface = dynamic_cast<TRMReportPageEditor*>(window.PageEditor())->FWorkSpace;
    window.GridOptions.GridAlign = true;
    std::vector<TRMView*> moved;
    for (TRMView* view : window.Objects())
        if (!view->IsBand() && moved.size() < 100)
            moved.push_back(view);
    for (TRMView* view : moved)
        view->Selected = true;
    window.SelNum = int(moved.size());
    const auto send = [surface](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), surface->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface, &event);
    };
    double dragMs = 0, snapshotMs = 0;
    QElapsedTimer timer;
    int step = 8;
    for (auto _ : state) {
        const QPoint from(moved.front()->spLeft_Designer() + 5, moved.front()->spTop_Designer() + 5);
        const QPoint to = from + QPoint(step, 0);
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        timer.start();
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        const double drag = timer.nsecsElapsed() / 1e6;
        timer.start();
        TRMUndoRec floor;
        RMSaveViewsToUndo(floor, moved);
        const double snapshot = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(drag / 1e3);
        dragMs += drag;
        snapshotMs += snapshot;
        state.PauseTiming();
        if (window.UndoBuffer.Length() != 1)
            state.SkipWithError("the drag recorded no undo step");
        window.ClearUndoBuffer();
        step = -step;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["drag_ms"] = dragMs / n;
    state.counters["snapshot_ms"] = snapshotMs / n;
    state.counters["ratio"] = snapshotMs > 0 ? dragMs / snapshotMs : 0;
    window.SetModified(false);
}
BENCHMARK(BM_ZzDesignerMove100)->Unit(benchmark::kMillisecond)->UseManualTime();

// The page of 2,000 text objects painted whole, then a rubber band drawn
// with Ctrl over it: 100 pointer moves, each painted (the band is painted
// with the page), beside the first engine's BM_DesignerDragPaint.
void BM_ZzDesignerRedrawAndRubberBand(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    const std::unique_ptr<TRMDesignerForm> shown = ShowTemplate(owner);
    TRMDesignerForm& window = *shown;
    TRMWorkSpace* surface = dynamic_cast<TRMReportPageEditor*>(window.PageEditor())->FWorkSpace;
    const auto send = [surface](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), surface->mapToGlobal(QPointF(at)), button, buttons, Qt::ControlModifier);
        QApplication::sendEvent(surface, &event);
    };
    double redrawMs = 0, bandMs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        window.RedrawPage();
        surface->repaint();
        redrawMs += timer.nsecsElapsed() / 1e6;
        timer.start();
        const QPoint from(3, 3);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 100; ++i) {
            send(QEvent::MouseMove, from + QPoint(i * 4, i * 3), Qt::NoButton, Qt::LeftButton);
            surface->repaint();
        }
        send(QEvent::MouseButtonRelease, from + QPoint(400, 300), Qt::LeftButton, Qt::NoButton);
        bandMs += timer.nsecsElapsed() / 1e6;
        state.PauseTiming();
        window.UnSelectAll();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["redraw_ms"] = redrawMs / n;
    state.counters["band_step_ms"] = bandMs / n / 100;
}
BENCHMARK(BM_ZzDesignerRedrawAndRubberBand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The inspector's rows for a selection of memos (collection and rows),
// beside the first engine's BM_BuildPropertyList, and 500 one-object
// selections as the floor.
struct TZzMemoSelection {
    explicit TZzMemoSelection(int count)
    {
        Setup();
        report = new TRMReport(&owner);
        TRMCustomPage* page = report->AddReportPage();
        for (int i = 0; i < count; ++i) {
            auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
            objects.push_back(memo);
        }
        RMRegisterReportPropEditors(insp);
    }
    platform::TComponent owner{nullptr};
    TRMReport* report = nullptr;
    std::vector<platform::TObject*> objects;
    TRMPropertyInspector insp;
};

void BM_ZzCollectPropEditors(benchmark::State& state)
{
    TZzMemoSelection selection(int(state.range(0)));
    for (auto _ : state) {
        selection.insp.AssignObjects(selection.objects);
        benchmark::DoNotOptimize(selection.insp.Items().Count());
    }
    state.counters["rows"] = double(selection.insp.Items().Count());
}
BENCHMARK(BM_ZzCollectPropEditors)->Arg(1)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ZzCollectOneObject500Times(benchmark::State& state)
{
    TZzMemoSelection selection(500);
    for (auto _ : state)
        for (platform::TObject* object : selection.objects) {
            selection.insp.AssignObjects({object});
            benchmark::DoNotOptimize(selection.insp.Items().Count());
        }
}
BENCHMARK(BM_ZzCollectOneObject500Times)->Unit(benchmark::kMillisecond);

// A script of 5,000 lines: 1,000 procedures of five lines, then Main.
QString LargeScript()
{
    QString text = QStringLiteral("Unit Report;\r\n\r\n");
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("procedure P%1(Sender: TObject);\r\nbegin\r\n  A := %1;\r\nend;\r\n\r\n").arg(i);
    return text + QStringLiteral("procedure Main;\r\nbegin\r\nend;\r\n\r\nend.");
}

void BM_ZzAddHandlerTo5000Lines(benchmark::State& state)
{
    Setup();
    const QString script = LargeScript();
    TRMCodeGenEngine engine;
    for (auto _ : state) {
        engine.SetScriptText(script);
        const int at = engine.AddFunctionCode(QStringLiteral("Memo1_OnBeforePrint"),
                                              QStringLiteral("procedure Memo1_OnBeforePrint(Sender: TObject);"), false,
                                              QStringList());
        if (at < 0)
            state.SkipWithError("the handler was not added");
    }
}
BENCHMARK(BM_ZzAddHandlerTo5000Lines)->Unit(benchmark::kMillisecond);

void BM_ZzCompile5000Lines(benchmark::State& state)
{
    Setup();
    const QString script = LargeScript();
    TRMCodeGenEngine engine;
    for (auto _ : state) {
        engine.SetScriptText(script);
        if (!engine.CompileScript())
            state.SkipWithError("the script did not compile");
    }
}
BENCHMARK(BM_ZzCompile5000Lines)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Says Yes to every question, so replace-all runs without a user.
class TAnswerYes : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDYES; }
};

// Replace-all over the 2,000 texts of the saved template's first page,
// with its one undo step; the search text alternates so every run
// replaces in every text.
void BM_ZzReplaceAll(benchmark::State& state)
{
    Setup();
    auto previous = platform::SetPromptService(std::make_unique<TAnswerYes>());
    platform::TComponent owner(nullptr);
    const std::unique_ptr<TRMDesignerForm> shown = ShowTemplate(owner);
    TRMDesignerForm& window = *shown;
    auto& editor = *dynamic_cast<TRMReportPageEditor*>(window.PageEditor());
    editor.EditReplace();
    TRMFindReplaceForm& form = *editor.FFindReplaceForm;
    bool forth = true;
    for (auto _ : state) {
        form.cmbSearch->setEditText(forth ? QStringLiteral("field") : QStringLiteral("feld"));
        form.cmbReplace->setEditText(forth ? QStringLiteral("feld") : QStringLiteral("field"));
        form.ReplaceAll();
        benchmark::DoNotOptimize(form.ListView1->topLevelItemCount());
        state.PauseTiming();
        if (form.ListView1->topLevelItemCount() != kObjects)
            state.SkipWithError("replace-all missed texts");
        window.ClearUndoBuffer();
        forth = !forth;
        state.ResumeTiming();
    }
    window.SetModified(false);
    platform::SetPromptService(std::move(previous));
}
BENCHMARK(BM_ZzReplaceAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The search alone over the same page: the scan and its result list.
void BM_ZzSearch(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    const std::unique_ptr<TRMDesignerForm> shown = ShowTemplate(owner);
    auto& editor = *dynamic_cast<TRMReportPageEditor*>(shown->PageEditor());
    editor.EditReplace();
    TRMFindReplaceForm& form = *editor.FFindReplaceForm;
    form.cmbSearch->setEditText(QStringLiteral("field"));
    for (auto _ : state) {
        form.Search();
        benchmark::DoNotOptimize(form.ListView1->topLevelItemCount());
    }
}
BENCHMARK(BM_ZzSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: QString::contains over the same 2,000 texts.
void BM_ZzReplaceAllFloor(benchmark::State& state)
{
    QStringList texts;
    for (int b = 0; b < kObjects / 100; ++b)
        for (int m = 0; m < 100; ++m)
            texts << QStringLiteral("[A.\"field%1\"]\r\n").arg(m);
    for (auto _ : state) {
        int found = 0;
        for (const QString& text : texts)
            found += text.contains(QStringLiteral("field"), Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ZzReplaceAllFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dictionary dialog to its first paint over ten datasets and 1,000
// variables in 50 categories.
void BM_ZzDictionaryOpen(benchmark::State& state)
{
    Setup();
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    AddLetterDatasets(owner);
    TRMVariables& variables = *report->Dictionary()->Variables();
    for (int c = 0; c < 50; ++c) {
        variables.AddCategory(QStringLiteral("目录%1").arg(c));
        for (int v = 0; v < 20; ++v)
            variables.Add(QStringLiteral("变量%1_%2").arg(c).arg(v),
                          QStringLiteral("%1.\"field%2\"").arg(QChar(u'A' + v % 10)).arg(v));
    }
    for (auto _ : state) {
        TRMDictionaryForm form(*report);
        form.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.treeVariables->topLevelItemCount());
    }
}
BENCHMARK(BM_ZzDictionaryOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
// The loaded template, kept for the completion runs.
TRMReport& CompletionReport()
{
    static platform::TComponent owner(nullptr);
    static TRMReport* report = [] {
        auto* loaded = new TRMReport(&owner);
        loaded->LoadFromFile(TemplateFile());
        return loaded;
    }();
    return *report;
}

void BM_ZzCompletionFill(benchmark::State& state, const char* line)
{
    Setup();
    TRMReport& report = CompletionReport();
    const QString text = QString::fromLatin1(line);
    TRMCompletionItems items;
    for (auto _ : state) {
        if (!RMFillCompletion(report, text, int(text.size()), items))
            state.SkipWithError("nothing listed");
        benchmark::DoNotOptimize(items.Items.size());
    }
    state.counters["entries"] = double(items.Items.size());
}
BENCHMARK_CAPTURE(BM_ZzCompletionFill, report, "x := Report.")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ZzCompletionFill, page, "  Page1.")->Unit(benchmark::kMicrosecond);

// The floor: the object by name, every adapter reader of its classes and
// every published property, as plain texts.
void BM_ZzCompletionFloor(benchmark::State& state, const char* name)
{
    Setup();
    TRMReport& report = CompletionReport();
    const QString text = QString::fromLatin1(name);
    const TZsInterpreterAdapter& adapter = ZsGlobalAdapter();
    for (auto _ : state) {
        platform::TObject* object = report.Pages().FindPage(text);
        if (object == nullptr)
            object = report.FindObject(text);
        if (object == nullptr)
            object = &report;
        QStringList texts;
        for (int i = 0; i < adapter.GetList().Count(); ++i) {
            const auto* reader = adapter.GetList().Item<TZsInterpreterMethod>(i);
            if (reader->FClassType != nullptr && object->ClassInfo().InheritsFrom(*reader->FClassType))
                texts << reader->Identifier + QLatin1Char(';');
        }
        for (const platform::TPropInfo* property : object->ClassInfo().Properties())
            texts << property->Name() + QStringLiteral(": ") + property->PropType().Name();
        benchmark::DoNotOptimize(texts.size());
    }
}
BENCHMARK_CAPTURE(BM_ZzCompletionFloor, report, "Report")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ZzCompletionFloor, page, "Page1")->Unit(benchmark::kMicrosecond);

} // namespace
