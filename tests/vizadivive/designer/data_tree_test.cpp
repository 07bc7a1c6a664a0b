/*
 * Drives the data tree form through real mouse and key events and checks what a user would see and
 * insert. A fixture builds a small report in memory, Open() fills a form from it and shows it, and
 * the tests then find child widgets by object name and nodes by text. The tabs are addressed by
 * index: 0 data, 1 variables, 2 functions, 3 classes. The remembered list of collapsed datasets is
 * global to the process, so the fixture clears it before each test. Clicks need an exposed window
 * and a node scrolled into view, which the helpers take care of.
 */
#include "vizadivive/designer/trees/data_tree.h"

#include "platform/data/dataset.h"
#include "test_window.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using platform::TFieldDef;

// A report with two datasets: "Orders", a table with one field of each type,
// and "Notes", a user dataset; variables in one category.
class DataTreeTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since these calls set up process-wide state
    // that the tests share, not something that belongs to one report.
    static void SetUpTestSuite()
    {
        fsInitializeScriptLanguages();
        fsInitializeBindingModules();
        frxModelStartup();
        frxDesignerTextsStartup();
    }

    void SetUp() override
    {
        // The field definitions have to be in place before rows.Open(), and the dataset is named
        // so that nodes and insert texts such as <Orders."Name"> can refer to it. The four types
        // differ so that each field exercises its own image.
        rows.FieldDefs() = {TFieldDef{QStringLiteral("Amount"), platform::ftFloat, 0},
                            TFieldDef{QStringLiteral("Name"), platform::ftWideString, 20},
                            TFieldDef{QStringLiteral("Paid"), platform::ftBoolean, 0},
                            TFieldDef{QStringLiteral("When"), platform::ftDateTime, 0}};
        rows.Open();
        orders = new TfrxDBDataset(&report);
        orders->SetName(QStringLiteral("Orders"));
        orders->SetDataSet(&rows);
        notes = new TfrxUserDataSet(&report);
        notes->SetName(QStringLiteral("Notes"));
        notes->Fields()->Add(QStringLiteral("Text"));
        // Orders goes in before Notes on purpose: this is the reverse of name order, so the
        // sorting test can tell the unsorted tree from the sorted one.
        report.DataSets().Add(orders);
        report.DataSets().Add(notes);
        // The leading space marks this entry as a category and not a variable. The next call names
        // the category without the space, and the tree shows it as "Totals" too.
        report.Variables().Add()->SetName(QStringLiteral(" Totals"));
        report.Variables().AddVariable(QStringLiteral("Totals"), QStringLiteral("Sum"), platform::Variant(1));
        // Without this, a dataset collapsed by an earlier test in the same process would start
        // collapsed here and break the checks for expanded nodes.
        frxCollapsedDataSets().clear();
    }

    // Builds a filled and visible form; the caller owns it. The report and the remembering flag
    // are set before UpdateItems(), because filling the tree uses both. Changes to the report must
    // therefore be made before Open() is called. The wait is needed because mouse events are only
    // meaningful once the window is on screen.
    std::unique_ptr<TfrxDataTreeForm> Open(bool designerOwned = false)
    {
        auto form = std::make_unique<TfrxDataTreeForm>();
        form->SetReport(&report);
        form->SetRemembersCollapsed(designerOwned);
        form->UpdateItems();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // Searches at every depth and returns the first match, or nullptr when nothing matches. Text
    // that occurs more than once gives only the first node, so the names in the fixture are kept
    // distinct.
    static QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text, Qt::MatchFlags how = Qt::MatchExactly)
    {
        const QList<QTreeWidgetItem*> found = tree->findItems(text, how | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    static void ClickTab(TfrxDataTreeForm& form, int index)
    {
        QTabBar* tabs = form.findChild<QTabBar*>(QStringLiteral("Tabs"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    // visualItemRect() is in viewport coordinates and may lie outside the visible area, so the
    // node is scrolled into view first and the click is sent to the viewport, not to the tree
    // widget itself.
    static void ClickNode(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }

    // Declared before the report because members are destroyed in reverse order: the classes stay
    // registered for as long as the report and its objects exist.
    platform::TScopedClassRegistration registration{designertest::DesignerClasses()};
    TfrxReport report{nullptr};
    platform::TDataSet rows;
    // Both datasets are created with the report as their owner, so the tests keep plain pointers
    // and never delete them.
    TfrxDBDataset* orders = nullptr;
    TfrxUserDataSet* notes = nullptr;
};

TEST_F(DataTreeTest, AReportWithoutDatasetsShowsTheNoDataText)
{
    // Only empties the report's list, and does so before Open() so that the first fill already
    // finds no datasets.
    report.DataSets().Clear();
    auto form = Open();
    auto* panel = form->findChild<QWidget*>(QStringLiteral("NoDataPn"));
    auto* label = form->findChild<QLabel*>(QStringLiteral("NoDataL"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(label->text(),
              QStringLiteral("没有数据库可以使用\n\n") + frxResources().Get(QStringLiteral("dtNoData1")));
    EXPECT_EQ(form->findChild<QTreeWidget*>(QStringLiteral("DataTree"))->topLevelItemCount(), 0);

    // The panel covers for the tree, so a double click on its label must still reach the form's
    // OnDblClick, exactly once.
    int doubleClicks = 0;
    form->OnDblClick = [&] { ++doubleClicks; };
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(DataTreeTest, FieldsShowTheirTypeImagesUnderTheirDataset)
{
    auto form = Open();
    auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("DataTree"));
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("NoDataPn"))->isVisible());
    // Each row gives a node, the text of its expected parent and its image index. "数据" is the root
    // above the datasets. Text belongs to a user dataset and was added by name alone; it is
    // expected to show the same image as the float field Amount.
    struct Row {
        const char* node;
        const char* parent;
        int image;
    } rowsTable[] = {
        {"Orders", "数据", 72},  {"Amount", "Orders", 104}, {"Name", "Orders", 102},
        {"Paid", "Orders", 107}, {"When", "Orders", 106},   {"Text", "Notes", 104},
    };
    for (const Row& row : rowsTable) {
        SCOPED_TRACE(row.node);
        QTreeWidgetItem* node = Find(tree, QString::fromUtf8(row.node));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->parent()->text(0), QString::fromUtf8(row.parent));
        EXPECT_EQ(node->data(0, kTreeImageRole).toInt(), row.image);
        EXPECT_TRUE(node->parent()->isExpanded());
    }

    // Sorting by name refills the tree with the datasets in name order.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Orders"));
    QCheckBox* sort = form->findChild<QCheckBox*>(QStringLiteral("SortCB"));
    // The panel is shown explicitly so that the check box inside it can take the click.
    form->findChild<QWidget*>(QStringLiteral("CBPanel"))->show();
    // Clicks five pixels from the left edge, where the box itself is drawn; the middle of a wide
    // check box may be empty space that does not toggle it.
    QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(5, sort->height() / 2));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Notes"));
}

TEST_F(DataTreeTest, DoubleClickAndDragGiveTheInsertTextOfTheNode)
{
    auto form = Open();
    // Datasets, categories and classes insert nothing. A function inserts its name with one comma
    // fewer than it has parameters: Pos takes two and gives "Pos(,)", Copy takes three and gives
    // "Copy(,,)", Uppercase takes one and gives "Uppercase()". Pi has none and gets no
    // parentheses.
    struct Row {
        int tab;
        const char* node;
        const char* inserted;
    } table[] = {
        {0, "Name", "<Orders.\"Name\">"}, {0, "Orders", ""},        {1, "Sum", "<Sum>"},
        {1, "Page#", "<Page#>"},          {1, "Totals", ""},        {2, "Pos(", "Pos(,)"},
        {2, "Uppercase(", "Uppercase()"}, {2, "Copy(", "Copy(,,)"}, {2, "Pi:", "Pi"},
        {3, "TfrxMemoView", ""},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.node);
        ClickTab(*form, row.tab);
        ASSERT_EQ(form->GetActivePage(), row.tab);
        const QString name = QString::fromUtf8(row.node);
        const char* trees[] = {"DataTree", "VariablesTree", "FunctionsTree", "ClassesTree"};
        auto* tree = form->findChild<QTreeWidget*>(QString::fromLatin1(trees[row.tab]));
        ASSERT_TRUE(tree->isVisible());
        // Function and class nodes show more than the bare name, so they are found by how they
        // start. The "(" or ":" in the search text ends the name, which keeps longer names with
        // the same beginning from matching.
        const bool prefix = row.tab >= 2;
        QTreeWidgetItem* node = Find(tree, name, prefix ? Qt::MatchStartsWith : Qt::MatchExactly);
        ASSERT_NE(node, nullptr);
        // A marker that no node produces, so a handler that never ran is told apart from one that
        // ran and got an empty text.
        QString inserted = QStringLiteral("(none)");
        form->OnDblClick = [&] { inserted = form->GetFieldName(); };
        tree->scrollToItem(node);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        EXPECT_EQ(inserted, QString::fromUtf8(row.inserted));

        // The caller owns what mimeData() returns. The double click has made the node current, so
        // the drag data is taken for the same node and must agree with the inserted text. For
        // nodes that insert nothing, a null result is accepted.
        std::unique_ptr<QMimeData> dragged(tree->model()->mimeData({tree->currentIndex()}));
        if (*row.inserted != 0) {
            ASSERT_NE(dragged, nullptr);
            EXPECT_EQ(QString::fromUtf8(dragged->data(frxDataTreeMimeType())), QString::fromUtf8(row.inserted));
        }
    }
}

TEST_F(DataTreeTest, TheDatasetNodeGivesTheActiveDatasetAndTheSelectionItsDataset)
{
    auto form = Open();
    form->SetMultiSelectAllowed(true);
    auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("DataTree"));
    ClickNode(tree, Find(tree, QStringLiteral("Orders")));
    EXPECT_EQ(form->ActiveDS(), QStringLiteral("Orders"));
    EXPECT_EQ(form->GetDataSet(), orders);

    ClickNode(tree, Find(tree, QStringLiteral("Name")));
    tree->scrollToItem(Find(tree, QStringLiteral("Text")));
    // Control adds Text to the selection that already holds Name. The two fields belong to
    // different datasets, and no dataset node is selected, so ActiveDS() is empty while
    // GetDataSet(1) still finds the dataset of the second field.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      tree->visualItemRect(Find(tree, QStringLiteral("Text"))).center());
    EXPECT_EQ(form->ActiveDS(), QString());
    ASSERT_EQ(form->GetSelectionCount(), 2);
    EXPECT_EQ(form->GetFieldName(0), QStringLiteral("<Orders.\"Name\">"));
    EXPECT_EQ(form->GetFieldName(1), QStringLiteral("<Notes.\"Text\">"));
    EXPECT_EQ(form->GetDataSet(1), notes);

    // The designer's one selected dataset is marked in the tree.
    designertest::TTestDesigner designer(&report);
    form->SetDesigner(&designer);
    // Replaces the designer's selection with exactly one entry, notes. UpdateSelection() then has
    // to drop the two fields selected above, hence the count of 1.
    designer.SelectedObjects().assign(1, notes);
    form->UpdateSelection();
    EXPECT_EQ(form->GetSelectionCount(), 1);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Notes"));
}

