/*
 * Wraps platform widgets such as labels, edits, buttons, lists and a date picker as objects that
 * can be placed on a report dialog. Each concrete wrapper creates its widget in the constructor
 * and hands it to the base class through AttachControl. The class tables publish widget properties
 * through forwarding accessors that work on the attached widget, so those values have no second
 * copy in the wrapper. Change events go the other way: the widget calls a handler, which asks the
 * report to run the script procedure named in the wrapper's OnChange string.
 * frxRegisterDialogControls enters the concrete classes in the object collection, building their
 * property tables as it does so.
 */
#include "vizadivive/engine/dialog_controls.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/graphic.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/resources.h"

namespace vizadivive {

using platform::TClassInfo;
using platform::TPropInfo;
using platform::TTypeKind;

namespace {

using P = platform::TPropBuilder<TfrxDialogControl>;

// A published property of the dialog control that is the platform control's
// property of that name: same type, same default, every read and write goes
// to the control.
template <class Control>
TPropInfo Forwarded(const char* name)
{
    // The lookup runs once, when the property table is built. The accessors below capture the
    // resulting pointer by value, so the widget's own class info must live at least as long as
    // this table. The name has to match a property that FindProperty knows for Control.
    const TPropInfo* target = Control::StaticClassInfo().FindProperty(QString::fromLatin1(name));
    Q_ASSERT(target != nullptr);
    const QString propName = QString::fromLatin1(name);
    // The widget property's kind decides which accessor type is used: double, QString or qint64.
    // Whatever is neither float nor string is treated as an ordinal, so an object property must go
    // through ForwardedObject instead; here it would be read as a number.
    switch (target->Kind()) {
    case TTypeKind::tkFloat:
        // The accessors dereference Control() without a check, so a wrapper must have attached its
        // widget before any of its published properties is read or written. The same holds for the
        // string, ordinal and object accessors below.
        return P::Float(
            propName, [target](const TfrxDialogControl& c) { return target->GetFloat(*c.Control()); },
            [target](TfrxDialogControl& c, double v) { target->SetFloat(*c.Control(), v); }, target->PropType());
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
        return P::String(
            propName, [target](const TfrxDialogControl& c) { return target->GetStr(*c.Control()); },
            [target](TfrxDialogControl& c, const QString& v) { target->SetStr(*c.Control(), v); }, target->PropType());
    default: {
        TPropInfo p = P::Ordinal(
            propName, target->PropType(), [target](const TfrxDialogControl& c) { return target->GetOrd(*c.Control()); },
            [target](TfrxDialogControl& c, qint64 v) { target->SetOrd(*c.Control(), v); });
        // A default value is copied just for ordinals, and just when the widget property declares
        // one. Otherwise the property is returned with no default, rather than with an invented
        // zero. The float and string branches pass none on.
        if (target->HasDefault())
            return std::move(p).Default(target->DefaultValue());
        return p;
    }
    }
}

// The same for an object property (items, lines, picture, glyph): the
// control's own object, assigned into on writes.
template <class Control, class Value>
TPropInfo ForwardedObject(const char* name)
{
    // Looks the property up once, as Forwarded does, and shares its rule that the found pointer
    // must outlive the accessors that capture it.
    const TPropInfo* target = Control::StaticClassInfo().FindProperty(QString::fromLatin1(name));
    // GetObject and SetObject make sense just for class-typed properties, so the kind is part of
    // the precondition and not merely the name.
    Q_ASSERT(target != nullptr && target->Kind() == TTypeKind::tkClass);
    // The getter casts the widget's object to Value, so the second template argument must be a
    // type the property really holds, such as TStrings for Items or TPicture for Picture. The
    // object belongs to the widget; the wrapper stores no pointer to it.
    return P::Object(
        QString::fromLatin1(name),
        [target](const TfrxDialogControl& c) { return platform::DownCast<Value>(target->GetObject(*c.Control())); },
        [target](TfrxDialogControl& c, Value* v) { target->SetObject(*c.Control(), v); });
}

// Publishes an event as a string property holding a script procedure name. The value stays in the
// wrapper and is not forwarded to the widget. Because the member pointer is a template argument,
// the accessors need no captures.
template <QString TfrxCustomEditControl::*Member>
TPropInfo EditEvent(const char* name)
{
    using E = platform::TPropBuilder<TfrxCustomEditControl>;
    // The notify-event type info is what marks this string as an event instead of ordinary text.
    return E::String(
        QString::fromLatin1(name), [](const TfrxCustomEditControl& c) { return c.*Member; },
        [](TfrxCustomEditControl& c, const QString& v) { c.*Member = v; }, TypeInfoTfrxNotifyEvent());
}

// Does the same as EditEvent for classes that do not derive from TfrxCustomEditControl. T must
// have an OnChange member that can be read and assigned as a QString; the combo box and the date
// edit use it.
template <class T>
TPropInfo OnChangeEvent()
{
    using E = platform::TPropBuilder<T>;
    return E::String(
        QStringLiteral("OnChange"), [](const T& c) { return c.OnChange; },
        [](T& c, const QString& v) { c.OnChange = v; }, TypeInfoTfrxNotifyEvent());
}

// The base name of new objects: the class name without "Tfrx" and "Control".
QString ControlBaseName(const QString& className)
{
    // Both removals are case-sensitive and act on every occurrence, not just at the ends.
    // "TfrxCheckListBoxControl" first becomes "CheckListBoxControl" and then "CheckListBox".
    QString name = className;
    name.remove(QStringLiteral("Tfrx"));
    name.remove(QStringLiteral("Control"));
    return name;
}

// Runs the script procedure a change notification names, also outside a
// report run.
void NotifyChange(TfrxDialogControl* control, const QString& procName)
{
    // A control that belongs to no report is normal here, for instance while it is being built,
    // and the notification is then dropped. The procedure name is passed on unchecked, even when
    // it is empty.
    if (TfrxReportBase* report = frxReportOf(control))
        report->DoNotifyEvent(control, procName, true);
}

// Fetches a display text by its resource key. Nothing is cached here, so each call asks the
// resources again.
QString UserText(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

} // namespace

// --- label -----------------------------------------------------------------

const TClassInfo& TfrxLabelControl::StaticClassInfo()
{
    // The table is a function-local static: it is built on the first call, with thread-safe
    // initialisation, and the returned reference stays valid afterwards. The parent's
    // StaticClassInfo is called while the arguments are evaluated, so the parent's table exists
    // first. The other classes follow the same pattern.
    static const TClassInfo info = TClassInfo::Component<TfrxLabelControl>(QStringLiteral("TfrxLabelControl"),
                                                                           TfrxDialogControl::StaticClassInfo(),
                                                                           {
                                                                               Forwarded<platform::TLabel>("Alignment"),
                                                                               Forwarded<platform::TLabel>("AutoSize"),
                                                                               Forwarded<platform::TLabel>("WordWrap"),
                                                                           });
    return info;
}

// Unlike the other concrete controls, the label sets no size of its own here. UpdateSize settles
// it later, from whichever side is in charge.
TfrxLabelControl::TfrxLabelControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    // The widget travels as a unique_ptr, so ownership passes to the wrapper's base class.
    AttachControl(std::make_unique<platform::TLabel>(nullptr));
}

QString TfrxLabelControl::GetDescription() const
{
    // Resource keys are spelled out in each class because they do not follow the class names:
    // compare obMemoC, obMEdit and obChLB. They cannot be produced by ControlBaseName.
    return UserText("obLabel");
}

// Brings the wrapper and its label to the same size. The AutoSize flag chooses the direction: the
// label dictates when it sizes itself, the wrapper dictates otherwise.
void TfrxLabelControl::UpdateSize()
{
    platform::TLabel* label = Label();
    if (label->AutoSize()) {
        // The widget has already measured its text, so its size is copied into the object: a label
        // 34 wide and 13 high gives Width 34 and Height 13. The qualified calls go straight to the
        // base class setters, bypassing any override.
        TfrxDialogControl::SetWidth(label->Width());
        TfrxDialogControl::SetHeight(label->Height());
    } else {
        // The object keeps fractional sizes while the widget takes whole numbers, so a width of
        // 80.6 becomes 81. Left and Top are passed back unchanged because this step concerns the
        // size alone.
        label->SetBounds(label->Left(), label->Top(), int(platform::Round(Width())), int(platform::Round(Height())));
    }
}

void TfrxLabelControl::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // The sizes must agree before the base class draws, or a label whose text or AutoSize has
    // changed would be painted with its old extent.
    UpdateSize();
    TfrxDialogControl::Draw(canvas, scaleX, scaleY, offsetX, offsetY);
}

