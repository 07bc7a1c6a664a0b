/*
 * Implements assignment between persistent objects and the ownership tree of components. An owner
 * keeps its components in a list, which fixes order and destruction, and in a name index, which
 * serves FindComponent; Insert, Remove and ChangeName keep the two in step. Notification carries
 * insertions and removals down the tree, and FreeNotification links components that need to hear
 * of each other's end without sharing an owner. The destructor relies on all of these, in a fixed
 * order.
 */
#include "platform/components.h"

#include <algorithm>

namespace platform {

// --- TPersistent -----------------------------------------------------------

const TClassInfo& TPersistent::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TPersistent"), TObject::StaticClassInfo(), {});
    return info;
}

// The source does the copying, since it knows its own data. The base AssignTo is where an
// unsupported pair of classes ends up, with an error.
void TPersistent::Assign(const TPersistent* source)
{
    if (source != nullptr) {
        source->AssignTo(this);
        return;
    }
    // Passing the object itself as destination is the signal for a null source. AssignTo then
    // reports "Cannot assign a nil to a" followed by this object's class name.
    AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    const QString from = dest == this ? QStringLiteral("nil") : ClassName();
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, dest->ClassName()));
}

// Defines nothing, so such an object writes no records, and reading a block with any record into
// it raises the reader's error.
void TPersistent::DefineProperties(TFiler&)
{
}

// --- TComponent ------------------------------------------------------------

const TClassInfo& TComponent::StaticClassInfo()
{
    using P = TPropBuilder<TComponent>;
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TComponent"), TPersistent::StaticClassInfo(),
        {
            P::String("Name", &TComponent::Name, &TComponent::SetName).NotStored(),
            P::Integer("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0),
        });
    return info;
}

TComponent::TComponent(TComponent* owner)
{
    if (owner != nullptr) {
        // The design state is copied before the insertion, so code notified by the owner already
        // sees it. The name is still empty here, so InsertComponent finds no clash.
        if (owner->HasState(csDesigning))
            state_ |= csDesigning;
        owner->InsertComponent(this);
    }
}

TComponent::~TComponent()
{
    state_ |= csDestroying;
    // Those who asked to be told drop their pointers to us; we drop ours.
    while (!freeNotifies_.empty()) {
        // The loop takes the last entry afresh each time instead of iterating, because the
        // notification below edits this same list through RemoveFreeNotification.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        auto& theirs = other->freeNotifies_;
        // The link is stored on both sides, so the other's entry must go too, or its destructor
        // would later call this dead component.
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        // Derived destructors have already run by now, so the receiver may compare or clear the
        // pointer but must not use it as its derived class.
        other->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    // Reached only while still owned. DestroyComponents detaches a component before deleting it,
    // so components deleted by their owner skip this step.
    if (owner_ != nullptr)
        owner_->RemoveComponent(this);
}

int TComponent::ComponentIndex() const
{
    if (owner_ == nullptr)
        return -1;
    const auto& list = owner_->components_;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    return byName_.value(NameKey(name), nullptr);
}

void TComponent::InsertComponent(TComponent* component)
{
    if (component == nullptr)
        return;
    // Tested before the old owner lets go, so on a clash the component stays where it was.
    if (!component->name_.isEmpty() && FindComponent(component->name_) != nullptr)
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(component->name_));
    if (component->owner_ != nullptr)
        component->owner_->RemoveComponent(component);
    Insert(component);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (component == nullptr || component->owner_ != this)
        return;
    // Sent while the component is still in the list, so it and its siblings can still find each
    // other. An owner being destroyed sends nothing.
    if (!HasState(csDestroying))
        Notification(component, TOperation::opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    components_.push_back(component);
    component->owner_ = this;
    if (!component->name_.isEmpty())
        byName_.insert(NameKey(component->name_), component);
}

void TComponent::Remove(TComponent* component)
{
    // Freed components usually go from the end of the list.
    auto it = std::find(components_.rbegin(), components_.rend(), component);
    // A reverse iterator's base is one element further on, hence the step before converting. For
    // A, B, C and a match on C, it.base() is the end and next(it).base() is C.
    if (it != components_.rend())
        components_.erase(std::next(it).base());
    if (!component->name_.isEmpty())
        byName_.remove(NameKey(component->name_));
    component->owner_ = nullptr;
}

// Does no checking; SetName does that first. The old key is removed while name_ still holds the
// old name, since the key is computed from it.
void TComponent::ChangeName(const QString& newName)
{
    if (owner_ != nullptr) {
        if (!name_.isEmpty())
            owner_->byName_.remove(NameKey(name_));
        if (!newName.isEmpty())
            owner_->byName_.insert(NameKey(newName), this);
    }
    name_ = newName;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // Detached before the delete, so the destructor finds no owner and does not call back into
        // this list. The loop condition looks at the list anew each time, as a destructor may
        // remove further components.
        Remove(last);
        delete last;
    }
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // Owned components hear of every insertion and removal, so references
    // between siblings are cleared when one of them goes.
    if (operation == TOperation::opRemove && component != nullptr)
        RemoveFreeNotification(component);
    // Runs backwards and tests the index again because a handler may remove components. If the
    // call at index 4 of 5 removes two, index 3 is skipped and the loop goes on at 2.
    for (size_t i = components_.size(); i-- > 0;)
        if (i < components_.size())
            components_[i]->Notification(component, operation);
}

