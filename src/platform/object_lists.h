#pragma once

#include "platform/components.h"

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

private:
    void Check(int index, int count) const;
    std::vector<quint64> items_;
};

class TCollectionItem : public TPersistent {
public:
    KELVORA_CLASS(TCollectionItem)
    TCollectionItem() = default;
};

// Owns its items; Clear frees them.
class TCollection : public TPersistent {
public:
    KELVORA_CLASS(TCollection)
    TCollection() = default;
    ~TCollection() override;

    int Count() const { return int(items_.size()); }
    TCollectionItem* Add(std::unique_ptr<TCollectionItem> item);
    void Clear() { items_.clear(); }
    // Out-of-range indices raise EListError "List index out of bounds (%d)".
    TCollectionItem* Items(int index) const;

private:
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

} // namespace platform
