#include "vizadivive/exports/image_converter.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/streams.h"
#include "child_peak.h"
#include "office_reader.h"
#include "test_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The picture converter's formats read back by Qt, by our own metafile
// reader and by outside programs; the GIF writer's code stream checked code
// by code.
namespace vizadivive {
namespace {

using platform::TBitmap;
using platform::TMemoryStream;
using platform::TMetafile;
using platform::TPixelFormat;

// An 8-bit bitmap whose pixels are the given palette indexes, row by row.
std::unique_ptr<TBitmap> Indexed(int width, int height, const std::vector<quint8>& indexes)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(TPixelFormat::pf8bit);
    bitmap->SetSize(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap->ScanLine(y), indexes.data() + std::size_t(y) * std::size_t(width), std::size_t(width));
    return bitmap;
}

QByteArray Gif(TBitmap& bitmap)
{
    TMemoryStream stream;
    WriteGIF(stream, bitmap);
    return stream.Bytes();
}

// Where the image data starts: header, colour table, control extension,
// comment, image descriptor and the minimum code size.
constexpr int kImageData = 13 + 768 + 8 + 14 + 10 + 1;

// The data sub-blocks joined, and whether the stream ends as a GIF must.
QByteArray CodeBytes(const QByteArray& gif, bool& wellEnded)
{
    QByteArray data;
    int at = kImageData;
    while (at < gif.size() && quint8(gif[at]) != 0) {
        const int length = quint8(gif[at]);
        EXPECT_LE(length, 254);
        data += gif.mid(at + 1, length);
        at += 1 + length;
    }
    wellEnded = at + 2 == gif.size() && gif[at] == '\0' && gif[at + 1] == ';';
    return data;
}

// An LZW stream decoded as a GIF decoder reads it: the codes, and the
// pixel indexes they stand for. The width grows when the decoder's next free
// code reaches the width's limit and returns to 9 bits after a clear code.
struct Decoded {
    std::vector<int> codes;
    std::vector<int> pixels;
};

Decoded Decode(const QByteArray& data)
{
    Decoded out;
    std::vector<std::vector<int>> table;
    const auto reset = [&table] {
        table.assign(258, {});
        for (int i = 0; i < 256; ++i)
            table[std::size_t(i)] = {i};
    };
    reset();
    int width = 9;
    int previous = -1;
    qint64 bit = 0;
    while (bit + width <= qint64(data.size()) * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            if (quint8(data[int(bit / 8)]) & (1 << (bit % 8)))
                code |= 1 << i;
        out.codes.push_back(code);
        if (code == 257)
            break;
        if (code == 256) {
            reset();
            width = 9;
            previous = -1;
            continue;
        }
        std::vector<int> entry;
        if (code < int(table.size()) && !table[std::size_t(code)].empty())
            entry = table[std::size_t(code)];
        else if (previous >= 0 && code == int(table.size())) {
            entry = table[std::size_t(previous)];
            entry.push_back(entry.front());
        } else {
            break;
        }
        if (previous >= 0 && table.size() < 4096) {
            std::vector<int> added = table[std::size_t(previous)];
            added.push_back(entry.front());
            table.push_back(added);
        }
        out.pixels.insert(out.pixels.end(), entry.begin(), entry.end());
        previous = code;
        if (int(table.size()) == (1 << width) && width < 12)
            ++width;
    }
    return out;
}

QImage ReadWithQt(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

TEST(WriteGIF, TheSmallestPicturesGiveTheCodesOfTheFormat)
{
    const struct {
        int width;
        QByteArray subBlock;
    } cases[] = {
        // 256, 0, 257 in 9 bits.
        {1, QByteArray("\x04\x00\x01\x04\x04", 5)},
        // 256, 0, 258, 0, 257: the second and third zero are the new entry 258.
        {4, QByteArray("\x06\x00\x01\x08\x04\x10\x10", 7)},
    };
    for (const auto& c : cases) {
        const auto bitmap = Indexed(c.width, 1, std::vector<quint8>(std::size_t(c.width), 0));
        const QByteArray gif = Gif(*bitmap);
        EXPECT_EQ(gif.mid(kImageData - 1), QByteArray("\x08", 1) + c.subBlock + QByteArray("\0;", 2)) << c.width;
        EXPECT_TRUE(gif.startsWith(QByteArray("GIF89a") + char(c.width) + QByteArray("\0\x01\0\xE7\0\0", 6)));
        EXPECT_EQ(gif.mid(13 + 768, 8), QByteArray("\x21\xF9\x04\0\0\0\0\0", 8));
        EXPECT_EQ(gif.mid(13 + 768 + 8, 14), QByteArray("\x21\xFE\x0AVizaDivive\0", 14));
        EXPECT_EQ(gif.mid(13 + 768 + 22, 10), QByteArray("\x2C\0\0\0\0", 5) + char(c.width) + QByteArray("\0\x01\0\0", 4));
    }
}

// Random indexes make a new table entry at almost every pixel: after 3838
// entries (codes 258 to 4095) the next new pair clears the table, and the
// codes after it start again at 9 bits. Qt's reader decodes the same
// indexes and palette.
TEST(WriteGIF, AFullTableIsClearedAndEveryPixelDecodesBack)
{
    QRandomGenerator random(55);
    const int width = 97;
    const int height = 103;
    std::vector<quint8> indexes(std::size_t(width * height));
    for (quint8& i : indexes)
        i = quint8(random.bounded(256));
    const auto bitmap = Indexed(width, height, indexes);
    const QList<platform::TColor> palette = bitmap->Palette();
    const QByteArray gif = Gif(*bitmap);

    bool wellEnded = false;
    const Decoded decoded = Decode(CodeBytes(gif, wellEnded));
    const std::vector<int>& codes = decoded.codes;
    EXPECT_TRUE(wellEnded);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 256);
    EXPECT_EQ(codes.back(), 257);
    const auto second = std::find(codes.begin() + 1, codes.end(), 256);
    ASSERT_NE(second, codes.end());
    EXPECT_EQ(second - codes.begin() - 1, 3839) << "data codes before the first clear";
    EXPECT_GT(std::count(codes.begin(), codes.end(), 256), 2);

    ASSERT_EQ(decoded.pixels.size(), indexes.size());
    EXPECT_TRUE(std::equal(indexes.begin(), indexes.end(), decoded.pixels.begin()));
    for (int i = 0; i < 256; ++i) {
        const int at = 13 + 3 * i;
        ASSERT_EQ(qRgb(quint8(gif[at]), quint8(gif[at + 1]), quint8(gif[at + 2])), platform::ColorToRgb(palette[i]))
            << i;
    }
    const QImage read = ReadWithQt(gif, "gif").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(read.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(read.pixel(x, y), platform::ColorToRgb(palette[indexes[std::size_t(y * width + x)]]))
                << x << "," << y;
}

// A colour picture is reduced by the platform: the GIF shows what the
// reduced bitmap shows.
TEST(WriteGIF, AColourPictureIsReducedToThePlatformsPalette)
{
    QImage image(40, 30, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    TBitmap bitmap;
    bitmap.SetImage(image);
    const QByteArray gif = Gif(bitmap);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(ReadWithQt(gif, "gif").convertToFormat(QImage::Format_RGB32), bitmap.ToImage());
}

TEST(WriteGIF, ASideOf65536PixelsIsRefused)
{
    // No bitmap that wide can be made, so the metafile's size reaches the
    // writer through the converter, which must write nothing.
    TMetafile wide;
    wide.SetWidth(65536);
    wide.SetHeight(1);
    TMemoryStream stream;
    EXPECT_THROW(frxSaveGraphicToStream(wide, stream, gpGIF), platform::EInvalidGraphic);
    EXPECT_EQ(stream.Size(), 0);
}

TEST(ImageConverter, ExtensionsByPictureType)
{
    const char* const expected[] = {"png", "bmp", "emf", "wmf", "jpg", "gif", ""};
    for (int type = gpPNG; type <= gpGIF + 1; ++type)
        EXPECT_EQ(frxPictureTypeExt(type), QString::fromLatin1(expected[type])) << type;
    EXPECT_EQ(frxPictureTypeExt(-1), QString());
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    TMemoryStream stream;
    frxSaveGraphicToStream(bitmap, stream, gpGIF + 1);
    EXPECT_EQ(stream.Size(), 0) << "an unknown type writes nothing";
}

// A 20 × 10 picture: its left half opaque red, its right half transparent,
// one pixel of exactly the key colour.
std::unique_ptr<TBitmap> HalfTransparent()
{
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    image.setPixel(0, 0, qRgb(86, 52, 18));
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

// Each format of the transparent picture, as Qt reads it: PNG keeps the
// transparency through the key colour, BMP shows the key colour, JPEG and
// GIF show the new bitmap's white.
TEST(ImageConverter, TransparentPartsByFormat)
{
    const auto source = HalfTransparent();
    const struct {
        TfrxPictureType type;
        const char* format;
        QRgb transparentPart;
        QRgb keyPixel;
        int tolerance;
    } cases[] = {
        {gpPNG, "png", 0x00000000u, 0x00000000u, 0},
        {gpBMP, "bmp", qRgb(86, 52, 18), qRgb(86, 52, 18), 0},
        {gpJPG, "jpg", qRgb(255, 255, 255), qRgb(86, 52, 18), 24},
        {gpGIF, "gif", qRgb(255, 255, 255), qRgb(102, 51, 0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        TMemoryStream stream;
        frxSaveGraphicToStream(*source, stream, c.type);
        const QImage read = ReadWithQt(stream.Bytes(), c.format).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(read.size(), QSize(20, 10));
        const auto near = [&](QRgb actual, QRgb expected) {
            if (qAlpha(expected) == 0)
                return qAlpha(actual) == 0;
            return qAlpha(actual) == qAlpha(expected) && std::abs(qRed(actual) - qRed(expected)) <= c.tolerance
                && std::abs(qGreen(actual) - qGreen(expected)) <= c.tolerance
                && std::abs(qBlue(actual) - qBlue(expected)) <= c.tolerance;
        };
        EXPECT_TRUE(near(read.pixel(15, 5), c.transparentPart)) << std::hex << read.pixel(15, 5);
        EXPECT_TRUE(near(read.pixel(5, 5), qRgb(255, 0, 0))) << std::hex << read.pixel(5, 5);
        if (c.type != gpJPG) {
            EXPECT_TRUE(near(read.pixel(0, 0), c.keyPixel)) << std::hex << read.pixel(0, 0);
        }
        if (c.type == gpBMP) {
            EXPECT_EQ(quint8(stream.Bytes().at(28)), 24) << "24 bits per pixel";
        }
    }
}

TEST(ImageConverter, AFileIsReplacedAndAFailureReachesTheCaller)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(testsupport::WriteFileBytes(name, QByteArray(5000, 'x')));
    frxSaveGraphicToFile(*HalfTransparent(), name, gpPNG);
    EXPECT_EQ(QImage(name).size(), QSize(20, 10));
    EXPECT_THROW(frxSaveGraphicToFile(*HalfTransparent(), dir.filePath(QStringLiteral("none/p.png")), gpPNG),
                 platform::EFCreateError);
}

// A metafile of a red box and a blue ellipse on 400 × 200 pixels.
std::unique_ptr<TMetafile> Shapes()
{
    auto m = std::make_unique<TMetafile>();
    m->SetWidth(400);
    m->SetHeight(200);
    {
        platform::TMetafileCanvas c(m.get(), 0);
        c.Pen()->SetStyle(platform::TPenStyle::psClear);
        c.Brush()->SetColor(platform::clRed);
        c.Rectangle(40, 40, 201, 121);
        c.Brush()->SetColor(platform::clBlue);
        c.Ellipse(240, 60, 361, 161);
    }
    return m;
}

// Both metafile formats read back by our reader: the kind, the size and
// the drawing.
TEST(ImageConverter, MetafilesReadBackByThePlatform)
{
    const auto source = Shapes();
    for (const TfrxPictureType type : {gpEMF, gpWMF}) {
        TMemoryStream stream;
        frxSaveGraphicToStream(*source, stream, type);
        stream.SetPosition(0);
        TMetafile read;
        read.LoadFromStream(stream);
        EXPECT_EQ(read.Enhanced(), type == gpEMF);
        EXPECT_EQ(QSize(read.Width(), read.Height()), QSize(400, 200));
        const QImage image = read.ToImage();
        EXPECT_EQ(image.pixel(100, 80), qRgb(255, 0, 0)) << int(type);
        EXPECT_EQ(image.pixel(300, 110), qRgb(0, 0, 255)) << int(type);
        EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255)) << int(type);
    }
}

// LibreOffice draws both converted files, and wmf2svg the WMF, with the
// shapes where they were.
TEST(ImageConverter, MetafilesReadBackByOutsideReaders)
{
    const QString wmf2svg = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
    if (testsupport::Soffice().isEmpty() || wmf2svg.isEmpty())
        GTEST_SKIP() << "soffice and wmf2svg are needed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    const auto source = Shapes();
    frxSaveGraphicToFile(*source, dir.filePath(QStringLiteral("shapes-emf.emf")), gpEMF);
    frxSaveGraphicToFile(*source, dir.filePath(QStringLiteral("shapes-wmf.wmf")), gpWMF);
    const testsupport::OfficeRun convert = testsupport::OfficeConvert(
        dir.filePath(QStringLiteral("profile")), QStringLiteral("png"), dir.filePath(QStringLiteral("out")),
        {dir.filePath(QStringLiteral("shapes-emf.emf")), dir.filePath(QStringLiteral("shapes-wmf.wmf"))});
    ASSERT_TRUE(convert.finished);
    for (const char* name : {"shapes-emf", "shapes-wmf"}) {
        SCOPED_TRACE(name);
        const QImage png(dir.filePath(QStringLiteral("out/%1.png").arg(QLatin1String(name))));
        ASSERT_FALSE(png.isNull()) << convert.messages.toStdString();
        const QRect red = testsupport::ColourBox(png, qRgb(255, 0, 0));
        const QRect blue = testsupport::ColourBox(png, qRgb(0, 0, 255));
        EXPECT_NEAR(red.width(), 161, 3);
        EXPECT_NEAR(red.height(), 81, 3);
        EXPECT_NEAR(blue.left() - red.left(), 200, 3);
        EXPECT_NEAR(blue.top() - red.top(), 20, 3);
    }
    QProcess svg;
    svg.start(wmf2svg, {QStringLiteral("-o"), dir.filePath(QStringLiteral("shapes.svg")),
                        dir.filePath(QStringLiteral("shapes-wmf.wmf"))});
    ASSERT_TRUE(testsupport::WaitForExit(svg, 60));
    EXPECT_EQ(svg.exitCode(), 0) << svg.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(testsupport::ReadFileBytes(dir.filePath(QStringLiteral("shapes.svg"))));
    EXPECT_TRUE(text.contains(QStringLiteral("<rect")) && text.contains(QStringLiteral("fill:red"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<ellipse")) && text.contains(QStringLiteral("fill:blue")));
}

} // namespace
} // namespace vizadivive
