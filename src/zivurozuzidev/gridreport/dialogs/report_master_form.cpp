/*
 * Edits a report master's column tree in a modal two-tab dialog, working on copies of its nodes.
 * Execute loads the master's tree into TreeView1, where each item has its own TRMColumnInfo in
 * infos_, and on OK ViewToTree writes the view back. The editors on the second tab hold the values
 * of one item at a time, the one shown_ points to: ShowNode fills them and StoreEditors puts them
 * back. So StoreEditors has to run before the selection moves, nodes are added or moved, or the
 * tree is saved, and it can refuse because of a bad width. The template buttons go through the
 * master itself, and a loaded file rebuilds the view.
 */
#include "zivurozuzidev/gridreport/dialogs/report_master_form.h"

#include "platform/graphics/font.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/dialogs/display_format_form.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/gridreport/model/report_master.h"
#include "zivurozuzidev/preview/controls/pickers.h"
#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// Stands for a title not yet given. StoreEditors writes it when the title editor is empty, and
// FillTitleFromField treats it like an empty title, so a user who types exactly this text gets it
// replaced by the next field choice.
const QString kUnnamed = QStringLiteral("???");
const QString kFilter = QStringLiteral("ReportMaster File(*.rmm)|*.rmm");

void FillAlignments(QComboBox* box, std::initializer_list<int> ids)
{
    for (int id : ids)
        box->addItem(RMLoadStr(id));
}

// Rows as tall as the text they draw. The dialog's Chinese face reports a
// line no taller than its pixel size, which a Chinese title fills and a
// Latin descender passes, so rows of that height draw into each other.
class TTextRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // QFontInfo gives the pixel size of the face really used, also for a font set in points,
        // where QFont itself would answer -1. A 12-pixel face gets rows of at least 18 pixels; a
        // taller base hint is kept.
        size.setHeight(std::max(size.height(), QFontInfo(option.font).pixelSize() + 6));
        return size;
    }
};

// The position of an entry is the enum value: ShowNode casts a TRMHAlign to the index and
// StoreEditors casts the index back. The ids must stay in the order of that enum, which is not
// their numeric order.
QComboBox* MakeHAlign(QWidget* page, const char* name, const QRect& geometry)
{
    auto* box = RMMakeControl<QComboBox>(page, name, geometry);
    FillAlignments(box, {45107, 45109, 45108, 45114});
    return box;
}

// The same rule as for MakeHAlign ties these three entries to the values of TRMVAlign.
QComboBox* MakeVAlign(QWidget* page, const char* name, const QRect& geometry)
{
    auto* box = RMMakeControl<QComboBox>(page, name, geometry);
    FillAlignments(box, {45112, 45111, 45113});
    return box;
}

// A label that shows a font's name and size and acts as a button. QLabel has no clicked signal, so
// whoever makes one must also install the dialog as its event filter, or a press on it does
// nothing.
QLabel* MakeFontSample(QWidget* page, const char* name, const QRect& geometry)
{
    auto* sample = RMMakeControl<QLabel>(page, name, geometry);
    sample->setFrameShape(QFrame::Panel);
    sample->setFrameShadow(QFrame::Sunken);
    sample->setAlignment(Qt::AlignCenter);
    sample->setCursor(Qt::PointingHandCursor);
    return sample;
}

void ShowError(QWidget* parent, const QString& text)
{
    platform::MessageBox(text, parent->windowTitle(), platform::MB_OK | platform::MB_ICONERROR);
}

} // namespace

