// JPEG pictures through libjpeg: loaded files kept byte for byte, encoding
// with quality, greyscale and progressive settings, damaged data, and files
// whose decode would cost far more than their bytes.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/raster_images.h"

#include "child_peak.h"
#include "grainy_photo.h"
#include "hostile_jpeg.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <functional>

using namespace platform;

namespace {

QImage Gradient()
{
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 8, 255 - x * 2));
    return image;
}

bool IsProgressive(const QByteArray& jpeg)
{
    // Start of frame 2 marks a progressive image.
    return jpeg.contains(QByteArray("\xFF\xC2", 2));
}

TEST(JpegImage, SettingsShapeTheEncodedFile)
{
    TJPEGImage low, high, grey, progressive;
    low.SetCompressionQuality(10);
    high.SetCompressionQuality(95);
    grey.SetGrayscale(true);
    progressive.SetProgressiveEncoding(true);
    for (TJPEGImage* j : {&low, &high, &grey, &progressive})
        j->SetImage(Gradient());
    EXPECT_LT(low.SaveToBytes().size(), high.SaveToBytes().size());
    EXPECT_TRUE(IsProgressive(progressive.SaveToBytes()));
    EXPECT_FALSE(IsProgressive(high.SaveToBytes()));
    const QImage g = QImage::fromData(grey.SaveToBytes(), "JPEG");
    ASSERT_FALSE(g.isNull());
    EXPECT_TRUE(g.isGrayscale());
    const QImage decoded = high.ToImage();
    ASSERT_EQ(decoded.size(), QSize(64, 32));
    EXPECT_NEAR(qRed(decoded.pixel(40, 10)), 160, 6);
    EXPECT_NEAR(qGreen(decoded.pixel(40, 10)), 80, 6);
}

TEST(JpegImage, ALoadedFileIsKeptUnchanged)
{
    TJPEGImage source;
    source.SetProgressiveEncoding(true);
    source.SetImage(Gradient());
    const QByteArray file = source.SaveToBytes();
    TJPEGImage loaded;
    loaded.LoadFromBytes(file);
    EXPECT_EQ(loaded.Width(), 64);
    EXPECT_EQ(loaded.Height(), 32);
    EXPECT_EQ(loaded.SaveToBytes(), file);

    TBitmap bitmap;
    bitmap.Assign(&loaded);
    EXPECT_EQ(bitmap.Width(), 64);
    TJPEGImage fromBitmap;
    fromBitmap.Assign(&bitmap);
    EXPECT_EQ(fromBitmap.Height(), 32);
}

TEST(JpegImage, DamagedFilesRaiseTheGraphicError)
{
    TJPEGImage good;
    good.SetImage(Gradient());
    const QByteArray file = good.SaveToBytes();
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\xFF\xD8", 2),
        file.left(file.size() / 2),
        QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03", 12),
    };
    for (const QByteArray& bytes : cases) {
        TJPEGImage jpeg;
        EXPECT_THROW(jpeg.LoadFromBytes(bytes), EInvalidGraphic) << bytes.size();
        EXPECT_TRUE(jpeg.Empty());
    }
}

// A progressive photograph of 24 megapixels as a camera's is shaped: ramps
// under fine noise, in colour with halved chroma, of ten scans.
QByteArray ProgressivePhoto24()
{
    const QImage image = testsupport::GrainyPhoto(6000, 4000);
    TJPEGImage jpeg;
    jpeg.SetProgressiveEncoding(true);
    jpeg.SetImage(image);
    return jpeg.SaveToBytes();
}

// A picture of one colour, encoded progressive.
QByteArray FlatProgressive(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    TJPEGImage jpeg;
    jpeg.SetProgressiveEncoding(true);
    jpeg.SetImage(image);
    return jpeg.SaveToBytes();
}

