#pragma once

#include "platform/object.h"
#include "platform/variant.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

// The dataset layer: field definitions, typed fields, records and a cursor.
// A TDataSet on its own keeps its records in memory; a query (sqlite_query.h)
// fills it from a database and writes appended records back. Report engines
// read the fields of the current record as text or as typed values.
namespace platform {

enum TFieldType { ftUnknown, ftString, ftInteger, ftBoolean, ftFloat, ftCurrency, ftDateTime, ftBlob };

enum TDataSetState { dsInactive, dsBrowse, dsInsert };

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0; // characters of a string field; 0 for the other types
};

// A stored field value: null, an integer, a float (also currency and
// date-time, as days since 1899-12-30), a boolean, text or bytes.
using TFieldValue = std::variant<std::monostate, qint64, double, bool, QString, QByteArray>;

class TDataSet;

class TField : public TObject {
public:
    TField(TDataSet& dataSet, int index, TFieldDef def);

    const QString& FieldName() const { return def_.Name; }
    TFieldType DataType() const { return def_.DataType; }
    int Size() const { return def_.Size; }
    int Index() const { return index_; }

    // Value of the current record (of the record being appended while the
    // dataset is in insert mode).
    bool IsNull() const;
    const TFieldValue& Value() const;
    // Text of the value: integers in decimal, booleans "True"/"False", floats
    // and date-times by the process-wide format settings, bytes as Latin-1;
    // empty for null.
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    QByteArray AsBytes() const;
    // Null gives a null Variant, currency a Currency, date-times a Date,
    // blobs an array of bytes.
    Variant AsVariant() const;

    // Setting needs insert mode. SetAsString converts text to the field's
    // type with the fixed format settings; an empty text makes a non-string
    // field null, and text the type cannot take raises EConvertError.
    void SetAsString(const QString& text);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(double value);
    void SetAsBytes(const QByteArray& value);
    void Clear();

private:
    void Store(TFieldValue value);

    TDataSet& dataSet_;
    int index_;
    TFieldDef def_;
};

class TDataSet : public TObject {
public:
    TDataSet() = default;
    ~TDataSet() override;

    // Definitions used when an in-memory dataset is opened; a query makes its
    // own from the result columns.
    std::vector<TFieldDef>& FieldDefs() { return fieldDefs_; }

    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    TDataSetState State() const { return state_; }

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) const;
    // Field names compare without regard to ASCII case. FieldByName raises
    // EDatabaseError "Field 'X' not found"; FindField answers nullptr.
    TField& FieldByName(const QString& name) const;
    TField* FindField(const QString& name) const;

    int RecordCount() const { return static_cast<int>(records_.size()); }
    bool IsEmpty() const { return records_.empty(); }
    // 1-based number of the current record; 0 on an empty dataset.
    int RecNo() const { return records_.empty() ? 0 : current_ + 1; }
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    void First();
    void Next();
    void Prior();
    void Last();

    // Append starts a new, all-null record; Post stores it (for a query, in
    // its table too) and makes it current; Cancel drops it.
    void Append();
    void Post();
    void Cancel();

protected:
    // Called by Open: fills fieldDefs_ and the records.
    virtual void InternalOpen();
    virtual void InternalClose() {}
    // Called by Post before the record joins the list; raising keeps the
    // dataset in insert mode with the record unsaved.
    virtual void InternalPost(const std::vector<TFieldValue>& record);

    void AddRecord(std::vector<TFieldValue> record) { records_.push_back(std::move(record)); }
    void CheckInactive(const char* operation) const;

private:
    friend class TField;
    const TFieldValue& CurrentValue(int index) const;
    void SetBufferValue(int index, TFieldValue value);

    std::vector<TFieldDef> fieldDefs_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<std::vector<TFieldValue>> records_;
    std::vector<TFieldValue> insertBuffer_;
    TDataSetState state_ = dsInactive;
    int current_ = 0;
    bool eof_ = true;
    bool bof_ = true;
};

// Field type of an SQL column declaration ("NVARCHAR(20000)" → ftString of
// size 20000, "INTEGER", "BOOLEAN", "FLOAT", "DATETIME", "BLOB"); unknown or
// empty declarations give ftString.
TFieldDef FieldDefFromDeclaration(const QString& name, const QString& declaration);

} // namespace platform
