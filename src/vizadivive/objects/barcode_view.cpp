/*
 * Draws a one-dimensional barcode as a report view whose size follows its data. GetData takes the
 * text from a data field or an expression; Draw then copies the view's settings into the barcode
 * engine, encodes the text, resizes the view along the bar row and paints background, bars,
 * optional test line and frame. GetRealBounds runs Draw on a scratch canvas to learn that size, so
 * even this const query can change the view's size, position and error text. Platform exceptions
 * from encoding or from drawing the bars become a message painted in the view.
 */
#include "vizadivive/objects/barcode_view.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/resources.h"

#include <algorithm>

namespace vizadivive {

using platform::TPropBuilder;
using O = platform::TObject;

namespace {

int Nearest(double value)
{
    if (!(value == value))
        return 0;
    return int(platform::RoundTiesToEven(std::clamp(value, -1e9, 1e9)));
}

// Room for the digits EAN-13 and UPC-A print left of the bars.
int LeftRoom(TfrxBarcodeType type)
{
    return type == TfrxBarcodeType::bcCodeEAN13 || type == TfrxBarcodeType::bcCodeUPC_A ? 8 : 0;
}

// Room for the check digit UPC-A and UPC-E print right of the bars.
int RightRoom(TfrxBarcodeType type)
{
    using T = TfrxBarcodeType;
    return type == T::bcCodeUPC_A || type == T::bcCodeUPC_E0 || type == T::bcCodeUPC_E1 ? 9 : 0;
}

} // namespace

void frxDrawBarcodeError(platform::TCanvas& canvas, const platform::TRect& rect, double scaleY, const QString& text)
{
    canvas.Font()->SetName(QStringLiteral("Arial"));
    canvas.Font()->SetSize(Nearest(scaleY * 8));
    canvas.Font()->SetStyle(0);
    canvas.Font()->SetEscapement(0);
    canvas.Font()->SetColor(platform::clRed);
    canvas.Pen()->SetColor(platform::clBlack);
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    platform::TRect r{rect.Left + 2, rect.Top + 2, rect.Right, rect.Bottom};
    // DT_NOPREFIX keeps an ampersand in the message as a plain character instead of an underline
    // mark.
    canvas.DrawText(text, r, platform::DT_WORDBREAK | platform::DT_NOPREFIX);
}

const platform::TClassInfo& TfrxBarCodeView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxBarCodeView>;
    using T = TfrxBarCodeView;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxBarCodeView>(
        QStringLiteral("TfrxBarCodeView"), TfrxView::StaticClassInfo(),
        {
            P::Enum("BarType", TypeInfoTfrxBarcodeType(), &T::BarType, &T::SetBarType),
            P::Enum("BrushStyle", platform::TypeInfoTBrushStyle(), &T::BrushStyle, &T::SetBrushStyle).NotStored(),
            P::Bool("CalcCheckSum", &T::CalcCheckSum, &T::SetCalcCheckSum).Default(false),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor).NotStored(),
            P::Integer("Cursor", &T::Cursor, &T::SetCursor).Default(0),
            P::String("DataField", &T::DataField, &T::SetDataField),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::String("Expression", &T::Expression, &T::SetExpression),
            P::Enum("FillType", TypeInfoTfrxFillType(), &T::FillType, &T::SetFillType).Default(0),
            P::Object("Fill", &T::Fill, &T::SetFill),
            P::Object("Font", &T::Font, &T::SetFont).Stored([](const O& o) {
                // The font is stored only when it is the object's own; one taken from the parent
                // is left out of the stream.
                return !static_cast<const T&>(o).ParentFont();
            }),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Enum("HAlign", TypeInfoTfrxHAlign(), &T::HAlign, &T::SetHAlign).Default(0),
            P::Integer("Rotation", &T::Rotation, &T::SetRotation).Default(0),
            P::Bool("ShowText", &T::ShowText, &T::SetShowText).Default(true),
            P::String("TagStr", &T::TagStr, &T::SetTagStr),
            P::Bool("TestLine", &T::TestLine, &T::SetTestLine).Default(false),
            P::String("Text", &T::Text, &T::SetText),
            P::String("URL", &T::URL, &T::SetURL).NotStored(),
            P::Float("WideBarRatio", &T::WideBarRatio, &T::SetWideBarRatio),
            P::Float("Zoom", &T::Zoom, &T::SetZoom),
        });
    return info;
}

