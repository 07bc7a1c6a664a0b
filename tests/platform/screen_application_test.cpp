// The screen and application objects, the forms' additions scripts reach,
// scrolling controls' scroll bars, the find and message dialogs.
#include "platform/data/data_module.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/process.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "printer_system_fake.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// Answers message dialogs with their escape result and notes them; shows
// find dialogs without a window.
class Answers : public TPromptService {
public:
    int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) override
    {
        // Notes the text, the type's number and the button set as bits, so a question with Yes and
        // No reads "Save? 3 3".
        shown << QStringLiteral("%1 %2 %3").arg(msg).arg(int(type)).arg(buttons);
        return MsgDlgEscapeResult(buttons);
    }
    bool ShowFindDialog(TFindDialog& dialog) override
    {
        finds << dialog.ClassName();
        // Returning true tells the dialog that it is shown, so the tests can go on to call Find
        // and Replace without a window.
        return true;
    }
    void CloseFindDialog(TFindDialog& dialog) override { finds << QStringLiteral("closed ") + dialog.ClassName(); }
    QStringList shown;
    QStringList finds;
};

// Puts an Answers object in place of the program's prompt service for the length of one test.
class WithAnswers : public ::testing::Test {
protected:
    WithAnswers()
    {
        auto service = std::make_unique<Answers>();
        // The plain pointer is taken before the move, because the service belongs to
        // SetPromptService afterwards; it is good only while the service stays installed.
        answers = service.get();
        previous = SetPromptService(std::move(service));
    }
    // Puts the earlier service back, so later tests don't meet this one.
    ~WithAnswers() override { SetPromptService(std::move(previous)); }

    Answers* answers;
    std::unique_ptr<TPromptService> previous;
};

TEST(Screen, ListsTheFormsAndDataModulesAlive)
{
    // Forms of other tests may still be alive, so the checks count from these numbers instead of
    // from zero. With 2 forms at the start, first has index 2 and second index 3.
    const int forms = Screen().CustomFormCount();
    const int modules = Screen().DataModuleCount();
    auto first = std::make_unique<TForm>(nullptr);
    {
        TForm second(nullptr);
        TDataModule module(nullptr);
        EXPECT_EQ(Screen().CustomFormCount(), forms + 2);
        EXPECT_EQ(Screen().FormCount(), forms + 2);
        EXPECT_EQ(Screen().CustomForms(forms), first.get());
        EXPECT_EQ(Screen().Forms(forms + 1), &second);
        EXPECT_EQ(Screen().DataModules(modules), &module);
    }
    EXPECT_EQ(Screen().CustomFormCount(), forms + 1);
    EXPECT_EQ(Screen().DataModuleCount(), modules);
    // The second form left the list with its block, so its old index is now one past the end and
    // raises.
    EXPECT_THROW(Screen().Forms(forms + 1), EListError);
    first->Show();
    // The active form follows Qt's active window, which is set by hand so that the check doesn't
    // wait on a window manager.
    QApplication::setActiveWindow(first->Widget());
    EXPECT_EQ(Screen().ActiveForm(), first.get());
    EXPECT_TRUE(first->Active());
    EXPECT_EQ(Screen().PixelsPerInch(), 96);
    EXPECT_GT(Screen().Width(), 0);
    EXPECT_GT(Screen().Fonts()->Count(), 0);
    EXPECT_TRUE(Screen().Fonts()->Sorted());
}

// A form focuses its controls, draws its image and prints it on one page.
TEST(Forms, FocusImageAndPrint)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 200, 100);
    form.SetColor(clRed);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 100, 50);
    auto* edit = new TEdit(&form);
    // The edit sits in the panel, not directly on the form, so taking the focus from the panel
    // below must also take it from the control inside.
    edit->SetParent(panel);
    form.Show();
    QApplication::setActiveWindow(form.Widget());
    EXPECT_TRUE(form.SetFocusedControl(edit));
    EXPECT_EQ(form.ActiveControl(), edit);
    form.DefocusControl(panel, false);
    EXPECT_NE(form.ActiveControl(), edit);
    edit->SetEnabled(false);
    // A disabled control refuses the focus, and the call says so by returning false.
    EXPECT_FALSE(form.SetFocusedControl(edit));
    const std::unique_ptr<TBitmap> image = form.GetFormImage();
    EXPECT_EQ(image->Width(), 200);
    // The point (150, 80) lies outside the panel's 100 by 50 area and so shows the form's own
    // colour. The alpha bits are forced on, which leaves only red, green and blue to compare.
    EXPECT_EQ(image->ToImage().pixel(150, 80) | 0xFF000000u, qRgb(255, 0, 0));

    testsupport::FakePrinterSystem printers;
    // With no destination known, printing raises before any job is made; the job count of 1
    // further down relies on that.
    EXPECT_THROW(form.Print(&printers), EPrinter);
    printers.destinations = {QStringLiteral("Office")};
    printers.defaultDestination = QStringLiteral("Office");
    form.SetCaption(QStringLiteral("Order"));
    form.Print(&printers);
    ASSERT_EQ(printers.jobs.size(), 1);
    // The form's caption becomes the title of the print job.
    EXPECT_EQ(printers.jobs[0].settings.title, QStringLiteral("Order"));
    EXPECT_EQ(printers.jobs[0].pages.size(), 1);
    EXPECT_TRUE(printers.jobs[0].finished);
}

