/*
 * Models a spreadsheet in memory with application, workbook, sheet and range objects, then writes
 * it out as a BIFF8 workbook. The export drives the TfrxExcel wrapper, which turns coordinates and
 * grouped lists into ranges; a range holds a sheet pointer and a list of areas, and its setters
 * change the sheet's cells, merges and row heights. Cells refer to styles and number formats by
 * index into tables the workbook keeps. OpenExcel must come before the other wrapper calls that
 * touch the sheet. Saving must come last, because BuildWorkbook splits the one sheet into as many
 * file sheets as needed and empties its rows on the way.
 */
#include "vizadivive/exports/xls_automation.h"

#include "platform/office/biff8_writer.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/process.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace vizadivive {

namespace {

using platform::Variant;

// Rows, columns and manual row breaks that one sheet of the file may hold. Too many rows or breaks
// make BuildWorkbook start a further sheet, while columns past the last are left out.
constexpr int kMaxSheetRows = 65536;
constexpr int kMaxSheetColumns = 256;
constexpr int kMaxPageBreaks = 1026;
constexpr double kMaxRowHeight = 409;

// Grouped joins addresses with this character and Range splits them with it, so both must ask the
// same source or the joined text would not parse.
QChar ListSeparator()
{
    return platform::FormatSettings().ListSeparator;
}

// A text as the application takes it when typed: a plain number becomes the
// number; an apostrophe in front keeps the rest as text.
Variant TypedValue(const Variant& value)
{
    if (!value.IsString())
        return value;
    const QString text = value.AsString();
    // The text "'12" is stored as the text "12", while a bare "12" goes on to the number test and
    // becomes 12.
    if (text.startsWith(QLatin1Char('\'')))
        return Variant(text.mid(1));
    double number = 0;
    return frxIsPlainNumber(text, number) ? Variant(number) : value;
}

} // namespace

// Accepts "-3", "5.", ".5" and "1e5"; refuses an empty text, a lone sign or point, inner or
// leading spaces and thousands separators. When the form itself is refused, value is left
// untouched.
bool frxIsPlainNumber(const QString& text, double& value)
{
    // Sign, digits with an optional point (or a point and digits), an
    // optional exponent; a final line feed is let pass, as the end of a line
    // is the end of the text. Read by hand: every cell of a long sheet asks.
    const qsizetype n = text.size() > 0 && text.back() == QLatin1Char('\n') ? text.size() - 1 : text.size();
    qsizetype i = 0;
    const auto sign = [&] {
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
    };
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            ++i;
        return i - from;
    };
    sign();
    // Counts digits on both sides of the point together, so "5." and ".5" each have one and pass,
    // while "." and "-" have none and fail.
    qsizetype mantissa = digits();
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    const bool exponent = i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'));
    if (exponent) {
        ++i;
        sign();
        if (digits() == 0)
            return false;
    }
    // Anything left over after the number, such as the "kg" of "12kg", makes the whole text not a
    // number.
    if (i != n)
        return false;
    // Without an exponent a text of up to 40 characters is a finite number
    // far from the ends of the range: from_chars gives the correctly rounded
    // double, as toDouble does, without making a copy of the text first.
    if (!exponent && n <= 40) {
        // At most 40 characters get here, so the buffer cannot overflow, and the scan above has
        // let through just ASCII signs, digits and a point, so narrowing to char loses nothing.
        char digits[41];
        // from_chars takes a leading minus but not a plus, so the plus is skipped.
        qsizetype from = text[0] == QLatin1Char('+') ? 1 : 0;
        int length = 0;
        for (qsizetype k = from; k < n; ++k)
            digits[length++] = char(text[k].unicode());
        return std::from_chars(digits, digits + length, value).ec == std::errc();
    }
    // Texts with an exponent, or longer than 40 characters, can have the right form and still be
    // out of range: "1e999" is refused here.
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

// --- arrays ---

void TfrxExcelArray::Put(int row, int column, Variant value)
{
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        throw EfrxExcelError(QStringLiteral("数组下标越界"));
    // A row is a list of column and value pairs in order of arrival, so gaps cost nothing. Putting
    // to the same column twice adds a second pair instead of replacing the first.
    data_[std::size_t(row - 1)].emplace_back(column, std::move(value));
}

// --- ranges ---

template <typename F>
void TfrxExcelRange::ForEachCell(F&& apply) const
{
    if (sheet_ == nullptr)
        return;
    // CellRef creates the cells it is asked for, so a setter that goes through here fills the
    // sheet out to the range's far corner, even where no value is stored. Where areas overlap,
    // apply runs once per area on the shared cells.
    for (const QRect& area : areas_)
        for (int r = area.top(); r <= area.bottom(); ++r)
            for (int c = area.left(); c <= area.right(); ++c)
                apply(sheet_->CellRef(r, c));
}

void TfrxExcelRange::SetStyle(const QString& name) const
{
    if (sheet_ == nullptr)
        return;
    // The name is looked up once and before any cell is touched, so an unknown style throws with
    // the sheet unchanged.
    const int index = sheet_->workbook_.StyleIndex(name);
    if (index < 0)
        throw EfrxExcelError(QStringLiteral("没有名为“%1”的样式").arg(name));
    ForEachCell([index](TfrxExcelWorksheet::Cell& cell) { cell.style = index; });
}

// The index is not checked here. A negative one means no style; any other must be a place in the
// workbook's style table, because BuildWorkbook indexes the table with it directly.
void TfrxExcelRange::SetStyleIndex(int index) const
{
    ForEachCell([index](TfrxExcelWorksheet::Cell& cell) { cell.style = index; });
}

