// Sizing and placing the cross-tab's matrix: every header node and cell is
// measured through its template text object, columns take the widest cell
// and rows the highest, and each tree gives its nodes rectangles, the
// corner lining up with the column header's levels and the row header's.
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/objects/cross_view.h"

#include <algorithm>
#include <cmath>

namespace vizadivive {

using platform::Variant;

size_t qHash(const TfrxCrossMeasurer::Key& key, size_t seed)
{
    return qHashMulti(seed, key.memo, key.width, key.rotation, key.text);
}

QPointF TfrxCrossMeasurer::Measure(TfrxCustomMemoView& memo, const QString& text)
{
    // Width and rotation are in the key because they change the result for the same text. Font and
    // other settings aren't, so they must stay the same while a measurer is in use.
    const Key key{&memo, memo.Width(), memo.Rotation(), text};
    if (const auto found = cache_.constFind(key); found != cache_.constEnd())
        return *found;
    const QString savedText = memo.Text();
    const double savedHeight = memo.Height();
    memo.SetText(text);
    // A very tall memo keeps the template's present height from limiting the measurement. Height
    // and text go back afterwards, since the template is shared and merely borrowed here.
    memo.SetHeight(10000);
    double width = memo.CalcWidth();
    double height = memo.CalcHeight();
    if (dotMatrix_ && dynamic_cast<TfrxDMPMemoView*>(&memo) != nullptr) {
        // One character cell more each way makes room for the half-cell inset that a dot-matrix
        // template gets when it is placed.
        width += frxCharWidth;
        height += frxCharHeight;
    }
    // A quarter turn lets the text run down the box, so its length becomes the height.
    if (memo.Rotation() == 90 || memo.Rotation() == 270)
        std::swap(width, height);
    memo.SetHeight(savedHeight);
    memo.SetText(savedText);
    const QPointF size(width, height);
    cache_.insert(key, size);
    return size;
}

// --- header sizes ----------------------------------------------------------------

void TfrxCrossHeader::CalcSizes(TfrxCrossMeasurer& measurer, int maxWidth, int minWidth, bool autoSize)
{
    const bool columnType = Kind != TfrxCrossTreeKind::Row;
    const std::vector<TfrxCrossHeader*> items = AllItems();
    for (TfrxCrossHeader* node : items) {
        TfrxCustomMemoView& memo = *node->Memo;
        // With fixed sizes a visible template lacking a width or height is measured all the same,
        // or its nodes would come out with no size.
        if (autoSize || ((memo.Width() == 0 || memo.Height() == 0) && memo.Visible())) {
            memo.SetWidth(maxWidth);
            QString text = memo.FormatData(node->Value);
            if (text.isEmpty())
                text = QStringLiteral(" ");
            const QPointF size = measurer.Measure(memo, text);
            node->SizeWidth = size.x();
            node->SizeHeight = size.y();
        } else if (columnType) {
            // A node with two or more children gets its width from their sum in SpreadWidths. A
            // total sets no height here, because it may span several levels and would distort its
            // own.
            if (node->Count() <= 1)
                node->SizeWidth = memo.Width();
            if (!node->IsTotal)
                node->SizeHeight = memo.Height();
        } else {
            if (node->Count() == 0)
                node->SizeHeight = memo.Height();
            if (!node->IsTotal)
                node->SizeWidth = memo.Width();
        }
        // The maximum is applied last and wins: with limits 20 and 200, a width of 5 becomes 20
        // and 250 becomes 200.
        node->SizeWidth = std::min(std::max(node->SizeWidth, double(minWidth)), double(maxWidth));
    }
    if (!columnType)
        return;
    // A default height (the corner caption's beside the first column) is
    // shared out over the nodes before the last, which takes what is left.
    double remainder = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        TfrxCrossHeader* node = items[i];
        // With a default height of 50 and nodes 20, 20 and 5 high, the remainder falls to 30 and
        // then 10, and the last node grows from 5 to 10.
        if (node->DefaultHeight > 0)
            remainder = node->DefaultHeight;
        if (remainder <= 0)
            continue;
        if (i + 1 < items.size())
            remainder -= node->SizeHeight;
        else if (node->SizeHeight < remainder)
            node->SizeHeight = remainder;
    }
}

