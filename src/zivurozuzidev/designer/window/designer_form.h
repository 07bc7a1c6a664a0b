#pragma once

#include "platform/graphics/colors.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/designer/window/grid_options.h"
#include "zivurozuzidev/designer/window/undo_storage.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QEventLoop;
class QFrame;
class QMimeData;
class QVBoxLayout;
class QLabel;
class QMenu;
class QToolBar;

namespace platform {
class TControl;
class TImageList;
class TMemoryStream;
class TPanel;
} // namespace platform

// The modal designer window of a report. The report makes it through the
// model's designer class and reaches it only through TRMKelvoraer; the
// window shows a tab strip (the script, then one tab per page), edits the
// shown page through the page editor registered for the page's class, docks
// its tool windows in the two dock sites beside the page and owns the undo
// storage its page editors share.
//
// The window's own state is public: page editors read and write it as
// part of the window (the selection count, the identifiers, the buffers,
// the busy flags).
namespace zivurozuzidev {

class TRMCustomPageEditor;
class TRMDesigner;
class TRMInsFieldsForm;
class TRMInspForm;
class TRMCodeGenEngine;
class TRMDockSite;
class TRMPageTabs;
class TRMBand;
class TRMReportView;
class TRMSubReportView;
class TRMSynEditor;
enum class TRMDictionaryPage;
class TRMToolbarStandard;
namespace menus {
class TRMMenuItem;
}

class TRMDesignerForm : public QMainWindow, public TRMKelvoraer {
public:
    KELVORA_CLASS(TRMDesignerForm)
    explicit TRMDesignerForm(TRMReport& report);
    ~TRMDesignerForm() override;

    // --- designer interface
    bool Modified() const override;
    void SetModified(bool value) override;
    void SetFactor(int value) override;
    TRMDesignerRestrictions DesignerRestrictions() const override;
    void SetDesignerRestrictions(TRMDesignerRestrictions value) override;
    // One undo step of the page editor's, then Modified.
    void BeforeChange() override;
    void AfterChange() override;
    QString InsertDBField(TRMView* view) override;
    QString InsertExpression(TRMView* view, const QString& defaultExpression) override;
    void RMMemoViewEditor(TRMView* view) override;
    void RMFontEditor(platform::TObject* sender) override;
    void RMDisplayFormatEditor(platform::TObject* sender) override;
    void RMPictureViewEditor(TRMView* view) override;
    void RMCalcMemoEditor(platform::TObject* sender) override;
    TRMObjEditorForm* EditorForm() override;
    const std::vector<TRMView*>& PageObjects() override;
    void Editor_SetFocus() override;
    void SetFormDockInfo1(QWidget* form) override;
    int GetEditorScriptPos() override;
    void SetEditorScriptPos(int value) override;
    platform::TStrings* GetEditorScript() override;
    void SetEditorScript(platform::TStrings* value) override;
    QString GetEditorScriptText() override;
    void SetEditorScriptText(const QString& value) override;
    // Script procedures, through the event-handler generator over the
    // script page's lines.
    bool FunctionExists(const QString& functionName) override;
    bool DefineMethod(const QString& functionName, const QString& functionDefine) override;
    bool GotoMethod(const QString& functionName) override;
    bool RenameMethod(const QString& currentName, const QString& newName) override;
    void GetMethodsList(const platform::TTypeInfo& eventType, platform::TStrings& values) override;
    TRMCodeGenEngine& CodeGenEngine();
    void ShowPosition();
    void EnableControls();
    // Shows the window modally; OK when the report was saved on closing or
    // Exit was used, else Cancel.
    int ShowModal() override;

    // --- the pages
    void SetCurPage(int index);
    // SetCurPage once the event being delivered has been handled: a command
    // of the page editor that shows another page (a sub-report's) must not
    // free that editor, whose widget may be the one the event is for, while
    // the event is still being delivered. A page gone by then is not shown.
    void SetCurPageAfterEvent(int index);
    void SetPageTabs();
    void RedrawPage();
    // Forwards a toolbar button's click to the page editor.
    void DoClick(platform::TObject* sender);
    // Sets FCurPage without any other effect.
    void SetOldCurPage(int index) { FCurPage = index; }
    // Moves the page at from to to, renumbering the sub-report references
    // and the undo steps that follow pages; FCurPage follows the shown page,
    // without a page switch.
    void ShiftPage(int from, int to);
    // ShiftPage, then shows the moved page.
    void MovePage(int from, int to);
    // The document name: the window caption and the report's file name.
    void SetCurDocName(const QString& name);
    // Ends the window with modal result OK (through the close query).
    void Exit();
    int ModalResult() const { return modalResult_; }
    // The steps of showing that ShowModal runs before its loop: the tabs,
    // the page check, the first page after the data page, the document
    // name and script, Modified cleared.
    void FormShow();

