/*
 * Turns bytes into a bitmap of PDF417 rows, one bit a module. PDF417Encode works on a list of
 * typed segments, found by PDF417Segments or made as one segment of the requested kind, and the
 * compaction functions append their codewords to a shared vector whose first slot is kept for the
 * length. It then settles columns, rows and level, pads, fills in the length and only after that
 * computes the check codewords, which cover both. Each compaction function compares its need with
 * what the vector already holds before appending, and raises an exception when the limit is
 * passed.
 */
#include "platform/barcodes/pdf417_symbol.h"

#include "platform/barcodes/barcode_eci.h"
#include "platform/runtime/exceptions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

constexpr int kMaxBytes = 5420;
// The largest symbol has 928 codewords and the lowest level needs two of them for checks. The
// length slot counts towards this limit.
constexpr int kMaxDataSlots = 926;

[[noreturn]] void TooBig()
{
    throw Exception(QStringLiteral("The text is too big."));
}

bool IsDigit(quint8 b)
{
    return b >= '0' && b <= '9';
}

// Each of these bytes has a place in at least one text sub-mode, so a text run made only of them
// needs no byte shift.
bool IsTextByte(quint8 b)
{
    return (b >= 32 && b <= 126) || b == '\r' || b == '\n' || b == '\t';
}

// --- text compaction ------------------------------------------------------------------

enum TSubMode : quint8 { kAlpha = 1, kLower = 2, kMixed = 4, kPunct = 8 };

// The Mixed and Punctuation sub-mode tables; -1 marks the positions that
// are latches and shifts.
const char kMixedTable[25] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '&', '\r', '\t',
                              ',', ':', '#', '-', '.', '$', '/', '+', '%', '*', '=', '^'};
const char kPunctTable[29] = {';', '<', '>', '@', '[', '\\', ']', '_', '`', '~', '!', '\r', '\t', ',', ':',
                              '\n', '-', '.', '$', '/', '"', '|', '*', '(', ')', '?', '{', '}', '\''};

int IndexIn(const char* table, int size, quint8 b)
{
    for (int i = 0; i < size; ++i)
        if (quint8(table[i]) == b)
            return i;
    return -1;
}

// The sub-modes a byte belongs to (none: it needs a byte shift).
int Classes(quint8 b)
{
    // The result is a set of bits, as some characters are in two tables: '.' is both Mixed and
    // Punctuation, and a space is in three sub-modes but not in Punctuation.
    if (b >= 'A' && b <= 'Z')
        return kAlpha;
    if (b >= 'a' && b <= 'z')
        return kLower;
    if (b == ' ')
        return kAlpha | kLower | kMixed;
    int classes = 0;
    if (IndexIn(kMixedTable, 25, b) >= 0)
        classes |= kMixed;
    if (IndexIn(kPunctTable, 29, b) >= 0)
        classes |= kPunct;
    return classes;
}

// The byte must belong to the mode; the letter cases subtract without a check.
int ValueIn(quint8 b, int mode)
{
    if (b == ' ')
        return 26;
    switch (mode) {
    case kAlpha: return b - 'A';
    case kLower: return b - 'a';
    case kMixed: return IndexIn(kMixedTable, 25, b);
    default: return IndexIn(kPunctTable, 29, b);
    }
}

