#pragma once

#include <QtGlobal>
#include <vector>

// The arithmetic of laying objects out on the design surface: grid steps,
// rounding and snapping to the grid, the step a drag applies, resizing by
// a held edge or corner (with the flip when an edge passes the opposite
// one), the band shrink limit and the align lines. All of it works in
// zoomed surface pixels, the one space the surface's mouse speaks.
namespace zivurozuzidev {

// The grid the surface snaps to: steps in zoomed pixels, and whether
// snapping is on.
struct TRMGridSteps {
    double X = 8;
    double Y = 8;
    bool Align = false;
};

// A grid step of so many unzoomed pixels at the zoom, kept between one
// pixel and limit (the page's extent): a step read from settings can be
// zero, negative, not a number or huge.
double RMBoundedGridStep(double pixels, int zoomPercent, double limit);

// Down to the grid line toward zero; nothing without Align.
void RMRoundCoord(int& x, int& y, const TRMGridSteps& grid);
void RMRoundCoord(double& x, double& y, const TRMGridSteps& grid);
// The nearest grid line of step; a tie goes to the lower line.
double RMSnapToGridLine(double x, double step);

// The part of a raw drag (dx, dy) that is applied now. With Align the
// drag waits until either axis has moved a whole step (false: nothing is
// applied and the caller keeps its reference point), then both become
// whole steps and the remainder stays with the caller's reference.
bool RMGridDragDelta(int& dx, int& dy, const TRMGridSteps& grid);

// A rectangle by its edges (right = left + width).
struct TRMEdges {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRMEdges&) const = default;
};

// Which edge or corner a resize holds: ct1 top left, ct2 bottom right,
// ct3 top right, ct4 bottom left, ct5 left, ct6 right, ct7 top, ct8
// bottom.
enum TRMCursorType : quint8 { ctNone, ct1, ct2, ct3, ct4, ct5, ct6, ct7, ct8 };

struct TRMBoundsF {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool operator==(const TRMBoundsF&) const = default;
};

// Whether (px, py) lies at the handle (hx, hy) within tolerance: hx −
// tolerance … hx + tolerance + 1.
bool RMAtHandle(int px, int py, int hx, int hy, int tolerance);

// The part a resize step holds: the one held so far, or on the first move
// (held ctNone) the one the reference point lies at; for a line's end
// points (cursor 12) ct1 at the start point, else ct2; ctNone for a
// cursor that resizes nothing.
TRMCursorType RMHeldPart(int cursor, TRMCursorType held, int lastX, int lastY, const TRMBoundsF& bounds);

// One resize step: cursor is the hover cursor the drag began on (−8, −6,
// −9, −7, or 12 for a line's end points), held the part held so far
// (ctNone on the first move), (lastX, lastY) the drag's reference point.
// The bounds change by (dx, dy); when a size turns negative the held part
// flips to the opposite one and, unless the object is a line, the bounds
// are normalised. Answers the part held from now on.
TRMCursorType RMResizeBounds(int cursor, TRMCursorType held, int lastX, int lastY, TRMBoundsF& bounds, double dx,
                             double dy, bool isLine);

// How far a band's bottom edge may come up (a negative dy limited): not
// above the lowest bottom of the objects inside it, and not by more than
// the band's height when it holds any.
double RMLimitBandShrink(double dy, const TRMEdges& band, const std::vector<TRMEdges>& inside);

struct TRMAlignLineItem {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRMAlignLineItem&) const = default;
};

// The segments that show where a dragged or inserted rectangle lines up
// with other objects' edges.
class TRMAlignLines {
public:
    // Note the order: bottom before right.
    void Add(int aLeft, int aTop, int aBottom, int aRight) { items_.push_back({aLeft, aTop, aRight, aBottom}); }
    int Count() const { return int(items_.size()); }
    const TRMAlignLineItem& Items(int index) const { return items_.at(size_t(index)); }
    void Clear() { items_.clear(); }
    const std::vector<TRMAlignLineItem>& All() const { return items_; }

private:
    std::vector<TRMAlignLineItem> items_;
};

// Adds the segments between rect and each of others (but the one at skip)
// whose edges it meets exactly.
void RMCollectAlignLines(TRMAlignLines& lines, const TRMEdges& rect, const std::vector<TRMEdges>& others,
                         int skip = -1);

// The edges of the objects of a page, found by coordinate: a drag of many
// objects compares each with the few others that share one of its
// coordinates instead of with every object on the page. It keeps a copy of
// the edges it was made from.
class TRMEdgeIndex {
public:
    explicit TRMEdgeIndex(std::vector<TRMEdges> edges);
    // An index that answers only for the rectangles of wanted: it leaves out
    // the edges that share no coordinate of their axis with any of them (on
    // a large page the most), and with them the cost of ordering them at
    // every move.
    TRMEdgeIndex(std::vector<TRMEdges> edges, const std::vector<TRMEdges>& wanted);
    // What RMCollectAlignLines adds over all the indexed edges, in the same
    // order.
    void CollectAlignLines(TRMAlignLines& lines, const TRMEdges& rect, int skip = -1) const;

private:
    static void Order(std::vector<quint64>& keys);
    std::vector<TRMEdges> edges_;
    // The rectangles' left and right, and their top and bottom, as
    // (coordinate, index) keys, sorted.
    std::vector<quint64> byX_;
    std::vector<quint64> byY_;
};

} // namespace zivurozuzidev
