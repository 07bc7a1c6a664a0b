/*
 * Keeps a barcode's settings in plain fields plus a parameter object and a quiet-zone object, and
 * passes them to a single painter object just before each painting. Draw fixes the object's size,
 * draws background and frame, then leaves the symbol to PaintPsBarcode, which takes the memo text
 * and puts a message in the symbol's place when the painter fails. The two stream methods treat
 * the settings as one flat record in which position alone identifies a field, so they have to
 * change together.
 */
#include "zivurozuzidev/objects/barcode/ps_barcode_view.h"

#include "zivurozuzidev/objects/barcode/barcode_message.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/text_functions.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

namespace zivurozuzidev {

namespace {

constexpr quint16 PsBarCodeRecordVersion = 0;

} // namespace

const platform::TClassInfo& TRMpsBarCodeView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMpsBarCodeView>;
    using V = TRMpsBarCodeView;
    // Parameters and quiet zone are published as nested objects, so their own settings are reached
    // through them rather than listed here.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMpsBarCodeView"), TRMReportView::StaticClassInfo(),
        {
            P::Bool("SecureZoom", &V::SecureZoom, &V::SetSecureZoom).Default(true),
            P::Bool("AutoSize", &V::AutoSize, &V::SetAutoSize).Default(true),
            P::Bool("AutoCheckDigit", &V::AutoCheckDigit, &V::SetAutoCheckDigit).Default(true),
            P::Bool("Transparent", &V::Transparent, &V::SetTransparent).Default(true),
            P::Enum("BarCodeType", platform::TypeInfoTpsBarcodeSymbology(), &V::BarCodeType, &V::SetBarCodeType),
            P::Integer("Angle", &V::Angle, &V::SetAngle),
            P::Ordinal("BarCodeColor", platform::TypeInfoTColor(), &V::BarCodeColor, &V::SetBarCodeColor),
            P::Object("BarCodeParams", &V::BarCodeParams, &V::SetBarCodeParams),
            P::Object("QuietZone", &V::QuietZone, &V::SetQuietZone),
            P::String("DataField", &V::DataField, &V::SetDataField),
        });
    return info;
}

TRMpsBarCodeView::TRMpsBarCodeView()
    : barCode_(std::make_unique<platform::TpsBarcode>(nullptr))
    , params_(std::make_unique<platform::TpsParams>())
    , quietZone_(platform::TpsQuietZone::CreateEan())
{
    Typ = 100;
    BaseName = QStringLiteral("Bar");
    SetspHeight(30);
    SetspWidth(80);
    // The captions are switched off once, here, and PaintPsBarcode does not touch them. The
    // painter therefore keeps this state for its whole life.
    barCode_->CaptionUpperVisible = false;
    barCode_->CaptionBottomVisible = false;
    barCode_->CaptionHumanVisible = false;
    quietZone_->Visible = true;
    quietZone_->Style = platform::qzNone;
    quietZone_->IndicatorSize = 2;
}

TRMpsBarCodeView::~TRMpsBarCodeView() = default;

void TRMpsBarCodeView::SetBarCodeType(platform::TpsBarcodeSymbology value)
{
    // A number at or beyond the count of symbologies becomes Code 128, so a script or a stream
    // cannot leave a type past the end of the enumeration in the field.
    barCodeType_ = int(value) < platform::PsBarcodeSymbologyCount ? value : platform::ps::bcCode128;
}

