#include "preview_fixture.h"

#include "platform/graphics/bitmap.h"
#include "platform/widgets/forms.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/preview/preview_startup.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "zivurozuzidev/script/adapter_registry.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QScrollBar>
#include <gtest/gtest.h>

// A report builds into its preview window from its timer: the status follows
// the passes, the first page shows before the last is built, pages changed
// after they were shown are painted again, and the window, the report and
// the form around the view can go in any order.
namespace {

using namespace zivurozuzidev;
using zzpreview::TPreviewFixture;

class PreviewBuild : public ::testing::Test, public TPreviewFixture {
protected:
    static void SetUpTestSuite()
    {
        RMClassUnitInit();
        RMCoreStartup();
        RMPreviewStartup();
    }
    static void TearDownTestSuite()
    {
        RMPreviewShutdown();
        RMCoreShutdown();
        RMClassUnitFinal();
        zsInterpreterShutdown();
    }

    PreviewBuild()
    {
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        report->SetModalPreview(false);
        report->Title = QStringLiteral("订单");
    }

    // The definition becomes one page per text, each a title band with a
    // memo holding the text.
    void DefinePages(const QStringList& texts)
    {
        report->Pages().Clear();
        for (const QString& text : texts) {
            auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
                std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
            page->CreateName();
            auto band = RMNewBand(TRMBandType::rmbtReportTitle);
            band->NeedCreateName = false;
            TRMBand* title = band.get();
            page->AddObject(std::move(band));
            title->SetName(page->Name() + QStringLiteral("Title"));
            title->SetspBounds(0, 20, 600, 40);
            auto memo = std::make_unique<TRMMemoView>();
            memo->NeedCreateName = false;
            TRMMemoView* placed = memo.get();
            page->AddObject(std::move(memo));
            placed->SetName(page->Name() + QStringLiteral("Memo"));
            placed->SetspBounds(10, 25, 200, 20);
            placed->Memo()->SetText(text);
        }
    }

    // The first memo of a prepared page's loaded objects.
    static TRMMemoView* FirstMemo(const TRMEndPage& page)
    {
        for (int i = 0; i < page.Page()->Count(); ++i)
            if (auto* memo = dynamic_cast<TRMMemoView*>(page.Page()->Objects(i)))
                return memo;
        throw std::runtime_error("no memo on the page");
    }