// --- header bounds ---------------------------------------------------------------

namespace {

// A node's width becomes at least its children's; narrower children widen
// their last one, and so on down.
void SpreadWidths(TfrxCrossHeader& node, bool countOwn)
{
    if (node.Count() == 0)
        return;
    double sum = 0;
    for (int i = 0; i < node.Count(); ++i) {
        SpreadWidths(*node.Items(i), true);
        sum += node.Items(i)->SizeWidth;
    }
    // A root whose caption is hidden counts 0, so its text doesn't widen the columns.
    const double own = countOwn ? node.SizeWidth : 0;
    if (sum < own)
        for (TfrxCrossHeader* last = node.LastChild(); last != nullptr; last = last->LastChild())
            last->SizeWidth += own - sum;
    // If the node has 100 and its children 30 and 40, the missing 30 went to the last child and to
    // the last child at each level below it, which keeps the sums equal all the way down.
    node.SizeWidth = std::max(own, sum);
}

// The same along the rows; leaves under a hidden node count 0.
void SpreadHeights(TfrxCrossHeader& node, bool isRoot, bool hidden)
{
    // A leaf's own Visible isn't looked at, just that of its ancestors below the root. A row leaf
    // hidden by CalcCellSizes thus takes its cell headers down to 0.
    if (node.Count() == 0) {
        if (hidden)
            node.SizeHeight = 0;
        return;
    }
    const bool childrenHidden = hidden || (!isRoot && !node.Visible);
    double sum = 0;
    for (int i = 0; i < node.Count(); ++i) {
        SpreadHeights(*node.Items(i), false, childrenHidden);
        sum += node.Items(i)->SizeHeight;
    }
    if (sum < node.SizeHeight)
        for (TfrxCrossHeader* last = node.LastChild(); last != nullptr; last = last->LastChild())
            last->SizeHeight += node.SizeHeight - sum;
    node.SizeHeight = std::max(node.SizeHeight, sum);
}

// The level a node's length counts on: a cell header on the extra level n.
int LevelOf(const TfrxCrossHeader& node, int n)
{
    // Ordinary levels run from 0 to n - 1, so n is a free slot for cell headers; this is why
    // LevelLengths makes n + 1 entries.
    return node.IsCellHeader ? n : node.Level();
}

// Per level the longest node (height for column-type trees, width for the
// row tree); totals count only on the last level and widen the last level
// when they span more.
std::vector<double> LevelLengths(TfrxCrossHeader& root, bool heights)
{
    const int n = root.LevelsCount;
    std::vector<double> lengths(size_t(n + 1), 0);
    const std::vector<TfrxCrossHeader*> items = root.AllItems();
    const auto lengthOf = [heights](const TfrxCrossHeader* node) {
        return heights ? node->SizeHeight : node->SizeWidth;
    };
    for (const TfrxCrossHeader* node : items) {
        const int level = LevelOf(*node, n);
        // A total above the last level spans several levels, so its length must not be charged to
        // its first one; the second loop deals with it.
        if (level < 0 || level > n || (node->IsTotal && !node->IsCellHeader && level != n - 1))
            continue;
        lengths[size_t(level)] = std::max(lengths[size_t(level)], lengthOf(node));
    }
    if (root.NoLevels)
        lengths[0] = 0;
    for (const TfrxCrossHeader* node : items) {
        const int level = LevelOf(*node, n);
        if (!node->IsTotal || node->IsCellHeader || level < 0 || level >= n - 1)
            continue;
        double span = 0;
        // This needs the finished lengths of the first loop. With lengths 10, 20 and 30, a total
        // of 65 on level 1 spans 50, and the last level grows by 15 to 45.
        for (int l = level; l < n; ++l)
            span += lengths[size_t(l)];
        if (lengthOf(node) > span)
            lengths[size_t(n - 1)] += lengthOf(node) - span;
    }
    return lengths;
}

// The length a node takes on its levels: a total spans down to the last one.
double SpanOf(const TfrxCrossHeader& node, const std::vector<double>& lengths, int n)
{
    const int level = LevelOf(node, n);
    if (level < 0)
        return 0;
    if (node.IsTotal && !node.IsCellHeader) {
        double span = 0;
        for (int l = level; l < n; ++l)
            span += lengths[size_t(l)];
        return span;
    }
    return lengths[size_t(std::min(level, n))];
}

void PlaceColumns(TfrxCrossHeader& node, double x, double y, const std::vector<double>& heights, int n)
{
    // Below the root a node takes the height of its level and not its own, so neighbours line up.
    // Children stand side by side under their parent, which needs SpreadWidths to have made the
    // widths add up.
    const double height = node.Parent() == nullptr ? node.SizeHeight : SpanOf(node, heights, n);
    node.Bounds = TfrxCrossRect{x, y, node.SizeWidth, height};
    double childX = x;
    for (int i = 0; i < node.Count(); ++i) {
        PlaceColumns(*node.Items(i), childX, y + height, heights, n);
        childX += node.Items(i)->SizeWidth;
    }
}

void PlaceRows(TfrxCrossHeader& node, double x, double y, const std::vector<double>& widths, int n)
{
    // The root has no width, so the first level starts at x. Children stand to the right of their
    // parent and are stacked downwards.
    const double width = node.Parent() == nullptr ? 0 : SpanOf(node, widths, n);
    node.Bounds = TfrxCrossRect{x, y, width, node.SizeHeight};
    double childY = y;
    for (int i = 0; i < node.Count(); ++i) {
        PlaceRows(*node.Items(i), x + width, childY, widths, n);
        childY += node.Items(i)->SizeHeight;
    }
}

} // namespace

