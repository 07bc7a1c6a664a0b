#pragma once

#include "platform/graphics/bitmap.h"
#include "zivurozuzidev/core/engine/export_filter.h"

#include <QStringList>
#include <memory>

// The exports that write each prepared page as a picture file of its own,
// named "<name>0001.<extension>" … beside the chosen file and scaled by two
// factors. Every file is written beside its target and put in place when
// complete, page by page, so a failure on a page leaves the pages before it
// whole and no half file.
namespace platform {
class TCanvas;
class TSaveFileStream;
} // namespace platform

namespace zivurozuzidev {

// The first of the report's pages whose picture at these scales is more
// than an export draws (a side past MaxPictureSidePixels, or past
// MaxExportPictureBytes at four bytes a pixel), as "width × height" in
// pixels; empty when every page fits.
QString RMOversizePagePicture(const TRMReport* report, double scaleX, double scaleY);

class TRMGraphicExport : public TRMExportFilter {
public:
    KELVORA_CLASS(TRMGraphicExport)

    void OnBeginDoc() override;
    void OnExportPage(TRMEndPage* page) override;
    // Refuses scales that are not above 0 or make a page picture past the
    // pictures' limits (a message, answer 0); asks once whether files of
    // the names to be written may be replaced. The options dialog first,
    // when ShowDialog is set.
    int ShowModal() override;
    // Writes the current page into ExportStream.
    virtual void SavePage(TRMEndPage* page) = 0;
    // The page's background picture, scaled and moved by the factors.
    void DrawBackPicture(platform::TCanvas& canvas);

    double ScaleX() const { return scaleX_; }
    void SetScaleX(double value) { scaleX_ = value; }
    double ScaleY() const { return scaleY_; }
    void SetScaleY(double value) { scaleY_ = value; }
    const QString& FileExtension() const { return fileExtension_; }
    int PageNo() const { return pageNo_; }
    int PageWidth() const { return pageWidth_; }
    int PageHeight() const { return pageHeight_; }

    // The reason scales cannot serve for the report's pages, empty when
    // they can.
    QString CheckScales(double scaleX, double scaleY) const;
    // The files the export would write, in page order.
    QStringList PageFileNames() const;

protected:
    TRMGraphicExport(platform::TComponent* owner, const QString& extension);
    // The options dialog's result.
    virtual int ShowOptionsDialog() { return 1; }
    // The page drawn into a new bitmap of the page's size.
    std::unique_ptr<platform::TBitmap> DrawPageBitmap(TRMEndPage* page, platform::TPixelFormat format,
                                                      bool monochrome);

private:
    double scaleX_ = 1;
    double scaleY_ = 1;
    QString fileExtension_;
    int pageNo_ = 0;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    TRMEndPage* currentPage_ = nullptr;
};

class TRMJPEGExport : public TRMGraphicExport {
public:
    KELVORA_CLASS(TRMJPEGExport)
    explicit TRMJPEGExport(platform::TComponent* owner);
    void SavePage(TRMEndPage* page) override;

    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool value) { grayscale_ = value; }
    bool ProgressiveEncoding() const { return progressive_; }
    void SetProgressiveEncoding(bool value) { progressive_ = value; }
    // 1 … 100.
    int Quality() const { return quality_; }
    void SetQuality(int value);
    platform::TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(platform::TPixelFormat value) { pixelFormat_ = value; }

protected:
    int ShowOptionsDialog() override;

private:
    bool grayscale_ = false;
    bool progressive_ = true;
    int quality_ = 100;
    platform::TPixelFormat pixelFormat_ = platform::TPixelFormat::pf24bit;
};

class TRMBMPExport : public TRMGraphicExport {
public:
    KELVORA_CLASS(TRMBMPExport)
    explicit TRMBMPExport(platform::TComponent* owner);
    void SavePage(TRMEndPage* page) override;

    bool Monochrome() const { return monochrome_; }
    void SetMonochrome(bool value) { monochrome_ = value; }
    platform::TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(platform::TPixelFormat value) { pixelFormat_ = value; }

protected:
    int ShowOptionsDialog() override;

private:
    bool monochrome_ = false;
    platform::TPixelFormat pixelFormat_ = platform::TPixelFormat::pf24bit;
};

class TRMWMFExport : public TRMGraphicExport {
public:
    KELVORA_CLASS(TRMWMFExport)
    explicit TRMWMFExport(platform::TComponent* owner);
    void SavePage(TRMEndPage* page) override;

protected:
    int ShowOptionsDialog() override;
};

class TRMEMFExport : public TRMGraphicExport {
public:
    KELVORA_CLASS(TRMEMFExport)
    explicit TRMEMFExport(platform::TComponent* owner);
    void SavePage(TRMEndPage* page) override;

protected:
    int ShowOptionsDialog() override;
};

} // namespace zivurozuzidev
