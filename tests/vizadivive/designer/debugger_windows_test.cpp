/*
 * Checks the debugger's evaluate and watch windows against a script that declares one variable,
 * Total, with the value 42. The evaluate window is used in two ways: alone it shows a result on
 * Enter, and as a modal dialog opened by the watch list it only returns an expression. Because a
 * modal dialog blocks the click that opens it, its answer is scheduled before that click. The
 * watch tests then compare whole rows, text and check mark together, after each step.
 */
#include "vizadivive/designer/code/debugger_windows.h"

#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

// Types text as the input method delivers it, so non-ASCII arrives too.
void TypeText(QWidget* widget, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    // Delivered at once, so the text is in the widget when this returns. Committed text replaces
    // the selection, which is why callers select everything first.
    QApplication::sendEvent(widget, &commit);
}

class DebuggerWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        fsInitializeScriptLanguages();
        script.AddRTTI();
        script.SetSyntaxType(QStringLiteral("PascalScript"));
        // Every expected number in these tests comes from this value: Total * 2 is 84 and Total +
        // 1 is 43.
        script.AddVariable(QStringLiteral("Total"), QStringLiteral("Integer"), platform::Variant(42));
    }

    // Answers the next watch-mode evaluate window with expression, or cancels it.
    static void AnswerEvaluateWindow(const QString& expression, bool ok = true)
    {
        // Must be called before the click that opens the dialog. The timer fires only when an
        // event loop runs, which is the dialog's own loop while the click is still waiting for it.
        // The lambda copies its arguments because this function has returned by then.
        QTimer::singleShot(0, [expression, ok] {
            auto* form = dynamic_cast<TfrxEvaluateForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            // In this mode the window offers OK and hides the result box, the opposite of the
            // window opened on its own.
            EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("OkB"))->isVisible());
            EXPECT_FALSE(form->findChild<QPlainTextEdit*>(QStringLiteral("ResultM"))->isVisible());
            auto* edit = form->findChild<QLineEdit*>(QStringLiteral("ExpressionE"));
            edit->selectAll();
            TypeText(edit, expression);
            QTest::mouseClick(form->findChild<QPushButton*>(ok ? QStringLiteral("OkB") : QStringLiteral("CancelB")),
                              Qt::LeftButton);
        });
    }

    // Joins each row's text with its check mark, so one comparison covers both, for example
    // "Total: 42 [x]".
    static QStringList Rows(const QListWidget& list)
    {
        QStringList result;
        for (int i = 0; i < list.count(); ++i)
            result << list.item(i)->text() + (list.item(i)->checkState() == Qt::Checked ? " [x]" : " [ ]");
        return result;
    }

    TfsScript script;
};

} // namespace

