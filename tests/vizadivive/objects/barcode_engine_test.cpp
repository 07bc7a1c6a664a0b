/*
 * Drives TfrxBarcode through its setters and checks what a build produces: the drawn bars, the
 * element string, the width, the stored text or the exception. Render paints a barcode into an
 * image, which a barcode reader decodes; symbologies the reader cannot handle are compared as
 * element strings instead. Building can rewrite the stored text, so tests trigger it with a draw,
 * Width() or BuildBarString() before they look at Text(). The check digit, Code 128 splitting and
 * code page helpers are also called directly.
 */
#include "barcode_reader.h"
#include "expect_raises.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/objects/barcode_engine.h"

#include <QImage>
#include <gtest/gtest.h>

// The one-dimensional engine: symbols drawn in every rotation and read back
// by a real scanner, the element strings of the symbologies it cannot read,
// how texts are normalised and which data is refused.
namespace {

using namespace vizadivive;
using T = TfrxBarcodeType;

// The symbol drawn at three pixels per module, 150 pixels across the bars
// (50 logical units, 14 of them the text band).
QImage Render(TfrxBarcode& barcode, bool showText = true)
{
    // Width() is multiplied by 3 to get whole pixels per module, so no bar edge falls inside a
    // pixel.
    const int length = barcode.Width() * 3;
    // At 90 and 270 degrees the bars follow each other down the image, so the symbol's length
    // becomes the height.
    const bool vertical = barcode.Angle() == 90 || barcode.Angle() == 270;
    QImage image(vertical ? 150 : length, vertical ? length : 150, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the background has to be filled before the bars are
    // drawn.
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    barcode.DrawBarcode(canvas, {0, 0, image.width(), image.height()}, showText);
    // The canvas paints into the local image, so it lets go of it before the image is returned.
    canvas.ReleaseDevice();
    return image;
}

// The text read back and the text left in the object are separate expectations, because a check
// character may be drawn without being stored. Code 39 AB12 sums to 10 + 11 + 1 + 2 = 24, the
// value of O: the reader sees AB12O while Text() stays AB12. For EAN-13 the digit is stored too.
struct Scanned {
    T type;
    const char* text;
    bool checksum;
    double ratio;
    const char* format;
    const char* decoded;
    const char* normalised;
};

// Texts the scanner must read back, with the text each build leaves behind.
const Scanned kScanned[] = {
    {T::bcCode128, "ABC123456", false, 2, "Code128", "ABC123456", "ABC123456"},
    {T::bcCode128, "ab\tcd", false, 2, "Code128", "ab\tcd", "ab\tcd"},
    {T::bcCode128A, "CODE A", false, 3, "Code128", "CODE A", "CODE A"},
    {T::bcCode128B, "Mixed 12", false, 2, "Code128", "Mixed 12", "Mixed 12"},
    {T::bcCode128C, "123456", false, 2, "Code128", "123456", "123456"},
    {T::bcCodeEAN128C, "(01)12345678901231", false, 2, "Code128", "0112345678901231", "(01)12345678901231"},
    {T::bcCodeEAN128, "0112345678901231", false, 3, "Code128", "0112345678901231", "0112345678901231"},
    {T::bcCode39, "CODE-39", false, 2, "Code39", "CODE-39", "CODE-39"},
    {T::bcCode39, "AB12", true, 3, "Code39", "AB12O", "AB12"},
    // The reader is not told to expand full-ASCII pairs.
    {T::bcCode39Extended, "Abc+1", false, 2.5, "Code39", "A+B+C/K1", "Abc+1"},
    {T::bcCode93, "CODE 93", false, 2, "Code93", "CODE 93", "CODE 93"},
    {T::bcCode93Extended, "low/er", false, 3, "Code93", "low/er", "low/er"},
    {T::bcCodeEAN8, "1234567", true, 2, "EAN-8", "12345670", "1234567"},
    {T::bcCodeEAN8, "96385074", false, 3, "EAN-8", "96385074", "96385074"},
    {T::bcCodeEAN13, "123456789012", true, 2, "EAN-13", "1234567890128", "1234567890128"},
    {T::bcCodeEAN13, "123", true, 3, "EAN-13", "0000000001236", "0000000001236"},
    {T::bcCodeUPC_A, "012345678900", true, 2, "UPC-A", "012345678905", "012345678905"},
    {T::bcCodeUPC_A, "03600029145", false, 2, "UPC-A", "036000291452", "036000291452"},
    {T::bcCodeUPC_A, "036000291452", false, 3, "UPC-A", "036000291452", "036000291452"},
    {T::bcCodeUPC_E0, "1234560", true, 2, "UPC-E", "01234565", "1234565"},
    {T::bcCodeUPC_E0, "6543210", true, 3, "UPC-E", "06543217", "6543217"},
    {T::bcCode_2_5_interleaved, "12345", true, 2, "ITF", "123457", "123457"},
    {T::bcCode_2_5_interleaved, "1234567", false, 3, "ITF", "01234567", "01234567"},
    {T::bcCodeCodabar, "1234-5678", false, 2, "Codabar", "1234-5678", "1234-5678"},
    {T::bcCodeCodabar, "$12.50", false, 3, "Codabar", "$12.50", "$12.50"},
};

class BarcodeScan : public ::testing::TestWithParam<Scanned> {};

TEST_P(BarcodeScan, ReadsBackInEveryRotation)
{
    const Scanned& row = GetParam();
    for (const int angle : {0, 90, 180, 270}) {
        // A new object for each angle, since a build may have rewritten the text and the next
        // angle would not start from the row's own.
        TfrxBarcode barcode(nullptr);
        barcode.SetTyp(row.type);
        barcode.SetText(row.text);
        barcode.SetChecksum(row.checksum);
        barcode.SetRatio(row.ratio);
        barcode.SetAngle(angle);
        const auto found = testsupport::ReadBarcodes(Render(barcode), QString::fromLatin1(row.format));
        ASSERT_EQ(found.size(), 1u) << row.text << " at " << angle;
        EXPECT_EQ(found[0].text.toStdString(), std::string(row.decoded)) << angle;
        // Read after Render, whose drawing builds the symbol and with it normalises the text.
        EXPECT_EQ(barcode.Text(), QByteArray(row.normalised)) << angle;
    }
}

// Each row becomes a test of its own, so a failed ASSERT in one leaves the other rows running.
INSTANTIATE_TEST_SUITE_P(Symbologies, BarcodeScan, ::testing::ValuesIn(kScanned));

TEST(BarcodeEngine, EanFamilyKeepsItsGroupIdentifier)
{
    TfrxBarcode barcode(nullptr);
    barcode.SetTyp(T::bcCodeEAN128);
    barcode.SetText("0112345678901231");
    const auto found = testsupport::ReadBarcodes(Render(barcode), QStringLiteral("Code128"));
    ASSERT_EQ(found.size(), 1u);
    // In the standard symbology identifiers, ]C1 means a Code 128 symbol with function 1 in first
    // place and ]C0 one without it.
    EXPECT_EQ(found[0].identifier, QStringLiteral("]C1"));
    // The plain kind carries no function 1 after its start.
    barcode.SetTyp(T::bcCode128);
    const auto plain = testsupport::ReadBarcodes(Render(barcode), QStringLiteral("Code128"));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].identifier, QStringLiteral("]C0"));
}

