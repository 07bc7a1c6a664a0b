/*
 * Checks TIFF output at two levels: bitmaps written straight to a memory stream, and a report
 * exported through the filter. In both, Parse turns the raw bytes into a map from tag number to
 * directory entry; the assertions look entries up there and, where a value is an offset, follow it
 * back into the kept bytes. ExpectLibtiffReads needs the same data on disk, because it runs
 * command line programs on a path. The tests share no state, and each makes its own temporary
 * directory.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/preview/exports/tiff_export.h"

#include "child_peak.h"
#include "export_pages.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

// The TIFF writer's files read back entry by entry and by libtiff's own
// tools, and the TIFF export writing a file per page.
namespace {

using namespace zivurozuzidev;

// One 12-byte directory entry without its tag, which becomes the map key. The value field holds
// the data itself or, when that needs more than four bytes, its offset in the file.
struct TEntry {
    quint16 type;
    quint32 count;
    quint32 value;
};

struct TTiff {
    QByteArray bytes;
    quint32 directory = 0;
    QMap<quint16, TEntry> entries;
    int entryCount = 0;
};

// Reads the first directory only and follows offsets as they stand, so the bytes must hold a whole
// file. The count is taken from the directory, not from the map, where a repeated tag would
// replace the earlier one.
TTiff Parse(const QByteArray& bytes)
{
    TTiff tiff;
    tiff.bytes = bytes;
    tiff.directory = qFromLittleEndian<quint32>(bytes.constData() + 4);
    tiff.entryCount = qFromLittleEndian<quint16>(bytes.constData() + tiff.directory);
    for (int i = 0; i < tiff.entryCount; ++i) {
        // Entries start behind the two-byte count, so entry 2 lies at directory + 2 + 24.
        const char* e = bytes.constData() + tiff.directory + 2 + 12 * i;
        tiff.entries.insert(qFromLittleEndian<quint16>(e),
                            {qFromLittleEndian<quint16>(e + 2), qFromLittleEndian<quint32>(e + 4),
                             qFromLittleEndian<quint32>(e + 8)});
    }
    return tiff;
}

// libtiff's tools read the file without a word of complaint.
void ExpectLibtiffReads(const QString& file)
{
    for (const char* tool : {"tiffinfo", "tiffdump"}) {
        QProcess process;
        process.start(QString::fromLatin1(tool), {file});
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(testsupport::WaitForExit(process, 60)) << tool;
        EXPECT_EQ(process.exitCode(), 0) << tool;
        EXPECT_EQ(process.readAllStandardError(), QByteArray()) << tool;
    }
}

std::unique_ptr<platform::TBitmap> Page(int width, int height, platform::TPixelFormat format)
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetSize(width, height);
    bitmap->Canvas()->Brush()->SetColor(platform::clRed);
    // One red pixel in the top left corner shows channel order and row order at once. It is drawn
    // before the pixel format is set, so it goes through the conversion.
    bitmap->Canvas()->FillRect(platform::TRect{0, 0, 1, 1});
    bitmap->SetPixelFormat(format);
    return bitmap;
}

TEST(TiffWriter, EachDepthGivesItsImageKindAndLayout)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int width;
        platform::TPixelFormat format;
        int entries;
        // 0 in the RGB cases, where it is not compared: three samples do not fit into the entry,
        // so their count is checked instead.
        quint32 bitsPerSample;
        quint32 photometric;
        // Rounded up to whole bytes: 10 pixels of 1 bit take 2, 101 pixels of 4 bits take 51, 4
        // RGB pixels take 12.
        quint32 rowBytes;
    };
    const Case cases[] = {
        {"bilevel", 10, platform::TPixelFormat::pf1bit, 14, 1, 1, 2},
        {"4-bit palette, 101 wide", 101, platform::TPixelFormat::pf4bit, 15, 4, 3, 51},
        {"8-bit palette", 5, platform::TPixelFormat::pf8bit, 15, 8, 3, 5},
        {"16 bits as RGB", 4, platform::TPixelFormat::pf16bit, 15, 0, 2, 12},
        {"24-bit RGB", 4, platform::TPixelFormat::pf24bit, 15, 0, 2, 12},
        {"32 bits as RGB", 4, platform::TPixelFormat::pf32bit, 15, 0, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = Page(c.width, 3, c.format);
        platform::TMemoryStream stream;
        RMWriteTiff(stream, *bitmap);
        const TTiff tiff = Parse(stream.Bytes());
        EXPECT_EQ(tiff.bytes.left(4), QByteArray("II\x2A\x00", 4));
        EXPECT_EQ(tiff.entryCount, c.entries);
        EXPECT_EQ(tiff.entries.value(256).value, quint32(c.width)) << "the whole width";
        EXPECT_EQ(tiff.entries.value(262).value, c.photometric);
        EXPECT_EQ(tiff.entries.value(279).value, c.rowBytes * 3);
        // Type 5 is a pair of 32-bit numbers, too large for the entry, so the next line reads the
        // first of them at the offset.
        EXPECT_EQ(tiff.entries.value(282).type, 5);
        EXPECT_EQ(qFromLittleEndian<quint32>(tiff.bytes.constData() + tiff.entries.value(282).value), 877u);
        EXPECT_EQ(tiff.bytes.mid(int(tiff.entries.value(305).value), 10), QByteArray("Kelvora  \0", 10));
        const quint32 data = tiff.entries.value(273).value;
        if (c.photometric == 2) {
            EXPECT_EQ(tiff.entries.value(258).count, 3u);
            EXPECT_EQ(tiff.bytes.mid(int(data), 6), QByteArray("\xFF\x00\x00\xFF\xFF\xFF", 6))
                << "red, green, blue in the top row";
        } else {
            EXPECT_EQ(tiff.entries.value(258).value, c.bitsPerSample);
        }
        if (c.photometric == 3) {
            // Three channels of one value per colour: 48 for 4 bits, 768 for 8 bits.
            EXPECT_EQ(tiff.entries.value(320).count, 3u << c.bitsPerSample);
            EXPECT_EQ(tiff.entries.value(320).value, 8u) << "the colour map right after the header";
        }
        EXPECT_EQ(data + c.rowBytes * 3 <= tiff.directory, true) << "the directory follows the pixels";
        const QString file = dir.filePath(QStringLiteral("case.tif"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(tiff.bytes);
        // Closing flushes the buffered bytes, which the tools need to find on disk.
        out.close();
        ExpectLibtiffReads(file);
    }
}

TEST(TiffExport, EveryPageBecomesATiffFileOfItsOwn)
{
    zztest::TOutputFixture fixture;
    fixture.AddPages(2);
    QTemporaryDir dir;
    TRMTiffExport filter(nullptr);
    filter.SetShowDialog(false);
    filter.SetMonochrome(true);
    fixture.report->ExportTo(&filter, dir.filePath(QStringLiteral("rep.tif")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"rep0001.tif", "rep0002.tif"}));
    const TTiff tiff = Parse(zztest::ReadAll(dir.filePath(QStringLiteral("rep0002.tif"))));
    EXPECT_EQ(tiff.entryCount, 14);
    EXPECT_EQ(tiff.entries.value(256).value, 794u);
    // A row takes (794 + 7) / 8 = 100 bytes, so 1123 rows take 112,300.
    EXPECT_EQ(tiff.entries.value(279).value, (794u + 7) / 8 * 1123);
    ExpectLibtiffReads(dir.filePath(QStringLiteral("rep0002.tif")));
}

} // namespace
