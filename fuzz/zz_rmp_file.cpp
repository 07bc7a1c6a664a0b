#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A prepared-report file from arbitrary bytes: it loads (or is refused with
// a message box or a load-error line), then every page is rebuilt into
// objects and drawn onto a small bitmap, and the whole list saves again.
// Nothing may escape as an exception or crash.
namespace {

class TSilentPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = [] {
        platform::SetPromptService(std::make_unique<TSilentPrompts>());
        return true;
    }();
    (void)silenced;
    using namespace zivurozuzidev;
    TRMReport report(nullptr);
    // The first byte picks the report's compression, so both conversions
    // on load are reached.
    if (size > 0 && (data[0] & 1) != 0)
        report.SetCompressLevel(TRMCompressionLevel::rmzcFastest);
    platform::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TRMEndPages& pages = *report.EndPages();
    pages.LoadFromStream(&input);
    platform::TBitmap bitmap;
    bitmap.SetSize(40, 60);
    for (int i = 0; i < pages.Count(); ++i) {
        TRMEndPage* page = pages.Pages(i);
        page->Draw(&report, bitmap.Canvas(), platform::TRect{0, 0, 40, 60});
        page->RemoveCachePage();
    }
    platform::TMemoryStream output;
    try {
        pages.SaveToStream(&output);
    } catch (const platform::Exception&) {
        // A text too long for the file's string form is refused by name.
    }
    return 0;
}
