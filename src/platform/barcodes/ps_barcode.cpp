/*
 * Turns a barcode control's text and settings into a picture on a canvas. PaintBarCode looks up
 * the symbology in the table of kinds, has one of several makers encode the text, and gets back an
 * extent in modules together with a function that paints the symbol. It then works out the quiet
 * zone, records the symbol upright in a metafile, turns that by quarter turns and stretches it
 * onto the canvas. Encoding comes before any drawing, so refused data leaves the canvas as it was.
 * The parameter objects in between hold the options the makers read, with their published
 * properties and their copying.
 */
#include "platform/barcodes/barcode_components.h"

#include "platform/barcodes/datamatrix_symbol.h"
#include "platform/barcodes/module_runs.h"
#include "platform/barcodes/pdf417_symbol.h"
#include "platform/barcodes/qr_encoder.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/typeinfo.h"

#include <zint.h>

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace platform {

namespace {

// How each symbology is made: by the one-dimensional component (its kind,
// full ASCII, UPC-E number system 1), by our own PDF417, Data Matrix and QR
// Code symbols (own; libzint only for their micro forms), by libzint (its
// symbology, data in GS1 form, a matrix kept square), or not at all.
struct TPsKind {
    const char* name;
    // The ordinal of a TStBarCodeType, or -1. PaintBarCode tests this first, so a row with a value
    // here goes to Linear whatever its other fields hold.
    int st = -1;
    // Linear reads this flag in two ways: as extended syntax for Code 39 and Code 93, and as
    // number system 1 for UPC-E, where the extended syntax stays off.
    bool extended = false;
    // 0 means no libzint symbology. Together with st at -1 it makes Supports answer false, as for
    // the rows that give a name alone.
    int zint = 0;
    bool gs1 = false;
    bool matrix = false;
    // Rows with this flag still carry a libzint number, because PaintBarCode sends their micro
    // forms through Zint.
    bool own = false;
};

constexpr int St(TStBarCodeType type) { return int(type); }
using S = TStBarCodeType;

// Indexed directly by the symbology's ordinal, so the rows must stand in the order of the
// enumeration. TypeInfoTpsBarcodeSymbology takes its names from here in the same order, so a row
// moved or inserted changes both what is drawn and what a name means.
const TPsKind kKinds[PsBarcodeSymbologyCount] = {
    {"bcNone"},
    {"bcEan8", St(S::bcEAN_8)},
    {"bcEan13", St(S::bcEAN_13)},
    {"bcCodabar", St(S::bcCodabar)},
    {"bcCode39Standard", St(S::bcCode39)},
    {"bcCode39Full", St(S::bcCode39), true},
    {"bcCode93Standard", St(S::bcCode93)},
    {"bcCode93Full", St(S::bcCode93), true},
    {"bcCode128", St(S::bcCode128)},
    {"bcABCCodabar", St(S::bcCodabar)},
    {"bc25Datalogic", -1, false, BARCODE_C25LOGIC},
    {"bc25Interleaved", St(S::bcInterleaved2of5)},
    {"bc25Matrix", -1, false, BARCODE_C25STANDARD},
    {"bc25Industrial", -1, false, BARCODE_C25IND},
    {"bc25IATA", -1, false, BARCODE_C25IATA},
    {"bc25Invert"},
    {"bcITF", -1, false, BARCODE_ITF14},
    {"bcISBN", -1, false, BARCODE_ISBNX},
    {"bcISSN"},
    {"bcISMN"},
    {"bcUPCA", St(S::bcUPC_A)},
    {"bcUPCE0", St(S::bcUPC_E)},
    {"bcUPCE1", St(S::bcUPC_E), true},
    {"bcUPCShipping", -1, false, BARCODE_ITF14},
    {"bcSCC14", -1, false, BARCODE_ITF14},
    {"bcJAN8", St(S::bcEAN_8)},
    {"bcJAN13", St(S::bcEAN_13)},
    {"bcMSIPlessey", -1, false, BARCODE_MSI_PLESSEY},
    {"bcPostNet", -1, false, BARCODE_POSTNET},
    {"bcPlanet", -1, false, BARCODE_PLANET},
    {"bcRoyalMail", -1, false, BARCODE_RM4SCC},
    {"bc4State"},
    {"bcDutch4StatePostal", -1, false, BARCODE_KIX},
    {"bcSwissPostal"},
    {"bcSingapore4StatePostalCode", -1, false, BARCODE_RM4SCC},
    {"bcPostBar"},
    {"bcPostbarCPC4State"},
    {"bcOPC"},
    {"bcUccEan128", -1, false, BARCODE_GS1_128, true},
    {"bc25Coop"},
    {"bcCode11", St(S::bcCode11)},
    {"bcPZN", -1, false, BARCODE_PZN},
    {"bcPDF417", -1, false, BARCODE_PDF417, false, true, true},
    {"bcCodablockF", -1, false, BARCODE_CODABLOCKF, false, true},
    {"bcSSCC", -1, false, BARCODE_GS1_128, true},
    {"bcSISAC"},
    {"bcCode16K", -1, false, BARCODE_CODE16K, false, true},
    {"bcCodabarMonarch", St(S::bcCodabar)},
    {"bcFim", -1, false, BARCODE_FIM},
    {"bcTelepen", -1, false, BARCODE_TELEPEN},
    {"bcIntelligentMail", -1, false, BARCODE_USPS_IMAIL},
    {"bcAustraliaPost", -1, false, BARCODE_AUSPOST},
    {"bcDataMatrix", -1, false, BARCODE_DATAMATRIX, false, true, true},
    {"bcQRCode", -1, false, BARCODE_QRCODE, false, true, true},
    {"bcAztec", -1, false, BARCODE_AZTEC, false, true},
};

[[noreturn]] void Unsupported(TpsBarcodeSymbology symbology)
{
    throw EStBarCodeError(Format(QStringLiteral("不支持的条码类型：%s"), {QString::fromLatin1(kKinds[symbology].name)}));
}

// The data libzint takes for the kind: an SSCC as application identifier 00
// in the GS1 form the parameters choose.
QByteArray ZintData(TpsBarcodeSymbology symbology, const QString& code, const TpsParams& params)
{
    QString data = code;
    // The same test picks the input mode in SetZintOptions. The two must agree, or libzint would
    // look for the other kind of bracket around the identifiers.
    const bool brackets = params.GS1()->FNC1InputType == fitBrackets;
    // Data that already opens with the bracket is taken to carry its own identifier and passes
    // unchanged. Otherwise 123 becomes [00]123, or (00)123 in the parenthesis form.
    if (symbology == ps::bcSSCC && !data.startsWith(brackets ? u'[' : u'('))
        data = (brackets ? QStringLiteral("[00]") : QStringLiteral("(00)")) + data;
    return data.toUtf8();
}

// Zint calls this after it has set the table's symbology, which the PDF417 and QR cases may
// replace with another form. The meaning of option_1 to option_3 depends on the symbology, and an
// option not set here keeps the value ZBarcode_Create gave it.
void SetZintOptions(zint_symbol& z, TpsBarcodeSymbology symbology, const TpsParams& params, bool checkDigit)
{
    // ZintData delivers UTF-8, which is what this mode expects. The GS1 kinds replace it just
    // below.
    z.input_mode = UNICODE_MODE;
    if (kKinds[symbology].gs1)
        z.input_mode = params.GS1()->FNC1InputType == fitBrackets ? GS1_MODE : GS1_MODE | GS1PARENS_MODE;
    // No readable text is asked for, since PaintZint draws only the rectangles of the vector
    // output.
    z.show_hrt = 0;
    z.eci = params.ECI;
    switch (symbology) {
    case ps::bcPDF417: {
        const TpsPDF417Params& p = *params.PDF417();
        z.symbology = p.Kind == pkTruncated ? BARCODE_PDF417COMP : p.Kind == pkMicro ? BARCODE_MICROPDF417 : BARCODE_PDF417;
        // The stored security level counts one above the symbol's own, so 3 asks for level 2. An
        // automatic level leaves option_1 alone, as does MicroPDF417, whose error correction is
        // fixed by its size.
        if (p.SecurityLevel > psAuto && p.SecurityLevel <= psLevel8 && z.symbology != BARCODE_MICROPDF417)
            z.option_1 = p.SecurityLevel - 1;
        z.option_2 = std::clamp(p.Cols, 0, 30);
        z.option_3 = z.symbology == BARCODE_MICROPDF417 ? 0 : std::clamp(p.Rows, 0, 90);
        // PDF417 has at least 3 rows, so a wish for 1 or 2 is raised to 3, while 0 still leaves
        // the number of rows open.
        if (z.option_3 > 0 && z.option_3 < 3)
            z.option_3 = 3;
        break;
    }
    case ps::bcQRCode: {
        const TpsQRCodeParams& q = *params.QRCode();
        z.symbology = q.MicroQR ? BARCODE_MICROQR : BARCODE_QRCODE;
        // libzint counts the levels L, M, Q and H from 1 to 4, so a stored 2 (Q) becomes 3. The
        // mask with 3 keeps any stored byte within the four levels.
        z.option_1 = (q.EccLevel & 3) + 1;
        z.option_2 = std::clamp(q.Version, 0, q.MicroQR ? 4 : 40);
        // libzint takes the mask plus one in the bits from 8 up, so that 0 can mean its own
        // choice: mask 3 gives 4 << 8, or 1024. Micro QR has four masks, QR eight, and a value
        // outside that range leaves the choice to libzint.
        if (q.Mask >= 0 && q.Mask <= (q.MicroQR ? 3 : 7))
            z.option_3 = (q.Mask + 1) << 8;
        break;
    }
    case ps::bcDataMatrix:
        z.option_2 = params.DataMatrix()->Version < PsDataMatrixVersionCount ? params.DataMatrix()->Version : 0;
        break;
    // For MSI Plessey and the 2 of 5 kinds below, 1 has libzint add a check digit and 0 encodes
    // the data as it is.
    case ps::bcMSIPlessey: z.option_2 = checkDigit ? 1 : 0; break;
    case ps::bc25Matrix:
    case ps::bc25Industrial:
    case ps::bc25IATA:
    case ps::bc25Datalogic: z.option_2 = checkDigit ? 1 : 0; break;
    default: break;
    }
}

// The libzint symbol's bars fitted into r: whole pixels per module where r
// has room, a matrix kept square, centred.
void PaintZint(const zint_symbol& z, const zint_vector& v, bool matrix, TCanvas& canvas, const TRect& r)
{
    const double rw = r.Right - r.Left, rh = r.Bottom - r.Top;
    // The extents are divisors below, so an empty symbol ends here.
    if (v.width <= 0 || v.height <= 0 || z.width <= 0)
        return;
    // libzint's vector units: two to the module at scale 1.
    const double unitsPerModule = 2.0 * (z.scale > 0 ? z.scale : 1.0);
    // Takes pixels per vector unit and rounds them down so that a module is a whole number of
    // pixels. At scale 1 a factor of 1.3 makes a module of 2.6 pixels, cut to 2, and gives back
    // 1.0. Under one pixel per module the factor stays fractional, as rounding would make it 0.
    const auto whole = [&](double factor) {
        const double module = factor * unitsPerModule;
        return module >= 1 ? std::floor(module) / unitsPerModule : factor;
    };
    double sx = whole(rw / v.width);
    // Bars of a one-dimensional symbol are stretched to the full height without rounding, since
    // their height carries no data. A matrix gets one common factor below instead, the smaller of
    // the two, so its modules stay square.
    double sy = matrix ? sx : rh / v.height;
    if (matrix) {
        sx = sy = whole(std::min(rw / v.width, rh / v.height));
    }
    const double left = r.Left + (rw - v.width * sx) / 2;
    const double top = r.Top + (rh - v.height * sy) / 2;
    for (const zint_vector_rect* rect = v.rectangles; rect != nullptr; rect = rect->next) {
        if (rect->colour > 0 && rect->colour != 7)
            continue; // only the foreground's bars and modules
        // Both edges are rounded from their own position, not the width on its own, so rectangles
        // that touch in the vector share the same pixel edge and leave neither gap nor overlap.
        canvas.FillRect({int(std::lround(left + rect->x * sx)), int(std::lround(top + rect->y * sy)),
                         int(std::lround(left + (rect->x + rect->width) * sx)),
                         int(std::lround(top + (rect->y + rect->height) * sy))});
    }
}


// A symbol ready to paint: its extent in modules (no rows for a
// one-dimensional symbol, whose bars take the height they are given) and
// how it paints itself into a rectangle.
struct TPsSymbol {
    // A fraction is possible here, as both Zint and Linear compute the width in floating point.
    double columns = 0;
    // 0 marks a one-dimensional symbol: FitModule then ignores the height, and PaintBarCode gives
    // the bars all the height between the top and bottom margins.
    double rows = 0;
    // The rectangle is the symbol's own, without the quiet zone. The makers capture the encoded
    // symbol by shared pointer, so it lives as long as this function or a copy of it.
    std::function<void(TCanvas&, const TRect&)> paint;
};

// Module size in device pixels for an extent in modules fitted into w x h:
// whole pixels where there is room for one.
double FitModule(double w, double h, double columns, double rows)
{
    // No columns give 0, which PaintModules and PaintBarCode take as nothing to draw.
    double m = columns > 0 ? w / columns : 0;
    if (rows > 0)
        m = std::min(m, h / rows);
    // For 21 by 21 modules in 100 by 60 pixels the height decides: 60 / 21 is 2.86, cut to 2. A
    // module under one pixel keeps its fraction, so 100 columns in 50 pixels get 0.5 each.
    return m >= 1 ? std::floor(m) : m;
}

// A grid of modules (each row rowHeight modules high) fitted into r in
// whole device pixels per module where r has room, centred.
template <class IsDark>
void PaintModules(TCanvas& canvas, const TRect& r, int columns, int rows, double rowHeight, IsDark isDark)
{
    const double rw = r.Right - r.Left, rh = r.Bottom - r.Top;
    const double m = FitModule(rw, rh, columns, rows * rowHeight);
    if (m <= 0)
        return;
    // The origin is cut to a whole pixel, so with a whole module size each module edge falls on a
    // pixel boundary and the modules come out equally wide.
    const double left = r.Left + std::floor((rw - columns * m) / 2);
    const double top = r.Top + std::floor((rh - rows * rowHeight * m) / 2);
    // The two functions turn a column or row number into the pixel where it begins. With 2 pixels
    // to the module and rows 3 modules high, row 4 begins 24 pixels below the top. Since the end
    // of one module is the start of the next, a fractional size leaves no gaps either.
    FillModuleRuns(
        canvas, columns, rows, isDark, [&](int c) { return int(std::lround(left + c * m)); },
        [&](int row) { return int(std::lround(top + row * rowHeight * m)); });
}

// The bytes a two-dimensional symbol holds: the code as UTF-8, as the QR
// Code object writes it.
QByteArray SymbolBytes(const QString& code)
{
    return code.toUtf8();
}

TPsSymbol OwnPDF417(const QString& code, const TpsParams& params, int w, int h)
{
    const TpsPDF417Params& p = *params.PDF417();
    TPDF417Options options;
    // The cast relies on the control's modes having the same order as TPDF417Compaction:
    // automatic, text, numeric, binary. A higher value falls back to automatic.
    options.Compaction = p.Mode <= pmBinary ? TPDF417Compaction(p.Mode) : TPDF417Compaction::Auto;
    // As in SetZintOptions, the stored level is one above the symbol's. Otherwise Level keeps its
    // -1 and the amount of data decides.
    if (p.SecurityLevel > psAuto && p.SecurityLevel <= psLevel8)
        options.Level = p.SecurityLevel - 1;
    options.Columns = std::clamp(p.Cols, 0, 30);
    options.Rows = std::clamp(p.Rows, 0, 90);
    // Rows three modules high; the shape follows the rectangle's.
    options.AspectRatio = w > 0 && h > 0 ? double(h) / w : 0;
    options.RowHeight = 3;
    options.Truncated = p.Kind == pkTruncated;
    const QByteArray bytes = SymbolBytes(code);
    // An ECI of 0 counts as none given. Eci then stays -1, and the code page set below lets the
    // encoder put the UTF-8 designator in front when the text goes beyond ASCII.
    if (params.ECI > 0)
        options.Eci = params.ECI;
    options.CodePage = CP_UTF8;
    TPDF417Symbol symbol;
    try {
        symbol = PDF417Encode(bytes, options);
    } catch (const Exception& e) {
        // Raised again as EStBarCodeError, the type OwnQRCode and Zint use for data they refuse,
        // so a caller can handle these kinds alike.
        throw EStBarCodeError(e.Message());
    }
    auto shared = std::make_shared<TPDF417Symbol>(std::move(symbol));
    // The 3 here, the 3 handed to PaintModules and options.RowHeight are the same row height and
    // must change together. Ten rows count as 30 modules; a differing value would paint the symbol
    // at another size than the one laid out for it.
    return {double(shared->Width), shared->Rows * 3.0, [shared](TCanvas& canvas, const TRect& r) {
                PaintModules(canvas, r, shared->Width, shared->Rows, 3,
                             [&](int c, int row) { return shared->IsDark(c, row); });
            }};
}

TPsSymbol OwnDataMatrix(const QString& code, const TpsParams& params)
{
    const TpsDataMatrixParams& p = *params.DataMatrix();
    // The control numbers the squares first, then the rectangles, each in
    // size order; the shared size list orders them by capacity.
    int sizeIndex = -1;
    // Turns the control's number into an index of the shared list by counting only sizes of the
    // wanted shape. Version 26 is the second rectangle (26 - 24 = 2), so the loop stops at the
    // second entry whose rows and columns differ. A version of 0 or out of range leaves sizeIndex
    // at -1.
    if (p.Version > 0 && p.Version < PsDataMatrixVersionCount) {
        const bool square = p.Version <= 24;
        int wanted = square ? p.Version : p.Version - 24;
        const std::vector<TDataMatrixSize>& sizes = DataMatrixSizes();
        for (size_t i = 0; i < sizes.size() && sizeIndex < 0; ++i)
            if ((sizes[i].Rows == sizes[i].Columns) == square && --wanted == 0)
                sizeIndex = int(i);
    }
    // Indexed by the control's encoding number, so the order here must follow that enumeration. A
    // number past deBase256 becomes Auto.
    static constexpr TDataMatrixEncoding kEncodings[] = {TDataMatrixEncoding::Auto, TDataMatrixEncoding::Ascii,
                                                         TDataMatrixEncoding::C40,  TDataMatrixEncoding::Text,
                                                         TDataMatrixEncoding::X12,  TDataMatrixEncoding::Edifact,
                                                         TDataMatrixEncoding::Base256};
    const TDataMatrixEncoding encoding = p.Encoding <= deBase256 ? kEncodings[p.Encoding] : TDataMatrixEncoding::Auto;
    TDataMatrixSymbol symbol;
    try {
        symbol = DataMatrixEncode(SymbolBytes(code), params.GS1()->FNC1Type == ftGS1, encoding, sizeIndex);
    } catch (const Exception& e) {
        throw EStBarCodeError(e.Message().trimmed());
    }
    auto shared = std::make_shared<TDataMatrixSymbol>(std::move(symbol));
    return {double(shared->Size->Columns), double(shared->Size->Rows), [shared](TCanvas& canvas, const TRect& r) {
                PaintModules(canvas, r, shared->Size->Columns, shared->Size->Rows, 1,
                             [&](int c, int row) { return shared->IsDark(c, row); });
            }};
}

TPsSymbol OwnQRCode(const QString& code, const TpsParams& params)
{
    const TpsQRCodeParams& q = *params.QRCode();
    auto encoder = std::make_shared<TQREncoder>();
    // The mask also keeps the level a valid index into the letters of the error message below.
    const int level = q.EccLevel & 3;
    encoder->SetEclevel(level);
    encoder->SetMasktype(q.Mask >= 0 && q.Mask <= 7 ? q.Mask : -1);
    // The control's modes count one above the encoder's, hence the subtraction; a mode outside
    // numeric to Kanji is passed as -1.
    encoder->SetEmode(q.Mode >= qmNumeric && q.Mode <= qmKanji ? q.Mode - 1 : -1);
    // Kanji mode takes Shift JIS pairs; every other mode the UTF-8 bytes.
    encoder->SetUseJIS(q.Mode == qmKanji);
    const QByteArray bytes = q.Mode == qmKanji ? UnicodeToCodePage(code, 932) : SymbolBytes(code);
    // 0 means no fixed version, which is also what a version out of range becomes.
    const int fixed = q.Version >= 1 && q.Version <= QRMaxVersion ? q.Version : 0;
    bool encoded = false;
    // Without a fixed version the loop tries 1, 2, 3 and so on and stops at the first that
    // encodes, which gives the smallest symbol that holds the data. A fixed version gets a single
    // try and is not enlarged. Data that SetSource refuses skips the loop and ends in the same
    // error.
    if (encoder->SetSource(reinterpret_cast<const quint8*>(bytes.constData()), int(bytes.size())))
        for (int version = fixed > 0 ? fixed : 1; version <= (fixed > 0 ? fixed : QRMaxVersion) && !encoded; ++version) {
            encoder->SetVersion(version);
            encoded = encoder->Encode() == 0;
        }
    // The message names the version and the level letter: fixed version 5 at level 1 reads 5-M.
    // Without a fixed version it names the largest one.
    if (!encoded)
        throw EStBarCodeError(Format(QStringLiteral("数据超出 QR 码 %d-%s 版本的容量"),
                                     {fixed > 0 ? fixed : QRMaxVersion, QString(QChar(u"LMQH"[level]))}));
    const int side = encoder->Modules();
    return {double(side), double(side), [encoder, side](TCanvas& canvas, const TRect& r) {
                // This IsDark takes the row first and the column second, the reverse of the PDF417
                // and Data Matrix symbols. Without the swap the symbol would come out mirrored
                // along its diagonal.
                PaintModules(canvas, r, side, side, 1, [&](int c, int row) { return encoder->IsDark(row, c); });
            }};
}

TPsSymbol Zint(TpsBarcodeSymbology symbology, const QString& code, const TpsParams& params, bool checkDigit)
{
    const TPsKind& kind = kKinds[symbology];
    // The deleter hands the symbol back to libzint, which frees the vector output with it. The
    // paint function captures this pointer, so the vector is still there when it is drawn.
    std::shared_ptr<zint_symbol> z(ZBarcode_Create(), [](zint_symbol* p) { ZBarcode_Delete(p); });
    if (z == nullptr)
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    // Set before the options, because SetZintOptions may replace it and chooses options by the
    // result.
    z->symbology = kind.zint;
    SetZintOptions(*z, symbology, params, checkDigit);
    const QByteArray data = ZintData(symbology, code, params);
    const int error = ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    // Codes below ZINT_ERROR are warnings with which libzint still makes the symbol, so they pass.
    if (error >= ZINT_ERROR)
        throw EStBarCodeError(QString::fromLatin1(z->errtxt));
    // The angle is 0 because turning is left to PaintBarCode, which does it the same way for all
    // makers.
    if (ZBarcode_Buffer_Vector(z.get(), 0) >= ZINT_ERROR || z->vector == nullptr)
        throw EStBarCodeError(QString::fromLatin1(z->errtxt));
    const double unitsPerModule = 2.0 * (z->scale > 0 ? z->scale : 1.0);
    const bool matrix = kind.matrix;
    // Vector units become modules: a width of 190 at scale 1 is 95 modules. A symbol that is no
    // matrix reports 0 rows, so its height is free.
    return {z->vector->width / unitsPerModule, matrix ? z->vector->height / unitsPerModule : 0,
            [z, matrix](TCanvas& canvas, const TRect& r) { PaintZint(*z, *z->vector, matrix, canvas, r); }};
}

// The one-dimensional component's symbol; its width in modules counts a
// wide element of the two-width kinds at the ratio.
TPsSymbol Linear(const TPsKind& kind, const TpsBarcode& control)
{
    // Created without an owner, since the shared pointer captured by the paint function ends its
    // life.
    auto bar = std::make_shared<TStBarCode>(nullptr);
    bar->SetBarCodeType(TStBarCodeType(kind.st));
    bar->SetExtendedSyntax(kind.extended && kind.st != S::bcUPC_E);
    bar->SetAddCheckChar((control.Options & boAutoCheckDigit) != 0);
    bar->SetShowCode(control.CaptionHumanVisible);
    bar->SetBarColor(control.LinesColor);
    // The control's ratio is narrowed to two values: 25 and above gives 3, anything below gives 2.
    bar->SetBarNarrowToWideRatio(control.Params()->Ratio >= 25 ? 3 : 2);
    const QString& code = control.BarCode;
    // Subset C packs two digits into one symbol character, so 123456 takes three instead of six.
    // It needs an even number of digits. The test against 128 is there because isDigit also
    // accepts the digits of other scripts.
    if (kind.st == S::bcCode128 && !code.isEmpty() && code.size() % 2 == 0
        && std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        bar->SetCode128Subset(csCodeC);
    // UPC-E of number system 1 takes the system digit in front.
    bar->SetCode(kind.st == S::bcUPC_E && kind.extended && code.size() == 6 ? QStringLiteral("1") + code : code);
    // Encoded only after all the settings above, since they decide which elements come out.
    const TStBarSymbol symbol = bar->Encode();
    double modules = 0;
    for (char e : symbol.elements) {
        // Characters 0 to 4 and 5 to 9 both stand for widths 1 to 5: for a 6, 6 % 5 + 1 gives 2.
        // In a two-width kind that 2 means a wide element and counts as the ratio, so at ratio 3
        // it adds three modules.
        const int width = (e - '0') % 5 + 1;
        modules += symbol.twoWidth && width == 2 ? bar->BarNarrowToWideRatio() : width;
    }
    return {modules, 0, [bar](TCanvas& canvas, const TRect& r) { bar->PaintToCanvas(canvas, r); }};
}

// The quiet zone's marks: "<" in the left margin, ">" in the right, each
// IndicatorSize modules wide, at the foot of the symbol.
void PaintIndicators(TCanvas& canvas, const TpsQuietZone& zone, const TRect& symbol, double m)
{
    if (zone.Style == qzNone || m <= 0)
        return;
    // With IndicatorSize 5 and 2 pixels to the module a mark is 10 pixels wide. It is twice as
    // high, reaching from the symbol's foot 20 pixels up with its tip halfway.
    const int size = int(std::lround(std::clamp(zone.IndicatorSize, 1, 100) * m));
    const int bottom = symbol.Bottom, middle = bottom - size;
    const auto chevron = [&](int tip, int back) {
        const TPoint points[] = {{back, middle - size}, {tip, middle}, {back, bottom}};
        canvas.Polyline(points);
    };
    // One module of space stays between mark and symbol, and the tip points outward. With the
    // symbol's left edge at 30, 2 pixels to the module and a size of 10, the open side is at 28
    // and the tip at 18.
    if (zone.Style == qzMarkLeft || zone.Style == qzMarkBoth)
        chevron(symbol.Left - size - int(m), symbol.Left - int(m));
    if (zone.Style == qzMarkRight || zone.Style == qzMarkBoth)
        chevron(symbol.Right + size + int(m), symbol.Right + int(m));
}

} // namespace

const TTypeInfo& TypeInfoTpsBarcodeSymbology()
{
    // Built once, at the first call. Each name's place in the list is its row in kKinds and so the
    // ordinal of the symbology.
    static const auto info = [] {
        QStringList names;
        for (const TPsKind& kind : kKinds)
            names << QString::fromLatin1(kind.name);
        return TTypeInfo::Enumeration(QStringLiteral("TpsBarcodeSymbology"), names);
    }();
    return info;
}

// --- parameter objects ---------------------------------------------------------------------

const TClassInfo& TpsPDF417Params::StaticClassInfo()
{
    using P = TPropBuilder<TpsPDF417Params>;
    using T = TpsPDF417Params;
    // Mode and SecurityLevel are clamped as they are set, which also keeps them within their byte.
    // Rows and Cols are stored as given and brought into range only when a symbol is encoded.
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TpsPDF417Params"), TPersistent::StaticClassInfo(),
        {
            P::Integer("Mode", [](const T& o) { return int(o.Mode); }, [](T& o, int v) { o.Mode = quint8(std::clamp(v, 0, 3)); }),
            P::Integer("Rows", [](const T& o) { return o.Rows; }, [](T& o, int v) { o.Rows = v; }),
            P::Integer("Cols", [](const T& o) { return o.Cols; }, [](T& o, int v) { o.Cols = v; }),
            P::Integer("SecurityLevel", [](const T& o) { return int(o.SecurityLevel); },
                       [](T& o, int v) { o.SecurityLevel = quint8(std::clamp(v, 0, 9)); }),
            P::String("Sender", [](const T& o) { return o.Sender; }, [](T& o, const QString& v) { o.Sender = v; }),
            P::String("FileName", [](const T& o) { return o.FileName; }, [](T& o, const QString& v) { o.FileName = v; }),
        });
    return info;
}

// Copies field by field from an object of the same class. Any other source, a null one included,
// goes to TPersistent::Assign. A field added to the class must be added here too, or copies will
// silently keep their old value; the same holds for the other Assign methods below.
void TpsPDF417Params::Assign(const TPersistent* source)
{
    if (const auto* o = dynamic_cast<const TpsPDF417Params*>(source)) {
        Mode = o->Mode, Rows = o->Rows, Cols = o->Cols, SecurityLevel = o->SecurityLevel, TimeStamp = o->TimeStamp;
        Sender = o->Sender, Addresse = o->Addresse, FileSize = o->FileSize, Kind = o->Kind, FileName = o->FileName;
        Checksum = o->Checksum, UseMacro = o->UseMacro;
        return;
    }
    TPersistent::Assign(source);
}

const TClassInfo& TpsQRCodeParams::StaticClassInfo()
{
    using P = TPropBuilder<TpsQRCodeParams>;
    using T = TpsQRCodeParams;
    // Version and Mask are stored unchecked. OwnQRCode and SetZintOptions test them against the
    // range of the form being made, which differs between QR and Micro QR.
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TpsQRCodeParams"), TPersistent::StaticClassInfo(),
        {
            P::Integer("EccLevel", [](const T& o) { return int(o.EccLevel); },
                       [](T& o, int v) { o.EccLevel = quint8(std::clamp(v, 0, 3)); }),
            P::Bool("MicroQR", [](const T& o) { return o.MicroQR; }, [](T& o, bool v) { o.MicroQR = v; }),
            P::Integer("Version", [](const T& o) { return o.Version; }, [](T& o, int v) { o.Version = v; }),
            P::Integer("Mask", [](const T& o) { return o.Mask; }, [](T& o, int v) { o.Mask = v; }),
        });
    return info;
}

