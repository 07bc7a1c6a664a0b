/*
 * Keeps the objects of a page, finds objects and pages by name, and holds report settings and the
 * process-wide function libraries. A page owns its objects and enters them in the index of its
 * report, if it has one, when they are added, and takes them out when they leave. The index holds
 * plain pointers and reads names through them, so an object must be taken out while it is alive
 * and a name change must go through Rename. Settings copy their values on assignment, and a
 * function library answers calls by a name's position in its list.
 */
#include "zivurozuzidev/core/model/report_parts.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/names.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/process_object.h"
#include "zivurozuzidev/core/model/report.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

namespace zivurozuzidev {

// --- pages -------------------------------------------------------------------

const platform::TClassInfo& TRMCustomPage::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCustomPage>;
    // Built on the first call and then shared; C++ guarantees that a local static is initialised
    // once even when several threads arrive together.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomPage"), TRMPersistent::StaticClassInfo(),
        {
            P::Bool("Visible", &TRMCustomPage::Visible, &TRMCustomPage::SetVisible).Default(true),
        });
    return info;
}

namespace {

quint64 NextObjectsStamp()
{
    // One counter serves all pages, so no two changes share a stamp, not even on different pages
    // or on a new page at a freed page's address. The first stamp is 1. Relaxed order is enough,
    // as only the uniqueness of the number matters.
    static std::atomic<quint64> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

TRMCustomPage::TRMCustomPage(TRMReport* report) : report_(report), objectsStamp_(NextObjectsStamp()) {}

void TRMCustomPage::ObjectsChanged()
{
    // Must follow every change of objects_: anyone who has kept the earlier stamp can tell from it
    // that the list is no longer the same.
    objectsStamp_ = NextObjectsStamp();
}

TRMCustomPage::~TRMCustomPage()
{
    // Cleared explicitly so that the report's index drops its pointers before the objects are
    // freed. The report must therefore still exist when its pages go.
    Clear();
}

TRMCustomView* TRMCustomPage::AddObject(std::unique_ptr<TRMCustomView> object)
{
    // The object must not be null. It is in the list and the index before PlacedOnPage runs, so
    // whatever that call looks up already finds it. A name that is already taken is accepted; the
    // index keeps both.
    objects_.push_back(std::move(object));
    ObjectsChanged();
    TRMCustomView* view = objects_.back().get();
    if (report_ != nullptr)
        report_->ObjectIndex().Add(view);
    view->PlacedOnPage(this);
    return view;
}

std::unique_ptr<TRMCustomView> TRMCustomPage::ReleaseObject(TRMCustomView* object)
{
    // From the end: what goes first is mostly what came last (a cross-tab
    // frees each printed row's cells as soon as the row is on the page,
    // behind its thousands of header copies).
    const auto found =
        std::find_if(objects_.rbegin(), objects_.rend(), [object](const auto& held) { return held.get() == object; });
    if (found == objects_.rend())
        return nullptr;
    std::unique_ptr<TRMCustomView> released = std::move(*found);
    // A reverse iterator's base lies one element further on, hence the step: in A, B, C with B
    // found, found.base() is C and std::next(found).base() is B.
    objects_.erase(std::next(found).base());
    ObjectsChanged();
    if (report_ != nullptr)
        report_->ObjectIndex().Remove(object);
    object->PlacedOnPage(nullptr);
    return released;
}

int TRMCustomPage::IndexOf(const QString& objectName) const
{
    for (size_t i = 0; i < objects_.size(); ++i)
        if (platform::SameName(objects_[i]->Name(), objectName))
            return int(i);
    return -1;
}

TRMCustomView* TRMCustomPage::FindObject(const QString& objectName) const
{
    // Unnamed objects may be on the page, and searching for an empty name could return the first
    // of them.
    if (objectName.isEmpty())
        return nullptr;
    const int index = IndexOf(objectName);
    return index >= 0 ? objects_[size_t(index)].get() : nullptr;
}

const std::vector<TRMCustomView*>& TRMCustomPage::PageObjects()
{
    // The same member is refilled on each call, so a reference from an earlier call shows the new
    // contents. The pointers do not own the objects and go stale when one is deleted.
    pageObjects_.clear();
    for (const auto& object : objects_)
        pageObjects_.push_back(object.get());
    return pageObjects_;
}

void TRMCustomPage::GetObjectNames(QStringList& names, bool skipUnnamed) const
{
    // Names are added to what the list already holds. The page's own name comes last and is added
    // even when it is empty, whatever skipUnnamed says.
    for (const auto& object : objects_)
        if (!skipUnnamed || !object->Name().isEmpty())
            names.append(object->Name().toUpper());
    names.append(Name().toUpper());
}

const platform::TClassInfo& TRMCustomPage::ReportClass() const
{
    return TRMReport::StaticClassInfo();
}

void TRMCustomPage::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Done while the object is alive, because the index reads its name to find the entry.
    if (report_ != nullptr)
        report_->ObjectIndex().Remove(objects_[size_t(index)].get());
    // Freed once the list is whole again: an object that owns others on the
    // page (a cross-tab's templates) takes them off the list as it goes.
    std::unique_ptr<TRMCustomView> going = std::move(objects_[size_t(index)]);
    objects_.erase(objects_.begin() + index);
    ObjectsChanged();
    going.reset();
}

void TRMCustomPage::DeleteObj(TRMCustomView* object)
{
    // The returned owner is not kept, so the object is freed at the end of this statement, when
    // list and index no longer hold it. An object that is not on this page is left alone.
    ReleaseObject(object);
}

void TRMCustomPage::Clear()
{
    if (report_ != nullptr)
        report_->ObjectIndex().RemoveAll(objects_);
    // Freed last first, as they were made.
    while (!objects_.empty()) {
        // The loop tests the list anew each time instead of counting down, since freeing one
        // object may take others off the page as well.
        objects_.pop_back();
        ObjectsChanged();
    }
}

void TRMCustomPage::SetScreenPageSize(int width, int height)
{
    screenPageWidth_ = width;
    screenPageHeight_ = height;
}

void TRMCustomPage::SetMargins(qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    margins_[0] = left;
    margins_[1] = top;
    margins_[2] = right;
    margins_[3] = bottom;
}

const platform::TClassInfo& TRMDataPage::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMDataPage"), TRMCustomPage::StaticClassInfo(), {});
    return info;
}