TEST(BarcodeEngine, EanCheckCharacterJoinsTheData)
{
    struct Row {
        T type;
        const char* text;
        TfrxCheckSumMethod method;
        const char* decoded;
    };
    // Digits are weighted 3, 1, 3 and so on from the right. For 01123 that is 9 + 2 + 3 + 1 + 0 =
    // 15, so 5 is appended to reach 20.
    const Row rows[] = {
        {T::bcCodeEAN128, "011234567890123", TfrxCheckSumMethod::csmModulo10, "0112345678901230"},
        {T::bcCodeEAN128B, "01123", TfrxCheckSumMethod::csmModulo10, "011235"},
        // Without a check method nothing is appended.
        {T::bcCodeEAN128B, "01123", TfrxCheckSumMethod::csmNone, "01123"},
    };
    for (const Row& row : rows) {
        TfrxBarcode barcode(nullptr);
        barcode.SetTyp(row.type);
        barcode.SetText(row.text);
        // On for all the rows, so only the check method decides whether a digit is added.
        barcode.SetChecksum(true);
        barcode.SetCheckSumMethod(row.method);
        const auto found = testsupport::ReadBarcodes(Render(barcode), QStringLiteral("Code128"));
        ASSERT_EQ(found.size(), 1u) << row.text;
        EXPECT_EQ(found[0].text.toStdString(), std::string(row.decoded));
    }
}

