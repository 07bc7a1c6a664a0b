/*
 * Draws a ruler with ticks and numbers for a scrolled, zoomed page, and a guide line that follows
 * the mouse. Changing the units, orientation, scroll offset or scale only marks the cached image
 * stale and asks for a repaint; paintEvent then calls Render before it copies the image to the
 * screen. Render also works out the margin, the drawing rectangle and the guide's size, which
 * SetGuides and GuideStrip read, so these keep their defaults until the first paint. Mouse moves
 * go through SetGuides and leave the image as it is.
 */
#include "zivurozuzidev/preview/controls/designer_ruler.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace zivurozuzidev {

namespace {

// Rulers measure at the fixed layout resolution, whatever the screen's.
constexpr double ScreenPixelsPerInch = 96;
constexpr double ScreenPixelsPerCm = ScreenPixelsPerInch / 2.54;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundPixels(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

TRMDesignerRuler::TRMDesignerRuler(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers the whole exposed area from the image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held, and the guide would not
    // follow a plain hover.
    setMouseTracking(true);
    FPixelIncrement = RoundPixels(ScreenPixelsPerInch / 8);
    ApplyUnits(TRMUnitType::rmutScreenPixels);
}

// Sets the tick spacing and numbering together, since Render multiplies the tick index by both
// FPixelIncrement and FTickFactor. It asks for no repaint; SetUnits does that.
void TRMDesignerRuler::ApplyUnits(TRMUnitType units)
{
    FUnits = units;
    switch (units) {
    case TRMUnitType::rmutScreenPixels:
        // 9.6 rounds to 10 ticks per number, each 10 pixels wide and counting 10, so the number
        // 100 stands at pixel 100 at scale 1.
        FTicksPerUnit = RoundPixels(ScreenPixelsPerInch / 10);
        FPixelIncrement = 100.0 / FTicksPerUnit;
        FTickFactor = float(100.0 / FTicksPerUnit);
        FHalfTicks = true;
        break;
    case TRMUnitType::rmutInches:
        FTicksPerUnit = 10;
        FPixelIncrement = ScreenPixelsPerInch / 10;
        FTickFactor = 0.1f;
        FHalfTicks = true;
        break;
    case TRMUnitType::rmutCentimeters:
        FTicksPerUnit = 5;
        FPixelIncrement = ScreenPixelsPerCm / 5;
        FTickFactor = 0.2f;
        FHalfTicks = false;
        break;
    // Ticks stand as for centimetres, about 7.56 pixels apart, but five of them count 5 * 2000 =
    // 10000, which Render shows as "10k".
    case TRMUnitType::rmutMMThousandths:
        FTicksPerUnit = 5;
        FPixelIncrement = ScreenPixelsPerCm / 5;
        FTickFactor = 2000;
        FHalfTicks = false;
        break;
    }
}

void TRMDesignerRuler::Changed()
{
    stale_ = true;
    update();
}

void TRMDesignerRuler::SetUnits(TRMUnitType value)
{
    if (value == FUnits)
        return;
    ApplyUnits(value);
    Changed();
}

void TRMDesignerRuler::SetOrientation(TRMRulerOrientationType value)
{
    FOrientation = value;
    Changed();
}

void TRMDesignerRuler::SetScrollOffset(int value)
{
    if (value == FScrollOffset)
        return;
    FScrollOffset = std::max(value, 0);
    Changed();
}

void TRMDesignerRuler::Scroll(int delta)
{
    const int offset = std::max(FScrollOffset + delta, 0);
    if (offset == FScrollOffset)
        return;
    FScrollOffset = offset;
    Changed();
}

// Render steps by FPixelIncrement * FScale and stops once it passes the far end, so the scale has
// to be above 0.
void TRMDesignerRuler::SetScale(double value)
{
    if (value == FScale)
        return;
    FScale = value;
    Changed();
}

QRect TRMDesignerRuler::GuideStrip(int position) const
{
    if (FOrientation == roHorizontal)
        return QRect(position, FMargin, 1, FGuideHeight);
    return QRect(FMargin, position, FGuideWidth, 1);
}

void TRMDesignerRuler::SetGuides(int position, int position2)
{
    (void)position2;
    if (!isVisible() || !isEnabled())
        return;
    // The old strip has to be invalidated before the stored position changes, because Guide()
    // reads that position.
    if (Guide() != -1)
        update(GuideStrip(Guide()));
    // A horizontal guide is held at or right of the drawing rectangle's left edge, a vertical one
    // at or above its bottom edge.
    if (FOrientation == roHorizontal)
        FGuide1X = std::max(position, FDrawRect.left());
    else
        FGuide1Y = std::min(position, FDrawRect.top() + FDrawRect.height());
    if (FShowGuide)
        update(GuideStrip(Guide()));
}

void TRMDesignerRuler::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    SetGuides(FOrientation == roHorizontal ? at.x() : at.y());
    QWidget::mouseMoveEvent(event);
}

void TRMDesignerRuler::resizeEvent(QResizeEvent* event)
{
    stale_ = true;
    QWidget::resizeEvent(event);
}

void TRMDesignerRuler::Render()
{
    FMargin = 6;
    if (FOrientation == roHorizontal) {
        FGuideWidth = 1;
        // 96 * 0.1354 rounds to 13 pixels; the vertical case below gives 14.
        FGuideHeight = RoundPixels(ScreenPixelsPerInch * 0.1354);
    } else {
        FGuideWidth = RoundPixels(ScreenPixelsPerInch * 0.1458);
        FGuideHeight = 1;
    }
    // A new image starts without a guide, so after a scroll, zoom or resize it stays away until
    // the next SetGuides call.
    FGuide1X = FGuide1Y = -1;

    const int w = width();
    const int h = height();
    // At least one pixel each way, because an image with a zero side would be null and could not
    // be painted on.
    cache_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&cache_);
    canvas.Brush()->SetColor(platform::clBtnFace);
    canvas.FillRect({0, 0, w, h});
    const bool horizontal = FOrientation == roHorizontal;
    const platform::TRect strip =
        horizontal ? platform::TRect{0, FMargin, w, h - FMargin} : platform::TRect{FMargin, 0, w - FMargin, h};
    FDrawRect = QRect(strip.Left, strip.Top, strip.Right - strip.Left, strip.Bottom - strip.Top);
    canvas.Brush()->SetColor(platform::clWindow);
    canvas.FillRect(strip);
    const int thickness = horizontal ? strip.Bottom - strip.Top : strip.Right - strip.Left;
    const int farEnd = horizontal ? strip.Right : strip.Bottom;

