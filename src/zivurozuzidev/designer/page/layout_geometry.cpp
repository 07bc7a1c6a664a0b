#include "zivurozuzidev/designer/page/layout_geometry.h"

#include <QtMath>
#include <algorithm>
#include <bit>
#include <cmath>

namespace zivurozuzidev {

namespace {

// Multiples of step toward zero; steps below one pixel never reach here
// through RMBoundedGridStep, but a caller's own step is checked again.
double TruncToStep(double value, double step)
{
    if (!(step >= 1.0) || !std::isfinite(value))
        return value;
    return step * std::trunc(value / step);
}

int ToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::round(value), -1.0e9, 1.0e9));
}

} // namespace

double RMBoundedGridStep(double pixels, int zoomPercent, double limit)
{
    const double zoomed = pixels * std::max(zoomPercent, 1) / 100.0;
    const double top = std::max(limit, 1.0);
    if (std::isnan(zoomed) || zoomed < 1.0)
        return 1.0;
    return std::min(zoomed, top);
}

void RMRoundCoord(int& x, int& y, const TRMGridSteps& grid)
{
    if (!grid.Align)
        return;
    x = ToInt(TruncToStep(x, grid.X));
    y = ToInt(TruncToStep(y, grid.Y));
}

void RMRoundCoord(double& x, double& y, const TRMGridSteps& grid)
{
    if (!grid.Align)
        return;
    x = TruncToStep(x, grid.X);
    y = TruncToStep(y, grid.Y);
}

double RMSnapToGridLine(double x, double step)
{
    if (!(step >= 1.0) || !std::isfinite(x))
        return x;
    // Lines below as well as above the origin: an object dragged above the
    // page's top snaps to the line nearest to it too.
    const double lower = step * std::floor(x / step);
    const double upper = lower + step;
    return x > lower && x - lower > upper - x ? upper : lower;
}

bool RMGridDragDelta(int& dx, int& dy, const TRMGridSteps& grid)
{
    if (!grid.Align)
        return true;
    if (std::abs(dx) < grid.X && std::abs(dy) < grid.Y)
        return false;
    dx = ToInt(TruncToStep(dx, grid.X));
    dy = ToInt(TruncToStep(dy, grid.Y));
    return true;
}

bool RMAtHandle(int px, int py, int hx, int hy, int tolerance)
{
    return px >= hx - tolerance && px <= hx + tolerance + 1 && py >= hy - tolerance && py <= hy + tolerance + 1;
}

TRMCursorType RMHeldPart(int cursor, TRMCursorType held, int lastX, int lastY, const TRMBoundsF& b)
{
    const int left = ToInt(b.Left);
    const int top = ToInt(b.Top);
    const int w = ToInt(b.Width);
    const int h = ToInt(b.Height);
    const auto at = [&](int hx, int hy) { return RMAtHandle(lastX, lastY, hx, hy, 3); };
    switch (cursor) {
    case -8: return held == ct1 || (held != ct2 && at(left, top)) ? ct1 : ct2;
    case -6: return held == ct3 || (held != ct4 && at(left + w, top)) ? ct3 : ct4;
    case -9: return held != ct6 && (held == ct5 || at(left, top + h / 2)) ? ct5 : ct6;
    case -7: return held != ct8 && (held == ct7 || at(left + w / 2, top)) ? ct7 : ct8;
    case 12: return at(left, top) ? ct1 : ct2;
    default: return ctNone;
    }
}

TRMCursorType RMResizeBounds(int cursor, TRMCursorType held, int lastX, int lastY, TRMBoundsF& b, double dx,
                             double dy, bool isLine)
{
    const TRMCursorType part = RMHeldPart(cursor, held, lastX, lastY, b);
    if (part == ctNone)
        return held;
    const bool left = part == ct1 || part == ct4 || part == ct5;
    const bool right = part == ct2 || part == ct3 || part == ct6;
    const bool top = part == ct1 || part == ct3 || part == ct7;
    const bool bottom = part == ct2 || part == ct4 || part == ct8;
    if (left) {
        b.Left += dx;
        b.Width -= dx;
    } else if (right) {
        b.Width += dx;
    }
    if (top) {
        b.Top += dy;
        b.Height -= dy;
    } else if (bottom) {
        b.Height += dy;
    }
    // A line's end points keep no part: each move decides it again.
    if (cursor == 12)
        return held;
    if (b.Width >= 0 && b.Height >= 0)
        return part;
    if (!isLine) {
        if (b.Width < 0) {
            b.Width = -b.Width;
            b.Left -= b.Width;
        }
        if (b.Height < 0) {
            b.Height = -b.Height;
            b.Top -= b.Height;
        }
    }
    static const TRMCursorType opposite[] = {ctNone, ct2, ct1, ct4, ct3, ct6, ct5, ct8, ct7};
    return opposite[part];
}

