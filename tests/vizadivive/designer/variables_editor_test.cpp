/*
 * Works the variables editor through its tree, expression memo and buttons, then compares the
 * report's list with the expected entries. That list is flat: a name with a leading blank opens a
 * category, and the variables after it belong to it until the next category. SetEntries and
 * Entries translate between the list and short "name=value" texts, while TreeLines does the same
 * for the tree. The Edit helper opens the dialog on the report and closes it; the dialog does its
 * own writing, so tests read the result from the report.
 */
#include "editor_dialog_fixture.h"
#include "platform/runtime/variant.h"
#include "vizadivive/designer/dialogs/report_dialogs.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/designer/dialogs/variables_editor.h"
#include "vizadivive/model/data/variables.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

using namespace editortest;

// Entries as "name=value", categories with their leading blank.
QStringList Entries(const TfrxVariables& vars)
{
    QStringList out;
    for (int i = 0; i < vars.Count(); ++i) {
        const TfrxVariable& v = *vars.Items(i);
        out << v.Name() + u'=' + platform::VarToStr(v.Value());
    }
    return out;
}

void SetEntries(TfrxVariables& vars, const QStringList& entries)
{
    // Splits at the first equals sign only, so a value may contain more of them: "x=a=b" gives the
    // name "x" and the value "a=b". A category such as " A=" keeps its blank and gets an empty
    // value.
    vars.Clear();
    for (const QString& entry : entries) {
        TfrxVariable* v = vars.Add();
        v->SetName(entry.section(u'=', 0, 0));
        v->SetValue(platform::Variant(entry.section(u'=', 1)));
    }
}

// The tree as indented lines: one blank per level below the root.
QStringList TreeLines(QTreeWidget* tree)
{
    QStringList out;
    // Held in a std::function so that the lambda can call itself. Parents are written before their
    // children, and the root at depth 0 gets no blank.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
        out << QString(depth, u' ') + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(tree->topLevelItem(0), 0);
    return out;
}

QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text)
{
    // Searches all levels. A text found twice fails the test, as a click on the first match might
    // hit the wrong node.
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << text.toStdString();
    return found.isEmpty() ? nullptr : found.first();
}

void Select(QTreeWidget* tree, const QString& text)
{
    QTreeWidgetItem* node = Node(tree, text);
    ASSERT_NE(node, nullptr);
    // Scrolled into view first, because an item outside the visible part has no rectangle that a
    // click could reach.
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

// F2 on the selected node, the new text, Enter.
void RenameSelected(QTreeWidget* tree, const QString& text)
{
    QTest::keyClick(tree, Qt::Key_F2);
    // The tree puts its inline editor into the viewport, and it exists only while a node is being
    // edited.
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "an editor opens on the node";
    // Without the selection the typed text would be added to the old name.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the edit once the key is through.
    QCoreApplication::processEvents();
}

class VariablesEditor : public ReportFixture {
protected:
    VariablesEditor()
    {
        // Five entries in two categories: x and y under A, z under B. Tests refer to them by
        // position as well, for example x as item 1 and z as item 4.
        SetEntries(report.Variables(),
                   {QStringLiteral(" A="), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral(" B="),
                    QStringLiteral("z=3")});
    }

    void Edit(const std::function<void(TfrxVarEditorForm&, QTreeWidget*)>& steps, const char* close)
    {
        // The dialog gets the report itself, so there is no copying back here. A null close leaves
        // the closing to the steps.
        TfrxVarEditorForm dialog(nullptr, &report);
        dialog.show();
        auto* tree = Child<QTreeWidget>(dialog, "VarTree");
        steps(dialog, tree);
        if (close != nullptr)
            Click(dialog, close);
        EXPECT_FALSE(dialog.isVisible());
    }

    // Stands in for the open and save prompts during the whole test; load and save clicks take
    // their path from it.
    ScopedFilePrompts files;
};

} // namespace