    canvas.Font()->SetName(QStringLiteral("Small Fonts"));
    canvas.Font()->SetSize(6);
    canvas.Font()->SetStyle(0);
    canvas.Font()->SetColor(platform::clBtnText);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    const int textHeight = canvas.TextHeight(QStringLiteral("0"));
    const int zeroWidth = canvas.TextWidth(QStringLiteral("0"));

    double x = 0;
    int a = 0;
    // Counting starts at tick 0 even when scrolled, so that i gives both the kind of tick and its
    // number. The position a is unscrolled; p below is the place on the widget and is negative for
    // ticks scrolled out of view.
    for (int i = 0; a < FScrollOffset + farEnd; ++i) {
        const bool full = i % FTicksPerUnit == 0;
        // With a strip 16 pixels thick, a plain tick is 4 long, a half tick 8 and a numbered one
        // 16.
        int length = thickness / 4;
        if (full)
            length = thickness;
        else if (FHalfTicks && FTicksPerUnit >= 2 && i % (FTicksPerUnit / 2) == 0)
            length = thickness / 2;
        const int p = a - FScrollOffset;
        // Numbers are drawn even for a negative p, so one that is partly scrolled out still shows
        // its remaining part.
        if (full) {
            const double v = double(i) * FTickFactor;
            const QString text = v >= 10000 ? QString::number(RoundPixels(v / 1000)) + QLatin1Char('k')
                                             : QString::number(RoundPixels(v));
            if (horizontal) {
                canvas.TextOut(p + 2, strip.Bottom - textHeight, text);
            } else {
                // A vertical ruler stacks the digits one below the other, overlapping their line
                // heights by 2 pixels.
                int y = p + 2;
                for (const QChar c : text) {
                    canvas.TextOut(strip.Right - zeroWidth - 2, y, QString(c));
                    y += textHeight - 2;
                }
            }
        }
        // Tick 0 gets its number but no line.
        if (p >= 0 && i > 0) {
            canvas.Pen()->SetColor(full ? platform::TColor(0x0000FF) : platform::clBtnText);
            if (horizontal) {
                canvas.MoveTo(p, FMargin);
                canvas.LineTo(p, FMargin + length);
            } else {
                canvas.MoveTo(FMargin, p);
                canvas.LineTo(FMargin + length, p);
            }
        }
        // The exact position is summed and only its copy rounded, so rounding errors do not add
        // up: centimetre ticks fall on 8, 15, 23, 30 and 38.
        x += FPixelIncrement * FScale;
        a = RoundPixels(x);
    }
    canvas.ReleaseDevice();
    stale_ = false;
}

void TRMDesignerRuler::paintEvent(QPaintEvent* event)
{
    if (!isVisible() || !isEnabled())
        return;
    if (stale_ || cache_.size() != size())
        Render();
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), cache_, area);
    if (FShowGuide && Guide() != -1) {
        // The guide may lie partly or wholly outside the image, for example below a short ruler,
        // so it is clipped before the copy.
        const QRect strip = GuideStrip(Guide()).intersected(cache_.rect());
        if (!strip.isEmpty()) {
            // The pixels come from the cached image and not from the screen, so painting the guide
            // twice does not invert it back.
            QImage guide = cache_.copy(strip);
            guide.invertPixels();
            painter.drawImage(strip.topLeft(), guide);
        }
    }
}

} // namespace zivurozuzidev
