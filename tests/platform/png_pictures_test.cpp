// PNG pictures kept as their files: read as the toolkit reads them, reduced
// to the box they are drawn into when large, one decode for every copy, a
// bitmap whose pixels are a PNG file kept as it is, and damaged files
// refused when they are loaded.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/png_reader.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/zlib_streams.h"

#include "child_peak.h"
#include "photo_png.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QDateTime>
#include <QThread>
#include <QtEndian>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray Encoded(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

QByteArray Be32(quint32 v)
{
    char bytes[4];
    qToBigEndian(v, bytes);
    return QByteArray(bytes, 4);
}

QByteArray Chunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    return Be32(quint32(data.size())) + body + Be32(Crc32(body));
}

// An 8-bit RGBA PNG of image, its rows unfiltered, in Adam7 passes when
// interlaced; rows gives the raw rows instead when not empty.
QByteArray HandMadePng(const QImage& source, bool interlaced, const QByteArray& rows = {}, int level = 6)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QByteArray header = Be32(quint32(image.width())) + Be32(quint32(image.height()));
    header += QByteArray("\x08\x06\x00\x00", 4);
    header += char(interlaced ? 1 : 0);
    QByteArray raw = rows;
    const auto pixel = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        raw += char(qRed(p));
        raw += char(qGreen(p));
        raw += char(qBlue(p));
        raw += char(qAlpha(p));
    };
    if (raw.isEmpty() && !interlaced) {
        for (int y = 0; y < image.height(); ++y) {
            raw += '\0';
            for (int x = 0; x < image.width(); ++x)
                pixel(x, y);
        }
    } else if (raw.isEmpty()) {
        const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : pass) {
            if (p[0] >= image.width() || p[1] >= image.height())
                continue;
            for (int y = p[1]; y < image.height(); y += p[3]) {
                raw += '\0';
                for (int x = p[0]; x < image.width(); x += p[2])
                    pixel(x, y);
            }
        }
    }
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", ZlibDeflate(raw, level)) +
           Chunk("IEND", {});
}

// The file with its one IDAT chunk cut into three.
QByteArray InThreeIdats(const QByteArray& file)
{
    const qsizetype idat = file.indexOf("IDAT") - 4;
    const qsizetype length = qFromBigEndian<quint32>(file.constData() + idat);
    const QByteArray pixels = file.mid(idat + 8, length);
    const qsizetype third = length / 3;
    return file.left(idat) + Chunk("IDAT", pixels.left(third)) + Chunk("IDAT", pixels.mid(third, third)) +
           Chunk("IDAT", pixels.mid(2 * third)) + file.mid(idat + 12 + length);
}

// 7 × 5 pixels of every colour channel, some of them partly transparent.
QImage Sample()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 36, y * 60, (x + y) % 2 ? 255 : 10, x == 3 ? 128 : 255));
    return image;
}

TEST(PngReading, EveryKindReadsAsTheToolkitReadsIt)
{
    QImage palette = Sample().convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    QImage paletteAlpha = palette;
    QList<QRgb> colours = paletteAlpha.colorTable();
    colours[0] = qRgba(qRed(colours[0]), qGreen(colours[0]), qBlue(colours[0]), 0);
    paletteAlpha.setColorTable(colours);
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"palette", Encoded(palette)},
        {"palette with a transparent entry", Encoded(paletteAlpha)},
        {"one bit", Encoded(Sample().convertToFormat(QImage::Format_Mono))},
        {"grey", Encoded(Sample().convertToFormat(QImage::Format_Grayscale8))},
        {"grey of 16 bits", Encoded(Sample().convertToFormat(QImage::Format_Grayscale16))},
        {"colour", Encoded(Sample().convertToFormat(QImage::Format_RGB32))},
        {"colour with alpha", Encoded(Sample())},
        {"colour of 16 bits with alpha", Encoded(Sample().convertToFormat(QImage::Format_RGBA64))},
        {"interlaced", HandMadePng(Sample(), true)},
        {"its pixels in three IDAT chunks", InThreeIdats(HandMadePng(Sample(), false))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage expected;
        ASSERT_TRUE(expected.loadFromData(c.file, "PNG"));
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        // A sound file of every kind is taken without inflating its rows.
        EXPECT_TRUE(PngRowsLookWhole(c.file));
        TPngImage png;
        png.LoadFromBytes(c.file);
        ASSERT_EQ(png.Width(), expected.width());
        ASSERT_EQ(png.Height(), expected.height());
        const QImage read = png.ToImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                ASSERT_EQ(read.pixel(x, y), expected.pixel(x, y)) << x << ", " << y;
        EXPECT_EQ(png.SaveToBytes(), c.file) << "the file is kept as it came";
    }
}

