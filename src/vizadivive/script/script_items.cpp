/*
 * Stores, converts and hands out the values behind script names, and runs script procedures. A
 * write to a typed variable passes through fsConvertToKind unless the value already has the right
 * kind, and a read may be answered by an OnGetVarValue handler instead of the stored value.
 * Calling a procedure means calling its GetValue, which executes the body of its local program
 * against one shared set of locals. A recursive caller must therefore take a snapshot with
 * SaveLocalVariables before the inner call and hand the returned index to RestoreLocalVariables
 * afterwards.
 */
#include "vizadivive/script/script_items.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_statements.h"

#include <cstdint>

namespace vizadivive {

using platform::TObject;

// Kinds without a case of their own, such as fvtChar, fvtClass, fvtArray and fvtEnum, return the
// value unchanged. An integer 3 converted to fvtString becomes the text 3, while a value that
// already is a varUString comes back as it is.
Variant fsConvertToKind(const Variant& value, TfsVarType typ)
{
    switch (typ) {
    case fvtInt: return value.VarType() == platform::varInteger ? value : Variant(value.AsInteger());
    case fvtBool: return value.VarType() == platform::varBoolean ? value : Variant(value.AsBoolean());
    case fvtFloat:
        // A date keeps its kind, so date arithmetic in Extended variables still prints as a date.
        if (value.VarType() == platform::varDate)
            return value;
        return Variant(value.AsDouble());
    case fvtString: return value.VarType() == platform::varUString ? value : Variant(value.AsString());
    case fvtInt64: return value.VarType() == platform::varInt64 ? value : Variant(value.AsInt64());
    default: return value;
    }
}

// --------------------------------------------------------- TfsCustomVariable

TfsCustomVariable::TfsCustomVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName)
    : name_(AName), typ_(ATyp), typeName_(ATypeName), uppercaseName_(AName.toUpper())
{
}

TfsCustomVariable::~TfsCustomVariable() = default;

Variant TfsCustomVariable::GetValue()
{
    return value_;
}

// A write to a read-only item is dropped silently, with no error for the script to catch. The
// value is stored without conversion; TfsVariable overrides this to convert.
void TfsCustomVariable::SetValue(const Variant& value)
{
    if (!isReadOnly_)
        value_ = value;
}

void TfsCustomVariable::RaiseParamIndex(int index)
{
    platform::RaiseListIndexError<platform::EListError>(index);
}

void TfsCustomVariable::AddParam(std::unique_ptr<TfsParamItem> param)
{
    params_.push_back(std::move(param));
}

// Counts the parameters a call cannot leave out: three parameters with one optional give 2.
int TfsCustomVariable::GetNumberOfRequiredParams() const
{
    int n = 0;
    for (const auto& p : params_)
        n += p->IsOptional() ? 0 : 1;
    return n;
}

QString TfsCustomVariable::GetFullTypeName() const
{
    switch (typ_) {
    case fvtInt: return QStringLiteral("Integer");
    case fvtBool: return QStringLiteral("Boolean");
    case fvtFloat: return QStringLiteral("Extended");
    case fvtChar: return QStringLiteral("Char");
    case fvtString: return QStringLiteral("String");
    case fvtClass:
    case fvtEnum: return typeName_;
    case fvtArray: return QStringLiteral("Array");
    case fvtInt64: return QStringLiteral("Int64");
    case fvtVariant:
    case fvtConstructor: return QStringLiteral("Variant");
    }
    return QStringLiteral("Variant");
}

// --------------------------------------------------------------- TfsVariable

Variant TfsVariable::GetValue()
{
    // The handler sees the stored value and may replace it for this read only, since value_ is not
    // changed. A Null answer means "no opinion", so a handler cannot make a variable read as Null
    // when it holds something else.
    if (OnGetVarValue()) {
        Variant v = OnGetVarValue()(Name(), Typ(), value_);
        if (!v.IsNull())
            return v;
    }
    return value_;
}

