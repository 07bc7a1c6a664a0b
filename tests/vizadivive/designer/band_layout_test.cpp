/*
 * Drives a real designer workspace inside a test window and checks how it stacks bands, gives
 * objects to bands, fits band heights, edits text in place and paints. Except for the height
 * fitting, a test builds a report page in memory and hands it to the workspace with ShowPage,
 * which lays out the bands; it then reads tops, parents and text back from the same components.
 * Components are therefore added before ShowPage, and so are the settings that steer the layout.
 * The drawing tests look at rendered images instead, either against stored ones or pixel by pixel.
 */
#include "golden_image.h"
#include "test_window.h"
#include "vizadivive/model/data/datasets.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using designertest::TestWindow;

// One grid step, 1 mm or about 3.78 pixels, so that expected tops can be written as whole steps.
constexpr double g = fr01cm;
// The caption strip above a band, five steps or about 18.9 pixels. The first band of a page starts
// this far down, which leaves room for its caption.
constexpr double header = 5 * fr01cm;

class BandLayout : public ::testing::Test {
protected:
    // No page is shown yet when this returns, so a test can still fill or resize the page before
    // the workspace sees it.
    void SetUp() override
    {
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        window = std::make_unique<TestWindow>(report);
    }
    // T needs a constructor that takes the parent. The bounds count from the parent's corner: a
    // memo at top 60 in a band at top 100 lies at 160 on the page.
    template <class T>
    T* Add(TfrxComponent* parent, const char* name, double l, double t, double w, double h)
    {
        auto* c = new T(parent);
        c->SetName(QString::fromLatin1(name));
        c->SetBounds(l, t, w, h);
        return c;
    }
    // Reads the order off the tops, not off the object list, since the layout shows its result as
    // positions. The stable sort leaves bands with equal tops in list order.
    QStringList BandOrder()
    {
        std::vector<TfrxBand*> bands;
        for (TfrxComponent* c : window->designer.Objects())
            if (auto* b = dynamic_cast<TfrxBand*>(c))
                bands.push_back(b);
        std::stable_sort(bands.begin(), bands.end(), [](TfrxBand* a, TfrxBand* b) { return a->Top() < b->Top(); });
        QStringList names;
        for (TfrxBand* b : bands)
            names << b->Name();
        return names;
    }
    TfrxDesignerWorkspace& ws() { return *window->workspace; }

    // Members are built from the top down and destroyed from the bottom up: the classes are
    // registered before the report exists, and the window goes before the report it works on.
    platform::TScopedClassRegistration registration{designertest::DesignerClasses()};
    TfrxReport report{nullptr};
    TfrxReportPage* page = nullptr;
    std::unique_ptr<TestWindow> window;
};

} // namespace

