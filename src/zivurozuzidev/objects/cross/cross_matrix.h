#pragma once

#include "platform/runtime/variant.h"

#include <QString>
#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

// The cross-tab's matrix: the distinct keys of the row fields and of the
// column fields (a key holds one value per level) and, for every row and
// column met, one aggregated cell per cell level.
//
// Keys are kept by their level-0 order: sorted (binary search), in arrival
// order, or grouped (a new key follows the last key sharing the longest run
// of leading values with it). Keys compare by the platform's Variant rules,
// so "1" and 1 are one key; Null sorts before every value ascending and
// after every value descending. A level other than level 0 compares
// descending unless it is ascending.
//
// Cells are kept per row in a list indexed by the column's creation number,
// so a column inserted before others never moves cells.
//
// Unsorted and grouped keys are found through a hash index rather than by a
// scan, while each level holds values of one kind whose equality a hash can
// follow; the index gives the same item and place the scan would.
namespace zivurozuzidev {

enum class TRMCrossSortOrder : quint8 { rmcsNone, rmcsGrouping, rmcsAscending, rmcsDescending };
enum class TRMCrossCellFunction : quint8 { rmcfNone, rmcfSum, rmcfMin, rmcfMax, rmcfAvg, rmcfCount };

// Levels run 0..9; entry 10 only receives what the editor shifts there.
inline constexpr int RMCrossMaxLevel = 10;
using TRMArraySortOrder = std::array<TRMCrossSortOrder, RMCrossMaxLevel + 1>;
using TRMArrayCellFunction = std::array<TRMCrossCellFunction, RMCrossMaxLevel + 1>;
using TRMArrayVariant = std::vector<platform::Variant>;

// Keys hashed as the matrix compares them: within one kind of value
// (numbers and dates, texts, Booleans; Null beside any) equal values hash
// alike. A value's kind is a bit (0 for Null); values of the kinds met
// together go by hash when RMCrossKindsHashable holds for them.
quint8 RMCrossKeyKind(const platform::Variant& v);
bool RMCrossKindsHashable(quint8 kinds);
size_t RMCrossKeyHash(const platform::Variant& v);

// One aggregated value and the number of values added to it.
struct TRMCrossCell {
    platform::Variant Value = platform::Variant::Null();
    qint32 Count = 0;
};

// The cells of one row and column, one per cell level.
class TRMCrossCellCollection {
public:
    explicit TRMCrossCellCollection(int cellLevel) : cells_(size_t(std::max(cellLevel, 0))) {}
    int Count() const { return int(cells_.size()); }
    // EListError outside 0..Count() - 1.
    TRMCrossCell& Items(int index);

private:
    std::vector<TRMCrossCell> cells_;
};

// A row or a column: its key, one value per level.
class TRMCrossItem {
public:
    virtual ~TRMCrossItem() = default;
    TRMArrayVariant Value;
    // A subtotal or the grand total the headers inserted.
    bool IsTotal = false;
};

class TRMCrossColumn : public TRMCrossItem {
public:
    // The column count less one when the column was added: its cells' index
    // in every row, whatever is inserted before it later.
    int ColumnNo = 0;
};

class TRMCrossRow : public TRMCrossItem {
public:
    explicit TRMCrossRow(int cellLevel) : cellLevel_(cellLevel) {}
    // The cells at a column number, made (Null, count 0) on first use; none
    // for a negative number.
    TRMCrossCellCollection* GetCellCollection(int columnNo);

private:
    int cellLevel_ = 0;
    std::vector<std::unique_ptr<TRMCrossCellCollection>> cells_;
};

// The keys of one dimension in their order.
class TRMCrossCollection {
public:
    TRMCrossCollection(int valueCount, const TRMArraySortOrder& sortOrder);
    virtual ~TRMCrossCollection() = default;

    int Count() const { return int(items_.size()); }
    // EListError outside 0..Count() - 1.
    TRMCrossItem& Items(int index) const;
    int ValueCount() const { return valueCount_; }
    const TRMArraySortOrder& SortOrder() const { return sortOrder_; }

