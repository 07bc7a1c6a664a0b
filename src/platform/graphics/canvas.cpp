#include "platform/graphics/canvas.h"

#include "platform/runtime/exceptions.h"
#include "platform/graphics/font_resolver.h"
#include "platform/graphics/glyph_fill.h"
#include "platform/graphics/graphic.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegularExpression>
#include <QTransform>
#include <algorithm>
#include <bit>
#include <mutex>
#include <unordered_map>
#include <cmath>
#include <limits>
#include <numbers>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

namespace platform {

namespace {

constexpr double kPi = std::numbers::pi;
// Pixels a stretched picture is composed into for a device without pixels;
// beyond this the device stretches the composed image itself.
constexpr qint64 kMaxComposedPixels = qint64(16) << 20;

// The index byte of a ternary raster operation.
constexpr quint8 Rop3Code(TCopyMode rop)
{
    return quint8((rop >> 16) & 0xFF);
}

// Ternary raster operation: bit i of the operation's index byte is the result
// for pattern, source and destination bits (P S D) forming the number i.
inline quint32 Rop3Bits(quint8 code, quint32 d, quint32 s, quint32 p)
{
    quint32 result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((code >> i) & 1) {
            const quint32 pm = (i & 4) ? p : ~p;
            const quint32 sm = (i & 2) ? s : ~s;
            const quint32 dm = (i & 1) ? d : ~d;
            result |= pm & sm & dm;
        }
    }
    return result;
}

// Binary raster operation of a pen mode on pen colour P and destination D.
quint32 Rop2(TPenMode mode, quint32 p, quint32 d)
{
    switch (mode) {
    case TPenMode::pmBlack: return 0;
    case TPenMode::pmWhite: return 0xFFFFFF;
    case TPenMode::pmNop: return d;
    case TPenMode::pmNot: return ~d;
    case TPenMode::pmCopy: return p;
    case TPenMode::pmNotCopy: return ~p;
    case TPenMode::pmMergePenNot: return p | ~d;
    case TPenMode::pmMaskPenNot: return p & ~d;
    case TPenMode::pmMergeNotPen: return ~p | d;
    case TPenMode::pmMaskNotPen: return ~p & d;
    case TPenMode::pmMerge: return p | d;
    case TPenMode::pmNotMerge: return ~(p | d);
    case TPenMode::pmMask: return p & d;
    case TPenMode::pmNotMask: return ~(p & d);
    case TPenMode::pmXor: return p ^ d;
    case TPenMode::pmNotXor: return ~(p ^ d);
    }
    return p;
}

// One device pixel's colour in QRgb form without alpha.
inline quint32 Rgb(TColor c)
{
    return ColorToRgb(c) & 0xFFFFFF;
}

// The pen's on/off run lengths for width-1 cosmetic dashes.
std::vector<int> CosmeticDashes(TPenStyle style)
{
    switch (style) {
    case TPenStyle::psDash: return {18, 6};
    case TPenStyle::psDot: return {3, 3};
    case TPenStyle::psDashDot: return {9, 6, 3, 6};
    case TPenStyle::psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Pixels of a line from a to b without b (the major axis steps by one pixel,
// the minor one rounds halves towards the end point), each with its running
// number along the outline (for dashes). Only the steps that can land inside
// [0, width) × [0, height) are walked, so a line far beyond the bitmap costs
// nothing; seq still counts every step.
void LinePixels(TPoint a, TPoint b, int width, int height, qint64& seq, std::vector<std::pair<TPoint, qint64>>& out)
{
    const qint64 dx = qint64(b.X) - a.X;
    const qint64 dy = qint64(b.Y) - a.Y;
    const qint64 n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0)
        return;
    // Step i lies at a + (dx, dy) · i / n; keep the steps whose point is within the bounds (one pixel of margin).
    double lo = 0, hi = double(n);
    auto limit = [&](double start, double delta, double bound) {
        if (delta == 0) {
            if (start < -1 || start > bound + 1)
                hi = -1;
            return;
        }
        double t0 = (-1 - start) * n / delta, t1 = (bound + 1 - start) * n / delta;
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, std::floor(t0) - 1);
        hi = std::min(hi, std::ceil(t1) + 1);
    };
    limit(a.X, double(dx), width);
    limit(a.Y, double(dy), height);
    for (qint64 i = std::max<qint64>(0, qint64(lo)); i < std::min<qint64>(n, qint64(hi)); ++i) {
        if (std::abs(dx) >= std::abs(dy)) {
            const qint64 x = a.X + (dx > 0 ? i : -i);
            const double y = a.Y + double(dy) * double(i) / double(n);
            out.push_back({{int(x), int(std::floor(y + 0.5))}, seq + i});
        } else {
            const qint64 y = a.Y + (dy > 0 ? i : -i);
            const double x = a.X + double(dx) * double(i) / double(n);
            out.push_back({{int(std::floor(x + 0.5)), int(y)}, seq + i});
        }
    }
    seq += n;
}

// Spans of a filled area by centre sampling: pixel (i, j) is inside when its
// centre (i + 0.5, j + 0.5) is, by the fill rule.
template <class SpanFn>
void ScanFill(const QPainterPath& path, Qt::FillRule rule, int clipTop, int clipBottom, SpanFn&& span)
{
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    const QList<QPolygonF> polys = path.toSubpathPolygons();
    double top = 1e300, bottom = -1e300;
    for (const QPolygonF& poly : polys) {
        const qsizetype n = poly.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF a = poly[i];
            const QPointF b = poly[(i + 1) % n];
            if (a.y() == b.y())
                continue;
            if (a.y() < b.y())
                edges.push_back({a.x(), a.y(), b.x(), b.y(), 1});
            else
                edges.push_back({b.x(), b.y(), a.x(), a.y(), -1});
            top = std::min({top, a.y(), b.y()});
            bottom = std::max({bottom, a.y(), b.y()});
        }
    }
    if (edges.empty() || clipTop >= clipBottom || !(top == top) || !(bottom == bottom))
        return;
    // An outline may reach past the integer range (a wide pen at a far
    // point): rows are held to the clip, columns to where spans can be.
    const int yStart = int(std::clamp(std::floor(top - 0.5), double(clipTop), double(clipBottom)));
    const int yEnd = int(std::clamp(std::ceil(bottom + 0.5), double(clipTop), double(clipBottom)));
    const auto column = [](double x) { return x == x ? int(std::ceil(std::clamp(x - 0.5, -1e9, 1e9))) : 0; };
    std::vector<std::pair<double, int>> xs;
    for (int y = yStart; y < yEnd; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (const Edge& e : edges) {
            if (yc >= e.y0 && yc < e.y1)
                xs.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
        }
        std::sort(xs.begin(), xs.end());
        int winding = 0;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            winding += rule == Qt::OddEvenFill ? 1 : xs[k].second;
            const bool inside = rule == Qt::OddEvenFill ? (winding & 1) != 0 : winding != 0;
            if (!inside)
                continue;
            const int i0 = column(xs[k].first);
            const int i1 = column(xs[k + 1].first);
            if (i1 > i0)
                span(y, i0, i1);
        }
    }
}

Qt::PenCapStyle QtCap(TPenEndCap cap)
{
    switch (cap) {
    case TPenEndCap::pecSquare: return Qt::SquareCap;
    case TPenEndCap::pecFlat: return Qt::FlatCap;
    default: return Qt::RoundCap;
    }
}

Qt::PenJoinStyle QtJoin(TPenJoin join)
{
    switch (join) {
    case TPenJoin::pjBevel: return Qt::BevelJoin;
    case TPenJoin::pjMiter: return Qt::MiterJoin;
    default: return Qt::RoundJoin;
    }
}

// The part of segment a-b inside rectangle r, as fractions of the segment
// (Liang-Barsky); false when none of it is.
bool SegmentInside(const QPointF& a, const QPointF& b, const QRectF& r, double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 < t1;
}

// The "on" pieces of a path under a dash pattern in pixels: polylines, and
// single points for zero-length dashes (which only their caps make visible).
// Only what lies inside bounds is cut into dashes: a far longer line costs
// what its visible part does, its dashes keeping their places.
void DashPieces(const QPainterPath& path, const std::vector<int>& pattern, const QRectF& bounds,
                std::vector<QPolygonF>& lines, std::vector<QPointF>& dots)
{
    double period = 0;
    for (int d : pattern)
        period += std::max(0, d);
    if (period <= 0)
        return;
    // An odd pattern turns on and off the other way round its second time.
    const double cycle = pattern.size() % 2 == 0 ? period : 2 * period;
    size_t k = 0;
    double left = std::max(0, pattern[0]);
    bool on = true;
    QPolygonF current;
    if (left == 0)
        dots.push_back(path.pointAtPercent(0));
    auto next = [&](const QPointF& at, bool keepDots) {
        do {
            k = (k + 1) % pattern.size();
            on = !on;
            left = std::max(0, pattern[k]);
            if (keepDots && on && left == 0)
                dots.push_back(at);
        } while (left == 0);
    };
    auto advance = [&](const QPointF& at) {
        if (on && current.size() > 1)
            lines.push_back(current);
        current.clear();
        next(at, true);
        if (on)
            current.append(at);
    };
    // The pattern moved on by distance up to q, nothing drawn on the way: a
    // dash running there ends where it was and starts again at q.
    auto skip = [&](const QPointF& q, double distance) {
        if (distance <= 0)
            return;
        if (on && current.size() > 1)
            lines.push_back(current);
        current.clear();
        // A whole cycle on brings the pattern back to where it stood.
        distance = std::fmod(distance, cycle);
        while (distance >= left) {
            distance -= left;
            next(q, false);
        }
        left -= distance;
        if (on)
            current.append(q);
    };
    auto walk = [&](QPointF a, const QPointF& b) {
        double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        while (length > 0) {
            if (length < left) {
                left -= length;
                if (on)
                    current.append(b);
                break;
            }
            const QPointF at = a + (b - a) * (left / length);
            if (on)
                current.append(at);
            length -= left;
            a = at;
            advance(at);
        }
    };
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        if (on)
            current.append(poly.first());
        for (qsizetype i = 1; i < poly.size(); ++i) {
            const QPointF a = poly[i - 1];
            const QPointF b = poly[i];
            const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
            double t0 = 0, t1 = 1;
            if (!SegmentInside(a, b, bounds, t0, t1)) {
                skip(b, length);
                continue;
            }
            const QPointF in = t0 > 0 ? a + (b - a) * t0 : a;
            const QPointF out = t1 < 1 ? a + (b - a) * t1 : b;
            skip(in, length * t0);
            walk(in, out);
            skip(b, length * (1 - t1));
        }
    }
    if (on && current.size() > 1)
        lines.push_back(current);
}

