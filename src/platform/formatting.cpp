/*
 * Converts numbers, currency amounts, dates and times to text and back, with separators, names and
 * layouts taken from a settings record. Floats are first reduced to rounded decimal digits with an
 * exponent, and the fixed, scientific, currency and picture layouts are built from those. Dates
 * are day counts with the time as a fraction; formatting splits them into parts once, then walks
 * the format text. Readers scan from a moving position: the Try forms report failure, the Def
 * forms return a fallback and the plain ones raise. Overloads without settings use one shared
 * record that callers can change.
 */
#include "platform/formatting.h"

#include "platform/exceptions.h"
#include "platform/limits.h"
#include "platform/messages.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {

namespace {

constexpr qint64 MSecsPerDay = 86400000;
// Days from 0001-01-01 (day 1) to 1899-12-30, the zero of a date-time.
constexpr qint64 DateDelta = 693594;
// The run-time library's extended floats carry 18 significant digits, the
// most any conversion asks for.
constexpr int MaxPrecision = 18;
// "Any number of decimals" for FloatToDecimal.
constexpr int NoDecimalLimit = std::numeric_limits<int>::max();

QString ConvertErrorText(const QString& pattern, const QString& text)
{
    return pattern.arg(text);
}

[[noreturn]] void ThrowConvert(const QString& message)
{
    throw EConvertError(message);
}

// A float as decimal digits: value = 0.Digits × 10^Exponent. Digits holds no
// trailing zeros; an empty Digits is zero.
struct TFloatRec {
    // Stays set for a negative value even when its digits round away to nothing, so writers test
    // Digits before they print a minus.
    bool Negative = false;
    // Place of the point counted from the first digit: 123.45 is "12345" with 3, and 0.0123 is
    // "123" with -1.
    int Exponent = 0;
    std::string Digits;
};

// Rounds |value| to at most `precision` significant digits and at most
// `decimals` digits after the point, halves away from zero.
TFloatRec FloatToDecimal(double value, int precision, int decimals)
{
    // The value must be finite; the callers turn infinities and NaN into text before they get
    // here.
    TFloatRec rec;
    rec.Negative = std::signbit(value);
    if (value == 0)
        return rec;
    // Start from the shortest digits that read back as the same double, not
    // from its exact binary expansion: 2.675 is stored a hair below itself, and
    // rounding that noise would print "2.67" where the value was typed, and is
    // shown everywhere else, as 2.675.
    // to_chars and from_chars round as printf and strtod do, without their
    // locale and stream machinery: report rows format many numbers.
    char buffer[64] = {};
    const double magnitude = std::fabs(value);
    // Fifteen digits bring back numbers typed with up to fifteen digits, and seventeen are enough
    // to identify a double, so the last round ends the search by itself.
    for (int significant = 15; significant <= 17; ++significant) {
        // One byte is held back from the buffer for the terminator, which the digit loop and atoi
        // below rely on.
        const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                                           std::chars_format::scientific, significant - 1);
        *written.ptr = '\0';
        double back = 0;
        std::from_chars(buffer, written.ptr, back);
        if (back == magnitude)
            break;
    }
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    }
    const int exponent10 = (*p == 'e') ? std::atoi(p + 1) : 0;
    // Scientific text has one digit before the point, this record has none: 2.675 arrives as
    // 2.675e+00 and gets Exponent 1.
    rec.Exponent = exponent10 + 1;

    long keep = precision;
    // The digits that survive are those before the point plus the decimals: 2.675 with two
    // decimals keeps 1 + 2 = 3 of them, and 0.06 with one decimal keeps -1 + 1 = 0.
    if (decimals != NoDecimalLimit)
        keep = std::min<long>(keep, static_cast<long>(rec.Exponent) + decimals);
    // Below zero, the first digit lies too far beyond the last decimal to round up to anything:
    // 0.006 with one decimal gives -2 + 1 = -1 and becomes zero.
    if (keep < 0) {
        rec.Exponent = 0;
        return rec;
    }
    if (keep < static_cast<long>(digits.size())) {
        // The first dropped digit alone decides: for 2.675 at two decimals it is the 5, so "267"
        // becomes "268". With keep at 0 the carry branch below turns 0.06 into "1" with Exponent
        // 0, which is 0.1.
        const bool roundUp = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (roundUp) {
            long i = keep - 1;
            // The carry runs left through nines: 9.99 with one decimal keeps "99", both turn over,
            // and the result is "1" with Exponent 2, that is 10.0.
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                // All nines carried over: one digit more before the point.
                digits.clear();
                digits.push_back('1');
                ++rec.Exponent;
            }
        }
    }
    // Restores the rule that Digits has no trailing zeros. If nothing is left, Exponent goes back
    // to 0, giving the one form of zero that the writers test for.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        rec.Exponent = 0;
    rec.Digits = digits;
    return rec;
}

QString SpecialFloatText(double value)
{
    // NaN compares false with everything, so without this test it would come out as INF.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Gives "-005" for -5 with three digits, and "+07" for 7 with two digits and a forced sign.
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

// Integer digits (possibly empty) and the fraction padded to `decimals`.
void SplitDigits(const TFloatRec& rec, int decimals, QString& intPart, QString& fracPart)
{
    // Places outside the stored digits are filled with zeros: "12345" with Exponent 3 and three
    // decimals gives "123" and "450", while "4" with Exponent -1 gives an empty integer part and
    // "040".
    intPart.clear();
    fracPart.clear();
    const int count = static_cast<int>(rec.Digits.size());
    for (int i = 0; i < rec.Exponent; ++i)
        intPart += QLatin1Char(i < count ? rec.Digits[static_cast<size_t>(i)] : '0');
    for (int i = 0; i < decimals; ++i) {
        const int index = rec.Exponent + i;
        fracPart += QLatin1Char(index >= 0 && index < count ? rec.Digits[static_cast<size_t>(index)] : '0');
    }
}

QString GroupThousands(const QString& digits, QChar separator)
{
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        // Separators are placed by the digits still to come, so groups count from the right: with
        // a comma, "1234567" becomes 1,234,567.
        const int remaining = n - i - 1;
        if (remaining > 0 && remaining % 3 == 0)
            out += separator;
    }
    return out;
}

QString GeneralText(const TFloatRec& rec, int precision, int expDigits, const TFormatSettings& fs)
{
    if (rec.Digits.empty())
        return QStringLiteral("0");
    QString text;
    if (rec.Negative)
        text += QLatin1Char('-');
    const QString digits = QString::fromLatin1(rec.Digits.data(), static_cast<qsizetype>(rec.Digits.size()));
    // Plain notation holds from 0.0001 up to as many integer digits as the precision. 0.0001 has
    // Exponent -3 and stays plain; 0.00001 has -4 and becomes 1E-5.
    if (rec.Exponent > precision || rec.Exponent < -3) {
        text += digits[0];
        if (digits.size() > 1)
            text += fs.DecimalSeparator + digits.mid(1);
        text += QLatin1Char('E') + ExponentText(rec.Exponent - 1, false, expDigits);
        return text;
    }
    if (rec.Exponent <= 0) {
        text += QLatin1Char('0') + QString(fs.DecimalSeparator) + QString(-rec.Exponent, QLatin1Char('0')) + digits;
        return text;
    }
    // An integer whose trailing zeros were trimmed gets them back: "12" with Exponent 4 prints
    // 1200.
    if (digits.size() <= rec.Exponent) {
        text += digits + QString(rec.Exponent - digits.size(), QLatin1Char('0'));
    } else {
        text += digits.left(rec.Exponent) + fs.DecimalSeparator + digits.mid(rec.Exponent);
    }
    return text;
}

