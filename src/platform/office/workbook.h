#pragma once

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/variant.h"

#include <QByteArray>
#include <QHash>
#include <QRect>
#include <QString>
#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <vector>

// An in-memory spreadsheet document that the spreadsheet exports fill and the
// BIFF8 writer (biff8_writer.h) saves: a workbook of worksheets, each holding
// rectangular cell ranges with value, font, alignment, borders and fill, row
// heights, column widths, pictures anchored to cells, page breaks and page
// settings. It knows nothing of reports.
//
// A range is written as one unit: a range of more than one cell becomes a
// merged area whose cells all share the range's format. Ranges never overlap;
// asking for a place over existing ones replaces them (GetRangeSp).
namespace platform {

class TGraphic;

enum class TwawCellDataType : quint8 { wawcdtNumber, wawcdtString, wawcdtFormula };

enum class TwawXLSLineStyleType : quint8 {
    wawlsNone,
    wawlsThin,
    wawlsMedium,
    wawlsDashed,
    wawlsDotted,
    wawlsThick,
    wawlsDouble,
    wawlsHair,
    wawlsMediumDashed,
    wawlsDashDot,
    wawlsMediumDashDot,
    wawlsDashDotDot,
    wawlsMediumDashDotDot,
    wawlsSlantedDashDot
};

enum class TwawXLSWeightType : quint8 { wawxlHairline, wawxlThin, wawxlMedium, wawxlThick };

enum class TwawXLSBorderType : quint8 {
    wawxlDiagonalDown,
    wawxlDiagonalUp,
    wawxlEdgeBottom,
    wawxlEdgeLeft,
    wawxlEdgeRight,
    wawxlEdgeTop
};
// A set of border types: bit (1 << type).
using TwawXLSBorderTypes = quint8;
constexpr TwawXLSBorderTypes BorderBit(TwawXLSBorderType type)
{
    return TwawXLSBorderTypes(1u << unsigned(type));
}

enum class TwawXLSHorizontalAlignmentType : quint8 {
    wawxlHAlignGeneral,
    wawxlHAlignLeft,
    wawxlHAlignCenter,
    wawxlHAlignRight,
    wawxlHAlignFill,
    wawxlHAlignJustify,
    wawxlHAlignCenterAcrossSelection
};

enum class TwawXLSVerticalAlignmentType : quint8 {
    wawxlVAlignTop,
    wawxlVAlignCenter,
    wawxlVAlignBottom,
    wawxlVAlignJustify
};

enum class TwawXLSOrderType : quint8 { wawxlDownThenOver, wawxlOverThenDown };
enum class TwawXLSOrientationType : quint8 { wawxlPortrait, wawxlLandscape };

// The spreadsheet's paper size codes, 0 to 66, in their order.
enum class TwawXLSPaperSizeType : quint8 {
    wawxlPaperOther,
    wawxlPaperLetter,
    wawxlPaperLetterSmall,
    wawxlPaperTabloid,
    wawxlPaperLedger,
    wawxlPaperLegal,
    wawxlPaperStatement,
    wawxlPaperExecutive,
    wawxlPaperA3,
    wawxlPaperA4,
    wawxlPaperA4SmallSheet,
    wawxlPaperA5,
    wawxlPaperB4,
    wawxlPaperB5,
    wawxlPaperFolio,
    wawxlPaperQuartoSheet,
    wawxlPaper10x14,
    wawxlPaper11x17,
    wawxlPaperNote,
    wawxlPaper9Envelope,
    wawxlPaper10Envelope,
    wawxlPaper11Envelope,
    wawxlPaper12Envelope,
    wawxlPaper14Envelope,
    wawxlPaperCSheet,
    wawxlPaperDSheet,
    wawxlPaperESheet,
    wawxlPaperDLEnvelope,
    wawxlPaperC5Envelope,
    wawxlPaperC3Envelope,
    wawxlPaperC4Envelope,
    wawxlPaperC6Envelope,
    wawxlPaperC65Envelope,
    wawxlPaperB4Envelope,
    wawxlPaperB5Envelope,
    wawxlPaperB6Envelope,
    wawxlPaperItalyEnvelope,
    wawxlPaperMonarchEnvelope,
    wawxlPaper63_4Envelope,
    wawxlPaperUSStdFanfold,
    wawxlPaperGermanStdFanfold,
    wawxlPaperGermanLegalFanfold,
    wawxlPaperB4_ISO,
    wawxlPaperJapanesePostcard,
    wawxlPaper9x11,
    wawxlPaper10x11,
    wawxlPaper15x11,
    wawxlPaperEnvelopeInvite,
    wawxlPaperLetterExtra,
    wawxlPaperLegalExtra,
    wawxlPaperTabloidExtra,
    wawxlPaperA4Extra,
    wawxlPaperLetterTransverse,
    wawxlPaperA4Transverse,
    wawxlPaperLetterExtraTransverse,
    wawxlPaperSuperASuperAA4,
    wawxlPaperSuperBSuperBA3,
    wawxlPaperLetterPlus,
    wawxlPaperA4Plus,
    wawxlPaperA5Transverse,
    wawxlPaperB5_JIS_Transverse,
    wawxlPaperA3Extra,
    wawxlPaperA5Extra,
    wawxlPaperB5_ISO_Extra,
    wawxlPaperA2,
    wawxlPaperA3Transverse,
    wawxlPaperA3ExtraTransverse
};

enum class TwawXLSFillPattern : quint8 {
    wawfpNone,
    wawfpAutomatic,
    wawfpChecker,
    wawfpCrissCross,
    wawfpDown,
    wawfpGray8,
    wawfpGray16,
    wawfpGray25,
    wawfpGray50,
    wawfpGray75,
    wawfpGrid,
    wawfpHorizontal,
    wawfpLightDown,
    wawfpLightHorizontal,
    wawfpLightUp,
    wawfpLightVertical,
    wawfpSemiGray75,
    wawfpSolid,
    wawfpUp,
    wawfpVertical
};

enum class TwawXLSImageBorderLineStyle : quint8 {
    wawblsSolid,
    wawblsDash,
    wawblsDot,
    wawblsDashDot,
    wawblsDashDotDot,
    wawblsNull,
    wawblsDarkGray,
    wawblsMediumGray,
    wawblsLightGray
};
enum class TwawXLSImageBorderLineWeight : quint8 { wawblwHairline, wawblwSingle, wawblwDouble, wawblwThick };

// The width in pixels of one character of the sheet's standard font (Arial,
// 10 points) at 96 pixels per inch: its average width of 7 plus one. Column
// widths count in 1/256 of it.
constexpr int kWorkbookCharPixelWidth = 8;
constexpr int kWorkbookPixelsPerInch = 96;

struct TwawXLSBorder {
    TColor Color = clBlack;
    TwawXLSLineStyleType LineStyle = TwawXLSLineStyleType::wawlsNone;
    TwawXLSWeightType Weight = TwawXLSWeightType::wawxlHairline;
};

class TwawXLSBorders {
public:
    TwawXLSBorder& GetItem(TwawXLSBorderType type) { return borders_[std::size_t(type)]; }
    const TwawXLSBorder& GetItem(TwawXLSBorderType type) const { return borders_[std::size_t(type)]; }
    // Sets the three values on every border in the set.
    void SetAttributes(TwawXLSBorderTypes types, TColor color, TwawXLSLineStyleType lineStyle,
                       TwawXLSWeightType weight);

private:
    std::array<TwawXLSBorder, 6> borders_{};
};

class TwawXLSWorksheet;
class TwawXLSWorkbook;

// One rectangular block of cells written as one unit.
class TwawXLSRange {
public:
    explicit TwawXLSRange(TwawXLSWorksheet* worksheet) : worksheet_(worksheet) {}
    TwawXLSRange(const TwawXLSRange&) = delete;
    TwawXLSRange& operator=(const TwawXLSRange&) = delete;

