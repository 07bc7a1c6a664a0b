/*
 * Measures and draws a two-dimensional symbol from its module bitmap and fits a report object
 * around it. For a drawing, the object first squares the rotation, passes its font and colour on
 * and takes its size from the symbol; reading that size runs a pending encoding, whose result
 * arrives through SetBitmap. If no error text results, the caption is laid out and the modules are
 * painted beside it. The private drawing helpers read the bitmap fields directly, so their callers
 * encode first. The object's settings live in the symbol, so changing the kind replaces them
 * together with the settings object bound to it.
 */
#include "vizadivive/objects/barcode_2d.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/objects/barcode_datamatrix.h"
#include "vizadivive/objects/barcode_pdf417.h"
#include "vizadivive/objects/barcode_qr.h"
#include "vizadivive/objects/barcode_view.h"

#include <algorithm>

namespace vizadivive {

using platform::TPropBuilder;
using platform::TRect;
using O = platform::TObject;

namespace {

// Rounds halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The clamp keeps the result
// inside the range of int, as converting a larger double would be undefined.
int Nearest(double value)
{
    // Only NaN differs from itself. It would pass through the clamp, so it becomes 0 here.
    if (!(value == value))
        return 0;
    return int(platform::RoundTiesToEven(std::clamp(value, -1e9, 1e9)));
}

// Picks a right angle by ranges: 44 gives 0, 45 and 135 give 90, 136 and 224 give 180, 225 and 315
// give 270, 316 gives 0. Nothing is wrapped at 360, so -90 and 450 both give 0.
int NormalRotation(int r)
{
    if (r < 45 || r > 315)
        return 0;
    if (r <= 135)
        return 90;
    if (r <= 224)
        return 180;
    return 270;
}

// A new symbol of the kind and the settings object bound to it; none for a
// kind outside the enumeration.
std::unique_ptr<TfrxBarcode2DBase> NewSymbol(TfrxBarcode2DType type)
{
    switch (type) {
    case TfrxBarcode2DType::bcCodePDF417: return std::make_unique<TfrxBarcodePDF417>();
    case TfrxBarcode2DType::bcCodeDataMatrix: return std::make_unique<TfrxBarcodeDataMatrix>();
    case TfrxBarcode2DType::bcCodeQR: return std::make_unique<TfrxBarcodeQR>();
    // A null symbol tells SetBarType to leave the object as it is.
    default: return nullptr;
    }
}

// The settings object gets a plain pointer to the symbol and does not own it, so it must be
// replaced whenever the symbol is. An unknown kind gives null.
std::unique_ptr<TfrxBarcode2DProperties> NewProperties(TfrxBarcode2DType type, TfrxBarcode2DBase* symbol)
{
    std::unique_ptr<TfrxBarcode2DProperties> properties;
    switch (type) {
    case TfrxBarcode2DType::bcCodePDF417: properties = std::make_unique<TfrxPDF417Properties>(); break;
    case TfrxBarcode2DType::bcCodeDataMatrix: properties = std::make_unique<TfrxDataMatrixProperties>(); break;
    case TfrxBarcode2DType::bcCodeQR: properties = std::make_unique<TfrxQRProperties>(); break;
    default: break;
    }
    if (properties)
        properties->SetWhose(symbol);
    return properties;
}

} // namespace

// The names stand in the order of the enumeration's values, 0 to 2; a new kind must be added at
// the same place in both.
const platform::TTypeInfo& TypeInfoTfrxBarcode2DType()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxBarcode2DType"),
        {QStringLiteral("bcCodePDF417"), QStringLiteral("bcCodeDataMatrix"), QStringLiteral("bcCodeQR")});
    return info;
}

// --- TfrxBarcode2DBase ------------------------------------------------------------------

TfrxBarcode2DBase::TfrxBarcode2DBase()
{
    font_.SetName(QStringLiteral("Arial"));
    font_.SetSize(9);
}