void TfrxLabelControl::BeforeStartReport()
{
    // With a fixed size the object's width and height are pushed to the label before the run. An
    // auto-sized label is skipped, since UpdateSize would then overwrite the object's stored size
    // instead.
    if (!Label()->AutoSize())
        UpdateSize();
}

// --- edits -----------------------------------------------------------------

const TClassInfo& TfrxCustomEditControl::StaticClassInfo()
{
    // This shared base publishes nothing itself. OnChange is stored here, but each concrete edit
    // lists it in its own table, so a new edit class has to add the EditEvent entry too.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TfrxCustomEditControl"), TfrxDialogControl::StaticClassInfo(), {});
    return info;
}

// Takes the concrete widget ready-made, so that the change handler is wired in one place for the
// plain, memo and mask edits.
TfrxCustomEditControl::TfrxCustomEditControl(platform::TComponent* owner, std::unique_ptr<platform::TCustomEdit> edit)
    : TfrxDialogControl(owner)
{
    // The handler has to be set before the move below, which leaves the local pointer empty. It
    // reads OnChange when the event fires, so assigning another procedure name later needs no
    // rewiring. It captures this, so the wrapper must still exist whenever the widget can report a
    // change.
    edit->OnChange = [this](platform::TObject*) { NotifyChange(this, OnChange); };
    AttachControl(std::move(edit));
}

