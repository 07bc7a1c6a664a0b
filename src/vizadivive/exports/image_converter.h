#pragma once

#include "platform/graphics/colors.h"

#include <QString>

namespace platform {
class TTypeInfo;
class TBitmap;
class TGraphic;
class TStream;
} // namespace platform

// Saves any graphic (a bitmap or a metafile) as a picture file in one of six
// formats, for the exports that write pictures beside or inside their
// documents (HTML image files, RTF picture cells). PNG, BMP, JPEG and the
// two metafile formats come from the platform's picture classes; GIF from
// our own GIF89a writer below.
namespace vizadivive {

enum TfrxPictureType { gpPNG, gpBMP, gpEMF, gpWMF, gpJPG, gpGIF };
const platform::TTypeInfo& TypeInfoTfrxPictureType();

// The file extension without the dot ("png" … "gif"); "" for any other value.
QString frxPictureTypeExt(int picType);

// PNG and BMP pictures are filled with this colour before the graphic is
// drawn: in a PNG it comes out transparent, in a BMP it shows.
inline constexpr platform::TColor frxPictureKeyColor = 1193046;

// Writes the graphic, at its own size, in the chosen format at the stream's
// position; nothing for a value outside the enumeration. Errors of the
// picture classes and of the stream pass to the caller.
void frxSaveGraphicToStream(const platform::TGraphic& graphic, platform::TStream& stream, int picType);
// The same into a new file (an existing one is replaced).
void frxSaveGraphicToFile(const platform::TGraphic& graphic, const QString& fileName, int picType);

// Writes the bitmap as a complete GIF89a file at the stream's position: the
// bitmap is first reduced to 8 bits per pixel by the platform (so it changes
// in place), then its 256-colour palette and its pixels, LZW-compressed, are
// written. A side of 65,536 pixels or more cannot be written in GIF's 16-bit
// fields and raises EInvalidGraphic.
void WriteGIF(platform::TStream& stream, platform::TBitmap& bitmap);

} // namespace vizadivive
