#pragma once

#include "platform/data/dataset.h"
#include "platform/runtime/typeinfo.h"

#include <functional>

// The dataset layer's events as methods: what a field's, dataset's or data
// source's event property holds once a method (a script procedure) is bound
// to it, and the event types as the type information names them.
namespace platform {

const TTypeInfo& TypeInfoTFieldNotifyEvent();
const TTypeInfo& TypeInfoTFieldGetTextEvent();
const TTypeInfo& TypeInfoTFieldSetTextEvent();
const TTypeInfo& TypeInfoTDataChangeEvent();
const TTypeInfo& TypeInfoTDataSetNotifyEvent();
const TTypeInfo& TypeInfoTDataSetErrorEvent();
const TTypeInfo& TypeInfoTFilterRecordEvent();

// The arguments go to the method as Variants in the event's order: fields,
// datasets and senders as object values, texts as strings, flags as
// Booleans, the data action as its ordinal, the error as the array [class
// name, message]. The var arguments are taken back from what the method left
// in their place: the text, Accept, and an action of daFail to daRetry (any
// other raises ERangeError "Range check error" and the action stays).
class TDataMethodSlot {
public:
    explicit TDataMethodSlot(TMethod method) : method_(std::move(method)) {}
    const TMethod& Method() const { return method_; }

    void operator()(TObject* Sender) const;
    void operator()(TField& Sender) const;
    void operator()(TField& Sender, QString& Text, bool DisplayText) const;
    void operator()(TField& Sender, const QString& Text) const;
    void operator()(TObject* Sender, TField* Field) const;
    void operator()(TDataSet& DataSet) const;
    void operator()(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action) const;
    void operator()(TDataSet& DataSet, bool& Accept) const;

private:
    TMethod method_;
};

// The method a slot calls; empty for code of the program's own, or none.
template <class F>
TMethod DataMethodOf(const std::function<F>& slot)
{
    const TDataMethodSlot* s = slot.template target<TDataMethodSlot>();
    return s != nullptr ? s->Method() : TMethod();
}

// An event property over a slot member, for a class's registration table.
template <class T, auto Slot>
TPropInfo DataEventProperty(const char* name, const TTypeInfo& type)
{
    using F = std::remove_reference_t<decltype(std::declval<T&>().*Slot)>;
    return TPropBuilder<T>::Method(
        QString::fromLatin1(name), type, [](const T& o) { return DataMethodOf(o.*Slot); },
        [](T& o, const TMethod& m) { o.*Slot = m.Assigned() ? F(TDataMethodSlot(m)) : F(); });
}

} // namespace platform
