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

#include <QClipboard>
#include <QGuiApplication>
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
    if (OnPageTab() || script == nullptr)
        return false;
    const bool writable = !script->isReadOnly();
    switch (command) {
    case TScriptCommand::Undo: return writable && script->isUndoAvailable();
    case TScriptCommand::Redo: return writable && script->isRedoAvailable();
    case TScriptCommand::Cut:
    case TScriptCommand::Delete: return writable && script->hasSelectedText();
    case TScriptCommand::Copy: return script->hasSelectedText();
    case TScriptCommand::Paste: return writable && !QGuiApplication::clipboard()->text().isEmpty();
    case TScriptCommand::SelectAll: return true;
    }
    return false;
}

bool TRMGridReportPageEditor::RunScriptCommand(TScriptCommand command)
{
    if (OnPageTab())
        return false;
    if (!ScriptCommandAllowed(command))
        return true;
    TRMSynEditor& script = *ScriptEditor();
    switch (command) {
    case TScriptCommand::Undo: script.undo(); break;
    case TScriptCommand::Redo: script.redo(); break;
    case TScriptCommand::Cut: script.cut(); break;
    case TScriptCommand::Copy: script.copy(); break;
    case TScriptCommand::Paste: script.paste(); break;
    case TScriptCommand::Delete: script.removeSelectedText(); break;
    case TScriptCommand::SelectAll: script.selectAll(); break;
    }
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
    TRMDesignerForm& d = *FDesignerForm;
    TRMInspForm* insp = d.FInspForm;
    if (insp == nullptr || !insp->Visible() || d.FInspBusy)
        return;
    d.FInspBusy = true;
    const platform::TScopeExit done([&] { d.FInspBusy = false; });
    bool readOnly = (d.DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontModifyObj)) != 0;
    std::vector<platform::TObject*> objects;
    QString className;
    QString name;
    const std::vector<TRMView*>& list = d.PageObjects();
    const int top = d.TopSelected();
    if (d.SelNum > 0 && top >= 0 && top < int(list.size())) {
        TRMView* first = list[size_t(top)];
        objects.push_back(first);
        if (d.SelNum > 1)
            for (TRMView* view : list)
                if (view != first && view->Selected) {
                    objects.push_back(view);
                    readOnly = readOnly || view->HasRestriction(rmrtDontModify);
                }
        className = first->ClassName();
        name = first->Name();
    } else if (d.Page != nullptr) {
        objects.push_back(d.Page);
        className = d.Page->ClassName();
        name = d.Page->Name();
    }
    insp->BeginUpdate();
    {
        const platform::TScopeExit updated([&] { insp->EndUpdate(); });
        insp->Insp()->SetReadOnly(readOnly);
        insp->AssignObjects(objects);
    }
    insp->SetCurrentObject(className, name);
}

void TRMGridReportPageEditor::ToggleInspector()
{
    const bool shown = FDesignerForm->ToggleInspector();
    if (FBars)
        FBars->itmToolbarInspector->setChecked(shown);
}

} // namespace zivurozuzidev
