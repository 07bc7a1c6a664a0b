/*
 * Turns a text into a QR Code matrix and packs it into the one-bit image that the report object
 * shows. Data runs one way through frxQREncode: the text picks a mode, the mode yields data bits,
 * their number fixes the version, and the padded codewords gain check bytes, are laid between the
 * function patterns and then masked. Tables, check bytes, interleaving and module order come from
 * the platform's QR routines. TQRCodeSymbol keeps the settings and the last result, and
 * TfrxBarcodeQR feeds it and renders it through DoEncode. A changed setting shows only after the
 * next encoding, which is why the setters end in Changed().
 */
#include "vizadivive/objects/barcode_qr.h"

#include "platform/barcodes/barcode_eci.h"
#include "platform/barcodes/qr_symbol.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/objects/barcode_engine.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vizadivive {

using platform::TPropBuilder;

namespace {

[[noreturn]] void TooBig()
{
    throw platform::Exception(QStringLiteral("The text is too big."));
}

// Raised when characters or counts cannot be carried in the mode. Being noreturn, it lets the
// callers go on without a fallback value after the call.
[[noreturn]] void DoesNotFit()
{
    throw platform::Exception(QStringLiteral("The text does not fit the chosen encoding"));
}

// --- the symbology's tables ------------------------------------------------------------

int Dimension(int version)
{
    return platform::QRVersionInfo(version).Side;
}

int DataCodewords(int version, TQRErrorLevels level)
{
    return platform::QRVersionInfo(version).Level[size_t(level)].DataCodewords;
}

// Character-count bits of a mode in the version.
int CountBits(TQRMode mode, int version)
{
    return platform::QRVersionInfo(version).CountBits[size_t(mode)];
}

// Indexed by TQRMode, so the order must follow that enumeration: numeric 1, alphanumeric 2, byte
// 4, Kanji 8, ECI 7.
constexpr int kModeIndicator[5] = {1, 2, 4, 8, 7};

// The smallest version whose data codewords hold the bits; 0 for none.
int ChooseVersion(int bits, TQRErrorLevels level)
{
    // Rounded up to whole codewords: 41 bits need 6 bytes. The terminator is left out of the sum,
    // because it may be shortened when the symbol is full.
    const int bytes = (bits + 7) / 8;
    for (int v = 1; v <= 40; ++v)
        if (DataCodewords(v, level) >= bytes)
            return v;
    return 0;
}

int AlphanumericValue(QChar c)
{
    return platform::QRAlphanumericValue(c.unicode());
}

// Accepts the ASCII digits alone. QChar's own digit test would also let through digits of other
// scripts.
bool IsDigitChar(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// --- ECI ---------------------------------------------------------------------------------

// "&ECI" followed by two characters and ";".
bool MarkerAt(const QString& text, qsizetype at)
{
    // The length test comes first and keeps the look at the seventh character inside the text. The
    // two characters after "&ECI" are not checked here; EciSegments decides what they mean.
    return at + 7 <= text.size() && QStringView(text).mid(at, 4) == QLatin1String("&ECI") && text.at(at + 6) == u';';
}

// Resumes one character after a false hit, so an "&ECI" without its semicolon does not hide a real
// marker further on. Returns -1 when there is none.
qsizetype FindMarker(const QString& text, qsizetype from)
{
    for (qsizetype i = text.indexOf(QLatin1String("&ECI"), from); i >= 0; i = text.indexOf(QLatin1String("&ECI"), i + 1))
        if (MarkerAt(text, i))
            return i;
    return -1;
}

// The characters in the code page, refused when one of them is missing there.
QByteArray Convert(const QString& text, int codePage)
{
    // UTF-8 has a form for every Unicode character, so the round trip below is needed only for the
    // other code pages.
    if (codePage == platform::CP_UTF8)
        return text.toUtf8();
    QByteArray bytes;
    try {
        bytes = platform::UnicodeToCodePage(text, codePage);
        // Converting back exposes a character that was silently replaced by a substitute: the text
        // then differs from the original and is refused instead of being encoded wrongly.
        if (platform::CodePageToUnicode(bytes, codePage) != text)
            DoesNotFit();
    } catch (const platform::EConvertError&) {
        DoesNotFit();
    }
    return bytes;
}

// A stretch of text already converted to bytes, with the ECI number under which a scanner has to
// read them.
struct TSegment {
    int Eci;
    QByteArray Bytes;
};

// Cuts the text at its markers and converts each stretch in the code page of the ECI in force.
// With "ab&ECI26;cd", "ab" keeps the ECI of codePage, the marker at 2 moves the position to 9, and
// "cd" becomes a segment with ECI 26. Of several markers in a row the last one counts, and a
// marker at the very end adds no segment. An empty text gives an empty list.
std::vector<TSegment> EciSegments(const QString& text, int codePage)
{
    std::vector<TSegment> segments;
    int eci = platform::BarcodeEciOfCodePage(codePage);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype marker = FindMarker(text, at);
        if (marker == at) {
            bool ok = false;
            const int number = text.mid(at + 4, 2).toInt(&ok);
            // Two characters that are no number, such as "xy", or a negative one, such as "-5",
            // select ECI 3. The marker is swallowed in either case.
            eci = ok && number >= 0 ? number : 3;
            at += 7;
            continue;
        }
        const qsizetype end = marker < 0 ? text.size() : marker;
        segments.push_back({eci, Convert(text.mid(at, end - at), platform::BarcodeCodePageOfEci(eci))});
        // Stops on the marker itself, so the next round finds it at the current position and
        // switches the ECI.
        at = end;
    }
    return segments;
}

// Writes each segment as an ECI header followed by a byte-mode block: indicator 7, the number,
// indicator 4, the byte count, the bytes. SegmentBits must add up exactly these fields, since the
// version is chosen from its sum before anything is written here.
void AppendSegments(TBitArray& bits, const std::vector<TSegment>& segments, int version)
{
    // The byte count is 8 bits wide up to version 9 and 16 bits from version 10.
    const int width = version >= 10 ? 16 : 8;
    for (const TSegment& s : segments) {
        bits.AppendBits(7, 4);
        // A number from a marker has at most two digits, so it stays below 128 and fits the
        // one-byte form of an ECI designator.
        bits.AppendBits(quint32(s.Eci), 8);
        bits.AppendBits(4, 4);
        bits.AppendBits(quint32(s.Bytes.size()), width);
        for (char b : s.Bytes)
            bits.AppendBits(quint8(b), 8);
    }
}

// The length AppendSegments will produce. One segment of 5 bytes in version 1 takes 4 + 8 + 4 + 8
// + 40 = 64 bits.
int SegmentBits(const std::vector<TSegment>& segments, int version)
{
    int bits = 0;
    for (const TSegment& s : segments)
        bits += 4 + 8 + 4 + (version >= 10 ? 16 : 8) + 8 * int(s.Bytes.size());
    return bits;
}

// --- the matrix ----------------------------------------------------------------------------

constexpr quint8 kEmpty = 255;

// A square of module codes stored row by row, addressed by column first and then row. Every cell
// starts as free, which is how the data area is later told from the function patterns.
class TMatrix {
public:
    explicit TMatrix(int n) : n_(n), cells_(size_t(n) * size_t(n), kEmpty) {}
    int N() const { return n_; }
    quint8& At(int x, int y) { return cells_[size_t(y) * size_t(n_) + size_t(x)]; }
    quint8 Get(int x, int y) const { return cells_[size_t(y) * size_t(n_) + size_t(x)]; }
    const quint8* Get() const { return cells_.data(); }
    std::vector<quint8>& Cells() { return cells_; }

private:
    int n_;
    std::vector<quint8> cells_;
};

// The matrix's modules as the shared symbol routines mark them: 255 free,
// 0 light, 1 dark.
constexpr platform::TQRModuleCodes kCodes{kEmpty, 0, 1};

// The function patterns; the format and version information and the dark
// module are reserved (0) and filled per mask.
TMatrix FunctionPatterns(int version)
{
    TMatrix m(Dimension(version));
    platform::QRPlaceFunctionPatterns(version, m.Cells(), m.N(), kCodes);
    return m;
}

// The symbol with its codewords laid in but not yet masked. It is built once and copied for each
// mask.
struct TPlaced {
    int Version;
    TMatrix Matrix;
    // The cells that hold data bits, which the mask inverts.
    std::vector<int> DataCells;
};

// The codewords' bits in the modules that the function patterns leave:
// from the bottom right, two columns at a time, up and down in turn, the
// timing column skipped; cells past the last bit stay light.
TPlaced PlaceCodewords(const std::vector<quint8>& codewords, int version)
{
    TPlaced placed{version, FunctionPatterns(version), {}};
    TMatrix& m = placed.Matrix;
    const int n = m.N();
    const int bits = int(codewords.size()) * 8;
    // A version can have up to seven modules more than its codewords have bits; they are data
    // cells too.
    placed.DataCells.reserve(size_t(bits) + 7);
    int bit = 0;
    // The callbacks receive row before column, while TMatrix takes column before row.
    platform::QRForEachDataModule(
        n, [&](int y, int x) { return m.Get(x, y) == kEmpty; },
        [&](int y, int x) {
            // Bits are read from the most significant down: bit 10 is codewords[1] & 0x20. Modules
            // past the last bit become 0 but are still recorded below, because the mask applies to
            // them as well.
            m.At(x, y) = bit < bits && (codewords[size_t(bit / 8)] & (0x80 >> (bit % 8))) != 0 ? 1 : 0;
            placed.DataCells.push_back(y * n + x);
            ++bit;
        });
    return placed;
}

// The eight data masks: whether mask Mask inverts the module at column x,
// row y (any other number inverts every module).
template <int Mask>
bool MaskBit(int x, int y)
{
    // The branch is settled at compile time, so the platform's condition is never instantiated for
    // a number outside 0 to 7.
    if constexpr (Mask >= 0 && Mask <= 7)
        return platform::QRMaskCondition<Mask>(y, x);
    else
        return true;
}

// The mask is a template parameter so that the loop over the cells does not choose a mask for
// every module. A cell index splits back into its place: with n = 21, cell 215 is column 5, row
// 10. The exclusive-or works because data cells hold only 0 or 1.
template <int Mask>
void FlipDataCells(quint8* cells, const std::vector<int>& dataCells, int n)
{
    for (int cell : dataCells)
        cells[cell] ^= quint8(MaskBit<Mask>(cell % n, cell / n));
}

// Works on a copy, so the same placed symbol serves all the trials. Only the recorded data cells
// are flipped; function patterns and reserved areas stay as they are.
TMatrix Masked(const TPlaced& placed, TQRErrorLevels level, int mask)
{
    TMatrix m = placed.Matrix;
    const int n = m.N();
    quint8* cells = m.Cells().data();
    switch (mask) {
    case 0: FlipDataCells<0>(cells, placed.DataCells, n); break;
    case 1: FlipDataCells<1>(cells, placed.DataCells, n); break;
    case 2: FlipDataCells<2>(cells, placed.DataCells, n); break;
    case 3: FlipDataCells<3>(cells, placed.DataCells, n); break;
    case 4: FlipDataCells<4>(cells, placed.DataCells, n); break;
    case 5: FlipDataCells<5>(cells, placed.DataCells, n); break;
    case 6: FlipDataCells<6>(cells, placed.DataCells, n); break;
    case 7: FlipDataCells<7>(cells, placed.DataCells, n); break;
    default: FlipDataCells<8>(cells, placed.DataCells, n); break;
    }
    // Written for each mask because the format information names the mask. Its modules are not
    // among the data cells and are therefore never inverted.
    platform::QRPlaceFormatInfo(placed.Version, int(level), mask, m.Cells(), m.N(), kCodes);
    return m;
}

} // namespace

