/*
 * Enters the grid report page class, its script names, page editor, report master dialog and
 * wizard into the program's registries at start-up, and on shut-down takes out the editor and page
 * class and clears the designer.
 */
#include "zivurozuzidev/gridreport/gridreport_startup.h"

#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/gridreport/dialogs/grid_simple_wizard.h"
#include "zivurozuzidev/gridreport/dialogs/report_master_form.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/model/report_master.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/gridreport/model/grid_script.h"
#include "zivurozuzidev/script/adapter_registry.h"

namespace zivurozuzidev {

void RMGridReportStartup()
{
    // The lookup keeps a page class that is already known under this name from being registered a
    // second time.
    if (RMFindPageClass(QStringLiteral("TRMGridReportPage")) == nullptr)
        RMRegisterPageClass(RMPageClass<TRMGridReportPage>());
    RMRegisterGridScriptNames(ZsGlobalAdapter());
    RMRegisterGridPageEditor();
    RMRegisterReportMasterDialog();
    RMRegisterWizard(RMWizardClass<TRMWizardGridSimple>());
}

void RMGridReportShutdown()
{
    RMUnregisterGridPageEditor();
    RMUnregisterClass(QStringLiteral("TRMGridReportPage"));
    RMSetReportMasterDesigner({});
}

} // namespace zivurozuzidev
