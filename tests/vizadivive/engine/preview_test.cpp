/*
 * Exercises the print preview from the page layout up to the interactive control. The first tests
 * feed bare page sizes to the layout list and compare offsets, extents and hit results with
 * numbers worked out by hand. The others share a fixture that puts a small report and a preview in
 * a shown window, then drive the preview through calls, keys and mouse events and read back its
 * state. Prompts are collected in a list instead of being shown. Most of these tests build the
 * report first and attach the preview afterwards; those about a running build attach it first and
 * act from the report's callbacks.
 */
#include "platform/graphics/canvas.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/hyperlink.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

namespace vizadivive {
namespace {

using platform::TRect;

// --- layout ---------------------------------------------------------------------

TfrxPageList Pages(std::initializer_list<QPoint> sizes, double zoom = 1)
{
    // AddPage fixes the scaled size at once, but offsets mean nothing until the caller runs
    // CalcBounds with a view width. The points are page sizes at zoom 1.
    TfrxPageList list;
    for (QPoint s : sizes)
        list.AddPage(s.x(), s.y(), zoom);
    return list;
}

TEST(PageListTest, RowsHoldWhatFitsAndAreCentred)
{
    // Pages stand 10 pixels apart, and a row starts at half the leftover width plus 10. With width
    // 250, two pages of 100 take 210, leaving 40, so the first starts at 20 + 10 = 30 and the
    // second at 140. A lone page of 100 starts at 75 + 10 = 85. The extent leaves the centring
    // shift out: 10 + 100 + 10 + 100 = 220, although the second page ends at 240.
    const struct {
        const char* name;
        std::vector<QPoint> sizes;
        int width;
        std::vector<QPoint> offsets;
        QPoint extent;
    } cases[] = {
        // Two and a half pages wide: two per row, the row centred.
        {"two per row", {{100, 200}, {100, 200}, {100, 200}}, 250, {{30, 10}, {140, 10}, {85, 220}}, {220, 420}},
        // Wider than the view: a row of its own, 10 pixels from the left.
        {"too wide", {{400, 100}, {50, 100}}, 250, {{10, 10}, {110, 120}}, {410, 220}},
        {"rows as high as their highest page", {{100, 300}, {100, 100}, {100, 50}}, 250, {{30, 10}, {140, 10}, {85, 320}}, {220, 370}},
        {"no pages", {}, 250, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is filled by hand because Pages takes an initializer list and cannot accept the
        // vector held in the table.
        TfrxPageList list;
        for (QPoint s : c.sizes)
            list.AddPage(s.x(), s.y(), 1);
        list.CalcBounds(c.width);
        // A wrong count must stop the test here, since the loop below indexes the expected offsets
        // by page number.
        ASSERT_EQ(list.Count(), int(c.offsets.size()));
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(QPoint(list.Item(i).OffsetX, list.Item(i).OffsetY), c.offsets[size_t(i)]) << "page " << i;
        EXPECT_EQ(list.GetMaxBounds(), c.extent);
    }
}

TEST(PageListTest, SizesRoundHalfToEvenAndUnknownPagesArePlaceholders)
{
    // Both products end in exactly one half, so they tell the rounding rules apart: 2.5 goes down
    // to the even 2 and 7.5 goes up to the even 8. Plain rounding up would give 3 for the width.
    TfrxPageList list = Pages({{5, 15}}, 0.5); // 2.5 and 7.5
    EXPECT_EQ(list.Item(0).Width, 2);
    EXPECT_EQ(list.Item(0).Height, 8);

    // Index 0 is a real page, 2 by 8 after scaling: its left is 149 + 10 = 159, and the zoom
    // argument does not scale it again. Indexes 5 and -1 do not exist and get a placeholder of 794
    // by 1123, centred without the extra 10: (1000 - 794) / 2 = 103. In a view of 500 it does not
    // fit and starts at 10. At zoom 0.5 its size and the top margin halve, giving 397 by 562 from
    // top 5.
    const struct {
        int index;
        int width;
        bool rtl;
        double zoom;
        TRect bounds;
    } cases[] = {
        {0, 300, false, 1, {159, 10, 161, 18}},
        {0, 300, true, 1, {139, 10, 141, 18}},
        {5, 1000, false, 1, {103, 10, 897, 1133}},
        {5, 500, false, 1, {10, 10, 804, 1133}},
        {-1, 1000, false, 0.5, {302, 5, 699, 567}},
    };
    // Offsets of real pages come from this call, so its width has to match the 300 passed for
    // index 0 below. The placeholder rows bring their own widths.
    list.CalcBounds(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const TRect r = list.GetPageBounds(c.index, c.width, c.rtl, c.zoom);
        EXPECT_EQ(r, c.bounds) << r.Left << "," << r.Top << " " << r.Right << "," << r.Bottom;
    }
    // Mirroring turns the left offset into the distance from the right edge: 250 - 100 - 30 = 120,
    // where the left-to-right layout has 30.
    TfrxPageList rtl = Pages({{100, 100}, {100, 100}});
    rtl.CalcBounds(250);
    EXPECT_EQ(rtl.GetPageBounds(0, 250, true, 1).Left, 250 - 100 - 30) << "right-to-left mirrors the offset";
}

TEST(PageListTest, FindPage)
{
    // One column: tops at 10, 220, 430; heights 200.
    TfrxPageList column = Pages({{100, 200}, {100, 200}, {100, 200}});
    // Two pages of 100 need 210 pixels, so a width of 150 forces one page per row.
    column.CalcBounds(150);
    // Two per row: the gap between them and the gap below.
    TfrxPageList rows = Pages({{100, 200}, {100, 200}, {100, 200}, {100, 200}});
    // At width 250 the rows hold two pages each, spanning x 30 to 130 and 140 to 240, with the
    // second row starting at y 220. The x values in the table are picked against these spans.
    rows.CalcBounds(250);
    // The vertical coordinate comes first, as in FindPage itself. Results are indexes from 0, and
    // -1 means that no page has been reached: the first top is 10 and a fifth of the height is 40,
    // so page 0 counts from y -30 on, which takes in 0 but not -100.
    const struct {
        const char* name;
        const TfrxPageList* list;
        int y;
        int x;
        int page;
    } cases[] = {
        {"above the first page", &column, -100, 0, -1},
        {"the first page is current at the top", &column, 0, 0, 0},
        // Page 2's top (220) is more than a fifth (40) below 179.
        {"a fifth of the next page not yet reached", &column, 179, 0, 0},
        {"a fifth of the next page reached", &column, 180, 0, 1},
        {"past the last page", &column, 5000, 0, 2},
        {"a hit on the second page of a row", &rows, 50, 150, 1},
        {"a hit on the first page of a row", &rows, 50, 40, 0},
        {"the gap between pages: the vertical search's page", &rows, 50, 135, 1},
        {"the gap below a row: the row above's last page", &rows, 215, 40, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list->FindPage(c.y, c.x), c.page);
    }
}

// --- the control over a built report -----------------------------------------------

class QuietPrompts : public TfrxModelPrompts {
public:
    // Errors land in the same list with a prefix, so a test that counts the entries also notices
    // an unexpected error.
    QStringList infos;
    // The object registers itself for as long as it lives and resets the global pointer to null
    // when destroyed. Two of these alive at once would disturb each other, as the first one
    // destroyed clears the registration of both.
    QuietPrompts() { frxSetModelPrompts(this); }
    ~QuietPrompts() override { frxSetModelPrompts(nullptr); }
    void InfoMessage(const QString& text) override { infos << text; }
    void ErrorMessage(const QString& text) override { infos << "error: " + text; }
};

// The fixture's report has one master band with two memos per row, and a row fills a page, so the
// row count decides the page count. Google Test makes a new fixture object for each test, while
// the startup calls run once for the whole suite.
class PreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Script languages and binding modules are set up before the model, and the engine comes
        // last. Teardown shuts the engine down before the model, in reverse order.
        fsInitializeScriptLanguages();
        fsInitializeBindingModules();
        frxModelStartup();
        frxEngineStartup();
    }
    static void TearDownTestSuite()
    {
        frxEngineShutdown();
        frxModelShutdown();
    }

    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(nullptr);
        report->SetShowProgress(false);
        report->EngineOptions()->SetSilentMode(true);
        // The page gets the report as its parent and the band gets the page. The fixture keeps
        // only a plain pointer to the band and never deletes either.
        auto* page = new TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        data = new TfrxMasterData(page);
        data->SetName(QStringLiteral("Data"));
        data->SetBounds(0, 0, 600, 900); // one row per A4 page
        AddMemo("Memo1", 10, "apple one");
        AddMemo("Memo2", 100, "apple two");
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        preview = new TfrxPreview(window.get());
        preview->setGeometry(0, 0, 900, 700);
        // The window has to be shown because several tests check isVisible on child widgets, which
        // Qt reports as false while a parent is hidden.
        window->show();
    }
    void TearDown() override
    {
        // The window goes first and takes the preview, its child, with it, so the report is still
        // alive while the preview is being destroyed.
        window.reset();
        report.reset();
    }
    void AddMemo(const char* name, int top, const char* text)
    {
        // The band must already exist, as the memo is created inside it. The top is measured
        // within the band, so each row, and with it each page, repeats the memo at the same place.
        auto* memo = new TfrxMemoView(data);
        memo->SetName(QString::fromLatin1(name));
        memo->SetBounds(20, top, 300, 30);
        memo->SetText(QString::fromLatin1(text));
    }
    void Build(int pages)
    {
        data->SetRowCount(pages);
        // A failed ASSERT leaves only this helper and not the test that called it, so a test
        // carries on after a failed build. The assertions also require the helper to return void.
        ASSERT_TRUE(report->PrepareReport(true));
        ASSERT_EQ(report->PreviewPages()->Count(), pages);
        // The preview is attached only now, so the build itself ran without it. Tests that watch a
        // running build call SetPreview before PrepareReport instead of using this helper.
        report->SetPreview(preview);
    }
    // A prepared report of that many pages, as a drill-down opens in a tab.
    static std::unique_ptr<TfrxComponent> DetailReport(int pages)
    {
        auto detail = std::make_unique<TfrxReport>(nullptr);
        detail->SetShowProgress(false);
        detail->EngineOptions()->SetSilentMode(true);
        auto* page = new TfrxReportPage(detail.get());
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("Data"));
        band->SetBounds(0, 0, 600, 900);
        band->SetRowCount(pages);
        // The result is not asserted, because ASSERT macros cannot be used in a function that
        // returns a value. A failed build would show up in the page counts checked by the caller.
        detail->PrepareReport(true);
        return detail;
    }
    TfrxPreviewWorkspace* Area() const { return preview->Workspace(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the workspace, the widget inside the preview that scrolls the pages, and not
        // to the preview itself.
        QTest::keyClick(Area(), Qt::Key(key), modifiers);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    // Prompts raised during set-up or teardown still end up in the list.
    QuietPrompts prompts;
    std::unique_ptr<TfrxReport> report;
    TfrxMasterData* data = nullptr;
    std::unique_ptr<QWidget> window;
    TfrxPreview* preview = nullptr;
};

// A preview the report lets go of while it builds is no longer building:
// else its Cancel and close would wait for a build that is not its own.
TEST_F(PreviewTest, APreviewLetGoOfDuringTheBuildIsNotLeftPreparing)
{
    data->SetRowCount(1);
    // The preview is attached before the build so that it is in the preparing state when
    // OnBeginDoc fires. The flag recorded there proves that the state was really entered, and the
    // checks after the build show that it was left again.
    report->SetPreview(preview);
    bool preparingAtStart = false;
    report->OnBeginDoc = [&](TfrxReport* sender) {
        preparingAtStart = preview->Preparing();
        sender->SetPreview(nullptr);
    };
    ASSERT_TRUE(report->PrepareReport());
    EXPECT_TRUE(preparingAtStart);
    EXPECT_FALSE(preview->Preparing());
    EXPECT_FALSE(preview->Running());
}

TEST_F(PreviewTest, ZoomIsKeptAboveItsFloorAndFitsThePage)
{
    Build(3);
    preview->SetZoom(0.1);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.25);
    // Starting at 0.35, a full step of 0.1 would give 0.25, which SetZoom accepts, so the result
    // 0.3 shows that the wheel has a higher floor of its own.
    preview->SetZoom(0.35);
    preview->MouseWheelScroll(-120, false, true);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.3) << "Ctrl+wheel stops at 0.3";
    preview->MouseWheelScroll(240, false, true);
    EXPECT_NEAR(preview->Zoom(), 0.4, 1e-9) << "one tenth per wheel message, whatever its size";

    const QPoint size = report->PreviewPages()->GetPageSize(0);
    // Page width mode takes off the width of a scroll bar plus 26 pixels. Whole page mode below
    // looks at the height alone and takes off just the 26.
    const int available = Area()->viewport()->width() - Area()->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 26;
    preview->SetZoomMode(zmPageWidth);
    EXPECT_DOUBLE_EQ(preview->Zoom(), double(available) / size.x());
    preview->SetZoomMode(zmWholePage);
    EXPECT_DOUBLE_EQ(preview->Zoom(), double(Area()->viewport()->height() - 26) / size.y());
    EXPECT_EQ(preview->ZoomMode(), zmWholePage);
    // Setting a zoom directly leaves the fitting mode, so a mode has to be chosen again after a
    // SetZoom call.
    preview->SetZoom(1);
    EXPECT_EQ(preview->ZoomMode(), zmDefault);
}

