#include "platform/barcodes/st2d_barcode.h"

#include "platform/barcodes/module_runs.h"
#include "platform/barcodes/pdf417_symbol.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"

#include <array>
#include <cmath>
#include <zint.h>

namespace platform {

namespace {

// libzint's vector units: two to the module at scale 1.
constexpr double kUnitsPerModule = 2.0;

// The largest scale not above factor that gives every module whole pixels,
// or factor itself when a module is narrower than a pixel.
double WholeModules(double factor)
{
    const double module = factor * kUnitsPerModule;
    return module >= 1 ? std::floor(module) / kUnitsPerModule : factor;
}

void PaintVector(const zint_vector& v, TCanvas& canvas, double left, double top, double sx, double sy,
                 TColor fore, TColor back)
{
    const auto px = [&](double x) { return int(std::lround(left + x * sx)); };
    const auto py = [&](double y) { return int(std::lround(top + y * sy)); };
    canvas.Pen()->SetStyle(TPenStyle::psClear);
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(fore);
    for (const zint_vector_rect* r = v.rectangles; r != nullptr; r = r->next)
        if (r->colour <= 0 || r->colour == 7)
            canvas.FillRect({px(r->x), py(r->y), px(r->x + r->width), py(r->y + r->height)});
    for (const zint_vector_hexagon* h = v.hexagons; h != nullptr; h = h->next) {
        // Pointed at top and bottom unless turned by a quarter.
        const double start = h->rotation == 90 || h->rotation == 270 ? 0 : M_PI / 2;
        std::array<TPoint, 6> corners;
        for (int i = 0; i < 6; ++i) {
            const double a = start + i * M_PI / 3;
            corners[i] = {px(h->x + std::cos(a) * h->diameter / 2), py(h->y + std::sin(a) * h->diameter / 2)};
        }
        canvas.Polygon(corners);
    }
    for (const zint_vector_circle* c = v.circles; c != nullptr; c = c->next) {
        const TColor colour = c->colour != 0 ? back : fore;
        const double radius = (c->diameter + c->width) / 2;
        if (c->width > 0) {
            canvas.Brush()->SetStyle(TBrushStyle::bsClear);
            canvas.Pen()->SetStyle(TPenStyle::psSolid);
            canvas.Pen()->SetColor(colour);
            canvas.Pen()->SetWidth(std::max(1, int(std::lround(c->width * sx))));
            const double middle = c->diameter / 2;
            canvas.Ellipse(px(c->x - middle), py(c->y - middle), px(c->x + middle), py(c->y + middle));
            canvas.Pen()->SetStyle(TPenStyle::psClear);
            canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        } else {
            canvas.Brush()->SetColor(colour);
            canvas.Ellipse(px(c->x - radius), py(c->y - radius), px(c->x + radius), py(c->y + radius));
        }
        canvas.Brush()->SetColor(fore);
    }
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Pen()->SetWidth(1);
}

} // namespace

const TTypeInfo& TypeInfoTStPDF417ECCLevels()
{
    static const auto info = TTypeInfo::Enumeration(
        QStringLiteral("TStPDF417ECCLevels"), {"ecAuto", "ecLevel0", "ecLevel1", "ecLevel2", "ecLevel3", "ecLevel4",
                                               "ecLevel5", "ecLevel6", "ecLevel7", "ecLevel8"});
    return info;
}

const TTypeInfo& TypeInfoTStMaxiCodeMode()
{
    static const auto info = TTypeInfo::Enumeration(QStringLiteral("TStMaxiCodeMode"),
                                                    {"cmMode2", "cmMode3", "cmMode4", "cmMode5", "cmMode6"});
    return info;
}

const TClassInfo& TStCustom2DBarcode::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TStCustom2DBarcode"), TComponent::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TStPDF417Barcode::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TStPDF417Barcode"), TStCustom2DBarcode::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TStMaxiCodeBarcode::StaticClassInfo()
{
    using P = TPropBuilder<TStMaxiCodeBarcode>;
    using V = TStMaxiCodeBarcode;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TStMaxiCodeBarcode"), TStCustom2DBarcode::StaticClassInfo(),
        {
            P::Enum("Mode", TypeInfoTStMaxiCodeMode(), &V::Mode, &V::SetMode),
            P::Integer("CarrierCountryCode", &V::CarrierCountryCode, &V::SetCarrierCountryCode),
            P::String("CarrierPostalCode", &V::CarrierPostalCode, &V::SetCarrierPostalCode),
            P::Integer("CarrierServiceClass", &V::CarrierServiceClass, &V::SetCarrierServiceClass),
        });
    return info;
}

