#pragma once

#include "platform/widgets/control_events.h"
#include "platform/data/dataset.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/model/components/dialog_component.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The datasets templates read: a cursor (First, Next, Prior, Eof) over a
// range of records with field access by name. TfrxUserDataSet takes its
// values from handlers or just counts records; TfrxDBDataset reads a
// platform dataset (the shell's letter queries) through field aliases.
// Every dataset is listed in frxSharedDataSets while it lives, and reports
// find them there by user name.
namespace vizadivive {

class TfrxReportBase;

enum TfrxFieldType { fftNumeric, fftString, fftBoolean, fftDateTime };
enum TfrxRangeBegin { rbFirst, rbCurrent };
enum TfrxRangeEnd { reLast, reCurrent, reCount };

const platform::TTypeInfo& TypeInfoTfrxRangeBegin();
const platform::TTypeInfo& TypeInfoTfrxRangeEnd();

using TfrxCheckEOFEvent = std::function<void(platform::TObject* sender, bool& eof)>;
using TfrxGetValueEvent = std::function<void(const QString& varName, platform::Variant& value)>;
using TfrxNewGetValueEvent =
    std::function<void(platform::TObject* sender, const QString& varName, platform::Variant& value)>;

class TfrxDataSet : public TfrxDialogComponent {
public:
    KELVORA_CLASS(TfrxDataSet)
    explicit TfrxDataSet(platform::TComponent* owner);
    ~TfrxDataSet() override;

    // A new dataset's user name follows its first name; later renames
    // leave a set user name alone.
    void SetName(const QString& value) override;
    const QString& UserName() const { return userName_; }
    // A blank name raises the "prInvProp" text and keeps the old one.
    virtual void SetUserName(const QString& value);

    // Field access by field name (the name reports see).
    virtual QString GetDisplayText(const QString& index);
    virtual int GetDisplayWidth(const QString& index);
    virtual TfrxFieldType GetFieldType(const QString& index);
    virtual platform::Variant GetValue(const QString& index);

    virtual void Initialize() {}
    virtual void Finalize() {}
    virtual void Open();
    virtual void Close();
    virtual void First();
    virtual void Next();
    virtual void Prior();
    virtual bool Eof();
    virtual int FieldsCount() { return 0; }
    virtual bool IsBlobField(const QString&) { return false; }
    virtual bool IsHasMaster() { return false; }
    virtual int RecordCount();
    virtual void AssignBlobTo(const QString&, platform::TObject*) {}
    virtual void GetFieldList(platform::TStrings& list);
    bool HasField(const QString& fName);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    TfrxRangeBegin RangeBegin() const { return rangeBegin_; }
    void SetRangeBegin(TfrxRangeBegin value) { rangeBegin_ = value; }
    TfrxRangeEnd RangeEnd() const { return rangeEnd_; }
    void SetRangeEnd(TfrxRangeEnd value) { rangeEnd_ = value; }
    int RangeEndCount() const { return rangeEndCount_; }
    void SetRangeEndCount(int value) { rangeEndCount_ = value; }
    bool CloseDataSource() const { return closeDataSource_; }
    void SetCloseDataSource(bool value) { closeDataSource_ = value; }
    bool OpenDataSource() const { return openDataSource_; }
    void SetOpenDataSource(bool value) { openDataSource_ = value; }

    // Record number within the range, from 0.
    int RecNo = 0;
    // The report that runs the dataset, set before Initialize; error lines
    // of unknown fields go to its list, and are dropped without one.
    TfrxReportBase* ReportRef = nullptr;

    TfrxCheckEOFEvent OnCheckEOF;
    platform::TNotifyEvent OnFirst;
    platform::TNotifyEvent OnNext;
    platform::TNotifyEvent OnPrior;
    platform::TNotifyEvent OnOpen;
    platform::TNotifyEvent OnClose;

protected:
    bool FEof = false;
    bool FInitialized = false;

private:
    bool closeDataSource_ = false;
    bool enabled_ = true;
    bool openDataSource_ = true;
    TfrxRangeBegin rangeBegin_ = rbFirst;
    TfrxRangeEnd rangeEnd_ = reLast;
    int rangeEndCount_ = 0;
    QString userName_;
};

class TfrxUserDataSet : public TfrxDataSet {
public:
    KELVORA_CLASS(TfrxUserDataSet)
    explicit TfrxUserDataSet(platform::TComponent* owner);

    // One field name per line.
    platform::TStringList* Fields() const { return fields_.get(); }
    void SetFields(platform::TStringList* value);

    // OnGetValue first, then OnNewGetValue, which sees and may replace the
    // first one's value.
    platform::Variant GetValue(const QString& index) override;
    // Each handler from Null, as text; the last one assigned wins.
    QString GetDisplayText(const QString& index) override;
    int FieldsCount() override { return fields_->Count(); }
    void GetFieldList(platform::TStrings& list) override;