// Read at a reduced size, each pixel stands for its block of the file's:
// blocks of one colour keep it, also the smaller ones at the right and
// bottom edges, and a block half transparent keeps its colour at half the
// alpha instead of darkening towards the transparent pixels' black.
TEST(PngReading, AReducedReadingKeepsTheColourOfEachBlock)
{
    QImage source(5, 3, QImage::Format_ARGB32);
    const QRgb colours[2][3] = {{qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200)},
                                {qRgb(90, 90, 90), qRgb(255, 255, 0), qRgb(0, 0, 0)}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.setPixel(x, y, colours[y / 2][x / 2]);
    // The middle block of the top row: its left column transparent black.
    source.setPixel(2, 0, qRgba(0, 0, 0, 0));
    source.setPixel(2, 1, qRgba(0, 0, 0, 0));
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "in rows");
        QImage reduced(3, 2, QImage::Format_ARGB32_Premultiplied);
        QString message;
        ASSERT_TRUE(DecodePng(HandMadePng(source, interlaced), 2, &reduced, message)) << message.toStdString();
        const QImage straight = reduced.convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(straight.pixel(0, 0), colours[0][0]);
        EXPECT_EQ(straight.pixel(2, 0), colours[0][2]) << "a block one pixel wide";
        EXPECT_EQ(straight.pixel(0, 1), colours[1][0]) << "a block one pixel high";
        EXPECT_EQ(straight.pixel(2, 1), colours[1][2]) << "a block of one pixel";
        EXPECT_EQ(qAlpha(straight.pixel(1, 0)), 128);
        EXPECT_NEAR(qGreen(straight.pixel(1, 0)), 200, 1) << "the colour of the opaque half, not darkened";
    }
}