// --- what no scanner here reads: element strings ------------------------------------------

TEST(BarcodeEngine, ElementStringsOfTheUnscannedSymbologies)
{
    struct Row {
        T type;
        const char* text;
        bool checksum;
        const char* elements;
        const char* normalised;
    };
    // The expected strings are cut into start, characters and stop for reading; the compiler joins
    // them. In the MSI row a pair stands for one bit, 51 for 0 and 60 for 1, so the check digit 4
    // is 51 60 51 51, just before the stop.
    const Row rows[] = {
        // Start, the digit 1 (wide, narrow, narrow, narrow, wide bars), stop.
        {T::bcCode_2_5_industrial, "1", false, "55055050" "6050505060" "55050550", "1"},
        {T::bcCode_2_5_matrix, "1", false, "705050" "60506" "0" "70505", "1"},
        // 1234567 has the MSI check digit 4 (0100).
        {T::bcCodeMSI, "1234567", true,
         "60" "51515160" "51516051" "51516060" "51605151" "51605160" "51606051" "51606060" "51605151" "515",
         "1234567"},
        {T::bcCodePostNet, "0", false, "51" "5151A1A1A1" "5", "0"},
        // 7 becomes 07: value 7 gives the parities B and B.
        {T::bcCodeUPC_Supp2, "7", false, "506" "0517" "05" "1525", "07"},
        // 12345 has the supplement check digit 1: parities B A B A A.
        {T::bcCodeUPC_Supp5, "12345", true, "506" "0616" "05" "1516" "05" "0535" "05" "0526" "05" "0625", "123451"},
    };
    for (const Row& row : rows) {
        TfrxBarcode barcode(nullptr);
        barcode.SetTyp(row.type);
        barcode.SetText(row.text);
        barcode.SetChecksum(row.checksum);
        EXPECT_EQ(barcode.BuildBarString(), QByteArray(row.elements)) << row.text;
        // A check digit can reach the text without bars of its own, or the reverse. The five-digit
        // supplement stores 123451 but draws five digits and shows the 1 by their parities; MSI
        // draws its 4 and leaves the text alone.
        EXPECT_EQ(barcode.Text(), QByteArray(row.normalised)) << row.text;
    }
}

TEST(BarcodeEngine, CheckDigitRoutines)
{
    // Doubled from the right, 7, 5, 3 and 1 give 14, 10, 6 and 2, whose digits sum to 5 + 1 + 6 +
    // 2 = 14. With 6 + 4 + 2 the total is 26, and 4 more reach 30.
    EXPECT_EQ(frxBarcodeMSICheck("1234567"), 4);
    // Every second digit doubled from the right, digit by digit: an even
    // count of digits gives the same digit as the leading-zero form.
    EXPECT_EQ(frxBarcodeMSICheck("80523"), frxBarcodeMSICheck("080523"));
    // Twenty nines do not fit a 64-bit integer, so this holds only while the sum is taken digit by
    // digit. Each 9 counts 9, doubled or not, and 180 needs nothing added.
    EXPECT_EQ(frxBarcodeMSICheck("99999999999999999999"), 0);
    // The weights are 3 and 9 in turn from the right, and the last digit of the sum is the result:
    // 15 + 36 + 9 + 18 + 3 = 81 gives 1, and 07 gives 21, also 1.
    EXPECT_EQ(frxBarcodeSupplementCheck("12345"), 1);
    EXPECT_EQ(frxBarcodeSupplementCheck("07"), 1);
    // The whole text comes back with the digit appended, not the digit alone: the weighted sum
    // here is 89, so 1 is added.
    EXPECT_EQ(frxBarcodeModulo10("400638133393"), QByteArray("4006381333931"));
    testsupport::ExpectRaises<platform::EConvertError>([] { frxBarcodeModulo10("12A"); }, "'A' is not a valid integer value");
}