// --- objects by name -----------------------------------------------------------

namespace {

size_t NameHash(const QString& name)
{
    // Two names that SameName treats as equal must get the same hash here, or SlotOf would miss
    // entries that are there.
    return platform::TNameKey(name).Hash();
}

} // namespace

const TRMObjectIndex::TSlot* TRMObjectIndex::SlotOf(size_t hash, const QString& name) const
{
    if (slots_.empty())
        return nullptr;
    // Starts at the hash's home slot and goes on until a free one, marked by a negative list
    // number. The name is compared with that of the list's first view, so a list that has a slot
    // must never be empty.
    for (size_t i = Home(hash); slots_[i].list >= 0; i = Next(i))
        if (slots_[i].hash == hash && platform::SameName(lists_[size_t(slots_[i].list)].front()->Name(), name))
            return &slots_[i];
    return nullptr;
}

void TRMObjectIndex::Add(TRMCustomView* view)
{
    // Unnamed views are not indexed, and the other methods skip them in the same way. count_
    // counts views, while names_ counts different names: three views called alike add 3 to the
    // first and 1 to the second.
    if (view->Name().isEmpty())
        return;
    const size_t hash = NameHash(view->Name());
    ++count_;
    if (const TSlot* slot = SlotOf(hash, view->Name())) {
        lists_[size_t(slot->list)].push_back(view);
        return;
    }
    // At most three quarters full, so that every probe ends at a free slot.
    if ((names_ + 1) * 4 > slots_.size() * 3)
        Rehash(std::max<size_t>(64, slots_.size() * 2));
    // Reuses the number of a list given up earlier if there is one. Such a list is empty already,
    // because FreeSlot is called only after the last view has left.
    int list = int(lists_.size());
    if (freeLists_.empty()) {
        lists_.emplace_back();
    } else {
        list = freeLists_.back();
        freeLists_.pop_back();
    }
    lists_[size_t(list)].push_back(view);
    Place(TSlot{hash, list});
    // This is the number of filled slots that the growth test uses. A table of 64 takes 48 names;
    // for the 49th, 49 * 4 = 196 exceeds 64 * 3 = 192 and the table doubles to 128 first.
    ++names_;
}

void TRMObjectIndex::Remove(TRMCustomView* view)
{
    // Works only while the view still has the name it was entered under. After a change of name,
    // Rename with the old name is the way to go.
    if (!view->Name().isEmpty())
        RemoveUnder(NameHash(view->Name()), view);
}

void TRMObjectIndex::Rename(TRMCustomView* view, const QString& oldName)
{
    // Called when the view already bears its new name: the old entry is found through oldName, and
    // Add reads the new one from the view. Either name may be empty, which covers naming an
    // unnamed view and the reverse.
    if (!oldName.isEmpty())
        RemoveUnder(NameHash(oldName), view);
    Add(view);
}