const TClassInfo& TfrxEditControl::StaticClassInfo()
{
    using E = platform::TEdit;
    // Text, MaxLength and the other forwarded entries live in the TEdit, while OnChange lives in
    // the wrapper. Copying or resetting an object therefore touches both places.
    static const TClassInfo info =
        TClassInfo::Component<TfrxEditControl>(QStringLiteral("TfrxEditControl"),
                                               TfrxCustomEditControl::StaticClassInfo(),
                                               {
                                                   Forwarded<E>("MaxLength"),
                                                   Forwarded<E>("PasswordChar"),
                                                   Forwarded<E>("ReadOnly"),
                                                   Forwarded<E>("Text"),
                                                   EditEvent<&TfrxCustomEditControl::OnChange>("OnChange"),
                                               });
    return info;
}

// The base constructor attaches the widget before this body runs, so the size is set with the
// widget already in place. The constructors that call AttachControl themselves keep the same
// order.
TfrxEditControl::TfrxEditControl(platform::TComponent* owner)
    : TfrxCustomEditControl(owner, std::make_unique<platform::TEdit>(nullptr))
{
    SetBaseName(ControlBaseName(ClassName()));
    SetWidth(121);
    SetHeight(21);
}

QString TfrxEditControl::GetDescription() const
{
    return UserText("obEdit");
}

const TClassInfo& TfrxMemoControl::StaticClassInfo()
{
    using M = platform::TMemo;
    // Lines is an object property, so it needs ForwardedObject: writing it hands a string list to
    // the memo's own one. The remaining widget entries are plain values.
    static const TClassInfo info =
        TClassInfo::Component<TfrxMemoControl>(QStringLiteral("TfrxMemoControl"),
                                               TfrxCustomEditControl::StaticClassInfo(),
                                               {
                                                   ForwardedObject<M, platform::TStrings>("Lines"),
                                                   Forwarded<M>("MaxLength"),
                                                   Forwarded<M>("ReadOnly"),
                                                   Forwarded<M>("ScrollBars"),
                                                   Forwarded<M>("WordWrap"),
                                                   EditEvent<&TfrxCustomEditControl::OnChange>("OnChange"),
                                               });
    return info;
}

