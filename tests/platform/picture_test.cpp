// Pictures: graphic classes by name, the picture payload round trip per kind
// (bytes equal), BMP files in every pixel format read back by Qt, and
// hostile files raising the graphic error.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/zlib_streams.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

using namespace platform;

namespace {

QImage Sample(int w = 7, int h = 5)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 50, (x + y) % 2 ? 255 : 0));
    return image;
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return buffer.data();
}

TEST(GraphicClasses, KnownNamesCreateTheirClass)
{
    for (const char* name : {"TBitmap", "TJPEGImage", "TPngImage", "TIcon"}) {
        std::unique_ptr<TGraphic> g = CreateGraphic(QString::fromLatin1(name));
        ASSERT_NE(g, nullptr) << name;
        EXPECT_EQ(g->ClassName(), QString::fromLatin1(name));
        EXPECT_TRUE(g->Empty());
    }
    EXPECT_EQ(CreateGraphic(QStringLiteral("TNoSuchGraphic")), nullptr);
}

TEST(GraphicClasses, FileFormatRegistryIsExtensible)
{
    EXPECT_EQ(TPicture::FileFormatClass(QStringLiteral("PNG")), QStringLiteral("TPngImage"));
    EXPECT_EQ(TPicture::FileFormatClass(QStringLiteral("jpeg")), QStringLiteral("TJPEGImage"));
    TPicture::RegisterFileFormat(QStringLiteral("PNG_OLD"), QStringLiteral("Portable Network Graphics"),
                                 QStringLiteral("TPngImage"));
    EXPECT_EQ(TPicture::FileFormatClass(QStringLiteral("png_old")), QStringLiteral("TPngImage"));
    TPicture::UnregisterFileFormat(QStringLiteral("PNG_OLD"));
    EXPECT_TRUE(TPicture::FileFormatClass(QStringLiteral("png_old")).isEmpty());
}

TEST(PicturePayload, EachKindRoundTripsByteForByte)
{
    TBitmap bitmap;
    bitmap.SetImage(Sample());
    const QByteArray bmp = bitmap.SaveToBytes();
    struct TKind {
        const char* ClassName;
        QByteArray File;
        bool SizePrefix;
    };
    const TKind kinds[] = {
        {"TBitmap", bmp, true},
        {"TJPEGImage", Encoded(Sample(), "JPEG"), true},
        {"TPngImage", Encoded(Sample(), "PNG"), false},
        {"TIcon", Encoded(Sample(16, 16), "ICO"), false},
    };
    for (const TKind& kind : kinds) {
        ASSERT_FALSE(kind.File.isEmpty()) << kind.ClassName;
        QByteArray payload;
        payload.append(char(strlen(kind.ClassName)));
        payload.append(kind.ClassName);
        if (kind.SizePrefix) {
            const qint32 n = qint32(kind.File.size());
            payload.append(reinterpret_cast<const char*>(&n), 4);
        }
        payload.append(kind.File);

        TPicture picture;
        picture.SetDataBytes(payload);
        ASSERT_NE(picture.Graphic(), nullptr) << kind.ClassName;
        EXPECT_EQ(picture.Graphic()->ClassName(), QString::fromLatin1(kind.ClassName));
        EXPECT_GT(picture.Width(), 0) << kind.ClassName;
        EXPECT_EQ(picture.DataBytes(), payload) << kind.ClassName;

        TPicture copy;
        copy.Assign(&picture);
        EXPECT_EQ(copy.DataBytes(), payload) << kind.ClassName << " after Assign";
    }
}

TEST(PicturePayload, UnknownOrDamagedPayloadsRaise)
{
    const QByteArray cases[] = {
        QByteArray("\x08TNoSuchX", 9),
        QByteArray("\x07TBitmap\xFF\xFF\xFF\x7F", 12),
        QByteArray("\x07TBitmap\x04\x00\x00\x00"
                   "BMxx",
                   16),
        QByteArray("\x0ATJPEGImage\x04\x00\x00\x00\xFF\xD8\xFF\xE0", 19),
        QByteArray("\x09TPngImage\x89PNG\r\n\x1A\n", 18),
        QByteArray("\x05TIcon\x00\x00\x01\x00\x01\x00", 12),
        QByteArray("\x30TBitmap", 8),
    };
    for (const QByteArray& payload : cases) {
        TPicture picture;
        EXPECT_THROW(picture.SetDataBytes(payload), Exception) << payload.toHex().toStdString();
        // Nothing is lost: the payload is written back as it came, copies too.
        EXPECT_EQ(picture.Graphic(), nullptr);
        EXPECT_EQ(picture.DataBytes(), payload) << payload.toHex().toStdString();
        TPicture copy;
        copy.Assign(&picture);
        EXPECT_EQ(copy.DataBytes(), payload) << payload.toHex().toStdString();
        // A graphic set later replaces it.
        TBitmap bitmap;
        bitmap.SetImage(Sample());
        copy.SetGraphic(&bitmap);
        EXPECT_TRUE(copy.UnreadData().isEmpty());
    }
}

