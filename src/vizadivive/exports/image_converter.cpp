/*
 * Draws a graphic into a fresh bitmap or metafile of the same size and encodes that to a stream in
 * the format the caller's number selects. PNG and BMP start from a bitmap filled with the key
 * colour, which the PNG path then turns into transparency. GIF is encoded here: WriteGIF writes
 * the header and palette, then hands the pixels to TGifEncoder. The encoder carries its string
 * table, bit buffer and code width from code to code, so one object serves one image.
 */
#include "vizadivive/exports/image_converter.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"

#include <array>
#include <cstring>
#include <memory>

namespace vizadivive {

// The names stand in the order of the enumerators, gpPNG as 0 to gpGIF as 5, so a new format must
// take the same place in both.
const platform::TTypeInfo& TypeInfoTfrxPictureType()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxPictureType"), {"gpPNG", "gpBMP", "gpEMF", "gpWMF", "gpJPG", "gpGIF"});
    return info;
}

QString frxPictureTypeExt(int picType)
{
    switch (picType) {
    case gpPNG: return QStringLiteral("png");
    case gpBMP: return QStringLiteral("bmp");
    case gpEMF: return QStringLiteral("emf");
    case gpWMF: return QStringLiteral("wmf");
    case gpJPG: return QStringLiteral("jpg");
    case gpGIF: return QStringLiteral("gif");
    default: return {};
    }
}

namespace {

// A bitmap of the graphic's size with the graphic drawn at (0, 0), over the
// key colour when keyed.
std::unique_ptr<platform::TBitmap> DrawnBitmap(const platform::TGraphic& graphic, platform::TPixelFormat format,
                                               bool keyed)
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    if (format != platform::TPixelFormat::pfDevice)
        bitmap->SetPixelFormat(format);
    bitmap->SetSize(graphic.Width(), graphic.Height());
    platform::TCanvas* canvas = bitmap->Canvas();
    // The fill has to come before the drawing: where the graphic leaves pixels untouched, the key
    // colour stays and KeyedToAlpha can find it.
    if (keyed) {
        bitmap->SetTransparentColor(frxPictureKeyColor);
        canvas->Brush()->SetColor(frxPictureKeyColor);
        canvas->FillRect(platform::Rect(0, 0, bitmap->Width(), bitmap->Height()));
    }
    canvas->Draw(0, 0, &graphic);
    return bitmap;
}

void SaveMetafile(const platform::TGraphic& graphic, platform::TStream& stream, bool enhanced)
{
    platform::TMetafile metafile;
    metafile.SetWidth(graphic.Width());
    metafile.SetHeight(graphic.Height());
    {
        platform::TMetafileCanvas canvas(&metafile, 0);
        canvas.Draw(0, 0, &graphic);
    }
    metafile.SetEnhanced(enhanced);
    metafile.SaveToStream(stream);
}

// The key colour of a keyed picture becomes fully transparent.
QImage KeyedToAlpha(const QImage& image)
{
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The mask clears the top byte, which is alpha in ARGB32. The comparison therefore ignores
    // alpha, and storing the key gives a matching pixel alpha 0.
    const quint32 key = platform::ColorToRgb(frxPictureKeyColor) & 0xFFFFFFu;
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key)
                line[x] = key;
    }
    return argb;
}

} // namespace

void frxSaveGraphicToStream(const platform::TGraphic& graphic, platform::TStream& stream, int picType)
{
    switch (picType) {
    case gpPNG: {
        const auto bitmap = DrawnBitmap(graphic, platform::TPixelFormat::pf24bit, true);
        platform::TPngImage png;
        png.SetImage(KeyedToAlpha(bitmap->ToImage()));
        png.SaveToStream(stream);
        break;
    }
    case gpBMP: {
        const auto bitmap = DrawnBitmap(graphic, platform::TPixelFormat::pf24bit, true);
        bitmap->SaveToStream(stream);
        break;
    }
    case gpEMF: SaveMetafile(graphic, stream, true); break;
    case gpWMF: SaveMetafile(graphic, stream, false); break;
    case gpJPG: {
        const auto bitmap = DrawnBitmap(graphic, platform::TPixelFormat::pfDevice, false);
        platform::TJPEGImage jpeg;
        jpeg.Assign(bitmap.get());
        jpeg.SaveToStream(stream);
        break;
    }
    case gpGIF: {
        const auto bitmap = DrawnBitmap(graphic, platform::TPixelFormat::pfDevice, false);
        WriteGIF(stream, *bitmap);
        break;
    }
    default: break;
    }
}

void frxSaveGraphicToFile(const platform::TGraphic& graphic, const QString& fileName, int picType)
{
    platform::TFileStream file(fileName, platform::fmCreate);
    frxSaveGraphicToStream(graphic, file, picType);
}

// --- GIF --------------------------------------------------------------------

namespace {

// The LZW code stream of GIF for 8-bit pixels: codes packed least
// significant bit first into data sub-blocks of up to 254 bytes.
class TGifEncoder {
public:
    explicit TGifEncoder(platform::TStream& stream) : stream_(stream) { keys_.fill(-1); }

