#include "platform/runtime/exceptions.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The picture payload reader ("Data": class name, then the graphic's data)
// and picture loading by content over arbitrary bytes, and a part of a JPEG
// or PNG read alone. Whatever loads must write a payload that reads back to
// the same payload.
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
        // A part of a JPEG or PNG file alone, reduced, as a picture at its
        // own size in a small box is drawn.
        if (const auto* encoded = dynamic_cast<const platform::TEncodedGraphic*>(picture.Graphic())) {
            const int w = encoded->Width(), h = encoded->Height();
            QRect read;
            encoded->Pixels().DecodedPart(QRect(w / 4, h / 3, w / 2 + 1, h / 3 + 1), 4, 4, read);
        }
    } catch (const platform::Exception&) {
    }
    return 0;
}
