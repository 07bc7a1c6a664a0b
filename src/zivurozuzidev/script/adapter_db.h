#pragma once

#include "zivurozuzidev/script/interpreter_events.h"
#include "zivurozuzidev/script/library_adapters.h"

// The Db unit of report scripts (ZsRegisterDbAdapter): datasets with their
// cursor, bookmarks, searches and filters, fields of every kind, field and
// index definitions, data sources and links, check constraints, and the
// field, dataset and data-source events. No member takes or hands out a
// record buffer or an address: those are registered and refused, and a
// bookmark travels as a byte array that only its own dataset accepts.
namespace zivurozuzidev {

// Each handler gives the procedure the platform's arguments (fields,
// datasets and senders as objects, the error as an exception object) and
// hands the var arguments back: the text of a get-text event, Accept of a
// filter-record event, the action of an error event (one outside the
// enumeration raises ERangeError, and the dataset keeps its own).
class TZsInterpreterDbEvent : public TZsInterpreterEvent {
public:
    using TZsInterpreterEvent::TZsInterpreterEvent;

    // The events without var arguments: the arguments as they are.
    static Variant NotifyEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, var Text, DisplayText).
    static Variant FieldGetTextEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (DataSet, E, var Action).
    static Variant DataSetErrorEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (DataSet, var Accept).
    static Variant FilterRecordEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
};

} // namespace zivurozuzidev
