/*
 * Turns a run of source bytes into a QR Code module matrix through fixed buffers that each stage
 * hands to the next. Encode writes a padded bit stream into dataword_, derives the error
 * correction words, interleaves both into codeword_, lays function patterns and data bits into
 * symbol_, then masks it and adds the format information. The two stream writers share the cursor
 * dwpos_ and dwbit_ and can fail; the stages after them return nothing and depend on this order.
 * symbol_ keeps the unmasked data bit beside the displayed colour, so masks can be tried one after
 * another.
 */
#include "platform/barcodes/qr_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The values matter: they index CountBits, 1 << mode gives the 4-bit mode indicator, and from
// numeric to byte a larger value can hold everything a smaller one can, which NextSegment relies
// on when it compares them.
constexpr int kNumeric = 0, kAlphanumeric = 1, kByte = 2, kKanji = 3, kNone = 255;

int AlphanumericValue(quint8 c)
{
    return QRAlphanumericValue(char16_t(c));
}

bool IsKanjiLead(quint8 c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEB);
}

bool IsKanjiTrail(quint8 c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// A Shift JIS pair the Kanji mode can carry: its 13-bit value, or -1.
int KanjiValue(quint8 lead, quint8 trail)
{
    if (!IsKanjiLead(lead) || !IsKanjiTrail(trail) || (lead << 8 | trail) > 0xEBBF)
        return -1;
    // The two lead ranges join without a gap: 0x9F gives 0x1E and 0xE0 gives 0x1F. For 0x935F the
    // result is 0x12 * 0xC0 + 0x1F = 0xD9F; the last accepted pair, 0xEBBF, gives 8191, the
    // largest 13-bit value.
    return (lead - (lead <= 0x9F ? 0x81 : 0xC1)) * 0xC0 + (trail - 0x40);
}

constexpr TQRModuleCodes kCodes{0, TQREncoder::FunctionBit,
                                          TQREncoder::FunctionBit | TQREncoder::DarkBit};

} // namespace

TQREncoder::TQREncoder() = default;

bool TQREncoder::SetSource(const quint8* bytes, int count)
{
    if (count < 0 || count > MaxSourceBytes)
        return false;
    // An empty source skips the copy, so bytes may then be null.
    if (count > 0)
        std::memcpy(source_.data(), bytes, size_t(count));
    srclen_ = count;
    return true;
}

int TQREncoder::Encode()
{
    // Checked first because version and level index the tables, and a mode or mask out of range
    // would fall into the default branches further on.
    if (version_ < 1 || version_ > QRMaxVersion || eclevel_ < 0 || eclevel_ > 3 || emode_ < -1
        || emode_ > kKanji || masktype_ < -1 || masktype_ > 7)
        return -1;
    // Every failure is returned by this point, before symbol_ is touched; dataword_ may already
    // hold part of the new stream.
    if ((emode_ < 0 ? EncodeAuto() : EncodeFixed()) < 0)
        return -1;
    MakeECWords();
    InterleaveCodewords();
    PlaceFunctionPatterns();
    PlaceCodewords();
    SelectMask();
    PlaceFormatInfo();
    return 0;
}

// --- the bit stream ------------------------------------------------------------------------

void TQREncoder::StartBitStream()
{
    std::fill(dataword_.begin(), dataword_.end(), quint8(0));
    dwpos_ = 0;
    dwbit_ = 7;
    // The structured append header takes 20 bits ahead of the first segment, so FreeBits already
    // counts it. The symbol number and the total are stored less one, so 1 to 16 fit in four bits.
    if (mode_ == qrConnect) {
        PutBits(4, 3);
        PutBits(4, icount_ - 1);
        PutBits(4, count_ - 1);
        PutBits(8, parity_);
    }
}

void TQREncoder::PutBits(int count, int value)
{
    // The bound is the whole buffer, not the capacity of the level, so callers compare FreeBits
    // with SegmentBits before writing. Bits are only ORed in, which needs the zeroed buffer from
    // StartBitStream.
    for (int i = count - 1; i >= 0 && dwpos_ < int(dataword_.size()); --i) {
        if ((value >> i) & 1)
            dataword_[size_t(dwpos_)] |= quint8(1 << dwbit_);
        if (--dwbit_ < 0) {
            dwbit_ = 7;
            ++dwpos_;
        }
    }
}

int TQREncoder::FreeBits() const
{
    // dwbit_ counts down from 7, so 7 - dwbit_ is the number of bits used in the current byte:
    // after four bits it is 3, and 4 are used.
    return Level().DataCodewords * 8 - (dwpos_ * 8 + 7 - dwbit_);
}

