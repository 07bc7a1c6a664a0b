// The platform's INI reader over hostile text: whatever it reads must write
// back and read again the same.
#include "platform/runtime/ini_files.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::TMemIniFile ini{QString()};
    ini.SetText(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QString text = ini.Text();
    platform::TMemIniFile again{QString()};
    again.SetText(text);
    if (again.Text() != text)
        __builtin_trap();
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            ini.ReadInteger(section, key, 0);
    return 0;
}
