/*
 * Shows a report's datasets, variables, script functions and classes in four tabbed trees, and
 * turns the chosen node into expression text for dragging or insertion. UpdateItems refills the
 * first two trees from the report, while ShowTab builds the script XML and the last two trees when
 * they are first needed. Nodes carry a bare address in kTreeObjectRole: a dataset in the data
 * tree, an XML item in the function and class trees, 0 elsewhere. The XML document must therefore
 * outlive its nodes, and the data tree must be refilled before it is used again once a dataset has
 * gone. The controls can be moved into another host widget, whose size they then follow.
 */
#include "vizadivive/designer/trees/data_tree.h"

#include "platform/runtime/exceptions.h"
#include "platform/widgets/image_list.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_contents.h"
#include "vizadivive/script/script_xml.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace vizadivive {

namespace {

constexpr int kTabCount = 4;
const QString kMore = QStringLiteral("more...");

QString Res(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// A null parent makes a top-level node. The image number is stored even when it lies outside the
// image list; such a node just gets no icon. An object of 0 marks a node with nothing behind it.
QTreeWidgetItem* AddNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, int image,
                         quintptr object = 0)
{
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, kTreeImageRole, image);
    node->setData(0, kTreeObjectRole, QVariant::fromValue(object));
    platform::TImageList* images = frxResources().MainButtonImages();
    if (image >= 0 && image < images->Count())
        node->setIcon(0, QIcon(QPixmap::fromImage(images->Image(image))));
    return node;
}

// Accepts null, so callers can pass a missing current item or the parent of a top-level node and
// get 0.
quintptr ObjectOf(const QTreeWidgetItem* node)
{
    return node != nullptr ? node->data(0, kTreeObjectRole).value<quintptr>() : 0;
}

// Valid for nodes of the data tree alone; in the function and class trees the same role holds an
// XML item, and this cast would misread it.
TfrxDataSet* DataSetOf(const QTreeWidgetItem* node)
{
    return reinterpret_cast<TfrxDataSet*>(ObjectOf(node));
}

void SetBold(QTreeWidgetItem* node, bool bold)
{
    QFont font = node->font(0);
    font.setBold(bold);
    node->setFont(0, font);
}

// Every node with children is drawn bold.
void EmboldenParents(QTreeWidgetItem* node)
{
    SetBold(node, node->childCount() > 0);
    for (int i = 0; i < node->childCount(); ++i)
        EmboldenParents(node->child(i));
}

// Types without a case of their own get 54, the same image FillDataTree uses when the type lookup
// throws.
int FieldImage(TfrxFieldType type)
{
    switch (type) {
    case fftNumeric: return 104;
    case fftString: return 102;
    case fftBoolean: return 107;
    case fftDateTime: return 106;
    }
    return 54;
}

// The absolute index of a node: its place in the fully walked tree.
int AbsoluteIndex(const QTreeWidget* tree, const QTreeWidgetItem* target)
{
    int index = 0;
    // The iterator also visits children of collapsed nodes, so the index doesn't depend on what is
    // expanded. It takes a non-const tree, hence the cast; nothing is modified. A target that
    // isn't found gives 0, the same as the first node.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it != nullptr; ++it, ++index) {
        if (*it == target)
            return index;
    }
    return 0;
}

// Returns null when the index lies past the last node, as can happen after the tree has shrunk. A
// negative index gives the first node.
QTreeWidgetItem* NodeAtAbsoluteIndex(QTreeWidget* tree, int index)
{
    QTreeWidgetItemIterator it(tree);
    for (int i = 0; *it != nullptr && i < index; ++i)
        ++it;
    return *it;
}

// Turns a declaration into a call with empty argument slots. For Copy(S: string; I: Integer; N:
// Integer): string the bracket and two semicolons count 3, so two commas are written: Copy(,,). A
// declaration without brackets or separators is cut at its first colon, which drops the result
// type.
QString CallTemplate(const QString& text)
{
    int count = text.contains(QLatin1Char('(')) ? 1 : 0;
    count += int(text.count(QLatin1Char(','))) + int(text.count(QLatin1Char(';')));
    if (count > 0)
        return text.left(text.indexOf(QLatin1Char('(')) + 1) + QString(count - 1, QLatin1Char(',')) + QLatin1Char(')');
    return text.section(QLatin1Char(':'), 0, 0);
}

} // namespace

