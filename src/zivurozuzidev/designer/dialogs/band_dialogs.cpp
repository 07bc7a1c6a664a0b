/*
 * Holds three modal editors: the data source of a band, the condition and options of a group, and
 * the calculation of an aggregate memo. Each constructor only builds the controls; ShowEditor then
 * checks the view's type, fills the controls from it, runs the dialog and, after OK, writes the
 * values back as one undo step. Cancelling leaves the report as it was. The band and aggregate
 * editors refill their lists on every call, since these depend on the report and the page open in
 * the current designer.
 */
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"

#include "platform/runtime/string_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/dialogs/dialog_parts.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/window/designer_component.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

// Entry 0 of every list in these dialogs. The aggregate editor also recognizes it by this text
// when it reads a choice back.
const QString kNone = QStringLiteral("[无]");
const QString kVirtual = QStringLiteral("虚拟数据集");
// These endings are only for display: the aggregate editor adds them to band names and BandNameOf
// takes them off. A further ending has to be added in both places, or it would end up in the
// stored band name.
const QString kMasterData = QStringLiteral(" (Master Data)");
const QString kDetailData = QStringLiteral(" (Detail Data)");

QCheckBox* NewCheck(const QString& caption, const char* name, QWidget* parent)
{
    return RMNamed(new QCheckBox(caption, parent), QString::fromLatin1(name));
}

QToolButton* NewExpressionButton(const char* name, const QString& hint, QWidget* parent)
{
    auto* button = RMNamed(new QToolButton(parent), QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    button->setToolTip(hint);
    return button;
}

// Blocks until the dialog closes. It goes through platform::Prompts instead of calling exec
// directly, so the dialogs here share one way of being run.
bool RunModal(QDialog& dialog)
{
    return platform::Prompts().ExecDialog(dialog) == QDialog::Accepted;
}

// The band's name without the kind the aggregate list adds.
QString BandNameOf(const QString& entry)
{
    // "Band1 (Master Data)" gives "Band1"; an entry with neither ending, such as "[无]", comes back
    // unchanged.
    for (const QString& ending : {kMasterData, kDetailData})
        if (entry.endsWith(ending))
            return entry.chopped(ending.size());
    return entry;
}

// One lasting empty list, so that PageObjects can return a reference even when there is no
// designer to ask.
const std::vector<TRMView*>& NoObjects()
{
    static const std::vector<TRMView*> none;
    return none;
}

// Without a current designer the list is empty; the loops over it then find nothing and need no
// null test of their own.
const std::vector<TRMView*>& PageObjects()
{
    TRMKelvoraer* designer = RMCurrentDesigner();
    return designer != nullptr ? designer->PageObjects() : NoObjects();
}

} // namespace

// --- data source ---------------------------------------------------------------

