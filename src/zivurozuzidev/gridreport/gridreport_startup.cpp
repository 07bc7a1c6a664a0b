#include "zivurozuzidev/gridreport/gridreport_startup.h"

#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/gridreport/model/grid_script.h"
#include "zivurozuzidev/script/adapter_registry.h"

namespace zivurozuzidev {

void RMGridReportStartup()
{
    if (RMFindPageClass(QStringLiteral("TRMGridReportPage")) == nullptr)
        RMRegisterPageClass(RMPageClass<TRMGridReportPage>());
    RMRegisterGridScriptNames(ZsGlobalAdapter());
    RMRegisterGridPageEditor();
}

void RMGridReportShutdown()
{
    RMUnregisterGridPageEditor();
    RMUnregisterClass(QStringLiteral("TRMGridReportPage"));
}

} // namespace zivurozuzidev
