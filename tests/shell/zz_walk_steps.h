#pragma once

#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "quiet_shell_prompts.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "private_config_home.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>
#include <gtest/gtest.h>

// Steps the walks through the second engine's designer share: waiting for
// a window the program shows and acting on it from whatever event loop
// runs then, and clicks as the user makes them.
namespace shelltest {

// The window as an object of class T: the widget itself, or the platform
// form it shows.
template <typename T>
T* As(QWidget* widget)
{
    if constexpr (std::is_base_of_v<QWidget, T>)
        return dynamic_cast<T*>(widget);
    else
        return dynamic_cast<T*>(platform::TControl::FromWidget(widget));
}

// Runs step on the first shown top-level window of class T once ready says
// it is, from whatever event loop runs then (a modal dialog's own, or the
// one a build runs while it shows its window). The check never waits: a
// wait here would hold up the code that runs the loop.
template <typename T>
void WhenShown(std::function<void(T&)> step, std::function<bool(T&)> ready = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step), ready = std::move(ready)] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (T* found = As<T>(widget); found != nullptr && widget->isVisible() && (!ready || ready(*found))) {
                timer->stop();
                timer->deleteLater();
                step(*found);
                return;
            }
    });
    timer->start();
}

// The windows shown, for a failure message: class, object name, title and
// whether each is modal.
inline QString ShownWindows()
{
    QStringList shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) {
            const platform::TControl* form = platform::TControl::FromWidget(widget);
            shown << QStringLiteral("%1 %2「%3」%4")
                         .arg(form != nullptr ? QString::fromLatin1(typeid(*form).name())
                                              : QString::fromLatin1(widget->metaObject()->className()),
                              widget->objectName(), widget->windowTitle(),
                              widget->isModal() ? QStringLiteral(" modal") : QString());
        }
    return shown.isEmpty() ? QStringLiteral("none") : shown.join(QStringLiteral(", "));
}

// Like WhenShown, for a step that must come within limitMs of being armed:
// past that the test fails, naming the step and the windows shown, and the
// modal windows and menus shown are closed, so that the loops they run
// return and the walk ends instead of waiting for ever. The step's timer
// is named what; deleting it disarms the step.
template <typename T>
QPointer<QTimer> WhenShown(const QString& what, int limitMs, std::function<void(T&)> step,
                           std::function<bool(T&)> ready = nullptr)
{
    auto* timer = new QTimer;
    timer->setObjectName(what);
    timer->setInterval(30);
    QElapsedTimer armed;
    armed.start();
    QObject::connect(timer, &QTimer::timeout,
                     [timer, what, limitMs, armed, step = std::move(step), ready = std::move(ready)] {
                         for (QWidget* widget : QApplication::topLevelWidgets())
                             if (T* found = As<T>(widget);
                                 found != nullptr && widget->isVisible() && (!ready || ready(*found))) {
                                 timer->stop();
                                 timer->deleteLater();
                                 step(*found);
                                 return;
                             }
                         if (armed.elapsed() < limitMs)
                             return;
                         timer->stop();
                         timer->deleteLater();
                         ADD_FAILURE() << "step \"" << what.toStdString() << "\" found no ready window in "
                                       << limitMs << " ms; windows shown: " << ShownWindows().toStdString();
                         for (QWidget* widget : QApplication::topLevelWidgets())
                             if (widget->isVisible() && (widget->isModal() || qobject_cast<QMenu*>(widget) != nullptr))
                                 widget->close();
                     });
    timer->start();
    return timer;
}

// Like the bounded WhenShown, for a window that may come and go between two
// looks (a progress window over quick work): the window is caught as it
// shows, and step runs on it from the next turn of whatever event loop runs
// then, while it is still up. The returned timer stays active until step
// ran or the limit passed.
template <typename T>
QPointer<QTimer> WhenShowing(const QString& what, int limitMs, std::function<void(T&)> step)
{
    auto* timer = new QTimer;
    timer->setObjectName(what);
    timer->setSingleShot(true);
    timer->setInterval(limitMs);
    QObject::connect(timer, &QTimer::timeout, [timer, what, limitMs] {
        timer->deleteLater();
        ADD_FAILURE() << "step \"" << what.toStdString() << "\" saw no window show in " << limitMs
                      << " ms; windows shown: " << ShownWindows().toStdString();
    });
    class Watch : public QObject {
    public:
        Watch(QTimer* timer, std::function<void(T&)> step) : QObject(timer), timer_(timer), step_(std::move(step)) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() != QEvent::Show || widget == nullptr || !widget->isWindow() || As<T>(widget) == nullptr)
                return false;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, timer_, [timer = timer_, window = QPointer<QWidget>(widget), step = step_] {
                timer->stop();
                timer->deleteLater();
                if (window.isNull() || !window->isVisible()) {
                    ADD_FAILURE() << "step \"" << timer->objectName().toStdString()
                                  << "\": its window went before the next turn of the event loop";
                    return;
                }
                step(*As<T>(window.data()));
            });
            return false;
        }

    private:
        QTimer* timer_;
        std::function<void(T&)> step_;
    };
    qApp->installEventFilter(new Watch(timer, std::move(step)));
    timer->start();
    return timer;
}

