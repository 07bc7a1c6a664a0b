/*
 * Draws a graphic into a box on a canvas, choosing a path by target and by kind of graphic.
 * RMStretchDrawGraphic lets the canvas stretch the graphic itself on screen, and also in print for
 * metafiles and icons. Other printed graphics go out as bitmaps: those that are not bitmaps yet
 * are rasterized first, at a quarter of the size if that fails, and through a memory canvas as the
 * last resort. Two small marks for a QPainter complete the set.
 */
#include "zivurozuzidev/core/engine/graphic_drawing.h"

#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/raster_images.h"
#include "platform/graphics/stretch_draw.h"

#include <QPainter>
#include <memory>

namespace zivurozuzidev {

namespace {

bool IsMetafileOrIcon(const platform::TGraphic& graphic)
{
    return dynamic_cast<const platform::TMetafile*>(&graphic) != nullptr
        || dynamic_cast<const platform::TIcon*>(&graphic) != nullptr;
}

void DirectDraw(platform::TCanvas& canvas, const platform::TRect& r, const platform::TGraphic& graphic,
                bool transparent)
{
    // ANDing with white leaves the target's pixel unchanged, so the white parts of a transparent
    // picture show what lies beneath, while black stays black.
    canvas.SetCopyMode(transparent ? platform::cmSrcAnd : platform::cmSrcCopy);
    canvas.StretchDraw(r, &graphic);
}

void DrawAsDIB(platform::TCanvas& canvas, const platform::TRect& r, const platform::TBitmap& bitmap, bool transparent)
{
    if (transparent) {
        canvas.SetCopyMode(platform::cmSrcAnd);
        RMDrawBitmapOnDevice(canvas, r, bitmap, platform::cmSrcCopy);
    } else {
        canvas.SetCopyMode(platform::cmSrcCopy);
        RMDrawBitmapAsDIB(canvas, r, bitmap, platform::cmSrcCopy);
    }
}

// The graphic drawn at drawAt on a new bitmap of the given size; nullptr
// when it cannot be (too large, or the graphic cannot draw).
std::unique_ptr<platform::TBitmap> Rasterize(const platform::TGraphic& graphic, int width, int height,
                                             const platform::TRect& drawAt)
{
    // Both a platform error and a lack of memory become nullptr, which lets the caller retry with
    // a smaller bitmap; other exceptions pass through.
    try {
        auto bitmap = std::make_unique<platform::TBitmap>();
        bitmap->SetSize(width, height);
        graphic.Draw(*bitmap->Canvas(), drawAt);
        return bitmap;
    } catch (const platform::Exception&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

// The size is kept to at least 1 by 1 because a QImage without area is null and cannot be drawn
// on. The white fill replaces uninitialized pixels and leaves untouched areas without effect when
// the image is later combined by cmSrcAnd. Taking the reference's DPI lets drawing code measure as
// it would there.
TRMDeviceCompatibleCanvas::TRMDeviceCompatibleCanvas(const platform::TCanvas& reference, int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32)
{
    image_.fill(Qt::white);
    SetImageDevice(&image_);
    SetDpi(reference.DpiX(), reference.DpiY());
}

TRMDeviceCompatibleCanvas::~TRMDeviceCompatibleCanvas()
{
    // The body runs before the members are destroyed, so the canvas lets go of image_ while it
    // still exists.
    ReleaseDevice();
}

void TRMDeviceCompatibleCanvas::RenderToDevice(platform::TCanvas& target, const platform::TRect& dest,
                                               platform::TCopyMode copyMode)
{
    // Copies pixel for pixel from the image's top left corner, without scaling, so dest should
    // have the size the canvas was created with.
    target.BitBlt(dest.Left, dest.Top, image_, platform::TRect{0, 0, dest.Width(), dest.Height()}, copyMode);
}

void RMDrawBitmapAsDIB(platform::TCanvas& canvas, const platform::TRect& r, const platform::TBitmap& bitmap,
                       platform::TCopyMode rop)
{
    canvas.SetStretchMode(platform::TStretchMode::COLORONCOLOR);
    // A copy, so that PixelsShown can adjust the box without changing the caller's; the whole
    // returned image is then stretched over dest. A null image draws nothing.
    platform::TRect dest = r;
    const QImage pixels = bitmap.PixelsShown(canvas, dest);
    if (!pixels.isNull())
        canvas.StretchBlt(dest, pixels, platform::TRect{0, 0, pixels.width(), pixels.height()}, rop);
}

void RMDrawTransparentBitmap(platform::TCanvas& canvas, const platform::TRect& r, const platform::TBitmap& bitmap)
{
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    platform::TRect dest = r;
    const QImage pixels = bitmap.PixelsShown(canvas, dest);
    if (!pixels.isNull())
        canvas.DrawTransparent(dest, pixels, platform::clWhite);
}

void RMDrawBitmapOnDevice(platform::TCanvas& canvas, const platform::TRect& r, const platform::TBitmap& bitmap,
                          platform::TCopyMode)
{
    // White is the color left out, whatever copy mode the caller passes.
    RMDrawTransparentBitmap(canvas, r, bitmap);
}

void RMStretchDrawGraphic(platform::TCanvas& canvas, const platform::TRect& r, const platform::TGraphic& graphic,
                          bool printing, bool directDraw, bool transparent)
{
    // Neither directDraw nor transparent plays a part on this path.
    if (!printing || IsMetafileOrIcon(graphic)) {
        canvas.StretchDraw(r, &graphic);
        return;
    }
    if (const auto* bitmap = dynamic_cast<const platform::TBitmap*>(&graphic)) {
        // Only monochrome bitmaps are drawn directly; a color bitmap goes through DrawAsDIB even
        // when directDraw is set.
        if (directDraw && bitmap->Monochrome())
            DirectDraw(canvas, r, graphic, transparent);
        else
            DrawAsDIB(canvas, r, *bitmap, transparent);
        return;
    }
    if (directDraw) {
        DirectDraw(canvas, r, graphic, transparent);
        return;
    }
    // A picture larger than any ordinary one becomes a bitmap of the part
    // the canvas shows, at the box's size.
    platform::TRect dest = r;
    QSize size(graphic.Width(), graphic.Height());
    platform::TRect drawAt{0, 0, size.width(), size.height()};
    // Counts four bytes a pixel, in 64 bits because 40000 by 30000 already gives 4.8 billion.
    // ShownThroughBitmap is asked only above the limit, and when it returns false nothing is
    // drawn.
    if (qint64(size.width()) * size.height() * 4 > platform::WholePictureBytes
        && !platform::ShownThroughBitmap(canvas, r, graphic, dest, size, drawAt))
        return;
    // The second try divides the size and drawAt alike, so the picture keeps its proportions: 4000
    // by 3000 becomes 1000 by 750, a sixteenth of the memory. DrawAsDIB stretches either result
    // over dest.
    std::unique_ptr<platform::TBitmap> bitmap = Rasterize(graphic, size.width(), size.height(), drawAt);
    if (!bitmap)
        bitmap = Rasterize(graphic, size.width() / 4, size.height() / 4,
                           platform::TRect{drawAt.Left / 4, drawAt.Top / 4, drawAt.Right / 4, drawAt.Bottom / 4});
    if (bitmap) {
        DrawAsDIB(canvas, dest, *bitmap, transparent);
        return;
    }
    // Works at the size of the box instead of the picture's own. An exception from Draw is not
    // caught here and reaches the caller.
    TRMDeviceCompatibleCanvas memory(canvas, r.Width(), r.Height());
    graphic.Draw(memory, platform::TRect{0, 0, r.Width(), r.Height()});
    memory.RenderToDevice(canvas, r, transparent ? platform::cmSrcAnd : platform::cmSrcCopy);
}

void RMDrawScriptMark(QPainter& painter, int x, int y)
{
    painter.fillRect(QRect(x, y, 8, 8), QColor(255, 255, 192));
    painter.setPen(QColor(0, 0, 128));
    // An outline one pixel wide covers one pixel more than the rectangle's size, so 7 by 7 here
    // frames the 8 by 8 fill exactly. The painter should have no brush set, since drawRect would
    // fill over the background; the new pen stays set afterwards.
    painter.drawRect(QRect(x, y, 7, 7));
    painter.drawLine(x + 2, y + 2, x + 5, y + 2);
    painter.drawLine(x + 2, y + 4, x + 5, y + 4);
}

void RMDrawHighlightMark(QPainter& painter, int x, int y)
{
    painter.fillRect(QRect(x, y, 8, 8), QColor(255, 255, 0));
    painter.setPen(QColor(128, 0, 0));
    painter.drawRect(QRect(x, y, 7, 7));
    painter.drawLine(x + 4, y + 2, x + 4, y + 5);
}

} // namespace zivurozuzidev
