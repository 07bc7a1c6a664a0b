/*
 * Draws barcodes into images and judges the result by its pixels or by what a scanner reads back
 * from them. The object tests give a view its box, kind and text and take the picture from
 * GetExportGraphic, while the control tests set up a TpsBarcode and go through Painted. The
 * pictures then go to colour counts, to DarkBox for sizes and positions, or to the reader for
 * format and text. The record test draws nothing and compares streams instead. The tests share no
 * state, as each builds its own views and controls.
 */
#include "barcode_reader.h"
#include "pixel_counts.h"
#include "platform/barcodes/barcode_components.h"
#include "platform/barcodes/pdf417_symbol.h"
#include "platform/barcodes/qr_encoder.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/barcode/ps_barcode_view.h"

#include <gtest/gtest.h>

// The barcode object over the 55-symbology control: a sample of every kind,
// read back by a scanner where it reads that kind and otherwise seen as a
// symbol or as the message of a kind not made here; the square of a QR
// Code; its 43-field record.
namespace {

using namespace zivurozuzidev;
using pixelcounts::DarkPixels;
using pixelcounts::RedPixels;
namespace ps = platform::ps;

// The control's symbol painted upright on white into a w x h bitmap.
QImage Painted(const platform::TpsBarcode& control, int w, int h)
{
    // The bitmap is filled white first because the checks take each pixel under grey 128 as part
    // of the symbol. An exception from PaintBarCode goes through to the caller, which the QR Code
    // test relies on for text too long for its version.
    platform::TBitmap bitmap;
    bitmap.SetSize(w, h);
    bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
    bitmap.Canvas()->FillRect({0, 0, w, h});
    control.PaintBarCode(*bitmap.Canvas(), {0, 0, w, h});
    return bitmap.ToImage();
}

// The box of the dark pixels: left, top, right, bottom (exclusive).
std::array<int, 4> DarkBox(const QImage& image)
{
    // The box starts inside out, so the first dark pixel sets all four sides: one pixel at (5, 7)
    // gives {5, 7, 6, 8}. An image without dark pixels returns {width, height, 0, 0}, whose width
    // comes out negative, so callers that divide or compare must check for that. Pure red has a
    // grey of 87 and counts here, unlike in DarkPixels.
    std::array<int, 4> box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
    return box;
}

// Works in two passes, because the reader takes the pictures of all kinds in one call: the first
// loop draws them, the second judges them. Row, picture and reading belong together only by their
// index.
TEST(PsBarCodeObject, EveryKindDrawsItsSampleAndScannersReadTheKindsTheyKnow)
{
    // format: the scanner's name; "" a symbol no scanner here reads; "!" the
    // message of a kind not made here; "-" nothing at all.
    struct Case {
        platform::TpsBarcodeSymbology kind;
        // The text put in, which can differ from the text read: check digits are added and start
        // and stop letters dropped. For Code 39, KV-1001 has the values 20 + 31 + 36 + 1 + 0 + 0 +
        // 1 = 89, and 89 mod 43 = 3, so the scanner reads KV-10013.
        const char* sample;
        const char* format;
        const char* read;
    } const cases[] = {
        {ps::bcNone, "1234", "-", ""},
        {ps::bcEan8, "9638507", "EAN-8", "96385074"},
        {ps::bcEan13, "590123412345", "EAN-13", "5901234123457"},
        {ps::bcCodabar, "A40156B", "Codabar", "40156"},
        {ps::bcCode39Standard, "KV-1001", "Code39", "KV-10013"},
        {ps::bcCode39Full, "KV-1001", "Code39", "KV-10013"},
        {ps::bcCode93Standard, "12345", "Code93", "12345"},
        {ps::bcCode93Full, "12345", "Code93", "12345"},
        {ps::bcCode128, "Kv-1001", "Code128", "Kv-1001"},
        {ps::bcABCCodabar, "A123B", "Codabar", "123"},
        {ps::bc25Datalogic, "123456", "", ""},
        {ps::bc25Interleaved, "1234567", "ITF", "12345670"},
        {ps::bc25Matrix, "123456", "", ""},
        {ps::bc25Industrial, "123456", "", ""},
        {ps::bc25IATA, "123456", "", ""},
        {ps::bc25Invert, "123456", "!", ""},
        {ps::bcITF, "1234567890123", "ITF", "12345678901231"},
        {ps::bcISBN, "9781234567897", "EAN-13", "9781234567897"},
        {ps::bcISSN, "03178471", "!", ""},
        {ps::bcISMN, "9790345246805", "!", ""},
        {ps::bcUPCA, "03600029145", "UPC-A", "036000291452"},
        {ps::bcUPCE0, "425261", "UPC-E", "04252614"},
        {ps::bcUPCE1, "425261", "UPC-E", "14252611"},
        {ps::bcUPCShipping, "1234567890123", "ITF", "12345678901231"},
        {ps::bcSCC14, "1234567890123", "ITF", "12345678901231"},
        {ps::bcJAN8, "4901234", "EAN-8", "49012347"},
        {ps::bcJAN13, "490123456789", "EAN-13", "4901234567894"},
        {ps::bcMSIPlessey, "1234567", "", ""},
        {ps::bcPostNet, "12345", "", ""},
        {ps::bcPlanet, "12345678901", "", ""},
        {ps::bcRoyalMail, "LE28HS9Z", "", ""},
        {ps::bc4State, "1234", "!", ""},
        {ps::bcDutch4StatePostal, "1231FZ13XHS", "", ""},
        {ps::bcSwissPostal, "1234", "!", ""},
        {ps::bcSingapore4StatePostalCode, "LE28HS9Z", "", ""},
        {ps::bcPostBar, "1234", "!", ""},
        {ps::bcPostbarCPC4State, "1234", "!", ""},
        {ps::bcOPC, "1234", "!", ""},
        {ps::bcUccEan128, "(01)09501101530003", "Code128", "0109501101530003"},
        {ps::bc25Coop, "1234", "!", ""},
        {ps::bcCode11, "1-2", "", ""},
        {ps::bcPZN, "123456", "", ""},
        {ps::bcPDF417, "KELVORA PDF417", "PDF417", "KELVORA PDF417"},
        {ps::bcCodablockF, "CODABLOCK", "", ""},
        {ps::bcSSCC, "106141411234567897", "Code128", "00106141411234567897"},
        {ps::bcSISAC, "1234", "!", ""},
        {ps::bcCode16K, "CODE16K", "", ""},
        {ps::bcCodabarMonarch, "A123B", "Codabar", "123"},
        {ps::bcFim, "A", "", ""},
        {ps::bcTelepen, "TELEPEN", "", ""},
        {ps::bcIntelligentMail, "01234567094987654321", "", ""},
        {ps::bcAustraliaPost, "12345678", "", ""},
        {ps::bcDataMatrix, "KELVORA DM", "DataMatrix", "KELVORA DM"},
        {ps::bcQRCode, "KELVORA QR", "QRCode", "KELVORA QR"},
        {ps::bcAztec, "KELVORA AZ", "Aztec", "KELVORA AZ"},
    };
    // A kind added to the control without a row here stops the test at this line. With the order
    // check in the loop below, it proves that each kind is drawn once.
    ASSERT_EQ(std::size(cases), size_t(platform::PsBarcodeSymbologyCount));
    std::vector<QImage> pictures;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_EQ(int(c.kind), int(i)) << "one row per kind, in order";
        TRMpsBarCodeView view;
        // A QR Code squares its object as it draws: it starts square here.
        view.SetspBounds(0, 0, c.kind == ps::bcQRCode ? 240 : 420, 240);
        view.SetBarCodeType(c.kind);
        view.Memo()->SetText(QString::fromLatin1(c.sample));
        // Kinds that draw nothing still add their blank picture, or the later indexes would slip.
        pictures.push_back(view.GetExportGraphic(false));
    }
    const auto found = testsupport::ReadBarcodesOfImages(pictures);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QString format = QString::fromLatin1(c.format);
        SCOPED_TRACE(platform::TypeInfoTpsBarcodeSymbology().EnumName(c.kind).toStdString());
        // The two marks are tested before the empty string and the scanner names, since the last
        // branch would take them for a format to be read. Both counts are at least zero, so a sum
        // of zero means neither colour is there.
        if (format == u'-') {
            EXPECT_EQ(DarkPixels(pictures[i]) + RedPixels(pictures[i]), 0);
        } else if (format == u'!') {
            // The dark count has a limit rather than zero because red mixed with a little white
            // can still be dark: (255, 60, 60) has a grey of 127 and is not pure red.
            EXPECT_GT(RedPixels(pictures[i]), 20);
            EXPECT_LT(DarkPixels(pictures[i]), 50);
        } else if (format.isEmpty()) {
            // Without a scanner for the kind this shows only that a symbol was drawn and no
            // message, not that its bars are right.
            EXPECT_EQ(RedPixels(pictures[i]), 0);
            EXPECT_GT(DarkPixels(pictures[i]), 300);
        } else {
            // Must stop the test on a miss, as the lines below read the first entry.
            ASSERT_EQ(found[i].size(), 1u);
            EXPECT_EQ(found[i][0].format, format);
            EXPECT_EQ(found[i][0].text, QString::fromLatin1(c.read));
            // The scanner names GS1-128 and plain Code 128 alike, so only the symbology identifier
            // tells that the leading FNC1 was drawn.
            if (c.kind == ps::bcUccEan128 || c.kind == ps::bcSSCC) {
                EXPECT_EQ(found[i][0].identifier, QStringLiteral("]C1")) << "a GS1-128 symbol";
            }
        }
    }
}

