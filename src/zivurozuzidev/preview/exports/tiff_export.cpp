/*
 * Turns a page bitmap into a single-image TIFF file and registers the export filter that does so
 * for each page. The whole file is built in one byte array and written to the stream at the end.
 * Pixel data and the values too long for a directory entry are appended first, while their offsets
 * are noted; the directory goes last, and its own offset is patched into the header. Those offsets
 * count from the start of the array, so the stream has to stand at its beginning when the image is
 * written.
 */
#include "zivurozuzidev/preview/exports/tiff_export.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/preview/exports/graphic_export_forms.h"
#include "zivurozuzidev/preview/exports/main_export_filter.h"

#include <QImage>
#include <vector>

namespace zivurozuzidev {

namespace {

// The type codes TIFF gives to 16-bit, 32-bit, fraction and text values.
enum : quint16 { kShort = 3, kLong = 4, kRational = 5, kAscii = 2 };

// The ten bytes the Software entry points at: nine characters and the
// terminating zero an ASCII value must end in.
constexpr char kSoftware[] = "Kelvora  ";
constexpr int kSoftwareLength = 10;

// One directory entry, twelve bytes in the file. A value of up to four bytes stands in value
// itself; a longer one, such as a fraction or the software text, is stored elsewhere and value
// holds its offset.
struct TEntry {
    quint16 tag;
    quint16 type;
    quint32 count;
    quint32 value;
};

void U16(QByteArray& bytes, quint32 value)
{
    // Low byte first, as the "II" in the header promises; 42 becomes 2A 00. Bits above the
    // sixteenth are dropped.
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

void U32(QByteArray& bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// 87.7 pixels per inch, whatever the page's scale.
void Resolutions(QByteArray& bytes, quint32& x, quint32& y)
{
    // A TIFF fraction is two 32-bit numbers, numerator then denominator, so 877 / 10 gives 87.7.
    // Each takes eight bytes, and x and y answer where they start.
    x = quint32(bytes.size());
    U32(bytes, 877);
    U32(bytes, 10);
    y = quint32(bytes.size());
    U32(bytes, 877);
    U32(bytes, 10);
}

quint32 Software(QByteArray& bytes)
{
    const quint32 at = quint32(bytes.size());
    bytes.append(kSoftware, kSoftwareLength);
    return at;
}

// The directory at the end of bytes, its offset patched into byte 4.
void Directory(QByteArray& bytes, const std::vector<TEntry>& entries)
{
    // The entries must come in ascending tag order, as TIFF demands, because they are written as
    // passed. Bytes must already start with the eight-byte header, whose last four bytes are
    // overwritten here.
    const quint32 at = quint32(bytes.size());
    U16(bytes, quint32(entries.size()));
    for (const TEntry& e : entries) {
        U16(bytes, e.tag);
        U16(bytes, e.type);
        // The value is written as 32 bits whatever its type. In low-byte-first order a 16-bit
        // number then lies in the first two bytes, where a reader looks for it.
        U32(bytes, e.count);
        U32(bytes, e.value);
    }
    // A zero offset to the next directory says that the file holds one image.
    U32(bytes, 0);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((at >> (8 * i)) & 0xFF);
}

QByteArray Header()
{
    QByteArray bytes("II", 2);
    U16(bytes, 42);
    // A placeholder for the directory's offset, which is unknown until the pixel data has been
    // added.
    U32(bytes, 0);
    return bytes;
}

} // namespace

void RMWriteTiff(platform::TStream& stream, platform::TBitmap& bitmap)
{
    if (bitmap.Empty())
        throw platform::EInvalidGraphic(QStringLiteral("页面图片为空，无法写成 TIFF 文件"));
    const quint32 w = quint32(bitmap.Width());
    const quint32 h = quint32(bitmap.Height());
    const int bits = platform::BitsPerPixel(bitmap.PixelFormat());
    QByteArray bytes = Header();
    quint32 xres = 0;
    quint32 yres = 0;
    if (bits == 1) {
        // Black is zero: rows whose palette starts with white are inverted.
        const QList<platform::TColor> palette = bitmap.Palette();
        // Only the colour bits of the first entry are tested, so any first colour other than black
        // inverts the rows. Without a palette the rows are written as they are.
        const bool invert = !palette.isEmpty() && (quint32(palette[0]) & 0xFFFFFF) != 0;
        // Eight pixels a byte, rounded up: 10 pixels take (10 + 7) / 8 = 2 bytes. Padding a scan
        // line has beyond that is not written.
        const int rowBytes = int((w + 7) / 8);
        const quint32 data = quint32(bytes.size());
        for (int y = 0; y < int(h); ++y) {
            const quint8* row = bitmap.ScanLine(y);
            for (int i = 0; i < rowBytes; ++i)
                bytes.append(char(invert ? ~row[i] : row[i]));
        }
        Resolutions(bytes, xres, yres);
        const quint32 software = Software(bytes);
        Directory(bytes, {{254, kLong, 1, 0},
                          {256, kShort, 1, w},
                          {257, kShort, 1, h},
                          {258, kShort, 1, 1},
                          {259, kShort, 1, 1},
                          {262, kShort, 1, 1},
                          {273, kLong, 1, data},
                          {277, kShort, 1, 1},
                          {278, kLong, 1, h},
                          {279, kLong, 1, quint32(rowBytes) * h},
                          {282, kRational, 1, xres},
                          {283, kRational, 1, yres},
                          {296, kShort, 1, 2},
                          {305, kAscii, kSoftwareLength, software}});
    } else if (bits == 4 || bits == 8) {
        const int colours = 1 << bits;
        const QList<platform::TColor> palette = bitmap.Palette();
        // TIFF wants all reds, then all greens, then all blues, and a TColor has red in its lowest
        // byte, hence the shifts 0, 8, 16. The table must have the full 16 or 256 entries per
        // colour, so missing palette entries are written as black.
        for (int shift : {0, 8, 16})
            for (int i = 0; i < colours; ++i) {
                const quint32 c = i < palette.size() ? quint32(palette[i]) : 0;
                // The table holds 16-bit values, so the 8-bit part moves to the high byte: 0x80
                // becomes 0x8000.
                U16(bytes, ((c >> shift) & 0xFF) << 8);
            }
        Resolutions(bytes, xres, yres);
        const quint32 software = Software(bytes);
        // A 4-bit row keeps its last pixel, padded to a whole byte.
        const int rowBytes = bits == 4 ? int((w + 1) / 2) : int(w);
        const quint32 data = quint32(bytes.size());
        for (int y = 0; y < int(h); ++y)
            bytes.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), rowBytes);
        // Tag 320 points at byte 8 because the colour table was appended straight after the
        // header. With 8 bits its count is 3 * 256 = 768 values; anything put before the table
        // would have to change that offset.
        Directory(bytes, {{254, kLong, 1, 0},
                          {256, kShort, 1, w},
                          {257, kShort, 1, h},
                          {258, kShort, 1, quint32(bits)},
                          {259, kShort, 1, 1},
                          {262, kShort, 1, 3},
                          {273, kLong, 1, data},
                          {277, kShort, 1, 1},
                          {278, kLong, 1, h},
                          {279, kLong, 1, quint32(rowBytes) * h},
                          {282, kRational, 1, xres},
                          {283, kRational, 1, yres},
                          {296, kShort, 1, 2},
                          {305, kAscii, kSoftwareLength, software},
                          {320, kShort, quint32(3 * colours), 8}});
    } else {
        // 15, 16, 24 and 32 bits: red, green, blue bytes, three a pixel.
        Resolutions(bytes, xres, yres);
        // Three 16-bit depths take six bytes and do not fit into an entry, so tag 258 gets their
        // offset. The fractions lie at 8 and 16, the depths at 24, the software text at 30 and the
        // pixels at 40.
        const quint32 samples = quint32(bytes.size());
        U16(bytes, 8);
        U16(bytes, 8);
        U16(bytes, 8);
        const quint32 software = Software(bytes);
        const QImage image = bitmap.ToImage().convertToFormat(QImage::Format_RGB888);
        const quint32 data = quint32(bytes.size());
        // QImage pads its scan lines to four bytes, so only w * 3 are taken: 15 of the 16 bytes
        // for a width of 5.
        for (int y = 0; y < int(h); ++y)
            bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), int(w * 3));
        Directory(bytes, {{254, kLong, 1, 0},
                          {256, kShort, 1, w},
                          {257, kShort, 1, h},
                          {258, kShort, 3, samples},
                          {259, kShort, 1, 1},
                          {262, kShort, 1, 2},
                          {273, kLong, 1, data},
                          {277, kShort, 1, 3},
                          {278, kLong, 1, h},
                          {279, kLong, 1, w * h * 3},
                          {282, kRational, 1, xres},
                          {283, kRational, 1, yres},
                          {284, kShort, 1, 1},
                          {296, kShort, 1, 2},
                          {305, kAscii, kSoftwareLength, software}});
    }
    stream.WriteBuffer(bytes);
}