// A file whose pixels would take more than WholePictureBytes is decoded at
// the size of the box it is drawn into, and every copy draws from that one
// decode.
TEST(PngReading, ALargePictureIsDecodedOnceAtTheSizeOfItsBox)
{
    class TSourceSizes : public TCanvas {
    public:
        TSourceSizes() { SetImageDevice(&device_); }
        ~TSourceSizes() override { ReleaseDevice(); }
        void DrawAlpha(const TRect&, const QImage& source) override
        {
            sizes.push_back(source.size());
            bits.push_back(source.constBits());
        }
        std::vector<QSize> sizes;
        std::vector<const uchar*> bits;

    private:
        // Large enough to show every box drawn whole.
        QImage device_{1100, 1100, QImage::Format_ARGB32};
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(testsupport::WritePhotoPng(path, 4200, 4100));
    TPngImage png;
    png.LoadFromFile(path);
    ASSERT_GT(qint64(png.Width()) * png.Height() * 4, WholePictureBytes);
    TPngImage copy;
    copy.Assign(&png);
    TSourceSizes canvas;
    png.Draw(canvas, TRect{0, 0, 500, 500});
    copy.Draw(canvas, TRect{10, 10, 510, 510});
    TPngImage again;
    again.LoadFromFile(path);
    again.Draw(canvas, TRect{0, 0, 500, 500});
    ASSERT_EQ(canvas.sizes.size(), 3u);
    // 1/8 is 525 × 513, still above the box; 1/16 would not be.
    EXPECT_EQ(canvas.sizes[0], QSize(525, 513));
    EXPECT_EQ(canvas.bits[1], canvas.bits[0]) << "a copy draws from the same decode";
    EXPECT_EQ(canvas.bits[2], canvas.bits[0]) << "and so does another picture of the same file";
    // A box larger than an eighth takes a larger decode.
    png.Draw(canvas, TRect{0, 0, 1000, 1000});
    EXPECT_EQ(canvas.sizes.back(), QSize(1050, 1025));
}

// A part read alone has the pixels the whole reading has there, in rows and
// interlaced, at the file's size and reduced (the part on whole blocks).
TEST(PngReading, APartHasThePixelsOfTheWhole)
{
    QImage source(23, 17, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba((x * 37 + y * 11) % 256, (x * y) % 256, (x + 7 * y) % 256, x % 5 ? 255 : 90));
    const QRect part(4, 6, 10, 8);
    for (const bool interlaced : {false, true})
        for (const int divisor : {1, 2}) {
            SCOPED_TRACE(testing::Message() << (interlaced ? "interlaced" : "in rows") << ", 1/" << divisor);
            const QByteArray file = HandMadePng(source, interlaced);
            QString message;
            QImage whole(int(ReducedSide(23, divisor)), int(ReducedSide(17, divisor)),
                         QImage::Format_ARGB32_Premultiplied);
            if (divisor == 1)
                whole = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            else
                ASSERT_TRUE(DecodePng(file, divisor, &whole, message)) << message.toStdString();
            QImage read(part.width() / divisor, part.height() / divisor, QImage::Format_ARGB32_Premultiplied);
            ASSERT_TRUE(DecodePng(file, divisor, &read, message, part)) << message.toStdString();
            EXPECT_EQ(read, whole.copy(part.x() / divisor, part.y() / divisor, read.width(), read.height()));
        }
}

// A picture too large to be drawn whole, drawn at its own size into a box
// that shows a little of it (a picture object not stretched), is decoded as
// far as the box shows: the canvas gets the pixels the file has there, and
// a recording keeps about the box's pixels, not the picture's.
TEST(PngReading, APictureAtItsOwnSizeIsDecodedAsFarAsItsBoxShows)
{
    QImage source(8200, 2100, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            line[x] = qRgb(x % 251, y % 241, (x / 64 + y / 64) % 2 ? 255 : 0);
    }
    ASSERT_GT(qint64(source.width()) * source.height() * 4, WholePictureBytes);
    const QByteArray file = Encoded(source);
    QBuffer jpegFile;
    jpegFile.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&jpegFile, "JPEG").write(source));
    TPngImage png;
    png.LoadFromBytes(file);
    TBitmap compressed;
    compressed.SetPng(png.Pixels());
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(jpegFile.data());
    const QImage jpegWhole = jpeg.ToImage();
    const struct {
        const char* name;
        const TGraphic* graphic;
        const QImage* expected;
    } cases[] = {
        {"PNG", &png, &source},
        {"bitmap of PNG compression", &compressed, &source},
        {"JPEG", &jpeg, &jpegWhole},
    };
    // The picture's top-left corner lies up and left of the canvas.
    const TRect own = Bounds(-3000, -900, source.width(), source.height());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap screen;
        screen.SetSize(300, 200);
        screen.Canvas()->StretchDraw(own, c.graphic);
        const QImage drawn = screen.ToImage();
        for (const QPoint at : {QPoint(0, 0), QPoint(299, 199), QPoint(150, 17)})
            EXPECT_EQ(drawn.pixel(at) & 0xFFFFFF, c.expected->pixel(at + QPoint(3000, 900)) & 0xFFFFFF)
                << at.x() << ", " << at.y();

        TMetafile metafile;
        metafile.SetWidth(300);
        metafile.SetHeight(300);
        {
            TMetafileCanvas canvas(&metafile, 0);
            canvas.SetClipRect(TRect{0, 0, 250, 250});
            canvas.StretchDraw(own, c.graphic);
        }
        // 250 × 250 pixels of 4 bytes are 250 KB; the picture's 69 MB.
        EXPECT_LT(metafile.SaveToBytes().size(), 1 << 20);
    }
}

