#pragma once

#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/page_editor.h"
#include "zivurozuzidev/gridreport/model/grid.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QMimeData;
class QPoint;
class QToolBar;
class QWidget;

// The page editor of grid pages: the designer's work area becomes a
// spreadsheet showing the current grid page's cells. One editor serves every
// grid page of the report; it connects the shown page's grid to its grid
// control, turns the grid's selection into the designer's selection (one
// object per merged range, through its top-left cell), answers the window's
// status bar, undo and redo, clipboard, page deletion, template preview and
// page header and footer, and offers a drop-down list of the row band's
// fields in a cell.
//
// Undo steps live in the window's buffers and name their page by index.
// A cell step holds the cells by row and column, page objects by their 32-bit
// designer identifiers, each entry with its byte length, so an entry whose
// object has left the page is read past; a grid step holds the grid and the
// rows' bands; a page step holds the page's objects and its own record.
namespace zivurozuzidev {

namespace menus {
class TRMMenuItem;
}

class TRMCellInfo;
class TRMGridControl;
struct TRMGridEditorBars;
class TRMGridReportPage;
class TRMSynEditor;
class TRMView;

// The empty component a main window holds beside the designer component, so
// that grid pages open in the designer.
class TRMGridPageDesigner : public TRMCustomDesigner {
public:
    KELVORA_CLASS(TRMGridPageDesigner)
    explicit TRMGridPageDesigner(platform::TComponent* owner);
};

// The unit the row-height and column-width dialogs show, for the process.
TRMUnitType RMGridEditorUnitType();
void RMSetGridEditorUnitType(TRMUnitType value);

class TRMGridReportPageEditor : public TRMCustomPageEditor {
public:
    KELVORA_CLASS(TRMGridReportPageEditor)
    TRMGridReportPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm);
    ~TRMGridReportPageEditor() override;

    // --- the contract
    void Editor_BtnUndoClick(platform::TObject* sender) override;
    void Editor_BtnRedoClick(platform::TObject* sender) override;
    void Editor_AddUndoAction(TRMUndoAction action) override;
    void Editor_BeforeFormDestroy() override;
    void Editor_OnInspAfterModify(platform::TObject* sender, const QString& propName,
                                  const platform::Variant& propValue) override;
    void Editor_KeyDown(platform::TObject* sender, quint16& key, platform::TShiftState shift) override;
    void Editor_DisableDraw() override;
    void Editor_Init() override;
    void Editor_SetCurPage() override;
    void Editor_SelectionChanged(bool refreshInspector) override;
    // Shows the selection (the page when nothing is selected) in the
    // inspector while it is visible.
    void Editor_FillInspFields() override;
    void Editor_ShowPosition() override;
    void Editor_ShowContent() override;
    const std::vector<TRMView*>* Editor_PageObjects() override;
    void Editor_OnInspGetObjects(platform::TStrings* list) override;
    void Editor_DoClick(platform::TObject* sender) override;
    void Editor_SelectObject(const QString& objectName) override;
    void Editor_SetObjectsID() override;
    void Editor_BtnCutClick(platform::TObject* sender) override;
    void Editor_BtnCopyClick(platform::TObject* sender) override;
    void Editor_BtnPasteClick(platform::TObject* sender) override;
    void Editor_EnableControls() override;
    // Deletes the current page after asking; says why when it may not.
    void Editor_BtnDeletePageClick(platform::TObject* sender) override;
    // Shows the report's layout as plain text (no bands, data or script)
    // and puts the report back as it was, also when showing fails.
    void Editor_MenuFilePreview1Click(platform::TObject* sender) override;
    void Editor_MenuFileHeaderFooterClick(platform::TObject* sender) override;
    void Editor_SetFocus() override;