void TfsVariable::SetValue(const Variant& value)
{
    if (IsReadOnly())
        return;
    // A value of the variable's own kind is stored as it comes.
    const TfsVarType typ = Typ();
    // The type codes are compared first to skip the conversion for the common kinds. An integer
    // assigned to a fvtFloat variable misses this test and is stored as a double, whereas a date
    // misses it too but comes back from fsConvertToKind still a date.
    const platform::TVarType code = value.VarType();
    if (typ == fvtVariant || (typ == fvtInt && code == platform::varInteger)
        || (typ == fvtFloat && code == platform::varDouble) || (typ == fvtString && code == platform::varUString))
        value_ = value;
    else
        value_ = fsConvertToKind(value, typ);
}

// The text lives in str_, not in the inherited value_, so code that wants the raw content has to
// use Str() rather than PValue().
Variant TfsStringVariable::GetValue()
{
    if (OnGetVarValue()) {
        Variant v = OnGetVarValue()(Name(), Typ(), Variant(str_));
        if (!v.IsNull())
            return v;
    }
    return Variant(str_);
}

void TfsStringVariable::SetValue(const Variant& value)
{
    if (!IsReadOnly())
        str_ = value.AsString();
}

TfsParamItem::TfsParamItem(const QString& AName, TfsVarType ATyp, const QString& ATypeName, bool AIsOptional,
                           bool AIsVarParam)
    : TfsCustomVariable(AName, ATyp, ATypeName), isOptional_(AIsOptional), isVarParam_(AIsVarParam)
{
}

// ----------------------------------------------------------- TfsProcVariable

namespace {

// Script procedures recurse on the native stack. A template whose script
// recurses without end must fail with a script error that the host reports
// and a try..except can catch, not take the program down.
thread_local int callDepth = 0;
thread_local std::uintptr_t stackBase = 0;

// Counts nested script calls on this thread for as long as each guard lives, and refuses a call by
// either of two limits: the number of calls or the bytes of native stack used. The second limit
// matters when a few calls each take deep stack frames.
class CallDepthGuard {
public:
    CallDepthGuard()
    {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        // The outermost call sets the base, so usage is measured from where script execution
        // entered, not from the start of the thread's stack.
        if (callDepth == 0)
            stackBase = here;
        // Subtracts the smaller address from the larger, so the result holds whichever way the
        // stack grows and the unsigned value cannot wrap.
        const std::uintptr_t used = stackBase > here ? stackBase - here : here - stackBase;
        if (callDepth >= platform::MaxScriptCallDepth || used > std::uintptr_t(platform::MaxScriptStackBytes))
            throw platform::EStackOverflow(QStringLiteral("Stack overflow"));
        // Incremented only after the check: a constructor that throws gets no destructor call, so
        // counting earlier would leave the depth one too high for good.
        ++callDepth;
    }
    ~CallDepthGuard() { --callDepth; }
    CallDepthGuard(const CallDepthGuard&) = delete;
    CallDepthGuard& operator=(const CallDepthGuard&) = delete;
};

} // namespace

TfsProcVariable::TfsProcVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName, TfsScript* AParent,
                                 bool AIsFunc)
    : TfsCustomVariable(AName, ATyp, ATypeName), isFunc_(AIsFunc), program_(std::make_unique<TfsScript>())
{
    // Makes the inherited SetValue ignore assignments to the procedure item itself; a function's
    // value travels through the item in RefItem instead.
    SetIsReadOnly(true);
    program_->SetParent(AParent);
    if (AParent)
        program_->SetUseClassLateBinding(AParent->UseClassLateBinding());
    if (isFunc_) {
        // The local program takes ownership of the Result variable, while RefItem keeps a plain
        // pointer to it. That pointer has to be taken before the move empties the unique_ptr.
        auto result = std::make_unique<TfsVariable>(QStringLiteral("Result"), ATyp, ATypeName);
        SetRefItem(result.get());
        program_->Add(QStringLiteral("Result"), std::move(result));
    }
}

TfsProcVariable::~TfsProcVariable()
{
    // The parameters belong to the procedure; its local program only finds them.
    for (int i = 0; i < Count(); ++i)
        program_->Remove(Params(i));
}