// Fails when step, armed by the bounded WhenShown, is still waiting for its
// window where it should have run, and disarms it so that it acts on no
// later window.
inline void ExpectStepRan(const QPointer<QTimer>& step)
{
    if (step.isNull() || !step->isActive())
        return;
    ADD_FAILURE() << "step \"" << step->objectName().toStdString()
                  << "\" never found its window; windows shown: " << ShownWindows().toStdString();
    delete step.data();
}

// Whether the preview window shows the finished build.
inline bool Built(zivurozuzidev::TRMPreviewWindow& window)
{
    zivurozuzidev::TRMPreview* pages = window.Viewer();
    return pages->Report() != nullptr && !pages->PrepareReportFlag() && !pages->Report()->Busy() &&
           pages->TotalPages() > 0;
}

inline void Click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

inline void ClickTab(QTabBar* tabs, int index)
{
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

inline void ClickToolButton(zivurozuzidev::TRMToolbarButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Enabled());
    QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
}

// Every question answered No, so a designer closes without saving, and
// every other message kept; file dialogs are cancelled unless a walk's own
// prompts answer them.
class TAnswerNoPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString&, quint32 flags) override
    {
        const quint32 kind = flags & 0xF;
        if (kind == platform::MB_YESNO || kind == platform::MB_YESNOCANCEL)
            return platform::IDNO;
        messages << text;
        return platform::IDOK;
    }
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons buttons, int) override
    {
        if (buttons == platform::MsgDlgSet({platform::mbOK})) {
            messages << msg;
            return platform::mrOk;
        }
        return platform::mrNo;
    }
    QStringList messages;
};

// One step of a walk: it acts on the program's modal window when that is
// the window it waits for, and answers false while it is not.
struct TStep {
    QString what;
    std::function<bool(QWidget& modal)> act;
};

template <class T>
TStep On(const QString& what, std::function<void(T&)> act)
{
    return {what, [act](QWidget& modal) {
                auto* window = dynamic_cast<T*>(&modal);
                if (window == nullptr)
                    return false;
                act(*window);
                return true;
            }};
}

// A step on the preview window, taken once its build has ended.
inline TStep OnPreview(const QString& what, std::function<void(zivurozuzidev::TRMPreviewWindow&)> act)
{
    return {what, [act](QWidget& modal) {
                auto* window = dynamic_cast<zivurozuzidev::TRMPreviewWindow*>(platform::TControl::FromWidget(&modal));
                if (window == nullptr || !shelltest::Built(*window))
                    return false;
                act(*window);
                return true;
            }};
}

// Runs the steps one after another from the event loop. Each tick is a
// timer of its own, armed before the step runs, so a step that opens a
// modal dialog finds the next step running inside the dialog's loop. A
// step that waits longer than the limit fails the walk and closes the
// modal windows.
class TWalk {
public:
    explicit TWalk(std::vector<TStep> steps) : steps_(steps.begin(), steps.end()) {}

    // Starts the ticks; start() runs the program's command that opens the
    // first modal window.
    void Run(const std::function<void()>& start)
    {
        clock_.start();
        Tick();
        start();
    }
    QString Hung() const { return hung_; }
    bool Finished() const { return steps_.empty() && hung_.isEmpty(); }

private:
    void Tick()
    {
        // A walk that waited in vain closes what is left open, the windows
        // the steps would have closed, so the test fails instead of hanging.
        if (!hung_.isEmpty()) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                QTimer::singleShot(50, &alive_, [this] { Tick(); });
                modal->close();
            }
            return;
        }
        if (steps_.empty())
            return;
        QTimer::singleShot(50, &alive_, [this] { Tick(); });
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (clock_.elapsed() > 60000) {
            hung_ = steps_.front().what;
            return;
        }
        // A window a step is still acting on waits for it: only a window
        // the step opened takes the next step meanwhile.
        if (std::find(busy_.begin(), busy_.end(), modal) != busy_.end())
            return;
        TStep step = steps_.front();
        steps_.pop_front();
        busy_.push_back(modal);
        const bool acted = step.act(*modal);
        busy_.pop_back();
        if (!acted)
            steps_.push_front(step);
        else
            clock_.restart();
    }

    // The ticks' timers end with the walk.
    QObject alive_;
    std::deque<TStep> steps_;
    std::vector<QWidget*> busy_;
    QElapsedTimer clock_;
    QString hung_;
};

