/*
 * Keeps the cross-tab's keys and cells and works out its totals. Find gives either a key's item or
 * the place where a new one keeps the order, and cells are stored under a column's slot.
 * frxBuildCrossTree then walks a filled collection once, growing the header tree and inserting
 * total items together, so that leaf j and item j stay a pair. frxComputeCrossTotals relies on
 * that pairing, so both trees must be built first; it adds each cell into its leaf and the leaf's
 * ancestors and reads a total from its parent node.
 */
#include "vizadivive/objects/cross_matrix.h"

#include "vizadivive/model/components/memo_view.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace vizadivive {

using platform::Variant;

const platform::TTypeInfo& TypeInfoTfrxCrossSortOrder()
{
    // Built on the first call and kept, so the returned reference stays valid. The names stand in
    // the enum's own order, soAscending 0 to soGrouping 3, and have to be kept in step with it.
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxCrossSortOrder"),
        {QStringLiteral("soAscending"), QStringLiteral("soDescending"), QStringLiteral("soNone"),
         QStringLiteral("soGrouping")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxCrossFunction()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxCrossFunction"), {QStringLiteral("cfNone"), QStringLiteral("cfSum"), QStringLiteral("cfMin"),
                                              QStringLiteral("cfMax"), QStringLiteral("cfAvg"), QStringLiteral("cfCount")});
    return info;
}

// --- keys ------------------------------------------------------------------------

TfrxIndexCollection::TfrxIndexCollection(int levels, const TfrxSortArray& sort)
    : levels_(std::max(levels, 1)), sort_(sort)
{
}

TfrxIndexCollection::~TfrxIndexCollection() = default;

int TfrxIndexCollection::Compare(const TfrxIndexItem& stored, const Variant* key) const
{
    // Stays 1 until a level matches. A 0 at a later difference therefore means that at least level
    // 0 is shared, which is what the grouping test below asks.
    int result = 1;
    for (int i = 0; i < levels_; ++i) {
        const Variant& a = stored.Indexes[size_t(i)];
        const Variant& b = key[i];
        // At a deeper level any order other than soAscending compares as descending. For an
        // unsorted or grouped level 0 the sign is of no account, since Find then looks only for 0
        // or a value above 2.
        const bool ascending = sort_[size_t(i)] == soAscending;
        if (a == b) {
            // A text that reads as the same number is still another key when
            // it is written otherwise: 1.5 and "1.50" are two rows.
            if (b.IsString() && platform::VarToStr(a) != b.AsString())
                return -1;
            result = 0;
            continue;
        }
        // i is the number of levels already matched, at least 1 here, so the result is 3 or more
        // and can't be mistaken for the plain 1. Stored (A, x) against key (A, z) gives 3.
        if (result == 0 && sort_[0] == soGrouping)
            return i + 2;
        // Null counts as the smallest value: first when ascending, last when descending. Both Null
        // tests come before the > and < comparisons, which so see only non-Null values.
        if (b.IsNull())
            return ascending ? 1 : -1;
        if (a.IsNull())
            return ascending ? -1 : 1;
        if (a > b)
            return ascending ? 1 : -1;
        if (a < b)
            return ascending ? -1 : 1;
    }
    return result;
}

bool TfrxIndexCollection::Find(const Variant* key, int& index) const
{
    // Halving works only on sorted keys. With 10, 20, 30 ascending and key 25, mid 1 gives lo = 2,
    // mid 2 gives hi = 1, and the loop ends with index 2, the place to insert.
    if (sort_[0] == soAscending || sort_[0] == soDescending) {
        int lo = 0;
        int hi = Count() - 1;
        bool found = false;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const int c = Compare(*items_[size_t(mid)], key);
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0) {
                    found = true;
                    // With hi already at mid - 1 this ends the loop and leaves the match's own
                    // position in lo.
                    lo = mid;
                }
            }
        }
        index = lo;
        return found;
    }
    // In order of arrival a new key goes to the end; grouped, right after
    // the last item sharing the longest run of leading levels with it.
    index = Count();
    int best = 0;
    for (int i = 0; i < Count(); ++i) {
        const int c = Compare(*items_[size_t(i)], key);
        if (c == 0) {
            index = i;
            return true;
        }
        // Only grouping yields values above 2. Using >= lets a later item with an equally long
        // shared run win, so the new key lands behind its whole group: (A, z) put into (A, x), (B,
        // y) gets index 1.
        if (c > 2 && c >= best) {
            index = i + 1;
            best = c;
        }
    }
    return false;
}