void TfsProcVariable::AddParameter(std::unique_ptr<TfsParamItem> param)
{
    // Kept because param is empty once AddParam has taken it.
    TfsParamItem* p = param.get();
    AddParam(std::move(param));
    program_->AddReference(p->Name(), p);
}

// Parameters must be assigned beforehand, as nothing here fills them. The depth guard comes first,
// so a refused call leaves executing_ and the running program untouched.
Variant TfsProcVariable::GetValue()
{
    const CallDepthGuard depth;
    const bool wasExecuting = executing_;
    executing_ = true;
    if (isFunc_)
        RefItem()->SetValue(Variant());

    // Climbs from the local program to the nearest enclosing main program, which records what is
    // running. When procedure A calls B, savedRunning in B's call is A's program, and it is put
    // back when B ends, by return or by exception.
    TfsScript* mainProgram = program_.get();
    while (mainProgram && !mainProgram->MainProg())
        mainProgram = mainProgram->Parent();
    TfsScript* savedRunning = mainProgram ? mainProgram->ProgRunning() : nullptr;
    if (mainProgram)
        mainProgram->SetProgRunning(program_.get());

    program_->ResetControlFlags();
    program_->SetIsRunning(true);
    {
        // The call consumes its own exit, and a stray break or continue that
        // ended the body; the next call starts clean.
        const platform::TScopeExit restore([&] {
            program_->ResetControlFlags();
            program_->SetIsRunning(false);
            if (mainProgram)
                mainProgram->SetProgRunning(savedRunning);
            // Restores the earlier state rather than false, because after a recursive inner call
            // the outer one is still executing.
            executing_ = wasExecuting;
        });
        program_->Statement()->Execute();
    }
    return isFunc_ ? RefItem()->GetValue() : Variant::Null();
}

// Rebuilds the list only when the program's generation has changed, which spares the casts on each
// recursive call. Items that are neither parameters nor variables are left out; a function's
// Result is a variable and so is saved with the rest.
const std::vector<TfsProcVariable::LocalSlot>& TfsProcVariable::Locals()
{
    if (localsGeneration_ != program_->Generation()) {
        locals_.clear();
        for (int i = 0; i < program_->Count(); ++i) {
            TObject* item = program_->Items(i);
            auto* param = dynamic_cast<TfsParamItem*>(item);
            if (!param && !dynamic_cast<TfsVariable*>(item))
                continue;
            auto* v = static_cast<TfsCustomVariable*>(item);
            locals_.push_back({v, dynamic_cast<TfsStringVariable*>(item), param && param->IsVarParam()});
        }
        localsGeneration_ = program_->Generation();
    }
    return locals_;
}

// Returns the position of the new snapshot, 0 for the first one, which the caller must keep for
// the matching restore.
int TfsProcVariable::SaveLocalVariables()
{
    std::vector<SavedLocal> saved;
    for (const LocalSlot& slot : Locals())
        saved.push_back({slot.text ? Variant(slot.text->Str()) : slot.variable->PValue(), slot});
    varsStack_.push_back(std::move(saved));
    return int(varsStack_.size()) - 1;
}

// An index out of range does nothing. With bSkipVarParams, var parameters keep what the finished
// call left in them, so that they can still be copied back to the arguments.
void TfsProcVariable::RestoreLocalVariables(int StackIndex, bool bSkipVarParams)
{
    if (StackIndex < 0 || StackIndex >= int(varsStack_.size()))
        return;
    for (SavedLocal& s : varsStack_[size_t(StackIndex)]) {
        if (bSkipVarParams && s.slot.varParam)
            continue;
        // Saving and restoring work on the stored values, past OnGetVarValue
        // handlers and read-only flags, so the caller gets exactly its locals back.
        if (s.slot.text)
            s.slot.text->Str() = s.value.AsString();
        else
            s.slot.variable->PValue() = s.value;
    }
    // Erasing moves later snapshots down by one: with two saved, restoring index 0 first turns
    // index 1 into 0. Nested calls stay correct by restoring the newest first.
    varsStack_.erase(varsStack_.begin() + StackIndex);
}

} // namespace vizadivive
