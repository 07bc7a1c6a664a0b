/*
 * Checks the streams byte for byte: numbers against fixed hex, then seeking, copying, file modes,
 * replacing a file on commit, class names and ANSI text. Reading and writing share one position,
 * so a test that writes and then reads the same stream must first move that position back.
 * Failures are expected as exceptions such as EReadError or EOutOfMemory, and several tests keep
 * using the same stream afterwards to show what a refused call left behind. Tests that touch the
 * disk work in their own QTemporaryDir.
 */
#include "platform/runtime/streams.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a literal may hold a space to
// set the mantissa apart from the exponent.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

struct ExtendedCase {
    double value;
    // Eight mantissa bytes with an explicit integer bit come first, then sign and exponent, biased
    // by 16383. For 10.0 the tail 0240 is 0x4002, an exponent of 3, and the mantissa
    // 0xA000000000000000 stands for 1.25, so 1.25 * 8 = 10.
    const char* bytes; // little-endian, as stored
};

// 10-byte extended floats as the platform stores them.
const ExtendedCase extendedCases[] = {
    {0.0, "00000000000000000000"},
    {1.0, "0000000000000080ff3f"},
    {-1.0, "0000000000000080ffbf"},
    {2.0, "00000000000000800040"},
    {0.5, "0000000000000080fe3f"},
    {10.0, "00000000000000a00240"},
    {0.1, "00d0ccccccccccccfb3f"},
    {65536.0, "00000000000000800f40"},
    {std::numeric_limits<double>::denorm_min(), "0000000000000080cd3b"},
    {std::numeric_limits<double>::infinity(), "0000000000000080ff7f"},
};

// Exact comparison is right here because an extended holds every double without rounding. Even
// denorm_min becomes an ordinary number: its exponent 0x3bcd is 15309 - 16383 = -1074.
TEST(StreamExtended, KnownBytePatternsBothWays)
{
    for (const ExtendedCase& c : extendedCases) {
        SCOPED_TRACE(c.value);
        TMemoryStream stream;
        stream.WriteExtended(c.value);
        EXPECT_EQ(stream.Bytes().toHex(), QByteArray(c.bytes));
        stream.SetPosition(0);
        EXPECT_EQ(stream.ReadExtended(), c.value);
    }
}

TEST(StreamExtended, NegativeZeroNanAndOutOfRange)
{
    // Compared as bytes, since -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(DoubleToExtended(-0.0).toHex(), QByteArray("00000000000000000080"));
    const QByteArray nan = DoubleToExtended(std::nan(""));
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan.constData())));
    // Exponent 0x5000 is far beyond double's range; 0x1000 far below it.
    EXPECT_EQ(ExtendedToDouble(Hex("00000000000000800050").constData()), std::numeric_limits<double>::infinity());
    // Without the bias the two exponents are 4097 and -12287, while a double ends at 1023 and
    // -1074. The conversion answers with infinity or zero and does not raise.
    EXPECT_EQ(ExtendedToDouble(Hex("00000000000000801000").constData()), 0.0);
    // An extended with more precision than a double rounds to the nearest one.
    EXPECT_EQ(ExtendedToDouble(Hex("ffffffffffffffff ff3f").constData()), 2.0);
}