TEST_F(BandLayout, BandsStackInTheirConventionalOrder)
{
    struct Band {
        // Has to be a band class, because the created component is cast to TfrxBand without a
        // check.
        const platform::TClassInfo* cls;
        const char* name;
        double top;
        const char* child; // the band whose Child this one is
    };
    struct Case {
        const char* what;
        bool titleBeforeHeader;
        std::vector<Band> bands;
        QStringList order;
    };
    // In the cases about kinds of band the starting tops contradict the expected order, so only
    // the kind can explain the result. In the second case the footer starts at 0 and the column
    // header at 900, yet they end up last and second.
    const Case cases[] = {
        {"data bands by their tops",
         true,
         {{&TfrxMasterData::StaticClassInfo(), "A", 100, nullptr},
          {&TfrxMasterData::StaticClassInfo(), "B", 50, nullptr}},
         {"B", "A"}},
        {"headers first, footers last",
         true,
         {{&TfrxPageFooter::StaticClassInfo(), "Foot", 0, nullptr},
          {&TfrxMasterData::StaticClassInfo(), "Data", 200, nullptr},
          {&TfrxReportSummary::StaticClassInfo(), "Sum", 10, nullptr},
          {&TfrxColumnHeader::StaticClassInfo(), "Col", 900, nullptr},
          {&TfrxPageHeader::StaticClassInfo(), "Head", 500, nullptr}},
         {"Head", "Col", "Data", "Sum", "Foot"}},
        {"the title before the header",
         true,
         {{&TfrxPageHeader::StaticClassInfo(), "Head", 0, nullptr},
          {&TfrxReportTitle::StaticClassInfo(), "Title", 300, nullptr}},
         {"Title", "Head"}},
        {"the header before the title",
         false,
         {{&TfrxReportTitle::StaticClassInfo(), "Title", 0, nullptr},
          {&TfrxPageHeader::StaticClassInfo(), "Head", 300, nullptr}},
         {"Head", "Title"}},
        {"a child follows its band wherever it was",
         true,
         {{&TfrxMasterData::StaticClassInfo(), "A", 100, nullptr},
          {&TfrxChild::StaticClassInfo(), "Kid", 10, "A"},
          {&TfrxMasterData::StaticClassInfo(), "B", 50, nullptr},
          {&TfrxChild::StaticClassInfo(), "Kid2", 900, "B"}},
         {"B", "Kid2", "A", "Kid"}},
    };
    for (const Case& c : cases) {
        // The window is reused, so the designer's lists must let go of the last case's bands
        // before these are deleted, or they would hold dangling pointers.
        window->designer.Objects().clear();
        window->designer.SelectedObjects().assign(1, page);
        // Walks a copy of the list, as deleting a child can change page->Objects() under the loop.
        for (TfrxComponent* child : std::vector<TfrxComponent*>(page->Objects()))
            delete child;
        page->SetTitleBeforeHeader(c.titleBeforeHeader);
        for (const Band& b : c.bands) {
            auto* band = static_cast<TfrxBand*>(b.cls->CreateComponent(page));
            band->SetName(QString::fromLatin1(b.name));
            band->SetBounds(0, b.top, 700, 20);
        }
        // Linked in a second pass, when every band of the case exists, so a row may name a band
        // that stands after it.
        for (const Band& b : c.bands)
            if (b.child != nullptr)
                static_cast<TfrxBand*>(report.FindObject(QString::fromLatin1(b.child)))
                    ->SetChild(static_cast<TfrxChild*>(report.FindObject(QString::fromLatin1(b.name))));
        window->ShowPage(page);
        EXPECT_EQ(BandOrder(), c.order) << c.what;
    }
}

TEST_F(BandLayout, GroupsOfBandsAreOneGridGapApart)
{
    auto* head = Add<TfrxPageHeader>(page, "Head", 0, 0, 700, 30);
    auto* kid = Add<TfrxChild>(page, "Kid", 0, 40, 700, 10);
    head->SetChild(kid);
    auto* data = Add<TfrxMasterData>(page, "Data", 0, 100, 700, 20);
    auto* foot = Add<TfrxPageFooter>(page, "Foot", 0, 300, 700, 25);
    window->ShowPage(page);
    EXPECT_EQ(head->Top(), header);
    // Each band starts a caption strip below the one before, on the 1 mm grid;
    // the child keeps to its header's group, so the gap comes after it.
    EXPECT_NEAR(kid->Top(), 18 * g, 1e-8);
    // The header ends at 18.9 + 30 = 48.9, and a strip more gives 67.8, nearest to step 18 for the
    // child. The child ends at 78.0; plus 18.9 that is 96.9, nearest to step 26, and the gap of
    // fr1cm is added. The data band ends at 156.1; plus 18.9 that is 175.0, nearest to step 46,
    // again with the gap added.
    EXPECT_NEAR(data->Top(), 26 * g + fr1cm, 1e-8);
    EXPECT_NEAR(foot->Top(), 46 * g + fr1cm, 1e-8);
}

