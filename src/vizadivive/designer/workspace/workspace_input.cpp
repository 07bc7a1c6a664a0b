/*
 * Turns mouse and key events into the workspace's gestures. With no button held, the hover logic
 * decides what a press at that spot would do and leaves the answer in the mode and handle fields;
 * the press either takes up that mode or hit-tests for an object and starts a move or a lasso.
 * Moves are applied as differences from the last accepted pointer position, kept in page units,
 * and the release rounds the geometry, re-attaches objects to bands and reports the change. Arrow
 * keys bypass the modes and act on the selection directly, with the modification reported on key
 * release. An empty selection is represented by the page itself, so code that walks the selection
 * has to leave the page out.
 */
#include "platform/runtime/exceptions.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/designer/workspace/workspace.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace vizadivive {

namespace {

// A null pointer gives false, which the group scaling in MouseMove relies on when it passes an
// object's parent unchecked.
bool IsBand(const TfrxComponent* c)
{
    return dynamic_cast<const TfrxBand*>(c) != nullptr;
}

// A line flagged diagonal but flat in one direction does not count. SelectLasso divides by the
// width of whatever passes this test, so the non-zero checks must stay.
bool IsDiagonalLine(const TfrxComponent* c)
{
    auto* line = dynamic_cast<const TfrxLineView*>(c);
    return line != nullptr && line->Diagonal() && c->Width() != 0 && c->Height() != 0;
}

bool IsContainer(const TfrxComponent* c)
{
    return (c->frComponentStyle() & csContainer) != 0;
}

// Applied when a gesture ends, not on each step, so the rounding does not feed back into the drag.
double R8(double v)
{
    return frxRoundTo8Decimals(v);
}

// Holds four edges in absolute page units. SelectionBounds returns a TfrxRect whose Right and
// Bottom are a width and a height, so the two must not be mixed.
struct TAbsRect {
    double left, top, right, bottom;
};

// The edges are not sorted: an object with a negative width yields right < left, which SelectLasso
// puts in order before testing.
TAbsRect AbsRect(const TfrxComponent* c)
{
    return {c->AbsLeft(), c->AbsTop(), c->AbsLeft() + c->Width(), c->AbsTop() + c->Height()};
}

// Closed intervals overlapping on both axes.
bool Meets(const TAbsRect& a, const TAbsRect& b)
{
    // Touching counts as meeting: a rectangle ending at 100 meets one starting at 100, and a lasso
    // without area can still hit something.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The band swept from c in the direction of (dx, dy).
TAbsRect Strip(const TAbsRect& c, int dx, int dy)
{
    // The strip starts at c's rear edge, not its front one, so objects overlapping c are found as
    // well. It keeps c's extent across the direction, and 1e10 stands for no limit.
    if (dx > 0)
        return {c.left, c.top, 1e10, c.bottom};
    if (dx < 0)
        return {-1e10, c.top, c.right, c.bottom};
    if (dy > 0)
        return {c.left, c.top, c.right, 1e10};
    return {c.left, -1e10, c.right, c.bottom};
}

// Compares edges of the same side, the rear ones as seen in the direction of travel. Going right,
// c at left 10 and n at left 50 are 40 apart, whatever their widths.
double AlongDistance(const TAbsRect& c, const TAbsRect& n, int dx, int dy)
{
    if (dx > 0)
        return n.left - c.left;
    if (dx < 0)
        return c.right - n.right;
    if (dy > 0)
        return n.top - c.top;
    return c.bottom - n.bottom;
}

bool IsDotMatrixText(const TfrxComponent* c)
{
    return dynamic_cast<const TfrxDMPMemoView*>(c) != nullptr;
}

// Components that are not views count as having no frame line.
bool HasLine(const TfrxComponent* c, quint8 side)
{
    auto* view = dynamic_cast<const TfrxView*>(c);
    return view != nullptr && (view->Frame()->Typ() & side) != 0;
}

} // namespace

// With nothing but the page selected the report is all zeros; the mouse handlers report the
// pointer position in that case instead.
TfrxRect TfrxDesignerWorkspace::PositionReport() const
{
    return SelectedObjectCount() != 0 ? SelectionBounds() : TfrxRect{};
}

// Turns a raw pointer distance into the step to apply. Callers advance their reference point by
// the returned step, not to the pointer, so the remainder is carried over: with a grid of 10 a
// distance of 27 gives a step of 20, and the remaining 7 count towards the next one. A vetoed step
// must leave the caller's state untouched, or that remainder is lost.
TfrxDesignerWorkspace::TDragStep TfrxDesignerWorkspace::DragStep(double kx, double ky, bool alt)
{
    TDragStep step{kx, ky, false};
    // Alt reverses the grid setting for the moment: it frees the drag when alignment is on and
    // snaps it when alignment is off.
    if (gridAlign_ != alt) {
        if (std::fabs(kx) < gridX_ && std::fabs(ky) < gridY_)
            step.vetoed = true;
        else {
            // Truncation goes towards zero, so both directions need a full cell: -27 becomes -20.
            // One axis may step while the other stays: (12, 3) on a grid of 10 gives (10, 0).
            step.kx = std::trunc(kx / gridX_) * gridX_;
            step.ky = std::trunc(ky / gridY_) * gridY_;
        }
    } else if (kx == 0 && ky == 0)
        step.vetoed = true;
    // Called even for a vetoed step, with the distances unsnapped, so an override can change the
    // step or lift the veto.
    AdjustDragStep(step.kx, step.ky, step.vetoed);
    return step;
}

// Settles what the next press will do and shows it by the cursor. Handles of the selection come
// first, then band edges, and Alt overrides both with in-place editing. MouseDown trusts the mode
// left here and does not test the handles again.
void TfrxDesignerWorkspace::Hover(int x, int y, Qt::KeyboardModifiers mods)
{
    if (objects_ == nullptr || selectedObjects_ == nullptr)
        return;
    const double px = x / scale_;
    const double py = y / scale_;
    const int count = SelectedObjectCount();
    platform::TCursor cursor = platform::crDefault;
    if (count == 1) {
        mode1_ = TfrxDesignMode1::dmSize;
        ct_ = HandleAt(px, py);
        if (ct_ == ct0)
            mode1_ = TfrxDesignMode1::dmNone;
        cursor = CursorOfHandle(ct_);
    } else if (count >= 2) {
        mode1_ = TfrxDesignMode1::dmScale;
        TfrxComponent* g = GroupScaleObject();
        // Without a group scale object the corner is put far outside the page, so the test below
        // fails without a separate branch.
        const double hx = g != nullptr ? g->AbsLeft() + g->Width() : -1e10;
        const double hy = g != nullptr ? g->AbsTop() + g->Height() : -1e10;
        // The hot zone reaches 2 page units before the corner and 3 past it: for a corner at x =
        // 200, from 198 to 203. It grows on screen with the scale.
        if (hx - 2 <= px && px <= hx + 3 && hy - 2 <= py && py <= hy + 3)
            cursor = platform::crSizeNWSE;
        else
            mode1_ = TfrxDesignMode1::dmNone;
    }
    // Also clears a mode left by an earlier hover when no object is selected. Band edges are tried
    // after the handles, so a handle lying on a band edge can still be grabbed.
    if (mode1_ != TfrxDesignMode1::dmSize && mode1_ != TfrxDesignMode1::dmScale) {
        cursor = platform::crDefault;
        mode1_ = TfrxDesignMode1::dmNone;
        if (TfrxBand* band = BandEdgeAt(px, py)) {
            mode1_ = TfrxDesignMode1::dmSizeBand;
            sizedBand_ = band;
            cursor = band->Vertical() ? platform::crHSplit : platform::crVSplit;
        }
    }
    // With Alt held and no text object near, the mode ends as dmNone even over a handle, so a
    // press there selects or moves instead of resizing. The search stops at the first text object
    // in list order.
    if (mods & Qt::AltModifier) {
        cursor = platform::crDefault;
        mode1_ = TfrxDesignMode1::dmNone;
        for (TfrxComponent* c : AllObjects()) {
            auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
            if (memo != nullptr && NearObject(c, px, py)) {
                inplaceObject_ = memo;
                cursor = platform::crIBeam;
                mode1_ = TfrxDesignMode1::dmInplaceEdit;
                break;
            }
        }
    }
    // Set before the containers are asked, because their hook may replace the cursor. The loop
    // below walks a copy of the list, so a hook that changes the list cannot break the iteration.
    SetCursorNumber(cursor);
    // A container shows its own cursor over the parts it drags.
    if (mode1_ != TfrxDesignMode1::dmSize && mode1_ != TfrxDesignMode1::dmScale)
        for (TfrxComponent* c : std::vector<TfrxComponent*>(AllObjects()))
            if (IsContainer(c) && NearObject(c, px, py))
                c->ContainerMouseMove(this, x, y);
}

// Searches from the end of the list, so a later object wins over an earlier one beneath the same
// point. This is not a pure test: it offers the press to a container it reaches, which may start a
// gesture of its own, so it should run once per press.
TfrxComponent* TfrxDesignerWorkspace::HitObject(double px, double py, bool& container, int x, int y)
{
    container = false;
    for (auto it = AllObjects().rbegin(); it != AllObjects().rend(); ++it) {
        TfrxComponent* c = *it;
        if (dynamic_cast<TfrxReportComponent*>(c) == nullptr || !ObjectUnderPoint(c, px, py))
            continue;
        if (!IsContainer(c))
            return c;
        // When the container takes the press itself, the caller switches to dmContainer and the
        // following moves and the release are passed to it. Otherwise a visible child under the
        // point is preferred, and the container itself is the last choice.
        if (c->ContainerMouseDown(this, x, y)) {
            container = true;
            return c;
        }
        const auto children = c->ContainerObjects();
        for (auto ci = children.rbegin(); ci != children.rend(); ++ci)
            if ((*ci)->Visible() && ObjectUnderPoint(*ci, px, py))
                return *ci;
        return c;
    }
    return nullptr;
}

void TfrxDesignerWorkspace::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseDown(p.x(), p.y(), event->button(), event->modifiers());
}