TRMCustomView* TRMObjectIndex::Find(const QString& name, int& count) const
{
    count = 0;
    if (count_ == 0 || name.isEmpty())
        return nullptr;
    const TSlot* slot = SlotOf(NameHash(name), name);
    if (slot == nullptr)
        return nullptr;
    const std::vector<TRMCustomView*>& views = lists_[size_t(slot->list)];
    // Returns the view that has been under this name the longest and reports how many share it, so
    // the caller can notice an ambiguous name.
    count = int(views.size());
    return views.front();
}

void TRMObjectIndex::RemoveUnder(size_t hash, const TRMCustomView* view)
{
    // Also protects the loop below, which needs a table: with no views counted, slots_ may be
    // empty.
    if (count_ == 0)
        return;
    // Found by the object rather than by its name: a renamed object no
    // longer has the name its slot is under.
    for (size_t i = Home(hash); slots_[i].list >= 0; i = Next(i)) {
        if (slots_[i].hash != hash)
            continue;
        const int list = slots_[i].list;
        std::vector<TRMCustomView*>& views = lists_[size_t(list)];
        // Different names can share a hash, so a slot with the right hash may lack the view, and
        // the probe then goes on. A view that is not in the index ends at a free slot with nothing
        // changed.
        const auto found = std::find(views.rbegin(), views.rend(), view);
        if (found == views.rend())
            continue;
        views.erase(std::next(found).base());
        --count_;
        if (views.empty())
            FreeSlot(i);
        return;
    }
}

void TRMObjectIndex::RemoveAll(const std::vector<std::unique_ptr<TRMCustomView>>& views)
{
    if (count_ == 0)
        return;
    // Views holding every object in it (the common case of a report freed)
    // empty it at once.
    const size_t named = size_t(std::count_if(views.begin(), views.end(),
                                              [](const auto& view) { return !view->Name().isEmpty(); }));
    if (named == 0)
        return;
    // Equal numbers mean equal sets only because the views passed in are those the index holds,
    // which is the case for the objects of a page.
    if (named == count_) {
        Clear();
        return;
    }
    // A page's objects came in in its order, so taken last first each is
    // as a rule the last of its name's list. The others (a page whose
    // names later pages repeat) are taken out together below.
    std::vector<const TRMCustomView*> rest;
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        const QString& name = (*view)->Name();
        if (name.isEmpty())
            continue;
        const TSlot* slot = SlotOf(NameHash(name), name);
        if (slot == nullptr)
            continue;
        std::vector<TRMCustomView*>& entries = lists_[size_t(slot->list)];
        // Only the last entry can be taken off without a search. If pages 1, 2 and 3 each have a
        // "Memo1" and page 2 is cleared, the list ends with page 3's view, so page 2's goes to
        // rest.
        if (entries.back() != view->get()) {
            rest.push_back(view->get());
            continue;
        }
        entries.pop_back();
        --count_;
        if (entries.empty())
            FreeSlot(size_t(slot - slots_.data()));
    }
    if (rest.empty())
        return;
    // Taken out one by one, the rest would each search its name's list from
    // the end past the later pages' objects: quadratic for a page of
    // thousands of copies. Each list is instead walked once from its end to
    // the earliest of its views that leave.
    const std::unordered_set<const TRMCustomView*> leaving(rest.begin(), rest.end());
    struct TLeaving {
        size_t hash;
        size_t count;
    };
    // Keyed by list number, because slots may move while others are freed but list numbers stay.
    // The hash is kept along with it to find the slot again later.
    std::unordered_map<int, TLeaving> lists;
    for (const TRMCustomView* view : rest) {
        const size_t hash = NameHash(view->Name());
        if (const TSlot* slot = SlotOf(hash, view->Name()))
            ++lists.try_emplace(slot->list, TLeaving{hash, 0}).first->second.count;
    }
    const auto leaves = [&leaving](const TRMCustomView* entry) { return leaving.count(entry) != 0; };
    for (const auto& [list, gone] : lists) {
        std::vector<TRMCustomView*>& entries = lists_[size_t(list)];
        // With entries A, B, C and only B leaving, from drops from 3 to 1 and stops there, since
        // the one expected view has been met. Just B and C are then compacted, and A is never
        // looked at.
        size_t from = entries.size();
        for (size_t met = 0; met < gone.count && from > 0;)
            met += leaves(entries[--from]) ? 1 : 0;
        const auto kept = std::remove_if(entries.begin() + std::ptrdiff_t(from), entries.end(), leaves);
        count_ -= size_t(entries.end() - kept);
        entries.erase(kept, entries.end());
        if (!entries.empty())
            continue;
        // Slots move back as others are freed: the list's slot is found
        // again from its name's home.
        size_t i = Home(gone.hash);
        // Ends because the list keeps its slot until the call below, even though it holds no views
        // by now.
        while (slots_[i].list != list)
            i = Next(i);
        FreeSlot(i);
    }
}

