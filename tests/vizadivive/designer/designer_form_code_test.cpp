// The designer window's code page completion and its user-text language menu,
// driven as a user does: typing in the code window, picking in the menus.
#include "designer_window_fixture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "test_support.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_settings.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"
#include "private_config_home.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Answers every question with OK and notes its text.
class NotingPrompts : public platform::TPromptService {
public:
    // Since every message ends up in asked, the number of its entries is the number of messages
    // the designer raised, which the language tests count.
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        asked << msg;
        return platform::mrOk;
    }
    // False is the answer of a cancelled dialog, so no test can block on a file selection.
    bool ExecuteFileDialog(platform::TOpenDialog&) override { return false; }
    QStringList asked;
};

// Opens a designer on a copied report page, with the prompt service and settings store replaced.
// SetUp leaves the form closed, so a test can change the script language, the stored language or
// the scanned languages before calling Open().
class DesignerFormCodeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { designertest::StartDesignerWindowModules(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The language choice goes to the user's settings store: a private one here.
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        auto owned = std::make_unique<NotingPrompts>();
        // Ownership moves to the prompt service on the next line. This plain pointer stays usable
        // for reading the notes until TearDown puts the previous service back.
        prompts = owned.get();
        previousPrompts = platform::SetPromptService(std::move(owned));
        report = designertest::LoadPageCopy(dir.filePath(QStringLiteral("page.fr3")), dir);
        ASSERT_TRUE(report);
    }

    void TearDown() override
    {
        // The form was built on a raw pointer to the report, so it has to go first. The prompt
        // service is changed back last, so a message raised while closing still reaches the noting
        // one.
        form.reset();
        report.reset();
        platform::SetPromptService(std::move(previousPrompts));
    }

    TfrxDesignerForm& Open()
    {
        // The new form is built before the assignment destroys an old one. A test that needs the
        // old form gone first resets it itself.
        form = designertest::ShowDesignerForm(report.get());
        return *form;
    }

    // The code page opened by its tab, the script emptied, the text typed.
    TfrxSyntaxMemo* TypeInCode(const QString& text)
    {
        form->Tabs()->setCurrentIndex(0);
        TfrxSyntaxMemo* code = form->CodeWindow();
        // Emptying the script first puts the typed text on the first line, where the tests look
        // for it. Real key events are sent so that the editor's own key handling takes part.
        code->SetLinesText(QString());
        code->setFocus();
        QTest::keyClicks(code, text);
        return code;
    }

