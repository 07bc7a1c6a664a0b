#pragma once

#include "platform/data/dataset.h"

#include <memory>

// The field classes: a dataset makes each field as the class of its
// definition's type (NewField), so that users and scripts reach the typed
// members of that kind. Each class only adds what its kind needs: ranges,
// display formats, the 8-bit string conversion, blob files and streams.
namespace platform {

class TStream;

// A field of 8-bit text: its Value goes through the ANSI code page, so a
// character outside it does not survive; AsString keeps the text as it is.
class TStringField : public TField {
public:
    KELVORA_CLASS(TStringField)
    using TField::TField;
    explicit TStringField(TComponent* owner) : TField(owner) { SetFieldType(ftString); }

    QString Value8() const;
    void SetValue8(const QString& value);
    bool Transliterate() const { return transliterate_; }
    void SetTransliterate(bool value) { transliterate_ = value; }

private:
    bool transliterate_ = true;
};

// A field of UTF-16 text (the sample tables' columns).
class TWideStringField : public TField {
public:
    KELVORA_CLASS(TWideStringField)
    using TField::TField;
    explicit TWideStringField(TComponent* owner) : TField(owner) { SetFieldType(ftWideString); }
};

class TNumericField : public TField {
public:
    KELVORA_CLASS(TNumericField)
    using TField::TField;

    // FormatFloat pictures of the shown and the edited text; empty: the
    // value's own text.
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& value) { displayFormat_ = value; }
    const QString& EditFormat() const { return editFormat_; }
    void SetEditFormat(const QString& value) { editFormat_ = value; }
    bool IsValidChar(QChar c) const override;

protected:
    QString DisplayValue() const override;

private:
    QString displayFormat_;
    QString editFormat_;
};

// Integers; a range other than 0..0 refuses values outside it with
// ERangeError "%d is not a valid value for field '%s'. The allowed range is
// %d to %d".
class TIntegerField : public TNumericField {
public:
    KELVORA_CLASS(TIntegerField)
    using TNumericField::TNumericField;
    explicit TIntegerField(TComponent* owner) : TNumericField(owner) { SetFieldType(ftInteger); }

    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value) { maxValue_ = value; }
    int MinValue() const { return minValue_; }
    void SetMinValue(int value) { minValue_ = value; }
    bool IsValidChar(QChar c) const override;

protected:
    void Store(TFieldValue value) override;

private:
    int maxValue_ = 0;
    int minValue_ = 0;
};

class TSmallintField : public TIntegerField {
public:
    KELVORA_CLASS(TSmallintField)
    using TIntegerField::TIntegerField;
    explicit TSmallintField(TComponent* owner) : TIntegerField(owner) { SetFieldType(ftSmallint); }
};

class TWordField : public TIntegerField {
public:
    KELVORA_CLASS(TWordField)
    using TIntegerField::TIntegerField;
    explicit TWordField(TComponent* owner) : TIntegerField(owner) { SetFieldType(ftWord); }
};

class TAutoIncField : public TIntegerField {
public:
    KELVORA_CLASS(TAutoIncField)
    using TIntegerField::TIntegerField;
    explicit TAutoIncField(TComponent* owner) : TIntegerField(owner) { SetFieldType(ftAutoInc); }
};

// 64-bit integers: no 32-bit Value of their own.
class TLargeintField : public TNumericField {
public:
    KELVORA_CLASS(TLargeintField)
    using TNumericField::TNumericField;
    explicit TLargeintField(TComponent* owner) : TNumericField(owner) { SetFieldType(ftLargeint); }
};

// Floats; a range other than 0..0 refuses values outside it.
class TFloatField : public TNumericField {
public:
    KELVORA_CLASS(TFloatField)
    using TNumericField::TNumericField;
    explicit TFloatField(TComponent* owner) : TNumericField(owner) { SetFieldType(ftFloat); }

    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value) { maxValue_ = value; }
    double MinValue() const { return minValue_; }
    void SetMinValue(double value) { minValue_ = value; }
    // Shows the value as money when no display format is set.
    bool Currency() const { return currency_; }
    void SetCurrency(bool value) { currency_ = value; }
    int Precision() const { return precision_; }
    void SetPrecision(int value) { precision_ = value; }

protected:
    void Store(TFieldValue value) override;
    QString DisplayValue() const override;

private:
    double maxValue_ = 0;
    double minValue_ = 0;
    bool currency_ = false;
    int precision_ = 15;
};