TEST_F(PreviewTest, KeysAndWheelMoveThroughThePages)
{
    Build(4);
    preview->SetZoom(1);
    // Page bounds and list items are indexed from 0 while PageNo counts from 1, so index 1 is page
    // 2.
    const int pageTop2 = Area()->PageBounds(1).Top;
    // Each step continues from the position the one before it left. Down moves 8, Page Down adds
    // 300 to make 308, and Up takes 8 off again to reach 300. Ctrl+Page Down goes to the next page
    // and leaves 10 pixels above its top. The -1 rows skip the scroll position and check the page
    // only.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
        int vert; // -1: not checked
    } steps[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, 8},
        {Qt::Key_PageDown, Qt::NoModifier, 1, 308},
        {Qt::Key_Up, Qt::NoModifier, 1, 300},
        {Qt::Key_PageDown, Qt::ControlModifier, 2, pageTop2 - 10},
        {Qt::Key_End, Qt::NoModifier, 4, -1},
        {Qt::Key_PageUp, Qt::ControlModifier, 3, -1},
        {Qt::Key_Home, Qt::NoModifier, 1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        Key(s.key, s.modifiers);
        EXPECT_EQ(preview->PageNo(), s.page);
        if (s.vert >= 0) {
            EXPECT_EQ(Area()->VertPosition(), s.vert);
        }
    }
    // This relies on the last key having been Home, which left the view at 0.
    preview->MouseWheelScroll(-120, false, false);
    EXPECT_EQ(Area()->VertPosition(), 20) << "wheel back scrolls down 20 pixels";
    // Scrolling makes a page current once its top is within a fifth of its height.
    const int fifth = qRound(Area()->PageList().Item(1).Height / 5.0);
    Area()->SetVertPosition(pageTop2 - fifth - 1);
    EXPECT_EQ(preview->PageNo(), 1);
    Area()->SetVertPosition(pageTop2 - fifth);
    EXPECT_EQ(preview->PageNo(), 2);
}

