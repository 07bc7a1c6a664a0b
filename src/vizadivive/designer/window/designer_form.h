#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/designer/window/designer_commands.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/texts/utils.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QEventLoop;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QStatusBar;
class QTabBar;
class QToolBar;
class QToolButton;

namespace platform {
class TCustomIniFile;
class TMemIniFile;
}

// The designer window of a template: the page tabs with the code page, the
// workspace with its rulers, the palette, the toolbars and menus, the tool
// windows in their dock sites and the status bar. The report creates it
// through the registered designer class, shows it modally and frees it; the
// window never frees itself.
namespace vizadivive {

class TDesignerWorkspace;
class TfrxClipboard;
class TfrxDockSite;
class TfrxMemoView;
class TfrxPictureCache;
class TfrxReport;
class TfrxRuler;
class TfrxScrollBox;
class TfrxSyntaxMemo;
class TfrxUndoBuffer;
class TfrxWatchForm;
class TfrxObjectInspector;
class TfrxDataTreeForm;
class TfrxReportTreeForm;
class TfrxPalette;

enum class TfrxDesignerUnits : quint8 { duCM, duInches, duPixels, duChars };

// The formatting a new text object copies.
class TSampleFormat {
public:
    TSampleFormat();
    ~TSampleFormat();
    void ApplySample(TfrxComponent* memo) const;
    void SetAsSample(TfrxComponent* memo);
    TfrxMemoView* Memo() const { return memo_.get(); }

private:
    std::unique_ptr<TfrxMemoView> memo_;
};

class TfrxDesignerForm : public QMainWindow, public TfrxCustomDesigner {
public:
    KELVORA_CLASS(TfrxDesignerForm)
    TfrxDesignerForm(TfrxReport* report, bool previewDesigner);
    ~TfrxDesignerForm() override;

    // --- the designer interface ---
    void SetModified(bool value) override;
    void SetPage(TfrxComponent* value) override;
    platform::TStrings* GetCode() override;
    QString InsertExpression(const QString& expr) override;
    void Lock() override;
    void ReloadPages(int index) override;
    void ReloadReport() override;
    void UpdateDataTree() override;
    void UpdatePage() override;
    void UpdateInspector() override;
    void DisableInspectorUpdate() override;
    void EnableInspectorUpdate() override;
    void ShowDesigner(bool modal) override;
    void ShowInPanel(QWidget* panel) override;

    TfrxReport* FReport() const { return report_; }

    // --- files, preview and script ---
    void LoadFile(const QString& fileName, bool useEvent);
    bool SaveFile(bool saveAs, bool useEvent);
    void SetReportDefaults();
    void GetTemplateList(platform::TStrings& list) const;
    // The save question: a TModalResult (mrYes, mrNo, mrCancel).
    int AskSaveChanges();
    // Whether the report may be replaced; asks and saves when it is modified.
    bool CheckPermission(bool useEvent);
    void NewReport();
    void Preview();
    // "VizaDivive - " and the report's file name part.
    QString ReportName() const;
    void UpdateCaption();
    const QStringList& RecentFiles() const { return recentFiles_; }
    void AddRecentFile(const QString& fileName);

    // --- the debugger ---
    void RunScript(bool step, bool toCursor);
    void StopScript();
    bool ScriptRunning() const { return scriptRunning_; }
    bool ScriptStopped() const { return scriptStopped_; }
    void RunLineHook(const QString& unitName, const QString& sourcePos);
    // The script dialogs: the code window's lines from or to a file.
    void ScriptFile(bool save);

    // --- window operations ---
    bool CheckOp(TfrxDesignerRestriction operation) const;
    void SwitchToCodeWindow();
    QPointF GetDefaultObjectSize() const;
    double mmToUnits(double mm, bool x = true) const;
    double UnitsTomm(double value, bool x = true) const;
    void RestoreState(bool restoreDefault, bool restoreMainForm);
    void StoreLayoutState();
    void SelectionChanged(void* sender);
    void ObjectModified(void* sender);
    void EditSelectedObject();
    void NotifyPosition(const TfrxRect& r);
    void UpdatePageDimensions();

