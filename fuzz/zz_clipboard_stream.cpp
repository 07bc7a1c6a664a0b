#include "platform/runtime/exceptions.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/designer/page/clipboard_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The designer's clipboard data from arbitrary bytes: refused as a whole
// with the reader's error, or read; what was read writes, reads back and
// writes the same bytes again.
namespace {

using namespace zivurozuzidev;

class SilentPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

std::vector<TRMView*> Views(const std::vector<std::unique_ptr<TRMView>>& owned)
{
    std::vector<TRMView*> views;
    for (const auto& view : owned)
        views.push_back(view.get());
    return views;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        platform::SetPromptService(std::make_unique<SilentPrompts>());
        RMClassUnitInit();
        RMCoreStartup();
        RMDesignerStartup();
        return true;
    }();
    (void)started;
    std::vector<std::unique_ptr<TRMView>> objects;
    try {
        objects = RMReadClipboardStream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const platform::Exception&) {
        return 0;
    }
    const QByteArray first = RMWriteClipboardStream(Views(objects));
    std::vector<std::unique_ptr<TRMView>> again;
    try {
        again = RMReadClipboardStream(first);
    } catch (const platform::Exception&) {
        std::abort(); // what the designer wrote it must read
    }
    if (again.size() != objects.size() || RMWriteClipboardStream(Views(again)) != first)
        std::abort();
    return 0;
}