TfrxBarcode2DBase::~TfrxBarcode2DBase() = default;

void TfrxBarcode2DBase::SetText(const QString& value)
{
    if (value != text_)
        text_ = value;
}

// Reading runs a pending encoding first, so the message belongs to the present settings and not to
// earlier ones.
const QString& TfrxBarcode2DBase::ErrorText() const
{
    EnsureEncoded();
    return errorText_;
}

void TfrxBarcode2DBase::SetErrorText(const QString& value)
{
    EnsureEncoded();
    errorText_ = value;
}

// Runs the encoder and turns its failure into the error text. Exceptions other than the two kinds
// caught here pass on to the caller.
void TfrxBarcode2DBase::Encode()
{
    // Cleared before DoEncode, so an encoder that reads a size or the bitmap does not start
    // another encoding from within. It also means that a failed encoding is not tried again until
    // a setting changes.
    dirty_ = false;
    errorText_.clear();
    try {
        DoEncode();
    } catch (const platform::Exception& e) {
        errorText_ = e.Message();
    } catch (const std::bad_alloc&) {
        errorText_ = QStringLiteral("Out of memory");
    }
}

// Lets the const readers encode on demand. The cast requires that the symbol itself was not
// created as a const object.
void TfrxBarcode2DBase::EnsureEncoded() const
{
    if (dirty_)
        const_cast<TfrxBarcode2DBase*>(this)->Encode();
}

// The image must hold rows times (columns + 7) / 8 bytes: DrawModules reads it through a raw
// pointer without checking its size.
void TfrxBarcode2DBase::SetBitmap(int columns, int rows, QByteArray image)
{
    columns_ = columns;
    rows_ = rows;
    image_ = std::move(image);
}

int TfrxBarcode2DBase::Columns2D() const
{
    EnsureEncoded();
    return columns_;
}

int TfrxBarcode2DBase::Rows2D() const
{
    EnsureEncoded();
    return rows_;
}

const QByteArray& TfrxBarcode2DBase::Image() const
{
    EnsureEncoded();
    return image_;
}

// With 21 columns a row takes 3 bytes, so column 10 of row 2 is in byte 2 * 3 + 1 = 7 under the
// mask 0x80 >> 2 = 0x20. A byte past the end counts as light. The column must lie within the row,
// because a larger one reaches padding bits or the next row.
bool TfrxBarcode2DBase::IsDark(int column, int row) const
{
    EnsureEncoded();
    const int stride = (columns_ + 7) / 8;
    const qsizetype index = qsizetype(row) * stride + column / 8;
    return index >= 0 && index < image_.size() && (quint8(image_.at(index)) & (0x80 >> (column % 8))) != 0;
}

// Size before zoom and rotation, which SizeToSymbol applies: 21 columns of 2 pixels with a quiet
// zone of 4 give 42 + 8 = 50.
int TfrxBarcode2DBase::Width() const
{
    EnsureEncoded();
    return columns_ * pixelWidth_ + 2 * quietZone_;
}

int TfrxBarcode2DBase::Height() const
{
    EnsureEncoded();
    return rows_ * pixelHeight_ + 2 * quietZone_ + (showText_ ? GetFooterHeight() : 0);
}

// The font's height is negative here, so both terms come out positive: -12 gives 12 + 3 = 15. The
// division drops the fraction, so -13 gives 13 + 3 = 16.
int TfrxBarcode2DBase::GetFooterHeight() const
{
    const int h = font_.Height();
    return -h - h / 4;
}

