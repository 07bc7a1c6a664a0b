/*
 * Checks the message, input, file and colour dialogs in two ways: against the real Qt dialogs, and
 * against a fake prompt service that records what it was asked. A real dialog blocks its caller in
 * an event loop of its own, so a test first queues a timer and then makes the call, and the
 * timer's code inspects and answers the dialog from inside that loop. Tests on the fixture put the
 * fake in the service's place and hand the earlier service back afterwards. Pure rules, such as
 * filter parsing, button sets and published defaults, are compared row by row with tables.
 */
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/dialog_texts.h"
#include "platform/widgets/forms.h"
#include "platform/runtime/scope_guards.h"
#include "file_dialog_answers.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace platform;

// Answers every prompt from its fields, and records what it was asked.
class FakePrompts : public TPromptService {
public:
    // Caption and text go into one entry with a bar between them, while the other prompts record a
    // single string each. A test that compares the whole list has to allow for that.
    int MessageBox(const QString& text, const QString& caption, quint32 flags) override
    {
        asked << caption + QLatin1Char('|') + text;
        lastFlags = flags;
        return answer;
    }
    // The unnamed last argument is not recorded, so no test on the fake can tell what was passed
    // there.
    int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) override
    {
        asked << msg;
        lastType = type;
        lastButtons = buttons;
        return answer;
    }
    // The typed text is written to the value even when the answer is a refusal. That lets a test
    // prove that the calling function, and not the service, keeps the caller's value on a cancel.
    bool InputQuery(const QString&, const QString& prompt, QString& value) override
    {
        asked << prompt;
        value = typed;
        return confirm;
    }
    // The filters are noted before the answer is looked at, so they can be checked for a refused
    // dialog too. On a confirm the files go in through the dialog's own Accept, which puts its
    // handling of extensions and of the kind index under test; on a refusal the dialog is left
    // untouched.
    bool ExecuteFileDialog(TOpenDialog& dialog) override
    {
        filters = FilterToNameFilters(dialog.Filter());
        if (confirm)
            dialog.Accept(files, filterIndex);
        return confirm;
    }

    QStringList asked;
    TMsgDlgType lastType = mtCustom;
    TMsgDlgButtons lastButtons = 0;
    quint32 lastFlags = 0;
    // Returned as it stands by both message functions, so a test sets an ID value before a
    // MessageBox call and a modal result before a MessageDlg call.
    int answer = mrNone;
    QString typed;
    // One switch for the input prompt and the file dialog alike; a test that turns it off refuses
    // both from then on.
    bool confirm = true;
    QStringList filters;
    QStringList files;
    // Counts from 1, like the dialogs' FilterIndex.
    int filterIndex = 1;
};

// Fixture for tests that must not open a window. Tests declared without it run with whatever
// service is installed by default, which is why the earlier one has to come back after each test.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakePrompts>();
        // The plain pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The service owns the fake from then on, and the pointer is good only until TearDown.
        prompts = fake.get();
        previous = SetPromptService(std::move(fake));
    }
    void TearDown() override { SetPromptService(std::move(previous)); }

    FakePrompts* prompts = nullptr;
    std::unique_ptr<TPromptService> previous;
};