// Paints through the control and encodes the same bytes directly, then compares the two module by
// module, so a setting lost between the control and the encoder shows as differing modules.
TEST(PsBarCodeControl, QRCodeIsThisEnginesEncoderAtTheFixedVersionLevelAndMask)
{
    platform::TpsBarcode control(nullptr);
    control.BarcodeSymbology = ps::bcQRCode;
    control.BarCode = QStringLiteral("KELVORA 二维码");
    // Margins would take modules from the 189 pixels and change the scale. Without them 189 / 37
    // gives 5 whole pixels, 185 in all, and the 4 left over are split 2 and 2.
    control.QuietZone()->Visible = false;
    // A reference into the control's own parameters: changes to it, also those after the loop,
    // apply at the next painting.
    platform::TpsQRCodeParams& q = *control.Params()->QRCode();
    q.Version = 5;
    q.EccLevel = platform::qrEccQ;
    for (int mask : {0, 3, 6}) {
        SCOPED_TRACE(mask);
        q.Mask = mask;
        // 37 modules of 5 pixels from (2, 2).
        const QImage image = Painted(control, 189, 189);
        auto encoder = std::make_unique<platform::TQREncoder>();
        // Kept in a local so that the pointer given to SetSource stays valid through Encode. The
        // length is in UTF-8 bytes, not characters: 8 + 3 x 3 = 17 for a text of 11.
        const QByteArray bytes = control.BarCode.toUtf8();
        encoder->SetSource(reinterpret_cast<const quint8*>(bytes.constData()), int(bytes.size()));
        encoder->SetVersion(5);
        encoder->SetEclevel(2);
        encoder->SetMasktype(mask);
        ASSERT_EQ(encoder->Encode(), 0);
        // Version 5 has 17 + 4 x 5 = 37 modules a side; the sampling below depends on it.
        ASSERT_EQ(encoder->Modules(), 37);
        int differing = 0;
        // Samples the middle pixel of each module: column 0 covers pixels 2 to 6 and is read at 4,
        // column 36 covers 182 to 186 and is read at 184. The image takes x first, the encoder the
        // row first.
        for (int row = 0; row < 37; ++row)
            for (int column = 0; column < 37; ++column)
                differing += (qGray(image.pixel(2 + column * 5 + 2, 2 + row * 5 + 2)) < 128) != encoder->IsDark(row, column);
        EXPECT_EQ(differing, 0);
        const auto found = testsupport::ReadBarcodes(image, QStringLiteral("QRCode"));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, control.BarCode);
    }
    // Too much for the fixed version: its message, nothing drawn.
    q.Version = 1;
    // Lower-case letters need byte mode, and version 1 at level H holds 7 such bytes, so 20 cannot
    // fit.
    q.EccLevel = platform::qrEccH;
    control.BarCode = QString(20, u'x');
    EXPECT_THROW(Painted(control, 100, 100), platform::EStBarCodeError);
    // Level H and the last mask, 6, stay set; at that level 20 bytes need at least version 3.
    q.Version = 0;
    EXPECT_EQ(testsupport::ReadBarcodes(Painted(control, 200, 200), QStringLiteral("QRCode")).at(0).text, control.BarCode)
        << "an automatic version grows to hold it";
}

