/*
 * Shows dialog pages as real modal windows and checks that what the user does there reaches the
 * script, the built report and the page. A test loads a report, queues the user's actions with
 * WhenShown and then calls PrepareReport or ShowModal, which blocks until the window closes. The
 * queued step runs inside that modal loop and closes the window, so it has to be queued before the
 * blocking call. BuiltText then reads the outcome from the first built page. Other tests work on
 * the form directly: closing, thread-safe creation, destruction under the template lock and stored
 * sizes.
 */
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "vizadivive/engine/dialog_controls.h"
#include "vizadivive/engine/dialog_form.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace vizadivive;

// The dialog page of the templates below: a name, three choices and a date,
// with OK and Cancel.
const char kDialogPage[] =
    "<TfrxDialogPage Name=\"DialogPage1\" Caption=\"Parameters\" Width=\"320\" Height=\"240\" OnKeyDown=\"KeyDown\">"
    "<TfrxEditControl Name=\"Edit1\" Left=\"8\" Top=\"8\" Text=\"\"/>"
    "<TfrxCheckListBoxControl Name=\"CheckListBox1\" Left=\"8\" Top=\"40\" Items.Text=\"a&#13;&#10;b&#13;&#10;c\"/>"
    "<TfrxDateEditControl Name=\"DateEdit1\" Left=\"140\" Top=\"8\" Date=\"45000\"/>"
    "<TfrxButtonControl Name=\"OkButton\" Left=\"140\" Top=\"150\" Caption=\"OK\" ModalResult=\"1\" Default=\"True\"/>"
    "<TfrxButtonControl Name=\"CancelButton\" Left=\"230\" Top=\"150\" Caption=\"Cancel\" ModalResult=\"2\" "
    "Cancel=\"True\"/>"
    "</TfrxDialogPage>";

// One title band with one memo and no data, which is enough for a one-page report. The memo names
// Memo1OnBeforePrint as its event, so a script loaded with this page has to define that procedure.
const char kReportPage[] = "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">"
                           "<TfrxReportTitle Name=\"Title\" Top=\"0\" Width=\"700\" Height=\"30\">"
                           "<TfrxMemoView Name=\"Memo1\" Width=\"600\" Height=\"20\" OnBeforePrint=\"Memo1OnBeforePrint\"/>"
                           "</TfrxReportTitle></TfrxReportPage>";

// Each test has its own report; the model and engine are started once and shared, so a test that
// stops the engine must start it again.
class DialogForm : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // The model is started before the engine, and the tear-down goes the other way.
        fsInitializeScriptLanguages();
        fsInitializeBindingModules();
        frxModelStartup();
        frxEngineStartup();
    }
    static void TearDownTestSuite()
    {
        frxEngineShutdown();
        frxModelShutdown();
    }

    void Load(const QString& language, const QString& script, const QString& pages)
    {
        // Escaping comes before the line breaks are replaced, or the ampersands of the character
        // references would be escaped as well. The references keep the breaks, which an XML reader
        // would otherwise turn into spaces in an attribute.
        QString text = script.toHtmlEscaped();
        text.replace(u'\n', QStringLiteral("&#13;&#10;"));
        // The pages are inserted as raw XML. All three values go into one arg call, which fills
        // the places in a single pass, so text inside the script cannot be taken for a
        // placeholder.
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                           "<TfrxReport ScriptLanguage=\"%1\" ScriptText.Text=\"%2\">%3</TfrxReport>")
                                .arg(language, text, pages);
        platform::TMemoryStream stream(xml.toUtf8());
        report.LoadFromStream(stream);
    }

    // Runs step with the dialog window once it is shown modally; a window
    // that never shows fails the test and lets the run go on cancelled.
    static void WhenShown(std::function<void(QWidget*)> step, int triesLeft = 1000)
    {
        // Only queues the step and returns. The timer fires once an event loop runs, which is the
        // modal loop the caller enters next. What a step captures by reference must therefore
        // outlive that blocking call.
        QTimer::singleShot(10, [step = std::move(step), triesLeft]() mutable {
            // There is no active modal widget until the dialog starts its loop, and it may exist
            // shortly before it is visible, so both are tested.
            QWidget* window = QApplication::activeModalWidget();
            if (window != nullptr && window->isVisible()) {
                step(window);
                return;
            }
            // Each retry is a new timer that takes the step over by move, which is why the lambda
            // is mutable. A thousand retries of 10 ms give the dialog about ten seconds to appear.
            if (triesLeft > 0)
                WhenShown(std::move(step), triesLeft - 1);
            else
                ADD_FAILURE() << "the dialog was never shown";
        });
    }

    // The text the title's memo has on the first built page.
    QString BuiltText()
    {
        // A run stopped in the dialog leaves no pages. The texts in angle brackets keep a missing
        // page or memo apart from a memo that is merely empty.
        TfrxCustomPreviewPages* store = report.PreviewPages();
        if (store == nullptr || store->Count() == 0)
            return QStringLiteral("<no pages>");
        TfrxComponent* page = store->GetPage(0);
        // Looks exactly two levels down, page to band to child, and returns the first memo found.
        // That fits kReportPage, which has just one; a memo lying directly on the page would not
        // be found.
        for (TfrxComponent* band : page->Objects())
            for (TfrxComponent* child : band->Objects())
                if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(child))
                    return memo->Text().trimmed();
        return QStringLiteral("<no text>");
    }

    TfrxReport report{nullptr};
};

