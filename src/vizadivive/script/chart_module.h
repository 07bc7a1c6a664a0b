#pragma once

#include "platform/runtime/components.h"
#include "vizadivive/script/script.h"

// The chart-series binding module: the chart pack's enumerations and the
// classes a report's chart holds, so that scripts can fill and switch series.
namespace vizadivive {

class TfsChartModule : public TfsRTTIModule {
public:
    explicit TfsChartModule(TfsScript* AScript);

private:
    Variant DispatchCall(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& MethodName,
                         TfsMethodHelper* Caller);
};

class TfsChartRTTI : public platform::TComponent {
public:
    KELVORA_CLASS(TfsChartRTTI)
    using platform::TComponent::TComponent;
};

} // namespace vizadivive