TRMFormReportMaster::TRMFormReportMaster(QWidget* parent)
    : QDialog(parent), defaultFont_(std::make_unique<platform::TFont>()),
      dataFont_(std::make_unique<platform::TFont>()), titleFont_(std::make_unique<platform::TFont>())
{
    setObjectName(QStringLiteral("RMFormReportMaster"));
    setModal(true);
    setFixedSize(520, 420);
    RMApplyDialogFont(*this);
    setWindowTitle(RMLoadStr(45873));
    PageControl1 = RMMakeControl<QTabWidget>(this, "PageControl1", QRect(8, 8, 504, 368));
    auto* datasetTab = new QWidget;
    datasetTab->setObjectName(QStringLiteral("TabSheet1"));
    auto* definitionTab = new QWidget;
    definitionTab->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(datasetTab, RMLoadStr(45886));
    PageControl1->addTab(definitionTab, RMLoadStr(45891));
    BuildDatasetTab(datasetTab);
    BuildDefinitionTab(definitionTab);
    btnLoad = RMMakeControl<QPushButton>(this, "btnLoad", QRect(8, 386, 75, 25));
    btnLoad->setText(QStringLiteral("打开..."));
    btnSave = RMMakeControl<QPushButton>(this, "btnSave", QRect(88, 386, 75, 25));
    btnSave->setText(QStringLiteral("保存..."));
    connect(btnLoad, &QPushButton::clicked, this, [this] { LoadTemplate(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveTemplate(); });
    RMMakeOkCancel(this, 352, 386, btnOK, btnCancel);
    // OK first stores the editors; a refused width keeps the dialog open.
    disconnect(btnOK, &QPushButton::clicked, nullptr, nullptr);
    connect(btnOK, &QPushButton::clicked, this, [this] { Accept(); });
    PageControl1->setCurrentIndex(0);
}

TRMFormReportMaster::~TRMFormReportMaster() = default;

void TRMFormReportMaster::BuildDatasetTab(QWidget* page)
{
    lstDataSets = RMMakeControl<QListWidget>(page, "lstDataSets", QRect(8, 8, 240, 324));
    // Choosing a row changes the master's dataset at once, not on OK; Execute puts the old one
    // back when the dialog is cancelled.
    connect(lstDataSets, &QListWidget::currentRowChanged, this, [this](int row) { ChooseDataSet(row); });
    auto* options = RMMakeControl<QGroupBox>(page, "GroupBox1", QRect(256, 8, 236, 140), 45887);
    RMMakeLabel(options, "Label1", 12, 28, 45888);
    lblDefaultFont = MakeFontSample(options, "lblDefaultFont", QRect(60, 22, 164, 26));
    chkAutoAppendBlank = RMMakeControl<QCheckBox>(options, "chkAutoAppendBlank", QRect(12, 64, 200, 22), 45889);
    chkAutoHCenter = RMMakeControl<QCheckBox>(options, "chkAutoHCenter", QRect(12, 96, 200, 22), 45890);
    lblDefaultFont->installEventFilter(this);
}

// The first call keeps its panel in dataColorHost_ and a later one in titleColorHost_, so the data
// button has to be made before the title button. A third call would replace the title button's
// panel.
TRMColorPickerButton* TRMFormReportMaster::MakeColorButton(QWidget* page, const char* name, int x, int y)
{
    // The colour button is a control of the report's own widget set, so it
    // sits on a panel of that set laid on the page.
    auto host = std::make_unique<platform::TPanel>(nullptr);
    host->SetBevelOuter(platform::bvNone);
    QWidget* area = host->Widget();
    area->setParent(page);
    area->setObjectName(QStringLiteral("pnl") + QString::fromLatin1(name));
    area->setGeometry(x, y, 60, 30);
    area->show();
    auto* button = new TRMColorPickerButton(host.get());
    button->SetName(QString::fromLatin1(name));
    button->SetParent(host.get());
    button->SetFlat(false);
    button->SetColorType(rmptFill);
    button->SetLeft(0);
    button->SetTop(0);
    // The Qt object name is set only if the control already has a widget; the control's own name
    // was set above in either case.
    if (QWidget* widget = button->Widget())
        widget->setObjectName(QString::fromLatin1(name));
    (dataColorHost_ == nullptr ? dataColorHost_ : titleColorHost_) = std::move(host);
    return button;
}

void TRMFormReportMaster::BuildDefinitionTab(QWidget* page)
{
    RMMakeLabel(page, "Label2", 8, 6, 45891);
    TreeView1 = RMMakeControl<QTreeWidget>(page, "TreeView1", QRect(8, 24, 200, 270));
    TreeView1->setHeaderHidden(true);
    // The tree view does not take ownership of its delegate, so the view is given as the parent,
    // which deletes it.
    TreeView1->setItemDelegate(new TTextRowDelegate(TreeView1));
    TreeView1->installEventFilter(this);
    // This signal is what brings a newly selected item into the editors. Methods that rebuild or
    // rearrange the tree block it, since taking items out also moves the current item, and then
    // restore the selection themselves.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { CurrentChanged(current, previous); });
    btnAddItem = RMMakeControl<QPushButton>(page, "btnAddItem", QRect(8, 300, 64, 25), 45892);
    btnAddSubItem = RMMakeControl<QPushButton>(page, "btnAddSubItem", QRect(76, 300, 64, 25), 45894);
    btnDeleteItem = RMMakeControl<QPushButton>(page, "btnDeleteItem", QRect(144, 300, 64, 25), 45893);
    btnUp = RMMakeControl<QPushButton>(page, "btnUp", QRect(212, 24, 24, 24));
    btnDown = RMMakeControl<QPushButton>(page, "btnDown", QRect(212, 52, 24, 24));
    btnLeft = RMMakeControl<QPushButton>(page, "btnLeft", QRect(212, 80, 24, 24));
    btnRight = RMMakeControl<QPushButton>(page, "btnRight", QRect(212, 108, 24, 24));
    // Each button with its glyph and the resource id of its tooltip.
    const std::pair<QPushButton*, std::pair<const char*, int>> arrows[] = {
        {btnUp, {"↑", 45909}}, {btnDown, {"↓", 45910}}, {btnLeft, {"<", 45911}}, {btnRight, {">", 45912}}};
    for (const auto& [button, look] : arrows) {
        button->setText(QString::fromUtf8(look.first));
        button->setToolTip(RMLoadStr(look.second));
    }
    connect(btnAddItem, &QPushButton::clicked, this, [this] { NewItem(); });
    connect(btnAddSubItem, &QPushButton::clicked, this, [this] { NewSubItem(); });
    connect(btnDeleteItem, &QPushButton::clicked, this, [this] { DeleteItem(); });
    connect(btnUp, &QPushButton::clicked, this, [this] { MoveUp(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { MoveDown(); });
    connect(btnLeft, &QPushButton::clicked, this, [this] { MoveLeft(); });
    connect(btnRight, &QPushButton::clicked, this, [this] { MoveRight(); });

    // The data section.
    RMMakeLabel(page, "Label3", 244, 6, 45897);
    RMMakeLabel(page, "Label4", 244, 30, 45896);
    cmbField = RMMakeControl<QComboBox>(page, "cmbField", QRect(290, 26, 170, 22));
    // Editable, because a column's data field may be an expression that is not in the list;
    // setCurrentText could not show such a text in a fixed list.
    cmbField->setEditable(true);
    btnField = RMMakeControl<QPushButton>(page, "btnField", QRect(464, 26, 26, 22));
    btnField->setText(QStringLiteral("..."));
    RMMakeLabel(page, "Label5", 244, 58, 45900);
    cmbDataHAlign = MakeHAlign(page, "cmbDataHAlign", QRect(290, 54, 96, 22));
    cmbDataVAlign = MakeVAlign(page, "cmbDataVAlign", QRect(394, 54, 96, 22));
    RMMakeLabel(page, "Label6", 244, 86, 45888);
    lblDataFont = MakeFontSample(page, "lblDataFont", QRect(290, 82, 130, 24));
    btnFormat = RMMakeControl<QPushButton>(page, "btnFormat", QRect(424, 82, 66, 24));
    btnFormat->setText(QStringLiteral("格式..."));
    RMMakeLabel(page, "Label7", 244, 118, 45901);
    btnDataColor = MakeColorButton(page, "btnDataColor", 310, 112);

    // The title section.
    RMMakeLabel(page, "Label8", 244, 150, 45899);
    RMMakeLabel(page, "Label9", 244, 174, 45895);
    edtTitle = RMMakeControl<QLineEdit>(page, "edtTitle", QRect(290, 170, 200, 22));
    // The filter catches Enter in the title, which stores the editors instead of closing the
    // dialog.
    edtTitle->installEventFilter(this);
    RMMakeLabel(page, "Label10", 244, 202, 45900);
    cmbTitleHAlign = MakeHAlign(page, "cmbTitleHAlign", QRect(290, 198, 96, 22));
    cmbTitleVAlign = MakeVAlign(page, "cmbTitleVAlign", QRect(394, 198, 96, 22));
    RMMakeLabel(page, "Label11", 244, 230, 45888);
    lblTitleFont = MakeFontSample(page, "lblTitleFont", QRect(290, 226, 130, 24));
    RMMakeLabel(page, "Label12", 244, 262, 45901);
    btnTitleColor = MakeColorButton(page, "btnTitleColor", 310, 256);
    RMMakeLabel(page, "Label13", 244, 300, 45898);
    edtWidth = RMMakeControl<QLineEdit>(page, "edtWidth", QRect(290, 296, 80, 22));

    for (QLabel* sample : {lblDataFont, lblTitleFont})
        sample->installEventFilter(this);
    // The activated signal comes only from a choice by the user. The index and text changes made
    // by ShowNode and FillFieldList do not raise it, so showing a node never rewrites its title.
    connect(cmbField, &QComboBox::activated, this, [this] { FillTitleFromField(); });
    for (QComboBox* box : {cmbDataHAlign, cmbDataVAlign, cmbTitleHAlign, cmbTitleVAlign})
        connect(box, &QComboBox::activated, this, [this] { FillTitleFromField(); });
    connect(btnField, &QPushButton::clicked, this, [this] { ChooseField(); });
    connect(btnFormat, &QPushButton::clicked, this, [this] { ChooseFormat(); });
}

// --- running on a master -------------------------------------------------------

bool TRMFormReportMaster::Execute(TRMCustomReportMaster& master)
{
    // Set before the dialog runs, because showEvent, ChooseDataSet and the template methods all
    // work through this pointer. The master must outlive its use by the dialog.
    master_ = &master;
    // Kept for Cancel, as the dataset list writes to the master while the dialog is open.
    TRMDataset* remembered = master.DataSet();
    defaultFont_->Assign(master.DefaultFont());
    ShowFontSample(lblDefaultFont, *defaultFont_);
    chkAutoAppendBlank->setChecked(master.AutoAppendBlank());
    chkAutoHCenter->setChecked(master.AutoHCenter());
    TreeToView(*master.ReportDataTree());
    if (platform::Prompts().ExecDialog(*this) == QDialog::Accepted) {
        // Reached only after Accept has stored the editors, so the item shown last is already up
        // to date in infos_ when ViewToTree copies it.
        master.SetDefaultFont(defaultFont_.get());
        master.SetAutoAppendBlank(chkAutoAppendBlank->isChecked());
        master.SetAutoHCenter(chkAutoHCenter->isChecked());
        ViewToTree(*master.ReportDataTree());
        return true;
    }
    master.SetDataSet(remembered);
    return false;
}

void TRMFormReportMaster::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (master_ == nullptr)
        return;
    // Clearing and filling the list would fire currentRowChanged. With the signal blocked,
    // ChooseDataSet runs just once, by the direct call below.
    const QSignalBlocker quiet(lstDataSets);
    lstDataSets->clear();
    // A master that already has a dataset offers only that one, by its alias if it has one.
    // Otherwise the report's dictionary supplies the names.
    if (master_->DataSet() != nullptr) {
        TRMDataset* dataset = master_->DataSet();
        lstDataSets->addItem(dataset->AliasName().isEmpty() ? dataset->Name() : dataset->AliasName());
    } else if (TRMReport* report = master_->SourceReport()) {
        platform::TStringList names;
        report->Dictionary()->GetDataSets(names);
        for (int i = 0; i < names.Count(); ++i)
            lstDataSets->addItem(names.Strings(i));
    }
    if (lstDataSets->count() > 0) {
        lstDataSets->setCurrentRow(0);
        ChooseDataSet(0);
    }
    TreeView1->expandAll();
}

void TRMFormReportMaster::ChooseDataSet(int row)
{
    // The list reports row -1 when nothing is current, for example after it is cleared.
    if (master_ == nullptr || row < 0 || row >= lstDataSets->count())
        return;
    TRMReport* report = master_->SourceReport();
    if (report == nullptr)
        return;
    const QString name = lstDataSets->item(row)->text();
    QString shown;
    // If the dictionary does not find the name, the master keeps its present dataset; the field
    // list is refilled in both cases.
    if (TRMDataset* dataset = report->Dictionary()->FindDataSet(name, report->Owner(), shown))
        master_->SetDataSet(dataset);
    FillFieldList();
}

void TRMFormReportMaster::FillFieldList()
{
    // Clearing and refilling the box changes its edit text, which belongs to the shown node. It is
    // saved here and put back at the end, even if the new dataset has no such field.
    const QString text = cmbField->currentText();
    cmbField->clear();
    TRMReport* report = master_ != nullptr ? master_->SourceReport() : nullptr;
    if (report != nullptr && lstDataSets->currentItem() != nullptr) {
        platform::TStringList fields;
        report->Dictionary()->GetDataSetFields(lstDataSets->currentItem()->text(), fields);
        for (int i = 0; i < fields.Count(); ++i)
            cmbField->addItem(fields.Strings(i));
    }
    cmbField->setCurrentText(text);
}

// --- the tree view -------------------------------------------------------------

TRMColumnInfo* TRMFormReportMaster::InfoOf(const QTreeWidgetItem* item) const
{
    // Gives null for a null item as well, since null is never a key. ShowNode, StoreEditors and
    // ChooseFormat rely on this to handle an empty tree.
    const auto found = infos_.find(item);
    return found != infos_.end() ? found->second.get() : nullptr;
}

QTreeWidgetItem* TRMFormReportMaster::AddViewItem(QTreeWidgetItem* parent, int index,
                                                  std::unique_ptr<TRMColumnInfo> info)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, info->TitleCaption());
    // Registered before the item enters the tree, so that each item in the view has its info;
    // CopyItems dereferences the result of InfoOf without a check.
    infos_[item] = std::move(info);
    Put(parent, index, item);
    return item;
}

