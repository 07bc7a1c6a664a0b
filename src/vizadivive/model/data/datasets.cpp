/*
 * Gives reports one way to step through rows and read fields, whether the rows come from event
 * handlers or from a database dataset. The base class keeps the row counter, the range limits and
 * the events, and enters each dataset in a shared list that the functions at the end search by
 * user name. The database adapter works on FDS, resolved from a direct dataset or a data source,
 * and reads fields through a sorted map from alias to field. Initialize hooks the dataset's open
 * and close events, the reading methods open it on demand, and Finalize puts position and handlers
 * back.
 */
#include "vizadivive/model/data/datasets.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/names.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/texts/wide_strings.h"

#include <algorithm>

namespace vizadivive {

using platform::TPropBuilder;
using platform::Variant;

// The type info is a local static, built on the first call, so the returned reference stays valid
// for later callers.
const platform::TTypeInfo& TypeInfoTfrxRangeBegin()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxRangeBegin"), {"rbFirst", "rbCurrent"});
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxRangeEnd()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxRangeEnd"), {"reLast", "reCurrent", "reCount"});
    return t;
}

// --- TfrxDataSet ---

const platform::TClassInfo& TfrxDataSet::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDataSet>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxDataSet"), TfrxDialogComponent::StaticClassInfo(),
        {
            P::Bool("Enabled", &TfrxDataSet::Enabled, &TfrxDataSet::SetEnabled).Default(true),
            P::Enum("RangeBegin", TypeInfoTfrxRangeBegin(), &TfrxDataSet::RangeBegin, &TfrxDataSet::SetRangeBegin)
                .Default(rbFirst),
            P::Enum("RangeEnd", TypeInfoTfrxRangeEnd(), &TfrxDataSet::RangeEnd, &TfrxDataSet::SetRangeEnd)
                .Default(reLast),
            P::Integer("RangeEndCount", &TfrxDataSet::RangeEndCount, &TfrxDataSet::SetRangeEndCount).Default(0),
            P::String("UserName", &TfrxDataSet::UserName, &TfrxDataSet::SetUserName),
        });
    return info;
}

// The dataset joins the shared list before it has a name, so code that walks the list has to cope
// with an empty user name. The destructor takes it out again, or the list would keep a dangling
// pointer.
TfrxDataSet::TfrxDataSet(platform::TComponent* owner) : TfrxDialogComponent(owner)
{
    frxSharedDataSets().Add(this);
}

TfrxDataSet::~TfrxDataSet()
{
    frxSharedDataSets().Remove(this);
}

// The first non-empty component name also becomes the user name, and later renames leave that
// alone: naming the object A and then B leaves the user name at A. The field is written directly,
// without the check in SetUserName.
void TfrxDataSet::SetName(const QString& value)
{
    TfrxDialogComponent::SetName(value);
    if (!value.isEmpty() && userName_.isEmpty())
        userName_ = value;
}

void TfrxDataSet::SetUserName(const QString& value)
{
    // Trimming serves the test only: a name of blanks is refused, while one with blanks around it
    // is stored as given.
    if (value.trimmed().isEmpty())
        throw platform::Exception(frxResources().Get(QStringLiteral("prInvProp")));
    userName_ = value;
}

QString TfrxDataSet::GetDisplayText(const QString&)
{
    return {};
}

int TfrxDataSet::GetDisplayWidth(const QString&)
{
    return 10;
}

TfrxFieldType TfrxDataSet::GetFieldType(const QString&)
{
    return fftNumeric;
}

Variant TfrxDataSet::GetValue(const QString&)
{
    return Variant::Null();
}

void TfrxDataSet::Open()
{
    if (OnOpen)
        OnOpen(this);
}

void TfrxDataSet::Close()
{
    if (OnClose)
        OnClose(this);
}

// Counter and end flag are reset before the event, so a handler that reads RecNo sees 0, the
// number of the first row.
void TfrxDataSet::First()
{
    RecNo = 0;
    FEof = false;
    if (OnFirst)
        OnFirst(this);
}