TEST_F(DataTreeTest, CollapsedDatasetsAreRememberedForTheNextDesigner)
{
    // "Orders2" begins with "Orders" so that a plain substring search in the remembered text would
    // wrongly collapse Orders as well; the checks on the next form would catch that.
    auto* extra = new TfrxUserDataSet(&report);
    extra->SetName(QStringLiteral("Orders2"));
    extra->Fields()->Add(QStringLiteral("X"));
    report.DataSets().Add(extra);
    {
        auto form = Open(true);
        auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("DataTree"));
        ClickNode(tree, Find(tree, QStringLiteral("Orders2")));
        // The click made the node current; the Left key then collapses it, as in any Qt tree.
        QTest::keyClick(tree, Qt::Key_Left);
        EXPECT_FALSE(Find(tree, QStringLiteral("Orders2"))->isExpanded());
    }
    // Read after the first form is destroyed. Each remembered name is followed by a comma, so one
    // collapsed dataset gives "Orders2,".
    EXPECT_EQ(frxCollapsedDataSets(), QStringLiteral("Orders2,"));

    auto next = Open(true);
    auto* tree = next->findChild<QTreeWidget*>(QStringLiteral("DataTree"));
    EXPECT_FALSE(Find(tree, QStringLiteral("Orders2"))->isExpanded());
    EXPECT_TRUE(Find(tree, QStringLiteral("Orders"))->isExpanded());
    EXPECT_TRUE(Find(tree, QStringLiteral("Notes"))->isExpanded());

    // A tree that no designer owns neither reads nor writes the remembered text.
    auto embedded = Open(false);
    EXPECT_TRUE(
        Find(embedded->findChild<QTreeWidget*>(QStringLiteral("DataTree")), QStringLiteral("Orders2"))->isExpanded());
}

