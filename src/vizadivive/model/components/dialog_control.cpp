/*
 * Links a report object and the platform control it owns in both directions. Property writes go
 * down to the control, by direct calls or through its published properties looked up by name;
 * events come back through lambdas set in AttachControl, are packed into parameter arrays and go
 * to the report with the name of a script procedure. Until AttachControl has run, getters that
 * need the control answer defaults. A control whose parent object offers no window sits on one
 * hidden form, shared by the process and made on first use on the GUI thread.
 */
#include "vizadivive/model/components/dialog_control.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/interfaces/report_base.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

namespace vizadivive {

using platform::TPropBuilder;
using platform::Variant;

// An event property holds the name of a script procedure, so its type is a string type with a name
// of its own; the next three functions do the same for the other event signatures.
const platform::TTypeInfo& TypeInfoTfrxKeyEvent()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::String(QStringLiteral("TfrxKeyEvent"));
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxKeyPressEvent()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::String(QStringLiteral("TfrxKeyPressEvent"));
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxMouseEvent()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::String(QStringLiteral("TfrxMouseEvent"));
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxMouseMoveEvent()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::String(QStringLiteral("TfrxMouseMoveEvent"));
    return t;
}

namespace {

// The field is a template argument, so each event gets its own getter without captures, and
// EventProperty can pass it on as a plain function address.
template <QString TfrxDialogControl::*Member>
QString EventName(const TfrxDialogControl& c)
{
    return c.*Member;
}

template <QString TfrxDialogControl::*Member>
void SetEventName(TfrxDialogControl& c, const QString& value)
{
    c.*Member = value;
}

template <QString TfrxDialogControl::*Member>
platform::TPropInfo EventProperty(const char* name, const platform::TTypeInfo& type)
{
    return TPropBuilder<TfrxDialogControl>::String(QString::fromLatin1(name), &EventName<Member>, &SetEventName<Member>,
                                                   type);
}

} // namespace

const platform::TClassInfo& TfrxDialogControl::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDialogControl>;
    using C = TfrxDialogControl;
    // The defaults for Enabled and TabStop agree with what their getters answer without a control;
    // keep the two in step. OnActivate is not published: it holds a callback, not a procedure
    // name.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxDialogControl"), TfrxReportComponent::StaticClassInfo(),
                                    {
                                        P::Float("Left", &C::Left, &C::SetLeft),
                                        P::Float("Top", &C::Top, &C::SetTop),
                                        P::Float("Width", &C::Width, &C::SetWidth),
                                        P::Float("Height", &C::Height, &C::SetHeight),
                                        P::Object("Font", &C::Font, &C::SetFont),
                                        P::Bool("ParentFont", &C::ParentFont, &C::SetParentFont).Default(true),
                                        P::Bool("Visible", &C::Visible, &C::SetVisible).Default(true),
                                        P::Integer("GroupIndex", &C::GroupIndex, &C::SetGroupIndex).Default(0),
                                        P::String("Caption", &C::Caption, &C::SetCaption, platform::TypeInfoTCaption()),
                                        P::Ordinal("Color", platform::TypeInfoTColor(), &C::Color, &C::SetColor),
                                        P::Bool("Enabled", &C::Enabled, &C::SetEnabled).Default(true),
                                        P::String("Hint", &C::Hint, &C::SetHint),
                                        P::Bool("ShowHint", &C::ShowHint, &C::SetShowHint),
                                        P::Bool("TabStop", &C::TabStop, &C::SetTabStop).Default(true),
                                        EventProperty<&C::OnClick>("OnClick", TypeInfoTfrxNotifyEvent()),
                                        EventProperty<&C::OnDblClick>("OnDblClick", TypeInfoTfrxNotifyEvent()),
                                        EventProperty<&C::OnEnter>("OnEnter", TypeInfoTfrxNotifyEvent()),
                                        EventProperty<&C::OnExit>("OnExit", TypeInfoTfrxNotifyEvent()),
                                        EventProperty<&C::OnKeyDown>("OnKeyDown", TypeInfoTfrxKeyEvent()),
                                        EventProperty<&C::OnKeyPress>("OnKeyPress", TypeInfoTfrxKeyPressEvent()),
                                        EventProperty<&C::OnKeyUp>("OnKeyUp", TypeInfoTfrxKeyEvent()),
                                        EventProperty<&C::OnMouseDown>("OnMouseDown", TypeInfoTfrxMouseEvent()),
                                        EventProperty<&C::OnMouseMove>("OnMouseMove", TypeInfoTfrxMouseMoveEvent()),
                                        EventProperty<&C::OnMouseUp>("OnMouseUp", TypeInfoTfrxMouseEvent()),
                                    });
    return info;
}

TfrxDialogControl::TfrxDialogControl(platform::TComponent* owner) : TfrxReportComponent(owner) {}