void TpsQRCodeParams::Assign(const TPersistent* source)
{
    if (const auto* o = dynamic_cast<const TpsQRCodeParams*>(source)) {
        EccLevel = o->EccLevel, Mode = o->Mode, MicroQR = o->MicroQR, Version = o->Version, Mask = o->Mask;
        FileName = o->FileName, Checksum = o->Checksum;
        return;
    }
    TPersistent::Assign(source);
}

const TClassInfo& TpsGS1Params::StaticClassInfo()
{
    // No properties are registered for this class, so its fields are carried over by Assign and
    // not by name. The same goes for TpsDataMatrixParams.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TpsGS1Params"), TPersistent::StaticClassInfo(), {});
    return info;
}

void TpsGS1Params::Assign(const TPersistent* source)
{
    if (const auto* o = dynamic_cast<const TpsGS1Params*>(source)) {
        FNC1InputType = o->FNC1InputType, FNC1Type = o->FNC1Type;
        return;
    }
    TPersistent::Assign(source);
}

const TClassInfo& TpsDataMatrixParams::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TpsDataMatrixParams"), TPersistent::StaticClassInfo(), {});
    return info;
}

void TpsDataMatrixParams::Assign(const TPersistent* source)
{
    if (const auto* o = dynamic_cast<const TpsDataMatrixParams*>(source)) {
        Encoding = o->Encoding, Version = o->Version;
        return;
    }
    TPersistent::Assign(source);
}