    // Expects 8-bit rows, one palette index per byte. prefix is the code of the longest known
    // string; when the next pixel makes it unknown, prefix is written, the longer string gets the
    // next free code, and matching restarts from that pixel. Three pixels of value 7 are written
    // as 7 and 258, because the first pair has just become 258. Without pixels, just the clear and
    // end codes are written.
    void Encode(platform::TBitmap& bitmap)
    {
        const int width = bitmap.Width();
        const int height = bitmap.Height();
        Output(kClear);
        int prefix = -1;
        for (int y = 0; y < height; ++y) {
            const quint8* row = bitmap.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                const int c = row[x];
                if (prefix < 0) {
                    prefix = c;
                    continue;
                }
                // Prefix codes stay below 4096, so they fit in twelve bits and each pair has its
                // own key. Pixel 7 after code 7 gives 7 × 4096 + 7 = 28679, with first slot 112 ^
                // 7 = 119.
                const int key = (c << 12) + prefix;
                int slot = (c << 4) ^ prefix;
                if (keys_[std::size_t(slot)] != key && keys_[std::size_t(slot)] >= 0) {
                    // A collision steps back by a fixed distance, wrapping at the start. The table
                    // size is prime, so the steps can reach every slot, and codes 258 to 4095 fill
                    // at most 3838 of the 5003, so the search ends.
                    const int step = slot == 0 ? 1 : kTableSize - slot;
                    do {
                        slot -= step;
                        if (slot < 0)
                            slot += kTableSize;
                    } while (keys_[std::size_t(slot)] != key && keys_[std::size_t(slot)] >= 0);
                }
                if (keys_[std::size_t(slot)] == key) {
                    prefix = codes_[std::size_t(slot)];
                    continue;
                }
                Output(prefix);
                prefix = c;
                if (free_ < kMaxCodes) {
                    keys_[std::size_t(slot)] = key;
                    codes_[std::size_t(slot)] = qint16(free_++);
                } else {
                    // The codes are used up, so the table is emptied and the clear code tells the
                    // decoder to do the same. prefix already holds the current pixel, which starts
                    // the first new string. The clear code itself still goes out at the old width.
                    keys_.fill(-1);
                    free_ = kFirstFree;
                    clearing_ = true;
                    Output(kClear);
                }
            }
        }
        if (prefix >= 0)
            Output(prefix);
        Output(kEnd);
        if (bitCount_ > 0)
            Byte(quint8(bits_));
        Flush();
    }

private:
    static constexpr int kTableSize = 5003;
    static constexpr int kMaxCodes = 4096;
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;
    static constexpr int kFirstFree = 258;

    void Output(int code)
    {
        bits_ |= quint32(code) << bitCount_;
        bitCount_ += width_;
        while (bitCount_ >= 8) {
            Byte(quint8(bits_));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
        // The width changes after a code is written, since a decoder learns each new entry one
        // code later. When free_ has reached 512, the next code still takes 9 bits and the
        // following ones 10. Growth stops at GIF's limit of 12.
        if (clearing_) {
            clearing_ = false;
            width_ = 9;
        } else if (free_ > (1 << width_) - 1 && width_ < 12) {
            ++width_;
        }
    }

    void Byte(quint8 b)
    {
        buffer_[std::size_t(count_++)] = b;
        if (count_ == int(buffer_.size()))
            Flush();
    }

    // A sub-block is a length byte followed by its data. An empty buffer writes nothing, because a
    // length of 0 would end the image data early.
    void Flush()
    {
        if (count_ == 0)
            return;
        const quint8 length = quint8(count_);
        stream_.WriteBuffer(&length, 1);
        stream_.WriteBuffer(buffer_.data(), count_);
        count_ = 0;
    }

    platform::TStream& stream_;
    std::array<int, kTableSize> keys_{};
    std::array<qint16, kTableSize> codes_{};
    std::array<quint8, 254> buffer_{};
    int count_ = 0;
    quint32 bits_ = 0;
    int bitCount_ = 0;
    int width_ = 9;
    int free_ = kFirstFree;
    bool clearing_ = false;
};

void PutWord(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

} // namespace

void WriteGIF(platform::TStream& stream, platform::TBitmap& bitmap)
{
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    // Checked before the reduction to 8 bits, so a refused bitmap keeps its pixel format.
    if (width >= 65536 || height >= 65536)
        throw platform::EInvalidGraphic(
            QStringLiteral("GIF 图像不能超过 65535 × 65535 像素(此图为 %1 × %2)").arg(width).arg(height));
    bitmap.SetPixelFormat(platform::TPixelFormat::pf8bit);
    const QList<platform::TColor> palette = bitmap.Palette();

    QByteArray head("GIF89a");
    PutWord(head, width);
    PutWord(head, height);
    head.append(char(0xE7));
    head.append('\0');
    head.append('\0');
    for (int i = 0; i < 256; ++i) {
        // Entries the palette lacks are never referred to; they stay black.
        const quint32 c = i < palette.size() ? quint32(platform::ColorToRGB(palette[i])) : 0;
        head.append(char(c & 0xFF));
        head.append(char((c >> 8) & 0xFF));
        head.append(char((c >> 16) & 0xFF));
    }
    head.append("\x21\xF9\x04\x00\x00\x00\x00\x00", 8);
    head.append("\x21\xFE\x0A", 3);
    // The 0x0A written just before is the length of this text, so a text of another length needs
    // another count.
    head.append("VizaDivive");
    head.append('\0');
    head.append(char(0x2C));
    PutWord(head, 0);
    PutWord(head, 0);
    PutWord(head, width);
    PutWord(head, height);
    head.append('\0');
    head.append(char(8));
    stream.WriteBuffer(head);

    TGifEncoder(stream).Encode(bitmap);
    // The zero-length sub-block ends the image data, and the semicolon ends the file.
    stream.WriteBuffer(QByteArray("\0;", 2));
}

} // namespace vizadivive
