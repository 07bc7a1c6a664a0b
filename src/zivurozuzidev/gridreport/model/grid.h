#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/gridreport/model/grid_cells.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The cell grid of a grid report page: its cells and merged ranges, column
// widths and row heights (thousandths of a millimetre, shown as screen
// pixels), the counts with their header column and row, generated names of
// the cells' objects, the grid stream and ".rxl" files, the structure
// operations (merging, splitting, rows, columns and blocks of cells) and the
// cell clipboard. The current cell, the selection's anchor and the options
// live here too, so structure operations and scripts work without a window.
//
// A grid shows on screen through a control that attaches itself as the
// grid's view: the grid tells it what to repaint, when the scroll range
// changed and where the rows and columns it keeps moved. Without one (every
// build, every script) nothing is shown and the grid behaves the same.
//
// Cells are addressed (column, row) from 0; column 0 and row 0 are the
// header strips. Every count change and operation keeps the grid under
// platform::MaxGridCells cells.
namespace zivurozuzidev {

class TRMReport;
class TRMReportPage;
class TRMView;

class ERMInvalidGridOperation : public platform::Exception {
public:
    using platform::Exception::Exception;
    const char* ClassName() const override { return "ERMInvalidGridOperation"; }
};

// The grid's three messages.
QString RMGridIndexOutOfRangeText();
QString RMGridTooManyDeletedText();
QString RMGridTooLargeText();
// What the user is told when a grid would pass the cells or lines one grid
// may have (platform/runtime/limits.h): the limit itself.
QString RMGridLimitText();

// A rectangle of cells: columns Left to Right, rows Top to Bottom, both
// ends included.
struct TRMGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TRMGridRect&, const TRMGridRect&) = default;
};

enum TRMGridOption : quint8 {
    rmgoFixedVertLine,
    rmgoFixedHorzLine,
    rmgoVertLine,
    rmgoHorzLine,
    rmgoRangeSelect,
    rmgoDrawFocusSelected,
    rmgoRowSizing,
    rmgoColSizing,
    rmgoRowMoving,
    rmgoColMoving,
    rmgoEditing,
    rmgoTabs,
    rmgoRowSelect,
    rmgoAlwaysShowEditor,
    rmgoThumbTracking,
};
// A set of TRMGridOption: bit k for option k.
using TRMGridOptions = quint16;
inline constexpr TRMGridOptions RMGridOption(TRMGridOption option)
{
    return TRMGridOptions(1u << option);
}

enum class TRMGridScrollBars : quint8 { ssNone, ssHorizontal, ssVertical, ssBoth };

// What a control showing the grid is told. Every call has a default that
// does nothing, so a view takes only what it shows.
class TRMGridView {
public:
    virtual ~TRMGridView() = default;
    // The look of these cells changed.
    virtual void InvalidateCells(const TRMGridRect& cells);
    virtual void InvalidateGrid();
    // Counts or sizes changed.
    virtual void UpdateScrollRange();
    // Col or Row was written: the editor follows the cell, OnClick runs.
    virtual void CellFocused();
    // The current cell is about to move: an open editor stores its text.
    virtual void CurrentCellMoving();
    // The current cell moved; oldSelection is the selection before. show:
    // the cell is to be scrolled into view.
    virtual void CurrentCellMoved(const TRMGridRect& oldSelection, bool show);
    // A structure operation moved row (column) from to to; an index the
    // control keeps follows as TRMGridEx::ShiftIndex says.
    virtual void IndexMoved(bool rows, int from, int to);
    // The first scrolled column and row shown and the client size; false
    // leaves the grid's own (the first client cell and its bounds).
    virtual bool ScreenState(platform::TPoint& topLeft, int& clientWidth, int& clientHeight) const;
    // The grid is being freed: the view shows it no longer.
    virtual void GridDestroyed();
};

using TRMAfterInsertRowEvent = std::function<void(TRMGridEx* grid, int row)>;
using TRMAfterDeleteRowEvent = std::function<void(TRMGridEx* grid, int row)>;
using TRMAfterChangeRowCountEvent = std::function<void(TRMGridEx* grid, int oldCount, int newCount)>;
// (column, row, canSelect initially true).
using TRMSelectCellEvent = std::function<void(TRMGridEx* grid, int col, int row, bool& canSelect)>;

class TRMGridEx : public TRMPersistent {
public:
    KELVORA_CLASS(TRMGridEx)
    // 10 columns by 6 rows with their header strips, default sizes 64 by
    // 24 screen pixels, the options of a new grid.
    explicit TRMGridEx(TRMReport* report = nullptr, TRMReportPage* page = nullptr);
    ~TRMGridEx() override;

