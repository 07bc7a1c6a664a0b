/*
 * Supplies the rows and field values a report prints. The base class keeps the record counter, the
 * range settings and the field aliases, and calls event handlers; one descendant takes its values
 * from handlers, the other from a platform dataset. Each dataset joins the process-wide list in
 * its constructor and leaves it in its destructor. A database dataset is run as Init, First, then
 * Next until Eof, then Exit: Init opens the data and takes the bookmark that the current-record
 * ranges and Exit rely on. Blob contents of both descendants end in AssignBlobBytes.
 */
#include "zivurozuzidev/core/model/datasets.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"

#include <QtEndian>
#include <cstring>

using platform::TField;
using platform::TFieldType;
using platform::Variant;

namespace zivurozuzidev {

namespace {

// Puts blob bytes into a picture or a stream.
void AssignBlobBytes(const QByteArray& bytes, platform::TObject* destination)
{
    if (auto* picture = platform::DownCast<platform::TPicture>(destination)) {
        // A graphic field may carry a header before the image. Its size is worked out from the
        // first eight bytes and the total length, and the picture loader gets only what follows.
        const QByteArray data = bytes.mid(platform::GraphicFieldHeaderSize(bytes.left(8), bytes.size()));
        if (data.isEmpty())
            return;
        platform::TMemoryStream stream;
        stream.WriteBuffer(data.constData(), data.size());
        // Writing leaves the position at the end, where the picture would find nothing to read.
        stream.SetPosition(0);
        picture->LoadFromStream(stream);
    } else if (auto* stream = platform::DownCast<platform::TStream>(destination)) {
        if (!bytes.isEmpty())
            stream->WriteBuffer(bytes.constData(), bytes.size());
        // Rewound even when nothing was written, so the caller can read from the start.
        stream->SetPosition(0);
    }
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMRangeBegin()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMRangeBegin"), QStringList({"rmrbFirst", "rmrbCurrent", "rmrbDefault"}));
    return info;
}

const platform::TTypeInfo& TypeInfoTRMRangeEnd()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMRangeEnd"), QStringList({"rmreLast", "rmreCurrent", "rmreCount", "rmreDefault"}));
    return info;
}

// --- TRMDataset --------------------------------------------------------------

const platform::TClassInfo& TRMDataset::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMDataset>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMDataset"), TRMComponent::StaticClassInfo(),
        {
            P::Bool("Visible", &TRMDataset::Visible, &TRMDataset::SetVisible).Default(true),
            P::String("AliasName", &TRMDataset::AliasName, &TRMDataset::SetAliasName),
            P::Object("FieldAlias", &TRMDataset::FieldAlias, &TRMDataset::SetFieldAlias),
            P::String("DictionaryKey", &TRMDataset::DictionaryKey, &TRMDataset::SetDictionaryKey),
            P::Enum("RangeBegin", TypeInfoTRMRangeBegin(), &TRMDataset::RangeBegin, &TRMDataset::SetRangeBegin)
                .Default(0),
            P::Enum("RangeEnd", TypeInfoTRMRangeEnd(), &TRMDataset::RangeEnd, &TRMDataset::SetRangeEnd).Default(0),
            P::Integer("RangeEndCount", &TRMDataset::RangeEndCount, &TRMDataset::SetRangeEndCount).Default(0),
        });
    return info;
}

TRMDataset::TRMDataset(platform::TComponent* owner)
    : TRMComponent(owner)
    , fieldAlias_(std::make_unique<platform::TStringList>())
{
    RMDataSetList().Add(this);
}

TRMDataset::~TRMDataset()
{
    // Pairs with the Add in the constructor, so that a search by alias does not meet a freed
    // dataset.
    RMDataSetList().Remove(this);
}

void TRMDataset::SetFieldAlias(platform::TStrings* value)
{
    // Copies the lines and keeps the object's own list. A null value is ignored and does not clear
    // the aliases.
    if (value != nullptr && value != fieldAlias_.get())
        fieldAlias_->Assign(*value);
}

