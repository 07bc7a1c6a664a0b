/*
 * Holds the distinct keys of one dimension in order, gives each row its cells by column number,
 * and adds values into those cells. A lookup goes through GetByValue, which first pads or cuts the
 * key to the level count, then uses the hash index for unsorted and grouped keys while it can
 * serve, and otherwise FindItem's scan or binary search. A missing key is made through the virtual
 * AddItem on either path, so columns get their number both ways. The index is extra state beside
 * the item list and has to give the same answers as the scan; once a level's values can no longer
 * be hashed reliably it is dropped and not rebuilt.
 */
#include "zivurozuzidev/objects/cross/cross_matrix.h"

#include "platform/runtime/exceptions.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace zivurozuzidev {

namespace {

[[noreturn]] void IndexError(int index)
{
    throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// One bit per kind, so the kinds met on a level can be ORed together and tested at once.
constexpr quint8 kKindNumber = 1, kKindText = 2, kKindBoolean = 4, kKindOther = 8;

} // namespace

// Kinds of key value whose Variant equality within the kind is plain value
// equality: all numbers and dates compare as their double, texts exactly.
// Null equals only Null. Anything else (Empty, objects, arrays, NaN) and
// any mixing of kinds on a level leaves the search to the scan.
quint8 RMCrossKeyKind(const platform::Variant& v)
{
    if (v.IsNull())
        return 0;
    if (v.IsObject() || v.IsArray() || v.IsCustom())
        return kKindOther;
    if (v.IsString())
        return kKindText;
    if (v.VarType() == platform::varBoolean)
        return kKindBoolean;
    if (platform::VarIsNumeric(v) || v.VarType() == platform::varDate)
        return std::isnan(v.AsDouble()) ? kKindOther : kKindNumber;
    return kKindOther;
}

bool RMCrossKindsHashable(quint8 kinds)
{
    // No bit (Nulls alone) or a single bit passes; a number beside a text gives 1 | 2 = 3, two
    // bits, and fails.
    return (kinds & kKindOther) == 0 && std::popcount(unsigned(kinds)) <= 1;
}

// Values that compare equal within one kind must hash alike here. It is meant for kinds
// RMCrossKindsHashable accepts: kKindOther would fall into the default branch and be read as a
// double.
size_t RMCrossKeyHash(const platform::Variant& v)
{
    switch (RMCrossKeyKind(v)) {
    case 0: return 0x9E3779B9u;
    case kKindText: return qHash(v.AsString());
    case kKindBoolean: return v.AsBoolean() ? 3 : 5;
    default: {
        const double d = v.AsDouble();
        // 0.0 and -0.0 compare equal, so both are hashed as 0.0.
        return std::hash<double>()(d == 0 ? 0.0 : d);
    }
    }
}

namespace {

// hashes[j]: the hash of the key's first j levels.
std::vector<size_t> RunHashes(const TRMArrayVariant& key)
{
    // Entry 0 is the empty run and the last entry the whole key. Each step multiplies before
    // mixing in the next level, so the order of the levels matters; for (A, B), entry 1 is the
    // hash of A and entry 2 that of both.
    std::vector<size_t> hashes(key.size() + 1, 0);
    for (size_t i = 0; i < key.size(); ++i)
        hashes[i + 1] = hashes[i] * 1000003u ^ RMCrossKeyHash(key[i]);
    return hashes;
}

// Confirms a hash match by real comparison, since different runs can share a hash. Both arrays
// need at least length values.
bool SameRun(const TRMArrayVariant& a, const TRMArrayVariant& b, int length)
{
    for (int i = 0; i < length; ++i)
        if (platform::VarCompareValue(a[size_t(i)], b[size_t(i)]) != platform::TVariantRelationship::vrEqual)
            return false;
    return true;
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
    // A row holds cells only for the columns it met.
    if (int(cells_.size()) <= columnNo)
        cells_.resize(size_t(columnNo) + 1);
    // The row owns each collection through a pointer, so a collection handed out earlier stays
    // where it is when the list grows.
    std::unique_ptr<TRMCrossCellCollection>& cells = cells_[size_t(columnNo)];
    if (!cells)
        cells = std::make_unique<TRMCrossCellCollection>(cellLevel_);
    return cells.get();
}

// At least one level is kept, so sortOrder_[0] and the first value of a key always have a meaning.
// CompareItem reads one sort order per level, which limits valueCount to the size of that array.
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
    // Turns 0 once a level is equal; a 0 at a later differing level therefore tells that a leading
    // run is shared.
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
        // Comparing (A, 1) with (A, 2) differs at level 1 and gives 3. A difference at level 0
        // gives 1 or -1 instead, so any result above 2 means a shared run.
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
        // Without a shared run the key goes to the end; in unsorted mode CompareItem never exceeds
        // 1, so that is the only place.
        index = Count();
        int bestPrefix = 0;
        for (int i = 0; i < Count(); ++i) {
            // A total carries a key too, and could otherwise be taken for the data item with the
            // same values.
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
    // CompareItem already accounts for the direction, so one search serves ascending and
    // descending keys.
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
                // With high now below middle, this ends the loop and leaves low on the item found.
                low = middle;
            }
        }
    }
    // When the key is missing, low is the first item that comes after it: 25 among 10, 20, 30
    // gives index 2.
    index = low;
    return found;
}

