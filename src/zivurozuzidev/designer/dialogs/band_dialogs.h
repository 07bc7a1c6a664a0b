#pragma once

#include "zivurozuzidev/core/model/designer_base.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

// The dialogs of bands and aggregates: a band's data source, a group
// header's condition and options, and what a calculating memo adds up.
// Each confirmed dialog changes its objects as one undo step.
namespace zivurozuzidev {

class TRMCustomBandView;

class TRMBandEditorForm : public QDialog, public TRMObjEditorForm {
public:
    explicit TRMBandEditorForm(QWidget* parent = nullptr);
    int ShowEditor(TRMView* view) override;

    QListWidget* lstDatasets;
    QLabel* Label2;
    QSpinBox* FEdtNum;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void EntryChosen();
};

class TRMGroupEditorForm : public QDialog {
public:
    explicit TRMGroupEditorForm(QWidget* parent = nullptr);
    // Runs the dialog for a group header; after OK the band takes the
    // condition and options.
    void ShowEditor(TRMView* view);

    QLineEdit* Edit1;
    QToolButton* btnExpr;
    QCheckBox* chkKeepFooter;
    QCheckBox* chkKeepTogether;
    QCheckBox* chkNewPageAfter;
    QCheckBox* chkOutline;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

class TRMCalcMemoEditorForm : public QDialog, public TRMObjEditorForm {
public:
    explicit TRMCalcMemoEditorForm(QWidget* parent = nullptr);
    int ShowEditor(TRMView* view) override;

    // The data band aggregated over, by name; empty for none.
    QString GroupBand() const;
    void SetGroupBand(const QString& name);
    // The group header that resets the aggregate; empty for none.
    QString ResetGroupName() const;
    void SetResetGroupName(const QString& name);

    QGroupBox* rdgType;
    QButtonGroup* TypeButtons;
    QListWidget* lstGroups;
    QComboBox* cmbGroupBands;
    QLineEdit* edtFilter;
    QToolButton* btnExpr;
    QCheckBox* chkResetAfterPrint;
    QCheckBox* chkCalcNoVisible;
    QGroupBox* GroupBox2;
    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
    QLineEdit* Edit2;
    QToolButton* SpeedButton2;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    TRMView* view_ = nullptr;
};

} // namespace zivurozuzidev
