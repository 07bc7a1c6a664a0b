/*
 * Sets a text and its options on a Data Matrix object and compares what comes back: the codewords,
 * the chosen size, the error text, or the bytes a barcode reader finds in the drawn image. Most
 * checks run over tables whose rows hold the input beside the expected result. For the scanning
 * tests, Drawn turns a symbol into a QImage, and the images go to the reader together, with
 * results matched to rows by index. Setters encode at once, so a check made after the last setter
 * sees the outcome of all the settings before it.
 */
#include "barcode_reader.h"
#include "platform/graphics/canvas.h"
#include "vizadivive/objects/barcode_datamatrix.h"

#include <QImage>
#include "object_drawing.h"
#include <gtest/gtest.h>

// The Data Matrix symbol: the codewords of each encodation for known texts,
// the race between them, sizes, FNC1 and the group separator, refusals, and
// symbols a scanner reads in every encodation and size, also damaged.
namespace {

using namespace vizadivive;
using Enc = DatamatrixEncoding;
using Size = DatamatrixSymbolSize;
using Codewords = std::vector<quint8>;

// Changes the symbol's pixel size before drawing, so the symbol is taken by non-const reference.
// Tests that touch single modules depend on the default of 4 pixels.
QImage Drawn(TfrxBarcodeDataMatrix& symbol, int pixels = 4)
{
    symbol.SetPixelSize(pixels);
    return objecttests::DrawSymbol(symbol);
}

TEST(DataMatrix, SizesHoldTheirCodewordsInTheirMappingMatrix)
{
    // Each size's codewords fill its mapping matrix, bar the four corner
    // modules some sizes leave over.
    for (const TfrxDataMatrixSize& s : frxDataMatrixSizes()) {
        SCOPED_TRACE(std::to_string(s.Rows) + "x" + std::to_string(s.Columns));
        // A region's modules have a border one module wide on each side, hence the + 2. The
        // division drops any remainder, and the two checks below multiply back to catch one.
        const int regionsDown = s.Rows / (s.RegionRows + 2), regionsAcross = s.Columns / (s.RegionColumns + 2);
        EXPECT_EQ(regionsDown * (s.RegionRows + 2), s.Rows);
        EXPECT_EQ(regionsAcross * (s.RegionColumns + 2), s.Columns);
        const int mapping = regionsDown * s.RegionRows * regionsAcross * s.RegionColumns;
        // Eight modules carry one codeword. For 12 x 12 that is 8 * (5 + 7) = 96 bits in a 10 x 10
        // mapping matrix, which leaves the four corner modules.
        const int bits = 8 * (s.DataCodewords + s.ECPerBlock * s.Blocks);
        EXPECT_TRUE(mapping == bits || mapping == bits + 4) << mapping << " modules for " << bits << " bits";
        // The largest size spreads 1558 data codewords over ten blocks unevenly, 156 in some and
        // 155 in others. The + 2 makes up for the short blocks: 1560 / 156 = 10, where 1558 / 156
        // would give 9.
        EXPECT_EQ((s.DataCodewords + 2) / ((s.DataCodewords + s.Blocks - 1) / s.Blocks), s.Blocks);
    }
}

TEST(DataMatrix, EncodationsGiveTheirCodewords)
{
    struct Row {
        const char* name;
        QString text;
        Enc encoding;
        int codePage;
        Codewords codewords;
        int rows, columns;
    };
    // Worked values: in ASCII the digit pair 12 gives 12 + 130 = 142. In C40, ABC has the values
    // 14, 15, 16, so 1600 * 14 + 40 * 15 + 16 + 1 = 23017 = 89 * 256 + 233. In Base 256 the length
    // and the bytes are shifted by their place: length 2 in second place gives 2 + (149 * 2) % 255
    // + 1 = 46.
    const Row rows[] = {
        {"four digit pairs", QStringLiteral("12345678"), Enc::Auto, 0, {142, 164, 186, 208}, 12, 12},
        {"nine codewords take the rectangle", QStringLiteral("abcdefghi"), Enc::Ascii, 0,
         {98, 99, 100, 101, 102, 103, 104, 105, 106}, 8, 32},
        {"C40 and the rest in ASCII", QStringLiteral("ABCDEFGH"), Enc::C40, 0, {230, 89, 233, 109, 36, 254, 72, 73}, 14,
         14},
        {"C40 before X12 on a tie", QStringLiteral("ABCDEFGHI"), Enc::Auto, 0, {230, 89, 233, 109, 36, 128, 95, 254},
         14, 14},
        {"Text for small letters", QStringLiteral("abcdefghi"), Enc::Auto, 0, {239, 89, 233, 109, 36, 128, 95, 254},
         14, 14},
        {"a run of five X12 characters", QStringLiteral("ABCDE"), Enc::X12, 0, {66, 67, 68, 69, 70}, 12, 12},
        {"a run of seven", QStringLiteral("ABCDEFG"), Enc::X12, 0, {238, 89, 233, 109, 36, 254, 72}, 14, 14},
        {"EDIFACT", QStringLiteral("A1B2"), Enc::Edifact, 0, {240, 7, 16, 178, 124}, 12, 12},
        {"Base 256", QStringLiteral("ab"), Enc::Base256, 0, {231, 46, 34, 185}, 12, 12},
        {"FNC1 and the group separator", QStringLiteral("&1;01&1;10"), Enc::Auto, 0, {232, 131, 30, 140}, 12, 12},
        {"a data byte 232 is data", QStringLiteral("è1"), Enc::Auto, 1252, {235, 105, 50}, 10, 10},
        {"an empty text", QString(), Enc::Auto, 0, {}, 10, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TfrxBarcodeDataMatrix symbol;
        symbol.SetCodePage(row.codePage);
        symbol.SetEncoding(row.encoding);
        symbol.SetText(row.text);
        EXPECT_EQ(symbol.ErrorText(), QString());
        // These are the codewords before padding, which is why the empty text expects none
        // although its symbol is full.
        EXPECT_EQ(symbol.Codewords(), row.codewords);
        // The automatic size depends on the codeword count: three fit 10 x 10, four or five need
        // 12 x 12, and nine exceed the eight of 14 x 14 and go to 8 x 32, which holds ten.
        EXPECT_EQ(symbol.Rows2D(), row.rows);
        EXPECT_EQ(symbol.Columns2D(), row.columns);
    }
    // The default symbol: 12 modules of 4 report pixels.
    TfrxBarcodeDataMatrix symbol;
    EXPECT_EQ(symbol.Width(), 48);
    // The markers are replaced in the stored text, which the caption shows.
    symbol.SetText(QStringLiteral("&1;01&1;10"));
    // The marker at the start becomes FNC1, the later one character 29. The codewords 232 and 30
    // in the table above come from these two.
    EXPECT_EQ(symbol.Text(), QString(QChar(frxDataMatrixFNC1)) + QStringLiteral("01") + QChar(29) + QStringLiteral("10"));
    // Padding: 129 first, then the pad codewords of their places.
    TfrxBarcodeDataMatrix empty;
    empty.SetText(QString());
    // The pad in place 2 is 129 + (149 * 2) % 253 + 1 = 175. In place 3 the sum is 324, past 254,
    // so 254 is taken off and 70 remains.
    EXPECT_EQ(Codewords(empty.SymbolCodewords().begin(), empty.SymbolCodewords().begin() + 3),
              (Codewords{129, 175, 70}));
}

TEST(DataMatrix, FailuresShowTheirMessageAndKeepTheLastSymbol)
{
    TfrxBarcodeDataMatrix symbol;
    const QByteArray before = symbol.Image();
    symbol.SetSymbolSize(Size::Size10x10);
    // A fixed size that is too small gives a message with a leading space, the automatic size one
    // without. Both are compared exactly.
    EXPECT_EQ(symbol.ErrorText(), QStringLiteral(" The text is too big."));
    EXPECT_EQ(symbol.Image(), before);
    symbol.SetSymbolSize(Size::Size12x12);
    EXPECT_EQ(symbol.ErrorText(), QString());
    symbol.SetSymbolSize(Size::AutoSize);
    // Even in Text encodation, at two codewords for three letters, 3200 letters need over 2100
    // codewords, and the largest symbol holds 1558.
    symbol.SetText(QString(3200, u'x'));
    EXPECT_EQ(symbol.ErrorText(), QStringLiteral("The text is too big."));
    EXPECT_EQ(symbol.Rows2D(), 12);
    // A character the code page lacks is refused, not replaced.
    symbol.SetCodePage(1252);
    symbol.SetText(QStringLiteral("报表"));
    EXPECT_TRUE(symbol.ErrorText().contains(QStringLiteral("1252"))) << symbol.ErrorText().toStdString();
    // Settings encode again even when they stay.
    symbol.SetText(QStringLiteral("ok"));
    // The planted message can only go if the next call encodes, so a setter that returned early on
    // an equal value would fail here.
    symbol.SetErrorText(QStringLiteral("x"));
    symbol.SetEncoding(symbol.Encoding());
    EXPECT_EQ(symbol.ErrorText(), QString());
}

TEST(DataMatrix, PropertiesHoldThePixelSizeAndCopyEverySetting)
{
    TfrxBarcodeDataMatrix a, b;
    TfrxDataMatrixProperties pa, pb;
    pa.SetWhose(&a);
    pb.SetWhose(&b);
    EXPECT_EQ(a.PixelSize(), 4);
    // Sizes below 2 are raised to 2. The 5 set next differs from the default 4, so a pixel size
    // that Assign left out would show in b.
    pa.SetPixelSize(1);
    EXPECT_EQ(a.PixelSize(), 2);
    pa.SetPixelSize(5);
    pa.SetCodePage(65001);
    pa.SetSymbolSize(Size::Size16x48);
    pa.SetEncoding(Enc::Edifact);
    pb.Assign(&pa);
    EXPECT_EQ(b.PixelSize(), 5);
    EXPECT_EQ(b.CodePage(), 65001);
    EXPECT_EQ(b.SymbolSize(), Size::Size16x48);
    EXPECT_EQ(b.Encoding(), Enc::Edifact);
}

TEST(DataMatrix, ScannersReadEveryEncodationAndSize)
{
    struct Row {
        const char* name;
        QString text;
        Enc encoding;
        Size size;
        int codePage;
        QByteArray bytes; // empty: the text in Latin-1
        const char* identifier;
    };
    // Steps of 7 through 26 letters visit all of them before repeating: a, h, o, v, c and so on.
    // With no digits to pair, n letters take n codewords in ASCII, which fixes how full the large
    // symbols are.
    const auto letters = [](int n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QChar(u'a' + (i * 7) % 26);
        return text;
    };
    // A hex escape swallows any hex digits after it, so literals such as "AB\xe9" end before the
    // next letter. A leading FNC1 is not part of the expected bytes; it shows in the identifier
    // ]d2 instead of ]d1.
    const Row rows[] = {
        {"ASCII", QStringLiteral("Kelvora 2024-05"), Enc::Ascii, Size::AutoSize, 0, {}, "]d1"},
        {"C40 in a rectangle", QStringLiteral("KELVORA REPORT 2024"), Enc::C40, Size::Size16x48, 0, {}, "]d1"},
        {"Text in a rectangle", QStringLiteral("kelvora report"), Enc::Txt, Size::Size12x36, 0, {}, "]d1"},
        {"C40 upper shift and shifts", QStringLiteral("AB\xe9" "c!d"), Enc::C40, Size::Size16x16, 1252,
         "AB\xe9" "c!d", "]d1"},
        {"Base 256", QStringLiteral("报表 数据"), Enc::Base256, Size::Size20x20, 65001, {}, "]d1"},
        {"X12", QStringLiteral("ABC*123>XYZ\r"), Enc::X12, Size::Size12x26, 0, {}, "]d1"},
        {"EDIFACT", QStringLiteral("KELVORA:2024/05"), Enc::Edifact, Size::Size18x18, 0, {}, "]d1"},
        {"the default code page", QStringLiteral("报表"), Enc::Auto, Size::AutoSize, 936, "\xb1\xa8\xb1\xed", "]d1"},
        {"FNC1 first", QStringLiteral("&1;01095011010209&1;10ABC"), Enc::Auto, Size::AutoSize, 0,
         "01095011010209\x1d" "10ABC", "]d2"},
        {"two blocks", letters(180), Enc::Ascii, Size::Size52x52, 0, {}, "]d1"},
        {"the smallest rectangle", QStringLiteral("A1"), Enc::Edifact, Size::Size8x18, 0, {}, "]d1"},
        {"four regions", letters(40), Enc::Ascii, Size::Size32x32, 0, {}, "]d1"},
        {"sixteen regions, two blocks", letters(250), Enc::Auto, Size::Size64x64, 0, {}, "]d1"},
        {"four blocks", letters(300), Enc::Txt, Size::Size72x72, 0, {}, "]d1"},
        {"six blocks", letters(700), Enc::Ascii, Size::Size104x104, 0, {}, "]d1"},
        {"eight blocks", letters(1200), Enc::Ascii, Size::Size132x132, 0, {}, "]d1"},
        {"the largest", letters(1500), Enc::Ascii, Size::Size144x144, 0, {}, "]d1"},
    };
    std::vector<QImage> images;
    for (const Row& row : rows) {
        TfrxBarcodeDataMatrix symbol;
        symbol.SetCodePage(row.codePage);
        symbol.SetEncoding(row.encoding);
        symbol.SetSymbolSize(row.size);
        symbol.SetText(row.text);
        EXPECT_EQ(symbol.ErrorText(), QString()) << row.name;
        // Kept in row order, since found[i] is compared with rows[i] below.
        images.push_back(Drawn(symbol, symbol.Rows2D() > 100 ? 3 : 4));
    }
    const auto found = testsupport::ReadBarcodesOfImages(images, QStringLiteral("DataMatrix"));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // Must be an ASSERT: reading found[i][0] from an empty result would be undefined.
        ASSERT_EQ(found[i].size(), 1u) << row.name;
        const QByteArray expected = !row.bytes.isEmpty() ? row.bytes
            : row.codePage == 65001                        ? row.text.toUtf8()
                                                           : row.text.toLatin1();
        EXPECT_EQ(found[i][0].bytes, expected) << row.name;
        EXPECT_EQ(found[i][0].identifier, QLatin1String(row.identifier)) << row.name;
    }
}

TEST(DataMatrix, DamagedSymbolsStillRead)
{
    // A blot and a scratch over modules, within what the check codewords mend.
    TfrxBarcodeDataMatrix symbol;
    symbol.SetSymbolSize(Size::Size26x26);
    symbol.SetText(QStringLiteral("Kelvora damaged symbol 0123456789"));
    QImage blotted = Drawn(symbol);
    // Copied before the blot is painted. QImage detaches on writing, so each image ends up with
    // its own damage only.
    QImage scratched = blotted;
    // Whitens the area of 5 x 5 modules. The factors of 4 must match the pixel size Drawn uses. A
    // 26 x 26 symbol has 28 check codewords, enough to mend 14 wrong ones.
    for (int y = 9 * 4; y < 14 * 4; ++y)
        for (int x = 8 * 4; x < 13 * 4; ++x)
            blotted.setPixel(x, y, qRgb(255, 255, 255));
    for (int x = 2 * 4; x < 24 * 4; ++x)
        for (int y = 17 * 4; y < 18 * 4; ++y)
            scratched.setPixel(x, y, qRgb(0, 0, 0));
    const auto found = testsupport::ReadBarcodesOfImages({blotted, scratched}, QStringLiteral("DataMatrix"));
    for (const auto& symbols : found) {
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].text, QStringLiteral("Kelvora damaged symbol 0123456789"));
    }
}

} // namespace
