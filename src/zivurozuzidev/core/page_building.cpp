/*
 * Turns the objects of a report page into linked bands and prints them in page order. PreparePage
 * fills Bands, one list per band type, moves objects to band-relative coordinates and calls
 * LinkBands to connect headers, footers, groups and master-detail levels. BuildPage then prints
 * from those lists, with nmCurrentY and nmCurrentBottomY as the shared vertical position, and
 * NewPage resets both at a break. Page numbers and the position left by the previous page are kept
 * on the master report, so consecutive pages can share paper. UnpreparePage has to follow the
 * build; until the final pass it keeps the band lists for reuse.
 */
#include "platform/down_cast.h"
#include "platform/streams.h"
#include "platform/string_list.h"
#include "zivurozuzidev/core/bands.h"
#include "zivurozuzidev/core/pages.h"
#include "zivurozuzidev/core/prepared_pages.h"
#include "zivurozuzidev/core/report.h"
#include "zivurozuzidev/core/simple_objects.h"

#include <algorithm>
#include <unordered_set>

// Building a report page into prepared pages: the preparation that sorts
// the bands, attaches the objects and links the bands; the page loop
// (title, headers, data, summary, footers); page and column breaks with
// their header reprints.
namespace zivurozuzidev {

namespace {

using Kind = TRMBandType;

// The enum value doubles as the index into Bands, and the loops over ranges of kinds rely on the
// order in which the enum declares them.
int Index(Kind kind)
{
    return int(kind);
}

qint32 Bottom(const TRMView* view)
{
    return view->nmTop() + view->nmHeight();
}

qint32 Right(const TRMView* view)
{
    return view->nmLeft() + view->nmWidth();
}

// Gives null for an object that is not a band, which the loops below use as their filter.
TRMBand* AsBand(TRMCustomView* view)
{
    return platform::DownCast<TRMBand>(view);
}

} // namespace

// --- the sorted band list ----------------------------------------------------

void TRMSortList::SortInsert(TRMBand* band, bool byLeft)
{
    // The band goes before the first entry with a strictly greater key, so equal keys keep their
    // order of insertion. With tops 0, 50 and 80 in the list, a new band at 50 lands between the
    // old 50 and the 80.
    const qint32 key = byLeft ? band->nmLeft() : band->nmTop();
    auto place = std::find_if(Items.begin(), Items.end(), [&](const TRMBand* entry) {
        return (byLeft ? entry->nmLeft() : entry->nmTop()) > key;
    });
    Items.insert(place, band);
}

// --- geometry -----------------------------------------------------------------

TRMBand* TRMReportPage::FirstBand(TRMBandType bandType) const
{
    // Bands is empty before the first preparation and after the final UnpreparePage, so this test
    // also makes lookups valid then. The front entry is the topmost band, or the leftmost for
    // cross bands.
    if (Bands.empty() || Bands[size_t(Index(bandType))].Items.empty())
        return nullptr;
    return Bands[size_t(Index(bandType))].Items.front();
}

// A sub-report of type rmstChild borrows the band from the last entry of ParentPages, the
// outermost page; any other page answers with its own band.
TRMBand* TRMReportPage::ParentBandOf(TRMBandType bandType) const
{
    if (IsSubReportPage && !ParentPages.empty() && SubReportView != nullptr &&
        platform::DownCast<TRMSubReportView>(SubReportView) != nullptr &&
        platform::DownCast<TRMSubReportView>(SubReportView)->SubReportType() == TRMSubReportType::rmstChild)
        return ParentPages.back()->FirstBand(bandType);
    return FirstBand(bandType);
}

qint32 TRMReportPage::nmPageWidth() const
{
    return RMFromPixels(ScreenPageWidth()) - mmMarginLeft() - mmMarginRight();
}

// The height left for bands once margins and page footer are taken off: paper 297000 with margins
// of 15000 each and a footer of 10000 leaves 257000.
qint32 TRMReportPage::nmPageHeight() const
{
    const TRMReportPage* source = this;
    // A borrowed footer means the outer page's paper and margins count as well. If neither page
    // has a footer, both sides are null and the page's own paper is used.
    if (IsSubReportPage && !ParentPages.empty() && ParentBandOf(Kind::rmbtPageFooter) != FirstBand(Kind::rmbtPageFooter))
        source = ParentPages.back();
    qint32 height = RMFromPixels(source->ScreenPageHeight()) - source->mmMarginTop() - source->mmMarginBottom();
    if (TRMBand* footer = source->FirstBand(Kind::rmbtPageFooter))
        height -= footer->nmHeight();
    return height;
}

// Goes through ParentBandOf, so a child sub-report counts the headers of its outermost page.
qint32 TRMReportPage::nmHeaderHeight() const
{
    qint32 height = 0;
    for (Kind kind : {Kind::rmbtPageHeader, Kind::rmbtColumnHeader})
        if (TRMBand* band = ParentBandOf(kind))
            height += band->nmHeight();
    return height;
}

qint32 TRMReportPage::nmFooterHeight() const
{
    TRMBand* band = ParentBandOf(Kind::rmbtColumnFooter);
    return band != nullptr ? band->nmHeight() : 0;
}

// Holds back room for the column footer only, because nmPageHeight has already taken the page
// footer off the bottom. With bottom 257000, position 200000 and a column footer of 5000, 52000 is
// free.
qint32 TRMReportPage::nmFreeSpace() const
{
    return nmCurrentBottomY - nmCurrentY - nmFooterHeight();
}

// A page list set on the page itself takes precedence over the master report's list.
TRMEndPages* TRMReportPage::EndPages() const
{
    if (CurrentEndPages != nullptr)
        return CurrentEndPages;
    return ParentReport()->MasterReport()->EndPages();
}

// --- preparation ----------------------------------------------------------------

void TRMReportPage::PreparePage()
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    InDrawPageHeader = false;
    AggrList.clear();
    LastPrintBand = nullptr;
    SubPageStream = nullptr;
    master->HaveHookObject = false;
    CurrentPos = 1;
    ColumnPos = 1;

