#include "platform/widgets/dialogs.h"
#include "answering_prompts.h"
#include "quiet_shell_prompts.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/engine/preview.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/script/script.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zz_walk_steps.h"
#include "private_config_home.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

// A report script that never ends, started with Ctrl+P in either engine's
// designer as the program opens it: Esc, the preview's Close/Cancel button
// and closing the preview window each stop the build and its script; the
// designer then builds a report that ends and closes as usual, asking to
// save. In a real X server too (see tests/CMakeLists.txt).
namespace {

using shelltest::AnsweringPrompts;
using shelltest::As;

// One title with one text, so that a build that ends has a page.
const QByteArray kVdTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="30" Left="0" Top="20" Width="718.1107">
      <TfrxMemoView Name="Memo1" Left="10" Top="2" Width="200" Height="20" Text="Ready"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

const QString kEndless = QStringLiteral("begin\nwhile true do begin end;\nend.");
const QString kEnding = QStringLiteral("begin\nend.");


QWidget* ShownTopLevel(const std::function<bool(QWidget*)>& is)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && is(widget))
            return widget;
    return nullptr;
}

// Clicks at the middle of a widget, as the user does.
void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Selects the designer's code tab and types text over what the editor holds.
void TypeOver(QTabBar* tabs, QWidget* code, const QString& text)
{
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    code->setFocus();
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(code, Qt::Key_Delete);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(code, Qt::Key_Return);
        QTest::keyClicks(code, lines[i]);
    }
}

// What the test needs of one engine's designer and preview; designer is the
// shown designer window.
struct Engine {
    const char* name;
    // The engine's word on the program's command line.
    QString word;
    std::function<void(QWidget& designer, const QString& script)> typeScript;
    // The designer's preview window while it shows, else none.
    std::function<QWidget*(QWidget& designer)> preview;
    // The build runs its script and has made no page yet.
    std::function<bool(QWidget& designer)> inScript;
    // A build is on the stack, its script or its pages.
    std::function<bool(QWidget& designer)> building;
    // The pages the preview shows.
    std::function<int(QWidget& designer)> pages;
    std::function<QWidget*(QWidget& preview)> closeButton;
    // Tells the report to stop when the user could not: the test's guard.
    std::function<void(QWidget& designer)> rescue;
    // What the user is told of a stopped script, where the engine tells it.
    QString stoppedMessage;
    // Whether the preview goes once Esc or its button has stopped the build
    // (else it stays, showing what was built, as after a cancelled build).
    bool cancelCloses;
};

vizadivive::TfrxReport& VdReport(QWidget& designer)
{
    return *dynamic_cast<vizadivive::TfrxDesignerForm&>(designer).FReport();
}

vizadivive::TfrxPreviewForm* VdPreview(QWidget& designer)
{
    auto* window = dynamic_cast<vizadivive::TfrxPreviewForm*>(VdReport(designer).PreviewForm());
    return window != nullptr && window->isVisible() ? window : nullptr;
}

zivurozuzidev::TRMPreviewWindow* ZzPreview()
{
    QWidget* shown = ShownTopLevel([](QWidget* w) { return As<zivurozuzidev::TRMPreviewWindow>(w) != nullptr; });
    return shown != nullptr ? As<zivurozuzidev::TRMPreviewWindow>(shown) : nullptr;
}

const Engine kVizaDivive{
    "first engine",
    QStringLiteral("vizadivive"),
    [](QWidget& designer, const QString& script) {
        auto& form = dynamic_cast<vizadivive::TfrxDesignerForm&>(designer);
        TypeOver(form.Tabs(), form.CodeWindow(), script);
    },
    [](QWidget& designer) -> QWidget* { return VdPreview(designer); },
    [](QWidget& designer) { return VdReport(designer).Script().IsRunning(); },
    [](QWidget& designer) {
        vizadivive::TfrxReport& report = VdReport(designer);
        const vizadivive::TfrxPreviewForm* window = VdPreview(designer);
        return report.Script().IsRunning() || report.Engine().Running()
            || (window != nullptr && window->Preview()->Running());
    },
    [](QWidget& designer) { return VdReport(designer).PreviewPages()->Count(); },
    [](QWidget& preview) -> QWidget* { return dynamic_cast<vizadivive::TfrxPreviewForm&>(preview).CancelB; },
    [](QWidget& designer) { VdReport(designer).SetTerminated(true); },
    QStringLiteral("报表脚本运行时被停止"),
    false,
};

