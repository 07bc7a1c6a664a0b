/*
 * Registers the six custom Variant kinds of the script engine and moves values in and out of them.
 * Each kind's type is made and registered when its code or a value of it is first asked for; the
 * tests for a kind only look and never register. Objects, pointers and sets keep a number in the
 * value itself, while classes, records and arrays hang on shared data. Conversions settle Empty
 * and Null first and leave the rest to Convert, which lets the target kind decide when one custom
 * kind is turned into another. Object values are resolved through the handle table at each use, so
 * a freed object raises instead of being reached.
 */
#include "zivurozuzidev/script/script_values.h"

#include "platform/runtime/names.h"
#include "zivurozuzidev/script/script_arrays.h"
#include "zivurozuzidev/script/script_records.h"

#include <atomic>
#include <mutex>

namespace zivurozuzidev {

using platform::TClassInfo;
using platform::TObject;
using platform::TVariantRelationship;

namespace {

// The identity a value stands for when the evaluator compares objects,
// classes, sets and pointers: the handle, the class, the mask, the token.
bool PayloadWord(const Variant& v, qint64& word);

// The base of the six kinds. Values compare equal when they stand for the
// same thing, so obj = nil and a = b work on objects, classes, sets and
// pointers; no other operator applies to them.
class TZsSimpleVariantType : public platform::TCustomVariantType {
public:
    using TCustomVariantType::TCustomVariantType;

    TVariantRelationship Compare(const Variant& left, const Variant& right) const override
    {
        // Both sides must yield a word. A string or a floating-point number has none, so it is
        // unequal to any value of these kinds. Order is not expressed: the answer is equal or not
        // equal, nothing else.
        qint64 l = 0;
        qint64 r = 0;
        if (PayloadWord(left, l) && PayloadWord(right, r) && l == r)
            return TVariantRelationship::vrEqual;
        return TVariantRelationship::vrNotEqual;
    }
};

// Kinds whose payload is a number (a handle, a token, a mask): it converts
// to the platform's numbers and text.
class TZsWordVariantType : public TZsSimpleVariantType {
public:
    using TZsSimpleVariantType::TZsSimpleVariantType;

