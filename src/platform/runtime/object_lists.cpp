/*
 * Keeps two kinds of container: TList stores object handles and resolves them when an entry is
 * read, while TCollection owns its items through unique_ptr. An item points back to its
 * collection, and its changes and the collection's own edits meet in TCollection::Changed. From
 * there a change goes straight to the virtual Update or, inside a BeginUpdate bracket, is only
 * noted in pending_ until the closing EndUpdate. Code that alters items_ directly must report the
 * change itself, or Update never hears of it.
 */
#include "platform/runtime/object_lists.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/typeinfo.h"

#include <algorithm>

namespace platform {

namespace {

[[noreturn]] void RaiseIndex(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

const TClassInfo& TList::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TList"), TObject::StaticClassInfo(), {});
    return info;
}

// The exclusive upper bound comes from the caller: with 3 entries, InsertHandle passes 4, so index
// 3 is accepted and appends, while reads pass 3 and refuse it.
void TList::Check(int index, int count) const
{
    if (index < 0 || index >= count)
        RaiseIndex(index);
}

// A null item is stored as handle 0; an object that has no handle yet is given one here by
// HandleOf.
int TList::Add(const TObject* item)
{
    items_.push_back(HandleOf(item));
    return Count() - 1;
}

void TList::Insert(int index, const TObject* item)
{
    InsertHandle(index, HandleOf(item));
}

void TList::InsertHandle(int index, quint64 handle)
{
    Check(index, Count() + 1);
    items_.insert(items_.begin() + index, handle);
}

void TList::Delete(int index)
{
    Check(index, Count());
    items_.erase(items_.begin() + index);
}

// Looking for nullptr finds the first entry stored as 0.
int TList::IndexOf(const TObject* item) const
{
    return IndexOfHandle(HandleOf(item));
}

// A linear scan; with duplicates the lowest index wins, so Remove takes out one entry per call.
int TList::IndexOfHandle(quint64 handle) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == handle)
            return int(i);
    return -1;
}

int TList::Remove(const TObject* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

TObject* TList::Items(int index) const
{
    Check(index, Count());
    return ObjectFromHandle(items_[size_t(index)]);
}

void TList::SetItems(int index, const TObject* item)
{
    SetHandle(index, HandleOf(item));
}

quint64 TList::Handle(int index) const
{
    Check(index, Count());
    return items_[size_t(index)];
}

void TList::SetHandle(int index, quint64 handle)
{
    Check(index, Count());
    items_[size_t(index)] = handle;
}

void TList::Exchange(int index1, int index2)
{
    Check(index1, Count());
    Check(index2, Count());
    std::swap(items_[size_t(index1)], items_[size_t(index2)]);
}

// newIndex is the place the entry has afterwards: in a, b, c, d, Move(0, 2) erases a and inserts
// it at 2 of b, c, d, giving b, c, a, d.
void TList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    Check(newIndex, Count());
    // Handle() also checks curIndex, so a bad index raises before the list is touched.
    const quint64 handle = Handle(curIndex);
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, handle);
}

void TList::Pack()
{
    items_.erase(std::remove(items_.begin(), items_.end(), quint64(0)), items_.end());
}

void TList::SetCapacity(int capacity)
{
    if (capacity < Count() || capacity > MaxItems)
        throw EListError(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
    capacity_ = capacity;
}

// The bound is checked before the vector grows: MaxItems is 16777216 entries of 8 bytes, 128 MiB
// of handles.
void TList::SetCount(int count)
{
    if (count < 0 || count > MaxItems)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(count));
    items_.resize(size_t(count), 0);
}

const TClassInfo& TCollectionItem::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TCollectionItem"), TPersistent::StaticClassInfo(), {});
    return info;
}

// The place is searched for, not stored, so it stays right after neighbours are inserted or
// deleted, at linear cost. The last return covers an item that TCollection::Delete has taken out
// of the vector and is freeing while collection_ is still set.
int TCollectionItem::Index() const
{
    if (collection_ == nullptr)
        return -1;
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->items_[size_t(i)].get() == this)
            return i;
    return -1;
}

void TCollectionItem::SetIndex(int index)
{
    const int current = Index();
    if (current < 0 || index == current)
        return;
    auto& items = collection_->items_;
    if (index < 0 || index >= int(items.size()))
        RaiseIndex(index);
    // Ownership is taken out first, so the erase drops an empty slot and does not free the item
    // this method is running on.
    std::unique_ptr<TCollectionItem> self = std::move(items[size_t(current)]);
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, std::move(self));
    // The items between the old and new place have shifted too, so the whole collection is
    // reported.
    Changed(true);
}