// --- public helpers ------------------------------------------------------------------------

const platform::TTypeInfo& TypeInfoTQRCodeEncoding()
{
    // The names stand in the order of the enumerators; a new encoding has to be added at the same
    // place in both.
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TQRCodeEncoding"),
        {QStringLiteral("qrAuto"), QStringLiteral("qrNumeric"), QStringLiteral("qrAlphanumeric"),
         QStringLiteral("qrISO88591"), QStringLiteral("qrUTF8NoBOM"), QStringLiteral("qrUTF8BOM"),
         QStringLiteral("qrShift_JIS")});
    return info;
}

const platform::TTypeInfo& TypeInfoTQRErrorLevels()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TQRErrorLevels"),
        {QStringLiteral("ecL"), QStringLiteral("ecM"), QStringLiteral("ecQ"), QStringLiteral("ecH")});
    return info;
}

// Takes the low count bits of value, highest first, and opens a zero byte whenever the last one is
// full. Appending 5 in 3 bits to an empty array gives the byte 0xA0 and the size 3. Higher bits of
// value are dropped without notice, so callers check ranges first.
void TBitArray::AppendBits(quint32 value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (size_ % 8 == 0)
            bytes_.push_back(0);
        if ((value >> i) & 1)
            bytes_.back() |= quint8(0x80 >> (size_ % 8));
        ++size_;
    }
}

