/*
 * Exposes forms, scroll boxes, data modules, the screen and the application object to report
 * scripts. Tables of small lambdas describe the members: a lambda finds the object behind the call
 * with Self, converts the arguments, calls the platform and stores a Variant result.
 * ZsRegisterFormsAdapter hands these tables, the constants, the global functions and the event
 * handlers to the interpreter adapter. Events travel the other way: a handler calls the script
 * function and copies its changed argument back for the platform. Two pieces of state outlive a
 * call: the timer that spaces out event pumping and the map of disabled window lists, which
 * ZsReleaseTaskWindows empties at shut-down.
 */
#include "zivurozuzidev/script/adapter_forms.h"

#include "platform/data/data_module.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/process.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/script/script_exceptions.h"

#include <QElapsedTimer>
#include <map>

namespace zivurozuzidev {

using platform::TApplication;
using platform::TControlScrollBar;
using platform::TCustomForm;
using platform::TScreen;
using platform::TScrollingWinControl;

namespace {

using namespace adapter_members;

// Passed with the classes, constants, functions and event handlers registered below, so that they
// all land in the same script unit.
const QString kUnit = QStringLiteral("Forms");

// Wraps a platform object as a script value. The Menu read passes nullptr to answer nil, so null
// is an accepted argument.
Variant Object(const platform::TObject* object)
{
    return ZsObjectToVariant(object);
}

// Expands to two table entries, a read and a write, separated by a comma.
// INT_PROPERTY(TControlScrollBar, Margin) gives a "Margin" read that calls Margin() and a "Margin"
// write that calls SetMargin() with the value as an integer. The getter's result is cast to int,
// and the setter has to accept an integer without a cast. No range check is made here; a property
// that needs one gets a handwritten write, as WindowState does.
#define INT_PROPERTY(Class, Name)                                                                                      \
    Read(#Name, 0, [](Variant& r, Args& a) { r = Variant(int(Self<Class>(a).Name())); }),                              \
        Write(#Name, [](const Variant& v, Args& a) { Self<Class>(a).Set##Name(v.AsInteger()); })
// The same pair for a boolean: the getter's result is stored without a cast, and the script's
// value goes through Bool before it reaches the setter.
#define BOOL_PROPERTY(Class, Name)                                                                                     \
    Read(#Name, 0, [](Variant& r, Args& a) { r = Variant(Self<Class>(a).Name()); }),                                   \
        Write(#Name, [](const Variant& v, Args& a) { Self<Class>(a).Set##Name(Bool(v)); })
// The same pair for text: reads go out through TextResult and writes come in through VarToStr.
#define STRING_PROPERTY(Class, Name)                                                                                   \
    Read(#Name, 0, [](Variant& r, Args& a) { r = TextResult(Self<Class>(a).Name()); }),                                \
        Write(#Name, [](const Variant& v, Args& a) { Self<Class>(a).Set##Name(platform::VarToStr(v)); })
// A member that scripts may call but that changes nothing. Self still runs, so the object is
// resolved just as in a working member. Name is a quoted string here, unlike in the three macros
// above, which turn a bare identifier into text.
#define NO_OP(Class, Name) Read(Name, 0, [](Variant&, Args& a) { Self<Class>(a); })

// The table is a function-local static, built on the first call and shared by later ones; the
// other member tables work the same way. Kind and ScrollPos have a read entry and no write entry,
// so this table gives a script no way to set them.
const std::vector<Member>& ScrollBarMembers()
{
    static const std::vector<Member> members = {
        Read("Assign", 1,
             [](Variant&, Args& a) { Self<TControlScrollBar>(a).Assign(CastOrNil<platform::TPersistent>(a.Values[0])); }),
        Read("Kind", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TControlScrollBar>(a).Kind())); }),
        Read("ScrollPos", 0, [](Variant& r, Args& a) { r = Variant(Self<TControlScrollBar>(a).ScrollPos()); }),
        INT_PROPERTY(TControlScrollBar, Margin),
        INT_PROPERTY(TControlScrollBar, Increment),
        INT_PROPERTY(TControlScrollBar, Range),
        INT_PROPERTY(TControlScrollBar, Position),
        BOOL_PROPERTY(TControlScrollBar, Tracking),
        BOOL_PROPERTY(TControlScrollBar, Visible),
    };
    return members;
}

// The scroll bars are exposed as objects, so a script can reach their own properties through
// ScrollBarMembers after reading HorzScrollBar or VertScrollBar.
const std::vector<Member>& ScrollingMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TScrollingWinControl>),
        NO_OP(TScrollingWinControl, "DisableAutoRange"),
        NO_OP(TScrollingWinControl, "EnableAutoRange"),
        Read("ScrollInView", 1,
             [](Variant&, Args& a) {
                 Self<TScrollingWinControl>(a).ScrollInView(CastOrNil<platform::TControl>(a.Values[0]));
             }),
        Read("HorzScrollBar", 0, [](Variant& r, Args& a) { r = Object(Self<TScrollingWinControl>(a).HorzScrollBar()); }),
        Write("HorzScrollBar",
              [](const Variant& v, Args& a) {
                  // Writing the property does not swap the bar object. The control's existing bar
                  // is told to Assign from the given one, so a bar object the script read earlier
                  // is still the one the control uses.
                  Self<TScrollingWinControl>(a).HorzScrollBar()->Assign(CastOrNil<TControlScrollBar>(v));
              }),
        Read("VertScrollBar", 0, [](Variant& r, Args& a) { r = Object(Self<TScrollingWinControl>(a).VertScrollBar()); }),
        Write("VertScrollBar",
              [](const Variant& v, Args& a) {
                  Self<TScrollingWinControl>(a).VertScrollBar()->Assign(CastOrNil<TControlScrollBar>(v));
              }),
    };
    return members;
}

const std::vector<Member>& ScrollBoxMembers()
{
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<platform::TScrollBox>),
        Read("BorderStyle", 0, [](Variant& r, Args& a) { r = Variant(int(Self<platform::TScrollBox>(a).BorderStyle())); }),
        Write("BorderStyle",
              [](const Variant& v, Args& a) {
                  // Only two styles are possible for a scroll box: 0 becomes bsNone and any other
                  // integer becomes bsSingle. A script that passes bsSizeable, which is 2,
                  // therefore gets bsSingle and no error.
                  Self<platform::TScrollBox>(a).SetBorderStyle(v.AsInteger() == 0 ? platform::bsNone : platform::bsSingle);
              }),
    };
    return members;
}

