#pragma once

#include "vizadivive/model/components/pages.h"

#include <QDialog>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The dialog that printing shows before it starts: printer, pages, copies and
// collation, print mode with its sheet paper, odd or even pages, order,
// two-sided mode and printing to a file. OK writes the choices into the
// report's print options, ADuplexMode and the current printer; Cancel
// selects the printer that was current before again and writes nothing.
namespace vizadivive {

class TfrxReport;

class TfrxPrintDialog : public QDialog {
public:
    explicit TfrxPrintDialog(QWidget* parent = nullptr);

    // Set by the caller before showing.
    TfrxReport* AReport = nullptr;
    // Set by the caller before showing, read back after OK.
    TfrxDuplexMode ADuplexMode = dmNone;
    // The printer index when the dialog was made.
    int OldIndex = -1;

    QGroupBox* Label12;
    QLabel* NameL;
    QComboBox* PrintersCB;
    QPushButton* PropButton;
    QLabel* WhereL;
    QLabel* WhereL1;
    QCheckBox* FileCB;
    QGroupBox* Label1;
    QRadioButton* AllRB;
    QRadioButton* CurPageRB;
    QRadioButton* PageNumbersRB;
    QLineEdit* PageNumbersE;
    QLabel* DescrL;
    QGroupBox* Label2;
    QLabel* CopiesL;
    QLineEdit* CopiesE;
    // Arrows that step the copies edit between 1 and 1000.
    QAbstractSpinBox* UpDown1;
    QCheckBox* CollateCB;
    QWidget* CopiesPB;
    QLabel* CollateImg;
    QLabel* NonCollateImg;
    QGroupBox* ScaleGB;
    QComboBox* PrintModeCB;
    QLabel* PagSizeL;
    QComboBox* PagPageSizeCB;
    QGroupBox* OtherGB;
    QLabel* PrintL;
    QComboBox* PrintPagesCB;
    QLabel* OrderL;
    QComboBox* OrderCB;
    QLabel* DuplexL;
    QComboBox* DuplexCB;
    QPushButton* OkB;
    QPushButton* CancelB;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PrintersCBClick();
    void PrintModeCBClick();
    void PropButtonClick();
    void PageNumbersRBClick();
    // The paper number of the sheet list's selection: 256 for the default
    // entry and for none.
    int SelectedSheetPaper() const;
};

} // namespace vizadivive