// Fills the existing parameter and quiet-zone objects in place, so pointers handed out earlier by
// the view stay valid. Every read must match a write in SaveToStream in both order and size.
void TRMpsBarCodeView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    platform::TpsParams& p = *params_;
    platform::TpsPDF417Params& pdf = *p.PDF417();
    platform::TpsQRCodeParams& qr = *p.QRCode();
    platform::TpsQuietZone& zone = *quietZone_;
    // Shortens the enumeration reads below, each of which gives the number of values, the fallback
    // and the name of the field.
    const auto byte = [&](int count, quint8 fallback, const char* field) {
        return ReadEnumByte(stream, count, fallback, field);
    };
    // The version is not used, as there is a single layout, but it must still be consumed: without
    // this read each later field would start two bytes too early.
    RMReadWord(stream);
    SetBarCodeType(platform::TpsBarcodeSymbology(byte(platform::PsBarcodeSymbologyCount, platform::ps::bcCode128, "BarCodeType")));
    SetBarCodeColor(RMReadInt32(stream));
    SetAngle(RMReadInt32(stream));
    p.ECI = RMReadInt32(stream);
    p.FileID = RMReadString(stream);
    p.Ratio = RMReadByte(stream);
    p.SegmentCount = RMReadInt32(stream);
    p.SegmentIndex = RMReadInt32(stream);
    p.DataMatrix()->Encoding = byte(7, platform::deAuto, "DataMatrix.Encoding");
    p.DataMatrix()->Version = byte(platform::PsDataMatrixVersionCount, 0, "DataMatrix.Version");
    p.GS1()->FNC1InputType = byte(3, platform::fitParentheses, "GS1.FNC1InputType");
    p.GS1()->FNC1Type = byte(3, platform::ftNone, "GS1.FNC1Type");
    pdf.Mode = byte(4, platform::pmAuto, "PDF417.Mode");
    pdf.Rows = RMReadInt32(stream);
    pdf.Cols = RMReadInt32(stream);
    pdf.SecurityLevel = byte(10, platform::psAuto, "PDF417.SecurityLevel");
    // Near day 45000 a float moves in steps of 1/256 of a day, about five and a half minutes, so a
    // time of day comes back up to nearly three minutes off.
    pdf.TimeStamp = double(RMReadFloat(stream));
    pdf.Sender = RMReadString(stream);
    pdf.Addresse = RMReadString(stream);
    pdf.FileSize = RMReadInt32(stream);
    pdf.Kind = byte(3, platform::pkStandard, "PDF417.Kind");
    pdf.FileName = RMReadString(stream);
    pdf.Checksum = RMReadInt32(stream);
    pdf.UseMacro = RMReadBoolean(stream);
    qr.EccLevel = byte(4, platform::qrEccM, "QRCode.EccLevel");
    qr.Mode = byte(5, platform::qmAuto, "QRCode.Mode");
    qr.MicroQR = RMReadBoolean(stream);
    qr.Version = RMReadInt32(stream);
    qr.Mask = RMReadInt32(stream);
    qr.FileName = RMReadString(stream);
    qr.Checksum = RMReadInt32(stream);
    // The quiet zone is stored in alphabetical order of its fields, not side by side; regrouping
    // the four margins would break existing records.
    zone.Bottom = RMReadInt32(stream);
    zone.IndicatorSize = RMReadInt32(stream);
    zone.Left = RMReadInt32(stream);
    zone.Right = RMReadInt32(stream);
    zone.Style = byte(4, platform::qzNone, "QuietZone.Style");
    zone.Top = RMReadInt32(stream);
    zone.Visible = RMReadBoolean(stream);
    SetSecureZoom(RMReadBoolean(stream));
    SetAutoSize(RMReadBoolean(stream));
    SetAutoCheckDigit(RMReadBoolean(stream));
    SetTransparent(RMReadBoolean(stream));
}

