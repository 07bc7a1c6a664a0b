/*
 * Evaluates and assigns designators, the dotted and indexed paths of a script. Finalize reads the
 * steps, so it belongs after the last Add; it derives the type and picks a short form for a lone
 * variable, a character of a text or an array element. The specialised classes use that form and
 * otherwise fall back to the general chain, which runs from a plan built on first use and hands
 * each value to the next step. A path with a late-binding source is first resolved by the
 * installed binder into a second, cached designator. Set expressions are tested for membership at
 * the end.
 */
#include "vizadivive/script/script_designator.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_expression.h"
#include "vizadivive/script/script_xml.h"

#include <QVarLengthArray>

namespace vizadivive {

namespace {

// A function-local static is constructed on first use, so a binder can be installed during static
// initialisation of another unit.
TfsLateBinder& LateBinder()
{
    static TfsLateBinder binder;
    return binder;
}

} // namespace

// The binder is shared by all scripts. Replacing it does not touch paths that are already resolved
// and cached.
void fsSetLateBinder(TfsLateBinder binder)
{
    LateBinder() = std::move(binder);
}

// ------------------------------------------------------------- TfsDesignator

TfsDesignator::TfsDesignator(TfsScript* AProgram)
    : TfsCustomVariable(QString(), fvtInt, QString()), mainProg_(AProgram), program_(AProgram)
{
    // The nearest script in the parent chain marked as main wins, starting with AProgram itself;
    // if none is marked, AProgram stays the main program.
    for (TfsScript* s = AProgram; s; s = s->Parent()) {
        if (s->MainProg()) {
            mainProg_ = s;
            break;
        }
    }
    if (program_ && mainProg_)
        program_->SetUseClassLateBinding(mainProg_->UseClassLateBinding());
}

TfsDesignator::~TfsDesignator() = default;

TfsDesignatorItem* TfsDesignator::Add(std::unique_ptr<TfsDesignatorItem> step)
{
    // The plan is indexed by step, so a new step makes it stale.
    ForgetPlan();
    steps_.push_back(std::move(step));
    return steps_.back().get();
}

void TfsDesignator::SetLateBindingXmlSource(std::unique_ptr<TfsXMLItem> source)
{
    lateBindingXmlSource_ = std::move(source);
    // The cached path was resolved from the previous source and must not outlive it.
    lateResolved_.reset();
}

// Gives the designator the type and read-only state of its last step, then chooses the access
// form. Without steps it returns at once and the type set by the constructor stays.
void TfsDesignator::Finalize()
{
    if (steps_.empty())
        return;
    TfsCustomVariable* last = steps_.back()->Ref();
    SetTyp(last->Typ());
    SetTypeName(last->TypeName());
    // A constructor call yields an object, so the type name comes from the step before it: for
    // TFoo.Create the result is a class value of type TFoo. A constructor standing alone gets an
    // empty type name.
    if (last->Typ() == fvtConstructor) {
        SetTyp(fvtClass);
        SetTypeName(steps_.size() >= 2 ? steps_[steps_.size() - 2]->Ref()->TypeName() : QString());
    }
    SetIsReadOnly(last->IsReadOnly());

    TfsCustomVariable* first = steps_.front()->Ref();
    kind_ = dkOther;
    // A variable or a parameter alone is read and written in place.
    if (steps_.size() == 1 && (dynamic_cast<TfsVariable*>(first) || dynamic_cast<TfsParamItem*>(first))) {
        kind_ = dkVariable;
        // For a text variable with an index, as in s[3], ref1_ is the index expression. For an
        // array, ref1_ is the element accessor and ref2_ the step that holds the indices.
        SetRefItem(first);
    } else if (steps_.size() == 2 && dynamic_cast<TfsStringVariable*>(first) && steps_[1]->Count() > 0) {
        kind_ = dkStringArray;
        SetRefItem(first);
        ref1_ = steps_[1]->Items(0);
    } else if (steps_.size() == 2 && dynamic_cast<TfsVariable*>(first) && first->Typ() == fvtArray
               && dynamic_cast<TfsArrayHelper*>(first->RefItem())) {
        kind_ = dkArray;
        SetRefItem(first);
        ref1_ = first->RefItem();
        ref2_ = steps_[1].get();
    }
}

// Steps and guards change owners by swapping, so ref1_ and ref2_, which can point into the steps,
// remain valid in this object. Both plans are dropped because they describe the steps each side
// held before.
void TfsDesignator::Borrow(TfsDesignator* ADesignator)
{
    std::swap(steps_, ADesignator->steps_);
    std::swap(guards_, ADesignator->guards_);
    ForgetPlan();
    ADesignator->ForgetPlan();
    kind_ = ADesignator->kind_;
    ref1_ = ADesignator->ref1_;
    ref2_ = ADesignator->ref2_;
    SetTyp(ADesignator->Typ());
    SetTypeName(ADesignator->TypeName());
    SetIsReadOnly(ADesignator->IsReadOnly());
    SetRefItem(ADesignator->RefItem());
}

// Records the kind of value that the step at StepIndex gave when the path was resolved; later runs
// compare against it. The plan is dropped so that the next run includes the guard.
void TfsDesignator::AddGuard(int StepIndex, const Variant& value)
{
    guards_.push_back({StepIndex, ShapeOf(value)});
    ForgetPlan();
}

// Null, Empty and nil have no shape. Any other value that is neither text nor array is taken as an
// object handle, so a number naming no live object raises here. An object's shape includes its
// exact class, which sets a descendant apart from its ancestor.
TfsDesignator::ValueShape TfsDesignator::ShapeOf(const Variant& value)
{
    if (value.IsNull() || value.IsEmpty())
        return {};
    if (value.IsString())
        return {ValueShape::Text, nullptr};
    if (value.IsArray())
        return {ValueShape::Array, nullptr};
    const platform::TObject* object = fsObjectOf(value);
    return object ? ValueShape{ValueShape::Object, &object->ClassInfo()} : ValueShape{};
}

// Does the type tests once per step, so that repeated runs, such as in a loop, skip the dynamic
// casts. The result holds until ForgetPlan is called.
void TfsDesignator::PlanSteps()
{
    plan_.assign(steps_.size(), StepPlan());
    for (size_t k = 0; k < steps_.size(); ++k) {
        TfsDesignatorItem* step = steps_[k].get();
        TfsCustomVariable* item = step->Ref();
        StepPlan& plan = plan_[k];
        if (auto* inner = dynamic_cast<TfsDesignator*>(item)) {
            plan.kind = StepPlan::Inner;
            plan.inner = inner;
        } else if (auto* proc = dynamic_cast<TfsProcVariable*>(item)) {
            plan.kind = StepPlan::Proc;
            plan.proc = proc;
        } else if (auto* helper = dynamic_cast<TfsCustomHelper*>(item)) {
            plan.kind = StepPlan::Helper;
            plan.helper = helper;
        }
        // Arguments without matching parameters also count, so that RunStep can reject them
        // instead of dropping them silently.
        plan.passArguments = item->Count() > 0 || step->Count() > 0;
        for (int j = 0; j < step->Count() && j < item->Count(); ++j)
            plan.hasVarParams = plan.hasVarParams || item->Params(j)->IsVarParam();
        // A macro receives the source text of its arguments, not their values. Null marks an
        // argument that is not an expression and is evaluated as usual.
        if (item->IsMacro()) {
            for (int j = 0; j < step->Count(); ++j) {
                auto* expression = dynamic_cast<TfsExpression*>(step->Items(j));
                plan.argumentTexts.push_back(expression ? Variant(expression->Source()) : Variant::Null());
            }
        }
    }
    for (const auto& [index, shape] : guards_) {
        if (index >= 0 && size_t(index) < plan_.size()) {
            plan_[size_t(index)].guarded = true;
            plan_[size_t(index)].shape = shape;
        }
    }
    planned_ = true;
}

namespace {

// A late-bound path whose value changed its kind or class since it was
// resolved; the designator that owns the path resolves it again.
struct ShapeChanged {};

} // namespace

// Runs one step: arguments go into the item's parameters, a helper learns its parent, then the
// item is read or, as the last step of an assignment, written. The running value is the parent's
// on entry and the item's own after a read.
void TfsDesignator::RunStep(TfsDesignatorItem* step, const StepPlan& plan, TfsCustomVariable* previous,
                            Variant& running, bool last, const Variant* assigned)
{
    TfsCustomVariable* item = step->Ref();
    if (plan.passArguments) {
        const int count = step->Count();
        // This check precedes any evaluation, so a call with too many arguments has no side
        // effects from them. With fewer arguments the remaining parameters are left untouched
        // here.
        if (count > item->Count())
            throw platform::Exception(fsMessages().STooManyParams);
        const auto argument = [&](int j) {
            const bool text = !plan.argumentTexts.empty() && !plan.argumentTexts[size_t(j)].IsNull();
            return text ? plan.argumentTexts[size_t(j)] : step->Items(j)->GetValue();
        };
        if (count == 1) {
            item->Params(0)->SetValue(argument(0));
        } else if (count == 2) {
            // Both arguments first: one may read the parameter the other replaces.
            const Variant first = argument(0);
            const Variant second = argument(1);
            item->Params(0)->SetValue(first);
            item->Params(1)->SetValue(second);
        } else {
            // Every argument is evaluated before any parameter is assigned:
            // an argument may read the very parameter it is about to replace.
            QVarLengthArray<Variant, 8> args;
            for (int j = 0; j < count; ++j)
                args.append(argument(j));
            for (int j = 0; j < count; ++j)
                item->Params(j)->SetValue(args[j]);
        }
    }
    // Helpers are shared by all paths that use the member, so the parent must be set before every
    // access and after the arguments, whose evaluation may go through the same helper.
    if (plan.helper) {
        plan.helper->SetParentRef(previous);
        plan.helper->SetParentValue(running);
        plan.helper->SetProg(program_);
    }
    if (assigned && last) {
        item->SetValue(*assigned);
    } else {
        // Intermediate results are needed by the following step whatever the caller wants; only
        // the last step may go without one.
        item->SetNeedResult(last ? NeedResult() : true);
        running = item->GetValue();
    }
}

// Walks the steps from left to right; a non-null assigned makes the last step a write. Steps,
// guards and the plan must not change while this runs, because the step count is fixed at the
// start and references into the plan are held across calls to script code.
Variant TfsDesignator::ResolveChain(const Variant* assigned)
{
    if (!planned_)
        PlanSteps();
    Variant running = Variant::Null();
    TfsCustomVariable* previous = nullptr;
    const size_t count = steps_.size();
    for (size_t k = 0; k < count; ++k) {
        TfsDesignatorItem* step = steps_[k].get();
        const StepPlan& plan = plan_[k];
        const bool last = k + 1 == count;
        if (plan.kind == StepPlan::Inner) {
            running = plan.inner->GetValue();
        } else if (plan.proc && plan.proc->Executing()) {
            // A recursive call: the caller's locals come back first and the var
            // parameters go out to their arguments afterwards, so an argument
            // that is itself a local of the recursing procedure receives the
            // new value instead of losing it.
            TfsProcVariable* proc = plan.proc;
            const int stackIndex = proc->SaveLocalVariables();
            const platform::TScopeExit restore([&] {
                if (proc->Executing())
                    proc->RestoreLocalVariables(stackIndex, true);
            });
            RunStep(step, plan, previous, running, last, assigned);
        } else {
            RunStep(step, plan, previous, running, last, assigned);
        }
        // Var parameters are copied back only after the block above has ended, so the saved locals
        // are in place again by then.
        if (plan.hasVarParams) {
            TfsCustomVariable* item = step->Ref();
            for (int j = 0; j < step->Count() && j < item->Count(); ++j) {
                TfsParamItem* param = item->Params(j);
                if (param->IsVarParam())
                    step->Items(j)->SetValue(param->GetValue());
            }
        }
        // Checked before the next step sees the value, so a member resolved for one class is not
        // applied to an object of another.
        if (plan.guarded) {
            const ValueShape shape = ShapeOf(running);
            // Nil passes: the member then reports the nil object itself.
            if (shape.kind != ValueShape::Nothing && !(shape == plan.shape))
                throw ShapeChanged{};
        }
        previous = step->Ref();
    }
    return running;
}

// Resolves the path on first use and then runs the cached result. If a guard fails, the path is
// resolved again and restarted from its first step; a second failure in the same call becomes an
// incompatible types error.
Variant TfsDesignator::RunLateBound(const Variant* assigned)
{
    // A path resolved for one class runs again as long as its values keep
    // their kinds; a value of another class has it resolved anew, once.
    for (int attempt = 0;; ++attempt) {
        // The local shared pointer keeps the path alive while it runs, even if script code it
        // calls makes this designator drop its cache.
        std::shared_ptr<TfsDesignator> resolved = lateResolved_;
        if (!resolved) {
            if (!LateBinder()) {
                QString name;
                // Searching from the end names the last non-empty node in the message, so for
                // a.b.c it is c.
                for (int i = lateBindingXmlSource_->Count() - 1; i >= 0 && name.isEmpty(); --i) {
                    const TfsXMLItem* item = lateBindingXmlSource_->Items(i);
                    if (item->Name().compare(QLatin1String("node"), Qt::CaseInsensitive) == 0)
                        name = item->GetProp(QStringLiteral("text"));
                }
                throw platform::Exception(fsMessages().SIdUndeclared + QLatin1Char('\'') + name + QLatin1Char('\''));
            }
            resolved = LateBinder()(lateBindingXmlSource_.get(), program_);
            lateResolved_ = resolved;
        }
        resolved->SetNeedResult(NeedResult());
        try {
            return resolved->ResolveChain(assigned);
        } catch (const ShapeChanged&) {
            // A nested run may already have cached a newer path, which must not be discarded here.
            if (lateResolved_ == resolved)
                lateResolved_.reset();
            if (attempt > 0)
                throw platform::Exception(fsMessages().SIncompatibleTypes);
        }
    }
}

Variant TfsDesignator::GetValue()
{
    return lateBindingXmlSource_ ? RunLateBound(nullptr) : ResolveChain(nullptr);
}

void TfsDesignator::SetValue(const Variant& value)
{
    if (lateBindingXmlSource_)
        RunLateBound(&value);
    else
        ResolveChain(&value);
}

// ------------------------------------------------------- specialised designators

Variant TfsVariableDesignator::GetValue()
{
    return RefItem() ? RefItem()->GetValue() : TfsDesignator::GetValue();
}

void TfsVariableDesignator::SetValue(const Variant& value)
{
    if (RefItem())
        RefItem()->SetValue(value);
    else
        TfsDesignator::SetValue(value);
}

// Turns the 1-based script index into a 0-based position: for "abc", 3 gives 2, while 0 and 4
// raise. An empty text has no valid index.
int TfsStringDesignator::CharIndex(const QString& text)
{
    const int index = ref1_->GetValue().AsInteger();
    if (index < 1 || index > text.size())
        throw platform::ERangeError(
            QStringLiteral("Range check error: index %1 is outside the text (1 to %2)").arg(index).arg(text.size()));
    return index - 1;
}

TfsStringVariable* TfsStringDesignator::Text()
{
    // Finalize chose this form for a text variable, so the item is one.
    return kind_ == dkStringArray ? static_cast<TfsStringVariable*>(RefItem()) : nullptr;
}

Variant TfsStringDesignator::GetValue()
{
    TfsStringVariable* str = Text();
    if (!str || !ref1_)
        return TfsDesignator::GetValue();
    // The text is copied before the index is evaluated, so an index expression that changes the
    // variable still picks from the earlier text.
    const QString text = str->GetValue().AsString();
    return Variant(QString(text.at(CharIndex(text))));
}

void TfsStringDesignator::SetValue(const Variant& value)
{
    TfsStringVariable* str = Text();
    if (!str || !ref1_) {
        TfsDesignator::SetValue(value);
        return;
    }
    // The index is checked before the read-only test, so a bad index raises even for a read-only
    // text, whereas a valid one leaves that text unchanged.
    const int at = CharIndex(str->Str());
    const QString assigned = value.AsString();
    if (assigned.isEmpty())
        throw platform::EConvertError(QStringLiteral("Cannot assign an empty text to a character"));
    // Only the first character is stored: assigning "xyz" to s[2] of "abc" gives "axc".
    if (!str->IsReadOnly())
        str->Str()[at] = assigned.at(0);
}

// Readies the array's accessor for one read or write, or returns nullptr when the short form does
// not apply and the caller must use the chain.
TfsCustomHelper* TfsArrayDesignator::PrepareAccessor()
{
    // Finalize chose this form for an array whose accessor is its helper.
    auto* accessor = kind_ == dkArray ? static_cast<TfsArrayHelper*>(ref1_) : nullptr;
    if (!accessor || !ref2_)
        return nullptr;
    accessor->SetParentRef(RefItem());
    accessor->SetParentValue(Variant::Null());
    accessor->SetProg(program_);
    for (int j = 0; j < ref2_->Count() && j < accessor->Count(); ++j)
        accessor->Params(j)->SetValue(ref2_->Items(j)->GetValue());
    // The accessor keeps its parameters between uses, so indices not given now are set to Null
    // instead of repeating earlier ones.
    for (int j = ref2_->Count(); j < accessor->Count(); ++j)
        accessor->Params(j)->SetValue(Variant::Null());
    return accessor;
}

Variant TfsArrayDesignator::GetValue()
{
    TfsCustomHelper* accessor = PrepareAccessor();
    return accessor ? accessor->GetValue() : TfsDesignator::GetValue();
}

void TfsArrayDesignator::SetValue(const Variant& value)
{
    if (TfsCustomHelper* accessor = PrepareAccessor())
        accessor->SetValue(value);
    else
        TfsDesignator::SetValue(value);
}

// ---------------------------------------------------------- TfsSetExpression

TfsSetExpression::TfsSetExpression() : TfsCustomVariable(QString(), fvtVariant, QString()) {}

TfsSetExpression::~TfsSetExpression() = default;

// A null item between two others marks a range: [1, 3..5] is held as 1, 3, null, 5. For the value
// 4, the 1 fails as a single item, then 3 to 5 matches as a range. Bounds are inclusive, a
// reversed range matches nothing, and an empty set gives false.
bool TfsSetExpression::Check(const Variant& value)
{
    const int n = Count();
    int i = 0;
    while (i < n) {
        TfsCustomExpression* item = items_[size_t(i)].get();
        if (!item) {
            ++i;
            continue;
        }
        const bool range = i + 2 < n && !items_[size_t(i) + 1] && items_[size_t(i) + 2];
        if (!range) {
            if (value == item->GetValue())
                return true;
            ++i;
            continue;
        }
        // The upper bound is only evaluated once the lower one is met.
        if (value >= item->GetValue() && value <= items_[size_t(i) + 2]->GetValue())
            return true;
        // Skips the lower bound, the marker and the upper bound together, so the upper bound is
        // not tested again as a single item.
        i += 3;
    }
    return false;
}

// Gives the set as an array with Null in place of each range marker, so [1, 3..5] becomes 1, 3,
// Null, 5; ranges are not expanded.
Variant TfsSetExpression::GetValue()
{
    std::vector<Variant> values;
    values.reserve(items_.size());
    for (const auto& item : items_)
        values.push_back(item ? item->GetValue() : Variant::Null());
    return platform::VarArrayOf(values);
}

} // namespace vizadivive
