#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include <QDialog>

// The grid page editor's cell, size, structure and band commands.
namespace zivurozuzidev {

void TRMGridReportPageEditor::ChangeSizes(bool rows, int delta)
{
    TRMDesignerForm& d = *FDesignerForm;
    if (d.FBusy || FGrid == nullptr)
        return;
    d.FBusy = true;
    Editor_AddUndoAction(rmacChangeCellSize);
    const TRMGridRect sel = FGrid->Selection();
    if (rows) {
        for (int row = sel.Top; row <= sel.Bottom; ++row)
            FGrid->SetRowHeights(row, FGrid->RowHeights(row) + delta);
    } else {
        for (int col = sel.Left; col <= sel.Right; ++col)
            FGrid->SetColWidths(col, FGrid->ColWidths(col) + delta);
    }
    FGridControl->setFocus();
    d.SetModified(true);
    d.FBusy = false;
    RefreshAfterEdit();
}

void TRMGridReportPageEditor::EditRowBand()
{
    if (FGrid == nullptr)
        return;
    TRMView* band = RowBand(FGrid->Row());
    if (band == nullptr)
        return;
    TRMDesignerForm& d = *FDesignerForm;
    d.InspSelectionChanged(band->Name());
    const bool dataSource = dynamic_cast<TRMBandMasterData*>(band) != nullptr ||
                            dynamic_cast<TRMBandCrossHeader*>(band) != nullptr;
    const bool group = dynamic_cast<TRMBandGroupHeader*>(band) != nullptr;
    if (!dataSource && !group)
        return;
    const int steps = d.UndoBuffer.Length();
    Editor_AddUndoAction(rmacChangePage);
    bool accepted = false;
    if (dataSource) {
        TRMBandEditorForm form(&d);
        accepted = form.ShowEditor(band) == QDialog::Accepted;
    } else {
        TRMGroupEditorForm form(&d);
        form.ShowEditor(band);
        accepted = form.result() == QDialog::Accepted;
    }
    if (!accepted && d.UndoBuffer.Length() > steps) {
        TRMUndoRec dropped = d.UndoBuffer.TakeLast();
        RMReleaseAction(dropped);
        return;
    }
    d.SetModified(true);
    ShowRowBandNames();
}

} // namespace zivurozuzidev
