/*
 * Turns mouse and drag-and-drop events on the design surface into selection changes, moves,
 * resizes, edge splits and new objects. Hovering picks a cursor number from the armed tool and
 * what lies under the pointer; that number then decides what a press starts, how a drag goes on
 * and what the release commits. The working rectangle drag_ is shared by the rubber band, the
 * insertion tools, the line tool and field drops, so one gesture must end before another begins.
 * Moves and resizes change objects during the drag, while insertions, lines and splits wait for
 * the release. A dropped field goes through the same insertion path as a palette tool.
 */
#include "platform/graphics/font.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/dialog_components.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/dialogs/band_types_form.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <optional>

// The surface's mouse: selecting, moving, resizing, splitting a shared
// edge, drawing lines, inserting the palette's tool and dropping fields.
namespace zivurozuzidev {

namespace {

// These are values of cursor_, and they act as the surface's state as well as its look: press,
// drag, release and painting compare against them. They must stay distinct from each other and
// from the numbers that stand for resize handles.
constexpr int kInsertCursor = -3;
constexpr int kLineCursor = 11;
constexpr int kSplitCursor = -14;
constexpr int kPaletteBand = 5;
constexpr int kPaletteSubReport = 2;

// A restriction set is a bit mask, so several restrictions can be in force at once and 0 means
// none.
bool Restricted(TRMDesignerRestrictions set, TRMDesignerRestriction r)
{
    return (set & RMDesignerRestrictionBit(r)) != 0;
}

// The view's edges at a designer zoom of factor percent.
TRMEdges EdgesOf(const TRMView& view, int factor)
{
    // The positions are widened to 64 bits so that adding a width or height cannot overflow. The
    // right edge is converted from the sum left + width, not added up from two rounded pixel
    // values, so two objects that share an edge in model units get the same pixel for it.
    // HoverSplit compares such edges for equality.
    const qint64 left = view.nmLeft();
    const qint64 top = view.nmTop();
    return {RMDesignerPixels(left, factor), RMDesignerPixels(top, factor),
            RMDesignerPixels(left + view.nmWidth(), factor), RMDesignerPixels(top + view.nmHeight(), factor)};
}

TRMEdges EdgesOf(const TRMView& view)
{
    // Reads the zoom on each call. A loop over many objects can read it once and use the other
    // overload, as CollectAlignLines does.
    return EdgesOf(view, RMDesignerFactor());
}

TRMEdges Normalized(TRMEdges r)
{
    // A drag to the left or upwards leaves Right below Left or Bottom below Top. Swapping gives
    // the same area with ordered sides: {120, 50, 40, 90} becomes {40, 50, 120, 90}. Equal sides
    // stay as they are, so an empty rectangle stays empty.
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

bool IsOverlayBand(const TRMView& view)
{
    // Overlay bands are told apart because moving and resizing treat them like free objects: they
    // follow the pointer sideways and may change both width and height, which an ordinary band may
    // not.
    const auto* band = dynamic_cast<const TRMCustomBandView*>(&view);
    return band != nullptr && band->BandType() == TRMBandType::rmbtOverlay;
}

// The add-in entry of a palette index of 100 and above, or none.
TRMAddInObjectInfo* AddInEntry(int index)
{
    // Index 100 is entry 0, so 103 asks for entry 3 and needs at least four registered entries.
    // The arrow (-1) and the built-in types below 100 give null, and callers have to check for it.
    if (index < 100 || index - 100 >= RMAddInObjectCount())
        return nullptr;
    return RMAddInObjectItem(index - 100);
}

bool IsLineEntry(int index)
{
    // The class decides, not the palette position. Straight and diagonal lines share this test and
    // differ in the entry's DefaultValue, which ArmTool reads into FDiagonalLine.
    const TRMAddInObjectInfo* entry = AddInEntry(index);
    return entry != nullptr && entry->ClassRef != nullptr &&
           entry->ClassRef->ClassName.compare(QStringLiteral("TRMLineView"), Qt::CaseInsensitive) == 0;
}

int ToPixels(double value)
{
    // Converting a double outside the range of int is undefined, so the value is clamped to
    // ±1,000,000,000 first, and NaN or infinity becomes 0. Halves round away from zero: 2.5 gives
    // 3 and -2.5 gives -3.
    return std::isfinite(value) ? int(std::clamp(std::round(value), -1.0e9, 1.0e9)) : 0;
}

// The restrictions of the designer are lifted while an insertion sets the
// new object's place and size, and come back however the insertion ends.
class TRestrictionsLifted {
public:
    // The old restrictions are saved in the initialiser list, before the body clears them; saving
    // them after that would store 0 and the destructor would leave the designer unrestricted.
    explicit TRestrictionsLifted(TRMDesignerForm& designer)
        : designer_(designer), saved_(designer.DesignerRestrictions())
    {
        designer_.SetDesignerRestrictions(0);
    }
    ~TRestrictionsLifted() { designer_.SetDesignerRestrictions(saved_); }
    // A copy would put the saved restrictions back a second time, at the end of its own scope, so
    // copying is ruled out.
    TRestrictionsLifted(const TRestrictionsLifted&) = delete;
    TRestrictionsLifted& operator=(const TRestrictionsLifted&) = delete;

private:
    TRMDesignerForm& designer_;
    TRMDesignerRestrictions saved_;
};

} // namespace

TRMGridSteps TRMWorkSpace::Grid() const
{
    // The step is worked out anew on each call from the current page, unit and zoom, so nothing
    // has to be refreshed when one of them changes. Handlers that need it repeatedly keep one
    // result for the length of the event.
    const TRMDesignerGridOptions& options = designer_.GridOptions;
    double pixels = options.GridSizePT;
    // A dialog page is laid out in screen pixels whatever the designer's
    // unit: its grid is the dialog forms' own step.
    const bool dialog = dynamic_cast<TRMDialogPage*>(designer_.Page) != nullptr;
    switch (dialog ? TRMUnitType::rmutScreenPixels : designer_.Report()->UnitType()) {
    case TRMUnitType::rmutScreenPixels:
        if (dialog)
            pixels = options.GridSizeDialogForm;
        break;
    case TRMUnitType::rmutInches:
        // The size goes through thousandths of a millimetre to screen pixels: 0.1 inch is 2540
        // thousandths, which is then converted. The result is still unzoomed; the zoom factor is
        // handed to RMBoundedGridStep below.
        pixels = RMConvertFromMMThousandths(RMConvertToMMThousandths(TRMUnitType::rmutInches, options.GridSizeIN),
                                            TRMUnitType::rmutScreenPixels);
        break;
    default:
        pixels = RMConvertFromMMThousandths(
            RMConvertToMMThousandths(TRMUnitType::rmutCentimeters, options.GridSizeCM), TRMUnitType::rmutScreenPixels);
        break;
    }
    // The longer side of the surface is the bound given for the step. X and Y get the same step,
    // so the grid is square.
    const double limit = std::max(width(), height());
    const double step = RMBoundedGridStep(pixels, designer_.Factor(), limit);
    return {step, step, options.GridAlign};
}

QRect TRMWorkSpace::RubberBand() const
{
    // selecting_ is also set while an insertion tool's rectangle is being stretched, so that
    // rectangle is reported here too.
    return selecting_ ? DragQRect() : QRect();
}

QRect TRMWorkSpace::DragQRect() const
{
    const TRMEdges r = Normalized(drag_);
    // A QRect built from two corners includes both of them: edges 10 and 30 give a width of 21,
    // not 20. Painting and the rubber band's hit test share this rectangle.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
}

// The search starts with one grid step as the best distance and accepts strictly smaller ones, so
// a corner exactly one step away does not count and the first of two equally near corners wins.
// With a step of 10, the point (100, 50) snaps to a corner at (103, 54), 5 pixels off. Corners of
// bands count as well. When nothing is found x and y keep their values, so the caller can fall
// back to the grid.
bool TRMWorkSpace::FindNearestEdge(int& x, int& y)
{
    // Corners and the point are both in surface pixels at the zoom.
    double best = Grid().X;
    bool found = false;
    QPoint nearest;
    for (const TRMView* view : designer_.Objects()) {
        const TRMEdges e = EdgesOf(*view);
        for (const QPoint corner : {QPoint(e.Left, e.Top), QPoint(e.Right, e.Top), QPoint(e.Right, e.Bottom),
                                    QPoint(e.Left, e.Bottom)}) {
            const double distance = std::hypot(double(corner.x() - x), double(corner.y() - y));
            if (distance < best) {
                best = distance;
                nearest = corner;
                found = true;
            }
        }
    }
    if (found) {
        x = nearest.x();
        y = nearest.y();
    }
    return found;
}

void TRMWorkSpace::GetMultipleSelected()
{
    // While a selection hold is alive its list answers at once, without a pass over the page. That
    // list has to match the Selected flags, so code that changes flags under a hold must reread it
    // first, as MoveSelection does.
    if (const std::vector<TRMView*>* held = designer_.HeldSelection()) {
        multiple_ = held->size() > 1;
        return;
    }
    int count = 0;
    for (const TRMView* view : designer_.Objects())
        count += view->Selected ? 1 : 0;
    multiple_ = count > 1;
}

void TRMWorkSpace::SetCursorNumber(int number)
{
    // The number is stored, not just the shape, because different states share one shape: -9 and
    // the split cursor look alike, yet one resizes an object and the other moves a shared edge.
    // Setting the Qt cursor directly would leave the mouse handlers in the old state.
    cursor_ = number;
    switch (number) {
    case -8: setCursor(Qt::SizeFDiagCursor); break;
    case -6: setCursor(Qt::SizeBDiagCursor); break;
    case -7: setCursor(Qt::SizeVerCursor); break;
    case -9:
    case kSplitCursor: setCursor(Qt::SizeHorCursor); break;
    case 12:
    case kLineCursor:
    case kInsertCursor: setCursor(Qt::CrossCursor); break;
    default: unsetCursor(); break;
    }
}

void TRMWorkSpace::mousePressEvent(QMouseEvent* event)
{
    // A press is handled by the first case that fits: a rectangle with Ctrl or an insertion tool,
    // a line, a press with the arrow, or the start of a drag on a handle or shared edge. The first
    // two return early and never reach the drag setup at the end.
    FFieldListBox->hide();
    setFocus();
    QPoint at = event->position().toPoint();
    int x = at.x();
    int y = at.y();
    const bool left = event->button() == Qt::LeftButton;
    FMouseButtonDown = true;
    FListAlignLine.Clear();
    const auto clearSelection = [this] {
        UnSelectAll();
        multiple_ = false;
    };
    if (left && ((event->modifiers() & Qt::ControlModifier) || cursor_ == kInsertCursor)) {
        // With Ctrl held the rubber band starts even on top of an object, where a plain press
        // would select or drag that object.
        selecting_ = true;
        if (cursor_ == kInsertCursor) {
            RMRoundCoord(x, y, Grid());
            // Keeps the default-sized rectangle that followed the pointer, because drag_ shrinks
            // to a point below. If the button is released without a drag, mouseReleaseEvent takes
            // insertRect_ back, so a simple click inserts an object of default size.
            insertRect_ = drag_;
        }
        drag_ = {x, y, x, y};
        clearSelection();
        update();
        return;
    }
    if (left && cursor_ == kLineCursor) {
        const TRMGridSteps grid = Grid();
        // An object's corner takes precedence over the grid: rounding runs just when no corner is
        // near enough. With alignment off the line starts exactly at the pointer.
        if (grid.Align && !FindNearestEdge(x, y))
            RMRoundCoord(x, y, grid);
        drag_ = {x, y, x, y};
        clearSelection();
        // The last point starts where the line's end starts, at the snapped place. Drag adds
        // differences to the end, so it catches up with the pointer: snapped to 100 with the
        // pointer at 107, the end becomes 100 + 7 = 107.
        FLastX = x;
        FLastY = y;
        update();
        return;
    }
    if (cursor_ == 0) {
        // Objects are looked up with the arrow cursor alone. On a resize handle or a shared edge
        // the press belongs to the current selection, which must survive it. The list is searched
        // from its end, so of several objects under the pointer the last in page order is hit.
        const std::vector<TRMView*> objects = designer_.Objects();
        TRMView* hit = nullptr;
        const int factor = RMDesignerFactor();
        for (auto it = objects.rbegin(); it != objects.rend() && hit == nullptr; ++it)
            if (RMPointOnView(**it, x, y, factor))
                hit = *it;
        if (hit == nullptr) {
            clearSelection();
            if (left) {
                selecting_ = true;
                drag_ = {x, y, x, y};
                update();
            } else {
                // The right button on empty paper opens the context menu
                // (its Paste lands at the pointer).
                FMouseButtonDown = false;
                SelectionChanged();
                if (event->button() == Qt::RightButton)
                    if (auto* editor = dynamic_cast<TRMReportPageEditor*>(designer_.PageEditor()))
                        editor->ShowPopupMenu(event->globalPosition().toPoint());
            }
            update();
            return;
        }
        bool changed = true;
        // A press on the drop-down button opens the field chooser and leaves the selection alone,
        // unless Shift is down, which makes it an ordinary toggle.
        const bool dropDown = hit == FCurrentView && OnDropDownButton(at);
        if (event->modifiers() & Qt::ShiftModifier) {
            hit->Selected = !hit->Selected;
            designer_.SelNum += hit->Selected ? 1 : -1;
        } else if (hit->Selected || dropDown) {
            // Pressing an object that is already selected keeps the whole selection, so that a
            // group can be dragged by one of its members.
            changed = false;
        } else {
            UnSelectAll();
            hit->Selected = true;
            designer_.SelNum = 1;
        }
        // FirstSelected must not point to an object that is no longer selected. It is dropped when
        // the selection is empty or its object was toggled off. With one object left it is the one
        // pressed, or null if the press has just deselected that one and another remains.
        if (designer_.SelNum == 0 || (designer_.FirstSelected != nullptr && !designer_.FirstSelected->Selected))
            designer_.FirstSelected = nullptr;
        if (designer_.SelNum == 1)
            designer_.FirstSelected = hit->Selected ? hit : nullptr;
        if (dropDown && !(event->modifiers() & Qt::ShiftModifier))
            OpenFieldChooser();
        // Taken after the flags have settled, because a hold taken earlier would hand out the old
        // selection. It ends with this block, before the context menu can open and run commands.
        const TRMSelectionHold hold(designer_);
        GetMultipleSelected();
        if (changed)
            SelectionChanged();
    }
    if (designer_.SelNum == 0)
        multiple_ = false;
    FLastX = x;
    FLastY = y;
    // Prepares a possible drag. regionPending_ puts off the undo step until something really
    // changes, so a mere click records none; firstMove_ lets the first real move decide whether a
    // band takes its contents along; and the band carried by the previous drag is forgotten.
    FMoved = false;
    regionPending_ = true;
    firstMove_ = true;
    carrier_ = nullptr;
    if (event->button() == Qt::RightButton) {
        // mouseReleaseEvent ignores buttons other than the left one, so the flag is cleared here;
        // otherwise moves after the menu closes could be taken for a drag.
        FMouseButtonDown = false;
        SelectionChanged();
        if (auto* editor = dynamic_cast<TRMReportPageEditor*>(designer_.PageEditor()))
            editor->ShowPopupMenu(event->globalPosition().toPoint());
    }
    update();
}

void TRMWorkSpace::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (OnPointerMoved)
        OnPointerMoved(at);
    // The flag alone is not enough: if a release did not arrive here, it is still set while no
    // button is down. Such a move counts as hovering.
    if (!FMouseButtonDown || event->buttons() == Qt::NoButton) {
        ArmTool(at);
        return;
    }
    Drag(event);
}

void TRMWorkSpace::ArmTool(const QPoint& at)
{
    // Runs on each hover move and derives mode and cursor from FSelectedObjIndex, so the palette
    // just has to set the index and the tool is ready at the next move. Line entries are tested
    // first, since their index is also 100 or more and they would otherwise be treated as
    // rectangle tools.
    FListAlignLine.Clear();
    if (IsLineEntry(FSelectedObjIndex)) {
        FMode = mdSelect;
        FDiagonalLine = AddInEntry(FSelectedObjIndex)->DefaultValue != 0;
        SetCursorNumber(kLineCursor);
        return;
    }
    if (FSelectedObjIndex < 0) {
        FMode = mdSelect;
        // Resets just the cursors that a tool set; a handle or split cursor is left to the hover
        // tests that follow.
        if (cursor_ == kInsertCursor || cursor_ == kLineCursor)
            SetCursorNumber(0);
        if (designer_.SelNum == 0) {
            // With nothing selected, the rectangle shrinks to the pointer, so that the position
            // display has a point to show.
            drag_ = {at.x(), at.y(), at.x(), at.y()};
            ShowPosition(false);
        }
        // The order sets the precedence: handles first, then a shared edge between selected
        // objects, then the field button. Each later test runs only while the cursor is still the
        // arrow.
        Hover(at);
        if (cursor_ == 0 && designer_.SelNum >= 2)
            HoverSplit(at);
        if (cursor_ == 0)
            FindCurrentView(at);
        return;
    }
    FMode = mdInsert;
    int x = at.x();
    int y = at.y();
    const TRMGridSteps grid = Grid();
    RMRoundCoord(x, y, grid);
    if (cursor_ != kInsertCursor) {
        // The size is worked out once, when the tool is armed; later moves keep it and change the
        // place. A default of 96 by 24 becomes 144 by 36 at 150 percent. A band starts as wide as
        // the surface.
        int w = 96;
        int h = 24;
        if (const TRMAddInObjectInfo* entry = AddInEntry(FSelectedObjIndex);
            entry != nullptr && entry->ClassRef != nullptr && entry->ClassRef->Create) {
            if (std::unique_ptr<TRMView> sample = entry->ClassRef->Create())
                sample->DefaultSize(w, h);
        }
        // Default sizes are unzoomed pixels.
        const double zoom = designer_.Factor() / 100.0;
        w = ToPixels(w * zoom);
        h = ToPixels(h * zoom);
        if (FSelectedObjIndex == kPaletteBand)
            w = width();
        drag_ = {x, y, x + w, y + h};
        SetCursorNumber(kInsertCursor);
    }
    // The size is read back from the rectangle itself. This also works after leaveEvent has moved
    // it away, since that shifts the four sides by the same amount.
    const int w = drag_.Right - drag_.Left;
    const int h = drag_.Bottom - drag_.Top;
    drag_ = {x, y, x + w, y + h};
    CollectInsertAlignLines();
    update();
    ShowPosition(true);
}

void TRMWorkSpace::ShowPosition(bool sizes)
{
    auto* editor = dynamic_cast<TRMReportPageEditor*>(designer_.PageEditor());
    if (editor == nullptr)
        return;
    // The flag is raised for this one call, so that later position updates by other code show no
    // sizes.
    editor->FShowSizes = sizes;
    editor->Editor_ShowPosition();
    editor->FShowSizes = false;
}

void TRMWorkSpace::HoverSplit(const QPoint& at)
{
    // Looks for a selected object r under the pointer whose left edge is the right edge of another
    // selected object s. Bands never take part. Three nested conditions must hold, and the first
    // pair found wins.
    const std::vector<TRMView*> objects = designer_.Objects();
    for (TRMView* r : objects) {
        if (!r->Selected || r->IsBand())
            continue;
        const TRMEdges re = EdgesOf(*r);
        if (at.x() < re.Left || at.x() > re.Right || at.y() < re.Top || at.y() > re.Bottom)
            continue;
        for (TRMView* s : objects) {
            if (s == r || !s->Selected || s->IsBand())
                continue;
            // The pointer is already known to be inside r, so the active strip runs from the edge
            // to 2 pixels right of it: an edge at 200 reacts at 200, 201 and 202.
            if (re.Left == EdgesOf(*s).Right && at.x() <= re.Left + 2) {
                // SplRect is a line without width along r's left edge and moves with the drag,
                // while SplX keeps the starting place. ApplySplit takes the distance from their
                // difference. View1 is the left object, View2 the right one.
                FSplitInfo = {{re.Left, re.Top, re.Left, re.Bottom}, re.Left, s, r};
                SetCursorNumber(kSplitCursor);
                return;
            }
        }
    }
}

void TRMWorkSpace::Drag(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const TRMGridSteps grid = Grid();
    if (selecting_) {
        int x = at.x();
        int y = at.y();
        if (cursor_ == kInsertCursor)
            RMRoundCoord(x, y, grid);
        // The pressed corner stays fixed and the opposite one follows the pointer, so the sides
        // may be out of order until Normalized is applied.
        drag_.Right = x;
        drag_.Bottom = y;
        UpdateFeedback();
        if (cursor_ == kInsertCursor)
            ShowPosition(true);
        return;
    }
    if (cursor_ == kLineCursor) {
        drag_.Right += at.x() - FLastX;
        drag_.Bottom += at.y() - FLastY;
        FLastX = at.x();
        FLastY = at.y();
        UpdateFeedback();
        return;
    }
    int dx = at.x() - FLastX;
    int dy = at.y() - FLastY;
    if (cursor_ == kSplitCursor) {
        if (!multiple_)
            return;
        // A split drag moves the drawn line alone; the two objects change in ApplySplit on
        // release. Vertical movement is dropped.
        dy = 0;
        if (!RMGridDragDelta(dx, dy, grid) || dx == 0)
            return;
        if (regionPending_) {
            regionPending_ = false;
            designer_.AddUndoAction(rmacEdit);
        }
        FSplitInfo.SplRect.Left += dx;
        FSplitInfo.SplRect.Right += dx;
        // The last point advances by the step applied instead of jumping to the pointer, so
        // movement not yet applied is still there in the next event's difference.
        FLastX += dx;
        FMoved = true;
        update();
        return;
    }
    if (FMode != mdSelect || designer_.SelNum == 0)
        return;
    if (!RMGridDragDelta(dx, dy, grid))
        return;
    // The undo step, the align lines and the move take the selection from
    // one pass over the page's objects.
    std::optional<TRMSelectionHold> hold(std::in_place, designer_);
    if (regionPending_ && (dx != 0 || dy != 0)) {
        // One undo step covers the whole drag, taken before its first change.
        regionPending_ = false;
        designer_.AddUndoAction(rmacEdit);
    }
    if (cursor_ == 0) {
        // The arrow moves the whole selection; other cursors stand for handles, and those work
        // with one selected object.
        MoveSelection(dx, dy, event->modifiers() & Qt::AltModifier, *hold);
    } else if (designer_.SelNum == 1) {
        // A resize may run the object's script, which could select others.
        hold.reset();
        ResizeSelected(dx, dy);
    }
}

void TRMWorkSpace::MoveSelection(int dx, int dy, bool alt, TRMSelectionHold& hold)
{
    // The lines are collected before the objects move, from their places plus dx and dy. A zero
    // step refreshes the lines and returns with firstMove_ still set, so the Alt key is judged at
    // the first real move.
    CollectAlignLines(dx, dy);
    if (dx == 0 && dy == 0)
        return;
    if (firstMove_ && designer_.SelNum == 1 && !alt) {
        // A band takes the objects that lie wholly inside it along.
        TRMView* band = nullptr;
        for (TRMView* view : hold.Selected())
            if (view->IsBand())
                band = view;
        if (band != nullptr) {
            const std::vector<TRMView*> objects = designer_.Objects();
            for (TRMView* view : RMObjectsInsideBand(objects, *band))
                if (!view->Selected) {
                    // The contents become part of the selection, so later moves of this drag carry
                    // them too. The hold was read before they joined and has to be reread; without
                    // that the loop below would move the band alone.
                    view->Selected = true;
                    ++designer_.SelNum;
                }
            hold.Reread();
            GetMultipleSelected();
            carrier_ = band;
        }
    }
    firstMove_ = false;
    // The carrier's place before the move. Objects that ride along follow the distance it really
    // went, which may differ from dx and dy, since an ordinary band does not move sideways.
    const qint32 carrierLeft = carrier_ != nullptr ? carrier_->nmLeft() : 0;
    const qint32 carrierTop = carrier_ != nullptr ? carrier_->nmTop() : 0;
    std::vector<TRMView*> riding;
    for (TRMView* view : hold.Selected()) {
        // An object that may not move keeps its place in the band that
        // carries it: it goes where the band goes.
        if (carrier_ != nullptr && view != carrier_ && view->MoveForbidden()) {
            // Put off until the loop is done, because the carrier may come later in the list and
            // its new place must be known first.
            riding.push_back(view);
            continue;
        }
        // An ordinary band ignores the horizontal part of the drag and moves up and down only.
        // Free objects, cross-bands and overlay bands take both parts.
        if (!view->IsBand() || view->IsCrossBand() || IsOverlayBand(*view))
            view->SetspLeft_Designer1(view->spLeft_Designer1() + dx);
        view->SetspTop_Designer1(view->spTop_Designer1() + dy);
    }
    for (TRMView* view : riding) {
        // If the carrier's top went from 10000 to 12000, an object at 11000 goes to 13000 and
        // keeps its distance from the band's top.
        view->SetnmLeft(view->nmLeft() + carrier_->nmLeft() - carrierLeft);
        view->SetnmTop(view->nmTop() + carrier_->nmTop() - carrierTop);
    }
    designer_.SetModified(true);
    FMoved = true;
    FLastX += dx;
    FLastY += dy;
    update();
    if (designer_.PageEditor() != nullptr)
        designer_.PageEditor()->Editor_ShowPosition();
}

void TRMWorkSpace::ResizeSelected(int dx, int dy)
{
    CollectAlignLines(dx, dy);
    const std::vector<TRMView*> objects = designer_.Objects();
    // at() throws instead of reading outside the list if no object is selected; the caller has
    // checked that SelNum is 1.
    TRMView* view = objects.at(size_t(designer_.TopSelected()));
    double ddx = dx;
    double ddy = dy;
    if (view->IsBand() && !IsOverlayBand(*view)) {
        // A cross-band changes along its width and an ordinary band along its height, so the other
        // part of the drag is dropped. An overlay band keeps both.
        if (view->IsCrossBand()) {
            ddy = 0;
        } else {
            ddx = 0;
            const TRMEdges b = EdgesOf(*view);
            // Decides which edge is being dragged. The held part is known once a resize is under
            // way; on its first step the distance of the last point from the top middle handle
            // decides. Pulling the bottom edge up is the case limited by the objects on the page.
            const bool topHeld =
                (FCursorType == ct7 || RMAtHandle(FLastX, FLastY, b.Left + (b.Right - b.Left) / 2, b.Top, 2)) &&
                FCursorType != ct8;
            if (ddy < 0 && !topHeld) {
                std::vector<TRMEdges> inside;
                for (const TRMView* other : objects)
                    if (!other->IsBand())
                        inside.push_back(EdgesOf(*other));
                ddy = RMLimitBandShrink(ddy, b, inside);
            }
        }
    }
    designer_.SetModified(true);
    TRMBoundsF bounds{view->spLeft_Designer1(), view->spTop_Designer1(), view->spWidth_Designer1(),
                      view->spHeight_Designer1()};
    // The owner of a sub-object keeps its other sub-objects in line with the
    // right or bottom edge being dragged, while that edge is where it was;
    // an edge that may not move moves none of them.
    if (view->IsSubObject() && view->OnDesignerChangeSize().Assigned() && !view->SizeForbidden()) {
        // Asked before RMResizeBounds runs, with the bounds the object still has, to find out
        // which edge is held. The flag handed to the owner's handler is 0 for ct6 with a
        // horizontal cursor and 1 for ct8 with a vertical one; -1 means no call.
        const TRMCursorType part = RMHeldPart(cursor_, FCursorType, FLastX, FLastY, bounds);
        const int flag = cursor_ == -9 && part == ct6 ? 0 : cursor_ == -7 && part == ct8 ? 1 : -1;
        if (flag >= 0 && (flag == 0 ? ddx : ddy) != 0) {
            std::vector<platform::Variant> args{platform::Variant::FromObject(view), platform::Variant(flag),
                                                platform::Variant(flag == 0 ? ddx : ddy)};
            view->OnDesignerChangeSize().Invoke(args);
        }
    }
    // The held part it returns is passed in again on the next move, so the drag stays with the
    // same edge; the release sets it back to ctNone.
    FCursorType = RMResizeBounds(cursor_, FCursorType, FLastX, FLastY, bounds, ddx, ddy, view->Typ == 3);
    view->SetspLeft_Designer1(bounds.Left);
    view->SetspTop_Designer1(bounds.Top);
    view->SetspWidth_Designer1(bounds.Width);
    view->SetspHeight_Designer1(bounds.Height);
    FMoved = true;
    // Advances by the steps after the limits above. If an upward step of 10 pixels was cut to 4,
    // the last point moves by 4 and the other 6 count again in the next event, so edge and pointer
    // do not drift apart.
    FLastX += ToPixels(ddx);
    FLastY += ToPixels(ddy);
    update();
    if (designer_.PageEditor() != nullptr)
        designer_.PageEditor()->Editor_ShowPosition();
}

void TRMWorkSpace::CollectAlignLines(int dx, int dy)
{
    FListAlignLine.Clear();
    if (!Grid().Align)
        return;
    // Every object's edges once, indexed by coordinate; each moved object
    // is compared with the others that share a coordinate with it.
    const std::vector<TRMView*>& objects = designer_.Objects();
    // Null when no hold is alive; the Selected flags are then read instead.
    const std::vector<TRMView*>* selected = designer_.HeldSelection();
    std::vector<TRMEdges> edges;
    edges.reserve(objects.size());
    std::vector<size_t> moved;
    size_t next = 0;
    const int factor = RMDesignerFactor();
    for (size_t i = 0; i < objects.size(); ++i) {
        const TRMView* view = objects[i];
        edges.push_back(EdgesOf(*view, factor));
        // A selection read already comes in the page's order.
        const bool isSelected =
            selected != nullptr ? next < selected->size() && (*selected)[next] == view : view->Selected;
        if (!isSelected)
            continue;
        // Counts selected bands too, because the held list contains them. Advancing after the band
        // test would stop the match at the first selected band, and the objects behind it would be
        // missed.
        ++next;
        if (!view->IsBand())
            moved.push_back(i);
    }
    std::vector<TRMEdges> rects;
    rects.reserve(moved.size());
    for (const size_t i : moved) {
        const TRMView* view = objects[i];
        // The moved objects are taken at the place they are about to get, whereas edges holds the
        // page as it stands now.
        rects.push_back({ToPixels(view->spLeft_Designer1() + dx), ToPixels(view->spTop_Designer1() + dy),
                         ToPixels(view->spRight_Designer1() + dx), ToPixels(view->spBottom_Designer1() + dy)});
    }
    const TRMEdgeIndex index(std::move(edges), rects);
    // moved[k] is the object's position in the page list, the same numbering the index was built
    // with; rects[k] is its shifted box. Both vectors must therefore stay in step.
    for (size_t k = 0; k < moved.size(); ++k)
        index.CollectAlignLines(FListAlignLine, rects[k], int(moved[k]));
}

void TRMWorkSpace::CollectInsertAlignLines()
{
    FListAlignLine.Clear();
    if (!Grid().Align)
        return;
    std::vector<TRMEdges> others;
    // Bands are left out, so a new object lines up with other objects and not with band borders.
    for (const TRMView* other : designer_.Objects())
        if (!other->IsBand())
            others.push_back(EdgesOf(*other));
    RMCollectAlignLines(FListAlignLine, drag_, others);
}

void TRMWorkSpace::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FMouseButtonDown = false;
    FListAlignLine.Clear();
    if (cursor_ == kInsertCursor) {
        FMode = mdSelect;
        selecting_ = false;
        // The press shrank drag_ to a point, so equal sides mean a click without a drag, and the
        // rectangle saved at the press is used.
        if (drag_.Left == drag_.Right && drag_.Top == drag_.Bottom)
            drag_ = insertRect_;
        drag_ = Normalized(drag_);
        InsertObject();
        return;
    }
    if (cursor_ == kLineCursor) {
        InsertLine();
        return;
    }
    if (selecting_) {
        selecting_ = false;
        // The press already cleared the selection, so counting the objects marked here gives the
        // full number. Bands cannot be selected this way.
        const QRect band = DragQRect();
        int count = 0;
        for (TRMView* view : designer_.Objects())
            if (!view->IsBand() && RMBandTouchesView(*view, band)) {
                view->Selected = true;
                ++count;
            }
        designer_.SelNum = count;
        designer_.FirstSelected = nullptr;
        GetMultipleSelected();
        SelectionChanged();
        return;
    }
    if (cursor_ == kSplitCursor && FMoved && multiple_) {
        ApplySplit();
    } else if (!FMoved) {
        SelectionChanged();
    } else if (designer_.SelNum > 0) {
        // The drag's end neither selects nor frees an object: the selection
        // is read once for the count and the tool windows.
        const TRMSelectionHold hold(designer_);
        if (designer_.SelNum == 1) {
            const std::vector<TRMView*> objects = designer_.Objects();
            TRMView* view = objects.at(size_t(designer_.TopSelected()));
            // Dragging an edge past the opposite one leaves a negative size. It is turned into the
            // same box with positive sides: left 100 with width -30 becomes left 70 with width 30.
            // Objects with Typ 3 are exempt and keep the sign.
            if (view->Typ != 3) {
                if (const double w = view->spWidth_Designer1(); w < 0) {
                    view->SetspLeft_Designer1(view->spLeft_Designer1() + w);
                    view->SetspWidth_Designer1(-w);
                }
                if (const double h = view->spHeight_Designer1(); h < 0) {
                    view->SetspTop_Designer1(view->spTop_Designer1() + h);
                    view->SetspHeight_Designer1(-h);
                }
            }
        }
        GetMultipleSelected();
        SelectionChanged();
    }
    FMoved = false;
    FCursorType = ctNone;
}