void TfrxDataSet::Next()
{
    FEof = false;
    ++RecNo;
    // With a count of 3 the rows are 0, 1 and 2. The third call raises RecNo to 3, which is put
    // back to 2 with FEof set, and OnNext does not fire because there is no new row.
    if (rangeEnd_ == reCount && RecNo >= rangeEndCount_) {
        RecNo = rangeEndCount_ - 1;
        FEof = true;
        return;
    }
    if (OnNext)
        OnNext(this);
}

void TfrxDataSet::Prior()
{
    --RecNo;
    if (OnPrior)
        OnPrior(this);
}

bool TfrxDataSet::Eof()
{
    // FEof is needed because Next puts RecNo back on the last row, where the comparison alone
    // would say there is more. A count of 0 is at its end right after First, since 0 >= 0. The
    // handler runs last, with this answer passed to it.
    bool result = rangeEnd_ == reCount && (RecNo >= rangeEndCount_ || FEof);
    if (OnCheckEOF)
        OnCheckEOF(this, result);
    return result;
}

int TfrxDataSet::RecordCount()
{
    // The number of rows follows from the range only when it starts at the first row and ends at a
    // count; otherwise 0 is returned, even if there are rows.
    return rangeBegin_ == rbFirst && rangeEnd_ == reCount ? rangeEndCount_ : 0;
}

void TfrxDataSet::GetFieldList(platform::TStrings& list)
{
    list.Clear();
}

// Builds the full field list on each call and scans it, so a caller testing many names pays for
// the list each time.
bool TfrxDataSet::HasField(const QString& fName)
{
    platform::TStringList list;
    GetFieldList(list);
    for (int i = 0; i < list.Count(); ++i)
        if (platform::SameName(list.Strings(i), fName))
            return true;
    return false;
}

// --- TfrxUserDataSet ---

const platform::TClassInfo& TfrxUserDataSet::StaticClassInfo()
{
    using P = TPropBuilder<TfrxUserDataSet>;
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfrxUserDataSet>(QStringLiteral("TfrxUserDataSet"),
                                                         TfrxDataSet::StaticClassInfo(),
                                                         {
                                                             P::Object("Fields", &TfrxUserDataSet::Fields,
                                                                       &TfrxUserDataSet::SetFields),
                                                         });
    return info;
}

TfrxUserDataSet::TfrxUserDataSet(platform::TComponent* owner)
    : TfrxDataSet(owner), fields_(std::make_unique<platform::TStringList>())
{
}

void TfrxUserDataSet::SetFields(platform::TStringList* value)
{
    // Copies the lines into the list owned here; the caller keeps its own object.
    fields_->Assign(value);
}

// Both handlers work on the same value, so the second starts from what the first left. With
// neither assigned the result is Null.
Variant TfrxUserDataSet::GetValue(const QString& index)
{
    Variant value = Variant::Null();
    if (OnGetValue)
        OnGetValue(index, value);
    if (OnNewGetValue)
        OnNewGetValue(this, index, value);
    return value;
}

// Unlike GetValue, each handler gets a fresh Null here. When both are assigned the text of the
// second replaces that of the first, even if the second sets nothing.
QString TfrxUserDataSet::GetDisplayText(const QString& index)
{
    QString text;
    if (OnGetValue) {
        Variant value = Variant::Null();
        OnGetValue(index, value);
        text = platform::VarToStr(value);
    }
    if (OnNewGetValue) {
        Variant value = Variant::Null();
        OnNewGetValue(this, index, value);
        text = platform::VarToStr(value);
    }
    return text;
}

void TfrxUserDataSet::GetFieldList(platform::TStrings& list)
{
    list.Assign(fields_.get());
}

// --- TfrxCustomDBDataSet ---

const platform::TClassInfo& TfrxCustomDBDataSet::StaticClassInfo()
{
    using P = TPropBuilder<TfrxCustomDBDataSet>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomDBDataSet"), TfrxDataSet::StaticClassInfo(),
        {
            P::Bool("CloseDataSource", &TfrxCustomDBDataSet::CloseDataSource, &TfrxCustomDBDataSet::SetCloseDataSource)
                .Default(false),
            P::Object("FieldAliases", &TfrxCustomDBDataSet::FieldAliases, &TfrxCustomDBDataSet::SetFieldAliases),
            P::Bool("OpenDataSource", &TfrxCustomDBDataSet::OpenDataSource, &TfrxCustomDBDataSet::SetOpenDataSource)
                .Default(true),
        });
    return info;
}

