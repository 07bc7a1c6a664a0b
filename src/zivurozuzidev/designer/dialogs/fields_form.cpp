/*
 * Shows what a report can print in two lists, the sources and the entries of the selected source,
 * and turns the picked entry into the reference text handed back to the caller. Position ties it
 * all together: a source's row in sources_.Names decides whether it is a dataset, a variable
 * category or the system variables, and an entry's row indexes entries_. RMShowFieldsForm calls
 * Fill before running the dialog, and the accepted signal makes TakeChoice store the result that
 * is copied out afterwards.
 */
#include "zivurozuzidev/designer/dialogs/fields_form.h"

#include "platform/runtime/string_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

const QString kSystemSource = QStringLiteral("系统变量");

struct TSystemVariable {
    const char16_t* Shown;
    const char* Name;
};
// The order is binding: RMFieldEntries lists these first under the system source, and
// RMSystemVariableName maps a row back by the same index, so row 2 shows 日期 and yields _RM_Date.
constexpr TSystemVariable kSystemVariables[] = {
    {u"页#", "_RM_Page"},
    {u"应用程序路径", "_RM_ApplicationPath"},
    {u"日期", "_RM_Date"},
    {u"时间", "_RM_Time"},
    {u"日期时间", "_RM_DateTime"},
    {u"行#", "_RM_Line"},
    {u"行 through#", "_RM_LineThough"},
    {u"列#", "_RM_Column"},
    {u"当前行#", "_RM_Current"},
    {u"总页数(需要选择'两遍报表')", "_RM_TotalPages"},
};
constexpr int kSystemVariableCount = int(std::size(kSystemVariables));

// A marker address that is only compared, never dereferenced; a list item carrying it as its
// object is a complete expression.
platform::TObject* const kCompleteMark = reinterpret_cast<platform::TObject*>(quintptr(1));

} // namespace

TRMFieldSources RMFieldSources(TRMReport& report)
{
    TRMFieldSources sources;
    platform::TStringList datasets;
    report.Dictionary()->GetDataSets(datasets);
    // Only the datasets are sorted; the categories keep the order the dictionary gives them.
    datasets.Sort();
    for (int i = 0; i < datasets.Count(); ++i)
        sources.Names << datasets.Strings(i);
    // Taken before the categories are appended. With 3 datasets and 2 categories it is 3, the
    // categories sit at 3 and 4, and the system source at 5.
    sources.DataSetCount = int(sources.Names.size());
    platform::TStringList categories;
    report.Dictionary()->GetCategoryList(categories);
    for (int i = 0; i < categories.Count(); ++i)
        sources.Names << categories.Strings(i);
    sources.Names << kSystemSource;
    return sources;
}

std::vector<TRMFieldEntry> RMFieldEntries(TRMReport& report, const TRMFieldSources& sources, int source)
{
    std::vector<TRMFieldEntry> entries;
    // A list without a current row reports -1, which gives no entries here.
    if (source < 0 || source >= sources.Names.size())
        return entries;
    platform::TStringList list;
    const QString& name = sources.Names[source];
    if (source < sources.DataSetCount) {
        report.Dictionary()->GetDataSetFields(name, list);
    } else if (source == sources.Names.size() - 1) {
        for (const TSystemVariable& variable : kSystemVariables)
            entries.push_back({QString::fromUtf16(variable.Shown), false});
        // These follow the fixed table, so their rows start at kSystemVariableCount and TakeChoice
        // uses their text as it stands.
        report.Dictionary()->GetRMVariablsList(list);
    } else {
        report.Dictionary()->GetVariablesList(name, list);
    }
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back({list.Strings(i), list.Objects(i) == kCompleteMark});
    return entries;
}

QString RMSystemVariableName(int index)
{
    return index >= 0 && index < kSystemVariableCount ? QString::fromLatin1(kSystemVariables[index].Name) : QString();
}