    // From another grid only: counts, fixed colour, font, default and
    // client sizes in pixels and every client cell. Ranges of this grid
    // that the source's counts would cut are split first; where a range
    // beyond those counts keeps the counts from shrinking, the part beyond
    // stays as it was.
    void Assign(const platform::TPersistent* source) override;

    // --- cells
    // nullptr for a column or row at or beyond the count; a negative index
    // raises EListError as the lists do.
    TRMCellInfo* Cells(int col, int row) const;
    // The top-left cell of the range holding the cell (nullptr as Cells).
    TRMCellInfo* GetCellInfo(int col, int row) const;
    TRMGridRect Merges(int col, int row) const;
    bool IsMergedCell(int col, int row) const;
    // A cell's defaults for its place: empty text, frame lines shown, no
    // word break, centred, no fill in client cells (the title colour in the
    // headers), a range of its own, the grid's font. The object's kind and
    // name stay.
    void InitCell(TRMCellInfo& cell, int col, int row) const;
    TRMCells& CellList() { return *cells_; }

    // --- sizes: pixels at 96 per inch, stored as thousandths of a mm
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    qint32 mmColWidths(int index) const;
    void SetmmColWidths(int index, qint32 value);
    qint32 mmRowHeights(int index) const;
    void SetmmRowHeights(int index, qint32 value);
    int DefaultColWidth() const;
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int value);
    qint32 mmDefaultColWidth() const { return mmDefaultColWidth_; }
    qint32 mmDefaultRowHeight() const { return mmDefaultRowHeight_; }
    // Whether a width (height) was ever set since the last default.
    bool HasColWidths() const { return colWidths_.has_value(); }
    bool HasRowHeights() const { return rowHeights_.has_value(); }

    // --- counts, header strips included
    int ColCount() const { return colCount_; }
    // A value that would cut a merged range is refused without a word; one
    // below 1 becomes 1; more cells than the grid holds raise "Grid too
    // large for operation". New cells get their defaults and, unless a load
    // runs, generated names.
    void SetColCount(int value);
    int RowCount() const { return rowCount_; }
    // As SetColCount; OnAfterChangeRowCount runs before rows change.
    void SetRowCount(int value);
    int FixedCols() const { return fixedCols_; }
    // 0 to ColCount - 1, else "Grid index out of range".
    void SetFixedCols(int value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);

    // --- look
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value);
    platform::TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(platform::TColor value);
    platform::TColor TitleColor() const { return titleColor_; }
    platform::TColor HighLightTextColor() const { return highLightTextColor_; }
    platform::TColor ClientLineColor() const { return clientLineColor_; }
    platform::TColor FocusedFillColor() const { return focusedFillColor_; }
    int GridLineWidth() const { return gridLineWidth_; }
    platform::TFont* Font() const { return font_.get(); }
    void SetFont(platform::TFont* value);
    TRMGridOptions Options() const { return options_; }
    void SetOptions(TRMGridOptions value);
    bool HasOption(TRMGridOption option) const { return (options_ & RMGridOption(option)) != 0; }
    TRMGridScrollBars ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TRMGridScrollBars value) { scrollBars_ = value; }
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value);
    bool DrawPicture() const { return drawPicture_; }
    void SetDrawPicture(bool value);
    // Every count change repaints the whole grid.
    bool VirtualView = false;
    // The cell that shows the drop-down-field button, -1 when none;
    // InvalidateGrid clears it.
    int CurrentCol = -1;
    int CurrentRow = -1;

    // --- what the grid belongs to
    TRMReport* ParentReport() const { return parentReport_; }
    // Also attaches the report to the cells.
    void SetParentReport(TRMReport* report);
    TRMReportPage* ParentPage() const { return parentPage_; }
    void SetParentPage(TRMReportPage* page) { parentPage_ = page; }
    bool AutoCreateName() const { return autoCreateName_; }
    void SetAutoCreateName(bool value) { autoCreateName_ = value; }
    // Repaints are allowed; structure operations switch it off while they work.
    bool AutoDraw() const { return autoDraw_; }
    void SetAutoDraw(bool value) { autoDraw_ = value; }
    // Set while a load or an emptying runs: new cells get no names then.
    bool InLoadSaveMode() const { return inLoadSaveMode_; }
    void SetInLoadSaveMode(bool value) { inLoadSaveMode_ = value; }

    // --- bounds in screen pixels (what a grid without a control shows)
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int width, int height);

    // --- current cell and selection
    int Col() const { return current_.X; }
    int Row() const { return current_.Y; }
    // Moves the current cell there, the anchor with it; nothing when it is
    // there already.
    void SetCol(int value);
    void SetRow(int value);
    platform::TPoint Current() const { return current_; }
    platform::TPoint Anchor() const { return anchor_; }
    // A cell outside the grid raises "Grid index out of range"; OnSelectCell
    // may keep the current cell. With moveAnchor (or without
    // rmgoRangeSelect) the anchor goes to the far corner of the new cell's
    // range, so a range is selected whole.
    void SetCurrentCell(int col, int row, bool moveAnchor, bool show);
    // With rmgoRangeSelect the anchor moves there, else the current cell.
    void ExtendSelectionTo(int col, int row);
    // The rectangle of the current cell and the anchor, widened until no
    // merged range crosses it. A current cell strictly inside it moves to
    // its left column (top row), and the anchor takes the opposite corner.
    TRMGridRect Selection();
    // Current cell at the top-left, anchor at the bottom-right.
    void SetSelection(const TRMGridRect& value);
    // The smallest rectangle holding rect that no merged range crosses.
    TRMGridRect MergeClosed(const TRMGridRect& rect) const;
    // An index equal to from becomes to; one between them (ends included)
    // moves one place towards from; others stay.
    static int ShiftIndex(int index, int from, int to);

    // --- repainting through the view
    void InvalidateCell(int col, int row);
    void InvalidateRect(const TRMGridRect& cells);
    void InvalidateGrid();
    TRMGridView* View() const { return view_; }
    // Not owned; nullptr detaches.
    void SetView(TRMGridView* view) { view_ = view; }

    // --- names
    // Gives the object of every top-left cell without a name the object's
    // base name and the next number whose upper-case form no object of the
    // report (and no cell of this grid) has. Only with AutoCreateName.
    void CreateViewsName();

    // --- streams and files
    // The grid stream: version 2, the counts, the client sizes, then one
    // record per range. End positions inside are those of the stream.
    void SaveToStream(platform::TStream& stream);
    // Reads the whole grid before changing anything: a grid that does not
    // fit, sizes past the stream's end, a range outside the grid, not at
    // its record's cell or over cells read before, or an end position
    // inside its record raise ERMInvalidFileFormat and the grid stays as
    // it was.
    void LoadFromStream(platform::TStream& stream);
    // ".rxl" is added to a name without extension.
    void SaveToFile(const QString& fileName);
    // ".rxl" is tried when the name has no extension and no such file
    // exists; a missing file raises EFOpenError.
    void LoadFromFile(const QString& fileName);
    // Back to 2 by 2 empty cells (column 0 100 pixels wide), as a load starts.
    void ResetToEmpty();

    // --- structure
    // The rectangle becomes one range holding the first cell's object.
    void MergeCell(int firstCol, int firstRow, int endCol, int endRow);
    void MergeSelection();
    // Every merged cell of the rectangle becomes a cell of its own.
    void SplitCell(int firstCol, int firstRow, int endCol, int endRow);
    // Indexes outside their range are ignored; a row (column) inserted
    // inside a range lengthens it.
    void InsertRow(int row, bool createName);
    void InsertColumn(int col, bool createName);
    // The last client row (column) is never deleted.
    virtual void DeleteRow(int row, bool refresh);
    virtual void DeleteColumn(int col, bool refresh);
    // Empty a block by moving the cells of its rows (columns) to its right
    // (below it) further on. Refused with a message, the grid unchanged,
    // when a cell that would leave the grid holds text or a range.
    void InsertCellRight(const TRMGridRect& rect);
    void InsertCellDown(const TRMGridRect& rect);
    // Remove a block, the cells of its rows (columns) to its right (below
    // it) moving into its place.
    void DeleteCellRight(const TRMGridRect& rect);
    void DeleteCellDown(const TRMGridRect& rect);
    // Resets every cell of the rectangle (clamped to the client cells).
    void ClearCells(const TRMGridRect& rect);

    // --- the block stream and the cell clipboard
    // The block: its place and size, its column widths and row heights,
    // one record per range whose top-left cell lies in it; end positions
    // are counted from the block's first byte.
    void SaveBlockToStream(const TRMGridRect& rect, platform::TStream& stream);
    // Reads a whole block into the rectangle at rect's top-left; refused
    // as the grid stream is, before any cell changes.
    void LoadBlockFromStream(const TRMGridRect& rect, platform::TStream& stream);
    // Both give the block they put on the clipboard.
    QByteArray CopyCells(const TRMGridRect& rect);
    QByteArray CutCells(const TRMGridRect& rect);
    // Pastes the clipboard's block with its top-left at the cell, growing
    // the grid as needed. The whole block is checked first: a destination
    // that cuts a range, a grid that would grow too large or a damaged
    // block changes nothing (the last two raise).
    void PasteCells(platform::TPoint destination);
    // The block the clipboard holds, empty when it holds none; and the
    // paste of such a block, in which each cell's object read is handed to
    // check before any cell changes: check may change it, or raise to
    // refuse the whole paste.
    QByteArray ClipboardBlock() const;
    void PasteBlock(platform::TPoint destination, const QByteArray& bytes,
                    const std::function<void(TRMView&)>& check = {});
    bool CanCut() const { return true; }
    bool CanCopy() const { return true; }
    bool CanPaste() const;

    // --- events
    TRMAfterInsertRowEvent OnAfterInsertRow;
    TRMAfterDeleteRowEvent OnAfterDeleteRow;
    TRMAfterChangeRowCountEvent OnAfterChangeRowCount;
    TRMSelectCellEvent OnSelectCell;

    // The number tried next for a generated name.
    int SaveLastNameIndex() const { return saveLastNameIndex_; }