// Copies settings but not the bitmap, which this symbol makes by its own encoding.
void TfrxBarcode2DBase::Assign(const TfrxBarcode2DBase& source)
{
    SetShowText(source.showText_);
    SetRotation(source.rotation_);
    SetText(source.text_);
    SetZoom(source.zoom_);
    pixelWidth_ = source.pixelWidth_;
    pixelHeight_ = source.pixelHeight_;
    SetFontScaled(source.fontScaled_);
    SetFont(&source.font_);
    SetColor(source.color_);
    SetColorBar(source.colorBar_);
    // Set after the text: an encoding left pending by the text runs first and cannot clear the
    // copied message later.
    SetErrorText(source.ErrorText());
    quietZone_ = source.quietZone_;
}

// The position given is that of the symbol without its quiet zone. The strip is the caption's
// depth and matters only at 180 and 270, where the caption lies above or to the left and the
// modules must move clear of it.
void TfrxBarcode2DBase::DrawModules(platform::TCanvas& canvas, double sx, double sy, int x, int y, int rotation,
                                    int strip) const
{
    const int W = columns_, H = rows_, PW = pixelWidth_, PH = pixelHeight_;
    const int symH = Nearest(H * PH * sy), symW = Nearest(W * PW * sx);
    // The module's rectangle by the rotation, before the two x and the two
    // y values are put in order.
    const auto moduleRect = [&](int c, int r) -> TRect {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // At 90 the columns run upwards and the rows to the right; at 180 both run backwards; at
        // 270 the columns run down and the rows to the left.
        switch (rotation) {
        case 0:
            x1 = PW * c * sx + x, x2 = x1 + PW * sx;
            y1 = PH * r * sy + y, y2 = y1 + PH * sy;
            break;
        case 90:
            x1 = PH * r * sx + x, x2 = x1 + PH * sx;
            y1 = (y + symW) - PW * c * sy, y2 = y1 - PW * sy;
            break;
        case 180:
            x1 = (x + symW) - PW * c * sx, x2 = x1 - PW * sx;
            y1 = (y + strip + symH) - PH * r * sy, y2 = y1 - PH * sy;
            break;
        default:
            x1 = (x + strip + symH) - PH * r * sx, x2 = x1 - PH * sx;
            y1 = PW * c * sy + y, y2 = y1 + PW * sy;
            break;
        }
        // The edges are rounded, not the widths, so neighbours meet without a gap. With modules
        // 2.5 wide starting at 0, the first covers 0 to 2 and the second 2 to 5.
        const int a = Nearest(x1), b = Nearest(x2), p = Nearest(y1), q = Nearest(y2);
        return {std::min(a, b), std::min(p, q), std::max(a, b), std::max(p, q)};
    };
    // Joins two module rectangles whichever comes first on the device, since a turned row runs
    // from right to left or from bottom to top.
    const auto span = [](const TRect& a, const TRect& b) -> TRect {
        return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom)};
    };
    // An empty symbol has no last module to measure, and an angle that is not one of the four has
    // no layout, so neither paints anything.
    if (W <= 0 || H <= 0 || (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270))
        return;
    // Light modules are painted too: the whole symbol area first, then the
    // dark runs of each row, which cover exactly the modules they join.
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.FillRect(span(moduleRect(0, 0), moduleRect(W - 1, H - 1)));
    canvas.Brush()->SetColor(platform::clBlack);
    const int stride = (W + 7) / 8;
    for (int r = 0; r < H; ++r) {
        const auto* row = reinterpret_cast<const quint8*>(image_.constData()) + qsizetype(r) * stride;
        int c = 0;
        while (c < W) {
            if ((row[c / 8] & (0x80 >> (c % 8))) == 0) {
                ++c;
                continue;
            }
            // Joins neighbouring dark modules into one rectangle: the bits 11100110 give two
            // fills, columns 0 to 2 and 5 to 6.
            const int first = c;
            while (c < W && (row[c / 8] & (0x80 >> (c % 8))) != 0)
                ++c;
            canvas.FillRect(span(moduleRect(first, r), moduleRect(c - 1, r)));
        }
    }
}

