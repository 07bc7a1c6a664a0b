// Bitmaps: every pixel format written by our BMP writer and read back by Qt
// and by our reader, rows through ScanLine, the transparent colour, the
// conversion to monochrome, files held once and shared by copies, and
// damaged files.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace platform;

namespace {

struct TFormatCase {
    TPixelFormat Format;
    int Bits;
    std::vector<TColor> Colors; // exactly representable in the format
};

const TFormatCase kFormats[] = {
    {TPixelFormat::pf1bit, 1, {clBlack, clWhite, clWhite, clBlack}},
    {TPixelFormat::pf4bit, 4, {clRed, clNavy, clYellow, clSilver}},
    {TPixelFormat::pf8bit, 8, {clRed, RGB(51, 102, 153), RGB(204, 0, 255), clGray}},
    {TPixelFormat::pf15bit, 16, {RGB(8, 16, 248), RGB(255, 255, 255), RGB(0, 0, 0), RGB(132, 66, 33)}},
    {TPixelFormat::pf16bit, 16, {RGB(8, 4, 248), RGB(255, 255, 255), RGB(0, 0, 0), RGB(132, 65, 33)}},
    {TPixelFormat::pf24bit, 24, {RGB(1, 2, 3), RGB(250, 128, 7), clWhite, clBlack}},
    {TPixelFormat::pf32bit, 32, {RGB(1, 2, 3), RGB(250, 128, 7), clWhite, clBlack}},
};

TEST(BitmapFormats, EveryFormatWritesABmpQtReadsBack)
{
    for (const TFormatCase& c : kFormats) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(c.Format);
        bitmap.SetSize(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                bitmap.Canvas()->SetPixel(x, y, c.Colors[size_t((x + y) % 4)]);
        const QByteArray bmp = bitmap.SaveToBytes();
        EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), c.Bits) << c.Bits;
        const QImage read = QImage::fromData(bmp, "BMP");
        ASSERT_FALSE(read.isNull()) << c.Bits;
        ASSERT_EQ(read.size(), QSize(5, 3));
        // 16-bit files: readers differ in how they widen 5 bits to 8, so the top bits count.
        const TColor mask = c.Bits == 16 ? 0xF8F8F8 : 0xFFFFFF;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(RgbToColor(read.pixel(x, y)) & mask, c.Colors[size_t((x + y) % 4)] & mask)
                    << "format bits " << c.Bits << " at " << x << "," << y;

        TBitmap again;
        again.LoadFromBytes(bmp);
        EXPECT_EQ(again.PixelFormat(), c.Format) << c.Bits;
        EXPECT_EQ(again.Canvas()->Pixel(4, 2), c.Colors[size_t((4 + 2) % 4)]) << c.Bits;
        EXPECT_EQ(again.SaveToBytes(), bmp) << c.Bits;
    }
}

TEST(BitmapFormats, ScanLinesUseTheFormatsLayout)
{
    TBitmap rgb;
    rgb.SetPixelFormat(TPixelFormat::pf24bit);
    rgb.SetSize(2, 2);
    rgb.Canvas()->SetPixel(1, 0, RGB(10, 20, 30));
    const quint8* row = rgb.ScanLine(0);
    EXPECT_EQ(row[3], 30); // blue first
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);
    rgb.ScanLine(1)[0] = 200; // blue of (0, 1)
    EXPECT_EQ(rgb.Canvas()->Pixel(0, 1), RGB(255, 255, 200));
    EXPECT_EQ(rgb.BytesPerLine(), 8);

    TBitmap indexed;
    indexed.SetPixelFormat(TPixelFormat::pf8bit);
    indexed.SetSize(3, 1);
    indexed.ScanLine(0)[2] = 9; // palette entry 9 is red
    EXPECT_EQ(indexed.Canvas()->Pixel(2, 0), clRed);
    EXPECT_THROW(indexed.ScanLine(1), ERangeError);
    EXPECT_THROW(indexed.ScanLine(-1), ERangeError);
}

TEST(BitmapFormats, MonochromeConversionKeepsTheBackgroundColourWhite)
{
    TBitmap bitmap;
    bitmap.SetSize(3, 1);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.SetPixel(0, 0, clRed);
    canvas.SetPixel(1, 0, clYellow);
    canvas.SetPixel(2, 0, clWhite);
    canvas.SetBackgroundColor(clRed);
    bitmap.SetMonochrome(true);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(bitmap.Canvas()->Pixel(0, 0), clWhite);
    EXPECT_EQ(bitmap.Canvas()->Pixel(1, 0), clBlack);
    EXPECT_EQ(bitmap.Canvas()->Pixel(2, 0), clBlack);
}

TEST(BitmapTransparency, AutomaticIsTheLowerLeftPixel)
{
    TBitmap bitmap;
    bitmap.SetSize(3, 3);
    bitmap.Canvas()->SetPixel(0, 2, clLime);
    EXPECT_EQ(bitmap.TransparentColor(), clLime);
    bitmap.SetTransparentColor(clRed);
    EXPECT_EQ(bitmap.TransparentMode(), TTransparentMode::tmFixed);
    EXPECT_EQ(bitmap.TransparentColor(), clRed);
    bitmap.SetTransparentMode(TTransparentMode::tmAuto);
    EXPECT_EQ(bitmap.TransparentColor(), clLime);

    bitmap.SetTransparent(true);
    TBitmap target;
    target.SetSize(3, 3);
    target.Canvas()->Brush()->SetColor(clNavy);
    target.Canvas()->FillRect(Rect(0, 0, 3, 3));
    target.Canvas()->Draw(0, 0, &bitmap);
    EXPECT_EQ(target.Canvas()->Pixel(0, 2), clNavy);
    EXPECT_EQ(target.Canvas()->Pixel(1, 1), clWhite);
}