double RayAngle(double cx, double cy, int x, int y)
{
    if (x == cx && y == cy)
        return 0;
    return std::atan2(-(y - cy), x - cx) * 180.0 / kPi;
}

} // namespace

quint32 ApplyRop3(TCopyMode rop, quint32 dst, quint32 src, quint32 pat)
{
    return Rop3Bits(Rop3Code(rop), dst, src, pat);
}

const TClassInfo& TCanvas::StaticClassInfo()
{
    using P = TPropBuilder<TCanvas>;
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TCanvas"), TPersistent::StaticClassInfo(),
                                                     {
                                                         P::Object("Brush", &TCanvas::Brush, &TCanvas::SetBrush),
                                                         P::Object("Font", &TCanvas::Font, &TCanvas::SetFont),
                                                         P::Object("Pen", &TCanvas::Pen, &TCanvas::SetPen),
                                                     });
    return info;
}

TCanvas::TCanvas()
    : pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()), font_(std::make_unique<TFont>(96))
{
}

TCanvas::~TCanvas()
{
    ReleaseDevice();
}

void TCanvas::SetImageDevice(QImage* image, TCanvasKind kind)
{
    ReleaseDevice();
    image_ = image;
    kind_ = kind;
    if (image_ != nullptr && image_->format() != QImage::Format_RGB32 && image_->format() != QImage::Format_ARGB32)
        *image_ = image_->convertToFormat(QImage::Format_RGB32);
}

void TCanvas::SetPainterDevice(QPainter* painter, TCanvasKind kind)
{
    ReleaseDevice();
    externalPainter_ = painter;
    kind_ = kind;
}

void TCanvas::ReleaseDevice()
{
    if (ownPainter_ != nullptr) {
        ownPainter_->end();
        ownPainter_.reset();
    }
    image_ = nullptr;
    externalPainter_ = nullptr;
    sizedDevice_ = nullptr;
}

QSize TCanvas::PainterDeviceSize() const
{
    const QPaintDevice* device = externalPainter_ != nullptr ? externalPainter_->device() : nullptr;
    if (device == nullptr)
        return {};
    if (device != sizedDevice_) {
        deviceSize_ = QSize(device->width(), device->height());
        sizedDevice_ = device;
    }
    return deviceSize_;
}

void TCanvas::SetDpi(int dpiX, int dpiY)
{
    dpiX_ = dpiX > 0 ? dpiX : 96;
    dpiY_ = dpiY > 0 ? dpiY : 96;
    font_->SetPixelsPerInch(dpiY_);
}

void TCanvas::RequireDevice() const
{
    if (!HasDevice())
        throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
}

