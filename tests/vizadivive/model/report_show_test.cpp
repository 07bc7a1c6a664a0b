/*
 * Tests how a report shows, builds, designs and reports progress, using fakes that append a line
 * to one shared log instead of drawing or printing anything. The fixture installs factories for
 * the engine, the preview window and the progress window, then creates a report that obtains its
 * fakes through them. A test calls the report and compares the log, so the order of entries shows
 * what happened before what. Since tests don't hold the objects the factories make, the fakes are
 * steered by static flags, and both these and the log outlive a single test.
 */
#include "null_designer.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/interfaces/preview_base.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/report_windows.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// What the fakes saw, in order.
QStringList& Log()
{
    // One list for the whole process, created on first use. Destructors of the fakes write here
    // too, so a test that compares the full log clears it first.
    static QStringList log;
    return log;
}

// An engine that logs its runs and finishes them.
class LoggingEngine : public TfrxCustomEngine {
public:
    explicit LoggingEngine(TfrxReport* report) : TfrxCustomEngine(report) {}
    void EndPage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    void ShowBand(TfrxComponent*) override {}
    void ShowBand(TfrxBandClass) override {}
    double HeaderHeight() override { return 0; }
    double FooterHeight() override { return 0; }
    double FreeSpace() override { return 0; }
    platform::Variant GetAggregateValue(const QString&, const QString&, TfrxComponent*, int) override
    {
        return platform::Variant::Null();
    }
    // Cancelled and failed runs both return false; only the report's Terminated flag tells them
    // apart. With cancel set the flag is raised before returning, with succeed cleared it isn't,
    // and the report reacts differently to the two.
    bool Run(bool, bool, TfrxComponent*) override
    {
        Log() << QStringLiteral("run");
        if (cancel)
            static_cast<TfrxReport*>(Report())->SetTerminated(true);
        return succeed && !cancel;
    }
    // Static because the engine is made inside the factory, where a test can't reach the instance.
    // SetUp restores both defaults.
    inline static bool succeed = true;
    inline static bool cancel = false;
};

// Stands in for a preview control, either inside FakePreviewWindow or attached to the report
// directly. Progress entries carry the type as a number, so ptRunning appears as 0.
class FakePreview : public TfrxCustomPreview {
public:
    bool Init(TfrxComponent*, TfrxCustomPreviewPages*) override
    {
        Log() << QStringLiteral("init control");
        return true;
    }
    void UnInit(TfrxCustomPreviewPages*) override { Log() << QStringLiteral("uninit control"); }
    void Lock() override {}
    void Unlock() override {}
    void RefreshReport() override {}
    void InternalOnProgressStart(TfrxComponent*, TfrxProgressType type, int) override
    {
        Log() << QStringLiteral("control start %1").arg(type);
    }
    void InternalOnProgress(TfrxComponent*, TfrxProgressType type, int progress) override
    {
        Log() << QStringLiteral("control step %1 %2").arg(type).arg(progress);
    }
    void InternalOnProgressStop(TfrxComponent*, TfrxProgressType type, int) override
    {
        Log() << QStringLiteral("control stop %1").arg(type);
    }
};

// A preview window that, shown modally, lets the event loop run for a while,
// as a user looking at it would.
class FakePreviewWindow : public QWidget, public TfrxPreviewWindow {
public:
    ~FakePreviewWindow() override { Log() << QStringLiteral("window gone"); }
    // The control is a member of the window, so this pointer is valid only as long as the window
    // exists.
    TfrxCustomPreview* PreviewControl() override { return &control; }
    QWidget* Widget() override { return this; }
    void Init() override { Log() << QStringLiteral("init window"); }
    void UseDesignedPosition() override { Log() << QStringLiteral("designed position"); }
    void ShowModal() override
    {
        Log() << QStringLiteral("show modal");
        // Spins the event loop for 150 ms, which lets a build queued by the report run here. Its
        // entries therefore land between "show modal" and "closed".
        QTest::qWait(150);
        Log() << QStringLiteral("closed");
    }
    void ShowModeless(bool ownTaskbarButton) override
    {
        Log() << QStringLiteral("show modeless %1").arg(ownTaskbarButton);
        // After this, closing the window makes Qt delete it, so no other owner may delete it as
        // well. The deletion waits for the event loop, which is why tests wait briefly after
        // close().
        setAttribute(Qt::WA_DeleteOnClose);
        show();
    }
    void ShowStatus(const QString& text, bool isHint) override
    {
        Log() << QStringLiteral("status %1 %2").arg(text).arg(isHint);
    }
    FakePreview control;
};

