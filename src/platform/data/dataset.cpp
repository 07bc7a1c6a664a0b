/*
 * Implements a dataset whose rows lie in memory, with its fields, its cursor and the data sources
 * that listen to it. A field reads through CurrentValue, which picks the edit buffer, the record
 * under the filter or the current record by the dataset's state. It writes through Store, which
 * takes a value only in edit or insert state. Post runs the storage hook first and then moves the
 * edit buffer into records_. While a filter is applied, fetched_ keeps the full set and fetchedOf_
 * gives the place there of each shown record.
 */
#include "platform/data/dataset.h"

#include "platform/data/data_events.h"
#include "platform/data/dataset_defs.h"
#include "platform/data/dataset_filter.h"
#include "platform/data/field_classes.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/names.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"

#include <QHashFunctions>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace platform {

namespace {

[[noreturn]] void CannotAccess(const TField& field, const char* as)
{
    throw EDatabaseError(
        QStringLiteral("Cannot access field '%1' as type %2").arg(field.FieldName(), QLatin1String(as)));
}

// The boolean field's texts: "True" and "False", and any leading part of
// them in any letter case, as the platform's boolean fields accept.
bool TryTextToBool(const QString& text, bool& value)
{
    static const QString trueText = QStringLiteral("True");
    static const QString falseText = QStringLiteral("False");
    // Empty text has to be refused first: a string starts with the empty string, so the next test
    // would turn it into False.
    if (text.isEmpty())
        return false;
    // "f", "fal" and "FALSE" all give False and "t" gives True, while "yes" or "0" matches neither
    // word.
    if (falseText.startsWith(text, Qt::CaseInsensitive)) {
        value = false;
        return true;
    }
    if (trueText.startsWith(text, Qt::CaseInsensitive)) {
        value = true;
        return true;
    }
    return false;
}

using TStorage = TFieldStorage;

} // namespace

// Groups the field types by the kind of value that holds them. Dates and currency amounts are kept
// as doubles, and the types not listed, memos among them, are kept as text. A new numeric or
// binary type has to be entered here, or its values are stored as strings.
TFieldStorage FieldStorageOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return TStorage::Integer;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return TStorage::Float;
    case ftBoolean: return TStorage::Boolean;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return TStorage::Bytes;
    default: return TStorage::Text;
    }
}

namespace {

TStorage StorageOf(TFieldType type)
{
    return FieldStorageOf(type);
}

QString DateText(TFieldType type, double value)
{
    if (type == ftDate)
        return DateToStr(value);
    if (type == ftTime)
        return TimeToStr(value);
    return DateTimeToStr(value);
}

// The word a blob shows in brackets instead of its contents.
QString BlobKindName(TFieldType type)
{
    switch (type) {
    case ftMemo: return QStringLiteral("MEMO");
    case ftWideMemo: return QStringLiteral("WIDEMEMO");
    case ftFmtMemo: return QStringLiteral("FMTMEMO");
    case ftGraphic: return QStringLiteral("GRAPHIC");
    case ftParadoxOle:
    case ftDBaseOle: return QStringLiteral("OLE");
    case ftTypedBinary: return QStringLiteral("BINARY");
    case ftOraClob: return QStringLiteral("CLOB");
    default: return QStringLiteral("BLOB");
    }
}

// Writes each code unit with the low byte first, whatever the machine's own byte order, and puts
// no byte order mark in front: "A" (0x0041) becomes the bytes 41 00.
QByteArray Utf16Bytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

bool IsDateKind(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// The range test depends on the order of the enumerators: a type placed between ftBlob and
// ftTypedBinary counts as a blob, while one outside has to be named here.
bool IsBlobFieldType(TFieldType type)
{
    return (type >= ftBlob && type <= ftTypedBinary) || type == ftOraBlob || type == ftOraClob || type == ftWideMemo;
}

bool IsTextFieldType(TFieldType type)
{
    return StorageOf(type) == TStorage::Text;
}

bool IsWideFieldType(TFieldType type)
{
    return type == ftWideString || type == ftFixedWideChar || type == ftWideMemo;
}

// The size matters only for the four string types; the others have a fixed width, 10 unless
// another is listed.
int DisplayWidthOf(TFieldType type, int size)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar: return size;
    case ftDateTime:
    case ftTimeStamp: return 20;
    case ftLargeint: return 15;
    default: return 10;
    }
}

namespace {

// The text of a stored value (see TField::AsString).
QString ValueText(const TFieldValue& v, TFieldType type)
{
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    if (const auto* i = std::get_if<qint64>(&v))
        return QString::number(*i);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    if (const auto* d = std::get_if<double>(&v))
        return IsDateKind(type) ? DateText(type, *d) : FloatToStr(*d);
    // Latin-1 gives one character per byte, so the text is as long as the byte array.
    if (const auto* bytes = std::get_if<QByteArray>(&v))
        return QString::fromLatin1(*bytes);
    return {};
}

// A stored value as a Variant (see TField::AsVariant).
Variant ValueVariant(const TFieldValue& v, TFieldType type)
{
    if (std::holds_alternative<std::monostate>(v))
        return Variant::Null();
    if (const auto* i = std::get_if<qint64>(&v)) {
        // Integers are stored in 64 bits whatever the field type, and go out as an int where they
        // fit. A stored 5 gives an int from an ftInteger field, but a 64-bit integer from an
        // ftLargeint field.
        if (type != ftLargeint && *i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max())
            return Variant(static_cast<int>(*i));
        return Variant(*i);
    }
    if (const auto* b = std::get_if<bool>(&v))
        return Variant(*b);
    if (const auto* d = std::get_if<double>(&v)) {
        if (IsDateKind(type))
            return Variant::FromDateTime(*d);
        // The amount is scaled by 10000 before it becomes a currency Variant: 12.5 is passed on as
        // 125000.
        if (type == ftCurrency || type == ftBCD)
            return Variant::FromCurrency(Round(*d * 10000));
        return Variant(*d);
    }
    if (const auto* s = std::get_if<QString>(&v))
        return Variant(*s);
    const QByteArray bytes = std::get<QByteArray>(v);
    // With no bytes the high bound is -1, one below the low bound 0, which describes an empty
    // array.
    Variant array = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1}, varByte);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        VarArrayPut(array, Variant::FromByte(static_cast<quint8>(bytes[i])), {static_cast<int>(i)});
    return array;
}

// The bytes of a one-dimensional array of numbers.
QByteArray ArrayBytes(const Variant& array)
{
    QByteArray bytes;
    if (VarArrayDimCount(array) != 1)
        throw EVariantError(QStringLiteral("Invalid variant type conversion"));
    const int low = VarArrayLowBound(array, 1);
    const int high = VarArrayHighBound(array, 1);
    bytes.reserve(std::max(0, high - low + 1));
    // Runs from the array's own low bound, which need not be 0, and keeps the low byte of each
    // element: 300 (0x12C) is stored as 44 (0x2C).
    for (int i = low; i <= high; ++i)
        bytes.append(char(VarArrayGet(array, {i}).AsInteger() & 0xFF));
    return bytes;
}

// The elements of a one-dimensional array.
std::vector<Variant> ArrayValues(const Variant& array)
{
    std::vector<Variant> values;
    // Raises nothing for an array of several dimensions. The empty list then fails the count check
    // in KeyValuesOf when at least one field is named.
    if (VarArrayDimCount(array) != 1)
        return values;
    for (int i = VarArrayLowBound(array, 1); i <= VarArrayHighBound(array, 1); ++i)
        values.push_back(VarArrayGet(array, {i}));
    return values;
}

[[noreturn]] void NotEditing()
{
    throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}

// A key value of Locate and Lookup against a stored value.
bool KeyMatches(const TFieldValue& value, TFieldType type, const Variant& key, TLocateOptions options)
{
    // Nulls are settled before anything is compared. A null key finds only null values, and a null
    // value is not found by an empty text, even with loPartialKey.
    if (key.IsNull() || key.IsEmpty())
        return std::holds_alternative<std::monostate>(value);
    if (std::holds_alternative<std::monostate>(value))
        return false;
    // The locate options count only for text and bytes. Numbers, dates and booleans go to the
    // Variant comparison below, whatever the options say.
    if (FieldStorageOf(type) == TFieldStorage::Text || FieldStorageOf(type) == TFieldStorage::Bytes) {
        const QString text = ValueText(value, type);
        const QString wanted = VarToStr(key);
        const Qt::CaseSensitivity cs = (options & loCaseInsensitive) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // With loPartialKey the stored text has to start with the key, so "Sm" finds "Smith" but
        // "mith" does not.
        return (options & loPartialKey) != 0 ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
    }
    return ValueVariant(value, type) == key;
}

