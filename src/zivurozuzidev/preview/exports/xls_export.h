#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/office/workbook.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/preview/exports/export_grid.h"

#include <QElapsedTimer>
#include <memory>

// The spreadsheet export: the objects of a chosen number of prepared pages
// are laid on one export grid per worksheet, the grid becomes ranges of the
// shared workbook model with the pages' sizes, frames, fills, fonts and
// pictures, and the workbook is saved as a binary spreadsheet once every
// page went out. The same report gives the same file on every machine.
namespace zivurozuzidev {

class TRMXLSExport : public TRMExportFilter {
public:
    KELVORA_CLASS(TRMXLSExport)
    explicit TRMXLSExport(platform::TComponent* owner);
    ~TRMXLSExport() override;

    // Empties the page list; the options dialog when ShowDialog is set.
    int ShowModal() override;
    void OnBeginDoc() override;
    void OnBeginPage() override;
    void OnExportPage(TRMEndPage* page) override;

    bool ShowAfterExport() const { return showAfterExport_; }
    void SetShowAfterExport(bool value) { showAfterExport_ = value; }
    int ExportPrecision() const { return exportPrecision_; }
    void SetExportPrecision(int value) { exportPrecision_ = value; }
    // 1 … 32767 prepared pages on one worksheet.
    int PagesOfSheet() const { return pagesOfSheet_; }
    void SetPagesOfSheet(int value);
    bool ExportImages() const { return exportImages_; }
    void SetExportImages(bool value) { exportImages_ = value; }
    bool ExportFrames() const { return exportFrames_; }
    void SetExportFrames(bool value) { exportFrames_ = value; }
    // Offered in the dialog and stored; the file is the same whatever they say.
    TRMEFImageFormat ExportImageFormat() const { return exportImageFormat_; }
    void SetExportImageFormat(TRMEFImageFormat value) { exportImageFormat_ = value; }
    int JPEGQuality() const { return jpegQuality_; }
    void SetJPEGQuality(int value);
    platform::TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(platform::TPixelFormat value) { pixelFormat_ = value; }
    double ScaleX() const { return scaleX_; }
    void SetScaleX(double value) { scaleX_ = value; }
    double ScaleY() const { return scaleY_; }
    void SetScaleY(double value) { scaleY_ = value; }
    // Kept for stored reports: the file written is already the compact one.
    bool CompressFile() const { return compressFile_; }
    void SetCompressFile(bool value) { compressFile_ = value; }
    bool ExportHighQualityPicture() const { return exportHighQualityPicture_; }
    void SetExportHighQualityPicture(bool value) { exportHighQualityPicture_ = value; }

    // The workbook while an export builds it.
    platform::TwawXLSWorkbook* WorkBook() const { return workBook_.get(); }

private:
    struct TAfterExport;
    // Writes the collected pages as the next worksheet and clears the grid,
    // keeping its styles.
    void WriteSheet();
    void WriteTextRange(platform::TwawXLSWorksheet& sheet, TRMIEMData& item);
    void WritePicture(platform::TwawXLSWorksheet& sheet, TRMIEMData& item);
    // After every page: the last sheet, the file, and opening it.
    void AfterExport(const QString& fileName);
    // Progress over count steps, its window served at most every 10 ms.
    void StartProgress(int count, const QString& caption);
    void StepProgress(int done);
    bool Stopped() const;

    bool showAfterExport_ = true;
    int exportPrecision_ = 1;
    int pagesOfSheet_ = 1;
    bool exportImages_ = true;
    bool exportFrames_ = true;
    TRMEFImageFormat exportImageFormat_ = TRMEFImageFormat::ifBMP;
    int jpegQuality_ = 100;
    platform::TPixelFormat pixelFormat_ = platform::TPixelFormat::pf24bit;
    double scaleX_ = 1;
    double scaleY_ = 1;
    bool compressFile_ = false;
    bool exportHighQualityPicture_ = false;

    int sheetCount_ = 1;
    int totalPage_ = 0;
    std::unique_ptr<platform::TwawXLSWorkbook> workBook_;
    std::unique_ptr<TRMIEMList> matrixList_;
    int margins_[4] = {0, 0, 0, 0};
    bool landscape_ = false;
    int pageSize_ = 0;
    QElapsedTimer pumped_;
};

} // namespace zivurozuzidev