// Writes values of 0 to 29 while following the sub-mode, which starts as Alpha, then joins them
// two to a codeword. "Ab" gives 0, 27 (to Lower), 1 and the filler 29, so the codewords are 27 and
// 30 * 1 + 29 = 59.
void TextCompaction(const quint8* bytes, int count, std::vector<int>& out)
{
    std::vector<int> values;
    values.reserve(size_t(count) * 2 + 1);
    int shifts = 0;
    int mode = kAlpha;
    // Looks at the two bytes after i and is false when fewer remain. It decides whether a lasting
    // change of sub-mode pays or a shift for one character is enough.
    const auto nextTwoAre = [&](int i, int cls) {
        return i + 2 < count && (Classes(bytes[i + 1]) & cls) != 0 && (Classes(bytes[i + 2]) & cls) != 0;
    };
    for (int i = 0; i < count; ++i) {
        const quint8 b = bytes[i];
        const int classes = Classes(b);
        if ((classes & mode) != 0) {
            values.push_back(ValueIn(b, mode));
            continue;
        }
        if (classes == 0) {
            // 913 is a whole codeword and must stand at an even index, where the joining loop
            // looks for it. The filler 29 is also the latch from Punctuation to Alpha, so the mode
            // has to follow it; in the other sub-modes it is a shift with nothing to act on.
            if (values.size() % 2 == 1) {
                values.push_back(29);
                if (mode == kPunct)
                    mode = kAlpha;
            }
            values.push_back(913);
            values.push_back(b);
            // A byte shift fills two entries but becomes two codewords instead of one, so shifts
            // are counted for the capacity test.
            ++shifts;
            continue;
        }
        const bool punctOnly = classes == kPunct;
        switch (mode) {
        // From Alpha, 27 latches to Lower, 28 to Mixed, and 29 shifts one character to
        // Punctuation. Punctuation has no direct latch from here: 28, 25 goes through Mixed, which
        // is worth it only when more such characters follow.
        case kAlpha:
            if (classes & kLower)
                values.insert(values.end(), {27, ValueIn(b, kLower)}), mode = kLower;
            else if (classes & kMixed)
                values.insert(values.end(), {28, ValueIn(b, kMixed)}), mode = kMixed;
            else if (punctOnly && nextTwoAre(i, kPunct))
                values.insert(values.end(), {28, 25, ValueIn(b, kPunct)}), mode = kPunct;
            else
                values.insert(values.end(), {29, ValueIn(b, kPunct)});
            break;
        case kLower:
            // In Lower, 27 is a shift to Alpha for one letter. The latch to Alpha is 28, 28, by
            // way of Mixed, and is taken when the next two bytes are Alpha as well.
            if (classes & kAlpha) {
                if (nextTwoAre(i, kAlpha))
                    values.insert(values.end(), {28, 28, ValueIn(b, kAlpha)}), mode = kAlpha;
                else
                    values.insert(values.end(), {27, ValueIn(b, kAlpha)});
            } else if (classes & kMixed) {
                values.insert(values.end(), {28, ValueIn(b, kMixed)}), mode = kMixed;
            } else if (punctOnly && nextTwoAre(i, kPunct)) {
                values.insert(values.end(), {28, 25, ValueIn(b, kPunct)}), mode = kPunct;
            } else {
                values.insert(values.end(), {29, ValueIn(b, kPunct)});
            }
            break;
        case kMixed:
            if (classes & kLower)
                values.insert(values.end(), {27, ValueIn(b, kLower)}), mode = kLower;
            else if (classes & kAlpha)
                values.insert(values.end(), {28, ValueIn(b, kAlpha)}), mode = kAlpha;
            else if (punctOnly && nextTwoAre(i, kPunct))
                values.insert(values.end(), {25, ValueIn(b, kPunct)}), mode = kPunct;
            else
                values.insert(values.end(), {29, ValueIn(b, kPunct)});
            break;
        default:
            // Back to Alpha, and the byte once more from there.
            values.push_back(29);
            // Stepping i back makes the loop read the same byte again in Alpha. This cannot repeat
            // for one byte, because the mode is no longer Punctuation.
            mode = kAlpha;
            --i;
            break;
        }
    }
    if (values.size() % 2 == 1)
        values.push_back(29);
    // Pairs make size / 2 codewords, and each byte shift adds one. The test comes before out is
    // touched.
    if (int(values.size() + 2 * size_t(shifts)) / 2 + int(out.size()) > kMaxDataSlots)
        TooBig();
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        // Ordinary values stay below 30, so 913 at an even index can only be a byte shift, and the
        // raw byte after it is copied as it is.
        if (values[i] == 913)
            out.insert(out.end(), {913, values[i + 1]});
        else
            out.push_back(30 * values[i] + values[i + 1]);
    }
}