// Writes every field whatever the symbology, so the QR code and PDF417 settings are stored even
// for a type that does not use them. That keeps the layout fixed and lets the reader go without
// branches.
void TRMpsBarCodeView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    const platform::TpsParams& p = *params_;
    const platform::TpsPDF417Params& pdf = *p.PDF417();
    const platform::TpsQRCodeParams& qr = *p.QRCode();
    const platform::TpsQuietZone& zone = *quietZone_;
    RMWriteWord(stream, PsBarCodeRecordVersion);
    // One byte is what LoadFromStream expects here, so the enumeration has to stay within 256
    // values.
    RMWriteByte(stream, quint8(barCodeType_));
    RMWriteInt32(stream, linesColor_);
    RMWriteInt32(stream, angle_);
    RMWriteInt32(stream, p.ECI);
    RMWriteString(stream, p.FileID);
    RMWriteByte(stream, p.Ratio);
    RMWriteInt32(stream, p.SegmentCount);
    RMWriteInt32(stream, p.SegmentIndex);
    RMWriteByte(stream, p.DataMatrix()->Encoding);
    RMWriteByte(stream, p.DataMatrix()->Version);
    RMWriteByte(stream, p.GS1()->FNC1InputType);
    RMWriteByte(stream, p.GS1()->FNC1Type);
    RMWriteByte(stream, pdf.Mode);
    RMWriteInt32(stream, pdf.Rows);
    RMWriteInt32(stream, pdf.Cols);
    RMWriteByte(stream, pdf.SecurityLevel);
    // A single-precision date-time, as the format has it: whole days survive,
    // the time of day only roughly.
    RMWriteFloat(stream, float(pdf.TimeStamp));
    RMWriteString(stream, pdf.Sender);
    RMWriteString(stream, pdf.Addresse);
    RMWriteInt32(stream, pdf.FileSize);
    RMWriteByte(stream, pdf.Kind);
    RMWriteString(stream, pdf.FileName);
    RMWriteInt32(stream, pdf.Checksum);
    RMWriteBoolean(stream, pdf.UseMacro);
    RMWriteByte(stream, qr.EccLevel);
    RMWriteByte(stream, qr.Mode);
    RMWriteBoolean(stream, qr.MicroQR);
    RMWriteInt32(stream, qr.Version);
    RMWriteInt32(stream, qr.Mask);
    RMWriteString(stream, qr.FileName);
    RMWriteInt32(stream, qr.Checksum);
    RMWriteInt32(stream, zone.Bottom);
    RMWriteInt32(stream, zone.IndicatorSize);
    RMWriteInt32(stream, zone.Left);
    RMWriteInt32(stream, zone.Right);
    RMWriteByte(stream, zone.Style);
    RMWriteInt32(stream, zone.Top);
    RMWriteBoolean(stream, zone.Visible);
    RMWriteBoolean(stream, secureZoom_);
    RMWriteBoolean(stream, autoSize_);
    RMWriteBoolean(stream, autoCheckDigit_);
    RMWriteBoolean(stream, transparent_);
}

void TRMpsBarCodeView::Draw(platform::TCanvas* canvas)
{
    // A QR code is square, so the height follows the width: an object 80 wide and 30 high becomes
    // 80 by 80. This changes the object itself, and comes before BeginDraw so that background,
    // frame and symbol all use the new size.
    if (barCodeType_ == platform::ps::bcQRCode && Height() != Width())
        SetHeight(Width());
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    ScaleForDraw();
    // Undoes the scaling on every way out, also when the painting throws.
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawBackground();
    // The frame goes under the symbol here, so a symbol that reaches the edge is drawn over it.
    DrawFrame();
    PaintPsBarcode(*canvas);
}

// Copies all settings at each painting, so the setters only need to store their value and a change
// shows at the next drawing.
void TRMpsBarCodeView::PaintPsBarcode(platform::TCanvas& canvas)
{
    platform::TpsBarcode& bar = *barCode_;
    bar.Angle = angle_;
    bar.BarcodeSymbology = barCodeType_;
    // Takes the whole memo, not just its first line. Trimming affects the two ends only, so line
    // breaks inside the text remain part of the data.
    bar.BarCode = platform::Trim(Memo1()->Text());
    bar.LinesColor = linesColor_;
    bar.SetParams(params_.get());
    bar.SetQuietZone(quietZone_.get());
    // Sets or clears one bit and leaves the others alone: with options 5, switching flag 4 off
    // gives 1. The casts are there because the bit operators widen to int.
    const auto option = [&bar](quint8 flag, bool on) {
        bar.Options = on ? quint8(bar.Options | flag) : quint8(bar.Options & ~flag);
    };
    option(platform::boSecurity, secureZoom_);
    option(platform::boAutoSize, autoSize_);
    option(platform::boAutoCheckDigit, autoCheckDigit_);
    option(platform::boTransparent, transparent_);
    // Only platform exceptions become a message; any other kind passes on to the caller, after the
    // guard in Draw has restored the scaling. No font is given, since this view has none of its
    // own, so the message uses the default one.
    try {
        bar.PaintBarCode(canvas, RealRect);
    } catch (const platform::Exception& failure) {
        RMDrawBarcodeMessage(canvas, RealRect, failure.Message());
    }
}

} // namespace zivurozuzidev
