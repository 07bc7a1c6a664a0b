/*
 * Presses Ctrl+V in nine places of the program under four states of the X clipboard and compares
 * the text before and after. For each pair the test first has OutsideOwner bring the clipboard
 * into the wanted state, then opens a new place, gives it the focus and sends the key. A place is
 * handed over as a TPlace, which bundles the target widget, a function that reads its text and the
 * ownership of everything behind them. The fixture prepares a temporary program directory and the
 * large text file that all of this reads.
 */
#include "platform/widgets/dialogs.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "shell/sample_text_box.h"
#include "test_support.h"
#include "vizadivive/designer/dialogs/report_dialogs.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/object_editors/rich_editor.h"
#include "vizadivive/objects/rich_view.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/dialogs/memo_editor_form.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid.h"
#include "outside_clipboard.h"
#include "private_config_home.h"
#include "quiet_shell_prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Ctrl+V in every kind of text box and on a designer's page while another
// program holds the X clipboard, or nobody does: xclip, started here as a
// child, owns it; this process never sets it. A paste inserts what it read,
// or nothing, and the program goes on (a crash ends this test program).
// The test needs a real X server (see tests/CMakeLists.txt).
namespace {

// A new value needs a branch in Hold and in HeldName, an entry in the test's list of states and an
// expected result there.
enum class Held { Nobody, TextOnce, PictureOnly, HugeText };

const char* HeldName(Held held)
{
    switch (held) {
    case Held::Nobody: return "nobody";
    case Held::TextOnce: return "a text served once";
    case Held::PictureOnly: return "a picture only";
    case Held::HugeText: return "50 MB of text";
    }
    // Reached only for a value outside the enumeration; the switch has no default, so compilers
    // can warn about a forgotten case.
    return "";
}

// The first four characters take three bytes each in UTF-8, so a paste decoded as Latin-1 would
// not compare equal.
const QString kOnceText = QStringLiteral("外来文字 pasted once");

// Lines of text, 50 MB in all, the last one known.
QByteArray HugeText()
{
    QByteArray line(99, 'w');
    line += '\n';
    QByteArray text;
    text.reserve(50 * 1024 * 1024 + 100);
    // Each line is 100 bytes, so the loop stops after 524,288 lines at exactly 52,428,800 bytes.
    while (text.size() < 50 * 1024 * 1024)
        text += line;
    // The 12 closing bytes lift the text above 50 MB. With "before" in front, a complete paste has
    // 52,428,818 characters, which satisfies the test's "greater than"; the known ending shows
    // that the tail was not cut off.
    return text + "the very end";
}

// What xclip, a program of its own, keeps on the clipboard.
class OutsideOwner {
public:
    ~OutsideOwner() { Leave(); }

    // Returns true once this program sees the wanted state, and false if a file cannot be written
    // or the state does not appear in time. Formats left by an earlier owner would satisfy the
    // wait too, so that owner has to be gone before the next call.
    bool Hold(Held held, const QTemporaryDir& dir, const QString& hugeFile)
    {
        // With -verbose xclip stays in the foreground instead of forking, so the child started
        // here is the process that owns the clipboard and killing it releases the clipboard.
        QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-verbose")};
        QString file;
        switch (held) {
        case Held::Nobody:
            // Starts no process; it only waits until the clipboard has become empty.
            return WaitForFormats(false);
        case Held::TextOnce:
            file = dir.filePath(QStringLiteral("once.txt"));
            if (!testsupport::WriteFileBytes(file, kOnceText.toUtf8()))
                return false;
            // After serving one request for the data xclip exits, so a second read of the same
            // paste would find nothing.
            arguments << QStringLiteral("-loops") << QStringLiteral("1");
            break;
        case Held::PictureOnly: {
            file = dir.filePath(QStringLiteral("picture.png"));
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::red);
            if (!picture.save(file))
                return false;
            // Offers the data as image/png alone, so a text box finds no text format to insert.
            arguments << QStringLiteral("-t") << QStringLiteral("image/png");
            break;
        }
        case Held::HugeText:
            file = hugeFile;
            arguments << QStringLiteral("-loops") << QStringLiteral("1");
            break;
        }
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // If xclip cannot be started, no formats appear and the wait below ends in false.
        process_.start(QStringLiteral("xclip"), arguments << QStringLiteral("-i") << file);
        return WaitForFormats(true);
    }

