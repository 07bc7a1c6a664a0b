#include "platform/graphics/picture_extent.h"

#include "platform/graphics/metafile_format.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// Bytes at a place, copied out of the source's window (at most a few
// dozen each), zeros where the source ends.
class TFields {
public:
    TFields(TByteSource& source, qint64 at, qint64 count)
    {
        const QByteArrayView view = source.Bytes(at, count);
        bytes_ = QByteArray(view.data(), view.size());
    }
    qsizetype Size() const { return bytes_.size(); }
    const QByteArray& Bytes() const { return bytes_; }
    quint32 U8(qsizetype i) const { return i < bytes_.size() ? quint8(bytes_[i]) : 0; }
    quint32 U16(qsizetype i) const { return U8(i) | U8(i + 1) << 8; }
    quint32 U32(qsizetype i) const { return U16(i) | U16(i + 2) << 16; }
    quint32 Be16(qsizetype i) const { return U8(i) << 8 | U8(i + 1); }
    quint32 Be32(qsizetype i) const { return Be16(i) << 16 | Be16(i + 2); }

private:
    QByteArray bytes_;
};

[[noreturn]] void Refuse(const char* kind, const QString& reason)
{
    throw EInvalidGraphic(StandardMessage(SInvalidPicture, {QString::fromLatin1(kind), reason}));
}

// The place of the first byte at or after from, and before limit, that is
// (or, with other, is not) value; -1 when there is none.
qint64 FindByte(TByteSource& source, quint8 value, qint64 from, bool other = false,
                qint64 limit = std::numeric_limits<qint64>::max())
{
    limit = std::min(limit, source.Size());
    // Markers lie close together, coded data runs long: the steps grow.
    for (qint64 at = from, step = 4096; at < limit; step = std::min<qint64>(step * 2, 1 << 20)) {
        const QByteArrayView view = source.Bytes(at, std::min(step, limit - at));
        if (view.isEmpty())
            return -1;
        const auto* begin = reinterpret_cast<const quint8*>(view.data());
        const auto* end = begin + view.size();
        const quint8* found = other ? std::find_if(begin, end, [value](quint8 b) { return b != value; })
                                    : static_cast<const quint8*>(std::memchr(begin, value, size_t(view.size())));
        if (found != nullptr && found != end)
            return at + (found - begin);
        at += view.size();
    }
    return -1;
}

