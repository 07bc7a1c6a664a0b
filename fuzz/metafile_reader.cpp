#include "platform/graphics/metafile_reader.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_format.h"
#include "platform/graphics/metafile_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The EMF and WMF readers over hostile bytes: splitting into records,
// resolving them into canvas records, playing them onto a small bitmap,
// listing their text runs, and writing what was read as EMF and WMF, whose
// records must split cleanly again. Old-style metafile bits take the same
// bytes behind their 8-byte mapping header.
namespace {

void Play(const platform::TMetafile& metafile)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(48, 32);
    bitmap.Canvas()->StretchDraw(platform::Rect(0, 0, 48, 32), &metafile);
    metafile.TextRuns();
}

} // namespace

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
            if (ParseMetafile(written).damaged)
                std::abort();
        }
        platform::TMetafile metafile;
        metafile.LoadFromBytes(bytes);
        Play(metafile);
    } catch (const platform::EInvalidGraphic&) {
    }
    try {
        platform::TMetafile bits;
        bits.LoadFromMetafileBits(QByteArray("\x08\x00\x10\x00\x10\x00\x00\x00", 8) + bytes);
        Play(bits);
    } catch (const platform::EInvalidGraphic&) {
    }
    return 0;
}