// Logs its messages and its destruction, so a test can see when the report opens the window and
// when it drops it.
class FakeProgress : public TfrxProgressWindow {
public:
    ~FakeProgress() override { Log() << QStringLiteral("progress gone"); }
    void Execute(int, const QString&, bool canceled, bool) override
    {
        Log() << QStringLiteral("progress shown, cancel %1").arg(canceled);
    }
    void SetMessage(const QString& message) override { Log() << QStringLiteral("progress ") + message; }
    // The report learns of a cancel by asking here during a progress step; the window itself never
    // calls the report.
    bool Terminated() const override { return cancelPressed; }
    inline static bool cancelPressed = false;
};

// Gives each test a fresh report wired to the fakes. The factories are global, so they are
// installed before the report is created and removed again in TearDown.
class ReportShowing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fsInitializeScriptLanguages(); }
    void SetUp() override
    {
        Log().clear();
        LoggingEngine::succeed = true;
        LoggingEngine::cancel = false;
        FakeProgress::cancelPressed = false;
        frxSetEngineFactory([](TfrxReport* r) { return std::make_unique<LoggingEngine>(r); });
        frxSetPreviewWindowFactory([](TfrxReport*) -> std::unique_ptr<TfrxPreviewWindow> {
            // Logged at creation, so a test can tell whether the window was requested before or
            // after the run.
            Log() << QStringLiteral("window made");
            return std::make_unique<FakePreviewWindow>();
        });
        frxSetProgressWindowFactory(
            []() -> std::unique_ptr<TfrxProgressWindow> { return std::make_unique<FakeProgress>(); });
        report = std::make_unique<TfrxReport>(nullptr);
        report->EngineOptions()->SetNewSilentMode(simSilent);
        report->OnPreview = [](TfrxReport*) { Log() << QStringLiteral("OnPreview"); };
        report->OnEndDoc = [](TfrxReport*) { Log() << QStringLiteral("OnEndDoc"); };
    }
    void TearDown() override
    {
        // The report goes first, while the factories it was set up with are still installed.
        report.reset();
        frxSetEngineFactory(nullptr);
        frxSetPreviewWindowFactory(nullptr);
        frxSetProgressWindowFactory(nullptr);
    }

    // Held by pointer so that a test can destroy the report midway; the reset in TearDown then
    // does nothing.
    std::unique_ptr<TfrxReport> report;
};

} // namespace

// "run" after "show modal" shows that the build doesn't start until the modal window's event loop
// is turning. Once the window is gone, the report must have dropped its pointers to both the
// window and its control.
TEST_F(ReportShowing, ThePreviewOpensFirstAndTheReportIsBuiltBehindIt)
{
    report->ShowReport();
    EXPECT_EQ(Log(),
              (QStringList{QStringLiteral("window made"), QStringLiteral("init window"), QStringLiteral("OnPreview"),
                           QStringLiteral("designed position"), QStringLiteral("show modal"), QStringLiteral("run"),
                           QStringLiteral("OnEndDoc"), QStringLiteral("closed"), QStringLiteral("window gone")}));
    EXPECT_EQ(report->PreviewForm(), nullptr);
    EXPECT_EQ(report->Preview(), nullptr);
}

TEST_F(ReportShowing, OldStyleProgressBuildsFirstAndShowsOnlyAFinishedRun)
{
    report->SetOldStyleProgress(true);
    // With this off, "designed position" must be missing from the log; the previous test leaves
    // the option alone and does get that entry.
    report->PreviewOptions()->Maximized = false;
    report->ShowReport();
    ASSERT_GE(Log().size(), 2);
    EXPECT_EQ(Log().mid(0, 3),
              (QStringList{QStringLiteral("run"), QStringLiteral("OnEndDoc"), QStringLiteral("window made")}));
    EXPECT_FALSE(Log().contains(QStringLiteral("designed position")));

    Log().clear();
    // A failed run stops everything after it: no OnEndDoc and no window, so "run" is the only
    // entry.
    LoggingEngine::succeed = false;
    report->ShowReport();
    EXPECT_EQ(Log(), QStringList{QStringLiteral("run")});
}

