/*
 * Turns bytes into the module grid of a Data Matrix symbol. DataMatrixEncode encodes them for the
 * largest room, picks a size by the resulting length or takes the chosen one, pads to its
 * capacity, adds interleaved check codewords and hands the whole sequence to DataMatrixModules.
 * That draws the border of each region and looks up each module inside it in the map built by
 * Placement. The encoders append to a shared vector that may already start with FNC1, so room is
 * counted from where they start, while Base 256 depends on absolute places in the vector.
 */
#include "platform/barcodes/datamatrix_symbol.h"

#include "platform/barcodes/galois_field.h"
#include "platform/runtime/exceptions.h"

#include <cstring>
#include <utility>

namespace platform {

namespace {

// The data capacity of the last entry in DataMatrixSizes(). The two must agree, since the first
// encoding pass takes this as its limit.
constexpr int kLargestRoom = 1558;

// The C40 and Text sets: the basic set gives value 3 + position; the
// second shift set is the same for both.
constexpr char kC40Basic[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kTextBasic[] = " 0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kShift2[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_";
constexpr char kC40Shift3[] = "`abcdefghijklmnopqrstuvwxyz{|}~\x7f";
constexpr char kTextShift3[] = "`ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~\x7f";

// Position of b in the set, or -1. Zero is kept out because strchr would match the terminator and
// return the set's length as if it were a valid position.
int IndexIn(const char* set, quint8 b)
{
    const char* found = b != 0 ? std::strchr(set, char(b)) : nullptr;
    return found != nullptr ? int(found - set) : -1;
}

bool IsDigit(quint8 b)
{
    return b >= '0' && b <= '9';
}

// One byte alone in ASCII encodation (no digit pairs).
void AsciiByte(quint8 b, std::vector<quint8>& out)
{
    // Codeword 235 raises the next one by 128, so byte 228 becomes 235, 101, with 228 - 128 + 1 =
    // 101.
    if (b > 127) {
        out.push_back(235);
        out.push_back(quint8(b - 127));
    } else {
        out.push_back(quint8(b + 1));
    }
}

bool Ascii(const quint8* b, int n, int room, std::vector<quint8>& out)
{
    const size_t start = out.size();
    for (int i = 0; i < n; ++i) {
        // Two digits share one codeword from 130 to 229: "42" gives 130 + 42 = 172. The odd digit
        // at the end of a run goes out alone.
        if (i + 1 < n && IsDigit(b[i]) && IsDigit(b[i + 1])) {
            out.push_back(quint8(130 + 10 * (b[i] - '0') + (b[i + 1] - '0')));
            ++i;
        } else {
            AsciiByte(b[i], out);
        }
        // On failure out keeps what was written so far; the callers drop that copy or give up with
        // an exception.
        if (int(out.size() - start) > room)
            return false;
    }
    return true;
}

void Triplet(int a, int b, int c, std::vector<quint8>& out)
{
    // Packs three values of 0 to 39 in base 40, plus one. The largest result is 64000, so two
    // codewords hold it. "ABC" in C40 is 14, 15, 16: 22400 + 600 + 16 + 1 = 23017, written as 89,
    // 233.
    const int v = 1600 * a + 40 * b + c + 1;
    out.push_back(quint8(v >> 8));
    out.push_back(quint8(v & 0xFF));
}

// Collects the values of all the bytes first, then packs them by threes between the latch (239 or
// 230) and the unlatch 254. A byte takes one to four values, so a triplet need not end where a
// byte does.
bool C40OrText(const quint8* b, int n, int room, bool text, std::vector<quint8>& out)
{
    const size_t start = out.size();
    out.push_back(text ? 239 : 230);
    const char* basic = text ? kTextBasic : kC40Basic;
    const char* shift3 = text ? kTextShift3 : kC40Shift3;
    std::vector<int> values;
    values.reserve(size_t(n) * 2);
    int markByte = 0, markCount = 0;
    for (int i = 0; i < n; ++i) {
        // Remembers the latest byte that starts on a triplet boundary, because the cut before the
        // ASCII tail must fall between two bytes as well as between two triplets. For "ABCD" in
        // C40 the mark is at D with three values, so the result is 230, 89, 233, 254, 69.
        if (values.size() % 3 == 0)
            markByte = i, markCount = int(values.size());
        int c = b[i];
        // A high byte is the prefix 1, 30 and then its low seven bits coded as usual: 228 leaves
        // 100, 'd', which in C40 adds 2, 4.
        if (c > 127) {
            values.insert(values.end(), {1, 30});
            c -= 128;
        }
        // The four cases together cover 0 to 127, so the last lookup does not come back with -1.
        // Zero is found in no set and is caught by the control case as 0, 0.
        if (const int k = IndexIn(basic, quint8(c)); k >= 0)
            values.push_back(k + 3);
        else if (c < 32)
            values.insert(values.end(), {0, c});
        else if (const int s2 = IndexIn(kShift2, quint8(c)); s2 >= 0)
            values.insert(values.end(), {1, s2});
        else
            values.insert(values.end(), {2, IndexIn(shift3, quint8(c))});
    }
    // A last triplet left unfinished goes back to ASCII from its first byte.
    int rest = n;
    if (values.size() % 3 != 0) {
        values.resize(size_t(markCount));
        rest = markByte;
    }
    // The 2 stands for the latch and the unlatch. The ASCII tail is counted only by the test at
    // the end.
    if (int(values.size() / 3) * 2 > room - 2)
        return false;
    for (size_t i = 0; i + 2 < values.size(); i += 3)
        Triplet(values[i], values[i + 1], values[i + 2], out);
    out.push_back(254);
    for (int i = rest; i < n; ++i)
        AsciiByte(b[i], out);
    return int(out.size() - start) <= room;
}

// Maps the bytes X12 can hold to 0 to 39, for example 'A' to 14, and gives -1 for the rest, which
// is how X12 finds where a run ends.
int X12Value(quint8 b)
{
    switch (b) {
    case '\r': return 0;
    case '*': return 1;
    case '>': return 2;
    case ' ': return 3;
    default: break;
    }
    if (IsDigit(b))
        return b - '0' + 4;
    if (b >= 'A' && b <= 'Z')
        return b - 'A' + 14;
    return -1;
}

bool X12(const quint8* b, int n, int room, std::vector<quint8>& out)
{
    const size_t start = out.size();
    // Runs of X12 bytes shorter than six stay in ASCII, and so does the tail
    // of a longer run that would not fill a triplet.
    std::vector<bool> marked(size_t(n), false);
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && X12Value(b[j]) >= 0)
            ++j;
        const int length = j - i;
        // A run of eight marks its first six bytes, as 8 % 3 = 2 are left over. Marked stretches
        // therefore have a length divisible by three.
        if (length >= 6)
            std::fill(marked.begin() + i, marked.begin() + (j - length % 3), true);
        i = j > i ? j : i + 1;
    }
    bool inX12 = false;
    for (int i = 0; i < n;) {
        if (marked[size_t(i)]) {
            if (!inX12)
                out.push_back(238);
            inX12 = true;
            // The next two bytes are in the same stretch and inside the input, because stretches
            // are whole triplets and an unmarked byte separates one from the next.
            Triplet(X12Value(b[i]), X12Value(b[i + 1]), X12Value(b[i + 2]), out);
            i += 3;
        } else {
            // The mode changes only at the edge of a stretch, and the unlatch must come before the
            // first ASCII codeword or that would be read as half a triplet.
            if (inX12)
                out.push_back(254);
            inX12 = false;
            AsciiByte(b[i], out);
            ++i;
        }
    }
    if (inX12)
        out.push_back(254);
    return int(out.size() - start) <= room;
}

bool Edifact(const quint8* b, int n, int room, std::vector<quint8>& out)
{
    const size_t start = out.size();
    bool inEdifact = false;
    quint32 group = 0;
    int values = 0;
    // The unlatch joins the unfinished group, which is written with the
    // codewords it has started.
    const auto unlatch = [&] {
        // 31 takes the next free six-bit place of the 24-bit group. After one value that makes 12
        // bits, so two codewords are written; after two or three values it takes three.
        group |= 31u << (18 - 6 * values);
        const int bytes = values == 0 ? 1 : (values == 1 ? 2 : 3);
        for (int k = 0; k < bytes; ++k)
            out.push_back(quint8(group >> (16 - 8 * k)));
        group = 0;
        values = 0;
        inEdifact = false;
    };
    for (int i = 0; i < n; ++i) {
        // The range stops at 94 because 95 & 63 is 31, the value of the unlatch.
        if (b[i] >= 32 && b[i] <= 94) {
            if (!inEdifact)
                out.push_back(240);
            inEdifact = true;
            // Four six-bit values fill three codewords: "ABCD" is 1, 2, 3, 4, which makes
            // 0x0420C4, written as 4, 32, 196.
            group |= quint32(b[i] & 63) << (18 - 6 * values);
            if (++values == 4) {
                out.insert(out.end(), {quint8(group >> 16), quint8(group >> 8), quint8(group)});
                group = 0;
                values = 0;
            }
        } else {
            if (inEdifact)
                unlatch();
            AsciiByte(b[i], out);
        }
        // Values waiting in an open group are not counted here; the test after the final unlatch
        // covers them.
        if (int(out.size() - start) > room)
            return false;
    }
    if (inEdifact)
        unlatch();
    return int(out.size() - start) <= room;
}

// The 255-state randomising of Base 256 codewords at their 1-based place.
quint8 Randomize255(int value, int position)
{
    // pseudo lies in 1 to 255, so the sum can pass 255 and is wrapped by 256. At place 2 it is 298
    // % 255 + 1 = 44, so a length of 3 is written as 47.
    const int pseudo = (149 * position) % 255 + 1;
    const int r = value + pseudo;
    return quint8(r <= 255 ? r : r - 256);
}

bool Base256(const quint8* b, int n, int room, std::vector<quint8>& out)
{
    if (n == 0)
        return true;
    // The room needed is known beforehand: the latch, one length codeword below 250 bytes or two
    // from there on, and the bytes.
    if (room < n + (n < 250 ? 2 : 3))
        return false;
    out.push_back(231);
    const size_t first = out.size();
    if (n < 250) {
        out.push_back(quint8(n));
    } else {
        // The first length codeword is above 249, which tells a reader that a second follows: 600
        // bytes give 600 / 250 + 249 = 251 and 100.
        out.push_back(quint8(n / 250 + 249));
        out.push_back(quint8(n % 250));
    }
    out.insert(out.end(), b, b + n);
    // The latch stays plain, while the length and the bytes are scrambled by their place in the
    // whole of out. Whatever precedes them, such as FNC1, must therefore be in out already;
    // inserting it later would make them unreadable.
    for (size_t i = first; i < out.size(); ++i)
        out[i] = Randomize255(out[i], int(i) + 1);
    return true;
}

// Encodes the bytes after what out holds already; false when they do not
// fit the room.
bool Encodation(TDataMatrixEncoding encoding, const quint8* b, int n, int room, std::vector<quint8>& out)
{
    switch (encoding) {
    case TDataMatrixEncoding::Ascii: return Ascii(b, n, room, out);
    case TDataMatrixEncoding::C40: return C40OrText(b, n, room, false, out);
    case TDataMatrixEncoding::Text: return C40OrText(b, n, room, true, out);
    case TDataMatrixEncoding::Base256: return Base256(b, n, room, out);
    case TDataMatrixEncoding::X12: return X12(b, n, room, out);
    case TDataMatrixEncoding::Edifact: return Edifact(b, n, room, out);
    default: break;
    }
    // The shortest of all six, the earlier on a tie.
    static constexpr TDataMatrixEncoding order[] = {TDataMatrixEncoding::Ascii, TDataMatrixEncoding::Text,
                                                   TDataMatrixEncoding::C40,   TDataMatrixEncoding::Base256,
                                                   TDataMatrixEncoding::X12,   TDataMatrixEncoding::Edifact};
    std::vector<quint8> best, trial;
    bool found = false;
    for (TDataMatrixEncoding e : order) {
        // Each try starts from a fresh copy of out, so a failed or longer one leaves nothing
        // behind, and out is unchanged when none fits. The recursion is one level deep, since the
        // order list does not contain Auto.
        trial = out;
        if (Encodation(e, b, n, room, trial) && (!found || trial.size() < best.size())) {
            best.swap(trial);
            found = true;
        }
    }
    if (found)
        out.swap(best);
    return found;
}

// The mapping matrix's modules, row by row: 0 unused, 1 fixed dark, else
// 8 * codeword + bit with codeword counted from 1 and bit 0 the highest.
std::vector<int> Placement(int nrow, int ncol)
{
    // The grid is walked in diagonal sweeps, up to the right and then down to the left, and each
    // free anchor met on the way receives the next codeword. chr counts them in the order placed,
    // which is the symbol order of the codewords.
    std::vector<int> place(size_t(nrow) * size_t(ncol), 0);
    std::vector<bool> used(place.size(), false);
    const auto module = [&](int row, int col, int chr, int bit) {
        // A module beyond the top edge re-enters at the bottom, shifted sideways by an amount that
        // depends on the height. With 10 rows the shift is 4 - 14 % 8 = -2, so (-1, 3) becomes (9,
        // 1). The left edge works the same way with the width.
        if (row < 0) {
            row += nrow;
            col += 4 - ((nrow + 4) % 8);
        }
        if (col < 0) {
            col += ncol;
            row += 4 - ((ncol + 4) % 8);
        }
        const size_t at = size_t(row) * size_t(ncol) + size_t(col);
        // Bit 2 of codeword 3 is stored as 26. The smallest such number is 8, which leaves 0 and 1
        // free for their special meanings.
        place[at] = 8 * chr + bit;
        used[at] = true;
    };
    // The usual shape of a codeword: rows of two, three and three modules, with (row, col) at the
    // lower right holding the lowest bit.
    const auto utah = [&](int row, int col, int chr) {
        module(row - 2, col - 2, chr, 0);
        module(row - 2, col - 1, chr, 1);
        module(row - 1, col - 2, chr, 2);
        module(row - 1, col - 1, chr, 3);
        module(row - 1, col, chr, 4);
        module(row, col - 2, chr, 5);
        module(row, col - 1, chr, 6);
        module(row, col, chr, 7);
    };
    using Spot = std::pair<int, int>;
    const auto corner = [&](int chr, const Spot (&spots)[8]) {
        for (int bit = 0; bit < 8; ++bit)
            module(spots[bit].first, spots[bit].second, chr, bit);
    };
    int row = 4, col = 0, chr = 1;
    do {
        // At certain sizes a sweep starts where the usual shape would not fit the corners, and a
        // codeword is split over fixed modules there instead. In a 12 x 12 grid the second round
        // starts at row 12, column 0, and so takes this first case. These must run before the
        // sweep, which then skips the modules they used.
        if (row == nrow && col == 0)
            corner(chr++, {{nrow - 1, 0}, {nrow - 1, 1}, {nrow - 1, 2}, {0, ncol - 2}, {0, ncol - 1}, {1, ncol - 1},
                           {2, ncol - 1}, {3, ncol - 1}});
        if (row == nrow - 2 && col == 0 && ncol % 4 != 0)
            corner(chr++, {{nrow - 3, 0}, {nrow - 2, 0}, {nrow - 1, 0}, {0, ncol - 4}, {0, ncol - 3}, {0, ncol - 2},
                           {0, ncol - 1}, {1, ncol - 1}});
        if (row == nrow - 2 && col == 0 && ncol % 8 == 4)
            corner(chr++, {{nrow - 3, 0}, {nrow - 2, 0}, {nrow - 1, 0}, {0, ncol - 2}, {0, ncol - 1}, {1, ncol - 1},
                           {2, ncol - 1}, {3, ncol - 1}});
        if (row == nrow + 4 && col == 2 && ncol % 8 == 0)
            corner(chr++, {{nrow - 1, 0}, {nrow - 1, ncol - 1}, {0, ncol - 3}, {0, ncol - 2}, {0, ncol - 1},
                           {1, ncol - 3}, {1, ncol - 2}, {1, ncol - 1}});
        do {
            // Anchors may lie outside the grid during a sweep, so the bounds are tested before
            // used is read.
            if (row < nrow && col >= 0 && !used[size_t(row) * size_t(ncol) + size_t(col)])
                utah(row, col, chr++);
            row -= 2;
            col += 2;
        } while (row >= 0 && col < ncol);
        row += 1;
        col += 3;
        do {
            if (row >= 0 && col < ncol && !used[size_t(row) * size_t(ncol) + size_t(col)])
                utah(row, col, chr++);
            row += 2;
            col -= 2;
        } while (row < nrow && col >= 0);
        row += 3;
        col += 1;
    } while (row < nrow || col < ncol);
    // When the codewords leave a 2 x 2 square at the lower right, its diagonal is dark and the
    // other two modules stay light. A 10 x 10 grid has 100 modules for 12 codewords, 96 bits, and
    // so leaves four.
    if (!used[place.size() - 1]) {
        place[place.size() - 1] = 1;
        place[place.size() - size_t(ncol) - 2] = 1;
    }
    return place;
}

} // namespace

