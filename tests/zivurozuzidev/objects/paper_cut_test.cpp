#include "../preview/preview_fixture.h"

#include "ole_fixtures.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/objects/barcode/bar2d_view.h"
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/objects/ole/ole_view.h"
#include "zivurozuzidev/objects/qrcode/qr_view.h"

#include <functional>
#include <gtest/gtest.h>

// Nothing on a prepared page is drawn past its paper, also after an object
// that cuts its own drawing at its box (pictures, barcodes, embedded
// documents): in the page view at each zoom, and where printing and the
// exports draw a page into a larger picture.
namespace {

using namespace zivurozuzidev;
using zzpreview::TPreviewFixture;

class PaperCut : public ::testing::Test, public TPreviewFixture {
protected:
    PaperCut() { RMObjectsStartup(); }
    ~PaperCut() override { RMObjectsShutdown(); }

    static void Write(TRMEndPage* page, TRMReportView& view)
    {
        view.NeedCreateName = false;
        view.SetMemo1(view.Memo());
        view.StreamMode = TRMStreamMode::rmsmPrinting;
        RMWriteByte(page->EndPageStream(), view.Typ);
        if (view.Typ == 100)
            RMWriteString(page->EndPageStream(), view.ClassName());
        view.SaveToStream(page->EndPageStream());
    }

    // A 200 x 140 page: the object first, reaching past the right edge, then
    // a black box reaching past the right and bottom edges.
    TRMEndPage* PageWith(TRMReportView& first)
    {
        TRMEndPage* page = AddPage(200, 140);
        first.SetspBounds(120, 10, 160, 50);
        Write(page, first);
        TRMMemoView box;
        box.SetspBounds(20, 70, 400, 300);
        box.SetFillColor(platform::clBlack);
        Write(page, box);
        return page;
    }
};

// Pixels of the image outside the box that are not of that colour, as
// "x,y" of the first one found, or empty.
QString StrayPixel(const QImage& image, const QRect& paper, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!paper.contains(x, y) && image.pixelColor(x, y) != colour)
                return QStringLiteral("%1,%2").arg(x).arg(y);
    return {};
}

TEST_F(PaperCut, NothingIsDrawnPastThePaperAfterAnObjectThatCutsItself)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(16, 5);
    bitmap.Canvas()->Brush()->SetColor(0x3080F0);
    bitmap.Canvas()->FillRect({0, 0, 16, 5});
    const struct {
        const char* name;
        std::function<std::unique_ptr<TRMReportView>()> make;
    } cases[] = {
        {"picture",
         [&bitmap] {
             auto view = std::make_unique<TRMPictureView>();
             view->Picture()->SetGraphic(&bitmap);
             return std::unique_ptr<TRMReportView>(std::move(view));
         }},
        {"barcode",
         [] {
             auto view = std::make_unique<TRMBarCodeView>();
             view->Memo()->SetText(QStringLiteral("12345678"));
             return std::unique_ptr<TRMReportView>(std::move(view));
         }},
        {"2D barcode",
         [] {
             auto view = std::make_unique<TRM2DBarCodeView>();
             view->Memo()->SetText(QStringLiteral("KV-1001"));
             return std::unique_ptr<TRMReportView>(std::move(view));
         }},
        {"QR code",
         [] {
             auto view = std::make_unique<TRMBarcode2DView>();
             view->Memo()->SetText(QStringLiteral("KV-1001"));
             return std::unique_ptr<TRMReportView>(std::move(view));
         }},
        {"embedded document",
         [] {
             auto view = std::make_unique<TRMOLEView>();
             view->OleContainer()->SetData(testsupport::OleCompoundDocument(
                 "Drawing", testsupport::OleMetafilePresentation(5080, 2540)));
             return std::unique_ptr<TRMReportView>(std::move(view));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report->EndPages()->Clear();
        const std::unique_ptr<TRMReportView> first = c.make();
        TRMEndPage* page = PageWith(*first);

        // The page view, at 100 % and with the whole page in sight.
        preview->ShowReport(report);
        ShowSized(600, 400);
        for (const bool whole : {false, true}) {
            if (whole)
                preview->OnePage();
            else
                preview->SetZoom(100);
            ShowSized(600, 400);
            const QImage image = preview->DrawPanel()->grab().toImage();
            const platform::TRect& r = page->PageRect;
            const QRect paper(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
            ASSERT_TRUE(QRect(0, 0, image.width(), image.height()).contains(paper.adjusted(-1, -1, 1, 1)));
            EXPECT_EQ(image.pixelColor(r.Left + (r.Right - r.Left) / 4, r.Bottom - 5).name(),
                      QStringLiteral("#000000"))
                << (whole ? "whole page" : "100 %") << ": the box on its paper";
            // The shadow's line below and beside the page is the page's own.
            EXPECT_EQ(StrayPixel(image, paper.adjusted(0, 0, 1, 1), QColor(0x80, 0x80, 0x80)), QString())
                << (whole ? "whole page" : "100 %");
        }

        // Printing and the exports draw a page into its own box of a canvas.
        platform::TBitmap canvas;
        canvas.SetSize(600, 400);
        canvas.Canvas()->Brush()->SetColor(platform::clWhite);
        canvas.Canvas()->FillRect({0, 0, 600, 400});
        page->Draw(report, canvas.Canvas(), platform::TRect{50, 50, 250, 190});
        EXPECT_EQ(StrayPixel(canvas.ToImage(), QRect(50, 50, 200, 140), Qt::white), QString()) << "drawn in a box";
        page->RemoveCachePage();
    }
}

} // namespace
