/*
 * Turns PNG bytes held in memory into a header, a declared size, a check of the compressed rows,
 * or pixels. The header and the pixels come through libpng: each such call builds a reader on the
 * heap, sets its own jump point and lets libpng pull bytes from the data; a fault jumps back there
 * and its text becomes the user's reason. The declared size and the row check parse the bytes
 * themselves and give no reason. Decoding either lets libpng write straight into the image, or
 * reads one row at a time and sums premultiplied pixels into blocks whose means become the image.
 */
#include "platform/graphics/png_reader.h"

#include "platform/runtime/limits.h"
#include "platform/runtime/zlib_streams.h"

#include <QtEndian>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// Everything a reading changes lives here, on the heap, so that it is still
// whole when libpng jumps back out of a damaged file.
struct TPngRead {
    // Keeps a reference, not a copy, so the data must outlive the reader.
    explicit TPngRead(const QByteArray& data) : Data(data) {}
    // Runs on success and failure alike, as the owner returns normally after a jump. Row and Sums
    // come from malloc and calloc, hence free, which takes null for buffers never made.
    ~TPngRead()
    {
        if (Png != nullptr)
            png_destroy_read_struct(&Png, &Info, nullptr);
        std::free(Row);
        std::free(Sums);
    }
    // A copy would destroy the same libpng structures and buffers twice.
    TPngRead(const TPngRead&) = delete;
    TPngRead& operator=(const TPngRead&) = delete;

    const QByteArray& Data;
    // Bytes already handed to libpng; stays between 0 and the data's size, as PngSource checks
    // each length before advancing it.
    qsizetype Position = 0;
    char Message[256] = {};
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    png_bytep Row = nullptr;
    // Per reduced pixel: blue, green, red premultiplied by alpha, and alpha,
    // summed over its block (at most 16 × 16 pixels of 255).
    quint16* Sums = nullptr;
};

// libpng requires that its error handler does not return. The text is copied first, cut to 255
// characters if longer, so that the code at the jump point can still read it.
void PngError(png_structp png, png_const_charp text)
{
    auto* read = static_cast<TPngRead*>(png_get_error_ptr(png));
    std::snprintf(read->Message, sizeof read->Message, "%s", text);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngSource(png_structp png, png_bytep out, size_t length)
{
    auto* read = static_cast<TPngRead*>(png_get_io_ptr(png));
    // The remainder cannot be negative, so the cast to an unsigned size is sound. Reason looks for
    // this very text to call the file incomplete.
    if (length > size_t(read->Data.size() - read->Position))
        png_error(png, "unexpected end of data");
    std::memcpy(out, read->Data.constData() + read->Position, length);
    read->Position += qsizetype(length);
}

// A reader over the data, or nullptr when libpng cannot make one.
std::unique_ptr<TPngRead> OpenPng(const QByteArray& data, QString& message)
{
    // libpng keeps this address for both its error and its read callbacks, so the reader must stay
    // where it is until it is destroyed.
    auto read = std::make_unique<TPngRead>(data);
    read->Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, read.get(), PngError, PngWarning);
    if (read->Png != nullptr)
        read->Info = png_create_info_struct(read->Png);
    // Either half may have failed; the destructor frees the one that was made.
    if (read->Png == nullptr || read->Info == nullptr) {
        message = QStringLiteral("内存不足");
        return nullptr;
    }
    png_set_read_fn(read->Png, read.get(), PngSource);
    // Makes libpng reject an IHDR with a longer side while reading the header, before any row
    // buffer is sized from it.
    png_set_user_limits(read->Png, MaxPictureSidePixels, MaxPictureSidePixels);
    return read;
}

// What is wrong with a file, in the user's words, from libpng's and zlib's
// message (a chunk's name before a colon, then the fault).
QString Reason(const char* text)
{
    const QByteArray fault(text);
    // The first match wins, so the order of the tests matters: "IHDR: CRC error" is a checksum
    // fault, not a bad header, and "Missing PLTE before IDAT" is a palette fault, not missing
    // pixels.
    const auto has = [&](const char* words) { return fault.contains(words); };
    if (has("CRC"))
        return QStringLiteral("数据校验错误");
    if (has("Not a PNG") || has("ASCII conversion"))
        return QStringLiteral("不是 PNG 文件");
    if (has("unexpected end of data"))
        return QStringLiteral("文件不完整");
    if (has("Not enough image data"))
        return QStringLiteral("图像数据不完整");
    if (has("IHDR"))
        return QStringLiteral("文件头无效");
    if (has("PLTE"))
        return QStringLiteral("调色板无效");
    if (has("IEND") || has("before IDAT"))
        return QStringLiteral("缺少图像数据");
    if (has("memory"))
        return QStringLiteral("内存不足");
    // "nflate" and "ompression" lack their first letter so that they match with either a capital
    // or a small one.
    if (has("check") || has("invalid") || has("nflate") || has("ompression") || has("zlib") || has("too far"))
        return QStringLiteral("压缩数据损坏");
    return QStringLiteral("数据损坏");
}