TfrxDialogControl::~TfrxDialogControl() = default;

void TfrxDialogControl::AttachControl(std::unique_ptr<platform::TControl> control)
{
    // The control must not be null, as it is dereferenced at once; one attached earlier is
    // destroyed by this assignment. The handlers below capture this, and control_ is the last
    // member declared, so it is destroyed before the name strings they read.
    control_ = std::move(control);
    platform::TControl& c = *control_;
    // The procedure name is read when the event fires, so a name set after attaching still takes
    // effect.
    c.OnClick = [this](platform::TObject*) { Notify(OnClick); };
    c.OnDblClick = [this](platform::TObject*) { Notify(OnDblClick); };
    c.OnMouseDown = [this](platform::TObject*, platform::TMouseButton button, platform::TShiftState shift, int x,
                           int y) { MouseEvent(OnMouseDown, button, shift, x, y); };
    c.OnMouseUp = [this](platform::TObject*, platform::TMouseButton button, platform::TShiftState shift, int x, int y) {
        MouseEvent(OnMouseUp, button, shift, x, y);
    };
    c.OnMouseMove = [this](platform::TObject*, platform::TShiftState shift, int x, int y) { MouseMove(shift, x, y); };
    // Only a windowed control can take the focus, so the others have no enter, exit or key events
    // to route.
    if (auto* windowed = dynamic_cast<platform::TWinControl*>(&c)) {
        windowed->OnEnter = [this](platform::TObject*) { Notify(OnEnter); };
        windowed->OnExit = [this](platform::TObject*) { Notify(OnExit); };
        windowed->OnKeyDown = [this](platform::TObject*, quint16& key, platform::TShiftState shift) {
            KeyEvent(OnKeyDown, key, shift);
        };
        windowed->OnKeyUp = [this](platform::TObject*, quint16& key, platform::TShiftState shift) {
            KeyEvent(OnKeyUp, key, shift);
        };
        windowed->OnKeyPress = [this](platform::TObject*, QChar& key) { KeyPress(key); };
    }
    NameWidget();
    // An earlier SetParent call could not place a control that did not exist yet, so the present
    // parent is applied again.
    SetParent(Parent());
}

// Called on attaching and on renaming, so the widget gets the name whichever comes first; without
// a control or widget it does nothing.
void TfrxDialogControl::NameWidget()
{
    // Tests and scripts find a dialog's controls by the objects' names.
    if (QWidget* widget = control_ ? control_->Widget() : nullptr)
        widget->setObjectName(Name());
}

// A result other than null implies that there is a control, which is why the callers test the
// property and then dereference control_.
const platform::TPropInfo* TfrxDialogControl::ControlProperty(const char* name) const
{
    return control_ ? control_->ClassInfo().FindProperty(QString::fromLatin1(name)) : nullptr;
}

QString TfrxDialogControl::Caption() const
{
    // Edits publish their text as "Text": the caption is the control's text.
    return control_ ? control_->Caption() : QString();
}

void TfrxDialogControl::SetCaption(const QString& value)
{
    // Without a control the text is dropped: nothing here keeps it for a later AttachControl. The
    // setters that go through ControlProperty behave the same way.
    if (control_)
        control_->SetCaption(value);
}

platform::TColor TfrxDialogControl::Color() const
{
    // A control that publishes no such property is treated like a missing one: the getter answers
    // the fallback and the setter does nothing.
    const platform::TPropInfo* p = ControlProperty("Color");
    return p ? platform::TColor(p->GetOrd(*control_)) : platform::clBtnFace;
}

void TfrxDialogControl::SetColor(platform::TColor value)
{
    if (const platform::TPropInfo* p = ControlProperty("Color"))
        p->SetOrd(*control_, value);
}

bool TfrxDialogControl::Enabled() const
{
    const platform::TPropInfo* p = ControlProperty("Enabled");
    // Booleans travel as ordinals, and a nonzero value reads as true.
    return p ? p->GetOrd(*control_) != 0 : true;
}

void TfrxDialogControl::SetEnabled(bool value)
{
    if (const platform::TPropInfo* p = ControlProperty("Enabled"))
        p->SetOrd(*control_, value);
}

QString TfrxDialogControl::Hint() const
{
    const platform::TPropInfo* p = ControlProperty("Hint");
    return p ? p->GetStr(*control_) : QString();
}

void TfrxDialogControl::SetHint(const QString& value)
{
    if (const platform::TPropInfo* p = ControlProperty("Hint"))
        p->SetStr(*control_, value);
}

bool TfrxDialogControl::ShowHint() const
{
    const platform::TPropInfo* p = ControlProperty("ShowHint");
    return p ? p->GetOrd(*control_) != 0 : false;
}

