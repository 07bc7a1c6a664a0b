/*
 * Implements the one-dimensional barcode object: its settings, its stream record, its drawing and
 * the opening of its editor. The view owns the barcode component, and the settings object is a
 * thin layer that forwards to it, so streaming, the property table, the editor and Draw work on
 * one shared state; only the rotation is kept in the settings object itself. Draw takes the first
 * memo line through CodeOfLine, records the symbol into a metafile, turns it if asked and
 * stretches it into the object's rectangle. LoadFromStream and SaveToStream must keep the same
 * field order.
 */
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"

#include "zivurozuzidev/objects/barcode/barcode_message.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/clip_scope.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/text_functions.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/engine/graphic_drawing.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/objects/barcode/st_barcode_form.h"

#include <cmath>

namespace zivurozuzidev {

namespace {

// Written ahead of the barcode fields. LoadFromStream reads past the word without testing it, so
// raising the number alone changes nothing on load.
constexpr quint16 BarCodeRecordVersion = 0;

// Fixed-point form of the fractional settings: 2.5 is stored as 2500. The clamp comes before the
// rounding so that the result fits a qint32: 3,000,000 would give 3e9 and is stored as 2e9, below
// the limit of 2,147,483,647.
qint32 Thousandths(double value)
{
    // Only a NaN differs from itself. It is stored as 0, since std::lround has no specified result
    // for it.
    if (!(value == value))
        return 0;
    return qint32(std::lround(std::clamp(value * 1000, -2e9, 2e9)));
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMBarCodeAngleType()
{
    // The names stand in the order of the enumeration's values, 0 to 3; a new angle has to take
    // the same position in both.
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TRMBarCodeAngleType"),
                                                              {"rmatNone", "rmat90", "rmat180", "rmat270"});
    return info;
}

// --- TRMBarCodeInfo ------------------------------------------------------------------------

const platform::TClassInfo& TRMBarCodeInfo::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMBarCodeInfo>;
    using I = TRMBarCodeInfo;
    // Built once, at the first call. Apart from RotationType, the getters and setters listed here
    // reach through to the barcode component, so a property set by name takes effect on the
    // component at once.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMBarCodeInfo"), platform::TPersistent::StaticClassInfo(),
        {
            P::Object("BarTextFont", &I::BarTextFont, &I::SetBarTextFont),
            P::Enum("RotationType", TypeInfoTRMBarCodeAngleType(), &I::RotationType, &I::SetRotationType),
            P::Bool("AddCheckChar", &I::AddCheckChar, &I::SetAddCheckChar),
            P::Enum("BarCodeType", platform::TypeInfoTStBarCodeType(), &I::BarCodeType, &I::SetBarCodeType),
            P::Ordinal("BarColor", platform::TypeInfoTColor(), &I::BarColor, &I::SetBarColor),
            P::Bool("TallGuardBars", &I::TallGuardBars, &I::SetTallGuardBars),
            P::String("SupplementalCode", &I::SupplementalCode, &I::SetSupplementalCode),
            P::Bool("ShowGuardChars", &I::ShowGuardChars, &I::SetShowGuardChars),
            P::Bool("ShowCode", &I::ShowCode, &I::SetShowCode),
            P::Bool("ExtendedSyntax", &I::ExtendedSyntax, &I::SetExtendedSyntax),
            P::Bool("BearerBars", &I::BearerBars, &I::SetBearerBars),
            P::Enum("Code128Subset", platform::TypeInfoTStCode128CodeSubset(), &I::Code128Subset,
                    &I::SetCode128Subset),
            P::Float("BarToSpaceRatio", &I::BarToSpaceRatio, &I::SetBarToSpaceRatio),
            P::Integer("BarNarrowToWideRatio", &I::BarNarrowToWideRatio, &I::SetBarNarrowToWideRatio),
            P::Float("BarWidth", &I::BarWidth, &I::SetBarWidth),
        });
    return info;
}

// Copies values through the setters into this object's own component; the component pointer itself
// is not taken over, so the two views stay independent. A null source or one of another class
// fails the cast and goes to the base class.
void TRMBarCodeInfo::Assign(const platform::TPersistent* source)
{
    const auto* other = dynamic_cast<const TRMBarCodeInfo*>(source);
    if (other == nullptr) {
        platform::TPersistent::Assign(source);
        return;
    }
    SetBarTextFont(other->BarTextFont());
    // Copied directly because the rotation lives here and not in the component, which knows
    // nothing of it.
    rotationType_ = other->rotationType_;
    SetAddCheckChar(other->AddCheckChar());
    SetBarCodeType(other->BarCodeType());
    SetBarColor(other->BarColor());
    SetTallGuardBars(other->TallGuardBars());
    SetSupplementalCode(other->SupplementalCode());
    SetShowGuardChars(other->ShowGuardChars());
    SetShowCode(other->ShowCode());
    SetExtendedSyntax(other->ExtendedSyntax());
    SetBearerBars(other->BearerBars());
    SetCode128Subset(other->Code128Subset());
    SetBarToSpaceRatio(other->BarToSpaceRatio());
    SetBarNarrowToWideRatio(other->BarNarrowToWideRatio());
    SetBarWidth(other->BarWidth());
}