void TRMWorkSpace::ApplySplit()
{
    // With the edge dragged from 100 to 112, d is 12: a left object 60 wide becomes 72, and a
    // right one at 100 with width 50 goes to 112 with width 38. Both widths must stay above 0, so
    // here d has to lie between -60 and 50, ends excluded.
    const int d = FSplitInfo.SplRect.Left - FSplitInfo.SplX;
    TRMView* v1 = FSplitInfo.View1;
    TRMView* v2 = FSplitInfo.View2;
    // The edge moves whole or not at all: the left object's width and the
    // right one's place and width change together.
    if (v1 != nullptr && v2 != nullptr && v1->spWidth_Designer1() + d > 0 && v2->spWidth_Designer1() - d > 0 &&
        !v1->SizeForbidden() && !v2->MoveForbidden() && !v2->SizeForbidden()) {
        v1->SetspWidth_Designer1(v1->spWidth_Designer1() + d);
        v2->SetspLeft_Designer1(v2->spLeft_Designer1() + d);
        v2->SetspWidth_Designer1(v2->spWidth_Designer1() - d);
        designer_.SetModified(true);
    }
    // Drops the pointers to both objects, so that they are not used after this drag, when the
    // objects may be gone.
    FSplitInfo = {};
    SetCursorNumber(0);
    GetMultipleSelected();
    SelectionChanged();
}

