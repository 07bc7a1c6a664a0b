/*
 * Runs the find-and-replace form against a page of memos and checks the rows it lists, the texts
 * it changes and the undo steps it leaves. TFindWindow builds the page, installs TFindPrompts as
 * the prompt service and opens the form through the editor's own replace action. Tests then type
 * and click in the form, queue the answers to its questions before pressing a replace button, and
 * compare the memos' texts afterwards. The earlier prompt service returns when the TFindWindow is
 * destroyed.
 */
#include "dialog_user.h"
#include "platform/runtime/streams.h"
#include "layout_fixture.h"
#include "zivurozuzidev/designer/dialogs/find_replace_form.h"
#include "zivurozuzidev/preview/controls/menu_items.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::Click;
using zzdesigner::TLayoutWindow;

// Message boxes and the four-button question answered from queues.
class TFindPrompts : public zzdesigner::TScriptedPrompts {
public:
    // Takes answers from the front, one per question. An empty queue answers Cancel, so a question
    // the test did not expect ends the replacement instead of waiting for a user.
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        questions << msg;
        if (dlgAnswers.empty())
            return platform::mrCancel;
        const int answer = dlgAnswers.front();
        dlgAnswers.erase(dlgAnswers.begin());
        return answer;
    }
    QStringList questions;
    std::vector<int> dlgAnswers;
};

// The layout fixture's own memo is deleted so that only the given texts can be found. Memos are
// named from Memo1 and placed 30 apart with height 24, at tops 10, 40, 70 and so on, so they do
// not overlap.
struct TFindWindow : TLayoutWindow {
    explicit TFindWindow(const QStringList& texts)
    {
        page->DeleteObj(memo);
        for (int i = 0; i < texts.size(); ++i)
            memos.push_back(AddMemo(QStringLiteral("Memo%1").arg(i + 1), 10, 10 + 30 * i, 100, 24));
        for (int i = 0; i < texts.size(); ++i)
            memos[size_t(i)]->Memo()->SetText(texts[i]);
        window->SetCurPage(1);
        auto prompts = std::make_unique<TFindPrompts>();
        this->prompts = prompts.get();
        previous = platform::SetPromptService(std::move(prompts));
        TRMReportPageEditor& editor = *dynamic_cast<TRMReportPageEditor*>(window->PageEditor());
        editor.padEditReplace->trigger();
        // Read after the action has been triggered, since that is what opens the form.
        form = editor.FFindReplaceForm;
    }
    ~TFindWindow() { platform::SetPromptService(std::move(previous)); }

    void Type(QComboBox* box, const QString& text)
    {
        box->lineEdit()->selectAll();
        box->lineEdit()->del();
        // Keys for plain letters; other text goes in as an input method
        // or a paste puts it.
        bool ascii = true;
        // A carriage return or line feed lies below 0x20, so "b\r\na" is inserted whole like
        // Chinese text instead of being typed key by key.
        for (QChar ch : text)
            ascii = ascii && ch.unicode() >= 0x20 && ch.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(box->lineEdit(), text);
        else
            box->lineEdit()->insert(text);
    }
    void Search(const QString& text)
    {
        Type(form->cmbSearch, text);
        Click(form->btnSearch);
    }
    QStringList Found() const
    {
        QStringList names;
        for (int i = 0; i < form->ListView1->topLevelItemCount(); ++i)
            names << form->ListView1->topLevelItem(i)->text(0);
        return names;
    }
    // Each memo's lines, each ended by "\n".
    QStringList Texts() const
    {
        QStringList texts;
        for (TRMMemoView* m : memos)
            texts << m->Memo()->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return texts;
    }
    // Each memo's lines and the rest of its record as the template keeps it.
    QList<QByteArray> Records() const
    {
        QList<QByteArray> records;
        for (TRMMemoView* m : memos) {
            platform::TMemoryStream stream;
            m->SaveToStream(stream);
            // The array copies the bytes, as the stream and its memory end with this round of the
            // loop.
            records << QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
        }
        return records;
    }

    // Not owned: the page holds the memos, so a test that deletes one must also take its pointer
    // out before calling Texts or Records.
    std::vector<TRMMemoView*> memos;
    TFindPrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
    TRMFindReplaceForm* form = nullptr;
};

