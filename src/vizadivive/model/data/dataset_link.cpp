/*
 * Binds an object to the dataset it reads, by pointer or by stored user name. SetName records the
 * name, then asks the holder's FindDataSet, then a scope lookup in force, then walks the scope's
 * objects; a hit goes through Set, which moves the free notification from the old dataset to the
 * new one. Scope lookups form a per-thread stack linked by outer_, so they must be destroyed in
 * the reverse order of their construction.
 */
#include "vizadivive/model/data/dataset_link.h"

#include "platform/runtime/down_cast.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/data/datasets.h"

namespace vizadivive {

void TfrxDataSetLink::Set(platform::TComponent* holder, TfrxDataSet* value)
{
    if (dataSet_ != nullptr)
        dataSet_->RemoveFreeNotification(holder);
    dataSet_ = value;
    // A null value clears the stored name too; Forget is the path that drops the reference and
    // keeps the name.
    name_ = value != nullptr ? value->UserName() : QString();
    if (value != nullptr)
        value->FreeNotification(holder);
}

QString TfrxDataSetLink::Name() const
{
    return dataSet_ != nullptr ? dataSet_->UserName() : name_;
}

void TfrxDataSetLink::SetName(platform::TComponent* holder, TfrxComponent* scope, const QString& value)
{
    name_ = value;
    if (auto* component = platform::DownCast<TfrxComponent>(holder)) {
        if (TfrxDataSet* found = component->FindDataSet(nullptr, value)) {
            Set(holder, found);
            return;
        }
    }
    // Without a report the global list answers nothing; the datasets among
    // the holder's own objects still bind.
    if (scope == nullptr)
        return;
    // A lookup in force has already seen the scope's whole tree, so a miss ends here instead of
    // repeating the walk below.
    if (TfrxDataSetScopeLookup* lookup = TfrxDataSetScopeLookup::For(scope)) {
        if (TfrxDataSet* ds = lookup->Find(value))
            Set(holder, ds);
        return;
    }
    for (TfrxComponent* c : scope->AllObjects()) {
        if (auto* ds = platform::DownCast<TfrxDataSet>(c); ds != nullptr && ds->UserName() == value) {
            Set(holder, ds);
            return;
        }
    }
}

void TfrxDataSetLink::Forget(platform::TComponent* component, platform::TOperation operation)
{
    if (operation == platform::TOperation::opRemove && component == dataSet_)
        dataSet_ = nullptr;
}

namespace {

thread_local TfrxDataSetScopeLookup* activeLookup = nullptr;

} // namespace

TfrxDataSetScopeLookup::TfrxDataSetScopeLookup(const TfrxComponent* scope) : scope_(scope), outer_(activeLookup)
{
    activeLookup = this;
}

TfrxDataSetScopeLookup::~TfrxDataSetScopeLookup()
{
    activeLookup = outer_;
}

TfrxDataSetScopeLookup* TfrxDataSetScopeLookup::For(const TfrxComponent* scope)
{
    // Starts at the innermost lookup and goes outwards, so nested lookups for different scopes can
    // all be reached.
    for (TfrxDataSetScopeLookup* lookup = activeLookup; lookup != nullptr; lookup = lookup->outer_)
        if (lookup->scope_ == scope)
            return lookup;
    return nullptr;
}

TfrxDataSet* TfrxDataSetScopeLookup::Find(const QString& userName)
{
    if (!walked_) {
        byName_.clear();
        for (TfrxComponent* c : scope_->AllObjects()) {
            // The first of a name counts, as for the walk it stands for.
            if (auto* ds = platform::DownCast<TfrxDataSet>(c); ds != nullptr && !byName_.contains(ds->UserName()))
                byName_.insert(ds->UserName(), ds);
        }
        walked_ = true;
    }
    return byName_.value(userName, nullptr);
}

} // namespace vizadivive
