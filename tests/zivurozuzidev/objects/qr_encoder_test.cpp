/*
 * Checks the QR encoder from two sides: its data codewords, mask choice and function modules are
 * compared with worked-out values, and finished symbols are drawn as images and read back by a
 * barcode reader. The tests configure an encoder through the shared Encode helper and then inspect
 * either the encoder itself, the segments parsed from its data codewords, or the image drawn from
 * its modules. The mask tests go below Encode: they place function patterns first, then codewords,
 * and apply the masks one by one. The scanner tests collect their images and read them in one
 * call, so each result is matched to its row by index.
 */
#include "barcode_reader.h"
#include "qr_test_support.h"
#include "platform/barcodes/qr_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The second engine's QR Code encoder: data codewords, segments and
// refusals for known inputs, the mask choice, the function modules, and
// symbols a scanner reads in every version range, level, mode and mask,
// connected into a block, and with as many codewords spoiled as the level
// corrects.
namespace {

using namespace qrtests;
using platform::TQREncoder;

std::unique_ptr<TQREncoder> NewEncoder()
{
    return std::make_unique<TQREncoder>();
}

// The braces pick the vector's range constructor, because pointers do not convert to quint8. The
// result is a copy, so it stays usable when the same encoder encodes again.
std::vector<quint8> DataWords(const TQREncoder& encoder)
{
    return {encoder.DataWords(), encoder.DataWords() + encoder.DataWordCount()};
}

TEST(QREncoder, EncodesKnownInputsIntoTheirSegments)
{
    // Version 1, level 0 (L), with -1 leaving both the segment modes and the mask to the encoder.
    const Settings jis{1, 0, -1, -1, true};
    // Modes are numbered 0 numeric, 1 alphanumeric, 2 byte and 3 Kanji. Splitting has to pay for
    // its extra headers: ABC123456789DEF takes 96 bits as one alphanumeric segment and 104 split
    // in three, while the input with 20 digits takes 141 bits split and 156 whole. At 1-L there
    // are 152 bits, so 17 bytes (4 + 8 + 136 = 148) fit and 18 (156) do not.
    const struct {
        const char* name;
        QByteArray bytes;
        Settings settings;
        int result;
        std::vector<Segment> segments;
        int emodeR;
    } rows[] = {
        {"nothing", "", jis, 0, {}, -1},
        {"digits without JIS", "12345", {1, 0, -1, -1, false}, 0, {{2, 5}}, 2},
        {"digits inside letters", "ABC123456789DEF", jis, 0, {{1, 15}}, 1},
        {"a long run of digits", "ABC12345678901234567890DEF", jis, 0, {{1, 3}, {0, 20}, {1, 3}}, 1},
        {"lower case with digits", "abc123", jis, 0, {{2, 6}}, 2},
        {"digits then lower case", "0123456789abc", jis, 0, {{0, 10}, {2, 3}}, 2},
        {"HELLO world", "HELLO world", jis, 0, {{1, 6}, {2, 5}}, 2},
        {"a Kanji pair", "\x93\x5f", jis, 0, {{3, 1}}, 3},
        {"EB C0 is no Kanji", "\xeb\xc0", jis, 0, {{2, 2}}, 2},
        {"17 bytes fit 1-L", QByteArray(17, 'a'), jis, 0, {{2, 17}}, 2},
        {"18 bytes do not", QByteArray(18, 'a'), jis, -1, {}, -1},
        {"fixed numeric", "0123", {1, 0, 0, -1, true}, 0, {{0, 4}}, 0},
        {"fixed alphanumeric", "AB 1", {1, 3, 1, -1, true}, 0, {{1, 4}}, 1},
        {"fixed byte", "a~\xff", {1, 0, 2, -1, true}, 0, {{2, 3}}, 2},
        {"fixed Kanji", "\x93\x5f\xe4\xaa", {1, 0, 3, -1, true}, 0, {{3, 2}}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto encoder = NewEncoder();
        EXPECT_EQ(Encode(*encoder, row.bytes, row.settings), row.result);
        // In the rows with several segments the expected value is the mode of the last one; it is
        // -1 when nothing was encoded or the input was refused.
        EXPECT_EQ(encoder->EmodeR(), row.emodeR);
        // A refused input has no segments to compare, so the stream is parsed after a success
        // only.
        if (row.result == 0) {
            EXPECT_EQ(Segments(*encoder), row.segments) << Describe(Segments(*encoder));
        }
    }
}

TEST(QREncoder, TerminatesAndPadsTheDataCodewords)
{
    auto encoder = NewEncoder();
    ASSERT_EQ(Encode(*encoder, "", {1, 0, -1, -1, true}), 0);
    // With no segment at all, the four terminator bits are filled up to one zero codeword, and the
    // other 18 of the 19 codewords of 1-L alternate between the two pad values.
    std::vector<quint8> empty{0x00};
    for (int i = 0; i < 18; ++i)
        empty.push_back(i % 2 == 0 ? 0xEC : 0x11);
    EXPECT_EQ(DataWords(*encoder), empty);
    ASSERT_EQ(Encode(*encoder, "12345", {1, 0, -1, -1, false}), 0);
    const std::vector<quint8> digits = DataWords(*encoder);
    // Byte mode writes 0100, the count 00000101 and then 31 to 35 hex, so every character
    // straddles two codewords. These 52 bits and the four terminator bits end exactly after seven
    // codewords, and padding begins with EC.
    EXPECT_EQ(std::vector<quint8>(digits.begin(), digits.begin() + 9),
              (std::vector<quint8>{0x40, 0x53, 0x13, 0x23, 0x33, 0x43, 0x50, 0xEC, 0x11}));
    // One bit left: a terminator of one bit and no pad.
    ASSERT_EQ(Encode(*encoder, QByteArray(41, '9'), {1, 0, 0, -1, true}), 0);
    // 41 digits take 4 + 10 + 13 * 10 + 7 = 151 of the 152 bits.
    EXPECT_EQ(Segments(*encoder), (std::vector<Segment>{{0, 41}}));
    // 99 is 1100011 in seven bits; with the single terminator bit 0 it becomes 11000110, or C6.
    EXPECT_EQ(encoder->DataWords()[18], 0xC6); // the pair 99 in 7 bits, then the terminator
    // A connected symbol starts with its place, the block's size and the parity.
    encoder->SetMode(platform::qrConnect);
    // The header stores both numbers less one: 0011, place 0001, size 0010, then the parity 5A.
    // The alphanumeric indicator 0010 follows in the middle of the third codeword, which gives 31
    // 25 A2, and 00 is the start of the nine-bit count.
    encoder->SetIcount(2);
    encoder->SetCount(3);
    encoder->SetParity(0x5A);
    ASSERT_EQ(Encode(*encoder, "A", {1, 0, -1, -1, true}), 0);
    EXPECT_EQ(std::vector<quint8>(encoder->DataWords(), encoder->DataWords() + 4),
              (std::vector<quint8>{0x31, 0x25, 0xA2, 0x00}));
}

TEST(QREncoder, FixedModesRefuseBytesTheyCannotCarry)
{
    // The rows sit close to the limits. C1 is the letter A with its top bit set, so a lookup by
    // the low seven bits alone would accept it; the trail byte 3F is one below 40, the lowest
    // allowed; and 42 digits need 154 bits where 1-L has 152.
    const struct {
        const char* name;
        QByteArray bytes;
        int emode;
    } rows[] = {
        {"a letter among digits", "12a4", 0},
        {"lower case", "Ab", 1},
        {"a byte above 7F", "A\xc1", 1},
        {"an odd Kanji count", "\x93\x5f\x93", 3},
        {"a trail byte outside the range", "\x93\x3f", 3},
        {"a pair above EB BF", "\xeb\xc0", 3},
        {"a lead byte outside the range", "\xa0\x5f", 3},
        {"too long for the version", QByteArray(42, '7'), 0},
    };
    // A new encoder for each row keeps one refusal from influencing the next.
    for (const auto& row : rows) {
        auto encoder = NewEncoder();
        EXPECT_EQ(Encode(*encoder, row.bytes, {1, 0, row.emode, -1, true}), -1) << row.name;
    }
}

TEST(QREncoder, EqualPenaltiesKeepTheLowerMask)
{
    // The first of a run of inputs whose two best masks score alike.
    auto encoder = NewEncoder();
    bool tied = false;
    // The search stops at the first tied input, so only that one is checked against the encoder's
    // own choice.
    for (int i = 0; i < 2000 && !tied; ++i) {
        const QByteArray text = "K" + QByteArray::number(i);
        ASSERT_EQ(Encode(*encoder, text, {1, 0, -1, -1, true}), 0);
        // Masks are scored before the format information is placed.
        encoder->PlaceFunctionPatterns();
        // Codewords go in after the function patterns, since they fill the modules those patterns
        // leave free.
        encoder->PlaceCodewords();
        int best = -1, bestScore = 0, ties = 0;
        // A mask replaces the best one only with a strictly lower score, so best ends as the
        // lowest mask among equals. Scores of 400, 380, 380 and then higher ones leave best = 1
        // and ties = 1; a new best resets the ties counted for the old one.
        for (int mask = 0; mask < 8; ++mask) {
            // The codewords are not placed again between masks, so the loop relies on each call
            // replacing the mask before it instead of adding to it.
            encoder->ApplyMask(mask);
            const int score = encoder->Penalty();
            if (best < 0 || score < bestScore)
                best = mask, bestScore = score, ties = 0;
            else if (score == bestScore)
                ++ties;
        }
        if (ties == 0)
            continue;
        tied = true;
        // The loop above left the symbol under mask 7. Encoding the text again lets the encoder
        // make its own choice, which must be the lowest of the tied masks.
        ASSERT_EQ(Encode(*encoder, text, {1, 0, -1, -1, true}), 0);
        EXPECT_EQ(encoder->MasktypeR(), best) << text.constData();
    }
    // Without a tied input the comparison in the loop would never run, and the test would pass
    // without having checked anything.
    EXPECT_TRUE(tied);
}

// The penalty counted module by module, line by line: runs of five or more
// alike score their length less 2, a dark-light-dark-dark-dark-light-dark
// pattern with light or the edge on both sides 40, a 2 x 2 block alike 3,
// and each full 5 % the dark share lies from half 10.
int PlainPenalty(const TQREncoder& encoder)
{
    const int n = encoder.Modules();
    int score = 0;
    int dark = 0;
    // The first turn reads rows and the second columns, so both directions go through the same run
    // and pattern rules.
    for (int turn = 0; turn < 2; ++turn)
        for (int a = 0; a < n; ++a) {
            std::vector<int> line(size_t(n) + 2, 0); // the edges count as light
            for (int b = 0; b < n; ++b)
                line[size_t(b) + 1] = turn == 0 ? encoder.IsDark(a, b) : encoder.IsDark(b, a);
            // Runs are measured over indices 1 to n only, which keeps the added light edges from
            // lengthening a run at the border.
            for (int b = 1; b <= n;) {
                int end = b;
                while (end <= n && line[size_t(end)] == line[size_t(b)])
                    ++end;
                // Five alike score 3, six score 4, and so on; a run counts once at its full length
                // because b then jumps to its end.
                if (end - b >= 5)
                    score += end - b - 2;
                b = end;
            }
            // Seven modules of the pattern between one light module on each side. Thanks to the
            // two added edge entries, a pattern touching the border matches as well.
            const int finder[9] = {0, 1, 0, 1, 1, 1, 0, 1, 0};
            for (int b = 0; b + 9 <= n + 2; ++b)
                if (std::equal(finder, finder + 9, line.begin() + b))
                    score += 40;
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            dark += encoder.IsDark(i, j);
            // The bounds are tested first, so IsDark is not asked for a module outside the symbol.
            // Blocks may overlap: a 3 x 3 area of one colour holds four of them and scores 12.
            if (i + 1 < n && j + 1 < n && encoder.IsDark(i, j + 1) == encoder.IsDark(i, j)
                && encoder.IsDark(i + 1, j) == encoder.IsDark(i, j) && encoder.IsDark(i + 1, j + 1) == encoder.IsDark(i, j))
                score += 3;
        }
    // Both divisions drop the fraction. With 190 of 441 modules dark the share is 43, which lies 7
    // from half, and 7 / 5 gives one step, or 10 points.
    return score + 10 * (std::abs(dark * 100 / (n * n) - 50) / 5);
}

TEST(QREncoder, ThePenaltyScoresEveryRuleOnEveryMask)
{
    auto encoder = NewEncoder();
    // An empty text that leaves little but padding, a mixed text, and a long run of one byte value
    // in a version that also has version information areas.
    const struct {
        QByteArray text;
        Settings settings;
    } rows[] = {
        {"", {1, 0, -1, -1, true}},
        {"KELVORA 1234567890", {2, 3, -1, -1, true}},
        {QByteArray(120, '\xff'), {7, 1, -1, -1, true}},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Encode(*encoder, row.text, row.settings), 0);
        // Encode has finished the symbol with its own mask, so patterns and codewords are placed
        // afresh before the eight masks are scored.
        encoder->PlaceFunctionPatterns();
        encoder->PlaceCodewords();
        for (int mask = 0; mask < 8; ++mask) {
            encoder->ApplyMask(mask);
            EXPECT_EQ(encoder->Penalty(), PlainPenalty(*encoder)) << row.text.size() << " bytes, mask " << mask;
        }
    }
}

TEST(QREncoder, PlacesTheFunctionModulesAndTheInformationWords)
{
    auto encoder = NewEncoder();
    // The dark module of version 1.
    ASSERT_EQ(Encode(*encoder, "X", {1, 0, -1, -1, true}), 0);
    // This module is dark in every QR symbol, at row 4 * version + 9, column 8; for version 1 that
    // is row 13.
    EXPECT_TRUE(encoder->IsDark(13, 8));
    EXPECT_TRUE(encoder->Module(13, 8) & TQREncoder::FunctionBit);
    // A fixed mask is the one in the format bits (the first copy, around
    // the top-left finder).
    ASSERT_EQ(Encode(*encoder, "X", {1, 2, -1, 3, true}), 0);
    EXPECT_EQ(encoder->MasktypeR(), 3);
    int format = 0;
    // Bit 0 is at the top of column 8 and bit 14 at the left end of row 8. Row 6 and column 6 are
    // skipped because the timing patterns run there.
    const int places[15][2] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
                               {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};
    for (int bit = 0; bit < 15; ++bit)
        format |= int(encoder->IsDark(places[bit][0], places[bit][1])) << bit;
    // The XOR removes the fixed format mask and the shift drops the ten check bits, leaving two
    // level bits and three mask bits. Level 2 in the settings appears as 11 here, because the
    // symbol uses its own code for the levels.
    EXPECT_EQ((format ^ 0x5412) >> 10, 0b11011); // Q, then mask 011
    // Version 7 carries 000111 110010 010100 in both version areas; version 6 none.
    ASSERT_EQ(Encode(*encoder, "X", {7, 0, -1, -1, true}), 0);
    // Version 7 has 45 modules a side, so s - 11 is 34: the areas cover columns 34 to 36 of rows 0
    // to 5, and the same places with row and column exchanged.
    const int s = encoder->Modules();
    int upper = 0, lower = 0;
    for (int bit = 0; bit < 18; ++bit) {
        upper |= int(encoder->IsDark(bit / 3, s - 11 + bit % 3)) << bit;
        lower |= int(encoder->IsDark(s - 11 + bit % 3, bit / 3)) << bit;
    }
    EXPECT_EQ(upper, 0b000111110010010100);
    EXPECT_EQ(lower, 0b000111110010010100);
    ASSERT_EQ(Encode(*encoder, "X", {6, 0, -1, -1, true}), 0);
    // In version 6 the same places belong to the data, so none of them may carry the function bit.
    for (int bit = 0; bit < 18; ++bit)
        EXPECT_FALSE(encoder->Module(bit / 3, encoder->Modules() - 11 + bit % 3) & TQREncoder::FunctionBit) << bit;
}

TEST(QREncoder, ScannersReadEveryVersionRangeLevelModeAndMask)
{
    QByteArray digits, letters, bytes;
    // The steps 7, 11 and 13 share no factor with 10, 45 and 95, so each text runs through its
    // whole character set before it repeats. 3000 characters cover the longest cut below, 2953.
    for (int i = 0; i < 3000; ++i) {
        digits += char('0' + i * 7 % 10);
        letters += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:"[i * 11 % 45];
        bytes += char(0x20 + i * 13 % 0x5F);
    }
    // Four two-byte characters repeated to 160 bytes; the cuts below have even lengths so that no
    // character is halved.
    const QByteArray kanji = QByteArray("\x93\x5f\xe4\xaa\x8a\xbf\x8e\x9a").repeated(20);
    // The width of the count field changes at versions 10 and 27, and the rows have versions from
    // all three ranges. Some fill their symbol: 41 digits are the most 1-L holds, 38 letters the
    // most for 2-M, and 2953 bytes the most for 40-L.
    const struct {
        const char* name;
        Settings settings;
        QByteArray data;
    } rows[] = {
        {"1-L numeric", {1, 0, -1, -1, true}, digits.left(41)},
        {"1-H mixed", {1, 3, -1, -1, true}, "AB12cd"},
        {"2-M letters", {2, 1, -1, -1, true}, letters.left(38)},
        {"2-Q Kanji", {2, 2, -1, -1, true}, kanji.left(16)},
        {"7-Q fixed numeric", {7, 2, 0, -1, true}, digits.left(199)},
        {"7-H fixed Kanji", {7, 3, 3, -1, true}, kanji.left(60)},
        {"10-L mixed", {10, 0, -1, -1, true}, letters.left(100) + digits.left(50) + bytes.left(80)},
        {"10-M bytes without JIS", {10, 1, -1, -1, false}, bytes.left(200)},
        {"27-Q fixed alphanumeric", {27, 2, 1, -1, true}, letters.left(800)},
        {"27-H fixed bytes", {27, 3, 2, -1, true}, bytes.left(400)},
        {"40-L bytes", {40, 0, -1, -1, false}, bytes.left(2953)},
        {"40-M mixed", {40, 1, -1, -1, true}, digits.left(1500) + letters.left(1000)},
        {"mask 0", {2, 0, -1, 0, true}, "MASK 0"},
        {"mask 1", {2, 0, -1, 1, true}, "MASK 1"},
        {"mask 2", {2, 0, -1, 2, true}, "MASK 2"},
        {"mask 3", {2, 0, -1, 3, true}, "MASK 3"},
        {"mask 4", {2, 0, -1, 4, true}, "MASK 4"},
        {"mask 5", {2, 0, -1, 5, true}, "MASK 5"},
        {"mask 6", {2, 0, -1, 6, true}, "MASK 6"},
        {"mask 7", {2, 0, -1, 7, true}, "MASK 7"},
    };
    std::vector<QImage> images;
    for (const auto& row : rows) {
        auto encoder = NewEncoder();
        ASSERT_EQ(Encode(*encoder, row.data, row.settings), 0) << row.name;
        images.push_back(SymbolImage(*encoder));
    }
    const auto found = testsupport::ReadBarcodesOfImages(images, QStringLiteral("QRCode"));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(found[i].size(), 1u) << rows[i].name;
        // The size check above does not stop the test, so an unread symbol must not be indexed.
        if (!found[i].empty()) {
            EXPECT_EQ(found[i][0].bytes, rows[i].data) << rows[i].name;
        }
    }
}

