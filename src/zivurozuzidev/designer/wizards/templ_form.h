#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The New-report dialog of File > New: a blank report of one of the known
// page kinds or a template file of the template folder (first tab), or a
// registered report wizard (second tab). Showing a template's description
// and picture reads the file into a scratch report, so the report being
// designed never changes here.
namespace zivurozuzidev {

class TRMReport;
struct TRMWizardClass;

// What an item of the template list stands for.
struct TTemplObject {
    // The page class of a blank kind; empty for a template file.
    QString FDefaultPageClassName;
    // The template file; empty for a blank kind.
    QString FileName;
};

class TRMTemplForm : public QDialog {
public:
    explicit TRMTemplForm(QWidget* parent = nullptr);
    ~TRMTemplForm() override;

    // The kind name a blank report of a page class shows: "TRMReportPage"
    // gives "Report", "TRMGridReportPage" "GridReport".
    static QString KindName(const QString& pageClassName);

    QTabWidget* PageControl1;
    QListWidget* lstTemplates;
    QListWidget* lstWizards;
    QGroupBox* grpPreview;
    QPlainTextEdit* memDescription;
    QLabel* imgPicture;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    TRMReport* FReport = nullptr;
    QString FFileExt = QStringLiteral("*.rmt");
    // 1 the template list, 2 the wizard list; 0 before a choice.
    int atype = 0;
    QString TemplName;
    const TRMWizardClass* WizardClass = nullptr;
    QString DefaultPageClassName;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillTemplates();
    void FillWizards();
    void TemplateChosen();
    void WizardChosen();
    void ShowTemplateHeader(const QString& fileName);
    const TTemplObject* ItemObject(const QListWidgetItem* item) const;

    std::vector<std::unique_ptr<TTemplObject>> objects_;
};

} // namespace zivurozuzidev
