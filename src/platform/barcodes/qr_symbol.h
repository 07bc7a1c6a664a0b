#pragma once

#include <QtGlobal>
#include <array>
#include <span>

// The fixed structure of a QR Code symbol (Model 2, versions 1 to 40), which
// every QR Code encoder of the system shares: the capacity, block and
// alignment tables per version, Reed-Solomon blocks and their interleaving,
// the function patterns, the zigzag order of the data modules, the eight
// mask conditions, and the format and version information words.
//
// What an encoder decides for itself stays with it: segmentation, the choice
// of version, the mask penalty and when masks are scored. The routines work
// on buffers the caller owns (spans and a row stride), so an encoder with
// preallocated arrays encodes without allocating, and one with vectors
// passes their data. Levels are numbered L 0, M 1, Q 2, H 3.
namespace platform {

inline constexpr int QRMaxVersion = 40;
inline constexpr int QRMaxSide = 17 + 4 * QRMaxVersion;
// The largest numbers of data, check and all codewords of any symbol.
inline constexpr int QRMaxDataCodewords = 2956;
inline constexpr int QRMaxECCodewords = 2430;
inline constexpr int QRMaxCodewords = 3706;

// Blocks of one size within a level: how many, codewords per block (c),
// data codewords per block (k) and the errors the block corrects (r).
struct TQRBlockKind {
    int Blocks = 0;
    int Codewords = 0;
    int DataCodewords = 0;
    int Correctable = 0;
};

struct TQRLevel {
    int DataCodewords = 0;
    // Characters a single segment holds: numeric, alphanumeric, byte, Kanji.
    std::array<int, 4> Capacity{};
    // 1 or 2; the second kind has one more data codeword per block.
    int BlockKinds = 0;
    std::array<TQRBlockKind, 2> Kind{};

    int Blocks() const { return Kind[0].Blocks + Kind[1].Blocks; }
    int ECPerBlock() const { return Kind[0].Codewords - Kind[0].DataCodewords; }
};

struct TQRVersion {
    int Version = 0;
    int Side = 0;
    int TotalCodewords = 0;
    int RemainderBits = 0;
    // Width of the character count of a numeric, alphanumeric, byte and Kanji segment.
    std::array<int, 4> CountBits{};
    std::array<TQRLevel, 4> Level{};
    // Centre coordinates of the alignment patterns, on both axes.
    int AlignmentCount = 0;
    std::array<int, 7> Alignment{};
};

// The record of a version; any number outside 1 .. 40 gives the all-zero
// record of version 0.
const TQRVersion& QRVersionInfo(int version);

// The check codewords of every block of the level: the data codewords
// (the level's DataCodewords, block after block) in, the ECPerBlock()
// codewords of each block after one another out.
void QRMakeECWords(const TQRLevel& level, std::span<const quint8> data, std::span<quint8> ec);

// The symbol's codeword sequence: data codewords column by column over the
// blocks (the shorter blocks left out of the last column), then the check
// codewords column by column.
void QRInterleave(const TQRLevel& level, std::span<const quint8> data, std::span<const quint8> ec,
                  std::span<quint8> codewords);

// How a caller's matrix marks its modules: Free for a module that may take
// data, Light and Dark for function modules of either colour.
struct TQRModuleCodes {
    quint8 Free = 0;
    quint8 Light = 0;
    quint8 Dark = 0;
};

// Sets the side x side modules at cells[row * stride + column] to Free,
// then draws the finder patterns with their separators, reserves the format
// areas (and the two version areas from version 7) as Light, and draws the
// alignment patterns (not over a finder) and the timing patterns.
void QRPlaceFunctionPatterns(int version, std::span<quint8> cells, int stride, TQRModuleCodes codes);

// The 15-bit format information of a level and mask (BCH code, XORed with 5412h).
int QRFormatWord(int level, int mask);
// The 18-bit version information, or -1 below version 7, which carries none.
int QRVersionWord(int version);

// Writes the format information into both of its places, the dark module
// beside the lower-left finder, and from version 7 the version information
// into both version areas, each module Light or Dark.
void QRPlaceFormatInfo(int version, int level, int mask, std::span<quint8> cells, int stride, TQRModuleCodes codes);

// Visits the modules for which isFree(row, column) holds in the order the
// codeword bits fill them: from the bottom-right corner up and down two
// columns at a time, the vertical timing column skipped.
template <class IsFree, class Visit>
void QRForEachDataModule(int side, IsFree isFree, Visit visit)
{
    for (int right = side - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int v = 0; v < side; ++v) {
            const int row = upward ? side - 1 - v : v;
            for (int column = right; column >= right - 1; --column)
                if (isFree(row, column))
                    visit(row, column);
        }
    }
}

// Whether mask pattern Mask (0 to 7) inverts the data module at row i, column j.
template <int Mask>
constexpr bool QRMaskCondition(int i, int j)
{
    static_assert(Mask >= 0 && Mask <= 7);
    if constexpr (Mask == 0)
        return (i + j) % 2 == 0;
    else if constexpr (Mask == 1)
        return i % 2 == 0;
    else if constexpr (Mask == 2)
        return j % 3 == 0;
    else if constexpr (Mask == 3)
        return (i + j) % 3 == 0;
    else if constexpr (Mask == 4)
        return (i / 2 + j / 3) % 2 == 0;
    else if constexpr (Mask == 5)
        return (i * j) % 2 + (i * j) % 3 == 0;
    else if constexpr (Mask == 6)
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    else
        return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
}

// The same for a pattern number known only at run time; false outside 0 .. 7.
bool QRMaskCondition(int mask, int i, int j);

// The value of a character of the alphanumeric mode's set (digits, capital
// letters, space and $%*+-./:), or -1 for any other character.
int QRAlphanumericValue(char16_t c);

} // namespace platform
