#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The record of a memo or a band from arbitrary bytes. The first byte picks
// the object (127 a calculating memo, else its value modulo 23: a band
// kind, or 22 for a memo) and, by its top bit, the prepared-page form; the
// rest is read. It is refused with
// the reader's error or read; what is read saves, reads back and saves to
// the same bytes.
namespace {

using namespace zivurozuzidev;

class TFuzzPage : public TRMCustomPage {
public:
    using TRMCustomPage::TRMCustomPage;
    bool IsReportPage() const override { return true; }
};

TRMReportView* NewObject(quint8 choice, TRMCustomPage* page)
{
    const int kind = (choice & 0x7F) % (RMBandTypeCount + 1);
    TRMReportView* view = (choice & 0x7F) == 0x7F ? new TRMCalcMemoView
                          : kind == RMBandTypeCount ? static_cast<TRMReportView*>(new TRMMemoView)
                                                    : RMNewBand(TRMBandType(kind)).release();
    view->NeedCreateName = false;
    view->StreamMode = (choice & 0x80) != 0 ? TRMStreamMode::rmsmPrinting : TRMStreamMode::rmsmDesigning;
    view->SetParentPage(page);
    return view;
}

QByteArray Saved(TRMReportView& view)
{
    platform::TMemoryStream stream;
    view.SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TRMReport report(nullptr);
    TRMCustomPage* page = report.Pages().Add(std::make_unique<TFuzzPage>(&report));
    TRMReportView* view = NewObject(data[0], page);
    platform::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    try {
        view->LoadFromStream(input);
    } catch (const platform::Exception&) {
        return 0;
    }
    const QByteArray first = Saved(*view);

    TRMReportView* again = NewObject(data[0], page);
    platform::TMemoryStream reread(first);
    try {
        again->LoadFromStream(reread);
    } catch (const platform::Exception&) {
        std::abort(); // what an object wrote it must read
    }
    if (reread.Position() != reread.Size() || Saved(*again) != first)
        std::abort();

    // What scripts and the designer ask of it never fails on what was read.
    platform::Variant value;
    again->GetPropValue(again, QStringLiteral("TEXT"), {}, value);
    again->GetClipRgn(TRMRgnType::rmrtExtended);
    TRMPopupMenu menu;
    again->DefinePopupMenu(menu);
    return 0;
}