    // True on the second pass of a two-pass report, when the lists and links made by the first
    // pass are still in place.
    const bool replay = master->DoublePass() && master->FinalPass();
    for (int i = 0; i < Count(); ++i) {
        TRMCustomView* object = Objects(i);
        if (TRMBand* band = AsBand(object)) {
            band->LastPageNo = 0;
            band->PrintedFlag = false;
            // Reopens what UnpreparePage closed with Exit at the end of the first pass.
            if (replay && band->DataSet() != nullptr)
                band->DataSet()->Init();
        } else if (auto* view = platform::DownCast<TRMView>(object);
                   view != nullptr && platform::DownCast<TRMSubReportView>(object) == nullptr) {
            // Sub-reports and bands are left out here because the full preparation below calls
            // PrepareObject on them itself.
            view->PrepareObject();
        }
    }
    // Going on would subtract the band positions a second time from objects that are already
    // band-relative, and would link the bands again.
    if (replay)
        return;

    // Gives each band type a list, even an empty one, so FirstBand can index by type without a
    // range check.
    Bands.assign(size_t(RMBandTypeCount), TRMSortList());
    nmOffsetX = 0;
    nmOffsetY = 0;

    // Every object starts without a band.
    if (IsSubReportPage && !ParentPages.empty())
        AggrList.insert(AggrList.end(), ParentPages.back()->AggrList.begin(), ParentPages.back()->AggrList.end());
    SubReports.clear();
    // Holds the objects no vertical band has taken yet. Cross bands do not remove an object from
    // it, so a vertical band can still claim the same object afterwards.
    std::unordered_set<TRMReportView*> unattached;
    const int pageWidth = ScreenPageWidth() - spMargin(pmLeft) - spMargin(pmRight);
    const int pageHeight = ScreenPageHeight() - spMargin(pmTop) - spMargin(pmBottom);
    for (int i = 0; i < Count(); ++i) {
        auto* view = platform::DownCast<TRMReportView>(Objects(i));
        if (view == nullptr)
            continue;
        view->ParentBand = nullptr;
        view->StreamMode = TRMStreamMode::rmsmPrinting;
        if (TRMBand* band = AsBand(view)) {
            band->Objects.Items.clear();
            band->SubReports.clear();
            band->HeaderBand = nullptr;
            band->FooterBand = nullptr;
            band->DataBand = nullptr;
            band->KeepPage_FirstTime = false;
            if (band->DrillDown())
                HaveDrillDown = true;
            // Cross bands are stretched over the page height and other bands over its width, so
            // only left and right matter for the first and only top and bottom for the second. An
            // overlay keeps its own place.
            if (band->IsCrossBand()) {
                band->SetspTop(0);
                band->SetspHeight(pageHeight);
            } else if (band->BandType() != Kind::rmbtOverlay) {
                band->SetspLeft(0);
                band->SetspWidth(pageWidth);
            }
            continue;
        }
        unattached.insert(view);
        if (auto* subReport = platform::DownCast<TRMSubReportView>(view)) {
            subReport->PrepareObject();
            // Fixed sub-reports are listed on the page itself and are not attached to a band
            // later.
            if (subReport->SubReportType() == TRMSubReportType::rmstFixed)
                SubReports.push_back(subReport);
        }
    }