QPainter& TCanvas::Painter()
{
    RequireDevice();
    if (externalPainter_ != nullptr)
        return *externalPainter_;
    if (ownPainter_ == nullptr) {
        ownPainter_ = std::make_unique<QPainter>(image_);
        ownPainter_->setRenderHint(QPainter::Antialiasing, false);
        ownPainter_->setRenderHint(QPainter::TextAntialiasing, false);
        ownPainter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    return *ownPainter_;
}

namespace {

// A box of canvas coordinates; far beyond any device, so callers can step
// through it with int arithmetic.
TRect CanvasBox(const QRectF& r)
{
    static constexpr double limit = 1 << 30;
    const auto at = [](double v) { return int(std::clamp(std::floor(v), -limit, limit)); };
    const auto past = [](double v) { return int(std::clamp(std::ceil(v), -limit, limit)); };
    if (r.isEmpty())
        return {};
    return {at(r.left()), at(r.top()), past(r.right()), past(r.bottom())};
}

} // namespace

TRect TCanvas::VisibleArea() const
{
    QRectF area;
    if (image_ != nullptr) {
        area = QRectF(image_->rect());
    } else if (externalPainter_ != nullptr && externalPainter_->device() != nullptr) {
        const QSize device = PainterDeviceSize();
        bool invertible = false;
        const QTransform back = externalPainter_->combinedTransform().inverted(&invertible);
        if (!invertible)
            return {};
        area = back.mapRect(QRectF(0, 0, device.width(), device.height()));
        if (externalPainter_->hasClipping())
            area &= externalPainter_->clipBoundingRect();
    } else {
        return {};
    }
    if (hasClip_)
        area &= QRectF(clip_.boundingRect());
    return CanvasBox(area);
}

void TCanvas::ApplyClip(QPainter& painter) const
{
    if (hasClip_)
        painter.setClipRegion(clip_, Qt::IntersectClip);
}

// ---------------------------------------------------------------------------
// Raster core: the pixels of a bitmap canvas are written here, so that the
// pixel rules do not depend on the toolkit's rasteriser.

namespace {

class TRaster {
public:
    // The pixels are taken once (a shared picture is copied here, not on
    // every span); nothing else may touch the picture while the raster
    // draws.
    TRaster(QImage& image, const QRegion& clip, bool hasClip)
        : image_(image), bits_(image.bits()), stride_(image.bytesPerLine())
    {
        const QRect bounds(0, 0, image.width(), image.height());
        if (hasClip) {
            for (const QRect& r : clip.intersected(bounds))
                rects_.push_back(r);
        } else {
            rects_.push_back(bounds);
        }
    }
    int Top() const { return 0; }
    int Bottom() const { return image_.height(); }

    template <class PixelFn>
    void Span(int y, int x0, int x1, PixelFn&& pixel)
    {
        for (const QRect& r : rects_) {
            if (y < r.top() || y > r.bottom())
                continue;
            const int a = std::max(x0, r.left());
            const int b = std::min(x1, r.right() + 1);
            if (a >= b)
                continue;
            auto* line = reinterpret_cast<quint32*>(bits_ + qsizetype(y) * stride_);
            for (int x = a; x < b; ++x)
                line[x] = (line[x] & 0xFF000000u) | (pixel(x, y, line[x] & 0xFFFFFF) & 0xFFFFFF) | 0xFF000000u;
        }
    }

    // Span with the source's pixels as they are (a plain copy), from a line
    // indexed by device x.
    void CopySpan(int y, int x0, int x1, const quint32* from)
    {
        for (const QRect& r : rects_) {
            if (y < r.top() || y > r.bottom())
                continue;
            const int a = std::max(x0, r.left());
            const int b = std::min(x1, r.right() + 1);
            auto* line = reinterpret_cast<quint32*>(bits_ + qsizetype(y) * stride_);
            for (int x = a; x < b; ++x)
                line[x] = from[x] | 0xFF000000u;
        }
    }

private:
    QImage& image_;
    uchar* bits_;
    qsizetype stride_;
    std::vector<QRect> rects_;
};

// A box in one solid colour on a bitmap: whole pixel rows and columns, the
// spans a scan of its outline would give, without building the outline.
// Barcodes fill thousands of them.
void FillSolidBox(QImage& image, const QRegion& clip, bool hasClip, quint32 color, const TRect& box)
{
    TRaster raster(image, clip, hasClip);
    const int bottom = std::min(box.Bottom, image.height());
    for (int y = std::max(box.Top, 0); y < bottom; ++y)
        raster.Span(y, box.Left, box.Right, [color](int, int, quint32) { return color; });
}

// Whether four corners, in either turn, make a box with sides along the axes.
bool AxisBox(std::span<const TPoint> points, TRect& box)
{
    if (points.size() != 4)
        return false;
    const TPoint a = points[0], b = points[1], c = points[2], d = points[3];
    const bool acrossFirst = a.Y == b.Y && b.X == c.X && c.Y == d.Y && d.X == a.X;
    const bool downFirst = a.X == b.X && b.Y == c.Y && c.X == d.X && d.Y == a.Y;
    if (!acrossFirst && !downFirst)
        return false;
    box = {std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
    return true;
}

// Whether a stroke of a pen `width` wide along centre lines within `bounds`
// sets no pixel of a bitmap with this clip. A designer page clipped to the
// part in view strokes thousands of frames and marks outside it: they are
// told apart by their farthest reach (caps, miter joins, dashes) before any
// outline is built.
bool StrokeMissesPixels(const QImage& image, const QRegion& clip, bool hasClip, int width, const QRectF& bounds)
{
    const double reach = 4.0 * std::max(1, width) + 2;
    const QRect picture(0, 0, image.width(), image.height());
    const QRect visible = hasClip ? clip.boundingRect() & picture : picture;
    return !bounds.adjusted(-reach, -reach, reach, reach).intersects(QRectF(visible));
}

} // namespace

void TCanvas::FillShape(const QPainterPath& area)
{
    if (brush_->Style() == TBrushStyle::bsClear && brush_->Bitmap().isNull())
        return;
    if (!brush_->Bitmap().isNull()) {
        const QImage pattern = brush_->Bitmap().convertToFormat(QImage::Format_RGB32);
        if (image_ != nullptr) {
            TRaster raster(*image_, clip_, hasClip_);
            const int pw = pattern.width(), ph = pattern.height();
            ScanFill(area, fillMode_ == TFillMode::WINDING ? Qt::WindingFill : Qt::OddEvenFill, 0, image_->height(),
                     [&](int y, int x0, int x1) {
                         raster.Span(y, x0, x1, [&](int x, int yy, quint32) {
                             return pattern.pixel(((x % pw) + pw) % pw, ((yy % ph) + ph) % ph) & 0xFFFFFF;
                         });
                     });
        } else {
            QPainter& p = Painter();
            p.save();
            ApplyClip(p);
            p.fillPath(area, QBrush(QPixmap::fromImage(pattern)));
            p.restore();
        }
        return;
    }
    if (brush_->Style() == TBrushStyle::bsSolid) {
        const quint32 color = Rgb(brush_->Color());
        if (image_ != nullptr) {
            TRaster raster(*image_, clip_, hasClip_);
            ScanFill(area, fillMode_ == TFillMode::WINDING ? Qt::WindingFill : Qt::OddEvenFill, 0, image_->height(),
                     [&](int y, int x0, int x1) { raster.Span(y, x0, x1, [&](int, int, quint32) { return color; }); });
        } else {
            QPainter& p = Painter();
            p.save();
            ApplyClip(p);
            QPainterPath a = area;
            a.setFillRule(fillMode_ == TFillMode::WINDING ? Qt::WindingFill : Qt::OddEvenFill);
            p.fillPath(a, ColorToQColor(brush_->Color()));
            p.restore();
        }
        return;
    }
    FillHatch(area, brush_->Color(), brush_->Style());
}

void TCanvas::FillHatch(const QPainterPath& area, TColor color, TBrushStyle style)
{
    const std::array<quint8, 8> pattern = HatchPattern(style);
    const quint32 fore = Rgb(color);
    const quint32 back = Rgb(bkColor_);
    const bool opaque = bkMode_ == TBackgroundMode::bmOpaque;
    const Qt::FillRule rule = fillMode_ == TFillMode::WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    if (image_ != nullptr) {
        TRaster raster(*image_, clip_, hasClip_);
        ScanFill(area, rule, 0, image_->height(), [&](int y, int x0, int x1) {
            raster.Span(y, x0, x1, [&](int x, int yy, quint32 d) {
                const bool on = (pattern[size_t(yy & 7)] & (0x80 >> (x & 7))) != 0;
                return on ? fore : (opaque ? back : d);
            });
        });
        return;
    }
    // A device without pixels gets the pattern as a tiled image anchored at its origin.
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y,
                          (pattern[size_t(y)] & (0x80 >> x)) ? (0xFF000000u | fore)
                                                             : (opaque ? (0xFF000000u | back) : 0u));
    QPainter& p = Painter();
    p.save();
    ApplyClip(p);
    QPainterPath a = area;
    a.setFillRule(rule);
    p.fillPath(a, QBrush(tile));
    p.restore();
}

void TCanvas::DrawLinePixels(const std::vector<TPoint>& points)
{
    const quint32 pen = Rgb(pen_->Color());
    const TPenMode mode = pen_->Mode();
    if (image_ != nullptr) {
        TRaster raster(*image_, clip_, hasClip_);
        for (const TPoint& pt : points) {
            raster.Span(pt.Y, pt.X, pt.X + 1, [&](int, int, quint32 d) { return Rop2(mode, pen, d); });
        }
        return;
    }
    QPainter& p = Painter();
    p.save();
    ApplyClip(p);
    const QColor c = QColor::fromRgb(Rop2(mode, pen, 0xFFFFFF) | 0xFF000000u);
    for (const TPoint& pt : points)
        p.fillRect(QRect(pt.X, pt.Y, 1, 1), c);
    p.restore();
}

// Outline of a shape in the pen: one-pixel cosmetic pens walk the outline
// pixel by pixel (with the dash pattern running on), wider and geometric
// pens are stroked into an area and filled.
void TCanvas::StrokeShape(const QPainterPath& outline, bool closed)
{
    if (pen_->Style() == TPenStyle::psClear || pen_->Mode() == TPenMode::pmNop)
        return;
    const int width = std::max(1, pen_->Width());
    if (image_ == nullptr) {
        StrokeVector(outline, width);
        return;
    }
    if (StrokeMissesPixels(*image_, clip_, hasClip_, width, outline.controlPointRect()))
        return;
    if (!pen_->Geometric() && width == 1) {
        // Centre-line coordinates are pixel centres: back to pixel indexes.
        std::vector<std::pair<TPoint, qint64>> walked;
        qint64 seq = dashOffset_;
        for (const QPolygonF& poly : outline.toSubpathPolygons()) {
            std::vector<TPoint> pts;
            for (const QPointF& q : poly)
                pts.push_back({int(std::floor(q.x())), int(std::floor(q.y()))});
            if (closed && !pts.empty() && pts.front() != pts.back())
                pts.push_back(pts.front());
            for (size_t i = 0; i + 1 < pts.size(); ++i)
                LinePixels(pts[i], pts[i + 1], image_->width(), image_->height(), seq, walked);
            if (closed && pts.size() == 1)
                walked.push_back({pts.front(), seq++});
        }
        dashOffset_ = seq;
        const std::vector<int> dashes = CosmeticDashes(pen_->Style());
        qint64 period = 0;
        for (int d : dashes)
            period += d;
        std::vector<TPoint> pixels;
        pixels.reserve(walked.size());
        for (const auto& [pt, number] : walked) {
            if (period > 0) {
                qint64 pos = number % period;
                size_t k = 0;
                while (pos >= dashes[k]) {
                    pos -= dashes[k];
                    ++k;
                }
                if (k % 2 != 0)
                    continue;
            }
            pixels.push_back(pt);
        }
        DrawLinePixels(pixels);
        return;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    QPainterPath area;
    if (pen_->Geometric()) {
        stroker.setCapStyle(QtCap(pen_->EndCap()));
        stroker.setJoinStyle(QtJoin(pen_->Join()));
        if (!pen_->Dashes().empty()) {
            std::vector<QPolygonF> lines;
            std::vector<QPointF> dots;
            // Dashes past the picture by more than the pen's width never
            // show.
            const double margin = width + 2;
            DashPieces(outline, pen_->Dashes(),
                       QRectF(-margin, -margin, image_->width() + 2 * margin, image_->height() + 2 * margin), lines,
                       dots);
            for (const QPolygonF& line : lines) {
                QPainterPath piece;
                piece.addPolygon(line);
                area.addPath(stroker.createStroke(piece));
            }
            const double r = width / 2.0;
            for (const QPointF& dot : dots) {
                if (pen_->EndCap() == TPenEndCap::pecRound)
                    area.addEllipse(dot, r, r);
                else if (pen_->EndCap() == TPenEndCap::pecSquare)
                    area.addRect(QRectF(dot.x() - r, dot.y() - r, width, width));
            }
        } else {
            area = stroker.createStroke(outline);
        }
    } else {
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        area = stroker.createStroke(outline);
    }
    const quint32 pen = Rgb(pen_->Color());
    const TPenMode mode = pen_->Mode();
    if (image_ != nullptr) {
        TRaster raster(*image_, clip_, hasClip_);
        // A round dot of zero length still covers its disc: the stroker gives it.
        ScanFill(area, Qt::WindingFill, 0, image_->height(), [&](int y, int x0, int x1) {
            raster.Span(y, x0, x1, [&](int, int, quint32 d) { return Rop2(mode, pen, d); });
        });
        return;
    }
    QPainter& p = Painter();
    p.save();
    ApplyClip(p);
    area.setFillRule(Qt::WindingFill);
    p.fillPath(area, QColor::fromRgb(Rop2(mode, pen, 0xFFFFFF) | 0xFF000000u));
    p.restore();
}

// A device without pixels (printer, PDF, metafile) gets real lines, so they
// stay lines in its output; the pen mode acts against white paper.
void TCanvas::StrokeVector(const QPainterPath& outline, int width)
{
    QPen pen(QColor::fromRgb(Rop2(pen_->Mode(), Rgb(pen_->Color()), 0xFFFFFF) | 0xFF000000u));
    pen.setWidth(width);
    if (pen_->Geometric()) {
        pen.setCapStyle(QtCap(pen_->EndCap()));
        pen.setJoinStyle(QtJoin(pen_->Join()));
        if (!pen_->Dashes().empty()) {
            QList<qreal> pattern;
            for (int d : pen_->Dashes())
                pattern.append(std::max(qreal(d) / width, 0.01));
            if (pattern.size() % 2 == 1)
                pattern.append(pattern.back());
            pen.setDashPattern(pattern);
        }
    } else if (width == 1) {
        pen.setCapStyle(Qt::FlatCap);
        const std::vector<int> dashes = CosmeticDashes(pen_->Style());
        if (!dashes.empty()) {
            QList<qreal> pattern;
            for (int d : dashes)
                pattern.append(d);
            pen.setDashPattern(pattern);
        }
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    QPainter& p = Painter();
    p.save();
    ApplyClip(p);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();
}

// ---------------------------------------------------------------------------

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = {x, y};
    if (pathOpen_)
        path_.moveTo(x + 0.5, y + 0.5);
}

void TCanvas::LineTo(int x, int y)
{
    RequireDevice();
    if (pathOpen_) {
        if (path_.elementCount() == 0)
            path_.moveTo(penPos_.X + 0.5, penPos_.Y + 0.5);
        path_.lineTo(x + 0.5, y + 0.5);
        penPos_ = {x, y};
        return;
    }
    const QPointF from(penPos_.X + 0.5, penPos_.Y + 0.5);
    const QPointF to(x + 0.5, y + 0.5);
    penPos_ = {x, y};
    dashOffset_ = 0;
    if (image_ != nullptr &&
        StrokeMissesPixels(*image_, clip_, hasClip_, pen_->Width(), QRectF(from, to).normalized()))
        return;
    QPainterPath line;
    line.moveTo(from);
    line.lineTo(to);
    StrokeShape(line, false);
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    RequireDevice();
    if (points.empty())
        return;
    QPainterPath line;
    line.moveTo(points[0].X + 0.5, points[0].Y + 0.5);
    for (size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i].X + 0.5, points[i].Y + 0.5);
    if (pathOpen_) {
        path_.addPath(line);
        return;
    }
    dashOffset_ = 0;
    StrokeShape(line, false);
}

void TCanvas::PolyBezier(std::span<const TPoint> points)
{
    RequireDevice();
    if (points.size() < 4)
        return;
    QPainterPath curve;
    curve.moveTo(points[0].X + 0.5, points[0].Y + 0.5);
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        curve.cubicTo(points[i].X + 0.5, points[i].Y + 0.5, points[i + 1].X + 0.5, points[i + 1].Y + 0.5,
                      points[i + 2].X + 0.5, points[i + 2].Y + 0.5);
    if (pathOpen_) {
        path_.addPath(curve);
        return;
    }
    dashOffset_ = 0;
    StrokeShape(curve, false);
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    RequireDevice();
    if (points.empty())
        return;
    // A box without outline on a bitmap: the corners are pixel centres, so
    // it covers the pixels from its left and top corner up to, not including,
    // its right and bottom one.
    TRect box;
    if (!pathOpen_ && image_ != nullptr && brush_->Bitmap().isNull() && brush_->Style() == TBrushStyle::bsSolid
        && pen_->Style() == TPenStyle::psClear && AxisBox(points, box)) {
        if (!box.IsEmpty())
            FillSolidBox(*image_, clip_, hasClip_, Rgb(brush_->Color()), box);
        dashOffset_ = 0;
        return;
    }
    QPainterPath shape;
    shape.moveTo(points[0].X + 0.5, points[0].Y + 0.5);
    for (size_t i = 1; i < points.size(); ++i)
        shape.lineTo(points[i].X + 0.5, points[i].Y + 0.5);
    shape.closeSubpath();
    if (pathOpen_) {
        path_.addPath(shape);
        return;
    }
    FillShape(shape);
    dashOffset_ = 0;
    StrokeShape(shape, true);
}

// The centre line of a box's outline: pixel centres of the box without its
// right and bottom edge, moved inwards for psInsideFrame.
QPainterPath TCanvas::BoxPath(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) const
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    double inset = 0.5;
    if (pen_->Style() == TPenStyle::psInsideFrame && pen_->Width() > 1)
        inset = pen_->Width() / 2.0;
    const QRectF box(x1 + inset, y1 + inset, std::max(0.0, double(x2) - x1 - 2 * inset),
                     std::max(0.0, double(y2) - y1 - 2 * inset));
    QPainterPath path;
    switch (kind) {
    case 0: path.addRect(box); break;
    case 1: {
        path.addRoundedRect(box, x3 / 2.0, y3 / 2.0);
        break;
    }
    case 2: path.addEllipse(box); break;
    default: {
        const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
        const double a0 = RayAngle(cx, cy, x3, y3);
        double sweep = RayAngle(cx, cy, x4, y4) - a0;
        while (sweep <= 0)
            sweep += 360.0;
        if (kind == 5)
            path.moveTo(box.center());
        else
            path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (kind != 3)
            path.closeSubpath();
        break;
    }
    }
    return path;
}

