#pragma once

#include "platform/widgets/controls.h"

#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

class QEventLoop;
class QTimer;
class QWidget;

// Forms and the application object. A form is a top-level window built in
// code: border style, position, window state, stay-on-top, key preview,
// modal showing with a modal result, closing through the close query, and a
// canvas that draws into a backing image the form paints, so what is drawn
// outside the paint event stays. Window messages the platform's forms use
// become Qt mechanisms: the end of a user's move or resize is a settling
// timer, posted requests are queued calls, task-bar tweaks do nothing.
namespace platform {

class TButton;
class TCanvas;
class TBitmap;
class TIcon;
class TDataModule;
class TStringList;
class PrinterSystem;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon : quint8 { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

const TTypeInfo& TypeInfoTFormBorderStyle();
const TTypeInfo& TypeInfoTFormStyle();
const TTypeInfo& TypeInfoTPosition();
const TTypeInfo& TypeInfoTWindowState();
const TTypeInfo& TypeInfoTBorderIcons();

class TCustomForm : public TScrollingWinControl {
public:
    KELVORA_CLASS(TCustomForm)
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    // Runs OnCreate; code that builds a form calls it once its handlers are set.
    void AfterConstruction();

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    quint8 BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(quint8 value);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState value);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* value);
    // The form's window is the active one.
    bool Active() const;
    TWinControl* ActiveOleControl() const;
    void SetActiveOleControl(TWinControl* value);
    bool DropTarget() const { return dropTarget_; }
    void SetDropTarget(bool value) { dropTarget_ = value; }
    const QString& HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& value) { helpFile_ = value; }
    // Gives the focus to a control of the form; the focus leaves a control
    // (or one holding it) that is removed or refuses it.
    void FocusControl(TWinControl* control);
    void DefocusControl(TWinControl* control, bool removing);
    bool SetFocusedControl(TWinControl* control);
    // Ends a mouse capture the sender (or any control) holds.
    void SendCancelMode(TControl* sender);
    // The form's client area as the window shows it, in a new bitmap.
    std::unique_ptr<TBitmap> GetFormImage();
    // Prints the form's image on one page of the default printer (of the
    // given printer system; nullptr: the installed one).
    void Print(PrinterSystem* printers = nullptr);

    // A form's caption is its window title.
    QString Caption() const override;
    void SetCaption(const QString& value) override;
    void SetVisible(bool value) override;
    void SetBounds(int left, int top, int width, int height) override;

    // Stored as it is; on a form shown modally a non-zero result ends the
    // modal loop (through the close query).
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value);
    // Shows the form modally and returns its modal result once a button
    // with a modal result, SetModalResult or Close ended it.
    int ShowModal();
    bool IsModal() const { return modalLoop_ != nullptr; }
    // Closes through the close query and OnClose; on a modal form it sets
    // the modal result mrCancel.
    void Close();
    // OnCloseQuery's answer (true without a handler).
    virtual bool CloseQuery();
    // Frees the form once the pending events are handled.
    void Release();

    // The form's canvas; what is drawn on it lands in the backing image the
    // form paints, in or outside OnPaint.
    TCanvas* Canvas() override;

    // Enter clicks the default button, Escape the cancel button; true when
    // the key was used so.
    bool DialogKey(quint16 key, const TControl& focused);

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    // The user finished moving or sizing the window.
    TNotifyEvent OnExitSizeMove;

private:
    friend class TFormWidget;
    void ApplyWindowFlags();
    void PlaceOnShow();
    void WidgetMovedOrSized();
    void CloseFromWindow();
    QImage& BackingImage();

    TBorderStyle borderStyle_ = bsSizeable;
    quint8 borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    bool keyPreview_ = false;
    bool placed_ = false;
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    QRect codeGeometry_;
    std::unique_ptr<QTimer> sizeMoveTimer_;
    QImage backing_;
    std::unique_ptr<TCanvas> canvas_;
    bool painting_ = false;
    bool dropTarget_ = false;
    QString helpFile_;
    quint64 activeOleControl_ = 0;
};

class TForm : public TCustomForm {
public:
    KELVORA_CLASS(TForm)
    using TCustomForm::TCustomForm;
};

// The screen object scripts know as "Screen": the forms and data modules
// alive, the active form and control, the cursor, the installed fonts and
// the primary screen's size. Devices are 96 pixels per inch here.
class TScreen : public TComponent {
public:
    KELVORA_CLASS(TScreen)
    explicit TScreen(TComponent* owner);
    ~TScreen() override;

