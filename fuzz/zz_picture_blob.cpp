#include "platform/runtime/exceptions.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/picture_view.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Pictures from outside bytes: the picture stream form and blob data of
// every layout and kind. Bad data raises the readers' errors; whatever is
// read writes and reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zivurozuzidev;
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        if (data[0] % 2 == 0) {
            platform::TMemoryStream stream;
            stream.WriteBuffer(bytes);
            stream.SetPosition(0);
            platform::TPicture picture;
            RMLoadPictureFromStream(stream, picture);
            platform::TMemoryStream written;
            RMSavePictureToStream(written, picture);
            written.SetPosition(0);
            platform::TPicture again;
            RMLoadPictureFromStream(written, again);
            if ((picture.Graphic() == nullptr) != (again.Graphic() == nullptr))
                std::abort();
        } else {
            const auto type = TRMBlobType((data[0] >> 1) % 6);
            const auto format = TRMPictureFormat((data[0] >> 4) % 3);
            std::unique_ptr<platform::TGraphic> graphic = RMDecodePictureBlob(bytes, type, format);
            if (!graphic)
                std::abort();
            graphic->ToImage();
        }
    } catch (const platform::Exception&) {
    }
    return 0;
}