// Walks the siblings from first and descends into each one's children, appending as it goes, so
// the view keeps the tree's order. A null first ends the recursion. Each info is a copy, which
// leaves the master's tree untouched while the user edits.
void TRMFormReportMaster::AddNodes(QTreeWidgetItem* parent, const TRMTreeNode* first)
{
    for (const TRMTreeNode* node = first; node != nullptr; node = node->GetNextSibling()) {
        auto info = std::make_unique<TRMColumnInfo>();
        info->Assign(*node->ColumnInfo());
        QTreeWidgetItem* item = AddViewItem(parent, -1, std::move(info));
        AddNodes(item, node->GetFirstChild());
    }
}

void TRMFormReportMaster::TreeToView(const TRMTree& tree)
{
    const QSignalBlocker quiet(TreeView1);
    // clear() deletes the items, so the pointer to one of them is dropped first. The blocked
    // signal keeps CurrentChanged from storing old editor values during the rebuild, and ShowNode
    // is called directly at the end.
    shown_ = nullptr;
    TreeView1->clear();
    infos_.clear();
    AddNodes(nullptr, tree.GetItem(0));
    TreeView1->expandAll();
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    ShowNode(TreeView1->currentItem());
}

// Adds the item's node under parent and then its children under that node, so a parent always
// exists before its children. A null parent makes a top-level node.
void TRMFormReportMaster::CopyItems(TRMTree& tree, TRMTreeNode* parent, const QTreeWidgetItem* item) const
{
    TRMTreeNode* node = tree.AddChild(parent, QString());
    node->ColumnInfo()->Assign(*InfoOf(item));
    for (int i = 0; i < item->childCount(); ++i)
        CopyItems(tree, node, item->child(i));
}

