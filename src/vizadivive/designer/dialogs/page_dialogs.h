#pragma once

#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/dialogs/editor_dialog_support.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

// The dialogs that shape a report page: its paper, trays, columns and
// printing switches, what a data band iterates, and where a group breaks.
// Each writes its object only when closed with OK, and OK first reads every
// number field: a text that is not a number keeps the dialog open on it.
namespace vizadivive {

class TfrxComboEdit;
class TfrxDataBand;
class TfrxGroupHeader;
class TfrxReportPage;

// Millimetres in the designer's units and back; horizontal says whether the
// length runs across the page (character cells are wider than high).
double frxMmToUnits(TfrxDesignerUnits units, bool horizontal, double mm);
double frxUnitsToMm(TfrxDesignerUnits units, bool horizontal, double value);

// Edits the designer's current page and every sub-report page on it.
class TfrxPageEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxPageEditorForm(QWidget* owner = nullptr);

    // The designer window's units, taken when the dialog shows; centimetres
    // for another designer until set.
    TfrxDesignerUnits Units() const { return units_; }
    void SetUnits(TfrxDesignerUnits value) { units_ = value; }
    // The page to edit; the designer's current page when none is set.
    void SetPage(TfrxReportPage* value) { page_ = value; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Lengths {
        double width, height, left, top, right, bottom, columnWidth;
        QStringList positions; // millimetres, as stored
    };
    void Prepare();
    void OrientationClicked();
    void PaperChanged();
    void ColumnsChanged(int columns);
    // The fields in millimetres, or false after the conversion message.
    bool ReadLengths(Lengths& lengths);
    void Apply(TfrxReportPage& page, const Lengths& lengths) const;
    QString ToUnits(bool horizontal, double mm) const;
    // The field's length in millimetres; raises the conversion error.
    double FromUnits(bool horizontal, const QLineEdit& edit) const;

    TfrxDesignerUnits units_ = TfrxDesignerUnits::duCM;
    TfrxReportPage* page_ = nullptr;
    bool prepared_ = false;
    bool updating_ = false;
    QComboBox* sizeCB_;
    QLineEdit* widthE_;
    QLineEdit* heightE_;
    QRadioButton* portraitRB_;
    QRadioButton* landscapeRB_;
    QLabel* portraitImg_;
    QLabel* landscapeImg_;
    QLineEdit* marginLeftE_;
    QLineEdit* marginTopE_;
    QLineEdit* marginRightE_;
    QLineEdit* marginBottomE_;
    QComboBox* tray1CB_;
    QComboBox* tray2CB_;
    QSpinBox* upDown1_;
    QLineEdit* columnWidthE_;
    QPlainTextEdit* columnPositionsM_;
    QComboBox* duplexCB_;
    QCheckBox* printOnPrevCB_;
    QCheckBox* mirrorMarginsCB_;
    QCheckBox* largeHeightCB_;
    QCheckBox* endlessWidthCB_;
    QCheckBox* endlessHeightCB_;
    QLabel* unitL_[7];
};

// Which dataset a data band iterates, or how many rows it prints without one.
class TfrxDataBandEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxDataBandEditorForm(QWidget* owner = nullptr);

    TfrxDataBand* DataBand() const { return band_; }
    void SetDataBand(TfrxDataBand* value) { band_ = value; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Prepare();

    TfrxDataBand* band_ = nullptr;
    bool prepared_ = false;
    QListWidget* datasetsLB_;
    QSpinBox* recordsUD_;
    TfrxComboEdit* filterE_;
};

// The break condition of a group header, a data field or an expression.
class TfrxGroupEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxGroupEditorForm(QWidget* owner = nullptr);

    TfrxGroupHeader* GroupHeader() const { return group_; }
    void SetGroupHeader(TfrxGroupHeader* value) { group_ = value; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Prepare();
    void ModeClicked();
    void ListFields();

    TfrxGroupHeader* group_ = nullptr;
    bool prepared_ = false;
    QRadioButton* dataFieldRB_;
    QRadioButton* expressionRB_;
    QComboBox* dataSetCB_;
    QComboBox* dataFieldCB_;
    TfrxComboEdit* expressionE_;
    QCheckBox* keepGroupTogetherCB_;
    QCheckBox* startNewPageCB_;
    QCheckBox* outlineCB_;
    QCheckBox* drillCB_;
    QCheckBox* resetCB_;
};

} // namespace vizadivive
