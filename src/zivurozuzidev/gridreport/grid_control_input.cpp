// Mouse and keys on the grid: selecting cells (a merged range always
// whole), selecting rows and columns from their headers, dragging a column
// or row border in the headers, moving the current cell with the keys, and
// opening and closing the editor.
#include "zivurozuzidev/gridreport/grid_control.h"

#include <QApplication>
#include <QDateTime>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace zivurozuzidev {

// Turns Qt's mouse, key and drag events into changes of the model's selection, sizes and current
// cell. Mouse events are reduced to Press, Move and Release, which share gridState_: Press chooses
// the gesture from what lies under the pointer, Move carries it on, and Release finishes it and
// goes back to rmgsNormal. A key passes through the owner's handler, then HandleKey, then
// HandleChar, and what none of them uses reaches the base class. Owners' handlers for clicks,
// sizing and drops run through RunGuarded, after the state they may want to read has been set.
// Drags are judged wholly by the owner's OnDragOver.
void TRMGridControl::dragEnterEvent(QDragEnterEvent* event)
{
    if (grid_ != nullptr && event->mimeData() != nullptr && OnDragOver && OnDragOver(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The owner is asked again at each move, so its answer may change while the drag is over the grid.
// It gets the dragged data but not the position.
void TRMGridControl::dragMoveEvent(QDragMoveEvent* event)
{
    if (grid_ != nullptr && event->mimeData() != nullptr && OnDragOver && OnDragOver(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TRMGridControl::dropEvent(QDropEvent* event)
{
    // The owner is asked once more at the drop itself. OnDragDrop is tested too, since calling an
    // empty std::function throws; without it the drop is refused.
    if (grid_ == nullptr || event->mimeData() == nullptr || !OnDragOver || !OnDragOver(*event->mimeData()) ||
        !OnDragDrop) {
        event->ignore();
        return;
    }
    // The drop is accepted before the handler runs, so a handler that fails does not change the
    // answer given to the drag's source.
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    RunGuarded([&] { OnDragDrop(*event->mimeData(), at.x(), at.y()); });
}

void TRMGridControl::mousePressEvent(QMouseEvent* event)
{
    Press(event->button(), event->modifiers(), event->position().toPoint(), false);
}

// Qt sends a plain press and release before this event, so the first click of the pair has already
// gone through Press with doubleClick false.
void TRMGridControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    Press(event->button(), event->modifiers(), event->position().toPoint(), true);
}

void TRMGridControl::mouseMoveEvent(QMouseEvent* event)
{
    Move(event->position().toPoint());
}

void TRMGridControl::mouseReleaseEvent(QMouseEvent* event)
{
    Release(event->position().toPoint());
}

// Looks for a border under the pointer: column borders in the column header strip, row borders in
// the row header strip, nothing in the corner. The four results are written only when it returns
// true, so callers must set their own starting values.
bool TRMGridControl::GetSizingState(QPoint at, TRMGridState& state, int& index, int& sizingPos, int& offset) const
{
    if (grid_ == nullptr || !(grid_->HasOption(rmgoRowSizing) || grid_->HasOption(rmgoColSizing)))
        return false;
    const TRMGridDrawInfo info = DrawInfo();
    const auto find = [&](const TRMGridAxis& axis, int position, TRMGridState kind) {
        // A border is grabbed from 3 pixels before to 4 after it.
        const qint64 before = (7 - axis.LineWidth) / 2;
        // Starts at the first scrolled column or row, moved back by the axis offset. Each pass
        // first adds a size, so line is the far edge of index i when it is tested.
        qint64 line = axis.FixedBoundary - axis.Offset;
        for (int i = axis.First; i < axis.Count && line < axis.Extent; ++i) {
            line += axis.Size(i);
            // With a line width of 1, before is 3 and the range is seven pixels: a border at 100
            // is grabbed from 97 to 103.
            if (position >= line - before && position <= line + 7 - before - 1 + axis.LineWidth - 1) {
                state = kind;
                index = i;
                sizingPos = int(line);
                // The distance from the pointer to the border. Move adds it back, so the border
                // does not jump to the pointer: a border at 100 pressed at 98 gives 2, and moving
                // to 118 puts it at 120.
                offset = int(line - position);
                return true;
            }
            line += axis.LineWidth;
        }
        // A last column ending at the client's edge is grabbed just inside it.
        if (line - axis.LineWidth == axis.Extent && position >= axis.Extent - 3) {
            state = kind;
            index = std::min(axis.LastFullVisible + 1, axis.Count - 1);
            sizingPos = int(axis.Extent);
            offset = int(axis.Extent - position);
            return true;
        }
        return false;
    };
    if (grid_->HasOption(rmgoColSizing) && at.x() >= info.Horz.FixedBoundary && at.y() < info.Vert.FixedBoundary)
        return find(info.Horz, at.x(), TRMGridState::rmgsColSizing);
    if (grid_->HasOption(rmgoRowSizing) && at.x() < info.Horz.FixedBoundary && at.y() >= info.Vert.FixedBoundary)
        return find(info.Vert, at.y(), TRMGridState::rmgsRowSizing);
    return false;
}

// The editor is updated after the model has moved, because it is laid over whichever cell is
// current at that time.
void TRMGridControl::FocusCellAt(int col, int row, bool moveAnchor)
{
    grid_->SetCurrentCell(col, row, moveAnchor, true);
    UpdateEditor();
}

// Selects from the first cell after the headers to the last one, in the order left, top, right,
// bottom. With one fixed column and 10 columns, row 4 gives {1, 4, 9, 4}. Callers focus a cell
// first; doing that afterwards would move the anchor and shrink the selection again.
void TRMGridControl::SelectWhole(bool row, int index)
{
    if (row)
        grid_->SetSelection({grid_->FixedCols(), index, grid_->ColCount() - 1, index});
    else
        grid_->SetSelection({index, grid_->FixedRows(), index, grid_->RowCount() - 1});
}

// Starts a gesture. The order matters: the editor's text is stored and the flags of the last press
// are cleared before the current cell can move, and the owner's OnMouseDown comes last.
void TRMGridControl::Press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, bool doubleClick)
{
    if (grid_ == nullptr)
        return;
    // Each press first reports false here; a left press on a client cell may report true further
    // down, once the cell has been focused.
    if (OnDropDownFieldClick)
        RunGuarded([&] { OnDropDownFieldClick(false, at.x(), at.y()); });
    // Storing the text has to come before the focus moves, while the edited cell is still the
    // current one.
    HideEditor();
    rightClickRowHeader_ = false;
    rightClickColHeader_ = false;
    headerClick_ = false;
    const platform::TPoint cell = MouseCoord(at.x(), at.y());
    const bool wasPressed = pressed_;
    pressed_ = cell.X >= 0;
    pressedCell_ = cell;
    // A pressed header cell is painted inverted, so a repaint is needed both when a press begins
    // and when an earlier one, still marked as pressed, is replaced by a press outside the cells.
    if (pressed_ || wasPressed)
        viewport()->update();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (editor_ != nullptr)
        editor_->ClickTime = QDateTime::currentMSecsSinceEpoch();
    const bool client = cell.X >= grid_->FixedCols() && cell.Y >= grid_->FixedRows();
    if (button == Qt::LeftButton && doubleClick) {
        // A double-click on a cell is reported at once. One on a row header only sets the state
        // here, and Release raises OnRowHeaderDblClick when the button comes up.
        if (client && OnDblClick)
            RunGuarded(OnDblClick);
        else if (cell.X >= 0 && cell.X < grid_->FixedCols() && cell.Y >= grid_->FixedRows())
            gridState_ = TRMGridState::rmgsRowHeaderDblClick;
    } else if (button == Qt::LeftButton) {
        TRMGridState state = TRMGridState::rmgsNormal;
        int index = -1;
        int position = 0;
        int offset = 0;
        // Borders are tested before cells because a border's grab range lies over the header
        // cells. The other way round, grabbing a border would select a whole column or row.
        if (GetSizingState(at, state, index, position, offset)) {
            gridState_ = state;
            sizingIndex_ = index;
            sizingPos_ = position;
            sizingOfs_ = offset;
            viewport()->update();
            // Raised after the sizing fields are set, so the owner can read SizingIndex and
            // SizingPos from its handler.
            if (OnBeginSizingCell)
                RunGuarded(OnBeginSizingCell);
        } else if (client) {
            gridState_ = TRMGridState::rmgsSelecting;
            if (modifiers & Qt::ShiftModifier) {
                grid_->ExtendSelectionTo(cell.X, cell.Y);
            } else {
                // A press anywhere in a merged range focuses the range's top-left cell: with a
                // range from (2, 2) to (3, 3), pressing (3, 3) focuses (2, 2).
                const TRMCellInfo* first = grid_->GetCellInfo(cell.X, cell.Y);
                FocusCellAt(first->StartCol(), first->StartRow(), true);
            }
            // Both are above zero while a cell carries the drop-down button, which the painting
            // puts on the cell at CurrentCol and CurrentRow.
            if (grid_->CurrentCol > 0 && grid_->CurrentRow > 0 && OnDropDownFieldClick)
                RunGuarded([&] { OnDropDownFieldClick(true, at.x(), at.y()); });
        } else {
            headerClick_ = true;
            // The corner meets neither of these two tests, so pressing it leaves the selection
            // alone.
            if (cell.X >= 0 && cell.X < grid_->FixedCols() && cell.Y >= grid_->FixedRows()) {
                FocusCellAt(grid_->FixedCols(), cell.Y, true);
                SelectWhole(true, cell.Y);
            } else if (cell.Y >= 0 && cell.Y < grid_->FixedRows() && cell.X >= grid_->FixedCols()) {
                FocusCellAt(cell.X, grid_->FixedRows(), true);
                SelectWhole(false, cell.X);
            }
        }
    } else if (button == Qt::RightButton && cell.X >= 0 && !(cell.X < grid_->FixedCols() && cell.Y < grid_->FixedRows())) {
        // A right press on a column header only sets its flag and keeps the selection, while one
        // on a row header also selects the row. The corner was ruled out by the condition above.
        if (cell.Y < grid_->FixedRows()) {
            rightClickColHeader_ = true;
        } else if (cell.X < grid_->FixedCols()) {
            rightClickRowHeader_ = true;
            FocusCellAt(grid_->FixedCols(), cell.Y, true);
            SelectWhole(true, cell.Y);
        }
    }
    // Running last, the owner's handler finds the selection, the header flags and the grid state
    // as this press left them.
    if (OnMouseDown)
        RunGuarded([&] { OnMouseDown(button, modifiers, at.x(), at.y()); });
}

// Extends the selection by at most one column and one row per call, towards the side where the
// pointer left the whole cells. The anchor is taken as the moving end of the selection.
void TRMGridControl::ScrollStep(QPoint at)
{
    const TRMGridDrawInfo info = DrawInfo();
    platform::TPoint anchor = grid_->Anchor();
    if (at.x() < info.Horz.FixedBoundary)
        --anchor.X;
    else if (at.x() >= info.Horz.Start(info.Horz.LastFullVisible) + info.Horz.Size(info.Horz.LastFullVisible))
        ++anchor.X;
    if (at.y() < info.Vert.FixedBoundary)
        --anchor.Y;
    else if (at.y() >= info.Vert.Start(info.Vert.LastFullVisible) + info.Vert.Size(info.Vert.LastFullVisible))
        ++anchor.Y;
    // Keeps the anchor off the headers and inside the grid. std::clamp needs its lower bound not
    // to exceed the upper one, so the grid must have at least one column and row that is not
    // fixed.
    anchor.X = std::clamp(anchor.X, grid_->FixedCols(), grid_->ColCount() - 1);
    anchor.Y = std::clamp(anchor.Y, grid_->FixedRows(), grid_->RowCount() - 1);
    // At the grid's edge the clamp has taken the step back, and nothing is sent to the model.
    if (!(anchor == grid_->Anchor()))
        grid_->ExtendSelectionTo(anchor.X, anchor.Y);
}

void TRMGridControl::Move(QPoint at)
{
    if (grid_ == nullptr)
        return;
    hitTest_ = at;
    // The drop-down cell is remembered and cleared before OnDropDownField runs. The handler may
    // set it anew, and the comparison at the end finds out whether the button has moved.
    const platform::TPoint oldDropDown{grid_->CurrentCol, grid_->CurrentRow};
    grid_->CurrentCol = -1;
    grid_->CurrentRow = -1;
    const TRMGridDrawInfo info = DrawInfo();
    const platform::TPoint cell = MouseCoord(at.x(), at.y());
    // One index past the last whole column or row still counts, so a cell cut by the client's edge
    // can be reached.
    const bool client = cell.X >= grid_->FixedCols() && cell.Y >= grid_->FixedRows() &&
                        cell.X <= info.Horz.LastFullVisible + 1 && cell.Y <= info.Vert.LastFullVisible + 1;
    switch (gridState_) {
    case TRMGridState::rmgsColSizing:
        sizingPos_ = at.x() + sizingOfs_;
        viewport()->update();
        break;
    case TRMGridState::rmgsRowSizing:
        sizingPos_ = at.y() + sizingOfs_;
        viewport()->update();
        break;
    case TRMGridState::rmgsSelecting:
        // Steps when the pointer is over a header with cells scrolled away behind it, or outside
        // every cell. Otherwise the selection follows the pointer, and a move within the same cell
        // does nothing.
        if ((at.x() < info.Horz.FixedBoundary && topLeft_.X > grid_->FixedCols()) ||
            (at.y() < info.Vert.FixedBoundary && topLeft_.Y > grid_->FixedRows()) || cell.X < 0)
            ScrollStep(at);
        else if (client && !(grid_->Anchor() == cell))
            grid_->ExtendSelectionTo(cell.X, cell.Y);
        break;
    case TRMGridState::rmgsNormal:
        if (client && OnDropDownField)
            RunGuarded([&] { OnDropDownField(cell.X, cell.Y); });
        break;
    default:
        break;
    }
    // The cursor over a border shows which way it sizes.
    TRMGridState state = gridState_;
    int index = 0;
    int position = 0;
    int offset = 0;
    // Borders are searched for only while no gesture runs. During sizing, state stays as it is, so
    // the cursor keeps its shape even when the pointer leaves the header strip.
    if (gridState_ == TRMGridState::rmgsNormal && !GetSizingState(at, state, index, position, offset))
        state = TRMGridState::rmgsNormal;
    viewport()->setCursor(state == TRMGridState::rmgsColSizing   ? Qt::SplitHCursor
                          : state == TRMGridState::rmgsRowSizing ? Qt::SplitVCursor
                                                                 : Qt::ArrowCursor);
    const platform::TPoint newDropDown{grid_->CurrentCol, grid_->CurrentRow};
    // Just the cell that lost the button and the one that got it are repainted; a column of -1
    // means there was none.
    if (!(oldDropDown == newDropDown)) {
        if (oldDropDown.X >= 0)
            grid_->InvalidateCell(oldDropDown.X, oldDropDown.Y);
        if (newDropDown.X >= 0)
            grid_->InvalidateCell(newDropDown.X, newDropDown.Y);
    }
}

void TRMGridControl::Release(QPoint at)
{
    if (grid_ == nullptr)
        return;
    if (pressed_) {
        pressed_ = false;
        viewport()->update();
    }
    // The state is taken and reset before any handler runs, so an owner's handler already finds
    // the grid back in rmgsNormal.
    const TRMGridState state = gridState_;
    gridState_ = TRMGridState::rmgsNormal;
    switch (state) {
    case TRMGridState::rmgsSelecting: {
        // Put back for one call, so that Move takes its selecting branch and the selection ends at
        // the point of release.
        gridState_ = TRMGridState::rmgsSelecting;
        Move(at);
        gridState_ = TRMGridState::rmgsNormal;
        if (OnClick)
            RunGuarded(OnClick);
        break;
    }
    case TRMGridState::rmgsColSizing:
    case TRMGridState::rmgsRowSizing: {
        // The sizing line is painted from gridState_, which is normal again by now, so this
        // repaint removes it.
        viewport()->update();
        const bool cols = state == TRMGridState::rmgsColSizing;
        const TRMGridDrawInfo info = DrawInfo();
        const TRMGridAxis& axis = cols ? info.Horz : info.Vert;
        // The new size is the line's position less the start of the sized column or row: a start
        // of 80 and a line at 150 give 70. Dragging back past the start gives a negative size,
        // which is dropped as well.
        const qint64 size = sizingPos_ - axis.Start(sizingIndex_);
        // Sizes of one pixel or less are dropped.
        if (size > 1) {
            if (cols)
                grid_->SetColWidths(sizingIndex_, int(size));
            else
                grid_->SetRowHeights(sizingIndex_, int(size));
            if (OnChange)
                RunGuarded(OnChange);
        }
        break;
    }
    case TRMGridState::rmgsRowHeaderDblClick:
        if (OnRowHeaderDblClick)
            RunGuarded(OnRowHeaderDblClick);
        break;
    default:
        break;
    }
}

// --- keys -----------------------------------------------------------------------------------

void TRMGridControl::keyPressEvent(QKeyEvent* event)
{
    if (grid_ == nullptr) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    int key = event->key();
    if (OnKeyDown) {
        // The handler may also replace the key. HandleKey then acts on the new one, while
        // HandleChar still gets the text of the original event.
        OnKeyDown(key, event->modifiers());
        if (key == 0)
            return;
    }
    if (HandleKey(key, event->modifiers()))
        return;
    if (HandleChar(event->text()))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

void TRMGridControl::keyReleaseEvent(QKeyEvent* event)
{
    // Ends the selecting state that HandleKey sets for Shift with a navigation key. If it stayed,
    // Move would take plain mouse movement for a selecting drag.
    if (gridState_ == TRMGridState::rmgsSelecting)
        gridState_ = TRMGridState::rmgsNormal;
    QAbstractScrollArea::keyReleaseEvent(event);
}

// Works out two things from the key, the cell to go to and the top-left cell to show, then limits
// both and applies the scrolling before the move. False means the key is not used here and may
// still be a character.
bool TRMGridControl::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const TRMGridDrawInfo info = DrawInfo();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const TRMCellInfo* current = grid_->GetCellInfo(grid_->Col(), grid_->Row());
    platform::TPoint target{grid_->Col(), grid_->Row()};
    platform::TPoint topLeft = topLeft_;
    // The number of whole columns in view: first column 3 and last whole column 7 give 5. The
    // lower limit of 1 lets the paging keys move even when a single column is wider than the
    // client area.
    const int shownCols = std::max(1, info.Horz.LastFullVisible - topLeft_.X + 1);
    const int shownRows = std::max(1, info.Vert.LastFullVisible - topLeft_.Y + 1);
    if (ctrl && !shift && !alt) {
        switch (key) {
        case Qt::Key_PageUp: target.Y = topLeft_.Y; break;
        case Qt::Key_PageDown: target.Y = info.Vert.LastFullVisible; break;
        case Qt::Key_End: target = {grid_->ColCount() - 1, grid_->RowCount() - 1}; break;
        case Qt::Key_Home: target = {grid_->FixedCols(), grid_->FixedRows()}; break;
        case Qt::Key_Left:
            target.X -= shownCols;
            topLeft.X -= shownCols;
            break;
        case Qt::Key_Right:
            target.X += shownCols;
            topLeft.X += shownCols;
            break;
        // Ctrl with Up or Down scrolls by one row and leaves target alone, so the current cell
        // stays.
        case Qt::Key_Up: --topLeft.Y; break;
        case Qt::Key_Down: ++topLeft.Y; break;
        default: return false;
        }
    } else {
        const bool navigation = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home ||
                                key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right ||
                                key == Qt::Key_Up || key == Qt::Key_Down;
        if (shift && navigation)
            gridState_ = TRMGridState::rmgsSelecting;
        switch (key) {
        case Qt::Key_Escape:
            HideEditor();
            return true;
        case Qt::Key_PageUp:
            target.Y -= shownRows;
            topLeft.Y -= shownRows;
            break;
        case Qt::Key_PageDown:
            target.Y += shownRows;
            topLeft.Y += shownRows;
            break;
        case Qt::Key_Home: target.X = grid_->FixedCols(); break;
        case Qt::Key_End: target.X = grid_->ColCount() - 1; break;
        case Qt::Key_Left:
            if (alt)
                return false;
            // Steps start from the edge of the merged range, not from the cell's own index: from a
            // range over columns 2 to 4, Left goes to 1 and Right to 5.
            target.X = current->StartCol() - 1;
            break;
        case Qt::Key_Right:
            if (alt)
                return false;
            target.X = current->EndCol() + 1;
            break;
        case Qt::Key_Up:
            if (alt)
                return false;
            target.Y = current->StartRow() - 1;
            break;
        case Qt::Key_Down:
            if (alt)
                return false;
            target.Y = current->EndRow() + 1;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Without rmgoTabs the key is given back unused. Qt reports Shift+Tab as Key_Backtab,
            // so both forms are treated as a step backwards.
            if (!grid_->HasOption(rmgoTabs) || alt)
                return false;
            target.X = key == Qt::Key_Backtab || shift ? current->StartCol() - 1 : current->EndCol() + 1;
            break;
        case Qt::Key_F2:
            ShowEditor();
            return true;
        default:
            return false;
        }
    }
    // The inner std::max keeps the upper bound from falling below the fixed count, which
    // std::clamp would not allow.
    topLeft.X = std::clamp(topLeft.X, grid_->FixedCols(), std::max(grid_->FixedCols(), MaxTopLeft(false)));
    topLeft.Y = std::clamp(topLeft.Y, grid_->FixedRows(), std::max(grid_->FixedRows(), MaxTopLeft(true)));
    if (!(topLeft == topLeft_))
        MoveTopLeft(topLeft.X, topLeft.Y);
    target.X = std::clamp(target.X, grid_->FixedCols(), grid_->ColCount() - 1);
    target.Y = std::clamp(target.Y, grid_->FixedRows(), grid_->RowCount() - 1);
    // Past the grid's edge the clamped target equals the current cell, so nothing moves and
    // OnClick stays silent.
    if (!(target == grid_->Current())) {
        if (shift && grid_->HasOption(rmgoRangeSelect) && !ctrl)
            grid_->ExtendSelectionTo(target.X, target.Y);
        else
            FocusCellAt(target.X, target.Y, true);
        if (OnClick)
            RunGuarded(OnClick);
    }
    // The key counts as used even when nothing moved; otherwise the base scroll area would get the
    // arrow and paging keys and scroll by itself.
    return true;
}

// Opens or closes the editor for typed text, judging by the first UTF-16 unit alone. It is reached
// after HandleKey has refused the key.
bool TRMGridControl::HandleChar(const QString& text)
{
    if (text.isEmpty())
        return false;
    const char16_t code = text.at(0).unicode();
    if (code == u'\r') {
        if (grid_->HasOption(rmgoAlwaysShowEditor))
            return false;
        if (editorMode_)
            HideEditor();
        else
            ShowEditor();
        return true;
    }
    // Codes 32 to 255 leave out the control characters and everything beyond Latin-1. Backspace,
    // code 8, opens the editor with an empty string instead of a character. While the editor is
    // open, the text is not taken here.
    if (grid_->HasOption(rmgoEditing) && (code == 8 || (code >= 32 && code <= 255)) && !editorMode_) {
        ShowEditorChar(code == 8 ? QString() : text);
        return true;
    }
    return false;
}

} // namespace zivurozuzidev
