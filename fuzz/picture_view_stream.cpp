#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/views.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A picture object's loading of a blob by its first bytes (graphic-field
// header, bitmap, JPEG, PNG, metafiles, icons), then its drawing. No picture
// kind must leave the object empty; a kind whose data does not decode raises
// a graphic error and nothing else.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vizadivive::TfrxPictureView view(nullptr);
    view.SetBounds(0, 0, 40, 30);
    try {
        platform::TMemoryStream stream(bytes);
        const quint32 result = view.LoadPictureFromStream(stream);
        if ((result == 0) != (view.Picture()->Graphic() != nullptr))
            std::abort();
        platform::TBitmap target;
        target.SetSize(48, 36);
        view.Draw(target.Canvas(), 1, 1, 2, 2);
    } catch (const platform::Exception&) {
    }
    return 0;
}
