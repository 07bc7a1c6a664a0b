#include "platform/exceptions.h"
#include "platform/metafile_format.h"
#include "platform/metafile_reader.h"
#include "platform/metafile_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The EMF and WMF readers over hostile bytes: splitting into records,
// resolving them into canvas records, and writing what was read as EMF and
// WMF, whose records must split cleanly again. Old-style metafile bits take
// the same bytes behind their 8-byte mapping header.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::metafile;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const TParsedMetafile parsed = ParseMetafile(bytes);
        platform::TDrawing drawing = ReadDrawing(bytes, parsed);
        // Keep the writers' work bounded on huge declared sizes.
        drawing.size = drawing.size.boundedTo(QSize(4000, 4000));
        for (const QByteArray& written : {WriteEmf(drawing), WriteWmf(drawing)}) {
            const TParsedMetafile again = ParseMetafile(written);
            if (again.damaged)
                std::abort();
        }
    } catch (const platform::EInvalidGraphic&) {
    }
    try {
        ReadMetafileBits(QByteArray("\x08\x00\x10\x00\x10\x00\x00\x00", 8) + bytes);
    } catch (const platform::EInvalidGraphic&) {
    }
    return 0;
}
