#include "platform/runtime/scope_guards.h"
#include "platform/widgets/dialogs.h"
#include "printer_system_fake.h"
#include "answering_prompts.h"
#include "quiet_shell_prompts.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "test_support.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/engine/preview.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/engine/print_dialog.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/engine/search_dialog.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/texts/resources.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/preview/dialogs/print_dialog.h"
#include "zz_walk_steps.h"
#include "private_config_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <xcb/xcb.h>
#include <functional>
#include <string>
#include <gtest/gtest.h>

// Exporting and printing from either engine's preview in the program as it
// starts: the report's progress window shows over the preview, on the
// screen, and its Cancel button, clicked through the window system, stops
// the work; the file the export was writing is not left behind and the
// print job is dropped. The window manager's close, asked for during a
// search through the first engine's preview, stops the search (and the
// build a search started during it) and closes the window; asked for during
// an export, it stops the export. Meant for a real X server under a window
// manager (see tests/CMakeLists.txt), where a window can be stacked out of
// sight or blocked by the modal preview.
namespace {

using shelltest::AnsweringPrompts;
using shelltest::As;
using shelltest::ExpectStepRan;
using shelltest::WhenShowing;
using shelltest::WhenShown;

// How long a window may take to show after what opens it, and a preview to
// build its pages, on a busy machine; a step that misses its window fails
// then instead of leaving a modal window open for ever.
constexpr int kShowLimitMs = 60000;
constexpr int kBuildLimitMs = 120000;

// The sample rows of both seeds' dataset A: enough for many pages.
QByteArray SampleRows(int count)
{
    QJsonArray fields;
    for (const auto& [type, name] : {std::pair{"ftString", "name"}, {"ftInteger", "qty"}, {"ftFloat", "price"}})
        fields.append(QJsonObject{{"type", type}, {"name", name}, {"size", 0}, {"required", false}});
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"name", QStringLiteral("品名%1").arg(i)}, {"qty", i % 50}, {"price", i * 0.5}});
    return "\xEF\xBB\xBF" + QJsonDocument(QJsonObject{{"AField", fields}, {"AData", rows}}).toJson();
}


// Whether the screen shows window where it stands: what the window system
// has on the screen there is what the window paints.
bool OnScreen(QWidget& window)
{
    if (!window.isVisible() || window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        return false;
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = window.geometry();
    const QImage shown = window.screen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != painted.size())
        return false;
    qint64 same = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            same += shown.pixel(x, y) == painted.pixel(x, y);
    return same * 100 >= qint64(shown.width()) * shown.height() * 95;
}

// Clicks a button of a window as the window system delivers a click, so
// that a window a modal one blocks never gets it.
void ClickThroughWindowSystem(QWidget& button)
{
    QWidget* window = button.window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button.mapTo(window, button.rect().center()));
}

// Asks the window manager to close window, as its title bar's close button
// does (_NET_CLOSE_WINDOW to the root window); the manager then sends the
// window its close request. False without an X connection.
bool AskTheWindowManagerToClose(QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return false;
    xcb_connection_t* connection = x11->connection();
    const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.windowHandle()->winId());
    message.type = atom->atom;
    message.data.data32[0] = XCB_CURRENT_TIME;
    // Source indication 2: a pager or a user's direct action.
    message.data.data32[1] = 2;
    free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

// Notes the close requests a window receives, before the window decides.
class CloseRequests : public QObject {
public:
    explicit CloseRequests(QWidget& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++count;
        return false;
    }
};

// What the progress window showed: whether it was on the screen, and
// whether its Cancel button closed it.
struct Watched {
    bool onScreen = false;
    bool closedByCancel = false;
    // Whose the window was and what else showed, when Cancel did not close it.
    std::string windows;
};

// The windows a window belongs to, itself first, as the window system knows
// them: a modal window blocks the input of every window not its own.
std::string OwnerChain(const QWindow* window)
{
    QStringList chain;
    for (; window != nullptr; window = window->transientParent())
        chain << QStringLiteral("%1「%2」%3")
                     .arg(window->objectName(), window->title(), window->isVisible() ? QString() : QStringLiteral(" hidden"));
    return chain.join(QStringLiteral(" -> ")).toStdString();
}