TEST_F(BandLayout, ObjectsRideWithTheBandTheyLieOn)
{
    // Without free placement ShowPage would restack the bands, and the tops 100 and 120 that the
    // rest of the test counts on would be lost.
    ws().SetFreeBandsPlacement(true);
    auto* upper = Add<TfrxMasterData>(page, "Upper", 0, 100, 700, 20);
    auto* lower = Add<TfrxMasterData>(page, "Lower", 0, 120, 700, 20);
    auto* onEdge = Add<TfrxMemoView>(page, "OnEdge", 10, 120, 50, 10);
    auto* inside = Add<TfrxMemoView>(upper, "Inside", 10, 5, 50, 10);
    auto* below = Add<TfrxMemoView>(upper, "Below", 10, 60, 50, 10);
    // An object goes to the band whose span holds its absolute top, with the upper edge counted in
    // and the lower edge out. OnEdge at 120 is thus outside Upper (100 to 120) and inside Lower
    // (120 to 140), and its top becomes 120 - 120 = 0. Below starts at 100 + 60 = 160, past both
    // bands, so it returns to the page with 160 as its top.
    window->ShowPage(page);
    EXPECT_EQ(upper->Top(), 100) << "free placement keeps the tops";
    EXPECT_EQ(onEdge->Parent(), lower) << "a top on the bottom edge belongs to the next band";
    EXPECT_EQ(onEdge->Top(), 0);
    EXPECT_EQ(inside->Parent(), upper);
    EXPECT_EQ(below->Parent(), page) << "an object below every band is let go";
    EXPECT_EQ(below->Top(), 160);

    // Moving a band carries its objects.
    upper->SetTop(300);
    // Inside keeps its top relative to Upper, so it follows to 300 + 5 = 305 as long as this call
    // leaves its parent alone.
    ws().AdjustBands(true);
    EXPECT_EQ(inside->Parent(), upper);
    EXPECT_EQ(inside->AbsTop(), 305);
    const auto& objects = window->designer.Objects();
    EXPECT_TRUE(std::is_partitioned(objects.begin(), objects.end(), [](TfrxComponent* c) {
        return dynamic_cast<TfrxBand*>(c) != nullptr;
    })) << "bands come first in the object list";
}

TEST_F(BandLayout, FitBandHeightGrowsToItsChildren)
{
    struct Child {
        double top, height;
        TfrxAlign align;
    };
    struct Case {
        const char* what;
        double height;
        std::vector<Child> children;
        double fitted;
        // Pairs with children by index, so both lists need the same length.
        std::vector<double> tops;
    };
    // The fitted height is the larger of the old height and the lowest bottom of the children that
    // count. In the first case the bottoms are 25 and 40, so 20 becomes 40. In the third the
    // object at -10 pushes both down by 10, to 0 and 20, and the lowest bottom is then 20 + 20 =
    // 40.
    const Case cases[] = {
        {"grows to the lowest bottom", 20, {{5, 20, TfrxAlign::baNone}, {30, 10, TfrxAlign::baNone}}, 40, {5, 30}},
        {"never shrinks", 50, {{5, 20, TfrxAlign::baNone}}, 50, {5}},
        {"an object above the band moves the others down",
         20,
         {{-10, 20, TfrxAlign::baNone}, {10, 20, TfrxAlign::baNone}},
         40,
         {0, 20}},
        {"bottom and client aligned objects do not count",
         20,
         {{5, 10, TfrxAlign::baNone}, {0, 100, TfrxAlign::baBottom}, {0, 200, TfrxAlign::baClient}},
         20,
         {5, 0, 0}},
    };
    for (const Case& c : cases) {
        TfrxMasterData band(nullptr);
        band.SetHeight(c.height);
        std::vector<TfrxMemoView*> children;
        for (const Child& k : c.children) {
            auto* memo = new TfrxMemoView(&band);
            memo->SetBounds(0, k.top, 10, k.height);
            memo->SetAlign(k.align);
            children.push_back(memo);
        }
        ws().FitBandHeight(&band);
        EXPECT_EQ(band.Height(), c.fitted) << c.what;
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->Top(), c.tops[i]) << c.what;
    }
}