void TfrxExcelRange::SetMergeCells(bool merge) const
{
    if (sheet_ == nullptr)
        return;
    for (const QRect& area : areas_) {
        // A former merge that shares even one cell with the new area is dropped whole, which keeps
        // the areas added here from overlapping. With A1:B2 merged, merging B2:C3 leaves just
        // B2:C3. When merge is false this line is the whole job.
        std::erase_if(sheet_->merges_, [&area](const QRect& m) { return m.intersects(area); });
        // A single cell is not recorded as a merge, though asking for it still removes a merge
        // that covered it.
        if (merge && (area.width() > 1 || area.height() > 1))
            sheet_->merges_.push_back(area);
    }
}

void TfrxExcelRange::SetBorderLineStyle(int edge, int lineStyle) const
{
    if (sheet_ == nullptr)
        return;
    // One bit per side, as kept in Cell::borders: 1 left, 2 right, 4 top, 8 bottom. BuildWorkbook
    // and SetFrame read the same values.
    quint8 bit = 0;
    switch (edge) {
    case xlEdgeLeft: bit = 1; break;
    case xlEdgeRight: bit = 2; break;
    case xlEdgeTop: bit = 4; break;
    case xlEdgeBottom: bit = 8; break;
    default: throw EfrxExcelError(QStringLiteral("无效的边框编号 %1").arg(edge));
    }
    for (const QRect& area : areas_) {
        for (int r = area.top(); r <= area.bottom(); ++r) {
            for (int c = area.left(); c <= area.right(); ++c) {
                // The edge belongs to the area as a whole, not to each cell: the left edge of
                // B2:D4 marks B2, B3 and B4 alone. Cells off the edge are skipped before CellRef,
                // so they are not created.
                const bool onEdge = (bit == 1 && c == area.left()) || (bit == 2 && c == area.right())
                    || (bit == 4 && r == area.top()) || (bit == 8 && r == area.bottom());
                if (!onEdge)
                    continue;
                auto& cell = sheet_->CellRef(r, c);
                // A line style other than xlContinuous clears the side; the cell's other sides
                // keep their bits.
                cell.borders = lineStyle == xlContinuous ? quint8(cell.borders | bit) : quint8(cell.borders & ~bit);
            }
        }
    }
}

void TfrxExcelRange::SetNumberFormat(const QString& format) const
{
    if (sheet_ == nullptr)
        return;
    const int index = sheet_->workbook_.FormatIndex(format);
    ForEachCell([index](TfrxExcelWorksheet::Cell& cell) { cell.format = index; });
}

void TfrxExcelRange::SetRowHeight(double points) const
{
    if (sheet_ == nullptr)
        return;
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(points >= 0 && points <= kMaxRowHeight))
        throw EfrxExcelError(QStringLiteral("行高 %1 超出 0 到 409 磅").arg(points));
    for (const QRect& area : areas_) {
        // Heights are kept apart from the cells, so setting one creates no cells. Rows added on
        // the way get -1, which stands for the standard height.
        if (int(sheet_->rowHeights_.size()) < area.bottom())
            sheet_->rowHeights_.resize(std::size_t(area.bottom()), -1);
        for (int r = area.top(); r <= area.bottom(); ++r)
            sheet_->rowHeights_[std::size_t(r - 1)] = points;
    }
}

void TfrxExcelRange::SetWrapText(bool wrap) const
{
    if (sheet_ == nullptr)
        return;
    // The whole sheet is asked for: every cell that exists now or later.
    if (areas_.size() == 1 && areas_.front() == QRect(1, 1, kMaxSheetColumns, kMaxSheetRows)) {
        // Going cell by cell would create 65,536 x 256 = 16,777,216 cells. Instead the flag is
        // kept for CellRef, which applies it to cells created later, and just the cells that exist
        // are changed now.
        sheet_->wrapAll_ = wrap;
        for (auto& row : sheet_->rows_)
            for (auto& cell : row)
                cell.wrap = wrap;
        return;
    }
    ForEachCell([wrap](TfrxExcelWorksheet::Cell& cell) { cell.wrap = wrap; });
}

void TfrxExcelRange::SetValue(const TfrxExcelArray& values) const
{
    if (IsEmpty())
        return;
    // The values go into the first area alone; further areas of the range are not filled.
    const QRect& area = areas_.front();
    for (int r = 1; r <= values.Rows() && area.top() + r - 1 <= area.bottom(); ++r) {
        for (const auto& [c, value] : values.Row(r)) {
            // Array positions count from the area's top left corner, and what falls outside is
            // dropped. With B2:C3, the entry at row 1, column 2 lands in C2, and one at column 3
            // is ignored.
            if (area.left() + c - 1 > area.right())
                continue;
            sheet_->CellRef(area.top() + r - 1, area.left() + c - 1).value = TypedValue(value);
        }
    }
}

TfrxExcelPicture& TfrxExcelRange::PasteSpecial(platform::TwawPicture picture) const
{
    if (IsEmpty())
        throw EfrxExcelError(QStringLiteral("没有可粘贴到的单元格"));
    auto pasted = std::make_unique<TfrxExcelPicture>();
    pasted->Column = areas_.front().left();
    pasted->Row = areas_.front().top();
    // The factor is 72/96, pixels to points, and BuildWorkbook turns it back: 200 becomes 150 here
    // and 200 again there. The sizes are read before the picture is moved away below.
    pasted->Width = picture.Width * 0.75;
    pasted->Height = picture.Height * 0.75;
    pasted->Picture = std::move(picture);
    sheet_->pictures_.push_back(std::move(pasted));
    // The sheet owns the picture through a pointer, so this reference stays good while more
    // pictures are added.
    return *sheet_->pictures_.back();
}

// --- worksheets ---

void TfrxExcelWorksheet::SetCellValue(int row, int column, Variant value, bool quoted)
{
    if (row < 1 || column < 1)
        throw EfrxExcelError(QStringLiteral("数组下标越界"));
    // A quoted value is stored exactly as given, so the text "12" stays text; otherwise it is read
    // as if typed. The column has no upper check here, and cells past column 256 are left out when
    // the file is built.
    CellRef(row, column).value = quoted ? std::move(value) : TypedValue(value);
}