double RMLimitBandShrink(double dy, const TRMEdges& band, const std::vector<TRMEdges>& inside)
{
    if (dy >= 0)
        return dy;
    double shrink = -dy;
    bool any = false;
    for (const TRMEdges& object : inside) {
        if (object.Top < band.Top || object.Bottom > band.Bottom)
            continue;
        any = true;
        shrink = std::min(shrink, double(band.Bottom - object.Bottom));
    }
    if (any)
        shrink = std::min(shrink, double(band.Bottom - band.Top));
    return -shrink;
}

namespace {

// The segments between r and one other rectangle whose edges it meets.
void AddAlignLines(TRMAlignLines& lines, const TRMEdges& r, const TRMEdges& o)
{
    if (o.Left == r.Left)
        lines.Add(r.Left, r.Top, o.Top, r.Left);
    if (o.Left == r.Right)
        lines.Add(r.Right, r.Top, o.Top, r.Right);
    if (o.Right == r.Left)
        lines.Add(r.Left, r.Top, o.Top, r.Left);
    if (o.Right == r.Right)
        lines.Add(r.Right, r.Top, o.Top, r.Right);
    if (o.Top == r.Top)
        lines.Add(r.Right, r.Top, r.Top, o.Left);
    if (o.Top == r.Bottom)
        lines.Add(r.Right, r.Bottom, r.Bottom, o.Left);
    if (o.Bottom == r.Bottom)
        lines.Add(r.Right, r.Bottom, r.Bottom, o.Left);
    if (o.Bottom == r.Top)
        lines.Add(r.Right, r.Top, r.Top, o.Left);
}

// Sorts as the coordinate, then as the index.
quint64 CoordinateKey(int coordinate, quint32 index)
{
    return (quint64(quint32(coordinate) ^ 0x80000000u) << 32) | index;
}

} // namespace

void RMCollectAlignLines(TRMAlignLines& lines, const TRMEdges& r, const std::vector<TRMEdges>& others, int skip)
{
    for (int i = 0; i < int(others.size()); ++i)
        if (i != skip)
            AddAlignLines(lines, r, others[size_t(i)]);
}

TRMEdgeIndex::TRMEdgeIndex(std::vector<TRMEdges> edges) : edges_(std::move(edges))
{
    byX_.reserve(edges_.size() * 2);
    byY_.reserve(edges_.size() * 2);
    for (size_t i = 0; i < edges_.size(); ++i) {
        const TRMEdges& e = edges_[i];
        byX_.push_back(CoordinateKey(e.Left, quint32(i)));
        byX_.push_back(CoordinateKey(e.Right, quint32(i)));
        byY_.push_back(CoordinateKey(e.Top, quint32(i)));
        byY_.push_back(CoordinateKey(e.Bottom, quint32(i)));
    }
    Order(byX_);
    Order(byY_);
}

namespace {

// The coordinates of one axis of the wanted rectangles, as a set of bits
// over their range; a range too wide for one holds every coordinate.
class TCoordinateSet {
public:
    template <typename First, typename Second>
    TCoordinateSet(const std::vector<TRMEdges>& wanted, First first, Second second)
    {
        if (wanted.empty())
            return;
        qint64 low = first(wanted.front());
        qint64 high = low;
        for (const TRMEdges& w : wanted)
            for (const int coordinate : {first(w), second(w)}) {
                low = std::min<qint64>(low, coordinate);
                high = std::max<qint64>(high, coordinate);
            }
        low_ = low;
        span_ = quint64(high - low);
        constexpr quint64 kWidestRange = quint64(1) << 20;
        if (span_ >= kWidestRange) {
            all_ = true;
            return;
        }
        bits_.resize(span_ / 64 + 1);
        for (const TRMEdges& w : wanted)
            for (const int coordinate : {first(w), second(w)}) {
                const quint64 at = quint64(coordinate - low);
                bits_[at / 64] |= quint64(1) << (at % 64);
            }
    }
    bool Has(int coordinate) const
    {
        if (all_)
            return true;
        const quint64 at = quint64(qint64(coordinate) - low_);
        return at <= span_ && !bits_.empty() && (bits_[at / 64] >> (at % 64) & 1) != 0;
    }

private:
    std::vector<quint64> bits_;
    qint64 low_ = 0;
    quint64 span_ = 0;
    bool all_ = false;
};

} // namespace

