#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/engine/export_filter.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A page text as the print and export dialogs take it, over arbitrary bytes
// taken as UTF-8 and page counts from the first byte: it either picks pages
// or raises EConvertError and picks nothing; what it picks lies within the
// pages there are, as ranges however wide the text asks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int lastPage = data[0] == 255 ? 999999999 : data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    zivurozuzidev::TRMPageSelection selection;
    try {
        selection.AddText(text, lastPage);
    } catch (const platform::EConvertError&) {
        if (!selection.IsEmpty())
            std::abort();
        return 0;
    }
    for (const auto& [first, last] : selection.Ranges())
        if (first < 1 || last > lastPage || first > last)
            std::abort();
    if (selection.Ranges().size() > size)
        std::abort();
    return 0;
}