// Grows the sheet to reach the cell; row and column must be at least 1. Rows have their own
// lengths, as far as the last cell asked for. Use the reference before asking for further cells,
// since growing a row can move its cells in memory.
TfrxExcelWorksheet::Cell& TfrxExcelWorksheet::CellRef(int row, int column)
{
    if (int(rows_.size()) < row)
        rows_.resize(std::size_t(row));
    auto& cells = rows_[std::size_t(row - 1)];
    if (int(cells.size()) < column) {
        const std::size_t from = cells.size();
        cells.resize(std::size_t(column));
        // Cells that appear after the whole sheet was set to wrap must take the setting here, as
        // SetWrapText could not reach them.
        if (wrapAll_)
            for (std::size_t i = from; i < cells.size(); ++i)
                cells[i].wrap = true;
    }
    return cells[std::size_t(column - 1)];
}

// Looks a cell up without creating it; null means the position was never reached, which callers
// treat as an empty cell.
const TfrxExcelWorksheet::Cell* TfrxExcelWorksheet::CellAt(int row, int column) const
{
    if (row < 1 || row > int(rows_.size()))
        return nullptr;
    const auto& cells = rows_[std::size_t(row - 1)];
    return column >= 1 && column <= int(cells.size()) ? &cells[std::size_t(column - 1)] : nullptr;
}

// Returns -1 for a row whose height was not set, including rows past the end of the list; a set
// height of 0 is a real value, so callers test for >= 0.
double TfrxExcelWorksheet::RowHeight(int row) const
{
    return row >= 1 && row <= int(rowHeights_.size()) ? rowHeights_[std::size_t(row - 1)] : -1;
}

double TfrxExcelWorksheet::ColumnWidth(int column) const
{
    return column >= 1 && column <= int(columnWidths_.size()) ? columnWidths_[std::size_t(column - 1)] : -1;
}

