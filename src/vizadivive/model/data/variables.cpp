/*
 * Implements owning, ordered collections of named items, and on top of them a list of report
 * variables and an array looked up by key. New items come from the factory passed to the
 * collection's constructor, and Insert links, stores and names each one. Variables and their
 * categories share one flat list: an entry whose name begins with a space is a heading, and the
 * entries after it belong to it up to the next heading. Position therefore carries meaning, and
 * loading and saving XML keeps the list order.
 */
#include "vizadivive/model/data/variables.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/names.h"
#include "vizadivive/model/xml/xml_document.h"
#include "vizadivive/model/xml/xml_serializer.h"

#include <QSet>
#include <algorithm>

namespace vizadivive {

namespace {

// " Totals" is a heading and "Totals" a variable; an empty name is not a heading.
bool IsHeading(const QString& name)
{
    return name.startsWith(QLatin1Char(' '));
}

} // namespace

// ---------------------------------------------------------------- items

const platform::TClassInfo& TfrxCollectionItem::StaticClassInfo()
{
    // Built on the first call, so the parent's info is ready whatever order static objects are
    // initialized in.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCollectionItem"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

// Found by a linear search on identity, so the result goes stale once items are inserted or
// deleted before this one.
int TfrxCollectionItem::Index() const
{
    if (!collection_)
        return -1;
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->Items(i) == this)
            return i;
    return -1;
}

void TfrxCollectionItem::CreateUniqueName()
{
    // Most collections hold one item, unnamed as yet: the first number is free.
    bool anyNamed = false;
    if (collection_)
        for (int i = 0; i < collection_->Count() && !anyNamed; ++i)
            anyNamed = !collection_->Items(i)->InheritedName().isEmpty();
    if (!anyNamed) {
        inheritedName_ = ClassName() + QLatin1Char('1');
        return;
    }
    // The item itself is already in the collection, so its own present name counts as taken too.
    // With one item named TfrxVariable1 and a new unnamed one, n = 1 is refused and the new item
    // becomes TfrxVariable2.
    QSet<QString> used;
    if (collection_)
        for (int i = 0; i < collection_->Count(); ++i)
            used.insert(platform::NameKey(collection_->Items(i)->InheritedName()));
    const QString base = ClassName();
    // One more number than there are items always finds a free name.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!used.contains(platform::NameKey(name))) {
            inheritedName_ = name;
            return;
        }
    }
}

// ---------------------------------------------------------------- collection

const platform::TClassInfo& TfrxCollection::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCollection"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

TfrxCollection::TfrxCollection(ItemFactory itemFactory) : itemFactory_(std::move(itemFactory)) {}

TfrxCollection::~TfrxCollection() = default;

TfrxCollectionItem* TfrxCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        platform::RaiseListIndexError<platform::EListError>(index);
    return items_[static_cast<size_t>(index)].get();
}

TfrxCollectionItem* TfrxCollection::Add()
{
    return Insert(Count());
}

TfrxCollectionItem* TfrxCollection::Insert(int index)
{
    // Count() is accepted here, unlike in Items, because it means appending.
    if (index < 0 || index > Count())
        platform::RaiseListIndexError<platform::EListError>(index);
    std::unique_ptr<TfrxCollectionItem> item = itemFactory_();
    // Must precede Added: CreateUniqueName reads the other names through collection_.
    item->collection_ = this;
    // The move below empties item, so the plain pointer is taken first. The collection keeps
    // ownership, and the pointer lasts until Delete or Clear.
    TfrxCollectionItem* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    Added(raw);
    return raw;
}

void TfrxCollection::Delete(int index)
{
    // Called only for its range check, which raises before erase could get an invalid iterator.
    Items(index);
    items_.erase(items_.begin() + index);
}

void TfrxCollection::Clear()
{
    items_.clear();
}

void TfrxCollection::Assign(const platform::TPersistent* source)
{
    const auto* other = dynamic_cast<const TfrxCollection*>(source);
    if (!other) {
        platform::TPersistent::Assign(source);
        return;
    }
    // Without this test, Clear would destroy the very items about to be copied.
    if (other == this)
        return;
    Clear();
    for (int i = 0; i < other->Count(); ++i)
        Add()->Assign(other->Items(i));
}

