#pragma once

#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/script_values.h"

#include <QString>
#include <cstddef>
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