TfrxCustomDBDataSet::TfrxCustomDBDataSet(platform::TComponent* owner)
    : TfrxDataSet(owner), fieldAliases_(std::make_unique<platform::TStringList>())
{
}

TfrxCustomDBDataSet::~TfrxCustomDBDataSet() = default;

void TfrxCustomDBDataSet::SetFieldAliases(platform::TStringList* value)
{
    fieldAliases_->Assign(value);
}

namespace {

// The parts of an alias line; a line without "=" is its own field and alias.
void SplitAlias(const QString& line, QString& field, QString& alias)
{
    // Only the first equals sign splits: "No=Number" gives field No and alias Number, while
    // "a=b=c" gives field a and alias "b=c".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    field = eq < 0 ? line : line.left(eq);
    alias = eq < 0 ? line : line.mid(eq + 1);
}

} // namespace

// Goes from alias to real field name, the direction needed before asking the database dataset for
// a field. The first matching line wins, and a name without an alias comes back unchanged, so
// plain field names work too.
QString TfrxCustomDBDataSet::ConvertAlias(const QString& name) const
{
    QString field, alias;
    for (int i = 0; i < fieldAliases_->Count(); ++i) {
        SplitAlias(fieldAliases_->Strings(i), field, alias);
        if (platform::SameName(alias, name))
            return field;
    }
    return name;
}

// The reverse of ConvertAlias: with the line "No=Number", No gives Number here and Number gives No
// there.
QString TfrxCustomDBDataSet::GetAlias(const QString& fieldName) const
{
    QString field, alias;
    for (int i = 0; i < fieldAliases_->Count(); ++i) {
        SplitAlias(fieldAliases_->Strings(i), field, alias);
        if (platform::SameName(field, fieldName))
            return alias;
    }
    return fieldName;
}

int TfrxCustomDBDataSet::FieldsCount()
{
    platform::TStringList list;
    GetFieldList(list);
    return list.Count();
}

// A binary search, which relies on FFields being ordered by CompareNames as BuildFieldMap leaves
// it. The pointer returned is valid only until the map is next cleared or rebuilt.
const TfrxCustomDBDataSet::TFieldEntry* TfrxCustomDBDataSet::FindMapEntry(const QString& name) const
{
    const auto it = std::lower_bound(FFields.begin(), FFields.end(), name, [](const TFieldEntry& e, const QString& n) {
        return platform::CompareNames(e.name, n) < 0;
    });
    // The search gives the first entry not below the name, which may be a different one, so
    // equality is checked separately.
    return it != FFields.end() && platform::SameName(it->name, name) ? &*it : nullptr;
}

// --- TfrxDBDataset ---

const platform::TClassInfo& TfrxDBDataset::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDBDataset>;
    // The shell's datasets belong to its window and keep their binding in the
    // window's own stream; inside a report the binding is not stored.
    const auto outsideReport = [](const platform::TObject& o) {
        return static_cast<const TfrxDBDataset&>(o).Report() == nullptr;
    };
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxDBDataset>(
        QStringLiteral("TfrxDBDataset"), TfrxCustomDBDataSet::StaticClassInfo(),
        {
            P::Object("DataSet", &TfrxDBDataset::DataSet, &TfrxDBDataset::SetDataSet).Stored(outsideReport),
            P::Object("DataSource", &TfrxDBDataset::DataSource, &TfrxDBDataset::SetDataSource).Stored(outsideReport),
            P::Bool("BCDToCurrency", &TfrxDBDataset::BCDToCurrency, &TfrxDBDataset::SetBCDToCurrency),
        });
    return info;
}

TfrxDBDataset::TfrxDBDataset(platform::TComponent* owner) : TfrxCustomDBDataSet(owner) {}

// The hooked handlers capture this object, so they must leave the dataset before the object is
// gone.
TfrxDBDataset::~TfrxDBDataset()
{
    RestoreHandlers();
}

