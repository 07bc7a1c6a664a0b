#include "zivurozuzidev/core/bands.h"
#include "zivurozuzidev/core/pages.h"

// Cross bands: the columns that repeat from left to right across a band's
// print, and the cells where they cross it.
namespace zivurozuzidev {

bool TRMReportPage::HasCrossObjects(const TRMBand* band) const
{
    for (const TRMReportView* view : band->Objects.Items)
        if (view->ParentBand != nullptr && view->ParentBand != band)
            return true;
    return false;
}

void TRMReportPage::PrintCrossBands(TRMBand*) {}

qint32 TRMReportPage::CalcCrossBandHeight(TRMBand* band)
{
    return band->nmHeight();
}

} // namespace zivurozuzidev
