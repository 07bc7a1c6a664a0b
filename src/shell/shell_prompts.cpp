#include "shell/shell_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "platform/runtime/exceptions.h"

namespace shell {

QWidget* ShellPrompts::VisibleOwner() const
{
    return owner && owner->isVisible() ? owner : nullptr;
}

int ShellPrompts::Run(QMessageBox& box) const
{
    if (texts) {
        if (QAbstractButton* ok = box.button(QMessageBox::Ok))
            ok->setText(texts->Text(QStringLiteral("ini_OK")));
        if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
            cancel->setText(texts->Text(QStringLiteral("ini_Cancel")));
    }
    return box.exec();
}

void ShellPrompts::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok, VisibleOwner());
    Run(box);
}

bool ShellPrompts::Confirm(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, VisibleOwner());
    return Run(box) == QMessageBox::Ok;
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
