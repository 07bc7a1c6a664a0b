#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/inspector/code_gen_engine.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_editor.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"

#include <memory>

// The window's side of the object inspector and of the script procedures
// its event rows bind.
namespace zivurozuzidev {

void TRMDesignerForm::CreateInspector()
{
    FInspForm = new TRMInspForm(this);
    TRMPropertyInspector& insp = *FInspForm->Insp();
    insp.SetDesigner(static_cast<TRMKelvoraer*>(this));
    FInspForm->FOnGetObjects = [this](QStringList& items) {
        platform::TStringList list;
        InspGetObjects(&list);
        for (int i = 0; i < list.Count(); ++i)
            items << list.Strings(i);
    };
    FInspForm->FOnSelectionChanged = [this](const QString& name) {
        Editor_SetFocus();
        InspSelectionChanged(name);
    };
    // One undo step per row edit; the keystrokes of a row that writes as
    // it is typed share the first one's step until another row is taken.
    // The step a row's dialog was opened with is taken back, with the
    // modified mark it set, when the dialog ends without a change and
    // recorded no step of its own. A dialog that records its own step on OK
    // (the object dialogs do) leaves one step, not two: its own goes, as it
    // holds what the row's step holds.
    struct TRowStep {
        const TRMPropertyInspectorItem* row = nullptr;
        bool added = false;
        int length = 0;
        bool modified = false;
    };
    auto step = std::make_shared<TRowStep>();
    insp.OnBeforeModify = [this, step, &insp](TRMPropertyInspectorItem* item, const QString& propName) {
        // Protected objects keep their values; only their protection
        // itself may be lifted.
        if ((DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontModifyObj)) != 0)
            return false;
        const auto* view = insp.ObjectCount() > 0 ? dynamic_cast<const TRMView*>(insp.LiveObject(0)) : nullptr;
        if (view != nullptr && view->HasRestriction(rmrtDontModify) && !propName.startsWith(QLatin1String("rmrtDont")))
            return false;
        if (item->AutoUpdate() && autoUpdateRow_ == item)
            return true;
        autoUpdateRow_ = item->AutoUpdate() ? item : nullptr;
        const int before = UndoBuffer.Length();
        const bool modified = Modified();
        BeforeChange();
        *step = {item, UndoBuffer.Length() > before, UndoBuffer.Length(), modified};
        return true;
    };
    insp.OnEditEnded = [this, step](TRMPropertyInspectorItem* item, bool changed) {
        if (step->row != item)
            return;
        if (changed) {
            if (step->added && UndoBuffer.Length() == step->length + 1) {
                TRMUndoRec rec = UndoBuffer.TakeLast();
                ReleaseAction(rec);
            }
            *step = {};
            return;
        }
        if (UndoBuffer.Length() != step->length)
            return;
        if (step->added) {
            TRMUndoRec rec = UndoBuffer.TakeLast();
            ReleaseAction(rec);
        }
        SetModified(step->modified);
        *step = {};
    };
    insp.OnRowChanged = [this, &insp, previous = insp.OnRowChanged] {
        if (insp.ActiveItem() != autoUpdateRow_)
            autoUpdateRow_ = nullptr;
        if (previous)
            previous();
    };
    insp.OnAfterModify = [this](TRMCustomPropertyInspector*, const QString& propName, const QString& value) {
        FInspBusy = true;
        if (FCurPageEditor) {
            FCurPageEditor->Editor_OnInspAfterModify(this, propName, platform::Variant(value));
            FCurPageEditor->Editor_AfterChange();
        }
        FInspBusy = false;
        SetModified(true);
    };
    insp.OnGetComponent = [this](const QString& name) -> platform::TComponent* {
        return Report() != nullptr ? Report()->FindComponent(name) : nullptr;
    };
}

bool TRMDesignerForm::InspectorShown() const
{
    if (FInspForm == nullptr || !FInspForm->Visible())
        return false;
    const TRMDockSite* site = RMHostDockSite(FInspForm);
    return site == nullptr || !site->Collapsed();
}

bool TRMDesignerForm::ToggleInspector()
{
    if (FInspForm == nullptr)
        return false;
    // An inspector whose dock site was collapsed to nothing counts as
    // hidden: showing it gives the site its width back.
    const bool shown = !InspectorShown();
    FInspForm->SetVisible(shown);
    if (shown) {
        if (TRMDockSite* site = RMHostDockSite(FInspForm))
            site->Expand();
        if (QWidget* window = FInspForm->Widget())
            window->raise();
        if (FCurPageEditor)
            FCurPageEditor->Editor_FillInspFields();
    }
    return shown;
}

