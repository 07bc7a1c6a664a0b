#pragma once

#include "platform/runtime/typeinfo.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

// The cross-tab's matrix: rows and columns kept as collections of keys with
// one value per level, sorted, in order of arrival or grouped by their
// leading levels; each row holds one chain of cells (one cell per cell level)
// for every column slot. A column's slot is the order in which it was made,
// so sorting never moves a cell. Subtotal and grand-total rows and columns are
// items of the same collections, marked as totals.
namespace vizadivive {

class TfrxCrossMeasurer;
class TfrxCustomMemoView;

enum TfrxCrossSortOrder : quint8 { soAscending, soDescending, soNone, soGrouping };
enum TfrxCrossFunction : quint8 { cfNone, cfSum, cfMin, cfMax, cfAvg, cfCount };

const platform::TTypeInfo& TypeInfoTfrxCrossSortOrder();
const platform::TTypeInfo& TypeInfoTfrxCrossFunction();

// Row, column and cell levels a cross-tab can have.
inline constexpr int frxMaxCrossLevels = 64;

using TfrxSortArray = std::array<TfrxCrossSortOrder, frxMaxCrossLevels>;
using TfrxCrossFunctions = std::array<TfrxCrossFunction, frxMaxCrossLevels>;

// The text a total's key holds at its own level and every deeper one, as
// scripts see the key. Whether an item is a total is its own flag.
inline const QString& frxCrossTotalMark()
{
    static const QString mark = QStringLiteral("@@@");
    return mark;
}

// A template's text as a header shows it: without its final line break.
QString frxCrossCaptionOf(const TfrxCustomMemoView& memo);

struct TfrxCrossCell {
    platform::Variant Value = platform::Variant::Null();
    // 1 for a data cell; for a total, the non-empty cells its average took.
    int Count = 1;
};

class TfrxIndexItem {
public:
    virtual ~TfrxIndexItem() = default;

    // One value per level.
    std::vector<platform::Variant> Indexes;
    // The level a total closes (0 for a grand total), or -1 for data.
    int TotalLevel = -1;
    bool IsTotal() const { return TotalLevel >= 0; }
};

// Keys of a fixed number of levels, kept in the order of level 0's sort.
class TfrxIndexCollection {
public:
    TfrxIndexCollection(int levels, const TfrxSortArray& sort);
    virtual ~TfrxIndexCollection();
    TfrxIndexCollection(const TfrxIndexCollection&) = delete;
    TfrxIndexCollection& operator=(const TfrxIndexCollection&) = delete;

    int Count() const { return int(items_.size()); }
    int Levels() const { return levels_; }
    const TfrxSortArray& Sort() const { return sort_; }
    TfrxIndexItem* Items(int index) const { return items_[size_t(index)].get(); }

    // How the stored key stands to key (Levels() values): negative when it
    // comes first, 0 for the same key; with level 0 grouped, 2 + the number
    // of leading levels they share when that is at least one. Values compare
    // by the Variant rules, which raise when they cannot.
    int Compare(const TfrxIndexItem& stored, const platform::Variant* key) const;
    // Whether key is present, and where it is or belongs.
    bool Find(const platform::Variant* key, int& index) const;
    // A new item with a copy of key at index (the end when index is Count()).
    TfrxIndexItem* InsertItem(int index, const platform::Variant* key);
    // Takes the items marked as totals out.
    void RemoveTotals();

protected:
    virtual std::unique_ptr<TfrxIndexItem> NewItem() const = 0;
    // After item went in at index.
    virtual void ItemInserted(TfrxIndexItem*, int) {}

private:
    int levels_;
    TfrxSortArray sort_;
    std::vector<std::unique_ptr<TfrxIndexItem>> items_;
};

// A row: its key and a chain of cells for every column slot up to the
// highest one asked for.
class TfrxCrossRow : public TfrxIndexItem {
public:
    explicit TfrxCrossRow(int cellLevels) : cellLevels_(cellLevels) {}

    // The chain of the slot (CellLevels cells), made with the ones before it
    // when missing. Valid until another chain is made.
    TfrxCrossCell* Chain(int columnCellIndex);
    // Null outside the chains made so far.
    platform::Variant GetCellValue(int columnCellIndex, int cellLevel) const;
    // An empty cell takes the value, another adds it (Variant addition). A
    // negative slot does nothing.
    void SetCellValue(int columnCellIndex, int cellLevel, const platform::Variant& value);
    int ChainCount() const { return cellLevels_ > 0 ? int(cells_.size()) / cellLevels_ : 0; }
    // Drops the chains from slot count on.
    void TruncateChains(int count);

private:
    int cellLevels_;
    std::vector<TfrxCrossCell> cells_;
};

class TfrxCrossColumn : public TfrxIndexItem {
public:
    // The column's slot in every row: the number of columns when it was made.
    int CellIndex = 0;
};

class TfrxCrossRows : public TfrxIndexCollection {
public:
    TfrxCrossRows(int levels, const TfrxSortArray& sort, int cellLevels)
        : TfrxIndexCollection(levels, sort), cellLevels_(cellLevels)
    {
    }
    TfrxCrossRow* Rows(int index) const { return static_cast<TfrxCrossRow*>(Items(index)); }
    // The row of the key, made at its place when missing.
    TfrxCrossRow* Row(const platform::Variant* key);
    int CellLevels() const { return cellLevels_; }

protected:
    std::unique_ptr<TfrxIndexItem> NewItem() const override { return std::make_unique<TfrxCrossRow>(cellLevels_); }

private:
    int cellLevels_;
};

class TfrxCrossColumns : public TfrxIndexCollection {
public:
    using TfrxIndexCollection::TfrxIndexCollection;
    TfrxCrossColumn* Columns(int index) const { return static_cast<TfrxCrossColumn*>(Items(index)); }
    TfrxCrossColumn* Column(const platform::Variant* key);

protected:
    std::unique_ptr<TfrxIndexItem> NewItem() const override { return std::make_unique<TfrxCrossColumn>(); }
    void ItemInserted(TfrxIndexItem* item, int) override
    {
        static_cast<TfrxCrossColumn*>(item)->CellIndex = Count() - 1;
    }
};

struct TfrxCrossRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
};

