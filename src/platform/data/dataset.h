#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/variant.h"

#include "platform/runtime/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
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

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
};
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };
enum TDataAction { daFail, daAbort, daRetry };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// How Locate and Lookup compare text: ignoring letter case; by its start.
enum TLocateOption : quint8 { loCaseInsensitive = 1, loPartialKey = 2 };
// A set of TLocateOption bits.
using TLocateOptions = quint8;

// How a filter compares text: ignoring letter case; whole texts only (a
// trailing "*" is then an ordinary character).
enum TFilterOption : quint8 { foCaseInsensitive = 1, foNoPartialCompare = 2 };
// A set of TFilterOption bits.
using TFilterOptions = quint8;

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0; // characters of a string field; 0 for the other types
    bool Required = false;
    int Precision = 0;
    bool InternalCalcField = false;
};

// A stored field value: null, an integer, a float (also currency, BCD and
// the date and time kinds, as days since 1899-12-30), a boolean, text or
// bytes.
using TFieldValue = std::variant<std::monostate, qint64, double, bool, QString, QByteArray>;

// A position in a dataset that stays valid while the dataset is open; empty
// for none. Bookmarks are values: FreeBookmark only empties one. A bookmark
// names its dataset and the opening it was taken in, so one of another
// dataset, or of an earlier opening, is no bookmark of this one.
using TBookmark = QByteArray;

class TDataSet;
class TDataSetFilter;
class TDataSource;
class TField;

// Gives the text of a field instead of its value's own: displayText is true
// for the text a report or grid shows, false for the text an editor edits.
using TFieldGetTextEvent = std::function<void(TField& sender, QString& text, bool displayText)>;
// Takes a text typed for the field instead of its own conversion.
using TFieldSetTextEvent = std::function<void(TField& sender, const QString& text)>;
using TFieldNotifyEvent = std::function<void(TField& sender)>;

// A field of a record. A dataset makes its fields when it opens, one object
// of the field class of each definition's type (field_classes.h); a field a
// script makes alone belongs to no dataset, and reading or writing its value
// raises EDatabaseError "Field '%s' has no dataset".
class TField : public TComponent {
public:
    KELVORA_CLASS(TField)
    TField(TDataSet& dataSet, int index, TFieldDef def);
    explicit TField(TComponent* owner);
    ~TField() override;