TEST_F(ReportShowing, NothingWhileTheEngineRuns)
{
    report->Engine().SetRunning(true);
    report->ShowReport();
    // Gives a wrongly queued build time to show up in the log; checking straight after ShowReport
    // would miss it.
    QTest::qWait(100);
    EXPECT_EQ(Log(), QStringList());
    // Cleared so that TearDown doesn't destroy a report still marked as running.
    report->Engine().SetRunning(false);
}

TEST_F(ReportShowing, AModelessPreviewLivesUntilItIsClosed)
{
    report->PreviewOptions()->Modal = false;
    // Builds within ShowReport itself, so the log is complete when it returns and no waiting is
    // needed.
    report->SetOldStyleProgress(true);
    report->ShowReport();
    EXPECT_TRUE(Log().contains(QStringLiteral("show modeless 1")));
    // QPointer turns null when the widget is destroyed, so the check after closing never touches a
    // dangling pointer.
    QPointer<QWidget> window = report->PreviewForm();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(report->Preview(), nullptr);
    // With a preview open, the message goes to the window's ShowStatus. The logged "status page 2
    // 1" is the text "page 2" followed by the hint flag 1.
    report->SetProgressMessage(QStringLiteral("page 2"), true);
    EXPECT_TRUE(Log().contains(QStringLiteral("status page 2 1")));
    window->close();
    QTest::qWait(10);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(report->PreviewForm(), nullptr);
    EXPECT_EQ(report->Preview(), nullptr);
}

// Attaching hands the control both the report and its pages. The run then ends in the control's
// Init, and "window made" never appears although the factory is installed.
TEST_F(ReportShowing, AnAttachedControlShowsThePagesInsteadOfAWindow)
{
    FakePreview control;
    report->SetPreview(&control);
    EXPECT_EQ(control.Report(), report.get());
    EXPECT_EQ(control.PreviewPages(), report->PreviewPages());
    report->SetOldStyleProgress(true);
    Log().clear();
    report->ShowReport();
    EXPECT_EQ(Log(), (QStringList{QStringLiteral("run"), QStringLiteral("OnEndDoc"), QStringLiteral("init control")}));
    // The control is a local and dies before TearDown destroys the report, so it must be detached
    // here. Detaching also clears the control's own link to the report.
    report->SetPreview(nullptr);
    EXPECT_EQ(control.Report(), nullptr);
}

