#pragma once

#include <QString>

namespace platform {
class TCanvas;
class TFont;
struct TRect;
} // namespace platform

namespace zivurozuzidev {

// Writes, in red over the object's rectangle, why its symbol could not be
// made: in the given font, or in 9-point 宋体 without one. The canvas's brush
// is left solid, as the objects draw with it.
void RMDrawBarcodeMessage(platform::TCanvas& canvas, const platform::TRect& rect, const QString& message,
                          const platform::TFont* font = nullptr);

} // namespace zivurozuzidev