// The list holds pointers, so the returned reference and those kept in the index survive later
// insertions; only removing the item ends them.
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
    const TRMCrossSortOrder mode = sortOrder_[0];
    // IndexServes has to run first: it records the key's kinds and may drop the index, and the
    // hashes mean nothing if it does.
    if ((mode == TRMCrossSortOrder::rmcsNone || mode == TRMCrossSortOrder::rmcsGrouping) && IndexServes(key)) {
        const std::vector<size_t> hashes = RunHashes(key);
        if (TRMCrossItem* held = IndexedItem(key, hashes))
            return *held;
        return AddIndexed(key, hashes);
    }
    int index = 0;
    if (FindItem(key, index))
        return Items(index);
    return AddItem(index, key);
}

bool TRMCrossCollection::IndexServes(const TRMArrayVariant& key)
{
    if (!indexed_)
        return false;
    levelKinds_.resize(size_t(valueCount_), 0);
    for (int i = 0; i < valueCount_; ++i) {
        // If a level holds the number 1 and the text "1" arrives, the two can be equal yet hash
        // differently, so the index would miss the held item. From then on each lookup takes the
        // scan.
        const quint8 kinds = levelKinds_[size_t(i)] | RMCrossKeyKind(key[size_t(i)]);
        if (!RMCrossKindsHashable(kinds)) {
            indexed_ = false;
            keys_.clear();
            groupEnds_.clear();
            return false;
        }
        levelKinds_[size_t(i)] = kinds;
    }
    return true;
}

TRMCrossItem* TRMCrossCollection::IndexedItem(const TRMArrayVariant& key, const std::vector<size_t>& hashes) const
{
    const auto [first, last] = keys_.equal_range(hashes[size_t(valueCount_)]);
    for (auto it = first; it != last; ++it)
        if (SameRun(it->second->Value, key, valueCount_))
            return it->second;
    return nullptr;
}

TRMCrossItem* TRMCrossCollection::GroupEnd(const TRMArrayVariant& key, const std::vector<size_t>& hashes,
                                           int& length) const
{
    // Tries the longest run first, so the first match wins. The whole key needs no try, as the
    // caller has already found it is not held.
    for (length = int(groupEnds_.size()); length >= 1; --length) {
        const auto [first, last] = groupEnds_[size_t(length - 1)].equal_range(hashes[size_t(length)]);
        for (auto it = first; it != last; ++it)
            if (SameRun(it->second->Value, key, length))
                return it->second;
    }
    length = 0;
    return nullptr;
}

TRMCrossItem& TRMCrossCollection::AddIndexed(const TRMArrayVariant& key, const std::vector<size_t>& hashes)
{
    if (sortOrder_[0] != TRMCrossSortOrder::rmcsGrouping) {
        TRMCrossItem& added = AddItem(Count(), key);
        keys_.emplace(hashes[size_t(valueCount_)], &added);
        return added;
    }
    groupEnds_.resize(size_t(valueCount_ - 1));
    int shared = 0;
    TRMCrossItem* end = GroupEnd(key, hashes, shared);
    int index = Count();
    if (end != nullptr) {
        // Only pointers are compared here, not values. The position is looked up each time because
        // insertions shift it.
        const auto at = std::find_if(items_.begin(), items_.end(), [end](const auto& item) { return item.get() == end; });
        index = int(at - items_.begin()) + 1;
    }
    TRMCrossItem& added = AddItem(index, key);
    keys_.emplace(hashes[size_t(valueCount_)], &added);
    // The new item follows the end of its longest run, so it ends every run
    // that run's end ended; the runs it starts end with it.
    for (int length = 1; length < valueCount_; ++length) {
        // With (A, 1, x) and (A, 2, y) held, (A, 1, z) shares two levels and goes between them. It
        // takes over the end of run (A, 1), while run (A) still ends at (A, 2, y), because that
        // entry does not point to the item it followed.
        auto& ends = groupEnds_[size_t(length - 1)];
        if (length > shared) {
            ends.emplace(hashes[size_t(length)], &added);
            continue;
        }
        const auto [first, last] = ends.equal_range(hashes[size_t(length)]);
        for (auto it = first; it != last; ++it)
            if (it->second == end)
                it->second = &added;
    }
    return added;
}

// Goes straight to AddItem without touching the index, so the index holds no pointer to a total
// and RemoveTotals can erase them without updating it.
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
    // Taken from the count after the insertion, not from index: a fourth column inserted at the
    // front gets number 3.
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
    // Each value counts as 1 whatever its type, so counting texts adds numbers rather than joining
    // the texts.
    const platform::Variant value = function == TRMCrossCellFunction::rmcfCount ? platform::Variant(1) : v;
    // A Null cell is one that has received nothing yet; the first value is stored as it is, giving
    // Min and Max something to compare with.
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
    // The held value decides, not the function: "a" then "b" becomes two lines. An average is kept
    // as its sum, with the count beside it: 4 and 6 leave Value 10 and Count 2.
    if (cell.Value.IsString())
        cell.Value = cell.Value + platform::Variant(QStringLiteral("\r\n")) + value;
    else
        cell.Value = cell.Value + value;
}

} // namespace zivurozuzidev