    // The open completion list as "text/kind" rows.
    static QStringList Rows(QListWidget* list)
    {
        QStringList rows;
        // The name and signature are kept under Qt::UserRole and the kind number under the next
        // role, so a property row reads "Size: Integer/1".
        for (int i = 0; i < list->count(); ++i)
            rows << QStringLiteral("%1/%2")
                        .arg(list->item(i)->data(Qt::UserRole).toString())
                        .arg(list->item(i)->data(Qt::UserRole + 1).toInt());
        return rows;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the form,
    // the report and the private settings that use it.
    QTemporaryDir dir;
    testsupport::TPrivateConfigHome configHome;
    NotingPrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<TfrxDesignerForm> form;
};

TEST_F(DesignerFormCodeTest, CtrlSpaceListsTheMembersTheTypedNameLeadsTo)
{
    // Kinds: 0 variable, 1 property, 2 procedure, 3 function.
    struct Row {
        const char* language;
        const char* typed;
        QStringList present;
        QStringList absent;
    };
    // Entries in present must be listed and those in absent must not; an empty present demands an
    // empty list. In the first row the dot in 'a.b' is quoted text, so the path is Memo1, then
    // Font: Size is offered, but the memo's own Text is not. The last row has no path and lists
    // the report's objects as variables.
    const std::vector<Row> rows = {
        {"PascalScript", "s := 'a.b' + Memo1.Font.", {"Size: Integer/1", "Create: Constructor/3"}, {"Text: String/1"}},
        {"PascalScript",
         "Memo1.",
         {"Text: String/1", "Lines: TWideStrings/1", "CalcWidth: Extended/3", "CalcHeight: Extended/3",
          "SetBounds(ALeft, ATop, AWidth, AHeight: Extended)/2", "TagStr: String/1"},
         {"Overflow: Boolean/1"}},
        // The quoted argument and its "." are passed over; the function's
        // result type names the class.
        {"C++Script",
         "x = Report.FindObject(\"Memo.1\").",
         {"FindObject(s: String): TfrxComponent/3", "Parent: TfrxComponent/1", "Clear/2"},
         {"Text: String/1"}},
        // An apostrophe inside double quotes opens no quote; letter case
        // of the object's name does not matter.
        {"JScript",
         "s = \"it's \" + memo1.Lines.",
         {"Add(const S: string): Integer/3", "Count: Integer/1", "Clear/2", "Objects(p0: Integer): TObject/1"},
         {"Size: Integer/1"}},
        {"BasicScript", "Engine.", {"NewPage/2", "FreeSpace: Extended/3", "AddAnchor(const Text: String)/2"}, {}},
        {"BasicScript", "MasterData1.", {"Overflow: Boolean/1"}, {"Text: String/1"}},
        // Basic indexes with parentheses, which are passed over like brackets.
        {"BasicScript",
         "x = Memo1.Lines(0).",
         {"Count: Integer/1", "Insert(Index: Integer; const S: string)/2"},
         {"CalcWidth: Extended/3"}},
        {"PascalScript", "Nothing.", {}, {"Text: String/1"}},
        {"PascalScript", "Memo1.Nothing.", {}, {"Text: String/1"}},
        {"PascalScript",
         "",
         {"Memo1 : TfrxMemoView/0", "MasterData1 : TfrxMasterData/0", "Page1 : TfrxReportPage/0"},
         {}},
    };
    report->SetScriptLanguage(QStringLiteral("PascalScript"));
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.language) + " " + row.typed);
        // The language changes while the form stays open, so completion has to follow the report's
        // current language and not the one it was opened with.
        report->SetScriptLanguage(QString::fromLatin1(row.language));
        TfrxSyntaxMemo* code = TypeInCode(QString::fromUtf8(row.typed));
        QTest::keyClick(code, Qt::Key_Space, Qt::ControlModifier);
        QListWidget* list = code->CompletionList();
        // A name that leads nowhere, such as "Nothing.", still opens a list. It is empty, not
        // null, which the check for rows without expected entries relies on.
        ASSERT_NE(list, nullptr);
        const QStringList shown = Rows(list);
        for (const QString& entry : row.present)
            EXPECT_TRUE(shown.contains(entry)) << entry.toStdString() << " in " << shown.join(u'|').toStdString();
        for (const QString& entry : row.absent)
            EXPECT_FALSE(shown.contains(entry)) << entry.toStdString();
        if (row.present.isEmpty()) {
            EXPECT_EQ(shown, QStringList());
        }
        QStringList sorted = shown;
        sorted.sort(Qt::CaseInsensitive);
        EXPECT_EQ(shown, sorted);
        // removeDuplicates() returns how many entries it dropped, so 0 means that each entry is
        // listed once. It works on a copy because it changes the list it is called on.
        EXPECT_EQ(QStringList(shown).removeDuplicates(), 0);
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_EQ(code->CompletionList(), nullptr);
        EXPECT_EQ(code->Text().Strings(0).trimmed(), QString::fromUtf8(row.typed).trimmed())
            << "Escape inserts nothing";
    }
}

TEST_F(DesignerFormCodeTest, TypingInTheListPicksAnEntryThatEnterOrADoubleClickInserts)
{
    struct Row {
        const char* typed;
        const char* search;
        bool doubleClick;
        const char* line;
        int caretColumn;
    };
    // Columns count from 1, so after the 15 characters of "Memo1.Font.Size" the caret is at 16.
    // "Memo1.Lines.Insert(" has 19 characters, which puts the caret at 20, before the closing
    // parenthesis. CalcWidth is a function too, but takes no parameters and gets no parentheses.
    const Row rows[] = {
        {"Memo1.Font.", "siz", false, "Memo1.Font.Size", 16},
        // A call gets its parentheses, the caret between them.
        {"Memo1.Lines.", "ins", false, "Memo1.Lines.Insert()", 20},
        {"  Outline.", "levelu", true, "  Outline.LevelUp", 18},
        {"Memo1.", "calcw", true, "Memo1.CalcWidth", 16},
    };
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        TfrxSyntaxMemo* code = TypeInCode(QString::fromLatin1(row.typed));
        QTest::keyClick(code, Qt::Key_Space, Qt::ControlModifier);
        QListWidget* list = code->CompletionList();
        ASSERT_NE(list, nullptr);
        // The keys go to the list, not the editor. It selects the entry that starts with them in
        // any letter case, so "siz" reaches Size.
        QTest::keyClicks(list, QString::fromLatin1(row.search));
        if (row.doubleClick && list->currentItem() != nullptr) {
            // visualItemRect() answers in viewport coordinates, so the mouse events have to be
            // sent to the viewport and not to the list itself.
            const QPoint at = list->visualItemRect(list->currentItem()).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else if (list->currentItem() != nullptr) {
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // With no entry selected the list is closed anyway, so the row fails on the text
            // comparison and does not leave an open list behind for the next one.
            QTest::keyClick(list, Qt::Key_Escape);
        }
        EXPECT_EQ(code->CompletionList(), nullptr);
        EXPECT_EQ(code->Text().Strings(0).trimmed(), QString::fromLatin1(row.line).trimmed());
        // Trimming hides the leading spaces of the Outline row, but the caret column still counts
        // them: 2 + 15 characters give 18. The line number also counts from 1, unlike the index in
        // Strings(0).
        EXPECT_EQ(code->GetPos(), QPoint(row.caretColumn, 1));
        EXPECT_TRUE(form->Modified());
    }
}