void TRMDataset::Init()
{
    if (OnInit)
        OnInit(*this);
}

void TRMDataset::First()
{
    recordNo_ = 0;
    if (OnFirst)
        OnFirst(*this);
}

void TRMDataset::Next()
{
    ++recordNo_;
    // With RangeEndCount 3, First sets the counter to 0 and the third Next brings it to 3. That
    // call returns before OnNext, since there is no fourth row to fetch, and Eof answers true.
    if (rangeEnd_ == TRMRangeEnd::rmreCount && recordNo_ >= rangeEndCount_)
        return;
    if (OnNext)
        OnNext(*this);
}

void TRMDataset::Prior()
{
    --recordNo_;
    if (OnPrior)
        OnPrior(*this);
}

bool TRMDataset::Eof()
{
    bool eof = rangeEnd_ == TRMRangeEnd::rmreCount && recordNo_ >= rangeEndCount_;
    // The handler gets the verdict of the row count and may change it either way.
    if (OnCheckEOF)
        OnCheckEOF(*this, eof);
    return eof;
}

QString TRMDataset::FindField(const QString& name)
{
    if (name.isEmpty())
        return {};
    // Alias lines have the form real=alias: with CUSTNO=Customer, a request for Customer returns
    // CUSTNO. Aliases are tried before the actual field names.
    for (int i = 0; i < fieldAlias_->Count(); ++i)
        if (RMSameText(fieldAlias_->ValueFromIndex(i).trimmed(), name))
            return fieldAlias_->Names(i);
    platform::TStringList fields;
    // Virtual, so the names come from the descendant. A name that is neither alias nor field gives
    // an empty text.
    GetFieldsList(fields);
    return fields.IndexOf(name) >= 0 ? name : QString();
}

QString TRMDataset::GetFieldDisplayLabel(const QString&)
{
    return {};
}

bool TRMDataset::FieldIsNull(const QString& name)
{
    bool flag = false;
    const QString real = FindField(name);
    // The handler receives the real name, which is empty for an unknown field; without a handler
    // the answer is false.
    if (OnGetFieldIsNull)
        OnGetFieldIsNull(real, flag);
    return flag;
}

int TRMDataset::FieldWidth(const QString&)
{
    return 0;
}

bool TRMDataset::IsBlobField(const QString& name)
{
    bool flag = false;
    const QString real = FindField(name);
    if (OnGetIsBlobField)
        OnGetIsBlobField(real, flag);
    return flag;
}

void TRMDataset::AssignBlobFieldTo(const QString&, platform::TObject*) {}

// --- TRMUserDataset ----------------------------------------------------------

const platform::TClassInfo& TRMUserDataset::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMUserDataset>(
        QStringLiteral("TRMUserDataset"), TRMDataset::StaticClassInfo(), {});
    return info;
}

TRMUserDataset::TRMUserDataset(platform::TComponent* owner) : TRMDataset(owner) {}

Variant TRMUserDataset::GetFieldValue(const QString& name)
{
    Variant value;
    const QString real = FindField(name);
    // Called even when the field is unknown, with an empty name. Without a handler the value stays
    // unset.
    if (OnGetFieldValue)
        OnGetFieldValue(*this, real, value);
    return value;
}

QString TRMUserDataset::GetFieldDisplayText(const QString& name)
{
    QString text;
    const QString real = FindField(name);
    if (OnGetFieldDisplayText)
        OnGetFieldDisplayText(*this, real, text);
    return text;
}

void TRMUserDataset::GetFieldsList(platform::TStrings& list)
{
    // A filled fieldList_ takes precedence over the handler. While it is empty, FindField causes a
    // call of OnGetFieldsList for each non-empty name that matches no alias.
    if (fieldList_.Count() > 0) {
        list.Assign(fieldList_);
        return;
    }
    if (OnGetFieldsList)
        OnGetFieldsList(*this, list);
}