// Strings are quoted whatever their variant type, while numbers, booleans and Null appear bare, so
// the string 'Null' and the value Null stay different.
TEST(DebugValueText, EachKindOfValueShowsAsTheDebuggerWritesIt)
{
    const struct {
        platform::Variant value;
        const char* text;
    } rows[] = {
        {platform::Variant(true), "True"},
        {platform::Variant(false), "False"},
        {platform::Variant::FromString(QStringLiteral("ab"), platform::varString), "'ab'"},
        {platform::Variant::FromString(QStringLiteral("wide"), platform::varOleStr), "'wide'"},
        {platform::Variant(QStringLiteral("中文")), "'中文'"},
        {platform::Variant::Null(), "Null"},
        {platform::Variant(7), "7"},
        {platform::Variant(2.5), "2.5"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(frxDebugValueText(row.value), QString::fromUtf8(row.text));
}

TEST_F(DebuggerWindows, EvaluateWindowShowsEachExpressionsValueOnEnter)
{
    const struct {
        const char* expression;
        const char* result;
    } rows[] = {
        {"Total > 40", "True"},
        {"'abc' + 'd'", "'abcd'"},
        {"'中文'", "'中文'"},
        {"Total * 2", "84"},
        {"Null", "Null"},
    };
    TfrxEvaluateForm form;
    form.SetScript(&script);
    form.show();
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("ExpressionE"));
    auto* result = form.findChild<QPlainTextEdit*>(QStringLiteral("ResultM"));
    ASSERT_TRUE(edit && result);
    // On its own the window has nothing to hand back, so there is no OK button.
    EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("OkB"))->isVisible());
    for (const auto& row : rows) {
        edit->selectAll();
        TypeText(edit, QString::fromUtf8(row.expression));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(result->toPlainText(), QString::fromUtf8(row.result)) << row.expression;
        // After Enter the expression is selected again, so typing replaces it, and the window
        // stays open for the next one.
        EXPECT_EQ(edit->selectedText(), edit->text());
        EXPECT_TRUE(form.isVisible());
    }
    edit->selectAll();
    // An unfinished expression, so the result box gets the compiler's message and not a value.
    QTest::keyClicks(edit, QStringLiteral("Total +"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(result->toPlainText().isEmpty());
    const QString error = result->toPlainText();
    EXPECT_TRUE(error.contains(QLatin1String("expected"))) << error.toStdString();
    // A string value would end with a quote; its absence shows the message did not pass through
    // the value formatting.
    EXPECT_FALSE(error.endsWith(u'\'')) << "an error text is shown as it is, not as a string value";
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(DebuggerWindows, WatchListAddsEditsChecksAndDeletesWatches)
{
    TfrxWatchForm watches;
    watches.SetScript(&script);
    watches.show();
    auto* list = watches.findChild<QListWidget*>(QStringLiteral("WatchLB"));
    ASSERT_NE(list, nullptr);

    AnswerEvaluateWindow(QStringLiteral("Total"));
    QTest::mouseClick(watches.findChild<QToolButton*>(QStringLiteral("AddB")), Qt::LeftButton);
    // The watch is added and checked, but with no script running its value cannot be read.
    EXPECT_EQ(Rows(*list), QStringList{"Total: not accessible [x]"}) << "no script runs";

    watches.SetScriptRunning(true);
    AnswerEvaluateWindow(QStringLiteral("'中文'"));
    QTest::mouseClick(watches.findChild<QToolButton*>(QStringLiteral("AddB")), Qt::LeftButton);
    // The first watch now shows 42 as well: adding another one evaluates the existing rows again
    // now that a script runs.
    EXPECT_EQ(Rows(*list), (QStringList{"Total: 42 [x]", "'中文': '中文' [x]"}));

    AnswerEvaluateWindow(QStringLiteral("ignored"), false);
    QTest::mouseClick(watches.findChild<QToolButton*>(QStringLiteral("AddB")), Qt::LeftButton);
    EXPECT_EQ(list->count(), 2) << "a cancelled add adds nothing";

    list->setCurrentRow(0);
    AnswerEvaluateWindow(QStringLiteral("Total + 1"));
    QTest::mouseClick(watches.findChild<QToolButton*>(QStringLiteral("EditB")), Qt::LeftButton);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Total + 1: 43"));

    // Set on the item directly, as a user's click on the box would, so the list has to react to
    // the change itself and refresh the row.
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Rows(*list).first(), QStringLiteral("Total + 1: disabled [ ]"));
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(Rows(*list).first(), QStringLiteral("Total + 1: 43 [x]"));

    list->setCurrentRow(1);
    QTest::mouseClick(watches.findChild<QToolButton*>(QStringLiteral("DeleteB")), Qt::LeftButton);
    EXPECT_EQ(Rows(*list), QStringList{"Total + 1: 43 [x]"});

    // Row -1 leaves no current item, the case in which the delete button must do nothing.
    list->setCurrentRow(-1);
    QTest::mouseClick(watches.findChild<QToolButton*>(QStringLiteral("DeleteB")), Qt::LeftButton);
    EXPECT_EQ(list->count(), 1) << "delete without a selection does nothing";

    // Standing alone it is an ordinary window: closing hides it.
    EXPECT_TRUE(watches.close());
    EXPECT_FALSE(watches.isVisible());
}

TEST_F(DebuggerWindows, RestoredWatchesStartDisabled)
{
    TfrxWatchForm watches;
    watches.SetScript(&script);
    watches.SetScriptRunning(true);
    watches.Watches()->SetText(QStringLiteral("Total\r\nTotal > 1\r\n"));
    // The text went straight into the watch list's strings, so the visible rows have to be rebuilt
    // from it.
    watches.UpdateWatches();
    auto* list = watches.findChild<QListWidget*>(QStringLiteral("WatchLB"));
    EXPECT_EQ(Rows(*list), (QStringList{"Total: disabled [ ]", "Total > 1: disabled [ ]"}));
    // Checking one row evaluates only that one: 42 > 1 gives True, while the first stays disabled.
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(Rows(*list), (QStringList{"Total: disabled [ ]", "Total > 1: True [x]"}));
}
