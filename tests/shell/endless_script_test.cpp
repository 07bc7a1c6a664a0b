#include "platform/widgets/dialogs.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/script/script.h"
#include "zz_program_designer.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// A report script that never ends, started from the designer: the user
// stops it from its preview (Esc, the Close button, closing the window),
// and the designer then builds again and closes as usual. In a real X
// server too (see tests/CMakeLists.txt).
namespace {

using namespace vizadivive;

// One title with one text, so that a finished build has a page.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="30" Left="0" Top="20" Width="718.1107">
      <TfrxMemoView Name="Memo1" Left="10" Top="2" Width="200" Height="20" Text="Ready"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

// The designer's messages kept; its questions answered No.
class AnsweringPrompts : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons buttons, int) override
    {
        shown << msg;
        return buttons == platform::MsgDlgSet({platform::mbOK}) ? platform::mrOk : platform::mrNo;
    }
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        shown << text;
        return platform::IDOK;
    }
    bool ExecuteFileDialog(platform::TOpenDialog&) override { return false; }
    QStringList shown;
};

class EndlessScript : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        configHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        auto answering = std::make_unique<AnsweringPrompts>();
        prompts = answering.get();
        previousPrompts = platform::SetPromptService(std::move(answering));
        const QString path = dir.filePath(QStringLiteral("endless.fr3"));
        ASSERT_TRUE(testsupport::WriteFileBytes(path, kTemplate));
        report = std::make_unique<TfrxReport>(nullptr);
        ASSERT_TRUE(report->LoadFromFile(path));
        report->SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
        form = std::make_unique<TfrxDesignerForm>(report.get(), false);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        report.reset();
        platform::SetPromptService(std::move(previousPrompts));
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
    }

    // Shows the code page and types the script over what it holds.
    void TypeScript(const QString& text)
    {
        QTest::mouseClick(form->Tabs(), Qt::LeftButton, {}, form->Tabs()->tabRect(0).center());
        ASSERT_EQ(form->Page(), nullptr) << "the code page is shown";
        TfrxSyntaxMemo* code = form->CodeWindow();
        code->setFocus();
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(code, Qt::Key_Delete);
        QTest::keyClicks(code, text);
        ASSERT_EQ(code->Lines()->Text().trimmed(), text);
    }

    // The designer's preview window while it shows, else none.
    TfrxPreviewForm* Preview() const
    {
        auto* window = dynamic_cast<TfrxPreviewForm*>(report->PreviewForm());
        return window != nullptr && window->isVisible() ? window : nullptr;
    }

    // Presses Ctrl+P in the designer; step runs from the preview's build
    // every 20 ms until it answers true. A step still asked after 20 s
    // fails the test and stops the build and the window itself, so the test
    // ends rather than hang. Returns when the preview has closed.
    void PreviewWhile(const std::function<bool()>& step)
    {
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (done) {
                if (TfrxPreviewForm* window = Preview(); window != nullptr && !window->Preview()->Running())
                    window->close();
                return;
            }
            if (clock.elapsed() > 20000) {
                ADD_FAILURE() << "the preview's build did not stop";
                done = true;
                report->SetTerminated(true);
                return;
            }
            done = step();
        });
        driver.start();
        form->activateWindow();
        QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
        driver.stop();
        EXPECT_TRUE(done);
    }

    QTemporaryDir dir;
    QByteArray configHome;
    AnsweringPrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<TfrxDesignerForm> form;
};

} // namespace

TEST_F(EndlessScript, ThePreviewStopsItAndTheDesignerBuildsAgainAndCloses)
{
    struct Stop {
        const char* what;
        std::function<void(TfrxPreviewForm&)> act;
        // Whether the window goes by itself once the build has stopped.
        bool closes;
    };
    const Stop stops[] = {
        {"Esc", [](TfrxPreviewForm& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"the Close button", [](TfrxPreviewForm& w) { QTest::mouseClick(w.CancelB, Qt::LeftButton); }, false},
        {"closing the window", [](TfrxPreviewForm& w) { w.close(); }, true},
    };
    const QString endless = QStringLiteral("begin while true do begin end; end.");
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.what);
        TypeScript(endless);
        prompts->shown.clear();
        QString caption;
        QPointer<TfrxPreviewForm> window;
        PreviewWhile([&] {
            if (window == nullptr) {
                // The script loops: the window shows, and nothing is built yet.
                window = Preview();
                if (window == nullptr || !report->Script().IsRunning())
                    return false;
                caption = window->CancelB->text();
                stop.act(*window);
                return false;
            }
            // Stopped; a window asked to close has gone by itself.
            return !report->Script().IsRunning() && !window->Preview()->Running()
                && (Preview() == nullptr) == stop.closes;
        });
        EXPECT_EQ(caption, QStringLiteral("取消")) << "while the script runs the button cancels";
        EXPECT_TRUE(prompts->shown.join('\n').contains(QStringLiteral("报表脚本运行时被停止")))
            << prompts->shown.join('\n').toStdString();
        EXPECT_EQ(Preview(), nullptr);

        // The designer answers: a script that ends builds its page.
        TypeScript(QStringLiteral("begin end."));
        int pages = -1;
        PreviewWhile([&] {
            TfrxPreviewForm* shown = Preview();
            if (shown == nullptr || shown->Preview()->Running())
                return false;
            pages = report->PreviewPages()->Count();
            return true;
        });
        EXPECT_EQ(pages, 1);
    }
    // And closes as usual, asking first.
    prompts->shown.clear();
    form->close();
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(prompts->shown.size(), 1);
    EXPECT_TRUE(prompts->shown.front().contains(QStringLiteral("endless"))) << prompts->shown.front().toStdString();
}

