#include "platform/runtime/exceptions.h"
#include "vizadivive/exports/rtf_export.h"
#include "vizadivive/exports/rtf_tree.h"

#include <cstddef>
#include <cstdint>

// The RTF parse tree over arbitrary bytes: the tree, its font and colour
// tables read back and the whole written out; then the same bytes merged
// into an RTF export's tables as a rich text object's RTF.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        vizadivive::TGmlRtf doc(bytes);
        QByteArray out;
        doc.Serialize(out);
        for (int i = 0; i < doc.FontsCount(); ++i) {
            try {
                doc.Font(i)->Index();
                doc.Font(i)->Charset();
            } catch (const platform::Exception&) {
            }
            doc.Font(i)->Name();
        }
        for (int i = 0; i < doc.ColorsCount(); ++i) {
            try {
                doc.Color(i)->Serialize();
            } catch (const platform::Exception&) {
            }
        }
        doc.Root()->FindAll("pard");
    } catch (const platform::Exception&) {
    }
    const auto filter = vizadivive::TfrxRTFExport::CreateNoRegister();
    filter->MergeRichText(bytes);
    return 0;
}