void TRMDesignerForm::InspFill()
{
    if (FInspForm == nullptr || FInspBusy)
        return;
    TRMPropertyInspector& insp = *FInspForm->Insp();
    // A hidden inspector is filled when it shows; meanwhile it holds
    // nothing that a deletion could take from under it.
    if (!FInspForm->Visible()) {
        if (insp.ObjectCount() > 0)
            FInspForm->ClearObjects();
        return;
    }
    FInspBusy = true;
    const platform::TScopeExit done([this] { FInspBusy = false; });
    const std::vector<TRMView*>& list = PageObjects();
    const int top = TopSelected();
    TRMView* first = SelNum > 0 && top >= 0 && top < int(list.size()) && list[size_t(top)]->Selected
                         ? list[size_t(top)]
                         : nullptr;
    if (first != nullptr && SelNum == 1 && insp.ObjectCount() == 1 && insp.LiveObject(0) == first) {
        insp.UpdateItems();
        return;
    }
    bool readOnly = false;
    std::vector<platform::TObject*> objects;
    QString className;
    QString name;
    if (first != nullptr) {
        readOnly = (DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontModifyObj)) != 0;
        objects.push_back(first);
        const std::vector<TRMView*>* held = HeldSelection();
        for (TRMView* view : held != nullptr ? *held : list)
            if (view != first && view->Selected) {
                objects.push_back(view);
                readOnly = readOnly || view->HasRestriction(rmrtDontModify);
            }
        className = first->ClassName();
        name = first->Name();
    } else if (Page != nullptr) {
        objects.push_back(Page);
        className = Page->ClassName();
        name = Page->Name();
    }
    FInspForm->BeginUpdate();
    {
        const platform::TScopeExit updated([this] { FInspForm->EndUpdate(); });
        // A row being written keeps its editor: the new list waits for the
        // write to end, and so does the new mode. The two change together,
        // never the mode alone over objects a deletion may have freed.
        FInspForm->AssignObjects(objects, readOnly);
    }
    FInspForm->SetCurrentObject(className, name);
}

TRMCodeGenEngine& TRMDesignerForm::CodeGenEngine()
{
    if (codeGenEngine_ == nullptr)
        codeGenEngine_ = std::make_shared<TRMCodeGenEngine>();
    return *codeGenEngine_;
}

namespace {

// The engine over the script page's lines as they are now.
TRMCodeGenEngine& EngineOver(TRMDesignerForm& window)
{
    TRMCodeGenEngine& engine = window.CodeGenEngine();
    if (engine.ScriptText() != window.GetEditorScriptText())
        engine.SetScript(window.GetEditorScript());
    return engine;
}

} // namespace

bool TRMDesignerForm::FunctionExists(const QString& functionName)
{
    return EngineOver(*this).FunctionExists(functionName);
}

bool TRMDesignerForm::DefineMethod(const QString& functionName, const QString& functionDefine)
{
    // A bare main block takes no procedures: it becomes the unit's Main.
    const QString script = GetEditorScriptText();
    const QString unit = RMMainBlockAsUnit(script);
    if (unit != script)
        SetEditorScriptText(unit);
    TRMCodeGenEngine& engine = EngineOver(*this);
    if (!engine.CompileScript()) {
        platform::MessageDlg(QStringLiteral("脚本有错误，无法添加事件过程“%1”：\n%2").arg(functionName, engine.CompileError()),
                             platform::mtError, platform::MsgDlgSet({platform::mbOK}));
        return false;
    }
    engine.AddFunctionCode(functionName, functionDefine, false, QStringList());
    if (!engine.FunctionExists(functionName))
        return false;
    SetEditorScript(&engine.Script());
    SetModified(true);
    return true;
}

bool TRMDesignerForm::GotoMethod(const QString& functionName)
{
    int line = 0;
    if (!EngineOver(*this).GetFunctionBodyLine(functionName, line))
        return false;
    FTab1->setCurrentIndex(0);
    FScriptCaretLine = line;
    // The caret goes into the body, where the user types next.
    FCodeMemo->SetCaretLine(line);
    FCodeMemo->setFocus();
    return true;
}

bool TRMDesignerForm::RenameMethod(const QString& currentName, const QString& newName)
{
    TRMCodeGenEngine& engine = EngineOver(*this);
    if (!engine.RenameFunction(currentName, newName))
        return false;
    SetEditorScript(&engine.Script());
    SetModified(true);
    return true;
}

void TRMDesignerForm::GetMethodsList(const platform::TTypeInfo& eventType, platform::TStrings& values)
{
    for (const QString& name : EngineOver(*this).GetMethodsList(eventType))
        values.Add(name);
}

} // namespace zivurozuzidev