// Reads exactly Levels() values from key and doesn't check the order: the index must come from
// Find or, for a total, from the tree builder. The collection owns the item; the returned pointer
// survives later insertions because only the owning pointers move.
TfrxIndexItem* TfrxIndexCollection::InsertItem(int index, const Variant* key)
{
    std::unique_ptr<TfrxIndexItem> item = NewItem();
    item->Indexes.assign(key, key + levels_);
    TfrxIndexItem* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    // Called once the item is in, so a column's Count() - 1 is the number of columns there were
    // before it.
    ItemInserted(raw, index);
    return raw;
}

// Destroys the total items, so pointers to them become invalid. Totals stand behind their groups
// rather than in sort order, and the tree builder takes every stored item for data; both Find's
// halving and a new build need a collection without them.
void TfrxIndexCollection::RemoveTotals()
{
    std::erase_if(items_, [](const std::unique_ptr<TfrxIndexItem>& item) { return item->IsTotal(); });
}

TfrxCrossRow* TfrxCrossRows::Row(const Variant* key)
{
    // Find sets index in both cases: the match, or the place where the new key keeps the order.
    int index = 0;
    if (Find(key, index))
        return Rows(index);
    return static_cast<TfrxCrossRow*>(InsertItem(index, key));
}

TfrxCrossColumn* TfrxCrossColumns::Column(const Variant* key)
{
    int index = 0;
    if (Find(key, index))
        return Columns(index);
    return static_cast<TfrxCrossColumn*>(InsertItem(index, key));
}

// --- cells -----------------------------------------------------------------------

TfrxCrossCell* TfrxCrossRow::Chain(int columnCellIndex)
{
    // Chains lie end to end in one vector. With 2 cell levels, slot 3 needs 8 cells and starts at
    // cell 6. The slot must not be negative, and growing may move the cells, which ends the life
    // of earlier chain pointers.
    const size_t end = size_t(columnCellIndex + 1) * size_t(cellLevels_);
    if (cells_.size() < end)
        cells_.resize(end);
    return cells_.data() + size_t(columnCellIndex) * size_t(cellLevels_);
}

Variant TfrxCrossRow::GetCellValue(int columnCellIndex, int cellLevel) const
{
    if (columnCellIndex < 0 || cellLevel < 0 || cellLevel >= cellLevels_ || columnCellIndex >= ChainCount())
        return Variant::Null();
    return cells_[size_t(columnCellIndex) * size_t(cellLevels_) + size_t(cellLevel)].Value;
}

void TfrxCrossRow::SetCellValue(int columnCellIndex, int cellLevel, const Variant& value)
{
    if (columnCellIndex < 0 || cellLevel < 0 || cellLevel >= cellLevels_)
        return;
    TfrxCrossCell& cell = Chain(columnCellIndex)[cellLevel];
    // Count stays 1 however many values are added, so a cell given 4 and then 6 holds 10 and
    // weighs as one entry in an average.
    cell.Value = cell.Value.IsNull() ? value : cell.Value + value;
}

// Total columns are made after the data columns and so take the higher slots. Cutting back to the
// number of data columns drops their old results; otherwise a column made later would get such a
// slot and SetCellValue would add to what is left there.
void TfrxCrossRow::TruncateChains(int count)
{
    if (ChainCount() > count)
        cells_.resize(size_t(count) * size_t(cellLevels_));
}

// --- header trees ----------------------------------------------------------------