TEST_F(DataTreeTest, FunctionsShowTheirDescriptionAndClassesBuildTheirMembersOnce)
{
    auto form = Open();
    ClickTab(*form, 2);
    auto* functions = form->findChild<QTreeWidget*>(QStringLiteral("FunctionsTree"));
    EXPECT_EQ(functions->topLevelItem(0)->text(0), QStringLiteral("函数"));
    QTreeWidgetItem* upper = Find(functions, QStringLiteral("Uppercase("), Qt::MatchStartsWith);
    ASSERT_NE(upper, nullptr);
    ClickNode(functions, upper);
    auto* name = form->findChild<QLabel*>(QStringLiteral("FunctionNameL"));
    auto* description = form->findChild<QLabel*>(QStringLiteral("FunctionDescL"));
    EXPECT_TRUE(name->text().startsWith(QStringLiteral("function Uppercase(")));
    EXPECT_FALSE(description->text().isEmpty());
    // The parent is a category and not a function, so both labels must be emptied and not keep the
    // text of Uppercase.
    ClickNode(functions, upper->parent());
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(description->text(), QString());

    ClickTab(*form, 3);
    auto* classes = form->findChild<QTreeWidget*>(QStringLiteral("ClassesTree"));
    QTreeWidgetItem* memo = Find(classes, QStringLiteral("TfrxMemoView"), Qt::MatchStartsWith);
    ASSERT_NE(memo, nullptr);
    // An unopened class holds a single placeholder child, which makes it expandable without
    // building its members. The first expansion replaces it with the real ones.
    ASSERT_EQ(memo->childCount(), 1);
    EXPECT_EQ(memo->child(0)->text(0), QStringLiteral("more..."));
    classes->expandItem(memo);
    const int members = memo->childCount();
    EXPECT_GT(members, 1);
    EXPECT_NE(Find(classes, QStringLiteral("property Memo"), Qt::MatchStartsWith), nullptr);
    classes->collapseItem(memo);
    // Expanding a second time must not append the members again, so the count has to stay the
    // same.
    classes->expandItem(memo);
    EXPECT_EQ(memo->childCount(), members);
}