QString frxDataTreeMimeType()
{
    return QStringLiteral("application/x-kelvora-data-tree-text");
}

// One string shared by the forms of the process. Names are separated by commas with one trailing,
// as CollapsedDataSets writes them: Orders,Items, for two collapsed datasets.
QString& frxCollapsedDataSets()
{
    static QString collapsed;
    return collapsed;
}

TfrxDataTreeView::TfrxDataTreeView(TfrxDataTreeForm* form, QWidget* parent) : QTreeWidget(parent), form_(form)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(19);
    setFrameShape(QFrame::Panel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

QStringList TfrxDataTreeView::mimeTypes() const
{
    return {frxDataTreeMimeType()};
}

QMimeData* TfrxDataTreeView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    (void)items;
    const QString text = form_->GetFieldName();
    // A dataset node has no field text but may still be dragged, in which case the payload is
    // empty and the receiver has to ask the form for the dataset. Returning null makes Qt start no
    // drag.
    if (text.isEmpty() && form_->ActiveDS().isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(frxDataTreeMimeType(), text.toUtf8());
    return data;
}

// The base class goes first, so its own handling of the click is finished before the handler runs
// and reads the form.
void TfrxDataTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (form_->OnDblClick)
        form_->OnDblClick();
}

TfrxDataTreeForm::TfrxDataTreeForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), xml_(std::make_unique<TfsXMLDocument>())
{
    setObjectName(QStringLiteral("frxDataTreeForm"));
    setWindowTitle(Res("2100"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(327, 427);
    // Set before the final UpdateSize call, which measures the host. The form hosts its own
    // controls until SetControlsParent moves them.
    host_ = this;

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("Tabs"));
    tabs_->setExpanding(false);
    tabs_->setElideMode(Qt::ElideRight);
    tabs_->setUsesScrollButtons(false);
    for (const char* key : {"2101", "2102", "2103", "2106"})
        tabs_->addTab(Res(key));
    tabs_->setFixedHeight(logicalDpiY() > 96 ? 26 : 22);

    auto makePanel = [this](const char* name) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QString::fromLatin1(name));
        return panel;
    };
    auto makeTree = [this](QWidget* panel, const char* name) {
        auto* tree = new TfrxDataTreeView(this, panel);
        tree->setObjectName(QString::fromLatin1(name));
        return tree;
    };

    dataPn_ = makePanel("DataPn");
    dataTree_ = makeTree(dataPn_, "DataTree");
    cbPanel_ = new QWidget(dataPn_);
    cbPanel_->setObjectName(QStringLiteral("CBPanel"));
    insFieldCB_ = new QCheckBox(Res("2104"), cbPanel_);
    insFieldCB_->setObjectName(QStringLiteral("InsFieldCB"));
    insFieldCB_->setChecked(true);
    insCaptionCB_ = new QCheckBox(Res("2105"), cbPanel_);
    insCaptionCB_->setObjectName(QStringLiteral("InsCaptionCB"));
    sortCB_ = new QCheckBox(Res("6004"), cbPanel_);
    sortCB_->setObjectName(QStringLiteral("SortCB"));
    auto* cbLayout = new QVBoxLayout(cbPanel_);
    cbLayout->setContentsMargins(2, 2, 2, 2);
    cbLayout->setSpacing(0);
    for (QCheckBox* box : {insFieldCB_, insCaptionCB_, sortCB_})
        cbLayout->addWidget(box);
    cbPanel_->hide();
    auto* dataLayout = new QVBoxLayout(dataPn_);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->setSpacing(0);
    dataLayout->addWidget(dataTree_, 1);
    dataLayout->addWidget(cbPanel_);
    // Kept out of the layout on purpose: this panel floats over the data tree, is placed by
    // UpdateSize and is raised by FillDataTree when there are no datasets.
    noDataPn_ = new QWidget(dataPn_);
    noDataPn_->setObjectName(QStringLiteral("NoDataPn"));
    noDataL_ = new QLabel(noDataPn_);
    noDataL_->setObjectName(QStringLiteral("NoDataL"));
    noDataL_->setAlignment(Qt::AlignCenter);
    noDataL_->setWordWrap(true);
    // The label covers part of the tree, so its double clicks are caught in eventFilter and passed
    // to the same OnDblClick handler.
    noDataL_->installEventFilter(this);
    auto* noDataLayout = new QVBoxLayout(noDataPn_);
    noDataLayout->setContentsMargins(0, 0, 0, 0);
    noDataLayout->addWidget(noDataL_);
    noDataPn_->hide();

    variablesPn_ = makePanel("VariablesPn");
    variablesTree_ = makeTree(variablesPn_, "VariablesTree");
    auto* variablesLayout = new QVBoxLayout(variablesPn_);
    variablesLayout->setContentsMargins(0, 0, 0, 0);
    variablesLayout->addWidget(variablesTree_);

    functionsPn_ = makePanel("FunctionsPn");
    auto* splitter = new QSplitter(Qt::Vertical, functionsPn_);
    functionsTree_ = makeTree(splitter, "FunctionsTree");
    hintPanel_ = new QWidget(splitter);
    hintPanel_->setObjectName(QStringLiteral("HintPanel"));
    functionNameL_ = new QLabel(hintPanel_);
    functionNameL_->setObjectName(QStringLiteral("FunctionNameL"));
    QFont bold = functionNameL_->font();
    bold.setBold(true);
    functionNameL_->setFont(bold);
    functionNameL_->setFixedHeight(42);
    functionNameL_->setWordWrap(true);
    functionNameL_->setAutoFillBackground(true);
    QPalette info = functionNameL_->palette();
    // The function name is drawn on the tooltip colour; auto fill has to be on for a label to
    // paint its Window colour.
    info.setColor(QPalette::Window, info.color(QPalette::ToolTipBase));
    functionNameL_->setPalette(info);
    functionDescL_ = new QLabel(hintPanel_);
    functionDescL_->setObjectName(QStringLiteral("FunctionDescL"));
    functionDescL_->setWordWrap(true);
    functionDescL_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* hintLayout = new QVBoxLayout(hintPanel_);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    hintLayout->setSpacing(0);
    hintLayout->addWidget(functionNameL_);
    hintLayout->addWidget(functionDescL_, 1);
    splitter->addWidget(functionsTree_);
    splitter->addWidget(hintPanel_);
    splitter->setSizes({300, 96});
    auto* functionsLayout = new QVBoxLayout(functionsPn_);
    functionsLayout->setContentsMargins(0, 0, 0, 0);
    functionsLayout->addWidget(splitter);

    classesPn_ = makePanel("ClassesPn");
    classesTree_ = makeTree(classesPn_, "ClassesTree");
    auto* classesLayout = new QVBoxLayout(classesPn_);
    classesLayout->setContentsMargins(0, 0, 0, 0);
    classesLayout->addWidget(classesTree_);

    // Reacts to clicks, not to changes of the current tab, so the setCurrentIndex call inside
    // ShowTab doesn't call back into it.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) { ShowTab(index); });
    connect(sortCB_, &QCheckBox::clicked, this, [this] { FillDataTree(); });
    connect(functionsTree_, &QTreeWidget::currentItemChanged, this, [this] { FunctionSelected(); });
    connect(classesTree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { ExpandClass(node); });

    // Comes last because ShowTab uses the four panels and the data tree's selection mode, which
    // must exist by now.
    ShowTab(0);
    UpdateSize();
}

