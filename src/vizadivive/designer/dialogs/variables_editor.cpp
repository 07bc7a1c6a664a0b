/*
 * Lets the user edit a private copy of a report's variables, which replaces the report's own list
 * when the dialog closes with OK. The list is flat: a name with a leading space opens a category,
 * and the names after it belong to that category. The tree mirrors that list, and each node below
 * the root keeps its entry's full name, which is how handlers get from a node back to the list.
 * Selecting a node moves its value into the expression box, and leaving it writes typed changes
 * back, so code that reads or replaces the whole list has to flush the box first.
 */
#include "vizadivive/designer/dialogs/variables_editor.h"

#include "platform/widgets/dialogs.h"
#include "platform/widgets/save_dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/variant.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_docking.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/dialogs/report_dialogs.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/data/variables.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace vizadivive {

namespace {

const QString kVarSection = QStringLiteral("Form5.TfrxVarEditorForm");

// The data tree's scroll position between showings of this editor.
std::optional<QPoint>& VarTreePosition()
{
    // Empty until an editor has closed once; after that it lasts for the life of the process, not
    // in the ini file.
    static std::optional<QPoint> position;
    return position;
}

// An index past the end of the image list, or no list at all, yields an empty icon, so nodes still
// show their text.
QIcon TreeIcon(int index)
{
    platform::TImageList* images = frxResources().MainButtonImages();
    return images != nullptr && index < images->Count() ? QIcon(QPixmap::fromImage(images->Image(index))) : QIcon();
}

// The variable tree, telling whether a node's name is being edited.
class VarTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // The view's state() is protected in Qt, so a subclass is needed to expose it.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
};

} // namespace

