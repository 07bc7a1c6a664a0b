#pragma once

#include "platform/runtime/components.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// A list of object references and a collection of owned items, the two
// containers scripts reach beside string lists.
namespace platform {

// Holds references, not objects: each entry keeps the object's handle, so an
// entry whose object was freed reads as nil instead of a dangling pointer.
class TList : public TObject {
public:
    KELVORA_CLASS(TList)
    TList() = default;
    // Items a list may be set to hold (or reserve room for) at once.
    static constexpr int MaxItems = 1 << 24;

    int Count() const { return int(items_.size()); }
    int Add(const TObject* item);
    void Insert(int index, const TObject* item);
    void Delete(int index);
    void Clear() { items_.clear(); }
    int IndexOf(const TObject* item) const;
    // The index the item had, or -1 when the list does not hold it.
    int Remove(const TObject* item);
    // Out-of-range indices raise EListError "List index out of bounds (%d)".
    TObject* Items(int index) const;
    void SetItems(int index, const TObject* item);
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Removes the nil items.
    void Pack();
    // Room reserved; below Count raises EListError "List capacity out of
    // bounds (%d)".
    int Capacity() const { return std::max(capacity_, Count()); }
    void SetCapacity(int capacity);
    // Grows the list with nil items or cuts it; beyond MaxItems or below
    // 0 raises EListError "List count out of bounds (%d)".
    void SetCount(int count);

    // The items as the handles they are kept as, for holders of raw
    // references that need not name a live object (script pointer values).
    quint64 Handle(int index) const;
    void SetHandle(int index, quint64 handle);
    void InsertHandle(int index, quint64 handle);
    int IndexOfHandle(quint64 handle) const;

private:
    void Check(int index, int count) const;
    std::vector<quint64> items_;
    int capacity_ = 0;
};

class TCollection;

// An item of a collection, which owns it. Its index is its place in the
// collection; its ID is given by the collection when it joins and never
// reused there, so a reference by ID survives reordering.
class TCollectionItem : public TPersistent {
public:
    KELVORA_CLASS(TCollectionItem)
    TCollectionItem() = default;

    TCollection* Collection() const { return collection_; }
    // -1 while the item is in no collection.
    int Index() const;
    // Moves the item to index within its collection.
    void SetIndex(int index);
    int ID() const { return id_; }
    // The name editors show: the class name unless a class says otherwise.
    virtual QString DisplayName() const;
    virtual void SetDisplayName(const QString& value);

protected:
    // Tells the collection that this item (or, with allItems, every item)
    // changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

// Owns its items, which are of one item class. Every change (an item added,
// deleted, moved or changed, the collection cleared) reaches Update once the
// outermost BeginUpdate/EndUpdate bracket has closed.
class TCollection : public TPersistent {
public:
    KELVORA_CLASS(TCollection)
    // Makes a new item of the collection's item class.
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;

    // A collection of plain TCollectionItem.
    TCollection();
    explicit TCollection(ItemFactory itemClass, TPersistent* owner = nullptr);
    ~TCollection() override;

    int Count() const { return int(items_.size()); }
    // A new item of the item class, appended.
    TCollectionItem* Add();
    TCollectionItem* Add(std::unique_ptr<TCollectionItem> item);
    // A new item of the item class at index.
    TCollectionItem* Insert(int index);
    // Out-of-range indices raise EListError "List index out of bounds (%d)".
    void Delete(int index);
    // Gives item up: it leaves the collection, which hears of the change,
    // and the caller owns it. nullptr when item is none of the collection's.
    std::unique_ptr<TCollectionItem> Extract(TCollectionItem* item);
    void Clear();
    TCollectionItem* Items(int index) const;
    // The item of that ID, or nullptr.
    TCollectionItem* FindItemID(int id) const;
    // Replaces the items with copies (new items of this collection's item
    // class, each assigned from the source's item).
    void Assign(const TPersistent* source) override;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // The object the collection belongs to (the owner of a collection
    // property), or nullptr.
    TPersistent* Owner() const { return owner_; }

protected:
    // A change: item is the item that changed, nullptr when the whole
    // collection did. The base does nothing.
    virtual void Update(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void Changed(TCollectionItem* item);

    ItemFactory itemClass_;
    TPersistent* owner_ = nullptr;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
    bool pending_ = false;
};

} // namespace platform