// --- normalised texts and automatic sets -----------------------------------------------

TEST(BarcodeEngine, NormalisesTextsAsEachSymbologyNeeds)
{
    struct Row {
        T type;
        const char* text;
        bool checksum;
        const char* normalised;
    };
    // With the check digit on, EAN-13 keeps the first twelve digits and works out the thirteenth,
    // so a text of fourteen is cut rather than refused. Interleaved 2 of 5 needs an even count:
    // 12345 gains the check digit 7, 1234 is even already and stays, and without a check digit 123
    // gets a leading zero.
    const Row rows[] = {
        {T::bcCodeEAN13, "123", false, "0000000000123"},
        {T::bcCodeEAN13, "123", true, "0000000001236"},
        {T::bcCodeEAN13, "12345678901234", true, "1234567890128"},
        {T::bcCode_2_5_interleaved, "12345", true, "123457"},
        {T::bcCode_2_5_interleaved, "1234", true, "1234"},
        {T::bcCode_2_5_interleaved, "123", false, "0123"},
        {T::bcCodeEAN8, " 1234567\t", false, "1234567"},
        // Short of twelve digits, the check digit is always worked out.
        {T::bcCodeUPC_A, "5", false, "000000000055"},
    };
    for (const Row& row : rows) {
        TfrxBarcode barcode(nullptr);
        barcode.SetTyp(row.type);
        barcode.SetText(row.text);
        barcode.SetChecksum(row.checksum);
        // Called for the build it causes; the width itself is not used.
        barcode.Width();
        EXPECT_EQ(barcode.Text(), QByteArray(row.normalised)) << row.text;
        // A normalised text builds to the same text.
        barcode.Width();
        EXPECT_EQ(barcode.Text(), QByteArray(row.normalised)) << row.text;
    }
}

TEST(BarcodeEngine, ChoosesCode128SetsByRuns)
{
    // Set C takes digits in pairs, so 12345 leaves its 5 to set B, while four digits on their own
    // stay in B. A lone control character among small letters is reached with a shift, &S;, and B
    // is named again after it. Set A holds both control characters and capitals, so the last row
    // needs no change of set.
    const std::pair<const char*, const char*> rows[] = {
        {"ABC123456", "&B;ABC&C;123456"},
        {"1234", "&B;1234"},
        {"12345", "&C;1234&B;5"},
        {"ab\tcd", "&B;ab&S;\t&B;cd"},
        {"\t\nA", "&A;\t\nA"},
    };
    for (const auto& [text, split] : rows)
        EXPECT_EQ(frxSplitCode128Runs(text), QByteArray(split)) << text;
    // Set marks go in either case of letter, as &c; shows. The second argument decides whether the
    // function 1 mark &1; goes as well.
    EXPECT_EQ(frxRemoveCode128Escapes("&B;ab&1;&c;12", false), QByteArray("ab&1;12"));
    EXPECT_EQ(frxRemoveCode128Escapes("&B;ab&1;&c;12", true), QByteArray("ab12"));
}