const TClassInfo& TpsParams::StaticClassInfo()
{
    using P = TPropBuilder<TpsParams>;
    using T = TpsParams;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TpsParams"), TPersistent::StaticClassInfo(),
        {
            P::Object("PDF417", &T::PDF417),
            P::Object("QRCode", &T::QRCode),
            P::Object("GS1", &T::GS1),
            P::Object("DataMatrix", &T::DataMatrix),
            P::Integer("ECI", [](const T& o) { return o.ECI; }, [](T& o, int v) { o.ECI = v; }),
        });
    return info;
}

// The four parts exist from the start, and Assign copies into them instead of replacing them, so a
// pointer to one of them stays good across an assignment.
TpsParams::TpsParams()
    : pdf417_(std::make_unique<TpsPDF417Params>())
    , qrCode_(std::make_unique<TpsQRCodeParams>())
    , gs1_(std::make_unique<TpsGS1Params>())
    , dataMatrix_(std::make_unique<TpsDataMatrixParams>())
{
}

TpsParams::~TpsParams() = default;

void TpsParams::Assign(const TPersistent* source)
{
    const auto* o = dynamic_cast<const TpsParams*>(source);
    if (o == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Each part copies its own fields, so the two objects share nothing afterwards.
    pdf417_->Assign(o->pdf417_.get());
    qrCode_->Assign(o->qrCode_.get());
    gs1_->Assign(o->gs1_.get());
    dataMatrix_->Assign(o->dataMatrix_.get());
    ECI = o->ECI, FileID = o->FileID, Ratio = o->Ratio, SegmentCount = o->SegmentCount, SegmentIndex = o->SegmentIndex;
}

const TClassInfo& TpsQuietZone::StaticClassInfo()
{
    using P = TPropBuilder<TpsQuietZone>;
    using T = TpsQuietZone;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TpsQuietZone"), TPersistent::StaticClassInfo(),
        {
            P::Integer("Left", [](const T& o) { return o.Left; }, [](T& o, int v) { o.Left = v; }),
            P::Integer("Top", [](const T& o) { return o.Top; }, [](T& o, int v) { o.Top = v; }),
            P::Integer("Right", [](const T& o) { return o.Right; }, [](T& o, int v) { o.Right = v; }),
            P::Integer("Bottom", [](const T& o) { return o.Bottom; }, [](T& o, int v) { o.Bottom = v; }),
            P::Bool("Visible", [](const T& o) { return o.Visible; }, [](T& o, bool v) { o.Visible = v; }),
        });
    return info;
}