TEST_F(DataTreeTest, TheLastPositionNamesTheTabAndTheTopNode)
{
    // Forty more variables make the list far taller than the small window set below. With a short
    // list the tree could not scroll to position 10 and would report a smaller one.
    for (int i = 0; i < 40; ++i)
        report.Variables().AddVariable(QStringLiteral("Totals"), QStringLiteral("V%1").arg(i), platform::Variant(i));
    auto form = Open();
    form->resize(327, 200);
    // x is the tab index and y the position within that tab's tree, so (1, 10) has to switch to
    // the variables tab before it scrolls.
    form->SetLastPosition(QPoint(1, 10));
    EXPECT_EQ(form->GetActivePage(), 1);
    EXPECT_EQ(form->GetLastPosition(), QPoint(1, 10));
}

TEST_F(DataTreeTest, ItsControlsCanLiveInAnotherWindow)
{
    auto form = Open();
    QWidget host;
    host.resize(300, 250);
    form->SetControlsParent(&host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto* tree = host.findChild<QTreeWidget*>(QStringLiteral("DataTree"));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    auto* tabs = host.findChild<QTabBar*>(QStringLiteral("Tabs"));
    EXPECT_EQ(tabs->width(), 300);
    host.resize(400, 300);
    // Lets pending resize and layout events run before the new sizes are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->width(), 400);
    // The panel overlaps the tab bar by one pixel and reaches the bottom of the host. With a bar
    // 30 high it starts at 29 and is 271 high, ending at 300.
    EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("DataPn"))->geometry(),
              QRect(0, tabs->height() - 1, 400, 300 - tabs->height() + 1));
    // ClickTab() looks for the bar among the form's children, where it no longer is, so the form's
    // own accessor is used. The click shows that the form still handles its tabs from another
    // window.
    QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(1).center());
    EXPECT_TRUE(host.findChild<QWidget*>(QStringLiteral("VariablesPn"))->isVisible());
}

} // namespace
