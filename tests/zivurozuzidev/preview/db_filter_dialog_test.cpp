/*
 * Builds a small people table in a temporary SQLite file, scripts the filter dialog over it and
 * checks both the text it returns and the rows that text selects. The fixture hands an open query,
 * wrapped as a report dataset, to the dialog; the resulting filter is then put on that same query
 * and the remaining names are read back. Scripts for a modal run are registered before the dialog
 * is executed, because they act while it is open. The grid and search cases instead construct
 * their forms directly and drive them in place.
 */
#include "platform/data/sqlite_query.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/preview/dialogs/db_filter_dialog.h"
#include "zivurozuzidev/preview/dialogs/search_dialog.h"

#include "dialog_harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The data-filter dialog driven by its controls over a table in SQLite:
// each table row is what a user enters, the filter text the dialog gives
// and the people the dataset keeps with it; values that are no literal of
// their field are refused and the dialog stays open. Then the search
// dialog's start.
namespace {

using namespace zivurozuzidev;
using zztest::Click;
using zztest::Find;
using zztest::WhenShown;

// One condition as the user enters it.
struct Entry {
    // An empty string leaves the row's own choice alone, as on a first row, which has no operator
    // before it.
    const char* logic;
    // Counted, not typed: each character stands for one press of the parenthesis button, and the
    // same holds for the closing side.
    const char* left;
    const char* field;
    const char* op;
    const char* value;
    const char* right;
};

class DBFilterDialogTest : public ::testing::Test {
protected:
    DBFilterDialogTest()
    {
        connection.SetDatabase(folder.filePath("people.db"));
        connection.Open();
        connection.ExecSQL("CREATE TABLE people (Name NVARCHAR(20), Age INTEGER, Born DATE, Paid BOOLEAN, "
                           "\"Home Town\" NVARCHAR(20))");
        // Doubled quotes are SQL escapes, so the stored values are Xi'an and O'Brien. The expected
        // name lists follow this insertion order.
        const char* rows[] = {
            "('Smith', 42, '1982-03-01', 1, 'Xi''an')",
            "('Jones', 17, '2007-11-20', 0, 'Beijing')",
            "('O''Brien', 35, '1989-06-15', 1, 'Cork')",
            "('Amina', 25, '1999-01-01', 0, 'Beijing')",
        };
        for (const char* row : rows)
            connection.ExecSQL(QStringLiteral("INSERT INTO people VALUES ") + QString::fromUtf8(row));
        query.SetSQL("SELECT * FROM people");
        query.Open();
        wrapped.SetAliasName("People");
        wrapped.SetDataSet(&query);
    }

    // Enters the rows into the open dialog as a user does and presses OK.
    static void Enter(QDialog& d, const std::vector<Entry>& entries)
    {
        // The dialog opens with one row, so only later entries add one. An added row becomes the
        // current one, and the editors then write into it.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (i > 0)
                Click(d, "btnAddOne");
            // A failed assertion leaves only this lambda: the failure is recorded, but the rest of
            // the entry is still carried out and OK is still pressed.
            const auto pick = [&d](const char* name, const char* text) {
                auto* list = Find<QComboBox>(d, name);
                const int index = list->findText(QString::fromUtf8(text));
                ASSERT_GE(index, 0) << name << " " << text;
                list->setCurrentIndex(index);
            };
            for (const char* c = e.left; *c != 0; ++c)
                Click(d, "btnLeft");
            if (*e.logic != 0)
                pick("cmbBool", e.logic);
            pick("cmbFields", e.field);
            pick("cmbRelation", e.op);
            Find<QLineEdit>(d, "edtValue")->setText(QString::fromUtf8(e.value));
            for (const char* c = e.right; *c != 0; ++c)
                Click(d, "btnRight");
        }
        Click(d, "btnOK");
    }

    // Starts from the first record each time, since the previous walk left the query at its end.
    // The query must be open, and its cursor is moved.
    QString Kept()
    {
        QStringList names;
        for (query.First(); !query.Eof(); query.Next())
            names << query.FieldByName("Name").AsString();
        return names.join(',');
    }

