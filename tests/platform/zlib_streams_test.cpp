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

} // namespace
