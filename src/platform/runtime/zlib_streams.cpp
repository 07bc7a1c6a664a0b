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

} // namespace platform
