/*
 * Checks that the report tree mirrors the report's objects and keeps its selection in step with
 * the designer's in both directions. The fixture shows a real tree form over a small report, and
 * the tests drive it with mouse clicks, key presses and hand-made drag events. Results are read
 * from three places: the tree's nodes, the designer's selected objects and the parents of the
 * report's objects. A counter on the form's callback tells changes made in the tree from those the
 * designer made itself.
 */
#include "vizadivive/designer/trees/report_tree.h"

#include "standard_editors.h"
#include "test_window.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/inspector/report_property_editors.h"
#include "vizadivive/model/data/datasets.h"

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Records the keys the page workspace receives.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// A report with a data page holding a dataset, and a report page with a page
// header (Memo3) and a master data band (Memo1, Memo2).
class ReportTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The palette gives the images of objects other than pages and bands.
        designertest::StartStandardEditors();
        data = new TfrxDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        auto* ds = new TfrxUserDataSet(data);
        ds->SetName(QStringLiteral("Rows"));
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        header = Add<TfrxPageHeader>(page, "PageHeader1");
        master = Add<TfrxMasterData>(page, "MasterData1");
        Add<TfrxMemoView>(header, "Memo3");
        Add<TfrxMemoView>(master, "Memo1");
        Add<TfrxMemoView>(master, "Memo2");
        form = std::make_unique<TfrxReportTreeForm>(&designer);
        form->OnSelectionChanged = [this] { ++changes; };
        // The page is selected before the form is shown, so the tree can be expected to open with
        // the node of Page1 selected.
        designer.SelectedObjects().assign(1, page);
        form->show();
        // Clicks and drops are aimed at item rectangles, which need a window that is laid out and
        // on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        tree = form->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    }

    template <class T>
    T* Add(TfrxComponent* parent, const char* name)
    {
        auto* c = new T(parent);
        c->SetName(QString::fromLatin1(name));
        return c;
    }

    // Searches the whole tree for an exact text and returns the first match, so node names in
    // these tests have to be unique. Null means that the object has no node, which the restriction
    // test relies on.
    QTreeWidgetItem* Node(const char* text) const
    {
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QString::fromLatin1(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    void Click(const char* text, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        // The item is scrolled into view first, because its rectangle is in viewport coordinates
        // and a click outside the visible part would miss it.
        QTreeWidgetItem* node = Node(text);
        ASSERT_NE(node, nullptr) << text;
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), button, mods, tree->visualItemRect(node).center());
    }

    QStringList Selected()
    {
        QStringList names;
        for (TfrxComponent* c : designer.SelectedObjects())
            names << (c->IsReport() ? QStringLiteral("Report") : c->Name());
        return names;
    }

    QStringList Children(const char* text) const
    {
        QStringList names;
        for (int i = 0; i < Node(text)->childCount(); ++i)
            names << Node(text)->child(i)->text(0);
        return names;
    }

    // Drops the tree's current drag onto the node, as the mouse releases it there.
    bool DropOn(const char* text, QMimeData* data)
    {
        // The events are sent straight to the viewport, so no real drag loop has to run. A drop
        // follows only if the move was accepted, as Qt itself does it; false therefore means that
        // the tree refused the target or the data.
        const QPointF at = tree->visualItemRect(Node(text)).center();
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
        return true;
    }

    std::unique_ptr<QMimeData> Dragged() const
    {
        // The data is built from the current selection, so the node must be clicked before this is
        // called. The caller owns the result and has to keep it until the drop is done.
        return std::unique_ptr<QMimeData>(tree->model()->mimeData(tree->selectionModel()->selectedIndexes()));
    }

    // Destruction runs from the bottom up: the form goes before the designer it was given, and the
    // designer before the report. The tree pointer belongs to the form and is not deleted here.
    platform::TScopedClassRegistration registration{designertest::DesignerClasses()};
    TfrxReport report{nullptr};
    designertest::TTestDesigner designer{&report};
    TfrxDataPage* data = nullptr;
    TfrxReportPage* page = nullptr;
    TfrxPageHeader* header = nullptr;
    TfrxMasterData* master = nullptr;
    std::unique_ptr<TfrxReportTreeForm> form;
    QTreeWidget* tree = nullptr;
    int changes = 0;
};

