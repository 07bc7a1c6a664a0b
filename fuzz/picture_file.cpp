#include "platform/graphics/graphic.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// A picture file named by a template or a script: the first byte picks the
// name's extension, the rest is the file, opened and read as the picture
// file reader does (its first bytes checked before the rest is read).
// Whatever loads is drawn at its own size into a box that shows a corner of
// it, and as the reason in the box where its data turns out bad.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kExtensions[] = {"png", "jpg", "bmp", "ico", "emf", "wmf"};
    static QTemporaryDir folder;
    if (size == 0)
        return 0;
    const QString path =
        QDir(folder.path()).filePath(QStringLiteral("picture.") + QLatin1String(kExtensions[data[0] % 6]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    try {
        platform::TPicture picture;
        picture.LoadFromFile(path);
        if (const platform::TGraphic* graphic = picture.Graphic()) {
            QImage shown(40, 30, QImage::Format_RGB32);
            platform::TCanvas canvas;
            canvas.SetImageDevice(&shown);
            canvas.SetClipRect({0, 0, 40, 30});
            const platform::TRect own{0, 0, graphic->Width(), graphic->Height()};
            graphic->Draw(canvas, platform::DrawsReason(*graphic, canvas, own) ? platform::TRect{0, 0, 40, 30} : own);
            canvas.ReleaseDevice();
        }
    } catch (const platform::Exception&) {
    }
    return 0;
}
