#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/dictionary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A dictionary record from arbitrary bytes: it is refused with the reader's
// error or read; what is read saves, reads back and saves to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zivurozuzidev;
    TRMDictionary dictionary(nullptr);
    platform::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        if (size % 2 == 0)
            dictionary.LoadFromStream(input);
        else
            dictionary.MergeFromStream(input);
    } catch (const platform::Exception&) {
        return 0;
    }
    platform::TMemoryStream first;
    dictionary.SaveToStream(first);

    TRMDictionary again(nullptr);
    platform::TMemoryStream reread(first.Bytes());
    try {
        again.LoadFromStream(reread);
    } catch (const platform::Exception&) {
        std::abort(); // what the dictionary wrote it must read
    }
    platform::TMemoryStream second;
    again.SaveToStream(second);
    if (second.Bytes() != first.Bytes())
        std::abort();

    // The lookups that need no report never fail on what was read.
    platform::TStringList list;
    again.GetCategoryList(list);
    for (int i = 0; i < again.Variables()->Count(); ++i)
        again.GetVariablesList(again.Variables()->Items(i)->Name(), list);
    for (int i = 0; i < again.FieldAliases()->Count(); ++i)
        again.GetRealFieldName(nullptr, again.FieldAliases()->Items(i)->Name());
    again.Pack();
    return 0;
}
