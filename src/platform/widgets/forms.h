#pragma once

#include "platform/widgets/controls.h"

#include <QImage>
#include <memory>

class QEventLoop;
class QTimer;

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
};

class TForm : public TCustomForm {
public:
    KELVORA_CLASS(TForm)
    using TCustomForm::TCustomForm;
};

// The application object scripts know as "Application".
class TApplication : public TComponent {
public:
    KELVORA_CLASS(TApplication)
    explicit TApplication(TComponent* owner);

    void Minimize();
    void Restore();
    void ProcessMessages();
    void Terminate();
    // Shows the exception being handled (called inside a catch block) in an
    // error box; an EAbort passes silently, as the platform's does.
    void HandleException(TObject* sender);
    void ShowException(const std::exception& e);
    QString ExeName() const;
    const QString& Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }

private:
    QString title_;
};

// The process's application object, made on first use.
TApplication& Application();

} // namespace platform
