#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// Every text-to-number reader over arbitrary bytes taken as UTF-8: each either
// returns a value or raises EConvertError, and what it reads prints again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        platform::FloatToStr(platform::StrToFloat(text));
    } catch (const platform::Exception&) {
    }
    try {
        platform::IntToStr(platform::StrToInt64(text));
    } catch (const platform::Exception&) {
    }
    try {
        platform::IntToStr(platform::StrToInt(text));
    } catch (const platform::Exception&) {
    }
    try {
        platform::CurrToStr(platform::StrToCurr(text));
    } catch (const platform::Exception&) {
    }
    return 0;
}
