/*
 * Shows a TRMGridEx as a scrolling Qt widget and edits its cells through a single text box laid
 * over the current cell. The grid holds the cells, the current position and the options, while the
 * control holds the first scrolled cell, a pixel offset for a lone scrolling column, and the
 * column and row the text box was loaded from. Keys in the text box are either handed to the grid
 * or kept for the text. Typed text returns to its cell when the box is hidden or moves to another
 * cell, so those two indexes must stay right until it is stored. Scroll bars, painting and box
 * placement share one measurement of the grid, taken from the first scrolled cell and the viewport
 * size.
 */
#include "zivurozuzidev/gridreport/grid_control.h"

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/graphics/font_resolver.h"
#include "platform/graphics/pen_brush.h"
#include "platform/runtime/exceptions.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/views.h"

#include <QApplication>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <climits>

namespace zivurozuzidev {

namespace {

// The bars run from 0 to this value however many lines there are, so a bar position is a share of
// the way and not a line number.
constexpr int ScrollScale = 127;
// The thumb let go: a scroll action of the control's own, beside Qt's.
constexpr int ThumbReleased = 100;

// Right and Bottom lie just outside a TRect, while QRect's corner constructor includes its second
// corner. Left 10 and Right 30 thus become pixels 10 to 29, 20 wide.
QRect ToQRect(const platform::TRect& r)
{
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

} // namespace

// The height's sign is dropped and its size taken as pixels, so -13 gives 13 pixels. The lower
// limit of 1 is there because Qt refuses a pixel size of 0.
QFont RMGridWidgetFont(const platform::TFont& font)
{
    QFont made(platform::SubstituteFontFamily(font.Name()));
    made.setPixelSize(std::max(1, std::abs(font.Height())));
    made.setBold(font.Style() & platform::fsBold);
    made.setItalic(font.Style() & platform::fsItalic);
    made.setUnderline(font.Style() & platform::fsUnderline);
    made.setStrikeOut(font.Style() & platform::fsStrikeOut);
    return made;
}

// --- the in-place editor -------------------------------------------------------

TRMInplaceEdit::TRMInplaceEdit(TRMGridControl* grid) : TPlainTextBox(grid->viewport()), grid_(grid)
{
    // The box is a child of the viewport, so cell rectangles serve as its geometry unchanged, and
    // Qt deletes it with the viewport unless FreeEditor does so first.
    setObjectName(QStringLiteral("InplaceEditor"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    // Tab has to arrive as a key press for PassToGrid to hand it to the grid.
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
    hide();
}

// Reads the cell at inplaceCol_ and inplaceRow_, so UpdateEditor sets both before calling this.
// TempText keeps the loaded text for Escape.
void TRMInplaceEdit::LoadCellText()
{
    TRMGridEx* grid = grid_->Grid();
    cell_ = grid->Cells(grid_->inplaceCol_, grid_->inplaceRow_);
    clear();
    setPlainText(cell_->Text());
    TempText = cell_->Text();
    setFont(RMGridWidgetFont(*cell_->Font()));
    // Reset with each load, so a ban on changing the cell has to be set after this call to hold.
    grid_->canEditModify_ = true;
    if (!TempText.isEmpty())
        moveCursor(QTextCursor::End);
}

// Returns true when the text box must leave the key alone, either because the grid got it or
// because it is swallowed.
bool TRMInplaceEdit::PassToGrid(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QTextCursor cursor = textCursor();
    const int length = int(toPlainText().size());
    // True with the caret before the first character or with the whole text selected. For five
    // characters, selections 0 to 0 and 0 to 5 count, but 0 to 3 does not. The end test mirrors
    // this, and an empty text is at both ends.
    const bool atStart = cursor.selectionStart() == 0 && (cursor.selectionEnd() == 0 || cursor.selectionEnd() == length);
    const bool atEnd = (cursor.selectionStart() == 0 || cursor.selectionStart() == cursor.selectionEnd()) &&
                       cursor.selectionEnd() == length;
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (modifiers & Qt::AltModifier)
            return false;
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        grid_->HandleKey(key, modifiers);
        return true;
    case Qt::Key_Escape:
        // The loaded text goes back before the grid sees Escape, so a store set off by the key
        // finds that text and not the typed one.
        setPlainText(TempText);
        grid_->HandleKey(key, modifiers);
        return true;
    case Qt::Key_Home:
    case Qt::Key_Left:
        if (atStart && !ctrl) {
            // At the edge of the text Home acts as Left, and End as Right below, so the grid gets
            // a move by cell. With Ctrl the keys stay in the text.
            grid_->HandleKey(key == Qt::Key_Home ? Qt::Key_Left : key, modifiers);
            return true;
        }
        return false;
    case Qt::Key_End:
    case Qt::Key_Right:
        if (atEnd && !ctrl) {
            grid_->HandleKey(key == Qt::Key_End ? Qt::Key_Right : key, modifiers);
            return true;
        }
        return false;
    case Qt::Key_Insert:
        if (modifiers == Qt::NoModifier) {
            grid_->HandleKey(key, modifiers);
            return true;
        }
        // Shift+Insert pastes, so it is swallowed while the cell may not be changed. Ctrl+Insert
        // copies and goes on to the text box.
        return (modifiers & Qt::ShiftModifier) && !grid_->canEditModify_;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return !grid_->canEditModify_;
    default:
        return false;
    }
}

// A key passes OnKeyDown, then the grid, then the Enter rules, and reaches the text last. F2 stops
// early and never gets to the grid or the text.
void TRMInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    if (grid_->OnKeyDown && key != Qt::Key_F2) {
        grid_->OnKeyDown(key, event->modifiers());
        // The handler cancels a key by setting it to 0. Another new value affects just the F2 and
        // Enter tests below, since PassToGrid and the base class read the event itself.
        if (key == 0)
            return;
    }
    if (key == Qt::Key_F2) {
        if (grid_->OnKeyDown)
            grid_->OnKeyDown(key, event->modifiers());
        if (key == Qt::Key_F2)
            moveCursor(QTextCursor::End);
        return;
    }
    if (PassToGrid(event))
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (grid_->HandleChar(QStringLiteral("\r")))
            return;
        if (grid_->grid_->HasOption(rmgoAlwaysShowEditor)) {
            // With the editor always shown, an Enter the grid did not take switches between
            // selecting everything and putting the caret at the end. For "abc" with nothing
            // selected, 0 differs from 3 and all is selected; the next Enter finds 3 equal to 3
            // and moves to the end.
            if (textCursor().selectedText().size() == toPlainText().size())
                moveCursor(QTextCursor::End);
            else
                selectAll();
            return;
        }
    }
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() <= 0xF8F5;
    // Ctrl+V and Ctrl+X are tested by key because their text can be a control character below 32,
    // which does not count as typing. Arrows and copying still work in a cell that may not be
    // changed.
    if (!grid_->canEditModify_ && (typing || (ctrl && (key == Qt::Key_V || key == Qt::Key_X))))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void TRMInplaceEdit::keyReleaseEvent(QKeyEvent* event)
{
    grid_->keyReleaseEvent(event);
}

void TRMInplaceEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Text committed by an input method does not come through keyPressEvent, so the ban on changes
    // is checked here too.
    if (!grid_->canEditModify_ && !event->commitString().isEmpty()) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TRMInplaceEdit::mousePressEvent(QMouseEvent* event)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A left press soon after ClickTime counts as the second half of a double click. With
    // ClickTime 1000 and an interval of 400, a press at 1300 counts and one at 1500 does not.
    if (event->button() == Qt::LeftButton && now - ClickTime <= QApplication::doubleClickInterval()) {
        // Cleared so that a third quick press is an ordinary one again.
        ClickTime = 0;
        if (grid_->OnDblClick)
            grid_->RunGuarded(grid_->OnDblClick);
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

// The base class is not called, so a double click does not select a word.
void TRMInplaceEdit::mouseDoubleClickEvent(QMouseEvent*)
{
    if (grid_->OnDblClick)
        grid_->RunGuarded(grid_->OnDblClick);
}

// The wheel over the text box moves the current row, as it does elsewhere on the grid, and does
// not scroll the text.
void TRMInplaceEdit::wheelEvent(QWheelEvent* event)
{
    grid_->wheelEvent(event);
}

// Qt asks this before it offers Paste in the context menu or accepts dragged text, neither of
// which passes the key checks.
bool TRMInplaceEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return grid_->canEditModify_ && QPlainTextEdit::canInsertFromMimeData(source);
}

// --- the control -------------------------------------------------------------------

TRMGridControl::TRMGridControl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("Grid"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background, so painting has to cover the whole area it is asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAcceptDrops(true);
    // actionTriggered comes before the bar takes its new value, which lets ScrollAction turn a
    // step into grid lines and then correct the bar.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { ScrollAction(false, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { ScrollAction(true, action); });
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { ScrollAction(false, ThumbReleased); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { ScrollAction(true, ThumbReleased); });
}

TRMGridControl::~TRMGridControl()
{
    // The grid may have been given another view since, and that one must stay.
    if (grid_ != nullptr && grid_->View() == this)
        grid_->SetView(nullptr);
}

void TRMGridControl::SetGrid(TRMGridEx* grid)
{
    // Drops the text box without storing its text, and must run while grid_ is still the old grid
    // the box belongs to.
    FreeEditor();
    if (grid_ != nullptr && grid_->View() == this)
        grid_->SetView(nullptr);
    grid_ = grid;
    colOffset_ = 0;
    if (grid_ != nullptr) {
        grid_->SetView(this);
        topLeft_ = {grid_->FixedCols(), grid_->FixedRows()};
        const TRMGridScrollBars bars = grid_->ScrollBars();
        const bool horizontal = bars == TRMGridScrollBars::ssBoth || bars == TRMGridScrollBars::ssHorizontal;
        const bool vertical = bars == TRMGridScrollBars::ssBoth || bars == TRMGridScrollBars::ssVertical;
        setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    UpdateScrollRange();
    viewport()->update();
}

// --- geometry ------------------------------------------------------------------------

TRMGridDrawInfo TRMGridControl::DrawInfo() const
{
    // Measured afresh on each call, so there is no cached layout to refresh after a scroll or
    // resize. grid_ must be set.
    return RMGridDrawInfo(*grid_, topLeft_, viewport()->width(), viewport()->height(), colOffset_);
}

platform::TRect TRMGridControl::GetCellRect(const TRMCellInfo& cell) const
{
    return RMGridCellRect(*grid_, DrawInfo(), cell);
}

platform::TPoint TRMGridControl::MouseCoord(int x, int y) const
{
    if (grid_ == nullptr)
        return {-1, -1};
    return RMGridMouseCoord(DrawInfo(), x, y);
}

bool TRMGridControl::ScreenState(platform::TPoint& topLeft, int& clientWidth, int& clientHeight) const
{
    topLeft = topLeft_;
    clientWidth = viewport()->width();
    clientHeight = viewport()->height();
    return true;
}

// The grid is going away, so typed text is dropped and SetView is not called on it.
void TRMGridControl::GridDestroyed()
{
    FreeEditor();
    grid_ = nullptr;
    viewport()->update();
}

// Finds the largest first line that still leaves the view filled to the last line, by adding sizes
// backwards from the end. With Extent 100, FixedBoundary 20 and LineWidth 1 the room is 81; ten
// lines of size 19, one fixed, add up to 20, 40, 60 and 80, so the answer is 6. The extra
// LineWidth in the room lets the border after the last line fall outside.
int TRMGridControl::MaxTopLeft(bool rows) const
{
    const TRMGridDrawInfo info = DrawInfo();
    const TRMGridAxis& axis = rows ? info.Vert : info.Horz;
    const qint64 room = axis.Extent - axis.FixedBoundary + axis.LineWidth;
    int index = axis.Count - 1;
    qint64 used = axis.Size(index) + axis.LineWidth;
    while (index - 1 >= axis.FixedCount && used + axis.Size(index - 1) + axis.LineWidth <= room) {
        used += axis.Size(index - 1) + axis.LineWidth;
        --index;
    }
    return std::max(index, axis.FixedCount);
}

// Targets out of range are clamped, so callers may pass one line too far. A real move also shifts
// the bars and the text box, which would otherwise stay where it was.
void TRMGridControl::MoveTopLeft(int col, int row)
{
    if (grid_ == nullptr)
        return;
    const platform::TPoint moved{std::clamp(col, grid_->FixedCols(), std::max(grid_->FixedCols(), MaxTopLeft(false))),
                                 std::clamp(row, grid_->FixedRows(), std::max(grid_->FixedRows(), MaxTopLeft(true)))};
    if (moved == topLeft_)
        return;
    topLeft_ = moved;
    viewport()->update();
    SetScrollPositions();
    if (editorMode_ && editor_ != nullptr && editor_->isVisible())
        UpdateEditor();
}

// Scrolls no further than needed: a cell before the view becomes the first one, a cell past it the
// last one shown whole. Fixed columns and rows are left out because they do not scroll.
void TRMGridControl::ScrollIntoView(int col, int row)
{
    const TRMGridDrawInfo info = DrawInfo();
    platform::TPoint target = topLeft_;
    if (col >= grid_->FixedCols()) {
        if (col < topLeft_.X)
            target.X = col;
        else if (col > info.Horz.LastFullVisible) {
            // The left column that makes col the last one shown whole.
            qint64 used = info.Horz.Size(col) + info.Horz.LineWidth;
            int left = col;
            while (left - 1 >= grid_->FixedCols() &&
                   used + info.Horz.Size(left - 1) + info.Horz.LineWidth <= info.Horz.Extent - info.Horz.FixedBoundary + info.Horz.LineWidth) {
                used += info.Horz.Size(left - 1) + info.Horz.LineWidth;
                --left;
            }
            target.X = left;
        }
    }
    if (row >= grid_->FixedRows()) {
        if (row < topLeft_.Y)
            target.Y = row;
        else if (row > info.Vert.LastFullVisible) {
            // With a room of 81 and rows of 29 plus a line of 1, row 9 uses 30 and row 8 makes it
            // 60. Row 7 would make it 90, so row 8 becomes the top.
            qint64 used = info.Vert.Size(row) + info.Vert.LineWidth;
            int top = row;
            while (top - 1 >= grid_->FixedRows() &&
                   used + info.Vert.Size(top - 1) + info.Vert.LineWidth <= info.Vert.Extent - info.Vert.FixedBoundary + info.Vert.LineWidth) {
                used += info.Vert.Size(top - 1) + info.Vert.LineWidth;
                --top;
            }
            target.Y = top;
        }
    }
    MoveTopLeft(target.X, target.Y);
}

// --- scrolling --------------------------------------------------------------------------

void TRMGridControl::UpdateScrollRange()
{
    if (grid_ == nullptr) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    // The top-left cell stays inside what the grid has now.
    topLeft_.X = std::clamp(topLeft_.X, grid_->FixedCols(), std::max(grid_->FixedCols(), MaxTopLeft(false)));
    topLeft_.Y = std::clamp(topLeft_.Y, grid_->FixedRows(), std::max(grid_->FixedRows(), MaxTopLeft(true)));
    // A lone scrolling column leaves no other column to move to, so it is scrolled by pixels
    // through colOffset_.
    const bool singleColumn = grid_->ColCount() - grid_->FixedCols() == 1;
    const QSignalBlocker blockH(horizontalScrollBar());
    const QSignalBlocker blockV(verticalScrollBar());
    if (singleColumn) {
        // A column 500 wide beside 20 pixels of fixed columns in a viewport of 320 leaves 200
        // pixels to scroll.
        const int overflow = std::max(0, grid_->ColWidths(grid_->FixedCols()) -
                                             (viewport()->width() - int(DrawInfo().Horz.FixedBoundary)));
        colOffset_ = std::clamp(colOffset_, 0, overflow);
        horizontalScrollBar()->setRange(0, overflow);
    } else {
        colOffset_ = 0;
        horizontalScrollBar()->setRange(0, MaxTopLeft(false) > grid_->FixedCols() ? ScrollScale : 0);
    }
    verticalScrollBar()->setRange(0, MaxTopLeft(true) > grid_->FixedRows() ? ScrollScale : 0);
    horizontalScrollBar()->setPageStep(singleColumn ? std::max(1, viewport()->width()) : 1);
    verticalScrollBar()->setPageStep(1);
    SetScrollPositions();
    viewport()->update();
}

void TRMGridControl::SetScrollPositions()
{
    const auto position = [](int value, int fixed, int largest) {
        // A span of 0 means there is nothing to scroll and must not be divided by. Otherwise, with
        // fixed 1, largest 11 and value 6, the bar stands at 5 * 127 / 10 = 63. The 64-bit product
        // keeps large row numbers from overflowing.
        const qint64 span = qint64(largest) - fixed;
        return span <= 0 ? 0 : int((qint64(value) - fixed) * ScrollScale / span);
    };
    const QSignalBlocker blockH(horizontalScrollBar());
    const QSignalBlocker blockV(verticalScrollBar());
    if (grid_->ColCount() - grid_->FixedCols() == 1)
        horizontalScrollBar()->setValue(colOffset_);
    else
        horizontalScrollBar()->setValue(position(topLeft_.X, grid_->FixedCols(), MaxTopLeft(false)));
    verticalScrollBar()->setValue(position(topLeft_.Y, grid_->FixedRows(), MaxTopLeft(true)));
}

void TRMGridControl::scrollContentsBy(int, int)
{
    // Scrolling is done by the scroll actions, which move the top-left cell.
}

void TRMGridControl::ScrollAction(bool vertical, int action)
{
    if (grid_ == nullptr)
        return;
    // The typed text is stored and the box hidden before the view moves from under it.
    HideEditor();
    if (!hasFocus() && focusPolicy() != Qt::NoFocus)
        setFocus();
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    if (!vertical && grid_->ColCount() - grid_->FixedCols() == 1) {
        colOffset_ = std::clamp(bar->sliderPosition(), 0, bar->maximum());
        viewport()->update();
        return;
    }
    const TRMGridDrawInfo info = DrawInfo();
    const TRMGridAxis& axis = vertical ? info.Vert : info.Horz;
    const int fixed = axis.FixedCount;
    const int largest = std::max(fixed, MaxTopLeft(vertical));
    const int current = vertical ? topLeft_.Y : topLeft_.X;
    int target = current;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        target = current + 1;
        // Lines of size 0 are stepped over, since stopping on one would show no movement. If 4 and
        // 5 have size 0, a step from 3 goes to 6.
        while (target < axis.Count - 1 && axis.Size(target) == 0)
            ++target;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        target = current - 1;
        while (target > fixed && axis.Size(target) == 0)
            --target;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        // The last line shown whole becomes the first, so it stays in sight as a link between
        // pages. A line taller than the view still gives a step of 1.
        target = current + std::max(1, axis.LastFullVisible - current);
        break;
    case QAbstractSlider::SliderPageStepSub: {
        // As many lines as fit before the first one shown.
        const qint64 room = axis.Extent - axis.FixedBoundary;
        qint64 used = 0;
        int count = 0;
        for (int i = current - 1; i >= fixed && used + axis.Size(i) + axis.LineWidth <= room; --i) {
            used += axis.Size(i) + axis.LineWidth;
            ++count;
        }
        target = current - std::max(1, count);
        break;
    }
    case QAbstractSlider::SliderToMinimum:
        target = fixed;
        break;
    case QAbstractSlider::SliderToMaximum:
        target = largest;
        break;
    case QAbstractSlider::SliderMove:
        // Without thumb tracking the view waits for the release, which arrives as ThumbReleased.
        if (!grid_->HasOption(rmgoThumbTracking))
            return;
        [[fallthrough]];
    case ThumbReleased:
        target = int(qint64(bar->sliderPosition()) * (largest - fixed) / ScrollScale + fixed);
        break;
    default:
        return;
    }
    if (vertical)
        MoveTopLeft(topLeft_.X, target);
    else
        MoveTopLeft(target, topLeft_.Y);
    SetScrollPositions();
    // After this handler Qt sets the bar's value from its slider position, so the position must
    // already match the line reached, or the bar would jump away from it.
    bar->setSliderPosition(bar->value());
}

void TRMGridControl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // How far the grid can scroll depends on the viewport size, so the range and first cell are
    // settled before the text box is placed.
    UpdateScrollRange();
    if (editorMode_)
        UpdateEditor();
}

void TRMGridControl::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    UpdateScrollRange();
}

