/*
 * Launches the designer in two steps: MakePlan chooses, without starting anything, between a
 * direct run, a run through wine and a message, and Start carries that choice out through
 * starter_. A plan with a message has no program to run, so Start tests the message first.
 */
#include "shell/external_designer.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace shell {

namespace {

// A Windows executable begins with "MZ"; such a file is never run natively
// even when its execute bit is set.
bool IsNativelyExecutable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(path);
    try {
        if (!platform::OpenRegularFile(file, QIODevice::ReadOnly))
            return false;
    } catch (const platform::Exception&) {
        // Changed into a FIFO or a device since it was looked at.
        return false;
    }
    // Two bytes decide: "MZ" gives false and sends MakePlan on to wine, while a script beginning
    // "#!" gives true.
    return !file.read(2).startsWith("MZ");
}

} // namespace

GridDesignerLauncher::GridDesignerLauncher(QString exeFolder, const TUserTexts& texts,
                                           std::function<bool(const LaunchCommand&)> starter)
    : exeFolder_(std::move(exeFolder)), texts_(texts), starter_(std::move(starter))
{
    // Calling an empty std::function throws std::bad_function_call, so Start relies on this
    // default.
    if (!starter_)
        starter_ = [](const LaunchCommand& c) {
            return QProcess::startDetached(c.program, c.arguments, c.workingFolder);
        };
}

GridDesignerLauncher::Plan GridDesignerLauncher::MakePlan(const QString& templatePath) const
{
    Plan plan;
    // Plain concatenation: "/opt/app/" gives "/opt/app/grdesigner6.exe".
    const QString program = exeFolder_ + ProgramName();
    if (!QFileInfo(program).isFile()) {
        plan.message = texts_.Text(QStringLiteral("ini_DesignerNotFound")).arg(ProgramName(), program);
        return plan;
    }
    plan.command.workingFolder = exeFolder_;
    if (IsNativelyExecutable(program)) {
        plan.command.program = program;
        plan.command.arguments = {templatePath};
        return plan;
    }
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (wine.isEmpty()) {
        plan.message = texts_.Text(QStringLiteral("ini_DesignerNeedsWine")).arg(ProgramName());
        return plan;
    }
    plan.command.program = wine;
    // Wine takes the Windows program first and passes it the rest, so the designer still receives
    // the template as its own argument.
    plan.command.arguments = {program, templatePath};
    return plan;
}

OperationResult GridDesignerLauncher::Start(const QString& templatePath)
{
    const Plan plan = MakePlan(templatePath);
    if (!plan.message.isEmpty())
        return {{plan.message}};
    // The message names the program launched, which is wine's path when the designer goes through
    // it.
    if (!starter_(plan.command))
        return {{texts_.Text(QStringLiteral("ini_DesignerNotStarted")).arg(ProgramName(), plan.command.program)}};
    return {};
}

} // namespace shell
