#pragma once

#include "platform/widgets/forms.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <memory>

// A shown, active window for the controls' tests, and the small helpers
// they drive it with: mouse events through QTest at a control's widget and
// renderings of a widget.
namespace zztest {

class ShownForm {
public:
    explicit ShownForm(int width = 320, int height = 240)
        : form_(std::make_unique<platform::TForm>(nullptr))
    {
        form_->SetBounds(40, 40, width, height);
        form_->Show();
        form_->Widget()->activateWindow();
        active_ = QTest::qWaitForWindowActive(form_->Widget());
    }

    platform::TForm& Form() const { return *form_; }
    bool Active() const { return active_; }

private:
    std::unique_ptr<platform::TForm> form_;
    bool active_ = false;
};

inline void Press(const platform::TControl& c, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(c.Widget(), button, {}, at);
}

inline void Release(const platform::TControl& c, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(c.Widget(), button, {}, at);
}

inline void Click(const platform::TControl& c, QPoint at = QPoint(5, 5))
{
    Press(c, at);
    Release(c, at);
}

// With no button held the cursor itself moves there, as a user's mouse does.
// It comes from a corner of the screen, so the move is seen even when an
// earlier test left the cursor on that very pixel.
inline void MoveTo(const platform::TControl& c, QPoint at)
{
    QCursor::setPos(QPoint(0, 0));
    QTest::mouseMove(c.Widget(), at);
}

inline QImage Render(QWidget* widget, QRgb background = 0xFFFFFFFF)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(background);
    widget->render(&image);
    return image;
}

} // namespace zztest
