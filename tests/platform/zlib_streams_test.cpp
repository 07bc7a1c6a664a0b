#include "platform/runtime/zlib_streams.h"

#include "expect_raises.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace platform;
using testsupport::ExpectRaises;

namespace {

QByteArray Sample()
{
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data += QByteArray::number(i * 7919 % 1000) + ' ';
    return data;
}

TEST(ZlibStreams, EveryLevelRestoresAndZlibReadsIt)
{
    const QByteArray data = Sample();
    for (int level : ZlibLevels) {
        SCOPED_TRACE(level);
        const QByteArray packed = ZlibDeflate(data, level);
        EXPECT_EQ(ZlibInflate(packed), data);
        QByteArray back(data.size(), '\0');
        uLongf length = uLongf(back.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &length,
                             reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size())),
                  Z_OK);
        EXPECT_EQ(back, data);
        const QByteArray raw = ZlibDeflate(data, level, TZlibFormat::Raw);
        EXPECT_EQ(ZlibInflate(raw, TZlibFormat::Raw), data);
    }
    EXPECT_EQ(ZlibInflate(ZlibDeflate(QByteArray(), 0)), QByteArray());
}

// A thread keeps its deflate state between streams: each stream, whatever
// came before it at whichever level and form, is the one zlib writes anew.
TEST(ZlibStreams, EachStreamIsWrittenAsByAFreshCompressor)
{
    const QByteArray sample = Sample();
    const struct {
        QByteArray data;
        int level;
    } streams[] = {{sample, 6}, {sample.left(100), 6}, {sample, 1}, {QByteArray(), 1}, {sample, 9}, {sample, 6}};
    for (int round = 0; round < 2; ++round)
        for (const auto& stream : streams) {
            SCOPED_TRACE(stream.level);
            QByteArray fresh(int(compressBound(uLong(stream.data.size()))), '\0');
            uLongf length = uLongf(fresh.size());
            ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(fresh.data()), &length,
                                reinterpret_cast<const Bytef*>(stream.data.constData()), uLong(stream.data.size()),
                                stream.level),
                      Z_OK);
            fresh.resize(qsizetype(length));
            EXPECT_EQ(ZlibDeflate(stream.data, stream.level), fresh);
            EXPECT_EQ(ZlibInflate(ZlibDeflate(stream.data, stream.level, TZlibFormat::Raw), TZlibFormat::Raw),
                      stream.data);
        }
}

TEST(ZlibStreams, DamagedOrForeignStreamsAreRefused)
{
    const QByteArray packed = ZlibDeflate(Sample(), 9);
    QByteArray flipped = packed;
    flipped[packed.size() / 2] = char(flipped[packed.size() / 2] ^ 0x5A);
    QByteArray badCheck = packed;
    badCheck[packed.size() - 1] = char(badCheck[packed.size() - 1] ^ 1);
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"cut", packed.left(packed.size() / 2)},
        {"trailer missing", packed.left(packed.size() - 4)},
        {"empty", QByteArray()},
        {"flipped", flipped},
        {"check value", badCheck},
        {"not zlib", QByteArray("PK\x03\x04 plain text")},
        {"raw data as zlib", ZlibDeflate(Sample(), 1, TZlibFormat::Raw)},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ZlibInflate(c.data), EDecompressionError) << c.what;
}

TEST(ZlibStreams, TheCapIsCheckedWhileInflating)
{
    const QByteArray zeros(1 << 20, '\0');
    const QByteArray bomb = ZlibDeflate(zeros, 9);
    ASSERT_LT(bomb.size(), 2048);
    // Exactly the cap passes; one byte less refuses, whatever size is expected.
    EXPECT_EQ(ZlibInflate(bomb, TZlibFormat::Zlib, zeros.size()).size(), zeros.size());
    for (qint64 expected : {qint64(-1), qint64(16), qint64(zeros.size())}) {
        SCOPED_TRACE(expected);
        ExpectRaises<EDecompressionError>([&] { ZlibInflate(bomb, TZlibFormat::Zlib, zeros.size() - 1, expected); },
                                          QStringLiteral("Compressed data expand beyond %1 bytes").arg(zeros.size() - 1));
    }
}

