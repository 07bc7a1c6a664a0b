/*
 * Paints the background of a box in one of three ways, as a plain or hatched brush, a colour
 * gradient or a two-tone glass effect, and describes each kind for saving. Each kind publishes its
 * properties through StaticClassInfo, copies itself with Assign, paints with Draw and writes its
 * changed properties with Diff. The gradient and glass painters share small helpers for boxes,
 * hatches and colour steps, and hold a TToolsState while they work, so the canvas brush, pen
 * styles and background mode come back as they were. Two functions at the end turn a kind into a
 * new fill and a fill back into its kind.
 */
#include "vizadivive/model/components/fills.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/xml/diff_attributes.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace vizadivive {

using platform::TBrushStyle;
using platform::TCanvas;
using platform::TColor;
using platform::TPenStyle;

const platform::TTypeInfo& TypeInfoTfrxFillType()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid; the other type and class descriptions here work the same way.
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TfrxFillType"),
                                                              {QStringLiteral("ftBrush"), QStringLiteral("ftGradient"),
                                                               QStringLiteral("ftGlass")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxGradientStyle()
{
    // Diff writes the style as its number, so a new style belongs at the end of the enumeration
    // and of this list; one put in between would shift the numbers of all styles after it.
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxGradientStyle"),
                                         {QStringLiteral("gsHorizontal"), QStringLiteral("gsVertical"),
                                          QStringLiteral("gsElliptic"), QStringLiteral("gsRectangle"),
                                          QStringLiteral("gsVertCenter"), QStringLiteral("gsHorizCenter")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxGlassFillOrientation()
{
    // The numbers of these names are written by Diff too, so their order is as fixed as that of
    // the gradient styles.
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxGlassFillOrientation"),
                                         {QStringLiteral("foVertical"), QStringLiteral("foHorizontal"),
                                          QStringLiteral("foVerticalMirror"), QStringLiteral("foHorizontalMirror")});
    return info;
}

const platform::TClassInfo& TfrxCustomFill::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomFill"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TfrxBrushFill::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxBrushFill>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxBrushFill"), TfrxCustomFill::StaticClassInfo(),
        {
            P::Ordinal("BackColor", platform::TypeInfoTColor(), &TfrxBrushFill::BackColor, &TfrxBrushFill::SetBackColor)
                .Default(platform::clNone),
            P::Ordinal("ForeColor", platform::TypeInfoTColor(), &TfrxBrushFill::ForeColor, &TfrxBrushFill::SetForeColor)
                .Default(platform::clBlack),
            P::Enum("Style", platform::TypeInfoTBrushStyle(), &TfrxBrushFill::Style, &TfrxBrushFill::SetStyle)
                .Default(qint64(TBrushStyle::bsSolid)),
        });
    return info;
}

const platform::TClassInfo& TfrxGradientFill::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxGradientFill>;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxGradientFill"), TfrxCustomFill::StaticClassInfo(),
                                    {
                                        P::Ordinal("StartColor", platform::TypeInfoTColor(),
                                                   &TfrxGradientFill::StartColor, &TfrxGradientFill::SetStartColor)
                                            .Default(platform::clWhite),
                                        P::Ordinal("EndColor", platform::TypeInfoTColor(), &TfrxGradientFill::EndColor,
                                                   &TfrxGradientFill::SetEndColor)
                                            .Default(platform::clBlack),
                                        P::Enum("GradientStyle", TypeInfoTfrxGradientStyle(),
                                                &TfrxGradientFill::GradientStyle, &TfrxGradientFill::SetGradientStyle),
                                    });
    return info;
}

const platform::TClassInfo& TfrxGlassFill::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxGlassFill>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxGlassFill"), TfrxCustomFill::StaticClassInfo(),
        {
            P::Ordinal("Color", platform::TypeInfoTColor(), &TfrxGlassFill::Color, &TfrxGlassFill::SetColor)
                .Default(DefaultColor),
            P::Float("Blend", &TfrxGlassFill::Blend, &TfrxGlassFill::SetBlend).Stored([](const platform::TObject& o) {
                // One half has an exact binary form, so a plain comparison is enough to recognise
                // the default blend.
                return static_cast<const TfrxGlassFill&>(o).Blend() != 0.5;
            }),
            P::Bool("Hatch", &TfrxGlassFill::Hatch, &TfrxGlassFill::SetHatch).Default(false),
            P::Enum("Orientation", TypeInfoTfrxGlassFillOrientation(), &TfrxGlassFill::Orientation,
                    &TfrxGlassFill::SetOrientation)
                .Default(qint64(TfrxGlassFillOrientation::foHorizontal)),
        });
    return info;
}