TEST_F(BandLayout, InPlaceTextGrowsAppliesAndEscapes)
{
    auto* memo = Add<TfrxMemoView>(page, "Memo1", 100, 100, 100, 20);
    memo->SetText(QStringLiteral("Old\r\n"));
    window->ShowPage(page);
    // Comes after ShowPage and before the first edit, so that the undo list already holds the
    // starting state.
    window->Loaded();
    TInplaceMemo* editor = ws().InplaceMemo();

    // Alt+click opens the editor over the object, its text without the last line break.
    window->Click({150, 110}, Qt::AltModifier);
    ASSERT_TRUE(editor->isVisible());
    // The memo's box of 100 × 20 plus one pixel each way.
    EXPECT_EQ(editor->geometry(), QRect(100, 100, 101, 21));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Old"));
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("Old"));
    EXPECT_EQ(window->designer.SelectedObjects(), std::vector<TfrxComponent*>{memo});

    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(memo->Text(), QStringLiteral("Old\r\n")) << "Esc keeps the text";
    EXPECT_EQ(window->modifications, 0);

    window->Click({150, 110}, Qt::AltModifier);
    // The old text is selected when the editor opens, so the first key replaces it.
    QTest::keyClicks(editor, QStringLiteral("one"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("two"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("three"));
    // Each line takes 3 pixels more than the 13-pixel font: 16 × 3 + 4.
    EXPECT_EQ(editor->height(), 52);
    EXPECT_EQ(editor->width(), 101);

    window->Click({400, 400}); // a press on the workspace finishes the edit
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(memo->Text(), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    // 52 + 5 = 57. The text never outgrew the editor's width, so the memo stays at 100 and is not
    // set to 101 + 5.
    EXPECT_EQ(memo->Height(), 57) << "the editor's height + 5";
    EXPECT_EQ(memo->Width(), 100) << "the width did not change";
    EXPECT_EQ(window->modifications, 1);
    // The loaded state and the state after the edit; the escaped edit added no snapshot.
    EXPECT_EQ(window->undo.UndoCount(), 2);
}

TEST_F(BandLayout, InPlaceEditorFollowsTheScale)
{
    auto* memo = Add<TfrxMemoView>(page, "Memo1", 50, 40, 100, 20);
    window->ShowPage(page);
    ws().SetScale(2);
    ws().InplaceMemo()->Edit(memo);
    // The scale is applied before the extra pixel: 2 × 100 + 1 = 201 and 2 × 20 + 1 = 41. The font
    // doubles from 13 to 26.
    EXPECT_EQ(ws().InplaceMemo()->geometry(), QRect(100, 80, 201, 41));
    EXPECT_EQ(ws().InplaceMemo()->font().pixelSize(), 26);
    QTest::keyClicks(ws().InplaceMemo(), QStringLiteral("a much longer line of text than fits in the box"));
    // This width depends on the font's metrics, so it is measured and not written down. The memo's
    // width follows from it: the 5 pixels are added in screen units, and the sum is divided by the
    // scale.
    const int grown = ws().InplaceMemo()->width();
    EXPECT_GT(grown, 201);
    ws().InplaceMemo()->EditDone();
    EXPECT_DOUBLE_EQ(memo->Width(), (grown + 5) / 2.0);
    EXPECT_EQ(memo->Height(), 20);
}

namespace {

// A small page, 80 × 60 mm with 5 mm margins, in a test window.
class Drawing : public BandLayout {
protected:
    void SetUp() override
    {
        // Creates the page, so it has to run before the sizes are set. The margins leave 70 mm,
        // about 264.6 pixels, which the 264-pixel bands of the drawing tests nearly fill.
        BandLayout::SetUp();
        page->SetPaperWidth(80);
        page->SetPaperHeight(60);
        page->SetLeftMargin(5);
        page->SetTopMargin(5);
        page->SetRightMargin(5);
        page->SetBottomMargin(5);
    }
};

} // namespace

TEST_F(Drawing, GridKinds)
{
    window->ShowPage(page);
    struct Case {
        const char* name;
        TfrxGridType type;
        double step;
        bool lcd;
    };
    const Case cases[] = {
        {"grid_cm", TfrxGridType::gt1cm, fr01cm, false},   {"grid_cm_lcd", TfrxGridType::gt1cm, fr01cm, true},
        {"grid_inch", TfrxGridType::gt1in, fr01in, false}, {"grid_points", TfrxGridType::gt1pt, 8, false},
        {"grid_dialog", TfrxGridType::gtDialog, 8, false}, {"grid_chars", TfrxGridType::gtChar, fr1CharY, false},
    };
    for (const Case& c : cases) {
        // Each case sets all four values, because the workspace keeps those of the case before.
        ws().SetGridType(c.type);
        ws().SetGridLCD(c.lcd);
        ws().SetGridX(c.step);
        ws().SetGridY(c.step);
        EXPECT_TRUE(testsupport::MatchesGolden(ws().RenderClient(), QStringLiteral("designer/") + c.name)) << c.name;
    }
}

TEST_F(Drawing, BandCaptionsMarksAndHandlesAtThreeScales)
{
    report.EngineOptions()->SetUseGlobalDataSetList(false);
    auto* dataSet = new TfrxUserDataSet(&report);
    dataSet->SetUserName(QStringLiteral("Customers"));
    report.DataSets().Add(dataSet);
    auto* title = Add<TfrxReportTitle>(page, "ReportTitle1", 0, 0, 264, 30);
    title->SetOnAfterCalcHeight(QStringLiteral("TitleHeight"));
    auto* group = Add<TfrxGroupHeader>(page, "GroupHeader1", 0, 40, 264, 20);
    group->SetCondition(QStringLiteral("[A.City]"));
    auto* data = Add<TfrxMasterData>(page, "MasterData1", 0, 60, 264, 40);
    data->SetDataSet(dataSet);
    // Two columns of 120 and a gap of 10 take 250 of the 264 pixels. The second column starts at
    // 130, so Plain at 140 lies in it and Framed at 10 in the first.
    data->SetColumns(2);
    data->SetColumnWidth(120);
    data->SetColumnGap(10);
    auto* framed = Add<TfrxMemoView>(data, "Framed", 10, 5, 60, 20);
    framed->Frame()->SetTyp(15);
    auto* plain = Add<TfrxMemoView>(data, "Plain", 140, 5, 60, 20);
    plain->SetOnBeforePrint(QStringLiteral("PlainBefore"));
    auto* line = Add<TfrxLineView>(title, "Line1", 10, 25, 100, 0);
    window->ShowPage(page);
    struct Case {
        const char* name;
        double scale;
        std::vector<TfrxComponent*> selection;
    };
    // The first three images differ only in scale. The last goes back to scale 1 and selects three
    // objects, among them a line of zero height, so the paper further down is painted at scale 1
    // too.
    const Case cases[] = {
        {"bands_scale_50", 0.5, {plain}},
        {"bands_scale_100", 1, {plain}},
        {"bands_scale_200", 2, {plain}},
        {"bands_group_handles", 1, {framed, plain, line}},
    };
    for (const Case& c : cases) {
        ws().SetScale(c.scale);
        window->designer.SelectedObjects() = c.selection;
        EXPECT_TRUE(testsupport::MatchesGolden(ws().RenderClient(), QStringLiteral("designer/") + c.name)) << c.name;
    }
    QImage paper(ws().MarginsPanel()->size(), QImage::Format_ARGB32);
    {
        // Draws straight into the image, so it releases it and goes out of scope before the
        // comparison reads it.
        platform::TCanvas canvas;
        canvas.SetImageDevice(&paper);
        ws().MarginsPanel()->PaintOn(canvas);
        canvas.ReleaseDevice();
    }
    EXPECT_TRUE(testsupport::MatchesGolden(paper, QStringLiteral("designer/paper")));
}

TEST_F(Drawing, ThePagesBackgroundLiesOverTheGridInsideTheMargins)
{
    page->SetColor(platform::RGB(255, 255, 200));
    window->ShowPage(page);
    ws().SetShowGrid(true);
    const QImage image = ws().RenderClient();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 200));
    // A centimetre is 37.8 pixels, so its first grid line falls on pixel 38.
    EXPECT_EQ(image.pixel(38, 38), qRgb(255, 255, 200)) << "the centimetre line lies beneath";
    // The same pixel now shows the grey of the line, which proves that there was a line to be
    // covered in the check before.
    ws().DisableUpdate();
    EXPECT_EQ(ws().RenderClient().pixel(38, 38), qRgb(232, 232, 232)) << "disabled: background and grid only";
}