TfrxVarEditorForm::TfrxVarEditorForm(QWidget* owner, TfrxReport* report)
    : TfrxEditorDialog(owner, "TfrxVarEditorForm", frxKeyText(2900, "Edit Variables"))
    , report_(report != nullptr ? report : frxReportOf(Designer()))
    , variables_(std::make_unique<TfrxVariables>())
{
    // Works on a copy, so Cancel needs no undo. Without a report the list starts empty and nothing
    // is written back.
    if (report_ != nullptr) {
        variables_->Assign(&report_->Variables());
        isInheritedReport_ = report_->IsAncestor();
    }

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    QToolButton* newCategoryB = frxToolButton("NewCategoryB", 64, frxKeyText(2901, "New Category"), bar);
    QToolButton* newVarB = frxToolButton("NewVarB", 65, frxKeyText(2902, "New Variable"), bar);
    editB_ = frxToolButton("EditB", 68, frxKeyText(2903, "Edit"), bar);
    deleteB_ = frxToolButton("DeleteB", 51, frxKeyText(2904, "Delete"), bar);
    editListB_ = frxToolButton("EditListB", 69, frxKeyText(2905, "Edit List"), bar);
    loadB_ = frxToolButton("LoadB", 1, frxKeyText(2906, "Load Dictionary"), bar);
    QToolButton* saveB = frxToolButton("SaveB", 2, frxKeyText(2907, "Save Dictionary"), bar);
    QToolButton* cancelB = frxToolButton("CancelB", -1, frxKeyText(2, "Cancel"), bar);
    QToolButton* okB = frxToolButton("OkB", -1, frxKeyText(1, "OK"), bar);
    for (QToolButton* b : {newCategoryB, newVarB, editB_, deleteB_, editListB_, loadB_, saveB, cancelB, okB})
        bar->addWidget(b);
    connect(newCategoryB, &QToolButton::clicked, this, [this] { NewCategory(); });
    connect(newVarB, &QToolButton::clicked, this, [this] { NewVariable(); });
    connect(editB_, &QToolButton::clicked, this, [this] {
        if (QTreeWidgetItem* node = varTree_->currentItem(); node != nullptr && node != Root())
            varTree_->editItem(node);
    });
    connect(deleteB_, &QToolButton::clicked, this, [this] { Delete(); });
    connect(editListB_, &QToolButton::clicked, this, [this] { EditList(); });
    connect(loadB_, &QToolButton::clicked, this, [this] { Load(); });
    connect(saveB, &QToolButton::clicked, this, [this] { Save(); });
    connect(okB, &QToolButton::clicked, this, &QDialog::accept);
    connect(cancelB, &QToolButton::clicked, this, &QDialog::reject);

    varTree_ = new VarTree(this);
    varTree_->setObjectName(QStringLiteral("VarTree"));
    varTree_->setHeaderHidden(true);
    // Limits the tree's own editing triggers to the platform edit key. That key works whatever the
    // state of the Edit button, which is why Rename checks the button again.
    varTree_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    varTree_->installEventFilter(this);
    connect(varTree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { SelectionChanged(current, previous); });
    // itemChanged fires for every change to a node, not just typed names. Code that alters nodes
    // must set updating_ or block the tree's signals, or its changes arrive in Rename as user
    // edits.
    connect(varTree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
        if (!updating_)
            Rename(node);
    });

    auto* exprPanel = new QWidget(this);
    auto* exprLayout = new QVBoxLayout(exprPanel);
    exprLayout->setContentsMargins(0, 0, 0, 0);
    exprLayout->addWidget(frxNamedLabel("ExprPanel", u' ' + frxKeyText(2908, "Expression:"), exprPanel));
    exprMemo_ = new TfrxExpressionMemo(exprPanel);
    exprLayout->addWidget(exprMemo_);

    split1_ = new QSplitter(Qt::Vertical, this);
    split1_->setObjectName(QStringLiteral("Split1"));
    split1_->addWidget(varTree_);
    split1_->addWidget(exprPanel);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel"));
    new QVBoxLayout(panel_);
    panel_->layout()->setContentsMargins(0, 0, 0, 0);
    split2_ = new QSplitter(Qt::Horizontal, this);
    split2_->setObjectName(QStringLiteral("Split2"));
    split2_->addWidget(split1_);
    split2_->addWidget(panel_);
    connect(split2_, &QSplitter::splitterMoved, this, [this] {
        if (tree_ != nullptr)
            tree_->UpdateSize();
    });

    tree_ = frxEmbedDataTree(report_, exprMemo_, panel_, 64);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(split2_, 1);
    resize(700, 450);
}

TfrxVarEditorForm::~TfrxVarEditorForm() = default;

// The key stored on the node, with the leading space of a category, as opposed to the visible
// text. It is empty for null and for the root, which carries no key.
QString TfrxVarEditorForm::EntryName(const QTreeWidgetItem* node)
{
    return node == nullptr ? QString() : node->data(0, Qt::UserRole).toString();
}

// False for null and for the root too, since their key is empty; callers that must exclude the
// root test for it separately.
bool TfrxVarEditorForm::IsCategory(const QTreeWidgetItem* node)
{
    return EntryName(node).startsWith(u' ');
}

// Null until BuildTree has run for the first time.
QTreeWidgetItem* TfrxVarEditorForm::Root() const
{
    return varTree_->topLevelItem(0);
}

