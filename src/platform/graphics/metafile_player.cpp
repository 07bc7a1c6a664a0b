/*
 * Plays the records of a TDrawing in order onto a TCanvas. PlayDrawing builds the
 * picture-to-target transform, saves the canvas state in a TCanvasGuard and walks the records.
 * When the state index changes, ApplyState loads that state's pen, brush, font, modes and clip;
 * PlayRecord then maps the record's coordinates with the combined transform and calls the canvas.
 * Shapes whose box stays upright use the canvas's own box calls, while turned, sheared or huge
 * ones go through their outline. The guard's destructor puts the canvas back.
 */
#include "platform/graphics/metafile_player.h"

#include <QPainter>
#include <cmath>

namespace platform {

namespace {

// Device coordinates round ties to even; far-off values are held where the
// canvas can still clip them.
int R(double v)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The clamp comes before the
    // cast, because converting a double that int cannot hold is undefined.
    return int(std::clamp(std::nearbyint(v), -1e7, 1e7));
}

TPoint P(const QTransform& t, QPointF p)
{
    const QPointF q = t.map(p);
    return {R(q.x()), R(q.y())};
}

std::vector<TPoint> Points(const QTransform& t, const QPolygon& pts)
{
    std::vector<TPoint> out;
    out.reserve(size_t(pts.size()));
    for (const QPoint& p : pts)
        out.push_back(P(t, p));
    return out;
}

std::vector<TPoint> Points(const QPolygonF& pts)
{
    std::vector<TPoint> out;
    out.reserve(size_t(pts.size()));
    for (const QPointF& p : pts)
        out.push_back({R(p.x()), R(p.y())});
    return out;
}

TRect Box(const QTransform& t, const QRect& r)
{
    // Built from width and height, because QRect::right() is one less than the far edge: a
    // rectangle at 10 of width 20, scaled by 1.5, gives edges 15 and 45.
    const QRectF m = t.mapRect(QRectF(r.left(), r.top(), r.width(), r.height()));
    return {R(m.left()), R(m.top()), R(m.right()), R(m.bottom())};
}

bool AxisAligned(const QTransform& t)
{
    // A mirrored transform still counts as aligned; a quarter turn does not, although its boxes
    // stay upright.
    return std::abs(t.m12()) < 1e-9 && std::abs(t.m21()) < 1e-9;
}

double HorizontalScale(const QTransform& t)
{
    // Length of the mapped unit vector along x, so a turned baseline keeps its scale: m11 = 0 with
    // m12 = 2 gives 2.
    return std::sqrt(t.m11() * t.m11() + t.m12() * t.m12());
}

// What playing changes on the canvas, put back afterwards.
class TCanvasGuard {
public:
    explicit TCanvasGuard(TCanvas& c)
        : c_(c)
        , bkMode_(c.BackgroundMode())
        , bkColor_(c.BackgroundColor())
        , textAlign_(c.TextAlign())
        , stretch_(c.StretchMode())
        , fill_(c.PolyFillMode())
        , hasClip_(c.HasClip())
        , clip_(c.ClipRegion())
        , penPos_(c.PenPos())
    {
        // ApplyState edits the canvas's pen, brush and font through pointers, so the guard fills
        // objects of its own rather than keeping those pointers.
        pen_.Assign(c.Pen());
        brush_.Assign(c.Brush());
        font_.Assign(c.Font());
    }
    ~TCanvasGuard()
    {
        c_.SetPen(&pen_);
        c_.SetBrush(&brush_);
        c_.SetFont(&font_);
        c_.SetBackgroundMode(bkMode_);
        c_.SetBackgroundColor(bkColor_);
        c_.SetTextAlign(textAlign_);
        c_.SetStretchMode(stretch_);
        c_.SetPolyFillMode(fill_);
        if (hasClip_)
            c_.SetClipRegion(clip_);
        else
            c_.ResetClip();
        c_.SetPenPos(penPos_);
    }
    // ApplyState replaces the canvas clip for each new state, so it must intersect with the clip
    // held here and not with what the previous state left.
    bool HadClip() const { return hasClip_; }
    const QRegion& Clip() const { return clip_; }

private:
    TCanvas& c_;
    TPen pen_;
    TBrush brush_;
    TFont font_;
    TBackgroundMode bkMode_;
    TColor bkColor_;
    quint32 textAlign_;
    TStretchMode stretch_;
    TFillMode fill_;
    bool hasClip_;
    QRegion clip_;
    TPoint penPos_;
};

void ApplyState(TCanvas& c, const TDrawState& s, const QTransform& full, const QTransform& toTarget,
                const TCanvasGuard& guard)
{
    // One factor for pens and dashes even when the axes differ: scales of 2 and 8 give 4, so a pen
    // of width 3 becomes 12.
    const double scale = std::sqrt(std::abs(full.determinant()));
    TPen* pen = c.Pen();
    pen->SetStyle(s.pen.style >= 0 && s.pen.style <= 6 ? TPenStyle(s.pen.style) : TPenStyle::psSolid);
    pen->SetColor(TColor(s.pen.color & 0xFFFFFF));
    pen->SetWidth(s.pen.width <= 0 ? 1 : std::clamp(R(s.pen.width * scale), 1, 4096));
    pen->SetMode(Rop2ToPenMode(s.rop2));
    if (s.pen.geometric) {
        std::vector<int> dashes;
        for (int dash : s.pen.dashes)
            dashes.push_back(std::clamp(R(dash * scale), 0, 1 << 16));
        pen->SetGeometric(TPenEndCap(std::clamp(s.pen.endCap, 0, 2)), TPenJoin(std::clamp(s.pen.join, 0, 2)), dashes);
    } else {
        pen->SetCosmetic();
    }
    TBrush* brush = c.Brush();
    // The canvas brush is one object reused for all states, so an earlier pattern is removed
    // before colour and style are set.
    brush->SetBitmap(QImage());
    brush->SetColor(TColor(s.brush.color & 0xFFFFFF));
    if (s.brush.style == 1)
        brush->SetStyle(TBrushStyle::bsClear);
    else if (s.brush.style == 2)
        brush->SetStyle(TBrushStyle(int(TBrushStyle::bsHorizontal) + std::clamp(s.brush.hatch, 0, 5)));
    else if (s.brush.style == 3 && !s.brush.pattern.isNull())
        brush->SetBitmap(s.brush.pattern);
    else
        brush->SetStyle(TBrushStyle::bsSolid);
    TFont* font = c.Font();
    font->SetName(s.font.name.isEmpty() ? QStringLiteral("Arial") : s.font.name);
    const int height = R(s.font.height * VerticalScale(full));
    // A height that rounds to zero keeps its sign as 1 or -1: -12 at a scale of 0.01 becomes -1.
    font->SetHeight(height == 0 ? (s.font.height < 0 ? -1 : 1) : std::clamp(height, -4096, 4096));
    font->SetStyle(quint8((s.font.weight >= 600 ? fsBold : 0) | (s.font.italic ? fsItalic : 0)
                          | (s.font.underline ? fsUnderline : 0) | (s.font.strikeOut ? fsStrikeOut : 0)));
    font->SetCharset(s.font.charset);
    font->SetColor(TColor(s.textColor & 0xFFFFFF));
    // A turned transform turns the text with it; a mirrored one does not mirror it.
    const double turn = std::atan2(full.m12(), full.m11()) * 180 / M_PI;
    // Escapement counts tenths of a degree anticlockwise, while a positive angle of the transform
    // turns clockwise on a y-down device, hence the minus: a quarter turn clockwise makes 0 into
    // -900.
    font->SetEscapement(int(std::lround(s.font.escapement - turn * 10)) % 3600);
    c.SetBackgroundMode(s.bkMode == kBkTransparent ? TBackgroundMode::bmTransparent : TBackgroundMode::bmOpaque);
    c.SetBackgroundColor(TColor(s.bkColor & 0xFFFFFF));
    // The update-position flag is dropped because each text record brings its own origin.
    c.SetTextAlign(quint32(s.textAlign) & ~quint32(kTaUpdateCp));
    c.SetPolyFillMode(s.polyFillMode == 2 ? TFillMode::WINDING : TFillMode::ALTERNATE);
    c.SetStretchMode(s.stretchMode >= 1 && s.stretchMode <= 4 ? TStretchMode(s.stretchMode)
                                                              : TStretchMode::COLORONCOLOR);
    if (s.clipped) {
        // The clip is already in picture pixels, so it takes only the target mapping; the full
        // transform would apply the record's own scaling to it a second time.
        QRegion region = ClipPathRegion(toTarget.map(s.clip));
        if (guard.HadClip())
            region = region.intersected(guard.Clip());
        c.SetClipRegion(region);
    } else if (guard.HadClip()) {
        c.SetClipRegion(guard.Clip());
    } else {
        c.ResetClip();
    }
}

void DrawOutline(TCanvas& c, const QPainterPath& device, bool closed)
{
    // Curves arrive here flattened, and each subpath becomes one canvas call, so separate parts
    // are not joined by a line.
    for (const QPolygonF& poly : device.toSubpathPolygons()) {
        const std::vector<TPoint> pts = Points(poly);
        if (closed)
            c.Polygon(pts);
        else
            c.Polyline(pts);
    }
}

// A picture stretched far beyond the device (a hostile size, or a huge zoom)
// is sampled for the part the device shows only, so the stretch never builds
// an image larger than the device. Pictures of ordinary size are drawn whole.
// Returns false when nothing of the picture is visible.
bool CropToDevice(TCanvas& c, TRect& box, QImage& image, TRect& source)
{
    const QPaintDevice* device = c.Image() ? static_cast<const QPaintDevice*>(c.Image()) : c.Painter().device();
    const QRect screen(0, 0, device->width(), device->height());
    // Box, image and source change together or not at all. On a device 1000 pixels wide, a box up
    // to 2064 wide passes this test unchanged if its height passes too.
    const qint64 w = box.Width(), h = box.Height();
    if (w <= 2 * qint64(screen.width()) + 64 && h <= 2 * qint64(screen.height()) + 64)
        return true;
    const QRect visible = QRect(QPoint(box.Left, box.Top), QPoint(box.Right - 1, box.Bottom - 1)).intersected(screen);
    if (visible.isEmpty() || source.Width() <= 0 || source.Height() <= 0)
        return false;
    const double kx = double(source.Width()) / w, ky = double(source.Height()) / h;
    const QImage from = image.convertToFormat(QImage::Format_ARGB32);
    QImage piece(visible.size(), QImage::Format_ARGB32);
    for (int y = 0; y < piece.height(); ++y) {
        // Takes the source pixel under the centre of each device pixel. In x, a source 10 wide
        // stretched over 10000 from -5000 gives device column 0 the source column int(5000.5 *
        // 0.001) = 5.
        const int sy =
            std::clamp(source.Top + int((visible.top() + y - box.Top + 0.5) * ky), source.Top, source.Bottom - 1);
        const QRgb* in = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
        QRgb* out = reinterpret_cast<QRgb*>(piece.scanLine(y));
        for (int x = 0; x < piece.width(); ++x)
            out[x] = in[std::clamp(source.Left + int((visible.left() + x - box.Left + 0.5) * kx), source.Left,
                                   source.Right - 1)];
    }
    image = piece;
    box = {visible.left(), visible.top(), visible.right() + 1, visible.bottom() + 1};
    // The piece holds just the sampled pixels, so the source must now start at its own corner.
    source = {0, 0, piece.width(), piece.height()};
    return true;
}

// Device coordinates farther out than this are damage, not drawing: no page
// reaches a million pixels, and the canvas walks 1-pixel lines pixel by pixel.
constexpr double kFarthest = 1 << 20;

bool WithinReach(const TDrawRecord& r, const QTransform& t)
{
    // Text is judged by its origin alone, as its extent is not known before the font is applied.
    // Other kinds use their path or box, joined with their points.
    QRectF box;
    if (r.kind == TRecordKind::Path)
        box = t.map(r.path).boundingRect();
    else if (r.kind == TRecordKind::Text)
        box = QRectF(t.map(QPointF(r.origin)), QSizeF(0, 0));
    else
        box = t.mapRect(QRectF(r.rect.left(), r.rect.top(), r.rect.width(), r.rect.height()));
    if (!r.points.isEmpty())
        box = box.united(t.map(QPolygonF(r.points)).boundingRect());
    return std::abs(box.left()) <= kFarthest && std::abs(box.right()) <= kFarthest && std::abs(box.top()) <= kFarthest
        && std::abs(box.bottom()) <= kFarthest;
}

// The canvas draws box shapes through a mask of the box's size; a box larger
// than any page is drawn as the polygon of its outline instead.
bool Oversized(const QTransform& t, const QRect& box)
{
    const QRectF b = t.mapRect(QRectF(box.left(), box.top(), box.width(), box.height()));
    // The limit is an area of 16777216 pixels: 4096 by 4096 is still drawn as a box, 5000 by 4000
    // is not.
    return b.width() * b.height() > double(1 << 24);
}

void PlayRecord(TCanvas& c, const TDrawRecord& r, const QTransform& t)
{
    if (!WithinReach(r, t))
        return;
    const bool aligned = AxisAligned(t);
    switch (r.kind) {
    case TRecordKind::Polyline: c.Polyline(Points(t, r.points)); break;
    case TRecordKind::Polygon: c.Polygon(Points(t, r.points)); break;
    case TRecordKind::PolyBezier: c.PolyBezier(Points(t, r.points)); break;
    case TRecordKind::PolyPolyline: {
        // The points of all parts lie in one list, and each count takes the next slice of it.
        int at = 0;
        for (int n : r.counts) {
            c.Polyline(Points(t, r.points.mid(at, n)));
            at += n;
        }
        break;
    }
    case TRecordKind::PolyPolygon: {
        // One path, so the fill rule decides holes across the parts.
        c.BeginPath();
        int at = 0;
        for (int n : r.counts) {
            c.Polygon(Points(t, r.points.mid(at, n)));
            at += n;
        }
        c.EndPath();
        c.StrokeAndFillPath();
        break;
    }
    case TRecordKind::Rectangle:
    case TRecordKind::Ellipse:
    case TRecordKind::RoundRect: {
        if (!aligned || Oversized(t, r.rect)) {
            DrawOutline(c, t.map(RecordOutline(r)), true);
            break;
        }
        const TRect b = Box(t, r.rect);
        if (r.kind == TRecordKind::Rectangle)
            c.Rectangle(b);
        else if (r.kind == TRecordKind::Ellipse)
            c.Ellipse(b);
        else
            c.RoundRect(b.Left, b.Top, b.Right, b.Bottom, R(r.corner.width() * std::abs(t.m11())),
                        R(r.corner.height() * std::abs(t.m22())));
        break;
    }
    case TRecordKind::Arc:
    case TRecordKind::Chord:
    case TRecordKind::Pie: {
        if (!aligned || r.points.size() < 2 || Oversized(t, r.rect)) {
            DrawOutline(c, t.map(RecordOutline(r)), r.kind != TRecordKind::Arc);
            break;
        }
        // The transform is aligned here, so a negative product of m11 and m22 in the test below
        // means one mirrored axis. A clockwise arc under such a transform turns twice, and its
        // rays stay as they are.
        const TRect b = Box(t, r.rect);
        TPoint from = P(t, r.points[0]), to = P(t, r.points[1]);
        // The canvas turns anticlockwise; a clockwise arc, or one a mirroring transform turns round, swaps its rays.
        if ((r.pathMode == 1) != (t.m11() * t.m22() < 0))
            std::swap(from, to);
        if (r.kind == TRecordKind::Arc)
            c.Arc(b.Left, b.Top, b.Right, b.Bottom, from.X, from.Y, to.X, to.Y);
        else if (r.kind == TRecordKind::Chord)
            c.Chord(b.Left, b.Top, b.Right, b.Bottom, from.X, from.Y, to.X, to.Y);
        else
            c.Pie(b.Left, b.Top, b.Right, b.Bottom, from.X, from.Y, to.X, to.Y);
        break;
    }
    case TRecordKind::Path: {
        const QPainterPath device = t.map(r.path);
        c.BeginPath();
        for (const QPolygonF& poly : device.toSubpathPolygons()) {
            // A path that is only stroked goes in as open lines, so an unclosed figure gets no
            // closing edge.
            if (r.pathMode == 1)
                c.Polyline(Points(poly));
            else
                c.Polygon(Points(poly));
        }
        c.EndPath();
        if (r.pathMode == 1)
            c.StrokePath();
        else if (r.pathMode == 2)
            c.FillPath();
        else
            c.StrokeAndFillPath();
        break;
    }
    case TRecordKind::Text: {
        const TPoint origin = P(t, r.origin);
        std::vector<int> advances;
        if (r.dx.size() == size_t(r.text.size())) {
            // Each advance from the rounded running sum, so rounding never drifts along the line.
            const double hs = HorizontalScale(t);
            // Three advances of 3 at scale 1.5 sum to 4.5, 9 and 13.5, which round to 4, 9 and 14
            // and give 4, 5, 5. Rounding each alone would give 4, 4, 4 and end two pixels short.
            double sum = 0;
            int placed = 0;
            for (int a : r.dx) {
                sum += a * hs;
                advances.push_back(R(sum) - placed);
                placed = R(sum);
            }
        }
        const bool boxed = r.textOptions & (kEtoOpaque | kEtoClipped);
        const TRect box = boxed ? Box(t, r.rect) : TRect();
        c.ExtTextOut(origin.X, origin.Y, quint32(r.textOptions) & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING),
                     boxed ? &box : nullptr, r.text, advances);
        break;
    }
    case TRecordKind::Image: {
        if (r.image.isNull())
            break;
        // The bounding box has lost the signs of the extents, so mirroring is worked out
        // separately below; a negative width under a negative m11 cancels out.
        const QRectF dest = t.map(QRectF(r.rect.left(), r.rect.top(), r.rect.width(), r.rect.height())).boundingRect();
        // A negative extent mirrors the picture, as the stretch does on a device.
        const bool mirrorX = (r.rect.width() < 0) != (t.m11() < 0);
        const bool mirrorY = (r.rect.height() < 0) != (t.m22() < 0);
        const QRect src = r.source.normalized().intersected(r.image.rect());
        if (src.isEmpty())
            break;
        QImage image = r.image;
        TRect source{src.left(), src.top(), src.right() + 1, src.bottom() + 1};
        if (mirrorX || mirrorY) {
            // Only the used part is cut out and mirrored, since mirroring the whole picture would
            // move the source rectangle to the other side.
            image = r.image.copy(src).mirrored(mirrorX, mirrorY);
            source = {0, 0, image.width(), image.height()};
        }
        TRect box{R(dest.left()), R(dest.top()), R(dest.right()), R(dest.bottom())};
        if (!CropToDevice(c, box, image, source))
            break;
        const TCopyMode rop = r.color ? r.color : cmSrcCopy;
        // Transparency a picture carries (a transparent bitmap recorded on a metafile) is drawn through its alpha.
        if (image.hasAlphaChannel() && rop == cmSrcCopy)
            c.DrawAlpha(box, image.copy(source.Left, source.Top, source.Width(), source.Height()));
        else
            c.StretchBlt(box, image, source, rop);
        break;
    }
    case TRecordKind::FillRect: c.FillRect(Box(t, r.rect)); break;
    case TRecordKind::Pixel:
        if (!r.points.isEmpty()) {
            const TPoint p = P(t, r.points[0]);
            c.SetPixel(p.X, p.Y, TColor(r.color & 0xFFFFFF));
        }
        break;
    }
}

} // namespace