// Builds a complete tree from the view before assigning it to the target. It reads infos_, not the
// editors, so StoreEditors must have run for the latest input to be included.
void TRMFormReportMaster::ViewToTree(TRMTree& tree) const
{
    TRMTree copy;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        CopyItems(copy, nullptr, TreeView1->topLevelItem(i));
    tree.Assign(copy);
}

// Detaches an item with its whole subtree without deleting it; the caller owns it until Put
// inserts it again. The pointer stays the same, so its entry in infos_ and shown_ remain valid
// through a move.
QTreeWidgetItem* TRMFormReportMaster::Take(QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* parent = item->parent())
        return parent->takeChild(parent->indexOfChild(item));
    return TreeView1->takeTopLevelItem(TreeView1->indexOfTopLevelItem(item));
}

// A null parent means the top level, and a negative index appends. The index counts the siblings
// as they are after the item was taken out.
void TRMFormReportMaster::Put(QTreeWidgetItem* parent, int index, QTreeWidgetItem* item)
{
    if (parent != nullptr)
        parent->insertChild(index < 0 ? parent->childCount() : index, item);
    else
        TreeView1->insertTopLevelItem(index < 0 ? TreeView1->topLevelItemCount() : index, item);
}

void TRMFormReportMaster::ShowNode(QTreeWidgetItem* item)
{
    // Set even for a null item, so that StoreEditors has nothing to write to. Only the title and
    // field are cleared then; the other editors keep their last values, which StoreEditors
    // ignores.
    shown_ = item;
    const TRMColumnInfo* info = InfoOf(item);
    if (info == nullptr) {
        edtTitle->clear();
        cmbField->setCurrentText(QString());
        return;
    }
    cmbField->setCurrentText(info->DataFieldName());
    cmbDataHAlign->setCurrentIndex(int(info->DataHAlign()));
    cmbDataVAlign->setCurrentIndex(int(info->DataVAlign()));
    dataFont_->Assign(info->DataFont());
    ShowFontSample(lblDataFont, *dataFont_);
    btnDataColor->SetCurrentColor(info->DataFillColor());
    edtTitle->setText(info->TitleCaption());
    cmbTitleHAlign->setCurrentIndex(int(info->TitleHAlign()));
    cmbTitleVAlign->setCurrentIndex(int(info->TitleVAlign()));
    titleFont_->Assign(info->TitleFont());
    ShowFontSample(lblTitleFont, *titleFont_);
    btnTitleColor->SetCurrentColor(info->TitleFillColor());
    edtWidth->setText(QString::number(info->Width()));
}