// A dataset and a data source exclude each other: setting one to a real object clears the other.
// Setting null clears only its own side, so a data source already chosen stays in force.
void TfrxDBDataset::SetDataSet(platform::TDataSet* value)
{
    dataSet_ = value;
    if (value != nullptr) {
        value->FreeNotification(this);
        dataSource_ = nullptr;
    }
    SetEffective();
}

void TfrxDBDataset::SetDataSource(platform::TDataSource* value)
{
    dataSource_ = value;
    if (value != nullptr) {
        value->FreeNotification(this);
        dataSet_ = nullptr;
    }
    SetEffective();
}

// Works out which dataset is read: the direct one first, else the one behind the data source. An
// unchanged result keeps the field map; a changed one must drop it, because its entries point to
// fields of the old dataset. The event hook is not moved here, since hooked_ remembers separately
// where it sits.
void TfrxDBDataset::SetEffective()
{
    platform::TDataSet* next = dataSet_ ? dataSet_ : (dataSource_ ? dataSource_->DataSet() : nullptr);
    if (next == FDS)
        return;
    FDS = next;
    FFields.clear();
    FInitialized = false;
    // A dataset reached through the data source may be freed before the
    // data source hears of it.
    if (FDS != nullptr)
        FDS->FreeNotification(this);
}

void TfrxDBDataset::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxCustomDBDataSet::Notification(component, operation);
    if (operation != platform::TOperation::opRemove)
        return;
    if (component == dataSet_)
        dataSet_ = nullptr;
    if (component == dataSource_)
        dataSource_ = nullptr;
    // The hooked dataset is being destroyed, so its saved handlers are dropped rather than put
    // back.
    if (component == hooked_) {
        hooked_ = nullptr;
        savedAfterOpen_ = nullptr;
        savedBeforeClose_ = nullptr;
    }
    if (component == FDS) {
        // Its data source may still name it: it is going either way.
        FDS = nullptr;
        FFields.clear();
        FInitialized = false;
        // Going on to SetEffective would pick the dying dataset up again through the data source.
        if (dataSource_ != nullptr && dataSource_->DataSet() == component)
            return;
    }
    SetEffective();
}

void TfrxDBDataset::Initialize()
{
    // The data source may have been pointed at another dataset without this object being told, so
    // the choice is made afresh.
    SetEffective();
    if (FDS == nullptr)
        throw platform::Exception(
            platform::Format(frxResources().Get(QStringLiteral("dbNotConn")), {platform::FormatArg(Name())}));
    // The old hook has to come off before the new one goes on. Otherwise a second call on the same
    // dataset would save this object's own handlers as the originals, and they would then call
    // themselves without end.
    RestoreHandlers();
    hooked_ = FDS;
    savedAfterOpen_ = std::move(FDS->AfterOpen);
    savedBeforeClose_ = std::move(FDS->BeforeClose);
    // The map is rebuilt before the dataset's own handler runs, so that handler can already read
    // fields through this adapter.
    FDS->AfterOpen = [this](platform::TDataSet& dataSet) {
        BuildFieldMap();
        if (savedAfterOpen_)
            savedAfterOpen_(dataSet);
    };
    // Here the original handler goes first, while the bookmark and the open state are still in
    // place; BeginClose then drops both.
    FDS->BeforeClose = [this](platform::TDataSet& dataSet) {
        if (savedBeforeClose_)
            savedBeforeClose_(dataSet);
        BeginClose();
    };
    adapterEof_ = false;
    // Makes the next Open go the full way, with a new map and a new bookmark, even if the dataset
    // is already active.
    FInitialized = false;
}

// Works on hooked_ and not on FDS, as the two differ once another dataset has been chosen. A
// repeated call finds hooked_ null and does nothing.
void TfrxDBDataset::RestoreHandlers()
{
    if (hooked_ == nullptr)
        return;
    hooked_->AfterOpen = std::move(savedAfterOpen_);
    hooked_->BeforeClose = std::move(savedBeforeClose_);
    // A function object that was moved from has no specified content, so both are emptied
    // explicitly.
    savedAfterOpen_ = nullptr;
    savedBeforeClose_ = nullptr;
    hooked_ = nullptr;
}