// Begins a gesture. If the hover left a mode such as sizing or scaling, the selection stays as it
// is; with dmNone the press first changes the selection and then derives the mode from what was
// hit.
void TfrxDesignerWorkspace::MouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // A second button pressed during a gesture is ignored; otherwise it would reset the reference
    // point in the middle of a drag.
    if (!TakesInput() || mouseDown_)
        return;
    // Only the left button and the right button's menu begin anything, so no
    // gesture outlives the release of the button that began it.
    const bool menu = button == Qt::RightButton && PopupMenu != nullptr;
    if (button != Qt::LeftButton && !menu)
        return;
    // Closed before the selection changes, so that the typed text is applied first.
    if (inplaceMemo_->isVisible())
        inplaceMemo_->EditDone();
    // A copy, compared at the end so that a selection change is announced only when there was one.
    const std::vector<TfrxComponent*> before = Selection();
    // On a report page the nearest enclosing scroll area gets the focus; on other pages, or
    // without such an area, the workspace takes it.
    QWidget* keyTarget = this;
    if (dynamic_cast<TfrxReportPage*>(page_) != nullptr)
        for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
            if (qobject_cast<QScrollArea*>(w) != nullptr) {
                keyTarget = w;
                break;
            }
    keyTarget->setFocus(Qt::MouseFocusReason);
    mouseDown_ = true;
    downButton_ = button;
    // Kept in page units, so drag distances do not depend on the zoom: pixel 150 at scale 1.5 is
    // stored as 100.
    lastMousePointX_ = x / scale_;
    lastMousePointY_ = y / scale_;
    // Taken before the mode and the rectangles change, because the old overlay area has to be
    // repainted as well as the new one.
    const QRect overlayBefore = OverlayRect();

    bool selecting = false;
    // Ctrl starts a lasso even on top of an object, but a handle or band edge found by the hover
    // keeps priority.
    if (mode1_ == TfrxDesignMode1::dmNone && (mods & Qt::ControlModifier)) {
        SelectOnly(page_);
        mode1_ = TfrxDesignMode1::dmSelectionRect;
        selectionRect_ = QRect(QPoint(x, y), QPoint(x, y));
        selecting = true;
    } else if (mode1_ == TfrxDesignMode1::dmNone) {
        selecting = true;
        bool container = false;
        TfrxComponent* hit = HitObject(x / scale_, y / scale_, container, x, y);
        if (container)
            mode1_ = TfrxDesignMode1::dmContainer;
        if (hit == nullptr) {
            SelectOnly(page_);
            mode1_ = TfrxDesignMode1::dmSelectionRect;
            selectionRect_ = QRect(QPoint(x, y), QPoint(x, y));
        } else {
            auto& s = Selection();
            // Shift toggles the object. Without Shift, a press on an object already selected
            // leaves the selection alone, so that a whole group can be dragged by one of its
            // members.
            if (mods & Qt::ShiftModifier) {
                if (IsSelected(hit))
                    s.erase(std::remove(s.begin(), s.end(), hit), s.end());
                else
                    s.push_back(hit);
            } else if (!IsSelected(hit))
                SelectOnly(hit);
            // The page must not stay in the selection beside real objects. Shift-clicking the sole
            // selected object empties the list; the page then goes back in and no move begins.
            s.erase(std::remove(s.begin(), s.end(), page_), s.end());
            if (s.empty()) {
                s.push_back(page_);
                mode1_ = TfrxDesignMode1::dmNone;
            } else if (mode1_ != TfrxDesignMode1::dmContainer)
                mode1_ = TfrxDesignMode1::dmMove;
        }
    }
    // Alt detaches the objects from the band first, so the band moves without them. The
    // AdjustBands(true) in MouseUp attaches them again.
    if (mode1_ == TfrxDesignMode1::dmMove && Selection().size() == 1 && IsBand(Selection()[0])
        && (mods & Qt::AltModifier))
        AdjustBands(false);
    if (mode1_ == TfrxDesignMode1::dmScale) {
        const TfrxRect b = SelectionBounds();
        // Converts left and width into left and right: left 10 with width 90 becomes 10 to 100.
        // scaleRect1_ keeps the starting frame while scaleRect_ follows the pointer.
        scaleRect_ = {b.Left, b.Top, b.Left + b.Right, b.Top + b.Bottom};
        scaleRect1_ = scaleRect_;
        for (int i = 0; i < SelectedObjectCount(); ++i) {
            TfrxComponent* c = Selection()[size_t(i)];
            // Absolute position and size at the start. Scaling computes from these each time, so
            // errors do not build up over the drag.
            c->FOriginalRect = {c->AbsLeft(), c->AbsTop(), c->Width(), c->Height()};
        }
    }
    // The press fixes the start of the line where the insertion point stands; the moves that
    // follow extend it from zero length.
    if (mode1_ == TfrxDesignMode1::dmInsertLine) {
        insertion_.Width = 0;
        insertion_.Height = 0;
    }
    if (selecting)
        ChangeSelectionIfDifferent(before);
    UpdateOverlay(overlayBefore);
    if (menu) {
        // A right click ends as a gesture here, since mouseReleaseEvent ignores its release. The
        // state is reset before the menu opens, and repaint() draws at once so that the new
        // selection is visible behind the menu.
        mode1_ = TfrxDesignMode1::dmNone;
        mouseDown_ = false;
        repaint();
        PopupMenu->popup(mapToGlobal(QPoint(x, y)));
        return;
    }
    if (mode1_ == TfrxDesignMode1::dmMove) {
        // Alignment is switched off during the move so that it does not hold the objects back. The
        // values are stored in selection order, one per view, and MouseUp reads them back in the
        // same order, so the selection must not be reordered in between.
        savedAlign_.clear();
        for (TfrxComponent* c : Selection())
            if (auto* view = dynamic_cast<TfrxView*>(c)) {
                savedAlign_.push_back(int(view->Align()));
                view->SetAlign(TfrxAlign::baNone);
            }
    }
}

