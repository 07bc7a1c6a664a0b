/*
 * Sends mouse events to the prepared pages through TfrxPreviewPages::ObjectOver and checks which
 * callbacks follow, and in what order. The report's mouse handlers and the recording preview
 * append to one shared string list, so a test compares a single sequence covering both. A test
 * sets properties on the template's views, calls Build to put them on a prepared page, then sends
 * moves and clicks in page coordinates. The click tests first move onto the view and clear the
 * log, which leaves just the entries the click itself causes.
 */
#include "platform/widgets/cursors.h"
#include "print_prompts_fake.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/components/hyperlink.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script_languages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

namespace vizadivive {
namespace {

// A preview that writes down what the mouse asked of it.
class RecordingPreview : public TfrxCustomPreview {
public:
    // Refers to the fixture's list, which is declared ahead of the preview there and so outlives
    // it.
    QStringList& log;
    explicit RecordingPreview(QStringList& events) : log(events) { SetUseReportHints(true); }

    bool Init(TfrxComponent*, TfrxCustomPreviewPages*) override { return true; }
    void UnInit(TfrxCustomPreviewPages*) override {}
    void Lock() override {}
    void Unlock() override {}
    void RefreshReport() override { log << "refresh"; }
    void InternalOnProgressStart(TfrxComponent*, TfrxProgressType, int) override {}
    void InternalOnProgress(TfrxComponent*, TfrxProgressType, int) override {}
    void InternalOnProgressStop(TfrxComponent*, TfrxProgressType, int) override {}
    // The position is logged as received, in the coordinates ObjectOver was given, so it includes
    // the page's (5, 5) corner.
    void ShowReportHint(const QString& hint, const QPoint& at) override
    {
        log << QString("hint %1 at %2,%3").arg(hint).arg(at.x()).arg(at.y());
    }
    bool HasVisibleTabs() const override { return tabs; }
    bool HasTab(const QString& name) const override { return openTabs.contains(name); }
    void SwitchToTab(const QString& name) override { log << "switch " + name; }
    // The report handed over is destroyed on return; the log keeps whether there was one. The name
    // joins openTabs, so HasTab answers true from then on until a test clears the list.
    void AddPreviewTab(std::unique_ptr<TfrxComponent> report, const QString& name, const QString& caption) override
    {
        log << QString("tab %1 %2 %3").arg(name, caption, report ? "with report" : "empty");
        openTabs << name;
    }
    void SetPageNo(int pageN) override { log << QString("page %1").arg(pageN); }
    void InvalidatePages() override { log << "repaint"; }

