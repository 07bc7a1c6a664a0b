// The operations that change a grid's structure: merging and splitting,
// rows and columns, blocks of cells moved right or down, and the cell
// clipboard. They leave AutoDraw on when they end and add no undo step (the
// page editor records one before calling them).
#include "zivurozuzidev/gridreport/model/grid.h"

#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/views.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// The format the cell clipboard travels in; only grids read it.
const QString CopyFormat = QStringLiteral("QKD_RMGrid_CopyFormat");

QString PushOutText()
{
    return QStringLiteral("无法插入单元格：移出表格的单元格中有内容或合并的单元格");
}

// Range values of one cell, moved by delta rows (columns).
void MoveRange(TRMCellInfo& cell, bool rows, int delta)
{
    // A cell holds its own copy of the range it belongs to, so a cell that changes line needs its
    // start and end shifted together. The size of the range stays the same.
    if (rows)
        cell.SetRange(cell.StartCol(), cell.StartRow() + delta, cell.EndCol(), cell.EndRow() + delta);
    else
        cell.SetRange(cell.StartCol() + delta, cell.StartRow(), cell.EndCol() + delta, cell.EndRow());
}

} // namespace

// Turns two corner cells into the rectangle the operations below work on. Index 0 and indexes from
// the count upward are refused with an exception before anything changes. MergeClosed may widen
// the result, so callers must go on with the returned rectangle and not with the values they
// passed in.
TRMGridRect TRMGridEx::CheckedRect(int firstCol, int firstRow, int endCol, int endRow) const
{
    for (int col : {firstCol, endCol})
        if (col < 1 || col >= colCount_)
            throw ERMInvalidGridOperation(RMGridIndexOutOfRangeText());
    for (int row : {firstRow, endRow})
        if (row < 1 || row >= rowCount_)
            throw ERMInvalidGridOperation(RMGridIndexOutOfRangeText());
    return MergeClosed({firstCol, firstRow, endCol, endRow});
}

// --- merging and splitting -----------------------------------------------------------

void TRMGridEx::MergeCell(int firstCol, int firstRow, int endCol, int endRow)
{
    const TRMGridRect rect = CheckedRect(firstCol, firstRow, endCol, endRow);
    // The content is looked up from the corner that was asked for, which need not be the corner of
    // the widened rectangle.
    const TRMCellInfo* first = GetCellInfo(std::min(firstCol, endCol), std::min(firstRow, endRow));
    // The merged cell is built apart from the grid because the loop below overwrites cells of the
    // rectangle, the one first points at among them.
    TRMCellInfo merged;
    merged.AttachReport(parentReport_);
    merged.Assign(first);
    merged.SetRange(rect.Left, rect.Top, rect.Right, rect.Bottom);
    // A rectangle of one cell is accepted: its range is then the cell itself and the flag goes
    // off.
    merged.SetMutilCell(rect.Right > rect.Left || rect.Bottom > rect.Top);
    for (int row = rect.Top; row <= rect.Bottom; ++row)
        for (int col = rect.Left; col <= rect.Right; ++col)
            Cells(col, row)->Assign(&merged);
    InvalidateGrid();
}

void TRMGridEx::MergeSelection()
{
    const TRMGridRect selection = Selection();
    MergeCell(selection.Left, selection.Top, selection.Right, selection.Bottom);
}

// Breaks up the merged ranges the rectangle touches. Since a range is stored in its cells one by
// one, resetting one cell leaves its neighbours still knowing the old range, and the walk needs no
// list of ranges. Views are named again only if something was split.
void TRMGridEx::SplitCell(int firstCol, int firstRow, int endCol, int endRow)
{
    const TRMGridRect rect = CheckedRect(firstCol, firstRow, endCol, endRow);
    bool split = false;
    for (int row = rect.Top; row <= rect.Bottom; ++row)
        for (int col = rect.Left; col <= rect.Right; ++col) {
            TRMCellInfo* cell = Cells(col, row);
            if (cell->StartCol() == cell->EndCol() && cell->StartRow() == cell->EndRow())
                continue;
            // Each range keeps its object in its own top-left cell; the
            // others become memos holding the copy of the text they had.
            const bool topLeft = cell->StartCol() == col && cell->StartRow() == row;
            // This has to follow the topLeft test: once the range is reset to the cell itself, any
            // cell would pass as a top-left one.
            cell->SetRange(col, row, col, row);
            cell->SetMutilCell(false);
            cell->View()->SetName(QString());
            if (!topLeft)
                cell->ReCreateView(0, QString());
            split = true;
        }
    if (split) {
        CreateViewsName();
        InvalidateGrid();
    }
}