    Variant CastTo(const Variant& source, TVarType target) const override
    {
        // Another custom kind as the target is left to the base class. For a platform type the
        // payload is converted as an Int64, so an object value with handle 12 becomes the text
        // "12".
        if (platform::FindCustomVariantType(target) != nullptr)
            return TZsSimpleVariantType::CastTo(source, target);
        return Variant(source.CustomWord()).AsType(target);
    }
};

class TZsObjectVariantType : public TZsWordVariantType {
public:
    TZsObjectVariantType() : TZsWordVariantType(QStringLiteral("Object")) {}
    Variant CastFrom(const Variant& source) const override
    {
        // The platform's own object value carries the same handle, so it is taken over without a
        // lookup.
        if (source.IsObject())
            return Variant::FromCustom(*this, qint64(source.AsObjectHandle()));
        // The nil pointer becomes the nil object. A pointer holding a token other than 0 falls
        // through to the base class, since a token is not a handle.
        if (source.IsEmpty() || source.IsNull() || (ZsIsPointer(source) && source.CustomWord() == 0))
            return Variant::FromCustom(*this, 0);
        // The number is stored as a handle without checking that it names a live object; that
        // check comes when ZsVariantToObject resolves the value.
        if (ZsIsIntegerType(source.VarType()))
            return Variant::FromCustom(*this, source.AsInt64());
        return TZsWordVariantType::CastFrom(source);
    }
};

class TZsPointerVariantType : public TZsWordVariantType {
public:
    TZsPointerVariantType() : TZsWordVariantType(QStringLiteral("Pointer")) {}
    Variant CastFrom(const Variant& source) const override
    {
        if (source.IsEmpty() || source.IsNull())
            return Variant::FromCustom(*this, 0);
        if (ZsIsIntegerType(source.VarType()))
            return Variant::FromCustom(*this, source.AsInt64());
        return TZsWordVariantType::CastFrom(source);
    }
};

class TZsSetVariantType : public TZsWordVariantType {
public:
    TZsSetVariantType() : TZsWordVariantType(QStringLiteral("Set")) {}
    Variant CastFrom(const Variant& source) const override
    {
        // Null is handed to the base class instead of being read as a mask. Everything else, Empty
        // included, goes through ZsVariantToSet, so arrays and integers convert here too.
        if (source.IsNull())
            return TZsWordVariantType::CastFrom(source);
        return Variant::FromCustom(*this, ZsVariantToSet(source));
    }
};

// Kinds whose payload is a reference: never a number, and nothing converts
// into them.
class TZsReferenceVariantType : public TZsSimpleVariantType {
public:
    using TZsSimpleVariantType::TZsSimpleVariantType;
};

// Carries a class reference as custom data. It points at the class information and does not own
// it.
struct TZsClassData : platform::TCustomVariantData {
    explicit TZsClassData(const TClassInfo* info) : info(info) {}
    const TClassInfo* info;
};

// Holds one custom type for the time between its first use and Free. The platform owns the type
// object; this keeps a plain pointer to it, guarded by the mutex for changes and readable without
// it.
template <class T>
class Kind {
public:
    const T& Get()
    {
        // The usual path takes no lock. The acquire pairs with the release store below, so a
        // thread that sees the pointer also sees the finished, registered type.
        if (const T* type = type_.load(std::memory_order_acquire))
            return *type;
        std::lock_guard<std::mutex> guard(lock_);
        // Looked up again under the lock, because another thread may have registered the type
        // while this one waited; without it the type could be registered twice.
        const T* type = type_.load(std::memory_order_relaxed);
        if (type == nullptr) {
            auto owned = std::make_unique<T>();
            type = owned.get();
            platform::RegisterCustomVariantType(std::move(owned));
            // Published only after registration, so no caller can ask a type for its code before
            // the platform has registered it.
            type_.store(type, std::memory_order_release);
        }
        return *type;
    }
    // Never registers anything: while the kind is unused the pointer is null and no value is held
    // to be of it. The pointer is compared and not followed, which is why the relaxed load is
    // enough.
    bool Holds(const Variant& v) const
    {
        const platform::TCustomVariantType* type = v.CustomType();
        return type != nullptr && type == type_.load(std::memory_order_relaxed);
    }
    void Free()
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The pointer is cleared in the same step that reads it, so a second Free does nothing and
        // a later Get registers a new type, whose code may differ.
        if (const T* type = type_.exchange(nullptr))
            platform::UnregisterCustomVariantType(type->VarType());
    }

private:
    std::mutex lock_;
    std::atomic<const T*> type_{nullptr};
};

class TZsRecordVariantType : public TZsReferenceVariantType {
public:
    TZsRecordVariantType() : TZsReferenceVariantType(QStringLiteral("Record")) {}
};
class TZsClassVariantType : public TZsReferenceVariantType {
public:
    TZsClassVariantType() : TZsReferenceVariantType(QStringLiteral("Class")) {}
};
class TZsArrayVariantType : public TZsReferenceVariantType {
public:
    TZsArrayVariantType() : TZsReferenceVariantType(QStringLiteral("Script Array")) {}
};

Kind<TZsObjectVariantType> objectKind;
Kind<TZsRecordVariantType> recordKind;
Kind<TZsClassVariantType> classKind;
Kind<TZsPointerVariantType> pointerKind;
Kind<TZsSetVariantType> setKind;
Kind<TZsArrayVariantType> arrayKind;

bool PayloadWord(const Variant& v, qint64& word)
{
    // Handles, tokens and masks share one number space here, which is what makes the nil pointer
    // equal to the nil object, both being 0.
    if (objectKind.Holds(v) || pointerKind.Holds(v) || setKind.Holds(v)) {
        word = v.CustomWord();
    } else if (v.IsCustom()) {
        // Records and arrays are identified by the address of their shared data: two copies of one
        // value are equal, two separate records with the same fields are not.
        word = qint64(reinterpret_cast<quintptr>(v.CustomData().get()));
        // Each ZsClassToVariant call makes its own data block, so the block's address would tell
        // two values of one class apart. The class pointer inside is compared instead.
        if (classKind.Holds(v))
            word = qint64(reinterpret_cast<quintptr>(ZsVariantToClass(v)));
    } else if (v.IsObject()) {
        word = qint64(v.AsObjectHandle());
    } else if (v.IsEmpty()) {
        // Empty counts as 0 and so equals nil.
        word = 0;
    } else if (ZsIsIntegerType(v.VarType())) {
        word = v.AsInt64();
    } else {
        return false;
    }
    return true;
}

[[noreturn]] void RaiseStale(quint64 handle)
{
    throw platform::EAccessViolation(
        QStringLiteral("Access violation: object value %1 names no live object").arg(handle));
}

} // namespace