TRMEdgeIndex::TRMEdgeIndex(std::vector<TRMEdges> edges, const std::vector<TRMEdges>& wanted)
    : edges_(std::move(edges))
{
    // A lookup asks for a wanted rectangle's own coordinates, each on its
    // axis only (left and right meet left and right, top and bottom meet
    // top and bottom): a key no wanted rectangle asks for is left out.
    const TCoordinateSet xs(wanted, [](const TRMEdges& e) { return e.Left; }, [](const TRMEdges& e) { return e.Right; });
    const TCoordinateSet ys(wanted, [](const TRMEdges& e) { return e.Top; }, [](const TRMEdges& e) { return e.Bottom; });
    for (size_t i = 0; i < edges_.size(); ++i) {
        const TRMEdges& e = edges_[i];
        for (const int coordinate : {e.Left, e.Right})
            if (xs.Has(coordinate))
                byX_.push_back(CoordinateKey(coordinate, quint32(i)));
        for (const int coordinate : {e.Top, e.Bottom})
            if (ys.Has(coordinate))
                byY_.push_back(CoordinateKey(coordinate, quint32(i)));
    }
    Order(byX_);
    Order(byY_);
}

void TRMEdgeIndex::Order(std::vector<quint64>& keys)
{
    // The keys come in the order of the rectangles: a stable sort by the
    // coordinate alone, a byte at a time, orders them by both, without the
    // comparisons a general sort makes of thousands of keys at every move.
    if (keys.size() < 2)
        return;
    std::vector<quint64> sorted(keys.size());
    for (int shift = 32; shift < 64; shift += 8) {
        size_t starts[257] = {};
        for (const quint64 key : keys)
            ++starts[((key >> shift) & 0xff) + 1];
        if (starts[((keys.front() >> shift) & 0xff) + 1] == keys.size())
            continue;
        for (int digit = 0; digit < 256; ++digit)
            starts[digit + 1] += starts[digit];
        for (const quint64 key : keys)
            sorted[starts[(key >> shift) & 0xff]++] = key;
        keys.swap(sorted);
    }
}

void TRMEdgeIndex::CollectAlignLines(TRMAlignLines& lines, const TRMEdges& r, int skip) const
{
    // Only a rectangle with one of r's coordinates on the same axis can
    // meet it. Marked in a set of bits (a line has its coordinate twice),
    // the rectangles met come out in their order, as the whole scan takes
    // them, and so do the lines.
    std::vector<quint64> met((edges_.size() + 63) / 64);
    size_t low = met.size();
    size_t high = 0;
    const auto mark = [&](const std::vector<quint64>& keys, int coordinate) {
        const auto first = std::lower_bound(keys.begin(), keys.end(), CoordinateKey(coordinate, 0));
        const auto last = std::upper_bound(first, keys.end(), CoordinateKey(coordinate, 0xffffffffu));
        if (first == last)
            return;
        // A coordinate's keys run in the order of the rectangles.
        low = std::min(low, size_t(quint32(*first)) / 64);
        high = std::max(high, size_t(quint32(*(last - 1))) / 64 + 1);
        for (auto it = first; it != last; ++it) {
            const size_t i = quint32(*it);
            met[i / 64] |= quint64(1) << (i % 64);
        }
    };
    mark(byX_, r.Left);
    if (r.Right != r.Left)
        mark(byX_, r.Right);
    mark(byY_, r.Top);
    if (r.Bottom != r.Top)
        mark(byY_, r.Bottom);
    for (size_t word = low; word < high; ++word)
        for (quint64 bits = met[word]; bits != 0; bits &= bits - 1) {
            const size_t i = word * 64 + size_t(std::countr_zero(bits));
            if (int(i) != skip)
                AddAlignLines(lines, r, edges_[i]);
        }
}

} // namespace zivurozuzidev