bool TComponent::IsValidIdent(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Plain ASCII ranges rather than Unicode letter tests: Button_1 is valid, while 1Button and
    // names with accented letters are not.
    auto isAlpha = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    };
    if (!isAlpha(name.at(0)))
        return false;
    return std::all_of(name.begin(), name.end(), [&](QChar c) { return isAlpha(c) || (c >= u'0' && c <= u'9'); });
}

void TComponent::SetName(const QString& newName)
{
    if (newName == name_)
        return;
    if (!newName.isEmpty() && !IsValidIdent(newName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(newName));
    if (owner_ != nullptr && !newName.isEmpty()) {
        TComponent* other = owner_->FindComponent(newName);
        // Finding this component itself is no clash. It happens when the new name differs from the
        // old one but has the same key.
        if (other != nullptr && other != this)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(newName));
    }
    // An empty name gets here unchecked, and ChangeName then takes the component out of the
    // owner's index.
    ChangeName(newName);
}

void TComponent::SetDesigning(bool value, bool setChildren)
{
    if (value)
        state_ |= csDesigning;
    else
        state_ &= ~quint32(csDesigning);
    // Once passed on, the flag goes down the whole subtree, because the nested calls get true.
    if (setChildren)
        for (TComponent* c : components_)
            c->SetDesigning(value, true);
}

void TComponent::SetAncestor(bool value)
{
    if (value)
        state_ |= csAncestor;
    else
        state_ &= ~quint32(csAncestor);
    for (TComponent* c : components_)
        c->SetAncestor(value);
}

void TComponent::SetLoading(bool value)
{
    if (value)
        state_ |= csLoading;
    else
        state_ &= ~quint32(csLoading);
}

void TComponent::Loaded()
{
    state_ &= ~quint32(csLoading);
}

void TComponent::FreeNotification(TComponent* component)
{
    // A component must not be linked to itself, as its destructor would then send the removal to
    // itself.
    if (component == nullptr || component == this)
        return;
    // Kept free of duplicates on both sides. The link is mutual, so whichever of the two is
    // destroyed first tells the other.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    auto& theirs = component->freeNotifies_;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end())
        theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (component == nullptr)
        return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    // Writes to the other component, so it must still exist when this is called.
    auto& theirs = component->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

// Reports no children, not even the owned components.
void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*)
{
}

} // namespace platform
