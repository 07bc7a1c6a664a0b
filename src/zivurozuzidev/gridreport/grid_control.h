#pragma once

#include "platform/graphics/canvas.h"
#include "platform/widgets/text_boxes.h"
#include "zivurozuzidev/gridreport/model/grid.h"
#include "zivurozuzidev/gridreport/model/grid_geometry.h"

#include <QAbstractScrollArea>
#include <QLine>
#include <QPlainTextEdit>
#include <functional>
#include <vector>

class QMimeData;
class QPainter;

// The grid on screen: a scroll area that shows one grid model as a
// spreadsheet (column letters and row numbers in the header strips, grid
// lines broken inside merged ranges, cells as text or drawn by their
// objects, selected cells coloured), scrolls it, lets the user select cells
// with mouse and keys, drag column and row borders in the headers, and type
// a cell's text into an editor laid over the cell.
//
// The model keeps the cells, sizes, current cell, anchor and options; the
// control keeps what only the screen has: the first scrolled column and
// row, the gesture under way, the editor. It attaches itself as the model's
// view, so the model tells it what to repaint. Painting never changes the
// model.
namespace zivurozuzidev {

// A report font as the grid's widgets show it: the face as the font table
// substitutes it, at the font's pixel height, with its styles.
QFont RMGridWidgetFont(const platform::TFont& font);

class TRMGridControl;

enum class TRMGridState : quint8 {
    rmgsNormal,
    rmgsSelecting,
    rmgsRowSizing,
    rmgsColSizing,
    rmgsRowMoving,
    rmgsColMoving,
    rmgsRowHeaderDblClick,
};

// The editor the control lays over the current cell: several lines, no
// frame, no horizontal scrolling, out of the tab chain. Keys that move
// between cells go to the control; typing is refused while the control
// refuses modification.
class TRMInplaceEdit : public platform::TPlainTextBox {
    Q_OBJECT
public:
    explicit TRMInplaceEdit(TRMGridControl* grid);
    TRMGridControl* Grid() const { return grid_; }
    TRMCellInfo* Cell() const { return cell_; }
    // Takes the text and font of the cell the control edits.
    void LoadCellText();
    // The text when editing began; Escape puts it back.
    QString TempText;
    // When the grid was last pressed, for telling a double-click.
    qint64 ClickTime = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    // A key the control handles instead; true when it took it.
    bool PassToGrid(QKeyEvent* event);
    TRMGridControl* grid_;
    TRMCellInfo* cell_ = nullptr;
};

class TRMGridControl : public QAbstractScrollArea, public TRMGridView {
    Q_OBJECT
public:
    explicit TRMGridControl(QWidget* parent = nullptr);
    ~TRMGridControl() override;

    // The grid shown; nullptr shows none. The control attaches itself as
    // the grid's view and detaches when it goes.
    void SetGrid(TRMGridEx* grid);
    TRMGridEx* Grid() const { return grid_; }

    // --- geometry
    TRMGridDrawInfo DrawInfo() const;
    platform::TRect GetCellRect(const TRMCellInfo& cell) const;
    // (-1, -1) outside every cell.
    platform::TPoint MouseCoord(int x, int y) const;
    platform::TPoint TopLeft() const { return topLeft_; }
    // Limited to the first client cell and the largest top-left cell.
    void MoveTopLeft(int col, int row);
    int ColOffset() const { return colOffset_; }
    // The left column (top row) at which the last column (row) is the last
    // one shown whole.
    int MaxTopLeft(bool rows) const;
    void ScrollIntoView(int col, int row);

    // --- painting
    // Paints the area of the client into painter, as the paint event does.
    void PaintArea(QPainter& painter, const QRect& area);

    // --- interaction state
    TRMGridState GridState() const { return gridState_; }
    bool HeaderClick() const { return headerClick_; }
    // A command that selects cells of its own (a paste) makes the last
    // press's header no longer the selection's origin.
    void ForgetHeaderClick() { headerClick_ = false; }
    bool RightClickRowHeader() const { return rightClickRowHeader_; }
    bool RightClickColHeader() const { return rightClickColHeader_; }
    int SizingIndex() const { return sizingIndex_; }
    int SizingPos() const { return sizingPos_; }

