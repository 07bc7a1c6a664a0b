// The cross-tab in the designer: a sample matrix (one value per level, the
// field names in brackets, with its subtotals and grand totals) laid out
// from the templates and drawn inside a dotted frame.
#include "platform/graphics/canvas.h"
#include "platform/widgets/cursors.h"
#include "platform/widgets/image_list.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/objects/cross_view.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vizadivive {

using platform::Variant;

namespace {

// The sample keeps clear of the object's frame by this much (on a
// dot-matrix page two character cells across and one down).
constexpr double kSampleMargin = 20;
constexpr double kDotMatrixMarginX = 2 * frxCharWidth;
constexpr double kDotMatrixMarginY = frxCharHeight;

double MarginX(bool dotMatrix)
{
    return dotMatrix ? kDotMatrixMarginX : kSampleMargin;
}

double MarginY(bool dotMatrix)
{
    return dotMatrix ? kDotMatrixMarginY : kSampleMargin;
}

// Edges within this many pixels of the mouse are under it.
constexpr double kEdgeReach = 2;
// A drag shorter than this in both directions is taken for a click.
constexpr int kDragThreshold = 5;

int RoundPixel(double value)
{
    return int(std::lround(value));
}

// Places a laid-out dot-matrix template without the character grid, half a
// cell in, as the printed matrix will stand.
void PlaceDirect(TfrxCustomMemoView& memo, double left, double top, double width, double height)
{
    // A template of another kind fails the cast and keeps the bounds it already has.
    if (auto* dmp = dynamic_cast<TfrxDMPMemoView*>(&memo))
        dmp->SetBoundsDirect(left + frxCharWidth / 2, top + frxCharHeight / 2, width, height);
}

} // namespace

void TfrxGridLines::Add(TfrxComponent* object, double coord)
{
    // Edges up to 1 apart count as one line, and the line moves to the newest of them. Edges at
    // 100, 100.8 and 101.6 thus end up together at 101.6, though the first and last are more than
    // 1 apart.
    for (TfrxGridLineItem& line : items_)
        if (std::fabs(line.Coord - coord) <= 1) {
            line.Coord = coord;
            line.Objects.push_back(object);
            return;
        }
    items_.push_back({coord, {object}});
}

void TfrxCustomCrossView::AddGridLines(TfrxCustomMemoView& memo)
{
    // Right and bottom edges are the ones recorded because a drag changes a template's width or
    // height and leaves its left and top alone.
    verticalLines_.Add(&memo, memo.Left() + memo.Width());
    horizontalLines_.Add(&memo, memo.Top() + memo.Height());
}

void TfrxCustomCrossView::DrawLaidOut(TfrxCustomMemoView& memo, platform::TCanvas* canvas)
{
    // Recorded without regard to canvas: a measuring pass with a null canvas still fills laidOut_
    // and the grid lines, which the mouse and drop handling read.
    laidOut_.push_back(&memo);
    AddGridLines(memo);
    std::vector<TfrxComponent*> inside;
    for (TfrxComponent* c : memo.Objects())
        inside.push_back(c);
    const auto draw = [&](TfrxComponent& object) {
        auto* view = dynamic_cast<TfrxView*>(&object);
        if (canvas == nullptr || view == nullptr)
            return;
        view->Draw(canvas, drawScaleX_, drawScaleY_, drawOffsetX_, drawOffsetY_);
        if (view->OnBeforePrint.isEmpty())
            return;
        // A handler runs before this object prints: a red mark in its corner.
        canvas->Pen()->SetColor(platform::clRed);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
        const double x = view->AbsLeft() * drawScaleX_ + drawOffsetX_;
        const double y = view->AbsTop() * drawScaleY_ + drawOffsetY_;
        // Four upright strokes form a wedge pointing right. At scale 1 the first stands 2 in and 1
        // down with length 7, the last 5 in and 4 down with length 1; the max keeps a stroke at
        // least one pixel long at small scales.
        for (int k = 0; k < 4; ++k) {
            const int sx = RoundPixel(x + (2 + k) * drawScaleX_);
            const int sy = RoundPixel(y + (1 + k) * drawScaleY_);
            canvas->MoveTo(sx, sy);
            canvas->LineTo(sx, sy + std::max(RoundPixel((7 - 2 * k) * drawScaleY_), 1));
        }
    };
    if (memo.Visible())
        draw(memo);
    for (TfrxComponent* object : inside) {
        // An object placed in a template stays within it.
        const double width = std::min(object->Width(), memo.Width());
        const double height = std::min(object->Height(), memo.Height());
        // The position is corrected and the size passed on unchanged: an object 30 wide at 90 in a
        // template 100 wide moves to 70, and one at -5 moves to 0.
        const double left = std::clamp(object->Left(), 0.0, std::max(memo.Width() - width, 0.0));
        const double top = std::clamp(object->Top(), 0.0, std::max(memo.Height() - height, 0.0));
        object->SetBounds(left, top, object->Width(), object->Height());
        laidOut_.push_back(object);
        if (object->Visible())
            draw(*object);
        for (TfrxComponent* deeper : object->AllObjects())
            if (deeper != object) {
                laidOut_.push_back(deeper);
                if (deeper->Visible())
                    draw(*deeper);
            }
    }
}