// Files whose decode would hold every block's coefficients or walk every
// block again for each of many scans, far past what their bytes justify:
// refused when loaded, saying what they would cost; the files at the bounds
// and ordinary progressive ones load. The work of a decode is weighed by
// its coding: an arithmetic-coded scan costs half as much again as a
// Huffman-coded one, a restart at every block doubles a Huffman-coded scan.
TEST(JpegImage, FilesCostlierThanTheirBytesAreRefused)
{
    using testsupport::ArithmeticScansJpeg;
    using testsupport::ManyScansJpeg;
    using testsupport::ZeroProgressiveJpeg;
    TJPEGImage photo;
    photo.SetProgressiveEncoding(true);
    QImage large(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    photo.SetImage(large);
    const QByteArray photo24 = ProgressivePhoto24();
    ASSERT_GE(photo24.count(QByteArray("\xFF\xDA", 2)), 10) << "a camera's progressive file has ten scans or more";
    const struct {
        const char* name;
        QByteArray file;
        // What the user reads; nullptr: the file loads.
        const char* message;
    } cases[] = {
        {"CMYK, 11585 px square, 1 MB", ZeroProgressiveJpeg(11585, 11585, 4),
         "11585 × 11585 像素、分多遍扫描的 JPEG 图片解码需要 1026 MB 内存，1026 KB 的文件最多只能用 192 MB"},
        {"colour, 11585 px square", ZeroProgressiveJpeg(11585, 11585, 3),
         "11585 × 11585 像素、分多遍扫描的 JPEG 图片解码需要 769 MB 内存，770 KB 的文件最多只能用 192 MB"},
        {"grey, 11585 px square, 500 scans of end-of-band runs", ManyScansJpeg(11585, 11585, 500, false),
         "11585 × 11585 像素、分多遍扫描的 JPEG 图片解码需要 257 MB 内存，93 KB 的文件最多只能用 192 MB"},
        {"grey, the coefficients any file may hold, in bytes too few for their work",
         ZeroProgressiveJpeg(12288, 8192, 1), "12288 × 8192 像素、分多遍扫描的 JPEG 图片，193 KB 的文件解码过于费时"},
        {"grey, the coefficients any file may hold, in bytes enough", ZeroProgressiveJpeg(12288, 8192, 1, 400'000),
         nullptr},
        {"grey, a row of blocks more", ZeroProgressiveJpeg(12288, 8200, 1),
         "12288 × 8200 像素、分多遍扫描的 JPEG 图片解码需要 193 MB 内存，193 KB 的文件最多只能用 192 MB"},
        {"grey, 11585 px square, a byte short of the file it needs", ZeroProgressiveJpeg(11585, 11585, 1, 8'398'403),
         "11585 × 11585 像素、分多遍扫描的 JPEG 图片解码需要 257 MB 内存，8202 KB 的文件最多只能用 256 MB"},
        {"past the picture limits", ZeroProgressiveJpeg(32768, 32768, 1), "32768 × 32768 像素的图片过大"},
        {"8192 px square, 200 scans", ManyScansJpeg(8192, 8192, 200, false),
         "8192 × 8192 像素、分多遍扫描的 JPEG 图片，20 KB 的文件解码过于费时"},
        {"10,000 px square, 85 arithmetic-coded scans in 1 KB", ArithmeticScansJpeg(10000, 10000, 84),
         "10000 × 10000 像素、分多遍扫描的 JPEG 图片，2 KB 的文件解码过于费时"},
        {"its Huffman-coded twin", ManyScansJpeg(10000, 10000, 84, true),
         "10000 × 10000 像素、分多遍扫描的 JPEG 图片，203 KB 的文件解码过于费时"},
        {"1024 px square, 400 Huffman-coded scans", ManyScansJpeg(1024, 1024, 400, true), nullptr},
        {"the same arithmetic-coded", ArithmeticScansJpeg(1024, 1024, 400),
         "1024 × 1024 像素的 JPEG 图片扫描超过 345 遍，5 KB 的文件解码过于费时"},
        {"the same Huffman-coded with a restart at every block", ManyScansJpeg(1024, 1024, 400, true, 1),
         "1024 × 1024 像素的 JPEG 图片扫描超过 268 遍，8 KB 的文件解码过于费时"},
        {"the same Huffman-coded with a restart at every eighth block", ManyScansJpeg(1024, 1024, 400, true, 8),
         nullptr},
        {"64 px square, 2,000 scans", ManyScansJpeg(64, 64, 2000, true), nullptr},
        // A tiny file has room for what a picture of its bytes can be.
        {"a hundred bytes claiming 11,585 × 10,296 px in three components, arithmetic-coded",
         testsupport::TinyArithmeticJpeg(11585, 10296, 3), "11585 × 10296 像素的 JPEG 图片，1 KB 的文件解码过于费时"},
        {"a flat picture of a megapixel, progressive", FlatProgressive(1024, 1024), nullptr},
        {"a flat picture of 2,048 px square, progressive", FlatProgressive(2048, 2048), nullptr},
        {"2,048 px square of ten scans in a few hundred bytes", ManyScansJpeg(2048, 2048, 10, false),
         "2048 × 2048 像素、分多遍扫描的 JPEG 图片，1 KB 的文件解码过于费时"},
        {"a progressive photograph of 6 megapixels", photo.SaveToBytes(), nullptr},
        {"a progressive photograph of 24 megapixels", photo24, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGImage jpeg;
        try {
            jpeg.LoadFromBytes(c.file);
            if (c.message != nullptr)
                ADD_FAILURE() << "loaded, where the user should read: " << c.message;
            EXPECT_FALSE(jpeg.Empty());
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message != nullptr ? c.message : "(loads)"));
            EXPECT_TRUE(jpeg.Empty());
        }
    }
    TJPEGImage loaded;
    loaded.LoadFromBytes(photo.SaveToBytes());
    const QImage decoded = loaded.ToImage();
    ASSERT_EQ(decoded.size(), large.size());
    for (const QPoint at : {QPoint(0, 0), QPoint(1500, 1000), QPoint(2999, 1999)})
        EXPECT_NEAR(qGreen(decoded.pixel(at)), qGreen(large.pixel(at)), 12) << at.x() << ", " << at.y();
}

// An ordinary 2,048 px photograph of smooth ramps in about 70 KB, baseline:
// of all honest files the fewest bytes for its blocks.
QByteArray SmoothPhoto()
{
    QImage image(2048, 2048, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x / 32, y / 32, 128));
    TJPEGImage jpeg;
    jpeg.SetImage(image);
    return jpeg.SaveToBytes();
}