void TfrxCrossHeader::CalcBounds()
{
    if (Kind == TfrxCrossTreeKind::Row)
        CalcRowBounds();
    else
        CalcColumnBounds();
}

void TfrxCrossHeader::CalcColumnBounds()
{
    const int n = LevelsCount;
    SpreadWidths(*this, Memo != nullptr && Memo->Visible());
    std::vector<double> heights = LevelLengths(*this, true);
    if (Corner != nullptr) {
        TfrxCrossHeader& corner = *Corner;
        if (Memo != nullptr && !Memo->Visible())
            SizeHeight = 0;
        if (corner.Memo != nullptr && !corner.Memo->Visible())
            corner.SizeHeight = 0;
        // The two captions share a row and take the higher of both, a hidden one counting 0: 20
        // and 30 give 30.
        const double both = std::max(SizeHeight, corner.SizeHeight);
        SizeHeight = both;
        if (!NoLevels)
            corner.SizeHeight = both;
        double t = 0;
        for (int l = 0; l < n; ++l)
            t += heights[size_t(l)];
        if (HasCellHeaders)
            t += heights[size_t(n)];
        if (NoLevels)
            t += SizeHeight;
        for (int i = 0; i < corner.Count(); ++i) {
            TfrxCrossHeader& child = *corner.Items(i);
            if (child.SizeHeight > t) {
                if (n == 1 && !HasCellHeaders) {
                    if (Memo != nullptr && Memo->Visible())
                        SizeHeight = child.SizeHeight;
                    else
                        heights[0] += child.SizeHeight - t;
                }
            } else {
                // A lower corner caption is stretched over the levels: levels of 20 and 15 raise
                // one of 30 to 35.
                child.SizeHeight = t;
            }
        }
    }
    PlaceColumns(*this, 0, 0, heights, n);
}