// Entries without a matching write, such as Active and Canvas, can only be read. GetFormImage is
// the one entry whose result goes through ZsAdoptObject instead of Object. The Menu read uses the
// comma operator: Self is evaluated first to resolve the form, its result is dropped, and nil
// becomes the answer.
const std::vector<Member>& CustomFormMembers()
{
    static const std::vector<Member> members = {
        Read("Close", 0, [](Variant&, Args& a) { Self<TCustomForm>(a).Close(); }),
        Read("CloseQuery", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomForm>(a).CloseQuery()); }),
        Read("DefocusControl", 2,
             [](Variant&, Args& a) {
                 Self<TCustomForm>(a).DefocusControl(CastOrNil<platform::TWinControl>(a.Values[0]), Bool(a.Values[1]));
             }),
        Read("FocusControl", 1,
             [](Variant&, Args& a) { Self<TCustomForm>(a).FocusControl(CastOrNil<platform::TWinControl>(a.Values[0])); }),
        Read("GetFormImage", 0, [](Variant& r, Args& a) { r = ZsAdoptObject(Self<TCustomForm>(a).GetFormImage()); }),
        Read("Hide", 0, [](Variant&, Args& a) { Self<TCustomForm>(a).Hide(); }),
        Read("Print", 0, [](Variant&, Args& a) { Self<TCustomForm>(a).Print(); }),
        Read("Release", 0, [](Variant&, Args& a) { Self<TCustomForm>(a).Release(); }),
        Read("SendCancelMode", 1,
             [](Variant&, Args& a) { Self<TCustomForm>(a).SendCancelMode(CastOrNil<platform::TControl>(a.Values[0])); }),
        Read("SetFocus", 0, [](Variant&, Args& a) { Self<TCustomForm>(a).SetFocus(); }),
        Read("SetFocusedControl", 1,
             [](Variant& r, Args& a) {
                 r = Variant(Self<TCustomForm>(a).SetFocusedControl(CastOrNil<platform::TWinControl>(a.Values[0])));
             }),
        Read("Show", 0, [](Variant&, Args& a) { Self<TCustomForm>(a).Show(); }),
        Read("ShowModal", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomForm>(a).ShowModal()); }),
        Read("Active", 0, [](Variant& r, Args& a) { r = Variant(Self<TCustomForm>(a).Active()); }),
        Read("ActiveControl", 0, [](Variant& r, Args& a) { r = Object(Self<TCustomForm>(a).ActiveControl()); }),
        Write("ActiveControl",
              [](const Variant& v, Args& a) {
                  Self<TCustomForm>(a).SetActiveControl(CastOrNil<platform::TWinControl>(v));
              }),
        Read("ActiveOleControl", 0, [](Variant& r, Args& a) { r = Object(Self<TCustomForm>(a).ActiveOleControl()); }),
        Write("ActiveOleControl",
              [](const Variant& v, Args& a) {
                  Self<TCustomForm>(a).SetActiveOleControl(CastOrNil<platform::TWinControl>(v));
              }),
        Read("Canvas", 0, [](Variant& r, Args& a) { r = Object(Self<TCustomForm>(a).Canvas()); }),
        BOOL_PROPERTY(TCustomForm, DropTarget),
        STRING_PROPERTY(TCustomForm, HelpFile),
        BOOL_PROPERTY(TCustomForm, KeyPreview),
        // The platform here has no menu classes: nothing but nil is a menu.
        Read("Menu", 0, [](Variant& r, Args& a) { r = (Self<TCustomForm>(a), Object(nullptr)); }),
        Write("Menu",
              [](const Variant& v, Args& a) {
                  // Called for its effect alone, so that the form is resolved before the value is
                  // looked at, although nothing on the form changes.
                  Self<TCustomForm>(a);
                  // Assigning nil is accepted and has no effect; a value that converts to an
                  // object is refused.
                  if (ZsVariantToObject(v) != nullptr)
                      throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
              }),
        INT_PROPERTY(TCustomForm, ModalResult),
        Read("WindowState", 0, [](Variant& r, Args& a) { r = Variant(int(Self<TCustomForm>(a).WindowState())); }),
        Write("WindowState",
              [](const Variant& v, Args& a) {
                  // The value stays a plain int until it has been checked, because casting first
                  // would produce a TWindowState outside the enumeration.
                  const int state = v.AsInteger();
                  // Both ends are included: wsMaximized, 2 for scripts, passes, while 3 or -1
                  // raises ERangeError. The test comes before SetWindowState, so a refused value
                  // leaves the form as it was.
                  if (state < platform::wsNormal || state > platform::wsMaximized)
                      throw platform::ERangeError(QStringLiteral("Range check error"));
                  Self<TCustomForm>(a).SetWindowState(platform::TWindowState(state));
              }),
    };
    return members;
}

