#pragma once

#include "platform/graphics/graphic.h"

#include <QList>
#include <QRgb>

// A bitmap: pixels in one of the platform's pixel formats, an optional
// palette, rows to read and write directly (ScanLine), a canvas to draw on,
// and BMP files written by our own writer in the bitmap's format (so a 4-bit
// or 16-bit bitmap stays one).
//
// Two forms of the pixels are kept, one current at a time: 32-bit pixels for
// the canvas, and the rows in the pixel format for ScanLine. Asking for one
// converts from the other; a pointer from ScanLine stays valid until the
// canvas is used or the size or format changes.
//
// A BMP file whose pixels are a PNG file (compression 5) keeps them
// compressed: drawing decodes them at the size of the box as a PNG picture
// does (raster_images.h), and only another use of the pixels unpacks them.
//
// A BMP file loaded by its name is read and decoded once while it stays
// unchanged (LoadNamedPicture, picture_file.h): every bitmap loaded from it
// shares the first load's pixels and bytes until it changes them, and the
// most recently loaded stay known a while after the last such bitmap went,
// within MaxRetainedDecodesBytes (limits.h).
namespace platform {

class TEncodedPixels;

enum class TPixelFormat : quint8 { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum class TTransparentMode : quint8 { tmAuto, tmFixed };

// Bits per pixel of a format (pfDevice and pfCustom are 32).
int BitsPerPixel(TPixelFormat format);

class TBitmap : public TGraphic {
public:
    KELVORA_CLASS(TBitmap)

    TBitmap();
    ~TBitmap() override;

    void Assign(const TPersistent* source) override;

    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int value) override { SetSize(value, height_); }
    void SetHeight(int value) override { SetSize(width_, value); }
    // New pixels are white; kept pixels stay.
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels; to pf1bit by the canvas's background colour (that
    // colour white, every other black), to palette formats by the nearest entry.
    void SetPixelFormat(TPixelFormat value);
    bool Monochrome() const { return format_ == TPixelFormat::pf1bit; }
    void SetMonochrome(bool value);
    // Palette entries as TColor values; formats with more than 8 bits have none.
    QList<TColor> Palette() const { return palette_; }
    void SetPalette(const QList<TColor>& value);

    // Row y (0 = top) in the pixel format's layout: BMP row order of bytes,
    // padded to 4 bytes. Raises ERangeError "Scan line index out of range".
    quint8* ScanLine(int y);
    int BytesPerLine() const;

    // The canvas on the bitmap's pixels (created on first use).
    TCanvas* Canvas();

    // The colour that Transparent drawing leaves out: the lower-left pixel
    // in automatic mode, else the fixed colour.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode value);

    void Draw(TCanvas& canvas, const TRect& r) const override;
    QImage ToImage() const override;
    // The pixels to draw into a box of that size: the bitmap's own, or of a
    // bitmap kept compressed a decode that covers the box.
    QImage PixelsFor(qint64 boxWidth, qint64 boxHeight) const;
    // The pixels to draw into dest on canvas: the bitmap's own, or of a
    // bitmap kept compressed the part the canvas shows, with dest cut to the
    // box they cover (raster_images.h). Null when nothing shows.
    QImage PixelsShown(const TCanvas& canvas, TRect& dest) const;
    // Takes a PNG picture's file as the pixels, kept compressed: the bitmap
    // saves itself as a BMP file of PNG compression.
    void SetPng(const TEncodedPixels& png);
    bool Compressed() const { return compressed_ != nullptr; }
    // The BMP file the bitmap was loaded from while its pixels are the
    // file's, else empty.
    const QByteArray& FileBytes() const { return OriginalBytes(); }
    // The PNG file while the pixels are kept compressed, else nullptr.
    const TEncodedPixels* CompressedPixels() const { return compressed_.get(); }
    // Sets size, pixels and the format that fits the image (24 bits for
    // opaque colour images, 32 with alpha, indexed formats with their palette).
    void SetImage(const QImage& image);

    // BMP files (uncompressed, RLE and PNG, 1 to 32 bits); saving writes the
    // bitmap's own format.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // LoadFromFile's way for bitmaps, so that a file loaded for every record
    // is read and decoded once while it stays unchanged.
    void LoadFile(const QString& fileName);
    // A file is for other programs as well, which seldom read PNG
    // compression: a bitmap kept compressed is written unpacked.
    void SaveToFile(const QString& fileName) const override;
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;

private:
    void Unpack() const;
    void EnsureImage() const;
    void EnsureNative() const;
    void Rebind();
    void Reset();

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pfDevice;
    QList<TColor> palette_;
    mutable QImage image_;
    mutable QByteArray native_;
    mutable bool imageCurrent_ = true;
    std::unique_ptr<TCanvas> canvas_;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = TTransparentMode::tmAuto;
    // The PNG file of the pixels while they are kept compressed; image_ and
    // native_ are empty until they are unpacked.
    mutable std::unique_ptr<TEncodedPixels> compressed_;
    // The bitmap its file made when loaded by name, while the pixels are
    // that file's: it keeps the file known for the next load of the name.
    std::shared_ptr<const void> file_;
};

} // namespace platform