    void Leave()
    {
        // xclip may already have exited after its one serving. Otherwise it is killed and waited
        // for; the X server drops the ownership when its connection closes.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

private:
    // Until this program sees formats on the clipboard, or none. Asking for
    // the formats does not fetch the data: xclip still serves its one time.
    static bool WaitForFormats(bool some)
    {
        // qWaitFor keeps processing events between checks, which Qt needs in order to notice a
        // change of owner. It gives up after 10 seconds.
        return QTest::qWaitFor(
            [&] {
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                // A null pointer and an empty list both count as no formats, and the result is
                // compared with the wanted state, so one condition serves both directions.
                return (data != nullptr && !data->formats().isEmpty()) == some;
            },
            10000);
    }

    QProcess process_;
};

// A place a user pastes into: the widget that takes the keys and what it
// holds as text (for a designer's page, the names of its objects).
struct TPlace {
    // Not owned: this pointer and those captured by the text function are valid only while keep
    // holds the objects.
    QWidget* keys = nullptr;
    std::function<QString()> text;
    std::shared_ptr<void> keep;
};

template <typename T>
std::shared_ptr<void> Keep(std::unique_ptr<T> owned)
{
    // Going through shared_ptr<T> stores the deleter for T, so the object is destroyed properly
    // although only a void pointer remains.
    return std::shared_ptr<T>(std::move(owned));
}

class ClipboardPaste : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so without a usable X clipboard
        // the test is reported as skipped, not failed.
        if (QString why; !shelltest::CanUseOutsideClipboard(why))
            GTEST_SKIP() << why.toStdString();
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        // mkpath creates bin/ as well, so it comes before the files written beneath it.
        ASSERT_TRUE(QDir().mkpath(exe + QStringLiteral("report/vizadivive")));
        ASSERT_TRUE(testsupport::WriteFileBytes(exe + QStringLiteral("config.ini"), "[config]\n"));
        ASSERT_TRUE(testsupport::WriteFileBytes(exe + QStringLiteral("report/vizadivive/t.fr3"), shelltest::kOneMemoTemplate));
        ASSERT_TRUE(testsupport::WriteFileBytes(exe + QStringLiteral("report/vizadivive/t.fr3.data"), "{}"));
        ASSERT_TRUE(testsupport::WriteFileBytes(hugeFile, HugeText()));
    }