// --- rows and columns ------------------------------------------------------------------

void TRMGridEx::InsertRow(int row, bool createName)
{
    InsertLine(true, row, createName);
}

void TRMGridEx::InsertColumn(int col, bool createName)
{
    InsertLine(false, col, createName);
}

void TRMGridEx::DeleteRow(int row, bool refresh)
{
    DeleteLine(true, row, refresh);
}

void TRMGridEx::DeleteColumn(int col, bool refresh)
{
    DeleteLine(false, col, refresh);
}

// Inserts a line before index, for rows and columns alike. The grid grows by one line at its end,
// and that spare line's cells are then moved up to index while the others shift along. An index in
// the fixed lines or past the last line is ignored, so this cannot append a line; a grid that
// would grow too large throws. With createName off, neither naming nor repainting is done here and
// the caller has to see to both.
void TRMGridEx::InsertLine(bool rows, int index, bool createName)
{
    const int count = rows ? rowCount_ : colCount_;
    const int fixed = rows ? fixedRows_ : fixedCols_;
    if (index < fixed || index >= count)
        return;
    const int across = rows ? colCount_ : rowCount_;
    if (count + 1 > platform::MaxGridLines || qint64(count + 1) * across > platform::MaxGridCells)
        throw ERMInvalidGridOperation(RMGridTooLargeText());
    // The handler runs before the insertion, while the grid still has its old row count.
    if (rows && OnAfterInsertRow)
        OnAfterInsertRow(this, index);
    autoDraw_ = false;
    // Covers the exits by exception; on the normal path drawing is switched on earlier, ahead of
    // the final repaint.
    const platform::TScopeExit drawAgain([this] { autoDraw_ = true; });
    SetCount(rows, count + 1);
    const int last = count;
    MoveSize(rows, last, index);

    // The cell slot of (line, other) in the row lists.
    const auto slot = [&](int line, int other) -> std::unique_ptr<TRMCellInfo>& {
        return rows ? cells_->Items(line)->List()[size_t(other)] : cells_->Items(other)->List()[size_t(line)];
    };
    // With 6 lines and index 3, the spare line is 6: its cell is taken out, 5 goes to 6, 4 to 5, 3
    // to 4, and the spare cell lands in 3. The loop runs downward so that a cell moves into a slot
    // already emptied.
    for (int other = 1; other < across; ++other) {
        std::unique_ptr<TRMCellInfo> added = std::move(slot(last, other));
        // Copied before the shift, which empties the slot at index. The copy brings along the
        // range of the old cell, unshifted, and the second loop decides from it what the new line
        // becomes.
        added->Assign(slot(index, other).get());
        for (int line = last; line > index; --line) {
            slot(line, other) = std::move(slot(line - 1, other));
            MoveRange(*slot(line, other), rows, 1);
        }
        added->View()->SetName(QString());
        slot(index, other) = std::move(added);
    }
    for (int other = 1; other < across;) {
        TRMCellInfo& cell = *slot(index, other);
        const int start = rows ? cell.StartRow() : cell.StartCol();
        const int end = rows ? cell.EndRow() : cell.EndCol();
        // A range that starts at index has moved down whole, so the new cell stands outside it and
        // is cleared. Inserting at row 3 before a range of rows 3 to 4 leaves a blank row 3 and
        // the range at 4 to 5.
        if (start == end || start >= index) {
            const int col = rows ? other : index;
            const int row = rows ? index : other;
            ClearCells({col, row, col, row});
            ++other;
            continue;
        }
        // A line inserted inside a range that started before it lengthens
        // the range.
        const TRMGridRect range{cell.StartCol(), cell.StartRow(), cell.EndCol(), cell.EndRow()};
        // Inserting at row 3 into rows 2 to 4 gives 2 to 5. The shift has left the lower cells
        // saying 3 to 5, so the whole range is written again, not just the new line.
        const TRMGridRect longer{range.Left, range.Top, range.Right + (rows ? 0 : 1), range.Bottom + (rows ? 1 : 0)};
        for (int row = longer.Top; row <= longer.Bottom; ++row)
            for (int col = longer.Left; col <= longer.Right; ++col)
                Cells(col, row)->SetRange(longer.Left, longer.Top, longer.Right, longer.Bottom);
        other = (rows ? range.Right : range.Bottom) + 1;
    }
    if (createName)
        CreateViewsName();
    // Switched on here because the guard would act only after the repaint below.
    autoDraw_ = true;
    if (createName)
        InvalidateGrid();
}