QRect TfrxExcelWorksheet::ParseArea(const QString& address) const
{
    static const QRegularExpression cell(QStringLiteral("^\\$?([A-Z]{1,3})\\$?([0-9]{1,7})$"));
    const auto parse = [&address](const QString& text) {
        const QRegularExpressionMatch m = cell.match(text.trimmed().toUpper());
        if (!m.hasMatch())
            throw EfrxExcelError(QStringLiteral("无效的单元格地址“%1”").arg(address));
        int column = 0;
        // Letters count in base 26 with A as 1 and no zero: "BA" gives 2 * 26 + 1 = 53. Three
        // letters are let through, so the column may lie beyond the file's 256.
        for (QChar c : m.captured(1))
            column = column * 26 + (c.unicode() - 'A' + 1);
        const int row = m.captured(2).toInt();
        if (row < 1)
            throw EfrxExcelError(QStringLiteral("无效的单元格地址“%1”").arg(address));
        return QPoint(column, row);
    };
    const QStringList corners = address.split(QLatin1Char(':'));
    if (corners.size() > 2)
        throw EfrxExcelError(QStringLiteral("无效的单元格地址“%1”").arg(address));
    const QPoint a = parse(corners.front());
    const QPoint b = corners.size() == 2 ? parse(corners.back()) : a;
    // The corners may come in either order: "D7:B3" gives the same area as "B3:D7". A single
    // address gives an area of one cell.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

TfrxExcelRange TfrxExcelWorksheet::Range(const QString& addresses)
{
    std::vector<QRect> areas;
    // Areas stay separate and in order, so borders and merges apply to each by itself. One part
    // that does not parse throws, and no range is made at all.
    for (const QString& part : addresses.split(ListSeparator()))
        areas.push_back(ParseArea(part));
    return TfrxExcelRange(this, std::move(areas));
}

TfrxExcelRange TfrxExcelWorksheet::Range(const QString& first, const QString& last)
{
    const QRect a = ParseArea(first);
    const QRect b = ParseArea(last);
    // The result is the smallest rectangle holding both areas, so the two addresses may be in
    // either order and may be areas themselves.
    return TfrxExcelRange(this, {a.united(b)});
}

TfrxExcelRange TfrxExcelWorksheet::Cells()
{
    // SetWrapText recognises exactly this area and avoids walking it. Setters that go through
    // ForEachCell would create every cell of the grid.
    return TfrxExcelRange(this, {QRect(1, 1, kMaxSheetColumns, kMaxSheetRows)});
}

void TfrxExcelWorksheet::SetColumnWidth(int column, double characters)
{
    if (column < 1 || !(characters >= 0 && characters <= 255))
        throw EfrxExcelError(QStringLiteral("列宽 %1 超出 0 到 255").arg(characters));
    // Skipped columns get -1, meaning the standard width, which differs from a set width of 0.
    if (int(columnWidths_.size()) < column)
        columnWidths_.resize(std::size_t(column), -1);
    columnWidths_[std::size_t(column - 1)] = characters;
}

void TfrxExcelWorksheet::SetRowPageBreak(int row, int pageBreak)
{
    if (row < 1)
        throw EfrxExcelError(QStringLiteral("无效的行号 %1").arg(row));
    // The row given is the one that begins the new page. A value other than xlPageBreakManual
    // takes the break away, and taking away one that is not there does nothing.
    if (pageBreak == xlPageBreakManual)
        pageBreaks_.insert(row);
    else
        pageBreaks_.erase(row);
}

TfrxExcelPicture& TfrxExcelWorksheet::Pictures(int index)
{
    if (index < 1 || index > int(pictures_.size()))
        throw EfrxExcelError(QStringLiteral("没有第 %1 个图片").arg(index));
    return *pictures_[std::size_t(index - 1)];
}

// --- workbooks ---

TfrxExcelWorkbook::TfrxExcelWorkbook() : sheet_(std::make_unique<TfrxExcelWorksheet>(*this)) {}

TfrxExcelWorkbook::~TfrxExcelWorkbook() = default;

TfrxExcelStyle& TfrxExcelWorkbook::AddStyle(const QString& name)
{
    if (styleIndex_.contains(name))
        throw EfrxExcelError(QStringLiteral("样式“%1”已存在").arg(name));
    // The index is the table's size before the style is added, so the name must be recorded first.
    // Cells keep the index and the style is read when the file is built, so changes made through
    // the returned reference reach cells already styled.
    styleIndex_.insert(name, int(styles_.size()));
    styles_.emplace_back();
    return styles_.back();
}

int TfrxExcelWorkbook::StyleIndex(const QString& name) const
{
    return styleIndex_.value(name, -1);
}

int TfrxExcelWorkbook::FormatIndex(const QString& format)
{
    // Equal format texts share one index, which lets cells with the same format also share their
    // cell format in the file.
    if (const auto it = formatIndex_.constFind(format); it != formatIndex_.cend())
        return *it;
    formatIndex_.insert(format, int(formats_.size()));
    formats_ << format;
    return int(formats_.size()) - 1;
}

namespace {

using platform::TwawXLSHorizontalAlignmentType;
using platform::TwawXLSVerticalAlignmentType;

// Constants without a case of their own fall back to general alignment, where the application
// aligns by the kind of value.
TwawXLSHorizontalAlignmentType HorizontalOf(int constant)
{
    switch (constant) {
    case xlLeft: return TwawXLSHorizontalAlignmentType::wawxlHAlignLeft;
    case xlRight: return TwawXLSHorizontalAlignmentType::wawxlHAlignRight;
    case xlCenter: return TwawXLSHorizontalAlignmentType::wawxlHAlignCenter;
    case xlJustify: return TwawXLSHorizontalAlignmentType::wawxlHAlignJustify;
    default: return TwawXLSHorizontalAlignmentType::wawxlHAlignGeneral;
    }
}

TwawXLSVerticalAlignmentType VerticalOf(int constant)
{
    switch (constant) {
    case xlTop: return TwawXLSVerticalAlignmentType::wawxlVAlignTop;
    case xlCenter: return TwawXLSVerticalAlignmentType::wawxlVAlignCenter;
    case xlJustify: return TwawXLSVerticalAlignmentType::wawxlVAlignJustify;
    default: return TwawXLSVerticalAlignmentType::wawxlVAlignBottom;
    }
}

// The file's rotation code: counter-clockwise degrees as they are,
// clockwise ones from 91 on.
quint8 RotationCode(int degrees)
{
    // Angles beyond a quarter turn are clamped first. Then 30 stays 30, while -45 becomes 90 + 45
    // = 135 and -90 becomes 180.
    degrees = std::clamp(degrees, -90, 90);
    return quint8(degrees >= 0 ? degrees : 90 - degrees);
}

// Where a picture's corner falls: the cell and the offset inside it, in
// units of the cell's size (1,024 across, 256 down).
struct Corner {
    int cell;
    int offset;
};

// Walks from firstCell, taking off the size of each cell passed until the position falls inside
// one. With cells 64 wide and 1,024 units, position 100 passes the first cell, leaving 36 of 64,
// so the offset is 576. Cell numbers are 0-based and limit is one past the last.
Corner Locate(double position, int firstCell, int limit, int units, const std::function<double(int)>& cellSize)
{
    int cell = firstCell;
    // The walk halts at the last cell allowed, and also at a cell of zero size, which then gets
    // offset 0.
    while (cell + 1 < limit && position >= cellSize(cell) && cellSize(cell) > 0) {
        position -= cellSize(cell);
        ++cell;
    }
    const double size = cellSize(cell);
    // The clamp holds a position past the last cell at that cell's far edge. A full 1.0 would give
    // 1,024, one more than the largest offset, hence the min in the return.
    const int offset = size > 0 ? int(std::lround(std::clamp(position / size, 0.0, 1.0) * units)) : 0;
    return {cell, std::min(offset, units - 1)};
}

} // namespace

std::unique_ptr<platform::TwawXLSWorkbook> TfrxExcelWorkbook::ToWorkbook()
{
    // Without a writer the ranges stay in the returned workbook instead of being streamed out.
    return BuildWorkbook(nullptr);
}

std::unique_ptr<platform::TwawXLSWorkbook> TfrxExcelWorkbook::BuildWorkbook(platform::TwawExcelWriter* writer)
{
    using namespace platform;
    TfrxExcelWorksheet& sheet = *sheet_;
    auto book = std::make_unique<TwawXLSWorkbook>();

    // The last row to write is the furthest one that has cells, a merge or the top of a picture.
    // Row heights and page breaks do not extend it, and an empty sheet still counts as one row.
    int lastRow = int(sheet.rows_.size());
    for (const QRect& m : sheet.merges_)
        lastRow = std::max(lastRow, m.bottom());
    for (const auto& p : sheet.pictures_)
        lastRow = std::max(lastRow, p->Row);
    lastRow = std::max(lastRow, 1);

    // Where each sheet of the file begins (1-based rows of this sheet).
    std::vector<int> starts{1};
    {
        // Rows where a sheet may be split without cutting through a page: the starts of pages and
        // the manual breaks.
        std::set<int> candidates(sheet.PageStarts.begin(), sheet.PageStarts.end());
        candidates.insert(sheet.pageBreaks_.begin(), sheet.pageBreaks_.end());
        const auto breaksBetween = [&sheet](int from, int to) {
            // Counts the breaks strictly between the two rows, because a break on a sheet's first
            // row is not written. The end must lie after the beginning, or the iterators would be
            // the wrong way round for distance.
            return int(std::distance(sheet.pageBreaks_.upper_bound(from), sheet.pageBreaks_.lower_bound(to)));
        };
        int start = 1;
        while (true) {
            // The first row that no longer fits on a sheet beginning at start: 65,537 for the
            // first sheet.
            const int limit = start + kMaxSheetRows;
            if (lastRow < limit && breaksBetween(start, lastRow + 1) <= kMaxPageBreaks)
                break;
            int next = -1;
            // Keeps the furthest candidate that still fits, so sheets are filled as far as whole
            // pages allow. With candidates 60,000 and 66,000 the first sheet ends at row 59,999
            // and the next begins at 60,000.
            for (auto it = candidates.upper_bound(start); it != candidates.end() && *it <= limit; ++it) {
                if (breaksBetween(start, *it) > kMaxPageBreaks)
                    break;
                next = *it;
            }
            // With no candidate in reach the split falls on the row limit itself: 70,000 rows
            // without page starts give sheets beginning at 1 and 65,537.
            if (next < 0)
                next = std::min(limit, lastRow + 1);
            if (next > lastRow)
                break;
            starts.push_back(next);
            start = next;
        }
    }

    // Column widths in 1/256 of a character, the same on every sheet.
    std::vector<std::pair<int, int>> columns;
    // Columns with no set width are left out and so keep the file's standard one. A width of 10.5
    // characters becomes 2,688, and column numbers change from 1-based to 0-based.
    for (int c = 1; c <= std::min(int(sheet.columnWidths_.size()), kMaxSheetColumns); ++c)
        if (const double w = sheet.columnWidths_[std::size_t(c - 1)]; w >= 0)
            columns.emplace_back(c - 1, int(std::lround(w * 256)));
    // Takes a 0-based column, unlike ColumnWidth, and counts an unset one as 9 characters wide so
    // that pictures can be placed over it.
    const auto columnPixels = [&sheet](int column) {
        const double w = sheet.ColumnWidth(column + 1);
        return (w >= 0 ? w : 9.0) * kWorkbookCharPixelWidth;
    };

    // Kept across all sheets of the file, so cells formatted alike on different sheets share one
    // cell format too.
    QHash<quint64, int> cellFormats;
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const int first = starts[s];
        const int last = s + 1 < starts.size() ? starts[s + 1] - 1 : lastRow;
        TwawXLSWorksheet& out = book->AddSheet();
        out.DisplayGridLines = DisplayGridlines;
        out.PageSetup.Orientation = sheet.Orientation == xlLandscape ? TwawXLSOrientationType::wawxlLandscape
                                                                     : TwawXLSOrientationType::wawxlPortrait;
        // Margins are held in points and go out in inches: 36 becomes 0.5.
        out.PageSetup.LeftMargin = sheet.LeftMargin / 72;
        out.PageSetup.RightMargin = sheet.RightMargin / 72;
        out.PageSetup.TopMargin = sheet.TopMargin / 72;
        out.PageSetup.BottomMargin = sheet.BottomMargin / 72;
        for (const auto& [index, width] : columns)
            out.GetCol(index).SetWidth(width);
        for (int r = first; r <= last; ++r) {
            // Heights go out in twentieths of a point, so 12.75 becomes 255; rows without a set
            // height are passed over.
            const double h = sheet.RowHeight(r);
            if (h >= 0)
                out.GetRow(r - first).SetHeight(int(std::lround(h * 20)));
        }
        // A break on the sheet's first row is not needed, as the sheet begins there anyway. Rows
        // are counted from this sheet's start: with first at 1, a break at row 51 is passed on as
        // 50.
        for (int row : sheet.pageBreaks_)
            if (row > first && row <= last)
                out.AddPageBreakAfterRow(row - first);

        // The borders come as a separate argument because a merged area gathers them from several
        // cells, while style, format, wrapping and value come from one.
        const auto formatRange = [this, &sheet](TwawXLSRange& range, const TfrxExcelWorksheet::Cell& cell,
                                                quint8 borders) {
            if (cell.style >= 0) {
                const TfrxExcelStyle& style = styles_[std::size_t(cell.style)];
                range.Font.SetName(style.FontName);
                range.Font.SetSize(style.FontSize);
                range.Font.SetColor(style.FontColor);
                range.Font.SetStyle(quint8((style.Bold ? fsBold : 0) | (style.Italic ? fsItalic : 0)
                                           | (style.Underline ? fsUnderline : 0)
                                           | (style.Strikethrough ? fsStrikeOut : 0)));
                if (style.HasInterior) {
                    range.FillPattern = TwawXLSFillPattern::wawfpSolid;
                    range.ForegroundFillPatternColor = style.InteriorColor;
                }
                range.HorizontalAlignment = HorizontalOf(style.HorizontalAlignment);
                range.VerticalAlignment = VerticalOf(style.VerticalAlignment);
                range.Rotation = RotationCode(style.Orientation);
            }
            if (cell.format >= 0)
                range.Format = formats_.at(cell.format);
            range.WrapText = cell.wrap;
            using BT = TwawXLSBorderType;
            const std::pair<quint8, BT> sides[] = {{1, BT::wawxlEdgeLeft},
                                                   {2, BT::wawxlEdgeRight},
                                                   {4, BT::wawxlEdgeTop},
                                                   {8, BT::wawxlEdgeBottom}};
            for (const auto& [bit, type] : sides)
                if (borders & bit)
                    range.Borders.SetAttributes(BorderBit(type), clBlack, TwawXLSLineStyleType::wawlsThin,
                                                TwawXLSWeightType::wawxlThin);
            range.SetValue(cell.value);
        };

        // A range of the sheet, or one the writer takes at once: the ranges
        // come by top row and never overlap, as the list would hold them.
        const auto put = [&](const QRect& place, const TfrxExcelWorksheet::Cell& cell, quint8 borders) {
            // GetRangeSp makes the range inside the workbook, to be written later; with a writer
            // the range is a temporary that is gone once its cells are handed over.
            if (writer == nullptr) {
                formatRange(out.GetRangeSp(place.left(), place.top(), place.right(), place.bottom()), cell, borders);
                return;
            }
            TwawXLSRange range(&out);
            range.SetPlace(place);
            // Cells formatted alike share their cell format, worked out once.
            const bool single = place.width() == 1 && place.height() == 1;
            // Packs all that decides the format into one number: style in bits 0 to 23, number
            // format in 24 to 47, wrapping in 48, borders in 49 to 52 and the single-cell mark in
            // 53. Adding 1 turns "none", held as -1, into 0. Another cell property that affects
            // formatting must get bits here too, or differing cells would share a format.
            const quint64 key = quint64(quint32(cell.style + 1)) | quint64(quint32(cell.format + 1)) << 24
                | quint64(cell.wrap ? 1 : 0) << 48 | quint64(borders & 0xF) << 49 | quint64(single ? 1 : 0) << 53;
            // Both indexes plus 1 must fit in 24 bits. Larger ones would run into the neighbouring
            // fields, so such cells skip the sharing and are formatted one at a time.
            const bool shared = cell.style < (1 << 23) && cell.format < (1 << 23);
            if (const auto it = cellFormats.constFind(key); shared && it != cellFormats.cend()) {
                // On a repeat just the value is filled in; the font, fill and borders of this
                // temporary range are not needed, as the stored cell format stands for them.
                range.SetValue(cell.value);
                writer->AddCells(int(s), range, *it);
                return;
            }
            formatRange(range, cell, borders);
            const int cellFormat = writer->CellFormat(range);
            if (shared)
                cellFormats.insert(key, cellFormat);
            writer->AddCells(int(s), range, cellFormat);
        };

        // Merged areas of this sheet by their top row, then every other cell
        // that holds something, row by row.
        std::map<int, std::vector<QRect>> mergesByRow;
        QSet<quint64> covered;
        for (const QRect& m : sheet.merges_) {
            // A merge belongs to the sheet that holds its top row.
            if (m.top() < first || m.top() > last || m.left() > kMaxSheetColumns)
                continue;
            // A merge that crosses into the next sheet is cut at this sheet's last row, and its
            // remaining rows are written there as ordinary cells. It is cut at column 256
            // likewise.
            const QRect clipped(m.topLeft(), QPoint(std::min(m.right(), kMaxSheetColumns), std::min(m.bottom(), last)));
            mergesByRow[clipped.top()].push_back(clipped);
            for (int r = clipped.top(); r <= clipped.bottom(); ++r)
                for (int c = clipped.left(); c <= clipped.right(); ++c)
                    covered.insert(quint64(r) << 16 | quint64(c));
        }
        static const TfrxExcelWorksheet::Cell kEmpty;
        for (int r = first; r <= last; ++r) {
            if (const auto it = mergesByRow.find(r); it != mergesByRow.end()) {
                for (const QRect& m : it->second) {
                    // The top left cell gives the merged area its value and style; if it was never
                    // created, an empty cell stands in so that the merge and its borders are still
                    // written.
                    const TfrxExcelWorksheet::Cell* topLeft = sheet.CellAt(m.top(), m.left());
                    // The area's outer edges come from the cells along them.
                    const auto edge = [&sheet](int row, int column, quint8 bit) {
                        const TfrxExcelWorksheet::Cell* c = sheet.CellAt(row, column);
                        return c != nullptr ? quint8(c->borders & bit) : quint8(0);
                    };
                    // One corner cell speaks for each side: top left for the left and top edges,
                    // top right for the right, bottom left for the bottom. The bottom row is still
                    // there to read, since rows are emptied only as the loop passes them.
                    const quint8 borders = quint8(edge(m.top(), m.left(), 1) | edge(m.top(), m.right(), 2)
                                                  | edge(m.top(), m.left(), 4) | edge(m.bottom(), m.left(), 8));
                    put(QRect(QPoint(m.left() - 1, m.top() - first), QPoint(m.right() - 1, m.bottom() - first)),
                        topLeft != nullptr ? *topLeft : kEmpty, borders);
                }
            }
            // Merges and pictures can reach below the last row that has cells.
            if (r > int(sheet.rows_.size()))
                continue;
            // Taken by mutable reference because the row is emptied after use. The swap with a new
            // vector gives its memory back, where clear() would keep the capacity.
            auto& cells = sheet.rows_[std::size_t(r - 1)];
            for (int c = 1; c <= std::min(int(cells.size()), kMaxSheetColumns); ++c) {
                const TfrxExcelWorksheet::Cell& cell = cells[std::size_t(c - 1)];
                // Wrapping alone does not count as content; otherwise a sheet set to wrap
                // throughout would write every cell ever created. A cell with a style but no value
                // is written, so its fill shows.
                if (cell.style < 0 && cell.format < 0 && cell.borders == 0 && cell.value.IsEmpty())
                    continue;
                // The covered cells' own values and styles are not written; the merge has already
                // gone out as one range.
                if (covered.contains(quint64(r) << 16 | quint64(c)))
                    continue;
                put(QRect(c - 1, r - first, 1, 1), cell, cell.borders);
            }
            // Merged areas read only their own rows, from their top row on:
            // this row is not read again.
            std::vector<TfrxExcelWorksheet::Cell>().swap(cells);
        }

        // Takes a 0-based row of this sheet and gives pixels; an unset row counts as 14.25 points,
        // which is 19 pixels.
        const auto rowPixels = [&sheet, first](int row) {
            const double h = sheet.RowHeight(row + first);
            return (h >= 0 ? h : 14.25) * 96 / 72;
        };
        for (const auto& p : sheet.pictures_) {
            // A picture goes to the sheet that holds its anchor row, and one anchored past column
            // 256 is left out.
            if (p->Row < first || p->Row > last || p->Column > kMaxSheetColumns)
                continue;
            const int col0 = p->Column - 1;
            const int row0 = p->Row - first;
            const double x = p->Left * 96 / 72;
            const double y = p->Top * 96 / 72;
            // The lower corner is searched no further than this sheet's last row, so a picture
            // hanging over the end is shortened to fit.
            const int rowLimit = last - first + 1;
            const Corner left = Locate(x, col0, kMaxSheetColumns, 1024, columnPixels);
            const Corner top = Locate(y, row0, rowLimit, 256, rowPixels);
            // The far corner is measured from the same anchor cell as the near one, so it includes
            // the picture's own offset and not just its width.
            const Corner right = Locate(x + p->Width * 96 / 72, col0, kMaxSheetColumns, 1024, columnPixels);
            const Corner bottom = Locate(y + p->Height * 96 / 72, row0, rowLimit, 256, rowPixels);
            out.AddImageWithOffsets(left.cell, left.offset, top.cell, top.offset, right.cell, right.offset, bottom.cell,
                                    bottom.offset, p->Picture);
        }
    }
    return book;
}

