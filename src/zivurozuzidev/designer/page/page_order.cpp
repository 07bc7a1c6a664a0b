#include "zivurozuzidev/designer/page/page_order.h"

#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/views.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace zivurozuzidev {

void RMReorderPageObjects(TRMCustomPage& page, const std::vector<TRMCustomView*>& order)
{
    // Looked up in sets, and the list emptied from its end: a page of
    // thousands of objects is put in order in one walk, not one per object.
    QHash<const TRMCustomView*, int> places;
    places.reserve(page.Count());
    for (int i = 0; i < page.Count(); ++i)
        places.insert(page.Objects(i), i);
    std::vector<TRMCustomView*> wanted;
    wanted.reserve(size_t(page.Count()));
    QSet<const TRMCustomView*> named;
    for (TRMCustomView* view : order)
        if (places.contains(view) && !named.contains(view)) {
            named.insert(view);
            wanted.push_back(view);
        }
    for (int i = 0; i < page.Count(); ++i)
        if (!named.contains(page.Objects(i)))
            wanted.push_back(page.Objects(i));
    bool same = true;
    for (int i = 0; i < page.Count() && same; ++i)
        same = page.Objects(i) == wanted[size_t(i)];
    if (same)
        return;
    // Every object leaves the list and comes back in its new place; none is
    // freed or renamed on the way.
    std::vector<std::unique_ptr<TRMCustomView>> held(size_t(page.Count()));
    for (int i = page.Count() - 1; i >= 0; --i)
        held[size_t(i)] = page.ReleaseObject(page.Objects(i));
    for (TRMCustomView* view : wanted)
        page.AddObject(std::move(held[size_t(places.value(view))]));
}

void RMSendBandsToDown(TRMCustomPage& page)
{
    std::vector<TRMCustomView*> overlay;
    std::vector<TRMCustomView*> bands;
    std::vector<TRMCustomView*> cross;
    for (int i = 0; i < page.Count(); ++i) {
        auto* band = dynamic_cast<TRMCustomBandView*>(page.Objects(i));
        if (band == nullptr)
            continue;
        if (band->BandType() == TRMBandType::rmbtOverlay && overlay.empty())
            overlay.push_back(band);
        else if (band->IsCrossBand())
            cross.push_back(band);
        else
            bands.push_back(band);
    }
    std::vector<TRMCustomView*> order = overlay;
    order.insert(order.end(), bands.begin(), bands.end());
    order.insert(order.end(), cross.begin(), cross.end());
    RMReorderPageObjects(page, order);
}

} // namespace zivurozuzidev