// Once a progress window shows, waits (the work waits with it, as it runs
// the loop this is called from) until the screen shows it, then clicks its
// Cancel button.
void CancelWhenOnScreen(QWidget& window, QWidget& cancel, Watched& watched)
{
    watched.onScreen = QTest::qWaitFor([&] { return OnScreen(window); }, 30000);
    ClickThroughWindowSystem(cancel);
    watched.closedByCancel = !window.isVisible();
    if (!watched.closedByCancel)
        watched.windows = "belongs to " + OwnerChain(window.windowHandle()) + "; modal: "
                          + OwnerChain(QGuiApplication::modalWindow()) + "; shown: "
                          + shelltest::ShownWindows().toStdString();
}

// One engine's designer and preview as the test needs them.
struct Engine {
    const char* name;
    // The engine's word on the program's command line and its seed.
    QString word;
    const char* seed;
    // Opens the preview from the shown designer; run returns when it closed.
    std::function<void(QWidget& designer)> preview;
    // Runs step on the preview once it shows every page.
    std::function<QPointer<QTimer>(std::function<void(QWidget& preview)> step)> whenBuilt;
    // Watches the next progress window.
    std::function<QPointer<QTimer>(Watched& watched)> watchProgress;
    // Exports the preview's pages as PDF, answering the export's dialogs.
    std::function<void(QWidget& preview)> exportPdf;
    // Prints the preview's pages, answering the print dialog.
    std::function<void(QWidget& preview)> print;
    std::function<void(platform::PrinterSystem* system)> usePrinters;
};

const Engine kVizaDivive{
    "first engine",
    QStringLiteral("vizadivive"),
    "test.fr3",
    [](QWidget& designer) { QTest::keyClick(&designer, Qt::Key_P, Qt::ControlModifier); },
    [](std::function<void(QWidget&)> step) {
        return WhenShown<vizadivive::TfrxPreviewForm>(
            QStringLiteral("预览建好页面"), kBuildLimitMs, [step](vizadivive::TfrxPreviewForm& form) { step(form); },
            [](vizadivive::TfrxPreviewForm& form) {
                vizadivive::TfrxReport* report = form.Report();
                return report != nullptr && !report->Engine().Running() && !form.Preview()->Running()
                    && report->PreviewPages()->Count() > 1;
            });
    },
    [](Watched& watched) {
        return WhenShowing<vizadivive::TfrxProgress>(
            QStringLiteral("进度窗口"), kShowLimitMs, [&watched](vizadivive::TfrxProgress& window) { CancelWhenOnScreen(window, *window.CancelB, watched); });
    },
    [](QWidget& preview) {
        auto& form = dynamic_cast<vizadivive::TfrxPreviewForm&>(preview);
        const QPointer<QTimer> answer = WhenShown<vizadivive::TfrxPDFExportDialog>(
            QStringLiteral("PDF 导出对话框"), kShowLimitMs,
            [](vizadivive::TfrxPDFExportDialog& dialog) { shelltest::Click(dialog.OkB); });
        QAction* pdf = nullptr;
        for (QAction* action : form.ExportPopup->actions())
            if (action->text().startsWith(QStringLiteral("PDF")))
                pdf = action;
        ASSERT_NE(pdf, nullptr);
        pdf->trigger();
        ExpectStepRan(answer);
    },
    [](QWidget& preview) {
        auto& form = dynamic_cast<vizadivive::TfrxPreviewForm&>(preview);
        const QPointer<QTimer> answer = WhenShown<vizadivive::TfrxPrintDialog>(
            QStringLiteral("打印对话框"), kShowLimitMs,
            [](vizadivive::TfrxPrintDialog& dialog) { shelltest::Click(dialog.OkB); });
        shelltest::Click(form.PrintB);
        ExpectStepRan(answer);
    },
    [](platform::PrinterSystem* system) { vizadivive::frxSetPrinterSystem(system); },
};