TEST(DialogFilters, PlatformFiltersBecomeQtNameFilters)
{
    struct Row {
        const char* filter;
        QStringList expected;
    };
    const Row rows[] = {
        {"", {}},
        {"Text files|*.txt", {"Text files (*.txt)"}},
        {"Reports (*.fr3)|*.fr3|All files|*.*", {"Reports (*.fr3) (*.fr3)", "All files (*.*)"}},
        {"Pictures|*.bmp;*.png; *.jpg", {"Pictures (*.bmp *.png *.jpg)"}},
        {"No mask", {"No mask (*)"}},
        {"Odd|*.a|Trailing", {"Odd (*.a)", "Trailing (*)"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FilterToNameFilters(QString::fromUtf8(r.filter)), r.expected) << r.filter;
}

// An empty default extension turns the feature off, whatever the kind. Otherwise the default wins
// if it is among the kind's masks, else the kind's first mask gives the extension: for
// "*.bmp;*.png" a default of png stays png, but jpg becomes bmp. A mask that names no plain
// extension ("*.*", "*", "*.htm?") and a kind outside the list, such as 0 or 9, fall back to the
// default.
TEST(DialogFilters, ANameTypedWithoutExtensionGetsTheChosenKinds)
{
    const char* pictures = "图片|*.bmp;*.png|PNG|*.png|所有文件|*.*|无扩展名|*|多种|*.htm?";
    struct Row {
        const char* filter;
        const char* defaultExt;
        int kind;
        const char* expected;
    };
    const Row rows[] = {
        {"Report 文件 (*.rmp)|*.rmp|Adobe Acrobat Document (*.pdf)|*.pdf", "rmp", 2, "pdf"},
        {"Report 文件 (*.rmp)|*.rmp|Adobe Acrobat Document (*.pdf)|*.pdf", "rmp", 1, "rmp"},
        {"Report 文件 (*.rmp)|*.rmp|Adobe Acrobat Document (*.pdf)|*.pdf", "", 2, ""},
        {pictures, "png", 1, "png"}, // the kind takes the default
        {pictures, "jpg", 1, "bmp"},
        {pictures, "jpg", 2, "png"},
        {pictures, "jpg", 3, "jpg"},
        {pictures, "jpg", 4, "jpg"},
        {pictures, "jpg", 5, "jpg"},
        {pictures, "jpg", 0, "jpg"}, // no kind chosen
        {pictures, "jpg", 9, "jpg"},
        {"", "txt", 1, "txt"},
    };
    for (const Row& r : rows) {
        TSaveDialog dialog(nullptr);
        dialog.SetFilter(QString::fromUtf8(r.filter));
        dialog.SetDefaultExt(QString::fromUtf8(r.defaultExt));
        EXPECT_EQ(dialog.ExtensionFor(r.kind), QString::fromUtf8(r.expected)) << r.filter << " kind " << r.kind;
    }
}

// Results are compared as a vector, so the order of the buttons counts as well as their presence.
// Esc gives Cancel if the set has it, else No, else OK; with none of these, as for Abort, Retry
// and Ignore, it gives mrCancel although no button returns that. The bare 3 is the same set as Yes
// and No, held as bits.
TEST(DialogButtons, ButtonSetsGiveTheirButtonsAndResults)
{
    struct Row {
        TMsgDlgButtons set;
        std::vector<int> results;
        int escape;
    };
    const Row rows[] = {
        {MsgDlgSet({mbYes, mbNo}), {mrYes, mrNo}, mrNo},
        {3, {mrYes, mrNo}, mrNo},
        {MsgDlgSet({mbOK}), {mrOk}, mrOk},
        {MsgDlgSet({mbOK, mbCancel}), {mrOk, mrCancel}, mrCancel},
        {MsgDlgSet({mbYes, mbNo, mbCancel}), {mrYes, mrNo, mrCancel}, mrCancel},
        {MsgDlgSet({mbAbort, mbRetry, mbIgnore}), {mrAbort, mrRetry, mrIgnore}, mrCancel},
        {MsgDlgSet({mbYes, mbNo, mbAll, mbNoToAll, mbYesToAll}), {mrYes, mrNo, mrAll, mrNoToAll, mrYesToAll}, mrNo},
        {MsgDlgSet({mbHelp}), {mrNone}, mrCancel},
    };
    for (const Row& r : rows) {
        std::vector<int> results;
        for (const TMsgDlgButtonInfo& b : MsgDlgButtonList(r.set))
            results.push_back(b.modalResult);
        EXPECT_EQ(results, r.results) << r.set;
        EXPECT_EQ(MsgDlgEscapeResult(r.set), r.escape) << r.set;
    }
}

TEST(DialogButtons, TheDefaultMessageDialogReturnsThePressedButtonsResult)
{
    // The real message box, answered by pressing its Yes button.
    const std::pair<TDialogText, int> presses[] = {
        {TDialogText::Yes, mrYes}, {TDialogText::No, mrNo}, {TDialogText::YesToAll, mrYesToAll}};
    for (const auto& [word, result] : presses) {
        // The zero timer is queued before the blocking call below and fires in the message box's
        // own event loop. The button is found by the word from DialogText, so the test follows the
        // program's wording instead of fixing it here. The caption is captured by value.
        QTimer::singleShot(0, [caption = DialogText(word)] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->objectName() == "MessageDlg")
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == caption)
                            b->click();
        });
        // Returns only after the queued click. The set holds each of the pressed buttons, so a
        // wrong mapping shows as another button's result.
        EXPECT_EQ(MessageDlg(QStringLiteral("Replace?"), mtConfirmation, MsgDlgSet({mbYes, mbNo, mbYesToAll})), result);
    }
}

// Each kind of message dialog is captioned, and its buttons are worded, in
// the program's language.
TEST(DialogButtons, MessageDialogsSpeakChinese)
{
    const struct {
        TMsgDlgType type;
        const char* caption;
    } rows[] = {{mtWarning, "警告"}, {mtError, "错误"}, {mtInformation, "信息"}, {mtConfirmation, "确认"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caption);
        QString caption;
        QStringList buttons;
        // Capturing by reference is sound here because MessageDlg does not return before the box
        // is closed, so the locals outlive the callback.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // The box is closed without choosing a button, as only its wording matters; the call's
            // result is ignored.
            box->reject();
        });
        MessageDlg(QStringLiteral("?"), row.type, MsgDlgSet({mbYes, mbNo, mbOK, mbCancel}));
        EXPECT_EQ(caption, QString::fromUtf8(row.caption));
        // Both lists are sorted, because the order in which the box hands out its buttons is no
        // part of this check.
        buttons.sort();
        QStringList expected{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("确定"),
                             QStringLiteral("取消")};
        expected.sort();
        EXPECT_EQ(buttons, expected);
    }
}