    const QString& FieldName() const { return def_.Name; }
    void SetFieldName(const QString& value) { def_.Name = value; }
    TFieldType DataType() const { return def_.DataType; }
    // Only a field of no dataset changes its type.
    void SetFieldType(TFieldType value);
    int Size() const { return def_.Size; }
    void SetSize(int value);
    // The place among its dataset's fields (the column it reads stays).
    int Index() const;
    void SetIndex(int value);
    // The column the field reads in a record; -1 without a dataset.
    int FieldNo() const { return dataSet_ != nullptr ? column_ + 1 : 0; }
    bool HasDataSet() const { return dataSet_ != nullptr; }
    TDataSet& DataSet() const;
    // Moving a field between datasets is not done here: only the dataset it
    // belongs to, or none for a field that has none, is accepted.
    void SetDataSet(TDataSet* value);
    bool IsBlob() const { return IsBlobFieldType(def_.DataType); }
    int DisplayWidth() const { return displayWidth_ >= 0 ? displayWidth_ : DisplayWidthOf(def_.DataType, def_.Size); }
    void SetDisplayWidth(int value) { displayWidth_ = value; }
    // The caption a user sees for the field: the field name until one is set.
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? def_.Name : displayLabel_; }
    void SetDisplayLabel(const QString& value) { displayLabel_ = value; }
    // The name the field is known by: its label, else its name.
    QString DisplayName() const { return DisplayLabel(); }
    // When set, DisplayText and Text come from the handler.
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    // After a value was stored, and before (a handler may raise to refuse it).
    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;

    // Value of the current record (of the record being edited or appended).
    bool IsNull() const;
    const TFieldValue& Value() const;
    // Text of the value: integers in decimal, booleans "True"/"False", floats
    // and date-times by the process-wide format settings, bytes as Latin-1;
    // empty for null.
    QString AsString() const;
    // The text a grid shows: the value in the field's display format, except
    // that a blob shows its kind in brackets, upper case when it holds a
    // value and lower case when null ("(BLOB)", "(memo)"); the OnGetText
    // handler's text when one is set.
    QString DisplayText() const;
    // The text an editor edits: AsString, or the OnGetText handler's.
    QString Text() const;
    // Through OnSetText when one is set, else SetAsString.
    void SetText(const QString& text);
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    QByteArray AsBytes() const;
    // Null gives a null Variant; large integers an Int64, other integers an
    // Integer when they fit; currency and BCD a Currency; the date and time
    // kinds a Date; text kinds a string; binary blobs an array of bytes.
    Variant AsVariant() const;
    // The value before the record was edited, and the value now.
    Variant OldValue() const;
    Variant NewValue() const { return AsVariant(); }
    // The blob's bytes: binary kinds as stored, wide memos in UTF-16LE, other
    // text in UTF-8.
    void SaveToStream(TStream& stream) const;

    // Setting needs edit or insert mode. SetAsString converts text to the
    // field's type with the fixed format settings; an empty text makes a
    // non-string field null, and text the type cannot take raises
    // EConvertError.
    void SetAsString(const QString& text);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(double value);
    void SetAsBytes(const QByteArray& value);
    // Null and Empty clear the field; other values convert by the field's
    // kind (an array of bytes for the binary kinds).
    void SetAsVariant(const Variant& value);
    void Clear();

    // Whether a character typed into the field belongs there: any for text,
    // digits, signs, the decimal separator and an exponent for numbers;
    // false for no character.
    virtual bool IsValidChar(QChar c) const;
    // The bytes a value of the field takes in a record, and where it would
    // start there (the sizes of the columns before it).
    int DataSize() const;
    int Offset() const;
    bool CanModify() const;
    // Whether one of its dataset's index definitions names the field.
    bool IsIndexField() const;
    // Takes another field's value (nil clears it).
    void Assign(const TPersistent* source) override;

    // Settings a field keeps for its users; the dataset layer checks
    // ReadOnly and Required.
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind value) { fieldKind_ = value; }
    bool Calculated() const { return fieldKind_ == fkCalculated; }
    void SetCalculated(bool value) { fieldKind_ = value ? fkCalculated : fkData; }
    bool Lookup() const { return fieldKind_ == fkLookup; }
    void SetLookup(bool value) { fieldKind_ = value ? fkLookup : fkData; }
    int Alignment() const { return alignment_; }
    void SetAlignment(int value) { alignment_ = value; }
    const QString& EditMask() const { return editMask_; }
    void SetEditMask(const QString& value) { editMask_ = value; }
    const QString& AttributeSet() const { return attributeSet_; }
    void SetAttributeSet(const QString& value) { attributeSet_ = value; }
    const QString& CustomConstraint() const { return customConstraint_; }
    void SetCustomConstraint(const QString& value) { customConstraint_ = value; }
    const QString& ConstraintErrorMessage() const { return constraintErrorMessage_; }
    void SetConstraintErrorMessage(const QString& value) { constraintErrorMessage_ = value; }
    const QString& ImportedConstraint() const { return importedConstraint_; }
    void SetImportedConstraint(const QString& value) { importedConstraint_ = value; }
    bool HasConstraints() const { return !customConstraint_.isEmpty() || !importedConstraint_.isEmpty(); }
    const QString& DefaultExpression() const { return defaultExpression_; }
    void SetDefaultExpression(const QString& value) { defaultExpression_ = value; }
    const QString& Origin() const { return origin_; }
    void SetOrigin(const QString& value) { origin_ = value; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    bool Required() const { return def_.Required; }
    void SetRequired(bool value) { def_.Required = value; }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    TDataSet* LookupDataSet() const;
    void SetLookupDataSet(TDataSet* value);
    const QString& LookupKeyFields() const { return lookupKeyFields_; }
    void SetLookupKeyFields(const QString& value) { lookupKeyFields_ = value; }
    const QString& LookupResultField() const { return lookupResultField_; }
    void SetLookupResultField(const QString& value) { lookupResultField_ = value; }
    const QString& KeyFields() const { return keyFields_; }
    void SetKeyFields(const QString& value) { keyFields_ = value; }
    bool LookupCache() const { return lookupCache_; }
    void SetLookupCache(bool value) { lookupCache_ = value; }

protected:
    // The text DisplayText gives without a handler: the value's own text
    // (field classes with display formats give theirs).
    virtual QString DisplayValue() const { return AsString(); }
    // Stores a value after the field's own checks (ranges, code pages).
    virtual void Store(TFieldValue value);

private:
    friend class TDataSet;
    TDataSet* dataSet_ = nullptr;
    int column_ = -1;
    TFieldDef def_;
    QString displayLabel_;
    int displayWidth_ = -1;
    TFieldKind fieldKind_ = fkData;
    int alignment_ = 0;
    QString editMask_;
    QString attributeSet_;
    QString customConstraint_;
    QString constraintErrorMessage_;
    QString importedConstraint_;
    QString defaultExpression_;
    QString origin_;
    bool readOnly_ = false;
    bool visible_ = true;
    quint64 lookupDataSet_ = 0;
    QString lookupKeyFields_;
    QString lookupResultField_;
    QString keyFields_;
    bool lookupCache_ = false;
};

