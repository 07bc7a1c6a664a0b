#pragma once

#include "platform/graphics/canvas.h"

// The pen a frame line draws with, shared by the page's frames and the
// pictures of them in dialogs.
namespace zivurozuzidev {

// Geometric with square ends. Dashed styles of one pixel are the canvas's
// own dashes; wider ones dash in steps of the width, with flat ends so that
// the gaps stay open. A style past psInsideFrame draws solid.
void RMUseFramePen(platform::TCanvas& canvas, platform::TPenStyle style, platform::TColor color, int width);

} // namespace zivurozuzidev