const Engine kZivuroZuzidev{
    "second engine",
    QStringLiteral("zivurozuzidev"),
    [](QWidget& designer, const QString& script) {
        auto* form = As<zivurozuzidev::TRMDesignerForm>(&designer);
        TypeOver(form->FTab1, designer.findChild<QWidget*>(QStringLiteral("FCodeMemo")), script);
    },
    [](QWidget&) -> QWidget* {
        zivurozuzidev::TRMPreviewWindow* window = ZzPreview();
        return window != nullptr ? window->Widget() : nullptr;
    },
    [](QWidget&) {
        zivurozuzidev::TRMPreviewWindow* window = ZzPreview();
        return window != nullptr && window->Viewer()->Report() != nullptr && window->Viewer()->Report()->Busy()
            && window->Viewer()->TotalPages() == 0;
    },
    [](QWidget&) {
        zivurozuzidev::TRMPreviewWindow* window = ZzPreview();
        if (window == nullptr)
            return false;
        zivurozuzidev::TRMReport* report = window->Viewer()->Report();
        return window->Viewer()->PrepareReportFlag() || (report != nullptr && report->Busy());
    },
    [](QWidget&) {
        zivurozuzidev::TRMPreviewWindow* window = ZzPreview();
        return window != nullptr ? window->Viewer()->TotalPages() : 0;
    },
    [](QWidget& preview) { return preview.findChild<QWidget*>(QStringLiteral("BtnExit")); },
    [](QWidget&) {
        if (zivurozuzidev::TRMPreviewWindow* window = ZzPreview();
            window != nullptr && window->Viewer()->Report() != nullptr) {
            window->Viewer()->Report()->SetTerminated(true);
            window->Viewer()->Report()->MasterReport()->SetTerminated(true);
        }
    },
    QString(),
    true,
};

// Sends a key where the user's key goes: to the focused control of the
// window, else to the window.
void PressIn(QWidget& window, Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && focus->window() == &window ? focus : &window, key);
}

class EndlessScript : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        auto answering = std::make_unique<AnsweringPrompts>();
        prompts = answering.get();
        previousPrompts = platform::SetPromptService(std::move(answering));
    }
    void TearDown() override
    {
        platform::SetPromptService(std::move(previousPrompts));
    }

    // The template the engine's designer opens from the command line.
    QString LayTemplate(const Engine& engine)
    {
        if (engine.word == QLatin1String("zivurozuzidev"))
            return shelltest::LaySeedFolder(exe);
        const QString path = exe + QStringLiteral("report/vizadivive/endless.fr3");
        QDir().mkpath(QFileInfo(path).absolutePath());
        testsupport::WriteFileBytes(exe + QStringLiteral("config.ini"), "[config]\n");
        EXPECT_TRUE(testsupport::WriteFileBytes(path, kVdTemplate));
        return path;
    }

    // Starts the program on the engine's template and runs walk in the
    // designer once it shows, then closes the designer as the user does.
    void InDesigner(const Engine& engine, const std::function<void(QWidget&)>& walk)
    {
        shell::ShellServices services;
        services.prompts = std::make_unique<shelltest::QuietShellPrompts>();
        services.exitProcess = [](int) {};
        shell::TfrmMain main(shell::ShellEnvironment{exe, {engine.word, LayTemplate(engine)}}, std::move(services));
        bool walked = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* designer = ShownTopLevel([](QWidget* w) {
                return dynamic_cast<vizadivive::TfrxDesignerForm*>(w) != nullptr
                    || As<zivurozuzidev::TRMDesignerForm>(w) != nullptr;
            });
            if (designer == nullptr || walked)
                return;
            walked = true;
            poll.stop();
            designer->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(designer));
            walk(*designer);
            // Closed as usual: the changed script brings the save question.
            prompts->shown.clear();
            designer->close();
            EXPECT_FALSE(designer->isVisible()) << "the designer closes";
            EXPECT_EQ(prompts->shown.size(), 1) << prompts->shown.join(u'\n').toStdString();
        });
        poll.start();
        main.show();
        main.Timer_showreportTimer();
        EXPECT_TRUE(walked);
    }

    // Presses Ctrl+P in the designer; step runs every 20 ms from whatever
    // loop runs then until it answers true. A message box the build shows
    // is read into boxes and closed with its first button, as a user would.
    // After a minute (a bound for a failing run, far beyond a busy
    // machine's slowest pass) the test fails and the guard tells the report
    // to stop, so that the run ends; should that not end it either, the
    // program ends after 90 s rather than hang.
    void PreviewWhile(const Engine& engine, QWidget& designer, const std::function<bool()>& step)
    {
        bool done = false;
        bool rescued = false;
        QElapsedTimer clock;
        clock.start();
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (clock.elapsed() > 90000) {
                std::fprintf(stderr, "%s: the preview's build could not be stopped\n", engine.name);
                std::_Exit(EXIT_FAILURE);
            }
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box != nullptr && box->isVisible()) {
                boxes << box->text();
                Click(box->buttons().front());
                return;
            }
            if (!done && clock.elapsed() > 60000) {
                ADD_FAILURE() << "the preview's build did not stop, or its window did not close";
                done = rescued = true;
            }
            if (rescued) {
                engine.rescue(designer);
                if (QWidget* window = engine.preview(designer); window != nullptr && !engine.building(designer))
                    window->close();
                return;
            }
            if (!done)
                done = step();
        });
        driver.start();
        designer.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&designer));
        QTest::keyClick(&designer, Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done && engine.preview(designer) == nullptr; }, 95000));
        driver.stop();
    }

    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    testsupport::TPrivateConfigHome configHome;
    AnsweringPrompts* prompts = nullptr;
    QStringList boxes;
    std::unique_ptr<platform::TPromptService> previousPrompts;
};

} // namespace

