/*
 * Prints a band at the page's running position nmCurrentY and appends its objects to the output
 * stream. PrintBand makes the band current and hands it to PlaceBand, which breaks the column or
 * page if needed, writes the objects and moves nmCurrentY down; a child band follows. Coordinates
 * are changed only for the writing, so an object can be printed again from its own position.
 */
#include "platform/streams.h"
#include "zivurozuzidev/core/bands.h"
#include "zivurozuzidev/core/pages.h"
#include "zivurozuzidev/core/prepared_pages.h"
#include "zivurozuzidev/core/report.h"

// The print of one band: where it goes, whether it fits, and writing its
// objects into the current prepared page. For now a band prints whole at
// the current position with its designed height.
namespace zivurozuzidev {

namespace {

// Bands that keep their own place on the page and never break it.
bool FixedPlace(const TRMBand* band)
{
    const TRMBandType kind = band->BandType();
    return kind == TRMBandType::rmbtPageFooter || kind == TRMBandType::rmbtOverlay || kind == TRMBandType::rmbtNone;
}

} // namespace

void TRMReportPage::PrintBand(TRMBand* band)
{
    TRMReport* report = ParentReport();
    // These fields are set before the early return, so even a hidden band becomes the current one.
    band->OriginalObjectsCount = int(band->Objects.Items.size());
    report->CurrentBand = band;
    report->CurrentView = band;
    if (report->MasterReport()->Terminated() || !band->Visible())
        return;
    band->CalculatedHeight = band->nmHeight();
    // Taken before PlaceBand moves nmCurrentY, so it marks the top of the header and not its
    // bottom.
    if (band->BandType() == TRMBandType::rmbtColumnHeader)
        nmLastStaticColumnY = nmCurrentY;
    // PlaceBand leaves the top of a footer alone, so it has to be set here.
    if (band->BandType() == TRMBandType::rmbtPageFooter)
        band->SetnmTop(nmCurrentBottomY);
    PlaceBand(band);
    if (band->ResolvedChild() != nullptr)
        ShowBand(band->ResolvedChild());
}

void TRMReportPage::PlaceBand(TRMBand* band)
{
    const qint32 designedTop = band->nmTop();
    if (!FixedPlace(band))
        band->SetnmTop(nmCurrentY);
    // Tested once only, so a band taller than a page causes one break, not an endless series. The
    // top is taken again because the break changes nmCurrentY.
    if (CheckBreak(band, band->nmTop(), band->nmHeight(), true)) {
        NewColumnOrPage(band);
        band->SetnmTop(nmCurrentY);
    }
    PlaceObjects(band, false);
    if (!FixedPlace(band))
        nmCurrentY += band->nmHeight();
    if (!DrawRepeatHeader)
        LastPrintBand = band;
    // Must wait until the objects are written, as PlaceObject adds the band's top to theirs.
    band->SetnmTop(designedTop);
    band->LastPageNo = ParentReport()->MasterReport()->PageNo;
    band->PrintedFlag = true;
    ++band->NowLine;
}

bool TRMReportPage::CheckBreak(TRMBand* band, qint32 top, qint32 height, bool)
{
    if (FixedPlace(band) || band->BandType() == TRMBandType::rmbtColumnFooter || SubPageStream != nullptr)
        return false;
    qint32 footer = 0;
    // Room for the column footer is kept free, except under a report summary.
    if (band->BandType() != TRMBandType::rmbtReportSummary)
        if (TRMBand* columnFooter = ParentBandOf(TRMBandType::rmbtColumnFooter))
            footer = columnFooter->nmHeight();
    // An exact fit causes no break: with a bottom of 1000, top 900, height 80 and footer 20 fit,
    // height 81 does not.
    return top + height + footer > nmCurrentBottomY;
}

void TRMReportPage::NewColumnOrPage(TRMBand* band)
{
    band->NowLine = 0;
    const bool header =
        band->BandType() == TRMBandType::rmbtPageHeader || band->BandType() == TRMBandType::rmbtColumnHeader;
    // The flag is raised only while NewColumn runs on behalf of a header.
    if (header)
        InDrawPageHeader = true;
    NewColumn(band);
    if (header)
        InDrawPageHeader = false;
}

void TRMReportPage::PlaceObjects(TRMBand* band, bool)
{
    for (TRMReportView* view : band->Objects.Items) {
        if (ParentReport()->MasterReport()->Terminated())
            break;
        PlaceObject(band, view);
    }
}

void TRMReportPage::PlaceObject(TRMBand* band, TRMReportView* view)
{
    TRMReport* report = ParentReport();
    report->CurrentPage = this;
    report->CurrentBand = band;
    if (view->ParentBand != band)
        return;
    EmptyPageFlag = false;
    const qint32 left = view->nmLeft();
    const qint32 top = view->nmTop();
    // Turns the band-relative position into a page position: band top 500 and view top 20 give 520
    // without an offset.
    view->SetnmTop(band->nmTop() + nmOffsetY + top);
    view->SetnmLeft(nmCurrentX + nmOffsetX + left +
                    (band->BandType() == TRMBandType::rmbtNone ? band->nmLeft() : 0));
    // A subpage stream takes precedence over the end page. With neither, nothing is written, but
    // the position is still restored.
    platform::TStream* stream = SubPageStream;
    if (stream == nullptr)
        if (TRMEndPage* endPage = EndPages()->Pages(report->MasterReport()->PageNo))
            stream = &endPage->EndPageStream();
    if (stream != nullptr) {
        // Moves to the end so that the object is appended after those already written.
        stream->Seek(0, platform::soEnd);
        view->PlaceOnEndPage(*stream);
    }
    // Without this the next print would add the band's position a second time.
    view->SetnmLeft(left);
    view->SetnmTop(top);
}

qint32 TRMReportPage::CalcBandHeight(TRMBand* band)
{
    band->CalculatedHeight = band->nmHeight();
    return band->CalculatedHeight;
}

} // namespace zivurozuzidev