    // Serves events until the report has finished building into its window.
    void WaitForBuild()
    {
        const QDeadlineTimer deadline(20000);
        QApplication::processEvents();
        while ((report->Busy() || report->EndPages()->Count() == 0) && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::processEvents();
    }
};

TEST_F(PreviewBuild, ATimerBuildShowsItsPagesAsTheyComeAndTheStatusFollowsThePasses)
{
    DefinePages({"一", "二", "三", "四", "五"});
    const struct {
        bool doublePass;
        QStringList seen;
        QString after;
    } cases[] = {
        // What the status showed each time the build reported progress:
        // the window opens on "页 1/0" before any page exists.
        {false, {"页 1/0", "页 1/1", "页 1/2", "页 1/3", "页 1/4"}, "页 1/5"},
        {true,
         {"页 1/0", "第一次处理: 1", "第一次处理: 2", "第一次处理: 3", "第一次处理: 4", "第一次处理: 5", "页 1/0/5",
          "页 1/1/5", "页 1/2/5", "页 1/3/5", "页 1/4/5"},
         "页 1/5/5"},
    };
    for (const auto& c : cases) {
        report->SetDoublePass(c.doublePass);
        QStringList seen;
        QList<int> totals;
        bool firstShownEarly = false;
        report->OnProgress = [&](int) {
            auto* view = dynamic_cast<TRMVirtualPreview*>(report->CurPreview);
            ASSERT_NE(view, nullptr);
            if (!seen.isEmpty() && seen.last() == view->StatusText(0))
                return;
            seen << view->StatusText(0);
            totals << view->TotalPages();
            if (report->EndPages()->Count() > 1 && report->EndPages()->Pages(0)->Visible)
                firstShownEarly = true;
        };
        report->ShowReport();
        auto* view = dynamic_cast<TRMVirtualPreview*>(report->CurPreview);
        ASSERT_NE(view, nullptr) << "the window opens before the build";
        WaitForBuild();
        ASSERT_EQ(report->EndPages()->Count(), 5);
        EXPECT_EQ(seen, c.seen);
        if (c.doublePass) {
            EXPECT_EQ(totals.first(), 0) << "no pages count while the first pass runs";
        }
        EXPECT_EQ(view->StatusText(0), c.after);
        EXPECT_EQ(view->TotalPages(), 5);
        EXPECT_TRUE(firstShownEarly) << "page 1 painted before the build ended";
        // Held back between pages, the status line and the bars paint again
        // once the build ends.
        for (const QWidget* widget : {view->findChild<QWidget*>(QStringLiteral("StatusBar")),
                                      static_cast<QWidget*>(view->HScrollBar()->Bar()),
                                      static_cast<QWidget*>(view->VScrollBar()->Bar())})
            EXPECT_TRUE(widget != nullptr && widget->updatesEnabled()) << (widget ? widget->objectName().toStdString() : "");
        EXPECT_FALSE(view->PrepareReportFlag());
        EXPECT_TRUE(view->window()->windowTitle().startsWith(RMLoadStr(47207) + QStringLiteral(" - 订单")));
        report->OnProgress = nullptr;
    }
}

TEST_F(PreviewBuild, APageChangedAfterItWasShownIsPaintedAgainAtTheEnd)
{
    DefinePages({"一", "二"});
    for (const bool changed : {false, true}) {
        // As a cross band does when it adds to a page already shown: the
        // end of the build reloads the current page. Here the loaded page
        // is marked just before, so a reload shows as the mark gone.
        report->OnEndDoc = [this, changed](TRMReport*) {
            TRMEndPage* first = report->EndPages()->Pages(0);
            first->GetCachePage(report);
            FirstMemo(*first)->Memo()->SetText(QStringLiteral("marked"));
            report->CurPreview->NeedRepaint = changed;
        };
        report->ShowReport();
        WaitForBuild();
        const TRMEndPage* first = report->EndPages()->Pages(0);
        ASSERT_NE(first->Page(), nullptr);
        EXPECT_EQ(FirstMemo(*first)->Memo()->Text().trimmed(),
                  changed ? QStringLiteral("一") : QStringLiteral("marked"));
    }
    report->OnEndDoc = nullptr;
}

TEST_F(PreviewBuild, APageLoadedForPaintSizesItsMemosAndBindsTheirClickHandlers)
{
    DefinePages({"宽度随文字"});
    auto* memo = static_cast<TRMMemoView*>(report->Pages().Pages(0)->Objects(1));
    memo->SetAutoWidth(true);
    memo->SetspBounds(10, 25, 400, 20);
    memo->EventPropVars()->SetVariable(QStringLiteral("OnPreviewClick"),
                                       platform::Variant(QStringLiteral("MemoClick")));
    report->Script()->SetText(QStringLiteral("unit Report;\n"
                                             "procedure MemoClick(Sender: TObject; Button: TMouseButton;\n"
                                             "  Shift: TShiftState; var Modified: Boolean);\n"
                                             "begin\nend;\n"
                                             "procedure main;\nbegin\nend;\nend."));
    report->SetThreadPrepareReport(false);
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    TRMEndPage* page = report->EndPages()->Pages(0);
    page->GetCachePage(report);
    TRMMemoView* shown = FirstMemo(*page);
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(shown->spWidth(), 400) << "the width follows the text";
    EXPECT_GT(shown->spWidth(), 20);
    EXPECT_TRUE(shown->OnPreviewClick().Assigned());
    // The page's objects are made anew below, and the shown ones freed.
    const int shownWidth = shown->spWidth();

    page->RemoveCachePage();
    page->StreamToObjects(report, false);
    TRMMemoView* printed = FirstMemo(*page);
    EXPECT_EQ(printed->spWidth(), shownWidth);
    EXPECT_FALSE(printed->OnPreviewClick().Assigned()) << "a page loaded for printing runs no script";
}

TEST_F(PreviewBuild, TheWindowCloseWaitsForTheBuildAndStopsIt)
{
    DefinePages({"一", "二", "三", "四", "五", "六"});
    bool asked = false;
    report->OnProgress = [&](int pageNo) {
        if (pageNo != 2 || asked)
            return;
        asked = true;
        auto* view = dynamic_cast<TRMVirtualPreview*>(report->CurPreview);
        view->window()->close();
        EXPECT_TRUE(view->window()->isVisible()) << "still building";
    };
    report->ShowReport();
    auto* view = dynamic_cast<TRMVirtualPreview*>(report->CurPreview);
    ASSERT_NE(view, nullptr);
    QWidget* window = view->window();
    WaitForBuild();
    QApplication::processEvents();
    EXPECT_TRUE(asked);
    EXPECT_LT(report->EndPages()->Count(), 6) << "the build stopped";
    EXPECT_FALSE(window->isVisible()) << "and the window closed after it";
    report->OnProgress = nullptr;
}

// A build that fails before its first page leaves its window nothing to
// show: the window closes, and the report's error says why. A build that
// succeeds keeps its window open.
TEST_F(PreviewBuild, AWindowWhoseBuildFailedBeforeItsFirstPageCloses)
{
    DefinePages({"一"});
    const struct {
        const char* name;
        QString script;
        bool failed;
    } cases[] = {
        {"built", QStringLiteral("unit Report;\nprocedure Main;\nbegin\nend;\nend."), false},
        {"a faulty line", QStringLiteral("unit Report;\nprocedure Main;\nbegin\n  x := ;\nend;\nend."), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report->Script()->SetText(c.script);
        report->ShowReport();
        auto* view = dynamic_cast<TRMVirtualPreview*>(report->CurPreview);
        ASSERT_NE(view, nullptr);
        QWidget* window = view->window();
        ASSERT_TRUE(window->isVisible());
        const QDeadlineTimer deadline(20000);
        while ((report->Busy() || !(report->ErrorFlag() || report->EndPages()->Count() > 0)) &&
               !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(report->ErrorFlag(), c.failed) << report->ErrorMsg().toStdString();
        EXPECT_EQ(window->isVisible(), !c.failed);
        window->close();
        QApplication::processEvents();
    }
}

// A dialog page the user cancels ends the build with nothing to show: its
// window closes too. (The page's activation stands in for the cancelled
// form: it marks the run as not to be shown, as the form's Cancel does.)
TEST_F(PreviewBuild, AWindowWhoseDialogPageWasCancelledCloses)
{
    DefinePages({"一"});
    auto* dialog = static_cast<TRMDialogPage*>(report->Pages().Add(std::make_unique<TRMDialogPage>(report)));
    dialog->CreateName();
    bool asked = false;
    dialog->OnActivate = platform::TMethod([this, &asked](std::vector<platform::Variant>&) {
        asked = true;
        report->NotShowReport = true;
        return platform::Variant();
    });
    report->ShowReport();
    auto* view = dynamic_cast<TRMVirtualPreview*>(report->CurPreview);
    ASSERT_NE(view, nullptr);
    QPointer<QWidget> window = view->window();
    const QDeadlineTimer deadline(20000);
    while ((!asked || report->Busy()) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(asked);
    EXPECT_EQ(report->EndPages()->Count(), 0);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    if (!window.isNull())
        window->close();
    QApplication::processEvents();
}

TEST_F(PreviewBuild, ReportViewAndFormCanGoInAnyOrder)
{
    AddA4Pages(2);
    {
        // The report goes while a view shows it.
        TRMVirtualPreview view;
        auto doomed = std::make_unique<TRMReport>(nullptr);
        doomed->EndPages()->Add(definition)->PrinterInfo = report->EndPages()->Pages(0)->PrinterInfo;
        view.ShowReport(doomed.get());
        view.resize(700, 500);
        view.show();
        QApplication::processEvents();
        doomed.reset();
        EXPECT_EQ(view.Report(), nullptr);
        view.DrawPanel()->repaint();
        view.RefreshReport();
    }
    {
        // The form whose wheel turns the view goes first.
        auto form = std::make_unique<QWidget>();
        TRMVirtualPreview view;
        view.SetParentForm(form.get());
        view.ShowReport(report);
        form.reset();
        view.DisconnectReport();
    }
    {
        // A modeless window is the report's: the report takes it along.
        auto owned = std::make_unique<TRMReport>(nullptr);
        owned->SetModalPreview(false);
        owned->SetThreadPrepareReport(false);
        owned->SetShowProgress(false);
        owned->Pages().Add(std::make_unique<TRMReportPage>(owned.get(), 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
        owned->ShowReport();
        ASSERT_NE(owned->CurPreview, nullptr);
        QApplication::processEvents();
        owned.reset();
        QApplication::processEvents();
    }
}

TEST_F(PreviewBuild, TheWindowComesBackWhereItWasClosed)
{
    AddA4Pages(1);
    report->SetThreadPrepareReport(false);
    {
        auto window = RMCreatePreviewForm(report);
        auto* form = dynamic_cast<TRMPreviewWindow*>(window.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ClassName(), QStringLiteral("TRMPreviewForm"));
        form->Execute(report);
        form->SetWindowState(platform::wsNormal);
        form->SetBounds(40, 50, 700, 520);
        form->Close();
        EXPECT_FALSE(form->Visible());
    }
    auto window = RMCreatePreviewForm(report);
    auto* form = dynamic_cast<TRMPreviewWindow*>(window.get());
    form->Execute(report);
    EXPECT_EQ(form->WindowState(), platform::wsNormal);
    EXPECT_EQ(form->Width(), 700);
    EXPECT_EQ(form->Height(), 520);
    form->Close();
}

} // namespace
