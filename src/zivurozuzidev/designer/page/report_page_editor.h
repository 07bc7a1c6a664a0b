#pragma once

#include "zivurozuzidev/designer/window/page_editor.h"

class QScrollArea;
class QWidget;

// The page editor of band, data and dialog pages: the design surface on
// its paper panel in a scroll box over the window's host panel. This is
// its first part: showing the page, the page objects, the identifiers and
// the drawing switches; the palette, toolbars, menus, rulers, mouse
// editing, commands and undo come with it later.
namespace zivurozuzidev {

class TRMWorkSpace;

class TRMReportPageEditor : public TRMCustomPageEditor {
public:
    KELVORA_CLASS(TRMReportPageEditor)
    TRMReportPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm);
    ~TRMReportPageEditor() override;

    void Editor_BeforeFormDestroy() override;
    void Editor_OnFormMouseWheelUp(bool up) override;
    void Editor_DisableDraw() override;
    void Editor_EnableDraw() override;
    void Editor_RedrawPage() override;
    void Editor_Resize() override;
    void Editor_Init() override;
    void Editor_SetCurPage() override;
    const std::vector<TRMView*>* Editor_PageObjects() override;
    void Editor_AfterChange() override;
    void Editor_SetObjectsID() override;
    void Editor_SetFocus() override;

    TRMWorkSpace* FWorkSpace;
    QScrollArea* FScrollBox;

private:
    QWidget* paper_;
};

// Registers the editor's factory under its class name.
void RMRegisterReportPageEditor();
void RMUnregisterReportPageEditor();

} // namespace zivurozuzidev