// Places the currency string and the sign the way the settings' two
// currency layouts (0-3 positive, 0-15 negative) describe.
QString ApplyCurrency(const QString& n, bool negative, const TFormatSettings& fs)
{
    // The number text comes in without a sign. A layout number outside the known range falls to
    // the default branch, which is layout 0 for positive and 15 for negative amounts.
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

// ---------------------------------------------------------------------------
// Dates

bool IsValidDateNumber(double dt)
{
    // 0001-01-01 … 9999-12-31 and its last millisecond.
    return std::isfinite(dt) && dt > -693594.0 && dt < 2958466.0;
}

// Whole days and the millisecond of the day; for dates before the zero day
// the fraction still counts forward from midnight.
void SplitDateTime(double dt, qint64& days, qint64& msOfDay)
{
    // From the zero day on, the whole value is rounded to milliseconds in one go, so a time a hair
    // below midnight moves on to the next day.
    if (dt >= 0) {
        const qint64 total = std::llround(dt * MSecsPerDay);
        days = total / MSecsPerDay;
        msOfDay = total % MSecsPerDay;
        return;
    }
    // Before the zero day the integer part picks the day and the fraction, without its sign, is
    // the time: -1.25 is day -1, 1899-12-29, at 06:00.
    days = static_cast<qint64>(std::trunc(dt));
    msOfDay = std::llround(-(dt - static_cast<double>(days)) * MSecsPerDay);
    // Rounding can fill up the whole day. The day after -1 is 0, so the day number goes up, not
    // further down.
    if (msOfDay >= MSecsPerDay) {
        days += 1;
        msOfDay -= MSecsPerDay;
    }
}

// Splits the day count into periods of 400, 100, 4 and 1 years, then walks the month table. Day 0
// gives t = 693593: four 400-year blocks, two centuries, twenty-four 4-year blocks and two years
// lead to 1899 with 363 days left, and taking off January to November (334) leaves 29, so 30
// December.
void DecodeDays(qint64 days, int& year, int& month, int& day)
{
    // Days since 0001-01-01 (which is day 0 here).
    qint64 t = days + DateDelta - 1;
    // These come to 365, 1461, 36524 and 146097 days: a century lacks one of its 25 leap days, and
    // four centuries get one back.
    constexpr qint64 D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    qint64 y = 1;
    y += (t / D400) * 400;
    t %= D400;
    qint64 i = t / D100;
    qint64 d = t % D100;
    // The last day of a 400-year block divides to 4, although its centuries run from 0 to 3; it is
    // put back into the last of them.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    y += (d / D4) * 4;
    d %= D4;
    i = d / D1;
    d %= D1;
    // The same happens on 31 December of a leap year, day 1460 of a four-year block, which would
    // otherwise open a fifth year.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    year = static_cast<int>(y);
    const int* table = MonthDays[IsLeapYear(year) ? 1 : 0];
    int m = 1;
    while (d >= table[m - 1]) {
        d -= table[m - 1];
        ++m;
    }
    month = m;
    day = static_cast<int>(d) + 1;
}

// All zeros stand for a date out of range; a decoded date has Year, Month, Day and DayOfWeek of at
// least 1, which is what callers test.
struct TDateParts {
    int Year = 0, Month = 0, Day = 0, DayOfWeek = 0;
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

TDateParts DecodeAll(double dt)
{
    TDateParts parts;
    if (!IsValidDateNumber(dt))
        return parts;
    qint64 days = 0, ms = 0;
    SplitDateTime(dt, days, ms);
    DecodeDays(days, parts.Year, parts.Month, parts.Day);
    // 1 is Sunday: day 0 gives 693594 % 7 = 6, so 7, a Saturday. The sum is at least 1 for dates
    // in range, so the remainder cannot be negative.
    parts.DayOfWeek = static_cast<int>((days + DateDelta) % 7) + 1;
    parts.Hour = static_cast<int>(ms / 3600000);
    parts.Minute = static_cast<int>(ms / 60000 % 60);
    parts.Second = static_cast<int>(ms / 1000 % 60);
    parts.MSec = static_cast<int>(ms % 1000);
    return parts;
}

// Joins a day and a time in the layout SplitDateTime reads: before the zero day the fraction
// points away from zero, so day -1 at 06:00 is -1.25.
double CombineDateTime(double date, double time)
{
    return date < 0 ? date - time : date + time;
}

QString Pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

bool StartsWithCI(const QString& text, qsizetype pos, QLatin1String what)
{
    // mid stops at the end of the text, so a word cut short there compares unequal instead of
    // being read past the end.
    return text.mid(pos, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Where the last am/pm specifier starts, or -1; an "h" before it means the
// 12-hour clock.
qsizetype LastAmPm(const QString& format)
{
    qsizetype last = -1;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const QChar c = format[pos];
        // Quoted text is skipped so that an "a/p" inside it does not switch the clock; an open
        // quote hides the rest of the format.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(c, pos + 1);
            pos = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (StartsWithCI(format, pos, QLatin1String("am/pm")) || StartsWithCI(format, pos, QLatin1String("a/p"))
            || StartsWithCI(format, pos, QLatin1String("ampm")))
            last = pos;
        ++pos;
    }
    return last;
}

// Walks the format once, copying literals and replacing runs of specifier letters with parts of
// the date. Where a letter has a longest form, a longer run is cut there and the rest is read
// again as a new specifier.
void AppendDateTime(QString& out, const QString& format, const TDateParts& p, const TFormatSettings& fs,
                    int depth)
{
    // Settings formats may name each other; two levels are all that make sense.
    if (depth > 2)
        return;
    const qsizetype n = format.size();
    qsizetype i = 0;
    // The last specifier handled in this text; an "m" that follows an hour means minutes.
    // Separators and quoted text leave it alone, which is why "h:mm" works.
    QChar lastLetter;
    const qsizetype lastAmPm = LastAmPm(format);
    auto count = [&](QChar letter) {
        // No letter means anything past seven in a row; stopping there keeps
        // long runs linear.
        qsizetype j = i;
        while (j < n && j - i < 7 && format[j].toLower() == letter)
            ++j;
        return static_cast<int>(j - i);
    };
    while (i < n) {
        const QChar c = format[i];
        const QChar lower = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = format.indexOf(c, i + 1);
            if (end < 0)
                end = n;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        if (lower == QLatin1Char('a')) {
            const bool pm = p.Hour >= 12;
            // The word is cut out of the format itself, so its letter case is kept: "AM/PM" prints
            // PM where "am/pm" prints pm. The form "ampm" takes the settings' texts instead.
            if (StartsWithCI(format, i, QLatin1String("am/pm"))) {
                const QString word = pm ? format.mid(i + 3, 2) : format.mid(i, 2);
                out += word;
                i += 5;
            } else if (StartsWithCI(format, i, QLatin1String("a/p"))) {
                out += pm ? format[i + 2] : format[i];
                i += 3;
            } else if (StartsWithCI(format, i, QLatin1String("ampm"))) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                // A lone "a" is plain text and does not count as a specifier, so lastLetter stays
                // as it was.
                out += c;
                ++i;
                continue;
            }
            lastLetter = QLatin1Char('a');
            continue;
        }
        // A run length is taken for specifier letters alone; 0 marks a character that is copied as
        // it stands.
        const int k = (lower == QLatin1Char('y') || lower == QLatin1Char('m') || lower == QLatin1Char('d')
                       || lower == QLatin1Char('h') || lower == QLatin1Char('n') || lower == QLatin1Char('s')
                       || lower == QLatin1Char('z') || lower == QLatin1Char('t') || lower == QLatin1Char('c'))
            ? count(lower)
            : 0;
        if (k == 0) {
            out += c;
            ++i;
            continue;
        }
        switch (lower.unicode()) {
        case 'y':
            // One or two letters give the year within the century, 1905 as 05; three or more give
            // at least four digits.
            out += k <= 2 ? Pad(p.Year % 100, 2) : Pad(p.Year, 4);
            break;
        case 'm':
            // In "yyyy/mm/dd hh:mm" the first pair follows a "y" and is the month, the second
            // follows an "h" and is the minutes.
            if (lastLetter == QLatin1Char('h')) {
                out += k == 1 ? QString::number(p.Minute) : Pad(p.Minute, 2);
                if (k > 2) {
                    // Only "m" and "mm" mean minutes; the rest stays a month.
                    i += 2;
                    lastLetter = QLatin1Char('m');
                    continue;
                }
                break;
            }
            // The name tables start at index 0, so the zero month of an out-of-range date must not
            // reach them; it prints no name.
            if (k == 1)
                out += QString::number(p.Month);
            else if (k == 2)
                out += Pad(p.Month, 2);
            else if (p.Month >= 1)
                out += k == 3 ? fs.ShortMonthNames[p.Month - 1] : fs.LongMonthNames[p.Month - 1];
            if (k > 4) {
                i += 4;
                lastLetter = QLatin1Char('m');
                continue;
            }
            break;
        case 'd':
            switch (k) {
            case 1: out += QString::number(p.Day); break;
            case 2: out += Pad(p.Day, 2); break;
            case 3:
                if (p.DayOfWeek >= 1)
                    out += fs.ShortDayNames[p.DayOfWeek - 1];
                break;
            case 4:
                if (p.DayOfWeek >= 1)
                    out += fs.LongDayNames[p.DayOfWeek - 1];
                break;
            // The settings' format is expanded one level deeper, and the depth test at the top
            // ends the recursion if a short date format contains "ddddd" itself.
            case 5: AppendDateTime(out, fs.ShortDateFormat, p, fs, depth + 1); break;
            default: AppendDateTime(out, fs.LongDateFormat, p, fs, depth + 1); break;
            }
            if (k > 6) {
                i += 6;
                lastLetter = QLatin1Char('d');
                continue;
            }
            break;
        case 'h': {
            int hour = p.Hour;
            // The 12-hour clock applies when an am/pm specifier stands later in the same format
            // text: 15 prints as 3 and 0 as 12. A format pulled in from the settings is searched
            // on its own.
            if (lastAmPm >= i + k) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += k == 1 ? QString::number(hour) : Pad(hour, 2);
            // Two letters are the longest form, so a third starts a new specifier; minutes and
            // seconds work the same way.
            if (k > 2) {
                i += 2;
                lastLetter = QLatin1Char('h');
                continue;
            }
            break;
        }
        case 'n':
            out += k == 1 ? QString::number(p.Minute) : Pad(p.Minute, 2);
            if (k > 2) {
                i += 2;
                lastLetter = QLatin1Char('n');
                continue;
            }
            break;
        case 's':
            out += k == 1 ? QString::number(p.Second) : Pad(p.Second, 2);
            if (k > 2) {
                i += 2;
                lastLetter = QLatin1Char('s');
                continue;
            }
            break;
        case 'z':
            // One or two letters print the bare number and three pad it: 5 milliseconds are 5 or
            // 005.
            out += k < 3 ? QString::number(p.MSec) : Pad(p.MSec, 3);
            if (k > 3) {
                i += 3;
                lastLetter = QLatin1Char('z');
                continue;
            }
            break;
        case 't':
            AppendDateTime(out, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth + 1);
            if (k > 2) {
                i += 2;
                lastLetter = QLatin1Char('t');
                continue;
            }
            break;
        case 'c':
            AppendDateTime(out, fs.ShortDateFormat, p, fs, depth + 1);
            // At exact midnight the time is left out, so a pure date prints without a row of zeros
            // behind it.
            if (p.Hour != 0 || p.Minute != 0 || p.Second != 0 || p.MSec != 0) {
                out += QLatin1Char(' ');
                AppendDateTime(out, fs.LongTimeFormat, p, fs, depth + 1);
            }
            // Moves on by one letter, not by the run length, so "cc" prints the date and time
            // twice.
            i += 1;
            lastLetter = QLatin1Char('c');
            continue;
        default:
            break;
        }
        i += k;
        lastLetter = lower;
    }
}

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

// Tests the ASCII range by hand, since QChar::isDigit also accepts digits of other scripts, which
// the arithmetic with '0' in the readers would turn into wrong values.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Gives -1 for a character that is no hex digit.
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
    // Leading blanks and tabs are allowed, trailing ones are not. The result is written on success
    // alone.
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
    // Catches a text that is empty or ends after its sign or prefix, such as "-" or "$".
    if (pos >= text.size())
        return false;
    const quint64 limit = bits == 64 ? ~quint64(0) : quint64(0xFFFFFFFFu);
    quint64 magnitude = 0;
    if (hex) {
        for (; pos < text.size(); ++pos) {
            const int d = HexValue(text[pos]);
            // There must be room for four more bits, so at 32 bits the ninth significant hex digit
            // is refused, while leading zeros cost nothing.
            if (d < 0 || magnitude > (limit >> 4))
                return false;
            magnitude = magnitude << 4 | static_cast<quint64>(d);
        }
        // The bits are read as signed in the asked width, then negated as unsigned, because the
        // lowest value has no positive twin: at 32 bits "-$80000000" comes back as -2147483648.
        qint64 v = bits == 64 ? static_cast<qint64>(magnitude) : static_cast<qint32>(static_cast<quint32>(magnitude));
        value = negative ? static_cast<qint64>(0 - static_cast<quint64>(v)) : v;
        if (bits == 32)
            value = static_cast<qint32>(static_cast<quint32>(value));
        return true;
    }
    // The negative side reaches one further: at 32 bits -2147483648 is accepted and 2147483648 is
    // not.
    const quint64 maxMagnitude = (bits == 64 ? quint64(1) << 63 : quint64(1) << 31) - (negative ? 0 : 1);
    for (; pos < text.size(); ++pos) {
        if (!IsAsciiDigit(text[pos]))
            return false;
        const quint64 d = static_cast<quint64>(text[pos].unicode() - '0');
        // Tests before multiplying, so the magnitude cannot pass the limit: with 214748364 read
        // and a limit of 2147483647, a 7 still fits and an 8 does not.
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
    std::string Digits;
    qint64 Exponent = 0;
};

// Expects a fresh record, as digits are appended to it. Blanks around the number, a sign, one
// decimal mark and an exponent are accepted; other text left over makes it fail. "1.50" gives the
// digits 150 with Exponent -2.
bool ScanDecimal(const QString& text, const TFormatSettings& fs, TDecimalText& out)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    SkipBlanks(text, pos);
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
            // Leading zeros are not stored but still count as decimals: "0.00123" gives 123 and
            // five decimals, so 123 times ten to the power -5.
            if (!(out.Digits.empty() && c == QLatin1Char('0')))
                out.Digits.push_back(static_cast<char>(c.unicode()));
            if (seenPoint)
                ++fractionDigits;
        } else if (!seenPoint && (c == QLatin1Char('.') || c == QLatin1Char(',') || c == fs.DecimalSeparator)) {
            // Point, comma and the configured mark all serve as the decimal mark, so "1,234" reads
            // as 1.234, and a second mark ends the number.
            seenPoint = true;
        } else {
            break;
        }
    }
    // Digits may be missing on one side of the mark, as in ".5" or "5.", but not on both.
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
            // Stops growing at six digits, so a long exponent cannot overflow; the remaining
            // digits are still read, because the text has to parse to its end.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[pos].unicode() - '0');
        }
        if (!expDigit)
            return false;
        if (expNegative)
            exponent = -exponent;
    }
    SkipBlanks(text, pos);
    if (pos != n)
        return false;
    out.Exponent = exponent - fractionDigits;
    return true;
}