    TwawXLSWorksheet* Worksheet() const { return worksheet_; }
    // The worksheet's workbook; none without a worksheet.
    TwawXLSWorkbook* Workbook() const;
    // Cell indexes from 0, inclusive: left column, top row, right column,
    // bottom row.
    const QRect& Place() const { return place_; }
    void SetPlace(const QRect& place) { place_ = place; }
    bool IsSingleCell() const { return place_.width() == 1 && place_.height() == 1; }

    const Variant& Value() const { return value_; }
    // A text value has every CR LF replaced by LF.
    void SetValue(const Variant& value);
    TwawCellDataType CellDataType() const;

    TwawXLSBorders Borders;
    TFont Font;
    TwawXLSHorizontalAlignmentType HorizontalAlignment = TwawXLSHorizontalAlignmentType::wawxlHAlignGeneral;
    TwawXLSVerticalAlignmentType VerticalAlignment = TwawXLSVerticalAlignmentType::wawxlVAlignBottom;
    bool WrapText = false;
    // The spreadsheet's rotation code: 0 to 90 degrees counter-clockwise,
    // 91 to 180 for 1 to 90 degrees clockwise, 255 for stacked letters.
    quint8 Rotation = 0;
    // A number format code; empty for none.
    QString Format;
    TwawXLSFillPattern FillPattern = TwawXLSFillPattern::wawfpNone;
    TColor ForegroundFillPatternColor = clWhite;
    TColor BackgroundFillPatternColor = clWhite;
    QString Formula;

private:
    TwawXLSWorksheet* worksheet_;
    QRect place_;
    Variant value_;
};

class TwawXLSRow {
public:
    explicit TwawXLSRow(int index) : ind_(index) {}
    int Ind() const { return ind_; }
    // Twips (1/1440 inch).
    int Height() const { return height_; }
    void SetHeight(int twips) { height_ = std::max(0, twips); }
    int PixelHeight() const;
    double InchHeight() const { return height_ / 1440.0; }
    double CentimeterHeight() const { return InchHeight() * 2.54; }
    // Points.
    double ExcelHeight() const { return height_ / 20.0; }
    void SetPixelHeight(int pixels);
    void SetInchHeight(double inches);
    void SetCentimeterHeight(double centimeters) { SetInchHeight(centimeters / 2.54); }
    void SetExcelHeight(double points);

private:
    int ind_;
    int height_ = 285;
};

class TwawXLSCol {
public:
    explicit TwawXLSCol(int index) : ind_(index) {}
    int Ind() const { return ind_; }
    // 1/256 of one character's width; at most 65280.
    int Width() const { return width_; }
    void SetWidth(int value) { width_ = std::clamp(value, 0, 65280); }
    int PixelWidth() const;
    double InchWidth() const;
    double CentimeterWidht() const { return InchWidth() * 2.54; }
    // Characters, as the spreadsheet shows a width.
    double ExcelWidth() const;
    void SetPixelWidth(int pixels);
    void SetInchWidth(double inches);
    void SetCentimeterWidht(double centimeters) { SetInchWidth(centimeters / 2.54); }
    void SetExcelWidth(double characters);

private:
    int ind_;
    int width_ = 2304;
};

struct TwawXLSPageSetup {
    bool BlackAndWhite = false;
    QString CenterFooter;
    QString CenterHeader;
    bool CenterHorizontally = false;
    bool CenterVertically = false;
    bool Draft = false;
    int FirstPageNumber = 1;
    int FitToPagesTall = 1;
    int FitToPagesWide = 1;
    QString LeftFooter;
    QString LeftHeader;
    TwawXLSOrderType Order = TwawXLSOrderType::wawxlDownThenOver;
    TwawXLSOrientationType Orientation = TwawXLSOrientationType::wawxlPortrait;
    TwawXLSPaperSizeType PaperSize = TwawXLSPaperSizeType::wawxlPaperA4;
    bool PrintGridLines = false;
    bool PrintHeaders = false;
    bool PrintNotes = false;
    QString RightFooter;
    QString RightHeader;
    // Inches.
    double LeftMargin = 2.0;
    double RightMargin = 2.0;
    double TopMargin = 2.5;
    double BottomMargin = 2.5;
    double FooterMargin = 0;
    double HeaderMargin = 0;
    int Zoom = 100;
    int Copies = 0;
};

// A picture as the file stores it: PNG bytes, or an enhanced metafile.
struct TwawPicture {
    enum class Kind : quint8 { Png, Emf };
    Kind Type = Kind::Png;
    QByteArray Data;
    // Pixels at 96 per inch.
    int Width = 0;
    int Height = 0;