// Decides which values may be read as a handle or a token. Booleans and floating-point numbers are
// left out, so they are not taken for one.
bool ZsIsIntegerType(TVarType code)
{
    switch (code) {
    case platform::varSmallint:
    case platform::varInteger:
    case platform::varShortInt:
    case platform::varByte:
    case platform::varWord:
    case platform::varLongWord:
    case platform::varInt64:
    case platform::varUInt64: return true;
    default: return false;
    }
}

// The first call registers the kind, so even comparing a code with this one has that effect. The
// same holds for the five functions that follow.
TVarType ZsObjectVarType()
{
    return objectKind.Get().VarType();
}
TVarType ZsClassVarType()
{
    return classKind.Get().VarType();
}
TVarType ZsRecordVarType()
{
    return recordKind.Get().VarType();
}
TVarType ZsPointerVarType()
{
    return pointerKind.Get().VarType();
}
TVarType ZsSetVarType()
{
    return setKind.Get().VarType();
}
TVarType ZsArrayVarType()
{
    return arrayKind.Get().VarType();
}

void ZsFreeVariantTypes()
{
    objectKind.Free();
    recordKind.Free();
    classKind.Free();
    pointerKind.Free();
    setKind.Free();
    arrayKind.Free();
}

bool ZsIsObject(const Variant& v)
{
    return objectKind.Holds(v);
}
bool ZsIsClass(const Variant& v)
{
    return classKind.Holds(v);
}
bool ZsIsRecord(const Variant& v)
{
    return recordKind.Holds(v);
}
bool ZsIsPointer(const Variant& v)
{
    return pointerKind.Holds(v);
}
bool ZsIsSet(const Variant& v)
{
    return setKind.Holds(v);
}
bool ZsIsArray(const Variant& v)
{
    return arrayKind.Holds(v);
}

Variant ZsObjectToVariant(const TObject* object)
{
    return ZsHandleToVariant(platform::HandleOf(object));
}

Variant ZsHandleToVariant(quint64 handle)
{
    return Variant::FromCustom(objectKind.Get(), qint64(handle));
}

// Gives 0 both for nil and for a value that is no object at all; a caller that must tell them
// apart asks ZsIsObject or IsObject first.
quint64 ZsObjectHandle(const Variant& v)
{
    if (objectKind.Holds(v))
        return quint64(v.CustomWord());
    return v.IsObject() ? v.AsObjectHandle() : 0;
}

// Works in two steps: find the handle the value stands for, then look the handle up. A value of an
// unsuitable kind fails in the first step, a handle without an object in the second.
TObject* ZsVariantToObject(const Variant& v)
{
    quint64 handle = 0;
    if (objectKind.Holds(v) || v.IsObject())
        handle = ZsObjectHandle(v);
    else if (ZsIsIntegerType(v.VarType()))
        handle = quint64(v.AsInt64());
    else if (!(v.IsEmpty() || v.IsNull() || (pointerKind.Holds(v) && v.CustomWord() == 0)))
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    // Zero means nil wherever it came from, an integer 0 included, and must not reach the lookup,
    // where finding no object is an error.
    if (handle == 0)
        return nullptr;
    TObject* object = platform::ObjectFromHandle(handle);
    if (object == nullptr)
        RaiseStale(handle);
    return object;
}

Variant ZsScriptValue(const Variant& v)
{
    return v.IsObject() ? ZsHandleToVariant(v.AsObjectHandle()) : v;
}

