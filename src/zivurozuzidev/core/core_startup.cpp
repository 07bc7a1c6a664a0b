#include "zivurozuzidev/core/core_startup.h"

#include "platform/bitmap.h"
#include "zivurozuzidev/core/class_registries.h"
#include "zivurozuzidev/core/function_library.h"
#include "zivurozuzidev/core/library_objects.h"
#include "zivurozuzidev/core/persistent.h"
#include "zivurozuzidev/core/printers.h"
#include "zivurozuzidev/core/report_parts.h"
#include "zivurozuzidev/core/resource_manager.h"
#include "zivurozuzidev/core/text_helpers.h"
#include "zivurozuzidev/script/library_adapters.h"
#include "zivurozuzidev/script/adapter_classes.h"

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
    ZsRegisterRMStringListAdapter(ZsGlobalAdapter());
    RMResourceManager();
    ZsSetResourceStringLookup(RMLoadStr);
    ZsSetBitmapResourceLookup(RMLoadBitmapResource);
    RMRefreshSharedTexts();
    RMVariables();
    RMDefaultTextStyles();
    RMRegisterStdFunctionLibraries();
}

void RMCoreShutdown()
{
    RMFreePrinters();
    RMFreeClassRegistries();
    RMFreeLibraryObjects();
    RMFreeSharedTexts();
    ZsSetResourceStringLookup({});
    ZsSetBitmapResourceLookup({});
    RMFreeResourceManager();
    RMFreeDataSetList();
    BaseKey().clear();
}

} // namespace zivurozuzidev
