/*
 * Tests the barcode object by itself and inside a built report. The BarcodeObject fixture puts
 * views on a page and checks their saved record, the pixels they draw, the text a barcode reader
 * finds in those pixels, and the picture given to exports. The BarcodeReport fixture feeds four
 * codes through a user dataset into a data band, builds the report and examines the pictures that
 * BarcodePictures takes from the prepared pages. Drawing comes before size checks, because a
 * barcode adjusts its box to the symbol when it is drawn.
 */
#include "barcode_reader.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/objects/barcode/barcode_view.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/preview/exports/html_export.h"

#include "test_support.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The barcode object: its record, what it draws for good, refused and
// missing codes in each of its angles, and its place in the palette.
namespace {

using namespace zivurozuzidev;

class BarcodeObject : public ::testing::Test {
protected:
    BarcodeObject()
    {
        RMObjectsStartup();
        page = report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
    }
    ~BarcodeObject() override { RMObjectsShutdown(); }

    // The objects share the position 20, 20 and may overlap on the page. That does no harm to the
    // pictures, since Drawn renders just the view it is given.
    TRMAsBarCodeView* Put(const QString& code, int width, int height)
    {
        auto* view = static_cast<TRMAsBarCodeView*>(page->AddObject(std::make_unique<TRMAsBarCodeView>()));
        view->SetName(QStringLiteral("Bar%1").arg(page->Count()));
        view->Memo()->SetText(code);
        view->SetspBounds(20, 20, width, height);
        return view;
    }

    // Has a side effect on the view: Draw fits its width or height to whole modules, so sizes read
    // after this call can differ from those set.
    static QImage Drawn(TRMAsBarCodeView* view)
    {
        platform::TBitmap bitmap;
        bitmap.SetSize(420, 420);
        bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
        bitmap.Canvas()->FillRect({0, 0, 420, 420});
        view->Draw(bitmap.Canvas());
        return bitmap.ToImage();
    }

    static int Count(const QImage& image, QRgb color)
    {
        int n = 0;
        // qRgb sets the alpha byte, and the bitmap's pixels may carry another one, so both sides
        // are masked down to red, green and blue before the comparison.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF) ? 1 : 0;
        return n;
    }

