/*
 * Holds the list of insertable objects and category headings in one lazily created collection.
 * Every registration ends in RegisterObject1, which drops repeats, enters the class in the
 * runtime's registry and appends the entry. Lookups then go by position or by class.
 */
#include "vizadivive/model/interfaces/object_registry.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/typeinfo.h"

namespace vizadivive {

namespace {

std::unique_ptr<TfrxObjectCollection>& Palette()
{
    static std::unique_ptr<TfrxObjectCollection> palette;
    return palette;
}

quint8 DefaultCategory(const platform::TClassInfo& cls)
{
    // Matches ancestors by name, so this code needs no headers of those classes.
    if (cls.InheritsFrom(QStringLiteral("TfrxDataSet")) || cls.InheritsFrom(QStringLiteral("TfrxCustomDatabase")))
        return ctData;
    if (cls.InheritsFrom(QStringLiteral("TfrxDialogControl"))
        || cls.InheritsFrom(QStringLiteral("TfrxDialogComponent")))
        return ctDialog;
    return ctReport;
}

} // namespace

void TfrxObjectCollection::RegisterObject1(const platform::TClassInfo* classRef, platform::TBitmap* buttonBmp,
                                           const QString& buttonHint, const QString& categoryName, int flags,
                                           int imageIndex, quint8 category)
{
    // A repeat leaves the first entry as it was: the new picture, hint and category are dropped.
    // Flags are compared after narrowing to 16 bits, so 65537 matches a stored 1.
    for (const auto& item : items_)
        if (classRef != nullptr && item->ClassRef == classRef && item->Flags == quint16(flags))
            return;
    if (classRef != nullptr)
        platform::RegisterClass(*classRef);
    auto item = std::make_unique<TfrxObjectItem>();
    item->ClassRef = classRef;
    item->ButtonBmp = buttonBmp;
    item->ButtonImageIndex = imageIndex;
    item->ButtonHint = buttonHint;
    item->CategoryName = categoryName;
    item->Flags = quint16(flags);
    item->Category = category;
    // Only an empty set is derived: a dialog control given 0 gets ctDialog (4), while a given 10
    // (ctReport with ctDMP) stays. Headings keep 0.
    if (classRef != nullptr && category == 0)
        item->Category = DefaultCategory(*classRef);
    items_.push_back(std::move(item));
}

void TfrxObjectCollection::RegisterObject(const platform::TClassInfo* classRef, platform::TBitmap* buttonBmp,
                                          const QString& categoryName)
{
    RegisterObject1(classRef, buttonBmp, QString(), categoryName, 0, -1, 0);
}

void TfrxObjectCollection::RegisterCategory(const QString& categoryName, platform::TBitmap* buttonBmp,
                                            const QString& buttonHint, int imageIndex)
{
    RegisterObject1(nullptr, buttonBmp, buttonHint, categoryName, 0, imageIndex, 0);
}

void TfrxObjectCollection::Unregister(const platform::TClassInfo* classRef)
{
    // Later entries move down, so positions taken earlier no longer fit. A null classRef matches
    // every category heading.
    std::erase_if(items_, [classRef](const auto& item) { return item->ClassRef == classRef; });
}

TfrxObjectItem& TfrxObjectCollection::GetObjectItem(int index) const
{
    // Must precede the cast below, which would turn -1 into a huge unsigned index.
    platform::CheckListIndex<platform::EListError>(index, Count());
    return *items_[std::size_t(index)];
}

// Compares addresses, so a descendant's entry is not found. The pointer survives later
// registrations, as entries are allocated singly, but not the entry's removal.
TfrxObjectItem* TfrxObjectCollection::FindClassItem(const platform::TClassInfo& classRef) const
{
    for (const auto& item : items_)
        if (item->ClassRef == &classRef)
            return item.get();
    return nullptr;
}

TfrxObjectCollection& frxObjectCollection()
{
    auto& palette = Palette();
    if (!palette)
        palette = std::make_unique<TfrxObjectCollection>();
    return *palette;
}

void frxFreeObjectCollection()
{
    // Destroys the entries too, so references from frxObjectCollection or GetObjectItem dangle
    // afterwards.
    Palette().reset();
}

} // namespace vizadivive