TEST(QREncoder, ScannersReadEachSymbolOfAConnectedBlock)
{
    const QByteArray chunks[] = {"KELVORA-", "CONNECTED-", "BLOCK"};
    // The parity is the XOR of the bytes of the whole block, not of one chunk, and every symbol
    // carries the same value. For these three chunks it is 94.
    int parity = 0;
    for (const QByteArray& chunk : chunks)
        for (char c : chunk)
            parity ^= quint8(c);
    std::vector<QImage> images;
    for (int i = 0; i < 3; ++i) {
        auto encoder = NewEncoder();
        encoder->SetMode(platform::qrConnect);
        encoder->SetIcount(i + 1);
        encoder->SetCount(3);
        encoder->SetParity(parity);
        ASSERT_EQ(Encode(*encoder, chunks[i], {2, 1, -1, -1, true}), 0);
        images.push_back(SymbolImage(*encoder));
    }
    const auto found = testsupport::ReadBarcodesOfImages(images, QStringLiteral("QRCode"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(found[size_t(i)].empty()) << i;
        EXPECT_EQ(found[size_t(i)][0].bytes, chunks[i]);
        EXPECT_EQ(found[size_t(i)][0].structuredAppend,
                  QStringLiteral("symbol %1 of 3 (parity/id: '%2')").arg(i + 1).arg(parity));
    }
    // The reader joins the block it read over the run, after the last symbol.
    ASSERT_EQ(found[2].size(), 2u);
    EXPECT_EQ(found[2][1].bytes, "KELVORA-CONNECTED-BLOCK");
}

TEST(QREncoder, SpoiledCodewordsAreCorrectedUpToTheLevel)
{
    // Version 7 at every level: r check codewords of every block spoiled
    // are corrected; one more in the first block is past correcting.
    const QByteArray text = "SPOILED CODEWORDS 7";
    std::vector<QImage> images;
    std::vector<bool> readable;
    for (int level = 0; level < 4; ++level) {
        auto encoder = NewEncoder();
        ASSERT_EQ(Encode(*encoder, text, {7, level, -1, -1, true}), 0);
        const platform::TQRLevel& blocks = platform::QRVersionInfo(7).Level[size_t(level)];
        // The number of codewords the level can correct in one block, read from the encoder's own
        // version table.
        const int r = blocks.Kind[0].Correctable;
        // Each level adds two images, first one spoiled exactly to the limit and then one with a
        // single codeword more.
        for (int extra : {0, 1}) {
            std::vector<bool> spoiled(size_t(platform::QRVersionInfo(7).TotalCodewords));
            // Check codeword k of block b sits at DataCodewords + k * blocks + b.
            for (int b = 0; b < blocks.Blocks(); ++b)
                for (int k = 0; k < r + (b == 0 ? extra : 0); ++k)
                    spoiled[size_t(blocks.DataCodewords + k * blocks.Blocks() + b)] = true;
            // The modules of each codeword, in the order its bits fill them.
            std::vector<int> codewordOf(size_t(encoder->Modules()) * size_t(encoder->Modules()), -1);
            // Counts the data modules in filling order: modules 0 to 7 belong to codeword 0, the
            // next eight to codeword 1. Function modules are not visited and keep -1.
            int bit = 0;
            platform::QRForEachDataModule(
                encoder->Modules(),
                [&](int row, int column) { return (encoder->Module(row, column) & TQREncoder::FunctionBit) == 0; },
                [&](int row, int column) { codewordOf[size_t(row * encoder->Modules() + column)] = bit++ / 8; });
            images.push_back(SymbolImage(*encoder, 3, [&](int row, int column) {
                const int codeword = codewordOf[size_t(row * encoder->Modules() + column)];
                // Turning over all eight modules of a codeword is certain to change it. Function
                // modules (-1) and modules past the last codeword stay as they were drawn.
                return codeword >= 0 && codeword < int(spoiled.size()) && spoiled[size_t(codeword)];
            }));
            readable.push_back(extra == 0);
        }
    }
    const auto found = testsupport::ReadBarcodesOfImages(images, QStringLiteral("QRCode"));
    for (size_t i = 0; i < images.size(); ++i) {
        // A symbol read with other bytes counts as unread, so a wrong correction cannot pass for a
        // right one.
        const bool read = found[i].size() == 1 && found[i][0].bytes == text;
        // Images come in pairs, so i / 2 is the level: images 4 and 5 both belong to level 2.
        EXPECT_EQ(read, readable[i]) << "level " << i / 2 << (readable[i] ? " corrected" : " past correcting");
    }
}

} // namespace
