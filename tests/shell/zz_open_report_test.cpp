#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/ini_files.h"
#include "zivurozuzidev/core/core_startup.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "shell/user_texts.h"
#include "shell/zivurozuzidev_report.h"
#include "quiet_shell_prompts.h"
#include "test_support.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/composite_report.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zz_null_designer.h"
#include "zz_walk_steps.h"
#include "golden_image.h"
#include "shown_window.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/controls/scroll_box.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/virtual_preview.h"

#include <QDir>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTabBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// A ZivuroZuzidev template opened from the shell's tab and from its command
// line reaches the designer as a real report with the letter datasets bound.
// The test also runs in a real X server (see tests/CMakeLists.txt).
namespace {

using namespace shell;
using namespace zivurozuzidev;

using shelltest::QuietShellPrompts;

class RecordingBoxes : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        boxes << text;
        return platform::IDOK;
    }
    QStringList boxes;
};

// What the designer saw of the report it was given.
struct TSeen {
    int designed = 0;
    QString fileName;
    QStringList objects;
    QString boundAliases;
    QStringList rowsOfA;
    bool listDisabled = false;
};

class TRecordingDesigner : public testsupport::ZzNullDesigner {
public:
    TRecordingDesigner(TRMReport& report, TSeen& seen, QListWidget* list)
    {
        ++seen.designed;
        seen.fileName = report.FileName();
        for (int p = 0; p < report.Pages().Count(); ++p)
            for (int i = 0; i < report.Pages().Pages(p)->Count(); ++i)
                seen.objects << report.Pages().Pages(p)->Objects(i)->Name();
        platform::TComponent* form = report.Owner();
        for (int c = 0; c < form->ComponentCount(); ++c)
            if (auto* ds = dynamic_cast<TRMDBDataSet*>(form->Components(c)); ds != nullptr && ds->DataSet() != nullptr)
                seen.boundAliases += ds->AliasName();
        for (int c = 0; c < form->ComponentCount(); ++c)
            if (auto* ds = dynamic_cast<TRMDBDataSet*>(form->Components(c)); ds != nullptr && ds->AliasName() == "A") {
                ds->Init();
                for (ds->First(); !ds->Eof(); ds->Next())
                    seen.rowsOfA << ds->GetFieldDisplayText("name") + '|' + ds->GetFieldDisplayText("qty");
                ds->Exit();
            }
        seen.listDisabled = list != nullptr && !list->isEnabled();
    }
    int ShowModal() override { return platform::mrOk; }
};

class ZzOpenReport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ProgramStartup(); }
    static void TearDownTestSuite() { ProgramShutdown(); }

    void SetUp() override
    {
        auto boxes = std::make_unique<RecordingBoxes>();
        recorded = boxes.get();
        previousPrompts = platform::SetPromptService(std::move(boxes));
        seedPath = shelltest::LaySeedFolder(exe);
    }
    void TearDown() override
    {
        RMSetDesignerClass(previousClass);
        platform::SetPromptService(std::move(previousPrompts));
    }

    // The designer class records into seen; list is the tab's list, if any.
    void UseRecordingDesigner(QListWidget** list)
    {
        RMSetDesignerClass([this, list](TRMReport& report) {
            return std::make_unique<TRecordingDesigner>(report, seen, list ? *list : nullptr);
        });
    }

    // Shows the window on its ZivuroZuzidev tab; the tab's template list.
    static QListWidget* ShowTemplateList(TfrmMain& main)
    {
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        main.findChild<QTabWidget*>("Pg1")->setCurrentIndex(2);
        return main.findChild<QListWidget*>("lb_zivurozuzidev");
    }
    static void DoubleClickFirstTemplate(QListWidget& list)
    {
        const QPoint row = list.visualItemRect(list.item(0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row);
    }

    std::unique_ptr<TfrmMain> Make(const QStringList& args)
    {
        ShellServices services;
        auto prompts = std::make_unique<QuietShellPrompts>();
        shown = prompts.get();
        services.prompts = std::move(prompts);
        services.exitProcess = [this](int code) { exitCodes << code; };
        return std::make_unique<TfrmMain>(ShellEnvironment{exe, args}, std::move(services));
    }

    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    QString seedPath;
    TSeen seen;
    RecordingBoxes* recorded = nullptr;
    QuietShellPrompts* shown = nullptr;
    QList<int> exitCodes;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    const TRMDesignerClass previousClass = RMDesignerClass();
};