    // --- settings
    // The designer's options from the settings (a hand-edited value out of
    // range reads as its default), at showing before the report.
    void LoadDesignerSettings();
    // The options, recent files and tool-window places into the settings,
    // once they were read.
    void SaveDesignerSettings();
    // "AutoOpenLastFile" and, outside prepared-page design, the recent
    // files up to the first missing one (at most nine).
    void LoadRecentFiles();
    // A report's own grid and unit become the working values.
    void LoadReportUnits();
    // The designer-options dialog; true when confirmed. Nothing changes
    // unless every value it returns reads.
    bool DoOnMenuEditOptionsClick();
    platform::TColor FInspFormColor = platform::clWhite;

    // --- running the report
    // Builds the report and shows it in its own modal preview window; the
    // page shown, the selection's identifiers and Modified come back
    // afterwards, and a script error ends on the script tab with the caret
    // on the failing line.
    void Preview();
    // Builds the report for the printer the print dialog chooses and prints
    // it; nothing while no printer is installed.
    void Print();
    // Moves to the script tab with a run's script error: its text without
    // the "Script Error:" head, and the caret on the line it names (the
    // last line when beyond it; unchanged when it names none or a line of
    // another unit).
    void ShowScriptError(const QString& message);

    // --- files
    // The data page first, named; a report of the data page alone gets a
    // report page of the designer's default class.
    void CheckReportPages();
    // An empty report in place of the current one, after the save question.
    void CreateNewReport();
    // File > New: a blank report of a kind, a template or a wizard's
    // report, chosen in the New-report dialog.
    void FileNew();
    // Whether the report was saved.
    bool SaveReport();
    bool SaveReportAs();
    // The most recent file first; at most nine, compared without case.
    // The File menu's recent items and the Open button's drop-down follow.
    void AddRecentFile(const QString& fileName);
    // The recent items and the Open button's drop-down from FOpenFiles (at
    // most the designer component's OpenFileCount of them).
    void UpdateRecentFiles();
    // Opens fileName, or the file the open dialog chooses when it is
    // empty, after the save question; a cancelled, missing or failed
    // open shows the current page again.
    void Open(const QString& fileName);
    // The state of a fresh show after the report was replaced: the
    // document name, no script error, page 1, the script, identifiers, no
    // undo steps, Modified false.
    void ShowReplacedReport(const QString& docName);
    // Opens recent entry tag - 1 when that file exists.
    void OpenRecentFile(int tag);
    // Designing a previewed report, the report as it was before the first
    // command that replaced it (another file, a new report), and its file
    // name; the report gets it back when the window closes, so the preview
    // and the designer it came from never hold another file's report.
    std::unique_ptr<platform::TMemoryStream> FOldReportStream;
    QString FOldReportFileName;
    // The dictionary of the File menu: edited in the dictionary dialog,
    // loaded from, merged with or saved to a ".rmd" file.
    void EditDictionary();
    void ImportDictionary();
    void MergeDictionary();
    void ExportDictionary();

    // --- page and report commands
    // The page editor's select-all, where it has one.
    void SelectAll();
    // Adds a page of the add-page tool registered at index: a report page
    // that keeps its place only when its page setup is confirmed, or a
    // dialog page.
    void AddPageByTool(int index);
    void AddDialogPage();
    // Page setup of the shown page unless restricted.
    void PageSetupCommand();
    // Page setup of the shown top-level report page; true when confirmed.
    // Pages of its sub-report objects take its paper and margins.
    bool PageSetup(bool repaint);
    // The Report menu: datasets, variables, text styles, report
    // information.
    void EditReportData();
    void EditReportVariables();
    void EditReportStyles();
    void EditReportInfo();
    // Opens the help file beside the program, or says none is installed.
    void ShowHelp();
    void ShowAbout();
    // Enables or disables every control and menu item listed.
    static void SetControlsEnabled(std::initializer_list<platform::TControl*> controls,
                                   std::initializer_list<QAction*> items, bool enabled);

