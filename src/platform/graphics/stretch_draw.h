#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"

// Pictures drawn stretched into a box and with a transparent colour, the
// same on screen, printer and metafile canvases. Images here are device
// independent, so the "device-independent copy" flags change nothing
// visible; transparency is the canvas's mask drawing, which gives what the
// exclusive-or, mask and exclusive-or composition gives on a screen and also
// draws correctly where no pixels can be read back (printers, metafiles).
namespace platform {

// The bitmap stretched into the box, smoothly (halftone).
void frxStretchDrawBitmap(TCanvas& canvas, const TRect& r, const TBitmap& bitmap);
// The same from a device-independent copy, as printers need.
void frxStretchDrawDIB(TCanvas& canvas, const TRect& r, const TBitmap& bitmap);
// The bitmap stretched into the box with the pixels of maskColor left out:
// black-on-white stretching for one-bit bitmaps, halftone otherwise.
void frxStretchDrawTransparent(TCanvas& canvas, const TRect& r, const TBitmap& bitmap, bool useDIB, TColor maskColor);
// What of a graphic drawn into r the canvas shows: the box it covers
// (dest, within r), the size of a bitmap that holds it (no larger than the
// graphic's own pixels of that part, nor than the box) and where the graphic
// is drawn on that bitmap for the part to fill it. False when none shows.
bool ShownThroughBitmap(const TCanvas& canvas, const TRect& r, const TGraphic& graphic, TRect& dest, QSize& size,
                        TRect& drawAt);
// Any graphic into the box: metafiles are played scaled into it; other
// graphics go through a bitmap first when forced, when drawn for a printer,
// or when transparent without being a bitmap, so their transparent colour
// can be left out; a transparent bitmap is drawn with its mask.
void frxDrawGraphic(TCanvas& canvas, const TRect& r, TGraphic& graphic, TColor transparentColor, bool transparent,
                    bool forceBitmap, bool useDIB);

} // namespace platform
