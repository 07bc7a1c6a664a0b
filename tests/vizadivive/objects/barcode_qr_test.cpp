/*
 * Checks the QR encoder from the inside out: header and data bits first, then codewords, penalty
 * scores and the symbol object, and at the end pictures that a barcode reader has to decode.
 * Binary and Bytes build the expected bits, and Head cuts the encoder's output to the same length
 * for the comparison. frxQREncode supplies codewords, version and mask, frxQRMatrix turns them
 * into modules, and Picture paints those without going through the symbol object. The tests share
 * no state, and the tables label a failure with the row's name or text.
 */
#include "barcode_reader.h"
#include "platform/graphics/canvas.h"
#include "vizadivive/objects/barcode_qr.h"

#include <QImage>
#include <QRegularExpression>
#include "object_drawing.h"
#include <gtest/gtest.h>

// The QR Code symbol: the mode, bits and version chosen for known texts,
// ECI segments with their markers, refusals, the mask penalty, the symbol's
// quiet zone and settings, and symbols a scanner reads, also with as many
// codewords spoiled as their level corrects.
namespace {

using namespace vizadivive;
using E = TQRCodeEncoding;
using L = TQRErrorLevels;

// The first count bits as a string of 0 and 1.
std::string Head(const TBitArray& bits, int count)
{
    // Stopping at the smaller of count and GetSize() keeps Get inside the array. If the encoder
    // produced too few bits, the string comes out short and the comparison fails.
    std::string out;
    for (int i = 0; i < std::min(count, bits.GetSize()); ++i)
        out += bits.Get(i) ? '1' : '0';
    return out;
}

std::string Binary(quint32 value, int width)
{
    // The most significant bit comes first, as in the symbol's own fields: Binary(5, 8) is
    // 00000101. A value too large for the width loses its upper bits without notice.
    std::string out;
    for (int i = width - 1; i >= 0; --i)
        out += (value >> i) & 1 ? '1' : '0';
    return out;
}

std::string Bytes(const QByteArray& bytes)
{
    // Bytes("AB") is 0100000101000010. A QByteArray made from a plain literal ends at the first
    // zero byte, so expected data holding a zero would need an explicit length.
    std::string out;
    for (char b : bytes)
        out += Binary(quint8(b), 8);
    return out;
}

// A matrix of n x n modules at scale pixels each, no quiet zone.
QImage Picture(const std::vector<quint8>& matrix, int n, int scale = 4)
{
    // The white fill supplies the light modules, so the loops paint just the dark ones. Cell (x,
    // y) is read from y * n + x, and a 21-module symbol at scale 4 gives an 84 x 84 picture.
    QImage image(n * scale, n * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (matrix[size_t(y) * size_t(n) + size_t(x)] != 0)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixel(x * scale + dx, y * scale + dy, qRgb(0, 0, 0));
    return image;
}

TEST(QRCode, EncodesKnownTextsInTheirModes)
{
    struct Row {
        const char* name;
        QString text;
        E encoding;
        L level;
        int codePage;
        TQRMode mode;
        int version;
        // Kanji values are packed from the Shift-JIS code: 点 is 0x935F, less 0x8140 it is 0x121F,
        // and 0x12 * 0xC0 + 0x1F gives 0x0D9F.
        std::string head; // the first bits
        // An ECI segment spends 4 + 8 bits on its number ahead of the 4 + 8 bits of the byte
        // header. AB&ECI26;中 therefore takes 24 + 16 bits and then 24 + 24.
        int bits; // all the header and data bits; -1 not checked
    };
    // The digits need 4 mode bits, a 10-bit count and the groups 123, 456 and 78 in 10, 10 and 7
    // bits, 41 together. HELLO WORLD has five pairs of 11 bits and a last character of 6; its
    // first pair, HE, is 17 * 45 + 14 = 779. Byte counts are bytes, not characters: 中文 counts 6 in
    // UTF-8. A literal such as "\xdf" "e" is split because the e would otherwise be read as one
    // more hex digit.
    const Row rows[] = {
        {"digits", QStringLiteral("12345678"), E::qrAuto, L::ecL, 0, TQRMode::qmNumeric, 1,
         "0001" + Binary(8, 10) + Binary(123, 10) + Binary(456, 10) + Binary(78, 7), 41},
        {"digits at H", QStringLiteral("12345678"), E::qrAuto, L::ecH, 0, TQRMode::qmNumeric, 1, "0001", 41},
        {"upper case", QStringLiteral("HELLO WORLD"), E::qrAuto, L::ecQ, 0, TQRMode::qmAlphanumeric, 1,
         "0010" + Binary(11, 9) + Binary(17 * 45 + 14, 11), 4 + 9 + 5 * 11 + 6},
        {"a lower-case letter", QStringLiteral("HELLO WORLd"), E::qrAuto, L::ecQ, 0, TQRMode::qmByte, 1,
         "0100" + Binary(11, 8) + Bytes("HELLO"), 4 + 8 + 88},
        {"Latin-1 as single bytes", QStringLiteral("Grüße"), E::qrAuto, L::ecL, 0, TQRMode::qmByte, 1,
         "0100" + Binary(5, 8) + Bytes("Gr\xfc\xdf" "e"), 4 + 8 + 40},
        {"above 255 as UTF-8", QStringLiteral("价 1"), E::qrAuto, L::ecL, 0, TQRMode::qmByte, 1,
         "0100" + Binary(5, 8) + Bytes("\xe4\xbb\xb7 1"), 4 + 8 + 40},
        {"byte-order mark", QStringLiteral("ab"), E::qrUTF8BOM, L::ecL, 0, TQRMode::qmByte, 1,
         "0100" + Binary(5, 8) + Bytes("\xef\xbb\xbf" "ab"), 4 + 8 + 40},
        {"Kanji", QStringLiteral("点茗"), E::qrShift_JIS, L::ecL, 0, TQRMode::qmKanji, 1,
         "1000" + Binary(2, 8) + Binary(0x0D9F, 13) + Binary(0x1AAA, 13), 4 + 8 + 26},
        {"code page 65001", QStringLiteral("中文"), E::qrAuto, L::ecL, 65001, TQRMode::qmECI, 1,
         "0111" + Binary(26, 8) + "0100" + Binary(6, 8) + Bytes("\xe4\xb8\xad\xe6\x96\x87"), 4 + 8 + 4 + 8 + 48},
        {"a marker switches to 936", QStringLiteral("&ECI29;中文"), E::qrAuto, L::ecL, 0, TQRMode::qmECI, 1,
         "0111" + Binary(29, 8) + "0100" + Binary(4, 8) + Bytes("\xd6\xd0\xce\xc4"), 24 + 32},
        {"text before a marker in ECI 3", QStringLiteral("AB&ECI26;中"), E::qrAuto, L::ecL, 0, TQRMode::qmECI, 1,
         "0111" + Binary(3, 8) + "0100" + Binary(2, 8) + Bytes("AB") + "0111" + Binary(26, 8) + "0100"
             + Binary(3, 8) + Bytes("\xe4\xb8\xad"),
         40 + 48},
        {"ECI 4 in ISO-8859-2", QStringLiteral("&ECI04;š"), E::qrAuto, L::ecL, 0, TQRMode::qmECI, 1,
         "0111" + Binary(4, 8) + "0100" + Binary(1, 8) + Bytes("\xb9"), 32},
        {"a marker without a number", QStringLiteral("&ECIab;x"), E::qrAuto, L::ecL, 0, TQRMode::qmECI, 1,
         "0111" + Binary(3, 8) + "0100" + Binary(1, 8) + Bytes("x"), 32},
        {"an empty text", QString(), E::qrAuto, L::ecL, 0, TQRMode::qmByte, 1, "0100" + Binary(0, 8), 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TQRCode code = frxQREncode(row.text, row.encoding, row.level, row.codePage);
        EXPECT_EQ(code.Mode, row.mode);
        EXPECT_EQ(code.Version, row.version);
        // The side grows by four modules a version: 21 for version 1, 177 for version 40.
        EXPECT_EQ(code.Dimension, 4 * row.version + 17);
        // Taking as many bits as the row lists lets a row pin its mode alone, like the digits at
        // level H, or the header with part of the data.
        EXPECT_EQ(Head(code.Bits, int(row.head.size())), row.head);
        if (row.bits >= 0) {
            EXPECT_EQ(code.Bits.GetSize(), row.bits);
        }
        // Data and check codewords are stored together, 19 + 7 = 26 for the digits at level L.
        EXPECT_EQ(int(code.Codewords.size()), code.NumTotalBytes);
    }
    // The first vector's sizes: 19 data and 7 check codewords in one block.
    const TQRCode digits = frxQREncode(QStringLiteral("12345678"), E::qrAuto, L::ecL, 0);
    EXPECT_EQ(digits.NumDataBytes, 19);
    EXPECT_EQ(digits.NumECBytes, 7);
    EXPECT_EQ(digits.NumRSBlocks, 1);
    // The data, the terminator up to the byte boundary, then the pad codewords.
    EXPECT_EQ(std::vector<quint8>(digits.Codewords.begin(), digits.Codewords.begin() + 8),
              (std::vector<quint8>{0x10, 0x20, 0x7B, 0x72, 0x27, 0x00, 0xEC, 0x11}));
    // Level H leaves 9 codewords, or 72 bits, for data, so the 41 bits of the digits still fit
    // version 1.
    EXPECT_EQ(frxQREncode(QStringLiteral("12345678"), E::qrAuto, L::ecH, 0).NumDataBytes, 9);
}

TEST(QRCode, RefusesTextsTheModeCannotCarryAndTextsTooLong)
{
    // This message covers two cases: a character the chosen mode has no code for, and a character
    // missing from the chosen code page, whether given as a number (1252) or by a marker (ECI 23).
    const QString fit = QStringLiteral("The text does not fit the chosen encoding");
    const QString big = QStringLiteral("The text is too big.");
    // The pairs of lengths stand on either side of the capacity of version 40. Level L has 2956
    // data codewords, 23648 bits: 7089 digits take 4 + 14 + 2363 * 10 = 23648 and fill it exactly,
    // so one more is refused. 2953 bytes take 4 + 16 + 23624 = 23644 bits, and another 8 do not
    // fit.
    const struct {
        QString text;
        E encoding;
        L level;
        int codePage;
        QString message; // empty: encodes
    } rows[] = {
        {QStringLiteral("12a34"), E::qrNumeric, L::ecL, 0, fit},
        {QStringLiteral("HELLO world"), E::qrAlphanumeric, L::ecL, 0, fit},
        {QStringLiteral("价格"), E::qrISO88591, L::ecL, 0, fit},
        {QStringLiteral("ab"), E::qrShift_JIS, L::ecL, 0, fit},
        {QStringLiteral("点a"), E::qrShift_JIS, L::ecL, 0, fit},
        {QStringLiteral("中文"), E::qrAuto, L::ecL, 1252, fit},
        {QStringLiteral("&ECI23;中文"), E::qrAuto, L::ecL, 0, fit},
        {QString(7089, u'7'), E::qrAuto, L::ecL, 0, {}},
        {QString(7090, u'7'), E::qrAuto, L::ecL, 0, big},
        {QString(4296, u'A'), E::qrAuto, L::ecL, 0, {}},
        {QString(4297, u'A'), E::qrAuto, L::ecL, 0, big},
        {QString(2953, u'a'), E::qrAuto, L::ecL, 0, {}},
        {QString(2954, u'a'), E::qrAuto, L::ecL, 0, big},
        {QString(1273, u'a'), E::qrAuto, L::ecH, 0, {}},
        {QString(1274, u'a'), E::qrAuto, L::ecH, 0, big},
        {QString(1817, QChar(0x70B9)), E::qrShift_JIS, L::ecL, 0, {}},
        {QString(1818, QChar(0x70B9)), E::qrShift_JIS, L::ecL, 0, big},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.left(12).toStdString() + " " + std::to_string(row.text.size()));
        // The message stays empty unless the encoder throws, so the one comparison at the end
        // catches a wrong refusal as well as a text that was encoded but should have been refused.
        QString message;
        try {
            const TQRCode code = frxQREncode(row.text, row.encoding, row.level, row.codePage);
            if (row.message.isEmpty()) {
                // The accepted rows hold the longest text for their mode and level, so they need
                // the largest version.
                EXPECT_EQ(code.Version, 40);
            }
        } catch (const platform::Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, row.message);
    }
}

TEST(QRCode, PenaltyRulesScoreTheirPatterns)
{
    struct Row {
        const char* name;
        int n;
        std::vector<int> dark; // cells y * n + x
        TQRPenalty expected;
    };
    std::vector<int> all(25);
    for (int i = 0; i < 25; ++i)
        all[size_t(i)] = i;
    // Eighty and seventy per cent dark: every cell but one row or three of a
    // 10 x 10 matrix.
    std::vector<int> eighty, seventy;
    for (int i = 0; i < 100; ++i) {
        // i % 10 is the column: the first eight columns are dark here, 80 of the 100 cells, and
        // the first seven in the other matrix.
        if (i % 10 < 8)
            eighty.push_back(i);
        if (i % 10 < 7)
            seventy.push_back(i);
    }
    // In the finder-like matrix a run of five scores 3, and 1 more for each further cell. Ten
    // light rows of 11 give 9 each, the five columns with a dark top have light runs of 10 and
    // give 8, and the six light columns give 9. Light 2 x 2 squares number 3 along the top row and
    // 9 * 10 below it, at 3 points apiece.
    const Row rows[] = {
        // Five rows and five columns of one run (3 each), sixteen squares.
        {"all dark", 5, all, {30, 48, 0, 1}},
        // One finder-like row with four light cells after it; the other
        // rows and columns are long light runs.
        {"finder-like row", 11, {0, 2, 3, 4, 6}, {90 + 5 * 8 + 6 * 9, 3 * (3 + 90), 40, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<quint8> m(size_t(row.n) * size_t(row.n), 0);
        for (int cell : row.dark)
            m[size_t(cell)] = 1;
        const TQRPenalty p = frxQRPenalty(m.data(), row.n);
        EXPECT_EQ(p.Rule1, row.expected.Rule1);
        EXPECT_EQ(p.Rule2, row.expected.Rule2);
        EXPECT_EQ(p.Rule3, row.expected.Rule3);
        EXPECT_EQ(p.Rule4, row.expected.Rule4);
    }
    // Both matrices score under other rules too, so just Rule4 is compared. It changes from 0 to 1
    // somewhere between 70 and 80 per cent dark.
    for (const auto& [cells, rule4] : {std::pair{eighty, 1}, std::pair{seventy, 0}}) {
        std::vector<quint8> m(100, 0);
        for (int cell : cells)
            m[size_t(cell)] = 1;
        EXPECT_EQ(frxQRPenalty(m.data(), 10).Rule4, rule4) << cells.size() << " dark";
    }
}

TEST(QRCode, SymbolHasItsQuietZoneAndSettings)
{
    // A new symbol is already encoded, without any setter being called: version 1 at 4 pixels a
    // module, 21 * 4 = 84.
    TfrxBarcodeQR symbol;
    EXPECT_EQ(symbol.Columns2D(), 21);
    EXPECT_EQ(symbol.Rows2D(), 21);
    EXPECT_EQ(symbol.PixelSize(), 4);
    EXPECT_EQ(symbol.Width(), 84);
    // Four light modules on every side; the finder's corner moves in.
    symbol.SetModuleQuietZone(4);
    EXPECT_EQ(symbol.Columns2D(), 29);
    EXPECT_EQ(symbol.Rows2D(), 29);
    for (int i = 0; i < 29; ++i)
        for (int k = 0; k < 4; ++k) {
            // The swapped and mirrored indices cover the left, top, right and bottom bands in
            // turn; IsDark counts from the outer corner of the quiet zone, not from the first
            // module.
            EXPECT_FALSE(symbol.IsDark(k, i));
            EXPECT_FALSE(symbol.IsDark(i, k));
            EXPECT_FALSE(symbol.IsDark(28 - k, i));
            EXPECT_FALSE(symbol.IsDark(i, 28 - k));
        }
    EXPECT_TRUE(symbol.IsDark(4, 4));
    for (int outside : {101, -1}) {
        // Values out of range are dropped, not moved to the nearest limit, so the 4 set before
        // stays.
        symbol.SetModuleQuietZone(outside);
        EXPECT_EQ(symbol.ModuleQuietZone(), 4) << outside;
        EXPECT_EQ(symbol.Columns2D(), 29) << outside;
    }
    // The level encodes again even when it stays; the option only when it changes.
    symbol.SetErrorText(QStringLiteral("x"));
    symbol.SetErrorLevels(TQRErrorLevels::ecL);
    EXPECT_EQ(symbol.ErrorText(), QString());
    symbol.SetErrorText(QStringLiteral("x"));
    symbol.SetEncoding(TQRCodeEncoding::qrAuto);
    EXPECT_EQ(symbol.ErrorText(), QStringLiteral("x"));
    symbol.SetEncoding(TQRCodeEncoding::qrNumeric);
    EXPECT_EQ(symbol.ErrorText(), QString());
    // A code page switches to ECI at once.
    symbol.SetEncoding(TQRCodeEncoding::qrAuto);
    symbol.SetCodePage(65001);
    EXPECT_EQ(symbol.Code().Mode, TQRMode::qmECI);
    EXPECT_EQ(Head(symbol.Code().Bits, 12), "0111" + Binary(26, 8));
    // A refused text keeps the last symbol and shows why.
    symbol.SetCodePage(0);
    symbol.SetEncoding(TQRCodeEncoding::qrNumeric);
    // The picture is taken after the settings, which can encode anew, and before the refused text,
    // so the two images differ only if the refusal touched the symbol.
    const QByteArray before = symbol.Image();
    symbol.SetText(QStringLiteral("12a34"));
    EXPECT_EQ(symbol.ErrorText(), QStringLiteral("The text does not fit the chosen encoding"));
    EXPECT_EQ(symbol.Image(), before);
    // A refused text is stored all the same, so Text and Image belong to different values until a
    // good text arrives.
    EXPECT_EQ(symbol.Text(), QStringLiteral("12a34"));
}

TEST(QRCode, PropertiesHoldThePixelSizeAndCopyTheOptions)
{
    TfrxBarcodeQR a, b;
    TfrxQRProperties pa, pb;
    // The property objects write through to the symbol named by SetWhose, which is why the results
    // are read from a and b and both links must stand before any setter or Assign.
    pa.SetWhose(&a);
    pb.SetWhose(&b);
    pa.SetPixelSize(1);
    // The property raises 1 to its lower limit of 2.
    EXPECT_EQ(a.PixelSize(), 2);
    pa.SetPixelSize(6);
    pa.SetEncoding(TQRCodeEncoding::qrAlphanumeric);
    pa.SetErrorLevels(TQRErrorLevels::ecQ);
    pa.SetQuietZone(2);
    pa.SetCodePage(936);
    pb.Assign(&pa);
    EXPECT_EQ(b.Encoding(), TQRCodeEncoding::qrAlphanumeric);
    EXPECT_EQ(b.ErrorLevels(), TQRErrorLevels::ecQ);
    EXPECT_EQ(b.ModuleQuietZone(), 2);
    EXPECT_EQ(b.CodePage(), 936);
    // Assign carries over the other four options but not the pixel size: a has 6 by now, while b
    // keeps its default of 4.
    EXPECT_EQ(b.PixelSize(), 4);
}

TEST(QRCode, ScannersReadEveryModeLevelAndVersion)
{
    struct Row {
        const char* name;
        QString text;
        E encoding;
        L level;
        int codePage;
        int version; // 0: not checked
        QByteArray bytes; // empty: the text as UTF-8
        bool eci;
    };
    // Steps of 7 modulo 10 run through the ten digits (0, 7, 4, 1 and so on). The longest text
    // runs from A to z, and its lower-case letters rule out the alphanumeric mode.
    QString digits340, bytes200, bytes2900;
    for (int i = 0; i < 340; ++i)
        digits340 += QChar(u'0' + (i * 7) % 10);
    for (int i = 0; i < 200; ++i)
        bytes200 += QChar(u'a' + i % 26);
    for (int i = 0; i < 2900; ++i)
        bytes2900 += QChar(u'A' + (i * 11) % 58);
    // The checked versions are thresholds: 7 is the first with version information beside the
    // finders, 10 the first with a 16-bit byte count, 40 the largest.
    const Row rows[] = {
        {"numeric", QStringLiteral("12345678"), E::qrAuto, L::ecL, 0, 1, {}, false},
        {"alphanumeric", QStringLiteral("HELLO WORLD $%*+-./:"), E::qrAuto, L::ecM, 0, 0, {}, false},
        {"Latin-1 bytes", QStringLiteral("Grüße, Kelvora"), E::qrAuto, L::ecQ, 0, 0, "Gr\xfc\xdf" "e, Kelvora", false},
        {"UTF-8", QStringLiteral("报表 Kelvora ✓"), E::qrAuto, L::ecH, 0, 0, {}, false},
        {"UTF-8 with its mark", QStringLiteral("报表"), E::qrUTF8BOM, L::ecM, 0, 0, "\xef\xbb\xbf报表", false},
        {"Kanji", QStringLiteral("点茗漢字"), E::qrShift_JIS, L::ecQ, 0, 0, "\x93\x5f\xe4\xaa\x8a\xbf\x8e\x9a", false},
        {"version information", digits340, E::qrAuto, L::ecL, 0, 7, {}, false},
        {"16-bit counts", bytes200, E::qrAuto, L::ecM, 0, 10, {}, false},
        {"version 40", bytes2900, E::qrAuto, L::ecL, 0, 40, {}, false},
        {"ECI 26", QStringLiteral("价格 Preis"), E::qrAuto, L::ecM, 65001, 0, {}, true},
        {"ECI markers", QStringLiteral("&ECI29;中文&ECI26;报"), E::qrAuto, L::ecL, 0, 0, "\xd6\xd0\xce\xc4\xe6\x8a\xa5",
         true},
    };
    std::vector<QImage> images;
    for (const Row& row : rows) {
        TfrxBarcodeQR symbol;
        symbol.SetEncoding(row.encoding);
        symbol.SetErrorLevels(row.level);
        symbol.SetCodePage(row.codePage);
        symbol.SetPixelSize(3);
        // The text goes in last so that it is encoded with every setting in place, and the error
        // checked next concerns this text and not the default one.
        symbol.SetText(row.text);
        EXPECT_EQ(symbol.ErrorText(), QString()) << row.name;
        if (row.version != 0) {
            EXPECT_EQ(symbol.Code().Version, row.version) << row.name;
        }
        images.push_back(objecttests::DrawSymbol(symbol));
    }
    const auto found = testsupport::ReadBarcodesOfImages(images, QStringLiteral("QRCode"));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // A fatal check, because the following lines read element 0 and an unread symbol would
        // leave the list empty.
        ASSERT_EQ(found[i].size(), 1u) << row.name;
        // Without an ECI the character set is the reader's guess, so the raw bytes are the
        // dependable result; the decoded text is compared for ECI rows alone.
        EXPECT_EQ(found[i][0].bytes, row.bytes.isEmpty() ? row.text.toUtf8() : row.bytes) << row.name;
        EXPECT_EQ(found[i][0].hasEci, row.eci) << row.name;
        if (row.eci) {
            // Markers steer the encoder and are not part of the message: &ECI29;中文&ECI26;报 reads
            // back as 中文报. remove() edits in place, hence the copy of the const row's text.
            EXPECT_EQ(found[i][0].text, QString(row.text).remove(QRegularExpression(QStringLiteral("&ECI..;"))))
                << row.name;
        }
    }
}

TEST(QRCode, SpoiledCodewordsAreCorrectedUpToTheLevel)
{
    // Version 5 at every level: half of each block's check codewords may be
    // wrong; one more in the first block is past correcting.
    const QString text = QStringLiteral("Kelvora 5");
    std::vector<QImage> images;
    std::vector<bool> readable;
    for (L level : {L::ecL, L::ecM, L::ecQ, L::ecH}) {
        QString padded = text;
        TQRCode code = frxQREncode(padded, E::qrISO88591, level, 0);
        // Dots are added one at a time until the text needs version 5. The final length differs by
        // level, since more check codewords leave less room for data.
        while (code.Version < 5) {
            padded += u'.';
            code = frxQREncode(padded, E::qrISO88591, level, 0);
        }
        const int blocks = code.NumRSBlocks;
        // Level M, for example, has 2 blocks of 24 check codewords, so 12 in each can be wrong.
        // Codewords 0 to 23 are spoiled, and the extra one is 12 * 2 + 0 = 24, the thirteenth of
        // the first block.
        const int perBlock = code.NumECBytes / blocks;
        for (int extra : {0, 1}) {
            // Each variant spoils its own copy. XOR with a non-zero constant is certain to change
            // a codeword, so the number of errors is exact.
            std::vector<quint8> cw = code.Codewords;
            // Codeword k of every block sits at k * blocks + block while all
            // blocks still have it.
            for (int b = 0; b < blocks; ++b)
                for (int k = 0; k < perBlock / 2 + (b == 0 ? extra : 0); ++k)
                    cw[size_t(k * blocks + b)] ^= 0x5A;
            // The matrix is built with the original version, level and mask, so the damage lies in
            // the codewords and not in the format information.
            images.push_back(Picture(frxQRMatrix(cw, code.Version, level, code.MaskPattern), code.Dimension));
            readable.push_back(extra == 0);
        }
    }
    const auto found = testsupport::ReadBarcodesOfImages(images, QStringLiteral("QRCode"));
    for (size_t i = 0; i < images.size(); ++i) {
        // Past the limit a reader may report nothing or a wrong text, and both count as unread.
        // startsWith disregards the padding dots.
        const bool read = found[i].size() == 1 && found[i][0].text.startsWith(text);
        // Two pictures are made per level, so i / 2 is the level's place in the list: picture 5 is
        // the third level, past correcting.
        EXPECT_EQ(read, readable[i]) << "level " << i / 2 << (readable[i] ? " corrected" : " past correcting");
    }
}

} // namespace
