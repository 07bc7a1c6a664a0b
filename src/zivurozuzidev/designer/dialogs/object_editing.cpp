#include "zivurozuzidev/designer/dialogs/object_editing.h"

#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"

namespace zivurozuzidev {

bool RMEditObject(TRMView& view)
{
    if ((view.Restrictions() & (1u << rmrtDontModify)) != 0)
        return false;
    if (TRMKelvoraer* designer = RMCurrentDesigner();
        designer != nullptr && (designer->DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontEditObj)) != 0)
        return false;
    if (dynamic_cast<TRMBandMasterData*>(&view) != nullptr || dynamic_cast<TRMBandCrossHeader*>(&view) != nullptr) {
        TRMBandEditorForm form;
        form.ShowEditor(&view);
        return true;
    }
    if (dynamic_cast<TRMBandGroupHeader*>(&view) != nullptr) {
        TRMGroupEditorForm form;
        form.ShowEditor(&view);
        return true;
    }
    if (dynamic_cast<TRMCustomBandView*>(&view) != nullptr)
        return false;
    view.ShowEditor();
    return true;
}

} // namespace zivurozuzidev
