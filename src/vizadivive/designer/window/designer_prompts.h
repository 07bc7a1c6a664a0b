#pragma once

#include "platform/graphics/colors.h"

#include <QString>

// The questions the designer's controls put to the user, behind one
// replaceable object: the program shows real dialogs, tests answer them.
namespace vizadivive {

class TfrxDesignerPrompts {
public:
    virtual ~TfrxDesignerPrompts() = default;
    // The colour dialog in full mode, starting at color; false when cancelled.
    virtual bool ChooseColor(platform::TColor& color);
    // A message box with the error text (a refused delete, an unreadable paste).
    virtual void ErrorMessage(const QString& text);
};

// The prompts in use; never null (the dialogs until others are set).
TfrxDesignerPrompts& frxDesignerPrompts();
// Null puts the dialogs back. The caller keeps ownership.
void frxSetDesignerPrompts(TfrxDesignerPrompts* prompts);

} // namespace vizadivive
