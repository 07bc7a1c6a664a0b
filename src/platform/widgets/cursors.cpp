/*
 * Turns cursor numbers into Qt cursors and applies one of them application-wide when asked. A
 * lookup tries a table of registered cursors first and falls back to a fixed mapping onto Qt's
 * shapes. The built-in pictures are painted on demand and enter that table only when a caller
 * registers them. The table and the current screen number are function-local statics, created on
 * first use and shared by the functions here.
 */
#include "platform/widgets/cursors.h"

#include <functional>

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace platform {

namespace {

QHash<TCursor, QCursor>& Registered()
{
    static QHash<TCursor, QCursor> cursors;
    return cursors;
}

TCursor& CurrentScreenCursor()
{
    static TCursor cursor = crDefault;
    return cursor;
}

Qt::CursorShape StandardShape(TCursor number)
{
    switch (number) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragCopyCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragMoveCursor;
    case crSQLWait: return Qt::WaitCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// A 32 x 32 cursor picture: black outlines on white, the rest transparent.
QCursor Drawn(int hotX, int hotY, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    draw(p);
    p.end();
    return QCursor(pixmap, hotX, hotY);
}

} // namespace

QCursor CursorOf(TCursor number)
{
    // Registered entries win, so registering under a standard number, even crDefault, replaces its
    // shape.
    if (auto it = Registered().find(number); it != Registered().end())
        return it.value();
    return QCursor(StandardShape(number));
}

void RegisterCursor(TCursor number, const QCursor& cursor)
{
    Registered().insert(number, cursor);
}

QCursor DrawnCursor(TDrawnCursor kind)
{
    switch (kind) {
    case TDrawnCursor::Hand:
        return Drawn(10, 10, [](QPainter& p) {
            // Palm with four fingers and a thumb.
            QPainterPath hand;
            hand.addRoundedRect(4, 9, 13, 10, 3, 3);
            // Fingers start at x = 5, 8, 11 and 14; the outer two at y = 4, the middle two at y =
            // 2. All reach below y = 9, where the palm begins, so simplified() can merge them into
            // one outline.
            for (int f = 0; f < 4; ++f)
                hand.addRoundedRect(5 + f * 3, 2 + (f == 0 || f == 3 ? 2 : 0), 3, 10, 1.5, 1.5);
            hand.addRoundedRect(1, 10, 6, 3, 1.5, 1.5);
            p.drawPath(hand.simplified());
        });
    case TDrawnCursor::Zoom:
        return Drawn(6, 6, [](QPainter& p) {
            p.drawEllipse(1, 1, 11, 11);
            p.setPen(QPen(Qt::black, 3));
            p.drawLine(11, 11, 17, 17);
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(4, 6, 9, 6);
            p.drawLine(6, 4, 6, 9);
        });
    case TDrawnCursor::Format:
        return Drawn(1, 1, [](QPainter& p) {
            // Arrow with a small brush beside it.
            QPolygon arrow({{1, 1}, {1, 15}, {5, 11}, {8, 17}, {10, 16}, {7, 10}, {12, 10}});
            p.drawPolygon(arrow);
            p.drawRect(15, 4, 8, 5);
            p.drawRect(18, 9, 2, 6);
        });
    }
    return QCursor(Qt::ArrowCursor);
}

TCursor ScreenCursor()
{
    return CurrentScreenCursor();
}

void SetScreenCursor(TCursor number)
{
    TCursor& current = CurrentScreenCursor();
    if (number == current)
        return;
    // Qt stacks override cursors, so the old one is popped before another is pushed. Going from
    // crHourGlass to crCross without this would leave the hourglass showing after a return to
    // crDefault.
    if (current != crDefault)
        QGuiApplication::restoreOverrideCursor();
    current = number;
    // The cursor is looked up now; registering another under this number later doesn't change the
    // one shown.
    if (number != crDefault)
        QGuiApplication::setOverrideCursor(CursorOf(number));
}

} // namespace platform
