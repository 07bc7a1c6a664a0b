/*
 * Keeps a PDF417 and a MaxiCode component side by side and routes drawing and storage through
 * whichever the current type selects. Drawing copies the memo into the working memo, hands the
 * trimmed text to the component, has it render to a bitmap, recolours a copy and stretches that
 * over the object's rectangle. A rendering error travels as a string and takes the symbol's place.
 * Saving and loading walk the same untagged field sequence, so the two must change together. The
 * editor works on its own dialog and touches the object after OK.
 */
#include "zivurozuzidev/objects/barcode/bar2d_view.h"

#include "zivurozuzidev/objects/barcode/bar2d_form.h"
#include "zivurozuzidev/objects/barcode/barcode_message.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/clip_scope.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/text_functions.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <cmath>

namespace zivurozuzidev {

namespace {

// Written as a word ahead of the type byte. Loading reads it past without branching on it.
constexpr quint16 Bar2DRecordVersion = 0;

// Stores a fraction as a whole number of thousandths, rounded to the nearest: 2.5 is written as
// 2500 and 1.2346 as 1235, which loading divides by 1000.0 to give 1.235.
qint32 Thousandths(double value)
{
    return qint32(std::lround(value * 1000));
}

// White pixels take the fill colour, so it shows through the light modules.
void FillLightParts(platform::TBitmap& bitmap, platform::TColor fill)
{
    // RGB32 gives four bytes per pixel, which the cast of each scan line to QRgb relies on.
    QImage image = bitmap.ToImage().convertToFormat(QImage::Format_RGB32);
    // The match is exact: a pixel of 254, 255, 255 keeps its colour. The top byte is forced to 255
    // before comparing, because qRgb sets it so.
    const QRgb light = qRgb(255, 255, 255);
    const QRgb colour = platform::ColorToQColor(fill).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == light)
                line[x] = colour;
    }
    bitmap.SetImage(image);
}

} // namespace

const platform::TTypeInfo& TypeInfoTRM2DBarcodeType()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TRM2DBarcodeType"), {"rmbtPDF417", "rmbtMAXI"});
    return info;
}

const platform::TClassInfo& TRM2DBarCodeView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRM2DBarCodeView>;
    using V = TRM2DBarCodeView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRM2DBarCodeView"), TRMReportView::StaticClassInfo(),
        {
            P::Enum("BarCodeType", TypeInfoTRM2DBarcodeType(), &V::BarCodeType, &V::SetBarCodeType),
            P::Object("MaxiCodeBarcode", &V::MaxiCodeBarcode),
        });
    return info;
}

TRM2DBarCodeView::TRM2DBarCodeView()
    : pdf417_(std::make_unique<platform::TStPDF417Barcode>(nullptr)),
      maxi_(std::make_unique<platform::TStMaxiCodeBarcode>(nullptr))
{
    Typ = 100;
    BaseName = QStringLiteral("BarCode2D");
    SetFillColor(platform::clWhite);
    SetspWidth(300);
    SetspHeight(80);
}

TRM2DBarCodeView::~TRM2DBarCodeView() = default;

// The reference is mutable although the method is const, so callers can set the code and bounds
// through it. It follows the type at the time of the call.
platform::TStCustom2DBarcode& TRM2DBarCodeView::Selected() const
{
    if (barCodeType_ == rmbtMAXI)
        return *maxi_;
    return *pdf417_;
}

// Fields are read strictly in the order SaveToStream writes them; one read too many or too few
// shifts everything after it.
void TRM2DBarCodeView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    RMReadWord(stream);
    const quint8 type = RMReadByte(stream);
    // Checked before the member is assigned, so a bad byte leaves the current type in place,
    // though the inherited part has already been loaded.
    if (type > rmbtMAXI)
        throw platform::EReadError(
            platform::Format(QStringLiteral("二维条码类型 %d 无效"), {int(type)}));
    barCodeType_ = TRM2DBarcodeType(type);
    if (barCodeType_ == rmbtPDF417) {
        const quint8 level = RMReadByte(stream);
        // An out-of-range level falls back to automatic instead of failing, since the byte's value
        // does not affect where the next field starts.
        pdf417_->SetECCLevel(level <= platform::ecLevel8 ? platform::TStPDF417ECCLevels(level) : platform::ecAuto);
        pdf417_->SetNumColumns(RMReadInt32(stream));
        pdf417_->SetNumRows(RMReadInt32(stream));
        pdf417_->SetTruncated(RMReadBoolean(stream));
    } else {
        maxi_->SetAutoScale(RMReadBoolean(stream));
        maxi_->SetCarrierCountryCode(RMReadInt32(stream));
        maxi_->SetCarrierPostalCode(RMReadString(stream));
        maxi_->SetCarrierServiceClass(RMReadInt32(stream));
        maxi_->SetHorPixelsPerMM(RMReadInt32(stream) / 1000.0);
        const quint8 mode = RMReadByte(stream);
        maxi_->SetMode(mode <= platform::cmMode6 ? platform::TStMaxiCodeMode(mode) : platform::cmMode4);
        maxi_->SetVerPixelsPerMM(RMReadInt32(stream) / 1000.0);
    }
    // Must come after the type is set, so that the shared fields land in the component just
    // chosen.
    platform::TStCustom2DBarcode& bar = Selected();
    bar.SetBarHeight(RMReadInt32(stream));
    bar.SetBarHeightToWidth(RMReadInt32(stream));
    bar.SetBarWidth(RMReadInt32(stream));
    const quint8 layout = RMReadByte(stream);
    bar.SetCaptionLayout(layout <= platform::tlBottom ? platform::TTextLayout(layout) : platform::tlBottom);
    bar.SetExtendedSyntax(RMReadBoolean(stream));
    bar.SetRelativeBarHeight(RMReadBoolean(stream));
    bar.SetQuietZone(RMReadInt32(stream));
    bar.SetCaption(RMReadString(stream));
    RMReadFont(stream, *bar.Font());
}

