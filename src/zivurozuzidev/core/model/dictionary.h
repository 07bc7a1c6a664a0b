#pragma once

#include "platform/runtime/components.h"
#include "platform/data/dataset.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/named_items.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

// The report's dictionary: named variables (values or expression texts,
// grouped under category headers), the field aliases that give datasets
// and fields the names users see, and the lists of datasets offered. It
// answers the report's value lookup first: whether a name is a variable or a
// field, and its value.
//
// The dictionary record (inside a report file and as a whole ".rmd" file):
// version word 70, the signature "ZivuroZuzidev Dictionary File 30" and the
// character 26, the variables, the field aliases and, from version 69, the
// enabled datasets. Each list is a 32-bit count, then per entry the name,
// (from version 61) the value's variant type code, the value as text and
// (from version 67) the constant-string flag; version 60 and older stored
// names and texts only. Numbers are written with "." (dates as day
// numbers) and read with either separator, so files written under another
// decimal separator read the same.
namespace zivurozuzidev {

class TRMDataset;
class TRMReport;

// A dictionary record with a wrong signature: nothing more is read.
class ERMDictionarySignatureError : public platform::EReadError {
public:
    using EReadError::EReadError;
    const char* ClassName() const override { return "ERMDictionarySignatureError"; }
};

class TRMDictionary {
public:
    static constexpr quint16 kVersion = 70;

    explicit TRMDictionary(TRMReport* report);
    ~TRMDictionary();
    TRMDictionary(const TRMDictionary&) = delete;
    TRMDictionary& operator=(const TRMDictionary&) = delete;

    TRMReport* ParentReport() const { return report_; }
    TRMVariables* Variables() const { return variables_.get(); }
    // name = a dataset name or a field key (dataset, dot, quoted field
    // name); value = the name shown, empty for a hidden one.
    TRMVariables* FieldAliases() const { return fieldAliases_.get(); }
    // "Tmp*" disables every name starting with Tmp (any case) and Tmp itself.
    platform::TStringList* DisabledDatasets() const { return disabledDatasets_.get(); }
    // When not empty, only these datasets are offered.
    platform::TStringList* EnabledDatasets() const { return enabledDatasets_.get(); }

    void Clear();
    // Forgets every resolved field and compiled expression; each build pass
    // starts with this.
    void ClearCaches();

    // Replaces the dictionary by the record; raises EReadError for damaged
    // data and ERMDictionarySignatureError for a wrong signature, leaving
    // the dictionary as it was.
    void LoadFromStream(platform::TStream& stream);
    // Variables and aliases of the same name are replaced, new ones
    // appended; the enabled datasets are replaced.
    void MergeFromStream(platform::TStream& stream);
    void SaveToStream(platform::TStream& stream) const;
    // ".rmd" is appended to a name without extension; a missing file is
    // ignored; a wrong signature is shown in a message box.
    void LoadFromFile(const QString& fileName);
    void MergeFromFile(const QString& fileName);
    // Replaces the file in one step.
    void SaveToFile(const QString& fileName) const;
    void LoadFromBlobField(const platform::TField& field);
    void SaveToBlobField(platform::TField& field) const;

    // A variable or a field reference that resolves.
    bool IsVariable(const QString& name);
    // The dataset and real field a variable or dotted field name stands
    // for; false when it names no field.
    bool VariableField(const QString& name, TRMDataset*& dataset, QString& field);
    bool IsExpr(const QString& text) const { return exprCache_.contains(text); }
    // The value of a variable (its expression evaluated) or a field; then a
    // variable of the library or of the report; Null when none.
    platform::Variant GetValue(const QString& name);

    QString GetRealDataSetName(const QString& shownName) const;
    QString GetRealFieldName(TRMDataset* dataset, const QString& shownName) const;
    void GetCategoryList(platform::TStrings& list);
    void GetVariablesList(const QString& category, platform::TStrings& list) const;
    void GetRMVariablsList(platform::TStrings& list) const;
    void GetDataSets(platform::TStrings& list, bool all = false) const;
    void GetDataSets(platform::TStrings& list, const TRMVariables& aliases, bool all) const;
    void GetDataSetFields(const QString& name, platform::TStrings& list) const;
    void GetDataSetFields(const QString& name, platform::TStrings& list, const TRMVariables& aliases) const;
    TRMDataset* FindDataSet(const QString& name, platform::TComponent* owner, QString& shownName) const;
    void AddDataSet(const TRMDataset& dataset, const QString& displayName);
    void AddField(const TRMDataset& dataset, const QString& fieldName, const QString& displayName);
    void Pack();
    // Drops alias entries whose dataset or field no longer resolves.
    static void PackAliasList(TRMReport* report, TRMVariables& aliases);

