#pragma once

#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Everything a script names is an item: a name, a kind, a type name, a value
// and, for callable items, an ordered list of parameters. Every run-time
// value is a platform Variant; the kind steers compile-time checks and the
// conversion on assignment.
namespace vizadivive {

using platform::Variant;

class TfsScript;
class TfsParamItem;
class TfsStringVariable;

enum TfsVarType {
    fvtInt,
    fvtBool,
    fvtFloat,
    fvtChar,
    fvtString,
    fvtClass,
    fvtArray,
    fvtVariant,
    fvtEnum,
    fvtConstructor,
    fvtInt64,
};

struct TfsTypeRec {
    TfsVarType Typ = fvtVariant;
    QString TypeName;
};

// Who registered an item, so that a host can later remove exactly its own
// registrations. Hosts pass any number of their own (an object's handle);
// the binding modules use TfsModuleMarker.
using TfsOwnerTag = quint64;
constexpr TfsOwnerTag TfsNoOwner = 0;
constexpr TfsOwnerTag TfsModuleMarker = 1;

using TfsGetVariableValueEvent =
    std::function<Variant(const QString& VarName, TfsVarType VarTyp, const Variant& OldValue)>;

class TfsCustomVariable : public platform::TObject {
public:
    TfsCustomVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName);
    ~TfsCustomVariable() override;

    virtual Variant GetValue();
    virtual void SetValue(const Variant& value);
    Variant Value() { return GetValue(); }

    // Parameters, owned, in declaration order.
    int Count() const { return int(params_.size()); }
    TfsParamItem* Params(int index) const
    {
        if (index < 0 || index >= Count())
            RaiseParamIndex(index);
        return params_[size_t(index)].get();
    }
    void AddParam(std::unique_ptr<TfsParamItem> param);
    int GetNumberOfRequiredParams() const;
    QString GetFullTypeName() const;
    // The stored value itself, for the array accessor's in-place updates.
    Variant& PValue() { return value_; }

    TfsOwnerTag AddedBy() const { return addedBy_; }
    void SetAddedBy(TfsOwnerTag tag) { addedBy_ = tag; }
    bool IsMacro() const { return isMacro_; }
    void SetIsMacro(bool value) { isMacro_ = value; }
    bool IsReadOnly() const { return isReadOnly_; }
    void SetIsReadOnly(bool value) { isReadOnly_ = value; }
    const QString& Name() const { return name_; }
    // The name as the host's value handlers receive it: upper-cased as text,
    // not a look-up key, so it keeps its own rule rather than the name fold.
    const QString& UppercaseName() const { return uppercaseName_; }
    bool NeedResult() const { return needResult_; }
    void SetNeedResult(bool value) { needResult_ = value; }
    TfsCustomVariable* RefItem() const { return refItem_; }
    void SetRefItem(TfsCustomVariable* item) { refItem_ = item; }
    const QString& SourcePos() const { return sourcePos_; }
    void SetSourcePos(const QString& value) { sourcePos_ = value; }
    const QString& SourceUnit() const { return sourceUnit_; }
    void SetSourceUnit(const QString& value) { sourceUnit_ = value; }
    TfsVarType Typ() const { return typ_; }
    void SetTyp(TfsVarType value) { typ_ = value; }
    const QString& TypeName() const { return typeName_; }
    void SetTypeName(const QString& value) { typeName_ = value; }
    const TfsGetVariableValueEvent& OnGetVarValue() const { return onGetVarValue_; }
    void SetOnGetVarValue(TfsGetVariableValueEvent handler) { onGetVarValue_ = std::move(handler); }

protected:
    Variant value_ = Variant::Null();

private:
    [[noreturn]] static void RaiseParamIndex(int index);

    TfsOwnerTag addedBy_ = TfsNoOwner;
    bool isMacro_ = false;
    bool isReadOnly_ = false;
    QString name_;
    bool needResult_ = true;
    TfsCustomVariable* refItem_ = nullptr;
    QString sourcePos_;
    QString sourceUnit_;
    TfsVarType typ_;
    QString typeName_;
    QString uppercaseName_;
    TfsGetVariableValueEvent onGetVarValue_;
    std::vector<std::unique_ptr<TfsParamItem>> params_;
};

// A script or host variable or constant; assignment converts to its kind.
class TfsVariable : public TfsCustomVariable {
public:
    using TfsCustomVariable::TfsCustomVariable;
    Variant GetValue() override;
    void SetValue(const Variant& value) override;
};

// Declared String and Char variables keep their text as text, so that the
// string designator can change one character in place.
class TfsStringVariable : public TfsVariable {
public:
    using TfsVariable::TfsVariable;
    Variant GetValue() override;
    void SetValue(const Variant& value) override;
    QString& Str() { return str_; }

private:
    QString str_;
};

class TfsTypeVariable : public TfsCustomVariable {
public:
    using TfsCustomVariable::TfsCustomVariable;
};

// A parameter stores what it is given, without conversion.
class TfsParamItem : public TfsCustomVariable {
public:
    TfsParamItem(const QString& AName, TfsVarType ATyp, const QString& ATypeName, bool AIsOptional, bool AIsVarParam);

    const Variant& DefValue() const { return defValue_; }
    void SetDefValue(const Variant& value) { defValue_ = value; }
    bool IsOptional() const { return isOptional_; }
    void SetIsOptional(bool value) { isOptional_ = value; }
    bool IsVarParam() const { return isVarParam_; }

private:
    Variant defValue_ = Variant::Null();
    bool isOptional_;
    bool isVarParam_;
};

// Expressions (and nothing else) derive from here; the designators accept
// any custom expression as an argument.
class TfsCustomExpression : public TfsCustomVariable {
public:
    using TfsCustomVariable::TfsCustomVariable;
};

// A procedure or function declared in a script. It has one set of locals,
// held in its local program; a recursive call saves and restores them around
// the inner call (SaveLocalVariables / RestoreLocalVariables).
class TfsProcVariable : public TfsCustomVariable {
public:
    TfsProcVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName, TfsScript* AParent,
                    bool AIsFunc = true);
    ~TfsProcVariable() override;

    // A parameter belongs to the procedure and is found by name in its local program.
    void AddParameter(std::unique_ptr<TfsParamItem> param);

    // Runs the body with the parameters as they were assigned.
    Variant GetValue() override;

    int SaveLocalVariables();
    void RestoreLocalVariables(int StackIndex, bool bSkipVarParams);

    bool Executing() const { return executing_; }
    bool IsFunc() const { return isFunc_; }
    TfsScript* Prog() const { return program_.get(); }

private:
    // A local of the procedure's program (variable or parameter) and its kind,
    // read once per change of the program's items.
    struct LocalSlot {
        TfsCustomVariable* variable;
        TfsStringVariable* text;
        bool varParam;
    };
    struct SavedLocal {
        Variant value;
        LocalSlot slot;
    };
    const std::vector<LocalSlot>& Locals();

    std::vector<LocalSlot> locals_;
    quint64 localsGeneration_ = 0;
    bool executing_ = false;
    bool isFunc_;
    std::unique_ptr<TfsScript> program_;
    std::vector<std::vector<SavedLocal>> varsStack_;
};

// Converts a value to the Variant a variable of that kind stores.
Variant fsConvertToKind(const Variant& value, TfsVarType typ);

} // namespace vizadivive
