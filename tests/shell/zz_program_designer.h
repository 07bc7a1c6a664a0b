#pragma once

#include "../zivurozuzidev/designer/dialog_user.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zz_walk_steps.h"
#include "private_config_home.h"

#include <QElapsedTimer>
#include <QRect>

// Suites that walk the second engine's designer in the program as it
// starts: each test has a program folder of its own with the seed template,
// a settings store of its own and a dialog user that answers the
// designer's questions and dialogs; InDesigner starts the program on a
// template from its command line and walks the designer that opens.
namespace shelltest {

class TZzProgramDesigner : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        // The designer's settings of one run (last files, window places)
        // must not change the next.
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        auto user = std::make_unique<zzdesigner::TDialogUser>();
        prompts = user.get();
        previousPrompts = platform::SetPromptService(std::move(user));
        seedPath = LaySeedFolder(exe);
        folder = exe + QStringLiteral("report/zivurozuzidev/");
    }
    void TearDown() override
    {
        platform::SetPromptService(std::move(previousPrompts));
    }

    // Starts the program on the template and runs walk in its designer once
    // it shows; the designer is closed afterwards, changes given up. A
    // watchdog closes every window after two minutes and fails the test.
    void InDesigner(const QString& path, const std::function<void(zivurozuzidev::TRMDesignerForm&)>& walk)
    {
        shell::ShellServices services;
        services.prompts = std::make_unique<QuietShellPrompts>();
        services.exitProcess = [](int) {};
        shell::TfrmMain main(shell::ShellEnvironment{exe, {QStringLiteral("zivurozuzidev"), path}},
                             std::move(services));
        bool walked = false;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (clock.elapsed() > 120000) {
                poll.stop();
                ADD_FAILURE() << "the walk did not end";
                while (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            auto* window = dynamic_cast<zivurozuzidev::TRMDesignerForm*>(QApplication::activeModalWidget());
            if (window == nullptr || walked)
                return;
            walked = true;
            poll.stop();
            walk(*window);
            if (window->Modified())
                prompts->answers.push_back(platform::IDNO);
            window->close();
        });
        poll.start();
        main.show();
        main.Timer_showreportTimer();
        EXPECT_TRUE(walked);
    }

    QTemporaryDir dir;
    testsupport::TPrivateConfigHome configHome;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    // The program's template folder, with the seed "test.rls" in it.
    QString folder;
    QString seedPath;
    zzdesigner::TDialogUser* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
};

// A walk of the designer on the seed whose keys, menus and page switches
// are the window system's (its xcb entry in tests/CMakeLists.txt runs it
// under Xvfb; offscreen it is skipped): the window large and active, since
// keys reach the window's shortcuts only while it is active.
class TZzSeedDesignerOnX : public TZzProgramDesigner {
protected:
    void SetUp() override
    {
        TZzProgramDesigner::SetUp();
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "needs a real window system";
    }
    void InDesigner(const std::function<void(zivurozuzidev::TRMDesignerForm&)>& walk)
    {
        TZzProgramDesigner::InDesigner(seedPath, [&walk](zivurozuzidev::TRMDesignerForm& d) {
            d.resize(1200, 900);
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            walk(d);
        });
    }
};

// A report page of A4 paper, appended to the report under name.
inline zivurozuzidev::TRMReportPage* AddA4Page(zivurozuzidev::TRMReport& report, const QString& name)
{
    using namespace zivurozuzidev;
    auto* page = static_cast<TRMReportPage*>(
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->SetName(name);
    return page;
}

// A band of the kind on the page, named and placed in screen pixels.
inline zivurozuzidev::TRMBand* AddBand(zivurozuzidev::TRMCustomPage& page, zivurozuzidev::TRMBandType kind,
                                       const QString& name, const QRect& bounds)
{
    auto* band = static_cast<zivurozuzidev::TRMBand*>(page.AddObject(zivurozuzidev::RMNewBand(kind)));
    band->SetName(name);
    band->SetspBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return band;
}

} // namespace shelltest
