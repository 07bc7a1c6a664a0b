#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/variant.h"
#include "platform/office/workbook.h"

#include <QHash>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace platform {
class TStream;
class TwawExcelWriter;
} // namespace platform

// The spreadsheet the spreadsheet export fills. The export speaks to a
// spreadsheet application's object model: an application with a workbook,
// named styles, a worksheet whose ranges are given by A1 addresses (several
// areas joined by the list separator), borders by their edge numbers,
// alignments and orientations by the application's constants, values from a
// two-dimensional array, pictures pasted into a range. Here that model lives
// in process, in memory, and saving turns it into a workbook of the platform
// (workbook.h) written as a binary spreadsheet file. No clipboard and no
// other program take part.
namespace vizadivive {

// The application's answer to a call it cannot carry out.
class EfrxExcelError : public platform::Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EfrxExcelError"; }
};

// The application's constants the export uses.
enum : int {
    xlLeft = -4131,
    xlRight = -4152,
    xlCenter = -4108,
    xlJustify = -4130,
    xlTop = -4160,
    xlBottom = -4107,
    xlGeneral = 1,
    xlPageBreakManual = -4135,
    xlContinuous = 1,
    xlEdgeLeft = 7,
    xlEdgeTop = 8,
    xlEdgeBottom = 9,
    xlEdgeRight = 10,
    xlWorkbookNormal = -4143,
    xlPortrait = 1,
    xlLandscape = 2,
};

// Whether the text is a plain number as the sheet takes one when typed
// ("-12.5", ".5", "1e3"; no separators, signs only in front), and its value.
bool frxIsPlainNumber(const QString& text, double& value);

// A named style: what a cell takes when the style is applied.
struct TfrxExcelStyle {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    QString FontName = QStringLiteral("Arial");
    int FontSize = 10;
    // RGB values as colours are (red in the low byte).
    platform::TColor FontColor = platform::clBlack;
    bool HasInterior = false;
    platform::TColor InteriorColor = platform::clWhite;
    int HorizontalAlignment = xlGeneral;
    int VerticalAlignment = xlBottom;
    // Degrees, -90 to 90.
    int Orientation = 0;
};

// A picture pasted into the sheet: the cell it went to, its place inside
// that cell and its size, in points.
struct TfrxExcelPicture {
    int Column = 1;
    int Row = 1;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    platform::TwawPicture Picture;

    void IncrementLeft(double points) { Left += points; }
    void IncrementTop(double points) { Top += points; }
};

// A two-dimensional array of values with bounds 1 .. rows by 1 .. columns;
// an element never set is empty.
class TfrxExcelArray {
public:
    TfrxExcelArray(int rows, int columns) : rows_(std::max(0, rows)), columns_(std::max(0, columns)), data_(rows_) {}
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    void Put(int row, int column, platform::Variant value);
    // The row's set elements, by column, in the order they were put.
    const std::vector<std::pair<int, platform::Variant>>& Row(int row) const { return data_[std::size_t(row - 1)]; }

private:
    int rows_;
    int columns_;
    // Sparse rows: a report's grid is mostly empty cells.
    std::vector<std::vector<std::pair<int, platform::Variant>>> data_;
};

class TfrxExcelWorksheet;

// Some cells of a worksheet: one or more rectangular areas (1-based, as the
// sheet counts rows and columns).
class TfrxExcelRange {
public:
    TfrxExcelRange() = default;
    TfrxExcelRange(TfrxExcelWorksheet* sheet, std::vector<QRect> areas) : sheet_(sheet), areas_(std::move(areas)) {}

    bool IsEmpty() const { return sheet_ == nullptr || areas_.empty(); }
    const std::vector<QRect>& Areas() const { return areas_; }

