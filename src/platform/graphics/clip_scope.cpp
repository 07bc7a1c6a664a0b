/*
 * Saves the canvas's clip before narrowing it; the flag tells the destructor whether to restore
 * that region or remove clipping.
 */
#include "platform/graphics/clip_scope.h"

namespace platform {

TClipScope::TClipScope(TCanvas& canvas, const TRect& box)
    : canvas_(canvas), clip_(canvas.ClipRegion()), hadClip_(canvas.HasClip())
{
    canvas_.IntersectClipRect(box);
}

TClipScope::~TClipScope()
{
    if (hadClip_)
        canvas_.SetClipRegion(clip_);
    else
        canvas_.ResetClip();
}

} // namespace platform