// Every row runs twice on the same start, first cancelled and then accepted, so the steps must
// work alike in both passes.
TEST_F(VariablesEditor, OkHandsTheListToTheReportAndCancelLeavesItByteIdentical)
{
    struct Case {
        const char* what;
        std::function<void(TfrxVarEditorForm&, QTreeWidget*)> steps;
        QStringList result;
    };
    const Case cases[] = {
        {"an edited expression",
         [](TfrxVarEditorForm& d, QTreeWidget* tree) {
             // Selecting a node loads its expression into the memo; the edit has to find its way
             // back to that variable without a further click.
             Select(tree, QStringLiteral("x"));
             auto* memo = Child<QPlainTextEdit>(d, "ExprMemo");
             EXPECT_EQ(memo->toPlainText(), QStringLiteral("1"));
             memo->selectAll();
             QTest::keyClicks(memo, QStringLiteral("<A.\"Amount\">"));
         },
         {QStringLiteral(" A="), QStringLiteral("x=<A.\"Amount\">"), QStringLiteral("y=2"), QStringLiteral(" B="),
          QStringLiteral("z=3")}},
        {"a new variable at the end of the selected category",
         [](TfrxVarEditorForm& d, QTreeWidget* tree) {
             // With x selected the new entry goes behind y, the last of category A, and not
             // directly behind x.
             Select(tree, QStringLiteral("x"));
             Click(d, "NewVarB");
             EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("New Variable1"));
         },
         {QStringLiteral(" A="), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral("New Variable1="),
          QStringLiteral(" B="), QStringLiteral("z=3")}},
        {"a category deleted with its variables",
         [](TfrxVarEditorForm&, QTreeWidget* tree) {
             // Deleting a category takes the entries up to the next category with it. Left behind,
             // x and y would have become loose variables at the start of the list.
             Select(tree, QStringLiteral("A"));
             QTest::keyClick(tree, Qt::Key_Delete);
         },
         {QStringLiteral(" B="), QStringLiteral("z=3")}},
        {"two new categories numbered 1 and 2",
         [](TfrxVarEditorForm& d, QTreeWidget* tree) {
             Click(d, "NewCategoryB");
             Click(d, "NewCategoryB");
             // Children of the root count from zero: A, B, New Category1, New Category2.
             EXPECT_EQ(tree->topLevelItem(0)->child(3)->text(0), QStringLiteral("New Category2"))
                 << "the tree shows the name without its blank";
         },
         {QStringLiteral(" A="), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral(" B="),
          QStringLiteral("z=3"), QStringLiteral(" New Category1="), QStringLiteral(" New Category2=")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the start list, because accepting the row before has replaced it.
        SetEntries(report.Variables(),
                   {QStringLiteral(" A="), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral(" B="),
                    QStringLiteral("z=3")});
        const QByteArray before = Saved(report);
        Edit(c.steps, "CancelB");
        EXPECT_EQ(Saved(report), before) << "Cancel leaves the report as it was";
        Edit(c.steps, "OkB");
        EXPECT_EQ(Entries(report.Variables()), c.result);
    }
}

TEST_F(VariablesEditor, CtrlEnterAcceptsAndEscapeCancels)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int count; // entries afterwards
    };
    // Both rows expect 6 for different reasons: the first adds a category to five entries and
    // keeps it, the second adds another that Escape throws away. The list is not reset in between.
    const Case cases[] = {{Qt::Key_Return, Qt::ControlModifier, 6}, {Qt::Key_Escape, {}, 6}};
    for (const Case& c : cases) {
        Edit(
            [&c](TfrxVarEditorForm& d, QTreeWidget* tree) {
                Click(d, "NewCategoryB");
                QTest::keyClick(tree, c.key, c.mods);
            },
            nullptr);
        EXPECT_EQ(report.Variables().Count(), c.count);
    }
}