void TfrxDialogControl::SetShowHint(bool value)
{
    if (const platform::TPropInfo* p = ControlProperty("ShowHint"))
        p->SetOrd(*control_, value);
}

bool TfrxDialogControl::TabStop() const
{
    const platform::TPropInfo* p = ControlProperty("TabStop");
    return p ? p->GetOrd(*control_) != 0 : true;
}

void TfrxDialogControl::SetTabStop(bool value)
{
    if (const platform::TPropInfo* p = ControlProperty("TabStop"))
        p->SetOrd(*control_, value);
}

// The base takes the value first and the control gets what Left() then answers, so an adjustment
// made by the base reaches it too. The control works in whole pixels: a left of 10.6 becomes 11.
// The setters for top, width and height follow the same pattern.
void TfrxDialogControl::SetLeft(double value)
{
    TfrxReportComponent::SetLeft(value);
    if (control_)
        control_->SetLeft(int(platform::Round(Left())));
}

void TfrxDialogControl::SetTop(double value)
{
    TfrxReportComponent::SetTop(value);
    if (control_)
        control_->SetTop(int(platform::Round(Top())));
}

void TfrxDialogControl::SetWidth(double value)
{
    TfrxReportComponent::SetWidth(value);
    if (control_)
        control_->SetWidth(int(platform::Round(Width())));
}

void TfrxDialogControl::SetHeight(double value)
{
    TfrxReportComponent::SetHeight(value);
    if (control_)
        control_->SetHeight(int(platform::Round(Height())));
}

void TfrxDialogControl::SetVisible(bool value)
{
    TfrxReportComponent::SetVisible(value);
    if (control_)
        control_->SetVisible(value);
}

void TfrxDialogControl::SetParentFont(bool value)
{
    TfrxReportComponent::SetParentFont(value);
    if (control_)
        control_->SetParentFont(value);
}

// The object's font overwrites the control's at each change, so a font set directly on the control
// lasts only until the next one.
void TfrxDialogControl::DoFontChange()
{
    TfrxReportComponent::DoFontChange();
    if (control_)
        control_->SetFont(Font());
}

void TfrxDialogControl::SetParent(TfrxComponent* value)
{
    TfrxReportComponent::SetParent(value);
    if (!control_)
        return;
    // The new parent is asked for a window. A null parent, or one that offers none, leads to the
    // host form, and that call creates the form if it does not exist yet.
    platform::TWinControl* host = value ? value->DialogParentControl() : nullptr;
    control_->SetParent(host ? host : &frxDialogHostForm());
}

platform::TWinControl* TfrxDialogControl::DialogParentControl() const
{
    // The cast gives null both without a control and for one that has no window and so cannot hold
    // children; a child object's control then goes to the host form.
    return dynamic_cast<platform::TWinControl*>(control_.get());
}

void TfrxDialogControl::SetName(const QString& value)
{
    // This has to be decided before the base renames the object, while Name() is still the old
    // name. With both name and caption "Button1", a rename to "Ok" changes the caption too; a
    // caption of "Close" would stay.
    const bool follow = control_ && (control_->ControlStyle() & platform::csSetCaption) != 0
        && control_->Caption() == Name() && !IsLoading();
    TfrxReportComponent::SetName(value);
    NameWidget();
    if (follow)
        control_->SetCaption(value);
}

void TfrxDialogControl::Draw(platform::TCanvas* canvas, double, double, double, double)
{
    if (!control_)
        return;
    // The control paints into a bitmap of its own first, so the canvas is locked for the copy
    // alone. The absolute position is used because a control inside a panel stores its place
    // relative to that panel.
    platform::TBitmap bitmap;
    control_->PaintTo(bitmap);
    canvas->Lock();
    canvas->Draw(int(platform::Round(AbsLeft())), int(platform::Round(AbsTop())), &bitmap);
    canvas->Unlock();
}

// An empty name is passed on to the report as well, unlike in KeyEvent and KeyPress, which return
// early on one.
void TfrxDialogControl::Notify(const QString& procName)
{
    if (TfrxReportBase* report = frxReportOf(this))
        report->DoNotifyEvent(this, procName, true);
}

void TfrxDialogControl::KeyEvent(const QString& procName, quint16& key, platform::TShiftState shift)
{
    TfrxReportBase* report = frxReportOf(this);
    if (report == nullptr || procName.isEmpty())
        return;
    Variant params = platform::VarArrayOf(
        {Variant::FromObject(this), Variant::FromWord(key), Variant::FromByte(frxShiftStateToByte(shift))});
    report->DoParamEvent(procName, params, true);
    // The script may change the key through its parameter: element 0 is the sender and element 1
    // the key, read back here into the caller's variable. A key set to 0 counts as handled.
    key = quint16(platform::VarArrayGet(params, {1}).AsInteger());
}