// The program has no windows inside windows: arranging them does nothing.
const std::vector<Member>& FormMembers()
{
    // Create and CreateNew run the same function, so a script gets the same kind of construction
    // from either.
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<platform::TForm>),
        Read("CreateNew", 1, CreateComponent<platform::TForm>),
        NO_OP(platform::TForm, "ArrangeIcons"),
        NO_OP(platform::TForm, "Cascade"),
        NO_OP(platform::TForm, "Next"),
        NO_OP(platform::TForm, "Previous"),
        NO_OP(platform::TForm, "Tile"),
    };
    return members;
}

const std::vector<Member>& ScreenMembers()
{
    // Cursors is refused in both directions, with the write entry spelled out by hand as a
    // Kind::Set member. DefaultIme and DefaultKbLayout give fixed answers, an empty text and 0,
    // after Self has resolved the screen object. The sizes, counts and form lists have no write
    // entry.
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TScreen>),
        Read("ActiveControl", 0, [](Variant& r, Args& a) { r = Object(Self<TScreen>(a).ActiveControl()); }),
        Read("ActiveCustomForm", 0, [](Variant& r, Args& a) { r = Object(Self<TScreen>(a).ActiveCustomForm()); }),
        Read("ActiveForm", 0, [](Variant& r, Args& a) { r = Object(Self<TScreen>(a).ActiveForm()); }),
        Read("CustomFormCount", 0, [](Variant& r, Args& a) { r = Variant(Self<TScreen>(a).CustomFormCount()); }),
        Read("CustomForms", 1, [](Variant& r, Args& a) { r = Object(Self<TScreen>(a).CustomForms(Int(a, 0))); }),
        INT_PROPERTY(TScreen, Cursor),
        // Any count: an indexed write reads the member first, and is refused
        // there.
        RefusedRead("TScreen", "Cursors", -1),
        {Kind::Set, "Cursors", 1, {1}, 0, {},
         [](const Variant&, Args&) { ZsNotImplemented(QStringLiteral("TScreen.Cursors")); }},
        Read("DataModules", 1, [](Variant& r, Args& a) { r = Object(Self<TScreen>(a).DataModules(Int(a, 0))); }),
        Read("DataModuleCount", 0, [](Variant& r, Args& a) { r = Variant(Self<TScreen>(a).DataModuleCount()); }),
        Read("IconFont", 0, [](Variant& r, Args& a) { r = Object(Self<TScreen>(a).IconFont()); }),
        Write("IconFont", [](const Variant& v, Args& a) { Self<TScreen>(a).SetIconFont(CastOrNil<platform::TFont>(v)); }),
        Read("Fonts", 0, [](Variant& r, Args& a) { r = Object(Self<TScreen>(a).Fonts()); }),
        Read("FormCount", 0, [](Variant& r, Args& a) { r = Variant(Self<TScreen>(a).FormCount()); }),
        IndexedRead("Forms", 1, [](Variant& r, Args& a) { r = Object(Self<TScreen>(a).Forms(Int(a, 0))); }),
        RefusedRead("TScreen", "Imes", 0),
        Read("DefaultIme", 0, [](Variant& r, Args& a) { r = (Self<TScreen>(a), TextResult(QString())); }),
        Read("DefaultKbLayout", 0, [](Variant& r, Args& a) { r = (Self<TScreen>(a), Variant(0)); }),
        Read("Height", 0, [](Variant& r, Args& a) { r = Variant(Self<TScreen>(a).Height()); }),
        Read("PixelsPerInch", 0, [](Variant& r, Args& a) { r = Variant(Self<TScreen>(a).PixelsPerInch()); }),
        Read("Width", 0, [](Variant& r, Args& a) { r = Variant(Self<TScreen>(a).Width()); }),
    };
    return members;
}