class TCurrencyField : public TFloatField {
public:
    KELVORA_CLASS(TCurrencyField)
    TCurrencyField(TDataSet& dataSet, int index, TFieldDef def);
    explicit TCurrencyField(TComponent* owner);
};

// Fixed-point numbers with four decimals; their values are currencies.
class TBCDField : public TNumericField {
public:
    KELVORA_CLASS(TBCDField)
    using TNumericField::TNumericField;
    explicit TBCDField(TComponent* owner) : TNumericField(owner) { SetFieldType(ftBCD); }

    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value) { maxValue_ = value; }
    double MinValue() const { return minValue_; }
    void SetMinValue(double value) { minValue_ = value; }
    bool Currency() const { return currency_; }
    void SetCurrency(bool value) { currency_ = value; }

private:
    double maxValue_ = 0;
    double minValue_ = 0;
    bool currency_ = false;
};

// Booleans shown as the two texts of DisplayValues ("Yes;No").
class TBooleanField : public TField {
public:
    KELVORA_CLASS(TBooleanField)
    using TField::TField;
    explicit TBooleanField(TComponent* owner) : TField(owner) { SetFieldType(ftBoolean); }

    const QString& DisplayValues() const { return displayValues_; }
    void SetDisplayValues(const QString& value) { displayValues_ = value; }

protected:
    QString DisplayValue() const override;

private:
    QString displayValues_;
};

// Dates and times shown with a FormatDateTime picture when one is set.
class TDateTimeField : public TField {
public:
    KELVORA_CLASS(TDateTimeField)
    using TField::TField;
    explicit TDateTimeField(TComponent* owner) : TField(owner) { SetFieldType(ftDateTime); }

    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& value) { displayFormat_ = value; }

protected:
    QString DisplayValue() const override;

private:
    QString displayFormat_;
};

class TDateField : public TDateTimeField {
public:
    KELVORA_CLASS(TDateField)
    using TDateTimeField::TDateTimeField;
    explicit TDateField(TComponent* owner) : TDateTimeField(owner) { SetFieldType(ftDate); }
};

class TTimeField : public TDateTimeField {
public:
    KELVORA_CLASS(TTimeField)
    using TDateTimeField::TDateTimeField;
    explicit TTimeField(TComponent* owner) : TDateTimeField(owner) { SetFieldType(ftTime); }
};

class TBinaryField : public TField {
public:
    KELVORA_CLASS(TBinaryField)
    using TField::TField;
    explicit TBinaryField(TComponent* owner) : TField(owner) { SetFieldType(ftBytes); }
};

class TBytesField : public TBinaryField {
public:
    KELVORA_CLASS(TBytesField)
    using TBinaryField::TBinaryField;
    explicit TBytesField(TComponent* owner) : TBinaryField(owner) { SetFieldType(ftBytes); }
};

class TVarBytesField : public TBytesField {
public:
    KELVORA_CLASS(TVarBytesField)
    using TBytesField::TBytesField;
    explicit TVarBytesField(TComponent* owner) : TBytesField(owner) { SetFieldType(ftVarBytes); }
};

// Blobs read and written whole, from streams and files. A file above
// MaxBlobFileBytes is refused before it is read; saving replaces the file
// only once it is written whole.
class TBlobField : public TField {
public:
    KELVORA_CLASS(TBlobField)
    using TField::TField;
    explicit TBlobField(TComponent* owner) : TField(owner) { SetFieldType(ftBlob); }

    int BlobSize() const { return int(AsBytes().size()); }
    TFieldType BlobType() const { return DataType(); }
    void SetBlobType(TFieldType value) { SetFieldType(value); }
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }
    bool Transliterate() const { return transliterate_; }
    void SetTransliterate(bool value) { transliterate_ = value; }
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

protected:
    void Store(TFieldValue value) override;

private:
    bool modified_ = false;
    bool transliterate_ = false;
};

class TMemoField : public TBlobField {
public:
    KELVORA_CLASS(TMemoField)
    using TBlobField::TBlobField;
    explicit TMemoField(TComponent* owner) : TBlobField(owner) { SetFieldType(ftMemo); }
};

class TGraphicField : public TBlobField {
public:
    KELVORA_CLASS(TGraphicField)
    using TBlobField::TBlobField;
    explicit TGraphicField(TComponent* owner) : TBlobField(owner) { SetFieldType(ftGraphic); }
};

// The field of a definition, as the class of its type.
std::unique_ptr<TField> NewField(TDataSet& dataSet, int index, const TFieldDef& def);
// The class NewField makes for a type.
const TClassInfo& FieldClassOf(TFieldType type);

} // namespace platform
