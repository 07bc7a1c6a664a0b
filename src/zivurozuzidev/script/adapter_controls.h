#pragma once

#include "platform/widgets/controls.h"
#include "zivurozuzidev/script/interpreter_events.h"
#include "zivurozuzidev/script/library_adapters.h"

// The StdCtrls and Controls units of report scripts: the standard controls
// (ZsRegisterStdCtrlsAdapter), and the control base classes, image lists,
// cursor, hint, capture and drag functions (ZsRegisterControlsAdapter), with
// the event objects that call script procedures from the controls' owner-
// draw, scroll, mouse, key and drag events. No member hands out or takes a
// window, device or instance handle, a message or an address: those are
// registered and refused.
namespace zivurozuzidev {

// Each handler gets the platform's arguments (objects as object values,
// states as masks, a rectangle as [Left, Top, Right, Bottom]), gives the
// procedure its script values and hands the var arguments back converted as
// the event's type needs them. A value that does not convert raises, and
// the platform keeps the value it proposed.
class TZsInterpreterStdCtrlsEvent : public TZsInterpreterEvent {
public:
    using TZsInterpreterEvent::TZsInterpreterEvent;

    // (Control, Index, Rect, State): Rect as the array [Left, Top, Right,
    // Bottom], State as a set.
    static Variant DrawItemEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Control, Index, var Height).
    static Variant MeasureItemEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, ScrollCode, var ScrollPos): the code as a set value holding
    // its ordinal.
    static Variant ScrollEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
};

class TZsInterpreterControlsEvent : public TZsInterpreterEvent {
public:
    using TZsInterpreterEvent::TZsInterpreterEvent;

    // Shift states are sets of the 16 shift bits.
    static Variant MouseEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    static Variant MouseMoveEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, var Key, Shift).
    static Variant KeyEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, var Key): the first character the procedure left; an empty
    // string drops the key.
    static Variant KeyPressEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, Source, X, Y, State, var Accept): State as a set value
    // holding its ordinal.
    static Variant DragOverEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, Source or Target, X, Y).
    static Variant DragDropEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, var DragObject): nil or a TDragObject.
    static Variant StartDragEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
};

// The custom control class scripts name in the unit "IH_Controls"; the
// members it stands for (Paint, PaintWindow, Canvas) are registered on
// TCustomControl, so every custom control has them.
class THackCustomControl : public platform::TCustomControl {
public:
    KELVORA_CLASS(THackCustomControl)
    using platform::TCustomControl::TCustomControl;
};

void ZsRegisterStdCtrlsAdapter(TZsInterpreterAdapter& adapter);
void ZsRegisterControlsAdapter(TZsInterpreterAdapter& adapter);

} // namespace zivurozuzidev
