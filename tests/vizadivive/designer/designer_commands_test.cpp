/*
 * Drives a report designer window the way a user does, with keys, mouse clicks, menu items and tab
 * drags, and checks what the commands leave in the report, the selection, the undo steps and the
 * window. The fixture opens windows on copies of a template file and keeps reports and windows in
 * two parallel vectors. A fake prompt service answers message boxes and cancels file dialogs, so
 * that no command waits for a person. Steps for a modal dialog have to be queued before the
 * command that opens it, because the command returns once the dialog is closed. Tests with tables
 * call TearDown and SetUp themselves to give a row a new window, so both must bear being run
 * repeatedly within one test.
 */
#include "designer_window_fixture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "vizadivive/designer/workspace/clipboard.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_docking.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/inspector/report_property_editors.h"
#include "vizadivive/designer/dialogs/report_wizard.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/designer/trees/report_tree.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/engine/dialog_controls.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/search_dialog.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <typeinfo>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Answers message boxes in order and keeps their texts.
class FakePrompts : public platform::TPromptService {
public:
    // Takes the answer at the front of the queue, so a test lists its answers in the order the
    // boxes appear. Once the queue is empty the reply is OK, which lets plain notices such as "not
    // found" pass without preparation.
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        asked << msg;
        return answers.isEmpty() ? int(platform::mrOk) : answers.takeFirst();
    }
    // The file dialog is cancelled.
    bool ExecuteFileDialog(platform::TOpenDialog&) override
    {
        // Counting the call is what lets a test tell "the command asked for a file" from "the
        // command did nothing", since the cancelled dialog leaves no other trace.
        ++fileDialogs;
        return false;
    }
    // The texts of the boxes in the order shown. Tests compare them literally, and clear the list
    // between steps when an earlier box would get in the way.
    QStringList asked;
    int fileDialogs = 0;
    // Replies still to be given, as modal result codes. A box nobody expected would use up the
    // reply meant for the next one, so a wrong order shows up as a wrong outcome.
    QList<int> answers;
};

// Serialises the report to bytes, so that two states can be compared as a whole. Undo tests rely
// on this: equal bytes mean that whatever the report saves came back, including the order of
// objects, without comparing properties one by one.
QByteArray Saved(TfrxComponent& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

// Runs steps on the next modal dialog once it is open.
void OnModal(std::function<void(QWidget&)> steps)
{
    // A zero timer fires only when an event loop runs next, and for a command that opens a modal
    // dialog that is the dialog's own loop. Call this just before the command: if called after it,
    // the command would already be blocking. If no dialog opens, the timer fires in some later
    // event processing and the check below reports the missing window.
    QTimer::singleShot(0, [steps] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        steps(*modal);
    });
}

// A missing child is reported as a failure with its name, but the null pointer is still returned,
// so callers that use the result at once depend on the name being right.
template <typename T>
T* Child(QWidget& w, const char* name)
{
    T* child = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Check boxes and radio buttons react only to clicks on their indicator and label, which may cover
// just the left part of a wide widget. They are therefore clicked 8 pixels from the left edge at
// half height, while other buttons are clicked in the middle.
void ClickButton(QWidget& w, const char* name)
{
    QWidget* b = Child<QWidget>(w, name);
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr || qobject_cast<QCheckBox*>(b) != nullptr;
    QTest::mouseClick(b, Qt::LeftButton, {}, radio ? QPoint(8, b->height() / 2) : b->rect().center());
}

// Compares addresses and does not dereference the object, so it can also be asked about a pointer
// whose object may have been deleted.
bool Holds(const std::vector<TfrxComponent*>& list, const TfrxComponent* c)
{
    return std::find(list.begin(), list.end(), c) != list.end();
}

// The page menu's items between the editor's separator and the clipboard
// items: those the component editor of the selection put in.
QStringList EditorItems(const QMenu& popup)
{
    // Walks the actions in menu order: texts are taken after SepMI12 is passed, and the walk stops
    // at SepMI8. Visibility isn't looked at, so a hidden item between the two would be listed as
    // well.
    QStringList texts;
    bool inside = false;
    for (QAction* a : popup.actions()) {
        if (a->objectName() == QLatin1String("SepMI8"))
            break;
        if (inside && !a->isSeparator())
            texts << a->text();
        if (a->objectName() == QLatin1String("SepMI12"))
            inside = true;
    }
    return texts;
}

// What is wrong with the window after a command, empty when nothing is: it is
// up, has the code tab and one tab a page, shows a page of its report or the
// code, lists exactly the shown page's objects and selects nothing the report
// no longer holds. Nothing freed is looked at: pointers are only compared.
QStringList Faults(TfrxDesignerForm& form, TfrxReport& report)
{
    // The faults are gathered as texts instead of being asserted here, so the caller can add which
    // command, tab and selection led to them, and one broken rule does not hide the next.
    QStringList faults;
    if (!form.isVisible())
        faults << QStringLiteral("the window closed");
    if (form.Tabs()->count() != report.PagesCount() + 1)
        faults << QStringLiteral("%1 tabs for %2 pages").arg(form.Tabs()->count()).arg(report.PagesCount());
    // Taken fresh from the report at the moment of the check. It is the list of living objects
    // against which the selection is compared further down.
    const std::vector<TfrxComponent*> all = report.AllObjects();
    TfrxComponent* page = form.Page();
    if (page != nullptr && page->Parent() != &report)
        faults << QStringLiteral("shows a page the report does not hold");
    if (page != nullptr) {
        // The list holds the report and the page after the page's objects.
        std::vector<TfrxComponent*> listed = form.Objects();
        std::vector<TfrxComponent*> onPage = page->AllObjects();
        onPage.push_back(&report);
        onPage.push_back(page);
        // Both lists are sorted by address because only membership matters here, not order.
        // Comparing the sorted vectors still notices duplicates: an object listed twice makes the
        // lengths differ.
        std::sort(listed.begin(), listed.end());
        std::sort(onPage.begin(), onPage.end());
        if (listed != onPage)
            faults << QStringLiteral("lists %1 objects, the page holds %2").arg(listed.size()).arg(onPage.size());
    }
    // The report itself may be selected, in the report tree for instance, so it is let through
    // before the lookup among its objects.
    for (TfrxComponent* c : form.SelectedObjects())
        if (c != &report && !Holds(all, c))
            faults << QStringLiteral("selects an object the report no longer holds");
    return faults;
}

// Holds the windows under test and the helpers that act on them. The helpers with an index address
// a window by the order of opening, 0 being the first, while the tree helpers work on window 0.
// Several tests start a new window per row by calling TearDown and then SetUp in their own body;
// the framework's calls then wrap the first and the last round.
class DesignerCommands : public ::testing::Test {
public:
    // The modules are started once for the whole suite, not per test. What a test registers or
    // replaces globally beyond that outlives the test unless it is undone there.
    static void SetUpTestSuite()
    {
        designertest::StartDesignerWindowModules();
    }
    static void TearDownTestSuite()
    {
        frxEngineShutdown();
        frxModelShutdown();
    }

    // Puts the shared state in a known condition: an empty prompt queue, and an empty clipboard.
    // The clipboard belongs to the application and not to the window, so content copied by an
    // earlier test would otherwise still be there and change whether pasting is possible.
    void SetUp() override
    {
        auto owned = std::make_unique<FakePrompts>();
        // The raw pointer is kept because ownership goes to the prompt service on the next line,
        // while the tests still have to set answers and read the texts. It is usable until
        // TearDown puts the former service back.
        prompts = owned.get();
        previousPrompts = platform::SetPromptService(std::move(owned));
        QGuiApplication::clipboard()->clear();
    }
    // The order matters. The windows work on reports they were given as plain pointers, so they go
    // first, then the reports, and the former prompt service comes back last so that a box shown
    // during closing would still meet the fake.
    void TearDown() override
    {
        forms.clear();
        reports.clear();
        platform::SetPromptService(std::move(previousPrompts));
    }

    // A designer window on a fresh copy of the page template, or of the named one.
    TfrxDesignerForm& Open(const char* fixture = "page.fr3")
    {
        // The number of reports already open goes into the file name, so two windows of one test
        // work on different files, page0.fr3 and page1.fr3, and a save in one does not touch the
        // other's.
        const QString path = dir.filePath(QStringLiteral("page%1.fr3").arg(reports.size()));
        auto report = designertest::LoadPageCopy(path, dir, fixture);
        EXPECT_TRUE(report);
        // The window gets a plain pointer. Moving the unique_ptr into the vector below leaves the
        // report at its address, so the window's pointer stays good, and the returned reference
        // survives later calls for the same reason.
        auto form = designertest::ShowDesignerForm(report.get());
        // Keyboard focus and window shortcuts depend on the active window, so tests that send keys
        // straight after opening need this.
        QApplication::setActiveWindow(form.get());
        reports.push_back(std::move(report));
        forms.push_back(std::move(form));
        return *forms.back();
    }
    TfrxReport& Report(int i = 0) { return *reports[size_t(i)]; }
    TfrxDesignerForm& Form(int i = 0) { return *forms[size_t(i)]; }
    TfrxComponent* Find(const char* name, int i = 0) { return Report(i).FindObject(QString::fromLatin1(name)); }
    // The name must belong to an existing memo, as the result of the cast is used directly. The
    // text is trimmed so that a line break stored at its end does not matter to the comparison.
    QString Text(const char* memo, int i = 0)
    {
        return dynamic_cast<TfrxCustomMemoView*>(Find(memo, i))->Text().trimmed();
    }
    // Writes the selection straight into the window's own list and then announces the change.
    // Without the announcement the list would be new, but the toolbars and the enabled states of
    // the actions would still describe the former selection.
    void Select(std::vector<TfrxComponent*> objects, int i = 0)
    {
        Form(i).SelectedObjects() = std::move(objects);
        Form(i).SelectionChanged(nullptr);
    }
    // Goes through the window's action, as a menu or toolbar would, and not straight to the
    // command code. Modal dialogs opened by the command are finished before this returns.
    void Run(const char* action, int i = 0) { Form(i).Action(QString::fromLatin1(action))->trigger(); }
    // Tab 0 is the code and tab n shows page n - 1 of the report. With the standard template,
    // whose pages are the data page and Page1, index 1 is the data page and index 2 is Page1.
    void ShowTab(int index, int i = 0)
    {
        QTabBar* tabs = Form(i).Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    QTreeWidget* Tree(int i = 0) { return Form(i).ReportTree()->findChild<QTreeWidget*>(QStringLiteral("Tree")); }
    // Clicks the report tree's node of the object (the report's is "Report")
    // with the keys held; false when the tree shows no such node.
    bool TreeClick(const QString& name, Qt::KeyboardModifiers mods = {})
    {
        // The search goes down through all levels of the tree and takes the first exact match. The
        // click needs a position inside the viewport, which is why the node is scrolled into view
        // before its rectangle is asked for.
        QTreeWidget* tree = Tree();
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return false;
        tree->scrollToItem(found.front());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, tree->visualItemRect(found.front()).center());
        return true;
    }
    // Shows the tab of the named page, or the code tab for an empty name;
    // false when the report holds no such page.
    bool ShowPageTab(const QString& page)
    {
        if (page.isEmpty()) {
            ShowTab(0);
            return Form().Page() == nullptr;
        }
        // Looks the page up by name since its index changes when commands add, delete or move
        // pages. The tab is one further than the page, as the code tab comes first. The final
        // comparison makes the result false when the click did not really open the page.
        for (int i = 0; i < Report().PagesCount(); ++i)
            if (Report().Pages(i)->Name() == page) {
                ShowTab(i + 1);
                return Form().Page() == Report().Pages(i);
            }
        return false;
    }
    // Selects in the report tree as a user does: the first node clicked, the
    // others Ctrl+clicked, "+Down" pressing Shift+Down there. False when a
    // node is gone.
    bool SelectInTree(const QStringList& nodes)
    {
        // An empty list returns true without touching the tree, so the selection stays as showing
        // the tab left it.
        for (const QString& node : nodes) {
            if (node == QLatin1String("+Down")) {
                // The key goes to the tree's current node, which is the one clicked last, so
                // "+Down" extends the selection from there. It makes sense only after a name.
                Tree()->setFocus();
                QTest::keyClick(Tree(), Qt::Key_Down, Qt::ShiftModifier);
            } else if (!TreeClick(node, &node == &nodes.front() ? Qt::NoModifier : Qt::ControlModifier)) {
                return false;
            }
        }
        return true;
    }
    // Creates the page directly in the report, so the window hasn't heard of it until ReloadPages.
    // Index 2 is the new page in the standard template: the data page is 0 and Page1 is 1. The
    // window shows it afterwards.
    void AddDialogPage()
    {
        auto* dialog = new TfrxDialogPage(&Report());
        dialog->SetName(QStringLiteral("DialogPage1"));
        Form().ReloadPages(2);
    }
    // Opens the search dialog of the action and fills it as a user would.
    void SearchFor(const char* action, const QString& text, const QString& replacement = QString())
    {
        // The cast relies on the action opening the search dialog and nothing else. The
        // replacement is typed only if its panel is visible, so the helper serves both searching
        // and replacing. Clicking OkB ends the dialog, which lets the Run below return with the
        // search done.
        OnModal([text, replacement](QWidget& d) {
            auto& dialog = static_cast<TfrxSearchDialog&>(d);
            dialog.TextE->setText(text);
            if (dialog.ReplacePanel->isVisible())
                dialog.ReplaceE->setText(replacement);
            QTest::mouseClick(dialog.OkB, Qt::LeftButton);
        });
        Run(action);
    }

    // Template copies and whatever the designers save go here, and the directory is removed
    // together with the fixture.
    QTemporaryDir dir;
    FakePrompts* prompts = nullptr;
    // The service that was active before SetUp, held so that TearDown can hand it back.
    std::unique_ptr<platform::TPromptService> previousPrompts;
    // Declared before the windows on purpose: members are destroyed in reverse order, so the
    // windows would still go before their reports if TearDown had not emptied the vectors.
    std::vector<std::unique_ptr<TfrxReport>> reports;
    std::vector<std::unique_ptr<TfrxDesignerForm>> forms;
};

// Several keys here differ only in a modifier, and some mean different things on the code page, a
// report page and a dialog page. The table checks that a combination triggers its own command and
// that a near miss, such as Ctrl+Shift+Delete against Shift+Delete, triggers none.
TEST_F(DesignerCommands, KeysRunOneCommandWithExactModifiers)
{
    // One key press in a new window. The preparation may be null when the window as opened will
    // do, and the check runs right after the key.
    struct Case {
        const char* what;
        std::function<void(DesignerCommands&)> prepare;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::function<void(DesignerCommands&)> expect;
    };
    // A move of Memo1 on the report page, undone.
    const auto UndoAMove = [](DesignerCommands& t) {
        TfrxComponent* memo = t.Find("Memo1");
        memo->SetLeft(memo->Left() + 8);
        // Marking the report modified is what records the step for undo; changing Left alone would
        // leave nothing for the UndoCmd below to take back.
        t.Form().SetModified(true);
        t.Run("UndoCmd");
        // Makes sure that there is one step to redo before the key is pressed, since the check
        // afterwards only looks for zero and would otherwise pass with nothing done.
        ASSERT_EQ(t.Form().UndoBuffer()->RedoCount(), 1);
    };
    const auto RedoneMove = [](DesignerCommands& t) { EXPECT_EQ(t.Form().UndoBuffer()->RedoCount(), 0); };
    const Case cases[] = {
        {"Ctrl+Insert copies the selection", [](DesignerCommands& t) { t.Select({t.Find("Memo1")}); }, Qt::Key_Insert,
         Qt::ControlModifier,
         [](DesignerCommands&) { EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(frxClipboardMarker())); }},
        {"Shift+Delete cuts", [](DesignerCommands& t) { t.Select({t.Find("Memo1")}); }, Qt::Key_Delete,
         Qt::ShiftModifier,
         [](DesignerCommands& t) {
             EXPECT_EQ(t.Find("Memo1"), nullptr);
             // The text of Memo1 has to be on the clipboard: the cut must copy before it deletes.
             EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Title")));
         }},
        {"Ctrl+Shift+Delete is not a cut", [](DesignerCommands& t) { t.Select({t.Find("Memo1")}); }, Qt::Key_Delete,
         Qt::ShiftModifier | Qt::ControlModifier,
         [](DesignerCommands&) { EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()); }},
        {"Shift+Insert pastes",
         [](DesignerCommands& t) {
             t.Select({t.Find("Memo1")});
             t.Run("CopyCmd");
         },
         Qt::Key_Insert, Qt::ShiftModifier,
         [](DesignerCommands& t) { EXPECT_EQ(t.Form().SelectedObjects().front()->Name(), QStringLiteral("Memo5")); }},
        {"Ctrl+E opens the code page", nullptr, Qt::Key_E, Qt::ControlModifier,
         [](DesignerCommands& t) { EXPECT_EQ(t.Form().Page(), nullptr); }},
        {"F5 on the code page toggles a breakpoint", [](DesignerCommands& t) { t.ShowTab(0); }, Qt::Key_F5,
         Qt::NoModifier, [](DesignerCommands& t) { EXPECT_TRUE(t.Form().CodeWindow()->IsBreakPoint(1)); }},
        {"Shift+F5 on the code page does nothing", [](DesignerCommands& t) { t.ShowTab(0); }, Qt::Key_F5,
         Qt::ShiftModifier, [](DesignerCommands& t) { EXPECT_FALSE(t.Form().CodeWindow()->IsBreakPoint(1)); }},
        {"Ctrl+Y on the code page deletes the caret's line",
         [](DesignerCommands& t) {
             t.ShowTab(0);
             platform::TStringList code;
             // The caret of freshly set lines is on the first one, so "first" is deleted and
             // "second" remains. Reading the text back gives a line end after the last line too,
             // hence "second" with a line break in the check.
             code.SetText(QStringLiteral("first\r\nsecond"));
             t.Form().CodeWindow()->SetLines(code);
         },
         Qt::Key_Y, Qt::ControlModifier,
         [](DesignerCommands& t) { EXPECT_EQ(t.Form().CodeWindow()->Lines()->Text(), QStringLiteral("second\r\n")); }},
        {"Ctrl+Y on a dialog page redoes",
         [](DesignerCommands& t) {
             // Two steps are recorded, one with the page added and one with it moved. Undo then
             // takes back the move and still leaves a dialog page open; with a single step it
             // would take the page itself away and the key would be tried on the wrong kind of
             // page.
             t.AddDialogPage();
             t.Form().SetModified(true);
             t.Form().Page()->SetLeft(10);
             t.Form().SetModified(true);
             t.Run("UndoCmd");
             ASSERT_NE(dynamic_cast<TfrxDialogPage*>(t.Form().Page()), nullptr);
             EXPECT_EQ(t.Form().UndoBuffer()->RedoCount(), 1);
         },
         Qt::Key_Y, Qt::ControlModifier, [](DesignerCommands& t) { EXPECT_EQ(t.Form().UndoBuffer()->RedoCount(), 0); }},
        {"Ctrl+Y on a report page redoes", UndoAMove, Qt::Key_Y, Qt::ControlModifier, RedoneMove},
        {"Ctrl+Shift+Z on a report page redoes", UndoAMove, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier,
         RedoneMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window per row keeps a paste, a deletion or a clipboard text of one key from
        // deciding the result of the next.
        TearDown();
        SetUp();
        TfrxDesignerForm& form = Open();
        if (c.prepare)
            c.prepare(*this);
        // A null page means that the code tab is open, so the key goes to the code editor there
        // and to the page surface otherwise.
        QWidget* target = form.Page() == nullptr ? static_cast<QWidget*>(form.CodeWindow()) : form.Workspace();
        target->setFocus();
        QTest::keyClick(target, c.key, c.mods);
        c.expect(*this);
    }
}