// Each case goes through start, one step and stop. The window wraps the control's entries at the
// start, opening first, and is gone before the control hears of the stop.
TEST_F(ReportShowing, ProgressWindowsShowForPrintingAndExportingAndOldStyleRuns)
{
    FakePreview control;
    report->SetPreview(&control);
    struct Case {
        const char* title;
        bool oldStyle;
        TfrxProgressType type;
        QStringList expected;
    };
    const Case cases[] = {
        {"a run reports to the preview only",
         false,
         ptRunning,
         {QStringLiteral("control start 0"), QStringLiteral("control step 0 2"), QStringLiteral("control stop 0")}},
        {"an old-style run shows the window too",
         true,
         ptRunning,
         {QStringLiteral("progress shown, cancel 1"), QStringLiteral("control start 0"),
          QStringLiteral("progress ") + platform::Format(frxResources().Get(QStringLiteral("prRunningFirst")), {3}),
          QStringLiteral("control step 0 2"), QStringLiteral("progress gone"), QStringLiteral("control stop 0")}},
        {"exporting shows the window",
         false,
         ptExporting,
         {QStringLiteral("progress shown, cancel 1"),
          QStringLiteral("progress ") + platform::Format(frxResources().Get(QStringLiteral("prExporting")), {3}),
          QStringLiteral("progress gone")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        report->SetOldStyleProgress(c.oldStyle);
        Log().clear();
        report->InternalOnProgressStart(c.type);
        // Passing 3 makes the window's message say 3 while the control receives 2, one less.
        // Exporting reaches the window but not the attached control.
        report->InternalOnProgress(c.type, 3);
        report->InternalOnProgressStop(c.type);
        EXPECT_EQ(Log(), c.expected);
    }
    report->SetPreview(nullptr);
}

TEST_F(ReportShowing, CancelInTheProgressWindowTerminatesAndThreadSafeModeShowsNothing)
{
    int events = 0;
    report->OnProgress = [&events](TfrxReport*, TfrxProgressType, int) { ++events; };
    report->InternalOnProgressStart(ptPrinting);
    // Pressed only after the start, so it is the next progress step that has to notice it and mark
    // the report terminated.
    FakeProgress::cancelPressed = true;
    report->InternalOnProgress(ptPrinting, 1);
    EXPECT_TRUE(report->Terminated());
    report->InternalOnProgressStop(ptPrinting);
    EXPECT_EQ(events, 1);

    // The flag is cleared but cancelPressed stays true. If the thread-safe pass below consulted a
    // progress window, Terminated would turn true again and the last check would fail.
    report->SetTerminated(false);
    report->EngineOptions()->SetEnableThreadSafe(true);
    Log().clear();
    report->InternalOnProgressStart(ptPrinting);
    report->InternalOnProgress(ptPrinting, 1);
    report->InternalOnProgressStop(ptPrinting);
    EXPECT_EQ(Log(), QStringList());
    // Still 1 from the first pass: in thread-safe mode OnProgress isn't fired either.
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(report->Terminated());
}

// Null factories are a valid setup: showing and progress calls simply open nothing. The fake
// engine adds no pages, so the page store exists but is empty, and both Print and Export return
// false.
TEST_F(ReportShowing, WithoutWindowsOrStoreNothingIsShownAndNothingPrinted)
{
    frxSetPreviewWindowFactory(nullptr);
    frxSetProgressWindowFactory(nullptr);
    report->SetOldStyleProgress(true);
    report->ShowReport();
    EXPECT_EQ(report->PreviewForm(), nullptr);
    report->InternalOnProgressStart(ptExporting);
    report->InternalOnProgressStop(ptExporting);
    ASSERT_NE(report->PreviewPages(), nullptr);
    EXPECT_EQ(report->PreviewPages()->Count(), 0);
    EXPECT_FALSE(report->Print());
    EXPECT_FALSE(report->Export(nullptr));
}

namespace {

// A designer that logs how it is shown, modifies when asked, and tries to
// open a second designer while it is open.
class LoggingDesigner : public testsupport::NullDesigner {
public:
    using NullDesigner::NullDesigner;
    ~LoggingDesigner() override { Log() << QStringLiteral("designer gone"); }
    void ShowDesigner(bool modal) override
    {
        auto* report = static_cast<TfrxReport*>(Report());
        Log() << QStringLiteral("designer modal %1 preview %2").arg(modal).arg(IsPreviewDesigner());
        Log() << QStringLiteral("script has Report: %1")
                     .arg(report->Script().FindLocal(QStringLiteral("Report")) != nullptr);
        // Both nested calls must be refused while this designer is open. If DesignReport weren't,
        // it would come back here and recurse without end.
        report->DesignReport();
        EXPECT_FALSE(report->DesignPreviewPage());
        // Set last, so the report can pick the flag up only after the designer has been shown.
        SetModified(modify);
    }
    inline static bool modify = false;
};

// Returns a bare pointer that the report has to free; the "designer gone" entries check that it
// does.
TfrxCustomDesigner* CreateLoggingDesigner(platform::TComponent* owner, TfrxComponent* report, bool preview)
{
    return new LoggingDesigner(owner, report, preview);
}

} // namespace

TEST_F(ReportShowing, TheDesignerOpensOnceAndIsFreedByTheReport)
{
    // Prepares the script first, so the designer looks at a prepared one; even then it must find
    // no local named Report.
    ASSERT_TRUE(report->PrepareScript());
    // This registration is global and TearDown doesn't touch it, so the test sets it back to null
    // itself.
    frxRegisteredDesignerClass() = &CreateLoggingDesigner;
    LoggingDesigner::modify = true;
    Log().clear();
    report->DesignReport();
    EXPECT_EQ(Log(),
              (QStringList{QStringLiteral("designer modal 1 preview 0"), QStringLiteral("script has Report: 0"),
                           QStringLiteral("designer gone")}));
    // A modal designer is already freed when DesignReport returns, and its modified flag has
    // passed to the report.
    EXPECT_EQ(report->Designer(), nullptr);
    EXPECT_TRUE(report->Modified());

    Log().clear();
    LoggingDesigner::modify = false;
    // The return value follows the designer's modified flag: false for the first call, true for
    // the second. Each call makes and frees one designer, hence the counts of 2 below.
    EXPECT_FALSE(report->DesignPreviewPage());
    LoggingDesigner::modify = true;
    EXPECT_TRUE(report->DesignPreviewPage());
    EXPECT_EQ(Log().filter(QStringLiteral("preview 1")).size(), 2);
    EXPECT_EQ(Log().filter(QStringLiteral("designer gone")).size(), 2);

    // With no designer registered, both calls return without creating or logging anything.
    frxRegisteredDesignerClass() = nullptr;
    Log().clear();
    report->DesignReport();
    EXPECT_FALSE(report->DesignPreviewPage());
    EXPECT_EQ(Log(), QStringList());
}

TEST_F(ReportShowing, ObjectsPrintingFireTheReportsEventsThenTheirHandlers)
{
    QStringList seen;
    report->OnBeforePrint = [&seen](TfrxReportComponent* c) { seen << QStringLiteral("before ") + c->Name(); };
    report->OnAfterPrint = [&seen](TfrxReportComponent* c) { seen << QStringLiteral("after ") + c->Name(); };
    TfrxReportComponent component(nullptr);
    component.SetName(QStringLiteral("Memo1"));
    // Names a script handler that doesn't exist. The report's own events must still fire, once
    // each and in order.
    component.OnBeforePrint = QStringLiteral("NoSuchHandler");
    report->DoBeforePrint(&component);
    report->DoAfterPrint(&component);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("before Memo1"), QStringLiteral("after Memo1")}));
}