TEST_F(PreviewTest, PositionsInsideAPageGoAndComeBack)
{
    Build(3);
    preview->SetZoom(0.5);
    // The position is set and read back at a zoom other than 1, so scaling applied in one
    // direction only would not return 100.
    preview->SetPosition(2, 100);
    EXPECT_EQ(preview->PageNo(), 2);
    EXPECT_EQ(preview->GetTopPosition(), 100);
    preview->SetPosition(9, 0);
    // Page 9 is clamped to the third and last page. Its top can lie further down than the view is
    // able to scroll, hence the smaller of the two values.
    EXPECT_EQ(Area()->VertPosition(), std::min(Area()->PageBounds(2).Top - 10, Area()->VertRange() - Area()->VertPage()));
}

TEST_F(PreviewTest, PageNoIsClampedAndAnnounced)
{
    Build(3);
    QList<int> announced;
    preview->OnPageChanged = [&](TfrxPreview*, int page) { announced << page; };
    preview->SetPageNo(7);
    preview->SetPageNo(3);
    preview->SetPageNo(-2);
    // The writes of 7 and 3 both end at page 3 and -2 ends at page 1. The list is compared before
    // the later calls can add to it.
    EXPECT_EQ(announced, QList<int>({3, 3, 1})) << "every write is announced, also an unchanged page";
    preview->SetPageNo(2);
    preview->DeletePage();
    EXPECT_EQ(preview->PageNo(), 1) << "deleting the second-to-last page makes the page before it current";
    EXPECT_EQ(preview->PageCount(), 2);
    preview->Clear();
    EXPECT_EQ(preview->PageNo(), 0) << "without pages the page number is 0";
}

