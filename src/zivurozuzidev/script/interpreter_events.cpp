#include "zivurozuzidev/script/interpreter_events.h"

#include <algorithm>

namespace zivurozuzidev {

TZsInterpreterEvent::TZsInterpreterEvent(IZsInterpreter* owner, platform::TObject* instance, QString unitName,
                                         QString functionName, QString propName)
    : owner_(owner),
      instance_(platform::HandleOf(instance)),
      unitName_(std::move(unitName)),
      functionName_(std::move(functionName)),
      propName_(std::move(propName))
{
}

TZsInterpreterEvent::~TZsInterpreterEvent()
{
    // Take the handler off the property it was bound to, unless the
    // property has been given another one since.
    if (!method_.Assigned())
        return;
    platform::TObject* instance = Instance();
    if (instance == nullptr)
        return;
    const platform::TPropInfo* prop = instance->ClassInfo().FindProperty(propName_);
    if (prop == nullptr || prop->Kind() != platform::TTypeKind::tkMethod || !prop->HasSetter())
        return;
    try {
        if (prop->GetMethod(*instance) == method_)
            prop->SetMethod(*instance, platform::TMethod());
    } catch (const std::exception&) {
        // A host refusing the empty handler keeps a method that calls nothing.
    }
}

TZsInterpreterArgs& TZsInterpreterEvent::GetArgs()
{
    if (!args_)
        args_ = std::make_unique<TZsInterpreterArgs>();
    return *args_;
}

Variant TZsInterpreterEvent::CallScriptFunction(TZsInterpreterArgs* args, const std::vector<Variant>& params)
{
    TZsInterpreterArgs& a = args != nullptr ? *args : GetArgs();
    a.Clear();
    // Hosts pass their objects as platform object values.
    for (const Variant& p : params)
        a.Add(ZsScriptValue(p));
    return owner_->CallFunctionEx(Instance(), unitName_, functionName_, a);
}

Variant TZsInterpreterEvent::Forward(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    // A record of the call's own: the procedure may re-bind the event and
    // so free this object before the results are copied back.
    TZsInterpreterArgs a;
    const Variant result = event.CallScriptFunction(&a, args);
    const size_t n = std::min(args.size(), size_t(TZsInterpreterArgs::kMaxArgs));
    for (size_t i = 0; i < n; ++i)
        args[i] = a.Values[i];
    return result;
}

platform::TMethod TZsInterpreterEvent::MakeMethod(TZsEventCode code)
{
    method_ = platform::TMethod([handle = Handle(), code = std::move(code)](std::vector<Variant>& args) {
        auto* event = dynamic_cast<TZsInterpreterEvent*>(platform::ObjectFromHandle(handle));
        return event != nullptr ? code(*event, args) : Variant();
    });
    return method_;
}

} // namespace zivurozuzidev
