// Painting the grid: the grid lines, broken inside merged ranges; the corner,
// the column and row headers and the client cells, each clipped to its own
// area; each top-left cell's fill, frame, diagonals and text (or its object
// drawn), selected cells coloured; the sizing line last. Every position is
// computed in 64 bits and clamped before it reaches a paint call. Nothing
// here changes the model: an object drawn into a cell gets its bounds,
// frames, offsets and fill back afterwards.
#include "zivurozuzidev/gridreport/grid_control.h"

#include "zivurozuzidev/core/engine/graphic_drawing.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen_brush.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/views.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// No box wider than this reaches a paint call: far outside any client area,
// far inside what a painter takes.
constexpr qint64 PaintLimit = qint64(1) << 24;

// Paints the grid in layers onto one QPainter, which a platform canvas shares for drawing text.
// PaintArea gathers geometry, selection and focus once into a TPaintContext, fills the
// backgrounds, and lets PaintGridLines and then four PaintCells passes draw from it. PaintCells
// finds the cells to draw and fills them; PaintCellContent adds frames, diagonals and text, or
// hands over to PaintPicture for the object's own drawing. Later layers cover earlier ones, so the
// order of the calls matters. Pen, brush and clip are shared by all steps, which is why changes of
// the clip are enclosed in save and restore.
int Paintable(qint64 value)
{
    return int(std::clamp(value, -PaintLimit, PaintLimit));
}

QColor Q(platform::TColor color)
{
    return platform::ColorToQColor(color);
}

void DrawDropDownButton(QPainter& painter, int x, int y)
{
    const QRect box(x, y, 16, 16);
    painter.fillRect(box, Q(platform::clBtnFace));
    painter.setPen(Q(platform::clBtnShadow));
    // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
    // height, so the box is made smaller by one to keep the outline inside its 16 pixels.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPoint arrow[3] = {QPoint(x + 4, y + 6), QPoint(x + 12, y + 6), QPoint(x + 8, y + 10)};
    painter.drawPolygon(arrow, 3);
    // The brush is cleared so that later outlines are not filled. The pen stays off until the
    // caller's restore brings back its own.
    painter.setBrush(Qt::NoBrush);
}

// Styles not listed here are drawn solid.
Qt::PenStyle PenStyleOf(platform::TPenStyle style)
{
    switch (style) {
    case platform::TPenStyle::psDash: return Qt::DashLine;
    case platform::TPenStyle::psDot: return Qt::DotLine;
    case platform::TPenStyle::psDashDot: return Qt::DashDotLine;
    case platform::TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case platform::TPenStyle::psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

} // namespace

// What one paint shares between its steps.
struct TRMGridControl::TPaintContext {
    // Both are references to objects that live in PaintArea, so a context must not outlast that
    // call.
    QPainter& painter;
    platform::TCanvas& canvas;
    TRMGridDrawInfo info;
    // Covers the current cell, the anchor and every merged range they touch, so the cells can be
    // tested against one plain rectangle.
    TRMGridRect selection;
    // The part of the client to be repainted; the steps cut their clips and bitmaps down to it.
    QRect area;
    bool focused = false;
};

void TRMGridControl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    PaintArea(painter, event->rect());
}