    // Declaration order matters: the query is built on the connection, and destruction runs in
    // reverse, so the database is released before its folder is removed.
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    platform::TSQLiteQuery query{connection};
    TRMDBDataSet wrapped{nullptr};
    zztest::ScopedPrompts prompts;
};

TEST_F(DBFilterDialogTest, EnteredConditionsFilterTheRowsTheySay)
{
    const struct {
        const char* name;
        // Rows without a value drop out together with their operator. With Smith, an empty Age row
        // and "或者" Jones, the OR joins Jones to Smith; when the first row is empty, the second
        // loses its AND.
        std::vector<Entry> entries;
        // Compared character by character, including the two blanks before AND and OR. Values are
        // rewritten for their field: 1989/6/15 becomes '1989-06-15', True becomes 1, a quote is
        // doubled, and a field name with a blank gets brackets.
        const char* filter;
        // For the date case, 1989-06-15 itself passes >= and only Smith (1982) falls out. The
        // "like 'mi'" text has no wildcards, yet must keep Smith and Amina, which contain it.
        const char* kept;
    } cases[] = {
        {"two conditions",
         {{"", "", "Name", "等于", "Smith", ""}, {"并且", "", "Age", "大于", "30", ""}},
         "(Name = 'Smith')  AND (Age > 30)",
         "Smith"},
        {"a quote in a text", {{"", "", "Name", "等于", "O'Brien", ""}}, "(Name = 'O''Brien')", "O'Brien"},
        {"a date", {{"", "", "Born", "大于等于", "1989/6/15", ""}}, "(Born >= '1989-06-15')", "Jones,O'Brien,Amina"},
        {"a boolean", {{"", "", "Paid", "等于", "True", ""}}, "(Paid = 1)", "Smith,O'Brien"},
        {"contains", {{"", "", "Name", "包含", "mi", ""}}, "(Name like 'mi')", "Smith,Amina"},
        {"a name with a blank", {{"", "", "Home Town", "不等于", "Beijing", ""}}, "([Home Town] <> 'Beijing')",
         "Smith,O'Brien"},
        {"an empty middle row",
         {{"", "", "Name", "等于", "Smith", ""},
          {"并且", "", "Age", "大于", "", ""},
          {"或者", "", "Name", "等于", "Jones", ""}},
         "(Name = 'Smith')  OR (Name = 'Jones')",
         "Smith,Jones"},
        {"an empty first row",
         {{"", "", "Name", "等于", "", ""}, {"并且", "", "Age", "小于", "30", ""}},
         "(Age < 30)",
         "Jones,Amina"},
        {"parentheses on the second row",
         {{"", "", "Age", "小于", "20", ""},
          {"或者", "(", "Name", "等于", "Smith", ""},
          {"并且", "", "Age", "大于", "30", ")"}},
         "(Age < 20)  OR ((Name = 'Smith')  AND (Age > 30))",
         "Smith,Jones"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the previous case's filter out of force before the dialog opens and before new
        // text is set.
        query.SetFiltered(false);
        TRMDBFilterDialog dialog;
        dialog.FDataSet = &wrapped;
        WhenShown([&](QDialog& d) { Enter(d, c.entries); });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.FFilter, QString::fromUtf8(c.filter));
        query.SetFilter(dialog.FFilter);
        query.SetFiltered(true);
        EXPECT_EQ(Kept(), QString::fromUtf8(c.kept));
        EXPECT_TRUE(prompts->boxes.isEmpty());
    }
}