// Entry " Sales" becomes a node showing "Sales" with the key " Sales", while "Total" is used
// unchanged for both. The node is already in the tree while it is being filled, so the caller must
// keep the change signals quiet.
QTreeWidgetItem* TfrxVarEditorForm::AddNode(QTreeWidgetItem* parent, const QString& entryName)
{
    const bool category = entryName.startsWith(u' ');
    auto* node = new QTreeWidgetItem(parent, {category ? entryName.mid(1) : entryName});
    node->setData(0, Qt::UserRole, entryName);
    node->setIcon(0, TreeIcon(category ? 66 : 80));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

void TfrxVarEditorForm::showEvent(QShowEvent* event)
{
    if (report_ != nullptr) {
        std::unique_ptr<platform::TCustomIniFile> ini = report_->GetIniFile();
        ini->WriteBool(kVarSection, QStringLiteral("Visible"), true);
        frxRestoreFormPosition(*ini, this, QStringLiteral("TfrxVarEditorForm"), nullptr);
        const int split1 = ini->ReadInteger(kVarSection, QStringLiteral("Split1Pos"), 76);
        const int split2 = ini->ReadInteger(kVarSection, QStringLiteral("Split2Pos"), 400);
        // The saved numbers are the sizes of the lower and right panes. With a height of 450 and
        // the default 76, the tree gets 374 and the expression 76. The minimum of 1 covers a saved
        // size larger than the window.
        split1_->setSizes({std::max(height() - split1, 1), split1});
        split2_->setSizes({std::max(width() - split2, 1), split2});
    }
    if (tree_ != nullptr)
        tree_->UpdateSize();
    // Built on the first showing only; showing the same dialog again keeps the tree and its edits.
    if (Root() == nullptr)
        BuildTree();
    varTree_->setFocus();
    if (tree_ != nullptr && VarTreePosition())
        tree_->SetLastPosition(*VarTreePosition());
    TfrxEditorDialog::showEvent(event);
}

// Categories under the root with their variables below them; variables
// before the first category sit directly under the root.
void TfrxVarEditorForm::BuildTree()
{
    // Keeps SelectionChanged and Rename from reacting to nodes that are being destroyed or only
    // half filled.
    updating_ = true;
    varTree_->clear();
    auto* root = new QTreeWidgetItem(varTree_);
    root->setIcon(0, TreeIcon(66));
    // Starting at the root places the list "A", " Sales", "Total" as A and Sales under the root
    // and Total under Sales.
    QTreeWidgetItem* category = root;
    for (int i = 0; i < variables_->Count(); ++i) {
        const QString name = variables_->Items(i)->Name();
        if (name.startsWith(u' '))
            category = AddNode(root, name);
        else
            AddNode(category, name);
    }
    UpdateRootText();
    varTree_->expandAll();
    varTree_->setCurrentItem(nullptr);
    varTree_->scrollToItem(root);
    updating_ = false;
    // SelectionChanged was suppressed during the rebuild, so the expression box and the buttons
    // are brought up to date by hand.
    exprMemo_->clear();
    UpdateButtons();
}

// The caption depends on whether the root has children, so this has to follow each addition or
// removal of nodes.
void TfrxVarEditorForm::UpdateRootText()
{
    QTreeWidgetItem* root = Root();
    const bool any = root->childCount() > 0;
    const QSignalBlocker block(varTree_);
    root->setText(0,
                  any ? frxDesignerText(QStringLiteral("vaVar"), QStringLiteral("变量"))
                      : frxDesignerText(QStringLiteral("vaNoVar"), QStringLiteral("(未定义变量)")));
}

void TfrxVarEditorForm::UpdateButtons()
{
    // Both commands replace the whole list, inherited entries included, so they are off for an
    // inherited report.
    loadB_->setEnabled(!isInheritedReport_);
    editListB_->setEnabled(!isInheritedReport_);
    QTreeWidgetItem* node = varTree_->currentItem();
    // The root and an empty selection count as -1, which disables Edit and Delete, as does an
    // inherited entry.
    const int index = node == nullptr || node == Root() ? -1 : variables_->IndexOf(EntryName(node));
    const bool editable = index >= 0 && !variables_->Items(index)->IsInherited();
    editB_->setEnabled(editable);
    deleteB_->setEnabled(editable);
}

// Writes only text the user has changed. The box shows the value converted to a string, so storing
// it unconditionally would turn an untouched number or date into text.
void TfrxVarEditorForm::StoreExpression(QTreeWidgetItem* node)
{
    if (node == nullptr || node == Root() || IsCategory(node) || !exprMemo_->document()->isModified())
        return;
    const int index = variables_->IndexOf(EntryName(node));
    if (index >= 0)
        variables_->Items(index)->SetValue(platform::Variant(exprMemo_->toPlainText()));
}

void TfrxVarEditorForm::SelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (updating_)
        return;
    // Must come before the box is refilled, since it still holds the expression of the previous
    // node.
    StoreExpression(previous);
    UpdateButtons();
    QString text;
    if (current != nullptr && current != Root() && !IsCategory(current)) {
        const int index = variables_->IndexOf(EntryName(current));
        if (index >= 0)
            text = platform::VarToStr(variables_->Items(index)->Value());
    }
    exprMemo_->setPlainText(text);
    // Loading a value is not an edit; with the flag cleared, StoreExpression writes only what is
    // typed from here on.
    exprMemo_->document()->setModified(false);
}