    // Every cell takes the named style; EfrxExcelError for a name the
    // workbook does not have.
    void SetStyle(const QString& name) const;
    // The same by the style's index in the workbook.
    void SetStyleIndex(int index) const;
    // Each area becomes one merged cell.
    void SetMergeCells(bool merge) const;
    // Borders.Item(edge).LineStyle for edges 7 to 10: each area's outer edge.
    void SetBorderLineStyle(int edge, int lineStyle) const;
    void SetNumberFormat(const QString& format) const;
    // Every row of the areas; EfrxExcelError outside 0 to 409 points.
    void SetRowHeight(double points) const;
    void SetWrapText(bool wrap) const;
    // The array's elements go to the cells from the first area's top-left
    // cell on. A text beginning with an apostrophe is a text without it; any
    // other text that is a plain number is that number, as when typed; every
    // other text is text (a leading "=" makes no formula).
    void SetValue(const TfrxExcelArray& values) const;
    // Pastes a picture into the first area's top-left cell and returns it.
    TfrxExcelPicture& PasteSpecial(platform::TwawPicture picture) const;
    void Select() const {}

private:
    template <typename F>
    void ForEachCell(F&& apply) const;

    TfrxExcelWorksheet* sheet_ = nullptr;
    std::vector<QRect> areas_;
};

class TfrxExcelWorkbook;

class TfrxExcelWorksheet {
public:
    explicit TfrxExcelWorksheet(TfrxExcelWorkbook& workbook) : workbook_(workbook) {}

    // A1 addresses ("B3", "B3:D7"), areas joined by the list separator.
    // EfrxExcelError for an address that is no cell.
    TfrxExcelRange Range(const QString& addresses);
    TfrxExcelRange Range(const QString& first, const QString& last);
    TfrxExcelRange Cells();

    void SetColumnWidth(int column, double characters);
    // One cell's value as SetValue puts it; quoted keeps a text a text as an
    // apostrophe in front would, without the apostrophe being added first.
    void SetCellValue(int row, int column, platform::Variant value, bool quoted);
    void SetRowPageBreak(int row, int pageBreak);
    TfrxExcelPicture& Pictures(int index);
    int PicturesCount() const { return int(pictures_.size()); }

    // Page setup: margins in points, xlPortrait or xlLandscape.
    double LeftMargin = 0;
    double RightMargin = 0;
    double TopMargin = 0;
    double BottomMargin = 0;
    int Orientation = xlPortrait;
    // Rows (1-based) where report pages begin: a sheet too long for the file
    // format continues on a further sheet from one of them.
    std::vector<int> PageStarts;

    // Cells the sheet holds, for the ones who check it.
    struct Cell {
        int style = -1;
        int format = -1;
        // Edges with a line: left 1, right 2, top 4, bottom 8.
        quint8 borders = 0;
        bool wrap = false;
        platform::Variant value;
    };
    const Cell* CellAt(int row, int column) const;
    int UsedRows() const { return int(rows_.size()); }
    double RowHeight(int row) const;
    double ColumnWidth(int column) const;
    const std::vector<QRect>& Merges() const { return merges_; }
    const std::set<int>& PageBreaks() const { return pageBreaks_; }

private:
    friend class TfrxExcelRange;
    friend class TfrxExcelWorkbook;

    Cell& CellRef(int row, int column);
    QRect ParseArea(const QString& address) const;

    TfrxExcelWorkbook& workbook_;
    std::vector<std::vector<Cell>> rows_;
    std::vector<double> rowHeights_;
    std::vector<double> columnWidths_;
    std::vector<QRect> merges_;
    std::set<int> pageBreaks_;
    std::vector<std::unique_ptr<TfrxExcelPicture>> pictures_;
    // Cells.WrapText: cells made later wrap too.
    bool wrapAll_ = false;
};

class TfrxExcelWorkbook {
public:
    TfrxExcelWorkbook();
    ~TfrxExcelWorkbook();

    // Styles.Add: a new style of that name (EfrxExcelError when it exists).
    TfrxExcelStyle& AddStyle(const QString& name);
    int StyleIndex(const QString& name) const;
    int FormatIndex(const QString& format);

    TfrxExcelWorksheet& Worksheet() { return *sheet_; }
    // ActiveWindow.DisplayGridlines.
    bool DisplayGridlines = true;