void TfrxDBDataset::Finalize()
{
    if (FDS == nullptr) {
        RestoreHandlers();
        return;
    }
    // The cursor goes back to where it stood at opening. This has to come before Close, which
    // clears the bookmark.
    if (!FBookmark.isEmpty()) {
        if (FDS->BookmarkValid(FBookmark))
            FDS->GotoBookmark(FBookmark);
        FDS->FreeBookmark(FBookmark);
    }
    if (CloseDataSource())
        Close();
    // The handlers come off only after the close, so that BeforeClose still reaches BeginClose.
    RestoreHandlers();
    FInitialized = false;
}

void TfrxDBDataset::BuildFieldMap()
{
    FFields.clear();
    if (FDS == nullptr)
        return;
    // Remembers which opening of the dataset the field pointers belong to; Open compares it to
    // notice a reopening.
    mapGeneration_ = FDS->OpenCount();
    platform::TStringList names;
    GetFieldList(names);
    for (int i = 0; i < names.Count(); ++i) {
        const QString name = names.Strings(i);
        // Finds the insertion point that keeps the map sorted for FindMapEntry. When a name occurs
        // twice, the first one stays and the later one is skipped.
        const auto it =
            std::lower_bound(FFields.begin(), FFields.end(), name, [](const TFieldEntry& e, const QString& n) {
                return platform::CompareNames(e.name, n) < 0;
            });
        if (it != FFields.end() && platform::SameName(it->name, name))
            continue;
        // The entry is stored under the listed name, which may be an alias, but the field is
        // looked up by its real name. The pointer can be null when no such field exists, so users
        // of an entry have to test it.
        FFields.insert(it, TFieldEntry{name, FDS->FindField(ConvertAlias(name))});
    }
}

// The reading methods call this first, so the usual case must be cheap: it returns at once while
// the map belongs to the current opening. If the map was built at an open count of 4 and the
// dataset now reports 5, everything below is done again.
void TfrxDBDataset::Open()
{
    // A dataset closed or reopened behind the adapter's back has new fields.
    if (FInitialized && FDS != nullptr && FDS->Active() && mapGeneration_ == FDS->OpenCount())
        return;
    if (FDS == nullptr)
        throw platform::Exception(
            platform::Format(frxResources().Get(QStringLiteral("dbNotConn")), {platform::FormatArg(Name())}));
    // Set before the dataset opens, so that a handler run during the opening can call back here
    // and return early once the map is built. If opening throws, the dataset is not active and the
    // next call tries again.
    FInitialized = true;
    FDS->Open();
    // The hook builds the map as well, but it exists only after Initialize, so the map cannot be
    // left to it.
    BuildFieldMap();
    FBookmark.clear();
    // Ranges that start or end at the current row need the position at the time of opening. For
    // other ranges the bookmark stays empty, which Finalize takes as nothing to return to.
    if (RangeBegin() == rbCurrent || RangeEnd() == reCurrent)
        FBookmark = FDS->GetBookmark();
    TfrxCustomDBDataSet::Open();
}

// Shared by Close and the BeforeClose hook, so a dataset closed from outside leaves the same state
// behind. With a hook in place Close runs it twice, which changes nothing.
void TfrxDBDataset::BeginClose()
{
    FBookmark.clear();
    FInitialized = false;
}

void TfrxDBDataset::Close()
{
    // OnClose fires while the dataset is still open, so its handler can read the last row.
    TfrxCustomDBDataSet::Close();
    BeginClose();
    if (FDS != nullptr)
        FDS->Close();
}

void TfrxDBDataset::First()
{
    Open();
    // A range from the current row starts at the bookmark, not at the first record. If the
    // bookmark is no longer valid the cursor stays where it is.
    if (RangeBegin() == rbCurrent) {
        if (FDS->BookmarkValid(FBookmark))
            FDS->GotoBookmark(FBookmark);
    } else {
        FDS->First();
    }
    adapterEof_ = false;
    // The base part comes after the cursor has moved, so OnFirst sees the new row.
    TfrxCustomDBDataSet::First();
}