// A PNG whose pixels take more than the toolkit's own decoding cap (128 MiB)
// but fewer than ours: an A4 page scanned at 600 dpi, in colour.
TEST(PictureLimits, PngsPastTheToolkitsDecodingCapLoad)
{
    constexpr int width = 4960, height = 7016;
    auto be32 = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        return be32(quint32(data.size())) + body + be32(Crc32(body));
    };
    QByteArray header = be32(width) + be32(height);
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    // White rows, each behind its filter byte (none).
    QByteArray rows(qsizetype(height) * (1 + 3 * width), '\xFF');
    for (int y = 0; y < height; ++y)
        rows[qsizetype(y) * (1 + 3 * width)] = 0;
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    png += chunk("IHDR", header) + chunk("IDAT", ZlibDeflate(rows, 1)) + chunk("IEND", {});
    TPngImage image;
    TMemoryStream stream(png);
    ASSERT_NO_THROW(image.LoadFromStream(stream));
    EXPECT_EQ(image.Width(), width);
    EXPECT_EQ(image.Height(), height);
}

// The toolkit's decoding cap is one setting for the whole process. With it
// lower than ours (its own default, or whatever was set last), the pictures
// it decodes for us still load up to our cap: a run-length bitmap was held
// to its cap until an icon happened to be read first, so the same file was
// refused or shown by what the program had read before it.
TEST(PictureLimits, RunLengthBitmapsPastTheToolkitsCapLoadWhateverCameFirst)
{
    constexpr int width = 1200, height = 1000;
    const auto le = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char(v >> (8 * i));
        return out;
    };
    const struct {
        const char* what;
        int bits;
        quint32 compression;
        char pixels; // a run's pixel byte: one index, or two of four bits
    } cases[] = {
        {"eight bits a pixel", 8, 1, '\x05'},
        {"four bits a pixel", 4, 2, '\x35'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int colours = 1 << c.bits;
        QByteArray rows;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; x += 200)
                rows += QByteArray("\xC8", 1) + c.pixels;
            rows += QByteArray("\x00\x00", 2);
        }
        rows += QByteArray("\x00\x01", 2);
        const quint32 offset = 14 + 40 + 4 * colours;
        QByteArray bmp = "BM" + le(offset + quint32(rows.size()), 4) + le(0, 4) + le(offset, 4);
        bmp += le(40, 4) + le(width, 4) + le(height, 4) + le(1, 2) + le(quint32(c.bits), 2) + le(c.compression, 4)
             + le(quint32(rows.size()), 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4);
        for (int i = 0; i < colours; ++i)
            bmp += le(quint32(i * 0x010101 * (255 / (colours - 1))), 4);
        bmp += rows;
        // Decoded, its rows of one byte a pixel pass a megabyte.
        QImageReader::setAllocationLimit(1);
        TBitmap bitmap;
        TMemoryStream stream(bmp);
        EXPECT_NO_THROW(bitmap.LoadFromStream(stream));
        EXPECT_EQ(bitmap.Width(), width);
        EXPECT_EQ(bitmap.Height(), height);
    }
    QImageReader::setAllocationLimit(int(MaxPictureDecodedBytes >> 20));
}

