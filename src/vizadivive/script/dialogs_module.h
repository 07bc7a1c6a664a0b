#pragma once

#include "platform/runtime/components.h"
#include "vizadivive/script/script.h"

// The dialogs binding module: the common dialogs, their option sets, and
// MessageDlg, InputBox and InputQuery. Every box goes through the platform's
// prompt service, which tests replace to answer instead of a user.
namespace vizadivive {

class TfsDialogsModule : public TfsRTTIModule {
public:
    explicit TfsDialogsModule(TfsScript* AScript);

private:
    Variant DispatchCall(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& MethodName,
                         TfsMethodHelper* Caller);
};

class TfsDialogsRTTI : public platform::TComponent {
public:
    KELVORA_CLASS(TfsDialogsRTTI)
    using platform::TComponent::TComponent;
};

} // namespace vizadivive
