// A band as the designer shows it: stretched across the printable width
// (cross bands: height) of its page, filled with an 8 × 8 checker, framed,
// its band columns dotted, and captioned with its kind and name, in a title
// strip above it (cross bands: to its left, turned) when band titles are on.
#include "platform/graphics/canvas.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"

#include <QImage>

namespace zivurozuzidev {

namespace {

constexpr platform::TColor BandFrameColor = 0xFF8080; // red 128, green 128, blue 255
constexpr platform::TColor CheckerLight = 0xFFFFFF;
constexpr platform::TColor CheckerDark = 0xC0C0C0;
constexpr platform::TColor TitleFill = 0xFFE0E0;
constexpr int TitleStrip = 18;

// The checker tile of band backgrounds: white where row + column is even.
QImage CheckerTile()
{
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, (x + y) % 2 == 0 ? 0xFFFFFFFF : 0xFFC0C0C0);
    return tile;
}

// The checker over a box, anchored at the device origin as a pattern brush
// is.
QImage CheckerOver(const platform::TRect& box)
{
    QImage image(qMax(box.Width(), 1), qMax(box.Height(), 1), QImage::Format_RGB32);
    // Row by row through the scan lines: the designer redraws every band
    // of the page with this at each paint.
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int dy = (((box.Top + y) % 8) + 8) % 8;
        for (int x = 0; x < width; ++x) {
            const int dx = (((box.Left + x) % 8) + 8) % 8;
            row[x] = (dx + dy) % 2 == 0 ? 0xFFFFFFFF : 0xFFC0C0C0;
        }
    }
    return image;
}

// The band picture of a data band's title strip: a small strip with rows.
void DrawBandPicture(platform::TCanvas& canvas, int left, int top)
{
    canvas.Pen()->SetCosmetic();
    canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(0x800000);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.Rectangle(left, top + 2, left + 14, top + 13);
    canvas.Brush()->SetColor(BandFrameColor);
    canvas.FillRect({left + 1, top + 3, left + 13, top + 6});
    for (int y = top + 8; y < top + 13; y += 2) {
        canvas.MoveTo(left + 3, y);
        canvas.LineTo(left + 11, y);
    }
}

void SetCaptionFont(platform::TFont& font, const TRMCustomBandView& band)
{
    font.SetName(RMLoadStr(47444));
    bool ok = false;
    const int size = RMLoadStr(47445).toInt(&ok);
    font.SetHeight(band.ScaledFontHeight(ok ? size : 9));
    font.SetCharset(RMLoadStr(47337).toInt());
    font.SetColor(platform::clBlack);
}

bool IsDataBand(TRMBandType kind)
{
    return kind == TRMBandType::rmbtMasterData || kind == TRMBandType::rmbtDetailData
        || kind == TRMBandType::rmbtCrossMasterData || kind == TRMBandType::rmbtCrossDetailData;
}

} // namespace

QRect TRMCustomBandView::TitleRect() const
{
    if (!RMShowBandTitles())
        return {};
    const int strip = RMRound(TitleStrip * DesignerFactor() / 100.0);
    if (IsCrossBand())
        return QRect(QPoint(spLeft_Designer() - strip, spTop_Designer()),
                     QPoint(spLeft_Designer() - 1, spBottom_Designer()));
    return QRect(QPoint(spLeft_Designer(), spTop_Designer() - strip), QPoint(spRight_Designer(), spTop_Designer() - 1));
}

QRegion TRMCustomBandView::GetClipRgn(TRMRgnType type)
{
    if (!RMShowBandTitles())
        return TRMReportView::GetClipRgn(type);
    QRect band(QPoint(spLeft_Designer(), spTop_Designer()), QPoint(spRight_Designer(), spBottom_Designer()));
    if (type == TRMRgnType::rmrtExtended)
        band.adjust(-10, -10, 10, 10);
    return QRegion(band).united(TitleRect());
}

void TRMCustomBandView::StretchAcrossPage()
{
    const TRMCustomPage* page = ParentPage();
    if (page == nullptr)
        return;
    // A size that already shows as the printable one keeps its stored value.
    if (IsCrossBand()) {
        SetnmTop(0);
        const int height = page->ScreenPageHeight() - RMRound(RMToPixels(page->mmMarginTop()))
            - RMRound(RMToPixels(page->mmMarginBottom()));
        if (spHeight() != height)
            SetspHeight(height);
    } else if (bandType_ != TRMBandType::rmbtOverlay) {
        SetnmLeft(0);
        const int width = page->ScreenPageWidth() - RMRound(RMToPixels(page->mmMarginLeft()))
            - RMRound(RMToPixels(page->mmMarginRight()));
        if (spWidth() != width)
            SetspWidth(width);
    }
}

