#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The date readers over arbitrary text, and the date and number pictures and
// the printf-like Format over arbitrary formats (display formats come from
// templates). The first byte picks the reader; for the formats the next eight
// bytes are the value, so odd doubles (NaN, huge, negative) are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 6;
    ++data;
    --size;
    double value = 45351.75;
    if (mode >= 3 && size >= sizeof value) {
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
        case 4: platform::FormatFloat(text, value); break;
        default:
            platform::Format(text,
                             {value, 7, QStringLiteral("text"), qint64(-1), platform::FormatArg::Currency(12345)});
            break;
        }
    } catch (const platform::Exception&) {
    }
    return 0;
}