// The memo takes its change handler from TfrxCustomEditControl, so there is nothing to wire here.
TfrxMemoControl::TfrxMemoControl(platform::TComponent* owner)
    : TfrxCustomEditControl(owner, std::make_unique<platform::TMemo>(nullptr))
{
    SetBaseName(ControlBaseName(ClassName()));
    SetWidth(185);
    SetHeight(89);
}

QString TfrxMemoControl::GetDescription() const
{
    return UserText("obMemoC");
}

const TClassInfo& TfrxMaskEditControl::StaticClassInfo()
{
    using M = platform::TMaskEdit;
    // Publishes the same set as TfrxEditControl, except that EditMask takes the place of
    // PasswordChar.
    static const TClassInfo info =
        TClassInfo::Component<TfrxMaskEditControl>(QStringLiteral("TfrxMaskEditControl"),
                                                   TfrxCustomEditControl::StaticClassInfo(),
                                                   {
                                                       Forwarded<M>("EditMask"),
                                                       Forwarded<M>("MaxLength"),
                                                       Forwarded<M>("ReadOnly"),
                                                       Forwarded<M>("Text"),
                                                       EditEvent<&TfrxCustomEditControl::OnChange>("OnChange"),
                                                   });
    return info;
}

// Passing the widget to the base constructor relies on TMaskEdit deriving from TCustomEdit, as
// TEdit and TMemo do.
TfrxMaskEditControl::TfrxMaskEditControl(platform::TComponent* owner)
    : TfrxCustomEditControl(owner, std::make_unique<platform::TMaskEdit>(nullptr))
{
    SetBaseName(ControlBaseName(ClassName()));
    SetWidth(121);
    SetHeight(21);
}

QString TfrxMaskEditControl::GetDescription() const
{
    return UserText("obMEdit");
}

// --- buttons ---------------------------------------------------------------

const TClassInfo& TfrxButtonControl::StaticClassInfo()
{
    using B = platform::TButton;
    // "Default" is a property of the button widget, looked up by name like the others. It has
    // nothing to do with the default value that Forwarded copies for ordinals.
    static const TClassInfo info = TClassInfo::Component<TfrxButtonControl>(QStringLiteral("TfrxButtonControl"),
                                                                            TfrxDialogControl::StaticClassInfo(),
                                                                            {
                                                                                Forwarded<B>("Cancel"),
                                                                                Forwarded<B>("Default"),
                                                                                Forwarded<B>("ModalResult"),
                                                                                Forwarded<B>("WordWrap"),
                                                                            });
    return info;
}

TfrxButtonControl::TfrxButtonControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    // Attached before the size is set, so the setters below act on a wrapper that already has its
    // widget.
    AttachControl(std::make_unique<platform::TButton>(nullptr));
    SetWidth(75);
    SetHeight(25);
}

QString TfrxButtonControl::GetDescription() const
{
    return UserText("obButton");
}

const TClassInfo& TfrxBitBtnControl::StaticClassInfo()
{
    using B = platform::TBitBtn;
    // The parent is TfrxDialogControl and not TfrxButtonControl, so nothing is inherited from the
    // plain button's table. Shared entries such as ModalResult and WordWrap have to be listed
    // again.
    static const TClassInfo info =
        TClassInfo::Component<TfrxBitBtnControl>(QStringLiteral("TfrxBitBtnControl"),
                                                 TfrxDialogControl::StaticClassInfo(),
                                                 {
                                                     ForwardedObject<B, platform::TBitmap>("Glyph"),
                                                     Forwarded<B>("Kind"),
                                                     Forwarded<B>("Layout"),
                                                     Forwarded<B>("Margin"),
                                                     Forwarded<B>("ModalResult"),
                                                     Forwarded<B>("NumGlyphs"),
                                                     Forwarded<B>("Spacing"),
                                                     Forwarded<B>("WordWrap"),
                                                 });
    return info;
}

