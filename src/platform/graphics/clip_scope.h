#pragma once

#include "platform/graphics/canvas.h"

#include <QRegion>

namespace platform {

// Narrows a canvas's clip to a box for one drawing and gives the clip back
// as it was when the scope ends, also when the drawing throws. What draws
// inside stays within the clip of whoever drew around it (a page cut at its
// paper), and what draws after it keeps that clip. Not copyable; the canvas
// must outlive the scope.
class TClipScope {
public:
    TClipScope(TCanvas& canvas, const TRect& box);
    ~TClipScope();
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

private:
    TCanvas& canvas_;
    QRegion clip_;
    bool hadClip_;
};

} // namespace platform
