#include "shell/shell_prompts.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "platform/exceptions.h"

namespace shell {

void ShellPrompts::ShowMessage(const QString& text)
{
    QMessageBox::information(owner, QApplication::applicationName(), text);
}

bool ShellPrompts::Confirm(const QString& text, const QString& caption)
{
    return QMessageBox::question(owner, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void ShellPrompts::ExecDialog(QDialog& dialog)
{
    dialog.exec();
}

bool RunGuarded(ShellPrompts& prompts, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const platform::Exception& e) {
        prompts.ShowMessage(e.Message());
    } catch (const std::exception& e) {
        prompts.ShowMessage(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace shell