// The pictures of one load (a template's, a prepared report's, a preview's
// drawing) decode within one budget: many files, each claiming far more
// pixels than its bytes and within its own allowance, are refused once they
// have used it up, saying so, however many they are, while ordinary
// photographs after them, which bring more than they take, all load, and so
// does each file outside it. A build reads its pictures by their names.
TEST(JpegImage, PicturesOfOneLoadShareOneDecodingBudget)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray photo = SmoothPhoto();
    ASSERT_LT(photo.size(), 72 * 1024) << "the fewest bytes the usual tables code its blocks in";
    const QString spent = QStringLiteral("像素的 JPEG 图片未解码：同一次载入的 JPEG 图片解码已用完限定的工作量");
    const struct {
        const char* name;
        std::function<QByteArray(int)> file;
        int files;
        // Of them, the most a load decodes before the rest are refused: as
        // many as the budget's base pays for.
        int mostLoaded;
        bool byName;
    } loads[] = {
        {"4 KB files of 11,585 × 10,296 px in three components, arithmetic-coded",
         [](int i) { return testsupport::TinyArithmeticJpeg(11585 - i, 10296, 3, 4096); }, 200, 3, false},
        {"8 KB files of the same", [](int i) { return testsupport::TinyArithmeticJpeg(11585 - i, 10296, 3, 8192); },
         200, 3, false},
        {"4 KB files of 11,585 px square, grey, whose Huffman-coded scan runs out",
         [](int i) {
             return testsupport::GreyBaselineJpegHead(11585 - i, 11585) + QByteArray(4000, '\0')
                    + QByteArray("\xFF\xD9", 2);
         },
         200, 13, false},
        {"4 KB arithmetic-coded files read by their names",
         [](int i) { return testsupport::TinyArithmeticJpeg(11000 - i, 10296, 3, 4096); }, 100, 3, true},
    };
    int photographs = 0;
    for (const auto& load : loads) {
        SCOPED_TRACE(load.name);
        int loaded = 0;
        QStringList refusals;
        {
            const TJpegDecodeBudget budget;
            for (int i = 0; i < load.files; ++i) {
                TJPEGImage jpeg;
                try {
                    // A load within a load draws from the same budget.
                    const TJpegDecodeBudget inner;
                    if (load.byName) {
                        const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(i));
                        QFile file(path);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(load.file(i)) > 0);
                        file.close();
                        jpeg.LoadFile(path);
                    } else {
                        jpeg.LoadFromBytes(load.file(i));
                    }
                    ++loaded;
                } catch (const EInvalidGraphic& e) {
                    refusals.append(e.Message());
                }
            }
            for (int i = 0; i < 20; ++i) {
                TJPEGImage ordinary;
                try {
                    ordinary.LoadFromBytes(testsupport::NumberedJpeg(photo, photographs++));
                } catch (const EInvalidGraphic& e) {
                    ADD_FAILURE() << "a photograph refused: " << e.Message().toStdString();
                }
            }
        }
        EXPECT_LE(loaded, load.mostLoaded);
        for (const QString& refusal : std::as_const(refusals))
            EXPECT_TRUE(refusal.endsWith(spent)) << refusal.toStdString();
        TJPEGImage alone;
        alone.LoadFromBytes(load.file(load.files - 1));
        EXPECT_FALSE(alone.Empty()) << "the last file loads outside the load";
    }
}

