#pragma once

#include "shell/user_texts.h"

#include <QString>
#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

// The shell's message boxes and modal dialogs in one place, so that tests
// can answer them instead of a user.
namespace shell {

class ShellPrompts {
public:
    virtual ~ShellPrompts() = default;
    virtual void ShowMessage(const QString& text);
    // OK/Cancel question with a question icon; true for OK.
    virtual bool Confirm(const QString& text, const QString& caption);
    virtual void ExecDialog(QDialog& dialog);
    // What to do with a change that is about to be lost.
    enum class SaveAnswer { Save, Discard, Cancel };
    // Save / don't save / cancel, with a warning icon; Escape cancels.
    virtual SaveAnswer AskSave(const QString& text);

    // The parent of the message boxes; may stay null. A hidden owner (the
    // command-line mode's window) is no parent: the box is centred on the
    // screen instead of on the invisible window.
    QWidget* owner = nullptr;
    // The words of the message boxes' buttons; Qt's own when null.
    const TUserTexts* texts = nullptr;

private:
    QWidget* VisibleOwner() const;
    int Run(QMessageBox& box) const;
};

// The application's exception display: runs work and shows the message of
// any exception it raises instead of letting it cross the event loop. False
// when work raised.
bool RunGuarded(ShellPrompts& prompts, const std::function<void()>& work);

} // namespace shell
