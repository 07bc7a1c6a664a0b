#include "platform/barcodes/barcode_components.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/typeinfo.h"

#include <zint.h>

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// How each symbology is made: by the one-dimensional component (its kind,
// full ASCII, UPC-E number system 1), by libzint (its symbology, data in
// GS1 form, a matrix kept square), or not at all.
struct TPsKind {
    const char* name;
    int st = -1;
    bool extended = false;
    int zint = 0;
    bool gs1 = false;
    bool matrix = false;
};

constexpr int St(TStBarCodeType type) { return int(type); }
using S = TStBarCodeType;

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
    {"bcPDF417", -1, false, BARCODE_PDF417, false, true},
    {"bcCodablockF", -1, false, BARCODE_CODABLOCKF, false, true},
    {"bcSSCC", -1, false, BARCODE_GS1_128, true},
    {"bcSISAC"},
    {"bcCode16K", -1, false, BARCODE_CODE16K, false, true},
    {"bcCodabarMonarch", St(S::bcCodabar)},
    {"bcFim", -1, false, BARCODE_FIM},
    {"bcTelepen", -1, false, BARCODE_TELEPEN},
    {"bcIntelligentMail", -1, false, BARCODE_USPS_IMAIL},
    {"bcAustraliaPost", -1, false, BARCODE_AUSPOST},
    {"bcDataMatrix", -1, false, BARCODE_DATAMATRIX, false, true},
    {"bcQRCode", -1, false, BARCODE_QRCODE, false, true},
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
    const bool brackets = params.GS1()->FNC1InputType == fitBrackets;
    if (symbology == ps::bcSSCC && !data.startsWith(brackets ? u'[' : u'('))
        data = (brackets ? QStringLiteral("[00]") : QStringLiteral("(00)")) + data;
    return data.toUtf8();
}

void SetZintOptions(zint_symbol& z, TpsBarcodeSymbology symbology, const TpsParams& params, bool checkDigit)
{
    z.input_mode = UNICODE_MODE;
    if (kKinds[symbology].gs1)
        z.input_mode = params.GS1()->FNC1InputType == fitBrackets ? GS1_MODE : GS1_MODE | GS1PARENS_MODE;
    z.show_hrt = 0;
    z.eci = params.ECI;
    switch (symbology) {
    case ps::bcPDF417: {
        const TpsPDF417Params& p = *params.PDF417();
        z.symbology = p.Kind == pkTruncated ? BARCODE_PDF417COMP : p.Kind == pkMicro ? BARCODE_MICROPDF417 : BARCODE_PDF417;
        if (p.SecurityLevel > psAuto && p.SecurityLevel <= psLevel8 && z.symbology != BARCODE_MICROPDF417)
            z.option_1 = p.SecurityLevel - 1;
        z.option_2 = std::clamp(p.Cols, 0, 30);
        z.option_3 = z.symbology == BARCODE_MICROPDF417 ? 0 : std::clamp(p.Rows, 0, 90);
        if (z.option_3 > 0 && z.option_3 < 3)
            z.option_3 = 3;
        break;
    }
    case ps::bcQRCode: {
        const TpsQRCodeParams& q = *params.QRCode();
        z.symbology = q.MicroQR ? BARCODE_MICROQR : BARCODE_QRCODE;
        z.option_1 = (q.EccLevel & 3) + 1;
        z.option_2 = std::clamp(q.Version, 0, q.MicroQR ? 4 : 40);
        if (q.Mask >= 0 && q.Mask <= (q.MicroQR ? 3 : 7))
            z.option_3 = (q.Mask + 1) << 8;
        break;
    }
    case ps::bcDataMatrix:
        z.option_2 = params.DataMatrix()->Version < PsDataMatrixVersionCount ? params.DataMatrix()->Version : 0;
        break;
    case ps::bcMSIPlessey: z.option_2 = checkDigit ? 1 : 0; break;
    case ps::bc25Matrix:
    case ps::bc25Industrial:
    case ps::bc25IATA:
    case ps::bc25Datalogic: z.option_2 = checkDigit ? 1 : 0; break;
    default: break;
    }
}

// The quiet zone's margins, in screen pixels, taken off the rectangle.
TRect Inner(const TRect& r, const TpsQuietZone& zone)
{
    if (!zone.Visible)
        return r;
    const auto margin = [](qint32 v) { return std::clamp(v, 0, 10000); };
    return {r.Left + margin(zone.Left), r.Top + margin(zone.Top), r.Right - margin(zone.Right),
            r.Bottom - margin(zone.Bottom)};
}