    // Cross bands take the objects standing inside their columns; such an
    // object still belongs to the vertical band it stands in.
    for (int kind = Index(Kind::rmbtCrossHeader); kind <= Index(Kind::rmbtCrossChild); ++kind)
        for (int i = 0; i < Count(); ++i) {
            TRMBand* band = AsBand(Objects(i));
            if (band == nullptr || Index(band->BandType()) != kind)
                continue;
            Bands[size_t(kind)].SortInsert(band, true);
            band->PrepareObject();
            for (int k = 0; k < Count(); ++k) {
                auto* view = platform::DownCast<TRMReportView>(Objects(k));
                // The ParentBand test lets the first matching cross band win. It also keeps an
                // object whose left is already relative from being compared with, and shifted by,
                // a second cross band.
                if (view == nullptr || !unattached.count(view) || view->ParentBand != nullptr ||
                    platform::DownCast<TRMSubReportView>(view) != nullptr)
                    continue;
                // The object must fit between both edges, which may touch. In a band from 20000 to
                // 60000, an object from 30000 to 50000 is taken and its left becomes 10000.
                if (view->nmLeft() >= band->nmLeft() && Right(view) <= Right(band)) {
                    view->ParentBand = band;
                    view->SetnmLeft(view->nmLeft() - band->nmLeft());
                    band->Objects.Items.push_back(view);
                }
            }
        }

    // Vertical bands in kind order take the objects inside them.
    std::vector<int> kinds;
    for (int kind = Index(Kind::rmbtReportTitle); kind <= Index(Kind::rmbtGroupFooter); ++kind)
        kinds.push_back(kind);
    // Child bands come last, so where bands overlap, the other kinds get the first claim on an
    // object.
    kinds.push_back(Index(Kind::rmbtChild));
    for (int kind : kinds)
        for (int i = 0; i < Count(); ++i) {
            TRMBand* band = AsBand(Objects(i));
            if (band == nullptr || Index(band->BandType()) != kind)
                continue;
            Bands[size_t(kind)].SortInsert(band);
            band->PrepareObject();
            for (int k = 0; k < Count(); ++k) {
                auto* view = platform::DownCast<TRMReportView>(Objects(k));
                // An object has to lie wholly inside the band's height. A band from 10000 to 20000
                // takes an object from 12000 to 18000, but one from 18000 to 21000 sticks out and
                // stays unattached.
                if (view == nullptr || !unattached.count(view) || view->nmTop() < band->nmTop() ||
                    Bottom(view) > Bottom(band))
                    continue;
                auto* subReport = platform::DownCast<TRMSubReportView>(view);
                // Such a sub-report stays in unattached, and the loop for leftover objects passes
                // over sub-reports too, so it ends up in no band.
                if (subReport != nullptr &&
                    (subReport->SubReportType() == TRMSubReportType::rmstFixed || !subReport->CanPrint()))
                    continue;
                // A band of fixed height cannot make room for a growing object, so stretching is
                // switched off on the object itself.
                if (!band->Stretched())
                    view->SetStretched(false);
                view->SetnmTop(view->nmTop() - band->nmTop());
                // Removing it stops a later band from taking the object again and subtracting
                // another top.
                unattached.erase(view);
                band->Objects.Items.push_back(view);
                // An object already claimed by a cross band keeps that one as its ParentBand,
                // though it now stands in the Objects lists of both bands.
                if (view->ParentBand == nullptr)
                    view->ParentBand = band;
                if (subReport != nullptr)
                    band->SubReports.push_back(subReport);
            }
            // Runs after the band has collected its objects, since a partner may come later in the
            // list. A partner has to be a stretchable object that is still stretched; otherwise
            // the link is null.
            if (band->Stretched())
                for (TRMReportView* view : band->Objects.Items) {
                    const auto partner = [band](const QString& name) -> TRMReportView* {
                        for (TRMReportView* other : band->Objects.Items)
                            if (!name.isEmpty() && other->Name().compare(name, Qt::CaseInsensitive) == 0 &&
                                platform::DownCast<TRMStretcheableView>(other) != nullptr && other->Stretched())
                                return other;
                        return nullptr;
                    };
                    view->ShiftWithView = partner(view->ShiftWith());
                    view->StretchWithView = partner(view->StretchWith());
                }
        }

