#include "vizadivive/engine/engine_startup.h"

#include "vizadivive/engine/dialog_controls.h"
#include "vizadivive/engine/dialog_form.h"
#include "vizadivive/engine/dialog_controls_module.h"
#include "vizadivive/engine/engine.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/model/report.h"
#include "vizadivive/model/report_windows.h"

namespace vizadivive {

namespace {

// The progress window behind the report's progress hooks.
class ReportProgressWindow : public TfrxProgressWindow {
public:
    void Execute(int maxValue, const QString& message, bool canceled, bool progress) override
    {
        window_.Execute(maxValue, message, canceled, progress);
    }
    void SetMessage(const QString& message) override { window_.SetMessage(message); }
    bool Terminated() const override { return window_.Terminated(); }

private:
    TfrxProgress window_;
};

} // namespace

void frxEngineStartup()
{
    frxRegisterDialogControls();
    frxEnrolDialogControlsModule();
    frxInstallDialogFormFactory();
    frxSetPreviewPagesFactory([](TfrxReport* report) -> std::unique_ptr<TfrxCustomPreviewPages> {
        return std::make_unique<TfrxPreviewPages>(report);
    });
    frxSetEngineFactory(
        [](TfrxReport* report) -> std::unique_ptr<TfrxCustomEngine> { return std::make_unique<TfrxEngine>(report); });
    frxSetProgressWindowFactory(
        []() -> std::unique_ptr<TfrxProgressWindow> { return std::make_unique<ReportProgressWindow>(); });
    frxSetPrinterSelector([](const QString& name) {
        TfrxPrinters& printers = frxPrinters();
        const QStringList& names = printers.Printers();
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
                printers.SetPrinterIndex(static_cast<int>(i));
                return;
            }
        }
    });
    frxSetPreviewWindowFactory(
        [](TfrxReport*) -> std::unique_ptr<TfrxPreviewWindow> { return std::make_unique<TfrxPreviewForm>(); });
}

void frxEngineShutdown()
{
    frxWithdrawDialogControlsModule();
    frxRemoveDialogFormFactory();
    frxSetPreviewPagesFactory(nullptr);
    frxSetEngineFactory(nullptr);
    frxSetProgressWindowFactory(nullptr);
    frxSetPrinterSelector(nullptr);
    frxSetPreviewWindowFactory(nullptr);
}

} // namespace vizadivive