TEST(PsBarCodeControl, PDF417AndDataMatrixAreTheSharedSymbolsAtTheirParameters)
{
    struct Case {
        platform::TpsBarcodeSymbology kind;
        // Both kinds' parameters are set for each row, and those of the other kind are left at 0.
        // Zero rows leave the PDF417 height to the control, so such a row has a height of 0 and
        // only its width is checked.
        int cols, rows, version;
        quint8 pdfKind;
        const char* format;
        // A PDF417 row has 17 modules a column plus 69: start 17, two row indicators of 17 and
        // stop 18. The truncated form keeps the start, the left indicator and a single closing
        // bar, 35 in all, so 3 columns make 51 + 35 = 86.
        int width, height; // the symbol's box in modules (PDF417 rows three high)
    } const cases[] = {
        {ps::bcPDF417, 4, 0, 0, platform::pkStandard, "PDF417", 17 * 4 + 69, 0},
        {ps::bcPDF417, 3, 10, 0, platform::pkStandard, "PDF417", 17 * 3 + 69, 30},
        {ps::bcPDF417, 3, 10, 0, platform::pkTruncated, "", 17 * 3 + 35, 30},
        {ps::bcDataMatrix, 0, 0, 4, platform::pkStandard, "DataMatrix", 16, 16},
        {ps::bcDataMatrix, 0, 0, 10, platform::pkStandard, "DataMatrix", 32, 32},
        {ps::bcDataMatrix, 0, 0, 28, platform::pkStandard, "DataMatrix", 36, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.cols) + "x" + std::to_string(c.rows) + " v"
                     + std::to_string(c.version) + " kind " + std::to_string(c.pdfKind));
        platform::TpsBarcode control(nullptr);
        control.BarcodeSymbology = c.kind;
        control.BarCode = QStringLiteral("KELVORA 417 DM");
        control.QuietZone()->Visible = false;
        control.Params()->PDF417()->Cols = c.cols;
        control.Params()->PDF417()->Rows = c.rows;
        control.Params()->PDF417()->Kind = c.pdfKind;
        control.Params()->DataMatrix()->Version = quint8(c.version);
        const QImage image = Painted(control, 720, 540);
        // The dark box equals the whole symbol because both kinds have dark modules on all four
        // edges: PDF417 begins and ends with a bar, and Data Matrix has its solid and its
        // alternating borders.
        const std::array<int, 4> box = DarkBox(image);
        const int w = box[2] - box[0], h = box[3] - box[1];
        ASSERT_GT(w, 0);
        EXPECT_EQ(w % c.width, 0) << w << " pixels across: whole pixels per module";
        if (c.height > 0) {
            // Compares the two module sizes by cross-multiplying, which avoids rounding: a 120 x
            // 30 module symbol drawn 720 x 180 gives 180 x 120 = 720 x 30.
            EXPECT_EQ(h * c.width, w * c.height) << "square modules";
        }
        // An empty format marks a symbol that is measured but not scanned.
        if (*c.format != 0) {
            const auto found = testsupport::ReadBarcodes(image, QString::fromLatin1(c.format));
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].text, control.BarCode);
        }
    }
}

