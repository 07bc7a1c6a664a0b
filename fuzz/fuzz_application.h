#pragma once

#include <QApplication>
#include <QCoreApplication>

// Both drivers run their target inside a widget application on the offscreen
// platform, so targets that draw text can load fonts and targets whose
// components are controls can make their widgets. libFuzzer leaves through
// exit(), which destroys this thread's thread-locals before the exit
// handlers run. The application is deleted by a thread-local made after it,
// so it goes first, and Qt's post routines (the font caches' release among
// them) still find the thread storage of the font engines, in both drivers.
inline void StartFuzzApplication(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    struct TDeleteApplication {
        ~TDeleteApplication() { delete QCoreApplication::instance(); }
    };
    static thread_local TDeleteApplication deleteApplication;
}
