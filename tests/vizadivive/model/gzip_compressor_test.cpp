/*
 * Checks the gzip container from both ends: packed bytes are taken apart field by field, and
 * files, intact or damaged, are read back. Compressed packs through TfrxGZipCompressor and
 * Expanded unpacks with frxGZipRead, so together they make a round trip. Expected checksums and
 * deflate data come from zlib and a second reading from the gzip program, so an error made alike
 * in packing and unpacking still shows.
 */
#include "vizadivive/model/xml/gzip_compressor.h"

#include "test_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace vizadivive;

namespace {

const QByteArray Xml = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TfrxReport Name=\"x\"/>";

// The plain bytes go into the compressor's own stream first, and Compress then packs that stream
// into out. template_ picks the stored name, 1.fr3 or 1.fp3, and the deflate level.
QByteArray Compressed(const QByteArray& plain, bool template_)
{
    TfrxGZipCompressor compressor(nullptr);
    compressor.SetIsFR3File(template_);
    compressor.Stream()->WriteBuffer(plain);
    platform::TMemoryStream out;
    compressor.Compress(out);
    return out.Bytes();
}

QByteArray Expanded(const QByteArray& file)
{
    platform::TMemoryStream in(file);
    platform::TMemoryStream out;
    frxGZipRead(in, out);
    return out.Bytes();
}

// Read as unsigned bytes, since a negative char would spread its sign into the higher bits. The
// bytes 10 00 00 00 give 16.
quint32 LE32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

} // namespace

// Layout by offset: 0 to 3 magic, method and name flag; 4 to 7 the time field, holding the
// Adler-32 of the plain data; 8 and 9 zero; 10 to 15 the name and its NUL; deflate data from 16;
// last, CRC-32 and plain size, four bytes each.
TEST(GZip, ContainerLayout)
{
    const struct {
        bool template_;
        QByteArray plain;
        QByteArray name;
        int level;
    } cases[] = {
        {true, Xml, "1.fr3", 9},
        {false, Xml.repeated(50), "1.fp3", Z_DEFAULT_COMPRESSION},
        {true, QByteArray(), "1.fr3", 9},
    };
    for (const auto& c : cases) {
        const QByteArray file = Compressed(c.plain, c.template_);
        ASSERT_GT(file.size(), 24);
        EXPECT_EQ(file.left(4), QByteArray("\x1F\x8B\x08\x08", 4));
        const uLong adler =
            adler32(1L, reinterpret_cast<const Bytef*>(c.plain.constData()), static_cast<uInt>(c.plain.size()));
        // Padding to eight digits keeps leading zero bytes: empty input has Adler-32 1, which
        // gives 00 00 00 01. The order is big-endian, unlike that of the trailer.
        const QByteArray adlerBE = QByteArray::fromHex(QByteArray::number(quint64(adler), 16).rightJustified(8, '0'));
        EXPECT_EQ(file.mid(4, 4), adlerBE);
        EXPECT_EQ(file.mid(8, 2), QByteArray("\0\0", 2));
        EXPECT_EQ(file.mid(10, 6), c.name + '\0');
        const uLong crc =
            crc32(0L, reinterpret_cast<const Bytef*>(c.plain.constData()), static_cast<uInt>(c.plain.size()));
        EXPECT_EQ(LE32(file, file.size() - 8), crc);
        EXPECT_EQ(LE32(file, file.size() - 4), quint32(c.plain.size()));

        // The deflate data are zlib's at the level of the file kind.
        z_stream z{};
        ASSERT_EQ(deflateInit(&z, c.level), Z_OK);
        QByteArray zlibData(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(c.plain.size()))), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(c.plain.constData()));
        z.avail_in = static_cast<uInt>(c.plain.size());
        z.next_out = reinterpret_cast<Bytef*>(zlibData.data());
        z.avail_out = static_cast<uInt>(zlibData.size());
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        zlibData.truncate(static_cast<qsizetype>(z.total_out));
        deflateEnd(&z);
        // A zlib stream wraps its deflate data in a 2-byte header and a 4-byte Adler-32, so 6
        // bytes come off it, against 16 + 8 off the gzip file.
        EXPECT_EQ(file.mid(16, file.size() - 24), zlibData.mid(2, zlibData.size() - 6));

        EXPECT_EQ(Expanded(file), c.plain);
    }
}

