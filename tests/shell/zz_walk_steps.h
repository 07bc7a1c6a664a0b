#pragma once

#include "platform/widgets/controls.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_window.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <type_traits>
#include <gtest/gtest.h>

// Steps the walks through the second engine's designer share: waiting for
// a window the program shows and acting on it from whatever event loop
// runs then, and clicks as the user makes them.
namespace shelltest {

// The window as an object of class T: the widget itself, or the platform
// form it shows.
template <typename T>
T* As(QWidget* widget)
{
    if constexpr (std::is_base_of_v<QWidget, T>)
        return dynamic_cast<T*>(widget);
    else
        return dynamic_cast<T*>(platform::TControl::FromWidget(widget));
}

// Runs step on the first shown top-level window of class T once ready says
// it is, from whatever event loop runs then (a modal dialog's own, or the
// one a build runs while it shows its window). The check never waits: a
// wait here would hold up the code that runs the loop.
template <typename T>
void WhenShown(std::function<void(T&)> step, std::function<bool(T&)> ready = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step), ready = std::move(ready)] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (T* found = As<T>(widget); found != nullptr && widget->isVisible() && (!ready || ready(*found))) {
                timer->stop();
                timer->deleteLater();
                step(*found);
                return;
            }
    });
    timer->start();
}

// Whether the preview window shows the finished build.
inline bool Built(zivurozuzidev::TRMPreviewWindow& window)
{
    zivurozuzidev::TRMPreview* pages = window.Viewer();
    return pages->Report() != nullptr && !pages->PrepareReportFlag() && !pages->Report()->Busy() &&
           pages->TotalPages() > 0;
}

inline void Click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

inline void ClickTab(QTabBar* tabs, int index)
{
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

} // namespace shelltest