void TRMWorkSpace::ToolDone()
{
    FSelectedObjIndex = -1;
    FMode = mdSelect;
    SetCursorNumber(0);
    if (OnToolDone)
        OnToolDone();
}

void TRMWorkSpace::InsertObject(std::optional<int> bandAtY)
{
    // Creates the object, hands it to the page, places and sizes it, gives it the defaults for new
    // objects and then records the undo step. made stays empty if creating is restricted, the band
    // dialog is cancelled or the tool's entry yields no object.
    TRMCustomPage* page = designer_.Page;
    std::unique_ptr<TRMView> made;
    if (page != nullptr && !Restricted(designer_.DesignerRestrictions(), rmdrDontCreateObj)) {
        if (FSelectedObjIndex == kPaletteBand) {
            TRMBandTypesForm chooser(this);
            const TRMSubReportView* owner = designer_.IsSubreport(designer_.FCurPage);
            chooser.IsSubreport = owner != nullptr && owner->SubReportType() == TRMSubReportType::rmstChild;
            chooser.Prepare([this](int kind) { return designer_.RMCheckBand(kind); });
            if (chooser.exec() == QDialog::Accepted)
                made = RMCreateBand(chooser.SelectedTyp);
        } else if (FSelectedObjIndex >= 100) {
            if (const TRMAddInObjectInfo* entry = AddInEntry(FSelectedObjIndex);
                entry != nullptr && entry->ClassRef != nullptr) {
                made = RMCreateObject(100, entry->ClassRef->ClassName);
                if (made)
                    made->SetObjectSubType(entry->DefaultValue);
            }
        } else if (FSelectedObjIndex >= 0) {
            made = RMCreateObject(FSelectedObjIndex, {});
            if (made)
                made->SetObjectSubType(0);
        }
    }
    if (!made) {
        // Nothing was created: the tool is put down even when FObjRepeat is set, and the page is
        // left as it was.
        FMoved = false;
        FCursorType = ctNone;
        ToolDone();
        update();
        return;
    }
    // The page owns the object from here on; view is just a pointer into the page.
    auto* view = static_cast<TRMView*>(page->AddObject(std::move(made)));
    if (view->NeedCreateName)
        view->CreateName(designer_.Report());
    if (FSelectedObjIndex == kPaletteSubReport) {
        // A sub-report needs a page of its own. It gets the paper and margins of the current page
        // when both are report pages.
        auto* sub = static_cast<TRMSubReportView*>(view);
        auto* current = dynamic_cast<TRMReportPage*>(page);
        TRMCustomPage* added = designer_.Report()->AddReportPage();
        if (auto* report = dynamic_cast<TRMReportPage*>(added); report != nullptr && current != nullptr) {
            report->ChangePaper(current->PageSize(), current->PageWidth(), current->PageHeight(), current->PageBin(),
                                current->PageOrientation());
            for (const TRMPageMarginIndex side : {pmLeft, pmTop, pmRight, pmBottom})
                report->SetspMargin(side, current->spMargin(side));
        }
        added->CreateName(true);
        // Stores the number of the last page, which relies on the new page having been added at
        // the end.
        sub->SubPage = designer_.Report()->Pages().Count() - 1;
    }
    if (view->IsBand() && designer_.PageEditor() != nullptr)
        if (auto* editor = dynamic_cast<TRMReportPageEditor*>(designer_.PageEditor()))
            editor->SendBandsToDown();
    designer_.SetModified(true);
    {
        const TRestrictionsLifted lifted(designer_);
        const TRMGridSteps grid = Grid();
        // A rectangle without extent gets a fallback size: 96 by 24 for text objects, 36 by 36 for
        // others, and on a dialog page the control's own default.
        if (drag_.Left == drag_.Right && drag_.Top == drag_.Bottom) {
            int w = 36;
            int h = 36;
            if (dynamic_cast<TRMCustomMemoView*>(view) != nullptr) {
                w = 96;
                h = 24;
            } else if (dynamic_cast<TRMDialogPage*>(page) != nullptr) {
                view->DefaultSize(w, h);
            }
            drag_.Right = drag_.Left + w;
            drag_.Bottom = drag_.Top + h;
        }
        UnSelectAll();
        view->Selected = true;
        const auto snapX = [&grid](double v) { return grid.Align ? RMSnapToGridLine(v, grid.X) : v; };
        const auto snapY = [&grid](double v) { return grid.Align ? RMSnapToGridLine(v, grid.Y) : v; };
        view->SetspLeft_Designer1(snapX(drag_.Left));
        view->SetspTop_Designer1(snapY(drag_.Top));
        // An object that brings its own size keeps it; the dragged rectangle applies when both
        // sides are still 0.
        if (view->spWidth_Designer1() == 0 && view->spHeight_Designer1() == 0) {
            view->SetspWidth_Designer1(drag_.Right - drag_.Left);
            view->SetspHeight_Designer1(drag_.Bottom - drag_.Top);
        }
        if (view->IsCrossBand())
            view->SetspWidth_Designer1(40);
        int w = ToPixels(view->spWidth_Designer1());
        int h = ToPixels(view->spHeight_Designer1());
        // A side that comes out of the rounding as 0 gets one grid step instead, so a very small
        // drag still leaves an object that can be seen and grabbed. With a step of 8, a side of 0
        // becomes 8.
        RMRoundCoord(w, h, grid);
        if (w == 0)
            w = ToPixels(grid.X);
        if (h == 0)
            h = ToPixels(grid.Y);
        view->SetspWidth_Designer1(snapX(w));
        view->SetspHeight_Designer1(snapY(h));
        // bandAtY is in zoomed surface pixels, so the zoom is taken out before the conversion: 300
        // at 150 percent is 200 unzoomed pixels. Without it the object's own top selects the band.
        // Bands themselves and dialog pages are skipped.
        if (!view->IsBand() && dynamic_cast<TRMReportPage*>(page) != nullptr)
            KeepInsideBand(*view, bandAtY ? RMFromPixels(*bandAtY * 100.0 / designer_.Factor()) : view->nmTop());
        if (auto* memo = dynamic_cast<TRMCustomMemoView*>(view)) {
            const TRMNewObjectDefaults& d = RMNewObjectDefaults();
            const std::pair<TRMFrameLine*, bool> lines[] = {{view->LeftFrame(), d.LeftFrame},
                                                            {view->TopFrame(), d.TopFrame},
                                                            {view->RightFrame(), d.RightFrame},
                                                            {view->BottomFrame(), d.BottomFrame}};
            for (const auto& [line, visible] : lines) {
                line->SetVisible(visible);
                line->SetnmWidth(d.FrameWidth);
                line->SetColor(d.FrameColor);
            }
            view->SetFillColor(d.FillColor);
            // With no font name among the defaults, the object keeps the font it was created with,
            // while size, style and colour are still set.
            if (!d.FontName.isEmpty())
                memo->Font()->SetName(d.FontName);
            memo->Font()->SetSize(d.FontSize);
            memo->Font()->SetStyle(d.FontStyle);
            memo->Font()->SetColor(d.FontColor);
            memo->Font()->SetCharset(d.FontCharset);
            // The defaults are plain integers, so they are forced into the range used here before
            // the cast: 7 becomes 3 for the horizontal alignment and 2 for the vertical one.
            memo->SetHAlign(TRMHAlign(std::clamp(d.HAlign, 0, 3)));
            memo->SetVAlign(TRMVAlign(std::clamp(d.VAlign, 0, 2)));
        }
        designer_.SelNum = 1;
        designer_.FirstSelected = view;
        multiple_ = false;
    }
    // An insertion is recorded after the change, unlike edits and deletions, which are recorded
    // before theirs. The object therefore needs its identifier, place and size by now. The note
    // about the new page follows, because it refers to the step recorded last.
    designer_.SetObjectID(view);
    designer_.AddUndoAction(rmacInsert);
    if (FSelectedObjIndex == kPaletteSubReport)
        if (auto* editor = dynamic_cast<TRMReportPageEditor*>(designer_.PageEditor()))
            editor->NoteLastStepMadePages(*view);
    if (view->IsDialogControl()) {
        // A control dropped into a panel or a group box belongs to it.
        const std::vector<TRMView*> objects = designer_.Objects();
        // Starts at the second to last object, as the last one is the new control itself. Going
        // down from there, the latest container in page order that holds the control's top left
        // corner becomes its parent; points on the border count as inside.
        for (int i = int(objects.size()) - 2; i >= 0; --i) {
            const TRMView* box = objects[size_t(i)];
            if (box->IsContainerControl() && view->spLeft() >= box->spLeft() && view->spLeft() <= box->spRight() &&
                view->spTop() >= box->spTop() && view->spTop() <= box->spBottom()) {
                if (auto* control = dynamic_cast<TRMDialogComponent*>(view))
                    control->SetParentControl(box->Name());
                break;
            }
        }
    }
    if (FSelectedObjIndex == kPaletteSubReport) {
        designer_.SetPageTabs();
        designer_.SetCurPage(designer_.FCurPage);
    }
    designer_.EnableControls();
    FMoved = false;
    FCursorType = ctNone;
    // For repeated insertion the index stays set and only the cursor is reset, so ArmTool arms the
    // tool again at the next move, with a fresh default-sized rectangle.
    if (FObjRepeat)
        SetCursorNumber(0);
    else
        ToolDone();
    SelectionChanged();
}