// A scroll box shows the range and position its scroll bars are given.
TEST(Forms, ScrollBoxesFollowTheirScrollBars)
{
    TForm form(nullptr);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 100, 80);
    form.Show();
    TControlScrollBar* vert = box->VertScrollBar();
    EXPECT_EQ(vert->Kind(), sbVertical);
    // The range comes first because the position is limited by it.
    vert->SetRange(500);
    vert->SetPosition(120);
    auto* area = qobject_cast<QScrollArea*>(box->Widget());
    EXPECT_EQ(area->verticalScrollBar()->value(), 120);
    EXPECT_EQ(vert->ScrollPos(), 120);
    vert->SetPosition(900);
    // A position past the range is cut to the range itself: 900 becomes 500.
    EXPECT_EQ(vert->Position(), 500);
    TControlScrollBar copy(sbHorizontal);
    copy.Assign(vert);
    EXPECT_EQ(copy.Range(), 500);
    // Assign takes over the range but leaves the kind the copy was made with.
    EXPECT_EQ(copy.Kind(), sbHorizontal);
    auto* edit = new TEdit(&form);
    edit->SetParent(box);
    edit->SetBounds(10, 300, 50, 20);
    vert->SetPosition(0);
    box->ScrollInView(edit);
    // The edit's lower edge is at 300 + 20 = 320, and the box scrolls just far enough to bring
    // that edge to the bottom of its client area.
    EXPECT_EQ(vert->Position(), 300 + 20 - box->ClientHeight());
}

// Closing the main window waits for the windows that run loops of their
// own; the terminate flag is set at once.
TEST(Application, RequestTerminateClosesTheMainWindowAfterModalWindows)
{
    QMainWindow main;
    main.show();
    Application().SetMainWindow(&main);
    TForm dialog(nullptr);
    // The timer fires inside the loop that ShowModal runs below, so the request is made while a
    // modal window is open.
    QTimer::singleShot(0, [&] {
        Application().RequestTerminate();
        EXPECT_TRUE(Terminated());
        // Gives the event loop time to close the main window too early, which the next check would
        // catch.
        QTest::qWait(120);
        EXPECT_TRUE(main.isVisible());
        // Ending the modal loop is what lets the pending close go ahead; the wait after ShowModal
        // allows it up to two seconds.
        dialog.SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 2000));
    // The flag and the main window are global, and the window is a local of this test, so both are
    // reset before it goes.
    SetTerminated(false);
    Application().SetMainWindow(nullptr);
}

// The program quitting while a modal window runs its loop (a script's
// Terminate, the shell's exit) ends that window as cancelled, and the
// program's own loop then ends with the code it was given.
TEST(Application, QuittingEndsAModalWindowAsCancelled)
{
    TForm dialog(nullptr);
    // Stays at -1 if ShowModal never returns, which differs from the result that is expected.
    int result = -1;
    QTimer guard;
    // If quitting doesn't end the dialog, this ends it after five seconds with mrAbort, so the
    // test fails on the result instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [&] { dialog.SetModalResult(mrAbort); });
    // Runs once exec() below has started, so the modal loop is nested in the program's own loop,
    // and exit() has to end both.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(20, [] { QCoreApplication::exit(3); });
        guard.start(5000);
        result = dialog.ShowModal();
        guard.stop();
    });
    EXPECT_EQ(QApplication::exec(), 3);
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(dialog.Widget()->isVisible());
}