// Counts up from 1 to the first unused number: with "New Variable1" and "New Variable3" present,
// the result is "New Variable2".
QString TfrxVarEditorForm::FreeName(const QString& base) const
{
    for (int n = 1;; ++n)
        if (variables_->IndexOf(base + QString::number(n)) < 0)
            return base + QString::number(n);
}

void TfrxVarEditorForm::NewCategory()
{
    const QString name = FreeName(QStringLiteral(" New Category"));
    variables_->Add()->SetName(name);
    QTreeWidgetItem* node;
    {
        const QSignalBlocker block(varTree_);
        node = AddNode(Root(), name);
    }
    UpdateRootText();
    // Done after the blocker has gone, so that SelectionChanged runs, stores the expression of the
    // node being left and clears the box for the new one.
    varTree_->setCurrentItem(node);
}

// Does nothing while the tree has no entries. With no selection, or with the root selected, the
// last child of the root decides where the variable goes.
void TfrxVarEditorForm::NewVariable()
{
    QTreeWidgetItem* root = Root();
    if (root->childCount() == 0)
        return;
    QTreeWidgetItem* node = varTree_->currentItem();
    if (node == nullptr || node == root)
        node = root->child(root->childCount() - 1);
    // The category node the new variable goes under; the root holds the
    // variables that precede every category.
    QTreeWidgetItem* parent = IsCategory(node) ? node : node->parent();
    const QString name = FreeName(QStringLiteral("New Variable"));
    // A variable outside any category must precede the first category in the list, or it would
    // read as part of one. For "A", "B", " Sales" the loop stops at 2 and the new entry goes
    // between B and Sales.
    if (parent == root) {
        int at = 0;
        while (at < variables_->Count() && !variables_->Items(at)->Name().startsWith(u' '))
            ++at;
        TfrxVariable* added = variables_->Insert(at);
        added->SetName(name);
        added->SetValue(platform::Variant(QString()));
    } else {
        variables_->AddVariable(EntryName(parent).mid(1), name, platform::Variant(QString()));
    }
    QTreeWidgetItem* added;
    {
        const QSignalBlocker block(varTree_);
        added = AddNode(parent, name);
        if (parent == root) {
            // Uncategorised variables stay above the categories.
            root->removeChild(added);
            // AddNode appended the node after the categories. It is taken out before counting, so
            // the index refers to the remaining children and matches the order in the list.
            int at = 0;
            while (at < root->childCount() && !IsCategory(root->child(at)))
                ++at;
            root->insertChild(at, added);
        }
        parent->setExpanded(true);
    }
    varTree_->setCurrentItem(added);
}