// Writes the editors into the info of shown_ and its title into the tree. It returns false only
// for a refused width, which is tested before anything is written, so a refusal leaves the node
// unchanged. With quiet set, the refusal shows no message. With no node shown there is nothing to
// store and the result is true.
bool TRMFormReportMaster::StoreEditors(bool quiet)
{
    TRMColumnInfo* info = InfoOf(shown_);
    if (info == nullptr)
        return true;
    bool whole = false;
    const QString widthText = edtWidth->text().trimmed();
    const int width = widthText.isEmpty() ? 0 : widthText.toInt(&whole);
    // An empty width is stored as 0 and is never parsed, hence the separate test. Spaces around
    // the number are accepted: " 12 " gives 12. "12a" leaves whole false and "-1" falls below the
    // range, so both are refused.
    if (!widthText.isEmpty() && (!whole || width < 0 || width > RMMaxReportMasterColumnWidth())) {
        if (quiet)
            return false;
        ShowError(this, QStringLiteral("宽度“%1”无效：请输入 0 到 %2 之间的整数")
                            .arg(edtWidth->text())
                            .arg(RMMaxReportMasterColumnWidth()));
        return false;
    }
    const QString title = edtTitle->text().isEmpty() ? kUnnamed : edtTitle->text();
    shown_->setText(0, title);
    info->SetTitleCaption(title);
    // A box without a choice has index -1, which becomes the first alignment instead of an invalid
    // enum value.
    info->SetTitleHAlign(TRMHAlign(std::max(0, cmbTitleHAlign->currentIndex())));
    info->SetTitleVAlign(TRMVAlign(std::max(0, cmbTitleVAlign->currentIndex())));
    info->SetTitleFont(titleFont_.get());
    info->SetTitleFillColor(btnTitleColor->CurrentColor());
    info->SetDataFieldName(cmbField->currentText());
    info->SetDataHAlign(TRMHAlign(std::max(0, cmbDataHAlign->currentIndex())));
    info->SetDataVAlign(TRMVAlign(std::max(0, cmbDataVAlign->currentIndex())));
    info->SetDataFont(dataFont_.get());
    info->SetDataFillColor(btnDataColor->CurrentColor());
    info->SetWidth(width);
    return true;
}

