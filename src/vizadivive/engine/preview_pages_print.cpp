#include "vizadivive/engine/preview_pages.h"

// Drawing, mouse interaction, printing and export of prepared pages. They
// are the printing side's; until it lands they draw nothing, react to
// nothing and report that nothing was printed or exported.
namespace vizadivive {

void TfrxPreviewPages::DrawPage(int, platform::TCanvas*, double, double, double, double) {}

void TfrxPreviewPages::ObjectOver(int, int, int, Qt::MouseButton, quint32, double, double, double, int&,
                                  TfrxMouseIntEvents)
{
}

bool TfrxPreviewPages::Print()
{
    return false;
}

bool TfrxPreviewPages::Export(TfrxCustomExportFilter*)
{
    return false;
}

} // namespace vizadivive
