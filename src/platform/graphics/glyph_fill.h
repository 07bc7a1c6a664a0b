#pragma once

// Filling glyph outlines on a bitmap by pixel centres, without antialiasing.
// Internal to the canvas; the header exists so tests can set it against a
// plain reference fill.

#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::glyphfill {

// A cubic curve by its four control points.
struct TBezier {
    double x1, y1, x2, y2, x3, y3, x4, y4;
};

// Cuts a cubic curve into straight pieces and appends their end points (not
// the start point), the way QPainterPath::toSubpathPolygons does: halving
// until the control points lie within half a pixel of the chord, nine
// halvings at most. The arithmetic is the same step for step, so the points
// are the same to the last bit.
inline void AddCurve(const TBezier& curve, std::vector<QPointF>& out)
{
    TBezier stack[10];
    int levels[10];
    stack[0] = curve;
    levels[0] = 9;
    int top = 0;
    while (top >= 0) {
        TBezier* b = &stack[top];
        const double y4y1 = b->y4 - b->y1;
        const double x4x1 = b->x4 - b->x1;
        double l = std::fabs(x4x1) + std::fabs(y4y1);
        double d;
        if (l > 1.) {
            d = std::fabs((x4x1) * (b->y1 - b->y2) - (y4y1) * (b->x1 - b->x2))
                + std::fabs((x4x1) * (b->y1 - b->y3) - (y4y1) * (b->x1 - b->x3));
        } else {
            d = std::fabs(b->x1 - b->x2) + std::fabs(b->y1 - b->y2) + std::fabs(b->x1 - b->x3)
                + std::fabs(b->y1 - b->y3);
            l = 1.;
        }
        if (d < 0.5 * l || levels[top] == 0) {
            out.emplace_back(b->x4, b->y4);
            --top;
        } else {
            // The first half goes on top; the second half stays in place.
            TBezier& first = stack[top + 1];
            TBezier& second = *b;
            double c = (b->x2 + b->x3) * .5;
            first.x2 = (b->x1 + b->x2) * .5;
            second.x3 = (b->x3 + b->x4) * .5;
            first.x1 = b->x1;
            second.x4 = b->x4;
            first.x3 = (first.x2 + c) * .5;
            second.x2 = (second.x3 + c) * .5;
            first.x4 = second.x1 = (first.x3 + second.x2) * .5;
            c = (b->y2 + b->y3) * .5;
            first.y2 = (b->y1 + b->y2) * .5;
            second.y3 = (b->y3 + b->y4) * .5;
            first.y1 = b->y1;
            second.y4 = b->y4;
            first.y3 = (first.y2 + c) * .5;
            second.y2 = (second.y3 + c) * .5;
            first.y4 = second.y1 = (first.y3 + second.y2) * .5;
            levels[top + 1] = --levels[top];
            ++top;
        }
    }
}

// Calls closed(points) for each subpath of path placed by toDevice, with
// the points QPainterPath::toSubpathPolygons(toDevice) gives for it; the
// points buffer is reused between calls. Subpaths of one point are left out.
template <class ClosedFn>
void ForEachPolygon(const QPainterPath& path, const QTransform& toDevice, std::vector<QPointF>& points,
                    ClosedFn&& closed)
{
    points.clear();
    // A placement that only moves is applied here, as the toolkit applies
    // it, without a call per point.
    const bool moves = toDevice.type() == QTransform::TxTranslate;
    const double dx = toDevice.dx(), dy = toDevice.dy();
    const auto map = [&](const QPainterPath::Element& e) {
        return moves ? QPointF(e.x + dx, e.y + dy) : toDevice.map(QPointF(e.x, e.y));
    };
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (points.size() > 1)
                closed(points);
            points.clear();
            points.push_back(map(e));
            break;
        case QPainterPath::LineToElement:
            points.push_back(map(e));
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= n || i == 0)
                return;
            const QPainterPath::Element& p = path.elementAt(i - 1);
            const QPainterPath::Element& c2 = path.elementAt(i + 1);
            const QPainterPath::Element& end = path.elementAt(i + 2);
            const QPointF a = map(p);
            const QPointF b = map(e);
            const QPointF c = map(c2);
            const QPointF d = map(end);
            AddCurve({a.x(), a.y(), b.x(), b.y(), c.x(), c.y(), d.x(), d.y()}, points);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement: break;
        }
    }
    if (points.size() > 1)
        closed(points);
}