    // What no band holds prints where it stands, through the kind-less band.
    for (int i = 0; i < Count(); ++i) {
        auto* view = platform::DownCast<TRMReportView>(Objects(i));
        if (view == nullptr || !unattached.count(view) || platform::DownCast<TRMSubReportView>(view) != nullptr)
            continue;
        TRMBand* none = FirstBand(Kind::rmbtNone);
        // Made once, for the first leftover object, at top 0 so that the object's top, which is
        // not shifted here, still counts from the page. The new band is not in unattached, so this
        // loop skips it.
        if (none == nullptr) {
            none = static_cast<TRMBand*>(AddObject(RMNewBand(Kind::rmbtNone)));
            none->SetnmTop(0);
            Bands[size_t(Index(Kind::rmbtNone))].Items.push_back(none);
        }
        if (view->ParentBand == nullptr)
            view->ParentBand = none;
        none->Objects.Items.push_back(view);
    }

    for (int kind = 0; kind <= Index(Kind::rmbtChild); ++kind)
        for (TRMBand* band : Bands[size_t(kind)].Items)
            band->SetChildBand(band->ChildBand());

    // Needs the lists filled and sorted. The cross direction is linked only if the page has a
    // cross master, header or group header band.
    LinkBands(false);
    if (FirstBand(Kind::rmbtCrossMasterData) != nullptr || FirstBand(Kind::rmbtCrossHeader) != nullptr ||
        FirstBand(Kind::rmbtCrossGroupHeader) != nullptr)
        LinkBands(true);

    SetColumnCount(ColumnCount());
    // The gaps between columns are taken off before the division: a usable width of 180000 with
    // two columns and a gap of 10000 gives (180000 - 10000) / 2 = 85000.
    mmColumnWidth = (RMFromPixels(ScreenPageWidth()) - mmMarginLeft() - mmMarginRight() -
                     (ColumnCount() - 1) * mmColumnGap()) /
                    ColumnCount();
}