void TfrxDBDataset::Next()
{
    Open();
    adapterEof_ = false;
    // The row is compared before moving, because the bookmarked row itself belongs to the range.
    // With the bookmark on the third record, two calls from the first reach it, and the next call
    // only sets adapterEof_: neither the cursor nor RecNo moves.
    if (RangeEnd() == reCurrent && FDS->CompareBookmarks(FDS->GetBookmark(), FBookmark) == 0) {
        adapterEof_ = true;
        return;
    }
    FDS->Next();
    TfrxCustomDBDataSet::Next();
}

void TfrxDBDataset::Prior()
{
    Open();
    FDS->Prior();
    TfrxCustomDBDataSet::Prior();
}

bool TfrxDBDataset::Eof()
{
    Open();
    // Evaluated into a variable first, so that OnCheckEOF is called each time and not just when
    // the other tests fail.
    const bool rangeEnded = TfrxCustomDBDataSet::Eof();
    return rangeEnded || FDS->Eof() || adapterEof_;
}

int TfrxDBDataset::RecordCount()
{
    Open();
    // This is the count the dataset reports; the range settings do not narrow it.
    return FDS->RecordCount();
}

bool TfrxDBDataset::IsHasMaster()
{
    return FDS != nullptr && FDS->MasterSource() != nullptr;
}

// Adds the message to the report's error list, prefixed with the current object, when there is a
// report. It is also returned, so GetDisplayText can print it in place of the value. For user name
// Orders and field Total the message ends in Orders."Total".
QString TfrxDBDataset::FieldNotFound(const QString& name)
{
    const QString text = frxResources().Get(QStringLiteral("dbFldNotFound")) + QLatin1Char(' ') + UserName()
        + QLatin1Char('.') + QLatin1Char('"') + name + QLatin1Char('"');
    if (ReportRef != nullptr)
        ReportRef->Errors().append(ReportRef->CurObject() + QStringLiteral(": ") + text);
    return text;
}

Variant TfrxDBDataset::GetValue(const QString& index)
{
    Open();
    const TFieldEntry* entry = FindMapEntry(index);
    // A name missing from the map and a name without a field are treated alike: one error entry,
    // and Null as the value.
    if (entry == nullptr || entry->field == nullptr) {
        FieldNotFound(index);
        return Variant::Null();
    }
    const platform::TField& field = *entry->field;
    switch (field.DataType()) {
    case platform::ftFMTBcd:
        // The typed getters return plain values, so null has to be tested first or it would be
        // lost.
        if (field.IsNull())
            return Variant::Null();
        // Currency is passed as a whole number of ten-thousandths: 12.5 becomes 125000, and
        // 12.34567 is rounded to 123457, which stands for 12.3457.
        if (BCDToCurrency())
            return Variant::FromCurrency(platform::Round(field.AsFloat() * 10000));
        return Variant(field.AsFloat());
    case platform::ftLargeint: return field.IsNull() ? Variant::Null() : Variant(field.AsInteger());
    case platform::ftTimeStamp: return field.IsNull() ? Variant::Null() : Variant::FromDateTime(field.AsDateTime());
    default: break;
    }
    if (field.IsBlob())
        return Variant(field.AsString());
    return field.AsVariant();
}

QString TfrxDBDataset::GetDisplayText(const QString& index)
{
    Open();
    // If the dataset is still closed after Open, the quoted field name is shown instead of data.
    if (!FDS->Active())
        return UserName() + QLatin1Char('.') + QLatin1Char('"') + index + QLatin1Char('"');
    // With an empty map the name goes straight to the dataset, without alias conversion.
    if (FFields.empty())
        return FDS->FieldByName(index).DisplayText();
    const TFieldEntry* entry = FindMapEntry(index);
    if (entry == nullptr || entry->field == nullptr)
        return FieldNotFound(index);
    if (entry->field->DataType() == platform::ftWideString)
        return platform::VarToStr(entry->field->AsVariant());
    return entry->field->DisplayText();
}

