// Barcodes from hostile settings and text: the first bytes choose the
// symbology (the 25 one-dimensional ones, then PDF417), the ratio, the check
// options, the rotation and the PDF417 shape, compaction and code page; the
// rest is the text. Every builder either gives a symbol, which is drawn, or
// raises its message; PDF417 keeps its failure as the error text.
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "vizadivive/objects/barcode_engine.h"
#include "vizadivive/objects/barcode_pdf417.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vizadivive;
    if (size < 6)
        return 0;
    const int kind = data[0] % (frxBarcodeTypeCount + 1);
    const QByteArray text(reinterpret_cast<const char*>(data + 6), qsizetype(std::min<size_t>(size - 6, 8000)));
    platform::TBitmap bitmap;
    bitmap.SetSize(64, 48);
    const int rotations[] = {0, 90, 180, 270, 45, -90};
    if (kind < frxBarcodeTypeCount) {
        TfrxBarcode barcode(nullptr);
        barcode.SetTyp(TfrxBarcodeType(kind));
        barcode.SetRatio(data[1] / 32.0);
        barcode.SetModul(1 + data[2] % 3);
        barcode.SetChecksum((data[3] & 1) != 0);
        barcode.SetCheckSumMethod(TfrxCheckSumMethod((data[3] >> 1) & 1));
        barcode.SetAngle(rotations[data[4] % 6]);
        barcode.SetText(text);
        try {
            barcode.DrawBarcode(*bitmap.Canvas(), {0, 0, 64, 48}, (data[3] & 4) != 0);
        } catch (const platform::Exception&) {
        }
        return 0;
    }
    TfrxBarcodePDF417 symbol;
    symbol.SetColumns(data[1] % 40 - 4);
    symbol.SetRows(data[2] % 100 - 4);
    symbol.SetErrorCorrection(PDF417ErrorCorrection(data[3] % 10));
    symbol.SetCompactionMode(PDF417CompactionMode((data[3] >> 4) % 4));
    const int codePages[] = {0, 1252, 65001, 936, 437, 12345};
    symbol.SetCodePage(codePages[data[4] % 6]);
    symbol.SetAspectRatio(data[5] / 16.0 - 2);
    symbol.SetRotation(rotations[data[5] % 6]);
    symbol.SetText(symbol.CodePage() == 65001 ? QString::fromUtf8(text) : QString::fromLatin1(text));
    symbol.ErrorText();
    symbol.Draw2DBarcode(*bitmap.Canvas(), 0.25, 0.25, 0, 0);
    return 0;
}
