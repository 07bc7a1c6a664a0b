// The cross-tab's record from hostile bytes: the first byte picks the kind
// (script-fed or dataset-fed), the rest is read as the view's record on a
// report page as the template loader reads it. A record that is refused
// must take its templates along; one that is read is drawn as the designer's
// picture and printed on a small page over a one-row sample, and must save
// and read back to the same bytes.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace zivurozuzidev;
using platform::Variant;

QByteArray Saved(TRMView& view)
{
    platform::TMemoryStream stream;
    view.SaveToStream(stream);
    return stream.Bytes();
}

// A value per level, so the matrix has one row and one column to print.
TRMArrayVariant Sample(int levels, const char* prefix)
{
    TRMArrayVariant values;
    for (int i = 0; i < levels; ++i)
        values.push_back(Variant(QString::fromLatin1(prefix) + QString::number(i)));
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const bool started = [] {
        RMObjectsStartup();
        return true;
    }();
    (void)started;
    TRMReport report(nullptr);
    auto* page = static_cast<TRMReportPage*>(
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->SetScreenPageSize(200, 200);
    page->SetMargins(0, 0, 0, 0);
    auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtReportTitle)));
    band->SetnmHeight(2000);
    const int before = page->Count();
    std::unique_ptr<TRMCrossView> made;
    if (data[0] & 1)
        made = std::make_unique<TRMDBCrossView>();
    else
        made = std::make_unique<TRMCrossView>();
    made->NeedCreateName = false;
    auto* cross = static_cast<TRMCrossView*>(page->AddObject(std::move(made)));
    platform::TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    try {
        cross->LoadFromStream(stream);
    } catch (const std::exception&) {
        // The loader drops the last object of the page: it must be the view.
        if (page->Count() != before + 1 || page->Objects(page->Count() - 1) != cross)
            std::abort();
        return 0;
    }
    const QByteArray saved = Saved(*cross);
    {
        platform::TMemoryStream again(saved);
        try {
            cross->LoadFromStream(again);
        } catch (const std::exception&) {
            std::abort();
        }
        if (Saved(*cross) != saved)
            std::abort();
    }
    cross->SetnmTop(0);
    platform::TBitmap bitmap;
    bitmap.SetSize(200, 200);
    try {
        cross->Draw(bitmap.Canvas());
        report.SetDocMode(TRMDocMode::rmdmPreviewing);
        report.SetFinalPass(true);
        report.OnManualBuild = [&](TRMReportPage*) {
            cross->BeginMatrix();
            cross->AddValue(Sample(cross->RowLevel(), "r"), Sample(cross->ColumnLevel(), "c"),
                            Sample(cross->CellLevel(), ""));
            page->ShowBand(band);
        };
        page->PreparePage();
        page->BuildPage();
        page->UnpreparePage();
    } catch (const platform::Exception&) {
    }
    return 0;
}
