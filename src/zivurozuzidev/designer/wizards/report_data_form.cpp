/*
 * Lets the user tick which datasets a report may use. Edit drives the form: it sets the report,
 * has Fill build the checkable list, runs the dialog through the prompt service and, on OK,
 * rewrites the enabled list from the ticked rows. Fill reads the report's dictionary, so
 * FCurReport must be set first. The enabled list is not touched before acceptance, so cancelling
 * leaves it as it was.
 */
#include "zivurozuzidev/designer/wizards/report_data_form.h"

#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_component.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zivurozuzidev {

TRMEditorReportDataForm::TRMEditorReportDataForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMEditorReportDataForm"));
    setWindowTitle(RMLoadStr(45943));
    resize(308, 262);
    auto* column = new QVBoxLayout(this);
    lstDatasets = new QListWidget(this);
    lstDatasets->setObjectName(QStringLiteral("lstDatasets"));
    lstDatasets->setUniformItemSizes(true);
    column->addWidget(lstDatasets, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnOK = new QPushButton(RMLoadStr(47000), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(RMLoadStr(47001), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    column->addLayout(row);
    QObject::connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TRMEditorReportDataForm::Fill()
{
    TRMDictionary& dictionary = *FCurReport->Dictionary();
    platform::TStringList names;
    dictionary.GetDataSets(names, true);
    const platform::TStringList& enabled = *dictionary.EnabledDatasets();
    const QString preselected = RMLastDataSetName();
    int current = 0;
    for (int i = 0; i < names.Count(); ++i) {
        auto* item = new QListWidgetItem(names.Strings(i), lstDatasets);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With an empty enabled list every row starts ticked; with only A enabled out of A and B,
        // just A does.
        const bool checked = enabled.Count() == 0 || enabled.IndexOf(names.Strings(i)) >= 0;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(item->sizeHint().width(), 16));
        // Selects the row of the last used dataset, whatever its case; with no match the first row
        // stays current.
        if (!preselected.isEmpty() && names.Strings(i).compare(preselected, Qt::CaseInsensitive) == 0)
            current = i;
    }
    if (lstDatasets->count() > 0)
        lstDatasets->setCurrentRow(current);
}

// Both accept and reject end up here, so one check covers every way of confirming. Returning
// without the base call keeps the dialog open with its ticks intact.
void TRMEditorReportDataForm::done(int result)
{
    if (result == QDialog::Accepted) {
        bool any = false;
        for (int i = 0; i < lstDatasets->count(); ++i)
            any = any || lstDatasets->item(i)->checkState() == Qt::Checked;
        // No name in the list would mean every dataset, the opposite of
        // what the user asked for.
        if (!any && lstDatasets->count() > 0) {
            platform::MessageBox(QStringLiteral("请至少选择一个数据源。"), RMLoadStr(47006),
                                 platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
    }
    QDialog::done(result);
}

bool TRMEditorReportDataForm::Edit(TRMReport& report)
{
    TRMEditorReportDataForm form;
    form.FCurReport = &report;
    form.Fill();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    if (platform::Prompts().ExecDialog(form) != QDialog::Accepted)
        return false;
    platform::TStringList& enabled = *report.Dictionary()->EnabledDatasets();
    // Rebuilt from the rows shown, so an enabled name that the dictionary no longer lists drops
    // out here.
    enabled.Clear();
    for (int i = 0; i < form.lstDatasets->count(); ++i)
        if (form.lstDatasets->item(i)->checkState() == Qt::Checked)
            enabled.Add(form.lstDatasets->item(i)->text());
    return true;
}

} // namespace zivurozuzidev
