/*
 * Implements an in-memory record set with a cursor and typed fields over the current record.
 * Opening lets the derived class fill definitions and records, then builds one field per
 * definition, so a field's index is also its column. Fields hold no data: reads go through the
 * dataset to the insert buffer or the current record, and writes convert to the field's type and
 * land in the insert buffer, which is in use just during insert mode. Posting hands that buffer to
 * the derived class before the record joins the list, so a failed write leaves the new record
 * pending.
 */
#include "platform/dataset.h"

#include "platform/exceptions.h"
#include "platform/formatting.h"
#include "platform/messages.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// The noreturn mark lets the getters end in this call without a return value; they reach it when
// the stored kind of value has no reading as the asked type.
[[noreturn]] void CannotAccess(const TField& field, const char* as)
{
    throw EDatabaseError(QStringLiteral("Cannot access field '%1' as type %2")
                             .arg(field.FieldName(), QLatin1String(as)));
}

// The boolean field's texts: "True" and "False", and any leading part of
// them in any letter case, as the platform's boolean fields accept.
bool TryTextToBool(const QString& text, bool& value)
{
    static const QString trueText = QStringLiteral("True");
    static const QString falseText = QStringLiteral("False");
    // An empty text is a prefix of both words, so it has to be refused before the prefix tests;
    // otherwise it would read as False.
    if (text.isEmpty())
        return false;
    // The given text is the prefix, not the word: "f" and "FAL" give false, "tr" gives true, and
    // "yes" or "Truex" fail with value left as it was.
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

} // namespace

// Keeps its own copy of the definition, so changing FieldDefs while the dataset is open does not
// alter this field.
TField::TField(TDataSet& dataSet, int index, TFieldDef def)
    : dataSet_(dataSet), index_(index), def_(std::move(def))
{
}

const TFieldValue& TField::Value() const
{
    return dataSet_.CurrentValue(index_);
}

bool TField::IsNull() const
{
    return std::holds_alternative<std::monostate>(Value());
}

// The stored alternative picks the conversion; the declared type matters just for doubles, where a
// date-time field gives a date text instead of a number.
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
        return def_.DataType == ftDateTime ? DateTimeToStr(*d) : FloatToStr(*d);
    if (const auto* bytes = std::get_if<QByteArray>(&v))
        return QString::fromLatin1(*bytes);
    return {};
}

// Null counts as 0. Doubles round with halves to even, so 2.5 gives 2 and 3.5 gives 4, and one
// outside the 64-bit range raises EInvalidOp. Text has to parse as a whole, and bytes are refused.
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

// Null reads as false and a non-zero integer as true; a stored double is not tried and ends in the
// access error.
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

// Null reads as 0, which is also the date 1899-12-30, so callers that care must ask IsNull first.
// Integers are refused rather than taken as days.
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

// Text comes back as UTF-8, while numbers, booleans and dates go through their display text; null
// becomes an empty array by way of the empty string.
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
        if (*i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max())
            return Variant(static_cast<int>(*i));
        return Variant(*i);
    }
    if (const auto* b = std::get_if<bool>(&v))
        return Variant(*b);
    if (const auto* d = std::get_if<double>(&v)) {
        if (def_.DataType == ftDateTime)
            return Variant::FromDateTime(*d);
        // A Currency variant holds the amount times 10000 as an integer: 12.3456 becomes 123456.
        // Rounding absorbs the binary noise of the product, which a plain cast would cut off.
        if (def_.DataType == ftCurrency)
            return Variant::FromCurrency(Round(*d * 10000));
        return Variant(*d);
    }
    if (const auto* s = std::get_if<QString>(&v))
        return Variant(*s);
    const QByteArray bytes = std::get<QByteArray>(v);
    // The bounds are inclusive, so three bytes give 0 to 2 and an empty blob gives 0 to -1.
    Variant array = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1}, varByte);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        VarArrayPut(array, Variant::FromByte(static_cast<quint8>(bytes[i])), {static_cast<int>(i)});
    return array;
}

void TField::SetAsString(const QString& text)
{
    // Text and blob fields are served before the empty check below, so an empty text stays an
    // empty value there instead of turning into null.
    switch (def_.DataType) {
    case ftString:
    case ftUnknown:
        Store(text);
        return;
    case ftBlob:
        Store(text.toUtf8());
        return;
    default:
        break;
    }
    if (text.isEmpty()) {
        Clear();
        return;
    }
    switch (def_.DataType) {
    case ftInteger: {
        int value = 0;
        // Goes through the 32-bit parser, so text beyond the int range raises here even though
        // SetAsInteger stores 64-bit values.
        if (!TryStrToInt(text, value))
            RaiseConvertError(SInvalidInteger, text);
        Store(static_cast<qint64>(value));
        return;
    }
    case ftBoolean: {
        bool value = false;
        if (!TryTextToBool(text, value))
            RaiseConvertError(SInvalidBoolean, text);
        Store(value);
        return;
    }
    case ftFloat:
    case ftCurrency: {
        double value = 0;
        if (!TryStrToFloat(text, value) || !std::isfinite(value))
            RaiseConvertError(SInvalidFloat, text);
        Store(value);
        return;
    }
    case ftDateTime: {
        double value = 0;
        if (!TryStrToDateTime(text, value))
            RaiseConvertError(SInvalidDateTime, text);
        Store(value);
        return;
    }
    default:
        CannotAccess(*this, "String");
    }
}

// Currency and dates take the number as a double, and a boolean field keeps just zero or non-zero;
// unknown and blob fields are refused.
void TField::SetAsInteger(qint64 value)
{
    switch (def_.DataType) {
    case ftInteger: Store(value); return;
    case ftFloat:
    case ftCurrency:
    case ftDateTime: Store(static_cast<double>(value)); return;
    case ftBoolean: Store(value != 0); return;
    case ftString: Store(QString::number(value)); return;
    default: CannotAccess(*this, "Integer");
    }
}

