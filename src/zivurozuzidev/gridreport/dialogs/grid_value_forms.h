#pragma once

#include "zivurozuzidev/core/model/units.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The two small number dialogs of the grid page editor: the grid's row and
// column counts, and one value that is either a count of rows or columns to
// insert or a row height or column width in a unit the user picks. Both
// check what was typed before they close with OK, so a refused number never
// reaches the grid.
namespace zivurozuzidev {

class TRMGridEx;
class TRMSpinEdit;

class TRMGetGridColumnsForm : public QDialog {
public:
    explicit TRMGetGridColumnsForm(QWidget* parent = nullptr);

    // Counts with the header column and row; the caller fills both.
    TRMSpinEdit* RowCountButton;
    TRMSpinEdit* ColCountButton;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Columns first, then rows, as OK left them.
    void ApplyTo(TRMGridEx& grid) const;

protected:
    void showEvent(QShowEvent* event) override;
    // OK only with counts from 2 up that the grid can hold.
    void done(int result) override;
};

class TRMEditCellWidthForm : public QDialog {
public:
    explicit TRMEditCellWidthForm(QWidget* parent = nullptr);

    // The unit picked: the button checked, the last one when none of the
    // first three is; writing it checks that unit's button.
    TRMUnitType UnitType() const;
    void SetUnitType(TRMUnitType value);
    // The value shown, kept in thousandths of a millimetre.
    qint32 mmValue() const { return FmmOldValue; }

    // The unit buttons' click: shows the kept value in the picked unit.
    void UnitClicked();

    QLabel* Label2;
    TRMSpinEdit* btnCount;
    QGroupBox* GroupBox3;
    QRadioButton* RB6;
    QRadioButton* RB7;
    QRadioButton* RB8;
    QRadioButton* RB9;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    // OK only with a count in the box's range, or a size from 0 to the
    // longest paper side.
    void done(int result) override;

private:
    void ValueChanged();
    bool CountMode() const;

    TRMUnitType FOldUnitType = TRMUnitType::rmutScreenPixels;
    qint32 FmmOldValue = 0;
    bool FBusy = false;
};

} // namespace zivurozuzidev
