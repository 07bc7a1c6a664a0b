#include "zivurozuzidev/core/core_startup.h"

#include "zivurozuzidev/core/class_registries.h"
#include "zivurozuzidev/core/library_objects.h"
#include "zivurozuzidev/core/persistent.h"
#include "zivurozuzidev/core/printers.h"
#include "zivurozuzidev/core/report_parts.h"
#include "zivurozuzidev/core/resource_manager.h"

namespace zivurozuzidev {

namespace {

// A plain text, so nothing of it runs at exit.
QString& BaseKey()
{
    static QString key;
    return key;
}

} // namespace

QString RMRegistryBaseKey()
{
    return BaseKey();
}

void RMCoreStartup()
{
    BaseKey() = QStringLiteral("Software\\QKD SoftWare\\Zivuro Zuzidev");
    RMDataSetList().Clear();
    RMResourceManager();
    RMRefreshSharedTexts();
    RMVariables();
    RMDefaultTextStyles();
}

void RMCoreShutdown()
{
    RMFreePrinters();
    RMFreeClassRegistries();
    RMFreeLibraryObjects();
    RMFreeSharedTexts();
    RMFreeResourceManager();
    RMFreeDataSetList();
    BaseKey().clear();
}

} // namespace zivurozuzidev
