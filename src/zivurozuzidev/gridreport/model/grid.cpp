/*
 * Keeps a report grid as rows of cells, optional size arrays for columns and rows, a current cell
 * and an anchor cell, and tells an attached view, if there is one, what to repaint. Sizes are
 * stored in thousandths of a millimetre and converted to screen pixels on the way in and out.
 * Every cell of a merged range carries the range's bounds, and GetCellInfo goes from such a cell
 * to the start cell, whose view stands for the whole range. Changes of the counts go through
 * SetCount, which brings cells, sizes, fixed lines and selection into step. Current cell and
 * anchor span the selection, which Selection() widens to whole merged ranges.
 */
#include "zivurozuzidev/gridreport/model/grid.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/caption_messages.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace zivurozuzidev {

QString RMGridIndexOutOfRangeText()
{
    return QStringLiteral("Grid index out of range");
}

QString RMGridTooManyDeletedText()
{
    return QStringLiteral("Too many rows or columns deleted");
}

QString RMGridTooLargeText()
{
    return QStringLiteral("Grid too large for operation");
}

QString RMGridLimitText()
{
    return QStringLiteral("表格最多 %1 个单元格，行数和列数各最多 %2。")
        .arg(platform::MaxGridCells)
        .arg(platform::MaxGridLines);
}

// The notifications do nothing by default, so a view overrides just those it needs and the grid
// can call them without asking which are handled.
void TRMGridView::InvalidateCells(const TRMGridRect&) {}
void TRMGridView::InvalidateGrid() {}
void TRMGridView::UpdateScrollRange() {}
void TRMGridView::CurrentCellMoving() {}
void TRMGridView::CurrentCellMoved(const TRMGridRect&, bool) {}
void TRMGridView::CellFocused() {}
void TRMGridView::IndexMoved(bool, int, int) {}

// By default there is no screen state to give: the result is false and the three reference
// arguments stay as the caller left them.
bool TRMGridView::ScreenState(platform::TPoint&, int&, int&) const
{
    return false;
}

void TRMGridView::GridDestroyed() {}

namespace {

constexpr int InitialColCount = 10;
constexpr int InitialRowCount = 6;
constexpr int InitialColWidth = 64;
constexpr int InitialRowHeight = 24;
constexpr int EmptyHeaderWidth = 100;

qint32 ToThousandths(int pixels)
{
    return RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, pixels);
}

// The converted length is rounded, not cut off, so a size that was set in pixels does not lose one
// to a small conversion error.
int ToPixels(qint32 thousandths)
{
    return RMRound(RMConvertFromMMThousandths(thousandths, TRMUnitType::rmutScreenPixels));
}

[[noreturn]] void RaiseOutOfRange()
{
    throw ERMInvalidGridOperation(RMGridIndexOutOfRangeText());
}

// A size array follows a count change: entries from index to the new end
// take the default.
void GrowSizeArray(std::optional<std::vector<qint32>>& sizes, int index, qint64 amount, qint32 defaultSize)
{
    if (amount == 0)
        return;
    const qint64 count = sizes ? qint64(sizes->size()) : 0;
    // An index equal to the count is allowed and means appending at the end.
    if (index < 0 || index > count)
        RaiseOutOfRange();
    // The sum is made in 64 bits, so a large amount cannot overflow before it is compared with the
    // limits.
    if (count + amount < 0)
        throw ERMInvalidGridOperation(RMGridTooManyDeletedText());
    if (count + amount > platform::MaxGridCells)
        throw ERMInvalidGridOperation(RMGridTooLargeText());
    const size_t newCount = size_t(count + amount);
    // An array without entries is dropped altogether, and mmSize then answers with the default
    // size.
    if (newCount == 0) {
        sizes.reset();
        return;
    }
    if (!sizes)
        sizes.emplace();
    sizes->resize(newCount);
    // With 10 entries, index 10 and amount 3, the array grows to 13 and entries 10 to 12 get the
    // default. With amount -4 it shrinks to 6, index 10 lies past the end and nothing is filled.
    if (size_t(index) < newCount)
        std::fill(sizes->begin() + index, sizes->end(), defaultSize);
}

} // namespace

