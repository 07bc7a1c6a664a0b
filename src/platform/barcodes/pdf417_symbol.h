#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

// The PDF417 symbol shared by every PDF417 barcode of the system: the
// bytes are split into text, numeric and byte compaction segments, the
// error-correction level and the rows and columns follow the data and the
// wanted shape, and the codewords become rows of bar-space patterns between
// start and stop patterns (or, truncated, a start pattern and a single
// closing bar). Failures raise platform::Exception with the reason.
namespace platform {

// The bar-space patterns of codewords 0 to 928 in clusters 0, 3 and 6, 17
// modules each, the first module in the highest bit (a set bit is a bar).
extern const quint32 PDF417Patterns[3][929];

// One compaction segment: "T" text, "N" numeric, "B" byte, over the bytes
// from start up to end (exclusive).
struct TPDF417Segment {
    char type;
    int start;
    int end;
    friend bool operator==(const TPDF417Segment&, const TPDF417Segment&) = default;
};

// The segments the automatic compaction gives the bytes.
std::vector<TPDF417Segment> PDF417Segments(const QByteArray& bytes);

// The e error-correction codewords of data (Reed-Solomon over the integers
// modulo 929, the generator's roots the powers of 3).
std::vector<int> PDF417ErrorCorrection(const std::vector<int>& data, int e);

enum class TPDF417Compaction : quint8 { Auto, Text, Numeric, Binary };

struct TPDF417Options {
    TPDF417Compaction Compaction = TPDF417Compaction::Auto;
    // -1 chosen by the amount of data, else 0 .. 8 (lowered when the
    // symbol has no room for it).
    int Level = -1;
    // Both set: that shape, grown when the data needs more; one set: that
    // many, the other side following the data; neither: the shape follows
    // AspectRatio (height to width, held to 0.001 .. 1000) and RowHeight.
    int Columns = 0;
    int Rows = 0;
    double AspectRatio = 0;
    // A row's height in module widths.
    double RowHeight = 3;
    // An ECI designator in front of the data, or -1 for none.
    int Eci = -1;
    // The code page the bytes are in (0 the ANSI one), or -1 when it is not
    // known. Without an Eci of its own, data that goes beyond ASCII gets
    // the ECI of its code page in front (BarcodeEciForBytes).
    int CodePage = -1;
    // Without right row indicators, the stop pattern a single bar.
    bool Truncated = false;
};

struct TPDF417Symbol {
    // Every codeword in symbol order (length descriptor, data, padding,
    // error correction), the level and the data columns chosen.
    std::vector<int> Codewords;
    int Level = 0;
    int DataColumns = 0;
    // The modules: Rows rows of Width modules, (Width + 7) / 8 bytes a row,
    // the first module in the highest bit, a set bit dark.
    int Width = 0;
    int Rows = 0;
    QByteArray Image;
    // The aspect ratio the shape was chosen by (as held to its range).
    double AspectRatio = 0;

    bool IsDark(int column, int row) const
    {
        return (quint8(Image[qsizetype(row) * ((Width + 7) / 8) + column / 8]) & (0x80 >> (column % 8))) != 0;
    }
};

// Raises "Text cannot be null." for no bytes, "The text is too big." past
// the symbol's capacity and "Barcode must be numeric" for other bytes in
// numeric compaction.
TPDF417Symbol PDF417Encode(const QByteArray& bytes, const TPDF417Options& options);

} // namespace platform
