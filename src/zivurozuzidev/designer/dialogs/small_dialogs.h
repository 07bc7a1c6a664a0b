#pragma once

#include "platform/graphics/colors.h"
#include "zivurozuzidev/core/model/units.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class TPicture;
}

// The designer's small dialogs: the report information, the designer
// options and the description and picture of a new template.
namespace zivurozuzidev {

class TRMDesignerForm;
struct TRMDesignerOptionValues;

// The report's information texts.
struct TRMReportInfo {
    QString Title, Author, Company, CopyRight, Comment;
    friend bool operator==(const TRMReportInfo&, const TRMReportInfo&) = default;
};

class TRMReportProperty : public QDialog {
public:
    explicit TRMReportProperty(QWidget* parent = nullptr);
    // Shows ReportInfo; on OK it takes what the boxes hold, otherwise it
    // stays as it was. True on OK.
    bool Execute();

    TRMReportInfo ReportInfo;
    QLineEdit* edtTitle;
    QLineEdit* edtAuthor;
    QLineEdit* edtCompany;
    QLineEdit* edtCopyRight;
    QPlainTextEdit* memComment;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// The designer's options. The caller fills the controls and reads them
// back after OK; OK closes only while every grid size is a number above 0
// and within the page.
class TRMDesOptionsForm : public QDialog {
public:
    explicit TRMDesOptionsForm(QWidget* parent = nullptr);

    // The unit the report takes: "毫米" keeps thousandths of a millimetre
    // when the report had them and makes centimetres otherwise.
    TRMUnitType ChosenUnit(TRMUnitType previous) const;
    void ShowUnit(TRMUnitType unit);
    // Why OK cannot take the grid sizes, or an empty text.
    QString GridSizeFault() const;
    void accept() override;

    // The largest grid step the page allows, in screen pixels (0: none).
    double PageLimitPixels = 0;
    platform::TColor WorkSpaceColor = platform::clWhite;
    platform::TColor InspColor = platform::clWhite;

    QRadioButton* chkCM;
    QRadioButton* chkIN;
    QRadioButton* chkPT;
    QLineEdit* edtCM;
    QLineEdit* edtIN;
    QLineEdit* edtPT;
    QLineEdit* edtDialogForm;
    QCheckBox* CB1;
    QCheckBox* CB2;
    QPushButton* btnWorkSpaceColor;
    QWidget* pnbWorkSpace;
    QPushButton* btnInspColor;
    QWidget* pnbInsp;
    QCheckBox* CB5;
    QCheckBox* CB7;
    QCheckBox* chkShowDropDownField;
    QCheckBox* chkAutoOpenLastFile;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

class TRMTemplNewForm : public QDialog {
public:
    explicit TRMTemplNewForm(QWidget* parent = nullptr);
    ~TRMTemplNewForm() override;
    // Empties the description and the picture; true on OK.
    bool Execute();
    // Reads a bitmap file as the picture; an unreadable file is said and
    // leaves no picture.
    bool LoadBitmap(const QString& fileName);

    const platform::TPicture& Picture() const { return *picture_; }
    QPlainTextEdit* Memo1;
    QLabel* Image1;
    QPushButton* btnOpenBMPFile;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void ShowPicture();
    std::unique_ptr<platform::TPicture> picture_;
};

// The options dialog over the designer's values: true on OK, with the
// dialog's own checks passed and the edited values in values.
bool RMShowDesignerOptions(TRMDesignerOptionValues& values);
// Asks for the new template's description and picture and saves the
// report as the template fileName.
bool RMSaveAsTemplate(TRMDesignerForm& designer, const QString& fileName);

} // namespace zivurozuzidev
