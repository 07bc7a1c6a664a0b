#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/preview/exports/export_grid.h"

#include <memory>
#include <unordered_map>
#include <vector>

// The base of the exports that want each page as a list of placed items:
// every object of a page becomes an item with its place and size (scaled),
// and either the text lines it drew, with their measured extents, or a
// picture of it. Descendants read the list in ExportPageData.
namespace platform {
class TPicture;
}

namespace zivurozuzidev {

class TRMMainExportFilter : public TRMExportFilter {
public:
    KELVORA_CLASS(TRMMainExportFilter)
    explicit TRMMainExportFilter(platform::TComponent* owner);
    ~TRMMainExportFilter() override;

    void OnBeginDoc() override;
    void OnEndDoc() override;
    void OnBeginPage() override;
    void OnEndPage() override;
    void OnExportPage(TRMEndPage* page) override;
    void OnText(platform::TRect& drawRect, int x, int y, const QString& text, TRMView* view) override;
    // Called last for each page, with the page's items made.
    virtual void ExportPageData(TRMEndPage*) {}

    void ClearDataList();
    // The bitmap, at the filter's pixel format, into picture: as a JPEG (at
    // the image's default quality for GIF, at JPEGQuality for JPG) or as the
    // bitmap itself for BMP.
    void SaveGraphic(platform::TBitmap& graphic, TRMEFImageFormat format, platform::TPicture& picture);

    double ScaleX() const { return scaleX_; }
    void SetScaleX(double value) { scaleX_ = value; }
    double ScaleY() const { return scaleY_; }
    void SetScaleY(double value) { scaleY_ = value; }
    bool ExportImages() const { return exportImages_; }
    void SetExportImages(bool value) { exportImages_ = value; }
    bool ExportFrames() const { return exportFrames_; }
    void SetExportFrames(bool value) { exportFrames_ = value; }
    TRMEFImageFormat ExportImageFormat() const { return exportImageFormat_; }
    void SetExportImageFormat(TRMEFImageFormat value) { exportImageFormat_ = value; }
    // 1 … 100.
    int JPEGQuality() const { return jpegQuality_; }
    void SetJPEGQuality(int value);

    // The items of the page being exported, valid until the next page
    // begins.
    const std::vector<std::unique_ptr<TRMIEMData>>& DataList() const { return dataList_; }
    const platform::TStringList& ViewNames() const { return viewNames_; }
    int PageNo() const { return pageNo_; }
    int PageWidth() const { return pageWidth_; }
    int PageHeight() const { return pageHeight_; }

    platform::TPixelFormat FPixelFormat = platform::TPixelFormat::pf24bit;
    // Turned memos are captured as text only when set; otherwise as pictures.
    bool CanMangeRotationText = true;

private:
    // The index of the name in ViewNames, added when new.
    int ViewIndexOf(const QString& name);
    void CaptureText(TRMIEMData& item, TRMView* view);
    void CapturePicture(TRMIEMData& item, TRMView* view);

    double scaleX_ = 1;
    double scaleY_ = 1;
    bool exportImages_ = true;
    bool exportFrames_ = true;
    TRMEFImageFormat exportImageFormat_ = TRMEFImageFormat::ifJPG;
    int jpegQuality_ = 100;
    platform::TStringList viewNames_;
    std::unordered_map<QString, int> viewIndexOfName_;
    TRMIEMData* nowDataRec_ = nullptr;
    std::vector<std::unique_ptr<TRMIEMData>> dataList_;
    int pageNo_ = 0;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
};

const platform::TTypeInfo& TypeInfoTRMEFImageFormat();
// The platform's pixel formats as the exports publish them.
const platform::TTypeInfo& TypeInfoTPixelFormat();

} // namespace zivurozuzidev