// Only the button set part of the flags decides the list; icon and default button bits are mixed
// into some rows to show that they change nothing. Esc gives Cancel where there is one and No for
// a Yes and No box. Unlike the message dialog, an Abort, Retry and Ignore box answers Esc with one
// of its own buttons, IDABORT.
TEST(DialogButtons, MessageBoxFlagsGiveTheirButtonsInOrder)
{
    struct Row {
        quint32 flags;
        std::vector<int> ids;
        int escape;
    };
    const Row rows[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO | MB_ICONERROR, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
        {0x0E, {IDOK}, IDOK}, // a set the platform does not know
    };
    for (const Row& r : rows) {
        std::vector<int> ids;
        for (const TMessageBoxButton& b : MessageBoxButtonList(r.flags))
            ids.push_back(b.id);
        EXPECT_EQ(ids, r.ids) << r.flags;
        EXPECT_EQ(MessageBoxEscapeResult(r.flags), r.escape) << r.flags;
    }
}

TEST(DialogButtons, TheDefaultMessageBoxShowsItsCaptionAndReturnsThePressedButtonsId)
{
    QString shownCaption;
    QString shownText;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->objectName() == "MessageBox") {
                shownCaption = box->windowTitle();
                shownText = box->text();
                // MB_DEFBUTTON2 picks the second button of the Yes and No pair. Clicking whatever
                // the box holds as its default then ties the flag to the returned IDNO.
                EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("否(&N)"));
                box->defaultButton()->click();
            }
    });
    EXPECT_EQ(MessageBox(QStringLiteral("覆盖吗？"), QStringLiteral("错误"), MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(shownCaption, QStringLiteral("错误"));
    EXPECT_EQ(shownText, QStringLiteral("覆盖吗？"));
}

// A message too tall for the screen, from each way the program shows one,
// stays inside the screen's free area with every button; its first lines
// show with a count of the rest, the whole text scrolls in its details, and
// Enter and Esc answer as they do for a short message, which stays as it was.
namespace long_messages {

// A rectangle as the X geometry argument writes it.
std::string GeometryText(const QRect& r)
{
    // A rectangle of 200 by 100 at (10, -5) reads "200x100+10+-5": the plus stays in front of a
    // negative offset.
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

// The window's frame and its visible buttons inside the free area of its screen.
void ExpectOnScreen(QWidget& window, const char* when)
{
    const auto text = GeometryText;
    // The available geometry leaves out panels and docks, so a window under a panel fails although
    // it lies on the screen.
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << when << ": " << text(window.frameGeometry()) << " in " << text(area);
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // A button's own position is relative to its parent, which may be nested inside the
        // window, so its corner is mapped to screen coordinates before the comparison. Hidden
        // buttons are passed over.
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (button->isVisible()) {
            EXPECT_TRUE(area.contains(place)) << when << ": " << button->text().toStdString() << " at " << text(place);
        }
    }
}

// The text of the window's scrolling part that holds the whole message, if any.
bool HoldsWhole(QWidget& window, const QString& text)
{
    // The two editor classes share no base class that has toPlainText, so each is searched on its
    // own. A collapsed details part is not visible and does not count, which lets callers use this
    // to wait until the details have opened.
    for (QTextEdit* edit : window.findChildren<QTextEdit*>())
        if (edit->isVisible() && edit->toPlainText() == text)
            return true;
    for (QPlainTextEdit* edit : window.findChildren<QPlainTextEdit*>())
        if (edit->isVisible() && edit->toPlainText() == text)
            return true;
    return false;
}

// The text shown outside any scrolling part.
QString ShownText(QWidget& window)
{
    // A message box is asked for its text directly; in other windows the visible labels are joined
    // line by line, leaving out labels without text, such as one that only carries a picture.
    if (auto* box = qobject_cast<QMessageBox*>(&window))
        return box->text();
    QStringList texts;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

// Waits on the event loop, until ready holds, for the modal window the
// call shows, checks it, then presses key in it. Fails the test instead of
// waiting for ever when the window never becomes ready.
void WhenShown(const std::function<bool(QWidget&)>& step)
{
    // The timer is not owned by this function, which returns before the window exists. It removes
    // itself with deleteLater, since it must not be destroyed inside its own timeout signal.
    auto* poll = new QTimer;
    QElapsedTimer limit;
    limit.start();
    // The step and the started clock are copied into the callback, but anything the step itself
    // captured by reference must live until the blocking call returns. A step that returns false
    // is run again at the next tick, so it can work through several stages; true ends the polling.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step, limit] {
        QWidget* window = QApplication::activeModalWidget();
        // Exposure is waited for as well as visibility, because a window that is not yet on the
        // screen has no settled frame to measure.
        if (window != nullptr && window->isVisible() && window->windowHandle() != nullptr
            && window->windowHandle()->isExposed() && step(*window)) {
            poll->deleteLater();
            return;
        }
        if (limit.elapsed() > 15000) {
            ADD_FAILURE() << "the message window never became ready: "
                          << (window != nullptr ? window->metaObject()->className() : "none") << ", focus "
                          << (QApplication::focusWidget() != nullptr
                                  ? QApplication::focusWidget()->metaObject()->className()
                                  : "none");
            poll->deleteLater();
            // Closing the window lets the blocking call return, so the test goes on and reports
            // its failure instead of hanging.
            if (window != nullptr)
                window->close();
        }
    });
    poll->start(10);
}

} // namespace long_messages

