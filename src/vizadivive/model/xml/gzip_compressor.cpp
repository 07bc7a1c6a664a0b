/*
 * Writes and reads gzip containers, and deflates a stream to plain zlib data. The writer makes a
 * zlib stream first, cuts off its header and checksum, and puts a gzip header and trailer around
 * the raw deflate data. The reader steps through the optional header parts in their fixed order,
 * inflates what follows and checks it against the trailer before anything reaches dest.
 * TfrxGZipCompressor applies both to its own Stream(), with name, level and size limit chosen by
 * IsFR3File().
 */
#include "vizadivive/model/xml/gzip_compressor.h"

#include "platform/runtime/code_pages.h"
#include "vizadivive/model/texts/utils.h"

#include <algorithm>

namespace vizadivive {

namespace {

// Bits of the header's fourth byte, each announcing an optional part that frxGZipRead must step
// over to find the data. A reserved bit could mean a part of unknown length, so such a file is
// refused.
constexpr quint8 FlagHeaderCRC = 0x02;
constexpr quint8 FlagExtra = 0x04;
constexpr quint8 FlagName = 0x08;
constexpr quint8 FlagComment = 0x10;
constexpr quint8 FlagReserved = 0xE0;

int LevelOf(int levelIndex)
{
    // An index out of range takes the nearest end: -1 counts as 0 and 7 as 3.
    return platform::ZlibLevels[std::clamp(levelIndex, 0, 3)];
}

QByteArray WholeStream(platform::TStream& source)
{
    source.SetPosition(0);
    return source.ReadAll();
}

void AppendLE32(QByteArray& out, quint32 value)
{
    // Lowest byte first, as gzip stores numbers: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

quint32 LE32(const uchar* p)
{
    // Each byte is widened to quint32 before the shift, since as an int a top byte of 0x80 or more
    // would not fit. The caller must make sure four bytes are there.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

[[noreturn]] void Damaged(const QString& why)
{
    throw EDecompressionError(why);
}

} // namespace

void frxDeflateStream(platform::TStream& source, platform::TStream& dest, int levelIndex)
{
    dest.WriteBuffer(platform::ZlibDeflate(WholeStream(source), LevelOf(levelIndex)));
}

void frxGZipWrite(platform::TStream& source, platform::TStream& dest, const QString& fileName, int levelIndex)
{
    const QByteArray data = WholeStream(source);
    const quint32 crc = frxStreamCRC32(source);
    const QByteArray zlibData = platform::ZlibDeflate(data, LevelOf(levelIndex));
    QByteArray name = platform::UnicodeToCodePage(fileName, platform::CP_ACP);
    // The flags written below announce a name, so an empty one is replaced to keep that field
    // filled.
    if (name.isEmpty())
        name = "1";

    // The two identifying bytes, method 8 for deflate, and flags with only FlagName set.
    QByteArray out("\x1F\x8B\x08\x08", 4);
    // zlib's Adler-32 trailer, in its own (big-endian) byte order.
    out += zlibData.right(4);
    // The explicit length is needed, as a literal starting with NUL would otherwise count as
    // empty. These two bytes complete the fixed header of 10 that the reader expects.
    out += QByteArray("\0\0", 2);
    out += name;
    out += '\0';
    // Leaves out zlib's 2-byte header and 4-byte checksum: of 100 bytes, the 94 from offset 2 are
    // copied.
    out += zlibData.mid(2, zlibData.size() - 6);
    AppendLE32(out, crc);
    AppendLE32(out, static_cast<quint32>(data.size()));
    dest.WriteBuffer(out);
}

bool frxIsGZipStream(platform::TStream& source)
{
    const qint64 start = source.Position();
    unsigned char id[2] = {0, 0};
    const qint64 n = source.Read(id, 2);
    source.SetPosition(start);
    return n == 2 && id[0] == 0x1F && id[1] == 0x8B;
}

QString frxGZipRead(platform::TStream& source, platform::TStream& dest, qint64 maxSize)
{
    const QByteArray file = source.ReadAll();
    const auto* p = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    // The size test comes first, so the fixed header bytes, p[0] to p[9], can be read without
    // further checks.
    if (size < 10 || p[0] != 0x1F || p[1] != 0x8B || p[2] != 8)
        Damaged(QStringLiteral("Invalid gzip header"));
    const quint8 flags = p[3];
    if (flags & FlagReserved)
        Damaged(QStringLiteral("Invalid gzip header"));
    // Highest byte first, matching the order in which frxGZipWrite stores the checksum.
    const quint32 headerAdler = quint32(p[4]) << 24 | quint32(p[5]) << 16 | quint32(p[6]) << 8 | p[7];
    qsizetype pos = 10;
    if (flags & FlagExtra) {
        if (size - pos < 2)
            Damaged(QStringLiteral("Unexpected end of gzip header"));
        const qsizetype length = p[pos] | p[pos + 1] << 8;
        pos += 2;
        if (size - pos < length)
            Damaged(QStringLiteral("Unexpected end of gzip header"));
        pos += length;
    }
    QByteArray name;
    // The name stands before the comment in a gzip header, so the order of this list matters. Both
    // end at a NUL, and only the name is kept.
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

    // The trailer's size (exact below 4 GiB) sizes the output at once.
    const qint64 expected = size - pos >= 8 ? qint64(LE32(p + size - 4)) : -1;
    platform::TInflateTail tail;
    QByteArray out = platform::ZlibInflate(QByteArrayView(file).sliced(pos), platform::TZlibFormat::Raw, maxSize,
                                                 expected, &tail);
    // The trailer is located by what the inflater consumed, not from the end of the file, so
    // further bytes behind it do not shift it.
    const qsizetype trailer = pos + tail.consumed;
    if (size - trailer < 8)
        Damaged(QStringLiteral("Unexpected end of compressed data"));
    // All checks run before dest is touched, so a damaged file leaves dest unchanged.
    if (LE32(p + trailer) != platform::Crc32(out))
        Damaged(QStringLiteral("CRC error in compressed data"));
    if (LE32(p + trailer + 4) != static_cast<quint32>(out.size()))
        Damaged(QStringLiteral("Size error in compressed data"));
    if (name == "1.fr3" || name == "1.fp3") {
        if (platform::Adler32(out) != headerAdler)
            Damaged(QStringLiteral("incorrect data check"));
    }
    // An empty memory stream takes the data over instead of a copy of it.
    if (auto* memory = dynamic_cast<platform::TCustomMemoryStream*>(&dest); memory != nullptr && memory->Size() == 0) {
        // The size is read before the move gives the bytes away. The position then goes to the
        // end, where writing the data would have left it.
        const qint64 size = out.size();
        memory->SetBytes(std::move(out));
        memory->SetPosition(size);
    } else {
        dest.WriteBuffer(out);
    }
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
    // Compress and Decompress dereference Stream() without a test, so it has to exist from
    // construction on.
    CreateStream();
}

void TfrxGZipCompressor::Compress(platform::TStream& dest)
{
    // These names must match the ones frxGZipRead compares, or its Adler-32 check is skipped.
    frxGZipWrite(*Stream(), dest, IsFR3File() ? QStringLiteral("1.fr3") : QStringLiteral("1.fp3"),
                 IsFR3File() ? frxTemplateLevelIndex : frxPreparedLevelIndex);
}

bool TfrxGZipCompressor::Decompress(platform::TStream& source)
{
    const bool gzip = frxIsGZipStream(source);
    if (gzip) {
        // Drops old content, so that the unpacked data stands alone and a memory stream can take
        // it over without a copy. If reading then throws, Stream() stays empty.
        Stream()->SetSize(0);
        frxGZipRead(source, *Stream(), IsFR3File() ? platform::MaxInflatedBytes : platform::MaxPreparedReportBytes);
    }
    Stream()->SetPosition(0);
    return gzip;
}

} // namespace vizadivive