// One body serves both directions: start and end read top and bottom for vertical bands, left and
// right for cross bands, and the kinds are swapped to match.
void TRMReportPage::LinkBands(bool cross)
{
    const Kind header = cross ? Kind::rmbtCrossHeader : Kind::rmbtHeader;
    const Kind footer = cross ? Kind::rmbtCrossFooter : Kind::rmbtFooter;
    const Kind masterKind = cross ? Kind::rmbtCrossMasterData : Kind::rmbtMasterData;
    const Kind detailKind = cross ? Kind::rmbtCrossDetailData : Kind::rmbtDetailData;
    const Kind groupHeader = cross ? Kind::rmbtCrossGroupHeader : Kind::rmbtGroupHeader;
    const Kind groupFooter = cross ? Kind::rmbtCrossGroupFooter : Kind::rmbtGroupFooter;
    const auto start = [cross](const TRMView* v) { return cross ? v->nmLeft() : v->nmTop(); };
    const auto end = [cross](const TRMView* v) { return cross ? Right(v) : Bottom(v); };
    const auto list = [this](Kind kind) -> std::vector<TRMBand*>& { return Bands[size_t(Index(kind))].Items; };
    const auto named = [](const std::vector<TRMBand*>& bands, const QString& name) -> TRMBand* {
        if (name.isEmpty())
            return nullptr;
        for (TRMBand* band : bands)
            if (band->Name().compare(name, Qt::CaseInsensitive) == 0)
                return band;
        return nullptr;
    };

    // Headers and footers find their data band by name or by place.
    std::vector<TRMBand*> data = list(masterKind);
    data.insert(data.end(), list(detailKind).begin(), list(detailKind).end());
    // The search by place depends on this order. The stable sort keeps masters ahead of details
    // that start at the same position.
    std::stable_sort(data.begin(), data.end(),
                     [&](const TRMBand* a, const TRMBand* b) { return start(a) < start(b); });
    // A name wins over position and takes the data band even if it already has a header. Without a
    // match, the first data band that has no header and starts at or past the header's end is
    // used.
    for (TRMBand* band : list(header)) {
        TRMBand* target = named(data, band->DataBandName());
        if (target == nullptr)
            for (TRMBand* candidate : data)
                if (candidate->HeaderBand == nullptr && start(candidate) >= end(band)) {
                    target = candidate;
                    break;
                }
        if (target != nullptr) {
            target->HeaderBand = band;
            band->DataBand = target;
        }
    }
    // The mirror of the header search: data bands are tried from the last to the first. With data
    // ending at 40 and 80, a footer starting at 50 goes to the band ending at 40.
    for (TRMBand* band : list(footer)) {
        TRMBand* target = named(data, band->DataBandName());
        if (target == nullptr)
            for (auto it = data.rbegin(); it != data.rend(); ++it)
                if ((*it)->FooterBand == nullptr && end(*it) <= start(band)) {
                    target = *it;
                    break;
                }
        if (target != nullptr) {
            target->FooterBand = band;
            band->DataBand = target;
        }
    }

    // Group headers top-down pair with group footers bottom-up.
    std::vector<TRMBand*>& headers = list(groupHeader);
    const std::vector<TRMBand*>& footers = list(groupFooter);
    size_t current = 0;
    // Pairs nested groups from the outside in. For headers A, B and footers F1, F2 from top to
    // bottom, F2 goes to A first and F1 then goes to B.
    for (auto it = footers.rbegin(); it != footers.rend(); ++it) {
        TRMBand* band = *it;
        TRMBand* partner = named(headers, band->MasterBandName());
        if (partner == nullptr) {
            while (current < headers.size() && headers[current]->FooterBand != nullptr)
                ++current;
            if (current < headers.size())
                partner = headers[current];
        }
        // A footer that names a header already paired stays without a partner, and the earlier
        // pair is kept.
        if (partner != nullptr && partner->FooterBand == nullptr) {
            partner->FooterBand = band;
            band->HeaderBand = partner;
        }
    }

    std::vector<TRMBand*>& masters = list(masterKind);
    // Groups get levels, hidden footers and owners only when there is a master band to fall back
    // on.
    if (!masters.empty()) {
        for (size_t i = 0; i < headers.size(); ++i) {
            TRMBand* band = headers[i];
            band->Level = int(i);
            band->KeepPage_FirstTime = i == 0;
            band->NextGroup = nullptr;
            band->PrevGroup = nullptr;
            // An invisible footer of zero height stands in, so that after this loop each group
            // header here has a footer linked both ways. It is reached through FooterBand, not
            // through the sorted list.
            if (band->FooterBand == nullptr) {
                TRMBand* made = static_cast<TRMBand*>(AddObject(RMNewBand(groupFooter)));
                made->SetVisible(false);
                made->SetnmHeight(0);
                made->SetParentPage(this);
                band->FooterBand = made;
                made->HeaderBand = band;
            }
        }
        for (TRMBand* band : masters) {
            band->FirstGroup = nullptr;
            band->LastGroup = nullptr;
        }
        for (TRMBand* band : headers) {
            // The owner is looked up by name among the masters, then among the details, and falls
            // back to the first master.
            TRMBand* owner = named(masters, band->MasterBandName());
            if (owner == nullptr)
                owner = named(list(detailKind), band->MasterBandName());
            if (owner == nullptr)
                owner = masters.front();
            // Builds a doubly linked chain per owner in top-down order: with G1, G2 and G3,
            // FirstGroup is G1, LastGroup is G3, and NextGroup leads from G1 through G2 to G3.
            if (owner->FirstGroup == nullptr)
                owner->FirstGroup = band;
            else {
                owner->LastGroup->NextGroup = band;
                band->PrevGroup = owner->LastGroup;
            }
            owner->LastGroup = band;
            band->DataBand = owner;
        }
    }

    for (size_t i = 0; i < masters.size(); ++i) {
        masters[i]->Level = 1;
        masters[i]->MasterDataBand = nullptr;
        masters[i]->KeepPage_FirstTime = i == 0;
    }
    int deepest = 0;
    for (TRMBand* band : list(detailKind)) {
        TRMBand* owner = named(data, band->MasterBandName());
        if (owner == band)
            owner = nullptr;
        if (owner == nullptr && !masters.empty())
            owner = masters.front();
        band->MasterDataBand = owner;
        // A detail sits one level below its owner: master 1, detail 2, detail of that detail 3.
        // The owner's Level is read as it stands, so a detail band has to come before the details
        // nested in it. Without an owner the level is 2.
        band->Level = owner != nullptr ? owner->Level + 1 : 2;
        deepest = std::max(deepest, band->Level);
    }
    (cross ? CrossMaxLevel : MaxLevel) = std::max(int(masters.size()), deepest);
}