TEST_F(PreviewTest, F3WalksTheMatchesThenSaysTextNotFoundUntilANewSearch)
{
    Build(2);
    EXPECT_TRUE(preview->FindText(QStringLiteral("APPLE"), true, false));
    // A copy is needed, since each further search overwrites the shared search state that
    // frxPreviewSearch returns.
    const TRect first = frxPreviewSearch().foundRect;
    EXPECT_EQ(Area()->LastFoundPage(), 0);
    // Two pages with two memos each give four matches. FindText took the first, so three F3
    // presses succeed and the next two fail. In the failing rows the page and the last flag are
    // not looked at.
    const struct {
        bool found;
        int page;
        bool below; // the match lies below the one before on the same page
    } steps[] = {
        {true, 0, true},
        {true, 1, false},
        {true, 1, true},
        {false, 2, false},
        {false, 2, false},
    };
    TRect previous = first;
    int notFound = 0;
    for (const auto& s : steps) {
        Key(Qt::Key_F3);
        EXPECT_EQ(preview->FindTextFound(), s.found);
        if (s.found) {
            EXPECT_EQ(Area()->LastFoundPage(), s.page);
            if (s.below) {
                EXPECT_GT(frxPreviewSearch().foundRect.Top, previous.Top);
            }
            previous = frxPreviewSearch().foundRect;
        } else {
            ++notFound;
            // Exactly one message per failed press: the count would be off if a successful press
            // also raised a prompt.
            EXPECT_EQ(prompts.infos.size(), notFound);
        }
    }
    EXPECT_EQ(prompts.infos.value(0), QStringLiteral("Text not found"));
    EXPECT_FALSE(preview->FindText(QStringLiteral("APPLE"), true, true)) << "case-sensitive";
    // Only the second memo contains this word, so the match on the first page must lie lower than
    // the very first one.
    EXPECT_TRUE(preview->FindText(QStringLiteral("two"), true, true));
    EXPECT_EQ(Area()->LastFoundPage(), 0) << "a new search starts again";
    EXPECT_GT(frxPreviewSearch().foundRect.Top, first.Top);
}