// Pumps the program's events for a script, at most every 10 ms, through the
// platform's guarded pump (which the preview and designer refuse to enter
// again from inside themselves).
void PumpForScript()
{
    // One timer serves the whole process. HandleMessage and ProcessMessages both come here, so
    // calls to one count against the interval of the other.
    static QElapsedTimer last;
    // Until the first start the timer is invalid, so the first call pumps at once. With calls at
    // 0, 4, 9, 12 and 20 ms, and quick pumps, only those at 0 and 12 go through: the one at 20
    // comes just 8 ms after the last restart. A skipped call returns without waiting.
    if (last.isValid() && last.elapsed() < 10)
        return;
    // Restarted before the pump, so the interval runs from the start of one pump to the next. A
    // script called from an event handled inside ProcessMessages already sees the new start and
    // returns early while fewer than 10 ms have passed.
    last.start();
    platform::Application().ProcessMessages();
}

// What a script's exception object says, for ShowException.
QString ExceptionText(const Variant& v)
{
    // Three outcomes follow: the message of an interpreter exception object, an empty text for
    // another object whose class descends from "Exception", and EInvalidCast for nil or an
    // unrelated object.
    platform::TObject* object = ZsVariantToObject(v);
    // A dynamic_cast of a null pointer gives null, so nil needs no test of its own here and falls
    // through to the throw at the end.
    if (auto* e = dynamic_cast<TZsExceptionObject*>(object))
        return e->Message();
    // The null test has to come first, since ClassInfo is called through the pointer. The ancestor
    // is looked up by name, not by a class info object.
    if (object != nullptr && object->ClassInfo().InheritsFrom(QStringLiteral("Exception")))
        return QString();
    throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
}