// The inspector floats as a window of its own, so the key is pressed where the main window is
// neither active nor focused. It still has to reach the main window's command and hide the
// inspector.
TEST_F(DesignerCommands, F11FromTheInspectorTogglesIt)
{
    TfrxDesignerForm& form = Open();
    QDockWidget* inspector = form.ToolWindow(QStringLiteral("frxObjectInspector"));
    auto* edit = new QLineEdit;
    form.SetToolWindowContent(QStringLiteral("frxObjectInspector"), edit);
    inspector->show();
    inspector->setFloating(true);
    QApplication::setActiveWindow(inspector);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F11);
    EXPECT_FALSE(inspector->isVisible());
}

// Ctrl+V is known to both the code editor and the window's PasteCmd. The text must arrive once, so
// exactly one of them may act on the key. Plain text also has to count as something to paste here,
// unlike on a report page.
TEST_F(DesignerCommands, APasteOnTheCodePagePastesOnce)
{
    TfrxDesignerForm& form = Open();
    ShowTab(0);
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    form.CodeWindow()->setFocus();
    QTest::keyClick(form.CodeWindow(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.CodeWindow()->Lines()->Text().count(QStringLiteral("xyz")), 1);
    EXPECT_TRUE(form.Action(QStringLiteral("PasteCmd"))->isEnabled());
}

// Undo and redo are judged by the saved bytes of the whole report, so a restored object with one
// property lost would be noticed. The redo action must be enabled after the undo and disabled once
// the last step has been redone.
TEST_F(DesignerCommands, UndoAndRedoGoThroughTheSnapshots)
{
    TfrxDesignerForm& form = Open();
    const QByteArray original = Saved(Report());
    Select({Find("Memo3")});
    Run("DeleteCmd");
    const QByteArray deleted = Saved(Report());
    // Without this check the undo comparison could pass simply because the deletion had done
    // nothing.
    ASSERT_NE(deleted, original);
    EXPECT_TRUE(form.Action(QStringLiteral("UndoCmd"))->isEnabled());
    Run("UndoCmd");
    EXPECT_EQ(Saved(Report()), original);
    EXPECT_TRUE(form.Action(QStringLiteral("RedoCmd"))->isEnabled());
    // The page is looked up by name after the undo and not compared with an earlier pointer,
    // because the window must show the page the report holds now.
    EXPECT_EQ(form.Page(), Find("Page1"));
    Run("RedoCmd");
    EXPECT_EQ(Saved(Report()), deleted);
    EXPECT_FALSE(form.Action(QStringLiteral("RedoCmd"))->isEnabled());

    // Undo after a save: the report is not marked, yet it can be saved again.
    Run("SaveCmd");
    EXPECT_FALSE(form.Modified());
    Run("UndoCmd");
    EXPECT_FALSE(form.Modified());
    EXPECT_TRUE(form.Action(QStringLiteral("SaveCmd"))->isEnabled());
}

// The two windows share nothing but the clipboard, so the copied object has to travel as text. The
// selection and commands with index 1 go to the second window, the others to the first.
TEST_F(DesignerCommands, CopyInOneDesignerPasteInAnother)
{
    Open();
    TfrxDesignerForm& second = Open();
    Select({Find("Memo1")});
    Run("CopyCmd");
    Select({Find("MasterData1", 1)}, 1);
    Run("PasteCmd", 1);
    ASSERT_EQ(second.SelectedObjects().size(), 1u);
    auto* pasted = dynamic_cast<TfrxMemoView*>(second.SelectedObjects().front());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Text().trimmed(), QStringLiteral("Title"));
    // The pasted object hangs at the mouse; the click that places it is the change.
    EXPECT_TRUE(second.Workspace()->SimulatingMove());
    EXPECT_FALSE(second.Modified());
    // The paste has left the report unmodified; this click drops the object and makes the change
    // count.
    QTest::mouseClick(second.Workspace(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(second.Modified());

    // Text that is not designer content leaves nothing to paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    // The selection is announced again after the clipboard has changed, so the state of PasteCmd
    // is read after an update of the actions.
    Select({Find("Memo1")});
    EXPECT_FALSE(Form().Action(QStringLiteral("PasteCmd"))->isEnabled());
}

// The pasted objects hang at the pointer by their top-left corner: the band
// under the click that places them takes them, and outside every band they
// stay on the page.
TEST_F(DesignerCommands, APasteIsFiledWithTheBandUnderTheClick)
{
    // One drop position, given as a distance below the top of a named band, and the parent
    // expected there. With 60 below the footer's top the click is past the footer, so the page
    // itself becomes the parent.
    struct Row {
        const char* where;
        const char* band;
        double below; // the click's distance below the band's top
        const char* parent;
    };
    const Row rows[] = {
        {"just inside the data band", "MasterData1", 2, "MasterData1"},
        {"just inside the footer", "PageFooter1", 1, "PageFooter1"},
        {"below the last band", "PageFooter1", 60, "Page1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        TearDown();
        SetUp();
        TfrxDesignerForm& form = Open();
        Select({Find("Memo1")});
        Run("CopyCmd");
        Select({Find("Page1")});
        const QByteArray beforePaste = Saved(Report());
        const size_t objectsBefore = form.Objects().size();
        Run("PasteCmd");
        ASSERT_TRUE(form.Workspace()->SimulatingMove());
        TfrxComponent* pasted = form.SelectedObjects().front();
        // Object positions are in report units and the mouse works in pixels, so both coordinates
        // of the click are multiplied by the zoom factor and rounded.
        const double s = form.Workspace()->Scale();
        const double top = Find(row.band)->Top() + row.below;
        const QPoint click(qRound(300 * s), qRound(top * s));
        // The pasted object follows the pointer with no button held, so a move without buttons is
        // sent first. It brings the object to the click position before the press that drops it.
        QMouseEvent move(QEvent::MouseMove, QPointF(click), form.Workspace()->mapToGlobal(QPointF(click)),
                         Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(form.Workspace(), &move);
        QTest::mouseClick(form.Workspace(), Qt::LeftButton, {}, click);
        ASSERT_FALSE(form.Workspace()->SimulatingMove());
        EXPECT_EQ(pasted->Parent()->Name(), QLatin1String(row.parent));
        // The drop may be snapped to the grid, so the position is allowed to differ from the click
        // by up to one vertical grid step.
        EXPECT_NEAR(pasted->AbsTop(), top, form.Workspace()->GridY());
        // The step after the paste undoes to the placed objects, and one
        // more step takes the whole paste back.
        const QByteArray placed = Saved(Report());
        Select({Find("Memo3")});
        Run("DeleteCmd");
        // Two steps are expected: the first Ctrl+Z brings Memo3 back, the second removes the
        // paste. If hanging the object at the mouse and dropping it were recorded separately, the
        // second undo would stop at a half-finished paste and the bytes would differ from those
        // taken before it.
        QTest::keyClick(form.Workspace(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Saved(Report()), placed);
        QTest::keyClick(form.Workspace(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Saved(Report()), beforePaste);
        EXPECT_EQ(form.Objects().size(), objectsBefore);
    }
}

// What "all" means depends on the selection: a band gives its objects, an object gives those of
// its band including itself, and the page gives its bands. The lists are compared with their
// order. Selecting by type on the page crosses the bands and finds all four memos.
TEST_F(DesignerCommands, SelectAllTakesTheBandsObjects)
{
    TfrxDesignerForm& form = Open();
    const struct {
        const char* selected;
        std::vector<const char*> result;
    } cases[] = {
        {"MasterData1", {"Memo2", "Memo3"}},
        {"Memo2", {"Memo2", "Memo3"}},
        {"Page1", {"ReportTitle1", "MasterData1", "PageFooter1"}},
    };
    for (const auto& c : cases) {
        Select({Find(c.selected)});
        Run("SelectAllCmd");
        std::vector<TfrxComponent*> expected;
        for (const char* name : c.result)
            expected.push_back(Find(name));
        EXPECT_EQ(form.SelectedObjects(), expected) << c.selected;
    }
    Select({Find("Memo2")});
    form.findChild<QAction*>(QStringLiteral("SelectAllOfTypeOnPageMI"))->trigger();
    EXPECT_EQ(form.SelectedObjects().size(), 4u);
}

// Searching goes through the texts of the memos without regard to bands. Replacing "e" by "E"
// turns "Title" into "TitlE" and "[Page#]" into "[PagE#]", while "Data" has no match and stays.
TEST_F(DesignerCommands, FindAndReplaceWalkTheTextObjects)
{
    TfrxDesignerForm& form = Open();
    // Replace with the answer All: every further match without a question.
    prompts->answers = {platform::mrAll};
    SearchFor("ReplaceCmd", QStringLiteral("e"), QStringLiteral("E"));
    EXPECT_EQ(Text("Memo1"), QStringLiteral("TitlE"));
    EXPECT_EQ(Text("Memo4"), QStringLiteral("[PagE#]"));
    EXPECT_EQ(Text("Memo3"), QStringLiteral("Data"));
    // The list holds exactly one question: after the answer All, the match in Memo4 is replaced
    // without asking again. The message is compared literally, so the program's Chinese texts must
    // be loaded.
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("替换此处的“e”吗？")});
    EXPECT_TRUE(form.Modified());

    prompts->asked.clear();
    SearchFor("FindCmd", QStringLiteral("Dat"));
    EXPECT_EQ(form.SelectedObjects(), std::vector<TfrxComponent*>{Find("Memo3")});
    EXPECT_TRUE(form.Action(QStringLiteral("FindNextCmd"))->isEnabled());
    // Memo3 holds the only match, so going on from it has to end in the message and not start
    // again with the same object.
    Run("FindNextCmd");
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("找不到文本“Dat”")});

    prompts->asked.clear();
    SearchFor("FindCmd", QStringLiteral("zzz"));
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("找不到文本“zzz”")});
}