// Run-length rows keep their colours as the toolkit decodes them: an index
// past the colour table, and pixels a row's end or a skip leave unset, come
// out as they do there.
TEST(PictureLimits, RunLengthBitmapsKeepTheToolkitsColours)
{
    const auto le = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char(v >> (8 * i));
        return out;
    };
    constexpr int width = 12, height = 4, colours = 3;
    // Runs of the table's colours and of an index past it, a row ended
    // early, a skip of two pixels and a line, and pixels as they are.
    const QByteArray rows = QByteArray::fromHex("0400" "0301" "0502" "0000"
                                                "0207" "0000"
                                                "0002" "0201" "0302"
                                                "0003" "010207" "00" "0000" "0001");
    const quint32 offset = 14 + 40 + 4 * colours;
    QByteArray bmp = "BM" + le(offset + quint32(rows.size()), 4) + le(0, 4) + le(offset, 4);
    bmp += le(40, 4) + le(width, 4) + le(height, 4) + le(1, 2) + le(8, 2) + le(1, 4) + le(quint32(rows.size()), 4)
         + le(2835, 4) + le(2835, 4) + le(colours, 4) + le(0, 4);
    bmp += le(0x102030, 4) + le(0xC80000, 4) + le(0x00A0FF, 4) + rows;
    const QImage expected = QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull());
    TBitmap bitmap;
    TMemoryStream stream(bmp);
    bitmap.LoadFromStream(stream);
    EXPECT_EQ(bitmap.ToImage().convertToFormat(QImage::Format_RGB32), expected);
}

// A name is refused for what it names before its extension is looked at,
// as a name with a known extension is: each message is Chinese and names
// the file.
TEST(PictureLoading, UnknownExtensionAndContentRaise)
{
    QTemporaryDir dir;
    const QString unknown = dir.filePath(QStringLiteral("picture.xyz"));
    QFile file(unknown);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const struct {
        QString name;
        QString message;
    } cases[] = {
        {QStringLiteral("/nonexistent/picture.xyz"), QStringLiteral("无法打开文件“/nonexistent/picture.xyz”")},
        {QStringLiteral("/dev/zero"), QStringLiteral("“/dev/zero”是设备，不是普通文件：图片只从普通文件读取")},
        {dir.path(), QStringLiteral("“%1”是文件夹，不是普通文件：图片只从普通文件读取").arg(dir.path())},
        {unknown, QStringLiteral("图片文件“%1”的扩展名“.xyz”不是能读取的图片格式").arg(unknown)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TPicture picture;
        try {
            picture.LoadFromFile(c.name);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(picture.Graphic(), nullptr);
    }
    TPicture picture;
    TMemoryStream junk;
    junk.WriteBuffer(QByteArray("not a picture"));
    junk.SetPosition(0);
    EXPECT_THROW(picture.LoadFromStream(junk), EInvalidGraphic);
}

TEST(PictureLoading, StreamsAreRecognisedByContent)
{
    TMemoryStream stream;
    stream.WriteBuffer(Encoded(Sample(), "PNG"));
    stream.SetPosition(0);
    TPicture picture;
    picture.LoadFromStream(stream);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TPngImage"));
    EXPECT_EQ(picture.Width(), 7);
    EXPECT_EQ(picture.Height(), 5);
}

TEST(PictureLoading, FilesLoadByExtensionAndSaveTheirBytes)
{
    QTemporaryDir dir;
    for (const char* ext : {"png", "bmp", "jpg"}) {
        const QString name = dir.filePath(QStringLiteral("picture.") + QLatin1String(ext));
        QByteArray bytes;
        if (QLatin1String(ext) == QLatin1String("bmp")) {
            TBitmap bitmap;
            bitmap.SetImage(Sample());
            bytes = bitmap.SaveToBytes();
        } else {
            bytes = Encoded(Sample(), QLatin1String(ext) == QLatin1String("png") ? "PNG" : "JPEG");
        }
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        TPicture picture;
        picture.LoadFromFile(name);
        EXPECT_EQ(picture.Width(), 7) << ext;
        const QString copy = dir.filePath(QStringLiteral("copy.") + QLatin1String(ext));
        picture.SaveToFile(copy);
        QFile saved(copy);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), bytes) << ext;
    }
}

TEST(PictureLimits, OversizedHeadersRaiseBeforeDecoding)
{
    // A BMP header claiming 40000 × 40000 pixels with no data.
    QByteArray bmp("BM", 2);
    bmp.append(QByteArray(8, '\0'));
    bmp.append(QByteArray("\x36\x00\x00\x00\x28\x00\x00\x00", 8));
    const qint32 side = 40000;
    bmp.append(reinterpret_cast<const char*>(&side), 4);
    bmp.append(reinterpret_cast<const char*>(&side), 4);
    bmp.append(QByteArray("\x01\x00\x18\x00", 4));
    bmp.append(QByteArray(24, '\0'));
    TBitmap bitmap;
    EXPECT_THROW(bitmap.LoadFromBytes(bmp), EInvalidGraphic);
    EXPECT_THROW(bitmap.SetSize(40000, 10), EInvalidGraphic);
    EXPECT_THROW(bitmap.SetSize(30000, 30000), EInvalidGraphic);
}

} // namespace
