/*
 * Answers the model's requests for messages, confirmations, passwords and inheritance choices with
 * modal windows owned by the currently active window. Each call blocks until the user closes the
 * window and then turns the outcome into the model's own type. The object holds no state, so one
 * shared instance serves every request.
 */
#include "vizadivive/model_ui/widget_prompts.h"

#include "platform/widgets/dialogs.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model_ui/model_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

namespace vizadivive {

void TfrxWidgetPrompts::ErrorMessage(const QString& text)
{
    platform::ShowStandardMessage(QMessageBox::Critical, QApplication::activeWindow(),
                                  frxResources().Get(QStringLiteral("mbError")), text);
}

void TfrxWidgetPrompts::InfoMessage(const QString& text)
{
    platform::ShowStandardMessage(QMessageBox::Information, QApplication::activeWindow(),
                                  frxResources().Get(QStringLiteral("mbInfo")), text);
}

// The button set and the answer are cast, not mapped, so the model's button values must equal
// those of QMessageBox::StandardButton.
TfrxPromptButton TfrxWidgetPrompts::Confirm(const QString& text, TfrxPromptButtons buttons)
{
    const QMessageBox::StandardButton answer =
        platform::ShowStandardMessage(QMessageBox::Question, QApplication::activeWindow(),
                                      frxResources().Get(QStringLiteral("mbConfirm")), text,
                                      QMessageBox::StandardButtons(buttons));
    return static_cast<TfrxPromptButton>(answer);
}

// Cancelling returns false and leaves the caller's string untouched; OK returns true even when the
// field is empty.
bool TfrxWidgetPrompts::AskPassword(QString& password)
{
    TfrxPasswordForm form(QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    password = form.PasswordE->text();
    return true;
}

TfrxInheritChoice TfrxWidgetPrompts::AskInheritChoice(const QString& message)
{
    TfrxInheritErrorForm form(QApplication::activeWindow());
    form.MessageL->setText(message);
    if (form.exec() != QDialog::Accepted)
        return TfrxInheritChoice::Cancel;
    // The two radio buttons exclude each other, so DeleteRB unchecked means rename.
    return form.DeleteRB->isChecked() ? TfrxInheritChoice::Delete : TfrxInheritChoice::Rename;
}

void frxInstallWidgetPrompts()
{
    // Static because the model is handed a pointer that must stay valid after this function
    // returns.
    static TfrxWidgetPrompts prompts;
    frxSetModelPrompts(&prompts);
}

} // namespace vizadivive