int TQREncoder::SegmentBits(int mode, int count) const
{
    const int head = 4 + QRVersionInfo(version_).CountBits[size_t(mode)];
    switch (mode) {
    case kNumeric: {
        // One or two digits left over take 4 or 7 bits. With a 10-bit count field, five digits
        // cost 4 + 10 + 10 + 7 = 31 bits.
        static constexpr int rest[3] = {0, 4, 7};
        return head + 10 * (count / 3) + rest[count % 3];
    }
    case kAlphanumeric: return head + 11 * (count / 2) + 6 * (count % 2);
    case kByte: return head + 8 * count;
    default: return head + 13 * (count / 2);
    }
}

// The terminator, zero bits up to the byte boundary and the pad codewords.
void TQREncoder::Terminate()
{
    // With fewer than four bits left the terminator is cut short and fills the capacity exactly.
    // Otherwise, with 152 bits of capacity and 31 used, 121 are free: 4 terminator bits, 117 % 8 =
    // 5 zero bits to reach bit 40, then 14 pad codewords.
    const int free = FreeBits();
    PutBits(std::clamp(free, 0, 4), 0);
    if (free > 3) {
        const int rest = free - 4;
        PutBits(rest % 8, 0);
        for (int i = 0; i < rest / 8; ++i)
            PutBits(8, i % 2 == 0 ? 0xEC : 0x11);
    }
}

// --- segments --------------------------------------------------------------------------------

int TQREncoder::CharClass(int pos, int remaining) const
{
    if (remaining <= 0)
        return kNone;
    if (!useJIS_)
        return kByte;
    const quint8 c = source_[size_t(pos)];
    if (c >= '0' && c <= '9')
        return kNumeric;
    if (AlphanumericValue(c) >= 0)
        return kAlphanumeric;
    if (remaining >= 2 && KanjiValue(c, source_[size_t(pos) + 1]) >= 0)
        return kKanji;
    return kByte;
}

TQREncoder::TSegment TQREncoder::NextSegment(int pos, int remaining) const
{
    // Needs at least one remaining byte, which the loop in EncodeAuto ensures; the class none
    // would otherwise match itself without end.
    const int m0 = CharClass(pos, remaining);
    const int step = m0 == kKanji ? 2 : 1;
    int n = 0;
    for (;;) {
        while (CharClass(pos + n, remaining - n) == m0)
            n += step;
        if (n >= remaining)
            return {m0, n};
        const int m1 = CharClass(pos + n, remaining - n);
        // Kanji is neither merged nor absorbed, so the runs measured below advance one byte at a
        // time.
        if (m0 == kKanji || m1 == kKanji)
            return {m0, n};
        int k = 0;
        while (CharClass(pos + n + k, remaining - n - k) == m1)
            ++k;
        if (m1 > m0) {
            // The run needs a wider mode: it starts a segment of its own,
            // or the bytes so far join it.
            if (SegmentBits(m0, n) + SegmentBits(m1, k) < SegmentBits(m1, n + k))
                return {m0, n};
            return {m1, n + k};
        }
        // A run that a more compact mode holds: a segment of its own when
        // that is shorter, else it stays in this one.
        const int after = CharClass(pos + n + k, remaining - n - k);
        // If the current mode resumes after the run, splitting also costs a second header, which
        // is what a segment of length 0 measures.
        const int split = SegmentBits(m0, n) + SegmentBits(m1, k) + (after == m0 ? SegmentBits(m0, 0) : 0);
        if (split < SegmentBits(m0, n + k))
            return {m0, n};
        // The absorbed run now counts as part of this segment, and the scan goes on from its end.
        n += k;
    }
}

int TQREncoder::EncodeAuto()
{
    StartBitStream();
    int pos = 0;
    int last = -1;
    while (pos < srclen_) {
        const TSegment segment = NextSegment(pos, srclen_ - pos);
        // Checked per segment, header included, so a later segment can fail after earlier ones
        // were written.
        if (FreeBits() < SegmentBits(segment.Mode, segment.Length))
            return -1;
        PutBits(4, 1 << segment.Mode);
        // The count field holds characters, and a Kanji character is two bytes.
        PutBits(QRVersionInfo(version_).CountBits[size_t(segment.Mode)],
                segment.Mode == kKanji ? segment.Length / 2 : segment.Length);
        const quint8* bytes = source_.data() + pos;
        switch (segment.Mode) {
        case kNumeric:
            for (int i = 0; i < segment.Length; i += 3) {
                const int digits = std::min(3, segment.Length - i);
                int value = 0;
                for (int d = 0; d < digits; ++d)
                    value = value * 10 + (bytes[i + d] - '0');
                // Three, two or one digits take 10, 7 or 4 bits: "12345" is written as 123 in 10
                // bits and 45 in 7.
                PutBits(digits * 3 + 1, value);
            }
            break;
        case kAlphanumeric:
            for (int i = 0; i < segment.Length; i += 2) {
                if (i + 1 < segment.Length)
                    PutBits(11, 45 * AlphanumericValue(bytes[i]) + AlphanumericValue(bytes[i + 1]));
                else
                    PutBits(6, AlphanumericValue(bytes[i]));
            }
            break;
        case kByte:
            for (int i = 0; i < segment.Length; ++i)
                PutBits(8, bytes[i]);
            break;
        default:
            for (int i = 0; i < segment.Length; i += 2)
                PutBits(13, KanjiValue(bytes[i], bytes[i + 1]));
            break;
        }
        pos += segment.Length;
        last = segment.Mode;
    }
    // Set only once all segments fit, so a failed encoding leaves the reported mode alone.
    if (last >= 0)
        emodeR_ = last;
    Terminate();
    return 0;
}

