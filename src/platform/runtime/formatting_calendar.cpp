/*
 * Converts between day numbers and calendar fields, and writes a day number as text under a format
 * pattern. Decoding goes through DecodeAll, which splits the number into days and milliseconds and
 * yields all zeros when it is out of range; the formatter and IncMonth rely on that zero as a
 * mark. Formatting walks the pattern in AppendDateTime, which hands each run of letters to a
 * DateTimeWriter; fields that stand for a whole settings pattern call back into AppendDateTime one
 * level deeper. Encoding comes in pairs, a Try function that returns false and a wrapper that
 * raises.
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

// The calendar: date-time numbers, encoding and decoding, FormatDateTime.
namespace platform {

using namespace formatting_detail;

namespace {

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
    // Rounding the whole number to milliseconds first lets a time just short of midnight carry
    // into the next day. 1.25 becomes 108,000,000 ms, which is day 1 and 21,600,000 ms, or 06:00.
    if (dt >= 0) {
        const qint64 total = std::llround(dt * MSecsPerDay);
        days = total / MSecsPerDay;
        msOfDay = total % MSecsPerDay;
        return;
    }
    // Truncation goes toward zero, so -1.25 is day -1 with 0.25 of a day, 06:00 on 1899-12-29.
    days = static_cast<qint64>(std::trunc(dt));
    msOfDay = std::llround(-(dt - static_cast<double>(days)) * MSecsPerDay);
    // Rounding can reach a full day, which then belongs to the following date at midnight.
    if (msOfDay >= MSecsPerDay) {
        days += 1;
        msOfDay -= MSecsPerDay;
    }
}

// Peels off cycles of 400, 100, 4 and 1 years, then walks the month table. It expects a day in the
// range DecodeAll has checked; a negative count would break the divisions.
void DecodeDays(qint64 days, int& year, int& month, int& day)
{
    // Days since 0001-01-01 (which is day 0 here).
    qint64 t = days + DateDelta - 1;
    // The cycle lengths are 1461, 36524 and 146097 days: a century lacks one leap day, and four
    // centuries get one back.
    constexpr qint64 D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    qint64 y = 1;
    y += (t / D400) * 400;
    t %= D400;
    qint64 i = t / D100;
    qint64 d = t % D100;
    // The last day of a 400-year cycle divides into a fifth century that does not exist. For
    // 0400-12-31 t is 146096, so i is 4 and d is 0; this turns them into 3 and 36524.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    y += (d / D4) * 4;
    d %= D4;
    i = d / D1;
    d %= D1;
    // The same correction for the last day of a leap year: a remainder of 1460 gives i = 4, d = 0
    // and becomes 3 and 365, which is December 31.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    year = static_cast<int>(y);
    const int* table = MonthDays[IsLeapYear(year) ? 1 : 0];
    int m = 1;
    // Ends by December at the latest, because d is below the length of the year.
    while (d >= table[m - 1]) {
        d -= table[m - 1];
        ++m;
    }
    month = m;
    day = static_cast<int>(d) + 1;
}

// Year, Month, Day and DayOfWeek are 1 or more for a real date, so 0 there marks a number that
// could not be decoded.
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
    // Adding DateDelta makes the count positive, so the remainder is too. Day 0, 1899-12-30, gives
    // 6 + 1 = 7, a Saturday.
    parts.DayOfWeek = static_cast<int>((days + DateDelta) % 7) + 1;
    parts.Hour = static_cast<int>(ms / 3600000);
    parts.Minute = static_cast<int>(ms / 60000 % 60);
    parts.Second = static_cast<int>(ms / 1000 % 60);
    parts.MSec = static_cast<int>(ms % 1000);
    return parts;
}

QString Pad(int value, int width)
{
    // Pads but never cuts: year 800 at width 4 is "0800", and a value wider than width is written
    // whole.
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

bool StartsWithCI(const QString& text, qsizetype pos, QLatin1String what)
{
    // mid() past the end gives a shorter text that cannot match, so no bounds check is needed.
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
        // Quoted text is skipped so that an "am/pm" inside it does not switch the clock. An
        // unclosed quote runs to the end of the format.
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

bool IsDateTimeLetter(QChar lower)
{
    switch (lower.unicode()) {
    case 'y':
    case 'm':
    case 'd':
    case 'h':
    case 'n':
    case 's':
    case 'z':
    case 't':
    case 'c': return true;
    default: return false;
    }
}

// How many of letter (lower case) stand in a row at pos. No letter means
// anything past seven in a row; stopping there keeps long runs linear.
int RunLength(const QString& format, qsizetype pos, QChar letter)
{
    qsizetype j = pos;
    while (j < format.size() && j - pos < 7 && format[j].toLower() == letter)
        ++j;
    return static_cast<int>(j - pos);
}

// Declared ahead because the writer and this function call each other.
void AppendDateTime(QString& out, const QString& format, const TDateParts& p, const TFormatSettings& fs, int depth);

// Writes the fields of one date-time format for one date.
class DateTimeWriter {
public:
    DateTimeWriter(QString& out, const TDateParts& p, const TFormatSettings& fs, int depth)
        : out_(out), p_(p), fs_(fs), depth_(depth)
    {
    }

    // Quoted text at pos, written without its quotes; returns the position
    // after the closing quote.
    qsizetype Quoted(const QString& format, qsizetype pos) const
    {
        const QChar quote = format[pos];
        // The search is for the same kind of quote, so "'" may stand inside double quotes and the
        // other way round.
        qsizetype end = format.indexOf(quote, pos + 1);
        if (end < 0)
            end = format.size();
        out_ += format.mid(pos + 1, end - pos - 1);
        return end + 1;
    }

    // An am/pm specifier at pos ("am/pm", "a/p", "ampm"); returns the letters
    // it took, or 0 when the "a" is plain text.
    qsizetype AmPm(const QString& format, qsizetype pos) const
    {
        // The first two forms copy the letters of the format itself, so "AM/PM" writes "PM" and
        // "am/pm" writes "pm". "ampm" writes the settings' strings instead.
        const bool pm = p_.Hour >= 12;
        if (StartsWithCI(format, pos, QLatin1String("am/pm"))) {
            out_ += pm ? format.mid(pos + 3, 2) : format.mid(pos, 2);
            return 5;
        }
        if (StartsWithCI(format, pos, QLatin1String("a/p"))) {
            out_ += pm ? format[pos + 2] : format[pos];
            return 3;
        }
        if (StartsWithCI(format, pos, QLatin1String("ampm"))) {
            out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
            return 4;
        }
        return 0;
    }

    // A run of count of letter: writes the field and returns how many of the
    // letters it took (a longer run than the field has continues as the next
    // field). afterHour makes "m" minutes; twelveHour is the am/pm clock.
    int Field(char16_t letter, int count, bool afterHour, bool twelveHour) const
    {
        switch (letter) {
        // One or two letters give the last two digits of the year, three or more give four digits.
        case 'y': out_ += count <= 2 ? Pad(p_.Year % 100, 2) : Pad(p_.Year, 4); return count;
        case 'm':
            // Only "m" and "mm" mean minutes; the rest stays a month.
            if (afterHour)
                return Number(p_.Minute, count, 2);
            return Month(count);
        case 'd': return Day(count);
        // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
        case 'h': return Number(twelveHour ? (p_.Hour % 12 == 0 ? 12 : p_.Hour % 12) : p_.Hour, count, 2);
        case 'n': return Number(p_.Minute, count, 2);
        case 's': return Number(p_.Second, count, 2);
        case 'z': out_ += count < 3 ? QString::number(p_.MSec) : Pad(p_.MSec, 3); return std::min(count, 3);
        case 't': Nested(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat); return std::min(count, 2);
        case 'c':
            Nested(fs_.ShortDateFormat);
            // Midnight exactly writes the date alone.
            if (p_.Hour != 0 || p_.Minute != 0 || p_.Second != 0 || p_.MSec != 0) {
                out_ += QLatin1Char(' ');
                Nested(fs_.LongTimeFormat);
            }
            return 1;
        default: return count;
        }
    }

private:
    // One letter: the number as it is; two or more: padded to width.
    int Number(int value, int count, int width) const
    {
        out_ += count == 1 ? QString::number(value) : Pad(value, width);
        // Takes at most width letters; "nnn" writes a padded minute and leaves one "n" to start a
        // new field.
        return std::min(count, width);
    }

    int Month(int count) const
    {
        if (count <= 2)
            return Number(p_.Month, count, 2);
        // An undecoded date has month 0, which would index before the first name; it writes
        // nothing but still consumes its letters.
        if (p_.Month >= 1)
            out_ += count == 3 ? fs_.ShortMonthNames[p_.Month - 1] : fs_.LongMonthNames[p_.Month - 1];
        return std::min(count, 4);
    }

    int Day(int count) const
    {
        // One or two letters give the number, three the short name, four the long name, five the
        // short date pattern and six or more the long one.
        switch (count) {
        case 1:
        case 2: return Number(p_.Day, count, 2);
        case 3:
            if (p_.DayOfWeek >= 1)
                out_ += fs_.ShortDayNames[p_.DayOfWeek - 1];
            return 3;
        case 4:
            if (p_.DayOfWeek >= 1)
                out_ += fs_.LongDayNames[p_.DayOfWeek - 1];
            return 4;
        case 5: Nested(fs_.ShortDateFormat); return 5;
        default: Nested(fs_.LongDateFormat); return 6;
        }
    }

    // The settings' own formats may name each other; the depth stops a loop.
    void Nested(const QString& format) const { AppendDateTime(out_, format, p_, fs_, depth_ + 1); }

    // Text is appended through this reference, which is why const methods can write. The
    // references make the writer valid only while the caller's objects live.
    QString& out_;
    const TDateParts& p_;
    const TFormatSettings& fs_;
    int depth_;
};

void AppendDateTime(QString& out, const QString& format, const TDateParts& p, const TFormatSettings& fs, int depth)
{
    // Settings formats may name each other; two levels are all that make sense.
    if (depth > 2)
        return;
    const DateTimeWriter writer(out, p, fs, depth);
    const qsizetype lastAmPm = LastAmPm(format);
    // Remembers the last field letter so that "m" after "h" means minutes. Separators, quoted text
    // and plain characters leave it alone, so the colon in "h:mm" does not break the link.
    QChar lastLetter;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        const QChar lower = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = writer.Quoted(format, i);
        } else if (c == QLatin1Char('/')) {
            // The slash stands for the settings' separator; a literal one has to be quoted.
            out += fs.DateSeparator;
            ++i;
        } else if (c == QLatin1Char(':')) {
            out += fs.TimeSeparator;
            ++i;
        } else if (lower == QLatin1Char('a')) {
            const qsizetype taken = writer.AmPm(format, i);
            if (taken == 0) {
                out += c;
                ++i;
            } else {
                i += taken;
                // Replaces an earlier "h", so an "m" after the am/pm mark is a month again.
                lastLetter = QLatin1Char('a');
            }
        } else if (IsDateTimeLetter(lower)) {
            const int count = RunLength(format, i, lower);
            // The clock has 12 hours when an am/pm mark stands anywhere behind this run. Field may
            // take fewer letters than count, and the rest is read as the next field.
            i += writer.Field(lower.unicode(), count, lastLetter == QLatin1Char('h'), lastAmPm >= i + count);
            lastLetter = lower;
        } else {
            out += c;
            ++i;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Dates and times

const int MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                              {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

bool IsLeapYear(int year)
{
    // 1900 is not a leap year, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    // The check guards the table lookup below, which relies on ThrowConvert not returning.
    if (month < 1 || month > 12)
        ThrowConvert(QStringLiteral("Invalid argument to date encode"));
    return MonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

// Leaves value untouched when it returns false.
bool TryEncodeDate(int year, int month, int day, double& value)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const int* table = MonthDays[IsLeapYear(year) ? 1 : 0];
    if (day > table[month - 1])
        return false;
    qint64 d = day;
    for (int m = 1; m < month; ++m)
        d += table[m - 1];
    const qint64 y = year - 1;
    // Counts the days of the full years before this one, with their leap days, then moves the
    // origin to 1899-12-30. For 1900-01-01 that is 1 + 693595 - 693594 = 2.
    d += y * 365 + y / 4 - y / 100 + y / 400 - DateDelta;
    value = static_cast<double>(d);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, double& value)
{
    // 24:00 and a second of 60 are refused, so the result stays below 1.
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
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

// Does not raise on a number out of range; all three come back as 0.
void DecodeDate(double dateTime, int& year, int& month, int& day)
{
    const TDateParts p = DecodeAll(dateTime);
    year = p.Year;
    month = p.Month;
    day = p.Day;
}

// A number out of range gives zeros here as well, which looks the same as midnight.
void DecodeTime(double dateTime, int& hour, int& min, int& sec, int& msec)
{
    const TDateParts p = DecodeAll(dateTime);
    hour = p.Hour;
    min = p.Minute;
    sec = p.Second;
    msec = p.MSec;
}

int DayOfWeek(double dateTime)
{
    // Returns 0 for a number out of range.
    return DecodeAll(dateTime).DayOfWeek;
}

double Now()
{
    // Read once, so date and time belong to the same moment even when midnight passes in between.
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
    // Months are counted from year 0 in 64 bits, so a large step cannot overflow. January 2024
    // plus 1 is 24289, which divides into 2024 with remainder 1, February.
    const qint64 total = qint64(p.Year) * 12 + (p.Month - 1) + months;
    const qint64 year = total / 12;
    const int month = static_cast<int>(total % 12) + 1;
    // Tested before month is used, since a negative total would give a remainder below the valid
    // months.
    if (total < 0 || year < 1 || year > 9999)
        ThrowConvert(QStringLiteral("Invalid argument to date encode"));
    // The day is cut to the length of the new month: 2024-01-31 plus one month is 2024-02-29.
    const int day = std::min(p.Day, DaysInMonth(static_cast<int>(year), month));
    const double date = EncodeDate(static_cast<int>(year), month, day);
    const double time = EncodeTime(p.Hour, p.Minute, p.Second, p.MSec);
    // A plain sum would be wrong before day 0: day -1 at 06:00 is -1.25, while -1 + 0.25 reads as
    // day 0 at 18:00.
    return CombineDateTime(date, time);
}

QString FormatDateTime(const QString& format, double dateTime, const TFormatSettings& settings)
{
    QString out;
    // An empty format acts as "c". A number out of range does not raise: numeric fields show
    // zeros, and month and day names are left out.
    AppendDateTime(out, format.isEmpty() ? QStringLiteral("c") : format, DecodeAll(dateTime), settings, 0);
    return out;
}

QString FormatDateTime(const QString& format, double dateTime)
{
    return FormatDateTime(format, dateTime, FormatSettings());
}

QString DateToStr(double dateTime)
{
    // Five letters select ShortDateFormat, so the default settings give "2024/3/5".
    return FormatDateTime(QStringLiteral("ddddd"), dateTime);
}

QString TimeToStr(double dateTime)
{
    // Two letters select LongTimeFormat, which by default includes the seconds.
    return FormatDateTime(QStringLiteral("tt"), dateTime);
}

QString DateTimeToStr(double dateTime, const TFormatSettings& settings)
{
    // Because of "c", a value at exact midnight comes out without a time.
    return FormatDateTime(QStringLiteral("c"), dateTime, settings);
}

QString DateTimeToStr(double dateTime)
{
    return DateTimeToStr(dateTime, FormatSettings());
}

} // namespace platform