// Opens the first template of the shell's list with a double-click and
// walks the steps in the designer that shows; the last step closes it.
inline void WalkFirstTemplate(QListWidget* list, std::vector<TStep> steps)
{
    TWalk walk(std::move(steps));
    walk.Run([list] {
        const QPoint row = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    });
    EXPECT_TRUE(walk.Hung().isEmpty()) << "waited in vain at: " << walk.Hung().toStdString();
    EXPECT_TRUE(walk.Finished());
}

// Lays out the program's folder exe with an empty configuration and the
// seed template (with its data) in the second engine's report folder; the
// seed's path.
inline QString LaySeedFolder(const QString& exe)
{
    QDir().mkpath(exe + "report/zivurozuzidev");
    testsupport::WriteFileBytes(exe + "config.ini", "[config]\n");
    const QString seed = QStringLiteral(KELVORA_SOURCE_DIR "/src/app/seed/");
    const QString seedPath = exe + "report/zivurozuzidev/test.rls";
    QFile::copy(seed + "test.rls", seedPath);
    QFile::copy(seed + "test.rls.data", seedPath + ".data");
    return seedPath;
}

// A walk from the program's shell into the second engine's designer: the
// program started as main starts it, the shell over a folder of the test's
// own holding the seed, the designer's settings in a store of the test's
// own, the walk's prompt service installed. A walk that loses its way has
// what it opened closed by a watchdog rather than hang.
class TZzSeedWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void StartWalk(std::unique_ptr<platform::TPromptService> prompts)
    {
        started = true;
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        previousPrompts = platform::SetPromptService(std::move(prompts));
        seedPath = LaySeedFolder(exe);
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            lost = true;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget != shellWindow.get()) {
                    std::fprintf(stderr, "the watchdog closes %s\n", qPrintable(widget->windowTitle()));
                    widget->close();
                }
            watchdog.start(1000);
        });
        watchdog.start(60000);
    }
    void TearDown() override
    {
        if (!started)
            return;
        watchdog.stop();
        EXPECT_FALSE(lost) << "the walk lost its way and was closed by the watchdog";
        shellWindow.reset();
        platform::SetPromptService(std::move(previousPrompts));
    }

    // The shell on its ZivuroZuzidev tab; its template list.
    QListWidget* ShowShell()
    {
        shell::ShellServices services;
        auto quiet = std::make_unique<QuietShellPrompts>();
        shellPrompts = quiet.get();
        services.prompts = std::move(quiet);
        services.exitProcess = [](int) {};
        shellWindow = std::make_unique<shell::TfrmMain>(shell::ShellEnvironment{exe, {}}, std::move(services));
        shellWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shellWindow.get()));
        shellWindow->findChild<QTabWidget*>(QStringLiteral("Pg1"))->setCurrentIndex(2);
        return shellWindow->findChild<QListWidget*>(QStringLiteral("lb_zivurozuzidev"));
    }

    // Double-clicks the seed in the shell's list and runs walk in the
    // designer that opens; returns once the designer has closed.
    void DesignSeed(QListWidget* list, const std::function<void(zivurozuzidev::TRMDesignerForm&)>& walk)
    {
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        bool walked = false;
        WhenShown<zivurozuzidev::TRMDesignerForm>([&](zivurozuzidev::TRMDesignerForm& designer) {
            walked = true;
            designer.activateWindow();
            (void)QTest::qWaitForWindowActive(&designer);
            walk(designer);
            if (designer.isVisible())
                designer.close();
        });
        const QPoint row = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        EXPECT_TRUE(walked);
    }

    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    QString seedPath;
    std::unique_ptr<shell::TfrmMain> shellWindow;
    // What the shell of ShowShell said.
    QuietShellPrompts* shellPrompts = nullptr;

private:
    bool started = false;
    testsupport::TPrivateConfigHome configHome;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    QTimer watchdog;
    bool lost = false;
};

} // namespace shelltest