// Paints whatever area it is given, in client coordinates, on any painter, so it does not depend
// on a paint event.
void TRMGridControl::PaintArea(QPainter& painter, const QRect& area)
{
    if (grid_ == nullptr) {
        painter.fillRect(area, palette().base());
        return;
    }
    platform::TCanvas canvas;
    canvas.SetPainterDevice(&painter, platform::TCanvasKind::ckBitmap);
    // Texts are drawn over the cells' fills.
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    // Closing the selection over merged ranges is done once here. The focus counts as the grid's
    // while the editor has it, so the current cell looks the same during editing.
    TPaintContext context{painter, canvas, DrawInfo(),
                          grid_->MergeClosed({grid_->Col(), grid_->Row(), grid_->Anchor().X, grid_->Anchor().Y}),
                          area, hasFocus() || (editor_ != nullptr && editor_->hasFocus())};
    const TRMGridAxis& horz = context.info.Horz;
    const TRMGridAxis& vert = context.info.Vert;
    // When the client is smaller than the header strips, the strips end at the client's edge.
    const int fixedX = int(std::min(horz.FixedBoundary, horz.Extent));
    const int fixedY = int(std::min(vert.FixedBoundary, vert.Extent));
    const int gridX = int(horz.GridBoundary);
    const int gridY = int(vert.GridBoundary);

    painter.save();
    painter.setClipRect(area);
    // The line pixels of the header strips show the fixed colour.
    painter.fillRect(QRect(0, 0, gridX, fixedY), Q(grid_->FixedColor()));
    painter.fillRect(QRect(0, fixedY, fixedX, gridY - fixedY), Q(grid_->FixedColor()));
    // Fills the cells' whole area, line pixels included. Cells repaint their own boxes later, so
    // this colour remains between them.
    painter.fillRect(QRect(fixedX, fixedY, gridX - fixedX, gridY - fixedY), Q(grid_->Color()));
    // The lines come before the cells because frame lines are drawn on top of them. Cell fills
    // leave them alone, since a cell's box ends before the line pixel.
    if (horz.LineWidth > 0 || vert.LineWidth > 0)
        PaintGridLines(context);
    // The corner, the column headers, the row headers and the client cells each get their own
    // clip, so a cell scrolled partly behind a header cannot paint over it.
    PaintCells(context, QRect(0, 0, fixedX, fixedY), true, true, grid_->FixedColor());
    PaintCells(context, QRect(fixedX, 0, gridX - fixedX, fixedY), false, true, grid_->FixedColor());
    PaintCells(context, QRect(0, fixedY, fixedX, gridY - fixedY), true, false, grid_->FixedColor());
    PaintCells(context, QRect(fixedX, fixedY, gridX - fixedX, gridY - fixedY), false, false, grid_->Color());
    // Beyond the last column and row.
    const QRect client = viewport()->rect();
    // The strip on the right takes the full height and the one below stops at gridX, so together
    // they cover the rest without overlapping.
    painter.fillRect(QRect(gridX, 0, client.width() - gridX, client.height()), Q(grid_->Color()));
    painter.fillRect(QRect(0, gridY, gridX, client.height() - gridY), Q(grid_->Color()));
    // The sizing line is drawn from state, over everything, until the next paint.
    if (gridState_ == TRMGridState::rmgsColSizing || gridState_ == TRMGridState::rmgsRowSizing) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        if (gridState_ == TRMGridState::rmgsColSizing)
            painter.drawLine(sizingPos_, 0, sizingPos_, gridY);
        else
            painter.drawLine(0, sizingPos_, gridX, sizingPos_);
    }
    painter.restore();
}

