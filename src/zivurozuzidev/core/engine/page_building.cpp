/*
 * Turns a designed page and its data into prepared pages. PreparePage fills Bands, makes object
 * positions relative to their bands and links the bands; BuildPage prints from those lists and
 * returns at once while Bands is empty, so preparation must come first. The print position lives
 * in nmCurrentX, nmCurrentY and nmCurrentBottomY, and the prepared page being filled in the master
 * report's PageNo, which breaks, footers and sub-reports all move. NewColumn steps through the
 * columns and falls back on BreakPage after the last one. Fixed sub-reports are built first into
 * page sets of their own and merged into each host page as it closes.
 */
#include "platform/runtime/down_cast.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/simple_objects.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <climits>
#include <unordered_set>

// Building a report page into prepared pages: the preparation that sorts
// the bands, attaches the objects and links the bands; the page loop
// (title, headers, data, summary, footers); page and column breaks with
// their header reprints.
namespace zivurozuzidev {

namespace {

using Kind = TRMBandType;

// The kind's number is its slot in Bands. Loops such as the one from rmbtReportTitle to
// rmbtGroupFooter also rely on the order of the enumerators, so reordering them changes which band
// takes an object first.
int Index(Kind kind)
{
    return int(kind);
}

// Edges are compared wide: a damaged file's place and size can sum past
// the coordinates' range.
qint64 Bottom(const TRMView* view)
{
    return qint64(view->nmTop()) + view->nmHeight();
}

qint64 Right(const TRMView* view)
{
    return qint64(view->nmLeft()) + view->nmWidth();
}

// Saturates instead of wrapping round: 3000000000 becomes 2147483647, so an oversized sum keeps
// its sign.
qint32 ClampedCoordinate(qint64 value)
{
    return qint32(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
}

// Gives null for an object that is not a band, which callers use as their test.
TRMBand* AsBand(TRMCustomView* view)
{
    return platform::DownCast<TRMBand>(view);
}

} // namespace

// --- the sorted band list ----------------------------------------------------

void TRMSortList::SortInsert(TRMBand* band, bool byLeft)
{
    // The band goes before the first entry with a greater key, so bands at the same place keep the
    // order they were inserted in. LinkBands depends on these lists running top-down, or left to
    // right for cross bands.
    const qint32 key = byLeft ? band->nmLeft() : band->nmTop();
    auto place = std::find_if(Items.begin(), Items.end(), [&](const TRMBand* entry) {
        return (byLeft ? entry->nmLeft() : entry->nmTop()) > key;
    });
    Items.insert(place, band);
}

// --- geometry -----------------------------------------------------------------

TRMBand* TRMReportPage::FirstBand(TRMBandType bandType) const
{
    // Bands is empty before preparation and after UnpreparePage, so the size is tested before a
    // slot is read.
    if (Bands.empty() || Bands[size_t(Index(bandType))].Items.empty())
        return nullptr;
    return Bands[size_t(Index(bandType))].Items.front();
}

// A child sub-report prints on the pages of the page that holds it, so its headers and footers are
// taken from that parent.
TRMBand* TRMReportPage::ParentBandOf(TRMBandType bandType) const
{
    if (IsChildSubReportPage())
        return ParentPages.back()->FirstBand(bandType);
    return FirstBand(bandType);
}

qint32 TRMReportPage::nmPageWidth() const
{
    return ClampedCoordinate(qint64(RMFromPixels(ScreenPageWidth())) - mmMarginLeft() - mmMarginRight());
}

qint32 TRMReportPage::nmPageHeight() const
{
    // The bottom limit has the page footer taken off but not the column footer, which nmFreeSpace
    // subtracts. A height of 297000 with margins of 10000 and a footer of 15000 leaves 262000.
    const TRMReportPage* source = IsChildSubReportPage() ? ParentPages.back() : this;
    qint64 height = qint64(RMFromPixels(source->ScreenPageHeight())) - source->mmMarginTop() - source->mmMarginBottom();
    if (TRMBand* footer = source->FirstBand(Kind::rmbtPageFooter))
        height -= footer->nmHeight();
    return ClampedCoordinate(height);
}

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

// Room left above the column footer. It goes negative once the position has passed that limit.
qint32 TRMReportPage::nmFreeSpace() const
{
    return ClampedCoordinate(qint64(nmCurrentBottomY) - nmCurrentY - nmFooterHeight());
}

// CurrentEndPages is set while a fixed sub-report is being built and sends its output to its own
// set; otherwise the master report's pages are used.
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
    master->HaveHookObject = master->PrintAtFirstTime;
    CurrentPos = 1;
    ColumnPos = 1;

    // The final pass of a two-pass build reuses the lists and links of the first, which
    // UnpreparePage leaves standing. Attaching again would subtract the band's place twice: an
    // object at 120 in a band at 100 becomes 20, and would then become -80.
    const bool replay = master->DoublePass() && master->FinalPass();
    for (int i = 0; i < Count(); ++i) {
        TRMCustomView* object = Objects(i);
        if (TRMBand* band = AsBand(object)) {
            band->LastPageNo = 0;
            band->PrintedFlag = false;
            // The first pass ended by calling Exit on the band datasets, so they have to be opened
            // again for the replay.
            if (replay && band->DataSet() != nullptr)
                band->DataSet()->Init();
        } else if (auto* view = platform::DownCast<TRMView>(object);
                   view != nullptr && platform::DownCast<TRMSubReportView>(object) == nullptr) {
            view->PrepareObject();
        }
        if (auto* memo = platform::DownCast<TRMCustomMemoView>(object);
            memo != nullptr && memo->RepeatedOptions()->MergeStretchedHeight())
            master->HaveHookObject = true;
        if (auto* view = platform::DownCast<TRMView>(object); view != nullptr && view->Flag(rmflags::HookObject)) {
            // This loop runs in both passes, so the search keeps a view from being listed twice.
            if (std::find(master->HookList.begin(), master->HookList.end(), view) == master->HookList.end())
                master->HookList.push_back(view);
            if (view->Flag(rmflags::NeedsCalculation))
                master->HaveHookObject = true;
        }
    }
    if (replay)
        return;

