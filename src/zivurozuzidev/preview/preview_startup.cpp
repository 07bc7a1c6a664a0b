/*
 * Hands the core factories that build a fresh preview window, print dialog or filter dialog on
 * each call, and registers the export classes; shut-down restores the earlier window factory but
 * leaves the two dialog factories empty.
 */
#include "zivurozuzidev/preview/preview_startup.h"

#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/preview/dialogs/db_filter_dialog.h"
#include "zivurozuzidev/preview/dialogs/print_dialog.h"
#include "zivurozuzidev/preview/exports/export_classes.h"
#include "zivurozuzidev/preview/preview_window.h"

namespace zivurozuzidev {

namespace {

// What the start-up replaced, put back at shut-down.
TRMPreviewFormFactory& PreviousPreviewForm()
{
    static TRMPreviewFormFactory previous;
    return previous;
}

} // namespace

void RMPreviewStartup()
{
    // A second start-up without a shut-down between would save this lambda over the earlier
    // factory and lose it.
    PreviousPreviewForm() =
        RMSetPreviewFormFactory([](TRMReport*) { return std::make_unique<TRMPreviewWindow>(); });
    RMRegisterExportClasses();
    RMSetPrintDialogFactory([](TRMReport* report) -> std::unique_ptr<TRMPrintDialogForm> {
        // Without a report the dialog works on the shared RMPrinter().
        return std::make_unique<TRMPrintDialog>(report != nullptr ? report->ReportPrinter() : &RMPrinter());
    });
    RMSetDBFilterDlgFactory([]() -> std::unique_ptr<TRMDBFilterDlg> { return std::make_unique<TRMDBFilterDialog>(); });
}

void RMPreviewShutdown()
{
    RMSetDBFilterDlgFactory({});
    RMSetPrintDialogFactory({});
    RMUnregisterExportClasses();
    // The exchange empties the saved slot, so a repeated shut-down would install an empty factory.
    RMSetPreviewFormFactory(std::exchange(PreviousPreviewForm(), {}));
}

} // namespace zivurozuzidev
