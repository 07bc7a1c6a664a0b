#include "zivurozuzidev/preview/preview_startup.h"

#include "zivurozuzidev/core/engine/preview_services.h"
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
    PreviousPreviewForm() =
        RMSetPreviewFormFactory([](TRMReport*) { return std::make_unique<TRMPreviewWindow>(); });
    RMRegisterExportClasses();
}

void RMPreviewShutdown()
{
    RMUnregisterExportClasses();
    RMSetPreviewFormFactory(std::exchange(PreviousPreviewForm(), {}));
}

} // namespace zivurozuzidev