const std::vector<Member>& ApplicationMembers()
{
    // Help answers false and opens nothing: the program has no help system.
    const Get noHelp = [](Variant& r, Args& a) { r = (Self<TApplication>(a), Variant(false)); };
    // Several names lead to the same place: HideHint does what CancelHint does, CurrentHelpFile
    // reads the value of HelpFile, and HandleMessage pumps exactly as ProcessMessages does. The
    // members that only answer or refuse still have entries, so the interpreter finds their names.
    static const std::vector<Member> members = {
        Read("Create", 1, CreateComponent<TApplication>),
        Read("BringToFront", 0, [](Variant&, Args& a) { Self<TApplication>(a).BringToFront(); }),
        NO_OP(TApplication, "ControlDestroyed"),
        Read("CancelHint", 0, [](Variant&, Args& a) { Self<TApplication>(a).CancelHint(); }),
        // The class must be a form's; the new form belongs to the
        // application object and reaches the script's variable.
        Read("CreateForm", {0, ztfVarParam},
             [](Variant&, Args& a) {
                 // The application object is resolved before the arguments are examined and is
                 // used again once the class has been accepted.
                 TApplication& application = Self<TApplication>(a);
                 const platform::TClassInfo* formClass = ZsVariantToClass(a.Values[0]);
                 // The null test guards the InheritsFrom call after it. Any class that is not
                 // derived from TForm, a data module for instance, is refused before anything is
                 // created.
                 if (formClass == nullptr || !formClass->InheritsFrom(platform::TForm::StaticClassInfo()))
                     throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
                 // Values[1] is the var parameter declared by the flag list above. It is written
                 // only after CreateForm has returned, so a refused class or a failed creation
                 // does not reach this assignment.
                 a.Values[1] = Object(application.CreateForm(*formClass));
             }),
        // The exception the running handler deals with, if any, is shown.
        Read("HandleException", 1,
             [](Variant&, Args& a) {
                 TApplication& application = Self<TApplication>(a);
                 // The argument is converted and the result dropped. What is shown depends on
                 // ZsHandledException alone; when that gives null, the call shows nothing and
                 // raises no error of its own.
                 ZsVariantToObject(a.Values[0]);
                 if (const TZsExceptionObject* e = ZsHandledException())
                     application.ShowException(platform::Exception(e->Message()));
             }),
        Read("HandleMessage", 0, [](Variant&, Args& a) { (Self<TApplication>(a), PumpForScript()); }),
        Read("HelpCommand", 2, noHelp),
        Read("HelpContext", 1, noHelp),
        Read("HelpJump", 1, noHelp),
        Read("HideHint", 0, [](Variant&, Args& a) { Self<TApplication>(a).CancelHint(); }),
        NO_OP(TApplication, "Initialize"),
        Read("MessageBox", 3,
             [](Variant& r, Args& a) {
                 // Resolves the application object only; the box itself comes from the platform's
                 // free function and does not use it.
                 Self<TApplication>(a);
                 // The flags are read as 64 bits and then narrowed, so a value with the top bit
                 // set keeps its bits: 2147483648 is too big for a signed 32-bit integer but
                 // arrives unchanged, and -1 becomes 4294967295.
                 r = Variant(platform::MessageBox(Text(a, 0), Text(a, 1), quint32(Int64(a, 2))));
             }),
        Read("Minimize", 0, [](Variant&, Args& a) { Self<TApplication>(a).Minimize(); }),
        NO_OP(TApplication, "NormalizeAllTopMosts"),
        NO_OP(TApplication, "NormalizeTopMosts"),
        Read("ProcessMessages", 0, [](Variant&, Args& a) { (Self<TApplication>(a), PumpForScript()); }),
        Read("Restore", 0, [](Variant&, Args& a) { Self<TApplication>(a).Restore(); }),
        NO_OP(TApplication, "RestoreTopMosts"),
        // A second main loop under a running report: refused.
        RefusedRead("TApplication", "Run", 0),
        Read("ShowException", 1,
             [](Variant&, Args& a) {
                 // ExceptionText runs before ShowException, so an argument that is not an
                 // exception raises EInvalidCast and no message appears. The text is wrapped in a
                 // plain platform Exception, which means the script's own exception class is not
                 // passed on.
                 TApplication& application = Self<TApplication>(a);
                 application.ShowException(platform::Exception(ExceptionText(a.Values[0])));
             }),
        // Ends the program the way closing its main window does, once the
        // script and the report have returned.
        Read("Terminate", 0, [](Variant&, Args& a) { Self<TApplication>(a).RequestTerminate(); }),
        Read("Active", 0, [](Variant& r, Args& a) { r = Variant(Self<TApplication>(a).Active()); }),
        Read("CurrentHelpFile", 0, [](Variant& r, Args& a) { r = TextResult(Self<TApplication>(a).HelpFile()); }),
        RefusedRead("TApplication", "DialogHandle", 0),
        RefusedWrite("TApplication", "DialogHandle"),
        Read("ExeName", 0, [](Variant& r, Args& a) { r = TextResult(Self<TApplication>(a).ExeName()); }),
        RefusedRead("TApplication", "Handle", 0),
        RefusedWrite("TApplication", "Handle"),
        STRING_PROPERTY(TApplication, HelpFile),
        STRING_PROPERTY(TApplication, Hint),
        STRING_PROPERTY(TApplication, Title),
        INT_PROPERTY(TApplication, HintColor),
        INT_PROPERTY(TApplication, HintPause),
        INT_PROPERTY(TApplication, HintShortPause),
        INT_PROPERTY(TApplication, HintHidePause),
        Read("Icon", 0, [](Variant& r, Args& a) { r = Object(Self<TApplication>(a).Icon()); }),
        Write("Icon", [](const Variant& v, Args& a) { Self<TApplication>(a).SetIcon(CastOrNil<platform::TIcon>(v)); }),
        Read("MainForm", 0, [](Variant& r, Args& a) { r = Object(Self<TApplication>(a).MainForm()); }),
        BOOL_PROPERTY(TApplication, ShowHint),
        BOOL_PROPERTY(TApplication, ShowMainForm),
        BOOL_PROPERTY(TApplication, UpdateFormatSettings),
        BOOL_PROPERTY(TApplication, UpdateMetricSettings),
        Read("Terminated", 0, [](Variant& r, Args& a) { r = (Self<TApplication>(a), Variant(platform::Terminated())); }),
    };
    return members;
}

