/*
 * Lets the user edit a chart's series on a scratch chart object and, when the dialog is accepted,
 * copies the result back to the report's object. The component editor assigns its view to the
 * scratch chart, calls Start to fill the lists and the tree, runs the dialog, and assigns back.
 * Within the dialog, SelectSeries is the hub: it saves pending edits of the current item, points
 * the inspector at the new one and loads its fields. The tree's child nodes, the chart's series
 * and the SeriesData items are matched by index alone, so adding, deleting and moving must change
 * all three alike. The modified_ flag marks unsaved field edits, and updating_ silences the
 * signals that the code's own widget changes raise.
 */
#include "vizadivive/object_editors/chart_editor.h"

#include "platform/runtime/string_list.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/inspector/inspector.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/objects/chart_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vizadivive {

namespace {

// Series nodes keep their series here; the root keeps none.
constexpr int kSeriesRole = Qt::UserRole + 1;

// The pointer is stored and read back as void*, so whoever fills kSeriesRole must put in a
// TChartSeries pointer converted directly to void*. A node without the role, such as the root,
// gives an invalid variant and so null.
platform::TChartSeries* SeriesOf(const QTreeWidgetItem* node)
{
    return node != nullptr ? static_cast<platform::TChartSeries*>(node->data(0, kSeriesRole).value<void*>()) : nullptr;
}

// Renaming a series node edits the series' name alone; the node then shows
// the kind's name before it again.
class TSeriesNameDelegate : public QStyledItemDelegate {
public:
    // The tree is kept as well as the callback because the delegate only receives model indexes,
    // and the tree is what turns an index back into its item.
    TSeriesNameDelegate(QObject* parent, std::function<void(QTreeWidgetItem*, const QString&)> rename,
                        QTreeWidget* tree)
        : QStyledItemDelegate(parent), rename_(std::move(rename)), tree_(tree)
    {
    }
    // The base version would offer the node's whole text, kind included. This one puts only the
    // series' name in the box, so the kind's prefix cannot end up in the new name.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            if (const platform::TChartSeries* series = SeriesOf(tree_->itemFromIndex(index)))
                edit->setText(series->Name());
    }
    // The model is deliberately not written here. The rename callback decides whether the name is
    // accepted and then sets the node's text itself.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            rename_(tree_->itemFromIndex(index), edit->text());
    }

private:
    std::function<void(QTreeWidgetItem*, const QString&)> rename_;
    QTreeWidget* tree_;
};

QToolButton* NamedToolButton(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The gallery's name of a series kind, from the designer's texts.
QString GalleryName(TfrxChartSeries kind)
{
    // The position of a key is the integer value of its TfrxChartSeries kind, so the order here
    // must follow that enumeration. The gallery's rows are filled by the same numbers.
    static const char* const keys[frxMappedChartSeries] = {
        "chgLine", "chgArea", "chgPoint", "chgBar", "chgHorizBar", "chgPie",
        "chgGantt", "chgFastLine", "chgArrow", "chgBubble", "chgShape",
    };
    const int k = int(kind);
    // A kind outside the mapped range yields an empty string instead of reading past the table, so
    // such a series still gets a tree node, without a kind name.
    return k >= 0 && k < frxMappedChartSeries ? frxResources().Get(QLatin1String(keys[k])) : QString();
}

} // namespace

// --- the gallery --------------------------------------------------------------------------