TEST(BarcodeEngine, RatioWidensOnlyTheTwoWidthSymbologies)
{
    struct Row {
        T type;
        double ratio;
        double clamped;
        int width;
    };
    // Code 39 "1": 13 elements of start and stop plus gaps; a ratio of 2.5
    // gives wide elements of 2 (halves go to even).
    const Row rows[] = {
        {T::bcCode39, 1.5, 2.0, 3 * (6 + 3 * 2) + 2},
        {T::bcCode39, 2.5, 2.5, 3 * (6 + 3 * 2) + 2},
        {T::bcCode39, 3.0, 3.0, 3 * (6 + 3 * 3) + 2},
        {T::bcCode39, 4.0, 3.0, 3 * (6 + 3 * 3) + 2},
        // The width-table symbologies stay true to scale.
        {T::bcCode128, 1.5, 1.5, 11 * 3 + 13},
        {T::bcCode128, 3.0, 3.0, 11 * 3 + 13},
        {T::bcCodeEAN13, 3.0, 3.0, 95},
    };
    for (const Row& row : rows) {
        TfrxBarcode barcode(nullptr);
        barcode.SetTyp(row.type);
        barcode.SetText(row.type == T::bcCodeEAN13 ? "123456789012" : "1");
        // Twelve digits and the check digit make the thirteen that the 95 modules of EAN-13 stand
        // for.
        barcode.SetChecksum(row.type == T::bcCodeEAN13);
        barcode.SetRatio(row.ratio);
        // A Code 39 character has six narrow and three wide elements. "1" is drawn between a start
        // and a stop character with two gaps, so ratio 2 gives 3 * 12 + 2 = 38 and ratio 3 gives 3
        // * 15 + 2 = 47. Code 128 has 11 modules each for start, data and check, and 13 for the
        // stop: 46 at either ratio.
        EXPECT_EQ(barcode.Width(), row.width) << int(row.type) << " " << row.ratio;
        // For Code 39 the ratio comes back held between 2 and 3. Code 128 hands back 1.5 as it was
        // set.
        EXPECT_EQ(barcode.Ratio(), row.clamped);
    }
}

TEST(BarcodeEngine, RefusesDataWithItsMessage)
{
    struct Row {
        T type;
        const char* text;
        bool checksum;
        const char* message;
    };
    // Fourteen digits are refused for EAN-13 here because the check digit is off; with it on they
    // are cut, as the table of normalised texts shows. In the last row the message names B, not A,
    // as the weighted sum starts from the right.
    const Row rows[] = {
        {T::bcCodeEAN13, "12A4", false, "Barcode must be numeric"},
        {T::bcCodeEAN13, "12345678901234", false, "Invalid Text len (EAN13)"},
        {T::bcCodeEAN8, "123456789", false, "Invalid Text len (EAN8)"},
        {T::bcCode39, "abc", false, "Invalid Barcode"},
        {T::bcCode39Extended, "caf\xe9", false, "Invalid Barcode"},
        {T::bcCode93, "a", false, "TfrxBarcode:Code93 bad Data <a>"},
        {T::bcCode93Extended, "\xe9", false, "Invalid Barcode"},
        {T::bcCodeCodabar, "12X", false, "Invalid Barcode"},
        {T::bcCode128, "", false, "Invalid Barcode"},
        {T::bcCode128C, "123", false, "Invalid Barcode"},
        {T::bcCode128A, "abc", false, "Invalid Barcode"},
        {T::bcCodeEAN128, "AB", true, "'B' is not a valid integer value"},
    };
    for (const Row& row : rows) {
        TfrxBarcode barcode(nullptr);
        barcode.SetTyp(row.type);
        barcode.SetText(row.text);
        barcode.SetChecksum(row.checksum);
        try {
            // The setters above stand outside the try block: bad data is expected to be refused
            // when the symbol is built, not when the text is stored. Reaching the next line means
            // nothing was raised.
            barcode.Width();
            ADD_FAILURE() << row.text << " was accepted";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(row.message)) << row.text;
        }
    }
}

TEST(BarcodeEngine, TextCodePageLacksACharacter)
{
    // Code page 0 gives GBK here, two bytes for each of these characters, while 65001 is UTF-8.
    EXPECT_EQ(frxBarcodeBytes(QStringLiteral("条码"), 0), QByteArray("\xcc\xf5\xc2\xeb"));
    EXPECT_EQ(frxBarcodeBytes(QStringLiteral("é"), 65001), QByteArray("\xc3\xa9"));
    // A character without a place in the code page raises an exception, so no substitute such as a
    // question mark can end up in the bars.
    testsupport::ExpectRaises<platform::EConvertError>([] { frxBarcodeBytes(QStringLiteral("条"), 1252); },
                                          "文本中有代码页 1252 没有的字符");
}

} // namespace
