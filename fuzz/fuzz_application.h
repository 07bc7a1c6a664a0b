#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>

// Both drivers run their target inside a GUI application on the offscreen
// platform, so targets that draw text can load fonts. libFuzzer leaves through
// exit(), after this thread's thread-locals are destroyed; the application is
// deleted by an exit handler, so Qt's post routines run then, in both drivers.
inline void StartFuzzApplication(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    std::atexit([] { delete QCoreApplication::instance(); });
}