const std::vector<TDataMatrixSize>& DataMatrixSizes()
{
    // The order matters twice: sizeIndex counts in it, and the automatic choice takes the first
    // entry with enough room, so capacities must not decrease. On equal capacity the earlier entry
    // wins, as 12 x 12 does over 8 x 18.
    static const std::vector<TDataMatrixSize> sizes = {
        {10, 10, 8, 8, 3, 5, 1},           {12, 12, 10, 10, 5, 7, 1},         {8, 18, 6, 16, 5, 7, 1},
        {14, 14, 12, 12, 8, 10, 1},        {8, 32, 6, 14, 10, 11, 1},         {16, 16, 14, 14, 12, 12, 1},
        {12, 26, 10, 24, 16, 14, 1},       {18, 18, 16, 16, 18, 14, 1},       {20, 20, 18, 18, 22, 18, 1},
        {12, 36, 10, 16, 22, 18, 1},       {22, 22, 20, 20, 30, 20, 1},       {16, 36, 14, 16, 32, 24, 1},
        {24, 24, 22, 22, 36, 24, 1},       {26, 26, 24, 24, 44, 28, 1},       {16, 48, 14, 22, 49, 28, 1},
        {32, 32, 14, 14, 62, 36, 1},       {36, 36, 16, 16, 86, 42, 1},       {40, 40, 18, 18, 114, 48, 1},
        {44, 44, 20, 20, 144, 56, 1},      {48, 48, 22, 22, 174, 68, 1},      {52, 52, 24, 24, 204, 42, 2},
        {64, 64, 14, 14, 280, 56, 2},      {72, 72, 16, 16, 368, 36, 4},      {80, 80, 18, 18, 456, 48, 4},
        {88, 88, 20, 20, 576, 56, 4},      {96, 96, 22, 22, 696, 68, 4},      {104, 104, 24, 24, 816, 56, 6},
        {120, 120, 18, 18, 1050, 68, 6},   {132, 132, 20, 20, 1304, 62, 8},   {144, 144, 22, 22, 1558, 62, 10},
    };
    return sizes;
}