// kind: 0 rectangle, 1 rounded rectangle, 2 ellipse, 3 arc, 4 chord, 5 pie.
void TCanvas::DrawBox(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    RequireDevice();
    const QPainterPath outline = BoxPath(kind, x1, y1, x2, y2, x3, y3, x4, y4);
    if (pathOpen_) {
        path_.addPath(outline);
        return;
    }
    const bool thinSolid = !pen_->Geometric() && pen_->Width() <= 1
        && (pen_->Style() == TPenStyle::psSolid || pen_->Style() == TPenStyle::psInsideFrame);
    if (image_ != nullptr && kind != 0 && kind != 3 && (thinSolid || pen_->Style() == TPenStyle::psClear)) {
        DrawRegionBox(kind, x1, y1, x2, y2, x3, y3, x4, y4);
        return;
    }
    if (kind != 3) {
        if (pen_->Style() == TPenStyle::psClear && kind == 0) {
            // Without a pen the box loses its last column and row as well.
            QPainterPath area;
            area.addRect(QRectF(std::min(x1, x2), std::min(y1, y2), std::abs(double(x2) - x1) - 1,
                                std::abs(double(y2) - y1) - 1));
            FillShape(area);
        } else {
            // The fill reaches the pen's centre line from inside.
            QPainterPath area = BoxPath(kind, x1, y1, x2, y2, x3, y3, x4, y4);
            FillShape(area);
        }
    }
    dashOffset_ = 0;
    StrokeShape(outline, kind != 3);
}

