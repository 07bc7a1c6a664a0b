#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"

#include <QString>

// Objects in the platform's component-stream form (platform/runtime/component_stream.h):
// a component as itself, any other persistent object (a collection of named
// items, a font) as the property P of a wrapper component.
namespace zivurozuzidev {

// Carries an object that is not a component through component streaming.
// It does not own the object.
class TWrapperComponent : public platform::TComponent {
public:
    KELVORA_CLASS(TWrapperComponent)
    explicit TWrapperComponent(platform::TComponent* owner) : platform::TComponent(owner) {}

    platform::TPersistent* P() const { return p_; }
    void SetP(platform::TPersistent* value) { p_ = value; }

private:
    platform::TPersistent* p_ = nullptr;
};

void RMWriteObjectToStream(platform::TStream& stream, platform::TPersistent* object);
// Reads the object at the stream's position and leaves the position after
// it. A component is told it has loaded (Loaded) once it is read. Damaged
// data raises EReadError.
void RMReadObjectFromStream(platform::TStream& stream, platform::TPersistent* object);
void RMReadObjectFromFile(platform::TPersistent* object, const QString& fileName);
void RMWriteObjectToFile(platform::TPersistent* object, const QString& fileName);

// The header a handler of the method type is declared with, without its
// name ("procedure (Sender: TObject);"); empty for none.
QString RMMethodHeaderFromTypeInfo(const platform::TTypeInfo* methodType);

} // namespace zivurozuzidev
