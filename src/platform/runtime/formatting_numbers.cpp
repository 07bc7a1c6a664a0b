#include "platform/runtime/formatting.h"

#include "platform/runtime/formatting_detail.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

// Numbers to text: decimal digits of floats, FloatToStrF, currency, integers, rounding.
namespace platform {

using namespace formatting_detail;

namespace formatting_detail {

namespace {

// Digits and exponent of a float's text in scientific form ("d.ddde±x").
int ScientificDigits(const char* text, const char* end, char* digits, int& exponent10)
{
    int count = 0;
    const char* p = text;
    for (; p != end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
    exponent10 = 0;
    if (p == end)
        return count;
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    for (; p != end; ++p)
        exponent10 = exponent10 * 10 + (*p - '0');
    if (negative)
        exponent10 = -exponent10;
    return count;
}

// A value typed with at most 15 significant digits, as most in templates
// are: some magnitude × 10^k is a whole number m below 10^15 that, divided
// by 10^k, reads back as the value. Both are exact doubles and the division
// rounds correctly, so the text m × 10^-k reads back as the value, and no
// other text of at most 15 digits does: m's digits are the search's.
bool ShortDecimalDigits(double magnitude, char* digits, int& count, int& exponent10)
{
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (!(magnitude >= 1e-7 && magnitude < 1e15))
        return false;
    for (int k = 0; k < int(std::size(Powers)); ++k) {
        const double whole = magnitude * Powers[k];
        if (whole >= 1e15)
            return false;
        if (whole != std::floor(whole) || whole / Powers[k] != magnitude)
            continue;
        count = static_cast<int>(std::to_chars(digits, digits + MaxRoundTripDigits, std::uint64_t(whole)).ptr - digits);
        exponent10 = count - 1 - k;
        return true;
    }
    return false;
}

} // namespace

int RoundTripDigitsBySearch(double magnitude, char* digits, int& exponent10)
{
    // to_chars and from_chars round as printf and strtod do, without their
    // locale and stream machinery: report rows format many numbers.
    char buffer[64];
    char* end = buffer;
    for (int significant = 15; significant <= 17; ++significant) {
        end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, significant - 1)
                  .ptr;
        double back = 0;
        std::from_chars(buffer, end, back);
        if (back == magnitude)
            break;
    }
    return ScientificDigits(buffer, end, digits, exponent10);
}

int RoundTripDigits(double magnitude, char* digits, int& exponent10)
{
    // Between two neighbours of a normal double lies less than one step of
    // 15-digit decimals, so the shortest text that reads back is the one the
    // search finds: 15 digits when it has at most 15 (padded with zeros),
    // otherwise the nearest 16- or 17-digit text, which is also what the
    // shortest form picks among its candidates. At a power of two the lower
    // neighbour is nearer than the upper, and subnormals hold fewer than 15
    // digits: those are searched.
    int count = 0;
    if (ShortDecimalDigits(magnitude, digits, count, exponent10))
        return count;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const bool powerOfTwo = (bits & ((std::uint64_t(1) << 52) - 1)) == 0;
    if (!std::isnormal(magnitude) || powerOfTwo)
        return RoundTripDigitsBySearch(magnitude, digits, exponent10);
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
    return ScientificDigits(buffer, end, digits, exponent10);
}

namespace {

// The digits of a value rounded to 15 significant digits, taken straight
// from the value scaled to a 15-digit whole number when that lies at most a
// quarter from a whole number: the scaling is off by at most 1/16 and the
// shortest digits by at most 1/9, so rounding those at the 15th digit gives
// the same whole number. Values nearer half-way, and those outside the
// range, are left to the general way (false). number holds the digits
// without trailing zeros; value = 0.digits × 10^exponent, as in TFloatRec.
bool FifteenDigitNumber(double magnitude, std::uint64_t& number, int& exponent)
{
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (!(magnitude >= 1e-7 && magnitude < 1e15))
        return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binaryExponent = int((bits >> 52) & 0x7FF) - 1023;
    // floor(binaryExponent × log10 2): the decimal exponent or one less.
    int exponent10 = (binaryExponent * 78913) >> 18;
    int scale = 14 - exponent10;
    if (scale < 0 || scale >= int(std::size(Powers)))
        return false;
    double scaled = magnitude * Powers[scale];
    if (scaled >= 1e15) {
        ++exponent10;
        scaled = magnitude * Powers[--scale];
    }
    if (!(scaled >= 1e14 && scaled < 1e15))
        return false;
    // Truncation is the floor here, without a call to the library's.
    const std::uint64_t whole = std::uint64_t(scaled);
    const double fraction = scaled - double(whole);
    if (fraction > 0.25 && fraction < 0.75)
        return false;
    number = whole + (fraction >= 0.75 ? 1 : 0);
    if (number >= 1000000000000000)
        return false;
    // Trailing zeros go before the digits are made: at most 14, in four steps.
    for (const std::uint64_t zeros : {100000000, 10000, 100, 10})
        if (number % zeros == 0)
            number /= zeros;
    exponent = exponent10 + 1;
    return true;
}

// FifteenDigitNumber's digits as a TFloatRec.
bool FifteenDigits(double magnitude, TFloatRec& rec)
{
    std::uint64_t number = 0;
    if (!FifteenDigitNumber(magnitude, number, rec.Exponent))
        return false;
    // Made in place: copying digits just stored two at a time would wait for those stores.
    rec.Digits.resize(15);
    const char* end = std::to_chars(rec.Digits.data(), rec.Digits.data() + rec.Digits.size(), number).ptr;
    rec.Digits.resize(static_cast<size_t>(end - rec.Digits.data()));
    return true;
}

} // namespace

TFloatRec FloatToDecimal(double value, int precision, int decimals)
{
    TFloatRec rec;
    rec.Negative = std::signbit(value);
    if (value == 0)
        return rec;
    if (precision == 15 && decimals == NoDecimalLimit && FifteenDigits(std::fabs(value), rec))
        return rec;
    // Start from the shortest digits that read back as the same double, not
    // from its exact binary expansion: 2.675 is stored a hair below itself, and
    // rounding that noise would print "2.67" where the value was typed, and is
    // shown everywhere else, as 2.675.
    char digits[MaxRoundTripDigits + 1];
    int exponent10 = 0;
    int count = RoundTripDigits(std::fabs(value), digits, exponent10);
    rec.Exponent = exponent10 + 1;

    long keep = precision;
    if (decimals != NoDecimalLimit)
        keep = std::min<long>(keep, static_cast<long>(rec.Exponent) + decimals);
    if (keep < 0) {
        rec.Exponent = 0;
        return rec;
    }
    if (keep < count) {
        const bool roundUp = digits[keep] >= '5';
        count = static_cast<int>(keep);
        if (roundUp) {
            int i = count - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[i];
            } else {
                // All nines carried over: one digit more before the point.
                digits[0] = '1';
                count = 1;
                ++rec.Exponent;
            }
        }
    }
    while (count > 0 && digits[count - 1] == '0')
        --count;
    if (count == 0)
        rec.Exponent = 0;
    rec.Digits.assign(digits, static_cast<size_t>(count));
    return rec;
}

QString SpecialFloatText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString ExponentText(int exponent, bool alwaysSign, int minDigits)
{
    QString text;
    if (exponent < 0)
        text += QLatin1Char('-');
    else if (alwaysSign)
        text += QLatin1Char('+');
    text += QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
    return text;
}

void SplitDigits(const TFloatRec& rec, int decimals, QString& intPart, QString& fracPart)
{
    const int count = static_cast<int>(rec.Digits.size());
    intPart.resize(std::max(rec.Exponent, 0));
    for (int i = 0; i < rec.Exponent; ++i)
        intPart[i] = QLatin1Char(i < count ? rec.Digits[static_cast<size_t>(i)] : '0');
    fracPart.resize(std::max(decimals, 0));
    for (int i = 0; i < decimals; ++i) {
        const int index = rec.Exponent + i;
        fracPart[i] = QLatin1Char(index >= 0 && index < count ? rec.Digits[static_cast<size_t>(index)] : '0');
    }
}

QString GroupThousands(const QString& digits, QChar separator)
{
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        const int remaining = n - i - 1;
        if (remaining > 0 && remaining % 3 == 0)
            out += separator;
    }
    return out;
}

} // namespace formatting_detail