// The lines first..last (exclusive) whose centre line + 0.5 lies in
// [lo, hi), held to [from, to); decided by the same comparisons a scan of
// every line makes.
inline bool CentresWithin(double lo, double hi, int from, int to, int& first, int& last)
{
    if (!(lo <= hi) || from >= to)
        return false;
    lo = std::max(lo, double(from) - 1);
    hi = std::min(hi, double(to) + 1);
    if (!(lo < hi))
        return false;
    // The smallest line whose centre reaches v.
    const auto reaching = [](double v) {
        int line = int(std::ceil(v - 0.5));
        while (line + 0.5 < v)
            ++line;
        while ((line - 1) + 0.5 >= v)
            --line;
        return line;
    };
    first = std::max(from, reaching(lo));
    last = std::min(to, reaching(hi));
    return first < last;
}

// A crossing far beyond any picture is held to a place still far beyond it,
// so that the pixel arithmetic stays within int whatever a file places
// where; the pictures' rasters clip long before. Not a number counts as far
// to the left.
inline double HeldFar(double v)
{
    constexpr double kFar = 1610612736.0; // 1.5 * 2^30
    return v >= -kFar ? (v <= kFar ? v : kFar) : -kFar;
}

// Scratch space reused between glyphs.
struct TScratch {
    struct Edge {
        double u0, v0, u1, v1;
    };
    struct Crossing {
        int line;
        double at;
        int dir;
        bool operator<(const Crossing& o) const
        {
            if (line != o.line)
                return line < o.line;
            if (at < o.at)
                return true;
            if (o.at < at)
                return false;
            return dir < o.dir;
        }
    };
    std::vector<QPointF> points;
    std::vector<Edge> rows, columns;
    std::vector<Crossing> crossings;
};

// Fills a glyph outline by pixel centres, without antialiasing, and with
// dropout control: where a stroke is too thin to cover a pixel centre, in a
// row or in a column, the pixel nearest its middle is set, so small text
// loses no stroke. The outline is placed by toDevice as it is cut into
// edges; only lines and columns of bounds are scanned, and each edge is met
// only on the lines it crosses. span(y, x0, x1) gets each run of pixels
// (x1 exclusive), possibly more than once and in any order.
template <class SpanFn>
void Fill(const QPainterPath& outline, const QTransform& toDevice, const QRect& bounds, TScratch& s, SpanFn&& span)
{
    // Edges as (u0, v0, u1, v1): u along the scan (y for rows, x for
    // columns), v across it.
    s.rows.clear();
    s.columns.clear();
    ForEachPolygon(outline, toDevice, s.points, [&](const std::vector<QPointF>& poly) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const QPointF a = poly[i];
            const QPointF b = poly[i + 1 < n ? i + 1 : 0];
            if (a.y() != b.y())
                s.rows.push_back({a.y(), a.x(), b.y(), b.x()});
            if (a.x() != b.x())
                s.columns.push_back({a.x(), a.y(), b.x(), b.y()});
        }
    });
    // Every crossing of a line centre by an edge, by line and then along
    // the line; each inside interval, by the non-zero rule, goes to
    // interval(line, from, to).
    const auto scan = [&](const std::vector<TScratch::Edge>& edges, int from, int to, auto&& interval) {
        s.crossings.clear();
        for (const TScratch::Edge& e : edges) {
            const bool forward = e.u0 < e.u1;
            int first = 0, last = 0;
            if (!CentresWithin(forward ? e.u0 : e.u1, forward ? e.u1 : e.u0, from, to, first, last))
                continue;
            for (int line = first; line < last; ++line) {
                const double centre = line + 0.5;
                s.crossings.push_back(
                    {line, HeldFar(e.v0 + (centre - e.u0) * (e.v1 - e.v0) / (e.u1 - e.u0)), forward ? 1 : -1});
            }
        }
        std::sort(s.crossings.begin(), s.crossings.end());
        const size_t count = s.crossings.size();
        int winding = 0;
        for (size_t k = 0; k + 1 < count; ++k) {
            const TScratch::Crossing& c = s.crossings[k];
            const TScratch::Crossing& next = s.crossings[k + 1];
            if (next.line != c.line) {
                winding = 0;
                continue;
            }
            winding += c.dir;
            if (winding != 0)
                interval(c.line, c.at, next.at);
        }
    };
    const auto centres = [](double from, double to) { return int(std::ceil(to - 0.5)) - int(std::ceil(from - 0.5)); };
    scan(s.rows, bounds.top(), bounds.bottom() + 1, [&](int y, double a, double b) {
        if (centres(a, b) > 0) {
            span(y, int(std::ceil(a - 0.5)), int(std::ceil(b - 0.5)));
        } else {
            const int x = int(std::floor((a + b) / 2));
            span(y, x, x + 1);
        }
    });
    // Columns: only strokes that fall between two row centres are missing.
    scan(s.columns, bounds.left(), bounds.right() + 1, [&](int x, double a, double b) {
        const int y = int(std::floor((a + b) / 2));
        if (centres(a, b) == 0 && y >= bounds.top() && y <= bounds.bottom())
            span(y, x, x + 1);
    });
}

} // namespace platform::glyphfill