// Swaps column and row for the platform's routine. A mask outside 0 to 7 inverts every module, as
// in Masked, and is not passed on.
bool frxQRMaskBit(int mask, int x, int y)
{
    return mask < 0 || mask > 7 || platform::QRMaskCondition(mask, y, x);
}

namespace {

// Rules 1 and 3 along one line of modules (1 dark, 0 light).
void ScoreLine(const quint8* line, int n, TQRPenalty& p)
{
    // Without branches: the modules are random, so a branch would mostly
    // guess wrong. A run scores 3 at its fifth module and 1 at each after.
    // The last fifteen modules are kept as bits; a window counts only once
    // it lies wholly on the line.
    constexpr unsigned kLightAfter = 0b1011101'0000;     // pattern, four light
    constexpr unsigned kLightBefore = 0b0000'1011101;    // four light, pattern
    constexpr unsigned kLightAround = 0b0000'1011101'0000;
    // Here after counts patterns followed by light modules, before counts those preceded by them,
    // and around counts those with both.
    int run = 0, rule1 = 0, after = 0, before = 0, around = 0;
    // Matches neither module value, so the first module starts a run of 1.
    quint8 colour = 2;
    unsigned window = 0;
    for (int j = 0; j < n; ++j) {
        const quint8 c = line[j];
        // The negated comparison is all ones for an equal colour and keeps the run, or zero and
        // restarts it at 1. A run of seven then scores 3 + 1 + 1 = 5 in rule 1.
        run = (run & -int(c == colour)) + 1;
        colour = c;
        rule1 += 3 * int(run == 5) + int(run > 5);
        window = (window << 1) | c;
        const int eleven = int(j >= 10), fifteen = int(j >= 14);
        after += eleven & int((window & 0x7FF) == kLightAfter);
        before += eleven & int((window & 0x7FF) == kLightBefore);
        // For a pattern with light on both sides, before has counted at its last module, and after
        // and around both count four modules later: 1 + 1 - 1 leaves one.
        around += fifteen & int((window & 0x7FFF) == kLightAround);
    }
    p.Rule1 += rule1;
    // A pattern with light modules on both sides counts once.
    p.Rule3 += 40 * (after + before - around);
}

} // namespace

