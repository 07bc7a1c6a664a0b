/*
 * Exercises image lists on small bitmaps made in memory: how a strip is cut into images, which
 * pixels are left out, how images are drawn, moved and overlaid, and who hears of it. Results are
 * read back pixel by pixel. Those read from a bitmap get their alpha bits forced on before
 * comparing, so only the colour counts there, while the list's own images are also checked for
 * alpha. Change links count their calls, so a test's expected count depends on every change made
 * before it. The drag test follows one list through its states, and its calls must keep their
 * order.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/exceptions.h"
#include "platform/widgets/image_list.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// The caller owns the bitmap and must keep it alive for as long as it uses a reference or pointer
// to it.
std::unique_ptr<TBitmap> Filled(int width, int height, QColor fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

// White gives 765 / 9 = 85, so 235. The rows 4 and 5 sit on either side of the rounding: 0.44 goes
// down to 150, 0.56 up to 151. The rule is checked on an image, which returns a new one, and on a
// bitmap changed in place.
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

// The strip is 32 wide and the list's images 16, so it yields two. The pixel set at x 20 becomes x
// 4 of image 1.
TEST(ImageList, MaskedImagesLeaveTheLowerLeftColourOut)
{
    const auto stripBitmap = Filled(32, 16, QColor(0, 128, 128));
    TBitmap& strip = *stripBitmap;
    QImage pixels = strip.ToImage();
    pixels.setPixel(3, 3, qRgb(200, 0, 0));
    pixels.setPixel(20, 5, qRgb(0, 0, 200));
    strip.SetImage(pixels);

    TImageList list(nullptr);
    // AddMasked returns the index of the first image it added, not how many there were.
    EXPECT_EQ(list.AddMasked(&strip, clDefault), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(qAlpha(list.Image(0).pixel(0, 0)), 0);
    EXPECT_EQ(list.Image(0).pixel(3, 3), qRgb(200, 0, 0));
    EXPECT_EQ(list.Image(1).pixel(4, 5), qRgb(0, 0, 200));

    // Drawn disabled, the image is greyed and the left-out colour stays the background.
    const auto target = Filled(20, 20, Qt::white);
    // Image 0 is drawn at 2, 2, so its red pixel at 3, 3 lands on 5, 5 and turns into round(200 /
    // 9) + 150 = 172.
    list.Draw(*target->Canvas(), 2, 2, 0, false);
    // Drawn over the same place, image 1 leaves the grey pixel standing because its own background
    // is left out.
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

// White in the mask leaves a pixel out, black keeps it.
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
    // Images of the old width cannot stay in a list of another width, so the change empties it.
    list.SetWidth(24);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImageList, ChangeLinksHearOfEveryChangeWhileBothLive)
{
    const auto image = Filled(16, 16, Qt::red);
    int heard = 0;
    auto list = std::make_unique<TImageList>(nullptr);
    TChangeLink link;
    link.OnChange = [&](TObject*) { ++heard; };
    list->RegisterChanges(&link);
    list->AddMasked(image.get(), clDefault);
    list->Add(image.get(), nullptr);
    list->Delete(0);
    list->SetWidth(24);
    // One call each for AddMasked, Add, Delete and SetWidth.
    EXPECT_EQ(heard, 4);
    {
        // A link freed first leaves the list.
        TChangeLink shortLived;
        // Adding 100 would show at once in the count of 5 below if the list still called this link
        // after its end.
        shortLived.OnChange = [&](TObject*) { heard += 100; };
        list->RegisterChanges(&shortLived);
    }
    // The list is already empty after SetWidth, yet Clear still tells the link.
    list->Clear();
    EXPECT_EQ(heard, 5);
    // A list freed first lets its link go.
    list.reset();
    EXPECT_EQ(link.Sender(), nullptr);
}

// Images go in, out and around by index; overlays draw one image over
// another; every change reaches the registered links.
TEST(ImageList, ImagesAreInsertedReplacedMovedAndOverlaid)
{
    TCustomImageList list(nullptr, 4, 4);
    TChangeLink link;
    int changes = 0;
    link.OnChange = [&changes](TObject*) { ++changes; };
    list.RegisterChanges(&link);
    EXPECT_EQ(link.Sender(), &list);
    const auto red = Filled(8, 4, Qt::red);
    const auto blue = Filled(4, 4, Qt::blue);
    // The red strip is 8 wide, so it gives two images of 4. The order then goes red, red; red,
    // blue, red after Insert; red, red, blue after Move; blue, red, blue after ReplaceMasked.
    EXPECT_EQ(list.AddMasked(red.get(), clNone), 0);
    list.Insert(1, blue.get(), nullptr);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Image(1).pixel(0, 0), qRgb(0, 0, 255));
    list.Move(1, 2);
    EXPECT_EQ(list.Image(2).pixel(0, 0), qRgb(0, 0, 255));
    list.ReplaceMasked(0, blue.get(), clNone);
    EXPECT_EQ(list.Image(0).pixel(0, 0), qRgb(0, 0, 255));
    // Three images are there, so 3 is no image to replace and 5 lies past the end for inserting.
    // Neither refused call reaches the link: the count stays at the four changes before.
    EXPECT_THROW(list.Replace(3, blue.get(), nullptr), EInvalidOperation);
    EXPECT_THROW(list.Insert(5, blue.get(), nullptr), EInvalidOperation);
    EXPECT_EQ(changes, 4);

    // Overlay 0 is the red image drawn over the blue one, where red is not
    // left out.
    QImage dot(4, 4, QImage::Format_RGB32);
    // With white left out, only the red pixel at 1, 1 remains of this image.
    dot.fill(Qt::white);
    dot.setPixel(1, 1, qRgb(255, 0, 0));
    TBitmap dotted;
    dotted.SetImage(dot);
    const int overlay = list.AddMasked(&dotted, clWhite);
    EXPECT_TRUE(list.Overlay(overlay, 0));
    // Refused because of the slot, 4; the next call because there is no image 9.
    EXPECT_FALSE(list.Overlay(overlay, 4));
    EXPECT_FALSE(list.Overlay(9, 1));
    TBitmap target;
    target.SetSize(4, 4);
    list.DrawOverlay(*target.Canvas(), 0, 0, 0, 0);
    EXPECT_EQ(target.ToImage().pixel(1, 1) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(target.ToImage().pixel(2, 2) | 0xFF000000u, qRgb(0, 0, 255));

    TIcon icon;
    list.GetIcon(1, &icon);
    EXPECT_EQ(icon.Width(), 4);
    EXPECT_EQ(list.AddIcon(&icon), 4);
    TCustomImageList copy(nullptr);
    copy.Assign(&list);
    EXPECT_EQ(copy.Count(), 5);
    EXPECT_EQ(copy.Width(), 4);

    list.UnRegisterChanges(&link);
    EXPECT_EQ(link.Sender(), nullptr);
    list.Clear();
    // The dotted image and the icon add two to the earlier four; the Clear after the link was
    // taken out adds none.
    EXPECT_EQ(changes, 6);
    {
        TChangeLink gone;
        list.RegisterChanges(&gone);
    }
    // Must not reach the link that ended with the block above.
    list.Clear();
}

// A drag image list keeps where its drag image is and whether it shows.
TEST(ImageList, DragImagesFollowTheirState)
{
    TImageList list(nullptr, 4, 4);
    // An empty list has nothing to drag, so both calls are refused.
    EXPECT_FALSE(list.BeginDrag(1, 1));
    EXPECT_FALSE(list.SetDragImage(0, 1, 1));
    list.AddMasked(Filled(4, 4, Qt::green).get(), clNone);
    EXPECT_TRUE(list.SetDragImage(0, 2, 3));
    EXPECT_EQ(list.GetHotSpot(), (TPoint{2, 3}));
    EXPECT_TRUE(list.BeginDrag(10, 20));
    // A second drag cannot begin before the first has ended.
    EXPECT_FALSE(list.BeginDrag(10, 20));
    EXPECT_TRUE(list.Dragging());
    EXPECT_TRUE(list.DragImageShown());
    EXPECT_TRUE(list.DragMove(30, 40));
    EXPECT_EQ(list.DragPosition(), (TPoint{30, 40}));
    // Unlocking hides the drag image without ending the drag, and locking shows it again, so
    // EndDrag still succeeds.
    list.DragUnlock();
    EXPECT_FALSE(list.DragImageShown());
    EXPECT_TRUE(list.DragLock(5, 6));
    EXPECT_TRUE(list.DragImageShown());
    EXPECT_TRUE(list.EndDrag());
    EXPECT_FALSE(list.Dragging());
    EXPECT_FALSE(list.EndDrag());
    EXPECT_FALSE(list.DragMove(1, 1));
}

} // namespace