void TRMWorkSpace::KeepInsideBand(TRMView& view, qint64 at)
{
    // A report prints an object only with a band that holds it whole: one
    // that stuck out of the band it was put in would print once, at its
    // page place, with the data of no record.
    TRMCustomBandView* band = nullptr;
    // A band covers its top but not its bottom, so of two bands that touch, a height on the border
    // belongs to the lower one: top 10000 and height 5000 cover 10000 to 14999. If several match,
    // the last in page order is taken; if none does, the object stays as it is.
    for (TRMView* other : designer_.Objects())
        if (auto* candidate = other->IsBand() ? dynamic_cast<TRMCustomBandView*>(other) : nullptr;
            candidate != nullptr && RMBandTakesObjects(*candidate) && at >= candidate->nmTop() &&
            at < qint64(candidate->nmTop()) + candidate->nmHeight())
            band = candidate;
    if (band == nullptr)
        return;
    // With a band from 10000 to 15000, an object 2000 high at 14000 would end at 16000 and is
    // moved up to 13000. One taller than the band takes the band's top and height. The sum is made
    // in 64 bits so that it cannot overflow.
    const qint64 bandBottom = qint64(band->nmTop()) + band->nmHeight();
    if (view.nmHeight() > band->nmHeight()) {
        view.SetnmTop(band->nmTop());
        view.SetnmHeight(band->nmHeight());
    } else if (view.nmTop() < band->nmTop()) {
        view.SetnmTop(band->nmTop());
    } else if (qint64(view.nmTop()) + view.nmHeight() > bandBottom) {
        view.SetnmTop(qint32(bandBottom - view.nmHeight()));
    }
}