// Run by AReducedReadingHoldsNoMoreThanItsPicture only: reads the PNG the
// parent named into a picture of half its sides, or, for the reference, only
// makes that picture.
TEST(PngReading, DISABLED_ReducedReadingChild)
{
    QFile file(qEnvironmentVariable("KELVORA_PNG_FILE"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    TPngHeader header;
    QString message;
    ASSERT_TRUE(ReadPngHeader(data, header, message)) << message.toStdString();
    QImage reduced(int(ReducedSide(header.Width, 2)), int(ReducedSide(header.Height, 2)), QImage::Format_RGB32);
    reduced.fill(0);
    if (qEnvironmentVariableIsEmpty("KELVORA_PNG_REFERENCE")) {
        ASSERT_TRUE(DecodePng(data, 2, &reduced, message)) << message.toStdString();
    }
    testsupport::WritePeakMemory(QDir(qEnvironmentVariable("KELVORA_CHILD_DIR")));
}

// A picture read at a reduced size sums its pixels a row of blocks at a
// time: a reading of a photograph at half its sides holds little beyond the
// picture it fills (it held the sums of every block, twice the picture).
TEST(PngReading, AReducedReadingHoldsNoMoreThanItsPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(testsupport::WritePhotoPng(path, 8000, 8000));
    const auto peak = [&](bool reference) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("KELVORA_PNG_FILE"), path);
        if (reference)
            env.insert(QStringLiteral("KELVORA_PNG_REFERENCE"), QStringLiteral("1"));
        const testsupport::ChildRun child =
            testsupport::RunTestInChild(QStringLiteral("PngReading.DISABLED_ReducedReadingChild"), env, QString());
        EXPECT_TRUE(child.finished) << child.output.right(3000).toStdString();
        return child.peakMiB;
    };
    const double picture = peak(true);
    // The picture is 61 MiB; the sums of every block were 122 MiB more.
    EXPECT_LT(peak(false), picture + testsupport::ChildBoundMiB(8, 16))
        << "the picture alone takes " << picture << " MiB";
}