// Compares exactly with ==, whereas the IndexOf methods below go through SameName.
TfrxCollectionItem* TfrxCollection::FindByName(const QString& name) const
{
    for (const auto& item : items_)
        if (item->InheritedName() == name)
            return item.get();
    return nullptr;
}

void TfrxCollection::SerializeProperties(TfrxXMLSerializer*, TfrxCollection*, TfrxComponent*) {}

void TfrxCollection::DeserializeProperties(const QString&, TfrxXMLSerializer*, TfrxCollection*) {}

void TfrxCollection::Added(TfrxCollectionItem* item)
{
    item->CreateUniqueName();
}

// ---------------------------------------------------------------- variable

namespace {

QString ValueText(const TfrxVariable& v)
{
    return platform::VarToStr(v.Value());
}

// Writing through the property always stores text: a value of 5 read by ValueText and written back
// here becomes "5".
void SetValueText(TfrxVariable& v, const QString& text)
{
    v.SetValue(platform::Variant(text));
}

} // namespace

const platform::TClassInfo& TfrxVariable::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxVariable>;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxVariable"), TfrxCollectionItem::StaticClassInfo(),
                                    {
                                        P::String("Name", &TfrxVariable::Name, &TfrxVariable::SetName),
                                        // Values are the expression texts the report evaluates.
                                        P::String("Value", &ValueText, &SetValueText),
                                    });
    return info;
}

// The variable's own name hides the generated one, which shows only while name_ is empty.
QString TfrxVariable::InheritedName() const
{
    return name_.isEmpty() ? TfrxCollectionItem::InheritedName() : name_;
}

void TfrxVariable::Assign(const platform::TPersistent* source)
{
    const auto* other = dynamic_cast<const TfrxVariable*>(source);
    if (!other) {
        TfrxCollectionItem::Assign(source);
        return;
    }
    // The generated name is not copied; the target keeps the one it got when added to its own
    // collection.
    name_ = other->name_;
    value_ = other->value_;
    SetIsInherited(other->IsInherited());
}

// ---------------------------------------------------------------- variables

const platform::TClassInfo& TfrxVariables::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxVariables"), TfrxCollection::StaticClassInfo(), {});
    return info;
}

TfrxVariables::TfrxVariables() : TfrxCollection([] { return std::make_unique<TfrxVariable>(); }) {}

// The first match wins. A heading is found only when the name passed in has its leading space.
int TfrxVariables::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (platform::SameName(Items(i)->Name(), name))
            return i;
    return -1;
}

platform::Variant TfrxVariables::GetVariable(const QString& name) const
{
    const int i = IndexOf(name);
    return i >= 0 ? Items(i)->Value() : platform::Variant::Null();
}

void TfrxVariables::SetVariable(const QString& name, const platform::Variant& value)
{
    const int i = IndexOf(name);
    // A new variable goes to the end of the list and so falls under the last heading, if there is
    // one.
    TfrxVariable* v = i >= 0 ? Items(i) : Add();
    if (i < 0)
        v->SetName(name);
    v->SetValue(value);
}

void TfrxVariables::GetCategoriesList(platform::TStrings& list, bool clearList) const
{
    if (clearList)
        list.Clear();
    for (int i = 0; i < Count(); ++i) {
        const QString& name = Items(i)->Name();
        if (IsHeading(name))
            list.Add(name.mid(1, 255));
    }
}

// With the list " A", "x", "y", " B", "z", category "A" gives x and y. An empty category gives the
// variables ahead of the first heading, here none. An unknown category leaves the list empty.
void TfrxVariables::GetVariablesList(const QString& category, platform::TStrings& list) const
{
    list.Clear();
    int i = 0;
    if (!category.isEmpty()) {
        i = IndexOf(QLatin1Char(' ') + category);
        if (i < 0)
            return;
        ++i;
    }
    for (; i < Count(); ++i) {
        const QString& name = Items(i)->Name();
        if (name.isEmpty() || IsHeading(name))
            break;
        list.Add(name);
    }
}

void TfrxVariables::DeleteCategory(const QString& name)
{
    const int heading = IndexOf(QLatin1Char(' ') + name);
    if (heading < 0)
        return;
    Delete(heading);
    // The index stays put because each deletion moves the next entry into its place. The loop ends
    // at the following heading or the end of the list.
    while (heading < Count() && !IsHeading(Items(heading)->Name()))
        Delete(heading);
}

