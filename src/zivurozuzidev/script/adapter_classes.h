#pragma once

#include "zivurozuzidev/script/interpreter_events.h"
#include "zivurozuzidev/script/library_adapters.h"

// The Classes unit of report scripts (ZsRegisterClassesAdapter): persistent
// objects and the text-line lists with their constants, and the two common
// event types, TNotifyEvent and THelpEvent. ZsRegisterRMStringListAdapter
// gives the platform's string list a second script name,
// "TRMUnicodeStringList" of unit "cZivuroZuzidev", with its members.
namespace zivurozuzidev {

// The event objects that call script procedures from TNotifyEvent and
// THelpEvent properties.
class TZsInterpreterClassesEvent : public TZsInterpreterEvent {
public:
    using TZsInterpreterEvent::TZsInterpreterEvent;

    // (Sender): the procedure is called with the sender.
    static Variant NotifyEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Command, Data, var CallHelp): CallHelp comes back as the procedure
    // left it; the result is the procedure's as a Boolean.
    static Variant HelpEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
};

void ZsRegisterRMStringListAdapter(TZsInterpreterAdapter& adapter);

} // namespace zivurozuzidev