int TQREncoder::EncodeFixed()
{
    StartBitStream();
    // Unlike the automatic path, an empty source still writes a segment header, with a count of
    // zero.
    if (FreeBits() < SegmentBits(emode_, srclen_))
        return -1;
    const quint8* bytes = source_.data();
    const int n = srclen_;
    // Rules out a lone last byte, so the pair loop below can read i + 1.
    if (emode_ == kKanji && n % 2 != 0)
        return -1;
    PutBits(4, 1 << emode_);
    PutBits(QRVersionInfo(version_).CountBits[size_t(emode_)], emode_ == kKanji ? n / 2 : n);
    switch (emode_) {
    case kNumeric:
        for (int i = 0; i < n; i += 3) {
            const int digits = std::min(3, n - i);
            int value = 0;
            for (int d = 0; d < digits; ++d) {
                if (bytes[i + d] < '0' || bytes[i + d] > '9')
                    return -1;
                value = value * 10 + (bytes[i + d] - '0');
            }
            PutBits(digits * 3 + 1, value);
        }
        break;
    case kAlphanumeric:
        for (int i = 0; i < n; i += 2) {
            const int first = AlphanumericValue(bytes[i]);
            // A missing second character counts as 0 to pass the validity test; the lone first one
            // is then written in 6 bits.
            const int second = i + 1 < n ? AlphanumericValue(bytes[i + 1]) : 0;
            if (first < 0 || second < 0)
                return -1;
            if (i + 1 < n)
                PutBits(11, 45 * first + second);
            else
                PutBits(6, first);
        }
        break;
    case kByte:
        for (int i = 0; i < n; ++i)
            PutBits(8, bytes[i]);
        break;
    default:
        for (int i = 0; i < n; i += 2) {
            const int value = KanjiValue(bytes[i], bytes[i + 1]);
            if (value < 0)
                return -1;
            PutBits(13, value);
        }
        break;
    }
    Terminate();
    return 0;
}

// --- blocks and the matrix -------------------------------------------------------------------

void TQREncoder::MakeECWords()
{
    // Works on the finished data codewords, so padding must already be in place.
    QRMakeECWords(Level(), dataword_, ecword_);
}

void TQREncoder::InterleaveCodewords()
{
    QRInterleave(Level(), dataword_, ecword_, codeword_);
}

void TQREncoder::PlaceFunctionPatterns()
{
    // Rows are Side bytes apart whatever the version; the symbol occupies the top left Modules()
    // by Modules() corner.
    QRPlaceFunctionPatterns(version_, std::span(&symbol_[0][0], size_t(Side) * Side), Side, kCodes);
}

void TQREncoder::PlaceCodewords()
{
    const int bits = QRVersionInfo(version_).TotalCodewords * 8;
    int bit = 0;
    QRForEachDataModule(
        Modules(), [this](int row, int column) { return (symbol_[size_t(row)][size_t(column)] & FunctionBit) == 0; },
        [&](int row, int column) {
            // DataBit is only ever set here, so it must be clear beforehand. Modules beyond the
            // last codeword bit keep it clear but are still masked.
            if (bit < bits && (codeword_[size_t(bit / 8)] & (0x80 >> (bit % 8))) != 0)
                symbol_[size_t(row)][size_t(column)] |= DataBit;
            ++bit;
        });
}

namespace {

template <int Pattern>
void Mask(std::array<std::array<quint8, TQREncoder::Side>, TQREncoder::Side>& symbol, int n)
{
    for (int i = 0; i < n; ++i) {
        quint8* row = symbol[size_t(i)].data();
        for (int j = 0; j < n; ++j) {
            const quint8 f = row[j];
            if ((f & TQREncoder::FunctionBit) != 0)
                continue;
            // Computed from DataBit rather than the current colour, so a new pattern replaces the
            // previous one without undoing it. Function modules are skipped and keep their colour.
            const quint8 dark = quint8((f & TQREncoder::DataBit) ^ quint8(QRMaskCondition<Pattern>(i, j)));
            row[j] = quint8((f & ~TQREncoder::DarkBit) | (dark << 1));
        }
    }
}

} // namespace