// --- TRMBarCodeView ------------------------------------------------------------------------

const platform::TClassInfo& TRMBarCodeView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMBarCodeView>;
    using V = TRMBarCodeView;
    // Object properties such as BarCodeInfo are set by copying: SetBarCodeInfo assigns the values
    // and does not adopt the pointer passed in.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMBarCodeView"), TRMReportView::StaticClassInfo(),
        {
            P::Object("LeftFrame", &V::LeftFrame, &V::SetLeftFrame),
            P::Object("TopFrame", &V::TopFrame, &V::SetTopFrame),
            P::Object("RightFrame", &V::RightFrame, &V::SetRightFrame),
            P::Object("BottomFrame", &V::BottomFrame, &V::SetBottomFrame),
            P::Ordinal("FillColor", platform::TypeInfoTColor(), &V::FillColor, &V::SetFillColor),
            P::String("DataField", &V::DataField, &V::SetDataField),
            P::Bool("DirectDraw", &V::DirectDraw, &V::SetDirectDraw),
            P::Bool("PrintFrame", &V::PrintFrame, &V::SetPrintFrame).Default(true),
            P::Bool("Printable", &V::Printable, &V::SetPrintable).Default(true),
            P::Object("BarCodeInfo", &V::BarCodeInfo, &V::SetBarCodeInfo),
            P::Method("OnPreviewClick", TypeInfoTRMPreviewClickEvent(), &V::OnPreviewClick, &V::SetOnPreviewClick),
            P::Method("OnPreviewClickUrl", TypeInfoTRMPreviewClickUrlEvent(), &V::OnPreviewClickUrl,
                      &V::SetOnPreviewClickUrl),
        });
    return info;
}

const platform::TClassInfo& TRMBarCodeObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMBarCodeObject>(
        QStringLiteral("TRMBarCodeObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

// The settings object receives the component's pointer, so barCode_ has to stay declared before
// barCodeInfo_: members are built in the order of declaration and destroyed in reverse, which also
// lets the component outlive the settings. The component gets no owner because the unique_ptr
// frees it.
TRMBarCodeView::TRMBarCodeView()
    : barCode_(std::make_unique<platform::TStBarCode>(nullptr))
    , barCodeInfo_(std::make_unique<TRMBarCodeInfo>(barCode_.get()))
{
    Typ = 100;
    BaseName = QStringLiteral("BarCode");
    Memo()->SetText(RMBarCodeSampleCode);
}

TRMBarCodeView::~TRMBarCodeView() = default;

// The base record comes first, then the fields in exactly the order SaveToStream writes them.
// Nothing in the record names a field, so one read too many or too few would shift the rest.
void TRMBarCodeView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    TRMBarCodeInfo& info = *barCodeInfo_;
    RMReadWord(stream);
    // The 4 matches the values of TRMBarCodeAngleType. A further angle would need this count, the
    // type info names and the table and mask in Draw to grow together.
    info.SetRotationType(TRMBarCodeAngleType(ReadEnumByte(stream, 4, rmatNone, "RotationType")));
    RMReadFont(stream, *info.BarTextFont());
    info.SetAddCheckChar(RMReadBoolean(stream));
    info.SetBarCodeType(platform::TStBarCodeType(
        ReadEnumByte(stream, platform::StBarCodeTypeCount, platform::bcCode128, "BarCodeType")));
    info.SetBarColor(RMReadInt32(stream));
    // Undoes Thousandths, so three decimals survive a round trip: 2.3456 is saved as 2346 and
    // comes back as 2.346.
    info.SetBarToSpaceRatio(RMReadInt32(stream) / 1000.0);
    info.SetBarNarrowToWideRatio(RMReadInt32(stream));
    info.SetBarWidth(RMReadInt32(stream) / 1000.0);
    info.SetBearerBars(RMReadBoolean(stream));
    info.SetCode128Subset(
        platform::TStCode128CodeSubset(ReadEnumByte(stream, 3, platform::csCodeB, "Code128Subset")));
    info.SetExtendedSyntax(RMReadBoolean(stream));
    info.SetShowCode(RMReadBoolean(stream));
    info.SetShowGuardChars(RMReadBoolean(stream));
    const QString supplemental = RMReadString(stream);
    // The string has already been read, so a refusal does not disturb the stream position. The
    // message is kept as a load error, the supplement becomes empty and loading goes on with the
    // next field.
    try {
        info.SetSupplementalCode(supplemental);
    } catch (const platform::EStBarCodeError& e) {
        AddLoadError(e.Message());
        info.SetSupplementalCode(QString());
    }
    info.SetTallGuardBars(RMReadBoolean(stream));
}

// A field added here needs its matching read at the same place in LoadFromStream. Enumerations are
// written as single bytes, so their numeric values are part of the stored format.
void TRMBarCodeView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    const TRMBarCodeInfo& info = *barCodeInfo_;
    RMWriteWord(stream, BarCodeRecordVersion);
    RMWriteByte(stream, quint8(info.RotationType()));
    RMWriteFont(stream, *info.BarTextFont());
    RMWriteBoolean(stream, info.AddCheckChar());
    RMWriteByte(stream, quint8(info.BarCodeType()));
    RMWriteInt32(stream, info.BarColor());
    RMWriteInt32(stream, Thousandths(info.BarToSpaceRatio()));
    RMWriteInt32(stream, info.BarNarrowToWideRatio());
    RMWriteInt32(stream, Thousandths(info.BarWidth()));
    RMWriteBoolean(stream, info.BearerBars());
    RMWriteByte(stream, quint8(info.Code128Subset()));
    RMWriteBoolean(stream, info.ExtendedSyntax());
    RMWriteBoolean(stream, info.ShowCode());
    RMWriteBoolean(stream, info.ShowGuardChars());
    RMWriteString(stream, info.SupplementalCode());
    RMWriteBoolean(stream, info.TallGuardBars());
}

