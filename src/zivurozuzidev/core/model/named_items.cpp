/*
 * Keeps ordered collections of items that are looked up by name, and builds two things on them: a
 * table of report variables and a list of event handler names. Items announce changes through
 * Changed, and the collection's Update passes them on to OnChange and OnUpdate. Handler names live
 * in two places, the object's own EventPropVars and one entry per object and event in
 * TRMEventPropVars, so the methods that set, delete or rename a single handler write both. Lookups
 * are linear scans with SameName that return the first match or -1, and callers treat -1 as "not
 * there".
 */
#include "zivurozuzidev/core/model/named_items.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/names.h"
#include "zivurozuzidev/core/model/object_streaming.h"
#include "zivurozuzidev/core/model/persistent.h"

#include <algorithm>

using platform::TCollectionItem;
using platform::Variant;

namespace zivurozuzidev {

// --- TRMNamedItem ------------------------------------------------------------

const platform::TClassInfo& TRMNamedItem::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMNamedItem"), TCollectionItem::StaticClassInfo(), {});
    return info;
}

// Takes any name, empty or already used by another item, and calls Changed even if the name stays
// the same.
void TRMNamedItem::SetName(const QString& value)
{
    name_ = value;
    Changed(false);
}

QString TRMNamedItem::DisplayName() const
{
    return name_.isEmpty() ? TCollectionItem::DisplayName() : name_;
}

void TRMNamedItem::Assign(const platform::TPersistent* source)
{
    // Another named item gives only its name here; a source of some other class is left to the
    // base Assign.
    if (const auto* other = platform::DownCast<const TRMNamedItem>(source)) {
        SetName(other->name_);
        return;
    }
    TCollectionItem::Assign(source);
}

// --- TRMNamedItems -----------------------------------------------------------

const platform::TClassInfo& TRMNamedItems::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMNamedItems"), platform::TCollection::StaticClassInfo(), {});
    return info;
}

// The factory must make TRMNamedItem or a class derived from it, because the methods here and in
// the derived collections reach items by static_cast, without a run-time check.
TRMNamedItems::TRMNamedItems(platform::TPersistent* owner, ItemFactory itemClass)
    : platform::TCollection(std::move(itemClass), owner)
{
}

int TRMNamedItems::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (platform::SameName(static_cast<const TRMNamedItem*>(TCollection::Items(i))->Name(), name))
            return i;
    return -1;
}

int TRMNamedItems::IndexOf(const TCollectionItem* item) const
{
    for (int i = 0; i < Count(); ++i)
        if (TCollection::Items(i) == item)
            return i;
    return -1;
}

QString TRMNamedItems::GetName(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return static_cast<const TRMNamedItem*>(TCollection::Items(index))->Name();
}

void TRMNamedItems::SetName(int index, const QString& name)
{
    // An empty name is ignored here, though the item's own SetName accepts one.
    if (index < 0 || index >= Count() || name.isEmpty())
        return;
    static_cast<TRMNamedItem*>(TCollection::Items(index))->SetName(name);
}

TRMNamedItem* TRMNamedItems::Add()
{
    return static_cast<TRMNamedItem*>(TCollection::Add());
}