using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
// A record the filter shows or hides: Accept starts true.
using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;
// A failed post, edit or delete: Action starts daFail (the error stands);
// daAbort ends it silently, daRetry tries again.
using TDataSetErrorEvent = std::function<void(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)>;

class TFieldDefs;
class TIndexDefs;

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

    // The definitions as a collection (scripts' FieldDefs): items read and
    // write the definitions above.
    TFieldDefs* FieldDefList();
    TIndexDefs* IndexDefs();

    // Open runs BeforeOpen and AfterOpen when the dataset was closed; Close
    // runs BeforeClose and AfterClose when it was open. Opening an open
    // dataset does nothing.
    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool value) { value ? Open() : Close(); }
    // Counts the openings, so that a user of the fields can tell a reopened
    // dataset (whose fields are new objects) from the one it saw.
    quint64 OpenCount() const { return openCount_; }
    TDataSetState State() const { return state_; }
    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;
    TDataSetNotifyEvent AfterClose;
    TDataSetNotifyEvent BeforeInsert;
    TDataSetNotifyEvent AfterInsert;
    TDataSetNotifyEvent BeforeEdit;
    TDataSetNotifyEvent AfterEdit;
    TDataSetNotifyEvent BeforePost;
    TDataSetNotifyEvent AfterPost;
    TDataSetNotifyEvent BeforeCancel;
    TDataSetNotifyEvent AfterCancel;
    TDataSetNotifyEvent BeforeDelete;
    TDataSetNotifyEvent AfterDelete;
    TDataSetNotifyEvent BeforeScroll;
    TDataSetNotifyEvent AfterScroll;
    // A new record is set up (after Append or Insert).
    TDataSetNotifyEvent OnNewRecord;
    // Each time the current record changes, in state dsCalcFields.
    TDataSetNotifyEvent OnCalcFields;
    // Beside the filter text: while Filtered is on, a record shows only when
    // the text and this handler both take it. The handler reads the record
    // it is asked about (state dsFilter); moving or closing the dataset from
    // there raises EDatabaseError, as from OnCalcFields. Setting it through
    // SetOnFilterRecord filters an open, filtered dataset again.
    TFilterRecordEvent OnFilterRecord;
    void SetOnFilterRecord(TFilterRecordEvent handler);
    TDataSetErrorEvent OnPostError;
    TDataSetErrorEvent OnEditError;
    TDataSetErrorEvent OnDeleteError;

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
    // Makes record number (1-based) current; EDatabaseError "Record not
    // found" for a number of no record.
    void SetRecNo(int value);
    // Each moves as its name says and answers whether it did (First and
    // Last: whether there is a record); Found keeps the answer.
    bool FindFirst();
    bool FindLast();
    bool FindNext();
    bool FindPrior();
    bool Found() const { return found_; }
    // Records here are kept in memory: the cursor is never stale.
    void CursorPosChanged() {}
    void UpdateCursorPos() {}
    void UpdateRecord() {}
    bool IsSequenced() const { return true; }
    // Whether the fields were made from the definitions (always: fields are
    // not declared apart from them here).
    bool DefaultFields() const { return true; }
    // OnCalcFields runs on every move while this is on (the default).
    bool AutoCalcFields() const { return autoCalcFields_; }
    void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }

    // The first record, from the first one, whose key fields (names
    // separated by ";") hold the key values (one value, or an array of one
    // per field), made current; false when none does. Lookup reads the
    // result fields of that record without moving: one value, an array for
    // several, Null for no record.
    bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options);
    Variant Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields);
    // The values of named fields (names separated by ";": an array), read
    // from the current record and written in edit or insert mode.
    Variant FieldValues(const QString& names) const;
    void SetFieldValues(const QString& names, const Variant& value);
    // Values for the fields in their order (missing ones stay as they are):
    // into the record being edited, or as a new record appended or inserted.
    void SetFields(const std::vector<Variant>& values);
    void AppendRecord(const std::vector<Variant>& values);
    void InsertRecord(const std::vector<Variant>& values);

    // The current record's bookmark; empty on a closed or empty dataset.
    // Inserting or deleting records, or filtering them anew, moves records
    // to other places: the bookmarks taken before are then no longer valid.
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
    // The data source follows this dataset, directly or through master sources.
    bool IsLinkedTo(const TDataSource* dataSource) const;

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

    // Append starts a new, all-null record (Insert one before the current
    // record); Edit the current record's changes; Post stores them (for a
    // query, in its table too) and makes the record current; Cancel drops
    // them. Delete removes the current record (from a query's table too).
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Whether records may be added, changed and deleted.
    virtual bool CanModify() const { return true; }
    // The record being edited or appended differs from the stored one.
    bool Modified() const { return modified_; }
    void ClearFields();
    // Reads the current record again (records here are read at Open).
    void Resync() {}
    void Refresh() {}
    // Ends edit and insert mode by posting.
    void CheckBrowseMode();

    // While disabled, the data sources of the dataset hear of no change;
    // enabling the last time tells them once.
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }
    // A stream over a blob field's bytes: read from the field; what is
    // written goes into the field when the stream is freed, in edit or insert
    // mode.
    std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode);
    // The names of the fields, in their order.
    void GetFieldNames(QStringList& names) const;
    // The fields named (separated by ";"), in the order named;
    // EDatabaseError for a name of no field.
    std::vector<TField*> GetFieldList(const QString& names) const;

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
    // Called by Post in edit mode before the record changes, and by Delete
    // before it goes; raising keeps the record as it was.
    virtual void InternalUpdate(const std::vector<TFieldValue>& before, const std::vector<TFieldValue>& after);
    virtual void InternalDelete(const std::vector<TFieldValue>& record);

    void AddRecord(std::vector<TFieldValue> record) { records_.push_back(std::move(record)); }
    void ReserveRecords(std::size_t count) { records_.reserve(count); }
    void SetFieldDefsUpdated(bool value) { fieldDefsUpdated_ = value; }
    void CheckInactive(const char* operation) const;