void TRMWorkSpace::InsertLine()
{
    const TRMEdges r = drag_;
    // A press without a drag inserts nothing. The tool stays armed here, as it does after a
    // successful insertion, so lines can be drawn one after another.
    if ((r.Left == r.Right && r.Top == r.Bottom) || Restricted(designer_.DesignerRestrictions(), rmdrDontCreateObj) ||
        designer_.Page == nullptr) {
        update();
        return;
    }
    const TRMAddInObjectInfo* entry = AddInEntry(FSelectedObjIndex);
    if (entry == nullptr || entry->ClassRef == nullptr)
        return;
    std::unique_ptr<TRMView> made = RMCreateObject(100, entry->ClassRef->ClassName);
    if (!made)
        return;
    made->SetObjectSubType(entry->DefaultValue);
    auto* view = static_cast<TRMView*>(designer_.Page->AddObject(std::move(made)));
    if (view->NeedCreateName)
        view->CreateName(designer_.Report());
    {
        const TRestrictionsLifted lifted(designer_);
        UnSelectAll();
        // The rectangle is not normalised, so the direction of the drag is kept in the signs: from
        // (80, 10) to (50, 40) gives width -30 and height 30.
        view->SetspLeft_Designer1(r.Left);
        view->SetspTop_Designer1(r.Top);
        view->SetspWidth_Designer1(r.Right - r.Left);
        view->SetspHeight_Designer1(r.Bottom - r.Top);
        view->Selected = true;
        designer_.SelNum = 1;
        designer_.FirstSelected = view;
    }
    designer_.SetModified(true);
    // The line gets its identifier before the insertion is recorded, so
    // that undoing it finds the line and nothing else.
    designer_.SetObjectID(view);
    designer_.AddUndoAction(rmacInsert);
    designer_.EnableControls();
    drag_ = {};
    SelectionChanged();
}

