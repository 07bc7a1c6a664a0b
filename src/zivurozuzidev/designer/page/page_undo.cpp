#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/page/page_order.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_replay.h"
#include "zivurozuzidev/designer/window/page_tabs.h"

#include <QHash>
#include <QSet>
#include <algorithm>

// The page editor's undo and redo: steps name objects by their designer
// identifiers, deletions and edits keep the objects' design records.
namespace zivurozuzidev {

namespace {

// Where deleted objects stood in the page's list, so that undoing the
// deletion puts them back in their drawing order. An insertion whose
// command made the pages of its sub-reports (MadePages: the palette's new
// sub-report) takes them away when undone, and the deletion that undoing
// wrote keeps them in Pages to put back. Any other insertion (the undo of
// a Delete or Cut, which left the pages) leaves the pages when replayed.
class TRMUndoPlaces : public TRMRemovedPages {
public:
    std::vector<int> Places;
    bool MadePages = false;
};

// The step's extra record, made when it has none yet.
TRMUndoPlaces& PlacesOf(TRMUndoRec& rec)
{
    if (auto* places = dynamic_cast<TRMUndoPlaces*>(rec.AddObj.get()))
        return *places;
    auto made = std::make_unique<TRMUndoPlaces>();
    TRMUndoPlaces& places = *made;
    rec.AddObj = std::move(made);
    return places;
}

bool UndoSwitchedOff()
{
    const TRMDesigner* component = RMActiveDesignerComponent();
    return component != nullptr && !component->UseUndoRedo();
}

TRMView* FindByID(TRMCustomPage& page, qint32 id)
{
    for (int i = 0; i < page.Count(); ++i)
        if (auto* view = dynamic_cast<TRMView*>(page.Objects(i)); view != nullptr && view->ObjectID == id)
            return view;
    return nullptr;
}

int IndexOn(const TRMCustomPage& page, const TRMCustomView* view)
{
    for (int i = 0; i < page.Count(); ++i)
        if (page.Objects(i) == view)
            return i;
    return -1;
}

// Each object's place in the page's list, found in one walk: looking up
// thousands of pasted objects one by one walked the list for each.
QHash<const TRMCustomView*, int> PlacesOnPage(const TRMCustomPage& page)
{
    QHash<const TRMCustomView*, int> places;
    places.reserve(page.Count());
    for (int i = 0; i < page.Count(); ++i)
        places.insert(page.Objects(i), i);
    return places;
}

std::vector<TRMView*> ZOrderObjects(TRMCustomPage& page)
{
    std::vector<TRMView*> objects;
    for (int i = 0; i < page.Count(); ++i)
        if (auto* view = dynamic_cast<TRMView*>(page.Objects(i)); view != nullptr && !view->IsExcludedFromUndo())
            objects.push_back(view);
    return objects;
}

} // namespace

void TRMReportPageEditor::Editor_AddUndoAction(TRMUndoAction action)
{
    if (FDesignerForm->Page == nullptr)
        return;
    const TRMSelectionHold hold(*FDesignerForm);
    const std::vector<TRMView*> all = FDesignerForm->Objects();
    const std::vector<TRMView*>& selected = hold.Selected();
    if (action == rmacEdit)
        NoteBandPlaces(all, selected);
    if (UndoSwitchedOff())
        return;
    std::vector<TRMView*> objects;
    if (action == rmacZOrder) {
        objects = ZOrderObjects(*FDesignerForm->Page);
    } else {
        objects = selected;
        // A band's objects move with it, whichever way the band is changed:
        // its step holds them too, so that undoing it puts them back.
        if (action == rmacEdit)
            for (TRMView* view : selected)
                if (view->IsBand())
                    for (TRMView* inside : RMObjectsInsideBand(all, *view))
                        objects.push_back(inside);
    }
    AddUndoStep(action, objects);
}

void TRMReportPageEditor::AddUndoStep(TRMUndoAction action, const std::vector<TRMView*>& objects)
{
    if (UndoSwitchedOff() || FDesignerForm->Page == nullptr)
        return;
    FDesignerForm->ClearRedoBuffer();
    // A sub-object is recorded through the object that owns it, whose record
    // holds all of its sub-objects: a resized template and the others its
    // owner resized along come back together. Objects a deletion leaves on
    // the page (sub-objects go only with their owner) are not named by its
    // step.
    const std::vector<TRMView*> all = FDesignerForm->Objects();
    std::vector<TRMView*> kept;
    QSet<const TRMView*> named;
    for (TRMView* view : objects) {
        if (action == rmacDelete && (view->HasRestriction(rmrtDontDelete) || view->IsSubObject()))
            continue;
        if (view->IsSubObject())
            for (TRMView* owner : all)
                if (owner != view && owner->OwnsSubObject(*view)) {
                    view = owner;
                    break;
                }
        if (!named.contains(view)) {
            named.insert(view);
            kept.push_back(view);
        }
    }
    if (!kept.empty())
        AddAction(FDesignerForm->UndoBuffer, action, kept);
}

void TRMReportPageEditor::AddAction(TRMUndoBuffer& buffer, TRMUndoAction action, const std::vector<TRMView*>& objects)
{
    if (FUndoBusy)
        return;
    FUndoBusy = true;
    TRMUndoRec rec;
    rec.Action = action;
    rec.Page = FDesignerForm->FCurPage;
    if (action == rmacDelete || action == rmacEdit) {
        for (TRMView* view : objects)
            view->StreamMode = TRMStreamMode::rmsmDesigning;
        RMSaveViewsToUndo(rec, objects);
        if (action == rmacDelete && FDesignerForm->Page != nullptr) {
            auto places = std::make_unique<TRMUndoPlaces>();
            const QHash<const TRMCustomView*, int> onPage = PlacesOnPage(*FDesignerForm->Page);
            for (const TRMView* view : objects)
                places->Places.push_back(onPage.value(view, -1));
            rec.AddObj = std::move(places);
        }
    } else {
        for (const TRMView* view : objects)
            rec.ObjectIDs.push_back(view->ObjectID);
    }
    buffer.Add(std::move(rec));
    FUndoBusy = false;
    FDesignerForm->SetModified(true);
}

void TRMReportPageEditor::NoteLastStepMadePages(const TRMView& sub)
{
    // With undo off no step was recorded: an older insertion is not marked.
    TRMUndoBuffer& buffer = FDesignerForm->UndoBuffer;
    if (buffer.Length() == 0 || buffer.Last().Action != rmacInsert)
        return;
    const std::vector<qint32>& ids = buffer.Last().ObjectIDs;
    if (std::find(ids.begin(), ids.end(), sub.ObjectID) != ids.end())
        PlacesOf(buffer.Last()).MadePages = true;
}

void TRMReportPageEditor::NoteBandPlaces(const std::vector<TRMView*>& objects,
                                         const std::vector<TRMView*>& candidates)
{
    FBandPlaces.clear();
    for (TRMView* band : candidates) {
        if (!band->Selected || !band->IsBand())
            continue;
        TRMBandPlace place{band->ObjectID, band->nmLeft(), band->nmTop(), {}};
        for (const TRMView* inside : RMObjectsInsideBand(objects, *band))
            place.Inside.push_back(inside->ObjectID);
        FBandPlaces.push_back(std::move(place));
    }
}

void TRMReportPageEditor::MoveBandContents()
{
    TRMCustomPage* page = FDesignerForm->Page;
    if (page == nullptr)
        return;
    for (TRMBandPlace& place : FBandPlaces) {
        TRMView* band = FindByID(*page, place.BandID);
        if (band == nullptr || !band->IsBand())
            continue;
        const qint32 dy = band->nmTop() - place.Top;
        // Only the bands that stand anywhere across the page move sideways.
        const auto* kind = dynamic_cast<const TRMCustomBandView*>(band);
        const bool across = band->IsCrossBand() || (kind != nullptr && kind->BandType() == TRMBandType::rmbtOverlay);
        const qint32 dx = across ? band->nmLeft() - place.Left : 0;
        place.Top = band->nmTop();
        place.Left = band->nmLeft();
        if (dx == 0 && dy == 0)
            continue;
        for (const qint32 id : place.Inside) {
            TRMView* view = FindByID(*page, id);
            // A protected object keeps its place in the band too.
            if (view == nullptr || view == band || view->Selected)
                continue;
            view->SetnmLeft(view->nmLeft() + dx);
            view->SetnmTop(view->nmTop() + dy);
        }
    }
}

void TRMReportPageEditor::Editor_BtnUndoClick(platform::TObject*)
{
    if (RunScriptCommand(TRMScriptCommand::Undo))
        return;
    if (FDesignerForm->FTab1 != nullptr && FDesignerForm->FTab1->currentIndex() > 0 &&
        FDesignerForm->UndoBuffer.Length() > 0)
        Undo(FDesignerForm->UndoBuffer);
}

void TRMReportPageEditor::Editor_BtnRedoClick(platform::TObject*)
{
    if (RunScriptCommand(TRMScriptCommand::Redo))
        return;
    if (FDesignerForm->FTab1 != nullptr && FDesignerForm->FTab1->currentIndex() > 0 &&
        FDesignerForm->RedoBuffer.Length() > 0)
        Undo(FDesignerForm->RedoBuffer);
}

void TRMReportPageEditor::Undo(TRMUndoBuffer& buffer)
{
    if (UndoSwitchedOff() || buffer.Length() == 0)
        return;
    TRMDesignerForm* designer = FDesignerForm;
    TRMUndoBuffer& other = &buffer == &designer->UndoBuffer ? designer->RedoBuffer : designer->UndoBuffer;
    // A step of another page is replayed on its page, so that the button
    // always does what it shows; the switch may free this editor, so it
    // comes after this command.
    if (buffer.Last().Page != designer->FCurPage) {
        RMReplayStepOnItsPage(*designer, &buffer == &designer->UndoBuffer);
        return;
    }
    TRMCustomPage* page = designer->Page;
    if (page == nullptr)
        return;
    FWorkSpace->ForgetCurrentView();
    TRMUndoRec rec = buffer.TakeLast();
    // The first object of the page with each identifier.
    const auto byIDs = [&] {
        QHash<qint32, TRMView*> byID;
        byID.reserve(page->Count());
        for (int i = page->Count() - 1; i >= 0; --i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                byID.insert(view->ObjectID, view);
        return byID;
    };
    const auto named = [&] {
        const QHash<qint32, TRMView*> byID = byIDs();
        std::vector<TRMView*> objects;
        for (const qint32 id : rec.ObjectIDs)
            if (TRMView* view = byID.value(id))
                objects.push_back(view);
        return objects;
    };
    switch (rec.Action) {
    case rmacInsert: {
        const std::vector<TRMView*> objects = named();
        const int steps = other.Length();
        AddAction(other, rmacDelete, objects);
        // A sub-report whose insertion made its page takes the page along,
        // the last first so that the others keep their places.
        const auto* own = dynamic_cast<const TRMUndoPlaces*>(rec.AddObj.get());
        std::vector<int> madePages;
        if (own != nullptr && own->MadePages)
            for (TRMView* view : objects)
                if (const auto* sub = dynamic_cast<const TRMSubReportView*>(view))
                    madePages.push_back(sub->SubPage);
        // The last placed goes first, so that no deletion shifts the list
        // behind it. An owner freed first may have taken others off the
        // list with it, so a place that no longer holds its object is
        // looked for again.
        std::vector<std::pair<int, TRMView*>> going;
        const QHash<const TRMCustomView*, int> onPage = PlacesOnPage(*page);
        for (TRMView* view : objects)
            going.emplace_back(onPage.value(view, -1), view);
        std::stable_sort(going.begin(), going.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [place, view] : going)
            page->Delete(place >= 0 && place < page->Count() && page->Objects(place) == view ? place
                                                                                            : IndexOn(*page, view));
        std::sort(madePages.rbegin(), madePages.rend());
        auto* places = other.Length() > steps ? dynamic_cast<TRMUndoPlaces*>(other.Last().AddObj.get()) : nullptr;
        for (const int index : madePages)
            if (places != nullptr)
                if (std::unique_ptr<TRMRemovedPage> removed = RMTakePageAway(*designer, index))
                    places->Pages.push_back(std::move(removed));
        break;
    }
    case rmacDelete: {
        const std::vector<TRMView*> restored = RMRestoreViewsFromUndo(rec, *page);
        if (const auto* places = dynamic_cast<const TRMUndoPlaces*>(rec.AddObj.get());
            places != nullptr && places->Places.size() == restored.size()) {
            // Back into their places: the lowest place first, so that every
            // later place counts the objects already back.
            std::vector<std::pair<int, TRMView*>> back;
            for (size_t i = 0; i < restored.size(); ++i)
                back.emplace_back(places->Places[i], restored[i]);
            std::sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // The objects that stayed fill the places between, in their order:
            // merged in one walk, as thousands of restored objects each
            // inserted into the list would shift it thousands of times.
            const QSet<const TRMCustomView*> isRestored(restored.begin(), restored.end());
            std::vector<TRMCustomView*> stayed;
            for (int i = 0; i < page->Count(); ++i)
                if (!isRestored.contains(page->Objects(i)))
                    stayed.push_back(page->Objects(i));
            std::vector<TRMCustomView*> order;
            order.reserve(size_t(page->Count()));
            auto next = stayed.begin();
            for (const auto& [place, view] : back) {
                for (; next != stayed.end() && int(order.size()) < place; ++next)
                    order.push_back(*next);
                order.push_back(view);
            }
            order.insert(order.end(), next, stayed.end());
            RMReorderPageObjects(*page, order);
        }
        if (std::any_of(restored.begin(), restored.end(), [](const TRMView* view) { return view->IsBand(); }))
            SendBandsToDown();
        // The pages come back after their sub-reports, which show them after
        // the last page until then: putting a page back renumbers them.
        bool pagesBack = false;
        if (const auto* places = dynamic_cast<const TRMUndoPlaces*>(rec.AddObj.get()))
            for (auto it = places->Pages.rbegin(); it != places->Pages.rend(); ++it) {
                RMPutPageBack(*designer, **it);
                pagesBack = true;
            }
        const int steps = other.Length();
        AddAction(other, rmacInsert, restored);
        // Redone, the insertion made those pages again: undone once more it
        // takes them away again.
        if (pagesBack && other.Length() > steps)
            PlacesOf(other.Last()).MadePages = true;
        break;
    }
    case rmacEdit: {
        const std::vector<TRMView*> now = named();
        AddAction(other, rmacEdit, now);
        if (rec.Stream) {
            platform::TMemoryStream& stream = *rec.Stream;
            stream.SetPosition(0);
            const qint32 count = RMReadInt32(stream);
            if (count < 0 || size_t(count) != rec.ObjectIDs.size())
                throw platform::EReadError(QStringLiteral("撤销记录已损坏"));
            // Found through one index of the page, made again only when an
            // object read (a cross-tab making its templates anew) changed
            // what the page holds.
            QHash<qint32, TRMView*> byID = byIDs();
            quint64 indexed = page->ObjectsStamp();
            for (qint32 i = 0; i < count; ++i) {
                const int type = RMReadByte(stream);
                const QString className = RMReadString(stream);
                if (page->ObjectsStamp() != indexed) {
                    byID = byIDs();
                    indexed = page->ObjectsStamp();
                }
                TRMView* view = byID.value(rec.ObjectIDs[size_t(i)]);
                if (view == nullptr) {
                    // The object has left the page since: its record is
                    // read past.
                    std::unique_ptr<TRMView> gone = RMCreateObject(type, className);
                    if (!gone)
                        throw platform::EReadError(QStringLiteral("撤销记录已损坏"));
                    gone->StreamMode = TRMStreamMode::rmsmDesigning;
                    gone->LoadFromStream(stream);
                    continue;
                }
                view->NeedCreateName = false;
                view->StreamMode = TRMStreamMode::rmsmDesigning;
                view->LoadFromStream(stream);
                view->ObjectID = rec.ObjectIDs[size_t(i)];
                RMFollowSubPage(rec, *view);
            }
        }
        break;
    }
    case rmacZOrder: {
        AddAction(other, rmacZOrder, ZOrderObjects(*page));
        const std::vector<TRMView*> objects = named();
        RMReorderPageObjects(*page, std::vector<TRMCustomView*>(objects.begin(), objects.end()));
        break;
    }
    default:
        break;
    }
    RMReleaseAction(rec);
    designer->SetModified(true);
    designer->ResetSelection();
    designer->RedrawPage();
}

} // namespace zivurozuzidev