TEST_F(PreviewTest, PagesAreDrawnFramedOnTheBackground)
{
    Build(2);
    preview->SetZoom(0.5);
    // The image has the size of the viewport and the view is not scrolled, so page bounds can be
    // used directly as pixel positions.
    QImage image(Area()->viewport()->size(), QImage::Format_RGB32);
    Area()->viewport()->render(&image);
    const TRect r = Area()->PageBounds(0);
    EXPECT_EQ(image.pixel(2, 2), qRgb(0x80, 0x80, 0x80)) << "background";
    EXPECT_EQ(image.pixel(r.Left + 5, r.Bottom - 5), qRgb(255, 255, 255)) << "the paper is white";
    EXPECT_EQ(image.pixel(r.Left - 1, r.Top + 50), qRgb(0xFF, 0xC7, 0x3C)) << "the current page's frame";
    EXPECT_EQ(image.pixel(r.Left, r.Top + 50), qRgb(0x60, 0x60, 0x60)) << "the page's own frame";

    // A found text is inverted.
    ASSERT_TRUE(preview->FindText(QStringLiteral("apple one"), true, false));
    QImage found(Area()->viewport()->size(), QImage::Format_RGB32);
    Area()->viewport()->render(&found);
    const TRect f = frxPreviewSearch().foundRect;
    // The found rectangle is relative to the page and measured at zoom 1. It is scaled by the 0.5
    // set above and moved to the page's corner, with one more pixel each way to land inside it.
    const QPoint inside(r.Left + qRound(f.Left * 0.5) + 1, r.Top + qRound(f.Top * 0.5) + 1);
    EXPECT_NE(found.pixel(inside), image.pixel(inside));
}