void NumericCompaction(const quint8* bytes, int count, std::vector<int>& out)
{
    // A group of n digits takes n / 3 + 1 codewords, which is 15 for a full group of 44.
    const int needed = (count / 44) * 15 + (count % 44 != 0 ? count % 44 / 3 + 1 : 0);
    if (needed + int(out.size()) > kMaxDataSlots)
        TooBig();
    for (int start = 0; start < count; start += 44) {
        const int n = std::min(44, count - start);
        // "1" and the digits as a decimal number, divided down by 900.
        std::vector<int> digits;
        digits.reserve(size_t(n) + 1);
        // The leading 1 keeps zeros at the front of a group. "123" becomes 1123, which is 1 * 900
        // + 223, so the codewords are 1, 223.
        digits.push_back(1);
        for (int i = 0; i < n; ++i)
            digits.push_back(int(bytes[start + i]) - '0');
        std::vector<int> group(size_t(n / 3 + 1), 0);
        // Each pass is a long division of the whole number by 900. Its remainder is the lowest
        // codeword still missing, so the slots are filled from the back. The quotient replaces the
        // digits in place, each staying at most 9.
        for (auto slot = group.rbegin(); slot != group.rend(); ++slot) {
            int remainder = 0;
            for (int& d : digits) {
                const int value = remainder * 10 + d;
                d = value / 900;
                remainder = value % 900;
            }
            *slot = remainder;
        }
        out.insert(out.end(), group.begin(), group.end());
    }
}

void ByteCompaction(const quint8* bytes, int count, std::vector<int>& out)
{
    // Six bytes become five codewords and the rest take one each, so eight bytes need 5 + 2 = 7.
    if ((count / 6) * 5 + count % 6 + int(out.size()) > kMaxDataSlots)
        TooBig();
    int i = 0;
    // Six bytes are one 48-bit number, which is below 900 to the fifth power, so five base-900
    // digits hold it. They come out lowest first and are stored from the back.
    for (; i + 6 <= count; i += 6) {
        quint64 value = 0;
        for (int k = 0; k < 6; ++k)
            value = (value << 8) | bytes[i + k];
        int group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = int(value % 900);
            value /= 900;
        }
        out.insert(out.end(), group, group + 5);
    }
    for (; i < count; ++i)
        out.push_back(bytes[i]);
}

// The generator coefficients of each level, lowest power first without the
// leading 1: the product of (x - 3^i) for i = 1 .. 2^(level+1), modulo 929.
const std::vector<int>& Coefficients(int e)
{
    // The table is built once, on first use, and only read afterwards.
    static const std::array<std::vector<int>, 9> levels = [] {
        std::array<std::vector<int>, 9> all;
        for (int level = 0; level < 9; ++level) {
            const int k = 2 << level;
            std::vector<int> g{1};
            int root = 1;
            for (int i = 1; i <= k; ++i) {
                root = root * 3 % 929;
                std::vector<int> next(g.size() + 1, 0);
                for (size_t j = 0; j < g.size(); ++j) {
                    // Multiplies g by (x - root): the higher place takes g[j], and the lower one
                    // loses root * g[j], with 929 added to keep it from going negative. Level 0 is
                    // (x - 3)(x - 9) = x^2 - 12x + 27, stored as 27, 917.
                    next[j + 1] = (next[j + 1] + g[j]) % 929;
                    next[j] = (next[j] + 929 - root * g[j] % 929) % 929;
                }
                g = std::move(next);
            }
            g.pop_back();
            all[size_t(level)] = std::move(g);
        }
        return all;
    }();
    // Takes the lowest level with at least e check codewords, or level 8 if none has that many.
    int level = 0;
    while ((2 << level) < e && level < 8)
        ++level;
    return levels[size_t(level)];
}

} // namespace

// --- segmentation and error correction -------------------------------------------------