    // Report scripting: whether the dataset field a variable stands for is
    // null; false when no field is behind it.
    bool VariableFieldIsNull(const QString& name);

    // The compiled form of an expression text, when cached.
    bool CachedExpression(const QString& text, QString& compiled) const;
    void CacheExpression(const QString& text, const QString& compiled);

private:
    struct TFieldRef {
        TRMDataset* dataset = nullptr;
        QString field;
    };
    struct TRecord;

    void ReadRecord(platform::TStream& stream, TRecord& record) const;
    void ApplyRecord(TRecord& record, bool merge);
    // Resolves a field reference and caches it under name.
    bool ResolveAndCache(const QString& name, const QString& reference);
    const TFieldRef* CachedField(const QString& name);
    platform::Variant FieldValue(const TFieldRef& ref) const;
    platform::Variant EvaluateVariable(const QString& name, const QString& text);
    bool IsDisabled(const QString& name) const;

    TRMReport* report_;
    std::unique_ptr<TRMVariables> variables_;
    std::unique_ptr<TRMVariables> fieldAliases_;
    std::unique_ptr<platform::TStringList> disabledDatasets_;
    std::unique_ptr<platform::TStringList> enabledDatasets_;
    // Names resolved to a dataset field, by their folded form.
    QHash<QString, TFieldRef> cache_;
    // The texts expressions recently asked with and what they resolved to,
    // the latest first: a band asks for the same few names on every row, so
    // they are found without folding or hashing them.
    std::vector<std::pair<QString, TFieldRef>> recent_;
    // RMDataSetList's removal count when the caches were filled: once a
    // dataset has gone they are emptied before their next use.
    quint64 removalsSeen_ = 0;
    // Expression texts and their reverse-Polish form.
    QHash<QString, QString> exprCache_;
    // Variables whose expressions are being evaluated, so that one reached
    // again through its own expression stops instead of recursing.
    QSet<QString> evaluating_;
};

// Maps real field names to the names shown through a table of a database:
// key, real field name and display name columns.
class TRMFieldFieldNames : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMFieldFieldNames)
    TRMFieldFieldNames() = default;

    const QString& TableName() const { return tableName_; }
    void SetTableName(const QString& value) { tableName_ = value; }
    const QString& FieldName() const { return fieldName_; }
    void SetFieldName(const QString& value) { fieldName_ = value; }
    const QString& FieldAlias() const { return fieldAlias_; }
    void SetFieldAlias(const QString& value) { fieldAlias_ = value; }
    platform::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(platform::TDataSet* value) { dataSet_ = value; }
    void Assign(const platform::TPersistent* source) override;

private:
    QString tableName_ = QStringLiteral("TableName");
    QString fieldName_ = QStringLiteral("FieldName");
    QString fieldAlias_ = QStringLiteral("FieldAlias");
    platform::TDataSet* dataSet_ = nullptr;
};

class TRMDataDictionary : public platform::TComponent {
public:
    KELVORA_CLASS(TRMDataDictionary)
    explicit TRMDataDictionary(platform::TComponent* owner);
    ~TRMDataDictionary() override;

    TRMFieldFieldNames* FieldFieldNames() const { return fieldFieldNames_.get(); }
    void SetFieldFieldNames(TRMFieldFieldNames* value);
    // The table's dataset; forgotten when it is freed.
    void SetDataSet(platform::TDataSet* value);

    // The real field name of a display name under key; false without a
    // table or a matching row (both compared ignoring case).
    bool GetRealFieldName(const QString& key, const QString& displayName, QString& realName) const;
    // Replaces each field name found under key (exact case) by its display
    // name.
    void GetVirtualFieldsName(const QString& key, platform::TStrings& list) const;

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    std::unique_ptr<TRMFieldFieldNames> fieldFieldNames_;
};

} // namespace zivurozuzidev
