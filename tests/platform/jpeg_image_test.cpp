// JPEG pictures through libjpeg: loaded files kept byte for byte, encoding
// with quality, greyscale and progressive settings, and damaged data.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/raster_images.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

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

} // namespace
