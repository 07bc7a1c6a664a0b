#include "zivurozuzidev/objects/cross/cross_matrix.h"

#include "platform/runtime/exceptions.h"

namespace zivurozuzidev {

namespace {

[[noreturn]] void IndexError(int index)
{
    throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

TRMCrossCell& TRMCrossCellCollection::Items(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return cells_[size_t(index)];
}

TRMCrossCellCollection* TRMCrossRow::GetCellCollection(int columnNo)
{
    if (columnNo < 0)
        return nullptr;
    while (int(cells_.size()) <= columnNo)
        cells_.push_back(std::make_unique<TRMCrossCellCollection>(cellLevel_));
    return cells_[size_t(columnNo)].get();
}

TRMCrossCollection::TRMCrossCollection(int valueCount, const TRMArraySortOrder& sortOrder)
    : valueCount_(std::max(valueCount, 1)), sortOrder_(sortOrder)
{
}

TRMCrossItem& TRMCrossCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return *items_[size_t(index)];
}

int TRMCrossCollection::CompareItem(const TRMCrossItem& item, const TRMArrayVariant& key) const
{
    int result = 1;
    for (int i = 0; i < valueCount_; ++i) {
        const platform::Variant& mine = item.Value[size_t(i)];
        const platform::Variant& theirs = key[size_t(i)];
        const bool ascending = sortOrder_[size_t(i)] == TRMCrossSortOrder::rmcsAscending;
        if (mine.IsNull() || theirs.IsNull()) {
            if (mine.IsNull() && theirs.IsNull()) {
                result = 0;
                continue;
            }
            if (result == 0 && sortOrder_[0] == TRMCrossSortOrder::rmcsGrouping)
                return i + 2;
            if (theirs.IsNull())
                return ascending ? 1 : -1;
            return ascending ? -1 : 1;
        }
        // One comparison answers equal, greater and less.
        const platform::TVariantRelationship relation = platform::VarCompareValue(mine, theirs);
        if (relation == platform::TVariantRelationship::vrEqual) {
            result = 0;
            continue;
        }
        if (result == 0 && sortOrder_[0] == TRMCrossSortOrder::rmcsGrouping)
            return i + 2;
        if (relation == platform::TVariantRelationship::vrGreaterThan)
            return ascending ? 1 : -1;
        if (relation == platform::TVariantRelationship::vrLessThan)
            return ascending ? -1 : 1;
    }
    return result;
}

bool TRMCrossCollection::FindItem(const TRMArrayVariant& key, int& index) const
{
    const TRMCrossSortOrder mode = sortOrder_[0];
    if (mode == TRMCrossSortOrder::rmcsNone || mode == TRMCrossSortOrder::rmcsGrouping) {
        index = Count();
        int bestPrefix = 0;
        for (int i = 0; i < Count(); ++i) {
            if (items_[size_t(i)]->IsTotal)
                continue;
            const int result = CompareItem(*items_[size_t(i)], key);
            if (result == 0) {
                index = i;
                return true;
            }
            // On equal prefixes the later item wins, so a group stays in
            // the order its keys came in.
            if (result > 2 && result >= bestPrefix) {
                index = i + 1;
                bestPrefix = result;
            }
        }
        return false;
    }
    int low = 0, high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int result = CompareItem(*items_[size_t(middle)], key);
        if (result < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (result == 0) {
                found = true;
                low = middle;
            }
        }
    }
    index = low;
    return found;
}

TRMCrossItem& TRMCrossCollection::Insert(int index, std::unique_ptr<TRMCrossItem> item)
{
    TRMCrossItem& added = *item;
    if (index < 0 || index >= Count())
        items_.push_back(std::move(item));
    else
        items_.insert(items_.begin() + index, std::move(item));
    return added;
}

TRMCrossItem& TRMCrossCollection::AddItem(int index, const TRMArrayVariant& key)
{
    std::unique_ptr<TRMCrossItem> item = NewItem();
    item->Value.assign(key.begin(), key.begin() + std::min<qsizetype>(qsizetype(key.size()), valueCount_));
    item->Value.resize(size_t(valueCount_), platform::Variant::Null());
    return Insert(index, std::move(item));
}

TRMCrossItem& TRMCrossCollection::GetByValue(const TRMArrayVariant& key)
{
    // A short key reads Null for the levels it lacks; a key of the right
    // length is searched as it is.
    if (qsizetype(key.size()) != valueCount_) {
        TRMArrayVariant full(key.begin(), key.begin() + std::min<qsizetype>(qsizetype(key.size()), valueCount_));
        full.resize(size_t(valueCount_), platform::Variant::Null());
        return GetByValue(full);
    }
    int index = 0;
    if (FindItem(key, index))
        return Items(index);
    return AddItem(index, key);
}

TRMCrossItem& TRMCrossCollection::AddTotal(int index, const TRMArrayVariant& key)
{
    TRMCrossItem& total = AddItem(index, key);
    total.IsTotal = true;
    return total;
}

void TRMCrossCollection::RemoveTotals()
{
    std::erase_if(items_, [](const std::unique_ptr<TRMCrossItem>& item) { return item->IsTotal; });
}

TRMCrossItem& TRMCrossColumns::AddItem(int index, const TRMArrayVariant& key)
{
    auto& column = static_cast<TRMCrossColumn&>(TRMCrossCollection::AddItem(index, key));
    column.ColumnNo = Count() - 1;
    return column;
}

void RMCrossAccumulate(TRMCrossCell& cell, TRMCrossCellFunction function, const platform::Variant& v)
{
    // A Null counts as no value: it would make a sum Null and lower an
    // average; the totals skip it alike.
    if (v.IsNull())
        return;
    ++cell.Count;
    const platform::Variant value = function == TRMCrossCellFunction::rmcfCount ? platform::Variant(1) : v;
    if (cell.Value.IsNull()) {
        cell.Value = value;
        return;
    }
    switch (function) {
    case TRMCrossCellFunction::rmcfMin:
        if (value < cell.Value)
            cell.Value = value;
        return;
    case TRMCrossCellFunction::rmcfMax:
        if (value > cell.Value)
            cell.Value = value;
        return;
    default: break;
    }
    if (cell.Value.IsString())
        cell.Value = cell.Value + platform::Variant(QStringLiteral("\r\n")) + value;
    else
        cell.Value = cell.Value + value;
}

} // namespace zivurozuzidev
