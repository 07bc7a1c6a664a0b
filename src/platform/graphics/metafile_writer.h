#pragma once

#include "platform/graphics/canvas_records.h"

#include <QByteArray>
#include <QString>

// Writes a recorded drawing as an EMF or a placeable WMF file. The output
// depends only on the drawing, so the same drawing always gives the same bytes.
//
// EMF keeps each record's transform (as a world transform), its clip, wide
// text with its advances and the template's font names; images become
// 24-bit (or, with transparency, 32-bit) DIB stretches. WMF has no world
// transforms, beziers, paths or wide text: points are mapped into picture
// pixels, shapes under a rotation become polygons, beziers and paths are
// flattened, clips become their bounding boxes, and text is written 8-bit in
// the code page of the font's character set, its advances per byte.
namespace platform::metafile {

QByteArray WriteEmf(const TDrawing& drawing, const QString& description = QString());
QByteArray WriteWmf(const TDrawing& drawing);

} // namespace platform::metafile
