// The second engine's one-dimensional encoder from hostile settings and
// text: the first bytes choose the symbology, ratio, module width, check
// options and angle; the rest is the 8-bit text. Every encoding either gives
// a pattern, which is measured and painted, or raises its message. The same
// bytes then drive both barcode components (their kinds, options, quiet
// zones and angle) with the text as Latin-1 and as UTF-8, and both
// two-dimensional components (levels, columns, rows, modes, carrier data,
// bounds and caption).
#include "platform/barcodes/barcode_components.h"
#include "platform/barcodes/st2d_barcode.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/objects/barcode/as_barcode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The same six setting bytes are reduced by a different modulus or bit mask for each component, so
// one input gives related settings to all of them. The components are set up and painted in turn,
// and a platform exception caught at one stage still lets the later ones run. No pattern is
// compared with an expected one: a failure shows as a crash or as an exception that escapes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zivurozuzidev;
    if (size < 6)
        return 0;
    // Exactly six bytes give an empty text. The cut at 4000 bytes bounds the work of a single run.
    const QByteArray text(reinterpret_cast<const char*>(data + 6), qsizetype(std::min<size_t>(size - 6, 4000)));
    const double angles[] = {0, 90, 180, 270, 30, -45};
    TAsBarcode barcode;
    barcode.SetTyp(TBarcodeType(data[0] % BarcodeTypeCount));
    barcode.SetRatio(data[1] / 32.0);
    // The range is -5 to 54, so zero and negative widths are reached: byte 3 gives -2.
    barcode.SetModul(data[2] % 60 - 5);
    barcode.SetChecksum((data[3] & 1) != 0);
    barcode.SetCheckSumMethod(TCheckSumMethod((data[3] >> 1) & 1));
    barcode.SetAngle(angles[data[4] % 6]);
    barcode.SetHeight(data[5] % 80);
    // Byte 3 is split by bits: 0x0D sets the checksum, picks method 0 and gives option 3 here.
    barcode.SetShowText(TBarcodeOption((data[3] >> 2) & 3));
    barcode.SetText(text);
    platform::TBitmap bitmap;
    bitmap.SetSize(64, 48);
    try {
        // If measuring raises, drawing is skipped, as both share one try.
        barcode.CanvasWidth();
        barcode.DrawBarcode(*bitmap.Canvas());
    } catch (const platform::Exception&) {
    }

    // Bit 0x10 lies apart from the option bits. A lone byte 0xE9 is a letter as Latin-1 but a
    // replacement character as UTF-8.
    const QString code = (data[3] & 0x10) != 0 ? QString::fromUtf8(text) : QString::fromLatin1(text);
    platform::TStBarCode st(nullptr);
    st.SetBarCodeType(platform::TStBarCodeType(data[0] % platform::StBarCodeTypeCount));
    st.SetAddCheckChar((data[3] & 1) != 0);
    st.SetExtendedSyntax((data[3] & 2) != 0);
    st.SetTallGuardBars((data[3] & 4) != 0);
    st.SetBearerBars((data[3] & 8) != 0);
    st.SetCode128Subset(platform::TStCode128CodeSubset(data[4] % 4));
    st.SetBarToSpaceRatio(data[1] / 32.0);
    st.SetBarNarrowToWideRatio(data[2] % 5);
    // Separate tries let the main code be set after a refused supplemental one, and painting
    // follows even when both were refused.
    try {
        st.SetSupplementalCode(code.left(data[5] % 7));
    } catch (const platform::Exception&) {
    }
    try {
        st.SetCode(code);
    } catch (const platform::Exception&) {
    }
    // No try surrounds this call, so a painting that raises ends the run. The rectangle may be
    // inverted: bytes 5 and 2 at 8 and 69 give 4 and -5 as its horizontal edges.
    st.PaintToCanvas(*bitmap.Canvas(), {data[5] % 9 - 4, 0, 64 - data[2] % 70, 48});

    platform::TpsBarcode ps(nullptr);
    ps.BarcodeSymbology = platform::TpsBarcodeSymbology(data[1] % platform::PsBarcodeSymbologyCount);
    ps.BarCode = code;
    ps.Angle = int(angles[data[4] % 6]);
    ps.Options = data[3];
    // Gives -2 to 42, passing both ends of the QR versions 1 to 40; the mask below likewise passes
    // both ends of 0 to 7.
    ps.Params()->QRCode()->Version = data[2] % 45 - 2;
    ps.Params()->QRCode()->Mask = data[5] % 10 - 1;
    ps.Params()->QRCode()->MicroQR = (data[4] & 0x80) != 0;
    ps.Params()->QRCode()->Mode = data[0] % 6;
    ps.Params()->QRCode()->EccLevel = data[0] % 4;
    ps.Params()->PDF417()->Mode = data[0] % 5;
    ps.Params()->DataMatrix()->Encoding = data[5] % 8;
    ps.Params()->GS1()->FNC1Type = data[0] % 3;
    ps.Params()->PDF417()->Rows = data[2] % 100;
    ps.Params()->PDF417()->Cols = data[5] % 40;
    ps.Params()->PDF417()->Kind = data[4] % 3;
    ps.Params()->PDF417()->SecurityLevel = data[5] % 10;
    ps.Params()->DataMatrix()->Version = data[2] % platform::PsDataMatrixVersionCount;
    ps.Params()->GS1()->FNC1InputType = data[4] % 3;
    ps.QuietZone()->Left = data[5] % 30;
    ps.QuietZone()->Right = data[2] % 30 - 3;
    ps.QuietZone()->Top = data[1] % 20;
    ps.QuietZone()->Style = data[4] % 5;
    ps.QuietZone()->IndicatorSize = data[0] % 7 - 1;
    ps.QuietZone()->Visible = (data[0] & 0x40) == 0;
    try {
        ps.PaintBarCode(*bitmap.Canvas(), {0, 0, 64, 48});
    } catch (const platform::Exception&) {
    }

    platform::TStPDF417Barcode pdf(nullptr);
    pdf.SetECCLevel(platform::TStPDF417ECCLevels(data[1] % 10));
    pdf.SetNumColumns(data[2] % 40 - 5);
    pdf.SetNumRows(data[5] % 100 - 5);
    pdf.SetTruncated((data[3] & 1) != 0);
    platform::TStMaxiCodeBarcode maxi(nullptr);
    maxi.SetMode(platform::TStMaxiCodeMode(data[4] % 5));
    maxi.SetCarrierPostalCode(code.left(data[5] % 12));
    // Runs from -100 to 1685, so negative codes and codes of more than three digits both occur.
    maxi.SetCarrierCountryCode(data[2] * 7 - 100);
    maxi.SetCarrierServiceClass(data[1] * 5 - 100);
    // The casts give both list elements the common base type, which the initializer list needs to
    // deduce one.
    for (platform::TStCustom2DBarcode* bar : {static_cast<platform::TStCustom2DBarcode*>(&pdf),
                                              static_cast<platform::TStCustom2DBarcode*>(&maxi)}) {
        bar->SetCode(code);
        bar->SetBounds(0, 0, data[2] % 200, data[5] % 120);
        bar->SetBarWidth(data[1] % 6);
        bar->SetQuietZone(data[4] % 40);
        bar->SetRelativeBarHeight((data[3] & 2) != 0);
        bar->SetCaption(code.left(data[3] % 5));
        bar->SetCaptionLayout(platform::TTextLayout(data[4] % 3));
        // The try sits inside the loop so that a refusal by the first barcode does not skip the
        // second.
        try {
            bar->PaintToBitmap();
        } catch (const platform::Exception&) {
        }
    }
    return 0;
}
