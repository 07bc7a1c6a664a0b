#pragma once

#include "platform/runtime/limits.h"
#include "zivurozuzidev/script/script_arrays.h"

#include <QString>
#include <array>
#include <vector>

// The argument record of one call: what every registered getter, setter and
// function receives. Routines read Obj and Values and may write Values[i]
// in place; the interpreter then writes the by-reference ones back into the
// script variables they came from.
namespace zivurozuzidev {

class TZsInterpreterArgs {
public:
    static constexpr int kMaxArgs = platform::MaxZsScriptArguments;

    // For each argument, the variable it was read from ("" when it was no
    // plain identifier), for the write-back.
    std::array<QString, kMaxArgs> VarNames;
    // Some argument must be written back after the call.
    bool HasVars = false;
    // The name being read, written or called.
    QString Identifier;
    int Count = 0;
    // The parameter types of the called routine, as it registered them.
    std::array<TVarType, kMaxArgs> Types{};
    std::array<Variant, kMaxArgs> Values;
    std::array<QString, kMaxArgs> Names;
    // The caller uses the result.
    bool HasResult = false;
    // The value is the right side of an assignment.
    bool Assignment = false;
    // The value whose member is used: an object, class or record value;
    // Empty for a global name.
    Variant Obj;
    // Its type code: the object, class or record code, 9 for a dispatch
    // interface, 13 for an interface, 0 for none.
    TVarType ObjTyp = 0;
    // Keeps an interface in Obj alive during the call.
    Variant ObjRefHolder;
    // The name was followed by "[": the index list is in Values.
    bool Indexed = false;
    // The routine consumed the index (an indexed property).
    bool ReturnIndexed = false;
    // The array of constants made by OpenArray.
    std::vector<TZsOpenArrayItem> OA;
    int OAS = 0;

    // Resets the count and the object context; values, names, HasResult and
    // Assignment stay.
    void Clear();
    // Appends an argument; script error 181 past the record's 33 slots.
    void Add(const Variant& value);
    // Removes one argument, moving the later types, values and names down.
    void Delete(int index);
    // Values[index], a one-dimension array, into OA and OAS.
    void OpenArray(int index);
    // The object Obj holds: nullptr for nil, EAccessViolation for one that
    // is gone.
    platform::TObject* Object() const { return ZsVariantToObject(Obj); }
};

} // namespace zivurozuzidev
