#pragma once

#include <QImage>

// What a drawn object shows, counted by colour: the red of a message, and
// the dark pixels of a symbol (red left out).
namespace pixelcounts {

inline int RedPixels(const QImage& image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
    return red;
}

inline int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 && (image.pixel(x, y) & 0xFFFFFF) != 0xFF0000 ? 1 : 0;
    return dark;
}

} // namespace pixelcounts