// Changes the canvas font and leaves it changed; callers save the old one before and put it back
// after.
void TfrxBarcode2DBase::SetCaptionFont(platform::TCanvas& canvas, double scaleY) const
{
    canvas.SetFont(&font_);
    const bool printer = canvas.Kind() == platform::TCanvasKind::ckPrinter;
    // Size in device pixels at the canvas resolution: 9 points give 12 at 96 dots per inch and 75
    // at 600.
    const int points = Nearest(double(font_.Size()) * canvas.DpiY() / 72);
    const double z = fontScaled_ ? zoom_ : 1;
    // Escapement counts tenths of a degree, so 90 becomes 900. It and the height are set after the
    // symbol's font, which would otherwise overwrite them.
    canvas.Font()->SetEscapement(Nearest(rotation_ * 10.0));
    // A printer's resolution already carries the scale, so scaleY is applied only on other
    // canvases. The negative sign asks for character height, and the strip calculation relies on
    // it.
    canvas.Font()->SetHeight(-Nearest(points * z * (printer ? 1 : scaleY)));
}

int TfrxBarcode2DBase::CaptionOverhang(platform::TCanvas& canvas, double scaleX, double scaleY) const
{
    if (!showText_)
        return 0;
    EnsureEncoded();
    platform::TFont saved;
    saved.Assign(canvas.Font());
    SetCaptionFont(canvas, scaleY);
    // Half the caption against half the symbol: a text 100 wide over a symbol 60 wide reaches 50 -
    // 30 = 20 past each end. Draw2DBarcode centres the caption by the same halves.
    const int t = canvas.TextWidth(text_) / 2;
    canvas.SetFont(&saved);
    const int symW = Nearest(columns_ * pixelWidth_ * scaleX * zoom_);
    return std::max(0, t - symW / 2);
}

