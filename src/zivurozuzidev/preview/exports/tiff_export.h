#pragma once

#include "zivurozuzidev/preview/exports/graphic_export.h"

// Each prepared page as an uncompressed baseline TIFF file of one image:
// bilevel, palette colour (4 or 8 bits) or RGB, chosen from the page
// bitmap's depth.
namespace platform {
class TStream;
}

namespace zivurozuzidev {

// Writes the bitmap as one TIFF image: "II", 42, the directory's offset
// patched into byte 4 last, 87.7 pixels per inch both ways and the software
// text "Kelvora  " ending in its zero byte. 4-bit rows keep their whole width, padded to a byte;
// 15- and 16-bit bitmaps are written as RGB.
void RMWriteTiff(platform::TStream& stream, platform::TBitmap& bitmap);

class TRMTiffExport : public TRMGraphicExport {
public:
    KELVORA_CLASS(TRMTiffExport)
    explicit TRMTiffExport(platform::TComponent* owner);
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

} // namespace zivurozuzidev
