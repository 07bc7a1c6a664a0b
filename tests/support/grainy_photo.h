#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace testsupport {

// Ramps under fine noise: a picture that compresses as a photograph does,
// the same at every run.
inline QImage GrainyPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = int((noise >> 16) & 15);
            line[x] = qRgb((x * 255 / image.width() + grain) & 255, (y * 255 / image.height() + grain) & 255,
                           (128 + ((x / 9 + y / 7) % 64) + grain) & 255);
        }
    }
    return image;
}

// The same as a JPEG file, as a camera's photograph is saved (empty when the
// toolkit could not write it).
inline QByteArray GrainyPhotoJpeg(int width, int height)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    return GrainyPhoto(width, height).save(&buffer, "JPEG", 85) ? file : QByteArray();
}

} // namespace testsupport
