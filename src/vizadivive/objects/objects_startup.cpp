/*
 * Starts and stops six families of report objects by calling each one's own pair of functions.
 */
#include "vizadivive/objects/objects_startup.h"

#include "vizadivive/objects/barcode_view.h"
#include "vizadivive/objects/chart_view.h"
#include "vizadivive/objects/check_box_view.h"
#include "vizadivive/objects/cross_view.h"
#include "vizadivive/objects/gradient_view.h"
#include "vizadivive/objects/rich_view.h"

namespace vizadivive {

// One registration call per family of report objects.
void frxObjectsStartup()
{
    frxCrossStartup();
    frxBarcodeStartup();
    frxRichStartup();
    frxChartStartup();
    frxCheckBoxStartup();
    frxGradientStartup();
}

void frxObjectsShutdown()
{
    // Exact reverse of the start-up order: the gradient, started last, is withdrawn first. A new
    // family needs a line in both lists, mirrored.
    frxGradientShutdown();
    frxCheckBoxShutdown();
    frxChartShutdown();
    frxRichShutdown();
    frxBarcodeShutdown();
    frxCrossShutdown();
}

} // namespace vizadivive