    // --- editing services
    void ReleaseAction(TRMUndoRec& rec) { RMReleaseAction(rec); }
    void ClearUndoBuffer();
    void ClearRedoBuffer();
    void AddUndoAction(TRMUndoAction action);
    // Undoes the newest step: the window's own page moves itself, the
    // rest through the page editor.
    void Undo();
    void Redo();
    void SetObjectID(TRMView* view);
    void SetObjectsID();
    // The shown page's own objects. The list is the window's and is made
    // again only after the page or its objects changed.
    const std::vector<TRMView*>& Objects();
    // The position in PageObjects of the last selected object; 0 also when
    // none is selected.
    int TopSelected();
    // The selected objects of PageObjects, in list order, while a
    // TRMSelectionHold lives; null otherwise.
    const std::vector<TRMView*>* HeldSelection();
    void UnSelectAll();
    void ResetSelection();
    TRMBand* GetParentBand(TRMView* view);
    bool RMCheckBand(int bandType);
    // The first sub-report object of the report that shows page index.
    TRMSubReportView* IsSubreport(int pageIndex);
    // Whether the shown page must stay, told to the user: the report keeps
    // one report page, and a page a grid cell's sub-report shows stays,
    // since the cell would show whatever page took its place.
    bool ShownPageMustStay();
    // After the page at deletedIndex was removed: sub-reports showing it go,
    // later references move down; the undo steps follow.
    void DoAlignmentSubReports(int deletedIndex);
    void InspSelectionChanged(const QString& objectName);
    // Shows the selection (the page when nothing is selected) in the
    // object inspector.
    void InspFill();
    // Shows or hides the object inspector; shown, it is brought to the front
    // and the current page editor fills it. Returns whether it is shown.
    bool ToggleInspector();
    // Whether the inspector is shown with room to be seen.
    bool InspectorShown() const;
    void InspGetObjects(platform::TStrings* list);

    // Holds a page editor's toolbar in the top toolbar area.
    QToolBar* AddToolbar(platform::TControl* toolbar);
    // The text of a status bar panel (0 to 2).
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    // --- the standard toolbar and the main menu
    platform::TImageList* ImageListStand = nullptr;
    TRMToolbarStandard* ToolbarStandard = nullptr;
    menus::TRMMenuItem* FBarFile = nullptr;
    menus::TRMMenuItem* padFileNew = nullptr;
    menus::TRMMenuItem* padFileOpen = nullptr;
    menus::TRMMenuItem* padFileSave = nullptr;
    menus::TRMMenuItem* padFileSaveAs = nullptr;
    menus::TRMMenuItem* padVarList = nullptr;
    menus::TRMMenuItem* LoadDictionary1 = nullptr;
    menus::TRMMenuItem* MergeDictionary1 = nullptr;
    menus::TRMMenuItem* SaveAsDictionary1 = nullptr;
    menus::TRMMenuItem* padPageSetup = nullptr;
    menus::TRMMenuItem* FMenuFileHeaderFooter = nullptr;
    menus::TRMMenuItem* padPreview = nullptr;
    menus::TRMMenuItem* padPrint = nullptr;
    menus::TRMMenuItem* N2 = nullptr;
    // itmFileFile1 to itmFileFile9, tags 1 to 9.
    menus::TRMMenuItem* itmFileFile[9] = {};
    menus::TRMMenuItem* N1 = nullptr;
    menus::TRMMenuItem* padFileExit = nullptr;
    menus::TRMMenuItem* FBarReport = nullptr;
    menus::TRMMenuItem* padReportData = nullptr;
    menus::TRMMenuItem* padReportVar = nullptr;
    menus::TRMMenuItem* padReportStyle = nullptr;
    menus::TRMMenuItem* padReportOptions = nullptr;
    menus::TRMMenuItem* FBarHelp = nullptr;
    menus::TRMMenuItem* padHelp = nullptr;
    menus::TRMMenuItem* padAbout = nullptr;
    // The Open button's drop-down: copies of the shown recent items.
    QMenu* FRecentPopup = nullptr;

    // --- the script page: the editor and the error panel under it
    TRMSynEditor* FCodeMemo = nullptr;
    QFrame* FErrorMsgPan = nullptr;
    QLabel* FErrorMsg = nullptr;
    // The editor's text becomes the report's script, unless the editor is
    // read-only (the script may not be edited).
    void StoreEditorScript();
    // Empties the error panel and hides it.
    void ClearScriptError();
    // The message of the last run's script error and the line the caret
    // went to (from 1; -1 while no error placed it).
    QString FScriptErrorText;
    bool FScriptErrorShown = false;
    int FScriptCaretLine = -1;