TEST(PngReading, DamagedFilesAreRefusedWhenLoaded)
{
    const QByteArray good = HandMadePng(Sample(), false);
    const qsizetype idat = good.indexOf("IDAT") - 4;
    const qsizetype idatLength = qFromBigEndian<quint32>(good.constData() + idat);
    QByteArray badCrc = good;
    badCrc[idat + 8 + idatLength] = char(badCrc[idat + 8 + idatLength] ^ 0x55);
    QByteArray garbage = good;
    for (qsizetype i = idat + 10; i < idat + 8 + idatLength; ++i)
        garbage[i] = char(0xA5);
    const QByteArray withCrc = good.left(idat) + Chunk("IDAT", garbage.mid(idat + 8, idatLength)) +
                               good.mid(idat + 12 + idatLength);
    QByteArray wide = good;
    qToBigEndian<quint32>(40000, wide.data() + 16);
    wide = wide.left(8) + Chunk("IHDR", wide.mid(16, 13)) + wide.mid(33);
    QByteArray empty = good;
    qToBigEndian<quint32>(0, empty.data() + 16);
    empty = empty.left(8) + Chunk("IHDR", empty.mid(16, 13)) + empty.mid(33);
    QByteArray huge = good;
    qToBigEndian<quint32>(100000, huge.data() + 16);
    qToBigEndian<quint32>(100000, huge.data() + 20);
    huge = huge.left(8) + Chunk("IHDR", huge.mid(16, 13)) + huge.mid(33);
    const QByteArray noPixels = good.left(idat) + good.mid(idat + 12 + idatLength);
    // Far more pixels than bytes, so that the load counts its rows first.
    QImage plain(300, 200, QImage::Format_ARGB32);
    plain.fill(qRgba(10, 200, 30, 255));
    const QByteArray large = HandMadePng(plain, false);
    const qsizetype largeIdat = large.indexOf("IDAT") - 4;
    const qsizetype largeIdatLength = qFromBigEndian<quint32>(large.constData() + largeIdat);
    const QByteArray largeGarbage = large.left(largeIdat) +
                                    Chunk("IDAT", QByteArray(2, '\x78') + QByteArray(largeIdatLength - 2, '\xA5')) +
                                    large.mid(largeIdat + 12 + largeIdatLength);
    const struct {
        const char* name;
        QByteArray file;
        // What the user reads.
        const char* message;
    } cases[] = {
        {"cut inside its pixels", good.left(idat + 8 + idatLength / 2), "PNG 图片无效：文件不完整"},
        {"a wrong checksum", badCrc, "PNG 图片无效：数据校验错误"},
        {"pixels that do not inflate", withCrc, "PNG 图片无效：压缩数据损坏"},
        {"fewer rows than its height", HandMadePng(Sample(), false, QByteArray(1 + 7 * 4, '\0')),
         "PNG 图片无效：图像数据不完整"},
        {"no pixels at all", noPixels, "PNG 图片无效：缺少图像数据"},
        {"many pixels, fewer rows than its height", HandMadePng(plain, false, QByteArray(100 * 1201, '\0')),
         "PNG 图片无效：图像数据不完整"},
        {"many pixels that do not inflate", largeGarbage, "PNG 图片无效：压缩数据损坏"},
        {"many pixels, cut inside them", large.left(largeIdat + 8 + largeIdatLength / 2), "PNG 图片无效：文件不完整"},
        {"wider than any picture may be", wide, "40000 × 5 像素的图片过大"},
        {"100000 pixels square", huge, "100000 × 100000 像素的图片过大"},
        {"no width", empty, "PNG 图片无效：图片的宽或高为零"},
        {"no PNG", QByteArray("\x89PNG\r\n\x1A\n", 8), "PNG 图片无效：文件不完整"},
        {"no PNG at all", QByteArray("GIF89a and more"), "PNG 图片无效：不是 PNG 文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPngImage png;
        try {
            png.LoadFromBytes(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        EXPECT_TRUE(png.Empty());
    }
}

// A file whose chunks and compressed rows are sound is not inflated when
// loaded, so damage only the rows' bytes show (a filter that does not exist,
// the compressed stream's own checksum) is found by the first decode: from
// then on every drawing and every use of the picture's pixels shows the
// reason in their place, without reading the file again.
TEST(PngReading, DamageOnlyTheRowsShowIsShownWhereThePictureIs)
{
    // Many more pixels than bytes: the rows are counted, not inflated.
    QImage plain(300, 200, QImage::Format_ARGB32);
    plain.fill(qRgba(10, 200, 30, 255));
    QByteArray rows;
    for (int y = 0; y < plain.height(); ++y)
        rows += char(y == 2 ? 7 : 0) + QByteArray(plain.width() * 4, '\x40');
    const QByteArray good = HandMadePng(plain, false);
    const qsizetype idat = good.indexOf("IDAT") - 4;
    const qsizetype idatLength = qFromBigEndian<quint32>(good.constData() + idat);
    QByteArray checksum = good.mid(idat + 8, idatLength);
    checksum[checksum.size() - 1] = char(checksum[checksum.size() - 1] ^ 0x01);
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"a row of no known filter", HandMadePng(plain, false, rows)},
        {"a wrong checksum of the compressed rows",
         good.left(idat) + Chunk("IDAT", checksum) + good.mid(idat + 12 + idatLength)},
    };
    const auto reddish = [](const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                count += qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
            }
        return count;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPngImage png;
        png.LoadFromBytes(c.file);
        EXPECT_EQ(png.Width(), 300);
        for (int paint = 0; paint < 2; ++paint) {
            SCOPED_TRACE(paint + 1);
            TBitmap screen;
            screen.SetSize(160, 120);
            screen.Canvas()->Brush()->SetColor(clBlue);
            screen.Canvas()->FillRect(Rect(0, 0, 160, 120));
            ASSERT_NO_THROW(png.Draw(*screen.Canvas(), Rect(20, 10, 140, 110)));
            const QImage drawn = screen.ToImage();
            EXPECT_GT(reddish(drawn, QRect(20, 10, 120, 100)), 50) << "the frame and the reason";
            EXPECT_EQ(drawn.pixel(10, 5), qRgb(0, 0, 255)) << "outside the box";
        }
        QImage pixels;
        ASSERT_NO_THROW(pixels = png.ToImage());
        EXPECT_EQ(pixels.size(), QSize(300, 200));
        EXPECT_EQ(pixels.pixel(0, 0), BadPictureColor);
        EXPECT_GT(reddish(pixels, QRect(10, 10, 280, 180)), 100) << "the reason";
    }
}