TfrxBitBtnControl::TfrxBitBtnControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    AttachControl(std::make_unique<platform::TBitBtn>(nullptr));
    SetWidth(75);
    SetHeight(25);
}

QString TfrxBitBtnControl::GetDescription() const
{
    return UserText("obBBtn");
}

const TClassInfo& TfrxSpeedButtonControl::StaticClassInfo()
{
    using B = platform::TSpeedButton;
    // GroupIndex is deliberately absent from the forwarded entries: the wrapper has its own
    // GroupIndex() value, which Draw and BeforeStartReport copy into the widget.
    static const TClassInfo info =
        TClassInfo::Component<TfrxSpeedButtonControl>(QStringLiteral("TfrxSpeedButtonControl"),
                                                      TfrxDialogControl::StaticClassInfo(),
                                                      {
                                                          Forwarded<B>("AllowAllUp"),
                                                          Forwarded<B>("Down"),
                                                          Forwarded<B>("Flat"),
                                                          ForwardedObject<B, platform::TBitmap>("Glyph"),
                                                          Forwarded<B>("Layout"),
                                                          Forwarded<B>("Margin"),
                                                          Forwarded<B>("Spacing"),
                                                      });
    return info;
}

TfrxSpeedButtonControl::TfrxSpeedButtonControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    AttachControl(std::make_unique<platform::TSpeedButton>(nullptr));
    SetWidth(22);
    SetHeight(22);
}

QString TfrxSpeedButtonControl::GetDescription() const
{
    return UserText("obSBtn");
}

void TfrxSpeedButtonControl::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                                  double offsetY)
{
    // Refreshes the widget's group from the wrapper's value before painting, so the picture
    // reflects the present setting.
    SpeedButton()->SetGroupIndex(GroupIndex());
    TfrxDialogControl::Draw(canvas, scaleX, scaleY, offsetX, offsetY);
}

void TfrxSpeedButtonControl::BeforeStartReport()
{
    // Repeats the copy made in Draw, because a report can start without the button ever having
    // been drawn.
    SpeedButton()->SetGroupIndex(GroupIndex());
}

// --- check and radio buttons -----------------------------------------------

const TClassInfo& TfrxCheckBoxControl::StaticClassInfo()
{
    using C = platform::TCheckBox;
    // Checked and State both read and write the same widget, so the wrapper has no copies of its
    // own to keep in step.
    static const TClassInfo info = TClassInfo::Component<TfrxCheckBoxControl>(QStringLiteral("TfrxCheckBoxControl"),
                                                                              TfrxDialogControl::StaticClassInfo(),
                                                                              {
                                                                                  Forwarded<C>("Alignment"),
                                                                                  Forwarded<C>("Checked"),
                                                                                  Forwarded<C>("AllowGrayed"),
                                                                                  Forwarded<C>("State"),
                                                                                  Forwarded<C>("WordWrap"),
                                                                              });
    return info;
}

TfrxCheckBoxControl::TfrxCheckBoxControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    // The widget is held in a local first because its alignment must be set while the pointer is
    // still valid; after the move into AttachControl, box is empty.
    auto box = std::make_unique<platform::TCheckBox>(nullptr);
    // This is the value that the forwarded Alignment property reports on a new object.
    box->SetAlignment(platform::taRightJustify);
    AttachControl(std::move(box));
    SetWidth(97);
    SetHeight(17);
}

QString TfrxCheckBoxControl::GetDescription() const
{
    return UserText("obChBoxC");
}

const TClassInfo& TfrxRadioButtonControl::StaticClassInfo()
{
    using R = platform::TRadioButton;
    // Checked goes straight to the widget. Any effect on other radio buttons is the widget's
    // affair, as the wrapper does nothing about it.
    static const TClassInfo info =
        TClassInfo::Component<TfrxRadioButtonControl>(QStringLiteral("TfrxRadioButtonControl"),
                                                      TfrxDialogControl::StaticClassInfo(),
                                                      {
                                                          Forwarded<R>("Alignment"),
                                                          Forwarded<R>("Checked"),
                                                          Forwarded<R>("WordWrap"),
                                                      });
    return info;
}

