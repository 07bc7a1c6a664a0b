#include "platform/graphics/graphic.h"
#include "platform/runtime/exceptions.h"

#include "child_peak.h"
#include "test_support.h"
#include "picture_file_forms.h"
#include "hostile_jpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

// A picture file is opened only when it is a regular file, and opening it
// never waits; a file larger than any picture, or whose first bytes are not
// its kind's, is refused before it is read. Each form is loaded in a child
// process, which reports its peak memory: a FIFO that held the open for ever
// fails the row when the child's time is up instead of holding the tests.
namespace {

using namespace platform;

constexpr char kFormVariable[] = "KELVORA_PICTURE_FORM";
constexpr char kFolderVariable[] = "KELVORA_PICTURE_FOLDER";

// Run by RunForm only: loads the form named in the environment and writes
// what the load said into the file "message".
TEST(PictureFileChild, DISABLED_Load)
{
    const QDir dir(qEnvironmentVariable("KELVORA_CHILD_DIR"));
    const testsupport::TPictureFileForm& form = testsupport::kPictureFileForms[qEnvironmentVariableIntValue(kFormVariable)];
    QString said;
    TPicture picture;
    try {
        picture.LoadFromFile(testsupport::PictureFileFormPath(qEnvironmentVariable(kFolderVariable), form));
        EXPECT_EQ(picture.Graphic()->ToImage().convertToFormat(QImage::Format_RGB32),
                  testsupport::PictureFileFormPixels());
    } catch (const Exception& e) {
        said = e.Message();
    }
    QFile message(dir.filePath(QStringLiteral("message")));
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    message.write(said.toUtf8());
    testsupport::WritePeakMemory(dir);
}

testsupport::ChildRun RunForm(int index, const QString& folder)
{
    QProcessEnvironment env;
    env.insert(QLatin1String(kFormVariable), QString::number(index));
    env.insert(QLatin1String(kFolderVariable), folder);
    // Far beyond the processor time a small file's load takes.
    return testsupport::RunTestInChild(QStringLiteral("PictureFileChild.DISABLED_Load"), env,
                                       QStringLiteral("message"), 60);
}

TEST(PictureFile, OnlyRegularFilesOfAPicturesSizeAndStartAreRead)
{
    QTemporaryDir dir;
    testsupport::LayPictureFileForms(dir.path());
    double ordinary = 0;
    for (int i = 0; i < testsupport::kPictureFileFormCount; ++i) {
        const testsupport::TPictureFileForm& form = testsupport::kPictureFileForms[i];
        SCOPED_TRACE(form.name);
        const testsupport::ChildRun run = RunForm(i, dir.path());
        ASSERT_TRUE(run.finished) << run.output.right(3000).toStdString();
        EXPECT_EQ(run.text, testsupport::PictureFileFormMessage(dir.path(), form));
        if (i == 0) {
            ordinary = run.peakMiB;
            continue;
        }
        // Nothing but the first bytes is read: the 1.5 GB file cost 1.6 GB.
        EXPECT_LT(run.peakMiB, ordinary + testsupport::ChildBoundMiB(0, 16))
            << "a picture's load took " << ordinary << " MiB";
        std::cout << "[ peak     ] " << form.name << ": " << run.peakMiB << " MiB, a picture's " << ordinary << " MiB\n";
    }
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

// Each kind of picture file refuses a file that does not start as its files
// do with its reader's own words, naming the file and its size; one that
// starts as its files do is read as before.
TEST(PictureFile, AFileThatDoesNotStartAsItsKindIsRefusedByItsReadersWords)
{
    QImage sample(6, 4, QImage::Format_ARGB32);
    sample.fill(qRgba(0, 0, 200, 255));
    QByteArray cursor = Encoded(sample, "ICO");
    cursor[2] = 2;
    const QByteArray text = QByteArray("no picture here, only words: ").repeated(8);
    const struct {
        const char* file;
        QByteArray bytes;
        // Empty when it loads.
        const char* reason;
    } cases[] = {
        {"words.png", text, "PNG 图片无效：不是 PNG 文件"},
        {"words.jpg", text, "JPEG 图片无效：不是 JPEG 文件"},
        {"words.bmp", text, "位图无效：不是 BMP 文件"},
        {"words.ico", text, "ICO 图片无效：图标目录无效"},
        {"words.emf", text, "图元文件无效"},
        {"empty.png", QByteArray(), "PNG 图片无效：文件不完整"},
        {"sample.png", Encoded(sample, "PNG"), ""},
        {"sample.jpg", Encoded(sample, "JPEG"), ""},
        {"sample.bmp", Encoded(sample, "BMP"), ""},
        {"sample.ico", Encoded(sample, "ICO"), ""},
        {"a cursor.ico", cursor, ""},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        ASSERT_TRUE(testsupport::WriteFileBytes(path, c.bytes));
        TPicture picture;
        try {
            picture.LoadFromFile(path);
            EXPECT_STREQ(c.reason, "") << "loaded";
            EXPECT_EQ(picture.Width(), 6);
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("图片文件“%1”（%2 字节）无法读取：%3")
                                       .arg(path)
                                       .arg(c.bytes.size())
                                       .arg(QString::fromUtf8(c.reason)));
        }
    }
    TPicture picture;
    try {
        picture.LoadFromFile(dir.filePath(QStringLiteral("missing.png")));
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("无法打开文件“%1”").arg(dir.filePath(QStringLiteral("missing.png"))));
    }
}