void TRMCustomBandView::Draw(platform::TCanvas* canvas)
{
    if (canvas == nullptr || GetDocMode() != TRMDocMode::rmdmDesigning)
        return;
    Canvas = canvas;
    StretchAcrossPage();
    ScaleForDraw();
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    const platform::TRect box{spLeft(), spTop(), spRight() + 1, spBottom() + 1};

    const TRMKelvoraer* designer = RMCurrentDesigner();
    const TRMCustomPage* shown = designer != nullptr && designer->Page != nullptr ? designer->Page : ParentPage();
    if (shown != nullptr && shown->HasBackgroundPicture()) {
        // Masking keeps the picture under the band visible. The checker is
        // anchored at the device, so on a bitmap only the part the clip and
        // the picture let through is built and laid, pixel for pixel.
        platform::TRect part = box;
        const QImage* device = canvas->Image();
        const bool cut = device != nullptr && box.Left < box.Right && box.Top < box.Bottom;
        if (cut) {
            QRect kept = QRect(0, 0, device->width(), device->height());
            if (canvas->HasClip())
                kept &= canvas->ClipRegion().boundingRect();
            part = {std::max(box.Left, kept.left()), std::max(box.Top, kept.top()),
                    std::min(box.Right, kept.right() + 1), std::min(box.Bottom, kept.bottom() + 1)};
        }
        if (!cut || (part.Left < part.Right && part.Top < part.Bottom)) {
            const QImage checker = CheckerOver(part);
            canvas->StretchBlt(part, checker, {0, 0, checker.width(), checker.height()}, platform::cmSrcAnd);
        }
    } else {
        canvas->Brush()->SetBitmap(CheckerTile());
        canvas->FillRect(box);
        canvas->Brush()->SetBitmap(QImage());
    }
    canvas->Pen()->SetCosmetic();
    canvas->Pen()->SetMode(platform::TPenMode::pmCopy);
    canvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(BandFrameColor);
    canvas->Brush()->SetStyle(platform::TBrushStyle::bsClear);
    canvas->Rectangle(box);

    if ((bandType_ == TRMBandType::rmbtMasterData || bandType_ == TRMBandType::rmbtDetailData) && columns_ > 1) {
        canvas->Pen()->SetStyle(platform::TPenStyle::psDot);
        canvas->Pen()->SetColor(platform::clBlack);
        for (int n = 1; n <= columns_; ++n) {
            const qint64 start = qint64(mmColumnOffset_) + (qint64(mmColumnWidth_) + mmColumnGap_) * (n - 1);
            const int left = box.Left + RMRound(RMToPixels(qint64(std::nearbyint(double(start) * FactorX))));
            const int width = RMRound(RMToPixels(qint64(std::nearbyint(double(mmColumnWidth_) * FactorX))));
            canvas->Rectangle(left, box.Top, left + width + 1, box.Bottom);
        }
        canvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
    }

    platform::TFont font(96);
    SetCaptionFont(font, *this);
    canvas->SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    const QString caption = Caption();
    if (RMShowBandTitles()) {
        const int strip = RMRound(TitleStrip * FactorY);
        canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(TitleFill);
        canvas->Pen()->SetColor(BandFrameColor);
        if (IsCrossBand()) {
            const platform::TRect title{box.Left - strip, box.Top, box.Left, box.Bottom};
            canvas->Rectangle(title);
            canvas->SetFont(RMCreateRotatedFont(font, 90, 0).get());
            canvas->TextRect(title, title.Left + 2, title.Bottom - 2, caption);
        } else {
            const platform::TRect title{box.Left, box.Top - strip, box.Right, box.Top};
            canvas->Rectangle(title);
            canvas->SetFont(&font);
            canvas->TextRect(title, title.Left + 2, title.Top + 2, caption);
            if (IsDataBand(bandType_)) {
                const int pictureLeft = title.Right - 18;
                DrawBandPicture(*canvas, pictureLeft, title.Top + 1);
                canvas->SetFont(&font);
                const QString dataset = DataSetName();
                const int textLeft = pictureLeft - 4 - canvas->TextWidth(dataset);
                canvas->TextRect({title.Left, title.Top, pictureLeft - 2, title.Bottom}, textLeft, title.Top + 2,
                                 dataset);
            }
        }
    } else {
        canvas->SetFont(&font);
        canvas->TextRect(box, box.Left + 2, box.Top + 2, caption);
    }
    canvas->SetBackgroundMode(platform::TBackgroundMode::bmOpaque);
    canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
}

} // namespace zivurozuzidev
