/*
 * Checks the designer's folder and file-name helpers, the saving and restoring of tool window
 * places, the script editor and the page's scroll box. The helper tests run tables of input and
 * expected result. The placement tests share a fixture that turns the settings store to a
 * temporary folder, so a restore reads what the same test has just written. The editor and the
 * scroll box get simulated key presses, and the tests compare text, caret, selection and scroll
 * position afterwards.
 */
#include "platform/runtime/ini_files.h"
#include "platform/widgets/forms.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/designer/helpers/designer_helpers.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexersql.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;

TEST(DesignerHelpers, ForceDirectoriesMakesTheMissingFolders)
{
    QTemporaryDir dir;
    // Opening the file for writing creates it on disk, so "file/x" asks for a folder beneath a
    // plain file and has to fail. The same file shows at the end that an existing name which is no
    // folder does not count as one.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const struct {
        QString path;
        bool result;
    } cases[] = {
        {"", false},
        {"/", true},
        {dir.path(), true},
        {dir.filePath("a/b/c/"), true},
        {dir.filePath("file/x"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RMForceDirectories(c.path), c.result) << c.path.toStdString();
    EXPECT_TRUE(RMDirectoryExists(dir.filePath("a/b/c")));
    EXPECT_FALSE(RMDirectoryExists(dir.filePath("file")));
}

// Folders go from the front, one at a time, until the name fits; the
// width here is the number of characters.
TEST(DesignerHelpers, ShortenFileNameCutsFoldersFromTheFront)
{
    const auto characters = [](const QString& text) { return int(text.size()); };
    const QString name = "/Reports/2019/Monthly/sales.rls";
    // The full name has 31 characters. At 30 "Reports" gives way to "...", leaving 27; 26 is too
    // little for that, so "2019" goes too, leaving 22. The form "/.../sales.rls" needs 14, so at
    // 13 the leading slash is dropped, and at 12 the dots go as well. The bare file name is never
    // cut, even at width 3.
    const struct {
        int width;
        QString shown;
    } cases[] = {
        {31, "/Reports/2019/Monthly/sales.rls"}, {30, "/.../2019/Monthly/sales.rls"},
        {26, "/.../Monthly/sales.rls"},          {21, "/.../sales.rls"},
        {13, ".../sales.rls"},                   {12, "sales.rls"},
        {3, "sales.rls"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RMShortenFileName(name, characters, c.width), c.shown) << c.width;
    // Without a leading slash the same rule holds: ".../a.rls" would need 9 characters, so only
    // the name is left.
    EXPECT_EQ(RMShortenFileName("reports/a.rls", characters, 5), "a.rls");
}

// The settings store of the test, in a folder of its own.
class ToolWindowPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is read before the new one is set, so that TearDown can put it back for
        // the tests that follow in this process.
        previous_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
        owner.SetName("DesignerWin");
        site = new TRMDockSite(&owner);
        site->SetName("Dock971");
        site->SetTopParentWin(&owner);
        form = new platform::TForm(&owner);
        form->SetName("Inspector");
        // The form starts smaller than the minimum of 100 by 40 on purpose, so a restore that
        // refuses the stored place still shows a change of size.
        form->SetBounds(10, 10, 50, 20);
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previous_); }
    void Store(const QString& key, const QString& value)
    {
        // The section is named after the form's class, TForm, and not after the name "Inspector"
        // given in SetUp.
        platform::TRegistryIniFile(RMRegistryBaseKey() + "\\RMReport").WriteString("Form\\RMNew_TForm", key, value);
    }

    QTemporaryDir dir_;
    QByteArray previous_;
    platform::TComponent owner{nullptr};
    TRMDockSite* site = nullptr;
    platform::TForm* form = nullptr;
};

TEST_F(ToolWindowPlacement, WithoutAStoredPlaceTheWindowKeepsItsOwnAtTheMinimumSize)
{
    RMRestoreToolWindowPlacement("\\RMReport", *form);
    EXPECT_EQ(form->Left(), 10);
    EXPECT_EQ(form->Width(), 100);
    EXPECT_EQ(form->Height(), 40);
    EXPECT_TRUE(form->Visible());
}