    // --- state page editors share
    TRMCustomPageEditor* PageEditor() const { return FCurPageEditor.get(); }
    platform::TPanel* FEditorPanel = nullptr;
    TRMDockSite* Dock971 = nullptr;
    TRMDockSite* Dock972 = nullptr;
    // The insert-fields tool window, docked beside the page.
    TRMInsFieldsForm* FFieldForm = nullptr;
    // The object inspector, docked left of the page.
    TRMInspForm* FInspForm = nullptr;
    TRMPageTabs* FTab1 = nullptr;
    QMenu* ppMenuTab1 = nullptr;
    int FCurPage = -1;
    QString FCurDocName;
    QString FCaption;
    QStringList FOpenFiles;
    bool FBusy = true;
    bool FInspBusy = false;
    bool FOnTopFlag = false;
    bool FLoadIniFlag = false;
    bool FUnlimitedHeight = false;
    bool FAutoOpenLastFile = false;
    platform::TColor FWorkSpaceColor = platform::clWhite;
    TRMView* FirstSelected = nullptr;
    int SelNum = 0;
    qint32 ObjID = 0;
    TRMUndoBuffer UndoBuffer;
    TRMUndoBuffer RedoBuffer;
    TRMCopiedPages CopiedPages;
    // What the window keeps of page indexes (the undo and redo steps, the
    // pages of copied cells) follows a page move, deletion or addition.
    void PageIndexesMoved(int from, int to);
    void PageIndexesDeleted(int index);
    void PageIndexesAdded(int index);
    TRMDesignerGridOptions GridOptions;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool FormCloseQuery();
    void FormClose();
    void TabChanged(int index);
    void TabDropped(int index);
    void SwitchPageEditor();
    void ApplySubReportPage();
    // Renumbers every sub-report reference as for the page at from moving
    // to to.
    void RenumberSubReports(int from, int to);
    void MovePageRecorded(int from, int to, TRMUndoBuffer& into);
    bool ReplayPageMove(TRMUndoBuffer& from, TRMUndoBuffer& into);
    void ShowError(const QString& text);
    // Makes the object inspector and connects it to the window.
    void CreateInspector();
    void CreateStandardControls();
    // The script page below the tab strip, hidden until tab 0 is chosen.
    void BuildScriptPage(QVBoxLayout& column);
    // Tab 0 shows the script page (with the error panel while it has a
    // text) in place of the page area, a page tab the page area.
    void ShowScriptPage(bool shown);
    // The dictionary dialog on page, unless restricted; a confirmed edit
    // is a change.
    void RunDictionaryDialog(TRMDictionaryPage page);
    // Loads or merges the dictionary file the open dialog chooses.
    void ReadDictionaryFile(bool merge);
    // Drops a field of the insert-fields window at the editor's caret.
    void DropField(const QMimeData& data);
    // True while the window puts a text into the editor, which is no edit.
    bool settingScript_ = false;
    // The report's own run of Preview or Print between the window's
    // hand-over steps; the finishing steps also run when it fails.
    void RunReport(bool preview);
    QString DocFileName() const;
    int AskSaveChanges();
    // Runs replace, which answers whether it replaced the report; the first
    // replaced report of a previewed-report design is kept beforehand.
    bool KeepingPreviewedReport(const std::function<bool()>& replace);
    void RestorePreviewedReport();

    std::unique_ptr<TRMCustomPageEditor> FCurPageEditor;
    QString curEditorClass_;
    std::unique_ptr<TRMObjEditorForm> FEditorForm;
    friend class TRMSelectionHold;
    // What the outermost TRMSelectionHold read (list is null without one).
    struct THeldSelection {
        const std::vector<TRMView*>* List = nullptr;
        // The page and its stamp when read: a list changed since is not
        // answered from the hold.
        const TRMCustomPage* Page = nullptr;
        quint64 Stamp = 0;
        std::vector<TRMView*> Selected;
        int Top = 0;
    } held_;
    bool HoldValid();
    // Objects() kept while the shown page and its stamp stay the same.
    std::vector<TRMView*> objects_;
    const TRMCustomPage* objectsPage_ = nullptr;
    quint64 objectsStamp_ = 0;
    std::vector<TRMView*> pageObjects_;
    std::unique_ptr<platform::TStrings> script_;
    std::shared_ptr<TRMCodeGenEngine> codeGenEngine_;
    // The inspector row whose keystrokes the last undo step covers.
    const void* autoUpdateRow_ = nullptr;
    QLabel* statusPanels_[3] = {nullptr, nullptr, nullptr};
    // The row of the dock sites and the host panel.
    QWidget* pageArea_ = nullptr;
    QEventLoop* loop_ = nullptr;
    int modalResult_ = 0;
    bool closing_ = false;
    bool updatingTabs_ = false;
};

// The selection of the window's page read once, for the length of one
// step of an event that does not change it (telling the tool windows of a
// selection change, one move of a drag): on a page of thousands of objects
// every further pass over them would cost more than the step itself.
// TopSelected and HeldSelection answer from it while it lives. A hold made
// while another lives reads nothing and leaves the other's in place.
class TRMSelectionHold {
public:
    explicit TRMSelectionHold(TRMDesignerForm& form);
    ~TRMSelectionHold();
    TRMSelectionHold(const TRMSelectionHold&) = delete;
    TRMSelectionHold& operator=(const TRMSelectionHold&) = delete;
    // Reads the selection again, after the holder itself changed it.
    void Reread();
    // The selected objects as read at the making or the last Reread.
    const std::vector<TRMView*>& Selected() const;

private:
    TRMDesignerForm& form_;
    bool outermost_ = false;
};

} // namespace zivurozuzidev