// Replace All on the code page ends whatever the replacement holds, and
// replaces what was found, also in the spaces a line ends with.
TEST_F(DesignerCommands, ReplaceAllOnTheCodePageEndsAndReplacesWhatItFound)
{
    // The rows pair text and search so that the replacement contains what is searched for. Work
    // goes on behind the inserted text: "a" and two blanks, with blank replaced by "x ", gives "ax
    // x ", one replacement for each original blank and none for the inserted ones. Likewise "a."
    // with two blanks turns into "a.." with two blanks and is not matched again. The row with "B"
    // shows that the search ignores case.
    const struct {
        const char* code;
        const char* find;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"begin\r\n  // end here\r\nend.", "end", "endend", "begin\r\n  // endend here\r\nendend.\r\n"},
        {"a  \r\nb", " ", "x ", "ax x \r\nb\r\n"},
        {"a  \r\nb", " ", "", "a\r\nb\r\n"},
        {"a b  ", " ", "  ", "a  b    \r\n"},
        {"ab", "B", "bb", "abb\r\n"},
        {"a.  ", ". ", ".. ", "a..  \r\n"},
    };
    TfrxDesignerForm& form = Open();
    ShowTab(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + std::string(" / ") + c.find + " / " + c.replacement);
        platform::TStringList code;
        code.SetText(QString::fromUtf8(c.code));
        form.CodeWindow()->SetLines(code);
        // One All is queued per row, because the first match asks and the remaining ones do not.
        prompts->answers = {platform::mrAll};
        OnModal([&c](QWidget& d) {
            auto& dialog = static_cast<TfrxSearchDialog&>(d);
            dialog.TextE->setText(QString::fromUtf8(c.find));
            dialog.ReplaceE->setText(QString::fromUtf8(c.replacement));
            // The caret may stand anywhere after the previous row, so the search is told to start
            // at the top.
            dialog.TopCB->setChecked(true);
            QTest::mouseClick(dialog.OkB, Qt::LeftButton);
        });
        Run("ReplaceCmd");
        EXPECT_EQ(form.CodeWindow()->Lines()->Text(), QString::fromUtf8(c.result));
    }
}

// The code page's search sees only what the text holds: the blanks the
// editor fills in for a caret standing past a line's end are neither found
// nor written over, wherever the user left the caret, and a walk with Find
// Next ends in "not found".
TEST_F(DesignerCommands, CodePageSearchFindsOnlyTheBlanksTheTextHolds)
{
    // How the text gets into the editor. It matters because setting lines, pasting and typing
    // leave different blanks behind: the same "a", two blanks, "b" ends with filled-in blanks
    // after "b" when pasted, and with none when loaded.
    enum Source { Loaded, Pasted, Typed };
    // Where the caret stands when the search starts. AfterPaste leaves it as the text source left
    // it, and AfterWalk lets the replacement start from the last place Find Next reached.
    enum Caret { CtrlHome, AfterPaste, PastLineEnd, AfterWalk };
    const struct {
        const char* what;
        Source source;
        const char* text;
        Caret caret;
        bool fromTop;
        std::vector<QPoint> found;
        const char* replaced;
    } cases[] = {
        {"loaded, Ctrl+Home", Loaded, "a  \nb", CtrlHome, false, {{2, 1}, {3, 1}}, "ax x \r\nb\r\n"},
        {"pasted, Ctrl+Home", Pasted, "a  \nb", CtrlHome, false, {{2, 1}, {3, 1}}, "ax x \r\nb  \r\n"},
        {"pasted, from the top", Pasted, "a  \nb", AfterPaste, true, {{2, 1}, {3, 1}}, "ax x \r\nb  \r\n"},
        {"pasted, from the caret the paste left", Pasted, "a  \nb", AfterPaste, false, {}, "a  \r\nb  \r\n"},
        {"clicked past the first line's end", Loaded, "a  \nb c d e", PastLineEnd, false, {{2, 2}, {4, 2}, {6, 2}},
         "a  \r\nbx cx dx e\r\n"},
        {"clicked past the first line's end, from the top", Loaded, "a  \nb c d e", PastLineEnd, true,
         {{2, 1}, {3, 1}, {2, 2}, {4, 2}, {6, 2}}, "ax x \r\nbx cx dx e\r\n"},
        {"Replace All from where Find Next left the caret", Loaded, "a  \nb", AfterWalk, false, {{2, 1}, {3, 1}},
         "a x \r\nb\r\n"},
        {"typed: Enter leaves no blanks before it", Typed, "a  \nb", CtrlHome, false, {}, "a\r\nb  \r\n"},
        {"typed braces", Typed, "{ ae  e }  ", CtrlHome, false, {{2, 1}, {5, 1}, {6, 1}, {8, 1}, {10, 1}, {11, 1}},
         // the blanks typing filled in past the end stay there, untouched
         "{x aex x ex }x x " "                            " "\r\n"},
    };
    TfrxDesignerForm& form = Open();
    ShowTab(0);
    TfrxSyntaxMemo* code = form.CodeWindow();
    // Searches for one blank. The replacement "x " contains a blank itself, so a replace that
    // looked again at its own output would find no end.
    const auto search = [this](const char* action, bool fromTop) {
        OnModal([fromTop](QWidget& d) {
            auto& dialog = static_cast<TfrxSearchDialog&>(d);
            dialog.TextE->setText(QStringLiteral(" "));
            dialog.ReplaceE->setText(QStringLiteral("x "));
            dialog.TopCB->setChecked(fromTop);
            QTest::mouseClick(dialog.OkB, Qt::LeftButton);
        });
        Run(action);
    };
    const QStringList notFound{QStringLiteral("找不到文本“ ”")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the text and caret of the row from scratch. It is run before the search and once
        // more before the replacement, so both start under the same conditions.
        const auto prepare = [&] {
            const QString text = QString::fromUtf8(c.text);
            if (c.source == Loaded) {
                platform::TStringList lines;
                lines.SetText(text);
                code->SetLines(lines);
            } else {
                code->SetLines(platform::TStringList());
                code->setFocus();
                if (c.source == Pasted) {
                    QGuiApplication::clipboard()->setText(text);
                    QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
                } else {
                    const QStringList typed = text.split(u'\n');
                    for (const QString& part : typed) {
                        // The first part is recognised by its address, because two parts could
                        // have the same text. Return is pressed between parts, so a text of two
                        // lines gets one line break.
                        if (&part != &typed.front())
                            QTest::keyClick(code, Qt::Key_Return);
                        QTest::keyClicks(code, part);
                    }
                }
            }
            if (c.caret == CtrlHome)
                QTest::keyClick(code, Qt::Key_Home, Qt::ControlModifier);
            if (c.caret == PastLineEnd) {
                QTest::mouseClick(code->viewport(), Qt::LeftButton, {},
                                  QPoint(code->GutterWidth() + 10 * code->CellSize().width() + 1,
                                         code->CellSize().height() / 2));
                EXPECT_EQ(code->GetPos(), QPoint(11, 1));
            }
        };
        prepare();
        prompts->asked.clear();
        search("FindCmd", c.fromTop);
        std::vector<QPoint> walk;
        // A walk ends when the "not found" box appears. The limit of 20 is above the longest
        // expected walk of six, so a search that goes round in circles fails the comparison
        // instead of hanging the test.
        for (int i = 0; i < 20 && prompts->asked.isEmpty(); ++i) {
            walk.push_back(code->GetPos());
            // The caret is at the start of the match and the selection ends one column further on,
            // so exactly the blank is selected.
            EXPECT_EQ(code->SelEnd(), code->GetPos() + QPoint(1, 0)) << "one blank selected";
            Run("FindNextCmd");
        }
        EXPECT_EQ(walk, c.found);
        EXPECT_EQ(prompts->asked, notFound);

        // In the AfterWalk row the caret left by the walk is the thing being tested, so the text
        // and caret must not be set again.
        if (c.caret != AfterWalk)
            prepare();
        prompts->asked.clear();
        prompts->answers = {platform::mrAll};
        search("ReplaceCmd", c.fromTop);
        EXPECT_EQ(code->Lines()->Text(), QString::fromUtf8(c.replaced));
        Run("FindNextCmd");
        // Only the last message is compared: where something was replaced, the list already begins
        // with the question about replacing.
        EXPECT_EQ(prompts->asked.mid(prompts->asked.size() - 1), notFound);
    }
}