const platform::TClassInfo& TRMGridEx::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMGridEx>;
    using C = TRMGridEx;
    // Built once, on the first call. The entries point at the ordinary setters, so a property
    // written by name passes the same range checks and repaints as a direct call.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMGridEx"), TRMPersistent::StaticClassInfo(),
        {
            P::Integer("ColCount", &C::ColCount, &C::SetColCount),
            P::Integer("RowCount", &C::RowCount, &C::SetRowCount),
            P::Integer("FixedCols", &C::FixedCols, &C::SetFixedCols),
            P::Integer("FixedRows", &C::FixedRows, &C::SetFixedRows),
            P::Integer("DefaultColWidth", &C::DefaultColWidth, &C::SetDefaultColWidth),
            P::Integer("DefaultRowHeight", &C::DefaultRowHeight, &C::SetDefaultRowHeight),
            P::Integer("Color", &C::Color, &C::SetColor),
            P::Integer("FixedColor", &C::FixedColor, &C::SetFixedColor),
            P::Object("Font", &C::Font, &C::SetFont),
            P::Bool("AutoCreateName", &C::AutoCreateName, &C::SetAutoCreateName),
            P::Bool("DrawPicture", &C::DrawPicture, &C::SetDrawPicture),
            P::Integer("Col", &C::Col, &C::SetCol),
            P::Integer("Row", &C::Row, &C::SetRow),
        });
    return info;
}

TRMGridEx::TRMGridEx(TRMReport* report, TRMReportPage* page)
    : colCount_(InitialColCount), rowCount_(InitialRowCount), mmDefaultColWidth_(ToThousandths(InitialColWidth)),
      mmDefaultRowHeight_(ToThousandths(InitialRowHeight)), parentReport_(report), parentPage_(page),
      font_(std::make_unique<platform::TFont>(96))
{
    RMSetDefaultCaptionFont(*font_);
    // The cells are given this grid while it is still being constructed, so the counts, default
    // sizes and font have to be in place before this line.
    cells_ = std::make_unique<TRMCells>(colCount_, rowCount_, *this);
    width_ = InitialColWidth * colCount_;
    height_ = InitialRowHeight * rowCount_;
    current_ = anchor_ = platform::TPoint{fixedCols_, fixedRows_};
}

TRMGridEx::~TRMGridEx()
{
    autoDraw_ = false;
    // The pointer is cleared before the view is told, so anything the view calls back on the grid
    // meanwhile finds no view and sends no further notifications.
    if (TRMGridView* view = std::exchange(view_, nullptr))
        view->GridDestroyed();
}

// --- cells ---------------------------------------------------------------------

TRMCellInfo* TRMGridEx::Cells(int col, int row) const
{
    // The two kinds of bad index are treated differently: a negative one throws, naming the lower
    // of the two, while one at or past a count gives null. Callers that stay within the counts can
    // use the result unchecked.
    if (col < 0 || row < 0)
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(std::min(col, row)));
    if (col >= colCount_ || row >= rowCount_)
        return nullptr;
    return cells_->Items(row)->Items(col);
}

// Takes two steps: the cell at this position knows where its range starts, and the cell there is
// the one returned. An unmerged cell starts at itself, so it is returned directly. Past the counts
// the result is null.
TRMCellInfo* TRMGridEx::GetCellInfo(int col, int row) const
{
    const TRMCellInfo* cell = Cells(col, row);
    return cell != nullptr ? Cells(cell->StartCol(), cell->StartRow()) : nullptr;
}

// For an unmerged cell this is a rectangle of that one cell. Unlike Cells, it throws for an index
// past the counts as well.
TRMGridRect TRMGridEx::Merges(int col, int row) const
{
    const TRMCellInfo* cell = Cells(col, row);
    if (cell == nullptr)
        RaiseOutOfRange();
    return {cell->StartCol(), cell->StartRow(), cell->EndCol(), cell->EndRow()};
}