namespace {

// The general form into text (FloatTextSize characters: at most a sign, 18
// digits and as many zeros, a separator, "E-" and four digits); returns its
// length.
int GeneralChars(char16_t* text, const TFloatRec& rec, int precision, int expDigits, const TFormatSettings& fs)
{
    int n = 0;
    if (rec.Digits.empty()) {
        text[n++] = u'0';
        return n;
    }
    const int count = static_cast<int>(rec.Digits.size());
    auto digit = [&](int i) { text[n++] = static_cast<char16_t>(rec.Digits[static_cast<size_t>(i)]); };
    if (rec.Negative)
        text[n++] = u'-';
    if (rec.Exponent > precision || rec.Exponent < -3) {
        digit(0);
        if (count > 1) {
            text[n++] = fs.DecimalSeparator.unicode();
            for (int i = 1; i < count; ++i)
                digit(i);
        }
        text[n++] = u'E';
        const int exponent = rec.Exponent - 1;
        if (exponent < 0)
            text[n++] = u'-';
        char magnitude[8];
        const int length = static_cast<int>(
            std::to_chars(magnitude, magnitude + sizeof magnitude, std::abs(exponent)).ptr - magnitude);
        for (int i = length; i < expDigits; ++i)
            text[n++] = u'0';
        for (int i = 0; i < length; ++i)
            text[n++] = static_cast<char16_t>(magnitude[i]);
    } else if (rec.Exponent <= 0) {
        text[n++] = u'0';
        text[n++] = fs.DecimalSeparator.unicode();
        for (int i = rec.Exponent; i < 0; ++i)
            text[n++] = u'0';
        for (int i = 0; i < count; ++i)
            digit(i);
    } else {
        for (int i = 0; i < std::min(count, rec.Exponent); ++i)
            digit(i);
        for (int i = count; i < rec.Exponent; ++i)
            text[n++] = u'0';
        if (count > rec.Exponent) {
            text[n++] = fs.DecimalSeparator.unicode();
            for (int i = rec.Exponent; i < count; ++i)
                digit(i);
        }
    }
    return n;
}

QString GeneralText(const TFloatRec& rec, int precision, int expDigits, const TFormatSettings& fs)
{
    char16_t text[FloatTextSize];
    const int n = GeneralChars(text, rec, precision, expDigits, fs);
    return QString(reinterpret_cast<const QChar*>(text), n);
}

// Places the currency string and the sign the way the settings' two
// currency layouts (0-3 positive, 0-15 negative) describe.
QString ApplyCurrency(const QString& n, bool negative, const TFormatSettings& fs)
{
    const QString& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1: return n + c;
        case 2: return c + QLatin1Char(' ') + n;
        case 3: return n + QLatin1Char(' ') + c;
        default: return c + n;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return QLatin1Char('(') + c + n + QLatin1Char(')');
    case 1: return QLatin1Char('-') + c + n;
    case 2: return c + QLatin1Char('-') + n;
    case 3: return c + n + QLatin1Char('-');
    case 4: return QLatin1Char('(') + n + c + QLatin1Char(')');
    case 5: return QLatin1Char('-') + n + c;
    case 6: return n + QLatin1Char('-') + c;
    case 7: return n + c + QLatin1Char('-');
    case 8: return QLatin1Char('-') + n + QLatin1Char(' ') + c;
    case 9: return QLatin1Char('-') + c + QLatin1Char(' ') + n;
    case 10: return n + QLatin1Char(' ') + c + QLatin1Char('-');
    case 11: return c + QLatin1Char(' ') + n + QLatin1Char('-');
    case 12: return c + QLatin1Char(' ') + QLatin1Char('-') + n;
    case 13: return n + QLatin1Char('-') + QLatin1Char(' ') + c;
    case 14: return QLatin1Char('(') + c + QLatin1Char(' ') + n + QLatin1Char(')');
    default: return QLatin1Char('(') + n + QLatin1Char(' ') + c + QLatin1Char(')');
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Numbers to text

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return SpecialFloatText(value);
    precision = std::clamp(precision, 1, MaxPrecision);
    switch (format) {
    case TFloatFormat::ffGeneral:
        return GeneralText(FloatToDecimal(value, precision, NoDecimalLimit), precision, std::clamp(digits, 0, 4), fs);
    case TFloatFormat::ffExponent: {
        const TFloatRec rec = FloatToDecimal(value, precision, NoDecimalLimit);
        QString mantissa = QString::fromLatin1(rec.Digits.data(), static_cast<qsizetype>(rec.Digits.size()));
        mantissa = mantissa.leftJustified(precision, QLatin1Char('0'));
        QString text;
        if (rec.Negative && !rec.Digits.empty())
            text += QLatin1Char('-');
        text += mantissa[0];
        if (precision > 1)
            text += fs.DecimalSeparator + mantissa.mid(1);
        const int exponent = rec.Digits.empty() ? 0 : rec.Exponent - 1;
        text += QLatin1Char('E') + ExponentText(exponent, true, std::clamp(digits, 0, 4));
        return text;
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
        digits = std::clamp(digits, 0, MaxPrecision);
        const TFloatRec rec = FloatToDecimal(value, precision, digits);
        if (rec.Exponent > precision)
            return GeneralText(rec, precision, 0, fs);
        QString intPart, fracPart;
        SplitDigits(rec, digits, intPart, fracPart);
        if (intPart.isEmpty())
            intPart = QStringLiteral("0");
        if (format != TFloatFormat::ffFixed)
            intPart = GroupThousands(intPart, fs.ThousandSeparator);
        QString number = intPart;
        if (digits > 0)
            number += fs.DecimalSeparator + fracPart;
        const bool negative = rec.Negative && !rec.Digits.empty();
        if (format == TFloatFormat::ffCurrency)
            return ApplyCurrency(number, negative, fs);
        return negative ? QLatin1Char('-') + number : number;
    }
    }
    return QString();
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

QString FloatToStr(double value, const TFormatSettings& settings)
{
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

namespace {

// The digits of number ending at end, two at a time, straight as
// characters; the first digit's place.
template <class Unsigned>
char16_t* PutDigits(char16_t* end, Unsigned number)
{
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    char16_t* first = end;
    for (; number >= 100; number /= 100) {
        const unsigned pair = unsigned(number % 100) * 2;
        *--first = char16_t(Pairs[pair + 1]);
        *--first = char16_t(Pairs[pair]);
    }
    if (number >= 10) {
        *--first = char16_t(Pairs[number * 2 + 1]);
        *--first = char16_t(Pairs[number * 2]);
    } else {
        *--first = char16_t(u'0' + number);
    }
    return first;
}

// The general form of a value FifteenDigitNumber gave: its digits with the
// separator put in, or zeros before them; the form with an exponent is left
// to GeneralChars (0 returned). Templates write thousands of these.
int FifteenDigitChars(char16_t* text, bool negative, std::uint64_t number, int exponent, QChar separator)
{
    if (exponent < -3)
        return 0;
    char16_t digits[16];
    char16_t* const end = digits + std::size(digits);
    // Most fit 32 bits, whose divisions are the cheaper.
    char16_t* const first = number <= std::numeric_limits<std::uint32_t>::max()
        ? PutDigits(end, std::uint32_t(number))
        : PutDigits(end, number);
    const int count = int(end - first);
    char16_t* to = text;
    if (negative)
        *to++ = u'-';
    if (exponent <= 0) {
        *to++ = u'0';
        *to++ = separator.unicode();
        to = std::fill_n(to, -exponent, u'0');
        to = std::copy(first, end, to);
    } else if (count <= exponent) {
        to = std::copy(first, end, to);
        to = std::fill_n(to, exponent - count, u'0');
    } else {
        to = std::copy(first, first + exponent, to);
        *to++ = separator.unicode();
        to = std::copy(first + exponent, end, to);
    }
    return int(to - text);
}

} // namespace

int FloatToText(char16_t* text, double value, const TFormatSettings& settings)
{
    constexpr int precision = 15;
    std::uint64_t number = 0;
    int exponent = 0;
    if (value != 0 && FifteenDigitNumber(std::fabs(value), number, exponent)) {
        if (const int n = FifteenDigitChars(text, std::signbit(value), number, exponent, settings.DecimalSeparator))
            return n;
    }
    if (std::isfinite(value))
        return GeneralChars(text, FloatToDecimal(value, precision, NoDecimalLimit), precision, 0, settings);
    const QString special = SpecialFloatText(value);
    std::copy(special.utf16(), special.utf16() + special.size(), text);
    return int(special.size());
}

QString CurrToStr(qint64 scaled, const TFormatSettings& settings)
{
    // Exact: every Currency has at most 19 digits, four of them decimals.
    const bool negative = scaled < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    QString text = QString::number(magnitude / 10000);
    QString fraction = QString::number(magnitude % 10000).rightJustified(4, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += settings.DecimalSeparator + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

QString CurrToStr(qint64 scaled)
{
    return CurrToStr(scaled, FormatSettings());
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToHex(qint64 value, int digits)
{
    return UnsignedHex(static_cast<quint64>(value), std::clamp(digits, 0, 32));
}

// ---------------------------------------------------------------------------
// Rounding

double RoundTiesToEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5)
        return lower + 1;
    if (diff < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

namespace {

qint64 CheckedToInt64(double whole)
{
    // 2^63 is exact as a double; anything at or above it does not fit.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return static_cast<qint64>(whole);
}

} // namespace

qint64 Round(double value)
{
    return CheckedToInt64(RoundTiesToEven(value));
}

qint64 Trunc(double value)
{
    return CheckedToInt64(std::trunc(value));
}

double Int(double value)
{
    return std::trunc(value);
}

double Frac(double value)
{
    return value - std::trunc(value);
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * b;
    qint64 quotient = product / c;
    const qint64 remainder = product % c;
    // Halves round away from zero.
    if (2 * std::llabs(remainder) >= std::llabs(qint64(c)))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}

} // namespace platform
