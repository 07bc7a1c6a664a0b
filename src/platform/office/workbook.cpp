/*
 * Holds a workbook in memory and hands it to TwawExcelWriter to be saved. The workbook owns its
 * sheets, and a sheet keeps its rows, columns, ranges and images; rows, columns and ranges are
 * made on first request and returned by reference for the caller to fill. Row heights are stored
 * in 1/1440 inch and column widths in 1/256 character, with conversions in the accessors. A sheet
 * also tracks the box its rows, columns and ranges cover. GetRangeSp keeps the ranges sorted by
 * top row and free of overlap, and its own search relies on that order.
 */
#include "platform/office/workbook.h"

#include "platform/office/biff8_writer.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/metafile.h"

#include <QBuffer>
#include <QImage>

namespace platform {

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Rnd(double value)
{
    return int(RoundTiesToEven(value));
}

} // namespace

// --- borders ---

void TwawXLSBorders::SetAttributes(TwawXLSBorderTypes types, TColor color, TwawXLSLineStyleType lineStyle,
                                   TwawXLSWeightType weight)
{
    // Bit i of types selects borders_[i], so 5 (binary 101) changes borders 0 and 2. The others
    // keep their attributes.
    for (std::size_t i = 0; i < borders_.size(); ++i) {
        if ((types & (1u << i)) == 0)
            continue;
        borders_[i].Color = color;
        borders_[i].LineStyle = lineStyle;
        borders_[i].Weight = weight;
    }
}

// --- ranges ---

TwawXLSWorkbook* TwawXLSRange::Workbook() const
{
    return worksheet_ != nullptr ? worksheet_->Workbook() : nullptr;
}

void TwawXLSRange::SetValue(const Variant& value)
{
    if (value.IsString()) {
        QString text = value.AsString();
        // Only the pair CR LF becomes LF; a lone CR stays in the text.
        if (text.contains(QLatin1Char('\r')))
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        value_ = Variant(text);
    } else {
        value_ = value;
    }
}

TwawCellDataType TwawXLSRange::CellDataType() const
{
    // A formula decides the type whatever value is stored beside it.
    if (!Formula.isEmpty())
        return TwawCellDataType::wawcdtFormula;
    switch (value_.VarType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varByte:
    case varShortInt:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return TwawCellDataType::wawcdtNumber;
    // Every type not listed above, the empty value included, counts as a string, so a further
    // numeric type has to be added to the list.
    default: return TwawCellDataType::wawcdtString;
    }
}

// --- rows and columns ---

int TwawXLSRow::PixelHeight() const
{
    // The product is formed in 64 bits and the fraction is dropped, while SetPixelHeight rounds.
    return int(qint64(height_) * kWorkbookPixelsPerInch / 1440);
}

void TwawXLSRow::SetPixelHeight(int pixels)
{
    SetHeight(Rnd(pixels * 1440.0 / kWorkbookPixelsPerInch));
}

void TwawXLSRow::SetInchHeight(double inches)
{
    SetHeight(Rnd(inches * 1440));
}

void TwawXLSRow::SetExcelHeight(double points)
{
    // A point is 20 units, so 12.75 points are stored as 255.
    SetHeight(Rnd(points * 20));
}

int TwawXLSCol::PixelWidth() const
{
    // 2560 units are ten characters, which gives ten times kWorkbookCharPixelWidth pixels.
    return int(qint64(width_) * kWorkbookCharPixelWidth / 256);
}

double TwawXLSCol::InchWidth() const
{
    return double(kWorkbookCharPixelWidth) * width_ / (kWorkbookPixelsPerInch * 256.0);
}

double TwawXLSCol::ExcelWidth() const
{
    // Undoes SetExcelWidth. Up to one character the scale is 416 units per character; beyond that
    // it is 256 per character plus a fixed 160. Both parts give 1 at 416, and 2720 gives (2720 -
    // 160) / 256 = 10.
    return width_ <= 416 ? width_ / 416.0 : (width_ - 160) / 256.0;
}