// Before the first UpdateItems the tree has no state worth keeping, and saving it would overwrite
// the remembered names with an empty list.
TfrxDataTreeForm::~TfrxDataTreeForm()
{
    if (remembersCollapsed_ && !firstTime_)
        frxCollapsedDataSets() = CollapsedDataSets();
}

void TfrxDataTreeForm::SetMultiSelectAllowed(bool value)
{
    multiSelectAllowed_ = value;
    UpdateMultiSelection();
}

// Depends on the active tab as well as the setting, so ShowTab calls it after each switch. Outside
// the data tab the data tree falls back to single selection.
void TfrxDataTreeForm::UpdateMultiSelection()
{
    const bool multi = multiSelectAllowed_ && GetActivePage() == 0;
    dataTree_->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QTreeWidget* TfrxDataTreeForm::TreeOf(int tab) const
{
    switch (tab) {
    case 0: return dataTree_;
    case 1: return variablesTree_;
    case 2: return functionsTree_;
    default: return classesTree_;
    }
}

// The first-time flag is cleared after the fill, because FillDataTree uses it to choose the
// remembered collapsed names over those of the still empty tree.
void TfrxDataTreeForm::UpdateItems()
{
    updating_ = true;
    FillDataTree();
    FillVariablesTree();
    updating_ = false;
    firstTime_ = false;
}

QString TfrxDataTreeForm::CollapsedDataSets() const
{
    QString result;
    QTreeWidgetItem* root = dataTree_->topLevelItem(0);
    for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
        if (!root->child(i)->isExpanded())
            result += root->child(i)->text(0) + QLatin1Char(',');
    }
    return result;
}