protected:
    // OnSelectCell's answer.
    virtual bool CanSelectCell(int col, int row);

private:
    // Records read, each a cell holding its object and its range in this
    // grid's cells, over the area they were read for.
    struct TParsedBlock {
        TRMGridRect area;
        int colOffset = 0;
        int rowOffset = 0;
        std::vector<qint32> widths;
        std::vector<qint32> heights;
        std::vector<std::unique_ptr<TRMCellInfo>> records;
    };
    void SetmmSize(bool rows, int index, qint32 value);
    qint32 mmSize(bool rows, int index) const;
    void SetCount(bool rows, int value);
    void MoveSize(bool rows, int from, int to);
    void ClampCurrent();
    void CollectNames(QSet<QString>& names) const;
    // The records of block.area, read in column order; the reader's ranges
    // are the stream's moved by the block's offsets.
    void ReadRecords(platform::TStream& stream, TParsedBlock& block);
    // A block stream read whole for the area from destination on.
    void ReadBlock(platform::TStream& stream, platform::TPoint destination, TParsedBlock& block);
    void ApplyBlock(TParsedBlock& block);
    // Each record's top-left cell takes its place; the range's other cells
    // copy it.
    void PlaceRecords(TParsedBlock& block);
    void SaveCellToStream(platform::TStream& stream, TRMCellInfo& cell);
    // The cells of from, written as a block and read back with their
    // top-left at to.
    void MoveBlock(const TRMGridRect& from, platform::TPoint to);
    // Splits the ranges that meet the row (column) line between the given
    // columns (rows) and reach beyond it upwards (leftwards) or downwards.
    void SplitAcross(bool alongRow, int line, int first, int last, bool before);
    void InsertLine(bool rows, int index, bool createName);
    void DeleteLine(bool rows, int index, bool refresh);
    // The client rectangle of a script's or editor's arguments, checked
    // and widened until no range crosses it.
    TRMGridRect CheckedRect(int firstCol, int firstRow, int endCol, int endRow) const;

    int saveLastNameIndex_ = 1;
    bool autoDraw_ = true;
    platform::TPoint anchor_;
    int colCount_ = 0;
    int rowCount_ = 0;
    std::optional<std::vector<qint32>> colWidths_;
    std::optional<std::vector<qint32>> rowHeights_;
    platform::TPoint current_;
    qint32 mmDefaultColWidth_ = 0;
    qint32 mmDefaultRowHeight_ = 0;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    platform::TColor fixedColor_ = platform::clBtnFace;
    int gridLineWidth_ = 1;
    TRMGridOptions options_ = 0x04FF;
    TRMGridScrollBars scrollBars_ = TRMGridScrollBars::ssBoth;
    bool defaultDrawing_ = true;
    std::unique_ptr<TRMCells> cells_;
    platform::TColor titleColor_ = platform::clBtnFace;
    platform::TColor highLightTextColor_ = platform::clWhite;
    platform::TColor clientLineColor_ = platform::clSilver;
    bool inLoadSaveMode_ = false;
    bool autoCreateName_ = true;
    platform::TColor focusedFillColor_ = 0xE7D7CE;
    bool drawPicture_ = false;
    TRMReport* parentReport_ = nullptr;
    TRMReportPage* parentPage_ = nullptr;
    platform::TColor color_ = platform::clWindow;
    std::unique_ptr<platform::TFont> font_;
    int width_ = 0;
    int height_ = 0;
    TRMGridView* view_ = nullptr;
};

} // namespace zivurozuzidev
