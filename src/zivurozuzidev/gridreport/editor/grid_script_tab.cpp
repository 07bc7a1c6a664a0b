#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/preview/controls/menu_items.h"

#include <QWidget>

// The grid page editor on the script tab, where its edit commands work on
// the script's text, and its side of the object inspector.
namespace zivurozuzidev {

TRMSynEditor* TRMGridReportPageEditor::ScriptEditor() const
{
    return FDesignerForm->FCodeMemo;
}

bool TRMGridReportPageEditor::ScriptCommandAllowed(TScriptCommand command) const
{
    const TRMSynEditor* script = ScriptEditor();
    return !OnPageTab() && script != nullptr && script->CommandAllowed(command);
}

bool TRMGridReportPageEditor::RunScriptCommand(TScriptCommand command)
{
    if (OnPageTab())
        return false;
    if (TRMSynEditor* script = ScriptEditor(); script != nullptr && script->RunCommand(command))
        Editor_EnableControls();
    return true;
}

bool TRMGridReportPageEditor::InsertIntoScript(const QString& text)
{
    TRMSynEditor* script = ScriptEditor();
    if (OnPageTab() || script == nullptr)
        return false;
    if (script->isReadOnly() || text.isEmpty())
        return true;
    // Through the editor, as one step of its own undo (the selection it
    // replaces comes back with the same undo).
    script->beginUndoAction();
    script->SetSelText(text);
    script->endUndoAction();
    FDesignerForm->SetModified(true);
    return true;
}

void TRMGridReportPageEditor::ShowScriptPosition()
{
    int line = 0;
    int column = 0;
    if (const TRMSynEditor* script = ScriptEditor())
        script->getCursorPosition(&line, &column);
    FDesignerForm->SetStatusText(
        1, RMLoadStr(45578) + QString::number(line + 1) + QStringLiteral("  ") + RMLoadStr(45579) +
               QString::number(column + 1));
}

// --- the object inspector ----------------------------------------------------------------

void TRMGridReportPageEditor::Editor_FillInspFields()
{
    FDesignerForm->InspFill();
}

void TRMGridReportPageEditor::ToggleInspector()
{
    const bool shown = FDesignerForm->ToggleInspector();
    if (FBars)
        FBars->itmToolbarInspector->setChecked(shown);
}

} // namespace zivurozuzidev