void TfrxDataTreeForm::FillDataTree()
{
    if (report_ == nullptr)
        return;
    platform::TStringList list;
    report_->GetDataSetList(list);
    if (sortCB_->isChecked())
        list.Sort();
    // Read before the tree is cleared, since later refills take the collapsed names from the nodes
    // themselves. This keeps the expansion state when the sort box is clicked.
    const QString collapsedText = firstTime_ && remembersCollapsed_ ? frxCollapsedDataSets() : CollapsedDataSets();
    // Whole entries only: a collapsed "BA" must not collapse "A".
    const QStringList collapsed = collapsedText.split(QLatin1Char(','), Qt::SkipEmptyParts);

    dataTree_->clear();
    if (list.Count() == 0) {
        noDataL_->setText(Res("dtNoData") + QStringLiteral("\n\n") + Res("dtNoData1"));
        noDataPn_->show();
        noDataPn_->raise();
        return;
    }
    noDataPn_->hide();
    QTreeWidgetItem* root = AddNode(dataTree_, nullptr, Res("dtData"), 53);
    for (int i = 0; i < list.Count(); ++i) {
        auto* ds = static_cast<TfrxDataSet*>(list.Objects(i));
        platform::TStringList fields;
        try {
            // A dataset that can't list its fields stays in the tree without children, so one
            // failure doesn't stop the others from being shown.
            ds->GetFieldList(fields);
        } catch (const platform::Exception&) {
            fields.Clear();
        }
        if (sortCB_->isChecked())
            fields.Sort();
        const auto object = reinterpret_cast<quintptr>(ds);
        QTreeWidgetItem* dsNode = AddNode(dataTree_, root, report_->GetAlias(ds), 72, object);
        for (int f = 0; f < fields.Count(); ++f) {
            int image = 54;
            try {
                image = FieldImage(ds->GetFieldType(fields.Strings(f)));
            } catch (const platform::Exception&) {
                image = 54;
            }
            // Field nodes carry their dataset's address, not one of their own. GetFieldName
            // recognises a field by comparing it with the parent's address, and GetDataSet works
            // on either kind of node.
            AddNode(dataTree_, dsNode, fields.Strings(f), image, object);
        }
    }
    EmboldenParents(root);
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i)
        root->child(i)->setExpanded(!collapsed.contains(root->child(i)->text(0)));
}

void TfrxDataTreeForm::FillVariablesTree()
{
    variablesTree_->clear();
    QTreeWidgetItem* root = AddNode(variablesTree_, nullptr, Res("dtVar"), 66);
    if (report_ != nullptr) {
        TfrxVariables& variables = report_->Variables();
        platform::TStringList categories;
        platform::TStringList names;
        variables.GetCategoriesList(categories);
        // Without categories the variables hang directly under the root. Otherwise the list is
        // asked for once per category, and each result goes under its own node.
        if (categories.Count() == 0) {
            variables.GetVariablesList(QString(), names);
            for (int i = 0; i < names.Count(); ++i)
                AddNode(variablesTree_, root, names.Strings(i), 80);
        }
        for (int c = 0; c < categories.Count(); ++c) {
            QTreeWidgetItem* category = AddNode(variablesTree_, root, categories.Strings(c), 66);
            variables.GetVariablesList(categories.Strings(c), names);
            for (int i = 0; i < names.Count(); ++i)
                AddNode(variablesTree_, category, names.Strings(i), 80);
        }
    }
    // Added even without a report, so the tree is never empty. These names are fixed text and need
    // no lookup in the report's variables.
    QTreeWidgetItem* system = AddNode(variablesTree_, root, Res("dtSysVar"), 66);
    for (const char* name :
         {"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#", "CopyName#"})
        AddNode(variablesTree_, system, QString::fromLatin1(name), 80);
    EmboldenParents(root);
    variablesTree_->expandAll();
    variablesTree_->scrollToItem(root, QAbstractItemView::PositionAtTop);
}

