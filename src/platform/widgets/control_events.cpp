/*
 * Translates keys, mouse buttons and modifiers between Qt's codes and the VK and shift-state
 * values that event handlers work with, and carries event calls to those handlers. The key lookups
 * share two tables, each built on first use and only read afterwards. An event call packs its
 * arguments into a vector of Variants in the order of the handler's parameters and passes that
 * vector to the bound method. Arguments the handler may change are then read back by position into
 * the caller's variables, so the packing order, the read-back index and the event's type
 * description have to be changed together.
 */
#include "platform/widgets/control_events.h"

#include "platform/runtime/exceptions.h"
#include "platform/widgets/controls.h"

#include <QGuiApplication>
#include <QHash>
#include <Qt>

namespace platform {

namespace {

// Keys whose code does not follow from their character.
const QHash<int, quint16>& KeyTable()
{
    // Several Qt keys may share one code, because Qt names the character and VK the physical key:
    // Key_Semicolon and Key_Colon both give 186. A second key added for a code also becomes a
    // candidate in the backward search of VKToQtKey.
    static const QHash<int, quint16> table = {
        {Qt::Key_Cancel, VK_CANCEL},
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Clear, VK_CLEAR},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Alt, VK_MENU},
        {Qt::Key_AltGr, VK_MENU},
        {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_CapsLock, VK_CAPITAL},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},
        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Select, VK_SELECT},
        {Qt::Key_Printer, VK_PRINT},
        {Qt::Key_Execute, VK_EXECUTE},
        {Qt::Key_Print, VK_SNAPSHOT},
        {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Help, VK_HELP},
        {Qt::Key_Super_L, VK_LWIN},
        {Qt::Key_Super_R, VK_RWIN},
        {Qt::Key_Menu, VK_APPS},
        {Qt::Key_NumLock, VK_NUMLOCK},
        {Qt::Key_ScrollLock, VK_SCROLL},
        // The punctuation keys of a US layout.
        {Qt::Key_Semicolon, 186},
        {Qt::Key_Colon, 186},
        {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},
        {Qt::Key_Comma, 188},
        {Qt::Key_Less, 188},
        {Qt::Key_Minus, 189},
        {Qt::Key_Underscore, 189},
        {Qt::Key_Period, 190},
        {Qt::Key_Greater, 190},
        {Qt::Key_Slash, 191},
        {Qt::Key_Question, 191},
        {Qt::Key_QuoteLeft, 192},
        {Qt::Key_AsciiTilde, 192},
        {Qt::Key_BracketLeft, 219},
        {Qt::Key_BraceLeft, 219},
        {Qt::Key_Backslash, 220},
        {Qt::Key_Bar, 220},
        {Qt::Key_BracketRight, 221},
        {Qt::Key_BraceRight, 221},
        {Qt::Key_Apostrophe, 222},
        {Qt::Key_QuoteDbl, 222},
    };
    return table;
}

// Keys that have a different code on the keypad, plus its Enter. Key_Plus is VK_ADD here but 187
// in KeyTable, so this table has to be asked first when the key comes from the keypad.
const QHash<int, quint16>& KeypadTable()
{
    static const QHash<int, quint16> table = {
        {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
        {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
        {Qt::Key_Enter, VK_RETURN},
    };
    return table;
}

} // namespace

// Returns 0 for a key that has no code. With keypad set, Key_5 gives VK_NUMPAD0 + 5; without it,
// the plain character code of '5'.
quint16 QtKeyToVK(int qtKey, bool keypad)
{
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return quint16(VK_NUMPAD0 + (qtKey - Qt::Key_0));
        // A keypad key missing from this table, such as Key_Home with NumLock off, goes on to the
        // general rules below.
        if (auto it = KeypadTable().find(qtKey); it != KeypadTable().end())
            return it.value();
    }
    // Qt numbers these keys by their ASCII digit or capital letter, and the VK codes do the same,
    // so the value passes through unchanged.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return quint16(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return quint16(VK_F1 + (qtKey - Qt::Key_F1));
    return KeyTable().value(qtKey, 0);
}