public:

    // A text box with "before" in it, its caret at the end.
    static TPlace Box(QPlainTextEdit* box, std::shared_ptr<void> keep)
    {
        box->setPlainText(QStringLiteral("before"));
        // setPlainText leaves the caret at the start. Without this move the paste would land in
        // front of "before" and the comparisons, which expect it behind, would fail.
        box->moveCursor(QTextCursor::End);
        return {box, [box] { return box->toPlainText(); }, std::move(keep)};
    }

    // The openers have to be public: the test body is a class derived from the fixture, and C++
    // does not let it form a pointer such as &ClipboardPaste::VdTextEditor to a protected member.
    TPlace VdTextEditor()
    {
        auto memo = std::make_shared<vizadivive::TfrxMemoView>(nullptr);
        auto dialog = std::make_unique<vizadivive::TfrxMemoEditorForm>();
        dialog->SetMemoView(memo.get());
        dialog->show();
        // Fetched before the dialog is moved into Keep, since the unique pointer is empty
        // afterwards.
        auto* box = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
        // A pair destroys its second member first, so the dialog goes before the memo it was
        // given.
        return Box(box, std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
                            memo, Keep(std::move(dialog))));
    }
    TPlace VdExpressionEditor()
    {
        auto dialog = std::make_unique<vizadivive::TfrxExprEditorForm>(nullptr, nullptr);
        dialog->show();
        QPlainTextEdit* box = dialog->ExprMemo();
        return Box(box, Keep(std::move(dialog)));
    }
    TPlace VdRichEditor()
    {
        auto view = std::make_shared<vizadivive::TfrxRichView>(nullptr);
        auto dialog = std::make_unique<vizadivive::TfrxRichEditorForm>(nullptr);
        dialog->SetRichView(view.get());
        dialog->show();
        QTextEdit* box = dialog->Editor();
        // Typing leaves the caret behind the text, so no separate move to the end is needed here.
        QTest::keyClicks(box, QStringLiteral("before"));
        return {box, [box] { return box->toPlainText(); },
                std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(view, Keep(std::move(dialog)))};
    }
    TPlace VdDesignerPage()
    {
        const QString path = exe + QStringLiteral("report/vizadivive/t.fr3");
        auto report = std::make_shared<vizadivive::TfrxReport>(nullptr);
        // The openers return a value, so they can use only EXPECT checks; the ASSERT forms contain
        // a plain return and do not compile here.
        EXPECT_TRUE(report->LoadFromFile(path));
        report->SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
        auto form = std::make_shared<vizadivive::TfrxDesignerForm>(report.get(), false);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // tabRect counts from 0, so this clicks the second tab before the workspace is returned as
        // the widget that takes the keys.
        QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(1).center());
        vizadivive::TfrxReport* shown = report.get();
        return {form->Workspace(),
                [shown] {
                    QString names;
                    // Each object adds its name and a space, so a pasted object changes the string
                    // even if its name is empty.
                    for (const auto* object : shown->AllObjects())
                        names += object->Name() + QLatin1Char(' ');
                    return names;
                },
                std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(form, report)};
    }
    TPlace ZzTextEditor()
    {
        auto dialog = std::make_unique<zivurozuzidev::TRMEditorForm>();
        dialog->show();
        QPlainTextEdit* box = dialog->FMemo;
        return Box(box, Keep(std::move(dialog)));
    }
    TPlace ZzExpressionBuilder()
    {
        auto dialog = std::make_unique<zivurozuzidev::TRMFormExpressionBuilder>(nullptr, nullptr, false);
        dialog->Prepare(QString(), QString());
        dialog->show();
        QPlainTextEdit* box = dialog->edtExpression;
        return Box(box, Keep(std::move(dialog)));
    }
    TPlace ZzScriptEditor()
    {
        auto editor = std::make_unique<zivurozuzidev::TRMSynEditor>();
        editor->setText(QStringLiteral("before"));
        editor->setCursorPosition(0, 6);
        editor->show();
        zivurozuzidev::TRMSynEditor* box = editor.get();
        return {box, [box] { return box->text(); }, Keep(std::move(editor))};
    }
    TPlace ZzGridCell()
    {
        using namespace zivurozuzidev;
        auto grid = std::make_shared<TRMGridEx>();
        grid->SetRowCount(4);
        // The two editing flags are added to the grid's present options, which stay set.
        grid->SetOptions(grid->Options() | RMGridOption(rmgoEditing) | RMGridOption(rmgoAlwaysShowEditor));
        auto control = std::make_shared<TRMGridControl>();
        control->SetGrid(grid.get());
        control->SetCanEditModify(true);
        control->resize(400, 200);
        control->show();
        // The cell is made current before the editor is opened, and the editor is then used like
        // any other plain text box.
        grid->SetCurrentCell(1, 1, true, false);
        control->ShowEditor();
        return Box(control->InplaceEditor(),
                   std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(control, grid));
    }
    TPlace ShellSampleBox()
    {
        shell::ShellServices services;
        services.prompts = std::make_unique<shelltest::QuietShellPrompts>();
        // Replaced with a function that does nothing, so the shell cannot end the test program
        // through it.
        services.exitProcess = [](int) {};
        auto window = std::make_shared<shell::TfrmMain>(shell::ShellEnvironment{exe, {}}, std::move(services));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The page is switched before the box is returned, because a widget on a tab page that is
        // not showing cannot take the focus.
        window->findChild<QTabWidget*>(QStringLiteral("Pg1"))->setCurrentIndex(1);
        auto* box = window->findChild<shell::TSampleTextBox*>(QStringLiteral("mmo_data_vizadivive"));
        box->SetText(QStringLiteral("before"));
        box->moveCursor(QTextCursor::End);
        return {box, [box] { return box->Text(); }, window};
    }

