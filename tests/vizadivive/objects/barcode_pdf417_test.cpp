#include "barcode_reader.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/code_pages.h"
#include "vizadivive/objects/barcode_pdf417.h"

#include <QImage>
#include "object_drawing.h"
#include <gtest/gtest.h>

// The PDF417 symbol: its codewords for known texts, the segments and the
// shapes the settings choose, its failures, and symbols a scanner reads,
// also after codewords have been spoiled.
namespace {

using namespace vizadivive;

using Segments = std::vector<TfrxPDF417Segment>;

// The modules at one report pixel per module and eight per row, with no
// caption, on white.
QImage Modules(const TfrxBarcodePDF417& symbol)
{
    QImage image(symbol.Columns2D() * 2, symbol.Rows2D() * 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int r = 0; r < symbol.Rows2D(); ++r)
        for (int c = 0; c < symbol.Columns2D(); ++c)
            if (symbol.IsDark(c, r))
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 2; ++x)
                        image.setPixel(c * 2 + x, r * 8 + y, qRgb(0, 0, 0));
    return image;
}

TEST(PDF417, DefaultTextIsThirtyColumnsOfThreeRowsAtLevelFive)
{
    TfrxBarcodePDF417 symbol;
    EXPECT_EQ(symbol.Columns2D(), 579);
    EXPECT_EQ(symbol.Rows2D(), 3);
    EXPECT_EQ(symbol.DataColumns(), 30);
    EXPECT_EQ(symbol.ErrorLevel(), 5);
    EXPECT_DOUBLE_EQ(symbol.AspectRatio(), 0.001);
    const std::vector<int>& cw = symbol.Codewords();
    ASSERT_EQ(cw.size(), 90u);
    // Length descriptor 5 + 21 padding, numeric latch, 112345678 in base 900.
    EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 5), (std::vector<int>{26, 902, 138, 628, 478}));
    EXPECT_EQ(std::count(cw.begin() + 5, cw.begin() + 26, 900), 21);
    EXPECT_EQ(std::vector<int>(cw.begin() + 26, cw.end()), frxPDF417ErrorCorrection({cw.begin(), cw.begin() + 26}, 64));
    // Width 579 report-pixel modules of 2, three rows of 8.
    EXPECT_EQ(symbol.Width(), 1158);
    EXPECT_EQ(symbol.Height(), 24 + 15);
}

TEST(PDF417, ErrorCorrectionOfTheSmallestLevel)
{
    // The generator (x - 3)(x - 9) gives coefficients 27 and 917; the check
    // codewords make every root of the generator a root of the message.
    const std::vector<int> data{5, 453, 178, 121};
    const std::vector<int> ec = frxPDF417ErrorCorrection(data, 2);
    ASSERT_EQ(ec.size(), 2u);
    for (int root : {3, 9}) {
        std::vector<int> message = data;
        message.insert(message.end(), ec.begin(), ec.end());
        long long value = 0;
        for (int c : message)
            value = (value * root + c) % 929;
        EXPECT_EQ(value, 0) << root;
    }
}

