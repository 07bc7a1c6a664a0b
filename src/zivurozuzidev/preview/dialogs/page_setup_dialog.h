#pragma once

#include <QDialog>
#include <QImage>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The page-setup dialog: printer, paper (a printer's paper or a size of
// one's own), orientation, paper source, margins, columns, title and print
// options of one page setting, with a small picture of the page and its
// margins. OK applies the paper to the printer and offers to move margins
// that lie where the printer cannot print; a printer that cannot take the
// paper keeps the dialog open with the reason.
namespace zivurozuzidev {

class TRMPageSetting;
class TRMPageSetupForm;
class TRMPrinter;
class TRMPrinterInfo;
class TRMReport;
class TRMSpinEdit;

// The page picture: the paper scaled into the control with a shadow, and
// the margins as a dotted rectangle.
class TRMPageImage : public QWidget {
public:
    TRMPageImage(TRMPageSetupForm& form, QWidget* parent);

    void SetLayout(int columns, int rowSpacing);
    int Columns() const { return FColumns; }
    // Draws the picture again from the form's setting and margins.
    void Redraw();
    const QImage& Picture() const { return FPageImage; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TRMPageSetupForm& form_;
    QImage FPageImage;
    int FColumns = 1;
};

class TRMPageSetupForm : public QDialog {
public:
    // The paper goes to printer on OK (not owned); the report, when there
    // is one, tells whether its other options apply.
    TRMPageSetupForm(TRMReport* report, TRMPrinter* printer, QWidget* parent = nullptr);
    ~TRMPageSetupForm() override;

    // The setting edited, owned by the form: filled by the caller before
    // showing, read back after OK.
    TRMPageSetting& PageSetting() const { return *FPageSetting; }

    // Shows the dialog on the setting; true on OK.
    bool Execute();
    // The same for a page already built: columns cannot change, the
    // unlimited-height box asks whether to apply to every page, and the
    // options tab shows only when the report can build again.
    bool PreviewPageSetup();

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QLabel* lblPrinterName;
    QComboBox* cmbPrinterNames;
    QLabel* Label9;
    QLineEdit* edtTitle;
    QLabel* lblPaperSize;
    QComboBox* cmbPaperNames;
    QLabel* lblPaperWidth;
    QLabel* lblPaperHeight;
    TRMSpinEdit* FSpinPaperWidth;
    TRMSpinEdit* FSpinPaperHeight;
    QGroupBox* GroupBox2;
    QRadioButton* rdbPortrait;
    QRadioButton* rdbLandscape;
    QLabel* imgPortrait;
    QLabel* imgLandScape;
    QCheckBox* chkUnlimitedHeight;
    QGroupBox* grbPreview;
    TRMPageImage* FPreviewPage;
    QWidget* TabSheet4;
    QLabel* lblPaperTray;
    QListWidget* lstBinNames;
    QWidget* TabSheet2;
    QGroupBox* GroupBox5;
    QLabel* lblColCount;
    QLabel* lblColGap;
    TRMSpinEdit* FSpinColCount;
    TRMSpinEdit* FSpinColGap;
    QGroupBox* GroupBox3;
    QLabel* lblMarginTop;
    QLabel* lblMarginBottom;
    QLabel* lblMarginLeft;
    QLabel* lblMarginRight;
    TRMSpinEdit* FSpinMarginTop;
    TRMSpinEdit* FSpinMarginBottom;
    TRMSpinEdit* FSpinMarginLeft;
    TRMSpinEdit* FSpinMarginRight;
    QWidget* TabSheet3;
    QGroupBox* GroupBox1;
    QCheckBox* chkPrintToPrevPage;
    QCheckBox* chkDoublePass;
    QCheckBox* chkTaoda;
    QCheckBox* chkColorPrint;
    QCheckBox* chkNewPage;
    QCheckBox* chkConvertNulls;
    QLabel* Label1;
    QComboBox* cmbDuplex;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadSetting();
    void ShowSetting();
    void PrinterChanged();
    void RefreshControls();
    void PaperChosen();
    void PaperSizeEdited();
    void OrientationClicked();
    void SourceClicked();
    void RedrawPicture();
    // Takes the boxes and spin edits into the setting.
    void StoreOptions();
    // Applies the paper to the printer; false, after telling the user, when
    // the printer would not take it.
    bool ApplyToPrinter();
    bool CancelFocused() const;

    std::unique_ptr<TRMPageSetting> FPageSetting;
    bool FUpdating = false;
    TRMPrinterInfo* FPrinterInfo = nullptr;
    TRMReport* FCurReport;
    TRMPrinter* FCurPrinter;
};

} // namespace zivurozuzidev