// True for every cell of a range, not just its start cell. A position past the counts is not
// merged, but a negative one throws in Cells.
bool TRMGridEx::IsMergedCell(int col, int row) const
{
    const TRMCellInfo* cell = Cells(col, row);
    return cell != nullptr && (cell->EndCol() > cell->StartCol() || cell->EndRow() > cell->StartRow());
}

void TRMGridEx::InitCell(TRMCellInfo& cell, int col, int row) const
{
    cell.SetText(QString());
    cell.View()->SetFrameVisible(true);
    cell.SetAutoWordBreak(false);
    cell.SetHAlign(TRMHAlign::rmhCenter);
    cell.SetVAlign(TRMVAlign::rmvCenter);
    // Column 0 and row 0 form the header and take the title colour: cell (0, 3) is coloured, cell
    // (2, 3) gets clNone.
    cell.SetFillColor(col > 0 && row > 0 ? platform::clNone : titleColor_);
    // A range that starts and ends at the cell itself is what marks it as unmerged.
    cell.SetRange(col, row, col, row);
    cell.SetFont(font_.get());
}

// --- sizes ---------------------------------------------------------------------

qint32 TRMGridEx::mmSize(bool rows, int index) const
{
    const auto& sizes = rows ? rowHeights_ : colWidths_;
    const int count = rows ? rowCount_ : colCount_;
    // Without an array, or with an index outside the grid, the default size is the answer; reading
    // a size does not throw.
    if (sizes && index >= 0 && index < count && size_t(index) < sizes->size())
        return (*sizes)[size_t(index)];
    return rows ? mmDefaultRowHeight_ : mmDefaultColWidth_;
}

void TRMGridEx::SetmmSize(bool rows, int index, qint32 value)
{
    // A negative size is ignored before the index is looked at, so such a call does nothing even
    // with a bad index.
    if (value < 0)
        return;
    auto& sizes = rows ? rowHeights_ : colWidths_;
    const int count = rows ? rowCount_ : colCount_;
    // The first size set on its own creates the array for the full count, filled with the default,
    // so the other lines keep the size they had.
    if (!sizes)
        sizes.emplace(size_t(count), rows ? mmDefaultRowHeight_ : mmDefaultColWidth_);
    if (index < 0 || index >= count)
        RaiseOutOfRange();
    if ((*sizes)[size_t(index)] == value)
        return;
    InvalidateGrid();
    (*sizes)[size_t(index)] = value;
    if (view_ != nullptr)
        view_->UpdateScrollRange();
}

qint32 TRMGridEx::mmColWidths(int index) const
{
    return mmSize(false, index);
}

void TRMGridEx::SetmmColWidths(int index, qint32 value)
{
    SetmmSize(false, index, value);
}

qint32 TRMGridEx::mmRowHeights(int index) const
{
    return mmSize(true, index);
}

void TRMGridEx::SetmmRowHeights(int index, qint32 value)
{
    SetmmSize(true, index, value);
}

// Rounded to whole pixels, so a width set through SetmmColWidths may not come back exactly;
// mmColWidths gives the stored value.
int TRMGridEx::ColWidths(int index) const
{
    return ToPixels(mmColWidths(index));
}

void TRMGridEx::SetColWidths(int index, int value)
{
    if (value >= 0)
        SetmmColWidths(index, ToThousandths(value));
}

int TRMGridEx::RowHeights(int index) const
{
    return ToPixels(mmRowHeights(index));
}

void TRMGridEx::SetRowHeights(int index, int value)
{
    if (value >= 0)
        SetmmRowHeights(index, ToThousandths(value));
}

int TRMGridEx::DefaultColWidth() const
{
    return ToPixels(mmDefaultColWidth_);
}

void TRMGridEx::SetDefaultColWidth(int value)
{
    // Dropping the array makes every column follow the new default, so widths set one by one are
    // lost. Code that sets both must set the default first, as Assign does.
    colWidths_.reset();
    mmDefaultColWidth_ = ToThousandths(value);
    if (view_ != nullptr)
        view_->UpdateScrollRange();
    InvalidateGrid();
}

int TRMGridEx::DefaultRowHeight() const
{
    return ToPixels(mmDefaultRowHeight_);
}

