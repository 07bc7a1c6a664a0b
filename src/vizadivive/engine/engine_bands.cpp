// Band output: placing one band with its child chain, moving it to the next
// column or page or splitting it, the height calculation with stretching
// objects and the objects they push down, subreports beside or merged into
// a band, and the cells of vertical bands.
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/engine/engine.h"
#include "vizadivive/engine/shift_tree.h"
#include "vizadivive/model/data/aggregates.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"

#include <algorithm>
#include <cmath>

namespace vizadivive {

namespace {

// The engine asks the same few classes of every band and object it
// places, several times each: the cached cast answers from the object's
// dynamic type.
template <class T>
T* As(platform::TObject* object)
{
    return platform::DownCast<T>(object);
}

// A dot-matrix text object with a bottom frame line prints a character
// line below itself.
constexpr double kDotMatrixLine = 17;

bool HasDotMatrixBottomLine(TfrxComponent* object)
{
    // The class is matched by name through its ancestry, so descendants count as well and this
    // code needs no declaration of that class; the frame is then read through the common view
    // base.
    if (!object->ClassInfo().InheritsFrom(QStringLiteral("TfrxDMPMemoView")))
        return false;
    auto* view = As<TfrxView>(object);
    return view != nullptr && (view->Frame()->Typ() & ftBottom) != 0;
}

bool IsDataBand(TfrxBand* band)
{
    return As<TfrxDataBand>(band) != nullptr;
}

// Gives 0 for a band that is no data band, so callers that ask for "<= 1" treat such bands and
// single-column data bands alike.
int DataColumns(TfrxBand* band)
{
    auto* dataBand = As<TfrxDataBand>(band);
    return dataBand != nullptr ? dataBand->Columns() : 0;
}

// A band's object list is its children: the list is replaced by moving
// objects out of the band and back in the wanted order.
void SetBandObjects(TfrxBand* band, const std::vector<TfrxComponent*>& objects)
{
    // A copy is walked because clearing an object's parent takes it out of the very list being
    // read.
    const std::vector<TfrxComponent*> current = band->Objects();
    for (TfrxComponent* object : current)
        object->SetParent(nullptr);
    for (TfrxComponent* object : objects)
        object->SetParent(band);
}

} // namespace

void TfrxEngine::FireBeforePrint(TfrxReportComponent* component)
{
    report_->DoBeforePrint(component);
}

void TfrxEngine::FireAfterPrint(TfrxReportComponent* component)
{
    report_->DoAfterPrint(component);
}

bool TfrxEngine::TakeObjectData(TfrxReportComponent* object)
{
    // An abort passes through untouched, since it has to stop the build; other platform exceptions
    // end here as a line of text and the answer false.
    try {
        object->GetData();
        report_->DoNotifyEvent(object, object->OnAfterData);
        return true;
    } catch (const platform::EAbort&) {
        throw;
    } catch (const platform::Exception& e) {
        // An expression's fault is in the list already, named by the report.
        const QString named = e.Message().startsWith(object->Name() + QStringLiteral(": "))
            ? e.Message()
            : object->Name() + QStringLiteral(": ") + e.Message();
        // The same text is listed once, so a memo that fails alike on 500 records leaves a single
        // line in the report.
        if (!report_->Errors().contains(named))
            report_->Errors().append(named);
    }
    return false;
}

void TfrxEngine::RestoreFaulted(TfrxBand* band)
{
    // Showing the object and dropping it from the list happen in the same pass, so an entry is
    // restored once and the objects of other bands keep waiting for their own FinishBand.
    std::erase_if(faulted_, [band](TfrxReportComponent* object) {
        if (band != nullptr && object->Parent() != band)
            return false;
        object->SetVisible(true);
        return true;
    });
}

void TfrxEngine::ShowBand(TfrxBandClass bandClass)
{
    if (page_ != nullptr && bandClass != nullptr)
        ShowBand(page_->FindBand(*bandClass));
}

// Shows the band and then, by recursion, its child chain. The keep block opens before the band and
// closes after the last child, so the chain stays together with it. A call outside a running page
// does nothing.
void TfrxEngine::ShowBand(TfrxComponent* component)
{
    auto* band = As<TfrxBand>(component);
    if (band == nullptr || page_ == nullptr || !Running())
        return;
    if (band->KeepChild())
        StartKeep(band, 0);
    DoShow(band);
    auto* dataBand = As<TfrxDataBand>(band);
    // In a multi-column data band the child goes with the first column; from column 2 on it is
    // skipped, so it does not repeat across the row.
    TfrxBand* child = dataBand != nullptr && dataBand->CurColumn() > 1 ? nullptr : band->Child();
    if (child != nullptr && (band->Visible() || band->PrintChildIfInvisible())) {
        isFirstBand_ = false;
        ShowBand(child);
    }
    if (band->KeepChild())
        EndKeep(band);
    // The record is added to the aggregates after the band and its children have printed. Column 0
    // is passed here, while DoShowVBand passes the number of the vertical column.
    if (dataBand != nullptr)
        aggregates_->AddValue(band, 0);
}

// The order matters: vertical cells are built into the band first, then comes a forced page break,
// the height, the fit test, the output, the aggregate reset and last the subreports, which need
// the band's final place. Vertical bands leave early through DoShowVBand.
void TfrxEngine::DoShow(TfrxBand* band)
{
    TfrxCustomPreviewPages* store = PreviewPages();
    const bool wide = band->HasVBands && As<TfrxPageHeader>(band) == nullptr;
    double savedX = CurX();
    if (wide) {
        savedX = CurX();
        report_->SetCurObject(band->Name());
        // The band's own events run here for a wide band, because BuildVBands makes it
        // vMasterBand_ and CalcBandHeight then leaves them out. Calling them in both places would
        // fire a script twice.
        band->BeforePrint();
        FireBeforePrint(band);
        BuildVBands(band);
        // Building the cells moved CurX across the columns and ran another data loop, so the
        // position and the line counters are set back to those of this band.
        SetCurX(0);
        SetCurLine(band->LineN);
        SetCurLineThrough(band->LineThrough);
        store->SetAddPageAction(apAdd);
    }
    if (band->Vertical()) {
        DoShowVBand(band);
        return;
    }
    const bool countsRecords = IsDataBand(band) || As<TfrxGroupHeader>(band) != nullptr;
    if (!callFromAddPage_ && band->Visible() && band->StartNewPage() && outputTo_ == nullptr
        && (!countsRecords || band->LineN != 1)) {
        startNewPageBand_ = band;
        const platform::TScopeExit reset([this] { startNewPageBand_ = nullptr; });
        if (auto* group = As<TfrxGroupHeader>(band); group != nullptr && group->ResetPageNumbers())
            store->ResetLogicalPageNumber();
        NewPage();
    }
    // A wide band may not move ahead of its data, as its cells were filled above; it can still
    // move in the fit test below.
    const bool moved = CalcBandHeight(band, !wide);
    // Kept apart from Height because splitting overwrites Height with that of the last part.
    // CheckSubReports subtracts this value from CurY to find the top of the band.
    band->StretchedHeight = band->Height();
    {
        // Runs when this block ends, also by an exception: after the store has been given the
        // band, but before the aggregates are reset, so after-print scripts still see the totals.
        const platform::TScopeExit finish([&] { FinishBand(band); });
        bool split = false;
        if (band->Visible() && DataColumns(band) <= 1 && As<TfrxOverlay>(band) == nullptr
            && As<TfrxNullBand>(band) == nullptr && outputTo_ == nullptr && FreeSpace() < band->Height()) {
            // With a page height of 1000 and a footer of 50, a band 960 high is split even where
            // splitting is not allowed, since no column could hold it. A wide band is exempt: its
            // objects are divided by column, not by height.
            if ((band->AllowSplit() && !keeping_) || (band->Height() > PageHeight() - FooterHeight() && !band->HasVBands)) {
                // A band that is split against its setting starts in a fresh column, to be cut as
                // late as possible. The first record stays where it is, and so does a band that
                // starts its own pages.
                if (!band->AllowSplit() && band->LineThrough > 1 && !band->StartNewPage()) {
                    curBand_ = band;
                    NewColumn();
                }
                // Keeping is still on here because the band is taller than a whole column. Such a
                // block cannot stay together, so it is closed before DrawSplit begins new columns.
                if (keeping_)
                    EndKeep(band);
                DrawSplit(band);
                split = true;
            } else if (!moved) {
                // Grown past the room left by stretching: it goes on as it
                // is. A band that moved already stays where it went, even
                // when it grew past the new page's room.
                if (!keeping_)
                    CheckSuppress(band);
                // A child printed as part of the page header must stay, since a new column could
                // bring up the same header again.
                if (!(As<TfrxChild>(band) != nullptr && callFromPHeader_))
                    NewColumn();
            }
        }
        // A hidden band (a collapsed drill-down group, a band a script
        // hid) takes no room.
        if (!split && band->Visible()) {
            if (As<TfrxNullBand>(band) == nullptr) {
                // A multi-column data band keeps its own Left as an offset from CurX; other bands
                // start exactly at CurX.
                band->SetLeft(DataColumns(band) > 1 ? band->Left() + CurX() : CurX());
                band->SetTop(CurY());
            }
            if (outputTo_ != nullptr) {
                if (band->ClassInfo().ClassName() != QLatin1String("TfrxNullBand")) {
                    // The band itself is used again for the next record, so the target receives a
                    // copy with the objects as they are now. CheckSubReportsPrintOnParent later
                    // takes the views out of these copies.
                    auto* copy = new TfrxBand(outputTo_);
                    copy->AssignAll(band);
                    if (FinalPass())
                        copy->CreateFillMemo();
                }
            } else {
                // The fill memo is made once the final height is known, and FinishBand disposes of
                // it again under the same FinalPass test; the two must stay paired.
                if (FinalPass())
                    band->CreateFillMemo();
                if (wide) {
                    band->SetLeft(0);
                    ShowWideBand(band, savedX);
                } else if (!(callFromAddPage_ && store->BandExists(band))) {
                    store->AddObject(band);
                }
            }
            // This holds for the merged and the wide case too: bands inside a parent stack by
            // CurY, and ShowWideBand has put CurY back to the band's top.
            SetCurY(CurY() + band->Height());
        }
    }
    // The reset follows the output, so the band prints its totals before they start over. It also
    // happens for a hidden band.
    aggregates_->Reset(band);
    if (band->Visible())
        CheckSubReports(band);
}

// Repeats the tests by which DoShow sends a band on, so a change to one belongs in the other.
// Height is still the one before stretching: with 80 free, a band of 100 moves now, while one of
// 20 that will grow to 100 gets false and is moved by DoShow after the calculation.
bool TfrxEngine::MustMoveOn(TfrxBand* band)
{
    return band->Visible() && DataColumns(band) <= 1 && As<TfrxOverlay>(band) == nullptr
        && As<TfrxNullBand>(band) == nullptr && outputTo_ == nullptr && FreeSpace() < band->Height()
        && !(band->AllowSplit() && !keeping_) && !(band->Height() > PageHeight() - FooterHeight() && !band->HasVBands)
        && !(As<TfrxChild>(band) != nullptr && callFromPHeader_);
}

// Runs events, takes data, grows the objects, pushes down what lies below them and derives the
// band height from the result. Hidden bands stop after the object loop, with their height
// unchanged. DoShow and CheckSuppress both call it, and FinishBand must follow each call.
bool TfrxEngine::CalcBandHeight(TfrxBand* band, bool moveFirst)
{
    curBand_ = band;
    // The tree is built once, from the positions the objects have at that moment, and serves later
    // records as well.
    if (band->ShiftChildren.empty())
        PrepareShiftTree(band);
    if (band != vMasterBand_) {
        report_->SetCurObject(band->Name());
        band->BeforePrint();
        FireBeforePrint(band);
    }
    // Its own events have run, so a band a script hides takes no new page;
    // its objects have not, so "[Page#]" and objects that print themselves
    // (a cross-tab) take the page the band goes to.
    bool moved = false;
    if (moveFirst && MustMoveOn(band)) {
        // Values suppressed as repeats have to show again at the top of a new column. Doing this
        // before the data step spares the second calculation that CheckSuppress needs.
        for (TfrxComponent* c : band->Objects()) {
            if (auto* memo = As<TfrxCustomMemoView>(c); memo != nullptr && memo->SuppressRepeated())
                memo->ResetSuppress();
        }
        NewColumn();
        // The new column prints headers and footers, which pass through this method themselves and
        // leave their own band and object as current.
        curBand_ = band;
        report_->SetCurObject(band->Name());
        moved = true;
    }
    bool hasMerged = false;
    bool grew = false;
    double printedItselfGrowth = 0;
    const std::vector<TfrxComponent*> objects = band->Objects();
    for (size_t i = 0; i < objects.size(); ++i) {
        auto* object = As<TfrxReportComponent>(objects[i]);
        if (object == nullptr)
            continue;
        if (auto* subreport = As<TfrxSubreport>(object); subreport != nullptr && subreport->PrintOnParent())
            hasMerged = true;
        // From OriginalObjectsCount on the list holds the copies made by DoShowVBand, which carry
        // their data already. With 3 own objects and 10 cells, indexes 0 to 2 take data here and 3
        // to 12 are left alone.
        if (!(band == vMasterBand_ && int(i) >= band->OriginalObjectsCount)) {
            report_->SetCurObject(object->Name());
            // Called for hidden bands too, because FinishBand calls AfterPrint without looking at
            // visibility and the two must match.
            object->BeforePrint();
            if (band->Visible()) {
                FireBeforePrint(object);
                // An object without its data prints nothing, rather than
                // whatever its template held (a barcode's sample code).
                if (object->Visible() && !TakeObjectData(object)) {
                    object->SetVisible(false);
                    faulted_.push_back(object);
                }
            }
        }
        auto* stretcheable = As<TfrxStretcheable>(object);
        if (band->Visible() && object->Visible() && stretcheable != nullptr
            && stretcheable->StretchMode() != TfrxStretchMode::smDontStretch) {
            // Objects grow and never shrink: a memo of 30 that needs 50 becomes 50 with a
            // ShiftAmount of 20, while one that needs 20 stays at 30 with no shift.
            const double needed = stretcheable->CalcHeight();
            if (needed > stretcheable->Height()) {
                stretcheable->ShiftAmount = needed - stretcheable->Height();
                stretcheable->SetHeight(needed);
                grew = true;
            } else {
                stretcheable->ShiftAmount = 0;
            }
        } else if (stretcheable == nullptr && object->ShiftAmount > 0) {
            // An object that prints itself (a cross-tab) and took more room
            // than its own height says so; what lies below it moves down.
            grew = true;
            printedItselfGrowth = std::max(printedItselfGrowth, object->ShiftAmount);
        }
    }
    if (!band->Visible())
        return moved;
    // The shift waits until all heights are known, and comes before merged subreports are placed,
    // since those start at the shifted Top of their subreport object.
    if (grew)
        DoShift(band, 0);
    if (hasMerged)
        CheckSubReportsPrintOnParent(band);

    // The object list is read afresh, so merged subreport views count towards the height. Hidden
    // objects count as well.
    double lowest = 0;
    TfrxComponent* lowestObject = nullptr;
    for (TfrxComponent* object : band->Objects()) {
        if (object->Top() + object->Height() > lowest) {
            lowest = object->Top() + object->Height();
            lowestObject = object;
        }
    }
    if (lowestObject != nullptr && HasDotMatrixBottomLine(lowestObject))
        lowest += kDotMatrixLine;
    // A stretched band takes the lowest edge as its height, even if that makes it smaller.
    // Otherwise a band of 60 holding a cross-tab that took 40 more, with the lowest edge at 90,
    // becomes 100.
    if (band->Stretched())
        band->SetHeight(lowest);
    else if (printedItselfGrowth > 0)
        // A band that does not stretch still holds what printed itself in
        // it, or the next band would print over the grown part.
        band->SetHeight(std::max(band->Height() + printedItselfGrowth, lowest));
    report_->SetCurObject(band->Name());
    report_->DoNotifyEvent(band, band->OnAfterCalcHeight());
    // These objects are sized after the event, from the lowest edge found before it: with Top 10
    // and a lowest edge of 50 the object gets 40. A band height changed by the script does not
    // alter this.
    for (TfrxComponent* object : band->Objects()) {
        auto* stretcheable = As<TfrxStretcheable>(object);
        if (stretcheable != nullptr && stretcheable->StretchMode() == TfrxStretchMode::smMaxHeight)
            stretcheable->SetHeight(lowest - stretcheable->Top()
                                    - (HasDotMatrixBottomLine(stretcheable) ? kDotMatrixLine : 0));
    }
    return moved;
}

void TfrxEngine::PrepareShiftTree(TfrxBand* band)
{
    if (!band->ShiftChildren.empty())
        return;
    std::vector<std::pair<QString, TfrxReportComponent*>> keyed;
    for (TfrxComponent* c : band->Objects()) {
        if (auto* object = As<TfrxReportComponent>(c)) {
            object->ShiftChildren.clear();
            // The key is padded to a fixed width so that text order equals number order: unpadded,
            // "9.00" would sort after "10.00". Tops that agree to two decimals keep their order in
            // the band, thanks to the stable sort.
            keyed.emplace_back(QString::asprintf("%9.2f", object->Top()), object);
        }
    }
    if (keyed.empty())
        return;
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The band's own entry lies above everything, so the objects with
    // nothing over them become its children: the band's own shift list.
    std::vector<TShiftBox> boxes;
    boxes.reserve(keyed.size() + 1);
    boxes.push_back({0, band->Top() - 2, band->Width(), band->Top() - 1});
    for (const auto& [key, object] : keyed) {
        const double x = object->AbsLeft();
        const double y = object->AbsTop();
        boxes.push_back({x, y, x + object->Width(), y + object->Height()});
    }
    const std::vector<std::vector<int>> children = frxShiftChildren(boxes);
    // Box 0 is the band, so box index 1 stands for the first object in the sorted list.
    const auto objectAt = [&](int index) { return keyed[size_t(index) - 1].second; };
    for (size_t i = 1; i < boxes.size(); ++i)
        for (const int child : children[i])
            objectAt(int(i))->ShiftChildren.push_back(objectAt(child));
    std::vector<TfrxReportComponent*> top;
    for (const int child : children[0])
        top.push_back(objectAt(child));
    band->ShiftChildren = std::move(top);
}

// The amount is how far the parent moved; each level hands on that amount plus the object's own
// growth. If A grows by 20 and B below it by 5, the band starts with 0, A stays, B moves by 20 and
// whatever hangs below B moves by 25.
void TfrxEngine::DoShift(TfrxComponent* parent, double amount)
{
    auto* parentComponent = As<TfrxReportComponent>(parent);
    if (parentComponent == nullptr)
        return;
    const bool parentIsBand = As<TfrxBand>(parent) != nullptr;
    for (TfrxReportComponent* object : parentComponent->ShiftChildren) {
        auto* view = As<TfrxView>(object);
        // Objects that are not views have no shift mode and move with their parent.
        const TfrxShiftMode mode = view != nullptr ? view->ShiftMode() : TfrxShiftMode::smAlways;
        switch (mode) {
        case TfrxShiftMode::smAlways:
            object->SetTop(object->Top() + amount);
            DoShift(object, amount + object->ShiftAmount);
            break;
        // The object itself stays, but what lies below it still moves by the full amount.
        case TfrxShiftMode::smDontShift: DoShift(object, amount + object->ShiftAmount); break;
        case TfrxShiftMode::smWhenOverlapped: {
            const double parentBottom = parent->Top() + parent->Height();
            // Moves just far enough to clear the parent: with the parent's bottom at 60, an object
            // at 40 goes to 60 and passes on 20 plus its own growth, while one at 60 or lower
            // stays. Directly under the band there is nothing to clear, as the band encloses its
            // objects.
            if (parentIsBand || object->Top() >= parentBottom) {
                DoShift(object, object->ShiftAmount);
            } else {
                const double oldTop = object->Top();
                object->SetTop(parentBottom);
                DoShift(object, parentBottom - oldTop + object->ShiftAmount);
            }
            break;
        }
        }
        // Cleared once handed on, so a later visit to the same object does not count its growth
        // again.
        object->ShiftAmount = 0;
    }
}

// Closes what CalcBandHeight opened: after-print events, the return of state, and the removal of
// objects added for this one output. The band's own objects must stand first in their original
// order by now, because the added ones are told apart by index alone.
void TfrxEngine::FinishBand(TfrxBand* band)
{
    const std::vector<TfrxComponent*> objects = band->Objects();
    if (band->Visible()) {
        for (TfrxComponent* c : objects) {
            if (auto* object = As<TfrxReportComponent>(c)) {
                report_->SetCurObject(object->Name());
                FireAfterPrint(object);
            }
        }
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        // The cell copies of a wide band had no BeforePrint in CalcBandHeight, so they get no
        // AfterPrint.
        if (band == vMasterBand_ && int(i) >= band->OriginalObjectsCount)
            continue;
        if (auto* object = As<TfrxReportComponent>(objects[i]))
            object->AfterPrint();
    }
    RestoreFaulted(band);
    report_->SetCurObject(band->Name());
    FireAfterPrint(band);
    band->AfterPrint();
    if (FinalPass())
        band->DisposeFillMemo();
    // A count of -1 means nothing was added. With 3 own objects in a list of 13, indexes 12 down
    // to 3 are deleted, which frees vertical cells and merged views alike.
    if (band->OriginalObjectsCount != -1) {
        const std::vector<TfrxComponent*> now = band->Objects();
        for (size_t i = now.size(); i-- > size_t(std::max(band->OriginalObjectsCount, 0));)
            delete now[i];
        band->OriginalObjectsCount = -1;
    }
}

void TfrxEngine::CheckSuppress(TfrxBand* band)
{
    bool any = false;
    for (TfrxComponent* c : band->Objects()) {
        if (auto* memo = As<TfrxCustomMemoView>(c); memo != nullptr && memo->SuppressRepeated()) {
            memo->ResetSuppress();
            any = true;
        }
    }
    // A wide band stops here, since FinishBand would delete the cells already built for it.
    if (!any || band->HasVBands)
        return;
    // The band is closed and calculated a second time, because a memo that now shows its value may
    // need another height. The line counters are set back first so expressions give the same
    // numbers, and the second-call mark is on while the scripts repeat.
    FinishBand(band);
    SetCurLine(band->LineN);
    SetCurLineThrough(band->LineThrough);
    SetSecondScriptCall(true);
    const platform::TScopeExit reset([this] { SetSecondScriptCall(false); });
    CalcBandHeight(band);
}

// Prints the band in parts, one per column. Each pass puts what fits into the band, stores it,
// starts a new column and moves the remaining objects up by the space used. It ends when no object
// is left or the run is terminated.
void TfrxEngine::DrawSplit(TfrxBand* band)
{
    const std::vector<TfrxComponent*> all = band->Objects();
    std::vector<TfrxReportComponent*> toPrint;
    for (TfrxComponent* c : all) {
        auto* object = As<TfrxReportComponent>(c);
        // Subreports run later from CheckSubReports, and the fill memo is made anew for each part.
        if (object != nullptr && As<TfrxSubreport>(object) == nullptr && c != band->FillMemo())
            toPrint.push_back(object);
    }
    for (TfrxReportComponent* object : toPrint) {
        if (auto* stretcheable = As<TfrxStretcheable>(object)) {
            stretcheable->InitPart();
            // Height is overwritten with the size of each part, so SaveHeight holds what remains
            // to be printed.
            stretcheable->SaveHeight = stretcheable->Height();
        }
    }
    SetBandObjects(band, {});
    // The band starts at CurY, so this value is also the cut line in band coordinates: an object
    // fits when its bottom does not exceed it.
    double freeSpace = FreeSpace();
    std::vector<TfrxReportComponent*> shifted;
    auto shiftBelow = [&](TfrxReportComponent* object, double amount) {
        const double bottom = object->Top() + object->Height();
        for (TfrxReportComponent* other : toPrint) {
            if (other == object || std::find(shifted.begin(), shifted.end(), other) != shifted.end())
                continue;
            // Moves objects that lie below and share some width. Edges that merely touch do not
            // count: for an object from 0 to 100, a neighbour starting at 100 stays. The shifted
            // list limits each object to one move per pass.
            if (other->Top() >= bottom && object->Left() + object->Width() - other->Left() > 0.0001
                && other->Left() + other->Width() - object->Left() > 0.0001) {
                other->SetTop(other->Top() + amount);
                shifted.push_back(other);
            }
        }
    };
    // A part that prints nothing on a fresh page would print nothing on the
    // next one either: the second such pass cuts what does not fit.
    int idlePasses = 0;
    while (!toPrint.empty()) {
        shifted.clear();
        PumpMessages();
        if (Terminated())
            break;
        const size_t countBefore = toPrint.size();
        bool progress = false;
        std::vector<TfrxComponent*> part;
        for (size_t i = 0; i < toPrint.size();) {
            TfrxReportComponent* object = toPrint[i];
            double h = object->Height();
            bool fits = freeSpace >= object->Top() + h;
            double spare = 0;
            auto* stretcheable = As<TfrxStretcheable>(object);
            if (stretcheable != nullptr) {
                stretcheable->SavedTop = stretcheable->Top();
                if (stretcheable->Top() < freeSpace) {
                    // The object gets the room down to the cut line and prints into it; DrawPart
                    // answers how much of that room stayed unused. It is finished when no data
                    // remains for a further part.
                    stretcheable->SetHeight(freeSpace - stretcheable->Top());
                    spare = stretcheable->DrawPart();
                    h = stretcheable->SaveHeight;
                    fits = !stretcheable->HasNextDataPart(freeSpace);
                }
            }
            if (fits) {
                object->SetHeight(h);
                part.push_back(object);
                toPrint.erase(toPrint.begin() + std::ptrdiff_t(i));
                // The index stays, because erasing has brought the next object to this position.
                continue;
            }
            if (stretcheable != nullptr && stretcheable->Top() < freeSpace) {
                shiftBelow(stretcheable, spare);
                // All of the room came back unused, so nothing was printed. The object goes to the
                // cut line at full height, which becomes Top 0 in the next column; after an idle
                // pass it is output here regardless.
                if (std::abs(spare - stretcheable->Height()) < 0.0001 && idlePasses < 1) {
                    stretcheable->SetTop(freeSpace);
                    stretcheable->SetHeight(stretcheable->SaveHeight);
                } else {
                    part.push_back(stretcheable);
                    // With 200 left, a part 80 high and 5 of it unused, 125 remain. The object
                    // stays in the list, so the progress flag is what tells this pass from an idle
                    // one.
                    stretcheable->SaveHeight = stretcheable->SaveHeight - stretcheable->Height() + spare;
                    progress = true;
                }
            } else if (object->Height() > PageHeight() - FooterHeight() || idlePasses >= 1) {
                // Too tall for any column, or already passed over once: it is placed where it
                // stands and leaves the list, which guarantees that the loop ends.
                part.push_back(object);
                toPrint.erase(toPrint.begin() + std::ptrdiff_t(i));
                continue;
            } else if (object->Top() < freeSpace) {
                // An object crossing the cut line is not divided. With the line at 100 and Top 90
                // it moves down by 10, takes the objects below it along, and starts the next
                // column at 0.
                shiftBelow(object, freeSpace - object->Top());
                object->SetTop(freeSpace);
            }
            ++i;
        }
        SetBandObjects(band, part);
        double height = 0;
        for (TfrxComponent* object : part)
            height = std::max(height, object->Top() + object->Height());
        band->SetHeight(height);
        // The full height is known with the last part alone, so bottom alignment and maximum
        // height are settled here.
        if (toPrint.empty()) {
            for (TfrxComponent* object : part) {
                if (auto* view = As<TfrxView>(object); view != nullptr && view->Align() == TfrxAlign::baBottom)
                    view->SetTop(height - view->Height());
                if (auto* stretcheable = As<TfrxStretcheable>(object);
                    stretcheable != nullptr && stretcheable->StretchMode() == TfrxStretchMode::smMaxHeight)
                    stretcheable->SetHeight(height - stretcheable->Top());
            }
        }
        if (FinalPass())
            band->CreateFillMemo();
        band->SetLeft(CurX());
        band->SetTop(CurY());
        PreviewPages()->AddObject(band);
        SetCurY(CurY() + band->Height());
        curBand_ = band;
        const bool madeProgress = progress || toPrint.size() != countBefore;
        idlePasses = madeProgress ? 0 : idlePasses + 1;
        if (!toPrint.empty())
            NewColumn();
        SetBandObjects(band, {});
        for (TfrxReportComponent* object : toPrint) {
            // Changes to the coordinates of the next column: an object at 130 with the cut line at
            // 100 lands at 30.
            object->SetTop(object->Top() - freeSpace);
            if (auto* stretcheable = As<TfrxStretcheable>(object)) {
                // If the pass printed nothing, stretching objects return to the top they had
                // before it, as if the band had moved on whole. A partly printed one ends above
                // the column, for example at 20 - 100 = -80, and is raised to 0.
                if (!madeProgress)
                    stretcheable->SetTop(stretcheable->SavedTop);
                stretcheable->SetTop(std::max(0.0, stretcheable->Top()));
                stretcheable->SetHeight(stretcheable->SaveHeight);
            }
        }
        freeSpace = FreeSpace();
    }
    // Puts back all objects in their first order, also after a termination; FinishBand and the
    // next record depend on it.
    SetBandObjects(band, all);
}

// --- subreports --------------------------------------------------------------

void TfrxEngine::RunSubReportPage(TfrxReportPage* page)
{
    if (page == nullptr)
        return;
    // Stops a page from containing itself, directly or through others: if A holds B and B holds A,
    // the inner A is refused with an error line and the rest of the build continues. page_ is
    // tested separately because it is not in the running list.
    if (page == page_ || std::find(runningSubPages_.begin(), runningSubPages_.end(), page) != runningSubPages_.end()) {
        report_->Errors().append(page->Name() + QStringLiteral(": a subreport cannot print the page that holds it"));
        return;
    }
    runningSubPages_.push_back(page);
    const platform::TScopeExit pop([this] { runningSubPages_.pop_back(); });
    RunDataLoop(page);
}

// Runs the subreports that print beside one another. Each starts from the same saved page and
// column, and afterwards output continues where the one that reached furthest ended.
void TfrxEngine::CheckSubReports(TfrxBand* band)
{
    const std::vector<TfrxComponent*>& children = band->Objects();
    if (std::none_of(children.begin(), children.end(), [](TfrxComponent* c) { return As<TfrxSubreport>(c) != nullptr; }))
        return;
    TfrxCustomPreviewPages* store = PreviewPages();
    const double savedX = CurX();
    const double savedPageX = pageCurX_;
    const int savedPage = store->CurPage();
    const int savedColumn = CurColumn();
    const double savedY = CurY();
    bool ran = false;
    int bestPage = 0;
    int bestColumn = 0;
    double bestY = 0;
    const std::vector<TfrxComponent*> objects = band->Objects();
    for (TfrxComponent* c : objects) {
        auto* subreport = As<TfrxSubreport>(c);
        if (subreport == nullptr || !subreport->Visible() || subreport->PrintOnParent())
            continue;
        store->SetCurPage(savedPage);
        SetCurColumn(savedColumn);
        pageCurX_ = savedPageX + subreport->Left();
        SetCurX(savedX + subreport->Left());
        // CurY is already below the band. With CurY 160, a band height of 60 and a subreport Top
        // of 10, printing starts at 110.
        SetCurY(savedY - band->StretchedHeight + subreport->Top());
        RunSubReportPage(As<TfrxReportPage>(subreport->SubPage()));
        const int endPage = store->CurPage();
        // Page counts before column and column before Y: an end on page 3 at 40 lies further than
        // one on page 2 at 900.
        if (!ran || endPage > bestPage || (endPage == bestPage && CurColumn() > bestColumn)
            || (endPage == bestPage && CurColumn() == bestColumn && CurY() > bestY)) {
            bestPage = endPage;
            bestColumn = CurColumn();
            bestY = CurY();
        }
        ran = true;
    }
    if (!ran)
        return;
    store->SetCurPage(bestPage);
    SetCurColumn(bestColumn);
    // The horizontal position is rebuilt from the column reached, since the furthest subreport may
    // have ended in a different column from the one the band was in.
    SetCurX(savedPageX + (bestColumn > 1 ? ColumnOffset(bestColumn) : 0));
    SetCurY(bestY);
    pageCurX_ = savedPageX;
}

void TfrxEngine::CheckSubReportsPrintOnParent(TfrxBand* band)
{
    if (outputTo_ != nullptr)
        return;
    // The target owns the copied bands until the end of this method, so views that are to survive
    // must be given to the band before then.
    const std::unique_ptr<TfrxNullBand> target = std::make_unique<TfrxNullBand>(nullptr);
    outputTo_ = target.get();
    // Marks where the band's own objects end, so FinishBand can delete the merged ones after this
    // output.
    band->OriginalObjectsCount = int(band->Objects().size());
    {
        const platform::TScopeExit reset([this] { outputTo_ = nullptr; });
        const double savedX = CurX();
        const double savedY = CurY();
        const double savedPageX = pageCurX_;
        const std::vector<TfrxComponent*> objects = band->Objects();
        for (TfrxComponent* c : objects) {
            auto* subreport = As<TfrxSubreport>(c);
            if (subreport == nullptr || !subreport->Visible() || !subreport->PrintOnParent())
                continue;
            pageCurX_ = savedPageX + subreport->Left();
            // Positions inside the target are relative to the band, so the subreport's own Left
            // and Top are the starting point.
            SetCurX(subreport->Left());
            SetCurY(subreport->Top());
            const bool savedKeepFooter = keepFooter_;
            RunSubReportPage(As<TfrxReportPage>(subreport->SubPage()));
            keepFooter_ = savedKeepFooter;
        }
        SetCurX(savedX);
        SetCurY(savedY);
        pageCurX_ = savedPageX;
    }
    struct TMerged {
        TfrxView* View;
        double Left, Top;
    };
    std::vector<TMerged> merged;
    for (TfrxComponent* c : target->AllObjects()) {
        // All absolute positions are read before any view changes its parent, as its place inside
        // the copied band is lost with the move.
        if (auto* view = As<TfrxView>(c); view != nullptr && As<TfrxSubreport>(view) == nullptr)
            merged.push_back({view, view->AbsLeft(), view->AbsTop()});
    }
    for (const TMerged& m : merged) {
        m.View->SetLeft(m.Left);
        m.View->SetTop(m.Top);
        // Switched off before the parent changes, so the view keeps its own font and does not take
        // that of the band.
        m.View->SetParentFont(false);
        m.View->SetParent(band);
        if (auto* stretcheable = As<TfrxStretcheable>(m.View))
            stretcheable->SetStretchMode(TfrxStretchMode::smDontStretch);
    }
}

// --- vertical bands ----------------------------------------------------------

void TfrxEngine::BuildVBands(TfrxBand* band)
{
    TfrxCustomPreviewPages* store = PreviewPages();
    vMasterBand_ = band;
    // Copies appended from here on are cells, and FinishBand deletes them after the output.
    band->OriginalObjectsCount = int(band->Objects().size());
    band->SetAllowSplit(false);
    const int savedPage = store->CurPage();
    vHeaderList_.clear();
    // The list holds the object index at which each page starts, with the total as its end. The
    // values 0, 12, 20 mean two slices, 0 to 11 and 12 to 19.
    vPageList_.assign(1, 0);
    SetCurVColumn(0);
    auto* page = As<TfrxReportPage>(band->Page());
    if (page != nullptr)
        RunVDataLoop(page->VSubBands);
    vPageList_.push_back(int(band->Objects().size()));
    // Cells that ran past the page width moved the store to later pages; the band itself starts on
    // this one.
    store->SetCurPage(savedPage);
}

void TfrxEngine::DoShowVBand(TfrxBand* band)
{
    TfrxCustomPreviewPages* store = PreviewPages();
    if (IsDataBand(band))
        SetCurVColumn(CurVColumn() + 1);
    const bool isFooter = As<TfrxFooter>(band) != nullptr || As<TfrxGroupFooter>(band) != nullptr;
    // A footer is its own current band, while the other vertical bands stand for the horizontal
    // band they fill.
    curBand_ = isFooter ? band : vMasterBand_;
    report_->SetCurObject(band->Name());
    band->BeforePrint();
    FireBeforePrint(band);
    if (band->Visible() && vMasterBand_ != nullptr) {
        // Page widths come from millimetres: a column that ends on the edge
        // fits, whatever the last bits of the conversion say.
        if (CurX() + band->Width() > PageWidth() + 0.0001) {
            // An endless page grows by the width of the band, so no new slice begins.
            if (page_->EndlessWidth()) {
                SetPageWidth(PageWidth() + band->Width());
            } else {
                // A following page that exists already is used again before a new one is added.
                if (store->CurPage() < store->Count() - 1)
                    store->SetCurPage(store->CurPage() + 1);
                else
                    store->AddPage(page_);
                SetCurX(0);
                // The break is noted before the headers are shown, so their cells belong to the
                // new slice. The header list is copied because showing a header comes back into
                // this method.
                vPageList_.push_back(int(vMasterBand_->Objects().size()));
                const std::vector<TfrxBand*> headers = vHeaderList_;
                for (TfrxBand* header : headers)
                    ShowBand(header);
            }
        }
        const std::vector<TfrxComponent*> objects = band->Objects();
        for (TfrxComponent* c : objects) {
            auto* cell = As<TfrxReportComponent>(c);
            // A vertical band holds cells for several horizontal bands; those that belong to the
            // band being built are taken.
            if (cell == nullptr || cell->FOriginalBand != vMasterBand_)
                continue;
            report_->SetCurObject(cell->Name());
            cell->BeforePrint();
            FireBeforePrint(cell);
            if (!TakeObjectData(cell)) {
                cell->AfterPrint();
                continue;
            }
            // The cell serves every record, so the value just taken is fixed in a copy, placed
            // CurX to the right. AfterPrint follows the copying, so the copy gets the state of
            // this record.
            auto* copy = static_cast<TfrxComponent*>(cell->ClassInfo().CreateComponent(vMasterBand_));
            copy->Assign(cell);
            copy->SetParent(vMasterBand_);
            copy->FAliasName = cell->FAliasName;
            copy->FOriginalComponent = cell->FOriginalComponent;
            copy->SetLeft(copy->Left() + CurX());
            cell->AfterPrint();
        }
        SetCurX(CurX() + band->Width());
    }
    report_->SetCurObject(band->Name());
    FireAfterPrint(band);
    band->AfterPrint();
    // Values are collected per vertical column, while footers clear their totals once printed.
    if (IsDataBand(band) && vMasterBand_ != nullptr)
        aggregates_->AddValue(vMasterBand_, CurVColumn());
    else if (isFooter)
        aggregates_->Reset(band);
}

void TfrxEngine::ShowWideBand(TfrxBand* band, double savedCurX)
{
    TfrxCustomPreviewPages* store = PreviewPages();
    const int savedPage = store->CurPage();
    const double savedY = CurY();
    store->SetAddPageAction(apWriteOver);
    const std::vector<TfrxComponent*> objects = band->Objects();
    // Gives the band all its objects back and returns to the first page and the band's top; DoShow
    // adds the height to CurY afterwards and FinishBand needs the full list.
    const platform::TScopeExit restore([&] {
        SetBandObjects(band, objects);
        store->SetCurPage(savedPage);
        SetCurY(savedY);
        SetCurX(savedCurX);
        store->SetAddPageAction(apAdd);
    });
    const size_t slices = vPageList_.size() - 1;
    for (size_t k = 0; k < slices; ++k) {
        // Scripts may have changed the list since the indexes were noted, so they are held inside
        // it and a slice never ends before it starts.
        const int from = std::clamp(vPageList_[k], 0, int(objects.size()));
        const int to = std::clamp(vPageList_[k + 1], from, int(objects.size()));
        SetBandObjects(band, std::vector<TfrxComponent*>(objects.begin() + from, objects.begin() + to));
        store->AddObject(band);
        if (k + 1 < slices) {
            // Headers are held back on this page change, and CurY returns to the same height, so
            // the slices line up when the pages are laid side by side.
            dontShowHeaders_ = true;
            const platform::TScopeExit reset([this] { dontShowHeaders_ = false; });
            NewPage();
            SetCurY(savedY);
        } else if (slices > 1) {
            // Between slices NewPage makes the change; after the last of several slices the page
            // reached is ended here. A single slice leaves its page open for the next band.
            EndPage();
        }
    }
}

} // namespace vizadivive