void TRMGridControl::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (grid_ == nullptr)
        return;
    const int delta = event->angleDelta().y();
    // OnMouseWheel takes the wheel over by returning true. Otherwise an event moves the current
    // row by one, whatever its delta, and stays off the fixed rows.
    if (delta == 0 || (OnMouseWheel && OnMouseWheel(delta)))
        return;
    if (delta < 0 && grid_->Row() < grid_->RowCount() - 1)
        grid_->SetRow(grid_->Row() + 1);
    else if (delta > 0 && grid_->Row() > grid_->FixedRows())
        grid_->SetRow(grid_->Row() - 1);
}

// --- what the model tells its view ----------------------------------------------------

QRect TRMGridControl::BoxOf(const TRMGridRect& cells) const
{
    const platform::TRect box = RMGridBoxRect(DrawInfo(), cells.Left, cells.Top, cells.Right, cells.Bottom);
    // One pixel is added at the right and bottom to take in the line beside the box. An empty box
    // gives an empty area, so nothing is repainted.
    return box.IsEmpty() ? QRect() : ToQRect(box).adjusted(0, 0, 1, 1);
}

void TRMGridControl::InvalidateCells(const TRMGridRect& cells)
{
    // Requests made while AutoDraw is off are lost, not saved up; InvalidateGrid repaints
    // regardless of it.
    if (grid_ == nullptr || !grid_->AutoDraw())
        return;
    viewport()->update(BoxOf(grid_->MergeClosed(cells)));
}

