// The compound-file reader on files from our own writer and on damaged ones,
// and the embedded-document container: class names and presentation
// pictures found in compound files, files embedded here, data it cannot
// understand kept byte for byte, and its stream bounded.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/office/compound_file.h"
#include "platform/office/ole_container.h"
#include "platform/runtime/streams.h"

#include "expect_raises.h"
#include "ole_fixtures.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds a compound file in memory through the writer, with the streams in the order given, so the
// tests that use it depend on the writer as well as the reader.
QByteArray Compound(const std::vector<std::pair<QString, QByteArray>>& streams)
{
    TMemoryStream out;
    WriteCompoundFile(out, streams);
    return out.Bytes();
}

// Overwrites four bytes in place, low byte first, without changing the array's length. The caller
// must keep at + 4 within the array.
void Put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

TEST(CompoundFileReader, ReadsEveryStreamTheWriterPutUnderTheRoot)
{
    // 70,000 bytes take 137 sectors of 512, more than the 128 entries one table sector holds, so
    // the reader has to join several table sectors to follow this stream.
    const QByteArray large(70000, 'x');
    const QByteArray file = Compound({{QStringLiteral("First"), "one"},
                                      {QStringLiteral("\x01" "CompObj"), "two"},
                                      {QStringLiteral("Large"), large}});
    const TCompoundFileReader reader(file);
    EXPECT_EQ(reader.StreamNames(), QStringList({QStringLiteral("First"), QStringLiteral("\x01" "CompObj"),
                                                  QStringLiteral("Large")}));
    // Small streams are padded to the mini-stream cut-off by the writer.
    EXPECT_TRUE(reader.Stream(QStringLiteral("first"))->startsWith("one\0\0"));
    // The three bytes of "two" come back as 4096: the padded length is what the file records, so
    // the reader cannot tell where the original content ended.
    EXPECT_EQ(reader.Stream(QStringLiteral("\x01" "CompObj"))->size(), 4096);
    EXPECT_EQ(*reader.Stream(QStringLiteral("Large")), large);
    // An absent stream is an empty optional, not an exception; exceptions are kept for damaged
    // files.
    EXPECT_FALSE(reader.Stream(QStringLiteral("Missing")).has_value());
}