TEST_F(PreviewTest, AClickMakesThePageUnderItCurrent)
{
    Build(3);
    preview->SetZoom(0.25); // all three side by side
    int clicks = 0;
    preview->OnClick = [&](TfrxPreview*) { ++clicks; };
    // Page bounds include the scrolled-off part, so the scroll position is subtracted to get a
    // point in the viewport. The small zoom keeps page 3 in view without scrolling, so the click
    // can reach it.
    const TRect third = Area()->PageBounds(2);
    QTest::mouseClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(third.Left + 10 - Area()->HorzPosition(), third.Top + 10 - Area()->VertPosition()));
    EXPECT_EQ(preview->PageNo(), 3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PreviewTest, SavedPagesLoadBack)
{
    Build(3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pages.fp3"));
    preview->SaveToFile(file);
    EXPECT_FALSE(preview->MessagePanel()->isVisible()) << "the panel goes once saving ends";
    // Emptying the preview first makes sure that the three pages counted below come from the file.
    preview->Clear();
    ASSERT_EQ(preview->PageCount(), 0);
    preview->LoadFromFile(file);
    EXPECT_EQ(preview->PageCount(), 3);
    EXPECT_EQ(preview->PageNo(), 1);
}

TEST_F(PreviewTest, WhileBuildingTheFirstPagesShowAndStoreOperationsWait)
{
    data->SetRowCount(60);
    report->SetPreview(preview);
    // The -1 stays if the callback never sees progress 58, which separates that case from an empty
    // layout. Despite its name, pagesDuringBuild receives the current page number, so the expected
    // value is 1.
    int laidOutDuringBuild = -1;
    int pagesDuringBuild = 0;
    report->OnProgress = [&](TfrxReport*, TfrxProgressType, int progress) {
        // 58 lies past the 50 pages laid out early and before the end at 60, so the layout count
        // has stopped growing while the build still runs.
        if (progress == 58) {
            laidOutDuringBuild = Area()->PageList().Count();
            pagesDuringBuild = preview->PageNo();
            preview->AddPage();
            preview->DeletePage();
        }
    };
    ASSERT_TRUE(report->PrepareReport(true));
    EXPECT_EQ(laidOutDuringBuild, 50) << "the first 50 pages are laid out as they are built";
    EXPECT_EQ(pagesDuringBuild, 1);
    EXPECT_EQ(preview->PageCount(), 60) << "page edits wait for the build to end";
    EXPECT_EQ(Area()->PageList().Count(), 60);
    EXPECT_FALSE(preview->Running());
}

TEST_F(PreviewTest, CancelStopsARunningBuild)
{
    data->SetRowCount(200);
    report->SetPreview(preview);
    report->OnProgress = [&](TfrxReport*, TfrxProgressType, int progress) {
        if (progress == 3)
            preview->Cancel();
    };
    // The return value is ignored because the build is cut short on purpose. The page count is
    // only compared with 200, as the exact page where it stops is not fixed here.
    report->PrepareReport(true);
    EXPECT_LT(preview->PageCount(), 200);
    EXPECT_TRUE(report->Terminated());
}

TEST_F(PreviewTest, RefreshKeepsPageAndScroll)
{
    Build(4);
    preview->SetPageNo(3);
    // Scrolling 40 pixels past the start of the page makes the position differ from what SetPageNo
    // alone would restore. It is read back on the next line because the view may limit it.
    Area()->SetVertPosition(Area()->VertPosition() + 40);
    const int vert = Area()->VertPosition();
    preview->RefreshReport();
    EXPECT_EQ(preview->PageNo(), 3);
    EXPECT_EQ(Area()->VertPosition(), vert);
    EXPECT_EQ(preview->PageCount(), 4);
}

TEST_F(PreviewTest, MessagePanelSitsInTheUpperMiddle)
{
    preview->ShowMessage(QStringLiteral("x"));
    // Integer division places the panel at x 320 and y 208, the latter from 625 / 3.
    EXPECT_EQ(preview->MessagePanel()->geometry(), QRect((900 - 260) / 2, (700 - 75) / 3, 260, 75));
    EXPECT_EQ(preview->MessageLabel()->text(), QStringLiteral("x"));
    EXPECT_FALSE(preview->CancelButton()->isVisible());
    preview->HideMessage();
    EXPECT_FALSE(preview->MessagePanel()->isVisible());
}

TEST_F(PreviewTest, DetailTabsOpenSwitchAndClose)
{
    Build(3);
    // Leaving the main tab on page 3 lets the later return to it prove that the page is
    // remembered, since a newly opened tab starts at page 1.
    preview->SetPageNo(3);
    preview->AddPreviewTab(DetailReport(2), QStringLiteral("Detail1"), QString());
    QTabBar* tabs = preview->Tabs();
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_TRUE(preview->HasVisibleTabs());
    EXPECT_TRUE(preview->HasTab(QStringLiteral("Detail1")));
    EXPECT_EQ(preview->PageCount(), 2);
    EXPECT_EQ(preview->PageNo(), 1);
    preview->AddPreviewTab(DetailReport(1), QStringLiteral("Detail2"), QStringLiteral("Second"));
    // The count includes the report's own tab at index 0, so detail tabs start at index 1.
    ASSERT_EQ(preview->TabCount(), 3);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Second"));
    EXPECT_EQ(preview->PageCount(), 1);

    // The close mark is hit 12 pixels from the tab's left edge and 10 down. Clicks meant to select
    // a tab use its centre and so stay clear of the mark.
    auto closeMark = [&](int index) { return QPoint(tabs->tabRect(index).left() + 12, 10); };
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, closeMark(2));
    EXPECT_EQ(preview->TabCount(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1) << "closing a tab selects the one before it";
    EXPECT_EQ(preview->PageCount(), 2);

    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(preview->PageCount(), 3);
    EXPECT_EQ(preview->PageNo(), 3) << "a tab comes back at the page it was left on";
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, closeMark(0));
    EXPECT_EQ(preview->TabCount(), 2) << "the first tab cannot be closed";

    preview->SwitchToTab(QStringLiteral("Detail1"));
    EXPECT_EQ(preview->PageCount(), 2);
    // This removes the tab being shown, so the preview must fall back to the main report. The tab
    // bar hides again once a single tab is left.
    preview->RemoveTab(1);
    EXPECT_EQ(preview->TabCount(), 1);
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_EQ(preview->PageCount(), 3);
    EXPECT_EQ(report->Preview(), preview);
}

