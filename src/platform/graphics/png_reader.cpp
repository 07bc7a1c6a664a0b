#include "platform/graphics/png_reader.h"

#include "platform/runtime/limits.h"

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
    explicit TPngRead(const QByteArray& data) : Data(data) {}
    ~TPngRead()
    {
        if (Png != nullptr)
            png_destroy_read_struct(&Png, &Info, nullptr);
        std::free(Row);
        std::free(Sums);
    }
    TPngRead(const TPngRead&) = delete;
    TPngRead& operator=(const TPngRead&) = delete;

    const QByteArray& Data;
    qsizetype Position = 0;
    char Message[256] = {};
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    png_bytep Row = nullptr;
    // Per reduced pixel: blue, green, red premultiplied by alpha, and alpha,
    // summed over its block (at most 16 × 16 pixels of 255).
    quint16* Sums = nullptr;
};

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
    if (length > size_t(read->Data.size() - read->Position))
        png_error(png, "unexpected end of data");
    std::memcpy(out, read->Data.constData() + read->Position, length);
    read->Position += qsizetype(length);
}

// A reader over the data, or nullptr when libpng cannot make one.
std::unique_ptr<TPngRead> OpenPng(const QByteArray& data, QString& message)
{
    auto read = std::make_unique<TPngRead>(data);
    read->Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, read.get(), PngError, PngWarning);
    if (read->Png != nullptr)
        read->Info = png_create_info_struct(read->Png);
    if (read->Png == nullptr || read->Info == nullptr) {
        message = QStringLiteral("out of memory");
        return nullptr;
    }
    png_set_read_fn(read->Png, read.get(), PngSource);
    png_set_user_limits(read->Png, MaxPictureSidePixels, MaxPictureSidePixels);
    return read;
}

quint16 Premultiplied(png_byte colour, png_byte alpha)
{
    return quint16((unsigned(colour) * alpha + 127) / 255);
}

} // namespace

bool ReadPngHeader(const QByteArray& data, TPngHeader& header, QString& message)
{
    std::unique_ptr<TPngRead> read = OpenPng(data, message);
    if (read == nullptr)
        return false;
    if (setjmp(png_jmpbuf(read->Png))) {
        message = QString::fromLatin1(read->Message);
        return false;
    }
    png_read_info(read->Png, read->Info);
    header.Width = int(png_get_image_width(read->Png, read->Info));
    header.Height = int(png_get_image_height(read->Png, read->Info));
    header.Alpha = (png_get_color_type(read->Png, read->Info) & PNG_COLOR_MASK_ALPHA) != 0
                || png_get_valid(read->Png, read->Info, PNG_INFO_tRNS) != 0;
    return true;
}

bool DecodePng(const QByteArray& data, int divisor, QImage* image, QString& message)
{
    if (divisor < 1 || divisor > 16) {
        message = QStringLiteral("reduction out of range");
        return false;
    }
    std::unique_ptr<TPngRead> read = OpenPng(data, message);
    if (read == nullptr)
        return false;
    if (setjmp(png_jmpbuf(read->Png))) {
        message = QString::fromLatin1(read->Message);
        return false;
    }
    png_structp png = read->Png;
    png_infop info = read->Info;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (image != nullptr) {
        const QImage::Format format = divisor == 1 ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
        if ((image->format() != format && image->format() != QImage::Format_RGB32)
            || image->width() != ReducedSide(width, divisor)
            || image->height() != ReducedSide(height, divisor))
            png_error(png, "picture of the wrong size or format");
        // Blue, green, red, alpha bytes: 32-bit pixels on this machine.
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    if (image != nullptr && divisor == 1) {
        // libpng puts each pass's pixels into rows that keep the others.
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, image->scanLine(int(y)), nullptr);
        return true;
    }
    png_read_update_info(png, info);
    read->Row = static_cast<png_bytep>(std::malloc(png_get_rowbytes(png, info)));
    const qsizetype outWidth = image != nullptr ? image->width() : 0;
    // A file in rows needs the sums of one row of blocks at a time; the
    // passes of an interlaced one add to every row of blocks.
    const qsizetype sumRows = interlaced && image != nullptr ? image->height() : 1;
    if (image != nullptr)
        read->Sums = static_cast<quint16*>(std::calloc(size_t(outWidth) * size_t(sumRows) * 4, sizeof(quint16)));
    if (read->Row == nullptr || (image != nullptr && read->Sums == nullptr))
        png_error(png, "out of memory");
    // The means of a row of blocks into the image's row oy.
    const auto putRow = [&](int oy, quint16* s) {
        const unsigned blockHeight = std::min<unsigned>(divisor, height - unsigned(oy) * divisor);
        auto* out = reinterpret_cast<quint32*>(image->scanLine(oy));
        for (int ox = 0; ox < outWidth; ++ox, s += 4) {
            const unsigned n = blockHeight * std::min<unsigned>(divisor, width - unsigned(ox) * divisor);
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
            if (columns == 0 || rows == 0)
                continue;
        }
        for (png_uint_32 j = 0; j < rows; ++j) {
            png_read_row(png, read->Row, nullptr);
            if (image == nullptr)
                continue;
            const qsizetype y = qsizetype(firstY) + (qsizetype(j) << shiftY);
            quint16* sums = read->Sums + (interlaced ? (y / divisor) * outWidth * 4 : 0);
            for (png_uint_32 i = 0; i < columns; ++i) {
                const png_byte* p = read->Row + qsizetype(i) * 4;
                quint16* s = sums + ((qsizetype(firstX) + (qsizetype(i) << shiftX)) / divisor) * 4;
                s[0] += Premultiplied(p[0], p[3]);
                s[1] += Premultiplied(p[1], p[3]);
                s[2] += Premultiplied(p[2], p[3]);
                s[3] += p[3];
            }
            if (!interlaced && (y % divisor == divisor - 1 || y == qsizetype(height) - 1)) {
                putRow(int(y / divisor), sums);
                std::fill(sums, sums + outWidth * 4, quint16(0));
            }
        }
    }
    if (image == nullptr || !interlaced)
        return true;
    for (int oy = 0; oy < image->height(); ++oy)
        putRow(oy, read->Sums + qsizetype(oy) * outWidth * 4);
    return true;
}

} // namespace platform
