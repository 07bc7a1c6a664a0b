#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class TSaveDialog;
}

// The pattern every export dialog shares: a fixed dialog in Tahoma 8 whose
// captions come from the resource texts by key, a page-range group (all
// pages, the current page, or a page list typed into an edit that takes only
// digits, "," and "-"), an export-settings group the filter fills, OK and
// Cancel, F1 for help, the layout mirrored for right-to-left reading, and
// after OK the save dialog that asks for the file unless the filter runs as
// a slave export.
namespace vizadivive {

class TfrxCustomExportFilter;

// Modal results.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// The widget with its object name, the name tests and help find it by.
template <typename T>
T* frxNamed(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

class TfrxExportDialog : public QDialog {
public:
    // The form of clientWidth × clientHeight pixels, captioned by the text of
    // captionKey; className names the dialog for its help topic; filterKey
    // and extKey give the save dialog's file-type filter and extension.
    TfrxExportDialog(TfrxCustomExportFilter& filter, const char* className, const char* captionKey, int clientWidth,
                     int clientHeight, const char* filterKey, const char* extKey);
    ~TfrxExportDialog() override;

    // Shows the dialog; on OK stores the page choice and the options and
    // asks for the file. mrOk, or mrCancel when either was cancelled.
    int Execute();

    QGroupBox* GroupPageRange;
    QRadioButton* AllRB;
    QRadioButton* CurPageRB;
    QRadioButton* PageNumbersRB;
    QLineEdit* PageNumbersE;
    QLabel* DescrL;
    QGroupBox* GroupQuality;
    QCheckBox* OpenCB;
    QPushButton* OkB;
    QPushButton* CancelB;
    std::unique_ptr<platform::TSaveDialog> SaveDialog1;

protected:
    // A check box of the export-settings group at (left, top), captioned by key.
    QCheckBox* AddCheckBox(const char* name, const char* key, int left, int top);
    // The filter's options into the controls, and back after OK.
    virtual void LoadOptions() = 0;
    virtual void StoreOptions() = 0;
    // Whether OK may close the dialog: a dialog with typed values checks
    // them here, says what is wrong and stays open.
    virtual bool CanClose() { return true; }
    // Whether OK goes on to the save dialog.
    virtual bool AsksForFile() const;
    // Puts every child at its mirrored place when the application reads
    // right to left; descendants call it once their controls exist.
    void MirrorForRightToLeft();

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // OK with a page range that cannot be read says so and keeps the dialog.
    void done(int result) override;

    TfrxCustomExportFilter& Filter;

private:
    // Grows the page-range group to the lines its hint wraps to, taking the
    // room from the export settings below.
    void FitPageRangeHint();

    QString className_;
};

} // namespace vizadivive