#undef INT_PROPERTY
#undef BOOL_PROPERTY
#undef STRING_PROPERTY
#undef NO_OP

// The window lists DisableTaskWindows handed out, by the number a script
// holds; each is given back once.
std::map<qint64, platform::TTaskWindowList>& TaskWindowLists()
{
    // Created on first use and kept for the rest of the process. An entry leaves through
    // EnableTaskWindows or, for all that remain, through ZsReleaseTaskWindows.
    static std::map<qint64, platform::TTaskWindowList> lists;
    return lists;
}

// Starts at 1 and only counts up, so 0, which a script would get from a nil pointer, is not handed
// out, and a number already given back does not come round again for a newer list.
qint64 nextTaskWindowList = 1;

// One global script function. The count is the number of arguments, and registration also uses it
// to build the list of argument types, so it must cover the highest index the lambda reads from
// Values.
struct Function {
    const char* name;
    int count;
    Get get;
};

const std::vector<Function>& Functions()
{
    // Application and Screen are functions without arguments that return the platform's own
    // objects, so scripts reach the same instances as the rest of the program.
    static const std::vector<Function> functions = {
        {"Application", 0, [](Variant& r, Args&) { r = Object(&platform::Application()); }},
        {"Screen", 0, [](Variant& r, Args&) { r = Object(&platform::Screen()); }},
        {"GetParentForm", 1,
         [](Variant& r, Args& a) {
             // A nil control gives nil as its parent form, because ParentForm must not be called
             // through a null pointer. ValidParentForm returns a reference, so its answer is an
             // object or an exception.
             const platform::TControl* control = CastOrNil<platform::TControl>(a.Values[0]);
             r = Object(control != nullptr ? control->ParentForm() : nullptr);
         }},
        {"ValidParentForm", 1,
         [](Variant& r, Args& a) { r = Object(&platform::ValidParentForm(CastOrNil<platform::TControl>(a.Values[0]))); }},
        // The argument names no window here; every window but the active
        // one is disabled.
        {"DisableTaskWindows", 1,
         [](Variant& r, Args&) {
             // The first list gets 1, the next 2, and so on, which lets a script nest several
             // calls and hand the lists back in any order.
             const qint64 token = nextTaskWindowList++;
             TaskWindowLists().emplace(token, platform::DisableTaskWindows());
             // The script sees a pointer value, but it is just the number. It is used only as a
             // key into the map and is not followed as an address.
             r = ZsPointerToVariant(token);
         }},
        {"EnableTaskWindows", 1,
         [](Variant&, Args& a) {
             // A number that was not handed out, or was already given back, is missing from the
             // map and raises EInvalidPointer. Giving back 1 twice works the first time and raises
             // the second time.
             const auto it = TaskWindowLists().find(ZsVariantToPointer(a.Values[0]));
             if (it == TaskWindowLists().end())
                 throw platform::EInvalidPointer(QString::fromLatin1(platform::SInvalidPointer));
             // The list is taken out and its entry erased before the windows are enabled. The
             // number is therefore spent even if enabling fails, and the shut-down release will
             // not handle the same list again. The move must precede the erase, which destroys the
             // stored list.
             const platform::TTaskWindowList list = std::move(it->second);
             TaskWindowLists().erase(it);
             platform::EnableTaskWindows(list);
         }},
        {"IsAccel", 2, [](Variant& r, Args& a) { r = Variant(platform::IsAccel(quint16(Int(a, 0)), Text(a, 1))); }},
        {"KeysToShiftState", 1,
         [](Variant& r, Args& a) { r = ZsSetToVariant(platform::KeysToShiftState(quint16(Int(a, 0)))); }},
        {"KeyDataToShiftState", 1,
         [](Variant& r, Args& a) { r = ZsSetToVariant(platform::KeyDataToShiftState(Int64(a, 0))); }},
        {"ForegroundTask", 0, [](Variant& r, Args&) { r = Variant(platform::Application().Active()); }},
    };
    return functions;
}

