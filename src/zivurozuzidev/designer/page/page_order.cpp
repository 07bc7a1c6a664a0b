#include "zivurozuzidev/designer/page/page_order.h"

#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/views.h"

#include <algorithm>
#include <memory>

namespace zivurozuzidev {

void RMReorderPageObjects(TRMCustomPage& page, const std::vector<TRMCustomView*>& order)
{
    std::vector<TRMCustomView*> wanted;
    for (TRMCustomView* view : order)
        if (std::find(wanted.begin(), wanted.end(), view) == wanted.end())
            for (int i = 0; i < page.Count(); ++i)
                if (page.Objects(i) == view) {
                    wanted.push_back(view);
                    break;
                }
    for (int i = 0; i < page.Count(); ++i)
        if (std::find(wanted.begin(), wanted.end(), page.Objects(i)) == wanted.end())
            wanted.push_back(page.Objects(i));
    bool same = true;
    for (int i = 0; i < page.Count() && same; ++i)
        same = page.Objects(i) == wanted[size_t(i)];
    if (same)
        return;
    // Every object leaves the list and comes back in its new place; none is
    // freed or renamed on the way.
    std::vector<std::unique_ptr<TRMCustomView>> held;
    held.reserve(wanted.size());
    for (TRMCustomView* view : wanted)
        held.push_back(page.ReleaseObject(view));
    for (auto& view : held)
        page.AddObject(std::move(view));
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