TRMBandEditorForm::TRMBandEditorForm(QWidget* parent) : QDialog(parent), TRMObjEditorForm(nullptr)
{
    setObjectName(QStringLiteral("RMBandEditorForm"));
    setWindowTitle(QStringLiteral("Band 数据源"));
    resize(337, 238);
    auto* column = new QVBoxLayout(this);
    lstDatasets = RMNamed(new QListWidget(this), QStringLiteral("lstDatasets"));
    column->addWidget(lstDatasets, 1);
    auto* row = new QHBoxLayout;
    Label2 = RMNamed(new QLabel(QStringLiteral("记录数(&R)"), this), QStringLiteral("Label2"));
    FEdtNum = RMNamed(new QSpinBox(this), QStringLiteral("FEdtNum"));
    // The count starts at 1, so a virtual dataset has at least one record; a smaller value set
    // from code is raised to 1.
    FEdtNum->setRange(1, 999999999);
    FEdtNum->setValue(1);
    Label2->setBuddy(FEdtNum);
    row->addStretch(1);
    row->addWidget(Label2);
    row->addWidget(FEdtNum);
    column->addLayout(row);
    column->addLayout(RMOkCancelRow(*this, btnOK, btnCancel));
    // Also fires when the list is cleared and filled again, at times with no current entry, which
    // EntryChosen allows for.
    connect(lstDatasets, &QListWidget::currentRowChanged, this, [this] { EntryChosen(); });
    // A double click chooses the entry and closes the dialog as OK does.
    connect(lstDatasets, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// The record count applies only to the virtual dataset, so its label and field are disabled for
// any other entry and when nothing is selected.
void TRMBandEditorForm::EntryChosen()
{
    const bool isVirtual = lstDatasets->currentItem() != nullptr && lstDatasets->currentItem()->text() == kVirtual;
    Label2->setEnabled(isVirtual);
    FEdtNum->setEnabled(isVirtual);
}

int TRMBandEditorForm::ShowEditor(TRMView* view)
{
    auto* band = dynamic_cast<TRMCustomBandView*>(view);
    // A view that is no band, or a null one, counts as cancelled and no dialog appears.
    if (band == nullptr)
        return platform::mrCancel;
    lstDatasets->clear();
    // These must stay rows 0 and 1 in this order: the selection below and the write after OK tell
    // them apart by row number, and the real datasets follow from row 2.
    lstDatasets->addItems({kNone, kVirtual});
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer != nullptr && designer->Report() != nullptr) {
        platform::TStringList datasets;
        designer->Report()->Dictionary()->GetDataSets(datasets);
        for (int i = 0; i < datasets.Count(); ++i)
            lstDatasets->addItem(datasets.Strings(i));
    }
    const QString current = band->DataSetName();
    // A virtual dataset keeps its record count in the dataset name: the name "25" shows as row 1
    // with 25 in the number field, and OK writes "25" back.
    if (band->IsVirtualDataSet()) {
        FEdtNum->setValue(current.toInt());
        lstDatasets->setCurrentRow(1);
    } else if (current.isEmpty()) {
        lstDatasets->setCurrentRow(0);
    } else {
        // A dataset the dictionary no longer offers stays the band's choice
        // until the user picks another.
        if (lstDatasets->findItems(current, Qt::MatchExactly).isEmpty())
            lstDatasets->addItem(current);
        // There is a match by now, since a missing name was just added, so first() never meets an
        // empty list.
        lstDatasets->setCurrentItem(lstDatasets->findItems(current, Qt::MatchExactly).first());
    }
    // Sets the number field's state for the entry just selected, whether or not the selection sent
    // a change signal.
    EntryChosen();
    if (!RunModal(*this))
        return platform::mrCancel;
    // Is -1 when nothing is selected, which the test for row <= 0 treats like "[无]".
    const int row = lstDatasets->currentRow();
    RMAsOneUndoStep([&] {
        // Three cases: no dataset is an empty name, the virtual one is its count as text, and any
        // other row is the entry's own text.
        band->SetDataSetName(row <= 0 ? QString() : row == 1 ? QString::number(FEdtNum->value())
                                                             : lstDatasets->currentItem()->text());
        // Asked after the new name is set, so it judges the new choice. A record count is not
        // remembered as the last dataset, but an empty name is.
        if (!band->IsVirtualDataSet())
            RMLastDataSetName() = band->DataSetName();
    });
    return platform::mrOk;
}

// --- group ---------------------------------------------------------------------

TRMGroupEditorForm::TRMGroupEditorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMGroupEditorForm"));
    setWindowTitle(QStringLiteral("表达式"));
    resize(392, 184);
    auto* column = new QVBoxLayout(this);
    auto* condition = RMNamed(new QGroupBox(QStringLiteral("表达式"), this), QStringLiteral("GroupBox1"));
    auto* conditionRow = new QHBoxLayout(condition);
    Edit1 = RMNamed(new QLineEdit(condition), QStringLiteral("Edit1"));
    btnExpr = NewExpressionButton("btnExpr", QStringLiteral("插入数据字段"), condition);
    conditionRow->addWidget(Edit1, 1);
    conditionRow->addWidget(btnExpr);
    auto* options = RMNamed(new QGroupBox(QStringLiteral("选项"), this), QStringLiteral("GroupBox2"));
    auto* optionColumn = new QVBoxLayout(options);
    chkKeepFooter = NewCheck(QStringLiteral("保持与注脚栏同页显示"), "chkKeepFooter", options);
    chkKeepTogether = NewCheck(QStringLiteral("保持所有内容同页显示"), "chkKeepTogether", options);
    chkNewPageAfter = NewCheck(QStringLiteral("强迫换页"), "chkNewPageAfter", options);
    chkOutline = NewCheck(QStringLiteral("显示在outline中"), "chkOutline", options);
    for (QCheckBox* box : {chkKeepFooter, chkKeepTogether, chkNewPageAfter, chkOutline})
        optionColumn->addWidget(box);
    column->addWidget(condition);
    column->addWidget(options);
    column->addLayout(RMOkCancelRow(*this, btnOK, btnCancel));
    // The expression builder works on a copy of the text, and the field changes only when the
    // builder reports success.
    connect(btnExpr, &QToolButton::clicked, this, [this] {
        QString expression = Edit1->text();
        if (RMGetExpression(QString(), expression, nullptr, false))
            Edit1->setText(expression);
    });
}