void TRMUserDataset::AssignBlobFieldTo(const QString& name, platform::TObject* destination)
{
    // Without a handler the destination stays untouched.
    if (!OnGetFieldValue)
        return;
    const QString real = FindField(name);
    Variant value;
    OnGetFieldValue(*this, real, value);
    if (!value.IsArray())
        throw platform::EVariantNotAnArrayError(QStringLiteral("Variant is not an array"));
    // The array's own bounds are used, so it need not start at 0. Each element is one byte of the
    // blob.
    const int low = platform::VarArrayLowBound(value, 1);
    const int high = platform::VarArrayHighBound(value, 1);
    QByteArray bytes;
    bytes.reserve(qMax(0, high - low + 1));
    for (int i = low; i <= high; ++i)
        bytes.append(char(platform::VarArrayGet(value, {i}).AsInteger()));
    // The header is removed here for streams as well, whereas RMAssignBlobField hands a stream the
    // bytes as they were stored.
    bytes.remove(0, platform::GraphicFieldHeaderSize(bytes.left(8), bytes.size()));
    if (bytes.isEmpty())
        return;
    AssignBlobBytes(bytes, destination);
}

// --- TRMDBDataSet ------------------------------------------------------------

const platform::TClassInfo& TRMDBDataSet::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMDBDataSet>;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMDBDataSet>(
        QStringLiteral("TRMDBDataSet"), TRMDataset::StaticClassInfo(),
        {
            P::Object("DataSet", &TRMDBDataSet::DataSet, &TRMDBDataSet::SetDataSet),
            P::Bool("CloseDataSet", &TRMDBDataSet::CloseDataSet, &TRMDBDataSet::SetCloseDataSet).Default(false),
            P::Bool("OpenDataSet", &TRMDBDataSet::OpenDataSet, &TRMDBDataSet::SetOpenDataSet).Default(true),
            P::Bool("ConvertNulls", &TRMDBDataSet::ConvertNulls, &TRMDBDataSet::SetConvertNulls).Default(true),
        });
    return info;
}

TRMDBDataSet::TRMDBDataSet(platform::TComponent* owner) : TRMDataset(owner)
{
    SetHearsSiblings(false);
}

TRMDBDataSet::~TRMDBDataSet() = default;

void TRMDBDataSet::SetDataSet(platform::TDataSet* value)
{
    // The field index cache needs no reset here: Field compares the dataset it was built for with
    // the bound one and starts over when they differ.
    RMReplaceReference(this, dataSet_, value);
}

void TRMDBDataSet::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TRMDataset::Notification(component, operation);
    // Whatever owns the platform dataset: a freed one must never be read.
    if (operation == platform::TOperation::opRemove && component == dataSet_) {
        dataSet_ = nullptr;
        // The cache goes too, because a later dataset could be created at the same address and
        // pass the comparison in Field.
        fieldIndexes_.clear();
        indexedDataSet_ = nullptr;
    }
}

// Gives the methods that cannot work without a platform dataset one common error. Those that have
// an answer without one, such as Active and GetFieldsList, test dataSet_ themselves.
platform::TDataSet& TRMDBDataSet::Bound() const
{
    if (dataSet_ == nullptr)
        throw platform::EDSError(QStringLiteral("Unable to open dataset ") + Name());
    return *dataSet_;
}

TField* TRMDBDataSet::Field(const QString& name)
{
    platform::TDataSet& data = Bound();
    // Cached indexes hold for one dataset and one opening of it, as reopening can change the
    // fields. While the data is closed nothing is cached.
    if (indexedDataSet_ != &data || indexedOpenCount_ != data.OpenCount() || !data.Active()) {
        fieldIndexes_.clear();
        indexedDataSet_ = &data;
        indexedOpenCount_ = data.OpenCount();
    }
    if (!data.Active())
        return data.FindField(FindField(name));
    for (const auto& [known, index] : fieldIndexes_)
        if (known == name)
            return index < 0 ? nullptr : &data.Fields(index);
    TField* field = data.FindField(FindField(name));
    // Keyed by the name as requested, so the alias search is skipped the next time. An unknown
    // name is stored as -1 and is not searched for again either.
    fieldIndexes_.emplace_back(name, field != nullptr ? field->Index() : -1);
    return field;
}