void TRM2DBarCodeView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    RMWriteWord(stream, Bar2DRecordVersion);
    RMWriteByte(stream, quint8(barCodeType_));
    if (barCodeType_ == rmbtPDF417) {
        RMWriteByte(stream, quint8(pdf417_->ECCLevel()));
        RMWriteInt32(stream, pdf417_->NumColumns());
        RMWriteInt32(stream, pdf417_->NumRows());
        RMWriteBoolean(stream, pdf417_->Truncated());
    } else {
        RMWriteBoolean(stream, maxi_->AutoScale());
        RMWriteInt32(stream, maxi_->CarrierCountryCode());
        RMWriteString(stream, maxi_->CarrierPostalCode());
        RMWriteInt32(stream, maxi_->CarrierServiceClass());
        RMWriteInt32(stream, Thousandths(maxi_->HorPixelsPerMM()));
        RMWriteByte(stream, quint8(maxi_->Mode()));
        RMWriteInt32(stream, Thousandths(maxi_->VerPixelsPerMM()));
    }
    // This tail is common to both types; its order matches the last part of LoadFromStream.
    const platform::TStCustom2DBarcode& bar = Selected();
    RMWriteInt32(stream, bar.BarHeight());
    RMWriteInt32(stream, bar.BarHeightToWidth());
    RMWriteInt32(stream, bar.BarWidth());
    RMWriteByte(stream, quint8(bar.CaptionLayout()));
    RMWriteBoolean(stream, bar.ExtendedSyntax());
    RMWriteBoolean(stream, bar.RelativeBarHeight());
    RMWriteInt32(stream, bar.QuietZone());
    RMWriteString(stream, bar.Caption());
    RMWriteFont(stream, *bar.Font());
}

// Reads the working memo, which Draw refills from the object's own memo; without that step it
// reflects whatever was there before.
QString TRM2DBarCodeView::DataText() const
{
    if (Memo1()->Count() == 0)
        return {};
    return platform::Trim(Memo1()->Text());
}

void TRM2DBarCodeView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    const QString text = DataText();
    platform::TStCustom2DBarcode& bar = Selected();
    bar.SetCode(text);
    bar.SetBounds(0, 0, spWidth(), spHeight());
    QString failure;
    // Caught here so that the background, message and frame are still drawn.
    try {
        bar.PaintToBitmap();
    } catch (const platform::Exception& error) {
        failure = error.Message();
    }
    // Recolouring is done on this local bitmap. With clNone as the fill, the light modules stay
    // white.
    platform::TBitmap picture;
    picture.Assign(&bar.Bitmap());
    if (failure.isEmpty() && FillColor() != platform::clNone)
        FillLightParts(picture, FillColor());

    ScaleForDraw();
    // Runs when Draw returns, after the frame, and also if a drawing call throws.
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawBackground();
    // Blank data shows neither symbol nor message, just background and frame.
    if (!text.isEmpty()) {
        const platform::TClipScope clip(*canvas, RealRect);
        if (failure.isEmpty()) {
            canvas->StretchDraw(RealRect, &picture);
        } else {
            RMDrawBarcodeMessage(*canvas, RealRect, failure);
        }
    }
    DrawFrame();
}

void TRM2DBarCodeView::ShowEditor()
{
    TRM2DBarCodeForm form;
    form.Load(this);
    if (form.exec() != QDialog::Accepted)
        return;
    // May be null; the edit is then stored without notifying a designer. Otherwise BeforeChange
    // has to precede Store, while the object still holds its old state.
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer != nullptr)
        designer->BeforeChange();
    form.Store();
    if (designer != nullptr)
        designer->AfterChange();
}

} // namespace zivurozuzidev
