#pragma once

#include "platform/graphics/canvas.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/texts/draw_text.h"

#include <algorithm>
#include <cmath>

// Helpers the renderer's layout and drawing files share.
namespace vizadivive::drawtext {

// 600-dpi units per document unit.
constexpr double K = double(TfrxDrawText::DefPPI) / TfrxDrawText::ScrPPI;

// Round with ties to even, kept inside the integer range: widths and gaps
// come from templates and scripts and may be anything. The program never
// leaves the default rounding mode, in which nearbyint rounds ties to even.
inline int RoundInt(double value)
{
    if (!(value == value))
        return 0;
    constexpr double limit = 1e9;
    return int(std::nearbyint(std::clamp(value, -limit, limit)));
}

// Holds a canvas's own lock.
class TCanvasLock {
public:
    explicit TCanvasLock(platform::TCanvas& canvas) : canvas_(canvas) { canvas_.Lock(); }
    ~TCanvasLock() { canvas_.Unlock(); }
    TCanvasLock(const TCanvasLock&) = delete;
    TCanvasLock& operator=(const TCanvasLock&) = delete;

private:
    platform::TCanvas& canvas_;
};

} // namespace vizadivive::drawtext
