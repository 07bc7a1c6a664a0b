#pragma once

#include "platform/graphics/colors.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/forms.h"
#include "vizadivive/model/components/component.h"

#include <memory>

// The base of every dialog-page control: it owns one platform control,
// forwards its properties to it, places it under the right parent window,
// paints it onto any canvas and turns its events into calls of the script
// procedures named in its event properties. The concrete controls only
// create their platform control and hand it to AttachControl.
namespace vizadivive {

const platform::TTypeInfo& TypeInfoTfrxKeyEvent();
const platform::TTypeInfo& TypeInfoTfrxKeyPressEvent();
const platform::TTypeInfo& TypeInfoTfrxMouseEvent();
const platform::TTypeInfo& TypeInfoTfrxMouseMoveEvent();

class TfrxDialogControl : public TfrxReportComponent {
public:
    KELVORA_CLASS(TfrxDialogControl)
    explicit TfrxDialogControl(platform::TComponent* owner);
    ~TfrxDialogControl() override;

    platform::TControl* Control() const { return control_.get(); }
    // Takes the control over, routes its events to the script bridges and
    // gives it its platform parent.
    void AttachControl(std::unique_ptr<platform::TControl> control);

    // Forwarded to the control; the defaults stand while there is none.
    QString Caption() const;
    void SetCaption(const QString& value);
    platform::TColor Color() const;
    void SetColor(platform::TColor value);
    bool Enabled() const;
    void SetEnabled(bool value);
    QString Hint() const;
    void SetHint(const QString& value);
    bool ShowHint() const;
    void SetShowHint(bool value);
    // A control without a tab stop (a label) answers true and ignores writes.
    bool TabStop() const;
    void SetTabStop(bool value);

    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetHeight(double value) override;
    void SetVisible(bool value) override;
    void SetParentFont(bool value) override;
    // The control goes under the new parent's window: a panel's or group
    // box's control, a dialog page's form, else the hidden host form.
    void SetParent(TfrxComponent* value) override;
    // The caption follows a rename while it equals the name, except while
    // a template loads.
    void SetName(const QString& value) override;
    platform::TWinControl* DialogParentControl() const override;

    // The control's own picture at the object's place, without scale or
    // offset: dialog pages are drawn at their natural size.
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;

    QString OnClick;
    QString OnDblClick;
    QString OnEnter;
    QString OnExit;
    QString OnKeyDown;
    QString OnKeyUp;
    QString OnKeyPress;
    QString OnMouseDown;
    QString OnMouseUp;
    QString OnMouseMove;
    platform::TNotifyEvent OnActivate;

protected:
    void DoFontChange() override;

private:
    // The control's published property of that name, or none.
    const platform::TPropInfo* ControlProperty(const char* name) const;
    void NameWidget();
    void Notify(const QString& procName);
    void KeyEvent(const QString& procName, quint16& key, platform::TShiftState shift);
    void KeyPress(QChar& key);
    void MouseEvent(const QString& procName, platform::TMouseButton button, platform::TShiftState shift, int x, int y);
    void MouseMove(platform::TShiftState shift, int x, int y);

    std::unique_ptr<platform::TControl> control_;
};

// The hidden form of the process that hosts dialog controls without a
// dialog page. Its two requests make and free a control's native window on
// the GUI thread; a caller on another thread waits until they are done.
class TParentForm : public platform::TForm {
public:
    KELVORA_CLASS(TParentForm)
    explicit TParentForm(platform::TComponent* owner);

    void CreateControlWindow(platform::TControl& control);
    void DestroyControlWindow(platform::TControl& control);
};

// The host form, created on first use.
TParentForm& frxDialogHostForm();
// Whether the host form exists now.
bool frxDialogHostFormExists();
// Takes every control off the host form.
void frxDetachParentFormControls();
// Detaches the controls and frees the host form (model shut-down).
void frxFreeDialogHostForm();

} // namespace vizadivive
