#pragma once

#include "vizadivive/model/interfaces/model_prompts.h"

// The model's prompts as the program shows them: message boxes captioned from
// the resource table over the active window, and the model's own dialogs.
namespace vizadivive {

class TfrxWidgetPrompts : public TfrxModelPrompts {
public:
    void ErrorMessage(const QString& text) override;
    void InfoMessage(const QString& text) override;
    TfrxPromptButton Confirm(const QString& text, TfrxPromptButtons buttons) override;
    bool AskPassword(QString& password) override;
    TfrxInheritChoice AskInheritChoice(const QString& message) override;
};

// Installs the widget prompts for the rest of the process; the program's
// start-up calls it once, after the model's start-up.
void frxInstallWidgetPrompts();

} // namespace vizadivive