const Engine kZivuroZuzidev{
    "second engine",
    QStringLiteral("zivurozuzidev"),
    "test.rls",
    [](QWidget& designer) { QTest::keyClick(&designer, Qt::Key_P, Qt::ControlModifier); },
    [](std::function<void(QWidget&)> step) {
        return WhenShown<zivurozuzidev::TRMPreviewWindow>(
            QStringLiteral("预览建好页面"), kBuildLimitMs, [step](zivurozuzidev::TRMPreviewWindow& window) { step(*window.Widget()); },
            [](zivurozuzidev::TRMPreviewWindow& window) {
                return shelltest::Built(window) && window.Viewer()->TotalPages() > 1;
            });
    },
    [](Watched& watched) {
        return WhenShowing<zivurozuzidev::TRMProgressForm>(QStringLiteral("进度窗口"), kShowLimitMs, [&watched](zivurozuzidev::TRMProgressForm& form) {
            CancelWhenOnScreen(*form.Widget(), *form.btnCancel->Widget(), watched);
        });
    },
    [](QWidget& preview) {
        zivurozuzidev::TRMPreview& view = *As<zivurozuzidev::TRMPreviewWindow>(&preview)->Viewer();
        const QPointer<QTimer> choose = WhenShown<QMenu>(QStringLiteral("保存菜单"), kShowLimitMs, [](QMenu& menu) {
            for (QAction* action : menu.actions())
                if (action->text().endsWith(QStringLiteral("(*.pdf)"))) {
                    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
                    return;
                }
            menu.close();
        });
        // The arrow part at the save button's right edge opens the menu.
        QWidget* save = view.btnSave->Widget();
        QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(save->width() - 4, save->height() / 2));
        ExpectStepRan(choose);
    },
    [](QWidget& preview) {
        zivurozuzidev::TRMPreview& view = *As<zivurozuzidev::TRMPreviewWindow>(&preview)->Viewer();
        const QPointer<QTimer> answer = WhenShown<zivurozuzidev::TRMPrintDialog>(
            QStringLiteral("打印对话框"), kShowLimitMs,
            [](zivurozuzidev::TRMPrintDialog& dialog) { shelltest::Click(dialog.btnOK); });
        shelltest::ClickToolButton(view.btnPrint);
        ExpectStepRan(answer);
    },
    [](platform::PrinterSystem* system) { zivurozuzidev::RMSetPrinterSystem(system); },
};

// What the window manager's close, asked for during a search, reached.
struct CloseDuringSearch {
    bool asked = false;
    int closeRequests = 0;
};

// Searches the first engine's preview for a text no page holds (Ctrl+F, the
// dialog's OK) and, once the search runs, asks the window manager to close
// the window; returns when the search has ended.
CloseDuringSearch SearchAndAskTheWindowManagerToClose(vizadivive::TfrxPreviewForm& form)
{
    CloseDuringSearch result;
    CloseRequests requests(form);
    const QPointer<QTimer> answer = WhenShown<vizadivive::TfrxSearchDialog>(
        QStringLiteral("查找对话框"), kShowLimitMs, [](vizadivive::TfrxSearchDialog& dialog) {
            dialog.TextE->setText(QStringLiteral("zzqqxx"));
            dialog.TopCB->setChecked(true);
            shelltest::Click(dialog.OkB);
        });
    QTimer whileSearching;
    whileSearching.setInterval(0);
    QObject::connect(&whileSearching, &QTimer::timeout, [&] {
        if (!form.Preview()->Searching())
            return;
        whileSearching.stop();
        result.asked = AskTheWindowManagerToClose(form);
        (void)QTest::qWaitFor([&] { return requests.count > 0; }, kShowLimitMs);
        result.closeRequests = requests.count;
    });
    whileSearching.start();
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
    ExpectStepRan(answer);
    return result;
}

// Runs step on the first engine's preview while its build runs, once a few
// pages show: the step runs inside the build's event pumping, as a key the
// user presses then does.
QPointer<QTimer> WhileBuilding(std::function<void(QWidget& preview)> step)
{
    return WhenShown<vizadivive::TfrxPreviewForm>(
        QStringLiteral("预览建页中"), kBuildLimitMs, [step](vizadivive::TfrxPreviewForm& form) { step(form); },
        [](vizadivive::TfrxPreviewForm& form) {
            return form.Preview()->Running() && form.Preview()->PageCount() > 2;
        });
}

// Whether a preview's report build had been stopped when the window hid.
class StateWhenHidden : public QObject {
public:
    explicit StateWhenHidden(vizadivive::TfrxPreviewForm& form) : form_(form) { form.installEventFilter(this); }
    bool hidden = false;
    bool buildStopped = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            buildStopped = form_.Report() != nullptr && form_.Report()->Terminated();
        }
        return false;
    }

private:
    vizadivive::TfrxPreviewForm& form_;
};

