// The barcode objects for report scripts and their start-up: the symbology
// enumerations, the classes, and the palette's "Barcode" category with one
// entry per one-dimensional symbology and one per two-dimensional kind.
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/objects/barcode_2d.h"
#include "vizadivive/objects/barcode_datamatrix.h"
#include "vizadivive/objects/barcode_pdf417.h"
#include "vizadivive/objects/barcode_qr.h"
#include "vizadivive/objects/barcode_view.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script.h"

namespace vizadivive {

namespace {

// Gives a script the one-dimensional side: the symbology names and the view class. The whole
// registration happens in the constructor, so a script knows these names as soon as the module has
// been built for it.
class TfrxBarcodeModule : public TfsRTTIModule {
public:
    explicit TfrxBarcodeModule(TfsScript* script) : TfsRTTIModule(script)
    {
        // The names stand in the order of TfrxBarcodeType, from bcCode_2_5_interleaved at 0 to
        // bcCodeEAN128C at 24. The list is plain text the compiler cannot compare with the
        // enumeration, so a symbology added or moved there has to be added or moved here and in
        // kCaptions by hand.
        script->AddEnum(QStringLiteral("TfrxBarcodeType"),
                        QStringLiteral("bcCode_2_5_interleaved, bcCode_2_5_industrial,bcCode_2_5_matrix, bcCode39, "
                                       "bcCode39Extended, bcCode128, bcCode128A, bcCode128B,bcCode128C, bcCode93, "
                                       "bcCode93Extended, bcCodeMSI, bcCodePostNet,bcCodeCodabar, bcCodeEAN8, "
                                       "bcCodeEAN13, bcCodeUPC_A, bcCodeUPC_E0,bcCodeUPC_E1, bcCodeUPC_Supp2, "
                                       "bcCodeUPC_Supp5, bcCodeEAN128, bcCodeEAN128A,bcCodeEAN128B, bcCodeEAN128C"));
        // The parent class is given by its name as a string and is not added by this module, so a
        // misspelling would not show at compile time.
        script->AddClass(TfrxBarCodeView::StaticClassInfo(), QStringLiteral("TfrxView"));
    }
};

// Does the same for the two-dimensional kinds, which need more: their option enumerations, and a
// properties class per kind beside the view.
class TfrxBarcode2DModule : public TfsRTTIModule {
public:
    explicit TfrxBarcode2DModule(TfsScript* script) : TfsRTTIModule(script)
    {
        // Pairs of type name and comma-separated value names. As in the one-dimensional module the
        // order within a list carries meaning, so new values must keep the place they have in the
        // C++ enumeration.
        const std::pair<const char*, const char*> enums[] = {
            {"TfrxBarcode2DType", "bcCodePDF417, bcCodeDataMatrix, bcCodeQR"},
            {"TQRCodeEncoding", "qrAuto, qrNumeric, qrAlphanumeric, qrISO88591, qrUTF8NoBOM, qrUTF8BOM, qrShift_JIS"},
            {"TQRErrorLevels", "ecL, ecM, ecQ, ecH"},
            {"DatamatrixEncoding", "Auto, Ascii, C40, Txt, Base256, X12, Edifact"},
            {"DatamatrixSymbolSize",
             "AutoSize, Size10x10, Size12x12, Size8x18, Size14x14, Size8x32, Size16x16, Size12x26, Size18x18, "
             "Size20x20, Size12x36, Size22x22, Size16x36, Size24x24, Size26x26, Size16x48, Size32x32, Size36x36, "
             "Size40x40,Size44x44, Size48x48, Size52x52, Size64x64, Size72x72, Size80x80, Size88x88, Size96x96, "
             "Size104x104, Size120x120, Size132x132, Size144x144"},
            {"PDF417ErrorCorrection", " AutoCorr, Level0, Level1, Level2, Level3, Level4, Level5, Level6, Level7, Level8"},
            {"PDF417CompactionMode", "AutoCompaction, TextComp, Numeric, Binary"},
        };
        // The literals live as long as the program, so wrapping them in QLatin1String is valid
        // although the array itself ends with the constructor.
        for (const auto& [type, names] : enums)
            script->AddEnum(QLatin1String(type), QLatin1String(names));
        // The common properties class goes in before the three that name it as their parent; keep
        // that order when adding another kind.
        script->AddClass(TfrxBarcode2DProperties::StaticClassInfo(), QStringLiteral("TPersistent"));
        script->AddClass(TfrxPDF417Properties::StaticClassInfo(), QStringLiteral("TfrxBarcode2DProperties"));
        script->AddClass(TfrxDataMatrixProperties::StaticClassInfo(), QStringLiteral("TfrxBarcode2DProperties"));
        script->AddClass(TfrxQRProperties::StaticClassInfo(), QStringLiteral("TfrxBarcode2DProperties"));
        script->AddClass(TfrxBarcode2DView::StaticClassInfo(), QStringLiteral("TfrxView"));
    }
};

// One flag shared by start-up and shutdown, and by both script modules. Being a local static
// behind a function, it is initialised on the first call and does not depend on the order in which
// other files' globals are built.
bool& Enrolled()
{
    static bool enrolled = false;
    return enrolled;
}

// The palette captions, in symbology order.
const char* const kCaptions[frxBarcodeTypeCount] = {
    "2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39",    "Code39 Extended", "Code128",  "Code128A",
    "Code128B",        "Code128C",       "Code93",     "Code93Extended", "MSI",         "PostNet",  "Codabar",
    "EAN8",            "EAN13",          "UPC_A",      "UPC_E0",    "UPC_E1",          "UPC_Supp2", "UPC_Supp5",
    "EAN128",          "EAN128A",        "EAN128B",    "EAN128C"};

} // namespace

void frxBarcodeStartup()
{
    // Raised before the two enrolments, since both are handed the flag.
    Enrolled() = true;
    fsEnrollObjectModule<TfrxBarcodeModule>(Enrolled());
    fsEnrollObjectModule<TfrxBarcode2DModule>(Enrolled());
    platform::RegisterClass(TfrxBarCodeObject::StaticClassInfo());
    TfrxObjectCollection& palette = frxObjectCollection();
    palette.RegisterCategory(QStringLiteral("Barcode"), nullptr, QStringLiteral("obCatBarcode"), 23);
    // The 25 entries share one view class, and the number in flags tells them apart: it is both
    // the index into kCaptions and the ordinal of the symbology, so 5 pairs "Code128" with
    // bcCode128. A caption missing from the array would leave a null pointer at its end, not a
    // compile error.
    for (int flags = 0; flags < frxBarcodeTypeCount; ++flags)
        palette.RegisterObject1(&TfrxBarCodeView::StaticClassInfo(), nullptr, QLatin1String(kCaptions[flags]),
                                QStringLiteral("Barcode"), flags, 23, 0);
    // The three two-dimensional entries also share a class and differ by flags. These numbers may
    // coincide with symbology ordinals above, because the view class differs.
    palette.RegisterObject1(&TfrxBarcode2DView::StaticClassInfo(), nullptr, QStringLiteral("PDF417"),
                            QStringLiteral("Barcode"), int(TfrxBarcode2DType::bcCodePDF417), 23, 0);
    palette.RegisterObject1(&TfrxBarcode2DView::StaticClassInfo(), nullptr, QStringLiteral("DataMatrix"),
                            QStringLiteral("Barcode"), int(TfrxBarcode2DType::bcCodeDataMatrix), 23, 0);
    palette.RegisterObject1(&TfrxBarcode2DView::StaticClassInfo(), nullptr, QStringLiteral("QRCode"),
                            QStringLiteral("Barcode"), int(TfrxBarcode2DType::bcCodeQR), 23, 0);
}

// Lowers the flag first and then takes the views out of the palette by class, which is why two
// calls face 28 registered entries.
void frxBarcodeShutdown()
{
    Enrolled() = false;
    frxObjectCollection().Unregister(&TfrxBarCodeView::StaticClassInfo());
    frxObjectCollection().Unregister(&TfrxBarcode2DView::StaticClassInfo());
}

} // namespace vizadivive
