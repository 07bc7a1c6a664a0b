#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// The report-data dialog: which of the dictionary's datasets the report
// may use. The report keeps the names in its dictionary's enabled list; an
// empty list means every dataset, so the dialog shows every box checked
// then and refuses to be confirmed with none checked.
namespace zivurozuzidev {

class TRMReport;

class TRMEditorReportDataForm : public QDialog {
public:
    explicit TRMEditorReportDataForm(QWidget* parent = nullptr);

    // Shows the dialog on report; after OK the enabled list holds the
    // checked names in list order and the answer is true.
    static bool Edit(TRMReport& report);

    QListWidget* lstDatasets;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TRMReport* FCurReport = nullptr;

protected:
    void done(int result) override;

private:
    void Fill();
};

} // namespace zivurozuzidev