// Removes a line in three steps: ranges crossing it are shortened, its cells are emptied, and then
// they are moved to the end, where the smaller count drops them. Index 0 is refused, and so is the
// last line left beside it (count below 3).
void TRMGridEx::DeleteLine(bool rows, int index, bool refresh)
{
    const int count = rows ? rowCount_ : colCount_;
    if (index < 1 || index >= count || count < 3)
        return;
    // Called while the row and its content are still in place.
    if (rows && OnAfterDeleteRow)
        OnAfterDeleteRow(this, index);
    autoDraw_ = false;
    const platform::TScopeExit drawAgain([this] { autoDraw_ = true; });
    const int across = rows ? colCount_ : rowCount_;
    const auto slot = [&](int line, int other) -> std::unique_ptr<TRMCellInfo>& {
        return rows ? cells_->Items(line)->List()[size_t(other)] : cells_->Items(other)->List()[size_t(line)];
    };
    const auto start = [rows](const TRMCellInfo& cell) { return rows ? cell.StartRow() : cell.StartCol(); };
    const auto end = [rows](const TRMCellInfo& cell) { return rows ? cell.EndRow() : cell.EndCol(); };
    const auto setStart = [rows](TRMCellInfo& cell, int value) {
        if (rows)
            cell.SetRange(cell.StartCol(), value, cell.EndCol(), cell.EndRow());
        else
            cell.SetRange(value, cell.StartRow(), cell.EndCol(), cell.EndRow());
    };
    const auto setEnd = [rows](TRMCellInfo& cell, int value) {
        if (rows)
            cell.SetRange(cell.StartCol(), cell.StartRow(), cell.EndCol(), value);
        else
            cell.SetRange(cell.StartCol(), cell.StartRow(), value, cell.EndRow());
    };
    // Ranges across the line lose it: the parts before it end one earlier,
    // the parts after it start where they will stand.
    for (int other = 1; other < across; ++other) {
        const TRMCellInfo& cell = *slot(index, other);
        const int first = start(cell);
        const int lastLine = end(cell);
        if (first < index)
            for (int line = first; line < index; ++line) {
                TRMCellInfo& part = *slot(line, other);
                // Deleting row 3 of a range over rows 2 to 5 makes row 2 say 2 to 4. If the
                // deleted line is the last of the range, the end becomes index - 1.
                setEnd(part, lastLine > index ? end(part) - 1 : index - 1);
            }
        if (lastLine > index)
            for (int line = index + 1; line <= lastLine; ++line) {
                TRMCellInfo& part = *slot(line, other);
                // The start is set one too high on purpose, since the shift below takes 1 from
                // both ends. For rows 2 to 5 without row 3, rows 4 and 5 say 3 to 5 here and 2 to
                // 4 after the shift.
                setStart(part, first < index ? start(part) + 1 : index + 1);
            }
    }
    for (int other = 1; other < across; ++other) {
        const int col = rows ? other : index;
        const int row = rows ? index : other;
        InitCell(*Cells(col, row), col, row);
    }
    InvalidateRect(rows ? TRMGridRect{1, index, colCount_ - 1, index} : TRMGridRect{index, 1, index, rowCount_ - 1});
    const int last = count - 1;
    for (int other = 1; other < across; ++other) {
        std::unique_ptr<TRMCellInfo> cleared = std::move(slot(index, other));
        // Runs upward, the reverse of the insertion, so that a cell again moves into an emptied
        // slot.
        for (int line = index; line < last; ++line) {
            slot(line, other) = std::move(slot(line + 1, other));
            MoveRange(*slot(line, other), rows, -1);
        }
        slot(last, other) = std::move(cleared);
    }
    MoveSize(rows, index, last);
    // The count is still the old one, so count - 2 is the last line that remains. Deleting row 5
    // of rows 0 to 5 selects row 4. This has to happen before the count shrinks.
    if (rows)
        SetRow(std::min(index, rowCount_ - 2));
    else
        SetCol(std::min(index, colCount_ - 2));
    SetCount(rows, count - 1);
    autoDraw_ = true;
    if (refresh)
        InvalidateGrid();
}

// --- blocks of cells ------------------------------------------------------------------

void TRMGridEx::ClearCells(const TRMGridRect& rect)
{
    if (colCount_ < 2 || rowCount_ < 2)
        return;
    const TRMGridRect clamped{std::clamp(rect.Left, 1, colCount_ - 1), std::clamp(rect.Top, 1, rowCount_ - 1),
                              std::clamp(rect.Right, 1, colCount_ - 1), std::clamp(rect.Bottom, 1, rowCount_ - 1)};
    for (int row = clamped.Top; row <= clamped.Bottom; ++row)
        for (int col = clamped.Left; col <= clamped.Right; ++col)
            InitCell(*Cells(col, row), col, row);
    InvalidateRect(clamped);
}