namespace {

// The definition of a field the dataset does not have open: refreshed when
// out of date, with errors of the refresh taken as no definition.
const platform::TFieldDef* RefreshedDef(platform::TDataSet& dataSet, const QString& name)
{
    // Refreshing the definitions may fail, for instance without a connection; callers then go on
    // to their own fallback. Exceptions of other types pass through.
    try {
        dataSet.UpdateFieldDefs();
    } catch (const platform::Exception&) {
        return nullptr;
    }
    return dataSet.FindFieldDef(name);
}

} // namespace

// Does not open the dataset. It uses the field object if there is one, then the field definition,
// so a width can be found while the dataset is closed.
int TfrxDBDataset::GetDisplayWidth(const QString& index)
{
    if (FDS == nullptr)
        return TfrxCustomDBDataSet::GetDisplayWidth(index);
    const QString name = ConvertAlias(index);
    if (const platform::TField* field = FDS->FindField(name))
        return field->DisplayWidth();
    if (const platform::TFieldDef* def = RefreshedDef(*FDS, name))
        return platform::DisplayWidthOf(def->DataType, def->Size);
    // Reached when neither a field nor a definition was found; FieldByName is left to deal with
    // the unknown name.
    return FDS->FieldByName(name).DisplayWidth();
}

TfrxFieldType TfrxDBDataset::GetFieldType(const QString& index)
{
    if (FDS == nullptr)
        return fftNumeric;
    const QString name = ConvertAlias(index);
    // The starting type decides the answer for an unknown field: it falls to the default case
    // below and counts as numeric.
    platform::TFieldType type = platform::ftInteger;
    if (const platform::TField* field = FDS->FindField(name))
        type = field->DataType();
    else if (const platform::TFieldDef* def = RefreshedDef(*FDS, name))
        type = def->DataType;
    switch (type) {
    case platform::ftString:
    case platform::ftMemo:
    case platform::ftWideString: return fftString;
    case platform::ftBoolean: return fftBoolean;
    case platform::ftDate:
    case platform::ftTime:
    case platform::ftDateTime: return fftDateTime;
    default: return fftNumeric;
    }
}

// An unknown field simply answers false, with no entry in the error list, so this can be used as a
// test.
bool TfrxDBDataset::IsBlobField(const QString& fName)
{
    Open();
    const TFieldEntry* entry = FindMapEntry(fName);
    return entry != nullptr && entry->field != nullptr && entry->field->IsBlob();
}

// Copies a blob into a string list or a stream, chosen by the run-time type of obj; an object of
// another type is left as it is. An unknown name throws, whereas a field that is no blob returns
// without touching obj.
void TfrxDBDataset::AssignBlobTo(const QString& fName, platform::TObject* obj)
{
    Open();
    const TFieldEntry* entry = FindMapEntry(fName);
    if (entry == nullptr)
        throw platform::EDatabaseError(QStringLiteral("Field '%1' not found").arg(fName));
    const platform::TField* field = entry->field;
    if (field == nullptr || !field->IsBlob())
        return;
    const bool wideMemo = field->DataType() == platform::ftWideMemo;
    if (auto* lines = dynamic_cast<TfrxWideStrings*>(obj)) {
        platform::TMemoryStream bytes;
        field->SaveToStream(bytes);
        // Writing left the position at the end, where a load would find nothing to read.
        bytes.SetPosition(0);
        if (wideMemo) {
            lines->LoadFromWStream(bytes);
        } else {
            platform::TStringList plain;
            plain.LoadFromStream(bytes);
            lines->Clear();
            for (int i = 0; i < plain.Count(); ++i)
                lines->Add(plain.Strings(i));
        }
    } else if (auto* stream = dynamic_cast<platform::TStream*>(obj)) {
        // A string stream gets a wide memo as text through AsString; other combinations get the
        // raw bytes of the field.
        auto* text = dynamic_cast<platform::TStringStream*>(obj);
        if (wideMemo && text != nullptr)
            text->WriteString(field->AsString());
        else
            field->SaveToStream(*stream);
        // The caller receives the stream at its start, ready for reading.
        stream->SetPosition(0);
    }
}