TEST(PDF417, SplitsBytesIntoCompactionSegments)
{
    const struct {
        QByteArray bytes;
        Segments segments;
    } rows[] = {
        {"12345678", {{'N', 0, 8}}},
        {"1234567", {{'T', 0, 7}}},
        {"1234567890123ABC", {{'N', 0, 13}, {'T', 13, 16}}},
        {"AB\xe9" "CD", {{'T', 0, 5}}},
        {"Hello\x01\x02world", {{'T', 0, 5}, {'B', 5, 7}, {'T', 7, 12}}},
        {"abc\x80\x81\x82\x83\x84\x85xyz", {{'B', 0, 12}}},
        {"Total 1234567890123 pcs", {{'T', 0, 6}, {'N', 6, 19}, {'T', 19, 23}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(frxPDF417Segments(row.bytes), row.segments) << row.bytes.toHex().toStdString();
}

TEST(PDF417, AssemblesLatchesBetweenSegments)
{
    TfrxBarcodePDF417 symbol;
    symbol.SetText(QStringLiteral("1234567890123ABC"));
    const std::vector<int>& cw = symbol.Codewords();
    EXPECT_EQ(cw[1], 902);
    // Thirteen digits take five codewords, then the text latch.
    EXPECT_EQ(cw[7], 900);
    symbol.SetCodePage(1252);
    symbol.SetText(QStringLiteral("AB\u00e9CD"));
    const std::vector<int>& text = symbol.Codewords();
    // The ECI of the code page; A, B; then the byte shift on an even place;
    // then C, D.
    EXPECT_EQ(std::vector<int>(text.begin() + 1, text.begin() + 7),
              (std::vector<int>{927, 23, 1, 913, 233, 2 * 30 + 3}));
}

TEST(PDF417, SettingsChooseTheShape)
{
    struct Row {
        int columns, rows;
        PDF417ErrorCorrection level;
        PDF417CompactionMode mode;
        QByteArray text;
        int dataColumns, symbolRows, errorLevel;
    };
    const QByteArray bytes122(122, 'x');
    const Row rows[] = {
        {0, 0, PDF417ErrorCorrection::AutoCorr, PDF417CompactionMode::AutoCompaction, "12345678", 30, 3, 5},
        // One of the two alone is ignored.
        {5, 0, PDF417ErrorCorrection::AutoCorr, PDF417CompactionMode::AutoCompaction, "12345678", 30, 3, 5},
        // 104 data codewords and 16 for level 3 do not fit 10 x 10: the rows stay.
        {10, 10, PDF417ErrorCorrection::AutoCorr, PDF417CompactionMode::Binary, bytes122, 12, 10, 3},
        // A requested level is a minimum: spare room raises it.
        {0, 0, PDF417ErrorCorrection::Level1, PDF417CompactionMode::AutoCompaction, "12345678", 30, 3, 5},
        {4, 20, PDF417ErrorCorrection::Level0, PDF417CompactionMode::AutoCompaction, "12345678", 4, 20, 5},
    };
    for (const Row& row : rows) {
        TfrxBarcodePDF417 symbol;
        symbol.SetColumns(row.columns);
        symbol.SetRows(row.rows);
        symbol.SetErrorCorrection(row.level);
        symbol.SetCompactionMode(row.mode);
        symbol.SetText(QString::fromLatin1(row.text));
        EXPECT_EQ(symbol.ErrorText(), QString());
        EXPECT_EQ(symbol.DataColumns(), row.dataColumns) << row.columns << "x" << row.rows;
        EXPECT_EQ(symbol.Rows2D(), row.symbolRows) << row.columns << "x" << row.rows;
        EXPECT_EQ(symbol.ErrorLevel(), row.errorLevel) << row.columns << "x" << row.rows;
        EXPECT_EQ(symbol.Columns2D(), 17 * row.dataColumns + 69);
    }
}

TEST(PDF417, AspectRatioIsHeldWhenItDecides)
{
    TfrxBarcodePDF417 free;
    free.SetAspectRatio(5000);
    EXPECT_DOUBLE_EQ(free.AspectRatio(), 1000);
    // A tall symbol: one column.
    EXPECT_EQ(free.DataColumns(), 1);
    TfrxBarcodePDF417 fixed;
    fixed.SetColumns(5);
    fixed.SetRows(5);
    fixed.SetAspectRatio(5000);
    EXPECT_DOUBLE_EQ(fixed.AspectRatio(), 5000);
}

TEST(PDF417, FailuresBecomeTheErrorTextAndKeepTheLastSymbol)
{
    struct Row {
        QString text;
        PDF417CompactionMode mode;
        int codePage;
        const char* message;
    };
    const Row rows[] = {
        {QString(), PDF417CompactionMode::AutoCompaction, 0, "Text cannot be null."},
        {QString(5421, u'a'), PDF417CompactionMode::AutoCompaction, 0, "The text is too big."},
        {QString(1900, u'\x01'), PDF417CompactionMode::Binary, 0, "The text is too big."},
        {QStringLiteral("12a"), PDF417CompactionMode::Numeric, 0, "Barcode must be numeric"},
        {QStringLiteral("条码"), PDF417CompactionMode::AutoCompaction, 1252, "文本中有代码页 1252 没有的字符"},
    };
    for (const Row& row : rows) {
        TfrxBarcodePDF417 symbol;
        symbol.SetCompactionMode(row.mode);
        symbol.SetCodePage(row.codePage);
        symbol.SetText(row.text);
        EXPECT_EQ(symbol.ErrorText(), QString::fromUtf8(row.message));
        EXPECT_EQ(symbol.Text(), row.text);
        EXPECT_EQ(symbol.Columns2D(), 579);
        EXPECT_EQ(symbol.Rows2D(), 3);
        // The next good encoding clears the message.
        symbol.SetCompactionMode(PDF417CompactionMode::AutoCompaction);
        symbol.SetCodePage(0);
        symbol.SetText(QStringLiteral("ok"));
        EXPECT_EQ(symbol.ErrorText(), QString());
    }
}

TEST(PDF417, ScannerReadsTheSymbols)
{
    struct Row {
        QString text;
        int codePage;
        QByteArray bytes;
    };
    const Row rows[] = {
        {QStringLiteral("12345678"), 0, "12345678"},
        {QStringLiteral("Order 1234567890123: Smith & Co., a/b (x)"), 0,
         "Order 1234567890123: Smith & Co., a/b (x)"},
        {QStringLiteral("mixed CASE text; tabs\tand\r\nlines"), 0, "mixed CASE text; tabs\tand\r\nlines"},
        {QStringLiteral("条码测试"), 0, "\xcc\xf5\xc2\xeb\xb2\xe2\xca\xd4"},
        {QStringLiteral("订单 42"), 0, "\xb6\xa9\xb5\xa5 42"},
        {QStringLiteral("AB\u00e9CD"), 1252, "AB\xe9" "CD"},
        {QStringLiteral("é"), 65001, "\xc3\xa9"},
    };
    for (const Row& row : rows) {
        TfrxBarcodePDF417 symbol;
        symbol.SetCodePage(row.codePage);
        symbol.SetText(row.text);
        ASSERT_EQ(symbol.ErrorText(), QString());
        const auto found = testsupport::ReadBarcodes(objecttests::DrawSymbol(symbol), QStringLiteral("PDF417"));
        ASSERT_EQ(found.size(), 1u) << row.text.toStdString();
        EXPECT_EQ(found[0].bytes.toHex(), row.bytes.toHex()) << row.text.toStdString();
        // The symbol names its code page, so the reader shows the text itself
        // (the reader's report keeps a text to its first line).
        if (!row.text.contains(u'\n')) {
            EXPECT_EQ(found[0].text, row.text);
        }
    }
}

TEST(PDF417, ThirtySpoiledCodewordsAreCorrectedAtLevelFive)
{
    TfrxBarcodePDF417 symbol;
    symbol.SetErrorCorrection(PDF417ErrorCorrection::Level5);
    ASSERT_EQ(symbol.ErrorLevel(), 5);
    ASSERT_EQ(symbol.Codewords().size(), 90u);
    const auto spoiled = [&symbol](int count) {
        QImage image = Modules(symbol);
        for (int k = 0; k < count; ++k) {
            const int index = k * 89 % 90;
            const int row = index / 30, column = index % 30;
            const int wrong = (symbol.Codewords()[size_t(index)] + 1) % 929;
            const quint32 pattern = frxPDF417Patterns[row % 3][wrong];
            for (int m = 0; m < 17; ++m)
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 2; ++x)
                        image.setPixel((34 + 17 * column + m) * 2 + x, row * 8 + y,
                                       (pattern >> (16 - m)) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
        return testsupport::ReadBarcodes(image, QStringLiteral("PDF417"));
    };
    const auto corrected = spoiled(30);
    ASSERT_EQ(corrected.size(), 1u);
    EXPECT_EQ(corrected[0].text, QStringLiteral("12345678"));
    // Past what the level corrects, the symbol no longer reads.
    EXPECT_TRUE(spoiled(40).empty());
}

} // namespace