void TfrxVariables::DeleteVariable(const QString& name)
{
    const int i = IndexOf(name);
    if (i >= 0)
        Delete(i);
}

void TfrxVariables::AddVariable(const QString& category, const QString& name, const platform::Variant& value)
{
    const int heading = IndexOf(QLatin1Char(' ') + category);
    if (heading < 0)
        return;
    // The search covers the whole list, so a variable that exists under another category gets the
    // new value but stays where it is.
    const int existing = IndexOf(name);
    if (existing >= 0) {
        Items(existing)->SetValue(value);
        return;
    }
    // Finds the end of the category: in " A", "x", " B", a new variable for "A" goes in at index
    // 2, just before " B".
    int at = heading + 1;
    while (at < Count() && !IsHeading(Items(at)->Name()))
        ++at;
    TfrxVariable* v = Insert(at);
    v->SetName(name);
    v->SetValue(value);
}

void TfrxVariables::LoadFromFile(const QString& fileName)
{
    platform::TFileStream stream(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TfrxVariables::LoadFromStream(platform::TStream& stream)
{
    // Clearing comes before parsing, so a stream that fails to parse or has another root name
    // leaves the list empty.
    Clear();
    TfrxXMLDocument document;
    document.LoadFromStream(stream);
    if (platform::SameName(document.Root()->Name(), QStringLiteral("variables")))
        LoadFromXMLItem(document.Root(), document.OldVersion());
}

void TfrxVariables::LoadFromXMLItem(TfrxXMLItem* item, bool oldXMLFormat)
{
    Clear();
    TfrxXMLSerializer serializer(nullptr);
    // The format must be set before the first XMLToObj call, since the same serializer reads every
    // item.
    serializer.SetOldFormat(oldXMLFormat);
    for (int i = 0; i < item->Count(); ++i) {
        TfrxXMLItem* child = item->Items(i);
        // Children with other names are skipped.
        if (platform::SameName(child->Name(), QStringLiteral("item")))
            serializer.XMLToObj(*child, Add());
    }
}

void TfrxVariables::SaveToFile(const QString& fileName)
{
    platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) { SaveToStream(stream); });
}

void TfrxVariables::SaveToStream(platform::TStream& stream)
{
    TfrxXMLDocument document;
    document.SetAutoIndent(true);
    document.Root()->SetName(QStringLiteral("variables"));
    SaveToXMLItem(document.Root());
    document.SaveToStream(stream);
}

// Adds to the children item already has, so the caller passes an empty element to get this list
// alone.
void TfrxVariables::SaveToXMLItem(TfrxXMLItem* item)
{
    TfrxXMLSerializer serializer(nullptr);
    for (int i = 0; i < Count(); ++i)
        item->Add(QStringLiteral("item"))->SetText(serializer.ObjToXML(Items(i)));
}

// ---------------------------------------------------------------- array

const platform::TClassInfo& TfrxArray::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxArray"), TfrxCollection::StaticClassInfo(), {});
    return info;
}

TfrxArray::TfrxArray() : TfrxCollection([] { return std::make_unique<TfrxVariable>(); }) {}

// Keys are compared as text, so the number 1 and the string "1" reach the same element.
int TfrxArray::IndexOf(const platform::Variant& key) const
{
    const QString name = platform::VarToStr(key);
    for (int i = 0; i < Count(); ++i)
        if (platform::SameName(Items(i)->Name(), name))
            return i;
    return -1;
}

platform::Variant TfrxArray::GetVariable(const platform::Variant& key) const
{
    const int i = IndexOf(key);
    return i >= 0 ? Items(i)->Value() : platform::Variant::Null();
}

void TfrxArray::SetVariable(const platform::Variant& key, const platform::Variant& value)
{
    const int i = IndexOf(key);
    // The cast holds because the factory given in the constructor makes only TfrxVariable items.
    TfrxVariable* v = i >= 0 ? Items(i) : static_cast<TfrxVariable*>(Add());
    if (i < 0)
        v->SetName(platform::VarToStr(key));
    v->SetValue(value);
}

} // namespace vizadivive
