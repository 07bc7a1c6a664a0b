#pragma once

#include "shell/engine_ports.h"
#include "shell/user_texts.h"

#include <QString>
#include <QStringList>
#include <functional>

// Starts the grid-report designer "grdesigner6.exe" that stands beside the
// executable. It is a Windows program: where the file cannot be run natively
// it goes through wine when wine is on the PATH. The template path is always
// one argument of an argument vector, never part of a command line.
namespace shell {

struct LaunchCommand {
    QString program;
    QStringList arguments;
    QString workingFolder;
};

class GridDesignerLauncher : public ExternalDesignerPort {
public:
    // exeFolder ends with a separator; texts give the messages their words
    // and must outlive the launcher. starter runs a command detached and
    // reports whether it started; by default QProcess::startDetached.
    GridDesignerLauncher(QString exeFolder, const TUserTexts& texts,
                         std::function<bool(const LaunchCommand&)> starter = {});

    static QString ProgramName() { return QStringLiteral("grdesigner6.exe"); }

    // The command that would start the designer, or the message that says
    // why it cannot be started.
    struct Plan {
        LaunchCommand command;
        QString message;
    };
    Plan MakePlan(const QString& templatePath) const;

    OperationResult Start(const QString& templatePath) override;

private:
    QString exeFolder_;
    const TUserTexts& texts_;
    std::function<bool(const LaunchCommand&)> starter_;
};

} // namespace shell
