// Pasting hostile clipboard text onto a report page: every element is read
// before any is placed, so a bad one pastes nothing; whatever was placed must
// save again.
#include "null_designer.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/workspace/clipboard.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"

#include <cstddef>
#include <cstdint>

// Builds a one-page report holding one memo, pastes the input beside it, then saves the report.
// The report is declared first, so it is destroyed last and outlives the designer and clipboard
// that point at it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vizadivive;
    // Built on the first input only and kept for the life of the process, so later inputs do not
    // register the classes again.
    static const platform::TScopedClassRegistration registration{[] {
        std::vector<const platform::TClassInfo*> classes = frxStreamedClasses();
        classes.push_back(&TfrxUserDataSet::StaticClassInfo());
        for (const platform::TClassInfo* c : frxDotMatrixClasses())
            classes.push_back(c);
        return classes;
    }()};
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* memo = new TfrxMemoView(page);
    // An input that also names an element Memo1 meets a name already in use.
    memo->SetName(QStringLiteral("Memo1"));
    testsupport::NullDesigner designer(nullptr, &report);
    designer.SetPage(page);
    designer.Objects() = page->AllObjects();
    TfrxClipboard clipboard(&designer);
    QString error;
    // The marker goes in front of the input, so the fuzzer need not find it by chance.
    clipboard.PasteText(frxClipboardMarker()
                            + QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                        error);
    // The error text is not looked at: the save runs whether or not the paste succeeded.
    platform::TMemoryStream out;
    report.SaveToStream(out);
    return 0;
}