    // In the order they were made; indices out of range raise EListError.
    int CustomFormCount() const;
    TCustomForm* CustomForms(int index) const;
    int FormCount() const;
    TForm* Forms(int index) const;
    int DataModuleCount() const;
    TDataModule* DataModules(int index) const;
    TCustomForm* ActiveCustomForm() const;
    TForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    int Cursor() const;
    void SetCursor(int value);
    // The families of the installed fonts, sorted.
    TStringList* Fonts() const;
    TFont* IconFont() const { return iconFont_.get(); }
    void SetIconFont(TFont* value);
    int Width() const;
    int Height() const;
    int PixelsPerInch() const { return 96; }

private:
    std::unique_ptr<TFont> iconFont_;
    mutable std::unique_ptr<TStringList> fonts_;
};

// The process's screen object, made on first use.
TScreen& Screen();

// The outermost form of a control; EInvalidOperation "Control '%s' has no
// parent window" when it stands on none.
TCustomForm& ValidParentForm(TControl* control);

// Disables every shown top-level window but the active one; the list of
// those it disabled, which EnableTaskWindows enables again (the windows
// that are gone meanwhile are left out).
class TTaskWindowList {
public:
    explicit TTaskWindowList(std::vector<QWidget*> widgets = {});
    ~TTaskWindowList();
    TTaskWindowList(TTaskWindowList&&) noexcept;
    TTaskWindowList& operator=(TTaskWindowList&&) noexcept;

private:
    friend void EnableTaskWindows(const TTaskWindowList& list);
    struct Windows;
    std::unique_ptr<Windows> windows_;
};
TTaskWindowList DisableTaskWindows();
void EnableTaskWindows(const TTaskWindowList& list);

// The application object scripts know as "Application".
class TApplication : public TComponent {
public:
    KELVORA_CLASS(TApplication)
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Minimize();
    void Restore();
    void ProcessMessages();
    // Ends every event loop at once: for the program's own end only.
    void Terminate();
    // The end a script may ask for: the terminate flag is set at once (long
    // loops stop at their next check) and the main window closes the way a
    // user closes it, once no modal window (a report's preview or dialog)
    // is running any more; nothing ends a loop that is running.
    void RequestTerminate();
    // The window whose closing ends the program; the program sets it.
    void SetMainWindow(QWidget* window);
    // Makes a form of a form class, owned by this object; the first one
    // made this way is MainForm.
    TCustomForm* CreateForm(const TClassInfo& formClass);
    TCustomForm* MainForm() const;
    // A window of the program is active.
    bool Active() const;
    void BringToFront();
    // Hides a hint that shows.
    void CancelHint();

    const QString& HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& value) { helpFile_ = value; }
    const QString& Hint() const { return hint_; }
    void SetHint(const QString& value) { hint_ = value; }
    int HintColor() const { return hintColor_; }
    void SetHintColor(int value) { hintColor_ = value; }
    int HintPause() const { return hintPause_; }
    void SetHintPause(int value) { hintPause_ = value; }
    int HintShortPause() const { return hintShortPause_; }
    void SetHintShortPause(int value) { hintShortPause_ = value; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int value) { hintHidePause_ = value; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool value) { showMainForm_ = value; }
    bool UpdateFormatSettings() const { return updateFormatSettings_; }
    void SetUpdateFormatSettings(bool value) { updateFormatSettings_ = value; }
    bool UpdateMetricSettings() const { return updateMetricSettings_; }
    void SetUpdateMetricSettings(bool value) { updateMetricSettings_ = value; }
    TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* value);

    TExceptionEvent OnException;
    TIdleEvent OnIdle;
    TShowHintEvent OnShowHint;
    // Shows the exception being handled (called inside a catch block) in an
    // error box, or hands it to OnException; an EAbort passes silently, as
    // the platform's does.
    void HandleException(TObject* sender);
    void ShowException(const std::exception& e);
    QString ExeName() const;
    const QString& Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }

private:
    void Idle();
    QString title_;
    QString helpFile_;
    QString hint_;
    int hintColor_ = clInfoBk;
    int hintPause_ = 500;
    int hintShortPause_ = 50;
    int hintHidePause_ = 2500;
    bool showHint_ = true;
    bool showMainForm_ = true;
    bool updateFormatSettings_ = true;
    bool updateMetricSettings_ = true;
    std::unique_ptr<TIcon> icon_;
    QPointer<QWidget> mainWindow_;
    quint64 mainForm_ = 0;
    bool terminateQueued_ = false;
    bool idling_ = false;
};

// The process's application object, made on first use.
TApplication& Application();

} // namespace platform