// Kind is reported to scripts as the platform's number, without translation, so these values have
// to agree with the platform's enumeration. The same holds for the window states below.
const Constant kScrollBarKinds[] = {{"sbHorizontal", 0}, {"sbVertical", 1}};
// The full list of border styles, although a scroll box distinguishes only the first two.
const Constant kBorderStyles[] = {{"bsNone", 0},   {"bsSingle", 1},     {"bsSizeable", 2},
                                  {"bsDialog", 3}, {"bsToolWindow", 4}, {"bsSizeToolWin", 5}};
// Several enumerations share this table and each starts again at 0, so a number has meaning only
// within its group: wsMaximized, poPrintToFit and caFree are all 2. A prefix does not always mark
// one group; fsNormal to fsStayOnTop and fsCreating to fsActivated are two, and so are poDesigned
// to poScreenCenter and poNone to poPrintToFit. A new name must continue the count of its own
// group.
const Constant kFormConstants[] = {
    {"wsNormal", 0},       {"wsMinimized", 1},      {"wsMaximized", 2},       {"fsNormal", 0},
    {"fsMDIChild", 1},     {"fsMDIForm", 2},        {"fsStayOnTop", 3},       {"biSystemMenu", 0},
    {"biMinimize", 1},     {"biMaximize", 2},       {"biHelp", 3},            {"poDesigned", 0},
    {"poDefault", 1},      {"poDefaultPosOnly", 2}, {"poDefaultSizeOnly", 3}, {"poScreenCenter", 4},
    {"poNone", 0},         {"poProportional", 1},   {"poPrintToFit", 2},      {"saIgnore", 0},
    {"saRestore", 1},      {"saMinimize", 2},       {"saMaximize", 3},        {"tbHorizontal", 0},
    {"tbVertical", 1},     {"caNone", 0},           {"caHide", 1},            {"caFree", 2},
    {"caMinimize", 3},     {"fsCreating", 0},       {"fsVisible", 1},         {"fsShowing", 2},
    {"fsModal", 3},        {"fsCreatedMDIChild", 4}, {"fsActivated", 5},
};
const Constant kTimerModes[] = {{"tmShow", 0}, {"tmHide", 1}};

// Enters the class under the platform's own class name and then attaches its members, so that the
// class is already known to the adapter when RegisterAll refers to it.
void AddClass(TZsInterpreterAdapter& a, const platform::TClassInfo& c, const std::vector<Member>& members)
{
    a.AddClass(kUnit, c, c.ClassName());
    RegisterAll(a, c, members);
}

} // namespace

void ZsReleaseTaskWindows()
{
    // The exchange leaves the shared map empty before the first list is enabled, and the loop
    // walks the old contents in ascending order of their numbers. A second call finds nothing to
    // do, and a number from before the release raises EInvalidPointer if a script still uses it.
    // The counter is not reset.
    for (auto& [token, list] : std::exchange(TaskWindowLists(), {}))
        platform::EnableTaskWindows(list);
}

Variant TZsInterpreterFormsEvent::CloseEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    // Receives the arguments as the script leaves them. The braces in the call below copy Sender
    // and the action, so args itself stays untouched until the result has been accepted.
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1)});
    const int action = after.Values[1].AsInteger();
    // With the script's numbers, caNone to caMinimize is 0 to 3: caFree, 2, is passed back, while
    // 4 raises. The throw comes before args[1] is written, which is what preserves the proposed
    // action.
    if (action < platform::caNone || action > platform::caMinimize)
        throw platform::ERangeError(QStringLiteral("Range check error"));
    args[1] = Variant(action);
    // The event has no result of its own; the answer travels back in args[1].
    return Variant();
}