    bool tabs = false;
    QStringList openTabs;
};

// Receives the model's error messages for as long as it lives. The destructor sets the prompts to
// null instead of restoring earlier ones, so two of these must not overlap.
class RecordedMessages : public TfrxModelPrompts {
public:
    QStringList errors;
    RecordedMessages() { frxSetModelPrompts(this); }
    ~RecordedMessages() override { frxSetModelPrompts(nullptr); }
    void ErrorMessage(const QString& text) override { errors << text; }
};

// One page without margins: a data band at 30 holding the views A (x 10 to
// 110) and B (x 150 to 250), both 20 high, and a drill-down group header at
// 100 holding the view G (x 10 to 110).
class ObjectOverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fsInitializeScriptLanguages(); }
    // The bands and views are created with their parent and are not deleted by the fixture. If the
    // cast of the page store fails, the fatal assertion ends SetUp and the test body does not run.
    void SetUp() override
    {
        frxEngineStartup();
        report = std::make_unique<TfrxReport>(nullptr);
        store = dynamic_cast<TfrxPreviewPages*>(report->PreviewPages());
        ASSERT_NE(store, nullptr);
        preview = std::make_unique<RecordingPreview>(log);
        report->SetPreview(preview.get());
        page = new TfrxReportPage(report.get());
        page->SetName("Page1");
        // With no margins, page coordinates equal the bounds set below: A covers y 30 to 50 and G
        // covers y 100 to 120, so (20, 35) hits A and (20, 105) hits G.
        page->SetLeftMargin(0);
        page->SetTopMargin(0);
        data = new TfrxMasterData(page);
        data->SetName("Data");
        data->SetBounds(0, 30, 500, 20);
        a = View(data, "A", 10);
        b = View(data, "B", 150);
        group = new TfrxGroupHeader(page);
        group->SetName("Group");
        group->SetBounds(0, 100, 500, 20);
        group->SetDrillDown(true);
        group->SetDrillName("g1");
        g = View(group, "G", 10);

        report->OnMouseEnter = [this](TfrxView* view) { log << "enter " + view->Name(); };
        report->OnMouseLeave = [this](TfrxView* view) { log << "leave " + view->Name(); };
        report->OnMouseOverObject = [this](TfrxView* view) { log << "over " + view->Name(); };
        // The handler's last argument reports back whether the click changed the view; a test
        // chooses the answer through the modifies field.
        report->OnClickObject = [this](TfrxView* view, platform::TMouseButton, platform::TShiftState, bool& modified) {
            log << "click " + view->Name();
            modified = modifies;
        };
    }
    // The report goes first, while the engine is still started and the preview it points to still
    // exists; the preview is destroyed later, with the fixture's members.
    void TearDown() override
    {
        report.reset();
        frxEngineShutdown();
    }
    TfrxMemoView* View(TfrxComponent* band, const char* name, double left)
    {
        auto* view = new TfrxMemoView(band);
        view->SetName(name);
        view->SetBounds(left, 0, 100, 20);
        return view;
    }
    // Fills the store by hand, without running the report. Clearing first lets a loop call it once
    // per case and still have one page, number 0. The views come along with their bands, so just
    // the page and the two bands are added.
    void Build()
    {
        store->Clear();
        store->Initialize();
        store->BeginPass();
        store->AddPage(page);
        store->AddObject(data);
        store->AddObject(group);
        store->Finish();
    }
    // The mouse at (x, y) of a page drawn at its natural size with its
    // corner at (5, 5); the cursor it asks for.
    int Mouse(int x, int y, TfrxMouseIntEvents event = meMouseMove)
    {
        // ObjectOver changes this through a reference, so crDefault coming back means that no
        // other cursor was asked for.
        int cursor = platform::crDefault;
        // The corner offset is added to the point and also passed separately, so ObjectOver can
        // take it off again: Mouse(20, 35) sends (25, 40).
        store->ObjectOver(0, x + 5, y + 5, Qt::LeftButton, 0, 1, 5, 5, cursor, event);
        return cursor;
    }
    // The release logs an "over" entry and the click event a "click" entry, so a plain click on A
    // yields "over A", "click A".
    void Click(int x, int y)
    {
        Mouse(x, y, meMouseUp);
        Mouse(x, y, meClick);
    }

    // Declared first, so the class registration is in place before SetUp creates the report and is
    // undone after the other members are gone.
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    std::unique_ptr<TfrxReport> report;
    TfrxPreviewPages* store = nullptr;
    QStringList log;
    std::unique_ptr<RecordingPreview> preview;
    TfrxReportPage* page = nullptr;
    TfrxMasterData* data = nullptr;
    TfrxGroupHeader* group = nullptr;
    TfrxMemoView *a = nullptr, *b = nullptr, *g = nullptr;
    bool modifies = false;
    // Collects the addresses passed on for opening in openedUrls, which the link test compares.
    ScriptedPrintPrompts prompts;
    RecordedMessages messages;
};

// The second move stays inside A and logs just "over A". The point (160, 35) lies in B, and (300,
// 35) in no view, so B is left without another being entered. A spans x from 10 up to but not
// including 110: (109, 49) enters it and (110, 49) leaves it.
TEST_F(ObjectOverTest, LeavingOneViewComesBeforeEnteringTheNext)
{
    Build();
    Mouse(20, 35);
    Mouse(30, 35);
    Mouse(160, 35);
    Mouse(300, 35);
    Mouse(109, 49);
    Mouse(110, 49);
    EXPECT_EQ(log, (QStringList{"enter A", "over A", "over A", "leave A", "enter B", "over B", "leave B", "enter A",
                                "over A", "leave A"}))
        << "the right and bottom edges are outside a view";
}

