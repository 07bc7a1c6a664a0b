// Barcodes from hostile settings and text: the first bytes choose the
// symbology (the 25 one-dimensional ones, then PDF417, Data Matrix and QR
// Code), the ratio, the check options, the rotation, the PDF417 shape and
// compaction, the Data Matrix size and encodation, the QR encoding and level,
// and the code page; the rest is the text. Every builder either gives a
// symbol, which is drawn, or raises its message; the two-dimensional symbols
// keep their failure as the error text.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/objects/barcode_engine.h"
#include "vizadivive/objects/barcode_datamatrix.h"
#include "vizadivive/objects/barcode_pdf417.h"
#include "vizadivive/objects/barcode_qr.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vizadivive;
    if (size < 6)
        return 0;
    const int kind = data[0] % (frxBarcodeTypeCount + 3);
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
    const int codePages[] = {0, 1252, 65001, 936, 437, 12345, 932, 28592};
    const int codePage = codePages[data[4] % std::size(codePages)];
    const QString wide = codePage == 65001 ? QString::fromUtf8(text) : QString::fromLatin1(text);
    if (kind == frxBarcodeTypeCount + 1) {
        TfrxBarcodeDataMatrix symbol;
        symbol.SetSymbolSize(DatamatrixSymbolSize(data[1] % 31));
        symbol.SetEncoding(DatamatrixEncoding(data[2] % 7));
        symbol.SetCodePage(codePage);
        symbol.SetRotation(rotations[data[5] % 6]);
        symbol.SetText(wide);
        symbol.ErrorText();
        symbol.Draw2DBarcode(*bitmap.Canvas(), 0.25, 0.25, 0, 0);
        return 0;
    }
    if (kind == frxBarcodeTypeCount + 2) {
        TfrxBarcodeQR symbol;
        symbol.SetEncoding(TQRCodeEncoding(data[1] % 7));
        symbol.SetErrorLevels(TQRErrorLevels(data[2] % 4));
        symbol.SetModuleQuietZone(data[3] % 110 - 5);
        symbol.SetCodePage(codePage);
        symbol.SetRotation(rotations[data[5] % 6]);
        symbol.SetText(wide);
        symbol.ErrorText();
        symbol.Draw2DBarcode(*bitmap.Canvas(), 0.25, 0.25, 0, 0);
        return 0;
    }
    TfrxBarcodePDF417 symbol;
    symbol.SetColumns(data[1] % 40 - 4);
    symbol.SetRows(data[2] % 100 - 4);
    symbol.SetErrorCorrection(PDF417ErrorCorrection(data[3] % 10));
    symbol.SetCompactionMode(PDF417CompactionMode((data[3] >> 4) % 4));
    symbol.SetCodePage(codePage);
    symbol.SetAspectRatio(data[5] / 16.0 - 2);
    symbol.SetRotation(rotations[data[5] % 6]);
    symbol.SetText(wide);
    symbol.ErrorText();
    symbol.Draw2DBarcode(*bitmap.Canvas(), 0.25, 0.25, 0, 0);
    return 0;
}
