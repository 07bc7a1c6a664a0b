// Loading a prepared report (`.fp3`, plain or gzip) from hostile bytes and
// rebuilding every page: the store must refuse or collect every fault, and
// whatever it loaded must rebuild and save again.
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/report.h"

#include <cstddef>
#include <cstdint>

// Treats faults by stage: a failed load ends the input, a failed page is skipped and the rest are
// still rebuilt, and the final save has no handler.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Class registration and engine startup each run once per process, before the first report is
    // made.
    static const platform::TScopedClassRegistration registration{[] {
        std::vector<const platform::TClassInfo*> classes = vizadivive::frxStreamedClasses();
        for (const platform::TClassInfo* c : vizadivive::frxDotMatrixClasses())
            classes.push_back(c);
        return classes;
    }()};
    static const bool started = [] {
        vizadivive::frxEngineStartup();
        return true;
    }();
    (void)started;
    vizadivive::TfrxReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(vizadivive::simSilent);
    auto* store = dynamic_cast<vizadivive::TfrxPreviewPages*>(report.PreviewPages());
    // The cast gives null if the report holds no store of this type, and there is then nothing to
    // load into.
    if (store == nullptr)
        return 0;
    platform::TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        store->LoadFromStream(stream, false);
    } catch (const platform::Exception&) {
        // A store whose load raised is neither rebuilt nor saved.
        return 0;
    }
    for (int i = 0; i < store->GetCount(); ++i) {
        // The try sits inside the loop so that one bad page does not hide the later ones.
        try {
            store->GetPage(i);
            store->GetPageSize(i);
        } catch (const platform::Exception&) {
        }
    }
    platform::TMemoryStream out;
    // An exception from here leaves the function and ends the process, so the fuzzer records the
    // input.
    store->SaveToStream(out);
    return 0;
}