// To be called only for a list that has become empty. Simply marking the slot free would cut the
// probe path of names stored behind it, so FreeProbedSlot closes the gap by moving slots; pointers
// and positions into slots_ are not valid afterwards.
void TRMObjectIndex::FreeSlot(size_t i)
{
    freeLists_.push_back(slots_[i].list);
    platform::FreeProbedSlot(slots_, i, [](const TSlot& slot) { return slot.list < 0; });
    --names_;
}

void TRMObjectIndex::Clear()
{
    // Swapping with an empty table gives the memory back, which clear() would not have to do. The
    // next Add finds no slots and starts again with 64.
    decltype(slots_)().swap(slots_);
    lists_.clear();
    freeLists_.clear();
    count_ = 0;
    names_ = 0;
}

void TRMObjectIndex::Place(const TSlot& slot)
{
    // Expects at least one free slot and a name that is not in the table yet. It leaves names_
    // alone, so Rehash can use it to move existing entries.
    size_t i = Home(slot.hash);
    while (slots_[i].list >= 0)
        i = Next(i);
    slots_[i] = slot;
}

void TRMObjectIndex::Rehash(size_t size)
{
    decltype(slots_) old(size);
    // After the swap slots_ is the new, empty table and old holds the entries. Only slots are
    // placed again, by their stored hashes; the lists and their numbers stay as they are.
    old.swap(slots_);
    for (const TSlot& slot : old)
        if (slot.list >= 0)
            Place(slot);
}

TRMCustomPage* TRMPages::Add(std::unique_ptr<TRMCustomPage> page)
{
    pages_.push_back(std::move(page));
    // The pointer stays good when more pages are added, since the vector moves only the owners and
    // not the pages themselves.
    return pages_.back().get();
}

void TRMPages::Delete(int index)
{
    if (index >= 0 && index < Count())
        pages_.erase(pages_.begin() + index);
}

std::unique_ptr<TRMCustomPage> TRMPages::Release(int index)
{
    // Hands the page to the caller with its objects still on it, where Delete would free them. An
    // index out of range gives null.
    if (index < 0 || index >= Count())
        return nullptr;
    std::unique_ptr<TRMCustomPage> page = std::move(pages_[size_t(index)]);
    pages_.erase(pages_.begin() + index);
    return page;
}

TRMCustomPage* TRMPages::FindPage(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& page : pages_)
        if (platform::SameName(page->Name(), name))
            return page.get();
    return nullptr;
}

// --- settings ----------------------------------------------------------------

const platform::TClassInfo& TRMSaveReportOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMSaveReportOptions>;
    using C = TRMSaveReportOptions;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMSaveReportOptions"), platform::TPersistent::StaticClassInfo(),
        {
            P::Bool("AutoLoadSaveSetting", &C::AutoLoadSaveSetting, &C::SetAutoLoadSaveSetting).Default(false),
            P::Bool("UseRegistry", &C::UseRegistry, &C::SetUseRegistry).Default(true),
            P::String("IniFileName", &C::IniFileName, &C::SetIniFileName),
            P::String("RegistryPath", &C::RegistryPath, &C::SetRegistryPath),
        });
    return info;
}

void TRMSaveReportOptions::Assign(const platform::TPersistent* source)
{
    // Only a source of the same kind is copied here; anything else is passed to the base class to
    // handle.
    if (const auto* other = platform::DownCast<const TRMSaveReportOptions>(source)) {
        autoLoadSaveSetting_ = other->autoLoadSaveSetting_;
        useRegistry_ = other->useRegistry_;
        iniFileName_ = other->iniFileName_;
        registryPath_ = other->registryPath_;
        return;
    }
    platform::TPersistent::Assign(source);
}

const platform::TClassInfo& TRMPreviewOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMPreviewOptions>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMPreviewOptions"), platform::TPersistent::StaticClassInfo(),
        {
            P::Enum("RulerUnit", TypeInfoTRMUnitType(), &TRMPreviewOptions::RulerUnit,
                    &TRMPreviewOptions::SetRulerUnit)
                .Default(0),
            P::Bool("RulerVisible", &TRMPreviewOptions::RulerVisible, &TRMPreviewOptions::SetRulerVisible)
                .Default(false),
            P::Bool("DrawBorder", &TRMPreviewOptions::DrawBorder, &TRMPreviewOptions::SetDrawBorder)
                .Default(false),
            P::Object("BorderPen", &TRMPreviewOptions::BorderPen, &TRMPreviewOptions::SetBorderPen),
        });
    return info;
}