    // Negative when item comes before key, positive when after, 0 when
    // equal; i + 2 for a grouping level 0 when the first i levels are equal
    // and level i is not.
    int CompareItem(const TRMCrossItem& item, const TRMArrayVariant& key) const;
    // Whether key (ValueCount values) is held, and its index or where it goes.
    bool FindItem(const TRMArrayVariant& key, int& index) const;
    // A new item with the first ValueCount values of key, at index (appended
    // when index is not below Count()).
    virtual TRMCrossItem& AddItem(int index, const TRMArrayVariant& key);
    // The item of key (Null for the levels a short key lacks), added where
    // it goes when not held.
    TRMCrossItem& GetByValue(const TRMArrayVariant& key);
    // A total item at index (appended past the end); never found by key.
    TRMCrossItem& AddTotal(int index, const TRMArrayVariant& key);
    // Takes the total items out again.
    void RemoveTotals();

protected:
    virtual std::unique_ptr<TRMCrossItem> NewItem() const = 0;
    // Inserts item at index (appended past the end).
    TRMCrossItem& Insert(int index, std::unique_ptr<TRMCrossItem> item);

private:
    // Whether the index can answer for key; a key whose values mix kinds
    // with what the index holds (1 and "1" are one key) drops it for good.
    bool IndexServes(const TRMArrayVariant& key);
    // The held item of key, or nullptr.
    TRMCrossItem* IndexedItem(const TRMArrayVariant& key, const std::vector<size_t>& hashes) const;
    // Grouping: the last item holding the longest of key's leading runs that
    // any item holds, and that run's length; nullptr and 0 when none.
    TRMCrossItem* GroupEnd(const TRMArrayVariant& key, const std::vector<size_t>& hashes, int& length) const;
    TRMCrossItem& AddIndexed(const TRMArrayVariant& key, const std::vector<size_t>& hashes);

    int valueCount_ = 1;
    TRMArraySortOrder sortOrder_{};
    std::vector<std::unique_ptr<TRMCrossItem>> items_;
    bool indexed_ = true;
    // Per level, the kinds of value met (bits of the kinds in the source).
    std::vector<quint8> levelKinds_;
    // Items by the hash of their whole key.
    std::unordered_multimap<size_t, TRMCrossItem*> keys_;
    // Grouping: entry j - 1 maps the hash of a run of the first j levels to
    // the last item holding that run.
    std::vector<std::unordered_multimap<size_t, TRMCrossItem*>> groupEnds_;
};

class TRMCrossColumns : public TRMCrossCollection {
public:
    using TRMCrossCollection::TRMCrossCollection;
    TRMCrossColumn& Column(int index) const { return static_cast<TRMCrossColumn&>(Items(index)); }
    TRMCrossColumn& GetByValue(const TRMArrayVariant& key)
    {
        return static_cast<TRMCrossColumn&>(TRMCrossCollection::GetByValue(key));
    }
    // Also numbers the new column.
    TRMCrossItem& AddItem(int index, const TRMArrayVariant& key) override;

protected:
    std::unique_ptr<TRMCrossItem> NewItem() const override { return std::make_unique<TRMCrossColumn>(); }
};

class TRMCrossRows : public TRMCrossCollection {
public:
    TRMCrossRows(int valueCount, const TRMArraySortOrder& sortOrder, int cellLevel)
        : TRMCrossCollection(valueCount, sortOrder), cellLevel_(cellLevel)
    {
    }
    int CellLevel() const { return cellLevel_; }
    TRMCrossRow& Row(int index) const { return static_cast<TRMCrossRow&>(Items(index)); }
    TRMCrossRow& GetByValue(const TRMArrayVariant& key)
    {
        return static_cast<TRMCrossRow&>(TRMCrossCollection::GetByValue(key));
    }

protected:
    std::unique_ptr<TRMCrossItem> NewItem() const override { return std::make_unique<TRMCrossRow>(cellLevel_); }

private:
    int cellLevel_ = 0;
};

// Adds v to a cell by its level's function: the count grows with every
// value; Count counts the values that are not Null; Min and Max keep the
// extreme; the others sum (texts collect one per line). A Null leaves the
// value as it is.
void RMCrossAccumulate(TRMCrossCell& cell, TRMCrossCellFunction function, const platform::Variant& v);

} // namespace zivurozuzidev