QString TRMBarCodeView::CodeOfLine(const QString& line) const
{
    const QString code = platform::Trim(line);
    if (code.isEmpty())
        return code;
    // Three kinds take the text as it is; the others, Code93 and Code11 among them, take numbers
    // only. " 123 " gives "123" for EAN_8, while "AB-1" gives an empty code there and stays "AB-1"
    // for Code39.
    switch (barCode_->BarCodeType()) {
    case platform::bcCodabar:
    case platform::bcCode39:
    case platform::bcCode128: return code;
    default: return RMIsNumeric(code) ? code : QString();
    }
}

void TRMBarCodeView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    QString refusal;
    try {
        // A memo without lines counts as an empty line. A refusal is only remembered here, because
        // the message can be drawn only after scaling and background are done.
        barCode_->SetCode(CodeOfLine(Memo1()->Count() > 0 ? Memo1()->Strings(0) : QString()));
    } catch (const platform::EStBarCodeError& e) {
        refusal = e.Message();
    }
    platform::TMetafile picture;
    // The symbol is recorded at the size held before ScaleForDraw and stretched to RealRect
    // afterwards. With a refusal or a zero size the picture stays empty, and no symbol is drawn
    // between background and frame.
    if (refusal.isEmpty() && spWidth() > 0 && spHeight() > 0) {
        picture.SetWidth(spWidth());
        picture.SetHeight(spHeight());
        platform::TMetafileCanvas recorder(&picture, 0);
        barCode_->PaintToCanvas(recorder, {0, 0, spWidth(), spHeight()});
    }
    ScaleForDraw();
    // Pairs RestoreAfterDraw with ScaleForDraw on each way out, including an exception from the
    // drawing below.
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawBackground();
    {
        // The clip lasts for the inner block only, so it covers the message or symbol, and the
        // frame is drawn after it has ended.
        const platform::TClipScope clip(*canvas, RealRect);
        if (!refusal.isEmpty()) {
            DrawRefusal(*canvas, refusal);
        } else if (!picture.Empty()) {
            const int angles[] = {0, 90, 180, 270};
            // The mask keeps the index within the four entries: rmat270 is 3 and selects 270.
            const int angle = angles[barCodeInfo_->RotationType() & 3];
            // An angle of 0 needs its own path, because RMRotateMetafile leaves its target
            // unfilled for it and nothing would be drawn.
            if (angle == 0) {
                RMStretchDrawGraphic(*canvas, RealRect, picture, IsPrinting, DirectDraw(), false);
            } else {
                platform::TMetafile turned;
                RMRotateMetafile(picture, turned, angle);
                RMStretchDrawGraphic(*canvas, RealRect, turned, IsPrinting, DirectDraw(), false);
            }
        }
    }
    DrawFrame();
}

// Uses the font of the barcode's text. It relies on Draw having scaled the object and set the
// clip, since it draws straight into RealRect.
void TRMBarCodeView::DrawRefusal(platform::TCanvas& canvas, const QString& message)
{
    RMDrawBarcodeMessage(canvas, RealRect, message, barCodeInfo_->BarTextFont());
}

// Cancel returns before the designer hears of anything. After OK, BeforeChange has to precede
// Store so that the designer is told while the object still has its old values. Without a designer
// the values are stored all the same.
void TRMBarCodeView::ShowEditor()
{
    TRMBarCodeForm form(nullptr);
    form.SetView(this);
    form.Load();
    if (form.ShowModal() != platform::mrOk)
        return;
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer != nullptr)
        designer->BeforeChange();
    form.Store();
    if (designer != nullptr)
        designer->AfterChange();
}

void RMRotateMetafile(const platform::TMetafile& source, platform::TMetafile& target, int angle)
{
    // The source's own width and height are passed on without being swapped for 90 or 270 degrees:
    // a 200 by 80 picture turned by 90 is still 200 by 80.
    platform::TurnMetafile(source, target, angle, {source.Width(), source.Height()});
}

} // namespace zivurozuzidev