// Collects the line segments of the scrolled area and draws them in two calls. The header strips
// get no lines from here; their edges are drawn by PaintCells.
void TRMGridControl::PaintGridLines(TPaintContext& context)
{
    const TRMGridAxis& horz = context.info.Horz;
    const TRMGridAxis& vert = context.info.Vert;
    const qint64 right = std::min(horz.GridBoundary, horz.Extent);
    const qint64 bottom = std::min(vert.GridBoundary, vert.Extent);
    // One index past the last whole column is included, because the column cut by the client's
    // edge is visible too.
    const int lastCol = std::min(horz.LastFullVisible + 1, horz.Count - 1);
    const int lastRow = std::min(vert.LastFullVisible + 1, vert.Count - 1);
    // A line between two columns is broken along every range holding both.
    vertLines_.clear();
    horzLines_.clear();
    if (horz.LineWidth > 0)
        for (int col = horz.First; col <= lastCol; ++col) {
            // The line lies on the pixel right after the column. Once it reaches the right edge,
            // the columns after it lie outside as well, so the loop ends.
            const int x = Paintable(horz.Start(col) + horz.Size(col));
            if (x >= right)
                break;
            // The start of the segment not yet stored. With rows starting at 20, 41 and 62 and a
            // range breaking the line in the second, 20 to 40 is stored and from becomes 62.
            qint64 from = vert.FixedBoundary;
            for (int row = vert.First; row <= lastRow; ++row) {
                const qint64 top = vert.Start(row);
                const qint64 next = top + vert.Size(row) + vert.LineWidth;
                const TRMCellInfo* cell = grid_->Cells(col, row);
                // The range must hold this column and the next one. A range that ends at this
                // column keeps the line on its right side.
                const bool broken = cell != nullptr && cell->StartCol() <= col && cell->EndCol() > col;
                if (broken) {
                    // Two broken rows in a row leave from equal to top, and no empty segment is
                    // stored.
                    if (top > from)
                        vertLines_.emplace_back(x, Paintable(from), x, Paintable(top - 1));
                    from = next;
                }
            }
            if (from < bottom)
                vertLines_.emplace_back(x, Paintable(from), x, Paintable(bottom - 1));
        }
    // The same walk with the axes exchanged: a line below a row is broken where a range holds both
    // that row and the next.
    if (vert.LineWidth > 0)
        for (int row = vert.First; row <= lastRow; ++row) {
            const int y = Paintable(vert.Start(row) + vert.Size(row));
            if (y >= bottom)
                break;
            qint64 from = horz.FixedBoundary;
            for (int col = horz.First; col <= lastCol; ++col) {
                const qint64 left = horz.Start(col);
                const qint64 next = left + horz.Size(col) + horz.LineWidth;
                const TRMCellInfo* cell = grid_->Cells(col, row);
                const bool broken = cell != nullptr && cell->StartRow() <= row && cell->EndRow() > row;
                if (broken) {
                    if (left > from)
                        horzLines_.emplace_back(Paintable(from), y, Paintable(left - 1), y);
                    from = next;
                }
            }
            if (from < right)
                horzLines_.emplace_back(Paintable(from), y, Paintable(right - 1), y);
        }
    QPainter& painter = context.painter;
    // With the option off, the lines are drawn in the grid's own colour, so the cells keep their
    // distance but no line shows. A pen of width 0 draws one pixel at any scale.
    painter.setPen(QPen(Q(grid_->HasOption(rmgoVertLine) ? grid_->ClientLineColor() : grid_->Color()), 0));
    painter.drawLines(vertLines_.data(), int(vertLines_.size()));
    painter.setPen(QPen(Q(grid_->HasOption(rmgoHorzLine) ? grid_->ClientLineColor() : grid_->Color()), 0));
    painter.drawLines(horzLines_.data(), int(horzLines_.size()));
}

