#pragma once

#include "vizadivive/exports/export_dialog.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/model/interfaces/export_filter_base.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;

// The CSV export: every prepared page is laid out on the export matrix and
// each grid row becomes one line of delimited fields, one field per covered
// cell, so every line of a page has the same number of fields.
namespace vizadivive {

class TfrxIEMatrix;

class TfrxCSVExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxCSVExport)
    explicit TfrxCSVExport(platform::TComponent* owner);
    // A filter for one export that never enters the export menus.
    static std::unique_ptr<TfrxCSVExport> CreateNoRegister();
    ~TfrxCSVExport() override;

    QString GetDescription() const override;
    int ShowModal() override;
    bool Start() override;
    void StartPage(TfrxComponent* page, int index) override;
    void ExportObject(TfrxComponent* obj) override;
    void FinishPage(TfrxComponent* page, int index) override;
    void Finish() override;

    // Only the first character counts; empty means the list separator.
    QString Separator;
    bool OEMCodepage = false;
    bool UTF8 = false;
    bool OpenAfterExport = false;
    bool NoSysSymbols = true;
    bool ForcedQuotes = false;

private:
    explicit TfrxCSVExport(Unregistered);
    void SetDefaults();
    QChar SeparatorChar() const;
    QByteArray Encode(const QString& text) const;
    QString QuoteField(QString text, QChar separator) const;
    void WritePageRows();
    // Appends the field of a text object's lines and its separator without
    // building text; false (nothing appended) when the text is not plain
    // ASCII or the code page does not keep ASCII.
    bool AppendPlainField(QByteArray& out, const QStringList& lines, QChar separator) const;

    std::unique_ptr<TfrxIEMatrix> matrix_;
    TfrxExportTarget target_;
    bool asciiKept_ = false;
};

class TfrxCSVExportDialog : public TfrxExportDialog {
public:
    explicit TfrxCSVExportDialog(TfrxCSVExport& filter);

    QCheckBox* OEMCB;
    QLabel* SeparatorLB;
    QLineEdit* SeparatorE;

protected:
    void LoadOptions() override;
    void StoreOptions() override;

private:
    TfrxCSVExport& csv_;
};

} // namespace vizadivive
