#include "zivurozuzidev/preview/controls/button_strips.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/zlib_streams.h"
#include "platform/widgets/image_list.h"

#include <QFile>

// Q_INIT_RESOURCE names a function of the global namespace.
static void InitZzPreviewResources()
{
    Q_INIT_RESOURCE(zz_preview_resources);
}

namespace zivurozuzidev {

void RMInitPreviewResources()
{
    static const bool done = [] {
        InitZzPreviewResources();
        return true;
    }();
    (void)done;
}

bool RMLoadButtonStrip(const QString& resource, platform::TImageList& list)
{
    RMInitPreviewResources();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray packed = file.readAll();
    // The gzip container as the drawing script writes it: the ten-byte
    // header without a file name, the deflate data, the trailer.
    constexpr qsizetype HeaderSize = 10;
    if (packed.size() <= HeaderSize || quint8(packed[0]) != 0x1F || quint8(packed[1]) != 0x8B)
        return false;
    try {
        platform::TMemoryStream bmp(
            platform::ZlibInflate(QByteArrayView(packed).sliced(HeaderSize), platform::TZlibFormat::Raw));
        platform::TBitmap strip;
        strip.LoadFromStream(bmp);
        if (strip.Width() < list.Width() || strip.Height() != list.Height())
            return false;
        list.AddMasked(&strip, platform::clFuchsia);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace zivurozuzidev
