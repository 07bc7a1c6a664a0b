#pragma once

#include "platform/graphics/colors.h"
#include "platform/office/workbook.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <deque>
#include <vector>

// Saves a workbook (workbook.h) as a binary spreadsheet file: BIFF8 records
// in the stream "Workbook" of a compound file (compound_file.h). The stream
// holds the workbook globals (fonts, number formats, cell formats, the
// palette, the sheet list, the shared strings and the pictures' store)
// followed by one substream per worksheet (settings, column widths, rows and
// cells in blocks of 32 rows, pictures, window, merged areas).
//
// The file format's limits hold for every file written: 65,536 rows and 256
// columns per sheet (cells beyond are left out; the exports split their
// sheets before that), 32,767 characters per text, 1,026 manual page breaks
// per sheet.
namespace platform {

class TStream;

class TwawExcelWriter : public TwawCustomWriter {
public:
    TwawExcelWriter();

    // A compound file with the workbook; EFCreateError when the file cannot
    // be made.
    void Save(const TwawXLSWorkbook& workbook, const QString& fileName) override;
    // The same file written to a stream.
    void SaveToStream(const TwawXLSWorkbook& workbook, TStream& out);
    // The records alone: what the compound file's "Workbook" stream holds.
    void SaveAsBIFFToStream(const TwawXLSWorkbook& workbook, TStream& out);
    QByteArray SaveAsBIFF(const TwawXLSWorkbook& workbook);

    // A workbook whose cells come one range at a time, so a long sheet need
    // not be held as ranges: StartCells, then AddCells for every range of
    // every sheet, sheet after sheet, each sheet's in the order its list
    // would hold them (by top row, then as added) and none overlapping
    // another; then SaveCellsToStream with the workbook, whose sheets give
    // all else (rows, columns, page breaks, pictures, page setup) and hold
    // no ranges of their own. The file is the one SaveToStream writes for
    // the workbook with those ranges.
    void StartCells(int sheetCount);
    void AddCells(int sheet, const TwawXLSRange& range);
    // The cell format a range takes, settled as AddCells settles it: ranges
    // formatted alike may then be added with it, not working it out again.
    int CellFormat(const TwawXLSRange& range);
    void AddCells(int sheet, const TwawXLSRange& range, int cellFormat);
    void SaveCellsToStream(const TwawXLSWorkbook& workbook, TStream& out);

    // The palette index (8 to 63) of a colour: the entry holding it, else the
    // first entry whose colour is neither one of the sixteen basic colours
    // nor used so far, which then takes the colour; the nearest entry when
    // none is left.
    int GetColorIndex(TColor color);
    bool PaletteModified() const { return paletteModified_; }
    // RGB values as TColor (red in the low byte), index 8 first.
    const std::array<TColor, 56>& ColorPalette() const { return palette_; }

private:
    // What a sheet's cell records need of a range that falls on the
    // format's grid: its place there, its cell format, and the value its
    // top-left cell holds (a number, or a shared string by index).
    struct CellItem {
        double number = 0;
        int sst = -1;
        // The place, clipped to the format's grid: rows below 65536,
        // columns below 256.
        quint16 top = 0;
        quint16 bottom = 0;
        quint8 left = 0;
        quint8 right = 0;
        // Written as 16 bits.
        quint16 xf = 15;
        // The range's own top-left cell is the place's: the value goes there.
        bool atTopLeft = false;
        bool isNumber = false;
        QRect Place() const { return QRect(QPoint(left, top), QPoint(right, bottom)); }
    };
    class Builder;

    void Reset();
    // The workbook's records with the cells given so far, which it takes:
    // each cell and text goes once it is written.
    QByteArray WriteBIFF(const TwawXLSWorkbook& workbook);
    int FontIndex(const TFont& font);
    int FormatIndex(const QString& format);
    int XFIndex(const TwawXLSRange& range, int font, int format);

    std::array<TColor, 56> palette_{};
    bool paletteModified_ = false;
    QSet<TColor> usedColors_;
    std::vector<QByteArray> fontRecords_;
    QHash<QByteArray, int> fontIndex_;
    std::vector<std::pair<int, QString>> formats_;
    QHash<QString, int> formatIndex_;
    std::vector<QByteArray> xfs_;
    QHash<QByteArray, int> xfIndex_;
    // Per sheet, the ranges on the grid in list order. In blocks, so a long
    // sheet's list grows without being moved as a whole.
    std::vector<std::deque<CellItem>> items_;
    std::deque<QString> strings_;
};

} // namespace platform