TPenMode Rop2ToPenMode(int rop2)
{
    // Indexed by the R2 code less one, so the order of the table must follow the Windows
    // numbering: 13 finds pmCopy at index 12. Codes outside 1 to 16 also give pmCopy.
    static const TPenMode modes[16] = {TPenMode::pmBlack,   TPenMode::pmNotMerge,    TPenMode::pmMaskNotPen,
                                       TPenMode::pmNotCopy, TPenMode::pmMaskPenNot,  TPenMode::pmNot,
                                       TPenMode::pmXor,     TPenMode::pmNotMask,     TPenMode::pmMask,
                                       TPenMode::pmNotXor,  TPenMode::pmNop,         TPenMode::pmMergeNotPen,
                                       TPenMode::pmCopy,    TPenMode::pmMergePenNot, TPenMode::pmMerge,
                                       TPenMode::pmWhite};
    return rop2 >= 1 && rop2 <= 16 ? modes[rop2 - 1] : TPenMode::pmCopy;
}

int PenModeToRop2(TPenMode mode)
{
    // Searches the table of Rop2ToPenMode backwards, so both directions stay in step when the
    // table changes.
    for (int rop2 = 1; rop2 <= 16; ++rop2)
        if (Rop2ToPenMode(rop2) == mode)
            return rop2;
    return kR2CopyPen;
}

void PlayDrawing(const TDrawing& drawing, TCanvas& canvas, const TRect& target)
{
    if (drawing.records.empty() || target.Width() == 0 || target.Height() == 0)
        return;
    // Scaling comes before the shift: a drawing 200 wide played into a target at 10 of width 400
    // puts x = 50 at 110. A drawing without a size is only shifted.
    QTransform toTarget = QTransform::fromTranslate(target.Left, target.Top);
    if (!drawing.size.isEmpty())
        toTarget = QTransform::fromScale(double(target.Width()) / drawing.size.width(),
                                         double(target.Height()) / drawing.size.height())
            * toTarget;
    TCanvasGuard guard(canvas);
    // Records in a row often share a state, and loading it once is enough; -1 matches no index, so
    // the first record loads its state.
    int applied = -1;
    for (const TDrawRecord& r : drawing.records) {
        const TDrawState& s = drawing.states[size_t(r.state)];
        const QTransform full = s.transform * toTarget;
        if (r.state != applied) {
            ApplyState(canvas, s, full, toTarget, guard);
            applied = r.state;
        }
        PlayRecord(canvas, r, full);
    }
}

} // namespace platform