// The key values of Locate and Lookup, one per key field: one value for one
// field (or an array of one), an array of as many for several.
std::vector<Variant> KeyValuesOf(const Variant& keyValues, std::size_t fields)
{
    std::vector<Variant> keys;
    if (keyValues.IsArray())
        keys = ArrayValues(keyValues);
    else
        keys.push_back(keyValues);
    // Checked before any value is used: Locate compares no record and SetFieldValues writes no
    // field when, say, two values come for three fields.
    if (keys.size() != fields)
        throw EDatabaseError(QStringLiteral("Key values do not match the %1 key fields").arg(fields));
    return keys;
}

// A blob stream that writes through into its field.
class TBlobWriteStream : public TMemoryStream {
public:
    // Keeps the field's handle and not its address, because the stream belongs to the caller and
    // may live longer than the field.
    TBlobWriteStream(TField& field, QByteArray bytes) : TMemoryStream(std::move(bytes)), field_(field.Handle()) {}

    qint64 Write(const void* buffer, qint64 count) override
    {
        const qint64 written = TMemoryStream::Write(buffer, count);
        Flush();
        return written;
    }
    void SetSize(qint64 newSize) override
    {
        TMemoryStream::SetSize(newSize);
        Flush();
    }

private:
    // Hands the whole buffer to the field, not just the part written last. This goes through the
    // field's Store, so each write or resize runs OnValidate and OnChange, and raises once the
    // dataset has left edit or insert state.
    void Flush()
    {
        auto* field = dynamic_cast<TField*>(ObjectFromHandle(field_));
        if (field == nullptr)
            throw EDatabaseError(QStringLiteral("The blob stream's field no longer exists"));
        field->SetAsBytes(Bytes());
    }
    quint64 field_;
};

// A static_assert further down ties this to TBookmarkData: 8 + 8 + 4 + 4 + 8 bytes, which leaves
// no room for padding.
constexpr int kBookmarkSize = 32;

} // namespace

const TClassInfo& TField::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TField>(
        QStringLiteral("TField"), TComponent::StaticClassInfo(),
        {DataEventProperty<TField, &TField::OnChange>("OnChange", TypeInfoTFieldNotifyEvent()),
         DataEventProperty<TField, &TField::OnGetText>("OnGetText", TypeInfoTFieldGetTextEvent()),
         DataEventProperty<TField, &TField::OnSetText>("OnSetText", TypeInfoTFieldSetTextEvent()),
         DataEventProperty<TField, &TField::OnValidate>("OnValidate", TypeInfoTFieldNotifyEvent())});
    return info;
}

// A dataset's field has no component owner; the dataset holds it in fields_. column_ is its place
// within a record and stays the same when SetIndex moves the field.
TField::TField(TDataSet& dataSet, int index, TFieldDef def)
    : TComponent(nullptr), dataSet_(&dataSet), column_(index), def_(std::move(def))
{
}

// A field made this way has no dataset. Its type and size can still be set, but reading or storing
// a value raises in DataSet().
TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField() = default;

TDataSet& TField::DataSet() const
{
    if (dataSet_ == nullptr)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(def_.Name));
    return *dataSet_;
}

// Accepts only the dataset the field already has, and then does nothing. A field without a dataset
// thus accepts only null.
void TField::SetDataSet(TDataSet* value)
{
    if (value != dataSet_)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot move to another dataset").arg(def_.Name));
}

void TField::SetFieldType(TFieldType value)
{
    // The values in the records were stored in the form the old type asks for, so the type is
    // fixed once the field belongs to a dataset. Setting the same type again is allowed.
    if (dataSet_ != nullptr && value != def_.DataType)
        throw EDatabaseError(QStringLiteral("Cannot change the type of field '%1' of a dataset").arg(def_.Name));
    def_.DataType = value;
}

void TField::SetSize(int value)
{
    if (dataSet_ != nullptr && value != def_.Size)
        throw EDatabaseError(QStringLiteral("Cannot change the size of field '%1' of a dataset").arg(def_.Name));
    def_.Size = value;
}

// The position is searched for in fields_ on each call, as the field keeps no copy of it. It
// differs from column_ once fields have been moved.
int TField::Index() const
{
    if (dataSet_ == nullptr)
        return -1;
    const auto& fields = dataSet_->fields_;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// Changes the order of fields_ only; the records stay as they are, since values are found by
// column_. Erasing before inserting makes the wanted index the final one: in A B C D, moving A to
// 2 leaves B C D and then gives B C A D.
void TField::SetIndex(int value)
{
    const int from = Index();
    if (from < 0)
        return;
    auto& fields = dataSet_->fields_;
    const int to = std::clamp(value, 0, static_cast<int>(fields.size()) - 1);
    // Ownership is taken out first, so the erase below removes an empty pointer and does not
    // destroy the field.
    std::unique_ptr<TField> self = std::move(fields[static_cast<std::size_t>(from)]);
    fields.erase(fields.begin() + from);
    fields.insert(fields.begin() + to, std::move(self));
}

TDataSet* TField::LookupDataSet() const
{
    return dynamic_cast<TDataSet*>(ObjectFromHandle(lookupDataSet_));
}

void TField::SetLookupDataSet(TDataSet* value)
{
    // Stored as a handle, so LookupDataSet looks the dataset up on each call instead of keeping a
    // pointer that could go stale.
    lookupDataSet_ = HandleOf(value);
}

const TFieldValue& TField::Value() const
{
    return DataSet().CurrentValue(column_);
}

bool TField::IsNull() const
{
    return std::holds_alternative<std::monostate>(Value());
}

QString TField::AsString() const
{
    return ValueText(Value(), def_.DataType);
}

// OnGetText, when set, decides alone, for blobs too: it starts from the plain text and may replace
// it. Without a handler a blob shows its kind in brackets, (MEMO) with contents and (memo) when
// null.
QString TField::DisplayText() const
{
    if (OnGetText) {
        QString text = AsString();
        TDataSet& dataSet = DataSet();
        // While this count is above 0, Close refuses to run. The scope guard lowers it again even
        // when the handler raises.
        ++dataSet.inFieldEvent_;
        const TScopeExit done([&] { --dataSet.inFieldEvent_; });
        OnGetText(const_cast<TField&>(*this), text, true);
        return text;
    }
    if (!IsBlob())
        return DisplayValue();
    const QString kind = BlobKindName(def_.DataType);
    return QLatin1Char('(') + (IsNull() ? kind.toLower() : kind) + QLatin1Char(')');
}

// Runs the same event as DisplayText, but with False for its last argument, so the handler can
// tell the two uses apart.
QString TField::Text() const
{
    QString text = AsString();
    if (OnGetText) {
        TDataSet& dataSet = DataSet();
        ++dataSet.inFieldEvent_;
        const TScopeExit done([&] { --dataSet.inFieldEvent_; });
        OnGetText(const_cast<TField&>(*this), text, false);
    }
    return text;
}

// With OnSetText set, storing is left to the handler: nothing is stored here after it returns, so
// a handler that does nothing leaves the field unchanged.
void TField::SetText(const QString& text)
{
    if (!OnSetText) {
        SetAsString(text);
        return;
    }
    TDataSet& dataSet = DataSet();
    ++dataSet.inFieldEvent_;
    const TScopeExit done([&] { --dataSet.inFieldEvent_; });
    OnSetText(*this, text);
}

// Converts by the kind of value found in the record. Null reads as 0, just like a stored 0, so a
// caller that must tell them apart asks IsNull first. Text has to parse as a whole number, and
// bytes raise.
qint64 TField::AsInteger() const
{
    const TFieldValue& v = Value();
    if (std::holds_alternative<std::monostate>(v))
        return 0;
    if (const auto* i = std::get_if<qint64>(&v))
        return *i;
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    if (const auto* d = std::get_if<double>(&v))
        return Round(*d);
    if (const auto* s = std::get_if<QString>(&v)) {
        qint64 result = 0;
        if (!TryStrToInt64(*s, result))
            RaiseConvertError(SInvalidInteger, *s);
        return result;
    }
    CannotAccess(*this, "Integer");
}

double TField::AsFloat() const
{
    const TFieldValue& v = Value();
    if (std::holds_alternative<std::monostate>(v))
        return 0;
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<qint64>(&v))
        return static_cast<double>(*i);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    if (const auto* s = std::get_if<QString>(&v))
        return StrToFloat(*s);
    CannotAccess(*this, "Float");
}

