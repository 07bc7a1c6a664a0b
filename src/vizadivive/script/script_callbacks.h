#pragma once

#include "platform/runtime/typeinfo.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <functional>

// The call-backs through which scripts reach the host. Member names arrive in
// upper case; an indexed-property read comes as NAME.GET, a write as
// NAME.SET. Instance is the object the value before the member refers to, or
// none for a global function; ClassType is the class the member was
// registered on.
namespace vizadivive {

class TfsScript;
class TfsPropertyHelper;
class TfsMethodHelper;

using TfsGetValueEvent =
    std::function<platform::Variant(platform::TObject* Instance, const platform::TClassInfo* ClassType,
                                    const QString& PropName)>;
using TfsSetValueEvent = std::function<void(platform::TObject* Instance, const platform::TClassInfo* ClassType,
                                            const QString& PropName, const platform::Variant& Value)>;
using TfsGetValueNewEvent =
    std::function<platform::Variant(platform::TObject* Instance, const platform::TClassInfo* ClassType,
                                    const QString& PropName, TfsPropertyHelper* Caler)>;
using TfsSetValueNewEvent =
    std::function<void(platform::TObject* Instance, const platform::TClassInfo* ClassType, const QString& PropName,
                       const platform::Variant& Value, TfsPropertyHelper* Caller)>;
// Params is a Variant array with one element per declared parameter; writing
// an element of a var parameter returns the value to the script.
using TfsCallMethodEvent =
    std::function<platform::Variant(platform::TObject* Instance, const platform::TClassInfo* ClassType,
                                    const QString& MethodName, platform::Variant& Params)>;
// The call-back reads argument i as Caller->Params(i) and writes a var
// parameter back with Caller->SetParams(i, value).
using TfsCallMethodNewEvent =
    std::function<platform::Variant(platform::TObject* Instance, const platform::TClassInfo* ClassType,
                                    const QString& MethodName, TfsMethodHelper* Caller)>;

// Supplies a unit named in a uses clause; empty UnitText when the handler has none.
using TfsGetUnitEvent = std::function<void(TfsScript* Sender, const QString& UnitName, QString& UnitText)>;
using TfsRunLineEvent = std::function<void(TfsScript* Sender, const QString& UnitName, const QString& SourcePos)>;

} // namespace vizadivive
