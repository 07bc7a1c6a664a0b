/*
 * Decides whether an object can be opened for editing and opens the matching dialog. RMEditObject
 * asks RMCanEditObject first, so both give the same answer for the same object.
 */
#include "zivurozuzidev/designer/dialogs/object_editing.h"

#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"

namespace zivurozuzidev {

namespace {

// These classes must match the band branches of RMEditObject; one listed only here would fall
// through to the view's own ShowEditor.
bool OpensBandDialog(const TRMView& view)
{
    return dynamic_cast<const TRMBandMasterData*>(&view) != nullptr ||
           dynamic_cast<const TRMBandCrossHeader*>(&view) != nullptr ||
           dynamic_cast<const TRMBandGroupHeader*>(&view) != nullptr;
}

} // namespace

bool RMCanEditObject(const TRMView& view)
{
    if (view.HasRestriction(rmrtDontModify))
        return false;
    if (const TRMKelvoraer* designer = RMCurrentDesigner();
        designer != nullptr && (designer->DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontEditObj)) != 0)
        return false;
    // Bands are settled here, before HasEditor is asked.
    if (dynamic_cast<const TRMCustomBandView*>(&view) != nullptr)
        return OpensBandDialog(view);
    return dynamic_cast<const TRMSubReportView*>(&view) != nullptr || view.HasEditor();
}

// The dialogs' results are dropped, so true is returned after a cancelled dialog too.
bool RMEditObject(TRMView& view)
{
    if (!RMCanEditObject(view))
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
    view.ShowEditor();
    return true;
}

} // namespace zivurozuzidev
