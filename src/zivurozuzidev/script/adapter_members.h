#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/script_values.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// What the adapter units that bind host classes member by member share:
// members as rows of a table, the checked casts of their arguments and of
// the object they run on, and constants as rows.
namespace zivurozuzidev::adapter_members {

using Args = TZsInterpreterArgs;
using Get = TZsInterpreterAdapterGetValue;
using Set = TZsInterpreterAdapterSetValue;

// An object argument that must be of class T: nil or another class fails
// as the platform's checked cast does.
template <class T>
T& Cast(const Variant& value)
{
    T* object = dynamic_cast<T*>(ZsVariantToObject(value));
    if (object == nullptr)
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    return *object;
}

// An object argument of class T or nil: nil passes as nullptr.
template <class T>
T* CastOrNil(const Variant& value)
{
    platform::TObject* object = ZsVariantToObject(value);
    if (object == nullptr)
        return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr)
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    return typed;
}

// An object argument the member cannot do without: nil fails as using a
// nil object does.
template <class T>
T& Required(const Variant& value)
{
    T* object = CastOrNil<T>(value);
    if (object == nullptr)
        throw platform::EAccessViolation(QStringLiteral("Access violation: nil object"));
    return *object;
}

// The object whose member runs.
template <class T>
T& Self(const Args& args)
{
    if (args.Object() == nullptr)
        throw platform::EAccessViolation(QStringLiteral("Access violation: nil object"));
    return Cast<T>(args.Obj);
}

// Arguments by position, and the results of text members.
inline QString Text(const Args& args, int i)
{
    return platform::VarToStr(args.Values[size_t(i)]);
}

inline int Int(const Args& args, int i)
{
    return args.Values[size_t(i)].AsInteger();
}

inline qint64 Int64(const Args& args, int i)
{
    return args.Values[size_t(i)].AsInt64();
}

// Empty and Null are false.
inline bool Bool(const Variant& v)
{
    return !v.IsEmpty() && !v.IsNull() && v.AsBoolean();
}

inline Variant TextResult(const QString& s)
{
    return Variant::FromString(s, platform::varString);
}

// One registered member. Get and Set are read and written plainly,
// IGet/ISet with an index in brackets, DGet/DSet as the object's default
// indexed member (its name is "").
enum class Kind { Get, Set, IGet, ISet, DGet, DSet };

struct Member {
    Kind kind;
    const char* name;
    int count;
    TZsParamTypes types;
    TVarType res;
    Get get;
    Set set;
};

// A script constructor of a component class: exactly class C, owned by
// the owner given (nil: the script's, until it frees it).
template <class C>
void CreateComponent(Variant& r, Args& a)
{
    platform::TComponent* owner = CastOrNil<platform::TComponent>(a.Values[0]);
    if (owner == nullptr)
        r = ZsAdoptObject(std::make_unique<C>(nullptr));
    else
        r = ZsAdoptOwnedComponent(new C(owner));
}

// An argument that is an array of values, as a format's arguments: the
// integers, floats, Booleans and strings as they are, currencies as
// currencies, anything else as its text.
inline platform::FormatArgs OpenArrayArgs(Args& a, int index)
{
    a.OpenArray(index);
    platform::FormatArgs out;
    for (const TZsOpenArrayItem& item : a.OA) {
        switch (item.VType) {
        case TZsOpenArrayKind::vtInteger:
            if (item.Value.VarType() == platform::varInt64 || item.Value.VarType() == platform::varLongWord)
                out.emplace_back(item.Value.AsInt64());
            else
                out.emplace_back(item.Value.AsInteger());
            break;
        case TZsOpenArrayKind::vtExtended: out.emplace_back(item.Value.AsDouble()); break;
        case TZsOpenArrayKind::vtBoolean: out.emplace_back(item.Value.AsBoolean()); break;
        case TZsOpenArrayKind::vtString: out.emplace_back(platform::VarToStr(item.Value)); break;
        case TZsOpenArrayKind::vtVariant:
            if (item.Value.VarType() == platform::varCurrency)
                out.push_back(platform::FormatArg::Currency(item.Value.AsCurrency()));
            else
                out.emplace_back(platform::VarToStr(item.Value));
            break;
        }
    }
    return out;
}

