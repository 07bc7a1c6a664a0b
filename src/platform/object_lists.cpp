/*
 * Implements the list of object references and the owning collection. The list turns objects into
 * handles on the way in and looks each handle up again on the way out, so nothing here keeps an
 * object alive. The collection holds unique pointers and hands out plain ones. Both raise the same
 * EListError for an index outside their range, and the list tests its index before it touches the
 * vector.
 */
#include "platform/object_lists.h"

#include "platform/exceptions.h"
#include "platform/typeinfo.h"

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

void TList::Check(int index, int count) const
{
    if (index < 0 || index >= count)
        RaiseIndex(index);
}

int TList::Add(const TObject* item)
{
    items_.push_back(HandleOf(item));
    return Count() - 1;
}

void TList::Insert(int index, const TObject* item)
{
    // One more than Count() is allowed here because inserting at the end is valid: a list of 3
    // entries takes indices 0 to 3.
    Check(index, Count() + 1);
    items_.insert(items_.begin() + index, HandleOf(item));
}

void TList::Delete(int index)
{
    Check(index, Count());
    items_.erase(items_.begin() + index);
}

int TList::IndexOf(const TObject* item) const
{
    // Handles are compared, not addresses, and the first match wins when an object was added
    // twice.
    const quint64 handle = HandleOf(item);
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
    Check(index, Count());
    items_[size_t(index)] = HandleOf(item);
}

const TClassInfo& TCollectionItem::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TCollectionItem"), TPersistent::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TCollection::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TCollection"), TPersistent::StaticClassInfo(), {});
    return info;
}

TCollection::~TCollection() = default;

TCollectionItem* TCollection::Add(std::unique_ptr<TCollectionItem> item)
{
    items_.push_back(std::move(item));
    // The item lives on the heap, so this pointer stays good when the vector grows, until Clear or
    // the collection's end.
    return items_.back().get();
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        RaiseIndex(index);
    return items_[size_t(index)].get();
}

} // namespace platform