// Returns without a dialog or a result for a view that is no TRMBand; the caller learns nothing of
// whether OK was pressed.
void TRMGroupEditorForm::ShowEditor(TRMView* view)
{
    auto* band = dynamic_cast<TRMBand*>(view);
    if (band == nullptr)
        return;
    Edit1->setText(band->GroupCondition());
    // With the whole condition selected, typing replaces it at once.
    Edit1->selectAll();
    chkKeepFooter->setChecked(band->KeepFooter());
    chkKeepTogether->setChecked(band->KeepTogether());
    chkNewPageAfter->setChecked(band->NewPageAfter());
    // Noted before the dialog runs, because after OK it separates three cases: a cleared box
    // removes the outline text, a newly ticked box takes the condition as just edited, and a box
    // that was on already leaves the text alone, even if the condition changed.
    const bool hadOutline = !band->OutlineText().isEmpty();
    chkOutline->setChecked(hadOutline);
    if (!RunModal(*this))
        return;
    RMAsOneUndoStep([&] {
        band->SetGroupCondition(Edit1->text());
        band->SetKeepFooter(chkKeepFooter->isChecked());
        band->SetKeepTogether(chkKeepTogether->isChecked());
        band->SetNewPageAfter(chkNewPageAfter->isChecked());
        // An outline text of the user's own stays while the box stays on.
        if (!chkOutline->isChecked())
            band->SetOutlineText(QString());
        else if (!hadOutline)
            band->SetOutlineText(Edit1->text());
    });
}

// --- aggregate -----------------------------------------------------------------

