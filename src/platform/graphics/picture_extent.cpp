#include "platform/graphics/picture_extent.h"

#include "platform/graphics/graphic.h"
#include "platform/graphics/metafile_format.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"

#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace platform {

namespace {

// What a walk asks of its source at a time.
constexpr qint64 kWalkBytes = qint64(64) << 10;

// A source walked forward: small reads come out of the window last asked
// for, so a walk through a million markers makes no million calls to its
// source.
class TWalk {
public:
    explicit TWalk(TByteSource& source) : source_(source), size_(source.Size()) {}

    TByteSource& Source() { return source_; }
    qint64 Size() const { return size_; }

    // Up to count bytes from at (fewer where the source ends), valid until
    // the next call.
    QByteArrayView Bytes(qint64 at, qint64 count)
    {
        at = std::clamp<qint64>(at, 0, size_);
        count = std::clamp<qint64>(count, 0, size_ - at);
        if (count == 0)
            return {};
        if (at < at_ || at + count > at_ + view_.size()) {
            view_ = source_.Bytes(at, std::max(count, std::min(kWalkBytes, size_ - at)));
            at_ = at;
        }
        return view_.sliced(at - at_, std::min(count, view_.size() - (at - at_)));
    }
    // The bytes from at on that the window holds, at least need of them
    // where the source has them.
    QByteArrayView From(qint64 at, qint64 need = 16)
    {
        const QByteArrayView first = Bytes(at, need);
        return first.isEmpty() ? first : view_.sliced(at - at_);
    }
    // Another walk of the same source moved its window.
    void Forget() { view_ = {}; }

    quint32 U8(qint64 at)
    {
        const QByteArrayView b = Bytes(at, 1);
        return b.isEmpty() ? 0 : quint8(b[0]);
    }