    // --- the grid
    TRMGridControl* GridControl() const { return FGridControl; }
    // The connected grid, none while no page is connected.
    TRMGridEx* Grid() const { return FGrid; }
    TRMGridReportPage* GridPage() const;
    void ConnectGrid();
    void DisconnectGrid();
    // The header cell of every row shows its band's kind.
    void ShowRowBandNames();
    // The grid's selection becomes the designer's.
    void GridClick();
    void RowHeaderClick();
    void RefreshAfterEdit();
    // Opens the editor of the current cell's object; a sub-report shows
    // its page.
    void EditCurrentCell();
    // 0 nothing, 1 a band, 2 a memo, 4 another object, 8 several.
    int SelectionKind() const;
    // True on a page tab, false on the script tab.
    bool OnPageTab() const;

    // --- the script tab: the edit commands work on the script's text
    using TScriptCommand = TRMScriptCommand;
    TRMSynEditor* ScriptEditor() const;
    // Whether the command may run in the script now (never on a page tab).
    bool ScriptCommandAllowed(TScriptCommand command) const;
    // On the script tab runs the command when allowed and answers true;
    // on a page tab does nothing and answers false.
    bool RunScriptCommand(TScriptCommand command);
    // On the script tab puts text over the selection or at the caret, one
    // step of the script's own undo, unless the script may not be edited;
    // answers false on a page tab.
    bool InsertIntoScript(const QString& text);
    // The caret's line and column, from 1, in the status bar.
    void ShowScriptPosition();

    // --- fields
    // The field list of the current row's band under the cell, when the
    // click was on the cell's drop-down square.
    void DropDownFieldClick(bool dropDown, int x, int y);
    // The list's item chosen: the cell's data field becomes it.
    void FieldListChosen(int index);
    // A field of the insert-fields window dropped on a text cell becomes
    // its whole text, as one undo step; other cells and the headers take
    // nothing.
    void FieldDropped(const QMimeData& data, int x, int y);
    QListWidget* FieldListBox() const { return FFieldListBox; }

    // --- undo
    // Appends one step to buffer; source, when given, names the cells and
    // objects to save (a counter step), else the selection is saved.
    void AddAction(TRMUndoBuffer& buffer, TRMUndoAction action, const TRMUndoRec* source);
    // An edit step of this one cell alone.
    void AddCellUndo(int col, int row);
    // The newest grid step made pages for sub-report cells: undoing it takes
    // them away too.
    void NoteLastStepMadePages();
    // Replays the newest step of buffer; a step of another page is left to
    // the window, which shows that page once the command has been handled.
    void UndoAction(TRMUndoBuffer& buffer);
    // Undo or redo from the Edit commands: the step, then the selection
    // shown once.
    void ReplayStep(TRMUndoBuffer& buffer);
    bool FUndoBusy = false;
    // While set, the selection is not shown: a caller that changes it in
    // several steps shows it once at the end.
    bool FSelectionHeld = false;

    // --- page clipboard
    void CopyPage();
    void PastePage();
    const platform::TMemoryStream& PageStream() const { return *FPageStream; }

    // The band of a grid row, none outside the rows.
    TRMView* RowBand(int row) const;
    std::vector<TRMView*> SelectedPageObjects();
    // Opens the dialog of the current row's band (data source or group).
    void EditRowBand();
    // Every selected column (row) wider (higher) by delta pixels, one step.
    void ChangeSizes(bool rows, int delta);
    void ToggleInspector();
    // Prepares the grid's context menu and shows it there (a null point
    // only prepares it).
    void ShowSelectionMenu(const QPoint& globalPos);