void TRMGridControl::InvalidateGrid()
{
    viewport()->update();
}

// Hiding stores the text while the indexes still name the cell being left. A box that is always
// shown stays, and UpdateEditor stores its text on reaching another cell.
void TRMGridControl::CurrentCellMoving()
{
    if (!grid_->HasOption(rmgoAlwaysShowEditor))
        HideEditor();
}

void TRMGridControl::RepaintDifference(const TRMGridRect& oldSelection, const TRMGridRect& newSelection)
{
    if (oldSelection == newSelection)
        return;
    // Cells in both selections cancel out. When columns 2 to 4 grow to 2 to 5, little more than
    // column 5 is repainted.
    QRegion region(BoxOf(oldSelection));
    region = region.xored(QRegion(BoxOf(newSelection)));
    viewport()->update(region);
}

void TRMGridControl::CurrentCellMoved(const TRMGridRect& oldSelection, bool show)
{
    // Scrolling comes first because the boxes below are measured from the new top-left cell.
    if (show)
        ScrollIntoView(grid_->Col(), grid_->Row());
    RepaintDifference(oldSelection, grid_->MergeClosed({grid_->Col(), grid_->Row(), grid_->Anchor().X, grid_->Anchor().Y}));
    // The current cell can lie in both selections, where the difference leaves it out, so it is
    // repainted on its own.
    viewport()->update(BoxOf(grid_->MergeClosed({grid_->Col(), grid_->Row(), grid_->Col(), grid_->Row()})));
}