// Streams under the cut-off live in the mini stream, which our writer never
// makes: a file laid out by hand with two small streams, one of them over two
// mini sectors. Sectors: 0 table, 1 directory, 2 mini table, 3 mini stream.
QByteArray MiniStreamFile(const QByteArray& first, const QByteArray& second)
{
    // kFree and kNone share a value but belong to different places: kFree marks an unused table
    // entry, kNone a directory link that leads nowhere.
    const quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kNone = 0xFFFFFFFF;
    // The header takes the first 512 bytes and the four sectors follow, so sector n starts at 512
    // * (n + 1).
    QByteArray file(512 * 5, '\0');
    const char signature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    file.replace(0, 8, QByteArray(signature, 8));
    const auto put16 = [&](qsizetype at, quint16 v) { qToLittleEndian(v, file.data() + at); };
    put16(24, 0x3E);
    put16(26, 3);
    put16(28, 0xFFFE);
    // Sector sizes are stored as powers of two: 9 here gives 512 bytes, and the 6 in the next
    // field gives mini sectors of 64.
    put16(30, 9);
    put16(32, 6);
    Put32(file, 44, 1);     // one table sector
    Put32(file, 48, 1);     // directory
    Put32(file, 56, 4096);  // mini cut-off
    Put32(file, 60, 2);     // mini table
    Put32(file, 64, 1);
    Put32(file, 68, kEnd);  // no DIFAT chain
    // The 109 table sector numbers fill the header from byte 76 to its end at 512. Only the first
    // is used, and it names sector 0.
    for (int i = 0; i < 109; ++i)
        Put32(file, 76 + 4 * i, i == 0 ? 0 : kFree);
    const qsizetype table = 512, directory = 1024, miniTable = 1536, mini = 2048;
    // Sector 0 is marked as holding the table itself. Sectors 1 to 3 are chains of one sector
    // each, so each entry is an end mark.
    for (int i = 0; i < 128; ++i)
        Put32(file, table + 4 * i, i == 0 ? 0xFFFFFFFD : i <= 3 ? kEnd : kFree);
    // Fills one 128-byte directory entry. The left link is always empty, so entries on the same
    // level are reached through their right links alone.
    const auto entry = [&](int index, const QString& name, quint8 type, quint32 right, quint32 child, quint32 start,
                           quint32 size) {
        const qsizetype at = directory + 128 * index;
        for (int i = 0; i < name.size(); ++i)
            put16(at + 2 * i, name.at(i).unicode());
        // The name's length is in bytes and includes the closing null: "First" gives 2 * 5 + 2 =
        // 12.
        put16(at + 64, quint16(2 * name.size() + 2));
        file[at + 66] = char(type);
        Put32(file, at + 68, kNone);
        Put32(file, at + 72, right);
        Put32(file, at + 76, child);
        Put32(file, at + 116, start);
        Put32(file, at + 120, size);
    };
    // The root's start and size describe the mini stream: it lies in sector 3 and has four mini
    // sectors, 256 bytes. Its child link leads to entry 1, whose right link leads to entry 2.
    entry(0, QStringLiteral("Root Entry"), 5, kNone, 1, 3, 4 * 64);
    entry(1, QStringLiteral("First"), 2, 2, kNone, 0, quint32(first.size()));
    entry(2, QStringLiteral("Second"), 2, kNone, kNone, 2, quint32(second.size()));
    // Two chains of two mini sectors: 0 to 1 and 2 to 3. Each stream therefore has room for 128
    // bytes, whatever size its entry gives.
    for (int i = 0; i < 128; ++i)
        Put32(file, miniTable + 4 * i, i == 0 ? 1 : i == 2 ? 3 : i < 4 ? kEnd : kFree);
    // Each content must be at most 128 bytes, or the first would run into the second. Replacing as
    // many bytes as are put in keeps every later offset in place.
    file.replace(mini, first.size(), first);
    file.replace(mini + 128, second.size(), second);
    return file;
}