// What a search lists, by case mode and the text box.
TEST(FindReplace, SearchLists)
{
    // ß is compared as one letter and not spelled out as ss, so a search for STRAßE without case
    // finds Die Straße and passes over STRASSE.
    const QStringList texts = {"Total", "total", "Die Straße", "STRASSE", "合计：[Sum]", ""};
    const struct {
        const char* name;
        QString search;
        bool matchCase;
        bool inMemo;
        QStringList found;
    } cases[] = {
        {"case ignored at start", "total", false, true, {"Memo1", "Memo2"}},
        {"case matched", "total", true, true, {"Memo2"}},
        {"sharp s is not two letters", "Straße", false, true, {"Memo3"}},
        {"upper case ignored", "STRAßE", false, true, {"Memo3"}},
        {"Chinese", "合计", false, true, {"Memo5"}},
        {"empty text", "", false, true, {}},
        {"text box off", "total", false, false, {}},
    };
    for (const auto& c : cases) {
        // A new window for each row, because the boxes are toggled by clicks and would carry over.
        TFindWindow w(texts);
        ASSERT_NE(w.form, nullptr);
        EXPECT_FALSE(w.form->chkCase->isChecked()) << "the case box starts off";
        if (c.matchCase)
            Click(w.form->chkCase);
        if (!c.inMemo)
            Click(w.form->chkMemo);
        w.Search(c.search);
        EXPECT_EQ(w.Found(), c.found) << c.name;
        EXPECT_TRUE(w.form->btnSearch->isEnabled()) << c.name;
        EXPECT_FALSE(w.form->btnStop->isEnabled()) << c.name;
        EXPECT_EQ(w.form->btnReplace->isEnabled(), !c.found.isEmpty()) << c.name;
    }
}

// Searches one after another in the same window, the page changed between
// them: every search lists exactly what it finds now, with nothing of the
// rows before it left over and nothing selected.
TEST(FindReplace, RepeatedSearchesListTheirOwnRows)
{
    // The steps share one window and build on each other, so their order matters: a step without
    // texts searches what the one before left. Several change a memo that stays in the same row,
    // where stale text would show.
    const struct {
        const char* name;
        QStringList texts; // the memos' texts before the search; none: as they were
        QString search;
        // Each line in a row ends with \r\n, so "a3\nx" shows as "a3\r\nx\r\n". Likewise a search
        // for "b\r\na" finds the memo set to "b\na" but not the one set to "a\nb".
        QStringList rows; // name, tab, text as the row shows it
    } steps[] = {
        {"first search", {"a1", "b2", "a3\nx"}, "a", {"Memo1\ta1\r\n", "Memo3\ta3\r\nx\r\n"}},
        {"same search, same page", {}, "a", {"Memo1\ta1\r\n", "Memo3\ta3\r\nx\r\n"}},
        {"a text grew a line", {"a1\nb", "b2", "a3\nx"}, "a", {"Memo1\ta1\r\nb\r\n", "Memo3\ta3\r\nx\r\n"}},
        {"a text lost a line", {"a1", "b2", "a3"}, "a", {"Memo1\ta1\r\n", "Memo3\ta3\r\n"}},
        {"a text became its start", {"a", "b2", "a3"}, "a", {"Memo1\ta\r\n", "Memo3\ta3\r\n"}},
        {"another object in a kept row", {}, "2", {"Memo2\tb2\r\n"}},
        {"more rows", {"ab", "b2", "b3"}, "b", {"Memo1\tab\r\n", "Memo2\tb2\r\n", "Memo3\tb3\r\n"}},
        {"fewer rows", {}, "3", {"Memo3\tb3\r\n"}},
        {"across a line break", {"a\nb", "b\na", "ab"}, "b\r\na", {"Memo2\tb\r\na\r\n"}},
        {"none", {}, "z", {}},
        {"after none", {}, "a", {"Memo1\ta\r\nb\r\n", "Memo2\tb\r\na\r\n", "Memo3\tab\r\n"}},
    };
    TFindWindow w({"", "", ""});
    for (const auto& step : steps) {
        for (int i = 0; i < step.texts.size(); ++i)
            w.memos[size_t(i)]->Memo()->SetText(step.texts[i]);
        // Selects the old rows so that a selection surviving the search would be noticed.
        w.form->ListView1->selectAll();
        w.Search(step.search);
        QStringList rows;
        for (int i = 0; i < w.form->ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = w.form->ListView1->topLevelItem(i);
            rows << row->text(0) + u'\t' + row->text(1);
        }
        EXPECT_EQ(rows, step.rows) << step.name;
        EXPECT_TRUE(w.form->ListView1->selectedItems().isEmpty()) << step.name;
        EXPECT_EQ(w.form->ListView1->currentItem(), nullptr) << step.name;
    }
}

TEST(FindReplace, HistoryKeepsATextOnceAndNoBlank)
{
    TFindWindow w({"abc"});
    w.Search("abc");
    w.Search("abc");
    // The first search adds the entry, the second finds it there already, and the blank one is not
    // kept.
    w.Search("   ");
    EXPECT_EQ(w.form->cmbSearch->count(), 1);
    EXPECT_EQ(w.form->cmbSearch->itemText(0), "abc");
}

