#pragma once

#include "vizadivive/script/script.h"

// The dialog controls for report scripts: every control class with its
// published properties, and the members the controls do not publish (a
// list's selected item, the check marks of a check-list box).
namespace vizadivive {

class TfrxDialogControlsModule : public TfsRTTIModule {
public:
    explicit TfrxDialogControlsModule(TfsScript* AScript);

private:
    Variant DispatchCall(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& MethodName,
                         TfsMethodHelper* Caller);
    Variant ReadProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName);
    void WriteProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName,
                   const Variant& Value);
};

// Appends the module to the script engine's module list (engine start-up;
// once per process), or makes its place register nothing again (shut-down).
void frxEnrolDialogControlsModule();
void frxWithdrawDialogControlsModule();

} // namespace vizadivive
