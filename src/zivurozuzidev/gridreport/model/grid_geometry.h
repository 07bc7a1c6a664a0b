#pragma once

#include "platform/graphics/canvas.h"

#include <QString>
#include <QtGlobal>

// Where a grid's cells stand on screen, from its sizes, its line options,
// the first scrolled column and row and the client size. Along each axis
// the header columns (rows) come first from 0, then the columns from the
// first scrolled one on; those between are not shown. Each column takes its
// width plus one pixel of grid line when the options draw vertical lines.
// Every position is computed in 64 bits, so widths summed over many columns
// never overflow, and clipped to the client area before it is returned.
namespace zivurozuzidev {

class TRMCellInfo;
class TRMGridEx;

// One axis: columns for Horz, rows for Vert.
struct TRMGridAxis {
    const TRMGridEx* Grid = nullptr;
    bool Rows = false;
    qint64 LineWidth = 0;
    int FixedCount = 0;
    // The first scrolled column (row) shown.
    int First = 0;
    int Count = 0;
    qint64 Extent = 0;
    // Pixels the scrolled columns are moved left (a grid of one client
    // column scrolls by pixels).
    qint64 Offset = 0;
    // Where the header strip ends.
    qint64 FixedBoundary = 0;
    // The end of the last column that starts inside the client area,
    // clipped to it.
    qint64 GridBoundary = 0;
    // The last column that ends inside the client area (the first scrolled
    // one when none does).
    int LastFullVisible = 0;

    qint64 Size(int index) const;
    // Where the column starts when First is the first scrolled one, also
    // for columns scrolled out or past the client area (unclipped).
    qint64 Start(int index) const;
    // The screen span of columns first to last: false when the first is
    // scrolled out and the last too; the last is taken no further than one
    // after LastFullVisible.
    bool Span(int first, int last, qint64& from, qint64& to) const;
    // The column under a position, or -1.
    int Coord(qint64 position) const;
};

struct TRMGridDrawInfo {
    TRMGridAxis Horz;
    TRMGridAxis Vert;
};

// The geometry for a top-left cell, a client size and the pixel offset of
// a single scrolled column.
TRMGridDrawInfo RMGridDrawInfo(const TRMGridEx& grid, platform::TPoint topLeft, qint64 clientWidth,
                               qint64 clientHeight, qint64 colOffset = 0);
// The geometry the grid shows: its control's when one is attached, else
// the first client cell at the top-left of the grid's bounds.
TRMGridDrawInfo RMGridDrawInfo(const TRMGridEx& grid);

// The letters over column n (0 for the first client column): "A" to "Z",
// then "AA" and on as in every spreadsheet; none below 0.
QString RMGridColumnLetters(int n);

// The screen box of one cell; empty when it is scrolled out.
platform::TRect RMGridCellBox(const TRMGridDrawInfo& info, int col, int row);
// The box of a rectangle of cells: from its first cell's left and top to
// its last cell's right and bottom.
platform::TRect RMGridBoxRect(const TRMGridDrawInfo& info, int left, int top, int right, int bottom);
// The screen rectangle of the range that cell belongs to; a merged range
// scrolled partly out of view is measured from its own start and clipped.
platform::TRect RMGridCellRect(const TRMGridEx& grid, const TRMGridDrawInfo& info, const TRMCellInfo& cell);
// The cell under a client point; (-1, -1) outside every cell.
platform::TPoint RMGridMouseCoord(const TRMGridDrawInfo& info, qint64 x, qint64 y);

} // namespace zivurozuzidev
