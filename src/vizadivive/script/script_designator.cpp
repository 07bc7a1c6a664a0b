#include "vizadivive/script/script_designator.h"

#include "platform/exceptions.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_expression.h"
#include "vizadivive/script/script_tools.h"
#include "vizadivive/script/script_xml.h"

namespace vizadivive {

namespace {

TfsLateBinder& LateBinder()
{
    static TfsLateBinder binder;
    return binder;
}

} // namespace

void fsSetLateBinder(TfsLateBinder binder)
{
    LateBinder() = std::move(binder);
}

// ------------------------------------------------------------- TfsDesignator

TfsDesignator::TfsDesignator(TfsScript* AProgram)
    : TfsCustomVariable(QString(), fvtInt, QString()), mainProg_(AProgram), program_(AProgram)
{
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
    steps_.push_back(std::move(step));
    return steps_.back().get();
}

void TfsDesignator::SetLateBindingXmlSource(std::unique_ptr<TfsXMLItem> source)
{
    lateBindingXmlSource_ = std::move(source);
}

void TfsDesignator::Finalize()
{
    if (steps_.empty())
        return;
    TfsCustomVariable* last = steps_.back()->Ref();
    SetTyp(last->Typ());
    SetTypeName(last->TypeName());
    if (last->Typ() == fvtConstructor) {
        SetTyp(fvtClass);
        SetTypeName(steps_.size() >= 2 ? steps_[steps_.size() - 2]->Ref()->TypeName() : QString());
    }
    SetIsReadOnly(last->IsReadOnly());

    TfsCustomVariable* first = steps_.front()->Ref();
    kind_ = dkOther;
    if (steps_.size() == 1 && dynamic_cast<TfsVariable*>(first)) {
        kind_ = dkVariable;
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

void TfsDesignator::Borrow(TfsDesignator* ADesignator)
{
    std::swap(steps_, ADesignator->steps_);
    kind_ = ADesignator->kind_;
    ref1_ = ADesignator->ref1_;
    ref2_ = ADesignator->ref2_;
    SetTyp(ADesignator->Typ());
    SetTypeName(ADesignator->TypeName());
    SetIsReadOnly(ADesignator->IsReadOnly());
    SetRefItem(ADesignator->RefItem());
}

void TfsDesignator::ResolveLateBinding()
{
    if (!lateBindingXmlSource_)
        return;
    std::unique_ptr<TfsXMLItem> source = std::move(lateBindingXmlSource_);
    if (!LateBinder()) {
        QString name;
        for (int i = source->Count() - 1; i >= 0 && name.isEmpty(); --i) {
            if (source->Items(i)->Name().compare(QLatin1String("node"), Qt::CaseInsensitive) == 0)
                name = source->Items(i)->GetProp(QStringLiteral("text"));
        }
        lateBindingXmlSource_ = std::move(source);
        throw platform::Exception(fsMessages().SIdUndeclared + QLatin1Char('\'') + name + QLatin1Char('\''));
    }
    // Kept when the rebuild raises, so the next evaluation tries again and
    // reports the same error.
    const TfsScopeExit keep([&] {
        if (source)
            lateBindingXmlSource_ = std::move(source);
    });
    std::unique_ptr<TfsDesignator> rebuilt = LateBinder()(source.get(), program_);
    source.reset();
    if (rebuilt)
        Borrow(rebuilt.get());
}

Variant TfsDesignator::ResolveChain(const Variant* assigned)
{
    Variant running = Variant::Null();
    TfsCustomVariable* previous = nullptr;
    for (size_t k = 0; k < steps_.size(); ++k) {
        TfsDesignatorItem* step = steps_[k].get();
        TfsCustomVariable* item = step->Ref();
        const bool last = k + 1 == steps_.size();
        if (auto* inner = dynamic_cast<TfsDesignator*>(item)) {
            running = inner->GetValue();
            previous = item;
            continue;
        }
        auto* proc = dynamic_cast<TfsProcVariable*>(item);
        const int stackIndex = proc && proc->Executing() ? proc->SaveLocalVariables() : -1;
        try {
            if (item->Count() > 0 || step->Count() > 0) {
                if (step->Count() > item->Count())
                    throw platform::Exception(fsMessages().STooManyParams);
                // Every argument is evaluated before any parameter is assigned:
                // an argument may read the very parameter it is about to replace.
                std::vector<Variant> args;
                args.reserve(size_t(step->Count()));
                for (int j = 0; j < step->Count(); ++j) {
                    TfsCustomExpression* e = step->Items(j);
                    auto* expression = dynamic_cast<TfsExpression*>(e);
                    args.push_back(item->IsMacro() && expression ? Variant(expression->Source()) : e->GetValue());
                }
                for (int j = 0; j < int(args.size()); ++j)
                    item->Params(j)->SetValue(args[size_t(j)]);
            }
            if (auto* helper = dynamic_cast<TfsCustomHelper*>(item)) {
                helper->SetParentRef(previous);
                helper->SetParentValue(running);
                helper->SetProg(program_);
            }
            if (assigned && last) {
                item->SetValue(*assigned);
            } else {
                item->SetNeedResult(last ? NeedResult() : true);
                running = item->GetValue();
            }
        } catch (...) {
            if (stackIndex >= 0 && proc->Executing())
                proc->RestoreLocalVariables(stackIndex, true);
            throw;
        }
        // The caller's locals come back first and the var parameters go out to
        // their arguments afterwards, so an argument that is itself a local of
        // the recursing procedure receives the new value instead of losing it.
        if (stackIndex >= 0 && proc->Executing())
            proc->RestoreLocalVariables(stackIndex, true);
        for (int j = 0; j < step->Count() && j < item->Count(); ++j) {
            TfsParamItem* param = item->Params(j);
            if (param->IsVarParam())
                step->Items(j)->SetValue(param->GetValue());
        }
        previous = item;
    }
    return running;
}

Variant TfsDesignator::GetValue()
{
    ResolveLateBinding();
    return ResolveChain(nullptr);
}

void TfsDesignator::SetValue(const Variant& value)
{
    ResolveLateBinding();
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

int TfsStringDesignator::CharIndex(const QString& text)
{
    const int index = ref1_->GetValue().AsInteger();
    if (index < 1 || index > text.size())
        throw platform::ERangeError(
            QStringLiteral("Range check error: index %1 is outside the text (1 to %2)").arg(index).arg(text.size()));
    return index - 1;
}

Variant TfsStringDesignator::GetValue()
{
    auto* str = dynamic_cast<TfsStringVariable*>(RefItem());
    if (!str || !ref1_)
        return TfsDesignator::GetValue();
    const QString text = str->GetValue().AsString();
    return Variant(QString(text.at(CharIndex(text))));
}

void TfsStringDesignator::SetValue(const Variant& value)
{
    auto* str = dynamic_cast<TfsStringVariable*>(RefItem());
    if (!str || !ref1_) {
        TfsDesignator::SetValue(value);
        return;
    }
    const int at = CharIndex(str->Str());
    const QString assigned = value.AsString();
    if (assigned.isEmpty())
        throw platform::EConvertError(QStringLiteral("Cannot assign an empty text to a character"));
    if (!str->IsReadOnly())
        str->Str()[at] = assigned.at(0);
}

TfsCustomHelper* TfsArrayDesignator::PrepareAccessor()
{
    auto* accessor = dynamic_cast<TfsCustomHelper*>(ref1_);
    if (!accessor || !ref2_)
        return nullptr;
    accessor->SetParentRef(RefItem());
    accessor->SetParentValue(Variant::Null());
    accessor->SetProg(program_);
    for (int j = 0; j < ref2_->Count() && j < accessor->Count(); ++j)
        accessor->Params(j)->SetValue(ref2_->Items(j)->GetValue());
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
        i += 3;
    }
    return false;
}

Variant TfsSetExpression::GetValue()
{
    std::vector<Variant> values;
    values.reserve(items_.size());
    for (const auto& item : items_)
        values.push_back(item ? item->GetValue() : Variant::Null());
    return platform::VarArrayOf(values);
}

} // namespace vizadivive
