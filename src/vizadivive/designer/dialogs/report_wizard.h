#pragma once

#include "vizadivive/model/interfaces/wizard_base.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// The report wizards of the new-item dialog: the standard wizard, which
// builds a list report from one dataset in five steps (dataset, fields,
// groups, layout, style), its dot-matrix variant, and the two wizards that
// start an empty report. The designer's report changes only when a wizard
// finishes, after the designer's save question allowed it.
namespace vizadivive {

class TfrxDataSet;
class TfrxReport;
class TfrxStyleSheet;
class TfrxStyles;

// The column widths of the built report: each column takes the larger of
// its header and data widths. With fitting on and a total wider than the
// page, every column starts at its header width and the room left on the
// page goes to the columns whose data is wider: those that need least get
// all they need while it lasts, the others share the rest evenly, so short
// values keep their width beside text columns whose declared width exceeds
// any page. When even the headers do not fit, every column is its header
// width scaled to the page.
std::vector<double> frxWizardColumnWidths(const std::vector<double>& headerWidths,
                                          const std::vector<double>& dataWidths, double pageWidth, bool fitWidth);

// The style sets the wizard offers: "wizstyle.xml" in folder when it holds
// any set, else the built-in sheet.
std::unique_ptr<TfrxStyleSheet> frxWizardStyleSheet(const QString& folder);

class TfrxStdWizardForm : public QDialog {
public:
    TfrxStdWizardForm(TfrxCustomDesigner* designer, bool dotMatrix, QWidget* parent = nullptr);
    ~TfrxStdWizardForm() override;

    // The folder "wizstyle.xml" is read from; the program's folder unless set
    // before the form is shown.
    static QString& StyleSheetFolder();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Preview;

    void Prepare();
    void UpdateButtons();
    void DataSetChanged();
    void LoadFields(QListWidget& into);
    void SelectedFieldsChanged();
    void MoveFields(QListWidget& from, QListWidget& to);
    void MoveCurrent(QListWidget& from, QListWidget& to);
    void Exchange(QListWidget& list, int by);
    void LayoutChanged();
    void StyleChanged();
    TfrxStyles* ChosenStyles() const;
    void BuildReport();

    TfrxCustomDesigner* designer_;
    TfrxReport* report_;
    bool dotMatrix_;
    bool prepared_ = false;
    std::vector<TfrxDataSet*> datasets_;
    std::unique_ptr<TfrxStyleSheet> styleSheet_;
    std::unique_ptr<TfrxReport> layoutReport_;
    std::unique_ptr<TfrxReport> styleReport_;
    QTabWidget* pages_;
    QWidget* styleTab_;
    QComboBox* datasetsCB_;
    QListWidget* fieldsLB_;
    QListWidget* selectedFieldsLB_;
    QListWidget* availableFieldsLB_;
    QListWidget* groupsLB_;
    QRadioButton* portraitRB_;
    QRadioButton* landscapeRB_;
    QWidget* portraitImg_;
    QWidget* landscapeImg_;
    QRadioButton* tabularRB_;
    QRadioButton* columnarRB_;
    QCheckBox* fitWidthCB_;
    Preview* layoutPB_;
    QListWidget* styleLB_;
    Preview* stylePB_;
    QPushButton* backB_;
    QPushButton* nextB_;
};

class TfrxStdWizard : public TfrxCustomWizard {
public:
    KELVORA_CLASS(TfrxStdWizard)
    // owner: the designer.
    explicit TfrxStdWizard(platform::TComponent* owner);
    QString GetDescription() const override;
    bool Execute() override;
};

class TfrxDotMatrixWizard : public TfrxCustomWizard {
public:
    KELVORA_CLASS(TfrxDotMatrixWizard)
    explicit TfrxDotMatrixWizard(platform::TComponent* owner);
    QString GetDescription() const override;
    bool Execute() override;
};

class TfrxStdEmptyWizard : public TfrxCustomWizard {
public:
    KELVORA_CLASS(TfrxStdEmptyWizard)
    explicit TfrxStdEmptyWizard(platform::TComponent* owner);
    QString GetDescription() const override;
    bool Execute() override;
};

class TfrxDMPEmptyWizard : public TfrxCustomWizard {
public:
    KELVORA_CLASS(TfrxDMPEmptyWizard)
    explicit TfrxDMPEmptyWizard(platform::TComponent* owner);
    QString GetDescription() const override;
    bool Execute() override;
};

// Replaces the designer's report by an empty one: a data page "Data" and a
// report page "Page1" (a dot-matrix page for dotMatrix) with its defaults.
void frxNewEmptyReport(TfrxCustomDesigner& designer, bool dotMatrix);

// Registers the four wizards in the wizard registry, in the new-item
// dialog's order; the shut-down takes them out again.
void frxReportWizardsStartup();
void frxReportWizardsShutdown();

} // namespace vizadivive
