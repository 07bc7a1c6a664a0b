#pragma once

#include "platform/widgets/forms.h"

// The window a dialog page shows itself in. Its owner only decides whether
// it is made in thread-safe mode (an owner whose Tag is 318); the window
// itself belongs to nobody but the page that asked for it.
namespace vizadivive {

class TfrxDialogForm : public platform::TForm {
public:
    KELVORA_CLASS(TfrxDialogForm)
    explicit TfrxDialogForm(platform::TComponent* owner);

    // Made without its designed caption, size, place and font.
    bool ThreadSafe() const { return threadSafe_; }

    // The user finished moving or sizing the window.
    platform::TNotifyEvent OnModify;

private:
    bool threadSafe_;
};

// The owner Tag that asks for a thread-safe dialog form.
inline constexpr qint32 frxThreadSafeFormTag = 318;

// Hands the model's dialog pages the factory of their windows (engine
// start-up), or takes it back.
void frxInstallDialogFormFactory();
void frxRemoveDialogFormFactory();

} // namespace vizadivive