    // An enhanced metafile stays one; every other graphic becomes PNG.
    static TwawPicture FromGraphic(const TGraphic& graphic);
};

// A picture anchored to cells: each corner is a column or row index and an
// offset inside that cell (columns in 1/1024 of the cell's width, rows in
// 1/256 of its height).
class TwawImage {
public:
    TwawImage(int left, int top, int right, int bottom, TwawPicture picture);
    TwawImage(int left, int leftCO, int top, int topCO, int right, int rightCO, int bottom, int bottomCO,
              TwawPicture picture);
    // A top-left anchor and a size in percent of the picture's own; the
    // writer works out the other corner from the sheet's cell sizes.
    static std::unique_ptr<TwawImage> CreateScaled(int left, int leftCO, int top, int topCO, TwawPicture picture,
                                                   int scalePercentX, int scalePercentY);

    int Left = 0;
    int LeftCO = 0;
    int Top = 0;
    int TopCO = 0;
    int Right = 0;
    int RightCO = 0;
    int Bottom = 0;
    int BottomCO = 0;
    TwawPicture Picture;
    TColor BorderLineColor = clWhite;
    TwawXLSImageBorderLineStyle BorderLineStyle = TwawXLSImageBorderLineStyle::wawblsSolid;
    TwawXLSImageBorderLineWeight BorderLineWeight = TwawXLSImageBorderLineWeight::wawblwHairline;
    int ScalePercentX = 0;
    int ScalePercentY = 0;
};

class TwawXLSWorksheet {
public:
    explicit TwawXLSWorksheet(TwawXLSWorkbook* workbook);
    ~TwawXLSWorksheet();
    TwawXLSWorksheet(const TwawXLSWorksheet&) = delete;
    TwawXLSWorksheet& operator=(const TwawXLSWorksheet&) = delete;