    QByteArray Saved()
    {
        platform::TMemoryStream stream;
        report->SaveToStream(stream);
        return stream.Bytes();
    }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMCustomPage* page = nullptr;
};

TEST_F(BarcodeObject, ANewObjectAndItsPaletteEntry)
{
    TRMAsBarCodeView view;
    EXPECT_EQ(view.Typ, 100);
    EXPECT_EQ(view.BaseName, QStringLiteral("Bar"));
    // The text comes back with a line end although it is a single line, because the memo closes
    // its lines with one.
    EXPECT_EQ(view.Memo()->Text(), QStringLiteral("12345678\r\n"));
    EXPECT_EQ(view.BarInfo()->BarType(), TBarcodeType::bcCodeEAN13);
    EXPECT_TRUE(view.BarInfo()->Checksum());
    EXPECT_EQ(view.BarInfo()->BarcodeHeight(), 50);
    EXPECT_EQ(view.BarInfo()->TextFont()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(view.GetDisplayCaption(), QStringLiteral("[BarCode]"));
    // The class is found by name thanks to RMObjectsStartup in the fixture's constructor.
    EXPECT_NE(RMFindAddInClass(QStringLiteral("TRMAsBarCodeView")), nullptr);
}

TEST_F(BarcodeObject, RecordsSaveAndLoadByteForByte)
{
    TRMAsBarCodeView* view = Put(QStringLiteral("CODE-128"), 300, 80);
    TRMAsBarCodeInfo* info = view->BarInfo();
    // Bar type, checksum and font name are moved away from the values a new object starts with, so
    // a field left out of the record would come back as its default and be noticed.
    info->SetBarType(TBarcodeType::bcCode128B);
    info->SetAngle(TRMAsBarCodeAngleType::rmat90);
    info->SetZoom(3);
    info->SetRatio(2.5);
    info->SetChecksum(false);
    info->SetCheckSumMethod(TCheckSumMethod::csmNone);
    info->SetShowText(false);
    info->SetColorBar(platform::clNavy);
    // A name outside Latin-1 also checks that the record keeps text beyond one-byte characters.
    info->TextFont()->SetName(QStringLiteral("黑体"));
    info->TextFont()->SetSize(12);
    const QByteArray first = Saved();

    TRMReport loaded(window.get());
    platform::TMemoryStream in(first);
    ASSERT_TRUE(loaded.LoadFromStream(in));
    EXPECT_TRUE(loaded.LoadErrors().isEmpty()) << loaded.LoadErrors().join('\n').toStdString();
    auto* back = dynamic_cast<TRMAsBarCodeView*>(loaded.FindObject(view->Name()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BarInfo()->BarType(), TBarcodeType::bcCode128B);
    EXPECT_EQ(back->BarInfo()->Angle(), TRMAsBarCodeAngleType::rmat90);
    // The angle exists twice, as the enum value of the info and in degrees in the barcode it
    // holds. Loading has to set both, or the object would report one angle and draw another.
    EXPECT_EQ(back->BarInfo()->Barcode().Angle(), 90);
    EXPECT_EQ(back->BarInfo()->Zoom(), 3);
    EXPECT_EQ(back->BarInfo()->Ratio(), 2.5);
    EXPECT_FALSE(back->BarInfo()->ShowText());
    EXPECT_EQ(back->BarInfo()->ColorBar(), platform::clNavy);
    EXPECT_EQ(back->BarInfo()->TextFont()->Name(), QStringLiteral("黑体"));
    platform::TMemoryStream again;
    loaded.SaveToStream(again);
    // Comparing the whole second save also covers fields without a check of their own above, such
    // as the font size and the checksum method.
    EXPECT_EQ(again.Bytes(), first);
}

TEST_F(BarcodeObject, OlderAndDamagedRecordsReadTheirDefaults)
{
    TRMAsBarCodeView* view = Put(QStringLiteral("1"), 100, 40);
    view->BarInfo()->TextFont()->SetName(QStringLiteral("黑体"));
    platform::TMemoryStream record;
    view->SaveToStream(record);
    platform::TMemoryStream font;
    // The font closes the record. Writing it once more to a separate stream gives its length,
    // which tells how much to cut off the end.
    RMWriteFont(font, *view->BarInfo()->TextFont());
    // Version 0 has no font; the bar type and angle bytes are out of range.
    QByteArray bytes = record.Bytes().chopped(int(font.Size()));
    // With the font gone, the barcode's own fields are the last 19 bytes. The version stands at
    // offset 0 of them, the bar type at 11 and the angle at 14; a change to the record's layout
    // has to be followed here.
    const int own = int(bytes.size()) - 19;
    bytes[own] = 0;
    bytes[own + 11] = char(40);
    bytes[own + 14] = char(7);

    TRMAsBarCodeView* read = Put(QStringLiteral("x"), 10, 10);
    platform::TMemoryStream in(bytes);
    read->LoadFromStream(in);
    // The whole stream is used up and no more: a version 0 record must not send the reader looking
    // for a font behind its last byte.
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_EQ(read->BarInfo()->TextFont()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(read->BarInfo()->BarType(), TBarcodeType::bcCodeEAN13);
    EXPECT_EQ(read->BarInfo()->Angle(), TRMAsBarCodeAngleType::rmatNone);
    // One entry for the bar type and one for the angle; the old version by itself is not an error.
    EXPECT_EQ(report->LoadErrors().size(), 2) << report->LoadErrors().join('\n').toStdString();
}

TEST_F(BarcodeObject, TheSymbolReadsBackInEveryAngleAndTheObjectSnapsToIt)
{
    const TRMAsBarCodeAngleType angles[] = {TRMAsBarCodeAngleType::rmatNone, TRMAsBarCodeAngleType::rmat90,
                                            TRMAsBarCodeAngleType::rmat180, TRMAsBarCodeAngleType::rmat270};
    std::vector<QImage> images;
    for (const TRMAsBarCodeAngleType angle : angles) {
        // True when the bars follow one another along the width. The long side of the box, 300,
        // and the side that is checked below both depend on it.
        const bool along = angle == TRMAsBarCodeAngleType::rmatNone || angle == TRMAsBarCodeAngleType::rmat180;
        // The spaces around the code have to be dropped, and the check digit is added to the
        // twelve digits: 17 from the odd places plus three times 22 from the even ones is 83, and
        // 7 more makes 90, hence the final 7.
        TRMAsBarCodeView* view = Put(QStringLiteral(" 590123412345 "), along ? 300 : 120, along ? 120 : 300);
        view->BarInfo()->SetAngle(angle);
        images.push_back(Drawn(view));
        // Three modules of 95 and the gaps on both sides.
        EXPECT_EQ(along ? view->spWidth() : view->spHeight(), 285 + 4);
        EXPECT_EQ(view->BarInfo()->Text(), QStringLiteral("5901234123457"));
    }
    // The page around the object is the quiet zone: with a frame of its own
    // added the reader stops on an assertion of its own.
    for (size_t i = 0; i < images.size(); ++i) {
        const auto found = testsupport::ReadBarcodes(images[i], QStringLiteral("EAN-13"), 0);
        ASSERT_EQ(found.size(), 1u) << "angle " << i * 90;
        EXPECT_EQ(found[0].text, QStringLiteral("5901234123457"));
    }
}

// Counts ink by brightness and not by exact colour, so the darker part of smoothed digit edges is
// included. Two pictures of the same drawing give the same number whatever white surrounds it.
int Dark(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

// The digits that EAN and UPC symbols print before and after their guard
// bars lie outside the object's box; the picture of the object, which the
// picture-based exports take, holds them all the same: as much ink as the
// object leaves on a page, and wider than the box by what lies outside.
TEST_F(BarcodeObject, ThePictureOfABarcodeHoldsTheDigitsOutsideItsBox)
{
    using T = TBarcodeType;
    using A = TRMAsBarCodeAngleType;
    const struct {
        const char* what;
        T type;
        const char* code;
        A angle;
        // True when digits are printed beyond the box, so that the picture has to be larger than
        // the object.
        bool outside;
    } cases[] = {
        {"EAN-13: its first digit before the bars", T::bcCodeEAN13, "590123412345", A::rmatNone, true},
        {"EAN-13 turned by 90 degrees", T::bcCodeEAN13, "590123412345", A::rmat90, true},
        {"EAN-13 upside down", T::bcCodeEAN13, "590123412345", A::rmat180, true},
        {"EAN-13 turned by 270 degrees", T::bcCodeEAN13, "590123412345", A::rmat270, true},
        {"EAN-13 starting with 0 prints no first digit", T::bcCodeEAN13, "001234567890", A::rmatNone, false},
        {"UPC-A: a digit on either side", T::bcCodeUPC_A, "03600029145", A::rmatNone, true},
        {"UPC-E: its check digit after the bars", T::bcCodeUPC_E0, "1234560", A::rmatNone, true},
        {"Code 128 prints inside its box", T::bcCode128B, "KELVORA", A::rmatNone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool along = c.angle == A::rmatNone || c.angle == A::rmat180;
        TRMAsBarCodeView* view = Put(QString::fromLatin1(c.code), along ? 300 : 120, along ? 120 : 300);
        // Put places the object at 20, 20; it is moved to 60, 60 to leave room for the outer
        // digits on all sides. If they were cut off at the edge of the bitmap, the ink on the page
        // would fall short of the ink in the picture.
        view->SetspBounds(60, 60, along ? 300 : 120, along ? 120 : 300);
        view->BarInfo()->SetBarType(c.type);
        view->BarInfo()->SetAngle(c.angle);
        const int onPage = Dark(Drawn(view));
        const QImage picture = view->GetExportGraphic(false);
        EXPECT_EQ(Dark(picture), onPage);
        // Taken after drawing, when the size has been fitted to the symbol. A picture without
        // outer digits is one pixel larger than the object's width and height.
        const QSize box(view->spWidth() + 1, view->spHeight() + 1);
        EXPECT_EQ(picture.size() != box, c.outside) << picture.width() << "x" << picture.height();
        // Removes the view just tested, which is the last one on the page, so the cases do not
        // pile up. The view pointer must not be used after this.
        page->Delete(page->Count() - 1);
    }
}

// An EAN-13 object exported to HTML: its picture holds the leading 5 and
// stands that far left of the object's place, and it scans as the number.
TEST_F(BarcodeObject, AnHtmlExportShowsTheFirstDigitOfAnEan13)
{
    TRMAsBarCodeView* view = Put(QStringLiteral("590123412345"), 300, 120);
    view->SetspBounds(100, 100, 300, 120);
    const QImage whole = view->GetExportGraphic(false);
    // The width of the strip that the picture adds to the box; for an upright EAN-13 it lies on
    // the left and holds the first digit.
    const int outside = whole.width() - (view->spWidth() + 1);
    ASSERT_GT(outside, 0);
    // The prepared page is written by hand here instead of being built by PrepareReport, so the
    // object's place on it is known exactly.
    TRMEndPage* prepared = report->EndPages()->Add(static_cast<TRMReportPage*>(page));
    view->SetMemo1(view->Memo());
    // Printing mode applies just while the object is written to the page and is set back
    // afterwards, since the view is still used below.
    view->StreamMode = TRMStreamMode::rmsmPrinting;
    // The order is fixed by the page stream: the type byte, then the class name, then the object's
    // own record. A reader needs the first two to know which object to create for the third.
    RMWriteByte(prepared->EndPageStream(), view->Typ);
    RMWriteString(prepared->EndPageStream(), view->ClassName());
    view->SaveToStream(prepared->EndPageStream());
    view->StreamMode = TRMStreamMode::rmsmDesigning;

    QTemporaryDir dir;
    TRMHTMExport html(nullptr);
    html.SetShowDialog(false);
    // BMP keeps the pixels unchanged, which the exact comparison of ink below depends on; a lossy
    // format would shift the count.
    html.SetExportImageFormat(TRMEFImageFormat::ifBMP);
    report->ExportTo(&html, dir.filePath(QStringLiteral("rep.htm")));
    const QImage exported(dir.filePath(QStringLiteral("rep_I0001.bmp")));
    ASSERT_FALSE(exported.isNull());
    EXPECT_EQ(exported.size(), whole.size());
    EXPECT_EQ(Dark(exported), Dark(whole));
    // Looks at the left strip alone, so ink from the bars cannot stand in for a missing digit.
    EXPECT_GT(Dark(exported.copy(0, 0, outside, exported.height())), 10) << "the leading 5";
    const QString text = QString::fromUtf8(testsupport::ReadFileBytes(dir.filePath(QStringLiteral("rep.htm"))));
    // Picks the left and width values in the tag directly before this picture. The part [^>]*
    // cannot run past the end of that tag, so the numbers of another element are not taken by
    // mistake.
    const QRegularExpressionMatch place =
        QRegularExpression(QStringLiteral("left: (\\d+)px; width: (\\d+)px;[^>]*><IMG SRC=\"rep_I0001")).match(text);
    ASSERT_TRUE(place.hasMatch()) << text.toStdString();
    // The picture starts left of the object by the strip's width and is wider by the same amount,
    // so the bars stay where the object stands. With a strip of 20 pixels, an object at 100 would
    // be placed at the margin plus 80.
    EXPECT_EQ(place.captured(1).toInt(), prepared->spMargin(0) + 100 - outside);
    EXPECT_EQ(place.captured(2).toInt(), view->spWidth() + outside);
    const auto found = testsupport::ReadBarcodes(exported, QStringLiteral("EAN-13"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, QStringLiteral("5901234123457"));
}

TEST_F(BarcodeObject, ARefusedCodeShowsItsMessageAndAnExpressionAnEmptyBox)
{
    // A letter cannot be encoded in EAN-13, the type of a new object.
    const QImage refused = Drawn(Put(QStringLiteral("12A"), 300, 120));
    EXPECT_GT(Count(refused, qRgb(255, 0, 0)), 20) << "the message in red";
    EXPECT_TRUE(testsupport::ReadBarcodes(refused, QStringLiteral("EAN-13")).empty())
        << "never the bars of another number";

    const QImage expression = Drawn(Put(QStringLiteral("[A.\"code\"]"), 300, 120));
    // The bitmap is new for each call, so the refused object above leaves no trace here, and all
    // 176400 pixels have to be white.
    EXPECT_EQ(Count(expression, qRgb(255, 255, 255)), 420 * 420) << "no bars and no message";
}

} // namespace

namespace {

using namespace zivurozuzidev;

// A report whose data band prints one barcode per row of a user dataset.
class BarcodeReport : public ::testing::Test {
protected:
    BarcodeReport()
    {
        RMObjectsStartup();
        report->SetShowProgress(false);
        auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
        band->SetName(QStringLiteral("Data"));
        band->SetspBounds(0, 40, 600, 100);
        band->SetDataSetName(QStringLiteral("Rows"));
        auto* bar = static_cast<TRMAsBarCodeView*>(page->AddObject(std::make_unique<TRMAsBarCodeView>()));
        bar->SetName(QStringLiteral("Bar1"));
        bar->SetspBounds(40, 50, 320, 80);
        bar->Memo()->SetText(QStringLiteral("[Rows.\"code\"]"));
        bar->BarInfo()->SetBarType(TBarcodeType::bcCode128B);

        auto* rows = new TRMUserDataset(window.get());
        rows->SetName(QStringLiteral("Rows"));
        rows->SetAliasName(QStringLiteral("Rows"));
        rows->FieldList().Add(QStringLiteral("code"));
        // Records count from 0, so with four codes the end is reached at record 4. The handlers
        // read codes through this at the time of the call, not when they are set.
        rows->OnCheckEOF = [this](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= int(codes.size()); };
        rows->OnGetFieldValue = [this](TRMDataset& sender, const QString&, platform::Variant& value) {
            // QStringList::value returns an empty string for an index out of range, so a request
            // past the last row does not stop the test.
            value = platform::Variant(codes.value(sender.RecordNo()));
        };
        // Value and display text are asked for separately; both give the same code, so the result
        // does not depend on which one an expression uses.
        rows->OnGetFieldDisplayText = [this](TRMDataset& sender, const QString&, QString& text) {
            text = codes.value(sender.RecordNo());
        };
    }
    ~BarcodeReport() override { RMObjectsShutdown(); }

    // The third code has characters that Code 128 cannot hold and stands for a refused row; the
    // test below knows it by its index 2. The list is declared above window so that it outlives
    // the dataset whose handlers read it.
    QStringList codes = {QStringLiteral("A-1"), QStringLiteral("B-22"), QStringLiteral("条码"),
                         QStringLiteral("C-333")};
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
};

// The pictures of every barcode of the report's prepared pages, as the
// preview shows them.
std::vector<QImage> BarcodePictures(TRMReport& report)
{
    report.SetDocMode(TRMDocMode::rmdmPreviewing);
    std::vector<QImage> pictures;
    for (int p = 0; p < report.EndPages()->Count(); ++p) {
        TRMEndPage* page = report.EndPages()->Pages(p);
        // Turns the page's stored records into live objects. The pictures are taken before
        // RemoveCachePage below, as the views belong to the page and are not used after it.
        page->StreamToObjects(&report, true);
        for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
            if (auto* bar = dynamic_cast<TRMAsBarCodeView*>(page->Page()->Objects(i)))
                pictures.push_back(bar->GetExportGraphic(false));
        page->RemoveCachePage();
    }
    return pictures;
}

TEST_F(BarcodeReport, EachBuiltSymbolReadsAsItsRowAndARefusedRowShowsItsMessage)
{
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    const std::vector<QImage> pictures = BarcodePictures(*report);
    // The refused row counts too: it gives a picture with a message. Pages and objects are visited
    // in order, so picture i belongs to row i.
    ASSERT_EQ(pictures.size(), size_t(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(codes[i].toStdString());
        // An exported picture has no page around it, so it is copied into the middle of a white
        // one with 40 pixels on each side as the quiet zone. The reader is then told to add no
        // frame of its own.
        QImage framed(pictures[size_t(i)].width() + 80, pictures[size_t(i)].height() + 80, QImage::Format_RGB32);
        framed.fill(Qt::white);
        for (int y = 0; y < pictures[size_t(i)].height(); ++y)
            for (int x = 0; x < pictures[size_t(i)].width(); ++x)
                framed.setPixel(x + 40, y + 40, pictures[size_t(i)].pixel(x, y));
        const auto found = testsupport::ReadBarcodes(framed, QStringLiteral("Code128"), 0);
        // A refused row must not yield any readable symbol, since a wrong code would be worse than
        // none; it is recognised by its pure red message.
        if (i == 2) {
            EXPECT_TRUE(found.empty()) << "the refused row prints no bars";
            int red = 0;
            for (int y = 0; y < framed.height(); ++y)
                for (int x = 0; x < framed.width(); ++x)
                    red += (framed.pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
            EXPECT_GT(red, 20) << "but its message in red";
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, codes[i]);
    }
}

TEST_F(BarcodeReport, APreparedReportFileRedrawsTheSamePixels)
{
    ASSERT_TRUE(report->PrepareReport());
    const std::vector<QImage> built = BarcodePictures(*report);
    platform::TMemoryStream file;
    report->EndPages()->SaveToStream(&file);
    // Writing leaves the stream at its end, and loading reads from the current position.
    file.SetPosition(0);
    // This report gets no template and is not built, so its pictures can come just from the pages
    // in the stream.
    TRMReport loaded(window.get());
    loaded.EndPages()->LoadFromStream(&file);
    EXPECT_TRUE(loaded.LoadErrors().isEmpty()) << loaded.LoadErrors().join('\n').toStdString();
    const std::vector<QImage> again = BarcodePictures(loaded);
    // Stops the test on a lost or added barcode, because the loop below uses one index for both
    // lists.
    ASSERT_EQ(again.size(), built.size());
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_TRUE(again[i] == built[i]) << "barcode " << i;
}

} // namespace