// A value that is no literal of its field's kind never reaches the filter:
// the dialog names it and stays open.
TEST_F(DBFilterDialogTest, ValuesThatAreNoLiteralOfTheirFieldAreRefused)
{
    // The whole value has to parse: "1 OR 1=1" starts with a number but is not one, and a comma is
    // no decimal sign. Rows are numbered from 1 in the messages.
    const struct {
        Entry entry;
        const char* message;
    } cases[] = {
        {{"", "", "Age", "等于", "1 OR 1=1", ""}, "第1行：“1 OR 1=1”不是数字。"},
        {{"", "", "Age", "等于", "12,5", ""}, "第1行：“12,5”不是数字。"},
        {{"", "", "Paid", "等于", "yes", ""}, "第1行：“yes”不是逻辑值（True 或 False）。"},
        {{"", "", "Born", "等于", "tomorrow", ""}, "第1行：“tomorrow”不是日期或时间。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.value);
        prompts->boxes.clear();
        TRMDBFilterDialog dialog;
        dialog.FDataSet = &wrapped;
        bool stayedOpen = false;
        QString memo;
        // Visibility and memo are read inside the callback, right after OK, because once Execute
        // returns the dialog is no longer open.
        WhenShown([&](QDialog& d) {
            Enter(d, {c.entry});
            stayedOpen = d.isVisible();
            memo = Find<QPlainTextEdit>(d, "Memo1")->toPlainText();
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_TRUE(stayedOpen);
        // Stops the case here if no box came, as the next line indexes the first one.
        ASSERT_EQ(prompts->boxes.size(), 1);
        EXPECT_EQ(prompts->boxes[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(memo.contains(QString::fromUtf8(c.message))) << memo.toStdString();
        EXPECT_EQ(dialog.FFilter, QString());
    }
}

// The steps build on each other: the grid goes from 1 row to 3, 2, 1 and back to 2, so inserting a
// step shifts the later counts.
TEST_F(DBFilterDialogTest, RowsAreAddedEditedAndDeletedOverTheGrid)
{
    TfrmRMDBFilter form(nullptr, &wrapped);
    auto* grid = Find<QTableWidget>(form, "ListView1");
    auto* fields = Find<QComboBox>(form, "cmbFields");
    ASSERT_EQ(grid->rowCount(), 1);
    QStringList offered;
    for (int i = 0; i < fields->count(); ++i)
        offered << fields->itemText(i);
    EXPECT_EQ(offered, QStringList({"Name", "Age", "Born", "Paid", "Home Town"}));
    // A new row takes the first field and operator; the rows after the
    // first take "并且".
    std::vector<TRMFilterRow> rows = form.Rows();
    EXPECT_EQ(rows[0].Field(), "Name");
    EXPECT_EQ(rows[0].Operator(), "等于");
    EXPECT_EQ(rows[0].Logic(), "");
    Click(form, "btnAddOne");
    Click(form, "btnAddOne");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(form.Rows()[2].Logic(), "并且");
    // The editors lie over the selected row's cells.
    auto* value = Find<QLineEdit>(form, "edtValue");
    EXPECT_EQ(value->geometry().top(), grid->rowViewportPosition(2));
    EXPECT_EQ(value->geometry().left(), grid->columnViewportPosition(6));
    // This value also marks the third row, so that it can be recognised after the deletion below.
    value->setText("x");
    EXPECT_EQ(grid->item(2, 6)->text(), "x");
    // Only parentheses go into the parentheses edits.
    auto* left = Find<QLineEdit>(form, "edtLeft");
    QTest::keyClicks(left, "(a(");
    EXPECT_EQ(left->text(), "((");
    // Deleting takes the selected row and selects the one now in its place.
    grid->selectRow(1);
    Click(form, "btnDelete");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(form.Rows()[1].Value(), "x");
    // The first press goes from two rows to one; the second must leave that last row in place.
    Click(form, "btnDelete");
    Click(form, "btnDelete");
    EXPECT_EQ(grid->rowCount(), 1);
    // Enter in the value adds a row.
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(grid->rowCount(), 2);
    // Return was taken by the value editor and did not accept the form.
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(SearchDialog, OpensOnTheTextWithItSelected)
{
    TRMPreviewSearchForm form;
    auto* text = Find<QLineEdit>(form, "edtSearchTxt");
    text->setText("total");
    EXPECT_TRUE(Find<QRadioButton>(form, "rdbFromFirst")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(form, "chkCaseSensitive")->isChecked());
    form.show();
    // Keyboard focus belongs to the active window, so the focus check needs this activation first.
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(text->hasFocus());
    EXPECT_EQ(text->selectedText(), "total");
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
