// The records of the add-in objects from arbitrary bytes: the first byte
// picks a class of the palette registry as the objects' start-up fills it
// (its value modulo the number of entries), the rest is that object's
// record. It is refused with the reader's error or read; what is read saves,
// reads back and saves to the same bytes, and draws. Classes that register
// later are covered by their registration.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace zivurozuzidev;

class TFuzzPage : public TRMCustomPage {
public:
    using TRMCustomPage::TRMCustomPage;
    bool IsReportPage() const override { return true; }
};

// The object classes of the palette, dialog controls with them (category
// headings left out), once.
const std::vector<const TRMViewClass*>& Classes()
{
    static const std::vector<const TRMViewClass*> classes = [] {
        RMObjectsStartup();
        std::vector<const TRMViewClass*> found;
        for (int i = 0; i < RMAddInObjectCount(); ++i) {
            const TRMAddInObjectInfo* info = RMAddInObjectItem(i);
            if (info != nullptr && info->ClassRef != nullptr)
                found.push_back(info->ClassRef);
        }
        return found;
    }();
    return classes;
}

TRMView* NewObject(const TRMViewClass& classRef, TRMCustomPage* page)
{
    std::unique_ptr<TRMView> view = classRef.Create();
    view->NeedCreateName = false;
    TRMView* placed = view.get();
    page->AddObject(std::move(view));
    return placed;
}

QByteArray Saved(TRMView& view)
{
    platform::TMemoryStream stream;
    view.SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || Classes().empty())
        return 0;
    const TRMViewClass& classRef = *Classes()[data[0] % Classes().size()];
    TRMReport report(nullptr);
    report.SetDocMode(TRMDocMode::rmdmPreviewing);
    TRMCustomPage* page = report.Pages().Add(std::make_unique<TFuzzPage>(&report));
    TRMView* view = NewObject(classRef, page);
    platform::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    try {
        view->LoadFromStream(input);
    } catch (const platform::Exception&) {
        return 0;
    }
    const QByteArray first = Saved(*view);
    TRMView* again = NewObject(classRef, page);
    platform::TMemoryStream reread(first);
    try {
        again->LoadFromStream(reread);
    } catch (const platform::Exception&) {
        std::abort(); // what an object wrote it must read
    }
    if (reread.Position() != reread.Size() || Saved(*again) != first)
        std::abort();
    platform::TBitmap bitmap;
    bitmap.SetSize(64, 48);
    if (again->spWidth() < 2000 && again->spHeight() < 2000)
        again->Draw(bitmap.Canvas());
    return 0;
}