// ---------------------------------------------------------------------------
// Picture formats

struct TPictureSection {
    // The section as written, quotes included; the other members are counted from it. "#,##0.0#"
    // gives 4 integer and 2 fraction placeholders, FirstIntZero 3, LastFracZero 0, and grouping.
    QString Text;
    int IntPlaceholders = 0;
    // Index from the left of the first "0" before the point, or -1; places from there to the point
    // are printed even when the number has no digit for them.
    int FirstIntZero = -1;
    int FracPlaceholders = 0;
    // Index of the last "0" after the point, or -1; zeros in the fraction beyond it are dropped.
    int LastFracZero = -1;
    bool HasPoint = false;
    bool Grouping = false;
    bool Scientific = false;
};

// Cuts at semicolons outside quotes and keeps the quotes for the later passes. An empty format
// still gives one empty section, so index 0 exists.
QList<QString> SplitSections(const QString& format)
{
    QList<QString> sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

// An "E" is an exponent mark when a sign follows it; otherwise it is ordinary text.
bool IsExponentAt(const QString& s, qsizetype i)
{
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size()
        && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

// Counts what RenderSection must know before it writes its first digit, since rounding and padding
// depend on the number of placeholders. Both must read quotes, points and exponents the same way,
// or digits would land in the wrong places.
TPictureSection AnalyseSection(const QString& text)
{
    TPictureSection sec;
    sec.Text = text;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (sec.Scientific) {
            // Zeros behind the exponent mark set its width and are not digits of the number, so
            // counting stops here while quotes are still followed.
            continue;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (sec.HasPoint) {
                if (c == QLatin1Char('0'))
                    sec.LastFracZero = sec.FracPlaceholders;
                ++sec.FracPlaceholders;
            } else {
                if (c == QLatin1Char('0') && sec.FirstIntZero < 0)
                    sec.FirstIntZero = sec.IntPlaceholders;
                ++sec.IntPlaceholders;
            }
        } else if (c == QLatin1Char('.')) {
            sec.HasPoint = true;
        } else if (c == QLatin1Char(',')) {
            // The position does not matter: a comma before the point turns on groups of three for
            // the whole integer part.
            if (!sec.HasPoint)
                sec.Grouping = true;
        } else if (IsExponentAt(text, i)) {
            sec.Scientific = true;
        }
    }
    return sec;
}

// Takes the value without its sign; withSign asks for a minus in front. The digits are worked out
// and trimmed first, then the section text is walked and its placeholders replaced one by one, so
// literals may stand between digits: 1234 in "00-00" prints 12-34.
QString RenderSection(const TPictureSection& sec, double value, bool withSign, const TFormatSettings& fs)
{
    QString intDigits;
    QString fracDigits;
    int exponent = 0;
    if (sec.Scientific) {
        // The placeholders set the significant digits: 12345 in "0.00E+00" keeps 123 and, with one
        // integer place, gets the exponent 5 - 1 = 4, printed as 1.23E+04.
        const int precision = std::clamp(sec.IntPlaceholders + sec.FracPlaceholders, 1, MaxPrecision);
        const TFloatRec rec = FloatToDecimal(value, precision, NoDecimalLimit);
        const int intCount = sec.IntPlaceholders;
        if (!rec.Digits.empty())
            exponent = rec.Exponent - intCount;
        TFloatRec shifted = rec;
        // Puts the point behind the integer placeholders; the shift this takes is what went into
        // the exponent above.
        shifted.Exponent = rec.Digits.empty() ? 0 : intCount;
        SplitDigits(shifted, sec.FracPlaceholders, intDigits, fracDigits);
        if (rec.Digits.empty())
            intDigits = QString(intCount, QLatin1Char('0'));
    } else {
        const TFloatRec rec = FloatToDecimal(value, MaxPrecision, sec.FracPlaceholders);
        SplitDigits(rec, sec.FracPlaceholders, intDigits, fracDigits);
    }
    // Integer digits down to the placeholders from the first "0"; fraction
    // digits trimmed back to the last "0".
    while (intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
    // "#,##0" asks for 4 - 3 = 1 digit, so zero prints as 0, whereas "#" asks for none and prints
    // nothing for zero.
    const int minInt = sec.FirstIntZero < 0 ? 0 : sec.IntPlaceholders - sec.FirstIntZero;
    if (intDigits.size() < minInt)
        intDigits = QString(minInt - intDigits.size(), QLatin1Char('0')) + intDigits;
    const int minFrac = sec.LastFracZero + 1;
    // In "0.0#" one decimal is kept at least: 2.5 loses the second zero and prints 2.5, while 2.55
    // keeps both digits.
    while (fracDigits.size() > minFrac && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);

    QString out;
    if (withSign)
        out += QLatin1Char('-');
    const int intLen = static_cast<int>(intDigits.size());
    auto emitIntDigit = [&](int index) {
        out += intDigits[index];
        const int remaining = intLen - index - 1;
        if (sec.Grouping && remaining > 0 && remaining % 3 == 0)
            out += fs.ThousandSeparator;
    };
    int intIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    bool inExponent = false;
    QChar quote;
    const QString& text = sec.Text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        // The exponent's zeros were used up when it was written; placeholders left over are
        // dropped and other text is copied.
        if (inExponent) {
            if (c == QLatin1Char('0') || c == QLatin1Char('#'))
                continue;
            out += c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                if (fracIndex < fracDigits.size())
                    out += fracDigits[fracIndex];
                ++fracIndex;
                continue;
            }
            // Lines the digits up with the placeholders from the right. In "#,##0" the number 5
            // gives -3, -2, -1 and 0, so its digit appears at the last place.
            const int position = intLen - (sec.IntPlaceholders - intIndex);
            // With more digits than places the surplus goes out ahead of the first placeholder:
            // 1234567 in "#,##0" writes its first three digits here, so none is lost.
            if (intIndex == 0) {
                for (int k = 0; k < position; ++k)
                    emitIntDigit(k);
            }
            if (position >= 0)
                emitIntDigit(position);
            ++intIndex;
            continue;
        }
        if (c == QLatin1Char('.')) {
            if (afterPoint)
                continue;
            // Without an integer placeholder, as in ".00", the integer digits are written when the
            // point is reached, so 12.5 prints 12.50.
            if (sec.IntPlaceholders == 0) {
                for (int k = 0; k < intLen; ++k)
                    emitIntDigit(k);
            }
            afterPoint = true;
            // The mark goes away together with a fraction that was trimmed to nothing: 5 in "0.##"
            // prints 5.
            if (!fracDigits.isEmpty())
                out += fs.DecimalSeparator;
            continue;
        }
        if (c == QLatin1Char(','))
            continue;
        if (sec.Scientific && IsExponentAt(text, i)) {
            qsizetype j = i + 2;
            // The zeros give the least number of exponent digits, with four as the most they can
            // ask for. "E+" shows both signs, "E-" shows the minus alone.
            int zeros = 0;
            while (j < text.size() && text[j] == QLatin1Char('0')) {
                ++zeros;
                ++j;
            }
            out += c;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (text[i + 1] == QLatin1Char('+'))
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponent)).rightJustified(std::min(zeros, 4), QLatin1Char('0'));
            // The loop adds one, which lands on the first character after the zeros.
            i = j - 1;
            inExponent = true;
            continue;
        }
        out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Format()

