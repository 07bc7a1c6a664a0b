#pragma once

#include "vizadivive/engine/preview.h"
#include "vizadivive/model/interfaces/report_windows.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;

// The window a report shows its prepared pages in: a toolbar of commands,
// the preview control and a status bar.
namespace vizadivive {

class TfrxCustomExportFilter;

class TfrxPreviewForm : public QMainWindow, public TfrxPreviewWindow {
public:
    explicit TfrxPreviewForm(QWidget* parent = nullptr);
    ~TfrxPreviewForm() override;

    // TfrxPreviewWindow
    TfrxCustomPreview* PreviewControl() override { return FPreview; }
    QWidget* Widget() override { return this; }
    void Init() override;
    void UseDesignedPosition() override;
    void ShowModal() override;
    void ShowModeless(bool ownTaskbarButton) override;
    void ShowStatus(const QString& text, bool isHint) override { SetMessageText(text, isHint); }

    void SetMessageText(const QString& text, bool isHint);
    TfrxReport* Report() const;
    TfrxPreview* Preview() const { return FPreview; }
    void SwitchToFullScreen();
    bool FullScreen() const { return FFullScreen; }
    // The buttons' enabled states after a build started or ended.
    void UpdateControls();

    QToolBar* ToolBar;
    QToolButton* PrintB;
    QToolButton* OpenB;
    QToolButton* SaveB;
    QToolButton* PdfB;
    QToolButton* FindB;
    QToolButton* ZoomPlusB;
    QWidget* Sep3;
    TfrxComboBox* ZoomCB;
    QToolButton* ZoomMinusB;
    QToolButton* FullScreenBtn;
    QToolButton* OutlineB;
    QToolButton* ThumbB;
    QToolButton* PageSettingsB;
    QToolButton* DesignerB;
    QToolButton* FirstB;
    QToolButton* PriorB;
    QWidget* Sep4;
    QLineEdit* PageE;
    QLabel* OfNL;
    QToolButton* NextB;
    QToolButton* LastB;
    QWidget* frTBPanel1;
    QPushButton* CancelB;
    QAction* Sep1;
    QAction* Sep2;
    QAction* Sep5;
    QStatusBar* StatusBar;
    QLabel* StatusPanels[3];
    QMenu* ExportPopup;
    QMenu* HiddenMenu;
    QAction* Showtemplate1;
    QMenu* RightMenu;
    QAction* CollapseMI;
    QAction* ExpandMI;
    QAction* N1;

    // Whether a control sits visibly on the toolbar.
    bool ShownOnToolBar(QWidget* control) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A right-button release on DesignerB opens HiddenMenu.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* AddButton(const char* name, int image, int caption, int hint);
    void SetShown(QWidget* control, bool shown);
    void UpdatePageInfo(int pageNo);
    void UpdateZoomText();
    void ZoomCBClick();
    void PageEClick();
    void CancelBClick();
    void SetDrillDown(bool expanded);
    void FillRightMenu();

    bool FFreeOnClose = false;
    TfrxPreview* FPreview;
    Qt::WindowFlags FOldBS;
    Qt::WindowStates FOldState;
    bool FFullScreen = false;
    bool applyingZoom_ = false;
    TfrxCustomExportFilter* FPDFExport = nullptr;
    // Closing ends the modal loop.
    std::function<void()> closed_;
    // The window was asked to close while a build ran: the build is
    // cancelled, and the window closes once it has stopped.
    bool closeWhenStopped_ = false;
    // The toolbar's action for each of its widgets, which decides visibility.
    QHash<QWidget*, QAction*> actions_;
    // Context-menu items that follow their buttons' enabled state.
    QHash<QToolButton*, QAction*> menuItems_;
};

} // namespace vizadivive