    TfrxGetValueEvent OnGetValue;
    TfrxNewGetValueEvent OnNewGetValue;

private:
    std::unique_ptr<platform::TStringList> fields_;
};

class TfrxCustomDBDataSet : public TfrxDataSet {
public:
    KELVORA_CLASS(TfrxCustomDBDataSet)
    explicit TfrxCustomDBDataSet(platform::TComponent* owner);
    ~TfrxCustomDBDataSet() override;

    // Lines "field=alias"; a field beginning with "-" is hidden from reports.
    platform::TStringList* FieldAliases() const { return fieldAliases_.get(); }
    void SetFieldAliases(platform::TStringList* value);

    // The field an alias stands for (the name itself when no line gives it).
    QString ConvertAlias(const QString& name) const;
    // The alias of a field (the name itself when no line gives one).
    QString GetAlias(const QString& fieldName) const;
    int FieldsCount() override;

protected:
    // The field map: each name reports see, sorted with the name fold and
    // without duplicates, with its platform field or none.
    struct TFieldEntry {
        QString name;
        platform::TField* field = nullptr;
    };
    // The entry of that name, or none.
    const TFieldEntry* FindMapEntry(const QString& name) const;
    std::vector<TFieldEntry> FFields;

private:
    std::unique_ptr<platform::TStringList> fieldAliases_;
};

class TfrxDBDataset : public TfrxCustomDBDataSet {
public:
    KELVORA_CLASS(TfrxDBDataset)
    explicit TfrxDBDataset(platform::TComponent* owner);
    // Puts back the platform dataset's handlers when still initialized.
    ~TfrxDBDataset() override;

    // Binding: setting one clears the other; neither opens anything. The
    // adapter hears when the bound dataset or data source is freed.
    platform::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(platform::TDataSet* value);
    platform::TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(platform::TDataSource* value);
    // DataSet, else the data source's dataset, else none.
    platform::TDataSet* EffectiveDataSet() const { return FDS; }
    bool BCDToCurrency() const { return bcdToCurrency_; }
    void SetBCDToCurrency(bool value) { bcdToCurrency_ = value; }

    // Raises the "dbNotConn" text without a dataset; hooks the dataset's
    // AfterOpen and BeforeClose until Finalize.
    void Initialize() override;
    void Finalize() override;
    void Open() override;
    void Close() override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;
    int RecordCount() override;
    bool IsHasMaster() override;

    platform::Variant GetValue(const QString& index) override;
    QString GetDisplayText(const QString& index) override;
    int GetDisplayWidth(const QString& index) override;
    TfrxFieldType GetFieldType(const QString& index) override;
    bool IsBlobField(const QString& fName) override;
    // Into a TfrxWideStrings or a stream; other objects are left alone.
    void AssignBlobTo(const QString& fName, platform::TObject* obj) override;
    void GetFieldList(platform::TStrings& list) override;

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    void SetEffective();
    void BuildFieldMap();
    void BeginClose();
    void RestoreHandlers();
    // The not-found text, with a line for the report's error list.
    QString FieldNotFound(const QString& name);

    platform::TDataSet* dataSet_ = nullptr;
    platform::TDataSource* dataSource_ = nullptr;
    platform::TDataSet* FDS = nullptr;
    // The dataset whose handlers are replaced, while initialized.
    platform::TDataSet* hooked_ = nullptr;
    platform::TDataSetNotifyEvent savedAfterOpen_;
    platform::TDataSetNotifyEvent savedBeforeClose_;
    platform::TBookmark FBookmark;
    // The dataset's OpenCount when the field map was built.
    quint64 mapGeneration_ = 0;
    bool adapterEof_ = false;
    bool bcdToCurrency_ = false;
};

// Extension point for database-connection packages: no description.
class TfrxDBComponents : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxDBComponents)
    explicit TfrxDBComponents(platform::TComponent* owner) : platform::TComponent(owner) {}
    virtual QString GetDescription() { return {}; }
};

// Extension point for database connections: every reader answers false,
// empty or none, every writer and operation does nothing.
class TfrxCustomDatabase : public TfrxDialogComponent {
public:
    KELVORA_CLASS(TfrxCustomDatabase)
    explicit TfrxCustomDatabase(platform::TComponent* owner);

    virtual void SetConnected(bool) {}
    virtual void SetDatabaseName(const QString&) {}
    virtual void SetLoginPrompt(bool) {}
    virtual void SetParams(platform::TStrings*) {}
    virtual bool Connected() const { return false; }
    virtual QString DatabaseName() const { return {}; }
    virtual bool LoginPrompt() const { return false; }
    virtual platform::TStrings* Params() const { return nullptr; }
    virtual QString ToString() const { return {}; }
    virtual void FromString(const QString&) {}
    virtual void SetLogin(const QString&, const QString&) {}
};

// The first listed dataset with that user name (the name fold) that no other
// report owns; dataSet when none is found or owner is none; none for an
// empty name.
TfrxDataSet* frxFindGlobalDataSet(TfrxDataSet* dataSet, const QString& name, platform::TComponent* owner);
// Clears list and adds the user name of every enabled dataset with one, the
// dataset attached, in list order.
void frxGetActiveGlobalDataSets(platform::TStrings& list);

} // namespace vizadivive
