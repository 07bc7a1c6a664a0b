#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/gridreport/model/report_master.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace zivurozuzidev;

QByteArray TreeBytes(const TRMTree& tree)
{
    platform::TMemoryStream stream;
    tree.SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

// A report-master file from arbitrary bytes: refused as a whole, leaving the
// tree as it was, or read; whatever was read saves, reads back and saves to
// the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TRMTree tree;
    tree.AddChild(nullptr, QString());
    const QByteArray before = TreeBytes(tree);
    platform::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        tree.LoadFromStream(input);
    } catch (const platform::Exception&) {
        if (TreeBytes(tree) != before)
            std::abort();
        return 0;
    }
    const QByteArray saved = TreeBytes(tree);
    TRMTree again;
    platform::TMemoryStream reread(saved);
    again.LoadFromStream(reread);
    if (TreeBytes(again) != saved)
        std::abort();
    return 0;
}