TEST_F(ToolWindowPlacement, AStoredPlaceIsTakenOnlyOnTheScreen)
{
    // A stored place is taken whole or not at all. The 60 by 10 case is not enlarged at 20, 30:
    // its position is dropped too, and the form stays at 10, 10 with its own size raised to the
    // minimum.
    const struct {
        const char* name;
        int left, top, width, height;
        QRect expected;
    } cases[] = {
        {"on the screen", 20, 30, 200, 150, QRect(20, 30, 200, 150)},
        {"off the screen", 5000, 5000, 200, 150, QRect(10, 10, 100, 40)},
        {"too small", 20, 30, 60, 10, QRect(10, 10, 100, 40)},
    };
    for (const auto& c : cases) {
        // The pass before may have moved the form, so its own place is set again; otherwise a
        // refused place would be compared with the last accepted one.
        form->SetBounds(10, 10, 50, 20);
        Store("Maximized", "0");
        Store("XPosition", QString::number(c.left));
        Store("YPosition", QString::number(c.top));
        Store("Width", QString::number(c.width));
        Store("Height", QString::number(c.height));
        RMRestoreToolWindowPlacement("\\RMReport", *form);
        EXPECT_EQ(QRect(form->Left(), form->Top(), form->Width(), form->Height()), c.expected) << c.name;
    }
}

TEST_F(ToolWindowPlacement, ADockedWindowDocksAgainAndOpensItsSite)
{
    form->SetBounds(0, 0, 180, 300);
    ASSERT_TRUE(RMManualDock(form, site));
    form->SetVisible(true);
    RMSaveToolWindowPlacement("\\RMReport", *form);
    // Undocking after the save shrinks the site to width 0, so the docking and the width checked
    // below can only come from the restore.
    ASSERT_TRUE(site->DoUnDock(nullptr, form));
    EXPECT_EQ(site->Width(), 0);
    RMRestoreToolWindowPlacement("\\RMReport", *form);
    EXPECT_EQ(RMHostDockSite(form), site);
    EXPECT_GT(site->Width(), 0);
}

// A character outside the basic plane (two UTF-16 units) is one character
// to every key: nothing ever splits it, and the places the editor reports
// in Text() land before or after it.
TEST(SynEditor, CharactersOutsideTheBasicPlaneStayWhole)
{
    // Places count UTF-16 units: "a" is at 0, the smile at 1 and 2, "b" at 3, the ideograph at 4
    // and 5, "c" at 6, and the end is 7. Backspace from 6 therefore removes two units and leaves
    // the caret at 4.
    const QString text = QString::fromUtf8("a😀b𠀀c");
    const struct {
        const char* name;
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString left;
        int caret;
    } cases[] = {
        {"Delete before the smile", 1, Qt::Key_Delete, Qt::NoModifier, QString::fromUtf8("ab𠀀c"), 1},
        {"Backspace after the smile", 3, Qt::Key_Backspace, Qt::NoModifier, QString::fromUtf8("ab𠀀c"), 1},
        {"Backspace after the ideograph", 6, Qt::Key_Backspace, Qt::NoModifier, QString::fromUtf8("a😀bc"), 4},
        {"Delete at the end", 7, Qt::Key_Delete, Qt::NoModifier, text, 7},
        {"Right over the smile", 1, Qt::Key_Right, Qt::NoModifier, text, 3},
        {"Left over the ideograph", 6, Qt::Key_Left, Qt::NoModifier, text, 4},
    };
    for (const auto& c : cases) {
        TRMSynEditor editor;
        editor.SetText(text);
        editor.SetSelStart(c.from);
        // The start is checked before the key is sent, so a caret placed wrongly is not taken for
        // a fault of the key.
        ASSERT_EQ(editor.SelStart(), c.from) << c.name;
        QTest::keyClick(editor.viewport(), c.key, c.modifiers);
        EXPECT_EQ(editor.Text(), c.left) << c.name;
        EXPECT_EQ(editor.SelStart(), c.caret) << c.name;
    }
    // Shift+Right twice from after "b" takes the ideograph and "c"; cut
    // puts exactly those on the clipboard.
    TRMSynEditor editor;
    editor.SetText(text);
    editor.SetSelStart(4);
    // One Shift+Right from 4 selects both units of the ideograph and stops at 6, so "c" stays in
    // the text after the cut.
    QTest::keyClick(editor.viewport(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor.selectedText(), QString::fromUtf8("𠀀"));
    editor.cut();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("𠀀"));
    EXPECT_EQ(editor.Text(), QString::fromUtf8("a😀bc"));
    // Typing in place of a selection goes on after what was typed.
    editor.SetSelStart(3);
    // Nothing is selected at 3, so this inserts before "b". The ideograph is two units and "x"
    // one, which puts the caret at 3 + 3 = 6.
    editor.SetSelText(QString::fromUtf8("𠀀x"));
    EXPECT_EQ(editor.Text(), QString::fromUtf8("a😀𠀀xbc"));
    EXPECT_EQ(editor.SelStart(), 6);
}

