#pragma once

#include "platform/data/dataset.h"
#include "platform/runtime/object_lists.h"

// The collections scripts see beside a dataset: its field definitions (each
// item reads and writes the dataset's own definition, scripts know it as
// TFieldDef), index definitions, check constraints, and the data link that
// follows a data source.
namespace platform {

class TFieldDefs;

// One definition of a dataset, by its place.
class TFieldDefItem : public TCollectionItem {
public:
    KELVORA_CLASS(TFieldDefItem)
    TFieldDefItem() = default;

    // The dataset's definition; EDatabaseError when the dataset lost it.
    TFieldDef& Data() const;
    QString DisplayName() const override { return Data().Name; }
    // The class of the field a dataset makes for this definition.
    const TClassInfo& FieldClass() const;
    // A field of that class, owned by owner, belonging to no dataset.
    TField* CreateField(TComponent* owner) const;
};

class TFieldDefs : public TCollection {
public:
    KELVORA_CLASS(TFieldDefs)
    explicit TFieldDefs(TDataSet& dataSet);

    TDataSet* DataSet() const;
    // The items follow the dataset's definitions: call before reading them.
    void Sync();
    void AddDef(const QString& name, TFieldType type, int size, bool required);
    void ClearDefs();
    void AssignDefs(const TFieldDefs& source);
    // The item of a name; Find raises EDatabaseError "Field 'X' not found".
    TFieldDefItem& Find(const QString& name);
    int IndexOf(const QString& name);
    // The dataset's definitions brought up to date (a query reads its columns).
    void Update();
    TFieldDefItem* Def(int index);

private:
    quint64 dataSet_;
};

enum TIndexOption : quint8 {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixExpression = 16,
};
// A set of TIndexOption bits.
using TIndexOptions = quint8;

class TIndexDef : public TCollectionItem {
public:
    KELVORA_CLASS(TIndexDef)
    TIndexDef() = default;

    QString DisplayName() const override { return name_; }
    const QString& Name() const { return name_; }
    void SetName(const QString& value) { name_ = value; }
    const QString& Fields() const { return fields_; }
    void SetFields(const QString& value) { fields_ = value; }
    const QString& Expression() const { return expression_; }
    void SetExpression(const QString& value) { expression_ = value; }
    TIndexOptions Options() const { return options_; }
    void SetOptions(TIndexOptions value) { options_ = value; }
    const QString& Source() const { return source_; }
    void SetSource(const QString& value) { source_ = value; }
    void Assign(const TPersistent* source) override;

private:
    QString name_;
    QString fields_;
    QString expression_;
    TIndexOptions options_ = 0;
    QString source_;
};

// The indexes a dataset declares. Datasets here read their records in the
// order their source gives: the list only describes.
class TIndexDefs : public TCollection {
public:
    KELVORA_CLASS(TIndexDefs)
    explicit TIndexDefs(TDataSet* dataSet);

    TIndexDef& AddDef(const QString& name, const QString& fields, TIndexOptions options);
    TIndexDef* Def(int index) const;
    int IndexOf(const QString& name) const;
    // The index whose fields begin with the names given; FindIndexForFields
    // raises EDatabaseError "No index for fields '%s'" where GetIndexForFields
    // answers nullptr. CaseInsensitive asks for an index that ignores case.
    TIndexDef& FindIndexForFields(const QString& fields) const;
    TIndexDef* GetIndexForFields(const QString& fields, bool caseInsensitive) const;
    bool Updated() const { return updated_; }
    void SetUpdated(bool value) { updated_ = value; }
    void Update() { updated_ = true; }

private:
    bool updated_ = false;
};

class TCheckConstraint : public TCollectionItem {
public:
    KELVORA_CLASS(TCheckConstraint)
    TCheckConstraint() = default;

    QString DisplayName() const override;
    void Assign(const TPersistent* source) override;
    const QString& CustomConstraint() const { return customConstraint_; }
    void SetCustomConstraint(const QString& value) { customConstraint_ = value; }
    const QString& ErrorMessage() const { return errorMessage_; }
    void SetErrorMessage(const QString& value) { errorMessage_ = value; }
    const QString& ImportedConstraint() const { return importedConstraint_; }
    void SetImportedConstraint(const QString& value) { importedConstraint_ = value; }
    bool FromDictionary() const { return fromDictionary_; }
    void SetFromDictionary(bool value) { fromDictionary_ = value; }

private:
    QString customConstraint_;
    QString errorMessage_;
    QString importedConstraint_;
    bool fromDictionary_ = true;
};

class TCheckConstraints : public TCollection {
public:
    KELVORA_CLASS(TCheckConstraints)
    TCheckConstraints();

    TCheckConstraint& AddConstraint();
    TCheckConstraint* Constraint(int index) const;
};

// Follows a data source: the dataset behind it, its state, the records a
// view would show.
class TDataLink : public TPersistent {
public:
    KELVORA_CLASS(TDataLink)
    TDataLink() = default;

    TDataSource* DataSource() const;
    // A fixed data source refuses another.
    void SetDataSource(TDataSource* value);
    bool DataSourceFixed() const { return fixed_; }
    void SetDataSourceFixed(bool value) { fixed_ = value; }
    TDataSet* DataSet() const;
    bool Active() const;
    bool Editing() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int value) { bufferCount_ = value < 1 ? 1 : value; }
    int ActiveRecord() const { return activeRecord_; }
    void SetActiveRecord(int value);
    // The records the link's buffer holds: at most BufferCount.
    int RecordCount() const;
    // Puts the dataset into edit mode unless the link is read-only; whether
    // it is editing then.
    bool Edit();
    void UpdateRecord() {}

private:
    quint64 dataSource_ = 0;
    bool fixed_ = false;
    bool readOnly_ = false;
    int bufferCount_ = 1;
    int activeRecord_ = 0;
};

} // namespace platform
