/*
 * Builds the confirm and cancel buttons as children of the dialog, wires them to accept and
 * reject, and returns them through the reference parameters.
 */
#include "zivurozuzidev/designer/dialogs/dialog_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace zivurozuzidev {

QHBoxLayout* RMOkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel)
{
    ok = RMNamed(new QPushButton(QStringLiteral("确认"), &dialog), QStringLiteral("btnOK"));
    ok->setDefault(true);
    cancel = RMNamed(new QPushButton(QStringLiteral("取消"), &dialog), QStringLiteral("btnCancel"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Created without a parent; the caller adds it to a layout.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace zivurozuzidev