// After lines of Chinese (three bytes a character to the editor) the caret
// set by a place in Text() stands on that character.
TEST(SynEditor, TheCaretLandsOnItsCharacterAfterChineseLines)
{
    TRMSynEditor editor;
    const QString text = QString::fromUtf8("// 报表脚本\n// 合计：金额\nbegin 𠀀 结束 end;\n");
    editor.SetText(text);
    // The place is 26 in UTF-16 units but 46 in UTF-8 bytes, because the Chinese characters before
    // it take three bytes each and the ideograph four. Mixing up the two counts would put the
    // caret on an earlier character.
    const int at = int(text.indexOf(QString::fromUtf8("结束")));
    editor.SetSelStart(at);
    EXPECT_EQ(editor.SelStart(), at);
    // Lines count from 0, so this is the third line.
    EXPECT_EQ(editor.CaretLine(), 2);
    editor.SetSelText(QString::fromUtf8("小计"));
    EXPECT_EQ(editor.text(2), QString::fromUtf8("begin 𠀀 小计结束 end;\n"));
}

// Pascal and SQL have a colouring; asking for another language keeps the
// one there is; the reserved-word and comment colours go into the
// colouring there is.
TEST(SynEditor, ColouringsAndTheirColours)
{
    TRMSynEditor editor;
    ASSERT_NE(qobject_cast<QsciLexerPascal*>(editor.lexer()), nullptr);
    editor.SetHighLighter(rmhlSql);
    ASSERT_NE(qobject_cast<QsciLexerSQL*>(editor.lexer()), nullptr);
    editor.SetHighLighter(rmhlPython);
    ASSERT_NE(qobject_cast<QsciLexerSQL*>(editor.lexer()), nullptr);
    editor.SetCommentForeColor(Qt::red);
    editor.SetReservedForeColor(Qt::magenta);
    EXPECT_EQ(editor.lexer()->color(QsciLexerSQL::CommentLine), QColor(Qt::red));
    EXPECT_EQ(editor.lexer()->color(QsciLexerSQL::Keyword), QColor(Qt::magenta));
    editor.SetHighLighter(rmhlPascal);
    EXPECT_NE(editor.lexer()->color(QsciLexerPascal::Keyword), QColor(Qt::magenta)) << "a new colouring's own";
    // With no colouring set, the colour setter has to do nothing: it must neither fail nor create
    // one.
    editor.setLexer(nullptr);
    editor.SetCommentForeColor(Qt::red);
    EXPECT_EQ(editor.lexer(), nullptr);
}

// The page's scroll box: Tab and the arrows reach its key handlers, never
// scroll and never take the focus away; every scroll is reported.
TEST(NewScrollBox, KeepsTabAndTheArrowsAndReportsScrolling)
{
    QWidget window;
    auto* box = new TRMNewScrollBox(&window);
    auto* next = new QLineEdit(&window);
    auto* page = new QWidget;
    // The page is larger than the box in both directions, so the arrows would have something to
    // scroll; with a small page the zero positions below would prove nothing.
    page->setFixedSize(2000, 2000);
    box->setWidget(page);
    box->setGeometry(0, 0, 300, 200);
    next->setGeometry(0, 210, 100, 20);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QStringList keys;
    int scrolls = 0;
    // Both handlers write to one list, which shows their order: FOnkeyDown runs before OnKeyDown
    // for each key.
    box->FOnkeyDown = [&keys](QKeyEvent* event) { keys << QKeySequence(event->key()).toString(); };
    box->OnKeyDown = [&keys](QKeyEvent*) { keys << "then"; };
    box->OnScroll = [&scrolls] { ++scrolls; };
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Tab})
        QTest::keyClick(box, key);
    EXPECT_EQ(keys, QStringList({"Right", "then", "Down", "then", "Tab", "then"}));
    EXPECT_EQ(box->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(box->hasFocus());
    box->verticalScrollBar()->setValue(100);
    // The counter has been running since before the keys, so a total of 1 also shows that none of
    // them reported a scroll.
    EXPECT_EQ(scrolls, 1);
}

} // namespace