TQRPenalty frxQRPenalty(const quint8* m, int n)
{
    TQRPenalty p;
    if (n <= 0)
        return p;
    const size_t cells = size_t(n) * size_t(n);
    // The matrix as 0 and 1 row by row, and its transpose, so that rows and
    // columns are both read along memory.
    std::vector<quint8> rows(cells), columns(cells);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Any non-zero module becomes exactly 1, since ScoreLine shifts the values into its
            // window and the dark count adds them up.
            const quint8 c = m[size_t(y) * size_t(n) + size_t(x)] != 0 ? 1 : 0;
            rows[size_t(y) * size_t(n) + size_t(x)] = c;
            columns[size_t(x) * size_t(n) + size_t(y)] = c;
        }
    for (int i = 0; i < n; ++i) {
        ScoreLine(rows.data() + size_t(i) * size_t(n), n, p);
        ScoreLine(columns.data() + size_t(i) * size_t(n), n, p);
    }
    int dark = 0;
    for (int y = 0; y < n; ++y) {
        const quint8* row = rows.data() + size_t(y) * size_t(n);
        for (int x = 0; x < n; ++x)
            dark += row[x];
        // The last row has no row beneath it to form blocks with, but its dark modules had to be
        // counted first.
        if (y + 1 == n)
            continue;
        const quint8* next = row + n;
        int blocks = 0;
        for (int x = 0; x + 1 < n; ++x) {
            const quint8 c = row[x];
            // Blocks may overlap: a 3 x 3 area of one colour holds four of them and scores 12.
            blocks += int(row[x + 1] == c) & int(next[x] == c) & int(next[x + 1] == c);
        }
        p.Rule2 += 3 * blocks;
    }
    // The share's distance from half, over half, rounded with ties to even:
    // 1 beyond a quarter either way, else 0.
    const double share = 100.0 * dark / (double(n) * n);
    p.Rule4 = int(platform::RoundTiesToEven(std::abs(share - 50) / 50));
    return p;
}

