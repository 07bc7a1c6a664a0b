#pragma once

#include "platform/graphics/colors.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <vector>

class QMenu;

// The report tree: a tool window showing the report's objects as a tree,
// selecting them in the designer and moving objects between bands and pages
// by dragging. The designer docks it.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomDesigner;
class TfrxReportTreeForm;

// The report tree's drag format: the address of the tree the drag left, so
// that only drags of the tree itself are dropped there.
QString frxReportTreeMimeType();

class TfrxReportTreeView : public QTreeWidget {
public:
    TfrxReportTreeView(TfrxReportTreeForm* form, QWidget* parent);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The node a drop at pos would go to, or none.
    QTreeWidgetItem* DropTarget(const QMimeData* data, QPoint pos) const;

    TfrxReportTreeForm* form_;
};

class TfrxReportTreeForm : public QWidget {
public:
    explicit TfrxReportTreeForm(TfrxCustomDesigner* designer, QWidget* owner = nullptr);

    TfrxCustomDesigner* Designer() const { return designer_; }
    // Rebuilds the tree from the report, expanded, showing the designer's selection.
    void UpdateItems();
    // Marks the designer's selected objects; an empty selection leaves the tree's.
    void UpdateSelection();
    void SetColor_(platform::TColor value);

    // The designer's page context menu, opened by a right click.
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    // The page workspace, which gets the Delete key.
    QWidget* Workspace() const { return workspace_; }
    void SetWorkspace(QWidget* workspace) { workspace_ = workspace; }

    QTreeWidget* Tree() const { return tree_; }
    // Every listed object with its node, in the same order.
    const std::vector<TfrxComponent*>& Components() const { return components_; }
    const std::vector<QTreeWidgetItem*>& Nodes() const { return nodes_; }
    static TfrxComponent* ObjectOf(const QTreeWidgetItem* node);

    // After the user changed the selection or dropped nodes.
    std::function<void()> OnSelectionChanged;

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class TfrxReportTreeView;
    void AddObject(QTreeWidgetItem* parent, TfrxComponent* object);
    void SelectionChanged();
    bool CanDropOn(const QTreeWidgetItem* node) const;
    void Drop(QTreeWidgetItem* target);
    bool ReportNodeSelected() const;
    void Reselect();
    // Selects the nodes, and only them, listed by the tree in their order.
    void SelectNodes(const std::vector<QTreeWidgetItem*>& nodes);

    TfrxCustomDesigner* designer_;
    TfrxComponent* report_;
    TfrxReportTreeView* tree_;
    std::vector<TfrxComponent*> components_;
    std::vector<QTreeWidgetItem*> nodes_;
    // Where each listed object is in components_.
    QHash<const TfrxComponent*, size_t> indexOf_;
    QHash<int, QIcon> icons_;
    std::vector<QTreeWidgetItem*> selectedNodes_;
    bool updating_ = false;
    QMenu* popupMenu_ = nullptr;
    QWidget* workspace_ = nullptr;
};

} // namespace vizadivive
