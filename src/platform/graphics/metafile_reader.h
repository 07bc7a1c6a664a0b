#pragma once

#include "platform/graphics/canvas_records.h"
#include "platform/graphics/metafile_format.h"

// Turns the records of an EMF or WMF file into canvas records: map modes,
// window and viewport, world transforms, saved device states, the object
// table, clipping, paths, text, poly-shapes, arcs and bitmaps are resolved
// here, so players and writers see plain operations with their state.
//
// Bad data ends the reading at the record that holds it, keeping what came
// before; comment records (and any EMF+ records inside them) and records
// this reader does not know are skipped.
namespace platform::metafile {

// Pixels the gradient fills of one file are shaded into, all shapes
// together: more than a full A4 page's background at the picture's 96 dpi
// (4 MiB at 32 bits). A shape beyond what is left is shaded coarser and
// drawn stretched over its box, which a smooth gradient hardly shows, so
// the work follows the file's records rather than the sizes they claim.
inline constexpr qint64 MaxGradientShadingPixels = qint64(1) << 20;
// Each shape is still shaded at this many pixels when the file's share is
// spent, so every shape draws; a shape takes 8 bytes of its record at least.
inline constexpr qint64 MinGradientShapePixels = 64 * 64;

// The drawing of a parsed file, sized to its picture size (or, when the file
// does not give one, to what it draws).
TDrawing ReadDrawing(const QByteArray& bytes, const TParsedMetafile& parsed);

// Old-style metafile bits: a mapping mode, an x and a y extent (16 bits each,
// then a reserved word) followed by the records of a plain WMF. For the
// isotropic and anisotropic modes the extents are the suggested size in
// 0.01 mm; for the fixed modes they are the size in the mode's units.
// Raises EInvalidGraphic when the bytes after the header are no WMF.
TDrawing ReadMetafileBits(const QByteArray& payload);

} // namespace platform::metafile