void TfrxExcelWorkbook::SaveAs(platform::TStream& out, int fileFormat)
{
    if (fileFormat != xlWorkbookNormal)
        throw EfrxExcelError(QStringLiteral("不支持的文件格式 %1").arg(fileFormat));
    // The writer takes the cells as they are made: neither the sheet's
    // cells nor the file's ranges are held whole beside the other.
    platform::TwawExcelWriter writer;
    // The writer must be ready before the build, which hands it cells as it goes. The workbook
    // that comes back carries the sheets' settings, columns, row heights, breaks and pictures, and
    // is joined with those cells in the last step.
    writer.StartCells(0);
    const std::unique_ptr<platform::TwawXLSWorkbook> book = BuildWorkbook(&writer);
    platform::GiveBackFreedHeapPages();
    writer.SaveCellsToStream(*book, out);
}

// --- application ---

TfrxExcelWorkbook& TfrxExcelApplication::AddWorkbook()
{
    // Replaces the workbook held before, which is destroyed, so pointers to it or to its sheet
    // must not be used after this call.
    workbook_ = std::make_unique<TfrxExcelWorkbook>();
    return *workbook_;
}

// --- the export's wrapper ---

void TfrxExcel::OpenExcel()
{
    try {
        Excel = std::make_unique<TfrxExcelApplication>();
        Excel->ScreenUpdating = false;
        Excel->DisplayAlerts = false;
        // These two pointers are borrowed: the application object owns the workbook, and through
        // it the sheet, so they last only as long as Excel does.
        WorkBook = &Excel->AddWorkbook();
        WorkSheet = &WorkBook->Worksheet();
        IsOpened = true;
    } catch (...) {
        IsOpened = false;
        throw;
    }
}