void TRMDBDataSet::Open()
{
    // With OpenDataSet off, opening the data is left to the caller or to OnOpen.
    if (openDataSet_)
        Bound().Open();
    if (OnOpen)
        OnOpen(*this);
}

void TRMDBDataSet::Close()
{
    // Comes before the data is closed, so the handler can still read it.
    if (OnClose)
        OnClose(*this);
    if (closeDataSet_)
        Bound().Close();
}

bool TRMDBDataSet::Active()
{
    return dataSet_ != nullptr && dataSet_->Active();
}

void TRMDBDataSet::Init()
{
    // Must come first, since a bookmark can only be taken from open data.
    Open();
    bookmark_.clear();
    bookmark_ = Bound().GetBookmark();
    eof_ = false;
}

void TRMDBDataSet::Exit()
{
    if (!bookmark_.isEmpty()) {
        // The cursor goes back only for ranges that refer to the current record, and before Close,
        // while the bookmark can still be used.
        if ((RangeBegin() == TRMRangeBegin::rmrbCurrent || RangeEnd() == TRMRangeEnd::rmreCurrent)
            && Bound().BookmarkValid(bookmark_))
            Bound().GotoBookmark(bookmark_);
        bookmark_.clear();
    }
    Close();
}

void TRMDBDataSet::First()
{
    platform::TDataSet& data = Bound();
    // With rmrbDefault neither branch applies and the cursor stays where it is.
    if (RangeBegin() == TRMRangeBegin::rmrbFirst)
        data.First();
    else if (RangeBegin() == TRMRangeBegin::rmrbCurrent && data.BookmarkValid(bookmark_))
        data.GotoBookmark(bookmark_);
    eof_ = false;
    TRMDataset::First();
}

void TRMDBDataSet::Last()
{
    platform::TDataSet& data = Bound();
    if (RangeEnd() == TRMRangeEnd::rmreLast)
        data.Last();
    else if (RangeEnd() == TRMRangeEnd::rmreCurrent && data.BookmarkValid(bookmark_))
        data.GotoBookmark(bookmark_);
    // Makes Eof answer true whatever the platform dataset says after the move.
    eof_ = true;
    TRMDataset::Last();
}

void TRMDBDataSet::Next()
{
    platform::TDataSet& data = Bound();
    eof_ = false;
    // The record bookmarked by Init is the last of the range. If it is the third, records 1 to 3
    // are read, and the Next called on record 3 ends the run without moving. The test must precede
    // the move, or one record too many would be read.
    if (RangeEnd() == TRMRangeEnd::rmreCurrent && data.CompareBookmarks(data.GetBookmark(), bookmark_) == 0) {
        eof_ = true;
        return;
    }
    data.Next();
    // Runs after the move, so OnNext sees the new record as current.
    TRMDataset::Next();
}

void TRMDBDataSet::Prior()
{
    Bound().Prior();
    TRMDataset::Prior();
}

bool TRMDBDataSet::Eof()
{
    // Any one of the three ends the run: the row count or OnCheckEOF, the current-record range, or
    // the end of the data. A handler can thus stop early but cannot go on past the last record.
    return TRMDataset::Eof() || eof_ || Bound().Eof();
}

void TRMDBDataSet::MoveBy(int distance)
{
    Bound().MoveBy(distance);
}

namespace {

// A field's value as a report reads it: 64-bit integers, time stamps as
// date-times, BCD as floats, wide texts as text.
Variant ReportValue(const TField& field)
{
    // Comes before the null test: a field with its own text handler gives that text even when it
    // is null, so ConvertNulls does not apply to it.
    if (field.OnGetText)
        return Variant(field.DisplayText());
    if (field.IsNull())
        return Variant::Null();
    switch (field.DataType()) {
    case platform::ftLargeint: return Variant(field.AsInteger());
    case platform::ftTimeStamp: return Variant::FromDateTime(field.AsDateTime());
    case platform::ftFMTBcd: return Variant(field.AsFloat());
    default: return platform::IsWideFieldType(field.DataType()) ? Variant(field.AsString()) : field.AsVariant();
    }
}

} // namespace