TRMCalcMemoEditorForm::TRMCalcMemoEditorForm(QWidget* parent) : QDialog(parent), TRMObjEditorForm(nullptr)
{
    setObjectName(QStringLiteral("RMCalcMemoEditorForm"));
    setWindowTitle(QStringLiteral("属性"));
    auto* grid = new QGridLayout(this);
    rdgType = RMNamed(new QGroupBox(QStringLiteral("统计类型"), this), QStringLiteral("rdgType"));
    TypeButtons = new QButtonGroup(this);
    auto* types = new QVBoxLayout(rdgType);
    // The position of a caption becomes its button's id, and ShowEditor casts that id straight to
    // TRMDBCalcType. The captions must therefore keep the enumeration's order, with the custom
    // entry at rmdcUser.
    const QStringList captions = {QStringLiteral("合计(SUM)"), QStringLiteral("计数(COUNT)"),
                                  QStringLiteral("平均值(AVG)"), QStringLiteral("最大值(MAX)"),
                                  QStringLiteral("最小值(MIN)"), QStringLiteral("自定义")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], rdgType);
        button->setObjectName(QStringLiteral("rdgType%1").arg(i));
        TypeButtons->addButton(button, i);
        types->addWidget(button);
    }
    auto* label1 = RMNamed(new QLabel(QStringLiteral("统计Band:"), this), QStringLiteral("Label1"));
    lstGroups = RMNamed(new QListWidget(this), QStringLiteral("lstGroups"));
    auto* label5 = RMNamed(new QLabel(QStringLiteral("初始化组:"), this), QStringLiteral("Label5"));
    cmbGroupBands = RMNamed(new QComboBox(this), QStringLiteral("cmbGroupBands"));
    auto* label2 = RMNamed(new QLabel(QStringLiteral("统计条件:"), this), QStringLiteral("Label2"));
    edtFilter = RMNamed(new QLineEdit(this), QStringLiteral("edtFilter"));
    btnExpr = NewExpressionButton("btnExpr", QStringLiteral("插入表达式"), this);
    chkResetAfterPrint = NewCheck(QStringLiteral("打印后初始化"), "chkResetAfterPrint", this);
    chkCalcNoVisible = NewCheck(QStringLiteral("统计不可见行"), "chkCalcNoVisible", this);
    GroupBox2 = RMNamed(new QGroupBox(QStringLiteral("自定义计算"), this), QStringLiteral("GroupBox2"));
    auto* user = new QGridLayout(GroupBox2);
    Edit1 = RMNamed(new QLineEdit(GroupBox2), QStringLiteral("Edit1"));
    SpeedButton1 = NewExpressionButton("SpeedButton1", QString(), GroupBox2);
    Edit2 = RMNamed(new QLineEdit(GroupBox2), QStringLiteral("Edit2"));
    SpeedButton2 = NewExpressionButton("SpeedButton2", QString(), GroupBox2);
    user->addWidget(RMNamed(new QLabel(QStringLiteral("初始化值:"), GroupBox2), QStringLiteral("Label3")), 0, 0);
    user->addWidget(Edit1, 0, 1);
    user->addWidget(SpeedButton1, 0, 2);
    user->addWidget(RMNamed(new QLabel(QStringLiteral("计算值:"), GroupBox2), QStringLiteral("Label4")), 1, 0);
    user->addWidget(Edit2, 1, 1);
    user->addWidget(SpeedButton2, 1, 2);
    grid->addWidget(rdgType, 0, 0, 4, 1);
    grid->addWidget(label1, 0, 1);
    grid->addWidget(lstGroups, 1, 1, 1, 2);
    grid->addWidget(label5, 2, 1);
    grid->addWidget(cmbGroupBands, 2, 2);
    grid->addWidget(label2, 3, 1);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(edtFilter, 1);
    filterRow->addWidget(btnExpr);
    grid->addLayout(filterRow, 3, 2);
    grid->addWidget(chkResetAfterPrint, 4, 0);
    grid->addWidget(chkCalcNoVisible, 4, 1);
    grid->addWidget(GroupBox2, 5, 0, 1, 3);
    grid->addLayout(RMOkCancelRow(*this, btnOK, btnCancel), 6, 0, 1, 3);

    // The start value and step value matter only to the custom calculation. A change of type
    // toggles the old button and the new one, so the handler asks the group which is checked
    // instead of using the signal's arguments.
    connect(TypeButtons, &QButtonGroup::idToggled, this,
            [this] { GroupBox2->setEnabled(TypeButtons->checkedId() == rmdcUser); });
    // Pairs each button with the field it fills, so that one handler serves all three.
    const struct {
        QToolButton* Button;
        QLineEdit* Edit;
    } expressions[] = {{btnExpr, edtFilter}, {SpeedButton1, Edit1}, {SpeedButton2, Edit2}};
    for (const auto& e : expressions)
        connect(e.Button, &QToolButton::clicked, this, [this, edit = e.Edit] {
            // Looked up at each click, since the current designer may differ from the one at
            // construction; without one the click does nothing.
            TRMKelvoraer* designer = RMCurrentDesigner();
            if (designer == nullptr)
                return;
            // view_ is the view ShowEditor was last called with; one that is no TRMReportView is
            // passed on as null.
            const QString text = designer->InsertExpression(dynamic_cast<TRMReportView*>(view_), QString());
            // An empty result leaves the field as it was, so giving up on the expression does not
            // lose the text already there.
            if (!text.isEmpty())
                edit->setText(text);
        });
}

// Gives the bare band name, as it is stored in the options, or an empty string when nothing or
// "[无]" is selected.
QString TRMCalcMemoEditorForm::GroupBand() const
{
    const QListWidgetItem* item = lstGroups->currentItem();
    if (item == nullptr || item->text() == kNone)
        return {};
    return BandNameOf(item->text());
}

// Compares names without their display ending and without regard to case: "band1" selects "Band1
// (Master Data)". If none matches, as with an empty name, the current row stays, so the caller has
// to select row 0 first.
void TRMCalcMemoEditorForm::SetGroupBand(const QString& name)
{
    for (int i = 0; i < lstGroups->count(); ++i)
        if (BandNameOf(lstGroups->item(i)->text()).compare(name, Qt::CaseInsensitive) == 0) {
            lstGroups->setCurrentRow(i);
            return;
        }
}

// Entry 0 and an empty selection, index -1, both mean no group and give an empty string.
QString TRMCalcMemoEditorForm::ResetGroupName() const
{
    const QString text = cmbGroupBands->currentText();
    return cmbGroupBands->currentIndex() <= 0 || text == kNone ? QString() : text;
}