TfrxRadioButtonControl::TfrxRadioButtonControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    // Configured through a local before ownership moves, as in the check box constructor.
    auto button = std::make_unique<platform::TRadioButton>(nullptr);
    button->SetAlignment(platform::taRightJustify);
    AttachControl(std::move(button));
    SetWidth(113);
    SetHeight(17);
}

QString TfrxRadioButtonControl::GetDescription() const
{
    return UserText("obRButton");
}

// --- lists -----------------------------------------------------------------

const TClassInfo& TfrxListBoxControl::StaticClassInfo()
{
    // The list's entries are held by the widget's own string list, so reading Items gives that
    // live object and not a snapshot.
    static const TClassInfo info =
        TClassInfo::Component<TfrxListBoxControl>(QStringLiteral("TfrxListBoxControl"),
                                                  TfrxDialogControl::StaticClassInfo(),
                                                  {
                                                      ForwardedObject<platform::TListBox, platform::TStrings>("Items"),
                                                  });
    return info;
}

TfrxListBoxControl::TfrxListBoxControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    AttachControl(std::make_unique<platform::TListBox>(nullptr));
    SetWidth(121);
    SetHeight(97);
}

QString TfrxListBoxControl::GetDescription() const
{
    return UserText("obLBox");
}

const TClassInfo& TfrxCheckListBoxControl::StaticClassInfo()
{
    using L = platform::TCheckListBox;
    // This class stands beside TfrxListBoxControl instead of deriving from it, so Items is
    // published again, this time looked up on TCheckListBox.
    static const TClassInfo info =
        TClassInfo::Component<TfrxCheckListBoxControl>(QStringLiteral("TfrxCheckListBoxControl"),
                                                       TfrxDialogControl::StaticClassInfo(),
                                                       {
                                                           Forwarded<L>("AllowGrayed"),
                                                           ForwardedObject<L, platform::TStrings>("Items"),
                                                           Forwarded<L>("Sorted"),
                                                       });
    return info;
}

TfrxCheckListBoxControl::TfrxCheckListBoxControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    // The widget type must match the one used in the table above: the accessors hold property
    // pointers taken from TCheckListBox and apply them to whatever is attached here.
    AttachControl(std::make_unique<platform::TCheckListBox>(nullptr));
    SetWidth(121);
    SetHeight(97);
}

QString TfrxCheckListBoxControl::GetDescription() const
{
    return UserText("obChLB");
}

const TClassInfo& TfrxComboBoxControl::StaticClassInfo()
{
    using C = platform::TComboBox;
    // Text and ItemIndex both act on the live combo box. The OnChange entry is the wrapper's own
    // string, which the handler set in the constructor reads.
    static const TClassInfo info =
        TClassInfo::Component<TfrxComboBoxControl>(QStringLiteral("TfrxComboBoxControl"),
                                                   TfrxDialogControl::StaticClassInfo(),
                                                   {
                                                       ForwardedObject<C, platform::TStrings>("Items"),
                                                       Forwarded<C>("Style"),
                                                       Forwarded<C>("Text"),
                                                       Forwarded<C>("ItemIndex"),
                                                       OnChangeEvent<TfrxComboBoxControl>(),
                                                   });
    return info;
}

TfrxComboBoxControl::TfrxComboBoxControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    auto combo = std::make_unique<platform::TComboBox>(nullptr);
    // Wired by hand because the combo box does not pass through TfrxCustomEditControl. As there,
    // the handler must be set before the move, and the procedure name is read at the time of the
    // event.
    combo->OnChange = [this](platform::TObject*) { NotifyChange(this, OnChange); };
    AttachControl(std::move(combo));
    SetWidth(145);
    SetHeight(21);
}

QString TfrxComboBoxControl::GetDescription() const
{
    return UserText("obCBox");
}