TRMPreviewOptions::TRMPreviewOptions() : borderPen_(std::make_unique<platform::TPen>())
{
    borderPen_->SetColor(platform::clGray);
    borderPen_->SetStyle(platform::TPenStyle::psDash);
    borderPen_->SetWidth(1);
}

TRMPreviewOptions::~TRMPreviewOptions() = default;

void TRMPreviewOptions::SetBorderPen(platform::TPen* value)
{
    // Copies the pen's settings, so the caller keeps its own pen and a pointer obtained from
    // BorderPen remains valid.
    borderPen_->Assign(value);
}

void TRMPreviewOptions::Assign(const platform::TPersistent* source)
{
    if (const auto* other = platform::DownCast<const TRMPreviewOptions>(source)) {
        rulerUnit_ = other->rulerUnit_;
        rulerVisible_ = other->rulerVisible_;
        drawBorder_ = other->drawBorder_;
        // The pen is copied by content, so two option objects never share one and can be changed
        // independently.
        borderPen_->Assign(other->borderPen_.get());
        return;
    }
    platform::TPersistent::Assign(source);
}

// --- function libraries ------------------------------------------------------

const platform::TClassInfo& TRMCustomFunctionLibrary::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomFunctionLibrary"), platform::TObject::StaticClassInfo(), {});
    return info;
}

bool TRMCustomFunctionLibrary::OnFunction(TRMParser& parser, const QString& name, platform::Variant& value,
                                          TRMParamArray& params)
{
    const auto found = std::find_if(list_.cbegin(), list_.cend(),
                                    [&name](const QString& entry) { return platform::SameName(entry, name); });
    if (found == list_.cend())
        return false;
    // The position of the name in list_ is the function's number, so a derived DoFunction must
    // number its cases in the order the names were listed. If a name is listed twice, the first
    // position is used. True means that the name was known, not that a value was set: the base
    // DoFunction does nothing.
    DoFunction(parser, int(found - list_.cbegin()), value, params);
    return true;
}

void TRMCustomFunctionLibrary::AddFunctionDesc(const QString& name, const QString& category,
                                               const QString& parameters, const QString& description)
{
    // The stored record has the description before the parameters, the other way round from this
    // method's arguments. All are strings, so a mix-up would compile.
    descriptions_.push_back({name, category, description, parameters});
}

void TRMCustomFunctionLibrary::DoFunction(TRMParser&, int, platform::Variant&, TRMParamArray&) {}

namespace {

TRMProcessObject<std::vector<std::unique_ptr<TRMCustomFunctionLibrary>>> libraries;

std::vector<std::unique_ptr<TRMCustomFunctionLibrary>>& Libraries()
{
    return libraries.Get();
}

} // namespace

void RMRegisterFunctionLibrary(std::unique_ptr<TRMCustomFunctionLibrary> library)
{
    if (library == nullptr)
        return;
    // One library per class: a second one of the same class is dropped, and freed with the
    // argument when the method returns.
    for (const auto& registered : Libraries())
        if (registered->ClassName() == library->ClassName())
            return;
    Libraries().push_back(std::move(library));
}

void RMUnregisterFunctionLibrary(const QString& className)
{
    // This local name hides the process-wide holder of the same name. Removing a library moves the
    // later ones down by one, so indexes used with RMFunctionLibraryItem change.
    auto& libraries = Libraries();
    const auto found = std::find_if(libraries.begin(), libraries.end(),
                                    [&className](const auto& library) { return library->ClassName() == className; });
    if (found != libraries.end())
        libraries.erase(found);
}

int RMFunctionLibraryCount()
{
    return int(Libraries().size());
}

TRMCustomFunctionLibrary* RMFunctionLibraryItem(int index)
{
    if (index < 0 || index >= RMFunctionLibraryCount())
        return nullptr;
    // The list keeps ownership. The pointer is good until the library is unregistered, renewed or
    // freed with the whole list.
    return Libraries()[size_t(index)].get();
}

void RMRenewFunctionLibraries()
{
    for (auto& library : Libraries()) {
        // Each library is replaced in its own place, so the order and indexes stay. One that
        // returns no new instance is kept as it is; pointers to the replaced ones are no longer
        // valid.
        if (auto fresh = library->NewInstance())
            library = std::move(fresh);
    }
}

void RMFreeFunctionLibraries()
{
    libraries.Free();
}

} // namespace zivurozuzidev