TRMFieldsForm::TRMFieldsForm(TRMReport& report, QWidget* parent) : QDialog(parent), report_(report)
{
    setObjectName(QStringLiteral("RMFieldsForm"));
    setWindowTitle(QStringLiteral("插入数据字段"));
    resize(492, 313);
    auto* column = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    lstDatasets = new QListWidget(this);
    lstDatasets->setObjectName(QStringLiteral("lstDatasets"));
    lstFields = new QListWidget(this);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    lstFields->setDragEnabled(true);
    lists->addWidget(lstDatasets, 262);
    lists->addWidget(lstFields, 220);
    column->addLayout(lists, 1);
    auto* bottom = new QHBoxLayout;
    chkUseTableName = new QCheckBox(QStringLiteral("使用表名"), this);
    chkUseTableName->setObjectName(QStringLiteral("chkUseTableName"));
    chkUseTableName->setChecked(true);
    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(chkUseTableName);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    column->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstDatasets, &QListWidget::currentRowChanged, this, [this] { FillEntries(); });
    connect(lstFields, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // OK and a double-click on an entry both end in accept, so one connection serves both; after
    // Cancel SelectedField stays empty.
    connect(this, &QDialog::accepted, this, [this] { TakeChoice(); });
}

void TRMFieldsForm::Fill()
{
    sources_ = RMFieldSources(report_);
    // Filling the list and setting its row would run FillEntries through currentRowChanged; with
    // the signals held back, the entries are read once, by the call at the end.
    const QSignalBlocker hold(lstDatasets);
    lstDatasets->clear();
    lstDatasets->addItems(sources_.Names);
    const qsizetype remembered = sources_.Names.indexOf(RMLastDataSetName());
    // Row 0 exists even in a report without datasets or categories, because the system source is
    // appended in every case.
    lstDatasets->setCurrentRow(remembered >= 0 ? int(remembered) : 0);
    FillEntries();
}

void TRMFieldsForm::FillEntries()
{
    lstFields->clear();
    // entries_ and the rows of lstFields must match one to one, since TakeChoice uses the row as
    // the index.
    entries_ = RMFieldEntries(report_, sources_, lstDatasets->currentRow());
    for (const TRMFieldEntry& entry : entries_)
        lstFields->addItem(entry.Text);
}

void TRMFieldsForm::TakeChoice()
{
    const int source = lstDatasets->currentRow();
    const int entry = lstFields->currentRow();
    if (source < 0 || entry < 0 || entry >= int(entries_.size()))
        return;
    const QString& text = entries_[size_t(entry)].Text;
    if (source < sources_.DataSetCount) {
        FDBFieldOnly = true;
        const QString& dataset = sources_.Names[source];
        RMLastDataSetName() = dataset;
        // A complete entry takes neither dataset nor quotes. Otherwise field Amount of dataset
        // Orders becomes Orders."Amount", or just "Amount" in its quotes when the table name is
        // off.
        if (entries_[size_t(entry)].Complete)
            SelectedField = text;
        else
            SelectedField = (chkUseTableName->isChecked() ? dataset + QLatin1Char('.') : QString()) +
                            QLatin1Char('"') + text + QLatin1Char('"');
    } else if (source == sources_.Names.size() - 1) {
        FDBFieldOnly = false;
        SelectedField = entry < kSystemVariableCount ? RMSystemVariableName(entry) : text;
    } else {
        SelectedField = text;
    }
}

int RMShowFieldsForm(TRMReport& report, TRMFieldChoice& choice)
{
    TRMFieldsForm form(report);
    form.chkUseTableName->setChecked(choice.UseTableName);
    form.Fill();
    const bool accepted = platform::Prompts().ExecDialog(form) == QDialog::Accepted;
    // The state of the box goes back to the caller after Cancel as well.
    choice.UseTableName = form.chkUseTableName->isChecked();
    choice.SelectedField = form.SelectedField;
    choice.DBFieldOnly = form.FDBFieldOnly;
    // mrOk says only that the dialog was accepted; with no entry selected the choice is still
    // empty.
    return accepted ? platform::mrOk : platform::mrCancel;
}

} // namespace zivurozuzidev