void TfrxExcel::SetVisible(bool value)
{
    IsVisible = value;
    // Before opening there is no application object to tell, so the wish is merely noted.
    if (IsOpened)
        Excel->Visible = value;
}

void TfrxExcel::SetPageMargin(double left, double right, double top, double bottom, bool landscape)
{
    WorkSheet->LeftMargin = left;
    WorkSheet->RightMargin = right;
    WorkSheet->TopMargin = top;
    WorkSheet->BottomMargin = bottom;
    WorkSheet->Orientation = landscape ? xlLandscape : xlPortrait;
}

void TfrxExcel::SetColSize(int column, double size)
{
    // Sizes of zero or less and columns past 256 are ignored. A size such as 255.5 passes this
    // test but is over the sheet's own limit, which is the refusal caught below.
    if (size > 0 && size < 256 && column <= kMaxSheetColumns) {
        try {
            WorkSheet->SetColumnWidth(column, size);
        } catch (const EfrxExcelError&) {
            // A width the sheet refuses leaves the standard width.
        }
    }
}

void TfrxExcel::SetRowSize(int row, double size)
{
    // Heights over 409 are cut to 409 so that the sheet does not refuse them. One cell in column A
    // is enough to name the row, which must be at least 1 for the address to parse.
    if (size > 0)
        WorkSheet->Range(CellAddress(1, row)).SetRowHeight(std::min(size, kMaxRowHeight));
}