    TwawXLSWorkbook* Workbook() const { return workbook_; }
    const QString& Title() const { return title_; }
    // The first 31 characters, trimmed.
    void SetTitle(const QString& title);
    int IndexInWorkBook() const;
    TwawXLSPageSetup PageSetup;
    // The sheet's window shows grid lines.
    bool DisplayGridLines = true;

    // Finds the row or column of that index, else creates it.
    TwawXLSRow& GetRow(int index);
    TwawXLSCol& GetCol(int index);
    TwawXLSRow* FindRow(int index) const;
    TwawXLSCol* FindCol(int index) const;
    TwawXLSRow& GetRowByIndex(int position) const { return rows_.at(std::size_t(position)); }
    TwawXLSCol& GetColByIndex(int position) const { return *cols_.at(std::size_t(position)); }
    int RowsCount() const { return int(rows_.size()); }
    int ColsCount() const { return int(cols_.size()); }

    int RangesCount() const { return int(ranges_.size()); }
    // By position in the list, which is ordered by top row.
    TwawXLSRange& GetXLSRange(int position) const { return *ranges_.at(std::size_t(position)); }
    // The range of exactly that place: an existing one of the same place, or
    // a new one that replaces every range it overlaps.
    TwawXLSRange& GetRangeSp(int left, int top, int right, int bottom);

