/*
 * Reads user text into integers, doubles, currency scaled by 10000, and date and time values.
 * Number texts go through ParseInteger or ScanDecimal, which must consume the whole text. Dates
 * and times are read by small scanners that share one position and move it forward, with AtEnd as
 * the final check. The Try functions report failure by returning false and leave the output
 * untouched; the StrTo functions call RaiseConvertError instead, and the Def forms return a
 * fallback. Overloads without a settings argument pass FormatSettings().
 */
#include "platform/runtime/formatting.h"

#include "platform/runtime/formatting_detail.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

// Readers: text to integers, floats, currency, dates and times.
namespace platform {

using namespace formatting_detail;

namespace {

// ---------------------------------------------------------------------------
// Text scanning shared by the number and date readers

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

void SkipBlanks(const QString& s, qsizetype& pos)
{
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
}

// The -1 for anything but a hex digit is what makes ParseInteger refuse the text.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Sign, then decimal digits or "$"/"0x" hex. Hex values wrap into the
// signed range of `bits`, as the run-time library reads "$FFFFFFFF" as -1.
bool ParseInteger(const QString& text, int bits, qint64& value)
{
    qsizetype pos = 0;
    SkipBlanks(text, pos);
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    bool hex = false;
    if (pos < text.size() && text[pos] == QLatin1Char('$')) {
        hex = true;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == QLatin1Char('0')
               && (text[pos + 1] == QLatin1Char('x') || text[pos + 1] == QLatin1Char('X'))) {
        hex = true;
        pos += 2;
    }
    // Catches empty and blank texts as well as a lone sign, "$" or "0x". Blanks are accepted only
    // in front; one after the number fails in the digit loops.
    if (pos >= text.size())
        return false;
    const quint64 limit = bits == 64 ? ~quint64(0) : quint64(0xFFFFFFFFu);
    quint64 magnitude = 0;
    if (hex) {
        for (; pos < text.size(); ++pos) {
            const int d = HexValue(text[pos]);
            // The shift by four would push bits past the limit once magnitude exceeds limit >> 4.
            // Leading zeros don't count, so "$00000000FF" is still fine in 32 bits.
            if (d < 0 || magnitude > (limit >> 4))
                return false;
            magnitude = magnitude << 4 | static_cast<quint64>(d);
        }
        qint64 v = bits == 64 ? static_cast<qint64>(magnitude) : static_cast<qint32>(static_cast<quint32>(magnitude));
        // Negating as unsigned keeps the lowest value, which has no positive counterpart, from
        // overflowing a signed type.
        value = negative ? static_cast<qint64>(0 - static_cast<quint64>(v)) : v;
        // Negation can leave the 32-bit range: "-$80000000" becomes +2147483648 here and wraps
        // back to -2147483648.
        if (bits == 32)
            value = static_cast<qint32>(static_cast<quint32>(value));
        return true;
    }
    // The negative side reaches one further: 2147483648 with a minus, 2147483647 without.
    const quint64 maxMagnitude = (bits == 64 ? quint64(1) << 63 : quint64(1) << 31) - (negative ? 0 : 1);
    for (; pos < text.size(); ++pos) {
        if (!IsAsciiDigit(text[pos]))
            return false;
        const quint64 d = static_cast<quint64>(text[pos].unicode() - '0');
        // Tests before multiplying, so magnitude never overflows. At 214748364 with a next digit
        // of 8, the positive bound is (2147483647 - 8) / 10 = 214748363 and the text is refused;
        // the negative bound is 214748364 and it passes.
        if (magnitude > (maxMagnitude - d) / 10)
            return false;
        magnitude = magnitude * 10 + d;
    }
    value = negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
    return true;
}

// The parts of a decimal number text: sign, significant digits, and the
// power of ten of the last digit.
struct TDecimalText {
    bool Negative = false;
    // Holds no leading zeros, and is empty when the number is zero. "12.50" is stored as "1250"
    // with exponent -2, "0.05" as "5" with exponent -2.
    std::string Digits;
    qint64 Exponent = 0;
};

// Expects a freshly constructed out, because digits are appended and Negative is set only when a
// sign is present. Blanks are allowed on both sides, and ".5" and "5." both pass, but at least one
// digit is required.
bool ScanDecimal(QStringView text, const TFormatSettings& fs, TDecimalText& out)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n && IsBlank(text[pos]))
        ++pos;
    if (pos < n && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) {
        out.Negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    qint64 fractionDigits = 0;
    for (; pos < n; ++pos) {
        const QChar c = text[pos];
        if (IsAsciiDigit(c)) {
            anyDigit = true;
            if (!(out.Digits.empty() && c == QLatin1Char('0')))
                out.Digits.push_back(static_cast<char>(c.unicode()));
            if (seenPoint)
                ++fractionDigits;
        } else if (!seenPoint && (c == QLatin1Char('.') || c == QLatin1Char(',') || c == fs.DecimalSeparator)) {
            // Point, comma and the configured separator all mark the decimals, and only once.
            // "1,234" therefore reads as 1.234, and "1,234.5" fails at its second mark: thousands
            // separators aren't supported.
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    qint64 exponent = 0;
    if (pos < n && (text[pos] == QLatin1Char('e') || text[pos] == QLatin1Char('E'))) {
        ++pos;
        bool expNegative = false;
        if (pos < n && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) {
            expNegative = text[pos] == QLatin1Char('-');
            ++pos;
        }
        bool expDigit = false;
        for (; pos < n && IsAsciiDigit(text[pos]); ++pos) {
            expDigit = true;
            // Stops growing after six digits, so a very long exponent can't overflow. The
            // remaining digits are still consumed, and the value is already far outside the range
            // of a double.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[pos].unicode() - '0');
        }
        if (!expDigit)
            return false;
        if (expNegative)
            exponent = -exponent;
    }
    while (pos < n && IsBlank(text[pos]))
        ++pos;
    // Anything left over, such as a unit or a second sign, makes the whole text invalid.
    if (pos != n)
        return false;
    out.Exponent = exponent - fractionDigits;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Text to numbers

bool TryStrToInt(const QString& text, int& value)
{
    qint64 v = 0;
    if (!ParseInteger(text, 32, v))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(const QString& text, qint64& value)
{
    return ParseInteger(text, 64, value);
}

int StrToInt(const QString& text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        RaiseConvertError(SInvalidInteger, text);
    return v;
}

qint64 StrToInt64(const QString& text)
{
    qint64 v = 0;
    if (!TryStrToInt64(text, v))
        RaiseConvertError(SInvalidInteger, text);
    return v;
}

int StrToIntDef(const QString& text, int fallback)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}

qint64 StrToInt64Def(const QString& text, qint64 fallback)
{
    qint64 v = 0;
    return TryStrToInt64(text, v) ? v : fallback;
}

bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings)
{
    return TryStrToFloat(QStringView(text), value, settings);
}

bool TryStrToFloat(QStringView text, double& value, const TFormatSettings& settings)
{
    TDecimalText dec;
    if (!ScanDecimal(text, settings, dec))
        return false;
    // Zero is settled here, whatever its exponent, and keeps its sign: "-0" gives -0.0. The later
    // steps can rely on having at least one digit.
    if (dec.Digits.empty()) {
        value = dec.Negative ? -0.0 : 0.0;
        return true;
    }
    // Up to 15 digits and a power of ten up to 22 are exact doubles, so one
    // multiplication or division rounds correctly: what templates hold.
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // "12.50" becomes 1250 / 100. Negative exponents divide because 10^-n has no exact double;
    // multiplying by it would round twice.
    if (dec.Digits.size() <= 15 && dec.Exponent >= -22 && dec.Exponent <= 22) {
        double mantissa = 0;
        for (char c : dec.Digits)
            mantissa = mantissa * 10 + (c - '0');
        const double v = dec.Exponent < 0 ? mantissa / Powers[-dec.Exponent] : mantissa * Powers[dec.Exponent];
        value = dec.Negative ? -v : v;
        return true;
    }
    // from_chars and strtod give the correctly rounded double; the text they
    // see is ours. from_chars, free of the locale, reads the usual lengths; it
    // refuses values out of range, which strtod takes to infinity or zero.
    if (dec.Digits.size() <= 40) {
        // Sign, 40 digits and "e" take 42 characters, which leaves 22 for the exponent, more than
        // a qint64 can need. Raising the digit limit means enlarging this buffer.
        char text[64];
        char* end = text;
        if (dec.Negative)
            *end++ = '-';
        end = std::copy(dec.Digits.begin(), dec.Digits.end(), end);
        *end++ = 'e';
        end = std::to_chars(end, text + sizeof text, dec.Exponent).ptr;
        double v = 0;
        const std::from_chars_result read = std::from_chars(text, end, v);
        if (read.ec == std::errc() && read.ptr == end) {
            value = v;
            return true;
        }
    }
    // Written without a decimal point, so the separator of the C locale can't affect strtod.
    // "1e400" comes back infinite and is refused, while "1e-400" is accepted as zero.
    const std::string buffer = (dec.Negative ? "-" : "") + dec.Digits + "e" + std::to_string(dec.Exponent);
    const double v = std::strtod(buffer.c_str(), nullptr);
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool TryStrToFloat(const QString& text, double& value)
{
    return TryStrToFloat(text, value, FormatSettings());
}

double StrToFloat(const QString& text, const TFormatSettings& settings)
{
    double v = 0;
    if (!TryStrToFloat(text, v, settings))
        RaiseConvertError(SInvalidFloat, text);
    return v;
}

double StrToFloat(const QString& text)
{
    return StrToFloat(text, FormatSettings());
}

double StrToFloatDef(const QString& text, double fallback)
{
    double v = 0;
    return TryStrToFloat(text, v) ? v : fallback;
}

// Works on the decimal digits and never goes through a double, so "0.1" is exactly 1000. The
// result is the amount times 10000.
bool TryStrToCurr(const QString& text, qint64& scaled)
{
    TDecimalText dec;
    if (!ScanDecimal(text, FormatSettings(), dec))
        return false;
    // Exact decimal scaling to four places; dropped digits round to even, as
    // the floating-point unit does when it stores a Currency.
    const qint64 length = static_cast<qint64>(dec.Digits.size());
    const qint64 shift = dec.Exponent + 4;
    // The number of leading digits that survive at four decimals. "1.23456" has six digits and
    // exponent -5, so shift is -1 and five digits are kept: 12345, which the dropped 6 rounds up
    // to 12346. A negative keep means that the value lies below a tenth of the last place, and it
    // becomes 0.
    const qint64 keep = length + std::min<qint64>(shift, 0);
    // The largest qint64 has 19 digits, so longer results can't fit. The test also bounds both
    // loops below and keeps magnitude well inside 128 bits.
    if (keep + std::max<qint64>(shift, 0) > 20)
        return false;
    unsigned __int128 magnitude = 0;
    for (qint64 k = 0; k < keep; ++k)
        magnitude = magnitude * 10 + static_cast<unsigned>(dec.Digits[static_cast<size_t>(k)] - '0');
    for (qint64 k = 0; k < shift; ++k)
        magnitude *= 10;
    if (keep >= 0 && keep < length) {
        const char first = dec.Digits[static_cast<size_t>(keep)];
        bool restNonZero = false;
        for (qint64 k = keep + 1; k < length && !restNonZero; ++k)
            restNonZero = dec.Digits[static_cast<size_t>(k)] != '0';
        // An exact half goes to the even neighbour: "0.00005" leaves 0 and stays 0, "0.00015"
        // leaves 1 and becomes 2. Any nonzero digit after the 5 makes it more than half and rounds
        // up.
        if (first > '5' || (first == '5' && (restNonZero || (magnitude & 1) != 0)))
            ++magnitude;
    }
    // Checked after rounding, since the increment may be what passes the limit. The negative side
    // has room for one more.
    const unsigned __int128 limit =
        static_cast<unsigned __int128>(std::numeric_limits<qint64>::max()) + (dec.Negative ? 1 : 0);
    if (magnitude > limit)
        return false;
    scaled = dec.Negative ? static_cast<qint64>(0 - static_cast<quint64>(magnitude)) : static_cast<qint64>(magnitude);
    return true;
}

qint64 StrToCurr(const QString& text)
{
    qint64 v = 0;
    if (!TryStrToCurr(text, v))
        RaiseConvertError(SInvalidFloat, text);
    return v;
}

qint64 StrToCurrDef(const QString& text, qint64 fallback)
{
    qint64 v = 0;
    return TryStrToCurr(text, v) ? v : fallback;
}

namespace {

// At most four digits; `length` tells the two-digit year apart.
bool ScanNumber(const QString& s, qsizetype& pos, int& value, int& length)
{
    SkipBlanks(s, pos);
    const qsizetype start = pos;
    int v = 0;
    while (pos < s.size() && IsAsciiDigit(s[pos]) && pos - start < 4) {
        v = v * 10 + (s[pos].unicode() - '0');
        ++pos;
    }
    // A fifth digit fails the scan instead of being left for the next step, so an undivided
    // "20240115" isn't taken for a date.
    if (pos == start || (pos < s.size() && IsAsciiDigit(s[pos])))
        return false;
    value = v;
    length = static_cast<int>(pos - start);
    return true;
}

// Leading blanks stay consumed even when the character doesn't match. That is harmless to the
// callers, as the next scanners and AtEnd skip blanks as well.
bool ScanChar(const QString& s, qsizetype& pos, QChar c)
{
    SkipBlanks(s, pos);
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// Matches a prefix, with no check for a word boundary. An empty word never matches; otherwise an
// unset am/pm text would succeed everywhere.
bool ScanString(const QString& s, qsizetype& pos, const QString& word)
{
    if (word.isEmpty())
        return false;
    SkipBlanks(s, pos);
    if (s.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
        pos += word.size();
        return true;
    }
    return false;
}

enum class TDateOrder { MDY, DMY, YMD };

// The first d, m or y in the format decides: "dd/mm/yyyy" gives DMY and "yyyy-mm-dd" gives YMD.
// Without any of them the order is month first.
TDateOrder GetDateOrder(const QString& format)
{
    for (const QChar c : format) {
        switch (c.toLower().unicode()) {
        case 'd': return TDateOrder::DMY;
        case 'm': return TDateOrder::MDY;
        case 'y': return TDateOrder::YMD;
        default: break;
        }
    }
    return TDateOrder::MDY;
}

// Takes two or three numbers and leaves pos behind them, so that a time may follow. The ranges of
// month and day are left to TryEncodeDate.
bool ScanDate(const QString& s, qsizetype& pos, double& date, const TFormatSettings& fs)
{
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!ScanNumber(s, pos, n1, l1) || !ScanChar(s, pos, fs.DateSeparator) || !ScanNumber(s, pos, n2, l2))
        return false;
    const TDateOrder order = GetDateOrder(fs.ShortDateFormat);
    const int currentYear = QDate::currentDate().year();
    int y = 0, m = 0, d = 0, yearLength = 4;
    if (ScanChar(s, pos, fs.DateSeparator)) {
        if (!ScanNumber(s, pos, n3, l3))
            return false;
        switch (order) {
        case TDateOrder::MDY:
            y = n3;
            yearLength = l3;
            m = n1;
            d = n2;
            break;
        case TDateOrder::DMY:
            y = n3;
            yearLength = l3;
            m = n2;
            d = n1;
            break;
        case TDateOrder::YMD:
            y = n1;
            yearLength = l1;
            m = n2;
            d = n3;
            break;
        }
        if (yearLength <= 2) {
            // A two-digit year lands in the hundred years that start
            // TwoDigitYearCenturyWindow years ago (or in this century).
            const int window = fs.TwoDigitYearCenturyWindow;
            // With 2024 as the current year and a window of 50, base is 1974: "74" stays 1974,
            // while "73" gives 1973, lies before base and moves to 2073. With a window of 0 the
            // year simply joins the current century, so "30" is 2030.
            const int base = currentYear - window;
            y += base - base % 100;
            if (window > 0 && y < base)
                y += 100;
        }
    } else {
        // Two numbers alone mean day and month of the current year, so the result depends on the
        // system clock. Only DMY puts the day first; YMD reads them as month and day.
        y = currentYear;
        if (order == TDateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    return TryEncodeDate(y, m, d, date);
}

bool ScanTime(const QString& s, qsizetype& pos, double& time, const TFormatSettings& fs)
{
    // The am/pm word may stand before or after the time.
    auto scanAmPm = [&](int& ampm) {
        // Sets ampm to 0 or 1 and leaves it at -1 if no word is found. The configured words are
        // tried before the plain AM and PM, which work under any settings.
        if (ScanString(s, pos, fs.TimeAMString) || ScanString(s, pos, QStringLiteral("AM")))
            ampm = 0;
        else if (ScanString(s, pos, fs.TimePMString) || ScanString(s, pos, QStringLiteral("PM")))
            ampm = 1;
    };
    int ampm = -1;
    scanAmPm(ampm);
    int hour = 0, min = 0, sec = 0, msec = 0, length = 0;
    if (!ScanNumber(s, pos, hour, length))
        return false;
    bool hasMinutes = false;
    if (ScanChar(s, pos, fs.TimeSeparator)) {
        if (!ScanNumber(s, pos, min, length))
            return false;
        hasMinutes = true;
        if (ScanChar(s, pos, fs.TimeSeparator)) {
            if (!ScanNumber(s, pos, sec, length))
                return false;
            // The digits after the separator count as whole milliseconds: "1:02:03.5" is 5 ms.
            // TryIsoStrToDateTime reads them as a fraction instead.
            if (ScanChar(s, pos, fs.DecimalSeparator)) {
                if (!ScanNumber(s, pos, msec, length))
                    return false;
            }
        }
    }
    if (ampm < 0)
        scanAmPm(ampm);
    // A bare number is too vague to be a time: "7" is refused, while "7 pm" and "7:00" are
    // accepted.
    if (!hasMinutes && ampm < 0)
        return false;
    if (ampm >= 0) {
        // With am/pm the hour must be 1 to 12. Twelve is turned into 0 before the afternoon is
        // added, so 12 am is 0, 12 pm is 12 and 7 pm is 19.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        if (ampm == 1)
            hour += 12;
    }
    return TryEncodeTime(hour, min, sec, msec, time);
}

// Takes pos by value, so checking for the end doesn't move the caller's position. Trailing blanks
// are accepted.
bool AtEnd(const QString& s, qsizetype pos)
{
    SkipBlanks(s, pos);
    return pos >= s.size();
}

} // namespace

bool TryStrToDate(const QString& text, double& value, const TFormatSettings& settings)
{
    qsizetype pos = 0;
    double date = 0;
    if (!ScanDate(text, pos, date, settings) || !AtEnd(text, pos))
        return false;
    value = date;
    return true;
}

bool TryStrToTime(const QString& text, double& value, const TFormatSettings& settings)
{
    qsizetype pos = 0;
    double time = 0;
    if (!ScanTime(text, pos, time, settings) || !AtEnd(text, pos))
        return false;
    value = time;
    return true;
}

bool TryStrToDateTime(const QString& text, double& value, const TFormatSettings& settings)
{
    qsizetype pos = 0;
    double date = 0;
    // Without a leading date the whole text is read again from its start as a time, which is how
    // "10:30" gets through. Once a date has been read there is no such second try, and a bad
    // remainder fails.
    if (!ScanDate(text, pos, date, settings))
        return TryStrToTime(text, value, settings);
    double time = 0;
    // A date alone keeps time at 0, which is midnight.
    if (!AtEnd(text, pos)) {
        if (!ScanTime(text, pos, time, settings) || !AtEnd(text, pos))
            return false;
    }
    value = CombineDateTime(date, time);
    return true;
}

// Reads year, month, day with dashes and an optional time, independent of any format settings.
// Unlike the scanners above, it allows no blanks between the parts.
bool TryIsoStrToDateTime(const QString& text, double& value)
{
    const QString t = text.trimmed();
    qsizetype pos = 0;
    const auto digit = [&t, &pos] { return pos < t.size() && t[pos] >= QLatin1Char('0') && t[pos] <= QLatin1Char('9'); };
    // Reads at most maxDigits and leaves any further digit in place, where the next expected
    // character then fails. A five-digit year is refused that way.
    const auto number = [&](int minDigits, int maxDigits, int& out) {
        const qsizetype start = pos;
        out = 0;
        while (pos - start < maxDigits && digit())
            out = out * 10 + (t[pos++].unicode() - '0');
        return pos - start >= minDigits;
    };
    const auto next = [&t, &pos](char c) {
        if (pos >= t.size() || t[pos] != QLatin1Char(c))
            return false;
        ++pos;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    if (!number(4, 4, year) || !next('-') || !number(1, 2, month) || !next('-') || !number(1, 2, day))
        return false;
    if (pos < t.size()) {
        // Once anything follows the date, hours and minutes are required; seconds and their
        // fraction stay optional.
        if (!(next('T') || next(' ')) || !number(1, 2, hour) || !next(':') || !number(1, 2, minute))
            return false;
        if (next(':')) {
            if (!number(1, 2, second))
                return false;
            if (next('.')) {
                const qsizetype start = pos;
                if (!number(1, 3, msec))
                    return false;
                // Scales by the digits actually read: ".5" gives 5, then 50, then 500 ms, and
                // ".05" gives 50 ms.
                for (qsizetype scale = pos - start; scale < 3; ++scale)
                    msec *= 10;
                // Finer fractions than milliseconds are dropped.
                while (digit())
                    ++pos;
            }
        }
        // A zone suffix such as "Z" or "+01:00" ends up here and is refused, so no offset is
        // silently dropped.
        if (pos != t.size())
            return false;
    }
    double date = 0;
    double time = 0;
    // The scans above checked only the shape of the text; these calls decide whether the date and
    // the time are acceptable.
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time))
        return false;
    value = CombineDateTime(date, time);
    return true;
}

bool TryStrToDate(const QString& text, double& value)
{
    return TryStrToDate(text, value, FormatSettings());
}

bool TryStrToTime(const QString& text, double& value)
{
    return TryStrToTime(text, value, FormatSettings());
}

bool TryStrToDateTime(const QString& text, double& value)
{
    return TryStrToDateTime(text, value, FormatSettings());
}

// This and the two functions below differ from their Try forms only in how they fail: each passes
// the original text to RaiseConvertError with a message of its own kind.
double StrToDate(const QString& text)
{
    double v = 0;
    if (!TryStrToDate(text, v))
        RaiseConvertError(SInvalidDate, text);
    return v;
}

double StrToTime(const QString& text)
{
    double v = 0;
    if (!TryStrToTime(text, v))
        RaiseConvertError(SInvalidTime, text);
    return v;
}

double StrToDateTime(const QString& text)
{
    double v = 0;
    if (!TryStrToDateTime(text, v))
        RaiseConvertError(SInvalidDateTime, text);
    return v;
}

} // namespace platform