// A link to a page of the same report builds only that page into a tab of its
// own; the report's pages stay as they were and come back with the first tab.
TEST_F(PreviewTest, DetailPageLinkBuildsThatPageInATab)
{
    auto* detailPage = new TfrxReportPage(report.get());
    detailPage->SetName(QStringLiteral("Details"));
    // If it were visible, its three rows would add pages to the main build and the page count
    // asserted in Build would fail.
    detailPage->SetVisible(false); // only built on demand
    auto* band = new TfrxMasterData(detailPage);
    band->SetName(QStringLiteral("DetailData"));
    band->SetBounds(0, 0, 600, 900);
    band->SetRowCount(3);
    auto* link = report->FindObject(QStringLiteral("Memo1"));
    auto* memo = dynamic_cast<TfrxMemoView*>(link);
    ASSERT_NE(memo, nullptr);
    memo->Hyperlink()->SetKind(TfrxHyperlinkKind::hkDetailPage);
    memo->Hyperlink()->SetValue(QStringLiteral("more"));
    memo->Hyperlink()->SetDetailPage(QStringLiteral("Details"));
    memo->Hyperlink()->SetTabCaption(QStringLiteral("More rows"));
    // The detail page links to itself under another name.
    auto* again = new TfrxMemoView(band);
    again->SetName(QStringLiteral("Again"));
    again->SetBounds(20, 10, 300, 30);
    again->SetText(QStringLiteral("again"));
    again->Hyperlink()->SetKind(TfrxHyperlinkKind::hkDetailPage);
    again->Hyperlink()->SetValue(QStringLiteral("again"));
    again->Hyperlink()->SetDetailPage(QStringLiteral("Details"));
    // Building reloads the template: the page's margins are read first.
    const auto* source = dynamic_cast<TfrxReportPage*>(data->Parent());
    // Worked out as pixels at zoom 1, the zoom set before the clicks. Objects of the template are
    // not touched through the old pointers once the build has run.
    const QPoint margins(qRound(source->LeftMargin() * fr01cm), qRound(source->TopMargin() * fr01cm));
    Build(2);
    TfrxCustomPreviewPages* mainPages = report->PreviewPages();
    preview->SetZoom(1);
    // The memo starts at 20, 10 inside the margins, so 30, 20 is a point 10 pixels inside it both
    // ways. The click lands on the first page of whichever tab is open.
    auto clickMemo = [&] {
        const TRect page = Area()->PageBounds(0);
        const QPoint at(page.Left + margins.x() + 30 - Area()->HorzPosition(),
                        page.Top + margins.y() + 20 - Area()->VertPosition());
        QTest::mouseMove(Area()->viewport(), at);
        QTest::mouseClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    clickMemo();
    ASSERT_EQ(preview->TabCount(), 2);
    EXPECT_EQ(preview->Tabs()->tabText(1), QStringLiteral("More rows"));
    EXPECT_EQ(preview->PageCount(), 3) << "only the detail page was built";
    // While the detail tab is open the report points at that tab's page store. The main store is
    // kept aside and must come back when the first tab is selected.
    EXPECT_NE(report->PreviewPages(), mainPages);
    EXPECT_EQ(report->Preview(), preview);

    preview->RefreshReport();
    EXPECT_EQ(preview->PageCount(), 3) << "refreshing the tab builds its page again, not the report";
    EXPECT_EQ(mainPages->Count(), 2);

    QTest::mouseClick(preview->Tabs(), Qt::LeftButton, Qt::NoModifier, preview->Tabs()->tabRect(0).center());
    EXPECT_EQ(preview->PageCount(), 2);
    EXPECT_EQ(report->PreviewPages(), mainPages);
    clickMemo();
    EXPECT_EQ(preview->TabCount(), 2) << "a second click shows the open tab";
    EXPECT_EQ(preview->Tabs()->currentIndex(), 1);

    // A build that stops leaves every tab as it was, the first one included.
    report->OnProgress = [](TfrxReport* sender, TfrxProgressType, int) { sender->SetTerminated(true); };
    clickMemo();
    // Cleared so that the callback cannot stop a later build of the same report.
    report->OnProgress = nullptr;
    EXPECT_EQ(preview->TabCount(), 2);
    EXPECT_EQ(preview->PageCount(), 3);
    EXPECT_EQ(report->Preview(), preview);
    QTest::mouseClick(preview->Tabs(), Qt::LeftButton, Qt::NoModifier, preview->Tabs()->tabRect(0).center());
    EXPECT_EQ(preview->PageCount(), 2);
    EXPECT_EQ(report->PreviewPages(), mainPages);

    // The first tab is current at this point, so the removed tab is one in the background, and the
    // report must keep pointing at the main store.
    preview->RemoveTab(1);
    EXPECT_EQ(report->PreviewPages(), mainPages) << "the report leaves the freed store";
    EXPECT_EQ(report->Preview(), preview);
    EXPECT_EQ(preview->PageCount(), 2);
}

} // namespace
} // namespace vizadivive