void TfrxDBDataset::GetFieldList(platform::TStrings& list)
{
    list.Clear();
    const platform::TStringList& aliases = *FieldAliases();
    // Aliases, when there are any, decide the list alone, even with no dataset bound. A line whose
    // field starts with a minus is hidden: "-Id=Id" is left out, while "Name=Customer" is listed
    // as Customer.
    if (aliases.Count() > 0) {
        QString field, alias;
        for (int i = 0; i < aliases.Count(); ++i) {
            SplitAlias(aliases.Strings(i), field, alias);
            if (!field.startsWith(QLatin1Char('-')))
                list.Add(GetAlias(field));
        }
        return;
    }
    if (FDS == nullptr)
        return;
    try {
        // Existing field objects are preferred; without them the definitions are refreshed and
        // their names used.
        if (FDS->FieldCount() > 0) {
            for (int i = 0; i < FDS->FieldCount(); ++i)
                list.Add(FDS->Fields(i).FieldName());
        } else {
            FDS->UpdateFieldDefs();
            for (const platform::TFieldDef& def : FDS->FieldDefs())
                list.Add(def.Name);
        }
    } catch (const platform::Exception&) {
        // A dataset that cannot describe itself lists no fields.
    }
}

// --- extension points ---

const platform::TClassInfo& TfrxDBComponents::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxDBComponents"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TfrxCustomDatabase::StaticClassInfo()
{
    using P = TPropBuilder<TfrxCustomDatabase>;
    using C = TfrxCustomDatabase;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomDatabase"), TfrxDialogComponent::StaticClassInfo(),
                                    {
                                        P::Bool("Connected", &C::Connected, &C::SetConnected).Default(false),
                                        P::String("DatabaseName", &C::DatabaseName, &C::SetDatabaseName),
                                        P::Bool("LoginPrompt", &C::LoginPrompt, &C::SetLoginPrompt).Default(true),
                                        P::Object("Params", &C::Params, &C::SetParams),
                                    });
    return info;
}

TfrxCustomDatabase::TfrxCustomDatabase(platform::TComponent* owner) : TfrxDialogComponent(owner) {}

// --- the global list ---

TfrxDataSet* frxFindGlobalDataSet(TfrxDataSet* dataSet, const QString& name, platform::TComponent* owner)
{
    // An empty name gives null even when a dataset was passed in. Without an owner the passed
    // dataset comes back unsearched, and it is also the answer when the search finds nothing.
    if (name.isEmpty())
        return nullptr;
    if (owner == nullptr)
        return dataSet;
    auto* ownerComponent = dynamic_cast<TfrxComponent*>(owner);
    const bool ownerIsReport = ownerComponent != nullptr && ownerComponent->IsReport();
    TfrxGlobalDataSetList& list = frxSharedDataSets();
    list.Lock();
    // Unlocks on each way out of the search, the return inside the loop included.
    const platform::TScopeExit unlock([&list] { list.Unlock(); });
    for (int i = 0; i < list.Count(); ++i) {
        TfrxDataSet* candidate = list.Items(i);
        if (!platform::SameName(candidate->UserName(), name))
            continue;
        // For a report, datasets that belong to another report are passed over, so two loaded
        // reports that each have an Orders dataset do not bind to each other's. Datasets not owned
        // by a report remain open to both.
        if (ownerIsReport) {
            auto* candidateOwner = dynamic_cast<TfrxComponent*>(candidate->Owner());
            if (candidateOwner != nullptr && candidateOwner->IsReport() && candidateOwner != owner)
                continue;
        }
        return candidate;
    }
    return dataSet;
}

void frxGetActiveGlobalDataSets(platform::TStrings& list)
{
    list.Clear();
    TfrxGlobalDataSetList& shared = frxSharedDataSets();
    shared.Lock();
    const platform::TScopeExit unlock([&shared] { shared.Unlock(); });
    for (int i = 0; i < shared.Count(); ++i) {
        TfrxDataSet* dataSet = shared.Items(i);
        // Datasets still without a user name and disabled ones are left out. Each name carries its
        // dataset as the attached object.
        if (!dataSet->UserName().isEmpty() && dataSet->Enabled())
            list.AddObject(dataSet->UserName(), dataSet);
    }
}

} // namespace vizadivive
