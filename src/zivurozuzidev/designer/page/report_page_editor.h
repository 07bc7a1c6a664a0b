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

class TRMDesignerRuler;
class TRMWorkSpace;

// What is selected: bits of rmssBand, rmssMemo, rmssOther, rmssMultiple.
enum TRMSelectionType : quint8 { rmssBand = 1, rmssMemo = 2, rmssOther = 4, rmssMultiple = 8 };
using TRMSelectionStatus = quint8;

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
    void Editor_SelectionChanged(bool refreshInspector) override;
    // Status panels 0 and 2: left;top and width;height of the one selected
    // object in the report's unit ("0.##").
    void Editor_ShowPosition() override;
    // Status panel 1: the one selected object's name, ": " and its band
    // kind or its first text line.
    void Editor_ShowContent() override;
    // One line per object of the page, then per page: "%-12s %-s" of name
    // and class name.
    void Editor_OnInspGetObjects(platform::TStrings* list) override;
    // The named object of the page becomes the only selection; else a page
    // of that name (any case) is shown, the current one with nothing
    // selected.
    void Editor_SelectObject(const QString& objectName) override;

    TRMSelectionStatus SelStatus() const;

    TRMWorkSpace* FWorkSpace;
    QScrollArea* FScrollBox;
    // Along the top and the left of the scroll box; their zero stands at
    // the printable area's edge whatever the zoom and the scrolling.
    TRMDesignerRuler* FHRuler;
    TRMDesignerRuler* FVRuler;
    // Puts the rulers' zero at the surface's top left.
    void PlaceRulers();

private:
    QWidget* paper_;
    QWidget* panel_;
};

// Registers the editor's factory under its class name.
void RMRegisterReportPageEditor();
void RMUnregisterReportPageEditor();

} // namespace zivurozuzidev