void TwawXLSCol::SetPixelWidth(int pixels)
{
    SetWidth(Rnd(pixels * 256.0 / kWorkbookCharPixelWidth));
}

void TwawXLSCol::SetInchWidth(double inches)
{
    // Inches become pixels first, then characters, then 1/256 parts, with a single rounding at the
    // end.
    SetWidth(Rnd(inches * kWorkbookPixelsPerInch * 256.0 / kWorkbookCharPixelWidth));
}

void TwawXLSCol::SetExcelWidth(double characters)
{
    // 0.5 gives 208, 1 gives 416 and 10 gives 2560 + 160 = 2720.
    SetWidth(characters <= 1 ? Rnd(characters * 416) : Rnd(characters * 256) + 160);
}

// --- pictures ---

TwawPicture TwawPicture::FromGraphic(const TGraphic& graphic)
{
    TwawPicture picture;
    picture.Width = graphic.Width();
    picture.Height = graphic.Height();
    // An enhanced metafile keeps its own bytes and so stays scalable. Any other graphic, including
    // a metafile that is not enhanced, is rendered to pixels and stored as PNG.
    if (const auto* metafile = dynamic_cast<const TMetafile*>(&graphic); metafile != nullptr && metafile->Enhanced()) {
        picture.Type = Kind::Emf;
        picture.Data = metafile->SaveToBytes();
        return picture;
    }
    QBuffer buffer(&picture.Data);
    buffer.open(QIODevice::WriteOnly);
    graphic.ToImage().save(&buffer, "PNG");
    return picture;
}

// The CO members and the scale percentages keep their member defaults here.
TwawImage::TwawImage(int left, int top, int right, int bottom, TwawPicture picture)
    : Left(left), Top(top), Right(right), Bottom(bottom), Picture(std::move(picture))
{
}

TwawImage::TwawImage(int left, int leftCO, int top, int topCO, int right, int rightCO, int bottom, int bottomCO,
                     TwawPicture picture)
    : Left(left)
    , LeftCO(leftCO)
    , Top(top)
    , TopCO(topCO)
    , Right(right)
    , RightCO(rightCO)
    , Bottom(bottom)
    , BottomCO(bottomCO)
    , Picture(std::move(picture))
{
}

std::unique_ptr<TwawImage> TwawImage::CreateScaled(int left, int leftCO, int top, int topCO, TwawPicture picture,
                                                   int scalePercentX, int scalePercentY)
{
    // The right and bottom arguments are fixed and do not come from the caller; the size asked for
    // is carried by the two percentages set below.
    auto image = std::make_unique<TwawImage>(left, leftCO, top, topCO, 255, 255, 255, 255, std::move(picture));
    image->ScalePercentX = scalePercentX;
    image->ScalePercentY = scalePercentY;
    return image;
}

// --- worksheets ---

TwawXLSWorksheet::TwawXLSWorksheet(TwawXLSWorkbook* workbook) : workbook_(workbook)
{
    // A free "Sheet" number, so a renamed sheet never shares the new title.
    int number = workbook_ != nullptr ? workbook_->SheetsCount() + 1 : 1;
    // With two sheets named Sheet1 and Sheet3 the count suggests 3, which is taken, so the new
    // sheet becomes Sheet4.
    if (workbook_ != nullptr)
        while (workbook_->GetSheetIndex(QStringLiteral("Sheet%1").arg(number)) >= 0)
            ++number;
    title_ = QStringLiteral("Sheet%1").arg(number);
}

TwawXLSWorksheet::~TwawXLSWorksheet() = default;

void TwawXLSWorksheet::SetTitle(const QString& title)
{
    // The cut comes before the trim, so leading blanks use up part of the 31 characters and the
    // result can be shorter.
    title_ = title.left(31).trimmed();
}

int TwawXLSWorksheet::IndexInWorkBook() const
{
    if (workbook_ == nullptr)
        return -1;
    // Sheets are compared by address, since titles may repeat. A sheet still under construction is
    // not in the list yet and gets -1.
    for (int i = 0; i < workbook_->SheetsCount(); ++i)
        if (&workbook_->GetXLSWorkSheet(i) == this)
            return i;
    return -1;
}