void TRMGridControl::CellFocused()
{
    // The text box is brought to the new cell before OnClick runs, so the handler finds it in
    // place.
    UpdateEditor();
    if (OnClick)
        RunGuarded(OnClick);
}

void TRMGridControl::IndexMoved(bool rows, int from, int to)
{
    int& index = rows ? inplaceRow_ : inplaceCol_;
    // Keeps the box tied to the cell it was loaded from when lines move, so its text is not stored
    // elsewhere. A value of -1 means no cell is loaded.
    if (index >= 0)
        index = TRMGridEx::ShiftIndex(index, from, to);
}

// --- the editor ------------------------------------------------------------------------------

bool TRMGridControl::CanShowEditor() const
{
    if (grid_ == nullptr || !grid_->HasOption(rmgoEditing) || grid_->HasOption(rmgoRowSelect) || !editorMode_)
        return false;
    // Focus on the grid or in the text box will do, and an editor that is always shown needs
    // neither.
    if (!hasFocus() && !(editor_ != nullptr && editor_->hasFocus()) && !grid_->HasOption(rmgoAlwaysShowEditor))
        return false;
    const TRMCellInfo* cell = grid_->GetCellInfo(grid_->Col(), grid_->Row());
    return cell != nullptr && dynamic_cast<const TRMCustomMemoView*>(cell->View()) != nullptr;
}