void TfrxDataTreeForm::FillFunctionsTree()
{
    TfsXMLItem* functions = xml_->Root()->FindItem(QStringLiteral("Functions"));
    std::function<void(QTreeWidgetItem*, TfsXMLItem*)> add = [&](QTreeWidgetItem* parent, TfsXMLItem* element) {
        // The top element counts as a category even when it is empty. A category's text is a
        // resource key, while a function's text is a declaration whose first word is dropped:
        // function Copy(S) becomes Copy(S). Without a space, indexOf gives -1 and the whole text
        // stays.
        const bool category = element->Count() > 0 || parent == nullptr;
        QString text = element->GetProp(QStringLiteral("text"));
        if (category)
            text = parent == nullptr ? Res("dtFunc") : frxResources().Get(text);
        else
            text = text.mid(text.indexOf(QLatin1Char(' ')) + 1);
        // Returning here skips the children too, so a hidden category takes its functions with it.
        if (text.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0)
            return;
        // Category nodes are created without an object. FunctionSelected and GetFieldName rely on
        // that to ignore them.
        QTreeWidgetItem* node = category
            ? AddNode(functionsTree_, parent, text, 66)
            : AddNode(functionsTree_, parent, text, 52, reinterpret_cast<quintptr>(element));
        for (int i = 0; i < element->Count(); ++i)
            add(node, element->Items(i));
    };
    add(nullptr, functions);
    EmboldenParents(functionsTree_->topLevelItem(0));
    functionsTree_->expandAll();
}

void TfrxDataTreeForm::FillClassesTree()
{
    TfsXMLItem* classes = xml_->Root()->FindItem(QStringLiteral("Classes"));
    QTreeWidgetItem* root = AddNode(classesTree_, nullptr, Res("2106"), 66);
    SetBold(root, true);
    for (int i = 0; i < classes->Count(); ++i) {
        TfsXMLItem* element = classes->Items(i);
        QTreeWidgetItem* node = AddNode(classesTree_, root, element->GetProp(QStringLiteral("text")), 78,
                                        reinterpret_cast<quintptr>(element));
        // A placeholder child makes the class expandable before its members exist; ExpandClass
        // replaces it.
        new QTreeWidgetItem(node, QStringList(kMore));
    }
    root->setExpanded(true);
}

// Members are built on the first expansion of their class, once.
void TfrxDataTreeForm::ExpandClass(QTreeWidgetItem* node)
{
    auto* element = reinterpret_cast<TfsXMLItem*>(ObjectOf(node));
    // Accepts nodes directly below the root alone: the root has no parent, and members have a
    // grandparent. A class already built has its object set to 0 and is also turned away.
    if (node->parent() == nullptr || node->parent()->parent() != nullptr || element == nullptr)
        return;
    qDeleteAll(node->takeChildren());
    for (int i = 0; i < element->Count(); ++i) {
        const QString text = element->Items(i)->GetProp(QStringLiteral("text"));
        const int image = text.startsWith(QLatin1String("property")) ? 73
            : text.startsWith(QLatin1String("event"))                ? 79
                                                                     : 74;
        AddNode(classesTree_, node, text, image);
    }
    // Clearing the address marks the class as built, so later expansions keep the existing member
    // nodes.
    node->setData(0, kTreeObjectRole, QVariant::fromValue(quintptr(0)));
}

void TfrxDataTreeForm::FunctionSelected()
{
    auto* element = reinterpret_cast<TfsXMLItem*>(ObjectOf(functionsTree_->currentItem()));
    // Categories and a missing current item both give null, and the labels are emptied so that
    // they don't keep describing the previous function.
    if (element == nullptr) {
        functionNameL_->clear();
        functionDescL_->clear();
        return;
    }
    functionNameL_->setText(element->GetProp(QStringLiteral("text")));
    functionDescL_->setText(frxResources().Get(element->GetProp(QStringLiteral("description"))));
}