// --- containers and decoration ---------------------------------------------

const TClassInfo& TfrxPanelControl::StaticClassInfo()
{
    using Pn = platform::TPanel;
    // These entries cover alignment and bevels. The panel's colour handling is set once in the
    // constructor and is not published by this table.
    static const TClassInfo info = TClassInfo::Component<TfrxPanelControl>(QStringLiteral("TfrxPanelControl"),
                                                                           TfrxDialogControl::StaticClassInfo(),
                                                                           {
                                                                               Forwarded<Pn>("Alignment"),
                                                                               Forwarded<Pn>("BevelInner"),
                                                                               Forwarded<Pn>("BevelOuter"),
                                                                               Forwarded<Pn>("BevelWidth"),
                                                                           });
    return info;
}

TfrxPanelControl::TfrxPanelControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    auto panel = std::make_unique<platform::TPanel>(nullptr);
    // The panel keeps its own colour instead of showing its parent's.
    panel->SetParentColor(false);
    // The colour flag had to be set before this line, since panel is empty once it has been moved.
    AttachControl(std::move(panel));
    SetWidth(185);
    SetHeight(41);
}

QString TfrxPanelControl::GetDescription() const
{
    return UserText("obPanel");
}

const TClassInfo& TfrxGroupBoxControl::StaticClassInfo()
{
    // The list is empty because the group box publishes nothing beyond what its parent class
    // already offers.
    static const TClassInfo info = TClassInfo::Component<TfrxGroupBoxControl>(QStringLiteral("TfrxGroupBoxControl"),
                                                                              TfrxDialogControl::StaticClassInfo(), {});
    return info;
}

TfrxGroupBoxControl::TfrxGroupBoxControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    AttachControl(std::make_unique<platform::TGroupBox>(nullptr));
    SetWidth(185);
    SetHeight(105);
}

QString TfrxGroupBoxControl::GetDescription() const
{
    return UserText("obGrBox");
}

const TClassInfo& TfrxImageControl::StaticClassInfo()
{
    using I = platform::TImage;
    // Picture is the widget's own TPicture, so the image data is held by the widget and a write
    // goes through its SetObject.
    static const TClassInfo info =
        TClassInfo::Component<TfrxImageControl>(QStringLiteral("TfrxImageControl"),
                                                TfrxDialogControl::StaticClassInfo(),
                                                {
                                                    Forwarded<I>("AutoSize"),
                                                    Forwarded<I>("Center"),
                                                    ForwardedObject<I, platform::TPicture>("Picture"),
                                                    Forwarded<I>("Stretch"),
                                                });
    return info;
}

TfrxImageControl::TfrxImageControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    AttachControl(std::make_unique<platform::TImage>(nullptr));
    SetWidth(100);
    SetHeight(100);
}

QString TfrxImageControl::GetDescription() const
{
    return UserText("obImageC");
}

const TClassInfo& TfrxBevelControl::StaticClassInfo()
{
    using B = platform::TBevel;
    // Property names are resolved against the widget class given as the template argument. "Style"
    // here is therefore the bevel's property with the bevel's type, separate from the combo box
    // entry of the same name.
    static const TClassInfo info = TClassInfo::Component<TfrxBevelControl>(QStringLiteral("TfrxBevelControl"),
                                                                           TfrxDialogControl::StaticClassInfo(),
                                                                           {
                                                                               Forwarded<B>("Shape"),
                                                                               Forwarded<B>("Style"),
                                                                           });
    return info;
}

TfrxBevelControl::TfrxBevelControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    // A bevel has no event to wire, so the widget can be handed over directly without a local.
    AttachControl(std::make_unique<platform::TBevel>(nullptr));
    SetWidth(50);
    SetHeight(50);
}

QString TfrxBevelControl::GetDescription() const
{
    return UserText("obBevel");
}

// --- date edit -------------------------------------------------------------

