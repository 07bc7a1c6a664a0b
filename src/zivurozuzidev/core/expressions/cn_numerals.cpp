/*
 * Writes amounts and numbers out in words, with Chinese numerals for most routines and English
 * words for the last two. The routines for amounts given as text mostly parse it, format it to a
 * fixed number of columns with two decimals and walk through the characters, so that a column's
 * position decides its unit or spacing. The currency routine instead takes an integer with four
 * implied decimals and builds its text from the right in groups of four digits. Unusable text
 * raises a conversion error, while the routines that take a double return an empty string for
 * values they can't write.
 */
#include "zivurozuzidev/core/expressions/cn_numerals.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"

#include <cmath>

namespace zivurozuzidev {

namespace {

const char16_t CapitalDigits[] = u"零壹贰叁肆伍陆柒捌玖";
const char16_t DateDigits[] = u"○一二三四五六七八九";

QString Capital(QChar digit)
{
    // There is no range check: the caller must have made sure that the character is one of 0 to 9,
    // or the index leaves the table.
    return QChar(CapitalDigits[digit.unicode() - u'0']);
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The process's settings with a full stop as the decimal point, for the
// texts these routines take apart themselves.
platform::TFormatSettings PointSettings()
{
    // This is a copy, so changing the separator doesn't touch the settings of the process.
    platform::TFormatSettings settings = platform::FormatSettings();
    settings.DecimalSeparator = QLatin1Char('.');
    return settings;
}

[[noreturn]] void TooLarge(const QString& text)
{
    throw platform::EConvertError(QStringLiteral("金额 %1 超出了可写出的位数").arg(text));
}

// The text as a number, with either decimal separator.
double NumberOf(const QString& text)
{
    double value = 0;
    if (!platform::TryStrToFloat(text.trimmed(), value))
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

// As NumberOf, for the routines that write every digit with its unit.
// The amount in text without its sign, which starts result as "负"; -0
// reads as 0.
double Magnitude(const QString& text, QString& result)
{
    const double value = NumberOf(text) + 0.0;
    if (!std::isfinite(value))
        TooLarge(text);
    result = value < 0 ? QStringLiteral("负") : QString();
    return std::fabs(value);
}

// x with two decimals, right-aligned in width characters.
QString Fixed2(double x, int width)
{
    // The width is a minimum: 1234.5 in 12 columns gives five blanks and "1234.50", but a larger
    // amount makes the text longer than width. FitsLayout recognises that by the size.
    return platform::Format(QStringLiteral("%*.2f"), {width, x}, PointSettings());
}

// Whether s is the layout of a non-negative amount of integerDigits places:
// blanks, digits, the point and two decimals (large numbers come out in
// exponent notation instead).
bool FitsLayout(const QString& s, int integerDigits)
{
    // The size is tested first, so that the access to the point's position stays inside the
    // string.
    if (s.size() != integerDigits + 3 || s.at(integerDigits) != u'.')
        return false;
    for (int i = 0; i < s.size(); ++i)
        if (i != integerDigits && !IsDigit(s.at(i)) && !(s.at(i) == u' ' && i < integerDigits))
            return false;
    return true;
}

} // namespace

// The amount is counted in ten-thousandths, so 12345600 stands for 1234.56.
QString RMCurrToBigNum(qint64 currency)
{
    static const char16_t places[] = u"拾佰仟";
    static const char16_t groups[] = u"万亿兆";
    const bool negative = currency < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose positive value
    // doesn't fit the signed type.
    const quint64 magnitude = negative ? quint64(0) - quint64(currency) : quint64(currency);
    // The shortest text of the amount: its whole part and the decimals
    // without trailing zeros.
    const QString whole = QString::number(magnitude / 10000);
    // The padding keeps the places apart: a remainder of 500 becomes "0500" and then "05", five
    // hundredths, not five tenths.
    QString decimals = QString::number(magnitude % 10000).rightJustified(4, u'0');
    while (decimals.endsWith(u'0'))
        decimals.chop(1);

    QString result;
    // Starts as true so that zeros at the end of the number stay silent. Going from the right,
    // 1050 passes its last 0 without a word, but the 0 between 5 and 1 follows a non-zero digit
    // and gives 壹仟零伍拾.
    bool previousZero = true;
    const bool onesZero = whole.back() == u'0';
    const int digits = int(whole.size());
    // Four groups are enough: the largest magnitude divided by 10000 has 15 digits.
    for (int group = 0; group < 4 && group * 4 < digits; ++group) {
        QString words;
        for (int k = 0; k < 4 && group * 4 + k < digits; ++k) {
            const QChar d = whole.at(digits - 1 - (group * 4 + k));
            if (d == u'0') {
                if (!previousZero && k != 0)
                    words.prepend(u'零');
                previousZero = true;
            } else {
                if (k > 0)
                    words.prepend(QChar(places[k - 1]));
                words.prepend(Capital(d));
                previousZero = false;
            }
        }
        if (words.isEmpty()) {
            // A group of nothing but zeros leaves one 零 and no group name, so 100001000 reads
            // 壹亿零壹仟. The test on the start of result avoids a second 零 when the lower group
            // already begins with one.
            if (!result.isEmpty() && !result.startsWith(u'零'))
                result.prepend(u'零');
        } else {
            result = words + (group > 0 ? QString(QChar(groups[group - 1])) : QString()) + result;
        }
    }
    if (!result.isEmpty())
        result += u'元';
    if (!decimals.isEmpty()) {
        // A whole part ending in 0 puts its 零 here, and the loop then leaves out the zeros among
        // the decimals. So 10.05 gives 壹拾元零伍分 and 11.05, which takes its 零 from the tenths digit,
        // 壹拾壹元零伍分, each with a single 零.
        if (onesZero)
            result += u'零';
        static const char16_t units[] = u"角分厘";
        for (int i = 0; i < decimals.size(); ++i) {
            const QChar d = decimals.at(i);
            if (!(d == u'0' && onesZero))
                result += Capital(d);
            if (i == 0 && d != u'0')
                result += u'角';
            else if (i == 1 || i == 2)
                result += QChar(units[i]);
        }
    }
    if (result.isEmpty())
        result = QStringLiteral("零");
    if (negative)
        result.prepend(u'负');
    // The hundredths digit of the amount, rounded.
    if ((magnitude + 50) / 100 % 10 == 0)
        result += u'整';
    return result;
}

QString RMCNumber(const QString& text)
{
    QString result;
    const double x = Magnitude(text, result);
    QString s = Fixed2(x, 12);
    // Nine integer digits unless the amount needs more: then twelve, each
    // with its unit; beyond that the amount has no written form here.
    int integerDigits = 9;
    // The text for 1234567890.12 has 13 characters instead of 12, so it is formatted again for
    // twelve places.
    if (!FitsLayout(s, integerDigits)) {
        integerDigits = 12;
        s = Fixed2(x, 15);
        if (!FitsLayout(s, integerDigits))
            TooLarge(text);
    }
    static const char16_t units12[] = u"千百十亿千百十万千百十一";
    // Skips the first three units for the nine-place layout, so that units[p] belongs to column p
    // in both layouts.
    const char16_t* units = units12 + (12 - integerDigits);
    const int tenThousands = integerDigits - 5; // index of the 万 position
    const int hundredMillions = integerDigits - 9; // of the 亿 position
    int zeros = 0;
    for (int p = 0; p <= integerDigits; ++p) {
        const QChar c = s.at(p);
        if (c == u' ')
            continue;
        if (c == u'.') {
            // Removes the 一 that stands in the unit table for the ones place, or the 零 left by a
            // zero there. 1234 loses the 一 after 肆, and 1200 loses the 零 after 贰百.
            result.chop(1);
            continue;
        }
        if (c != u'0') {
            zeros = 0;
            result += Capital(c);
            result += QChar(units[p]);
            continue;
        }
        const QString word = zeros == 0 ? QStringLiteral("零") : QString();
        // A zero at a group's own position still names the group, unless
        // the whole group is empty (100000000 is 壹亿, not 壹亿万).
        const auto groupUnit = [&](int position, QChar unit) {
            bool empty = true;
            for (int q = std::max(0, position - 3); q <= position; ++q)
                empty = empty && (s.at(q) == u' ' || s.at(q) == u'0');
            if (empty)
                return;
            // The group name belongs before the 零 of a run that crosses the group's end. For
            // 10000000 the text 壹千零 becomes 壹千万零, and the point later takes off the last 零.
            if (result.endsWith(u'零')) {
                result.chop(1);
                result += unit;
                result += u'零';
            } else {
                result += unit;
            }
        };
        if (p == tenThousands)
            groupUnit(p, u'万');
        else if (p == hundredMillions)
            groupUnit(p, u'亿');
        result += word;
        ++zeros;
    }
    const QChar j = s.at(integerDigits + 1);
    const QChar f = s.at(integerDigits + 2);
    // The tenths are named only when a digit follows or they aren't zero: .05 gives 点零伍, .50 gives
    // 点伍 and .00 gives nothing.
    if (j == u'0' && f != u'0') {
        result += QStringLiteral("点零");
        result += Capital(f);
    } else if (j != u'0') {
        result += u'点';
        result += Capital(j);
        if (f != u'0')
            result += Capital(f);
    }
    return result;
}

QString RMCNumberA(const QString& text)
{
    QString result;
    const double x = Magnitude(text, result);
    const QString s = Fixed2(x, 12);
    // Has no wider layout to turn to as RMCNumber does, so an amount that needs a tenth integer
    // digit raises the error.
    if (!FitsLayout(s, 9))
        TooLarge(text);
    const QString unit = QStringLiteral("   ");
    int zeros = 0;
    for (int p = 1; p <= 10; ++p) {
        const QChar c = s.at(p - 1);
        if (c == u' ') {
            if (p >= 4 && p <= 7)
                result += s.at(p) == u' ' ? QStringLiteral("￥") : QStringLiteral(" ");
        } else if (c == u'.') {
            // The unit blanks of a last non-zero digit give way to the point.
            if (zeros == 0) {
                result.chop(2);
                // Marks that the blanks were shortened, so that the tenths below put two back. A
                // real count can't reach 15, as there are only nine integer places.
                zeros = 15;
            }
            result += u' ';
        } else if (c == u'0') {
            if (p == 5)
                result += unit;
            // Only the first zero of a run is written; the others leave blanks, which keep their
            // columns.
            result += zeros == 0 ? QStringLiteral(" 零 ") : QStringLiteral("  ");
            result += u' ';
            ++zeros;
        } else {
            zeros = 0;
            result += Capital(c) + unit;
        }
    }
    const QChar j = s.at(10);
    const QChar f = s.at(11);
    if (j == u'0' && f != u'0') {
        result += QStringLiteral("  零") + Capital(f) + unit;
    } else if (j != u'0') {
        if (zeros == 15)
            result += QStringLiteral("  ");
        result += Capital(j) + unit;
        if (f != u'0')
            result += QStringLiteral("  ") + Capital(f) + unit;
    }
    return result;
}

namespace {

QString CNumberInBoxes(const QString& text, int width, const QString& sign)
{
    // Fixed2 pads to at least width and left cuts to it, so the loop can read each column by
    // index.
    const QString s = Fixed2(NumberOf(text), width).left(width);
    QString result;
    for (int p = 0; p < width; ++p) {
        const QChar c = s.at(p);
        if (c == u'.')
            continue;
        const bool nextBlank = p + 1 < width && s.at(p + 1) == u' ';
        // The sign goes into the last blank before the number. In 8 columns 12.5 is "   12.50":
        // two empty boxes, the sign, then 壹, 贰, 伍 and 零. A number that fills its columns has no
        // blank and so gets no sign.
        if (c == u' ' && !nextBlank) {
            result += sign;
            continue;
        }
        result += QStringLiteral("    ");
        if (IsDigit(c))
            result += Capital(c);
        else if (c == u'-')
            result += u'负';
    }
    return result;
}

} // namespace

QString RMCNumberB(const QString& text)
{
    // The width includes the point and two decimals, so 8 columns hold five integer places, one
    // fewer for a negative amount.
    return CNumberInBoxes(text, 8, QStringLiteral("￥ "));
}

QString RMCNumberC(const QString& text)
{
    return CNumberInBoxes(text, 9, QStringLiteral("￥   "));
}

QString RMCNumberD(const QString& text)
{
    return CNumberInBoxes(text, 10, QStringLiteral("￥   "));
}

QString RMSmallToBig(const QString& text)
{
    const QString digits = text.trimmed();
    QString result;
    // Reads digit by digit without units, so "105" gives 壹零伍 and leading zeros stay. Empty text
    // gives an empty result, while a sign or a point raises the error.
    for (QChar c : digits) {
        if (!IsDigit(c))
            throw platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(c));
        result += Capital(c);
    }
    return result;
}

QString RMSingNumToBig(int place, double value)
{
    if (place <= 0)
        return {};
    const QString s = platform::FloatToStr(value, PointSettings());
    if (s.contains(u'E'))
        return {};
    // A whole number's point lies after its last digit.
    qsizetype point = s.indexOf(u'.');
    if (point < 0)
        point = s.size();
    // Places count leftwards from the point, with 1 for the ones. In 123.4 the point is at 3, so
    // place 2 reads index 1 and gives 贰. A place beyond the number, or one that falls on the minus
    // sign, gives an empty string.
    const qsizetype at = point - place;
    if (at < 0 || !IsDigit(s.at(at)))
        return {};
    return Capital(s.at(at));
}

QString RMNumToChineseDigits(qint64 value)
{
    QString result;
    // A year such as 2024 becomes 二○二四. The minus sign isn't a digit and passes through unchanged.
    for (QChar c : QString::number(value))
        result += IsDigit(c) ? QChar(DateDigits[c.unicode() - u'0']) : c;
    return result;
}

QString RMNumberWords(quint64 n)
{
    static const char* const ones[] = {"",        "one",     "two",       "three",    "four",
                                       "five",    "six",     "seven",     "eight",    "nine",
                                       "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                       "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"",      "",      "twenty",  "thirty", "forty",
                                       "fifty", "sixty", "seventy", "eighty", "ninety"};
    // Zero gives an empty string, which RMNumToLetters relies on to recognise an amount below one.
    if (n < 20)
        return QLatin1String(ones[n]);
    if (n < 100) {
        QString words = QLatin1String(tens[n / 10]);
        if (n % 10 != 0)
            words += u'-' + QLatin1String(ones[n % 10]);
        return words;
    }
    if (n < 1000)
        return QLatin1String(ones[n / 100]) + QStringLiteral(" hundred ") + RMNumberWords(n % 100);
    // Splits off the upper part and calls itself on both halves, which are smaller each time. 1234
    // gives "one thousand and two hundred thirty-four".
    if (n < 1000000)
        return RMNumberWords(n / 1000) + QStringLiteral(" thousand and ") + RMNumberWords(n % 1000);
    if (n < 1000000000)
        return RMNumberWords(n / 1000000) + QStringLiteral(" million and ") + RMNumberWords(n % 1000000);
    return RMNumberWords(n / 1000000000) + QStringLiteral(" billion and ") + RMNumberWords(n % 1000000000);
}

QString RMNumToLetters(double value)
{
    // Written as a negated comparison so that a NaN is turned away together with negative values.
    // The upper limit also keeps the conversion to quint64 in range.
    if (!(value >= 0) || value > 4294967295.99)
        return {};
    const double whole = std::floor(value);
    QString result = RMNumberWords(quint64(whole));
    const double fraction = value - whole;
    if (fraction != 0) {
        // Rounded because the difference is rarely exact in binary. 12.34 gives "twelve and Cents
        // thirty-four", while 0.34 has no words for its whole part and gives "34/100".
        const qint64 cents = platform::Round(fraction * 100);
        if (!result.isEmpty())
            result += QStringLiteral(" and Cents ") + RMNumberWords(quint64(cents));
        else
            result = QString::number(cents) + QStringLiteral("/100");
    }
    return result;
}

} // namespace zivurozuzidev