// The way back from QtKeyToVK, 0 when no key has the code. Whether the key was on the keypad is
// lost: VK_NUMPAD0 + 5 gives Key_5, which turns into '5' if converted again without the keypad
// flag.
int VKToQtKey(quint16 vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F24)
        return Qt::Key_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    // A search by value, since the table is keyed by Qt key. Backtab and Enter are passed over so
    // that VK_TAB gives Key_Tab and VK_RETURN gives Key_Return, whatever order the hash is walked
    // in.
    for (auto it = KeyTable().begin(); it != KeyTable().end(); ++it)
        if (it.value() == vk && it.key() != Qt::Key_Backtab && it.key() != Qt::Key_Enter)
            return it.key();
    // Reached for codes that only the keypad has, such as VK_MULTIPLY; VK_RETURN was already
    // answered by the loop above.
    for (auto it = KeypadTable().begin(); it != KeypadTable().end(); ++it)
        if (it.value() == vk)
            return it.key();
    return 0;
}

// The double click has its own argument because Qt reports it as a kind of event, not as a button
// or modifier bit. Other modifiers, such as Meta, and further mouse buttons leave no trace in the
// result.
TShiftState ShiftStateFromQt(int modifiers, int buttons, bool doubleClick)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    if (doubleClick)
        shift |= ssDouble;
    return shift;
}

// Only Shift, Alt and Ctrl come back; button and double-click bits are dropped, so ssShift |
// ssLeft gives just ShiftModifier.
int ShiftStateToQtModifiers(TShiftState shift)
{
    int modifiers = Qt::NoModifier;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

TMouseButton MouseButtonFromQt(int qtButton)
{
    switch (qtButton) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    // Any other value, Qt::NoButton included, counts as the left button.
    default: return mbLeft;
    }
}

namespace {

// Flags of 0 describe a plain value parameter; pfVar marks one the handler may change.
TMethodParam Param(const char* name, const char* type, quint8 flags = 0)
{
    return {flags, QString::fromLatin1(name), QString::fromLatin1(type)};
}

Variant Object(const TObject* object)
{
    return Variant::FromObject(object);
}

TObject* ObjectOf(const Variant& v)
{
    // A handler may leave its object argument empty or null; that is answered here as no object,
    // before a handle is asked for.
    if (v.IsEmpty() || v.IsNull())
        return nullptr;
    return ObjectFromHandle(v.AsObjectHandle());
}

} // namespace

