#pragma once

#include "zivurozuzidev/core/model/report_types.h"

#include <QDialog>
#include <functional>
#include <vector>

class QGroupBox;
class QPushButton;
class QRadioButton;

// The chooser of a new band's kind: one button per kind, the cross kinds
// in a group of their own. Kinds a page may hold once are offered only
// while the page has none, and a child sub-report's page gets no title,
// summary, page or column header or footer.
namespace zivurozuzidev {

class TRMBandTypesForm : public QDialog {
public:
    explicit TRMBandTypesForm(QWidget* parent);

    // Enables the buttons (hasBand: whether the page already holds a band
    // of a kind) and checks the first enabled ordinary kind.
    void Prepare(const std::function<bool(int)>& hasBand);
    QRadioButton* Button(TRMBandType kind) const { return buttons_.at(size_t(kind)); }

    TRMBandType SelectedTyp = TRMBandType::rmbtNone;
    bool IsSubreport = false;
    QGroupBox* grbBands;
    QGroupBox* GroupBox1;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QRadioButton*> buttons_;
};

} // namespace zivurozuzidev
