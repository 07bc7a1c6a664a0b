#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

// The Data Matrix (ECC 200) symbol shared by every Data Matrix barcode of
// the system. The bytes are encoded in each of six encodations (ASCII,
// Text, C40, Base 256, X12, EDIFACT) and the shortest wins, the earlier in
// that order on a tie, or in the one chosen; the size is the first in the
// size list that holds the codewords, or the one chosen. Failures raise
// platform::Exception with the reason.
namespace platform {

enum class TDataMatrixEncoding : quint8 { Auto, Ascii, C40, Text, Base256, X12, Edifact };

// One size: modules, the data region inside each finder, data codewords
// and the interleaved blocks with their check codewords.
struct TDataMatrixSize {
    int Rows;
    int Columns;
    int RegionRows;
    int RegionColumns;
    int DataCodewords;
    int ECPerBlock;
    int Blocks;
};
// The sizes in list order, squares and rectangles by their data capacity
// (index 0 is 10 x 10).
const std::vector<TDataMatrixSize>& DataMatrixSizes();

struct TDataMatrixSymbol {
    // The data codewords (FNC1 included, before the padding) and every
    // codeword in symbol order (data, padding, checks).
    std::vector<quint8> Codewords;
    std::vector<quint8> SymbolCodewords;
    const TDataMatrixSize* Size = nullptr;
    // The modules row by row, one byte a module, 1 dark.
    std::vector<quint8> Modules;

    bool IsDark(int column, int row) const { return Modules[size_t(row) * size_t(Size->Columns) + size_t(column)] != 0; }
};

// The symbol of the bytes, led by FNC1 when fnc1 is set, in the size of
// DataMatrixSizes() at sizeIndex (-1 the smallest that holds them). Raises
// "The text is too big." when no size, or not the one chosen, holds them.
TDataMatrixSymbol DataMatrixEncode(const QByteArray& bytes, bool fnc1, TDataMatrixEncoding encoding, int sizeIndex);

// The module bitmap of the codewords (data, padding and checks in symbol
// order) in a size, row by row, one byte a module, 1 dark.
std::vector<quint8> DataMatrixModules(const std::vector<quint8>& codewords, const TDataMatrixSize& size);

} // namespace platform