quint16 Premultiplied(png_byte colour, png_byte alpha)
{
    // Adding 127 rounds to the nearest: colour 200 at alpha 128 gives 25727 / 255 = 100. The
    // result never exceeds alpha, and alpha 255 leaves the colour as it is.
    return quint16((unsigned(colour) * alpha + 127) / 255);
}

} // namespace

bool ReadPngHeader(const QByteArray& data, TPngHeader& header, QString& message)
{
    std::unique_ptr<TPngRead> read = OpenPng(data, message);
    if (read == nullptr)
        return false;
    // Returns a second time, non-zero, when PngError jumps. The pointer to the reader was set
    // before this and is not changed after it, so it is still valid then.
    if (setjmp(png_jmpbuf(read->Png))) {
        message = Reason(read->Message);
        return false;
    }
    png_read_info(read->Png, read->Info);
    header.Width = int(png_get_image_width(read->Png, read->Info));
    header.Height = int(png_get_image_height(read->Png, read->Info));
    // png_read_info reads the chunks ahead of the first IDAT, so a tRNS chunk there is already
    // known.
    header.Alpha = (png_get_color_type(read->Png, read->Info) & PNG_COLOR_MASK_ALPHA) != 0
                || png_get_valid(read->Png, read->Info, PNG_INFO_tRNS) != 0;
    return true;
}

bool DeclaredPngSize(const QByteArray& data, qint64& width, qint64& height)
{
    // The signature, then the first chunk: its length, "IHDR", width, height.
    if (data.size() < 24 || !data.startsWith("\x89PNG\r\n\x1A\n") || data.mid(12, 4) != "IHDR")
        return false;
    // The width lies after 8 bytes of signature, 4 of length and 4 of type. Read as unsigned into
    // 64 bits, it cannot turn negative; zero is passed on for the caller to judge.
    width = qFromBigEndian<quint32>(data.constData() + 16);
    height = qFromBigEndian<quint32>(data.constData() + 20);
    return true;
}

// Works out how many bytes the rows must inflate to from IHDR, gathers the IDATs while checking
// each chunk passed, then compares that number with the length of the compressed stream.
bool PngRowsLookWhole(const QByteArray& data)
{
    if (!data.startsWith("\x89PNG\r\n\x1A\n"))
        return false;
    // Points into data while there is a single IDAT; appending a second one makes it a copy of its
    // own.
    QByteArray compressed;
    quint64 rows = 0;
    bool header = false, inPixels = false;
    for (qsizetype at = 8;;) {
        // Length, type and checksum take 12 bytes even in an empty chunk. Data that ends right
        // after its last IDAT fails here, as the loop needs a following chunk to stop.
        if (data.size() - at < 12)
            return false;
        const quint32 length = qFromBigEndian<quint32>(data.constData() + at);
        if (length > 0x7FFFFFFFu || length > quint64(data.size() - at - 12))
            return false;
        const QByteArrayView typeAndData(data.constData() + at + 4, qsizetype(length) + 4);
        // The checksum covers the type and the body but not the length, so the span starts 4 bytes
        // into the chunk.
        if (Crc32(typeAndData) != qFromBigEndian<quint32>(data.constData() + at + 8 + length))
            return false;
        const QByteArrayView type = typeAndData.first(4);
        const uchar* body = reinterpret_cast<const uchar*>(data.constData()) + at + 8;
        at += 12 + qsizetype(length);
        if (!header) {
            // Width, height, bit depth, colour type, compression, filter,
            // interlace: the sizes of the rows.
            if (type != "IHDR" || length != 13)
                return false;
            header = true;
            const quint64 width = qFromBigEndian<quint32>(body), height = qFromBigEndian<quint32>(body + 4);
            const unsigned depth = body[8], colour = body[9];
            const unsigned channels = colour == 0 || colour == 3 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
            if (channels == 0 || depth == 0 || depth > 16 || width == 0 || height == 0 || width > 0x7FFFFFFFu
                || height > 0x7FFFFFFFu || body[12] > 1)
                return false;
            const quint64 bits = quint64(channels) * depth;
            // One filter byte, then the pixels' bits rounded up to whole bytes: 10 columns of 1
            // bit take 1 + 17 / 8 = 3 bytes.
            const auto rowBytes = [bits](quint64 columns) { return 1 + (columns * bits + 7) / 8; };
            if (body[12] == 0) {
                rows = height * rowBytes(width);
            } else {
                // Each pass is stored as a smaller picture with its own filter bytes. A pass
                // without columns stores nothing: in a picture 4 wide and 8 high, pass 1 has one
                // row but no columns, and counting it would add a byte that is not there.
                for (int pass = 0; pass < 7; ++pass) {
                    const quint64 columns = PNG_PASS_COLS(width, pass), passRows = PNG_PASS_ROWS(height, pass);
                    if (columns != 0 && passRows != 0)
                        rows += passRows * rowBytes(columns);
                }
            }
        } else if (type == "IDAT") {
            // One IDAT is read where it lies; several are joined.
            if (!inPixels)
                compressed = QByteArray::fromRawData(reinterpret_cast<const char*>(body), qsizetype(length));
            else if (compressed.size() + qint64(length) > MaxMemoryStreamBytes)
                return false;
            else
                compressed.append(reinterpret_cast<const char*>(body), qsizetype(length));
            inPixels = true;
        } else if (inPixels || type == "IEND") {
            // The pixels are read no further than their last IDAT.
            break;
        }
    }
    quint64 inflated = 0;
    // A stream too short or too long fails alike. For 100 × 50 pixels of 8-bit RGB in plain rows
    // the length must be 50 × 301 = 15050.
    return inPixels && ZlibInflatedLength(compressed, rows, inflated) && inflated == rows;
}