// Serves both the close query and the idle event, since both have a sender followed by one boolean
// that the script may change.
Variant TZsInterpreterFormsEvent::BooleanVarEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), args.at(1)});
    // Bool turns whatever the script left in the parameter into a real boolean before the platform
    // reads it.
    args[1] = Variant(Bool(after.Values[1]));
    return Variant();
}

Variant TZsInterpreterFormsEvent::ExceptionEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    // Expected to be a variant array with the class name at index 0 and the message at index 1.
    const Variant& e = args.at(1);
    // For an array holding "EConvertError" and "bad value", the script sees an object of the class
    // info found for that name, with "bad value" as its message. The object is a local variable
    // and ends with this function, so the reference the script receives is valid only during the
    // call.
    TZsExceptionObject object(ZsExceptionClassInfo(platform::VarToStr(platform::VarArrayGet(e, {0}))),
                              platform::VarToStr(platform::VarArrayGet(e, {1})));
    // The call needs somewhere to put the arguments afterwards, but nothing is read back: changes
    // the script makes to them do not reach the platform.
    TZsInterpreterArgs after;
    event.CallScriptFunction(&after, {args.at(0), ZsObjectToVariant(&object)});
    return Variant();
}

Variant TZsInterpreterFormsEvent::ShowHintEvent(TZsInterpreterEvent&, std::vector<Variant>&)
{
    // No return statement follows, so this function relies on ZsNotImplemented leaving by an
    // exception.
    ZsNotImplemented(QStringLiteral("TShowHintEvent"));
}

// Runs through the unit in the order constants, classes, functions, event handlers. The general
// classes come before those built on them, TScrollingWinControl before TScrollBox and TCustomForm
// before TForm; a new table has to be added here to become visible to scripts.
void ZsRegisterFormsAdapter(TZsInterpreterAdapter& a)
{
    using namespace platform;
    AddConstants(a, kUnit, kScrollBarKinds);
    AddClass(a, TControlScrollBar::StaticClassInfo(), ScrollBarMembers());
    AddClass(a, TScrollingWinControl::StaticClassInfo(), ScrollingMembers());
    AddConstants(a, kUnit, kBorderStyles);
    AddClass(a, TScrollBox::StaticClassInfo(), ScrollBoxMembers());
    AddConstants(a, kUnit, kFormConstants);
    AddClass(a, TCustomForm::StaticClassInfo(), CustomFormMembers());
    AddClass(a, TForm::StaticClassInfo(), FormMembers());
    // This table is a temporary that ends with the statement, unlike the static ones above, so
    // registration must take what it needs from the members before it returns. As with forms, both
    // constructors do the same.
    AddClass(a, TDataModule::StaticClassInfo(),
             {Read("Create", 1, CreateComponent<TDataModule>), Read("CreateNew", 1, CreateComponent<TDataModule>)});
    AddClass(a, TScreen::StaticClassInfo(), ScreenMembers());
    AddConstants(a, kUnit, kTimerModes);
    AddClass(a, TApplication::StaticClassInfo(), ApplicationMembers());
    // Passes the argument count twice, once as the count itself and once to size the list of
    // unrestricted types.
    for (const Function& f : Functions())
        a.AddFunction(kUnit, QString::fromLatin1(f.name), f.get, f.count, AnyTypes(f.count), 0);
    // Holds the adapter by reference, which is fine because the lambda is used only inside this
    // function. The handlers share one event class and differ only in the type name and the
    // function that runs.
    const auto handler = [&a](const char* type, TZsEventCode code) {
        a.AddHandler(kUnit, QString::fromLatin1(type), ZsEventClassOf<TZsInterpreterFormsEvent>(), std::move(code));
    };
    handler("TCloseEvent", &TZsInterpreterFormsEvent::CloseEvent);
    // Registered with the same function as TIdleEvent below, so a change to BooleanVarEvent
    // affects both events.
    handler("TCloseQueryEvent", &TZsInterpreterFormsEvent::BooleanVarEvent);
    handler("TExceptionEvent", &TZsInterpreterFormsEvent::ExceptionEvent);
    handler("TIdleEvent", &TZsInterpreterFormsEvent::BooleanVarEvent);
    handler("TShowHintEvent", &TZsInterpreterFormsEvent::ShowHintEvent);
    // Separate from the script registration above: this call gets the class info alone and not the
    // adapter.
    RegisterClass(TScrollBox::StaticClassInfo());
}

} // namespace zivurozuzidev