    TwawImage& AddImage(int left, int top, int right, int bottom, TwawPicture picture);
    TwawImage& AddImageWithOffsets(int left, int leftCO, int top, int topCO, int right, int rightCO, int bottom,
                                   int bottomCO, TwawPicture picture);
    TwawImage& AddImageScaled(int left, int leftCO, int top, int topCO, TwawPicture picture, int scalePercentX,
                              int scalePercentY);
    int ImagesCount() const { return int(images_.size()); }
    TwawImage& GetImage(int position) const { return *images_.at(std::size_t(position)); }

    // Page breaks by the 0-based index of the row that begins the new page.
    void AddPageBreakAfterRow(int row);
    void DeletePageBreakAfterRow(int row);
    int FindPageBreak(int row) const;
    int GetPageBreak(int position) const { return pageBreaks_.at(std::size_t(position)); }
    int PageBreaksCount() const { return int(pageBreaks_.size()); }

    // The used area: left column, top row, right column, bottom row; -1 each
    // while the sheet is empty.
    const std::array<int, 4>& Dimensions() const { return dimensions_; }
    int MaxRangeLength() const { return maxRangeLength_; }

    int GetDefaultColumnPixelWidth() const { return kWorkbookCharPixelWidth * 9; }
    int GetDefaultRowPixelHeight() const { return TwawXLSRow(0).PixelHeight(); }

private:
    void Widen(int left, int top, int right, int bottom);

    TwawXLSWorkbook* workbook_;
    QString title_;
    std::vector<std::unique_ptr<TwawImage>> images_;
    std::vector<std::unique_ptr<TwawXLSRange>> ranges_;
    std::vector<std::unique_ptr<TwawXLSCol>> cols_;
    // A long sheet has a row for each of its rows: they are held in blocks,
    // not one allocation each, and stay where they are as rows are added.
    // The sheet hands them out for change even when it is const.
    mutable std::deque<TwawXLSRow> rows_;
    // Index → position in cols_ and rows_, so a sheet of many rows finds each
    // one at once.
    QHash<int, int> colIndex_;
    QHash<int, int> rowIndex_;
    std::vector<int> pageBreaks_;
    std::array<int, 4> dimensions_{-1, -1, -1, -1};
    int maxRangeLength_ = 1;
};

class TwawXLSWorkbook {
public:
    TwawXLSWorkbook();
    ~TwawXLSWorkbook();
    TwawXLSWorkbook(const TwawXLSWorkbook&) = delete;
    TwawXLSWorkbook& operator=(const TwawXLSWorkbook&) = delete;

    const QString& UserNameOfExcel() const { return userName_; }
    // The first 66 characters, trimmed.
    void SetUserNameOfExcel(const QString& name);
    int SheetsCount() const { return int(sheets_.size()); }
    TwawXLSWorksheet& GetXLSWorkSheet(int index) const { return *sheets_.at(std::size_t(index)); }
    TwawXLSWorksheet& AddSheet();
    // The first sheet whose title equals the text exactly, else -1.
    int GetSheetIndex(const QString& title) const;
    // Saves through the BIFF8 writer; EFCreateError when the file cannot be made.
    void SaveAsXLSToFile(const QString& fileName) const;
    void Clear();

private:
    friend class TwawXLSWorksheet;
    QString userName_;
    std::vector<std::unique_ptr<TwawXLSWorksheet>> sheets_;
};

// Base of the workbook writers.
class TwawCustomWriter {
public:
    virtual ~TwawCustomWriter() = default;
    virtual void Save(const TwawXLSWorkbook& workbook, const QString& fileName);
};

} // namespace platform
