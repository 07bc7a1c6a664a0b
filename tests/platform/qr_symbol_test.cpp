/*
 * Compares QR tables and encoding steps with fixed expected values. QRVersionInfo supplies the
 * version and level records, and these give the sizes that the placement, check codeword and
 * interleaving calls work with. Levels are indexed 0 to 3 for L, M, Q and H, and the caller
 * provides the buffers that the functions fill.
 */
#include "platform/barcodes/qr_symbol.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

// The QR Code symbol structure against the standard's tables and worked
// example: capacities, blocks, remainder bits and alignment positions of
// chosen versions; the modules the function patterns leave for data in every
// version; Reed-Solomon check codewords; interleaving over blocks of two
// sizes; format and version words.
namespace {

using namespace platform;

TEST(QRSymbol, VersionRecordsHoldTheStandardsTables)
{
    // One expected record. Capacities are in the order numeric, alphanumeric, byte and kanji
    // characters. The block counts must add up to the data codewords: 5-Q has 2 blocks of 15 and 2
    // of 16, which makes 62.
    struct Row {
        int version;
        int level;
        int dataCodewords;
        std::array<int, 4> capacity;
        // An empty second kind means that all blocks have the same size. The last number of a kind
        // is not always half its check codewords: 1-L has 26 - 19 = 7 of them but corrects 2.
        TQRBlockKind first, second;
        int remainderBits;
        std::vector<int> alignment;
    };
    const Row rows[] = {
        {1, 0, 19, {41, 25, 17, 10}, {1, 26, 19, 2}, {}, 0, {}},
        {1, 3, 9, {17, 10, 7, 4}, {1, 26, 9, 8}, {}, 0, {}},
        {5, 2, 62, {144, 87, 60, 37}, {2, 33, 15, 9}, {2, 34, 16, 9}, 7, {6, 30}},
        {7, 1, 124, {293, 178, 122, 75}, {4, 49, 31, 9}, {}, 0, {6, 22, 38}},
        {32, 0, 1955, {0, 0, 0, 0}, {17, 145, 115, 15}, {}, 3, {6, 34, 60, 86, 112, 138}},
        {40, 3, 1276, {3057, 1852, 1273, 784}, {20, 45, 15, 15}, {61, 46, 16, 15}, 0, {6, 30, 58, 86, 114, 142, 170}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("version " + std::to_string(row.version) + " level " + std::to_string(row.level));
        const TQRVersion& v = QRVersionInfo(row.version);
        const TQRLevel& level = v.Level[size_t(row.level)];
        EXPECT_EQ(v.Side, 17 + 4 * row.version);
        EXPECT_EQ(level.DataCodewords, row.dataCodewords);
        // A row with zero capacities leaves them unchecked, as for version 32.
        if (row.capacity[0] != 0) {
            EXPECT_EQ(level.Capacity, row.capacity);
        }
        const auto same = [](const TQRBlockKind& a, const TQRBlockKind& b) {
            return a.Blocks == b.Blocks && a.Codewords == b.Codewords && a.DataCodewords == b.DataCodewords
                && a.Correctable == b.Correctable;
        };
        // Both slots are compared in all four fields, so an unused second kind must be all zeros.
        EXPECT_TRUE(same(level.Kind[0], row.first));
        EXPECT_TRUE(same(level.Kind[1], row.second));
        EXPECT_EQ(level.BlockKinds, row.second.Blocks > 0 ? 2 : 1);
        EXPECT_EQ(v.RemainderBits, row.remainderBits);
        // Only the first AlignmentCount entries are meaningful; version 1 has none and gives an
        // empty list.
        EXPECT_EQ(std::vector<int>(v.Alignment.begin(), v.Alignment.begin() + v.AlignmentCount), row.alignment);
    }
    // Anything outside 1 .. 40 is the empty record.
    EXPECT_EQ(QRVersionInfo(0).Side, 0);
    EXPECT_EQ(QRVersionInfo(41).Side, 0);
    EXPECT_EQ(QRVersionInfo(-3).Level[0].DataCodewords, 0);
}

TEST(QRSymbol, FunctionPatternsLeaveExactlyTheCodewordAndRemainderModules)
{
    constexpr TQRModuleCodes codes{0, 1, 2};
    // One buffer with a fixed row stride of QRMaxSide serves all versions. It is not cleared in
    // between, so QRPlaceFunctionPatterns must overwrite what the smaller symbol before it left.
    std::vector<quint8> cells(size_t(QRMaxSide) * QRMaxSide);
    for (int version = 1; version <= QRMaxVersion; ++version) {
        const TQRVersion& v = QRVersionInfo(version);
        QRPlaceFunctionPatterns(version, cells, QRMaxSide, codes);
        int free = 0, visited = 0;
        for (int row = 0; row < v.Side; ++row)
            for (int column = 0; column < v.Side; ++column)
                free += cells[size_t(row) * QRMaxSide + size_t(column)] == codes.Free;
        QRForEachDataModule(
            v.Side, [&](int row, int column) { return cells[size_t(row) * QRMaxSide + size_t(column)] == codes.Free; },
            [&](int, int) { ++visited; });
        // For version 5 this is 134 codewords * 8 + 7 remainder bits = 1079 modules. The walk must
        // visit as many, so a skipped or repeated module shows up in the second check.
        EXPECT_EQ(free, v.TotalCodewords * 8 + v.RemainderBits) << "version " << version;
        EXPECT_EQ(visited, free) << "version " << version;
        // Format and version information only write reserved modules.
        QRPlaceFormatInfo(version, 2, 5, cells, QRMaxSide, codes);
        int after = 0;
        for (int row = 0; row < v.Side; ++row)
            for (int column = 0; column < v.Side; ++column)
                after += cells[size_t(row) * QRMaxSide + size_t(column)] == codes.Free;
        EXPECT_EQ(after, free) << "version " << version;
    }
}

TEST(QRSymbol, CheckCodewordsOfTheStandardsExample)
{
    // "01234567" at version 1-M.
    const std::vector<quint8> data = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                      0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    std::vector<quint8> ec(10);
    QRMakeECWords(QRVersionInfo(1).Level[1], data, ec);
    EXPECT_EQ(ec, (std::vector<quint8>{0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}));
}

TEST(QRSymbol, InterleavingTakesColumnsOverBlocksOfTwoSizes)
{
    // 5-Q: blocks of 15, 15, 16 and 16 data codewords, 18 check codewords each.
    const TQRLevel& level = QRVersionInfo(5).Level[2];
    std::vector<quint8> data(62), ec(72), out(134);
    // Each data byte equals its own index, so the output shows where it came from: the four blocks
    // start at 0, 15, 30 and 46. Check bytes count from 100, which puts their blocks at 100, 118,
    // 136 and 154.
    std::iota(data.begin(), data.end(), quint8(0));
    std::iota(ec.begin(), ec.end(), quint8(100));
    QRInterleave(level, data, ec, out);
    EXPECT_EQ(std::vector<quint8>(out.begin(), out.begin() + 8), (std::vector<quint8>{0, 15, 30, 46, 1, 16, 31, 47}));
    // The last data column holds only the longer blocks.
    EXPECT_EQ(std::vector<quint8>(out.begin() + 56, out.begin() + 62), (std::vector<quint8>{14, 29, 44, 60, 45, 61}));
    EXPECT_EQ(std::vector<quint8>(out.begin() + 62, out.begin() + 66), (std::vector<quint8>{100, 118, 136, 154}));
    EXPECT_EQ(out.back(), 171);
}

TEST(QRSymbol, FormatAndVersionWords)
{
    // Level M with mask 0 has all data bits zero, so its word is just the fixed pattern that is
    // XORed onto every format word.
    const struct {
        int level, mask, word;
    } formats[] = {
        {0, 0, 0b111011111000100}, {0, 4, 0b110011000101111}, {0, 7, 0b110100101110110},
        {1, 0, 0b101010000010010}, {3, 3, 0b001100111010000},
    };
    for (const auto& f : formats)
        EXPECT_EQ(QRFormatWord(f.level, f.mask), f.word) << f.level << " " << f.mask;
    // Symbols below version 7 carry no version information, which -1 signals. From 7 on the top
    // six of the 18 bits are the version itself: 000111 for 7 and 101000 for 40.
    EXPECT_EQ(QRVersionWord(6), -1);
    EXPECT_EQ(QRVersionWord(7), 0b000111110010010100);
    EXPECT_EQ(QRVersionWord(40), 0x28C69);
}

} // namespace