void TfrxCustomCrossView::LayOutTree(TfrxCrossHeader& tree, platform::TCanvas* canvas, bool draw, double x, double y,
                                     QPointF& extent)
{
    // Nodes may share a template, so a node's text and bounds are set and drawn before the next
    // node is taken. The extent starts at the caller's origin and grows to the furthest right and
    // bottom edge.
    for (TfrxCrossHeader* node : tree.AllItems()) {
        TfrxCustomMemoView& memo = *node->Memo;
        const QString saved = memo.Text();
        memo.SetText(platform::VarToStr(node->Value));
        const TfrxCrossRect& r = node->Bounds;
        memo.SetBounds(r.Left + x, r.Top + y, r.Width, r.Height);
        extent.setX(std::max(extent.x(), r.Right() + x));
        extent.setY(std::max(extent.y(), r.Bottom() + y));
        // A template left undrawn still gives its edges to the grid lines, so that its size can be
        // dragged.
        if (draw && memo.Visible())
            DrawLaidOut(memo, canvas);
        else
            AddGridLines(memo);
        memo.SetText(saved);
        PlaceDirect(memo, r.Left + x, r.Top + y, r.Width, r.Height);
    }
}

void TfrxCustomCrossView::LayOutCells(platform::TCanvas* canvas, double x, double y, QPointF& extent)
{
    // Collected afresh, not taken from rowLeaves_ and columnLeaves_: AddCellHeaders fills those
    // before it hangs cell headers below them, and here the cell headers must count as leaves for
    // CellOf to name a level.
    const std::vector<TfrxCrossHeader*> rowLeaves = rowHeader_->TerminalItems();
    const std::vector<TfrxCrossHeader*> columnLeaves = columnHeader_->TerminalItems();
    for (TfrxCrossHeader* rowLeaf : rowLeaves) {
        for (TfrxCrossHeader* columnLeaf : columnLeaves) {
            const TCellRef ref = CellOf(*rowLeaf, *columnLeaf);
            TfrxCustomMemoView& memo = *CellTemplate(rowLeaf->TotalIndex, columnLeaf->TotalIndex, ref.Level);
            memo.SetVisible(true);
            memo.SetRestrictions(memo.Restrictions() | rfDontDelete | rfDontEdit);
            // The number format comes from the level's cell memo, the look from the template
            // chosen for this crossing of totals.
            memo.SetText(cellMemos_[size_t(ref.Level)]->FormatData(GetValue(ref.Row, ref.Column, ref.Level)));
            const double left = columnLeaf->Bounds.Left + x;
            const double top = rowLeaf->Bounds.Top + y;
            memo.SetBounds(left, top, columnLeaf->Bounds.Width, rowLeaf->Bounds.Height);
            extent.setX(std::max(extent.x(), left + columnLeaf->Bounds.Width));
            extent.setY(std::max(extent.y(), top + rowLeaf->Bounds.Height));
            DrawLaidOut(memo, canvas);
            PlaceDirect(memo, left, top, columnLeaf->Bounds.Width, rowLeaf->Bounds.Height);
        }
    }
}

