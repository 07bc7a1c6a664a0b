/*
 * Takes a band from its events to the records written for its objects. PrintBand settles
 * visibility and the stretched height, then PlaceBand uses CheckBreak to choose between PlaceWhole
 * and PrintSplit; both write through PlaceObjects and PlaceObject. The methods share the pen
 * position in nmCurrentX and nmCurrentY, and LastPrintBand, which tells a further record of the
 * same band from a new band. Object tops are relative to their band, while a band's nmTop becomes
 * its place on the page during the print. Positions and heights are changed in place, so each step
 * that changes them is paired with one that puts them back.
 */
#include "platform/runtime/down_cast.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/engine/band_aggregates.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <climits>
#include <optional>

// The print of one band: its events and drill-down visibility, the height
// a stretched band needs, whether it fits, moving on to the next band
// column, page column or page, splitting it across pages piece by piece,
// writing its objects into the current prepared page, its outline entry,
// its child sub-reports and its child band.
namespace zivurozuzidev {

namespace {

using Kind = TRMBandType;

// Bands that keep their own place on the page and never break it.
bool FixedPlace(const TRMBand* band)
{
    // For these kinds nmTop is not taken from nmCurrentY, and PlaceWhole does not move nmCurrentY
    // on below them.
    const Kind kind = band->BandType();
    return kind == Kind::rmbtPageFooter || kind == Kind::rmbtOverlay || kind == Kind::rmbtNone;
}

// Bands printed where they stand or inside the page break itself, and all
// written into a sub-report's stream, never start a new page.
bool NeverBreaks(const TRMBand* band, bool intoSubReport)
{
    return FixedPlace(band) || band->BandType() == Kind::rmbtColumnFooter || intoSubReport;
}

bool IsPageOrColumnHeader(const TRMBand* band)
{
    return band->BandType() == Kind::rmbtPageHeader || band->BandType() == Kind::rmbtColumnHeader;
}

bool IsDataBand(const TRMBand* band)
{
    return band->BandType() == Kind::rmbtMasterData || band->BandType() == Kind::rmbtDetailData;
}

TRMStretcheableView* Stretchable(TRMReportView* view)
{
    return platform::DownCast<TRMStretcheableView>(view);
}

// Where a page run by a child or stretchable sub-report inside a band
// starts: the object's place in the band, below the band's top for a
// child, relative to the band for a stretchable one; none for any other
// page.
std::optional<qint64> SubReportTopInBand(const TRMReportPage& page)
{
    const auto* view = platform::DownCast<TRMSubReportView>(page.SubReportView);
    if (!page.IsSubReportPage || view == nullptr)
        return std::nullopt;
    switch (view->SubReportType()) {
    case TRMSubReportType::rmstChild:
        if (page.SubReport_ParentBand == nullptr)
            return std::nullopt;
        // The parent band's nmTop is already its place on the page here: a band at 5000 with the
        // sub-report object at 300 gives 5300. A stretchable sub-report would give just 300.
        return qint64(page.SubReport_ParentBand->nmTop()) + view->nmTop();
    case TRMSubReportType::rmstStretcheable:
        return view->nmTop();
    default:
        return std::nullopt;
    }
}

// How far below its designed top the visible objects of a page's kind-less
// band reach; 0 without one.
qint64 StrayObjectsBottom(const TRMReportPage& page)
{
    const TRMBand* band = page.FirstBand(Kind::rmbtNone);
    if (band == nullptr || !band->Visible())
        return 0;
    qint64 lowest = 0;
    for (const TRMReportView* view : band->Objects.Items)
        if (view->ParentBand == band && view->Visible())
            lowest = std::max(lowest, qint64(band->nmTop()) + view->nmTop() + view->nmHeight());
    // A band at 100 with an object at 50 that is 200 high reaches 350.
    return lowest;
}

void Fire(const platform::TMethod& handler, TRMView* sender)
{
    if (!handler.Assigned())
        return;
    std::vector<platform::Variant> args{platform::Variant::FromObject(sender)};
    handler.Invoke(args);
}

// The bands that print after this one as its children, without itself; a
// chain that comes back to a band already in it ends there.
std::vector<TRMBand*> ChildChain(const TRMBand* band)
{
    std::vector<TRMBand*> chain;
    for (TRMBand* child = band->ResolvedChild(); child != nullptr && child != band; child = child->ResolvedChild()) {
        if (std::find(chain.begin(), chain.end(), child) != chain.end())
            break;
        chain.push_back(child);
    }
    return chain;
}

qint32 ChildChainHeight(const TRMBand* band)
{
    qint64 height = 0;
    // Children count with their present nmHeight, visible or not, and before any stretching.
    for (const TRMBand* child : ChildChain(band))
        height += child->nmHeight();
    return qint32(std::clamp<qint64>(height, 0, INT32_MAX));
}

// The group headers of a data band, outermost first.
std::vector<TRMBand*> GroupChain(const TRMBand* dataBand)
{
    std::vector<TRMBand*> chain;
    for (TRMBand* group = dataBand->FirstGroup; group != nullptr; group = group->NextGroup) {
        if (std::find(chain.begin(), chain.end(), group) != chain.end())
            break;
        chain.push_back(group);
    }
    return chain;
}

qint32 Clamped(qint64 value)
{
    // Sums are formed in 64 bits and cut to the 32-bit range here, so a huge position stays at the
    // limit instead of wrapping round.
    return qint32(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// --- one band's print -------------------------------------------------------------

void TRMReportPage::PrintBand(TRMBand* band)
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    // Marks where the band's own objects end. StretchableSubReportsBottom appends copies behind
    // this point and RestoreBandObjects cuts the list back to it.
    band->OriginalObjectsCount = int(band->Objects.Items.size());
    report->CurrentView = band;
    report->CurrentBand = band;
    band->NeedUnStretchObjects = false;
    if (band->BandType() == Kind::rmbtGroupHeader && band->ResetPageNo())
        master->StartPageNo = master->PageNo;
    if (report->OnBeginBand)
        report->OnBeginBand(band);
    // The last band may have stopped in its second or a later column, so another band goes back to
    // the left edge saved at that band's start. Repeated headers are meant to stand in the current
    // column and keep its position.
    if (!DrawRepeatHeader && LastPrintBand != nullptr && LastPrintBand != band && LastPrintBand->CurrentColumn > 1)
        nmCurrentX = LastPrintBand->SaveXAdjust;

    // The band's own handler may hide it for this print only.
    const bool visible = band->Visible();
    // Placing the band overwrites nmTop with its place on the page, so the designed one is kept
    // for the end.
    const qint32 designedTop = band->nmTop();
    // Copied now because the flag holds for one print and is cleared below, while OnAfterPrint at
    // the end must still follow it.
    const bool scripts = !band->DisableBandScript;
    if (scripts)
        Fire(band->OnBeforePrint(), band);
    // The handler may have ended the report, so nothing is placed, but the visibility it may have
    // changed is put back.
    if (master->Terminated() || report->Terminated()) {
        band->SetVisible(visible);
        return;
    }

    // Runs only for a band that is still visible, so drill-down can hide a band but not bring back
    // one its handler hid.
    if (HaveDrillDown && band->Visible())
        ApplyDrillDown(band);
    band->DisableBandScript = false;

    if (band->Visible() && band->AlignToBottom()) {
        const qint32 height = band->nmHeight();
        // The column footer itself stands above the page's foot, not above
        // its own height again; and being printed by the page break, it
        // must not ask for another.
        const qint32 footer = band->BandType() == Kind::rmbtReportSummary ||
                                      band->BandType() == Kind::rmbtColumnFooter
                                  ? 0
                                  : nmFooterHeight();
        // With the bottom at 10000, a height of 800 and a column footer of 500, a band can stand
        // at 8700 at the lowest. If the pen is already below that, it goes to the foot of the next
        // page.
        if (!NeverBreaks(band, SubPageStream != nullptr) && qint64(nmCurrentY) + height + footer > nmCurrentBottomY)
            NewPage();
        nmCurrentY = Clamped(qint64(nmCurrentBottomY) - height - footer);
    }

    if (band->BandType() == Kind::rmbtGroupHeader && band->KeepTogether() && !band->NewPageAfter() &&
        !band->KeepPage_FirstTime) {
        KeepBegin();
        // Remembers that this header called KeepBegin, so that its group footer calls KeepEnd once
        // for it and not for headers that did not.
        band->NeedDecKeepPageCount = true;
    } else {
        band->NeedDecKeepPageCount = false;
    }
    band->KeepPage_FirstTime = false;

    TRMBand* child = band->ResolvedChild();
    if (band->Visible()) {
        band->CalculatedHeight = band->nmHeight();
        if (band->BandType() == Kind::rmbtColumnHeader)
            nmLastStaticColumnY = nmCurrentY;
        // PlaceBand leaves a page footer's top alone, so it is set here, just under the area the
        // other bands use.
        if (band->BandType() == Kind::rmbtPageFooter)
            band->SetnmTop(nmCurrentBottomY);
        // The order matters: CalcBandHeight saves the designed places and finds the height,
        // ApplyBandHeight then writes the new heights, and PlaceBand relies on both.
        if (band->Stretched()) {
            band->NeedUnStretchObjects = true;
            CalcBandHeight(band);
            ApplyBandHeight(band);
        }
        PlaceBand(band);
        if (child != nullptr && child != band) {
            // With this flag set PlaceBand does not make the child LastPrintBand, so the next
            // record of this band still continues its columns.
            QScopedValueRollback<bool> repeat(DrawRepeatHeader, true);
            ShowBand(child);
        }
        // Set above for a stretched band, and by PrintSplit for an unstretched one it had to cut.
        if (band->NeedUnStretchObjects)
            RestoreBandObjects(band);
        if (band->NewPageAfter() && band->Visible() && !IsDataBand(band) &&
            band->BandType() != Kind::rmbtGroupHeader && !NeverBreaks(band, false))
            NewPage();
    } else {
        if (band->PrintChildIfInvisible() && child != nullptr && child != band)
            ShowBand(child);
        // PlaceBand does this for a printed record. A hidden one still counts, except in entries
        // with RMAggregateSkipInvisible, which see that the band is not visible.
        if (IsDataBand(band))
            RMUpdateAggregates(*report, *band);
    }

    // Only after placing, so that the band's own memos show the totals before they go back to
    // their start.
    RMResetAggregates(*report, *band);
    if (scripts)
        Fire(band->OnAfterPrint(), band);
    if (report->OnEndBand)
        report->OnEndBand(band);
    if (band->BandType() == Kind::rmbtGroupFooter && band->HeaderBand != nullptr &&
        band->HeaderBand->NeedDecKeepPageCount) {
        band->HeaderBand->NeedDecKeepPageCount = false;
        KeepEnd();
    }
    // Undoes what the handler or drill-down did to the visibility, so the next record starts from
    // the earlier setting.
    band->SetVisible(visible);
    band->SetnmTop(designedTop);
}

// A group header is shown when the groups outside it are expanded; a group
// footer when its own group and those outside are, or its header asks to
// show it anyway; a data band when all its groups are.
void TRMReportPage::ApplyDrillDown(TRMBand* band)
{
    TRMReport* report = ParentReport();
    // The list holds the groups that differ from their default: a listed group is collapsed when
    // ExpandDrillDown is set and expanded when it is not.
    const auto expanded = [report](const TRMBand* group) {
        const QString key = group->Name() + QLatin1Char('.') + group->DrillDownTag();
        const bool listed = report->DrillDownList.contains(key);
        return group->ExpandDrillDown() ? !listed : listed;
    };
    // With groups A, B and C and stop B, only A is tested, or A and B when the stop is included; a
    // null stop tests all three. Groups without DrillDown never hide anything.
    const auto allExpanded = [&expanded](const std::vector<TRMBand*>& groups, const TRMBand* stop, bool includeStop) {
        for (const TRMBand* group : groups) {
            if (group == stop && !includeStop)
                break;
            if (group->DrillDown() && !expanded(group))
                return false;
            if (group == stop)
                break;
        }
        return true;
    };
    switch (band->BandType()) {
    case Kind::rmbtGroupHeader:
        if (band->DataBand != nullptr)
            band->SetVisible(allExpanded(GroupChain(band->DataBand), band, false));
        break;
    case Kind::rmbtGroupFooter: {
        TRMBand* header = band->HeaderBand;
        if (header == nullptr || header->DataBand == nullptr)
            break;
        band->SetVisible(header->ShowFooterIfDrillDown() || allExpanded(GroupChain(header->DataBand), header, true));
        break;
    }
    case Kind::rmbtMasterData:
    case Kind::rmbtDetailData:
        band->SetVisible(allExpanded(GroupChain(band), nullptr, false));
        break;
    default:
        break;
    }
}

// --- height of a stretched band ----------------------------------------------------

qint32 TRMReportPage::CalcBandHeight(TRMBand* band)
{
    // The designed height is the least a band gets; the steps below can only raise it.
    band->CalculatedHeight = band->nmHeight();
    if (!band->Stretched())
        return band->CalculatedHeight;
    if (HasCrossObjects(band) && band->BandType() != Kind::rmbtPageFooter)
        return band->CalculatedHeight = CalcCrossBandHeight(band);

    qint64 height = band->nmHeight();
    std::vector<TRMReportView*>& objects = band->Objects.Items;
    for (TRMReportView* view : objects) {
        view->mmOldTop = view->nmTop();
        view->mmOldHeight = view->nmHeight();
    }
    for (TRMReportView* view : objects) {
        TRMStretcheableView* stretchable = Stretchable(view);
        // Objects of another band that merely cross this one do not influence its height.
        if (stretchable == nullptr || view->ParentBand != band)
            continue;
        stretchable->UseBandHeight = false;
        const qint32 needed = stretchable->CalcHeight();
        // Every stretchable object is measured, but only those that ask to stretch raise the
        // band's height directly.
        if (view->Stretched()) {
            view->UseBandHeight = true;
            height = std::max<qint64>(height, qint64(view->nmTop()) + needed);
        }
    }
    for (TRMReportView* view : objects) {
        if (TRMReportView* other = view->StretchWithView) {
            if (TRMStretcheableView* stretchable = Stretchable(view))
                if (TRMStretcheableView* source = Stretchable(other))
                    stretchable->CalculatedHeight = source->CalculatedHeight;
        }
        if (TRMReportView* other = view->ShiftWithView) {
            auto* source = Stretchable(other);
            if (source == nullptr)
                continue;
            // Neither may fill the band down to its foot any more, since the object above would
            // then run over the one shifted below it.
            view->UseBandHeight = false;
            other->UseBandHeight = false;
            // Keeps the designed gap. If the other object stood at 0 with height 200 and needs
            // 500, an object designed at 250 moves to 550, still 50 below it. The other's present
            // top is used, so a shift made earlier in the list carries on.
            view->SetnmTop(Clamped(qint64(other->nmTop()) + source->CalculatedHeight + view->mmOldTop -
                                   other->mmOldTop - other->mmOldHeight));
            height = std::max<qint64>(height, qint64(view->nmTop()) + view->nmHeight());
        }
    }
    // Comes after the loops because it appends objects to the list they walk, and those copies
    // already have their final size.
    height = std::max<qint64>(height, StretchableSubReportsBottom(band));
    band->CalculatedHeight = Clamped(height);
    return band->CalculatedHeight;
}

void TRMReportPage::ApplyBandHeight(TRMBand* band)
{
    for (TRMReportView* view : band->Objects.Items) {
        TRMStretcheableView* stretchable = Stretchable(view);
        if (stretchable == nullptr || !view->Stretched() || view->OutputOnly() || view->nmHeight() <= 0)
            continue;
        // An object that fills the band reaches to its foot: at top 100 in a band of 900 it
        // becomes 800 high. Otherwise it takes its own measured height.
        const qint32 height =
            view->UseBandHeight ? band->CalculatedHeight - view->nmTop() : stretchable->CalculatedHeight;
        view->SetnmHeight(height);
        stretchable->ActualHeight = height;
    }
}

void TRMReportPage::RestoreBandObjects(TRMBand* band)
{
    std::vector<TRMReportView*>& objects = band->Objects.Items;
    // Objects a stretchable sub-report added for this print go again.
    while (int(objects.size()) > band->OriginalObjectsCount) {
        TRMReportView* temporary = objects.back();
        objects.pop_back();
        ReleaseObject(temporary);
    }
    // Only the band's own objects are left here, since the temporary ones at the end of the list
    // were taken off before.
    for (TRMReportView* view : objects) {
        view->SetnmTop(view->mmOldTop);
        view->SetnmHeight(view->mmOldHeight);
    }
}

// --- placing ---------------------------------------------------------------------------

void TRMReportPage::PlaceBand(TRMBand* band)
{
    TRMReport* master = ParentReport()->MasterReport();
    const qint32 designedTop = band->nmTop();
    band->FirstPage = true;
    band->NeedChangeHeight = true;
    band->InPageBreakFlag = false;
    if (!DrawRepeatHeader) {
        // Columns filled downwards end at different heights, so the next band starts below the
        // lowest of them, not below the last one printed.
        if (LastPrintBand != nullptr && LastPrintBand != band && LastPrintBand->Columns() > 1 &&
            !LastPrintBand->PrintColumnFirst())
            nmCurrentY = LastPrintBand->SaveMaxY;
        // The place where ReprintHeadersInColumn prints this band again in later columns; a
        // repeated print must not change it.
        if (LastPrintBand != band)
            band->SaveTop = nmCurrentY;
    }
    // The first record of a run starts in column 1 and fixes the left edge and the row's top that
    // the later columns go back to.
    if (LastPrintBand != band) {
        band->CurrentColumn = 1;
        band->SaveXAdjust = nmCurrentX;
        band->SaveLastY = nmCurrentY;
    }
    // Only a further record of the same band moves across; the first one stays in column 1.
    if (band->Columns() > 1 && LastPrintBand == band && band->PrintColumnFirst())
        NextColumnAcross(band);

    if (!FixedPlace(band))
        band->SetnmTop(nmCurrentY);
    // A page run inside a band is laid out from the sub-report's place:
    // what stands outside its bands stands there, as it stands on a page
    // of its own, instead of at the top of the band's page.
    if (band->BandType() == Kind::rmbtNone)
        if (const std::optional<qint64> top = SubReportTopInBand(*this))
            band->SetnmTop(Clamped(*top + designedTop));
    const qint32 height =
        band->Stretched() ? std::max(band->CalculatedHeight, band->nmHeight()) : band->nmHeight();
    // CalcPriority decides whether the record is added before the band's objects are written, so
    // that they show totals including it, or after.
    if (IsDataBand(band) && band->CalcPriority())
        RMUpdateAggregates(*ParentReport(), *band);

    // A header printed at the top of a fresh column or page has nowhere
    // better to go: it stays, cut at the column's foot, instead of breaking
    // to a column whose start prints it again.
    const bool stays = (InDrawPageHeader || EmptyPageFlag) && IsPageOrColumnHeader(band);
    // This may already have moved the band to another column or page; the result says whether it
    // broke, so that no second break follows.
    const bool keepBroke = !stays && KeepWithChildAndFooter(band);
    if (stays) {
        // canMove is false so that the check changes neither the column nor the pen position.
        if (CheckBreak(band, band->nmTop(), height, false))
            PrintSplit(band, height, false, true);
        else
            PlaceWhole(band, height);
    } else if (CheckBreak(band, band->nmTop(), height, true)) {
        const bool closing = DisableRepeatHeader && band->BandType() != Kind::rmbtReportSummary;
        if (band->AllowSplit() || (band->Stretched() && !band->PrintedFlag) || keepBroke) {
            // After the keep step moved the band on, it starts where it is:
            // another break would only leave an empty column or page.
            PrintSplit(band, height, closing && !keepBroke);
        } else {
            // A band that may not be cut moves on whole first. It is split only if it does not fit
            // in the fresh column or page either.
            NewColumnOrPage(band);
            if (!FixedPlace(band))
                band->SetnmTop(nmCurrentY);
            if (CheckBreak(band, band->nmTop(), height, false))
                PrintSplit(band, height, false);
            else
                PlaceWhole(band, height);
        }
    } else {
        PlaceWhole(band, height);
    }

    // The first column starts the measure and later ones can only raise it: columns ending at 3000
    // and 2400 leave 3000 for the next band.
    if (band->Columns() > 1 && !band->PrintColumnFirst())
        band->SaveMaxY = band->CurrentColumn == 1 ? nmCurrentY : std::max(band->SaveMaxY, nmCurrentY);
    if (!DrawRepeatHeader)
        LastPrintBand = band;
    band->SetnmTop(designedTop);
    // ReprintHeadersInColumn compares this with the current page to see whether a header already
    // stands on it.
    band->LastPageNo = master->PageNo;
    band->PrintedFlag = true;
    if (IsDataBand(band) && !band->CalcPriority())
        RMUpdateAggregates(*ParentReport(), *band);
    // Counts towards the LinesPerPage limit in CheckBreak and goes back to 0 at each new column or
    // page.
    ++band->NowLine;
}

void TRMReportPage::PlaceWhole(TRMBand* band, qint32 height)
{
    if (!FixedPlace(band))
        band->SetnmTop(nmCurrentY);
    AddBandOutline(band);
    PlaceObjects(band, false);
    if (band->Columns() <= 1 && HasCrossObjects(band))
        PrintCrossBands(band);
    // NeedChangeHeight is false when PrintChildSubReports, reached through PlaceObjects, has
    // already set the pen below its sub-reports; adding the height again would leave a gap.
    if (!FixedPlace(band) && band->NeedChangeHeight)
        nmCurrentY = Clamped(qint64(nmCurrentY) + height);
}

// Printing across the band columns: the next record goes into the next
// column at the row's top; after the last column a new row starts below
// the record printed last.
void TRMReportPage::NextColumnAcross(TRMBand* band)
{
    // With three columns, records 1 to 3 stand side by side; for the fourth the counter reaches 4,
    // so it returns to column 1 on a new row.
    ++band->CurrentColumn;
    if (band->CurrentColumn > band->Columns()) {
        nmCurrentX = band->SaveXAdjust;
        band->CurrentColumn = 1;
        band->SaveLastY = nmCurrentY;
        return;
    }
    nmCurrentX = ColumnX(band);
    // The reprint must come first, since the line after it sets the pen to the row's top for the
    // record itself.
    ReprintHeadersInColumn(band);
    nmCurrentY = band->SaveLastY;
}

qint32 TRMReportPage::ColumnX(const TRMBand* band) const
{
    // From a left edge of 1000 with columns 5000 wide and gaps of 200, column 3 starts at 1000 +
    // 5200 * 2 = 11400.
    return Clamped(qint64(band->SaveXAdjust) +
                   (qint64(band->mmColumnWidth()) + band->mmColumnGap()) * (band->CurrentColumn - 1));
}

// True means the caller must break. With canMove the call can also change state: when a band that
// fills its columns downwards has one left, it moves there and returns false. Callers then have to
// take the band's top from nmCurrentY again.
bool TRMReportPage::CheckBreak(TRMBand* band, qint32 top, qint32 height, bool canMove)
{
    const Kind kind = band->BandType();
    if (NeverBreaks(band, SubPageStream != nullptr))
        return false;
    const int lines = band->LinesPerPage();
    // For a limit of 10 and three columns, a band printed across may hold 30 records on the page,
    // while one printed downwards gets 10 in each column.
    const bool lineLimit =
        lines > 0 && band->NowLine >= (band->PrintColumnFirst() ? qint64(lines) * band->Columns() : lines);
    qint64 bottom = nmCurrentBottomY;
    // A page footer that does not print on the last page leaves its height free for other bands.
    if (DisableRepeatHeader)
        if (TRMBand* footer = ParentBandOf(Kind::rmbtPageFooter); footer != nullptr && !footer->PrintOnLastPage())
            bottom += footer->nmHeight();
    const qint32 columnFooter = kind == Kind::rmbtReportSummary ? 0 : nmFooterHeight();
    // An exact fit is no break: 9000 + 700 with a column footer of 300 still fits above 10000.
    if (!lineLimit && qint64(top) + height + columnFooter <= bottom)
        return false;
    if (!canMove || band->Columns() <= 1 || band->PrintColumnFirst())
        return true;
    // The next column starts at the height where this band's first record stood, and its line
    // count starts again.
    if (band->CurrentColumn < band->Columns()) {
        ++band->CurrentColumn;
        nmCurrentX = ColumnX(band);
        ReprintHeadersInColumn(band);
        nmCurrentY = band->SaveLastY;
        band->NowLine = 0;
        ForgetRepeatedValues();
        return false;
    }
    // The last column is full, so the band goes back to its first column before the caller breaks.
    nmCurrentX = band->SaveXAdjust;
    band->CurrentColumn = 1;
    return true;
}

// The headers that ask to be printed again at the top of each band column:
// the page header, the column header, the band's header and its group
// headers, outermost first.
void TRMReportPage::ReprintHeadersInColumn(TRMBand* band)
{
    TRMReport* master = ParentReport()->MasterReport();
    std::vector<TRMBand*> headers{ParentBandOf(Kind::rmbtPageHeader), ParentBandOf(Kind::rmbtColumnHeader),
                                  band->HeaderBand};
    if (IsDataBand(band))
        for (TRMBand* group : GroupChain(band))
            headers.push_back(group);
    for (TRMBand* header : headers) {
        if (header == nullptr || header == band || !header->ReprintOnNewColumn() ||
            header->CurrentColumn >= band->Columns())
            continue;
        const Kind kind = header->BandType();
        // A header last printed on an earlier page is not repeated here unless it also asks for
        // new pages; page and column headers are exempt from this test.
        if (header->LastPageNo != master->PageNo && kind != Kind::rmbtPageHeader &&
            kind != Kind::rmbtColumnHeader && !header->ReprintOnNewPage())
            continue;
        const qint32 y = nmCurrentY;
        // The header is printed at the height of its first print, so that it lines up across the
        // columns, and the pen then returns to where it was.
        nmCurrentY = header->SaveTop;
        {
            QScopedValueRollback<bool> repeat(DrawRepeatHeader, true);
            ShowBand(header);
        }
        nmCurrentY = y;
        ++header->CurrentColumn;
    }
}

// A band that keeps with its children, or a group header that keeps with
// its first record and the footers, moves on first when they do not fit
// together.
bool TRMReportPage::KeepWithChildAndFooter(TRMBand* band)
{
    const auto moveOn = [this, band](qint64 needed) {
        const bool breaks = CheckBreak(band, band->nmTop(), Clamped(needed), true);
        if (breaks)
            NewColumnOrPage(band);
        // The top is taken anew even without a break, because CheckBreak may have moved to the
        // next band column.
        if (!FixedPlace(band))
            band->SetnmTop(nmCurrentY);
        return breaks;
    };
    TRMBand* child = band->ResolvedChild();
    // A band of 500 with children of 300 and 200 moves on unless 1000 fits at its place.
    if (child != nullptr && child->Visible() && band->KeepChild() &&
        moveOn(qint64(band->nmHeight()) + ChildChainHeight(band)))
        return true;
    if (band->BandType() == Kind::rmbtGroupHeader && band->KeepFooter() && band->DataBand != nullptr) {
        // Adds up the whole set that should stay together. Headers of 400 and 300, a record of 200
        // and footers of 250 and 150 need 1300, plus the heights of their child bands.
        qint64 needed = qint64(band->DataBand->nmHeight()) + ChildChainHeight(band->DataBand);
        // Ends the walk if the chain of groups leads back into itself.
        int guard = 0;
        for (TRMBand* header = band; header != nullptr && guard < 1000; header = header->NextGroup, ++guard) {
            needed += qint64(header->nmHeight()) + ChildChainHeight(header);
            if (TRMBand* footer = header->FooterBand)
                needed += qint64(footer->nmHeight()) + ChildChainHeight(footer);
        }
        return moveOn(needed);
    }
    return false;
}

void TRMReportPage::NewColumnOrPage(TRMBand* band)
{
    band->NowLine = 0;
    const bool header = IsPageOrColumnHeader(band);
    // While NewColumn runs, this flag makes PlaceBand leave page and column headers in place, so
    // that a header too high for the column does not break again and again.
    if (header)
        InDrawPageHeader = true;
    NewColumn(band);
    if (header)
        InDrawPageHeader = false;
}

// --- splitting ---------------------------------------------------------------------------

void TRMReportPage::PrintSplit(TRMBand* band, qint32 height, bool breakFirst, bool firstPieceOnly)
{
    // Each round writes the part of every object that fits, breaks, and lets NextPieceLayout place
    // the rest, until nothing is left. Selected marks an object that still has something to print
    // in a later piece, NeedPrint one that prints in the present piece.
    TRMReport* master = ParentReport()->MasterReport();
    if (breakFirst) {
        NewColumnOrPage(band);
        if (!FixedPlace(band))
            band->SetnmTop(nmCurrentY);
        // The fresh column may have room for the whole band, and then nothing has to be cut.
        if (!CheckBreak(band, band->nmTop(), height, false)) {
            PlaceWhole(band, height);
            return;
        }
    }
    AddBandOutline(band);
    band->InPageBreakFlag = true;
    std::vector<TRMReportView*>& objects = band->Objects.Items;
    for (TRMReportView* view : objects) {
        TRMStretcheableView* stretchable = Stretchable(view);
        // CalcBandHeight saved no places for an unstretched band, so they are saved here, and the
        // flag makes PrintBand restore them.
        if (!band->Stretched()) {
            band->NeedUnStretchObjects = true;
            view->mmOldTop = view->nmTop();
            view->mmOldHeight = view->nmHeight();
            if (stretchable != nullptr)
                PrepareForParts(stretchable);
        } else if (stretchable != nullptr && !view->Stretched()) {
            PrepareForParts(stretchable);
        }
        view->Selected = true;
        view->NeedPrint = true;
        // OriginalTop and OriginalHeight shrink to what is still to print from piece to piece; the
        // copies ending in 1 keep the starting values for the end.
        view->OriginalTop = view->OriginalTop1 = view->nmTop();
        view->OriginalHeight = view->OriginalHeight1 = view->nmHeight();
    }

    const qint32 footer = nmFooterHeight();
    bool continuation = false;
    while (!master->Terminated()) {
        band->NeedChangeHeight = true;
        // Measured from the band's top, as the tops of its objects are.
        const qint64 room = qint64(nmCurrentBottomY) - footer - band->nmTop();
        // Headers that leave no room at all would make every piece empty.
        if (continuation && room <= 0)
            break;
        for (TRMReportView* view : objects) {
            if (!view->NeedPrint)
                continue;
            const qint64 top = view->nmTop();
            const qint64 bottom = top + view->nmHeight();
            TRMStretcheableView* stretchable = Stretchable(view);
            // An object that is finished but still marked to print is there because of
            // ReprintOnOverFlow; it is drawn again and its draw mode stays as it is.
            const bool reprint = !view->Selected;
            // With room for 1000, an object at 1200 waits and keeps 200 as its distance below the
            // cut. One at 800 that is 500 high prints 200 now and has 300 left, which starts at
            // the top of the next piece.
            if (top >= room) {
                view->NeedPrint = false;
                view->OriginalTop = Clamped(top - room);
            } else if (bottom > room) {
                view->SetnmHeight(Clamped(room - top));
                view->OriginalHeight = Clamped(qint64(view->OriginalHeight) - (room - top));
                view->OriginalTop = 0;
                // Only a stretchable object can continue; any other is drawn cut at the foot and
                // is then finished.
                if (stretchable == nullptr)
                    view->Selected = false;
                else if (!reprint)
                    stretchable->DrawMode = TRMDrawMode::rmdmPart;
            } else {
                view->Selected = false;
                // What is left of a text is written as it stands.
                if (stretchable != nullptr && !reprint && continuation)
                    stretchable->DrawMode = TRMDrawMode::rmdmAfterCalcHeight;
            }
            // A line taller than a whole page goes onto the fresh page cut at
            // its bottom, so that the rest can follow.
            if (auto* memo = platform::DownCast<TRMCustomMemoView>(view))
                memo->PlaceFirstLineAlways = continuation;
        }
        PlaceObjects(band, true);
        for (TRMReportView* view : objects) {
            if (auto* memo = platform::DownCast<TRMCustomMemoView>(view))
                memo->PlaceFirstLineAlways = false;
            // A text that ended in this piece leaves nothing for a next page.
            if (TRMStretcheableView* stretchable = Stretchable(view);
                stretchable != nullptr && view->Selected && view->NeedPrint && view->OriginalHeight <= 0 &&
                stretchable->RemainHeight() <= 0)
                view->Selected = false;
        }
        if (firstPieceOnly ||
            std::none_of(objects.begin(), objects.end(), [](const TRMReportView* view) { return view->Selected; }))
            break;

        // Keeps PlaceObjects from running the child sub-reports again with later pieces.
        band->FirstPage = false;
        // The pen moves by what this piece really used, not by the height of the whole band.
        if (band->NeedChangeHeight)
            nmCurrentY = Clamped(qint64(nmCurrentY) + band->MaxY);
        NewColumnOrPage(band);
        // The room for the next piece is measured from this top, so it must follow the break.
        band->SetnmTop(nmCurrentY);
        continuation = true;
        NextPieceLayout(band);
    }

    // Gives the objects back the sizes they had on entry; for a stretched band these are the
    // stretched ones, and RestoreBandObjects then returns to the design.
    for (TRMReportView* view : objects) {
        view->SetnmTop(view->OriginalTop1);
        view->SetnmHeight(view->OriginalHeight1);
        view->Selected = false;
        view->NeedPrint = false;
        if (TRMStretcheableView* stretchable = Stretchable(view))
            stretchable->DrawMode = TRMDrawMode::rmdmAll;
        if (auto* memo = platform::DownCast<TRMCustomMemoView>(view))
            memo->SaveHtmlTagList()->Clear();
    }
    band->InPageBreakFlag = false;
    // Adds the last piece only, since earlier ones were followed by a break; child sub-reports may
    // already have set the pen.
    if (band->NeedChangeHeight)
        nmCurrentY = Clamped(qint64(nmCurrentY) + band->MaxY);
}

// The output lines of a stretchable object, wrapped, ready to be drawn part
// by part.
void TRMReportPage::PrepareForParts(TRMStretcheableView* view)
{
    view->DrawMode = TRMDrawMode::rmdmAll;
    view->CalcHeight();
}

// Where the objects of the next piece stand: what continues starts at the
// top, what stood below the cut moves up by the room the last piece used
// and down by the largest growth of the texts that continue.
void TRMReportPage::NextPieceLayout(TRMBand* band)
{
    std::vector<TRMReportView*>& objects = band->Objects.Items;
    qint64 largest = 0;
    qint64 growth = 0;
    const auto continues = [](const TRMReportView* view) {
        return view->Selected && view->NeedPrint && platform::DownCast<const TRMStretcheableView>(view) != nullptr;
    };
    const auto grownBy = [](TRMStretcheableView* view) {
        return std::max<qint64>(view->OriginalHeight, view->ActualHeight) - view->OriginalHeight;
    };
    for (TRMReportView* view : objects)
        if (continues(view)) {
            TRMStretcheableView* stretchable = Stretchable(view);
            stretchable->ActualHeight = stretchable->RemainHeight();
            const qint64 remaining = std::max<qint64>(view->OriginalHeight, stretchable->ActualHeight);
            largest = std::max(largest, remaining);
            // If 300 is left of an object but its remaining text needs 340, it grows by 40, and an
            // object 200 below the cut moves to 240.
            growth = std::max(growth, remaining - view->OriginalHeight);
        }
    // An object that a stretched one shifts with gets the largest remaining height in the loop
    // below.
    for (TRMReportView* view : objects)
        if (view->Stretched() && view->ShiftWithView != nullptr)
            view->ShiftWithView->UseBandHeight = true;

    for (TRMReportView* view : objects) {
        // Finished objects print again only if they ask to on overflow; PrintSplit then treats
        // them as reprints.
        if (!view->Selected) {
            view->NeedPrint = view->ReprintOnOverFlow();
            continue;
        }
        if (continues(view)) {
            TRMStretcheableView* stretchable = Stretchable(view);
            const qint64 height = view->UseBandHeight
                                      ? largest
                                      : std::max<qint64>(stretchable->ActualHeight, view->OriginalHeight);
            view->SetnmTop(0);
            view->SetnmHeight(Clamped(height));
            // An object with no height left is finished, which lets the loop in PrintSplit end.
            view->Selected = view->NeedPrint = height > 0;
            continue;
        }
        // It stood below the cut.
        qint64 shift = growth;
        // An object tied to a text that continues moves by that text's growth alone, not by the
        // largest in the band.
        if (auto* other = platform::DownCast<TRMStretcheableView>(view->ShiftWithView);
            other != nullptr && continues(other))
            shift = grownBy(other);
        view->SetnmTop(Clamped(view->OriginalTop + shift));
        view->NeedPrint = true;
    }
}

// --- objects --------------------------------------------------------------------------------

void TRMReportPage::PlaceObjects(TRMBand* band, bool onlyMarked)
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    // PlaceObject raises this for each visible object, so afterwards it tells how far down the
    // band or piece reached.
    band->MaxY = 0;
    const std::vector<TRMReportView*>& objects = band->Objects.Items;
    const auto printing = [onlyMarked](const TRMReportView* view) { return !onlyMarked || view->NeedPrint; };
    for (size_t i = 0; i < objects.size(); ++i) {
        if (master->Terminated())
            break;
        TRMReportView* view = objects[i];
        // Sub-reports are not drawn as objects: child ones run after this loop, and stretchable
        // ones have already put copies of their objects into the list.
        if (!printing(view) || view->IsSubObject() || platform::DownCast<TRMSubReportView>(view) != nullptr)
            continue;
        // Row captions left of the column offset print in the first column.
        if (band->mmColumnOffset() > 0 && band->CurrentColumn > 1 &&
            qint64(view->nmLeft()) + view->nmWidth() <= band->mmColumnOffset())
            continue;
        // The adjustments below hold for this one print and are undone right after the object is
        // placed.
        const qint32 top = view->nmTop();
        const qint32 height = view->nmHeight();
        if (band->Stretched()) {
            // The same distance rule as in CalcBandHeight, but now with the height the other
            // object finally received.
            if (TRMReportView* other = view->ShiftWithView; other != nullptr && printing(other))
                view->SetnmTop(Clamped(qint64(view->mmOldTop) + other->nmTop() + other->nmHeight() - other->mmOldTop -
                                       other->mmOldHeight));
            if (TRMReportView* other = view->StretchWithView) {
                // In later pieces the object simply covers the same stretch as its partner. In the
                // first piece their feet meet instead: beside a partner at 0 that grew to 500, an
                // object designed at 50 becomes 450 high.
                if (band->InPageBreakFlag && !band->FirstPage) {
                    view->SetnmTop(other->nmTop());
                    view->SetnmHeight(other->nmHeight());
                } else {
                    view->SetnmTop(Clamped(qint64(view->mmOldTop) + other->nmTop() - other->mmOldTop));
                    view->SetnmHeight(
                        Clamped(qint64(other->nmHeight()) + other->mmOldTop - view->mmOldTop));
                }
            }
        }
        PlaceObject(band, view);
        view->SetnmTop(top);
        view->SetnmHeight(height);
    }
    // The band writes a record of its own behind its objects, moved to page coordinates just for
    // that call.
    if (band->DrillDown())
        if (platform::TStream* stream = TargetStream()) {
            const qint32 top = band->nmTop();
            const qint32 left = band->nmLeft();
            band->SetnmTop(Clamped(qint64(top) + nmOffsetY));
            band->SetnmLeft(Clamped(qint64(nmCurrentX) + nmOffsetX));
            band->PlaceOnEndPage(*stream);
            band->SetnmTop(top);
            band->SetnmLeft(left);
        }
    if (band->FirstPage)
        PrintChildSubReports(band);
}

platform::TStream* TRMReportPage::TargetStream() const
{
    if (SubPageStream != nullptr)
        return SubPageStream;
    TRMEndPage* endPage = EndPages()->Pages(ParentReport()->MasterReport()->PageNo);
    if (endPage == nullptr)
        return nullptr;
    platform::TStream* stream = &endPage->EndPageStream();
    // New records go behind those already on the page.
    stream->Seek(0, platform::soEnd);
    return stream;
}

void TRMReportPage::PlaceObject(TRMBand* band, TRMReportView* view)
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    report->CurrentPage = this;
    report->CurrentBand = band;
    // Objects that belong to another band are not drawn with this one.
    if (view->ParentBand != band)
        return;
    // From now on the page counts as used, so PlaceBand may again move a header that does not fit.
    EmptyPageFlag = false;
    if (view->Visible()) {
        qint64 bottom = qint64(view->nmTop()) + view->nmHeight();
        // Adds the designed space below the object, so that a band keeps its lower margin: in a
        // band of 1000, an object designed at 100 with height 300 adds 600.
        if (!band->Stretched())
            bottom += qint64(band->nmHeight()) - view->mmOldTop - view->mmOldHeight;
        band->MaxY = std::max(band->MaxY, Clamped(bottom));
    }
    try {
        // The first of two passes normally writes nothing, but it still prepares memo contents and
        // fires the handlers of other objects. Pieces of a split band are written in both passes.
        const bool write = AlwayPlaceOnEndPage || master->FinalPass() || !master->DoublePass() ||
                           band->InPageBreakFlag || master->HaveHookObject;
        if (!write) {
            if (!view->OutputOnly()) {
                if (auto* memo = platform::DownCast<TRMCustomMemoView>(view)) {
                    // A calculating memo keeps its value for the final pass
                    // however it was drawn.
                    if (memo->DrawMode == TRMDrawMode::rmdmAll || platform::DownCast<TRMCalcMemoView>(memo) != nullptr)
                        memo->PrepareContent();
                } else {
                    Fire(view->OnBeforePrint(), view);
                }
            }
            return;
        }
        const qint32 left = view->nmLeft();
        const qint32 top = view->nmTop();
        // The place is put back even if writing throws, so the object never keeps its page
        // coordinates.
        const platform::TScopeExit restore([view, left, top] {
            view->SetnmLeft(left);
            view->SetnmTop(top);
        });
        view->SetnmTop(Clamped(qint64(band->nmTop()) + nmOffsetY + top));
        view->SetnmLeft(Clamped(qint64(nmCurrentX) + nmOffsetX + left +
                                (band->BandType() == Kind::rmbtNone ? band->nmLeft() : 0)));
        // Only the writing is skipped in later columns; DoAfterPrint still runs for the object.
        const bool hidden = !view->ShowAtNewColumn() && (band->CurrentColumn > 1 || CurPageColumn > 0);
        if (!hidden)
            if (platform::TStream* stream = TargetStream())
                view->PlaceOnEndPage(*stream);
        if (!view->OutputOnly())
            report->DoAfterPrint(view);
    } catch (const std::exception& failure) {
        // The failure of one object is given to the report here instead of passing up through the
        // band's print.
        report->HandleBuildError(failure);
    }
}

// --- outline entries --------------------------------------------------------------------

void TRMReportPage::AddBandOutline(TRMBand* band)
{
    if (band->OutlineText().isEmpty())
        return;
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    QString caption;
    try {
        const platform::Variant value = report->Parser()->Calc(platform::Variant(band->OutlineText()));
        caption = value.IsNull() ? QStringLiteral("[None]") : platform::VarToStr(value);
    } catch (const std::exception& failure) {
        // Without a caption the band gets no outline entry, but its print goes on.
        report->HandleBuildError(failure);
        return;
    }
    // Group headers add their own level, so that nested groups appear below the outer ones.
    const int level = NowOutlineLevel + (band->BandType() == Kind::rmbtGroupHeader ? band->Level : 0);
    const int top = band->spTop();
    const QChar separator(1);
    // The fields are separated by character 1: the caption, the page number, the top in screen
    // units and the level.
    const QString line = caption + separator + QString::number(master->PageNo) + separator + QString::number(top) +
                         separator + QString::number(level);
    // Inside a child sub-report or a keep-together block the entry goes into the page's stream as
    // an object instead of straight into the outline list.
    if (PrintChildTypeSubReportPage || KeepPage_Count > 0) {
        TRMOutlineView outline;
        outline.Caption = caption;
        outline.PageNo = master->PageNo;
        outline.Level = level;
        outline.SetnmTop(band->nmTop());
        if (platform::TStream* stream = TargetStream())
            outline.PlaceOnEndPage(*stream);
        if (KeepPage_Count > 0 && KeepPage_OutLines != nullptr)
            KeepPage_OutLines->Add(line);
        return;
    }
    EndPages()->OutLines().Add(line);
}

// --- sub-reports --------------------------------------------------------------------------

void TRMReportPage::GiveSubReportPaper(TRMReportPage* subPage) const
{
    subPage->SetScreenPageSize(ScreenPageWidth(), ScreenPageHeight());
    subPage->SetMargins(mmMarginLeft(), mmMarginTop(), mmMarginRight(), mmMarginBottom());
    subPage->PrinterInfo = PrinterInfo;
    if (subPage->PageSize() != PageSize() || subPage->PageWidth() != PageWidth() ||
        subPage->PageHeight() != PageHeight() || subPage->PageOrientation() != PageOrientation() ||
        subPage->PageBin() != PageBin())
        subPage->ChangePaper(PageSize(), PageWidth(), PageHeight(), PageBin(), PageOrientation());
    // Set once more so that the screen size equals this page's even if ChangePaper altered it.
    subPage->SetScreenPageSize(ScreenPageWidth(), ScreenPageHeight());
}

void TRMReportPage::PrintChildSubReports(TRMBand* band)
{
    TRMReport* master = ParentReport()->MasterReport();
    const int bandPage = master->PageNo;
    const int pagesBefore = EndPages()->Count();
    const qint32 x = nmCurrentX;
    const qint32 y = nmCurrentY;
    int furthest = bandPage;
    qint64 continueAt = 0;
    // While the band is being split only the present piece counts, otherwise its full height.
    qint64 lowestOnBandPage = band->InPageBreakFlag ? band->MaxY : band->nmHeight();
    bool ran = false;
    for (TRMReportView* view : band->SubReports) {
        auto* subReport = platform::DownCast<TRMSubReportView>(view);
        if (subReport == nullptr || subReport->SubReportType() != TRMSubReportType::rmstChild)
            continue;
        TRMReportPage* subPage = subReport->Page();
        if (subPage == nullptr || subPage == this)
            continue;
        ran = true;
        // Each sub-report starts from the page and position of the band, so several can stand side
        // by side, however far the one before ran.
        master->PageNo = bandPage;
        subPage->SubReport_ParentBand = band;
        subPage->SubPageStream = nullptr;
        GiveSubReportPaper(subPage);
        subPage->nmCurrentX = Clamped(qint64(x) + view->nmLeft());
        subPage->nmCurrentY = Clamped(qint64(y) + view->nmTop());
        subPage->CurrentEndPages = EndPages();
        subPage->BuildPage();
        const int endPage = master->PageNo;
        qint64 endY = subPage->nmCurrentY;
        // What stands outside the page's bands printed first, on the band's page.
        if (endPage == bandPage)
            endY = std::max(endY, qint64(y) + view->nmTop() + StrayObjectsBottom(*subPage));
        if (endPage > bandPage) {
            // Keeps the designed space below the sub-report object: an end at 2000 in a band of
            // 1000 with the object at 100 and 600 high continues at 2300.
            const qint64 at = endY + band->nmHeight() - view->nmTop() - view->nmHeight();
            // Only sub-reports that end on the furthest page decide the position: ends at 5000 on
            // page 4 and at 1200 on page 5 continue on page 5 at 1200.
            if (endPage > furthest) {
                furthest = endPage;
                continueAt = at;
            } else if (endPage == furthest) {
                continueAt = std::max(continueAt, at);
            }
        } else {
            // Taken relative to the band's top, so that it compares with the band's height as the
            // starting value.
            lowestOnBandPage = std::max(lowestOnBandPage, endY - band->nmTop());
        }
        nmCurrentX = x;
        nmCurrentY = y;
    }
    if (!ran)
        return;
    if (EndPages()->Count() > pagesBefore && master->CurPreview != nullptr)
        master->CurPreview->NeedRepaint = true;
    if (furthest > bandPage) {
        master->PageNo = furthest;
        nmCurrentY = Clamped(continueAt);
    } else {
        master->PageNo = bandPage;
        nmCurrentY = Clamped(qint64(band->nmTop()) + lowestOnBandPage);
    }
    nmCurrentX = x;
    // The pen already stands below the sub-reports, so PlaceWhole and PrintSplit must not add the
    // band's height.
    band->NeedChangeHeight = false;
}

// Stretchable sub-reports are built beside the band, their objects read
// back as output-only copies that join the band for this print; the
// lowest of them is how far the band reaches.
qint64 TRMReportPage::StretchableSubReportsBottom(TRMBand* band)
{
    TRMReport* report = ParentReport();
    qint64 lowest = 0;
    // Walks a copy, so a change to the band's list while a page is built does not disturb the
    // loop.
    for (TRMReportView* view : std::vector<TRMReportView*>(band->SubReports)) {
        auto* subReport = platform::DownCast<TRMSubReportView>(view);
        if (subReport == nullptr || subReport->SubReportType() != TRMSubReportType::rmstStretcheable)
            continue;
        TRMReportPage* subPage = subReport->Page();
        if (subPage == nullptr || subPage == this)
            continue;
        platform::TMemoryStream output;
        // With a stream of its own the page never breaks, because NeverBreaks holds for all its
        // bands, and its whole output arrives in one piece.
        subPage->SubPageStream = &output;
        // Writes in the first of two passes too, since the band's height depends on these objects
        // in both.
        subPage->AlwayPlaceOnEndPage = true;
        GiveSubReportPaper(subPage);
        subPage->nmCurrentX = Clamped(qint64(nmCurrentX) + view->nmLeft());
        // The top is relative to the band, because the objects read back become objects of that
        // band.
        subPage->nmCurrentY = view->nmTop();
        subPage->CurrentEndPages = EndPages();
        {
            // Clears the pointer even when the build throws, so the page never keeps one to the
            // local stream.
            const platform::TScopeExit done([subPage] {
                subPage->SubPageStream = nullptr;
                subPage->AlwayPlaceOnEndPage = false;
            });
            subPage->BuildPage();
        }
        output.SetPosition(0);
        // The sub-report's records name the pictures of this page's list.
        const TRMPagePictures::TReading pictures(&EndPages()->PagePictures());
        while (output.Position() < output.Size()) {
            quint8 type = 0;
            // Each record starts with a type byte, and type 100 is followed by a class name.
            // Anything higher, or a failed read, ends the reading.
            if (output.Read(&type, 1) != 1 || type > 100)
                break;
            QString className;
            if (type == 100)
                className = RMReadString(output);
            std::unique_ptr<TRMView> made = RMCreateObject(type, className);
            auto* copy = platform::DownCast<TRMReportView>(made.get());
            if (copy == nullptr)
                break;
            // The pointer is given up here because AddObject receives the same object; two owners
            // would free it twice.
            made.release();
            copy->NeedCreateName = false;
            copy->StreamMode = TRMStreamMode::rmsmPrinting;
            AddObject(std::unique_ptr<TRMCustomView>(copy));
            try {
                copy->LoadFromStream(output);
            } catch (const std::exception&) {
                // A record that fails partway leaves the stream at an unknown place, so the object
                // goes and the reading stops.
                ReleaseObject(copy);
                break;
            }
            // Output-only objects are not stretched by ApplyBandHeight, and PlaceObject does not
            // call DoAfterPrint for them.
            copy->SetOutputOnly(true);
            copy->SetTextOnly(true);
            copy->ParentBand = band;
            // CalcBandHeight saved the places of the band's objects before this copy existed, so
            // they are noted here for the sums in PlaceObjects and PlaceObject.
            copy->mmOldTop = copy->nmTop();
            copy->mmOldHeight = copy->nmHeight();
            if (TRMStretcheableView* stretchable = Stretchable(copy))
                stretchable->DrawMode = TRMDrawMode::rmdmAll;
            // Stands behind OriginalObjectsCount, so RestoreBandObjects removes and frees it after
            // the print.
            band->Objects.Items.push_back(copy);
            lowest = std::max<qint64>(lowest, qint64(copy->nmTop()) + copy->nmHeight());
        }
        (void)report;
    }
    return lowest;
}

} // namespace zivurozuzidev