void TRMNamedItems::LoadFromStream(platform::TStream& stream)
{
    // An empty collection is stored without items, so the old ones go first.
    BeginUpdate();
    try {
        Clear();
        RMReadObjectFromStream(stream, this);
    } catch (...) {
        // The update opened above has to be closed on the failing path too, or the collection
        // would stay in its updating state. The old items are already cleared by then and are not
        // put back.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TRMNamedItems::SaveToStream(platform::TStream& stream)
{
    RMWriteObjectToStream(stream, this);
}

void TRMNamedItems::LoadFromFile(const QString& fileName)
{
    RMReadObjectFromFile(this, fileName);
}

void TRMNamedItems::SaveToFile(const QString& fileName)
{
    RMWriteObjectToFile(this, fileName);
}

void TRMNamedItems::Update(TCollectionItem* item)
{
    // OnChange is called first and gets the collection alone; OnUpdate follows with the item that
    // was passed in.
    if (OnChange)
        OnChange(this);
    if (OnUpdate)
        OnUpdate(this, item);
}

// --- TRMVariableItem ---------------------------------------------------------

const platform::TClassInfo& TRMVariableItem::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMVariableItem>;
    // Name is listed here because the parent class info, TRMNamedItem, has an empty property list.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMVariableItem"), TRMNamedItem::StaticClassInfo(),
        {
            P::String("Name", &TRMVariableItem::Name, &TRMVariableItem::SetName),
            P::Variant("Value", &TRMVariableItem::Value, &TRMVariableItem::SetValue),
            P::Bool("IsExpression", &TRMVariableItem::IsExpression, &TRMVariableItem::SetIsExpression).Default(false),
            P::Bool("IsConstString", &TRMVariableItem::IsConstString, &TRMVariableItem::SetIsConstString)
                .Default(false),
        });
    return info;
}

void TRMVariableItem::SetValue(const Variant& value)
{
    value_ = value;
    Changed(false);
}

void TRMVariableItem::SetIsExpression(bool value)
{
    isExpression_ = value;
    Changed(false);
}

void TRMVariableItem::SetIsConstString(bool value)
{
    isConstString_ = value;
    Changed(false);
}

void TRMVariableItem::Assign(const platform::TPersistent* source)
{
    if (const auto* other = platform::DownCast<const TRMVariableItem>(source)) {
        // The base Assign goes through SetName and so calls Changed while the value and both
        // switches are still the old ones. The Changed at the end reports the item once it is
        // fully copied.
        TRMNamedItem::Assign(source);
        value_ = other->value_;
        isExpression_ = other->isExpression_;
        isConstString_ = other->isConstString_;
        Changed(false);
        return;
    }
    TRMNamedItem::Assign(source);
}

// --- TRMVariables ------------------------------------------------------------

const platform::TClassInfo& TRMVariables::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMVariables"), TRMNamedItems::StaticClassInfo(), {});
    return info;
}

TRMVariables::TRMVariables(platform::TPersistent* owner)
    : TRMNamedItems(owner, [] { return std::make_unique<TRMVariableItem>(); })
{
}

TRMVariableItem* TRMVariables::Items(int index) const
{
    return static_cast<TRMVariableItem*>(TCollection::Items(index));
}

// Sets the variable if the name exists, otherwise appends it, and returns its index. Only the
// value of an existing variable is replaced; its IsExpression and IsConstString switches stay as
// they were.
int TRMVariables::Add(const QString& name, const Variant& value)
{
    // A name of blanks alone is refused with -1, but an accepted name is stored untrimmed, so
    // leading blanks are part of it and count in lookups.
    if (name.trimmed().isEmpty())
        return -1;
    int index = IndexOfName(name);
    if (index < 0) {
        // Adding the item and filling its fields form one update, closed after the last setter.
        BeginUpdate();
        auto* item = static_cast<TRMVariableItem*>(TRMNamedItems::Add());
        item->SetName(name);
        item->SetValue(value);
        item->SetIsExpression(false);
        EndUpdate();
        return Count() - 1;
    }
    Items(index)->SetValue(value);
    return index;
}

void TRMVariables::SetStringVariable(const QString& name, const Variant& value)
{
    // The value is turned into text before it is stored, so a number 5 is kept as the string "5".
    // The switch is set afterwards, and only if Add accepted the name.
    const int index = Add(name, Variant(platform::VarToStr(value)));
    if (index >= 0)
        Items(index)->SetIsConstString(true);
}

// An unknown name gives Null, which GetEventPropVar relies on to tell a missing handler; GetValue
// by index gives 0 instead.
Variant TRMVariables::GetVariable(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? Variant::Null() : Items(index)->Value();
}