// Defines one function per event type, TypeInfoTKeyEvent() for TKeyEvent, for example. The
// description is a function-local static, so it is built at the first call and the reference
// returned stays valid from then on.
#define KELVORA_EVENT_TYPE(Name, ...)                                                                                  \
    const TTypeInfo& TypeInfo##Name()                                                                                  \
    {                                                                                                                  \
        static const TTypeInfo t =                                                                                     \
            TTypeInfo::Method(QStringLiteral(#Name), TMethodKind::mkProcedure, {__VA_ARGS__});                         \
        return t;                                                                                                      \
    }

// The position of a pfVar parameter is the index its call operator reads back: Key is second in
// TKeyEvent, hence args[1] there.
KELVORA_EVENT_TYPE(TMouseEvent, Param("Sender", "TObject"), Param("Button", "TMouseButton"),
                   Param("Shift", "TShiftState"), Param("X", "Integer"), Param("Y", "Integer"))
KELVORA_EVENT_TYPE(TMouseMoveEvent, Param("Sender", "TObject"), Param("Shift", "TShiftState"), Param("X", "Integer"),
                   Param("Y", "Integer"))
KELVORA_EVENT_TYPE(TKeyEvent, Param("Sender", "TObject"), Param("Key", "Word", pfVar), Param("Shift", "TShiftState"))
KELVORA_EVENT_TYPE(TKeyPressEvent, Param("Sender", "TObject"), Param("Key", "Char", pfVar))
KELVORA_EVENT_TYPE(TDragOverEvent, Param("Sender", "TObject"), Param("Source", "TObject"), Param("X", "Integer"),
                   Param("Y", "Integer"), Param("State", "TDragState"), Param("Accept", "Boolean", pfVar))
KELVORA_EVENT_TYPE(TDragDropEvent, Param("Sender", "TObject"), Param("Source", "TObject"), Param("X", "Integer"),
                   Param("Y", "Integer"))
KELVORA_EVENT_TYPE(TStartDragEvent, Param("Sender", "TObject"), Param("DragObject", "TDragObject", pfVar))
KELVORA_EVENT_TYPE(TEndDragEvent, Param("Sender", "TObject"), Param("Target", "TObject"), Param("X", "Integer"),
                   Param("Y", "Integer"))
KELVORA_EVENT_TYPE(TDrawItemEvent, Param("Control", "TWinControl"), Param("Index", "Integer"),
                   Param("Rect", "TRect"), Param("State", "TOwnerDrawState"))
KELVORA_EVENT_TYPE(TMeasureItemEvent, Param("Control", "TWinControl"), Param("Index", "Integer"),
                   Param("Height", "Integer", pfVar))
KELVORA_EVENT_TYPE(TScrollEvent, Param("Sender", "TObject"), Param("ScrollCode", "TScrollCode"),
                   Param("ScrollPos", "Integer", pfVar))
KELVORA_EVENT_TYPE(TCloseEvent, Param("Sender", "TObject"), Param("Action", "TCloseAction", pfVar))
KELVORA_EVENT_TYPE(TCloseQueryEvent, Param("Sender", "TObject"), Param("CanClose", "Boolean", pfVar))
KELVORA_EVENT_TYPE(TExceptionEvent, Param("Sender", "TObject"), Param("E", "Exception"))
KELVORA_EVENT_TYPE(TIdleEvent, Param("Sender", "TObject"), Param("Done", "Boolean", pfVar))
KELVORA_EVENT_TYPE(TShowHintEvent, Param("HintStr", "String", pfVar), Param("CanShow", "Boolean", pfVar),
                   Param("HintInfo", "THintInfo", pfVar))

#undef KELVORA_EVENT_TYPE

void TMethodSlot::operator()(TObject* Sender) const
{
    std::vector<Variant> args{Object(Sender)};
    method_(args);
}

void TMethodSlot::operator()(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) const
{
    // Enumerations and sets travel as plain integers.
    std::vector<Variant> args{Object(Sender), Variant(int(Button)), Variant(int(Shift)), Variant(X), Variant(Y)};
    method_(args);
}

void TMethodSlot::operator()(TObject* Sender, TShiftState Shift, int X, int Y) const
{
    std::vector<Variant> args{Object(Sender), Variant(int(Shift)), Variant(X), Variant(Y)};
    method_(args);
}

void TMethodSlot::operator()(TObject* Sender, quint16& Key, TShiftState Shift) const
{
    std::vector<Variant> args{Object(Sender), Variant(int(Key)), Variant(int(Shift))};
    method_(args);
    // Written only after the handler has returned, so a handler that throws leaves the caller's
    // key as it was.
    Key = quint16(args[1].AsInteger());
}

void TMethodSlot::operator()(TObject* Sender, QChar& Key) const
{
    // The character travels as a string, so the handler may hand back any length: "ab" gives 'a',
    // and an empty string gives the null character.
    std::vector<Variant> args{Object(Sender), Variant::FromString(QString(Key), varUString)};
    method_(args);
    const QString text = VarToStr(args[1]);
    Key = text.isEmpty() ? QChar() : text.at(0);
}

void TMethodSlot::operator()(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) const
{
    std::vector<Variant> args{Object(Sender), Object(Source), Variant(X), Variant(Y), Variant(int(State)),
                              Variant(Accept)};
    method_(args);
    Accept = args[5].AsBoolean();
}

void TMethodSlot::operator()(TObject* Sender, TObject* SourceOrTarget, int X, int Y) const
{
    // Serves both TDragDropEvent and TEndDragEvent, whose parameters have the same types; the
    // second object is the source in one and the target in the other.
    std::vector<Variant> args{Object(Sender), Object(SourceOrTarget), Variant(X), Variant(Y)};
    method_(args);
}

void TMethodSlot::operator()(TObject* Sender, TDragObject*& DragObject) const
{
    std::vector<Variant> args{Object(Sender), Object(DragObject)};
    method_(args);
    TObject* given = ObjectOf(args[1]);
    auto* dragObject = dynamic_cast<TDragObject*>(given);
    // The cast also gives null for an object of another class, so the object itself is checked to
    // tell that case from a handler that gave none. No object is accepted; a wrong class raises
    // before DragObject is touched.
    if (given != nullptr && dragObject == nullptr)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    DragObject = dragObject;
}

void TMethodSlot::operator()(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State) const
{
    // The rectangle goes as an array of four numbers in the order left, top, right, bottom, and
    // changes to it are not read back.
    std::vector<Variant> args{Object(Control), Variant(Index),
                              VarArrayOf({Variant(Rect.Left), Variant(Rect.Top), Variant(Rect.Right),
                                          Variant(Rect.Bottom)}),
                              Variant(int(State))};
    method_(args);
}

void TMethodSlot::operator()(TWinControl* Control, int Index, int& Height) const
{
    std::vector<Variant> args{Object(Control), Variant(Index), Variant(Height)};
    method_(args);
    Height = args[2].AsInteger();
}

void TMethodSlot::operator()(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) const
{
    std::vector<Variant> args{Object(Sender), Variant(int(ScrollCode)), Variant(ScrollPos)};
    method_(args);
    ScrollPos = args[2].AsInteger();
}

void TMethodSlot::operator()(TObject* Sender, TCloseAction& Action) const
{
    std::vector<Variant> args{Object(Sender), Variant(int(Action))};
    method_(args);
    const int action = args[1].AsInteger();
    // The handler can put any integer here, so the range is checked before the cast; on an error
    // Action keeps its old value.
    if (action < caNone || action > caMinimize)
        throw ERangeError(QStringLiteral("Range check error"));
    Action = TCloseAction(action);
}

void TMethodSlot::operator()(TObject* Sender, bool& Flag) const
{
    // Used for events with a single Boolean var parameter, such as CanClose and Done.
    std::vector<Variant> args{Object(Sender), Variant(Flag)};
    method_(args);
    Flag = args[1].AsBoolean();
}

void TMethodSlot::operator()(TObject* Sender, const Exception& E) const
{
    // The handler receives the class name and the message as a two-element array, not the
    // exception object.
    std::vector<Variant> args{Object(Sender), VarArrayOf({Variant(QString::fromLatin1(E.ClassName())),
                                                          Variant(E.Message())})};
    method_(args);
}

void TMethodSlot::operator()(QString& HintStr, bool& CanShow) const
{
    std::vector<Variant> args{Variant(HintStr), Variant(CanShow)};
    method_(args);
    // This event has no Sender, so the arguments to read back start at index 0.
    HintStr = VarToStr(args[0]);
    CanShow = args[1].AsBoolean();
}

// Decodes the key flags of a mouse message: 0x5 is the left button with Shift, giving ssLeft |
// ssShift.
TShiftState KeysToShiftState(quint16 keys)
{
    constexpr quint16 MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10;
    TShiftState shift = 0;
    if (keys & MK_SHIFT)
        shift |= ssShift;
    if (keys & MK_CONTROL)
        shift |= ssCtrl;
    if (keys & MK_LBUTTON)
        shift |= ssLeft;
    if (keys & MK_RBUTTON)
        shift |= ssRight;
    if (keys & MK_MBUTTON)
        shift |= ssMiddle;
    // None of the flags above stands for Alt, so its state is asked from the keyboard at the time
    // of the call.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)
        shift |= ssAlt;
    return shift;
}

// The reverse split of KeysToShiftState: Alt is taken from the key data, while Shift and Ctrl are
// asked from the keyboard. Key data with the AltMask bit set while Ctrl is held gives ssAlt |
// ssCtrl.
TShiftState KeyDataToShiftState(qint64 keyData)
{
    constexpr qint64 AltMask = 0x20000000;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    TShiftState shift = 0;
    if (held & Qt::ShiftModifier)
        shift |= ssShift;
    if (held & Qt::ControlModifier)
        shift |= ssCtrl;
    if (keyData & AltMask)
        shift |= ssAlt;
    return shift;
}

// Tells whether vk, taken as a character, is the one marked by '&' in the caption, ignoring case.
// The first single '&' decides and later ones are not looked at; an '&' at the very end marks
// nothing, as the loop stops one character short.
bool IsAccel(quint16 vk, const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        // "&&" shows an ampersand and marks nothing.
        if (caption.at(i + 1) == QLatin1Char('&')) {
            // Steps over the second '&' of the pair, which would otherwise be read as a marker
            // itself: in "A&&B" it would make B the accelerator. In "Save && E&xit" the search
            // goes on and finds x.
            ++i;
            continue;
        }
        return caption.at(i + 1).toUpper() == QChar(vk).toUpper();
    }
    return false;
}

} // namespace platform
