#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/gridreport/gridreport_startup.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace zivurozuzidev;

class SilentPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

QByteArray GridBytes(TRMGridEx& grid)
{
    platform::TMemoryStream stream;
    grid.SaveToStream(stream);
    return stream.Bytes();
}

// What a grid saved it reads whole, and saves to the same bytes.
void CheckRoundTrip(TRMGridEx& grid)
{
    const QByteArray first = GridBytes(grid);
    TRMGridEx again;
    platform::TMemoryStream reread(first);
    again.LoadFromStream(reread);
    if (GridBytes(again) != first)
        std::abort();
}

} // namespace

// A grid stream (first byte 0), a block stream pasted into a grid (1) or a
// report holding grid pages (2) from arbitrary bytes: refused as a whole
// or read, never more; whatever was read saves, reads back and saves to the
// same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        platform::SetPromptService(std::make_unique<SilentPrompts>());
        RMGridReportStartup();
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    platform::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    try {
        switch (data[0] % 3) {
        case 0: {
            TRMGridEx grid;
            grid.LoadFromStream(input);
            CheckRoundTrip(grid);
            break;
        }
        case 1: {
            TRMGridEx grid;
            grid.SetColCount(12);
            grid.SetRowCount(12);
            grid.LoadBlockFromStream({2, 3, 2, 3}, input);
            CheckRoundTrip(grid);
            break;
        }
        default: {
            TRMGridReport report(nullptr);
            if (!report.LoadFromStream(input))
                return 0;
            platform::TMemoryStream first;
            report.SaveToStream(first);
            TRMGridReport again(nullptr);
            platform::TMemoryStream reread(first.Bytes());
            if (!again.LoadFromStream(reread) || !again.LoadErrors().isEmpty())
                std::abort();
            platform::TMemoryStream second;
            again.SaveToStream(second);
            if (second.Bytes() != first.Bytes())
                std::abort();
            break;
        }
        }
    } catch (const ERMInvalidFileFormat&) {
    } catch (const ERMInvalidGridOperation&) {
    } catch (const platform::EClassNotFound&) {
    }
    return 0;
}
