// RTF from hostile bytes, read both ways: the first byte chooses the
// restricted reading of report data or the template's own; reading may raise
// the reader's error. Whatever was read is measured and drawn at a width the
// second byte chooses, split at a part boundary, written again, and what was
// written reads back to the same bytes.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/objects/rich_edit.h"
#include "vizadivive/objects/rich_rtf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vizadivive;
    if (size < 2)
        return 0;
    const bool restricted = (data[0] & 1) != 0;
    const int width = 200 + data[1] * 30;
    const QByteArray rtf(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    TRxRichEdit edit(nullptr);
    try {
        edit.LoadRtf(rtf, restricted);
    } catch (const platform::Exception&) {
        return 0;
    }
    platform::TBitmap bitmap;
    bitmap.SetSize(80, 60);
    TRxFormatRange range;
    range.Rect = {0, 0, width, 900};
    range.Canvas = bitmap.Canvas();
    int used = 0;
    const int next = edit.FormatRange(range, used);
    const QByteArray written = edit.RtfText();
    const QByteArray rest = next >= 0 ? edit.RtfText(next, -1) : QByteArray();
    edit.TruncateAt(next);
    TRxDocument again;
    frxReadRtf(written, again, false);
    if (frxWriteRtf(again) != written)
        std::abort();
    if (!rest.isEmpty())
        frxReadRtf(rest, again, false);
    return 0;
}