QPointF TfrxCustomCrossView::DrawCross(platform::TCanvas* canvas, double scaleX, double scaleY, double originX,
                                       double originY, double deviceOffsetX, double deviceOffsetY)
{
    // Emptied before the validity test, so an invalid cross leaves no old edges or templates for
    // the mouse to hit. The zero size returned then tells Draw to leave the object's size alone.
    laidOut_.clear();
    verticalLines_.Clear();
    horizontalLines_.Clear();
    if (!IsCrossValid())
        return {0, 0};
    drawScaleX_ = scaleX;
    drawScaleY_ = scaleY;
    drawOffsetX_ = deviceOffsetX;
    drawOffsetY_ = deviceOffsetY;
    BeginMatrix();
    NameTemplates(false);
    const auto sample = [](const platform::TStrings& fields, int levels) {
        std::vector<Variant> keys;
        for (int i = 0; i < levels; ++i)
            keys.emplace_back(QStringLiteral("[") + fields.Strings(i) + QStringLiteral("]"));
        return keys;
    };
    AddValue(sample(*RowFields(), rowLevels_), sample(*ColumnFields(), columnLevels_),
             std::vector<Variant>(size_t(cellLevels_), Variant(0)));
    EndMatrix();
    // Starting at the origin makes the final subtraction the size covered: an origin of 50, 40 and
    // a furthest corner of 250, 140 give 200 by 100.
    QPointF extent(originX, originY);
    const double rowHeaderWidth = RowHeaderWidth();
    const double columnHeaderHeight = ColumnHeaderHeight();
    if (corner_->Visible)
        LayOutTree(*corner_, canvas, true, originX, originY, extent);
    // With fixed sizes a hidden column header is still laid out, undrawn, since its edges are what
    // the user drags to set column widths.
    if (columnHeader_->Visible || !autoSize_)
        LayOutTree(*columnHeader_, canvas, columnHeader_->Visible, originX + rowHeaderWidth, originY, extent);
    if (rowHeader_->Visible)
        LayOutTree(*rowHeader_, canvas, true, originX, originY + columnHeaderHeight, extent);
    LayOutCells(canvas, originX + rowHeaderWidth, originY + columnHeaderHeight, extent);
    return extent - QPointF(originX, originY);
}

void TfrxCustomCrossView::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                               double offsetY)
{
    designScaleX_ = scaleX;
    designScaleY_ = scaleY;
    // A first pass without a canvas measures the sample, because the object's size must be settled
    // before BeginDraw. A matrix of 200 by 100 makes the object 240 by 140, and an empty one
    // leaves the size as it was.
    const QPointF size = DrawCross(nullptr, 1, 1, AbsLeft(), AbsTop());
    if (size.x() > 0 && size.y() > 0) {
        SetWidth(size.x() + 2 * kSampleMargin);
        SetHeight(size.y() + 2 * kSampleMargin);
    }
    SetFillType(TfrxFillType::ftBrush);
    if (auto* fill = dynamic_cast<TfrxBrushFill*>(Fill())) {
        fill->SetBackColor(platform::clWhite);
        fill->SetStyle(platform::TBrushStyle::bsSolid);
    }
    Frame()->SetStyle(TfrxFrameStyle::fsDot);
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    DrawFrame();
    // The second pass draws over the background and records the templates again at the margin,
    // where the mouse handlers expect them.
    DrawCross(canvas, scaleX, scaleY, AbsLeft() + MarginX(dotMatrix_), AbsTop() + MarginY(dotMatrix_), offsetX,
              offsetY);
    if (canvas != nullptr)
        if (platform::TImageList* images = frxResources().ObjectImages())
            images->Draw(*canvas, X + 2, Y + 2, dynamic_cast<TfrxDBCrossView*>(this) != nullptr ? 49 : 42);
}

// --- the designer's workspace -----------------------------------------------------------

void TfrxCustomCrossView::LayOutInDesigner()
{
    DrawCross(nullptr, 1, 1, AbsLeft() + MarginX(dotMatrix_), AbsTop() + MarginY(dotMatrix_));
}

bool TfrxCustomCrossView::ContainerAdd(TfrxComponent* object)
{
    // Both false returns come before the object is adopted, so a refused one keeps its owner and
    // parent.
    if (object == nullptr || object == this || dynamic_cast<TfrxCustomCrossView*>(object) != nullptr
        || dynamic_cast<TfrxSubreport*>(object) != nullptr)
        return false;
    LayOutInDesigner();
    const double x = object->AbsLeft();
    const double y = object->AbsTop();
    TfrxComponent* target = nullptr;
    // Where a template and an object inside it both cover the point, the template is found first,
    // since DrawLaidOut records it before its contents. The object being dropped is skipped, or it
    // could become its own parent.
    for (TfrxComponent* c : laidOut_)
        if (c != object && x >= c->AbsLeft() && x <= c->AbsLeft() + c->Width() && y >= c->AbsTop()
            && y <= c->AbsTop() + c->Height()) {
            target = c;
            break;
        }
    if (target == nullptr)
        return false;
    std::vector<int> taken;
    for (TfrxCustomMemoView* memo : AllTemplates())
        for (TfrxComponent* inside : memo->AllObjects())
            if (inside != memo && inside != object)
                taken.push_back(inside->Tag());
    // The lowest free tag: with 1, 2 and 4 taken it is 3, and in a cross named Cross1 the object
    // becomes Cross1Object3.
    int tag = 1;
    while (std::find(taken.begin(), taken.end(), tag) != taken.end())
        ++tag;
    // Both offsets are taken before SetParent, after which the object's absolute position would be
    // reckoned from its new parent.
    const double left = x - target->AbsLeft();
    const double top = y - target->AbsTop();
    // The template frees what is placed in it, so the report must not.
    if (platform::TComponent* owner = object->Owner())
        owner->RemoveComponent(object);
    object->SetParent(target);
    object->SetLeft(left);
    object->SetTop(top);
    object->SetTag(tag);
    object->SetName(Name() + QStringLiteral("Object") + QString::number(tag));
    return true;
}