void TfrxExcel::SetRange(int x, int y, int dx, int dy)
{
    if (x > kMaxSheetColumns)
        x = kMaxSheetColumns;
    // Trims the width to the last column: x = 255 with dx = 4 would end at 258, so dx becomes 2.
    if (x + dx - 1 > kMaxSheetColumns)
        dx = kMaxSheetColumns - x + 1;
    if (dx > 0 && dy > 0) {
        try {
            // MergeCells and SetCellFrame work on this range until the next successful call.
            Range = WorkSheet->Range(CellAddress(x, y), CellAddress(x + dx - 1, y + dy - 1));
        } catch (const EfrxExcelError&) {
            // The previous range stays current.
        }
    }
}

void TfrxExcel::MergeCells()
{
    Range.SetMergeCells(true);
}

void TfrxExcel::SetCellFrame(quint8 sides)
{
    SetFrame(Range, sides);
}

// Adds the sides whose bits are set, around each area of the range; sides whose bits are clear
// keep whatever border they have.
void TfrxExcel::SetFrame(const TfrxExcelRange& range, quint8 sides)
{
    if (sides & 1)
        range.SetBorderLineStyle(xlEdgeLeft, xlContinuous);
    if (sides & 2)
        range.SetBorderLineStyle(xlEdgeRight, xlContinuous);
    if (sides & 4)
        range.SetBorderLineStyle(xlEdgeTop, xlContinuous);
    if (sides & 8)
        range.SetBorderLineStyle(xlEdgeBottom, xlContinuous);
}

