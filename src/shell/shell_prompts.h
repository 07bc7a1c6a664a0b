#pragma once

#include <QString>
#include <functional>

class QDialog;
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

    // The parent of the message boxes; may stay null.
    QWidget* owner = nullptr;
};

// The application's exception display: runs work and shows the message of
// any exception it raises instead of letting it cross the event loop. False
// when work raised.
bool RunGuarded(ShellPrompts& prompts, const std::function<void()>& work);

} // namespace shell
