#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

using namespace zivurozuzidev;

class SilentPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

} // namespace

// A report file from arbitrary bytes, when it reads, shows each of its
// dialog pages as a build does, and a user ends each with Escape: whatever
// place, size and nesting a page and its controls claim, its window comes
// and goes without crashing, hanging or taking unbounded memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        platform::SetPromptService(std::make_unique<SilentPrompts>());
        RMCoreStartup();
        RMObjectsStartup();
        return true;
    }();
    (void)started;
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    platform::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!report->LoadFromStream(input))
        return 0;
    // The pages' own script is not what is read here, and it may loop.
    report->Script()->Clear();
    QTimer escape;
    escape.setInterval(0);
    QObject::connect(&escape, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog, &press);
        }
    });
    escape.start();
    for (int i = 0; i < report->Pages().Count(); ++i) {
        auto* page = dynamic_cast<TRMDialogPage*>(report->Pages().Pages(i));
        if (page == nullptr)
            continue;
        try {
            page->PreparePage();
        } catch (const std::exception&) {
        }
        page->UnpreparePage();
    }
    return 0;
}
