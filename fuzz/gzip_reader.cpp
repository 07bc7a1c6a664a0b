#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/xml/gzip_compressor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The gzip reader of compressed templates over arbitrary bytes, with a low
// expansion limit so that a small bomb is refused quickly; and the input
// itself packed into our container must read back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        platform::TMemoryStream in(bytes);
        platform::TMemoryStream out;
        vizadivive::frxGZipRead(in, out, qint64(16) << 20);
    } catch (const platform::Exception&) {
    }

    platform::TMemoryStream plain(bytes);
    platform::TMemoryStream packed;
    vizadivive::frxGZipWrite(plain, packed, QStringLiteral("1.fr3"), vizadivive::frxTemplateLevelIndex);
    packed.SetPosition(0);
    platform::TMemoryStream back;
    vizadivive::frxGZipRead(packed, back);
    if (back.Bytes() != bytes)
        std::abort();
    return 0;
}