TEST(PsBarCodeControl, QuietZoneMarginsAreModulesOfTheSymbol)
{
    // A version-1 QR Code, 21 modules, upright on 200 x 200.
    struct Case {
        bool visible;
        int left, top, right, bottom;
        // The module is the largest whole size at which symbol and margins fit both ways, and the
        // rest is halved, rounding down. In the last row 11 + 21 + 7 = 39 modules give 5 pixels,
        // 195 across, so x = 2 + 11 x 5 = 57; down, 105 leaves 95, so y = 47.
        int module, x, y;
    } const cases[] = {
        {false, 0, 0, 0, 0, 9, 5, 5},     // 189 pixels centred
        {true, 4, 4, 4, 4, 6, 37, 37},    // 29 modules of 6: 13 + 4 x 6
        {true, 10, 0, 0, 0, 6, 67, 37},   // 31 across: 7 + 10 x 6; 21 down centred
        {true, 11, 0, 7, 0, 5, 57, 47},   // the EAN margins: 39 across of 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top) + "," + std::to_string(c.right));
        platform::TpsBarcode control(nullptr);
        control.BarcodeSymbology = ps::bcQRCode;
        control.BarCode = QStringLiteral("Q");
        control.Params()->QRCode()->Version = 1;
        platform::TpsQuietZone& zone = *control.QuietZone();
        zone.Visible = c.visible;
        zone.Left = c.left, zone.Top = c.top, zone.Right = c.right, zone.Bottom = c.bottom;
        // The finder patterns fill three corners of a QR Code, so its dark box is the full 21
        // modules and leaves the white margins out.
        const std::array<int, 4> box = DarkBox(Painted(control, 200, 200));
        EXPECT_EQ(box, (std::array<int, 4>{c.x, c.y, c.x + 21 * c.module, c.y + 21 * c.module}));
    }

    // The marks stand in the margins beside the symbol, none without a style.
    platform::TpsBarcode control(nullptr);
    control.BarcodeSymbology = ps::bcEan13;
    control.BarCode = QStringLiteral("590123412345");
    // Digits beside or under the bars could widen the dark box and hide what the marks add.
    control.CaptionHumanVisible = false;
    const std::array<int, 4> plain = DarkBox(Painted(control, 400, 120));
    for (quint8 style : {platform::qzMarkLeft, platform::qzMarkRight, platform::qzMarkBoth}) {
        control.QuietZone()->Style = style;
        const std::array<int, 4> marked = DarkBox(Painted(control, 400, 120));
        // Comparing two truth values checks both directions: the left edge must move out for the
        // left and both styles, and must stay put for the right one. The next line does the same
        // for the right edge.
        EXPECT_EQ(marked[0] < plain[0], style != platform::qzMarkRight) << int(style);
        EXPECT_EQ(marked[2] > plain[2], style != platform::qzMarkLeft) << int(style);
    }
}

