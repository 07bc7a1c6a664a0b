/*
 * Makes the platform's controls, forms and application object usable from scripts. The module's
 * constructor fills a TfsScript with constants, enumerations, classes, members and events, and
 * ties the members to three handlers: one runs calls, one reads properties, one writes them. Each
 * handler picks its branch by the class that declared the member, then by the member's upper-case
 * name. Events take another path: an event kind pairs an adapter factory with a function that
 * finds the platform slot on an object and fills it with a closure. That closure looks the adapter
 * up by its handle when the event fires.
 */
#include "vizadivive/script/forms_module.h"

#include "platform/graphics/canvas.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/controls.h"
#include "platform/data/data_module.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "vizadivive/script/event_adapters.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/script_classes.h"

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;

namespace {

// Ignores case, so an event name matches however it is spelled: onclick and ONCLICK both find
// OnClick. The member handlers further down compare exactly and depend on upper-case names
// instead.
bool Named(const QString& name, const char* expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// Ends a search for a slot when no name has matched. Because it never returns, a function that
// promises a reference can end with this call and needs no value to give back.
[[noreturn]] void RaiseNoEvent(const TObject* instance, const QString& name)
{
    throw platform::EPropertyError(QStringLiteral("%1 has no event %2").arg(instance->ClassName(), name));
}

// Finds the slot of an event whose handler takes just the sender. The search goes from TControl to
// narrower classes; each dynamic_cast yields null for an object of another class, so that group of
// names is skipped. OnChange asked of a form therefore falls through to the exception. A name
// registered with NotifyKind needs a branch here, or attaching a handler to it raises
// EPropertyError.
platform::TNotifyEvent& NotifySlot(TObject* instance, const QString& name)
{
    auto& control = fsSelf<platform::TControl>(instance, name);
    if (Named(name, "OnClick"))
        return control.OnClick;
    if (Named(name, "OnDblClick"))
        return control.OnDblClick;
    if (Named(name, "OnResize"))
        return control.OnResize;
    if (auto* win = dynamic_cast<platform::TWinControl*>(instance)) {
        if (Named(name, "OnEnter"))
            return win->OnEnter;
        if (Named(name, "OnExit"))
            return win->OnExit;
    }
    if (auto* combo = dynamic_cast<platform::TCustomComboBox*>(instance)) {
        if (Named(name, "OnChange"))
            return combo->OnChange;
        if (Named(name, "OnDropDown"))
            return combo->OnDropDown;
        if (Named(name, "OnCloseUp"))
            return combo->OnCloseUp;
    }
    if (auto* form = dynamic_cast<platform::TCustomForm*>(instance)) {
        // Pointers to members let one loop serve the seven plain form events. The table is gone
        // when the function returns, but the result refers to a member of the form itself, so it
        // stays valid as long as the form does.
        const struct {
            const char* name;
            platform::TNotifyEvent platform::TCustomForm::*slot;
        } formEvents[] = {
            {"OnActivate", &platform::TCustomForm::OnActivate}, {"OnCreate", &platform::TCustomForm::OnCreate},
            {"OnDestroy", &platform::TCustomForm::OnDestroy},   {"OnDeactivate", &platform::TCustomForm::OnDeactivate},
            {"OnHide", &platform::TCustomForm::OnHide},         {"OnPaint", &platform::TCustomForm::OnPaint},
            {"OnShow", &platform::TCustomForm::OnShow},
        };
        for (const auto& e : formEvents)
            if (Named(name, e.name))
                return form->*(e.slot);
    }
    RaiseNoEvent(instance, name);
}

// The adapter behind a stored handler, looked up by its handle on every
// call, so an event that fires after the script was cleared does nothing.
template <class Adapter>
Adapter* Live(quint64 handle)
{
    // The cast gives null both for a handle that no longer leads to an object and for an object of
    // another adapter type, so callers have a single test to make before DoEvent.
    return dynamic_cast<Adapter*>(platform::ObjectFromHandle(handle));
}

// An event kind whose platform slot Slot(instance, name) returns, and whose
// handler Wrap(handle) builds from the adapter's handle.
template <class Adapter, class SlotOf, class Wrap>
TfsEventClass EventKind(SlotOf slotOf, Wrap wrap)
{
    // slotOf and wrap are captured by value because the attaching function is stored and runs long
    // after this call has returned. The class and the event are not fixed here; they arrive as
    // instance and name on each attachment.
    return TfsEventClass{&fsCreateEventAdapter<Adapter>,
                         [slotOf, wrap](TObject* instance, const QString& name, TfsCustomEvent* adapter) {
                             // The reference is essential: a plain auto would copy the slot, and
                             // the assignment below would change the copy and never reach the
                             // control.
                             auto& slot = slotOf(instance, name);
                             // A null adapter means that the handler is being taken away, so the
                             // slot is emptied. Otherwise the closure receives the adapter's
                             // handle and not its pointer, since the control may outlive the
                             // adapter.
                             if (adapter)
                                 slot = wrap(adapter->Handle());
                             else
                                 slot = nullptr;
                         }};
}

// Works in two stages, as do the other kinds below. The outer lambda runs when a handler is
// attached and fixes the handle; the inner one is what the control stores and calls for each
// event. The kinds differ in how they find the slot and in what they convert for DoEvent.
TfsEventClass NotifyKind()
{
    return EventKind<TfsNotifyEvent>(&NotifySlot, [](quint64 h) {
        return [h](TObject* sender) {
            if (auto* a = Live<TfsNotifyEvent>(h))
                a->DoEvent(sender);
        };
    });
}

// Serves both button events with one adapter type and lets the name choose the slot. The button
// and the shift state go to DoEvent as plain numbers, an int and a byte.
TfsEventClass MouseKind()
{
    const auto slotOf = [](TObject* instance, const QString& name) -> platform::TMouseEvent& {
        auto& control = fsSelf<platform::TControl>(instance, name);
        if (Named(name, "OnMouseDown"))
            return control.OnMouseDown;
        if (Named(name, "OnMouseUp"))
            return control.OnMouseUp;
        RaiseNoEvent(instance, name);
    };
    return EventKind<TfsMouseEvent>(slotOf, [](quint64 h) {
        return [h](TObject* sender, platform::TMouseButton button, platform::TShiftState shift, int x, int y) {
            if (auto* a = Live<TfsMouseEvent>(h))
                a->DoEvent(sender, int(button), quint8(shift), x, y);
        };
    });
}

// There is one slot here and the name is not tested, so this kind must be registered under
// OnMouseMove alone; under another name it would still attach to OnMouseMove. The same care
// applies to the key press, resize, close and close query kinds.
TfsEventClass MouseMoveKind()
{
    const auto slotOf = [](TObject* instance, const QString& name) -> platform::TMouseMoveEvent& {
        return fsSelf<platform::TControl>(instance, name).OnMouseMove;
    };
    return EventKind<TfsMouseMoveEvent>(slotOf, [](quint64 h) {
        return [h](TObject* sender, platform::TShiftState shift, int x, int y) {
            if (auto* a = Live<TfsMouseMoveEvent>(h))
                a->DoEvent(sender, quint8(shift), x, y);
        };
    });
}

// The slots are looked up on TWinControl and not on TControl, which matches the constructor: it
// registers the key events under TWinControl, so a graphic control does not offer them.
TfsEventClass KeyKind()
{
    const auto slotOf = [](TObject* instance, const QString& name) -> platform::TKeyEvent& {
        auto& control = fsSelf<platform::TWinControl>(instance, name);
        if (Named(name, "OnKeyDown"))
            return control.OnKeyDown;
        if (Named(name, "OnKeyUp"))
            return control.OnKeyUp;
        RaiseNoEvent(instance, name);
    };
    return EventKind<TfsKeyEvent>(slotOf, [](quint64 h) {
        // key is the control's own variable, so whatever DoEvent leaves in it is what the control
        // goes on with. The shift state comes by value, and nothing done here can change it for
        // the control.
        return [h](TObject* sender, quint16& key, platform::TShiftState shift) {
            if (auto* a = Live<TfsKeyEvent>(h))
                a->DoEvent(sender, key, quint8(shift));
        };
    });
}

// Deals in a character where KeyKind deals in a key number, hence the separate adapter type. The
// character is again a reference to the control's variable.
TfsEventClass KeyPressKind()
{
    const auto slotOf = [](TObject* instance, const QString& name) -> platform::TKeyPressEvent& {
        return fsSelf<platform::TWinControl>(instance, name).OnKeyPress;
    };
    return EventKind<TfsKeyPressEvent>(slotOf, [](quint64 h) {
        return [h](TObject* sender, QChar& key) {
            if (auto* a = Live<TfsKeyPressEvent>(h))
                a->DoEvent(sender, key);
        };
    });
}

TfsEventClass CanResizeKind()
{
    const auto slotOf = [](TObject* instance, const QString& name) -> platform::TCanResizeEvent& {
        return fsSelf<platform::TControl>(instance, name).OnCanResize;
    };
    return EventKind<TfsCanResizeEvent>(slotOf, [](quint64 h) {
        // The three references are passed on without any check of the sizes. If the adapter is
        // gone they keep the values the control put in them, so its own proposal stands.
        return [h](TObject* sender, int& width, int& height, bool& resize) {
            if (auto* a = Live<TfsCanResizeEvent>(h))
                a->DoEvent(sender, width, height, resize);
        };
    });
}

TfsEventClass CloseKind()
{
    const auto slotOf = [](TObject* instance, const QString& name) -> platform::TCloseEvent& {
        return fsSelf<platform::TCustomForm>(instance, name).OnClose;
    };
    return EventKind<TfsCloseEvent>(slotOf, [](quint64 h) {
        return [h](TObject* sender, platform::TCloseAction& action) {
            if (auto* a = Live<TfsCloseEvent>(h)) {
                // DoEvent works on an int, so the action is copied out first and written back
                // after the range test. Casting without the test could leave the form with an
                // action that matches no enumerator.
                int value = int(action);
                a->DoEvent(sender, value);
                // A number outside the enumeration leaves the action as it was.
                if (value >= platform::caNone && value <= platform::caMinimize)
                    action = platform::TCloseAction(value);
            }
        };
    });
}

TfsEventClass CloseQueryKind()
{
    const auto slotOf = [](TObject* instance, const QString& name) -> platform::TCloseQueryEvent& {
        return fsSelf<platform::TCustomForm>(instance, name).OnCloseQuery;
    };
    return EventKind<TfsCloseQueryEvent>(slotOf, [](quint64 h) {
        // If the adapter no longer exists, canClose keeps the value it came with, so a cleared
        // script has no say in whether the form closes.
        return [h](TObject* sender, bool& canClose) {
            if (auto* a = Live<TfsCloseQueryEvent>(h))
                a->DoEvent(sender, canClose);
        };
    });
}

} // namespace

const TClassInfo& TfsFormsRTTI::StaticClassInfo()
{
    // Built on the first call and kept until the program ends, so each caller gets the same object
    // at the same address.
    static const TClassInfo info = TClassInfo::Component<TfsFormsRTTI>(QStringLiteral("TfsFormsRTTI"),
                                                                       platform::TComponent::StaticClassInfo(), {});
    return info;
}

// Registers constants and types first, then classes, and the application object last. A class
// follows the ancestor it names if that ancestor is registered here too; TComponent and
// TPersistent are named but not added by this module. A new member also needs a branch in the
// matching handler below, under the same class and with its name in upper case. Without one, a
// call or a read gives 0 and a write does nothing.
TfsFormsModule::TfsFormsModule(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    // Wraps this module's three member functions in the form the script's registration calls take.
    // Methods and indexed properties get call; ordinary properties get read, plus write when a
    // script may set them.
    const auto [call, read, write] =
        fsModuleHandlers(this, &TfsFormsModule::DispatchCall, &TfsFormsModule::ReadProp, &TfsFormsModule::WriteProp);
    struct Constant {
        const char* name;
        int value;
    };
    const auto addConstants = [s](std::initializer_list<Constant> constants) {
        for (const Constant& c : constants)
            s->AddConst(QLatin1String(c.name), QStringLiteral("Integer"), Variant(c.value));
    };
    // The numbers jump from mrNo at 7 to mrAll at 12, so each value is written out and cannot be
    // derived from its position in the list.
    addConstants({{"mrNone", 0},
                  {"mrOk", 1},
                  {"mrCancel", 2},
                  {"mrAbort", 3},
                  {"mrRetry", 4},
                  {"mrIgnore", 5},
                  {"mrYes", 6},
                  {"mrNo", 7},
                  {"mrAll", 12},
                  {"mrNoToAll", 13},
                  {"mrYesToAll", 14}});
    // crSize and crSizeAll share the value -22, so a script that compares a cursor with either
    // name gets the same answer.
    addConstants({{"crDefault", 0},   {"crNone", -1},       {"crArrow", -2},    {"crCross", -3},    {"crIBeam", -4},
                  {"crSize", -22},    {"crSizeNESW", -6},   {"crSizeNS", -7},   {"crSizeNWSE", -8}, {"crSizeWE", -9},
                  {"crUpArrow", -10}, {"crHourGlass", -11}, {"crDrag", -12},    {"crNoDrop", -13},  {"crHSplit", -14},
                  {"crVSplit", -15},  {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18},      {"crAppStart", -19},
                  {"crHelp", -20},    {"crHandPoint", -21}, {"crSizeAll", -22}});
    addConstants({{"bsNone", 0},
                  {"bsSingle", 1},
                  {"bsSizeable", 2},
                  {"bsDialog", 3},
                  {"bsToolWindow", 4},
                  {"bsSizeToolWin", 5}});
    addConstants({{"VK_RBUTTON", 2},  {"VK_CANCEL", 3},  {"VK_MBUTTON", 4},  {"VK_BACK", 8},   {"VK_TAB", 9},
                  {"VK_RETURN", 13},  {"VK_SHIFT", 16},  {"VK_CONTROL", 17}, {"VK_MENU", 18},  {"VK_PAUSE", 19},
                  {"VK_CAPITAL", 20}, {"VK_ESCAPE", 27}, {"VK_SPACE", 32},   {"VK_PRIOR", 33}, {"VK_NEXT", 34},
                  {"VK_END", 35},     {"VK_HOME", 36},   {"VK_LEFT", 37},    {"VK_UP", 38},    {"VK_RIGHT", 39},
                  {"VK_DOWN", 40},    {"VK_INSERT", 45}, {"VK_DELETE", 46},  {"VK_HELP", 47},  {"VK_LWIN", 91},
                  {"VK_RWIN", 92},    {"VK_APPS", 93}});
    // The keypad digits are consecutive: VK_NUMPAD0 is 96 + 0 = 96 and VK_NUMPAD9 is 96 + 9 = 105,
    // just below VK_MULTIPLY at 106.
    for (int i = 0; i <= 9; ++i)
        s->AddConst(QStringLiteral("VK_NUMPAD%1").arg(i), QStringLiteral("Integer"), Variant(96 + i));
    addConstants({{"VK_MULTIPLY", 106},
                  {"VK_ADD", 107},
                  {"VK_SEPARATOR", 108},
                  {"VK_SUBTRACT", 109},
                  {"VK_DECIMAL", 110},
                  {"VK_DIVIDE", 111}});
    // The loop starts at 1 to match the key names, so the base is one less than the first code:
    // VK_F1 is 111 + 1 = 112 and VK_F12 is 123. The base itself, 111, is VK_DIVIDE.
    for (int i = 1; i <= 12; ++i)
        s->AddConst(QStringLiteral("VK_F%1").arg(i), QStringLiteral("Integer"), Variant(111 + i));
    addConstants({{"VK_NUMLOCK", 144}, {"VK_SCROLL", 145}});
    addConstants({{"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2}});
    // To the script these types are plain integers without an element list. Names that go with
    // them, such as taCenter for 2, are the Integer constants added above.
    for (const char* type : {"TFormBorderStyle", "TBorderStyle", "TAlignment", "TLeftRight"})
        s->AddType(QLatin1String(type), fvtInt);

    // The flag decides the kind of type: with true a value can hold several elements at once, as
    // akLeft together with akTop, and with false it holds one. Event closures pass such values as
    // bare numbers, int(button) for example, so the script's numbering has to agree with the
    // platform's enumerations.
    const struct {
        const char* name;
        bool set;
        const char* elements;
    } enums[] = {
        {"TShiftState", true, "ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble"},
        {"TAlign", false, "alNone, alTop, alBottom, alLeft, alRight, alClient"},
        {"TMouseButton", false, "mbLeft, mbRight, mbMiddle"},
        {"TAnchors", true, "akLeft, akTop, akRight, akBottom"},
        {"TBevelCut", false, "bvNone, bvLowered, bvRaised, bvSpace"},
        {"TTextLayout", false, "tlTop, tlCenter, tlBottom"},
        {"TEditCharCase", false, "ecNormal, ecUpperCase, ecLowerCase"},
        {"TScrollStyle", false, "ssNone, ssHorizontal, ssVertical, ssBoth"},
        {"TComboBoxStyle", false, "csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable"},
        {"TCheckBoxState", false, "cbUnchecked, cbChecked, cbGrayed"},
        {"TListBoxStyle", false, "lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable"},
        {"TWindowState", false, "wsNormal, wsMinimized, wsMaximized"},
        {"TFormStyle", false, "fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop"},
        {"TBorderIcons", true, "biSystemMenu, biMinimize, biMaximize, biHelp"},
        {"TPosition", false,
         "poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, "
         "poDesktopCenter"},
        {"TCloseAction", false, "caNone, caHide, caFree, caMinimize"},
    };
    for (const auto& e : enums) {
        if (e.set)
            s->AddEnumSet(QLatin1String(e.name), QLatin1String(e.elements));
        else
            s->AddEnum(QLatin1String(e.name), QLatin1String(e.elements));
    }

    // AddClass may return null, so the blocks below test the result before they add members, and a
    // class without a result gets none from here.
    const auto cls = [s](const TClassInfo& info, const char* ancestor) {
        return s->AddClass(info, QLatin1String(ancestor));
    };
    if (TfsClassVariable* c = cls(platform::TControl::StaticClassInfo(), "TComponent")) {
        c->AddProperty(QStringLiteral("Parent"), QStringLiteral("TWinControl"), read, write);
        c->AddMethod(QStringLiteral("procedure Hide"), call);
        c->AddMethod(QStringLiteral("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)"), call);
        c->AddMethod(QStringLiteral("procedure Show"), call);
        c->AddEvent(QStringLiteral("OnCanResize"), CanResizeKind());
        // NotifySlot looks these names up again when a handler is attached, so the two spellings
        // have to agree in everything but case.
        for (const char* name : {"OnClick", "OnDblClick", "OnResize"})
            c->AddEvent(QLatin1String(name), NotifyKind());
        c->AddEvent(QStringLiteral("OnMouseDown"), MouseKind());
        c->AddEvent(QStringLiteral("OnMouseMove"), MouseMoveKind());
        c->AddEvent(QStringLiteral("OnMouseUp"), MouseKind());
    }
    if (TfsClassVariable* c = cls(platform::TWinControl::StaticClassInfo(), "TControl")) {
        c->AddMethod(QStringLiteral("procedure SetFocus"), call);
        c->AddEvent(QStringLiteral("OnEnter"), NotifyKind());
        c->AddEvent(QStringLiteral("OnExit"), NotifyKind());
        c->AddEvent(QStringLiteral("OnKeyDown"), KeyKind());
        c->AddEvent(QStringLiteral("OnKeyPress"), KeyPressKind());
        c->AddEvent(QStringLiteral("OnKeyUp"), KeyKind());
    }
    // Classes added without using the result bring no extra members; they are registered for their
    // name and their place under an ancestor.
    cls(platform::TCustomControl::StaticClassInfo(), "TWinControl");
    cls(platform::TGraphicControl::StaticClassInfo(), "TControl");
    cls(platform::TGroupBox::StaticClassInfo(), "TWinControl");
    cls(platform::TLabel::StaticClassInfo(), "TControl");
    cls(platform::TEdit::StaticClassInfo(), "TWinControl");
    cls(platform::TMemo::StaticClassInfo(), "TWinControl");
    if (TfsClassVariable* c = cls(platform::TCustomComboBox::StaticClassInfo(), "TWinControl")) {
        c->AddProperty(QStringLiteral("DroppedDown"), QStringLiteral("Boolean"), read, write);
        c->AddProperty(QStringLiteral("ItemIndex"), QStringLiteral("Integer"), read, write);
        for (const char* name : {"OnChange", "OnDropDown", "OnCloseUp"})
            c->AddEvent(QLatin1String(name), NotifyKind());
    }
    cls(platform::TComboBox::StaticClassInfo(), "TCustomComboBox");
    cls(platform::TButton::StaticClassInfo(), "TWinControl");
    cls(platform::TCheckBox::StaticClassInfo(), "TWinControl");
    cls(platform::TRadioButton::StaticClassInfo(), "TWinControl");
    if (TfsClassVariable* c = cls(platform::TCustomListBox::StaticClassInfo(), "TWinControl")) {
        c->AddProperty(QStringLiteral("ItemIndex"), QStringLiteral("Integer"), read, write);
        // Given a read handler and no write handler, in line with WriteProp, which has no branch
        // for it.
        c->AddProperty(QStringLiteral("SelCount"), QStringLiteral("Integer"), read);
        // An indexed property goes through the call handler. It arrives there as SELECTED.GET with
        // the index, or as SELECTED.SET with the index followed by the new value.
        c->AddIndexProperty(QStringLiteral("Selected"), QStringLiteral("Integer"), QStringLiteral("Boolean"), call);
    }
    cls(platform::TListBox::StaticClassInfo(), "TCustomListBox");
    cls(platform::TControlScrollBar::StaticClassInfo(), "TPersistent");
    cls(platform::TScrollingWinControl::StaticClassInfo(), "TWinControl");
    cls(platform::TScrollBox::StaticClassInfo(), "TScrollingWinControl");
    // Hide and Show are declared again although TControl has them, so that on a form they are
    // dispatched under TCustomForm and run through a TCustomForm reference.
    if (TfsClassVariable* c = cls(platform::TCustomForm::StaticClassInfo(), "TScrollingWinControl")) {
        c->AddMethod(QStringLiteral("procedure Close"), call);
        c->AddMethod(QStringLiteral("procedure Hide"), call);
        c->AddMethod(QStringLiteral("procedure Show"), call);
        c->AddMethod(QStringLiteral("function ShowModal: Integer"), call);
        for (const char* name : {"OnActivate", "OnCreate", "OnDestroy", "OnDeactivate", "OnHide", "OnPaint", "OnShow"})
            c->AddEvent(QLatin1String(name), NotifyKind());
        c->AddEvent(QStringLiteral("OnClose"), CloseKind());
        c->AddEvent(QStringLiteral("OnCloseQuery"), CloseQueryKind());
        c->AddProperty(QStringLiteral("Canvas"), QStringLiteral("TCanvas"), read);
        c->AddProperty(QStringLiteral("ModalResult"), QStringLiteral("Integer"), read, write);
    }
    cls(platform::TForm::StaticClassInfo(), "TCustomForm");
    cls(platform::TDataModule::StaticClassInfo(), "TComponent");
    if (TfsClassVariable* c = cls(platform::TApplication::StaticClassInfo(), "TComponent")) {
        c->AddMethod(QStringLiteral("procedure Minimize"), call);
        c->AddMethod(QStringLiteral("procedure ProcessMessages"), call);
        c->AddMethod(QStringLiteral("procedure Restore"), call);
        c->AddProperty(QStringLiteral("ExeName"), QStringLiteral("String"), read);
    }
    // Hands over the address of the platform's own application object, so a script's Minimize or
    // Restore acts on the running program and not on a copy.
    s->AddObject(QStringLiteral("Application"), &platform::Application());
}

// ClassType is the class under which the member was registered, not the class of Instance: a list
// box reaches SetFocus through the TWinControl branch. It is compared by address, which relies on
// one class info object per class. Procedures, and names that match nothing, end at the shared
// return of 0.
Variant TfsFormsModule::DispatchCall(TObject* Instance, const TClassInfo* ClassType, const QString& MethodName,
                                     TfsMethodHelper* Caller)
{
    const QString& m = MethodName;
    // Parameters are fetched on demand by position, so the indices follow the registered
    // declaration: for SetBounds 0 is the left edge, 1 the top, 2 the width and 3 the height.
    const auto p = [Caller](int i) { return Caller->Params(i); };
    const auto is = [&m](const char* name) { return m == QLatin1String(name); };
    if (ClassType == &platform::TControl::StaticClassInfo()) {
        auto& self = fsSelf<platform::TControl>(Instance, m);
        if (is("HIDE"))
            self.Hide();
        else if (is("SHOW"))
            self.Show();
        else if (is("SETBOUNDS"))
            self.SetBounds(p(0).AsInteger(), p(1).AsInteger(), p(2).AsInteger(), p(3).AsInteger());
    } else if (ClassType == &platform::TWinControl::StaticClassInfo()) {
        if (is("SETFOCUS"))
            fsSelf<platform::TWinControl>(Instance, m).SetFocus();
    } else if (ClassType == &platform::TCustomListBox::StaticClassInfo()) {
        auto& self = fsSelf<platform::TCustomListBox>(Instance, m);
        // A read has to return at once, because falling through to the end would answer 0 whatever
        // the item's state.
        if (is("SELECTED.GET"))
            return Variant(self.Selected(p(0).AsInteger()));
        if (is("SELECTED.SET"))
            self.SetSelected(p(0).AsInteger(), p(1).AsBoolean());
    } else if (ClassType == &platform::TCustomForm::StaticClassInfo()) {
        // ShowModal is the one form method with a result of its own. It comes back as an integer
        // that a script can compare with constants such as mrOk, which is 1.
        auto& self = fsSelf<platform::TCustomForm>(Instance, m);
        if (is("CLOSE"))
            self.Close();
        else if (is("HIDE"))
            self.Hide();
        else if (is("SHOW"))
            self.Show();
        else if (is("SHOWMODAL"))
            return Variant(self.ShowModal());
    } else if (ClassType == &platform::TApplication::StaticClassInfo()) {
        auto& self = fsSelf<platform::TApplication>(Instance, m);
        if (is("MINIMIZE"))
            self.Minimize();
        else if (is("PROCESSMESSAGES"))
            self.ProcessMessages();
        else if (is("RESTORE"))
            self.Restore();
    }
    return Variant(0);
}

// Objects and plain values leave by different routes: Parent and Canvas go through fsObjectValue,
// while numbers, flags and the program name go straight into a Variant. A name without a branch
// reads as 0.
Variant TfsFormsModule::ReadProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName)
{
    const QString& n = PropName;
    const auto is = [&n](const char* name) { return n == QLatin1String(name); };
    if (ClassType == &platform::TControl::StaticClassInfo()) {
        if (is("PARENT"))
            return fsObjectValue(fsSelf<platform::TControl>(Instance, n).Parent());
    } else if (ClassType == &platform::TCustomComboBox::StaticClassInfo()) {
        auto& self = fsSelf<platform::TCustomComboBox>(Instance, n);
        if (is("DROPPEDDOWN"))
            return Variant(self.DroppedDown());
        if (is("ITEMINDEX"))
            return Variant(self.ItemIndex());
    } else if (ClassType == &platform::TCustomListBox::StaticClassInfo()) {
        auto& self = fsSelf<platform::TCustomListBox>(Instance, n);
        if (is("ITEMINDEX"))
            return Variant(self.ItemIndex());
        if (is("SELCOUNT"))
            return Variant(self.SelCount());
    } else if (ClassType == &platform::TCustomForm::StaticClassInfo()) {
        auto& self = fsSelf<platform::TCustomForm>(Instance, n);
        if (is("CANVAS"))
            return fsObjectValue(self.Canvas());
        if (is("MODALRESULT"))
            return Variant(self.ModalResult());
    } else if (ClassType == &platform::TApplication::StaticClassInfo()) {
        if (is("EXENAME"))
            return Variant(fsSelf<platform::TApplication>(Instance, n).ExeName());
    }
    return Variant(0);
}

// Covers just the properties registered with a write handler; SelCount, Canvas and ExeName have no
// branch. A name that does not match is ignored without an error.
void TfsFormsModule::WriteProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName,
                               const Variant& Value)
{
    const QString& n = PropName;
    const auto is = [&n](const char* name) { return n == QLatin1String(name); };
    if (ClassType == &platform::TControl::StaticClassInfo()) {
        // fsArg turns the script's value into the TWinControl pointer that SetParent takes, in
        // keeping with the type TWinControl declared for Parent.
        if (is("PARENT"))
            fsSelf<platform::TControl>(Instance, n).SetParent(fsArg<platform::TWinControl>(Value, n));
    } else if (ClassType == &platform::TCustomComboBox::StaticClassInfo()) {
        auto& self = fsSelf<platform::TCustomComboBox>(Instance, n);
        if (is("DROPPEDDOWN"))
            self.SetDroppedDown(Value.AsBoolean());
        else if (is("ITEMINDEX"))
            self.SetItemIndex(Value.AsInteger());
    } else if (ClassType == &platform::TCustomListBox::StaticClassInfo()) {
        if (is("ITEMINDEX"))
            fsSelf<platform::TCustomListBox>(Instance, n).SetItemIndex(Value.AsInteger());
    } else if (ClassType == &platform::TCustomForm::StaticClassInfo()) {
        if (is("MODALRESULT"))
            fsSelf<platform::TCustomForm>(Instance, n).SetModalResult(Value.AsInteger());
    }
}

} // namespace vizadivive
