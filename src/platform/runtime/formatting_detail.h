#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"

#include <QString>
#include <limits>
#include <string>

// What the parts of formatting.h share behind the header (number text,
// picture formats, Format, calendar, readers): one .cpp each, this header
// for their common pieces. Not for use outside src/platform/runtime/formatting*.
namespace platform::formatting_detail {

inline constexpr qint64 MSecsPerDay = 86400000;
// Days from 0001-01-01 (day 1) to 1899-12-30, the zero of a date-time.
inline constexpr qint64 DateDelta = 693594;
// The run-time library's extended floats carry 18 significant digits, the
// most any conversion asks for.
inline constexpr int MaxPrecision = 18;
// "Any number of decimals" for FloatToDecimal.
inline constexpr int NoDecimalLimit = std::numeric_limits<int>::max();

inline QString ConvertErrorText(const QString& pattern, const QString& text)
{
    return pattern.arg(text);
}

[[noreturn]] inline void ThrowConvert(const QString& message)
{
    throw EConvertError(message);
}

inline bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

inline QString UnsignedHex(quint64 value, int minDigits)
{
    return QString::number(value, 16).toUpper().rightJustified(minDigits, QLatin1Char('0'));
}

// A float as decimal digits: value = 0.Digits × 10^Exponent. Digits holds no
// trailing zeros; an empty Digits is zero.
struct TFloatRec {
    bool Negative = false;
    int Exponent = 0;
    std::string Digits;
};

// Significant digits of a positive finite float, the first of 15, 16 and 17
// that reads back as it, perhaps with trailing zeros: at most
// MaxRoundTripDigits characters into digits; exponent10 is the power of ten of the first one.
// Returns how many. RoundTripDigitsBySearch formats and reads back each
// length in turn; RoundTripDigits gives the same digits, mostly from the
// shortest form.
inline constexpr int MaxRoundTripDigits = 17;
int RoundTripDigits(double magnitude, char* digits, int& exponent10);
int RoundTripDigitsBySearch(double magnitude, char* digits, int& exponent10);

// Rounds |value| to at most `precision` significant digits and at most
// `decimals` digits after the point, halves away from zero.
TFloatRec FloatToDecimal(double value, int precision, int decimals);

QString SpecialFloatText(double value);

QString ExponentText(int exponent, bool alwaysSign, int minDigits);

// Integer digits (possibly empty) and the fraction padded to `decimals`.
void SplitDigits(const TFloatRec& rec, int decimals, QString& intPart, QString& fracPart);

QString GroupThousands(const QString& digits, QChar separator);

inline double CombineDateTime(double date, double time)
{
    return date < 0 ? date - time : date + time;
}

} // namespace platform::formatting_detail