void TRMWorkSpace::DeleteObjects(bool addUndoAction)
{
    if (Restricted(designer_.DesignerRestrictions(), rmdrDontDeleteObj) || designer_.Page == nullptr)
        return;
    // The step is recorded while the objects still exist. Callers pass false when no step should
    // be added for the deletion.
    if (addUndoAction)
        designer_.AddUndoAction(rmacDelete);
    TRMCustomPage* page = designer_.Page;
    QStringList containers;
    // Taken first: an object that goes takes its sub-objects along, from
    // anywhere in the page's list. A sub-object goes only with its owner.
    std::vector<TRMView*> going;
    for (int i = page->Count() - 1; i >= 0; --i) {
        auto* view = dynamic_cast<TRMView*>(page->Objects(i));
        if (view != nullptr && view->Selected && !view->HasRestriction(rmrtDontDelete) && !view->IsSubObject())
            going.push_back(view);
    }
    // Both pointers could refer to an object about to be freed, so they are cleared before the
    // first deletion.
    FCurrentView = nullptr;
    FCurrentBand = nullptr;
    for (TRMView* view : going) {
        // The position is searched again for each object, because earlier deletions shift the
        // list. The search compares addresses without following the pointer, so an object that has
        // already gone with another is simply not found and is skipped.
        int at = page->Count() - 1;
        while (at >= 0 && page->Objects(at) != view)
            --at;
        if (at < 0)
            continue;
        // The name is read while the container still exists; the loop further down finds its
        // controls by that name.
        if (view->IsContainerControl())
            containers << view->Name();
        // Freed in its place, so that it still knows its page and takes its
        // sub-objects along.
        page->Delete(at);
        designer_.SetModified(true);
    }
    // Controls refer to their container by name, so they are removed in a second pass, whether or
    // not they were selected themselves.
    for (int i = page->Count() - 1; i >= 0 && !containers.isEmpty(); --i)
        if (auto* view = dynamic_cast<TRMView*>(page->Objects(i));
            view != nullptr && containers.contains(view->ParentControlName()))
            page->Delete(i);
    designer_.ResetSelection();
    designer_.FirstSelected = nullptr;
    multiple_ = false;
    update();
}