// Paints one of the four areas. The two flags choose between the fixed and the scrolled part of
// each axis, and background fills the cells that have no colour of their own.
void TRMGridControl::PaintCells(TPaintContext& context, const QRect& rect, bool fixedCols, bool fixedRows,
                                platform::TColor background)
{
    const QRect clip = rect.intersected(context.area);
    if (clip.isEmpty())
        return;
    const TRMGridAxis& horz = context.info.Horz;
    const TRMGridAxis& vert = context.info.Vert;
    QPainter& painter = context.painter;
    painter.save();
    painter.setClipRect(clip);
    // The lines shown, and in the scrolled area a range cut by the left
    // column (top row) painted from its own start.
    int firstCol = fixedCols ? 0 : horz.First;
    int lastCol = fixedCols ? horz.FixedCount - 1 : horz.Count - 1;
    int firstRow = fixedRows ? 0 : vert.First;
    int lastRow = fixedRows ? vert.FixedCount - 1 : vert.Count - 1;
    // The last column (row) that starts inside the client area.
    const auto lastShown = [](const TRMGridAxis& axis, int first) {
        // Starting from first - 1 makes the result an empty range when nothing is shown. With
        // starts at 20, 71 and 122 and an extent of 100, the second column is the last.
        int last = first - 1;
        for (qint64 start = axis.Start(first); first < axis.Count && start < axis.Extent; ++first) {
            last = first;
            start += axis.Size(first) + axis.LineWidth;
        }
        return last;
    };
    if (!fixedCols)
        lastCol = lastShown(horz, firstCol);
    if (!fixedRows)
        lastRow = lastShown(vert, firstRow);
    // A merged range is painted from its top-left cell, which may be scrolled away. With First at
    // 5 and a range over columns 3 to 6, the loop has to begin at 3 or the range would stay blank.
    if (!fixedCols)
        for (int row = std::max(firstRow, 0); row <= lastRow; ++row)
            if (const TRMCellInfo* cell = grid_->Cells(horz.First, row))
                firstCol = std::min(firstCol, cell->StartCol());
    if (!fixedRows)
        for (int col = std::max(firstCol, 0); col <= lastCol; ++col)
            if (const TRMCellInfo* cell = grid_->Cells(col, vert.First))
                firstRow = std::min(firstRow, cell->StartRow());
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = firstCol; col <= lastCol; ++col) {
            TRMCellInfo* cell = grid_->Cells(col, row);
            // Empty places are skipped, and a merged range is met at each of its cells but painted
            // just once, at its top-left one.
            if (cell == nullptr || cell->StartCol() != col || cell->StartRow() != row)
                continue;
            const qint64 left = horz.Start(col);
            const qint64 top = vert.Start(row);
            // The far edge of the range's last column, without the line after it; lines between
            // the range's columns are therefore part of the box.
            const qint64 right = horz.Start(cell->EndCol()) + horz.Size(cell->EndCol());
            const qint64 bottom = vert.Start(cell->EndRow()) + vert.Size(cell->EndRow());
            // A QRect made from two points includes the second one, hence the -1: a cell from 20
            // with a width of 50 has right at 70 and its last pixel at 69.
            const QRect box(QPoint(Paintable(left), Paintable(top)), QPoint(Paintable(right) - 1, Paintable(bottom) - 1));
            // The size test uses the 64-bit values, before clamping, and drops cells whose columns
            // or rows have no extent.
            if (right <= left || bottom <= top || !box.intersects(clip))
                continue;
            const bool fixed = fixedCols || fixedRows;
            const bool focused = context.focused && col == grid_->Col() && row == grid_->Row();
            const TRMGridRect range{col, row, cell->EndCol(), cell->EndRow()};
            // Overlapping is enough to count as selected, because the selection was already
            // widened to whole ranges. Header cells are never coloured as selected.
            const bool selected = !fixed && range.Left <= context.selection.Right &&
                                  context.selection.Left <= range.Right && range.Top <= context.selection.Bottom &&
                                  context.selection.Top <= range.Bottom;
            if (grid_->DefaultDrawing()) {
                // The focused cell keeps its own fill unless rmgoDrawFocusSelected is set, so it
                // stands out from the rest of the selection.
                if (selected && (!focused || grid_->HasOption(rmgoDrawFocusSelected)))
                    painter.fillRect(box, Q(grid_->FocusedFillColor()));
                else
                    painter.fillRect(box, Q(cell->FillColor() == platform::clNone ? background : cell->FillColor()));
            }
            PaintCellContent(context, *cell, col, row, box, selected);
            // The raised look of a header cell is drawn after its content, and inverting a pressed
            // one needs that order, since it turns over the text already drawn.
            if (fixed && grid_->DefaultDrawing() &&
                (grid_->HasOption(rmgoFixedVertLine) || grid_->HasOption(rmgoFixedHorzLine))) {
                if (pressed_ && pressedCell_ == platform::TPoint{col, row}) {
                    painter.save();
                    // This mode inverts the pixels already there, whatever the fill colour;
                    // restoring the painter brings back normal drawing for the next cell.
                    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
                    painter.fillRect(box, Qt::black);
                    painter.restore();
                } else {
                    // One pixel larger to the right and below, so the shadow falls on the line
                    // pixels between the headers instead of inside the cell.
                    const QRect edge = box.adjusted(0, 0, 1, 1);
                    painter.setPen(Q(platform::clBtnHighlight));
                    painter.drawLine(edge.topLeft(), edge.topRight());
                    painter.drawLine(edge.topLeft(), edge.bottomLeft());
                    painter.setPen(Q(platform::clBtnShadow));
                    painter.drawLine(edge.bottomLeft(), edge.bottomRight());
                    painter.drawLine(edge.topRight(), edge.bottomRight());
                }
            }
        }
    painter.restore();
}

