/*
 * Connects the engine's concrete classes to the hooks through which the report model and the
 * platform reach them. Startup installs factories for preview pages, engines, progress windows and
 * preview windows, together with dialog support and the printer functions; shutdown withdraws the
 * factories and hooks. The two printer choice functions form a pair: one describes the current
 * printer as a name and a page layout, the other applies such a description to the current
 * printer.
 */
#include "vizadivive/engine/engine_startup.h"

#include "vizadivive/engine/dialog_controls.h"
#include "vizadivive/engine/dialog_form.h"
#include "vizadivive/engine/dialog_controls_module.h"
#include "vizadivive/engine/engine.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/report_windows.h"

#include "platform/widgets/dialogs.h"
#include "platform/print/paper_table.h"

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
    // Held by value, so the wrapped window lives exactly as long as the object the factory hands
    // out.
    TfrxProgress window_;
};

// Makes the printer of this name current, ignoring letter case; an unknown
// name changes nothing.
void SelectPrinterNamed(const QString& name)
{
    TfrxPrinters& printers = frxPrinters();
    const QStringList& names = printers.Printers();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            printers.SetPrinterIndex(static_cast<int>(i));
            return;
        }
    }
}

// Gives an empty choice when there is no current printer. Without physical printers the name is
// left empty, and KeepPrinterChoice then stays with the current printer.
platform::TPrinterChoice CurrentPrinterChoice()
{
    TfrxPrinters& printers = frxPrinters();
    const TfrxCustomPrinter* printer = printers.Printer();
    if (!printer)
        return {};
    QPageSize paper = platform::PaperPageSize(printer->Paper());
    // A paper missing from the table is described by its size, short side first, because the
    // layout applies the orientation itself. A landscape sheet of 297 by 210 becomes 210 by 297
    // plus Landscape.
    if (!paper.isValid())
        paper = QPageSize(QSizeF(std::min(printer->PaperWidth(), printer->PaperHeight()),
                                 std::max(printer->PaperWidth(), printer->PaperHeight())),
                          QPageSize::Millimeter);
    const auto orientation = printer->Orientation() == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    return {printers.HasPhysicalPrinters() ? printer->Name() : QString(),
            QPageLayout(paper, orientation, QMarginsF())};
}

// The printer the user chose becomes current, with the paper and orientation
// chosen for it.
void KeepPrinterChoice(const platform::TPrinterChoice& choice)
{
    if (!choice.printer.isEmpty())
        SelectPrinterNamed(choice.printer);
    // Fetched after the selection above, which may have changed the current printer.
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    if (!printer || !choice.layout.isValid())
        return;
    // A size without a paper number, or with one this printer does not offer, is passed as 256;
    // the width and height below still carry the chosen dimensions.
    int number = platform::PaperNumberOfSize(choice.layout.pageSize());
    if (number == 0 || printer->PaperIndex(number) == -1)
        number = 256;
    const TPrinterOrientation orientation =
        choice.layout.orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
    // The page size is upright, while SetViewParams is given the sides as turned: 210 by 297 is
    // passed as 297 by 210 for landscape.
    QSizeF size = choice.layout.pageSize().size(QPageSize::Millimeter);
    if (orientation == poLandscape)
        size.transpose();
    printer->SetViewParams(number, size.width(), size.height(), orientation);
}

} // namespace

// Each factory makes a new object per call and gives its ownership to the caller through a
// unique_ptr.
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
    frxSetPrinterSelector(SelectPrinterNamed);
    platform::SetPrinterChoiceHooks({CurrentPrinterChoice, KeepPrinterChoice});
    frxSetPreviewWindowFactory(
        [](TfrxReport*) -> std::unique_ptr<TfrxPreviewWindow> { return std::make_unique<TfrxPreviewForm>(); });
}

// Puts null factories and empty printer hooks in place of those set by frxEngineStartup, so none
// of them leads back into this code afterwards.
void frxEngineShutdown()
{
    frxWithdrawDialogControlsModule();
    frxRemoveDialogFormFactory();
    frxSetPreviewPagesFactory(nullptr);
    frxSetEngineFactory(nullptr);
    frxSetProgressWindowFactory(nullptr);
    frxSetPrinterSelector(nullptr);
    platform::SetPrinterChoiceHooks({});
    frxSetPreviewWindowFactory(nullptr);
}

} // namespace vizadivive
