#pragma once

#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/core/model/designer_base.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The display-format dialog: a kind (text, number, date, time, Boolean),
// one of its formats or a custom text, and for numbers the decimals and the
// decimal separator. It edits the format of the selected text objects, or
// composes the format text a memo carries after " #".
namespace zivurozuzidev {

class TRMDisplayFormatForm : public QDialog, public TRMObjEditorForm {
public:
    explicit TRMDisplayFormatForm(QWidget* parent = nullptr);

    // The format of a text object; after OK written into every selected
    // text object of the designer's page, as one undo step.
    int ShowEditor(TRMView* view) override;
    // From zeroed settings: true and the format text after OK ("N#,##0.00",
    // "Dyyyy/mm/dd" …; empty for the text kind).
    bool Execute(QString& formatText);

    // Runs the dialog on FDisplayFormat and FDisplayFormatStr; true when
    // they hold what the user confirmed.
    bool Run();

    TRMFormat FDisplayFormat;
    QString FDisplayFormatStr;

    QListWidget* lstFolder;
    QListWidget* lstType;
    QLineEdit* edtDec;
    QLineEdit* edtSpl;
    QLineEdit* edtForamt;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTypes();
    void TypeChosen();
    void TryAccept();
};

// The format text a memo carries after " #" for a confirmed format:
// empty for text; the number, date, time or Boolean pattern by type, or the
// custom text for the custom entry.
QString RMFormatTextOf(const TRMFormat& format, const QString& customText);

} // namespace zivurozuzidev