void TfrxDialogControl::KeyPress(QChar& key)
{
    TfrxReportBase* report = frxReportOf(this);
    if (report == nullptr || OnKeyPress.isEmpty())
        return;
    Variant params = platform::VarArrayOf({Variant::FromObject(this), Variant(QString(key))});
    report->DoParamEvent(OnKeyPress, params, true);
    // An emptied key swallows the key press.
    const QString text = platform::VarToStr(platform::VarArrayGet(params, {1}));
    // Of a longer text only the first character counts: "ab" gives "a".
    key = text.isEmpty() ? QChar(0) : text[0];
}

void TfrxDialogControl::MouseEvent(const QString& procName, platform::TMouseButton button, platform::TShiftState shift,
                                   int x, int y)
{
    TfrxReportBase* report = frxReportOf(this);
    if (report == nullptr)
        return;
    // The order sender, button, shift, x, y is what the script procedure receives as its
    // parameters. Nothing is read back, so changes the script makes to them have no effect.
    Variant params = platform::VarArrayOf({Variant::FromObject(this), Variant::FromByte(quint8(button)),
                                           Variant::FromByte(frxShiftStateToByte(shift)), Variant(x), Variant(y)});
    report->DoParamEvent(procName, params, true);
}

void TfrxDialogControl::MouseMove(platform::TShiftState shift, int x, int y)
{
    TfrxReportBase* report = frxReportOf(this);
    if (report == nullptr)
        return;
    const QString hint = Hint();
    // The hint goes to the report's progress message even when no OnMouseMove procedure is named.
    // In a hint of two parts the text after the first bar is used: "Save|Saves the file" shows
    // "Saves the file".
    if (!hint.isEmpty() && ShowHint()) {
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        report->SetProgressMessage(bar < 0 ? hint : hint.mid(bar + 1), true);
    }
    Variant params = platform::VarArrayOf(
        {Variant::FromObject(this), Variant::FromByte(frxShiftStateToByte(shift)), Variant(x), Variant(y)});
    report->DoParamEvent(OnMouseMove, params, true);
}

// --- the host form ---

const platform::TClassInfo& TParentForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TParentForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TParentForm::TParentForm(platform::TComponent* owner) : platform::TForm(owner)
{
    // The native window is made at once, so the constructor has to run on the GUI thread;
    // frxDialogHostForm sees to that.
    CreateWindowHandle();
}

namespace {

// Runs work on the GUI thread; a caller on another thread waits for it.
void OnGuiThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // On the GUI thread the work must be called directly: a blocking queued call to the caller's
    // own thread would deadlock. From another thread the GUI thread has to be processing events,
    // or the caller waits on.
    if (app == nullptr || QThread::currentThread() == app->thread())
        work();
    else
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

// One slot for the whole process, empty before the form is first made and again after it has been
// freed.
std::unique_ptr<TParentForm>& HostForm()
{
    static std::unique_ptr<TParentForm> form;
    return form;
}

} // namespace

void TParentForm::CreateControlWindow(platform::TControl& control)
{
    // Capturing by reference is enough, since OnGuiThread returns only when the work is done.
    OnGuiThread([&control] { control.CreateWindowHandle(); });
}

void TParentForm::DestroyControlWindow(platform::TControl& control)
{
    OnGuiThread([&control] { control.DestroyWindowHandle(); });
}

TParentForm& frxDialogHostForm()
{
    auto& form = HostForm();
    // Windows belong to the GUI thread, so the form is made there.
    if (!form)
        OnGuiThread([&form] {
            // Checked again because two threads may both have found no form; their queued work
            // runs one after the other, and the second must keep the form made by the first.
            if (!form) {
                form = std::make_unique<TParentForm>(nullptr);
                // The form goes with the application: left to the statics
                // freed at exit, it outlived the list of live forms it
                // takes itself out of, and the application its window
                // belongs to.
                qAddPostRoutine([] { HostForm().reset(); });
            }
        });
    return *form;
}

bool frxDialogHostFormExists()
{
    return HostForm() != nullptr;
}

void frxDetachParentFormControls()
{
    auto& form = HostForm();
    if (!form)
        return;
    // SetParent takes the control off the list, so index 0 is a different control each time;
    // counting upwards would skip some. This is the platform control's own SetParent: the one of
    // TfrxDialogControl would put it back on the host form.
    while (form->ControlCount() > 0)
        form->Controls(0)->SetParent(nullptr);
}

void frxFreeDialogHostForm()
{
    // The controls belong to their report objects, so they leave the form before it is destroyed.
    // A later frxDialogHostForm call makes a new form, and resetting an empty slot at application
    // exit does nothing.
    frxDetachParentFormControls();
    HostForm().reset();
}

} // namespace vizadivive
