#pragma once

#include "platform/runtime/components.h"
#include "vizadivive/script/script.h"

// The INI-file binding module: settings files in memory or on disk, with
// whole string lists, binary values and whole files through streams.
namespace vizadivive {

class TfsIniModule : public TfsRTTIModule {
public:
    explicit TfsIniModule(TfsScript* AScript);

private:
    Variant DispatchCall(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& MethodName,
                         TfsMethodHelper* Caller);
};

class TfsIniRTTI : public platform::TComponent {
public:
    KELVORA_CLASS(TfsIniRTTI)
    using platform::TComponent::TComponent;
};

} // namespace vizadivive