// An integer is True unless it is 0, and text goes through TryTextToBool, so "t" is enough. A
// stored double or byte array raises.
bool TField::AsBoolean() const
{
    const TFieldValue& v = Value();
    if (std::holds_alternative<std::monostate>(v))
        return false;
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* i = std::get_if<qint64>(&v))
        return *i != 0;
    if (const auto* s = std::get_if<QString>(&v)) {
        bool result = false;
        if (!TryTextToBool(*s, result))
            RaiseConvertError(SInvalidBoolean, *s);
        return result;
    }
    CannotAccess(*this, "Boolean");
}

// A double is taken as it stands, so a plain float field can be read as a date as well. Integers,
// booleans and bytes raise, and null reads as 0.
double TField::AsDateTime() const
{
    const TFieldValue& v = Value();
    if (std::holds_alternative<std::monostate>(v))
        return 0;
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* s = std::get_if<QString>(&v))
        return StrToDateTime(*s);
    CannotAccess(*this, "DateTime");
}

// Text goes out as UTF-8, the encoding SetAsBytes reads back. Numbers, booleans and dates give the
// Latin-1 bytes of their text, so 12 becomes the two characters "12", and null gives no bytes.
QByteArray TField::AsBytes() const
{
    const TFieldValue& v = Value();
    if (const auto* bytes = std::get_if<QByteArray>(&v))
        return *bytes;
    if (const auto* s = std::get_if<QString>(&v))
        return s->toUtf8();
    return AsString().toLatin1();
}

Variant TField::AsVariant() const
{
    return ValueVariant(Value(), def_.DataType);
}

// An edit works on a copy, so the record in records_ still holds the value from before it. A
// record being inserted has no earlier value and gives Null, and outside both states the old value
// is the current one.
Variant TField::OldValue() const
{
    const TDataSet& dataSet = DataSet();
    if (dataSet.state_ == dsInsert)
        return Variant::Null();
    if (dataSet.state_ == dsEdit)
        return ValueVariant(dataSet.records_[static_cast<std::size_t>(dataSet.current_)][static_cast<std::size_t>(column_)],
                            def_.DataType);
    return AsVariant();
}

// Text is written as UTF-8, except for ftWideMemo, which is written as two bytes per code unit. An
// empty or null value writes nothing.
void TField::SaveToStream(TStream& stream) const
{
    const TFieldValue& v = Value();
    QByteArray bytes;
    if (const auto* b = std::get_if<QByteArray>(&v))
        bytes = *b;
    else if (const auto* s = std::get_if<QString>(&v))
        bytes = def_.DataType == ftWideMemo ? Utf16Bytes(*s) : s->toUtf8();
    else
        bytes = AsBytes();
    if (!bytes.isEmpty())
        stream.WriteBuffer(bytes.constData(), bytes.size());
}

// Parses the text completely before it calls Store, so text that cannot be converted raises and
// leaves the field's value and the modified flag alone.
void TField::SetAsString(const QString& text)
{
    const TStorage storage = StorageOf(def_.DataType);
    if (storage == TStorage::Text) {
        Store(text);
        return;
    }
    if (storage == TStorage::Bytes) {
        Store(text.toUtf8());
        return;
    }
    // Reached only by numbers, dates and booleans, for which empty text means null. Text and byte
    // fields have already stored it above as an empty value that is not null.
    if (text.isEmpty()) {
        Clear();
        return;
    }
    if (storage == TStorage::Integer) {
        qint64 value = 0;
        // Types other than ftLargeint go through the 32-bit parser: 3000000000 is accepted for
        // ftLargeint and refused for ftInteger.
        bool fits = def_.DataType == ftLargeint ? TryStrToInt64(text, value) : [&] {
            int small = 0;
            const bool ok = TryStrToInt(text, small);
            value = small;
            return ok;
        }();
        if (!fits)
            RaiseConvertError(SInvalidInteger, text);
        Store(value);
        return;
    }
    if (IsDateKind(def_.DataType)) {
        // The fixed settings' form first, then the ISO form stores and
        // sample data are written in.
        double value = 0;
        if (!TryStrToDateTime(text, value) && !TryIsoStrToDateTime(text, value))
            RaiseConvertError(SInvalidDateTime, text);
        Store(value);
        return;
    }
    switch (def_.DataType) {
    case ftBoolean: {
        bool value = false;
        if (!TryTextToBool(text, value))
            RaiseConvertError(SInvalidBoolean, text);
        Store(value);
        return;
    }
    default: {
        double value = 0;
        // The second test keeps infinities and NaN out of the record in case the parser accepts a
        // text for them.
        if (!TryStrToFloat(text, value) || !std::isfinite(value))
            RaiseConvertError(SInvalidFloat, text);
        Store(value);
        return;
    }
    }
}

// Like the other typed setters, brings the value into the form of the field's storage first,
// because Store puts in whatever kind of value it is given and does not check it against the type.
void TField::SetAsInteger(qint64 value)
{
    switch (StorageOf(def_.DataType)) {
    case TStorage::Integer: Store(value); return;
    case TStorage::Float: Store(static_cast<double>(value)); return;
    case TStorage::Boolean: Store(value != 0); return;
    case TStorage::Text: Store(QString::number(value)); return;
    case TStorage::Bytes: CannotAccess(*this, "Integer");
    }
}

void TField::SetAsFloat(double value)
{
    switch (StorageOf(def_.DataType)) {
    case TStorage::Float: Store(value); return;
    case TStorage::Integer: Store(Round(value)); return;
    case TStorage::Text: Store(FloatToStr(value)); return;
    default: CannotAccess(*this, "Float");
    }
}

void TField::SetAsBoolean(bool value)
{
    switch (StorageOf(def_.DataType)) {
    case TStorage::Boolean: Store(value); return;
    case TStorage::Integer: Store(static_cast<qint64>(value ? 1 : 0)); return;
    case TStorage::Text: Store(value ? QStringLiteral("True") : QStringLiteral("False")); return;
    default: CannotAccess(*this, "Boolean");
    }
}

// Only fields stored as doubles or text take a date; integer, boolean and byte fields raise.
void TField::SetAsDateTime(double value)
{
    switch (StorageOf(def_.DataType)) {
    case TStorage::Float: Store(value); return;
    case TStorage::Text: Store(DateTimeToStr(value)); return;
    default: CannotAccess(*this, "DateTime");
    }
}

void TField::SetAsBytes(const QByteArray& value)
{
    switch (StorageOf(def_.DataType)) {
    case TStorage::Bytes: Store(value); return;
    case TStorage::Text: Store(QString::fromUtf8(value)); return;
    default: CannotAccess(*this, "Bytes");
    }
}

void TField::SetAsVariant(const Variant& value)
{
    if (value.IsNull() || value.IsEmpty()) {
        Clear();
        return;
    }
    switch (StorageOf(def_.DataType)) {
    case TStorage::Integer: SetAsInteger(value.AsInt64()); return;
    case TStorage::Float: Store(IsDateKind(def_.DataType) ? value.AsDateTime() : value.AsDouble()); return;
    case TStorage::Boolean: SetAsBoolean(value.AsBoolean()); return;
    case TStorage::Text: Store(VarToStr(value)); return;
    // An array is taken element by element as bytes, and anything else is stored as the UTF-8
    // bytes of its text.
    case TStorage::Bytes: Store(value.IsArray() ? ArrayBytes(value) : VarToStr(value).toUtf8()); return;
    }
}

void TField::Clear()
{
    // Null is the monostate value. It goes through Store like any other, so clearing also needs
    // edit or insert state and runs OnValidate and OnChange.
    Store(std::monostate());
}

bool TField::IsValidChar(QChar c) const
{
    return !c.isNull();
}

// Gives nominal sizes per type, not the memory used here. Strings count a terminator: size 10
// gives 11 bytes for ftString and (10 + 1) * 2 = 22 for ftWideString. Types not listed, such as
// blobs, count as 0.
int TField::DataSize() const
{
    switch (def_.DataType) {
    case ftString:
    case ftFixedChar: return def_.Size + 1;
    case ftWideString:
    case ftFixedWideChar: return (def_.Size + 1) * 2;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return 8;
    case ftBCD: return 34;
    case ftTimeStamp: return 16;
    case ftBytes:
    case ftVarBytes: return def_.Size;
    default: return 0;
    }
}