TEST(Application, MakesFormsShowsExceptionsAndIdles)
{
    TCustomForm* form = Application().CreateForm(TForm::StaticClassInfo());
    EXPECT_EQ(form->Owner(), &Application());
    // The class given must be a form; a button's class is refused with a cast error.
    EXPECT_THROW(Application().CreateForm(TButton::StaticClassInfo()), EInvalidCast);
    delete form;

    QStringList seen;
    Application().OnException = [&](TObject*, const Exception& e) { seen << e.Message(); };
    try {
        throw EConvertError(QStringLiteral("bad"));
    } catch (const std::exception&) {
        // Called inside the catch block with no more than a null sender: the exception passed to
        // OnException is the one being handled at that moment.
        Application().HandleException(nullptr);
    }
    // The handler refers to a local list, so it is taken off before the test ends.
    Application().OnException = nullptr;
    EXPECT_EQ(seen, QStringList{QStringLiteral("bad")});

    // Idle while a loop waits for events; not done asks for more.
    int idles = 0;
    QEventLoop loop;
    // Ends the loop after two seconds if idle calls stop coming, so that the count below fails
    // instead of the test hanging.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    Application().OnIdle = [&](TObject*, bool& done) {
        // The first two calls leave done false, which asks for another call without a new event;
        // the third sets it and quits the loop.
        done = ++idles >= 3;
        if (done)
            loop.quit();
    };
    loop.exec();
    Application().OnIdle = nullptr;
    EXPECT_EQ(idles, 3);

    EXPECT_EQ(KeysToShiftState(0), 0);
    EXPECT_EQ(KeysToShiftState(0x4 | 0x8 | 0x1), ssShift | ssCtrl | ssLeft);
    EXPECT_EQ(KeyDataToShiftState(0x20000000), ssAlt);
    EXPECT_TRUE(IsAccel('F', QStringLiteral("&File")));
    // A doubled ampersand stands for a literal one, so the F after it is no accelerator.
    EXPECT_FALSE(IsAccel('F', QStringLiteral("&&File")));
    EXPECT_FALSE(IsAccel('X', QStringLiteral("&File")));

    TForm other(nullptr);
    other.Show();
    TForm active(nullptr);
    active.Show();
    QApplication::setActiveWindow(active.Widget());
    // The active window is left enabled and the others are disabled. The returned list must be
    // handed to EnableTaskWindows to undo this.
    const TTaskWindowList list = DisableTaskWindows();
    EXPECT_FALSE(other.Widget()->isEnabled());
    EXPECT_TRUE(active.Widget()->isEnabled());
    EnableTaskWindows(list);
    EXPECT_TRUE(other.Widget()->isEnabled());
    EXPECT_THROW(ValidParentForm(nullptr), EInvalidOperation);
}

// The find and replace dialogs report each search to their owner.
TEST_F(WithAnswers, FindAndReplaceDialogsReportEachSearch)
{
    TReplaceDialog replace(nullptr);
    QStringList events;
    replace.OnReplace = [&](TObject*) { events << replace.FindText() + QStringLiteral(">") + replace.ReplaceText(); };
    replace.OnFind = [&](TObject*) { events << QStringLiteral("find ") + replace.FindText(); };
    replace.OnClose = [&](TObject*) { events << QStringLiteral("closed"); };
    EXPECT_TRUE(replace.Execute());
    EXPECT_TRUE(replace.Showing());
    // The options are a set of bits, one for each option's number, and replace the dialog's
    // earlier ones before the event is raised.
    replace.Find(QStringLiteral("a"), 1u << frFindNext);
    replace.Replace(QStringLiteral("a"), QStringLiteral("b"), 1u << frReplaceAll);
    EXPECT_TRUE(replace.HasOption(frReplaceAll));
    replace.CloseDialog();
    // The events come in the order of the calls, and OnReplace already sees both texts.
    EXPECT_EQ(events, (QStringList{QStringLiteral("find a"), QStringLiteral("a>b"), QStringLiteral("closed")}));
    EXPECT_EQ(answers->finds, (QStringList{QStringLiteral("TReplaceDialog"), QStringLiteral("closed TReplaceDialog")}));
    replace.SetPosition({30, 40});
    EXPECT_EQ(replace.Left(), 30);
}

TEST_F(WithAnswers, MessagesAtAPlaceGoThroughThePromptService)
{
    // The answer is the escape result of the buttons on offer: No for Yes and No, OK when there is
    // nothing else.
    EXPECT_EQ(MessageDlgPos(QStringLiteral("Save?"), mtConfirmation, MsgDlgSet({mbYes, mbNo}), 0, 5, 6), mrNo);
    EXPECT_EQ(MessageDlgPosHelp(QStringLiteral("Help?"), mtWarning, MsgDlgSet({mbOK}), 7, 5, 6,
                                QStringLiteral("/bin/true")),
              mrOk);
    ShowMessagePos(QStringLiteral("Done"), 1, 2);
    // Yes and No are bits 0 and 1, giving 3, and OK is bit 2, giving 4. The message without a
    // choice of buttons therefore went out with OK alone.
    EXPECT_EQ(answers->shown, (QStringList{QStringLiteral("Save? 3 3"), QStringLiteral("Help? 0 4"),
                                           QStringLiteral("Done 4 4")}));
    const std::unique_ptr<TForm> dialog = CreateMessageDialog(QStringLiteral("Sure?"), mtWarning,
                                                              MsgDlgSet({mbYes, mbNo, mbCancel}));
    EXPECT_EQ(dialog->Caption(), MsgDlgCaption(mtWarning));
    // The button is found by its component name, so the name has to stay "No" whatever its caption
    // says.
    auto* no = dynamic_cast<TButton*>(dialog->FindComponent(QStringLiteral("No")));
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(no->ModalResult(), mrNo);
    // Queued before ShowModal, because that call blocks until the click has been handled in its
    // loop.
    QTimer::singleShot(0, [no] { QTest::mouseClick(no->Widget(), Qt::LeftButton); });
    EXPECT_EQ(dialog->ShowModal(), mrNo);
}

} // namespace