void TfrxCrossHeader::CalcRowBounds()
{
    const int n = LevelsCount;
    SpreadHeights(*this, true, false);
    std::vector<double> widths = LevelLengths(*this, false);
    if (Corner != nullptr) {
        for (int i = 0; i < Corner->Count() && i <= n; ++i) {
            TfrxCrossHeader& child = *Corner->Items(i);
            // Corner children match the row levels by position, except that with cell headers the
            // last one belongs to slot n. Both sides take the wider: 80 over a level of 60 makes
            // that level 80.
            const size_t level = child.Memo != nullptr && HasCellHeaders && i == Corner->Count() - 1 ? size_t(n)
                                                                                                       : size_t(i);
            const double width = std::max(child.SizeWidth, widths[level]);
            child.SizeWidth = width;
            widths[level] = width;
        }
    }
    PlaceRows(*this, 0, 0, widths, n);
}

// --- the matrix's layout ---------------------------------------------------------

void TfrxCustomCrossView::AddCellHeaders()
{
    // The leaves are captured before cell headers are added, so rowLeaves_ and columnLeaves_ keep
    // one entry for each data row and column, and Index matches the position in the matrix.
    rowLeaves_ = rowHeader_->TerminalItems();
    columnLeaves_ = columnHeader_->TerminalItems();
    for (size_t i = 0; i < rowLeaves_.size(); ++i)
        rowLeaves_[i]->Index = int(i);
    for (size_t j = 0; j < columnLeaves_.size(); ++j)
        columnLeaves_[j]->Index = int(j);
    const int cellLevels = rows_->CellLevels();
    if (cellLevels < 2)
        return;
    for (TfrxCrossHeader* leaf : plainCells_ ? columnLeaves_ : rowLeaves_) {
        for (int c = 0; c < cellLevels; ++c) {
            TfrxCrossHeader* child = leaf->AddChild();
            child->IsCellHeader = true;
            child->IsTotal = leaf->IsTotal;
            child->TotalIndex = leaf->TotalIndex;
            child->Index = leaf->Index;
            child->CellIndex = c;
            // Templates are grouped by total: with 2 cell levels, TotalIndex 1 and c 1 give entry
            // 3. An index past the end falls back to the last template.
            const size_t index = size_t(c + leaf->TotalIndex * cellLevels);
            child->Memo = cellHeaderMemos_[std::min(index, cellHeaderMemos_.size() - 1)];
            child->Value = Variant(frxCrossCaptionOf(*child->Memo));
        }
    }
}

TfrxCustomCrossView::TCellRef TfrxCustomCrossView::CellOf(const TfrxCrossHeader& rowLeaf,
                                                          const TfrxCrossHeader& columnLeaf) const
{
    // A cell header carries its leaf's Index, so the row and column stay right; the level comes
    // from whichever side holds the headers.
    if (rows_->CellLevels() < 2)
        return {rowLeaf.Index, columnLeaf.Index, 0};
    if (plainCells_)
        return {rowLeaf.Index, columnLeaf.Index, columnLeaf.CellIndex};
    return {rowLeaf.Index, columnLeaf.Index, rowLeaf.CellIndex};
}

