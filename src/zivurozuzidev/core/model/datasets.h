#pragma once

#include "platform/data/dataset.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/persistent.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The report's datasets: every row a report reads comes through a
// TRMDataset, a cursor over a run of records with values by field name.
// TRMUserDataset takes its records and values from the application's
// handlers (and is what a band that repeats a number of times reads);
// TRMDBDataSet reads a platform dataset. Each one is in RMDataSetList from
// its construction to its destruction, so reports find datasets of other
// owners by alias.
namespace zivurozuzidev {

enum class TRMRangeBegin : quint8 { rmrbFirst, rmrbCurrent, rmrbDefault };
enum class TRMRangeEnd : quint8 { rmreLast, rmreCurrent, rmreCount, rmreDefault };
const platform::TTypeInfo& TypeInfoTRMRangeBegin();
const platform::TTypeInfo& TypeInfoTRMRangeEnd();

class TRMDataset;
using TRMDatasetNotifyEvent = std::function<void(TRMDataset& sender)>;
using TRMCheckEOFEvent = std::function<void(TRMDataset& sender, bool& eof)>;
using TRMGetFieldValueEvent = std::function<void(TRMDataset& sender, const QString& fieldName,
                                                 platform::Variant& value)>;
using TRMGetFieldDisplayTextEvent = std::function<void(TRMDataset& sender, const QString& fieldName,
                                                       QString& text)>;
using TRMGetFieldsListEvent = std::function<void(TRMDataset& sender, platform::TStrings& fieldNames)>;
using TRMFieldFlagEvent = std::function<void(const QString& fieldName, bool& flag)>;

class TRMDataset : public TRMComponent {
public:
    KELVORA_CLASS(TRMDataset)
    explicit TRMDataset(platform::TComponent* owner);
    ~TRMDataset() override;

    // Offered in the designer's dataset lists.
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    // The name reports find the dataset by.
    const QString& AliasName() const { return aliasName_; }
    void SetAliasName(const QString& value) { aliasName_ = value; }
    // Lines "RealName=Display name": the names a report may use instead.
    platform::TStrings* FieldAlias() const { return fieldAlias_.get(); }
    void SetFieldAlias(platform::TStrings* value);
    // Null values read as typed empty values (DB datasets).
    bool ConvertNulls() const { return convertNulls_; }
    void SetConvertNulls(bool value) { convertNulls_ = value; }
    // The report the dataset is bound to (not owned).
    platform::TComponent* ParentReport() const { return parentReport_; }
    void SetParentReport(platform::TComponent* report) { parentReport_ = report; }
    // The key of the report's data dictionary for field-name mapping.
    const QString& DictionaryKey() const { return dictionaryKey_; }
    void SetDictionaryKey(const QString& value) { dictionaryKey_ = value; }
    TRMRangeBegin RangeBegin() const { return rangeBegin_; }
    void SetRangeBegin(TRMRangeBegin value) { rangeBegin_ = value; }
    TRMRangeEnd RangeEnd() const { return rangeEnd_; }
    void SetRangeEnd(TRMRangeEnd value) { rangeEnd_ = value; }
    qint32 RangeEndCount() const { return rangeEndCount_; }
    void SetRangeEndCount(qint32 value) { rangeEndCount_ = value; }
    // 0-based number of the current record within the run.
    qint32 RecordNo() const { return recordNo_; }

    virtual void Open() {}
    virtual void Close() {}
    virtual void Init();
    virtual void Exit() {}
    virtual void First();
    virtual void Last() {}
    virtual void Next();
    virtual void Prior();
    virtual bool Eof();
    virtual bool Active() = 0;
    // The real field name a report's name stands for: a FieldAlias entry
    // whose display name matches, else a field of that name; empty when none.
    virtual QString FindField(const QString& name);
    virtual QString GetRealFieldName(const QString& name) { return FindField(name); }
    // Empty (unassigned) for a missing field.
    virtual platform::Variant GetFieldValue(const QString& name) = 0;
    virtual QString GetFieldDisplayText(const QString& name) = 0;
    virtual QString GetFieldDisplayLabel(const QString& name);
    virtual bool FieldIsNull(const QString& name);
    virtual int FieldWidth(const QString& name);
    virtual void GetFieldsList(platform::TStrings& list) = 0;
    virtual bool IsBlobField(const QString& name);
    // Copies a blob field into a picture (platform::TPicture) or a stream
    // (platform::TStream, positioned at 0 afterwards).
    virtual void AssignBlobFieldTo(const QString& name, platform::TObject* destination);