std::vector<quint8> DataMatrixModules(const std::vector<quint8>& codewords, const TDataMatrixSize& size)
{
    // Each region has a border one module wide on all sides. A 32 x 32 symbol with regions of 14
    // has 32 / 16 = 2 each way, so the codewords are placed in one 28 x 28 grid that ignores the
    // borders.
    const int regionsDown = size.Rows / (size.RegionRows + 2);
    const int regionsAcross = size.Columns / (size.RegionColumns + 2);
    const int nrow = regionsDown * size.RegionRows, ncol = regionsAcross * size.RegionColumns;
    const std::vector<int> place = Placement(nrow, ncol);
    std::vector<quint8> modules(size_t(size.Rows) * size_t(size.Columns), 0);
    const auto set = [&](int row, int col) { modules[size_t(row) * size_t(size.Columns) + size_t(col)] = 1; };
    const int h = size.RegionRows + 2, w = size.RegionColumns + 2;
    for (int rv = 0; rv < regionsDown; ++rv)
        for (int rh = 0; rh < regionsAcross; ++rh) {
            const int top = rv * h, left = rh * w;
            // The bottom row and left column are solid; the top row is dark at even columns and
            // the right column at odd rows. Both sides of a region are even, so the patterns agree
            // where they meet.
            for (int c = 0; c < w; ++c) {
                if (c % 2 == 0)
                    set(top, left + c);
                set(top + h - 1, left + c);
            }
            for (int r = 0; r < h; ++r) {
                set(top + r, left);
                if (r % 2 == 1)
                    set(top + r, left + w - 1);
            }
            for (int r = 0; r < size.RegionRows; ++r)
                for (int c = 0; c < size.RegionColumns; ++c) {
                    const int p = place[size_t(rv * size.RegionRows + r) * size_t(ncol)
                                        + size_t(rh * size.RegionColumns + c)];
                    // For the special values 0 and 1, k is -1, so p must be tested before
                    // codewords is indexed. A codeword beyond the end of the vector draws light
                    // modules.
                    const int k = p / 8 - 1, bit = p % 8;
                    const bool dark = p == 1
                        || (p >= 8 && size_t(k) < codewords.size() && (codewords[size_t(k)] & (0x80 >> bit)) != 0);
                    if (dark)
                        set(top + 1 + r, left + 1 + c);
                }
        }
    return modules;
}