QString TCollectionItem::DisplayName() const
{
    return ClassName();
}

// The base ignores the value and only reports the change; a class with a name of its own has to
// store it in its override.
void TCollectionItem::SetDisplayName(const QString&)
{
    Changed(false);
}

void TCollectionItem::Changed(bool allItems)
{
    if (collection_ != nullptr)
        collection_->Changed(allItems ? nullptr : this);
}

const TClassInfo& TCollection::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TCollection"), TPersistent::StaticClassInfo(), {});
    return info;
}

TCollection::TCollection() : itemClass_([] { return std::make_unique<TCollectionItem>(); }) {}

TCollection::TCollection(ItemFactory itemClass, TPersistent* owner) : itemClass_(std::move(itemClass)), owner_(owner) {}

// The raised count makes Changed stop at pending_, so an item that reports a change while being
// freed does not reach Update.
TCollection::~TCollection()
{
    // Items outlive their place in the list while they are freed.
    updateCount_ = 1;
    items_.clear();
}

TCollectionItem* TCollection::Add()
{
    return Add(itemClass_());
}

// item must not be null. It gets a fresh ID even if it had one from an earlier collection. The
// returned pointer survives growth of the vector, which moves the unique_ptrs and not the items.
TCollectionItem* TCollection::Add(std::unique_ptr<TCollectionItem> item)
{
    item->collection_ = this;
    item->id_ = nextId_++;
    items_.push_back(std::move(item));
    TCollectionItem* added = items_.back().get();
    Changed(nullptr);
    return added;
}

// Appends, then moves: with 3 items, Insert(1) adds at 3 and SetIndex brings it to 1. The bracket
// merges both changes into one Update.
TCollectionItem* TCollection::Insert(int index)
{
    if (index < 0 || index > Count())
        RaiseIndex(index);
    BeginUpdate();
    TCollectionItem* item = Add();
    item->SetIndex(index);
    EndUpdate();
    return item;
}

void TCollection::Delete(int index)
{
    if (index < 0 || index >= Count())
        RaiseIndex(index);
    // The slot is gone before the item is freed, so code run by its destructor sees a list without
    // it.
    std::unique_ptr<TCollectionItem> item = std::move(items_[size_t(index)]);
    items_.erase(items_.begin() + index);
    item.reset();
    Changed(nullptr);
}

std::unique_ptr<TCollectionItem> TCollection::Extract(TCollectionItem* item)
{
    const auto found = std::find_if(items_.begin(), items_.end(), [item](const auto& own) { return own.get() == item; });
    if (found == items_.end())
        return nullptr;
    std::unique_ptr<TCollectionItem> extracted = std::move(*found);
    items_.erase(found);
    // Cuts the tie, so later changes to the item no longer report to this collection.
    extracted->collection_ = nullptr;
    Changed(nullptr);
    return extracted;
}

void TCollection::Clear()
{
    if (items_.empty())
        return;
    BeginUpdate();
    while (!items_.empty())
        items_.pop_back();
    // pop_back reports nothing, so the change is noted by hand; otherwise EndUpdate would stay
    // silent.
    pending_ = true;
    EndUpdate();
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        RaiseIndex(index);
    return items_[size_t(index)].get();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (const auto& item : items_)
        if (item->id_ == id)
            return item.get();
    return nullptr;
}

void TCollection::Assign(const TPersistent* source)
{
    const auto* other = DownCast<const TCollection>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Clearing first would destroy the very items to be copied.
    if (other == this)
        return;
    BeginUpdate();
    Clear();
    // Copies take new IDs: after three Adds used 0 to 2, the first copy gets 3.
    for (const auto& item : other->items_)
        Add()->Assign(item.get());
    EndUpdate();
}

void TCollection::BeginUpdate()
{
    ++updateCount_;
}

// With two brackets open, the first call lowers the count to 1 and the second calls Update. A call
// without a matching BeginUpdate does nothing.
void TCollection::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0 && pending_) {
        // Reset before Update, so a bracket opened inside Update does not see the old change and
        // call Update again.
        pending_ = false;
        Update(nullptr);
    }
}

void TCollection::Update(TCollectionItem*) {}

// Inside a bracket the item is forgotten; the later Update gets nullptr, which stands for the
// whole collection.
void TCollection::Changed(TCollectionItem* item)
{
    if (updateCount_ > 0) {
        pending_ = true;
        return;
    }
    Update(item);
}

} // namespace platform
