/*
 * Keeps a toolbar exactly as wide as the controls on it, and supplies the separator and the plain
 * panel that go with it. The toolbar's window watches its child widgets through an event filter
 * and calls Realign on each change that can move the right edge. Realign measures the controls and
 * sets the width, unless automatic sizing is off, an update is open or it is already running.
 * BeginUpdate and EndUpdate bracket larger changes, during which the toolbar is hidden and
 * measured only once at the end.
 */
#include "zivurozuzidev/preview/controls/toolbars.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace zivurozuzidev {

using namespace platform;

// The toolbar's window: it fills itself with the button face and works the
// toolbar's width out again whenever one of its controls comes, goes,
// moves, changes size or is shown or hidden.
class TRMToolbarWidget : public QWidget {
public:
    // Set at the end of the toolbar's constructor and cleared in its destructor; while it is null,
    // events cause no realigning.
    TRMDockableToolbar* toolbar = nullptr;

    // Both hints give the current size, so a surrounding layout keeps the width that Realign has
    // set.
    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::ChildAdded:
            // Only widgets are watched; other child objects have no place on the toolbar.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
                child->installEventFilter(this);
            Changed();
            break;
        case QEvent::ChildRemoved:
            if (QObject* child = static_cast<QChildEvent*>(e)->child())
                child->removeEventFilter(this);
            Changed();
            break;
        case QEvent::Show: Changed(); break;
        default: break;
        }
        return QWidget::event(e);
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        // These two reach a control when it is shown or hidden itself, not when the whole toolbar
        // is.
        case QEvent::ShowToParent:
        case QEvent::HideToParent: Changed(); break;
        default: break;
        }
        // The filter only listens: returning false lets the control handle the event as usual.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorToQColor(clBtnFace));
    }

private:
    void Changed()
    {
        if (toolbar != nullptr)
            toolbar->Realign();
    }
};

namespace {

// A window filled with the button face (the toolbar panel).
class TFaceWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorToQColor(clBtnFace));
    }
};

class TSeparatorWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorToQColor(clBtnFace));
        // The groove is two lines side by side in the middle: at a width of 8 the shadow is at x =
        // 3 and the highlight at x = 4.
        const int x = width() / 2 - 1;
        p.setPen(ColorToQColor(clBtnShadow));
        p.drawLine(x, 0, x, height() - 1);
        p.setPen(ColorToQColor(clBtnHighlight));
        p.drawLine(x + 1, 0, x + 1, height() - 1);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// TRMDockableToolbar

const TClassInfo& TRMDockableToolbar::StaticClassInfo()
{
    using P = TPropBuilder<TRMDockableToolbar>;
    static const TClassInfo info = TClassInfo::Component<TRMDockableToolbar>(
        QStringLiteral("TRMDockableToolbar"), TCustomControl::StaticClassInfo(),
        {
            P::Bool("AutoSize", &TRMDockableToolbar::AutoSize, &TRMDockableToolbar::SetAutoSize).Default(true),
        });
    return info;
}

TRMDockableToolbar::TRMDockableToolbar(TComponent* owner) : TCustomControl(owner, new TRMToolbarWidget, 0)
{
    // The width starts at 0 and grows with the controls. The window does not know its toolbar yet,
    // so setting the bounds does not call Realign.
    SetBounds(0, 0, 0, 26);
    static_cast<TRMToolbarWidget*>(Widget())->toolbar = this;
}

TRMDockableToolbar::~TRMDockableToolbar()
{
    // Events that still reach the window during teardown must not call into a toolbar that is
    // being destroyed.
    if (auto* w = static_cast<TRMToolbarWidget*>(Widget()))
        w->toolbar = nullptr;
}

void TRMDockableToolbar::BeginUpdate()
{
    // Calls may be nested; only the outermost one hides the toolbar.
    if (updateCount_++ == 0)
        SetVisible(false);
}

void TRMDockableToolbar::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, so the count never drops below zero.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0) {
        // Realign does nothing while the count is above zero, so it comes after the decrement, and
        // before showing so that the toolbar appears at its final width.
        Realign();
        SetVisible(true);
    }
}

void TRMDockableToolbar::AddControl(TControl* control)
{
    if (control == nullptr)
        return;
    // The place is worked out before the control becomes a child, so its own position does not
    // count. After a control at 0 with a width of 24 the next one goes to 25; on an empty toolbar
    // the first goes to 1.
    control->SetLeft(RightmostEdge() + 1);
    control->SetParent(this);
    Realign();
}

// Picks the control with the greatest Left and adds its width: controls at 0 (24 wide) and 25 (8
// wide) give 33. An empty toolbar gives 0.
int TRMDockableToolbar::RightmostEdge() const
{
    const TControl* rightmost = nullptr;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (rightmost == nullptr)
            rightmost = c;
        else if (c->Visible() && c->Left() > rightmost->Left())
            rightmost = c;
    }
    return rightmost != nullptr ? rightmost->Left() + rightmost->Width() : 0;
}

void TRMDockableToolbar::SetAutoSize(bool value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    Realign();
}

void TRMDockableToolbar::Realign()
{
    if (!autoSize_ || updateCount_ > 0 || realigning_)
        return;
    // Setting the width can send events that lead back here; the flag ends such a call at once.
    realigning_ = true;
    const int width = RightmostEdge();
    if (width != Width())
        SetWidth(width);
    // Tells a surrounding layout to ask for the size hint again.
    if (QWidget* w = Widget())
        w->updateGeometry();
    realigning_ = false;
}

// ---------------------------------------------------------------------------
// TRMToolbarSep, TRMToolBarPanel

const TClassInfo& TRMToolbarSep::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TRMToolbarSep>(
        QStringLiteral("TRMToolbarSep"), TGraphicControl::StaticClassInfo(), {});
    return info;
}

TRMToolbarSep::TRMToolbarSep(TComponent* owner) : TGraphicControl(owner, new TSeparatorWidget, 0)
{
    SetBounds(0, 0, 8, 22);
}

const TClassInfo& TRMToolBarPanel::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TRMToolBarPanel>(
        QStringLiteral("TRMToolBarPanel"), TCustomControl::StaticClassInfo(), {});
    return info;
}

TRMToolBarPanel::TRMToolBarPanel(TComponent* owner) : TCustomControl(owner, new TFaceWidget, 0)
{
    SetBounds(0, 0, 24, 22);
}

} // namespace zivurozuzidev