private:
    friend class TField;
    friend class TDataSource;
    using TRecord = std::vector<TFieldValue>;
    const TFieldValue& CurrentValue(int index) const;
    void CheckActive() const;
    bool Accepts(const TDataSetFilter* filter, const TRecord& record);
    void CalcFields();
    void StateChanged();
    void Reposition(int index);
    void RemoveDataSource(const TDataSource* source);
    // Raises while the dataset's own filter or calculation handler runs:
    // moving its cursor there would move the record being filtered.
    void CheckCursorFree(const char* operation) const;
    // Runs a post, edit or delete step through its error handler.
    void WithErrorHandler(const TDataSetErrorEvent& handler, const std::function<void()>& step);
    void Scrolled();
    void DataChanged(TField* field);
    int FindRecord(const QStringList& names, const Variant& keyValues, TLocateOptions options) const;
    // The record of a bookmark of this dataset as it is now, or -1.
    int BookmarkIndex(const TBookmark& bookmark) const;
    void MakeFields();
    void StartRecord(bool insert);
    void ApplyFilter(const QString& text, bool filtered, TFilterOptions options);
    // None when the filter is off or blank.
    static std::unique_ptr<TDataSetFilter> CompileFilter(const QString& text, bool filtered, TFilterOptions options,
                                                         const std::vector<TFieldDef>& fields);
    void KeepMatching(const TDataSetFilter* filter);

    std::vector<TFieldDef> fieldDefs_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<std::vector<TFieldValue>> records_;
    // The record being edited or appended.
    std::vector<TFieldValue> editBuffer_;
    bool modified_ = false;
    bool insertAtCurrent_ = false;
    // The record OnFilterRecord is asked about (state dsFilter).
    const std::vector<TFieldValue>* filterRecord_ = nullptr;
    int inRecordEvent_ = 0;
    // Field events running: closing would free the field they run for.
    int inFieldEvent_ = 0;
    int controlsDisabled_ = 0;
    bool found_ = false;
    bool autoCalcFields_ = true;
    // Changes each time records move to other places (see GetBookmark).
    quint32 layout_ = 0;
    // Keys the tag that makes a bookmark this dataset's own.
    quint64 secret_;
    std::vector<quint64> dataSources_;
    std::unique_ptr<TFieldDefs> fieldDefList_;
    std::unique_ptr<TIndexDefs> indexDefs_;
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
    // Every fetched record while a filter hides some of them, and the place
    // there of each record shown.
    std::vector<std::vector<TFieldValue>> fetched_;
    std::vector<std::size_t> fetchedOf_;
    bool filterApplied_ = false;
};

