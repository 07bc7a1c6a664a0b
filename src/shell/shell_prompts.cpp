/*
 * Builds the shell's modal message boxes and turns exceptions into messages. Each box takes its
 * parent from VisibleOwner and goes through Run, which translates the common buttons, fits the box
 * to the screen and blocks until it is answered.
 */
#include "shell/shell_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "platform/runtime/exceptions.h"
#include "platform/widgets/dialogs.h"

namespace shell {

QWidget* ShellPrompts::VisibleOwner() const
{
    return owner && owner->isVisible() ? owner : nullptr;
}

int ShellPrompts::Run(QMessageBox& box) const
{
    if (texts) {
        // button() gives null for a button the box lacks, so one routine serves every box;
        // AskSave's Cancel gets its label here too.
        if (QAbstractButton* ok = box.button(QMessageBox::Ok))
            ok->setText(texts->Text(QStringLiteral("ini_OK")));
        if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
            cancel->setText(texts->Text(QStringLiteral("ini_Cancel")));
    }
    platform::FitMessageToScreen(box);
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

ShellPrompts::SaveAnswer ShellPrompts::AskSave(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, VisibleOwner());
    box.setObjectName(QStringLiteral("SaveQuestion"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    const std::pair<QMessageBox::StandardButton, const char*> buttons[] = {
        {QMessageBox::Save, "btnSave"}, {QMessageBox::Discard, "btnDontSave"}, {QMessageBox::Cancel, "btnCancel"}};
    // No null check is needed: all three buttons were passed to the constructor.
    for (const auto& [which, name] : buttons)
        box.button(which)->setObjectName(QLatin1String(name));
    if (texts) {
        box.button(QMessageBox::Save)->setText(texts->Text(QStringLiteral("ini_Save")));
        box.button(QMessageBox::Discard)->setText(texts->Text(QStringLiteral("ini_DontSave")));
    }
    switch (Run(box)) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::Discard;
    // Any result but Save or Discard counts as Cancel, so a change is not dropped without a clear
    // answer.
    default: return SaveAnswer::Cancel;
    }
}

void ShellPrompts::ExecDialog(QDialog& dialog)
{
    // The result code is not passed on; a caller reads the outcome from the dialog itself.
    dialog.exec();
}

bool RunGuarded(ShellPrompts& prompts, const std::function<void()>& work)
{
    // By the time a message is shown, work has been unwound. Only the what() bytes of a standard
    // exception need decoding, from the local 8-bit encoding.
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