// Runs after the tree has accepted the new text. The node's key still holds the old name, which
// serves both to find the entry and to restore the text on refusal.
void TfrxVarEditorForm::Rename(QTreeWidgetItem* node)
{
    if (node == Root())
        return;
    const QString oldName = EntryName(node);
    const bool category = IsCategory(node);
    const QString newName = (category ? QStringLiteral(" ") : QString()) + node->text(0);
    if (newName == oldName)
        return;
    // The text and key changes below would otherwise raise itemChanged and enter this method
    // again.
    const QSignalBlocker block(varTree_);
    const int index = variables_->IndexOf(oldName);
    // Undoes an edit begun with the edit key on an entry that may not be changed, such as an
    // inherited one. The button state describes the current node, so this relies on the edited
    // node being current.
    if (!editB_->isEnabled() || index < 0) {
        node->setText(0, category ? oldName.mid(1) : oldName);
        return;
    }
    // A change of case alone is let through: "Total" to "TOTAL" is no clash with itself.
    if (variables_->IndexOf(newName) >= 0 && newName.compare(oldName, Qt::CaseInsensitive) != 0) {
        node->setText(0, category ? oldName.mid(1) : oldName);
        frxDesignerPrompts().ErrorMessage(frxDesignerText(QStringLiteral("vaDupName"), QStringLiteral("名称重复")));
        return;
    }
    // Entry and key change together; if they differed, later lookups through the node would no
    // longer find the entry.
    variables_->Items(index)->SetName(newName);
    node->setData(0, Qt::UserRole, newName);
}

void TfrxVarEditorForm::Delete()
{
    QTreeWidgetItem* node = varTree_->currentItem();
    if (node == nullptr || node == Root() || !deleteB_->isEnabled())
        return;
    // The list goes first because the name is read from the node. Deleting a category node also
    // destroys the nodes below it.
    if (IsCategory(node))
        variables_->DeleteCategory(EntryName(node).mid(1));
    else
        variables_->DeleteVariable(EntryName(node));
    {
        const QSignalBlocker block(varTree_);
        delete node;
    }
    UpdateRootText();
    // Deletion ran with signals blocked, so the selection is refreshed by hand. The previous node
    // is passed as null because it no longer exists and its expression must not be stored.
    SelectionChanged(varTree_->currentItem(), nullptr);
}

void TfrxVarEditorForm::EditList()
{
    // Puts a pending expression into the list first, so that its value is carried over when the
    // tree is rebuilt.
    StoreExpression(varTree_->currentItem());
    QStringList lines;
    for (int i = 0; i < variables_->Count(); ++i) {
        const QString name = variables_->Items(i)->Name();
        // The dialog turns the marking round: categories stand at the margin and variables are
        // indented by one space. " Sales", "Total" is shown as "Sales", " Total", and the loop
        // after OK reverses it.
        lines << (name.startsWith(u' ') ? name.mid(1) : u' ' + name);
    }
    TfrxStringsEditorForm dialog(this);
    dialog.SetLines(lines);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TfrxVariables edited;
    for (const QString& line : dialog.Lines()) {
        if (line.trimmed().isEmpty())
            continue;
        const QString name = line.startsWith(u' ') ? line.mid(1) : u' ' + line;
        TfrxVariable* entry = edited.Add();
        entry->SetName(name);
        // Values are carried over by name, so reordered lines keep theirs, while a renamed or new
        // line starts with an empty value. Entries whose line was removed are dropped.
        const int old = variables_->IndexOf(name);
        entry->SetValue(old >= 0 ? variables_->Items(old)->Value() : platform::Variant(QString()));
    }
    variables_->Assign(&edited);
    BuildTree();
    varTree_->setCurrentItem(Root());
}

void TfrxVarEditorForm::Load()
{
    platform::TOpenDialog dialog(nullptr);
    dialog.SetFilter(frxKeyText(2909, "Dictionary (*.fd3)|*.fd3"));
    dialog.SetDefaultExt(QStringLiteral("fd3"));
    if (!dialog.Execute())
        return;
    // Read into a scratch list, so that a bad file leaves the working one.
    TfrxVariables loaded;
    // A read failure and a wrong root element end in the same handler, before the working list has
    // been touched.
    try {
        loaded.LoadFromFile(dialog.FileName());
        if (frxXmlRootName(dialog.FileName()) != QLatin1String("variables"))
            throw platform::Exception(
                frxDesignerText(QStringLiteral("vaNotDictionary"), QStringLiteral("Not a dictionary file")));
    } catch (const platform::Exception& e) {
        frxDesignerPrompts().ErrorMessage(e.Message());
        return;
    }
    // Replaces the working list rather than merging into it; the report itself changes only on OK.
    variables_->Assign(&loaded);
    BuildTree();
}