// The template has a data page and one design page, and then deleting is not allowed. After adding
// a second design page it is. The dialog page is the fourth, so deleting it returns the count to 3
// and takes the tab order item out of the menu, since a report page is open again.
TEST_F(DesignerCommands, PagesAreAddedAndDeletedWithinTheRules)
{
    TfrxDesignerForm& form = Open();
    EXPECT_FALSE(form.Action(QStringLiteral("DeletePageCmd"))->isEnabled()) << "data page and one design page";
    Run("NewPageCmd");
    EXPECT_EQ(Report().PagesCount(), 3);
    EXPECT_EQ(form.Page(), Report().Pages(2));
    EXPECT_EQ(form.Page()->Name(), QStringLiteral("Page2"));
    EXPECT_TRUE(form.Action(QStringLiteral("DeletePageCmd"))->isEnabled());
    Run("NewDialogCmd");
    auto* dialog = dynamic_cast<TfrxDialogPage*>(form.Page());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Width(), 300);
    EXPECT_TRUE(form.findChild<QAction*>(QStringLiteral("TabOrderMI"))->isVisible());
    Run("DeletePageCmd");
    EXPECT_EQ(Report().PagesCount(), 3);
    EXPECT_FALSE(form.findChild<QAction*>(QStringLiteral("TabOrderMI"))->isVisible());
}

TEST_F(DesignerCommands, AlignmentToolbarAndDrawingOrder)
{
    TfrxDesignerForm& form = Open();
    TfrxComponent* memo2 = Find("Memo2");
    TfrxComponent* memo3 = Find("Memo3");
    // Gives the two memos different tops; otherwise the alignment would have nothing to do and the
    // check would prove nothing.
    memo3->SetTop(11);
    Select({memo2, memo3});
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("AlignTopsB")), Qt::LeftButton);
    EXPECT_NEAR(memo3->Top(), memo2->Top(), 1e-6);
    EXPECT_TRUE(form.Modified());
    Select({memo2});
    form.findChild<QAction*>(QStringLiteral("BringtoFrontMI"))->trigger();
    // The last object of a band is the one drawn on top, so bringing to front means moving to the
    // end of the list. The objects are looked up by name again after the command, and not taken
    // from the pointers above.
    EXPECT_EQ(Find("MasterData1")->Objects().back(), Find("Memo2"));
    EXPECT_EQ(form.SelectedObjects(), std::vector<TfrxComponent*>{Find("Page1")});
}

// The formatting toolbars show the one selected object, and nothing for
// several.
TEST_F(DesignerCommands, FormattingControlsShowTheOneSelectedObject)
{
    TfrxDesignerForm& form = Open();
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(Find("Memo2"));
    ASSERT_NE(memo, nullptr);
    // The memo gets values that stand out from one another: two of three styles, right and middle
    // alignment, two of four frame sides. A button wired to the wrong property would then show the
    // wrong state.
    memo->Font()->SetName(QStringLiteral("Courier New"));
    memo->Font()->SetSize(14);
    memo->Font()->SetStyle(platform::fsBold | platform::fsUnderline);
    memo->SetHAlign(TfrxHAlign::haRight);
    memo->SetVAlign(TfrxVAlign::vaCenter);
    memo->Frame()->SetTyp(ftTop | ftLeft);
    memo->Frame()->SetWidth(2);
    const auto pressed = [&](const char* name) {
        return form.findChild<QAbstractButton*>(QString::fromLatin1(name))->isChecked();
    };
    const auto box = [&](const char* name) { return form.findChild<QComboBox*>(QString::fromLatin1(name)); };
    const struct {
        const char* button;
        bool down;
    } buttons[] = {
        {"BoldB", true},           {"ItalicB", false},          {"UnderlineB", true},
        {"TextAlignLeftB", false}, {"TextAlignCenterB", false}, {"TextAlignRightB", true},
        {"TextAlignBlockB", false}, {"TextAlignTopB", false},   {"TextAlignMiddleB", true},
        {"TextAlignBottomB", false}, {"FrameTopB", true},       {"FrameBottomB", false},
        {"FrameLeftB", true},      {"FrameRightB", false},
    };
    Select({memo});
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        EXPECT_EQ(pressed(b.button), b.down);
    }
    EXPECT_EQ(box("FontNameCB")->currentText(), QStringLiteral("Courier New"));
    EXPECT_EQ(box("FontSizeCB")->currentText(), QStringLiteral("14"));
    EXPECT_EQ(box("FrameWidthCB")->currentText(), QStringLiteral("2"));
    EXPECT_EQ(box("FrameWidthCB")->count(), 13);
    // Filling the boxes for display must not run the code that applies a user's choice; otherwise
    // merely selecting an object would modify the report.
    EXPECT_FALSE(form.Modified()) << "showing the object changes nothing";

    // Memo3 joins the selection while Memo2 keeps its settings. The buttons have to come up and
    // the boxes go empty even though one of the two objects still has these values.
    Select({memo, Find("Memo3")});
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        EXPECT_FALSE(pressed(b.button));
    }
    for (const char* name : {"FontNameCB", "FontSizeCB", "FrameWidthCB"})
        EXPECT_TRUE(box(name)->currentText().isEmpty()) << name;
    // An emptied box must not be taken as input: the memo still has size 14 after the size box has
    // lost its text.
    EXPECT_EQ(memo->Font()->Size(), 14) << "emptying the boxes writes nothing";
}

// The dialog is used through its real buttons. The choice has to reach both the units in use and
// the user's units, and the text in the status bar has to follow.
TEST_F(DesignerCommands, OptionsChangeTheUnitsShown)
{
    TfrxDesignerForm& form = Open();
    OnModal([](QWidget& d) {
        ClickButton(d, "InchesRB");
        ClickButton(d, "OKB");
    });
    Run("OptionsCmd");
    EXPECT_EQ(form.Units(), TfrxDesignerUnits::duInches);
    EXPECT_EQ(form.UserUnits(), TfrxDesignerUnits::duInches);
    EXPECT_EQ(form.StatusUnitsText(), QStringLiteral("英寸"));
}

TEST_F(DesignerCommands, AboutAndConnectionsOpenTheirWindows)
{
    TfrxDesignerForm& form = Open();
    // Written by the dialog steps and read after the command. The reference stays valid because
    // the command does not return before the dialog has closed.
    QString shown;
    OnModal([&shown](QWidget& d) {
        shown = d.objectName();
        ClickButton(d, "OKB");
    });
    Run("AboutCmd");
    EXPECT_EQ(shown, QStringLiteral("AboutForm"));
    OnModal([&shown](QWidget& d) {
        shown = d.objectName();
        d.close();
    });
    form.findChild<QAction*>(QStringLiteral("ConnectionsMI"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("ConnEditorForm"));
}

// The component editor adds its items to a menu that is used again and again. Preparing it twice
// for the same selection must give the same list, so the former items have to go before new ones
// are added. Choosing one must act on the selected memo and mark the report modified.
TEST_F(DesignerCommands, ThePageMenuTakesTheComponentEditorsItemsAfresh)
{
    frxStandardEditorsStartup();
    TfrxDesignerForm& form = Open();
    QMenu* popup = form.PagePopup();
    Select({Find("Memo1")});
    form.Commands().PreparePagePopup(*popup);
    const QStringList first = EditorItems(*popup);
    const QString wordWrap = frxResources().Get(QStringLiteral("mvWWrap"));
    ASSERT_TRUE(first.contains(wordWrap));
    EXPECT_TRUE(form.findChild<QAction*>(QStringLiteral("EditMI1"))->isEnabled());
    form.Commands().PreparePagePopup(*popup);
    EXPECT_EQ(EditorItems(*popup), first);

    const bool wrapped = dynamic_cast<TfrxMemoView*>(Find("Memo1"))->WordWrap();
    // The item is found by its resource text, since the editor's items are told apart here by text
    // and not by object name.
    for (QAction* a : popup->actions())
        if (a->text() == wordWrap)
            a->trigger();
    EXPECT_NE(dynamic_cast<TfrxMemoView*>(Find("Memo1"))->WordWrap(), wrapped);
    EXPECT_TRUE(form.Modified());
}

// The page menu is shared by the report tree and the workspace. Opened from
// the tree on a band, it holds the band's items; once the band is cut, a
// right click on the empty page must open it for the page, not keep the
// items of the freed band (choosing one ran its editor on freed memory).
TEST_F(DesignerCommands, ThePageMenuOfAWorkspaceClickIsFilledForThatClick)
{
    frxStandardEditorsStartup();
    TfrxDesignerForm& form = Open();
    QMenu* popup = form.PagePopup();
    QAction* addChild = form.findChild<QAction*>(QStringLiteral("AddChildMI"));
    ASSERT_NE(addChild, nullptr);

    QTreeWidget* tree = Tree();
    ASSERT_TRUE(TreeClick(QStringLiteral("PageFooter1")));
    // The node is looked up once more for its rectangle and has to be unique, so that the right
    // click surely lands on the band meant.
    const QList<QTreeWidgetItem*> band =
        tree->findItems(QStringLiteral("PageFooter1"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(band.size(), 1);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(band.front()).center());
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(addChild->isVisible());
    // The list for the band is remembered as text, so it can still be compared after the band and
    // its items are gone.
    const QStringList bandItems = EditorItems(*popup);
    EXPECT_FALSE(bandItems.isEmpty());
    popup->close();

    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(Find("PageFooter1"), nullptr);

    // A spot of the page below every band.
    double bottom = 0;
    for (TfrxComponent* c : form.Page()->AllObjects())
        bottom = std::max(bottom, c->AbsTop() + c->Height());
    TfrxDesignerWorkspace* workspace = form.Workspace();
    const QPoint empty(40, int((bottom + 60) * workspace->Scale()));
    ASSERT_LT(empty.y(), workspace->height());
    QTest::mouseClick(workspace, Qt::RightButton, {}, empty);
    ASSERT_TRUE(popup->isVisible());
    // The right click on the empty place also selects the page, so the menu is built for it:
    // adding a child to a band is no longer offered, and none of the remembered band items remain.
    EXPECT_EQ(form.SelectedObjects(), std::vector<TfrxComponent*>{form.Page()});
    EXPECT_FALSE(addChild->isVisible());
    for (const QString& item : EditorItems(*popup))
        EXPECT_FALSE(bandItems.contains(item)) << item.toStdString();
    popup->close();
}

// The tab order dialog opened from the page menu of a right click on a
// dialog page: a right click selects the control under the mouse, and the
// dialog lists the focusable controls of the place clicked, never nothing
// because an edit box took the click.
TEST_F(DesignerCommands, TheTabOrderDialogOfARightClickListsTheControlsOfThePlaceClicked)
{
    // The dialog page gets a label, an edit box and a group box holding another edit box. The
    // label cannot take the focus, so it is missing from the expected list. Clicking the page or
    // Edit1 lists the page's controls; clicking the group box or Edit2 lists what the box holds.
    TfrxDesignerForm& form = Open();
    AddDialogPage();
    const auto add = [](TfrxDialogControl* control, const char* name, double left, double top) {
        control->SetName(QString::fromLatin1(name));
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    };
    add(new TfrxLabelControl(form.Page()), "Label1", 20, 24);
    add(new TfrxEditControl(form.Page()), "Edit1", 90, 20);
    TfrxDialogControl* box = add(new TfrxGroupBoxControl(form.Page()), "GroupBox1", 20, 60);
    box->SetWidth(200);
    box->SetHeight(90);
    add(new TfrxEditControl(box), "Edit2", 20, 30);
    // The controls were made directly in the report, so the window has to take the page in again
    // before clicks can find them.
    form.ReloadPages(2);
    ASSERT_NE(dynamic_cast<TfrxDialogPage*>(form.Page()), nullptr);

    const QStringList onPage = {"Edit1", "GroupBox1"};
    const struct {
        const char* clicked;
        QStringList listed;
    } cases[] = {
        {nullptr, onPage},
        {"Edit1", onPage},
        {"GroupBox1", {"Edit2"}},
        {"Edit2", {"Edit2"}},
    };
    TfrxDesignerWorkspace* workspace = form.Workspace();
    QAction* tabOrder = form.findChild<QAction*>(QStringLiteral("TabOrderMI"));
    ASSERT_NE(tabOrder, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked ? c.clicked : "an empty spot");
        // An empty spot: the group box covers 20 to 220 across and 60 to 150 down, so 250, 170 is
        // outside it and below the other controls.
        QPointF spot(250, 170);
        if (c.clicked != nullptr) {
            // The click goes 6 units inside the left edge at half height. In the group box that is
            // left of Edit2, which begins 20 units in, so the box itself is hit and not the
            // control in it.
            TfrxComponent* target = Find(c.clicked);
            // Near the left edge: a group box takes the click beside the
            // control it holds.
            spot = QPointF(target->AbsLeft() + 6, target->AbsTop() + target->Height() / 2);
        }
        QTest::mouseClick(workspace, Qt::RightButton, {}, (spot * workspace->Scale()).toPoint());
        QMenu* popup = form.PagePopup();
        ASSERT_TRUE(popup->isVisible());
        ASSERT_TRUE(tabOrder->isVisible());
        QStringList listed;
        OnModal([&listed](QWidget& dialog) {
            auto* list = Child<QListWidget>(dialog, "ControlsLB");
            // The entries are a name, a colon and more text; the part before the colon is the
            // control's name. Cancel leaves the order alone, as the following rows use the same
            // window.
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text().section(QLatin1Char(':'), 0, 0);
            ClickButton(dialog, "CancelB");
        });
        // The item is clicked at its place in the open menu, so the command runs with the
        // selection the right click made. The dialog's steps are queued before, because this click
        // blocks until the dialog closes.
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(tabOrder).center());
        EXPECT_EQ(listed, c.listed);
    }
}

