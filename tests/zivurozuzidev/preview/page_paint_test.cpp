#include "preview_fixture.h"

#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"

#include <gtest/gtest.h>

// The draw panel paints the pages the update region touches: grey around
// them, each white with its shadow, margin marks, the optional border, its
// background picture and its objects; every other page gives its objects
// back.
namespace {

using namespace zivurozuzidev;
using zzpreview::TPreviewFixture;

class PagePaint : public ::testing::Test, public TPreviewFixture {};

TEST_F(PagePaint, ATwoPageRowAtEachZoomMatchesItsGolden)
{
    AddPage(200, 140, {QStringLiteral("甲 A1")}, 20);
    AddPage(200, 140, {QStringLiteral("乙 B2"), QStringLiteral("3")}, 20);
    // A chequered picture behind the second page, 60 x 40 at (10, 10) inside
    // the margins.
    platform::TBitmap bitmap;
    bitmap.SetSize(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            bitmap.Canvas()->SetPixel(x, y, (x + y) % 2 != 0 ? 0x3080F0 : 0xF0C060);
    platform::TPicture picture;
    picture.SetGraphic(&bitmap);
    report->EndPages()->AddbkPicture(10, 10, 60, 40, &picture);
    report->EndPages()->Pages(0)->bkPictureIndex = -1;
    report->EndPages()->Pages(1)->bkPictureIndex = 0;

    const struct {
        const char* golden;
        double zoom;
        bool border;
        int penWidth;
    } cases[] = {
        {"zz_preview/two_pages_50", 50, false, 1},
        {"zz_preview/two_pages_100_border_1", 100, true, 1},
        {"zz_preview/two_pages_200_border_3", 200, true, 3},
    };
    for (const auto& c : cases) {
        report->PreviewOptions()->SetDrawBorder(c.border);
        report->PreviewOptions()->BorderPen()->SetWidth(c.penWidth);
        report->PreviewOptions()->BorderPen()->SetColor(0x0000C0);
        preview->ShowReport(report);
        ShowSized(900, 340);
        preview->SetZoom(c.zoom);
        ShowSized(900, 340);
        ASSERT_EQ(preview->Columns(), 2) << c.golden;
        EXPECT_TRUE(testsupport::MatchesGolden(preview->DrawPanel()->grab().toImage(), c.golden));
    }
}

TEST_F(PagePaint, ATallPanelDrawsEveryPageAboveItsFoot)
{
    AddA4Pages(3);
    preview->ShowReport(report);
    ShowSized(900, 2400);
    const QImage image = preview->DrawPanel()->grab().toImage();
    // The third page starts at 2276, below 2,000 but on the panel.
    const TRMEndPage* third = report->EndPages()->Pages(2);
    ASSERT_EQ(third->PageRect.Top, 2276);
    EXPECT_TRUE(third->Visible);
    EXPECT_NE(third->Page(), nullptr);
    EXPECT_EQ(image.pixelColor(third->PageRect.Left + 400, 2350), QColor(Qt::white));
    EXPECT_EQ(preview->DrawPanel()->VisiblePages(), (std::vector<int>{0, 1, 2}));
}

TEST_F(PagePaint, ScrollingThroughManyPagesKeepsOnlyVisiblePagesLoaded)
{
    for (int i = 0; i < 2000; ++i)
        AddPage(250, 80, {QStringLiteral("%1").arg(i + 1)});
    preview->ShowReport(report);
    ShowSized(600, 400);
    ASSERT_EQ(preview->DrawPanel()->size(), QSize(600, 400));
    ASSERT_EQ(preview->Columns(), 2);
    const int range = preview->VScrollBar()->Range();
    for (int position = 0; position < range; position += 350) {
        preview->VScrollBar()->SetPosition(position);
        QApplication::processEvents();
    }
    preview->VScrollBar()->SetPosition(range);
    preview->DrawPanel()->repaint();
    // Two pages a row, 90 pixels a row, 400 pixels high: at most 12 pages,
    // all of them at the end.
    EXPECT_GT(LoadedPages(), 0);
    EXPECT_LE(LoadedPages(), 12);
    for (int i = 0; i < 1980; ++i)
        ASSERT_EQ(report->EndPages()->Pages(i)->Page(), nullptr) << "page " << i + 1;
}

// An object reaching past its paper (a sub-report's grid wider than the
// page) is cut at the paper's edge: the grey beside and below the page
// stays grey.
TEST_F(PagePaint, WhatReachesPastThePaperIsCutAtItsEdge)
{
    TRMEndPage* page = AddPage(200, 140, {}, 10);
    TRMMemoView memo;
    memo.NeedCreateName = false;
    memo.SetspBounds(20, 20, 400, 300);
    memo.SetFillColor(platform::clBlack);
    memo.SetMemo1(memo.Memo());
    memo.StreamMode = TRMStreamMode::rmsmPrinting;
    RMWriteByte(page->EndPageStream(), memo.Typ);
    memo.SaveToStream(page->EndPageStream());
    preview->ShowReport(report);
    ShowSized(600, 400);
    preview->SetZoom(100);
    ShowSized(600, 400);
    const QImage image = preview->DrawPanel()->grab().toImage();
    const platform::TRect& r = page->PageRect;
    ASSERT_LT(r.Right + 40, image.width());
    ASSERT_LT(r.Bottom + 40, image.height());
    EXPECT_EQ(image.pixelColor(r.Left + 100, r.Top + 100).name(), QStringLiteral("#000000")) << "the object on its paper";
    for (const QPoint beside : {QPoint(r.Right + 20, r.Top + 100), QPoint(r.Left + 100, r.Bottom + 20),
                                QPoint(r.Right + 20, r.Bottom + 20)})
        EXPECT_EQ(image.pixelColor(beside).name(), QStringLiteral("#808080")) << beside.x() << "," << beside.y();
}

} // namespace