[[noreturn]] void ThrowInvalidFormat(const QString& format)
{
    ThrowConvert(ConvertErrorText(QStringLiteral("Format '%1' invalid or incompatible with argument"), format));
}

QString UnsignedHex(quint64 value, int minDigits)
{
    return QString::number(value, 16).toUpper().rightJustified(minDigits, QLatin1Char('0'));
}

} // namespace

// Writes the texts out, so they are the same whatever the system locale is. The name tables start
// with January and Sunday at index 0, to match the month minus 1 and DayOfWeek minus 1 that
// formatting uses.
TFormatSettings TFormatSettings::Defaults()
{
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("yyyy/M/d");
    fs.LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
    fs.ShortTimeFormat = QStringLiteral("H:mm");
    fs.LongTimeFormat = QStringLiteral("H:mm:ss");
    fs.TimeAMString = QStringLiteral("上午");
    fs.TimePMString = QStringLiteral("下午");
    static const char* const longMonths[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                               "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (int m = 0; m < 12; ++m) {
        fs.ShortMonthNames[static_cast<size_t>(m)] = QString::number(m + 1) + QStringLiteral("月");
        fs.LongMonthNames[static_cast<size_t>(m)] = QString::fromUtf8(longMonths[m]);
    }
    static const char* const dayDigits[7] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int d = 0; d < 7; ++d) {
        fs.ShortDayNames[static_cast<size_t>(d)] = QStringLiteral("周") + QString::fromUtf8(dayDigits[d]);
        fs.LongDayNames[static_cast<size_t>(d)] = QStringLiteral("星期") + QString::fromUtf8(dayDigits[d]);
    }
    fs.CurrencyString = QStringLiteral("￥");
    fs.CurrencyFormat = 0;
    // Layout 2 puts the minus between the symbol and the number.
    fs.NegCurrFormat = 2;
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 50;
    return fs;
}

