#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"

#include <QImage>

class QPainter;

// Pictures, bar codes and exported images drawn for the screen and for
// printers with one routine. On the screen a graphic is simply stretched into
// its box. For a printer, bitmaps go out device independent, transparent
// bitmaps through the canvas's mask (white left out), and any other raster
// graphic becomes a bitmap first, at a quarter of its size when the whole
// would be too large.
namespace zivurozuzidev {

// A memory canvas for one drawing: an image of the given size at the
// reference canvas's resolution, white to start with, copied onto a canvas
// by RenderToDevice. Palettes play no part in our images.
class TRMDeviceCompatibleCanvas : public platform::TCanvas {
public:
    TRMDeviceCompatibleCanvas(const platform::TCanvas& reference, int width, int height);
    ~TRMDeviceCompatibleCanvas() override;

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }
    // Copies the image unstretched to dest's top-left corner, cut to its size.
    void RenderToDevice(platform::TCanvas& target, const platform::TRect& dest, platform::TCopyMode copyMode);

private:
    QImage image_;
};

// The bitmap as a device-independent image, stretched colour on colour.
void RMDrawBitmapAsDIB(platform::TCanvas& canvas, const platform::TRect& r, const platform::TBitmap& bitmap,
                       platform::TCopyMode rop);
// The bitmap with its white pixels left out.
void RMDrawTransparentBitmap(platform::TCanvas& canvas, const platform::TRect& r, const platform::TBitmap& bitmap);
// Every device here composes through a mask, so this is the transparent drawing.
void RMDrawBitmapOnDevice(platform::TCanvas& canvas, const platform::TRect& r, const platform::TBitmap& bitmap,
                          platform::TCopyMode rop);
// The entry point of the views: printing is the view's IsPrinting, directDraw
// and transparent its options.
void RMStretchDrawGraphic(platform::TCanvas& canvas, const platform::TRect& r, const platform::TGraphic& graphic,
                          bool printing, bool directDraw, bool transparent);

// The designer's marks on an object, 8 pixels square at (x, y): one whose
// events run script, one whose text has a highlight condition. The page and
// the grid draw the same marks.
void RMDrawScriptMark(QPainter& painter, int x, int y);
void RMDrawHighlightMark(QPainter& painter, int x, int y);

} // namespace zivurozuzidev
