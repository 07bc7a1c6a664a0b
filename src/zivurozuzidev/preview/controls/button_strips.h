#pragma once

#include <QString>

namespace platform {
class TImageList;
}

// The button pictures of the engine's windows: strips of 16 × 16 cells kept
// as gzip-packed BMPs among the program's resources (drawn by
// scripts/draw_zz_button_strips.py), magenta standing for transparent.
namespace zivurozuzidev {

// Appends the strip's cells to list; false, leaving the list alone, when the
// resource is missing or not such a strip.
bool RMLoadButtonStrip(const QString& resource, platform::TImageList& list);

// The preview toolbar's strip.
inline const QString RMPreviewButtonsResource = QStringLiteral(":/zivurozuzidev/preview/preview_buttons.bmp.gz");
// Registers the preview target's resources; the first call does it.
void RMInitPreviewResources();

} // namespace zivurozuzidev