// Copies a block to another place by way of a stream. The source is read in full before a cell is
// written, so the two areas may overlap. The source cells are not cleared; callers clear what is
// left behind. An empty rectangle, as when the block reaches the grid's edge, does nothing.
void TRMGridEx::MoveBlock(const TRMGridRect& from, platform::TPoint to)
{
    if (from.Right < from.Left || from.Bottom < from.Top)
        return;
    platform::TMemoryStream stream;
    SaveBlockToStream(from, stream);
    stream.SetPosition(0);
    TParsedBlock block;
    ReadBlock(stream, to, block);
    ApplyBlock(block);
}

// Splits ranges that cross one edge of a strip about to be moved. It walks along the line, a row
// if alongRow is set, and looks for ranges reaching out before it or after it. For a strip of rows
// 3 to 4, a range over rows 2 to 3 is split at the top edge; otherwise half of it would move away
// from the other half.
void TRMGridEx::SplitAcross(bool alongRow, int line, int first, int last, bool before)
{
    for (int i = first; i <= last;) {
        TRMCellInfo* cell = alongRow ? Cells(i, line) : Cells(line, i);
        const bool crosses = alongRow ? (before ? cell->StartRow() < line : cell->EndRow() > line)
                                      : (before ? cell->StartCol() < line : cell->EndCol() > line);
        // Worked out before the split, which cuts the cell's range down to one cell and would lose
        // how far to step.
        const int next = std::max(i + 1, (alongRow ? cell->EndCol() : cell->EndRow()) + 1);
        if (crosses)
            SplitCell(cell->StartCol(), cell->StartRow(), cell->EndCol(), cell->EndRow());
        i = next;
    }
}

// With columns 1 to 7 and a block over 2 to 3, n is 2: columns 6 to 7 must be empty, columns 2 to
// 5 move to 4 to 7, and 2 to 3 are cleared. The check comes before the first split, so a refusal
// leaves the grid as it was.
void TRMGridEx::InsertCellRight(const TRMGridRect& rect)
{
    const TRMGridRect block = CheckedRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    const int n = block.Right - block.Left + 1;
    // The cells the move would push out of the grid must hold nothing.
    for (int row = block.Top; row <= block.Bottom; ++row)
        for (int col = std::max(colCount_ - n, 1); col < colCount_; ++col)
            if (IsMergedCell(col, row) || !Cells(col, row)->Text().isEmpty())
                throw ERMInvalidGridOperation(PushOutText());
    SplitAcross(true, block.Top, block.Right + 1, colCount_ - 1, true);
    SplitAcross(true, block.Bottom, block.Right + 1, colCount_ - 1, false);
    MoveBlock({block.Left, block.Top, colCount_ - 1 - n, block.Bottom}, {block.Left + n, block.Top});
    ClearCells(block);
    InvalidateRect({block.Left, block.Top, colCount_ - 1, block.Bottom});
}

// The same steps as InsertCellRight with rows and columns exchanged. With rows 1 to 9 and a block
// over 3 to 4, rows 8 to 9 must be empty and rows 3 to 7 move to 5 to 9.
void TRMGridEx::InsertCellDown(const TRMGridRect& rect)
{
    const TRMGridRect block = CheckedRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    const int n = block.Bottom - block.Top + 1;
    for (int col = block.Left; col <= block.Right; ++col)
        for (int row = std::max(rowCount_ - n, 1); row < rowCount_; ++row)
            if (IsMergedCell(col, row) || !Cells(col, row)->Text().isEmpty())
                throw ERMInvalidGridOperation(PushOutText());
    SplitAcross(false, block.Left, block.Bottom + 1, rowCount_ - 1, true);
    SplitAcross(false, block.Right, block.Bottom + 1, rowCount_ - 1, false);
    MoveBlock({block.Left, block.Top, block.Right, rowCount_ - 1 - n}, {block.Left, block.Top + n});
    ClearCells(block);
    InvalidateRect({block.Left, block.Top, block.Right, rowCount_ - 1});
}

// Closes the gap from the right. With columns 1 to 7 and a block over 2 to 3, columns 4 to 7 move
// to 2 to 5, and 6 to 7, which still hold their old content, are cleared. Nothing leaves the grid
// but the block, so no check for content is needed.
void TRMGridEx::DeleteCellRight(const TRMGridRect& rect)
{
    const TRMGridRect block = CheckedRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    const int n = block.Right - block.Left + 1;
    SplitAcross(true, block.Top, block.Right + 1, colCount_ - 1, true);
    SplitAcross(true, block.Bottom, block.Right + 1, colCount_ - 1, false);
    MoveBlock({block.Right + 1, block.Top, colCount_ - 1, block.Bottom}, {block.Left, block.Top});
    ClearCells({colCount_ - n, block.Top, colCount_ - 1, block.Bottom});
    InvalidateRect({block.Left, block.Top, colCount_ - 1, block.Bottom});
}

