/*
 * Docks controls one above the other in a side panel, with a splitter beside it that resizes or
 * collapses the panel. The widget classes pass Qt events on to their controls, and the site keeps
 * the docked controls in clients_, from which Slots derives the layout used for painting, hit
 * testing and placing. Moving a control runs DockOver, then DoUnDock on the old site, then
 * DockDrop, in the order RMManualDock gives. Changes of visibility and the removal of a client end
 * in ClientsChanged. The autoSize_ flag decides whether a site with nothing visible shrinks to 0,
 * and is switched off around deliberate resizes.
 */
#include "zivurozuzidev/preview/controls/dock_sites.h"

#include "platform/runtime/exceptions.h"
#include "platform/widgets/forms.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

using namespace platform;

namespace {

// A site at most this wide shows nothing of its controls; a click on the
// grip collapses a wider one.
constexpr int kCollapsedWidth = 10;
// The width a collapsed site gets back when it never had a wider one.
constexpr int kRestoredWidth = 160;

bool Sideways(TAlign align)
{
    return align == alLeft || align == alRight;
}

// Fixes the extent a box layout must keep: the width of a left or right
// control, the height of a top or bottom one.
void FixExtent(QWidget* w, TAlign align, int width, int height)
{
    // The other direction is released explicitly, since an earlier alignment may have fixed it.
    if (w == nullptr)
        return;
    if (Sideways(align)) {
        w->setMinimumHeight(0);
        w->setMaximumHeight(QWIDGETSIZE_MAX);
        w->setFixedWidth(std::max(0, width));
    } else if (align == alTop || align == alBottom) {
        w->setMinimumWidth(0);
        w->setMaximumWidth(QWIDGETSIZE_MAX);
        w->setFixedHeight(std::max(0, height));
    } else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

// The dock site under a point of the screen: the site itself, its
// splitter, or a control docked in it.
TRMDockSite* SiteAt(const QPoint& globalPos)
{
    // The splitter is a sibling of its site, so walking up the parents from it would not reach the
    // site; it is asked for its site instead.
    for (TControl* c = TControl::FromWidget(QApplication::widgetAt(globalPos)); c != nullptr; c = c->Parent()) {
        if (auto* site = dynamic_cast<TRMDockSite*>(c))
            return site;
        if (auto* splitter = dynamic_cast<TDockSplitter*>(c))
            return splitter->DockSite();
    }
    return nullptr;
}

} // namespace

// The weight belongs to second: with w 0.6, channels of 0 and 255 give 153. The clamp matters only
// when w lies outside 0 to 1.
TColor RMBlendColors(TColor first, TColor second, double w)
{
    const quint32 a = ColorToRgb(first);
    const quint32 b = ColorToRgb(second);
    auto mix = [w](int x, int y) { return std::clamp(int(std::lround((1 - w) * x + w * y)), 0, 255); };
    return RGB(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

// The site's window: the grip strips of its docked controls, the close
// boxes on them, and dragging a strip onto another site.
class TRMDockSiteWidget : public QWidget {
public:
    // Set by the site's constructor and cleared by its destructor; the handlers test it because
    // the widget exists before and may outlive that span.
    TRMDockSite* site = nullptr;

    // Offers the current size to a layout, so the site's own sizing is what counts.
    QSize sizeHint() const override { return size(); }

protected:
    // Grab installs this filter on the widget of each docked control. These two events report a
    // change of the control's own shown state even while the parent is hidden, so the layout stays
    // right in a window not yet on screen. Returning false lets the control handle the event as
    // usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (site != nullptr && (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent))
            site->ClientsChanged();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorToQColor(clBtnFace));
        if (site == nullptr)
            return;
        for (const auto& slot : site->Slots()) {
            const QRect strip(0, slot.Top, width(), TRMDockSite::kGripHeight);
            p.setPen(ColorToQColor(clBtnShadow));
            p.drawLine(strip.left(), strip.bottom(), strip.right(), strip.bottom());
            p.setPen(ColorToQColor(clBtnText));
            // The right margin of 18 keeps the caption clear of the close box, which starts 15
            // pixels from the edge; the bottom one keeps it off the line.
            p.drawText(strip.adjusted(4, 0, -18, -1), Qt::AlignLeft | Qt::AlignVCenter, slot.Client->Caption());
            const QRect box = CloseBox(slot.Top);
            p.setPen(ColorToQColor(clBtnShadow));
            // A one-pixel pen draws a rectangle one pixel larger than its size, so shrinking it
            // keeps the outline within the 12 by 12 box.
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(ColorToQColor(clBtnText));
            p.drawLine(box.left() + 3, box.top() + 3, box.right() - 3, box.bottom() - 3);
            p.drawLine(box.right() - 3, box.top() + 3, box.left() + 3, box.bottom() - 3);
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        dragged_ = nullptr;
        dragging_ = false;
        if (site == nullptr || e->button() != Qt::LeftButton)
            return;
        const QPoint p = e->position().toPoint();
        for (const auto& slot : site->Slots()) {
            if (p.y() < slot.Top || p.y() >= slot.Top + TRMDockSite::kGripHeight)
                continue;
            // The close box lies on the strip, so it is tested before a drag can begin. Hiding the
            // control may rearrange the site, which makes the remaining slots out of date, hence
            // the immediate return.
            if (CloseBox(slot.Top).contains(p)) {
                slot.Client->SetVisible(false);
                return;
            }
            dragged_ = slot.Client;
            start_ = p;
            return;
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (dragged_ == nullptr)
            return;
        // Movement of up to 4 pixels, horizontal and vertical added, still counts as a click: (2,
        // 2) does not start a drag, (3, 2) does.
        if (!dragging_ && (e->position().toPoint() - start_).manhattanLength() > 4) {
            dragging_ = true;
            setCursor(Qt::DragMoveCursor);
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The drag state is copied and cleared before docking, which changes the layout of both
        // sites.
        TControl* client = dragged_;
        const bool dropped = dragging_;
        dragged_ = nullptr;
        dragging_ = false;
        unsetCursor();
        if (site == nullptr || client == nullptr || !dropped)
            return;
        // Qt keeps sending the mouse to the widget that was pressed, so the drop target has to be
        // looked up by screen position.
        TRMDockSite* target = SiteAt(e->globalPosition().toPoint());
        if (target != nullptr && target != site)
            RMManualDock(client, target);
    }

private:
    QRect CloseBox(int top) const { return QRect(width() - 15, top + 2, 12, 12); }

    TControl* dragged_ = nullptr;
    QPoint start_;
    bool dragging_ = false;
};

// Hands Qt's paint and mouse events to the splitter control, with positions relative to the
// splitter itself, which moves during a drag.
class TDockSplitterWidget : public QWidget {
public:
    TDockSplitter* splitter = nullptr;

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (splitter != nullptr)
            splitter->Paint(*this);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (splitter != nullptr && e->button() == Qt::LeftButton)
            splitter->MouseDown(int(e->position().x()), int(e->position().y()));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (splitter != nullptr)
            splitter->MouseMove(int(e->position().x()), int(e->position().y()));
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (splitter != nullptr)
            splitter->MouseUp();
    }
    void leaveEvent(QEvent*) override
    {
        if (splitter != nullptr)
            splitter->MouseLeave();
    }
};

// ---------------------------------------------------------------------------
// TRMDockSite

const TClassInfo& TRMDockSite::StaticClassInfo()
{
    using P = TPropBuilder<TRMDockSite>;
    // The declared default has to match the initial value of autoSize_.
    static const TClassInfo info = TClassInfo::Component<TRMDockSite>(
        QStringLiteral("TRMDockSite"), TCustomControl::StaticClassInfo(),
        {
            P::Bool("AutoSize", &TRMDockSite::AutoSize, &TRMDockSite::SetAutoSize).Default(true),
        });
    return info;
}

TRMDockSite::TRMDockSite(TComponent* owner) : TCustomControl(owner, new TRMDockSiteWidget, 0)
{
    // The widget is made before the site's members exist, so the link can be set only here. The
    // splitter takes the site as its owner and finds it through that.
    static_cast<TRMDockSiteWidget*>(Widget())->site = this;
    splitter_ = new TDockSplitter(this);
    splitter_->SetVisible(false);
    SetBounds(0, 0, 10, 10);
}

TRMDockSite::~TRMDockSite()
{
    // Cut first, so that events reaching the widget during destruction find no site. The docked
    // controls are then released from the filter and notification but not destroyed here.
    if (auto* w = static_cast<TRMDockSiteWidget*>(Widget()))
        w->site = nullptr;
    for (TControl* client : clients_)
        Grab(client, false);
    clients_.clear();
}

void TRMDockSite::SetAlign(TAlign value)
{
    if (value == align_)
        return;
    align_ = value;
    // Another side may mean another fixed direction, so the size limits are renewed before the
    // splitter is placed.
    ApplyFixedSize();
    UpdateSplitter();
}

void TRMDockSite::SetAutoSize(bool value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    // Reached only when the flag changes, which is why callers that resize with autoSize_ set to
    // false can use SetAutoSize(true) to restore the rule and apply it at once.
    if (autoSize_ && VisibleDockClientCount() == 0)
        SetSiteWidth(0);
}

void TRMDockSite::SetTopParentWin(TComponent* value)
{
    topParentWin_ = value;
}

void TRMDockSite::SetParent(TWinControl* parent)
{
    TCustomControl::SetParent(parent);
    if (splitter_ != nullptr)
        splitter_->SetParent(parent);
    UpdateSplitter();
}

// Clients and splitter are placed last because both read the bounds just stored.
void TRMDockSite::SetBounds(int left, int top, int width, int height)
{
    if (dontUpdate_)
        return;
    // The fixed extent first, or Qt would hold the widget to the old one.
    FixExtent(Widget(), align_, width, height);
    TCustomControl::SetBounds(left, top, width, height);
    ArrangeClients();
    UpdateSplitter();
}

void TRMDockSite::SetSiteWidth(int width)
{
    width = std::max(0, width);
    // Keeps the right edge: a site at 500 that is 200 wide moves to 550 when set to 150, still
    // ending at 700.
    if (align_ == alRight)
        SetBounds(Left() + Width() - width, Top(), width, Height());
    else
        SetBounds(Left(), Top(), width, Height());
}

bool TRMDockSite::Collapsed() const
{
    return VisibleDockClientCount() > 0 && Width() <= kCollapsedWidth;
}

void TRMDockSite::Expand()
{
    if (!Collapsed())
        return;
    // A saved width of 220 is used as it is. With none saved, a panel size of 120 gives 160 and
    // one of 240 gives 240.
    const int width = savedSize_ > kCollapsedWidth ? savedSize_ : std::max(panelSize_, kRestoredWidth);
    autoSize_ = false;
    SetSiteWidth(width);
    SetAutoSize(true);
}

void TRMDockSite::ApplyFixedSize()
{
    FixExtent(Widget(), align_, Width(), Height());
}

int TRMDockSite::VisibleDockClientCount() const
{
    return int(std::count_if(clients_.begin(), clients_.end(), [](const TControl* c) { return c->Visible(); }));
}

void TRMDockSite::UpdateSplitter()
{
    if (splitter_ == nullptr)
        return;
    const bool visible = VisibleDockClientCount() > 0;
    splitter_->SetAlign(align_);
    // A left site at 0 that is 200 wide has its splitter at 200, or one of width 0 when nothing is
    // visible. For a top or bottom site only the alignment and visibility are set.
    if (align_ == alLeft) {
        const int width = visible ? 6 : 0;
        FixExtent(splitter_->Widget(), alLeft, width, Height());
        splitter_->SetBounds(Left() + Width(), Top(), width, Height());
    } else if (align_ == alRight) {
        // Beside the site, on its inner side.
        FixExtent(splitter_->Widget(), alRight, 6, Height());
        splitter_->SetBounds(Left() - 6, Top(), 6, Height());
    }
    splitter_->SetVisible(visible);
}

bool TRMDockSite::DockOver(TControl* source, int, int)
{
    if (source == nullptr || source == this || source == splitter_)
        return false;
    // A control that contains this site cannot become its child, as the parent chain would then
    // form a loop.
    for (const TControl* c = Parent(); c != nullptr; c = c->Parent())
        if (c == source)
            return false;
    // A control of another window is refused, with no size recorded.
    if (topParentWin_ != nullptr && source->Owner() != nullptr && source->Owner()->Name() != topParentWin_->Name())
        return false;
    // Recorded only once source is accepted; DockDrop takes its width from here.
    panelSize_ = Sideways(align_) ? source->Width() : source->Height();
    return true;
}

void TRMDockSite::DockDrop(TControl* source, int, int)
{
    if (source == nullptr)
        return;
    if (topParentWin_ != nullptr && source->Owner() != nullptr && source->Owner()->Name() != topParentWin_->Name())
        return;
    // Dropping a control that is already docked must neither list it twice nor watch it twice.
    if (std::find(clients_.begin(), clients_.end(), source) == clients_.end()) {
        clients_.push_back(source);
        Grab(source, true);
    }
    source->SetParent(this);
    if (panelSize_ < 1)
        panelSize_ = source->Width();
    // The flag stays off after the drop, so hiding the last client keeps the width until
    // SetAutoSize(true) is called again.
    autoSize_ = false;
    // The site gives its docked controls its own width, so a control is
    // never left narrower than the site.
    SetSiteWidth(panelSize_);
    ArrangeClients();
    UpdateSplitter();
    if (QWidget* w = Widget())
        w->update();
}

bool TRMDockSite::DoUnDock(TWinControl* newTarget, TControl* client)
{
    if (newTarget != nullptr && newTarget->Owner() != Owner())
        return false;
    const auto it = std::find(clients_.begin(), clients_.end(), client);
    if (it == clients_.end())
        return false;
    // The count includes hidden clients, so the branch below for the last client is not taken
    // while a hidden one remains.
    const size_t before = clients_.size();
    // Lets ClientsChanged shrink the site to 0 if the clients that remain are all hidden.
    autoSize_ = true;
    clients_.erase(it);
    // Released before any change of parent, so that the hiding this causes is not reported to the
    // site being left. With a new target the control stays a child here until that site's DockDrop
    // takes it over.
    Grab(client, false);
    // Without a new site the control is no one's child and so not shown:
    // tool windows are never windows of their own.
    if (newTarget == nullptr)
        client->SetParent(nullptr);
    if (before <= 1) {
        autoSize_ = false;
        // Must come before dontUpdate_ is set, since SetBounds ignores calls while it is. The flag
        // then keeps the site's bounds fixed while the splitter is hidden and narrowed.
        SetSiteWidth(0);
        dontUpdate_ = true;
        splitter_->SetVisible(false);
        FixExtent(splitter_->Widget(), align_, 0, Height());
        splitter_->SetWidth(0);
        dontUpdate_ = false;
    } else {
        ClientsChanged();
    }
    if (QWidget* w = Widget())
        w->update();
    return true;
}

TControl* TRMDockSite::ReloadDockedControl(const QString& controlName) const
{
    if (controlName.isEmpty())
        return nullptr;
    if (topParentWin_ != nullptr) {
        for (int i = 0; i < topParentWin_->ComponentCount(); ++i) {
            TComponent* c = topParentWin_->Components(i);
            // Part of a name is enough, and the first match decides: if that control is hidden the
            // search ends with nullptr, even if a later one would fit.
            if (!c->Name().contains(controlName))
                continue;
            auto* control = dynamic_cast<TControl*>(c);
            if (control == nullptr)
                throw EInvalidCast(QStringLiteral("Invalid class typecast"));
            return control->Visible() ? control : nullptr;
        }
    }
    // The application's own windows, by name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = dynamic_cast<TCustomForm*>(TControl::FromWidget(w));
        if (form != nullptr && form->Widget() == w && SameName(form->Name(), controlName))
            return form;
    }
    return nullptr;
}

// Shares the height equally among the visible clients in docking order, and the last one takes the
// remainder: 500 pixels for three give heights of 166, 166 and 168 at 0, 166 and 332. The result
// is a copy, so callers may hide or move clients while going through it.
std::vector<TRMDockSite::TSlot> TRMDockSite::Slots() const
{
    std::vector<TSlot> result;
    const int count = VisibleDockClientCount();
    if (count == 0)
        return result;
    const int each = Height() / count;
    int top = 0;
    for (TControl* c : clients_) {
        if (!c->Visible())
            continue;
        const bool last = int(result.size()) == count - 1;
        const int height = last ? Height() - top : each;
        result.push_back({c, top, height});
        top += height;
    }
    return result;
}

void TRMDockSite::ArrangeClients()
{
    // A slot of 166 at 0 puts the control at 16 with a height of 150; a slot shorter than the grip
    // strip gives it height 0.
    for (const TSlot& slot : Slots())
        slot.Client->SetBounds(0, slot.Top + kGripHeight, Width(), std::max(0, slot.Height - kGripHeight));
}

// Brings the site in line with what its clients now show. The repaint at the end is needed because
// the grip strips are painted by the site's widget and move with the slots.
void TRMDockSite::ClientsChanged()
{
    ArrangeClients();
    if (autoSize_ && VisibleDockClientCount() == 0)
        SetSiteWidth(0);
    UpdateSplitter();
    if (QWidget* w = Widget())
        w->update();
}

// Starts or ends the watch on a client: the event filter reports showing and hiding, the free
// notification its destruction. Each call with true needs a matching one with false, except when
// the client itself is being destroyed.
void TRMDockSite::Grab(TControl* client, bool watch)
{
    QWidget* mine = Widget();
    QWidget* theirs = client->Widget();
    if (watch) {
        if (mine != nullptr && theirs != nullptr)
            theirs->installEventFilter(mine);
        FreeNotification(client);
    } else {
        if (mine != nullptr && theirs != nullptr)
            theirs->removeEventFilter(mine);
        RemoveFreeNotification(client);
    }
}

void TRMDockSite::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    const auto it = std::find(clients_.begin(), clients_.end(), component);
    if (it == clients_.end())
        return;
    // The component is being removed, so it has to leave the list before ClientsChanged asks the
    // clients for their visibility.
    clients_.erase(it);
    ClientsChanged();
}

TRMDockSite* RMHostDockSite(const TControl* client)
{
    if (client == nullptr)
        return nullptr;
    auto* site = dynamic_cast<TRMDockSite*>(client->Parent());
    if (site == nullptr)
        return nullptr;
    // Having the site as parent is not enough: a control on its way to another site is still a
    // child here but no longer docked.
    for (int i = 0; i < site->DockClientCount(); ++i)
        if (site->DockClients(i) == client)
            return site;
    return nullptr;
}

bool RMManualDock(TControl* client, TRMDockSite* site)
{
    if (client == nullptr || site == nullptr)
        return false;
    TRMDockSite* host = RMHostDockSite(client);
    if (host == site)
        return true;
    // The new site is asked before the old one lets go, so a refusal leaves the control docked
    // where it was. This call also records the size that DockDrop uses.
    if (!site->DockOver(client, 0, 0))
        return false;
    if (host != nullptr && !host->DoUnDock(site, client))
        return false;
    site->DockDrop(client, 0, 0);
    // DockDrop returns nothing, so success is read from where the control now is.
    return RMHostDockSite(client) == site;
}

// ---------------------------------------------------------------------------
// TDockSplitter

const TClassInfo& TDockSplitter::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TDockSplitter>(QStringLiteral("TDockSplitter"),
                                                                        TGraphicControl::StaticClassInfo(), {});
    return info;
}