// Adds up the fields in front by column_ and not by position, so moving a field leaves the offsets
// alone. With an ftInteger and an ftString of size 10 in front, the third column starts at 4 + 11
// = 15.
int TField::Offset() const
{
    if (dataSet_ == nullptr)
        return 0;
    int offset = 0;
    for (const auto& field : dataSet_->fields_)
        if (field->column_ < column_)
            offset += field->DataSize();
    return offset;
}

bool TField::IsIndexField() const
{
    // Looks at the member and not at IndexDefs(), which would create an empty list just for the
    // question.
    if (dataSet_ == nullptr || dataSet_->indexDefs_ == nullptr)
        return false;
    const TIndexDefs& indexes = *dataSet_->indexDefs_;
    // An index may cover several fields, as in "Name;City", and each of them counts, whatever its
    // place in the list.
    for (int i = 0; i < indexes.Count(); ++i)
        for (const QString& name : indexes.Def(i)->Fields().split(QLatin1Char(';')))
            if (SameName(name.trimmed(), def_.Name))
                return true;
    return false;
}

void TField::Assign(const TPersistent* source)
{
    // A null source means null as a value and clears the field.
    if (source == nullptr) {
        Clear();
        return;
    }
    const auto* field = dynamic_cast<const TField*>(source);
    if (field == nullptr) {
        TComponent::Assign(source);
        return;
    }
    // Null is handled first, because AsBytes would turn it into an empty byte array, which is not
    // null. Byte fields then take the bytes directly instead of through a Variant array.
    if (field->IsNull())
        Clear();
    else if (StorageOf(def_.DataType) == TStorage::Bytes)
        SetAsBytes(field->AsBytes());
    else
        SetAsVariant(field->AsVariant());
}

bool TField::CanModify() const
{
    return dataSet_ != nullptr && !readOnly_ && fieldKind_ == fkData && dataSet_->CanModify();
}

// Stores into the record being edited or appended; OnValidate may refuse
// the value by raising, which puts the old one back.
void TField::Store(TFieldValue value)
{
    TDataSet& dataSet = DataSet();
    if (dataSet.state_ != dsEdit && dataSet.state_ != dsInsert)
        NotEditing();
    if (readOnly_)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(def_.Name));
    TFieldValue& slot = dataSet.editBuffer_[static_cast<std::size_t>(column_)];
    // The new value is already in place when OnValidate runs, so the handler reads it through the
    // field itself, while before keeps the old one for the way back.
    TFieldValue before = std::exchange(slot, std::move(value));
    if (OnValidate) {
        ++dataSet.inFieldEvent_;
        const TScopeExit done([&] { --dataSet.inFieldEvent_; });
        try {
            OnValidate(*this);
        } catch (...) {
            // The handler may have posted or cancelled before it raised, which empties the edit
            // buffer. So the state is tested and the slot is looked up again instead of using the
            // reference from above.
            if (dataSet.state_ == dsEdit || dataSet.state_ == dsInsert)
                dataSet.editBuffer_[static_cast<std::size_t>(column_)] = std::move(before);
            throw;
        }
    }
    dataSet.modified_ = true;
    if (OnChange) {
        ++dataSet.inFieldEvent_;
        const TScopeExit done([&] { --dataSet.inFieldEvent_; });
        OnChange(*this);
    }
    // Naming the field tells data sources that one value changed; moves and ClearFields pass null
    // instead.
    dataSet.DataChanged(this);
}

