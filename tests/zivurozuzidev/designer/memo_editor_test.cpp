/*
 * Drives the memo text editor and the display format dialog with key presses and clicks, then
 * checks the memo's text, its flags and the number of undo steps. A test queues scripts in a
 * TDialogUser that stands in as the prompt service, and a dialog that opens is handed to the next
 * script, so the queue must follow the order of opening. The page editor is a recording one whose
 * log supplies the undo count. Config directory, editor factory, prompt service and current
 * designer are process-wide, so the fixture swaps them in and puts them back.
 */
#include "designer_fixture.h"
#include "dialog_user.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/designer/dialogs/display_format_form.h"
#include "zivurozuzidev/designer/dialogs/fields_form.h"
#include "zivurozuzidev/designer/dialogs/memo_editor_form.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/window/designer_entries.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;
using zzdesigner::TRecordingEditor;

using zzdesigner::Click;
using zzdesigner::ClickItem;
using zzdesigner::TDialogUser;

// The cast is to a reference, so a script that meets another kind of dialog throws std::bad_cast
// instead of going on with a null pointer.
TRMEditorForm& Editor(QDialog& dialog)
{
    return dynamic_cast<TRMEditorForm&>(dialog);
}

// Joins without a trailing break, so a memo with no lines and one holding a single empty line both
// give an empty string.
QString Text(const TRMView& view)
{
    QStringList lines;
    for (int i = 0; i < view.Memo()->Count(); ++i)
        lines << view.Memo()->Strings(i);
    return lines.join('\n');
}

// The log is filled by the page editor while the window lives, and user_ borrows the dialog user
// that the prompt service owns.
class MemoEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is read before it is overwritten. Settings then go to a temporary
        // directory that starts empty, so the dialogs open with their defaults whatever the user's
        // own configuration says.
        previousConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", settings_.path().toUtf8());
        // Must be registered before Show, which makes the page editor. The factory captures this
        // fixture, so TearDown has to register the ordinary one again before the fixture is gone.
        RMRegisterPageEditorFactory(QStringLiteral("TRMReportPageEditor"), [this](auto* owner, auto* form) {
            return std::make_unique<TRecordingEditor>(owner, form, log);
        });
        f.AddPages({"P1"});
        for (int i = 0; i < 2; ++i) {
            // The page owns the memo; memos holds borrowed pointers.
            auto* memo =
                static_cast<TRMMemoView*>(f.report->Pages().Pages(1)->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName(QStringLiteral("Memo%1").arg(i));
            memos.push_back(memo);
        }
        f.Show();
        auto user = std::make_unique<TDialogUser>();
        // The raw pointer is taken before the move, since afterwards the unique_ptr is empty. It
        // stays good until TearDown installs the previous service.
        user_ = user.get();
        previous_ = platform::SetPromptService(std::move(user));
        // Drops what showing the window logged, so the counts in the tests start at zero.
        log.clear();
    }
    void TearDown() override
    {
        // The returned dialog user is discarded and destroyed here, which leaves user_ dangling;
        // nothing may run a script after this line.
        platform::SetPromptService(std::move(previous_));
        f.window.reset();
        // Cleared after the window is gone, so the next test does not find the designer of this
        // one.
        RMSetCurrentDesigner(nullptr);
        RMRegisterReportPageEditor();
        qputenv("XDG_CONFIG_HOME", previousConfig_);
    }
    // Opens the memo's editor as the designer does, with the scripts queued.
    int Edit(TRMMemoView* memo, std::vector<std::function<void(QDialog&)>> scripts)
    {
        // Replaces the whole queue, so a script left over from an earlier showing cannot answer
        // this one.
        user_->scripts = std::move(scripts);
        // The flag and the window's count are set by hand and have to agree. Both are taken back
        // below, so a later call for another memo again has exactly one object selected.
        memo->Selected = true;
        f.window->SelNum = 1;
        // The modal result: the table below expects 1 for a confirmed and 2 for a cancelled
        // editor.
        const int shown = EditorForm().ShowEditor(memo);
        memo->Selected = false;
        f.window->SelNum = 0;
        return shown;
    }
    TRMEditorForm& EditorForm() { return dynamic_cast<TRMEditorForm&>(*f.window->EditorForm()); }
    // Counts the log entries that contain the name of the undo call.
    int UndoSteps() const { return int(log.filter("AddUndoAction").size()); }

    QTemporaryDir settings_;
    QByteArray previousConfig_;
    QStringList log;
    TDesignerFixture f;
    std::vector<TRMMemoView*> memos;
    TDialogUser* user_ = nullptr;
    std::unique_ptr<platform::TPromptService> previous_;
};