// The margins EAN-13 asks for, 11 modules on the left and 7 on the right. Every TpsBarcode begins
// with this zone, whatever its symbology.
std::unique_ptr<TpsQuietZone> TpsQuietZone::CreateEan()
{
    auto zone = std::make_unique<TpsQuietZone>();
    zone->Left = 11;
    zone->Right = 7;
    return zone;
}

void TpsQuietZone::Assign(const TPersistent* source)
{
    if (const auto* o = dynamic_cast<const TpsQuietZone*>(source)) {
        Left = o->Left, Top = o->Top, Right = o->Right, Bottom = o->Bottom;
        IndicatorSize = o->IndicatorSize, Style = o->Style, Visible = o->Visible;
        return;
    }
    TPersistent::Assign(source);
}

// --- the control ---------------------------------------------------------------------------

const TClassInfo& TpsBarcode::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TpsBarcode>(QStringLiteral("TpsBarcode"), TComponent::StaticClassInfo(), {});
    return info;
}

TpsBarcode::TpsBarcode(TComponent* owner)
    : TComponent(owner), params_(std::make_unique<TpsParams>()), quietZone_(TpsQuietZone::CreateEan())
{
}

TpsBarcode::~TpsBarcode() = default;

bool TpsBarcode::Supports(TpsBarcodeSymbology symbology)
{
    // The range is tested first so that the table is not read past its end.
    return int(symbology) < PsBarcodeSymbologyCount && (kKinds[symbology].st >= 0 || kKinds[symbology].zint > 0);
}

