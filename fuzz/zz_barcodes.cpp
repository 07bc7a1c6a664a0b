// The second engine's one-dimensional encoder from hostile settings and
// text: the first bytes choose the symbology, ratio, module width, check
// options and angle; the rest is the 8-bit text. Every encoding either gives
// a pattern, which is measured and painted, or raises its message.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/objects/barcode/as_barcode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zivurozuzidev;
    if (size < 6)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data + 6), qsizetype(std::min<size_t>(size - 6, 4000)));
    const double angles[] = {0, 90, 180, 270, 30, -45};
    TAsBarcode barcode;
    barcode.SetTyp(TBarcodeType(data[0] % BarcodeTypeCount));
    barcode.SetRatio(data[1] / 32.0);
    barcode.SetModul(data[2] % 60 - 5);
    barcode.SetChecksum((data[3] & 1) != 0);
    barcode.SetCheckSumMethod(TCheckSumMethod((data[3] >> 1) & 1));
    barcode.SetAngle(angles[data[4] % 6]);
    barcode.SetHeight(data[5] % 80);
    barcode.SetShowText(TBarcodeOption((data[3] >> 2) & 3));
    barcode.SetText(text);
    platform::TBitmap bitmap;
    bitmap.SetSize(64, 48);
    try {
        barcode.CanvasWidth();
        barcode.DrawBarcode(*bitmap.Canvas());
    } catch (const platform::Exception&) {
    }
    return 0;
}
