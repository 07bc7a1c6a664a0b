#pragma once

#include "platform/graphics/graphic.h"

#include <memory>

// The compressed raster pictures: JPEG (through libjpeg), PNG (through
// libpng) and icons (through Qt). Each keeps the file it was loaded from and
// writes it back unchanged until it is modified.
//
// A JPEG or PNG file is checked when it is loaded (a JPEG decoded whole at an
// eighth of its size, and refused, then and at every decode, when its decode
// would hold more coefficients or do more work, counted in blocks walked,
// than its size allows (limits.h); a PNG read through a row at a time, or,
// where its pixels far outnumber its bytes, checked by its chunks, their
// checksums and the length its compressed rows inflate to, and read through
// only where these are not sound). Damage only a decode finds (a PNG's row filters or
// its stream's checksum) makes every decode of the file the reason, written
// in place of its pixels, so whatever shows the picture shows why. A file is
// decoded only when drawn (TEncodedPixels): a picture of up to 4096 × 4096 pixels whole, a
// larger one at the smallest of 1/2, 1/4 or 1/8 of its size that still covers
// the box it is drawn into, and of that only the part the canvas shows (a
// picture drawn at its own size into a small box: the box's pixels). One decode serves every picture of the same bytes
// while any of them holds it, and the most recently drawn a while after
// (MaxRetainedDecodesBytes); the decodes held stay within
// MaxDecodedPicturesBytes (limits.h). The eighth-size decode that checks a
// picture too large to be drawn whole is kept as its decode at that scale,
// and a whole decode serves the parts of it. A file loaded again while a picture
// holds it (or soon after the last let it go), or one that has a decode, is
// not checked again, and the loads of one file share its bytes. A file
// loaded by its name is not even read again while its name, device, inode,
// size and times stay those it had when read (LoadFile).
namespace platform {

// An image of width × height pixels drawn into r, of which the box visible
// can show a part: the image's pixels that part needs (whole pixels, so a
// little more than shows), the whole image when all of it shows or r is
// mirrored, and an empty rectangle when none shows.
QRect ShownPixels(const TRect& r, int width, int height, const TRect& visible);
// The box within r that the pixels part of such an image cover.
TRect PartBox(const TRect& r, int width, int height, const QRect& part);

// The JPEG decodes the process has made: each a pass over a file's scans,
// to check it or for its pixels.
qint64 JpegDecodesMade();

// The JPEG decoding one load may do in all (a template's pictures, a
// prepared report's, those a preview's drawing reads), open while it lives
// on the thread that made it. Every decode within draws its work from it
// as well as from its own file's allowance, so that many files each within
// their own allowance cannot add up to minutes: a decode past what is left
// is refused, naming the picture's size. The budget grows with the bytes of
// the files decoded, which honest photographs need a small part of. A
// budget made while another is open on the thread draws from that one.
class TJpegDecodeBudget {
public:
    TJpegDecodeBudget();
    ~TJpegDecodeBudget();
    TJpegDecodeBudget(const TJpegDecodeBudget&) = delete;
    TJpegDecodeBudget& operator=(const TJpegDecodeBudget&) = delete;

private:
    bool outermost_;
};

// Pictures up to this decoded size are drawn whole; larger ones at the size
// of the box they are drawn into.
inline constexpr qint64 WholePictureBytes = qint64(4096) * 4096 * 4;

// The colour of the frame and reason that a picture whose data turns out bad
// only when decoded shows in place of its pixels.
inline constexpr QRgb BadPictureColor = 0xFFB00000;

enum class TPixelCoding : quint8 { pcNone, pcJpeg, pcPng };

// Whether drawing graphic into r on canvas shows, in place of its pixels,
// why its data is bad (a JPEG or PNG file found damaged when decoded). That
// reason is laid out for the box it is drawn into, so a picture placed at its
// own size, of which its object's box shows only a corner, is placed as a
// stretched one is. The decode that tells is the one the drawing then uses.
bool DrawsReason(const TGraphic& graphic, const TCanvas& canvas, const TRect& r);

// The file of a JPEG or PNG picture, kept as it is, and its pixels decoded
// when asked for. Copies share the file and the decode.
class TEncodedPixels {
public:
    // Checks the file as said above (and its size against limits.h) and keeps it;
    // raises EInvalidGraphic for bad data, and keeps what it had then. A
    // file of the same bytes loaded before is taken as it was checked, its
    // bytes shared.
    void Load(const QByteArray& data, TPixelCoding coding);
    // Load of the file's contents, opened and read as TPictureFile says
    // (picture_file.h); a file loaded by that name before and alike since
    // (same device, inode, size, modification and change times) is taken as
    // it was checked, unread. A file modified within moments of being read
    // (its times may not tell a second change) is read again.
    void LoadFile(const QString& fileName, TPixelCoding coding);
    // Keeps a file just encoded, of that size.
    void Take(const QByteArray& data, TPixelCoding coding, int width, int height, bool alpha);
    void Clear();

