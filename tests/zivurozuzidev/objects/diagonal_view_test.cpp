#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"

#include <gtest/gtest.h>

// The diagonal cell: its lines and captions for two, three and four parts,
// and the cells that draw as a memo (one part, five and more), as the
// preview and a printer show them.
namespace {

using namespace zivurozuzidev;

class DiagonalCell : public ::testing::Test {
protected:
    DiagonalCell()
    {
        page = report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
        const char* const texts[] = {"Name;Month", "行;列;值", "a;b;c;d", "1;2;3;4;5;6", "x;", "plain", "左;;右"};
        for (int i = 0; i < int(std::size(texts)); ++i) {
            auto* cell = static_cast<TRMDiagonalView*>(page->AddObject(std::make_unique<TRMDiagonalView>()));
            cell->SetName(QStringLiteral("Diagonal%1").arg(i + 1));
            cell->Memo()->SetText(QString::fromUtf8(texts[i]));
            cell->SetspBounds(10 + (i % 4) * 130, 10 + (i / 4) * 80, 120, 70);
            cell->SetFrameVisible(true);
        }
    }

    // Every cell drawn at factor k on a canvas of dpi dots per inch.
    QImage Drawn(double k, int dpi = 96)
    {
        platform::TBitmap bitmap;
        bitmap.SetSize(int(540 * k), int(170 * k));
        platform::TCanvas& canvas = *bitmap.Canvas();
        canvas.Brush()->SetColor(platform::clWhite);
        canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
        if (dpi != 96) {
            canvas.SetKind(platform::TCanvasKind::ckPrinter);
            canvas.SetDpi(dpi, dpi);
            report->SetDocMode(TRMDocMode::rmdmPrinting);
        }
        for (int i = 0; i < page->Count(); ++i) {
            auto* view = static_cast<TRMView*>(page->Objects(i));
            view->FactorX = view->FactorY = k;
            view->Draw(&canvas);
        }
        return bitmap.ToImage();
    }

    TRMDiagonalView* Cell(int i) { return static_cast<TRMDiagonalView*>(page->Objects(i)); }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMCustomPage* page = nullptr;
};

TEST_F(DiagonalCell, CaptionsStandInTheirPartsAndTheFourthOfFourIsLeftOut)
{
    struct TRow {
        int cell;
        const char16_t* texts; // the captions drawn, in drawing order, "|" between
    };
    const TRow rows[] = {
        {0, u"Name|Month"},
        {1, u"行|列|值"},
        {2, u"a|b|c"}, // d has no region of its own
        {3, u"1;2;3;4;5;6"}, // drawn as a memo: nothing lost
        {4, u"x;"},
        {5, u"plain"},
        {6, u"左|右"}, // the empty middle part draws nothing
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.cell);
        platform::TMetafile picture;
        {
            platform::TMetafileCanvas recording(&picture, 0);
            Cell(r.cell)->Draw(&recording);
        }
        QStringList texts;
        for (const platform::TTextRun& run : picture.TextRuns())
            texts << run.text;
        EXPECT_EQ(texts.join(QLatin1Char('|')), QString::fromUtf16(r.texts));
    }
}

TEST_F(DiagonalCell, TwoPartsSplitTheCellCornerToCornerWithCaptionsTopRightAndBottomLeft)
{
    platform::TMetafile picture;
    {
        platform::TMetafileCanvas recording(&picture, 0);
        Cell(0)->Draw(&recording);
    }
    const std::vector<platform::TTextRun> runs = picture.TextRuns();
    ASSERT_EQ(runs.size(), 2u);
    // The cell is 10..130 × 10..80: Name near the top-right corner, Month
    // near the bottom-left one.
    EXPECT_GT(runs[0].bounds.left(), 70);
    EXPECT_LE(runs[0].bounds.right(), 130 - 5);
    EXPECT_EQ(runs[0].bounds.top(), 12);
    EXPECT_EQ(runs[1].bounds.left(), 16);
    EXPECT_LT(runs[1].bounds.top(), 80 - 5);
    EXPECT_GT(runs[1].bounds.top(), 50);
}

TEST_F(DiagonalCell, MatchesItsGoldensInThePreviewAtTwoZoomsAndOnAPrinter)
{
    EXPECT_TRUE(testsupport::MatchesGolden(Drawn(1), QStringLiteral("zivurozuzidev/objects/diagonal_100")));
    EXPECT_TRUE(testsupport::MatchesGolden(Drawn(2), QStringLiteral("zivurozuzidev/objects/diagonal_200")));
    EXPECT_TRUE(
        testsupport::MatchesGolden(Drawn(300 / 96.0, 300), QStringLiteral("zivurozuzidev/objects/diagonal_300dpi")));
}

} // namespace
