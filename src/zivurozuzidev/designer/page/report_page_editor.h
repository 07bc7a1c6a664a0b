#pragma once

#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/designer/helpers/designer_helpers.h"
#include "zivurozuzidev/designer/window/page_editor.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <vector>

class QMenu;

// The page editor of band, data and dialog pages: the design surface on
// its paper panel in a scroll box over the window's host panel. This is
// its first part: showing the page, the page objects, the identifiers and
// the drawing switches; the palette, toolbars, menus, rulers, mouse
// editing, commands and undo come with it later.
namespace zivurozuzidev {

namespace menus {
class TRMMenuItem;
}
class TRMDesignerRuler;
class TRMDialogPage;
class TRMFindReplaceForm;
class TRMToolbarAddinTools;
class TRMToolbarAlign;
class TRMToolbarBorder;
class TRMToolbarComponent;
class TRMToolbarEdit;
class TRMToolbarModifyPrepared;
class TRMToolbarSize;
class TRMWorkSpace;

// The position display in the status bar: the place (left;top) and the
// size (width;height) of what is shown, each after its icon; on the script
// tab the caret's line and column.
class TRMPositionBox : public QWidget {
public:
    struct TText {
        QPoint At;
        QString Text;
    };
    explicit TRMPositionBox(QWidget* parent);
    void SetShown(std::vector<TText> texts, bool icons);
    const std::vector<TText>& Texts() const { return texts_; }
    // The text written from x on, or empty.
    QString TextAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TText> texts_;
    bool icons_ = false;
};

// The form of a dialog page while it is designed: a child of the page
// editor at the page's stored place and size, the design surface filling
// it. It reports every change of its bounds.
class TRMDialogHost : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> OnBoundsChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
};

// How a rubber band picks objects: those it frames, or all it touches.
enum TRMShapeMode : quint8 { smFrame, smAll };

// What is selected: bits of rmssBand, rmssMemo, rmssOther, rmssMultiple.
enum TRMSelectionType : quint8 { rmssBand = 1, rmssMemo = 2, rmssOther = 4, rmssMultiple = 8 };
using TRMSelectionStatus = quint8;