// Out-of-range numbers are ignored, including the -1 that Qt sends for a click beside the tabs.
// The first two tabs need no script data and return early. The script XML is built once and shared
// by the other two trees, each of which is filled the first time it is shown with a report set.
void TfrxDataTreeForm::ShowTab(int index)
{
    if (index < 0 || index >= kTabCount)
        return;
    tabs_->setCurrentIndex(index);
    QWidget* const panels[] = {dataPn_, variablesPn_, functionsPn_, classesPn_};
    for (int i = 0; i < kTabCount; ++i)
        panels[i]->setVisible(i == index);
    UpdateMultiSelection();
    if (index < 2 || report_ == nullptr)
        return;
    if (xml_->Root()->Count() == 0) {
        // Comes before the export, so that what it registers with the script can appear in the
        // XML.
        report_->Script().AddRTTI();
        fsBuildScriptContentsXML(&report_->Script(), xml_->Root(), false);
    }
    if (index == 2 && functionsTree_->topLevelItemCount() == 0)
        FillFunctionsTree();
    if (index == 3 && classesTree_->topLevelItemCount() == 0)
        FillClassesTree();
}

int TfrxDataTreeForm::GetActivePage() const
{
    return tabs_->currentIndex();
}

// On the data tab the index picks one of several selected nodes; when it is out of range, the
// current item is used. The other tabs ignore the index. The result may be null.
QTreeWidgetItem* TfrxDataTreeForm::NodeAt(int selectionIndex) const
{
    QTreeWidget* tree = TreeOf(GetActivePage());
    if (GetActivePage() == 0) {
        const QList<QTreeWidgetItem*> selection = dataTree_->selectedItems();
        if (selectionIndex >= 0 && selectionIndex < selection.size())
            return selection.at(selectionIndex);
    }
    return tree->currentItem();
}

// Builds the text to insert, or an empty string for nodes that have none. A field Name of dataset
// Orders gives <Orders."Name">, the variable Page# gives <Page#>, and a function gives its call
// template. Class members yield nothing.
QString TfrxDataTreeForm::GetFieldName(int selectionIndex) const
{
    const QTreeWidgetItem* node = NodeAt(selectionIndex);
    if (node == nullptr)
        return {};
    switch (GetActivePage()) {
    case 0: {
        // A field node, not the node of a dataset that has no fields.
        TfrxDataSet* ds = DataSetOf(node);
        if (node->childCount() > 0 || ds == nullptr || report_ == nullptr || DataSetOf(node->parent()) != ds)
            return {};
        return QLatin1Char('<') + report_->GetAlias(ds) + QStringLiteral(".\"") + node->text(0) + QStringLiteral("\">");
    }
    case 1: return node->childCount() == 0 ? QLatin1Char('<') + node->text(0) + QLatin1Char('>') : QString();
    case 2: return ObjectOf(node) != 0 ? CallTemplate(node->text(0)) : QString();
    default: return {};
    }
}

TfrxDataSet* TfrxDataTreeForm::GetDataSet(int selectionIndex) const
{
    return GetActivePage() == 0 ? DataSetOf(NodeAt(selectionIndex)) : nullptr;
}

// Gives an empty string for a field, and equally for a dataset without fields, since both have no
// children.
QString TfrxDataTreeForm::ActiveDS() const
{
    if (GetActivePage() != 0 || report_ == nullptr)
        return {};
    const QTreeWidgetItem* node = dataTree_->currentItem();
    TfrxDataSet* ds = DataSetOf(node);
    if (node == nullptr || node->childCount() == 0 || ds == nullptr || node->text(0) != ds->UserName())
        return {};
    return report_->GetAlias(ds);
}

int TfrxDataTreeForm::GetSelectionCount() const
{
    if (GetActivePage() == 0)
        return int(dataTree_->selectedItems().size());
    return TreeOf(GetActivePage())->currentItem() != nullptr ? 1 : 0;
}

// Packs the scroll state into a point: x is the tab, y the absolute index of the topmost visible
// node. An empty view gives y = 0.
QPoint TfrxDataTreeForm::GetLastPosition() const
{
    QTreeWidget* tree = TreeOf(GetActivePage());
    QTreeWidgetItem* top = tree->itemAt(0, 0);
    return QPoint(GetActivePage(), top != nullptr ? AbsoluteIndex(tree, top) : 0);
}