bool DecodePng(const QByteArray& data, int divisor, QImage* image, QString& message, const QRect& region)
{
    // Keeps the 16-bit sums from overflowing: 16 × 16 × 255 = 65280 fits, 17 × 17 × 255 = 73695
    // would not.
    if (divisor < 1 || divisor > 16) {
        message = QStringLiteral("reduction out of range");
        return false;
    }
    std::unique_ptr<TPngRead> read = OpenPng(data, message);
    if (read == nullptr)
        return false;
    // The png_error calls below land here too. A jump skips destructors, so nothing declared after
    // this point may own memory; the buffers hang on the reader instead.
    if (setjmp(png_jmpbuf(read->Png))) {
        message = Reason(read->Message);
        return false;
    }
    png_structp png = read->Png;
    png_infop info = read->Info;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // The pixels read: the region, or the whole picture.
    const QRect whole(0, 0, int(width), int(height));
    // Without an image the region is ignored and every row is read.
    const bool part = image != nullptr && !region.isNull() && region != whole;
    const QRect wanted = part ? region : whole;
    if (image != nullptr) {
        const QImage::Format format =
            divisor == 1 && !part ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
        if ((image->format() != format && image->format() != QImage::Format_RGB32) || !whole.contains(wanted)
            || image->width() != ReducedSide(wanted.width(), divisor)
            || image->height() != ReducedSide(wanted.height(), divisor))
            png_error(png, "picture of the wrong size or format");
        // Blue, green, red, alpha bytes: 32-bit pixels on this machine.
        png_set_expand(png);
        // Together these calls make every pixel four 8-bit samples, whatever the file's depth and
        // colour type, which the steps of 4 in the sums below rely on. The filler gives alpha 255
        // only where the file brings none.
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    if (image != nullptr && divisor == 1 && !part) {
        // libpng puts each pass's pixels into rows that keep the others.
        const int passes = png_set_interlace_handling(png);
        // Must follow the transformations and the interlace request, as it fixes the layout of the
        // rows to come.
        png_read_update_info(png, info);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, image->scanLine(int(y)), nullptr);
        return true;
    }
    png_read_update_info(png, info);
    // Sized for a transformed row of the full width, which also holds the narrower rows of any
    // pass.
    read->Row = static_cast<png_bytep>(std::malloc(png_get_rowbytes(png, info)));
    const qsizetype outWidth = image != nullptr ? image->width() : 0;
    // A file in rows needs the sums of one row of blocks at a time; the
    // passes of an interlaced one add to every row of blocks.
    const qsizetype sumRows = interlaced && image != nullptr ? image->height() : 1;
    if (image != nullptr)
        read->Sums = static_cast<quint16*>(std::calloc(size_t(outWidth) * size_t(sumRows) * 4, sizeof(quint16)));
    if (read->Row == nullptr || (image != nullptr && read->Sums == nullptr))
        png_error(png, "out of memory");
    const qsizetype left = wanted.left(), top = wanted.top();
    // QRect's right and bottom are the last pixels inside; these are one past them.
    const qsizetype right = qsizetype(wanted.right()) + 1, bottom = qsizetype(wanted.bottom()) + 1;
    // The means of a row of blocks into the image's row oy.
    const auto putRow = [&](int oy, quint16* s) {
        // The last row of blocks may be cut short: 10 rows at divisor 4 leave 10 - 8 = 2 for the
        // third. Dividing by the pixels really summed keeps such edges from turning dark.
        const unsigned blockHeight = unsigned(std::min<qsizetype>(divisor, bottom - top - qsizetype(oy) * divisor));
        auto* out = reinterpret_cast<quint32*>(image->scanLine(oy));
        for (int ox = 0; ox < outWidth; ++ox, s += 4) {
            const unsigned n =
                blockHeight * unsigned(std::min<qsizetype>(divisor, right - left - qsizetype(ox) * divisor));
            const auto mean = [n](quint16 sum) { return quint32((sum + n / 2) / n); };
            out[ox] = mean(s[3]) << 24 | mean(s[2]) << 16 | mean(s[1]) << 8 | mean(s[0]);
        }
    };
    // Without libpng's interlace handling each pass comes as a picture of its
    // own, a pixel of every so many in both directions.
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        png_uint_32 firstX = 0, firstY = 0, columns = width, rows = height;
        int shiftX = 0, shiftY = 0;
        if (interlaced) {
            firstX = PNG_PASS_START_COL(pass);
            firstY = PNG_PASS_START_ROW(pass);
            shiftX = PNG_PASS_COL_SHIFT(pass);
            shiftY = PNG_PASS_ROW_SHIFT(pass);
            columns = PNG_PASS_COLS(width, pass);
            rows = PNG_PASS_ROWS(height, pass);
            // libpng skips an empty pass by itself, so reading a row for it would take one from
            // the next pass.
            if (columns == 0 || rows == 0)
                continue;
        }
        // The pass's columns that fall in the region.
        const qsizetype step = qsizetype(1) << shiftX;
        // Column i of the pass lies at firstX + i × step, so both bounds are rounded up. With
        // firstX 4, step 8 and a region from 10 up to 30, columns 1 to 3 are taken, at 12, 20 and
        // 28.
        const qsizetype firstColumn = std::max<qsizetype>(0, (left - qsizetype(firstX) + step - 1) / step);
        const qsizetype endColumn =
            std::min<qsizetype>(columns, std::max<qsizetype>(0, (right - qsizetype(firstX) + step - 1) / step));
        for (png_uint_32 j = 0; j < rows; ++j) {
            const qsizetype y = qsizetype(firstY) + (qsizetype(j) << shiftY);
            // A file in rows has given every row of the region.
            if (!interlaced && image != nullptr && y >= bottom)
                return true;
            // Rows above the region are read as well, since libpng gives rows only in order.
            png_read_row(png, read->Row, nullptr);
            if (image == nullptr || y < top || y >= bottom)
                continue;
            quint16* sums = read->Sums + (interlaced ? ((y - top) / divisor) * outWidth * 4 : 0);
            for (qsizetype i = firstColumn; i < endColumn; ++i) {
                const png_byte* p = read->Row + i * 4;
                quint16* s = sums + ((qsizetype(firstX) + (i << shiftX) - left) / divisor) * 4;
                // Weighting by alpha keeps the hidden colour of transparent pixels out of the
                // block's mean.
                s[0] += Premultiplied(p[0], p[3]);
                s[1] += Premultiplied(p[1], p[3]);
                s[2] += Premultiplied(p[2], p[3]);
                s[3] += p[3];
            }
            // The block row is complete at its last row or at the region's; its sums are then
            // cleared, as the next block row uses the same buffer.
            if (!interlaced && ((y - top) % divisor == divisor - 1 || y == bottom - 1)) {
                putRow(int((y - top) / divisor), sums);
                std::fill(sums, sums + outWidth * 4, quint16(0));
            }
        }
    }
    if (image == nullptr || !interlaced)
        return true;
    // Only after the last pass has every block received all its pixels, so an interlaced picture
    // is written at the end.
    for (int oy = 0; oy < image->height(); ++oy)
        putRow(oy, read->Sums + qsizetype(oy) * outWidth * 4);
    return true;
}

} // namespace platform