// Bytes this thread has read from files so far.
qint64 BytesReadByThisThread()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

QByteArray Le16(quint32 v)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(v & 0xFF);
    bytes[1] = char(v >> 8 & 0xFF);
    return bytes;
}

QByteArray Le32(quint32 v)
{
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// A BMP file's headers for a picture of that size, at 24 bits a pixel
// unless given, its pixels right after them.
QByteArray BitmapHeader(qint32 width, qint32 height, quint16 bits = 24, quint32 compression = 0,
                        quint32 colours = 0)
{
    return "BM" + Le32(0) + Le32(0) + Le32(54 + 4 * colours) + Le32(40) + Le32(quint32(width))
           + Le32(quint32(height)) + Le16(1) + Le16(bits) + Le32(compression) + Le32(0) + Le32(0) + Le32(0)
           + Le32(colours) + Le32(0);
}

// A bitmap of that size in one colour, its rows run-length coded (8 bits a
// pixel), its header giving no size for them.
QByteArray RunLengthBitmap(qint32 width, qint32 height, QRgb colour)
{
    QByteArray rows;
    for (qint32 y = 0; y < height; ++y)
        rows += QByteArray(1, char(width)) + QByteArray(1, '\0') + QByteArray(2, '\0');
    rows += QByteArray::fromHex("0001");
    return BitmapHeader(width, height, 8, 1, 1) + Le32(colour & 0xFFFFFF) + rows;
}

QByteArray Be32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(v, bytes.data());
    return bytes;
}

// A PNG chunk of that type and length, its data left to the zeros of the
// file, and the checksum that goes after them.
QByteArray PngChunkHead(const char* type, quint32 length)
{
    return Be32(length) + type;
}