// Lays out the caption first, because its depth decides where the modules go at 180 and 270. The
// rotation is expected to be a right angle already, as SizeToSymbol leaves it.
void TfrxBarcode2DBase::Draw2DBarcode(platform::TCanvas& canvas, double scaleX, double scaleY, int x, int y)
{
    EnsureEncoded();
    double sx = scaleX * zoom_, sy = scaleY * zoom_;
    const int W = columns_, H = rows_, PW = pixelWidth_, PH = pixelHeight_, Q = quietZone_;
    int symH = Nearest(H * PH * sy), symW = Nearest(W * PW * sx);
    const int qx = Nearest(Q * sx), qy = Nearest(Q * sy);
    const int rho = Nearest(rotation_);
    // Stays 0 without a caption, so the modules then start right at the quiet zone at any of the
    // four rotations.
    int strip = 0;
    if (showText_) {
        platform::TFont saved;
        saved.Assign(canvas.Font());
        SetCaptionFont(canvas, scaleY);
        canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(color_);
        canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
        const int t = canvas.TextWidth(text_) / 2;
        const int h = canvas.Font()->Height();
        strip = -h - h / 4;
        // The caption is centred under the symbol; one wider than the symbol
        // (eight digits under a small Data Matrix) reaches past it on both
        // sides instead of being cut at the symbol's edge.
        const int d = symW / 2 - t;
        // A symbol 60 wide with a caption 100 wide gives d = -20, lo = -20 and hi = 80, a box of
        // 100. With a symbol 100 wide and a caption of 40, d is 30 and the box keeps the symbol's
        // 0 to 100.
        const int lo = std::min(0, d), hi = symW - lo;
        TRect box{0, 0, 0, 0};
        platform::TPoint origin{0, 0};
        // The text turns about its origin, so the origin is where the first letter starts: the
        // left end at 0, the lower end at 90, the right end at 180 and the upper end at 270.
        switch (rho) {
        case 0: box = {x + lo, y + symH, x + hi, y + symH + strip}, origin = {x + d, y + symH}; break;
        case 90: box = {x + symH, y + lo, x + symH + strip, y + hi}, origin = {x + symH, y + symW - d}; break;
        case 180: box = {x + lo, y, x + hi, y + strip}, origin = {x + symW - d, y + strip}; break;
        case 270: box = {x, y + lo, x + strip, y + hi}, origin = {x + strip, y + d}; break;
        default: break;
        }
        // Box and origin move by the quiet zone together, as the modules do below, so the caption
        // stays against the symbol.
        box = {box.Left + qx, box.Top + qy, box.Right + qx, box.Bottom + qy};
        canvas.FillRect(box);
        canvas.ExtTextOut(origin.X + qx, origin.Y + qy, platform::ETO_CLIPPED, &box, text_);
        canvas.SetFont(&saved);
    }
    // A bitmap of the full-size modules is kept to a sensible size; past it
    // the modules are drawn straight.
    const bool fits = qint64(W) * PW * qint64(H) * PH <= 16'000'000 && PW > 0 && PH > 0;
    if ((sx < 1 || sy < 1) && sx != 0 && fits) {
        // Below full size the modules are drawn at full size into a bitmap
        // and stretched, so thin modules never round away.
        const double s0x = sx, s0y = sy;
        const bool turned = rho == 90 || rho == 270;
        platform::TBitmap bitmap;
        // A quarter turn swaps the bitmap's sides. Each side is at least one pixel, even for a
        // symbol without modules.
        bitmap.SetSize(std::max(1, turned ? H * PH : W * PW), std::max(1, turned ? W * PW : H * PH));
        // Drawn at the bitmap's corner with no strip; the caption's depth is added to the target
        // position instead.
        DrawModules(*bitmap.Canvas(), 1, 1, 0, 0, rho, 0);
        const int dw = turned ? Nearest(H * PH * s0y) : Nearest(W * PW * s0x);
        const int dh = turned ? Nearest(W * PW * s0x) : Nearest(H * PH * s0y);
        // The caption lies to the left at 270 and above at 180, so the symbol moves right or down
        // by its depth. At 0 and 90 it follows the symbol and nothing moves.
        const int a = rho == 270 ? strip : 0;
        const int b = rho == 180 ? strip : 0;
        const int left = x + a + qx, top = y + b + qy;
        canvas.StretchDraw({left, top, left + dw, top + dh}, &bitmap);
        return;
    }
    if (sx == 0)
        sx = sy = 1;
    DrawModules(canvas, sx, sy, x + qx, y + qy, rho, strip);
}

// --- properties --------------------------------------------------------------------------

const platform::TClassInfo& TfrxBarcode2DProperties::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxBarcode2DProperties"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

// --- TfrxBarcode2DView ------------------------------------------------------------------

const platform::TClassInfo& TfrxBarcode2DView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxBarcode2DView>;
    using T = TfrxBarcode2DView;
    // Setting BarType builds a symbol with default values, so BarType stands before the properties
    // kept in the symbol; setting them in this order does not lose them. The defaults given for
    // Rotation, ShowText, FontScaled and QuietZone equal a new symbol's values and must change
    // along with them.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxBarcode2DView>(
        QStringLiteral("TfrxBarcode2DView"), TfrxStretcheable::StaticClassInfo(),
        {
            P::String("Expression", &T::Expression, &T::SetExpression),
            P::Enum("BarType", TypeInfoTfrxBarcode2DType(), &T::BarType, &T::SetBarType),
            P::Object("BarProperties", &T::BarProperties, &T::SetBarProperties),
            P::Enum("HAlign", TypeInfoTfrxHAlign(), &T::HAlign, &T::SetHAlign).Default(0),
            P::Integer("Rotation", &T::Rotation, &T::SetRotation).Default(0),
            P::Bool("ShowText", &T::ShowText, &T::SetShowText).Default(true),
            P::String("Text", &T::Text, &T::SetText),
            P::Float("Zoom", &T::Zoom, &T::SetZoom),
            P::Bool("FontScaled", &T::FontScaled, &T::SetFontScaled).Default(true),
            P::String("ErrorText", &T::ErrorText, &T::SetErrorText),
            P::Integer("QuietZone", &T::QuietZone, &T::SetQuietZone).Default(0),
            P::Object("Font", &T::Font, &T::SetFont).Stored([](const O& o) {
                // The font is stored only when the object does not take it from its parent.
                return !static_cast<const T&>(o).ParentFont();
            }),
            P::Enum("BrushStyle", platform::TypeInfoTBrushStyle(), &T::BrushStyle, &T::SetBrushStyle).NotStored(),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor).NotStored(),
            P::Integer("Cursor", &T::Cursor, &T::SetCursor).Default(0),
            P::String("DataField", &T::DataField, &T::SetDataField),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::String("TagStr", &T::TagStr, &T::SetTagStr),
            P::String("URL", &T::URL, &T::SetURL).NotStored(),
        });
    return info;
}