// A curved box with a one-pixel pen or none: the shape inscribed in the
// whole box, sampled at pixel centres; its boundary pixels (those with a
// neighbour outside) are the outline, the rest the fill. This keeps the shape
// symmetric inside its box.
void TCanvas::DrawRegionBox(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 <= x1 || y2 <= y1)
        return;
    const QRectF box(x1, y1, double(x2) - x1, double(y2) - y1);
    QPainterPath shape;
    if (kind == 1) {
        shape.addRoundedRect(box, x3 / 2.0, y3 / 2.0);
    } else if (kind == 2) {
        shape.addEllipse(box);
    } else {
        const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
        const double a0 = RayAngle(cx, cy, x3, y3);
        double sweep = RayAngle(cx, cy, x4, y4) - a0;
        while (sweep <= 0)
            sweep += 360.0;
        if (kind == 5)
            shape.moveTo(box.center());
        else
            shape.arcMoveTo(box, a0);
        shape.arcTo(box, a0, sweep);
        shape.closeSubpath();
    }
    // The mask covers the box as far as the image shows it, plus a ring of
    // one pixel so that the outline at the image's edge is judged right.
    const int mx0 = std::max(x1, -1), my0 = std::max(y1, -1);
    const int mx1 = std::min(x2, image_->width() + 1), my1 = std::min(y2, image_->height() + 1);
    if (mx1 <= mx0 || my1 <= my0)
        return;
    const int mw = mx1 - mx0, mh = my1 - my0;
    std::vector<quint8> mask(size_t(mw) * size_t(mh), 0);
    ScanFill(shape, Qt::WindingFill, my0, my1, [&](int y, int a, int b) {
        for (int x = std::max(a, mx0); x < std::min(b, mx1); ++x)
            mask[size_t(y - my0) * mw + (x - mx0)] = 1;
    });
    auto inside = [&](int x, int y) {
        if (x < mx0 || x >= mx1 || y < my0 || y >= my1)
            return false;
        return mask[size_t(y - my0) * mw + (x - mx0)] != 0;
    };
    std::vector<TPoint> outline;
    QPainterPath interior;
    const bool pen = pen_->Style() != TPenStyle::psClear;
    for (int y = std::max(my0, 0); y < std::min(my1, image_->height()); ++y) {
        int runStart = -1;
        const int xEnd = std::min(mx1, image_->width());
        for (int x = std::max(mx0, 0); x <= xEnd; ++x) {
            bool fill = false;
            if (x < xEnd && inside(x, y)) {
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                if (pen && edge)
                    outline.push_back({x, y});
                else
                    fill = true;
            }
            if (fill && runStart < 0)
                runStart = x;
            if (!fill && runStart >= 0) {
                interior.addRect(QRectF(runStart, y, x - runStart, 1));
                runStart = -1;
            }
        }
    }
    const TFillMode mode = fillMode_;
    fillMode_ = TFillMode::WINDING;
    FillShape(interior);
    fillMode_ = mode;
    if (pen && pen_->Mode() != TPenMode::pmNop)
        DrawLinePixels(outline);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    DrawBox(0, x1, y1, x2, y2);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    DrawBox(1, x1, y1, x2, y2, x3, y3);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    DrawBox(2, x1, y1, x2, y2);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    DrawBox(3, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    DrawBox(4, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    DrawBox(5, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::FillRect(const TRect& r)
{
    RequireDevice();
    if (r.IsEmpty())
        return;
    if (image_ != nullptr && brush_->Bitmap().isNull() && brush_->Style() == TBrushStyle::bsSolid) {
        FillSolidBox(*image_, clip_, hasClip_, Rgb(brush_->Color()), r);
        return;
    }
    QPainterPath area;
    area.addRect(QRectF(r.Left, r.Top, double(r.Right) - r.Left, double(r.Bottom) - r.Top));
    FillShape(area);
}

void TCanvas::FrameRect(const TRect& r)
{
    RequireDevice();
    if (r.IsEmpty())
        return;
    // A one-pixel frame in the brush colour.
    const TBrushStyle style = brush_->Style();
    QPainterPath frame;
    const double w = double(r.Right) - r.Left, h = double(r.Bottom) - r.Top;
    frame.addRect(QRectF(r.Left, r.Top, w, h));
    frame.addRect(QRectF(r.Left + 1.0, r.Top + 1.0, std::max(0.0, w - 2), std::max(0.0, h - 2)));
    if (style == TBrushStyle::bsClear)
        return;
    const TFillMode mode = fillMode_;
    fillMode_ = TFillMode::ALTERNATE;
    FillShape(frame);
    fillMode_ = mode;
}

// A frame's pixels are walked one by one: keep the walk to what a device can
// show (a bitmap's pixels and a ring around them; elsewhere a generous page).
TRect TCanvas::VisibleFrame(const TRect& r) const
{
    const int w = image_ != nullptr ? image_->width() : 65536;
    const int h = image_ != nullptr ? image_->height() : 65536;
    const int lo = image_ != nullptr ? -1 : -65536;
    return {std::clamp(r.Left, lo, w + 1), std::clamp(r.Top, lo, h + 1), std::clamp(r.Right, lo, w + 1),
            std::clamp(r.Bottom, lo, h + 1)};
}

void TCanvas::DrawFocusRect(const TRect& box)
{
    RequireDevice();
    const TRect r = VisibleFrame(box);
    // Every other pixel of the frame, inverted.
    std::vector<TPoint> pts;
    for (int x = r.Left; x < r.Right; ++x) {
        pts.push_back({x, r.Top});
        pts.push_back({x, r.Bottom - 1});
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        pts.push_back({r.Left, y});
        pts.push_back({r.Right - 1, y});
    }
    std::vector<TPoint> dotted;
    for (const TPoint& p : pts) {
        if (((p.X + p.Y) & 1) == 0)
            dotted.push_back(p);
    }
    const TPenMode mode = pen_->Mode();
    pen_->SetMode(TPenMode::pmNot);
    DrawLinePixels(dotted);
    pen_->SetMode(mode);
}

void TCanvas::DrawEdge(const TRect& box, quint32 edge, quint32 flags)
{
    RequireDevice();
    const TRect r = VisibleFrame(box);
    // Outer and inner one-pixel rings in the 3-D system colours.
    struct Ring {
        TColor topLeft, bottomRight;
    };
    std::vector<Ring> rings;
    if (edge & BDR_RAISEDOUTER)
        rings.push_back({cl3DLight, cl3DDkShadow});
    else if (edge & BDR_SUNKENOUTER)
        rings.push_back({clBtnShadow, clBtnHighlight});
    if (edge & BDR_RAISEDINNER)
        rings.push_back({clBtnHighlight, clBtnShadow});
    else if (edge & BDR_SUNKENINNER)
        rings.push_back({cl3DDkShadow, cl3DLight});
    TRect ringBox = r;
    for (const Ring& ring : rings) {
        std::vector<TPoint> tl, br;
        if (flags & BF_TOP)
            for (int x = ringBox.Left; x < ringBox.Right; ++x)
                tl.push_back({x, ringBox.Top});
        if (flags & BF_LEFT)
            for (int y = ringBox.Top; y < ringBox.Bottom; ++y)
                tl.push_back({ringBox.Left, y});
        if (flags & BF_BOTTOM)
            for (int x = ringBox.Left; x < ringBox.Right; ++x)
                br.push_back({x, ringBox.Bottom - 1});
        if (flags & BF_RIGHT)
            for (int y = ringBox.Top; y < ringBox.Bottom; ++y)
                br.push_back({ringBox.Right - 1, y});
        const TColor saved = pen_->Color();
        const TPenMode mode = pen_->Mode();
        pen_->SetMode(TPenMode::pmCopy);
        pen_->SetColor(ring.topLeft);
        DrawLinePixels(tl);
        pen_->SetColor(ring.bottomRight);
        DrawLinePixels(br);
        pen_->SetColor(saved);
        pen_->SetMode(mode);
        ringBox = {ringBox.Left + 1, ringBox.Top + 1, ringBox.Right - 1, ringBox.Bottom - 1};
    }
}

void TCanvas::FloodFill(int x, int y, TColor color, TFloodFillStyle style)
{
    RequireDevice();
    if (image_ == nullptr || x < 0 || y < 0 || x >= image_->width() || y >= image_->height())
        return;
    const quint32 target = Rgb(color);
    auto matches = [&](int px, int py) {
        const quint32 c = image_->pixel(px, py) & 0xFFFFFF;
        return style == TFloodFillStyle::fsSurface ? c == target : c != target;
    };
    if (!matches(x, y))
        return;
    const int w = image_->width(), h = image_->height();
    std::vector<quint8> seen(size_t(w) * size_t(h), 0);
    std::vector<TPoint> stack{{x, y}};
    QPainterPath area;
    QRegion region;
    std::vector<QRect> runs;
    while (!stack.empty()) {
        const TPoint p = stack.back();
        stack.pop_back();
        if (seen[size_t(p.Y) * w + p.X] || !matches(p.X, p.Y))
            continue;
        int a = p.X, b = p.X;
        while (a > 0 && !seen[size_t(p.Y) * w + a - 1] && matches(a - 1, p.Y))
            --a;
        while (b + 1 < w && !seen[size_t(p.Y) * w + b + 1] && matches(b + 1, p.Y))
            ++b;
        for (int i = a; i <= b; ++i) {
            seen[size_t(p.Y) * w + i] = 1;
            if (p.Y > 0 && !seen[size_t(p.Y - 1) * w + i])
                stack.push_back({i, p.Y - 1});
            if (p.Y + 1 < h && !seen[size_t(p.Y + 1) * w + i])
                stack.push_back({i, p.Y + 1});
        }
        runs.emplace_back(a, p.Y, b - a + 1, 1);
    }
    for (const QRect& run : runs)
        area.addRect(run);
    const TFillMode mode = fillMode_;
    fillMode_ = TFillMode::WINDING;
    FillShape(area);
    fillMode_ = mode;
}

void TCanvas::BeginPath()
{
    path_ = QPainterPath();
    pathOpen_ = true;
}

void TCanvas::EndPath()
{
    pathOpen_ = false;
}

void TCanvas::FillPath()
{
    RequireDevice();
    FillShape(path_);
    path_ = QPainterPath();
}

void TCanvas::StrokePath()
{
    RequireDevice();
    dashOffset_ = 0;
    StrokeShape(path_, false);
    path_ = QPainterPath();
}

void TCanvas::StrokeAndFillPath()
{
    RequireDevice();
    FillShape(path_);
    dashOffset_ = 0;
    StrokeShape(path_, true);
    path_ = QPainterPath();
}

void TCanvas::SelectClipPath()
{
    QPainterPath pixels = path_;
    SetClipRegion(QRegion(pixels.toFillPolygon().toPolygon(),
                          fillMode_ == TFillMode::WINDING ? Qt::WindingFill : Qt::OddEvenFill));
    path_ = QPainterPath();
}

namespace {

// A clip box kept to coordinates a region can hold.
QRegion ClipBox(const TRect& r)
{
    constexpr int lim = 1 << 28;
    const int l = std::clamp(r.Left, -lim, lim), t = std::clamp(r.Top, -lim, lim);
    const int rr = std::clamp(r.Right, -lim, lim), b = std::clamp(r.Bottom, -lim, lim);
    return QRegion(l, t, std::max(0, rr - l), std::max(0, b - t));
}

} // namespace

void TCanvas::SetClipRect(const TRect& r)
{
    SetClipRegion(ClipBox(r));
}

void TCanvas::IntersectClipRect(const TRect& r)
{
    const QRegion box = ClipBox(r);
    SetClipRegion(hasClip_ ? clip_.intersected(box) : box);
}

void TCanvas::SetClipRegion(const QRegion& region)
{
    clip_ = region;
    hasClip_ = true;
}

void TCanvas::ResetClip()
{
    clip_ = QRegion();
    hasClip_ = false;
}

TColor TCanvas::Pixel(int x, int y) const
{
    RequireDevice();
    if (image_ == nullptr || x < 0 || y < 0 || x >= image_->width() || y >= image_->height())
        return clNone;
    return RgbToColor(image_->pixel(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    RequireDevice();
    if (image_ != nullptr) {
        if (x >= 0 && y >= 0 && x < image_->width() && y < image_->height()
            && (!hasClip_ || clip_.contains(QPoint(x, y))))
            image_->setPixel(x, y, ColorToRgb(color));
        return;
    }
    QPainter& p = Painter();
    p.save();
    ApplyClip(p);
    p.fillRect(QRect(x, y, 1, 1), ColorToQColor(color));
    p.restore();
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic)
{
    RequireDevice();
    if (graphic == nullptr || graphic->Empty())
        return;
    graphic->Draw(*this, Bounds(x, y, graphic->Width(), graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic* graphic)
{
    RequireDevice();
    if (graphic == nullptr || graphic->Empty())
        return;
    graphic->Draw(*this, r);
}

void TCanvas::BitBlt(int x, int y, const QImage& source, const TRect& sourceRect, TCopyMode rop)
{
    StretchBlt(Bounds(x, y, sourceRect.Width(), sourceRect.Height()), source, sourceRect, rop);
}

void TCanvas::StretchBlt(const TRect& dest, const QImage& source, const TRect& sourceRect, TCopyMode rop)
{
    RequireDevice();
    if (dest.Right == dest.Left || dest.Bottom == dest.Top)
        return;
    const TRect box{std::min(dest.Left, dest.Right), std::min(dest.Top, dest.Bottom), std::max(dest.Left, dest.Right),
                    std::max(dest.Top, dest.Bottom)};
    // Only the part of the box a device can show is computed, so a picture
    // stretched far beyond the page costs no more than the page.
    TRect visible = box;
    if (image_ != nullptr) {
        visible = {std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, image_->width()),
                   std::min(box.Bottom, image_->height())};
        // Nor is what the clip keeps out: a repaint of part of a window
        // costs that part.
        if (hasClip_) {
            const QRect kept = clip_.boundingRect();
            visible = {std::max(visible.Left, kept.left()), std::max(visible.Top, kept.top()),
                       std::min(visible.Right, kept.right() + 1), std::min(visible.Bottom, kept.bottom() + 1)};
        }
    }
    if (visible.IsEmpty())
        return;
    const qint64 boxWidth = qint64(box.Right) - box.Left, boxHeight = qint64(box.Bottom) - box.Top;
    const bool reduced = image_ == nullptr && boxWidth * boxHeight > kMaxComposedPixels;
    if (reduced) {
        const double f = std::sqrt(double(kMaxComposedPixels) / (double(boxWidth) * double(boxHeight)));
        visible = Rect(0, 0, std::max(1, int(double(boxWidth) * f)), std::max(1, int(double(boxHeight) * f)));
    }
    QImage src;
    const QRect sourceBox =
        QRect(std::min(sourceRect.Left, sourceRect.Right), std::min(sourceRect.Top, sourceRect.Bottom),
              std::abs(sourceRect.Width()), std::abs(sourceRect.Height()))
            .intersected(source.rect());
    const bool mirrorX = (dest.Right < dest.Left) != (sourceRect.Right < sourceRect.Left);
    const bool mirrorY = (dest.Bottom < dest.Top) != (sourceRect.Bottom < sourceRect.Top);
    const qint64 ox = reduced ? 0 : qint64(visible.Left) - box.Left;
    const qint64 oy = reduced ? 0 : qint64(visible.Top) - box.Top;
    if (!reduced && !mirrorX && !mirrorY && boxWidth == sourceBox.width() && boxHeight == sourceBox.height()) {
        // Pixel for pixel: only the part in view is taken, as it is. A
        // designer draws every dialog control this way on each repaint.
        src = source.copy(QRect(sourceBox.left() + int(ox), sourceBox.top() + int(oy), visible.Width(), visible.Height()))
                  .convertToFormat(QImage::Format_RGB32);
    } else if (!source.isNull() && !sourceBox.isEmpty()) {
        // The whole picture is not copied: a decode shared by every copy of a
        // picture is drawn from where it lies.
        const QImage part =
            (sourceBox == source.rect() ? source : source.copy(sourceBox)).convertToFormat(QImage::Format_RGB32);
        const qint64 bw = reduced ? visible.Width() : boxWidth;
        const qint64 bh = reduced ? visible.Height() : boxHeight;
        const bool shrinkMono = stretchMode_ == TStretchMode::BLACKONWHITE && source.depth() == 1
            && (bw < part.width() || bh < part.height());
        if (shrinkMono) {
            // Shrinking a 1-bit image keeps a black pixel wherever any source pixel was black.
            QImage whole(bw, bh, QImage::Format_RGB32);
            whole.fill(0xFFFFFFFF);
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x)
                    if ((part.pixel(x, y) & 0xFFFFFF) == 0)
                        whole.setPixel(int(qint64(x) * bw / part.width()), int(qint64(y) * bh / part.height()),
                                       0xFF000000u);
            src = whole.mirrored(mirrorX, mirrorY).copy(ox, oy, visible.Width(), visible.Height());
        } else if (stretchMode_ == TStretchMode::HALFTONE && qint64(bw) * bh <= kMaxComposedPixels) {
            src = part.scaled(bw, bh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .mirrored(mirrorX, mirrorY)
                      .copy(ox, oy, visible.Width(), visible.Height());
        } else {
            // Each device pixel takes the source pixel under its centre.
            src = QImage(visible.Width(), visible.Height(), QImage::Format_RGB32);
            for (int y = 0; y < visible.Height(); ++y) {
                const int by = oy + y;
                int sy = int((qint64(by) * 2 + 1) * part.height() / (qint64(bh) * 2));
                if (mirrorY)
                    sy = part.height() - 1 - sy;
                const auto* in = reinterpret_cast<const quint32*>(part.constScanLine(sy));
                auto* line = reinterpret_cast<quint32*>(src.scanLine(y));
                for (int x = 0; x < visible.Width(); ++x) {
                    int sx = int((qint64(ox + x) * 2 + 1) * part.width() / (qint64(bw) * 2));
                    if (mirrorX)
                        sx = part.width() - 1 - sx;
                    line[x] = in[sx];
                }
            }
        }
    }
    if (reduced)
        ComposeRop(visible, src, rop, &box);
    else
        ComposeRop(visible, src, rop);
}

// Combines source, brush and destination pixels by a raster operation. A
// device without pixels receives the result composed over white.
void TCanvas::ComposeRop(const TRect& dest, const QImage& source, TCopyMode rop, const TRect* stretchTo)
{
    const quint32 brush = Rgb(brush_->Color());
    const std::array<quint8, 8> hatch = HatchPattern(brush_->Style());
    const bool hatched = brush_->Style() >= TBrushStyle::bsHorizontal;
    auto pattern = [&](int x, int y) -> quint32 {
        if (!hatched)
            return brush;
        return (hatch[size_t(y & 7)] & (0x80 >> (x & 7))) ? brush : Rgb(bkColor_);
    };
    auto sourceAt = [&](int x, int y) -> quint32 {
        if (source.isNull())
            return 0;
        return reinterpret_cast<const quint32*>(source.constScanLine(y - dest.Top))[x - dest.Left] & 0xFFFFFF;
    };
    if (image_ != nullptr) {
        TRaster raster(*image_, clip_, hasClip_);
        if (rop == cmSrcCopy && !source.isNull()) {
            for (int y = dest.Top; y < dest.Bottom; ++y)
                raster.CopySpan(y, dest.Left, dest.Right,
                                reinterpret_cast<const quint32*>(source.constScanLine(y - dest.Top)) - dest.Left);
            return;
        }
        // The masks a designer lays over every band at each repaint are
        // combined with the operation fixed, so the one rule folds to the
        // few bit operations it stands for.
        const auto compose = [&](auto code) {
            for (int y = dest.Top; y < dest.Bottom; ++y) {
                const quint32* from =
                    source.isNull() ? nullptr : reinterpret_cast<const quint32*>(source.constScanLine(y - dest.Top));
                raster.Span(y, dest.Left, dest.Right, [&](int x, int yy, quint32 d) {
                    return Rop3Bits(code(), d, from != nullptr ? from[x - dest.Left] & 0xFFFFFF : 0, pattern(x, yy));
                });
            }
        };
        const auto fixed = [&]<TCopyMode Op>() { compose([] { return Rop3Code(Op); }); };
        switch (Rop3Code(rop)) {
        case Rop3Code(cmSrcAnd): fixed.operator()<cmSrcAnd>(); break;
        case Rop3Code(cmSrcPaint): fixed.operator()<cmSrcPaint>(); break;
        case Rop3Code(cmSrcInvert): fixed.operator()<cmSrcInvert>(); break;
        default: compose([rop] { return Rop3Code(rop); }); break;
        }
        return;
    }
    QImage composed(dest.Width(), dest.Height(), QImage::Format_RGB32);
    for (int y = dest.Top; y < dest.Bottom; ++y) {
        auto* line = reinterpret_cast<quint32*>(composed.scanLine(y - dest.Top));
        for (int x = dest.Left; x < dest.Right; ++x)
            line[x - dest.Left] = 0xFF000000u | (ApplyRop3(rop, 0xFFFFFF, sourceAt(x, y), pattern(x, y)) & 0xFFFFFF);
    }
    QPainter& p = Painter();
    p.save();
    ApplyClip(p);
    if (stretchTo != nullptr)
        p.drawImage(QRect(stretchTo->Left, stretchTo->Top, stretchTo->Width(), stretchTo->Height()), composed);
    else
        p.drawImage(QPoint(dest.Left, dest.Top), composed);
    p.restore();
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    RequireDevice();
    source.RequireDevice();
    if (source.image_ == nullptr)
        return;
    const QImage copy = *source.image_;
    StretchBlt(dest, copy, sourceRect, copyMode_);
}

void TCanvas::DrawTransparent(const TRect& dest, const QImage& source, TColor transparentColor)
{
    RequireDevice();
    if (source.isNull())
        return;
    const quint32 key = Rgb(transparentColor);
    QImage masked = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            line[x] = (line[x] & 0xFFFFFF) == key ? 0u : (line[x] | 0xFF000000u);
    }
    DrawAlpha(dest, masked);
}

void TCanvas::DrawAlpha(const TRect& dest, const QImage& source)
{
    RequireDevice();
    if (source.isNull() || dest.IsEmpty())
        return;
    QPainter& p = Painter();
    p.save();
    ApplyClip(p);
    p.setRenderHint(QPainter::SmoothPixmapTransform, stretchMode_ == TStretchMode::HALFTONE);
    p.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), source);
    p.restore();
}

// ---------------------------------------------------------------------------
// Text

TPoint TCanvas::TextExtent(const QString& text) const
{
    const auto sized = SizedFont(*font_);
    return {int(sized->TextWidth(text, charExtra_)), sized->Height()};
}

void TCanvas::GetTextExtentExPoint(const QString& text, std::vector<int>& extents) const
{
    const auto sized = SizedFont(*font_);
    extents.resize(size_t(text.size()));
    if (text.isEmpty())
        return;
    sized->Advances(text, charExtra_, extents.data());
    int sum = 0;
    for (int& e : extents) {
        sum += e;
        e = sum;
    }
}

int TCanvas::GetCharAdvances(const QString& text, std::vector<int>& advances) const
{
    const auto sized = SizedFont(*font_);
    advances.resize(size_t(text.size()));
    if (text.isEmpty())
        return 0;
    return int(sized->Advances(text, charExtra_, advances.data()));
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    ExtTextOut(x, y, 0, nullptr, text);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const QString& text)
{
    quint32 options = ETO_CLIPPED;
    if (bkMode_ == TBackgroundMode::bmOpaque && brush_->Style() != TBrushStyle::bsClear)
        options |= ETO_OPAQUE;
    const TColor bk = bkColor_;
    bkColor_ = brush_->Color();
    ExtTextOut(x, y, options, &r, text);
    bkColor_ = bk;
}

bool NeedsReordering(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFE)
            || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
            || u == 0xD802 || u == 0xD803 || u == 0xD83A || u == 0xD83B)
            return true;
    }
    return false;
}