void TRMVariables::SetValue(int index, const Variant& value)
{
    // Items without a name count as absent, for writing here and for reading in GetValue.
    if (index < 0 || index >= Count() || Items(index)->Name().isEmpty())
        return;
    Items(index)->SetValue(value);
}

Variant TRMVariables::GetValue(int index) const
{
    if (index < 0 || index >= Count() || Items(index)->Name().isEmpty())
        return Variant(0);
    return Items(index)->Value();
}

void TRMVariables::Insert(int index, const QString& name, const Variant& value)
{
    const int at = Add(name, value);
    // Add puts a new variable last, and SetIndex then moves it; an existing name is updated and
    // moved as well. With three variables and a new name, index 10 is clamped to 3 and index -5 to
    // 0. Because Add succeeded, Count is at least 1 and the clamp range is valid.
    if (at >= 0)
        Items(at)->SetIndex(std::clamp(index, 0, Count() - 1));
}

void TRMVariables::Delete(int index)
{
    // The range test also absorbs the -1 that DeleteByName passes on for an unknown name.
    if (index >= 0 && index < Count())
        TRMNamedItems::Delete(index);
}

void TRMVariables::DeleteByName(const QString& name)
{
    Delete(IndexOfName(name));
}

void TRMVariables::AddCategory(const QString& name)
{
    // The leading blank becomes part of the stored name, so a category "Totals" is held as "
    // Totals" and must be looked up that way.
    SetVariable(QLatin1Char(' ') + name, Variant(QString()));
}

// --- TRMEventItem ------------------------------------------------------------

const platform::TClassInfo& TRMEventItem::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMEventItem>;
    // Name is not among these properties: entries are found by instance and event property name,
    // or by object name.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMEventItem"), TRMNamedItem::StaticClassInfo(),
        {
            P::Object("Instance", &TRMEventItem::Instance, &TRMEventItem::SetInstance),
            P::String("ObjectName", &TRMEventItem::ObjectName, &TRMEventItem::SetObjectName),
            P::String("EventPropName", &TRMEventItem::EventPropName, &TRMEventItem::SetEventPropName),
            P::String("EventValueName", &TRMEventItem::EventValueName, &TRMEventItem::SetEventValueName),
        });
    return info;
}

TRMPersistent* TRMEventItem::Instance() const
{
    // The object is kept as a handle and looked up on each call, so callers that go on to use the
    // result test it for null first.
    return platform::DownCast<TRMPersistent>(platform::ObjectFromHandle(instance_));
}

void TRMEventItem::SetInstance(TRMPersistent* instance)
{
    // Unlike the name setter of the base class, this one does not call Changed.
    instance_ = platform::HandleOf(instance);
}

// --- TRMEventPropVars --------------------------------------------------------

const platform::TClassInfo& TRMEventPropVars::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMEventPropVars"), TRMNamedItems::StaticClassInfo(), {});
    return info;
}

TRMEventPropVars::TRMEventPropVars(platform::TComponent* report)
    : TRMNamedItems(report, [] { return std::make_unique<TRMEventItem>(); })
    , parentReport_(report)
{
}

TRMEventItem* TRMEventPropVars::Items(int index) const
{
    return static_cast<TRMEventItem*>(TCollection::Items(index));
}

int TRMEventPropVars::IndexOfEvent(const platform::TObject* instance, const QString& eventName) const
{
    // A null instance must stop here, since it would otherwise equal the result of an entry whose
    // own Instance() is null.
    if (Count() == 0 || instance == nullptr || eventName.isEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i) {
        const TRMEventItem* item = Items(i);
        if (item->Instance() == instance && platform::SameName(item->EventPropName(), eventName))
            return i;
    }
    return -1;
}