TEST(CompoundFileReader, SmallStreamsComeFromTheMiniStream)
{
    // At 103 bytes this stream fills one mini sector and 39 bytes of the next, so reading it right
    // means following the mini chain and stopping at the recorded size.
    const QByteArray first = QByteArray(100, 'a') + "end";
    const QByteArray second = "second stream";
    const QByteArray good = MiniStreamFile(first, second);
    {
        const TCompoundFileReader reader(good);
        EXPECT_EQ(reader.StreamNames(), QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
        EXPECT_EQ(*reader.Stream(QStringLiteral("First")), first);
        EXPECT_EQ(*reader.Stream(QStringLiteral("Second")), second);
    }
    const qsizetype miniTable = 1536, root = 1024;
    // The offsets pick single fields. Mini table entry 1 set to 0 gives the loop 0, 1, 0, and set
    // to 40 it points beyond the four mini sectors. The root's size of 5000 exceeds its one
    // 512-byte sector, and the first stream's size of 200 exceeds the 128 bytes of its chain.
    const struct {
        const char* name;
        std::function<void(QByteArray&)> spoil;
        bool atOpen;
        const char* message;
    } rows[] = {
        {"a mini chain running into itself", [=](QByteArray& f) { Put32(f, miniTable + 4, 0); }, false,
         "Invalid compound file: chain runs into itself"},
        {"a mini chain leaving the mini stream", [=](QByteArray& f) { Put32(f, miniTable + 4, 40); }, false,
         "Invalid compound file: chain leaves the file"},
        {"a mini stream longer than its sectors", [=](QByteArray& f) { Put32(f, root + 120, 5000); }, true,
         "Invalid compound file: mini stream shorter than its size"},
        {"a stream longer than its mini chain", [=](QByteArray& f) { Put32(f, root + 128 + 120, 200); }, false,
         "Invalid compound file: stream shorter than its size"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray file = good;
        row.spoil(file);
        testsupport::ExpectRaises<EReadError>(
            [&] {
                const TCompoundFileReader reader(file);
                // Without this check a file that should fail on opening could still pass the row
                // by failing in Stream below.
                ASSERT_FALSE(row.atOpen) << "opened";
                reader.Stream(QStringLiteral("First"));
            },
            QString::fromUtf8(row.message));
    }
}

TEST(CompoundFileReader, DamagedFilesAreRefused)
{
    // One stream of 4,096 bytes: sectors 0-7 data, 8 directory, 9 table.
    const QByteArray good = Compound({{QStringLiteral("Data"), QByteArray(4096, 'd')}});
    // Sector 9 starts at 512 * (9 + 1). Table entry 3 belongs to the fourth data sector: set to 1
    // it closes a loop, and set to the end mark it leaves four sectors, 2,048 bytes, for a stream
    // of 4,096. The directory starts at 512 * 9, with the stream's entry 128 bytes in and its size
    // at 120 within that.
    const qsizetype table = 512 * 10;
    const struct {
        const char* name;
        std::function<void(QByteArray&)> spoil;
        bool atOpen; // refused when opened, else when the stream is read
        const char* message;
    } rows[] = {
        {"not a compound file", [](QByteArray& f) { f[0] = 'X'; }, true, "Invalid compound file: no signature"},
        {"cut before its header ends", [](QByteArray& f) { f.truncate(300); }, true,
         "Invalid compound file: no signature"},
        {"table sector past the end", [](QByteArray& f) { Put32(f, 76, 5000); }, true,
         "Invalid compound file: table sector past the end"},
        {"directory past the end", [](QByteArray& f) { Put32(f, 48, 900); }, true,
         "Invalid compound file: chain leaves the file"},
        {"a chain running into itself", [=](QByteArray& f) { Put32(f, table + 4 * 3, 1); }, false,
         "Invalid compound file: chain runs into itself"},
        {"a stream longer than its chain", [=](QByteArray& f) { Put32(f, table + 4 * 3, 0xFFFFFFFE); }, false,
         "Invalid compound file: stream shorter than its size"},
        {"a stream larger than the bound", [](QByteArray& f) { Put32(f, 512 * 9 + 128 + 120, 0xFFFFFFF0u); }, false,
         "Invalid compound file: stream too large"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row spoils a fresh copy, so damage does not add up from row to row.
        QByteArray file = good;
        row.spoil(file);
        testsupport::ExpectRaises<EReadError>(
            [&] {
                const TCompoundFileReader reader(file);
                ASSERT_FALSE(row.atOpen) << "opened";
                reader.Stream(QStringLiteral("Data"));
            },
            QString::fromUtf8(row.message));
    }
}

TEST(OleContainer, FindsTheClassAndPictureOfACompoundDocument)
{
    // A presentation as a metafile and one as a bitmap, each with its extent.
    const struct {
        const char* name;
        QByteArray data;
        const char* className;
        const char* graphicClass;
        QSize extent;
    } rows[] = {
        {"metafile", testsupport::OleCompoundDocument("Drawing", testsupport::OleMetafilePresentation(5080, 2540)),
         "Drawing", "TMetafile", {5080, 2540}},
        {"bitmap behind a prefix",
         QByteArray(20, '\x7F') + testsupport::OleCompoundDocument("Sheet", testsupport::OleBitmapPresentation(40, 20)),
         "Sheet", "TBitmap", {1058, 529}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TOleContainer container;
        container.SetData(row.data);
        EXPECT_EQ(container.State(), osLoaded);
        EXPECT_EQ(container.ClassName(), QLatin1String(row.className));
        // The lines below use the pointer, so a missing picture has to end the test here.
        ASSERT_NE(container.Presentation(), nullptr);
        EXPECT_EQ(container.Presentation()->ClassName(), QLatin1String(row.graphicClass));
        EXPECT_EQ(container.Extent(), row.extent);
        EXPECT_TRUE(container.ObjectVerbs().isEmpty());
    }
    // The bitmap's pixels arrive in place: red top half, blue bottom half.
    TOleContainer container;
    container.SetData(testsupport::OleCompoundDocument("Sheet", testsupport::OleBitmapPresentation(40, 20)));
    const QImage image = container.Presentation()->ToImage();
    // Rows 2 and 17 lie on either side of the middle of a picture 20 rows high; one decoded upside
    // down would swap the colours.
    EXPECT_EQ(image.pixelColor(5, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 17), QColor(Qt::blue));
}

TEST(OleContainer, DataItCannotUnderstandIsKeptWithoutAPicture)
{
    QByteArray damaged = testsupport::OleCompoundDocument("Drawing", testsupport::OleMetafilePresentation(100, 100));
    Put32(damaged, 76, 9999); // the table lies beyond the data
    // The last row gives its length because it contains a zero byte, which would otherwise end the
    // text early.
    const QByteArray rows[] = {damaged, QByteArray("not a document at all"),
                               QByteArray("KVOLEEMB\x01\x00\xFF\xFF\xFF\x7F", 14)};
    for (const QByteArray& data : rows) {
        TOleContainer container;
        container.SetData(data);
        EXPECT_EQ(container.State(), osLoaded);
        EXPECT_EQ(container.Presentation(), nullptr);
        TMemoryStream stream;
        container.SaveToStream(stream);
        // Saving leaves the position at the end, so the stream is rewound before it is loaded.
        stream.SetPosition(0);
        TOleContainer again;
        again.LoadFromStream(stream);
        EXPECT_EQ(again.Data(), data);
        // The first four bytes are the length that SaveToStream puts before the data; the rest
        // must be the data unchanged.
        EXPECT_EQ(stream.Bytes().mid(4), data);
    }
}

TEST(OleContainer, EmbedsAFileAndShowsAPictureFileAsItself)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("pic.png"));
    QImage image(48, 24, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(png));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    {
        // The inner block closes the file, so its text is written out before the container opens
        // it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text");
    }
    TOleContainer container;
    container.CreateObjectFromFile(png);
    EXPECT_EQ(container.FileName(), QStringLiteral("pic.png"));
    ASSERT_NE(container.Presentation(), nullptr);
    // 48 * 2540 / 96 = 1270 and 24 * 2540 / 96 = 635, in hundredths of a millimetre.
    EXPECT_EQ(container.Extent(), QSize(1270, 635));
    container.CreateObjectFromFile(text);
    EXPECT_EQ(container.State(), osLoaded);
    EXPECT_EQ(container.FileName(), QStringLiteral("notes.txt"));
    // The new object replaces the old one completely: the PNG's picture must not stay behind under
    // the text file's name.
    EXPECT_EQ(container.Presentation(), nullptr);
    // A missing file leaves the object as it was.
    EXPECT_THROW(container.CreateObjectFromFile(dir.filePath(QStringLiteral("missing.png"))), EFOpenError);
    EXPECT_EQ(container.FileName(), QStringLiteral("notes.txt"));
    container.DestroyObject();
    EXPECT_EQ(container.State(), osEmpty);
}

TEST(OleContainer, AStreamClaimingMoreThanItHoldsIsRefused)
{
    // Both streams hold only five bytes after the length. A claim of 100 is within the bound and
    // fails while reading; the larger claim gets the bound's own message, so the length is checked
    // before the data is read.
    const struct {
        const char* name;
        quint32 length;
        const char* message;
    } rows[] = {
        {"past the end", 100, "数据流读取错误"},
        {"past the bound", 0x7FFFFFFF, "Embedded object data of 2147483647 bytes is larger than 268435456 bytes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TOleContainer container;
        // Data set beforehand shows that a failed load leaves the container's content untouched.
        container.SetData("kept");
        TMemoryStream stream;
        stream.WriteUInt32(row.length);
        stream.WriteBuffer(QByteArray("short"));
        stream.SetPosition(0);
        testsupport::ExpectRaises<EReadError>([&] { container.LoadFromStream(stream); }, QString::fromUtf8(row.message));
        EXPECT_EQ(container.Data(), QByteArray("kept"));
    }
}

} // namespace