TDockSplitter::TDockSplitter(TComponent* owner)
    : TGraphicControl(owner, new TDockSplitterWidget, 0), dockSite_(dynamic_cast<TRMDockSite*>(owner))
{
    static_cast<TDockSplitterWidget*>(Widget())->splitter = this;
    SetCursor(crHSplit);
}

void TDockSplitter::MouseMove(int x, int y)
{
    // Once the pointer has gone the platform's drag distance from the press, the release no longer
    // counts as a click.
    if (gripPress_ && std::abs(x - pressX_) + std::abs(y - pressY_) >= QApplication::startDragDistance())
        gripPress_ = false;
    const int middle = Height() / 2;
    const bool wasIn = mouseIn_;
    // With a height of 400 the grip reaches from y 181 to 219.
    if (y > middle - 20 && y < middle + 20) {
        mouseIn_ = true;
        SetCursor(crHandPoint);
    } else {
        mouseIn_ = false;
        SetCursor(crHSplit);
        if (down_ && dockSite_ != nullptr) {
            dockSite_->autoSize_ = false;
            // The splitter moves with the site's edge, so x is the step since the last move and
            // not the whole distance. A left site of 200 with x at 15 becomes 215; a right site
            // grows when x is negative.
            dockSite_->SetSiteWidth(align_ == alLeft ? dockSite_->Width() + x : dockSite_->Width() - x);
            dockSite_->SetAutoSize(true);
        }
    }
    if (wasIn != mouseIn_)
        Invalidate();
}

