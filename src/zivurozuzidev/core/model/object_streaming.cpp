/*
 * Writes and reads one persistent object in component-stream form, wrapping it first when it is
 * not a component. Writing builds the bytes in memory before they reach the stream. Reading takes
 * the rest of the stream and then moves the position back to the end of the object, so that
 * further data can follow it.
 */
#include "zivurozuzidev/core/model/object_streaming.h"

#include "platform/runtime/component_stream.h"
#include "platform/runtime/down_cast.h"

namespace zivurozuzidev {

const platform::TClassInfo& TWrapperComponent::StaticClassInfo()
{
    using P = platform::TPropBuilder<TWrapperComponent>;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TWrapperComponent>(
        QStringLiteral("TWrapperComponent"), platform::TComponent::StaticClassInfo(),
        {
            P::Object("P", &TWrapperComponent::P, &TWrapperComponent::SetP),
        });
    return info;
}

void RMWriteObjectToStream(platform::TStream& stream, platform::TPersistent* object)
{
    platform::TWriter writer;
    if (auto* component = platform::DownCast<platform::TComponent>(object)) {
        writer.WriteComponent(*component);
    } else {
        TWrapperComponent wrapper(nullptr);
        wrapper.SetP(object);
        writer.WriteComponent(wrapper);
    }
    stream.WriteBuffer(writer.Bytes());
}

void RMReadObjectFromStream(platform::TStream& stream, platform::TPersistent* object)
{
    const qint64 start = stream.Position();
    // ReadAll consumes everything up to the end, so the position is worked out afterwards: an
    // object of 40 bytes starting at 10 leaves it at 50.
    platform::TReader reader(stream.ReadAll());
    if (auto* component = platform::DownCast<platform::TComponent>(object)) {
        // The loading state has to be cleared on both ways out. Loaded is called only after a
        // complete read, never for a half-filled component.
        component->SetLoading(true);
        try {
            reader.ReadComponent(*component);
        } catch (...) {
            component->SetLoading(false);
            stream.SetPosition(start + reader.Position());
            throw;
        }
        component->SetLoading(false);
        component->Loaded();
    } else {
        TWrapperComponent wrapper(nullptr);
        wrapper.SetP(object);
        reader.ReadComponent(wrapper);
    }
    stream.SetPosition(start + reader.Position());
}

void RMReadObjectFromFile(platform::TPersistent* object, const QString& fileName)
{
    platform::TFileStream file(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    RMReadObjectFromStream(file, object);
}

void RMWriteObjectToFile(platform::TPersistent* object, const QString& fileName)
{
    platform::TFileStream file(fileName, platform::fmCreate);
    RMWriteObjectToStream(file, object);
}

QString RMMethodHeaderFromTypeInfo(const platform::TTypeInfo* methodType)
{
    return methodType != nullptr ? methodType->MethodHeader() : QString();
}

} // namespace zivurozuzidev
