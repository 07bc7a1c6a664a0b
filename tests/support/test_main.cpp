#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

// Every test program runs inside a QApplication on the offscreen platform, so
// widget, font and painting code behaves as it does in the program.
//
// Test processes run side by side (each case is a process of its own under
// ctest -j), so each keeps its settings and temporary files in a folder of
// its own: one never reads a window place or a last folder another stored,
// nor meets another's temporary file of the same name. Tests that want a
// clean store of their own still enter one (private_config_home.h).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Outlives the application, whose settings may be written as it ends.
    QTemporaryDir own(QDir::tempPath() + QStringLiteral("/kelvora-test-XXXXXX"));
    const QString config = own.filePath(QStringLiteral("config"));
    const QString temp = own.filePath(QStringLiteral("tmp"));
    if (!own.isValid() || !QDir().mkpath(config) || !QDir().mkpath(temp)) {
        std::fprintf(stderr, "no private folder for the test's settings in %s\n", qPrintable(QDir::tempPath()));
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("TMPDIR", QFile::encodeName(temp));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