void TfrxDesignerWorkspace::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Remembered so that pressing Alt can repeat the hover while the mouse rests.
    lastCursorPos_ = p;
    // Passes the workspace's own flag instead of the event's buttons, so a press that MouseDown
    // refused does not turn into a drag.
    MouseMove(p.x(), p.y(), event->modifiers(), mouseDown_);
}

// Applies one step to the edges that belong to the current handle, then repairs what the step may
// have broken: a size turned negative, a position outside the parent, the children of a band.
void TfrxDesignerWorkspace::ApplySize(TfrxComponent* o, double kx, double ky)
{
    const double oldLeft = o->Left(), oldTop = o->Top(), oldWidth = o->Width(), oldHeight = o->Height();
    // Moving a left or top edge changes position and size by opposite amounts, which keeps the far
    // edge fixed: left 100, width 50 and kx 10 give left 110, width 40, and the right edge stays
    // at 150.
    switch (ct_) {
    case ct1:
    case ct9:
        o->SetLeft(o->Left() + kx);
        o->SetWidth(o->Width() - kx);
        o->SetTop(o->Top() + ky);
        o->SetHeight(o->Height() - ky);
        break;
    case ct2:
    case ct10:
        o->SetWidth(o->Width() + kx);
        o->SetHeight(o->Height() + ky);
        break;
    case ct3:
        o->SetTop(o->Top() + ky);
        o->SetWidth(o->Width() + kx);
        o->SetHeight(o->Height() - ky);
        break;
    case ct4:
        o->SetLeft(o->Left() + kx);
        o->SetWidth(o->Width() - kx);
        o->SetHeight(o->Height() + ky);
        break;
    case ct5: o->SetWidth(o->Width() + kx); break;
    case ct6:
        o->SetLeft(o->Left() + kx);
        o->SetWidth(o->Width() - kx);
        break;
    case ct7:
        o->SetTop(o->Top() + ky);
        o->SetHeight(o->Height() - ky);
        break;
    case ct8: o->SetHeight(o->Height() + ky); break;
    case ct0: break;
    }
    auto* line = dynamic_cast<TfrxLineView*>(o);
    // Diagonal lines keep negative sizes, since the sign holds their direction. Other objects are
    // turned over: dragging the right edge of an object at left 100, width 20 by -30 gives width
    // -10, stored as left 90, width 10. The handle is swapped too, so that the next step moves the
    // edge now under the pointer.
    if (line == nullptr || !line->Diagonal()) {
        const bool wNeg = o->Width() < 0;
        const bool hNeg = o->Height() < 0;
        const TfrxCursorType flipped = FlippedHandle(ct_, wNeg, hNeg);
        if (wNeg) {
            const double w = std::fabs(o->Width());
            o->SetWidth(w);
            o->SetLeft(o->Left() - w);
        }
        if (hNeg) {
            const double h = std::fabs(o->Height());
            o->SetHeight(h);
            o->SetTop(o->Top() - h);
        }
        if (wNeg || hNeg) {
            ct_ = flipped;
            SetCursorNumber(CursorOfHandle(ct_));
        }
    }
    if (o->Left() < 0)
        o->SetLeft(0);
    // A view for which IsAncestor() holds has to keep its top within its parent's height. A step
    // that breaks this is undone as a whole, using the bounds saved on entry; the small tolerance
    // absorbs rounding noise.
    if (o->IsAncestor() && dynamic_cast<TfrxView*>(o) != nullptr && o->Parent() != nullptr
        && (o->Top() < -0.0001 || o->Top() > o->Parent()->Height()))
        o->SetBounds(oldLeft, oldTop, oldWidth, oldHeight);
    if (auto* band = dynamic_cast<TfrxBand*>(o)) {
        // Children are placed relative to the band, so they shift against a moved top edge to stay
        // put on the page: band top 100 to 110 takes a child from 20 to 10, still at 120.
        if (ct_ == ct1 || ct_ == ct3 || ct_ == ct7)
            for (TfrxComponent* child : band->Objects())
                child->SetTop(child->Top() - ky);
        // The height has to be final before the bands are stacked, because stacking depends on it.
        FitBandHeight(band);
        AdjustBands(true);
    }
}