QString TfrxExcel::ColumnLetters(int column)
{
    QString letters;
    // There is no zero digit, hence the minus 1 on each round: 28 gives B with 1 left over, then
    // A, so "AB". Zero and negative columns come out as "A". ParseArea does the reverse.
    for (int n = std::max(column, 1); n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString TfrxExcel::CellAddress(int column, int row)
{
    return ColumnLetters(column) + QString::number(row);
}

void TfrxExcel::Grouped(const QStringList& addresses, const std::function<void(const QString&)>& apply)
{
    QString group;
    for (const QString& address : addresses) {
        // The 1 is the separator: a group of 250 characters and an address of 5 would make 256, so
        // the group is applied first. An address too long by itself still goes out alone.
        if (!group.isEmpty() && group.size() + 1 + address.size() > 255) {
            apply(group);
            group.clear();
        }
        if (!group.isEmpty())
            group += ListSeparator();
        group += address;
    }
    if (!group.isEmpty())
        apply(group);
}

namespace {

// The length of an area's A1 address ("B3", "B3:D7"), without making it.
int AreaAddressLength(const QRect& area)
{
    const auto cell = [](int column, int row) {
        int length = 0;
        for (int n = std::max(column, 1); n > 0; n = (n - 1) / 26)
            ++length;
        for (int n = std::max(row, 1); n > 0; n /= 10)
            ++length;
        return length;
    };
    // "B3:D7" gives 2 + 1 + 2 = 5. The count must agree with what CellAddress would produce, or
    // groups would be cut at other places than the joined addresses would be.
    const int first = cell(area.left(), area.top());
    return area.width() > 1 || area.height() > 1 ? first + 1 + cell(area.right(), area.bottom()) : first;
}

} // namespace

void TfrxExcel::ApplyGroupedRanges(const std::vector<Entry>& list, GroupKind kind, const std::function<bool()>& stop)
{
    // What key means depends on kind: the number in the style name, so 3 is "S3"; the side bits
    // for borders; for merges it just separates groups.
    const auto apply = [this, kind](std::vector<QRect> areas, int key) {
        try {
            const TfrxExcelRange range(WorkSheet, std::move(areas));
            if (kind == gkStyles) {
                range.SetStyle(QStringLiteral("S") + QString::number(key));
            } else if (kind == gkBorders) {
                const quint8 sides = quint8(key);
                const std::pair<quint8, int> edges[] = {{1, xlEdgeLeft},
                                                        {2, xlEdgeRight},
                                                        {4, xlEdgeTop},
                                                        {8, xlEdgeBottom}};
                for (const auto& [bit, edge] : edges)
                    if (sides & bit)
                        range.SetBorderLineStyle(edge, xlContinuous);
            } else {
                range.SetMergeCells(true);
            }
        } catch (const EfrxExcelError&) {
            // One group the sheet refuses leaves the others.
        }
    };
    std::size_t i = 0;
    while (i < list.size()) {
        const int key = list[i].key;
        // The calls are those the joined addresses would make, at most 255
        // characters each; their areas reach the sheet as they are, without
        // being written out as addresses and read back.
        std::vector<QRect> group;
        int length = 0;
        // Only neighbours with the same key are joined, so a list sorted by key gives the fewest
        // calls.
        while (i < list.size() && list[i].key == key) {
            if (stop && stop())
                break;
            const int size = AreaAddressLength(list[i].area);
            if (!group.empty() && length + 1 + size > 255) {
                apply(std::move(group), key);
                // After the move the vector's content is unspecified, so it is cleared before
                // being filled again.
                group.clear();
                length = 0;
            }
            length += (group.empty() ? 0 : 1) + size;
            group.push_back(list[i].area);
            ++i;
        }
        // Entries gathered before a stop are still applied; the stop is asked again afterwards and
        // ends the work there.
        if (!group.empty())
            apply(std::move(group), key);
        if (stop && stop())
            return;
    }
}

void TfrxExcel::ApplyNumberFormats(const QStringList& list, const std::function<bool()>& stop)
{
    int i = 0;
    while (i < list.size()) {
        // An entry reads "format=address", split at the first '=': "0.00=B3" sets the format 0.00
        // on B3. The format itself therefore cannot contain that sign.
        const QString format = list[i].section(QLatin1Char('='), 0, 0);
        QStringList addresses;
        while (i < list.size() && list[i].section(QLatin1Char('='), 0, 0) == format) {
            if (stop && stop())
                break;
            addresses << list[i].section(QLatin1Char('='), 1);
            ++i;
        }
        Grouped(addresses, [this, &format](const QString& group) {
            try {
                // The whole group is parsed before any cell changes, so one address that does not
                // parse leaves the entire group without the format.
                WorkSheet->Range(group).SetNumberFormat(format);
            } catch (const EfrxExcelError&) {
            }
        });
        if (stop && stop())
            return;
    }
}

void TfrxExcel::ApplyRowHeights(const std::vector<std::pair<QString, double>>& groups, int rowCount, double common,
                                const std::function<bool()>& stop)
{
    // The common height goes on first and the exceptions overwrite it; the other way round it
    // would wipe them out. This call is outside the try blocks, so a common height beyond the
    // limits throws to the caller.
    WorkSheet->Range(QStringLiteral("A1:A") + QString::number(std::max(rowCount, 1))).SetRowHeight(common);
    std::size_t i = 0;
    while (i < groups.size()) {
        const double height = groups[i].second;
        QStringList addresses;
        while (i < groups.size() && groups[i].second == height) {
            if (stop && stop())
                break;
            // Rows that already have the common height need no second call, but i must still move
            // past them or the loop would not end.
            if (height != common)
                addresses << groups[i].first;
            ++i;
        }
        Grouped(addresses, [this, height](const QString& group) {
            try {
                WorkSheet->Range(group).SetRowHeight(height);
            } catch (const EfrxExcelError&) {
            }
        });
        if (stop && stop())
            return;
    }
}

} // namespace vizadivive
