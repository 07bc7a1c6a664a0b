#pragma once

#include "zivurozuzidev/objects/cross/cross_matrix.h"

#include <memory>
#include <unordered_map>
#include <vector>

// A cross-tab header as a tree: the root stands for the whole header, its
// children for the values of level 0, theirs for level 1 and so on; a total
// node (a subtotal after a group, the grand total last) is a flagged leaf
// whose value is its caption. The terminals, in order, match the rows (or
// columns) of the matrix one to one, totals included.
//
// Children are found by the matrix's own Variant equality, so two keys are
// one node exactly when they are one row or column; a data value that
// happens to look like a caption stays data.
namespace zivurozuzidev {

class TRMCustomMemoView;
class TRMCrossView;

// A node's place in thousandths of a millimetre from the header's origin:
// left, top, width and height.
struct TRMCrossBounds {
    qint32 Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TRMCrossBounds&, const TRMCrossBounds&) = default;
};

class TRMCrossHeader {
public:
    explicit TRMCrossHeader(int cellLevels);
    virtual ~TRMCrossHeader();
    TRMCrossHeader(const TRMCrossHeader&) = delete;
    TRMCrossHeader& operator=(const TRMCrossHeader&) = delete;

    int Count() const { return int(items_.size()); }
    TRMCrossHeader* Items(int index) const { return items_.at(size_t(index)).get(); }
    TRMCrossHeader* Parent() const { return parent_; }
    // -1 for the root, 0 for its children, and so on.
    int Level() const;
    int CellLevels() const { return int(funcValues_.size()); }

    platform::Variant Value = platform::Variant::Null();
    // The template whose look the node's printed cell takes.
    TRMCustomMemoView* Memo = nullptr;
    bool IsTotal = false;
    // On a total node: LevelsCount less its level (the grand total has
    // LevelsCount); 0 on data nodes.
    int TotalIndex = 0;
    bool IsCellHeader = false;
    bool IsIndex = false;
    int Index = 0;
    int CellIndex = 0;
    int LevelsCount = 1;
    // On the root.
    bool HasCellHeaders = false;
    bool NoLevels = false;
    bool Visible = true;
    std::vector<TRMCustomMemoView*> Memos;
    std::vector<TRMCustomMemoView*> TotalMemos;
    // The size the node needs (X wide, Y high) and its place, thousandths.
    qint32 SizeX = 0, SizeY = 0;
    TRMCrossBounds Bounds;
    // The view whose defaults and templates the layout reads.
    TRMCrossView* Cross = nullptr;

    // The first data child equal to value (two Nulls are equal); -1 when none.
    // A child's Value and IsTotal stay as they were made: Find indexes the
    // children it has met by their values.
    int Find(const platform::Variant& value) const;
    // Walks from the root along key, making the nodes it lacks. With
    // unsorted only the last child is tried, so a value that comes back
    // after another gets a node of its own.
    void AddValues(const TRMArrayVariant& key, bool unsorted);
    // Walks along the first totalLevel values of key, then appends a total
    // node captioned caption, with the root's total template totalLevel.
    void AddTotal(const TRMArrayVariant& key, int totalLevel, const QString& caption, bool unsorted);
    // A child whose template is memo and whose value is memo's text.
    TRMCrossHeader* AddMemoItem(TRMCustomMemoView* memo);
    // A child standing for cell level cellIndex under this terminal at
    // position index: its template is the caption of that level at this
    // node's total depth.
    TRMCrossHeader* AddCellHeader(const std::vector<TRMCustomMemoView*>& memos, int index, int cellIndex);

    // The sizes every node needs, from its template measured with its
    // value (or the template's own size when not measured); then the
    // places.
    virtual void CalcSizes(qint32 maxWidth, qint32 minWidth, bool autoSize) = 0;
    virtual void CalcBounds() = 0;
    // From the last terminal: its top plus height, its left plus width; 0
    // when hidden or without terminals.
    qint32 Height();
    qint32 Width();