Variant TRMDBDataSet::GetFieldValue(const QString& name)
{
    const TField* field = Field(name);
    // An unknown field gives an unset value, which is not the Null of an empty field.
    if (field == nullptr)
        return {};
    const Variant value = ReportValue(*field);
    if (!ConvertNulls() || !value.IsNull())
        return value;
    // Lets expressions calculate with empty fields: a null text becomes an empty one, a null
    // boolean false, and other types, dates included, become 0.
    switch (field->DataType()) {
    case platform::ftString:
    case platform::ftWideString: return Variant(QString());
    case platform::ftBoolean: return Variant(false);
    default: return Variant(0);
    }
}

QString TRMDBDataSet::GetFieldDisplayText(const QString& name)
{
    platform::TDataSet& data = Bound();
    // Opened on demand, whatever OpenDataSet says, and before Field, which caches only while the
    // data is open.
    if (!data.Active())
        data.Open();
    const TField* field = Field(name);
    if (field == nullptr)
        return {};
    // Wide texts are taken as stored, unless the field has a text handler, which DisplayText then
    // applies.
    if (platform::IsWideFieldType(field->DataType()) && !field->OnGetText)
        return field->AsString();
    return field->DisplayText();
}

QString TRMDBDataSet::GetFieldDisplayLabel(const QString& name)
{
    const TField* field = Field(name);
    return field != nullptr ? field->DisplayLabel() : QString();
}

bool TRMDBDataSet::FieldIsNull(const QString& name)
{
    const TField* field = Field(name);
    // An unknown field counts as not null.
    return field != nullptr && field->IsNull();
}

int TRMDBDataSet::FieldWidth(const QString& name)
{
    const TField* field = Field(name);
    return field != nullptr ? field->DisplayWidth() : 0;
}

void TRMDBDataSet::GetFieldsList(platform::TStrings& list)
{
    list.Clear();
    if (dataSet_ == nullptr)
        return;
    if (dataSet_->FieldCount() > 0) {
        for (int i = 0; i < dataSet_->FieldCount(); ++i)
            list.Add(dataSet_->Fields(i).FieldName());
        return;
    }
    // Without field objects, the names come from the refreshed field definitions.
    dataSet_->UpdateFieldDefs();
    for (const platform::TFieldDef& def : dataSet_->FieldDefs())
        list.Add(def.Name);
}

bool TRMDBDataSet::IsBlobField(const QString& name)
{
    // Tested here because Field would raise for an unbound dataset, while this question has a
    // plain answer.
    if (dataSet_ == nullptr)
        return false;
    return RMIsBlobFieldType(Field(name));
}

void TRMDBDataSet::AssignBlobFieldTo(const QString& name, platform::TObject* destination)
{
    if (const TField* field = Field(name))
        RMAssignBlobField(*field, destination);
}

// --- supporting routines -----------------------------------------------------

bool RMIsBlobFieldType(const TField* field)
{
    if (field == nullptr)
        return false;
    const TFieldType type = field->DataType();
    // Relies on the order of TFieldType: whatever lies from ftBlob to ftTypedBinary counts as a
    // blob, and the two Oracle types outside that range are named separately.
    return (type >= platform::ftBlob && type <= platform::ftTypedBinary) || type == platform::ftOraBlob
        || type == platform::ftOraClob;
}

void RMAssignBlobField(const TField& field, platform::TObject* destination)
{
    platform::TMemoryStream bytes;
    field.SaveToStream(bytes);
    AssignBlobBytes(bytes.Bytes(), destination);
}

} // namespace zivurozuzidev
