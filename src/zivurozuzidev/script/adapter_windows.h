#pragma once

#include "platform/graphics/canvas.h"
#include "zivurozuzidev/script/library_adapters.h"

// The Windows unit of report scripts (ZsRegisterWindowsAdapter) gives the
// point and rectangle records with their constructor functions, the message
// box, and the message-box and virtual-key constants.
namespace zivurozuzidev {

// Points and rectangles as record values ("TPoint", 8 bytes; "TRect", 16),
// for every unit that takes or returns them. Reading takes the first 8 or 16
// bytes of any record value; any other value is script error 109.
Variant ZsPointToVariant(const platform::TPoint& point);
platform::TPoint ZsVariantToPoint(const Variant& value);
Variant ZsRectToVariant(const platform::TRect& rect);
platform::TRect ZsVariantToRect(const Variant& value);

// The unit's point and rectangle records, their Point, Rect and Bounds
// functions and a rectangle's TopLeft and BottomRight corners; the Windows
// and the Types unit both have them. Bounds raises EIntOverflow "Integer
// overflow" where Left + Width or Top + Height leaves the 32-bit range.
void ZsRegisterPointsAndRects(TZsInterpreterAdapter& adapter, const QString& unit);

} // namespace zivurozuzidev
