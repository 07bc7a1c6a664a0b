#pragma once

#include "designer_fixture.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <initializer_list>

// The page editor's surface driven by mouse, for the layout and undo tests.
namespace zzdesigner {

// A band page of 800 × 1000 pixels with margins 40, 30, 20, 10, a memo at
// (100, 100) 96 × 24, the grid on with a step of 8 pixels.
struct TLayoutWindow : TDesignerFixture {
    explicit TLayoutWindow(int zoom = 100)
    {
        AddPages({"P1"});
        page = static_cast<zivurozuzidev::TRMReportPage*>(report->Pages().Pages(1));
        page->PrinterInfo.ScreenPageWidth = 800;
        page->PrinterInfo.ScreenPageHeight = 1000;
        page->SetspMargin(zivurozuzidev::pmLeft, 40);
        page->SetspMargin(zivurozuzidev::pmTop, 30);
        page->SetspMargin(zivurozuzidev::pmRight, 20);
        page->SetspMargin(zivurozuzidev::pmBottom, 10);
        memo = AddMemo("Memo1", 100, 100, 96, 24);
        Show();
        window->GridOptions.GridAlign = true;
        window->GridOptions.GridSizePT = 8;
        window->SetFactor(zoom);
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    zivurozuzidev::TRMMemoView* AddMemo(const QString& name, int l, int t, int w, int h)
    {
        auto* added = static_cast<zivurozuzidev::TRMMemoView*>(page->AddObject(std::make_unique<zivurozuzidev::TRMMemoView>()));
        added->SetName(name);
        added->SetspBounds(l, t, w, h);
        // Objects of a shown page carry identifiers, as the designer's own
        // insertions give them.
        if (window)
            window->SetObjectID(added);
        return added;
    }
    zivurozuzidev::TRMWorkSpace* Surface() const { return dynamic_cast<zivurozuzidev::TRMReportPageEditor*>(window->PageEditor())->FWorkSpace; }
    void Move(QPoint to, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), Surface()->mapToGlobal(QPointF(to)), Qt::NoButton, buttons,
                         keys);
        QApplication::sendEvent(Surface(), &move);
    }
    // Hovers at from, presses, moves through the points and releases at the
    // last one.
    void Drag(QPoint from, std::initializer_list<QPoint> through, Qt::KeyboardModifiers keys = {})
    {
        Move(from, Qt::NoButton, keys);
        QTest::mousePress(Surface(), Qt::LeftButton, keys, from);
        QPoint last = from;
        for (const QPoint& at : through) {
            Move(at, Qt::LeftButton, keys);
            last = at;
        }
        QTest::mouseRelease(Surface(), Qt::LeftButton, keys, last);
    }
    static QRect Bounds(const zivurozuzidev::TRMView& view)
    {
        return QRect(view.spLeft(), view.spTop(), view.spWidth(), view.spHeight());
    }

    zivurozuzidev::TRMReportPage* page = nullptr;
    zivurozuzidev::TRMMemoView* memo = nullptr;
};

} // namespace zzdesigner
