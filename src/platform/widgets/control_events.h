#pragma once

#include "platform/runtime/object.h"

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

} // namespace platform