// The symbol is declared before the settings object, so it exists when the settings are bound to
// it and is destroyed after them.
TfrxBarcode2DView::TfrxBarcode2DView(platform::TComponent* owner)
    : TfrxStretcheable(owner), barCode_(NewSymbol(TfrxBarcode2DType::bcCodePDF417)),
      properties_(NewProperties(TfrxBarcode2DType::bcCodePDF417, barCode_.get()))
{
    barCode_->SetFont(Font());
    SetWidth(0);
    SetHeight(0);
    SetStretchMode(TfrxStretchMode::smActualHeight);
}

TfrxBarcode2DView::~TfrxBarcode2DView() = default;

void TfrxBarcode2DView::ApplyDesignFlags(quint16 flags)
{
    // The flags carry the kind's number: 0 for PDF417, 1 for Data Matrix, 2 for QR.
    SetBarType(TfrxBarcode2DType(flags));
    // A PDF417 symbol left to its own proportion (0.001) spreads over as many
    // data columns as it may, thirty: wider than any paper. One put on a page
    // from the palette starts half as high as wide, so it fits where it lands.
    if (auto* pdf417 = dynamic_cast<TfrxBarcodePDF417*>(barCode_.get()))
        pdf417->SetAspectRatio(0.5);
}

void TfrxBarcode2DView::SetBarType(TfrxBarcode2DType value)
{
    // Choosing the present kind again keeps the symbol and its settings.
    if (value == barType_)
        return;
    // Built before anything is replaced, so a value outside the kinds leaves the object whole.
    std::unique_ptr<TfrxBarcode2DBase> symbol = NewSymbol(value);
    if (symbol == nullptr)
        return;
    barType_ = value;
    // The old settings object goes before the old symbol does, so at no point is one left pointing
    // at a destroyed symbol.
    properties_ = NewProperties(value, symbol.get());
    barCode_ = std::move(symbol);
    // The inspector may be showing the settings object that has just been replaced.
    if (TfrxReportBase* report = ReportBase())
        report->UpdateInspector();
}

void TfrxBarcode2DView::SetBarProperties(const TfrxBarcode2DProperties* value)
{
    // The values are copied into the object's own settings, which stay bound to its symbol. Null
    // and the object's own settings are ignored.
    if (value != nullptr && value != properties_.get())
        properties_->Assign(value);
}

QString TfrxBarcode2DView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obBarC"));
}

void TfrxBarcode2DView::GetData()
{
    TfrxStretcheable::GetData();
    // A data field wins over an expression. With neither, or with an expression but no report to
    // calculate it, the text stays as it was.
    if (IsDataField()) {
        SetText(platform::VarToStr(DataSet()->GetValue(DataField())));
    } else if (!expression_.isEmpty()) {
        if (TfrxReportBase* report = ReportBase())
            SetText(platform::VarToStr(report->Calc(expression_)));
    }
}