    TfrxDesignerUnits Units() const { return units_; }
    void SetUnits(TfrxDesignerUnits value);
    TfrxDesignerUnits UserUnits() const { return oldUnits_; }
    // The units chosen by the user, shown at once.
    void SetUserUnits(TfrxDesignerUnits value);
    double Scale() const { return scale_; }
    void SetScale(double value);
    // The zoom box's choice or typed text applied as the scale.
    void ApplyScaleText(int itemIndex, const QString& text);
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool value);
    bool GridAlign() const { return gridAlign_; }
    void SetGridAlign(bool value);
    bool ShowRulers() const { return showRulers_; }
    void SetShowRulers(bool value);
    bool ShowGuides() const { return showGuides_; }
    void SetShowGuides(bool value);
    platform::TColor WorkspaceColor() const { return workspaceColor_; }
    void SetWorkspaceColor(platform::TColor value);
    platform::TColor ToolsColor() const { return toolsColor_; }
    void SetToolsColor(platform::TColor value);
    double GridSize(int index) const { return gridSize_[index - 1]; }
    void SetGridSize(int index, double value);
    bool EditAfterInsert = false;
    bool DropFields = true;
    bool ShowStartup = true;
    QString TemplatePath;
    QString TemplateExt() const { return templateExt_; }

    // --- parts ---
    TDesignerWorkspace* Workspace() const { return workspace_; }
    TfrxSyntaxMemo* CodeWindow() const { return codeWindow_; }
    TfrxWatchForm* WatchList() const { return watchList_; }
    TfrxObjectInspector* Inspector() const { return inspector_; }
    TfrxDataTreeForm* DataTree() const { return dataTree_; }
    TfrxReportTreeForm* ReportTree() const { return reportTree_; }
    TfrxPictureCache* PictureCache() const { return pictureCache_.get(); }
    TfrxUndoBuffer* UndoBuffer() const { return undoBuffer_.get(); }
    TfrxClipboard* Clipboard() const { return clipboard_.get(); }
    TSampleFormat* SampleFormat() const { return sampleFormat_.get(); }
    TfrxPalette* Palette() const { return palette_.get(); }
    TfrxDesignerCommands& Commands() const { return *commands_; }
    QTabBar* Tabs() const { return tabs_; }
    QMenu* FileMenu() const { return fileMenu_; }
    QMenu* BandsPopup() const { return bandsPopup_; }
    QMenu* PagePopup() const { return pagePopup_; }
    // The user-text languages of the View menu; none without installed languages.
    QMenu* LanguageMenu() const { return languageMenu_; }
    QToolBar* ObjectsToolBar() const { return objectsTB_; }
    TfrxRuler* TopRuler() const { return topRuler_; }
    TfrxRuler* LeftRuler() const { return leftRuler_; }
    TfrxScrollBox* ScrollBox() const { return scrollBox_; }
    // The action of that object name, or nullptr.
    QAction* Action(const QString& name) const { return actions_.value(name); }
    // The tool windows: "frxObjectInspector", "frxDataTreeForm",
    // "frxReportTreeForm", "frxWatchForm".
    QDockWidget* ToolWindow(const QString& name) const;
    void SetToolWindowContent(const QString& name, QWidget* content);
    // The three status texts of the owner-drawn panel.
    QString StatusCoord(int index) const { return coords_[index]; }
    QString StatusUnitsText() const;
    QString StatusDescription();
    // A running preview or script makes tabs and closing refuse.
    bool TabChangeAllowed() const;
    int CurrentTab() const;
    // The page tab chosen as a user does.
    void TabChanged(int index);

    // Set while the command states are refreshed; formatting controls then
    // change nothing.
    bool UpdatingControls() const { return updatingControls_; }
    void SetUpdatingControls(bool value) { updatingControls_ = value; }
    // Where another part reported the last modification from.
    void* ModifiedBy = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildActions();
    void BuildMenus();
    void BuildToolbars();
    void BuildWorkArea();
    void BuildToolWindows();
    void FormShow();
    // The dock sites' layout from the settings, or the first start's. Their
    // sizes are measured in the window, so the opening applies them once the
    // window has its final size (ApplyPendingDockLayout).
    void RestoreDockSites(const platform::TCustomIniFile& ini);
    void ApplyPendingDockLayout();
    // The first start's layout, its inspector as wide as its names ask
    // (FirstStartInspectorWidth); FitInspectorNames then moves the divider.
    std::unique_ptr<platform::TMemIniFile> FirstStartLayout() const;
    int FirstStartInspectorWidth() const;
    void FitInspectorNames();
    void ApplyTexts();
    void BuildLanguageMenu();
    void ChooseLanguage(const QString& language);
    // Loads the language's file into the user texts and applies them; a
    // file that does not read is reported and false returned.
    bool LoadLanguage(const QString& language);
    void WireEvents();
    void EnableByRestrictions();
    bool FormCloseQuery();
    void FormClose();
    void RunAction(const QString& name);
    void UpdateRecentMenu();
    void AttachObjectsOfPage();
    void AlignRulers();
    void FitScrollContent();
    void RefreshStatus();
    void UpdateLanguageBox();
    void StorePagePosition();
    void RestorePagePosition();
    void PreviewCmd();
    void DetachDialogForm();
    int IndexOfPage(const TfrxComponent* page) const;

