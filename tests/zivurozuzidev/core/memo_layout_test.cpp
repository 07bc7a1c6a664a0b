/*
 * Draws a memo whose bounds and gaps are fixed and compares each recorded text output with
 * coordinates worked out from those numbers. The fixture sets the geometry, its Draw helper puts
 * the text into the memo and returns what a recording canvas received, and the tests then read the
 * measures that drawing left in the memo, such as VHeight and LineHeight. Those measures are
 * therefore good only after a draw. The export test takes a second route, from the report through
 * a filter to the same memo, and expects the same lines. The last test renders one scene at two
 * resolutions and compares images and wrapped text.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"

#include "golden_image.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

// Memo layout: where each wrapped line of a memo goes for each rotation and
// alignment, how a line is made to fill its measured width, how the font
// shrinks to fit, and the same memos drawn on screen and printer canvases.
namespace {

using namespace zivurozuzidev;

// One text output as the memo asked for it.
struct TRun {
    int x = 0;
    int y = 0;
    QString text;
    int width = 0; // the sum of the advances given, or -1 for none
    int escapement = 0;
};

// Records text output and draws nothing.
class TTextCanvas : public zztest::TRecordingCanvas {
public:
    void ExtTextOut(int x, int y, quint32, const platform::TRect*, const QString& text,
                    std::span<const int> advances) override
    {
        // The advances are summed so that a run has one width to check against the inner width or
        // the right edge. A call without advances gives -1, which the alignment test rejects with
        // its check for a width above zero.
        runs.push_back({x, y, text, advances.empty() ? -1 : std::accumulate(advances.begin(), advances.end(), 0),
                        Font()->Escapement()});
    }
    void TextOut(int x, int y, const QString& text) override
    {
        // This call carries no advances, so the run is marked -1 as well, and a line sent out this
        // way fails every check of its width.
        runs.push_back({x, y, text, -1, Font()->Escapement()});
    }
    std::vector<TRun> runs;
};

TEST(FitAdvances, SpreadsTheDifferenceOverAllButTheLastAdvance)
{
    struct Case {
        std::vector<int> advances;
        int target;
        std::vector<int> expected;
    };
    // The difference is divided over all advances but the last, and the remainder goes out in
    // single pixels at even steps. For seven advances and target 72, 2 pixels are left for 6
    // places, so every third place gets one: the first and the fourth. For target 74 there are 4
    // for 6, the step drops to 1, and the first four get them. A target of 0 or a single advance
    // leaves the list as it was.
    const Case cases[] = {
        {{10, 10, 10, 10}, 46, {12, 12, 12, 10}},
        {{10, 10, 10, 10}, 42, {11, 11, 10, 10}},
        {{10, 10, 10, 10}, 37, {9, 9, 9, 10}},
        {{10, 10, 10, 10}, 38, {9, 9, 10, 10}},
        {{10, 10, 10, 10, 10, 10, 10}, 72, {11, 10, 10, 11, 10, 10, 10}},
        {{10, 10, 10, 10, 10}, 51, {11, 10, 10, 10, 10}},
        {{10, 10, 10, 10, 10, 10, 10}, 74, {11, 11, 11, 11, 10, 10, 10}},
        {{10, 10, 10, 10}, 40, {10, 10, 10, 10}},
        {{10, 10}, 0, {10, 10}},
        {{10}, 30, {10}},
        // Advances of a huge font whose sum leaves the int range.
        {{2000000000, 2000000000, 1}, 100, {49, 50, 1}},
        {{0, 2147483647, 2147483647}, 1, {-268435456, 1, 2147483647}},
    };
    // The two huge rows need a difference wider than an int. In the first, 100 - 4000000001 is
    // shared by two places: -1999999950 each and one more for the first, giving 49 and 50. In the
    // second the first place would come to -2147483647, but the expected value stops at
    // -268435456, so that list no longer adds up to its target.
    for (const Case& c : cases) {
        std::vector<int> advances = c.advances;
        RMFitAdvances(advances, c.target);
        EXPECT_EQ(advances, c.expected) << "target " << c.target;
    }
}

class MemoLayout : public ::testing::Test {
protected:
    MemoLayout()
    {
        report.SetDocMode(TRMDocMode::rmdmPreviewing);
        page = zztest::AddPage(report, 400, 400);
        memo = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo1"));
        // With this origin and size the right edge is 210 and the bottom edge 120. The literals in
        // the tests below come from these bounds and the two gaps, so a change here has to be
        // carried into them.
        memo->SetspBounds(10, 20, 200, 100);
        memo->Font()->SetName(QStringLiteral("Arial"));
        memo->Font()->SetSize(10);
        memo->SetspGapLeft(2);
        memo->SetspGapTop(1);
    }

    std::vector<TRun> Draw(const QString& text)
    {
        memo->Memo()->SetText(text);
        // A fresh canvas for each call keeps runs of an earlier draw out of the result. The memo
        // itself is kept, so alignment, rotation and a font size changed by one draw still hold in
        // the next.
        TTextCanvas canvas;
        memo->Draw(&canvas);
        return canvas.runs;
    }

    TRMReport report{nullptr};
    // Plain pointers that the fixture does not delete; they are set in the constructor, after the
    // report they are used with exists.
    zztest::TTestReportPage* page = nullptr;
    TRMMemoView* memo = nullptr;
};

TEST_F(MemoLayout, UprightLinesByAlignment)
{
    // L 10, Tp 20, W 200, H 100, G 2, Tg 1.
    struct Case {
        TRMHAlign h;
        TRMVAlign v;
    };
    const Case cases[] = {
        {TRMHAlign::rmhLeft, TRMVAlign::rmvTop},     {TRMHAlign::rmhCenter, TRMVAlign::rmvCenter},
        {TRMHAlign::rmhRight, TRMVAlign::rmvBottom}, {TRMHAlign::rmhEuqal, TRMVAlign::rmvTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.h) * 10 + int(c.v));
        memo->SetHAlign(c.h);
        memo->SetVAlign(c.v);
        const std::vector<TRun> runs = Draw(QStringLiteral("Abc\r\nWide line"));
        ASSERT_EQ(runs.size(), 2u);
        const int step = runs[1].y - runs[0].y;
        EXPECT_EQ(step, memo->LineHeight);
        // The line spacing is part of LineHeight but is not counted after the last line, so two
        // lines measure one spacing less than two steps.
        EXPECT_EQ(memo->VHeight, 2 * memo->LineHeight - memo->LineSpacing());
        // Top is 20 plus the gap of 1. The other two each give up one more pixel: with a VHeight
        // of 30 the centred text starts at 20 + 69 / 2 = 54 and the bottom one at 120 - 1 - 30 - 1
        // = 88.
        const int top = c.v == TRMVAlign::rmvTop      ? 21
                        : c.v == TRMVAlign::rmvCenter ? 20 + (100 - memo->VHeight - 1) / 2
                                                      : 120 - 1 - memo->VHeight - 1;
        EXPECT_EQ(runs[0].y, top);
        for (const TRun& run : runs) {
            ASSERT_GT(run.width, 0) << "every line goes out with its advances";
            // Neither line was broken by wrapping, so the justified case is placed just like the
            // left one, at 10 + 2. Centring uses the full width without the gaps: a run 51 wide
            // starts at 10 + 149 / 2 = 84.
            if (c.h == TRMHAlign::rmhLeft || c.h == TRMHAlign::rmhEuqal)
                EXPECT_EQ(run.x, 12);
            else if (c.h == TRMHAlign::rmhRight)
                EXPECT_EQ(run.x + run.width, 210 - 2);
            else
                EXPECT_EQ(run.x, 10 + (200 - run.width) / 2);
        }
    }
}

TEST_F(MemoLayout, AJustifiedLineFillsTheInnerWidth)
{
    // The inner width becomes 80 less a gap of 2 on both sides, 76. No alignment is set, so the
    // filling is expected under the one the memo starts with.
    memo->SetspWidth(80);
    memo->SetWordWrap(true);
    memo->SetAutoAddBlank(true);
    const std::vector<TRun> runs = Draw(QStringLiteral("one two three four five six seven"));
    ASSERT_GE(runs.size(), 2u);
    // Lines broken at a blank are stretched; the last line keeps its width.
    EXPECT_EQ(runs[0].x, 12);
    EXPECT_EQ(runs[0].width, 80 - 2 * 2);
    // Character 1 is the mark kept in wrapped text; it must not reach the canvas at the head of a
    // line.
    EXPECT_FALSE(runs[0].text.startsWith(QChar(1)));
    EXPECT_LT(runs.back().width, 76);
}

TEST_F(MemoLayout, TurnedTextStartsWhereItsAlignmentsSay)
{
    struct Case {
        TRMRotationType rotation;
        TRMVAlign v;
        TRMHAlign h;
        int escapement;
    };
    const Case cases[] = {
        {TRMRotationType::rmrt90, TRMVAlign::rmvTop, TRMHAlign::rmhLeft, 900},
        {TRMRotationType::rmrt90, TRMVAlign::rmvBottom, TRMHAlign::rmhLeft, 900},
        {TRMRotationType::rmrt270, TRMVAlign::rmvTop, TRMHAlign::rmhLeft, -900},
        {TRMRotationType::rmrt270, TRMVAlign::rmvBottom, TRMHAlign::rmhRight, -900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rotation) * 10 + int(c.v));
        memo->SetRotationType(c.rotation);
        memo->SetVAlign(c.v);
        memo->SetHAlign(c.h);
        // Set again on every pass because drawing a turned memo clears it; set once before the
        // loop, the check below would prove nothing after the first case.
        memo->SetAllowHtmlTag(true);
        const std::vector<TRun> runs = Draw(QStringLiteral("Up"));
        EXPECT_FALSE(memo->AllowHtmlTag()) << "a turned memo gives up its tags";
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].escapement, c.escapement);
        const bool up = c.rotation == TRMRotationType::rmrt90;
        // In turned text the lines stack sideways, so the vertical alignment picks x. At 90
        // degrees the top is the left edge and lines go right; at 270 it is the right edge and
        // lines go left. With a VHeight of 16, bottom alignment gives 210 - 16 - 2 = 192 for the
        // first and 10 + 2 + 16 = 28 for the second.
        const int x = up ? (c.v == TRMVAlign::rmvTop ? 10 + 2 : 210 - memo->VHeight - 2)
                         : (c.v == TRMVAlign::rmvTop ? 210 - 2 : 10 + 2 + memo->VHeight);
        EXPECT_EQ(runs[0].x, x);
        // The horizontal alignment picks y, along the run. Text going up starts at the bottom edge
        // less the gap; both such cases are left aligned. Text going down starts at the top, or,
        // right aligned, high enough to end at the gap: a run 16 wide starts at 103.
        const int y = up ? 120 - 1 : (c.h == TRMHAlign::rmhLeft ? 21 : 120 - runs[0].width - 1);
        EXPECT_EQ(runs[0].y, y);
    }
}

TEST_F(MemoLayout, DisplayedLinesAndTheFontThatShrinksToFit)
{
    // Line numbers count from 0, so the range 1 to 1 is the second line alone.
    memo->SetDisplayBeginLine(1);
    memo->SetDisplayEndLine(1);
    std::vector<TRun> runs = Draw(QStringLiteral("first\r\nsecond\r\nthird"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "second");
    // An end of -1 switches the whole range off: the begin line is still 1, yet all three lines
    // are drawn.
    memo->SetDisplayEndLine(-1);
    EXPECT_EQ(Draw(QStringLiteral("first\r\nsecond\r\nthird")).size(), 3u);

    // By height: the font gets smaller until the lines fit, but never below 4 points.
    memo->SetScaleFontType(TRMScaleFontType::rmstByHeight);
    memo->SetspHeight(30);
    Draw(QStringLiteral("a\r\nb"));
    EXPECT_LT(memo->Font()->Size(), 10);
    EXPECT_GT(memo->Font()->Size(), 4);
    EXPECT_LE(memo->VHeight, 30 - 2);
    // Shrinking writes the smaller size into the memo's own font, so it has to be put back before
    // the next text is tried.
    memo->Font()->SetSize(10);
    Draw(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10"));
    EXPECT_EQ(memo->Font()->Size(), 4);

    // By width: one point at a time until the widest line fits.
    memo->Font()->SetSize(20);
    memo->SetScaleFontType(TRMScaleFontType::rmstByWidth);
    memo->SetspHeight(100);
    memo->SetspWidth(60);
    Draw(QStringLiteral("a rather long line"));
    EXPECT_LT(memo->Font()->Size(), 20);
    EXPECT_GT(memo->Font()->Size(), 0);
}

TEST_F(MemoLayout, AutoWidthAndTheSizeATextNeeds)
{
    memo->SetCharacterSpacing(1);
    memo->Memo()->Clear();
    memo->ApplyAutoWidth();
    // The spacing is taken off once even when there is no character: 4 - 1 = 3.
    EXPECT_EQ(memo->spWidth(), 2 * 2 - 1) << "an empty memo: its gaps less the spacing";

    memo->SetCharacterSpacing(0);
    memo->Memo()->SetText(QStringLiteral("Hello"));
    memo->ApplyAutoWidth();
    const int autoWidth = memo->spWidth();
    EXPECT_GT(autoWidth, 4);
    int width = 0;
    int height = 0;
    memo->CalcSize(*memo->Memo(), width, height);
    EXPECT_EQ(width, autoWidth) << "both measure at 96 pixels per inch";
    EXPECT_GT(height, 2 * 1);
}

TEST_F(MemoLayout, ExportTextIsTheWrappedText)
{
    memo->SetspWidth(60);
    memo->SetWordWrap(true);
    memo->Memo()->SetText(QStringLiteral("one two three four"));
    const QString text = memo->GetExportText();
    // The text has no line break of its own, so each one found here was made by wrapping, and no
    // draw was needed first.
    EXPECT_GT(text.count(QStringLiteral("\r\n")), 1);
    EXPECT_FALSE(text.endsWith(QString(QChar(1)) + QStringLiteral("\r\n"))) << "the end marker is not exported";
}

// A filter whose page is one memo exported: it keeps every line the memo
// hands over.
class TLineRecorder : public TRMExportFilter {
public:
    explicit TLineRecorder(TRMReportView* memo) : TRMExportFilter(nullptr), memo_(memo) {}
    // The page handed in is ignored; the export of the memo is started instead, and its lines come
    // back through OnText. The memo has to outlive the filter, which only keeps a pointer to it.
    void OnExportPage(TRMEndPage*) override { memo_->PrepareExport(); }
    void OnText(platform::TRect& drawRect, int x, int y, const QString& text, TRMView* view) override
    {
        lines.push_back({drawRect, x, y, text, view});
    }
    struct TLine {
        platform::TRect rect;
        int x, y;
        QString text;
        TRMView* view;
    };
    std::vector<TLine> lines;

private:
    TRMReportView* memo_;
};

TEST_F(MemoLayout, AnExportingMemoHandsEachDrawnLineToTheFilter)
{
    memo->SetspWidth(60);
    memo->SetWordWrap(true);
    memo->SetHAlign(TRMHAlign::rmhRight);
    const QString text = QStringLiteral("one two three four");
    TLineRecorder filter(memo);
    Draw(text);
    EXPECT_TRUE(filter.lines.empty()) << "drawn on screen, nothing reaches a filter";

    // The report's pages take ownership of the new page, and sheet only points to it. It stays
    // empty: it is there to give ExportTo a page to pass to the filter.
    auto* sheet = static_cast<TRMReportPage*>(report.Pages().Add(
        std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    report.EndPages()->Add(sheet);
    report.ExportTo(&filter, QString());

    const std::vector<TRun> drawn = Draw(text);
    ASSERT_GT(drawn.size(), 1u) << "the memo wraps";
    ASSERT_EQ(filter.lines.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(filter.lines[i].text, drawn[i].text);
        EXPECT_EQ(filter.lines[i].x, drawn[i].x);
        EXPECT_EQ(filter.lines[i].y, drawn[i].y);
        EXPECT_EQ(filter.lines[i].view, memo);
        // Every line comes with the rectangle of the whole memo, not its own: 10 + 60 = 70 and 20
        // + 100 = 120.
        EXPECT_EQ(filter.lines[i].rect, (platform::TRect{10, 20, 70, 120}));
    }
    EXPECT_FALSE(memo->Exporting) << "the flag goes with the export";
}

// The same memos on a 96-dpi bitmap and on a 600-dpi printer canvas: the
// lines break at the same words.
void BuildMemoScene(TRMReport& report)
{
    auto* page = zztest::AddPage(report, 400, 200);
    const auto add = [page](int x, int y, int w, int h, const QString& text) {
        auto* memo = zztest::Place<TRMMemoView>(page);
        memo->SetspBounds(x, y, w, h);
        memo->Font()->SetName(QStringLiteral("Arial"));
        memo->Font()->SetSize(10);
        memo->SetFrameVisible(true);
        memo->Memo()->SetText(text);
        return memo;
    };
    TRMMemoView* justified = add(4, 4, 150, 80, QStringLiteral("A justified paragraph that wraps over several lines"));
    justified->SetWordWrap(true);
    TRMMemoView* turned = add(160, 4, 40, 150, QStringLiteral("Turned 90"));
    turned->SetRotationType(TRMRotationType::rmrt90);
    turned->SetHAlign(TRMHAlign::rmhCenter);
    turned->SetVAlign(TRMVAlign::rmvCenter);
    TRMMemoView* right = add(210, 4, 150, 40, QStringLiteral("Right\r\naligned"));
    right->SetHAlign(TRMHAlign::rmhRight);
}

void DrawMemoScene(TRMReport& report, platform::TCanvas& canvas, double scale, QStringList& lines)
{
    report.SetDocMode(TRMDocMode::rmdmPreviewing);
    TRMCustomPage* page = report.Pages().Pages(0);
    for (int i = 0; i < page->Count(); ++i) {
        // The cast is unchecked, so the scene may hold nothing but memos.
        auto* view = static_cast<TRMMemoView*>(page->Objects(i));
        view->FactorX = view->FactorY = scale;
        view->Draw(&canvas);
        // Read after Draw, which does the wrapping at this scale; each memo adds one string with
        // all its lines.
        lines << view->Memo1()->Text();
    }
}

TEST(MemoGolden, ScreenAndPrinterWrapAlike)
{
    QStringList screenLines;
    QStringList printerLines;
    {
        TRMReport report(nullptr);
        BuildMemoScene(report);
        platform::TBitmap bitmap;
        bitmap.SetSize(400, 200);
        bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
        bitmap.Canvas()->FillRect({0, 0, 400, 200});
        DrawMemoScene(report, *bitmap.Canvas(), 1, screenLines);
        EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("zz_views/memos_96")));
    }
    {
        TRMReport report(nullptr);
        BuildMemoScene(report);
        // The factor is 6.25, so the 400 by 200 page becomes a bitmap of 2500 by 1250.
        const double k = 600.0 / 96.0;
        platform::TBitmap bitmap;
        bitmap.SetSize(int(std::lrint(400 * k)), int(std::lrint(200 * k)));
        platform::TCanvas& canvas = *bitmap.Canvas();
        canvas.Brush()->SetColor(platform::clWhite);
        canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
        canvas.SetKind(platform::TCanvasKind::ckPrinter);
        canvas.SetDpi(600, 600);
        DrawMemoScene(report, canvas, k, printerLines);
        EXPECT_TRUE(testsupport::MatchesGolden(bitmap.ToImage(), QStringLiteral("zz_views/memos_600")));
    }
    EXPECT_EQ(screenLines, printerLines);
    // Equal lists would prove little if nothing wrapped, so the first memo must break at least
    // three times.
    EXPECT_GE(screenLines[0].count(QStringLiteral("\r\n")), 3);
}

} // namespace
