#include "platform/runtime/file_utils.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"

#include <QApplication>

// Start-up: the application object, the modules' start-up routines in their
// fixed order (shell/program_startup.h), then the main window, whose creation
// reads the settings and fills the template lists. The process ends with the
// message loop, which the command-line mode also ends (with its exit code);
// the shut-down routines run after it either way.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationVersion(QStringLiteral(KELVORA_VERSION));
    shell::ProgramStartup();
    int exitCode = 0;
    {
        shell::ShellEnvironment environment{platform::ExeFolder(), QApplication::arguments().mid(1)};
        shell::TfrmMain frmMain(std::move(environment), shell::ShellServices{});
        frmMain.show();
        exitCode = QApplication::exec();
    }
    shell::ProgramShutdown();
    return exitCode;
}
