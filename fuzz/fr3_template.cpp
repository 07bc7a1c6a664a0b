// Loading a template from hostile bytes (plain, gzip or password-protected):
// the report must reject or collect every fault, and whatever it built must
// save again.
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/report.h"

#include <cstddef>
#include <cstdint>

// Nothing here catches exceptions, so a fault in the template has to be dealt with inside
// LoadTemplate; one that escapes ends the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const platform::TScopedClassRegistration registration{[] {
        std::vector<const platform::TClassInfo*> classes = vizadivive::frxStreamedClasses();
        // The user dataset and the dot-matrix classes are added to the streamed ones, so templates
        // naming them can be read too.
        classes.push_back(&vizadivive::TfrxUserDataSet::StaticClassInfo());
        for (const platform::TClassInfo* c : vizadivive::frxDotMatrixClasses())
            classes.push_back(c);
        return classes;
    }()};
    platform::TComponent window(nullptr);
    // The report is given the window as its owner and is not deleted here.
    auto* report = new vizadivive::TfrxReport(&window);
    // Both options are set before the load, so they already hold while the input is read.
    report->EngineOptions()->SetNewSilentMode(vizadivive::simSilent);
    report->EngineOptions()->SetEnableThreadSafe(true);
    platform::TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    report->LoadTemplate(stream);
    platform::TMemoryStream out;
    // Runs however the load went, so a partly built report is saved as well.
    report->SaveToStream(out);
    return 0;
}