// The language name goes into the ScriptLanguage attribute of the template and must fit the script
// beside it.
struct LanguageScript {
    const char* language;
    const char* script;
};

// Each reads the three controls into the title and checks the third choice
// before the dialog shows.
const LanguageScript kScripts[] = {
    {"PascalScript",
     "procedure Memo1OnBeforePrint(Sender: TfrxComponent);\n"
     "var s: String; i: Integer;\n"
     "begin\n"
     "  s := Edit1.Text + '|';\n"
     "  for i := 0 to 2 do if CheckListBox1.Checked[i] then s := s + IntToStr(i);\n"
     "  Memo1.Text := s + '|' + FormatDateTime('yyyy-mm-dd', DateEdit1.Date);\n"
     "end;\n\n"
     "begin\n  CheckListBox1.Checked[2] := True;\nend."},
    {"C++Script",
     "void Memo1OnBeforePrint(TfrxComponent Sender)\n{\n"
     "  string s; int i;\n"
     "  s = Edit1.Text + \"|\";\n"
     "  for (i = 0; i <= 2; i++) if (CheckListBox1.Checked[i]) s = s + IntToStr(i);\n"
     "  Memo1.Text = s + \"|\" + FormatDateTime(\"yyyy-mm-dd\", DateEdit1.Date);\n"
     "}\n\n{\n  CheckListBox1.Checked[2] = true;\n}"},
    {"BasicScript",
     "sub Memo1OnBeforePrint(Sender)\n"
     "  dim s, i\n"
     "  s = Edit1.Text + \"|\"\n"
     "  for i = 0 to 2\n"
     "    if CheckListBox1.Checked[i] then s = s + IntToStr(i)\n"
     "  next\n"
     "  Memo1.Text = s + \"|\" + FormatDateTime(\"yyyy-mm-dd\", DateEdit1.Date)\n"
     "end sub\n\n"
     "CheckListBox1.Checked[2] = true\n"},
    {"JScript",
     "function Memo1OnBeforePrint(Sender) {\n"
     "  var s = Edit1.Text + \"|\";\n"
     "  for (var i = 0; i <= 2; i++) if (CheckListBox1.Checked[i]) s = s + IntToStr(i);\n"
     "  Memo1.Text = s + \"|\" + FormatDateTime(\"yyyy-mm-dd\", DateEdit1.Date);\n"
     "}\n\n"
     "CheckListBox1.Checked[2] = true;\n"},
};