enum class TfrxCrossTreeKind : quint8 { Column, Row, Corner };

// A node of a header tree. The root holds what the whole tree shares: its
// kind, its template lists, its level count and the corner it lines up with.
class TfrxCrossHeader {
public:
    // A root.
    TfrxCrossHeader(TfrxCrossTreeKind kind, int levelsCount, int cellLevels);
    ~TfrxCrossHeader();
    TfrxCrossHeader(const TfrxCrossHeader&) = delete;
    TfrxCrossHeader& operator=(const TfrxCrossHeader&) = delete;

    // --- tree ---
    TfrxCrossHeader* Parent() const { return parent_; }
    TfrxCrossHeader* Root();
    const TfrxCrossHeader* Root() const;
    int Count() const { return int(items_.size()); }
    TfrxCrossHeader* Items(int index) const { return items_[size_t(index)].get(); }
    TfrxCrossHeader* LastChild() const { return items_.empty() ? nullptr : items_.back().get(); }
    // A new last child with the root's settings.
    TfrxCrossHeader* AddChild();
    // The root is -1, its children 0, and so on.
    int Level() const;
    // The index of the first child that is not a total whose value reads as
    // text the same as value's, or -1.
    int Find(const platform::Variant& value) const;
    // Nodes with a template, parents before children.
    std::vector<TfrxCrossHeader*> AllItems();
    // AllItems without nodes that have children: the leaves in display order.
    std::vector<TfrxCrossHeader*> TerminalItems();
    // For each level from the top, the position of the node (or its
    // ancestor) among its siblings; Null below the node.
    platform::Variant GetIndexes() const;
    // The values from level 0 down to the node; Null below it.
    platform::Variant GetValues() const;
    // Right (bottom) edge of the last leaf; 0 without leaves or when the
    // tree is hidden.
    double Width();
    double Height();

    // --- sizing and placing ---
    // Sizes every node with a template by measuring it; column-type trees
    // also settle their default heights.
    void CalcSizes(TfrxCrossMeasurer& measurer, int maxWidth, int minWidth, bool autoSize);
    void CalcBounds();

    // --- shared by the tree (root only) ---
    TfrxCrossTreeKind Kind = TfrxCrossTreeKind::Column;
    const std::vector<TfrxCustomMemoView*>* LevelMemos = nullptr;
    const std::vector<TfrxCustomMemoView*>* TotalMemos = nullptr;
    bool HasCellHeaders = false;
    bool NoLevels = false;
    bool Visible = true;
    // The corner a column or row header lines up with.
    TfrxCrossHeader* Corner = nullptr;

    // --- per node ---
    TfrxCrossRect Bounds;
    double SizeWidth = 0;
    double SizeHeight = 0;
    platform::Variant Value = platform::Variant::Null();
    TfrxCustomMemoView* Memo = nullptr;
    int LevelsCount = 1;
    int CellLevels = 1;
    // Cell-header nodes: the cell level they stand for.
    int CellIndex = 0;
    bool IsCellHeader = false;
    bool IsTotal = false;
    // 0 for data; for a total on level L of a tree of n levels, n - L.
    int TotalIndex = 0;
    // The row or column number of a leaf (a cell header: its leaf's).
    int Index = -1;
    int DefaultHeight = 0;
    // While totals are worked out: per cell level, the function's value and
    // the cells an average took.
    std::vector<platform::Variant> FuncValues;
    std::vector<int> Counts;

private:
    TfrxCrossHeader(TfrxCrossHeader* parent);
    void CollectAll(std::vector<TfrxCrossHeader*>& out);
    void CollectTerminal(std::vector<TfrxCrossHeader*>& out);
    void CalcColumnBounds();
    void CalcRowBounds();

    TfrxCrossHeader* parent_ = nullptr;
    std::vector<std::unique_ptr<TfrxCrossHeader>> items_;
};

// The column or row tree of a collection, with its subtotal and grand-total
// items put into the collection as it goes: a group's subtotal follows its
// last member, inner subtotals come before outer ones, level 0 gets only the
// grand total (when totals is on and total template 0 is visible). The
// tree's leaves in order match the collection's items one to one.
void frxBuildCrossTree(TfrxIndexCollection& collection, TfrxCrossHeader& root, bool totals);

// The totals of every total cell, in two passes: first along the columns of
// every row, then along the rows of every column (total columns included),
// each total taking its level's function over the non-empty cells of the
// group it closes. Averages divide in the second pass.
void frxComputeCrossTotals(TfrxCrossRows& rows, TfrxCrossColumns& columns, TfrxCrossHeader& columnHeader,
                           TfrxCrossHeader& rowHeader, const TfrxCrossFunctions& functions);

} // namespace vizadivive
