/*
 * Calls Draw on memos and bands and compares what reaches the canvas, either as recorded text or
 * as pixels. The fixtures build a report with a page and an object, and their Draw helper hands
 * the object a new recording canvas, so each expected list holds the calls of a single drawing in
 * order. The golden tests draw a whole scene into a bitmap, directly or through a metafile, and
 * compare it with a stored image. The result depends on the report's document mode, the current
 * designer and a global switch for band titles, so these are set before drawing.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"

#include "golden_image.h"
#include "view_fixture.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

// How objects draw: the inner rectangle of a drawing, the designer's
// corner marks, frame lines alone, as one outline and doubled, diagonals,
// fills and hatches, and a band in the designer, as the calls a recording
// canvas receives with their coordinates; and golden images of a page of
// such objects on the 96-dpi bitmap, the 600-dpi printer-kind canvas and a
// metafile played back.
namespace {

using namespace zivurozuzidev;
using zztest::TRecordingCanvas;

// Colours hold red in the lowest byte and blue in the highest, so Red is recorded as c0000ff and
// Blue as cff0000.
constexpr platform::TColor Red = 0x0000FF;
constexpr platform::TColor Blue = 0xFF0000;

// A report being previewed (the factors are the caller's), with a memo at
// 10, 20 of 100 × 50 pixels.
class ViewDrawing : public ::testing::Test {
public:
    // The members are public because the setup lambdas in the table below reach them through a
    // ViewDrawing&. The class of a test derives from this one, and C++ does not let it use
    // protected members through a reference to the base.
    ViewDrawing()
    {
        report.SetDocMode(TRMDocMode::rmdmPreviewing);
        page = zztest::AddPage(report, 240, 400);
        memo = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo1"));
        memo->SetspBounds(10, 20, 100, 50);
    }

    QStringList Draw(TRMView& view)
    {
        TRecordingCanvas canvas;
        view.Draw(&canvas);
        return canvas.calls;
    }

    // Writes the doubling on each call, so leaving out the last argument also clears a doubling
    // set earlier. The outline test relies on this for the right line.
    void Line(TRMFrameLine* line, platform::TPenStyle style, int pixels, platform::TColor color, bool doubled = false)
    {
        line->SetVisible(true);
        line->SetStyle(style);
        line->SetspWidth(pixels);
        line->SetColor(color);
        line->SetDoubleFrame(doubled);
    }

    // AddPage hands the page over to the report, so page is valid only as long as report lives and
    // must not be deleted here.
    TRMReport report{nullptr};
    zztest::TTestReportPage* page = nullptr;
    TRMMemoView* memo = nullptr;
};

QString RectText(const platform::TRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

TEST_F(ViewDrawing, TheInnerRectangleLeavesHalfOfEachLineOutside)
{
    const struct {
        const char* what;
        std::function<void(ViewDrawing&)> setup;
        double factor;
        int offsetLeft, offsetTop;
        const char* realRect;
    } rows[] = {
        {"no frame", [](ViewDrawing&) {}, 1, 0, 0, "10 20 111 71"},
        {"one-pixel lines", [](ViewDrawing& t) { t.memo->SetFrameVisible(true); }, 1, 0, 0, "10 20 111 71"},
        {"three-pixel lines",
         [](ViewDrawing& t) {
             t.memo->SetFrameVisible(true);
             for (TRMFrameLine* line : {t.memo->LeftFrame(), t.memo->TopFrame(), t.memo->RightFrame(), t.memo->BottomFrame()})
                 line->SetspWidth(3);
         },
         1, 0, 0, "12 22 110 70"},
        {"a double left line of two pixels",
         [](ViewDrawing& t) { t.Line(t.memo->LeftFrame(), platform::TPenStyle::psSolid, 2, 0, true); }, 1, 0, 0,
         "15 20 111 71"},
        {"twice the size, offset by 5 and 7", [](ViewDrawing&) {}, 2, 5, 7, "25 47 226 148"},
    };
    // The rows share one memo, so visibility, doubling and widths go back to a plain state before
    // each setup; otherwise the three-pixel lines would carry over into the next row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        memo->SetFrameVisible(false);
        memo->LeftFrame()->SetDoubleFrame(false);
        for (TRMFrameLine* line : {memo->LeftFrame(), memo->TopFrame(), memo->RightFrame(), memo->BottomFrame()})
            line->SetspWidth(1);
        row.setup(*this);
        memo->FactorX = memo->FactorY = row.factor;
        memo->OffsetLeft = row.offsetLeft;
        memo->OffsetTop = row.offsetTop;
        // Taken after the setup and before scaling, because the line widths differ between rows
        // and must come back along with the bounds.
        const qint32 width = memo->LeftFrame()->nmWidth();
        memo->ScaleForDraw();
        EXPECT_EQ(RectText(memo->RealRect), QLatin1String(row.realRect));
        memo->RestoreAfterDraw();
        // 10 pixels are 2645.8 thousandths, stored as 2646, and 100 pixels are 26458. The row with
        // factor 2 would leave other numbers here if the scaled geometry stayed in the object.
        EXPECT_EQ(memo->nmLeft(), 2646) << "the stored geometry comes back";
        EXPECT_EQ(memo->nmWidth(), 26458);
        EXPECT_EQ(memo->LeftFrame()->nmWidth(), width);
    }
}

TEST_F(ViewDrawing, TheDesignerMarksTheCornersOfAnObject)
{
    // The scope is declared after the designer it points to, so it is destroyed first and detaches
    // the designer from the report while both still exist.
    zztest::TFakeDesigner designer;
    zztest::TScopedDesign design(designer, report);
    const QString pen = QStringLiteral(" pen w1 s0 c000000");
    // Each corner takes two lines: one arrives from 3 pixels away and the next leaves it for 4
    // pixels. The order is top left, bottom left, top right, bottom right.
    EXPECT_EQ(Draw(*memo), QStringList({"line 10,23-10,20" + pen, "line 10,20-14,20" + pen, "line 10,67-10,70" + pen,
                                        "line 10,70-14,70" + pen, "line 107,20-110,20" + pen,
                                        "line 110,20-110,24" + pen, "line 107,70-110,70" + pen,
                                        "line 110,70-110,66" + pen}));
    memo->DrawFocusedFrame = false;
    EXPECT_TRUE(Draw(*memo).isEmpty());

    // At 200 percent the corners follow the zoom.
    designer.SetFactor(200);
    // Entry 4 is the line arriving at the top right corner. That corner moves to (10 + 100) × 2 =
    // 220 and 20 × 2 = 40, while the mark keeps its length of 3 pixels, from 217 to 220.
    memo->DrawFocusedFrame = true;
    EXPECT_EQ(Draw(*memo).at(4), "line 217,40-220,40" + pen);
}

TEST_F(ViewDrawing, FrameLinesOneByOneOrAsOneOutline)
{
    const QString thin = QStringLiteral(" pen w1 s0 c000000");
    Line(memo->LeftFrame(), platform::TPenStyle::psSolid, 1, 0);
    Line(memo->TopFrame(), platform::TPenStyle::psDash, 2, Red);
    Line(memo->RightFrame(), platform::TPenStyle::psDot, 1, Blue, true);
    // The lines differ, so each is drawn by itself in the order left, top, right, and the
    // invisible bottom line adds nothing. The doubled right line of one pixel repeats 2 pixels
    // further in, at 108. A cap name in the text means that the pen was geometric, which here
    // holds for the solid and the dashed line but not for the dotted one.
    EXPECT_EQ(Draw(*memo), QStringList({"line 10,20-10,70 pen w1 s0 c000000 square",
                                        "line 10,20-110,20 pen w2 s1 c0000ff flat dashes 6,2",
                                        "line 110,20-110,70 pen w1 s2 cff0000",
                                        "line 108,20-108,70 pen w1 s2 cff0000"}));

    // Four alike make one outline; a double one a second, inset by twice
    // the width.
    for (TRMFrameLine* line : {memo->LeftFrame(), memo->TopFrame(), memo->RightFrame(), memo->BottomFrame()})
        Line(line, platform::TPenStyle::psSolid, 2, Red, line == memo->LeftFrame());
    // Only the left line is doubled, yet the whole outline is repeated, so a difference in
    // doubling does not split the frame into single lines. With a width of 2 the inset is 4 on all
    // sides: 10,20 to 110,70 becomes 14,24 to 106,66.
    const QString pen = QStringLiteral(" pen w2 s0 c0000ff square");
    EXPECT_EQ(Draw(*memo), QStringList({"line 10,20-110,20" + pen, "line 110,20-110,70" + pen, "line 110,70-10,70" + pen,
                                        "line 10,70-10,20" + pen, "line 14,24-106,24" + pen, "line 106,24-106,66" + pen,
                                        "line 106,66-14,66" + pen, "line 14,66-14,24" + pen}));

    // Nothing without lines and diagonals, nor when neither frames nor
    // backgrounds are to be printed.
    memo->SetFrameVisible(false);
    EXPECT_TRUE(Draw(*memo).isEmpty());
    // The lines are made visible again so that the empty result below comes from the two print
    // switches and not from hidden lines.
    memo->SetFrameVisible(true);
    memo->SetPrintFrame(false);
    report.Flag_PrintBackGroundPicture = false;
    EXPECT_TRUE(Draw(*memo).isEmpty());
}

TEST_F(ViewDrawing, DiagonalLinesOfEachKind)
{
    const QString pen = QStringLiteral(" pen w1 s0 c000000");
    const QString one = "line 10,20-110,70" + pen;
    // Kind 2 fans out from the top left corner to the middle of the bottom edge, x = 10 + 100 / 2
    // = 60, and to the middle of the right edge, y = 20 + 50 / 2 = 45. Kind 5 joins the middles of
    // the left and bottom edges to the top right corner.
    const QStringList two{"line 10,20-60,70" + pen, "line 10,20-110,45" + pen};
    const QString four = "line 10,70-110,20" + pen;
    const QStringList five{"line 10,45-110,20" + pen, "line 60,70-110,20" + pen};
    // The index is the kind. The kinds are plain numbers and not a set of bits: 3 is 1 with 2 and
    // 6 is 4 with 5, but 5 does not include the lines of 1 or 4, and 7 draws nothing.
    const QStringList expected[] = {{}, {one}, two, QStringList{one} + two, {four}, five, QStringList{four} + five, {}};
    for (int kind = 0; kind <= 7; ++kind) {
        memo->SetLeftRightFrame(quint16(kind));
        EXPECT_EQ(Draw(*memo), expected[kind]) << kind;
    }
}

TEST_F(ViewDrawing, FillsAndHatchesOfTheBackground)
{
    memo->SetFillColor(0x00FFFF);
    EXPECT_EQ(Draw(*memo), QStringList({"fill (10,20,111,71) brush s0 c00ffff"})) << "the inner rectangle";
    // The hatch a brush style draws, in the top line's colour.
    memo->TopFrame()->SetColor(Red);
    // The second column is the style number of the brush the canvas receives. bsClear gives the
    // same hatch as bsDiagCross, so a clear brush still paints. The fill colour set above no
    // longer appears, as the hatch is the only call, and the top line lends its colour even while
    // it is hidden.
    const struct {
        platform::TBrushStyle style;
        int hatch;
    } rows[] = {
        {platform::TBrushStyle::bsHorizontal, 2}, {platform::TBrushStyle::bsVertical, 3},
        {platform::TBrushStyle::bsFDiagonal, 4},  {platform::TBrushStyle::bsBDiagonal, 7},
        {platform::TBrushStyle::bsCross, 6},      {platform::TBrushStyle::bsDiagCross, 5},
        {platform::TBrushStyle::bsClear, 5},
    };
    for (const auto& row : rows) {
        memo->SetBrushStyle(row.style);
        EXPECT_EQ(Draw(*memo), QStringList({QStringLiteral("fill (10,20,111,71) brush s%1 c0000ff").arg(row.hatch)}))
            << int(row.style);
    }

    // In the designer the frame's area is whitened first.
    zztest::TFakeDesigner designer;
    zztest::TScopedDesign design(designer, report);
    // Without the corner marks and with a solid brush again, the list starts with the white area
    // and then the fill in the memo's own colour.
    memo->DrawFocusedFrame = false;
    memo->SetBrushStyle(platform::TBrushStyle::bsSolid);
    Line(memo->RightFrame(), platform::TPenStyle::psSolid, 3, 0);
    // The white area ends at 113, three pixels beyond the fill's 110, which takes in the
    // three-pixel right line. The calls for the line itself follow and are cut off by mid.
    EXPECT_EQ(Draw(*memo).mid(0, 2),
              QStringList({"fill (10,20,113,71) brush s0 cffffff", "fill (10,20,110,70) brush s0 c00ffff"}));
}

// --- bands in the designer ------------------------------------------------------------

class BandDrawing : public ::testing::Test {
protected:
    BandDrawing()
    {
        // The printable width is 240 - 20 - 20 = 200 pixels and the height stays 400. The band is
        // deliberately given another left and width, 30 and 50, so that stretching it can be seen.
        page = zztest::AddPage(report, 240, 400);
        page->SetMargins(zivurozuzidev::RMFromPixels(20), 0, zivurozuzidev::RMFromPixels(20), 0);
        designer.Page = page;
        band = zztest::Place<TRMBandMasterData>(page, QStringLiteral("MasterData1"));
        band->SetspBounds(30, 100, 50, 40);
        band->SetColumns(2);
        band->SetmmColumnWidth(zivurozuzidev::RMFromPixels(90));
        band->SetmmColumnGap(zivurozuzidev::RMFromPixels(10));
        band->SetDataSetName(QStringLiteral("Orders"));
    }
    // The switch for titles is global and outlives the test. Left off, it would change later
    // drawings of bands, such as the golden image of the designer.
    ~BandDrawing() override { RMSetShowBandTitles(true); }

    QStringList Draw(TRMView& view)
    {
        TRecordingCanvas canvas;
        view.Draw(&canvas);
        return canvas.calls;
    }

    TRMReport report{nullptr};
    zztest::TTestReportPage* page = nullptr;
    zztest::TFakeDesigner designer;
    // Must stay below report and designer: it takes references to both when constructed, and as a
    // later member it is destroyed before them.
    zztest::TScopedDesign design{designer, report};
    TRMBandMasterData* band = nullptr;
};

TEST_F(BandDrawing, ACheckeredStripAcrossThePageWithColumnsAndCaption)
{
    RMSetShowBandTitles(false);
    // The second column starts one width and one gap after the first, at 90 + 10 = 100, and ends
    // at 100 + 90 + 1 = 191. With titles off the caption goes inside the band, 2 pixels from its
    // left and top.
    EXPECT_EQ(Draw(*band), QStringList({"fill (0,100,201,141) brush pattern",
                                        "rectangle (0,100,201,141) pen w1 s0 cff8080 brush s1 cffffff",
                                        "rectangle (0,100,91,141) pen w1 s2 c000000 brush s1 cffffff",
                                        "rectangle (100,100,191,141) pen w1 s2 c000000 brush s1 cffffff",
                                        "text (0,100,201,141) at 2,102 \"主项数据:MasterData1\" 宋体 h-12 e0"}));
    // Drawing a band changes its stored bounds for good, unlike the scaling of a memo, which is
    // undone. Code that reads a band's position sees the stretched one only after a first Draw.
    EXPECT_EQ(band->spLeft(), 0) << "stretched to the printable width";
    EXPECT_EQ(band->spWidth(), 200);

    // Over a background picture the checker masks it.
    page->background = true;
    EXPECT_EQ(Draw(*band).at(0), "blit (0,100,201,141) rop 8800c6");
}

TEST_F(BandDrawing, TitleStripsAboveOrBesideTheBand)
{
    const QStringList calls = Draw(*band);
    // The strip is 18 pixels high and sits on the band's top edge, from 82 to 100, and the caption
    // moves into it.
    EXPECT_TRUE(calls.contains("rectangle (0,82,201,100) pen w1 s0 cff8080 brush s0 cffe0e0")) << calls.join('\n').toStdString();
    EXPECT_TRUE(calls.contains("text (0,82,201,100) at 2,84 \"主项数据:MasterData1\" 宋体 h-12 e0"));
    EXPECT_EQ(calls.filter("Orders").size(), 1) << "the dataset name beside the band picture";

    auto* cross = zztest::Place<TRMBandCrossMasterData>(page, QStringLiteral("Cross1"));
    // A cross band is stretched the other way: left and width stay, while top and height follow
    // the page. Its strip stands to the left, from 60 - 18 = 42 to 60.
    cross->SetspBounds(60, 10, 40, 50);
    const QStringList crossCalls = Draw(*cross);
    EXPECT_EQ(cross->spTop(), 0);
    EXPECT_EQ(cross->spHeight(), 400) << "stretched to the printable height";
    EXPECT_TRUE(crossCalls.contains("rectangle (42,0,60,401) pen w1 s0 cff8080 brush s0 cffe0e0"))
        << crossCalls.join('\n').toStdString();
    // Font escapement counts tenths of a degree, so e900 in the recorded text is a quarter turn.
    EXPECT_EQ(crossCalls.filter("e900").size(), 1) << "the caption turned by 90 degrees";

    // The region takes in the title strip: it starts at 82 and is 18 + 40 + 1 = 59 high. Its full
    // width comes from the Draw at the start of this test, which stretched the band.
    EXPECT_EQ(band->GetClipRgn(TRMRgnType::rmrtNormal), QRegion(QRect(0, 82, 201, 59)));
    RMSetShowBandTitles(false);
    // With titles off the strip drops out. The extended region adds 10 pixels on each side: 201 +
    // 20 = 221 wide and 41 + 20 = 61 high, starting at -10, 90.
    EXPECT_EQ(band->GetClipRgn(TRMRgnType::rmrtExtended), QRegion(QRect(-10, 90, 221, 61)));
    EXPECT_TRUE(Draw(*band).filter("ffe0e0").isEmpty());
}

// Stands outside the BandDrawing fixture because that one keeps its report in design mode for its
// whole life.
TEST(BandDrawingOutsideDesign, NothingIsDrawn)
{
    TRMReport report(nullptr);
    report.SetDocMode(TRMDocMode::rmdmPreviewing);
    auto* band = zztest::Place<TRMBandMasterData>(zztest::AddPage(report), QStringLiteral("Data"));
    TRecordingCanvas canvas;
    band->Draw(&canvas);
    EXPECT_TRUE(canvas.calls.isEmpty());
}

// --- golden images --------------------------------------------------------------------

// Memos with frames of every style, double lines, diagonals, fills and
// hatches on a page 420 × 150 pixels.
void BuildScene(TRMReport& report)
{
    auto* page = zztest::AddPage(report, 420, 150);
    int x = 4;
    // Places memos from left to right with gaps of 6 pixels. It captures x by reference, so
    // setting x back to 4 starts a new row; the rows themselves come from shifting the top by 40
    // or 80 pixels afterwards.
    auto next = [&](int width) {
        auto* memo = zztest::Place<TRMMemoView>(page);
        memo->SetspBounds(x, 4, width, 30);
        x += width + 6;
        return memo;
    };
    const platform::TPenStyle styles[] = {platform::TPenStyle::psSolid, platform::TPenStyle::psDash,
                                          platform::TPenStyle::psDot, platform::TPenStyle::psDashDot,
                                          platform::TPenStyle::psDashDotDot};
    for (platform::TPenStyle style : styles) {
        TRMMemoView* memo = next(70);
        memo->SetFrameVisible(true);
        for (TRMFrameLine* line : {memo->LeftFrame(), memo->TopFrame(), memo->RightFrame(), memo->BottomFrame()}) {
            line->SetStyle(style);
            line->SetColor(0x800000);
        }
    }
    x = 4;
    for (int kind = 1; kind <= 6; ++kind) {
        TRMMemoView* memo = next(60);
        memo->SetnmTop(memo->nmTop() + RMFromPixels(40));
        memo->SetLeftRightFrame(quint16(kind));
        memo->SetFillColor(kind % 2 ? 0xE0FFFF : 0xFFE0E0);
        memo->LeftFrame()->SetVisible(true);
        // The left line grows from 1 to 6 pixels with the kind and is doubled from 4 on, so the
        // inner rectangle and the fill differ from memo to memo.
        memo->LeftFrame()->SetspWidth(kind);
        memo->LeftFrame()->SetDoubleFrame(kind > 3);
        memo->BottomFrame()->SetVisible(true);
        memo->BottomFrame()->SetspWidth(2);
        memo->BottomFrame()->SetColor(0x0000C0);
    }
    x = 4;
    const platform::TBrushStyle brushes[] = {platform::TBrushStyle::bsHorizontal, platform::TBrushStyle::bsVertical,
                                             platform::TBrushStyle::bsFDiagonal, platform::TBrushStyle::bsBDiagonal,
                                             platform::TBrushStyle::bsCross, platform::TBrushStyle::bsDiagCross};
    for (platform::TBrushStyle brush : brushes) {
        TRMMemoView* memo = next(60);
        memo->SetnmTop(memo->nmTop() + RMFromPixels(80));
        memo->SetBrushStyle(brush);
        memo->TopFrame()->SetColor(0x008000);
        memo->SetFrameVisible(true);
        memo->SetLeftRightFrame(0);
        // All four lines get the same colour and width, which lets them be drawn as one outline
        // with a second one inside.
        for (TRMFrameLine* line : {memo->LeftFrame(), memo->TopFrame(), memo->RightFrame(), memo->BottomFrame()}) {
            line->SetColor(0x008000);
            line->SetspWidth(3);
            line->SetDoubleFrame(true);
        }
    }
}

// Draws the first page's objects in the order they are held. The scale must match the canvas size
// the caller chose, and it stays in the views afterwards. The cast relies on the page holding only
// the memos that BuildScene put there.
void DrawScene(TRMReport& report, platform::TCanvas& canvas, double scale)
{
    report.SetDocMode(TRMDocMode::rmdmPrinting);
    TRMCustomPage* page = report.Pages().Pages(0);
    for (int i = 0; i < page->Count(); ++i) {
        auto* view = static_cast<TRMView*>(page->Objects(i));
        view->FactorX = view->FactorY = scale;
        view->Draw(&canvas);
    }
}

// These repeat the page size used in BuildScene and must change together with it.
constexpr int SceneWidth = 420;
constexpr int SceneHeight = 150;

TEST(ViewGolden, ScreenBitmap)
{
    TRMReport report(nullptr);
    BuildScene(report);
    platform::TBitmap bitmap;
    bitmap.SetSize(SceneWidth, SceneHeight);
    // The memos leave gaps between them, so the bitmap needs a known background before its pixels
    // can be compared.
    bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
    bitmap.Canvas()->FillRect({0, 0, SceneWidth, SceneHeight});
    DrawScene(report, *bitmap.Canvas(), 1);
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("zz_views/frames_96")));
}

TEST(ViewGolden, PrinterCanvasAt600Dpi)
{
    TRMReport report(nullptr);
    BuildScene(report);
    const double k = 600.0 / 96.0;
    platform::TBitmap bitmap;
    // The scale is 6.25, which gives 2625 × 938 pixels: 150 × 6.25 is 937.5, and lrint in its
    // default mode takes the even neighbour.
    bitmap.SetSize(int(std::lrint(SceneWidth * k)), int(std::lrint(SceneHeight * k)));
    platform::TCanvas& canvas = *bitmap.Canvas();
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    // The canvas still belongs to a bitmap and is only told that it is a printer at 600 dpi, so
    // printer drawing can be compared as an image without a device.
    canvas.SetKind(platform::TCanvasKind::ckPrinter);
    canvas.SetDpi(600, 600);
    DrawScene(report, canvas, k);
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("zz_views/frames_600")));
}

TEST(ViewGolden, RecordedAndReplayed)
{
    TRMReport report(nullptr);
    BuildScene(report);
    platform::TMetafile metafile;
    metafile.SetWidth(SceneWidth);
    metafile.SetHeight(SceneHeight);
    {
        // The block ends the canvas before the metafile is played, so recording is over by then.
        platform::TMetafileCanvas canvas(&metafile, 0);
        DrawScene(report, canvas, 1);
    }
    platform::TBitmap bitmap;
    bitmap.SetSize(SceneWidth, SceneHeight);
    // The target has the size given to the metafile, so playback does not scale the lines.
    metafile.Draw(*bitmap.Canvas(), {0, 0, SceneWidth, SceneHeight});
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("zz_views/frames_emf")));
}

TEST(ViewGolden, BandsInTheDesigner)
{
    TRMReport report(nullptr);
    auto* page = zztest::AddPage(report, 300, 160);
    zztest::TFakeDesigner designer;
    designer.Page = page;
    zztest::TScopedDesign design(designer, report);
    auto* title = zztest::Place<TRMBandReportTitle>(page, QStringLiteral("Title"));
    title->SetspBounds(0, 24, 200, 30);
    auto* data = zztest::Place<TRMBandMasterData>(page, QStringLiteral("Data"));
    // The strip above this band starts at 80 - 18 = 62, below the title band's end at 54, so the
    // two do not overlap. The columns take 120 + 20 + 120 = 260 of the page's 300 pixels.
    data->SetspBounds(0, 80, 200, 36);
    data->SetColumns(2);
    data->SetmmColumnWidth(RMFromPixels(120));
    data->SetmmColumnGap(RMFromPixels(20));
    data->SetDataSetName(QStringLiteral("Orders"));
    auto* memo = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo1"));
    memo->SetspBounds(10, 86, 100, 24);
    memo->SetFillColor(0xC0FFFF);
    memo->SetFrameVisible(true);
    platform::TBitmap bitmap;
    bitmap.SetSize(300, 160);
    bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
    bitmap.Canvas()->FillRect({0, 0, 300, 160});
    // Bands come first because each fills its whole area, and the memo lies inside the data band.
    // Drawn earlier, it would be painted over.
    for (TRMView* view : std::initializer_list<TRMView*>{title, data, memo})
        view->Draw(bitmap.Canvas());
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("zz_views/bands_designer")));
}

} // namespace
