#pragma once

#include "platform/runtime/exceptions.h"
#include "vizadivive/script/script_classes.h"

// What every binding module does with the objects a call names: each must
// be a live object of the class the member was declared on, so a handle of
// another class is refused instead of misread.
namespace vizadivive {

template <class T>
T& fsSelf(platform::TObject* instance, const QString& member)
{
    T* object = dynamic_cast<T*>(instance);
    if (!object)
        throw platform::EInvalidCast(
            instance ? QStringLiteral("%1 is not served for an object of class %2").arg(member, instance->ClassName())
                     : QStringLiteral("Cannot call %1 of a nil object").arg(member));
    return *object;
}

// An object argument: nil when the script passed 0, else of class T.
template <class T>
T* fsArg(const platform::Variant& value, const QString& member)
{
    platform::TObject* object = fsObjectOf(value);
    return object ? &fsSelf<T>(object, member) : nullptr;
}

template <class T>
T& fsRequiredArg(const platform::Variant& value, const QString& member)
{
    T* object = fsArg<T>(value, member);
    if (!object)
        throw platform::EInvalidPointer(QStringLiteral("%1 needs an object, not nil").arg(member));
    return *object;
}

// A set argument as its bits: a set literal arrives as its elements, each
// already the bit of its enumeration value; a number is the bits already.
inline qint64 fsSetBits(const platform::Variant& value)
{
    if (!value.IsArray())
        return value.AsInt64();
    qint64 bits = 0;
    const int high = platform::VarArrayHighBound(value, 1);
    for (int i = platform::VarArrayLowBound(value, 1); i <= high; ++i) {
        const platform::Variant element = platform::VarArrayGet(value, {i});
        if (!element.IsNull())
            bits |= element.AsInt64();
    }
    return bits;
}

// The call, read and write handlers a module gives its classes, each passing
// the request on to the module's own member of that job.
struct TfsModuleHandlers {
    TfsCallMethodNewEvent call;
    TfsGetValueEvent read;
    TfsSetValueEvent write;
};

template <class Module>
TfsModuleHandlers fsModuleHandlers(Module* module,
                                   platform::Variant (Module::*call)(platform::TObject*, const platform::TClassInfo*,
                                                                     const QString&, TfsMethodHelper*),
                                   platform::Variant (Module::*read)(platform::TObject*, const platform::TClassInfo*,
                                                                     const QString&),
                                   void (Module::*write)(platform::TObject*, const platform::TClassInfo*,
                                                         const QString&, const platform::Variant&))
{
    return {
        [module, call](platform::TObject* i, const platform::TClassInfo* c, const QString& n, TfsMethodHelper* h) {
            return (module->*call)(i, c, n, h);
        },
        [module, read](platform::TObject* i, const platform::TClassInfo* c, const QString& n) {
            return (module->*read)(i, c, n);
        },
        [module, write](platform::TObject* i, const platform::TClassInfo* c, const QString& n,
                        const platform::Variant& v) { (module->*write)(i, c, n, v); },
    };
}

} // namespace vizadivive