TEST(GZip, OtherProgramsReadOurFilesAndWeReadTheirs)
{
    EXPECT_EQ(Expanded(testsupport::ReadFileBytes(testsupport::DataPath("vizadivive/model/standard.fr3.gz"))), Xml);
    EXPECT_EQ(Expanded(testsupport::ReadFileBytes(testsupport::DataPath("vizadivive/model/all_fields.fr3.gz"))), Xml);

    const QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (gzip.isEmpty())
        GTEST_SKIP() << "gzip is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.fr3.gz"));
    ASSERT_TRUE(testsupport::WriteFileBytes(path, Compressed(Xml.repeated(3), true)));
    QProcess process;
    process.start(gzip, {QStringLiteral("-dc"), path});
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput(), Xml.repeated(3));
}

TEST(GZip, DamagedFilesAreRefused)
{
    const QByteArray good = Compressed(Xml, true);
    const auto patched = [&good](qsizetype at, char byte) {
        QByteArray b = good;
        b[at] = byte;
        return b;
    };
    // Positions follow the layout of good: 5 is in the time field, 20 in the deflate data, and
    // size - 1 is the top byte of the plain size, where a 1 claims over 16 million bytes. Flag
    // byte 0x28 is the name flag 0x08 plus the reserved bit 0x20.
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"time field (our Adler-32) changed", patched(5, static_cast<char>(good.at(5) ^ 1))},
        {"deflate data changed", patched(20, static_cast<char>(good.at(20) ^ 0x55))},
        {"CRC changed", patched(good.size() - 8, static_cast<char>(good.at(good.size() - 8) ^ 1))},
        {"size changed", patched(good.size() - 1, 1)},
        {"truncated data", good.left(good.size() - 12)},
        {"trailer missing", good.left(good.size() - 8)},
        {"truncated header", good.left(12)},
        {"only the magic", QByteArray("\x1F\x8B", 2)},
        {"not deflate", patched(2, 7)},
        {"reserved flag", patched(3, static_cast<char>(0x28))},
        {"name runs to the end", QByteArray("\x1F\x8B\x08\x08\0\0\0\0\0\0abc", 13)},
        {"extra field longer than the file", QByteArray("\x1F\x8B\x08\x04\0\0\0\0\0\0\xFF\xFF", 12)},
    };
    for (const auto& c : cases)
        EXPECT_THROW(Expanded(c.file), EDecompressionError) << c.what;

    // Small files that would expand beyond the limit: refused while
    // inflating, whatever size their trailer states.
    const QByteArray bomb = Compressed(QByteArray(1 << 20, '\0'), false);
    QByteArray lying = bomb;
    // The trailer now claims 16 bytes while the data expand to 1048576, so comparing the stated
    // size with the limit would not be enough.
    lying.replace(lying.size() - 4, 4, QByteArray("\x10\0\0\0", 4));
    for (const QByteArray& file : {bomb, lying}) {
        platform::TMemoryStream in(file);
        platform::TMemoryStream out;
        try {
            frxGZipRead(in, out, 1 << 16);
            ADD_FAILURE() << "no exception";
        } catch (const EDecompressionError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Compressed data expand beyond 65536 bytes"));
        }
        EXPECT_EQ(out.Size(), 0);
    }
}

TEST(GZip, DecompressTellsPlainFromCompressed)
{
    platform::TMemoryStream plain(QByteArray("xx") + Xml);
    // Starting at 2 shows that Decompress works from the current position; on plain input it must
    // also put that position back, so the caller can read on.
    plain.SetPosition(2);
    TfrxGZipCompressor compressor(nullptr);
    EXPECT_EQ(frxRegisteredCompressorClass(), &TfrxGZipCompressor::StaticClassInfo());
    EXPECT_FALSE(compressor.Decompress(plain));
    EXPECT_EQ(plain.Position(), 2);

    platform::TMemoryStream packed(QByteArray("xx") + Compressed(Xml, true));
    packed.SetPosition(2);
    EXPECT_TRUE(compressor.Decompress(packed));
    EXPECT_EQ(compressor.Stream()->Position(), 0);
    EXPECT_EQ(compressor.Stream()->ReadAll(), Xml);
}

TEST(GZip, DeflateStreamIsAZlibStream)
{
    platform::TMemoryStream source(Xml.repeated(10));
    // The whole content must come out although the source stands at 17, so frxDeflateStream starts
    // from the beginning whatever the position.
    source.SetPosition(17);
    for (int index : {0, 1, 2, 3}) {
        platform::TMemoryStream dest;
        frxDeflateStream(source, dest, index);
        QByteArray back(Xml.size() * 10, '\0');
        // length enters as the room in back and leaves as the size written. A short result would
        // leave zeros at the end of back and fail the comparison.
        uLongf length = static_cast<uLongf>(back.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &length,
                             reinterpret_cast<const Bytef*>(dest.Bytes().constData()), static_cast<uLong>(dest.Size())),
                  Z_OK);
        EXPECT_EQ(back, Xml.repeated(10)) << index;
    }
}
