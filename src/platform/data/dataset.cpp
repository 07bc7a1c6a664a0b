#include "platform/data/dataset.h"

#include "platform/data/dataset_filter.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/names.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>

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
    if (text.isEmpty())
        return false;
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

TField::TField(TDataSet& dataSet, int index, TFieldDef def) : dataSet_(dataSet), index_(index), def_(std::move(def)) {}

const TFieldValue& TField::Value() const
{
    return dataSet_.CurrentValue(index_);
}

bool TField::IsNull() const
{
    return std::holds_alternative<std::monostate>(Value());
}

QString TField::AsString() const
{
    const TFieldValue& v = Value();
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    if (const auto* i = std::get_if<qint64>(&v))
        return QString::number(*i);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    if (const auto* d = std::get_if<double>(&v))
        return IsDateKind(def_.DataType) ? DateText(def_.DataType, *d) : FloatToStr(*d);
    if (const auto* bytes = std::get_if<QByteArray>(&v))
        return QString::fromLatin1(*bytes);
    return {};
}

QString TField::DisplayText() const
{
    if (OnGetText) {
        QString text = AsString();
        OnGetText(const_cast<TField&>(*this), text, true);
        return text;
    }
    if (!IsBlob())
        return AsString();
    const QString kind = BlobKindName(def_.DataType);
    return QLatin1Char('(') + (IsNull() ? kind.toLower() : kind) + QLatin1Char(')');
}

QString TField::Text() const
{
    QString text = AsString();
    if (OnGetText)
        OnGetText(const_cast<TField&>(*this), text, false);
    return text;
}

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
    const TFieldValue& v = Value();
    if (std::holds_alternative<std::monostate>(v))
        return Variant::Null();
    if (const auto* i = std::get_if<qint64>(&v)) {
        if (def_.DataType != ftLargeint && *i >= std::numeric_limits<int>::min()
            && *i <= std::numeric_limits<int>::max())
            return Variant(static_cast<int>(*i));
        return Variant(*i);
    }
    if (const auto* b = std::get_if<bool>(&v))
        return Variant(*b);
    if (const auto* d = std::get_if<double>(&v)) {
        if (IsDateKind(def_.DataType))
            return Variant::FromDateTime(*d);
        if (def_.DataType == ftCurrency || def_.DataType == ftBCD)
            return Variant::FromCurrency(Round(*d * 10000));
        return Variant(*d);
    }
    if (const auto* s = std::get_if<QString>(&v))
        return Variant(*s);
    const QByteArray bytes = std::get<QByteArray>(v);
    Variant array = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1}, varByte);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        VarArrayPut(array, Variant::FromByte(static_cast<quint8>(bytes[i])), {static_cast<int>(i)});
    return array;
}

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
    if (text.isEmpty()) {
        Clear();
        return;
    }
    if (storage == TStorage::Integer) {
        qint64 value = 0;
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
        if (!TryStrToFloat(text, value) || !std::isfinite(value))
            RaiseConvertError(SInvalidFloat, text);
        Store(value);
        return;
    }
    }
}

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

void TField::Clear()
{
    Store(std::monostate());
}

void TField::Store(TFieldValue value)
{
    dataSet_.SetBufferValue(index_, std::move(value));
}

const TClassInfo& TDataSet::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TDataSet"), TComponent::StaticClassInfo(), {});
    return info;
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() = default;

void TDataSet::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == masterSource_)
        masterSource_ = nullptr;
}