void TfrxCustomCrossView::CalcCellSizes(TfrxCrossMeasurer& measurer)
{
    const int cellLevels = rows_->CellLevels();
    const bool calcWidth = !onCalcWidth_.isEmpty() || bool(OnBeforeCalcWidth);
    for (size_t i = 0; i < rowLeaves_.size(); ++i) {
        TfrxCrossHeader& rowLeaf = *rowLeaves_[i];
        TfrxCrossRow& row = *rows_->Rows(int(i));
        for (size_t j = 0; j < columnLeaves_.size() && autoSize_; ++j) {
            TfrxCrossHeader& columnLeaf = *columnLeaves_[j];
            const TfrxCrossCell* chain = row.Chain(columns_->Columns(int(j))->CellIndex);
            for (int c = 0; c < cellLevels; ++c) {
                TfrxCustomMemoView& memo = *CellTemplate(rowLeaf.TotalIndex, columnLeaf.TotalIndex, c);
                const int savedRotation = memo.Rotation();
                const QString text = cellMemos_[size_t(c)]->FormatData(chain[c].Value);
                memo.SetRotation(0);
                double w = maxWidth_;
                if (calcWidth)
                    DoCalcWidth(int(j), GetColumnIndexes(int(j)), w);
                memo.SetWidth(w);
                const QPointF size = measurer.Measure(memo, text);
                double width = std::max(std::min(size.x() + addWidth_, double(maxWidth_)), double(minWidth_));
                double height = size.y() + addHeight_;
                if (w != maxWidth_) {
                    width = w;
                    // A width from the handler passes the limits and is assigned outright, because
                    // grow alone could not make a column narrower than its header.
                    columnLeaf.SizeWidth = w;
                    for (int k = 0; k < columnLeaf.Count(); ++k)
                        columnLeaf.Items(k)->SizeWidth = w;
                }
                if (defHeight_ != 0)
                    height = defHeight_;
                // Comes after the default height, so a column of width 0 adds nothing to the row's
                // height.
                if (w == 0)
                    height = 0;
                memo.SetRotation(savedRotation);
                const auto grow = [](double& length, double value) { length = std::max(length, value); };
                if (cellLevels == 1) {
                    grow(rowLeaf.SizeHeight, height);
                    grow(columnLeaf.SizeWidth, width);
                } else if (plainCells_) {
                    grow(columnLeaf.Items(c)->SizeWidth, width);
                    grow(rowLeaf.SizeHeight, height);
                } else {
                    grow(rowLeaf.Items(c)->SizeHeight, height);
                    grow(columnLeaf.SizeWidth, width);
                }
            }
        }
        // A leaf without a height of its own takes the sum of its cell headers, so the handler
        // below starts from a real height: 15 and 15 give 30.
        if (rowLeaf.SizeHeight == 0 && rowLeaf.Count() > 0 && !plainCells_) {
            double sum = 0;
            for (int k = 0; k < rowLeaf.Count(); ++k)
                sum += rowLeaf.Items(k)->SizeHeight;
            rowLeaf.SizeHeight = sum;
        }
        double h = rowLeaf.SizeHeight;
        DoCalcHeight(int(i), GetRowIndexes(int(i)), h);
        rowLeaf.SizeHeight = h;
        if (h == 0)
            rowLeaf.Visible = false;
    }
}

void TfrxCustomCrossView::LayOut()
{
    // A fresh measurer for each layout, so cached sizes can't outlive a change to a template.
    TfrxCrossMeasurer measurer(dotMatrix_);
    AddCellHeaders();
    if (corner_->Visible)
        corner_->CalcSizes(measurer, maxWidth_, minWidth_, autoSize_);
    // The caption of the first row level stands beside the first column
    // header: that header is at least as high.
    const std::vector<TfrxCrossHeader*> cornerItems = corner_->AllItems();
    const std::vector<TfrxCrossHeader*> columnItems = columnHeader_->AllItems();
    if (cornerItems.size() >= 2 && columnItems.size() >= 2 && cornerItems[1]->Memo->Visible()) {
        TfrxCrossHeader* first = columnHeader_->Count() > 0 ? columnHeader_->Items(0) : nullptr;
        // This stands between the two CalcSizes calls because it needs the corner's measured
        // height and columnHeader_ uses up the DefaultHeight. A height set earlier is kept.
        if (first != nullptr && first->DefaultHeight == 0)
            first->DefaultHeight = int(std::nearbyint(cornerItems[1]->SizeHeight));
    }
    if (columnHeader_->Visible || !autoSize_)
        columnHeader_->CalcSizes(measurer, maxWidth_, minWidth_, autoSize_);
    rowHeader_->CalcSizes(measurer, maxWidth_, minWidth_, autoSize_);
    CalcCellSizes(measurer);
    corner_->CalcBounds();
    columnHeader_->CalcBounds();
    rowHeader_->CalcBounds();
    // The corner is placed twice. Its widths and heights go into the other two trees, whose
    // CalcBounds may then enlarge corner nodes and so leave its first rectangles out of date.
    corner_->CalcBounds();
}

} // namespace vizadivive
