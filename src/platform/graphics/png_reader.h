#pragma once

#include <QByteArray>
#include <QRect>
#include <QImage>
#include <QString>

// PNG files read row by row through libpng, so a picture far larger than the
// box it is drawn into is reduced while it is read and never held whole.
// Every size in the file is checked by libpng before it is used; bad data
// ends the reading with a reason in the user's language (PngFailureReason).
namespace platform {

struct TPngHeader {
    int Width = 0;
    int Height = 0;
    // Colour with alpha, grey with alpha, or a transparent colour (tRNS).
    bool Alpha = false;
};

// The header of data; false with the reason in message when data is no PNG.
bool ReadPngHeader(const QByteArray& data, TPngHeader& header, QString& message);

// The size the header of data declares, read from its bytes before libpng
// checks it against the limits; false when data starts no PNG.
bool DeclaredPngSize(const QByteArray& data, qint64& width, qint64& height);

// The side of a picture read at 1/divisor: every started block of divisor
// pixels gives one.
inline qint64 ReducedSide(qint64 length, int divisor)
{
    return (length + divisor - 1) / divisor;
}

// True when the rows of data are whole as far as can be told without
// inflating them: every chunk from the header to the last IDAT is whole with
// its checksum, and the IDATs' compressed stream is sound and holds exactly
// the rows the header declares. The rows' filter bytes and the stream's own
// checksum are left to DecodePng. False says only that the data has to be
// read through to know.
bool PngRowsLookWhole(const QByteArray& data);

// Reads the rows of data (each pass of an interlaced file). With an image
// sized ReducedSide(width, divisor) × ReducedSide(height, divisor), its
// pixels: at divisor 1 the file's own (ARGB32), above 1 each the mean of its
// block (ARGB32 premultiplied); either may be RGB32 for a file without
// alpha. With a region (in the file's pixels, inside the picture) only that
// part is decoded, into an image of ReducedSide(region's width, divisor) ×
// ReducedSide(region's height, divisor) in ARGB32 premultiplied (or RGB32),
// blocks counted from its top-left corner; a file in rows is read no further
// than the region's last row. Without an image the data is only checked.
// False with the reason in message when the data is damaged.
bool DecodePng(const QByteArray& data, int divisor, QImage* image, QString& message, const QRect& region = QRect());

} // namespace platform
