#include "platform/file_utils.h"
#include "shell/main_window.h"

#include <QApplication>

// Start-up: the application object, then the main window, whose creation
// reads the settings and fills the template lists; the process ends with the
// message loop, or earlier when the command-line mode ends it.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    shell::ShellEnvironment environment{platform::ExeFolder(), QApplication::arguments().mid(1)};
    shell::TfrmMain frmMain(std::move(environment), shell::ShellServices{});
    frmMain.show();
    return QApplication::exec();
}