TEST(StreamIntegers, LittleEndianReadersAndWriters)
{
    TMemoryStream stream;
    stream.WriteInt8(-2);
    stream.WriteUInt8(0xFE);
    stream.WriteInt16(-2);
    stream.WriteUInt16(0x1234);
    stream.WriteInt32(-2);
    stream.WriteUInt32(0x89ABCDEF);
    stream.WriteInt64(-2);
    stream.WriteSingle(1.5f);
    stream.WriteDouble(-0.25);
    // The low byte comes first, so 0x1234 appears as 3412. The floats are their IEEE bits in the
    // same order: 1.5f is 0x3fc00000 and ends in c03f. The reads below must follow the order of
    // the writes, as nothing in the stream marks types.
    EXPECT_EQ(stream.Bytes().toHex(),
              QByteArray("fefe"
                         "feff"
                         "3412"
                         "feffffff"
                         "efcdab89"
                         "feffffffffffffff"
                         "0000c03f"
                         "000000000000d0bf"));
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadInt8(), -2);
    EXPECT_EQ(stream.ReadUInt8(), 0xFE);
    EXPECT_EQ(stream.ReadInt16(), -2);
    EXPECT_EQ(stream.ReadUInt16(), 0x1234);
    EXPECT_EQ(stream.ReadInt32(), -2);
    EXPECT_EQ(stream.ReadUInt32(), 0x89ABCDEFu);
    EXPECT_EQ(stream.ReadInt64(), -2);
    EXPECT_EQ(stream.ReadSingle(), 1.5f);
    EXPECT_EQ(stream.ReadDouble(), -0.25);
    // All 34 bytes are used up by now, so even a single byte is too much to ask.
    EXPECT_THROW(stream.ReadUInt8(), EReadError);
}

TEST(StreamReads, ShortReadsRaiseAndLeaveNothingAllocated)
{
    TMemoryStream stream(Hex("01020304"));
    // Three bytes remain from here, one too few for an Int32.
    stream.SetPosition(1);
    EXPECT_THROW(stream.ReadInt32(), EReadError);
    stream.SetPosition(0);
    // A hostile length never reaches the allocator.
    EXPECT_THROW(stream.ReadBytes(std::numeric_limits<qint64>::max()), EReadError);
    EXPECT_THROW(stream.ReadBytes(-1), EReadError);
    // Succeeds from the first byte, which shows that the two refused lengths did not move the
    // position.
    EXPECT_EQ(stream.ReadBytes(3), Hex("010203"));
    char buffer[4];
    // A try block instead of EXPECT_THROW, because the message is checked too. One byte is left
    // and two are wanted.
    try {
        stream.ReadBuffer(buffer, 2);
        FAIL() << "short ReadBuffer did not raise";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("数据流读取错误"));
    }
}

TEST(MemoryStream, SeekOriginsAndWritingPastTheEnd)
{
    TMemoryStream stream(QByteArray("abcdef"));
    EXPECT_EQ(stream.Seek(2, soBeginning), 2);
    EXPECT_EQ(stream.Seek(1, soCurrent), 3);
    EXPECT_EQ(stream.Seek(-1, soEnd), 5);
    // A position beyond the end reads nothing; writing there fills the gap with zeros.
    stream.Seek(8, soBeginning);
    char c;
    EXPECT_EQ(stream.Read(&c, 1), 0);
    stream.WriteUInt8('z');
    // The length 9 is passed because the text holds zero bytes: six letters, two filler zeros for
    // positions 6 and 7, and the z at 8.
    EXPECT_EQ(stream.Bytes(), QByteArray("abcdef\0\0z", 9));
    // Shrinking drags the position along, from 9 back to the new end at 2.
    stream.SetSize(2);
    EXPECT_EQ(stream.Position(), 2);
    EXPECT_EQ(stream.Bytes(), QByteArray("ab"));
}

TEST(MemoryStream, FarPositionsRaiseInsteadOfAllocating)
{
    TMemoryStream stream;
    stream.Seek(std::numeric_limits<qint64>::max(), soBeginning);
    stream.Seek(10, soCurrent); // saturates, no overflow
    EXPECT_THROW(stream.WriteUInt8(1), EOutOfMemory);
    EXPECT_THROW(stream.SetSize(std::numeric_limits<qint64>::max()), EOutOfMemory);
    // Neither refused call may change the size, so a caller can go on with the stream as it was.
    EXPECT_EQ(stream.Size(), 0);
}

TEST(MemoryStream, CopyFromWholeSourceAndPart)
{
    TMemoryStream source(QByteArray("0123456789"));
    // With a count of 0 this position is ignored; with any other count, as further down, copying
    // starts from it.
    source.SetPosition(7);
    TMemoryStream target;
    EXPECT_EQ(target.CopyFrom(source, 0), 10); // 0 means all of it, from the start
    EXPECT_EQ(target.Bytes(), QByteArray("0123456789"));
    source.SetPosition(4);
    EXPECT_EQ(target.CopyFrom(source, 3), 3);
    EXPECT_EQ(target.Bytes(), QByteArray("0123456789456"));
    // The source stands at 7 after the last copy and has three bytes left, so a count of 10 raises
    // instead of copying less.
    EXPECT_THROW(target.CopyFrom(source, 10), EReadError);
}

