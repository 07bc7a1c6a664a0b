#include "platform/exceptions.h"
#include "platform/formatting.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The date readers over arbitrary text, and the date and number pictures over
// arbitrary formats. The first byte picks the reader; for the pictures the next
// eight bytes are the value, so odd doubles (NaN, huge, negative) are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 5;
    ++data;
    --size;
    double value = 45351.75;
    if ((mode == 3 || mode == 4) && size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        switch (mode) {
        case 0: platform::DateToStr(platform::StrToDate(text)); break;
        case 1: platform::TimeToStr(platform::StrToTime(text)); break;
        case 2: platform::DateTimeToStr(platform::StrToDateTime(text)); break;
        case 3: platform::FormatDateTime(text, value); break;
        default: platform::FormatFloat(text, value); break;
        }
    } catch (const platform::Exception&) {
    }
    return 0;
}