// Adds a folder with three language files and makes the resources list them. The resource texts
// are shared by the whole process, so whatever a test loads must be undone afterwards.
class DesignerFormLanguageTest : public DesignerFormCodeTest {
protected:
    void SetUp() override
    {
        DesignerFormCodeTest::SetUp();
        programDir = dir.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(programDir));
        // File names in any letter case; the menu names them alike.
        Write("german.frc",
              "<?xml version=\"1.1\" encoding=\"utf-8\"?><Resources CodePage=\"1252\">"
              "<StrRes Name=\"2387\" Text=\"&#38;#65;nsicht\"/><StrRes Name=\"2475\" Text=\"Sprache\"/>"
              "<StrRes Name=\"2300\" Text=\"Skript &#246;ffnen\"/></Resources>");
        Write("French.frc",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><Resources CodePage=\"1252\">"
              "<StrRes Name=\"2387\" Text=\"Affichage\"/></Resources>");
        // The content stops inside an attribute, so it cannot be parsed. The menu still lists it,
        // since the list comes from the file names and the content matters only on loading.
        Write("Broken.frc", "<?xml version=\"1.0\"?><Resources CodePage=\"1252\"><StrRes Name=\"2387\" Text=\"Kaputt");
        // These are the keys the files above replace. Their texts have to be read before any
        // language is loaded, or the translated ones would be kept as the originals.
        for (const char* key : {"2387", "2475", "2300"})
            savedTexts.emplace_back(QString::fromLatin1(key), frxResources().Get(QString::fromLatin1(key)));
        frxResources().ScanLanguages(programDir);
    }
    void TearDown() override
    {
        // The base class closes the form first, so no open window is using the texts while they
        // are put back. The final scan drops the temporary folder from the language list.
        DesignerFormCodeTest::TearDown();
        RestoreTexts();
        frxResources().ScanLanguages();
    }
    void RestoreTexts()
    {
        for (const auto& [key, text] : savedTexts)
            frxResources().Add(key, text);
    }
    // Returns void because ASSERT_TRUE can only be used in such functions. The file is flushed and
    // closed when it goes out of scope, before the folder is scanned.
    void Write(const char* name, const char* content)
    {
        QFile file(QDir(programDir).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList Items() const
    {
        QStringList items;
        // A leading "*" marks the checked item, so one list comparison covers the names, their
        // order and the current choice.
        for (QAction* a : form->LanguageMenu()->actions())
            items << (a->isChecked() ? QStringLiteral("*") : QString()) + a->text();
        return items;
    }
    // Opens the View menu from the menu bar, its language sub-menu, and
    // clicks the item.
    void Pick(const QString& language)
    {
        // Looked up by object name because the title changes with the language.
        auto* view = form->findChild<QMenu*>(QStringLiteral("ViewMenu"));
        QMenu* languages = form->LanguageMenu();
        form->menuBar()->setActiveAction(view->menuAction());
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
        view->setActiveAction(languages->menuAction());
        // Making the action active only highlights it; the Right key opens the sub-menu as it
        // would for a user. Each popup is awaited before the next step, since a click needs a menu
        // that is on screen.
        QTest::keyClick(view, Qt::Key_Right);
        ASSERT_TRUE(QTest::qWaitFor([languages] { return languages->isVisible(); }));
        QAction* item = nullptr;
        for (QAction* a : languages->actions())
            if (a->text() == language)
                item = a;
        ASSERT_NE(item, nullptr);
        // actionGeometry() is relative to the menu, so its centre can be used directly as the
        // click position.
        QTest::mouseClick(languages, Qt::LeftButton, {}, languages->actionGeometry(item).center());
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
    }

    QString programDir;
    std::vector<std::pair<QString, QString>> savedTexts;
};

TEST_F(DesignerFormLanguageTest, TheStoredLanguageIsLoadedOnlyWhenItsFileIsBesideTheProgram)
{
    // The first saved key is 2387, the title of the View menu, so this is the title expected
    // whenever no language gets loaded.
    const QString builtIn = savedTexts.front().second;
    // "GERMAN" finds German in spite of its case. "Klingon" has no file and is passed over
    // silently, while Broken has one that fails to load and raises one message.
    // "../program/French" would lead to a real file if joined to the folder, but it is not one of
    // the listed names, so nothing is loaded.
    const struct {
        const char* stored;
        QStringList items;
        QString viewTitle;
        int errors;
    } cases[] = {
        {"French", {"Broken", "*French", "German"}, "Affichage", 0},
        {"GERMAN", {"Broken", "French", "*German"}, "Ansicht", 0},
        {"Broken", {"Broken", "French", "German"}, builtIn, 1},
        {"Klingon", {"Broken", "French", "German"}, builtIn, 0},
        {"../program/French", {"Broken", "French", "German"}, builtIn, 0},
        {"", {"Broken", "French", "German"}, builtIn, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Has to come before Open(), because the stored language is applied while the form is
        // being opened.
        frxWriteDesignerLanguage(QString::fromLatin1(c.stored));
        prompts->asked.clear();
        Open();
        ASSERT_NE(form->LanguageMenu(), nullptr);
        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("ViewMenu"))->title(), c.viewTitle);
        // None of the files has a text for 2388, so this title has to stay as it was even when a
        // language is loaded.
        EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("ToolbarsMI"))->title(),
                  frxResources().Get(QStringLiteral("2388")));
        EXPECT_EQ(form->LanguageMenu()->title(), frxResources().Get(QStringLiteral("2475")));
        EXPECT_EQ(prompts->asked.size(), c.errors);
        form.reset();
        // Loading a language overwrites the shared texts, so without this the "Affichage" of the
        // first case would still be there in those that expect the built-in title.
        RestoreTexts();
    }
}