TEST_F(ReportTreeTest, ShowsTheObjectsWithTheirImagesAndTheDesignersSelection)
{
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Report"));
    struct Row {
        const char* node;
        const char* parent;
        int image;
    } table[] = {
        {"Data", "Report", 37},       {"Rows", "Data", -1},         {"Page1", "Report", 35},
        {"PageHeader1", "Page1", 40}, {"MasterData1", "Page1", 40}, {"Memo1", "MasterData1", 2},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.node);
        ASSERT_NE(Node(row.node), nullptr);
        EXPECT_EQ(Node(row.node)->parent()->text(0), QString::fromLatin1(row.parent));
        // The node keeps its image index under the role after Qt::UserRole. The dataset Rows is
        // the row without an image, which is stored as -1.
        EXPECT_EQ(Node(row.node)->data(0, Qt::UserRole + 1).toInt(), row.image);
        EXPECT_TRUE(Node(row.node)->parent()->isExpanded());
    }
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{Node("Page1")});

    // The designer's selection reaches the tree without a change reported back.
    designer.SelectedObjects() = {report.FindObject(QStringLiteral("Memo1")),
                                  report.FindObject(QStringLiteral("Memo3"))};
    form->UpdateSelection();
    EXPECT_EQ(tree->selectedItems().size(), 2);
    EXPECT_TRUE(Node("Memo1")->isSelected());
    EXPECT_TRUE(Node("Memo3")->isSelected());
    // A change reported here would send the designer's own selection back to it as if the user had
    // made it.
    EXPECT_EQ(changes, 0);
}

TEST_F(ReportTreeTest, ADataPageIsLeftOutWhenInternalDatasetsMayNotBeEdited)
{
    TfrxDesigner component(nullptr);
    component.Restrictions.Include(drDontEditInternalDatasets);
    // The tree was filled in SetUp, before the restriction existed, so the nodes have to be built
    // again for it to take effect.
    form->UpdateItems();
    EXPECT_EQ(Node("Data"), nullptr);
    EXPECT_EQ(Node("Rows"), nullptr);
}

TEST_F(ReportTreeTest, ClickingSelectsInTheDesigner)
{
    struct Row {
        const char* click;
        Qt::KeyboardModifiers mods;
        QStringList selected;
    } table[] = {
        {"Memo1", {}, {"Memo1"}},
        {"Memo2", Qt::ControlModifier, {"Memo1", "Memo2"}},
        {"Report", {}, {"Report"}},
        {"MasterData1", {}, {"MasterData1"}},
    };
    int expectedChanges = 0;
    for (const Row& row : table) {
        SCOPED_TRACE(row.click);
        Click(row.click, row.mods);
        EXPECT_EQ(Selected(), row.selected);
        EXPECT_EQ(changes, ++expectedChanges);
    }
}

TEST_F(ReportTreeTest, ABandDroppedOnABandMovesItsObjects)
{
    Click("MasterData1");
    auto dragged = Dragged();
    ASSERT_TRUE(DropOn("PageHeader1", dragged.get()));
    // The moved objects go behind those the target already has, in their old order. The dragged
    // band itself stays on the page, now empty.
    EXPECT_EQ(Children("PageHeader1"), QStringList({"Memo3", "Memo1", "Memo2"}));
    EXPECT_EQ(Children("MasterData1"), QStringList());
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo1"))->Parent(), header);
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo2"))->Parent(), header);
    EXPECT_EQ(master->Parent(), page);
    EXPECT_TRUE(designer.Modified());
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{Node("MasterData1")});
    // One change comes from the click that selected the band and one from the drop.
    EXPECT_EQ(changes, 2);
}

TEST_F(ReportTreeTest, ObjectsDropOnlyOnBandsAndReportPages)
{
    Click("Memo3");
    auto dragged = Dragged();
    EXPECT_FALSE(DropOn("Memo1", dragged.get()));
    EXPECT_FALSE(DropOn("Report", dragged.get()));
    ASSERT_TRUE(DropOn("MasterData1", dragged.get()));
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo3"))->Parent(), master);
    EXPECT_EQ(Children("MasterData1"), QStringList({"Memo1", "Memo2", "Memo3"}));

    // Another tree's drag is refused.
    QMimeData foreign;
    // The type name is the right one but the content was not made by this tree, so the type alone
    // is not enough to be accepted.
    foreign.setData(frxReportTreeMimeType(), "1");
    EXPECT_FALSE(DropOn("PageHeader1", &foreign));
}

TEST_F(ReportTreeTest, DeleteGoesToTheWorkspaceAndTheMenuOpensExceptOnTheReport)
{
    KeyRecorder workspace;
    form->SetWorkspace(&workspace);
    QMenu menu;
    menu.addAction(QStringLiteral("Edit"));
    form->SetPopupMenu(&menu);

    Click("Memo1");
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(workspace.keys, QList<int>{Qt::Key_Delete});

    Click("Memo1", {}, Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    // The menu is closed again so that the last check can only see one opened on the report node.
    menu.hide();

    Click("Report");
    Click("Report", {}, Qt::RightButton);
    EXPECT_FALSE(menu.isVisible());
}

} // namespace
