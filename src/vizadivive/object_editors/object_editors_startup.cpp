#include "vizadivive/object_editors/object_editors_startup.h"

#include "vizadivive/object_editors/barcode_editors.h"
#include "vizadivive/object_editors/chart_editor.h"
#include "vizadivive/object_editors/cross_editor.h"
#include "vizadivive/object_editors/rich_editor.h"

namespace vizadivive {

// Each object's editors add their registrations here as the object joins.
void frxObjectEditorsStartup()
{
    frxBarcodeEditorsStartup();
    frxRichEditorsStartup();
    frxChartEditorsStartup();
    frxCrossEditorsStartup();
}

} // namespace vizadivive
