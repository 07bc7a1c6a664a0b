#pragma once

#include <QTabBar>
#include <functional>

// The designer window's tab strip: tab 0 is the script, tabs 1 to n the
// report's pages. A page tab pressed while it is already selected can be
// dragged to the left onto another page tab (never onto the script or the
// data page tab), which moves its page there.
namespace zivurozuzidev {

class TRMPageTabs : public QTabBar {
public:
    explicit TRMPageTabs(QWidget* parent);

    // Whether the selected tab may be dropped on tab index.
    bool AcceptsDrop(int index) const;
    bool Dragging() const { return dragging_; }

    // The user dropped the selected tab on tab index (accepted only).
    std::function<void(int index)> OnDrop;
    // The right button was pressed at a global position, after the tab
    // under the pointer, if any, was selected.
    std::function<void(const QPoint& globalPos)> OnPopup;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mouseDown_ = false;
    bool dragging_ = false;
    QPoint pressPos_;
};

} // namespace zivurozuzidev
