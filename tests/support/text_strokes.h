#pragma once

#include "platform/graphics/font.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

// Whether drawn text shows every stroke of its glyphs. The reference is the
// glyph outlines filled at eight times the resolution and reduced, a pixel
// counting when a quarter of it is covered; each reference pixel must have
// ink (a dark pixel) within one pixel in the drawing.
namespace testsupport {

struct TStrokeCheck {
    int References = 0; // pixels of the reference
    QStringList Missing; // "x,y" of the reference pixels without ink near them
};

// Text drawn with its cell's top left corner at origin (image pixels), in the
// font's own height, at the font's natural advances.
TStrokeCheck CheckStrokes(const QImage& drawn, QPoint origin, const platform::TFont& font, const QString& text);

// The origin within reach pixels of a guess where the reference meets the
// most ink, for text whose exact place the drawing code decides.
QPoint MatchingOrigin(const QImage& drawn, QPoint guess, int reach, const platform::TFont& font, const QString& text);

// How thick drawn text is: the middle lengths of the ink's runs along the
// rows (the widths of the vertical strokes) and down the columns (the
// heights of the horizontal ones), within the lines top to bottom
// (exclusive) of the picture.
struct TStrokeWidths {
    int Across = 0;
    int Down = 0;
};

TStrokeWidths MiddleStrokeWidths(const QImage& drawn, int top, int bottom);

} // namespace testsupport
