#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/variant.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

// The dataset layer: field definitions, typed fields, records and a cursor.
// A TDataSet on its own keeps its records in memory; a query (sqlite_query.h)
// fills it from a database and writes appended records back. Report engines
// read the fields of the current record as text or as typed values, walk it
// with bookmarks, and hook its open and close notifications.
namespace platform {

class TStream;

// The data-type numbers are the platform's own: report engines compare them
// with numbers stored in templates and in their own type tables.
enum TFieldType {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftCursor = 22,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftADT = 26,
    ftArray = 27,
    ftReference = 28,
    ftDataSet = 29,
    ftOraBlob = 30,
    ftOraClob = 31,
    ftVariant = 32,
    ftInterface = 33,
    ftIDispatch = 34,
    ftGuid = 35,
    ftTimeStamp = 36,
    ftFMTBcd = 37,
    ftFixedWideChar = 38,
    ftWideMemo = 39,
};

// Blob kinds: 15 to 21, 30, 31 and the wide memo.
bool IsBlobFieldType(TFieldType type);
// How a kind's values are stored: the integer kinds as 64-bit integers; the
// float, currency, BCD, date and time kinds as doubles; binary blobs and
// bytes as bytes; the string, memo and character kinds (and unknown) as text.
enum class TFieldStorage { Integer, Float, Boolean, Text, Bytes };
TFieldStorage FieldStorageOf(TFieldType type);
bool IsTextFieldType(TFieldType type);
// ftDate, ftTime, ftDateTime and ftTimeStamp.
bool IsDateKind(TFieldType type);
// Kinds whose text is UTF-16 in the platform (wide string, fixed wide char, wide memo).
bool IsWideFieldType(TFieldType type);
// Display width of a field or definition: string kinds their size,
// date-time and time stamp 20, large integer 15, the others 10.
int DisplayWidthOf(TFieldType type, int size);

enum TDataSetState { dsInactive, dsBrowse, dsInsert };

// How a filter compares text: ignoring letter case; whole texts only (a
// trailing "*" is then an ordinary character).
enum TFilterOption : quint8 { foCaseInsensitive = 1, foNoPartialCompare = 2 };
// A set of TFilterOption bits.
using TFilterOptions = quint8;

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0; // characters of a string field; 0 for the other types
};

// A stored field value: null, an integer, a float (also currency, BCD and
// the date and time kinds, as days since 1899-12-30), a boolean, text or
// bytes.
using TFieldValue = std::variant<std::monostate, qint64, double, bool, QString, QByteArray>;

// A position in a dataset that stays valid while the dataset is open; empty
// for none. Bookmarks are values: FreeBookmark only empties one.
using TBookmark = QByteArray;

class TDataSet;
class TDataSetFilter;
class TDataSource;
class TField;

// Gives the text of a field instead of its value's own: displayText is true
// for the text a report or grid shows, false for the text an editor edits.
using TFieldGetTextEvent = std::function<void(TField& sender, QString& text, bool displayText)>;

class TField : public TObject {
public:
    TField(TDataSet& dataSet, int index, TFieldDef def);

    const QString& FieldName() const { return def_.Name; }
    TFieldType DataType() const { return def_.DataType; }
    int Size() const { return def_.Size; }
    int Index() const { return index_; }
    TDataSet& DataSet() const { return dataSet_; }
    bool IsBlob() const { return IsBlobFieldType(def_.DataType); }
    int DisplayWidth() const { return DisplayWidthOf(def_.DataType, def_.Size); }
    // The caption a user sees for the field: the field name until one is set.
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? def_.Name : displayLabel_; }
    void SetDisplayLabel(const QString& value) { displayLabel_ = value; }
    // When set, DisplayText and Text come from the handler.
    TFieldGetTextEvent OnGetText;

    // Value of the current record (of the record being appended while the
    // dataset is in insert mode).
    bool IsNull() const;
    const TFieldValue& Value() const;
    // Text of the value: integers in decimal, booleans "True"/"False", floats
    // and date-times by the process-wide format settings, bytes as Latin-1;
    // empty for null.
    QString AsString() const;
    // The text a grid shows: AsString, except that a blob shows its kind in
    // brackets, upper case when it holds a value and lower case when null
    // ("(BLOB)", "(memo)"); the OnGetText handler's text when one is set.
    QString DisplayText() const;
    // The text an editor edits: AsString, or the OnGetText handler's.
    QString Text() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    QByteArray AsBytes() const;
    // Null gives a null Variant; large integers an Int64, other integers an
    // Integer when they fit; currency and BCD a Currency; the date and time
    // kinds a Date; text kinds a string; binary blobs an array of bytes.
    Variant AsVariant() const;
    // The blob's bytes: binary kinds as stored, wide memos in UTF-16LE, other
    // text in UTF-8.
    void SaveToStream(TStream& stream) const;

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
    QString displayLabel_;
};

using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;

