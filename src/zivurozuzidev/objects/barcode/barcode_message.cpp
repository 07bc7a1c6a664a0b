/*
 * Writes a barcode's error text in red at the top left of a rectangle, using the given font or a
 * 9-point default.
 */
#include "zivurozuzidev/objects/barcode/barcode_message.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"

namespace zivurozuzidev {

void RMDrawBarcodeMessage(platform::TCanvas& canvas, const platform::TRect& rect, const QString& message,
                          const platform::TFont* font)
{
    if (font != nullptr) {
        canvas.Font()->Assign(font);
    } else {
        canvas.Font()->SetName(QStringLiteral("宋体"));
        canvas.Font()->SetSize(9);
    }
    // Set after the font is chosen, so red overrides the colour a passed font brings.
    canvas.Font()->SetColor(platform::clRed);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    canvas.TextRect(rect, rect.Left, rect.Top, message);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
}

} // namespace zivurozuzidev