namespace {

// The second engine's designer on the seed, from the program's command line.
class ZzEndlessScript : public shelltest::TZzProgramDesigner {};

} // namespace

TEST_F(ZzEndlessScript, ThePreviewStopsItAndTheDesignerBuildsAgain)
{
    using namespace zivurozuzidev;
    using shelltest::As;
    struct Stop {
        const char* what;
        std::function<void(TRMPreviewWindow&)> act;
    };
    const Stop stops[] = {
        {"Esc", [](TRMPreviewWindow& w) { QTest::keyClick(w.Widget(), Qt::Key_Escape); }},
        {"closing the window", [](TRMPreviewWindow& w) { w.Widget()->close(); }},
    };
    // The preview window while it shows, else none.
    const auto shown = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = As<TRMPreviewWindow>(widget); window != nullptr && widget->isVisible())
                return window;
        return static_cast<TRMPreviewWindow*>(nullptr);
    };
    InDesigner(seedPath, [&](TRMDesignerForm& d) {
        // Types the script over what the script page holds and previews it;
        // step runs every 20 ms until it answers true, and the preview has
        // closed when this returns. A step still asked after 20 s fails the
        // test and stops the build itself.
        const auto previewWhile = [&](const QString& script, const std::function<bool()>& step) {
            QTest::mouseClick(d.FTab1, Qt::LeftButton, {}, d.FTab1->tabRect(0).center());
            auto* code = d.findChild<QWidget*>(QStringLiteral("FCodeMemo"));
            ASSERT_NE(code, nullptr);
            code->setFocus();
            QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(code, Qt::Key_Delete);
            QTest::keyClicks(code, script);
            bool done = false;
            QElapsedTimer clock;
            clock.start();
            QTimer driver;
            driver.setInterval(20);
            QObject::connect(&driver, &QTimer::timeout, [&] {
                if (done) {
                    if (TRMPreviewWindow* window = shown(); window != nullptr && !window->Viewer()->PrepareReportFlag())
                        window->Widget()->close();
                    return;
                }
                if (clock.elapsed() > 20000) {
                    ADD_FAILURE() << "the preview's build did not stop";
                    done = true;
                    if (TRMPreviewWindow* window = shown(); window != nullptr && window->Doc() != nullptr)
                        window->Doc()->SetTerminated(true);
                    return;
                }
                done = step();
            });
            driver.start();
            QTest::mouseClick(d.ToolbarStandard->btnPreview->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
            EXPECT_TRUE(QTest::qWaitFor([&] { return done && shown() == nullptr; }, 30000));
            driver.stop();
        };
        for (const Stop& stop : stops) {
            SCOPED_TRACE(stop.what);
            TRMPreviewWindow* window = nullptr;
            int looping = 0;
            previewWhile(QStringLiteral("begin\n  while true do begin end;\nend."), [&] {
                if (window == nullptr) {
                    // The build holds on in its script: no page after some passes.
                    TRMPreviewWindow* now = shown();
                    if (now == nullptr || !now->Viewer()->PrepareReportFlag() || now->Viewer()->TotalPages() > 0)
                        return false;
                    if (++looping < 10)
                        return false;
                    window = now;
                    stop.act(*window);
                    return false;
                }
                return shown() == nullptr;
            });
            EXPECT_EQ(looping, 10);
            // The designer answers: a script that ends builds its pages.
            int pages = 0;
            previewWhile(QStringLiteral("begin\n  Memo_name.Visible := True;\nend."), [&] {
                TRMPreviewWindow* now = shown();
                if (now == nullptr || !shelltest::Built(*now))
                    return false;
                pages = now->Viewer()->TotalPages();
                return true;
            });
            EXPECT_GT(pages, 0);
        }
    });
}