// Carries out the current mode for one pointer position. A vetoed step returns at once, so neither
// a repaint, nor scrolling, nor a position report follows until the pointer has gone far enough.
void TfrxDesignerWorkspace::MouseMove(int x, int y, Qt::KeyboardModifiers mods, bool buttonDown)
{
    if (!TakesInput())
        return;
    // The mode is chosen only while no button is held and nothing is being inserted, so it cannot
    // switch in the middle of a gesture.
    if (!buttonDown && mode_ == TfrxDesignMode::dmSelect)
        Hover(x, y, mods);
    const double s = scale_;
    const bool alt = (mods & Qt::AltModifier) != 0;
    // The default report; modes that change geometry replace it with the new values.
    TfrxRect report = SelectedObjectCount() != 0 ? SelectionBounds() : TfrxRect{x / s, y / s, 0, 0};
    const QRect overlayBefore = OverlayRect();
    switch (mode1_) {
    case TfrxDesignMode1::dmSizeBand: {
        if (!buttonDown || sizedBand_ == nullptr)
            break;
        const TDragStep st = DragStep(x / s - lastMousePointX_, y / s - lastMousePointY_, alt);
        if (st.vetoed)
            return;
        if (sizedBand_->Vertical())
            sizedBand_->SetWidth(sizedBand_->Width() + st.kx);
        else
            sizedBand_->SetHeight(sizedBand_->Height() + st.ky);
        lastMousePointX_ += st.kx;
        lastMousePointY_ += st.ky;
        modifyFlag_ = true;
        FitBandHeight(sizedBand_);
        AdjustBands(true);
        update();
        report = {sizedBand_->Left(), sizedBand_->Top(), sizedBand_->Width(), sizedBand_->Height()};
        break;
    }
    case TfrxDesignMode1::dmInsertObject: {
        // Measured from the insertion corner, not from the last position. With the button held the
        // result is therefore the whole size, in full cells when snapping; without it, the corner
        // itself follows the pointer.
        const TDragStep st = DragStep(x / s - insertion_.Left, y / s - insertion_.Top, alt);
        if (st.vetoed)
            return;
        if (buttonDown) {
            insertion_.Width = st.kx;
            insertion_.Height = st.ky;
        } else {
            insertion_.Left += st.kx;
            insertion_.Top += st.ky;
        }
        UpdateOverlay(overlayBefore);
        report = {insertion_.Left, insertion_.Top, insertion_.Width, insertion_.Height};
        break;
    }
    case TfrxDesignMode1::dmMove: {
        // Nothing moves while Shift is held, so a slightly shaky Shift-click toggles an object
        // without displacing it.
        if (!buttonDown || (mods & Qt::ShiftModifier))
            break;
        TDragStep st = DragStep(x / s - lastMousePointX_, y / s - lastMousePointY_, alt);
        if (st.vetoed)
            return;
        auto& sel = Selection();
        auto* firstBand = sel.empty() ? nullptr : dynamic_cast<TfrxBand*>(sel[0]);
        // On the first step, a vertical band moved alone adds the views lying fully within its
        // width to the selection, and they travel with it. modifyFlag_ is set at the end of that
        // step, which keeps the later ones from collecting again.
        if (!modifyFlag_ && sel.size() == 1 && firstBand != nullptr && firstBand->Vertical())
            for (TfrxComponent* c : AllObjects())
                if (dynamic_cast<TfrxView*>(c) != nullptr && c->Left() >= firstBand->Left() - 0.0001
                    && c->Left() + c->Width() <= firstBand->Left() + firstBand->Width() + 0.0001 && !IsSelected(c))
                    sel.push_back(c);
        // A vertical band and what moves with it go sideways only.
        if (firstBand != nullptr && firstBand->Vertical())
            st.ky = 0;
        for (TfrxComponent* c : sel) {
            if (c == page_)
                continue;
            c->SetLeft(c->Left() + st.kx);
            // Top is relative to the parent, so a selected parent already carries the child down;
            // adding the step here would move it twice.
            if (c->Parent() != nullptr && IsSelected(c->Parent()))
                continue;
            const double top = c->Top() + st.ky;
            // Only the vertical part of the step is dropped; the sideways part has already been
            // applied.
            if (c->IsAncestor() && c->Parent() != nullptr && (top < -0.0001 || top > c->Parent()->Height()))
                continue;
            c->SetTop(top);
        }
        lastMousePointX_ += st.kx;
        lastMousePointY_ += st.ky;
        modifyFlag_ = true;
        update();
        report = SelectionBounds();
        break;
    }
    case TfrxDesignMode1::dmSize: {
        if (!buttonDown || SelectedObjectCount() != 1)
            break;
        const TDragStep st = DragStep(x / s - lastMousePointX_, y / s - lastMousePointY_, alt);
        if (st.vetoed)
            return;
        TfrxComponent* o = Selection()[0];
        ApplySize(o, st.kx, st.ky);
        lastMousePointX_ += st.kx;
        lastMousePointY_ += st.ky;
        modifyFlag_ = true;
        update();
        report = {o->Left(), o->Top(), o->Width(), o->Height()};
        break;
    }
    case TfrxDesignMode1::dmScale: {
        if (!buttonDown)
            break;
        const TDragStep st = DragStep(x / s - lastMousePointX_, y / s - lastMousePointY_, alt);
        if (st.vetoed)
            return;
        const double right = scaleRect_.Right + st.kx;
        const double bottom = scaleRect_.Bottom + st.ky;
        // A corner dragged past the top-left one is not accepted, so the group cannot turn over.
        if (right >= scaleRect_.Left && bottom >= scaleRect_.Top) {
            scaleRect_.Right = right;
            scaleRect_.Bottom = bottom;
        }
        // Factors relative to the starting frame. A frame from 10 to 100 widened to 190 gives 180
        // / 90 = 2; an object at left 40, width 30 then lands at (40 - 10) × 2 + 10 = 70 with
        // width 60.
        const double fx = (scaleRect_.Right - scaleRect_.Left) / (scaleRect1_.Right - scaleRect1_.Left);
        const double fy = (scaleRect_.Bottom - scaleRect_.Top) / (scaleRect1_.Bottom - scaleRect1_.Top);
        for (int i = 0; i < SelectedObjectCount(); ++i) {
            TfrxComponent* c = Selection()[size_t(i)];
            const TfrxRect& o = c->FOriginalRect;
            c->SetLeft((o.Left - scaleRect1_.Left) * fx + scaleRect1_.Left);
            double top = (o.Top - scaleRect1_.Top) * fy + scaleRect1_.Top;
            // The result is absolute, while a child of a band stores its top relative to the band:
            // 150 on a band at 100 becomes 50.
            if (IsBand(c->Parent()))
                top -= c->Parent()->Top();
            c->SetTop(top);
            c->SetWidth(o.Right * fx);
            c->SetHeight(o.Bottom * fy);
        }
        lastMousePointX_ += st.kx;
        lastMousePointY_ += st.ky;
        modifyFlag_ = true;
        update();
        // Unlike the other modes, this report carries the size of the frame and the two scale
        // factors, not a position.
        report = {scaleRect_.Right - scaleRect_.Left, scaleRect_.Bottom - scaleRect_.Top, fx, fy};
        break;
    }
    case TfrxDesignMode1::dmSelectionRect:
        if (!buttonDown)
            break;
        // The corner of the press stays fixed, so the rectangle is inverted when dragged up or
        // left; SelectLasso normalizes it.
        selectionRect_.setBottomRight(QPoint(x, y));
        UpdateOverlay(overlayBefore);
        break;
    case TfrxDesignMode1::dmInsertLine: {
        if (buttonDown) {
            // Measured from the current end of the line, so each step is an increment added to its
            // extent. Without the button it is the starting point that moves.
            const TDragStep st = DragStep(x / s - (insertion_.Left + insertion_.Width),
                                          y / s - (insertion_.Top + insertion_.Height), alt);
            if (st.vetoed)
                return;
            insertion_.Width += st.kx;
            insertion_.Height += st.ky;
            report = {insertion_.Left, insertion_.Top, insertion_.Width, insertion_.Height};
        } else {
            const TDragStep st = DragStep(x / s - insertion_.Left, y / s - insertion_.Top, alt);
            if (st.vetoed)
                return;
            insertion_.Left += st.kx;
            insertion_.Top += st.ky;
            report = {insertion_.Left, insertion_.Top, 0, 0};
        }
        UpdateOverlay(overlayBefore);
        break;
    }
    case TfrxDesignMode1::dmContainer: {
        if (!buttonDown || Selection().empty())
            break;
        // The step only decides when the container is called; the container receives the raw pixel
        // position, not the snapped one.
        const TDragStep st = DragStep(x / s - lastMousePointX_, y / s - lastMousePointY_, alt);
        if (st.vetoed)
            return;
        modifyFlag_ = true;
        Selection()[0]->ContainerMouseMove(this, x, y);
        lastMousePointX_ += st.kx;
        lastMousePointY_ += st.ky;
        update();
        break;
    }
    default: break;
    }
    if (buttonDown) {
        for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(w);
            if (area == nullptr)
                continue;
            // Translates the pointer to sheet coordinates, as the workspace lies inside the
            // margins, and scrolls just far enough to reveal it. With a viewport 800 wide scrolled
            // to 100, a pointer at 950 is 50 beyond the visible edge at 900, so the bar goes to
            // 150. The nearest scroll area is the one used.
            const int xs = x + frxRound(margins_.Left * s);
            const int ys = y + frxRound(margins_.Top * s);
            QScrollBar* h = area->horizontalScrollBar();
            QScrollBar* v = area->verticalScrollBar();
            if (xs > area->viewport()->width() + h->value())
                h->setValue(h->value() + xs - (area->viewport()->width() + h->value()));
            if (h->value() > xs)
                h->setValue(xs);
            if (ys > area->viewport()->height() + v->value())
                v->setValue(v->value() + ys - (area->viewport()->height() + v->value()));
            if (v->value() > ys)
                v->setValue(ys);
            break;
        }
    }
    // Stays silent while hovering with objects selected, so that the position last reported for
    // the selection is not overwritten.
    if (!(SelectedObjectCount() != 0 && !buttonDown))
        NotifyPosition(report);
}

