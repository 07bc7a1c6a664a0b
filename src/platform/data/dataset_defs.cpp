/*
 * Implements the collections and the link that sit beside a dataset. Field definition items hold
 * no values of their own: each finds its definition by its index in the dataset's list, so
 * TFieldDefs matches the number of items to that list before handing them out. Index definitions
 * and check constraints keep their own values. TFieldDefs and TDataLink remember the object they
 * serve by handle and look it up on each use, so their methods must cope with getting nullptr.
 */
#include "platform/data/dataset_defs.h"

#include "platform/data/field_classes.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/names.h"

#include <algorithm>

namespace platform {

// The static local is built on the first call, and building it asks the base class for its info
// first, so the order in which source files initialise does not matter. The same holds for the
// other classes here.
const TClassInfo& TFieldDefItem::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TFieldDef"), TCollectionItem::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TFieldDefs::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TFieldDefs"), TCollection::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TIndexDef::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TIndexDef"), TCollectionItem::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TIndexDefs::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TIndexDefs"), TCollection::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TCheckConstraint::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TCheckConstraint"), TCollectionItem::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TCheckConstraints::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TCheckConstraints"), TCollection::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TDataLink::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TDataLink"), TPersistent::StaticClassInfo(), {});
    return info;
}

namespace {

void CheckClosed(const TDataSet& dataSet)
{
    if (dataSet.Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

// Trims each name and drops blank ones: "City; Name;" gives City and Name, so spacing or a
// trailing semicolon cannot upset the position-by-position match in GetIndexForFields.
QStringList FieldNames(const QString& names)
{
    QStringList list;
    for (const QString& name : names.split(QLatin1Char(';'))) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            list.append(trimmed);
    }
    return list;
}

} // namespace

// The reference points into the dataset's vector. Adding, clearing or assigning definitions can
// leave it dangling, so fetch it again after such a change.
TFieldDef& TFieldDefItem::Data() const
{
    const auto* defs = dynamic_cast<const TFieldDefs*>(Collection());
    TDataSet* dataSet = defs != nullptr ? defs->DataSet() : nullptr;
    const int index = Index();
    // An item can outlast its definition until the next Sync: when the list shrinks from 3 to 2,
    // the item at index 2 stops here instead of reading past the vector.
    if (dataSet == nullptr || index < 0 || index >= static_cast<int>(dataSet->FieldDefs().size()))
        throw EDatabaseError(QStringLiteral("The field definition no longer exists"));
    return dataSet->FieldDefs()[static_cast<std::size_t>(index)];
}

const TClassInfo& TFieldDefItem::FieldClass() const
{
    return FieldClassOf(Data().DataType);
}

TField* TFieldDefItem::CreateField(TComponent* owner) const
{
    // A copy rather than the reference, so the values hold even if the definitions change while
    // the component is created.
    const TFieldDef def = Data();
    auto* field = dynamic_cast<TField*>(FieldClass().CreateComponent(owner));
    field->SetFieldName(def.Name);
    field->SetFieldType(def.DataType);
    field->SetSize(def.Size);
    field->SetRequired(def.Required);
    return field;
}

TFieldDefs::TFieldDefs(TDataSet& dataSet)
    : TCollection([] { return std::make_unique<TFieldDefItem>(); }), dataSet_(dataSet.Handle())
{
    Sync();
}

TDataSet* TFieldDefs::DataSet() const
{
    return dynamic_cast<TDataSet*>(ObjectFromHandle(dataSet_));
}

// Matches only the number of items, not their content: going from 5 definitions to 3 deletes items
// 4 and 3, going from 3 to 5 appends two. Items that stay read whatever definition now has their
// index. A missing dataset counts as 0 and empties the collection.
void TFieldDefs::Sync()
{
    const TDataSet* dataSet = DataSet();
    const int count = dataSet != nullptr ? static_cast<int>(dataSet->FieldDefs().size()) : 0;
    while (Count() > count)
        TCollection::Delete(Count() - 1);
    while (Count() < count)
        TCollection::Add();
}

TFieldDefItem* TFieldDefs::Def(int index)
{
    Sync();
    return dynamic_cast<TFieldDefItem*>(Items(index));
}

void TFieldDefs::AddDef(const QString& name, TFieldType type, int size, bool required)
{
    TDataSet* dataSet = DataSet();
    if (dataSet == nullptr)
        throw EDatabaseError(QStringLiteral("The field definitions have no dataset"));
    // Both checks come before the list is touched, so a refusal leaves the definitions and items
    // as they were.
    CheckClosed(*dataSet);
    if (dataSet->FindFieldDef(name) != nullptr)
        throw EDatabaseError(QStringLiteral("Duplicate name '%1' in TFieldDefs").arg(name));
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    dataSet->FieldDefs().push_back(def);
    Sync();
}

void TFieldDefs::ClearDefs()
{
    // Without a dataset there is no list to clear, but the Sync below still drops leftover items.
    if (TDataSet* dataSet = DataSet()) {
        CheckClosed(*dataSet);
        dataSet->FieldDefs().clear();
    }
    Sync();
}

void TFieldDefs::AssignDefs(const TFieldDefs& source)
{
    TDataSet* dataSet = DataSet();
    const TDataSet* from = source.DataSet();
    // Assigning from the same dataset changes nothing, so it is accepted even while that dataset
    // is open.
    if (dataSet == nullptr || from == dataSet)
        return;
    CheckClosed(*dataSet);
    // Copied by value, so the two datasets share nothing afterwards. A source without a dataset
    // empties this list.
    dataSet->FieldDefs() = from != nullptr ? from->FieldDefs() : std::vector<TFieldDef>();
    Sync();
}

// Searches the dataset's list, not the items; the Sync makes the two line up, so the answer can be
// passed to Def. The first match wins.
int TFieldDefs::IndexOf(const QString& name)
{
    Sync();
    const TDataSet* dataSet = DataSet();
    if (dataSet == nullptr)
        return -1;
    const auto& defs = dataSet->FieldDefs();
    for (std::size_t i = 0; i < defs.size(); ++i)
        if (SameName(defs[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

TFieldDefItem& TFieldDefs::Find(const QString& name)
{
    const int index = IndexOf(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return *Def(index);
}

// The dataset goes first because its update may change how many definitions there are; the Sync
// then follows the new count.
void TFieldDefs::Update()
{
    if (TDataSet* dataSet = DataSet())
        dataSet->UpdateFieldDefs();
    Sync();
}

// Only another TIndexDef is copied here; any other source is left to the base class.
void TIndexDef::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TIndexDef*>(source);
    if (other == nullptr) {
        TCollectionItem::Assign(source);
        return;
    }
    name_ = other->name_;
    fields_ = other->fields_;
    expression_ = other->expression_;
    options_ = other->options_;
    source_ = other->source_;
}

TIndexDefs::TIndexDefs(TDataSet*) : TCollection([] { return std::make_unique<TIndexDef>(); }) {}

TIndexDef& TIndexDefs::AddDef(const QString& name, const QString& fields, TIndexOptions options)
{
    auto& def = dynamic_cast<TIndexDef&>(*Add());
    def.SetName(name);
    def.SetFields(fields);
    def.SetOptions(options);
    return def;
}

TIndexDef* TIndexDefs::Def(int index) const
{
    return dynamic_cast<TIndexDef*>(Items(index));
}

int TIndexDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameName(Def(i)->Name(), name))
            return i;
    return -1;
}

// Takes the first index, in collection order, whose leading fields are the wanted names in the
// same order. An index on "City;Name;Age" serves "City; Name" but not "Name".
TIndexDef* TIndexDefs::GetIndexForFields(const QString& fields, bool caseInsensitive) const
{
    const QStringList wanted = FieldNames(fields);
    for (int i = 0; i < Count(); ++i) {
        TIndexDef* def = Def(i);
        // Expression indexes are never matched by field names. An index that minds case is passed
        // over only when the caller asks for one that ignores it; otherwise either kind will do.
        if ((def->Options() & ixExpression) != 0 || (caseInsensitive && (def->Options() & ixCaseInsensitive) == 0))
            continue;
        const QStringList names = FieldNames(def->Fields());
        // This also keeps names[n] below within range.
        if (names.size() < wanted.size())
            continue;
        bool prefix = true;
        for (qsizetype n = 0; n < wanted.size() && prefix; ++n)
            prefix = SameName(names[n], wanted[n]);
        if (prefix)
            return def;
    }
    return nullptr;
}

TIndexDef& TIndexDefs::FindIndexForFields(const QString& fields) const
{
    if (TIndexDef* def = GetIndexForFields(fields, false))
        return *def;
    throw EDatabaseError(QStringLiteral("No index for fields '%1'").arg(fields));
}

// The custom text wins over the imported one; the base class's name appears only when both are
// empty.
QString TCheckConstraint::DisplayName() const
{
    if (!customConstraint_.isEmpty())
        return customConstraint_;
    if (!importedConstraint_.isEmpty())
        return importedConstraint_;
    return TCollectionItem::DisplayName();
}

void TCheckConstraint::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TCheckConstraint*>(source);
    if (other == nullptr) {
        TCollectionItem::Assign(source);
        return;
    }
    customConstraint_ = other->customConstraint_;
    errorMessage_ = other->errorMessage_;
    importedConstraint_ = other->importedConstraint_;
    fromDictionary_ = other->fromDictionary_;
}

TCheckConstraints::TCheckConstraints() : TCollection([] { return std::make_unique<TCheckConstraint>(); }) {}

TCheckConstraint& TCheckConstraints::AddConstraint()
{
    return dynamic_cast<TCheckConstraint&>(*Add());
}

TCheckConstraint* TCheckConstraints::Constraint(int index) const
{
    return dynamic_cast<TCheckConstraint*>(Items(index));
}

TDataSource* TDataLink::DataSource() const
{
    return dynamic_cast<TDataSource*>(ObjectFromHandle(dataSource_));
}

void TDataLink::SetDataSource(TDataSource* value)
{
    // Setting the same source again is allowed on a fixed link; passing nullptr while it has a
    // source counts as a change.
    if (fixed_ && value != DataSource())
        throw EDatabaseError(QStringLiteral("Cannot change the data source of a fixed data link"));
    dataSource_ = HandleOf(value);
}

TDataSet* TDataLink::DataSet() const
{
    const TDataSource* source = DataSource();
    return source != nullptr ? source->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    const TDataSource* source = DataSource();
    return source != nullptr && source->State() != dsInactive;
}

bool TDataLink::Editing() const
{
    const TDataSource* source = DataSource();
    return source != nullptr && (source->State() == dsEdit || source->State() == dsInsert);
}

void TDataLink::SetActiveRecord(int value)
{
    // With a BufferCount of 5, 9 becomes 4 and -2 becomes 0. SetBufferCount stores at least 1, so
    // the upper bound never drops below 0, as std::clamp requires.
    activeRecord_ = std::clamp(value, 0, bufferCount_ - 1);
}

int TDataLink::RecordCount() const
{
    if (!Active())
        return 0;
    // A buffer of 10 over 3 records gives 3; a buffer of 2 over the same records gives 2.
    return std::min(bufferCount_, DataSet()->RecordCount());
}

// The result is the state found at the end, not whether this call changed it: a read-only link
// still answers true when its source is already in edit or insert state.
bool TDataLink::Edit()
{
    if (TDataSource* source = DataSource(); source != nullptr && !readOnly_)
        source->Edit();
    return Editing();
}

} // namespace platform