// A file loaded for every record of a band: the loads share the bytes of
// the first, whatever copy of the file each was given, and a damaged file
// that starts as the loaded one does is still refused.
TEST(PngReading, LoadsOfOneFileShareItsBytes)
{
    const QByteArray file = HandMadePng(Sample(), false);
    TPngImage first;
    first.LoadFromBytes(QByteArray(file.constData(), file.size()));
    for (int i = 0; i < 3; ++i) {
        TPngImage again;
        again.LoadFromBytes(QByteArray(file.constData(), file.size()));
        EXPECT_EQ(again.Pixels().Data().constData(), first.Pixels().Data().constData());
        EXPECT_EQ(again.Width(), first.Width());
        EXPECT_EQ(again.Pixels().Alpha(), first.Pixels().Alpha());
    }
    TBitmap compressed;
    compressed.SetPng(first.Pixels());
    TBitmap read;
    read.LoadFromBytes(compressed.SaveToBytes());
    ASSERT_NE(read.CompressedPixels(), nullptr);
    EXPECT_EQ(read.CompressedPixels()->Data().constData(), first.Pixels().Data().constData());

    TPngImage cut;
    EXPECT_THROW(cut.LoadFromBytes(file.left(file.size() - 20)), EInvalidGraphic);
    EXPECT_TRUE(cut.Empty());
}

// The times a file is opened, as the kernel tells them (closes watched too,
// as the kernel merges an event into the same one just before it).
class TOpenCount {
public:
    explicit TOpenCount(const QString& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE), 0);
    }
    ~TOpenCount() { close(fd_); }
    TOpenCount(const TOpenCount&) = delete;
    TOpenCount& operator=(const TOpenCount&) = delete;

    // The opens since the last call.
    int Take()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n; at += ssize_t(sizeof(inotify_event)) + reinterpret_cast<inotify_event*>(buffer + at)->len)
                opens += (reinterpret_cast<inotify_event*>(buffer + at)->mask & IN_OPEN) != 0;
        return opens;
    }

private:
    int fd_;
};

// A 4 × 3 bitmap file of one colour: 24-bit rows, or run-length encoded
// 8-bit rows of a one-colour palette.
QByteArray SolidBitmap(QRgb colour, bool runLength)
{
    if (!runLength) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "BMP"));
        return bytes;
    }
    const QByteArray rows = QByteArray::fromHex("04000000" "04000000" "04000000" "0001");
    QByteArray header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    qToLittleEndian<quint32>(54 + 4 + rows.size(), header.data() + 2);
    qToLittleEndian<quint32>(54 + 4, header.data() + 10);
    qToLittleEndian<quint32>(40, header.data() + 14);
    qToLittleEndian<qint32>(4, header.data() + 18);
    qToLittleEndian<qint32>(3, header.data() + 22);
    qToLittleEndian<quint16>(1, header.data() + 26);
    qToLittleEndian<quint16>(8, header.data() + 28);
    qToLittleEndian<quint32>(1, header.data() + 30);
    qToLittleEndian<quint32>(rows.size(), header.data() + 34);
    qToLittleEndian<quint32>(1, header.data() + 46);
    const char entry[4] = {char(qBlue(colour)), char(qGreen(colour)), char(qRed(colour)), 0};
    return header + QByteArray(entry, 4) + rows;
}

