#include "platform/runtime/zlib_streams.h"

#include <QString>
#include <algorithm>
#include <limits>
#include <zlib.h>

namespace platform {

namespace {

int WindowBits(TZlibFormat format)
{
    return format == TZlibFormat::Raw ? -MAX_WBITS : MAX_WBITS;
}

QString ZlibMessage(const z_stream& z, const char* fallback)
{
    return QString::fromLatin1(z.msg != nullptr ? z.msg : fallback);
}

// zlib counts in 32-bit units; memory streams stay below 2 GiB, so one
// call covers any input.
uInt Count(qsizetype size, const char* what)
{
    if (size < 0 || quint64(size) > std::numeric_limits<uInt>::max())
        throw EZlibError(QStringLiteral("%1 too large").arg(QLatin1String(what)));
    return uInt(size);
}

} // namespace

namespace {

// A thread's deflate state, kept from one stream to the next and reset
// between them: setting one up and freeing it cost more than compressing a
// prepared page, as the allocator handed the freed state back to the system
// every time. A reset state writes the same stream as a new one.
class TThreadDeflater {
public:
    TThreadDeflater() = default;
    TThreadDeflater(const TThreadDeflater&) = delete;
    TThreadDeflater& operator=(const TThreadDeflater&) = delete;
    ~TThreadDeflater() { Drop(); }