// Replacing in the chosen rows: All at the first question replaces in every
// chosen row without asking again; the question shows the texts as typed;
// the whole replacement is one undo step.
TEST(FindReplace, ReplaceInChosenRows)
{
    TFindWindow w({"Straße 1", "x", "straße 2", "STRASSE 3"});
    w.Search("STRAßE");
    ASSERT_EQ(w.Found(), QStringList({"Memo1", "Memo3"}));
    // The search left nothing selected, so this press only brings up a message and no question.
    Click(w.form->btnReplace);
    EXPECT_EQ(w.prompts->boxes, QStringList({"查找和替换|没有选择对象"}));

    w.form->ListView1->selectAll();
    // The %1 is deliberate: a question filled by one QString::arg after another would take it for
    // a place marker and swap text into it.
    w.Type(w.form->cmbReplace, "%1路");
    // One answer for two rows: a second question would find the queue empty and be cancelled,
    // leaving Memo3 as it was.
    w.prompts->dlgAnswers = {platform::mrAll};
    const int steps = w.window->UndoBuffer.Length();
    Click(w.form->btnReplace);
    ASSERT_EQ(w.prompts->questions.size(), 1);
    EXPECT_TRUE(w.prompts->questions[0].contains("\"STRAßE\"")) << w.prompts->questions[0].toStdString();
    EXPECT_TRUE(w.prompts->questions[0].contains("\"%1路\"")) << w.prompts->questions[0].toStdString();
    EXPECT_EQ(w.Texts(), QStringList({"%1路 1\n", "x\n", "%1路 2\n", "STRASSE 3\n"}));
    EXPECT_EQ(w.window->UndoBuffer.Length(), steps + 1);
    EXPECT_TRUE(w.window->Modified());
    w.window->Undo();
    EXPECT_EQ(w.Texts(), QStringList({"Straße 1\n", "x\n", "straße 2\n", "STRASSE 3\n"}));
}

TEST(FindReplace, NoAndCancelAnswers)
{
    TFindWindow w({"a1", "a2", "a3"});
    w.Search("a");
    w.form->ListView1->selectAll();
    w.Type(w.form->cmbReplace, "b");
    // No skips Memo1 and goes on, Yes turns a2 into b2, and Cancel stops before Memo3.
    w.prompts->dlgAnswers = {platform::mrNo, platform::mrYes, platform::mrCancel};
    Click(w.form->btnReplace);
    EXPECT_EQ(w.Texts(), QStringList({"a1\n", "b2\n", "a3\n"}));
}

// A listed object that was deleted is skipped and its row opens nothing.
TEST(FindReplace, DeletedObjectsRow)
{
    TFindWindow w({"a1", "a2"});
    w.Search("a");
    w.page->DeleteObj(w.memos[0]);
    // The deleted memo's pointer must go before Texts walks the list. The form still has its row
    // for Memo1, at index 0.
    w.memos.erase(w.memos.begin());
    w.window->SetCurPage(1);
    QTreeWidgetItem* row = w.form->ListView1->topLevelItem(0);
    const QRect at = w.form->ListView1->visualItemRect(row);
    QTest::mouseDClick(w.form->ListView1->viewport(), Qt::LeftButton, {}, at.center());
    w.form->ListView1->selectAll();
    w.Type(w.form->cmbReplace, "b");
    // A single Yes is enough: the deleted object's row raises no question, so the answer goes to
    // Memo2.
    w.prompts->dlgAnswers = {platform::mrYes};
    Click(w.form->btnReplace);
    EXPECT_EQ(w.prompts->questions.size(), 1);
    EXPECT_EQ(w.Texts(), QStringList({"b2\n"}));
}

// Picking a row selects its object on the page.
TEST(FindReplace, PickingARowSelectsTheObject)
{
    TFindWindow w({"a1", "a2"});
    w.Search("a");
    const QRect at = w.form->ListView1->visualItemRect(w.form->ListView1->topLevelItem(1));
    QTest::mouseClick(w.form->ListView1->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_EQ(w.window->SelNum, 1);
    EXPECT_TRUE(w.memos[1]->Selected);
    EXPECT_FALSE(w.memos[0]->Selected);
}

// Replace-all changes every memo holding the text as one undo step, and
// undoing it gives every memo back as it was.
TEST(FindReplace, ReplaceAllThenUndo)
{
    const QStringList texts = {"合计：[Sum]", "小计", "合计\n合计 [A.\"x\"]", "Total"};
    TFindWindow w(texts);
    const QStringList before = w.Texts();
    const QList<QByteArray> records = w.Records();
    w.Type(w.form->cmbSearch, "合计");
    w.Type(w.form->cmbReplace, "总计");
    // This question is a message box, answered from another queue than the dlgAnswers used for
    // replacing in chosen rows.
    w.prompts->answers = {platform::IDNO};
    Click(w.form->btnReplaceAll);
    EXPECT_EQ(w.Texts(), before) << "No changes nothing";
    w.prompts->answers = {platform::IDYES};
    const int steps = w.window->UndoBuffer.Length();
    // No search was run before: Replace All lists the rows itself. Memo3 holds the word on both
    // its lines, and both become 总计.
    Click(w.form->btnReplaceAll);
    EXPECT_EQ(w.Found(), QStringList({"Memo1", "Memo3"}));
    EXPECT_EQ(w.Texts(), QStringList({"总计：[Sum]\n", "小计\n", "总计\n总计 [A.\"x\"]\n", "Total\n"}));
    EXPECT_EQ(w.window->UndoBuffer.Length(), steps + 1);
    QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Texts(), before);
    // Texts alone would not show a changed setting; comparing the saved bytes proves that the rest
    // of each memo's record came back too.
    EXPECT_EQ(w.Records(), records);
}

} // namespace