TEST(MemoryStream, FilesAndStreamsRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bytes.bin"));
    TMemoryStream stream(Hex("00ff10"));
    stream.SetPosition(2); // saving writes everything whatever the position
    stream.SaveToFile(path);
    EXPECT_EQ(testsupport::ReadFileBytes(path), Hex("00ff10"));

    TMemoryStream loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.Bytes(), Hex("00ff10"));
    EXPECT_EQ(loaded.Position(), 0);

    TMemoryStream other;
    loaded.SaveToStream(other);
    // LoadFromStream of a memory stream takes the whole source, so the byte before this position
    // must arrive as well.
    other.SetPosition(1);
    TMemoryStream fromStream;
    fromStream.LoadFromStream(other);
    EXPECT_EQ(fromStream.Bytes(), Hex("00ff10"));
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath(QStringLiteral("missing.bin"))), EFOpenError);
    EXPECT_THROW(loaded.LoadFromFile(dir.path()), EFOpenError); // a folder is no file

    // A stream saved into or loaded from itself.
    loaded.Seek(0, soEnd);
    // The position is at the end, so saving the stream into itself appends its own three bytes.
    // This also relies on the two refused loads above having kept the old contents.
    loaded.SaveToStream(loaded);
    EXPECT_EQ(loaded.Bytes(), Hex("00ff1000ff10"));
    // The source is also the target here, so its bytes must not be dropped before they have been
    // read.
    loaded.LoadFromStream(loaded);
    EXPECT_EQ(loaded.Bytes(), Hex("00ff1000ff10"));
}

TEST(FileStream, ModesKeepOrReplaceContents)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.dat"));
    {
        // The streams in this test live in separate blocks, so each is closed before the next one
        // opens the file in another mode.
        TFileStream created(path, fmCreate);
        created.WriteInt32(0x01020304);
        created.WriteInt32(0x05060708);
        EXPECT_EQ(created.Size(), 8);
    }
    {
        // Opening for writing keeps what is there, unlike a truncating open.
        TFileStream writer(path, fmOpenWrite | fmShareDenyNone);
        writer.SetPosition(4);
        // Replaces only byte 4, the low byte 08 of the second integer, which is why the reader
        // below sees aa070605.
        writer.WriteUInt8(0xAA);
        char c;
        // Reading from a stream opened only for writing gives a count of 0, whereas writing to a
        // read-only one raises EWriteError.
        EXPECT_EQ(writer.Read(&c, 1), 0);
    }
    {
        TFileStream reader(path, fmOpenRead);
        EXPECT_EQ(reader.ReadBytes(8), Hex("04030201aa070605"));
        EXPECT_THROW(reader.WriteUInt8(1), EWriteError);
        EXPECT_EQ(reader.Seek(-3, soEnd), 5);
        EXPECT_EQ(reader.Seek(-100, soCurrent), 5); // before the start: stays
    }
    {
        TFileStream both(path, fmOpenReadWrite);
        // Cuts the file to its first two bytes while the position is still 0, so both can be read
        // and nothing remains.
        both.SetSize(2);
        EXPECT_EQ(both.ReadBytes(2), Hex("0403"));
        EXPECT_EQ(both.Remaining(), 0);
    }
}