const TClassInfo& TfrxDateEditControl::StaticClassInfo()
{
    using D = platform::TDateTimePicker;
    // Date and Time are separate entries that forward to one picker. "Kind" is likewise a property
    // of the picker, not the type kind that Forwarded switches on.
    static const TClassInfo info = TClassInfo::Component<TfrxDateEditControl>(QStringLiteral("TfrxDateEditControl"),
                                                                              TfrxDialogControl::StaticClassInfo(),
                                                                              {
                                                                                  Forwarded<D>("Date"),
                                                                                  Forwarded<D>("DateFormat"),
                                                                                  Forwarded<D>("Kind"),
                                                                                  Forwarded<D>("Time"),
                                                                                  Forwarded<D>("WeekNumbers"),
                                                                                  OnChangeEvent<TfrxDateEditControl>(),
                                                                              });
    return info;
}

TfrxDateEditControl::TfrxDateEditControl(platform::TComponent* owner) : TfrxDialogControl(owner)
{
    SetBaseName(ControlBaseName(ClassName()));
    auto picker = std::make_unique<platform::TDateTimePicker>(nullptr);
    // Follows the combo box: the widget's change event reaches the report through NotifyChange,
    // and the handler is installed before the picker is moved away.
    picker->OnChange = [this](platform::TObject*) { NotifyChange(this, OnChange); };
    AttachControl(std::move(picker));
    SetWidth(145);
    SetHeight(21);
}

QString TfrxDateEditControl::GetDescription() const
{
    return UserText("obDateEdit");
}

// --- registration ----------------------------------------------------------

const TClassInfo& TfrxDialogControls::StaticClassInfo()
{
    // Derives directly from TComponent, not from TfrxDialogControl: it wraps no widget and
    // publishes nothing. That is why it is registered as a plain class below and is not a row in
    // the controls table.
    static const TClassInfo info =
        TClassInfo::Component<TfrxDialogControls>(QStringLiteral("TfrxDialogControls"),
                                                  platform::TComponent::StaticClassInfo(), {});
    return info;
}

// Makes the dialog controls known to the program. Until it has run, this code has put none of them
// in the object collection.
void frxRegisterDialogControls()
{
    platform::RegisterClass(TfrxDialogControls::StaticClassInfo());
    // Filling this array calls each StaticClassInfo and so builds the property tables. A name that
    // a widget lacks trips the assertion in Forwarded or ForwardedObject here, in builds with
    // assertions enabled. The numbers belong to the class, not to the row position: the panel has
    // 44 and the group box after it 43. TfrxCustomEditControl has no row because it serves as a
    // shared base.
    const struct {
        const TClassInfo& info;
        int image;
    } controls[] = {
        {TfrxLabelControl::StaticClassInfo(), 12},        {TfrxEditControl::StaticClassInfo(), 13},
        {TfrxMemoControl::StaticClassInfo(), 14},         {TfrxButtonControl::StaticClassInfo(), 15},
        {TfrxCheckBoxControl::StaticClassInfo(), 16},     {TfrxRadioButtonControl::StaticClassInfo(), 17},
        {TfrxListBoxControl::StaticClassInfo(), 18},      {TfrxComboBoxControl::StaticClassInfo(), 19},
        {TfrxPanelControl::StaticClassInfo(), 44},        {TfrxGroupBoxControl::StaticClassInfo(), 43},
        {TfrxDateEditControl::StaticClassInfo(), 20},     {TfrxImageControl::StaticClassInfo(), 3},
        {TfrxBevelControl::StaticClassInfo(), 33},        {TfrxBitBtnControl::StaticClassInfo(), 45},
        {TfrxSpeedButtonControl::StaticClassInfo(), 46},  {TfrxMaskEditControl::StaticClassInfo(), 47},
        {TfrxCheckListBoxControl::StaticClassInfo(), 48},
    };
    // The address passed on is that of the static class info behind the reference, not of the
    // array element, so it remains valid after this local array is gone. Rows differ in class and
    // image alone; the other arguments are the same for all of them.
    for (const auto& c : controls)
        frxObjectCollection().RegisterObject1(&c.info, nullptr, QString(), QString(), 0, c.image, 0);
}

} // namespace vizadivive
