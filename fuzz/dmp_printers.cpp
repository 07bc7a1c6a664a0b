#include "platform/runtime/exceptions.h"
#include "vizadivive/exports/dot_matrix_export.h"

#include <cstddef>
#include <cstdint>

// The dot-matrix printer table over arbitrary bytes: as a "printers.xml",
// and as the text of one printer command.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vizadivive::TfrxDMPrinters printers;
    try {
        printers.ReadPrinters(bytes);
    } catch (const platform::Exception&) {
    }
    for (int i = 0; i < printers.Count(); ++i)
        printers.Items(i)->Name.size();
    for (const QString& command : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        try {
            vizadivive::frxDecodeDMPCommand(command);
        } catch (const platform::Exception&) {
        }
    }
    return 0;
}
