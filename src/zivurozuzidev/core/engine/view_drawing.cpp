// How views draw: the scaling of an object for one drawing, its background
// and hatches, its frame lines, diagonals and the designer's corner marks.
// Every device coordinate is rounded with ties to even.
#include "platform/graphics/canvas.h"
#include "platform/graphics/pen_brush.h"
#include "zivurozuzidev/core/engine/frame_pens.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace zivurozuzidev {

namespace {

// Callers add in 64 bits and narrow here, so a sum past the 32-bit range stops at the limit
// instead of wrapping to the other sign.
qint32 Clamp32(qint64 value)
{
    return qint32(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// round(value × factor), kept inside 32 bits.
qint32 Scaled(qint32 value, double factor)
{
    // With the default rounding mode, ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(double(value) * factor);
    // The comparison is negated so that a NaN also ends here, since it fails each ordered
    // comparison. Converting a NaN or an out-of-range double to an integer is undefined, so both
    // limits must be tested before the cast.
    if (!(r > double(INT_MIN)))
        return INT_MIN;
    if (!(r < double(INT_MAX)))
        return INT_MAX;
    return qint32(r);
}

int PixelWidth(const TRMFrameLine& line)
{
    return RMRound(RMToPixels(line.nmWidth()));
}

} // namespace

// Replaces the object's own measurements with scaled ones for the length of a drawing and keeps
// the originals in nmSave. RestoreAfterDraw must follow before the next call: a second call in a
// row would save the scaled values as the originals.
void TRMView::ScaleForDraw()
{
    nmSave.GapX = mmGapLeft_;
    nmSave.GapY = mmGapTop_;
    nmSave.Left = nmLeft_;
    nmSave.Top = nmTop_;
    nmSave.Width = nmWidth_;
    nmSave.Height = nmHeight_;
    nmSave.FWLeft = frame_->Left.nmWidth();
    nmSave.FWTop = frame_->Top.nmWidth();
    nmSave.FWRight = frame_->Right.nmWidth();
    nmSave.FWBottom = frame_->Bottom.nmWidth();
    nmSave.ShadowWidth = frame_->Shadow.nmWidth();
    // The designer draws from the origin with one factor for both axes, for example 1.5 when
    // DesignerFactor() is 150. In the other modes the offsets and factors already in the object
    // are used, so they must be set before this call.
    if (GetDocMode() == TRMDocMode::rmdmDesigning) {
        OffsetLeft = 0;
        OffsetTop = 0;
        const double factor =
            parentReport_ != nullptr && parentReport_->Designing() ? DesignerFactor() / 100.0 : 1.0;
        FactorX = factor;
        FactorY = factor;
    }
    // The offset is in pixels and is converted before it is added. Only the object's own position
    // is multiplied by the factor.
    nmLeft_ = Clamp32(qint64(RMFromPixels(OffsetLeft)) + Scaled(nmSave.Left, FactorX));
    nmTop_ = Clamp32(qint64(RMFromPixels(OffsetTop)) + Scaled(nmSave.Top, FactorY));
    nmWidth_ = Scaled(nmSave.Width, FactorX);
    nmHeight_ = Scaled(nmSave.Height, FactorY);
    mmGapLeft_ = Scaled(nmSave.GapX, FactorX);
    mmGapTop_ = Scaled(nmSave.GapY, FactorY);
    ScaleExtra(FactorX);
    TRMFrameLine* lines[4] = {&frame_->Left, &frame_->Top, &frame_->Right, &frame_->Bottom};
    // A hidden line gets width 0 so that the rectangle below isn't moved in for it. The horizontal
    // lines are scaled by FactorX too, which keeps equal lines equally thick when the two factors
    // differ.
    for (TRMFrameLine* line : lines)
        line->SetnmWidth(line->Visible() ? Scaled(line->nmWidth(), FactorX) : 0);
    frame_->Shadow.SetnmWidth(Scaled(frame_->Shadow.nmWidth(), FactorX));

    const double l = RMToPixels(frame_->Left.nmWidth());
    const double t = RMToPixels(frame_->Top.nmWidth());
    const double r = RMToPixels(frame_->Right.nmWidth());
    const double b = RMToPixels(frame_->Bottom.nmWidth());
    RealRect.Left = RMRound(RMToPixels(nmLeft_)) + RMRound(l / 2);
    RealRect.Top = RMRound(RMToPixels(nmTop_)) + RMRound(t / 2);
    RealRect.Right = RMRound(RMToPixels(qint64(nmLeft_) + nmWidth_)) - RMRound((r - 1) / 2) + 1;
    RealRect.Bottom = RMRound(RMToPixels(qint64(nmTop_) + nmHeight_)) - RMRound((b - 1) / 2) + 1;
    // DrawFrame puts the second line of a double frame two line widths further in, so the inner
    // area shrinks by the same distance: 6 pixels for a line of 3.
    if (frame_->Left.Visible() && frame_->Left.DoubleFrame())
        RealRect.Left += RMRound(2 * l);
    if (frame_->Top.Visible() && frame_->Top.DoubleFrame())
        RealRect.Top += RMRound(2 * t);
    if (frame_->Right.Visible() && frame_->Right.DoubleFrame())
        RealRect.Right -= RMRound(2 * r);
    if (frame_->Bottom.Visible() && frame_->Bottom.DoubleFrame())
        RealRect.Bottom -= RMRound(2 * b);
}

// Writes the saved values back instead of dividing by the factor, because the rounding can't be
// undone: 5 scaled by 0.5 is 2, which would come back as 4. Hidden lines regain their widths here
// too. Factors, offsets and RealRect keep the values of the last drawing.
void TRMView::RestoreAfterDraw()
{
    mmGapLeft_ = nmSave.GapX;
    mmGapTop_ = nmSave.GapY;
    nmLeft_ = nmSave.Left;
    nmTop_ = nmSave.Top;
    nmWidth_ = nmSave.Width;
    nmHeight_ = nmSave.Height;
    frame_->Left.SetnmWidth(nmSave.FWLeft);
    frame_->Top.SetnmWidth(nmSave.FWTop);
    frame_->Right.SetnmWidth(nmSave.FWRight);
    frame_->Bottom.SetnmWidth(nmSave.FWBottom);
    frame_->Shadow.SetnmWidth(nmSave.ShadowWidth);
    RestoreExtra();
}

platform::TBrushStyle RMHatchOf(platform::TBrushStyle style)
{
    // The hatch numbers of the drawing code: 0 horizontal, 1 vertical,
    // 2 forward diagonal, 3 backward diagonal, 4 cross, 5 diagonal cross.
    // A backward-diagonal brush draws hatch 5 and a diagonal-cross brush
    // hatch 3: templates were laid out looking at this.
    using platform::TBrushStyle;
    switch (style) {
    case TBrushStyle::bsHorizontal: return TBrushStyle::bsHorizontal;
    case TBrushStyle::bsVertical: return TBrushStyle::bsVertical;
    case TBrushStyle::bsFDiagonal: return TBrushStyle::bsFDiagonal;
    case TBrushStyle::bsBDiagonal: return TBrushStyle::bsDiagCross;
    case TBrushStyle::bsCross: return TBrushStyle::bsCross;
    // Takes in each style without a case of its own, bsDiagCross among them, so a style added to
    // the enumeration is drawn with this hatch until it gets a case.
    default: return TBrushStyle::bsBDiagonal;
    }
}

void TRMView::DrawBackground()
{
    platform::TCanvas* canvas = Canvas;
    if (canvas == nullptr)
        return;
    const bool designing = GetDocMode() == TRMDocMode::rmdmDesigning;
    const bool filled = fillColor_ != platform::clNone;
    // A solid brush without a fill colour has nothing to paint. A hatch is still drawn without a
    // fill colour, since it takes its colour from the top frame line.
    if (!filled && brushStyle_ == platform::TBrushStyle::bsSolid)
        return;
    if (filled && designing) {
        const int l = PixelWidth(frame_->Left);
        const int t = PixelWidth(frame_->Top);
        const int r = PixelWidth(frame_->Right);
        const int b = PixelWidth(frame_->Bottom);
        // The canvas brush is shared with other drawing, so an image left on it is taken off
        // before the plain white is set.
        canvas->Brush()->SetBitmap(QImage());
        canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(platform::clWhite);
        canvas->FillRect({spLeft() - RMRound((l - 1) / 2.0), spTop() - RMRound((t - 1) / 2.0),
                          spRight() + RMRound(r / 2.0) + 1, spBottom() + RMRound(b / 2.0) + 1});
    }
    // RealRect is worked out in ScaleForDraw, so outside the designer that call has to come first.
    const platform::TRect box = designing ? platform::TRect{spLeft(), spTop(), spRight(), spBottom()} : RealRect;
    if (brushStyle_ == platform::TBrushStyle::bsSolid) {
        canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(fillColor_);
        canvas->SetBackgroundMode(platform::TBackgroundMode::bmOpaque);
        canvas->FillRect(box);
        return;
    }
    canvas->Brush()->SetStyle(RMHatchOf(brushStyle_));
    canvas->Brush()->SetColor(frame_->Top.Color());
    canvas->FillRect(box);
    // Leaves the brush solid, so that the next fill on this canvas doesn't come out hatched.
    canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
}

void RMUseFramePen(platform::TCanvas& canvas, platform::TPenStyle lineStyle, platform::TColor color, int width)
{
    using platform::TPenStyle;
    platform::TPen& pen = *canvas.Pen();
    // Relies on the order of the enumeration: styles after psInsideFrame are drawn solid.
    const TPenStyle style = lineStyle <= TPenStyle::psInsideFrame ? lineStyle : TPenStyle::psSolid;
    std::vector<int> dashes;
    switch (style) {
    case TPenStyle::psDash: dashes = {3, 1}; break;
    case TPenStyle::psDot: dashes = {1, 1}; break;
    case TPenStyle::psDashDot: dashes = {3, 1, 1, 1}; break;
    case TPenStyle::psDashDotDot: dashes = {3, 1, 1, 1, 1, 1}; break;
    default: break;
    }
    if (dashes.empty()) {
        // Square caps run half a line width past the ends, which closes the corners where
        // separately drawn sides meet.
        pen.SetGeometric(platform::TPenEndCap::pecSquare, platform::TPenJoin::pjMiter);
    } else if (width <= 1) {
        // A thin dashed line passes no lengths of its own; its pattern comes from the style set
        // below.
        pen.SetCosmetic();
    } else {
        // The lengths are in units of the line width, so the pattern grows with the line: a dash
        // of {3, 1} at width 3 becomes {9, 3}. Flat caps keep the dashes from reaching into the
        // gaps.
        for (int& dash : dashes)
            dash *= width;
        pen.SetGeometric(platform::TPenEndCap::pecFlat, platform::TPenJoin::pjMiter, dashes);
    }
    pen.SetMode(platform::TPenMode::pmCopy);
    pen.SetStyle(style);
    pen.SetColor(color);
    pen.SetWidth(width);
}

namespace {

void UseFramePen(platform::TCanvas& canvas, const TRMFrameLine& line, int width)
{
    RMUseFramePen(canvas, line.Style(), line.Color(), width);
}

// Sets each property that RMUseFramePen changes, so the result doesn't depend on the frame line
// drawn before.
void UseThinPen(platform::TCanvas& canvas)
{
    platform::TPen& pen = *canvas.Pen();
    pen.SetCosmetic();
    pen.SetMode(platform::TPenMode::pmCopy);
    pen.SetStyle(platform::TPenStyle::psSolid);
    pen.SetColor(platform::clBlack);
    pen.SetWidth(1);
}

void Stroke(platform::TCanvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

} // namespace

// Works between ScaleForDraw and RestoreAfterDraw, since it needs the scaled line widths as well
// as the originals in nmSave. Corner marks come first, then the sides, then the diagonals, so that
// later strokes lie over earlier ones.
void TRMReportView::DrawFrame()
{
    platform::TCanvas* canvas = Canvas;
    if (canvas == nullptr)
        return;
    const bool designing = GetDocMode() == TRMDocMode::rmdmDesigning;
    const TRMFrameLine* lines[4] = {LeftFrame(), TopFrame(), RightFrame(), BottomFrame()};
    if (!designing) {
        const bool anyVisible = std::any_of(std::begin(lines), std::end(lines),
                                            [](const TRMFrameLine* line) { return line->Visible(); });
        // Diagonals don't depend on the sides, so an object with four hidden sides still goes on
        // when LeftRightFrame() isn't 0.
        if (!anyVisible && LeftRightFrame() == 0)
            return;
        // An object without a report counts as one whose background is printed. When the
        // background is left out, only objects with PrintFrame() set keep their frame.
        const bool printBackground = ParentReport() == nullptr || ParentReport()->Flag_PrintBackGroundPicture;
        if (!printBackground && !PrintFrame())
            return;
    }
    const int x0 = spLeft();
    const int y0 = spTop();
    // Adds the unscaled position and width and scales the sum once. Scaling them apart can miss by
    // one: with 3 + 3 at factor 0.5 the sum gives 3, but 1.5 rounded twice gives 2 + 2 = 4.
    const int x1 = RMRound(RMToPixels(Scaled(qint32(std::clamp<qint64>(qint64(nmSave.Left) + nmSave.Width, INT_MIN,
                                                                         INT_MAX)),
                                             FactorX))
                           + OffsetLeft);
    const int y1 = RMRound(RMToPixels(Scaled(qint32(std::clamp<qint64>(qint64(nmSave.Top) + nmSave.Height, INT_MIN,
                                                                         INT_MAX)),
                                             FactorY))
                           + OffsetTop);

    if (designing && ParentPage() != nullptr && ParentPage()->IsReportPage() && nmWidth() > 0 && nmHeight() > 0
        && DrawFocusedFrame) {
        UseThinPen(*canvas);
        Stroke(*canvas, x0, y0 + 3, x0, y0);
        Stroke(*canvas, x0, y0, x0 + 4, y0);
        Stroke(*canvas, x0, y1 - 3, x0, y1);
        Stroke(*canvas, x0, y1, x0 + 4, y1);
        Stroke(*canvas, x1 - 3, y0, x1, y0);
        Stroke(*canvas, x1, y0, x1, y0 + 4);
        Stroke(*canvas, x1 - 3, y1, x1, y1);
        Stroke(*canvas, x1, y1, x1, y1 - 4);
    }

    const TRMFrameLine& left = *LeftFrame();
    // Four visible lines of the same style, colour and width can be drawn as one outline with a
    // single pen setting. The widths compared here are the scaled ones.
    const bool sameAll = std::all_of(std::begin(lines), std::end(lines), [&left](const TRMFrameLine* line) {
        return line->Visible() && line->Style() == left.Style() && line->Color() == left.Color()
            && line->nmWidth() == left.nmWidth();
    });
    if (sameAll) {
        const int w = PixelWidth(left);
        UseFramePen(*canvas, left, w);
        canvas->Brush()->SetStyle(platform::TBrushStyle::bsClear);
        auto outline = [canvas](int l, int t, int r, int b) {
            Stroke(*canvas, l, t, r, t);
            Stroke(*canvas, r, t, r, b);
            Stroke(*canvas, r, b, l, b);
            Stroke(*canvas, l, b, l, t);
        };
        // The inner outline lies two widths in. With w = 2 the line centres are 4 pixels apart,
        // which leaves a gap as wide as the line itself.
        outline(x0, y0, x1, y1);
        if (left.DoubleFrame())
            outline(x0 + 2 * w, y0 + 2 * w, x1 - 2 * w, y1 - 2 * w);
        canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    } else {
        // dx and dy point from a side into the object. The second line of a top side with width 2
        // therefore moves from y0 to y0 + 4, while its ends stay at x0 and x1.
        struct Side {
            const TRMFrameLine* line;
            int ax, ay, bx, by, dx, dy;
        };
        const Side sides[4] = {{&left, x0, y0, x0, y1, 1, 0},
                               {TopFrame(), x0, y0, x1, y0, 0, 1},
                               {RightFrame(), x1, y0, x1, y1, -1, 0},
                               {BottomFrame(), x0, y1, x1, y1, 0, -1}};
        // Where sides of different colours meet, the later one covers the corner, so the order of
        // the table shows in the output.
        for (const Side& side : sides) {
            if (!side.line->Visible())
                continue;
            const int w = PixelWidth(*side.line);
            UseFramePen(*canvas, *side.line, w);
            Stroke(*canvas, side.ax, side.ay, side.bx, side.by);
            if (side.line->DoubleFrame()) {
                const int shift = 2 * w;
                Stroke(*canvas, side.ax + side.dx * shift, side.ay + side.dy * shift, side.bx + side.dx * shift,
                       side.by + side.dy * shift);
            }
        }
    }

    // Halves the distance rather than the sum, which could overflow for large coordinates. An odd
    // distance is cut: 10 and 21 give 15.
    const int xm = x0 + (x1 - x0) / 2;
    const int ym = y0 + (y1 - y0) / 2;
    // 1 is the full diagonal from the top left, 2 the pair from that corner to the middles of the
    // bottom and right sides, and 3 both. 4 to 6 do the same for the other direction, with the
    // pair leaving the top right corner. Other values draw no diagonal.
    const quint16 diagonal = LeftRightFrame();
    if (diagonal >= 1 && diagonal <= 6)
        UseThinPen(*canvas);
    if (diagonal == 1 || diagonal == 3)
        Stroke(*canvas, x0, y0, x1, y1);
    if (diagonal == 2 || diagonal == 3) {
        Stroke(*canvas, x0, y0, xm, y1);
        Stroke(*canvas, x0, y0, x1, ym);
    }
    if (diagonal == 4 || diagonal == 6)
        Stroke(*canvas, x0, y1, x1, y0);
    if (diagonal == 5 || diagonal == 6) {
        Stroke(*canvas, x0, ym, x1, y0);
        Stroke(*canvas, xm, y1, x1, y0);
    }
    // Done even without diagonals, so that a wide or dashed frame pen doesn't stay on the canvas
    // for whatever is drawn next.
    UseThinPen(*canvas);
}

std::unique_ptr<platform::TFont> RMCreateRotatedFont(const platform::TFont& font, int angle, int width)
{
    auto rotated = std::make_unique<platform::TFont>(font.PixelsPerInch());
    rotated->Assign(&font);
    // The escapement counts tenths of a degree, so 90 becomes 900. It is set after Assign so that
    // the copied properties can't replace it.
    rotated->SetEscapement(angle * 10);
    // A width of 0 or less keeps the one taken over from font.
    if (width > 0)
        rotated->SetWidth(width);
    return rotated;
}

} // namespace zivurozuzidev