// A picture named by every record of a band is read from its file and
// decoded once, and again whenever the file may have changed: a file whose
// name, size and times stay those it was read with is not opened again, and
// any change of contents (also one that keeps its size and modification
// time, or comes with a time not yet passed) is read. The loads of one read
// share its bytes and its pixels.
TEST(PictureFileNames, AFileIsReadAgainOnlyWhenItMayHaveChanged)
{
    const struct {
        const char* name;
        const char* file;
        std::function<QByteArray(QRgb)> solid;
        std::function<QByteArray(const TGraphic*)> held;
        // Loads of the same bytes share them even when read apart.
        bool byContent;
    } kinds[] = {
        {"PNG", "band.png",
         [](QRgb colour) {
             QImage image(4, 3, QImage::Format_ARGB32);
             image.fill(colour);
             return HandMadePng(image, false, {}, 0);
         },
         [](const TGraphic* graphic) { return static_cast<const TPngImage*>(graphic)->Pixels().Data(); }, true},
        {"BMP", "band.bmp", [](QRgb colour) { return SolidBitmap(colour, false); },
         [](const TGraphic* graphic) { return static_cast<const TBitmap*>(graphic)->FileBytes(); }, false},
        {"BMP, run-length rows", "band-rle.bmp", [](QRgb colour) { return SolidBitmap(colour, true); },
         [](const TGraphic* graphic) { return static_cast<const TBitmap*>(graphic)->FileBytes(); }, false},
    };
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const struct {
        const char* name;
        // The file's new contents (none: kept), then its modification time
        // as seconds from now (0: as written).
        QRgb colour;
        bool write;
        qint64 modified;
        int loads;
        int reads;
    } steps[] = {
        {"written an hour ago", red, true, -3600, 4, 1},
        {"rewritten alike in size, modified earlier", green, true, -7200, 3, 1},
        {"rewritten alike in size and modification time", blue, true, -7200, 3, 1},
        {"modified at a time not yet passed", red, true, 3600, 3, 3},
        {"the same file settled, its time set back", red, false, -600, 3, 1},
    };
    QTemporaryDir dir;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString path = dir.filePath(QString::fromLatin1(kind.file));
        ASSERT_EQ(kind.solid(red).size(), kind.solid(green).size());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        TOpenCount opens(path);
        std::vector<std::unique_ptr<TPicture>> held;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            if (step.write) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(kind.solid(step.colour));
            }
            const timespec times[2] = {{0, UTIME_OMIT}, {time_t(now + step.modified), 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
            // A file changed moments ago is read every time: the loads wait
            // until its change has settled.
            struct stat st {};
            ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
            const qint64 settled = qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1'000'000 + (st.st_ctim.tv_nsec == 0 ? 2100 : 150);
            while (QDateTime::currentMSecsSinceEpoch() <= settled)
                QThread::msleep(20);
            opens.Take();
            const size_t first = held.size();
            for (int i = 0; i < step.loads; ++i) {
                auto picture = std::make_unique<TPicture>();
                picture->LoadFromFile(path);
                ASSERT_NE(picture->Graphic(), nullptr);
                EXPECT_EQ(picture->Graphic()->ToImage().pixel(2, 1), step.colour);
                held.push_back(std::move(picture));
            }
            EXPECT_EQ(opens.Take(), step.reads);
            if (step.reads == 1) {
                for (size_t i = first + 1; i < held.size(); ++i) {
                    EXPECT_EQ(held[i]->Graphic()->ToImage().constBits(), held[first]->Graphic()->ToImage().constBits())
                        << "decoded once";
                }
            }
        }
        // Pixels shared by the loads of one read are each bitmap's own once
        // it changes them.
        if (auto* bitmap = dynamic_cast<TBitmap*>(held[0]->Graphic())) {
            bitmap->Canvas()->SetPixel(2, 1, RGB(0, 0, 0));
            EXPECT_EQ(bitmap->ToImage().pixel(2, 1), qRgb(0, 0, 0));
            EXPECT_EQ(held[1]->Graphic()->ToImage().pixel(2, 1), red);
        }
        const QByteArray kept = kind.held(held.back()->Graphic());
        EXPECT_EQ(kept, kind.solid(red));
        for (const auto& picture : held) {
            if (kind.byContent && picture->Graphic()->ToImage().pixel(0, 0) == red) {
                EXPECT_EQ(kind.held(picture->Graphic()).constData(), kept.constData());
            }
        }
    }
}