TEST_F(DesignerFormLanguageTest, PickingALanguageAppliesItsTextsAndStoresItsName)
{
    frxWriteDesignerLanguage(QStringLiteral("French"));
    Open();
    EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("ViewMenu"))->title(), QStringLiteral("Affichage"));
    Pick(QStringLiteral("German"));
    EXPECT_EQ(Items(), (QStringList{"Broken", "French", "*German"}));
    EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("ViewMenu"))->title(), QStringLiteral("Ansicht"));
    EXPECT_EQ(form->LanguageMenu()->title(), QStringLiteral("Sprache"));
    EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("OpenScriptB"))->toolTip(),
              QStringLiteral("Skript \u00f6ffnen"));
    EXPECT_EQ(frxReadDesignerLanguage(), QStringLiteral("German"));
    EXPECT_TRUE(prompts->asked.isEmpty());

    // A file that does not read leaves the choice as it was and says why.
    Pick(QStringLiteral("Broken"));
    ASSERT_EQ(prompts->asked.size(), 1);
    EXPECT_EQ(Items(), (QStringList{"Broken", "French", "*German"}));
    EXPECT_EQ(frxReadDesignerLanguage(), QStringLiteral("German"));

    // A language whose file went away since the menu was built.
    QFile::remove(QDir(programDir).filePath(QStringLiteral("French.frc")));
    Pick(QStringLiteral("French"));
    // The notes are not cleared between picks, so this is the message about Broken plus the new
    // one. French can still be clicked because the menu keeps the items it was built with.
    ASSERT_EQ(prompts->asked.size(), 2);
    EXPECT_TRUE(prompts->asked.last().contains(QStringLiteral("French.frc"))) << prompts->asked.last().toStdString();
    EXPECT_EQ(Items(), (QStringList{"Broken", "French", "*German"}));
    EXPECT_EQ(frxReadDesignerLanguage(), QStringLiteral("German"));
}

TEST_F(DesignerFormCodeTest, NoLanguagesInstalledMeansNoLanguageMenu)
{
    QTemporaryDir empty;
    // The scan must precede Open(), since the form decides while it is built whether there is a
    // language menu at all.
    frxResources().ScanLanguages(empty.path());
    Open();
    EXPECT_EQ(form->LanguageMenu(), nullptr);
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("LanguageMI")), nullptr);
    // The scanned list outlives this test, so the default scan is repeated here; the base
    // fixture's TearDown does not do it.
    frxResources().ScanLanguages();
}

} // namespace
