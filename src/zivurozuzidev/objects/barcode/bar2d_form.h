#pragma once

#include "platform/barcodes/st2d_barcode.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// The editor of the two-dimensional barcode object: the code (typed or an
// expression from the designer) with a live preview, one page per
// symbology with its settings, and the symbol saved as a picture. A code
// with a run of more than 17 digits is refused as it is typed. The preview
// never stops updating: data a symbol cannot hold shows its message in red.
// OK checks every number before the object changes.
namespace zivurozuzidev {

class TRM2DBarCodeView;
class TRMSpinEdit;

class TRM2DBarCodeForm : public QDialog {
public:
    explicit TRM2DBarCodeForm(QWidget* parent = nullptr);
    ~TRM2DBarCodeForm() override;

    // The dialog filled from the view, with the page of its type.
    void Load(TRM2DBarCodeView* view);
    // The view given the memo and the active page's settings.
    void Store();
    void UpdatePreview();
    // False, after telling the user, when the text holds a run of more
    // than 17 digits.
    static bool CheckDigitRuns(const QString& text);

    platform::TStPDF417Barcode* PreviewPDF417() const { return pdf417_.get(); }
    platform::TStMaxiCodeBarcode* PreviewMaxi() const { return maxi_.get(); }

    QWidget* pnlPreview;
    QLabel* lblCode;
    QPlainTextEdit* memCode;
    QToolButton* btnExpression;
    QToolButton* btnSavePicture;
    QToolButton* btnAbout;
    QLabel* lblSize;
    QLabel* lblWidth;
    QLabel* lblHeight;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    // PDF417 page
    QCheckBox* chkPDFShowText;
    QLabel* lblPDFPosition;
    QComboBox* cmbPDFPosition;
    QLabel* lblPDFCaption;
    QLineEdit* edtPDFCaption;
    QLabel* lblBarWidth;
    TRMSpinEdit* spnBarWidth;
    QLabel* lblColumns;
    TRMSpinEdit* spnColumns;
    QLabel* lblRows;
    TRMSpinEdit* spnRows;
    QLabel* lblECCLevel;
    QComboBox* cmbECCLevel;
    QCheckBox* chkTruncated;
    QCheckBox* chkRelativeHeight;
    QRadioButton* rdbLeft;
    QRadioButton* rdbCenter;
    QRadioButton* rdbRight;
    // MaxiCode page
    QCheckBox* chkMaxiShowText;
    QLabel* lblMaxiPosition;
    QComboBox* cmbMaxiPosition;
    QLabel* lblMaxiCaption;
    QLineEdit* edtMaxiCaption;
    QLabel* lblMode;
    QComboBox* cmbMode;
    QLabel* lblCountry;
    QLineEdit* edtCountry;
    QLabel* lblPostCode;
    QLineEdit* edtPostCode;
    QLabel* lblService;
    QLineEdit* edtService;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TPreviewPane;
    void Localize();
    void PageChanged();
    void ModeChanged();
    void ShowTextChanged(QCheckBox* box);
    void CodeChanged();
    void InsertExpression();
    void SavePicture();
    void Accept();
    platform::TStCustom2DBarcode& ActiveBarcode() const;
    void PaintPreview(TPreviewPane& pane, platform::TStCustom2DBarcode& bar);
    bool IsMaxiPage() const;

    TRM2DBarCodeView* view_ = nullptr;
    std::unique_ptr<platform::TStPDF417Barcode> pdf417_;
    std::unique_ptr<platform::TStMaxiCodeBarcode> maxi_;
    TPreviewPane* pdfPane_;
    TPreviewPane* maxiPane_;
    // Set while the dialog is filled and while an update runs.
    bool busy_ = true;
    // The code as last accepted, put back when an edit is refused.
    QString acceptedCode_;
    bool restoring_ = false;
    // The code's length limit on the MaxiCode page; 0 for none.
    int codeLimit_ = 0;
};

} // namespace zivurozuzidev
