#pragma once

#include "platform/print/printer_system.h"
#include "zivurozuzidev/core/engine/preview_services.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The dialog a report shows before it prints: printer (with what the
// spooler says of it), copies and collation, page range, odd or even
// pages, scaling to another paper or by a factor, print offsets, colour,
// background pictures, two-sided printing and printing to a file.
// Choosing a printer switches the printer being set up at once, so its
// papers can be offered; Cancel puts the printer back.
namespace zivurozuzidev {

class TRMPrinter;
class TRMSpinEdit;

// The status line of a printer: "打印" while jobs wait, else "空闲";
// replaced by the text of the one condition the spooler reports, if it
// reports exactly one; then the number of jobs waiting.
QString RMPrinterStatusText(const platform::PrinterStatus& status);

class TRMPrintDialog : public QDialog, public TRMPrintDialogForm {
public:
    // The dialog sets up the printer it is given (not owned).
    explicit TRMPrintDialog(TRMPrinter* printer, QWidget* parent = nullptr);
    ~TRMPrintDialog() override;

    TRMPrinter* Printer() const { return printer_; }

    bool Execute() override;
    void ChangeVirtualPrinter() override;
    void GetPageInfo(int& paperWidth, int& paperHeight, int& paperSize) override;
    int GetScaleFactor() override;
    int GetCopies() override;
    void SetCopies(int value) override;

    QGroupBox* GroupBox1;
    QLabel* Label4;
    QComboBox* cmbPrinters;
    QPushButton* btnPrinterProp;
    QLabel* Label6;
    QLabel* lblStatus;
    QLabel* Label7;
    QLabel* lblType;
    QLabel* Label8;
    QLabel* lblPosition;
    QLabel* Label9;
    QLabel* lblCommon;
    QCheckBox* chkTaoda;
    QCheckBox* chkColorPrint;
    QCheckBox* chkPrintToFile;
    QGroupBox* GroupBox3;
    QLabel* lblCopies;
    TRMSpinEdit* FSpinCopies;
    QCheckBox* chkCollate;
    QLabel* imgCollate;
    QGroupBox* GroupBox2;
    QRadioButton* rdbPrintAll;
    QRadioButton* rbdPrintCurPage;
    QRadioButton* rbdPrintPapges;
    QLineEdit* edtPages;
    QLabel* Label2;
    QGroupBox* GroupBox4;
    QLabel* Label3;
    QComboBox* cmbScalePapers;
    QLabel* lblScale;
    TRMSpinEdit* FScale;
    QGroupBox* GroupBox5;
    QLabel* lblPrnOffsetTop;
    QLabel* lbllblPrnOffsetLeft;
    TRMSpinEdit* FSpinOffsetTop;
    TRMSpinEdit* FSpinOffsetLeft;
    QGroupBox* GroupBox6;
    QLabel* Label5;
    QComboBox* cmbPrintAll;
    QLabel* Label1;
    QComboBox* cmbDuplex;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    // OK closes only with a page text that reads and, printing to a file,
    // a file chosen; any other close puts the printer back.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrinterChanged();
    void UpdatePrinterInfo();
    void PropertiesClicked();
    bool CheckPageText();
    // The list entry of a list box item: the virtual printer is not shown.
    static int EntryOfItem(int item) { return item <= 0 ? 0 : item + 1; }

    TRMPrinter* printer_;
    int FOldIndex = 0;
};

} // namespace zivurozuzidev
