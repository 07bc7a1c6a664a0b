#include "vizadivive/objects/objects_startup.h"

#include "vizadivive/objects/barcode_view.h"
#include "vizadivive/objects/chart_view.h"
#include "vizadivive/objects/cross_view.h"
#include "vizadivive/objects/rich_view.h"

namespace vizadivive {

// One registration call per family of report objects.
void frxObjectsStartup()
{
    frxCrossStartup();
    frxBarcodeStartup();
    frxRichStartup();
    frxChartStartup();
}

void frxObjectsShutdown()
{
    frxChartShutdown();
    frxRichShutdown();
    frxBarcodeShutdown();
    frxCrossShutdown();
}

} // namespace vizadivive
