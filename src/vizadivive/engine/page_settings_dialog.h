#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The dialog in which the preview lets the user change the paper, orientation
// and margins of a prepared page, for that page or for all pages. It edits
// the page the caller gives and writes it only on OK; sizes show in the unit
// the designer uses.
namespace vizadivive {

class TfrxReport;
class TfrxReportPage;

enum TfrxDesignerUnits { duCM, duInches, duPixels, duChars };

class TfrxPageSettingsForm : public QDialog {
public:
    explicit TfrxPageSettingsForm(QWidget* parent = nullptr);

    // Set by the caller before showing.
    TfrxReportPage* FPage = nullptr;
    TfrxReport* FReport = nullptr;

    // True when the settings are to go to all pages, so the report is to be
    // built again.
    bool NeedRebuild() const;

    QGroupBox* SizeL;
    QComboBox* SizeCB;
    QLabel* WidthL;
    QLabel* HeightL;
    QLineEdit* WidthE;
    QLineEdit* HeightE;
    QLabel* UnitL[6];
    QGroupBox* OrientationL;
    QRadioButton* PortraitRB;
    QRadioButton* LandscapeRB;
    QLabel* PortraitImg;
    QLabel* LandscapeImg;
    QGroupBox* MarginsL;
    QLabel* LeftL;
    QLabel* TopL;
    QLabel* RightL;
    QLabel* BottomL;
    QLineEdit* MarginLeftE;
    QLineEdit* MarginTopE;
    QLineEdit* MarginRightE;
    QLineEdit* MarginBottomE;
    QGroupBox* OtherL;
    QRadioButton* ApplyToCurRB;
    QRadioButton* ApplyToAllRB;
    QPushButton* OKB;
    QPushButton* CancelB;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PortraitRBClick();
    void SizeCBClick();
    void WidthEChange();
    // Millimetres as the display unit shows them, and back; a text that is
    // not a number raises EConvertError.
    QString ToUnits(double millimetres) const;
    double FromUnits(const QLineEdit* edit) const;

    TfrxDesignerUnits FUnits = duCM;
    bool FUpdating = false;
};

} // namespace vizadivive