TEST(ZlibStreams, TheTailTellsWhereTheCompressedDataEnded)
{
    const QByteArray raw = ZlibDeflate(QByteArray("abcabcabc"), 1, TZlibFormat::Raw);
    TInflateTail tail;
    EXPECT_EQ(ZlibInflate(raw + "TRAILER", TZlibFormat::Raw, 100, -1, &tail), "abcabcabc");
    EXPECT_EQ(tail.consumed, raw.size());
    EXPECT_EQ(Crc32("abc"), 0x352441C2u);
    EXPECT_EQ(Crc32("c", Crc32("ab")), Crc32("abc"));
    EXPECT_EQ(Adler32("abc"), 0x024D0127u);
}

// What zlib makes of a stream, keeping the window its header declares and
// not comparing its checksum: whether it inflates whole, with nothing after,
// and to how many bytes. A byte at a time, so that every copy is taken from
// the window (zlib takes one from the output in hand even past the window).
bool ZlibTakes(const QByteArray& stream, quint64& length)
{
    z_stream z{};
    if (inflateInit2(&z, 0) != Z_OK)
        return false;
    inflateValidate(&z, 0);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    Bytef out = 0;
    int rc = Z_OK;
    while (rc == Z_OK && z.total_out <= (16u << 20)) {
        z.next_out = &out;
        z.avail_out = 1;
        rc = inflate(&z, Z_NO_FLUSH);
    }
    length = z.total_out;
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole;
}

QByteArray Deflated(const QByteArray& data, int level, int windowBits, int strategy)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, strategy), Z_OK);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A zlib stream of one dynamic block, written bit by bit: its literal and
// distance code lengths (sent with a code of 4 bits for each length), then
// the literal symbols given, then the end of the block, and a checksum
// nobody compares.
QByteArray DynamicBlock(const std::vector<int>& literalLengths, const std::vector<int>& distanceLengths,
                        const std::vector<int>& symbols)
{
    QByteArray out("\x78\x9C", 2);
    quint32 buffer = 0;
    int held = 0;
    const auto put = [&](quint32 value, int bits) {
        buffer |= value << held;
        held += bits;
        for (; held >= 8; held -= 8, buffer >>= 8)
            out += char(buffer & 0xFF);
    };
    // A Huffman code goes first bit first.
    const auto putCode = [&](quint32 code, int length) {
        for (int i = length - 1; i >= 0; --i)
            put((code >> i) & 1, 1);
    };
    put(1, 1);
    put(2, 2);
    put(quint32(literalLengths.size() - 257), 5);
    put(quint32(distanceLengths.size() - 1), 5);
    put(19 - 4, 4);
    for (int symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15})
        put(symbol < 16 ? 4 : 0, 3);
    for (int length : literalLengths)
        putCode(quint32(length), 4);
    for (int length : distanceLengths)
        putCode(quint32(length), 4);
    // The canonical literal code.
    int count[16] = {}, next[16] = {};
    for (int length : literalLengths)
        ++count[length];
    count[0] = 0;
    for (int length = 1, code = 0; length < 16; ++length) {
        code = (code + count[length - 1]) << 1;
        next[length] = code;
    }
    std::vector<quint32> codes(literalLengths.size());
    for (size_t s = 0; s < literalLengths.size(); ++s)
        if (literalLengths[s] != 0)
            codes[s] = quint32(next[literalLengths[s]]++);
    for (int symbol : symbols)
        putCode(codes[size_t(symbol)], literalLengths[size_t(symbol)]);
    if (held > 0)
        put(0, 8 - held);
    return out + QByteArray(4, '\0');
}