TEST_F(DesignerCommands, ReportCommandsOpenTheirDialogsUnlessRestricted)
{
    // The last column tells whether confirming the dialog marks the report modified. For five of
    // the commands OK does so even with nothing changed; the dialog for new items does not.
    const struct {
        const char* command;
        const char* dialog;
        bool marksModified;
    } cases[] = {
        {"ReportDataCmd", "ReportDataForm", true},   {"ReportOptionsCmd", "ReportEditorForm", true},
        {"VariablesCmd", "VarEditorForm", true},     {"ReportStylesCmd", "StyleEditorForm", true},
        {"PageSettingsCmd", "PageEditorForm", true}, {"NewItemCmd", "NewItemForm", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TearDown();
        SetUp();
        TfrxDesignerForm& form = Open();
        QString shown;
        OnModal([&shown](QWidget& d) {
            shown = d.objectName();
            // The dialogs name their confirming button in two spellings, so both are tried.
            QWidget* ok = d.findChild<QAbstractButton*>(QStringLiteral("OKB"));
            if (ok == nullptr)
                ok = d.findChild<QAbstractButton*>(QStringLiteral("OkB"));
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        Run(c.command);
        EXPECT_EQ(shown, QString::fromLatin1(c.dialog));
        EXPECT_EQ(form.Modified(), c.marksModified);
    }
    // A restriction of the settings component keeps every one of them closed.
    TearDown();
    SetUp();
    // The settings component exists while the window below is opened and used, and its
    // restrictions apply to that window. It is a local object, so they end with the test.
    TfrxDesigner restricted(nullptr);
    restricted.Restrictions = {drDontEditReportData, drDontChangeReportOptions, drDontEditVariables,
                               drDontChangePageOptions, drDontCreateReport};
    TfrxDesignerForm& form = Open();
    for (const auto& c : cases) {
        // Execute returns true for a restricted command too: the command is known and dealt with,
        // it just opens nothing. No dialog steps are queued, so a dialog opened here would have
        // nobody to close it.
        EXPECT_TRUE(form.Commands().Execute(QString::fromLatin1(c.command)));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.command;
    }
    EXPECT_FALSE(form.Modified());
}

TEST_F(DesignerCommands, AReportIsReplacedOnlyAfterASuccessfulSave)
{
    // Adds the wizards that the dialog for new items offers. It is paired with the shutdown at the
    // end, because the registration is global and not tied to the window.
    frxReportWizardsStartup();
    TfrxDesignerForm& form = Open();
    // Without a file name the save asks for one, and the user cancels it.
    Report().SetFileName(QString());
    Select({Find("Memo3")});
    Run("DeleteCmd");
    // Yes answers the question whether to save the change. The save then asks for a file name,
    // which the fake cancels, so the save fails and the new report must not be made.
    prompts->answers = {platform::mrYes};
    OnModal([](QWidget& d) {
        auto* items = Child<QListWidget>(d, "ItemsLV");
        const QList<QListWidgetItem*> empty =
            items->findItems(frxResources().Get(QStringLiteral("wzStdEmpty")), Qt::MatchExactly);
        // The empty report has to be in the list exactly once. It is found by its resource text
        // and not by position, so its place in the list may change.
        ASSERT_EQ(empty.size(), 1);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(empty[0]).center());
        ClickButton(d, "OkB");
    });
    Run("NewItemCmd");
    EXPECT_EQ(prompts->asked.size(), 1);
    // The report is the one being edited, with its unsaved change.
    EXPECT_NE(Find("Memo1"), nullptr);
    // Memo1 is present and Memo3 is still missing, so the report was neither emptied nor loaded
    // anew from its file.
    EXPECT_EQ(Find("Memo3"), nullptr);
    EXPECT_TRUE(form.Modified());
    frxReportWizardsShutdown();
}

TEST_F(DesignerCommands, OnADialogPageKeysGoToTheWorkspaceWhereverTheFocusIs)
{
    // The scroll box holds the workspace: a key the workspace leaves comes
    // back to it as the focused widget.
    for (const char* focused : {"NewB", "ScrollBox"}) {
        SCOPED_TRACE(focused);
        TearDown();
        SetUp();
        TfrxDesignerForm& form = Open();
        AddDialogPage();
        auto* button = new TfrxButtonControl(form.Page());
        button->SetName(QStringLiteral("Button1"));
        form.ReloadPages(2);
        Select({Find("Button1")});
        QWidget* elsewhere = form.findChild<QWidget*>(QString::fromLatin1(focused));
        ASSERT_NE(elsewhere, nullptr);
        elsewhere->setFocus();
        // Confirms that the focus has really moved away from the workspace; otherwise the keys
        // would arrive there directly and the passing on would go untested.
        ASSERT_EQ(QApplication::focusWidget(), elsewhere);
        // Ctrl+Alt+Y is a key the workspace has no use for, and must not go round between it and
        // the scroll box. The Delete that follows has to take effect as usual.
        QTest::keyClick(elsewhere, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(elsewhere, Qt::Key_Delete);
        EXPECT_EQ(Find("Button1"), nullptr);
    }
}

TEST_F(DesignerCommands, APreviewDesignerUndoesOnItsPage)
{
    Open();
    // The ordinary window is closed while its report stays, then a preview designer is opened on
    // the same report. It takes index 0, so the helpers go on working with it.
    forms.clear();
    forms.push_back(designertest::ShowDesignerForm(&Report(), true));
    ASSERT_FALSE(HasFailure());
    Select({Find("Memo3")});
    Run("DeleteCmd");
    ASSERT_EQ(Find("Memo3"), nullptr);
    Run("UndoCmd");
    EXPECT_NE(Find("Memo3"), nullptr);
    // After undo and redo the window has to show the report's own Page1 again, as the report holds
    // it at that moment.
    EXPECT_EQ(Form().Page(), Find("Page1"));
    Run("RedoCmd");
    EXPECT_EQ(Find("Memo3"), nullptr);
    EXPECT_EQ(Form().Page(), Find("Page1"));
}

// A tool window can be hidden and shown again from its menu item. While it is docked, the size of
// its site has to be noted when it hides and given back when it shows, even if the site was
// resized in between: 230 is noted, the site shrinks to 120, and the window returns with 230.
TEST_F(DesignerCommands, AToolWindowHiddenAndShownTakesItsSiteSizeAlong)
{
    const struct {
        const char* item;
        const char* window;
        bool floating;
    } rows[] = {
        {"InspectorTBMI", "frxObjectInspector", false}, // shares its site with the report tree
        {"DataTreeTBMI", "frxDataTreeForm", false},     // alone in its site
        {"ReportTreeTBMI", "frxReportTreeForm", true},  // a floating window has no site to tell
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        TearDown();
        SetUp();
        TfrxDesignerForm& form = Open();
        // A fixed, roomy size, so that the docks can really take the widths set below.
        form.resize(1000, 700);
        QDockWidget* window = form.ToolWindow(QString::fromLatin1(row.window));
        TfrxDockSite* site = frxDockSiteOf(&form, window);
        ASSERT_NE(site, nullptr);
        // The tool window's content lies inside it, not in a window of its own.
        EXPECT_FALSE(window->widget()->isWindow());
        QAction* item = form.findChild<QAction*>(QString::fromLatin1(row.item));
        ASSERT_NE(item, nullptr);
        if (row.floating) {
            window->setFloating(true);
            // Floating and resizing take effect through events, so the queue is worked off before
            // sizes are read.
            QCoreApplication::processEvents();
        }
        site->SetSize(230);
        QCoreApplication::processEvents();
        const int saved = site->SavedSize;
        ASSERT_TRUE(window->isVisible());

        item->trigger();
        EXPECT_FALSE(window->isVisible());
        // Hiding a docked window notes the size of its site. A floating one leaves the noted size
        // as it was, since the site's width says nothing about that window.
        EXPECT_EQ(site->SavedSize, row.floating ? saved : 230);
        // Meanwhile the site is made narrower (it may be empty now).
        site->SetSize(120);
        QCoreApplication::processEvents();

        item->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isVisible());
        // The action's name comes from the menu item's by putting Cmd in place of MI,
        // InspectorTBMI becoming InspectorTBCmd. It has to be checked again once the window is
        // back.
        EXPECT_TRUE(form.Action(QString::fromLatin1(row.item).replace(QStringLiteral("MI"), QStringLiteral("Cmd")))
                        ->isChecked());
        if (!row.floating) {
            EXPECT_EQ(window->width(), 230);
        }
    }
}

TEST_F(DesignerCommands, DraggingAPageTabMovesThePageExceptTheCodeAndFirstPage)
{
    // The columns from and to are tab positions: 0 is the code, 1 the data page, and 2 to 4 are
    // Page1 to Page3. Dragging 4 to 2 therefore gives Page3, Page1, Page2. An empty result means
    // that the drop is refused and nothing may change.
    const struct {
        const char* what;
        int from;
        int to;
        QStringList tabs; // afterwards; empty: as before
    } rows[] = {
        {"last page before the first report page", 4, 2, {"Page3", "Page1", "Page2"}},
        {"first report page to the end", 2, 4, {"Page2", "Page3", "Page1"}},
        {"a dialog page one place on", 3, 4, {"Page1", "Page3", "Page2"}},
        {"the first page stays", 1, 3, {}},
        {"nothing goes before the first page", 3, 1, {}},
        {"nothing goes before the code page", 3, 0, {}},
        {"the code page stays", 0, 3, {}},
        {"dropped on itself", 3, 3, {}},
    };
    // The code tab and the data page's tab are left out, so the texts line up with the page names
    // below, which skip page 0.
    const auto tabTexts = [](QTabBar* tabs) {
        QStringList texts;
        for (int i = 2; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    };
    const auto pageNames = [](TfrxReport& report) {
        QStringList names;
        for (int i = 1; i < report.PagesCount(); ++i)
            names << report.Pages(i)->Name();
        return names;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        TfrxDesignerForm& form = Open();
        // Makes a dialog page and a report page and names them so that name and position agree.
        // Having both kinds shows that a dialog page moves like the others. The window reads the
        // names anew, and the modified mark is cleared so that it can later stand for the drag
        // alone.
        Run("NewDialogCmd");
        Report().Pages(2)->SetName(QStringLiteral("Page2"));
        Run("NewPageCmd");
        Report().Pages(3)->SetName(QStringLiteral("Page3"));
        form.ReloadPages(1);
        form.SetModified(false);
        QTabBar* tabs = form.Tabs();
        const QStringList before = tabTexts(tabs);
        ASSERT_EQ(before, (QStringList{"Page1", "Page2", "Page3"}));
        const QByteArray original = Saved(Report());

        const QPoint from = tabs->tabRect(row.from).center();
        const QPoint to = tabs->tabRect(row.to).center();
        QTest::mousePress(tabs, Qt::LeftButton, {}, from);
        // Two moves are sent, one halfway and one at the goal, since a drag begins only once the
        // pointer has gone some distance with the button held.
        QTest::mouseMove(tabs, (from + to) / 2);
        QTest::mouseMove(tabs, to);
        QTest::mouseRelease(tabs, Qt::LeftButton, {}, to);

        const bool moved = !row.tabs.isEmpty();
        EXPECT_EQ(tabTexts(tabs), moved ? row.tabs : before);
        EXPECT_EQ(pageNames(Report()), moved ? row.tabs : before);
        // A refused drop must not mark the report modified, just as an accepted one must.
        EXPECT_EQ(form.Modified(), moved);
        if (!moved)
            continue;
        // The moved page stays open under its new tab.
        EXPECT_EQ(tabs->currentIndex(), row.to);
        // The tab is one ahead of the page's index because of the code tab: a page dropped on tab
        // 2 is page 1 of the report.
        EXPECT_EQ(form.Page(), Report().Pages(row.to - 1));

        // The order is the report's: saved and read back it stays.
        TfrxReport reloaded(nullptr);
        platform::TMemoryStream saved(Saved(Report()));
        reloaded.LoadFromStream(saved);
        EXPECT_EQ(pageNames(reloaded), row.tabs);

        // Undo puts the pages and tabs back in their order.
        Run("UndoCmd");
        // The comparison of bytes covers the order of the pages, and the tabs are checked as well
        // because they have to be rebuilt from the restored report.
        EXPECT_EQ(Saved(Report()), original);
        EXPECT_EQ(tabTexts(form.Tabs()), before);
    }

    // A plain click on a tab only opens its page.
    TearDown();
    SetUp();
    TfrxDesignerForm& form = Open();
    Run("NewPageCmd");
    form.SetModified(false);
    QTest::mouseClick(form.Tabs(), Qt::LeftButton, {}, form.Tabs()->tabRect(2).center());
    EXPECT_EQ(form.Page(), Find("Page1"));
    EXPECT_FALSE(form.Modified());
}

// Every action of the window, run as a user runs it: by its key where it has
// one, else from its menu item; each row checks the command's own effect.
TEST_F(DesignerCommands, EveryActionRunsItsCommandFromItsKeyOrMenuItem)
{
    using T = DesignerCommands;
    using Closed = QStringList; // the class names of the windows the command opened
    // Makes a check that a window of the given class was opened. The recorded names come from
    // typeid and may carry additions by the compiler, so the class name is searched for within
    // them and not compared whole.
    const auto opened = [](const char* cls) {
        return [cls](T&, const Closed& closed) {
            EXPECT_TRUE(closed.join(QLatin1Char(' ')).contains(QLatin1String(cls))) << closed.join(QLatin1Char(' ')).toStdString();
        };
    };
    // Makes a check that the command switched a toolbar or tool window over. Windows that start
    // hidden, such as the extra toolbar, pass false, so that being visible is what is expected.
    const auto hidden = [](const char* window, bool visibleBefore = true) {
        return [window, visibleBefore](T& t, const Closed&) {
            auto* w = t.Form().findChild<QWidget*>(QString::fromLatin1(window));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->isVisible(), !visibleBefore);
        };
    };
    // Makes a preparation that selects objects by name. Names are kept instead of pointers,
    // because the table is built before any window of its rows exists.
    const auto select = [](std::vector<const char*> names) {
        return [names](T& t) {
            std::vector<TfrxComponent*> objects;
            for (const char* n : names)
                objects.push_back(t.Find(n));
            t.Select(objects);
        };
    };
    const auto hasMarker = [] { return QGuiApplication::clipboard()->text().startsWith(frxClipboardMarker()); };
    // One action with the way a user reaches it and the effect that proves it ran. A row has
    // either a key or a menu item; the key is also compared with the shortcut the action declares.
    struct Row {
        const char* action;
        QKeySequence keys;
        // Where the row runs it when it has no key: a menu item, or a menu that opens.
        const char* menuItem;
        std::function<void(T&)> prepare;
        std::function<void(T&, const Closed&)> expect; // nullptr: nothing a test can see
    };
    using K = QKeySequence;
    const Row rows[] = {
        {"UndoCmd", K(Qt::CTRL | Qt::Key_Z), nullptr,
         [](T& t) {
             t.Select({t.Find("Memo3")});
             t.Run("DeleteCmd");
         },
         [](T& t, const Closed&) { EXPECT_NE(t.Find("Memo3"), nullptr); }},
        {"RedoCmd", K(), "RedoMI",
         [](T& t) {
             t.Select({t.Find("Memo3")});
             t.Run("DeleteCmd");
             t.Run("UndoCmd");
         },
         [](T& t, const Closed&) { EXPECT_EQ(t.Find("Memo3"), nullptr); }},
        {"CutCmd", K(Qt::CTRL | Qt::Key_X), nullptr, select({"Memo1"}),
         [hasMarker](T& t, const Closed&) {
             EXPECT_EQ(t.Find("Memo1"), nullptr);
             EXPECT_TRUE(hasMarker());
         }},
        {"CopyCmd", K(Qt::CTRL | Qt::Key_C), nullptr, select({"Memo1"}),
         [hasMarker](T& t, const Closed&) {
             EXPECT_NE(t.Find("Memo1"), nullptr);
             EXPECT_TRUE(hasMarker());
         }},
        {"PasteCmd", K(Qt::CTRL | Qt::Key_V), nullptr,
         [](T& t) {
             t.Select({t.Find("Memo1")});
             t.Run("CopyCmd");
         },
         [](T& t, const Closed&) { EXPECT_NE(t.Find("Memo5"), nullptr); }},
        {"DeleteCmd", K(), "DeleteMI", select({"Memo1"}),
         [](T& t, const Closed&) { EXPECT_EQ(t.Find("Memo1"), nullptr); }},
        {"DeletePageCmd", K(), "DeletePageMI", [](T& t) { t.Run("NewPageCmd"); },
         [](T& t, const Closed&) { EXPECT_EQ(t.Report().PagesCount(), 2); }},
        {"SelectAllCmd", K(Qt::CTRL | Qt::Key_A), nullptr, nullptr,
         [](T& t, const Closed&) { EXPECT_EQ(t.Form().SelectedObjects(), t.Find("Page1")->Objects()); }},
        {"EditCmd", K(), "EditMI",
         [](T& t) {
             frxStandardEditorsStartup();
             // The text editor's entry is replaced by one that delivers a fixed text at once, so
             // EditCmd can run through to the memo without opening an editor window.
             frxEditorEntries().EditText = [](TfrxCustomDesigner*, TfrxComponent*, QString& text) {
                 text = QStringLiteral("Edited");
                 return true;
             };
             t.Select({t.Find("Memo1")});
         },
         [](T& t, const Closed&) {
             EXPECT_EQ(t.Text("Memo1"), QStringLiteral("Edited"));
             EXPECT_TRUE(t.Form().Modified());
         }},
        {"BringToFrontCmd", K(), "BringtoFrontMI", select({"Memo2"}),
         [](T& t, const Closed&) { EXPECT_EQ(t.Find("MasterData1")->Objects().back(), t.Find("Memo2")); }},
        {"SendToBackCmd", K(), "SendtoBackMI", select({"Memo3"}),
         [](T& t, const Closed&) { EXPECT_EQ(t.Find("MasterData1")->Objects().front(), t.Find("Memo3")); }},
        {"NewItemCmd", K(), "NewMI", nullptr, opened("TfrxNewItemForm")},
        {"NewReportCmd", K(), "NewReportMI", nullptr,
         [](T& t, const Closed&) {
             // Both signs are needed: Memo3 gone means that the contents were replaced, and the
             // empty file name means that a later save cannot overwrite the former file.
             EXPECT_EQ(t.Find("Memo3"), nullptr);
             EXPECT_TRUE(t.Report().FileName().isEmpty());
         }},
        {"NewPageCmd", K(), "NewPageMI", nullptr,
         [](T& t, const Closed&) {
             EXPECT_EQ(t.Report().PagesCount(), 3);
             EXPECT_NE(dynamic_cast<TfrxReportPage*>(t.Form().Page()), nullptr);
         }},
        {"NewDialogCmd", K(), "NewDialogMI", nullptr,
         [](T& t, const Closed&) { EXPECT_NE(dynamic_cast<TfrxDialogPage*>(t.Form().Page()), nullptr); }},
        {"OpenCmd", K(Qt::CTRL | Qt::Key_O), nullptr, nullptr,
         [](T& t, const Closed&) { EXPECT_EQ(t.prompts->fileDialogs, 1); }},
        {"SaveCmd", K(Qt::CTRL | Qt::Key_S), nullptr, [](T& t) { t.Form().SetModified(true); },
         [](T& t, const Closed&) { EXPECT_FALSE(t.Form().Modified()); }},
        {"SaveAsCmd", K(), "SaveAsMI", nullptr, [](T& t, const Closed&) { EXPECT_EQ(t.prompts->fileDialogs, 1); }},
        {"PageSettingsCmd", K(), "PageSettingsMI", nullptr, opened("TfrxPageEditorForm")},
        {"PreviewCmd", K(Qt::CTRL | Qt::Key_P), nullptr, [](T& t) { t.Report().SetShowProgress(false); },
         opened("Preview")},
        {"ExitCmd", K(Qt::ALT | Qt::Key_X), nullptr, nullptr,
         [](T& t, const Closed&) { EXPECT_FALSE(t.Form().isVisible()); }},
        {"GroupCmd", K(), "GroupMI", select({"Memo2", "Memo3"}),
         [](T& t, const Closed&) {
             // Being in a group means sharing an index other than 0. Checking only for equal
             // indexes would pass without any grouping, as ungrouped objects share the 0.
             EXPECT_NE(t.Find("Memo2")->GroupIndex(), 0);
             EXPECT_EQ(t.Find("Memo2")->GroupIndex(), t.Find("Memo3")->GroupIndex());
         }},
        {"UngroupCmd", K(), "UngroupMI",
         [](T& t) {
             t.Select({t.Find("Memo2"), t.Find("Memo3")});
             t.Run("GroupCmd");
             t.Select({t.Find("Memo2"), t.Find("Memo3")});
         },
         [](T& t, const Closed&) { EXPECT_EQ(t.Find("Memo2")->GroupIndex(), 0); }},
        {"FindCmd", K(Qt::CTRL | Qt::Key_F), nullptr, nullptr,
         [](T& t, const Closed& closed) {
             EXPECT_TRUE(closed.join(QLatin1Char(' ')).contains(QLatin1String("TfrxSearchDialog")));
             // A cancelled search leaves nothing to search again.
             EXPECT_FALSE(t.Form().Action(QStringLiteral("FindNextCmd"))->isEnabled());
         }},
        {"ReplaceCmd", K(Qt::CTRL | Qt::Key_R), nullptr, nullptr, opened("TfrxSearchDialog")},
        {"FindNextCmd", K(Qt::Key_F3), nullptr,
         [](T& t) {
             EXPECT_FALSE(t.Form().Action(QStringLiteral("FindNextCmd"))->isEnabled());
             // "A" is found in "Data" of Memo3, since case does not matter; "Title" in Memo1 has
             // none. The next match is Memo4 with "[Page#]", which is what F3 has to reach.
             t.SearchFor("FindCmd", QStringLiteral("A"));
             ASSERT_EQ(t.Form().SelectedObjects(), (std::vector<TfrxComponent*>{t.Find("Memo3")}));
         },
         [](T& t, const Closed&) {
             EXPECT_EQ(t.Form().SelectedObjects(), (std::vector<TfrxComponent*>{t.Find("Memo4")}));
         }},
        {"ReportDataCmd", K(), "ReportDataMI", nullptr, opened("TfrxReportDataForm")},
        {"VariablesCmd", K(), "VariablesMI", nullptr, opened("TfrxVarEditorForm")},
        {"ReportStylesCmd", K(), "ReportStylesMI", nullptr, opened("TfrxStyleEditorForm")},
        {"ReportOptionsCmd", K(), "ReportSettingsMI", nullptr, opened("TfrxReportEditorForm")},
        {"ShowRulersCmd", K(), "ShowRulersMI", nullptr, hidden("TopRuler")},
        {"ShowGuidesCmd", K(), "ShowGuidesMI", nullptr,
         [](T& t, const Closed&) { EXPECT_FALSE(t.Form().ShowGuides()); }},
        {"DeleteGuidesCmd", K(), "DeleteGuidesMI", nullptr,
         [](T& t, const Closed&) { EXPECT_TRUE(t.Form().Modified()); }},
        {"OptionsCmd", K(), "OptionsMI", nullptr, opened("TfrxOptionsEditor")},
        {"HelpContentsCmd", K(Qt::Key_F1), nullptr, nullptr, nullptr}, // opens the help file when one is installed
        {"AboutCmd", K(), "AboutMI", nullptr, opened("TfrxAboutForm")},
        {"StandardTBCmd", K(), "StandardTBMI", nullptr, hidden("StandardTB")},
        {"TextTBCmd", K(), "TextTBMI", nullptr, hidden("TextTB")},
        {"FrameTBCmd", K(), "FrameTBMI", nullptr, hidden("FrameTB")},
        {"AlignTBCmd", K(), "AlignTBMI", nullptr, hidden("AlignTB")},
        {"ExtraTBCmd", K(), "ExtraTBMI", nullptr, hidden("ExtraToolsTB", false)},
        {"InspectorTBCmd", K(Qt::Key_F11), nullptr, nullptr, hidden("frxObjectInspector")},
        {"DataTreeTBCmd", K(), "DataTreeTBMI", nullptr, hidden("frxDataTreeForm")},
        {"ReportTreeTBCmd", K(), "ReportTreeTBMI", nullptr, hidden("frxReportTreeForm")},
        {"ToolbarsCmd", K(), "ToolbarsMI",
         [](T& t) {
             // The toolbars are switched behind the actions' back, so the check marks are out of
             // date. Opening the menu has to set them from what is really visible.
             t.Form().findChild<QWidget*>(QStringLiteral("StandardTB"))->hide();
             t.Form().findChild<QWidget*>(QStringLiteral("ExtraToolsTB"))->show();
         },
         [](T& t, const Closed&) {
             EXPECT_FALSE(t.Form().Action(QStringLiteral("StandardTBCmd"))->isChecked());
             EXPECT_TRUE(t.Form().Action(QStringLiteral("ExtraTBCmd"))->isChecked());
             EXPECT_TRUE(t.Form().Action(QStringLiteral("TextTBCmd"))->isChecked());
         }},
        {"SelectAllOfTypeCmd", K(), "SelectAllOfTypeMI", select({"Memo2"}),
         [](T& t, const Closed&) {
             EXPECT_EQ(t.Form().SelectedObjects(), (std::vector<TfrxComponent*>{t.Find("Memo2"), t.Find("Memo3")}));
         }},
    };
    // The text editor's entry is the row's own while the table runs.
    const auto editText = frxEditorEntries().EditText;
    // Puts the editor entry back however the test ends, also when a failed assertion returns
    // early. The entry is global, so other tests would otherwise get the fixed text.
    const platform::TScopeExit restoreEditText([&] { frxEditorEntries().EditText = editText; });
    QStringList tested;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        tested << QString::fromLatin1(row.action);
        TearDown();
        SetUp();
        TfrxDesignerForm& form = Open();
        QAction* action = form.Action(QString::fromLatin1(row.action));
        ASSERT_NE(action, nullptr);
        // The shortcut is compared for rows without a key too: their empty sequence requires that
        // the action has none.
        EXPECT_EQ(action->shortcut(), row.keys);
        if (row.prepare)
            row.prepare(*this);
        // Windows the command opens are closed as soon as they show.
        Closed closed;
        QTimer closer;
        closer.setInterval(10);
        // The timer goes on firing inside the event loop of a modal dialog, which is why it can
        // close a window that the triggering code is still waiting for. The class name is noted
        // before closing, as the window may be gone afterwards.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                closed << QString::fromLatin1(typeid(*modal).name());
                modal->close();
            } else if (QWidget* preview = Report().PreviewForm();
                       preview != nullptr && preview->isVisible() && !Report().Engine().Running()) {
                closed << QStringLiteral("Preview");
                preview->close();
            }
        });
        closer.start();
        if (!row.keys.isEmpty()) {
            // Shortcuts are given to the active window, and the key has to start from a widget
            // inside it.
            QApplication::setActiveWindow(&form);
            form.Workspace()->setFocus();
            QTest::keySequence(form.Workspace(), row.keys);
        } else if (auto* menu = form.findChild<QMenu*>(QString::fromLatin1(row.menuItem))) {
            // Some names belong to a menu and not to an item. Such a command runs when its menu is
            // about to open, so the menu is shown and closed at once.
            menu->popup(QPoint(0, 0));
            menu->close();
        } else {
            auto* item = form.findChild<QAction*>(QString::fromLatin1(row.menuItem));
            ASSERT_NE(item, nullptr) << row.menuItem;
            EXPECT_TRUE(item->isEnabled()) << row.menuItem;
            item->trigger();
        }
        // Lets work that the command put off happen, and gives the timer a chance to close a
        // window that did not block, before the results are checked.
        QCoreApplication::processEvents();
        closer.stop();
        if (row.expect)
            row.expect(*this, closed);
    }
    // No action of the window is left out of the table.
    for (const TfrxDesignerActionDef& def : frxDesignerActionDefs())
        EXPECT_TRUE(tested.contains(QString::fromLatin1(def.Name))) << def.Name;
}

