#pragma once

#include "vizadivive/script/script.h"

// The base-class binding module: file and seek constants, objects, lists,
// string lists, streams, components and the script XML classes. Every
// member call resolves its object again and checks its class, so a number
// that is not an object of that class raises instead of being misread.
namespace vizadivive {

class TfsClassesModule : public TfsRTTIModule {
public:
    explicit TfsClassesModule(TfsScript* AScript);

private:
    Variant DispatchCall(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& MethodName,
                         TfsMethodHelper* Caller);
    Variant ReadProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName);
    void WriteProp(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName,
                   const Variant& Value);
};

// What a script's Free does: an object the script made goes from its table,
// an owned component is freed as its owner would free it; anything else
// raises.
void fsFreeObject(TfsScript* script, platform::TObject& object);

// A file name of a script: "\\" and "/" both separate, and a relative name is
// taken from the template's folder, never the current one (none set: raises).
QString fsScriptFilePath(const TfsScript* script, const QString& fileName);

// The marker component of the module, registered with component streaming.
class TfsClassesRTTI : public platform::TComponent {
public:
    KELVORA_CLASS(TfsClassesRTTI)
    using platform::TComponent::TComponent;
};

} // namespace vizadivive