void TRMFormReportMaster::CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (storing_)
        return;
    // The editors are stored only if they belong to the item being left, and before ShowNode
    // overwrites them. In a tree that was empty both pointers are null, and StoreEditors then
    // simply returns true.
    if (previous == shown_ && !StoreEditors()) {
        // A refused width keeps the node it was typed for selected.
        const QSignalBlocker quiet(TreeView1);
        TreeView1->setCurrentItem(previous);
        return;
    }
    ShowNode(current);
}

bool TRMFormReportMaster::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lblDefaultFont)
            ChooseFont(lblDefaultFont, *defaultFont_);
        else if (watched == lblDataFont)
            ChooseFont(lblDataFont, *dataFont_);
        else if (watched == lblTitleFont)
            ChooseFont(lblTitleFont, *titleFont_);
    } else if (event->type() == QEvent::FocusOut && watched == TreeView1) {
        // The user may be on the way to mend a refused width: it is refused
        // aloud when the selection moves or OK is pressed.
        StoreEditors(true);
    } else if (event->type() == QEvent::KeyPress && watched == edtTitle) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            StoreEditors();
            // Swallows the key. Passed on, Enter would reach the dialog and could press its
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRMFormReportMaster::FillTitleFromField()
{
    // Replaces only a missing title, so one the user has typed survives a later change of field.
    // The new text goes into the editor; the tree shows it after the next StoreEditors.
    if (edtTitle->text().isEmpty() || edtTitle->text() == kUnnamed)
        edtTitle->setText(cmbField->currentText());
}

void TRMFormReportMaster::ChooseField()
{
    if (master_ == nullptr)
        return;
    QString expression;
    if (!RMGetDataSetExpression(RMLoadStr(45896), expression, this, master_->DataSet(), master_->SourceReport(),
                                false) ||
        expression.isEmpty())
        return;
    // An expression that is already a single bracketed term is used as it is; anything else is
    // wrapped. "[A]" stays, "A" becomes "[A]", and "[A]+[B]" becomes "[[A]+[B]]", because its
    // outer characters match but it has two opening brackets.
    const bool bracketed =
        expression.startsWith(u'[') && expression.endsWith(u']') && expression.count(u'[') == 1;
    cmbField->setCurrentText(bracketed ? expression : QLatin1Char('[') + expression + QLatin1Char(']'));
    // Called by hand, since setting the text from code does not raise the activated signal.
    FillTitleFromField();
}