    // The nodes with a template, in pre-order (the root first when it has
    // one); the terminals among them; those flagged as index.
    std::vector<TRMCrossHeader*> AllItems();
    std::vector<TRMCrossHeader*> TerminalItems();
    std::vector<TRMCrossHeader*> IndexItems();
    // LevelsCount entries, top level first: the values (or the positions
    // among their siblings) of the node and its ancestors below the root;
    // Null past the node's level.
    TRMArrayVariant GetValues() const;
    TRMArrayVariant GetIndexes() const;

    // The accumulators of the totals, per cell level.
    const TRMArrayVariant& FuncValues() const { return funcValues_; }
    const TRMArrayVariant& Counts() const { return counts_; }
    // This node and its ancestors start again: Null for none, min and max,
    // 0 for the others; counts 0.
    void ResetFuncValues(const TRMArrayCellFunction& functions);
    // A cell's value and count added into this node and its ancestors by
    // each level's function; Nulls are skipped.
    void AccumulateFuncValues(int cellLevel, TRMCrossCellFunction function, const platform::Variant& value,
                              int count);

protected:
    // A node of the root's own class.
    virtual std::unique_ptr<TRMCrossHeader> NewNode() const = 0;
    // Measures node's value in its template, the template set to maxWidth.
    void Measure(TRMCrossHeader& node, qint32 maxWidth);
    // along(node) of a parent grows to its children's sum, or its surplus
    // goes to its last descendants.
    static void SpreadUp(TRMCrossHeader& node, qint32 TRMCrossHeader::*along);
    // Lines or columns of the levels (index LevelsCount: the cell headers).
    std::vector<qint32> LevelExtents(qint32 TRMCrossHeader::*across);

private:
    TRMCrossHeader& Root();
    // The node key leads to from the root, made where missing.
    TRMCrossHeader* Walk(const TRMArrayVariant& key, bool unsorted);
    TRMCrossHeader* Append(std::unique_ptr<TRMCrossHeader> node);
    void CollectAll(std::vector<TRMCrossHeader*>& list);
    // TerminalItems().back(), or none.
    TRMCrossHeader* LastTerminal();
    // Takes the children made since into byHash_; whether it can answer for
    // value.
    bool IndexServes(const platform::Variant& value) const;

    TRMCrossHeader* parent_ = nullptr;
    std::vector<std::unique_ptr<TRMCrossHeader>> items_;
    TRMArrayVariant funcValues_;
    TRMArrayVariant counts_;
    // A header of thousands of values finds each one among its siblings
    // without comparing it with all of them: while the data children's
    // values are of one kind the matrix hashes, the children of a value's
    // hash are the only ones it can equal (tried in order, so the first
    // equal one is found). Owned by the node, filled as Find meets new
    // children, and gone with the header (EndMatrix makes new ones).
    mutable std::unordered_map<size_t, std::vector<int>> byHash_;
    mutable int indexed_ = 0;
    // The kinds of the indexed children's values.
    mutable quint8 kinds_ = 0;
};

class TRMCrossColumnHeader : public TRMCrossHeader {
public:
    using TRMCrossHeader::TRMCrossHeader;
    // The corner root; none for the corner itself.
    TRMCrossHeader* Corner = nullptr;
    void CalcSizes(qint32 maxWidth, qint32 minWidth, bool autoSize) override;
    void CalcBounds() override;

protected:
    std::unique_ptr<TRMCrossHeader> NewNode() const override
    {
        return std::make_unique<TRMCrossColumnHeader>(CellLevels());
    }
};

class TRMCrossRowHeader : public TRMCrossHeader {
public:
    using TRMCrossHeader::TRMCrossHeader;
    TRMCrossHeader* Corner = nullptr;
    void CalcSizes(qint32 maxWidth, qint32 minWidth, bool autoSize) override;
    void CalcBounds() override;

protected:
    std::unique_ptr<TRMCrossHeader> NewNode() const override { return std::make_unique<TRMCrossRowHeader>(CellLevels()); }
};

class TRMCrossCornerHeader : public TRMCrossColumnHeader {
public:
    using TRMCrossColumnHeader::TRMCrossColumnHeader;

protected:
    std::unique_ptr<TRMCrossHeader> NewNode() const override
    {
        return std::make_unique<TRMCrossCornerHeader>(CellLevels());
    }
};

} // namespace zivurozuzidev