namespace {

// One character of a line where it is drawn: the index of its first code
// unit, the code point (mirrored in a right-to-left run), its left edge from
// the line's left end and its advance.
struct TVisualChar {
    qsizetype At;
    char32_t Code;
    qint64 X;
    int Step;
};

// The characters in the order they appear from left to right: by the
// Unicode bidirectional algorithm when the line needs it, with a
// right-to-left paragraph level for right-to-left reading, so right-to-left
// scripts run from the right and left-to-right runs keep their order.
void VisualOrder(const QString& text, const std::vector<int>& advances, bool rtl, std::vector<TVisualChar>& out)
{
    const qsizetype n = text.size();
    out.clear();
    out.reserve(size_t(n));
    auto codeAt = [&](qsizetype i, qsizetype& units) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            units = 2;
            return QChar::surrogateToUcs4(u, text[i + 1].unicode());
        }
        units = 1;
        return char32_t(u);
    };
    qint64 pen = 0;
    auto place = [&](qsizetype i, char32_t code, qsizetype units) {
        const int step = advances[size_t(i)] + (units == 2 ? advances[size_t(i + 1)] : 0);
        out.push_back({i, code, pen, step});
        pen += step;
    };
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = (rtl || NeedsReordering(text)) && n <= INT32_MAX ? ubidi_open() : nullptr;
    std::vector<int32_t> map;
    if (bidi != nullptr) {
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.utf16()), int32_t(n), rtl ? UBIDI_RTL : UBIDI_DEFAULT_LTR,
                      nullptr, &status);
        map.resize(size_t(n));
        if (U_SUCCESS(status))
            ubidi_getVisualMap(bidi, map.data(), &status);
    }
    if (bidi == nullptr || U_FAILURE(status)) {
        for (qsizetype i = 0, units = 1; i < n; i += units)
            place(i, codeAt(i, units), units);
    } else {
        // A right-to-left run lists a surrogate pair low half first: the
        // pair is placed where either half comes first.
        std::vector<bool> placed(size_t(n), false);
        for (const int32_t logical : map) {
            qsizetype i = logical;
            if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
                --i;
            if (placed[size_t(i)])
                continue;
            placed[size_t(i)] = true;
            qsizetype units = 1;
            char32_t code = codeAt(i, units);
            if (ubidi_getLevelAt(bidi, int32_t(i)) & 1)
                code = char32_t(u_charMirror(UChar32(code)));
            place(i, code, units);
        }
    }
    if (bidi != nullptr)
        ubidi_close(bidi);
}