TEST_F(ObjectOverTest, CursorsHintsAndNothingWhileBuilding)
{
    // Each case changes the template, then gives the cursor and the log that one move must
    // produce.
    const struct {
        const char* name;
        std::function<void()> set;
        int cursor;
        QStringList log;
    } cases[] = {
        {"plain", [] {}, platform::crDefault, {"enter A", "over A"}},
        {"own cursor", [this] { a->SetCursor(platform::crCross); }, platform::crCross, {"enter A", "over A"}},
        {"link", [this] { a->Hyperlink()->SetValue("https://example.com"); }, platform::crHandPoint,
         {"enter A", "over A"}},
        {"hint split at the bar",
         [this] {
             // Just the part before the bar is shown as the hint, "short" here; a hint without a
             // bar is shown whole, as in the next case.
             a->SetHint("short|long");
             a->SetShowHint(true);
         },
         platform::crDefault, {"enter A", "hint short at 25,40", "over A"}},
        {"hint below tabs",
         [this] {
             // Visible tabs move the hint down by 22: the same mouse point gives y 62 here and y
             // 40 without tabs.
             a->SetHint("whole");
             a->SetShowHint(true);
             preview->tabs = true;
         },
         platform::crDefault, {"enter A", "hint whole at 25,62", "over A"}},
        {"building", [this] { report->Engine().SetRunning(true); }, platform::crDefault, {}},
        {"drill-down header", [] {}, platform::crHandPoint, {"enter G", "over G"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the view A, so the cursor, link, hint and tabs of the case before are
        // taken back first.
        a->SetCursor(platform::crDefault);
        a->Hyperlink()->SetValue(QString());
        a->SetHint(QString());
        preview->tabs = false;
        // The change has to come before Build, since the mouse meets the page that Build makes.
        c.set();
        Build();
        log.clear();
        // Forgets the view the previous case ended on, so this move counts as entering whatever
        // came before.
        store->SetLastObjectOver(nullptr);
        const int cursor = QString(c.name) == "drill-down header" ? Mouse(20, 105) : Mouse(20, 35);
        EXPECT_EQ(cursor, c.cursor);
        EXPECT_EQ(log, c.log);
        // Undoes the "building" case, in which the mouse logs nothing; left on, it would silence
        // the case after it.
        report->Engine().SetRunning(false);
    }
}

// The click handler runs for every kind of link, and the link is followed after it: "click A" is
// logged in each case, with "page 3" behind it for the page link. The https and mailto addresses
// reach the prompts, while the file and javascript ones do not. A page number that is empty or not
// numeric changes no page.
TEST_F(ObjectOverTest, ClicksFollowLinksTheSystemMayOpen)
{
    const struct {
        TfrxHyperlinkKind kind;
        QString value;
        QStringList opened;
        QStringList log;
    } cases[] = {
        {TfrxHyperlinkKind::hkURL, "https://example.com/a?b=1", {"https://example.com/a?b=1"}, {}},
        {TfrxHyperlinkKind::hkURL, "mailto:orders@example.com", {"mailto:orders@example.com"}, {}},
        {TfrxHyperlinkKind::hkURL, "file:///etc/passwd", {}, {}},
        {TfrxHyperlinkKind::hkURL, "javascript:alert(1)", {}, {}},
        {TfrxHyperlinkKind::hkURL, "", {}, {}},
        {TfrxHyperlinkKind::hkPageNumber, "3", {}, {"page 3"}},
        {TfrxHyperlinkKind::hkPageNumber, "", {}, {}},
        {TfrxHyperlinkKind::hkPageNumber, "three", {}, {}},
        {TfrxHyperlinkKind::hkCustom, "x", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        a->Hyperlink()->SetKind(c.kind);
        a->Hyperlink()->SetValue(c.value);
        Build();
        store->SetLastObjectOver(nullptr);
        prompts.openedUrls.clear();
        // Entering the view happens before the log is cleared, so "enter A" stays out of the
        // comparison.
        Mouse(20, 35);
        log.clear();
        Click(20, 35);
        EXPECT_EQ(prompts.openedUrls, c.opened);
        EXPECT_EQ(log, (QStringList{"over A", "click A"} + c.log));
    }
}

// The first click adds the group's drill name to DrillState and the second removes it. Each click
// logs a further "over G" and then asks for a refresh, which this preview only records, so both
// clicks meet the same page. "enter G" before the second click, with no "leave G", shows that the
// first one made the store forget the view.
TEST_F(ObjectOverTest, ClickingADrillDownHeaderTwiceExpandsAndCollapsesIt)
{
    Build();
    Mouse(20, 105);
    log.clear();
    Click(20, 105);
    EXPECT_EQ(report->DrillState, QStringList{"g1"});
    Click(20, 105);
    EXPECT_EQ(report->DrillState, QStringList());
    EXPECT_EQ(log, (QStringList{"over G", "click G", "over G", "refresh", "enter G", "over G", "click G", "over G",
                                "refresh"}));
}

// When the click handler reports a change, the preview is told to repaint and the store drops its
// last view. The other tests leave modifies false and see no "repaint".
TEST_F(ObjectOverTest, AModifiedPageIsWrittenBack)
{
    modifies = true;
    Build();
    Mouse(20, 35);
    log.clear();
    Click(20, 35);
    EXPECT_EQ(log, (QStringList{"over A", "click A", "repaint"}));
    EXPECT_EQ(store->LastObjectOver(), nullptr) << "the next move enters afresh";
}

TEST_F(ObjectOverTest, DetailReportsComeOnlyFromTheTemplatesFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("reports"));
    const QString folder = dir.filePath("reports");
    {
        // Saves the same empty report inside the folder and one level above it, so both files
        // exist and the errors expected for outside.fr3 cannot come from a missing file.
        TfrxReport detail(nullptr);
        detail.SaveToFile(folder + "/detail.fr3");
        detail.SaveToFile(dir.filePath("outside.fr3"));
    }
    // Sets the name alone; main.fr3 is never written. Its folder is where the relative names below
    // are looked up.
    report->SetFileName(folder + "/main.fr3");
    const struct {
        QString file;
        QStringList log;
        QStringList errors;
    } cases[] = {
        {"detail.fr3", {"tab orders Orders with report"}, {}},
        {"../outside.fr3", {}, {"无法打开文件“../outside.fr3”"}},
        {dir.filePath("outside.fr3"), {}, {QString("无法打开文件“%1”").arg(dir.filePath("outside.fr3"))}},
        {"missing.fr3", {}, {"无法打开文件“missing.fr3”"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The link's value becomes the tab's name and TabCaption its caption, hence "tab orders
        // Orders with report". An error quotes the file name as the link gives it.
        a->Hyperlink()->SetKind(TfrxHyperlinkKind::hkDetailReport);
        a->Hyperlink()->SetValue("orders");
        a->Hyperlink()->SetDetailReport(c.file);
        a->Hyperlink()->SetTabCaption("Orders");
        // A case that succeeds leaves "orders" open, and the next one would then switch to that
        // tab instead of loading its file.
        preview->openTabs.clear();
        messages.errors.clear();
        Build();
        Mouse(20, 35);
        log.clear();
        Mouse(20, 35, meClick);
        EXPECT_EQ(log, QStringList{"click A"} + c.log);
        EXPECT_EQ(messages.errors, c.errors);
    }

    // A tab already open is shown again; a program may load the template.
    Mouse(20, 35);
    log.clear();
    // The link still names missing.fr3 from the last case, yet the click only switches: an open
    // tab is looked for before the template is loaded.
    preview->openTabs = QStringList{"orders"};
    Mouse(20, 35, meClick);
    EXPECT_EQ(log, (QStringList{"click A", "switch orders"}));
    preview->openTabs.clear();
    // Returning true tells the report that the handler supplied the template, so the tab opens
    // with a report although missing.fr3 does not exist.
    report->OnLoadDetailTemplate = [](TfrxReport*, const QString& name, const TfrxHyperlink&) {
        return name == "missing.fr3";
    };
    Mouse(20, 35);
    log.clear();
    Mouse(20, 35, meClick);
    EXPECT_EQ(log, (QStringList{"click A", "tab orders Orders with report"}));
}

} // namespace
} // namespace vizadivive