TEST(PsBarCodeObject, TurnedSymbolsFitTheObjectAndReadTheSame)
{
    struct Case {
        platform::TpsBarcodeSymbology kind;
        const char* format;
        int width, height;
    } const cases[] = {
        {ps::bcDataMatrix, "DataMatrix", 150, 150},
        {ps::bcPDF417, "PDF417", 160, 320},
        {ps::bcCode128, "Code128", 120, 360},
    };
    std::vector<QImage> pictures;
    for (const Case& c : cases)
        for (int angle : {90, 180, 270}) {
            TRMpsBarCodeView view;
            // The table holds the box for a quarter turn, and a half turn swaps its sides: Code
            // 128 stands in 120 x 360 at 90 and 270 degrees but lies in 360 x 120 at 180.
            view.SetspBounds(0, 0, angle == 180 ? c.height : c.width, angle == 180 ? c.width : c.height);
            view.SetBarCodeType(c.kind);
            view.SetAngle(angle);
            view.Memo()->SetText(QStringLiteral("KV-1001"));
            pictures.push_back(view.GetExportGraphic(false));
        }
    const auto found = testsupport::ReadBarcodesOfImages(pictures);
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(found[i].size(), 1u);
        // Three angles per row were pushed in order, so i / 3 is the row and i % 3 the angle:
        // picture 5 is PDF417 at 270 degrees. Another angle in the list above changes this
        // divisor.
        EXPECT_EQ(found[i][0].format, QString::fromLatin1(cases[i / 3].format));
        EXPECT_EQ(found[i][0].text, QStringLiteral("KV-1001"));
    }
}

