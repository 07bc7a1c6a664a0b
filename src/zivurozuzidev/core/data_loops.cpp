/*
 * Holds bands back in the order they were pushed and shows them on a page when flushed.
 */
#include "zivurozuzidev/core/bands.h"
#include "zivurozuzidev/core/pages.h"

// The record loops of data bands, groups, keep-together blocks and blank
// rows.
namespace zivurozuzidev {

void TRMPendingBands::Push(TRMBand* band)
{
    if (band != nullptr)
        Items.push_back(band);
}

void TRMPendingBands::Flush(TRMReportPage* page)
{
    // The list is emptied before the first band is shown, so a band pushed while ShowBand runs
    // waits for the next flush.
    std::vector<TRMBand*> waiting;
    waiting.swap(Items);
    for (TRMBand* band : waiting)
        page->ShowBand(band);
}

void TRMPendingBands::DropLast()
{
    if (!Items.empty())
        Items.pop_back();
}

void TRMReportPage::PrintDataBands(TRMBand*, TRMBandType, TRMPendingBands&, int) {}

void TRMReportPage::KeepBegin() {}

void TRMReportPage::KeepEnd() {}

void TRMReportPage::KeepMoveOut() {}

void TRMReportPage::KeepPlaceAgain() {}

} // namespace zivurozuzidev
