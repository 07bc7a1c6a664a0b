/*
 * Draws barcode objects placed on a report page and compares the pictures with stored golden
 * images. The fixture holds a report with one page; Put adds a barcode to it, and Drawn or
 * DrawnOnPrinter renders the page's objects in page order into one bitmap. A test therefore places
 * its objects first and draws afterwards, and a change in how a type, code or angle is drawn shows
 * up as a picture mismatch.
 */
#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/barcode/barcode_view.h"

#include <gtest/gtest.h>

// The barcode object as the preview shows it: its four angles with the
// digits, and the EAN and UPC digit groups under their guard bars at one and
// three pixels per module; and the four angles once more as a 300-dpi
// printer canvas gets them.
namespace {

using namespace zivurozuzidev;

class BarcodeGolden : public ::testing::Test {
protected:
    BarcodeGolden()
    {
        page = report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
    }

    TRMAsBarCodeView* Put(TBarcodeType type, const QString& code, TRMAsBarCodeAngleType angle, int left, int top,
                          int width, int height)
    {
        auto* view = static_cast<TRMAsBarCodeView*>(page->AddObject(std::make_unique<TRMAsBarCodeView>()));
        // The object is already on the page when its name is made, so Count() has gone up and the
        // first one is Bar1.
        view->SetName(QStringLiteral("Bar%1").arg(page->Count()));
        view->Memo()->SetText(code);
        view->BarInfo()->SetBarType(type);
        view->BarInfo()->SetAngle(angle);
        view->SetspBounds(left, top, width, height);
        return view;
    }

    QImage Drawn(int width, int height)
    {
        platform::TBitmap bitmap;
        bitmap.SetSize(width, height);
        bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
        bitmap.Canvas()->FillRect({0, 0, width, height});
        for (int i = 0; i < page->Count(); ++i)
            static_cast<TRMView*>(page->Objects(i))->Draw(bitmap.Canvas());
        return bitmap.ToImage();
    }

    QImage DrawnOnPrinter(int width, int height, int dpi)
    {
        // Object bounds count 96 units to the inch. At 300 dpi k is 3.125, so a 440 by 340 picture
        // becomes 1375 by 1062 pixels, the half pixel being cut off.
        const double k = dpi / 96.0;
        platform::TBitmap bitmap;
        bitmap.SetSize(int(width * k), int(height * k));
        platform::TCanvas& canvas = *bitmap.Canvas();
        canvas.Brush()->SetColor(platform::clWhite);
        canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
        canvas.SetKind(platform::TCanvasKind::ckPrinter);
        canvas.SetDpi(dpi, dpi);
        report->SetDocMode(TRMDocMode::rmdmPrinting);
        for (int i = 0; i < page->Count(); ++i) {
            auto* view = static_cast<TRMView*>(page->Objects(i));
            // The object keeps its 96-dpi bounds and is scaled by the same k as the bitmap, so the
            // layout fills the larger canvas in the same proportions.
            view->FactorX = view->FactorY = k;
            view->Draw(&canvas);
        }
        return bitmap.ToImage();
    }

    void PutFourAngles()
    {
        Put(TBarcodeType::bcCodeEAN13, QStringLiteral("590123412345"), TRMAsBarCodeAngleType::rmatNone, 20, 20, 200,
            80);
        // The quarter turns get a tall box, because the symbol then extends along the height.
        Put(TBarcodeType::bcCode128B, QStringLiteral("Kelvora-128"), TRMAsBarCodeAngleType::rmat90, 240, 20, 80, 200);
        Put(TBarcodeType::bcCodeEAN13, QStringLiteral("590123412345"), TRMAsBarCodeAngleType::rmat180, 20, 240, 200,
            80);
        Put(TBarcodeType::bcCode39, QStringLiteral("CODE-39"), TRMAsBarCodeAngleType::rmat270, 340, 20, 80, 240);
    }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    // window has to stay declared above report: members are initialised in order, and this
    // initialiser uses it.
    TRMReport* report = new TRMReport(window.get());
    TRMCustomPage* page = nullptr;
};

TEST_F(BarcodeGolden, FourAnglesWithTheirDigits)
{
    PutFourAngles();
    EXPECT_TRUE(testsupport::MatchesGolden(Drawn(440, 340), QStringLiteral("zivurozuzidev/objects/barcode_angles")));
}

TEST_F(BarcodeGolden, FourAnglesOnAPrinterCanvas)
{
    PutFourAngles();
    EXPECT_TRUE(testsupport::MatchesGolden(DrawnOnPrinter(440, 340, 300),
                                           QStringLiteral("zivurozuzidev/objects/barcode_angles_300")));
}

TEST_F(BarcodeGolden, EanAndUpcDigitGroupsStandUnderTheirBarsAtEveryModule)
{
    int top = 10;
    // An EAN-13 symbol is 95 modules wide, so 120 gives one whole pixel per module and 330 gives
    // three. UPC-E has 51 modules; 120 * 51 / 95 = 64 and 330 * 51 / 95 = 177 keep the same module
    // size.
    for (const int width : {120, 330}) {
        Put(TBarcodeType::bcCodeEAN13, QStringLiteral("590123412345"), TRMAsBarCodeAngleType::rmatNone, 30, top,
            width, 70);
        Put(TBarcodeType::bcCodeUPC_A, QStringLiteral("03600029145"), TRMAsBarCodeAngleType::rmatNone, 30,
            top + 80, width, 70);
        Put(TBarcodeType::bcCodeUPC_E0, QStringLiteral("042510"), TRMAsBarCodeAngleType::rmatNone, 30 + width + 40,
            top, width * 51 / 95, 70);
        top += 170;
    }
    EXPECT_TRUE(
        testsupport::MatchesGolden(Drawn(700, 350), QStringLiteral("zivurozuzidev/objects/barcode_ean_upc_groups")));
}

} // namespace
