/*
 * Keeps a cross-tab header as a tree of values, fills it, and lays it out. Keys are walked from
 * the root down, opening nodes as needed, and totals and cell headers are appended under the nodes
 * they belong to. Function values gather in a node and its ancestors up to the root. Layout runs
 * in two steps: CalcSizes gives the nodes their own sizes, then CalcBounds evens these out between
 * parents, children and levels and sets Bounds. Height and Width read Bounds, so they need that
 * second step first. Parents own their children, and memos and new nodes come from the root.
 */
#include "zivurozuzidev/objects/cross/cross_header.h"

#include "platform/runtime/formatting.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"

#include <numeric>

namespace zivurozuzidev {

namespace {

// Nulls are settled before the comparison: two nulls are the same key, and a null never equals a
// value, so null data gets one group of its own.
bool SameKey(const platform::Variant& a, const platform::Variant& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a == b;
}

} // namespace

// A negative number of cell levels is taken as zero, which leaves both arrays empty.
TRMCrossHeader::TRMCrossHeader(int cellLevels)
    : funcValues_(size_t(std::max(cellLevels, 0)), platform::Variant::Null())
    , counts_(size_t(std::max(cellLevels, 0)), platform::Variant(0))
{
}

TRMCrossHeader::~TRMCrossHeader() = default;

// Counts from -1, so the root is at -1 and its children at 0; a grandchild passes two parents and
// gets 1. That makes the level of a value node its index into a key.
int TRMCrossHeader::Level() const
{
    int level = -1;
    for (const TRMCrossHeader* node = parent_; node != nullptr; node = node->parent_)
        ++level;
    return level;
}

TRMCrossHeader& TRMCrossHeader::Root()
{
    TRMCrossHeader* node = this;
    while (node->parent_ != nullptr)
        node = node->parent_;
    return *node;
}

// Takes ownership and hands down LevelsCount and Cross as they are now; a later change in the
// parent does not reach the child. The returned pointer stays good while more children are added,
// since the list holds pointers to the nodes.
TRMCrossHeader* TRMCrossHeader::Append(std::unique_ptr<TRMCrossHeader> node)
{
    node->parent_ = this;
    node->LevelsCount = LevelsCount;
    node->Cross = Cross;
    items_.push_back(std::move(node));
    return items_.back().get();
}

// Brings the hash index up to date with the children added since the last call, then tells whether
// it can answer for this value. indexed_ remembers where to go on, so a child's Value and IsTotal
// must be set before the next lookup and stay as they are afterwards.
bool TRMCrossHeader::IndexServes(const platform::Variant& value) const
{
    for (; indexed_ < Count() && RMCrossKindsHashable(kinds_); ++indexed_) {
        const TRMCrossHeader& child = *items_[size_t(indexed_)];
        if (child.IsTotal)
            continue;
        kinds_ |= RMCrossKeyKind(child.Value);
        // Once the kinds seen no longer hash together, the map is dropped and the loop stops for
        // good, as kinds_ just gains bits here. Find then scans the children.
        if (RMCrossKindsHashable(kinds_))
            byHash_[RMCrossKeyHash(child.Value)].push_back(indexed_);
        else
            byHash_.clear();
    }
    // The sought value's kind counts too but is not stored, so one odd lookup scans without
    // costing later lookups the index.
    return RMCrossKindsHashable(kinds_ | RMCrossKeyKind(value));
}

// Gives the position of the first child with this value, or -1. Totals are passed over, so a value
// equal to a total's caption never lands in the total. Positions enter a bucket in rising order,
// so both ways find the same child.
int TRMCrossHeader::Find(const platform::Variant& value) const
{
    if (IndexServes(value)) {
        // Different values may share a hash, so each candidate in the bucket is still compared.
        const auto same = byHash_.find(RMCrossKeyHash(value));
        if (same != byHash_.end())
            for (const int i : same->second)
                if (SameKey(items_[size_t(i)]->Value, value))
                    return i;
        return -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (!items_[size_t(i)]->IsTotal && SameKey(items_[size_t(i)]->Value, value))
            return i;
    return -1;
}

void TRMCrossHeader::AddValues(const TRMArrayVariant& key, bool unsorted)
{
    Walk(key, unsorted);
}

// Follows the key from the root, whichever node it is called on, appends what is missing and
// returns the last node; an empty key returns the root.
TRMCrossHeader* TRMCrossHeader::Walk(const TRMArrayVariant& key, bool unsorted)
{
    TRMCrossHeader& root = Root();
    TRMCrossHeader* node = &root;
    for (size_t level = 0; level < key.size(); ++level) {
        int found = -1;
        // Unsorted data is matched against the last child alone, which keeps the order of arrival:
        // A, B, A opens three nodes, where the sorted way opens two. A total in last place closes
        // its group, so the next value opens a new node.
        if (unsorted) {
            const int last = node->Count() - 1;
            if (last >= 0 && !node->items_[size_t(last)]->IsTotal && SameKey(node->items_[size_t(last)]->Value, key[level]))
                found = last;
        } else {
            found = node->Find(key[level]);
        }
        if (found >= 0) {
            node = node->items_[size_t(found)].get();
            continue;
        }
        TRMCrossHeader* child = node->Append(root.NewNode());
        child->Value = key[level];
        child->Memo = level < root.Memos.size() ? root.Memos[level] : nullptr;
        node = child;
    }
    return node;
}

// Cuts the key to totalLevel entries, walks to that group and appends the total there. It does not
// look for an existing total, so each call adds another one.
void TRMCrossHeader::AddTotal(const TRMArrayVariant& key, int totalLevel, const QString& caption, bool unsorted)
{
    TRMCrossHeader& root = Root();
    TRMCrossHeader* node = Walk(
        TRMArrayVariant(key.begin(), key.begin() + std::min<qsizetype>(totalLevel, qsizetype(key.size()))), unsorted);
    TRMCrossHeader* total = node->Append(root.NewNode());
    total->Value = platform::Variant(caption);
    total->IsTotal = true;
    // Counts from the innermost group outwards: with three levels, the total at level 0 gets 3 and
    // the one at level 2 gets 1.
    total->TotalIndex = LevelsCount - totalLevel;
    total->Memo = size_t(totalLevel) < root.TotalMemos.size() ? root.TotalMemos[size_t(totalLevel)] : nullptr;
}

TRMCrossHeader* TRMCrossHeader::AddMemoItem(TRMCustomMemoView* memo)
{
    TRMCrossHeader* child = Append(Root().NewNode());
    child->Memo = memo;
    child->Value = platform::Variant(memo != nullptr ? memo->Memo()->Text() : QString());
    return child;
}

// Lists the tree with a node before its children. A node without a memo is left out while its
// children are still visited, so users of the list may use Memo unchecked.
void TRMCrossHeader::CollectAll(std::vector<TRMCrossHeader*>& list)
{
    if (Memo != nullptr)
        list.push_back(this);
    for (const auto& child : items_)
        child->CollectAll(list);
}

std::vector<TRMCrossHeader*> TRMCrossHeader::AllItems()
{
    std::vector<TRMCrossHeader*> list;
    CollectAll(list);
    return list;
}

std::vector<TRMCrossHeader*> TRMCrossHeader::TerminalItems()
{
    std::vector<TRMCrossHeader*> list;
    for (TRMCrossHeader* node : AllItems())
        if (node->Count() == 0)
            list.push_back(node);
    return list;
}

std::vector<TRMCrossHeader*> TRMCrossHeader::IndexItems()
{
    std::vector<TRMCrossHeader*> list;
    for (TRMCrossHeader* node : AllItems())
        if (node->IsIndex)
            list.push_back(node);
    return list;
}

// Fills the key from this node upwards. Levels below the node stay null: with three levels, a
// total under A gives A, its caption, null. A node at or beyond LevelsCount, such as a cell header
// under the last level, adds nothing of its own.
TRMArrayVariant TRMCrossHeader::GetValues() const
{
    TRMArrayVariant values(size_t(std::max(LevelsCount, 0)), platform::Variant::Null());
    for (const TRMCrossHeader* node = this; node->parent_ != nullptr; node = node->parent_) {
        const int level = node->Level();
        if (level >= 0 && level < int(values.size()))
            values[size_t(level)] = node->Value;
    }
    return values;
}

// Like GetValues, but with each node's position among its siblings, totals counted. The search has
// no end check; it relies on every node being in its parent's list, as Append ensures.
TRMArrayVariant TRMCrossHeader::GetIndexes() const
{
    TRMArrayVariant values(size_t(std::max(LevelsCount, 0)), platform::Variant::Null());
    for (const TRMCrossHeader* node = this; node->parent_ != nullptr; node = node->parent_) {
        const int level = node->Level();
        int position = 0;
        while (node->parent_->items_[size_t(position)].get() != node)
            ++position;
        if (level >= 0 && level < int(values.size()))
            values[size_t(level)] = platform::Variant(position);
    }
    return values;
}

// Clears this node and its ancestors, not its siblings or children. Where there are more cell
// levels than functions, the last function serves the rest, so functions must not be empty.
void TRMCrossHeader::ResetFuncValues(const TRMArrayCellFunction& functions)
{
    for (TRMCrossHeader* node = this; node != nullptr; node = node->parent_)
        for (size_t k = 0; k < node->funcValues_.size(); ++k) {
            const TRMCrossCellFunction f = functions[std::min(k, functions.size() - 1)];
            // Minimum and maximum start from null so that the first value is taken as it is; a
            // start of 0 would win over a minimum of 5.
            const bool extreme = f == TRMCrossCellFunction::rmcfNone || f == TRMCrossCellFunction::rmcfMin ||
                                 f == TRMCrossCellFunction::rmcfMax;
            node->funcValues_[k] = extreme ? platform::Variant::Null() : platform::Variant(0);
            node->counts_[k] = platform::Variant(0);
        }
}

// Adds the value to this node and to every ancestor, so group and grand totals grow along with it.
// A null value changes nothing.
void TRMCrossHeader::AccumulateFuncValues(int cellLevel, TRMCrossCellFunction function,
                                          const platform::Variant& value, int count)
{
    if (value.IsNull() || cellLevel < 0 || cellLevel >= CellLevels())
        return;
    const size_t k = size_t(cellLevel);
    for (TRMCrossHeader* node = this; node != nullptr; node = node->parent_) {
        platform::Variant& total = node->funcValues_[k];
        switch (function) {
        case TRMCrossCellFunction::rmcfNone: break;
        case TRMCrossCellFunction::rmcfSum:
        // Counting adds the value as well, so the caller must pass the number to be added as the
        // value.
        case TRMCrossCellFunction::rmcfCount: total = total + value; break;
        case TRMCrossCellFunction::rmcfMin:
            if (total.IsNull() || total > value)
                total = value;
            break;
        case TRMCrossCellFunction::rmcfMax:
            if (total.IsNull() || total < value)
                total = value;
            break;
        case TRMCrossCellFunction::rmcfAvg:
            // An average is kept as a sum and a count, and is not divided here: 10 with count 2,
            // then 20 with count 3, leave 30 and 5.
            total = total + value;
            node->counts_[k] = node->counts_[k] + platform::Variant(count);
            break;
        }
    }
}

TRMCrossHeader* TRMCrossHeader::AddCellHeader(const std::vector<TRMCustomMemoView*>& memos, int index,
                                              int cellIndex)
{
    TRMCrossHeader* child = Append(Root().NewNode());
    child->IsCellHeader = true;
    child->IsTotal = IsTotal;
    child->TotalIndex = TotalIndex;
    // The memos lie in blocks of one per cell level, one block for each TotalIndex: with two cell
    // levels, TotalIndex 1 and cellIndex 1 pick memo 3.
    const size_t at = size_t(cellIndex + TotalIndex * CellLevels());
    child->Memo = at < memos.size() ? memos[at] : nullptr;
    child->Value = platform::Variant(child->Memo != nullptr ? child->Memo->Memo()->Text() : QString());
    child->Index = index;
    child->CellIndex = cellIndex;
    return child;
}

// Gives the node that TerminalItems would list last, or null when no leaf has a memo.
TRMCrossHeader* TRMCrossHeader::LastTerminal()
{
    // Pre-order backwards: the last child's subtree first, a node after its
    // children; each piece of a print asks, so the tree is not listed whole.
    for (auto child = items_.rbegin(); child != items_.rend(); ++child)
        if (TRMCrossHeader* found = (*child)->LastTerminal())
            return found;
    return items_.empty() && Memo != nullptr ? this : nullptr;
}

// The last leaf ends at the far edge of the tree, so its bottom is the whole height; an invisible
// header or one without such a leaf takes no room.
qint32 TRMCrossHeader::Height()
{
    const TRMCrossHeader* last = Visible ? LastTerminal() : nullptr;
    return last == nullptr ? 0 : last->Bounds.Top + last->Bounds.Height;
}

qint32 TRMCrossHeader::Width()
{
    const TRMCrossHeader* last = Visible ? LastTerminal() : nullptr;
    return last == nullptr ? 0 : last->Bounds.Left + last->Bounds.Width;
}

// Sizes the node to its formatted value within maxWidth. The text is put into the memo just for
// measuring and then restored, as nodes of one level share a memo; the memo's width stays at
// maxWidth.
void TRMCrossHeader::Measure(TRMCrossHeader& node, qint32 maxWidth)
{
    TRMCustomMemoView& memo = *node.Memo;
    memo.SetnmWidth(maxWidth);
    const QString kept = memo.Memo()->Text();
    QString text = memo.FormatData(node.Value, memo.FormatFlag());
    // A space stands in for empty text so that there is something to measure.
    if (text.isEmpty())
        text = QStringLiteral(" ");
    memo.Memo()->SetText(text);
    int width = 0, height = 0;
    memo.CalcSize(*memo.Memo(), width, height);
    memo.Memo()->SetText(kept);
    node.SizeX = RMFromPixels(width + 5);
    node.SizeY = RMFromPixels(height + 2);
}

// Makes each parent as long as its children together, along the direction given by the member
// pointer. Children go first, so their sums are final when the parent compares.
void TRMCrossHeader::SpreadUp(TRMCrossHeader& node, qint32 TRMCrossHeader::*along)
{
    if (node.Count() == 0)
        return;
    qint32 sum = 0;
    for (const auto& child : node.items_) {
        SpreadUp(*child, along);
        sum += (*child).*along;
    }
    if (node.*along < sum) {
        node.*along = sum;
        return;
    }
    // A longer parent gives the difference to its last child, and on to that one's last child down
    // to a leaf, which keeps the sums right on every level: children of 30 and 40 under 100 become
    // 30 and 70.
    const qint32 surplus = node.*along - sum;
    for (TRMCrossHeader* last = node.items_.back().get(); last != nullptr;
         last = last->items_.empty() ? nullptr : last->items_.back().get())
        last->*along += surplus;
}

// Finds the extent of each level's line, with one more line at index LevelsCount for the cell
// headers. Totals above the last level wait for the second pass, as they span several lines and
// would blow up their own.
std::vector<qint32> TRMCrossHeader::LevelExtents(qint32 TRMCrossHeader::*across)
{
    const int lc = LevelsCount;
    std::vector<qint32> extents(size_t(lc + 1), 0);
    const std::vector<TRMCrossHeader*> all = AllItems();
    for (TRMCrossHeader* n : all) {
        const int level = n->Level();
        if (n->IsTotal && level != lc - 1)
            continue;
        const int line = n->IsCellHeader ? lc : level;
        if (line >= 0)
            extents[size_t(line)] = std::max(extents[size_t(line)], n->*across);
    }
    // Done before the second pass, so a total cannot count on room in the hidden line.
    if (NoLevels)
        extents[0] = 0;
    // A total of a group spans the levels below it; the last one grows
    // when together they are smaller.
    for (TRMCrossHeader* n : all) {
        const int level = n->Level();
        if (!n->IsTotal || n->IsCellHeader || level < 0 || level >= lc - 1)
            continue;
        // With lines of 10, 10 and 10, a total of 45 at level 0 lacks 15, and the last line
        // becomes 25. Totals that follow see the grown line.
        const qint32 spanned = std::accumulate(extents.begin() + level, extents.begin() + lc, qint32(0));
        if (spanned < n->*across)
            extents[size_t(lc - 1)] += n->*across - spanned;
    }
    return extents;
}

namespace {

// The extent a node takes across the lines of the levels: the root its own,
// a cell header the cell headers' line, a total its level's and those below.
qint32 Extent(const TRMCrossHeader& node, const std::vector<qint32>& lines, qint32 own)
{
    const int lc = node.LevelsCount;
    if (node.Parent() == nullptr)
        return own;
    if (node.IsCellHeader)
        return lines[size_t(lc)];
    const int level = node.Level();
    qint32 extent = lines[size_t(std::clamp(level, 0, lc))];
    if (node.IsTotal)
        for (int l = level + 1; l < lc; ++l)
            extent += lines[size_t(l)];
    return extent;
}

// Sets the node's box, then puts its children side by side below it from its left edge. SizeX must
// already be spread, or the children would not fill their parent.
void PlaceDown(TRMCrossHeader& node, qint32 x, qint32 y, const std::vector<qint32>& rows)
{
    const qint32 height = Extent(node, rows, node.SizeY);
    node.Bounds = {x, y, node.SizeX, height};
    qint32 left = x;
    for (int i = 0; i < node.Count(); ++i) {
        PlaceDown(*node.Items(i), left, y + height, rows);
        left += node.Items(i)->SizeX;
    }
}

// The same with the axes swapped: children stand to the right of the node and stack downwards by
// SizeY.
void PlaceAcross(TRMCrossHeader& node, qint32 x, qint32 y, const std::vector<qint32>& columns)
{
    const qint32 width = Extent(node, columns, node.SizeX);
    node.Bounds = {x, y, width, node.SizeY};
    qint32 top = y;
    for (int i = 0; i < node.Count(); ++i) {
        PlaceAcross(*node.Items(i), x + width, top, columns);
        top += node.Items(i)->SizeY;
    }
}

} // namespace

void TRMCrossColumnHeader::CalcSizes(qint32 maxWidth, qint32 minWidth, bool autoSize)
{
    for (TRMCrossHeader* n : AllItems()) {
        const TRMCustomMemoView& m = *n->Memo;
        // A visible memo lacking a width or height is measured even without autoSize; an invisible
        // one keeps what it has.
        if (autoSize || (m.Visible() && (m.nmWidth() == 0 || m.nmHeight() == 0))) {
            Measure(*n, maxWidth);
        } else {
            // Only leaves take their width from the memo, as SpreadUp makes parents wide enough. A
            // total's height is not taken from the memo, since it spans the lines below.
            if (n->Count() == 0)
                n->SizeX = m.nmWidth();
            if (!n->IsTotal)
                n->SizeY = m.nmHeight();
        }
        // The upper limit is applied last, so maxWidth wins if minWidth is larger.
        n->SizeX = std::min(std::max(n->SizeX, minWidth), maxWidth);
        // The root is at level -1 and so asks for height 0, the title row; level 0 asks for height
        // 1. A set height replaces the measured one.
        if (Corner != nullptr && Cross != nullptr)
            if (const std::optional<qint32> set = Cross->DefaultHeight(n->Level() + 1))
                n->SizeY = *set;
    }
    // Widths go to the leaves by their order, after the limits, so a set width may lie outside
    // minWidth and maxWidth.
    if (Corner == nullptr && Cross != nullptr) {
        const std::vector<TRMCrossHeader*> terminals = TerminalItems();
        for (size_t i = 0; i < terminals.size(); ++i)
            if (const std::optional<qint32> set = Cross->DefaultWidth(int(i)))
                terminals[i]->SizeX = *set;
    }
}

// Mirrors the column header: leaves take their height from the memo, and nodes other than totals
// their width. The limits still apply to the width.
void TRMCrossRowHeader::CalcSizes(qint32 maxWidth, qint32 minWidth, bool autoSize)
{
    for (TRMCrossHeader* n : AllItems()) {
        const TRMCustomMemoView& m = *n->Memo;
        if (autoSize || (m.Visible() && (m.nmWidth() == 0 || m.nmHeight() == 0))) {
            Measure(*n, maxWidth);
        } else {
            if (n->Count() == 0)
                n->SizeY = m.nmHeight();
            if (!n->IsTotal)
                n->SizeX = m.nmWidth();
        }
        n->SizeX = std::min(std::max(n->SizeX, minWidth), maxWidth);
    }
}

// Needs the sizes of this header and of Corner. It changes the sizes of Corner and its captions
// but does not place them, so the corner has to be placed after this.
void TRMCrossColumnHeader::CalcBounds()
{
    SpreadUp(*this, &TRMCrossHeader::SizeX);
    std::vector<qint32> rows = LevelExtents(&TRMCrossHeader::SizeY);
    const int lc = LevelsCount;
    if (Corner != nullptr) {
        // The title row and the corner share one height.
        if (Memo == nullptr || !Memo->Visible())
            SizeY = 0;
        if (Corner->Memo == nullptr || !Corner->Memo->Visible())
            Corner->SizeY = 0;
        // Without levels the title keeps its own height and the corner is left alone.
        const qint32 shared = NoLevels ? SizeY : std::max(SizeY, Corner->SizeY);
        SizeY = shared;
        if (!NoLevels)
            Corner->SizeY = shared;
        // The corner captions are as tall as the header's lines; a taller
        // caption spreads its surplus over them.
        const int a = lc - 1 + (HasCellHeaders ? 1 : 0);
        qint32 lines = std::accumulate(rows.begin(), rows.begin() + a + 1, qint32(0)) + (NoLevels ? SizeY : 0);
        for (int i = 0; i < Corner->Count(); ++i) {
            TRMCrossHeader& caption = *Corner->Items(i);
            if (caption.SizeY <= lines) {
                caption.SizeY = lines;
                continue;
            }
            // Two lines of 40 in all under a caption of 50 grow by 5 each. The lines must grow
            // before PlaceDown, which reads them.
            const qint32 grow = qint32(platform::RoundTiesToEven(double(caption.SizeY - lines) / (a + 1)));
            for (int r = 0; r <= a; ++r)
                rows[size_t(r)] += grow;
        }
    }
    PlaceDown(*this, 0, 0, rows);
}

void TRMCrossRowHeader::CalcBounds()
{
    SpreadUp(*this, &TRMCrossHeader::SizeY);
    std::vector<qint32> columns = LevelExtents(&TRMCrossHeader::SizeX);
    // Caption i stands over level i, and the wider of the two sets both: a caption of 60 over a
    // column of 45 makes both 60. This also changes the corner's sizes, so the corner is placed
    // afterwards.
    if (Corner != nullptr)
        for (int i = 0; i < Corner->Count() && i < int(columns.size()); ++i) {
            TRMCrossHeader& caption = *Corner->Items(i);
            const qint32 shared = std::max(caption.SizeX, columns[size_t(i)]);
            caption.SizeX = columns[size_t(i)] = shared;
        }
    PlaceAcross(*this, 0, 0, columns);
}

} // namespace zivurozuzidev