void TfrxDesignerWorkspace::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepts just the release that matches the press. A right click has already been finished in
    // MouseDown.
    if (event->button() != Qt::LeftButton || event->button() != downButton_)
        return;
    const QPoint p = event->position().toPoint();
    MouseUp(p.x(), p.y(), event->modifiers());
}

// Turns the drawn outline into a final rectangle, stores it back in insertion_ and then raises
// OnInsert, whose handler can read it there. The caller must have checked that ComponentClass is
// set.
void TfrxDesignerWorkspace::FinishInsertion()
{
    TfrxInsertion& ins = insertion_;
    double l = ins.Left, t = ins.Top, r = ins.Left + ins.Width, b = ins.Top + ins.Height;
    const bool lineClass = ins.ComponentClass->InheritsFrom(TfrxCustomLineView::StaticClassInfo());
    if (lineClass && ins.Flags == 0) {
        // A straight line keeps the direction it was drawn in, as its outline showed.
        if (std::fabs(ins.Height) >= std::fabs(ins.Width))
            ins.Width = 0;
        else
            ins.Height = 0;
        // One extent is zero by now. A line drawn to the left from 100 with width -40 ends up as
        // left 60, right 100, so the stored width is positive.
        r = l + ins.Width;
        b = t + ins.Height;
        if (ins.Width < 0)
            r = ins.Left - ins.Width;
        if (ins.Height < 0)
            b = ins.Top - ins.Height;
        if (ins.Width < 0 && std::fabs(ins.Width) > std::fabs(ins.Height)) {
            l = ins.Left + ins.Width;
            r = ins.Left;
        }
        if (ins.Height < 0 && std::fabs(ins.Height) > std::fabs(ins.Width)) {
            t = ins.Top + ins.Height;
            b = ins.Top;
        }
    } else if (!(ins.ComponentClass->InheritsFrom(TfrxLineView::StaticClassInfo()) && ins.Flags != 0)) {
        // A plain click leaves the width at 0 and gives the object its original size, and a
        // positive width or height below 4 does the same. Both dimensions are replaced, even if
        // just one was too small.
        if ((ins.Width >= 0 && ins.Width < 4) || (ins.Height > 0 && ins.Height < 4)) {
            r = l + ins.OriginalWidth;
            b = t + ins.OriginalHeight;
        }
        // Sorts the edges of an outline drawn up or to the left. A TfrxLineView with non-zero
        // Flags skips this branch, because its negative extents tell the direction of the
        // diagonal.
        if (l > r)
            std::swap(l, r);
        if (t > b)
            std::swap(t, b);
    }
    ins.Left = R8(l);
    ins.Top = R8(t);
    ins.Width = R8(r - l);
    ins.Height = R8(b - t);
    if (OnInsert)
        OnInsert(this);
}