const platform::TClassInfo& TfrxBarCodeObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxBarCodeObject>(
        QStringLiteral("TfrxBarCodeObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxBarCodeView::TfrxBarCodeView(platform::TComponent* owner)
    : TfrxView(owner), barcode_(std::make_unique<TfrxBarcode>(nullptr))
{
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetSize(9);
}

TfrxBarCodeView::~TfrxBarCodeView() = default;

void TfrxBarCodeView::ApplyDesignFlags(quint16 flags)
{
    // A number past the last symbology leaves the current type alone, so the cast cannot make a
    // value outside the range.
    if (flags < frxBarcodeTypeCount)
        barType_ = TfrxBarcodeType(flags);
}

void TfrxBarCodeView::DoFontChange()
{
    TfrxView::DoFontChange();
    if (Font()->Size() > 9)
        Font()->SetSize(9);
}

QString TfrxBarCodeView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obBarC"));
}

void TfrxBarCodeView::SetText(const QString& value)
{
    text_ = value;
    // The returned rectangle is dropped; the call is made for its trial drawing, which sets Width
    // or Height from the new text.
    if (Align() == TfrxAlign::baRight || Align() == TfrxAlign::baCenter)
        GetRealBounds();
}

void TfrxBarCodeView::GetData()
{
    TfrxView::GetData();
    // A data field wins over an expression, and with neither the literal text stays. The field is
    // written directly, without SetText's trial drawing.
    if (IsDataField()) {
        text_ = platform::VarToStr(DataSet()->GetValue(DataField()));
    } else if (!expression_.isEmpty()) {
        if (TfrxReportBase* report = ReportBase())
            text_ = platform::VarToStr(report->Calc(expression_));
    }
}

void TfrxBarCodeView::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    TfrxBarcode& engine = *barcode_;
    errorText_.clear();
    engine.SetAngle(rotation_);
    engine.SetFont(Font());
    engine.SetChecksum(calcCheckSum_);
    engine.SetTyp(barType_);
    engine.SetRatio(wideBarRatio_);
    engine.SetColor(Color() == platform::clNone ? platform::clWhite : Color());
    // Kept because the alignment further down shifts Left by the difference between old and new
    // width.
    const double oldWidth = Width();
    // Zero, negative and tiny zooms would collapse the view; the field itself is changed, so the 1
    // lasts beyond this drawing.
    if (zoom_ < 0.0001)
        zoom_ = 1;
    const int left = LeftRoom(barType_), right = RightRoom(barType_);
    try {
        engine.SetText(frxBarcodeBytes(text_, platform::CP_ACP));
        // An EAN-13 row of 95 units at zoom 2 gives (8 + 95 + 0) * 2 = 206. The sum runs along the
        // bars, so it becomes the width at 0 and 180 degrees and the height otherwise.
        const double size = (left + engine.Width() + right) * zoom_;
        if (rotation_ == 0 || rotation_ == 180)
            SetWidth(size);
        else
            SetHeight(size);
    } catch (const platform::Exception& e) {
        // The view keeps its old size here. The engine gets a fixed text, which GetRealBounds
        // later measures through Text().
        engine.SetText("12345678");
        errorText_ = e.Message();
    }
    // With Left 100 and a width going from 80 to 60, right alignment moves Left to 120 and
    // centring to 110, so the right edge or the middle stays put. Drawing again with the same data
    // finds no difference and does not drift.
    if (hAlign_ == TfrxHAlign::haRight)
        SetLeft(Left() + oldWidth - Width());
    else if (hAlign_ == TfrxHAlign::haCenter)
        SetLeft(Left() + (oldWidth - Width()) / 2);

    // Size and position must be final by now, since all painting below works with the pixel edges
    // X, Y, X1 and Y1.
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    const platform::TRect bars{X + Nearest(scaleX * left), Y, X1 - Nearest(scaleX * right), Y1};
    if (errorText_.isEmpty()) {
        try {
            engine.DrawBarcode(*canvas, bars, showText_);
        } catch (const platform::Exception& e) {
            errorText_ = e.Message();
        }
    }
    // Tested afresh rather than as an else, so that a failure in encoding and one in drawing the
    // bars both end in the message.
    if (!errorText_.isEmpty()) {
        frxDrawBarcodeError(*canvas, {X, Y, X1, Y1}, scaleY, errorText_);
    } else if (testLine_) {
        canvas->Pen()->SetColor(engine.ColorBar());
        canvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
        canvas->Pen()->SetWidth(1);
        const int k = Nearest(scaleX * (right + 2));
        const int width = Nearest(scaleY * 2);
        // The line follows the turn: top edge at 0, left at 90, bottom at 180, right at 270. Other
        // angles draw none.
        switch (rotation_) {
        case 0: frxDrawThickLine(*canvas, bars.Left + 1, Y, X1 - k, Y, width); break;
        case 90: frxDrawThickLine(*canvas, bars.Left + 1, Y, bars.Left + 1, Y1, width); break;
        case 180: frxDrawThickLine(*canvas, bars.Left + 1, Y1, X1 - k, Y1, width); break;
        case 270: frxDrawThickLine(*canvas, X1 - k, Y, X1 - k, Y1, width); break;
        default: break;
        }
    }
    DrawFrame();
}

TfrxRect TfrxBarCodeView::GetRealBounds() const
{
    auto* self = const_cast<TfrxBarCodeView*>(this);
    platform::TBitmap scratch;
    scratch.SetSize(1, 1);
    // Draw must come before the base class is asked for its bounds, because it is what resizes and
    // shifts the view.
    self->Draw(scratch.Canvas(), 1, 1, 0, 0);
    TfrxRect r = TfrxView::GetRealBounds();
    double a = 0, b = 0;
    if (rotation_ == 0 || rotation_ == 180) {
        scratch.Canvas()->SetFont(Font());
        const int tw = scratch.Canvas()->TextWidth(platform::AnsiToUnicode(barcode_->Text()));
        // The overhang is split over both ends with 2 units to spare: a text of 60 over a width of
        // 50 gives (60 - 50) / 2 + 2 = 7 on each side.
        if (Width() < tw)
            a = b = Nearest((tw - Width()) / 2) + 2;
    }
    // Room for the digits replaces the text overhang found above; it is not added to it.
    if (barType_ == TfrxBarcodeType::bcCodeEAN13 || barType_ == TfrxBarcodeType::bcCodeUPC_A)
        a = 8;
    if (RightRoom(barType_) != 0)
        b = 8;
    // a belongs to the start of the bar row and b to its end, and the turn decides which edge each
    // one moves: at 180 they swap sides, at 90 the start lies at the bottom.
    switch (rotation_) {
    case 0: r.Left -= a, r.Right += b; break;
    case 90: r.Bottom += a, r.Top -= b; break;
    case 180: r.Left -= b, r.Right += a; break;
    case 270: r.Bottom += b, r.Top -= a; break;
    default: break;
    }
    return r;
}

} // namespace vizadivive