const platform::TClassInfo& TRMTiffExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMTiffExport>;
    using F = TRMTiffExport;
    // The defaults repeat the starting values of the members in the header and must change
    // together with them.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMTiffExport>(
        QStringLiteral("TRMTiffExport"), TRMGraphicExport::StaticClassInfo(),
        {P::Bool("Monochrome", &F::Monochrome, &F::SetMonochrome).Default(false),
         P::Enum("PixelFormat", TypeInfoTPixelFormat(), &F::PixelFormat, &F::SetPixelFormat)
             .Default(int(platform::TPixelFormat::pf24bit))});
    return info;
}

TRMTiffExport::TRMTiffExport(platform::TComponent* owner) : TRMGraphicExport(owner, QStringLiteral("tif"))
{
    RMRegisterExportFilter(this, QStringLiteral("Tiff Picture (*.tif)"), QStringLiteral("*.tif"));
}

void TRMTiffExport::SavePage(TRMEndPage* page)
{
    // The two options shape the bitmap; the file's layout then follows from the depth the bitmap
    // really has.
    RMWriteTiff(*ExportStream, *DrawPageBitmap(page, pixelFormat_, monochrome_));
}

int TRMTiffExport::ShowOptionsDialog()
{
    // The form lives on the stack and therefore gets no owner that might delete it as well.
    TRMTiffExportForm form(nullptr);
    return form.Execute(*this);
}

} // namespace zivurozuzidev