// A picture file is read as far as its format declares, and of that only
// what its reader uses or accepts: whatever follows the picture (the zeros
// of a file made as large as the limit allows) is never read, nor is a
// chunk or record the reader passes over, which the picture is kept
// without; a header that declares more than the file holds, or a picture
// the reader refuses, refuses the file before its body is read. Each
// refusal names the file, in the user's words. The files are sparse:
// gigabytes of them take no disk.
TEST(PictureFile, OnlyWhatThePicturesFormatDeclaresIsRead)
{
    QImage sample(40, 30, QImage::Format_RGB32);
    sample.fill(qRgb(200, 0, 0));
    const QByteArray png = Encoded(sample, "PNG");
    const QByteArray jpeg = Encoded(sample, "JPEG");
    const QByteArray bmp = Encoded(sample, "BMP");
    const QByteArray ico = Encoded(sample, "ICO");
    const QByteArray pngHead = png.left(33);
    // An EMF header record of 88 bytes; a placeable WMF header and the
    // standard header after it.
    const QByteArray emf = Le32(1) + Le32(88) + QByteArray(32, '\0') + Le32(0x464D4520) + Le32(0x10000) + Le32(88)
                     + Le32(1) + QByteArray(32, '\0');
    const QByteArray wmf = Le32(0x9AC6CDD7) + Le16(0) + Le16(0) + Le16(0) + Le16(1000) + Le16(1000) + Le16(1440)
                           + Le32(0) + Le16(0) + Le16(1) + Le16(9) + Le16(0x300) + Le32(1000) + Le16(0) + Le32(0)
                           + Le16(0);
    constexpr qint64 GiB = qint64(1) << 30;
    // The PNG's chunks: those before its pixels, its pixels, its end.
    const qsizetype pixelsAt = png.indexOf("IDAT") - 4;
    const QByteArray pngStart = png.left(pixelsAt);
    const QByteArray pngPixels = png.mid(pixelsAt, png.indexOf("IEND") - 4 - pixelsAt);
    const QByteArray pngEnd = png.right(12);
    ASSERT_EQ(pngStart + pngPixels + pngEnd, png) << "a PNG of header, pixels and end";
    // A private chunk running to the end of a file of a gigabyte, from
    // after the PNG's pixels or before them, with the PNG's end after it.
    const auto privateAfter = [&](qint64 at) {
        return pngStart + pngPixels + PngChunkHead("prVt", quint32(GiB - at - png.size() - 12));
    };
    const QByteArray privateBefore = pngStart + PngChunkHead("prVt", quint32(GiB - png.size() - 12));
    const QByteArray privateTail = Be32(0) + pngEnd;
    const QByteArray emfEnd = Le32(14) + Le32(20) + Le32(0) + Le32(16) + Le32(20);
    enum TForm { File, Fifo, Folder, Device };
    const struct {
        const char* file;
        TForm form;
        QByteArray bytes;
        // The size the file is made up to with zeros.
        qint64 size;
        // What the load says, "%1" standing for the file's path and "%2" for
        // its size; empty when the picture loads, and then the bytes it keeps
        // (-1: some of the zeros, within what is read).
        const char* message;
        qint64 kept;
        // The bytes at the file's end.
        QByteArray tail = {};
    } cases[] = {
        {"png then zeros.png", File, png, GiB, "", png.size()},
        {"jpeg then zeros.jpg", File, jpeg, GiB, "", jpeg.size()},
        {"bitmap then zeros.bmp", File, bmp, GiB, "", bmp.size()},
        {"icon then zeros.ico", File, ico, GiB, "", ico.size()},
        // No end marker: the scan ends where its blocks' longest codes would.
        {"jpeg without its end then zeros.jpg", File, jpeg.chopped(2), GiB, "", -1},
        // Runs of no given size: as long as runs of a pixel each would be.
        {"run-length bitmap then zeros.bmp", File, RunLengthBitmap(40, 30, qRgb(200, 0, 0)), GiB, "",
         54 + 4 + 4 * 30 + 2},
        // The reader stops at the end of the last line.
        {"run-length bitmap without its end then zeros.bmp", File,
         RunLengthBitmap(40, 30, qRgb(200, 0, 0)).chopped(2), GiB, "", 54 + 4 + 4 * 30},
        // Chunks the reader passes over are left out unread.
        {"png with a private chunk after its pixels.png", File, privateAfter(0), GiB, "", png.size(), privateTail},
        {"png with a private chunk before its pixels.png", File, privateBefore, GiB, "", png.size(),
         privateTail + pngPixels + pngEnd},
        {"png whose pixels' chunk runs a gigabyte.png", File, pngHead + PngChunkHead("IDAT", quint32(GiB - 57)), GiB,
         "图片文件“%1”（%2 字节）无法读取：PNG 图片无效：压缩的像素数据超过 1073741767 字节，40 × 30 像素的图片用不了这么多",
         0, Be32(0) + pngEnd},
        {"bitmap holding a png with a private chunk.bmp", File, BitmapHeader(40, 30, 0, 5) + privateAfter(54), GiB, "",
         54 + png.size(), privateTail},
        {"icon holding a png with a private chunk.ico", File,
         QByteArray::fromHex("000001000100") + QByteArray(8, '\0') + Le32(quint32(GiB - 22)) + Le32(22) + privateAfter(22),
         GiB, "", 22 + png.size(), privateTail},
        // A scan of zeros that runs on: no further than its blocks' codes.
        {"jpeg scan of a gigabyte.jpg", File, testsupport::GreyBaselineJpegHead(40, 30), GiB, "", -1, QByteArray::fromHex("FFD9")},
        // A frame the reader refuses is refused before its scan is read.
        {"jpeg frame too large.jpg", File, testsupport::GreyBaselineJpegHead(65500, 65500), GiB,
         "图片文件“%1”（%2 字节）无法读取：65500 × 65500 像素的图片过大", 0, QByteArray::fromHex("FFD9")},
        {"jpeg frame of no height.jpg", File, testsupport::GreyBaselineJpegHead(30000, 0), GiB,
         "图片文件“%1”（%2 字节）无法读取：JPEG 图片无效：图片的宽或高为零", 0, QByteArray::fromHex("FFD9")},
        {"bitmap too large.bmp", File, BitmapHeader(16384, 16384, 32), 54 + GiB,
         "图片文件“%1”（%2 字节）无法读取：16384 × 16384 像素的图片过大", 0},
        // Comments and escapes the reader passes over; a record longer than
        // any it draws from ends its records.
        {"emf comment of a gigabyte.emf", File, emf + Le32(70) + Le32(quint32(GiB - 88 - 20)), GiB, "", 88 + 20,
         emfEnd},
        {"emf record of a gigabyte.emf", File, emf + Le32(0x4C) + Le32(quint32(GiB - 88 - 20)), GiB, "", 88, emfEnd},
        {"wmf escape of a gigabyte.wmf", File, wmf + Le32(quint32((GiB - 40 - 6) / 2)) + Le16(0x0626), GiB, "",
         wmf.size() + 6, Le32(3) + Le16(0)},
        {"bitmap holding a png then zeros.bmp", File, BitmapHeader(40, 30, 0, 5) + png, GiB, "", 54 + png.size()},
        {"png chunk past the end.png", File, pngHead + QByteArray::fromHex("7ffffff0") + "IDAT", 1 << 20,
         "图片文件“%1”（%2 字节）无法读取：PNG 图片无效：文件不完整：数据块“IDAT”有 2147483632 字节，文件只剩 1048531 字节",
         0},
        {"bitmap header past the end.bmp", File, BitmapHeader(10000, 10000), 100 << 20,
         "图片文件“%1”（%2 字节）无法读取：位图无效：像素数据不完整：文件头要 300000054 字节，文件只有 104857600 字节", 0},
        {"bitmap header then zeros.bmp", File, "BM", GiB, "图片文件“%1”（%2 字节）无法读取：位图无效：文件头无效", 0},
        {"icon header then zeros.ico", File, QByteArray::fromHex("000001000100"), GiB,
         "图片文件“%1”（%2 字节）无法读取：ICO 图片无效：图像数据损坏", 0},
        {"icon past the end.ico", File,
         QByteArray::fromHex("000001000100") + QByteArray(8, '\0') + Le32(1 << 30) + Le32(22), 1 << 20,
         "图片文件“%1”（%2 字节）无法读取：ICO 图片无效：文件不完整：第 1 个图像到第 1073741846 字节为止，文件只有 "
         "1048576 字节",
         0},
        // A metafile shows what comes before its damage: here, nothing.
        {"emf header then zeros.emf", File, emf, GiB, "", emf.size()},
        {"wmf header then zeros.wmf", File, wmf, GiB, "", wmf.size()},
        {"fifo.png", Fifo, {}, 0, "“%1”是命名管道，不是普通文件：图片只从普通文件读取", 0},
        {"folder.bmp", Folder, {}, 0, "“%1”是文件夹，不是普通文件：图片只从普通文件读取", 0},
        {"zero.ico", Device, {}, 0, "“%1”是设备，不是普通文件：图片只从普通文件读取", 0},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        const QByteArray name = QFile::encodeName(path);
        switch (c.form) {
        case File: {
            ASSERT_TRUE(testsupport::WriteFileBytes(path, c.bytes));
            ASSERT_TRUE(QFile::resize(path, c.size));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(c.size - c.tail.size()));
            ASSERT_EQ(file.write(c.tail), c.tail.size());
            break;
        }
        case Fifo: ASSERT_EQ(::mkfifo(name.constData(), 0600), 0); break;
        case Folder: ASSERT_TRUE(QDir().mkdir(path)); break;
        case Device: ASSERT_EQ(::symlink("/dev/zero", name.constData()), 0); break;
        }
        TPicture picture;
        const qint64 before = BytesReadByThisThread();
        QString said;
        try {
            picture.LoadFromFile(path);
        } catch (const EInvalidGraphic& e) {
            said = e.Message();
        }
        // The picture's bytes and a few pages of its structure, however
        // large the file.
        EXPECT_LE(BytesReadByThisThread() - before, 256 * 1024);
        EXPECT_EQ(said, QString::fromUtf8(c.message)
                            .replace(QLatin1String("%1"), path)
                            .replace(QLatin1String("%2"), QString::number(c.size)));
        if (*c.message == 0) {
            ASSERT_NE(picture.Graphic(), nullptr);
            if (picture.Graphic()->ClassName() != u"TMetafile") {
                EXPECT_EQ(picture.Width(), 40);
            }
            if (c.kept >= 0) {
                EXPECT_EQ(picture.Graphic()->SaveToBytes().size(), c.kept);
            }
        }
    }
}

} // namespace