qint64 PngExtent(TByteSource& source)
{
    const qint64 size = source.Size();
    // The reader reads no chunk after the last of the pixels' (IDAT), so a
    // damaged one there ends the picture.
    bool pixels = false;
    for (qint64 at = 8;;) {
        if (size - at < 12)
            return size;
        const TFields chunk(source, at, 8);
        const quint32 length = chunk.Be32(0);
        const QByteArray type = chunk.Bytes().mid(4, 4);
        const bool named = std::all_of(type.begin(), type.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
        if (!named || length > 0x7FFFFFFFu)
            return pixels ? at : at + 8;
        const qint64 end = at + 12 + qint64(length);
        if (end > size) {
            if (pixels && type != "IDAT")
                return at;
            Refuse("PNG", Format(QStringLiteral("文件不完整：数据块“%s”有 %d 字节，文件只剩 %d 字节"),
                                 {QString::fromLatin1(type), qint64(length), size - at - 12}));
        }
        if (type == "IEND")
            return end;
        pixels = pixels || type == "IDAT";
        at = end;
    }
}

// The most coded bytes a scan of the frame whose header (after its
// marker's length) is frame can hold: every block of every component at the
// longest code and value for every coefficient, each byte stuffed, and a
// restart marker after every unit.
qint64 JpegScanBytes(const TFields& frame, bool arithmetic)
{
    const qint64 height = frame.Be16(1);
    const qint64 width = frame.Be16(3);
    const qint64 components = frame.U8(5);
    qint64 hMax = 1, vMax = 1, unitBlocks = 0;
    for (qint64 i = 0; i < components; ++i) {
        const quint32 sampling = frame.U8(qsizetype(6 + 3 * i + 1));
        hMax = std::max<qint64>(hMax, sampling >> 4);
        vMax = std::max<qint64>(vMax, sampling & 15);
        unitBlocks += std::max<qint64>(sampling >> 4, 1) * std::max<qint64>(sampling & 15, 1);
    }
    // A frame of no height gives its lines later (in a DNL marker).
    const qint64 lines = height == 0 ? MaxPictureSidePixels : height;
    const qint64 units = (width + 8 * hMax - 1) / (8 * hMax) * ((lines + 8 * vMax - 1) / (8 * vMax));
    // Huffman codes: 16 bits of code and 16 of value for each of 64
    // coefficients, 256 bytes, twice over for stuffing. The arithmetic
    // coder spends at most 15 bits on a decision, and a coefficient takes
    // no more than 33 of them.
    const qint64 blockBytes = arithmetic ? 2 * 64 * 33 * 15 / 8 : 512;
    return units * unitBlocks * blockBytes + 2 * units + 4096;
}

qint64 JpegExtent(TByteSource& source)
{
    const qint64 size = source.Size();
    // The decoder passes over anything that is no marker, and over the fill
    // bytes (0xFF) before one; with no marker left, it ends the picture
    // where the last one ended.
    bool scanned = false;
    // The most a scan can hold; -1 until a frame header gives it.
    qint64 scanBytes = -1;
    for (qint64 at = 2;;) {
        const qint64 fill = FindByte(source, 0xFF, at);
        const qint64 code = fill < 0 ? -1 : FindByte(source, 0xFF, fill + 1, true);
        if (code < 0) {
            if (!scanned)
                Refuse("JPEG", QStringLiteral("文件中没有图像数据"));
            return at;
        }
        at = code - 1;
        const quint8 marker = TFields(source, code, 1).U8(0);
        if (marker == 0xD9)
            return at + 2;
        // Markers of no length: restarts, the temporary marker, a byte of
        // data stuffed after 0xFF, another start of image.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        const qint64 length = TFields(source, at + 2, 2).Be16(0);
        // A length that cannot be is the decoder's to refuse.
        if (length < 2)
            return std::min(size, at + 4);
        const qint64 end = at + 2 + length;
        if (end > size) {
            if (!scanned)
                Refuse("JPEG", Format(QStringLiteral("文件不完整：标记段有 %d 字节，文件只剩 %d 字节"),
                                      {length, std::max<qint64>(size - at - 2, 0)}));
            return size;
        }
        // Frame headers: every start-of-frame marker but those of tables.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            scanBytes = JpegScanBytes(TFields(source, at + 4, std::min<qint64>(length - 2, 6 + 3 * 255)),
                                      marker >= 0xC9);
        if (marker != 0xDA) {
            at = end;
            continue;
        }
        // The scan's coded data runs to the next marker; 0xFF in it is
        // followed by a stuffed zero or a restart marker. Past what its
        // frame's blocks can hold, nothing is the scan's: the decoder has
        // finished it there, and ends the picture where the data ends.
        scanned = true;
        const qint64 scanEnd = scanBytes < 0 ? size : std::min(size, end + scanBytes);
        for (at = end;;) {
            const qint64 ff = FindByte(source, 0xFF, at, false, scanEnd);
            const qint64 next = ff < 0 ? -1 : FindByte(source, 0xFF, ff + 1, true, scanEnd);
            if (next < 0)
                return scanEnd;
            const quint8 byte = TFields(source, next, 1).U8(0);
            if (byte != 0x00 && (byte < 0xD0 || byte > 0xD7)) {
                at = next - 1;
                break;
            }
            at = next + 1;
        }
    }
}

// The bytes of a source from a place on.
class TShiftedSource : public TByteSource {
public:
    TShiftedSource(TByteSource& source, qint64 from) : source_(source), from_(from) {}
    qint64 Size() const override { return source_.Size() - from_; }
    QByteArrayView Bytes(qint64 at, qint64 count) override { return source_.Bytes(from_ + at, count); }

private:
    TByteSource& source_;
    qint64 from_;
};