void TDockSplitter::MouseDown(int x, int y)
{
    down_ = true;
    gripPress_ = false;
    // The grip is recognised by the cursor that MouseMove set last, so the result depends on a
    // move having come before the press.
    if (Cursor() != crHandPoint || dockSite_ == nullptr)
        return;
    // A press on the grip resizes nothing; released in place it collapses
    // the site or gives it its width back. A drag that starts there is no
    // click and leaves the tool windows in sight.
    down_ = false;
    gripPress_ = true;
    pressX_ = x;
    pressY_ = y;
}

// Called only with a dockSite_ present. The width is saved before the site goes to 0, so a site of
// 220 comes back at 220. Expand does nothing if no docked control is visible.
void TDockSplitter::Toggle()
{
    TRMDockSite& site = *dockSite_;
    if (site.Width() > kCollapsedWidth) {
        site.autoSize_ = false;
        site.savedSize_ = site.Width();
        site.SetSiteWidth(0);
    } else {
        site.Expand();
        SetLeft(align_ == alLeft ? site.Left() + site.Width() : site.Left() - Width());
    }
}

void TDockSplitter::MouseUp()
{
    down_ = false;
    // The press state is cleared before Toggle runs, because that resizes the site and moves this
    // splitter.
    const bool click = gripPress_;
    gripPress_ = false;
    if (click && dockSite_ != nullptr)
        Toggle();
}

void TDockSplitter::MouseLeave()
{
    if (!mouseIn_)
        return;
    mouseIn_ = false;
    Invalidate();
}

void TDockSplitter::Paint(QWidget& widget) const
{
    QPainter p(&widget);
    p.fillRect(widget.rect(), ColorToQColor(clBtnFace));
    // The highlight covers 33 rows, from middle - 15 to middle + 17 inclusive, which fits the 11
    // dots drawn 3 pixels apart.
    const int middle = Height() / 2;
    const int top = middle - 15;
    if (mouseIn_)
        p.fillRect(QRect(QPoint(0, top), QPoint(Width() - 1, middle + 17)),
                   ColorToQColor(RMBlendColors(clHighlight, clWindow, 0.6)));
    // Each dot is 2 by 2 pixels in the middle columns of the 6-pixel splitter, with one light
    // corner and three grey pixels that make it look raised.
    for (int i = 0; i < 11; ++i) {
        const int y = top + 3 * i;
        p.fillRect(2, y, 1, 1, QColor(255, 255, 255));
        p.fillRect(3, y, 1, 1, QColor(128, 128, 128));
        p.fillRect(2, y + 1, 2, 1, QColor(128, 128, 128));
    }
}

} // namespace zivurozuzidev