// Fills a glyph outline by pixel centres (see glyphfill::Fill), with
// scratch space kept per thread.
template <class SpanFn>
void FillGlyph(const QPainterPath& outline, const QTransform& toDevice, const QRect& bounds, SpanFn&& span)
{
    thread_local glyphfill::TScratch scratch;
    glyphfill::Fill(outline, toDevice, bounds, scratch, span);
}

// The pixels of glyphs drawn on bitmaps before, by sized font, face, glyph
// and the exact place (the offset of a glyph placed without turning or
// scaling, bit for bit): the fill depends on nothing else, so drawing them
// again sets the same pixels. Pages of one layout put their headings, and
// many of their values, at the same places. The pixels are kept unclipped;
// the caller clips them as it clips a fill.
class TPlacedGlyphs {
public:
    struct TSpan {
        int Y, X0, X1;
    };

    // The spans of the glyph at (dx, dy), made by fill(out) when not yet
    // kept; span(y, x0, x1) gets each.
    template <class FillFn, class SpanFn>
    void Draw(quint64 font, int face, quint32 glyph, double dx, double dy, FillFn&& fill, SpanFn&& span)
    {
        const TKey key{font, std::bit_cast<quint64>(dx), std::bit_cast<quint64>(dy), glyph, face};
        std::unique_lock guard(mutex_);
        auto it = places_.find(key);
        if (it == places_.end()) {
            guard.unlock();
            thread_local std::vector<TSpan> made;
            made.clear();
            fill(made);
            guard.lock();
            if (spans_.size() + made.size() > kMaxSpans || places_.size() >= kMaxPlaces) {
                places_.clear();
                spans_.clear();
            }
            it = places_.try_emplace(key, TEntry{quint32(spans_.size()), quint32(made.size())}).first;
            if (it->second.First == spans_.size() && it->second.Count == made.size())
                spans_.insert(spans_.end(), made.begin(), made.end());
            guard.unlock();
            for (const TSpan& s : made)
                span(s.Y, s.X0, s.X1);
            return;
        }
        // Drawn under the lock: span only sets pixels.
        const TSpan* kept = spans_.data() + it->second.First;
        for (quint32 i = 0; i < it->second.Count; ++i)
            span(kept[i].Y, kept[i].X0, kept[i].X1);
    }

private:
    // About 12 MB of spans; past it the cache starts again.
    static constexpr size_t kMaxSpans = 1 << 20;
    static constexpr size_t kMaxPlaces = 1 << 18;
    struct TKey {
        quint64 Font, X, Y;
        quint32 Glyph;
        int Face;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        size_t operator()(const TKey& k) const
        {
            quint64 h = k.Font * 0x9E3779B97F4A7C15ull;
            h ^= k.X + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
            h ^= k.Y + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2);
            h ^= (quint64(k.Glyph) << 8 | quint64(quint32(k.Face))) + (h << 6) + (h >> 2);
            return size_t(h);
        }
    };
    struct TEntry {
        quint32 First, Count;
    };
    std::mutex mutex_;
    std::unordered_map<TKey, TEntry, THash> places_;
    std::vector<TSpan> spans_;
};

TPlacedGlyphs& PlacedGlyphs()
{
    static TPlacedGlyphs cache;
    return cache;
}

// Whether a font's glyphs are small enough to keep their pixels for the
// next text that places them alike: drawn unclipped, a glyph costs as much
// as its whole extent, which a damaged size or width can make enormous.
bool KeepsGlyphPixels(const TSizedFont& sized)
{
    constexpr int kLargest = 512; // pixels to the em, and average width
    return sized.Em() <= kLargest && sized.AverageCharWidth() <= kLargest;
}

// Faces without a style of their own are slanted and thickened alike on
// every device (the PDF export writes the same slant and stroke).
constexpr double kSyntheticSlant = 0.3333;

double SyntheticBoldWidth(int em)
{
    return std::max(1.0, em / 35.0);
}

// On pixels the one-pixel width of small text is drawn by repeating the
// glyph one pixel further along the line, which keeps the gaps between its
// horizontal strokes open. A wider one is stroked as on every other device,
// so the horizontal strokes of a large or scaled text thicken with its
// vertical ones.
bool OverstrikesBold(double width)
{
    return width <= 1.0;
}

// The band a synthetic bold adds around a glyph outline: the outline
// stroked at the bold width.
QPainterPath BoldBand(const QPainterPath& outline, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(outline);
}

// Whether what a text draws lies inside the clip region on the painter's
// device, so that drawing it without the clip changes no pixel. inkOf
// unites the boxes of everything drawn, in the text's own coordinates
// (mapped by toCanvas), or answers false when it cannot tell. Rasterising
// may ink a pixel or two beyond an outline; a printer keeps the outlines
// themselves. A clip of more than one box and a painter that scales are
// not worth the check.
template <class InkFn>
bool InkInside(const QPainter& painter, const QRegion& clip, const QTransform& toCanvas, InkFn&& inkOf)
{
    if (clip.rectCount() != 1 || painter.worldTransform().type() > QTransform::TxTranslate)
        return false;
    QRectF ink;
    if (!inkOf(ink))
        return false;
    if (ink.isEmpty())
        return true;
    const QPaintDevice* device = painter.device();
    const double margin = device != nullptr && device->devType() == QInternal::Printer ? 0.5 : 2;
    const QRectF onCanvas = toCanvas.mapRect(ink).adjusted(-margin, -margin, margin, margin);
    return clip.boundingRect().contains(onCanvas.toAlignedRect());
}

} // namespace

TRect TCanvas::VisibleRect() const
{
    QRectF box(-1e9, -1e9, 2e9, 2e9);
    if (kind_ == TCanvasKind::ckMetafile) {
        // A recording keeps what lies beyond its stand-in pixels.
    } else if (image_ != nullptr) {
        box = QRectF(image_->rect());
    } else if (externalPainter_ != nullptr && externalPainter_->device() != nullptr) {
        const QSize device = PainterDeviceSize();
        bool invertible = false;
        const QTransform toLogical = externalPainter_->combinedTransform().inverted(&invertible);
        if (device.width() > 0 && device.height() > 0 && invertible)
            box = toLogical.mapRect(QRectF(0, 0, device.width(), device.height()));
        if (externalPainter_->hasClipping())
            box &= externalPainter_->clipBoundingRect();
    }
    if (hasClip_)
        box &= QRectF(clip_.boundingRect());
    if (box.isEmpty())
        return {};
    const auto edge = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    return {edge(std::floor(box.left())), edge(std::floor(box.top())), edge(std::ceil(box.right())),
            edge(std::ceil(box.bottom()))};
}