// Sample rows enough for several pages of the seed's band and grid pages.
constexpr int kSampleRows = 100;

// The band page's objects, then the bands the grid page's rows are assigned to.
const QStringList kSeedObjects = {"MasterData1", "Memo_name",   "Memo_qty", "Memo_price",
                                  "PageFooter1", "Memo_page",   "GridHeader1", "GridData1"};

} // namespace

TEST_F(ZzOpenReport, ADoubleClickOnTheSeedDesignsItWithTheLettersBound)
{
    QListWidget* list = nullptr;
    UseRecordingDesigner(&list);
    std::unique_ptr<TfrmMain> main = Make({});
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    main->findChild<QTabWidget*>("Pg1")->setCurrentIndex(2);
    list = main->findChild<QListWidget*>("lb_zivurozuzidev");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    const QPoint row = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);

    EXPECT_EQ(seen.designed, 1);
    EXPECT_EQ(seen.fileName, seedPath);
    EXPECT_EQ(seen.objects, kSeedObjects);
    EXPECT_EQ(seen.boundAliases, "A");
    EXPECT_EQ(seen.rowsOfA, (QStringList{"示例|2", "sample|3"}));
    EXPECT_TRUE(seen.listDisabled);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(recorded->boxes.isEmpty()) << recorded->boxes.join('\n').toStdString();
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join('\n').toStdString();
}