// Draws nothing for an empty code, the kind bcNone or an empty rectangle, and raises
// EStBarCodeError for a kind that has no maker.
void TpsBarcode::PaintBarCode(TCanvas& canvas, const TRect& r) const
{
    const int symbology = int(BarcodeSymbology);
    if (symbology == ps::bcNone || BarCode.isEmpty())
        return;
    if (!Supports(BarcodeSymbology))
        Unsupported(BarcodeSymbology);
    const TPsKind& kind = kKinds[symbology];
    // Rounds the angle to the nearest quarter turn and brings it into 0 to 3. Since % keeps the
    // sign in C++, -90 gives -1 at first, and adding 4 before the second % makes it 3.
    const int quarter = ((int(std::lround(Angle / 90.0)) % 4) + 4) % 4;
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    if (w <= 0 || h <= 0)
        return;
    // Drawn upright into a picture of the turned size, then turned into place.
    const bool sideways = quarter % 2 == 1;
    // A rectangle of 200 by 80 turned by 90 degrees is drawn as an upright picture of 80 by 200,
    // so the module size is fitted to the space the symbol will really have.
    const int pw = sideways ? h : w, ph = sideways ? w : h;
    const bool micro = (BarcodeSymbology == ps::bcPDF417 && params_->PDF417()->Kind == pkMicro)
        || (BarcodeSymbology == ps::bcQRCode && params_->QRCode()->MicroQR);
    const bool checkDigit = (Options & boAutoCheckDigit) != 0;
    // Encoded first, so data the kind refuses raises before anything is drawn.
    TPsSymbol symbol;
    // The order matters: the one-dimensional component comes first, then the own encoders, and
    // libzint takes what is left, including the micro forms that the own encoders are kept from.
    if (kind.st >= 0)
        symbol = Linear(kind, *this);
    else if (kind.own && !micro && BarcodeSymbology == ps::bcPDF417)
        symbol = OwnPDF417(BarCode, *params_, pw, ph);
    else if (kind.own && BarcodeSymbology == ps::bcDataMatrix)
        symbol = OwnDataMatrix(BarCode, *params_);
    else if (kind.own && !micro && BarcodeSymbology == ps::bcQRCode)
        symbol = OwnQRCode(BarCode, *params_);
    else
        symbol = Zint(BarcodeSymbology, BarCode, *params_, checkDigit);

    // The quiet zone's margins are modules of the symbol as it fits with them.
    TRect inner{0, 0, pw, ph};
    double module = 0;
    const TpsQuietZone& zone = *quietZone_;
    if (zone.Visible) {
        const auto margin = [](qint32 v) { return std::clamp(v, 0, 1000); };
        // A symbol of 95 modules with margins of 11 and 7 counts 113. In 300 pixels that is 2.65 a
        // module, cut to 2. The spare 74 pixels are split evenly, so the symbol runs from 37 + 22
        // = 59 to 59 + 190 = 249.
        module = FitModule(pw, ph, symbol.columns + margin(zone.Left) + margin(zone.Right),
                           symbol.rows > 0 ? symbol.rows + margin(zone.Top) + margin(zone.Bottom) : 0);
        // The symbol's own box at that module, the margins around it, the
        // whole centred.
        const double across = symbol.columns + margin(zone.Left) + margin(zone.Right);
        const int left = int(std::floor((pw - across * module) / 2 + margin(zone.Left) * module));
        const int right = left + int(std::lround(symbol.columns * module));
        if (symbol.rows > 0) {
            const double down = symbol.rows + margin(zone.Top) + margin(zone.Bottom);
            const int top = int(std::floor((ph - down * module) / 2 + margin(zone.Top) * module));
            inner = {left, top, right, top + int(std::lround(symbol.rows * module))};
        } else {
            // A one-dimensional symbol has no height of its own, so the bars fill what the top and
            // bottom margins leave.
            inner = {left, int(std::lround(margin(zone.Top) * module)), right,
                     ph - int(std::lround(margin(zone.Bottom) * module))};
        }
        // Margins that leave the symbol no room end the drawing here, before the white background
        // is painted.
        if (module <= 0 || inner.Right <= inner.Left || inner.Bottom <= inner.Top)
            return;
    }
    TMetafile picture;
    picture.SetWidth(pw);
    picture.SetHeight(ph);
    {
        // The block ends the recorder's life before the picture is stretched or turned below.
        TMetafileCanvas recorder(&picture, 0);
        recorder.Brush()->SetStyle(TBrushStyle::bsSolid);
        recorder.Brush()->SetColor(LinesColor);
        symbol.paint(recorder, inner);
        if (zone.Visible) {
            recorder.Pen()->SetColor(LinesColor);
            // The marks are drawn with lines one module thick, cut to whole pixels and never
            // thinner than one.
            recorder.Pen()->SetWidth(std::max(1, int(module)));
            PaintIndicators(recorder, zone, inner, module);
        }
    }
    // The white covers the whole rectangle, quiet zone included, and has to be painted before the
    // picture goes on top.
    if (!(Options & boTransparent)) {
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(clWhite);
        canvas.FillRect(r);
    }
    // The unturned picture is drawn directly, because TurnMetafile does nothing for an angle of 0
    // and would leave an empty target.
    if (quarter == 0) {
        canvas.StretchDraw(r, &picture);
        return;
    }
    TMetafile turned;
    // The size passed is that of the turned picture, which is the unswapped width and height of
    // the rectangle.
    TurnMetafile(picture, turned, quarter * 90, {w, h});
    canvas.StretchDraw(r, &turned);
}