void TCanvas::ExtTextOut(int x, int y, quint32 options, const TRect* rect, const QString& text,
                         std::span<const int> advances)
{
    RequireDevice();
    const auto sized = SizedFont(*font_);
    const qsizetype n = text.size();
    std::vector<int> adv(size_t(n), 0);
    if (n > 0) {
        if (advances.size() >= size_t(n))
            std::copy_n(advances.begin(), n, adv.begin());
        else
            sized->Advances(text, charExtra_, adv.data());
    }
    qint64 total = 0;
    for (int a : adv)
        total += a;
    if (textAlign_ & TA_UPDATECP) {
        x = penPos_.X;
        y = penPos_.Y;
    }
    const double angle = font_->Escapement() / 10.0;
    // Reference point to the left end of the base line.
    double dx = 0;
    const quint32 h = textAlign_ & TA_CENTER;
    if (h == TA_CENTER)
        dx = -double(total) / 2.0;
    else if (h == TA_RIGHT)
        dx = -double(total);
    double dy = sized->Ascent();
    const quint32 v = textAlign_ & TA_BASELINE;
    if (v == TA_BASELINE)
        dy = 0;
    else if (v == TA_BOTTOM)
        dy = -sized->Descent();

    QTransform t;
    t.translate(x, y);
    t.rotate(-angle);
    t.translate(dx, dy);

    const QRegion savedClip = clip_;
    const bool savedHasClip = hasClip_;
    if ((options & ETO_CLIPPED) && rect != nullptr)
        IntersectClipRect(*rect);

    // Only the characters that can reach the visible box are looked up and
    // drawn: a line far longer than its box costs what is seen.
    const int em = sized->Em();
    const TRect visible = VisibleRect();
    const QRectF seen = t.inverted().mapRect(
        QRectF(visible.Left, visible.Top, double(visible.Width()), double(visible.Height())));
    const double reach = 2.0 * em; // slant, overhang and synthetic bold beyond the advance
    const bool lineSeen = !visible.IsEmpty() && seen.bottom() >= -sized->Ascent() - reach
        && seen.top() <= sized->Descent() + reach;
    struct TGlyph {
        int Face;
        quint32 Index;
        double X;
        char32_t Code;
    };
    std::vector<TGlyph> glyphs;
    if (lineSeen) {
        std::vector<TVisualChar> chars;
        VisualOrder(text, adv, (options & ETO_RTLREADING) != 0, chars);
        for (const TVisualChar& c : chars) {
            if (c.Code < 0x20 || IsDefaultIgnorable(c.Code) || double(c.X + c.Step) + reach < seen.left()
                || double(c.X) - reach > seen.right())
                continue;
            const TSizedFont::TCharGlyph g = sized->CharGlyph(c.Code);
            glyphs.push_back({g.Face, g.Glyph, double(c.X), c.Code});
        }
    }
    QPainterPath cell;
    if (bkMode_ == TBackgroundMode::bmOpaque && !(options & ETO_OPAQUE) && total > 0)
        cell.addRect(QRectF(0, -sized->Ascent(), double(total), sized->Height()));
    const QTransform slant(1, 0, -kSyntheticSlant, 1, 0, 0);
    const double boldWidth = SyntheticBoldWidth(em);

    const quint32 fore = Rgb(font_->Color());
    const quint32 back = Rgb(bkColor_);
    if (image_ != nullptr) {
        TRaster raster(*image_, clip_, hasClip_);
        const QRect bounds =
            QRect(visible.Left, visible.Top, visible.Width(), visible.Height()).intersected(image_->rect());
        const auto ink = [&](int yy, int a, int b) { raster.Span(yy, a, b, [&](int, int, quint32) { return fore; }); };
        if ((options & ETO_OPAQUE) && rect != nullptr && !rect->IsEmpty())
            for (int yy = rect->Top; yy < rect->Bottom; ++yy)
                raster.Span(yy, rect->Left, rect->Right, [&](int, int, quint32) { return back; });
        if (!cell.isEmpty())
            ScanFill(t.map(cell), Qt::WindingFill, 0, image_->height(),
                     [&](int yy, int a, int b) { raster.Span(yy, a, b, [&](int, int, quint32) { return back; }); });
        const bool overstrike = OverstrikesBold(boldWidth);
        // Kept glyphs are drawn unclipped: the raster clips to the clip
        // region within the picture, which lies inside bounds. Only glyphs
        // of a sensible size are kept: an unclipped glyph of a huge or very
        // wide font would be scanned over every line and column it spans.
        const QRect everywhere(QPoint(-(1 << 30), -(1 << 30)), QPoint(1 << 30, 1 << 30));
        const bool keepPixels = KeepsGlyphPixels(*sized);
        for (const TGlyph& g : glyphs) {
            QPainterPath outline;
            QPainterPath band;
            bool made = false;
            const bool bold = sized->SyntheticBold(g.Face);
            const auto shape = [&]() -> const QPainterPath& {
                if (!made) {
                    made = true;
                    outline = sized->GlyphPath(g.Face, g.Index);
                    if (!outline.isEmpty() && sized->SyntheticItalic(g.Face))
                        outline = slant.map(outline);
                    if (!outline.isEmpty() && bold && !overstrike)
                        band = BoldBand(outline, boldWidth);
                }
                return outline;
            };
            // The band is filled apart from the outline: joined into one
            // path, their windings could cancel out.
            const auto fill = [&](const QTransform& place, const QRect& within, auto&& span) {
                if (shape().isEmpty())
                    return;
                FillGlyph(outline, place, within, span);
                if (!band.isEmpty())
                    FillGlyph(band, place, within, span);
            };
            const int copies = bold && overstrike ? 1 : 0;
            for (int k = 0; k <= copies; ++k) {
                const QTransform place = QTransform::fromTranslate(g.X + k, 0) * t;
                if (place.type() > QTransform::TxTranslate || !keepPixels) {
                    fill(place, bounds, ink);
                    continue;
                }
                PlacedGlyphs().Draw(
                    sized->Serial(), g.Face, g.Index, place.dx(), place.dy(),
                    [&](std::vector<TPlacedGlyphs::TSpan>& out) {
                        fill(place, everywhere, [&](int yy, int a, int b) { out.push_back({yy, a, b}); });
                    },
                    ink);
            }
        }
        QPainterPath lines;
        if (font_->Style() & fsUnderline)
            lines.addRect(QRectF(0, sized->UnderlinePosition(), double(total), sized->UnderlineThickness()));
        if (font_->Style() & fsStrikeOut)
            lines.addRect(QRectF(0, -sized->StrikeoutPosition(), double(total), sized->StrikeoutSize()));
        if (!lines.isEmpty())
            ScanFill(t.map(lines), Qt::WindingFill, 0, image_->height(), ink);
    } else {
        // Devices without pixels get real glyph runs, so text stays text.
        QPainter& p = Painter();
        p.save();
        // The clip costs the device a state change and a path per text: it
        // is set only when something drawn may reach beyond it.
        if (hasClip_ && !InkInside(p, clip_, t, [&](QRectF& ink) {
                if ((options & ETO_OPAQUE) && rect != nullptr && !rect->IsEmpty())
                    return false;
                for (const TGlyph& g : glyphs) {
                    QRectF box = sized->CharBounds(g.Code, {g.Face, g.Index});
                    if (box.isEmpty())
                        continue;
                    if (sized->SyntheticItalic(g.Face))
                        box = slant.mapRect(box);
                    if (sized->SyntheticBold(g.Face))
                        box.adjust(-boldWidth, -boldWidth, boldWidth, boldWidth);
                    ink |= box.translated(g.X, 0);
                }
                if (!cell.isEmpty())
                    ink |= cell.boundingRect();
                if (font_->Style() & fsUnderline)
                    ink |= QRectF(0, sized->UnderlinePosition(), double(total), sized->UnderlineThickness());
                if (font_->Style() & fsStrikeOut)
                    ink |= QRectF(0, -sized->StrikeoutPosition(), double(total), sized->StrikeoutSize());
                return true;
            }))
            ApplyClip(p);
        if ((options & ETO_OPAQUE) && rect != nullptr && !rect->IsEmpty())
            p.fillRect(QRect(rect->Left, rect->Top, rect->Width(), rect->Height()), ColorToQColor(bkColor_));
        p.setTransform(t, true);
        if (!cell.isEmpty())
            p.fillPath(cell, ColorToQColor(bkColor_));
        const QColor inkColor = ColorToQColor(font_->Color());
        p.setPen(inkColor);
        // A window, pixmap or picture in memory has pixels; a printer or a
        // recording keeps outlines, which a stroke thickens exactly.
        const QPaintDevice* target = p.device();
        const bool onPixels = target != nullptr && (target->devType() == QInternal::Widget ||
                                                    target->devType() == QInternal::Pixmap ||
                                                    target->devType() == QInternal::Image);
        const bool overstrike = onPixels && OverstrikesBold(boldWidth);
        for (int fi = 0; fi < sized->FaceCount(); ++fi) {
            QList<quint32> indexes;
            QList<QPointF> positions;
            indexes.reserve(qsizetype(glyphs.size()));
            positions.reserve(qsizetype(glyphs.size()));
            QPainterPath outlines;
            const bool bold = sized->SyntheticBold(fi);
            for (const TGlyph& g : glyphs) {
                if (g.Face == fi) {
                    indexes.append(g.Index);
                    positions.append(QPointF(g.X, 0));
                    if (bold && !overstrike)
                        outlines.addPath(sized->GlyphPath(fi, g.Index).translated(g.X, 0));
                }
            }
            if (indexes.isEmpty())
                continue;
            // Only a slant changes the painter for one face.
            const bool slanted = sized->SyntheticItalic(fi);
            if (slanted) {
                p.save();
                p.setTransform(slant, true);
            }
            QGlyphRun run;
            run.setRawFont(sized->DeviceFont(fi));
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            p.drawGlyphRun(QPointF(0, 0), run);
            if (bold && overstrike) {
                // As on a bitmap: the run again one pixel further along.
                p.drawGlyphRun(QPointF(1, 0), run);
            } else if (bold) {
                p.strokePath(outlines, QPen(inkColor, boldWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            }
            if (slanted)
                p.restore();
        }
        if (font_->Style() & fsUnderline)
            p.fillRect(QRectF(0, sized->UnderlinePosition(), double(total), sized->UnderlineThickness()), inkColor);
        if (font_->Style() & fsStrikeOut)
            p.fillRect(QRectF(0, -sized->StrikeoutPosition(), double(total), sized->StrikeoutSize()), inkColor);
        p.restore();
    }
    clip_ = savedClip;
    hasClip_ = savedHasClip;
    if (textAlign_ & TA_UPDATECP) {
        const double rad = angle * kPi / 180.0;
        penPos_ = {x + int(std::lround(double(total) * std::cos(rad))),
                   y - int(std::lround(double(total) * std::sin(rad)))};
    }
}

int TCanvas::DrawText(const QString& text, TRect& r, quint32 flags)
{
    const auto sized = SizedFont(*font_);
    const int lineHeight = sized->Height();
    QString source = text;
    if (!(flags & DT_NOPREFIX)) {
        QString stripped;
        for (qsizetype i = 0; i < source.size(); ++i) {
            if (source[i] == QLatin1Char('&') && i + 1 < source.size())
                ++i;
            stripped += source[i];
        }
        source = stripped;
    }
    if (flags & DT_EXPANDTABS)
        source.replace(QLatin1Char('\t'), QStringLiteral("        "));
    // Lines: break at line ends unless single-line, then at blanks that keep
    // the line inside the box with word break.
    QStringList lines;
    const QStringList paragraphs = (flags & DT_SINGLELINE)
        ? QStringList{QString(source)
                          .replace(QLatin1String("\r\n"), QLatin1String(" "))
                          .replace(QLatin1Char('\n'), QLatin1Char(' '))}
        : source.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const int width = r.Width();
    for (const QString& para : paragraphs) {
        if (!(flags & DT_WORDBREAK) || (flags & DT_SINGLELINE)) {
            lines.append(para);
            continue;
        }
        QString line;
        qsizetype i = 0;
        while (i <= para.size()) {
            qsizetype j = para.indexOf(QLatin1Char(' '), i);
            if (j < 0)
                j = para.size();
            const QString word = para.mid(i, j - i);
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && sized->TextWidth(candidate, charExtra_) > width) {
                lines.append(line);
                line = word;
            } else {
                line = candidate;
            }
            i = j + 1;
        }
        lines.append(line);
    }
    if (flags & DT_END_ELLIPSIS) {
        const QString ellipsis = QStringLiteral("...");
        for (QString& line : lines) {
            if (sized->TextWidth(line, charExtra_) <= width)
                continue;
            while (!line.isEmpty() && sized->TextWidth(line + ellipsis, charExtra_) > width)
                line.chop(1);
            line += ellipsis;
        }
    }
    const int height = int(lines.size()) * lineHeight;
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, int(sized->TextWidth(line, charExtra_)));
        r.Right = r.Left + widest;
        r.Bottom = r.Top + height;
        return height;
    }
    RequireDevice();
    int y = r.Top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = r.Top + (r.Height() - lineHeight) / 2;
        else if (flags & DT_BOTTOM)
            y = r.Bottom - lineHeight;
    }
    const quint32 align = textAlign_;
    textAlign_ = TA_LEFT | TA_TOP;
    for (const QString& line : lines) {
        const int w = int(sized->TextWidth(line, charExtra_));
        int x = r.Left;
        if (flags & DT_CENTER)
            x = r.Left + (r.Width() - w) / 2;
        else if (flags & DT_RIGHT)
            x = r.Right - w;
        const quint32 options = (flags & DT_NOCLIP) ? 0 : ETO_CLIPPED;
        const TBackgroundMode mode = bkMode_;
        ExtTextOut(x, y, options, &r, line);
        bkMode_ = mode;
        y += lineHeight;
    }
    textAlign_ = align;
    return height;
}

} // namespace platform