TEST_F(DesignerCommands, MenusHoldTheirItemsInOrder)
{
    TfrxDesignerForm& form = Open();
    // Lists object names in menu order without separators, up to the given count. With 4 only the
    // head of the file menu is compared, while 100 is more than the page menu holds and so
    // compares all of it.
    const auto names = [](const QMenu* menu, int count) {
        QStringList list;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && list.size() < count)
                list << a->objectName();
        return list;
    };
    EXPECT_EQ(names(form.FileMenu(), 4), (QStringList{"NewMI", "NewReportMI", "NewPageMI", "NewDialogMI"}));
    EXPECT_EQ(names(form.PagePopup(), 100),
              (QStringList{"EditMI1", "AddChildMI", "CutMI1", "CopyMI1", "PasteMI1", "DeleteMI1", "SelectAllMI1",
                           "SelectAllOfTypeMI", "SelectAllOfTypeOnPageMI", "BringtoFrontMI1", "SendtoBackMI1",
                           "TabOrderMI", "RevertInheritedMI", "RevertInheritedChildMI"}));
}

} // namespace

// Ctrl+E leaves the page's surface behind the code page. Clicks that still
// reach it there (the rest of a double click begun on the page) select
// nothing, and the page takes clicks again once its tab is back.
TEST_F(DesignerCommands, TheCodePageLeavesNoSelectionOnThePageBehindIt)
{
    TfrxDesignerForm& form = Open();
    TDesignerWorkspace* workspace = form.Workspace();
    TfrxComponent* memo = Find("Memo1");
    const double s = workspace->Scale();
    // A point 40 right and 8 down from the memo's corner, in pixels. The same point is used
    // before, during and after the code tab is open, so the differing results come from the tab
    // alone.
    const QPoint at(qRound((memo->AbsLeft() + 40) * s), qRound((memo->AbsTop() + 8) * s));
    QTest::mouseClick(workspace, Qt::LeftButton, {}, at);
    ASSERT_EQ(form.SelectedObjects(), std::vector<TfrxComponent*>{memo});
    workspace->setFocus();
    QTest::keyClick(workspace, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(form.Page(), nullptr);
    // Sent to the page surface itself, although the code tab is open in front of it, as the rest
    // of a double click would be.
    QTest::mouseDClick(workspace, Qt::LeftButton, {}, at);
    EXPECT_TRUE(form.SelectedObjects().empty());
    EXPECT_EQ(form.Page(), nullptr);
    EXPECT_FALSE(form.Modified());

    ShowTab(2);
    ASSERT_EQ(form.Page(), Find("Page1"));
    QTest::mouseClick(workspace, Qt::LeftButton, {}, at);
    // The click at the same place selects the memo again, and the font box shows its font, so the
    // page and the toolbars are working as before.
    EXPECT_EQ(form.SelectedObjects(), std::vector<TfrxComponent*>{memo});
    auto* fontName = form.findChild<QComboBox*>(QStringLiteral("FontNameCB"));
    ASSERT_NE(fontName, nullptr);
    EXPECT_EQ(fontName->currentText(), dynamic_cast<TfrxMemoView*>(memo)->Font()->Name());
}

namespace {

// The report tree selects what the page never does: a page with its first
// band (Shift+Down from the page), the report with the data page, a child
// before or after its band, objects of several pages. Delete there (the tree
// hands any Delete, Ctrl+Delete too, to the page) deletes every selected
// object of any page with its children, never a page or the report, and one
// Ctrl+Z brings them all back where they stood.
TEST_F(DesignerCommands, DeleteInTheReportTreeDeletesTheSelectedObjectsOfEveryPage)
{
    // The gone lists include children: deleting MasterData1 takes Memo2, Memo3 and Subreport1
    // along, whether or not a child was picked too and in whichever order. Pages and the report
    // may be among the picks but do not appear in gone, so rows with nothing else expect no
    // change.
    const struct {
        const char* what;
        QStringList nodes;
        QStringList gone;
    } cases[] = {
        {"a page and its first band", {"Page1", "+Down"}, {"ReportTitle1", "Memo1"}},
        {"the report and the data page", {"Report", "Data"}, {}},
        {"the report and the shown page", {"Report", "Page1"}, {}},
        {"a child, then its band", {"Memo2", "MasterData1"}, {"MasterData1", "Memo2", "Memo3", "Subreport1"}},
        {"a band, then its child", {"MasterData1", "Memo2"}, {"MasterData1", "Memo2", "Memo3", "Subreport1"}},
        {"a band and a child of another band", {"ReportTitle1", "Memo4"}, {"ReportTitle1", "Memo1", "Memo4"}},
        {"a data band with its header and footer", {"Header1", "MasterData1", "Footer1"},
         {"Header1", "Memo5", "MasterData1", "Memo2", "Memo3", "Subreport1", "Footer1", "Memo6"}},
        {"an object of the shown page and one of another", {"Memo1", "Memo7"}, {"Memo1", "Memo7"}},
        {"objects of three pages", {"Loose1", "Button1", "MasterData2"}, {"Loose1", "Button1", "MasterData2", "Memo7"}},
        {"the shown page and an object of another", {"Page1", "Memo7"}, {"Memo7"}},
        {"a sub-report and an object of the page it shows", {"Subreport1", "Memo7"}, {"Subreport1", "Memo7"}},
        {"an object outside any band and the page", {"Loose1", "Page1"}, {"Loose1"}},
    };
    // The names the check goes through after the deletion, so that objects wrongly deleted are
    // noticed as well as objects wrongly kept.
    const QStringList names = {"Data",                  "Page1", "ReportTitle1", "Memo1",       "Header1",
                               "Memo5",   "MasterData1", "Memo2", "Memo3",        "Subreport1",  "Footer1",
                               "Memo6",   "PageFooter1", "Memo4", "Loose1",       "DialogPage1", "Button1",
                               "Edit1",   "Page2",       "MasterData2", "Memo7"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        TfrxDesignerForm& form = Open("pages_of_every_kind.fr3");
        const QByteArray before = Saved(Report());
        ASSERT_TRUE(SelectInTree(c.nodes));
        // The mixed selections are the subject here. If the tree had kept just one of the picks,
        // the deletion below would be testing something simpler.
        ASSERT_GT(form.SelectedObjects().size(), 1u);
        QTest::keyClick(Tree(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(Faults(form, Report()), QStringList());
        EXPECT_EQ(Report().PagesCount(), 4);
        EXPECT_EQ(form.Page(), Find("Page1"));
        // A single comparison covers both directions: an object must be missing exactly when its
        // name is in the gone list.
        for (const QString& name : names)
            EXPECT_EQ(Report().FindObject(name) == nullptr, c.gone.contains(name)) << name.toStdString();
        // Nothing was deleted, so there is no step that an undo could take back.
        if (c.gone.isEmpty())
            continue;
        QTest::keyClick(form.Workspace(), Qt::Key_Z, Qt::ControlModifier);
        // One undo has to restore the saved bytes completely, so objects deleted from several
        // pages must have been recorded as a single step.
        EXPECT_EQ(Saved(Report()), before);
        EXPECT_EQ(Faults(form, Report()), QStringList());
    }
}

// Objects picked in the report tree stay selected in the order they were
// picked, whatever their pages and rows: the first decides the page shown, a
// pick that undoes one inside a run of neighbours loses none of the others,
// and Shift extends from the last pick only.
TEST_F(DesignerCommands, TheReportTreeKeepsEveryPickInItsOrder)
{
    // In the row with five picks, the second Memo3 is a Ctrl+click on a selected node and takes it
    // out, leaving Memo2, Subreport1 and Memo7 in their order. In the last row Shift+Down starts
    // from Memo2, so Memo3 is added and Loose1 stays.
    const struct {
        const char* what;
        QStringList picks;
        QStringList selected;
    } cases[] = {
        {"objects of three pages", {"Loose1", "Button1", "MasterData2"}, {"Loose1", "Button1", "MasterData2"}},
        {"a band's objects upward, then one of another page", {"Memo3", "Memo2", "Memo7"}, {"Memo3", "Memo2", "Memo7"}},
        {"neighbours and an object of another page, then the middle neighbour again",
         {"Memo2", "Memo3", "Subreport1", "Memo7", "Memo3"},
         {"Memo2", "Subreport1", "Memo7"}},
        {"an object, then Shift from a pick in a band", {"Loose1", "Memo2", "+Down"}, {"Loose1", "Memo2", "Memo3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        TfrxDesignerForm& form = Open("pages_of_every_kind.fr3");
        ASSERT_TRUE(SelectInTree(c.picks));
        QStringList selected;
        for (const TfrxComponent* object : form.SelectedObjects())
            selected << object->Name();
        EXPECT_EQ(selected, c.selected);
        QStringList shown;
        for (const QTreeWidgetItem* node : Tree()->selectedItems())
            shown << node->text(0);
        QStringList expected = c.selected;
        // The tree reports its selected nodes in an order of its own, so both lists are sorted:
        // here it only matters that the highlighted nodes are the selected objects. The picking
        // order was checked above on the window's list.
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected);
        // The first pick of each row lies on Page1, so that page has to stay open even when later
        // picks belong to others.
        EXPECT_EQ(form.Page(), Find("Page1"));
    }
}

// Cut copies the shown page's objects only: with objects of another page
// selected in the report tree too, it takes away what it copied and leaves
// the others on their page.
TEST_F(DesignerCommands, CutInTheReportTreeTakesAwayOnlyWhatItCopied)
{
    TfrxDesignerForm& form = Open("pages_of_every_kind.fr3");
    ASSERT_TRUE(SelectInTree({"Memo1", "Memo7"}));
    ASSERT_EQ(form.SelectedObjects().size(), 2u);
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Find("Memo1"), nullptr);
    ASSERT_NE(Find("Memo7"), nullptr);
    // Still being in the report is not enough: Memo7 must also have kept its place on Page2.
    EXPECT_EQ(Find("Memo7")->Page(), Find("Page2"));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QLatin1String("Memo1"))) << copied.toStdString();
    // What is deleted and what is copied have to agree. Memo7 was not deleted, so finding it on
    // the clipboard would mean a paste could double it.
    EXPECT_FALSE(copied.contains(QLatin1String("Memo7"))) << copied.toStdString();
    EXPECT_EQ(Faults(form, Report()), QStringList());
}

// On the code tab the report tree may still select objects of a page. No
// command acts on them there: the drawing-order commands are disabled, and
// run anyway they change nothing.
TEST_F(DesignerCommands, OnTheCodeTabTheDrawingOrderOfWhatTheTreeSelectedStays)
{
    TfrxDesignerForm& form = Open("pages_of_every_kind.fr3");
    ShowTab(0);
    ASSERT_EQ(form.Page(), nullptr);
    ASSERT_TRUE(TreeClick(QStringLiteral("Memo3")));
    ASSERT_EQ(form.SelectedObjects(), std::vector<TfrxComponent*>{Find("Memo3")});
    // A copy of the band's list, so that a reordering shows up in the comparison after each
    // command.
    const std::vector<TfrxComponent*> order = Find("MasterData1")->Objects();
    for (const char* command : {"BringToFrontCmd", "SendToBackCmd", "DeleteCmd"}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(form.Action(QString::fromLatin1(command))->isEnabled());
        // Runs the command directly, past the disabled action, so the command's own check is what
        // has to keep the objects unchanged. It still reports true, as a command that is known.
        EXPECT_TRUE(form.Commands().Execute(QString::fromLatin1(command)));
        EXPECT_EQ(Find("MasterData1")->Objects(), order);
        EXPECT_EQ(form.Page(), nullptr);
        EXPECT_EQ(Faults(form, Report()), QStringList());
    }
    EXPECT_FALSE(form.Modified());
}

// Every action of the window (its menus', toolbars', pop-up menu's and keys')
// triggered on every tab (the code, the data page, a page of bands holding
// an object outside any band and a sub-report, a dialog page, the
// sub-report's page) with nothing, one and several objects selected in the
// report tree, and with mixes only the tree makes (a page with its band, the
// report with a page, objects of two pages). Windows a command opens are
// closed as they show; after each command the window is up and whole. The
// tab and selection are made again before each command, on a new window when
// a command took the page away.
TEST_F(DesignerCommands, EveryActionOnEveryTabAndSelectionLeavesTheWindowWhole)
{
    // For each tab, the selections to try on it, written like the picks of SelectInTree. An empty
    // list means that nothing is picked after the tab has been opened.
    const struct {
        const char* page; // the code tab when empty
        std::vector<QStringList> selections;
    } tabs[] = {
        {"", {{}, {"Memo1"}, {"Memo2", "Memo3"}, {"Report", "Data"}}},
        {"Data", {{}, {"Data", "+Down"}, {"Report", "Data"}}},
        {"Page1",
         {{},
          {"Memo1"},
          {"Memo2", "Memo3", "Header1"},
          {"ReportTitle1", "Memo4"},
          {"Page1", "+Down"},
          {"Report", "Page1"},
          {"Loose1"},
          {"Memo2", "MasterData1"},
          {"Subreport1"},
          {"Memo1", "Memo7"}}},
        {"DialogPage1", {{}, {"Button1"}, {"Button1", "Edit1"}, {"DialogPage1", "+Down"}}},
        {"Page2", {{}, {"Memo7"}, {"MasterData2", "Memo7"}}},
    };
    // Left out: closing the window (a row of its own above), running the
    // script (a step run waits at its first line for the user) and the help
    // file (the desktop's viewer).
    const QStringList skipped = {"ExitCmd",       "ExitMI",         "RunScriptKey",   "StepScriptKey",
                                 "RunToCursorKey", "EvaluateKey",   "HelpContentsCmd", "HelpContentsMI"};
    // The names come from a window opened just for this, so new actions join the test without
    // being listed here. Separators, submenus, unnamed actions and those Qt names itself with qt_
    // are left out, and a name is taken once.
    QStringList actions;
    for (QAction* a : Open("pages_of_every_kind.fr3").findChildren<QAction*>())
        if (!a->isSeparator() && a->menu() == nullptr && !a->objectName().isEmpty()
            && !a->objectName().startsWith(QLatin1String("qt_")) && !skipped.contains(a->objectName())
            && !actions.contains(a->objectName()))
            actions << a->objectName();
    // Guards against a run that finds hardly any actions and then passes without having tested
    // much.
    ASSERT_GT(actions.size(), 40) << actions.join(u' ').toStdString();
    QStringList faults;
    QTimer closer;
    closer.setInterval(10);
    // Closes whatever a command opens, from within that window's own event loop. It lives through
    // the change of windows, so it first asks whether there is a report at all: after a TearDown
    // the vector is empty for a while.
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        else if (QWidget* preview = reports.empty() ? nullptr : Report().PreviewForm();
                 preview != nullptr && preview->isVisible() && !Report().Engine().Running())
            preview->close();
    });
    closer.start();
    for (const auto& tab : tabs)
        for (const QStringList& selection : tab.selections) {
            const QString where = QStringLiteral("%1 [%2]").arg(QLatin1String(tab.page), selection.join(u','));
            // True while no command has run in the current window. It separates two reasons for
            // failing to show the tab or selection: in a new window that is a fault to report,
            // after a command it only means that the command took something away and a new window
            // is due.
            bool fresh = false;
            // Opens a new window on a new copy. The progress display is switched off for its
            // report.
            const auto start = [&] {
                TearDown();
                SetUp();
                Open("pages_of_every_kind.fr3");
                Report().SetShowProgress(false);
                fresh = true;
            };
            start();
            for (const QString& name : actions) {
                // The tab and selection are made again before each command, since the one before
                // may have changed both. A failure leads to a new window and a second attempt.
                if (!ShowPageTab(QLatin1String(tab.page)) || !SelectInTree(selection)) {
                    if (fresh)
                        faults << where + QStringLiteral(": cannot show the tab or select");
                    start();
                    if (!ShowPageTab(QLatin1String(tab.page)) || !SelectInTree(selection))
                        break;
                }
                fresh = false;
                // Looked up by name for each command, because the window may have been replaced
                // since the names were gathered. A name this window does not have is passed over.
                QAction* action = Form().findChild<QAction*>(name);
                if (action == nullptr)
                    continue;
                action->trigger();
                QCoreApplication::processEvents();
                const QStringList found = Faults(Form(), Report());
                if (!found.isEmpty()) {
                    faults << where + u' ' + name + QStringLiteral(": ") + found.join(QStringLiteral("; "));
                    // Goes on with a new window, so that damage done by one command is reported
                    // once and not blamed on the commands after it.
                    start();
                }
            }
        }
    closer.stop();
    // The faults of all combinations are shown together, each with its tab, selection and command,
    // so one run gives the whole list.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
