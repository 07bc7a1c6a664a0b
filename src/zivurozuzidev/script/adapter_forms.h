#pragma once

#include "zivurozuzidev/script/interpreter_events.h"
#include "zivurozuzidev/script/library_adapters.h"

// The Forms unit of report scripts (ZsRegisterFormsAdapter): scrolling
// controls and their scroll bars, scroll boxes, forms and data modules, the
// screen and the application objects, with the close, close-query,
// exception, idle and hint events. Scripts keep the user's rights but never
// nest or end a message loop under a running report, and never reach a
// window handle.
namespace zivurozuzidev {

class TZsInterpreterFormsEvent : public TZsInterpreterEvent {
public:
    using TZsInterpreterEvent::TZsInterpreterEvent;

    // (Sender, var Action): an action outside the enumeration raises
    // ERangeError and the form keeps the action it proposed.
    static Variant CloseEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, var CanClose) and (Sender, var Done).
    static Variant BooleanVarEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, E): the platform's [class name, message] becomes an
    // exception object for the call.
    static Variant ExceptionEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // Never forwarded: raises "TShowHintEventnot implemented".
    static Variant ShowHintEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
};

// Re-enables the windows of every list DisableTaskWindows handed out that
// no script gave back; the library units' shut-down calls it.
void ZsReleaseTaskWindows();

} // namespace zivurozuzidev