TfrxChartGalleryForm::TfrxChartGalleryForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxChartGalleryForm", frxKeyText(4101, "新增系列"))
{
    galleryLB_ = Named(new QListWidget(this), "GalleryLB");
    // Rows are added in kind order and the list is not sorted, which is what lets Kind return the
    // row number as the kind.
    for (int k = 0; k < frxMappedChartSeries; ++k)
        galleryLB_->addItem(GalleryName(TfrxChartSeries(k)));
    connect(galleryLB_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(galleryLB_);
    AddButtons(*layout);
    resize(260, 320);
}

// With no row selected the list reports -1, which callers must check before casting the result to
// a kind.
int TfrxChartGalleryForm::Kind() const
{
    return galleryLB_->currentRow();
}

// --- the editor dialog ----------------------------------------------------------------------

TfrxChartEditorForm::TfrxChartEditorForm(QWidget* owner, TfrxCustomDesigner* designer)
    : TfrxEditorDialog(owner, "TfrxChartEditorForm", frxKeyText(4100, "统计图编辑器")),
      report_(designer != nullptr ? dynamic_cast<TfrxReport*>(designer->Report()) : nullptr),
      chart_(std::make_unique<TfrxChartView>(nullptr))
{
    // The designer has to be set before the controls are built, because BuildControls creates the
    // inspector only when Designer() is not null.
    SetDesigner(designer);
    BuildControls();
}

// Members such as chart_ are destroyed as soon as this body ends, while child widgets live on
// until the QWidget base destructor runs. Without the explicit delete the inspector would outlive
// the chart and series it shows. Deleting it here also takes it out of its parent, so it is not
// deleted twice.
TfrxChartEditorForm::~TfrxChartEditorForm()
{
    // The inspector goes before the objects it shows.
    delete inspector_;
    inspector_ = nullptr;
}

void TfrxChartEditorForm::BuildControls()
{
    seriesTree_ = Named(new QTreeWidget(this), "SeriesTree");
    seriesTree_->setHeaderHidden(true);
    // Double-click and the edit key start a rename only on nodes flagged editable. Series nodes
    // get that flag when they are created; the root does not, so the chart's node cannot be
    // renamed.
    seriesTree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    seriesTree_->setItemDelegate(new TSeriesNameDelegate(
        seriesTree_, [this](QTreeWidgetItem* node, const QString& name) { Rename(node, name); }, seriesTree_));
    root_ = new QTreeWidgetItem(seriesTree_, QStringList{QStringLiteral("Chart")});
    addB_ = NamedToolButton("AddB", QStringLiteral("+"), frxKeyText(4101, "新增系列"), this);
    deleteB_ = NamedToolButton("DeleteB", QStringLiteral("-"), frxKeyText(4102, "删除系列"), this);
    editB_ = NamedToolButton("EditB", QStringLiteral("..."), frxKeyText(4103, "编辑图表"), this);
    editB_->hide();
    upB_ = NamedToolButton("UpB", QStringLiteral("↑"), QString(), this);
    downB_ = NamedToolButton("DownB", QStringLiteral("↓"), QString(), this);
    auto* buttons = new QVBoxLayout;
    for (QToolButton* b : {addB_, deleteB_, editB_, upB_, downB_})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* treeRow = new QHBoxLayout;
    treeRow->addWidget(seriesTree_, 1);
    treeRow->addLayout(buttons);

    inspSite_ = Named(new QWidget(this), "InspSite");
    auto* inspLayout = new QVBoxLayout(inspSite_);
    inspLayout->setContentsMargins(0, 0, 0, 0);
    if (Designer() != nullptr) {
        inspector_ = new TfrxObjectInspector(Designer(), inspSite_);
        inspector_->setObjectName(QStringLiteral("ObjectInspector"));
        inspLayout->addWidget(inspector_);
    }
    auto* left = new QVBoxLayout;
    left->addLayout(treeRow, 2);
    left->addWidget(inspSite_, 3);

    hintL_ = frxNamedLabel("HintL", frxKeyText(4109, "选择图表系列或新增一个系列."), this);
    hintL_->setWordWrap(true);
    sourcePanel_ = Named(new QWidget(this), "SourcePanel");
    auto* source = Named(new QGroupBox(frxKeyText(4107, "Data 数据源"), sourcePanel_), "DataSourceGB");
    dbSourceRB_ = Named(new QRadioButton(frxKeyText(4106, "数据库"), source), "DBSourceRB");
    bandSourceRB_ = Named(new QRadioButton(frxKeyText(4104, "Band 数据源"), source), "BandSourceRB");
    fixedDataRB_ = Named(new QRadioButton(frxKeyText(4105, "固定数据"), source), "FixedDataRB");
    datasetsCB_ = Named(new QComboBox(source), "DatasetsCB");
    databandsCB_ = Named(new QComboBox(source), "DatabandsCB");
    auto* sourceGrid = new QGridLayout(source);
    sourceGrid->addWidget(dbSourceRB_, 0, 0);
    sourceGrid->addWidget(datasetsCB_, 0, 1);
    sourceGrid->addWidget(bandSourceRB_, 1, 0);
    sourceGrid->addWidget(databandsCB_, 1, 1);
    sourceGrid->addWidget(fixedDataRB_, 2, 0);

    valuesGB_ = Named(new QGroupBox(frxKeyText(4108, "值"), sourcePanel_), "ValuesGB");
    auto* valuesGrid = new QGridLayout(valuesGB_);
    // The loop index is zero-based but the object names and the item's sources count from one: row
    // 0 is Values1L with Values1CB and holds source 1, row 5 holds source 6.
    for (int k = 0; k < 6; ++k) {
        valueLabels_[k] = new QLabel(valuesGB_);
        valueLabels_[k]->setObjectName(QStringLiteral("Values%1L").arg(k + 1));
        valueCombos_[k] = new QComboBox(valuesGB_);
        valueCombos_[k]->setObjectName(QStringLiteral("Values%1CB").arg(k + 1));
        valueCombos_[k]->setEditable(true);
        valuesGrid->addWidget(valueLabels_[k], k, 0);
        valuesGrid->addWidget(valueCombos_[k], k, 1);
        // This signal fires for typing, for picking an entry and for changes made by code, so
        // loading an item must hold updating_ or it would count as a user edit.
        connect(valueCombos_[k], &QComboBox::editTextChanged, this, [this] { Change(); });
    }

    optionsGB_ = Named(new QGroupBox(frxKeyText(4114, "其他选项"), sourcePanel_), "OptionsGB");
    sortCB_ = Named(new QComboBox(optionsGB_), "SortCB");
    // LoadSeries and SaveSeries cast between this list's index and TfrxSeriesSortOrder, so the
    // entries must stay in the enumeration's order.
    for (const char* key : {"chsoNone", "chsoAscending", "chsoDescending"})
        sortCB_->addItem(frxDesignerText(QLatin1String(key), QLatin1String(key)));
    topNE_ = Named(new QLineEdit(optionsGB_), "TopNE");
    topNUD_ = Named(new QSpinBox(optionsGB_), "TopNUD");
    topNUD_->setRange(0, 1000000);
    // The spin box is made narrow because topNE_ beside it shows the number. Its value is copied
    // into topNE_, and SaveSeries reads only that text.
    topNUD_->setFixedWidth(18);
    topNCaptionE_ = Named(new QLineEdit(optionsGB_), "TopNCaptionE");
    xTypeCB_ = Named(new QComboBox(optionsGB_), "XTypeCB");
    // The index is cast to and from TfrxSeriesXType, so these entries too must keep the
    // enumeration's order.
    for (const char* key : {"chxtText", "chxtNumber", "chxtDate"})
        xTypeCB_->addItem(frxDesignerText(QLatin1String(key), QLatin1String(key)));
    auto* optionsGrid = new QGridLayout(optionsGB_);
    optionsGrid->addWidget(frxNamedLabel("SortL", frxKeyText(4117, "排列顺序"), optionsGB_), 0, 0);
    optionsGrid->addWidget(sortCB_, 0, 1, 1, 2);
    optionsGrid->addWidget(frxNamedLabel("TopNL", frxKeyText(4115, "前N名的值"), optionsGB_), 1, 0);
    optionsGrid->addWidget(topNE_, 1, 1);
    optionsGrid->addWidget(topNUD_, 1, 2);
    optionsGrid->addWidget(frxNamedLabel("TopNCaptionL", frxKeyText(4116, "前N名的标题"), optionsGB_), 2, 0);
    optionsGrid->addWidget(topNCaptionE_, 2, 1, 1, 2);
    optionsGrid->addWidget(frxNamedLabel("XAxisL", frxKeyText(4126, "X 轴"), optionsGB_), 3, 0);
    optionsGrid->addWidget(xTypeCB_, 3, 1, 1, 2);

    auto* sourceLayout = new QVBoxLayout(sourcePanel_);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->addWidget(source);
    sourceLayout->addWidget(valuesGB_);
    sourceLayout->addSpacing(8);
    sourceLayout->addWidget(optionsGB_);
    sourceLayout->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(hintL_);
    right->addWidget(sourcePanel_, 1);
    AddButtons(*right);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    resize(527, 444);
    setMinimumWidth(527);
    if (QGuiApplication::isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);

    connect(seriesTree_, &QTreeWidget::itemSelectionChanged, this, [this] { TreeSelectionChanged(); });
    connect(addB_, &QToolButton::clicked, this, [this] { AddSeries(); });
    connect(deleteB_, &QToolButton::clicked, this, [this] { DeleteSeries(); });
    connect(upB_, &QToolButton::clicked, this, [this] { MoveSeries(-1); });
    connect(downB_, &QToolButton::clicked, this, [this] { MoveSeries(1); });
    // The clicked signal comes from the user and not from setChecked, so LoadSeries can set the
    // buttons without SourceClicked wiping the lists it is about to fill.
    for (QRadioButton* button : {dbSourceRB_, bandSourceRB_, fixedDataRB_})
        connect(button, &QRadioButton::clicked, this, [this] { SourceClicked(); });
    // As with the radio buttons, activated is raised by a user's choice only. Setting the index in
    // code does not refill the field lists.
    connect(datasetsCB_, &QComboBox::activated, this, [this] { DataSetChosen(); });
    connect(databandsCB_, &QComboBox::activated, this, [this] { DataBandChosen(); });
    connect(sortCB_, &QComboBox::currentIndexChanged, this, [this] { Change(); });
    connect(xTypeCB_, &QComboBox::currentIndexChanged, this, [this] { Change(); });
    connect(topNE_, &QLineEdit::textChanged, this, [this] { Change(); });
    connect(topNCaptionE_, &QLineEdit::textChanged, this, [this] { Change(); });
    connect(topNUD_, &QSpinBox::valueChanged, this, [this](int value) {
        topNE_->setText(QString::number(value));
        Change();
    });
}

QString TfrxChartEditorForm::NodeText(const platform::TChartSeries& series) const
{
    return GalleryName(frxChartSeriesKind(series)) + QStringLiteral(" - ") + series.Name();
}

// Expects the scratch chart to hold the object already, since the tree is built from its series.
// Filling runs under updating_, so that neither the lists nor the tree trigger a save or a
// selection.
void TfrxChartEditorForm::Start()
{
    updating_ = true;
    datasetsCB_->clear();
    databandsCB_->clear();
    if (report_ != nullptr) {
        platform::TStringList list;
        report_->GetDataSetList(list);
        for (int i = 0; i < list.Count(); ++i)
            datasetsCB_->addItem(list.Strings(i));
    }
    // Only data bands can feed a series, so other objects on the designer's page list are passed
    // over. The band's name is the key by which SaveSeries finds it again.
    if (Designer() != nullptr)
        for (TfrxComponent* object : Designer()->Objects())
            if (dynamic_cast<TfrxDataBand*>(object) != nullptr)
                databandsCB_->addItem(object->Name());
    qDeleteAll(root_->takeChildren());
    platform::TChart& chart = *chart_->Chart();
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        auto* node = new QTreeWidgetItem(root_, QStringList{NodeText(*chart.Series(i))});
        node->setData(0, kSeriesRole, QVariant::fromValue<void*>(chart.Series(i)));
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    seriesTree_->expandAll();
    updating_ = false;
    seriesTree_->setCurrentItem(root_);
    // Called directly because moving the tree to the root may lead to no selection change:
    // TreeSelectionChanged returns early when the item equals current_, and at first both are
    // null. This call sets up the inspector and the visible panels.
    SelectSeries(nullptr);
}

// Gives the current item's place in SeriesData, which is also the place of its series in the chart
// and of its node under the root. The chart itself counts as -1.
int TfrxChartEditorForm::CurrentIndex() const
{
    return current_ != nullptr ? current_->Index() : -1;
}

// Pending edits are written while current_ still names the item they belong to. If that fails
// nothing has changed yet: the inspector, the panels and current_ all stay on the old item.
bool TfrxChartEditorForm::SelectSeries(TfrxSeriesItem* item)
{
    if (modified_ && !SaveSeries())
        return false;
    current_ = item;
    const int index = CurrentIndex();
    platform::TChart& chart = *chart_->Chart();
    if (inspector_ != nullptr) {
        if (index >= 0 && index < chart.SeriesCount())
            inspector_->Inspect({chart.Series(index)});
        else
            inspector_->Inspect({&chart});
    }
    sourcePanel_->setVisible(item != nullptr);
    deleteB_->setVisible(item != nullptr);
    upB_->setVisible(item != nullptr);
    downB_->setVisible(item != nullptr);
    hintL_->setVisible(item == nullptr);
    // Up needs a predecessor and down a successor. With three series, index 0 can only go down,
    // index 1 both ways, and index 2 only up, as 2 + 1 is not below 3.
    upB_->setEnabled(index > 0);
    downB_->setEnabled(index >= 0 && index + 1 < chart.SeriesCount());
    LoadSeries();
    return true;
}

// Offers the dataset's fields as ready-made expressions: alias Orders with field Total becomes
// Orders."Total". An empty or unknown alias leaves the drop-down lists empty.
void TfrxChartEditorForm::FillFields(const QString& alias)
{
    QStringList fields;
    TfrxDataSet* dataSet = report_ != nullptr && !alias.isEmpty() ? report_->GetDataset(alias) : nullptr;
    if (dataSet != nullptr) {
        platform::TStringList list;
        dataSet->GetFieldList(list);
        for (int i = 0; i < list.Count(); ++i)
            fields << alias + QStringLiteral(".\"") + list.Strings(i) + QLatin1Char('"');
    }
    for (QComboBox* combo : valueCombos_) {
        // Clearing an editable combo also clears its text, so the text is taken first and put back
        // after. An expression typed by hand thus survives a change of dataset.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(fields);
        combo->setEditText(text);
    }
}

// The whole load runs under updating_, because almost every setter here raises a signal that ends
// in Change. At the end modified_ is cleared, since the fields now equal the item.
void TfrxChartEditorForm::LoadSeries()
{
    if (current_ == nullptr)
        return;
    updating_ = true;
    TfrxSeriesItem& item = *current_;
    dbSourceRB_->setChecked(item.DataType() == TfrxSeriesDataType::dtDBData);
    bandSourceRB_->setChecked(item.DataType() == TfrxSeriesDataType::dtBandData);
    fixedDataRB_->setChecked(item.DataType() == TfrxSeriesDataType::dtFixedData);
    const int index = CurrentIndex();
    QStringList captions;
    // The helper names the kind's parameters in one string separated by semicolons. Two names show
    // rows 0 and 1 and hide the other four.
    if (index >= 0 && index < chart_->Chart()->SeriesCount())
        captions = frxGetSeriesHelper(*chart_->Chart()->Series(index))->GetParamNames().split(QLatin1Char(';'));
    for (int k = 0; k < 6; ++k) {
        // The first row stays visible even when the series yields no captions, and then has an
        // empty label.
        const bool shown = k == 0 || k < captions.size();
        valueLabels_[k]->setVisible(shown);
        valueCombos_[k]->setVisible(shown);
        valueLabels_[k]->setText(k < captions.size() ? captions.at(k) : QString());
    }
    // The dataset list: the item's dataset by its alias; the band list: the band by name.
    QString alias;
    if (report_ != nullptr && item.DataSet() != nullptr)
        alias = report_->GetAlias(item.DataSet());
    datasetsCB_->setCurrentIndex(datasetsCB_->findText(alias));
    databandsCB_->setCurrentIndex(item.DataBand() != nullptr ? databandsCB_->findText(item.DataBand()->Name()) : -1);
    // A dataset found in the list takes precedence. Otherwise the fields come from the dataset of
    // the item's band, and with neither the lists are emptied.
    if (datasetsCB_->currentIndex() >= 0)
        FillFields(alias);
    else if (item.DataBand() != nullptr && item.DataBand()->DataSet() != nullptr && report_ != nullptr)
        FillFields(report_->GetAlias(item.DataBand()->DataSet()));
    else
        FillFields(QString());
    // Must follow FillFields, which preserves what the combos held before, and that may be the
    // previous series' text.
    for (int k = 0; k < 6; ++k)
        valueCombos_[k]->setEditText(item.Source(k + 1));
    topNE_->setText(QString::number(item.TopN()));
    topNCaptionE_->setText(item.TopNCaption());
    sortCB_->setCurrentIndex(int(item.SortOrder()));
    xTypeCB_->setCurrentIndex(int(item.XType()));
    updating_ = false;
    modified_ = false;
}

// Writes the fields into the current item and returns false only when the top-N text does not read
// as an integer. With no current item there is nothing to write, so it just drops the flag.
bool TfrxChartEditorForm::SaveSeries()
{
    if (current_ == nullptr) {
        modified_ = false;
        return true;
    }
    int topN = 0;
    // Read before any setter runs, so a bad number leaves the item wholly unchanged and modified_
    // still set for another try.
    if (!frxReadInteger(*topNE_, topN))
        return false;
    TfrxSeriesItem& item = *current_;
    if (dbSourceRB_->isChecked())
        item.SetDataType(TfrxSeriesDataType::dtDBData);
    else if (bandSourceRB_->isChecked())
        item.SetDataType(TfrxSeriesDataType::dtBandData);
    else if (fixedDataRB_->isChecked())
        item.SetDataType(TfrxSeriesDataType::dtFixedData);
    TfrxComponent* band = report_ != nullptr && !databandsCB_->currentText().isEmpty()
        ? report_->FindObject(databandsCB_->currentText())
        : nullptr;
    // The lookup by name can return any kind of component, so the cast turns everything but a data
    // band into null. An empty band list also clears the item's band.
    item.SetDataBand(dynamic_cast<TfrxDataBand*>(band));
    item.SetDataSet(report_ != nullptr && datasetsCB_->currentIndex() >= 0
                        ? report_->GetDataset(datasetsCB_->currentText())
                        : nullptr);
    for (int k = 0; k < 6; ++k)
        item.SetSource(k + 1, valueCombos_[k]->currentText());
    // A combo with no selection has index -1; the maximum turns that into 0, the first entry, so
    // no negative value is cast to the enumeration.
    item.SetSortOrder(TfrxSeriesSortOrder(std::max(0, sortCB_->currentIndex())));
    item.SetTopN(topN);
    item.SetTopNCaption(topNCaptionE_->text());
    item.SetXType(TfrxSeriesXType(std::max(0, xTypeCB_->currentIndex())));
    modified_ = false;
    return true;
}

void TfrxChartEditorForm::Change()
{
    if (!updating_)
        modified_ = true;
}

// Changing the kind of source drops the chosen dataset and band, so the next save writes null for
// both until the user picks again. The texts in the value combos remain.
void TfrxChartEditorForm::SourceClicked()
{
    if (updating_)
        return;
    datasetsCB_->setCurrentIndex(-1);
    databandsCB_->setCurrentIndex(-1);
    FillFields(QString());
    modified_ = true;
}

void TfrxChartEditorForm::DataSetChosen()
{
    FillFields(datasetsCB_->currentText());
    Change();
}

void TfrxChartEditorForm::DataBandChosen()
{
    // The band supplies fields through its own dataset. A missing band, or one without a dataset,
    // gives an empty alias and so empty field lists.
    auto* band = report_ != nullptr ? dynamic_cast<TfrxDataBand*>(report_->FindObject(databandsCB_->currentText()))
                                    : nullptr;
    FillFields(band != nullptr && band->DataSet() != nullptr ? report_->GetAlias(band->DataSet()) : QString());
    Change();
}

void TfrxChartEditorForm::TreeSelectionChanged()
{
    if (updating_)
        return;
    QTreeWidgetItem* node = seriesTree_->currentItem();
    // The root, or no node at all, maps to -1 and so to a null item, which stands for the chart
    // itself. Any other node's child index picks the item in SeriesData.
    const int index = node != nullptr && node != root_ ? root_->indexOfChild(node) : -1;
    TfrxSeriesItem* item =
        index >= 0 && index < chart_->SeriesData()->Count() ? chart_->SeriesData()->Series(index) : nullptr;
    if (item == current_)
        return;
    if (!SelectSeries(item)) {
        // The pending values could not be written: stay on the item.
        updating_ = true;
        // This moves the tree's current node again, and updating_ keeps that from re-entering this
        // handler and trying the failed save a second time.
        seriesTree_->setCurrentItem(current_ != nullptr ? root_->child(current_->Index()) : root_);
        updating_ = false;
    }
}

void TfrxChartEditorForm::AddSeries()
{
    TfrxChartGalleryForm gallery(this);
    // The gallery can be accepted with no row selected, so the kind is checked as well as the
    // dialog's result.
    if (gallery.exec() != QDialog::Accepted || gallery.Kind() < 0)
        return;
    // Pending edits are saved before the chart is touched. If they cannot be written, no series is
    // added and the user stays on the current one.
    if (modified_ && !SaveSeries())
        return;
    platform::TChartSeries* series = chart_->AddSeries(TfrxChartSeries(gallery.Kind()));
    if (series == nullptr)
        return;
    updating_ = true;
    auto* node = new QTreeWidgetItem(root_, QStringList{NodeText(*series)});
    node->setData(0, kSeriesRole, QVariant::fromValue<void*>(series));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    seriesTree_->setCurrentItem(node);
    updating_ = false;
    // The new series' item is the last in SeriesData, matching the node just appended to the root.
    // The tree's own signal was silenced above, so the selection is made here, once both exist.
    SelectSeries(chart_->SeriesData()->Series(chart_->SeriesData()->Count() - 1));
}

void TfrxChartEditorForm::DeleteSeries()
{
    const int index = CurrentIndex();
    if (index < 0)
        return;
    // Edits of a series about to go are dropped, not saved. Clearing the flag and current_ first
    // keeps the later SelectSeries from writing into a deleted item.
    modified_ = false;
    current_ = nullptr;
    // The inspector is turned to the chart before the series is deleted, so it never shows a
    // destroyed object.
    if (inspector_ != nullptr)
        inspector_->Inspect({chart_->Chart()});
    delete chart_->Chart()->Series(index);
    // Uses the index taken at the start, as current_ is already null. Chart series, data item and
    // tree node are removed at the same index to keep the three lists aligned.
    chart_->SeriesData()->Delete(index);
    updating_ = true;
    delete root_->child(index);
    seriesTree_->setCurrentItem(root_);
    updating_ = false;
    SelectSeries(nullptr);
}

// A step of -1 moves the series towards the front and 1 towards the end. Moving index 2 by -1
// gives target 1; index 0 by -1 gives -1 and is refused.
void TfrxChartEditorForm::MoveSeries(int step)
{
    const int index = CurrentIndex();
    const int target = index + step;
    TfrxSeriesData& data = *chart_->SeriesData();
    if (index < 0 || target < 0 || target >= data.Count())
        return;
    if (modified_ && !SaveSeries())
        return;
    platform::TChartSeries* series = chart_->Chart()->Series(index);
    if (step < 0)
        chart_->Chart()->SeriesUp(series);
    else
        chart_->Chart()->SeriesDown(series);
    // The items trade places.
    TfrxSeriesItem swap;
    // Assign exchanges the items' contents while the item objects keep their places. The moved
    // series' settings therefore end up in the object at target, and the pending edits had to be
    // saved before this point.
    swap.Assign(data.Series(index));
    data.Series(index)->Assign(data.Series(target));
    data.Series(target)->Assign(&swap);
    updating_ = true;
    QTreeWidgetItem* node = root_->takeChild(index);
    root_->insertChild(target, node);
    seriesTree_->setCurrentItem(node);
    updating_ = false;
    // The old pointer now names an item holding the neighbour's settings, so it is dropped and the
    // item at target is selected in its stead.
    current_ = nullptr;
    SelectSeries(data.Series(target));
}

void TfrxChartEditorForm::Rename(QTreeWidgetItem* node, const QString& name)
{
    platform::TChartSeries* series = SeriesOf(node);
    if (series == nullptr || name == series->Name())
        return;
    try {
        series->SetName(name);
    } catch (const platform::Exception&) {
        // A name that is no identifier, or taken, leaves the series as it was.
    }
    // Built from the series' own name and not from the text typed, so a refused name makes the
    // node show the old one.
    node->setText(0, NodeText(*series));
}

void TfrxChartEditorForm::showEvent(QShowEvent* event)
{
    TfrxEditorDialog::showEvent(event);
    // The inspector is built before the layout gives it its width; its
    // divider goes to the middle of that width when the dialog first shows.
    if (inspector_ != nullptr && !inspectorSplit_) {
        // Set once, so that showing the dialog again does not move a divider the user has placed.
        inspectorSplit_ = true;
        inspector_->SetSplitterPos(inspector_->width() / 2);
    }
}

// Accepting first selects the chart, which writes the last item's pending edits. If that fails the
// dialog stays open. Any other result closes at once and leaves the pending edits unwritten.
void TfrxChartEditorForm::done(int result)
{
    if (result == QDialog::Accepted) {
        if (inspector_ != nullptr)
            inspector_->FormDeactivate();
        if (!SelectSeries(nullptr))
            return;
    }
    TfrxEditorDialog::done(result);
}

// --- the component editor ---------------------------------------------------------------

bool TfrxChartEditor::Edit()
{
    auto* view = dynamic_cast<TfrxChartView*>(Component);
    if (view == nullptr)
        return false;
    TfrxChartEditorForm dialog(dynamic_cast<QWidget*>(Designer), Designer);
    // The copy must be made before Start, which builds the tree from the scratch chart. The view
    // is assigned only after acceptance, so cancelling leaves it as it was and returns false.
    dialog.Chart()->Assign(view);
    dialog.Start();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    view->Assign(dialog.Chart());
    return true;
}

void TfrxChartEditor::GetMenuItems()
{
    auto* view = static_cast<TfrxChartView*>(Component);
    frxAddMenuItem(Menu, frxDesignerText(QStringLiteral("mvHyperlink"), QStringLiteral("Hyperlink...")), 50);
    frxAddMenuItem(Menu, QStringLiteral("-"), -1);
    // Tags 1 and 2 are the ones Execute tests for, and the last argument shows the chart's present
    // state as the check mark. The tag numbers must stay the same in both methods.
    frxAddMenuItem(Menu, frxDesignerText(QStringLiteral("ch3D"), QStringLiteral("3D 查看")), 1,
                   view->Chart()->View3D());
    frxAddMenuItem(Menu, frxDesignerText(QStringLiteral("chAxis"), QStringLiteral("显示轴")), 2,
                   view->Chart()->AxisVisible());
    TfrxViewEditor::GetMenuItems();
}

bool TfrxChartEditor::Execute(int tag, bool checked)
{
    bool result = TfrxViewEditor::Execute(tag, checked);
    // The command applies to every selected chart, each getting the same checked state, even
    // though the menu showed the state of this editor's component only.
    for (TfrxChartView* view : frxSelectedOfKind<TfrxChartView>(Designer)) {
        if (tag == 1)
            view->Chart()->SetView3D(checked);
        else if (tag == 2)
            view->Chart()->SetAxisVisible(checked);
        result = true;
    }
    return result;
}

// --- start-up ---------------------------------------------------------------------------

void frxChartEditorsStartup()
{
    frxComponentEditors().Register(TfrxChartView::StaticClassInfo(), &frxMakeComponentEditor<TfrxChartEditor>);
    // The names form one semicolon-separated list; the adjacent literals join without a break, so
    // each piece but the last must end in a semicolon or two names would run together.
    frxHideProperties(
        platform::TChart::StaticClassInfo(),
        QStringLiteral("Align;AllowPanning;AllowZoom;Anchors;AnimatedZoom;AnimatedZoomSteps;AutoSize;BackImage;"
                       "BackImageInside;BackImageMode;BevelInner;BevelOuter;BevelWidth;BorderStyle;BorderWidth;"
                       "ClipPoints;Color;Constraints;Cursor;DragCursor;DragKind;DragMode;DockSite;Enabled;Foot;"
                       "Frame;Height;HelpContext;HelpType;HelpKeyword;Hint;Left;Locked;MarginBottom;MarginLeft;"
                       "MarginRight;MarginTop;MaxPointsPerPage;Name;Page;ParentColor;ParentShowHint;PopupMenu;"
                       "PrintProportional;ScaleLastPage;ScrollMouseButton;SeriesList;ShowHint;TabOrder;TabStop;"
                       "Tag;Top;UseDockManager;Visible;Width"));
    // The series' name is hidden here because it is edited in the dialog's tree, where Rename also
    // refreshes the node's text.
    frxHideProperties(platform::TChartSeries::StaticClassInfo(),
                      QStringLiteral("ColorSource;Cursor;DataSource;Name;ParentChart;Tag;XLabelsSource"));
    frxHideProperties(TfrxChartView::StaticClassInfo(), QStringLiteral("SeriesData;BrushStyle"));
}

} // namespace vizadivive
