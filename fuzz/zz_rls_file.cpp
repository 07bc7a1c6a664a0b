#include "platform/graphics/bitmap.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/report.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Message boxes are answered at once: a refused or damaged file shows one.
class SilentPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

} // namespace

// A report file (even first byte) or a template (odd) from arbitrary bytes:
// it is refused or read, never more; whatever was read saves, and what was
// saved reads back without a refusal or a loss and saves to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zivurozuzidev;
    static const bool silenced = [] {
        platform::SetPromptService(std::make_unique<SilentPrompts>());
        return true;
    }();
    (void)silenced;
    if (size == 0)
        return 0;
    TRMReport report(nullptr);
    platform::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    if (data[0] % 2 == 0) {
        if (!report.LoadFromStream(input))
            return 0;
    } else {
        platform::TStringList description;
        platform::TBitmap bitmap;
        if (!report.LoadTemplateFromStream(input, &description, &bitmap))
            return 0;
    }
    platform::TMemoryStream first;
    report.SaveToStream(first);

    TRMReport again(nullptr);
    platform::TMemoryStream reread(first.Bytes());
    if (!again.LoadFromStream(reread) || !again.LoadErrors().isEmpty())
        std::abort(); // what the report wrote it must read whole
    platform::TMemoryStream second;
    again.SaveToStream(second);
    if (second.Bytes() != first.Bytes())
        std::abort();
    return 0;
}