TEST(LongMessages, FitTheScreenKeepTheWholeTextAndAnswerAsBefore)
{
    using namespace long_messages;
    QStringList many;
    for (int i = 1; i <= 1000; ++i)
        many << QStringLiteral("图片 %1：picture%1.jpg 超出了解码限制，未读入").arg(i);
    // The cut flag says whether the text is expected to be shortened. There are two ways of being
    // too tall: a great many lines, and one line that wraps into a great many.
    const struct {
        const char* name;
        QString text;
        bool cut;
    } texts[] = {
        {"short", QStringLiteral("第一行\n第二行\n第三行"), false},
        {"1000 lines", many.join(QLatin1Char('\n')), true},
        {"one long line", QString(40000, QLatin1Char('x')), true},
    };
    // Each way of showing a message is wrapped as a function from text to an int, so one loop can
    // try them all. The standard message answers Ok to both keys, and the form is tried with Esc.
    const struct {
        const char* name;
        std::function<int(const QString&)> show;
        // The keys that answer and their results.
        std::vector<std::pair<Qt::Key, int>> keys;
    } paths[] = {
        {"MessageDlg", [](const QString& t) { return MessageDlg(t, mtError, MsgDlgSet({mbOK, mbCancel})); },
         {{Qt::Key_Return, mrOk}, {Qt::Key_Escape, mrCancel}}},
        {"MessageBox", [](const QString& t) { return MessageBox(t, QStringLiteral("错误"), MB_OKCANCEL | MB_ICONHAND); },
         {{Qt::Key_Return, IDOK}, {Qt::Key_Escape, IDCANCEL}}},
        {"standard message",
         [](const QString& t) { return int(ShowStandardMessage(QMessageBox::Critical, nullptr, QStringLiteral("错误"), t)); },
         {{Qt::Key_Return, QMessageBox::Ok}, {Qt::Key_Escape, QMessageBox::Ok}}},
        {"message dialog form",
         [](const QString& t) { return CreateMessageDialog(t, mtError, MsgDlgSet({mbOK, mbCancel}))->ShowModal(); },
         {{Qt::Key_Escape, mrCancel}}},
    };
    // Taken from Qt's own translation context, so it matches the button's text whatever
    // translation is loaded.
    const QString details = QMessageBox::tr("Show Details...");
    for (const auto& path : paths)
        for (const auto& text : texts)
            for (const auto& [key, result] : path.keys) {
                SCOPED_TRACE(std::string(path.name) + ", " + text.name + (key == Qt::Key_Return ? ", Enter" : ", Esc"));
                // Marks the stage of the step below. The first ready tick checks the message as it
                // opened and expands its details; later ticks wait for the details and then press
                // the key.
                bool expanded = false;
                WhenShown([&](QWidget& window) {
                    auto* box = qobject_cast<QMessageBox*>(&window);
                    if (!expanded) {
                        ExpectOnScreen(window, "shown");
                        const QString shown = ShownText(window);
                        // A text has one line more than it has line breaks: 999 breaks make 1000
                        // lines, and the long row of x is one line.
                        const qsizetype lines = text.text.count(QLatin1Char('\n')) + 1;
                        if (!text.cut) {
                            EXPECT_EQ(shown, text.text);
                            if (box != nullptr) {
                                EXPECT_TRUE(box->detailedText().isEmpty());
                            }
                        } else {
                            EXPECT_TRUE(shown.startsWith(text.text.left(10))) << shown.left(80).toStdString();
                            const QStringList shownLines = shown.split(QLatin1Char('\n'));
                            const QString count = shownLines.last();
                            EXPECT_TRUE(count.startsWith(QStringLiteral("……另有 "))) << count.left(80).toStdString();
                            // Lines shown whole, before a cut one or the count.
                            const QStringList textLines = text.text.split(QLatin1Char('\n'));
                            qsizetype whole = 0;
                            // The last shown line is the count itself and is kept out of the
                            // comparison. If 20 of 1000 lines show whole, the count must say 980.
                            // The single long line shows only in part, so no line is whole and the
                            // count must say 1: a line cut short belongs to the rest.
                            while (whole < shownLines.size() - 1 && shownLines[whole] == textLines[whole])
                                ++whole;
                            EXPECT_EQ(count, QStringLiteral("……另有 %1 行，全文见详情。").arg(lines - whole));
                        }
                        // Set before the click, so the next tick goes on to the second stage and
                        // the details are not toggled shut again.
                        expanded = true;
                        if (box != nullptr && text.cut) {
                            for (QAbstractButton* b : box->buttons())
                                if (b->text() == details)
                                    b->click();
                        }
                        // The box needs a pass of its event loop to lay out the opened details. A
                        // short message also takes this extra tick and then goes straight to the
                        // key.
                        return false;
                    }
                    if (text.cut) {
                        // For a window that is not a message box nothing was clicked, so there the
                        // whole text must be visible in a scrolling part without any expanding.
                        if (!HoldsWhole(window, text.text))
                            return false;
                        // Measured a second time because opening the details makes the box taller,
                        // which could push its buttons off the screen.
                        ExpectOnScreen(window, "details shown");
                    }
                    // The key goes to the widget that has the focus, as a real key press would, so
                    // an editor in the details gets the chance to swallow it. The window itself
                    // gets it only when the focus is nowhere or in another window.
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus != nullptr && focus->window() == &window ? focus : &window, key);
                    return true;
                });
                // The call blocks until the step has pressed its key, so WhenShown has to be set
                // up before it.
                EXPECT_EQ(path.show(text.text), result);
            }
}

