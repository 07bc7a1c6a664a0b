/*
 * Checks what the data tree displays and hands out for the ten letter datasets of a report. SetUp
 * stores a JSON text, builds the letter tables from it, and lets the build hooks enable, bind and
 * add each letter to the report before the tree form is filled. The cases then look tree items up
 * by letter and field name, compare their images, and double-click or drag them to get the quoted
 * field expression.
 */
#include "shell/sample_data_store.h"
#include "shell/shell_prompts.h"
#include "shell/vizadivive_report.h"
#include "letter_store.h"
#include "test_support.h"
#include "vizadivive/designer/trees/data_tree.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

// The designer's data tree over the shell's report, after the sample store
// has built the ten letter tables from a JSON text with every field type,
// wired as the main window wires them when it opens a template.
namespace {

using namespace shell;

class QuietPrompts : public ShellPrompts {
public:
    // Collects the message instead of opening a box, which would wait for a user and hang the run.
    void ShowMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

class LetterDataTreeTest : public ::testing::Test, protected shelltest::TLetterStore {
protected:
    static void SetUpTestSuite()
    {
        // These set up state shared by the whole process, so they run once for the suite and not
        // for each case. The model shutdown below is the counterpart of frxModelStartup.
        vizadivive::fsInitializeScriptLanguages();
        vizadivive::fsInitializeBindingModules();
        vizadivive::frxModelStartup();
        vizadivive::frxDesignerTextsStartup();
    }
    static void TearDownTestSuite() { vizadivive::frxModelShutdown(); }

    void SetUp() override
    {
        const QString templatePath = dir.filePath(QStringLiteral("t.fr3"));
        QFile fixture(testsupport::DataPath(QStringLiteral("datasets/every_kind.json")));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        store->SaveText(templatePath, QString::fromUtf8(fixture.readAll()));

        // The report starts with no letter enabled and an empty dataset list, so whatever the tree
        // shows later was put there by the hooks.
        for (int i = 0; i < LetterCount; ++i)
            report.SetDataSetEnabled(i, false);
        report.ClearDataSets();
        BuildHooks hooks;
        // Called for a letter that has a field list. The rows hook below handles the data, so a
        // letter with fields but no rows would be enabled without being added.
        hooks.fieldList = [this](int letter) { report.SetDataSetEnabled(letter, true); };
        hooks.rows = [this](int letter) {
            report.BindDataSet(letter, queries[std::size_t(letter)].get());
            report.AddDataSet(letter);
        };
        const BuildResult built = store->build_sample_tables(store->ReadStoredText(templatePath), hooks, prompts);
        ASSERT_FALSE(built.Stopped()) << built.message.toStdString();

        // This list is global to the process. A dataset left in it by an earlier case could come
        // up collapsed and fail the isExpanded check.
        vizadivive::frxCollapsedDataSets().clear();
        form = std::make_unique<vizadivive::TfrxDataTreeForm>();
        form->SetReport(&report.Report());
        form->UpdateItems();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        tree = form->findChild<QTreeWidget*>(QStringLiteral("DataTree"));
        ASSERT_NE(tree, nullptr);
    }

    QTreeWidgetItem* Field(const QString& letter, const QString& field) const
    {
        // The letters sit one level below the root, so a search without MatchRecursive would find
        // none of them. A null result means that the letter or its field is absent.
        const QList<QTreeWidgetItem*> found = tree->findItems(letter, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return nullptr;
        for (int i = 0; i < found.front()->childCount(); ++i)
            if (found.front()->child(i)->text(0) == field)
                return found.front()->child(i);
        return nullptr;
    }

    QTemporaryDir dir;
    QuietPrompts prompts;
    // The report keeps pointers to the queries of the base class and the form points to the
    // report. Members die in reverse order and before the base, so the form goes first, then the
    // report, then the queries.
    VizaDiviveShellReport report;
    std::unique_ptr<vizadivive::TfrxDataTreeForm> form;
    QTreeWidget* tree = nullptr;
};

TEST_F(LetterDataTreeTest, TheTenLettersShowTheirFieldsWithTheImageOfTheirType)
{
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QStringList letters;
    for (int i = 0; i < root->childCount(); ++i)
        letters << root->child(i)->text(0);
    EXPECT_EQ(letters, QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}));

    // Text, whole numbers, Booleans, floats, currency, dates and blobs as the
    // store declares them: blobs count as numbers for the report.
    struct Row {
        const char* letter;
        const char* field;
        int image;
    } table[] = {
        {"A", "s", 102}, {"A", "i", 104}, {"A", "b", 107}, {"A", "f", 104}, {"A", "c", 104},
        {"A", "d", 106}, {"A", "x", 104}, {"B", "s", 102}, {"C", "i", 104}, {"D", "b", 107},
        {"E", "f", 104}, {"F", "c", 104}, {"G", "d", 106}, {"H", "x", 104}, {"I", "s", 102},
        {"I", "i", 104}, {"J", "d", 106}, {"J", "x", 104},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(std::string(row.letter) + "." + row.field);
        QTreeWidgetItem* node = Field(QString::fromLatin1(row.letter), QString::fromLatin1(row.field));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->data(0, vizadivive::kTreeImageRole).toInt(), row.image);
        EXPECT_TRUE(node->parent()->isExpanded());
    }
}

TEST_F(LetterDataTreeTest, AFieldInsertsItsLetterAndQuotedName)
{
    struct Row {
        const char* letter;
        const char* field;
        const char* inserted;
    } table[] = {
        {"A", "s", "<A.\"s\">"},
        {"H", "x", "<H.\"x\">"},
        {"J", "d", "<J.\"d\">"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.inserted);
        QTreeWidgetItem* node = Field(QString::fromLatin1(row.letter), QString::fromLatin1(row.field));
        ASSERT_NE(node, nullptr);
        QString inserted;
        // The callback writes to a local of this pass, so it is replaced on every pass before the
        // click.
        form->OnDblClick = [&] { inserted = form->GetFieldName(); };
        // Rows further down may lie outside the viewport, where the click position would hit
        // nothing.
        tree->scrollToItem(node);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        EXPECT_EQ(inserted, QString::fromLatin1(row.inserted));
        // The letter gives the index: 'H' - 'A' is 7, the eighth dataset.
        EXPECT_EQ(form->GetDataSet(), &report.DataSet(row.letter[0] - 'A'));
        // mimeData hands over a new object that the caller must delete. The double-click made the
        // item current, so currentIndex names the same field.
        const std::unique_ptr<QMimeData> dragged(tree->model()->mimeData({tree->currentIndex()}));
        ASSERT_NE(dragged, nullptr);
        EXPECT_EQ(QString::fromUtf8(dragged->data(vizadivive::frxDataTreeMimeType())),
                  QString::fromLatin1(row.inserted));
    }
}

} // namespace
