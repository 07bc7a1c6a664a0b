#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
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
    insp.OnBeforeModify = [this, step](TRMPropertyInspectorItem* item, const QString&) {
        if (item->AutoUpdate() && autoUpdateRow_ == item)
            return;
        autoUpdateRow_ = item->AutoUpdate() ? item : nullptr;
        const int before = UndoBuffer.Length();
        const bool modified = Modified();
        BeforeChange();
        *step = {item, UndoBuffer.Length() > before, UndoBuffer.Length(), modified};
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

bool TRMDesignerForm::ToggleInspector()
{
    if (FInspForm == nullptr)
        return false;
    const bool shown = !FInspForm->Visible();
    FInspForm->SetVisible(shown);
    if (shown) {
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
    std::vector<platform::TObject*> objects;
    for (TRMView* view : Objects())
        if (view != nullptr && view->Selected)
            objects.push_back(view);
    if (objects.empty() && Page != nullptr)
        objects.push_back(Page);
    FInspForm->AssignObjects(objects);
    if (objects.size() == 1) {
        if (const auto* persistent = dynamic_cast<const TRMPersistent*>(objects[0]))
            FInspForm->SetCurrentObject(objects[0]->ClassInfo().ClassName(), persistent->Name());
    } else {
        FInspForm->SetCurrentObject(QString(), QString());
    }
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