    bool Empty() const { return width_ == 0 || height_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The file has transparent pixels (PNG with alpha or a transparent colour).
    bool Alpha() const { return alpha_; }
    TPixelCoding Coding() const { return coding_; }
    const QByteArray& Data() const { return data_; }

    // The pixels for drawing into a box of the given size (the whole picture
    // for 0 × 0), smaller than the box only when the held decodes would pass
    // their budget otherwise: RGB32 when opaque, else ARGB32 whole and ARGB32
    // premultiplied reduced.
    // Raises EOutOfMemory.
    std::shared_ptr<const QImage> Decoded(qint64 boxWidth, qint64 boxHeight) const;
    // The pixels of part of the picture (its own pixels, inside it) for
    // drawing into a box of the given size, at the smallest of 1/2 … 1/16
    // (JPEG 1/8) that still covers the box, or smaller past the budget; the
    // part read (on whole blocks of the reduction) goes to read.
    // Raises EOutOfMemory.
    std::shared_ptr<const QImage> DecodedPart(const QRect& part, qint64 boxWidth, qint64 boxHeight,
                                              QRect& read) const;
    // The pixels for drawing into dest on canvas: of a picture too large to
    // be drawn whole, the part the canvas shows, with dest cut to the box
    // they cover; else as Decoded. Null when nothing shows.
    std::shared_ptr<const QImage> Shown(const TCanvas& canvas, TRect& dest) const;
    // The whole picture whatever the budget (shared as a decode while it
    // fits), for a caller that needs every pixel.
    QImage Whole() const;

private:
    // Takes a file the process has checked: its bytes, size and hash.
    void Adopt(std::shared_ptr<const void> file);
    // The decode at 1/divisor of part (the whole picture when null); of a
    // file whose data turns out bad, the reason in place of its pixels.
    QImage DecodeAt(int divisor, const QRect& part = QRect()) const;
    QImage DecodeFile(int divisor, const QRect& part) const;
    // The hash of the data, worked out when a decode first looks for it: a
    // picture made to be saved is never decoded.
    size_t DataHash() const;

    QByteArray data_;
    TPixelCoding coding_ = TPixelCoding::pcNone;
    int width_ = 0;
    int height_ = 0;
    bool alpha_ = false;
    // The loaded file as the process knows it, while this holds it.
    std::shared_ptr<const void> file_;
    mutable size_t dataHash_ = 0;
    mutable bool hashed_ = false;
    // The decode last drawn from, shared with copies; its scale's divisor.
    mutable std::shared_ptr<const QImage> decoded_;
    mutable int decodedDivisor_ = 0;
    // The part last drawn from, its reduction and the pixels it holds.
    mutable std::shared_ptr<const QImage> part_;
    mutable int partDivisor_ = 0;
    mutable QRect partRead_;
};

// A picture kept as its JPEG or PNG file: it loads, saves and measures the
// file, and gives its pixels from the file's decodes.
class TEncodedGraphic : public TGraphic {
public:
    bool Empty() const override { return pixels_.Empty(); }
    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }
    QImage ToImage() const override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // LoadFromFile's way for these: through TEncodedPixels::LoadFile, so a
    // file loaded for every record is read once while it stays unchanged.
    void LoadFile(const QString& fileName);

    // The file and its decodes.
    const TEncodedPixels& Pixels() const { return pixels_; }

protected:
    explicit TEncodedGraphic(TPixelCoding coding) : coding_(coding) {}

    TEncodedPixels pixels_;

private:
    TPixelCoding coding_;
};

class TJPEGImage : public TEncodedGraphic {
public:
    KELVORA_CLASS(TJPEGImage)

    TJPEGImage() : TEncodedGraphic(TPixelCoding::pcJpeg) {}

    void Assign(const TPersistent* source) override;

    // 1..100, used when the image is encoded again (default 90).
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int value);
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool value);
    bool ProgressiveEncoding() const { return progressive_; }
    void SetProgressiveEncoding(bool value);

    void Draw(TCanvas& canvas, const TRect& r) const override;
    // Encodes the image with the current settings.
    void SetImage(const QImage& image);

    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;

private:
    void Encode(const QImage& image);

    int quality_ = 90;
    bool grayscale_ = false;
    bool progressive_ = false;
};

class TPngImage : public TEncodedGraphic {
public:
    KELVORA_CLASS(TPngImage)

    TPngImage() : TEncodedGraphic(TPixelCoding::pcPng) {}

    void Assign(const TPersistent* source) override;
    void Draw(TCanvas& canvas, const TRect& r) const override;
    // Encodes the image.
    void SetImage(const QImage& image);
};

// An icon: a file Qt decodes, kept as loaded.
class TIcon : public TGraphic {
public:
    KELVORA_CLASS(TIcon)

    TIcon() = default;

    void Assign(const TPersistent* source) override;
    bool Empty() const override { return image_.isNull(); }
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void Draw(TCanvas& canvas, const TRect& r) const override;
    QImage ToImage() const override { return image_; }
    void SetImage(const QImage& image);
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

private:
    QImage image_;
};

// Registers TBitmap, TJPEGImage, TPngImage and TIcon with their file
// extensions (bmp, jpg, jpeg, png, ico). The registry does it on first use.
void RegisterRasterGraphics();

} // namespace platform
