#include "barcode_reader.h"
#include "pixel_counts.h"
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



TEST(PsBarCodeObject, EveryKindDrawsItsSampleAndScannersReadTheKindsTheyKnow)
{
    // format: the scanner's name; "" a symbol no scanner here reads; "!" the
    // message of a kind not made here; "-" nothing at all.
    struct Case {
        platform::TpsBarcodeSymbology kind;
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
        pictures.push_back(view.GetExportGraphic(false));
    }
    const auto found = testsupport::ReadBarcodesOfImages(pictures);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QString format = QString::fromLatin1(c.format);
        SCOPED_TRACE(platform::TypeInfoTpsBarcodeSymbology().EnumName(c.kind).toStdString());
        if (format == u'-') {
            EXPECT_EQ(DarkPixels(pictures[i]) + RedPixels(pictures[i]), 0);
        } else if (format == u'!') {
            EXPECT_GT(RedPixels(pictures[i]), 20);
            EXPECT_LT(DarkPixels(pictures[i]), 50);
        } else if (format.isEmpty()) {
            EXPECT_EQ(RedPixels(pictures[i]), 0);
            EXPECT_GT(DarkPixels(pictures[i]), 300);
        } else {
            ASSERT_EQ(found[i].size(), 1u);
            EXPECT_EQ(found[i][0].format, format);
            EXPECT_EQ(found[i][0].text, QString::fromLatin1(c.read));
            if (c.kind == ps::bcUccEan128 || c.kind == ps::bcSSCC) {
                EXPECT_EQ(found[i][0].identifier, QStringLiteral("]C1")) << "a GS1-128 symbol";
            }
        }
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
        EXPECT_EQ(found[i][0].format, QString::fromLatin1(cases[i / 3].format));
        EXPECT_EQ(found[i][0].text, QStringLiteral("KV-1001"));
    }
}

TEST(PsBarCodeObject, DataTheKindRefusesPrintsItsMessageAndAQRCodeKeepsTheObjectSquare)
{
    TRMpsBarCodeView view;
    view.SetspBounds(0, 0, 300, 100);
    view.SetBarCodeType(ps::bcEan13);
    view.Memo()->SetText(QStringLiteral("ABC"));
    EXPECT_GT(RedPixels(view.GetExportGraphic(false)), 20);

    view.SetspBounds(0, 0, 100, 60);
    view.SetBarCodeType(ps::bcQRCode);
    view.Memo()->SetText(QStringLiteral("square"));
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
    zone.Left = 5;
    zone.Top = 6;
    zone.Right = 7;
    zone.Bottom = 8;
    zone.Style = platform::qzMarkBoth;
    zone.IndicatorSize = 4;
    zone.Visible = false;

    platform::TMemoryStream stream;
    view.SaveToStream(stream);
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
    platform::TMemoryStream again;
    back.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), stream.Bytes()) << "every field read back as written";

    // A kind byte past the table reads as Code 128, with a line for it.
    TRMpsBarCodeView plain;
    platform::TMemoryStream plainStream;
    plain.SaveToStream(plainStream);
    const TRMpsBarCodeView probe;
    platform::TMemoryStream common;
    const_cast<TRMpsBarCodeView&>(probe).TRMReportView::SaveToStream(common);
    QByteArray patched = plainStream.Bytes();
    patched[common.Bytes().size() + 2] = char(60);
    std::unique_ptr<platform::TComponent> owner = std::make_unique<platform::TComponent>(nullptr);
    auto* report = new TRMReport(owner.get());
    platform::TMemoryStream bad(patched);
    TRMpsBarCodeView read;
    read.SetParentReport(report);
    read.LoadFromStream(bad);
    EXPECT_EQ(read.BarCodeType(), ps::bcCode128);
    EXPECT_EQ(report->LoadErrors().size(), 1) << report->LoadErrors().join('\n').toStdString();
}

} // namespace