// A file that reaches a decode for drawing unchecked is bounded there the
// same: the picture shows the reason in place of its pixels.
TEST(JpegImage, DecodesForDrawingRefuseCostlyFiles)
{
    const struct {
        const char* name;
        QByteArray file;
        int side;
    } cases[] = {
        {"coefficients", testsupport::ZeroProgressiveJpeg(11585, 11585, 4), 11585},
        {"scans", testsupport::ManyScansJpeg(8192, 8192, 200, false), 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEncodedPixels pixels;
        pixels.Take(c.file, TPixelCoding::pcJpeg, c.side, c.side, false);
        const std::shared_ptr<const QImage> shown = pixels.Decoded(250, 250);
        ASSERT_FALSE(shown->isNull());
        EXPECT_EQ(shown->pixel(0, 0), BadPictureColor);
    }
}

// A picture too large to be drawn whole (its scans, progressive, are walked
// whatever the size it is drawn at) is decoded once: the decode that checks
// it at its load is the one every drawing into a box up to an eighth of its
// size takes, whole or in part, and so do the copies loaded again from its
// bytes, as a preview loads those of its pages.
TEST(JpegImage, ALargePicturesLoadCheckIsTheDecodeItsDrawingsTake)
{
    // A size of its own, so that no earlier load of the process knows it.
    const QByteArray file = testsupport::ZeroProgressiveJpeg(5007, 5000, 1);
    const qint64 before = JpegDecodesMade();
    TJPEGImage loaded;
    loaded.LoadFromBytes(file);
    EXPECT_EQ(JpegDecodesMade() - before, 1) << "the load's check";
    TBitmap screen;
    screen.SetSize(400, 300);
    const struct {
        const char* name;
        bool copy;
        TRect box;
    } drawings[] = {
        {"whole, into 190 × 150 px", false, TRect{10, 10, 200, 160}},
        {"partly outside the canvas", false, TRect{-100, -80, 300, 250}},
        {"a copy loaded again, whole", true, TRect{10, 10, 200, 160}},
        {"a copy loaded again, partly outside the canvas", true, TRect{250, 200, 600, 500}},
    };
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.name);
        TJPEGImage copy;
        if (d.copy)
            copy.LoadFromBytes(file);
        (d.copy ? copy : loaded).Draw(*screen.Canvas(), d.box);
        EXPECT_EQ(JpegDecodesMade() - before, 1);
    }
    // An all-zero picture is mid-grey where it was drawn.
    EXPECT_NEAR(qGreen(screen.ToImage().pixel(100, 100)), 128, 2);
}

// Run by ALoadHoldsWhatTheFileJustifies only: loads the file the parent
// names, or for the reference an ordinary small one.
TEST(JpegImage, DISABLED_LoadChild)
{
    const QString which = qEnvironmentVariable("KELVORA_JPEG_CASE");
    const bool refused = which == u"refused";
    QByteArray file;
    if (refused)
        file = testsupport::ZeroProgressiveJpeg(11585, 11585, 4);
    else if (which == u"floor")
        file = testsupport::ZeroProgressiveJpeg(12288, 8192, 1, 400'000);
    else if (which == u"due")
        file = testsupport::ZeroProgressiveJpeg(11585, 11585, 1, 8'398'404);
    else
        file = testsupport::ZeroProgressiveJpeg(64, 64, 4);
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(file);
        EXPECT_FALSE(refused) << "loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_TRUE(refused) << e.Message().toStdString();
    }
    testsupport::WritePeakMemory(QDir(qEnvironmentVariable("KELVORA_CHILD_DIR")));
}

// The coefficients a progressive file's load holds stay within what its
// bytes justify: a 1 MB CMYK file of 11,585 px square costs nothing beyond
// being refused (1 GB before), one of 400 KB at the floor holds 192 MiB, one of
// 8 MB its 257 MiB.
TEST(JpegImage, ALoadHoldsWhatTheFileJustifies)
{
    const auto peak = [](const char* which) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("KELVORA_JPEG_CASE"), QLatin1String(which));
        const testsupport::ChildRun child =
            testsupport::RunTestInChild(QStringLiteral("JpegImage.DISABLED_LoadChild"), env, QString());
        EXPECT_TRUE(child.finished) << which << ": " << child.output.right(3000).toStdString();
        return child.peakMiB;
    };
    const double reference = peak("reference");
    const struct {
        const char* which;
        // The coefficients held and the file's bytes, in MiB.
        double allowanceMiB;
    } cases[] = {{"refused", 1}, {"floor", 192}, {"due", 257 + 16}};
    for (const auto& c : cases)
        EXPECT_LT(peak(c.which), reference + testsupport::ChildBoundMiB(c.allowanceMiB, 16))
            << c.which << ": an ordinary file's load peaks at " << reference << " MiB";
}

} // namespace
