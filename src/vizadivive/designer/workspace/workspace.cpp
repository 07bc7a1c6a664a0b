/*
 * Draws a page's design surface and keeps its selection, insertion preview and view geometry. A
 * panel paints the sheet with its margin outline and passes mouse events on to the workspace, a
 * sibling widget lying over the area inside the margins. Objects keep unscaled coordinates; hit
 * tests work in those units, while painting and layout multiply them by the scale. A paint runs
 * background, objects, selection handles and then overlay, sharing one canvas pointer that is set
 * just for that time. The object list, the selection and the page are held by pointer and may be
 * absent, so the paint checks them before it touches objects.
 */
#include "vizadivive/designer/workspace/workspace.h"

#include "platform/runtime/exceptions.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/dialog_component.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>

namespace vizadivive {

using platform::RGB;
using platform::TCanvas;
using platform::TColor;

namespace {

// The pencil of line drawing, drawn from our own lines.
QCursor PencilCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const QPoint body[] = {{1, 30}, {3, 24}, {22, 5}, {26, 9}, {7, 28}};
    p.drawPolygon(body, 5);
    p.drawLine(3, 24, 7, 28);
    p.drawLine(19, 8, 23, 12);
    // The painter has to finish before the pixmap is handed to the cursor.
    p.end();
    // The hot spot (1, 30) is the first point of the polygon, its sharp end, so a click lands
    // where the pencil's tip is.
    return QCursor(pixmap, 1, 30);
}

bool IsBand(const TfrxComponent* c)
{
    return dynamic_cast<const TfrxBand*>(c) != nullptr;
}

bool IsVerticalBand(const TfrxComponent* c)
{
    auto* band = dynamic_cast<const TfrxBand*>(c);
    return band != nullptr && band->Vertical();
}

bool IsLine(const TfrxComponent* c)
{
    return dynamic_cast<const TfrxCustomLineView*>(c) != nullptr;
}

// A line with no width or no height counts as straight even when its Diagonal() is set.
// ObjectUnderPoint relies on this: it divides the height by the width once this returns true.
bool IsDiagonalLine(const TfrxComponent* c)
{
    auto* line = dynamic_cast<const TfrxLineView*>(c);
    return line != nullptr && line->Diagonal() && c->Width() != 0 && c->Height() != 0;
}

} // namespace

// --- margins panel ---

TMarginsPanel::TMarginsPanel(TfrxDesignerWorkspace* workspace, QWidget* parent) : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("TMarginsPanel"));
    // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent also has
    // work to do when none is.
    setMouseTracking(true);
    // Qt no longer clears the background, so PaintOn has to cover the whole panel; its first
    // FillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMarginsPanel::PaintOn(TCanvas& canvas) const
{
    const int w = width();
    const int h = height();
    canvas.Brush()->SetColor(workspace_->Color());
    canvas.FillRect(platform::Rect(0, 0, w, h));
    canvas.Pen()->SetColor(RGB(80, 80, 80));
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    canvas.Rectangle(0, 0, w, h);
    canvas.SetPixel(0, h - 1, RGB(128, 128, 128));
    canvas.SetPixel(w - 1, 0, RGB(128, 128, 128));
    const double s = workspace_->Scale();
    const platform::TRect& m = workspace_->margins_;
    canvas.Pen()->SetColor(RGB(192, 192, 192));
    canvas.Pen()->SetStyle(platform::TPenStyle::psDot);
    // The workspace starts exactly at the scaled left and top margins, so those two sides of the
    // outline are moved one pixel outward, or the workspace would cover them.
    canvas.Rectangle(frxRound(m.Left * s) - 1, frxRound(m.Top * s) - 1, w - frxRound(m.Right * s) + 1,
                     h - frxRound(m.Bottom * s) + 1);
    canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
}

void TMarginsPanel::paintEvent(QPaintEvent*)
{
    // The image starts with undefined pixels and is copied to the screen in one go, after the
    // canvas has let go of it.
    QImage image(size(), QImage::Format_ARGB32);
    {
        TCanvas canvas;
        canvas.SetImageDevice(&image);
        PaintOn(canvas);
        canvas.ReleaseDevice();
    }
    QPainter(this).drawImage(0, 0, image);
}

void TMarginsPanel::Forward(QMouseEvent* event)
{
    // Both widgets have the same parent, so the difference of their positions turns panel
    // coordinates into workspace ones. With the panel at (10, 10) and the workspace at (50, 40),
    // panel point (60, 60) becomes (20, 30). Points in the left or top margin come out negative.
    const QPointF local = event->position() - QPointF(workspace_->pos() - pos());
    QMouseEvent moved(event->type(), local, workspace_->mapToGlobal(local), event->button(), event->buttons(),
                      event->modifiers());
    QCoreApplication::sendEvent(workspace_, &moved);
}

void TMarginsPanel::mousePressEvent(QMouseEvent* event)
{
    Forward(event);
}

void TMarginsPanel::mouseMoveEvent(QMouseEvent* event)
{
    // Over the margin the pointer has left the workspace, so a hovering preview must go. The
    // cursor is copied after this, because CancelHover may end a drag insertion and set another
    // one.
    if (workspace_->DesignMode() != TfrxDesignMode::dmSelect && !workspace_->IsMouseDown())
        workspace_->CancelHover();
    setCursor(workspace_->cursor());
    // Plain hovering is kept from the workspace; moves with the button down are passed on, so a
    // gesture that was begun on the margin can continue.
    if (workspace_->IsMouseDown())
        Forward(event);
}

void TMarginsPanel::mouseReleaseEvent(QMouseEvent* event)
{
    Forward(event);
}

void TMarginsPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    Forward(event);
}

// --- workspace ---