// A BMP file of a 40-byte header, its rows as given (height < 0: top row
// first).
QByteArray BmpFile(int width, int height, int bits, const QByteArray& rows)
{
    QByteArray file(54, '\0');
    char* d = file.data();
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + rows.size()), d + 2);
    qToLittleEndian<quint32>(54, d + 10);
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(width, d + 18);
    qToLittleEndian<qint32>(height, d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(quint16(bits), d + 28);
    return file + rows;
}

TEST(BitmapFiles, AFileIsHeldOnceAndSharedByCopies)
{
    struct TCase {
        const char* Name;
        QByteArray File;
        QRgb TopLeft, BottomRight;
    };
    const TCase cases[] = {
        // Bottom row first, each row padded to 4 bytes.
        {"24-bit, bottom up", BmpFile(2, 2, 24, QByteArray::fromHex("0000ff 00ff00 0000 ff0000 102030 0000")),
         qRgb(0, 0, 255), qRgb(0, 255, 0)},
        {"32-bit, top down, no alpha", BmpFile(2, -2, 32, QByteArray::fromHex("0000ff00 00ff0000 ff000000 10203000")),
         qRgb(255, 0, 0), qRgb(48, 32, 16)},
        {"32-bit, alpha", BmpFile(2, -2, 32, QByteArray::fromHex("0000ff80 00ff00ff ff0000ff 102030ff")),
         qRgba(255, 0, 0, 0x80), qRgb(48, 32, 16)},
    };
    for (const TCase& c : cases) {
        TBitmap bitmap;
        bitmap.LoadFromBytes(c.File);
        const QImage pixels = bitmap.ToImage();
        EXPECT_EQ(pixels.pixel(0, 0), c.TopLeft) << c.Name;
        EXPECT_EQ(pixels.pixel(1, 1), c.BottomRight) << c.Name;
        // The bytes read are the bytes kept and saved, not copies of them.
        EXPECT_EQ(bitmap.SaveToBytes().constData(), c.File.constData()) << c.Name;

        TBitmap copy;
        copy.Assign(&bitmap);
        EXPECT_EQ(copy.ToImage().constBits(), pixels.constBits()) << c.Name;
        EXPECT_EQ(copy.SaveToBytes().constData(), c.File.constData()) << c.Name;
        // Either changed, the other keeps its pixels and its file.
        copy.Canvas()->SetPixel(0, 0, clBlue);
        EXPECT_EQ(bitmap.ToImage().pixel(0, 0), c.TopLeft) << c.Name;
        EXPECT_EQ(bitmap.SaveToBytes(), c.File) << c.Name;
        EXPECT_EQ(copy.Canvas()->Pixel(0, 0), clBlue) << c.Name;
    }
}

TEST(BitmapFiles, TwentyFourBitRowsOfEveryWidthKeepEachPixel)
{
    // Rows are read several pixels at a time: every pixel of rows of each
    // width from one to past two such steps, and of the row below, is its own.
    for (int width = 1; width <= 10; ++width) {
        const int stride = (width * 3 + 3) / 4 * 4;
        QByteArray rows(stride * 2, '\0');
        for (int y = 0; y < 2; ++y)
            for (int i = 0; i < width * 3; ++i)
                rows[y * stride + i] = char(1 + y * 100 + i);
        TBitmap bitmap;
        bitmap.LoadFromBytes(BmpFile(width, -2, 24, rows));
        const QImage pixels = bitmap.ToImage();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) {
                const int b = 1 + y * 100 + 3 * x;
                EXPECT_EQ(pixels.pixel(x, y), qRgb(b + 2, b + 1, b)) << width << " px wide, at " << x << ", " << y;
            }
    }
}

TEST(BitmapFiles, DamagedFilesRaiseTheGraphicError)
{
    TBitmap good;
    good.SetPixelFormat(TPixelFormat::pf8bit);
    good.SetSize(4, 4);
    const QByteArray bmp = good.SaveToBytes();
    auto patched = [&](int at, QByteArray bytes) {
        QByteArray b = bmp;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("BM"),
        bmp.left(bmp.size() - 1), // cut-off pixel rows
        patched(28, QByteArray("\x07\x00", 2)), // 7 bits per pixel
        patched(14, QByteArray("\x99\x00\x00\x00", 4)), // unknown header size
        patched(18, QByteArray("\x00\x00\x00\x00", 4)), // zero width
        patched(10, QByteArray("\xFF\xFF\xFF\x7F", 4)), // pixels beyond the end
        patched(22, QByteArray("\x00\x00\x00\x80", 4)), // height -2^31
    };
    for (const QByteArray& file : cases) {
        TBitmap bitmap;
        EXPECT_THROW(bitmap.LoadFromBytes(file), EInvalidGraphic) << file.toHex().left(80).toStdString();
    }
}

} // namespace
