#include "zivurozuzidev/preview/preview_startup.h"

#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/preview/dialogs/db_filter_dialog.h"
#include "zivurozuzidev/preview/dialogs/print_dialog.h"

namespace zivurozuzidev {

void RMPreviewStartup()
{
    RMSetPrintDialogFactory([](TRMReport* report) -> std::unique_ptr<TRMPrintDialogForm> {
        return std::make_unique<TRMPrintDialog>(report != nullptr ? report->ReportPrinter() : &RMPrinter());
    });
    RMSetDBFilterDlgFactory([]() -> std::unique_ptr<TRMDBFilterDlg> { return std::make_unique<TRMDBFilterDialog>(); });
}

void RMPreviewShutdown()
{
    RMSetDBFilterDlgFactory({});
    RMSetPrintDialogFactory({});
}

} // namespace zivurozuzidev