void TRMGridEx::SetDefaultRowHeight(int value)
{
    rowHeights_.reset();
    mmDefaultRowHeight_ = ToThousandths(value);
    if (view_ != nullptr)
        view_->UpdateScrollRange();
    InvalidateGrid();
}

// Moves one line's size and makes the current cell and anchor follow their lines; the cells
// themselves are not touched here. Both indexes must lie within the count.
void TRMGridEx::MoveSize(bool rows, int from, int to)
{
    if (from == to)
        return;
    auto& sizes = rows ? rowHeights_ : colWidths_;
    if (sizes) {
        // The entry is taken out before it is put back, so it ends up exactly at index to: moving
        // 0 to 2 in a, b, c, d leaves b, c, d and then b, c, a, d.
        const qint32 moved = (*sizes)[size_t(from)];
        sizes->erase(sizes->begin() + from);
        sizes->insert(sizes->begin() + to, moved);
    }
    int& current = rows ? current_.Y : current_.X;
    int& anchor = rows ? anchor_.Y : anchor_.X;
    current = ShiftIndex(current, from, to);
    anchor = ShiftIndex(anchor, from, to);
    if (view_ != nullptr) {
        view_->IndexMoved(rows, from, to);
        // Without an array all lines are equally large, so the move leaves the scroll range as it
        // was.
        if (sizes)
            view_->UpdateScrollRange();
    }
}

// --- counts --------------------------------------------------------------------

void TRMGridEx::SetColCount(int value)
{
    SetCount(false, value);
}

void TRMGridEx::SetRowCount(int value)
{
    SetCount(true, value);
}

// Everything that can refuse the new count comes before the first change, so a refused or failing
// call leaves the grid as it was. After that the fixed lines, sizes, cells and current cell follow
// in turn.
void TRMGridEx::SetCount(bool rows, int value)
{
    const int old = rows ? rowCount_ : colCount_;
    if (value == old)
        return;
    if (value < old) {
        // A count that would cut a merged range is refused without a word.
        for (int line = std::max(value, 0); line < old; ++line) {
            // Going from 6 rows to 4 looks at rows 4 and 5, and one merged cell there is enough to
            // refuse, even if its range lies wholly in the removed rows. Index 0 across, the
            // header, is not looked at. The loop starts at 0 for a negative count, as Cells throws
            // on negative indexes.
            const int across = rows ? colCount_ : rowCount_;
            for (int other = 1; other < across; ++other)
                if (rows ? IsMergedCell(other, line) : IsMergedCell(line, other))
                    return;
        }
    }
    // A grid keeps at least one row and one column. The second comparison catches a one-line grid
    // that was asked for 0 lines.
    value = std::max(value, 1);
    if (value == old)
        return;
    const int across = rows ? colCount_ : rowCount_;
    // The product is made in 64 bits, since two int counts could overflow before the comparison.
    if (value > platform::MaxGridLines || qint64(value) * across > platform::MaxGridCells)
        throw ERMInvalidGridOperation(RMGridTooLargeText());
    // At least one line has to stay unfixed: 3 fixed rows in a grid cut to 2 rows become 1.
    int& fixed = rows ? fixedRows_ : fixedCols_;
    if (fixed >= value)
        fixed = value - 1;
    // The handler runs before any row is added or removed, so RowCount() still gives the old
    // number. There is no such event for columns.
    if (rows && OnAfterChangeRowCount)
        OnAfterChangeRowCount(this, old, value);

    auto& sizes = rows ? rowHeights_ : colWidths_;
    // Starting at the array's end keeps the existing sizes: new lines get the default, and a
    // negative amount cuts lines off the end.
    if (sizes)
        GrowSizeArray(sizes, int(sizes->size()), qint64(value) - qint64(sizes->size()),
                      rows ? mmDefaultRowHeight_ : mmDefaultColWidth_);
    if (rows) {
        auto& list = cells_->List();
        if (value > old) {
            list.reserve(size_t(value));
            for (int row = old; row < value; ++row)
                cells_->Add(row);
        } else {
            list.resize(size_t(value));
        }
        // The count is raised after the rows exist, since Cells uses it as its bound and would
        // otherwise reach for rows not yet in the list.
        rowCount_ = value;
    } else {
        for (int row = 0; row < rowCount_; ++row) {
            // Each row owns its own list of cells, so a change of the column count has to be made
            // in every row.
            TRMRowCell& cells = *cells_->Items(row);
            if (value > old)
                for (int col = old; col < value; ++col)
                    cells.Add(row, col, *this);
            else
                cells.List().resize(size_t(value));
        }
        colCount_ = value;
    }
    ClampCurrent();
    if (view_ != nullptr) {
        view_->UpdateScrollRange();
        if (VirtualView)
            InvalidateGrid();
    }
    // Only growth brings in cells without a name. While inLoadSaveMode_ is set, new cells are left
    // unnamed.
    if (value > old && !inLoadSaveMode_)
        CreateViewsName();
}