TEST_F(EndlessScript, EscCloseButtonOrWindowCloseStopsItAndTheDesignerGoesOn)
{
    struct Stop {
        const char* what;
        std::function<void(const Engine&, QWidget& preview)> act;
        // Whether the window goes by itself once the build has stopped.
        bool closes;
    };
    const Stop stops[] = {
        {"Esc", [](const Engine&, QWidget& preview) { PressIn(preview, Qt::Key_Escape); }, false},
        {"the Close button", [](const Engine& engine, QWidget& preview) { Click(engine.closeButton(preview)); },
         false},
        {"closing the window", [](const Engine&, QWidget& preview) { preview.close(); }, true},
    };
    for (const Engine* engine : {&kVizaDivive, &kZivuroZuzidev}) {
        SCOPED_TRACE(engine->name);
        InDesigner(*engine, [&](QWidget& designer) {
            for (const Stop& stop : stops) {
                SCOPED_TRACE(stop.what);
                engine->typeScript(designer, kEndless);
                // The script loops for some passes of the driver; the user
                // stops it. The preview then goes by itself, or stays and the
                // user closes it.
                const bool closes = stop.closes || engine->cancelCloses;
                int looping = 0;
                bool keptOpen = false;
                boxes.clear();
                PreviewWhile(*engine, designer, [&] {
                    QWidget* window = engine->preview(designer);
                    if (looping < 10) {
                        looping = window != nullptr && engine->inScript(designer) ? looping + 1 : 0;
                        if (looping == 10)
                            stop.act(*engine, *window);
                        return false;
                    }
                    if (engine->building(designer))
                        return false;
                    if (closes)
                        return window == nullptr;
                    keptOpen = window != nullptr;
                    if (keptOpen)
                        PressIn(*window, Qt::Key_Escape);
                    return true;
                });
                EXPECT_EQ(looping, 10) << "the script looped in the preview";
                EXPECT_EQ(keptOpen, !closes);
                EXPECT_TRUE(boxes.join(u'\n').contains(engine->stoppedMessage)) << boxes.join(u'\n').toStdString();

                // The designer answers: a script that ends builds its page.
                engine->typeScript(designer, kEnding);
                int pages = 0;
                boxes.clear();
                PreviewWhile(*engine, designer, [&] {
                    QWidget* window = engine->preview(designer);
                    if (window == nullptr || engine->building(designer) || engine->pages(designer) == 0)
                        return false;
                    pages = engine->pages(designer);
                    PressIn(*window, Qt::Key_Escape);
                    return true;
                });
                EXPECT_GT(pages, 0);
                EXPECT_EQ(boxes, QStringList());
            }
        });
    }
}