Variant ZsClassToVariant(const TClassInfo* classInfo)
{
    // The number part stays 0, as the class travels in the shared data.
    return Variant::FromCustom(classKind.Get(), 0, std::make_shared<TZsClassData>(classInfo));
}

const TClassInfo* ZsVariantToClass(const Variant& v)
{
    if (!classKind.Holds(v))
        return nullptr;
    // The cast relies on values of this kind carrying TZsClassData, as ZsClassToVariant gives
    // them.
    return static_cast<const TZsClassData&>(*v.CustomData()).info;
}

Variant ZsRecordValue(std::shared_ptr<TZsInterpreterRecHolder> holder)
{
    return Variant::FromCustom(recordKind.Get(), 0, std::move(holder));
}

// The holder is borrowed: the pointer is good only as long as some value still shares the record.
// ZsVariantToArray follows the same rule.
TZsInterpreterRecHolder* ZsRecordHolder(const Variant& v)
{
    return recordKind.Holds(v) ? static_cast<TZsInterpreterRecHolder*>(v.CustomData().get()) : nullptr;
}

Variant ZsArrayValue(std::shared_ptr<TZsInterpreterArrayRec> a)
{
    return Variant::FromCustom(arrayKind.Get(), 0, std::move(a));
}

TZsInterpreterArrayRec* ZsVariantToArray(const Variant& v)
{
    return arrayKind.Holds(v) ? static_cast<TZsInterpreterArrayRec*>(v.CustomData().get()) : nullptr;
}

Variant ZsPointerToVariant(qint64 token)
{
    return Variant::FromCustom(pointerKind.Get(), token);
}

qint64 ZsVariantToPointer(const Variant& v)
{
    if (pointerKind.Holds(v))
        return v.CustomWord();
    if (v.IsEmpty() || v.IsNull())
        return 0;
    return v.AsInt64();
}

Variant ZsSetToVariant(qint32 mask)
{
    return Variant::FromCustom(setKind.Get(), mask);
}

// Elements 1 and 3 give 2 + 8 = 10. Only the low five bits of an element count, so 33 sets the
// same bit as 1, and an empty array gives 0.
qint32 ZsVariantToSet(const Variant& v)
{
    quint32 mask = 0;
    const auto add = [&mask](const Variant& element) { mask |= 1u << (element.AsInteger() & 31); };
    if (v.IsArray()) {
        for (int i = platform::VarArrayLowBound(v, 1); i <= platform::VarArrayHighBound(v, 1); ++i)
            add(platform::VarArrayGet(v, {i}));
    } else if (const TZsInterpreterArrayRec* a = ZsVariantToArray(v)) {
        for (const Variant& element : a->Items)
            add(element);
    } else if (setKind.Holds(v)) {
        // The mask was widened to 64 bits with its sign when stored; the cast takes the low 32
        // bits back, so element 31 survives.
        mask = quint32(v.CustomWord());
    } else {
        mask = quint32(v.AsInt64());
    }
    return qint32(mask);
}

TVarType ZsTypeNameToVarType(const QString& name)
{
    struct Name {
        QString name;
        TVarType code;
    };
    // Every name evaluated that no registry knows is tried here, so the
    // table is made once.
    static const Name names[] = {
        {QStringLiteral("integer"), platform::varInteger}, {QStringLiteral("longint"), platform::varInteger},
        {QStringLiteral("dword"), platform::varInteger},    {QStringLiteral("smallint"), platform::varSmallint},
        {QStringLiteral("word"), platform::varSmallint},    {QStringLiteral("byte"), platform::varByte},
        {QStringLiteral("boolean"), platform::varBoolean},  {QStringLiteral("bool"), platform::varBoolean},
        {QStringLiteral("longbool"), platform::varBoolean}, {QStringLiteral("wordbool"), platform::varBoolean},
        {QStringLiteral("double"), platform::varDouble},    {QStringLiteral("tdatetime"), platform::varDate},
        {QStringLiteral("string"), platform::varString},    {QStringLiteral("AnsiString"), platform::varString},
        {QStringLiteral("ShortString"), platform::varString}, {QStringLiteral("PChar"), platform::varString},
        {QStringLiteral("char"), platform::varString},
    };
    for (const Name& n : names)
        if (platform::SameName(name, n.name))
            return n.code;
    // Tested apart from the table because this code is known only once the kind is registered, and
    // it changes if the kinds are freed and registered again.
    if (platform::SameName(name, QStringLiteral("TObject")))
        return ZsObjectVarType();
    return 0;
}