// A message box opened at a place the caller gives (a report's script gives
// any numbers) keeps that place where its whole frame fits, and is otherwise
// moved the least that brings the frame with every button inside the free
// area of its screen, also once its details have grown it. One negative
// coordinate opens it as a box without a place opens, on the screen.
TEST(MessagePositions, KeptWhereTheFrameFitsOtherwiseMovedTheLeastOntoTheScreen)
{
    using namespace long_messages;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList many;
    for (int i = 1; i <= 300; ++i)
        many << QStringLiteral("第 %1 行：数据集 明细 的字段 金额 不是数字").arg(i);
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"short", QStringLiteral("确定要删除这一页吗？")},
        {"long", many.join(QLatin1Char('\n'))},
    };
    // The corners are asked for relative to the free area, so the rows hold on any screen size.
    // "right edge" leaves just 11 columns for the frame, from right() - 10 to right(), so the box
    // has to move left while its top stays as asked.
    const struct {
        const char* name;
        QPoint at;
        // Where the frame's top-left corner fits, it stays there exactly.
        bool kept;
        // Opened as a box without a place is, only on the screen.
        bool centred;
    } positions[] = {
        {"inside", area.topLeft() + QPoint(40, 30), true, false},
        {"top-left corner", area.topLeft(), true, false},
        {"right edge", QPoint(area.right() - 10, area.top() + 50), false, false},
        {"bottom edge", QPoint(area.left() + 50, area.bottom() - 10), false, false},
        {"bottom-right corner", area.bottomRight(), false, false},
        {"far past", QPoint(100000, 100000), false, false},
        {"far right", QPoint(100000, area.top() + 20), false, false},
        {"one negative", QPoint(-1, 100000), false, true},
    };
    const QString details = QMessageBox::tr("Show Details...");
    const auto text = GeometryText;
    for (const auto& position : positions)
        for (const auto& message : texts) {
            SCOPED_TRACE(std::string(position.name) + ", " + message.name);
            // Separates the check of the box as it opened from the check after its details have
            // grown it.
            bool checked = false;
            QElapsedTimer settle;
            WhenShown([&](QWidget& window) {
                auto* box = qobject_cast<QMessageBox*>(&window);
                if (box == nullptr)
                    return false;
                // The window manager frames and moves the box after it shows:
                // the place is checked once the box is where it should be, or,
                // when it never gets there, after a while, to tell where it is.
                if (!settle.isValid())
                    settle.start();
                const QRect frame = window.frameGeometry();
                // The asked corner is held between the area's near edge and the last place where
                // the frame still fits. right() is the last column inside, hence the + 1: in an
                // area from 0 to 1919 a frame 400 wide asked for at 1909 goes to 1520, and one
                // asked for at 40 stays. The outer max wins for a frame larger than the area,
                // which then starts at the left or top edge.
                const QPoint least(std::max(area.left(), std::min(position.at.x(), area.right() + 1 - frame.width())),
                                   std::max(area.top(), std::min(position.at.y(), area.bottom() + 1 - frame.height())));
                // Framed by a window manager, the box may stand off its place by
                // its frame's left and top edges while the manager sorts out
                // whose corner was asked for; without one the place is exact.
                const QMargins edges = window.windowHandle()->frameMargins();
                const auto near = [&](QPoint p, QPoint q) {
                    return std::abs(p.x() - q.x()) <= edges.left() && std::abs(p.y() - q.y()) <= edges.top();
                };
                bool there = area.contains(frame);
                // The exact place counts only for the box as it opened; once the details have
                // grown it, it just has to lie inside the area.
                if (!checked)
                    there = there && (position.centred || near(frame.topLeft(), least));
                // After five seconds the checks run anyway, so that they fail with the real
                // geometry in their message. Two such waits, one for each stage, still fit in the
                // 15 seconds WhenShown allows.
                if (!there && settle.elapsed() < 5000)
                    return false;
                if (!checked) {
                    ExpectOnScreen(window, "shown");
                    if (position.kept) {
                        // Compared with the asked place itself and not the computed one, so a row
                        // marked as kept also fails if the frame grew too large to stay there.
                        EXPECT_TRUE(near(frame.topLeft(), position.at)) << text(frame);
                    }
                    if (!position.centred) {
                        EXPECT_TRUE(near(frame.topLeft(), least)) << text(frame) << " in " << text(area);
                    }
                    checked = true;
                    // A short message has no details button. It stays false then, and the key is
                    // pressed in the same tick.
                    bool expanding = false;
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == details) {
                            b->click();
                            expanding = true;
                        }
                    // Restarts the waiting time, so the grown box gets its own five seconds to be
                    // moved back onto the screen.
                    settle.invalidate();
                    if (expanding)
                        return false;
                } else {
                    if (!HoldsWhole(window, message.text))
                        return false;
                    ExpectOnScreen(window, "details shown");
                }
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus != nullptr && focus->window() == &window ? focus : &window, Qt::Key_Return);
                return true;
            });
            // MessageDlgPos blocks here while the step above runs. OK is what Return has to
            // answer, also after the details were opened.
            EXPECT_EQ(MessageDlgPos(message.text, mtConfirmation, MsgDlgSet({mbOK, mbCancel}), 0, position.at.x(),
                                    position.at.y()),
                      mrOk);
        }
}