const TClassInfo& TDataSet::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TDataSet"), TComponent::StaticClassInfo(),
        {DataEventProperty<TDataSet, &TDataSet::BeforeOpen>("BeforeOpen", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::AfterOpen>("AfterOpen", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::BeforeClose>("BeforeClose", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::AfterClose>("AfterClose", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::BeforeInsert>("BeforeInsert", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::AfterInsert>("AfterInsert", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::BeforeEdit>("BeforeEdit", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::AfterEdit>("AfterEdit", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::BeforePost>("BeforePost", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::AfterPost>("AfterPost", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::BeforeCancel>("BeforeCancel", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::AfterCancel>("AfterCancel", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::BeforeDelete>("BeforeDelete", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::AfterDelete>("AfterDelete", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::BeforeScroll>("BeforeScroll", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::AfterScroll>("AfterScroll", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::OnCalcFields>("OnCalcFields", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::OnDeleteError>("OnDeleteError", TypeInfoTDataSetErrorEvent()),
         DataEventProperty<TDataSet, &TDataSet::OnEditError>("OnEditError", TypeInfoTDataSetErrorEvent()),
         TPropBuilder<TDataSet>::Method(
             QStringLiteral("OnFilterRecord"), TypeInfoTFilterRecordEvent(),
             [](const TDataSet& o) { return DataMethodOf(o.OnFilterRecord); },
             [](TDataSet& o, const TMethod& m) {
                 // Goes through the setter, unlike the other events here, because a new filter
                 // handler has to be run over the records of an open dataset that is filtered.
                 o.SetOnFilterRecord(m.Assigned() ? TFilterRecordEvent(TDataMethodSlot(m)) : TFilterRecordEvent());
             }),
         DataEventProperty<TDataSet, &TDataSet::OnNewRecord>("OnNewRecord", TypeInfoTDataSetNotifyEvent()),
         DataEventProperty<TDataSet, &TDataSet::OnPostError>("OnPostError", TypeInfoTDataSetErrorEvent())});
    return info;
}

// The random number keys the tags of this dataset's bookmarks, see BookmarkTag.
TDataSet::TDataSet(TComponent* owner) : TComponent(owner), secret_(QRandomGenerator::global()->generate64()) {}

TDataSet::~TDataSet()
{
    // The fields go before the rest, so nothing they run for outlives them.
    fields_.clear();
}

void TDataSet::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // SetMasterSource asked for this notice, so the pointer is dropped when the master source is
    // removed.
    if (operation == TOperation::opRemove && component == masterSource_)
        masterSource_ = nullptr;
}

void TDataSet::SetMasterSource(TDataSource* value)
{
    if (masterSource_ == value)
        return;
    // The request for a free notification moves along with the pointer: withdrawn from the old
    // source, made at the new one.
    if (masterSource_ != nullptr)
        masterSource_->RemoveFreeNotification(this);
    masterSource_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

bool TDataSet::IsLinkedTo(const TDataSource* dataSource) const
{
    return dataSource != nullptr && dataSource->IsLinkedTo(this);
}

// Runs the hook at most once with success. The flag is set after it, so a hook that raises is run
// again on the next call. Open sets the flag too, which spares a second reading of the
// definitions.
void TDataSet::UpdateFieldDefs()
{
    if (fieldDefsUpdated_)
        return;
    InternalInitFieldDefs();
    fieldDefsUpdated_ = true;
}

const TFieldDef* TDataSet::FindFieldDef(const QString& name) const
{
    for (const TFieldDef& def : fieldDefs_)
        if (SameName(def.Name, name))
            return &def;
    return nullptr;
}

// The dataset owns the list and creates it on the first call. It is synchronised on each call, so
// callers should ask again instead of keeping the pointer over a change of the definitions.
TFieldDefs* TDataSet::FieldDefList()
{
    if (fieldDefList_ == nullptr)
        fieldDefList_ = std::make_unique<TFieldDefs>(*this);
    fieldDefList_->Sync();
    return fieldDefList_.get();
}

TIndexDefs* TDataSet::IndexDefs()
{
    if (indexDefs_ == nullptr)
        indexDefs_ = std::make_unique<TIndexDefs>(this);
    return indexDefs_.get();
}

// inRecordEvent_ is above 0 while OnFilterRecord, OnCalcFields or an error handler runs. Moving,
// editing or closing from there would change the records and the cursor under the method that
// called the handler.
void TDataSet::CheckCursorFree(const char* operation) const
{
    if (inRecordEvent_ > 0)
        throw EDatabaseError(QStringLiteral("Cannot perform %1 on dataset '%2' inside its own record handler")
                                 .arg(QLatin1String(operation), Name()));
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Field i gets column i, the order of the values within a record. The old fields are destroyed, so
// pointers to them end here.
void TDataSet::MakeFields()
{
    fields_.clear();
    for (std::size_t i = 0; i < fieldDefs_.size(); ++i)
        fields_.push_back(NewField(*this, static_cast<int>(i), fieldDefs_[i]));
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    // BeforeOpen may have opened the dataset itself, and opening it twice would load the records
    // again.
    if (Active())
        return;
    records_.clear();
    InternalOpen();
    bool opened = false;
    // Until opened is set, an exception closes the storage again and returns the dataset to its
    // inactive state, for instance when the filter text has an error or a filter handler raises.
    // The guard starts after InternalOpen, so an InternalOpen that raises has to clean up after
    // itself.
    const TScopeExit undoOpen([&] {
        if (opened)
            return;
        InternalClose();
        state_ = dsInactive;
        fields_.clear();
        records_.clear();
        fetched_.clear();
        fetchedOf_.clear();
        filterApplied_ = false;
    });
    const std::unique_ptr<TDataSetFilter> filter = CompileFilter(filter_, filtered_, filterOptions_, fieldDefs_);
    fieldDefsUpdated_ = true;
    MakeFields();
    // The new number makes bookmarks of earlier openings invalid.
    ++openCount_;
    state_ = dsBrowse;
    if (filtered_ && (filter != nullptr || OnFilterRecord))
        KeepMatching(filter.get());
    // From here on the dataset stays open, even when OnCalcFields or AfterOpen raises.
    opened = true;
    current_ = 0;
    bof_ = true;
    // An empty dataset is at both ends at once.
    eof_ = records_.empty();
    found_ = false;
    CalcFields();
    if (AfterOpen)
        AfterOpen(*this);
    StateChanged();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    CheckCursorFree("Close");
    // Closing destroys the fields, and a field whose handler is still running would be destroyed
    // under its own call.
    if (inFieldEvent_ > 0)
        throw EDatabaseError(QStringLiteral("Cannot close dataset '%1' inside one of its field handlers").arg(Name()));
    if (BeforeClose)
        BeforeClose(*this);
    // BeforeClose may have closed the dataset already; going on would run InternalClose a second
    // time.
    if (!Active())
        return;
    InternalClose();
    state_ = dsInactive;
    fields_.clear();
    records_.clear();
    fetched_.clear();
    fetchedOf_.clear();
    filterApplied_ = false;
    // A pending edit is dropped and not posted, so whoever wants to keep it has to call Post
    // before closing.
    editBuffer_.clear();
    modified_ = false;
    current_ = 0;
    eof_ = bof_ = true;
    found_ = false;
    if (AfterClose)
        AfterClose(*this);
    StateChanged();
}

void TDataSet::InternalOpen() {}

// A null result means that there is no text filter, because filtering is off or the text is blank.
// OnFilterRecord may still filter, which is why callers test both.
std::unique_ptr<TDataSetFilter> TDataSet::CompileFilter(const QString& text, bool filtered, TFilterOptions options,
                                                        const std::vector<TFieldDef>& fields)
{
    if (!filtered || text.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<TDataSetFilter>(text, fields, options);
}

bool TDataSet::Accepts(const TDataSetFilter* filter, const TRecord& record)
{
    // The text filter comes first, so a record it refuses does not reach the handler.
    if (filter != nullptr && !filter->Matches(record))
        return false;
    if (!OnFilterRecord)
        return true;
    bool accept = true;
    // For the length of the call, the dsFilter state and filterRecord_ make the fields show the
    // record being tested, while current_ stays where it is. The guard puts the state back even
    // when the handler raises.
    const TDataSetState saved = state_;
    state_ = dsFilter;
    filterRecord_ = &record;
    ++inRecordEvent_;
    const TScopeExit restore([&] {
        state_ = saved;
        filterRecord_ = nullptr;
        --inRecordEvent_;
    });
    OnFilterRecord(*this, accept);
    return accept;
}

// Moves the full set into fetched_ and fills records_ with copies of the accepted records. If
// records 0, 2 and 5 pass, fetchedOf_ becomes {0, 2, 5}, and Post and Delete use it to change the
// full set as well.
void TDataSet::KeepMatching(const TDataSetFilter* filter)
{
    fetched_ = std::move(records_);
    // A vector that was moved from is only promised to be valid, not empty, so it is cleared
    // before it is filled again.
    records_.clear();
    fetchedOf_.clear();
    filterApplied_ = true;
    for (std::size_t i = 0; i < fetched_.size(); ++i) {
        if (!Accepts(filter, fetched_[i]))
            continue;
        records_.push_back(fetched_[i]);
        fetchedOf_.push_back(i);
    }
}

// A handler that fails leaves the filter off, with every record shown.
void TDataSet::ApplyFilter(const QString& text, bool filtered, TFilterOptions options)
{
    CheckCursorFree("Filter");
    // Compiled before any member changes, so a text with an error raises here and leaves the old
    // filter and the pending edit as they were.
    std::unique_ptr<TDataSetFilter> filter;
    if (Active())
        filter = CompileFilter(text, filtered, options, fieldDefs_);
    filter_ = text;
    filtered_ = filtered;
    filterOptions_ = options;
    if (!Active())
        return;
    // The edit is cancelled and not posted, since the record set and the cursor it belongs to are
    // about to be rebuilt.
    if (state_ == dsInsert || state_ == dsEdit)
        Cancel();
    // The full set comes back first, so the new filter also sees the records the old one hid.
    if (filterApplied_) {
        records_ = std::move(fetched_);
        fetched_.clear();
        fetchedOf_.clear();
        filterApplied_ = false;
    }
    // The same index may now name another record, so bookmarks taken before lose their validity.
    ++layout_;
    if (filtered_ && (filter != nullptr || OnFilterRecord)) {
        try {
            KeepMatching(filter.get());
        } catch (...) {
            // KeepMatching moves all records into fetched_ before it tests the first one, so the
            // full set can be taken back from there at whatever record the handler failed.
            records_ = std::move(fetched_);
            fetched_.clear();
            fetchedOf_.clear();
            filterApplied_ = false;
            filtered_ = false;
            current_ = 0;
            bof_ = true;
            eof_ = records_.empty();
            throw;
        }
    }
    First();
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler)
{
    CheckCursorFree("OnFilterRecord");
    OnFilterRecord = std::move(handler);
    // With filtering off or the dataset closed the handler is only stored, and first runs when a
    // filter is applied or the dataset is opened filtered.
    if (Active() && filtered_)
        ApplyFilter(filter_, filtered_, filterOptions_);
}

// The storage hooks accept everything and do nothing here. They run before records_ changes, so an
// override refuses a change by raising; an EDatabaseError goes to the matching error event first.
void TDataSet::InternalPost(const std::vector<TFieldValue>&) {}

void TDataSet::InternalUpdate(const std::vector<TFieldValue>&, const std::vector<TFieldValue>&) {}

void TDataSet::InternalDelete(const std::vector<TFieldValue>&) {}

void TDataSet::CheckInactive(const char* operation) const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform %1 on an open dataset").arg(QLatin1String(operation)));
}

TField& TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        RaiseListIndexError<EListError>(index);
    return *fields_[static_cast<std::size_t>(index)];
}

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& f : fields_)
        if (SameName(f->FieldName(), name))
            return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

// Splits at semicolons and trims each name, so "Id; Name" gives two fields. Blank parts are
// skipped, an unknown name raises, and empty text gives an empty list.
std::vector<TField*> TDataSet::GetFieldList(const QString& names) const
{
    std::vector<TField*> fields;
    for (const QString& name : names.split(QLatin1Char(';'))) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            fields.push_back(&FieldByName(trimmed));
    }
    return fields;
}

void TDataSet::GetFieldNames(QStringList& names) const
{
    names.clear();
    for (const auto& f : fields_)
        names.append(f->FieldName());
}

// Moves and edits end a pending edit first: posted when a field changed,
// dropped when none did.
void TDataSet::CheckBrowseMode()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    if (modified_)
        Post();
    else
        Cancel();
}

// Runs the handler for the current record only, so an empty dataset, which has none, is left out.
// The raised count keeps the handler from moving the cursor, and the guard restores the state even
// when it raises.
void TDataSet::CalcFields()
{
    if (!OnCalcFields || !autoCalcFields_ || records_.empty())
        return;
    const TDataSetState saved = state_;
    state_ = dsCalcFields;
    ++inRecordEvent_;
    const TScopeExit restore([&] {
        state_ = saved;
        --inRecordEvent_;
    });
    OnCalcFields(*this);
}

// Common end of the cursor moves. The order matters: calculated fields first, then the data
// sources, then AfterScroll, so the later two see the calculated values.
void TDataSet::Scrolled()
{
    CalcFields();
    DataChanged(nullptr);
    if (AfterScroll)
        AfterScroll(*this);
}

// The cursor to record index (the dataset in browse mode), with the scroll
// events around the move.
void TDataSet::Reposition(int index)
{
    if (BeforeScroll)
        BeforeScroll(*this);
    current_ = index;
    // A jump clears both flags, even when it lands on the first or last record; the flags are set
    // by moves to or past an end.
    bof_ = false;
    eof_ = false;
    Scrolled();
}

void TDataSet::First()
{
    CheckCursorFree("First");
    CheckBrowseMode();
    // Turns away a closed dataset without an error, and also one whose state a handler changed
    // while the pending edit was being ended.
    if (state_ != dsBrowse)
        return;
    if (BeforeScroll)
        BeforeScroll(*this);
    current_ = 0;
    bof_ = true;
    eof_ = records_.empty();
    Scrolled();
}

void TDataSet::Last()
{
    CheckCursorFree("Last");
    CheckBrowseMode();
    if (state_ != dsBrowse)
        return;
    if (BeforeScroll)
        BeforeScroll(*this);
    // An empty dataset keeps the cursor at 0 and not at -1, and both end flags are set.
    current_ = records_.empty() ? 0 : RecordCount() - 1;
    eof_ = true;
    bof_ = records_.empty();
    Scrolled();
}

void TDataSet::Next()
{
    CheckCursorFree("Next");
    CheckBrowseMode();
    if (state_ != dsBrowse)
        return;
    // On the last record Next only sets eof_, without scroll events. With 3 records it moves to
    // index 1, then to 2, and the third call sets eof_, so a loop that runs until the end also
    // handles the last record.
    if (current_ + 1 >= RecordCount()) {
        eof_ = true;
        return;
    }
    if (BeforeScroll)
        BeforeScroll(*this);
    ++current_;
    bof_ = false;
    Scrolled();
}

void TDataSet::Prior()
{
    CheckCursorFree("Prior");
    CheckBrowseMode();
    if (state_ != dsBrowse)
        return;
    // The counterpart of Next: on the first record only bof_ is set, and a real move clears eof_.
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    if (BeforeScroll)
        BeforeScroll(*this);
    --current_;
    eof_ = false;
    Scrolled();
}

// Returns the distance really moved, negative for backwards. With 5 records and the cursor at
// index 3, MoveBy(4) has room for 1, moves 1 and sets eof_. MoveBy(1) lands on the same record but
// leaves eof_ off.
int TDataSet::MoveBy(int distance)
{
    CheckCursorFree("MoveBy");
    CheckBrowseMode();
    if (state_ != dsBrowse)
        return 0;
    int moved = 0;
    bool hitEnd = false;
    if (distance > 0 && !eof_) {
        const int room = RecordCount() - 1 - current_;
        moved = std::min(distance, room);
        hitEnd = distance > room;
    } else if (distance < 0 && !bof_) {
        const int room = current_;
        // Negated in 64 bits, because the smallest int has no positive counterpart in 32 bits.
        moved = -static_cast<int>(std::min(-static_cast<qint64>(distance), static_cast<qint64>(room)));
        hitEnd = -static_cast<qint64>(distance) > room;
    }
    if (moved != 0 && BeforeScroll)
        BeforeScroll(*this);
    current_ += moved;
    if (moved > 0)
        bof_ = false;
    if (moved < 0)
        eof_ = false;
    // Set after the move has cleared the opposite flag and before Scrolled, so AfterScroll already
    // sees that the end was reached.
    if (hitEnd)
        (distance > 0 ? eof_ : bof_) = true;
    if (moved != 0)
        Scrolled();
    return moved;
}

void TDataSet::SetRecNo(int value)
{
    CheckCursorFree("RecNo");
    CheckActive();
    CheckBrowseMode();
    // Record numbers count from 1 and current_ from 0. The check comes after the pending edit has
    // ended, because posting a new record raises the count.
    if (value < 1 || value > RecordCount())
        throw EDatabaseError(QStringLiteral("Record not found"));
    Reposition(value - 1);
}

bool TDataSet::FindFirst()
{
    First();
    found_ = !records_.empty();
    return found_;
}

bool TDataSet::FindLast()
{
    Last();
    found_ = !records_.empty();
    return found_;
}

bool TDataSet::FindNext()
{
    // MoveBy(1) gives 0 on the last record and sets eof_, so found_ becomes false and the cursor
    // stays.
    found_ = MoveBy(1) != 0;
    return found_;
}

bool TDataSet::FindPrior()
{
    found_ = MoveBy(-1) != 0;
    return found_;
}

// Scans the shown records from the first one, not from the cursor, and returns the first index at
// which all key fields match, or -1. Records hidden by the filter are not searched, and the cursor
// does not move.
int TDataSet::FindRecord(const QStringList& names, const Variant& keyValues, TLocateOptions options) const
{
    std::vector<const TField*> fields;
    for (const QString& name : names)
        fields.push_back(&FieldByName(name.trimmed()));
    const std::vector<Variant> keys = KeyValuesOf(keyValues, fields.size());
    for (std::size_t r = 0; r < records_.size(); ++r) {
        bool all = true;
        for (std::size_t k = 0; k < fields.size() && all; ++k)
            all = KeyMatches(records_[r][static_cast<std::size_t>(fields[k]->column_)], fields[k]->DataType(), keys[k],
                             options);
        if (all)
            return static_cast<int>(r);
    }
    return -1;
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options)
{
    CheckCursorFree("Locate");
    CheckActive();
    // The edit has to end before the search, so that the index found fits the records as they
    // stand after posting.
    CheckBrowseMode();
    const int index = FindRecord(keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts), keyValues, options);
    // A search without a match leaves the cursor alone and runs no scroll events.
    found_ = index >= 0;
    if (index >= 0)
        Reposition(index);
    return index >= 0;
}

// Unlike Locate, it neither moves the cursor nor ends a pending edit, and reads the stored records
// and not the edit buffer. Texts must match whole and in letter case. The result is Null without a
// match, the value itself for one result field, and an array for several.
Variant TDataSet::Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields)
{
    CheckActive();
    const int index = FindRecord(keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts), keyValues, 0);
    const std::vector<TField*> results = GetFieldList(resultFields);
    if (index < 0)
        return Variant::Null();
    const TRecord& record = records_[static_cast<std::size_t>(index)];
    std::vector<Variant> values;
    for (const TField* f : results)
        values.push_back(ValueVariant(record[static_cast<std::size_t>(f->column_)], f->DataType()));
    if (values.size() == 1)
        return values.front();
    return VarArrayOf(values);
}

Variant TDataSet::FieldValues(const QString& names) const
{
    const std::vector<TField*> fields = GetFieldList(names);
    if (fields.size() == 1)
        return fields.front()->AsVariant();
    std::vector<Variant> values;
    for (const TField* f : fields)
        values.push_back(f->AsVariant());
    return VarArrayOf(values);
}

void TDataSet::SetFieldValues(const QString& names, const Variant& value)
{
    const std::vector<TField*> fields = GetFieldList(names);
    // For a single field the value is passed on whole, so an array can go into a byte field
    // instead of being spread over several fields.
    if (fields.size() == 1) {
        fields.front()->SetAsVariant(value);
        return;
    }
    const std::vector<Variant> values = KeyValuesOf(value, fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetAsVariant(values[i]);
}

void TDataSet::SetFields(const std::vector<Variant>& values)
{
    if (state_ != dsEdit && state_ != dsInsert)
        NotEditing();
    // Values go by the present order of the fields and not by column, so SetIndex changes where
    // they land. Fewer values leave the remaining fields as they are, and one too many raises in
    // Fields.
    for (std::size_t i = 0; i < values.size(); ++i)
        Fields(static_cast<int>(i)).SetAsVariant(values[i]);
}

namespace {

// A new record started by start, given the values and posted; a value or a
// post that fails drops the record.
void PostNewRecord(TDataSet& dataSet, void (TDataSet::*start)(), const std::vector<Variant>& values)
{
    (dataSet.*start)();
    try {
        dataSet.SetFields(values);
        dataSet.Post();
    } catch (...) {
        // The state is tested because the failure may come after the record went in, from an
        // AfterPost handler for example; then there is nothing left to cancel.
        if (dataSet.State() == dsInsert)
            dataSet.Cancel();
        throw;
    }
}

} // namespace

void TDataSet::AppendRecord(const std::vector<Variant>& values)
{
    PostNewRecord(*this, &TDataSet::Append, values);
}

void TDataSet::InsertRecord(const std::vector<Variant>& values)
{
    PostNewRecord(*this, &TDataSet::Insert, values);
}

namespace {

// The place, and a tag over it keyed by the dataset's secret, so that
// bytes made up to look like a bookmark are none.
struct TBookmarkData {
    quint64 dataSet;
    // The number of the opening in which the bookmark was taken; after a reopening it no longer
    // fits.
    quint64 opening;
    // The value of layout_ at that time. It goes up whenever records shift, since the index would
    // then name another record.
    quint32 layout;
    qint32 index;
    quint64 tag;
};
static_assert(sizeof(TBookmarkData) == kBookmarkSize);

// Hashes the bytes in front of the tag. This needs a struct without padding, as padding bytes
// could differ between two bookmarks with equal members.
quint64 BookmarkTag(const TBookmarkData& data, quint64 secret)
{
    return qHashBits(&data, offsetof(TBookmarkData, tag), size_t(secret));
}

} // namespace

TBookmark TDataSet::GetBookmark() const
{
    // The empty bookmark given here fails the size check in BookmarkIndex and so is not valid.
    if (state_ != dsBrowse || records_.empty())
        return {};
    TBookmarkData data{Handle(), openCount_, layout_, current_, 0};
    data.tag = BookmarkTag(data, secret_);
    return TBookmark(reinterpret_cast<const char*>(&data), sizeof data);
}

namespace {

// The record index of a bookmark of that dataset, opening and layout, or -1.
} // namespace

int TDataSet::BookmarkIndex(const TBookmark& bookmark) const
{
    if (bookmark.size() != kBookmarkSize)
        return -1;
    TBookmarkData data{};
    // Copied out, since the bytes of a QByteArray need not be aligned for the struct.
    std::memcpy(&data, bookmark.constData(), sizeof data);
    // The index is still checked against the count, because deleting the last record leaves
    // layout_ unchanged, and a bookmark to that record would otherwise pass.
    if (data.tag != BookmarkTag(data, secret_) || data.dataSet != Handle() || data.opening != openCount_
        || data.layout != layout_ || data.index < 0 || data.index >= RecordCount())
        return -1;
    return data.index;
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    return Active() && BookmarkIndex(bookmark) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckCursorFree("GotoBookmark");
    CheckBrowseMode();
    // Checked after the pending edit has ended: posting a record in front of others raises layout_
    // and makes the bookmark invalid.
    if (!BookmarkValid(bookmark))
        throw EDatabaseError(QStringLiteral("Record not found"));
    Reposition(BookmarkIndex(bookmark));
}

// Two valid bookmarks compare by record position. If one of them is not valid, an empty one comes
// before one that is not empty, two empty ones are equal, and otherwise the bytes decide, which
// says nothing about positions.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    const int x = BookmarkIndex(a);
    const int y = BookmarkIndex(b);
    if (x >= 0 && y >= 0)
        return x < y ? -1 : (x > y ? 1 : 0);
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

void TDataSet::StartRecord(bool insert)
{
    CheckActive();
    CheckCursorFree(insert ? "Insert" : "Append");
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    // BeforeInsert may have closed the dataset or started a record of its own, and then no further
    // one is started.
    if (state_ != dsBrowse)
        return;
    // Each field of the new record starts as null.
    editBuffer_.assign(fields_.size(), TFieldValue());
    // In an empty dataset there is no current record to go before, so Insert works like Append.
    insertAtCurrent_ = insert && !records_.empty();
    // Has to be set before OnNewRecord, because the fields take the handler's default values only
    // in this state.
    state_ = dsInsert;
    modified_ = false;
    if (OnNewRecord)
        OnNewRecord(*this);
    if (AfterInsert)
        AfterInsert(*this);
    StateChanged();
}

void TDataSet::Append()
{
    StartRecord(false);
}

void TDataSet::Insert()
{
    StartRecord(true);
}

void TDataSet::Edit()
{
    CheckActive();
    CheckCursorFree("Edit");
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    // There is no record to edit, so a new one is started; the edit events do not run, the insert
    // events do.
    if (records_.empty()) {
        Append();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    if (state_ != dsBrowse || records_.empty())
        return;
    WithErrorHandler(OnEditError, [] {});
    // A copy: records_ keeps the old values until Post, and both OldValue and InternalUpdate read
    // them from there.
    editBuffer_ = records_[static_cast<std::size_t>(current_)];
    state_ = dsEdit;
    modified_ = false;
    if (AfterEdit)
        AfterEdit(*this);
    StateChanged();
}

// Repeats step until it succeeds or the handler gives up. daFail, the preset action, passes the
// error on, daAbort turns it into EAbort, and daRetry goes round again. Without a handler the
// error passes straight on, and exceptions other than EDatabaseError do not reach the handler.
void TDataSet::WithErrorHandler(const TDataSetErrorEvent& handler, const std::function<void()>& step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (EDatabaseError& error) {
            if (!handler)
                throw;
            TDataAction action = daFail;
            {
                // The block ends before the action is looked at, so the count is back down when
                // the step is tried again.
                ++inRecordEvent_;
                const TScopeExit done([&] { --inRecordEvent_; });
                handler(*this, error, action);
            }
            if (action == daFail)
                throw;
            if (action == daAbort)
                throw EAbort(QStringLiteral("Operation aborted"));
        }
    }
}

void TDataSet::Post()
{
    if (state_ != dsInsert && state_ != dsEdit)
        NotEditing();
    CheckCursorFree("Post");
    if (BeforePost)
        BeforePost(*this);
    // BeforePost may have cancelled the edit or posted it itself; then there is no buffer left to
    // store.
    if (state_ != dsInsert && state_ != dsEdit)
        return;
    // The hook runs before anything in memory changes, so after a failure the dataset is still in
    // edit or insert state with the values entered, and they can be corrected or cancelled.
    WithErrorHandler(OnPostError, [&] {
        if (state_ == dsInsert)
            InternalPost(editBuffer_);
        else
            InternalUpdate(records_[static_cast<std::size_t>(current_)], editBuffer_);
    });
    if (state_ == dsInsert) {
        const int at = insertAtCurrent_ ? current_ : RecordCount();
        // The full set gets the record at its end, while the map gets it at the shown place. With
        // {0, 2} shown out of 4 records, an insert at 0 gives {4, 0, 2}. The record is not tested
        // against the filter here.
        if (filterApplied_) {
            fetched_.push_back(editBuffer_);
            fetchedOf_.insert(fetchedOf_.begin() + at, fetched_.size() - 1);
        }
        // Empties the buffer by moving it, so the copy for fetched_ has to be made before.
        records_.insert(records_.begin() + at, std::move(editBuffer_));
        // Only a record put in front of others shifts them; one added at the end leaves earlier
        // bookmarks valid.
        if (at + 1 < RecordCount())
            ++layout_;
        current_ = at;
    } else {
        // The map leads from the shown place to the full set, so lifting the filter later shows
        // the edited values.
        if (filterApplied_)
            fetched_[fetchedOf_[static_cast<std::size_t>(current_)]] = editBuffer_;
        records_[static_cast<std::size_t>(current_)] = std::move(editBuffer_);
    }
    editBuffer_.clear();
    state_ = dsBrowse;
    modified_ = false;
    bof_ = false;
    eof_ = false;
    if (AfterPost)
        AfterPost(*this);
    StateChanged();
}

// Does nothing without a pending edit, where Post would raise. Dropping the buffer is enough:
// records_ has not been touched, and starting a new record did not move current_.
void TDataSet::Cancel()
{
    if (state_ != dsInsert && state_ != dsEdit)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    if (state_ != dsInsert && state_ != dsEdit)
        return;
    editBuffer_.clear();
    state_ = dsBrowse;
    modified_ = false;
    if (AfterCancel)
        AfterCancel(*this);
    StateChanged();
}

void TDataSet::Delete()
{
    CheckActive();
    CheckCursorFree("Delete");
    // A record not yet posted exists only in the buffer, so cancelling removes it; the delete
    // events and InternalDelete do not run.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (records_.empty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (state_ == dsEdit)
        Cancel();
    if (BeforeDelete)
        BeforeDelete(*this);
    // BeforeDelete may have changed the state or removed the last record, so both are tested again
    // before records_ is read.
    if (state_ != dsBrowse || records_.empty())
        return;
    WithErrorHandler(OnDeleteError, [&] { InternalDelete(records_[static_cast<std::size_t>(current_)]); });
    const auto at = static_cast<std::size_t>(current_);
    if (filterApplied_) {
        // Removes the record from the full set and closes the gap in the map: with {0, 2, 5},
        // deleting the second shown record erases place 2, leaves {0, 5} and lowers it to {0, 4}.
        const std::size_t gone = fetchedOf_[at];
        fetched_.erase(fetched_.begin() + static_cast<std::ptrdiff_t>(gone));
        fetchedOf_.erase(fetchedOf_.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::size_t& place : fetchedOf_)
            if (place > gone)
                --place;
    }
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(at));
    // True when records behind the deleted one moved up; deleting the last one shifts nothing.
    if (at < records_.size())
        ++layout_;
    // The record behind slides into the cursor's place. After deleting the last one the cursor
    // steps back to the new last record, and it stays at 0 when none is left.
    current_ = std::min(current_, std::max(RecordCount() - 1, 0));
    eof_ = records_.empty();
    bof_ = records_.empty();
    if (AfterDelete)
        AfterDelete(*this);
    Scrolled();
    StateChanged();
}

void TDataSet::ClearFields()
{
    if (state_ != dsEdit && state_ != dsInsert)
        NotEditing();
    // Writes the buffer directly and not through Store, so OnValidate and OnChange do not run, and
    // data sources are told once for the whole record.
    for (TFieldValue& value : editBuffer_)
        value = TFieldValue();
    modified_ = true;
    DataChanged(nullptr);
}

// Calls nest with those that disable the controls. Only the one that brings the count to 0 tells
// the data sources, once, and a surplus call is ignored instead of taking the count below 0.
void TDataSet::EnableControls()
{
    if (controlsDisabled_ == 0)
        return;
    if (--controlsDisabled_ == 0)
        DataChanged(nullptr);
}

// The caller owns the stream. For bmRead it is a copy, which later changes of the field do not
// reach. For bmWrite it starts empty, otherwise with the present bytes. The field changes with the
// first write or resize, so opening a bmWrite stream alone keeps the old value.
std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode)
{
    if (field.dataSet_ != this)
        throw EDatabaseError(QStringLiteral("Field '%1' is not a field of dataset '%2'").arg(field.FieldName(), Name()));
    if (mode == bmRead)
        return std::make_unique<TMemoryStream>(field.AsBytes());
    if (state_ != dsEdit && state_ != dsInsert)
        NotEditing();
    return std::make_unique<TBlobWriteStream>(field, mode == bmWrite ? QByteArray() : field.AsBytes());
}

// Returns a reference into the buffer or the records, which holds only until these change, so a
// caller that stores or moves in between has to copy the value first.
const TFieldValue& TDataSet::CurrentValue(int index) const
{
    // Gives the function something to refer to when the dataset is closed or has no records.
    static const TFieldValue null;
    const auto column = static_cast<std::size_t>(index);
    switch (state_) {
    case dsEdit:
    case dsInsert: return editBuffer_[column];
    case dsFilter: return (*filterRecord_)[column];
    case dsInactive: return null;
    default: return records_.empty() ? null : records_[static_cast<std::size_t>(current_)][column];
    }
}

void TDataSet::DataChanged(TField* field)
{
    if (controlsDisabled_ > 0 || dataSources_.empty())
        return;
    // Walks over a copy, because a handler may link or free data sources and so change the list. A
    // source freed on the way no longer resolves from its handle and is skipped.
    const std::vector<quint64> sources = dataSources_;
    for (const quint64 handle : sources)
        if (auto* source = dynamic_cast<TDataSource*>(ObjectFromHandle(handle)))
            source->Changed(field);
}

void TDataSet::StateChanged()
{
    if (controlsDisabled_ > 0 || dataSources_.empty())
        return;
    const std::vector<quint64> sources = dataSources_;
    for (const quint64 handle : sources)
        if (auto* source = dynamic_cast<TDataSource*>(ObjectFromHandle(handle)))
            source->StateChanged();
}

void TDataSet::RemoveDataSource(const TDataSource* source)
{
    std::erase(dataSources_, HandleOf(source));
}

const TClassInfo& TDataSource::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TDataSource>(
        QStringLiteral("TDataSource"), TComponent::StaticClassInfo(),
        {DataEventProperty<TDataSource, &TDataSource::OnDataChange>("OnDataChange", TypeInfoTDataChangeEvent()),
         DataEventProperty<TDataSource, &TDataSource::OnStateChange>("OnStateChange", TypeInfoTNotifyEvent())});
    return info;
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    // Notification clears dataSet_ when the dataset goes first, so the pointer is null here in
    // that case.
    if (dataSet_ != nullptr)
        dataSet_->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* value)
{
    if (dataSet_ == value)
        return;
    if (dataSet_ != nullptr) {
        // Two links tie a source to a dataset, and both are undone before the pointer changes: the
        // free notification and the handle in the dataset's list, through which changes are
        // reported.
        dataSet_->RemoveFreeNotification(this);
        dataSet_->RemoveDataSource(this);
    }
    dataSet_ = value;
    if (value != nullptr) {
        value->FreeNotification(this);
        value->dataSources_.push_back(Handle());
    }
    StateChanged();
}

TDataSetState TDataSource::State() const
{
    // A disabled source reports dsInactive even when its dataset is open.
    return enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive;
}

void TDataSource::Edit()
{
    // A state of dsBrowse also proves that dataSet_ is set, so it is used without a test of its
    // own. A disabled source, being inactive, does not start an edit.
    if (autoEdit_ && State() == dsBrowse)
        dataSet_->Edit();
}

// Goes from this source's dataset to the dataset of its master source, and so on upwards. The
// source's own dataset counts as linked, and null is not found.
bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const
{
    // Master links may form a ring; no chain is longer than the datasets alive.
    const TDataSet* d = dataSet_;
    // The step limit ends the walk in a ring that does not contain the dataset asked for; the
    // answer is then false.
    for (int steps = 0; d != nullptr && steps < 1024; ++steps) {
        if (d == dataSet)
            return true;
        const TDataSource* master = d->MasterSource();
        d = master != nullptr ? master->DataSet() : nullptr;
    }
    return false;
}

void TDataSource::Changed(TField* field)
{
    if (enabled_ && OnDataChange)
        OnDataChange(this, field);
}

void TDataSource::StateChanged()
{
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Only the pointer is dropped; the dataset being removed needs no entry taken out of its list.
    if (operation == TOperation::opRemove && component == dataSet_)
        dataSet_ = nullptr;
}

// Derives a field definition from a column's declared type, whatever its letter case. The words
// are searched for anywhere in it and the first match wins, so the order of the tests matters:
// "datetime" gives ftDateTime, "bigint" ftLargeint, and "varchar(40)" matches none and becomes
// ftString.
TFieldDef FieldDefFromDeclaration(const QString& name, const QString& declaration)
{
    const QString decl = declaration.trimmed().toUpper();
    TFieldDef def;
    def.Name = name;
    if (decl.contains(QLatin1String("BLOB")))
        def.DataType = ftBlob;
    else if (decl.contains(QLatin1String("BOOL")))
        def.DataType = ftBoolean;
    else if (decl.contains(QLatin1String("DATE")) || decl.contains(QLatin1String("TIME")))
        def.DataType = ftDateTime;
    else if (decl.contains(QLatin1String("INT")))
        def.DataType = ftLargeint;
    else if (decl.contains(QLatin1String("REAL")) || decl.contains(QLatin1String("FLOA"))
             || decl.contains(QLatin1String("DOUB")) || decl.contains(QLatin1String("NUMERIC"))
             || decl.contains(QLatin1String("DECIMAL")))
        def.DataType = ftFloat;
    else if (decl.contains(QLatin1String("MONEY")) || decl.contains(QLatin1String("CURRENCY")))
        def.DataType = ftCurrency;
    else if (decl.startsWith(QLatin1String("NVARCHAR")) || decl.startsWith(QLatin1String("NCHAR"))
             || decl.startsWith(QLatin1String("NTEXT")))
        def.DataType = ftWideString;
    else
        def.DataType = ftString;
    // A size is read for strings only, and only from a single number in brackets: "nvarchar(20)"
    // gives 20. Nine digits at most are accepted, which fit in an int.
    if (def.DataType == ftString || def.DataType == ftWideString) {
        static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d{1,9})\\s*\\)"));
        const auto m = size.match(decl);
        if (m.hasMatch())
            def.Size = m.captured(1).toInt();
    }
    return def;
}

} // namespace platform
