#pragma once

#include <QStringList>

// The names templates use for faces that are not installed here (宋体,
// Arial, …), in the substitution table's order (font_resolver.h): a font
// dialog offers them beside the installed families, so a template's font is
// shown and kept by its own name.
namespace platform {

QStringList SubstitutedFontNames();

} // namespace platform