class OutputProgress : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        auto own = std::make_unique<AnsweringPrompts>();
        prompts = own.get();
        previousPrompts = platform::SetPromptService(std::move(own));
        printers.AddA4Printer(QStringLiteral("Office"), 300);
    }
    void TearDown() override { platform::SetPromptService(std::move(previousPrompts)); }

    // Starts the program on the engine's seed over rows of sample data and runs
    // walk on its preview once every page is built; the preview and the
    // designer are closed afterwards.
    void InPreview(const Engine& engine, const std::function<void(QWidget& preview)>& walk, int rows = 2000,
                   bool whileBuilding = false)
    {
        const QString path = exe + QStringLiteral("report/") + engine.word + QLatin1Char('/') + engine.seed;
        QDir().mkpath(QFileInfo(path).absolutePath());
        testsupport::WriteFileBytes(exe + QStringLiteral("config.ini"), "[config]\n");
        const QString seed = QStringLiteral(KELVORA_SOURCE_DIR "/src/app/seed/") + engine.seed;
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(seed, path));
        ASSERT_TRUE(testsupport::WriteFileBytes(path + QStringLiteral(".data"), SampleRows(rows)));
        engine.usePrinters(&printers);
        const platform::TScopeExit restorePrinters([&engine] { engine.usePrinters(nullptr); });

        shell::ShellServices services;
        services.prompts = std::make_unique<shelltest::QuietShellPrompts>();
        services.exitProcess = [](int) {};
        shell::TfrmMain main(shell::ShellEnvironment{exe, {engine.word, path}}, std::move(services));
        bool walked = false;
        QPointer<QTimer> built;
        const QPointer<QTimer> designed = WhenShown<QWidget>(
            QStringLiteral("设计器"), kShowLimitMs,
            [&](QWidget& designer) {
                const auto step = [&](QWidget& preview) {
                    walked = true;
                    walk(preview);
                    // A walk that asked for the close leaves the window to the
                    // work it stopped.
                    if (!whileBuilding)
                        preview.close();
                };
                built = whileBuilding ? WhileBuilding(step) : engine.whenBuilt(step);
                designer.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&designer));
                engine.preview(designer);
                ExpectStepRan(built);
                designer.close();
            },
            [](QWidget& window) {
                return dynamic_cast<vizadivive::TfrxDesignerForm*>(&window) != nullptr
                    || As<zivurozuzidev::TRMDesignerForm>(&window) != nullptr;
            });
        main.show();
        main.Timer_showreportTimer();
        ExpectStepRan(designed);
        EXPECT_TRUE(walked) << "no preview showed its pages";
    }

    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    testsupport::TPrivateConfigHome configHome;
    testsupport::FakePrinterSystem printers;
    AnsweringPrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
};

} // namespace

TEST_F(OutputProgress, ExportingShowsTheProgressWindowWhoseCancelStopsIt)
{
    for (const Engine* engine : {&kVizaDivive, &kZivuroZuzidev}) {
        SCOPED_TRACE(engine->name);
        const QString pdf = dir.filePath(QStringLiteral("out/") + engine->word + QStringLiteral(".pdf"));
        QDir().mkpath(QFileInfo(pdf).absolutePath());
        prompts->fileName = pdf;
        Watched watched;
        InPreview(*engine, [&](QWidget& preview) {
            const QPointer<QTimer> cancel = engine->watchProgress(watched);
            engine->exportPdf(preview);
            ExpectStepRan(cancel);
        });
        EXPECT_TRUE(watched.onScreen) << "the progress window showed over the preview";
        EXPECT_TRUE(watched.closedByCancel) << watched.windows;
        EXPECT_FALSE(QFileInfo::exists(pdf)) << "a cancelled export leaves no file";
    }
}

TEST_F(OutputProgress, PrintingShowsTheProgressWindowWhoseCancelStopsIt)
{
    for (const Engine* engine : {&kVizaDivive, &kZivuroZuzidev}) {
        SCOPED_TRACE(engine->name);
        printers.jobs.clear();
        Watched watched;
        InPreview(*engine, [&](QWidget& preview) {
            const QPointer<QTimer> cancel = engine->watchProgress(watched);
            engine->print(preview);
            ExpectStepRan(cancel);
        });
        EXPECT_TRUE(watched.onScreen) << "the progress window showed over the preview";
        EXPECT_TRUE(watched.closedByCancel) << watched.windows;
        ASSERT_EQ(printers.jobs.size(), 1);
        EXPECT_TRUE(printers.jobs[0].aborted) << "a cancelled print drops its job";
        EXPECT_FALSE(printers.jobs[0].finished);
    }
}

