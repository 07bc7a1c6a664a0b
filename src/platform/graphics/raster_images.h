#pragma once

#include "platform/graphics/graphic.h"

#include <memory>

// The compressed raster pictures: JPEG (through libjpeg), PNG and icons
// (through Qt). Each keeps the file it was loaded from and writes it back
// unchanged until it is modified; the pixels are decoded on first use.
//
// A JPEG is checked whole when it is loaded but decoded only when drawn: a
// picture of up to 4096 × 4096 pixels whole, a larger one at the smallest of
// 1/2, 1/4 or 1/8 of its size that still covers the box it is drawn into. One
// decode serves every picture of the same bytes while any of them holds it,
// and the decodes held stay within MaxDecodedPicturesBytes (limits.h).
namespace platform {

// Pictures up to this decoded size are drawn whole; larger ones at the size
// of the box they are drawn into.
inline constexpr qint64 WholePictureBytes = qint64(4096) * 4096 * 4;

class TJPEGImage : public TGraphic {
public:
    KELVORA_CLASS(TJPEGImage)

    TJPEGImage() = default;

    void Assign(const TPersistent* source) override;
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // 1..100, used when the image is encoded again (default 90).
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int value);
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool value);
    bool ProgressiveEncoding() const { return progressive_; }
    void SetProgressiveEncoding(bool value);

    void Draw(TCanvas& canvas, const TRect& r) const override;
    QImage ToImage() const override;
    // Encodes the image with the current settings.
    void SetImage(const QImage& image);

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;

private:
    // The pixels for drawing into a box of the given size (the whole picture
    // for 0 × 0), raising EInvalidGraphic for bad data.
    std::shared_ptr<const QImage> Decoded(qint64 boxWidth, qint64 boxHeight) const;
    void Encode(const QImage& image);
    void SetData(QByteArray data, int width, int height);
    // The hash of the data, worked out when a decode first looks for it: a
    // picture made to be saved is never decoded.
    size_t DataHash() const;

    QByteArray data_;
    mutable size_t dataHash_ = 0;
    mutable bool hashed_ = false;
    int width_ = 0;
    int height_ = 0;
    int quality_ = 90;
    bool grayscale_ = false;
    bool progressive_ = false;
    // The decode last drawn from, shared with copies; its scale's divisor.
    mutable std::shared_ptr<const QImage> decoded_;
    mutable int decodedDivisor_ = 0;
};

// PNG or icon: a file Qt decodes, kept as loaded.
class TQtRasterGraphic : public TGraphic {
public:
    void Assign(const TPersistent* source) override;
    bool Empty() const override { return image_.isNull(); }
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void Draw(TCanvas& canvas, const TRect& r) const override;
    QImage ToImage() const override { return image_; }
    void SetImage(const QImage& image);
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

protected:
    explicit TQtRasterGraphic(const char* format) : format_(format) {}

private:
    const char* format_;
    QImage image_;
};

class TPngImage : public TQtRasterGraphic {
public:
    KELVORA_CLASS(TPngImage)
    TPngImage() : TQtRasterGraphic("PNG") {}
};

class TIcon : public TQtRasterGraphic {
public:
    KELVORA_CLASS(TIcon)
    TIcon() : TQtRasterGraphic("ICO") {}
};

// Registers TBitmap, TJPEGImage, TPngImage and TIcon with their file
// extensions (bmp, jpg, jpeg, png, ico). The registry does it on first use.
void RegisterRasterGraphics();

} // namespace platform