// Replaces the selection with what the lasso touches. Bands are left out, as they would be caught
// by nearly any lasso drawn over their objects, and a container contributes its visible children
// instead of itself.
void TfrxDesignerWorkspace::SelectLasso()
{
    const QRect r = selectionRect_.normalized();
    const double s = scale_;
    const TAbsRect lasso{r.left() / s, r.top() / s, r.right() / s, r.bottom() / s};
    auto& sel = Selection();
    sel.clear();
    auto add = [&](TfrxComponent* c) {
        if (!IsSelected(c))
            sel.push_back(c);
    };
    auto meets = [&](TfrxComponent* c) {
        const TAbsRect a = AbsRect(c);
        // Diagonal lines may have negative sizes, so the edges are sorted before the overlap test.
        const TAbsRect n{std::min(a.left, a.right), std::min(a.top, a.bottom), std::max(a.left, a.right),
                         std::max(a.top, a.bottom)};
        if (!Meets(n, lasso))
            return false;
        if (!IsDiagonalLine(c))
            return true;
        // The box of a diagonal line is mostly empty, so the line itself is tested: it crosses the
        // lasso when the corners do not all lie on the same side. For a line from (0, 0) to (100,
        // 100), a lasso from (60, 10) to (80, 30) overlaps the box, but its four corners give the
        // same sign and the line is not selected. The cosine factor is positive and does not
        // affect the sign.
        const double k = c->Height() / c->Width();
        auto side = [&](double x, double y) {
            return std::cos(std::atan(k)) * (k * (x - c->AbsLeft()) - (y - c->AbsTop())) >= 0;
        };
        const bool s1 = side(lasso.left, lasso.top);
        return side(lasso.right, lasso.top) != s1 || side(lasso.left, lasso.bottom) != s1
            || side(lasso.right, lasso.bottom) != s1;
    };
    for (TfrxComponent* c : AllObjects()) {
        if (dynamic_cast<TfrxReportComponent*>(c) == nullptr || IsBand(c))
            continue;
        if (IsContainer(c)) {
            for (TfrxComponent* child : c->ContainerObjects())
                if (child->Visible() && meets(child))
                    add(child);
        } else if (meets(c))
            add(c);
    }
    if (sel.empty())
        sel.push_back(page_);
}