// Runs answer on the first top-level dialog of class D once it is shown.
template <class D>
void AnswerNextDialog(std::function<void(D&)> answer)
{
    // The timer fires once, at the first pass of the next event loop, so this has to be called
    // right before the call that shows the dialog. The answer is copied into the timer, but what
    // it refers to must outlive the dialog. The search stops at the first match, because the
    // answer may close the dialog and each call is meant to answer just one.
    QTimer::singleShot(0, [answer] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible()) {
                answer(*dialog);
                return;
            }
    });
}

TEST(DefaultPrompts, InputQueryCancelledGivesFalseAndKeepsTheValue)
{
    QString value = QStringLiteral("before");
    AnswerNextDialog<QInputDialog>([](QInputDialog& d) { d.reject(); });
    EXPECT_FALSE(InputQuery(QStringLiteral("Title"), QStringLiteral("Name"), value));
    EXPECT_EQ(value, QStringLiteral("before"));
    // Queued only after the first query has returned, since either answer would otherwise go to
    // whichever dialog opened first. The same variable is used again to show that an accepted
    // query does replace it.
    AnswerNextDialog<QInputDialog>([](QInputDialog& d) {
        d.setTextValue(QStringLiteral("after"));
        d.accept();
    });
    EXPECT_TRUE(InputQuery(QStringLiteral("Title"), QStringLiteral("Name"), value));
    EXPECT_EQ(value, QStringLiteral("after"));
}

// The file dialog lists a folder without opening its files: a file whose
// reading never returns (a kernel's message log) must not hold the dialog.
// A file of no extension, which only its bytes would tell the kind of, is
// watched for being opened until the list has its kind.
TEST(DefaultPrompts, TheFileDialogListsFilesWithoutOpeningThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 49152 bytes of plain text in a file without an extension, so that telling its kind from its
    // contents would mean opening it.
    file.write(QByteArray("plain words\n").repeated(4096));
    file.close();
    // Non-blocking, so that the read at the end returns at once when there is nothing to report,
    // which is the outcome hoped for.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Set up only once the descriptor is known to be valid. It closes the watch also when a later
    // assertion leaves the test early.
    const TScopeExit closeWatch([watch] { ::close(watch); });
    // The watch is added after the file has been written and closed, so the test's own opening
    // leaves no event. The path goes to the kernel in the file system's encoding.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS), 0);
    bool listed = false;
    QElapsedTimer waited;
    waited.start();
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QFileDialog*>(widget);
            // The model is a child of Qt's own file dialog, and finding it gives the test the same
            // list the user would see.
            auto* files = box != nullptr ? box->findChild<QFileSystemModel*>() : nullptr;
            if (files == nullptr || !box->isVisible())
                continue;
            const QModelIndex at = files->index(path);
            // The model fills in its entries in the background, so a valid index may still lack
            // its kind. A kind that is not empty shows that the list has finished with this file.
            listed = at.isValid() && !files->type(at).isEmpty();
            // After a minute the dialog is closed all the same; listed is then still false and
            // fails the test below, where the open call would otherwise never return.
            if (listed || waited.elapsed() > 60000) {
                look.stop();
                box->reject();
            }
        }
    });
    look.start();
    TOpenDialog open(nullptr);
    open.SetInitialDir(dir.path());
    EXPECT_FALSE(open.Execute());
    EXPECT_TRUE(listed) << "the list never told the file's kind";
    char events[4096];
    // A positive count would mean that at least one open or read event was queued. An empty queue
    // gives -1 here, because the descriptor does not block.
    EXPECT_LE(::read(watch, events, sizeof events), 0) << "the dialog opened the file";
}