void TDataSet::SetMasterSource(TDataSource* value)
{
    if (masterSource_ == value)
        return;
    if (masterSource_ != nullptr)
        masterSource_->RemoveFreeNotification(this);
    masterSource_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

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

void TDataSet::Open()
{
    if (Active())
        return;
    records_.clear();
    InternalOpen();
    bool filterCompiled = false;
    const TScopeExit undoOpen([&] {
        if (filterCompiled)
            return;
        InternalClose();
        records_.clear();
    });
    const std::unique_ptr<TDataSetFilter> filter = CompileFilter(filter_, filtered_, filterOptions_, fieldDefs_);
    filterCompiled = true;
    if (filter != nullptr)
        KeepMatching(*filter);
    fieldDefsUpdated_ = true;
    fields_.clear();
    for (std::size_t i = 0; i < fieldDefs_.size(); ++i)
        fields_.push_back(std::make_unique<TField>(*this, static_cast<int>(i), fieldDefs_[i]));
    state_ = dsBrowse;
    ++openCount_;
    First();
    if (AfterOpen)
        AfterOpen(*this);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    InternalClose();
    state_ = dsInactive;
    fields_.clear();
    records_.clear();
    fetched_.clear();
    filterApplied_ = false;
    insertBuffer_.clear();
    current_ = 0;
    eof_ = bof_ = true;
}

void TDataSet::InternalOpen() {}

std::unique_ptr<TDataSetFilter> TDataSet::CompileFilter(const QString& text, bool filtered, TFilterOptions options,
                                                        const std::vector<TFieldDef>& fields)
{
    if (!filtered || text.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<TDataSetFilter>(text, fields, options);
}

void TDataSet::KeepMatching(const TDataSetFilter& filter)
{
    fetched_ = std::move(records_);
    records_.clear();
    for (const auto& record : fetched_)
        if (filter.Matches(record))
            records_.push_back(record);
    filterApplied_ = true;
}

void TDataSet::ApplyFilter(const QString& text, bool filtered, TFilterOptions options)
{
    std::unique_ptr<TDataSetFilter> filter;
    if (Active())
        filter = CompileFilter(text, filtered, options, fieldDefs_);
    filter_ = text;
    filtered_ = filtered;
    filterOptions_ = options;
    if (!Active())
        return;
    if (state_ == dsInsert)
        Cancel();
    if (filterApplied_) {
        records_ = std::move(fetched_);
        fetched_.clear();
        filterApplied_ = false;
    }
    if (filter != nullptr)
        KeepMatching(*filter);
    First();
}

void TDataSet::InternalPost(const std::vector<TFieldValue>&) {}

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

void TDataSet::First()
{
    current_ = 0;
    bof_ = true;
    eof_ = records_.empty();
}

void TDataSet::Last()
{
    current_ = records_.empty() ? 0 : RecordCount() - 1;
    eof_ = true;
    bof_ = records_.empty();
}

void TDataSet::Next()
{
    if (state_ != dsBrowse)
        return;
    if (current_ + 1 < RecordCount()) {
        ++current_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void TDataSet::Prior()
{
    if (state_ != dsBrowse)
        return;
    if (current_ > 0) {
        --current_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

int TDataSet::MoveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !eof_) {
        const int before = current_;
        Next();
        if (current_ == before)
            break;
        ++moved;
        --distance;
    }
    while (distance < 0 && !bof_) {
        const int before = current_;
        Prior();
        if (current_ == before)
            break;
        --moved;
        ++distance;
    }
    return moved;
}

TBookmark TDataSet::GetBookmark() const
{
    if (state_ != dsBrowse || records_.empty())
        return {};
    const qint32 index = current_;
    return TBookmark(reinterpret_cast<const char*>(&index), sizeof index);
}

namespace {

int BookmarkIndex(const TBookmark& bookmark)
{
    if (bookmark.size() != sizeof(qint32))
        return -1;
    qint32 index = 0;
    std::memcpy(&index, bookmark.constData(), sizeof index);
    return index;
}

} // namespace

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    const int index = BookmarkIndex(bookmark);
    return Active() && index >= 0 && index < RecordCount();
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    if (!BookmarkValid(bookmark))
        throw EDatabaseError(QStringLiteral("Record not found"));
    current_ = BookmarkIndex(bookmark);
    eof_ = false;
    bof_ = false;
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    const int x = BookmarkIndex(a);
    const int y = BookmarkIndex(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void TDataSet::Append()
{
    if (state_ == dsInactive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (state_ == dsInsert)
        Post();
    insertBuffer_.assign(fields_.size(), TFieldValue());
    state_ = dsInsert;
}

void TDataSet::Post()
{
    if (state_ != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    InternalPost(insertBuffer_);
    if (filterApplied_)
        fetched_.push_back(insertBuffer_);
    records_.push_back(std::move(insertBuffer_));
    insertBuffer_.clear();
    state_ = dsBrowse;
    current_ = RecordCount() - 1;
    bof_ = false;
    eof_ = false;
}

void TDataSet::Cancel()
{
    if (state_ != dsInsert)
        return;
    insertBuffer_.clear();
    state_ = dsBrowse;
}

const TFieldValue& TDataSet::CurrentValue(int index) const
{
    static const TFieldValue null;
    if (state_ == dsInsert)
        return insertBuffer_[static_cast<std::size_t>(index)];
    if (records_.empty() || state_ == dsInactive)
        return null;
    return records_[static_cast<std::size_t>(current_)][static_cast<std::size_t>(index)];
}

void TDataSet::SetBufferValue(int index, TFieldValue value)
{
    if (state_ != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    insertBuffer_[static_cast<std::size_t>(index)] = std::move(value);
}

const TClassInfo& TDataSource::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TDataSource"), TComponent::StaticClassInfo(), {});
    return info;
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

void TDataSource::SetDataSet(TDataSet* value)
{
    if (dataSet_ == value)
        return;
    if (dataSet_ != nullptr)
        dataSet_->RemoveFreeNotification(this);
    dataSet_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == dataSet_)
        dataSet_ = nullptr;
}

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
    if (def.DataType == ftString || def.DataType == ftWideString) {
        static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d{1,9})\\s*\\)"));
        const auto m = size.match(decl);
        if (m.hasMatch())
            def.Size = m.captured(1).toInt();
    }
    return def;
}

} // namespace platform
