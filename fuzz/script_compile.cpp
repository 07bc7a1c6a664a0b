#include "platform/runtime/exceptions.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// Compiles arbitrary text in each language: the first byte picks the
// language, the rest is the source. A compile must end, with a program or a
// compile error, without reading past the text or exhausting the stack; the
// program is not run, since arbitrary text may well loop for ever.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const languages[] = {"PascalScript", "C++Script", "BasicScript", "JScript"};
    static const bool initialized = [] {
        vizadivive::fsInitializeScriptLanguages();
        return true;
    }();
    Q_UNUSED(initialized);

    vizadivive::TfsScript script;
    script.AddRTTI();
    // Units are never read from disk here.
    script.IncludePath().clear();
    script.SetSyntaxType(QString::fromLatin1(languages[data[0] % 4]));
    script.SetLines(
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split(QLatin1Char('\n')));
    try {
        script.Compile();
    } catch (const platform::Exception&) {
        // An unknown "#language" or a unit that cannot be read.
    }
    return 0;
}