TfrxDesignerWorkspace::TfrxDesignerWorkspace(QWidget* parent)
    : QWidget(parent)
    , marginsPanel_(new TMarginsPanel(this, parent))
    , inplaceMemo_(new TInplaceMemo(this))
    , bandHeader_(5 * fr01cm)
    , gridX_(fr01cm)
    , gridY_(fr01cm)
{
    setObjectName(QStringLiteral("TfrxDesignerWorkspace"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The static initialiser runs once per process, so the cursor is registered once however many
    // workspaces are made. By now the application object that QPixmap depends on exists, as a
    // widget could not have been built without it.
    static const bool pencil = [] {
        platform::RegisterCursor(crPencil, PencilCursor());
        return true;
    }();
    Q_UNUSED(pencil);
    // The two are siblings that overlap, so the panel has to lie below or it would hide the
    // workspace.
    marginsPanel_->lower();
}

TfrxDesignerWorkspace::~TfrxDesignerWorkspace()
{
    // The panel belongs to the workspace's parent, so Qt does not delete it along with the
    // workspace. Deleting a null pointer does nothing.
    delete marginsPanel_.data();
}

void TfrxDesignerWorkspace::changeEvent(QEvent* event)
{
    // The panel follows the workspace to its new parent. It must be a sibling again before
    // stackUnder can work, and setParent hides a widget, hence the show.
    if (event->type() == QEvent::ParentChange && marginsPanel_ != nullptr) {
        marginsPanel_->setParent(parentWidget());
        marginsPanel_->stackUnder(this);
        marginsPanel_->show();
    }
    QWidget::changeEvent(event);
}

void TfrxDesignerWorkspace::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TfrxDesignerWorkspace::SetColor(TColor value)
{
    color_ = value;
    if (marginsPanel_ != nullptr)
        marginsPanel_->update();
    update();
}

// Sets the height of the caption strip in unscaled units to suit the grid. Painting multiplies it
// by the scale, while ObjectUnderPoint adds it to a band's area as it is.
void TfrxDesignerWorkspace::UpdateBandHeader()
{
    switch (gridType_) {
    case TfrxGridType::gt1pt:
    case TfrxGridType::gtDialog: bandHeader_ = 16; break;
    case TfrxGridType::gt1cm: bandHeader_ = fr01cm * 5; break;
    case TfrxGridType::gt1in: bandHeader_ = fr01in * 2; break;
    case TfrxGridType::gtChar: bandHeader_ = fr1CharY; break;
    case TfrxGridType::gtNone: break;
    }
    // This comes after the switch so that hidden captions take up no room, whatever the grid.
    if (!showBandCaptions_)
        bandHeader_ = 0;
}

void TfrxDesignerWorkspace::SetGridType(TfrxGridType value)
{
    gridType_ = value;
    UpdateBandHeader();
    // The hover state is refreshed only when idle in select mode, so a grid change does not
    // disturb a running gesture or a pending insertion.
    if (selectedObjects_ != nullptr && !Selection().empty() && !mouseDown_ && mode_ == TfrxDesignMode::dmSelect)
        Hover(0, 0, {});
    AdjustBands(true);
    update();
}

void TfrxDesignerWorkspace::SetShowBandCaptions(bool value)
{
    showBandCaptions_ = value;
    UpdateBandHeader();
    AdjustBands(true);
    update();
}

void TfrxDesignerWorkspace::SetShowGrid(bool value)
{
    showGrid_ = value;
    update();
}

void TfrxDesignerWorkspace::SetScale(double value)
{
    scale_ = value;
    ApplyGeometry();
}

QPoint TfrxDesignerWorkspace::Origin() const
{
    // The origin has no field of its own: it is the panel's position, which is why SetOrigin moves
    // the panel and then lays out both widgets from it.
    return marginsPanel_ != nullptr ? marginsPanel_->pos() : QPoint();
}

void TfrxDesignerWorkspace::SetOrigin(QPoint value)
{
    if (marginsPanel_ != nullptr)
        marginsPanel_->move(value);
    ApplyGeometry();
}

// Lays out the panel as the whole scaled page and the workspace inside its margins. Whatever
// changes the scale, the origin or the page size has to end up here, or the two widgets drift
// apart.
void TfrxDesignerWorkspace::ApplyGeometry()
{
    const double s = scale_;
    const QPoint origin = Origin();
    const int panelWidth = frxRound(pageWidth_ * s);
    const int panelHeight = frxRound(pageHeight_ * s);
    if (marginsPanel_ != nullptr)
        marginsPanel_->setGeometry(origin.x(), origin.y(), panelWidth, panelHeight);
    // The -1 makes the workspace one unit larger than the area between the margins. For a page 800
    // wide with margins of 40 and 40 at scale 1, it starts at 40 and is 800 - 79 = 721 wide; at
    // scale 2 it starts at 80 and is 1600 - 158 = 1442 wide.
    setGeometry(origin.x() + frxRound(margins_.Left * s), origin.y() + frxRound(margins_.Top * s),
                panelWidth - frxRound((margins_.Left + margins_.Right - 1) * s),
                panelHeight - frxRound((margins_.Top + margins_.Bottom - 1) * s));
    if (marginsPanel_ != nullptr)
        marginsPanel_->update();
    update();
}

void TfrxDesignerWorkspace::SetPage(TfrxComponent* value)
{
    page_ = value;
    if (value != nullptr)
        return;
    // A double click can open the code page in the middle of its gesture: the
    // button's release and any drag after it have no page left to act on.
    mouseDown_ = false;
    downButton_ = Qt::NoButton;
    mode1_ = TfrxDesignMode1::dmNone;
}

void TfrxDesignerWorkspace::SetPageDimensions(int width, int height, const platform::TRect& margins)
{
    pageWidth_ = width;
    pageHeight_ = height;
    margins_ = margins;
    // The scale itself stays the same; the call is made for the layout it triggers, so the new
    // size and margins must be stored first.
    SetScale(scale_);
    AdjustBands(true);
}

// Until EnableUpdate, a paint shows the background without page or objects. Resetting both modes
// also drops a pending insertion, so no preview is drawn over it.
void TfrxDesignerWorkspace::DisableUpdate()
{
    disableUpdate_ = true;
    mode_ = TfrxDesignMode::dmSelect;
    mode1_ = TfrxDesignMode1::dmNone;
}

void TfrxDesignerWorkspace::EnableUpdate()
{
    // No repaint is asked for here; the objects come back with the next one.
    disableUpdate_ = false;
}

void TfrxDesignerWorkspace::UpdateView()
{
    update();
    // An empty rectangle tells the listener that nothing is selected. SelectionBounds must not be
    // asked in that case.
    NotifyPosition(SelectedObjectCount() != 0 ? SelectionBounds() : TfrxRect{});
}

void TfrxDesignerWorkspace::NotifyPosition(const TfrxRect& r)
{
    if (OnNotifyPosition)
        OnNotifyPosition(r);
}

bool TfrxDesignerWorkspace::IsSelected(const TfrxComponent* c) const
{
    return selectedObjects_ != nullptr && std::find(Selection().begin(), Selection().end(), c) != Selection().end();
}

void TfrxDesignerWorkspace::SelectOnly(TfrxComponent* c)
{
    // Nobody is told of the change and groups are not completed; a caller that needs either
    // follows up with FireSelectionChanged.
    Selection().assign(1, c);
}

int TfrxDesignerWorkspace::SelectedObjectCount() const
{
    if (selectedObjects_ == nullptr)
        return 0;
    const auto& s = Selection();
    // A page or the report selected alone counts as no object, so handles, bounds, editing and
    // deletion pass it by. Among several selected entries it is counted like the others.
    if (s.size() == 1 && (s[0] == page_ || s[0]->IsReport() || dynamic_cast<TfrxPage*>(s[0]) != nullptr))
        return 0;
    return int(s.size());
}

// One object gives its position relative to its parent, several give absolute positions, since
// their parents may differ. Absolute lefts of 10 and 50 with widths 20 and 30 give left 10 and
// width 70. With a count of zero the starting values would come back as a huge negative size, so
// the callers here test the count first.
TfrxRect TfrxDesignerWorkspace::SelectionBounds() const
{
    const int count = SelectedObjectCount();
    if (count == 1) {
        const TfrxComponent* c = Selection()[0];
        return {c->Left(), c->Top(), c->Width(), c->Height()};
    }
    double left = 1e10, top = 1e10, right = -1e10, bottom = -1e10;
    for (int i = 0; i < count; ++i) {
        const TfrxComponent* c = Selection()[size_t(i)];
        left = std::min(left, c->AbsLeft());
        top = std::min(top, c->AbsTop());
        right = std::max(right, c->AbsLeft() + c->Width());
        bottom = std::max(bottom, c->AbsTop() + c->Height());
    }
    return {left, top, right - left, bottom - top};
}

// Picks the object reaching furthest right and, between equals, furthest down: right edges 100,
// 120, 120 with bottoms 50, 30, 60 choose the third. The search starts from zero, so the result is
// null if nothing is selected or no object passes it.
TfrxComponent* TfrxDesignerWorkspace::GroupScaleObject() const
{
    TfrxComponent* chosen = nullptr;
    double right = 0, bottom = 0;
    for (int i = 0; i < SelectedObjectCount(); ++i) {
        TfrxComponent* c = Selection()[size_t(i)];
        const double r = c->AbsLeft() + c->Width();
        const double b = c->AbsTop() + c->Height();
        if (r > right || (r == right && b > bottom)) {
            chosen = c;
            right = r;
            bottom = b;
        }
    }
    return chosen;
}

// Does nothing unless modifyFlag_ was set beforehand. The flag is cleared after the handler
// returns, so a change marked inside the handler is not reported again.
void TfrxDesignerWorkspace::FireModified()
{
    if (modifyFlag_ && OnModify)
        OnModify(this);
    modifyFlag_ = false;
}

void TfrxDesignerWorkspace::FireSelectionChanged()
{
    if (selectedObjects_ != nullptr && objects_ != nullptr) {
        // The list grows inside this loop, so it goes by index and reads the size afresh; an
        // iterator would not survive push_back. If A, B and C share group 2 and A is selected, B
        // and C are appended, and their own turns add nothing because IsSelected finds the members
        // present.
        for (size_t i = 0; i < Selection().size(); ++i) {
            auto* c = dynamic_cast<TfrxReportComponent*>(Selection()[i]);
            if (c == nullptr || c->GroupIndex() == 0)
                continue;
            for (TfrxComponent* other : AllObjects())
                if (dynamic_cast<TfrxReportComponent*>(other) != nullptr && other->GroupIndex() == c->GroupIndex()
                    && !IsSelected(other))
                    Selection().push_back(other);
        }
    }
    if (OnSelectionChanged)
        OnSelectionChanged(this);
    // The repaint happens at once instead of being queued, after the listener has seen the
    // completed selection.
    repaint();
}

void TfrxDesignerWorkspace::ChangeSelectionIfDifferent(const std::vector<TfrxComponent*>& before)
{
    // The comparison includes the order, so the same objects selected in another sequence count as
    // a change.
    if (Selection() != before)
        FireSelectionChanged();
    else
        repaint();
}

void TfrxDesignerWorkspace::GroupObjects()
{
    // Clearing comes first so that a number held only by the selected objects is free again when
    // the search below begins.
    for (TfrxComponent* c : Selection())
        c->SetGroupIndex(0);
    int index = 1;
    // Finds the lowest number from 1 up that is not in use: if other objects hold 1 and 3, the new
    // group gets 2. Zero is left out because it means no group.
    for (;; ++index) {
        const bool used = std::any_of(AllObjects().begin(), AllObjects().end(),
                                      [index](TfrxComponent* c) { return c->GroupIndex() == index; });
        if (!used)
            break;
    }
    // The page may be part of the selection, but it must not join a group.
    for (TfrxComponent* c : Selection())
        if (c != page_)
            c->SetGroupIndex(index);
}

void TfrxDesignerWorkspace::UngroupObjects()
{
    for (TfrxComponent* c : Selection())
        c->SetGroupIndex(0);
}

void TfrxDesignerWorkspace::EditObject()
{
    if (SelectedObjectCount() == 1 && OnEdit)
        OnEdit(this);
}

// Works in three steps: collect what may go, refuse the whole command if an inherited object is
// among it, then free the objects one by one. Objects with rfDontDelete do not cause a refusal;
// they are passed over and stay selected.
void TfrxDesignerWorkspace::DeleteObjects()
{
    if (SelectedObjectCount() == 0)
        return;
    // Every selected object goes, on whichever page it stands: the report
    // tree selects objects of several pages at once. The report and the
    // pages, which the tree (and the object list) also hold, have commands
    // of their own.
    std::vector<TfrxComponent*> doomed;
    for (TfrxComponent* c : Selection())
        if (!c->IsReport() && dynamic_cast<TfrxPage*>(c) == nullptr)
            doomed.push_back(c);
    // Reached when several pages, or pages and the report, are selected together: the count is not
    // zero, yet there is nothing to delete.
    if (doomed.empty())
        return;
    // Refused whole before anything is freed, so the lists and undo stay in step.
    for (TfrxComponent* c : doomed)
        if ((c->Restrictions() & rfDontDelete) == 0 && c->IsAncestor())
            throw platform::Exception(QStringLiteral("Could not delete ") + c->Name()
                                      + QStringLiteral(", it was introduced in the ancestor report"));
    // Drops a pointer from a list and leaves the list alone if it is not there, so it can be
    // called for children that were never selected.
    auto remove = [](std::vector<TfrxComponent*>& list, TfrxComponent* c) {
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
    };
    // The report and pages go out of the selection: they are not deleted.
    Selection().erase(std::remove_if(Selection().begin(), Selection().end(),
                                     [&doomed](TfrxComponent* c) {
                                         return std::find(doomed.begin(), doomed.end(), c) == doomed.end();
                                     }),
                      Selection().end());
    // This list is a copy, so taking entries out of the selection does not disturb the loop. An
    // entry may already have been freed with its parent: IsSelected compares addresses without
    // reading the object, and must therefore be asked before Restrictions().
    for (TfrxComponent* c : doomed) {
        // Gone already with an ancestor deleted before it.
        if (!IsSelected(c) || (c->Restrictions() & rfDontDelete) != 0)
            continue;
        // Every descendant goes with it, so neither list keeps a freed object.
        for (TfrxComponent* child : c->AllObjects()) {
            remove(Selection(), child);
            remove(AllObjects(), child);
        }
        remove(Selection(), c);
        remove(AllObjects(), c);
        if (inplaceObject_ == c)
            inplaceObject_ = nullptr;
        if (sizedBand_ == c)
            sizedBand_ = nullptr;
        delete c;
    }
    // The selection falls back to the page instead of staying empty; SelectedObjectCount still
    // reports zero for it.
    if (Selection().empty())
        Selection().push_back(page_);
    AdjustBands(true);
    // FireModified stays silent without this flag.
    modifyFlag_ = true;
    FireModified();
    FireSelectionChanged();
}

// Starts the insertion of a class or, with a null class, ends it and returns to select mode with
// the default cursor. The class also picks the preview: lines get the pencil and a cross, other
// components a dotted frame.
void TfrxDesignerWorkspace::SetInsertion(const platform::TClassInfo* cls, double width, double height, quint16 flags)
{
    insertion_.ComponentClass = cls;
    insertion_.Width = insertion_.OriginalWidth = width;
    insertion_.Height = insertion_.OriginalHeight = height;
    insertion_.Flags = flags;
    mode_ = TfrxDesignMode::dmInsert;
    if (cls == nullptr) {
        mode_ = TfrxDesignMode::dmSelect;
        mode1_ = TfrxDesignMode1::dmNone;
        SetCursorNumber(platform::crDefault);
    } else if (cls->InheritsFrom(TfrxCustomLineView::StaticClassInfo())) {
        SetCursorNumber(crPencil);
        mode1_ = TfrxDesignMode1::dmInsertLine;
        // A line's preview waits one grid step above and left of the origin, or half a step on the
        // character grid: with gridX_ at 4 that is -4 or -2.
        const double f = gridType_ == TfrxGridType::gtChar ? 0.5 : 1;
        insertion_.Left = -f * gridX_;
        insertion_.Top = -f * gridY_;
    } else {
        SetCursorNumber(platform::crCross);
        mode1_ = TfrxDesignMode1::dmInsertObject;
        // The frame is parked far off the page until a position is known; with gridX_ at 4 its
        // left is -4000.
        insertion_.Left = -1000 * gridX_;
        insertion_.Top = -1000 * gridY_;
    }
    update();
}

void TfrxDesignerWorkspace::CancelHover()
{
    // While the button is down the preview belongs to the gesture and has to stay where it is.
    if (mouseDown_)
        return;
    // Taken before the preview moves, so that UpdateOverlay can repaint the place it leaves as
    // well as the one it goes to.
    const QRect before = OverlayRect();
    if (mode1_ == TfrxDesignMode1::dmInsertObject) {
        insertion_.Left = -1000 * gridX_;
        insertion_.Top = -1000 * gridY_;
        UpdateOverlay(before);
    } else if (mode1_ == TfrxDesignMode1::dmInsertLine) {
        const double f = gridType_ == TfrxGridType::gtChar ? 0.5 : 1;
        insertion_.Left = -f * gridX_;
        insertion_.Top = -f * gridY_;
        UpdateOverlay(before);
    }
    // An insertion in drag mode does not wait for the pointer to return; it is given up entirely.
    if (mode_ == TfrxDesignMode::dmDrag)
        SetInsertion(nullptr, 0, 0, 0);
}

void TfrxDesignerWorkspace::leaveEvent(QEvent* event)
{
    CancelHover();
    QWidget::leaveEvent(event);
}

void TfrxDesignerWorkspace::SetCursorNumber(platform::TCursor cursor)
{
    setCursor(platform::CursorOf(cursor));
    // The panel gets the same cursor, so the shape does not change when the pointer crosses into
    // the margin.
    if (marginsPanel_ != nullptr)
        marginsPanel_->setCursor(platform::CursorOf(cursor));
}

platform::TCursor TfrxDesignerWorkspace::CursorOfHandle(TfrxCursorType ct)
{
    // The pairs follow the layout in HandleAt: ct1 and ct2 are opposite corners and share a
    // diagonal arrow, as do ct3 and ct4. ct9 and ct10 are the two ends of a diagonal line.
    switch (ct) {
    case ct1:
    case ct2: return platform::crSizeNWSE;
    case ct3:
    case ct4: return platform::crSizeNESW;
    case ct5:
    case ct6: return platform::crSizeWE;
    case ct7:
    case ct8: return platform::crSizeNS;
    case ct9:
    case ct10: return platform::crCross;
    case ct0: break;
    }
    return platform::crDefault;
}

// Tells which handle is being held once a drag has turned the object inside out. Pulling the
// bottom right corner, ct2, past the left edge makes it the bottom left one, ct4; past the top
// edge as well, it becomes ct1.
TfrxCursorType TfrxDesignerWorkspace::FlippedHandle(TfrxCursorType ct, bool widthNegative, bool heightNegative)
{
    struct Row {
        TfrxCursorType width, height, both;
    };
    // The row is found by the handle's numeric value, so the rows must keep the order of the
    // enumeration.
    static const Row table[] = {
        {ct0, ct0, ct0}, // ct0
        {ct3, ct4, ct2}, // ct1
        {ct4, ct3, ct1}, // ct2
        {ct1, ct2, ct4}, // ct3
        {ct2, ct1, ct3}, // ct4
        {ct6, ct0, ct0}, // ct5
        {ct5, ct0, ct0}, // ct6
        {ct0, ct8, ct0}, // ct7
        {ct0, ct7, ct0}, // ct8
    };
    // ct9 and ct10 have no row and must return here before the table is read.
    if (ct > ct8 || (!widthNegative && !heightNegative))
        return ct;
    const Row& row = table[ct];
    if (widthNegative && heightNegative)
        return row.both;
    return widthNegative ? row.width : row.height;
}

// --- hit tests ---

bool TfrxDesignerWorkspace::ObjectUnderPoint(const TfrxComponent* c, double px, double py) const
{
    const double w = c->Width();
    const double h = c->Height();
    if (IsDiagonalLine(c)) {
        // Width and height may be negative, so the box is taken from the smaller to the larger
        // edge. It is widened by 5 to match the tolerance of the distance test and stops the line
        // from being hit beyond its ends.
        const double l = std::min(c->AbsLeft(), c->AbsLeft() + w) - 5;
        const double r = std::max(c->AbsLeft(), c->AbsLeft() + w) + 5;
        const double t = std::min(c->AbsTop(), c->AbsTop() + h) - 5;
        const double b = std::max(c->AbsTop(), c->AbsTop() + h) + 5;
        if (px < l || px > r || py < t || py > b)
            return false;
        const double k = h / w;
        return std::fabs(std::cos(std::atan(k)) * (k * (px - c->AbsLeft()) - (py - c->AbsTop()))) < 5;
    }
    double l = std::min(c->AbsLeft(), c->AbsLeft() + w);
    double r = std::max(c->AbsLeft(), c->AbsLeft() + w);
    double t = std::min(c->AbsTop(), c->AbsTop() + h);
    double b = std::max(c->AbsTop(), c->AbsTop() + h);
    // A straight line has no area to hit, so it gets 4 units on both sides.
    if (w == 0) {
        l -= 4;
        r += 4;
    } else if (h == 0) {
        t -= 4;
        b += 4;
    }
    // The caption strip belongs to its band: it lies left of a vertical band and above a
    // horizontal one. It adds nothing when captions are hidden, as its height is then zero.
    if (IsBand(c)) {
        if (IsVerticalBand(c))
            l -= bandHeader_;
        else
            t -= bandHeader_;
    }
    return px >= l && px <= r && py >= t && py <= b;
}

// A plain box test in absolute coordinates. Unlike ObjectUnderPoint, it leaves out band captions
// and the slope of diagonal lines.
bool TfrxDesignerWorkspace::NearObject(const TfrxComponent* c, double px, double py) const
{
    const double tol = c->Width() == 0 ? 4 : 0;
    return px >= c->AbsLeft() - tol && px <= c->AbsLeft() + c->Width() + tol && py >= c->AbsTop() - tol
        && py <= c->AbsTop() + c->Height() + tol;
}

TfrxCursorType TfrxDesignerWorkspace::HandleAt(double px, double py) const
{
    // Several selected objects have no handles to grab here, even though PaintObjects draws corner
    // handles for them.
    if (SelectedObjectCount() != 1)
        return ct0;
    const TfrxComponent* c = Selection()[0];
    const double l = c->AbsLeft(), t = c->AbsTop(), w = c->Width(), h = c->Height();
    const struct {
        TfrxCursorType ct;
        double x, y;
    } handles[] = {
        {ct1, l, t},         {ct2, l + w, t + h}, {ct3, l + w, t},         {ct4, l, t + h}, {ct5, l + w, t + h / 2},
        {ct6, l, t + h / 2}, {ct7, l + w / 2, t}, {ct8, l + w / 2, t + h},
    };
    TfrxCursorType found = ct0;
    // The first match wins. Corners stand before the side handles, so on a small object, where the
    // zones overlap, the corner is taken.
    for (const auto& hd : handles) {
        // The zone runs from 2 units before the handle to 3 after it in unscaled units: a handle
        // at 100 answers from 98 to 103.
        if (hd.x - 2 <= px && px <= hd.x + 3 && hd.y - 2 <= py && py <= hd.y + 3) {
            found = hd.ct;
            break;
        }
    }
    if (!IsLine(c))
        return found;
    // A diagonal line can be taken at its start or its end; the other two corners of its box do
    // not lie on it.
    if (IsDiagonalLine(c))
        return found == ct1 ? ct9 : found == ct2 ? ct10 : ct0;
    // On a vertical line the left and right corners coincide, so either top corner stands for the
    // upper end, ct7, and either bottom corner for the lower end, ct8.
    if (w == 0)
        found = (found == ct1 || found == ct3) ? ct7 : (found == ct2 || found == ct4) ? ct8 : ct0;
    // In the same way, the left corners of a horizontal line become ct6 and the right ones ct5.
    if (h == 0)
        found = (found == ct1 || found == ct4) ? ct6 : (found == ct2 || found == ct3) ? ct5 : ct0;
    return found;
}

TfrxBand* TfrxDesignerWorkspace::BandEdgeAt(double px, double py) const
{
    if (objects_ == nullptr)
        return nullptr;
    for (TfrxComponent* c : AllObjects()) {
        auto* band = dynamic_cast<TfrxBand*>(c);
        if (band == nullptr)
            continue;
        // One coordinate decides, so the edge can be caught anywhere along its direction, even
        // beyond the band itself. Where edges lie within 2 units of each other, the band that
        // comes first in the list is returned.
        if (band->Vertical() ? std::fabs(px - (band->Left() + band->Width())) <= 2
                             : std::fabs(py - (band->Top() + band->Height())) <= 2)
            return band;
    }
    return nullptr;
}

// --- painting ---

void TfrxDesignerWorkspace::paintEvent(QPaintEvent* event)
{
    // The buffer lives on between paints and is replaced when the widget's size changes. Each
    // paint redraws and copies just the area Qt asks for.
    if (buffer_.size() != size())
        buffer_ = QImage(size(), QImage::Format_ARGB32);
    const QRect clip = event->rect();
    {
        TCanvas canvas;
        canvas.SetImageDevice(&buffer_);
        PaintOn(canvas, clip);
        canvas.ReleaseDevice();
    }
    QPainter(this).drawImage(clip.topLeft(), buffer_, clip);
}

// Renders the whole client area into an image of its own and leaves buffer_ alone. It runs the
// same PaintOn as the screen, so objects may resize themselves here too.
QImage TfrxDesignerWorkspace::RenderClient()
{
    QImage image(size(), QImage::Format_ARGB32);
    TCanvas canvas;
    canvas.SetImageDevice(&image);
    PaintOn(canvas, rect());
    canvas.ReleaseDevice();
    return image;
}

void TfrxDesignerWorkspace::PaintOn(TCanvas& canvas, const QRect& clip)
{
    // The drawing helpers take their canvas from this field and may be called only from within
    // this method. It is cleared at the end because the canvas belongs to the caller.
    FCanvas = &canvas;
    // QRect's right and bottom are the last pixels inside, whereas this rectangle ends one past
    // them: a clip of 0 to 99 becomes 0 to 100.
    const platform::TRect clipRect = platform::Rect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    canvas.SetClipRect(clipRect);
    DrawBackground(clip);
    if (!disableUpdate_ && page_ != nullptr && objects_ != nullptr && selectedObjects_ != nullptr) {
        // The page places its background inside its margins; the workspace already starts there.
        if (auto* reportPage = dynamic_cast<TfrxReportPage*>(page_))
            reportPage->Draw(&canvas, scale_, scale_, -margins_.Left * scale_, -margins_.Top * scale_);
        // Objects that size themselves when drawn (a symbol, a cross-tab)
        // change under the paint: the inspector and the status bar hear of
        // their real size once the paint is over.
        std::vector<std::array<double, 4>> before;
        for (const TfrxComponent* c : *selectedObjects_)
            before.push_back({c->Left(), c->Top(), c->Width(), c->Height()});
        PaintObjects();
        // Comparing the counts first also keeps the index below within both lists.
        bool resized = before.size() != selectedObjects_->size();
        for (size_t i = 0; i < before.size() && !resized; ++i) {
            const TfrxComponent* c = (*selectedObjects_)[i];
            resized = before[i] != std::array<double, 4>{c->Left(), c->Top(), c->Width(), c->Height()};
        }
        // With this object as the timer's context, the call is dropped if the workspace is
        // destroyed before it is due.
        if (resized)
            QTimer::singleShot(0, this, [this] {
                NotifyPosition(SelectedObjectCount() != 0 ? SelectionBounds() : TfrxRect{});
                if (OnSelectionChanged)
                    OnSelectionChanged(this);
            });
    }
    // Object drawing may have left another clip behind, so it is set again to keep the overlay
    // inside the repainted area.
    canvas.SetClipRect(clipRect);
    DrawOverlay();
    canvas.ResetClip();
    FCanvas = nullptr;
}

void TfrxDesignerWorkspace::DrawBackground(const QRect& clip)
{
    TCanvas& c = *FCanvas;
    const int w = width();
    const int h = height();
    c.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    c.Brush()->SetColor(color_);
    c.FillRect(platform::Rect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1));
    if (!showGrid_)
        return;
    const double s = scale_;
    if (gridType_ == TfrxGridType::gt1cm || gridType_ == TfrxGridType::gt1in) {
        const bool cm = gridType_ == TfrxGridType::gt1cm;
        const double step = (cm ? fr01cm : fr01in) * s;
        const int base = gridLCD_ ? 226 : 232;
        c.Pen()->SetWidth(1);
        c.Pen()->SetStyle(platform::TPenStyle::psSolid);
        // One loop serves both directions, hence the larger of width and height. On the centimetre
        // grid four steps out of five are skipped, which leaves lines at 0, 5, 10 and so on; every
        // tenth step gets the darker base shade and the others are 16 lighter.
        for (int k = 0; k * step < std::max(w, h); ++k) {
            if (cm && k % 5 != 0)
                continue;
            const int v = k % 10 == 0 ? base : base + 16;
            c.Pen()->SetColor(RGB(v, v, v));
            // The position is rounded from k times the step, not added up, so rounding errors do
            // not grow across the page.
            const int p = frxRound(k * step);
            if (p >= clip.left() && p <= clip.right()) {
                c.MoveTo(p, 0);
                c.LineTo(p, h);
            }
            if (p >= clip.top() && p <= clip.bottom()) {
                c.MoveTo(0, p);
                c.LineTo(w, p);
            }
        }
        return;
    }
    if (gridType_ != TfrxGridType::gt1pt && gridType_ != TfrxGridType::gtDialog && gridType_ != TfrxGridType::gtChar)
        return;
    const double stepX = gridX_ * s;
    const double stepY = gridY_ * s;
    // Dots this close would merge into a grey surface. The test also ensures that the loops below
    // move forward, which they would not with a step of zero.
    if (stepX <= 2 || stepY <= 2)
        return;
    // One row of dots, stamped at every grid line.
    QImage strip(std::max(w, 1), 1, QImage::Format_ARGB32);
    strip.fill(platform::ColorToQColor(color_));
    const QRgb dot = gridType_ == TfrxGridType::gtDialog ? qRgb(0, 0, 0) : qRgb(128, 128, 128);
    for (int i = 0; i * stepX < w; ++i)
        strip.setPixel(frxRound(i * stepX), 0, dot);
    for (int j = 0; j * stepY < h; ++j) {
        const int y = frxRound(j * stepY);
        if (y >= clip.top() && y <= clip.bottom())
            c.BitBlt(0, y, strip, platform::Rect(0, 0, w, 1), platform::cmSrcCopy);
    }
}

void TfrxDesignerWorkspace::PaintObjects()
{
    // Alignment may move the children, so it comes before any position is read for clipping or
    // drawing.
    if (auto* reportPage = dynamic_cast<TfrxReportPage*>(page_))
        reportPage->AlignChildren();
    // Kept so that the handles can be drawn under the same clip after the objects have used the
    // canvas.
    const QRegion visible = FCanvas->ClipRegion();
    const QRect clip = visible.boundingRect();
    for (TfrxComponent* c : AllObjects()) {
        auto* rc = dynamic_cast<TfrxReportComponent*>(c);
        if (rc == nullptr)
            continue;
        // Objects wholly outside the repainted area are left as they are.
        const double s = scale_;
        // Allows for what is painted outside an object's own box: the caption strip of a band, and
        // marks or handles around other objects.
        const double margin = IsBand(c) ? bandHeader_ + 2 : 8;
        const QRectF box((std::min(c->AbsLeft(), c->AbsLeft() + c->Width()) - margin) * s,
                         (std::min(c->AbsTop(), c->AbsTop() + c->Height()) - margin) * s,
                         (std::fabs(c->Width()) + 2 * margin) * s + 2, (std::fabs(c->Height()) + 2 * margin) * s + 2);
        // Bands are drawn on each paint, whatever the clip; the box decides for other objects.
        if (!IsBand(c) && !box.intersects(QRectF(clip)))
            continue;
        DrawObject(rc);
    }
    // Handles disappear while the button is down. They are drawn after the objects, so no object
    // can cover them.
    if (mouseDown_)
        return;
    FCanvas->SetClipRegion(visible);
    const int count = SelectedObjectCount();
    TfrxComponent* groupScale = count > 1 ? GroupScaleObject() : nullptr;
    for (int i = 0; i < count; ++i)
        DrawHandles(Selection()[size_t(i)], count, groupScale);
}

void TfrxDesignerWorkspace::DrawObject(TfrxReportComponent* c)
{
    c->SetIsDesigning(true);
    auto* band = dynamic_cast<TfrxBand*>(c);
    if (band != nullptr) {
        // Painting changes the model here: a vertical band is held to the top of the page and a
        // horizontal one to its left edge.
        if (band->Vertical())
            band->SetTop(0);
        else {
            band->SetLeft(0);
            auto* reportPage = dynamic_cast<TfrxReportPage*>(page_);
            const int number = band->BandNumber();
            // On a page with several columns, bands numbered 4 to 16 are narrowed to one column;
            // the others keep their width.
            if (reportPage != nullptr && reportPage->Columns() > 1 && number >= 4 && number <= 16)
                band->SetWidth(reportPage->ColumnWidth() * fr01cm);
        }
    }
    FCanvas->Pen()->SetMode(platform::TPenMode::pmCopy);
    // An object that cannot draw itself is left out, not the whole page.
    try {
        c->Draw(FCanvas, scale_, scale_, offsetX_, offsetY_);
    } catch (const platform::Exception&) {
    }
    // The object's own drawing can leave the pen and brush in any state, more so if it stopped
    // halfway with an exception, while the marks that follow expect these settings.
    FCanvas->Pen()->SetMode(platform::TPenMode::pmCopy);
    FCanvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
    FCanvas->Pen()->SetWidth(1);
    FCanvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    if (band != nullptr)
        DrawBandDecoration(band);
    else
        DrawCornerMarks(c);
    DrawEventMarker(c);
    if (c->IsAncestor()) {
        // The anchor moves with the scale, but the arrow's points are pixel offsets, so the mark
        // keeps its size.
        const int x = frxRound((c->AbsLeft() + 2) * scale_);
        const int y = frxRound((c->AbsTop() + 1) * scale_);
        // The inherited-object mark: a small blue arrow pointing up-left.
        TCanvas& cv = *FCanvas;
        cv.Pen()->SetColor(RGB(0, 0, 160));
        cv.Brush()->SetColor(RGB(80, 140, 255));
        const platform::TPoint arrow[] = {{x, y},         {x + 7, y},     {x + 5, y + 2}, {x + 9, y + 6},
                                          {x + 6, y + 9}, {x + 2, y + 5}, {x, y + 7}};
        cv.Polygon(arrow);
    }
}

namespace {

// The data band mark: a small database cylinder.
void DrawDataMark(TCanvas& c, int x, int y)
{
    c.Pen()->SetColor(RGB(96, 64, 0));
    c.Brush()->SetColor(RGB(255, 230, 150));
    // The order gives the picture: the body first, then the lower ellipse over its bottom edge,
    // and the upper one last as the lid.
    c.Rectangle(x + 2, y + 4, x + 14, y + 13);
    c.Ellipse(x + 2, y + 10, x + 14, y + 15);
    c.Ellipse(x + 2, y + 1, x + 14, y + 7);
}

void CaptionFont(TCanvas& c, double scale, bool bold)
{
    c.Font()->SetName(QStringLiteral("Tahoma"));
    c.Font()->SetSize(frxRound(8 * scale));
    c.Font()->SetColor(platform::clBlack);
    c.Font()->SetStyle(bold ? platform::fsBold : 0);
    // The rotation is cleared on each call, so a caller that wants turned text has to set it again
    // after this function.
    c.Font()->SetEscapement(0);
}

} // namespace

// Draws the band's frame around its strip and body, then the caption and, for a data band with
// several columns, the dotted column boxes. Vertical bands take a branch of their own, which
// returns early and draws neither the extra text nor the columns.
void TfrxDesignerWorkspace::DrawBandDecoration(TfrxBand* band)
{
    TCanvas& c = *FCanvas;
    const double s = scale_;
    auto* dataBand = dynamic_cast<TfrxDataBand*>(band);
    c.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    c.Pen()->SetColor(RGB(128, 128, 128));
    c.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    const QString kind = frxResources().Get(band->BandName());
    if (band->Vertical()) {
        const int left = frxRound((band->Left() - bandHeader_) * s);
        const int bottom = frxRound(band->Height() * s);
        c.Rectangle(left, 0, frxRound((band->Left() + band->Width()) * s) + 1, bottom);
        c.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        if (!showBandCaptions_)
            return;
        c.Brush()->SetColor(dataBand != nullptr ? RGB(0, 187, 238) : platform::clBtnFace);
        c.FillRect(platform::Rect(left + 1, 1, frxRound(band->Left() * s), bottom - 1));
        CaptionFont(c, s, true);
        // The escapement counts tenths of a degree, so 900 makes the text run upwards. That is why
        // it starts near the bottom and continues at a smaller y.
        c.Font()->SetEscapement(900);
        const int x = left + 2;
        int y = bottom - 6;
        c.TextOut(x, y, kind);
        // The width must be measured while the bold font is still set. With bottom at 200 the kind
        // starts at 194, and if it is 40 wide the name follows at 154.
        y -= c.TextWidth(kind);
        CaptionFont(c, s, false);
        c.Font()->SetEscapement(900);
        c.TextOut(x, y, QStringLiteral(": ") + band->Name());
        return;
    }
    const int captionTop = frxRound((band->Top() - bandHeader_) * s);
    const int right = frxRound(band->Width() * s);
    c.Rectangle(0, captionTop, right + 1, frxRound((band->Top() + band->Height()) * s) + 1);
    c.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    if (showBandCaptions_) {
        c.Brush()->SetColor(dataBand != nullptr ? RGB(224, 167, 48) : platform::clBtnFace);
        c.FillRect(platform::Rect(1, captionTop + 1, right, frxRound(band->Top() * s)));
        CaptionFont(c, s, true);
        c.TextOut(6, captionTop + 2, kind);
        const int x = 6 + c.TextWidth(kind);
        CaptionFont(c, s, false);
        c.TextOut(x, captionTop + 2, QStringLiteral(": ") + band->Name());
        QString info;
        bool dataMark = false;
        if (dataBand != nullptr) {
            // The right end of the caption names the data set by its alias, or without one shows a
            // row count other than zero. Group headers show their condition there.
            if (dataBand->DataSet() != nullptr) {
                auto* report = dynamic_cast<TfrxReport*>(band->Report());
                info = report != nullptr ? report->GetAlias(dataBand->DataSet()) : QString();
            } else if (dataBand->RowCount() != 0)
                info = QString::number(dataBand->RowCount());
            // The mark has a fixed pixel size and is left out at small scales, where the strip is
            // too low for it.
            dataMark = s > 0.7;
        } else if (auto* group = dynamic_cast<TfrxGroupHeader*>(band))
            info = group->Condition();
        const int tw = info.isEmpty() ? 0 : c.TextWidth(info);
        if (!info.isEmpty())
            c.TextOut(right - tw - 3, captionTop + 3, info);
        // The text is set flush right and the mark stands before it. With right at 500 and text 60
        // wide, the text starts at 437 and the mark is placed from 416. Without text the mark
        // moves to 476.
        if (dataMark)
            DrawDataMark(c, right - tw - 24, captionTop + frxRound(2 * s));
    }
    if (dataBand != nullptr && dataBand->Columns() > 1) {
        c.Pen()->SetColor(platform::clBlack);
        c.Pen()->SetStyle(platform::TPenStyle::psDot);
        c.Brush()->SetStyle(platform::TBrushStyle::bsClear);
        const double cw = dataBand->ColumnWidth();
        const double cg = dataBand->ColumnGap();
        // Each column starts one width and one gap after the last: a width of 100 and a gap of 10
        // give columns at 0, 110 and 220. They count from zero because DrawObject has set the
        // band's left to zero.
        for (int i = 1; i <= dataBand->Columns(); ++i)
            c.Rectangle(frxRound((cw + cg) * (i - 1) * s), frxRound(band->Top() * s),
                        frxRound(((cw + cg) * (i - 1) + cw) * s), frxRound((band->Top() + band->Height()) * s));
        c.Pen()->SetStyle(platform::TPenStyle::psSolid);
        c.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    }
}

void TfrxDesignerWorkspace::DrawCornerMarks(TfrxComponent* c)
{
    auto* view = dynamic_cast<TfrxView*>(c);
    if (view == nullptr || IsLine(c) || dynamic_cast<TfrxDialogComponent*>(c) != nullptr
        || dynamic_cast<TfrxDialogControl*>(c) != nullptr)
        return;
    if (!showEdges_ || dynamic_cast<TfrxDataPage*>(page_) != nullptr || view->Frame()->Typ() == 15)
        return;
    TCanvas& cv = *FCanvas;
    const double s = scale_;
    const int l = frxRound(c->AbsLeft() * s);
    const int t = frxRound(c->AbsTop() * s);
    const int r = frxRound((c->AbsLeft() + c->Width()) * s);
    const int b = frxRound((c->AbsTop() + c->Height()) * s);
    cv.Pen()->SetColor(platform::clBlack);
    auto line = [&cv](int x1, int y1, int x2, int y2) {
        cv.MoveTo(x1, y1);
        cv.LineTo(x2, y2);
    };
    // Only the corner points are scaled, so the marks stay a few pixels long at any zoom.
    line(l, t + 3, l, t);
    line(l, t, l + 4, t);
    line(l, b - 3, l, b);
    line(l, b, l + 4, b);
    line(r - 3, t, r, t);
    line(r, t, r, t + 4);
    line(r - 3, b, r, b);
    line(r, b, r, b - 4);
}

void TfrxDesignerWorkspace::DrawEventMarker(TfrxComponent* c)
{
    bool marked = false;
    // An object can pass more than one of these casts, so the tests add to the result instead of
    // replacing it.
    if (auto* rc = dynamic_cast<TfrxReportComponent*>(c))
        marked = !rc->OnBeforePrint.isEmpty() || !rc->OnAfterPrint.isEmpty() || !rc->OnAfterData.isEmpty()
            || !rc->OnPreviewClick.isEmpty();
    if (auto* control = dynamic_cast<TfrxDialogControl*>(c))
        marked = marked || !control->OnClick.isEmpty() || !control->OnDblClick.isEmpty() || !control->OnEnter.isEmpty()
            || !control->OnExit.isEmpty() || !control->OnKeyDown.isEmpty() || !control->OnKeyUp.isEmpty()
            || !control->OnKeyPress.isEmpty() || !control->OnMouseDown.isEmpty() || !control->OnMouseMove.isEmpty()
            || !control->OnMouseUp.isEmpty();
    auto* band = dynamic_cast<TfrxBand*>(c);
    if (band != nullptr)
        marked = marked || !band->OnAfterCalcHeight().isEmpty();
    if (!marked)
        return;
    // On a horizontal band the marker moves up into the caption strip: with a header of 16 the
    // shift is -14, which puts its top 13 units above the band.
    const double b = band != nullptr && !band->Vertical() ? 2 - bandHeader_ : 0;
    TCanvas& cv = *FCanvas;
    cv.Pen()->SetColor(RGB(255, 0, 0));
    const double s = scale_;
    // Each stroke starts one unit lower and ends one unit higher than the stroke before it, so the
    // four form a small triangle pointing right.
    const int lengths[] = {7, 5, 3, 1};
    for (int k = 0; k < 4; ++k) {
        const int x = frxRound((c->AbsLeft() + 2 + k) * s);
        const double y = c->AbsTop() + b + 1 + k;
        cv.MoveTo(x, frxRound(y * s));
        cv.LineTo(x, frxRound((y + lengths[k]) * s));
    }
}

void TfrxDesignerWorkspace::DrawHandles(TfrxComponent* c, int selectedCount, TfrxComponent* groupScale)
{
    TCanvas& cv = *FCanvas;
    const double s = scale_;
    // The sizes are odd pixel counts, so n / 2 centres the square on its point: with 5, it covers
    // two pixels on either side.
    const int n = s < 0.7 ? 3 : s <= 1.7 ? 5 : 7;
    cv.Pen()->SetWidth(1);
    cv.Pen()->SetStyle(platform::TPenStyle::psSolid);
    // In this mode the colour is combined with what lies below, and white inverts it. A pixel
    // drawn twice would return to its old colour, so the handle is filled with separate rows that
    // do not overlap.
    cv.Pen()->SetMode(platform::TPenMode::pmXor);
    auto handle = [&](double px, double py, TColor color) {
        cv.Pen()->SetColor(color);
        const int x = frxRound(px * s) - n / 2;
        const int y = frxRound(py * s) - n / 2;
        for (int r = 0; r < n; ++r) {
            cv.MoveTo(x, y + r);
            cv.LineTo(x + n, y + r);
        }
    };
    const double l = c->AbsLeft(), t = c->AbsTop(), w = c->Width(), h = c->Height();
    const bool line = IsLine(c);
    handle(l, t, platform::clWhite);
    if (!line) {
        handle(l + w, t, platform::clWhite);
        handle(l, t + h, platform::clWhite);
    }
    // In a multiple selection, the object chosen by GroupScaleObject shows this corner in another
    // colour.
    handle(l + w, t + h, selectedCount > 1 && c == groupScale ? RGB(0, 128, 128) : platform::clWhite);
    // Side handles need a single object with an area; lines show just their two ends.
    if (selectedCount == 1 && !line) {
        handle(l + w / 2, t, platform::clWhite);
        handle(l + w / 2, t + h, platform::clWhite);
        handle(l, t + h / 2, platform::clWhite);
        handle(l + w, t + h / 2, platform::clWhite);
    }
    cv.Pen()->SetMode(platform::TPenMode::pmCopy);
}

// Gives the end of the line being drawn. Flags other than zero let it run at any angle; otherwise
// it is held to the longer direction. A width of 30 and a height of 8 give a horizontal line of
// 30, and equal lengths give a vertical one.
QPointF TfrxDesignerWorkspace::LineEndPoint() const
{
    const TfrxInsertion& i = insertion_;
    if (i.Flags != 0)
        return {i.Left + i.Width, i.Top + i.Height};
    if (std::fabs(i.Height) >= std::fabs(i.Width))
        return {i.Left, i.Top + i.Height};
    return {i.Left + i.Width, i.Top};
}

// Returns the pixels the current preview may touch. It must enclose whatever DrawOverlay paints
// for the same mode, or traces stay on screen when the preview moves.
QRect TfrxDesignerWorkspace::OverlayRect() const
{
    const double s = scale_;
    switch (mode1_) {
    // The selection rectangle is already in pixels, so it is not scaled as the insertion is.
    case TfrxDesignMode1::dmSelectionRect: return selectionRect_.normalized().adjusted(-1, -1, 2, 2);
    case TfrxDesignMode1::dmInsertObject: {
        const QRectF r(QPointF(insertion_.Left * s, insertion_.Top * s),
                       QPointF((insertion_.Left + insertion_.Width) * s, (insertion_.Top + insertion_.Height) * s));
        return r.normalized().toAlignedRect().adjusted(-1, -1, 2, 2);
    }
    case TfrxDesignMode1::dmInsertLine: {
        const QPointF end = LineEndPoint();
        const QPoint a(frxRound(insertion_.Left * s), frxRound(insertion_.Top * s));
        const QPoint b(frxRound(end.x() * s), frxRound(end.y() * s));
        const QPoint cross = mouseDown_ ? b : a;
        // The arms of the cross reach 4 pixels from the centre, and this square of 12 starting 5
        // before it leaves a margin around them.
        QRect r = QRect(cross - QPoint(5, 5), QSize(12, 12));
        if (mouseDown_)
            r = r.united(QRect(a, b).normalized().adjusted(-1, -1, 2, 2));
        return r;
    }
    default: return {};
    }
}

void TfrxDesignerWorkspace::UpdateOverlay(const QRect& before)
{
    // Covers the old place and the new one, so the previous preview is wiped in the same paint
    // that draws the next. The caller takes the old rectangle before it changes the insertion.
    update(QRegion(before).united(OverlayRect()));
}

void TfrxDesignerWorkspace::DrawOverlay()
{
    TCanvas& cv = *FCanvas;
    const double s = scale_;
    cv.Brush()->SetStyle(platform::TBrushStyle::bsClear);
    cv.Pen()->SetWidth(1);
    if (mode1_ == TfrxDesignMode1::dmSelectionRect && mouseDown_) {
        const QRect r = selectionRect_.normalized();
        cv.Pen()->SetMode(platform::TPenMode::pmXor);
        cv.Pen()->SetStyle(platform::TPenStyle::psDot);
        cv.Pen()->SetColor(RGB(192, 192, 192));
        cv.Rectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    } else if (mode1_ == TfrxDesignMode1::dmInsertObject && mode_ == TfrxDesignMode::dmInsert) {
        // The size is negative when the object is pulled up or to the left, so the frame starts
        // from the smaller edge and uses absolute lengths.
        const double l = std::min(insertion_.Left, insertion_.Left + insertion_.Width);
        const double t = std::min(insertion_.Top, insertion_.Top + insertion_.Height);
        cv.Pen()->SetMode(platform::TPenMode::pmCopy);
        cv.Pen()->SetStyle(platform::TPenStyle::psDot);
        cv.Pen()->SetColor(platform::clBlack);
        cv.Rectangle(frxRound(l * s), frxRound(t * s), frxRound((l + std::fabs(insertion_.Width)) * s) + 1,
                     frxRound((t + std::fabs(insertion_.Height)) * s) + 1);
    } else if (mode1_ == TfrxDesignMode1::dmInsertLine && mode_ == TfrxDesignMode::dmInsert) {
        cv.Pen()->SetMode(platform::TPenMode::pmXor);
        cv.Pen()->SetStyle(platform::TPenStyle::psSolid);
        cv.Pen()->SetColor(RGB(192, 192, 192));
        const QPointF end = LineEndPoint();
        const int ax = frxRound(insertion_.Left * s), ay = frxRound(insertion_.Top * s);
        const int bx = frxRound(end.x() * s), by = frxRound(end.y() * s);
        // The cross marks the starting point while hovering and moves to the line's free end once
        // the button is down.
        const int cx = mouseDown_ ? bx : ax;
        const int cy = mouseDown_ ? by : ay;
        cv.MoveTo(cx - 4, cy);
        cv.LineTo(cx + 5, cy);
        cv.MoveTo(cx, cy - 4);
        cv.LineTo(cx, cy + 5);
        if (mouseDown_) {
            cv.MoveTo(ax, ay);
            cv.LineTo(bx, by);
        }
    }
    // The canvas is handed back with copy mode, a solid pen and a solid brush, whichever preview
    // was drawn.
    cv.Pen()->SetMode(platform::TPenMode::pmCopy);
    cv.Pen()->SetStyle(platform::TPenStyle::psSolid);
    cv.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
}

} // namespace vizadivive