TEST_F(ZzOpenReport, TheCommandLineOpensTheSameReport)
{
    UseRecordingDesigner(nullptr);
    std::unique_ptr<TfrmMain> main = Make({"zivurozuzidev", seedPath});
    main->show();
    main->Timer_showreportTimer();
    EXPECT_EQ(seen.designed, 1);
    EXPECT_EQ(seen.objects, kSeedObjects);
    EXPECT_EQ(seen.boundAliases, "A");
    EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST_F(ZzOpenReport, ADamagedReportIsNamedAndOpensNothing)
{
    UseRecordingDesigner(nullptr);
    QByteArray damaged = testsupport::ReadFileBytes(seedPath);
    damaged[6] = 'X';
    testsupport::WriteFileBytes(seedPath, damaged);
    std::unique_ptr<TfrmMain> main = Make({"zivurozuzidev", seedPath});
    main->show();
    main->Timer_showreportTimer();
    EXPECT_EQ(seen.designed, 0);
    EXPECT_TRUE(recorded->boxes.isEmpty()) << recorded->boxes.join('\n').toStdString();
    EXPECT_EQ(shown->messages, QStringList{TemplateNotReadText(seedPath, {RMLoadStr(47499)})});
    EXPECT_EQ(exitCodes, QList<int>{1});
}

// The preview of the report the designer is given: built with its letters,
// shown in the preview window; the list waits until the window is closed.
TEST_F(ZzOpenReport, TheBoundReportShowsInThePreview)
{
    class TPreviewingDesigner : public testsupport::ZzNullDesigner {
    public:
        explicit TPreviewingDesigner(TRMReport& report) : report_(report) {}
        int ShowModal() override
        {
            report_.ShowReport();
            return platform::mrCancel;
        }

    private:
        TRMReport& report_;
    };
    RMSetDesignerClass([](TRMReport& report) { return std::make_unique<TPreviewingDesigner>(report); });
    // The preview window opens where a user's earlier session left it, over
    // the whole screen: no window manager here maximizes it, and the page's
    // top left below must lie inside it.
    {
        platform::TRegistryIniFile ini(RMRegistryBaseKey());
        const QString section = QStringLiteral("Form\\TRMPreviewForm");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        ini.WriteInteger(section, QStringLiteral("XPosition"), screen.left());
        ini.WriteInteger(section, QStringLiteral("YPosition"), screen.top() + 19);
        ini.WriteInteger(section, QStringLiteral("Width"), screen.width());
        ini.WriteInteger(section, QStringLiteral("Height"), screen.height() - 19);
        ini.WriteBool(section, QStringLiteral("Maximized"), true);
    }
    std::unique_ptr<TfrmMain> main = Make({});
    QListWidget* list = ShowTemplateList(*main);
    ASSERT_EQ(list->count(), 1);

    // The window is modal: what it shows is checked from inside its loop.
    struct {
        bool shown = false;
        bool listDisabled = false;
        QString status;
        QString title;
        int pages = 0;
        QImage firstPage;
        QString searched;
        bool found = false;
        int foundPage = -1;
        int curPage = 0;
        int reloadedPages = 0;
    } seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* view = qobject_cast<QWidget*>(QApplication::activeModalWidget());
        TRMVirtualPreview* preview = testsupport::FindDescendant<TRMVirtualPreview>(view);
        if (preview == nullptr || preview->Report() == nullptr || preview->PrepareReportFlag() ||
            preview->Report()->Busy() || preview->TotalPages() == 0)
            return;
        poll.stop();
        seen.shown = true;
        seen.listDisabled = !list->isEnabled();
        seen.status = preview->StatusText(0);
        seen.title = view->windowTitle();
        seen.pages = preview->Report()->EndPages()->Count();
        // The page's top left, which every screen the test runs on shows
        // (the window is maximized, so the page's place follows the screen).
        const platform::TRect& page = preview->Report()->EndPages()->Pages(0)->PageRect;
        seen.firstPage = preview->DrawPanel()->grab().toImage().copy(QRect(page.Left, page.Top, 700, 300));

        // The search dialog, answered by its controls, finds a value the
        // first page shows; saved as a prepared report and loaded back, the
        // pages are the same.
        TRMEndPage* shownPage = preview->Report()->EndPages()->Pages(0);
        shownPage->StreamToObjects(preview->Report(), false);
        for (int k = 0; shownPage->Page() != nullptr && k < shownPage->Page()->Count() && seen.searched.isEmpty(); ++k)
            if (auto* object = dynamic_cast<TRMView*>(shownPage->Page()->Objects(k)); object && !object->IsBand())
                seen.searched = object->Memo()->Text().split(QLatin1Char('\n')).value(0).trimmed();
        shownPage->RemoveCachePage();
        QTimer::singleShot(0, [&seen] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog->objectName() != QStringLiteral("RMPreviewSearchForm"))
                return;
            dialog->findChild<QLineEdit*>(QStringLiteral("edtSearchTxt"))->setText(seen.searched);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        preview->Find();
        seen.found = preview->StrFound;
        seen.foundPage = preview->LastFoundPage;
        seen.curPage = preview->CurPage();
        const QString saved = dir.filePath(QStringLiteral("seed.rmp"));
        preview->SaveToFile(saved, 1);
        preview->LoadFromFile(saved);
        seen.reloadedPages = preview->TotalPages();
        view->close();
    });
    poll.start();
    DoubleClickFirstTemplate(*list);

    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.listDisabled);
    EXPECT_GE(seen.pages, 1);
    EXPECT_EQ(seen.status, QStringLiteral("页 1/%1").arg(seen.pages));
    EXPECT_EQ(seen.title, RMLoadStr(47207) + QStringLiteral(" - test"));
    EXPECT_TRUE(testsupport::MatchesGolden(seen.firstPage, "zz_preview/seed_first_page"));
    EXPECT_FALSE(seen.searched.isEmpty());
    EXPECT_TRUE(seen.found) << seen.searched.toStdString();
    EXPECT_EQ(seen.foundPage, 0);
    EXPECT_EQ(seen.curPage, 1);
    EXPECT_EQ(seen.reloadedPages, seen.pages);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(recorded->boxes.isEmpty()) << recorded->boxes.join('\n').toStdString();
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join('\n').toStdString();
}