void TRMWorkSpace::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press that completes a double click neither selects nor drags.
    selecting_ = false;
    // Moves that follow, with the button perhaps still down, count as hovering and drag nothing.
    FMouseButtonDown = false;
    FDoubleClickFlag = true;
    // With one object selected a double click runs the edit command, as F2
    // does.
    if (event->button() != Qt::LeftButton || designer_.SelNum != 1)
        return;
    if (auto* editor = dynamic_cast<TRMReportPageEditor*>(designer_.PageEditor()))
        editor->EditObject();
    update();
}

void TRMWorkSpace::leaveEvent(QEvent*)
{
    if ((FMode == mdInsert && !FMouseButtonDown) || FDragFlag) {
        // Shifts the preview far outside the surface without changing its size, so it vanishes
        // from view and the next move can bring it back as it was.
        drag_ = {drag_.Left - 10000, drag_.Top - 10000, drag_.Right - 10000, drag_.Bottom - 10000};
        update();
    }
}

bool TRMWorkSpace::AcceptsFieldDrag(const QDropEvent& event) const
{
    // Accepts a drag that carries a field reference, while creating objects is allowed and the
    // current page is a report page.
    return event.mimeData() != nullptr &&
           event.mimeData()->hasFormat(QString::fromLatin1(RMFieldReferenceMimeType)) &&
           !Restricted(designer_.DesignerRestrictions(), rmdrDontCreateObj) &&
           dynamic_cast<TRMReportPage*>(designer_.Page) != nullptr;
}