void TRMFormReportMaster::ChooseFormat()
{
    TRMColumnInfo* info = InfoOf(shown_);
    if (info == nullptr)
        return;
    TRMDisplayFormatForm form(this);
    // The format has no editor on the page, so it is read from and written to the node's info
    // directly, without StoreEditors. That info is still the dialog's copy and reaches the master
    // through ViewToTree.
    form.FDisplayFormat = info->FormatFlag;
    form.FDisplayFormatStr = info->DisplayFormat();
    if (form.Run()) {
        info->SetDisplayFormat(form.FDisplayFormatStr);
        info->FormatFlag = form.FDisplayFormat;
    }
}

void TRMFormReportMaster::ChooseFont(QLabel* sample, platform::TFont& font)
{
    platform::TFontDialog dialog(nullptr);
    // The font dialog works on its own font, so cancelling it leaves the given one as it was. A
    // chosen data or title font reaches the node through StoreEditors, the default font reaches
    // the master in Execute.
    dialog.Font()->Assign(&font);
    if (!platform::Prompts().ExecuteFontDialog(dialog))
        return;
    font.Assign(dialog.Font());
    ShowFontSample(sample, font);
}

void TRMFormReportMaster::ShowFontSample(QLabel* sample, const platform::TFont& font)
{
    sample->setText(QStringLiteral("%1 %2").arg(font.Name()).arg(font.Size()));
}

void TRMFormReportMaster::Accept()
{
    if (StoreEditors())
        accept();
}

// --- node operations -----------------------------------------------------------

void TRMFormReportMaster::NewItem()
{
    // The old node is stored first, and a refused width stops the new one from being added.
    if (!StoreEditors())
        return;
    auto info = std::make_unique<TRMColumnInfo>();
    info->SetDataFont(defaultFont_.get());
    info->SetTitleFont(defaultFont_.get());
    info->SetTitleCaption(kUnnamed);
    QTreeWidgetItem* current = TreeView1->currentItem();
    // The new item becomes the last sibling of the current one, not the next after it; with no
    // current item it goes to the top level. Selecting it raises the signal that loads it into the
    // editors.
    QTreeWidgetItem* item = AddViewItem(current != nullptr ? current->parent() : nullptr, -1, std::move(info));
    TreeView1->setCurrentItem(item);
}

void TRMFormReportMaster::NewSubItem()
{
    QTreeWidgetItem* current = TreeView1->currentItem();
    if (current == nullptr || !StoreEditors())
        return;
    auto info = std::make_unique<TRMColumnInfo>();
    info->SetTitleCaption(kUnnamed);
    QTreeWidgetItem* item = AddViewItem(current, -1, std::move(info));
    current->setExpanded(true);
    TreeView1->setCurrentItem(item);
}

// Erases the infos of an item and all its descendants. It has to run while the items still exist,
// because it finds the descendants through the item.
void TRMFormReportMaster::ForgetSubtree(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        ForgetSubtree(item->child(i));
    infos_.erase(item);
}

void TRMFormReportMaster::DeleteItem()
{
    QTreeWidgetItem* current = TreeView1->currentItem();
    if (current == nullptr)
        return;
    {
        const QSignalBlocker quiet(TreeView1);
        // The editors are not stored, as their node is about to go. Clearing shown_ first ensures
        // that no later store writes to the deleted item.
        shown_ = nullptr;
        // The item leaves the tree before its infos are erased, so none in the view is without
        // one. It is deleted with its children at the end of this block, while the signal is still
        // blocked.
        std::unique_ptr<QTreeWidgetItem> gone(Take(current));
        ForgetSubtree(gone.get());
    }
    ShowNode(TreeView1->currentItem());
}

void TRMFormReportMaster::MoveUp()
{
    QTreeWidgetItem* current = TreeView1->currentItem();
    if (current == nullptr || !StoreEditors())
        return;
    QTreeWidgetItem* parent = current->parent();
    const int index = parent != nullptr ? parent->indexOfChild(current) : TreeView1->indexOfTopLevelItem(current);
    if (index <= 0)
        return;
    const QSignalBlocker quiet(TreeView1);
    // The view forgets the expanded state of an item that is taken out, so it is read before the
    // move and set again after it.
    const bool expanded = current->isExpanded();
    // With siblings A, B, C and B current, B is taken from index 1 and put at 0, giving B, A, C.
    Put(parent, index - 1, Take(current));
    current->setExpanded(expanded);
    TreeView1->setCurrentItem(current);
}