    Bands.assign(size_t(RMBandTypeCount), TRMSortList());
    nmOffsetX = 0;
    nmOffsetY = 0;

    // Every object starts without a band.
    if (IsSubReportPage && !ParentPages.empty())
        AggrList.insert(AggrList.end(), ParentPages.back()->AggrList.begin(), ParentPages.back()->AggrList.end());
    SubReports.clear();
    // Objects no vertical band has taken yet. Cross bands consult the set without erasing from it,
    // because their objects still need a vertical band.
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
            // Links and lists from an earlier preparation are dropped here; what follows only
            // appends to them or fills in those that are null.
            band->Objects.Items.clear();
            band->SubReports.clear();
            band->HeaderBand = nullptr;
            band->FooterBand = nullptr;
            band->DataBand = nullptr;
            band->KeepPage_FirstTime = false;
            if (band->DrillDown())
                HaveDrillDown = true;
            // Cross bands are stretched over the full printable height and the others over the
            // full width, so only the remaining axis decides what stands inside. Overlay bands
            // keep their designed place.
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
            // Fixed sub-reports belong to the page as a whole; the other types are attached to the
            // band they stand in further down.
            subReport->PrepareObject();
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
                if (view == nullptr || !unattached.count(view) || view->ParentBand != nullptr ||
                    platform::DownCast<TRMSubReportView>(view) != nullptr)
                    continue;
                // An object must lie wholly within the band's left and right edges, and the first
                // cross band to claim it keeps it because ParentBand is then set. Its left becomes
                // relative: 5200 in a band at 5000 is stored as 200.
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
    // Child bands come last, so they get only objects that none of the kinds before them holds.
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
                if (view == nullptr || !unattached.count(view) || !RMBandHoldsObject(*band, *view))
                    continue;
                auto* subReport = platform::DownCast<TRMSubReportView>(view);
                if (subReport != nullptr &&
                    (subReport->SubReportType() == TRMSubReportType::rmstFixed || !subReport->CanPrint()))
                    continue;
                if (!band->Stretched())
                    view->SetStretched(false);
                // From here on the top is relative to the band, so the test of whether the band
                // holds the object has to come before this. Erasing it from the set stops a later
                // band from taking and shifting it again.
                view->SetnmTop(view->nmTop() - band->nmTop());
                unattached.erase(view);
                band->Objects.Items.push_back(view);
                // An object a cross band has claimed keeps that band as its parent, though this
                // band lists it as well.
                if (view->ParentBand == nullptr)
                    view->ParentBand = band;
                if (subReport != nullptr)
                    band->SubReports.push_back(subReport);
            }
            if (band->Stretched())
                for (TRMReportView* view : band->Objects.Items) {
                    // Partners are looked up once the band's object list is complete, so their
                    // order doesn't matter. Only a stretched, stretchable object of the same band
                    // qualifies; an empty or unknown name gives null.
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
        // The band is made when the first leftover object needs it. Its top is 0, so the objects'
        // page positions also serve as positions in the band. Adding it lengthens the object list
        // during this loop, but it is not in the unattached set and is passed over.
        TRMBand* none = FirstBand(Kind::rmbtNone);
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

    LinkBands(false);
    if (FirstBand(Kind::rmbtCrossMasterData) != nullptr || FirstBand(Kind::rmbtCrossHeader) != nullptr ||
        FirstBand(Kind::rmbtCrossGroupHeader) != nullptr)
        LinkBands(true);

    // The count must be at least one, as the width below is divided by it. A printable width of
    // 190000 with three columns and gaps of 5000 gives (190000 - 10000) / 3 = 60000.
    SetColumnCount(ColumnCount());
    // A damaged file's margins and gap can be anything: the width is worked
    // out wide and kept within the coordinates' range.
    mmColumnWidth = ClampedCoordinate((qint64(RMFromPixels(ScreenPageWidth())) - mmMarginLeft() - mmMarginRight() -
                                       qint64(ColumnCount() - 1) * mmColumnGap()) /
                                      ColumnCount());

    // The order matters: binding reads ParentBand, and the aggregates read the links made by
    // LinkBands.
    BindDataFields();
    RegisterAggregates();
    RunFilterDialogs();
}

// Ties an object to a dataset field when its text starts with a bracketed name. Earlier bindings
// are cleared first, so an object whose name doesn't resolve ends up unbound.
void TRMReportPage::BindDataFields()
{
    TRMReport* report = ParentReport();
    report->CurrentPage = this;
    for (int i = 0; i < Count(); ++i) {
        auto* view = platform::DownCast<TRMReportView>(Objects(i));
        if (view == nullptr || AsBand(view) != nullptr)
            continue;
        view->SetDataSet(nullptr);
        view->SetDataFieldName(QString());
        view->IsBlobField = false;
        const QString text = view->Memo()->Text();
        // Searching for the last bracket lets text such as a line break follow it. For
        // "[Orders.Total]" the bracket is at 13, and the 12 characters from position 1 give
        // Orders.Total.
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (text.size() <= 2 || !text.startsWith(QLatin1Char('[')) || view->TextOnly() || close < 1)
            continue;
        const QString name = text.mid(1, close - 1);
        // Set for each object before its name is looked up, and cleared after the loop so that no
        // band stays current once binding is done.
        report->CurrentBand = view->ParentBand;
        TRMDataset* dataset = nullptr;
        QString field;
        // The dictionary's variables are tried first, so a variable wins over a dataset field of
        // the same name.
        if (!report->Dictionary()->VariableField(name, dataset, field)) {
            dataset = RMGetCurrentDataset(report);
            RMResolveDatasetAndField(report, name, dataset, field);
        }
        if (dataset == nullptr || field.isEmpty())
            continue;
        view->SetDataSet(dataset);
        view->SetDataFieldName(field);
        view->IsBlobField = dataset->IsBlobField(field);
    }
    report->CurrentBand = nullptr;
}

// Walks the footer and summary bands for each data band and registers the aggregate calls found in
// them and in their child bands. InitAggregate is on just for this walk, and the scope guard turns
// it off even when a call throws.
void TRMReportPage::RegisterAggregates()
{
    TRMReport* report = ParentReport();
    report->InitAggregate = true;
    const platform::TScopeExit off([report] { report->InitAggregate = false; });
    // A copy, because the detail bands are appended to it; a reference would add them to the
    // page's master list.
    std::vector<TRMBand*> dataBands = Bands[size_t(Index(Kind::rmbtMasterData))].Items;
    const std::vector<TRMBand*>& details = Bands[size_t(Index(Kind::rmbtDetailData))].Items;
    dataBands.insert(dataBands.end(), details.begin(), details.end());
    try {
        for (TRMBand* dataBand : dataBands) {
            report->AggrBand = dataBand;
            for (Kind kind : {Kind::rmbtPageFooter, Kind::rmbtColumnFooter, Kind::rmbtFooter, Kind::rmbtGroupFooter,
                              Kind::rmbtReportSummary})
                for (TRMBand* showing : Bands[size_t(Index(kind))].Items) {
                    // A page footer counts the data band of the current round, while a footer
                    // linked to a data band counts that one in each round. A group footer reaches
                    // its data band through its header.
                    QString counted = dataBand->Name();
                    if (kind == Kind::rmbtFooter && showing->DataBand != nullptr)
                        counted = showing->DataBand->Name();
                    if (kind == Kind::rmbtGroupFooter && showing->HeaderBand != nullptr &&
                        showing->HeaderBand->DataBand != nullptr)
                        counted = showing->HeaderBand->DataBand->Name();
                    std::vector<TRMBand*> chain;
                    // The search for a band already in the chain ends the walk when child bands
                    // lead back to one another.
                    for (TRMBand* band = showing; band != nullptr &&
                                                  std::find(chain.begin(), chain.end(), band) == chain.end();
                         band = band->ResolvedChild())
                        chain.push_back(band);
                    for (TRMBand* band : chain) {
                        report->RMNeedAggrBandName = counted;
                        RMRegisterBandAggregateCalls(*report, *band);
                    }
                }
        }
    } catch (const std::exception&) {
        // A call that cannot be registered ends the registration of the page.
    }
}

// Offers a filter dialog for each master band that asks for one and has a database dataset behind
// it. A single dialog object is created at the first need and reused; when none can be created,
// the datasets stay unfiltered. Cancelling skips just that band.
void TRMReportPage::RunFilterDialogs()
{
    std::unique_ptr<TRMDBFilterDlg> dialog;
    try {
        for (TRMBand* band : Bands[size_t(Index(Kind::rmbtMasterData))].Items) {
            auto* master = platform::DownCast<TRMBandMasterData>(band);
            auto* wrapped = platform::DownCast<TRMDBDataSet>(band->DataSet());
            if (master == nullptr || !band->ShowDBFilter() || wrapped == nullptr || wrapped->DataSet() == nullptr)
                continue;
            // The band puts this back after the build, also when the dialog
            // is cancelled.
            master->SaveFiltered = wrapped->DataSet()->Filtered();
            master->SaveFilter = wrapped->DataSet()->Filter();
            if (dialog == nullptr)
                dialog = RMCreateDBFilterDlg();
            if (dialog == nullptr)
                break;
            dialog->FReport = ParentReport();
            dialog->FDataSet = wrapped;
            if (!dialog->Execute())
                continue;
            try {
                wrapped->DataSet()->SetFilter(dialog->FFilter);
                wrapped->DataSet()->SetFiltered(true);
            } catch (const std::exception&) {
                // A text the dataset refuses leaves its rows as they were.
                wrapped->DataSet()->SetFilter(master->SaveFilter);
                wrapped->DataSet()->SetFiltered(master->SaveFiltered);
                throw;
            }
        }
    } catch (const std::exception&) {
        // A failing dialog or a refused filter ends the dialogs of the page.
    }
}

// Runs the same linking for vertical and cross bands: start and end are top and bottom for the
// one, left and right for the other. It needs the sorted lists in Bands and the band links cleared
// by PreparePage.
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
    std::stable_sort(data.begin(), data.end(),
                     [&](const TRMBand* a, const TRMBand* b) { return start(a) < start(b); });
    for (TRMBand* band : list(header)) {
        // A name takes precedence over position. By position, a header ending at 20 takes the
        // first data band starting at 20 or later that has no header yet; the next header, ending
        // at 80, then passes over the one at 20.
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
    for (TRMBand* band : list(footer)) {
        TRMBand* target = named(data, band->DataBandName());
        // The search runs upwards from the lowest data band, so a footer takes the nearest one
        // that ends above it and has no footer yet.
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
    // For headers H1, H2 and footers F2, F1 from the top down, the lowest footer F1 goes to H1 and
    // F2 to H2, which nests the groups. The index skips headers already paired, including those
    // paired by name.
    size_t current = 0;
    for (auto it = footers.rbegin(); it != footers.rend(); ++it) {
        TRMBand* band = *it;
        TRMBand* partner = named(headers, band->MasterBandName());
        if (partner == nullptr) {
            while (current < headers.size() && headers[current]->FooterBand != nullptr)
                ++current;
            if (current < headers.size())
                partner = headers[current];
        }
        // A header keeps the first footer it gets; a second one naming the same header stays
        // unpaired.
        if (partner != nullptr && partner->FooterBand == nullptr) {
            partner->FooterBand = band;
            band->HeaderBand = partner;
        }
    }

    std::vector<TRMBand*>& masters = list(masterKind);
    if (!masters.empty()) {
        for (size_t i = 0; i < headers.size(); ++i) {
            TRMBand* band = headers[i];
            band->Level = int(i);
            band->KeepPage_FirstTime = i == 0;
            band->NextGroup = nullptr;
            band->PrevGroup = nullptr;
            // A header without a footer gets a hidden one of zero height, so after this loop each
            // group header has a FooterBand.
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
        // Chains the group headers of each data band from FirstGroup to LastGroup in page order.
        // The owner is sought by name among the masters, then the details; failing both it is the
        // first master, which exists because the list was tested above.
        for (TRMBand* band : headers) {
            TRMBand* owner = named(masters, band->MasterBandName());
            if (owner == nullptr)
                owner = named(list(detailKind), band->MasterBandName());
            if (owner == nullptr)
                owner = masters.front();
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
        // A detail may name a master or another detail. Naming itself counts as naming nothing,
        // which would otherwise make it its own owner; it then falls to the first master.
        TRMBand* owner = named(data, band->MasterBandName());
        if (owner == band)
            owner = nullptr;
        if (owner == nullptr && !masters.empty())
            owner = masters.front();
        band->MasterDataBand = owner;
        // A master has level 1, its detail 2, and a detail of that detail 3. Each level is built
        // from the owner's, so an owner has to come earlier in the list for its level to be
        // settled.
        band->Level = owner != nullptr ? owner->Level + 1 : 2;
        deepest = std::max(deepest, band->Level);
    }
    (cross ? CrossMaxLevel : MaxLevel) = std::max(int(masters.size()), deepest);
}

// After a pass that is not the final one only the datasets are closed: Bands and all links stay
// for PreparePage's replay. After the final pass the objects are released and Bands is emptied, so
// BuildPage does nothing until the page is prepared again.
void TRMReportPage::UnpreparePage()
{
    TRMReport* master = ParentReport()->MasterReport();
    if (!master->FinalPass()) {
        for (int i = 0; i < Count(); ++i)
            if (TRMBand* band = AsBand(Objects(i)))
                if (band->DataSet() != nullptr)
                    band->DataSet()->Exit();
        return;
    }
    for (TRMSortList& list : Bands)
        for (TRMBand* band : list.Items) {
            // Caught band by band, so one failure doesn't leave the others unreleased.
            try {
                band->UnprepareObject();
            } catch (const std::exception&) {
                // Clean-up goes on with the next band.
            }
        }
    Bands.clear();
    for (int i = 0; i < Count(); ++i)
        if (auto* view = platform::DownCast<TRMView>(Objects(i)); view != nullptr && AsBand(view) == nullptr)
            view->UnprepareObject();
}

bool TRMReportPage::IsChildSubReportPage() const
{
    const auto* view = platform::DownCast<TRMSubReportView>(SubReportView);
    return IsSubReportPage && !ParentPages.empty() && view != nullptr &&
           view->SubReportType() == TRMSubReportType::rmstChild;
}

// Makes merging memos begin a new record after a break instead of growing one left behind. This
// matters most for a new column: PageNo hasn't changed there, so the page test in MergeTest would
// still let the value join the copy in the previous column.
void TRMReportPage::ForgetRepeatedValues()
{
    for (Kind kind : {Kind::rmbtMasterData, Kind::rmbtDetailData})
        for (TRMBand* band : Bands.empty() ? std::vector<TRMBand*>() : Bands[size_t(Index(kind))].Items)
            for (TRMReportView* view : band->Objects.Items)
                if (auto* memo = platform::DownCast<TRMCustomMemoView>(view);
                    memo != nullptr && memo->RepeatedOptions()->SuppressRepeated() &&
                    memo->RepeatedOptions()->MergeRepeated())
                    memo->LastValue.clear();
}

// --- the page loop ------------------------------------------------------------------

void TRMReportPage::ShowBand(TRMBand* band)
{
    // A null band is accepted, so callers can pass on FirstBand's answer unchecked.
    // DoBeforePrintBand can refuse the band.
    if (band == nullptr)
        return;
    if (ParentReport()->DoBeforePrintBand(band))
        PrintBand(band);
}

// Prints the first band with this name, compared without case, and goes straight to PrintBand,
// past the question ShowBand asks. An unknown name prints nothing.
void TRMReportPage::ShowBandByName(const QString& bandName)
{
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

// Prints the whole page: fixed sub-reports, start of the first prepared page, title, headers,
// data, summary and footers, then leftover sub-report pages and the end-page handlers. Breaks in
// between come from the band printing it starts.
void TRMReportPage::BuildPage()
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    if (Bands.empty())
        return;
    try {
        for (TRMBand* band : Bands[size_t(Index(Kind::rmbtMasterData))].Items)
            if (band->DataSet() != nullptr)
                band->DataSet()->First();
    } catch (const std::exception&) {
        // The loops meet the dataset's failure again and record it.
    }
    EmptyPageFlag = true;
    BaseOutlineLevel = 0;
    NowOutlineLevel = 0;
    KeepPage_Count = 0;
    KeepPage_SavePos = -1;
    KeepPage_SaveStream = nullptr;
    DisableRepeatHeader = false;

    // Comes before ChildPageBegin is read because it uses PageNo for its own pages and sets it
    // again at the end.
    BuildFixedSubReports();

    ChildPageBegin = master->PageNo;
    CurPageColumn = 0;
    RunOnActivate();
    DrawRepeatHeader = false;
    InDrawPageHeader = false;

    if (IsSubReportPage) {
        // A fixed sub-report starts at the top of its own pages; the others
        // start where their band put them.
        const auto* view = platform::DownCast<TRMSubReportView>(SubReportView);
        if (view == nullptr || view->SubReportType() == TRMSubReportType::rmstFixed) {
            nmCurrentX = 0;
            nmCurrentY = 0;
        }
        // Keeps the sub-report's left edge, to which PageFooterStep returns nmCurrentX at the foot
        // of each page.
        nmCurrentX1 = nmCurrentX;
        nmCurrentBottomY = nmPageHeight();
        PageOutline();
        ShowBand(FirstBand(Kind::rmbtOverlay));
    } else {
        // A page that ended at its very bottom leaves no room to go on.
        if (master->AppendFlag && master->mmPrevBottomY == master->mmPrevY)
            master->AppendFlag = false;
        nmCurrentX = 0;
        // An appended page goes on from the height where the previous one stopped, on the same
        // prepared page, and gets no overlay of its own.
        if (master->AppendFlag) {
            nmCurrentBottomY = master->mmPrevBottomY;
            nmCurrentY = master->mmPrevY;
            PageOutline();
        } else {
            EndPages()->Add(this);
            // Also after a cancelled continuation: the page starts on the
            // prepared page it just added.
            master->PageNo = EndPages()->Count() - 1;
            // Taken again because PageNo has just moved; the merged sub-report pages are numbered
            // from here.
            ChildPageBegin = master->PageNo;
            nmCurrentBottomY = nmPageHeight();
            nmCurrentY = 0;
            PageOutline();
            ShowBand(FirstBand(Kind::rmbtOverlay));
        }
    }

    // A manual-build handler replaces everything from the title to the page footer; the
    // bookkeeping, sub-report merging and end-page handlers still follow.
    const bool manual = bool(report->OnManualBuild);
    if (manual) {
        report->OnManualBuild(this);
    } else {
        // The title stands above the page header on the first page. Later pages get their header
        // from BreakPage and have no title.
        ShowBand(FirstBand(Kind::rmbtReportTitle));
        if (TRMBand* header = FirstBand(Kind::rmbtPageHeader); header != nullptr && header->PrintOnFirstPage())
            ShowBand(header);
        // Where the columns begin, below the title and page header; NewColumn goes back up to this
        // height.
        nmLastStaticColumnY = nmCurrentY;
        ShowBand(FirstBand(Kind::rmbtColumnHeader));
        ShowBand(FirstBand(Kind::rmbtNone));
        TRMPendingBands pending;
        PrintDataBands(nullptr, Kind::rmbtMasterData, pending, 1);
    }

    // While the closing bands print, a break neither reprints band headers nor adds a column
    // footer, as the data they belong to has ended.
    DisableRepeatHeader = true;
    LastPrintBand = nullptr;
    if (!manual) {
        TRMBand* columnFooter = FirstBand(Kind::rmbtColumnFooter);
        TRMBand* summary = FirstBand(Kind::rmbtReportSummary);
        if (columnFooter != nullptr && columnFooter->PrintBeforeSummaryBand()) {
            ShowBand(summary);
            ColumnFooterStep(true);
        } else {
            ColumnFooterStep(true);
            ShowBand(summary);
        }
    }
    DisableRepeatHeader = false;

    // Saved before the page footer prints, so an appended page continues right below the content.
    master->mmPrevY = nmCurrentY;
    master->mmPrevBottomY = nmCurrentBottomY;
    master->WasPF = false;
    CurPageColumn = 0;
    // PageFooterStep may move PageNo to the last prepared page, so the page on which the content
    // ended is remembered first.
    const int closingIndex = master->PageNo;
    if (!manual)
        PageFooterStep(true);

    // The fixed sub-reports' pages beyond this page's own get pages of
    // their own.
    const int lastChild = ChildPageBegin + FixedSubReportPages() - 1;
    // If ChildPageBegin is 2 and the longest sub-report has three pages, lastChild is 4: content
    // ending on page 2 has sub-report pages merged on 2, 3 and 4, the last two added as needed.
    // Without sub-reports lastChild lies before ChildPageBegin and nothing runs.
    for (int index = master->PageNo; index <= lastChild; ++index) {
        if (index >= EndPages()->Count())
            EndPages()->Add(this);
        MergeFixedSubReports(index);
    }
    if (lastChild >= closingIndex)
        master->PageNo = std::max(master->PageNo, lastChild);

    RunEndPageHandlers();

    // PageNo moves past this page's output for the next report page. A sub-report leaves it, since
    // the page that holds it is still being built.
    if (!IsSubReportPage)
        master->PageNo = std::max(closingIndex, master->PageNo) + 1;
    LastPrintBand = nullptr;
    KeepPage_Count = 0;
    KeepPage_SavePos = -1;
    KeepPage_SaveStream = nullptr;
    KeepPage_Stream.reset();
    KeepPage_OutLines.reset();
    for (TRMSubReportView* view : SubReports)
        if (TRMReportPage* page = view->Page()) {
            // The plain pointer refers into ChildEndPages, so it is cleared before the set is
            // destroyed.
            page->CurrentEndPages = nullptr;
            page->ChildEndPages.reset();
        }
}

void TRMReportPage::RunEndPageHandlers()
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    // Read once, so each handler gets the same page number even if one of them changes PageNo.
    const int index = master->PageNo;
    std::vector<platform::Variant> args{platform::Variant::FromObject(this), platform::Variant(index)};
    if (report->OnEndPage)
        report->OnEndPage(index);
    OnEndPage.Invoke(args);
    if (master != report) {
        if (master->OnEndPage)
            master->OnEndPage(index);
        OnEndPage.Invoke(args);
    }
}

void TRMReportPage::ColumnFooterStep(bool closing)
{
    TRMReport* master = ParentReport()->MasterReport();
    // At a break a child sub-report closes its parent's column, so the parent's footer is used; at
    // its own end it prints its own.
    TRMBand* band = closing ? FirstBand(Kind::rmbtColumnFooter) : ParentBandOf(Kind::rmbtColumnFooter);
    // The first of two passes stores the values of the band's calculated memos at each column end,
    // for the final pass.
    if (master->DoublePass() && !master->FinalPass() && band != nullptr)
        RMStoreCalcMemoValues(*this, *band);
    if (IsChildSubReportPage() && !closing) {
        // The parent's footer is printed only while the newest prepared page is being left, not
        // when moving on to a page that exists already.
        if (master->PageNo != EndPages()->Count() - 1)
            return;
        ShowParentPageBand(band, ParentPages.back()->nmCurrentX);
        return;
    }
    ShowBand(band);
}

// Prints the band from the given left edge. The rollback restores nmCurrentX even if printing
// throws.
void TRMReportPage::ShowParentPageBand(TRMBand* band, qint32 x)
{
    QScopedValueRollback<qint32> left(nmCurrentX, x);
    ShowBand(band);
}

void TRMReportPage::PageFooterStep(bool lastPage)
{
    TRMReport* master = ParentReport()->MasterReport();
    TRMBand* footer = ParentBandOf(Kind::rmbtPageFooter);
    // A sub-report placed in the page footer would otherwise print the footer that contains it,
    // again and again.
    if (SubReport_ParentBand != nullptr && SubReport_ParentBand == footer)
        return;
    CurPageColumn = 0;
    nmCurrentX = IsSubReportPage ? nmCurrentX1 : 0;
    if (master->DoublePass() && !master->FinalPass())
        if (TRMBand* header = ParentBandOf(Kind::rmbtPageHeader))
            RMStoreCalcMemoValues(*this, *header);
    // A child sub-report closes the page its band stands on only when it
    // runs past it; where it ends, the band's page goes on and prints its
    // footer itself.
    const bool child = IsChildSubReportPage();
    if (child && (lastPage || master->PageNo != EndPages()->Count() - 1))
        return;
    // The first prepared page, the last page and a continued page that already has its footer each
    // have their own reason to go without one. Returning here also leaves PageNo as it was.
    if (footer == nullptr || (master->PageNo == 0 && !footer->PrintOnFirstPage()) ||
        (lastPage && !footer->PrintOnLastPage()) || (master->AppendFlag && master->WasPF))
        return;
    RunEndPageHandlers();
    if (child)
        ShowParentPageBand(footer, 0);
    else
        ShowBand(footer);
    // Remembered for a page continued by appending, which must not get the same footer twice.
    master->WasPF = true;
    master->PageNo = EndPages()->Count() - 1;
}

void TRMReportPage::PageOutline()
{
    if (OutlineText().isEmpty())
        return;
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    const platform::Variant value = report->Parser()->Calc(platform::Variant(OutlineText()));
    const QString caption = value.IsNull() ? QStringLiteral("[None]") : platform::VarToStr(value);
    // Inside a fixed sub-report the final page number isn't known yet, so the entry is stored as
    // an object in the sub-report's page, and MergeFixedSubReports turns it into an outline line.
    // Elsewhere the line is added at once as caption, page, top in pixels and level, separated by
    // character 1.
    if (PrintChildTypeSubReportPage) {
        if (TRMEndPage* endPage = EndPages()->Pages(master->PageNo)) {
            TRMOutlineView outline;
            outline.NeedCreateName = false;
            outline.Caption = caption;
            outline.PageNo = master->PageNo;
            outline.SetnmTop(nmCurrentY);
            outline.Level = 0;
            platform::TMemoryStream& stream = endPage->EndPageStream();
            stream.Seek(0, platform::soEnd);
            outline.PlaceOnEndPage(stream);
        }
    } else {
        const QChar separator(1);
        EndPages()->OutLines().Add(caption + separator + QString::number(master->PageNo) + separator +
                                   QString::number(RMRound(RMToPixels(nmCurrentY))) + separator +
                                   QStringLiteral("0"));
    }
    // The page's entry has level 0, so entries below it start from 1.
    BaseOutlineLevel = 1;
    NowOutlineLevel = 1;
}

// --- breaks ---------------------------------------------------------------------------

void TRMReportPage::NewPage()
{
    BreakPage(true);
}

// Closes the current page and opens the next. The footers need the old position and page number,
// so they come before PageNo moves; the headers come after it. With placeKeptAgain false, the
// caller must place the kept block itself.
void TRMReportPage::BreakPage(bool placeKeptAgain)
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    Flag_NewPage = true;
    // The open keep-together block is taken off the page first, so the footers print without it.
    KeepMoveOut();
    const bool child = IsChildSubReportPage();
    // The parent's position follows the sub-report down the page, as the bands printed at the
    // break are the parent's.
    if (child)
        ParentPages.back()->nmCurrentY = nmCurrentY;
    const int entryIndex = master->PageNo;
    if (!DisableRepeatHeader)
        ColumnFooterStep(false);
    PageFooterStep(false);
    // The footer step can jump to the last prepared page. A child sub-report must advance by just
    // one: leaving page 3 when pages up to 5 exist, it goes on to page 4.
    if (child)
        master->PageNo = entryIndex;

    if (master->PageNo >= 0) {
        // Sub-report objects are merged before centring, so they count towards the page's extent
        // and move with the rest.
        MergeFixedSubReports(master->PageNo);
        if (AutoHCenter() || AutoVCenter())
            CenterEndPage(EndPages()->Pages(master->PageNo));
    }

    master->DoProgress(master->PageNo + 1, false);
    ++master->PageNo;
    bool added = false;
    // A page may exist already, for instance when a sub-report beside this one ran further; it is
    // then reused and not given headers a second time.
    if (master->PageNo >= EndPages()->Count()) {
        EndPages()->Add(this);
        added = true;
    }

    // A break in the middle of a band printed in several columns returns to the left position
    // saved before its columns moved it.
    if (LastPrintBand != nullptr && LastPrintBand->CurrentColumn > 1)
        nmCurrentX = LastPrintBand->SaveXAdjust;
    LastPrintBand = nullptr;
    nmCurrentBottomY = nmPageHeight();
    master->AppendFlag = false;
    ShowBand(FirstBand(Kind::rmbtOverlay));
    nmCurrentY = 0;

    // A header that itself overflows the page causes another break; the flag stops that break from
    // printing headers once more.
    if (!InDrawPageHeader) {
        if (!child) {
            QScopedValueRollback<bool> header(InDrawPageHeader, true);
            ShowBand(FirstBand(Kind::rmbtPageHeader));
            nmLastStaticColumnY = nmCurrentY;
            ShowBand(FirstBand(Kind::rmbtColumnHeader));
        } else if (TRMEndPage* endPage = EndPages()->Pages(master->PageNo)) {
            // On a newly added page the parent prints its headers and the height below them is
            // saved with the page. A sub-report reaching the page later starts from that saved
            // height.
            if (added) {
                TRMReportPage* parent = ParentPages.back();
                parent->nmCurrentY = 0;
                parent->ShowBand(parent->FirstBand(Kind::rmbtPageHeader));
                parent->nmLastStaticColumnY = parent->nmCurrentY;
                parent->ShowBand(parent->FirstBand(Kind::rmbtColumnHeader));
                endPage->mmSaveCurrentY = parent->nmCurrentY;
            }
            nmCurrentY = endPage->mmSaveCurrentY;
        }
    }

    if (!Bands.empty())
        for (TRMBand* header : Bands[size_t(Index(Kind::rmbtGroupHeader))].Items)
            header->NowLine = 0;
    ForgetRepeatedValues();
    EmptyPageFlag = true;
    Flag_NewPage = false;
    // Content of an open keep-together block left the old page with the
    // break; it goes on the new one below the headers.
    if (placeKeptAgain)
        KeepPlaceAgain();
}

// Moves to the next column, or to a new page after the last one, then reprints the headers the
// band needs. With three columns, CurPageColumn 0 and 1 step sideways and 2 breaks the page.
void TRMReportPage::NewColumn(TRMBand* band)
{
    Flag_NewPage = true;
    if (CurPageColumn < ColumnCount() - 1) {
        KeepMoveOut();
        ColumnFooterStep(false);
        ++CurPageColumn;
        nmCurrentX = ClampedCoordinate(qint64(nmCurrentX) + mmColumnWidth + mmColumnGap());
        nmCurrentY = nmLastStaticColumnY;
        {
            // Printed at the top of the fresh column, the header stays there.
            QScopedValueRollback<bool> header(InDrawPageHeader, true);
            ShowBand(ParentBandOf(Kind::rmbtColumnHeader));
        }
        ForgetRepeatedValues();
    } else {
        // Kept content has to wait until the band headers below are reprinted, so the break leaves
        // it alone and KeepPlaceAgain is called at the end. BreakPage also clears Flag_NewPage,
        // which must stay set during the reprints.
        BreakPage(false);
        Flag_NewPage = true;
    }

    // DrawRepeatHeader is on only while the header prints, which marks it as a repeat, and
    // CurrentColumn starts again at 1.
    const auto reprint = [this](TRMBand* header) {
        if (header == nullptr || !header->ReprintOnNewPage() || DisableRepeatHeader)
            return;
        header->DisableBandScript = true;
        header->CurrentColumn = 1;
        DrawRepeatHeader = true;
        ShowBand(header);
        DrawRepeatHeader = false;
    };
    if (!Bands.empty())
        for (TRMBand* header : Bands[size_t(Index(Kind::rmbtGroupHeader))].Items)
            if (header != band) {
                header->NowLine = 0;
                reprint(header);
            }
    if (band != nullptr &&
        (band->BandType() == Kind::rmbtMasterData || band->BandType() == Kind::rmbtDetailData)) {
        // The chain runs from the band up to its outermost master and is read backwards, so the
        // master's header comes above the detail's. The search stops owners that refer to each
        // other from looping for ever.
        std::vector<TRMBand*> chain;
        for (TRMBand* walk = band; walk != nullptr && std::find(chain.begin(), chain.end(), walk) == chain.end();
             walk = walk->MasterDataBand)
            chain.push_back(walk);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            reprint((*it)->HeaderBand);
    }

    // Taken after the reprints, so the band's saved height lies below its headers.
    if (band != nullptr)
        band->SaveLastY = nmCurrentY;
    EmptyPageFlag = true;
    Flag_NewPage = false;
    KeepPlaceAgain();
    if (!Bands.empty())
        for (Kind kind : {Kind::rmbtMasterData, Kind::rmbtDetailData})
            for (TRMBand* data : Bands[size_t(Index(kind))].Items)
                data->PrintedFlag = false;
}

// --- centring ------------------------------------------------------------------------------

void TRMReportPage::CenterEndPage(TRMEndPage* endPage)
{
    TRMReport* report = ParentReport();
    // Positions are adjusted only in the final pass, whose pages are the ones that remain.
    if (endPage == nullptr || !report->MasterReport()->FinalPass() || (!AutoHCenter() && !AutoVCenter()))
        return;
    endPage->StreamToObjects(report, false);
    TRMReportPage* loaded = endPage->Page();
    std::vector<TRMView*> views;
    for (int i = 0; loaded != nullptr && i < loaded->Count(); ++i)
        if (auto* view = platform::DownCast<TRMView>(loaded->Objects(i)); view != nullptr && !view->IsBand())
            views.push_back(view);
    if (!views.empty()) {
        if (AutoHCenter()) {
            int left = views.front()->spLeft();
            int right = views.front()->spLeft() + views.front()->spWidth();
            for (const TRMView* view : views) {
                left = std::min(left, view->spLeft());
                right = std::max(right, view->spLeft() + view->spWidth());
            }
            const int free = ScreenPageWidth() - spMargin(pmLeft) - spMargin(pmRight) - (right - left);
            // With objects from 50 to 250 on a printable width of 600, free is 400 and the shift
            // is 200 - 50 = 150, so they run from 200 to 400. One shift for all of them keeps
            // their distances.
            const qint32 shift = RMFromPixels(free / 2 - left);
            for (TRMView* view : views)
                view->SetnmLeft(view->nmLeft() + shift);
        }
        if (AutoVCenter()) {
            int top = views.front()->spTop();
            int bottom = views.front()->spTop() + views.front()->spHeight();
            for (const TRMView* view : views) {
                top = std::min(top, view->spTop());
                bottom = std::max(bottom, view->spTop() + view->spHeight());
            }
            const int free = ScreenPageHeight() - spMargin(pmTop) - spMargin(pmBottom) - (bottom - top);
            for (TRMView* view : views)
                view->SetspTop(free / 2 + view->spTop() - top);
        }
    }
    // The moved objects must be written back before the loaded page is dropped, or the shift is
    // lost.
    endPage->ObjectsToStream(report);
    endPage->RemoveCachePage();
}

// --- fixed sub-reports -------------------------------------------------------------------

void TRMReportPage::BuildFixedSubReports()
{
    TRMReport* report = ParentReport();
    TRMReport* master = report->MasterReport();
    const int saved = master->PageNo;
    for (TRMSubReportView* view : SubReports) {
        TRMReportPage* page = view->Page();
        if (page == nullptr || !view->CanPrint() || page->Bands.empty())
            continue;
        // Each sub-report counts its pages from 0 in its own set; the host's number is kept in
        // saved.
        master->PageNo = 0;
        report->CurrentPage = page;
        // Sends the sub-report's outline entries into its own page stream while it is built, as
        // PageOutline tests this flag.
        page->PrintChildTypeSubReportPage = true;
        page->ChildEndPages = std::make_unique<TRMEndPages>(report);
        page->CurrentEndPages = page->ChildEndPages.get();
        if (page->Visible())
            page->ChildEndPages->AddbkPicture(page->spMargin(pmBackGroundLeft), page->spMargin(pmBackGroundTop),
                                              page->bkPictureWidth, page->bkPictureHeight, &page->BackPicture());
        page->ChildEndPages->Add(page);
        page->BuildPage();
        page->PrintChildTypeSubReportPage = false;
        page->IsSubReportPage = true;
    }
    report->CurrentPage = this;
    // Goes back to the host's number, or to its last prepared page if that is further on.
    master->PageNo = std::max(saved, EndPages()->Count() - 1);
}

// Gives the page count of the longest sub-report, because they lie side by side over the same host
// pages; 0 when none was built.
int TRMReportPage::FixedSubReportPages() const
{
    int pages = 0;
    for (TRMSubReportView* view : SubReports)
        if (TRMReportPage* page = view->Page(); page != nullptr && page->ChildEndPages != nullptr)
            pages = std::max(pages, page->ChildEndPages->Count());
    return pages;
}

// Copies the matching page of each fixed sub-report to the end of the host page's stream.
// BreakPage calls it as a page closes, and BuildPage for the pages from the last one on.
void TRMReportPage::MergeFixedSubReports(int pageIndex)
{
    TRMReport* report = ParentReport();
    TRMEndPage* target = EndPages()->Pages(pageIndex);
    if (target == nullptr)
        return;
    for (TRMSubReportView* view : SubReports) {
        TRMReportPage* page = view->Page();
        if (page == nullptr || page->ChildEndPages == nullptr)
            continue;
        TRMEndPages* childPages = page->ChildEndPages.get();
        // With ChildPageBegin 4, host page 6 takes sub-report page 2. Once a sub-report has run
        // out, ReprintLastPage decides between repeating its last page and adding nothing.
        const int k = pageIndex - ChildPageBegin;
        if (k < 0 || childPages->Count() == 0)
            continue;
        TRMEndPage* source = k < childPages->Count() ? childPages->Pages(k)
                             : view->ReprintLastPage() ? childPages->Pages(childPages->Count() - 1)
                                                       : nullptr;
        if (source == nullptr)
            continue;
        source->StreamToObjects(report, false);
        TRMReportPage* loaded = source->Page();
        platform::TMemoryStream& stream = target->EndPageStream();
        stream.Seek(0, platform::soEnd);
        const QChar separator(1);
        for (int i = 0; loaded != nullptr && i < loaded->Count(); ++i) {
            auto* object = platform::DownCast<TRMView>(loaded->Objects(i));
            if (object == nullptr)
                continue;
            // Outline objects aren't copied to the page; they become outline lines with the host's
            // page number and the sub-report's top added to their own.
            if (auto* outline = platform::DownCast<TRMOutlineView>(object)) {
                EndPages()->OutLines().Add(outline->Caption + separator + QString::number(pageIndex) + separator +
                                           QString::number(RMRound(RMToPixels(outline->nmTop() + view->nmTop()))) +
                                           separator + QString::number(outline->Level));
                continue;
            }
            // Positions in the sub-report's page count from its own corner, so the place of its
            // view on the host page is added.
            object->SetnmLeft(object->nmLeft() + view->nmLeft());
            object->SetnmTop(object->nmTop() + view->nmTop());
            object->StreamMode = TRMStreamMode::rmsmPrinting;
            object->SetMemo1(object->Memo());
            // The same framing as in TRMCustomMemoView::PlaceOnEndPage: type byte, class name for
            // type 100, then the object's own record. A reader of the stream needs both writers to
            // agree.
            RMWriteByte(stream, object->Typ);
            if (object->Typ == 100)
                RMWriteString(stream, object->ClassName());
            object->SaveToStream(stream);
        }
        // The loaded objects now carry host positions. Dropping them lets a last page that is
        // reprinted start again from the unshifted positions in its stream.
        source->RemoveCachePage();
    }
}

} // namespace zivurozuzidev
