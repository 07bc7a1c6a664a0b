#pragma once

#include "platform/runtime/limits.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/script/interpreter_args.h"
#include "zivurozuzidev/script/script_identifier.h"
#include "zivurozuzidev/script/script_values.h"

#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The containers the registry and the interpreter are made of: sorted lists
// of named entries, the variables of one scope, and the description of a
// script function. Names compare under the one name fold (platform/runtime/names.h).
namespace zivurozuzidev {

// Named entries; the list owns them. Sorting orders them by name (ASCII
// case ignored) and indexes the names, so that finding the first entry of a
// name is a hash and a comparison.
class TZsInterpreterIdentifierList {
public:
    using TCompare = std::function<bool(const TZsInterpreterIdentifier&, const TZsInterpreterIdentifier&)>;

    virtual ~TZsInterpreterIdentifierList() = default;

    int Count() const { return int(items_.size()); }
    TZsInterpreterIdentifier* Items(int index) const { return items_[size_t(index)].get(); }
    template <class T>
    T* Item(int index) const
    {
        return static_cast<T*>(Items(index));
    }
    // The shared entry, for registries that hand an entry on.
    const std::shared_ptr<TZsInterpreterIdentifier>& Shared(int index) const { return items_[size_t(index)]; }

    void Add(std::shared_ptr<TZsInterpreterIdentifier> item);
    void Clear();

    // Only dupAccept changes the search: Find then gives the first of equal names.
    platform::TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(platform::TDuplicates value) { duplicates_ = value; }

    // Binary search of a sorted list; index is the entry found or, when
    // none is, where the name would be inserted.
    bool Find(const QString& identifier, int& index) const;
    // Orders by name, keeping equal names in the order they came in.
    virtual void Sort();
    // Orders by less, a strict weak order.
    void Sort(const TCompare& less);
    // The first entry of that name in a sorted list, or -1; an unsorted
    // list is searched from the start.
    int FindFirst(QStringView identifier) const;
    // Searches from the last entry: the identifier must match and, unless
    // unitName is empty, the unit too.
    TZsInterpreterIdentifier* IndexOf(const QString& unitName, const QString& identifier) const;

protected:
    void BuildIndex();

    std::vector<std::shared_ptr<TZsInterpreterIdentifier>> items_;

private:
    platform::TDuplicates duplicates_ = platform::dupIgnore;
    // Open addressing: the first index of each name, -1 for an empty slot.
    std::vector<qint32> slots_;
    bool indexed_ = false;
};

// A list of class members: equal names order a class before its ancestors,
// so the first entry that serves an object is the most specific one.
class TZsInterpreterMethodList : public TZsInterpreterIdentifierList {
public:
    void Sort() override;
};

// One script variable.
class TZsInterpreterVar {
public:
    QString UnitName;
    QString Identifier;
    // The declared type name (may be empty) and code (0 untyped; the
    // by-reference flag for var parameters).
    QString Typ;
    TVarType VTyp = 0;
    // Records and arrays held here stay alive while any value shares them.
    Variant Value;
    TZsDataTypeRef DataType;
};

// The variables of one scope, newest first; the list owns them.
class TZsInterpreterVarList {
public:
    int Count() const { return int(count_); }
    // 0 is the newest.
    TZsInterpreterVar* Items(int index) const { return vars_[count_ - 1 - size_t(index)].get(); }

    // Script error 111 when unitName already has the name; otherwise a new
    // variable sharing value goes in front.
    TZsInterpreterVar* AddVar(const QString& unitName, const QString& identifier, const QString& typ, TVarType vTyp,
                              const Variant& value, TZsDataTypeRef dataType);
    // The first (newest) match; an empty unitName matches every unit.
    TZsInterpreterVar* FindVar(const QString& unitName, const QString& identifier) const;
    // The same search giving the place of the variable counted from the
    // oldest, which stays while later ones come and go; -1 when none.
    int IndexOfVar(const QString& unitName, const QString& identifier) const;
    TZsInterpreterVar* VarAt(int indexFromOldest) const { return vars_[size_t(indexFromOldest)].get(); }
    void DeleteVar(const QString& unitName, const QString& identifier);
    // Read by the registry: a member of a source unit value reads that
    // unit's variable, a member of any other value nothing, a plain name
    // the newest variable of any unit.
    bool GetValue(const QString& identifier, Variant& value, const TZsInterpreterArgs& args) const;
    // Write of a plain name: converted to the declared type unless the
    // variable is untyped or the value already has that type, then the
    // assignment rule. False for a member or an unknown name.
    bool SetValue(const QString& identifier, const Variant& value, const TZsInterpreterArgs& args);
    // Clears the list and adds every variable of source (without data types).
    void Assign(const TZsInterpreterVarList& source);
    void Clear();

private:
    // Oldest first: adding is an append.
    // The first count_ are the variables; the rest are kept for the next
    // ones: the locals of a function are made afresh for every call.
    std::vector<std::unique_ptr<TZsInterpreterVar>> vars_;
    size_t count_ = 0;
};

// Assigns to a variable as scripts do: converted to its declared type
// unless it is untyped or the value already has that type, then by the
// assignment rule.
void ZsAssignVar(TZsInterpreterVar& var, const Variant& value);

// The header of a script function and where its body lies in the text.
class TZsInterpreterFunctionDesc {
public:
    static constexpr int kMaxParams = platform::MaxZsScriptArguments;

    QString FUnitName;
    QString FIdentifier;
    // The class of a method declared as Class.Name, else "".
    QString FClassIdentifier;
    qint32 FParamCount = 0;
    // Parameter type codes with the var and const flags.
    std::array<TVarType, kMaxParams> FParamTypes{};
    std::array<QString, kMaxParams> FParamTypeNames;
    std::array<QString, kMaxParams> FParamNames;
    // 0 for a procedure; 12 for a function of an untyped result.
    TVarType FResTyp = 0;
    QString FResTypName;
    TZsDataTypeRef FResDataType;
    // After the header's ";" and after the body's closing "end".
    qint32 FPosBeg = 0;
    qint32 FPosEnd = 0;

    TVarType GetParamType(int index) const { return FParamTypes[size_t(index)]; }
    const QString& GetParamName(int index) const { return FParamNames[size_t(index)]; }
    const QString& GetParamTypeNames(int index) const { return FParamTypeNames[size_t(index)]; }
    // The header as text, "procedure Name(A: Integer; Var B: string);" or
    // "function …: Type;"; "" without a name.
    QString Define() const;
};

// Equal ignoring ASCII letter case.
bool ZsSameText(const QString& a, const QString& b);
// Deletes, from the last line to the first, every line that equals one of
// strings once both are trimmed.
void ZsDeleteLines(platform::TStrings& list, const QStringList& strings);
void ZsDeleteBlankLines(platform::TStrings& list);
// The text of a quoted string: the enclosing quotes removed, doubled ones
// reduced; "" when text does not start with quote.
QString ZsExtractQuotedStr(const QString& text, QChar quote);

} // namespace zivurozuzidev