TEST(PsBarCodeObject, DataTheKindRefusesPrintsItsMessageAndAQRCodeKeepsTheObjectSquare)
{
    TRMpsBarCodeView view;
    view.SetspBounds(0, 0, 300, 100);
    view.SetBarCodeType(ps::bcEan13);
    // EAN-13 encodes digits only, so letters must bring up the red message.
    view.Memo()->SetText(QStringLiteral("ABC"));
    EXPECT_GT(RedPixels(view.GetExportGraphic(false)), 20);

    view.SetspBounds(0, 0, 100, 60);
    view.SetBarCodeType(ps::bcQRCode);
    view.Memo()->SetText(QStringLiteral("square"));
    // Drawing changes the object itself: this first call turns the 100 x 60 box into 100 x 100,
    // and the second gives the picture that is scanned, drawn from the squared box.
    view.GetExportGraphic(false);
    const QImage image = view.GetExportGraphic(false);
    EXPECT_EQ(view.spWidth(), 100);
    EXPECT_EQ(view.spHeight(), 100);
    const auto found = testsupport::ReadBarcodes(image, QStringLiteral("QRCode"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, QStringLiteral("square"));
}

TEST(PsBarCodeObject, TheRecordKeepsEveryFieldAndReadsKindsPastTheTableAsDefaults)
{
    TRMpsBarCodeView view;
    view.SetBarCodeType(ps::bcPDF417);
    view.SetBarCodeColor(0x336699);
    view.SetAngle(90);
    view.SetSecureZoom(false);
    view.SetTransparent(false);
    platform::TpsParams& p = *view.BarCodeParams();
    p.ECI = 26;
    p.FileID = QStringLiteral("文件");
    p.Ratio = 30;
    p.SegmentCount = 3;
    p.SegmentIndex = 2;
    p.DataMatrix()->Encoding = platform::deC40;
    p.DataMatrix()->Version = 30;
    p.GS1()->FNC1InputType = platform::fitBrackets;
    p.GS1()->FNC1Type = platform::ftGS1;
    p.PDF417()->Mode = platform::pmNumeric;
    p.PDF417()->Rows = 12;
    p.PDF417()->Cols = 5;
    p.PDF417()->SecurityLevel = platform::psLevel4;
    p.PDF417()->TimeStamp = 46000.5; // a float holds it exactly
    p.PDF417()->Sender = QStringLiteral("sender");
    p.PDF417()->Addresse = QStringLiteral("addressee");
    p.PDF417()->FileSize = 1234;
    p.PDF417()->Kind = platform::pkTruncated;
    p.PDF417()->FileName = QStringLiteral("a.txt");
    p.PDF417()->Checksum = 77;
    p.PDF417()->UseMacro = true;
    p.QRCode()->EccLevel = platform::qrEccH;
    p.QRCode()->Mode = platform::qmByte;
    p.QRCode()->MicroQR = true;
    p.QRCode()->Version = 3;
    p.QRCode()->Mask = 2;
    p.QRCode()->FileName = QStringLiteral("q.bin");
    p.QRCode()->Checksum = 99;
    platform::TpsQuietZone& zone = *view.QuietZone();
    // Four different margins, so that two sides swapped in the record would show.
    zone.Left = 5;
    zone.Top = 6;
    zone.Right = 7;
    zone.Bottom = 8;
    zone.Style = platform::qzMarkBoth;
    zone.IndicatorSize = 4;
    zone.Visible = false;

    platform::TMemoryStream stream;
    view.SaveToStream(stream);
    // Saving leaves the position at the end, and loading reads from the current one.
    stream.SetPosition(0);
    TRMpsBarCodeView back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.BarCodeType(), ps::bcPDF417);
    EXPECT_EQ(back.Angle(), 90);
    EXPECT_FALSE(back.SecureZoom());
    EXPECT_TRUE(back.AutoSize());
    EXPECT_FALSE(back.Transparent());
    const platform::TpsQuietZone& z = *back.QuietZone();
    EXPECT_EQ(std::vector<int>({z.Left, z.Top, z.Right, z.Bottom, z.IndicatorSize, z.Style, z.Visible}),
              std::vector<int>({5, 6, 7, 8, 4, platform::qzMarkBoth, 0}));
    EXPECT_EQ(back.BarCodeParams()->PDF417()->TimeStamp, 46000.5);
    EXPECT_EQ(back.BarCodeParams()->FileID, QStringLiteral("文件"));
    EXPECT_EQ(back.BarCodeParams()->QRCode()->Mask, 2);
    // Saving the loaded view again compares the whole record at once, including the many fields
    // without a check of their own above.
    platform::TMemoryStream again;
    back.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), stream.Bytes()) << "every field read back as written";

    // A kind byte past the table reads as Code 128, with a line for it.
    TRMpsBarCodeView plain;
    platform::TMemoryStream plainStream;
    plain.SaveToStream(plainStream);
    // Saving only the base class part of an equally fresh view gives its length, and with it the
    // place in the full record where the barcode's own fields begin.
    const TRMpsBarCodeView probe;
    platform::TMemoryStream common;
    const_cast<TRMpsBarCodeView&>(probe).TRMReportView::SaveToStream(common);
    QByteArray patched = plainStream.Bytes();
    // The kind is the third byte of the barcode's own fields. The table ends at 54, so 60 names no
    // kind.
    patched[common.Bytes().size() + 2] = char(60);
    std::unique_ptr<platform::TComponent> owner = std::make_unique<platform::TComponent>(nullptr);
    // The owner frees the report. It is declared before the view that points to the report, so the
    // view is destroyed first.
    auto* report = new TRMReport(owner.get());
    platform::TMemoryStream bad(patched);
    TRMpsBarCodeView read;
    // Set before loading, as the line about the unknown kind goes into the parent report's list.
    read.SetParentReport(report);
    read.LoadFromStream(bad);
    EXPECT_EQ(read.BarCodeType(), ps::bcCode128);
    // Exactly one line also shows that the fields after the changed byte were read without
    // complaint.
    EXPECT_EQ(report->LoadErrors().size(), 1) << report->LoadErrors().join('\n').toStdString();
}

} // namespace