// --- the encoder -----------------------------------------------------------------------------

TQRCode frxQREncode(const QString& text, TQRCodeEncoding encoding, TQRErrorLevels level, int codePage)
{
    using E = TQRCodeEncoding;
    TQRCode code;
    code.Level = level;

    // Mode, and the data bits of the whole text in it.
    TQRMode mode = TQRMode::qmByte;
    // Code page and markers matter only for qrAuto. With an explicit encoding the code page is
    // ignored and a marker is encoded as ordinary text.
    const bool eci = encoding == E::qrAuto && (codePage != 0 || FindMarker(text, 0) >= 0);
    if (eci) {
        mode = TQRMode::qmECI;
    } else if (encoding == E::qrNumeric) {
        mode = TQRMode::qmNumeric;
    } else if (encoding == E::qrAlphanumeric) {
        mode = TQRMode::qmAlphanumeric;
    } else if (encoding == E::qrShift_JIS) {
        mode = TQRMode::qmKanji;
    } else if (encoding == E::qrAuto) {
        // Digits are tested first because they also belong to the alphanumeric set and pack
        // tighter as numbers: three in 10 bits against two characters in 11. The tests for an
        // empty text are needed since all_of holds for an empty range; such a text goes to byte
        // mode. There, encoding is rewritten to tell the byte branch below which conversion to
        // use.
        if (!text.isEmpty() && std::all_of(text.begin(), text.end(), IsDigitChar))
            mode = TQRMode::qmNumeric;
        else if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return AlphanumericValue(c) >= 0; }))
            mode = TQRMode::qmAlphanumeric;
        else
            encoding = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; }) ? E::qrISO88591
                                                                                                    : E::qrUTF8NoBOM;
    }
    code.Mode = mode;

    TBitArray data;
    // Right for numeric and alphanumeric text, which count characters. The Kanji and byte branches
    // replace it, and ECI segments carry their own counts.
    int count = int(text.size());
    std::vector<TSegment> segments;
    switch (mode) {
    case TQRMode::qmNumeric:
        if (!std::all_of(text.begin(), text.end(), IsDigitChar))
            DoesNotFit();
        // Groups of 3, 2 or 1 digits take 10, 7 or 4 bits: "12345" becomes 123 in 10 bits and 45
        // in 7. Leading zeros survive because the digit count is stored in the header.
        for (qsizetype i = 0; i < text.size(); i += 3) {
            const int len = int(std::min<qsizetype>(3, text.size() - i));
            data.AppendBits(quint32(text.mid(i, len).toInt()), len * 3 + 1);
        }
        break;
    case TQRMode::qmAlphanumeric:
        for (qsizetype i = 0; i < text.size(); i += 2) {
            const int a = AlphanumericValue(text.at(i));
            // A missing partner counts as 0, so that it passes the check for unknown characters.
            // In "AB1" the pair gives 45 * 10 + 11 = 461 in 11 bits, and the single 1 takes 6
            // bits.
            const int b = i + 1 < text.size() ? AlphanumericValue(text.at(i + 1)) : 0;
            if (a < 0 || b < 0)
                DoesNotFit();
            if (i + 1 < text.size())
                data.AppendBits(quint32(45 * a + b), 11);
            else
                data.AppendBits(quint32(a), 6);
        }
        break;
    case TQRMode::qmKanji: {
        const QByteArray sjis = Convert(text, 932);
        // This mode carries two-byte characters only. An odd length is refused here; a pair of
        // one-byte characters such as "AB" reads as 0x4142 and fails the range test below.
        if (sjis.size() % 2 != 0)
            DoesNotFit();
        for (qsizetype i = 0; i < sjis.size(); i += 2) {
            const int v = quint8(sjis.at(i)) << 8 | quint8(sjis.at(i + 1));
            int w = 0;
            if (v >= 0x8140 && v <= 0x9FFC)
                w = v - 0x8140;
            else if (v >= 0xE040 && v <= 0xEBBF)
                w = v - 0xC140;
            else
                DoesNotFit();
            // Closes the gaps between the code ranges so that 13 bits suffice. 0x82A0 less 0x8140
            // is 0x0160, giving 1 * 192 + 96 = 288; the highest code, 0xEBBF, gives 8191, the
            // largest 13-bit value.
            data.AppendBits(quint32((w >> 8) * 0xC0 + (w & 0xFF)), 13);
        }
        count = int(sjis.size() / 2);
        break;
    }
    // Only the conversion happens here; data stays empty, and the segments are written once the
    // version is known.
    case TQRMode::qmECI: segments = EciSegments(text, codePage); break;
    default: {
        QByteArray bytes;
        if (encoding == E::qrISO88591) {
            bytes.reserve(text.size());
            for (QChar c : text) {
                if (c.unicode() >= 256)
                    DoesNotFit();
                bytes.append(char(c.unicode()));
            }
        } else {
            bytes = text.toUtf8();
            if (encoding == E::qrUTF8BOM)
                bytes.prepend("\xEF\xBB\xBF");
        }
        for (char b : bytes)
            data.AppendBits(quint8(b), 8);
        // Counts bytes, not characters: a letter that takes two bytes in UTF-8 counts twice, and a
        // byte order mark adds three.
        count = int(bytes.size());
        break;
    }
    }

    // Version: the count's width depends on the version, which depends on
    // the bits; the widths only grow, so a few rounds settle it.
    const auto bitsAt = [&](int version) {
        return mode == TQRMode::qmECI ? SegmentBits(segments, version) : 4 + CountBits(mode, version) + data.GetSize();
    };
    // Starts from the narrowest count field and repeats with the width of the version found. For
    // 272 bytes at level L, an 8-bit count gives 2188 bits, which suggests version 10 with its
    // 2192; the 16-bit count used there makes 2196, so version 11 is taken. A 0 at any round ends
    // the loop and means that not even version 40 is enough.
    int version = ChooseVersion(bitsAt(1), level);
    for (int next = version; version != 0; version = next) {
        next = ChooseVersion(bitsAt(version), level);
        if (next == version)
            break;
    }
    if (version == 0)
        TooBig();
    code.Version = version;

    TBitArray& bits = code.Bits;
    if (mode == TQRMode::qmECI) {
        AppendSegments(bits, segments, version);
    } else {
        bits.AppendBits(quint32(kModeIndicator[int(mode)]), 4);
        const int width = CountBits(mode, version);
        // AppendBits would keep only the low bits of a larger count, and the symbol would announce
        // a wrong length.
        if (count >= (1 << width))
            DoesNotFit();
        bits.AppendBits(quint32(count), width);
        // Copied bit by bit because the header need not end on a byte boundary.
        for (int i = 0; i < data.GetSize(); ++i)
            bits.AppendBit(data.Get(i));
    }

    // Terminator, byte boundary and pad codewords.
    const int capacity = DataCodewords(version, level);
    // Also keeps the room computed for the terminator from going negative.
    if (bits.GetSize() > capacity * 8)
        DoesNotFit();
    // A copy, so that code.Bits keeps the encoding without terminator and padding.
    TBitArray padded = bits;
    // The terminator is four zero bits, or fewer when less room is left: with 150 of 152 bits
    // used, two. The zeros that fill up the last byte come with Bytes().
    padded.AppendBits(0, std::min(4, capacity * 8 - padded.GetSize()));
    std::vector<quint8> dataBytes = padded.Bytes();
    dataBytes.reserve(size_t(capacity));
    // The exclusive-or switches the pad between 0xEC and 0x11, beginning with 0xEC.
    for (quint8 pad = 0xEC; int(dataBytes.size()) < capacity; pad ^= 0xEC ^ 0x11)
        dataBytes.push_back(pad);

    // Blocks and their check bytes, interleaved.
    const platform::TQRLevel& blocks = platform::QRVersionInfo(version).Level[size_t(level)];
    const int total = platform::QRVersionInfo(version).TotalCodewords;
    code.NumTotalBytes = total;
    code.NumDataBytes = capacity;
    code.NumECBytes = total - capacity;
    code.NumRSBlocks = blocks.Blocks();
    std::vector<quint8> ec(size_t(code.NumECBytes));
    // Needs the data padded to full capacity and the check buffer at its final size; the
    // interleaving after it needs both.
    platform::QRMakeECWords(blocks, dataBytes, ec);
    std::vector<quint8>& cw = code.Codewords;
    cw.resize(size_t(total));
    platform::QRInterleave(blocks, dataBytes, ec, cw);

    const TPlaced placed = PlaceCodewords(cw, version);
    const int n = placed.Matrix.N();

    // The mask with the lowest penalty; the lower one on a tie.
    int best = -1, bestScore = 0;
    for (int mask = 0; mask < 8; ++mask) {
        // The trial already contains the format information, so the penalty is that of the
        // finished symbol.
        const TMatrix trial = Masked(placed, level, mask);
        const int score = frxQRPenalty(trial.Get(), n).Total();
        if (best < 0 || score < bestScore)
            best = mask, bestScore = score;
    }
    code.MaskPattern = best;
    code.Dimension = n;
    // The winner is built again instead of being kept during the trials. Cells() returns a
    // reference, so without the move the vector would be copied out of the temporary.
    code.Matrix = std::move(Masked(placed, level, best).Cells());
    return code;
}

