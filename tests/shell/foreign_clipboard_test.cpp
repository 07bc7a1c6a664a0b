#include "platform/widgets/dialogs.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/clipboard.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/model/components/report.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zz_program_designer.h"
#include "outside_clipboard.h"
#include "private_config_home.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// A text of megabytes that another program keeps on the X clipboard, as a
// sample copied from an editor: both designers tell whether Paste is
// possible from the clipboard's formats, every second and at every change,
// and fetch the text only to paste it. The other program is xclip serving
// the text once (-loops 1): while it still runs, nothing has fetched the
// text. These tests need a real X server (see tests/CMakeLists.txt).
namespace {

using namespace vizadivive;

// Puts a text on the X clipboard from a process of its own, which serves
// it once and then ends.
class ClipboardOwner {
public:
    ~ClipboardOwner()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // True once xclip holds the clipboard, this program no longer.
    bool Hold(const QByteArray& text, const QString& file)
    {
        if (!testsupport::WriteFileBytes(file, text))
            return false;
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                 QStringLiteral("-loops"), QStringLiteral("1"),
                                                 QStringLiteral("-verbose"), QStringLiteral("-i"), file});
        return QTest::qWaitFor(
            [&] {
                said_ += process_.readAll();
                return said_.contains("selection request")
                    && !QGuiApplication::clipboard()->ownsClipboard();
            },
            10000);
    }
    // Whether the text was fetched.
    bool Served() const { return process_.state() == QProcess::NotRunning; }

private:
    QProcess process_;
    QByteArray said_;
};

// Lines of sample text, about two megabytes.
QByteArray SampleText()
{
    QByteArray text;
    for (int i = 0; i < 40000; ++i)
        text += "sample row " + QByteArray::number(i) + " with some words to paste into the shell\n";
    return text;
}

// What another program reads of the clipboard in format target.
QByteArray ReadClipboard(const QString& target)
{
    QProcess reader;
    reader.start(QStringLiteral("xclip"),
                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"), QStringLiteral("-t"),
                  target});
    // This program serves the request from its event loop meanwhile.
    if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 10000))
        return {};
    return reader.readAllStandardOutput();
}

class ForeignClipboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        if (QString why; !shelltest::CanUseOutsideClipboard(why))
            GTEST_SKIP() << why.toStdString();
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        const QString path = dir.filePath(QStringLiteral("t.fr3"));
        ASSERT_TRUE(testsupport::WriteFileBytes(path, shelltest::kOneMemoTemplate));
        report = std::make_unique<TfrxReport>(nullptr);
        ASSERT_TRUE(report->LoadFromFile(path));
        report->SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
        form = std::make_unique<TfrxDesignerForm>(report.get(), false);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(1).center());
        ASSERT_NE(form->Page(), nullptr);
        timer = form->findChild<QTimer*>(QStringLiteral("Timer"));
        ASSERT_NE(timer, nullptr);
        QObject::connect(timer, &QTimer::timeout, [this] { ++ticks; });
    }
    void TearDown() override
    {
        form.reset();
        report.reset();
    }

    // Lets the paste timer tick n times more.
    bool Ticks(int n)
    {
        const int until = ticks + n;
        return QTest::qWaitFor([&] { return ticks >= until; }, 10000);
    }

    QTemporaryDir dir;
    testsupport::TPrivateConfigHome configHome;
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<TfrxDesignerForm> form;
    QTimer* timer = nullptr;
    int ticks = 0;
};

} // namespace

TEST_F(ForeignClipboard, TheDesignersPasteTimerNeverFetchesAnotherProgramsText)
{
    QAction* paste = form->Action(QStringLiteral("PasteCmd"));
    ASSERT_NE(paste, nullptr);
    ClipboardOwner sample;
    ASSERT_TRUE(sample.Hold(SampleText(), dir.filePath(QStringLiteral("sample.txt"))));
    ASSERT_TRUE(Ticks(3));
    EXPECT_FALSE(sample.Served()) << "the paste timer fetched the sample text";
    EXPECT_TRUE(paste->isEnabled()) << "a text may hold objects: Paste reads it";

    // Pasted, the text is read once; it holds no objects.
    const size_t objects = report->AllObjects().size();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Workspace()->setFocus();
    QTest::keyClick(form->Workspace(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sample.Served(); }, 10000));
    EXPECT_EQ(report->AllObjects().size(), objects);
}

TEST_F(ForeignClipboard, ObjectsTravelAsTextAndFormatBetweenPrograms)
{
    // A copy here reaches another program as the marker text, and with
    // the format that tells it without the text.
    auto* memo = report->FindObject(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    form->SelectedObjects().assign(1, memo);
    form->SelectionChanged(form.get());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Workspace()->setFocus();
    QTest::keyClick(form->Workspace(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(ReadClipboard(QStringLiteral("TARGETS")).contains(frxClipboardObjectsFormat().toLatin1()));
    const QByteArray text = ReadClipboard(QStringLiteral("UTF8_STRING"));
    EXPECT_TRUE(text.startsWith("#FR3 clipboard#\n\r")) << text.toStdString();

    // Objects another program holds as text paste here.
    const QByteArray copied = "#FR3 clipboard#\n\r<TfrxMemoView Name=\"FromAfar\" Left=\"0\" Top=\"0\" Width=\"100\" "
                              "Height=\"20\" Text=\"far\"/>";
    ClipboardOwner other;
    ASSERT_TRUE(other.Hold(copied, dir.filePath(QStringLiteral("objects.txt"))));
    ASSERT_TRUE(Ticks(2));
    EXPECT_FALSE(other.Served());
    EXPECT_TRUE(form->Action(QStringLiteral("PasteCmd"))->isEnabled());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Workspace()->setFocus();
    QTest::keyClick(form->Workspace(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_NE(report->FindObject(QStringLiteral("FromAfar")), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.Served(); }, 10000));
}

namespace {

class ZzForeignClipboard : public shelltest::TZzProgramDesigner {
protected:
    void SetUp() override
    {
        if (QString why; !shelltest::CanUseOutsideClipboard(why))
            GTEST_SKIP() << why.toStdString();
        TZzProgramDesigner::SetUp();
    }
};

} // namespace

TEST_F(ZzForeignClipboard, TheScriptPagesPasteIsToldFromTheFormats)
{
    using namespace zivurozuzidev;
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        QTest::mouseClick(d.FTab1, Qt::LeftButton, {}, d.FTab1->tabRect(0).center());
        ASSERT_EQ(d.FTab1->currentIndex(), 0);
        auto* code = d.findChild<QWidget*>(QStringLiteral("FCodeMemo"));
        ASSERT_NE(code, nullptr);
        int changes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] { ++changes; });
        ClipboardOwner sample;
        const QByteArray text = SampleText();
        ASSERT_TRUE(sample.Hold(text, dir.filePath(QStringLiteral("sample.txt"))));
        // The designer heard of the change before this test did.
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 10000));
        QObject::disconnect(counting);
        // Typing re-enables the commands too.
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("x"));
        EXPECT_FALSE(sample.Served()) << "the commands' enabling fetched the sample text";
        EXPECT_TRUE(d.ToolbarStandard->btnPaste->Enabled());

        // Paste reads it, into the script.
        QTest::mouseClick(d.ToolbarStandard->btnPaste->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sample.Served(); }, 10000));
        EXPECT_TRUE(d.GetEditorScriptText().contains(QStringLiteral("sample row 39999 with some words")));
    });
}