    // SaveAs with the binary workbook format: the file's bytes go to out.
    // Rows beyond the format's 65,536 (or a sheet's 1,026 page breaks)
    // continue on a further sheet, from the last report page that still
    // fits; columns beyond 256 are left out.
    // The sheet's cells move into the file: the worksheet is left without
    // them.
    void SaveAs(platform::TStream& out, int fileFormat);
    // The platform workbook SaveAs writes. The cells move over: each row of
    // the worksheet is freed once it is in the platform workbook, so a long
    // sheet is not held twice over.
    std::unique_ptr<platform::TwawXLSWorkbook> ToWorkbook();

private:
    // ToWorkbook; with a writer, each cell goes to it as it is made instead
    // of staying in the workbook as a range, and the workbook keeps the rest.
    std::unique_ptr<platform::TwawXLSWorkbook> BuildWorkbook(platform::TwawExcelWriter* writer);

    friend class TfrxExcelRange;
    std::vector<TfrxExcelStyle> styles_;
    QHash<QString, int> styleIndex_;
    QStringList formats_;
    QHash<QString, int> formatIndex_;
    std::unique_ptr<TfrxExcelWorksheet> sheet_;
};

// The application as the export drives it: Workbooks.Add gives the one
// workbook, ScreenUpdating and DisplayAlerts are kept, Visible shows nothing
// (the export opens its file itself), Quit ends the session.
class TfrxExcelApplication {
public:
    TfrxExcelWorkbook& AddWorkbook();
    TfrxExcelWorkbook* ActiveWorkbook() const { return workbook_.get(); }
    void Quit() { workbook_.reset(); }

    bool ScreenUpdating = true;
    bool DisplayAlerts = true;
    bool Visible = false;

private:
    std::unique_ptr<TfrxExcelWorkbook> workbook_;
};

// The export's wrapper of the application: the calls the fill procedures
// make, with the limits the sheet sets.
class TfrxExcel {
public:
    TfrxExcel() = default;

    bool IsOpened = false;
    bool IsVisible = false;
    std::unique_ptr<TfrxExcelApplication> Excel;
    TfrxExcelWorkbook* WorkBook = nullptr;
    TfrxExcelWorksheet* WorkSheet = nullptr;
    TfrxExcelRange Range;

    void OpenExcel();
    void SetVisible(bool value);
    // Margins in points; orientation poLandscape or poPortrait.
    void SetPageMargin(double left, double right, double top, double bottom, bool landscape);
    void SetColSize(int column, double size);
    void SetRowSize(int row, double size);
    void SetRange(int x, int y, int dx, int dy);
    void MergeCells();
    // Sides: left 1, right 2, top 4, bottom 8.
    void SetCellFrame(quint8 sides);
    // The same sides around the areas of any range.
    static void SetFrame(const TfrxExcelRange& range, quint8 sides);

    // The grouped calls. Entries are areas of cells (1-based columns and
    // rows), each with a key; consecutive entries of one key are joined, as
    // their A1 addresses joined by the list separator would be, into calls
    // of at most 255 characters. stop is asked before each entry. An entry
    // keeps its area, not its address: a long sheet has an entry per cell.
    enum GroupKind { gkStyles, gkBorders, gkMerges };
    struct Entry {
        QRect area;
        int key;
    };
    void ApplyGroupedRanges(const std::vector<Entry>& list, GroupKind kind, const std::function<bool()>& stop);
    // Entries "format=address", in their order.
    void ApplyNumberFormats(const QStringList& list, const std::function<bool()>& stop);
    // Rows grouped by height: every row gets the common height at once, then
    // each group of other heights its own call.
    void ApplyRowHeights(const std::vector<std::pair<QString, double>>& groups, int rowCount, double common,
                         const std::function<bool()>& stop);

    // The column letters of a 1-based column and the A1 address of a cell.
    static QString ColumnLetters(int column);
    static QString CellAddress(int column, int row);

private:
    // Joins the addresses and calls apply for each text of at most 255 characters.
    static void Grouped(const QStringList& addresses, const std::function<void(const QString&)>& apply);
};

} // namespace vizadivive