std::vector<TPDF417Segment> PDF417Segments(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const quint8*>(bytes.constData());
    const int n = int(bytes.size());
    std::vector<TPDF417Segment> list;
    // Cuts a range into the longest runs of text and other bytes. The test for the end of the
    // range comes first, so b[i + 1] is not read beyond it. An empty range adds nothing.
    const auto addStretch = [&](int from, int to) {
        int start = from;
        for (int i = from; i < to; ++i) {
            if (i + 1 == to || IsTextByte(b[i + 1]) != IsTextByte(b[start])) {
                list.push_back({IsTextByte(b[start]) ? 'T' : 'B', start, i + 1});
                start = i + 1;
            }
        }
    };
    int stretch = 0;
    int i = 0;
    while (i < n) {
        int j = i;
        while (j < n && IsDigit(b[j]))
            ++j;
        // Only 13 digits or more are split off at once. Shorter digit runs stay in the surrounding
        // stretch and count as text.
        if (j - i >= 13) {
            addStretch(stretch, i);
            list.push_back({'N', i, j});
            stretch = j;
        }
        i = j > i ? j : i + 1;
    }
    addStretch(stretch, n);

    const auto length = [&](size_t k) { return list[k].end - list[k].start; };
    // The segments stay in order and without gaps, so the merged one runs from the start of the
    // first to the end of the last.
    const auto merge = [&](size_t first, size_t last, char type) {
        list[first] = {type, list[first].start, list[last].end};
        list.erase(list.begin() + std::ptrdiff_t(first) + 1, list.begin() + std::ptrdiff_t(last) + 1);
    };
    // A lone byte between two text runs stays in text as a byte shift.
    for (size_t k = 1; k + 1 < list.size();) {
        // Both text runs together must have three bytes or more. With two text bytes before and
        // one after, the four bytes become one text segment. After a merge the scan starts again,
        // as the longer run may now meet the condition elsewhere.
        if (list[k].type == 'B' && length(k) == 1 && list[k - 1].type == 'T' && list[k + 1].type == 'T'
            && length(k - 1) + length(k + 1) >= 3) {
            merge(k - 1, k + 1, 'T');
            k = 1;
        } else {
            ++k;
        }
    }
    // Long text runs take in neighbouring text and lone bytes.
    for (size_t k = 0; k < list.size();) {
        const auto takes = [&](size_t other) {
            return list[other].type == 'T' || (list[other].type == 'B' && length(other) == 1);
        };
        // This pass runs before the one for bytes, which would otherwise swallow lone bytes and
        // short text next to a long text run. Numeric segments are not taken in. Each merge
        // shortens the list, so the restarts come to an end.
        if (list[k].type == 'T' && length(k) >= 5) {
            if (k > 0 && takes(k - 1)) {
                merge(k - 1, k, 'T');
                k = 0;
                continue;
            }
            if (k + 1 < list.size() && takes(k + 1)) {
                merge(k, k + 1, 'T');
                k = 0;
                continue;
            }
        }
        ++k;
    }
    // Byte runs take in neighbouring bytes and short text.
    for (size_t k = 0; k < list.size();) {
        const auto takes = [&](size_t other) {
            return list[other].type == 'B' || (list[other].type == 'T' && length(other) < 5);
        };
        if (list[k].type == 'B') {
            if (k > 0 && takes(k - 1)) {
                merge(k - 1, k, 'B');
                k = 0;
                continue;
            }
            if (k + 1 < list.size() && takes(k + 1)) {
                merge(k, k + 1, 'B');
                k = 0;
                continue;
            }
        }
        ++k;
    }
    // Reached by messages of 8 to 12 digits and nothing else, since longer ones are numeric
    // already.
    if (list.size() == 1 && list[0].type == 'T' && length(0) >= 8
        && std::all_of(b + list[0].start, b + list[0].end, IsDigit))
        list[0].type = 'N';
    return list;
}

std::vector<int> PDF417ErrorCorrection(const std::vector<int>& data, int e)
{
    const std::vector<int>& a = Coefficients(e);
    const int k = int(a.size());
    std::vector<int> ec(size_t(k), 0);
    for (int d : data) {
        // One step of polynomial division modulo 929, with the highest power at the end of ec. The
        // loop runs downwards so that ec[j - 1] still has its old value when it is read.
        const int t1 = (d + ec[size_t(k - 1)]) % 929;
        for (int j = k - 1; j >= 1; --j)
            ec[size_t(j)] = (ec[size_t(j - 1)] + 929 - t1 * a[size_t(j)] % 929) % 929;
        ec[0] = (929 - t1 * a[0] % 929) % 929;
    }
    std::vector<int> out;
    out.reserve(size_t(k));
    // The negated remainder goes out highest power first, so data and checks together divide by
    // the generator. Data of just 1 at level 0 gives 917, 27, the generator itself.
    for (int j = k - 1; j >= 0; --j)
        out.push_back(ec[size_t(j)] == 0 ? 0 : 929 - ec[size_t(j)]);
    return out;
}

// --- the symbol ------------------------------------------------------------------------