// Rows in short: a method or readable property taking count arguments of
// any kind (or of the given codes), a writable property, and their indexed
// forms; every row stores at least one parameter code.
inline TZsParamTypes AnyTypes(int count)
{
    return TZsParamTypes(size_t(std::max(count, 1)), TVarType(0));
}

inline Member Read(const char* name, int count, Get get)
{
    return {Kind::Get, name, count, AnyTypes(count), 0, std::move(get), {}};
}

inline Member Read(const char* name, TZsParamTypes types, Get get)
{
    const int count = int(types.size());
    return {Kind::Get, name, count, std::move(types), 0, std::move(get), {}};
}

inline Member Write(const char* name, Set set)
{
    return {Kind::Set, name, 0, AnyTypes(0), 0, {}, std::move(set)};
}

inline Member IndexedRead(const char* name, int count, Get get)
{
    return {Kind::IGet, name, count, AnyTypes(count), 0, std::move(get), {}};
}

// A member registered but refused: reading or calling it, and writing it,
// raise "not implemented" naming "<Class>.<Member>".
inline Member RefusedRead(const char* className, const char* name, int count)
{
    const QString refused = QString::fromLatin1(className) + QLatin1Char('.') + QString::fromLatin1(name);
    return Read(name, count, [refused](Variant&, Args&) { ZsNotImplemented(refused); });
}

inline Member RefusedWrite(const char* className, const char* name)
{
    const QString refused = QString::fromLatin1(className) + QLatin1Char('.') + QString::fromLatin1(name);
    return Write(name, [refused](const Variant&, Args&) { ZsNotImplemented(refused); });
}

// The text-buffer members. The buffer argument (a variable) receives a new
// string: the text cut to bufSize - 1 characters and to the length of the
// string it held, never written into that string's storage; the result is
// the count copied.
inline void TextToBuffer(const QString& text, Variant& result, Args& a)
{
    const qint64 room = std::min<qint64>(qint64(Int(a, 1)) - 1, platform::VarToStr(a.Values[0]).size());
    const QString copied = text.left(qsizetype(std::max<qint64>(room, 0)));
    a.Values[0] = TextResult(copied);
    result = Variant(int(copied.size()));
}

// A buffer's text ends at its first #0.
inline QString BufferText(const Variant& buffer)
{
    const QString text = platform::VarToStr(buffer);
    const qsizetype end = text.indexOf(QChar(u'\0'));
    return end < 0 ? text : text.left(end);
}

inline void Register(TZsInterpreterAdapter& a, const platform::TClassInfo& c, const Member& m)
{
    const QString name = QString::fromLatin1(m.name);
    switch (m.kind) {
    case Kind::Get:
        a.AddGet(c, name, m.get, m.count, m.types, m.res);
        break;
    case Kind::Set:
        a.AddSet(c, name, m.set, m.count, m.types);
        break;
    case Kind::IGet:
        a.AddIGet(c, name, m.get, m.count, m.types, m.res);
        break;
    case Kind::ISet:
        a.AddISet(c, name, m.set, m.count, m.types);
        break;
    case Kind::DGet:
        a.AddIDGet(c, m.get, m.count, m.types, m.res);
        break;
    case Kind::DSet:
        a.AddIDSet(c, m.set, m.count, m.types);
        break;
    }
}

inline void RegisterAll(TZsInterpreterAdapter& a, const platform::TClassInfo& c, const std::vector<Member>& members)
{
    for (const Member& m : members)
        Register(a, c, m);
}

struct Constant {
    const char* name;
    qint32 value;
};

template <size_t N>
void AddConstants(TZsInterpreterAdapter& a, const QString& unit, const Constant (&constants)[N])
{
    for (const Constant& c : constants)
        a.AddConst(unit, QString::fromLatin1(c.name), Variant(c.value));
}

} // namespace zivurozuzidev::adapter_members