// Plays the same user session for each script: type a name, check the first choice, move the date
// on by a year, press OK.
TEST_F(DialogForm, ValuesEnteredInTheDialogReachTheReportInEveryLanguage)
{
    for (const LanguageScript& s : kScripts) {
        Load(QString::fromLatin1(s.language), QString::fromLatin1(s.script),
             QString::fromLatin1(kDialogPage) + QString::fromLatin1(kReportPage));
        QString seenCaption;
        // Queued before PrepareReport, which does not return while the dialog is open. The caption
        // is copied out here because the window is only at hand during the step.
        WhenShown([&seenCaption](QWidget* window) {
            seenCaption = window->windowTitle();
            auto* edit = window->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            auto* list = window->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
            auto* date = window->findChild<QDateTimeEdit*>(QStringLiteral("DateEdit1"));
            auto* ok = window->findChild<QPushButton*>(QStringLiteral("OkButton"));
            ASSERT_TRUE(edit && list && date && ok);
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, QStringLiteral("Ana"));
            // The first choice is checked with the keyboard.
            list->setFocus();
            list->setCurrentRow(0);
            // Space toggles the check of the current row, hence the focus and row set before it.
            QTest::keyClick(list, Qt::Key_Space);
            // Up on the year of the date moves it on by a year.
            date->setFocus();
            date->setCurrentSectionIndex(0);
            QTest::keyClick(date, Qt::Key_Up);
            // The button's ModalResult of 1 closes the dialog and lets the report be built.
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        ASSERT_TRUE(report.PrepareReport()) << s.language << ": " << report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(seenCaption, QStringLiteral("Parameters")) << s.language;
        // Ana was typed. In 02 the 0 comes from the Space key and the 2 from the script's main
        // body, which ran before the dialog; choice 1 stayed unchecked and adds nothing. The date
        // 45000 is 2023-03-15, and one step up on the year gives 2024-03-15.
        EXPECT_EQ(BuiltText(), QStringLiteral("Ana|02|2024-03-15")) << s.language;
    }
}

// The first three cases end a shown dialog by button or key; the last two must build the report
// without a window coming up.
TEST_F(DialogForm, CancelStopsTheReportAndAPageWithoutControlsIsPassedOver)
{
    const char* script = "procedure Memo1OnBeforePrint(Sender: TfrxComponent);\nbegin\n  Memo1.Text := 'built';\nend;"
                         "\n\nbegin\nend.";
    const struct {
        const char* name;
        const char* pages;
        const char* button; // the button the user presses, or a key
        Qt::Key key;
        // Stands for two results: what PrepareReport returns and whether a page with the memo's
        // text exists afterwards.
        bool built;
    } cases[] = {
        {"Cancel button", kDialogPage, "CancelButton", Qt::Key_unknown, false},
        {"Escape", kDialogPage, nullptr, Qt::Key_Escape, false},
        {"Enter", kDialogPage, nullptr, Qt::Key_Return, true},
        {"no controls", "<TfrxDialogPage Name=\"Empty\"/>", nullptr, Qt::Key_unknown, true},
        {"hidden page", "<TfrxDialogPage Name=\"DialogPage1\" Visible=\"False\">"
                        "<TfrxButtonControl Name=\"OkButton\" ModalResult=\"2\"/></TfrxDialogPage>",
         nullptr, Qt::Key_unknown, true},
    };
    for (const auto& c : cases) {
        Load(QStringLiteral("PascalScript"), QString::fromLatin1(script),
             QString::fromLatin1(c.pages) + QString::fromLatin1(kReportPage));
        bool shown = false;
        // The cases without a button or key queue no step. If a dialog did show there, nobody
        // would close it and the run would hang, so these cases rest on the page being passed
        // over.
        if (c.button != nullptr || c.key != Qt::Key_unknown) {
            WhenShown([&c, &shown](QWidget* window) {
                shown = true;
                if (c.button != nullptr) {
                    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
                } else {
                    QWidget* edit = window->findChild<QLineEdit*>(QStringLiteral("Edit1"));
                    // The key is sent to the edit and not to a button, so Enter has to find the
                    // button marked Default and Escape the one marked Cancel.
                    edit->setFocus();
                    QTest::keyClick(edit, c.key);
                }
            });
        }
        // Cancel and Escape make the run return false, which is the expected outcome here and not
        // an error.
        EXPECT_EQ(report.PrepareReport(), c.built) << c.name;
        EXPECT_EQ(BuiltText(), c.built ? QStringLiteral("built") : QStringLiteral("<no pages>")) << c.name;
        // Shows that the window really came up where a step was queued, so a cancelled result
        // cannot come from a dialog that never appeared.
        EXPECT_EQ(shown, c.button != nullptr || c.key != Qt::Key_unknown) << c.name;
    }
}

// With OnRunDialogs set, the named procedure shows the pages itself, and its Result decides
// whether the report goes on.
TEST_F(DialogForm, ScriptsShowThePageThemselvesAndReadItsModalResult)
{
    // ShowModal returns the result of the pressed button, and ModalResult keeps it for reading
    // after the window has closed. The edit can still be written to then, and the memo picks its
    // text up later, when the title is printed.
    const char* script = "procedure RunDialogs(var Result: Boolean);\nbegin\n"
                         "  Result := DialogPage1.ShowModal = mrOk;\n"
                         "  Edit1.Text := Edit1.Text + IntToStr(DialogPage1.ModalResult);\nend;\n\n"
                         "procedure Memo1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                         "  Memo1.Text := Edit1.Text;\nend;\n\nbegin\nend.";
    Load(QStringLiteral("PascalScript"), QString::fromLatin1(script),
         QString::fromLatin1(kDialogPage) + QString::fromLatin1(kReportPage));
    report.OnRunDialogs = QStringLiteral("RunDialogs");
    WhenShown([](QWidget* window) {
        QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("x"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join(u'\n').toStdString();
    // The x was typed in the dialog; the 1 is the ModalResult of OkButton, added by the script
    // after closing.
    EXPECT_EQ(BuiltText(), QStringLiteral("x1"));
}

// Qt normally uses arrow keys inside a list and Tab to move the focus, so the window would not see
// them as ordinary key presses. The page's event has to get them all the same.
TEST_F(DialogForm, ArrowsAndTabReachThePagesKeyEvent)
{
    // kDialogPage names KeyDown as its OnKeyDown event, and this script defines it. It writes each
    // key code and a space into the edit.
    const char* script = "procedure KeyDown(Sender: TObject; var Key: Word; Shift: Integer);\nbegin\n"
                         "  Edit1.Text := Edit1.Text + IntToStr(Key) + ' ';\nend;\n\n"
                         "procedure Memo1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                         "  Memo1.Text := Edit1.Text;\nend;\n\nbegin\nend.";
    Load(QStringLiteral("PascalScript"), QString::fromLatin1(script),
         QString::fromLatin1(kDialogPage) + QString::fromLatin1(kReportPage));
    WhenShown([](QWidget* window) {
        auto* list = window->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        // A window that is not yet active gives no widget the focus.
        QApplication::setActiveWindow(window);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        // Tab is sent to whichever widget has the focus after the Down key, and to the list if
        // none has it.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused != nullptr ? focused : list, Qt::Key_Tab);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join(u'\n').toStdString();
    // The script gets Windows virtual-key codes, not Qt's: 40 for Down and 9 for Tab. The space
    // after the 9 is gone because BuiltText trims.
    EXPECT_EQ(BuiltText(), QStringLiteral("40 9"));
}

// Calls ShowModal on the page directly, so the template needs neither a report page nor a script
// with events.
TEST_F(DialogForm, MovingTheWindowIsCopiedBackIntoThePage)
{
    Load(QStringLiteral("PascalScript"), QStringLiteral("begin end."), QString::fromLatin1(kDialogPage));
    auto* page = dynamic_cast<TfrxDialogPage*>(report.FindObject(QStringLiteral("DialogPage1")));
    ASSERT_NE(page, nullptr);
    WhenShown([](QWidget* window) {
        window->move(window->x() + 37, window->y() + 11);
        // Keeps handling events for 400 ms, so that the move has arrived at the form before OK
        // closes the window.
        QTest::qWait(400);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    // Taken before the window is shown, as the position to compare with afterwards.
    const int left = page->DialogForm()->Left();
    EXPECT_EQ(page->ShowModal(), platform::mrOk);
    EXPECT_EQ(page->Left(), page->DialogForm()->Left());
    // Without this check the one above would also pass if neither the page nor the form had
    // noticed the move. No exact distance is asked for, only that the position is a different one.
    EXPECT_NE(page->Left(), left);
}

// A form that was just made refuses to close; Initialize changes that.
TEST_F(DialogForm, ClosingIsRefusedUntilThePageInstallsItsHandler)
{
    Load(QStringLiteral("PascalScript"), QStringLiteral("begin end."), QString::fromLatin1(kDialogPage));
    auto* page = dynamic_cast<TfrxDialogPage*>(report.FindObject(QStringLiteral("DialogPage1")));
    ASSERT_NE(page, nullptr);
    platform::TForm* form = page->DialogForm();
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Visible());
    page->Initialize();
    // The refused Close left the form visible, so it was Initialize that hid it.
    EXPECT_FALSE(form->Visible());
    // Shown again so that the second Close has an open window to act on.
    form->Show();
    form->Close();
    EXPECT_FALSE(form->Visible());
}

// The form takes its mode from the Tag of the owner passed in: 318 makes a thread-safe form, 0 an
// ordinary one. The ordinary form has the values of its resource, such as a caption of one space
// and a client width of 115. The thread-safe one skips the resource and keeps the values it has
// without it, such as a width of 320.
TEST_F(DialogForm, TheFormResourceIsSkippedInThreadSafeMode)
{
    const struct {
        qint32 tag;
        bool threadSafe;
        const char* caption;
        int clientWidth;
        bool keyPreview;
        int left;
    } cases[] = {
        {0, false, " ", 115, true, 200},
        {318, true, "", 320, false, 0},
    };
    for (const auto& c : cases) {
        platform::TComponent owner(nullptr);
        owner.SetTag(c.tag);
        TfrxDialogForm form(&owner);
        EXPECT_EQ(form.ThreadSafe(), c.threadSafe) << c.tag;
        // The component passed in serves for its Tag and does not become the owner, so it will not
        // delete the form, which is a local here.
        EXPECT_EQ(form.Owner(), nullptr) << c.tag;
        EXPECT_EQ(form.Caption(), QString::fromLatin1(c.caption)) << c.tag;
        EXPECT_EQ(form.ClientWidth(), c.clientWidth) << c.tag;
        EXPECT_EQ(form.KeyPreview(), c.keyPreview) << c.tag;
        EXPECT_EQ(form.Left(), c.left) << c.tag;
    }
    // A page of a report with the thread-safe engine asks for such a form.
    report.EngineOptions()->SetEnableThreadSafe(true);
    // Made after the option is set, since the page passes the report's setting on to its form.
    auto* page = new TfrxDialogPage(&report);
    auto* form = dynamic_cast<TfrxDialogForm*>(page->DialogForm());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ThreadSafe());
    // The mode travels in the Tag of the page, so the Tag has to read 0 again once the form is
    // made.
    EXPECT_EQ(page->Tag(), 0);
}

// Another thread holds the template lock while this one deletes a page; the delete may only return
// after the lock is free.
TEST_F(DialogForm, DestroyingAPageWaitsForATemplateReadOnAnotherThread)
{
    auto* page = new TfrxDialogPage(&report);
    // Belongs to the page and is deleted with it, so the page is not empty when it is destroyed.
    new TfrxEditControl(page);
    std::atomic<bool> locked{false};
    std::atomic<bool> released{false};
    std::thread reader([&] {
        // Held until the lambda ends, so also during the sleep.
        const std::lock_guard lock(frxTemplateLock());
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Set while the lock is still held. Whoever gets the lock afterwards is sure to see it as
        // true.
        released = true;
    });
    // Waits until the reader has the lock. Otherwise the delete could come first, and the test
    // would show nothing about waiting.
    while (!locked)
        std::this_thread::yield();
    delete page;
    EXPECT_TRUE(released);
    // A thread that is still joinable when its object is destroyed ends the program.
    reader.join();
    // The destructor has also taken the page off the report's list.
    EXPECT_TRUE(report.Objects().empty());
}

// The page gets its window while the engine is running and must keep it usable after the engine
// has stopped.
TEST_F(DialogForm, APageMadeBeforeTheEngineShutDownStillShows)
{
    Load(QStringLiteral("PascalScript"), QStringLiteral("begin end."), QString::fromLatin1(kDialogPage));
    auto* page = dynamic_cast<TfrxDialogPage*>(report.FindObject(QStringLiteral("DialogPage1")));
    ASSERT_NE(page, nullptr);
    frxEngineShutdown();
    // Starts the engine again however the test is left, also through a failed assertion. Later
    // tests and the suite's tear-down count on a running engine.
    const platform::TScopeExit restart([] { frxEngineStartup(); });
    WhenShown([](QWidget* window) {
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    EXPECT_EQ(page->ShowModal(), platform::mrOk);
    // A page can still be made without the engine, but its DialogForm is null, so code that uses
    // the form has to allow for that.
    auto* later = new TfrxDialogPage(&report);
    EXPECT_EQ(later->DialogForm(), nullptr) << "no engine, no window";
}

// The template gives both an outer size of 500 by 400 and a client size of 300 by 200, which do
// not have to agree.
TEST_F(DialogForm, AStoredClientSizeWinsOverTheOuterSize)
{
    Load(QStringLiteral("PascalScript"), QStringLiteral("begin end."),
         QStringLiteral("<TfrxDialogPage Name=\"D\" Width=\"500\" Height=\"400\" ClientWidth=\"300\" "
                        "ClientHeight=\"200\" Left=\"10\" Top=\"20\"/>"));
    auto* page = dynamic_cast<TfrxDialogPage*>(report.FindObject(QStringLiteral("D")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->DialogForm()->ClientWidth(), 300);
    EXPECT_EQ(page->DialogForm()->ClientHeight(), 200);
    EXPECT_EQ(page->DialogForm()->Left(), 10);
    EXPECT_EQ(page->ClientWidth(), 300);
    // The page keeps the outer width as it was stored and does not work it out again from the
    // window, whose client width is 300.
    EXPECT_EQ(page->Width(), 500);
}

// A template's dialog page read and written again with its window made
// keeps its four sizes, and its window shows the stored client size.
TEST_F(DialogForm, APageKeepsItsStoredSizesThroughLoadAndSave)
{
    const QString fixture = QString::fromLatin1(KELVORA_TEST_DATA) + QStringLiteral("/vizadivive/report/plain.fr3");
    QByteArray saved;
    // Round 0 reads the template file; round 1 reads what round 0 saved.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 0) {
            ASSERT_TRUE(report.LoadFromFile(fixture));
        } else {
            platform::TMemoryStream stream(saved);
            report.LoadFromStream(stream);
        }
        auto* page = dynamic_cast<TfrxDialogPage*>(report.FindObject(QStringLiteral("DialogPage1")));
        ASSERT_NE(page, nullptr);
        // The window has to exist before the sizes are read, since the point is that it does not
        // overwrite them with its own.
        ASSERT_NE(page->DialogForm(), nullptr);
        EXPECT_EQ(page->Width(), 300);
        EXPECT_EQ(page->Height(), 200);
        EXPECT_EQ(page->ClientWidth(), 292);
        EXPECT_EQ(page->ClientHeight(), 170);
        platform::TMemoryStream out;
        report.SaveToStream(out);
        // Round 0 has no earlier save to compare with. In round 1 the bytes must be the same, so
        // saving a report that was just read changes nothing.
        if (round == 1) {
            EXPECT_EQ(out.Bytes(), saved);
        }
        saved = out.Bytes();
    }
    auto* page = dynamic_cast<TfrxDialogPage*>(report.FindObject(QStringLiteral("DialogPage1")));
    QSize shown;
    WhenShown([&shown](QWidget* window) {
        // The size of a Qt window leaves out its frame, so it is compared with the stored client
        // size of 292 by 170 and not with the outer 300 by 200.
        shown = window->size();
        // Ends the modal loop without a button; the result of ShowModal does not matter here.
        window->close();
    });
    page->ShowModal();
    EXPECT_EQ(shown, QSize(292, 170));
}

} // namespace