class TRMReportPageEditor : public TRMCustomPageEditor {
public:
    KELVORA_CLASS(TRMReportPageEditor)
    TRMReportPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm);
    ~TRMReportPageEditor() override;

    void Editor_BeforeFormDestroy() override;
    // Puts the palette's arrow down: no tool is armed.
    void Editor_InitToolbarComponent() override;
    // Kept in the settings ("Selection"), read when the editor is made and
    // written when it goes, with whether the palette is shown.
    TRMShapeMode FShapeMode = smFrame;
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
    void Editor_FillInspFields() override;
    // The position display: the one selected object's place and size, the
    // dragged rectangle's during a drag (FShowSizes), the pointer's place
    // with nothing selected; in the report's unit on band pages, in pixels
    // on data and dialog pages ("0.##").
    void Editor_ShowPosition() override;
    TRMUnitType PositionUnit() const;
    bool FShowSizes = false;
    QWidget* Panel7;
    TRMPositionBox* PBox1;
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
    // The object becomes the only selection, shown as such.
    void SelectOnly(TRMView* view);
    // A text or border toolbar control sets its value (known by its tag)
    // on every selected object that is not a band, as one undo step.
    void Editor_DoClick(platform::TObject* sender) override;

    TRMSelectionStatus SelStatus() const;
    // The palette, the page's buttons and menu items enabled by the tab,
    // the selection, the undo steps, the clipboard and the grid options;
    // on the script tab the edit commands by what the script editor can do.
    void Editor_EnableControls() override;
    // Whether the clipboard holds objects of the designer.
    bool ClipboardHasObjects() const;

    // --- undo and redo
    // Records the selected objects (every object for a z-order step) before
    // a change, or after an insertion; nothing with undo switched off.
    void Editor_AddUndoAction(TRMUndoAction action) override;
    void Editor_BtnUndoClick(platform::TObject* sender) override;
    void Editor_BtnRedoClick(platform::TObject* sender) override;
    // Records a step of these objects (not the selection) as a new undo
    // step; nothing with undo switched off.
    void AddUndoStep(TRMUndoAction action, const std::vector<TRMView*>& objects);
    // Appends a step naming the objects to buffer.
    void AddAction(TRMUndoBuffer& buffer, TRMUndoAction action, const std::vector<TRMView*>& objects);
    // The newest step inserted sub, whose page the insertion made: undoing
    // the step takes the page away too.
    void NoteLastStepMadePages(const TRMView& sub);
    // Replays the newest step of buffer on its own page, writing the
    // opposite step into the other buffer.
    void Undo(TRMUndoBuffer& buffer);
    bool FUndoBusy = false;
    // Where the selected bands stood, and the objects inside each, when the
    // selection was last shown or an edit step recorded: a band the
    // inspector then moved takes them along.
    struct TRMBandPlace {
        qint32 BandID = 0;
        qint32 Left = 0;
        qint32 Top = 0;
        std::vector<qint32> Inside;
    };
    std::vector<TRMBandPlace> FBandPlaces;
    // Notes the selected bands among candidates (the page's objects, or
    // its selected ones in their order) with what lies inside each.
    void NoteBandPlaces(const std::vector<TRMView*>& objects, const std::vector<TRMView*>& candidates);
    void MoveBandContents();

    // --- commands
    // On the script tab the edit commands act on the script's text: runs
    // the command there (when it can act) and answers true; false on a
    // page tab.
    bool RunScriptCommand(TRMScriptCommand command);
    void Editor_BtnCutClick(platform::TObject* sender) override;
    void Editor_BtnCopyClick(platform::TObject* sender) override;
    // Pastes at the pointer when it is over the page, else at the visible
    // top left of the page.
    void Editor_BtnPasteClick(platform::TObject* sender) override;
    // The designer's objects on the clipboard go onto the page with their
    // top-left corner at the surface point (snapped), as far as the page
    // may hold them; damaged data pastes nothing and says so.
    void PasteAt(const QPoint& surfacePoint);
    void Editor_btnBringtoFrontClick(platform::TObject* sender) override;
    void Editor_btnSendtoBackClick(platform::TObject* sender) override;
    // Snaps the selected objects' places and sizes to the grid.
    void Editor_SetObjectsToAlign() override;
    void Editor_KeyDown(platform::TObject* sender, quint16& key, platform::TShiftState shift) override;
    // Deletes the current page after asking; the last report page stays.
    void Editor_BtnDeletePageClick(platform::TObject* sender) override;
    void DeleteSelection();
    // The context menu: the fixed commands, then what the selection offers
    // (band auto-alignment, the objects' own items), then the properties.
    void ShowPopupMenu(const QPoint& globalPos);
    QMenu* FPopupMenu;
    // Lines up the objects of the selected bands edge to edge, each band
    // after the first taking the first one's left and widths.
    void AutoAlignBands();
    // Shows or hides the object inspector (F11, the Tools menu's "对象查看器"
    // and the context menu's "属性..."); shown, it is brought to the front
    // and filled.
    void ToggleInspector();
    // Opens the top selected object's editor (a master-data or cross-header
    // band its data source, a group header its group, other bands nothing);
    // a sub-report shows its page.
    void EditObject();
    // The frame dialog on the top selected object (the context menu's "边框...").
    void EditFrame();
    void ClearContents();
    void SelectAll();
    // The lock command: moving and resizing forbidden (checked) or allowed.
    void SetControlsLocked(bool locked);
    bool ControlsLocked() const;
    // Keeps the page's bands under its other objects.
    void SendBandsToDown();

    // --- menus
    // The find-and-replace window, made on first use (only on a page tab);
    // a listed object picked there becomes the only selection.
    void EditReplace();
    TRMFindReplaceForm* FFindReplaceForm = nullptr;
    // The editor's Edit and Tools menus in the window's main menu.
    menus::TRMMenuItem* barEdit = nullptr;
    menus::TRMMenuItem* barTools = nullptr;
    menus::TRMMenuItem* padUndo = nullptr;
    menus::TRMMenuItem* padRedo = nullptr;
    menus::TRMMenuItem* padCut = nullptr;
    menus::TRMMenuItem* padCopy = nullptr;
    menus::TRMMenuItem* padPaste = nullptr;
    menus::TRMMenuItem* padDelete = nullptr;
    menus::TRMMenuItem* padSelectAll = nullptr;
    menus::TRMMenuItem* padEdit = nullptr;
    menus::TRMMenuItem* padBringtoFront = nullptr;
    menus::TRMMenuItem* padSendtoBack = nullptr;
    menus::TRMMenuItem* Pan9 = nullptr;
    menus::TRMMenuItem* padEditReplace = nullptr;
    menus::TRMMenuItem* itmEditLockControls = nullptr;
    menus::TRMMenuItem* padSetToolbar = nullptr;
    menus::TRMMenuItem* Pan5 = nullptr;

    TRMWorkSpace* FWorkSpace;
    TRMToolbarComponent* FToolbarComponent;
    // In the window's toolbar area while the editor lives; the prepared-page
    // toolbar only while a prepared report's page is edited.
    TRMToolbarEdit* FToolbarEdit = nullptr;
    TRMToolbarBorder* FToolbarBorder = nullptr;
    TRMToolbarAlign* FToolbarAlign = nullptr;
    TRMToolbarSize* FToolbarSize = nullptr;
    TRMToolbarAddinTools* FToolbarAddinTools = nullptr;
    TRMToolbarModifyPrepared* FToolbarModifyPrepared = nullptr;
    TRMNewScrollBox* FScrollBox;
    // Along the top and the left of the scroll box; their zero stands at
    // the printable area's edge whatever the zoom and the scrolling.
    TRMDesignerRuler* FHRuler;
    TRMDesignerRuler* FVRuler;
    // Puts the rulers' zero at the surface's top left.
    void PlaceRulers();
    // Puts the position display into the window's status bar and shows it.
    void PlacePositionDisplay();

    // --- dialog pages
    // The dialog page's form, or none on other pages. Its changes of place
    // and size go into the page.
    TRMDialogHost* DialogForm() const { return FDialogForm; }
    void Editor_OnInspAfterModify(platform::TObject* sender, const QString& propName,
                                  const platform::Variant& value) override;
    void Editor_Tab1Changed() override;
    void Editor_BeforeShowReport() override;

private:
    void LoadSettings();
    void SaveSettings() const;
    void EnableRulers();
    void HostDialogForm(TRMDialogPage& page);
    void SetUpDialogForm(TRMDialogPage& page);
    void ReleaseDialogForm();
    void DialogFormResized();
    TRMDialogHost* FDialogForm = nullptr;
    // The zoom of the band pages while a dialog page is shown at 100 %.
    int FOldFactor = 0;
    bool FBusy = false;
    void CreateMenus();
    QWidget* paper_;
    QWidget* panel_;
};

// Registers the editor's factory under its class name.
void RMRegisterReportPageEditor();
void RMUnregisterReportPageEditor();

} // namespace zivurozuzidev
