#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/variant.h"
#include "platform/widgets/control_events.h"
#include "zivurozuzidev/designer/window/undo_storage.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TPanel;
class TStrings;
} // namespace platform

// The contract between the designer window and the editors of its pages.
// A page editor owns the controls, toolbars and selection logic of one
// kind of page; the window keeps one editor at a time, chosen by the class
// of the shown page, and drives it through these operations. Every
// operation but Editor_SetFocus does nothing in the base, so an editor that
// overrides nothing is safe to drive.
//
// The window makes an editor with its host panel as owner but frees it
// itself, when the page kind changes and when the window goes: an editor
// must not rely on its owner freeing it.
namespace zivurozuzidev {

class TRMDesignerForm;
class TRMView;

// The edit commands that act on the script's text while the script tab is
// shown (the toolbar's, the Edit menu's).
enum class TRMScriptCommand { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };

class TRMCustomPageEditor : public platform::TComponent {
public:
    KELVORA_CLASS(TRMCustomPageEditor)
    // Builds the editor's controls on owner, the window's host panel.
    TRMCustomPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm);
    ~TRMCustomPageEditor() override;

    TRMDesignerForm* FDesignerForm;

    virtual void Editor_Localize() {}
    virtual void Editor_btnBringtoFrontClick(platform::TObject*) {}
    virtual void Editor_btnSendtoBackClick(platform::TObject*) {}
    virtual void Editor_BtnUndoClick(platform::TObject*) {}
    virtual void Editor_BtnRedoClick(platform::TObject*) {}
    virtual void Editor_AddUndoAction(TRMUndoAction) {}
    virtual void Editor_SetObjectsToAlign() {}
    virtual void Editor_BeforeFormDestroy() {}
    virtual void Editor_OnInspAfterModify(platform::TObject*, const QString&, const platform::Variant&) {}
    virtual void Editor_KeyDown(platform::TObject*, quint16&, platform::TShiftState) {}
    virtual void Editor_OnFormMouseWheelUp(bool) {}
    virtual void Editor_Tab1Changed() {}
    virtual void Editor_DisableDraw() {}
    virtual void Editor_EnableDraw() {}
    virtual void Editor_BeforeShowReport() {}
    virtual void Editor_RedrawPage() {}
    virtual void Editor_Resize() {}
    virtual void Editor_Init() {}
    virtual void Editor_SetCurPage() {}
    virtual void Editor_SelectionChanged(bool) {}
    virtual void Editor_FillInspFields() {}
    virtual void Editor_ShowPosition() {}
    virtual void Editor_ShowContent() {}
    // The objects selection and editing work on; none means the page's own.
    virtual const std::vector<TRMView*>* Editor_PageObjects() { return nullptr; }
    virtual void Editor_OnInspGetObjects(platform::TStrings*) {}
    virtual void Editor_DoClick(platform::TObject*) {}
    virtual void Editor_SelectObject(const QString&) {}
    virtual void Editor_AfterChange() {}
    virtual void Editor_SetObjectsID() {}
    virtual void Editor_BtnCutClick(platform::TObject*) {}
    virtual void Editor_BtnCopyClick(platform::TObject*) {}
    virtual void Editor_BtnPasteClick(platform::TObject*) {}
    virtual void Editor_InitToolbarComponent() {}
    virtual void Editor_EnableControls() {}
    virtual void Editor_BtnDeletePageClick(platform::TObject*) {}
    virtual void Editor_MenuFilePreview1Click(platform::TObject*) {}
    virtual void Editor_MenuFileHeaderFooterClick(platform::TObject*) {}
    // Gives the keyboard focus to the page view.
    virtual void Editor_SetFocus() = 0;
};

// The stand-in for a page kind without an editor: a lowered panel filling
// the host panel, whose caption the window sets to the notice naming the
// page's class.
class TRMDefaultPageEditor : public TRMCustomPageEditor {
public:
    KELVORA_CLASS(TRMDefaultPageEditor)
    TRMDefaultPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm);
    ~TRMDefaultPageEditor() override;

    void Editor_SetFocus() override {}
    platform::TPanel* FPanel;
};

// Makes a page editor of one class (owner: the host panel).
using TRMPageEditorFactory =
    std::function<std::unique_ptr<TRMCustomPageEditor>(platform::TComponent* owner, TRMDesignerForm* designerForm)>;

// The factories by editor class name, beside the model's page-editor
// registry (which names page and editor classes only). A second factory
// for a name replaces the first.
void RMRegisterPageEditorFactory(const QString& editorClassName, TRMPageEditorFactory factory);
void RMUnregisterPageEditorFactory(const QString& editorClassName);
const TRMPageEditorFactory* RMFindPageEditorFactory(const QString& editorClassName);

// The editor class for a page class: the first registry entry whose page
// class name equals pageClassName exactly (case counts; a subclass is not
// its base), when a factory for that editor exists; otherwise
// "TRMDefaultPageEditor".
QString RMPageEditorClassFor(const QString& pageClassName);

// "Need [" + page class name + "] Designer!!!"
QString RMNeedDesignerNotice(const QString& pageClassName);

} // namespace zivurozuzidev