// A bitmap file that cannot be read says what is wrong with it, also when
// its pixels are to be a PNG file and are something else.
TEST(PngCompressedBitmap, DamagedBitmapsSayWhatIsWrong)
{
    TPngImage png;
    png.LoadFromBytes(Encoded(Sample()));
    TBitmap made;
    made.SetPng(png.Pixels());
    const QByteArray file = made.SaveToBytes();
    QByteArray jpeg = file.left(54) + QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(40, 'j');
    qToLittleEndian<quint32>(quint32(jpeg.size() - 54), jpeg.data() + 34);
    QByteArray garbage = jpeg;
    garbage[54] = 'x';
    QByteArray badCrc = file;
    badCrc[54 + 29] = char(badCrc[54 + 29] ^ 0x10);
    const struct {
        const char* name;
        QByteArray file;
        const char* message;
    } cases[] = {
        {"a JPEG file inside", jpeg, "位图无效：压缩方式为 PNG，数据却是 JPEG 图片"},
        {"other bytes inside", garbage, "位图无效：压缩方式为 PNG，数据却不是 PNG 图片"},
        {"a PNG file with a wrong checksum inside", badCrc, "PNG 图片无效：数据校验错误"},
        {"cut inside its header", file.left(30), "位图无效：文件不完整"},
        {"no bitmap", QByteArray(40, 'x'), "位图无效：不是 BMP 文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        try {
            bitmap.LoadFromBytes(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

// A bitmap file whose pixels are a PNG file: kept as it came, drawn from the
// PNG, unpacked only when its pixels are used otherwise, and written for
// other programs as a bitmap they all read.
TEST(PngCompressedBitmap, KeepsItsFileAndDrawsThePngsPixels)
{
    TPngImage png;
    png.LoadFromBytes(Encoded(Sample()));
    TBitmap made;
    made.SetPng(png.Pixels());
    const QByteArray file = made.SaveToBytes();
    EXPECT_EQ(file.left(2), "BM");
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 30), 5u) << "PNG compression";
    EXPECT_EQ(file.mid(54), png.SaveToBytes());

    TBitmap bitmap;
    bitmap.LoadFromBytes(file);
    EXPECT_TRUE(bitmap.Compressed());
    EXPECT_EQ(bitmap.Width(), 7);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(bitmap.SaveToBytes(), file);
    EXPECT_EQ(bitmap.ToImage(), Sample());
    TBitmap copy;
    copy.Assign(&bitmap);
    EXPECT_TRUE(copy.Compressed());
    EXPECT_EQ(copy.SaveToBytes(), file);

    TBitmap drawn;
    drawn.SetSize(14, 10);
    bitmap.Draw(*drawn.Canvas(), TRect{0, 0, 14, 10});
    TBitmap expected;
    expected.SetSize(14, 10);
    png.Draw(*expected.Canvas(), TRect{0, 0, 14, 10});
    EXPECT_EQ(drawn.ToImage(), expected.ToImage());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.bmp"));
    bitmap.SaveToFile(path);
    QImage other;
    ASSERT_TRUE(other.load(path, "BMP")) << "a file other programs read";
    ASSERT_EQ(other.size(), Sample().size());
    for (int y = 0; y < other.height(); ++y)
        for (int x = 0; x < other.width(); ++x)
            EXPECT_EQ(other.pixel(x, y) & 0xFFFFFF, Sample().pixel(x, y) & 0xFFFFFF) << x << ", " << y;

    copy.ScanLine(0);
    EXPECT_FALSE(copy.Compressed());
    EXPECT_EQ(copy.ToImage(), Sample());
    EXPECT_NE(copy.SaveToBytes(), file) << "changed, it is a bitmap of its pixels";

    // The header's size must be the PNG's, and its data inside the file.
    QByteArray otherSize = file;
    qToLittleEndian<qint32>(8, otherSize.data() + 18);
    QByteArray past = file;
    qToLittleEndian<quint32>(quint32(file.size()), past.data() + 34);
    for (const QByteArray& bad : {otherSize, past, file.left(60)}) {
        TBitmap refused;
        EXPECT_THROW(refused.LoadFromBytes(bad), EInvalidGraphic);
    }
}

} // namespace