// Each kind a save or an open dialog offers comes back from the real dialog
// as its index, preselected and accepted as well as picked by the user in
// the type box, and a name typed without an extension gets the chosen
// kind's. The kinds show as their descriptions; two that would read alike
// show their masks too.
TEST(DefaultPrompts, TheFileDialogGivesBackTheKindChosen)
{
    // The folder is needed only for its path: no file is created in it, so a save meets no
    // existing file of that name.
    QTemporaryDir dir;
    // The default extension is rmp for each filter. The all files kind falls back to it, while the
    // fr3 kinds, whose masks lack it, give fr3. Two kinds with equal masks but different
    // descriptions must still come back as different indexes.
    const struct {
        const char* filter;
        std::vector<const char*> extensions; // of "f1" saved as each kind
        std::vector<const char*> shown;
    } filters[] = {
        {"Report 文件 (*.rmp)|*.rmp|Adobe Acrobat Document (*.pdf)|*.pdf|Excel 文件 (*.xls)|*.xls|所有文件|*.*",
         {"rmp", "pdf", "xls", "rmp"},
         {"Report 文件 (*.rmp)", "Adobe Acrobat Document (*.pdf)", "Excel 文件 (*.xls)", "所有文件"}},
        {"Report (*.fr3)|*.fr3|Compressed report (*.fr3)|*.fr3", {"fr3", "fr3"},
         {"Report (*.fr3)", "Compressed report (*.fr3)"}},
        {"图片|*.bmp|图片|*.png", {"bmp", "png"}, {"图片 (*.bmp)", "图片 (*.png)"}},
    };
    for (const auto& f : filters)
        for (const bool save : {true, false})
            for (int kind = 1; kind <= int(f.extensions.size()); ++kind)
                for (const bool picked : {false, true}) {
                    SCOPED_TRACE(std::string(f.filter) + (save ? ", save" : ", open") + " kind "
                                 + std::to_string(kind) + (picked ? " picked" : " preselected"));
                    std::unique_ptr<TOpenDialog> dialog;
                    if (save)
                        dialog = std::make_unique<TSaveDialog>(nullptr);
                    else
                        dialog = std::make_unique<TOpenDialog>(nullptr);
                    dialog->SetFilter(QString::fromUtf8(f.filter));
                    dialog->SetDefaultExt(QStringLiteral("rmp"));
                    // The user picks from another kind than the one preselected.
                    const int preselected = picked ? int(f.extensions.size()) + 1 - kind : kind;
                    dialog->SetFilterIndex(preselected);
                    QStringList shown;
                    QString suffix;
                    AnswerNextDialog<QFileDialog>([&](QFileDialog& box) {
                        auto* kinds = box.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                        ASSERT_NE(kinds, nullptr);
                        for (int i = 0; i < kinds->count(); ++i)
                            shown << kinds->itemText(i);
                        // The type box counts from 0 and FilterIndex from 1.
                        EXPECT_EQ(kinds->currentIndex(), preselected - 1);
                        if (picked)
                            testsupport::PickFileKind(box, kind);
                        // Read after the pick, since the suffix has to follow the newly chosen
                        // kind, and before the name is typed, which ends the dialog.
                        suffix = box.defaultSuffix();
                        testsupport::TypeFileName(box, dir.path(), QStringLiteral("f1"));
                    });
                    ASSERT_TRUE(dialog->Execute());
                    EXPECT_EQ(dialog->FilterIndex(), kind);
                    const QString extension = QString::fromUtf8(f.extensions[std::size_t(kind - 1)]);
                    EXPECT_EQ(suffix, extension) << "the name the overwrite question names";
                    // The full name is checked for a save only; for an open dialog the kind, the
                    // suffix and the shown kinds are compared.
                    if (save) {
                        EXPECT_EQ(dialog->FileName(), dir.filePath(QStringLiteral("f1.") + extension));
                    }
                    QStringList expected;
                    for (const char* text : f.shown)
                        expected << QString::fromUtf8(text);
                    EXPECT_EQ(shown, expected);
                }
}