void TfrxVarEditorForm::Save()
{
    // Moving to the root triggers SelectionChanged, which stores the pending expression before the
    // list is written. The file receives the working copy, including edits not yet confirmed with
    // OK.
    varTree_->setCurrentItem(Root());
    platform::TSaveDialog dialog(nullptr);
    dialog.SetFilter(frxKeyText(2910, "Dictionary (*.fd3)|*.fd3"));
    dialog.SetDefaultExt(QStringLiteral("fd3"));
    platform::PrepareSaveDialog(dialog, {}, {});
    if (!dialog.Execute())
        return;
    try {
        variables_->SaveToFile(dialog.FileName());
    } catch (const platform::Exception& e) {
        frxDesignerPrompts().ErrorMessage(e.Message());
    }
}

bool TfrxVarEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    // Keys the name editor passes on (Enter ending an edit) are not commands.
    if (watched == varTree_ && event->type() == QEvent::KeyPress && !static_cast<VarTree*>(varTree_)->Editing()) {
        auto* key = static_cast<QKeyEvent*>(event);
        QTreeWidgetItem* node = varTree_->currentItem();
        const bool onEntry = node != nullptr && node != Root();
        switch (key->key()) {
        case Qt::Key_Insert:
            // The first entry has to be a category, because NewVariable does nothing in an empty
            // tree.
            if (Root()->childCount() == 0)
                NewCategory();
            else
                NewVariable();
            return true;
        case Qt::Key_Delete:
            if (onEntry)
                Delete();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Leaves Ctrl+Enter unconsumed here, so that it can reach keyPressEvent and close the
            // dialog; plain Enter starts renaming instead.
            if (key->modifiers() & Qt::ControlModifier)
                break;
            if (onEntry)
                varTree_->editItem(node);
            return true;
        default: break;
        }
    }
    return TfrxEditorDialog::eventFilter(watched, event);
}

void TfrxVarEditorForm::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & Qt::ControlModifier)) {
        accept();
        return;
    }
    TfrxEditorDialog::keyPressEvent(event);
}

// Runs for OK and Cancel alike: the variables are copied back only on OK, whereas window position,
// pane sizes and the data tree's scroll position are kept either way.
void TfrxVarEditorForm::done(int result)
{
    if (result == QDialog::Accepted) {
        // Flushes the expression being edited, which no selection change has stored yet, before
        // the list is copied to the report.
        StoreExpression(varTree_->currentItem());
        varTree_->setCurrentItem(Root());
        if (report_ != nullptr)
            report_->Variables().Assign(variables_.get());
    }
    if (report_ != nullptr) {
        std::unique_ptr<platform::TCustomIniFile> ini = report_->GetIniFile();
        frxSaveFormPosition(*ini, this, QStringLiteral("TfrxVarEditorForm"), nullptr);
        if (split1_->sizes().size() == 2 && split2_->sizes().size() == 2) {
            // Element 1 is the lower or right pane, the same measure showEvent expects when it
            // restores the sizes.
            ini->WriteInteger(kVarSection, QStringLiteral("Split1Pos"), split1_->sizes().at(1));
            ini->WriteInteger(kVarSection, QStringLiteral("Split2Pos"), split2_->sizes().at(1));
        }
    }
    if (tree_ != nullptr)
        VarTreePosition() = tree_->LastPosition();
    TfrxEditorDialog::done(result);
}

} // namespace vizadivive
