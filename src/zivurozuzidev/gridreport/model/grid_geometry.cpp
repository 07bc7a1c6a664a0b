/*
 * Turns column widths, row heights and the scroll position into screen places, and client points
 * back into cells. MakeAxis measures one direction, so columns and rows share the same arithmetic.
 * The box functions ask both axes for a span and give an empty rectangle when either has none; the
 * mouse lookup walks the other way. An axis reads sizes from its grid when asked but holds
 * boundaries computed once, so the draw info must be built again after the grid is resized or
 * scrolled.
 */
#include "zivurozuzidev/gridreport/model/grid_geometry.h"

#include "zivurozuzidev/gridreport/model/grid.h"

#include <algorithm>

namespace zivurozuzidev {

namespace {

TRMGridAxis MakeAxis(const TRMGridEx& grid, bool rows, int first, qint64 extent, qint64 offset)
{
    TRMGridAxis axis;
    axis.Grid = &grid;
    axis.Rows = rows;
    // One line option, header or client, is enough: header and client columns share a single
    // LineWidth.
    axis.LineWidth = rows ? (grid.HasOption(rmgoFixedHorzLine) || grid.HasOption(rmgoHorzLine) ? 1 : 0)
                          : (grid.HasOption(rmgoFixedVertLine) || grid.HasOption(rmgoVertLine) ? 1 : 0);
    axis.FixedCount = rows ? grid.FixedRows() : grid.FixedCols();
    axis.Count = rows ? grid.RowCount() : grid.ColCount();
    axis.First = std::max(first, axis.FixedCount);
    axis.Extent = std::max<qint64>(extent, 0);
    axis.Offset = offset;
    for (int i = 0; i < axis.FixedCount; ++i)
        axis.FixedBoundary += axis.Size(i) + axis.LineWidth;
    qint64 boundary = axis.FixedBoundary - offset;
    axis.LastFullVisible = axis.First;
    for (int i = axis.First; i < axis.Count && boundary < axis.Extent; ++i) {
        boundary += axis.Size(i) + axis.LineWidth;
        // The line after a column may fall outside the client area: with Extent 100, a start of 57
        // and a width of 43 the boundary becomes 101, within 100 + 1, and the column counts as
        // fully visible.
        if (boundary <= axis.Extent + axis.LineWidth)
            axis.LastFullVisible = i;
    }
    axis.GridBoundary = std::min(boundary, axis.Extent);
    return axis;
}

int ClampToInt(qint64 value, qint64 extent)
{
    return int(std::clamp<qint64>(value, 0, extent));
}

} // namespace

qint64 TRMGridAxis::Size(int index) const
{
    return Rows ? Grid->RowHeights(index) : Grid->ColWidths(index);
}

qint64 TRMGridAxis::Start(int index) const
{
    qint64 position = 0;
    if (index < FixedCount) {
        for (int i = 0; i < index; ++i)
            position += Size(i) + LineWidth;
        return position;
    }
    // At most one of the two loops runs: forward from First, or backward for a column scrolled
    // out, whose start then lies left of the first shown one.
    position = FixedBoundary - Offset;
    for (int i = First; i < index; ++i)
        position += Size(i) + LineWidth;
    for (int i = index; i < First; ++i)
        position -= Size(i) + LineWidth;
    return position;
}

bool TRMGridAxis::Span(int first, int last, qint64& from, qint64& to) const
{
    if (first >= FixedCount && first < First) {
        if (last < First)
            return false;
        first = First;
    }
    if (last > LastFullVisible) {
        // Going one past LastFullVisible takes in a column cut by the client edge; when that one
        // starts at or after the edge, the step is taken back.
        last = std::max(first, std::min(LastFullVisible + 1, Count - 1));
        if (last > first && Start(last) >= Extent)
            --last;
    }
    from = std::clamp<qint64>(Start(first), 0, Extent);
    to = std::clamp<qint64>(Start(last) + Size(last), 0, Extent);
    return true;
}

int TRMGridAxis::Coord(qint64 position) const
{
    if (position < 0 || position >= Extent)
        return -1;
    // The header is tested first because a pixel offset slides scrolled columns under it. A grid
    // line belongs to the column before it: a first header column 13 wide with a line covers
    // positions 0 to 13.
    if (position < FixedBoundary) {
        qint64 start = 0;
        for (int i = 0; i < FixedCount; ++i) {
            start += Size(i) + LineWidth;
            if (position < start)
                return i;
        }
        return -1;
    }
    qint64 start = FixedBoundary - Offset;
    for (int i = First; i < Count && start < GridBoundary; ++i) {
        start += Size(i) + LineWidth;
        if (position < start)
            return i;
    }
    return -1;
}

TRMGridDrawInfo RMGridDrawInfo(const TRMGridEx& grid, platform::TPoint topLeft, qint64 clientWidth,
                               qint64 clientHeight, qint64 colOffset)
{
    return {MakeAxis(grid, false, topLeft.X, clientWidth, colOffset), MakeAxis(grid, true, topLeft.Y, clientHeight, 0)};
}

QString RMGridColumnLetters(int n)
{
    if (n < 0)
        return {};
    // Bijective base 26 of n + 1: A … Z, AA … ZZ, AAA …
    QString letters;
    // For n = 27 rest is 28: 27 % 26 = 1 writes B, then rest = 27 / 26 = 1 puts A before it,
    // giving AB. The 64-bit rest keeps n + 1 from overflowing at the largest int.
    for (qint64 rest = qint64(n) + 1; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(u'A' + int((rest - 1) % 26)));
    return letters;
}

TRMGridDrawInfo RMGridDrawInfo(const TRMGridEx& grid)
{
    platform::TPoint topLeft{grid.FixedCols(), grid.FixedRows()};
    int width = grid.Width();
    int height = grid.Height();
    if (grid.View() != nullptr)
        grid.View()->ScreenState(topLeft, width, height);
    return RMGridDrawInfo(grid, topLeft, width, height);
}

platform::TRect RMGridBoxRect(const TRMGridDrawInfo& info, int left, int top, int right, int bottom)
{
    qint64 x1 = 0;
    qint64 x2 = 0;
    qint64 y1 = 0;
    qint64 y2 = 0;
    if (!info.Horz.Span(left, right, x1, x2) || !info.Vert.Span(top, bottom, y1, y2))
        return {};
    return {int(x1), int(y1), int(x2), int(y2)};
}

platform::TRect RMGridCellBox(const TRMGridDrawInfo& info, int col, int row)
{
    return RMGridBoxRect(info, col, row, col, row);
}

platform::TRect RMGridCellRect(const TRMGridEx& grid, const TRMGridDrawInfo& info, const TRMCellInfo& cell)
{
    const int c1 = cell.StartCol();
    const int r1 = cell.StartRow();
    const int c2 = cell.EndCol();
    const int r2 = cell.EndRow();
    const platform::TRect first = RMGridCellBox(info, c1, r1);
    const platform::TRect last = RMGridCellBox(info, c2, r2);
    qint64 left = first.Left;
    qint64 top = first.Top;
    qint64 right = last.Right;
    qint64 bottom = last.Bottom;
    bool measured = false;
    // A merged range scrolled partly out of view is measured from its own
    // start, not from the part that shows.
    if (grid.IsMergedCell(c1, r1)) {
        // A box smaller than its cell was clipped or is empty, and one axis out of view empties
        // the box on both, so each edge is tested by itself.
        if (first.Width() < info.Horz.Size(c1)) {
            left = info.Horz.Start(c1);
            measured = true;
        }
        if (first.Height() < info.Vert.Size(r1)) {
            top = info.Vert.Start(r1);
            measured = true;
        }
        if (last.Width() < info.Horz.Size(c2)) {
            right = info.Horz.Start(c2) + info.Horz.Size(c2);
            measured = true;
        }
        if (last.Height() < info.Vert.Size(r2)) {
            bottom = info.Vert.Start(r2) + info.Vert.Size(r2);
            measured = true;
        }
    }
    if (measured) {
        // Measured edges can lie outside the visible part: for columns 1 to 3 with First at 3,
        // left is the start of column 1 and is brought back to FixedBoundary. A range within the
        // header rows is limited sideways only.
        if (c1 >= info.Horz.FixedCount && r1 >= info.Vert.FixedCount) {
            left = std::max(left, info.Horz.FixedBoundary);
            top = std::max(top, info.Vert.FixedBoundary);
            right = std::min(right, info.Horz.GridBoundary);
            bottom = std::min(bottom, info.Vert.GridBoundary);
        } else if (r2 < info.Vert.FixedCount) {
            left = std::max(left, info.Horz.FixedBoundary);
            right = std::min(right, info.Horz.GridBoundary);
        }
    }
    // A range scrolled wholly out of view has no rectangle.
    if (right < left || bottom < top)
        return {};
    return {ClampToInt(left, info.Horz.Extent), ClampToInt(top, info.Vert.Extent), ClampToInt(right, info.Horz.Extent),
            ClampToInt(bottom, info.Vert.Extent)};
}

platform::TPoint RMGridMouseCoord(const TRMGridDrawInfo& info, qint64 x, qint64 y)
{
    const int col = info.Horz.Coord(x);
    const int row = info.Vert.Coord(y);
    if (col < 0 || row < 0)
        return {-1, -1};
    return {col, row};
}

} // namespace zivurozuzidev