// Codes zlib takes or refuses by their lengths alone, one row each: the
// count agrees with zlib on every row.
TEST(ZlibStreams, TheCountTakesTheCodesZlibTakes)
{
    const auto literals = [](std::initializer_list<std::pair<int, int>> lengths) {
        std::vector<int> all(257, 0);
        for (const auto& [symbol, length] : lengths)
            all[size_t(symbol)] = length;
        return all;
    };
    const struct {
        const char* name;
        QByteArray stream;
        bool taken;
    } cases[] = {
        {"two literals and the end", DynamicBlock(literals({{'a', 1}, {256, 1}}), {1}, {'a', 'a', 256}), true},
        {"no distance code at all", DynamicBlock(literals({{'a', 1}, {256, 1}}), {0}, {'a', 256}), true},
        {"the end alone, a code of one bit", DynamicBlock(literals({{256, 1}}), {0}, {256}), true},
        {"no code for the end", DynamicBlock(literals({{'a', 1}, {'b', 1}}), {1}, {'a', 'b'}), false},
        {"an incomplete literal code of two bits",
         DynamicBlock(literals({{'a', 2}, {256, 2}}), {1}, {'a', 256}), false},
        {"an over-subscribed literal code",
         DynamicBlock(literals({{'a', 1}, {256, 1}, {'b', 2}}), {1}, {'a', 256}), false},
        {"an incomplete distance code of two bits",
         DynamicBlock(literals({{'a', 1}, {256, 1}}), {2, 2}, {'a', 256}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quint64 zlibLength = 0, counted = 0;
        ASSERT_EQ(ZlibTakes(c.stream, zlibLength), c.taken) << c.stream.toHex().toStdString();
        EXPECT_EQ(ZlibInflatedLength(c.stream, quint64(-1), counted), c.taken);
        if (c.taken) {
            EXPECT_EQ(counted, zlibLength);
        }
    }
}

// The length is found without inflating; wherever zlib takes a stream, so
// does the count, to the same length, and wherever zlib refuses it or
// wants more, the count says so too: over every way zlib writes, and over
// every damage of a byte, a cut and an added byte of small streams.
TEST(ZlibStreams, TheInflatedLengthIsCountedAsZlibInflates)
{
    QByteArray noise(20000, '\0');
    quint32 seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    QByteArray pixels;
    for (int i = 0; i < 250000; ++i)
        pixels += i % 997 < 600 ? QByteArray("\x10\x20\x30\xFF", 4) : QByteArray("\x00\x00\x00\x00", 4);
    const QByteArray sources[] = {QByteArray(), QByteArray("a"), Sample(), noise, QByteArray(1 << 20, '\0'), pixels};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    std::vector<QByteArray> small;
    for (const QByteArray& source : sources)
        for (int level : {0, 1, 6, 9})
            for (int windowBits : {9, 15})
                for (int strategy : strategies) {
                    SCOPED_TRACE(testing::Message() << source.size() << " bytes, level " << level << ", window "
                                                    << windowBits << ", strategy " << strategy);
                    const QByteArray stream = Deflated(source, level, windowBits, strategy);
                    quint64 length = 0;
                    ASSERT_TRUE(ZlibInflatedLength(stream, quint64(source.size()), length));
                    EXPECT_EQ(length, quint64(source.size()));
                    if (!source.isEmpty()) {
                        EXPECT_FALSE(ZlibInflatedLength(stream, quint64(source.size()) - 1, length)) << "past the limit";
                        EXPECT_FALSE(ZlibInflatedLength(stream.left(stream.size() - 1), quint64(-1), length))
                            << "no whole checksum";
                    }
                    if (stream.size() <= 160)
                        small.push_back(stream);
                }
    small.push_back(Deflated(Sample().left(3000), 9, 15, Z_DEFAULT_STRATEGY));
    for (const QByteArray& stream : small) {
        std::vector<QByteArray> damaged;
        for (qsizetype i = 0; i < stream.size(); ++i) {
            for (int flip : {0x01, 0x08, 0x40, 0xFF}) {
                QByteArray d = stream;
                d[i] = char(d[i] ^ flip);
                damaged.push_back(d);
            }
            damaged.push_back(stream.left(i));
        }
        damaged.push_back(stream + '\0');
        for (const QByteArray& d : damaged) {
            quint64 zlibLength = 0, counted = 0;
            const bool zlibTakes = ZlibTakes(d, zlibLength);
            ASSERT_EQ(ZlibInflatedLength(d, quint64(-1), counted), zlibTakes) << d.toHex().toStdString();
            if (zlibTakes) {
                EXPECT_EQ(counted, zlibLength) << d.toHex().toStdString();
            }
        }
    }
    // A stream that copies from further back than the window its header
    // declares (a 256-byte window, copies 2,000 bytes back).
    QByteArray far = Deflated(noise.left(2000) + noise.left(2000), 9, 15, Z_DEFAULT_STRATEGY);
    far[0] = char(0x08);
    far[1] = char(31 - (0x08 * 256) % 31);
    quint64 length = 0;
    ASSERT_FALSE(ZlibTakes(far, length));
    EXPECT_FALSE(ZlibInflatedLength(far, quint64(-1), length));
    far[0] = char(0x78);
    far[1] = char(0x9C);
    ASSERT_TRUE(ZlibTakes(far, length));
    EXPECT_TRUE(ZlibInflatedLength(far, quint64(-1), length));
}

} // namespace