void TField::SetAsFloat(double value)
{
    switch (def_.DataType) {
    case ftFloat:
    case ftCurrency:
    case ftDateTime: Store(value); return;
    // Halves go to the even neighbour, and a value outside the 64-bit range raises before the
    // buffer is touched.
    case ftInteger: Store(Round(value)); return;
    case ftString: Store(FloatToStr(value)); return;
    default: CannotAccess(*this, "Float");
    }
}

void TField::SetAsBoolean(bool value)
{
    switch (def_.DataType) {
    case ftBoolean: Store(value); return;
    case ftInteger: Store(static_cast<qint64>(value ? 1 : 0)); return;
    case ftString: Store(value ? QStringLiteral("True") : QStringLiteral("False")); return;
    default: CannotAccess(*this, "Boolean");
    }
}

void TField::SetAsDateTime(double value)
{
    switch (def_.DataType) {
    case ftDateTime:
    case ftFloat: Store(value); return;
    case ftString: Store(DateTimeToStr(value)); return;
    default: CannotAccess(*this, "DateTime");
    }
}

void TField::SetAsBytes(const QByteArray& value)
{
    switch (def_.DataType) {
    case ftBlob: Store(value); return;
    case ftString: Store(QString::fromUtf8(value)); return;
    default: CannotAccess(*this, "Bytes");
    }
}

void TField::Clear()
{
    Store(std::monostate());
}

// The setters' common way into the buffer. The insert-mode check sits behind it, so a text that
// cannot be converted raises its conversion error first.
void TField::Store(TFieldValue value)
{
    dataSet_.SetBufferValue(index_, std::move(value));
}

// Does not run InternalClose: the derived part is already gone here, so a derived class has to
// release its own resources in its own destructor.
TDataSet::~TDataSet() = default;

void TDataSet::Open()
{
    if (Active())
        return;
    records_.clear();
    // Has to come before the fields are built, since a derived class may replace the definitions
    // in it. The state is still inactive meanwhile, so an exception leaves the dataset closed and
    // the next Open starts from an empty record list.
    InternalOpen();
    fields_.clear();
    for (std::size_t i = 0; i < fieldDefs_.size(); ++i)
        fields_.push_back(std::make_unique<TField>(*this, static_cast<int>(i), fieldDefs_[i]));
    state_ = dsBrowse;
    First();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // Runs while the records and fields still exist, so an override can use them. A record being
    // appended is then dropped without posting.
    InternalClose();
    state_ = dsInactive;
    fields_.clear();
    records_.clear();
    insertBuffer_.clear();
    current_ = 0;
    eof_ = bof_ = true;
}

void TDataSet::InternalOpen() {}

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
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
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
    // An empty dataset has both flags set, so a loop that runs until Eof does not start.
    eof_ = records_.empty();
}

void TDataSet::Last()
{
    current_ = records_.empty() ? 0 : RecordCount() - 1;
    eof_ = true;
    bof_ = records_.empty();
}

// Moving past the last record keeps the cursor on it and sets Eof: with three records, the third
// Next after First leaves RecNo at 3.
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

void TDataSet::Append()
{
    if (state_ == dsInactive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // A second Append posts the pending record first, so an exception from that post leaves the
    // earlier record still in the buffer.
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
    records_.push_back(std::move(insertBuffer_));
    // A moved-from vector has no promised content, so it is emptied explicitly.
    insertBuffer_.clear();
    state_ = dsBrowse;
    current_ = RecordCount() - 1;
    bof_ = false;
    eof_ = false;
}

// Append did not move the cursor, so cancelling returns to the record that was current before it.
void TDataSet::Cancel()
{
    if (state_ != dsInsert)
        return;
    insertBuffer_.clear();
    state_ = dsBrowse;
}

// Returns a reference into the dataset's own storage, or to a shared null when there is no record,
// so it must not be kept past Close or Cancel.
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

TFieldDef FieldDefFromDeclaration(const QString& name, const QString& declaration)
{
    const QString decl = declaration.toUpper();
    TFieldDef def;
    def.Name = name;
    // Matching is by part of the text and the first hit wins: "BIGINT" is an integer, and a
    // declaration holding both TIME and INT is a date-time.
    if (decl.contains(QLatin1String("BLOB")))
        def.DataType = ftBlob;
    else if (decl.contains(QLatin1String("BOOL")))
        def.DataType = ftBoolean;
    else if (decl.contains(QLatin1String("DATE")) || decl.contains(QLatin1String("TIME")))
        def.DataType = ftDateTime;
    else if (decl.contains(QLatin1String("INT")))
        def.DataType = ftInteger;
    else if (decl.contains(QLatin1String("REAL")) || decl.contains(QLatin1String("FLOA")) ||
             decl.contains(QLatin1String("DOUB")) || decl.contains(QLatin1String("NUMERIC")) ||
             decl.contains(QLatin1String("DECIMAL")))
        def.DataType = ftFloat;
    else if (decl.contains(QLatin1String("MONEY")) || decl.contains(QLatin1String("CURRENCY")))
        def.DataType = ftCurrency;
    else
        def.DataType = ftString;
    if (def.DataType == ftString) {
        // Needs a single number in parentheses; nine digits at most keep the conversion inside
        // int. "NVARCHAR(50)" gives 50, while "(10,2)" does not match and leaves the size 0.
        static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d{1,9})\\s*\\)"));
        const auto m = size.match(decl);
        if (m.hasMatch())
            def.Size = m.captured(1).toInt();
    }
    return def;
}

} // namespace platform
