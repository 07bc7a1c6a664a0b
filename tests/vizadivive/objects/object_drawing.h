#pragma once

#include "platform/graphics/canvas.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/objects/barcode_2d.h"

#include <QImage>
#include <QRect>
#include <vector>

// Report objects and symbols drawn onto white images, for the object tests.
namespace objecttests {

// The views drawn at one scale (offset 0) on a white image of the given size.
inline QImage DrawViews(const std::vector<vizadivive::TfrxView*>& views, int width, int height, double scale = 1)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    for (vizadivive::TfrxView* view : views)
        view->Draw(&canvas, scale, scale, 0, 0);
    canvas.ReleaseDevice();
    return image;
}

// The symbol as Draw2DBarcode draws it at full size, without its caption.
inline QImage DrawSymbol(vizadivive::TfrxBarcode2DBase& symbol)
{
    symbol.SetShowText(false);
    QImage image(symbol.Width(), symbol.Height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    symbol.Draw2DBarcode(canvas, 1, 1, 0, 0);
    canvas.ReleaseDevice();
    return image;
}

// The bounding box of the pixels that are not white.
inline QRect Inked(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace objecttests
