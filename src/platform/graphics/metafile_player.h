#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/canvas_records.h"

// Plays a recorded drawing through a canvas, so the canvas's pixel rules,
// fonts and substitution apply: the drawing's picture is scaled into the
// target box, each record's transform and clip are applied, and shapes that
// a transform rotates or shears are drawn as the polygons they become.
//
// The canvas's pen, brush, font, modes and clip are restored afterwards; a
// clip the canvas already had stays in force under the records' clips.
namespace platform {

void PlayDrawing(const TDrawing& drawing, TCanvas& canvas, const TRect& target);

// The canvas state a record state names, mapped by a scale (for pens and fonts).
TPenMode Rop2ToPenMode(int rop2);
int PenModeToRop2(TPenMode mode);

} // namespace platform