// Takes one of three ways: row headers get their number and text, column headers their letters,
// and the other cells their frames followed by the text or the object. The box's fill must already
// be painted.
void TRMGridControl::PaintCellContent(TPaintContext& context, TRMCellInfo& cell, int col, int row, const QRect& box,
                                      bool selected)
{
    QPainter& painter = context.painter;
    platform::TCanvas& canvas = context.canvas;
    TRMView* view = cell.View();
    if (col > 0 && row > 0) {
        // Frame lines lie on the grid lines around the box.
        const struct {
            TRMFrameLine* line;
            int side;
        } frames[] = {{view->LeftFrame(), 0}, {view->TopFrame(), 1}, {view->RightFrame(), 2}, {view->BottomFrame(), 3}};
        // Right and bottom are the pixels just past the box, where the grid lines lie. The loop
        // below turns all four into the middle of a frame line.
        int edges[4] = {box.left(), box.top(), box.right() + 1, box.bottom() + 1};
        for (const auto& frame : frames) {
            const int w = std::max(1, frame.line->spWidth());
            // Thicker lines grow inwards, with their outer edge on the grid line. For a box
            // starting at 20, a width of 1 gives 19, and a width of 3 gives 20, covering 19 to 21.
            const int at = frame.side < 2 ? edges[frame.side] + w / 2 - 1 : edges[frame.side] - w / 2;
            edges[frame.side] = at;
        }
        const int l = edges[0];
        const int t = edges[1];
        const int r = edges[2];
        const int b = edges[3];
        for (const auto& frame : frames) {
            // Hidden frames are skipped here, but their positions were still computed, since the
            // visible ones end at them.
            if (!frame.line->Visible())
                continue;
            QPen pen(Q(frame.line->Color()), std::max(1, frame.line->spWidth()),
                     PenStyleOf(frame.line->Style()));
            // Qt's default cap would lengthen each line by half its width at both ends, past the
            // corners.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            switch (frame.side) {
            case 0: painter.drawLine(l, t, l, b); break;
            case 1: painter.drawLine(l, t, r, t); break;
            case 2: painter.drawLine(r, t, r, b); break;
            default: painter.drawLine(l, b, r, b); break;
            }
        }
        // Modes 1 to 3 start from the top-left corner and 4 to 6 end in the top-right one. 1 and 4
        // draw one diagonal, 2 and 5 two lines to the middles of the opposite sides, and 3 and 6
        // both. The left frame's colour is used even when that frame is hidden.
        if (const int mode = view->LeftRightFrame(); mode != 0) {
            painter.setPen(QPen(Q(view->LeftFrame()->Color()), 0));
            const int mx = (l + r) / 2;
            const int my = (t + b) / 2;
            if (mode == 1 || mode == 3)
                painter.drawLine(l, t, r, b);
            if (mode == 2 || mode == 3) {
                painter.drawLine(l, t, mx, b);
                painter.drawLine(l, t, r, my);
            }
            if (mode == 4 || mode == 6)
                painter.drawLine(l, b, r, t);
            if (mode == 5 || mode == 6) {
                painter.drawLine(l, my, r, t);
                painter.drawLine(mx, b, r, t);
            }
        }
        // A selected subreport is left out, so that the selection's fill stays visible.
        if (dynamic_cast<TRMSubReportView*>(view) != nullptr && !selected) {
            painter.setPen(Qt::black);
            painter.setBrush(Q(platform::clSilver));
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.setBrush(Qt::NoBrush);
        }
    }
    const auto windowText = Q(platform::clWindowText);
    if (col == 0 && row > 0) {
        painter.setPen(windowText);
        canvas.Font()->Assign(grid_->Font());
        canvas.Font()->SetColor(platform::clWindowText);
        canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
        // The row number stands at the left and the cell's own text at the right of the same box,
        // each drawn on a single line.
        platform::TRect numberBox{box.left() + 2, box.top() + 2, box.right() - 1, box.bottom() + 1};
        canvas.DrawText(QString::number(row), numberBox, platform::DT_LEFT | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
        platform::TRect textBox{box.left(), box.top(), box.right() - 1, box.bottom() + 1};
        canvas.DrawText(cell.Text(), textBox,
                        platform::DT_RIGHT | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
        return;
    }
    if (row == 0) {
        if (col > 0) {
            canvas.Font()->Assign(grid_->Font());
            canvas.Font()->SetColor(platform::clWindowText);
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
            platform::TRect letters{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
            // The first column after the row headers has index 1 but gets the letters for 0. The
            // corner, at column 0, stays without text.
            canvas.DrawText(RMGridColumnLetters(col - 1), letters,
                            platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
        }
        return;
    }
    const QRect inner = box.adjusted(1, 1, -1, -1);
    painter.save();
    // Intersecting keeps the clip set by PaintCells. Replacing it would let a cell scrolled
    // halfway out of view draw over the headers.
    painter.setClipRect(inner, Qt::IntersectClip);
    if (grid_->DrawPicture()) {
        PaintPicture(context, cell, inner, selected);
    } else {
        if (view->HasEventHandlers())
            RMDrawScriptMark(painter, inner.left() + 1, inner.top() + 1);
        const QString text = cell.Text();
        if (!text.isEmpty()) {
            // The font has to be set before measuring, because the height found below depends on
            // it.
            canvas.Font()->Assign(cell.Font());
            if (selected)
                canvas.Font()->SetColor(grid_->HighLightTextColor());
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
            const bool wrap = cell.AutoWordBreak();
            quint32 flags = platform::DT_NOPREFIX | (wrap ? platform::DT_WORDBREAK : 0);
            switch (cell.HAlign()) {
            case TRMHAlign::rmhLeft: flags |= platform::DT_LEFT; break;
            case TRMHAlign::rmhRight: flags |= platform::DT_RIGHT; break;
            default: flags |= platform::DT_CENTER; break;
            }
            platform::TRect measured{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1};
            // This call only measures: it changes the rectangle to the size the text needs and
            // draws nothing.
            canvas.DrawText(text, measured, flags | platform::DT_CALCRECT);
            const int height = measured.Height();
            int top = inner.top();
            if (cell.VAlign() == TRMVAlign::rmvCenter)
                top = inner.top() + (inner.height() - height) / 2;
            else if (cell.VAlign() == TRMVAlign::rmvBottom)
                top = inner.bottom() + 1 - height;
            // The width comes from the cell again, not from the measured rectangle, which may be
            // narrower and would spoil right and centred alignment.
            platform::TRect target{inner.left(), top, inner.right() + 1, top + height};
            canvas.DrawText(text, target, flags);
        }
    }
    // Drawn after the content, so the button lies over the text or the picture in the cell's top
    // right corner.
    if (col == grid_->CurrentCol && row == grid_->CurrentRow)
        DrawDropDownButton(painter, inner.right() + 1 - 16, inner.top());
    painter.restore();
}

// Draws the cell's object through a bitmap. The object has to be moved, stripped of its frames and
// perhaps recoloured for this, and a scope guard puts everything back.
void TRMGridControl::PaintPicture(TPaintContext& context, TRMCellInfo& cell, const QRect& box, bool selected)
{
    TRMView* view = cell.View();
    QPainter& painter = context.painter;
    // Only the part of the box that is shown gets a bitmap; the object is
    // drawn at its offset inside it.
    const QRect shown = box.intersected(context.area).intersected(viewport()->rect());
    if (!shown.isEmpty()) {
        // Cutting to the repainted area and the viewport limits the bitmap's size, however large a
        // merged range is.
        QImage image(shown.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter imagePainter(&image);
            // If the box begins at 100 and is shown from 130 on, everything moves by -30, so the
            // bitmap holds the right part of the object.
            imagePainter.translate(box.left() - shown.left(), box.top() - shown.top());
            platform::TCanvas canvas;
            canvas.SetPainterDevice(&imagePainter, platform::TCanvasKind::ckBitmap);
            const qint32 left = view->nmLeft();
            const qint32 top = view->nmTop();
            const qint32 width = view->nmWidth();
            const qint32 height = view->nmHeight();
            const bool frames[4] = {view->LeftFrame()->Visible(), view->TopFrame()->Visible(),
                                    view->RightFrame()->Visible(), view->BottomFrame()->Visible()};
            const qint32 offsetLeft = view->OffsetLeft;
            const qint32 offsetTop = view->OffsetTop;
            const bool focusedFrame = view->DrawFocusedFrame;
            const platform::TColor fill = view->FillColor();
            // Created after all values are read and before the first one is changed. It runs when
            // the block is left, also when Draw throws, so the model keeps its own values.
            const platform::TScopeExit restore([&] {
                view->SetnmLeft(left);
                view->SetnmTop(top);
                view->SetnmWidth(width);
                view->SetnmHeight(height);
                view->LeftFrame()->SetVisible(frames[0]);
                view->TopFrame()->SetVisible(frames[1]);
                view->RightFrame()->SetVisible(frames[2]);
                view->BottomFrame()->SetVisible(frames[3]);
                view->OffsetLeft = offsetLeft;
                view->OffsetTop = offsetTop;
                view->DrawFocusedFrame = focusedFrame;
                view->SetFillColor(fill);
            });
            // The visible frames were already drawn on the grid by PaintCellContent, so the object
            // must not draw them a second time inside the cell.
            view->SetFrameVisible(false);
            view->OffsetLeft = 0;
            view->OffsetTop = 0;
            view->DrawFocusedFrame = false;
            // The object is placed at the origin in the size of the cell, since the translation
            // above takes care of where it appears.
            view->SetspBounds(0, 0, box.width() - 1, box.height() - 1);
            if (selected)
                view->SetFillColor(grid_->FocusedFillColor());
            view->Draw(&canvas);
        }
        // The block above has ended by now, and with it the painter on the bitmap, so the image is
        // complete when it is copied to the screen.
        painter.drawImage(shown.topLeft(), image);
    }
    // The marks go onto the screen after the bitmap, otherwise it would cover them.
    if (view->HasEventHandlers())
        RMDrawScriptMark(painter, box.left() + 1, box.top() + 1);
    // Only memo views can have a highlight, and one without a condition gets no mark. It is drawn
    // 8 pixels to the right of the script mark, so both can be seen.
    if (const auto* memo = dynamic_cast<const TRMCustomMemoView*>(view);
        memo != nullptr && memo->HasHighlight() && !memo->Highlight()->Condition().isEmpty())
        RMDrawHighlightMark(painter, box.left() + 9, box.top() + 1);
}

} // namespace zivurozuzidev