TfrxCrossHeader::TfrxCrossHeader(TfrxCrossTreeKind kind, int levelsCount, int cellLevels)
    : Kind(kind), LevelsCount(levelsCount), CellLevels(cellLevels)
{
}

// Copies only the kind and the level counts. Template lists, visibility and corner are not passed
// on, so code that needs them has to go through Root().
TfrxCrossHeader::TfrxCrossHeader(TfrxCrossHeader* parent)
    : Kind(parent->Kind), LevelsCount(parent->LevelsCount), CellLevels(parent->CellLevels), parent_(parent)
{
}

TfrxCrossHeader::~TfrxCrossHeader() = default;

TfrxCrossHeader* TfrxCrossHeader::Root()
{
    TfrxCrossHeader* node = this;
    while (node->parent_ != nullptr)
        node = node->parent_;
    return node;
}

const TfrxCrossHeader* TfrxCrossHeader::Root() const
{
    return const_cast<TfrxCrossHeader*>(this)->Root();
}

TfrxCrossHeader* TfrxCrossHeader::AddChild()
{
    // The constructor is private, which std::make_unique could not call, hence the plain new.
    items_.push_back(std::unique_ptr<TfrxCrossHeader>(new TfrxCrossHeader(this)));
    return items_.back().get();
}

int TfrxCrossHeader::Level() const
{
    int level = -1;
    for (const TfrxCrossHeader* node = parent_; node != nullptr; node = node->parent_)
        ++level;
    return level;
}

int TfrxCrossHeader::Find(const Variant& value) const
{
    // Compares as text, so 1.5 and "1.50" stay apart as they do among the keys. Totals are skipped
    // because their Value is a caption, which may read the same as a data value.
    const QString text = platform::VarToStr(value);
    for (int i = 0; i < Count(); ++i) {
        const TfrxCrossHeader* child = Items(i);
        if (!child->IsTotal && platform::VarToStr(child->Value) == text)
            return i;
    }
    return -1;
}

void TfrxCrossHeader::CollectAll(std::vector<TfrxCrossHeader*>& out)
{
    // A node without a template is left out itself, but its children are still visited.
    if (Memo != nullptr)
        out.push_back(this);
    for (const auto& child : items_)
        child->CollectAll(out);
}

void TfrxCrossHeader::CollectTerminal(std::vector<TfrxCrossHeader*>& out)
{
    if (items_.empty()) {
        if (Memo != nullptr)
            out.push_back(this);
        return;
    }
    for (const auto& child : items_)
        child->CollectTerminal(out);
}

std::vector<TfrxCrossHeader*> TfrxCrossHeader::AllItems()
{
    std::vector<TfrxCrossHeader*> out;
    CollectAll(out);
    return out;
}

std::vector<TfrxCrossHeader*> TfrxCrossHeader::TerminalItems()
{
    std::vector<TfrxCrossHeader*> out;
    CollectTerminal(out);
    return out;
}

