/*
 * Sets up the process-wide objects of the model core and takes them down again. Start-up stores
 * the registry base key, empties the report dataset list, hands this library's string and bitmap
 * loaders to the script library, and then refreshes the shared texts. Shutdown withdraws those
 * loaders before it frees the resource manager.
 */
#include "zivurozuzidev/core/core_startup.h"

#include "platform/graphics/bitmap.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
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
    // Empty functions replace the loaders first, so the script library no longer holds them once
    // the resource manager is freed.
    ZsSetResourceStringLookup({});
    ZsSetBitmapResourceLookup({});
    RMFreeResourceManager();
    RMFreeDataSetList();
    // RMRegistryBaseKey gives an empty text again, as before start-up.
    BaseKey().clear();
}

} // namespace zivurozuzidev