// Changes the rotation, the symbol's font and colour and the object's size, so the methods that
// call it change the object even when they only measure.
void TfrxBarcode2DView::SizeToSymbol()
{
    TfrxBarcode2DBase& symbol = *barCode_;
    const int rotation = NormalRotation(symbol.Rotation());
    symbol.SetRotation(rotation);
    // The font goes over before the height is read, because the caption strip is measured from it.
    symbol.SetFont(Font());
    symbol.SetColor(Color() == platform::clNone ? platform::clWhite : Color());
    double w = symbol.Width(), h = symbol.Height();
    double fV = 0, fH = 0;
    // A caption that does not follow the zoom is kept out of the scaling. It adds to the height of
    // an upright or upside-down symbol and to the width of one turned by a quarter.
    if (!symbol.FontScaled() && symbol.ShowText()) {
        if (rotation == 0 || rotation == 180)
            fV = symbol.GetFooterHeight();
        else
            fH = symbol.GetFooterHeight();
    }
    if (rotation == 90 || rotation == 270)
        std::swap(w, h);
    // With a height of 65 that includes a strip of 15, zoom 2 gives 15 + 2 * 50 = 115; when the
    // font is scaled too, fV is 0 and the result is 130.
    double height = fV + symbol.Zoom() * (h - fV);
    double width = fH + symbol.Zoom() * (w - fH);
    if (Frame()->DropShadow()) {
        height += Nearest(Frame()->ShadowWidth());
        width += Nearest(Frame()->ShadowWidth());
    }
    SetHeight(height);
    SetWidth(width);
}

void TfrxBarcode2DView::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // Done before BeginDraw, so the drawing starts from the symbol's present size.
    SizeToSymbol();
    TfrxBarcode2DBase& symbol = *barCode_;
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    // The message takes the place of the whole object: background, modules and frame are left out.
    if (!symbol.ErrorText().isEmpty()) {
        frxDrawBarcodeError(*canvas, {X, Y, X1, Y1}, ScaleY, symbol.ErrorText());
        return;
    }
    DrawBackground();
    symbol.Draw2DBarcode(*canvas, ScaleX, ScaleY, X, Y);
    DrawFrame();
}

TfrxRect TfrxBarcode2DView::GetRealBounds() const
{
    // Drawing sizes the object; the sizing alone is enough here. A caption
    // wider than the symbol reaches past the object's box, and exports that
    // draw the object into a picture of these bounds must keep it whole.
    auto* self = const_cast<TfrxBarcode2DView*>(this);
    self->SizeToSymbol();
    TfrxRect r = TfrxStretcheable::GetRealBounds();
    // With an error no caption is drawn, so there is nothing to make room for.
    if (!barCode_->ErrorText().isEmpty())
        return r;
    // One pixel is enough, since the canvas serves only to measure the text.
    platform::TBitmap scratch;
    scratch.SetSize(1, 1);
    int a = barCode_->CaptionOverhang(*scratch.Canvas(), 1, 1);
    if (a == 0)
        return r;
    // Room for the rounding of larger scales, as the one-dimensional codes keep.
    a += 2;
    // SizeToSymbol has left one of four right angles, so comparing with 0 and 180 is enough. An
    // overhang of 20 becomes 22 on each side and widens the bounds by 44; at a quarter turn it
    // heightens them instead.
    if (barCode_->Rotation() == 0 || barCode_->Rotation() == 180) {
        r.Left -= a;
        r.Right += a;
    } else {
        r.Top -= a;
        r.Bottom += a;
    }
    return r;
}

double TfrxBarcode2DView::CalcHeight()
{
    // The band stretches to the object's own box, not to a caption that
    // reaches past it sideways.
    const double height = Height();
    SizeToSymbol();
    const double needed = Height();
    // The old height is put back, so asking for the needed one does not resize the object
    // vertically. The width stays as SizeToSymbol set it.
    SetHeight(height);
    return needed;
}

} // namespace vizadivive
