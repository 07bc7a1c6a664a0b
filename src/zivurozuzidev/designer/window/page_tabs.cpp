#include "zivurozuzidev/designer/window/page_tabs.h"

#include <QApplication>
#include <QMouseEvent>

namespace zivurozuzidev {

TRMPageTabs::TRMPageTabs(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("Tab1"));
    setExpanding(false);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

bool TRMPageTabs::AcceptsDrop(int index) const
{
    return index > 1 && index < currentIndex();
}

void TRMPageTabs::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The menu acts on the shown page, so the tab pointed at is shown
        // first, as a left click would show it.
        if (const int index = tabAt(event->position().toPoint()); index >= 0)
            setCurrentIndex(index);
        if (OnPopup)
            OnPopup(event->globalPosition().toPoint());
        return;
    }
    const int before = currentIndex();
    QTabBar::mousePressEvent(event);
    // The press that switched tabs only selects: a drag starts from a tab
    // that was already selected.
    if (event->button() == Qt::LeftButton && currentIndex() == before) {
        mouseDown_ = true;
        pressPos_ = event->position().toPoint();
    }
}

void TRMPageTabs::mouseMoveEvent(QMouseEvent* event)
{
    QTabBar::mouseMoveEvent(event);
    if (!mouseDown_ || dragging_ || currentIndex() <= 0)
        return;
    if ((event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        setCursor(Qt::DragMoveCursor);
    }
}

void TRMPageTabs::mouseReleaseEvent(QMouseEvent* event)
{
    QTabBar::mouseReleaseEvent(event);
    const bool dropped = dragging_;
    mouseDown_ = false;
    dragging_ = false;
    unsetCursor();
    if (!dropped)
        return;
    const int index = tabAt(event->position().toPoint());
    if (AcceptsDrop(index) && OnDrop)
        OnDrop(index);
}

} // namespace zivurozuzidev
