#include "platform/runtime/exceptions.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The picture payload reader ("Data": class name, then the graphic's data)
// and picture loading by content over arbitrary bytes. Whatever loads must
// write a payload that reads back to the same payload.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        platform::TPicture picture;
        picture.SetDataBytes(bytes);
        const QByteArray written = picture.DataBytes();
        platform::TPicture again;
        again.SetDataBytes(written);
        if (again.DataBytes() != written || again.Width() != picture.Width() || again.Height() != picture.Height())
            std::abort();
    } catch (const platform::Exception&) {
    }
    try {
        platform::TMemoryStream stream(bytes);
        platform::TPicture picture;
        picture.LoadFromStream(stream);
        if (picture.Graphic() != nullptr)
            picture.Graphic()->ToImage();
    } catch (const platform::Exception&) {
    }
    return 0;
}