void TRMReportPage::UnpreparePage()
{
    TRMReport* master = ParentReport()->MasterReport();
    // Before the final pass only the data sets are closed. Bands and the links stay, because
    // PreparePage returns early on the replay and relies on them.
    if (!master->FinalPass()) {
        for (int i = 0; i < Count(); ++i)
            if (TRMBand* band = AsBand(Objects(i)))
                if (band->DataSet() != nullptr)
                    band->DataSet()->Exit();
        return;
    }
    for (TRMSortList& list : Bands)
        for (TRMBand* band : list.Items) {
            // A standard exception from one band is swallowed so that the remaining bands and
            // objects are still unprepared.
            try {
                band->UnprepareObject();
            } catch (const std::exception&) {
            }
        }
    // From here on FirstBand returns null until the page is prepared again.
    Bands.clear();
    for (int i = 0; i < Count(); ++i)
        if (auto* view = platform::DownCast<TRMView>(Objects(i)); view != nullptr && AsBand(view) == nullptr)
            view->UnprepareObject();
}

// --- the page loop ------------------------------------------------------------------

void TRMReportPage::ShowBand(TRMBand* band)
{
    // Accepting null lets callers pass FirstBand's result directly when the page has no such band.
    if (band == nullptr)
        return;
    // The report's before-print step can refuse the band, and then nothing is printed.
    if (ParentReport()->DoBeforePrintBand(band))
        PrintBand(band);
}

void TRMReportPage::ShowBandByName(const QString& bandName)
{
    // Searches by band type first and by position within a type; the first match is printed
    // without ShowBand's before-print test, and an unknown name does nothing.
    for (const TRMSortList& list : Bands)
        for (TRMBand* band : list.Items)
            if (band->Name().compare(bandName, Qt::CaseInsensitive) == 0) {
                PrintBand(band);
                return;
            }
}

void TRMReportPage::ShowBandByType(TRMBandType bandType)
{
    if (TRMBand* band = FirstBand(bandType))
        PrintBand(band);
}

