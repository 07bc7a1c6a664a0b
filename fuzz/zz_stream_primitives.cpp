#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/styles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

// The readers of the second engine's stream records over arbitrary bytes.
// The first byte picks the reader: a run of primitives (each next byte picks
// one), event bindings, text styles, named items in the component stream,
// inflating, or a language file. Whatever reads without error must write
// back into bytes that read and write again unchanged.
namespace {

using platform::TMemoryStream;
using platform::TStream;
using namespace zivurozuzidev;

// Reads what write made, writes it again and insists on the same bytes.
void ExpectStable(const QByteArray& written, const std::function<void(TStream&)>& read,
                  const std::function<void(TStream&)>& write)
{
    TMemoryStream again(written);
    read(again);
    TMemoryStream rewritten;
    write(rewritten);
    if (rewritten.Bytes() != written)
        std::abort();
}

void Primitives(TMemoryStream& in)
{
    platform::TStringList list;
    platform::TFont font;
    while (in.Position() < in.Size()) {
        switch (RMReadByte(in) % 8) {
        case 0: RMReadString(in); break;
        case 1: RMReadMemo(in, list); break;
        case 2: RMReadLongMemo(in, list); break;
        case 3: RMReadLongAnsiString(in); break;
        case 4: RMReadFont(in, font); break;
        case 5: in.SetPosition(RMReadEndOffset(in)); break;
        case 6: RMReadInt32(in); break;
        default: RMReadFloat(in); break;
        }
    }
}

class TItem : public TRMPersistent {};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    TMemoryStream in(bytes);
    try {
        switch (data[0] % 6) {
        case 0: Primitives(in); break;
        case 1: {
            TItem item;
            item.LoadEventPropVars(in);
            TMemoryStream out;
            item.SaveEventPropVars(out);
            TItem back;
            ExpectStable(out.Bytes(), [&](TStream& s) { back.LoadEventPropVars(s); },
                         [&](TStream& s) { back.SaveEventPropVars(s); });
            break;
        }
        case 2: {
            TRMTextStyles styles(nullptr);
            styles.LoadFromStream(in);
            TMemoryStream out;
            styles.SaveToStream(out);
            TRMTextStyles back(nullptr);
            ExpectStable(out.Bytes(), [&](TStream& s) { back.LoadFromStream(s); },
                         [&](TStream& s) { back.SaveToStream(s); });
            break;
        }
        case 3: {
            TRMVariables vars(nullptr);
            vars.LoadFromStream(in);
            TMemoryStream out;
            vars.SaveToStream(out);
            TRMVariables back(nullptr);
            ExpectStable(out.Bytes(), [&](TStream& s) { back.LoadFromStream(s); },
                         [&](TStream& s) { back.SaveToStream(s); });
            break;
        }
        case 4: {
            TMemoryStream out;
            RMDecompressStream(in, out, qint64(16) << 20);
            break;
        }
        default: {
            QHash<int, QString> texts;
            RMParseTextFile(bytes, texts);
            break;
        }
        }
    } catch (const platform::Exception&) {
    }
    return 0;
}
