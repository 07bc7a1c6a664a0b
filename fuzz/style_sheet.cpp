// Reading style sets and style sheets from hostile bytes: malformed XML may
// raise the reader's error, anything else loads, and what loaded saves again.
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/texts/styles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        platform::TMemoryStream in(bytes);
        vizadivive::TfrxStyleSheet sheet;
        sheet.LoadFromStream(in);
        platform::TMemoryStream out;
        sheet.SaveToStream(out);
    } catch (const platform::Exception&) {
    }
    try {
        platform::TMemoryStream in(bytes);
        vizadivive::TfrxStyles set;
        set.LoadFromStream(in);
        platform::TMemoryStream out;
        set.SaveToStream(out);
    } catch (const platform::Exception&) {
    }
    return 0;
}
