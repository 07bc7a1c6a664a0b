/*
 * Makes the field object that fits a column's type and gives the kinds of field their own range
 * checks, display text and blob loading. NewField and FieldClassOf both ask FieldClassFor, so the
 * object made and the class reported for a type cannot disagree. The Store overrides check or flag
 * a value around TField::Store, and the DisplayValue overrides format it, falling back to the
 * parent class when no format is set or the field is null.
 */
#include "platform/data/field_classes.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/streams.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

// The description is built on the first call and kept in a function-local static. Its initialiser
// calls the parent's StaticClassInfo, so a parent exists before its child whatever the order of
// the lines below.
#define KELVORA_FIELD_CLASS(Class, Parent)                                                                             \
    const TClassInfo& Class::StaticClassInfo()                                                                         \
    {                                                                                                                  \
        static const TClassInfo info =                                                                                 \
            TClassInfo::Component<Class>(QStringLiteral(#Class), Parent::StaticClassInfo(), {});                      \
        return info;                                                                                                   \
    }

KELVORA_FIELD_CLASS(TStringField, TField)
KELVORA_FIELD_CLASS(TWideStringField, TField)
KELVORA_FIELD_CLASS(TNumericField, TField)
KELVORA_FIELD_CLASS(TIntegerField, TNumericField)
KELVORA_FIELD_CLASS(TSmallintField, TIntegerField)
KELVORA_FIELD_CLASS(TWordField, TIntegerField)
KELVORA_FIELD_CLASS(TAutoIncField, TIntegerField)
KELVORA_FIELD_CLASS(TLargeintField, TNumericField)
KELVORA_FIELD_CLASS(TFloatField, TNumericField)
KELVORA_FIELD_CLASS(TCurrencyField, TFloatField)
KELVORA_FIELD_CLASS(TBCDField, TNumericField)
KELVORA_FIELD_CLASS(TBooleanField, TField)
KELVORA_FIELD_CLASS(TDateTimeField, TField)
KELVORA_FIELD_CLASS(TDateField, TDateTimeField)
KELVORA_FIELD_CLASS(TTimeField, TDateTimeField)
KELVORA_FIELD_CLASS(TBinaryField, TField)
KELVORA_FIELD_CLASS(TBytesField, TBinaryField)
KELVORA_FIELD_CLASS(TVarBytesField, TBytesField)
KELVORA_FIELD_CLASS(TBlobField, TField)
KELVORA_FIELD_CLASS(TMemoField, TBlobField)
KELVORA_FIELD_CLASS(TGraphicField, TBlobField)

#undef KELVORA_FIELD_CLASS

namespace {

// Takes its numbers as text so that the integer and float checks can share it. The four-argument
// arg fills the marks in one pass, so a percent mark in a field name is not replaced again.
[[noreturn]] void OutOfRange(const QString& value, const TField& field, const QString& min, const QString& max)
{
    throw ERangeError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                          .arg(value, field.FieldName(), min, max));
}

bool IsNumberSign(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

} // namespace

QString TStringField::Value8() const
{
    // The conversion works on a copy: the stored text keeps characters the code page lacks, while
    // SetValue8 loses them before storing.
    return AnsiToUnicode(UnicodeToAnsi(AsString()));
}

void TStringField::SetValue8(const QString& value)
{
    SetAsString(AnsiToUnicode(UnicodeToAnsi(value)));
}

bool TNumericField::IsValidChar(QChar c) const
{
    return c.isDigit() || IsNumberSign(c) || c == FormatSettings().DecimalSeparator || c == QLatin1Char('E')
        || c == QLatin1Char('e');
}

QString TNumericField::DisplayValue() const
{
    if (displayFormat_.isEmpty() || IsNull())
        return TField::DisplayValue();
    return FormatFloat(displayFormat_, AsFloat());
}

bool TIntegerField::IsValidChar(QChar c) const
{
    // Drops the decimal separator and exponent the parent allows; TLargeintField derives from
    // TNumericField directly and so still takes them.
    return c.isDigit() || IsNumberSign(c);
}

void TIntegerField::Store(TFieldValue value)
{
    // The range counts as set once either end is not 0: with a maximum of 10 alone, the minimum
    // stays 0 and -1 is refused. The comparison is in 64 bits, so 5000000000 is not cut down to an
    // int first. A value that holds no qint64 skips the check, and a refused one does not reach
    // TField::Store.
    if (const auto* i = std::get_if<qint64>(&value); i != nullptr && (minValue_ != 0 || maxValue_ != 0)
                                                     && (*i < minValue_ || *i > maxValue_))
        OutOfRange(QString::number(*i), *this, QString::number(minValue_), QString::number(maxValue_));
    TField::Store(std::move(value));
}

void TFloatField::Store(TFieldValue value)
{
    if (const auto* d = std::get_if<double>(&value); d != nullptr && (minValue_ != 0 || maxValue_ != 0)
                                                    && (*d < minValue_ || *d > maxValue_))
        OutOfRange(FloatToStr(*d), *this, FloatToStr(minValue_), FloatToStr(maxValue_));
    TField::Store(std::move(value));
}

QString TFloatField::DisplayValue() const
{
    // A display format wins over the currency form, and the parent handles both that format and a
    // null value.
    if (!currency_ || !DisplayFormat().isEmpty() || IsNull())
        return TNumericField::DisplayValue();
    return FloatToStrF(AsFloat(), TFloatFormat::ffCurrency, precision_, FormatSettings().CurrencyDecimals);
}

TCurrencyField::TCurrencyField(TDataSet& dataSet, int index, TFieldDef def) : TFloatField(dataSet, index, std::move(def))
{
    SetCurrency(true);
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner)
{
    SetFieldType(ftCurrency);
    SetCurrency(true);
}

QString TBooleanField::DisplayValue() const
{
    // With Yes;No the split is 3: true takes the 3 characters before it and false those from 4 on.
    // A single text without a semicolon is shown for true, and false shows nothing.
    const qsizetype split = displayValues_.indexOf(QLatin1Char(';'));
    if (displayValues_.isEmpty() || IsNull())
        return TField::DisplayValue();
    if (AsBoolean())
        return split < 0 ? displayValues_ : displayValues_.left(split);
    return split < 0 ? QString() : displayValues_.mid(split + 1);
}

QString TDateTimeField::DisplayValue() const
{
    if (displayFormat_.isEmpty() || IsNull())
        return TField::DisplayValue();
    return FormatDateTime(displayFormat_, AsDateTime());
}

void TBlobField::LoadFromStream(TStream& stream)
{
    // Rewinds first, so the whole stream is loaded wherever the caller left its position.
    stream.SetPosition(0);
    SetAsBytes(stream.ReadAll());
}

void TBlobField::LoadFromFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    // Refuses by the size on disk before the file is opened. A missing file skips this test and
    // goes on to the open below.
    if (info.exists() && info.size() > MaxBlobFileBytes)
        RaiseFileOpenError(fileName, QStringLiteral("大于二进制字段可容纳的 %1 字节").arg(MaxBlobFileBytes));
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    // Asked again of the open file, since it may have been replaced or have grown after the first
    // check.
    if (file.Size() > MaxBlobFileBytes)
        RaiseFileOpenError(fileName, QStringLiteral("大于二进制字段可容纳的 %1 字节").arg(MaxBlobFileBytes));
    SetAsBytes(file.ReadAll());
}

void TBlobField::SaveToFile(const QString& fileName) const
{
    SaveFileAtomically(fileName, [&](TStream& stream) { SaveToStream(stream); });
}

void TBlobField::Store(TFieldValue value)
{
    TField::Store(std::move(value));
    // Set after the base call, so a store that throws leaves the flag as it was. Storing an equal
    // value sets it too.
    modified_ = true;
}

namespace {

using TMakeField = std::unique_ptr<TField> (*)(TDataSet&, int, const TFieldDef&);

struct TFieldClass {
    const TClassInfo& (*info)();
    TMakeField make;
};

template <class C>
TFieldClass ClassOf()
{
    return {&C::StaticClassInfo, [](TDataSet& dataSet, int index, const TFieldDef& def) -> std::unique_ptr<TField> {
                return std::make_unique<C>(dataSet, index, def);
            }};
}

// Several types can share one class, such as ftBCD and ftFMTBcd. A type without a case gets a
// plain TField, so a new type with its own class needs a line here.
TFieldClass FieldClassFor(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar: return ClassOf<TStringField>();
    case ftWideString:
    case ftFixedWideChar: return ClassOf<TWideStringField>();
    case ftSmallint: return ClassOf<TSmallintField>();
    case ftInteger: return ClassOf<TIntegerField>();
    case ftWord: return ClassOf<TWordField>();
    case ftAutoInc: return ClassOf<TAutoIncField>();
    case ftLargeint: return ClassOf<TLargeintField>();
    case ftFloat: return ClassOf<TFloatField>();
    case ftCurrency: return ClassOf<TCurrencyField>();
    case ftBCD:
    case ftFMTBcd: return ClassOf<TBCDField>();
    case ftBoolean: return ClassOf<TBooleanField>();
    case ftDate: return ClassOf<TDateField>();
    case ftTime: return ClassOf<TTimeField>();
    case ftDateTime:
    case ftTimeStamp: return ClassOf<TDateTimeField>();
    case ftBytes: return ClassOf<TBytesField>();
    case ftVarBytes: return ClassOf<TVarBytesField>();
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return ClassOf<TBlobField>();
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo: return ClassOf<TMemoField>();
    case ftGraphic: return ClassOf<TGraphicField>();
    default: return ClassOf<TField>();
    }
}

} // namespace

std::unique_ptr<TField> NewField(TDataSet& dataSet, int index, const TFieldDef& def)
{
    return FieldClassFor(def.DataType).make(dataSet, index, def);
}

const TClassInfo& FieldClassOf(TFieldType type)
{
    return FieldClassFor(type).info();
}

} // namespace platform