// Built from the defaults at the first call and handed out by reference, so a change made by a
// caller affects later conversions through the overloads without settings.
TFormatSettings& FormatSettings()
{
    static TFormatSettings settings = TFormatSettings::Defaults();
    return settings;
}

// The scaled amount is ten thousand times the value, so 12.34 is passed as 123400; Format divides
// it back.
FormatArg FormatArg::Currency(qint64 scaled)
{
    return FormatArg(Kind::Currency, scaled);
}

// ---------------------------------------------------------------------------
// Numbers to text

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return SpecialFloatText(value);
    // The digits argument has two meanings below: the number of decimals in the fixed, number and
    // currency layouts, and the least width of the exponent in the other two.
    precision = std::clamp(precision, 1, MaxPrecision);
    switch (format) {
    case TFloatFormat::ffGeneral:
        return GeneralText(FloatToDecimal(value, precision, NoDecimalLimit), precision,
                           std::clamp(digits, 0, 4), fs);
    case TFloatFormat::ffExponent: {
        const TFloatRec rec = FloatToDecimal(value, precision, NoDecimalLimit);
        QString mantissa = QString::fromLatin1(rec.Digits.data(), static_cast<qsizetype>(rec.Digits.size()));
        // Puts trimmed zeros back: 1200 at precision 4 and two exponent digits prints 1.200E+03.
        // Zero has no digits and becomes a row of zeros, so mantissa[0] exists.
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
        // More integer digits than the precision cannot be shown in full, so the number changes to
        // exponent form: 1E20 has Exponent 21, above a precision of 18.
        if (rec.Exponent > precision)
            return GeneralText(rec, precision, 0, fs);
        QString intPart, fracPart;
        SplitDigits(rec, digits, intPart, fracPart);
        // Values below 1 have no integer digits, so the leading zero is added here.
        if (intPart.isEmpty())
            intPart = QStringLiteral("0");
        if (format != TFloatFormat::ffFixed)
            intPart = GroupThousands(intPart, fs.ThousandSeparator);
        QString number = intPart;
        if (digits > 0)
            number += fs.DecimalSeparator + fracPart;
        // Keeps -0.001 at two decimals from printing as -0.00.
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

// Fifteen significant digits hide the noise of binary fractions: the sum of 0.1 and 0.2 prints
// 0.3.
QString FloatToStr(double value, const TFormatSettings& settings)
{
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

QString CurrToStr(qint64 scaled, const TFormatSettings& settings)
{
    // Exact: every Currency has at most 19 digits, four of them decimals.
    const bool negative = scaled < 0;
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    // The last four digits are the decimals: 123400 splits into 12 and 3400, and trimming gives
    // 12.34.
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

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return SpecialFloatText(value);
    // From 1e18 on there are more integer digits than the 18 the picture code works with, so the
    // format is set aside for the general text.
    if (format.isEmpty() || std::fabs(value) >= 1e18)
        return FloatToStr(value, fs);
    const QList<QString> sections = SplitSections(format);
    // An empty section counts as missing: with "0.00;;-" a negative value falls back to the first
    // section, and zero prints as a dash.
    auto sectionAt = [&](int index) -> const QString* {
        if (index < sections.size() && !sections[index].isEmpty())
            return &sections[index];
        return nullptr;
    };
    const QString* chosen = &sections[0];
    bool withSign = false;
    // A negative section has to bring its own sign, as in "0;(0)"; falling back to the first
    // section adds a minus.
    if (value < 0) {
        if (const QString* neg = sectionAt(1))
            chosen = neg;
        else
            withSign = true;
    } else if (value == 0) {
        if (const QString* zero = sectionAt(2))
            chosen = zero;
    }
    TPictureSection sec = AnalyseSection(*chosen);
    // Uses the decimals of the section chosen so far: -0.001 in "0.00" has no digits left, so it
    // moves to the zero section or, failing that, the first one, and prints 0.00. Exponent
    // sections can show small values and are exempt.
    if (value != 0 && !sec.Scientific) {
        // A value that rounds to nothing shows as zero, without a sign.
        if (FloatToDecimal(value, MaxPrecision, sec.FracPlaceholders).Digits.empty()) {
            value = 0;
            withSign = false;
            const QString* zero = sectionAt(2);
            sec = AnalyseSection(zero ? *zero : sections[0]);
        }
    }
    return RenderSection(sec, std::fabs(value), withSign, fs);
}

QString FormatFloat(const QString& format, double value)
{
    return FormatFloat(format, value, FormatSettings());
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

// A negative number shows its 64-bit pattern, so -1 gives sixteen F even when fewer digits are
// asked for.
QString IntToHex(qint64 value, int digits)
{
    return UnsignedHex(static_cast<quint64>(value), std::clamp(digits, 0, 32));
}

// A specifier is a percent sign, an optional index with colon, a minus, a width, a point with
// precision, and the type letter. The kind of argument must fit the letter: an integer given to
// "%f" raises instead of being converted.
QString Format(const QString& format, const FormatArgs& args, const TFormatSettings& fs)
{
    QString out;
    const qsizetype n = format.size();
    size_t argIndex = 0;
    qsizetype i = 0;
    // Running out of arguments raises, also when an explicit index points past the end.
    auto nextArg = [&]() -> const FormatArg& {
        if (argIndex >= args.size())
            ThrowConvert(ConvertErrorText(QStringLiteral("No argument for format '%1'"), format));
        return args[argIndex++];
    };
    // A number written in the format, or "*" taking the next integer argument.
    auto readNumber = [&](int& number) -> bool {
        if (i < n && format[i] == QLatin1Char('*')) {
            const FormatArg& a = nextArg();
            if (a.ArgKind() != FormatArg::Kind::Integer && a.ArgKind() != FormatArg::Kind::Int64)
                ThrowInvalidFormat(format);
            const qint64 v = a.AsInt64();
            if (v > MaxFormatFieldWidth)
                ThrowInvalidFormat(format);
            // A negative star argument ends up as -1, the mark for a number that was not given.
            number = static_cast<int>(std::max<qint64>(v, -1));
            ++i;
            return true;
        }
        if (i >= n || !IsAsciiDigit(format[i]))
            return false;
        qint64 v = 0;
        while (i < n && IsAsciiDigit(format[i])) {
            v = v * 10 + (format[i].unicode() - '0');
            // Tested after each digit, so a long run of digits is refused before v can overflow.
            if (v > MaxFormatFieldWidth)
                ThrowInvalidFormat(format);
            ++i;
        }
        number = static_cast<int>(v);
        return true;
    };
    while (i < n) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            ThrowInvalidFormat(format);
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // A number straight after the percent sign is an index or a width, and the colon tells
        // which: "%1:5d" is argument 1 in width 5, "%5d" is the next argument in width 5.
        int number = -1;
        bool haveNumber = readNumber(number);
        if (haveNumber && i < n && format[i] == QLatin1Char(':')) {
            // Moves the running position, so later specifiers go on from there: "%1:s %s" uses
            // arguments 1 and 2, counted from 0.
            argIndex = static_cast<size_t>(std::max(number, 0));
            ++i;
            haveNumber = false;
            number = -1;
        }
        bool leftJustify = false;
        // The minus has to stand before the width; in "%5-d" it would be taken for the type letter
        // and raise.
        if (!haveNumber && i < n && format[i] == QLatin1Char('-')) {
            leftJustify = true;
            ++i;
        }
        int width = -1;
        if (haveNumber)
            width = number;
        else
            readNumber(width);
        int precision = -1;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            if (!readNumber(precision))
                ThrowInvalidFormat(format);
        }
        if (i >= n)
            ThrowInvalidFormat(format);
        const QChar type = format[i].toLower();
        ++i;
        // Fetched after the stars have taken theirs: "%*d" uses two arguments, the width first and
        // then the value.
        const FormatArg& arg = nextArg();
        const FormatArg::Kind kind = arg.ArgKind();
        const bool isInteger = kind == FormatArg::Kind::Integer || kind == FormatArg::Kind::Int64;
        const bool isFloat = kind == FormatArg::Kind::Extended || kind == FormatArg::Kind::Currency;
        const double floatValue = kind == FormatArg::Kind::Currency ? static_cast<double>(arg.AsInt64()) / 10000.0
                                                                  : arg.AsDouble();
        QString piece;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!isInteger)
                ThrowInvalidFormat(format);
            qint64 v = arg.AsInt64();
            QString digits;
            bool negative = false;
            if (type == QLatin1Char('u')) {
                // The argument kind sets the width of the pattern: -1 prints 4294967295 from an
                // Integer and 18446744073709551615 from an Int64.
                const quint64 u = kind == FormatArg::Kind::Integer ? static_cast<quint32>(static_cast<qint32>(v))
                                                                  : static_cast<quint64>(v);
                digits = QString::number(u);
            } else {
                negative = v < 0;
                digits = QString::number(negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v));
            }
            // Precision is the least number of digits, not counting the sign: "%.3d" prints -5 as
            // -005.
            if (precision > digits.size())
                digits = digits.rightJustified(precision, QLatin1Char('0'));
            piece = negative ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'x': {
            if (!isInteger)
                ThrowInvalidFormat(format);
            const quint64 u = kind == FormatArg::Kind::Integer ? static_cast<quint32>(static_cast<qint32>(arg.AsInt64()))
                                                              : static_cast<quint64>(arg.AsInt64());
            piece = UnsignedHex(u, std::max(precision, 0));
            break;
        }
        case 'e':
            if (!isFloat)
                ThrowInvalidFormat(format);
            // Precision counts significant digits here, including the one before the point: "%.3e"
            // prints 1234.5 as 1.23E+003.
            piece = FloatToStrF(floatValue, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, fs);
            break;
        case 'f':
            if (!isFloat)
                ThrowInvalidFormat(format);
            piece = FloatToStrF(floatValue, TFloatFormat::ffFixed, MaxPrecision, precision < 0 ? 2 : precision, fs);
            break;
        case 'g':
            if (!isFloat)
                ThrowInvalidFormat(format);
            piece = FloatToStrF(floatValue, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 3, fs);
            break;
        case 'n':
            if (!isFloat)
                ThrowInvalidFormat(format);
            piece = FloatToStrF(floatValue, TFloatFormat::ffNumber, MaxPrecision, precision < 0 ? 2 : precision, fs);
            break;
        case 'm':
            if (!isFloat)
                ThrowInvalidFormat(format);
            piece = FloatToStrF(floatValue, TFloatFormat::ffCurrency, MaxPrecision,
                                precision < 0 ? fs.CurrencyDecimals : precision, fs);
            break;
        case 's':
            if (kind != FormatArg::Kind::String && kind != FormatArg::Kind::Char)
                ThrowInvalidFormat(format);
            piece = arg.AsString();
            // For text the precision is a maximum: "%.3s" cuts abcdef to abc.
            if (precision >= 0 && precision < piece.size())
                piece.truncate(precision);
            break;
        case 'p':
            if (kind != FormatArg::Kind::Pointer)
                ThrowInvalidFormat(format);
            piece = UnsignedHex(static_cast<quint64>(arg.AsInt64()), 16);
            break;
        default:
            ThrowInvalidFormat(format);
        }
        // The width pads with blanks and does not cut a longer piece.
        if (width > piece.size())
            piece = leftJustify ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

QString Format(const QString& format, const FormatArgs& args)
{
    return Format(format, args, FormatSettings());
}

// ---------------------------------------------------------------------------
// Text to numbers

bool TryStrToInt(const QString& text, int& value)
{
    // Hex wraps at 32 bits here, so "$FFFFFFFF" is -1, while TryStrToInt64 reads it as 4294967295.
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

// The fallback covers numbers out of range as well as malformed text.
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
    TDecimalText dec;
    if (!ScanDecimal(text, settings, dec))
        return false;
    // No stored digits means that the text held zeros alone; the sign is kept, so "-0" gives a
    // negative zero.
    if (dec.Digits.empty()) {
        value = dec.Negative ? -0.0 : 0.0;
        return true;
    }
    // strtod gives the correctly rounded double; the text it sees is ours.
    const std::string buffer = (dec.Negative ? "-" : "") + dec.Digits + "e" + std::to_string(dec.Exponent);
    // The buffer holds no decimal mark, since 1.5 is sent as 15e-1, so the mark of the C locale
    // cannot change the result.
    const double v = std::strtod(buffer.c_str(), nullptr);
    // A number too large for a double fails, while one too small ends up at or near zero and
    // succeeds.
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

bool TryStrToCurr(const QString& text, qint64& scaled)
{
    TDecimalText dec;
    if (!ScanDecimal(text, FormatSettings(), dec))
        return false;
    // Exact decimal scaling to four places; dropped digits round to even, as
    // the floating-point unit does when it stores a Currency.
    const qint64 length = static_cast<qint64>(dec.Digits.size());
    // The shift brings the last digit to the fourth decimal: "1.23456" has six digits and Exponent
    // -5, so shift is -1 and keep is 5, giving 12345 before rounding and 12346, or 1.2346, after
    // it.
    const qint64 shift = dec.Exponent + 4;
    const qint64 keep = length + std::min<qint64>(shift, 0);
    // More than 20 digits cannot fit a 64-bit amount, so they are refused before the loops; this
    // bounds the loops and keeps the product inside 128 bits.
    if (keep + std::max<qint64>(shift, 0) > 20)
        return false;
    unsigned __int128 magnitude = 0;
    for (qint64 k = 0; k < keep; ++k)
        magnitude = magnitude * 10 + static_cast<unsigned>(dec.Digits[static_cast<size_t>(k)] - '0');
    for (qint64 k = 0; k < shift; ++k)
        magnitude *= 10;
    // A negative keep means that the number lies too far below the fourth decimal to round up, and
    // the result stays 0.
    if (keep >= 0 && keep < length) {
        const char first = dec.Digits[static_cast<size_t>(keep)];
        bool restNonZero = false;
        for (qint64 k = keep + 1; k < length && !restNonZero; ++k)
            restNonZero = dec.Digits[static_cast<size_t>(k)] != '0';
        // An exact half goes to the even neighbour: 0.00005 becomes 0 and 0.00015 becomes 0.0002.
        if (first > '5' || (first == '5' && (restNonZero || (magnitude & 1) != 0)))
            ++magnitude;
    }
    // The negative side of a 64-bit integer has one more value than the positive side.
    const unsigned __int128 limit = static_cast<unsigned __int128>(std::numeric_limits<qint64>::max())
        + (dec.Negative ? 1 : 0);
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

// ---------------------------------------------------------------------------
// Dates and times

const int MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                              {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    // Checked before the month is used as an index into the table.
    if (month < 1 || month > 12)
        ThrowConvert(QStringLiteral("Invalid argument to date encode"));
    return MonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, double& value)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const int* table = MonthDays[IsLeapYear(year) ? 1 : 0];
    if (day > table[month - 1])
        return false;
    // Day of the year first, then the days of the full years before it with their leap days,
    // counted from the zero day: 1900-01-01 is 1 + 693595 - 693594 = 2.
    qint64 d = day;
    for (int m = 1; m < month; ++m)
        d += table[m - 1];
    const qint64 y = year - 1;
    d += y * 365 + y / 4 - y / 100 + y / 400 - DateDelta;
    value = static_cast<double>(d);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, double& value)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    // Milliseconds of the day over 86400000: 18:00 is 64800000, so 0.75. The hour is widened
    // first, so the sum is done in 64 bits.
    value = static_cast<double>(qint64(hour) * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
    return true;
}

double EncodeDate(int year, int month, int day)
{
    double v = 0;
    if (!TryEncodeDate(year, month, day, v))
        ThrowConvert(QStringLiteral("Invalid argument to date encode"));
    return v;
}

double EncodeTime(int hour, int min, int sec, int msec)
{
    double v = 0;
    if (!TryEncodeTime(hour, min, sec, msec, v))
        ThrowConvert(QStringLiteral("Invalid argument to time encode"));
    return v;
}

// Gives three zeros for a date out of range instead of raising.
void DecodeDate(double dateTime, int& year, int& month, int& day)
{
    const TDateParts p = DecodeAll(dateTime);
    year = p.Year;
    month = p.Month;
    day = p.Day;
}

void DecodeTime(double dateTime, int& hour, int& min, int& sec, int& msec)
{
    const TDateParts p = DecodeAll(dateTime);
    hour = p.Hour;
    min = p.Minute;
    sec = p.Second;
    msec = p.MSec;
}

// 1 is Sunday and 7 Saturday; 0 means a date out of range.
int DayOfWeek(double dateTime)
{
    return DecodeAll(dateTime).DayOfWeek;
}

double Now()
{
    // One reading of the clock supplies both parts, so they cannot straddle midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

double Date()
{
    const QDate d = QDate::currentDate();
    return EncodeDate(d.year(), d.month(), d.day());
}

double Time()
{
    const QTime t = QTime::currentTime();
    return EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

double IncMonth(double dateTime, int months)
{
    const TDateParts p = DecodeAll(dateTime);
    if (p.Year == 0)
        ThrowConvert(QStringLiteral("Invalid argument to date encode"));
    // Counts months from year 0, so the carry comes out of one division: January 2023 plus 13
    // months is 24276 + 13 = 24289, which gives year 2024 and month 2.
    const qint64 total = qint64(p.Year) * 12 + (p.Month - 1) + months;
    const qint64 year = total / 12;
    const int month = static_cast<int>(total % 12) + 1;
    if (total < 0 || year < 1 || year > 9999)
        ThrowConvert(QStringLiteral("Invalid argument to date encode"));
    // The day is cut to the length of the target month, so 31 January plus one month is the last
    // day of February.
    const int day = std::min(p.Day, DaysInMonth(static_cast<int>(year), month));
    const double date = EncodeDate(static_cast<int>(year), month, day);
    const double time = EncodeTime(p.Hour, p.Minute, p.Second, p.MSec);
    return CombineDateTime(date, time);
}

QString FormatDateTime(const QString& format, double dateTime, const TFormatSettings& settings)
{
    QString out;
    // The date is decoded once and its parts are passed down into nested formats; an empty format
    // means the short date with the long time.
    AppendDateTime(out, format.isEmpty() ? QStringLiteral("c") : format, DecodeAll(dateTime), settings, 0);
    return out;
}

QString FormatDateTime(const QString& format, double dateTime)
{
    return FormatDateTime(format, dateTime, FormatSettings());
}

QString DateToStr(double dateTime)
{
    // Five "d" stand for the short date format of the settings.
    return FormatDateTime(QStringLiteral("ddddd"), dateTime);
}

QString TimeToStr(double dateTime)
{
    // Two "t" stand for the long time format of the settings.
    return FormatDateTime(QStringLiteral("tt"), dateTime);
}

QString DateTimeToStr(double dateTime, const TFormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("c"), dateTime, settings);
}

QString DateTimeToStr(double dateTime)
{
    return DateTimeToStr(dateTime, FormatSettings());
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
    // A fifth digit makes the number fail instead of being split in two. A failure can leave pos
    // moved, so a caller has to give up or restart from a position of its own.
    if (pos == start || (pos < s.size() && IsAsciiDigit(s[pos])))
        return false;
    value = v;
    length = static_cast<int>(pos - start);
    return true;
}

// The blanks stay skipped even when the character is not there; the scanners that follow skip
// blanks themselves.
bool ScanChar(const QString& s, qsizetype& pos, QChar c)
{
    SkipBlanks(s, pos);
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool ScanString(const QString& s, qsizetype& pos, const QString& word)
{
    // An empty am/pm text in the settings would match at every position, so it is refused here.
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

// The first d, m or y in the short date format decides: "yyyy/M/d" reads year first. With none of
// them the order is month, day, year.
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

bool ScanDate(const QString& s, qsizetype& pos, double& date, const TFormatSettings& fs)
{
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!ScanNumber(s, pos, n1, l1) || !ScanChar(s, pos, fs.DateSeparator) || !ScanNumber(s, pos, n2, l2))
        return false;
    const TDateOrder order = GetDateOrder(fs.ShortDateFormat);
    const int currentYear = QDate::currentDate().year();
    int y = 0, m = 0, d = 0, yearLength = 4;
    // A second separator tells a full date from a day and month alone.
    if (ScanChar(s, pos, fs.DateSeparator)) {
        if (!ScanNumber(s, pos, n3, l3))
            return false;
        switch (order) {
        case TDateOrder::MDY: y = n3; yearLength = l3; m = n1; d = n2; break;
        case TDateOrder::DMY: y = n3; yearLength = l3; m = n2; d = n1; break;
        case TDateOrder::YMD: y = n1; yearLength = l1; m = n2; d = n3; break;
        }
        // Judged by the digits typed, not by the value: "24" gets a century, while "0024" stays
        // the year 24.
        if (yearLength <= 2) {
            // A two-digit year lands in the hundred years that start
            // TwoDigitYearCenturyWindow years ago (or in this century).
            const int window = fs.TwoDigitYearCenturyWindow;
            // In 2024 with a window of 50 the base is 1974: 80 becomes 1980, while 30 becomes
            // 1930, lies below the base and moves to 2030. A window of 0 keeps the century of the
            // current year.
            const int base = currentYear - window;
            y += base - base % 100;
            if (window > 0 && y < base)
                y += 100;
        }
    } else {
        // Without a year the current one is taken, and settings that put the year first read the
        // pair as month and day.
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
        // The words of the settings are tried first; AM and PM work whatever the settings hold.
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
            if (ScanChar(s, pos, fs.DecimalSeparator)) {
                if (!ScanNumber(s, pos, msec, length))
                    return false;
            }
        }
    }
    if (ampm < 0)
        scanAmPm(ampm);
    // A bare number is no time, but "3:00" and "3 PM" are.
    if (!hasMinutes && ampm < 0)
        return false;
    if (ampm >= 0) {
        // Hours run from 1 to 12 here, and 12 counts as 0 before the afternoon is added: 12 AM is
        // 0, 12 PM is 12, 3 PM is 15, and 15 PM fails.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        if (ampm == 1)
            hour += 12;
    }
    return TryEncodeTime(hour, min, sec, msec, time);
}

// Takes pos by value, so looking past trailing blanks does not move the caller's position.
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
    // Without a date in front the text is read again from its start as a time, so "12:30" gives a
    // bare day fraction. A date that does not exist takes the same path and fails there.
    if (!ScanDate(text, pos, date, settings))
        return TryStrToTime(text, value, settings);
    double time = 0;
    // A date alone means midnight; whatever follows it has to be a complete time.
    if (!AtEnd(text, pos)) {
        if (!ScanTime(text, pos, time, settings) || !AtEnd(text, pos))
            return false;
    }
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

// Takes a date alone: a text with a time behind it raises.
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

// ---------------------------------------------------------------------------
// Rounding

double RoundTiesToEven(double value)
{
    // Infinities and NaN pass through unchanged; Round refuses them afterwards in CheckedToInt64.
    if (!std::isfinite(value))
        return value;
    // Works with the distance to the floor, so negatives need no case of their own: -2.5 has the
    // floor -3 and the distance 0.5, -3 is odd, and the result is -2.
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5)
        return lower + 1;
    if (diff < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

namespace {

// The range test is written as a negation so that NaN, which fails both comparisons, raises too;
// converting it to an integer is undefined in C++.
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

// Cuts toward zero, so -2.7 gives -2, and raises EInvalidOp when the result does not fit 64 bits.
qint64 Trunc(double value)
{
    return CheckedToInt64(std::trunc(value));
}

double Int(double value)
{
    return std::trunc(value);
}

// Keeps the sign of the value: -2.25 gives -0.25.
double Frac(double value)
{
    return value - std::trunc(value);
}

// Multiplies in 64 bits, so the product of two ints cannot overflow. A zero divisor or a result
// outside int gives -1, which looks the same as a true result of -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * b;
    // Division cuts toward zero and the remainder decides the rounding: 7 times 1 over 2 is 3 with
    // remainder 1, and twice 1 reaches 2, so the result is 4. The direction comes from the
    // operands' signs, because a quotient of 0 has none.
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