TStCustom2DBarcode::TStCustom2DBarcode(TComponent* owner)
    : TComponent(owner), font_(std::make_unique<TFont>()), bitmap_(std::make_unique<TBitmap>())
{
}

TStCustom2DBarcode::~TStCustom2DBarcode() = default;

void TStCustom2DBarcode::SetBounds(int, int, int width, int height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
}

void TStCustom2DBarcode::PaintToBitmap()
{
    barCodeWidth_ = barCodeHeight_ = 0;
    bitmap_->SetSize(width_, height_);
    TCanvas& canvas = *bitmap_->Canvas();
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(backgroundColor_);
    canvas.FillRect({0, 0, width_, height_});
    if (code_.isEmpty() || width_ == 0 || height_ == 0)
        return;

    const QByteArray data = UnicodeToAnsi(code_);
    const TZintSettings settings = Settings();
    // The symbol's extent in libzint's vector units and how to paint it at
    // a place and scale.
    double vw = 0, vh = 0;
    std::function<void(double, double, double, double)> paint;
    std::shared_ptr<zint_symbol> z;
    if (std::optional<TOwnSymbol> own = OwnSymbol(data)) {
        vw = own->Columns * kUnitsPerModule;
        vh = own->Rows * 3 * kUnitsPerModule;
        paint = [&canvas, this, own = std::move(*own)](double left, double top, double sx, double sy) {
            canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
            canvas.Brush()->SetColor(color_);
            FillModuleRuns(
                canvas, own.Columns, own.Rows, own.IsDark,
                [&](int column) { return int(std::lround(left + column * kUnitsPerModule * sx)); },
                [&](int row) { return int(std::lround(top + row * 3 * kUnitsPerModule * sy)); });
        };
    } else {
        z.reset(ZBarcode_Create(), [](zint_symbol* p) { ZBarcode_Delete(p); });
        if (z == nullptr)
            throw EOutOfMemory(QStringLiteral("Out of memory"));
        z->symbology = settings.symbology;
        z->option_1 = settings.option1;
        z->option_2 = settings.option2;
        z->option_3 = settings.option3;
        z->input_mode = DATA_MODE;
        if (!settings.primary.isEmpty())
            qstrncpy(z->primary, settings.primary.constData(), sizeof z->primary);
        if (ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()))
                >= ZINT_ERROR
            || ZBarcode_Buffer_Vector(z.get(), 0) >= ZINT_ERROR || z->vector == nullptr)
            throw EStBarCodeError(QString::fromLatin1(z->errtxt));
        vw = z->vector->width;
        vh = z->vector->height;
        paint = [&canvas, this, &z](double left, double top, double sx, double sy) {
            PaintVector(*z->vector, canvas, left, top, sx, sy, color_, backgroundColor_);
        };
    }
    if (vw <= 0 || vh <= 0)
        return;

    canvas.Font()->Assign(font_.get());
    const int textHeight = caption_.isEmpty() ? 0 : canvas.TextHeight(caption_);
    TRect area{quietZone_, quietZone_, width_ - quietZone_, height_ - quietZone_};
    if (captionLayout_ == tlTop)
        area.Top += textHeight;
    else if (captionLayout_ == tlBottom)
        area.Bottom -= textHeight;
    const double aw = std::max(1, area.Right - area.Left), ah = std::max(1, area.Bottom - area.Top);
    double sx = 0, sy = 0;
    if (settings.matrix) {
        sx = sy = WholeModules(std::min(aw / vw, ah / vh));
    } else {
        sx = WholeModules(std::min(barWidth_ / kUnitsPerModule, aw / vw));
        // Rows are three modules high in vector units.
        sy = relativeBarHeight_ ? ah / vh
                                : std::min(ah / vh, sx * (barHeightToWidth_ > 0 ? barHeightToWidth_ : barHeight_) / 3.0);
    }
    barCodeWidth_ = int(std::lround(vw * sx));
    barCodeHeight_ = int(std::lround(vh * sy));
    double left = area.Left + (aw - barCodeWidth_) / 2;
    if (alignment_ == taLeftJustify)
        left = area.Left;
    else if (alignment_ == taRightJustify)
        left = area.Right - barCodeWidth_;
    const double top = area.Top + (ah - barCodeHeight_) / 2;
    paint(left, top, sx, sy);

    if (textHeight > 0) {
        const int textWidth = canvas.TextWidth(caption_);
        int y = captionLayout_ == tlTop ? area.Top - textHeight
                : captionLayout_ == tlBottom ? area.Bottom
                                              : (height_ - textHeight) / 2;
        canvas.Brush()->SetColor(backgroundColor_);
        canvas.Brush()->SetStyle(captionLayout_ == tlCenter ? TBrushStyle::bsSolid : TBrushStyle::bsClear);
        canvas.TextOut((width_ - textWidth) / 2, y, caption_);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    }
}