void TRMFormReportMaster::MoveDown()
{
    QTreeWidgetItem* current = TreeView1->currentItem();
    if (current == nullptr || !StoreEditors())
        return;
    QTreeWidgetItem* parent = current->parent();
    const int index = parent != nullptr ? parent->indexOfChild(current) : TreeView1->indexOfTopLevelItem(current);
    const int count = parent != nullptr ? parent->childCount() : TreeView1->topLevelItemCount();
    if (index + 1 >= count)
        return;
    const QSignalBlocker quiet(TreeView1);
    // Moves the following sibling up instead of the current item down. With A, B, C and B at index
    // 1, C is taken from 2 and put at 1, giving A, C, B. The current item stays in the tree, so
    // only the sibling's expanded state needs restoring.
    QTreeWidgetItem* next = parent != nullptr ? parent->child(index + 1) : TreeView1->topLevelItem(index + 1);
    const bool expanded = next->isExpanded();
    Put(parent, index, Take(next));
    next->setExpanded(expanded);
    TreeView1->setCurrentItem(current);
}

void TRMFormReportMaster::MoveLeft()
{
    QTreeWidgetItem* current = TreeView1->currentItem();
    if (current == nullptr || current->parent() == nullptr || !StoreEditors())
        return;
    QTreeWidgetItem* parent = current->parent();
    QTreeWidgetItem* grand = parent->parent();
    // The place right after the old parent, among the parent's own siblings: a child of the item
    // at index 2 lands at index 3. Siblings that followed it stay under the old parent.
    const int at = (grand != nullptr ? grand->indexOfChild(parent) : TreeView1->indexOfTopLevelItem(parent)) + 1;
    const QSignalBlocker quiet(TreeView1);
    Put(grand, at, Take(current));
    TreeView1->expandAll();
    TreeView1->setCurrentItem(current);
}

void TRMFormReportMaster::MoveRight()
{
    QTreeWidgetItem* current = TreeView1->currentItem();
    // Only an item without children can move right.
    if (current == nullptr || current->childCount() > 0 || !StoreEditors())
        return;
    QTreeWidgetItem* parent = current->parent();
    const int index = parent != nullptr ? parent->indexOfChild(current) : TreeView1->indexOfTopLevelItem(current);
    if (index <= 0)
        return;
    // The sibling just above becomes the new parent and takes the item as its last child, so the
    // first item of a level has nowhere to go.
    QTreeWidgetItem* previous = parent != nullptr ? parent->child(index - 1) : TreeView1->topLevelItem(index - 1);
    const QSignalBlocker quiet(TreeView1);
    Put(previous, -1, Take(current));
    // The new parent may have been collapsed or without children; expanding makes the moved item
    // visible before it is selected.
    TreeView1->expandAll();
    TreeView1->setCurrentItem(current);
}

// --- files ---------------------------------------------------------------------

void TRMFormReportMaster::LoadTemplate()
{
    if (master_ == nullptr)
        return;
    platform::TOpenDialog dialog(nullptr);
    dialog.SetFilter(kFilter);
    dialog.SetDefaultExt(QStringLiteral("rmm"));
    if (!platform::Prompts().ExecuteFileDialog(dialog))
        return;
    try {
        // A failed load shows its message and returns before TreeToView, so the view and its
        // copies stay as they were.
        master_->LoadFromFile(dialog.FileName());
    } catch (const platform::Exception& failure) {
        ShowError(this, failure.Message());
        return;
    }
    TreeToView(*master_->ReportDataTree());
}

void TRMFormReportMaster::SaveTemplate()
{
    // The editors are stored before the file is chosen, so a bad width is reported before the user
    // has picked a name.
    if (master_ == nullptr || !StoreEditors())
        return;
    platform::TSaveDialog dialog(nullptr);
    dialog.SetFilter(kFilter);
    dialog.SetDefaultExt(QStringLiteral("rmm"));
    // The option is a bit number, so it is shifted into the set and added to the options already
    // there. It makes the dialog ask before an existing file is replaced.
    dialog.SetOptions(dialog.Options() | (1u << platform::ofOverwritePrompt));
    if (!platform::Prompts().ExecuteFileDialog(dialog))
        return;
    // The file is written from the master's tree, so the view is copied there first. This waits
    // until a file name is chosen, so cancelling the file dialog leaves the tree alone.
    ViewToTree(*master_->ReportDataTree());
    try {
        master_->SaveToFile(dialog.FileName());
    } catch (const platform::Exception& failure) {
        ShowError(this, failure.Message());
    }
}

void RMRegisterReportMasterDialog()
{
    // Makes this dialog the designer for report masters. Each call builds a new dialog without a
    // parent, and the result tells whether the user pressed OK and the changes were written to the
    // master.
    RMSetReportMasterDesigner([](TRMCustomReportMaster& master) {
        TRMFormReportMaster form;
        return form.Execute(master);
    });
}

} // namespace zivurozuzidev