int ZsTypeSize(TVarType code)
{
    switch (code) {
    case 0:
    case platform::varOleStr:
    case platform::varDispatch:
    case platform::varVariant:
    case platform::varUnknown: return 16;
    case platform::varSmallint: return 2;
    case platform::varInteger:
    case platform::varSingle:
    case platform::varBoolean: return 4;
    case platform::varDouble:
    case platform::varCurrency:
    case platform::varDate: return 8;
    case platform::varByte: return 1;
    // The object code is assigned at run time and so cannot be a case label.
    default: return code == ZsObjectVarType() ? 8 : 0;
    }
}

namespace {

// Expects v to be Empty or Null, as both callers check.
Variant DefaultOf(const Variant& v, TVarType code)
{
    switch (code) {
    case platform::varSmallint: return Variant::FromSmallint(0);
    case platform::varInteger: return Variant(0);
    case platform::varByte: return Variant::FromByte(0);
    case platform::varSingle:
    case platform::varDouble:
    case platform::varCurrency:
    case platform::varDate: return Variant::FromCurrency(0);
    case platform::varOleStr:
    case platform::varString: return Variant(QString());
    case platform::varBoolean: return Variant(false);
    case platform::varVariant: return Variant::Null();
    // An untyped target keeps the difference between Empty and Null.
    case 0: return v;
    default: return v.AsType(code);
    }
}

} // namespace

namespace {

// The platform asks a custom value's own type for every conversion; between
// two of these kinds (nil into an object) the target knows better.
Variant Convert(const Variant& v, TVarType code)
{
    // A platform object is made a script object first, so that it takes the custom path below.
    const Variant value = ZsScriptValue(v);
    // Turning the nil pointer into an object is the typical case: the object kind's CastFrom knows
    // that 0 is nil, while the pointer kind's CastTo would pass the request to its base class.
    if (value.IsCustom() && value.VarType() != code)
        if (const platform::TCustomVariantType* target = platform::FindCustomVariantType(code))
            return target->CastFrom(value);
    return value.AsType(code);
}

} // namespace

Variant ZsVarAsType(const Variant& v, TVarType code)
{
    if (v.IsEmpty() || v.IsNull())
        return DefaultOf(v, code);
    // An array goes through whatever the declared type is, which is where this function and
    // ZsVariantToType part.
    if (code == 0 || arrayKind.Holds(v))
        return v;
    return Convert(v, code);
}

Variant ZsVariantToType(const Variant& v, TVarType code)
{
    if (v.IsEmpty() || v.IsNull())
        return DefaultOf(v, code);
    if (code == 0)
        return v;
    // Must come before Convert, or the platform's own conversion would decide which number stands
    // for True.
    if (code == platform::varInteger && v.VarType() == platform::varBoolean)
        return Variant(v.AsBoolean() ? 1 : 0);
    return Convert(v, code);
}

void ZsVarCopy(Variant& dest, const Variant& src)
{
    dest = src;
}

void ZsVarAssign(Variant& dest, const Variant& src)
{
    if (arrayKind.Holds(src))
        return;
    // A plain copy would share the holder, and a field written through one variable would then
    // show in the other.
    if (recordKind.Holds(src)) {
        ZsRecordAssign(dest, src);
        return;
    }
    dest = src;
}

void ZsVarFree(Variant& v)
{
    v = Variant();
}

void TZsInterpreterSimpleDataType::Init(Variant& v) const
{
    v = Variant();
    // An object variable stays Empty, which ZsVariantToObject reads as nil. Other types turn the
    // Empty into their default, 0 for an integer. Testing for 0 first keeps an untyped variable
    // from registering the object kind.
    if (typ_ != 0 && typ_ != ZsObjectVarType())
        v = ZsVarAsType(v, typ_);
}

} // namespace zivurozuzidev
