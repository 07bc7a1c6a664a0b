#include "vizadivive/script/script_xml.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"

#include <cstddef>
#include <cstdint>

// Reads arbitrary bytes as a script XML program (what SetILCode and the
// grammar loader accept), reads every attribute back and writes the tree
// again. Malformed input may only end in the platform's exceptions.
namespace {

void Walk(vizadivive::TfsXMLItem* item)
{
    for (const QString& name : {QStringLiteral("text"), QStringLiteral("pos"), QStringLiteral("unit")}) {
        try {
            item->GetProp(name);
        } catch (const platform::EConvertError&) {
        }
    }
    for (int i = 0; i < item->Count(); ++i)
        Walk(item->Items(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vizadivive::TfsXMLDocument doc;
    platform::TMemoryStream in(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        doc.LoadFromStream(in);
    } catch (const platform::Exception&) {
    }
    Walk(doc.Root());
    platform::TMemoryStream out;
    doc.SaveToStream(out);
    return 0;
}