// An empty name, or one the list does not have, selects entry 0. Group names carry no ending, so
// unlike SetGroupBand this looks for the text as it is.
void TRMCalcMemoEditorForm::SetResetGroupName(const QString& name)
{
    const int index = cmbGroupBands->findText(name);
    cmbGroupBands->setCurrentIndex(name.isEmpty() || index < 0 ? 0 : index);
}

int TRMCalcMemoEditorForm::ShowEditor(TRMView* view)
{
    auto* calc = dynamic_cast<TRMCalcMemoView*>(view);
    if (calc == nullptr)
        return platform::mrCancel;
    // The expression buttons need the view while the dialog runs. The pointer is not owned and is
    // not reset afterwards.
    view_ = view;
    lstGroups->clear();
    lstGroups->addItem(kNone);
    cmbGroupBands->clear();
    cmbGroupBands->addItem(kNone);
    for (TRMView* object : PageObjects())
        if (auto* band = dynamic_cast<TRMCustomBandView*>(object)) {
            // Master and detail bands, including the cross ones, can be aggregated over and go to
            // the list; group headers can restart the calculation and go to the combo box. Other
            // bands appear in neither.
            switch (band->BandType()) {
            case TRMBandType::rmbtMasterData:
            case TRMBandType::rmbtCrossMasterData:
                lstGroups->addItem(band->Name() + kMasterData);
                break;
            case TRMBandType::rmbtDetailData:
            case TRMBandType::rmbtCrossDetailData:
                lstGroups->addItem(band->Name() + kDetailData);
                break;
            case TRMBandType::rmbtGroupHeader:
                cmbGroupBands->addItem(band->Name());
                break;
            default:
                break;
            }
        }
    // Both start on "[无]", which is what stays when the stored names below are empty or not found.
    lstGroups->setCurrentRow(0);
    cmbGroupBands->setCurrentIndex(0);
    const TRMCalcOptions& options = *calc->CalcOptions();
    // The clamp keeps a stored type outside the range from asking for a button that does not
    // exist: -1 selects the first type, and a value above rmdcUser the custom one.
    TypeButtons->button(std::clamp(int(options.CalcType()), 0, int(rmdcUser)))->setChecked(true);
    // Set here as well, because checking a button that was already checked sends no toggle signal.
    GroupBox2->setEnabled(TypeButtons->checkedId() == rmdcUser);
    // Must come after the lists are filled, as the names are looked up in them.
    SetGroupBand(options.AggrBandName());
    SetResetGroupName(options.ResetGroupName());
    chkResetAfterPrint->setChecked(options.ResetAfterPrint());
    chkCalcNoVisible->setChecked(options.CalcNoVisible());
    edtFilter->setText(options.Filter());
    Edit1->setText(options.IntalizeValue());
    Edit2->setText(options.AggregateValue());
    if (!RunModal(*this))
        return platform::mrCancel;
    RMAsOneUndoStep([&] {
        const std::vector<TRMView*>& objects = PageObjects();
        std::vector<TRMCalcMemoView*> targets;
        // The settings go to every selected aggregate memo on the page, not just the one the
        // dialog was opened for; selected objects of other kinds are passed over.
        for (TRMView* object : objects)
            if (auto* selected = dynamic_cast<TRMCalcMemoView*>(object); selected != nullptr && object->Selected)
                targets.push_back(selected);
        // With no aggregate memo selected, or no designer, the memo that was opened is the one
        // changed. Otherwise it gets the values only if it is among the selected ones.
        if (targets.empty())
            targets.push_back(calc);
        for (TRMCalcMemoView* target : targets) {
            // A memo that may not be modified is skipped and the rest are still written; the
            // result is mrOk even so.
            if (target->ModifyForbidden())
                continue;
            TRMCalcOptions& out = *target->CalcOptions();
            out.SetCalcType(TRMDBCalcType(TypeButtons->checkedId()));
            out.SetAggrBandName(GroupBand());
            out.SetResetGroupName(ResetGroupName());
            out.SetResetAfterPrint(chkResetAfterPrint->isChecked());
            // Blanks around the condition are dropped, so a field with only blanks stores an empty
            // filter. The two custom expressions below are stored as typed, and for the other
            // calculation types too, so they survive a change of type.
            out.SetFilter(edtFilter->text().trimmed());
            out.SetCalcNoVisible(chkCalcNoVisible->isChecked());
            out.SetIntalizeValue(Edit1->text());
            out.SetAggregateValue(Edit2->text());
        }
    });
    return platform::mrOk;
}

} // namespace zivurozuzidev
