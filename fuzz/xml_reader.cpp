#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/xml/xml_document.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The XML reader of templates, prepared reports and resource tables over
// arbitrary bytes: a whole load, a partial load with every unloaded element
// read back, every attribute parsed, and the tree written out again.
namespace {

void Visit(vizadivive::TfrxXMLDocument& doc, vizadivive::TfrxXMLItem* item)
{
    doc.LoadItem(item);
    for (const QString& name : {QStringLiteral("Name"), QStringLiteral("Text"), QStringLiteral("x")}) {
        try {
            item->GetProp(name);
        } catch (const vizadivive::TfrxInvalidXMLException&) {
        }
    }
    for (int i = 0; i < item->Count(); ++i)
        Visit(doc, item->Items(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        vizadivive::TfrxXMLDocument doc;
        platform::TMemoryStream in(bytes);
        doc.LoadFromStream(in);
        platform::TMemoryStream out;
        doc.SaveToStream(out);
    } catch (const platform::Exception&) {
    }
    try {
        vizadivive::TfrxXMLDocument doc;
        doc.LoadFromStream(std::make_unique<platform::TMemoryStream>(bytes), true);
        platform::TMemoryStream out;
        doc.SaveToStream(out);
        Visit(doc, doc.Root());
    } catch (const platform::Exception&) {
    }
    return 0;
}