void TRMGridControl::ShowEditor()
{
    if (grid_ == nullptr)
        return;
    // A current cell scrolled off to the left or above is replaced by the first one in view, so
    // editing starts where the user is looking.
    if (grid_->Col() < topLeft_.X || grid_->Row() < topLeft_.Y)
        grid_->SetCurrentCell(std::min(topLeft_.X, MaxTopLeft(false)), std::min(topLeft_.Y, MaxTopLeft(true)), true,
                              false);
    // Set after the move, since a move that hides the editor clears it, and before UpdateEditor,
    // which does nothing without it.
    editorMode_ = true;
    UpdateEditor();
}

// The typed character opens the editor and goes in at the caret, which for a freshly loaded cell
// is after the existing text.
void TRMGridControl::ShowEditorChar(const QString& text)
{
    ShowEditor();
    if (editor_ != nullptr && editor_->isVisible() && canEditModify_)
        editor_->insertPlainText(text);
}

void TRMGridControl::UpdateEditor()
{
    if (!CanShowEditor())
        return;
    if (editor_ == nullptr)
        editor_ = new TRMInplaceEdit(this);
    const TRMCellInfo* current = grid_->GetCellInfo(grid_->Col(), grid_->Row());
    // Compared by the cell's start, so moving inside a merged cell keeps the typed text. In one
    // covering columns 2 to 4, going from 2 to 3 loads nothing.
    if (inplaceCol_ != current->StartCol() || inplaceRow_ != current->StartRow()) {
        // The old text must be stored before the indexes change, because StoreEditorText finds its
        // cell through them.
        if (inplaceCol_ >= 0)
            StoreEditorText();
        inplaceCol_ = current->StartCol();
        inplaceRow_ = current->StartRow();
        editor_->LoadCellText();
    }
    const platform::TRect r = GetCellRect(*current);
    // Leaves two pixels free on each side: Left 10 and Right 60 give pixels 12 to 57.
    editor_->setGeometry(QRect(QPoint(r.Left + 2, r.Top + 2), QPoint(r.Right - 3, r.Bottom - 3)));
    editor_->show();
    // Focus is passed on just when the grid has it, so an editor that is always shown does not
    // take it from another control.
    if (hasFocus())
        editor_->setFocus();
}

