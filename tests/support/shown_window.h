#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace testsupport {

// The visible top-level window of class T (the last one when several show),
// or null while none does: how a test finds the designer a command opened.
// findChild cannot, as the windows are top-level and the engines' classes
// do not declare their own Q_OBJECT.
template <class T>
T* ShownWindow()
{
    T* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = dynamic_cast<T*>(w); t != nullptr && t->isVisible())
            shown = t;
    return shown;
}

// Waits until window is on the screen and has the keyboard, so that the
// keys a test types next reach it.
inline bool BringToFront(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace testsupport
