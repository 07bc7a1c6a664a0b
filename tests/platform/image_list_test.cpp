#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/widgets/image_list.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

std::unique_ptr<TBitmap> Filled(int width, int height, QColor fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

TEST(ImageList, GreyValuesFollowTheGreyRule)
{
    // round((R + G + B) / 9) + 150, at most 255.
    const std::pair<QRgb, int> rows[] = {
        {qRgb(0, 0, 0), 150}, {qRgb(255, 255, 255), 235}, {qRgb(90, 90, 90), 180},    {qRgb(255, 0, 0), 178},
        {qRgb(4, 0, 0), 150}, {qRgb(5, 0, 0), 151},       {qRgb(128, 128, 128), 193}, {qRgb(0, 128, 128), 178},
    };
    for (const auto& [rgb, grey] : rows) {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, rgb);
        EXPECT_EQ(GrayImage(image).pixel(0, 0), qRgb(grey, grey, grey)) << std::hex << rgb;
        TBitmap bitmap;
        bitmap.SetImage(image);
        GrayBitmap(bitmap);
        EXPECT_EQ(bitmap.ToImage().pixel(0, 0) | 0xFF000000u, qRgb(grey, grey, grey)) << std::hex << rgb;
    }
}

TEST(ImageList, MaskedImagesLeaveTheLowerLeftColourOut)
{
    const auto stripBitmap = Filled(32, 16, QColor(0, 128, 128));
    TBitmap& strip = *stripBitmap;
    QImage pixels = strip.ToImage();
    pixels.setPixel(3, 3, qRgb(200, 0, 0));
    pixels.setPixel(20, 5, qRgb(0, 0, 200));
    strip.SetImage(pixels);

    TImageList list(nullptr);
    EXPECT_EQ(list.AddMasked(&strip, clDefault), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(qAlpha(list.Image(0).pixel(0, 0)), 0);
    EXPECT_EQ(list.Image(0).pixel(3, 3), qRgb(200, 0, 0));
    EXPECT_EQ(list.Image(1).pixel(4, 5), qRgb(0, 0, 200));

    // Drawn disabled, the image is greyed and the left-out colour stays the background.
    const auto target = Filled(20, 20, Qt::white);
    list.Draw(*target->Canvas(), 2, 2, 0, false);
    list.Draw(*target->Canvas(), 2, 2, 1, true);
    const QImage drawn = target->ToImage();
    EXPECT_EQ(drawn.pixel(5, 5) | 0xFF000000u, qRgb(172, 172, 172));
    EXPECT_EQ(drawn.pixel(6, 7) | 0xFF000000u, qRgb(0, 0, 200));
    EXPECT_EQ(drawn.pixel(2, 2) | 0xFF000000u, qRgb(255, 255, 255));

    TBitmap copy;
    list.GetBitmap(1, &copy);
    EXPECT_EQ(copy.Width(), 16);
    EXPECT_EQ(copy.ToImage().pixel(4, 5) | 0xFF000000u, qRgb(0, 0, 200));
    EXPECT_THROW(list.Image(2), EInvalidOperation);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
}

TEST(ImageList, AMaskBitmapLeavesItsSetPixelsOut)
{
    const auto image = Filled(16, 16, Qt::red);
    const auto mask = Filled(16, 16, Qt::black);
    QImage m = mask->ToImage();
    m.setPixel(1, 1, qRgb(255, 255, 255));
    mask->SetImage(m);
    TImageList list(nullptr);
    list.Add(image.get(), mask.get());
    EXPECT_EQ(qAlpha(list.Image(0).pixel(1, 1)), 0);
    EXPECT_EQ(list.Image(0).pixel(2, 2), qRgb(255, 0, 0));
    list.SetWidth(24);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImageList, ChangeLinksHearOfEveryChangeWhileBothLive)
{
    const auto image = Filled(16, 16, Qt::red);
    int heard = 0;
    auto list = std::make_unique<TImageList>(nullptr);
    TChangeLink link;
    link.OnChange = [&] { ++heard; };
    list->RegisterChanges(&link);
    list->AddMasked(image.get(), clDefault);
    list->Add(image.get(), nullptr);
    list->Delete(0);
    list->SetWidth(24);
    EXPECT_EQ(heard, 4);
    {
        // A link freed first leaves the list.
        TChangeLink shortLived;
        shortLived.OnChange = [&] { heard += 100; };
        list->RegisterChanges(&shortLived);
    }
    list->Clear();
    EXPECT_EQ(heard, 5);
    // A list freed first lets its link go.
    list.reset();
    EXPECT_EQ(link.Sender(), nullptr);
}

} // namespace