    // --- commands of the bars and menus
    TRMGridEditorBars* Bars() const { return FBars.get(); }
    // The Qt toolbars holding the editor's toolbars, in order.
    std::vector<QToolBar*>& Holders();
    // The selected columns (rows) to the narrowest or widest of them.
    void EvenSizes(bool rows, bool largest);
    void EditLineSize(bool rows);
    void AverageSizes(bool rows);
    void EditTableSize();
    // Asks for a count and inserts that many rows or columns before (after)
    // the current one.
    void InsertLines(bool rows, bool after);
    void AppendLine(bool rows);
    void DeleteLines(bool rows);
    // The grid cut down to the selection's bottom right corner.
    void CutToSelection();
    void MergeSelection();
    void SplitSelection();
    // Merges within each selected row (column).
    void MergeLines(bool rows);
    // Inserts or deletes the selected cells, shifting the others right or
    // down (left or up when deleting).
    void ShiftCells(bool insert, bool horizontal);
    // The cell-edit box's text into the current cell.
    void CellEditTyped();
    void InsertFieldIntoCell();
    void InsertExpressionIntoCell();
    // What ask gives for the current cell's object becomes its text, one
    // undo step; an empty answer changes nothing.
    void PutIntoCurrentCell(const std::function<QString(TRMView*)>& ask, bool dataFieldOnly);
    void FillBandBoxNow();
    // The band chosen in the band box goes to the selected rows.
    void BandBoxChosen();
    void InsertRowBand(int type);
    void EnableBandKinds();
    void DeleteRowBand();
    void DeleteBand(const QString& name);
    void FillDeleteBandMenu();
    void FillSelectBandMenu();
    // Changes the selected cells' kind: tag 0 memo, 1 picture, 2 sub-report,
    // 4 calculated memo, 100 the add-in at position - 4 of the kind menu.
    void ChangeCellKind(int tag, int position);
    void EditCellProperties();
    void EditFrame();
    void EditHighlight();
    void EditTopSelected();
    void ClearContents();
    TRMView* TopSelectedObject();

    // The context menu's own items; later ones are added per showing.
    static constexpr int kFixedMenuItems = 21;
    // The window switch of the Toolbars menu that stands for the inspector.
    static constexpr int kInspectorWindow = 3;

private:
    void RunObjectDialog(const QString& editorClass);
    void MergeMenuItem(menus::TRMMenuItem* item);
    QWidget* BarWindow(int window) const;
    void ShowBarWindow(int window, bool visible);
    void CheckBarWindows();
    // The bars and menus, made with the editor and gone with it.
    void CreateEditorBars();
    void DestroyEditorBars();
    void FillBandBox();
    void ShowBandInBox(const TRMView* band);
    void ShowCellInBars(const TRMCellInfo& cell);
    void ShowCellText(const QString& text);
    bool FontSizeBoxActive() const;
    void ApplyFontSizeBox();
    bool CanCutNow() const;
    bool CanCopyNow() const;
    bool CanPasteNow() const;
    void GridKeyDown(int& key, Qt::KeyboardModifiers modifiers);
    void SetGridHandlers(bool on);
    void FillEditRecord(TRMUndoRec& rec, const TRMUndoRec* source);
    void ApplyEditRecord(const TRMUndoRec& rec);
    void WritePageImage(platform::TStream& stream, bool skipSubReports);
    // step: the undo step the image is of, whose sub-reports show their
    // pages where they stand now; none for the page clipboard.
    void ReadPageImage(platform::TStream& stream, bool dropSubReports, const TRMUndoRec* step);
    bool FieldListQualifies(int row) const;

    std::vector<TRMView*> FPageObjectList;
    TRMGridEx* FGrid = nullptr;
    std::unique_ptr<platform::TMemoryStream> FPageStream;
    QListWidget* FFieldListBox = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* pnlWorkSpace = nullptr;
    TRMGridControl* FGridControl = nullptr;
    std::unique_ptr<TRMGridEditorBars> FBars;
    bool fillingBandBox_ = false;
    // The cell of the last typing step and the step count after it.
    const TRMCellInfo* typingCell_ = nullptr;
    int typingSteps_ = 0;
};

// Registers the grid page editor, its add-page tool and the cell clipboard
// format (the grid report's start-up runs it).
void RMRegisterGridPageEditor();
void RMUnregisterGridPageEditor();

} // namespace zivurozuzidev
