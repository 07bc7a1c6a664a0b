#pragma once

#include "zivurozuzidev/preview/virtual_preview.h"

#include <QPointer>
#include <functional>

class QMenu;

namespace platform {
class TControl;
class TImageList;
class TObject;
} // namespace platform

// The page view with its toolbar: zoom box, zoom buttons, navigation with a
// page-number edit, find, open, save with an export menu, spreadsheet,
// print, page setup, design, outline, border and exit (which reads "取消"
// and stops the build while the report builds); a context menu of zoom
// and page commands and the window's keys. Which controls exist follows the
// report's preview buttons; most commands wait while the report builds.
namespace zivurozuzidev {

class TRMComboBox97;
class TRMDockableToolbar;
class TRMEdit;
class TRMToolbarButton;
class TRMToolBarPanel;
class TRMToolbarSep;
namespace menus {
class TRMMenuItem;
}

class TRMPreview : public TRMVirtualPreview {
public:
    KELVORA_CLASS(TRMPreview)
    explicit TRMPreview(QWidget* parent = nullptr);
    ~TRMPreview() override;

    bool ShowToolbar() const { return FShowToolbar; }
    // On: the toolbar, context menu and export menu are built once and the
    // view's page and zoom changes update them; off: they go again.
    void SetShowToolbar(bool value);
    // The window's key commands; true when the key is used up (every key
    // handled, and every key pressed with Ctrl).
    bool DoKeyDownEvent(int key, Qt::KeyboardModifiers shift);
    // The report's print settings from its configured place (useDefault) or
    // from an INI file the user picks; SaveIni writes them likewise.
    void LoadIni(bool useDefault);
    void SaveIni(bool useDefault);
    void UpdateControls(TRMReport* report) override;

    // Replaces the save dialog when set (argument: the report).
    std::function<void(TRMReport* report)> FOnSaveReportEvent;
    // Replaces the exit button's own action when set.
    std::function<void()> FOnBtnExitClickEvent;
    // The preview fills a preview window of the report's own.
    bool IsStanderPreview = false;

    // The controls, by their object names.
    platform::TImageList* FImageList = nullptr;
    QWidget* Dock971 = nullptr;
    TRMDockableToolbar* ToolbarStand = nullptr;
    TRMToolBarPanel* PanelZoom = nullptr;
    TRMComboBox97* cmbZoom = nullptr;
    TRMToolbarSep* tbLine = nullptr;
    TRMToolbarButton* btnOnePage = nullptr;
    TRMToolbarButton* btn100 = nullptr;
    TRMToolbarButton* btnPageWidth = nullptr;
    TRMToolbarSep* ToolbarSep974 = nullptr;
    TRMToolbarButton* btnTop = nullptr;
    TRMToolbarButton* btnPrev = nullptr;
    TRMToolBarPanel* PanelPageNo = nullptr;
    TRMEdit* edtPageNo = nullptr;
    TRMToolbarButton* btnNext = nullptr;
    TRMToolbarButton* btnLast = nullptr;
    TRMToolbarSep* ToolbarSep972 = nullptr;
    TRMToolbarButton* btnFind = nullptr;
    TRMToolbarSep* ToolbarSep975 = nullptr;
    TRMToolbarButton* btnOpen = nullptr;
    TRMToolbarButton* btnSave = nullptr;
    TRMToolbarButton* btnSaveToXLS = nullptr;
    TRMToolbarButton* btnPrint = nullptr;
    TRMToolbarButton* btnPageSetup = nullptr;
    TRMToolbarSep* ToolbarSep973 = nullptr;
    TRMToolbarButton* btnDesign = nullptr;
    TRMToolbarSep* ToolbarSep971 = nullptr;
    TRMToolbarButton* btnShowOutline = nullptr;
    TRMToolbarButton* FBtnShowBorder = nullptr;
    TRMToolbarSep* tbSep1 = nullptr;
    TRMToolbarButton* BtnExit = nullptr;
    QMenu* ProcMenu = nullptr;
    QMenu* FPopupMenu = nullptr;
    menus::TRMMenuItem* ExpandAll = nullptr;
    menus::TRMMenuItem* ExpandAll1 = nullptr;
    menus::TRMMenuItem* N5 = nullptr;
    menus::TRMMenuItem* N1 = nullptr;
    menus::TRMMenuItem* itmPrint = nullptr;
    menus::TRMMenuItem* itmPrintCurrentPage = nullptr;
    menus::TRMMenuItem* N4 = nullptr;
    menus::TRMMenuItem* itmNewPage = nullptr;
    menus::TRMMenuItem* InsertBefore1 = nullptr;
    menus::TRMMenuItem* InsertAfter1 = nullptr;
    menus::TRMMenuItem* Append1 = nullptr;
    menus::TRMMenuItem* itmDeletePage = nullptr;
    menus::TRMMenuItem* itmEditPage = nullptr;
    // itmScale200 … itmScale10, itmPageWidth, itmOnePage, itmDoublePage.
    std::vector<menus::TRMMenuItem*> ZoomItems;

    // The last folders of the open and the save dialogs, and the last zoom
    // chosen, shared by every preview of the program.
    static QString& LastOpenDir();
    static QString& LastSaveDir();
    static double& LastScale();
    static TRMScaleMode& LastScaleMode();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildToolbar();
    void FreeToolbar();
    void Localize();
    TRMToolbarButton* AddButton(const QString& name, int image, std::function<void()> action);
    TRMToolbarSep* AddSep(const QString& name);
    // A command that needs a report and its visible button.
    void Guarded(TRMToolbarButton* button, const std::function<void()>& command);
    void ZoomStateChanged();
    void PageChanged();
    void SelectZoomItem(int index);
    void ZoomBoxChosen(int index);
    void ZoomBoxEntered();
    void PageNoEntered();
    void ZoomMenuClicked(menus::TRMMenuItem* item);
    void RememberZoom();
    void OpenClick();
    void SaveClick();
    void ExportClick(int filterIndex);
    void BorderClick();
    void ExitClick();
    void ExpandDrillDowns(bool expand);
    void PopupShowing();
    void ShowOutlineButton();
    void CloseUpToolbar();
    void ShowToolbarRow();
    // Runs a command; its failure is told in a message box and the pages
    // stay as they were.
    void Run(const std::function<void()>& command);

    bool FShowToolbar = false;
    // The toolbar's controls in their order.
    std::vector<platform::TControl*> toolbarOrder_;
    bool updatingZoom_ = false;
};

} // namespace zivurozuzidev