// Only the upper bound needs care: the counts are at least 1, so the result cannot drop below 0.
void TRMGridEx::ClampCurrent()
{
    current_.X = std::min(current_.X, colCount_ - 1);
    current_.Y = std::min(current_.Y, rowCount_ - 1);
    anchor_.X = std::min(anchor_.X, colCount_ - 1);
    anchor_.Y = std::min(anchor_.Y, rowCount_ - 1);
}

void TRMGridEx::SetFixedCols(int value)
{
    // A value equal to the count is refused too, so one column stays unfixed; SetCount keeps the
    // same rule when the grid shrinks.
    if (value < 0 || value >= colCount_)
        RaiseOutOfRange();
    fixedCols_ = value;
    InvalidateGrid();
}

void TRMGridEx::SetFixedRows(int value)
{
    if (value < 0 || value >= rowCount_)
        RaiseOutOfRange();
    fixedRows_ = value;
    InvalidateGrid();
}

// --- look ----------------------------------------------------------------------

void TRMGridEx::SetColor(platform::TColor value)
{
    color_ = value;
    InvalidateGrid();
}

void TRMGridEx::SetFixedColor(platform::TColor value)
{
    fixedColor_ = value;
    InvalidateGrid();
}

void TRMGridEx::SetFont(platform::TFont* value)
{
    // The settings are taken over into the grid's own font object; the caller's pointer is not
    // kept.
    font_->Assign(value);
    InvalidateGrid();
}

void TRMGridEx::SetOptions(TRMGridOptions value)
{
    options_ = value;
    InvalidateGrid();
}

void TRMGridEx::SetDefaultDrawing(bool value)
{
    defaultDrawing_ = value;
    InvalidateGrid();
}

void TRMGridEx::SetDrawPicture(bool value)
{
    drawPicture_ = value;
    InvalidateGrid();
}

void TRMGridEx::SetParentReport(TRMReport* report)
{
    parentReport_ = report;
    for (int row = 1; row < rowCount_; ++row)
        for (int col = 1; col < colCount_;) {
            TRMCellInfo* cell = Cells(col, row);
            if (cell->StartRow() == row)
                GetCellInfo(col, row)->AttachReport(report);
            // Jumping past the range's end handles a merged range once per row, and the start row
            // test above once in all. For a range over columns 2 to 4 and rows 1 to 2, row 1
            // attaches its start cell and goes on at column 5, while row 2 just skips it. Taking
            // at least col + 1 keeps the loop moving.
            col = std::max(col + 1, cell->EndCol() + 1);
        }
}

void TRMGridEx::SetBounds(int width, int height)
{
    width_ = width;
    height_ = height;
    if (view_ != nullptr)
        view_->UpdateScrollRange();
}

// --- current cell and selection --------------------------------------------------

