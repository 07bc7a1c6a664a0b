#pragma once

#include "platform/data/dataset.h"
#include "zivurozuzidev/core/engine/preview_services.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// The data-filter dialog a master-data band shows before a report builds:
// a grid of conditions (parentheses, "并且"/"或者", field, operator, value),
// edited with controls laid over the selected row, composed into the
// filter text of the band's dataset. Values are written as literals the
// filter reads, checked against their field's kind, so what the user types
// only ever stands for a value.
namespace zivurozuzidev {

class TRMReport;
class TRMDBDataSet;

// One condition row: the texts of the grid's columns 1 to 7 (left
// parentheses button, left parentheses, logic word, field, operator,
// value, right parentheses), as shown.
struct TRMFilterRow {
    std::array<QString, 7> Cells;
    QString LeftParens() const { return Cells[1]; }
    QString Logic() const { return Cells[2]; }
    QString Field() const { return Cells[3]; }
    QString Operator() const { return Cells[4]; }
    QString Value() const { return Cells[5]; }
    QString RightParens() const { return Cells[6]; }
};

// A field the dialog offers: the name the report shows, the dataset's own
// name and its kind.
struct TRMFilterField {
    QString Shown;
    QString Real;
    platform::TFieldType Type = platform::ftString;
};

struct TRMComposedFilter {
    QString Text;
    // Rows left out for want of a value, one line each.
    QStringList Notes;
    // Values that are no literal of their field's kind, one line each;
    // the final text is not to be used while there are any.
    QStringList Problems;
};

// The operators and logic words as shown, in list order.
QStringList RMFilterOperatorNames();
QStringList RMFilterLogicNames();

// Composes the rows: the display form shows the fields and logic words as
// the lists do; the final form, the filter text, uses the dataset's field
// names (in brackets unless plain identifiers) and AND/OR. A row without a
// value is left out; a row's left parentheses follow its logic word.
TRMComposedFilter RMComposeFilter(const std::vector<TRMFilterRow>& rows, const std::vector<TRMFilterField>& fields,
                                  bool finalForm);

// The fields of a report dataset the dialog offers, as its report shows
// them; names holding "]" are left out (a filter cannot name them).
std::vector<TRMFilterField> RMFilterFields(TRMReport* report, TRMDBDataSet* dataset);

class TfrmRMDBFilter : public QDialog {
public:
    TfrmRMDBFilter(TRMReport* report, TRMDBDataSet* dataset, QWidget* parent = nullptr);
    ~TfrmRMDBFilter() override;

    // The composed filter text after OK.
    const QString& Filter() const { return FFilter; }
    const std::vector<TRMFilterField>& Fields() const { return fields_; }
    std::vector<TRMFilterRow> Rows() const;

    QTableWidget* ListView1;
    QPlainTextEdit* Memo1;
    QWidget* Panel1;
    QPushButton* btnAddOne;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    // The editors laid over the selected row, by column.
    QPushButton* btnDelete;
    QPushButton* btnLeft;
    QLineEdit* edtLeft;
    QComboBox* cmbBool;
    QComboBox* cmbFields;
    QComboBox* cmbRelation;
    QLineEdit* edtValue;
    QLineEdit* edtRight;
    QPushButton* btnRight;

protected:
    // OK closes only with a text the dataset's filter reads.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddRow();
    void DeleteRow();
    void PlaceEditors();
    void StoreCell(int column, const QString& text);
    void ShowFilter();
    void FocusChanged(QWidget* old, QWidget* now);
    bool InsideList(const QWidget* widget) const;

    TRMDBDataSet* FDataSet;
    QString FFilter;
    std::vector<TRMFilterField> fields_;
    std::array<QWidget*, 9> editors_{};
    bool placing_ = false;
    QMetaObject::Connection focusWatch_;
};

// The dialog as a report's page building asks for it: the form on the
// band's dataset, shown modally; on OK FFilter holds the composed text.
class TRMDBFilterDialog : public TRMDBFilterDlg {
public:
    bool Execute() override;
};

} // namespace zivurozuzidev
