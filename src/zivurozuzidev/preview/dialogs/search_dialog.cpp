/*
 * Builds a fixed-size find dialog in its constructor and readies the text field whenever the
 * dialog is shown. It runs no search; its controls hold the choices.
 */
#include "zivurozuzidev/preview/dialogs/search_dialog.h"

#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zivurozuzidev {

TRMPreviewSearchForm::TRMPreviewSearchForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMPreviewSearchForm"));
    setWindowTitle(RMLoadStr(46400));
    setFixedSize(330, 164);
    RMApplyDialogFont(*this);

    Label1 = RMMakeLabel(this, "Label1", 8, 12, 46401);
    edtSearchTxt = RMMakeControl<QLineEdit>(this, "edtSearchTxt", QRect(76, 8, 246, 21));
    Label1->setBuddy(edtSearchTxt);
    GroupBox1 = RMMakeControl<QGroupBox>(this, "GroupBox1", QRect(8, 38, 153, 80), 46392);
    chkCaseSensitive = RMMakeControl<QCheckBox>(GroupBox1, "chkCaseSensitive", QRect(10, 22, 135, 19), 46403);
    chkWholewords = RMMakeControl<QCheckBox>(GroupBox1, "chkWholewords", QRect(10, 48, 135, 19), 46404);
    GroupBox2 = RMMakeControl<QGroupBox>(this, "GroupBox2", QRect(169, 38, 153, 80), 46405);
    rdbFromFirst = RMMakeControl<QRadioButton>(GroupBox2, "rdbFromFirst", QRect(10, 22, 135, 19), 46406);
    // Radio buttons exclude one another among those of the same parent, so both choices sit in
    // GroupBox2; checking one here means a choice exists from the start.
    rdbFromFirst->setChecked(true);
    rdbFromCursor = RMMakeControl<QRadioButton>(GroupBox2, "rdbFromCursor", QRect(10, 48, 135, 19), 45046);
    RMMakeOkCancel(this, 162, 130, btnOK, btnCancel);
}

void TRMPreviewSearchForm::showEvent(QShowEvent* event)
{
    // Done at each showing, not in the constructor, so that in a dialog shown again typing
    // replaces the text left there.
    QDialog::showEvent(event);
    edtSearchTxt->setFocus(Qt::OtherFocusReason);
    edtSearchTxt->selectAll();
}

} // namespace zivurozuzidev