// Ends the gesture. The order matters: geometry is completed and rounded first, then the bands are
// adjusted to it, and only after that are the selection change and the modification announced.
void TfrxDesignerWorkspace::MouseUp(int x, int y, Qt::KeyboardModifiers)
{
    if (!TakesInput())
        return;
    const std::vector<TfrxComponent*> before = Selection();
    const bool wasDown = mouseDown_;
    mouseDown_ = false;
    downButton_ = Qt::NoButton;
    const QRect overlayBefore = OverlayRect();
    // In insert mode the release completes the insertion whether or not a press was recorded;
    // other modes act only on a press this workspace took.
    if (mode_ == TfrxDesignMode::dmInsert) {
        if (insertion_.ComponentClass != nullptr)
            FinishInsertion();
    } else if (wasDown) {
        switch (mode1_) {
        case TfrxDesignMode1::dmSelectionRect: SelectLasso(); break;
        case TfrxDesignMode1::dmInplaceEdit:
            if (inplaceObject_ != nullptr) {
                // The object is selected and announced before the editor opens over it.
                SelectOnly(inplaceObject_);
                FireSelectionChanged();
                inplaceMemo_->Edit(inplaceObject_);
            }
            mode1_ = TfrxDesignMode1::dmNone;
            break;
        case TfrxDesignMode1::dmMove:
        case TfrxDesignMode1::dmSize: {
            size_t next = 0;
            for (TfrxComponent* c : Selection()) {
                // Reads the saved alignments back in the order MouseDown stored them. Views added
                // to the selection during the move have no entry, hence the check against the
                // size.
                if (mode1_ == TfrxDesignMode1::dmMove)
                    if (auto* view = dynamic_cast<TfrxView*>(c); view != nullptr && next < savedAlign_.size())
                        view->SetAlign(TfrxAlign(savedAlign_[next++]));
                if (c == page_)
                    continue;
                // Removes the floating-point noise left by adding up many small steps.
                c->SetBounds(R8(c->Left()), R8(c->Top()), R8(c->Width()), R8(c->Height()));
            }
            savedAlign_.clear();
            break;
        }
        case TfrxDesignMode1::dmSizeBand:
            if (sizedBand_ != nullptr)
                sizedBand_->SetHeight(R8(sizedBand_->Height()));
            break;
        case TfrxDesignMode1::dmContainer:
            if (!Selection().empty())
                Selection()[0]->ContainerMouseUp(this, x, y);
            break;
        default: break;
        }
    }
    // Runs after the rounding, so objects attach to the band they finally lie on. It also takes
    // back the objects that an Alt-drag of a band had released.
    AdjustBands(true);
    ChangeSelectionIfDifferent(before);
    FireModified();
    ct_ = ct0;
    // The mode survives as long as an insertion class is set, so the next click can insert again.
    if (insertion_.ComponentClass == nullptr)
        mode1_ = TfrxDesignMode1::dmNone;
    UpdateOverlay(overlayBefore);
    NotifyPosition(SelectedObjectCount() != 0 ? SelectionBounds() : TfrxRect{x / scale_, y / scale_, 0, 0});
}

void TfrxDesignerWorkspace::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click here instead of a press.
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !TakesInput())
        return;
    // Recorded like a normal press, so that the release still to come is accepted by
    // mouseReleaseEvent.
    mouseDown_ = true;
    downButton_ = event->button();
    EditObject();
    // A modal editor took the release while it was open: the press ended
    // there, and the pointer moving afterwards must not drag the object.
    if (!QGuiApplication::mouseButtons().testFlag(Qt::LeftButton))
        mouseDown_ = false;
}

// --- keyboard ---