// Builds a matrix from given codewords without encoding or scoring. The version is held to 1 to
// 40; missing codewords read as zero bits and surplus ones are ignored.
std::vector<quint8> frxQRMatrix(const std::vector<quint8>& codewords, int version, TQRErrorLevels level, int mask)
{
    return std::move(Masked(PlaceCodewords(codewords, std::clamp(version, 1, 40)), level, mask).Cells());
}

// --- TQRCodeSymbol ---------------------------------------------------------------------

void TQRCodeSymbol::SetQuietZone(int value)
{
    if (value >= 0 && value <= 100)
        quietZone_ = value;
}

void TQRCodeSymbol::Encode()
{
    // The assignment happens only after frxQREncode has returned, so an exception leaves both the
    // code and the sizes below untouched.
    code_ = frxQREncode(data_, encoding_, errorLevels_, codePage_);
    // The quiet zone lies on both sides: 21 modules with a zone of 4 make 29.
    rows_ = columns_ = code_.Dimension + 2 * quietZone_;
}

bool TQRCodeSymbol::GetIsBlack(int row, int column) const
{
    // Taken from the encoded size rather than from quietZone_, so a zone changed since the last
    // Encode() does not shift the matrix.
    const int q = (rows_ - code_.Dimension) / 2;
    const int r = row - q, c = column - q;
    // Everything outside the matrix is light; the test also keeps IsDark within its vector.
    if (r < 0 || c < 0 || r >= code_.Dimension || c >= code_.Dimension)
        return false;
    return code_.IsDark(c, r);
}

