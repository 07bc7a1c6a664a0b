/*
 * Shows a report's objects as a tree in a tool window and keeps its selection in step with the
 * designer's. UpdateItems rebuilds the nodes and the lists that link them to objects, and
 * UpdateSelection carries the designer's selection into the tree. SelectionChanged carries the
 * user's picks back, and Drop gives dragged objects a new parent. While the form changes the tree
 * itself, updating_ is set so that the signals this causes are not taken for picks by the user.
 * Nodes hold plain object pointers, so the tree has to be rebuilt when objects go away.
 */
#include "vizadivive/designer/trees/report_tree.h"

#include "platform/widgets/image_list.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/dialog_component.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/texts/resources.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>

namespace vizadivive {

namespace {

// The role under which a node keeps its object's address as an integer. The role just below it
// holds the image index.
constexpr int kObjectRole = Qt::UserRole + 2;

QString UserText(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// The report, the pages and the bands have fixed pictures, so the registry is not asked about
// them; every kind of band shares number 40. Other classes use their registered button image, and
// -1 means there is none.
int ImageOf(const TfrxComponent* object)
{
    if (object->IsReport())
        return 34;
    if (dynamic_cast<const TfrxReportPage*>(object) != nullptr)
        return 35;
    if (dynamic_cast<const TfrxDialogPage*>(object) != nullptr)
        return 36;
    if (dynamic_cast<const TfrxDataPage*>(object) != nullptr)
        return 37;
    if (dynamic_cast<const TfrxBand*>(object) != nullptr)
        return 40;
    const TfrxObjectItem* item = frxObjectCollection().FindClassItem(object->ClassInfo());
    return item != nullptr ? item->ButtonImageIndex : -1;
}

// Printable objects other than datasets and databases may change their parent.
bool Movable(const TfrxComponent* object)
{
    // A null object fails the first cast, so a node without an object counts as not movable.
    return dynamic_cast<const TfrxReportComponent*>(object) != nullptr
        && dynamic_cast<const TfrxDialogComponent*>(object) == nullptr;
}

// A node counts as inside itself. Drop relies on this to refuse a move onto the dragged node or
// anything below it, which would make a loop of parents.
bool IsInside(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor)
{
    for (; node != nullptr; node = node->parent()) {
        if (node == ancestor)
            return true;
    }
    return false;
}

// A top-level node has no parent and stays where it is. removeChild hands the node over without
// deleting it and addChild takes it in as the last child, so pointers to the node stay valid.
void MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* target)
{
    QTreeWidgetItem* parent = node->parent();
    if (parent == nullptr)
        return;
    parent->removeChild(node);
    target->addChild(node);
}

} // namespace

QString frxReportTreeMimeType()
{
    return QStringLiteral("application/x-kelvora-report-tree");
}

TfrxReportTreeView::TfrxReportTreeView(TfrxReportTreeForm* form, QWidget* parent) : QTreeWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("Tree"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(19);
    setFrameShape(QFrame::Panel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

// Naming just this type keeps the tree from offering or asking for Qt's own item format.
QStringList TfrxReportTreeView::mimeTypes() const
{
    return {frxReportTreeMimeType()};
}

QMimeData* TfrxReportTreeView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    (void)items;
    auto* data = new QMimeData;
    // The data says which tree the drag came from, not which nodes are dragged; those are taken
    // from the form's remembered selection. The address is compared as text and never turned back
    // into a pointer.
    data->setData(frxReportTreeMimeType(), QByteArray::number(reinterpret_cast<quintptr>(this)));
    return data;
}

QTreeWidgetItem* TfrxReportTreeView::DropTarget(const QMimeData* data, QPoint pos) const
{
    // Accepts drags that began in this very tree, as another tree of the same kind would have
    // written a different address. Over empty space itemAt gives null, and so does the result.
    if (data == nullptr || data->data(frxReportTreeMimeType()) != QByteArray::number(reinterpret_cast<quintptr>(this)))
        return nullptr;
    QTreeWidgetItem* node = itemAt(pos);
    return node != nullptr && form_->CanDropOn(node) ? node : nullptr;
}

void TfrxReportTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Checks the format only. Whether the node under the pointer can take the drop is decided on
    // each move, and Qt sends those moves only once the entry has been accepted.
    if (event->mimeData()->hasFormat(frxReportTreeMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrxReportTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (DropTarget(event->mimeData(), event->position().toPoint()) != nullptr)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrxReportTreeView::dropEvent(QDropEvent* event)
{
    // The target is worked out afresh from the drop position with the same test as during the
    // moves.
    QTreeWidgetItem* target = DropTarget(event->mimeData(), event->position().toPoint());
    if (target == nullptr) {
        event->ignore();
        return;
    }
    // The tree moves the nodes itself; Qt must not remove the dragged ones.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    form_->Drop(target);
}

void TfrxReportTreeView::keyPressEvent(QKeyEvent* event)
{
    // Deleting is left to the workspace, which gets its own copy of the key event; the tree
    // removes nothing itself. With no workspace the key gets the usual tree handling.
    if (event->key() == Qt::Key_Delete && form_->Workspace() != nullptr) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(form_->Workspace(), &copy);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TfrxReportTreeView::mousePressEvent(QMouseEvent* event)
{
    // A right press is kept from the base class, so it does not change the selection: the menu
    // applies to what was already selected. No menu opens while the report node is among the
    // selected ones.
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    if (form_->PopupMenu() != nullptr && !form_->ReportNodeSelected())
        form_->PopupMenu()->popup(event->globalPosition().toPoint());
}

TfrxReportTreeForm::TfrxReportTreeForm(TfrxCustomDesigner* designer, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), designer_(designer), report_(designer->Report())
{
    setObjectName(QStringLiteral("frxReportTreeForm"));
    setWindowTitle(UserText("2200"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(179, 323);
    if (frxDesignerComp() != nullptr && frxDesignerComp()->RTLLanguage)
        setLayoutDirection(Qt::RightToLeft);
    tree_ = new TfrxReportTreeView(this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    // This fires for changes made by code as well as by the user; SelectionChanged tells them
    // apart by updating_. The tree is still empty at this point and is filled when the window is
    // shown.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
}

TfrxComponent* TfrxReportTreeForm::ObjectOf(const QTreeWidgetItem* node)
{
    // A null node gives nullptr, and so does a node without stored data, since its value reads as
    // 0.
    return node != nullptr ? reinterpret_cast<TfrxComponent*>(node->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

void TfrxReportTreeForm::AddObject(QTreeWidgetItem* parent, TfrxComponent* object)
{
    const bool dataPage = dynamic_cast<TfrxDataPage*>(object) != nullptr;
    // When internal datasets may not be edited, the data page is left out together with everything
    // below it.
    if (dataPage && !frxDesignerAllows(drDontEditInternalDatasets))
        return;
    // Without a parent the node goes to the top level; UpdateItems uses this for the report
    // itself.
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    node->setText(0, object->IsReport() ? QStringLiteral("Report") : object->Name());
    node->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    const int image = ImageOf(object);
    node->setData(0, Qt::UserRole + 1, image);
    platform::TImageList* images = frxResources().ObjectImages();
    // Objects without a picture, or with a number beyond the list, get a node without an icon.
    if (image >= 0 && image < images->Count()) {
        // One icon per kind: a page of thousands of objects would make a
        // pixmap of the same picture for each.
        auto icon = icons_.find(image);
        if (icon == icons_.end())
            icon = icons_.insert(image, QIcon(QPixmap::fromImage(images->Image(image))));
        node->setIcon(0, *icon);
    }
    // The size before the insertion is the index that the object and its node are about to take.
    // components_ and nodes_ must grow together, as one index serves both: the report gets 0 and
    // its first child shown gets 1.
    indexOf_.insert(object, components_.size());
    components_.push_back(object);
    nodes_.push_back(node);
    // Adds the children depth first, in the order the object keeps them. On a data page only
    // dialog components get a node; on other objects every child is passed on.
    for (TfrxComponent* child : object->Objects()) {
        if (!dataPage || dynamic_cast<TfrxDialogComponent*>(child) != nullptr)
            AddObject(node, child);
    }
}

void TfrxReportTreeForm::UpdateItems()
{
    {
        // Clearing the tree changes its selection. Without this guard SelectionChanged would empty
        // the designer's selection, which UpdateSelection needs afterwards.
        const QScopedValueRollback<bool> quiet(updating_, true);
        tree_->clear();
        components_.clear();
        nodes_.clear();
        indexOf_.clear();
        // Clearing the tree deleted the nodes, so every list that still points at them has to be
        // emptied before anything reads it.
        selectedNodes_.clear();
        if (report_ != nullptr)
            AddObject(nullptr, report_);
        tree_->expandAll();
    }
    UpdateSelection();
}

void TfrxReportTreeForm::UpdateSelection()
{
    const std::vector<TfrxComponent*>& selected = designer_->SelectedObjects();
    // With nothing selected in the designer, the tree is left as it is.
    if (selected.empty())
        return;
    const QScopedValueRollback<bool> quiet(updating_, true);
    std::vector<QTreeWidgetItem*> nodes;
    nodes.reserve(selected.size());
    // Objects that have no node, such as those left out by AddObject, are skipped.
    for (TfrxComponent* object : selected)
        if (const auto at = indexOf_.constFind(object); at != indexOf_.constEnd())
            nodes.push_back(nodes_[*at]);
    SelectNodes(nodes);
    if (!nodes.empty()) {
        QTreeWidgetItem* last = nodes.back();
        // NoUpdate moves the current item without touching the selection just made; other flags
        // could replace it with this one node.
        tree_->selectionModel()->setCurrentIndex(tree_->indexFromItem(last), QItemSelectionModel::NoUpdate);
        tree_->scrollToItem(last, QAbstractItemView::PositionAtTop);
    }
}

void TfrxReportTreeForm::SelectNodes(const std::vector<QTreeWidgetItem*>& nodes)
{
    // Selecting node by node merges each into all selected before it:
    // thousands of pasted objects took minutes. Neighbouring rows picked one
    // after the other go as one range instead. The ranges keep the order of
    // the picks, as the tree lists its selection in the order of its ranges,
    // and the last node is selected alone, as a click leaves it, so that
    // Shift extends from it without dropping the others.
    struct Run {
        QModelIndex parent;
        int first;
        int last;
    };
    std::vector<Run> runs;
    // Maps each child to its row, once per parent, so finding a node's row does not search the
    // parent's children again for each node.
    QHash<const QTreeWidgetItem*, QHash<const QTreeWidgetItem*, int>> rowsIn;
    const QTreeWidgetItem* runParent = nullptr;
    for (const QTreeWidgetItem* node : nodes) {
        // A top-level node reports no parent, so the invisible root stands in for it and can be
        // used as a key like the others.
        const QTreeWidgetItem* parent = node->parent() != nullptr ? node->parent() : tree_->invisibleRootItem();
        auto rows = rowsIn.find(parent);
        if (rows == rowsIn.end()) {
            rows = rowsIn.insert(parent, {});
            rows->reserve(parent->childCount());
            for (int i = 0; i < parent->childCount(); ++i)
                rows->insert(parent->child(i), i);
        }
        const int row = rows->value(node, -1);
        if (row < 0)
            continue;
        // A run grows only when the next pick is the row directly below under the same parent.
        // Picks of rows 3, 4, 5, 9, 8 give the runs 3 to 5, 9 and 8; the last two stay apart to
        // keep their order.
        if (!runs.empty() && parent == runParent && row == runs.back().last + 1) {
            runs.back().last = row;
            continue;
        }
        runParent = parent;
        // In the model the invisible root is the invalid index, so top-level rows need that as
        // their parent.
        runs.push_back({parent == tree_->invisibleRootItem() ? QModelIndex() : tree_->indexFromItem(parent), row, row});
    }
    QAbstractItemModel* model = tree_->model();
    QItemSelection selection;
    QModelIndex last;
    for (const Run& run : runs) {
        int end = run.last;
        if (&run == &runs.back()) {
            // Takes the final row off the last run so that it can be selected by itself: a run of
            // 3 to 5 leaves 3 to 4 as a range and 5 alone. A run of one row leaves nothing to
            // append, and as it is the last one the loop can end.
            last = model->index(end--, 0, run.parent);
            if (end < run.first)
                break;
        }
        selection.append(QItemSelectionRange(model->index(run.first, 0, run.parent), model->index(end, 0, run.parent)));
    }
    // With an empty list this is all that happens: no ranges were made and last is not valid.
    tree_->clearSelection();
    tree_->selectionModel()->select(selection, QItemSelectionModel::Select);
    if (last.isValid())
        tree_->selectionModel()->select(last, QItemSelectionModel::Select);
}

void TfrxReportTreeForm::SetColor_(platform::TColor value)
{
    QPalette palette = tree_->palette();
    // Base is the palette role an item view uses for its background.
    palette.setColor(QPalette::Base, platform::ColorToQColor(value));
    tree_->setPalette(palette);
    UpdateItems();
}

void TfrxReportTreeForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rebuilding on every show picks up whatever changed in the report while the window was
    // hidden.
    UpdateItems();
}

void TfrxReportTreeForm::SelectionChanged()
{
    if (updating_)
        return;
    std::vector<TfrxComponent*>& selected = designer_->SelectedObjects();
    std::vector<TfrxComponent*> before;
    // The swap empties the designer's own list in place and keeps the old order, which decides
    // below where the objects that stay selected go.
    before.swap(selected);
    selectedNodes_.clear();
    QTreeWidgetItem* focused = tree_->currentItem();
    if (focused == nullptr || ObjectOf(focused) == nullptr)
        return;
    const QList<QTreeWidgetItem*> nodes = tree_->selectedItems();
    if (nodes.size() > 1) {
        // What stays selected keeps its place and what was just picked
        // follows: the tree lists its selection in the order of its ranges,
        // which a pick inside a range breaks up and moves to the end, and the
        // first object decides the page the designer shows.
        QHash<const TfrxComponent*, QTreeWidgetItem*> nodeOf;
        nodeOf.reserve(nodes.size());
        for (QTreeWidgetItem* node : nodes)
            if (const TfrxComponent* object = ObjectOf(node))
                nodeOf.insert(object, node);
        // Moves one object into the new selection and clears its entry in the map, so the second
        // pass does not add it again. With A, B selected before and the tree listing C, B, A, the
        // first pass adds A and B and the second adds C. Both lists get their entries together and
        // so share one order.
        const auto take = [&](TfrxComponent* object) {
            const auto at = nodeOf.find(object);
            if (at == nodeOf.end() || *at == nullptr)
                return;
            selected.push_back(object);
            selectedNodes_.push_back(*at);
            *at = nullptr;
        };
        for (TfrxComponent* object : before)
            take(object);
        for (QTreeWidgetItem* node : nodes)
            take(ObjectOf(node));
    } else {
        // The one node is remembered too, so that dragging it alone moves it.
        selected.push_back(ObjectOf(focused));
        selectedNodes_.push_back(focused);
    }
    if (OnSelectionChanged)
        OnSelectionChanged();
}

bool TfrxReportTreeForm::CanDropOn(const QTreeWidgetItem* node) const
{
    const TfrxComponent* object = ObjectOf(node);
    // A node without an object gives null, which fails both casts and is refused.
    return dynamic_cast<const TfrxBand*>(object) != nullptr || dynamic_cast<const TfrxReportPage*>(object) != nullptr;
}

void TfrxReportTreeForm::Drop(QTreeWidgetItem* target)
{
    auto* parent = ObjectOf(target);
    bool moved = false;
    auto move = [&](QTreeWidgetItem* node) {
        TfrxComponent* object = ObjectOf(node);
        // Leaves out objects that cannot change parent, targets inside the dragged node, and
        // objects already under the target, so that such a drop does not count as a change.
        if (!Movable(object) || IsInside(target, node) || object->Parent() == parent)
            return;
        // The object and its node must move together, or the tree would no longer match the
        // report.
        object->SetParent(parent);
        MoveNode(node, target);
        moved = true;
    };
    const std::vector<QTreeWidgetItem*> dragged = selectedNodes_;
    // Taking a node out of the tree alters the tree's selection. With the guard set,
    // SelectionChanged leaves selectedNodes_ alone, and Reselect can still use it below.
    const QScopedValueRollback<bool> quiet(updating_, true);
    for (QTreeWidgetItem* node : dragged) {
        // Dragging a band moves what is on it and leaves the band in place: a band with three
        // objects dropped on another band hands over those three.
        if (dynamic_cast<TfrxBand*>(ObjectOf(node)) != nullptr) {
            // The children are listed before any is moved, because each move shortens the band's
            // child list and a loop over live indexes would skip some.
            const QList<QTreeWidgetItem*> children = [node] {
                QList<QTreeWidgetItem*> list;
                for (int i = 0; i < node->childCount(); ++i)
                    list << node->child(i);
                return list;
            }();
            for (QTreeWidgetItem* child : children)
                move(child);
        } else {
            move(node);
        }
    }
    // Moved nodes lost their selected state when they left their old parent, so the remembered
    // nodes are selected again at their new places.
    Reselect();
    if (OnSelectionChanged)
        OnSelectionChanged();
    // A drop that moved nothing does not mark the report as changed.
    if (moved)
        designer_->SetModified(true);
}

// Runs while changes are not reported.
void TfrxReportTreeForm::Reselect()
{
    SelectNodes(selectedNodes_);
}

bool TfrxReportTreeForm::ReportNodeSelected() const
{
    for (const QTreeWidgetItem* node : tree_->selectedItems()) {
        if (const TfrxComponent* object = ObjectOf(node); object != nullptr && object->IsReport())
            return true;
    }
    return false;
}

} // namespace vizadivive