void TRMGridControl::StoreEditorText()
{
    if (editor_ == nullptr || inplaceCol_ < 0 || grid_ == nullptr)
        return;
    TRMCellInfo* cell = grid_->Cells(inplaceCol_, inplaceRow_);
    if (cell == nullptr)
        return;
    // The text box breaks lines with a line feed alone. The carriage return is put back before
    // comparing, so a cell text using both is not taken for changed.
    const QString text = editor_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (text == cell->Text())
        return;
    // Called while the cell still has its old text; an exception from the handler leaves it that
    // way.
    if (OnBeforeChangeCell)
        OnBeforeChangeCell(grid_, cell);
    cell->SetText(text);
    grid_->InvalidateCell(inplaceCol_, inplaceRow_);
}

void TRMGridControl::HideEditor()
{
    // Cleared first, so the focus changes below cannot bring the box back through UpdateEditor.
    editorMode_ = false;
    if (editor_ == nullptr)
        return;
    // Asked before hiding, because a hidden widget loses the focus.
    const bool hadFocus = editor_->hasFocus();
    // A failed store is reported and the box is hidden all the same, losing the typed text.
    RunGuarded([this] { StoreEditorText(); });
    inplaceCol_ = -1;
    inplaceRow_ = -1;
    editor_->hide();
    if (hadFocus)
        setFocus();
}

