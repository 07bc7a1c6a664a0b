// Compound files and embedded-document data from hostile bytes: the reader
// opens the file and reads every stream under its root, or refuses with
// EReadError; the container examines the same bytes as its data (class name,
// presentation picture) and never raises, and reads them once more through
// its stream format.
#include "platform/office/compound_file.h"
#include "platform/office/ole_container.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const platform::TCompoundFileReader reader(bytes);
        for (const QString& name : reader.StreamNames()) {
            try {
                reader.Stream(name);
            } catch (const platform::EReadError&) {
            }
        }
    } catch (const platform::EReadError&) {
    }
    platform::TOleContainer container;
    container.SetData(bytes);
    if (container.Presentation() != nullptr)
        container.Presentation()->ToImage();
    platform::TMemoryStream stream;
    stream.WriteBuffer(bytes);
    stream.SetPosition(0);
    try {
        container.LoadFromStream(stream);
    } catch (const platform::EReadError&) {
    }
    return 0;
}
