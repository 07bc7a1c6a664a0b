#include "platform/barcodes/qr_symbol.h"

#include "platform/barcodes/galois_field.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// Check codewords per block and the number of blocks, by level (L, M, Q, H)
// and version 1 .. 40: the standard's error-correction table.
constexpr quint8 kECPerBlock[4][40] = {
    {7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr quint8 kBlocks[4][40] = {
    {1, 1, 1, 1, 1, 2, 2, 2, 2, 4,  4,  4,  4,  4,  6,  6,  6,  6,  7,  8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// The modules left for data once the function patterns and the format and
// version information have theirs.
int DataModules(int version)
{
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int n = version / 7 + 2;
        modules -= (25 * n - 10) * n - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules;
}

// The misdecode-protection codewords the standard keeps out of the
// correctable errors of the smallest symbols.
int MisdecodeProtection(int version, int level)
{
    static constexpr int p[3][4] = {{3, 2, 1, 1}, {2, 0, 0, 0}, {1, 0, 0, 0}};
    return version <= 3 ? p[version - 1][level] : 0;
}

// The most characters of a mode that fit one segment in the data bits.
std::array<int, 4> Capacities(int dataBits, const std::array<int, 4>& countBits)
{
    const int numeric = dataBits - 4 - countBits[0];
    const int alphanumeric = dataBits - 4 - countBits[1];
    const int rest = numeric % 10;
    return {3 * (numeric / 10) + (rest >= 7 ? 2 : rest >= 4 ? 1 : 0),
            2 * (alphanumeric / 11) + (alphanumeric % 11 >= 6 ? 1 : 0), (dataBits - 4 - countBits[2]) / 8,
            (dataBits - 4 - countBits[3]) / 13};
}

TQRVersion MakeVersion(int version)
{
    TQRVersion v;
    v.Version = version;
    v.Side = 17 + 4 * version;
    v.TotalCodewords = DataModules(version) / 8;
    v.RemainderBits = DataModules(version) % 8;
    v.CountBits = version <= 9 ? std::array{10, 9, 8, 8} : version <= 26 ? std::array{12, 11, 16, 10}
                                                                          : std::array{14, 13, 16, 12};
    for (int l = 0; l < 4; ++l) {
        TQRLevel& level = v.Level[size_t(l)];
        const int blocks = kBlocks[l][version - 1];
        const int ec = kECPerBlock[l][version - 1];
        level.DataCodewords = v.TotalCodewords - blocks * ec;
        level.Capacity = Capacities(level.DataCodewords * 8, v.CountBits);
        const int longBlocks = v.TotalCodewords % blocks;
        const int shortCodewords = v.TotalCodewords / blocks;
        const int correctable = (ec - MisdecodeProtection(version, l)) / 2;
        level.Kind[0] = {blocks - longBlocks, shortCodewords, shortCodewords - ec, correctable};
        if (longBlocks > 0)
            level.Kind[1] = {longBlocks, shortCodewords + 1, shortCodewords + 1 - ec, correctable};
        level.BlockKinds = longBlocks > 0 ? 2 : 1;
    }
    // 6, then evenly spaced (an even step) up to seven modules from the far
    // edge; version 32's step is the one exception to the rounding.
    if (version >= 2) {
        const int n = version / 7 + 2;
        const int step = version == 32 ? 26 : (version * 4 + n * 2 + 1) / (2 * n - 2) * 2;
        v.AlignmentCount = n;
        v.Alignment[0] = 6;
        for (int i = n - 1, p = v.Side - 7; i >= 1; --i, p -= step)
            v.Alignment[size_t(i)] = p;
    }
    return v;
}

struct TVersionTable {
    std::array<TQRVersion, QRMaxVersion + 1> Versions{};
    TVersionTable()
    {
        for (int v = 1; v <= QRMaxVersion; ++v)
            Versions[size_t(v)] = MakeVersion(v);
    }
};

// Start of each block's data codewords, the blocks of the first kind first.
int BlockStart(const TQRLevel& level, int block)
{
    const int shortBlocks = std::min(block, level.Kind[0].Blocks);
    return shortBlocks * level.Kind[0].DataCodewords + (block - shortBlocks) * level.Kind[1].DataCodewords;
}

int BlockDataCodewords(const TQRLevel& level, int block)
{
    return block < level.Kind[0].Blocks ? level.Kind[0].DataCodewords : level.Kind[1].DataCodewords;
}

void Put(std::span<quint8> cells, int stride, int row, int column, quint8 code)
{
    cells[size_t(row) * size_t(stride) + size_t(column)] = code;
}

quint8 Get(std::span<const quint8> cells, int stride, int row, int column)
{
    return cells[size_t(row) * size_t(stride) + size_t(column)];
}

// A finder pattern with its top-left corner at (top, left) and the light
// separator around it, cut at the symbol's edges.
void PlaceFinder(std::span<quint8> cells, int stride, int side, int top, int left, TQRModuleCodes codes)
{
    for (int dy = -1; dy <= 7; ++dy)
        for (int dx = -1; dx <= 7; ++dx) {
            const int row = top + dy, column = left + dx;
            if (row < 0 || column < 0 || row >= side || column >= side)
                continue;
            const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
            Put(cells, stride, row, column, ring == 2 || ring == 4 ? codes.Light : codes.Dark);
        }
}

} // namespace

const TQRVersion& QRVersionInfo(int version)
{
    static const TVersionTable table;
    return table.Versions[size_t(version >= 1 && version <= QRMaxVersion ? version : 0)];
}

void QRMakeECWords(const TQRLevel& level, std::span<const quint8> data, std::span<quint8> ec)
{
    const int perBlock = level.ECPerBlock();
    Q_ASSERT(int(data.size()) >= level.DataCodewords && int(ec.size()) >= level.Blocks() * perBlock);
    for (int b = 0; b < level.Blocks(); ++b)
        QRCodeField().Encode(data.data() + BlockStart(level, b), BlockDataCodewords(level, b),
                             ec.data() + size_t(b) * size_t(perBlock), perBlock);
}

void QRInterleave(const TQRLevel& level, std::span<const quint8> data, std::span<const quint8> ec,
                  std::span<quint8> codewords)
{
    const int blocks = level.Blocks();
    const int perBlock = level.ECPerBlock();
    Q_ASSERT(int(codewords.size()) >= level.DataCodewords + blocks * perBlock);
    size_t out = 0;
    const int longest = level.BlockKinds == 2 ? level.Kind[1].DataCodewords : level.Kind[0].DataCodewords;
    for (int i = 0; i < longest; ++i)
        for (int b = 0; b < blocks; ++b)
            if (i < BlockDataCodewords(level, b))
                codewords[out++] = data[size_t(BlockStart(level, b) + i)];
    for (int i = 0; i < perBlock; ++i)
        for (int b = 0; b < blocks; ++b)
            codewords[out++] = ec[size_t(b) * size_t(perBlock) + size_t(i)];
}

void QRPlaceFunctionPatterns(int version, std::span<quint8> cells, int stride, TQRModuleCodes codes)
{
    const TQRVersion& v = QRVersionInfo(version);
    const int side = v.Side;
    Q_ASSERT(side > 0 && stride >= side && cells.size() >= size_t(side - 1) * size_t(stride) + size_t(side));
    for (int row = 0; row < side; ++row)
        std::fill_n(cells.begin() + qsizetype(row) * stride, side, codes.Free);
    PlaceFinder(cells, stride, side, 0, 0, codes);
    PlaceFinder(cells, stride, side, 0, side - 7, codes);
    PlaceFinder(cells, stride, side, side - 7, 0, codes);
    // Format areas: row and column 8 around the top-left finder, row 8
    // beside the top-right one, column 8 beside the bottom-left one (with
    // the dark module's place).
    for (int i = 0; i <= 8; ++i) {
        if (i != 6) {
            Put(cells, stride, 8, i, codes.Light);
            Put(cells, stride, i, 8, codes.Light);
        }
    }
    for (int i = 0; i < 8; ++i) {
        Put(cells, stride, 8, side - 1 - i, codes.Light);
        Put(cells, stride, side - 1 - i, 8, codes.Light);
    }
    for (int a = 0; a < v.AlignmentCount; ++a)
        for (int b = 0; b < v.AlignmentCount; ++b) {
            const int cy = v.Alignment[size_t(a)], cx = v.Alignment[size_t(b)];
            if (Get(cells, stride, cy, cx) != codes.Free)
                continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    Put(cells, stride, cy + dy, cx + dx,
                        std::max(std::abs(dx), std::abs(dy)) == 1 ? codes.Light : codes.Dark);
        }
    for (int i = 8; i < side - 8; ++i) {
        const quint8 code = i % 2 == 0 ? codes.Dark : codes.Light;
        Put(cells, stride, 6, i, code);
        Put(cells, stride, i, 6, code);
    }
    if (version >= 7)
        for (int i = 0; i < 18; ++i) {
            Put(cells, stride, i / 3, side - 11 + i % 3, codes.Light);
            Put(cells, stride, side - 11 + i % 3, i / 3, codes.Light);
        }
}

int QRFormatWord(int level, int mask)
{
    const int data = ((level ^ 1) & 3) << 3 | (mask & 7);
    int rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    return (data << 10 | (rem & 0x3FF)) ^ 0x5412;
}

int QRVersionWord(int version)
{
    if (version < 7 || version > QRMaxVersion)
        return -1;
    int rem = version;
    for (int i = 0; i < 12; ++i)
        rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    return version << 12 | (rem & 0xFFF);
}

void QRPlaceFormatInfo(int version, int level, int mask, std::span<quint8> cells, int stride, TQRModuleCodes codes)
{
    const int side = QRVersionInfo(version).Side;
    Q_ASSERT(side > 0 && stride >= side && cells.size() >= size_t(side - 1) * size_t(stride) + size_t(side));
    const int info = QRFormatWord(level, mask);
    for (int i = 0; i < 15; ++i) {
        const quint8 code = (info >> i) & 1 ? codes.Dark : codes.Light;
        // Around the top-left finder: up column 8, then along row 8 to the left.
        if (i < 6)
            Put(cells, stride, i, 8, code);
        else if (i < 8)
            Put(cells, stride, i + 1, 8, code);
        else if (i == 8)
            Put(cells, stride, 8, 7, code);
        else
            Put(cells, stride, 8, 14 - i, code);
        // The copy: along row 8 from the right edge, then down column 8.
        if (i < 8)
            Put(cells, stride, 8, side - 1 - i, code);
        else
            Put(cells, stride, side - 15 + i, 8, code);
    }
    Put(cells, stride, side - 8, 8, codes.Dark);
    const int word = QRVersionWord(version);
    if (word >= 0)
        for (int i = 0; i < 18; ++i) {
            const quint8 code = (word >> i) & 1 ? codes.Dark : codes.Light;
            Put(cells, stride, i / 3, side - 11 + i % 3, code);
            Put(cells, stride, side - 11 + i % 3, i / 3, code);
        }
}

bool QRMaskCondition(int mask, int i, int j)
{
    switch (mask) {
    case 0: return QRMaskCondition<0>(i, j);
    case 1: return QRMaskCondition<1>(i, j);
    case 2: return QRMaskCondition<2>(i, j);
    case 3: return QRMaskCondition<3>(i, j);
    case 4: return QRMaskCondition<4>(i, j);
    case 5: return QRMaskCondition<5>(i, j);
    case 6: return QRMaskCondition<6>(i, j);
    case 7: return QRMaskCondition<7>(i, j);
    default: return false;
    }
}

int QRAlphanumericValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    switch (c) {
    case u' ': return 36;
    case u'$': return 37;
    case u'%': return 38;
    case u'*': return 39;
    case u'+': return 40;
    case u'-': return 41;
    case u'.': return 42;
    case u'/': return 43;
    case u':': return 44;
    default: return -1;
    }
}

} // namespace platform