TDataMatrixSymbol DataMatrixEncode(const QByteArray& bytes, bool fnc1, TDataMatrixEncoding encoding, int sizeIndex)
{
    const auto* b = reinterpret_cast<const quint8*>(bytes.constData());
    const int n = int(bytes.size());

    std::vector<quint8> cw;
    cw.reserve(size_t(n) * 2 + 8);
    // May run twice, so it starts from an empty vector each time. FNC1 takes one codeword of the
    // room.
    const auto encode = [&](int room) {
        cw.clear();
        if (fnc1)
            cw.push_back(232);
        return Encodation(encoding, b, n, room - (fnc1 ? 1 : 0), cw);
    };
    if (!encode(kLargestRoom))
        throw Exception(QStringLiteral("The text is too big."));
    const std::vector<TDataMatrixSize>& sizes = DataMatrixSizes();
    const TDataMatrixSize* size = nullptr;
    // An index outside the list, not only -1, leads to the automatic choice. For a chosen size the
    // bytes are encoded once more, this time against its own capacity.
    if (sizeIndex >= 0 && size_t(sizeIndex) < sizes.size()) {
        size = &sizes[size_t(sizeIndex)];
        if (!encode(size->DataCodewords))
            throw Exception(QStringLiteral(" The text is too big."));
    } else {
        for (const TDataMatrixSize& s : sizes)
            if (s.DataCodewords >= int(cw.size())) {
                size = &s;
                break;
            }
        if (size == nullptr)
            throw Exception(QStringLiteral("The text is too big."));
    }

    // Padding: 129, then the 253-state pad codewords by their place.
    std::vector<quint8> all = cw;
    all.reserve(size_t(size->DataCodewords) + size_t(size->ECPerBlock) * size_t(size->Blocks));
    // position is the 1-based place in the symbol. One codeword 66 in the 10 x 10 size is followed
    // by a plain 129 at place 2, then at place 3 by 129 + 447 % 253 + 1 = 324, less 254, which is
    // 70.
    for (int position = int(all.size()) + 1; int(all.size()) < size->DataCodewords; ++position) {
        if (position == int(cw.size()) + 1) {
            all.push_back(129);
            continue;
        }
        int pad = 129 + (149 * position) % 253 + 1;
        if (pad > 254)
            pad -= 254;
        all.push_back(quint8(pad));
    }
    // Check codewords block by block, codeword i in block i mod blocks. In
    // the largest size the check codewords of a row of blocks start with
    // the ninth block, the order scanners read there.
    const int blocks = size->Blocks, data = size->DataCodewords, e = size->ECPerBlock;
    // With ten blocks, block index 8 writes to slot (8 + 2) % 10 = 0 of each row and block index 0
    // to slot 2.
    const int skew = blocks == 10 ? 2 : 0;
    all.resize(size_t(data) + size_t(blocks) * size_t(e), 0);
    std::vector<quint8> blockData;
    std::vector<quint8> blockEc(static_cast<size_t>(e));
    for (int k = 0; k < blocks; ++k) {
        blockData.clear();
        // Blocks may differ in length: 1558 data codewords over ten blocks give eight blocks of
        // 156 and two of 155.
        for (int i = k; i < data; i += blocks)
            blockData.push_back(all[size_t(i)]);
        DataMatrixField().Encode(blockData.data(), int(blockData.size()), blockEc.data(), e);
        for (int j = 0; j < e; ++j)
            all[size_t(data) + size_t(j) * size_t(blocks) + size_t((k + skew) % blocks)] = blockEc[size_t(j)];
    }

    TDataMatrixSymbol symbol;
    // The modules are drawn before all is moved away. Size points into the static list, so it
    // stays valid for as long as the program uses the symbol.
    symbol.Modules = DataMatrixModules(all, *size);
    symbol.Codewords = std::move(cw);
    symbol.SymbolCodewords = std::move(all);
    symbol.Size = size;
    return symbol;
}

} // namespace platform
