#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/simple_objects.h"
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

QByteArray ReportBytes(TRMReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

// Cells from the clipboard pasted onto a grid page of a report of three
// grid pages, the first of which has a cell showing the second: the first
// byte picks the page, the next two the destination cell, the rest is the
// block. A sub-report cell read is refused, as the designer refuses it,
// when it would show a page that is not there or one that prints the page
// it lands on. A paste is refused as a whole or made; whatever it made
// saves, reads back whole and saves to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        platform::SetPromptService(std::make_unique<SilentPrompts>());
        RMGridReportStartup();
        return true;
    }();
    (void)started;
    if (size < 3)
        return 0;
    TRMGridReport report(nullptr);
    report.SetShowErrorMsg(false);
    for (int i = 0; i < 3; ++i) {
        TRMGridReportPage* page = report.AddGridReportPage();
        page->CreateName();
        page->Grid()->SetColCount(6);
        page->Grid()->SetRowCount(6);
    }
    TRMPages& pages = report.Pages();
    const int first = pages.Count() - 3;
    {
        TRMCellInfo* cell = dynamic_cast<TRMGridReportPage*>(pages.Pages(first))->Grid()->Cells(2, 2);
        cell->ReCreateView(2, QString());
        if (auto* sub = dynamic_cast<TRMSubReportView*>(cell->View()))
            sub->SubPage = first + 1;
    }
    const int target = first + data[0] % 3;
    TRMGridEx& grid = *dynamic_cast<TRMGridReportPage*>(pages.Pages(target))->Grid();
    const QByteArray block(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    try {
        grid.PasteBlock(platform::TPoint{data[1] % 12, data[2] % 12}, block, [&](TRMView& view) {
            const auto* sub = dynamic_cast<const TRMSubReportView*>(&view);
            if (sub != nullptr && sub->SubPage >= 0
                && (sub->SubPage >= pages.Count() || RMPageShowsPage(pages, sub->SubPage, target)))
                throw ERMInvalidGridOperation(QStringLiteral("子报表单元格显示的页不在报表中或打印这一页，未粘贴。"));
        });
    } catch (const ERMInvalidFileFormat&) {
        return 0;
    } catch (const ERMInvalidGridOperation&) {
        return 0;
    } catch (const platform::EClassNotFound&) {
        return 0;
    }
    const QByteArray saved = ReportBytes(report);
    TRMGridReport again(nullptr);
    again.SetShowErrorMsg(false);
    platform::TMemoryStream reread(saved);
    if (!again.LoadFromStream(reread) || !again.LoadErrors().isEmpty() || ReportBytes(again) != saved)
        std::abort();
    return 0;
}
