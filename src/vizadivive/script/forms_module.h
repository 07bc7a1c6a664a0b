#pragma once

#include "platform/runtime/components.h"
#include "vizadivive/script/script.h"

// The forms binding module: modal results, cursors, border styles, key
// codes and control enumerations; controls, forms and the application
// object; control events that run script procedures. Assigning an event
// again replaces its handler in the one adapter the object has for it.
namespace vizadivive {

class TfsFormsModule : public TfsRTTIModule {
public:
    explicit TfsFormsModule(TfsScript* AScript);

private:
    Variant DispatchCall(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& MethodName,
                         TfsMethodHelper* Caller);
    Variant ReadProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName);
    void WriteProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName,
                   const Variant& Value);
};

class TfsFormsRTTI : public platform::TComponent {
public:
    KELVORA_CLASS(TfsFormsRTTI)
    using platform::TComponent::TComponent;
};

} // namespace vizadivive
