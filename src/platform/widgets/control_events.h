#pragma once

#include "platform/graphics/canvas.h"
#include "platform/runtime/object.h"
#include "platform/runtime/typeinfo.h"

#include <QChar>
#include <QtGlobal>
#include <functional>

// The event shapes of the platform's controls and forms, as std::function
// slots, with the key, shift-state and mouse-button values they carry. Qt
// events are turned into these values in one place: QtKeyToVK and the shift
// table below.
namespace platform {

// Shift-state bits, as scripts and templates receive them.
enum TShiftStateBit : quint16 {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
using TShiftState = quint16;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// Owner-draw state bits of a list or combo box item.
enum TOwnerDrawStateBit : quint16 {
    odSelected = 1,
    odGrayed = 2,
    odDisabled = 4,
    odChecked = 8,
    odFocused = 16,
};
using TOwnerDrawState = quint16;

class TWinControl;
class TDragObject;
class Exception;

// Virtual-key codes of the keys scripts name.
enum TVirtualKey : quint16 {
    VK_LBUTTON = 1,
    VK_RBUTTON = 2,
    VK_CANCEL = 3,
    VK_MBUTTON = 4,
    VK_BACK = 8,
    VK_TAB = 9,
    VK_CLEAR = 12,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_SELECT = 41,
    VK_PRINT = 42,
    VK_EXECUTE = 43,
    VK_SNAPSHOT = 44,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_HELP = 47,
    VK_LWIN = 91,
    VK_RWIN = 92,
    VK_APPS = 93,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SEPARATOR = 108,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F24 = 135,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
};

// The virtual-key code of a Qt key (Qt::Key); keypad says the key came from
// the numeric keypad. Letters and digits keep their upper-case character
// codes; 0 for a key the platform has no code for.
quint16 QtKeyToVK(int qtKey, bool keypad = false);
// The Qt key of a virtual-key code, for handing a changed key back; 0 for none.
int VKToQtKey(quint16 vk);
// The shift state of Qt's modifier and button flags (Qt::KeyboardModifiers,
// Qt::MouseButtons), plus ssDouble for a double click.
TShiftState ShiftStateFromQt(int modifiers, int buttons, bool doubleClick = false);
// Qt's modifier flags of a shift state (the button bits are dropped).
int ShiftStateToQtModifiers(TShiftState shift);
// The platform's mouse button of a Qt button (Qt::MouseButton); left for any other.
TMouseButton MouseButtonFromQt(int qtButton);

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// Key may be changed; 0 swallows the key.
using TKeyEvent = std::function<void(TObject* Sender, quint16& Key, TShiftState Shift)>;
// Key may be changed; character 0 swallows the key.
using TKeyPressEvent = std::function<void(TObject* Sender, QChar& Key)>;
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
// Source is the control being dragged; Accept starts false.
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
// DragObject starts nil; a handler may give the drag an object of its own.
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
// Target is nil when the drag ended nowhere that took it.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
// Height starts at the control's item height.
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;
// ScrollPos starts at the position the scroll would reach.
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;
// An exception the application is to show.
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
// Done starts true: the application waits for the next event; false asks
// to be idle again soon.
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
// A hint about to show: its text may change, CanShow false keeps it hidden.
using TShowHintEvent = std::function<void(QString& HintStr, bool& CanShow)>;

// The shift state of the key flags of a mouse message (MK_SHIFT 4,
// MK_CONTROL 8, the buttons 1, 2 and 16) and of a key message's data (the
// Alt bit 1 shl 29), each with the keys held down as the keyboard says.
TShiftState KeysToShiftState(quint16 keys);
TShiftState KeyDataToShiftState(qint64 keyData);
// Whether a caption's accelerator ("&x") is the key's character.
bool IsAccel(quint16 vk, const QString& caption);

// The event types as the type information names them, for event properties
// (TNotifyEvent is the type information's own).
const TTypeInfo& TypeInfoTMouseEvent();
const TTypeInfo& TypeInfoTMouseMoveEvent();
const TTypeInfo& TypeInfoTKeyEvent();
const TTypeInfo& TypeInfoTKeyPressEvent();
const TTypeInfo& TypeInfoTDragOverEvent();
const TTypeInfo& TypeInfoTDragDropEvent();
const TTypeInfo& TypeInfoTStartDragEvent();
const TTypeInfo& TypeInfoTEndDragEvent();
const TTypeInfo& TypeInfoTDrawItemEvent();
const TTypeInfo& TypeInfoTMeasureItemEvent();
const TTypeInfo& TypeInfoTScrollEvent();
const TTypeInfo& TypeInfoTCloseEvent();
const TTypeInfo& TypeInfoTCloseQueryEvent();
const TTypeInfo& TypeInfoTExceptionEvent();
const TTypeInfo& TypeInfoTIdleEvent();
const TTypeInfo& TypeInfoTShowHintEvent();

// An event slot that calls a method: what an event property holds once a
// method (a script procedure) is bound to it. The arguments go to the method
// as Variants in the event's order: objects as object values, enumerations,
// shift states and owner-draw states as integers, a character as a
// one-character string, a rectangle as the array [Left, Top, Right,
// Bottom], an exception as the array [class name, message]. A var argument
// is taken back from what the method left in its place: a key of 0 to
// 65535, a character (an empty string is #0), a Boolean, an integer, a
// close action (one of the four; any other raises ERangeError), a text, a
// drag object (nil, or an object of that class; another raises
// EInvalidCast). A value that does not convert raises and leaves the var
// argument as it was.
class TMethodSlot {
public:
    explicit TMethodSlot(TMethod method) : method_(std::move(method)) {}
    const TMethod& Method() const { return method_; }

    void operator()(TObject* Sender) const;
    void operator()(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) const;
    void operator()(TObject* Sender, TShiftState Shift, int X, int Y) const;
    void operator()(TObject* Sender, quint16& Key, TShiftState Shift) const;
    void operator()(TObject* Sender, QChar& Key) const;
    void operator()(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) const;
    void operator()(TObject* Sender, TObject* SourceOrTarget, int X, int Y) const;
    void operator()(TObject* Sender, TDragObject*& DragObject) const;
    void operator()(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State) const;
    void operator()(TWinControl* Control, int Index, int& Height) const;
    void operator()(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) const;
    void operator()(TObject* Sender, TCloseAction& Action) const;
    void operator()(TObject* Sender, bool& Flag) const;
    void operator()(TObject* Sender, const Exception& E) const;
    void operator()(QString& HintStr, bool& CanShow) const;

private:
    TMethod method_;
};

// The method an event slot calls; empty for a slot that runs code of the
// program's own, or none.
template <class F>
TMethod MethodOf(const std::function<F>& slot)
{
    const TMethodSlot* s = slot.template target<TMethodSlot>();
    return s != nullptr ? s->Method() : TMethod();
}

// An event property over a slot member, for a class's registration table.
template <class T, auto Slot>
TPropInfo EventProperty(const char* name, const TTypeInfo& type)
{
    return TPropBuilder<T>::Method(
        QString::fromLatin1(name), type, [](const T& o) { return MethodOf(o.*Slot); },
        [](T& o, const TMethod& m) {
            if (m.Assigned())
                o.*Slot = TMethodSlot(m);
            else
                o.*Slot = nullptr;
        });
}

} // namespace platform
