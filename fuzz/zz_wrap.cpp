#include "platform/graphics/canvas.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The memo line breaker over arbitrary text, widths and switches: it always
// ends, and without tags and justify marks in the input the lines, less the
// marks it put in front, give the text back less its line breaks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zivurozuzidev;
    if (size < 3)
        return 0;
    const int width = int(data[0]) * 4 - 40;
    const quint8 flags = data[1];
    const int spacing = int(data[2] % 16) - 4;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const bool html = (flags & 1) != 0;

    static QImage image(4, 4, QImage::Format_ARGB32);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    canvas.Font()->SetName(QStringLiteral("Arial"));
    canvas.Font()->SetSize(8 + (flags >> 5));
    QStringList lines;
    RMWrapMemoLines(text.split(QLatin1Char('\n')), lines, canvas, (flags & 2) != 0, (flags & 4) == 0, html,
                    (flags & 8) != 0, (flags & 16) != 0, spacing, width);
    if (html || text.contains(RMJustifyMark))
        return 0;
    QString joined;
    for (QString line : lines) {
        if (line.startsWith(RMJustifyMark))
            line.remove(0, 1);
        joined += line;
    }
    QString expected = text;
    expected.remove(QLatin1Char('\n'));
    expected.remove(QLatin1Char('\r'));
    if (joined != expected)
        std::abort();
    return 0;
}