void TwawXLSWorksheet::Widen(int left, int top, int right, int bottom)
{
    // The order is left, top, right, bottom, and a negative left or top means not set yet. The box
    // only grows; dropping a range does not shrink it.
    auto& d = dimensions_;
    d[0] = d[0] < 0 ? left : std::min(d[0], left);
    d[1] = d[1] < 0 ? top : std::min(d[1], top);
    d[2] = std::max(d[2], right);
    d[3] = std::max(d[3], bottom);
}

TwawXLSRow& TwawXLSWorksheet::GetRow(int index)
{
    if (TwawXLSRow* row = FindRow(index))
        return *row;
    // The map holds the position in rows_, so it must take the size before the row is appended.
    // Rows lie in order of creation, not of index.
    rowIndex_.insert(index, int(rows_.size()));
    rows_.emplace_back(index);
    // A new row extends the box downwards or upwards but not sideways. In a box with nothing set,
    // row 5 gives 0, 5, 0, 5: column 0 stands in until a real one is known.
    const int col = std::max(dimensions_[0], 0);
    Widen(col, index, std::max(dimensions_[2], col), index);
    return rows_.back();
}

TwawXLSCol& TwawXLSWorksheet::GetCol(int index)
{
    if (TwawXLSCol* col = FindCol(index))
        return *col;
    colIndex_.insert(index, int(cols_.size()));
    // Each column has its own allocation, so a reference handed out stays valid when cols_ grows.
    cols_.push_back(std::make_unique<TwawXLSCol>(index));
    const int row = std::max(dimensions_[1], 0);
    Widen(index, row, index, std::max(dimensions_[3], row));
    return *cols_.back();
}

TwawXLSRow* TwawXLSWorksheet::FindRow(int index) const
{
    // Looks up without creating: nullptr means the row was not requested through GetRow.
    const auto it = rowIndex_.constFind(index);
    return it == rowIndex_.cend() ? nullptr : &rows_[std::size_t(*it)];
}

TwawXLSCol* TwawXLSWorksheet::FindCol(int index) const
{
    const auto it = colIndex_.constFind(index);
    return it == colIndex_.cend() ? nullptr : cols_[std::size_t(*it)].get();
}

namespace {

// Edges are inclusive cell numbers: columns 0 to 2 and 2 to 4 overlap, 0 to 2 and 3 to 4 do not.
bool Overlap(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

} // namespace

TwawXLSRange& TwawXLSWorksheet::GetRangeSp(int left, int top, int right, int bottom)
{
    const QRect place(QPoint(left, top), QPoint(right, bottom));
    // No range that begins above this row can reach the new rows.
    const int reach = top - maxRangeLength_ + 1;
    // With a greatest height of 3 and a new top of 10, the search starts at row 8, as a range from
    // row 7 ends at 9 at the latest. The binary search needs ranges_ sorted by top row.
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), reach,
                               [](const std::unique_ptr<TwawXLSRange>& r, int row) { return r->Place().top() < row; });
    std::size_t insertAt = std::size_t(it - ranges_.begin());
    bool removed = false;
    std::size_t i = insertAt;
    while (i < ranges_.size() && ranges_[i]->Place().top() <= bottom) {
        TwawXLSRange& range = *ranges_[i];
        // The same rectangle returns the existing range with its contents, so repeated calls reach
        // the same cell.
        if (range.Place() == place)
            return range;
        // A partly covered range is removed whole, with its value and format, and references to it
        // become invalid. i stays put because the next range moves into its place.
        if (Overlap(range.Place(), place)) {
            ranges_.erase(ranges_.begin() + std::ptrdiff_t(i));
            removed = true;
            continue;
        }
        // The new range goes behind the last one that starts at or above its top row, which keeps
        // the order sorted.
        if (range.Place().top() <= top)
            insertAt = i + 1;
        ++i;
    }
    auto range = std::make_unique<TwawXLSRange>(this);
    range->SetPlace(place);
    TwawXLSRange& result = *range;
    ranges_.insert(ranges_.begin() + std::ptrdiff_t(insertAt), std::move(range));
    // Only a removal can lower the greatest height, so only then are all ranges scanned. Too small
    // a value would make the search miss overlapping ranges.
    if (removed) {
        maxRangeLength_ = 1;
        for (const auto& r : ranges_)
            maxRangeLength_ = std::max(maxRangeLength_, r->Place().height());
    } else {
        maxRangeLength_ = std::max(maxRangeLength_, place.height());
    }
    Widen(left, top, right, bottom);
    return result;
}

