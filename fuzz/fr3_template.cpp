// Loading a template from hostile bytes: the reader must reject or collect
// every fault, and whatever it built must save again.
#include "sample_report.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const sample::Registration registration;
    platform::TComponent window(nullptr);
    auto* report = new sample::TfrxReport(&window);
    platform::TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        report->LoadFromStream(stream);
    } catch (const platform::Exception&) {
    }
    platform::TMemoryStream out;
    report->SaveToStream(out);
    return 0;
}