void TStCustom2DBarcode::SaveToFile(const QString& fileName)
{
    PaintToBitmap();
    SaveFileAtomically(fileName, [this](TStream& stream) { bitmap_->SaveToStream(stream); });
}

TStCustom2DBarcode::TZintSettings TStPDF417Barcode::Settings() const
{
    TZintSettings s;
    s.symbology = truncated_ ? BARCODE_PDF417COMP : BARCODE_PDF417;
    s.option1 = eccLevel_ == ecAuto ? -1 : int(eccLevel_) - 1;
    s.option2 = numColumns_;
    s.option3 = numRows_;
    return s;
}

std::optional<TStCustom2DBarcode::TOwnSymbol> TStPDF417Barcode::OwnSymbol(const QByteArray& bytes) const
{
    TPDF417Options options;
    options.Level = eccLevel_ == ecAuto ? -1 : int(eccLevel_) - 1;
    options.Columns = numColumns_;
    options.Rows = numRows_;
    options.AspectRatio = Width() > 0 ? double(Height()) / Width() : 0;
    options.RowHeight = 3;
    options.Truncated = truncated_;
    // The code is drawn in the ANSI code page's bytes.
    options.CodePage = CP_ACP;
    std::shared_ptr<TPDF417Symbol> symbol;
    try {
        symbol = std::make_shared<TPDF417Symbol>(PDF417Encode(bytes, options));
    } catch (const Exception& e) {
        throw EStBarCodeError(e.Message());
    }
    return TOwnSymbol{symbol->Width, symbol->Rows, [symbol](int column, int row) { return symbol->IsDark(column, row); }};
}

TStCustom2DBarcode::TZintSettings TStMaxiCodeBarcode::Settings() const
{
    TZintSettings s;
    s.symbology = BARCODE_MAXICODE;
    s.option1 = int(mode_) + 2;
    s.matrix = true;
    if (mode_ == cmMode2 || mode_ == cmMode3) {
        // Postcode, then country and service class of three digits each.
        s.primary = postalCode_.trimmed().toLatin1() + QByteArray::number(country_).rightJustified(3, '0') +
                    QByteArray::number(service_).rightJustified(3, '0');
    }
    return s;
}

} // namespace platform