    TRMDatasetNotifyEvent OnInit;
    TRMDatasetNotifyEvent OnFirst;
    TRMDatasetNotifyEvent OnNext;
    TRMDatasetNotifyEvent OnLast;
    TRMDatasetNotifyEvent OnPrior;
    TRMCheckEOFEvent OnCheckEOF;
    TRMGetFieldValueEvent OnGetFieldValue;
    TRMGetFieldDisplayTextEvent OnGetFieldDisplayText;
    TRMGetFieldsListEvent OnGetFieldsList;
    TRMFieldFlagEvent OnGetIsBlobField;
    TRMFieldFlagEvent OnGetFieldIsNull;

protected:
    void SetRecordNo(qint32 value) { recordNo_ = value; }

private:
    bool visible_ = true;
    QString aliasName_;
    std::unique_ptr<platform::TStringList> fieldAlias_;
    bool convertNulls_ = true;
    platform::TComponent* parentReport_ = nullptr;
    QString dictionaryKey_;
    TRMRangeBegin rangeBegin_ = TRMRangeBegin::rmrbFirst;
    TRMRangeEnd rangeEnd_ = TRMRangeEnd::rmreLast;
    qint32 rangeEndCount_ = 0;
    qint32 recordNo_ = 0;
};

class TRMUserDataset : public TRMDataset {
public:
    KELVORA_CLASS(TRMUserDataset)
    explicit TRMUserDataset(platform::TComponent* owner);

    bool Active() override { return true; }
    platform::Variant GetFieldValue(const QString& name) override;
    QString GetFieldDisplayText(const QString& name) override;
    void GetFieldsList(platform::TStrings& list) override;
    // The handler's value must be an array of bytes; an 8-byte picture
    // header in front of the data is skipped.
    void AssignBlobFieldTo(const QString& name, platform::TObject* destination) override;

    // Fixed field names; when empty the OnGetFieldsList handler gives them.
    platform::TStrings& FieldList() { return fieldList_; }
    void ClearFieldList() { fieldList_.Clear(); }

private:
    platform::TStringList fieldList_;
};

// Reads a platform dataset. Every operation that needs it raises EDSError
// "Unable to open dataset " + name while none is bound, and a bound one
// that is freed leaves none. Fields are looked up by name on each use, so a
// dataset that was closed and reopened (whose fields are new objects) reads
// as well as before.
class TRMDBDataSet : public TRMDataset {
public:
    KELVORA_CLASS(TRMDBDataSet)
    explicit TRMDBDataSet(platform::TComponent* owner);
    ~TRMDBDataSet() override;

    platform::TDataSet* DataSet() const { return dataSet_; }
    // Only stores the reference (none detaches); never fails.
    void SetDataSet(platform::TDataSet* value);
    // Open opens the platform dataset; Close closes it.
    bool OpenDataSet() const { return openDataSet_; }
    void SetOpenDataSet(bool value) { openDataSet_ = value; }
    bool CloseDataSet() const { return closeDataSet_; }
    void SetCloseDataSet(bool value) { closeDataSet_ = value; }

    void Open() override;
    void Close() override;
    void Init() override;
    void Exit() override;
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;
    bool Active() override;
    platform::Variant GetFieldValue(const QString& name) override;
    QString GetFieldDisplayText(const QString& name) override;
    QString GetFieldDisplayLabel(const QString& name) override;
    bool FieldIsNull(const QString& name) override;
    int FieldWidth(const QString& name) override;
    void GetFieldsList(platform::TStrings& list) override;
    bool IsBlobField(const QString& name) override;
    void AssignBlobFieldTo(const QString& name, platform::TObject* destination) override;
    // Moves the platform cursor.
    void MoveBy(int distance);

    TRMDatasetNotifyEvent OnOpen;
    TRMDatasetNotifyEvent OnClose;

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    // The bound dataset, or EDSError.
    platform::TDataSet& Bound() const;
    // The platform field a report's name stands for, or nullptr.
    platform::TField* Field(const QString& name);

    platform::TDataSet* dataSet_ = nullptr;
    bool openDataSet_ = true;
    bool closeDataSet_ = false;
    platform::TBookmark bookmark_;
    bool eof_ = false;
    // Positions of the fields by the names looked up (-1: no such field),
    // valid while the same dataset stays open: a reopen makes new fields,
    // maybe in another order. A band asks for a handful of names per row, so
    // a short list searched in order beats hashing each name.
    std::vector<std::pair<QString, int>> fieldIndexes_;
    quint64 indexedOpenCount_ = 0;
    const platform::TDataSet* indexedDataSet_ = nullptr;
};

// Blob kinds a report loads as pictures or streams: 15 to 21, 30 and 31
// (not the wide memo).
bool RMIsBlobFieldType(const platform::TField* field);
// Copies a field's blob into a picture (skipping an 8-byte picture header in
// front of the data when there is one) or a stream (all of it, positioned at
// 0).
void RMAssignBlobField(const platform::TField& field, platform::TObject* destination);

} // namespace zivurozuzidev