void TfrxDesignerWorkspace::keyPressEvent(QKeyEvent* event)
{
    if (!TakesInput())
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Repeats the last mouse position with Alt included, so that mode and cursor change at once
    // without the mouse moving.
    if (mods & Qt::AltModifier)
        MouseMove(lastCursorPos_.x(), lastCursorPos_.y(), mods, mouseDown_);
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Tab: CycleSelection(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: EditObject(); return;
    case Qt::Key_Delete:
        // A refused delete is shown here: nothing may leave an event handler by exception.
        try {
            DeleteObjects();
        } catch (const platform::Exception& e) {
            frxDesignerPrompts().ErrorMessage(e.Message());
        }
        return;
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Ctrl wins over Shift and Shift over Alt. Ctrl with Shift nudges by a grid cell, and a
    // character grid uses whole cells even without Shift.
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    if (ctrl)
        NudgeSelection(dx, dy, shift || gridType_ == TfrxGridType::gtChar);
    else if (shift)
        StretchSelection(dx, dy);
    else if (alt)
        SnapToNeighbour(dx, dy);
    else
        SelectNeighbour(dx, dy);
    AdjustBands(true);
}

void TfrxDesignerWorkspace::keyReleaseEvent(QKeyEvent* event)
{
    // While the mouse holds objects (a drag, or a paste hanging at the
    // pointer) the click that places them ends the step: the release of
    // Ctrl+V must not record the pasted objects where they hang.
    if (!IsMouseDown())
        FireModified();
    QWidget::keyReleaseEvent(event);
}

// Adds a distance rather than snapping to the grid: with a grid of 10, an object at 13 goes to 23.
// The change is only flagged here; FireModified follows on key release.
void TfrxDesignerWorkspace::NudgeSelection(int dx, int dy, bool gridStep)
{
    const double sx = gridStep ? gridX_ : 1;
    const double sy = gridStep ? gridY_ : 1;
    for (int i = 0; i < SelectedObjectCount(); ++i) {
        TfrxComponent* c = Selection()[size_t(i)];
        c->SetLeft(c->Left() + dx * sx);
        c->SetTop(c->Top() + dy * sy);
    }
    modifyFlag_ = true;
    NotifyPosition(PositionReport());
    update();
}

// Moves the right or bottom edge by one grid cell. A step that would make a size negative is
// skipped for that object: width 8 on a grid of 10 stays 8.
void TfrxDesignerWorkspace::StretchSelection(int dx, int dy)
{
    for (int i = 0; i < SelectedObjectCount(); ++i) {
        TfrxComponent* c = Selection()[size_t(i)];
        if (c->Width() + dx * gridX_ >= 0)
            c->SetWidth(c->Width() + dx * gridX_);
        if (c->Height() + dy * gridY_ >= 0)
            c->SetHeight(c->Height() + dy * gridY_);
    }
    modifyFlag_ = true;
    NotifyPosition(PositionReport());
    update();
}

// Goes from a band to its first child, and from a view to the next object of its parent, wrapping
// round at the end. Other kinds of selection, and empty bands, are left unchanged.
void TfrxDesignerWorkspace::CycleSelection()
{
    if (SelectedObjectCount() != 1)
        return;
    TfrxComponent* c = Selection()[0];
    if (IsBand(c)) {
        if (c->Objects().empty())
            return;
        SelectOnly(c->Objects().front());
    } else if (dynamic_cast<TfrxView*>(c) != nullptr && c->Parent() != nullptr) {
        const auto& siblings = c->Parent()->Objects();
        auto it = std::find(siblings.begin(), siblings.end(), c);
        // Relies on the parent's list containing the child; stepping on from a failed search would
        // be undefined.
        ++it;
        SelectOnly(it == siblings.end() ? siblings.front() : *it);
    } else
        return;
    NotifyPosition(PositionReport());
    FireSelectionChanged();
}

// Picks the next object in an arrow direction in two tiers: objects straight ahead are scored by
// plain distance, those off to the side by a heavily weighted one, and the lowest score wins.
void TfrxDesignerWorkspace::SelectNeighbour(int dx, int dy)
{
    if (SelectedObjectCount() != 1)
        return;
    TfrxComponent* current = Selection()[0];
    const TAbsRect c = AbsRect(current);
    const TAbsRect strip = Strip(c, dx, dy);
    TAbsRect half{0, 0, 1e10, 1e10};
    if (dx > 0)
        half.left = c.left;
    else if (dx < 0)
        half.right = c.right;
    else if (dy > 0)
        half.top = c.top;
    else
        half.bottom = c.bottom;
    const bool horizontal = dx != 0;
    double best = 1e10;
    TfrxComponent* winner = nullptr;
    for (TfrxComponent* other : AllObjects()) {
        if (other == current || dynamic_cast<TfrxReportComponent*>(other) == nullptr || IsBand(other))
            continue;
        const TAbsRect n = AbsRect(other);
        double gx, gy;
        if (horizontal) {
            // gx and gy are the gaps between facing edges; they are negative where the objects
            // overlap on that axis.
            gx = dx > 0 ? n.left - c.right : c.left - n.right;
            gy = n.top <= c.top ? c.top - n.bottom : n.top - c.bottom;
        } else {
            gy = dy > 0 ? n.top - c.bottom : c.top - n.bottom;
            gx = n.left <= c.left ? c.left - n.right : n.left - c.right;
        }
        double score;
        if (Meets(n, strip))
            score = AlongDistance(c, n, dx, dy);
        else if (Meets(n, half)) {
            // Drops objects lying more to the side than ahead: for the right arrow, a gap of 10
            // ahead and 30 sideways does not qualify.
            if ((horizontal ? gy > gx : gx > gy) || (gx == 0 && gy == 0))
                continue;
            // The weight lets objects straight ahead win in practice: in an 800 by 600 workspace a
            // diagonal gap of 10 scores 14000, against 500 for an object 500 units straight ahead.
            score = std::sqrt(gx * gx + gy * gy) * (width() + height());
        } else
            continue;
        // A strict comparison, so on a tie the object earlier in the list is kept.
        if (score < best) {
            best = score;
            winner = other;
        }
    }
    if (winner == nullptr)
        return;
    SelectOnly(winner);
    NotifyPosition(PositionReport());
    FireSelectionChanged();
}

// Moves the object until it touches the nearest one straight ahead. Unlike SelectNeighbour it does
// not consider objects off to the side, and without a neighbour nothing changes.
void TfrxDesignerWorkspace::SnapToNeighbour(int dx, int dy)
{
    if (SelectedObjectCount() != 1)
        return;
    TfrxComponent* o = Selection()[0];
    const TAbsRect c = AbsRect(o);
    const TAbsRect strip = Strip(c, dx, dy);
    double best = 1e10;
    TfrxComponent* n = nullptr;
    for (TfrxComponent* other : AllObjects()) {
        if (other == o || dynamic_cast<TfrxReportComponent*>(other) == nullptr || IsBand(other))
            continue;
        const TAbsRect r = AbsRect(other);
        if (!Meets(r, strip))
            continue;
        const double d = AlongDistance(c, r, dx, dy);
        if (d < best) {
            best = d;
            n = other;
        }
    }
    if (n == nullptr)
        return;
    // Dot-matrix text keeps a character cell free for a frame line between two objects.
    const bool dmp = IsDotMatrixText(o) && IsDotMatrixText(n);
    // A cell is kept free only when both objects are dot-matrix text and at least one has a frame
    // line on the facing edge; otherwise the edges touch.
    auto gap = [&](bool lined, double cell) { return dmp && lined ? cell : 0.0; };
    // Going right, the object's right edge meets the neighbour's left one: a neighbour at 200 puts
    // an object 50 wide at 150, less the gap.
    if (dx > 0)
        o->SetLeft(n->Left() - o->Width() - gap(HasLine(o, ftRight) || HasLine(n, ftLeft), fr1CharX));
    else if (dx < 0)
        o->SetLeft(n->Left() + n->Width() + gap(HasLine(o, ftLeft) || HasLine(n, ftRight), fr1CharX));
    else if (dy > 0)
        o->SetTop(n->Top() - o->Height() - gap(HasLine(o, ftBottom) || HasLine(n, ftTop), fr1CharY));
    else
        o->SetTop(n->Top() + n->Height() + gap(HasLine(o, ftTop) || HasLine(n, ftBottom), fr1CharY));
    modifyFlag_ = true;
    NotifyPosition(PositionReport());
    update();
}

} // namespace vizadivive