void TRMGridEx::DeleteCellDown(const TRMGridRect& rect)
{
    autoCreateName_ = false;
    // Set up before CheckedRect, so the flag comes back on even when the rectangle is refused.
    const platform::TScopeExit nameAgain([this] { autoCreateName_ = true; });
    const TRMGridRect block = CheckedRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    const int n = block.Bottom - block.Top + 1;
    SplitAcross(false, block.Left, block.Bottom + 1, rowCount_ - 1, true);
    SplitAcross(false, block.Right, block.Bottom + 1, rowCount_ - 1, false);
    MoveBlock({block.Left, block.Bottom + 1, block.Right, rowCount_ - 1}, {block.Left, block.Top});
    ClearCells({block.Left, rowCount_ - n, block.Right, rowCount_ - 1});
    InvalidateRect({block.Left, block.Top, block.Right, rowCount_ - 1});
}

// --- the cell clipboard ----------------------------------------------------------------

QByteArray TRMGridEx::CopyCells(const TRMGridRect& rect)
{
    platform::TMemoryStream stream;
    SaveBlockToStream(MergeClosed(rect), stream);
    auto data = std::make_unique<QMimeData>();
    data->setData(CopyFormat, stream.Bytes());
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return stream.Bytes();
}

// The copy is made first; if it throws, the cells keep their content.
QByteArray TRMGridEx::CutCells(const TRMGridRect& rect)
{
    const TRMGridRect closed = MergeClosed(rect);
    QByteArray block = CopyCells(closed);
    ClearCells(closed);
    return block;
}

bool TRMGridEx::CanPaste() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(CopyFormat);
}

QByteArray TRMGridEx::ClipboardBlock() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(CopyFormat))
        return QByteArray();
    return data->data(CopyFormat);
}

void TRMGridEx::PasteCells(platform::TPoint destination)
{
    PasteBlock(destination, ClipboardBlock());
}

// Reads a copied block and places it with its top-left cell at destination, growing the grid where
// the block reaches past the edge. Parsing, the range test, the size limit and the caller's check
// come before the first change to the grid, so an exception from them leaves it untouched. Empty
// bytes do nothing.
void TRMGridEx::PasteBlock(platform::TPoint destination, const QByteArray& bytes,
                           const std::function<void(TRMView&)>& check)
{
    if (bytes.isEmpty())
        return;
    if (destination.X < 1 || destination.Y < 1)
        throw ERMInvalidGridOperation(RMGridIndexOutOfRangeText());
    platform::TMemoryStream stream;
    stream.WriteBuffer(bytes);
    stream.SetPosition(0);
    TParsedBlock block;
    ReadBlock(stream, destination, block);
    const TRMGridRect area = block.area;
    if (area.Right < area.Left || area.Bottom < area.Top)
        return;
    // The part of the destination inside the grid must cut no range.
    if (destination.X < colCount_ && destination.Y < rowCount_) {
        const TRMGridRect inside{area.Left, area.Top, std::min(area.Right, colCount_ - 1),
                                 std::min(area.Bottom, rowCount_ - 1)};
        if (!(MergeClosed(inside) == inside))
            return;
    }
    // With columns 1 to 5, a block three wide pasted at column 4 covers 4 to 6 and needs a count
    // of 7, index 0 included.
    const int cols = std::max(colCount_, area.Right + 1);
    const int rows = std::max(rowCount_, area.Bottom + 1);
    if (qint64(cols) * rows > platform::MaxGridCells)
        throw ERMInvalidGridOperation(RMGridTooLargeText());
    if (check)
        for (const std::unique_ptr<TRMCellInfo>& record : block.records)
            check(*record->View());
    SetColCount(cols);
    SetRowCount(rows);
    ApplyBlock(block);
    for (int row = area.Top; row <= area.Bottom; ++row)
        for (int col = area.Left; col <= area.Right;) {
            TRMCellInfo* cell = Cells(col, row);
            // The pasted views may carry the names of the cells they were copied from. Clearing
            // them lets CreateViewsName hand out new ones.
            GetCellInfo(col, row)->View()->SetName(QString());
            col = std::max(col + 1, cell->EndCol() + 1);
        }
    CreateViewsName();
    SetSelection(area);
    InvalidateRect(Selection());
}

} // namespace zivurozuzidev