// Confirming changed text stores it, clears DBFieldOnly and makes one undo step. Confirming
// unchanged text, or cancelling, leaves text, flag and undo list as they were.
TEST_F(MemoEditor, WritesTheTextBackOnlyWhenOkChangesIt)
{
    // The first fields set up the memo, the script answers the editor, and the last four are the
    // modal result, text, flag and undo count expected afterwards.
    const struct {
        const char* name;
        QStringList lines;
        bool wordWrap, dbFieldOnly;
        std::function<void(QDialog&)> script;
        int result;
        QString text;
        bool dbFieldOnlyAfter;
        int undoSteps;
    } cases[] = {
        {"ok unchanged", {"[Orders.\"qty\"]"}, false, true,
         [](QDialog& d) {
             EXPECT_TRUE(Editor(d).ToolBar2->isHidden());
             Click(Editor(d).btnOK);
         },
         1,
         "[Orders.\"qty\"]", true, 0},
        {"ok unchanged over justify marks", {"\x01" "a b", "c", "\x01"}, true, true,
         [](QDialog& d) {
             // The mark \x01 is hidden from the user: the one before "a b" is stripped and the
             // last line, holding nothing else, is dropped. Confirming must compare with this
             // cleaned text, or an untouched memo would lose its marks.
             EXPECT_EQ(Editor(d).FMemo->toPlainText(), "a b\nc");
             Click(Editor(d).btnOK);
         },
         1, QString("\x01" "a b\nc\n\x01"), true, 0},
        {"typed text", {"a"}, false, true,
         [](QDialog& d) {
             // The caret starts before the text, so it is moved to the end first; "a" then becomes
             // "abc". The rows that type without this step get "xa".
             QTest::keyClick(Editor(d).FMemo, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(Editor(d).FMemo, "bc");
             Click(Editor(d).btnOK);
         },
         1, "abc", false, 1},
        {"cancelled", {"a"}, false, true,
         [](QDialog& d) {
             QTest::keyClicks(Editor(d).FMemo, "zz");
             Click(Editor(d).btnCancel);
         },
         2, "a", true, 0},
        {"text beyond the basic plane", {}, false, false,
         [](QDialog& d) {
             // The emoji and the rare ideograph each take two UTF-16 units, so this row fails if a
             // pair is split on the way to the memo.
             Editor(d).FMemo->insertPlainText(QString::fromUtf8("a😀b𠀀c\n第二行"));
             Click(Editor(d).btnOK);
         },
         1, QString::fromUtf8("a😀b𠀀c\n第二行"), false, 1},
        {"ctrl+w confirms", {"a"}, false, false,
         [](QDialog& d) {
             QTest::keyClicks(Editor(d).FMemo, "x");
             QTest::keyClick(Editor(d).FMemo, Qt::Key_W, Qt::ControlModifier);
         },
         1, "xa", false, 1},
        {"ctrl+enter confirms without a line break", {"a"}, false, false,
         [](QDialog& d) {
             QTest::keyClicks(Editor(d).FMemo, "x");
             // The expected "xa" has no second line: the key has to be caught before the text box
             // turns it into a line break.
             QTest::keyClick(Editor(d).FMemo, Qt::Key_Return, Qt::ControlModifier);
         },
         1, "xa", false, 1},
        {"escape cancels", {"a"}, false, false,
         [](QDialog& d) {
             QTest::keyClicks(Editor(d).FMemo, "x");
             // Escape is sent with Shift held, and the editor still has to cancel.
             QTest::keyClick(Editor(d).FMemo, Qt::Key_Escape, Qt::ShiftModifier);
         },
         2, "a", false, 0},
        {"ctrl+q cancels", {"a"}, false, false,
         [](QDialog& d) {
             QTest::keyClicks(Editor(d).FMemo, "x");
             QTest::keyClick(Editor(d).FMemo, Qt::Key_Q, Qt::ControlModifier);
         },
         2, "a", false, 0},
        {"ctrl+shift+w is typing", {""}, false, false,
         [](QDialog& d) {
             // The extra Shift takes the key out of the confirm shortcut, so the editor must still
             // be open when the next line looks.
             QTest::keyClick(Editor(d).FMemo, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
             EXPECT_TRUE(Editor(d).isVisible());
             Click(Editor(d).btnCancel);
         },
         2, "", false, 0},
        {"tags around the selection", {"abc"}, false, false,
         [](QDialog& d) {
             auto& e = Editor(d);
             // Underline turns "abc" into "<u>abc</u>". Home and Shift+Right then select the first
             // character, the "<" of that tag, and the superscript button wraps it as
             // "<sup><</sup>". Tags are thus put around the raw selection, even inside another
             // tag.
             e.FMemo->selectAll();
             Click(e.btnUnderline);
             QTest::keyClick(e.FMemo, Qt::Key_Home);
             QTest::keyClick(e.FMemo, Qt::Key_Right, Qt::ShiftModifier);
             Click(e.btnSup);
             Click(e.btnOK);
         },
         1, "<sup><</sup>u>abc</u>", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One memo serves all rows, so text, word wrap, DBFieldOnly and tag reading are set anew
        // in each pass.
        TRMMemoView* memo = memos[0];
        memo->Memo()->Clear();
        for (const QString& line : c.lines)
            memo->Memo()->Add(line);
        memo->SetWordWrap(c.wordWrap);
        memo->SetDBFieldOnly(c.dbFieldOnly);
        // The tag buttons show only for a memo that reads tags.
        memo->SetAllowHtmlTag(QString(c.name).startsWith("tags"));
        // Cleared after the setup, so the count covers the editor alone.
        log.clear();
        EXPECT_EQ(Edit(memo, {c.script}), c.result);
        EXPECT_EQ(Text(*memo), c.text);
        EXPECT_EQ(memo->DBFieldOnly(), c.dbFieldOnlyAfter);
        EXPECT_EQ(UndoSteps(), c.undoSteps);
    }
}

// The editor is shown twice for the same memo with the restriction lifted in between, so the
// read-only state has to be taken from the object at each showing.
TEST_F(MemoEditor, ShowsTheObjectAsItIs)
{
    TRMMemoView* memo = memos[0];
    memo->Memo()->Add("one");
    memo->Memo()->Add("two");
    memo->Memo()->Add("");
    // Restrictions are a bit set and rmrtDontModify is a bit number, hence the shift.
    memo->SetRestrictions(TRMRestrictions(1u << rmrtDontModify));
    memo->SetAllowHtmlTag(true);
    Edit(memo, {[](QDialog& d) {
        auto& e = Editor(d);
        EXPECT_TRUE(e.FMemo->isReadOnly());
        EXPECT_TRUE(e.ToolBar2->isVisible());
        EXPECT_EQ(e.windowTitle(), "文本编辑器");
        Click(e.btnCancel);
    }});
    memo->SetRestrictions(0);
    Edit(memo, {[](QDialog& d) {
        auto& e = Editor(d);
        EXPECT_FALSE(e.FMemo->isReadOnly());
        QTest::keyClick(e.FMemo, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(e.StatusPanel0->text(), "行:3列:1");
        QTextCursor at(e.FMemo->document());
        // In "one\ntwo\n" the second line starts at position 4, so position 6 lies before its "o",
        // which is column 6 - 4 + 1 = 3. The click goes to the place where the caret would be
        // drawn there.
        at.setPosition(6);
        QTest::mouseClick(e.FMemo->viewport(), Qt::LeftButton, {}, e.FMemo->cursorRect(at).center());
        EXPECT_EQ(e.StatusPanel0->text(), "行:2列:3");
        Click(e.btnCancel);
    }});
}

// A format inserted right behind a field's bracket goes inside the bracket, while one inserted
// behind plain text is appended as it stands.
TEST_F(MemoEditor, InsertsFieldsAndFormatsAtTheCaret)
{
    // Replaces the process-wide fields dialog by a fixed answer. The choice carries the bare field
    // name; the brackets are added by the editor.
    RMDesignerEntries().FieldsDialog = [](TRMReport&, TRMFieldChoice& choice) {
        choice.SelectedField = R"(Orders."qty")";
        choice.DBFieldOnly = true;
        return int(platform::mrOk);
    };
    // Number, "1,234.5", two decimals.
    const auto chooseFormat = [](QDialog& d) {
        auto& form = dynamic_cast<TRMDisplayFormatForm&>(d);
        ClickItem(form.lstFolder, "数字");
        ClickItem(form.lstType, "1,234.5");
        form.edtDec->selectAll();
        QTest::keyClicks(form.edtDec, "2");
        Click(form.btnOK);
    };
    TRMMemoView* memo = memos[0];
    memo->Memo()->Add("x");
    // The first script runs while the editor is open, and its two clicks on the format button open
    // the dialogs that take the second and third script.
    Edit(memo, {[&](QDialog& d) {
                    auto& e = Editor(d);
                    QTest::keyClick(e.FMemo, Qt::Key_Insert);
                    EXPECT_EQ(e.FMemo->toPlainText(), R"([Orders."qty"]x)");
                    // The caret stands between "]" and "x" after the field was inserted, so this
                    // format lands inside the brackets. The second, after End, follows the "x".
                    Click(e.btnInsFormat);
                    QTest::keyClick(e.FMemo, Qt::Key_End);
                    Click(e.btnInsFormat);
                    Click(e.btnOK);
                },
                chooseFormat, chooseFormat});
    // Put back before the check, since the entry outlives this test.
    RMDesignerEntries().FieldsDialog = RMShowFieldsForm;
    EXPECT_EQ(Text(*memo), R"([Orders."qty" #N#,##0.##]x #N#,##0.##)");
}

// A colour with a name is written by that name; another one as a dollar sign and eight hex digits,
// so 0x123456 gives $00123456.
TEST_F(MemoEditor, TheFontTagNamesTheColour)
{
    const struct {
        platform::TColor color;
        const char* text;
    } cases[] = {{platform::clRed, "Red"}, {0x123456, "$00123456"}};
    for (const auto& c : cases) {
        TRMMemoView* memo = memos[0];
        memo->Memo()->Clear();
        memo->Memo()->Add("t");
        memo->SetAllowHtmlTag(true);
        // Answers the font dialog. It refers to the current row, which is fine because the dialog
        // opens and closes within this pass.
        user_->font = [&c](platform::TFont& font) {
            font.SetName("黑体");
            font.SetSize(12);
            font.SetCharset(134);
            font.SetColor(c.color);
        };
        Edit(memo, {[](QDialog& d) {
            auto& e = Editor(d);
            e.FMemo->selectAll();
            Click(e.btnFont);
            Click(e.btnOK);
        }});
        EXPECT_EQ(Text(*memo), QStringLiteral("<font face=\"黑体\" size=\"12\" charset=\"134\" color=\"%1\">t</font>")
                                   .arg(QString::fromLatin1(c.text)));
    }
}

// The setting belongs to the editor and not to the memo, is kept even when the editor is
// cancelled, and is read again by a newly built form.
TEST_F(MemoEditor, WordWrapIsKeptAcrossShowingsAndProgramRuns)
{
    bool wrapped = false;
    const auto look = [&wrapped](QDialog& d) {
        auto& e = Editor(d);
        wrapped = e.BtnWordWrap->isChecked();
        EXPECT_EQ(e.FMemo->lineWrapMode(), wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        Click(e.btnCancel);
    };
    // The temporary directory holds no settings yet, so word wrap starts switched on.
    Edit(memos[0], {[](QDialog& d) {
        auto& e = Editor(d);
        EXPECT_TRUE(e.BtnWordWrap->isChecked());
        Click(e.BtnWordWrap);
        Click(e.btnCancel);
    }});
    // Another memo is shown, which proves that the switch was not stored in the first one.
    Edit(memos[1], {look});
    EXPECT_FALSE(wrapped);
    // The next run of the program makes a new editor.
    f.window.reset();
    RMSetCurrentDesigner(nullptr);
    TRMEditorForm next;
    EXPECT_FALSE(next.BtnWordWrap->isChecked());
}

// The text is a kind letter, N, D, T or B, followed by the pattern; no format gives an empty text.
TEST(DisplayFormat, ExecuteComposesTheFormatText)
{
    // A null entry leaves its field alone, while an empty separator clears it. With "1,234.5", one
    // digit and a cleared separator the result is N#,##0.#, so the decimal point steps in for the
    // missing character.
    const struct {
        const char* kind;
        const char* type;
        const char* digits;
        const char* separator;
        const char* custom;
        const char* text;
    } cases[] = {
        {"文本", "[无]", nullptr, nullptr, nullptr, ""},
        {"数字", "1234.5", "2", ",", nullptr, "N##0,##"},
        {"数字", "1234.50", "3", nullptr, nullptr, "NF3"},
        {"数字", "1,234.5", "1", "", nullptr, "N#,##0.#"},
        {"数字", "1,234.50", "2", nullptr, nullptr, "NN2"},
        {"数字", "自定义", nullptr, nullptr, "0.000", "N0.000"},
        {"日期", "98.11.15", nullptr, nullptr, nullptr, "Dyy.mm.dd"},
        {"日期", "1998.11.15", nullptr, nullptr, nullptr, "Dyyyy.mm.dd"},
        {"日期", "1998年11月15日", nullptr, nullptr, nullptr, "Dyyyy'年'mm'月'dd'日'"},
        {"日期", "1998 11 15", nullptr, nullptr, nullptr, "Dyyyy MM dd"},
        {"日期", "1998/11/15", nullptr, nullptr, nullptr, "Dyyyy/mm/dd"},
        {"日期", "星期六 1998 11 15", nullptr, nullptr, nullptr, "Ddddd yyyy MM dd"},
        {"日期", "星期六 1998年11月15日", nullptr, nullptr, nullptr, "Ddddd yyyy'年'M'月'd'日'"},
        {"日期", "自定义", nullptr, nullptr, "dd/mm", "Ddd/mm"},
        {"时间", "02:43:35", nullptr, nullptr, nullptr, "Thh:nn:ss"},
        {"时间", "2:43:35", nullptr, nullptr, nullptr, "Th:nn:ss"},
        {"时间", "02:43", nullptr, nullptr, nullptr, "Thh:nn"},
        {"时间", "2:43", nullptr, nullptr, nullptr, "Th:nn"},
        {"时间", "自定义", nullptr, nullptr, "hh", "Thh"},
        {"布尔", "0;1", nullptr, nullptr, nullptr, "B0;1"},
        {"布尔", "No;Yes", nullptr, nullptr, nullptr, "BNo;Yes"},
        {"布尔", "_;x", nullptr, nullptr, nullptr, "B_;x"},
        {"布尔", "False;True", nullptr, nullptr, nullptr, "BFalse;True"},
        {"布尔", "自定义", nullptr, nullptr, "否;是", "B否;是"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.type);
        // This test has no fixture, so each pass installs a dialog user of its own and puts the
        // previous service back at its end.
        auto user = std::make_unique<TDialogUser>();
        user->scripts.push_back([&c](QDialog& d) {
            auto& form = dynamic_cast<TRMDisplayFormatForm&>(d);
            ClickItem(form.lstFolder, QString::fromUtf8(c.kind));
            ClickItem(form.lstType, QString::fromUtf8(c.type));
            // Decimals can be entered for numbers alone, and the pattern box opens just for the
            // custom type.
            EXPECT_EQ(form.edtDec->isEnabled(), QString::fromUtf8(c.kind) == "数字");
            EXPECT_EQ(form.edtForamt->isEnabled(), c.custom != nullptr);
            if (c.digits) {
                form.edtDec->selectAll();
                QTest::keyClicks(form.edtDec, c.digits);
            }
            if (c.separator) {
                form.edtSpl->selectAll();
                // Typing an empty string would not remove the selected text, so it is deleted
                // first.
                form.edtSpl->del();
                QTest::keyClicks(form.edtSpl, c.separator);
            }
            if (c.custom)
                form.edtForamt->insert(QString::fromUtf8(c.custom));
            Click(form.btnOK);
        });
        auto previous = platform::SetPromptService(std::move(user));
        TRMDisplayFormatForm form;
        // A starting text that no row expects, so the row without a format also proves that
        // Execute overwrites it.
        QString text = "old";
        EXPECT_TRUE(form.Execute(text));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        platform::SetPromptService(std::move(previous));
    }
}

// The first memo supplies what the dialog shows, and the confirmed format goes to both selected
// memos as one undo step.
TEST_F(MemoEditor, TheFormatDialogRefusesTooManyDecimalsAndFormatsEverySelectedMemo)
{
    memos[0]->SetDisplayFormat("N##0.##");
    memos[0]->Selected = memos[1]->Selected = true;
    f.window->SelNum = 2;
    user_->scripts.push_back([this](QDialog& d) {
        auto& form = dynamic_cast<TRMDisplayFormatForm&>(d);
        // The folder is found from the leading N of the first memo's format.
        EXPECT_EQ(form.lstFolder->currentItem()->text(), "数字");
        ClickItem(form.lstType, "1,234.50");
        form.edtDec->selectAll();
        QTest::keyClicks(form.edtDec, "300");
        // 300 decimals are refused: one message box appears and the dialog stays open, so the same
        // script can correct the number and confirm again.
        Click(form.btnOK);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(user_->boxes.size(), 1);
        form.edtDec->selectAll();
        QTest::keyClicks(form.edtDec, "3");
        form.edtSpl->selectAll();
        form.edtSpl->del();
        Click(form.btnOK);
    });
    TRMDisplayFormatForm form;
    EXPECT_EQ(form.ShowEditor(memos[0]), platform::mrOk);
    for (TRMMemoView* memo : memos) {
        EXPECT_EQ(memo->FormatFlag().FormatIndex1, 1);
        EXPECT_EQ(memo->FormatFlag().FormatIndex2, 3);
        EXPECT_EQ(memo->FormatFlag().FormatPercent, 3);
        // The separator was cleared before confirming, and a point is stored in its place.
        EXPECT_EQ(memo->FormatFlag().FormatdelimiterChar, QLatin1Char('.'));
    }
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_TRUE(f.window->Modified());
}

} // namespace