// Unlike HideEditor this stores nothing, as it serves a grid being replaced or destroyed.
void TRMGridControl::FreeEditor()
{
    editorMode_ = false;
    inplaceCol_ = -1;
    inplaceRow_ = -1;
    delete editor_;
    editor_ = nullptr;
}

// Runs handlers and stores from inside Qt events, which exceptions must not leave. Exceptions not
// derived from std::exception still get through.
void TRMGridControl::RunGuarded(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& failure) {
        const auto* e = dynamic_cast<const platform::Exception*>(&failure);
        if (editor_ != nullptr && editor_->isVisible()) {
            // The box is given up before the message appears, so a focus change caused by the
            // message cannot try the same store again.
            editorMode_ = false;
            inplaceCol_ = -1;
            inplaceRow_ = -1;
            editor_->hide();
        }
        platform::MessageBox(e != nullptr ? e->Message() : QString::fromUtf8(failure.what()),
                             QApplication::applicationDisplayName(), platform::MB_OK | platform::MB_ICONERROR);
    }
}

// --- focus ------------------------------------------------------------------------------------

void TRMGridControl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (grid_ == nullptr)
        return;
    viewport()->update(BoxOf(grid_->MergeClosed({grid_->Col(), grid_->Row(), grid_->Anchor().X, grid_->Anchor().Y})));
    // A plain setFocus call carries OtherFocusReason. With the box already showing, such a call
    // leaves the focus on the grid and does not send it straight back to the box.
    if (event->reason() != Qt::OtherFocusReason || editor_ == nullptr || !editor_->isVisible())
        UpdateEditor();
}

void TRMGridControl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (grid_ == nullptr)
        return;
    if (grid_->AutoDraw())
        viewport()->update(
            BoxOf(grid_->MergeClosed({grid_->Col(), grid_->Row(), grid_->Anchor().X, grid_->Anchor().Y})));
    // Qt has already recorded the new focus widget here. Moving into the text box is part of
    // editing, while going anywhere else ends it and stores the text.
    QWidget* next = QApplication::focusWidget();
    if (editor_ != nullptr && next == editor_)
        return;
    if (!grid_->HasOption(rmgoAlwaysShowEditor))
        HideEditor();
}

bool TRMGridControl::focusNextPrevChild(bool next)
{
    // Tab moves between cells when the grid takes it.
    if (grid_ != nullptr && grid_->HasOption(rmgoTabs) && !grid_->HasOption(rmgoRowSelect))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

} // namespace zivurozuzidev
