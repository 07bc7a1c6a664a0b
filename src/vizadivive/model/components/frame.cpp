/*
 * Holds a frame's values, describes them for templates, writes how one frame differs from another
 * and paints the result. The setters of the frame's colour, style and width copy the value into
 * the four lines, after which a line may be given its own. Template storage, and Diff for values
 * the frame changed, rely on that by leaving out line values equal to the frame's. Draw paints the
 * shadow first and then hands the sides named in the type bits to DrawSide, which takes colour,
 * style and width from the line.
 */
#include "vizadivive/model/components/frame.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/xml/diff_attributes.h"

#include <algorithm>
#include <utility>

namespace vizadivive {

using platform::TCanvas;
using platform::TPenStyle;

const platform::TTypeInfo& TypeInfoTfrxFrameStyle()
{
    // The names follow the order of the enumerators, because Diff writes the same style as its
    // number: fsDouble is 5 in both. A new style needs its name at the matching position.
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxFrameStyle"),
                                         {QStringLiteral("fsSolid"), QStringLiteral("fsDash"), QStringLiteral("fsDot"),
                                          QStringLiteral("fsDashDot"), QStringLiteral("fsDashDotDot"),
                                          QStringLiteral("fsDouble"), QStringLiteral("fsAltDot"),
                                          QStringLiteral("fsSquare")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxFrameType()
{
    // Listed in bit order: position 0 is ftLeft = 1 and position 3 is ftBottom = 8, so the bit
    // value is 1 shifted left by the position.
    static const auto info = platform::TTypeInfo::Enumeration(QStringLiteral("TfrxFrameType"),
                                                              {QStringLiteral("ftLeft"), QStringLiteral("ftRight"),
                                                               QStringLiteral("ftTop"), QStringLiteral("ftBottom")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxFrameTypes()
{
    static const auto info = platform::TTypeInfo::Set(QStringLiteral("TfrxFrameTypes"), TypeInfoTfrxFrameType());
    return info;
}

const platform::TClassInfo& TfrxFrameLine::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxFrameLine>;
    auto line = [](const platform::TObject& o) -> const TfrxFrameLine& { return static_cast<const TfrxFrameLine&>(o); };
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxFrameLine"), platform::TPersistent::StaticClassInfo(),
        {
            P::Ordinal("Color", platform::TypeInfoTColor(), &TfrxFrameLine::Color, &TfrxFrameLine::SetColor)
                .Stored([line](const platform::TObject& o) {
                    // A line without a frame has nothing to inherit from, so its value is stored.
                    // Otherwise an equal value is left out, and reading the frame's colour puts it
                    // back through TfrxFrame::SetColor.
                    return line(o).Frame() == nullptr || line(o).Color() != line(o).Frame()->Color();
                }),
            P::Enum("Style", TypeInfoTfrxFrameStyle(), &TfrxFrameLine::Style, &TfrxFrameLine::SetStyle)
                .Stored([line](const platform::TObject& o) {
                    return line(o).Frame() == nullptr || line(o).Style() != line(o).Frame()->Style();
                }),
            P::Float("Width", &TfrxFrameLine::Width, &TfrxFrameLine::SetWidth)
                .Stored([line](const platform::TObject& o) {
                    return line(o).Frame() == nullptr || line(o).Width() != line(o).Frame()->Width();
                }),
        });
    return info;
}

// The frame-level values come before the lines: a template is read in
// attribute order, and a frame-level value sets all four lines, so a line's
// own value must be read after it.
const platform::TClassInfo& TfrxFrame::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxFrame>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxFrame"), platform::TPersistent::StaticClassInfo(),
        {
            P::Ordinal("Color", platform::TypeInfoTColor(), &TfrxFrame::Color, &TfrxFrame::SetColor)
                .Default(platform::clBlack),
            P::Bool("DropShadow", &TfrxFrame::DropShadow, &TfrxFrame::SetDropShadow).Default(false),
            P::Float("ShadowWidth", &TfrxFrame::ShadowWidth, &TfrxFrame::SetShadowWidth)
                .Stored([](const platform::TObject& o) { return static_cast<const TfrxFrame&>(o).ShadowWidth() != 4; }),
            P::Ordinal("ShadowColor", platform::TypeInfoTColor(), &TfrxFrame::ShadowColor, &TfrxFrame::SetShadowColor)
                .Default(platform::clBlack),
            P::Enum("Style", TypeInfoTfrxFrameStyle(), &TfrxFrame::Style, &TfrxFrame::SetStyle)
                .Default(qint64(TfrxFrameStyle::fsSolid)),
            P::Set("Typ", TypeInfoTfrxFrameTypes(), &TfrxFrame::Typ, &TfrxFrame::SetTyp).Default(0),
            P::Float("Width", &TfrxFrame::Width, &TfrxFrame::SetWidth).Stored([](const platform::TObject& o) {
                // The 1 here and the 4 for ShadowWidth repeat the member initialisers in the
                // header. They must change together, since an omitted value leaves a new frame at
                // its initial one.
                return static_cast<const TfrxFrame&>(o).Width() != 1;
            }),
            P::Object("LeftLine", &TfrxFrame::LeftLine, &TfrxFrame::SetLeftLine),
            P::Object("TopLine", &TfrxFrame::TopLine, &TfrxFrame::SetTopLine),
            P::Object("RightLine", &TfrxFrame::RightLine, &TfrxFrame::SetRightLine),
            P::Object("BottomLine", &TfrxFrame::BottomLine, &TfrxFrame::SetBottomLine),
        });
    return info;
}

// --- line ----------------------------------------------------------------

void TfrxFrameLine::Assign(const platform::TPersistent* source)
{
    // The owning frame pointer is not copied: the line keeps belonging to its own frame and takes
    // over only the three values.
    if (auto* s = platform::DownCast<const TfrxFrameLine>(source)) {
        color_ = s->color_;
        style_ = s->style_;
        width_ = s->width_;
    }
}

// Needs an owning frame whenever one of the changed flags is set, because the line is then
// compared through frame_.
QString TfrxFrameLine::Diff(const TfrxFrameLine& line, const QString& lineName, bool colorChanged, bool styleChanged,
                            bool widthChanged) const
{
    QString out;
    // If the frame's colour went from black to red, reading that attribute turns all four lines
    // red, so only a line that isn't red has to be written. If the frame's colour stayed the same,
    // the line is compared with its counterpart instead.
    const bool colorDiffers = colorChanged ? color_ != frame_->Color() : color_ != line.color_;
    if (colorDiffers)
        out += frxDiffAttribute(lineName, "Color", QString::number(qint32(color_)));
    const bool styleDiffers = styleChanged ? style_ != frame_->Style() : style_ != line.style_;
    if (styleDiffers)
        out += frxDiffAttribute(lineName, "Style", QString::number(int(style_)));
    // The comparison with the frame can be exact because SetWidth gives the lines the very same
    // double. Two separate frames are compared through frxFloatsDiffer.
    const bool widthDiffers = widthChanged ? width_ != frame_->Width() : frxFloatsDiffer(width_, line.width_);
    if (widthDiffers)
        out += frxDiffAttribute(lineName, "Width", platform::FloatToStr(width_));
    return out;
}

// --- frame ---------------------------------------------------------------

TfrxFrame::TfrxFrame() = default;

TfrxFrame::~TfrxFrame() = default;

void TfrxFrame::Assign(const platform::TPersistent* source)
{
    // A null source or one of another class leaves the frame as it was.
    auto* s = dynamic_cast<const TfrxFrame*>(source);
    if (s == nullptr)
        return;
    // The fields are written directly, not through the setters, so nothing is spread to the lines.
    // Their own values, deviations included, come from the four Assign calls below.
    color_ = s->color_;
    dropShadow_ = s->dropShadow_;
    shadowColor_ = s->shadowColor_;
    shadowWidth_ = s->shadowWidth_;
    style_ = s->style_;
    typ_ = s->typ_;
    width_ = s->width_;
    left_.Assign(&s->left_);
    top_.Assign(&s->top_);
    right_.Assign(&s->right_);
    bottom_.Assign(&s->bottom_);
}

void TfrxFrame::SetColor(platform::TColor value)
{
    color_ = value;
    // Overwrites the lines even when the frame already had this value, so calling a setter with
    // the current value also removes the lines' deviations.
    for (TfrxFrameLine* line : {&left_, &top_, &right_, &bottom_})
        line->SetColor(value);
}

void TfrxFrame::SetStyle(TfrxFrameStyle value)
{
    style_ = value;
    for (TfrxFrameLine* line : {&left_, &top_, &right_, &bottom_})
        line->SetStyle(value);
}

void TfrxFrame::SetWidth(double value)
{
    width_ = value;
    for (TfrxFrameLine* line : {&left_, &top_, &right_, &bottom_})
        line->SetWidth(value);
}

QString TfrxFrame::Diff(const TfrxFrame& frame) const
{
    static const QString prefix = QStringLiteral("Frame");
    QString out;
    // These three flags are kept for the line calls below, which use them to choose what each line
    // is compared with.
    const bool colorChanged = color_ != frame.color_;
    const bool styleChanged = style_ != frame.style_;
    const bool widthChanged = frxFloatsDiffer(width_, frame.width_);
    if (colorChanged)
        out += frxDiffAttribute(prefix, "Color", QString::number(qint32(color_)));
    if (dropShadow_ != frame.dropShadow_)
        out += frxDiffAttribute(prefix, "DropShadow", frxDiffBool(dropShadow_));
    if (shadowColor_ != frame.shadowColor_)
        out += frxDiffAttribute(prefix, "ShadowColor", QString::number(qint32(shadowColor_)));
    if (frxFloatsDiffer(shadowWidth_, frame.shadowWidth_))
        out += frxDiffAttribute(prefix, "ShadowWidth", platform::FloatToStr(shadowWidth_));
    if (styleChanged)
        out += frxDiffAttribute(prefix, "Style", QString::number(int(style_)));
    // The sides are written as the sum of their bits: left and top give 1 + 4 = 5.
    if (typ_ != frame.typ_)
        out += frxDiffAttribute(prefix, "Typ", QString::number(typ_));
    if (widthChanged)
        out += frxDiffAttribute(prefix, "Width", platform::FloatToStr(width_));
    // The lines follow the frame's own attributes, because a frame value read later would
    // overwrite what a line had just been given.
    out += left_.Diff(frame.left_, QStringLiteral("Frame.LeftLine"), colorChanged, styleChanged, widthChanged);
    out += top_.Diff(frame.top_, QStringLiteral("Frame.TopLine"), colorChanged, styleChanged, widthChanged);
    out += right_.Diff(frame.right_, QStringLiteral("Frame.RightLine"), colorChanged, styleChanged, widthChanged);
    out += bottom_.Diff(frame.bottom_, QStringLiteral("Frame.BottomLine"), colorChanged, styleChanged, widthChanged);
    return out;
}

namespace {

// Pixel counts from template values, kept inside the integer range.
int RoundPixels(double value)
{
    // Only NaN differs from itself. It has to be caught here, since std::clamp would pass it on
    // and converting it to int is undefined.
    if (!(value == value))
        return 0;
    // The limits lie inside the range of a 32-bit int, so the conversion can't overflow even for
    // an infinite value.
    return int(platform::RoundTiesToEven(std::clamp(value, -1e9, 1e9)));
}

// A shadow wider than any device is as good as one as wide as the largest.
constexpr int kMaxShadowPixels = 1 << 20;

// A line from a to b, or its parallel offset by d across it.
void Line(TCanvas& canvas, platform::TPoint a, platform::TPoint b)
{
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
}

} // namespace

// The pen is left as the last drawing step set it, and the brush style too once sides are drawn.
// Only the shadow part puts back the brush it found.
void TfrxFrame::Draw(TCanvas& canvas, int fx, int fy, int fx1, int fy1, double scaleX, double scaleY) const
{
    platform::TPen& pen = *canvas.Pen();
    if (dropShadow_) {
        pen.SetStyle(TPenStyle::psSolid);
        pen.SetColor(shadowColor_);
        // The shadow is two bands of one-pixel lines, right and below the
        // box, whatever pen earlier drawing left: two filled boxes. A line
        // runs up to its end point, which it leaves out.
        const auto span = [](int from, int to) {
            // Turns a line's run into a half-open range. From 4 to 10 it covers 4 to 9 and the
            // pair stays {4, 10}; from 10 to 4 it covers 10 down to 5, which gives {5, 11}. The
            // second case arises when the box is smaller than the shadow offset.
            return to >= from ? std::pair{from, to} : std::pair{to + 1, from + 1};
        };
        platform::TBrush& brush = *canvas.Brush();
        const platform::TColor brushColor = brush.Color();
        const platform::TBrushStyle brushStyle = brush.Style();
        brush.SetStyle(platform::TBrushStyle::bsSolid);
        brush.SetColor(shadowColor_);
        // A negative width becomes 0 and draws no band. A width of 4 at scale 1.5 gives 6 pixels.
        const int s = std::clamp(RoundPixels(shadowWidth_ * scaleX), 0, kMaxShadowPixels);
        if (s > 0) {
            // For a box (0, 0) to (100, 50) and a shadow of 4 pixels both ways, this band covers
            // columns 100 to 103 and rows 4 to 49. The lower band covers columns 4 to 103 and rows
            // 50 to 53, so it also fills the corner and the two don't overlap.
            const auto [top, bottom] = span(fy + s, fy1);
            canvas.FillRect({fx1, top, fx1 + s, bottom});
        }
        const int t = std::clamp(RoundPixels(shadowWidth_ * scaleY), 0, kMaxShadowPixels);
        if (t > 0) {
            const auto [left, right] = span(fx + t, fx1 + t);
            canvas.FillRect({left, fy1, right, fy1 + t});
        }
        brush.SetColor(brushColor);
        brush.SetStyle(brushStyle);
    }
    // The frame's own colour and width decide here for all sides, whatever the single lines hold.
    // The shadow is already painted by then.
    if (typ_ == 0 || color_ == platform::clNone || width_ == 0)
        return;
    // Chosen once from the frame's style, so a line with a deviating style is drawn with the same
    // brush.
    canvas.Brush()->SetStyle(style_ == TfrxFrameStyle::fsSolid ? platform::TBrushStyle::bsSolid
                                                               : platform::TBrushStyle::bsClear);
    // Where sides overlap at a corner, the later one covers the earlier, so top and bottom lie
    // over left and right.
    if (typ_ & ftLeft)
        DrawSide(canvas, left_, ftLeft, fx, fy, fx1, fy1, scaleX);
    if (typ_ & ftRight)
        DrawSide(canvas, right_, ftRight, fx, fy, fx1, fy1, scaleX);
    if (typ_ & ftTop)
        DrawSide(canvas, top_, ftTop, fx, fy, fx1, fy1, scaleX);
    if (typ_ & ftBottom)
        DrawSide(canvas, bottom_, ftBottom, fx, fy, fx1, fy1, scaleX);
}

void TfrxFrame::DrawSide(TCanvas& canvas, const TfrxFrameLine& line, quint8 side, int fx, int fy, int fx1, int fy1,
                         double scaleX) const
{
    platform::TPen& pen = *canvas.Pen();
    const TfrxFrameStyle style = line.Style();
    // Both directions use the horizontal scale, so all sides of equal width come out equally
    // thick.
    const int w = RoundPixels(line.Width() * scaleX);
    const bool solidPen = style == TfrxFrameStyle::fsSolid || style == TfrxFrameStyle::fsDouble;
    pen.SetColor(line.Color());
    // Dashed styles are cast by number, so the two enumerations must list them in the same order.
    // The cap keeps higher frame styles inside the pen enumeration; fsAltDot and fsSquare replace
    // this pen style further down.
    pen.SetStyle(solidPen ? TPenStyle::psSolid : TPenStyle(std::min(int(style), int(TPenStyle::psInsideFrame))));
    // Broken styles use a one-pixel pen, and the dash and dot cases build their thickness from
    // parallel lines.
    pen.SetWidth(solidPen ? w : 1);
    const int penWidth = solidPen ? w : 1;
    const bool brokenFrame = style_ != TfrxFrameStyle::fsSolid;

    // The side runs along one axis from start to end at a fixed cross coordinate.
    const bool vertical = side == ftLeft || side == ftRight;
    int start = vertical ? fy : fx;
    int end = vertical ? fy1 : fx1;
    const int cross = side == ftLeft ? fx : side == ftRight ? fx1 : side == ftTop ? fy : fy1;
    if (side == ftLeft && penWidth == 2 && brokenFrame)
        start = fy - 1;
    // A line leaves out its end point, so ending at fx1 + 1 includes the corner pixel in column
    // fx1.
    if (side == ftBottom && penWidth == 1 && brokenFrame)
        end = fx1 + 1;
    // Tells whether another side meets this one at its start or end: top and bottom for a vertical
    // side, left and right for a horizontal one.
    const bool startNeighbour = (typ_ & (vertical ? ftTop : ftLeft)) != 0;
    const bool endNeighbour = (typ_ & (vertical ? ftBottom : ftRight)) != 0;
    auto point = [vertical](int along, int across) {
        return vertical ? platform::TPoint{across, along} : platform::TPoint{along, across};
    };

    // The square caps of a solid line reach half the pen width past its ends. With w = 4 a free
    // end is pulled in by 2, so the cap finishes at the box edge; at an end with a neighbour the
    // overhang stays and fills the corner.
    if (solidPen) {
        if (!startNeighbour)
            start += w / 2;
        if (!endNeighbour)
            end -= w / 2;
    }
    switch (style) {
    case TfrxFrameStyle::fsSolid:
        pen.SetGeometric(platform::TPenEndCap::pecSquare, platform::TPenJoin::pjMiter);
        Line(canvas, point(start, cross), point(end, cross));
        // Back to a cosmetic pen, so that the next side doesn't inherit the caps and joins.
        pen.SetCosmetic();
        break;
    case TfrxFrameStyle::fsDouble: {
        // The outer line lies towards lower coordinates for the left and top
        // sides, towards higher ones for the right and bottom sides.
        const int outer = (side == ftLeft || side == ftTop) ? -w : w;
        const int grow = w;
        // Where a neighbour exists, the outer line grows by w and the inner one shrinks by w, so
        // the lines of both sides meet. With w = 3 and the box corner at (10, 10), the left side's
        // outer line starts at (7, 7) and its inner one at (13, 13), as do those of the top side.
        Line(canvas, point(start - (startNeighbour ? grow : 0), cross + outer),
             point(end + (endNeighbour ? grow : 0), cross + outer));
        Line(canvas, point(start + (startNeighbour ? grow : 0), cross - outer),
             point(end - (endNeighbour ? grow : 0), cross - outer));
        break;
    }
    case TfrxFrameStyle::fsDash:
    case TfrxFrameStyle::fsDot:
    case TfrxFrameStyle::fsDashDot:
    case TfrxFrameStyle::fsDashDotDot:
        // Draws w lines side by side around the cross coordinate: offsets -1 to 1 for w = 3, -2 to
        // 1 for w = 4. With w = 0 the loop doesn't run and the side stays undrawn.
        for (int d = -(w / 2); d <= w - 1 - (w / 2); ++d)
            Line(canvas, point(start, cross + d), point(end, cross + d));
        break;
    case TfrxFrameStyle::fsAltDot:
    case TfrxFrameStyle::fsSquare: {
        // Replaces the one-pixel pen set above. The ends were not pulled in for these styles,
        // since solidPen is false.
        pen.SetStyle(TPenStyle::psSolid);
        pen.SetWidth(w);
        // The pattern scales with the width. Squares are dashes as long as the line is thick, with
        // equal gaps; round dots are zero-length dashes of which only the caps show, 8 apart for w
        // = 4. At one pixel or less both styles share the same alternating pattern.
        if (w <= 1)
            pen.SetGeometric(platform::TPenEndCap::pecFlat, platform::TPenJoin::pjMiter, {1, 1});
        else if (style == TfrxFrameStyle::fsSquare)
            pen.SetGeometric(platform::TPenEndCap::pecFlat, platform::TPenJoin::pjMiter, {w, w});
        else
            pen.SetGeometric(platform::TPenEndCap::pecRound, platform::TPenJoin::pjRound, {0, 2 * w});
        Line(canvas, point(start, cross), point(end, cross));
        pen.SetCosmetic();
        break;
    }
    }
}

} // namespace vizadivive