// --- TfrxBarcodeQR -------------------------------------------------------------------------

TfrxBarcodeQR::TfrxBarcodeQR()
{
    pixelWidth_ = pixelHeight_ = 4;
    // Replaces the four modules that TQRCodeSymbol starts with.
    front_.SetQuietZone(0);
    // front_ holds its own copy of the text, and DoEncode reads that copy, so it must be set
    // before the first encoding.
    front_.SetData(Text());
    Encode();
}

void TfrxBarcodeQR::SetText(const QString& value)
{
    if (value == Text())
        return;
    // Both copies of the text have to be updated before Changed(), or the next encoding would
    // still use the old one.
    TfrxBarcode2DBase::SetText(value);
    front_.SetData(value);
    Changed();
}

void TfrxBarcodeQR::SetEncoding(TQRCodeEncoding value)
{
    if (value != front_.Encoding())
        front_.SetEncoding(value), Changed();
}

void TfrxBarcodeQR::SetErrorLevels(TQRErrorLevels value)
{
    front_.SetErrorLevels(value);
    Changed();
}

void TfrxBarcodeQR::SetModuleQuietZone(int value)
{
    // The range is tested here as well because front_ ignores a bad value silently, and Changed()
    // would then be called for nothing.
    if (value != front_.QuietZone() && value >= 0 && value <= 100)
        front_.SetQuietZone(value), Changed();
}