TEST_F(ReportShowing, ACancelledRunKeepsItsPreviewAndAFailedOneClosesIt)
{
    report->PreviewOptions()->Modal = false;
    LoggingEngine::cancel = true;
    report->ShowReport();
    // In this mode the build runs after ShowReport has returned, so the test turns the event loop
    // until OnEndDoc is logged, for at most 5 seconds. A cancelled run still gets OnEndDoc, keeps
    // its window and records no error.
    EXPECT_TRUE(QTest::qWaitFor([] { return Log().contains(QStringLiteral("OnEndDoc")); }, 5000));
    EXPECT_NE(report->PreviewForm(), nullptr);
    EXPECT_EQ(report->Errors(), QStringList());
    report->PreviewForm()->close();
    QTest::qWait(10);

    // Old-style: the cancelled build is shown, a failed one is not.
    report->SetOldStyleProgress(true);
    Log().clear();
    report->ShowReport();
    EXPECT_TRUE(Log().contains(QStringLiteral("window made")));
    report->PreviewForm()->close();
    QTest::qWait(10);

    LoggingEngine::cancel = false;
    // With cancel off as well, Run returns false without terminating the report, which makes this
    // a failure and not a cancel.
    LoggingEngine::succeed = false;
    report->SetOldStyleProgress(false);
    Log().clear();
    report->ShowReport();
    // The window opens before the build, so it exists here even though the run will fail. The
    // failed run then closes it, and the QPointer turning null shows that it was deleted.
    QPointer<QWidget> window = report->PreviewForm();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }, 5000));
    EXPECT_FALSE(Log().contains(QStringLiteral("OnEndDoc")));
}

TEST_F(ReportShowing, AModelessDesignerIsFreedByTheReportAfterItCloses)
{
    frxRegisteredDesignerClass() = &CreateLoggingDesigner;
    LoggingDesigner::modify = true;
    Log().clear();
    report->DesignReport(false);
    EXPECT_EQ(Log().first(), QStringLiteral("designer modal 0 preview 0"));
    ASSERT_NE(report->Designer(), nullptr);
    // The designer set its own flag in ShowDesigner, but the report takes it over only in
    // DesignerClosed.
    EXPECT_FALSE(report->Modified());
    // A designer is already open, so this must not create another; the count stays at 1.
    report->DesignReport();
    EXPECT_EQ(Log().filter(QStringLiteral("designer modal")).size(), 1);

    // The pointer is dropped and the modified flag taken over at once, while the deletion waits
    // for the event loop. A designer can therefore call this while closing and still exist when
    // the call returns.
    report->DesignerClosed();
    EXPECT_EQ(report->Designer(), nullptr);
    EXPECT_TRUE(report->Modified());
    EXPECT_FALSE(Log().contains(QStringLiteral("designer gone")));
    QTest::qWait(10);
    EXPECT_EQ(Log().filter(QStringLiteral("designer gone")).size(), 1);

    // A report that goes first takes its open designer with it.
    report->DesignReport(false);
    // No event loop turns between this and the check, so the report's destructor must free the
    // designer directly. The count of 2 is the earlier designer plus this one.
    report.reset();
    EXPECT_EQ(Log().filter(QStringLiteral("designer gone")).size(), 2);
    frxRegisteredDesignerClass() = nullptr;
}