// With the program's own designer a double-click on the seed opens the
// designer window (not the preview) with the script tab, the data page's tab
// and one tab per page; closing it unchanged asks nothing and enables the
// list again.
TEST_F(ZzOpenReport, ADoubleClickOpensTheDesigner)
{
    std::unique_ptr<TfrmMain> main = Make({});
    QListWidget* list = ShowTemplateList(*main);
    ASSERT_EQ(list->count(), 1);

    struct {
        bool shown = false;
        bool listDisabled = false;
        QStringList tabs;
        int current = -1;
        QString title;
        bool previewShown = false;
    } seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QMainWindow*>(QApplication::activeModalWidget());
        if (window == nullptr || window->objectName() != "RMDesignerForm")
            return;
        poll.stop();
        seen.shown = true;
        seen.listDisabled = !list->isEnabled();
        auto* tabs = window->findChild<QTabBar*>("Tab1");
        for (int i = 0; tabs != nullptr && i < tabs->count(); ++i)
            seen.tabs << tabs->tabText(i);
        seen.current = tabs != nullptr ? tabs->currentIndex() : -1;
        seen.title = window->windowTitle();
        for (QWidget* child : window->findChildren<QWidget*>())
            seen.previewShown = seen.previewShown || dynamic_cast<TRMVirtualPreview*>(child) != nullptr;
        window->close();
    });
    poll.start();
    DoubleClickFirstTemplate(*list);

    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.listDisabled);
    ASSERT_GE(seen.tabs.size(), 3);
    EXPECT_EQ(seen.tabs[0], "脚本");
    EXPECT_EQ(seen.tabs[1], "数据源");
    EXPECT_EQ(seen.current, 2);
    // The caption: the designer's, the template's title and its file.
    EXPECT_EQ(seen.title, RMLoadStr(45080) + " - test(test.rls)");
    EXPECT_FALSE(seen.previewShown);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(recorded->boxes.isEmpty()) << recorded->boxes.join('\n').toStdString();
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join('\n').toStdString();
}

