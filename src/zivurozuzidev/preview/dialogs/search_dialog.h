#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The dialog that asks the preview what text to find: the text, whether
// letter case and whole words count, and whether to start at the first
// page or the current one. The preview fills and reads its controls.
namespace zivurozuzidev {

class TRMPreviewSearchForm : public QDialog {
public:
    explicit TRMPreviewSearchForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* edtSearchTxt;
    QGroupBox* GroupBox1;
    QCheckBox* chkCaseSensitive;
    QCheckBox* chkWholewords;
    QGroupBox* GroupBox2;
    QRadioButton* rdbFromFirst;
    QRadioButton* rdbFromCursor;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    // The text takes the focus with all of it selected.
    void showEvent(QShowEvent* event) override;
};

} // namespace zivurozuzidev