    TfrxReport* report_;
    std::unique_ptr<TfrxPictureCache> pictureCache_;
    std::unique_ptr<TfrxUndoBuffer> undoBuffer_;
    std::unique_ptr<TfrxClipboard> clipboard_;
    std::unique_ptr<TSampleFormat> sampleFormat_;
    std::unique_ptr<TfrxDesignerCommands> commands_;
    std::unique_ptr<TfrxPalette> palette_;
    // The settings component a preview designer puts in force while it is open.
    std::unique_ptr<TfrxDesigner> previewDesignerComp_;
    TfrxDesigner* oldDesignerComp_ = nullptr;

    QHash<QString, QAction*> actions_;
    QMenu* fileMenu_ = nullptr;
    QMenu* bandsPopup_ = nullptr;
    QMenu* pagePopup_ = nullptr;
    QMenu* tabPopup_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    // The user-text language this window loaded, checked in its menu.
    QString language_;
    QAction* sepMI4_ = nullptr;
    QAction* sepMI11_ = nullptr;
    QToolBar* objectsTB_ = nullptr;
    QComboBox* scaleCB_ = nullptr;
    QComboBox* langCB_ = nullptr;

    QMainWindow* backPanel_ = nullptr;
    QMainWindow* codePanel_ = nullptr;
    QWidget* scrollBoxPanel_ = nullptr;
    TfrxDockSite* leftDockSite1_ = nullptr;
    TfrxDockSite* leftDockSite2_ = nullptr;
    TfrxDockSite* rightDockSite_ = nullptr;
    TfrxDockSite* codeDockSite_ = nullptr;
    QTabBar* tabs_ = nullptr;
    TfrxRuler* topRuler_ = nullptr;
    TfrxRuler* leftRuler_ = nullptr;
    TfrxScrollBox* scrollBox_ = nullptr;
    QWidget* scrollContent_ = nullptr;
    TDesignerWorkspace* workspace_ = nullptr;
    TfrxSyntaxMemo* codeWindow_ = nullptr;
    TfrxWatchForm* watchList_ = nullptr;
    TfrxObjectInspector* inspector_ = nullptr;
    TfrxDataTreeForm* dataTree_ = nullptr;
    TfrxReportTreeForm* reportTree_ = nullptr;
    QHash<QString, QDockWidget*> toolWindows_;
    QLabel* unitsPanel_ = nullptr;
    QWidget* coordPanel_ = nullptr;
    QLabel* descriptionPanel_ = nullptr;

    QString coords_[3];
    QString templateExt_;
    QStringList recentFiles_;
    QStringList pagePositions_;
    TfrxDesignerUnits units_ = TfrxDesignerUnits::duCM;
    TfrxDesignerUnits oldUnits_ = TfrxDesignerUnits::duCM;
    double scale_ = 1;
    double gridSize_[4] = {0.1, 0.1, 4, 4};
    bool showGrid_ = true;
    bool gridAlign_ = true;
    bool showRulers_ = true;
    bool showGuides_ = true;
    bool localizedOI_ = false;
    platform::TColor workspaceColor_ = platform::clWindow;
    platform::TColor toolsColor_ = platform::clWindow;
    bool shown_ = false;
    bool dockLayoutPending_ = false;
    bool lockSelectionChanged_ = false;
    bool updatingTabs_ = false;
    bool closing_ = false;
    bool previewRunning_ = false;
    bool scriptRunning_ = false;
    bool scriptStopped_ = false;
    bool scriptStep_ = false;
    bool scriptFirstTime_ = false;
    bool codeChanged_ = false;
    bool updatingControls_ = false;
    // Shown inside a panel of another window instead of as a window.
    bool embedded_ = false;
    QEventLoop* closedLoop_ = nullptr;
};

// Makes the designer window the report opens and enrols the settings
// component for streaming. The program calls it at start-up.
void frxDesignerFormStartup();

} // namespace vizadivive