TwawImage& TwawXLSWorksheet::AddImage(int left, int top, int right, int bottom, TwawPicture picture)
{
    images_.push_back(std::make_unique<TwawImage>(left, top, right, bottom, std::move(picture)));
    return *images_.back();
}

TwawImage& TwawXLSWorksheet::AddImageWithOffsets(int left, int leftCO, int top, int topCO, int right, int rightCO,
                                                 int bottom, int bottomCO, TwawPicture picture)
{
    images_.push_back(
        std::make_unique<TwawImage>(left, leftCO, top, topCO, right, rightCO, bottom, bottomCO, std::move(picture)));
    return *images_.back();
}

TwawImage& TwawXLSWorksheet::AddImageScaled(int left, int leftCO, int top, int topCO, TwawPicture picture,
                                            int scalePercentX, int scalePercentY)
{
    images_.push_back(
        TwawImage::CreateScaled(left, leftCO, top, topCO, std::move(picture), scalePercentX, scalePercentY));
    return *images_.back();
}

void TwawXLSWorksheet::AddPageBreakAfterRow(int row)
{
    // A row is entered once at most. Breaks stay in the order they were added, not sorted by row.
    if (FindPageBreak(row) < 0)
        pageBreaks_.push_back(row);
}

void TwawXLSWorksheet::DeletePageBreakAfterRow(int row)
{
    if (const int at = FindPageBreak(row); at >= 0)
        pageBreaks_.erase(pageBreaks_.begin() + at);
}

int TwawXLSWorksheet::FindPageBreak(int row) const
{
    const auto it = std::find(pageBreaks_.begin(), pageBreaks_.end(), row);
    return it == pageBreaks_.end() ? -1 : int(it - pageBreaks_.begin());
}

// --- workbook ---

TwawXLSWorkbook::TwawXLSWorkbook() : userName_(QStringLiteral("darEdedaz")) {}

TwawXLSWorkbook::~TwawXLSWorkbook() = default;

void TwawXLSWorkbook::SetUserNameOfExcel(const QString& name)
{
    // As with sheet titles, the text is cut first and trimmed afterwards.
    userName_ = name.left(66).trimmed();
}

TwawXLSWorksheet& TwawXLSWorkbook::AddSheet()
{
    // The sheet is built before it joins the list, so the search for a free title does not meet
    // the new sheet itself. It keeps a plain pointer to this workbook, which must stay where it is
    // while the sheet lives.
    sheets_.push_back(std::make_unique<TwawXLSWorksheet>(this));
    return *sheets_.back();
}

int TwawXLSWorkbook::GetSheetIndex(const QString& title) const
{
    // The comparison is case-sensitive, and of several equal titles the first one counts.
    for (int i = 0; i < SheetsCount(); ++i)
        if (sheets_[std::size_t(i)]->Title() == title)
            return i;
    return -1;
}

void TwawXLSWorkbook::SaveAsXLSToFile(const QString& fileName) const
{
    TwawExcelWriter writer;
    writer.Save(*this, fileName);
}

void TwawXLSWorkbook::Clear()
{
    // References to sheets, and to whatever those own, end here. The user name stays, and the next
    // sheet is Sheet1 again.
    sheets_.clear();
}

// Ignores both arguments and creates no file.
void TwawCustomWriter::Save(const TwawXLSWorkbook&, const QString&) {}

} // namespace platform