protected:
    // Must stay the first member: the two paths below are built from it in declaration order. It
    // is also destroyed last, after configHome has gone.
    QTemporaryDir dir;
    // Keeps its trailing slash, because file names are appended to it directly.
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    const QString hugeFile = dir.filePath(QStringLiteral("huge.txt"));
    testsupport::TPrivateConfigHome configHome;
};

} // namespace

TEST_F(ClipboardPaste, EveryPlacePastesWhatItReadOrNothing)
{
    const struct {
        const char* place;
        TPlace (ClipboardPaste::*open)();
        // Whether the place takes text (else only objects).
        bool takesText;
        // Whether it gets 50 MB too. Qt lays out such a paste in a text box
        // for many seconds (a rich one for minutes); the boxes read it as
        // the one plain box here does, so one of them stands for all.
        bool huge;
    } places[] = {
        {"first designer's text editor", &ClipboardPaste::VdTextEditor, true, true},
        {"first designer's expression editor", &ClipboardPaste::VdExpressionEditor, true, false},
        {"rich text editor", &ClipboardPaste::VdRichEditor, true, false},
        {"first designer's page", &ClipboardPaste::VdDesignerPage, false, true},
        {"second designer's text editor", &ClipboardPaste::ZzTextEditor, true, false},
        {"second designer's expression builder", &ClipboardPaste::ZzExpressionBuilder, true, false},
        {"second designer's script editor", &ClipboardPaste::ZzScriptEditor, true, true},
        {"grid cell", &ClipboardPaste::ZzGridCell, true, false},
        {"shell's sample box", &ClipboardPaste::ShellSampleBox, true, true},
    };
    const Held states[] = {Held::Nobody, Held::TextOnce, Held::PictureOnly, Held::HugeText};
    // Nine places with three states each, plus the large text for the four that accept it, make 31
    // passes.
    for (const auto& p : places) {
        for (const Held held : states) {
            if (held == Held::HugeText && !p.huge)
                continue;
            SCOPED_TRACE(std::string(p.place) + ", the clipboard held by " + HeldName(held));
            // Declared before the place, so the place is destroyed first; then xclip is ended,
            // before the next pass asks for its own state.
            OutsideOwner owner;
            ASSERT_TRUE(owner.Hold(held, dir, hugeFile));
            // Opened anew for each state, so no earlier paste is left in it. Opening must not read
            // the clipboard's data, or the single serving would be used up before the key is
            // pressed.
            TPlace place = (this->*p.open)();
            ASSERT_NE(place.keys, nullptr);
            QWidget* window = place.keys->window();
            window->activateWindow();
            // Qt gives a widget the keyboard focus only in the active window, so the wait has to
            // precede setFocus.
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            place.keys->setFocus();
            const QString before = place.text();
            QTest::keyClick(place.keys, Qt::Key_V, Qt::ControlModifier);
            // Read straight after the key press with no wait, so the paste has to be finished when
            // keyClick returns.
            const QString after = place.text();
            // The designer's page must stay unchanged in every state, since it takes objects and
            // text is not one. The other places stay unchanged when there is no text to read.
            if (!p.takesText || held == Held::Nobody || held == Held::PictureOnly)
                EXPECT_EQ(after, before);
            else if (held == Held::TextOnce)
                EXPECT_EQ(after, before + kOnceText);
            else
                EXPECT_TRUE(after.startsWith(before) && after.endsWith(QStringLiteral("the very end"))
                            && after.size() > 50 * 1024 * 1024)
                    << after.size();
        }
    }
}