// The first engine's preview closed by the window manager while a search for
// a text no page holds runs through its pages: the search stops where it is,
// without its not-found message, and the window closes. The close is asked
// for while the search has not ended (it waits in the window's answer to the
// close request), so a few pages show it.
TEST_F(OutputProgress, TheWindowManagersCloseStopsASearchAndClosesThePreview)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server with a window manager";
    CloseDuringSearch closing;
    bool searchStopped = false;
    QPointer<QWidget> shown;
    InPreview(
        kVizaDivive,
        [&](QWidget& preview) {
            auto& form = dynamic_cast<vizadivive::TfrxPreviewForm&>(preview);
            shown = &form;
            closing = SearchAndAskTheWindowManagerToClose(form);
            searchStopped = form.Preview()->Workspace()->LastFoundPage() < form.Preview()->PageCount();
            (void)QTest::qWaitFor([&] { return shown.isNull() || !shown->isVisible(); }, kShowLimitMs);
        },
        200);
    ASSERT_TRUE(closing.asked) << "the window manager was asked to close the preview";
    EXPECT_GT(closing.closeRequests, 0) << "the window manager's close request reached the preview during the search";
    EXPECT_TRUE(searchStopped);
    EXPECT_FALSE(prompts->shown.contains(vizadivive::frxResources().Get(QStringLiteral("clStrNotFound"))))
        << prompts->shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.isNull() || !shown->isVisible()) << "the preview closed once the search stopped";
}

// The same close asked for while a search runs that Ctrl+F started during the
// build: the search and the build both stop, and the window closes without
// building the rest of the pages.
TEST_F(OutputProgress, TheWindowManagersCloseDuringASearchInABuildStopsBothAndClosesThePreview)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server with a window manager";
    CloseDuringSearch closing;
    std::unique_ptr<StateWhenHidden> whenHidden;
    InPreview(
        kVizaDivive,
        [&](QWidget& preview) {
            auto& form = dynamic_cast<vizadivive::TfrxPreviewForm&>(preview);
            whenHidden = std::make_unique<StateWhenHidden>(form);
            closing = SearchAndAskTheWindowManagerToClose(form);
        },
        20000, true);
    ASSERT_TRUE(closing.asked) << "the window manager was asked to close the preview";
    EXPECT_GT(closing.closeRequests, 0) << "the window manager's close request reached the preview during the search";
    EXPECT_FALSE(prompts->shown.contains(vizadivive::frxResources().Get(QStringLiteral("clStrNotFound"))))
        << prompts->shown.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(whenHidden != nullptr);
    EXPECT_TRUE(whenHidden->hidden) << "the preview closed";
    EXPECT_TRUE(whenHidden->buildStopped) << "the build stopped with the search instead of running to its end";
}

// The window manager's close asked for while an export from the first
// engine's preview runs (its progress window on the screen), of the preview
// or of the progress window (Alt+F4 goes to the active one): the export
// stops as its Cancel stops it, leaving no file, instead of running on with
// the window gone; the preview closes when it was the one closed.
TEST_F(OutputProgress, TheWindowManagersCloseDuringAnExportStopsIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server with a window manager";
    for (const bool closingPreview : {true, false}) {
        SCOPED_TRACE(closingPreview ? "the preview closed" : "the progress window closed");
        const QString pdf = dir.filePath(QStringLiteral("out/closed.pdf"));
        QDir().mkpath(QFileInfo(pdf).absolutePath());
        prompts->fileName = pdf;
        bool asked = false;
        int closeRequests = 0;
        bool onScreen = false;
        bool previewShown = false;
        InPreview(kVizaDivive, [&](QWidget& preview) {
            const QPointer<QWidget> shown = &preview;
            const QPointer<QTimer> close = WhenShowing<vizadivive::TfrxProgress>(
                QStringLiteral("进度窗口"), kShowLimitMs, [&](vizadivive::TfrxProgress& window) {
                    QWidget& closed = closingPreview ? preview : static_cast<QWidget&>(window);
                    CloseRequests requests(closed);
                    onScreen = QTest::qWaitFor([&] { return OnScreen(window); }, 30000);
                    asked = AskTheWindowManagerToClose(closed);
                    (void)QTest::qWaitFor([&] { return requests.count > 0; }, kShowLimitMs);
                    closeRequests = requests.count;
                });
            kVizaDivive.exportPdf(preview);
            ExpectStepRan(close);
            if (closingPreview)
                (void)QTest::qWaitFor([&] { return shown.isNull() || !shown->isVisible(); }, kShowLimitMs);
            previewShown = !shown.isNull() && shown->isVisible();
        });
        EXPECT_TRUE(onScreen) << "the progress window showed over the preview";
        ASSERT_TRUE(asked) << "the window manager was asked to close the window";
        EXPECT_GT(closeRequests, 0) << "the window manager's close request reached the window during the export";
        EXPECT_FALSE(QFileInfo::exists(pdf)) << "the export stopped and left no file";
        EXPECT_EQ(previewShown, !closingPreview);
    }
}