void TRMReportPage::BuildPage()
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    // Rewinds the data sets of the master bands before anything prints. The empty vector covers a
    // page built without prepared bands.
    for (TRMBand* band : Bands.empty() ? std::vector<TRMBand*>() : Bands[size_t(Index(Kind::rmbtMasterData))].Items)
        if (band->DataSet() != nullptr)
            band->DataSet()->First();
    EmptyPageFlag = true;
    BaseOutlineLevel = 0;
    KeepPage_Count = 0;
    KeepPage_SavePos = -1;
    DisableRepeatHeader = false;
    ChildPageBegin = master->PageNo;
    CurPageColumn = 0;
    RunOnActivate();
    SavePageNo = master->PageNo;
    DrawRepeatHeader = false;

    // Equal values mean the previous page was left with no room at all, so this page starts on
    // fresh paper instead.
    if (master->AppendFlag && master->mmPrevBottomY == master->mmPrevY)
        master->AppendFlag = false;
    nmCurrentX = 0;
    // An appended page continues at the previous position and keeps that page's bottom limit. It
    // adds no prepared page and does not print its overlay.
    if (master->AppendFlag) {
        nmCurrentBottomY = master->mmPrevBottomY;
        nmCurrentY = master->mmPrevY;
    } else {
        EndPages()->Add(this);
        nmCurrentBottomY = nmPageHeight();
        nmCurrentY = 0;
        ShowBand(FirstBand(Kind::rmbtOverlay));
    }

    if (report->OnManualBuild) {
        // A manual build replaces the whole sequence: title, headers, data, summary and page
        // footer are then left to the handler.
        report->OnManualBuild(this);
    } else {
        ShowBand(FirstBand(Kind::rmbtReportTitle));
        // The PrintOnFirstPage setting is consulted only here; NewPage does not look at it.
        if (TRMBand* header = FirstBand(Kind::rmbtPageHeader); header != nullptr && header->PrintOnFirstPage())
            ShowBand(header);
        // Taken before the column header prints, so it marks the position directly below the page
        // header, as NewPage does too.
        nmLastStaticColumnY = nmCurrentY;
        ShowBand(FirstBand(Kind::rmbtColumnHeader));
        ShowBand(FirstBand(Kind::rmbtNone));
        TRMPendingBands pending;
        PrintDataBands(nullptr, Kind::rmbtMasterData, pending, 1);
    }

    DisableRepeatHeader = true;
    LastPrintBand = nullptr;
    if (!report->OnManualBuild) {
        ShowBand(FirstBand(Kind::rmbtReportSummary));
    }
    DisableRepeatHeader = false;
    // Saved before the page footer prints, so a following page that appends continues below the
    // last content, not below the footer.
    master->mmPrevY = nmCurrentY;
    master->mmPrevBottomY = nmCurrentBottomY;
    master->WasPF = false;
    CurPageColumn = 0;
    if (!report->OnManualBuild)
        ShowBand(FirstBand(Kind::rmbtPageFooter));
    // A sub-report page prints within its parent's page count, so only a main page moves the
    // number on.
    if (!IsSubReportPage)
        master->PageNo = master->PageNo + 1;
    LastPrintBand = nullptr;
}

// --- breaks ---------------------------------------------------------------------------

void TRMReportPage::NewPage()
{
    TRMReport* master = ParentReport()->MasterReport();
    Flag_NewPage = true;
    KeepMoveOut();
    // The footer belongs to the page being left, so it has to print before PageNo moves on.
    ShowBand(FirstBand(Kind::rmbtPageFooter));
    master->DoProgress(master->PageNo + 1, false);
    ++master->PageNo;
    // Page numbers count from 0 here: moving from 2 to 3 with three prepared pages adds a fourth,
    // while a page that already exists is reused.
    if (master->PageNo >= EndPages()->Count())
        EndPages()->Add(this);
    LastPrintBand = nullptr;
    // Recomputed because after an appended start the limit still came from the previous page.
    nmCurrentBottomY = nmPageHeight();
    master->AppendFlag = false;
    ShowBand(FirstBand(Kind::rmbtOverlay));
    nmCurrentY = 0;
    // While InDrawPageHeader is set neither header prints, so a break raised within the page
    // header does not start that header over.
    if (!InDrawPageHeader) {
        ShowBand(FirstBand(Kind::rmbtPageHeader));
        nmLastStaticColumnY = nmCurrentY;
        ShowBand(FirstBand(Kind::rmbtColumnHeader));
    }
    // Set after the headers, so a page that holds nothing but its reprinted headers still counts
    // as empty.
    EmptyPageFlag = true;
    Flag_NewPage = false;
}

void TRMReportPage::NewColumn(TRMBand* band)
{
    NewPage();
    // Read after NewPage, so the band remembers the position below the reprinted headers, not one
    // from the page just left.
    if (band != nullptr)
        band->SaveLastY = nmCurrentY;
}

void TRMReportPage::CenterEndPage(TRMEndPage*) {}

} // namespace zivurozuzidev