void TfrxBarcodeQR::SetCodePage(int value)
{
    if (value != front_.CodePage())
        front_.SetCodePage(value), Changed();
}

const TQRCode& TfrxBarcodeQR::Code() const
{
    // front_ knows only the result of its last Encode(), so the encoding has to be brought up to
    // date before the result is handed out.
    EnsureEncoded();
    return front_.Code();
}

void TfrxBarcodeQR::Assign(const TfrxBarcode2DBase& source)
{
    TfrxBarcode2DBase::Assign(source);
    // A source of another symbology passes on only what the base class copies.
    if (const auto* other = dynamic_cast<const TfrxBarcodeQR*>(&source)) {
        SetEncoding(other->Encoding());
        SetModuleQuietZone(other->ModuleQuietZone());
        SetErrorLevels(other->ErrorLevels());
    }
}

void TfrxBarcodeQR::DoEncode()
{
    // If this throws, SetBitmap is not reached and the previous image stays in place.
    front_.Encode();
    const int rows = front_.Rows(), columns = front_.Columns();
    // Rows are padded to whole bytes only: 29 modules take 4 bytes, 41 take 6.
    const int stride = (columns + 7) / 8;
    QByteArray image(qsizetype(stride) * rows, '\0');
    auto* bytes = reinterpret_cast<quint8*>(image.data());
    // Sets the dark modules in the zeroed image, the leftmost one in the highest bit: column 10 is
    // bit 0x20 of the row's second byte.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (front_.GetIsBlack(r, c))
                bytes[qsizetype(r) * stride + c / 8] |= quint8(0x80 >> (c % 8));
    SetBitmap(columns, rows, std::move(image));
}

// --- TfrxQRProperties -------------------------------------------------------------------

const platform::TClassInfo& TfrxQRProperties::StaticClassInfo()
{
    using P = TPropBuilder<TfrxQRProperties>;
    using T = TfrxQRProperties;
    // Each entry ties a property name to a getter and setter of this class, so a value set by name
    // passes the same limits, such as the minimum of 2 for PixelSize.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxQRProperties"), TfrxBarcode2DProperties::StaticClassInfo(),
        {
            P::Enum("Encoding", TypeInfoTQRCodeEncoding(), &T::Encoding, &T::SetEncoding),
            P::Integer("QuietZone", &T::QuietZone, &T::SetQuietZone),
            P::Enum("ErrorLevels", TypeInfoTQRErrorLevels(), &T::ErrorLevels, &T::SetErrorLevels),
            P::Integer("PixelSize", &T::PixelSize, &T::SetPixelSize),
            P::Integer("CodePage", &T::CodePage, &T::SetCodePage),
        });
    return info;
}

void TfrxQRProperties::Assign(const platform::TPersistent* source)
{
    // The cast also yields null for a null source. Both owners are tested because the getters and
    // setters dereference Whose() unchecked.
    const auto* other = dynamic_cast<const TfrxQRProperties*>(source);
    if (other == nullptr || Whose() == nullptr || other->Whose() == nullptr)
        return;
    SetEncoding(other->Encoding());
    SetQuietZone(other->QuietZone());
    SetErrorLevels(other->ErrorLevels());
    SetCodePage(other->CodePage());
}

} // namespace vizadivive
