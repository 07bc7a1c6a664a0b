/*
 * Checks a barcode encoder at three depths: what a scanner reads from painted images, the element
 * pattern it produces, and the calls it makes when drawing at a small scale. Most tests are tables
 * whose rows set type, text and options on a fresh encoder and then trigger encoding. Encoding is
 * more than a query, since it may pad the text, add a check digit or clamp the ratio, so values
 * are read back after it. Bad data is expected to surface as an exception during encoding and not
 * in the setters.
 */
#include "barcode_reader.h"
#include "expect_raises.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/objects/barcode/as_barcode.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The encoder: symbols painted in every rotation and read back by a real
// scanner, the patterns of the symbologies no scanner here reads, the texts
// encoding leaves behind, notifications, sizes and the data it refuses.
namespace {

using namespace zivurozuzidev;
using testsupport::ExpectRaises;
using T = TBarcodeType;

// The symbol painted at three units per module, 60 units tall, on a white
// image with room around it.
QImage Render(TAsBarcode& barcode)
{
    // Module and height must be set before the image is made, because the canvas size is worked
    // out from them.
    barcode.SetModul(3);
    barcode.SetHeight(60);
    QImage image(barcode.CanvasWidth() + 1, barcode.CanvasHeight() + 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    barcode.DrawBarcode(canvas);
    // Detaches the canvas from the local image before the image is returned.
    canvas.ReleaseDevice();
    return image;
}

// One symbol to print and scan. The scanner's text and the encoder's own text after encoding are
// kept apart as they can differ: Code 39 with a checksum reads AB12O while the text stays AB12,
// and UPC-E reads with a leading 0. Padding shows in both, so 123 becomes 0000000001236 as EAN-13:
// nine zeros in front and the check digit 6 from 3*3 + 2 + 1*3 = 14.
struct Scanned {
    T type;
    const char* text;
    bool checksum;
    double ratio;
    const char* format;
    const char* decoded;
    const char* rewritten;
};

// Rows marked "mended" encode what the data asked where the encoder used to
// drop or take digits.
const Scanned kScanned[] = {
    {T::bcCode_2_5_interleaved, "12345", false, 2, "ITF", "012345", "012345"}, // mended: no digit lost
    {T::bcCode_2_5_interleaved, "123456", false, 3, "ITF", "123456", "123456"},
    {T::bcCode39, "CODE-39", false, 2, "Code39", "CODE-39", "CODE-39"},
    {T::bcCode39, "AB12", true, 3, "Code39", "AB12O", "AB12"},
    {T::bcCode39Extended, "Abc+1", false, 2.5, "Code39", "A+B+C/K1", "Abc+1"},
    {T::bcCode128A, "CODE A", false, 2, "Code128", "CODE A", "CODE A"},
    {T::bcCode128B, "Mixed 12", false, 3, "Code128", "Mixed 12", "Mixed 12"}, // mended: any ratio reads
    {T::bcCode128C, "12345", false, 2, "Code128", "012345", "012345"},
    {T::bcCodeEAN128C, "0112345678901231", false, 2.5, "Code128", "0112345678901231", "0112345678901231"},
    {T::bcCodeEAN128B, "12345", true, 2, "Code128", "123457", "123457"},
    {T::bcCode93, "CODE 93", false, 2, "Code93", "CODE 93", "CODE 93"},
    {T::bcCode93Extended, "low/er", false, 3, "Code93", "low/er", "low/er"},
    {T::bcCodeCodabar, "1234-5678", false, 2, "Codabar", "1234-5678", "1234-5678"},
    {T::bcCodeEAN8, "1234567", true, 2, "EAN-8", "12345670", "12345670"},
    {T::bcCodeEAN8, "96385074", false, 3, "EAN-8", "96385074", "96385074"},
    {T::bcCodeEAN13, "590123412345", true, 2, "EAN-13", "5901234123457", "5901234123457"},
    {T::bcCodeEAN13, "123", true, 3, "EAN-13", "0000000001236", "0000000001236"},
    {T::bcCodeUPC_A, "12345", true, 2, "UPC-A", "000000012348", "000000012348"},
    {T::bcCodeUPC_E0, "1234560", true, 2, "UPC-E", "01234565", "1234565"},
    {T::bcCodeUPC_E0, "6543217", false, 3, "UPC-E", "06543217", "6543217"},
};

class AsBarcodeScan : public ::testing::TestWithParam<Scanned> {};

// Each rotation gets a new encoder, so text rewritten for one angle cannot feed the next. The
// images are gathered first and then read in a single call.
TEST_P(AsBarcodeScan, ReadsBackInEveryRotation)
{
    const Scanned& row = GetParam();
    std::vector<QImage> images;
    std::vector<QByteArray> texts;
    for (const int angle : {0, 90, 180, 270}) {
        TAsBarcode barcode;
        barcode.SetTyp(row.type);
        barcode.SetText(row.text);
        barcode.SetChecksum(row.checksum);
        barcode.SetRatio(row.ratio);
        barcode.SetAngle(angle);
        images.push_back(Render(barcode));
        // Read after Render, because drawing encodes the text and leaves the padded or completed
        // form behind.
        texts.push_back(barcode.Text());
    }
    const auto found = testsupport::ReadBarcodesOfImages(images, QString::fromLatin1(row.format));
    // Stops here when the counts differ, since the loop uses one index for both lists.
    ASSERT_EQ(found.size(), images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The index times 90 is the angle, so a failure names the rotation.
        SCOPED_TRACE(i * 90);
        ASSERT_EQ(found[i].size(), 1u) << row.text;
        EXPECT_EQ(found[i][0].text.toStdString(), std::string(row.decoded));
        EXPECT_EQ(texts[i], QByteArray(row.rewritten));
    }
}

INSTANTIATE_TEST_SUITE_P(Symbologies, AsBarcodeScan, ::testing::ValuesIn(kScanned));

// The decoded text does not show whether the symbol opens with the function character FNC1, so the
// test looks at the symbology identifier instead; ]C1 marks a Code 128 symbol with FNC1 in first
// position.
TEST(AsBarcode, GS1SymbolsStartWithTheirFunctionCharacter)
{
    TAsBarcode barcode;
    barcode.SetTyp(T::bcCodeEAN128C);
    barcode.SetText("0112345678901231");
    const auto found = testsupport::ReadBarcodes(Render(barcode), QStringLiteral("Code128"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].identifier, QStringLiteral("]C1"));
}

// Patterns worked out by hand from the standards' tables.
TEST(AsBarcode, PatternsOfTheSymbologiesNoScannerHereReads)
{
    // Each character of a pattern is one element, and the adjacent literals join into one string,
    // split only to show start, digits and stop. In the industrial row 6 is a wide bar, 5 a narrow
    // one and 0 a narrow space, so the digit 1 reads wide, narrow, narrow, narrow, wide. In the
    // PostNet row A is a short bar, and the digit 1 is three short bars and two tall ones.
    const struct {
        T type;
        const char* text;
        bool checksum;
        const char* pattern;
    } rows[] = {
        {T::bcCode_2_5_industrial, "1", false, "606050" "6050505060" "605060"},
        {T::bcCode_2_5_matrix, "1", false, "705050" "60506" "0" "70505"},
        // 12, then the check digit 5 (2 doubled is 4, plus 1).
        {T::bcCodeMSI, "12", false, "60" "51515160" "51516051" "51605160" "515"},
        {T::bcCodePostNet, "1", false, "51" "A1A1A15151" "5"},
        // 12 mod 4 = 0: both digits of the odd set.
        {T::bcCodeUPC_Supp2, "12", false, "506" "1615" "05" "1516"},
        // Check digit 1 gives the parity G L G L L.
        {T::bcCodeUPC_Supp5, "52495", false, "506" "0715" "05" "1516" "05" "1705" "05" "2506" "05" "0625"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        TAsBarcode barcode;
        barcode.SetTyp(row.type);
        barcode.SetText(row.text);
        barcode.SetChecksum(row.checksum);
        EXPECT_EQ(barcode.MakeData(), QByteArray(row.pattern)) << RMBarcodeTypeName(row.type).toStdString();
    }
}

// With two-width symbologies the ratio sets the wide element, and "8" is twice that: Code 39 at
// Modul 2 and ratio 3 gives 2*3 = 6, doubled 12. At 2.25 the 4.5 becomes 4 before doubling, hence
// 8. Other symbologies count whole modules, so "8" is 4*2 = 8 whatever the ratio.
TEST(AsBarcode, ModuleWidthsFollowTheRatioOnlyForTwoWidthSymbologies)
{
    const struct {
        T type;
        double ratio;
        double clamped;
        int widthOfW; // the element "8" at Modul 2
    } rows[] = {
        {T::bcCode39, 5, 3, 12},
        {T::bcCode39, 1, 2, 8},
        {T::bcCode_2_5_matrix, 2, 2.25, 8},
        {T::bcCodeMSI, 2.5, 2.5, 10},
        {T::bcCode128B, 5, 5, 8},
        {T::bcCodeEAN13, 3, 3, 8},
    };
    for (const auto& row : rows) {
        TAsBarcode barcode;
        barcode.SetTyp(row.type);
        barcode.SetText("1");
        barcode.SetChecksum(true);
        barcode.SetModul(2);
        barcode.SetRatio(row.ratio);
        int changes = 0;
        // Attached after the setters, so it counts only what encoding itself reports: one change
        // when the ratio is clamped, none when it already fits.
        barcode.OnChange = [&changes](TAsBarcode*) { ++changes; };
        barcode.MakeData();
        EXPECT_EQ(barcode.Ratio(), row.clamped) << RMBarcodeTypeName(row.type).toStdString();
        EXPECT_EQ(changes, row.ratio != row.clamped ? 1 : 0);
        EXPECT_EQ(barcode.ElementWidth('8'), row.widthOfW) << RMBarcodeTypeName(row.type).toStdString();
    }
}

TEST(AsBarcode, SettersNotifyOnChangeOnlyWhenTheValueChanges)
{
    TAsBarcode barcode;
    QStringList log;
    // Logs the module at the moment of each call, which shows both how often the handler ran and
    // which value it could already see.
    barcode.OnChange = [&log](TAsBarcode* sender) { log << QString::number(sender->Modul()); };
    barcode.SetHeight(0);
    barcode.SetText({});
    barcode.SetTyp(T::bcCodeEAN13);
    barcode.SetColor(platform::clRed);
    barcode.SetCheckSumMethod(TCheckSumMethod::csmNone);
    EXPECT_TRUE(log.isEmpty()) << "unchanged values and plain fields stay silent";
    barcode.SetHeight(5);
    barcode.SetText("1");
    barcode.SetAngle(90);
    barcode.SetModul(1);
    barcode.SetModul(-5);
    barcode.SetModul(80);
    // Six calls give six entries. Setting the module to 1 again is still reported, -5 ends up as 1
    // and 80 as 50.
    EXPECT_EQ(log, QStringList({"1", "1", "1", "1", "1", "50"})) << "Modul notifies always, kept within 1..50";
}

TEST(AsBarcode, WidthScalesTheModuleAndEncodingTwiceGivesTheSameText)
{
    TAsBarcode barcode;
    barcode.SetTyp(T::bcCodeEAN13);
    barcode.SetText("590123412345");
    barcode.SetChecksum(true);
    // An EAN-13 symbol is 95 modules wide, and the module starts at 1.
    EXPECT_EQ(barcode.Width(), 95);
    // The width is reached only in whole modules: 300 / 95 is a little over 3, so the module
    // becomes 3 and the real width 3*95 = 285.
    barcode.SetWidth(300);
    EXPECT_EQ(barcode.Modul(), 3);
    EXPECT_EQ(barcode.Width(), 285);
    // 50 / 95 would round down to a module of 0, which is raised to 1, so the symbol comes out
    // wider than asked.
    barcode.SetWidth(50);
    EXPECT_EQ(barcode.Modul(), 1) << "below one module per element";

    barcode.SetTyp(T::bcCodeEAN128A);
    barcode.SetText("12");
    // Measuring encodes, and encoding appends the check digit: 2*3 + 1 = 7 leaves 3, making 123.
    // The second call must find the digit already there and not add another.
    const int width = barcode.Width();
    EXPECT_EQ(barcode.Width(), width);
    EXPECT_EQ(barcode.Text(), QByteArray("123")) << "one check digit, however often it is measured";

    // The rotated extent rounds half a unit up, halves to even.
    barcode.SetTyp(T::bcCodeEAN13);
    barcode.SetHeight(40);
    barcode.SetModul(1);
    // 95 + 0.5 = 95.5 rounds to the even 96, while 40 + 0.5 = 40.5 rounds to the even 40, so only
    // the width grows.
    EXPECT_EQ(barcode.CanvasWidth(), 96);
    EXPECT_EQ(barcode.CanvasHeight(), 40);
}

// Covers letters outside the set, wrong lengths and wrong check digits. With the method csmNone no
// digit is added even if a checksum is asked for, so twelve digits stay one short for EAN-13. For
// 590123412345 the right check digit is 7, which is why the text ending in 8 fails.
TEST(AsBarcode, DataTheSymbologyCannotCarryIsRefused)
{
    const struct {
        T type;
        const char* text;
        bool checksum;
        TCheckSumMethod method;
        const char* message;
    } rows[] = {
        {T::bcCode39, "ab-1", false, TCheckSumMethod::csmModulo10, "条码数据中有该码制不能表示的字符：a"},
        {T::bcCode39, "A*B", false, TCheckSumMethod::csmModulo10, "条码数据中有该码制不能表示的字符：*"},
        {T::bcCode93, "abc", false, TCheckSumMethod::csmModulo10, "TAsBarcode:Code93 bad Data <abc>"},
        {T::bcCode128A, "ab", false, TCheckSumMethod::csmModulo10, "条码数据中有该码制不能表示的字符：a"},
        {T::bcCode128B, "a\x7f", false, TCheckSumMethod::csmModulo10, "条码数据中有该码制不能表示的字符：\x7f"},
        {T::bcCodeCodabar, "12X", false, TCheckSumMethod::csmModulo10, "条码数据中有该码制不能表示的字符：X"},
        {T::bcCodeEAN13, "12A", false, TCheckSumMethod::csmModulo10, "Barcode must be numeric"},
        {T::bcCodeEAN13, "12345678901234", false, TCheckSumMethod::csmModulo10, "Invalid Text len (EAN13)"},
        {T::bcCodeEAN13, "5901234123458", false, TCheckSumMethod::csmModulo10, "校验位不正确：5901234123458"},
        {T::bcCodeEAN13, "590123412345", true, TCheckSumMethod::csmNone, "Invalid Text len (EAN13)"},
        {T::bcCodeEAN8, "12345678", true, TCheckSumMethod::csmModulo10, "Invalid Text len (EAN8)"},
        {T::bcCodeUPC_A, "12345", false, TCheckSumMethod::csmModulo10, "校验位不正确：000000012345"},
        {T::bcCodeUPC_A, "12345", true, TCheckSumMethod::csmNone, "Invalid Text len (UPC_A)"},
        {T::bcCodeUPC_E0, "1234561", false, TCheckSumMethod::csmModulo10, "校验位不正确：1234561"},
        {T::bcCodeUPC_Supp2, "123", false, TCheckSumMethod::csmModulo10, "Invalid Text len (UPC Supp2)"},
        {T::bcCodeEAN128B, "AB", true, TCheckSumMethod::csmModulo10, "'B' is not a valid integer value"},
    };
    for (const auto& row : rows) {
        TAsBarcode barcode;
        barcode.SetTyp(row.type);
        barcode.SetText(row.text);
        barcode.SetChecksum(row.checksum);
        barcode.SetCheckSumMethod(row.method);
        // Reaching the line after MakeData means that nothing was raised. That failure does not
        // end the test, so the remaining rows still run.
        try {
            barcode.MakeData();
            ADD_FAILURE() << row.text << ": nothing raised";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(row.message)) << row.text;
        }
    }
    TAsBarcode extended;
    extended.SetTyp(T::bcCode39Extended);
    // The two bytes make up the single letter é, and the message has to name that letter whole and
    // not half of it.
    extended.SetText("\xA8\xA6");
    ExpectRaises<platform::Exception>([&] { extended.MakeData(); },
                                      QStringLiteral("条码数据中有该码制不能表示的字符：é"));
    // The plain Code 93 refuses the same text in the table above.
    extended.SetTyp(T::bcCode93Extended);
    extended.SetText("abc");
    EXPECT_NO_THROW(extended.MakeData()) << "full ASCII takes lower case";
    TAsBarcode longest;
    longest.SetTyp(T::bcCode_2_5_interleaved);
    longest.SetText(QByteArray(platform::MaxLinearBarcodeChars, '1'));
    EXPECT_NO_THROW(longest.MakeData()) << "a text at the limit";
    // Two over the limit, not one, keeps the count's parity. This symbology puts a zero in front
    // of an odd number of digits, which would otherwise blur the length named in the message.
    longest.SetText(QByteArray(platform::MaxLinearBarcodeChars + 2, '1'));
    ExpectRaises<platform::Exception>([&] { longest.MakeData(); },
                                      QStringLiteral("条码数据有 %1 个字符，超过了条码最多 %2 个字符")
                                          .arg(platform::MaxLinearBarcodeChars + 2)
                                          .arg(platform::MaxLinearBarcodeChars));
}

// Drawn where a unit is less than a pixel, the elements of a pixel become one
// run: the drawing holds about one element per pixel shown, and a run shows
// the colour covering most of it.
TEST(AsBarcode, ElementsNarrowerThanAPixelAreDrawnAsRuns)
{
    // Ten digits of five elements are 50, and the start and stop patterns add a few more, so the
    // full drawing lies between 50 and 100 records. The long texts have thousands of elements but
    // must stay near the number of pixels.
    const struct {
        const char* what;
        QByteArray text;
        double pixelsPerUnit;
        qsizetype mostRecords;
    } rows[] = {
        {"a unit a pixel wide draws every element", "1234567890", 1, 100},
        {"1000 digits 200 px wide", QByteArray(1000, '7'), 200.0 / 11000, 260},
        {"1024 digits 20 px wide", QByteArray(1024, '3'), 20.0 / 11000, 40},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TAsBarcode barcode;
        barcode.SetTyp(T::bcCode_2_5_interleaved);
        barcode.SetText(row.text);
        barcode.SetHeight(30);
        platform::TMetafile picture;
        picture.SetWidth(barcode.CanvasWidth());
        picture.SetHeight(30);
        {
            // The recorder is destroyed at the end of this block, so recording is over before the
            // records are counted below.
            platform::TMetafileCanvas recorder(&picture, 0);
            barcode.DrawBarcode(recorder, row.pixelsPerUnit);
        }
        const qsizetype records = qsizetype(picture.Drawing().records.size());
        EXPECT_LE(records, row.mostRecords);
        // The lower bound keeps an empty or nearly empty drawing from passing: more than 65
        // records for the 260 row and more than 10 for the 40 row.
        EXPECT_GT(records, row.pixelsPerUnit >= 1 ? 50 : row.mostRecords / 4);
    }
    // A symbol narrower than a pixel is one run, in the bars' colour, which
    // cover more of an interleaved symbol than its spaces.
    TAsBarcode even;
    even.SetTyp(T::bcCode_2_5_interleaved);
    // Twenty zeros make ten pairs whose bars and spaces are equally wide, and the start pattern is
    // balanced too. The stop pattern, a wide bar, a narrow space and a narrow bar, tips the whole
    // symbol towards the bars.
    even.SetText(QByteArray(20, '0'));
    even.SetColorBar(platform::clBlack);
    even.SetColor(platform::clWhite);
    even.SetHeight(10);
    QImage image(even.CanvasWidth(), 10, QImage::Format_ARGB32);
    // Red is neither of the symbol's colours, so a pixel the drawing missed would stand out from
    // both bar and space.
    image.fill(Qt::red);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    // The scale only tells how finely the result will be shown; the drawing itself stays in units,
    // so the single run still spans the image from the first pixel to the last.
    even.DrawBarcode(canvas, 1.0 / 1000);
    canvas.ReleaseDevice();
    EXPECT_EQ(image.pixelColor(0, 5), QColor(Qt::black)) << "one run over the whole symbol, mostly bars";
    EXPECT_EQ(image.pixelColor(image.width() - 1, 5), QColor(Qt::black));
}

} // namespace
