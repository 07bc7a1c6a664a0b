#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

// The grid page editor's toolbars and menus.
namespace zivurozuzidev {

void TRMGridReportPageEditor::CreateEditorBars() {}

void TRMGridReportPageEditor::DestroyEditorBars() {}

void TRMGridReportPageEditor::FillBandBox() {}

void TRMGridReportPageEditor::ShowBandInBox(const TRMView*) {}

void TRMGridReportPageEditor::ShowCellInBars(const TRMCellInfo&) {}

void TRMGridReportPageEditor::ShowCellText(const QString&) {}

bool TRMGridReportPageEditor::FontSizeBoxActive() const
{
    return false;
}

void TRMGridReportPageEditor::ApplyFontSizeBox() {}

void TRMGridReportPageEditor::ToggleInspector() {}

void TRMGridReportPageEditor::ShowSelectionMenu(const QPoint&) {}

void TRMGridReportPageEditor::Editor_EnableControls() {}

void TRMGridReportPageEditor::Editor_DoClick(platform::TObject*) {}

} // namespace zivurozuzidev