    z_stream& For(int level, TZlibFormat format)
    {
        if (ready_ && level == level_ && format == format_ && deflateReset(&z_) == Z_OK)
            return z_;
        Drop();
        z_ = z_stream{};
        if (deflateInit2(&z_, level, Z_DEFLATED, WindowBits(format), 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ECompressionError(ZlibMessage(z_, "deflateInit failed"));
        ready_ = true;
        level_ = level;
        format_ = format;
        return z_;
    }
    // After a failed stream the state is not trusted again.
    void Drop()
    {
        if (ready_)
            deflateEnd(&z_);
        ready_ = false;
    }

private:
    z_stream z_{};
    bool ready_ = false;
    int level_ = 0;
    TZlibFormat format_ = TZlibFormat::Zlib;
};

} // namespace

QByteArray ZlibDeflate(QByteArrayView data, int level, TZlibFormat format)
{
    thread_local TThreadDeflater deflater;
    z_stream& z = deflater.For(level, format);
    // deflateBound is what the data can grow to at worst, so one call of
    // deflate into that room finishes the stream.
    QByteArray out;
    out.resize(qsizetype(deflateBound(&z, uLong(data.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = Count(data.size(), "Data");
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = Count(out.size(), "Data");
    const int rc = deflate(&z, Z_FINISH);
    if (rc != Z_STREAM_END) {
        const QString message = ZlibMessage(z, "deflate failed");
        deflater.Drop();
        throw ECompressionError(message);
    }
    out.resize(qsizetype(z.total_out));
    return out;
}

QByteArray ZlibInflate(QByteArrayView data, TZlibFormat format, qint64 maxSize, qint64 expectedSize,
                       TInflateTail* tail)
{
    z_stream z{};
    if (inflateInit2(&z, WindowBits(format)) != Z_OK)
        throw EDecompressionError(QStringLiteral("inflateInit failed"));
    const auto fail = [&z](const QString& message) {
        inflateEnd(&z);
        throw EDecompressionError(message);
    };
    const auto tooLarge = [&fail, maxSize] { fail(QStringLiteral("Compressed data expand beyond %1 bytes").arg(maxSize)); };
    // The output is filled in place and grows by doubling up to one byte
    // past the cap: a stream that fills that byte would exceed it. Within a
    // doubling of the cap it goes straight there, so no last small step
    // copies the whole output once more (an allocator that cannot grow a
    // block in place holds both copies at once).
    const qint64 cap = std::min<qint64>(maxSize, MaxMemoryStreamBytes) + 1;
    const qint64 guess = expectedSize >= 0 && expectedSize <= maxSize ? expectedSize + 1
                                                                       : std::max<qint64>(64 * 1024, data.size() * 4);
    // Grown to exact sizes: resize() alone would round each block up to the
    // next power of two, so the last step to the cap would ask for twice it.
    const auto growTo = [](QByteArray& bytes, qint64 size) {
        bytes.reserve(qsizetype(size));
        bytes.resize(qsizetype(size));
    };
    QByteArray out;
    growTo(out, std::min(cap, guess));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = Count(data.size(), "Compressed data");
    qsizetype produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (produced == out.size()) {
            if (out.size() >= cap)
                tooLarge();
            const qint64 doubled = qint64(out.size()) * 2;
            growTo(out, doubled > cap / 2 ? cap : doubled);
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data()) + produced;
        z.avail_out = uInt(out.size() - produced);
        const uInt room = z.avail_out;
        rc = inflate(&z, Z_NO_FLUSH);
        produced += qsizetype(room - z.avail_out);
        // The output always has room, so no progress means the input ran out.
        if (rc == Z_BUF_ERROR)
            fail(QStringLiteral("Unexpected end of compressed data"));
        if (rc != Z_OK && rc != Z_STREAM_END)
            fail(ZlibMessage(z, "data error"));
        if (produced > maxSize)
            tooLarge();
    }
    if (tail != nullptr)
        tail->consumed = data.size() - qsizetype(z.avail_in);
    inflateEnd(&z);
    out.resize(produced);
    return out;
}

quint32 Crc32(QByteArrayView data, quint32 crc)
{
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(data.data()), Count(data.size(), "Data")));
}

quint32 Adler32(QByteArrayView data, quint32 adler)
{
    return quint32(adler32(adler, reinterpret_cast<const Bytef*>(data.data()), Count(data.size(), "Data")));
}


// --- ZlibInflatedLength -----------------------------------------------------

namespace {

// The bits of deflate data, first the low bits of each byte, as zlib reads
// them.
class TDeflateBits {
public:
    explicit TDeflateBits(QByteArrayView data) : data_(data) {}

    // False when the data ends first.
    bool Take(int count, unsigned& value)
    {
        while (held_ < count) {
            if (next_ == data_.size())
                return false;
            buffer_ |= quint64(quint8(data_[next_++])) << held_;
            held_ += 8;
        }
        value = unsigned(buffer_ & ((quint64(1) << count) - 1));
        buffer_ >>= count;
        held_ -= count;
        return true;
    }
    // Drops the bits left in the byte being read (fewer than 8 are held).
    void ToByte()
    {
        buffer_ = 0;
        held_ = 0;
    }
    // Whole bytes from the next byte boundary on.
    bool Skip(qsizetype count)
    {
        if (count > data_.size() - next_)
            return false;
        next_ += count;
        return true;
    }
    qsizetype Left() const { return data_.size() - next_; }

private:
    QByteArrayView data_;
    qsizetype next_ = 0;
    quint64 buffer_ = 0;
    int held_ = 0;
};

constexpr int MaxCodeBits = 15;

// Which code a table is: zlib refuses an incomplete code for the code
// lengths, and for the others unless it is a single code of one bit.
enum class TCodeKind { CodeLengths, Other };

// A canonical Huffman code: how many codes each length has and the symbols
// in code order.
struct THuffmanCode {
    quint16 count[MaxCodeBits + 1] = {};
    quint16 symbol[288] = {};

    // False where zlib refuses the lengths (over-subscribed, or incomplete
    // where it may not be). A code without any symbol is built; reading it
    // fails.
    bool Build(const quint8* lengths, int symbols, TCodeKind kind)
    {
        std::fill(std::begin(count), std::end(count), quint16(0));
        for (int s = 0; s < symbols; ++s)
            ++count[lengths[s]];
        int longest = MaxCodeBits;
        while (longest > 0 && count[longest] == 0)
            --longest;
        if (longest == 0)
            return true;
        int left = 1;
        for (int length = 1; length <= MaxCodeBits; ++length) {
            left = (left << 1) - count[length];
            if (left < 0)
                return false;
        }
        if (left > 0 && (kind == TCodeKind::CodeLengths || longest != 1))
            return false;
        quint16 offset[MaxCodeBits + 2] = {};
        for (int length = 1; length <= MaxCodeBits; ++length)
            offset[length + 1] = quint16(offset[length] + count[length]);
        for (int s = 0; s < symbols; ++s)
            if (lengths[s] != 0)
                symbol[offset[lengths[s]]++] = quint16(s);
        return true;
    }

    // The next symbol; -1 when the data ends or holds no code of this one.
    int Read(TDeflateBits& bits) const
    {
        int code = 0, first = 0, index = 0;
        for (int length = 1; length <= MaxCodeBits; ++length) {
            unsigned bit = 0;
            if (!bits.Take(1, bit))
                return -1;
            code |= int(bit);
            const int n = count[length];
            if (code - n < first)
                return symbol[index + (code - first)];
            index += n;
            first = (first + n) << 1;
            code <<= 1;
        }
        return -1;
    }
};

constexpr quint16 LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr quint8 LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr quint16 DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr quint8 DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct TFixedCodes {
    THuffmanCode literals, distances;
    TFixedCodes()
    {
        quint8 lengths[288];
        std::fill(lengths, lengths + 144, quint8(8));
        std::fill(lengths + 144, lengths + 256, quint8(9));
        std::fill(lengths + 256, lengths + 280, quint8(7));
        std::fill(lengths + 280, lengths + 288, quint8(8));
        literals.Build(lengths, 288, TCodeKind::Other);
        std::fill(lengths, lengths + 32, quint8(5));
        distances.Build(lengths, 32, TCodeKind::Other);
    }
};

// The codes of a dynamic block, read from its header.
bool ReadDynamicCodes(TDeflateBits& bits, THuffmanCode& literals, THuffmanCode& distances)
{
    unsigned literalCount = 0, distanceCount = 0, lengthCodeCount = 0;
    if (!bits.Take(5, literalCount) || !bits.Take(5, distanceCount) || !bits.Take(4, lengthCodeCount))
        return false;
    literalCount += 257;
    distanceCount += 1;
    lengthCodeCount += 4;
    if (literalCount > 286 || distanceCount > 30)
        return false;
    static constexpr quint8 order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    quint8 lengths[286 + 30] = {};
    for (unsigned i = 0; i < lengthCodeCount; ++i) {
        unsigned length = 0;
        if (!bits.Take(3, length))
            return false;
        lengths[order[i]] = quint8(length);
    }
    THuffmanCode lengthCode;
    if (!lengthCode.Build(lengths, 19, TCodeKind::CodeLengths))
        return false;
    const unsigned total = literalCount + distanceCount;
    std::fill(lengths, lengths + 19, quint8(0));
    for (unsigned index = 0; index < total;) {
        const int symbol = lengthCode.Read(bits);
        if (symbol < 0)
            return false;
        if (symbol < 16) {
            lengths[index++] = quint8(symbol);
            continue;
        }
        quint8 repeated = 0;
        unsigned times = 0;
        if (symbol == 16) {
            if (index == 0 || !bits.Take(2, times))
                return false;
            repeated = lengths[index - 1];
            times += 3;
        } else if (symbol == 17) {
            if (!bits.Take(3, times))
                return false;
            times += 3;
        } else {
            if (!bits.Take(7, times))
                return false;
            times += 11;
        }
        if (index + times > total)
            return false;
        std::fill(lengths + index, lengths + index + times, repeated);
        index += times;
    }
    // A block that cannot end is refused.
    if (lengths[256] == 0)
        return false;
    return literals.Build(lengths, int(literalCount), TCodeKind::Other)
        && distances.Build(lengths + literalCount, int(distanceCount), TCodeKind::Other);
}

} // namespace

bool ZlibInflatedLength(QByteArrayView data, quint64 limit, quint64& length)
{
    // The header: deflate, a window of at most 32 KB, its check, no preset
    // dictionary.
    if (data.size() < 2)
        return false;
    const unsigned method = quint8(data[0]), flags = quint8(data[1]);
    if ((method & 0x0F) != 8 || (method >> 4) > 7 || (method << 8 | flags) % 31 != 0 || (flags & 0x20) != 0)
        return false;
    // A reader that takes its window from the header keeps no more than that.
    const quint64 window = quint64(1) << ((method >> 4) + 8);
    static const TFixedCodes fixed;
    TDeflateBits bits(data.sliced(2));
    THuffmanCode literals, distances;
    quint64 written = 0;
    unsigned last = 0;
    do {
        unsigned type = 0;
        if (!bits.Take(1, last) || !bits.Take(2, type))
            return false;
        if (type == 0) {
            bits.ToByte();
            unsigned size = 0, complement = 0;
            if (!bits.Take(16, size) || !bits.Take(16, complement) || size != (~complement & 0xFFFF)
                || !bits.Skip(qsizetype(size)))
                return false;
            written += size;
        } else if (type == 3) {
            return false;
        } else {
            if (type == 2 && !ReadDynamicCodes(bits, literals, distances))
                return false;
            const THuffmanCode& literal = type == 1 ? fixed.literals : literals;
            const THuffmanCode& distance = type == 1 ? fixed.distances : distances;
            for (;;) {
                const int symbol = literal.Read(bits);
                if (symbol < 0)
                    return false;
                if (symbol < 256) {
                    ++written;
                } else if (symbol == 256) {
                    break;
                } else {
                    const int code = symbol - 257;
                    unsigned extra = 0, distanceExtra = 0;
                    if (code >= 29 || !bits.Take(LengthExtra[code], extra))
                        return false;
                    const int distanceCode = distance.Read(bits);
                    if (distanceCode < 0 || distanceCode >= 30 || !bits.Take(DistanceExtra[distanceCode], distanceExtra))
                        return false;
                    // Only bytes already written, within the window, can be copied.
                    const quint64 back = DistanceBase[distanceCode] + distanceExtra;
                    if (back > written || back > window)
                        return false;
                    written += LengthBase[code] + extra;
                }
                if (written > limit)
                    return false;
            }
        }
        if (written > limit)
            return false;
    } while (last == 0);
    // The checksum follows on the next byte, and ends the data.
    bits.ToByte();
    if (bits.Left() != 4)
        return false;
    length = written;
    return true;
}

} // namespace platform
