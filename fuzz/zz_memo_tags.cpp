#include "platform/graphics/font.h"
#include "zivurozuzidev/core/model/memo_tags.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Memo tag markup over arbitrary text: a line splits into runs and tags that
// put together give the line back, and applying every tag to a font, with
// the font stack and the open-tag list, never fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zivurozuzidev;
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TRMHtmlList list;
    RMParseHtmlText(line, list);
    QString joined;
    platform::TFont font;
    TRMHtmlFontStack stack;
    QStringList open;
    for (int i = 0; i < list.Count(); ++i) {
        const TRMtmlElement& e = list.Items(i);
        if (e.H_paras.size() != e.H_values.size())
            std::abort();
        // Runs are never empty; an element without text is a tag, "<>" too.
        if (!e.H_str.isEmpty()) {
            joined += e.H_str;
            continue;
        }
        joined += QLatin1Char('<') + e.H_TagStr + QLatin1Char('>');
        RMApplyHtmlTag(font, e, stack, &open, size % 3 == 0 ? 1.0 : 1.5,
                       size % 2 == 0 ? TRMDocMode::rmdmPrinting : TRMDocMode::rmdmPreviewing);
    }
    if (joined != line)
        std::abort();
    return 0;
}