// The user's way to the preview: a double-click opens the designer, its
// preview command builds the template's sample rows into the preview window,
// whose keys and zoom box work; Esc closes the preview, the designer comes
// back and closing it enables the list again.
TEST_F(ZzOpenReport, TheDesignersPreviewCommandShowsTheSampleRows)
{
    QByteArray rows;
    for (int i = 1; i <= kSampleRows; ++i)
        rows += QStringLiteral("%1{\"name\":\"行%2\",\"qty\":%2,\"price\":1.5}").arg(i > 1 ? "," : "").arg(i).toUtf8();
    testsupport::WriteFileBytes(seedPath + ".data",
                                "{\"AField\":[{\"type\":\"ftString\",\"name\":\"name\",\"size\":20,\"required\":false},"
                                "{\"type\":\"ftInteger\",\"name\":\"qty\",\"size\":0,\"required\":false},"
                                "{\"type\":\"ftFloat\",\"name\":\"price\",\"size\":0,\"required\":false}],"
                                "\"AData\":[" + rows + "]}");
    // The zoom chosen below is the program's last zoom: later previews of
    // this test program start from the one they knew.
    const double lastScale = TRMPreview::LastScale();
    const TRMScaleMode lastScaleMode = TRMPreview::LastScaleMode();
    const auto restoreZoom = qScopeGuard([&] {
        TRMPreview::LastScale() = lastScale;
        TRMPreview::LastScaleMode() = lastScaleMode;
    });
    std::unique_ptr<TfrmMain> main = Make({});
    QListWidget* list = ShowTemplateList(*main);
    ASSERT_EQ(list->count(), 1);

    struct {
        bool previewAsked = false;
        QStringList statuses;
        int pages = 0;
        QString zoomText;
        int zoomMode = -1;
        bool escPressed = false;
        bool designerBack = false;
        bool timedOut = false;
    } seen;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (clock.elapsed() > 120000) {
            // Whatever hangs is closed, window by window, and the test fails.
            seen.timedOut = true;
            modal->close();
            return;
        }
        if (modal->objectName() == "RMDesignerForm") {
            if (!seen.previewAsked) {
                seen.previewAsked = true;
                // The key goes from outside this handler: the preview's loop
                // runs inside it. A shortcut reaches only the active window,
                // which a busy machine may not have made the designer yet.
                QTimer::singleShot(0, modal, [modal] {
                    testsupport::BringToFront(modal);
                    QTest::keyClick(modal, Qt::Key_P, Qt::ControlModifier);
                });
            } else if (seen.escPressed) {
                // The preview's modal run ended: the designer is back.
                poll.stop();
                seen.designerBack = true;
                modal->close();
            }
            return;
        }
        auto* preview = modal->findChild<TRMPreview*>();
        if (seen.escPressed || preview == nullptr || preview->Report() == nullptr || preview->PrepareReportFlag() ||
            preview->Report()->Busy() || preview->TotalPages() == 0)
            return;
        seen.pages = preview->TotalPages();
        QTest::keyClick(preview->ScrollBox(), Qt::Key_End, Qt::ControlModifier);
        seen.statuses << preview->StatusText(0);
        QTest::keyClick(preview->ScrollBox(), Qt::Key_PageUp, Qt::ControlModifier);
        seen.statuses << preview->StatusText(0);
        QTest::mouseClick(preview->btnPageWidth->Widget(), Qt::LeftButton);
        seen.zoomText = preview->cmbZoom->currentText();
        seen.zoomMode = preview->ZoomMode();
        // The window closes once its modal run returns, after this handler.
        QTest::keyClick(preview->ScrollBox(), Qt::Key_Escape);
        seen.escPressed = true;
    });
    poll.start();
    DoubleClickFirstTemplate(*list);

    EXPECT_TRUE(seen.previewAsked);
    ASSERT_GE(seen.pages, 2);
    EXPECT_EQ(seen.statuses, (QStringList{QStringLiteral("页 %1/%1").arg(seen.pages),
                                          QStringLiteral("页 %1/%2").arg(seen.pages - 1).arg(seen.pages)}));
    EXPECT_EQ(seen.zoomText, "页面宽度");
    EXPECT_EQ(seen.zoomMode, rmmdPageWidth);
    EXPECT_FALSE(seen.timedOut);
    EXPECT_TRUE(seen.designerBack);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(recorded->boxes.isEmpty()) << recorded->boxes.join('\n').toStdString();
    EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join('\n').toStdString();
}

// The window's composite report sits beside the grid report and the letter
// datasets, set up as the grid report is except that copies are not
// collated by default.
TEST(ZzShellReports, TheCompositeReportIsSetUpAsTheGridReportWithoutCollation)
{
    ZivuroZuzidevShellReport port;
    TRMReport& grid = port.Report();
    platform::TComponent* form = grid.Owner();
    auto* composite = dynamic_cast<TRMCompositeReport*>(form->FindComponent(QStringLiteral("RMCompositeReport1")));
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite, &port.CompositeReport());
    EXPECT_NE(form->FindComponent(QStringLiteral("ARMDBDataSet")), nullptr);
    EXPECT_FALSE(composite->DefaultCollate());
    EXPECT_TRUE(grid.DefaultCollate());
    EXPECT_TRUE(composite->ThreadPrepareReport());
    EXPECT_FALSE(composite->CompressThread());
    EXPECT_EQ(composite->CompressLevel(), TRMCompressionLevel::rmzcFastest);
    EXPECT_EQ(composite->UnitType(), TRMUnitType::rmutScreenPixels);
    EXPECT_EQ(composite->PreviewButtons(), grid.PreviewButtons());
    EXPECT_EQ(composite->SaveReportOptions()->RegistryPath(), grid.SaveReportOptions()->RegistryPath());
}