TPDF417Symbol PDF417Encode(const QByteArray& bytes, const TPDF417Options& options)
{
    if (bytes.isEmpty())
        throw Exception(QStringLiteral("Text cannot be null."));
    if (bytes.size() > kMaxBytes)
        TooBig();
    const auto* b = reinterpret_cast<const quint8*>(bytes.constData());

    std::vector<TPDF417Segment> segments;
    switch (options.Compaction) {
    case TPDF417Compaction::Text: segments = {{'T', 0, int(bytes.size())}}; break;
    case TPDF417Compaction::Numeric:
        if (!std::all_of(b, b + bytes.size(), IsDigit))
            throw Exception(QStringLiteral("Barcode must be numeric"));
        segments = {{'N', 0, int(bytes.size())}};
        break;
    case TPDF417Compaction::Binary: segments = {{'B', 0, int(bytes.size())}}; break;
    default: segments = PDF417Segments(bytes); break;
    }
    // Slot 0 is reserved for the length, which is known only after padding.
    std::vector<int> cw{0};
    // An explicit ECI wins over one derived from the code page; with neither set, none is written.
    const int eci = options.Eci >= 0         ? options.Eci
                    : options.CodePage >= 0 ? BarcodeEciForBytes(bytes, options.CodePage)
                                            : -1;
    if (eci >= 0) {
        cw.push_back(927);
        cw.push_back(eci);
    }
    for (size_t s = 0; s < segments.size(); ++s) {
        const TPDF417Segment& seg = segments[s];
        const int count = seg.end - seg.start;
        if (seg.type == 'T') {
            // A symbol starts in text compaction, so only a later text segment needs the latch
            // 900.
            if (s > 0)
                cw.push_back(900);
            TextCompaction(b + seg.start, count, cw);
        } else if (seg.type == 'N') {
            cw.push_back(902);
            NumericCompaction(b + seg.start, count, cw);
        } else {
            // 924 says that the byte count is a multiple of six; 901 lets a reader expect single
            // bytes at the end.
            cw.push_back(count % 6 == 0 ? 924 : 901);
            ByteCompaction(b + seg.start, count, cw);
        }
    }
    const int len = int(cw.size());

    // m is the highest level whose checks still fit beside the data in 928 codewords. For len 900,
    // 28 are left: 16 fit and 32 do not, so m is 3. Capping the level by it keeps len + e within
    // 928, which the layout below relies on.
    int m = 0;
    for (int n = 8; n >= 1; --n)
        if ((2 << n) <= 928 - len) {
            m = n;
            break;
        }
    int level = 0;
    if (options.Level < 0)
        level = len <= 40 ? 2 : (len <= 160 ? 3 : (len <= 320 ? 4 : 5));
    else
        level = std::min(options.Level, 8);
    level = std::min(level, m);
    int e = 2 << level;

    TPDF417Symbol symbol;
    int columns = std::clamp(options.Columns, 1, 30);
    int rows = std::clamp(options.Rows, 3, 90);
    int total = 0;
    bool kept = false;
    // Both shapes have exactly 928 codewords, 16 * 58 and 29 * 32, so data and checks fit
    // whichever is taken.
    const auto largestSquare = [&] {
        if (columns <= 21)
            columns = 16, rows = 58;
        else
            columns = 29, rows = 32;
        total = 928;
    };
    if (options.Columns != 0 && options.Rows != 0) {
        symbol.AspectRatio = options.AspectRatio;
        total = columns * rows;
        if (total > 928)
            largestSquare();
        if (total >= len + e) {
            kept = true;
        } else {
            // The requested grid is too small, so the rows stay and the columns grow, rounded up:
            // 50 codewords in 10 rows need 49 / 10 + 1 = 5 columns. Rows change only when 30
            // columns are not enough.
            total = len + e;
            columns = (total - 1) / rows + 1;
            if (columns > 30) {
                columns = 30;
                rows = (total - 1) / 30 + 1;
            }
        }
    } else if (options.Columns != 0 || options.Rows != 0) {
        // One side fixed: the other follows the data, the fixed one giving
        // way only past the symbol's limits.
        symbol.AspectRatio = options.AspectRatio;
        total = len + e;
        if (options.Columns != 0) {
            rows = std::max(3, (total - 1) / columns + 1);
            if (rows > 90)
                rows = 90, columns = (total - 1) / 90 + 1;
        } else {
            columns = (total - 1) / rows + 1;
            if (columns > 30)
                columns = 30, rows = (total - 1) / 30 + 1;
        }
    } else {
        // The lower bound keeps the divisor below from being zero.
        symbol.AspectRatio = std::clamp(options.AspectRatio, 0.001, 1000.0);
        const double a = symbol.AspectRatio;
        const double h = options.RowHeight;
        const double bb = 73 * a - 4;
        // The positive root of 17a * c^2 + bb * c = (len + e) * h. With rows = (len + e) / c this
        // says a * (17c + 73) = h * rows + 4, a balance of width and height. Adding 0.5 before
        // truncating rounds it. For a = 0.5, h = 3 and 50 codewords it gives about 2.7, so 3
        // columns and 17 rows. A result that is not finite falls back to one column.
        const double wanted = (std::sqrt(bb * bb + 68 * a * (len + e) * h) - bb) / (34 * a) + 0.5;
        columns = int(std::clamp(std::isfinite(wanted) ? std::trunc(wanted) : 1.0, 1.0, 30.0));
        total = len + e;
        rows = std::max(3, (total - 1) / columns + 1);
        if (rows > 90) {
            rows = 90;
            columns = (total - 1) / 90 + 1;
        }
    }
    if (!kept) {
        // Rounding up can push the grid past the limit: 928 codewords in 90 rows need 11 columns,
        // which makes 990, so the fixed shape replaces it.
        total = rows * columns;
        if (total > 928)
            largestSquare();
    }
    // The level is chosen anew from the space the final grid leaves, so spare codewords go to
    // checks before padding, and it does not fall below the level settled above. With 51 in total
    // and len 42, 9 are free: level 2 takes 8 and one is padding.
    level = 0;
    for (int n = 8; n >= 1; --n)
        if ((2 << n) <= total - len) {
            level = n;
            break;
        }
    e = 2 << level;

    const int padding = total - e - len;
    cw.insert(cw.end(), size_t(std::max(0, padding)), 900);
    // The length counts itself, the data and the padding but not the checks. It is itself covered
    // by the checks, so it must be set before they are computed.
    cw[0] = len + std::max(0, padding);
    const std::vector<int> ec = PDF417ErrorCorrection(cw, e);
    cw.insert(cw.end(), ec.begin(), ec.end());

    // Start pattern, left row indicator, data, then the right row indicator
    // and the stop pattern, or the single closing bar of a truncated symbol.
    const int width = 17 * columns + (options.Truncated ? 35 : 69);
    const int stride = (width + 7) / 8;
    QByteArray image(qsizetype(stride) * rows, '\0');
    for (int r = 0; r < rows; ++r) {
        auto* row = reinterpret_cast<quint8*>(image.data()) + qsizetype(r) * stride;
        int bit = 0;
        // Appends a pattern from its highest bit down and moves bit along, so the calls below must
        // come in left-to-right order. The image starts at zero, so only dark modules are written.
        const auto put = [&](quint32 pattern, int modules) {
            for (int k = modules - 1; k >= 0; --k, ++bit)
                if ((pattern >> k) & 1)
                    row[bit / 8] |= quint8(0x80 >> (bit % 8));
        };
        const int cluster = r % 3;
        const int q = 30 * (r / 3);
        const int R = rows - 1;
        int left = 0, right = 0;
        // The indicators spread the row count, column count and level over three rows, with left
        // and right carrying different ones. For 17 rows, 3 columns and level 2 the first row has
        // 5 and 2, the second 7 and 5, the third 2 and 7. With at most 90 rows and 30 columns the
        // index stays within 899.
        switch (cluster) {
        case 0: left = q + R / 3, right = q + columns - 1; break;
        case 1: left = q + 3 * level + R % 3, right = q + R / 3; break;
        default: left = q + columns - 1, right = q + 3 * level + R % 3; break;
        }
        put(0x1fea8, 17);
        put(PDF417Patterns[cluster][left], 17);
        // Data, padding and checks together number rows * columns, so this index stays inside cw.
        for (int c = 0; c < columns; ++c)
            put(PDF417Patterns[cluster][cw[size_t(r * columns + c)]], 17);
        if (options.Truncated) {
            put(1, 1);
        } else {
            put(PDF417Patterns[cluster][right], 17);
            put(0x3fa29, 18);
        }
    }
    symbol.Codewords = std::move(cw);
    symbol.Level = level;
    symbol.DataColumns = columns;
    symbol.Width = width;
    symbol.Rows = rows;
    symbol.Image = std::move(image);
    return symbol;
}

} // namespace platform