bool TRMGridEx::CanSelectCell(int col, int row)
{
    // Without a handler every cell can be selected; a handler refuses one by setting the flag to
    // false.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

void TRMGridEx::SetCurrentCell(int col, int row, bool moveAnchor, bool show)
{
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        RaiseOutOfRange();
    if (!CanSelectCell(col, row))
        return;
    // The old selection must be read before current_ changes, as the view is handed it afterwards
    // to know what was selected.
    const TRMGridRect oldSelection = Selection();
    if (view_ != nullptr)
        view_->CurrentCellMoving();
    current_ = {col, row};
    // Unless a range is being extended, the anchor goes to the far corner of the cell's range:
    // moving to (2, 1) in a range ending at (4, 2) puts it at (4, 2). With range selection
    // switched off the anchor follows every move.
    if (moveAnchor || !HasOption(rmgoRangeSelect)) {
        const TRMCellInfo* cell = Cells(col, row);
        anchor_ = {cell->EndCol(), cell->EndRow()};
    }
    if (view_ != nullptr)
        view_->CurrentCellMoved(oldSelection, show);
}

void TRMGridEx::SetCol(int value)
{
    if (value == current_.X)
        return;
    SetCurrentCell(value, current_.Y, true, true);
    if (view_ != nullptr)
        view_->CellFocused();
}

void TRMGridEx::SetRow(int value)
{
    if (value == current_.Y)
        return;
    SetCurrentCell(current_.X, value, true, true);
    if (view_ != nullptr)
        view_->CellFocused();
}

void TRMGridEx::ExtendSelectionTo(int col, int row)
{
    if (!HasOption(rmgoRangeSelect)) {
        SetCurrentCell(col, row, true, true);
        return;
    }
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        RaiseOutOfRange();
    const TRMGridRect oldSelection = Selection();
    // The current cell stays as the fixed corner, and moving the anchor alone stretches the
    // selection to the given cell.
    anchor_ = {col, row};
    if (view_ != nullptr)
        view_->CurrentCellMoved(oldSelection, true);
}

// Gives the smallest rectangle that holds the given one and cuts no merged range. The corners may
// come in any order and are held within the grid.
TRMGridRect TRMGridEx::MergeClosed(const TRMGridRect& rect) const
{
    TRMGridRect result{std::clamp(std::min(rect.Left, rect.Right), 0, colCount_ - 1),
                       std::clamp(std::min(rect.Top, rect.Bottom), 0, rowCount_ - 1),
                       std::clamp(std::max(rect.Left, rect.Right), 0, colCount_ - 1),
                       std::clamp(std::max(rect.Top, rect.Bottom), 0, rowCount_ - 1)};
    // Each range met on an edge may widen the rectangle, which brings new
    // cells onto its edges; it stops growing once no edge changes.
    for (bool changed = true; changed;) {
        changed = false;
        // Looking at the edges is enough, because a range that sticks out of the rectangle has a
        // cell on one of them. Take (1, 1) to (2, 1) with ranges (2, 1) to (3, 3) and (1, 3) to
        // (1, 4): the first widens it to (3, 3), which brings in the second and makes the bottom
        // 4. The next pass changes nothing and ends the loop.
        const auto take = [&](int col, int row) {
            const TRMCellInfo* cell = Cells(col, row);
            const TRMGridRect wider{std::min(result.Left, cell->StartCol()), std::min(result.Top, cell->StartRow()),
                                    std::max(result.Right, cell->EndCol()), std::max(result.Bottom, cell->EndRow())};
            if (!(wider == result)) {
                result = wider;
                changed = true;
            }
        };
        for (int col = result.Left; col <= result.Right; ++col) {
            take(col, result.Top);
            take(col, result.Bottom);
        }
        for (int row = result.Top; row <= result.Bottom; ++row) {
            take(result.Left, row);
            take(result.Right, row);
        }
    }
    return result;
}

// Reading the selection also tidies the stored corners, so this method is not const. It leaves
// current_ and anchor_ on opposite corners of the widened rectangle.
TRMGridRect TRMGridEx::Selection()
{
    const TRMGridRect rect = MergeClosed({current_.X, current_.Y, anchor_.X, anchor_.Y});
    // A current cell strictly between the edges moves to the left one, but one on the right edge
    // stays there. A selection dragged backwards from (5, 4) to (2, 1) so keeps its current cell
    // at (5, 4) and its anchor at (2, 1).
    if (current_.X > rect.Left && current_.X < rect.Right)
        current_.X = rect.Left;
    if (current_.Y > rect.Top && current_.Y < rect.Bottom)
        current_.Y = rect.Top;
    anchor_.X = current_.X == rect.Left ? rect.Right : rect.Left;
    anchor_.Y = current_.Y == rect.Top ? rect.Bottom : rect.Top;
    return rect;
}

void TRMGridEx::SetSelection(const TRMGridRect& value)
{
    if (value.Left < 0 || value.Top < 0 || value.Right >= colCount_ || value.Bottom >= rowCount_)
        RaiseOutOfRange();
    const TRMGridRect oldSelection = Selection();
    // The corners are stored as given; a range they cut is taken in whole by the next call of
    // Selection().
    current_ = {value.Left, value.Top};
    anchor_ = {value.Right, value.Bottom};
    if (view_ != nullptr)
        view_->CurrentCellMoved(oldSelection, false);
}

// Tells where a line ends up after one line has moved. Moving 2 to 5 turns 2 into 5 and 3, 4, 5
// into 2, 3, 4, while 1 and 6 stay. Moving 5 to 2 turns 5 into 2 and 2, 3, 4 into 3, 4, 5.
int TRMGridEx::ShiftIndex(int index, int from, int to)
{
    if (index == from)
        return to;
    if (from < to && index > from && index <= to)
        return index - 1;
    if (to < from && index >= to && index < from)
        return index + 1;
    return index;
}

// --- repainting ------------------------------------------------------------------

void TRMGridEx::InvalidateCell(int col, int row)
{
    InvalidateRect({col, row, col, row});
}

void TRMGridEx::InvalidateRect(const TRMGridRect& cells)
{
    // autoDraw_ holds back repaints of single cells and rectangles; InvalidateGrid does not ask
    // it.
    if (autoDraw_ && view_ != nullptr)
        view_->InvalidateCells(cells);
}

void TRMGridEx::InvalidateGrid()
{
    // Both are set to -1, which is no valid index, even when no view is attached.
    CurrentCol = -1;
    CurrentRow = -1;
    if (view_ != nullptr)
        view_->InvalidateGrid();
}

// --- names ---------------------------------------------------------------------

void TRMGridEx::CollectNames(QSet<QString>& names) const
{
    QStringList list;
    if (parentReport_ != nullptr)
        for (int i = 0; i < parentReport_->Pages().Count(); ++i)
            parentReport_->Pages().Pages(i)->GetObjectNames(list, true);
    for (int row = 1; row < rowCount_; ++row)
        for (int col = 1; col < colCount_;) {
            const TRMCellInfo* cell = Cells(col, row);
            // Cell names go in as upper case because CreateViewsName looks names up that way; two
            // names differing only in case therefore count as the same.
            if (cell->StartRow() == row)
                if (const QString& name = GetCellInfo(col, row)->View()->Name(); !name.isEmpty())
                    list.append(name.toUpper());
            col = std::max(col + 1, cell->EndCol() + 1);
        }
    for (const QString& name : list)
        names.insert(name);
}

void TRMGridEx::CreateViewsName()
{
    if (!autoCreateName_)
        return;
    // The names in use are gathered once, when the first name is needed.
    std::optional<QSet<QString>> used;
    for (int row = 1; row < rowCount_; ++row)
        for (int col = 1; col < colCount_;) {
            const TRMCellInfo* cell = Cells(col, row);
            const int next = std::max(col + 1, cell->EndCol() + 1);
            TRMView* view = GetCellInfo(col, row)->View();
            // Only the start cell of a range gets a name, and a name it already has is kept.
            if (cell->StartRow() == row && view->Name().isEmpty()) {
                if (!used) {
                    used.emplace();
                    CollectNames(*used);
                }
                // The counter is shared by all base names and does not start over. With base Memo
                // and counter 3, if Memo3 is taken and Memo4 is free, the view becomes Memo4 and
                // the counter stands at 5.
                QString name = view->BaseName + QString::number(saveLastNameIndex_);
                while (used->contains(name.toUpper()))
                    name = view->BaseName + QString::number(++saveLastNameIndex_);
                view->SetName(name);
                ++saveLastNameIndex_;
                // Adding the new name keeps the set up to date, so the names need not be gathered
                // again for the next cell.
                used->insert(name.toUpper());
            }
            col = next;
        }
}

// --- copying and emptying ----------------------------------------------------------

void TRMGridEx::Assign(const platform::TPersistent* source)
{
    const auto* other = platform::DownCast<const TRMGridEx>(source);
    if (other == nullptr)
        return;
    // Ranges the source's counts would cut are split, so the copy never
    // leaves half a range behind.
    const TRMGridRect common{1, 1, std::min(colCount_, other->colCount_) - 1,
                             std::min(rowCount_, other->rowCount_) - 1};
    if (common.Right >= common.Left && common.Bottom >= common.Top)
        for (int row = 1; row < rowCount_; ++row)
            for (int col = 1; col < colCount_; ++col) {
                const TRMCellInfo* cell = Cells(col, row);
                // Acting on the start cell alone means a merged range is considered once, not for
                // each cell it covers.
                if (cell->StartCol() != col || cell->StartRow() != row || !IsMergedCell(col, row))
                    continue;
                // When 10 columns are to become 6, the last common column is 5: a range over
                // columns 4 to 7 meets the common part without lying inside it and is split, while
                // one over 2 to 5 stays whole.
                const bool inside = cell->EndCol() <= common.Right && cell->EndRow() <= common.Bottom;
                const bool meets = cell->StartCol() <= common.Right && cell->StartRow() <= common.Bottom;
                if (meets && !inside)
                    SplitCell(cell->StartCol(), cell->StartRow(), cell->EndCol(), cell->EndRow());
            }
    SetColCount(other->colCount_);
    SetRowCount(other->rowCount_);
    fixedColor_ = other->fixedColor_;
    font_->Assign(other->font_.get());
    // The defaults come before the single sizes, because setting a default throws the size arrays
    // away.
    SetDefaultRowHeight(other->DefaultRowHeight());
    SetDefaultColWidth(other->DefaultColWidth());
    // SetCount can refuse a smaller count silently, so the two grids may still differ in size; the
    // smaller counts keep the cell lookups below from giving null.
    const int cols = std::min(colCount_, other->colCount_);
    const int rows = std::min(rowCount_, other->rowCount_);
    for (int col = 1; col < cols; ++col)
        SetColWidths(col, other->ColWidths(col));
    for (int row = 1; row < rows; ++row)
        SetRowHeights(row, other->RowHeights(row));
    for (int row = 1; row < rows; ++row)
        for (int col = 1; col < cols; ++col) {
            TRMCellInfo* cell = Cells(col, row);
            cell->Assign(other->Cells(col, row));
            // The copied cell is tied to this grid's report, which need not be the one the source
            // belongs to.
            cell->AttachReport(parentReport_);
        }
    InvalidateGrid();
}

void TRMGridEx::ResetToEmpty()
{
    inLoadSaveMode_ = true;
    // The guard clears the flag on every way out, an exception included; otherwise new cells would
    // go on being left unnamed.
    const platform::TScopeExit loaded([this] { inLoadSaveMode_ = false; });
    current_ = anchor_ = platform::TPoint{fixedCols_, fixedRows_};
    cells_.reset();
    colWidths_.reset();
    rowHeights_.reset();
    // The counts are set directly, so SetCount's refusal over merged ranges and its row event do
    // not come into play.
    colCount_ = 2;
    rowCount_ = 2;
    // With two lines each way, at most one may be fixed for one to stay free.
    fixedCols_ = std::min(fixedCols_, 1);
    fixedRows_ = std::min(fixedRows_, 1);
    cells_ = std::make_unique<TRMCells>(colCount_, rowCount_, *this);
    width_ = DefaultColWidth() * 2;
    height_ = DefaultRowHeight() * 2;
    // This creates the width array with two entries: the header column at 100 pixels and column 1
    // at the default.
    SetColWidths(0, EmptyHeaderWidth);
    // Set again because the fixed counts may have been lowered above: with 3 fixed columns before,
    // the current column goes from 3 to 1, inside the new grid.
    current_ = anchor_ = platform::TPoint{fixedCols_, fixedRows_};
    if (view_ != nullptr) {
        view_->UpdateScrollRange();
        InvalidateGrid();
    }
}

} // namespace zivurozuzidev