// Colours are numbers with red in the lowest byte, so 0x0080FF is red 255, green 128, blue 0, and
// picking (0x12, 0x34, 0x56) gives 0x563412. The custom colour texts use the same order: "0000FF"
// is red and "FF0000" is blue. The letter gives the slot, A being 0 and C being 2.
TEST(DefaultPrompts, CustomColorsAreBlueGreenRedHexadecimal)
{
    TColorDialog dialog(nullptr);
    dialog.CustomColors()->Add(QStringLiteral("ColorA=0000FF"));
    dialog.CustomColors()->Add(QStringLiteral("ColorC=FF0000"));
    dialog.SetColor(0x0080FF);
    QColor shownCurrent;
    AnswerNextDialog<QColorDialog>([&](QColorDialog& d) {
        shownCurrent = d.currentColor();
        d.setCurrentColor(QColor(0x12, 0x34, 0x56));
        d.accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(shownCurrent, QColor(255, 128, 0));
    EXPECT_EQ(QColorDialog::customColor(0), QColor(255, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(2), QColor(0, 0, 255));
    EXPECT_EQ(dialog.Color(), 0x563412);
    EXPECT_EQ(dialog.CustomColors()->Values(QStringLiteral("ColorA")), QStringLiteral("0000FF"));
    EXPECT_EQ(dialog.CustomColors()->Values(QStringLiteral("ColorC")), QStringLiteral("FF0000"));
    // P is the sixteenth letter and stands for the last slot. It was never set here, so a value
    // shows that the whole palette is written back on an accept.
    EXPECT_FALSE(dialog.CustomColors()->Values(QStringLiteral("ColorP")).isEmpty());
}

TEST_F(Dialogs, MessageDlgShowMessageAndInputsGoThroughThePromptService)
{
    prompts->answer = IDRETRY;
    EXPECT_EQ(MessageBox(QStringLiteral("Again?"), QStringLiteral("Box"), MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(prompts->lastFlags, MB_RETRYCANCEL);
    // Drops the entry of the MessageBox call, so the list compared at the end starts with "Sure?".
    prompts->asked.clear();
    prompts->answer = mrYes;
    EXPECT_EQ(MessageDlg(QStringLiteral("Sure?"), mtConfirmation, 3), mrYes);
    EXPECT_EQ(prompts->lastButtons, 3);
    // ShowMessage reaches the service as a message dialog of the custom type with OK alone. The
    // call before it left mtConfirmation in the record, so the type checked next cannot be a
    // leftover.
    ShowMessage(QStringLiteral("Done"));
    EXPECT_EQ(prompts->lastType, mtCustom);
    EXPECT_EQ(prompts->lastButtons, MsgDlgSet({mbOK}));

    prompts->typed = QStringLiteral("typed");
    QString value = QStringLiteral("old");
    EXPECT_TRUE(InputQuery(QStringLiteral("Title"), QStringLiteral("Name"), value));
    EXPECT_EQ(value, QStringLiteral("typed"));
    EXPECT_EQ(InputBox(QStringLiteral("Title"), QStringLiteral("Name"), QStringLiteral("default")),
              QStringLiteral("typed"));

    // The fake still writes "typed" when it refuses, so the kept value shows that InputQuery
    // copies the text back only on a confirm. InputBox returns its default in the same case.
    prompts->confirm = false;
    value = QStringLiteral("kept");
    EXPECT_FALSE(InputQuery(QStringLiteral("Title"), QStringLiteral("Name"), value));
    EXPECT_EQ(value, QStringLiteral("kept"));
    EXPECT_EQ(InputBox(QStringLiteral("Title"), QStringLiteral("Name"), QStringLiteral("default")),
              QStringLiteral("default"));
    // The four "Name" entries come from two InputQuery and two InputBox calls, refused ones
    // included; the titles are not recorded.
    EXPECT_EQ(prompts->asked, (QStringList{"Sure?", "Done", "Name", "Name", "Name", "Name"}));
}

TEST_F(Dialogs, FileDialogsTakeTheChosenFilesWithTheDefaultExtension)
{
    TSaveDialog save(nullptr);
    save.SetFilter(QStringLiteral("Reports|*.fr3|All|*.*"));
    save.SetDefaultExt(QStringLiteral("fr3"));
    prompts->files = {QStringLiteral("/tmp/report"), QStringLiteral("/tmp/other.txt")};
    // The second kind, "*.*", names no extension, so the default fr3 is added to "/tmp/report".
    // The other file already has one and must stay "/tmp/other.txt".
    prompts->filterIndex = 2;
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(prompts->filters, (QStringList{"Reports (*.fr3)", "All (*.*)"}));
    EXPECT_EQ(save.FileName(), QStringLiteral("/tmp/report.fr3"));
    EXPECT_EQ(save.Files()->Count(), 2);
    EXPECT_EQ(save.Files()->Strings(1), QStringLiteral("/tmp/other.txt"));
    EXPECT_EQ(save.FilterIndex(), 2);

    // The fake still holds files from the save above but does not hand them over on a refusal, so
    // the open dialog must keep the name it was given.
    prompts->confirm = false;
    TOpenDialog open(nullptr);
    open.SetFileName(QStringLiteral("keep.fr3"));
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName(), QStringLiteral("keep.fr3"));
}

TEST(DialogProperties, PublishedWithThePlatformsDefaults)
{
    struct Row {
        // A pointer to the static function and not to the class info itself, so the info is
        // fetched when the row is run.
        const TClassInfo& (*info)();
        const char* property;
        qint64 value;
    };
    const Row rows[] = {
        {&TOpenDialog::StaticClassInfo, "FilterIndex", 1},
        {&TOpenDialog::StaticClassInfo, "Options", (1 << ofHideReadOnly) | (1 << ofEnableSizing)},
        {&TSaveDialog::StaticClassInfo, "FilterIndex", 1},
        {&TColorDialog::StaticClassInfo, "Color", 0},
        {&TFontDialog::StaticClassInfo, "Options", 1 << fdEffects},
        {&TPrintDialog::StaticClassInfo, "Copies", 0},
        {&TPrintDialog::StaticClassInfo, "PrintRange", prAllPages},
    };
    for (const Row& r : rows) {
        // Created through the class info as a component without an owner, so the unique_ptr is the
        // one to delete it.
        std::unique_ptr<TComponent> dialog(r.info().CreateComponent(nullptr));
        const TPropInfo* prop = r.info().FindProperty(QLatin1String(r.property));
        ASSERT_NE(prop, nullptr) << r.property;
        // The value is checked twice: as a new component really holds it and as the property
        // declares it. If the two drifted apart, code that relies on the declared default would
        // take a changed value for an unchanged one.
        EXPECT_EQ(prop->GetOrd(*dialog), r.value) << r.property;
        EXPECT_TRUE(prop->HasDefault()) << r.property;
        EXPECT_EQ(prop->DefaultValue(), r.value) << r.property;
    }
    EXPECT_EQ(TypeInfoTOpenOptions().CompType()->EnumName(ofAllowMultiSelect), QStringLiteral("ofAllowMultiSelect"));
    // The set's element type must end at ofEnableSizing, so an option added after it in the enum
    // has to be matched here.
    EXPECT_EQ(TypeInfoTOpenOptions().CompType()->MaxValue(), ofEnableSizing);
}

} // namespace