TEST(FileStream, FailuresNameTheFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.dat"));
    struct Case {
        QString path;
        quint16 mode;
        QString message;
    };
    const Case cases[] = {
        {missing, fmOpenRead, QStringLiteral("无法打开文件“%1”").arg(missing)},
        {missing, fmOpenReadWrite, QStringLiteral("无法打开文件“%1”").arg(missing)},
        {dir.filePath(QStringLiteral("no/such/dir/x")), fmCreate,
         QStringLiteral("无法创建文件“%1”").arg(dir.filePath(QStringLiteral("no/such/dir/x")))},
    };
    for (const Case& c : cases) {
        try {
            TFileStream stream(c.path, c.mode);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Opening for reading and writing must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(missing));
}

// A file saved beside its target takes the target's place only when
// committed: a discarded or abandoned one leaves the old file and no stray
// temporary file, and one that cannot be created is refused at once.
TEST(SaveFileStream, TheOldFileStaysUntilTheNewOneIsCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.dat"));
    // Reads the target through a separate QFile, so it sees what other programs would see. The
    // marker text keeps a missing file apart from an empty one.
    const auto contents = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Abandon calls neither Commit nor Discard and leaves the outcome to the destructor.
    enum End { Commit, Discard, Abandon };
    const struct {
        End end;
        QByteArray expected;
    } cases[] = {{Discard, "old"}, {Abandon, "old"}, {Commit, Hex("0102030405")}, {Abandon, Hex("0102030405")}};
    // The cases share one file and depend on their order: the last Abandon must find the five
    // bytes that Commit put there.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.end));
        const QByteArray before = contents();
        {
            TSaveFileStream stream(path);
            stream.WriteUInt32(0x04030201);
            stream.WriteUInt8(0x05);
            stream.SetPosition(1);
            EXPECT_EQ(stream.Position(), 1);
            EXPECT_EQ(stream.Size(), 5);
            // The new bytes are written but not committed, so the target still reads as before.
            EXPECT_EQ(contents(), before);
            if (c.end == Commit)
                stream.Commit();
            else if (c.end == Discard)
                stream.Discard();
        }
        EXPECT_EQ(contents(), c.expected);
        // Hidden files are listed too, so a leftover temporary file cannot escape notice.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.dat")});
    }

    const QString missing = dir.filePath(QStringLiteral("no/such/dir/x"));
    try {
        TSaveFileStream stream(missing);
        ADD_FAILURE() << "created " << missing.toStdString();
    } catch (const EFCreateError& e) {
        // The system's reason follows the file's name.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("无法创建文件“%1”：").arg(missing)))
            << e.Message().toStdString();
        // The wording of the reason depends on the system, so the test only asks that some text
        // follows the prefix.
        EXPECT_GT(e.Message().size(), QStringLiteral("无法创建文件“%1”：").arg(missing).size());
    }
}

TEST(Streams, ClassNamesForScripts)
{
    QTemporaryDir dir;
    TFileStream file(dir.filePath(QStringLiteral("x")), fmCreate);
    TMemoryStream memory;
    TStringStream text;
    EXPECT_EQ(file.ClassName(), QStringLiteral("TFileStream"));
    EXPECT_EQ(memory.ClassName(), QStringLiteral("TMemoryStream"));
    EXPECT_EQ(text.ClassName(), QStringLiteral("TStringStream"));
    EXPECT_TRUE(text.InheritsFrom(TStream::StaticClassInfo()));
    // A string stream is a TStream but no TMemoryStream, so a check for the latter does not match
    // it.
    EXPECT_FALSE(text.InheritsFrom(TMemoryStream::StaticClassInfo()));
}

TEST(StringStream, EightBitTextInTheAnsiCodePage)
{
    TStringStream stream(QStringLiteral("报表abc"));
    EXPECT_EQ(stream.Bytes(), UnicodeToAnsi(QStringLiteral("报表abc")));
    EXPECT_EQ(stream.Size(), 7); // two GBK pairs and three letters
    // The count is in bytes, not characters: 4 bytes give two Chinese characters.
    EXPECT_EQ(stream.ReadString(4), QStringLiteral("报表"));
    EXPECT_EQ(stream.ReadString(100), QStringLiteral("abc")); // fewer at the end
    // The reads have moved the position to the end, so this appends instead of overwriting.
    stream.WriteString(QStringLiteral("!"));
    EXPECT_EQ(stream.DataString(), QStringLiteral("报表abc!"));
}

} // namespace