// The libzint symbol's bars fitted into r: whole pixels per module where r
// has room, a matrix kept square, centred.
void PaintZint(const zint_symbol& z, const zint_vector& v, bool matrix, TCanvas& canvas, const TRect& r)
{
    const double rw = r.Right - r.Left, rh = r.Bottom - r.Top;
    if (v.width <= 0 || v.height <= 0 || z.width <= 0)
        return;
    // libzint's vector units: two to the module at scale 1.
    const double unitsPerModule = 2.0 * (z.scale > 0 ? z.scale : 1.0);
    const auto whole = [&](double factor) {
        const double module = factor * unitsPerModule;
        return module >= 1 ? std::floor(module) / unitsPerModule : factor;
    };
    double sx = whole(rw / v.width);
    double sy = matrix ? sx : rh / v.height;
    if (matrix) {
        sx = sy = whole(std::min(rw / v.width, rh / v.height));
    }
    const double left = r.Left + (rw - v.width * sx) / 2;
    const double top = r.Top + (rh - v.height * sy) / 2;
    for (const zint_vector_rect* rect = v.rectangles; rect != nullptr; rect = rect->next) {
        if (rect->colour > 0 && rect->colour != 7)
            continue; // only the foreground's bars and modules
        canvas.FillRect({int(std::lround(left + rect->x * sx)), int(std::lround(top + rect->y * sy)),
                         int(std::lround(left + (rect->x + rect->width) * sx)),
                         int(std::lround(top + (rect->y + rect->height) * sy))});
    }
}

} // namespace

const TTypeInfo& TypeInfoTpsBarcodeSymbology()
{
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
    return int(symbology) < PsBarcodeSymbologyCount && (kKinds[symbology].st >= 0 || kKinds[symbology].zint > 0);
}

void TpsBarcode::PaintBarCode(TCanvas& canvas, const TRect& r) const
{
    const int symbology = int(BarcodeSymbology);
    if (symbology == ps::bcNone || BarCode.isEmpty())
        return;
    if (!Supports(BarcodeSymbology))
        Unsupported(BarcodeSymbology);
    const TPsKind& kind = kKinds[symbology];
    const int quarter = ((int(std::lround(Angle / 90.0)) % 4) + 4) % 4;
    const TRect inner = Inner(r, *quietZone_);
    const int w = inner.Right - inner.Left, h = inner.Bottom - inner.Top;
    if (w <= 0 || h <= 0)
        return;
    // Drawn upright into a picture of the turned size, then turned into place.
    const bool sideways = quarter % 2 == 1;
    const int pw = sideways ? h : w, ph = sideways ? w : h;
    TMetafile picture;
    picture.SetWidth(pw);
    picture.SetHeight(ph);
    {
        TMetafileCanvas recorder(&picture, 0);
        recorder.Brush()->SetStyle(TBrushStyle::bsSolid);
        recorder.Brush()->SetColor(LinesColor);
        if (kind.st >= 0) {
            TStBarCode bar(nullptr);
            bar.SetBarCodeType(TStBarCodeType(kind.st));
            bar.SetExtendedSyntax(kind.extended && kind.st != S::bcUPC_E);
            bar.SetAddCheckChar((Options & boAutoCheckDigit) != 0);
            bar.SetShowCode(CaptionHumanVisible);
            bar.SetBarColor(LinesColor);
            bar.SetBarNarrowToWideRatio(params_->Ratio >= 25 ? 3 : 2);
            if (kind.st == S::bcCode128 && !BarCode.isEmpty() && BarCode.size() % 2 == 0
                && std::all_of(BarCode.begin(), BarCode.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
                bar.SetCode128Subset(csCodeC);
            // UPC-E of number system 1 takes the system digit in front.
            const QString code = kind.st == S::bcUPC_E && kind.extended && BarCode.size() == 6 ? QStringLiteral("1") + BarCode : BarCode;
            bar.SetCode(code);
            bar.PaintToCanvas(recorder, {0, 0, pw, ph});
        } else {
            zint_symbol* z = ZBarcode_Create();
            if (z == nullptr)
                throw EOutOfMemory(QStringLiteral("Out of memory"));
            const TScopeExit release([z] { ZBarcode_Delete(z); });
            z->symbology = kind.zint;
            SetZintOptions(*z, BarcodeSymbology, *params_, (Options & boAutoCheckDigit) != 0);
            const QByteArray data = ZintData(BarcodeSymbology, BarCode, *params_);
            const int error = ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
            if (error >= ZINT_ERROR)
                throw EStBarCodeError(QString::fromLatin1(z->errtxt));
            if (ZBarcode_Buffer_Vector(z, 0) >= ZINT_ERROR || z->vector == nullptr)
                throw EStBarCodeError(QString::fromLatin1(z->errtxt));
            PaintZint(*z, *z->vector, kind.matrix, recorder, {0, 0, pw, ph});
        }
    }
    if (!(Options & boTransparent)) {
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(clWhite);
        canvas.FillRect(r);
    }
    if (quarter == 0) {
        canvas.StretchDraw(inner, &picture);
        return;
    }
    TMetafile turned;
    TurnMetafile(picture, turned, quarter * 90, {w, h});
    canvas.StretchDraw(inner, &turned);
}

// --- turning pictures ----------------------------------------------------------------------

void TurnMetafile(const TMetafile& source, TMetafile& target, int angle, QSize size)
{
    const int w = source.Width(), h = source.Height();
    if (angle == 0 || w <= 0 || h <= 0)
        return;
    // Counter-clockwise on the page: the source's centre lands on the
    // centre of the new picture.
    const double b = -angle * std::numbers::pi / 180;
    const double c = std::cos(b), s = std::sin(b);
    const double cx = w / 2.0, cy = h / 2.0;
    const QTransform turn(c, s, -s, c, size.width() / 2.0 - (cx * c - cy * s), size.height() / 2.0 - (cx * s + cy * c));
    TDrawing drawing = source.Drawing();
    for (TDrawState& state : drawing.states) {
        state.transform = state.transform * turn;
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