void TRMWorkSpace::PlaceFieldRect(const QPoint& at)
{
    int x = at.x();
    int y = at.y();
    RMRoundCoord(x, y, Grid());
    const int w = drag_.Right - drag_.Left;
    const int h = drag_.Bottom - drag_.Top;
    // The rectangle keeps its size and starts 4 pixels above and left of the rounded pointer
    // position.
    drag_ = {x - 4, y - 4, x - 4 + w, y - 4 + h};
    update();
}

void TRMWorkSpace::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AcceptsFieldDrag(*event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    FDragFlag = true;
    drag_ = {0, 0, 96, 24};
    PlaceFieldRect(event->position().toPoint());
}

void TRMWorkSpace::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FDragFlag) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    PlaceFieldRect(event->position().toPoint());
}

void TRMWorkSpace::dragLeaveEvent(QDragLeaveEvent*)
{
    FDragFlag = false;
    update();
}

void TRMWorkSpace::dropEvent(QDropEvent* event)
{
    // Permission and page are checked again, since they are not tested between entering and
    // dropping.
    if (!FDragFlag || !AcceptsFieldDrag(*event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    FDragFlag = false;
    PlaceFieldRect(event->position().toPoint());
    // Any program can drag data of the type: a reference that would not
    // read back as the same field is refused.
    const QString reference =
        QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(RMFieldReferenceMimeType)));
    if (reference.isEmpty() || !RMFieldReferenceReadsBack(reference)) {
        update();
        RMRefuseFieldReference(reference);
        return;
    }
    // The field lands as a text object of the default size, kept within
    // the printable width.
    if (drag_.Right > width()) {
        // On a surface 800 wide, a field 96 wide dropped at 760 is moved to 704 and ends at 800.
        // If the surface is narrower than the field, it starts at 0 and is cut to the surface's
        // width.
        const int w = drag_.Right - drag_.Left;
        drag_.Left = std::max(0, width() - w);
        drag_.Right = std::min(drag_.Left + w, width());
    }
    UnSelectAll();
    // Arms the text tool as the palette would, so InsertObject creates a text object from drag_
    // and then resets the tool.
    FSelectedObjIndex = 0;
    SetCursorNumber(kInsertCursor);
    // InsertObject reports no result, so the object count shows whether it added something. If it
    // did, the new object is the last in the list.
    const int before = designer_.Page->Count();
    // The field goes into the band under the pointer, wherever its
    // rectangle's corner fell.
    InsertObject(event->position().toPoint().y());
    if (designer_.Page->Count() == before)
        return;
    auto* view = static_cast<TRMView*>(designer_.Page->Objects(designer_.Page->Count() - 1));
    view->Memo()->SetText(QStringLiteral("[") + reference + QStringLiteral("]"));
    if (auto* memo = dynamic_cast<TRMCustomMemoView*>(view))
        memo->SetDBFieldOnly(true);
    update();
}

void TRMWorkSpace::DrawFeedback(QPainter& painter)
{
    // Draws from the current gesture state and changes none of it, so it can be repeated over a
    // page image that was painted earlier.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Qt::NoBrush);
    if (selecting_ || cursor_ == kInsertCursor || FDragFlag) {
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
        painter.drawRect(DragQRect());
    }
    if (cursor_ == kLineCursor && FMouseButtonDown) {
        // Works on a copy, so drag_ keeps the pointer's true end. A line tool that is not diagonal
        // shows the longer direction: 50 across and 20 down is drawn horizontally, and equal
        // distances are drawn vertically.
        TRMEdges r = drag_;
        if (!FDiagonalLine) {
            if (std::abs(r.Bottom - r.Top) < std::abs(r.Right - r.Left))
                r.Bottom = r.Top;
            else
                r.Right = r.Left;
        }
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(r.Left, r.Top, r.Right, r.Bottom);
    }
    if (cursor_ == kSplitCursor && FMoved) {
        painter.setPen(QPen(Qt::black, 1));
        const TRMEdges& s = FSplitInfo.SplRect;
        painter.drawLine(s.Left, s.Top, s.Right, s.Bottom);
    }
    painter.setPen(QPen(QColor(0x00, 0x80, 0xFF), 1, Qt::DashLine));
    for (const TRMAlignLineItem& line : FListAlignLine.All())
        painter.drawLine(line.Left, line.Top, line.Right, line.Bottom);
}

} // namespace zivurozuzidev