    // The place of the first byte at or after from, and before limit, that
    // is (or, with other, is not) value; -1 when there is none.
    qint64 Find(quint8 value, qint64 from, bool other = false, qint64 limit = std::numeric_limits<qint64>::max())
    {
        limit = std::min(limit, size_);
        for (qint64 at = from; at < limit;) {
            const QByteArrayView window = From(at);
            const QByteArrayView view = window.first(std::min<qint64>(window.size(), limit - at));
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

private:
    TByteSource& source_;
    qint64 size_;
    QByteArrayView view_;
    qint64 at_ = 0;
};

// Bytes at a place, copied out of the walk's window, zeros where the source
// ends.
class TFields {
public:
    TFields(TWalk& walk, qint64 at, qint64 count)
    {
        const QByteArrayView view = walk.Bytes(at, count);
        bytes_.append(view.data(), view.size());
    }
    qsizetype Size() const { return bytes_.size(); }
    QByteArray Bytes(qsizetype at, qsizetype count) const
    {
        return QByteArray(bytes_.constData() + at, std::clamp<qsizetype>(count, 0, bytes_.size() - at));
    }
    quint32 U8(qsizetype i) const { return i < bytes_.size() ? quint8(bytes_[i]) : 0; }
    quint32 U16(qsizetype i) const { return U8(i) | U8(i + 1) << 8; }
    quint32 U32(qsizetype i) const { return U16(i) | U16(i + 2) << 16; }
    quint32 Be16(qsizetype i) const { return U8(i) << 8 | U8(i + 1); }
    quint32 Be32(qsizetype i) const { return Be16(i) << 16 | Be16(i + 2); }

private:
    QVarLengthArray<char, 96> bytes_;
};

[[noreturn]] void Refuse(const char* kind, const QString& reason)
{
    throw EInvalidGraphic(StandardMessage(SInvalidPicture, {QString::fromLatin1(kind), reason}));
}

void PutLe32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

// Parts gathered in order, neighbouring ranges joined.
class TParts {
public:
    void Take(qint64 at, qint64 count)
    {
        if (count <= 0)
            return;
        if (!parts_.empty() && parts_.back().Made.isEmpty() && parts_.back().At + parts_.back().Count == at)
            parts_.back().Count += count;
        else
            parts_.push_back({at, count, {}});
        bytes_ += count;
    }
    void Make(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        parts_.push_back({0, bytes.size(), bytes});
        bytes_ += bytes.size();
    }
    // Parts of a source that starts at from in this one's.
    void Add(const TPictureParts& parts, qint64 from)
    {
        for (const TPicturePart& part : parts) {
            if (part.Made.isEmpty())
                Take(from + part.At, part.Count);
            else
                Make(part.Made);
        }
    }
    qint64 Bytes() const { return bytes_; }
    // Whether the parts are the source's first bytes as they lie.
    bool Whole() const
    {
        return parts_.empty() || (parts_.size() == 1 && parts_[0].Made.isEmpty() && parts_[0].At == 0);
    }
    TPictureParts Take() { return std::move(parts_); }

private:
    TPictureParts parts_;
    qint64 bytes_ = 0;
};

// The bytes of a source from a place on, as many as count.
class TShiftedSource : public TByteSource {
public:
    TShiftedSource(TByteSource& source, qint64 from, qint64 count)
        : source_(source), from_(from), size_(std::clamp<qint64>(count, 0, source.Size() - from))
    {
    }
    qint64 Size() const override { return size_; }
    QByteArrayView Bytes(qint64 at, qint64 count) override
    {
        return source_.Bytes(from_ + at, std::min(count, size_ - at));
    }

private:
    TByteSource& source_;
    qint64 from_;
    qint64 size_;
};

// Parts a reader passes over (a PNG's ancillary chunks it does not use, a
// JPEG's comments), kept in a picture while they come to no more than this:
// a real file's text, profile and camera data stay, so it is saved as it
// came; a private chunk of a gigabyte, or millions of comments, are left
// out unread.
constexpr qint64 kPassedOverBytes = qint64(1) << 20;

// The most compressed rows the pixels of a PNG's header can take: every row
// with its filter byte, stored uncompressed in blocks of deflate's least
// gain, with room for the short rows of an interlaced picture and for an
// encoder's own framing. The reader stops at the last row, so more is
// nothing a picture can hold.
qint64 PngRowsAllowed(const TFields& header)
{
    static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    const qint64 width = header.Be32(0), height = header.Be32(4);
    const qint64 depth = header.U8(8);
    const quint32 colour = header.U8(9);
    const qint64 channels = colour < 7 && kChannels[colour] > 0 ? kChannels[colour] : 4;
    const qint64 raw = height * ((width * channels * std::max<qint64>(depth, 8) + 7) / 8 + 1);
    return raw + raw / 8 + 4 * height + (qint64(64) << 10);
}

TPictureParts PngParts(TWalk& walk)
{
    const qint64 size = walk.Size();
    TParts parts;
    parts.Take(0, std::min<qint64>(size, 8));
    // The reader reads no chunk after the last of the pixels' (IDAT), so a
    // damaged one there ends the picture.
    bool pixels = false;
    qint64 rows = 0, rowsAllowed = std::numeric_limits<qint64>::max(), unused = 0;
    for (qint64 at = 8;;) {
        if (size - at < 12) {
            parts.Take(at, size - at);
            return parts.Take();
        }
        const TFields chunk(walk, at, 8 + 13);
        const quint32 length = chunk.Be32(0);
        const QByteArray type = chunk.Bytes(4, 4);
        const bool named = std::all_of(type.begin(), type.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
        if (!named || length > 0x7FFFFFFFu) {
            if (!pixels)
                parts.Take(at, 8);
            return parts.Take();
        }
        const qint64 end = at + 12 + qint64(length);
        if (end > size) {
            if (pixels && type != "IDAT")
                return parts.Take();
            Refuse("PNG", Format(QStringLiteral("文件不完整：数据块“%s”有 %d 字节，文件只剩 %d 字节"),
                                 {QString::fromLatin1(type), qint64(length), size - at - 12}));
        }
        if (type == "IHDR" && length == 13 && at == 8) {
            const TFields header(walk, at + 8, 13);
            CheckPictureSize(header.Be32(0), header.Be32(4));
            rowsAllowed = PngRowsAllowed(header);
        }
        if (type == "IDAT") {
            rows += length;
            if (rows > rowsAllowed) {
                const TFields header(walk, 16, 8);
                Refuse("PNG", Format(QStringLiteral("压缩的像素数据超过 %d 字节，%d × %d 像素的图片用不了这么多"),
                                     {rows, qint64(header.Be32(0)), qint64(header.Be32(4))}));
            }
        }
        // Critical chunks (a capital first letter) and the transparency the
        // reader uses are the picture's; the rest within what is kept.
        const bool critical = type[0] >= 'A' && type[0] <= 'Z';
        if (critical || type == "tRNS" || unused + 12 + qint64(length) <= kPassedOverBytes) {
            if (!critical && type != "tRNS")
                unused += 12 + qint64(length);
            parts.Take(at, 12 + qint64(length));
        }
        if (type == "IEND")
            return parts.Take();
        pixels = pixels || type == "IDAT";
        at = end;
    }
}

// A JPEG frame as its header declares it.
struct TJpegFrame {
    qint64 Width = 0;
    qint64 Height = 0;
    bool Arithmetic = false;
    bool Progressive = false;
    int Components = 0;
    quint8 Ids[256] = {};
    quint8 Sampling[256] = {};
    qint64 HMax = 1;
    qint64 VMax = 1;

    // Units of the frame's blocks coded together (MCUs of every component).
    qint64 Units() const
    {
        return (Width + 8 * HMax - 1) / (8 * HMax) * ((Height + 8 * VMax - 1) / (8 * VMax));
    }
    qint64 UnitBlocks(int i) const
    {
        return std::max<qint64>(Sampling[i] >> 4, 1) * std::max<qint64>(Sampling[i] & 15, 1);
    }
};

TJpegFrame ReadJpegFrame(const TFields& header, quint8 marker)
{
    TJpegFrame frame;
    frame.Height = header.Be16(1);
    frame.Width = header.Be16(3);
    frame.Components = int(header.U8(5));
    frame.Arithmetic = marker >= 0xC9;
    frame.Progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    for (int i = 0; i < frame.Components; ++i) {
        frame.Ids[i] = quint8(header.U8(qsizetype(6 + 3 * i)));
        frame.Sampling[i] = quint8(header.U8(qsizetype(6 + 3 * i + 1)));
        frame.HMax = std::max<qint64>(frame.HMax, frame.Sampling[i] >> 4);
        frame.VMax = std::max<qint64>(frame.VMax, frame.Sampling[i] & 15);
    }
    return frame;
}

// The most coded bytes any scan of the frame can hold: every block of every
// component at the longest code and value for every coefficient, each byte
// stuffed, and a restart marker after every unit.
qint64 JpegScanBytes(const TJpegFrame& frame)
{
    qint64 unitBlocks = 0;
    for (int i = 0; i < frame.Components; ++i)
        unitBlocks += frame.UnitBlocks(i);
    // Huffman codes: 16 bits of code and 16 of value for each of 64
    // coefficients, 256 bytes, twice over for stuffing. The arithmetic
    // coder spends at most 15 bits on a decision, and a coefficient takes
    // no more than 33 of them.
    const qint64 blockBytes = frame.Arithmetic ? 2 * 64 * 33 * 15 / 8 : 512;
    return frame.Units() * unitBlocks * blockBytes + 2 * frame.Units() + 4096;
}

// The longest a Huffman table's code and the value bits after it can be,
// per class (DC, AC) and table; 32 for a table not defined.
struct TJpegTables {
    int Bits[2][4] = {{32, 32, 32, 32}, {32, 32, 32, 32}};
};

void ReadJpegTables(TWalk& walk, qint64 at, qint64 end, TJpegTables& tables)
{
    while (end - at >= 17) {
        const TFields head(walk, at, 17);
        const quint32 kind = head.U8(0);
        qint64 count = 0;
        for (int i = 1; i <= 16; ++i)
            count += head.U8(i);
        if (end - at < 17 + count)
            return;
        const TFields symbols(walk, at + 17, count);
        int longest = 0;
        for (int length = 1, k = 0; length <= 16; ++length)
            for (quint32 n = head.U8(length); n > 0; --n, ++k) {
                const quint32 symbol = symbols.U8(k);
                // A DC symbol is the count of value bits, an AC one holds it
                // in its low half.
                longest = std::max(length + int(kind >> 4 == 0 ? std::min<quint32>(symbol, 16) : symbol & 15), longest);
            }
        tables.Bits[(kind >> 4) & 1][kind & 3] = std::max(longest, 1);
        at += 17 + count;
    }
}

// The most coded bytes a Huffman-coded sequential scan whose header (after
// its marker's length) is scan can hold: every block of its components at
// the longest code and value of its own tables, each byte stuffed, and a
// restart marker after every unit.
qint64 JpegHuffmanScanBytes(const TJpegFrame& frame, const TFields& scan, const TJpegTables& tables)
{
    const qint64 units = frame.Units();
    qint64 bits = 0;
    for (quint32 s = 0, count = scan.U8(0); s < count; ++s) {
        const quint32 id = scan.U8(qsizetype(1 + 2 * s)), selectors = scan.U8(qsizetype(2 + 2 * s));
        int i = 0;
        while (i < frame.Components && frame.Ids[i] != id)
            ++i;
        // A component the frame lacks is the decoder's to refuse.
        if (i == frame.Components)
            return JpegScanBytes(frame);
        bits += units * frame.UnitBlocks(i) * (tables.Bits[0][selectors >> 4 & 3] + 63 * tables.Bits[1][selectors & 3]);
    }
    return (bits + 7) / 8 * 2 + 2 * units + 4096;
}

// The end of a scan's coded data from at, no further than limit: its first
// marker other than a stuffed zero or a restart (the place of its 0xFF), or
// limit.
qint64 JpegScanEnd(TWalk& walk, qint64 at, qint64 limit)
{
    while (at < limit) {
        const QByteArrayView window = walk.From(at);
        const QByteArrayView view = window.first(std::min<qint64>(window.size(), limit - at));
        if (view.isEmpty())
            return limit;
        const auto* begin = reinterpret_cast<const quint8*>(view.data());
        const auto* end = begin + view.size();
        const quint8* p = begin;
        while ((p = static_cast<const quint8*>(std::memchr(p, 0xFF, size_t(end - p)))) != nullptr) {
            const quint8* code = p + 1;
            while (code < end && *code == 0xFF)
                ++code;
            if (code == end)
                break;
            if (*code != 0x00 && (*code < 0xD0 || *code > 0xD7))
                return at + (code - begin) - 1;
            p = code + 1;
        }
        if (p == nullptr) {
            at += view.size();
            continue;
        }
        // Fill bytes run past the window: the code is beyond them.
        const qint64 next = walk.Find(0xFF, at + (p - begin) + 1, true, limit);
        if (next < 0)
            return limit;
        const quint32 code = walk.U8(next);
        if (code != 0x00 && (code < 0xD0 || code > 0xD7))
            return next - 1;
        at = next + 1;
    }
    return limit;
}

// Where a JPEG ends; comment hears of each comment segment, its place and
// bytes.
qint64 JpegExtent(TWalk& walk, const std::function<void(qint64, qint64)>& comment)
{
    const qint64 size = walk.Size();
    // The decoder passes over anything that is no marker, and over the fill
    // bytes (0xFF) before one; with no marker left, it ends the picture
    // where the last one ended.
    bool scanned = false;
    TJpegFrame frame;
    bool framed = false;
    TJpegTables tables;
    for (qint64 at = 2;;) {
        // Markers mostly follow each other at once.
        const QByteArrayView next = walk.Bytes(at, 4);
        qint64 code = -1;
        if (next.size() >= 2 && quint8(next[0]) == 0xFF && quint8(next[1]) != 0xFF) {
            code = at + 1;
        } else {
            const qint64 fill = walk.Find(0xFF, at);
            code = fill < 0 ? -1 : walk.Find(0xFF, fill + 1, true);
        }
        if (code < 0) {
            if (!scanned)
                Refuse("JPEG", QStringLiteral("文件中没有图像数据"));
            return at;
        }
        at = code - 1;
        const TFields head(walk, at, 4);
        const quint32 marker = head.U8(1);
        if (marker == 0xD9)
            return at + 2;
        // Markers of no length: restarts, the temporary marker, a byte of
        // data stuffed after 0xFF, another start of image.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        const qint64 length = head.Size() < 4 ? 0 : head.Be16(2);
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
        // One the reader would refuse for its size is refused before its
        // scans are read.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            frame = ReadJpegFrame(TFields(walk, at + 4, std::min<qint64>(length - 2, 6 + 3 * 255)), quint8(marker));
            framed = true;
            if (frame.Width == 0 || frame.Height == 0)
                Refuse("JPEG", QStringLiteral("图片的宽或高为零"));
            CheckPictureSize(frame.Width, frame.Height);
        }
        if (marker == 0xC4)
            ReadJpegTables(walk, at + 4, end, tables);
        if (marker == 0xFE)
            comment(at, end - at);
        if (marker != 0xDA) {
            at = end;
            continue;
        }
        // The scan's coded data runs to the next marker; 0xFF in it is
        // followed by a stuffed zero or a restart marker. Past what its
        // blocks can hold (at its own tables' longest codes, in a
        // Huffman-coded sequential scan), nothing is the scan's: the decoder
        // has finished it there, and ends the picture where the data ends.
        scanned = true;
        qint64 scanBytes = size;
        if (framed)
            scanBytes = frame.Arithmetic || frame.Progressive || frame.Components == 0
                            ? JpegScanBytes(frame)
                            : JpegHuffmanScanBytes(frame, TFields(walk, at + 4, std::min<qint64>(length - 2, 1 + 2 * 4)),
                                                   tables);
        const qint64 scanEnd = std::min(size, end + scanBytes);
        at = JpegScanEnd(walk, end, scanEnd);
        if (at >= scanEnd)
            return scanEnd;
    }
}

// The JPEG's bytes to its end, without its comments past
// kPassedOverBytes: the decoder passes over them.
TPictureParts JpegParts(TWalk& walk)
{
    TParts parts;
    qint64 from = 0, comments = 0;
    const qint64 end = JpegExtent(walk, [&](qint64 at, qint64 bytes) {
        comments += bytes;
        if (comments <= kPassedOverBytes)
            return;
        parts.Take(from, at - from);
        from = at + bytes;
    });
    parts.Take(from, end - from);
    return parts.Take();
}

// Where run-length coded rows of that many lines from at end: after the
// line that is their last, or at their end code, never past limit. The
// reader stops there.
qint64 RunLengthEnd(TWalk& walk, qint64 at, qint64 limit, qint64 height, bool fourBits)
{
    qint64 y = 0;
    while (at < limit) {
        const QByteArrayView window = walk.From(at);
        const QByteArrayView view = window.first(std::min<qint64>(window.size(), limit - at));
        const auto* b = reinterpret_cast<const quint8*>(view.data());
        const qint64 n = view.size();
        qint64 i = 0;
        while (i + 4 <= n || (i + 2 <= n && at + n == limit)) {
            if (b[i] != 0) {
                i += 2;
                continue;
            }
            const quint32 escape = b[i + 1];
            if (escape == 1)
                return at + i + 2;
            if (escape == 0) {
                i += 2;
                // An end code right after the last line is the picture's.
                if (++y >= height && i + 2 <= n && b[i] == 0 && b[i + 1] == 1)
                    i += 2;
            } else if (escape == 2) {
                y += i + 3 < n ? b[i + 3] : 0;
                i += 4;
            } else {
                // Pixels as they are, padded to an even count of bytes.
                const qint64 bytes = fourBits ? (escape + 1) / 2 : escape;
                i += 2 + bytes + (bytes & 1);
            }
            if (y >= height)
                return std::min(limit, at + i);
        }
        if (i == 0 && n < 2)
            return limit;
        at += i;
    }
    return limit;
}

// The size of a DIB's pixels (rows of that many bits a pixel, padded to four
// bytes) and their colour table, from its header at the start of fields.
qint64 DibBytes(const TFields& fields, qint64 rows)
{
    const qint64 headerSize = fields.U32(0);
    const qint64 width = qint32(fields.U32(4));
    const quint32 bits = fields.U16(14);
    const quint32 colours = fields.U32(32);
    const qint64 table = bits <= 8 ? 4 * qint64(colours != 0 ? std::min<quint32>(colours, 1u << bits) : 1u << bits) : 0;
    return headerSize + table + (fields.U32(16) == 3 ? 12 : 0) + (width * bits + 31) / 32 * 4 * rows;
}

TPictureParts BitmapParts(TWalk& walk)
{
    constexpr qint64 kHead = 14 + 40;
    const qint64 size = walk.Size();
    TParts parts;
    const TFields head(walk, 0, kHead);
    if (head.Size() < kHead) {
        parts.Take(0, size);
        return parts.Take();
    }
    // A header the reader refuses, it refuses from these bytes.
    const auto refused = [&parts] {
        parts.Take(0, kHead);
        return parts.Take();
    };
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
        return refused();
    }
    height = std::abs(height);
    if (width <= 0 || height <= 0)
        return refused();
    CheckPictureSize(width, height);
    // Rows of pixels as they lie (with colour masks after the header),
    // run-length data to the end of its last line, no further than the size
    // the header gives nor than runs of a pixel each would take (two bytes
    // a pixel, the end of each row and of the picture), or a PNG file to its
    // end.
    qint64 end = 14 + qint64(headerSize);
    constexpr quint32 kRle8 = 1, kRle4 = 2, kBitfields = 3, kPng = 5;
    if (compression == 0 || compression == kBitfields) {
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return refused();
        const qint64 stride = (width * bits + 31) / 32 * 4;
        end = std::max({end + (compression == kBitfields ? 12 : 0), qint64(dataOffset) + stride * height});
    } else if (compression == kRle8 || compression == kRle4) {
        qint64 limit = qint64(dataOffset) + 2 * width * height + 2 * height + 2;
        if (imageSize != 0)
            limit = std::min(limit, qint64(dataOffset) + imageSize);
        limit = std::min(limit, size);
        parts.Take(0, std::max(end, RunLengthEnd(walk, dataOffset, limit, height, compression == kRle4)));
        return parts.Take();
    } else if (compression == kPng && dataOffset >= end && dataOffset < size
               && (imageSize == 0 || qint64(dataOffset) + imageSize <= size)) {
        TShiftedSource source(walk.Source(), dataOffset, imageSize == 0 ? size : qint64(imageSize));
        TWalk pngWalk(source);
        const TPictureParts png = PngParts(pngWalk);
        walk.Forget();
        TParts rebuilt;
        rebuilt.Add(png, dataOffset);
        if (imageSize == 0 || rebuilt.Bytes() == imageSize) {
            parts.Take(0, dataOffset);
        } else {
            // The header gives the size of what is left of the PNG.
            QByteArray header = TFields(walk, 0, kHead).Bytes(0, kHead);
            PutLe32(header, 2, quint32(dataOffset + rebuilt.Bytes()));
            PutLe32(header, 34, quint32(rebuilt.Bytes()));
            parts.Make(header);
            parts.Take(kHead, dataOffset - kHead);
        }
        parts.Add(rebuilt.Take(), 0);
        return parts.Take();
    } else if (compression == kPng && imageSize != 0) {
        end = std::max(end, qint64(dataOffset) + imageSize);
    } else {
        return refused();
    }
    if (end > size)
        throw EInvalidGraphic(StandardMessage(
            SInvalidBitmap,
            {Format(QStringLiteral("像素数据不完整：文件头要 %d 字节，文件只有 %d 字节"), {end, size})}));
    parts.Take(0, end);
    return parts.Take();
}

// The bytes of an icon's image at from, of the size its directory gives: a
// PNG file as its reader takes it, or a DIB's header, colours, pixels and
// mask, no more than its entry holds; of a header no reader takes, the
// header.
TPictureParts IconImageParts(TWalk& walk, qint64 from, qint64 bytes)
{
    TShiftedSource source(walk.Source(), from, bytes);
    TWalk image(source);
    TParts parts;
    const TFields head(image, 0, 40);
    if (head.Bytes(0, 8) == QByteArrayLiteral("\x89PNG\r\n\x1A\n")) {
        parts.Add(PngParts(image), 0);
    } else {
        const qint64 headerSize = head.U32(0);
        const qint64 width = qint32(head.U32(4)), rows = std::abs(qint64(qint32(head.U32(8))));
        const bool sound = headerSize >= 40 && headerSize <= 124 && width > 0 && rows > 0
                        && width <= MaxPictureSidePixels && rows <= 2 * qint64(MaxPictureSidePixels);
        // The mask of one bit a pixel after the colours, the rows given
        // counting both.
        const qint64 used = sound ? DibBytes(head, rows) + (width + 31) / 32 * 4 * rows : 40;
        parts.Take(0, std::min(bytes, used));
    }
    walk.Forget();
    return parts.Take();
}

TPictureParts IconParts(TWalk& walk)
{
    const qint64 size = walk.Size();
    TParts parts;
    const TFields head(walk, 0, 6);
    const qint64 count = head.U16(4);
    if (count == 0) {
        parts.Take(0, std::min<qint64>(size, 6));
        return parts.Take();
    }
    const qint64 directory = 6 + 16 * count;
    if (directory > size)
        Refuse("ICO", Format(QStringLiteral("文件不完整：%d 个图像的目录要 %d 字节，文件只有 %d 字节"),
                             {count, directory, size}));
    struct TEntry {
        qint64 At;
        qint64 Bytes;
    };
    std::vector<TEntry> entries;
    entries.reserve(size_t(count));
    qint64 end = directory;
    for (qint64 i = 0; i < count; ++i) {
        const TFields entry(walk, 6 + 16 * i, 16);
        const TEntry e{entry.U32(12), entry.U32(8)};
        if (e.At + e.Bytes > size)
            Refuse("ICO", Format(QStringLiteral("文件不完整：第 %d 个图像到第 %d 字节为止，文件只有 %d 字节"),
                                 {i + 1, e.At + e.Bytes, size}));
        entries.push_back(e);
        end = std::max(end, e.At + e.Bytes);
    }
    // Each image as far as it goes; where one holds more than its picture,
    // the icon is laid out anew with its images as they are used.
    std::vector<TPictureParts> images;
    bool cut = false;
    for (const TEntry& e : entries) {
        TParts image;
        image.Add(IconImageParts(walk, e.At, e.Bytes), 0);
        cut = cut || image.Bytes() != e.Bytes || !image.Whole();
        images.push_back(image.Take());
    }
    if (!cut) {
        parts.Take(0, end);
        return parts.Take();
    }
    QByteArray layout = TFields(walk, 0, 6).Bytes(0, 6);
    qint64 at = directory;
    for (size_t i = 0; i < entries.size(); ++i) {
        QByteArray entry = TFields(walk, 6 + 16 * qint64(i), 16).Bytes(0, 16);
        const qint64 bytes = PicturePartsBytes(images[i]);
        PutLe32(entry, 8, quint32(bytes));
        PutLe32(entry, 12, quint32(at));
        layout += entry;
        at += bytes;
    }
    parts.Make(layout);
    for (size_t i = 0; i < entries.size(); ++i)
        parts.Add(images[i], entries[i].At);
    return parts.Take();
}

// Records the reader passes over (comments, escapes) longer than this are
// left out of the picture unread; shorter ones stay, so a file is saved as
// it came.
constexpr qint64 kSkippedRecordBytes = qint64(64) << 10;

// The metafile's records walked as its reader walks them: a record that
// cannot be, or is longer than any the reader draws from, ends the records
// it reads; the end record ends the picture.
TPictureParts MetafileParts(TWalk& walk)
{
    const qint64 size = walk.Size();
    TParts parts;
    const TFields head(walk, 0, 88);
    const bool emf = head.Size() >= 88 && head.U32(0) == metafile::emr::Header
                  && head.U32(40) == metafile::kEmfSignature;
    qint64 at = 0, start = 0, left = 0;
    if (!emf) {
        start = head.U32(0) == metafile::kPlaceableKey ? 22 : 0;
        const quint32 headerWords = head.U16(qsizetype(start) + 2);
        if (head.Size() < start + 18 || headerWords != 9) {
            parts.Take(0, std::min<qint64>(size, 88));
            return parts.Take();
        }
        at = start + 18;
        parts.Take(0, at);
    }
    const qint64 recordHead = emf ? 8 : 6;
    for (int records = 0; at < size; ++records) {
        if (size - at < recordHead || records >= MaxMetafileRecords)
            break;
        const TFields record(walk, at, recordHead);
        const qint64 bytes = emf ? qint64(record.U32(4)) : 2 * qint64(record.U32(0));
        const quint32 type = emf ? record.U32(0) : record.U16(4);
        const bool skipped = at > 0 && bytes > kSkippedRecordBytes
                          && type == (emf ? quint32(metafile::emr::GdiComment) : quint32(metafile::wmf::Escape));
        const bool bad = emf ? bytes < 8 || bytes % 4 != 0 : bytes < 6;
        // A bad header record is the reader's to refuse, from the header.
        if (bad || bytes > size - at || (bytes > MaxMetafileRecordBytes && !skipped)) {
            if (emf && at == 0)
                parts.Take(0, std::min<qint64>(size, 88));
            break;
        }
        if (skipped)
            ++left;
        else
            parts.Take(at, bytes);
        at += bytes;
        if (emf ? type == metafile::emr::Eof : type == metafile::wmf::Eof)
            break;
    }
    if (left == 0)
        return parts.Take();
    // The header gives the size and records of what is left.
    TPictureParts kept = parts.Take();
    const qint64 total = PicturePartsBytes(kept);
    const qint64 headerBytes = emf ? 88 : start + 18;
    QByteArray header = TFields(walk, 0, headerBytes).Bytes(0, headerBytes);
    if (emf) {
        PutLe32(header, 48, quint32(total));
        PutLe32(header, 52, quint32(head.U32(52) - std::min<qint64>(left, head.U32(52))));
    } else {
        PutLe32(header, start + 6, quint32((total - start) / 2));
    }
    TParts rebuilt;
    rebuilt.Make(header);
    kept.front().At += headerBytes;
    kept.front().Count -= headerBytes;
    rebuilt.Add(kept, 0);
    return rebuilt.Take();
}

} // namespace

qint64 PicturePartsBytes(const TPictureParts& parts)
{
    qint64 bytes = 0;
    for (const TPicturePart& part : parts)
        bytes += part.Count;
    return bytes;
}

TPictureParts PictureParts(const QString& className, TByteSource& source)
{
    TWalk walk(source);
    const auto is = [&className](const char* name) {
        return className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("TPngImage"))
        return PngParts(walk);
    if (is("TBitmap"))
        return BitmapParts(walk);
    if (is("TIcon"))
        return IconParts(walk);
    if (is("TMetafile"))
        return MetafileParts(walk);
    if (is("TJPEGImage"))
        return JpegParts(walk);
    TParts parts;
    parts.Take(0, source.Size());
    return parts.Take();
}

} // namespace platform