bool TfrxCustomCrossView::HitGridLine(int x, int y, std::vector<TfrxComponent*>& objects, bool& vertical) const
{
    // Mouse pixels become unscaled units: at scale 2 a mouse at 300 tests 150.
    const double px = x / designScaleX_;
    const double py = y / designScaleY_;
    bool hit = false;
    // The last line hit wins, so a row edge wins over a column edge.
    for (const TfrxGridLineItem& line : verticalLines_.Items())
        for (const TfrxComponent* c : line.Objects)
            if (std::fabs(c->AbsLeft() + c->Width() - px) <= kEdgeReach && py >= c->AbsTop()
                && py <= c->AbsTop() + c->Height()) {
                // The whole line is returned though one object was hit, so that templates sharing
                // the edge are resized together. Without a hit, objects and vertical stay as the
                // caller had them.
                objects = line.Objects;
                vertical = true;
                hit = true;
            }
    for (const TfrxGridLineItem& line : horizontalLines_.Items())
        for (const TfrxComponent* c : line.Objects)
            if (std::fabs(c->AbsTop() + c->Height() - py) <= kEdgeReach && px >= c->AbsLeft()
                && px <= c->AbsLeft() + c->Width()) {
                objects = line.Objects;
                vertical = false;
                hit = true;
            }
    return hit;
}

bool TfrxCustomCrossView::ContainerMouseDown(platform::TObject*, int x, int y)
{
    if (designScaleX_ == 0 || designScaleY_ == 0)
        return false;
    LayOutInDesigner();
    dragObjects_.clear();
    mouseStart_ = QPoint(x, y);
    lastMouse_ = mouseStart_;
    // dragObjects_ receives a copy of the line's list and so outlasts a later layout, which clears
    // the grid lines.
    dragging_ = HitGridLine(x, y, dragObjects_, dragVertical_);
    return dragging_;
}

void TfrxCustomCrossView::ContainerMouseMove(platform::TObject* sender, int x, int y)
{
    if (designScaleX_ == 0 || designScaleY_ == 0)
        return;
    if (dragging_) {
        // The edge follows the mouse at any zoom.
        for (TfrxComponent* c : dragObjects_) {
            if (dragVertical_)
                c->SetWidth(c->Width() + (x - lastMouse_.x()) / designScaleX_);
            else
                c->SetHeight(c->Height() + (y - lastMouse_.y()) / designScaleY_);
        }
        // Moved on after the loop, so the objects get the same step and the next move adds just
        // its own: 10 pixels at scale 2 add 5 units.
        lastMouse_ = QPoint(x, y);
        return;
    }
    LayOutInDesigner();
    std::vector<TfrxComponent*> objects;
    bool vertical = false;
    if (!HitGridLine(x, y, objects, vertical))
        return;
    if (auto* widget = dynamic_cast<QWidget*>(sender))
        widget->setCursor(platform::CursorOf(vertical ? platform::crHSplit : platform::crVSplit));
}

void TfrxCustomCrossView::ContainerMouseUp(platform::TObject*, int x, int y)
{
    // Remembered before the flag is cleared, so the drag is over by the time a message appears. A
    // move of 5 pixels passes as a click, 6 count as a drag.
    const bool wasDragging = dragging_;
    dragging_ = false;
    dragObjects_.clear();
    // Automatic sizing measures the sample again and drops the dragged size.
    if (wasDragging && autoSize_
        && (std::abs(x - mouseStart_.x()) > kDragThreshold || std::abs(y - mouseStart_.y()) > kDragThreshold))
        frxModelPrompts().InfoMessage(frxResources().Get(QStringLiteral("crResize")));
}

} // namespace vizadivive
