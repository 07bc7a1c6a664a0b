/*
 * Calls a bound method with a data event's arguments packed as Variants, and describes the
 * signature of each such event as type information. Each call operator of TDataMethodSlot builds a
 * vector in the event's parameter order, runs the method on it and, where the event has a var
 * parameter, reads the matching element back afterwards. Since the reading back comes after the
 * call, a method that raises leaves the caller's variables as they were.
 */
#include "platform/data/data_events.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/variant.h"

namespace platform {

namespace {

TMethodParam Param(const char* name, const char* type, quint8 flags = 0)
{
    return {flags, QString::fromLatin1(name), QString::fromLatin1(type)};
}

Variant Object(const TObject* object)
{
    return Variant::FromObject(object);
}

} // namespace

// The name serves both as the function's suffix and as the reported type name, and the remaining
// arguments become the parameter list. The local static is built on the first call, so the
// returned reference stays valid and names the same object each time.
#define KELVORA_DATA_EVENT_TYPE(Name, ...)                                                                             \
    const TTypeInfo& TypeInfo##Name()                                                                                  \
    {                                                                                                                  \
        static const TTypeInfo t =                                                                                     \
            TTypeInfo::Method(QStringLiteral(#Name), TMethodKind::mkProcedure, {__VA_ARGS__});                         \
        return t;                                                                                                      \
    }

KELVORA_DATA_EVENT_TYPE(TFieldNotifyEvent, Param("Sender", "TField"))
KELVORA_DATA_EVENT_TYPE(TFieldGetTextEvent, Param("Sender", "TField"), Param("Text", "String", pfVar),
                        Param("DisplayText", "Boolean"))
KELVORA_DATA_EVENT_TYPE(TFieldSetTextEvent, Param("Sender", "TField"), Param("Text", "String", pfConst))
KELVORA_DATA_EVENT_TYPE(TDataChangeEvent, Param("Sender", "TObject"), Param("Field", "TField"))
KELVORA_DATA_EVENT_TYPE(TDataSetNotifyEvent, Param("DataSet", "TDataSet"))
KELVORA_DATA_EVENT_TYPE(TDataSetErrorEvent, Param("DataSet", "TDataSet"), Param("E", "EDatabaseError"),
                        Param("Action", "TDataAction", pfVar))
KELVORA_DATA_EVENT_TYPE(TFilterRecordEvent, Param("DataSet", "TDataSet"), Param("Accept", "Boolean", pfVar))

#undef KELVORA_DATA_EVENT_TYPE

void TDataMethodSlot::operator()(TObject* Sender) const
{
    std::vector<Variant> args{Object(Sender)};
    method_(args);
}

void TDataMethodSlot::operator()(TField& Sender) const
{
    std::vector<Variant> args{Object(&Sender)};
    method_(args);
}

void TDataMethodSlot::operator()(TField& Sender, QString& Text, bool DisplayText) const
{
    std::vector<Variant> args{Object(&Sender), Variant(Text), Variant(DisplayText)};
    method_(args);
    // The method has worked on the Variant in the vector and not on Text itself, so the result is
    // fetched from element 1, behind the sender in element 0.
    Text = VarToStr(args[1]);
}

void TDataMethodSlot::operator()(TField& Sender, const QString& Text) const
{
    std::vector<Variant> args{Object(&Sender), Variant(Text)};
    method_(args);
}

void TDataMethodSlot::operator()(TObject* Sender, TField* Field) const
{
    std::vector<Variant> args{Object(Sender), Object(Field)};
    method_(args);
}

void TDataMethodSlot::operator()(TDataSet& DataSet) const
{
    std::vector<Variant> args{Object(&DataSet)};
    method_(args);
}

void TDataMethodSlot::operator()(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action) const
{
    std::vector<Variant> args{Object(&DataSet),
                              VarArrayOf({Variant(QString::fromLatin1(E.ClassName())), Variant(E.Message())}),
                              Variant(int(Action))};
    method_(args);
    const int action = args[2].AsInteger();
    // The ordinal is tested before the cast, so a number outside the enumeration does not reach
    // Action.
    if (action < daFail || action > daRetry)
        throw ERangeError(QStringLiteral("Range check error"));
    Action = TDataAction(action);
}

void TDataMethodSlot::operator()(TDataSet& DataSet, bool& Accept) const
{
    std::vector<Variant> args{Object(&DataSet), Variant(Accept)};
    method_(args);
    // Accept went in with the caller's value, so a method that does not touch it leaves the answer
    // unchanged.
    Accept = args[1].AsBoolean();
}

} // namespace platform