QString TRMEventPropVars::GetEventPropVar(platform::TObject* instance, const QString& eventName) const
{
    auto* item = platform::DownCast<TRMPersistent>(instance);
    // HasEventPropVars is asked before EventPropVars() when reading or deleting; only the paths
    // that store a name call EventPropVars() without asking.
    if (item == nullptr || !item->HasEventPropVars())
        return {};
    const Variant value = item->EventPropVars()->GetVariable(eventName);
    return value.IsNull() ? QString() : platform::VarToStr(value);
}

// Stores a handler name with the object and in this list, and returns the entry's index. An empty
// procName removes both instead and returns -1, the same result as for an unusable instance or an
// empty event name. For example, with two entries, a first handler for a new event is added at
// index 2; calling again with another procName rewrites that entry and returns 2 again.
int TRMEventPropVars::SetEventPropVar(platform::TObject* instance, const QString& eventName, const QString& procName)
{
    auto* item = platform::DownCast<TRMPersistent>(instance);
    if (item == nullptr || eventName.isEmpty())
        return -1;
    int index = IndexOfEvent(item, eventName);
    if (procName.isEmpty()) {
        if (item->HasEventPropVars())
            item->EventPropVars()->DeleteByName(eventName);
        if (index >= 0)
            TRMNamedItems::Delete(index);
        return -1;
    }
    item->EventPropVars()->SetVariable(eventName, Variant(procName));
    if (index < 0) {
        BeginUpdate();
        auto* entry = static_cast<TRMEventItem*>(TRMNamedItems::Add());
        entry->SetInstance(item);
        // The object's name is copied at this moment, and DeleteAllEventByObjName later compares
        // with this copy, not with the object's current name.
        entry->SetObjectName(item->Name());
        entry->SetEventPropName(eventName);
        entry->SetEventValueName(procName);
        EndUpdate();
        return Count() - 1;
    }
    Items(index)->SetEventValueName(procName);
    return index;
}

bool TRMEventPropVars::DeleteEventProp(platform::TObject* instance, const QString& eventName)
{
    const int index = IndexOfEvent(instance, eventName);
    if (index < 0)
        return false;
    // The object is reached through the entry, so its variable has to go before the entry is
    // deleted; afterwards the index would stand for the next entry or for none.
    if (TRMPersistent* item = Items(index)->Instance(); item != nullptr && item->HasEventPropVars())
        item->EventPropVars()->DeleteByName(eventName);
    TRMNamedItems::Delete(index);
    return true;
}

// Removes entries from this list only; the objects' own EventPropVars are not touched. The result
// is true whenever a name was given and the list was not empty, even if nothing matched.
bool TRMEventPropVars::DeleteAllEventByObjName(const QString& objectName)
{
    if (objectName.isEmpty() || Count() == 0)
        return false;
    // Runs backwards because a deletion shifts the later entries down: with matches at 1 and 2, a
    // forward loop would delete 1, find the second match moved to 1 and step past it.
    for (int i = Count() - 1; i >= 0; --i)
        if (platform::SameName(Items(i)->ObjectName(), objectName))
            TRMNamedItems::Delete(i);
    return true;
}

void TRMEventPropVars::RenameEventProc(const QString& oldName, const QString& newName)
{
    if (platform::SameName(oldName, newName) || Count() == 0)
        return;
    // Goes through the whole list without stopping at a match, since one procedure may serve
    // several events or objects.
    for (int i = 0; i < Count(); ++i) {
        TRMEventItem* entry = Items(i);
        if (!platform::SameName(entry->EventValueName(), oldName))
            continue;
        entry->SetEventValueName(newName);
        // The object's variable is keyed by the event property name and holds the procedure name,
        // so the key stays and only the value changes. An entry without a live instance is still
        // renamed in the list.
        if (TRMPersistent* item = entry->Instance())
            item->EventPropVars()->SetVariable(entry->EventPropName(), Variant(newName));
    }
}

} // namespace zivurozuzidev
