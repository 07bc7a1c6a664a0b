// A dialog page of 170 controls (ten of each of the seventeen kinds): the
// report prepared, its form shown and closed by a timer (arg 1), beside the
// same platform controls put on a bare form shown and closed the same way
// (arg 0, the floor; goal: within twice it); and a template holding those
// controls saved and loaded again. Items are forms shown or templates
// loaded. The machine is shared: the figures are indicative, read them
// beside the load average.
// BM_ZzDialogEdits: a 4,096-pixel dialog page of 1,000, 3,000 and 10,000
// edit controls, built with its form shown and closed (build:1), and the
// designer opened on it to its first paint (build:0); work growing with the
// controls already placed at each new one shows as a time per control
// rising with the count.
#include "platform/runtime/streams.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/objects/dialog_controls/dialog_controls.h"
#include "zivurozuzidev/preview/preview_startup.h"
#include "zivurozuzidev/script/library_adapters.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace zivurozuzidev;

constexpr int EachKind = 10;

// Closes the modal form once it shows.
void CloseWhenShown()
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (QWidget* form = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            form->close();
        }
    });
    timer->start();
}

std::vector<const TRMViewClass*> DialogClasses()
{
    RMObjectsStartup();
    std::vector<const TRMViewClass*> classes;
    for (int i = 0; i < RMAddInObjectCount(); ++i) {
        const TRMAddInObjectInfo* info = RMAddInObjectItem(i);
        if (info->IsControl && info->ClassRef != nullptr)
            classes.push_back(info->ClassRef);
    }
    return classes;
}

// A report whose dialog page holds ten of each control, laid out in rows.
std::unique_ptr<TRMReport> DialogReport()
{
    auto report = std::make_unique<TRMReport>(nullptr);
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    TRMCustomPage* page = report->AddDialogPage();
    page->SetName(QStringLiteral("DialogPage1"));
    report->AddReportPage();
    int n = 0;
    for (const TRMViewClass* classRef : DialogClasses())
        for (int i = 0; i < EachKind; ++i, ++n) {
            std::unique_ptr<TRMView> view = classRef->Create();
            view->NeedCreateName = false;
            auto* placed = static_cast<TRMView*>(page->AddObject(std::move(view)));
            placed->SetName(QStringLiteral("Control%1").arg(n + 1));
            placed->SetspBounds((n % 10) * 60, (n / 10) * 24, 56, 22);
        }
    return report;
}

using TMake = std::function<std::unique_ptr<platform::TControl>()>;

template <class C>
TMake Make()
{
    return [] { return std::make_unique<C>(nullptr); };
}

void BM_ZzDialogPage(benchmark::State& state)
{
    std::unique_ptr<TRMReport> report = state.range(0) == 1 ? DialogReport() : nullptr;
    const std::vector<TMake> kinds = {
        Make<platform::TLabel>(),    Make<platform::TEdit>(),        Make<platform::TMaskEdit>(),
        Make<platform::TMemo>(),     Make<platform::TButton>(),      Make<platform::TCheckBox>(),
        Make<platform::TRadioButton>(), Make<platform::TListBox>(),  Make<platform::TComboBox>(),
        Make<platform::TDateTimePicker>(), Make<platform::TCheckListBox>(), Make<platform::TPanel>(),
        Make<platform::TGroupBox>(), Make<platform::TImage>(),       Make<platform::TBevel>(),
        Make<platform::TSpeedButton>(), Make<platform::TBitBtn>(),
    };
    for (auto _ : state) {
        CloseWhenShown();
        if (report) {
            report->PrepareReport();
            continue;
        }
        platform::TForm form(nullptr);
        std::vector<std::unique_ptr<platform::TControl>> controls;
        int n = 0;
        for (const TMake& make : kinds)
            for (int i = 0; i < EachKind; ++i, ++n) {
                controls.push_back(make());
                controls.back()->SetParent(&form);
                controls.back()->SetBounds((n % 10) * 60, (n / 10) * 24, 56, 22);
            }
        form.SetBounds(220, 180, 620, 440);
        form.ShowModal();
        for (const auto& control : controls)
            control->SetParent(nullptr);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) == 1 ? "dialog page" : "bare form (floor)");
}
BENCHMARK(BM_ZzDialogPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZzDialogTemplate(benchmark::State& state)
{
    std::unique_ptr<TRMReport> report = DialogReport();
    platform::TMemoryStream saved;
    report->SaveToStream(saved);
    for (auto _ : state) {
        saved.SetPosition(0);
        TRMReport again(nullptr);
        again.LoadFromStream(saved);
        platform::TMemoryStream out;
        again.SaveToStream(out);
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * saved.Size());
}
BENCHMARK(BM_ZzDialogTemplate)->Unit(benchmark::kMillisecond);

// A report whose first page is a 4,096-pixel dialog page of count edit
// controls in rows of 40.
std::unique_ptr<TRMReport> EditsReport(int count)
{
    auto report = std::make_unique<TRMReport>(nullptr);
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    auto* page = static_cast<TRMDialogPage*>(report->AddDialogPage());
    page->SetName(QStringLiteral("DialogPage1"));
    page->Left = page->Top = 0;
    page->Width = page->Height = 4096;
    report->AddReportPage()->SetName(QStringLiteral("Page1"));
    for (int i = 0; i < count; ++i) {
        auto edit = std::make_unique<TRMEditControl>();
        edit->NeedCreateName = false;
        auto* placed = static_cast<TRMView*>(page->AddObject(std::move(edit)));
        placed->SetName(QStringLiteral("Edit%1").arg(i + 1));
        placed->SetspBounds((i % 40) * 100, (i / 40) * 16, 96, 15);
    }
    return report;
}

void BM_ZzDialogEdits(benchmark::State& state)
{
    static const bool started = [] {
        zsLibraryAdaptersStartup();
        RMCoreStartup();
        RMObjectsStartup();
        RMPreviewStartup();
        RMDesignerStartup();
        return true;
    }();
    (void)started;
    const int count = int(state.range(0));
    const bool build = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TRMReport> report = EditsReport(count);
        state.ResumeTiming();
        if (build) {
            CloseWhenShown();
            report->PrepareReport();
        } else {
            auto window = std::make_unique<TRMDesignerForm>(*report);
            window->FormShow();
            window->show();
            window->SetCurPage(report->Pages().IndexOf(report->Pages().FindPage(QStringLiteral("DialogPage1"))));
            QApplication::processEvents();
            window->repaint();
            state.PauseTiming();
            window.reset();
            state.ResumeTiming();
        }
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(build ? "build, form shown" : "designer opened");
}
BENCHMARK(BM_ZzDialogEdits)
    ->ArgNames({"edits", "build"})
    ->ArgsProduct({{1000, 3000, 10000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