namespace {

QString ColorText(TColor color)
{
    // The cast to a signed number matters for colours whose top bit is set: 0xFF00000F is written
    // as -16777201, not as a large positive number.
    return QString::number(qint32(color));
}

QString OrdText(int value)
{
    return QString::number(value);
}

// Keeps the canvas brush and pen styles, brush colour and background mode
// as a fill found them.
class TToolsState {
public:
    // Must be created before the first change to the canvas, since it records what it finds at
    // that moment. It keeps a reference, so the canvas has to outlive it.
    explicit TToolsState(TCanvas& canvas)
        : canvas_(canvas)
        , brushStyle_(canvas.Brush()->Style())
        , brushColor_(canvas.Brush()->Color())
        , penStyle_(canvas.Pen()->Style())
        , bkMode_(canvas.BackgroundMode())
    {
    }
    // Runs on every way out of the scope, including an early break or an exception, so painters
    // need no clean-up of their own.
    ~TToolsState()
    {
        canvas_.Brush()->SetColor(brushColor_);
        // The style goes back after the colour, so the recorded style is what remains even if
        // setting a colour affects the style.
        canvas_.Brush()->SetStyle(brushStyle_);
        canvas_.Pen()->SetStyle(penStyle_);
        canvas_.SetBackgroundMode(bkMode_);
    }
    // A copy would restore the same canvas a second time, perhaps after someone else had changed
    // it.
    TToolsState(const TToolsState&) = delete;
    TToolsState& operator=(const TToolsState&) = delete;

private:
    TCanvas& canvas_;
    TBrushStyle brushStyle_;
    TColor brushColor_;
    TPenStyle penStyle_;
    platform::TBackgroundMode bkMode_;
};

// Changes the brush colour and leaves it changed, so callers hold a TToolsState and set a solid
// style beforehand. The right and bottom edges are excluded: a box from y to y + 1 is one line.
void FillBox(TCanvas& canvas, TColor color, int x, int y, int x1, int y1)
{
    canvas.Brush()->SetColor(color);
    canvas.FillRect({x, y, x1, y1});
}

// A hatch over the box in colour with transparent gaps and no outline.
void DrawHatch(TCanvas& canvas, TBrushStyle style, TColor color, int x, int y, int x1, int y1)
{
    // Hatches restore the canvas themselves, so DrawHatch can be called with or without a
    // TToolsState in the caller.
    TToolsState keep(canvas);
    canvas.Pen()->SetStyle(TPenStyle::psClear);
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    canvas.Brush()->SetStyle(style);
    canvas.Brush()->SetColor(color);
    canvas.FillRect({x, y, x1, y1});
}

// Colour step i of n between two colours read as raw bytes (red the low
// byte), each channel kept to its low byte. Step 0 of 0, the one a line one
// pixel thick gets, is the start colour.
class TGradientSteps {
public:
    // Splits both colours once, so that each step costs only three multiplications. The
    // differences are signed, which lets a channel fall as well as rise. Callers pass real RGB
    // values, because the bytes are taken as they stand.
    TGradientSteps(TColor start, TColor end)
    {
        const quint32 s = quint32(start);
        const quint32 e = quint32(end);
        for (int c = 0; c < 3; ++c) {
            start_[c] = int((s >> (8 * c)) & 0xFF);
            delta_[c] = int((e >> (8 * c)) & 0xFF) - start_[c];
        }
    }
    // Expects i from 0 to n, which keeps each channel between its start and end values. With a
    // start of 200 and an end of 98 the difference is -102, so step 5 of 255 adds -510 / 255 = -2
    // and gives 198.
    TColor Step(int i, int n) const
    {
        // Comes first because the division below has no meaning for zero steps.
        if (n == 0)
            return platform::RGB(start_[0], start_[1], start_[2]);
        int ch[3];
        for (int c = 0; c < 3; ++c)
            ch[c] = (start_[c] + platform::MulDiv(i, delta_[c], n)) & 0xFF;
        return platform::RGB(ch[0], ch[1], ch[2]);
    }

private:
    int start_[3] = {};
    int delta_[3] = {};
};

// The steps of a centre gradient over length lines from start: step i
// draws line start + i and line start + length - i - 1. Only the steps with
// a line inside [visibleStart, visibleEnd) run, in the order of the whole
// loop, so a box far larger than the device costs what the device shows.
template <class Step>
void CentreSteps(int start, int length, int visibleStart, int visibleEnd, Step step)
{
    const qint64 half = length / 2;
    // Cuts a range to the steps that exist, 0 to half; a range wholly outside comes back with its
    // first above its last and is dropped below. The 64-bit arithmetic keeps boxes far off the
    // device from overflowing.
    const auto steps = [&](qint64 from, qint64 to) { return std::pair{std::max<qint64>(from, 0), std::min(to, half)}; };
    std::vector<std::pair<qint64, qint64>> runs;
    for (const auto& run : {steps(qint64(visibleStart) - start, qint64(visibleEnd) - 1 - start),
                            steps(qint64(start) + length - visibleEnd, qint64(start) + length - 1 - visibleStart)})
        if (run.first <= run.second)
            runs.push_back(run);
    std::sort(runs.begin(), runs.end());
    if (runs.size() == 2 && runs[1].first <= runs[0].second + 1) {
        runs[0].second = std::max(runs[0].second, runs[1].second);
        runs.pop_back();
    }
    for (const auto& [from, to] : runs)
        for (qint64 i = from; i <= to; ++i)
            step(int(i), int(half));
}

// Brings a 64-bit coordinate into the range of int by stopping at the nearest limit, where a plain
// cast could wrap a far right edge round to the left.
int Saturated(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

} // namespace

// --- brush ---------------------------------------------------------------

void TfrxBrushFill::Assign(const platform::TPersistent* source)
{
    // A null source or a fill of another kind fails the cast and leaves this fill as it was; the
    // other two Assign methods follow the same rule.
    if (auto* s = dynamic_cast<const TfrxBrushFill*>(source)) {
        backColor_ = s->backColor_;
        foreColor_ = s->foreColor_;
        style_ = s->style_;
    }
}

// The background is painted first and a hatch goes over it; the fore colour is used only for the
// hatch. The two scale arguments are ignored. This method holds no TToolsState of its own, so the
// brush style and colour set here stay on the canvas.
void TfrxBrushFill::Draw(TCanvas& canvas, int x, int y, int x1, int y1, double, double) const
{
    canvas.Brush()->SetStyle(style_);
    // Without a back colour no background is painted, so a hatch lets whatever lies beneath show
    // through its gaps.
    if (backColor_ != platform::clNone) {
        canvas.Brush()->SetColor(backColor_);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.FillRect({x, y, x1, y1});
    }
    // Relies on the hatch styles being neighbours in TBrushStyle, from bsHorizontal to
    // bsDiagCross.
    if (style_ >= TBrushStyle::bsHorizontal && style_ <= TBrushStyle::bsDiagCross)
        DrawHatch(canvas, style_, foreColor_, x, y, x1, y1);
}

QString TfrxBrushFill::Diff(const TfrxCustomFill* fill, const QString& add) const
{
    // A null fill or one of another kind gives a null pointer here, and then every property is
    // written, since there is nothing to compare with. Against a brush fill only the differences
    // are written, so equal fills give an empty text.
    auto* other = dynamic_cast<const TfrxBrushFill*>(fill);
    QString out;
    if (other == nullptr || backColor_ != other->backColor_)
        out += frxDiffAttribute(add, "BackColor", ColorText(backColor_));
    if (other == nullptr || foreColor_ != other->foreColor_)
        out += frxDiffAttribute(add, "ForeColor", ColorText(foreColor_));
    if (other == nullptr || style_ != other->style_)
        out += frxDiffAttribute(add, "Style", OrdText(int(style_)));
    return out;
}

// --- gradient ------------------------------------------------------------

void TfrxGradientFill::Assign(const platform::TPersistent* source)
{
    if (auto* s = dynamic_cast<const TfrxGradientFill*>(source)) {
        startColor_ = s->startColor_;
        endColor_ = s->endColor_;
        gradientStyle_ = s->gradientStyle_;
    }
}

TColor TfrxGradientFill::GetColor() const
{
    // Colours are resolved to RGB first, because a system colour holds an index and not channel
    // values that could be blended.
    return frxGradientMiddle(platform::ColorToRGB(startColor_), platform::ColorToRGB(endColor_));
}

void TfrxGradientFill::Draw(TCanvas& canvas, int x, int y, int x1, int y1, double, double) const
{
    frxDrawGradient(canvas, gradientStyle_, platform::ColorToRGB(startColor_), platform::ColorToRGB(endColor_), x, y,
                    x1, y1);
}

TColor frxGradientMiddle(TColor begin, TColor end)
{
    // Steps run from 0 to 255, so 127 is the one just before the middle: from black to white it
    // gives 127 in each channel.
    return TGradientSteps(begin, end).Step(127, 255);
}

void frxDrawGradient(TCanvas& canvas, TfrxGradientStyle style, TColor begin, TColor end, int x, int y, int x1, int y1)
{
    // Taken in 64 bits because the difference of two int coordinates can exceed int.
    const int w = Saturated(qint64(x1) - x);
    const int h = Saturated(qint64(y1) - y);
    const TGradientSteps steps(begin, end);
    TToolsState keep(canvas);
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    switch (style) {
    case TfrxGradientStyle::gsHorizontal:
        // Paints 256 bands whose edges come from the same formula, so each band starts where the
        // one before ended and the last ends at the full width. At 512 units each band is 2 wide
        // and band 3 covers 6 to 8; in a box narrower than 256 some bands are empty. Colours
        // divide by 255 so that the last band has exactly the end colour.
        for (int i = 0; i <= 255; ++i)
            FillBox(canvas, steps.Step(i, 255), x + platform::MulDiv(i, w, 256), y, x + platform::MulDiv(i + 1, w, 256),
                    y1);
        break;
    case TfrxGradientStyle::gsVertical:
        for (int i = 0; i <= 255; ++i)
            FillBox(canvas, steps.Step(i, 255), x, y + platform::MulDiv(i, h, 256), x1,
                    y + platform::MulDiv(i + 1, h, 256));
        break;
    case TfrxGradientStyle::gsElliptic: {
        // An empty or reversed box has no rings and no valid bitmap size.
        if (w <= 0 || h <= 0)
            break;
        // The rings are drawn into a bitmap of the visible part of the box;
        // the bitmap's origin lies at (left, top) of the canvas.
        const platform::TRect visible = canvas.VisibleArea();
        // Only the part of the box inside the visible area gets a bitmap, so its size is bounded
        // by the device and not by the box.
        const int left = std::max(x, visible.Left);
        const int top = std::max(y, visible.Top);
        const int right = Saturated(std::min<qint64>(qint64(x) + w, visible.Right));
        const int bottom = Saturated(std::min<qint64>(qint64(y) + h, visible.Bottom));
        if (right <= left || bottom <= top)
            break;
        platform::TBitmap bitmap;
        try {
            bitmap.SetSize(right - left, bottom - top);
        } catch (const platform::Exception&) {
            // A device too large for a bitmap gets the gradient's middle colour.
            FillBox(canvas, steps.Step(127, 255), left, top, right, bottom);
            break;
        }
        TCanvas& b = *bitmap.Canvas();
        b.Pen()->SetStyle(TPenStyle::psClear);
        b.Brush()->SetStyle(TBrushStyle::bsSolid);
        // Moves box coordinates to bitmap coordinates. For a box starting at -100 with the visible
        // area starting at 0 the shift is -100, so the rings keep their place although the bitmap
        // holds only part of them.
        const qint64 shiftX = qint64(x) - left;
        const qint64 shiftY = qint64(y) - top;
        const auto at = [](double v, qint64 shift) { return Saturated(qint64(v) + shift); };
        // The rings start a quarter of the size outside the box, because an ellipse that just fits
        // the box would leave its corners bare. At width 620 the left edge starts at -155 and dx
        // is 465 / 155 = 3, so the first ring runs from -152 to 772 and covers the corners.
        double l = -w / 4.0, t = -h / 4.0, r = w + w / 4.0, bo = h + h / 4.0;
        const double dx = (w / 4.0 + w / 2.0) / 155, dy = (h / 4.0 + h / 2.0) / 155;
        // Rings go from the outside in, each painted over the last, so what stays visible of a
        // ring is the band the next one does not cover.
        for (int i = 0; i <= 155; ++i) {
            l += dx;
            r -= dx;
            t += dy;
            bo -= dy;
            b.Brush()->SetColor(steps.Step(i, 155));
            b.Ellipse(at(l, shiftX), at(t, shiftY), at(r, shiftX), at(bo, shiftY));
        }
        // The finished picture reaches the canvas in one piece, at the corner its coordinates were
        // shifted by.
        canvas.Draw(left, top, &bitmap);
        break;
    }
    case TfrxGradientStyle::gsRectangle: {
        canvas.Pen()->SetStyle(TPenStyle::psClear);
        // The edges are kept as fractions and cut to whole units only when drawn; rounding the
        // step itself would add up over 256 boxes. At width 510 each side moves in by exactly 1 a
        // step.
        double l = x, t = y, r = x + w, bo = y + h;
        const double dx = w / 2.0 / 255, dy = h / 2.0 / 255;
        for (int i = 0; i <= 255; ++i) {
            l += dx;
            t += dy;
            r -= dx;
            bo -= dy;
            // Each box covers all but a thin rim of the one before, so the order from outside to
            // centre makes the gradient.
            FillBox(canvas, steps.Step(i, 255), int(l), int(t), int(r), int(bo));
        }
        break;
    }
    case TfrxGradientStyle::gsVertCenter: {
        const platform::TRect visible = canvas.VisibleArea();
        // Works on lines from both edges towards the middle, so the start colour lies at top and
        // bottom. Passing half as the number of steps makes the last step exactly the end colour.
        CentreSteps(y, h, visible.Top, visible.Bottom, [&](int i, int half) {
            const TColor c = steps.Step(i, half);
            FillBox(canvas, c, x, y + i, x1, y + i + 1);
            FillBox(canvas, c, x, y + h - i - 1, x1, y + h - i);
        });
        break;
    }
    case TfrxGradientStyle::gsHorizCenter: {
        const platform::TRect visible = canvas.VisibleArea();
        // The same walk over columns: the visible range is taken across the width, and each column
        // is drawn at the full height of the box.
        CentreSteps(x, w, visible.Left, visible.Right, [&](int i, int half) {
            const TColor c = steps.Step(i, half);
            FillBox(canvas, c, x + i, y, x + i + 1, y1);
            FillBox(canvas, c, x + w - i - 1, y, x + w - i, y1);
        });
        break;
    }
    }
}

QString TfrxGradientFill::Diff(const TfrxCustomFill* fill, const QString& add) const
{
    auto* other = dynamic_cast<const TfrxGradientFill*>(fill);
    QString out;
    if (other == nullptr || startColor_ != other->startColor_)
        out += frxDiffAttribute(add, "StartColor", ColorText(startColor_));
    if (other == nullptr || endColor_ != other->endColor_)
        out += frxDiffAttribute(add, "EndColor", ColorText(endColor_));
    if (other == nullptr || gradientStyle_ != other->gradientStyle_)
        out += frxDiffAttribute(add, "GradientStyle", OrdText(int(gradientStyle_)));
    return out;
}

// --- glass ---------------------------------------------------------------

void TfrxGlassFill::Assign(const platform::TPersistent* source)
{
    if (auto* s = dynamic_cast<const TfrxGlassFill*>(source)) {
        color_ = s->color_;
        blend_ = s->blend_;
        hatch_ = s->hatch_;
        orient_ = s->orient_;
    }
}

TColor TfrxGlassFill::LightColor() const
{
    // The colour is resolved before it is split, as a system colour has no channels to lighten.
    const quint32 c = quint32(platform::ColorToRGB(color_));
    int ch[3];
    for (int i = 0; i < 3; ++i) {
        const int v = int((c >> (8 * i)) & 0xFF);
        // Moves the channel towards 255 by the share blend_: 0 keeps it and 1 makes it white. At
        // 0.5 a channel of 100 gains 77.5, rounded to the even 78, and becomes 178; one of 102
        // gains 76.5, rounded to 76, and becomes 178 too. The limit of 255 holds for blends above
        // 1.
        ch[i] = std::min(255, v + int(platform::RoundTiesToEven((255 - v) * blend_)));
    }
    return platform::RGB(ch[0], ch[1], ch[2]);
}

void TfrxGlassFill::Draw(TCanvas& canvas, int x, int y, int x1, int y1, double, double) const
{
    // A glass fill without a colour paints nothing at all, not even its hatch.
    if (color_ == platform::clNone)
        return;
    const TColor light = LightColor();
    {
        // The inner block ends before the hatch, so the canvas is already restored when DrawHatch
        // records its own state.
        TToolsState keep(canvas);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        FillBox(canvas, color_, x, y, x1, y1);
        // The light half goes over the full box painted above. Halves are cut down before use, so
        // at an odd size the light part gets the extra line: with a width of 5 from 0, foVertical
        // covers 0 to 3 and foVerticalMirror covers 2 to 5.
        switch (orient_) {
        case TfrxGlassFillOrientation::foVertical: FillBox(canvas, light, x, y, x1 - (x1 - x) / 2, y1); break;
        case TfrxGlassFillOrientation::foHorizontal: FillBox(canvas, light, x, y, x1, y1 - (y1 - y) / 2); break;
        case TfrxGlassFillOrientation::foVerticalMirror: FillBox(canvas, light, x + (x1 - x) / 2, y, x1, y1); break;
        case TfrxGlassFillOrientation::foHorizontalMirror: FillBox(canvas, light, x, y + (y1 - y) / 2, x1, y1); break;
        }
    }
    // The hatch is slightly darker than the light half so that it shows on it: a light colour of
    // 0xB2B2B2 gives lines of 0xACACAC.
    if (hatch_)
        DrawHatch(canvas, TBrushStyle::bsBDiagonal, TColor((quint32(light) - 0x060606u) & 0xFFFFFFu), x, y, x1, y1);
}

QString TfrxGlassFill::Diff(const TfrxCustomFill* fill, const QString& add) const
{
    auto* other = dynamic_cast<const TfrxGlassFill*>(fill);
    QString out;
    if (other == nullptr || color_ != other->color_)
        out += frxDiffAttribute(add, "Color", ColorText(color_));
    // Blends are compared exactly, so even a tiny difference is written.
    if (other == nullptr || blend_ != other->blend_)
        out += frxDiffAttribute(add, "Blend", platform::FloatToStr(blend_));
    if (other == nullptr || hatch_ != other->hatch_)
        out += frxDiffAttribute(add, "Hatch", frxDiffBool(hatch_));
    if (other == nullptr || orient_ != other->orient_)
        out += frxDiffAttribute(add, "Orientation", OrdText(int(orient_)));
    return out;
}

// --- kinds ---------------------------------------------------------------

std::unique_ptr<TfrxCustomFill> frxNewFillOfKind(TfrxFillType kind)
{
    // Each call makes a new fill that the caller owns. A new kind needs a case here and a cast in
    // frxFillKindOf, so that both directions agree.
    switch (kind) {
    case TfrxFillType::ftBrush: return std::make_unique<TfrxBrushFill>();
    case TfrxFillType::ftGradient: return std::make_unique<TfrxGradientFill>();
    case TfrxFillType::ftGlass: return std::make_unique<TfrxGlassFill>();
    }
    // Reached only by a number outside the enumeration, for instance one cast from an integer;
    // callers that make such casts must expect null.
    return nullptr;
}

TfrxFillType frxFillKindOf(const TfrxCustomFill* fill)
{
    // Read for every view a template saves: the casts that remember their answers.
    if (platform::DownCast<const TfrxGradientFill>(fill) != nullptr)
        return TfrxFillType::ftGradient;
    if (platform::DownCast<const TfrxGlassFill>(fill) != nullptr)
        return TfrxFillType::ftGlass;
    // Brush is the answer for whatever neither cast accepts, so a fill class unknown here is
    // reported as a brush without an error.
    return TfrxFillType::ftBrush;
}

} // namespace vizadivive