void TQREncoder::ApplyMask(int pattern)
{
    const int n = Modules();
    switch (pattern) {
    case 0: Mask<0>(symbol_, n); break;
    case 1: Mask<1>(symbol_, n); break;
    case 2: Mask<2>(symbol_, n); break;
    case 3: Mask<3>(symbol_, n); break;
    case 4: Mask<4>(symbol_, n); break;
    case 5: Mask<5>(symbol_, n); break;
    case 6: Mask<6>(symbol_, n); break;
    default: Mask<7>(symbol_, n); break;
    }
}

int TQREncoder::Penalty() const
{
    const int n = Modules();
    // The dark bits once as rows and once as columns, packed, so every line
    // is scored from contiguous bytes (1 dark).
    std::array<quint8, size_t(Side) * Side> rows;
    std::array<quint8, size_t(Side) * Side> columns;
    int dark = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Reduced to 0 or 1, so it can be summed and shifted straight into the pattern window.
            const quint8 d = quint8((symbol_[size_t(i)][size_t(j)] & DarkBit) >> 1);
            rows[size_t(i * n + j)] = d;
            columns[size_t(j * n + i)] = d;
            dark += d;
        }
    int score = 0;
    // Without branches, as the modules are close to random: a run scores 3
    // at its fifth module and 1 at each after. The finder-like pattern
    // dark-light-dark-dark-dark-light-dark needs a light module or the edge
    // on either side; the last nine modules are kept as bits, the edges
    // shifted in as light.
    const auto scoreLine = [&](const quint8* line) {
        constexpr unsigned finder = 0b0'1011101'0;
        int run = 0;
        int runs = 0;
        int finders = 0;
        quint8 colour = 2;
        unsigned window = 0;
        for (int k = 0; k < n; ++k) {
            const quint8 c = line[k];
            // The comparison becomes a mask of all ones or zero, so the run continues or restarts
            // at 1. The starting colour 2 matches no module. A run of seven scores 3 + 1 + 1 = 5.
            run = (run & -int(c == colour)) + 1;
            colour = c;
            runs += 3 * int(run == 5) + int(run > 5);
            window = ((window << 1) | c) & 0x1FF;
            finders += int(window == finder);
        }
        // Shifts in one light module past the end, to catch a pattern that touches the far edge;
        // the zeroed window does the same for the near edge.
        finders += int(((window << 1) & 0x1FF) == finder);
        score += runs + 40 * finders;
    };
    for (int i = 0; i < n; ++i) {
        scoreLine(rows.data() + i * n);
        scoreLine(columns.data() + i * n);
    }
    // Blocks of 2 by 2 may overlap: a 3 by 3 area of one colour holds four and scores 12.
    for (int i = 0; i + 1 < n; ++i) {
        const quint8* upper = rows.data() + i * n;
        const quint8* lower = upper + n;
        for (int j = 0; j + 1 < n; ++j) {
            const quint8 c = upper[j];
            if (upper[j + 1] == c && lower[j] == c && lower[j + 1] == c)
                score += 3;
        }
    }
    // Both divisions truncate: 44 percent dark is 6 away from 50, which gives one step and 10
    // points.
    const int percent = dark * 100 / (n * n);
    return score + 10 * (std::abs(percent - 50) / 5);
}

void TQREncoder::SelectMask()
{
    if (masktype_ >= 0) {
        // masktypeR_ already holds this pattern from SetMasktype, so the format information will
        // match it.
        ApplyMask(masktype_);
        return;
    }
    int best = 0;
    int bestScore = 0;
    for (int pattern = 0; pattern < 8; ++pattern) {
        ApplyMask(pattern);
        const int score = Penalty();
        // Only a strictly lower score replaces the best, so ties keep the lower pattern.
        if (pattern == 0 || score < bestScore) {
            best = pattern;
            bestScore = score;
        }
    }
    masktypeR_ = best;
    // The trials leave pattern 7 in the matrix, so the winner has to be applied again.
    ApplyMask(best);
}

void TQREncoder::PlaceFormatInfo()
{
    // Runs last because it records the mask actually used, known only after SelectMask.
    QRPlaceFormatInfo(version_, eclevel_, masktypeR_, std::span(&symbol_[0][0], size_t(Side) * Side), Side,
                                kCodes);
}

} // namespace platform
