#pragma once

#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/script/interpreter_args.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Event objects: how a host object's event property calls a script
// procedure. The interpreter binds a procedure to an event property through
// the registry (TZsInterpreterAdapter::NewEvent), which makes an event object
// and the platform method the property then holds. The method holds the
// event object's handle, never the object: once the object is freed (its
// property re-bound, or its interpreter destroyed), firing the event calls
// nothing, and the object detaches itself from the property on the way out.
namespace zivurozuzidev {

class TZsInterpreterEvent;

// What event objects and the registry need of an interpreter: calling a
// script function of a unit with an object as the current instance. The
// evaluator implements it.
class IZsInterpreter {
public:
    virtual ~IZsInterpreter() = default;
    virtual Variant CallFunctionEx(platform::TObject* instance, const QString& unitName, const QString& functionName,
                                   TZsInterpreterArgs& args) = 0;
};

// Makes an object of one event class: the registry's EventClass.
using TZsEventClass = std::function<std::unique_ptr<TZsInterpreterEvent>(
    IZsInterpreter* owner, platform::TObject* instance, const QString& unitName, const QString& functionName,
    const QString& propName)>;
// A handler of an event type: the registry's Code. It receives the host's
// arguments and writes the script's var results back into them.
using TZsEventCode = std::function<Variant(TZsInterpreterEvent& event, std::vector<Variant>& args)>;

class TZsInterpreterEvent : public platform::TObject {
public:
    TZsInterpreterEvent(IZsInterpreter* owner, platform::TObject* instance, QString unitName, QString functionName,
                        QString propName);
    ~TZsInterpreterEvent() override;

    IZsInterpreter* Owner() const { return owner_; }
    // The object whose event is bound; nullptr once it is gone.
    platform::TObject* Instance() const { return platform::ObjectFromHandle(instance_); }
    const QString& UnitName() const { return unitName_; }
    const QString& FunctionName() const { return functionName_; }
    const QString& PropName() const { return propName_; }

    // The event's own argument record, made on first use.
    TZsInterpreterArgs& GetArgs();
    // Calls the bound procedure with params in args (nullptr: the event's
    // own record), cleared first; gives the procedure's result. Afterwards
    // the record's Values hold the final values of its var parameters.
    Variant CallScriptFunction(TZsInterpreterArgs* args, const std::vector<Variant>& params);
    // The handler every event type can use: the host's arguments go to the
    // procedure and the values it leaves come back by position.
    static Variant Forward(TZsInterpreterEvent& event, std::vector<Variant>& args);

    // The method a property holds to call code on this object.
    platform::TMethod MakeMethod(TZsEventCode code);

private:
    IZsInterpreter* owner_;
    quint64 instance_;
    QString unitName_;
    QString functionName_;
    QString propName_;
    std::unique_ptr<TZsInterpreterArgs> args_;
    platform::TMethod method_;
};

// The EventClass of an event class T (T's constructor takes the base's arguments).
template <class T>
TZsEventClass ZsEventClassOf()
{
    return [](IZsInterpreter* owner, platform::TObject* instance, const QString& unitName,
              const QString& functionName, const QString& propName) -> std::unique_ptr<TZsInterpreterEvent> {
        return std::make_unique<T>(owner, instance, unitName, functionName, propName);
    };
}

} // namespace zivurozuzidev