namespace {

// The nodes from level 0 down to node.
std::vector<const TfrxCrossHeader*> PathOf(const TfrxCrossHeader* node)
{
    // The root has no parent and is left out, so path[i] is the node at level i and the root's own
    // path is empty.
    std::vector<const TfrxCrossHeader*> path;
    for (; node != nullptr && node->Parent() != nullptr; node = node->Parent())
        path.push_back(node);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

Variant TfrxCrossHeader::GetIndexes() const
{
    std::vector<Variant> values(size_t(std::max(LevelsCount, 0)), Variant::Null());
    const std::vector<const TfrxCrossHeader*> path = PathOf(this);
    // Positions count total siblings too. In a tree of 3 levels, the second child of the first top
    // node gives 0, 1, Null.
    for (size_t i = 0; i < path.size() && i < values.size(); ++i) {
        const TfrxCrossHeader* parent = path[i]->Parent();
        for (int k = 0; k < parent->Count(); ++k) {
            if (parent->Items(k) == path[i]) {
                values[i] = Variant(k);
                break;
            }
        }
    }
    return platform::VarArrayOf(values);
}

Variant TfrxCrossHeader::GetValues() const
{
    std::vector<Variant> values(size_t(std::max(LevelsCount, 0)), Variant::Null());
    const std::vector<const TfrxCrossHeader*> path = PathOf(this);
    // For a total this yields its caption at its own level, whereas the total's key in the
    // collection holds the mark there.
    for (size_t i = 0; i < path.size() && i < values.size(); ++i)
        values[i] = path[i]->Value;
    return platform::VarArrayOf(values);
}

double TfrxCrossHeader::Width()
{
    // Visible is kept on the root, while the leaves are those below this node. Their Bounds must
    // have been set before; until then they are zero and so is the result.
    if (!Root()->Visible)
        return 0;
    std::vector<TfrxCrossHeader*> leaves = TerminalItems();
    return leaves.empty() ? 0 : leaves.back()->Bounds.Right();
}

double TfrxCrossHeader::Height()
{
    if (!Root()->Visible)
        return 0;
    std::vector<TfrxCrossHeader*> leaves = TerminalItems();
    return leaves.empty() ? 0 : leaves.back()->Bounds.Bottom();
}

// --- trees with totals -----------------------------------------------------------

QString frxCrossCaptionOf(const TfrxCustomMemoView& memo)
{
    QString text = memo.Text();
    // The pair is tested first, since taking off only its line feed would leave the carriage
    // return. Just one break goes, so a text ending in two keeps the first.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

namespace {

// Serves one build of one tree. It holds references, so the collection and the root must outlive
// it, and the root's template lists must have an entry for each level.
class TreeBuilder {
public:
    TreeBuilder(TfrxIndexCollection& collection, TfrxCrossHeader& root)
        : collection_(collection), root_(root), levels_(collection.Levels()),
          appendOnly_(collection.Sort()[0] == soNone)
    {
    }

    void Build(bool totals)
    {
        if (collection_.Count() == 0)
            return;
        // Starting from the first key itself means the first round finds no difference and closes
        // no group.
        std::vector<Variant> last = collection_.Items(0)->Indexes;
        int i = 0;
        while (i < collection_.Count()) {
            const std::vector<Variant> cur = collection_.Items(i)->Indexes;
            // Runs before the new key's nodes are added, so subtotals come ahead of the next
            // group. i is passed by reference and moves past each inserted total, still pointing
            // at the current item afterwards.
            InsertSubtotals(last, cur, i);
            AddPath(cur, -1, QString());
            last = cur;
            ++i;
        }
        // A key of Nulls plays the part of a next key: when the last key's level 0 value is not
        // Null, they differ there and the groups still open are closed.
        InsertSubtotals(last, std::vector<Variant>(size_t(levels_), Variant::Null()), i);
        const TfrxCustomMemoView* grand = (*root_.TotalMemos)[0];
        if (totals && grand->Visible()) {
            // At total level 0 no value of last is read, so it doesn't matter that the subtotals
            // may have written marks into it.
            AddPath(last, 0, frxCrossCaptionOf(*grand));
            std::fill(last.begin(), last.end(), Variant(frxCrossTotalMark()));
            collection_.InsertItem(collection_.Count(), last.data())->TotalLevel = 0;
        }
    }

private:
    void InsertSubtotals(std::vector<Variant>& last, const std::vector<Variant>& cur, int& i)
    {
        int k = 0;
        while (k < levels_ && !(last[size_t(k)] != cur[size_t(k)]))
            ++k;
        if (k >= levels_)
            return;
        // k is the first level that differs; groups below it have ended. Going from (A, x, 1) to
        // (B, y, 1), k is 0 and the keys (A, x, mark) and (A, mark, mark) are inserted in that
        // order. Going to (A, y, 1), k is 1 and only the first is.
        for (int level = levels_ - 1; level > k; --level) {
            const TfrxCustomMemoView* memo = (*root_.TotalMemos)[size_t(level)];
            // A hidden template skips both the node and the item, which keeps leaves and items in
            // step.
            if (!memo->Visible())
                continue;
            QString caption = frxCrossCaptionOf(*memo);
            // The placeholder, 7 characters long, takes the value of the group being closed, one
            // level above the total: for level 2 of (A, x, 1) that is x. Only its first occurrence
            // is replaced.
            const qsizetype at = caption.indexOf(QLatin1String("[VALUE]"), 0, Qt::CaseInsensitive);
            if (at >= 0)
                caption.replace(at, 7, platform::VarToStr(last[size_t(level - 1)]));
            AddPath(last, level, caption);
            // Overwrites only this level and deeper ones, so the next, outer total still finds the
            // values its path and caption need.
            std::fill(last.begin() + level, last.end(), Variant(frxCrossTotalMark()));
            collection_.InsertItem(i, last.data())->TotalLevel = level;
            ++i;
        }
    }

    // The nodes of one key, a total ending at its own level.
    void AddPath(const std::vector<Variant>& values, int totalLevel, const QString& caption)
    {
        TfrxCrossHeader* node = &root_;
        for (int j = 0; j < levels_; ++j) {
            // Data paths pass -1, which matches no level and so runs through to the last one.
            if (j == totalLevel) {
                TfrxCrossHeader* total = node->AddChild();
                total->IsTotal = true;
                total->Value = Variant(caption);
                total->Memo = (*root_.TotalMemos)[size_t(j)];
                total->TotalIndex = levels_ - j;
                return;
            }
            const Variant& p = values[size_t(j)];
            const QString text = platform::VarToStr(p);
            TfrxCrossHeader* child = nullptr;
            if (appendOnly_) {
                // In order of arrival equal values may come apart, and only the newest child may
                // be reused: A, B, A makes three nodes. Joining the two A's would put the leaves
                // in another order than the items.
                TfrxCrossHeader* lastChild = node->LastChild();
                if (lastChild != nullptr && !lastChild->IsTotal && platform::VarToStr(lastChild->Value) == text)
                    child = lastChild;
            } else {
                // The parent is part of the lookup key because the same text may occur under
                // several nodes. Totals are never entered, so a caption can't be taken for a
                // value.
                child = firstChild_.value(std::make_pair(node, text), nullptr);
            }
            if (child == nullptr) {
                child = node->AddChild();
                child->Value = p;
                child->Memo = (*root_.LevelMemos)[size_t(j)];
                if (!appendOnly_)
                    firstChild_.insert(std::make_pair(node, text), child);
            }
            node = child;
        }
    }

    TfrxIndexCollection& collection_;
    TfrxCrossHeader& root_;
    int levels_;
    bool appendOnly_;
    // The first data child of each node by its value's text, which Find
    // would give, without walking the children each time.
    QHash<std::pair<TfrxCrossHeader*, QString>, TfrxCrossHeader*> firstChild_;
};

void ResetFunctions(TfrxCrossHeader& node, const TfrxCrossFunctions& functions, int cellLevels)
{
    node.FuncValues.resize(size_t(cellLevels));
    node.Counts.assign(size_t(cellLevels), 0);
    for (int c = 0; c < cellLevels; ++c) {
        const TfrxCrossFunction f = functions[size_t(c)];
        // Sum, average and count start from 0, so a group of empty cells totals 0. The others
        // start from Null, which the minimum and maximum take as "nothing seen yet".
        node.FuncValues[size_t(c)] = f == cfSum || f == cfAvg || f == cfCount ? Variant(0) : Variant::Null();
    }
}

void Accumulate(TfrxCrossHeader& node, TfrxCrossFunction function, int c, const Variant& v, int n)
{
    Variant& f = node.FuncValues[size_t(c)];
    switch (function) {
    case cfSum:
    // Counting adds the cell's value, not 1, so the cells of such a level must already hold
    // counts.
    case cfCount: f = f + v; break;
    case cfAvg:
        f = f + v;
        // n is more than 1 when the cell is itself a total from the first pass, which gives it its
        // proper weight.
        node.Counts[size_t(c)] += n;
        break;
    case cfMin:
        if (f.IsNull() || v < f)
            f = v;
        break;
    case cfMax:
        if (f.IsNull() || v > f)
            f = v;
        break;
    case cfNone: break;
    }
}

// One pass: for every item of the other collection, the leaves of header
// in order, chainOf giving the cells where that item meets leaf j.
template <class ChainOf>
void TotalsPass(TfrxCrossHeader& header, int items, const TfrxCrossFunctions& functions, int cellLevels, bool divide,
                ChainOf chainOf)
{
    // Leaf j is taken for item j of the header's collection, so nothing may have been added below
    // the leaves before this runs.
    const std::vector<TfrxCrossHeader*> leaves = header.TerminalItems();
    std::vector<TfrxCrossHeader*> nodes = header.AllItems();
    // AllItems leaves out a root without a template, yet the root gathers the values for the grand
    // total and needs its accumulators reset as well.
    if (header.Memo == nullptr)
        nodes.push_back(&header);
    for (int k = 0; k < items; ++k) {
        for (TfrxCrossHeader* node : nodes)
            ResetFunctions(*node, functions, cellLevels);
        for (size_t j = 0; j < leaves.size(); ++j) {
            TfrxCrossHeader* leaf = leaves[j];
            // Fetched anew for each leaf, because making one chain may move the others of the same
            // row.
            TfrxCrossCell* chain = chainOf(k, int(j));
            for (int c = 0; c < cellLevels; ++c) {
                const TfrxCrossFunction function = functions[size_t(c)];
                TfrxCrossCell& cell = chain[c];
                if (leaf->IsTotal) {
                    // The group's data leaves come before its total, so its accumulators are
                    // complete here. The continue keeps totals from being added in again.
                    const TfrxCrossHeader* group = leaf->Parent();
                    cell.Value = group->FuncValues[size_t(c)];
                    cell.Count = group->Counts[size_t(c)];
                    if (divide && function == cfAvg)
                        cell.Value = cell.Count != 0 ? cell.Value / Variant(cell.Count) : Variant(0);
                    continue;
                }
                // Taken before the division below, since the ancestors need the undivided sum and
                // its count.
                const Variant v = cell.Value;
                const int n = cell.Count;
                if (divide && function == cfAvg && n != 0 && !v.IsNull())
                    cell.Value = v / Variant(n);
                if (v.IsNull())
                    continue;
                // One walk up to the root feeds every enclosing group at once, so outer totals are
                // built from data cells and not from inner totals.
                for (TfrxCrossHeader* node = leaf; node != nullptr; node = node->Parent())
                    Accumulate(*node, function, c, v, n);
            }
        }
    }
}

} // namespace

void frxBuildCrossTree(TfrxIndexCollection& collection, TfrxCrossHeader& root, bool totals)
{
    TreeBuilder(collection, root).Build(totals);
}

void frxComputeCrossTotals(TfrxCrossRows& rows, TfrxCrossColumns& columns, TfrxCrossHeader& columnHeader,
                           TfrxCrossHeader& rowHeader, const TfrxCrossFunctions& functions)
{
    const int cellLevels = rows.CellLevels();
    // Averages stay as sum and count here. Rows 4, 6 and 8, empty leave 10 of 2 and 8 of 1, from
    // which the second pass gets 18 / 3 = 6, where averaging 5 and 8 would give 6.5. Total rows
    // are passed over too, but the second pass overwrites their cells.
    TotalsPass(columnHeader, rows.Count(), functions, cellLevels, false, [&](int k, int j) {
        return rows.Rows(k)->Chain(columns.Columns(j)->CellIndex);
    });
    TotalsPass(rowHeader, columns.Count(), functions, cellLevels, true, [&](int k, int j) {
        return rows.Rows(j)->Chain(columns.Columns(k)->CellIndex);
    });
}

} // namespace vizadivive