TEST_F(VariablesEditor, RenamesRefuseDuplicates)
{
    // Names are compared without regard to case, within their own sort: "a" clashes with category
    // A and "X" with x. A variable may be called A beside a category A, as the stored names "A"
    // and " A" differ by the blank.
    struct Case {
        const char* what;
        const char* node;
        QString newText;
        QString shown; // the node's text afterwards
        bool refused;
        QStringList result;
    };
    const Case cases[] = {
        {"a category to another category's name",
         "B",
         QStringLiteral("a"),
         QStringLiteral("B"),
         true,
         {QStringLiteral(" A="), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral(" B="),
          QStringLiteral("z=3")}},
        {"a variable to another variable's name",
         "z",
         QStringLiteral("X"),
         QStringLiteral("z"),
         true,
         {QStringLiteral(" A="), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral(" B="),
          QStringLiteral("z=3")}},
        {"a variable to a category's name",
         "z",
         QStringLiteral("A"),
         QStringLiteral("A"),
         false,
         {QStringLiteral(" A="), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral(" B="),
          QStringLiteral("A=3")}},
        {"a category to a new name",
         "A",
         QStringLiteral("Sales"),
         QStringLiteral("Sales"),
         false,
         {QStringLiteral(" Sales="), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral(" B="),
          QStringLiteral("z=3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntries(report.Variables(),
                   {QStringLiteral(" A="), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral(" B="),
                    QStringLiteral("z=3")});
        prompts.errors.clear();
        Edit(
            [&c](TfrxVarEditorForm&, QTreeWidget* tree) {
                Select(tree, QLatin1String(c.node));
                // Remembered before renaming, as the text can no longer be used to find the node
                // once it may have changed.
                QTreeWidgetItem* node = tree->currentItem();
                RenameSelected(tree, c.newText);
                EXPECT_EQ(node->text(0), c.shown);
            },
            "OkB");
        // One message per refused rename and none otherwise. After a refusal the dialog is still
        // accepted, and the list must come back as it was.
        EXPECT_EQ(prompts.errors, c.refused ? QStringList{QStringLiteral("名称重复")} : QStringList());
        EXPECT_EQ(Entries(report.Variables()), c.result);
    }
}

TEST_F(VariablesEditor, VariablesBeforeTheFirstCategoryAreEditedLikeAnyOther)
{
    // Entries ahead of the first category belong to none, so they hang directly under the root,
    // level with the categories.
    SetEntries(report.Variables(),
               {QStringLiteral("free=7"), QStringLiteral("loose=8"), QStringLiteral(" A="), QStringLiteral("x=1")});
    Edit(
        [](TfrxVarEditorForm& d, QTreeWidget* tree) {
            EXPECT_EQ(TreeLines(tree),
                      (QStringList{QStringLiteral("变量"), QStringLiteral(" free"), QStringLiteral(" loose"),
                                   QStringLiteral(" A"), QStringLiteral("  x")}));
            Select(tree, QStringLiteral("free"));
            auto* memo = Child<QPlainTextEdit>(d, "ExprMemo");
            EXPECT_EQ(memo->toPlainText(), QStringLiteral("7")) << "its expression shows";
            memo->selectAll();
            QTest::keyClicks(memo, QStringLiteral("70"));
            // Renamed right after its expression was typed: the value 70 must stay with the entry
            // under the new name.
            RenameSelected(tree, QStringLiteral("kept"));
            Select(tree, QStringLiteral("loose"));
            QTest::keyClick(tree, Qt::Key_Delete);
            Select(tree, QStringLiteral("kept"));
            // Insert adds to the group of the selected node, here the loose entries, so the new
            // one has to land before A. Placed further back it would become a member of that
            // category.
            QTest::keyClick(tree, Qt::Key_Insert);
            EXPECT_EQ(TreeLines(tree),
                      (QStringList{QStringLiteral("变量"), QStringLiteral(" kept"), QStringLiteral(" New Variable1"),
                                   QStringLiteral(" A"), QStringLiteral("  x")}));
        },
        "OkB");
    EXPECT_EQ(Entries(report.Variables()),
              (QStringList{QStringLiteral("kept=70"), QStringLiteral("New Variable1="), QStringLiteral(" A="),
                           QStringLiteral("x=1")}));
}

TEST_F(VariablesEditor, ListDialogRewritesTheEntriesKeepingValues)
{
    Edit(
        [](TfrxVarEditorForm& d, QTreeWidget*) {
            // Started before the click, which blocks until the list dialog has been answered.
            QTimer::singleShot(0, [] {
                auto* lines = dynamic_cast<TfrxStringsEditorForm*>(QApplication::activeModalWidget());
                ASSERT_NE(lines, nullptr);
                // The blanks are the other way round than in the stored list: here categories
                // start at the margin and variables are indented.
                EXPECT_EQ(lines->Lines(),
                          (QStringList{QStringLiteral("A"), QStringLiteral(" x"), QStringLiteral(" y"),
                                       QStringLiteral("B"), QStringLiteral(" z")}));
                // Leaves out y, adds w and slips in an empty line. Names that remain keep their
                // values, so x is still 1 and z still 3, while w starts empty and the empty line
                // yields no entry.
                lines->SetLines({QStringLiteral("A"), QStringLiteral(" x"), QStringLiteral(""), QStringLiteral("B"),
                                 QStringLiteral(" z"), QStringLiteral(" w")});
                Click(*lines, "OkB");
            });
            Click(d, "EditListB");
        },
        "OkB");
    EXPECT_EQ(Entries(report.Variables()),
              (QStringList{QStringLiteral(" A="), QStringLiteral("x=1"), QStringLiteral(" B="), QStringLiteral("z=3"),
                           QStringLiteral("w=")}));
}

TEST_F(VariablesEditor, InheritedReportsCannotLoadOrBulkEdit)
{
    report.SetAncestor(true);
    // Item 1 is x. Its inherited mark blocks deleting, while y in the same category remains free
    // to go.
    report.Variables().Items(1)->SetIsInherited(true);
    Edit(
        [](TfrxVarEditorForm& d, QTreeWidget* tree) {
            EXPECT_FALSE(Child<QToolButton>(d, "LoadB")->isEnabled());
            EXPECT_FALSE(Child<QToolButton>(d, "EditListB")->isEnabled());
            Select(tree, QStringLiteral("x"));
            EXPECT_FALSE(Child<QToolButton>(d, "DeleteB")->isEnabled()) << "an inherited variable stays";
            Select(tree, QStringLiteral("y"));
            EXPECT_TRUE(Child<QToolButton>(d, "DeleteB")->isEnabled());
        },
        "CancelB");
}

TEST_F(VariablesEditor, DictionaryFilesRoundTripAndBadFilesKeepTheList)
{
    const QString saved = settings.filePath(QStringLiteral("dictionary.fd3"));
    const QString wrongRoot = settings.filePath(QStringLiteral("style.fd3"));
    const QString broken = settings.filePath(QStringLiteral("broken.fd3"));
    // Two ways to fail: the first is well-formed XML with the wrong root, the second breaks off in
    // the middle of a tag.
    for (const auto& [file, content] : {std::pair{wrongRoot, QByteArray("<?xml version=\"1.0\"?><style/>")},
                                        std::pair{broken, QByteArray("<variables><item")}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QStringList original = Entries(report.Variables());
    files.prompts->files = {saved};
    // Saving writes the dictionary at once, so the file is there although the dialog is cancelled.
    Edit([](TfrxVarEditorForm& d, QTreeWidget*) { Click(d, "SaveB"); }, "CancelB");
    EXPECT_EQ(files.prompts->filters, QStringList{QStringLiteral("Dictionary (*.fd3)|*.fd3")});

    struct Case {
        QString file;
        int errors;
    };
    const Case cases[] = {
        {wrongRoot, 1},
        {broken, 1},
        {settings.filePath(QStringLiteral("missing.fd3")), 1},
        {saved, 0},
    };
    for (const Case& c : cases) {
        prompts.errors.clear();
        // A different list before each load makes the outcome plain: a good file brings back the
        // five original entries, a bad one leaves these two.
        SetEntries(report.Variables(), {QStringLiteral(" Other="), QStringLiteral("o=0")});
        files.prompts->files = {c.file};
        // Accepted even after a failed load, which shows that the dialog's own list survived the
        // error and not just the report's.
        Edit([](TfrxVarEditorForm& d, QTreeWidget*) { Click(d, "LoadB"); }, "OkB");
        EXPECT_EQ(prompts.errors.size(), c.errors) << c.file.toStdString();
        const QStringList kept = {QStringLiteral(" Other="), QStringLiteral("o=0")};
        EXPECT_EQ(Entries(report.Variables()), c.errors == 0 ? original : kept) << c.file.toStdString();
    }
}

TEST_F(VariablesEditor, DataTreeDoubleClickInsertsIntoTheExpression)
{
    // A tree without widgets that offers one fixed field and records the height it is given.
    struct Tree : TfrxEmbeddedDataTree {
        void SetControlsParent(QWidget*) override {}
        void SetHintPanelHeight(int height) override { hint = height; }
        void UpdateItems() override {}
        void UpdateSize() override {}
        QString GetFieldName() override { return QStringLiteral("<A.\"Name\">"); }
        QPoint LastPosition() const override { return {}; }
        void SetLastPosition(QPoint) override {}
        QString MimeType() const override { return QStringLiteral("application/x-test-tree"); }
        int hint = 0;
    };
    // The factory is global, so it is put back at the end; otherwise later tests would be given
    // this tree.
    const TfrxDataTreeFactory previousTree = frxEmbeddedDataTreeFactory();
    frxEmbeddedDataTreeFactory() = [](TfrxReport*) { return std::make_unique<Tree>(); };
    Edit(
        [](TfrxVarEditorForm& d, QTreeWidget* tree) {
            // The cast holds because the factory above makes no other type.
            EXPECT_EQ(static_cast<Tree*>(d.DataTree())->hint, 64);
            Select(tree, QStringLiteral("z"));
            auto* memo = Child<QPlainTextEdit>(d, "ExprMemo");
            // The field goes in at the cursor, so with the cursor at the end "3" becomes
            // "3<A."Name">".
            memo->moveCursor(QTextCursor::End);
            // Called directly, as this tree has nothing on screen to double-click.
            d.DataTree()->OnDblClick();
            EXPECT_EQ(memo->toPlainText(), QStringLiteral("3<A.\"Name\">"));
        },
        "OkB");
    frxEmbeddedDataTreeFactory() = previousTree;
    // The inserted text must count as an edit like typed text and reach z, the fifth entry of the
    // list.
    EXPECT_EQ(platform::VarToStr(report.Variables().Items(4)->Value()), QStringLiteral("3<A.\"Name\">"));
}