void TfrxDataTreeForm::SetLastPosition(QPoint p)
{
    // The tab is switched first because that may fill its tree; the index would find nothing in an
    // empty one. If no node has that index, the scroll position is left alone.
    ShowTab(p.x());
    QTreeWidget* tree = TreeOf(GetActivePage());
    if (QTreeWidgetItem* node = NodeAtAbsoluteIndex(tree, p.y()))
        tree->scrollToItem(node, QAbstractItemView::PositionAtTop);
}

void TfrxDataTreeForm::UpdateSelection()
{
    if (GetActivePage() != 0)
        return;
    // Done before the checks below, so a designer selection that isn't exactly one dataset leaves
    // nothing selected here.
    dataTree_->clearSelection();
    TfrxCustomDesigner* designer = designer_ != nullptr ? designer_
        : report_ != nullptr                            ? report_->Designer()
                                                        : nullptr;
    if (designer == nullptr || designer->SelectedObjects().size() != 1)
        return;
    auto* ds = dynamic_cast<TfrxDataSet*>(designer->SelectedObjects().front());
    if (ds == nullptr)
        return;
    for (QTreeWidgetItemIterator it(dataTree_); *it != nullptr; ++it) {
        // Fields share the address of their dataset, but the iterator reaches a parent before its
        // children, so the first match is the dataset node.
        if (DataSetOf(*it) == ds) {
            dataTree_->setCurrentItem(*it);
            return;
        }
    }
}

// Moves the tab bar and panels into another widget, which must not be null. The old host's event
// filter is removed first, so that its resizing no longer affects the layout. When the form is its
// own host it needs no filter, because resizeEvent covers that case.
void TfrxDataTreeForm::SetControlsParent(QWidget* parent)
{
    if (host_ != nullptr && host_ != this)
        host_->removeEventFilter(this);
    host_ = parent;
    for (QWidget* w : {static_cast<QWidget*>(tabs_), dataPn_, variablesPn_, functionsPn_, classesPn_}) {
        // setParent hides a widget, so its visibility is noted before and restored after. Asking
        // relative to the parent gives the right answer even while the whole window is hidden.
        const bool visible = w->isVisibleTo(w->parentWidget());
        w->setParent(parent);
        w->setVisible(visible);
    }
    if (parent != this)
        parent->installEventFilter(this);
    UpdateSize();
}

void TfrxDataTreeForm::UpdateSize()
{
    const int width = host_->width();
    const int tabsHeight = tabs_->height();
    tabs_->setGeometry(0, 0, width, tabsHeight);
    // Panels overlap the tab bar by one pixel and still end at the host's bottom edge: with a
    // height of 427 and tabs of 22, they start at 21 and are 406 high.
    for (QWidget* panel : {dataPn_, variablesPn_, functionsPn_, classesPn_})
        panel->setGeometry(0, tabsHeight - 1, width, host_->height() - tabsHeight + 1);
    noDataPn_->setGeometry(10, 20, dataPn_->width() - 20, 140);
    cbPanel_->setFixedWidth(dataPn_->width());
    // The 4 pixels are the layout's left and right margins of 2. The lower bound of 0 keeps a very
    // narrow host from producing a negative width.
    for (QCheckBox* box : {insFieldCB_, insCaptionCB_, sortCB_})
        box->setFixedWidth(std::max(dataPn_->width() - 4, 0));
}

void TfrxDataTreeForm::SetColor_(platform::TColor color)
{
    // Changes the Base role, the background of the item area, and leaves each tree's other colours
    // as they were.
    for (QTreeWidget* tree : {TreeOf(0), TreeOf(1), TreeOf(2), TreeOf(3)}) {
        QPalette palette = tree->palette();
        palette.setColor(QPalette::Base, platform::ColorToQColor(color));
        tree->setPalette(palette);
    }
}

void TfrxDataTreeForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (host_ == this)
        UpdateSize();
}

// Watches the empty-data label for double clicks and a foreign host for resizing. Both events are
// still passed on to the base class, so handling them here doesn't consume them.
bool TfrxDataTreeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == noDataL_ && event->type() == QEvent::MouseButtonDblClick && OnDblClick)
        OnDblClick();
    if (watched == host_ && watched != this && event->type() == QEvent::Resize)
        UpdateSize();
    return QWidget::eventFilter(watched, event);
}

} // namespace vizadivive
