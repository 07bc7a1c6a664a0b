#pragma once

#include "platform/runtime/components.h"
#include "vizadivive/script/script.h"

// The graphics binding module: colour constants, pen, brush and font
// enumerations, fonts, pens, brushes, canvases, graphics, pictures,
// metafiles with their recording canvas, and bitmaps.
namespace vizadivive {

class TfsGraphicsModule : public TfsRTTIModule {
public:
    explicit TfsGraphicsModule(TfsScript* AScript);

private:
    Variant DispatchCall(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& MethodName,
                         TfsMethodHelper* Caller);
    Variant ReadProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName);
    void WriteProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName,
                   const Variant& Value);
};

class TfsGraphicsRTTI : public platform::TComponent {
public:
    KELVORA_CLASS(TfsGraphicsRTTI)
    using platform::TComponent::TComponent;
};

// The class scripts name for a canvas that records into a metafile.
const platform::TClassInfo& fsMetafileCanvasClassInfo();

} // namespace vizadivive
