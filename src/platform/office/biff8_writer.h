#pragma once

#include "platform/graphics/colors.h"
#include "platform/office/workbook.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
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

    // The palette index (8 to 63) of a colour: the entry holding it, else the
    // first entry whose colour is neither one of the sixteen basic colours
    // nor used so far, which then takes the colour; the nearest entry when
    // none is left.
    int GetColorIndex(TColor color);
    bool PaletteModified() const { return paletteModified_; }
    // RGB values as TColor (red in the low byte), index 8 first.
    const std::array<TColor, 56>& ColorPalette() const { return palette_; }

private:
    struct RangeRec {
        int xf = 15;
        int sst = -1;
    };
    class Builder;

    void Reset();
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
    // Per sheet, per range in list order.
    std::vector<std::vector<RangeRec>> rangesRecs_;
    std::vector<QString> strings_;
};

} // namespace platform