// Notifies whoever shows the data that the record (or one field of it)
// changed; field is nullptr for the whole record.
using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

// Links a dataset to whatever shows or follows it. Not the dataset's owner:
// freeing the dataset leaves DataSet none.
class TDataSource : public TComponent {
public:
    KELVORA_CLASS(TDataSource)
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* value);
    // The dataset's state, dsInactive without one or while not Enabled.
    TDataSetState State() const;
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool value) { autoEdit_ = value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    // Puts the dataset into edit mode when AutoEdit allows.
    void Edit();
    // The dataset is this source's, or follows it through master sources.
    bool IsLinkedTo(const TDataSet* dataSet) const;

    TDataChangeEvent OnDataChange;
    std::function<void(TObject* sender)> OnStateChange;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    void Changed(TField* field);
    void StateChanged();
    TDataSet* dataSet_ = nullptr;
    bool autoEdit_ = true;
    bool enabled_ = true;
};

// Field type of an SQL column declaration: "NVARCHAR(20000)" is a wide
// string of size 20000, other character declarations a string (with their
// size), "INTEGER" a large integer, "BOOLEAN", "FLOAT", "DATETIME", "BLOB"
// their kinds; unknown or empty declarations give ftString.
TFieldDef FieldDefFromDeclaration(const QString& name, const QString& declaration);

} // namespace platform