// --- turning pictures ----------------------------------------------------------------------

void TurnMetafile(const TMetafile& source, TMetafile& target, int angle, QSize size)
{
    const int w = source.Width(), h = source.Height();
    // The target is left untouched here, so a caller must deal with an angle of 0 itself.
    if (angle == 0 || w <= 0 || h <= 0)
        return;
    // Counter-clockwise on the page: the source's centre lands on the
    // centre of the new picture.
    const double b = -angle * std::numbers::pi / 180;
    const double c = std::cos(b), s = std::sin(b);
    const double cx = w / 2.0, cy = h / 2.0;
    // Rotates about the source's centre and moves that to the centre of the new size. For a source
    // of 80 by 200 turned 90 degrees into 200 by 80 the shift is 0 and 80, so the top left corner
    // lands at the bottom left. The angle was negated because y grows downward.
    const QTransform turn(c, s, -s, c, size.width() / 2.0 - (cx * c - cy * s), size.height() / 2.0 - (cx * s + cy * c));
    // The changes are made on a copy, so the source picture keeps its drawing.
    TDrawing drawing = source.Drawing();
    for (TDrawState& state : drawing.states) {
        // Qt applies the left factor first, so each state's own transform acts before the turn.
        // The other order would turn the coordinates before they are scaled or moved into place.
        state.transform = state.transform * turn;
        // The clip goes through the turn alone, as it is treated as already being in picture
        // coordinates and not under the state's transform.
        if (state.clipped)
            state.clip = turn.map(state.clip);
    }
    drawing.size = size;
    target.Clear();
    target.SetDrawing(std::move(drawing));
    target.SetWidth(size.width());
    target.SetHeight(size.height());
}

} // namespace platform