// A dataset is a component so that whoever keeps a pointer to it (a data
// source, a report's dataset adapter) can ask to hear when it is freed.
class TDataSet : public TComponent {
public:
    KELVORA_CLASS(TDataSet)
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    // Definitions used when an in-memory dataset is opened; a query makes its
    // own from the result columns.
    std::vector<TFieldDef>& FieldDefs() { return fieldDefs_; }
    const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }
    // False while the definitions may not describe what Open would give (a
    // query whose SQL changed and that has not been opened since).
    bool FieldDefsUpdated() const { return fieldDefsUpdated_; }
    // Brings the definitions up to date without opening; errors propagate.
    void UpdateFieldDefs();
    // The definition of that name (ASCII case ignored), or nullptr.
    const TFieldDef* FindFieldDef(const QString& name) const;

    // Open runs AfterOpen when the dataset was closed; Close runs
    // BeforeClose when it was open. Opening an open dataset does nothing.
    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    // Counts the openings, so that a user of the fields can tell a reopened
    // dataset (whose fields are new objects) from the one it saw.
    quint64 OpenCount() const { return openCount_; }
    TDataSetState State() const { return state_; }
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) const;
    // Field names compare with the platform's name fold. FieldByName raises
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
    // Moves distance records forward (backward when negative), stopping at
    // either end, which sets Eof or Bof; the number of records moved, with
    // the sign of the direction.
    int MoveBy(int distance);

    // The current record's bookmark; empty on a closed or empty dataset.
    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark& bookmark) const;
    // Makes the bookmarked record current; EDatabaseError "Record not found"
    // for a bookmark of no record.
    void GotoBookmark(const TBookmark& bookmark);
    // Negative, 0 or positive by record order; an empty bookmark sorts first.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    void FreeBookmark(TBookmark& bookmark) const { bookmark.clear(); }

    // The data source of a master dataset this one follows, or none. The link
    // is dropped when the data source is freed.
    TDataSource* MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource* value);

    // The filter chosen for the rows, as text, and whether it is on: what a
    // report's data-filter dialog sets and the report puts back after a
    // build.
    // While Filtered is on and the text is not blank, an open dataset shows
    // only the fetched records the text accepts (dataset_filter.h); the
    // records come back when it is switched off. Changing any of the three
    // on an open dataset filters again from the first record; a text that
    // does not compile raises EDatabaseError and changes nothing, and so
    // makes Open fail.
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& value) { ApplyFilter(value, filtered_, filterOptions_); }
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool value) { ApplyFilter(filter_, value, filterOptions_); }
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions value) { ApplyFilter(filter_, filtered_, value); }

    // Append starts a new, all-null record; Post stores it (for a query, in
    // its table too) and makes it current; Cancel drops it.
    void Append();
    void Post();
    void Cancel();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Called by Open: fills fieldDefs_ and the records.
    virtual void InternalOpen();
    virtual void InternalClose() {}
    // Called by UpdateFieldDefs while the definitions are out of date.
    virtual void InternalInitFieldDefs() {}
    // Called by Post before the record joins the list; raising keeps the
    // dataset in insert mode with the record unsaved.
    virtual void InternalPost(const std::vector<TFieldValue>& record);

    void AddRecord(std::vector<TFieldValue> record) { records_.push_back(std::move(record)); }
    void ReserveRecords(std::size_t count) { records_.reserve(count); }
    void SetFieldDefsUpdated(bool value) { fieldDefsUpdated_ = value; }
    void CheckInactive(const char* operation) const;

private:
    friend class TField;
    const TFieldValue& CurrentValue(int index) const;
    void ApplyFilter(const QString& text, bool filtered, TFilterOptions options);
    // None when the filter is off or blank.
    static std::unique_ptr<TDataSetFilter> CompileFilter(const QString& text, bool filtered, TFilterOptions options,
                                                         const std::vector<TFieldDef>& fields);
    void KeepMatching(const TDataSetFilter& filter);
    void SetBufferValue(int index, TFieldValue value);

    std::vector<TFieldDef> fieldDefs_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<std::vector<TFieldValue>> records_;
    std::vector<TFieldValue> insertBuffer_;
    TDataSetState state_ = dsInactive;
    int current_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool fieldDefsUpdated_ = true;
    quint64 openCount_ = 0;
    TDataSource* masterSource_ = nullptr;
    QString filter_;
    bool filtered_ = false;
    TFilterOptions filterOptions_ = 0;
    // Every fetched record while a filter hides some of them.
    std::vector<std::vector<TFieldValue>> fetched_;
    bool filterApplied_ = false;
};

// Links a dataset to whatever shows or follows it. Not the dataset's owner:
// freeing the dataset leaves DataSet none.
class TDataSource : public TComponent {
public:
    KELVORA_CLASS(TDataSource)
    explicit TDataSource(TComponent* owner = nullptr);

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* value);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* dataSet_ = nullptr;
};

// Field type of an SQL column declaration: "NVARCHAR(20000)" is a wide
// string of size 20000, other character declarations a string (with their
// size), "INTEGER" a large integer, "BOOLEAN", "FLOAT", "DATETIME", "BLOB"
// their kinds; unknown or empty declarations give ftString.
TFieldDef FieldDefFromDeclaration(const QString& name, const QString& declaration);

} // namespace platform