qint64 BitmapExtent(TByteSource& source)
{
    constexpr qint64 kHead = 14 + 40;
    const qint64 size = source.Size();
    const TFields head(source, 0, kHead);
    if (head.Size() < kHead)
        return size;
    // A header the reader refuses, it refuses from these bytes.
    const qint64 refused = kHead;
    const quint32 dataOffset = head.U32(10);
    const quint32 headerSize = head.U32(14);
    qint64 width = 0, height = 0;
    quint32 bits = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) {
        width = head.U16(18);
        height = qint16(head.U16(20));
        bits = head.U16(24);
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = qint32(head.U32(18));
        height = qint32(head.U32(22));
        bits = head.U16(28);
        compression = head.U32(30);
        imageSize = head.U32(34);
    } else {
        return refused;
    }
    height = std::abs(height);
    if (width <= 0 || height <= 0 || width > MaxPictureSidePixels || height > MaxPictureSidePixels)
        return refused;
    // Rows of pixels as they lie (with colour masks after the header),
    // run-length data of the size the header gives, never more than runs of
    // a pixel each would take (two bytes a pixel, the end of each row and of
    // the picture), or a PNG file to its end.
    qint64 end = 14 + qint64(headerSize);
    constexpr quint32 kRle8 = 1, kRle4 = 2, kBitfields = 3, kPng = 5;
    if (compression == 0 || compression == kBitfields) {
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return refused;
        const qint64 stride = (width * bits + 31) / 32 * 4;
        end = std::max({end + (compression == kBitfields ? 12 : 0), qint64(dataOffset) + stride * height});
    } else if (compression == kRle8 || compression == kRle4) {
        const qint64 runs = 2 * width * height + 2 * height + 2;
        if (imageSize == 0)
            return std::min(size, std::max(end, qint64(dataOffset) + runs));
        end = std::max(end, qint64(dataOffset) + std::min<qint64>(imageSize, runs));
    } else if (compression == kPng && imageSize == 0 && dataOffset >= end && dataOffset < size) {
        TShiftedSource png(source, dataOffset);
        return dataOffset + PngExtent(png);
    } else if (compression == kPng && imageSize != 0) {
        end = std::max(end, qint64(dataOffset) + imageSize);
    } else {
        return refused;
    }
    if (end > size)
        throw EInvalidGraphic(StandardMessage(
            SInvalidBitmap,
            {Format(QStringLiteral("像素数据不完整：文件头要 %d 字节，文件只有 %d 字节"), {end, size})}));
    return end;
}

qint64 IconExtent(TByteSource& source)
{
    const qint64 size = source.Size();
    const TFields head(source, 0, 6);
    const qint64 count = head.U16(4);
    if (count == 0)
        return std::min<qint64>(size, 6);
    qint64 end = 6 + 16 * count;
    if (end > size)
        Refuse("ICO", Format(QStringLiteral("文件不完整：%d 个图像的目录要 %d 字节，文件只有 %d 字节"),
                             {count, end, size}));
    for (qint64 i = 0; i < count; ++i) {
        const TFields entry(source, 6 + 16 * i, 16);
        const qint64 last = qint64(entry.U32(12)) + entry.U32(8);
        if (last > size)
            Refuse("ICO", Format(QStringLiteral("文件不完整：第 %d 个图像到第 %d 字节为止，文件只有 %d 字节"),
                                 {i + 1, last, size}));
        end = std::max(end, last);
    }
    return end;
}

// The metafile's records walked as its reader walks them: a record that
// cannot be ends the records it reads, the end record ends the picture.
qint64 MetafileExtent(TByteSource& source)
{
    const qint64 size = source.Size();
    const TFields head(source, 0, 88);
    const bool emf = head.Size() >= 88 && head.U32(0) == metafile::emr::Header
                  && head.U32(40) == metafile::kEmfSignature;
    qint64 at = 0;
    if (!emf) {
        const qint64 start = head.U32(0) == metafile::kPlaceableKey ? 22 : 0;
        const quint32 headerWords = head.U16(qsizetype(start) + 2);
        if (head.Size() < start + 18 || headerWords != 9)
            return std::min<qint64>(size, 88);
        at = start + 18;
    }
    const qint64 recordHead = emf ? 8 : 6;
    for (int records = 0; at < size; ++records) {
        if (size - at < recordHead || records >= MaxMetafileRecords)
            return at;
        const TFields record(source, at, recordHead);
        const qint64 bytes = emf ? qint64(record.U32(4)) : 2 * qint64(record.U32(0));
        const bool bad = emf ? bytes < 8 || bytes % 4 != 0 : bytes < 6;
        // A bad header record is the reader's to refuse, from the header.
        if (bad || bytes > size - at)
            return emf ? std::max(at, std::min<qint64>(size, 88)) : at;
        at += bytes;
        if (emf ? record.U32(0) == metafile::emr::Eof : record.U16(4) == metafile::wmf::Eof)
            return at;
    }
    return size;
}

} // namespace

qint64 PictureExtent(const QString& className, TByteSource& source)
{
    if (className.compare(QLatin1String("TPngImage"), Qt::CaseInsensitive) == 0)
        return PngExtent(source);
    if (className.compare(QLatin1String("TJPEGImage"), Qt::CaseInsensitive) == 0)
        return JpegExtent(source);
    if (className.compare(QLatin1String("TBitmap"), Qt::CaseInsensitive) == 0)
        return BitmapExtent(source);
    if (className.compare(QLatin1String("TIcon"), Qt::CaseInsensitive) == 0)
        return IconExtent(source);
    if (className.compare(QLatin1String("TMetafile"), Qt::CaseInsensitive) == 0)
        return MetafileExtent(source);
    return source.Size();
}

} // namespace platform