    // --- the in-place editor
    TRMInplaceEdit* InplaceEditor() const { return editor_; }
    bool EditorMode() const { return editorMode_; }
    int InplaceCol() const { return inplaceCol_; }
    int InplaceRow() const { return inplaceRow_; }
    bool CanEditModify() const { return canEditModify_; }
    void SetCanEditModify(bool value) { canEditModify_ = value; }
    bool CanShowEditor() const;
    // Opens the editor over the current cell; a character then goes to it.
    void ShowEditor();
    void ShowEditorChar(const QString& text);
    // Stores the editor's text into its cell and hides it.
    void HideEditor();
    // Leaves editor mode and frees the editor without storing its text.
    void FreeEditor();
    // Moves the editor over the current cell, loading the cell it edits.
    void UpdateEditor();

    // --- events
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnChange;
    std::function<void()> OnBeginSizingCell;
    std::function<void()> OnRowHeaderDblClick;
    // Published for the owner; no gesture raises it.
    std::function<void(int x, int y)> OnRowHeaderClick;
    std::function<void(TRMGridEx* grid, TRMCellInfo* cell)> OnBeforeChangeCell;
    std::function<void(int col, int row)> OnDropDownField;
    std::function<void(bool dropDown, int x, int y)> OnDropDownFieldClick;
    // The owner's mouse-down handler, run last in a press.
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)> OnMouseDown;
    // The owner's key-down handler, run first; setting key to 0 takes the key.
    std::function<void(int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    // True when the owner handled the wheel.
    std::function<bool(int delta)> OnMouseWheel;
    // Whether the owner takes what is dragged over the grid; without an
    // owner's handler nothing is taken.
    std::function<bool(const QMimeData& data)> OnDragOver;
    // What the owner took is dropped at a point of the cells' area.
    std::function<void(const QMimeData& data, int x, int y)> OnDragDrop;

    // --- what the model tells its view
    void InvalidateCells(const TRMGridRect& cells) override;
    void InvalidateGrid() override;
    void UpdateScrollRange() override;
    void CurrentCellMoving() override;
    void CurrentCellMoved(const TRMGridRect& oldSelection, bool show) override;
    void CellFocused() override;
    void IndexMoved(bool rows, int from, int to) override;
    bool ScreenState(platform::TPoint& topLeft, int& clientWidth, int& clientHeight) const override;
    void GridDestroyed() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TRMInplaceEdit;
    struct TPaintContext;

    // The press, move and release of one mouse gesture, from viewport
    // coordinates.
    void Press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, bool doubleClick);
    void Move(QPoint at);
    void Release(QPoint at);
    void ScrollStep(QPoint at);
    // The key handling of the grid; true when the key was used.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    bool HandleChar(const QString& text);
    void FocusCellAt(int col, int row, bool moveAnchor);
    void SelectWhole(bool row, int index);
    // A border under the mouse: sizing state and index.
    bool GetSizingState(QPoint at, TRMGridState& state, int& index, int& sizingPos, int& offset) const;
    void StoreEditorText();
    // Runs an owner's handler or a store: a failure shows its message and
    // leaves the grid usable.
    void RunGuarded(const std::function<void()>& run);
    void ScrollAction(bool vertical, int action);
    void SetScrollPositions();
    void PaintCells(TPaintContext& context, const QRect& rect, bool fixedCols, bool fixedRows,
                    platform::TColor background);
    void PaintCellContent(TPaintContext& context, TRMCellInfo& cell, int col, int row, const QRect& box,
                          bool selected);
    void PaintPicture(TPaintContext& context, TRMCellInfo& cell, const QRect& box, bool selected);
    void PaintGridLines(TPaintContext& context);
    void RepaintDifference(const TRMGridRect& oldSelection, const TRMGridRect& newSelection);
    QRect BoxOf(const TRMGridRect& cells) const;

    TRMGridEx* grid_ = nullptr;
    platform::TPoint topLeft_{1, 1};
    int colOffset_ = 0;
    TRMGridState gridState_ = TRMGridState::rmgsNormal;
    int sizingIndex_ = -1;
    int sizingPos_ = 0;
    int sizingOfs_ = 0;
    QPoint hitTest_;
    bool pressed_ = false;
    platform::TPoint pressedCell_{-1, -1};
    bool headerClick_ = false;
    bool rightClickRowHeader_ = false;
    bool rightClickColHeader_ = false;
    TRMInplaceEdit* editor_ = nullptr;
    bool editorMode_ = false;
    int inplaceCol_ = -1;
    int inplaceRow_ = -1;
    bool canEditModify_ = false;
    // The grid-line segments of one paint, kept for the next.
    std::vector<QLine> vertLines_;
    std::vector<QLine> horzLines_;
};

} // namespace zivurozuzidev
