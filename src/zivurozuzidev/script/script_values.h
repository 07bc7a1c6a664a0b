#pragma once

#include "platform/runtime/object.h"
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// Script values of ZivuroZuzidev scripts. Every value is a platform Variant;
// six custom kinds carry what the platform has no kind for:
//
// | kind    | payload                                    | made by            |
// |---------|--------------------------------------------|--------------------|
// | object  | the object's handle (platform/runtime/object.h)    | ZsObjectToVariant  |
// | class   | the class's TClassInfo                     | ZsClassToVariant   |
// | record  | a shared record holder (script_records.h)  | ZsRecordToVariant  |
// | set     | a 32-bit mask, element n = bit n           | ZsSetToVariant     |
// | pointer | nil or a token the host handed out         | ZsPointerToVariant |
// | array   | a shared script array (script_arrays.h)    | ZsArrayCreate      |
//
// Objects are never addresses: every use of an object value goes through
// ObjectFromHandle, and a value naming no live object raises
// EAccessViolation. Records and arrays are reference counted, so a copy kept
// anywhere (an object property, a list) stays valid after the variable that
// made it is gone; the assignment rule (ZsVarAssign) still gives records
// value semantics and leaves an array target unchanged.
//
// The kinds' codes are assigned by the platform when each is first used and
// differ from run to run: nothing may store them.
namespace zivurozuzidev {

using platform::TVarType;
using platform::Variant;

// Flags in parameter type lists.
inline constexpr TVarType ztfVarParam = 0x4000;
inline constexpr TVarType ztfConstParam = 0x8000;
// A parameter or variable type without its flags.
inline TVarType ZsBaseType(TVarType code)
{
    return TVarType(code & ~(ztfVarParam | ztfConstParam));
}

// The platform's integer kinds, Smallint to UInt64.
bool ZsIsIntegerType(TVarType code);

// The six kinds' codes.
TVarType ZsObjectVarType();
TVarType ZsClassVarType();
TVarType ZsRecordVarType();
TVarType ZsPointerVarType();
TVarType ZsSetVarType();
TVarType ZsArrayVarType();
// Frees the six kinds, in this order: object, record, class, pointer, set,
// array. Shut-down calls it after the global adapter is gone; no value of
// the kinds may outlive it. A later use registers them afresh.
void ZsFreeVariantTypes();

bool ZsIsObject(const Variant& v);
bool ZsIsClass(const Variant& v);
bool ZsIsRecord(const Variant& v);
bool ZsIsPointer(const Variant& v);
bool ZsIsSet(const Variant& v);
bool ZsIsArray(const Variant& v);

// Object values. nullptr gives the nil object. ZsVariantToObject takes an
// object value (also the platform's own, Variant::FromObject), an integer
// (a handle number), or Empty, Null and nil (nullptr); a number that names
// no live object raises EAccessViolation, any other value EInvalidCast.
Variant ZsObjectToVariant(const platform::TObject* object);
platform::TObject* ZsVariantToObject(const Variant& v);
// The object value of a handle, unchecked.
Variant ZsHandleToVariant(quint64 handle);
// The handle an object value holds, unchecked (0 for nil).
quint64 ZsObjectHandle(const Variant& v);
// A platform object value becomes a script object value; others unchanged.
Variant ZsScriptValue(const Variant& v);

// Class values; nullptr for a value that is no class value.
Variant ZsClassToVariant(const platform::TClassInfo* classInfo);
const platform::TClassInfo* ZsVariantToClass(const Variant& v);

// Pointer values: nil (0) or a token the host handed out.
Variant ZsPointerToVariant(qint64 token);
qint64 ZsVariantToPointer(const Variant& v);

// Set values. ZsVariantToSet: an array of ordinals (a Variant array or a
// script array) gives the OR of 1 shl (element and 31), any other value its
// integer value as the mask.
Variant ZsSetToVariant(qint32 mask);
qint32 ZsVariantToSet(const Variant& v);

// The type code of a type name (ASCII case ignored), 0 for any other name.
TVarType ZsTypeNameToVarType(const QString& name);
// Bytes a field or element of the type takes in record data: 16 for
// Variant kinds (0, 8, 9, 12, 13), 0 for strings (kept beside the bytes),
// the size of the number for the numeric and Boolean kinds, 8 for objects
// (a handle).
int ZsTypeSize(TVarType code);

// Conversions to a declared type: Empty or Null gives the type's default
// (integer kinds 0 of that kind, 4 to 7 the currency 0, strings "", Boolean
// False, Variant Null); code 0 an unchanged copy; otherwise the platform's
// conversion. ZsVarAsType keeps a script array as it is; ZsVariantToType
// gives 1 for a Boolean true converted to integer.
Variant ZsVarAsType(const Variant& v, TVarType code);
Variant ZsVariantToType(const Variant& v, TVarType code);

// dest shares src (records and arrays too).
void ZsVarCopy(Variant& dest, const Variant& src);
// The assignment rule: an array assigns nothing; a record copies its data
// into a target record of its type field by field, and into any other
// target as a fresh copy; every other value is copied.
void ZsVarAssign(Variant& dest, const Variant& src);
// Lets go of the value (a record or array is freed with its last holder).
void ZsVarFree(Variant& v);

// How a declared variable gets its first value.
class IZsInterpreterDataType {
public:
    virtual ~IZsInterpreterDataType() = default;
    virtual void Init(Variant& v) const = 0;
    virtual TVarType GetTyp() const = 0;
};
using TZsDataTypeRef = std::shared_ptr<const IZsInterpreterDataType>;

// A simple type: Empty, then (unless untyped or an object) the type's default.
class TZsInterpreterSimpleDataType : public IZsInterpreterDataType {
public:
    explicit TZsInterpreterSimpleDataType(TVarType typ) : typ_(typ) {}
    void Init(Variant& v) const override;
    TVarType GetTyp() const override { return typ_; }

private:
    TVarType typ_;
};

} // namespace zivurozuzidev
