#include "zivurozuzidev/preview/preview_startup.h"

#include "zivurozuzidev/preview/exports/export_classes.h"

namespace zivurozuzidev {

void RMPreviewStartup()
{
    RMRegisterExportClasses();
}

void RMPreviewShutdown()
{
    RMUnregisterExportClasses();
}

} // namespace zivurozuzidev
