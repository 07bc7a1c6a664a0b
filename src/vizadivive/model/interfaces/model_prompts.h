#pragma once

#include <QString>

// The report model's message boxes and modal dialogs in one place, so model
// code runs without a window and tests answer instead of a user. The program
// installs the widget prompts at start-up (vizadivive/model_ui); until then,
// and in tests and tools, the quiet default below answers.
namespace vizadivive {

// Buttons of a confirmation, valued as the platform's message-box buttons.
enum TfrxPromptButton : int {
    pbNone = 0,
    pbOk = 0x00000400,
    pbYes = 0x00004000,
    pbNo = 0x00010000,
    pbCancel = 0x00400000,
};
// Any combination of TfrxPromptButton values.
using TfrxPromptButtons = int;

// What the user chose for objects of an inherited report whose names its
// parent template also uses.
enum class TfrxInheritChoice { Cancel, Delete, Rename };

class TfrxModelPrompts {
public:
    virtual ~TfrxModelPrompts() = default;
    // The quiet default: messages go to the log; a question is answered with
    // Cancel (or No when Cancel is not offered), a password is not given and
    // an inheritance conflict is cancelled.
    virtual void ErrorMessage(const QString& text);
    virtual void InfoMessage(const QString& text);
    virtual TfrxPromptButton Confirm(const QString& text, TfrxPromptButtons buttons);
    // The password of a protected template; false when none is given.
    virtual bool AskPassword(QString& password);
    virtual TfrxInheritChoice AskInheritChoice(const QString& message);
};

// The installed prompts, or the quiet default.
TfrxModelPrompts& frxModelPrompts();
// Installs prompts, which must outlive their installation; nullptr puts the
// quiet default back.
void frxSetModelPrompts(TfrxModelPrompts* prompts);

} // namespace vizadivive
