/*
 * Compresses report data to zlib or gzip form and reads gzip back. Both writers rewind the source,
 * take it whole and run it through one deflate routine; the gzip writer then strips the zlib
 * wrapping and builds its own header and trailer around the body. The reader parses the header,
 * inflates into memory under a size cap, and compares checksums and length before it writes to the
 * destination. The compressor class connects these functions to its own stream and picks the
 * stored name, which decides whether the reader makes an extra checksum comparison.
 */
#include "vizadivive/model/gzip_compressor.h"

#include "platform/code_pages.h"
#include "vizadivive/model/utils.h"

#include <algorithm>
#include <zlib.h>

namespace vizadivive {

namespace {

constexpr int OutputBlock = 64 * 1024;

constexpr quint8 FlagHeaderCRC = 0x02;
constexpr quint8 FlagExtra = 0x04;
constexpr quint8 FlagName = 0x08;
constexpr quint8 FlagComment = 0x10;
// If one of these top three bits is set, frxGZipRead rejects the header.
constexpr quint8 FlagReserved = 0xE0;

// Out-of-range indexes are pulled to the nearest end of the table: 7 reads entry 3 and -1 reads
// entry 0.
int LevelOf(int levelIndex)
{
    return frxCompressionLevels[std::clamp(levelIndex, 0, 3)];
}

QByteArray ZlibCompress(const QByteArray& data, int level)
{
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        throw ECompressionError(QString::fromLatin1(z.msg ? z.msg : "deflateInit failed"));
    QByteArray out;
    char block[OutputBlock];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    int rc;
    // All input is supplied up front, so each round only drains up to one block of output: 150 KiB
    // of result takes three rounds of 64, 64 and 22 KiB. Z_BUF_ERROR is not fatal in zlib, hence
    // its exemption below.
    do {
        z.next_out = reinterpret_cast<Bytef*>(block);
        z.avail_out = sizeof block;
        rc = deflate(&z, Z_FINISH);
        if (rc < 0 && rc != Z_BUF_ERROR) {
            const QString message = QString::fromLatin1(z.msg ? z.msg : "deflate failed");
            deflateEnd(&z);
            throw ECompressionError(message);
        }
        out.append(block, static_cast<qsizetype>(sizeof block - z.avail_out));
    } while (rc != Z_STREAM_END);
    deflateEnd(&z);
    return out;
}

QByteArray WholeStream(platform::TStream& source)
{
    // The writers compress from the start, wherever the caller left the position.
    source.SetPosition(0);
    return source.ReadAll();
}

// Least significant byte first: 0x01020304 is appended as 04 03 02 01.
void AppendLE32(QByteArray& out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Needs four readable bytes at p. Each byte is widened to unsigned before the shift, because a
// value of 0x80 or more shifted by 24 would not fit an int.
quint32 LE32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Does not return, so a caller with an open inflate state must call inflateEnd first.
[[noreturn]] void Damaged(const QString& why)
{
    throw EDecompressionError(why);
}

} // namespace

// Writes the complete zlib stream, header and Adler-32 included, unlike frxGZipWrite, which keeps
// only the deflate body.
void frxDeflateStream(platform::TStream& source, platform::TStream& dest, int levelIndex)
{
    dest.WriteBuffer(ZlibCompress(WholeStream(source), LevelOf(levelIndex)));
}

void frxGZipWrite(platform::TStream& source, platform::TStream& dest, const QString& fileName, int levelIndex)
{
    const QByteArray data = WholeStream(source);
    const quint32 crc = frxStreamCRC32(source);
    const QByteArray zlibData = ZlibCompress(data, LevelOf(levelIndex));
    QByteArray name = platform::UnicodeToCodePage(fileName, platform::CP_ACP);
    if (name.isEmpty())
        name = "1";

    // Two signature bytes, method 8 (deflate) and a flag byte equal to FlagName, which announces
    // the name appended below.
    QByteArray out("\x1F\x8B\x08\x08", 4);
    // zlib's Adler-32 trailer, in its own (big-endian) byte order.
    out += zlibData.right(4);
    // The length is explicit because a QByteArray built from the bare literal would end at its
    // first zero.
    out += QByteArray("\0\0", 2);
    out += name;
    out += '\0';
    // Drops the two-byte zlib header and the four-byte Adler-32: of 106 bytes, the 100 starting at
    // offset 2 remain.
    out += zlibData.mid(2, zlibData.size() - 6);
    AppendLE32(out, crc);
    // The gzip size field has 32 bits, so a longer length is stored modulo 4 GiB.
    AppendLE32(out, static_cast<quint32>(data.size()));
    dest.WriteBuffer(out);
}

bool frxIsGZipStream(platform::TStream& source)
{
    const qint64 start = source.Position();
    unsigned char id[2] = {0, 0};
    const qint64 n = source.Read(id, 2);
    // Puts the position back, so that frxGZipRead can still read the header from its first byte.
    source.SetPosition(start);
    return n == 2 && id[0] == 0x1F && id[1] == 0x8B;
}

QString frxGZipRead(platform::TStream& source, platform::TStream& dest, qint64 maxSize)
{
    const QByteArray file = source.ReadAll();
    const auto* p = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    if (size < 10 || p[0] != 0x1F || p[1] != 0x8B || p[2] != 8)
        Damaged(QStringLiteral("Invalid gzip header"));
    const quint8 flags = p[3];
    if (flags & FlagReserved)
        Damaged(QStringLiteral("Invalid gzip header"));
    // Big-endian, matching the order in which frxGZipWrite copied the Adler-32 here. In ordinary
    // gzip files these bytes are a modification time, so the value is used only for the names
    // tested near the end.
    const quint32 headerAdler = quint32(p[4]) << 24 | quint32(p[5]) << 16 | quint32(p[6]) << 8 | p[7];
    qsizetype pos = 10;
    if (flags & FlagExtra) {
        if (size - pos < 2)
            Damaged(QStringLiteral("Unexpected end of gzip header"));
        // Little-endian length: bytes 05 01 give 261.
        const qsizetype length = p[pos] | p[pos + 1] << 8;
        pos += 2;
        if (size - pos < length)
            Damaged(QStringLiteral("Unexpected end of gzip header"));
        pos += length;
    }
    QByteArray name;
    // The order matters: when both fields are present, the name precedes the comment. Each runs to
    // its zero byte, and only the name is kept.
    for (quint8 flag : {FlagName, FlagComment}) {
        if (!(flags & flag))
            continue;
        const qsizetype zero = file.indexOf('\0', pos);
        if (zero < 0)
            Damaged(QStringLiteral("Unexpected end of gzip header"));
        if (flag == FlagName)
            name = file.mid(pos, zero - pos);
        pos = zero + 1;
    }
    if (flags & FlagHeaderCRC) {
        if (size - pos < 2)
            Damaged(QStringLiteral("Unexpected end of gzip header"));
        pos += 2;
    }

    z_stream z{};
    // Negative window bits select raw deflate, since the header is already parsed and the trailer
    // is compared below.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        Damaged(QStringLiteral("inflateInit failed"));
    z.next_in = const_cast<Bytef*>(p + pos);
    z.avail_in = static_cast<uInt>(size - pos);
    // The output never holds more than the cap, nor reserves more: the
    // trailer's size (exact below 4 GiB) sizes it at once, and it otherwise
    // grows by doubling up to the cap, so a bomb is refused at the cap.
    QByteArray out;
    if (size - pos >= 8 && LE32(p + size - 4) <= quint64(maxSize))
        out.reserve(qsizetype(LE32(p + size - 4)));
    char block[OutputBlock];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(block);
        z.avail_out = sizeof block;
        rc = inflate(&z, Z_NO_FLUSH);
        // Every output block is fresh, so no progress (Z_BUF_ERROR) means
        // the input ran out; any other failure is zlib's to name.
        if (rc < 0 || rc == Z_NEED_DICT) {
            const QString message = rc == Z_BUF_ERROR ? QStringLiteral("Unexpected end of compressed data")
                                                      : QString::fromLatin1(z.msg ? z.msg : "data error");
            inflateEnd(&z);
            Damaged(message);
        }
        const qsizetype produced = static_cast<qsizetype>(sizeof block - z.avail_out);
        if (out.size() + produced > maxSize) {
            inflateEnd(&z);
            Damaged(QStringLiteral("Compressed data expand beyond %1 bytes").arg(maxSize));
        }
        // Capacity doubles, so appending stays cheap: a full 1 MiB buffer grows to 2 MiB. The cap
        // cannot leave too little room, because the test above has established that the new size
        // fits within maxSize.
        if (out.capacity() - out.size() < produced)
            out.reserve(qsizetype(std::min<qint64>(maxSize, std::max<qint64>(out.size() * 2, out.size() + produced))));
        out.append(block, produced);
    }
    // Whatever inflate left unread begins with the trailer: with 1000 bytes in the file and 8
    // unread, it starts at 992.
    const qsizetype trailer = size - static_cast<qsizetype>(z.avail_in);
    inflateEnd(&z);
    if (size - trailer < 8)
        Damaged(QStringLiteral("Unexpected end of compressed data"));
    const quint32 crc =
        static_cast<quint32>(crc32(0L, reinterpret_cast<const Bytef*>(out.constData()), static_cast<uInt>(out.size())));
    if (LE32(p + trailer) != crc)
        Damaged(QStringLiteral("CRC error in compressed data"));
    if (LE32(p + trailer + 4) != static_cast<quint32>(out.size()))
        Damaged(QStringLiteral("Size error in compressed data"));
    // These are the names that TfrxGZipCompressor::Compress writes; only for them is the header
    // field taken as an Adler-32.
    if (name == "1.fr3" || name == "1.fp3") {
        const quint32 adler = static_cast<quint32>(
            adler32(1L, reinterpret_cast<const Bytef*>(out.constData()), static_cast<uInt>(out.size())));
        if (adler != headerAdler)
            Damaged(QStringLiteral("incorrect data check"));
    }
    // Reached only after every comparison has passed, so damaged input leaves dest unwritten.
    dest.WriteBuffer(out);
    return platform::CodePageToUnicode(name, platform::CP_ACP);
}

const platform::TClassInfo& TfrxGZipCompressor::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfrxGZipCompressor>(QStringLiteral("TfrxGZipCompressor"),
                                                            TfrxCustomCompressor::StaticClassInfo(), {});
    return info;
}

TfrxGZipCompressor::TfrxGZipCompressor(platform::TComponent* owner) : TfrxCustomCompressor(owner, StaticClassInfo())
{
    CreateStream();
}

void TfrxGZipCompressor::Compress(platform::TStream& dest)
{
    // The name does more than label the data: either choice makes frxGZipRead compare the Adler-32
    // as well.
    frxGZipWrite(*Stream(), dest, IsFR3File() ? QStringLiteral("1.fr3") : QStringLiteral("1.fp3"),
                 IsFR3File() ? frxTemplateLevelIndex : frxPreparedLevelIndex);
}

bool TfrxGZipCompressor::Decompress(platform::TStream& source)
{
    const bool gzip = frxIsGZipStream(source);
    if (gzip) {
        // Old content goes before the read, so if frxGZipRead throws, the stream stays empty.
        // Input that is not gzip leaves the content alone and returns false.
        Stream()->SetSize(0);
        frxGZipRead(source, *Stream());
    }
    Stream()->SetPosition(0);
    return gzip;
}

} // namespace vizadivive
