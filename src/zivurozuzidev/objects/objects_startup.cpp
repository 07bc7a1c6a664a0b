#include "zivurozuzidev/objects/objects_startup.h"

#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/objects/barcode/barcode_view.h"
#include "zivurozuzidev/script/adapter_registry.h"

namespace zivurozuzidev {

namespace {

bool started = false;

} // namespace

void RMObjectsStartup()
{
    if (started)
        return;
    started = true;
    RMRegisterObject(RMViewClass<TRMAsBarCodeView>(), QStringLiteral("RM_BARCODEOBJECT"), 47338);
    ZsGlobalAdapter().AddClass(QStringLiteral("RM_AsBarView"), TRMAsBarCodeView::StaticClassInfo(),
                               QStringLiteral("TRMAsBarCodeView"));
}

void RMObjectsShutdown()
{
    if (!started)
        return;
    started = false;
    // The script adapter's entries go with the adapter at the core's
    // shut-down; the palette keeps no class past this one.
    RMUnregisterClass(QStringLiteral("TRMAsBarCodeView"));
}

} // namespace zivurozuzidev
