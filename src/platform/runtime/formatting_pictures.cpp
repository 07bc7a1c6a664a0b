/*
 * Turns a double into text by following a picture such as "#,##0.00;(0.00)". FormatFloat first
 * sends non-finite values to SpecialFloatText, and empty pictures or magnitudes from 1e18 up to
 * FloatToStr. Otherwise it splits the picture at its semicolons, picks a section by the sign of
 * the value, and has that section analysed into placeholder counts. RenderSection then rounds the
 * value to those counts and walks the section's text a second time, swapping placeholders for
 * digits. Both walks must agree on quotes, points and exponents, or digits land on the wrong
 * placeholders.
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

// Picture formats: FormatFloat and its sections.
namespace platform {

using namespace formatting_detail;

namespace {

// ---------------------------------------------------------------------------
// Picture formats

struct TPictureSection {
    QString Text;
    int IntPlaceholders = 0;
    // Index of the first "0" among the integer placeholders, -1 if there is none. In "#,##0" it is
    // 3, because the comma isn't counted.
    int FirstIntZero = -1;
    int FracPlaceholders = 0;
    // Index of the last "0" among the fraction placeholders, -1 if there is none. In "0.00#" it is
    // 1, so two decimals are kept even when they are zero.
    int LastFracZero = -1;
    bool HasPoint = false;
    bool Grouping = false;
    bool Scientific = false;
};

// Quotes stay in the pieces because the later passes need them to recognise literal text. A
// semicolon inside quotes doesn't split, and an unclosed quote runs to the end of the picture. The
// result has at least one element, which lets FormatFloat read sections[0] unchecked.
QList<QString> SplitSections(const QString& format)
{
    if (!format.contains(QLatin1Char(';')))
        return {format};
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

// An "E" counts as an exponent only with a sign right after it; any other "E" is literal text. The
// caller must pass a valid index i.
bool IsExponentAt(const QString& s, qsizetype i)
{
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size()
        && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

// Once an exponent is found, the zeros after it no longer count as placeholders: "0.00E+00" gives
// one integer and two fraction placeholders, not four.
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
            if (!sec.HasPoint)
                sec.Grouping = true;
        } else if (IsExponentAt(text, i)) {
            sec.Scientific = true;
        }
    }
    return sec;
}

// Expects a value without sign, since a minus is written only through withSign. It goes in front
// of everything, literals included: "$0" with -5 gives "-$5".
QString RenderSection(const TPictureSection& sec, double value, bool withSign, const TFormatSettings& fs)
{
    QString intDigits;
    QString fracDigits;
    int exponent = 0;
    if (sec.Scientific) {
        const int precision = std::clamp(sec.IntPlaceholders + sec.FracPlaceholders, 1, MaxPrecision);
        const TFloatRec rec = FloatToDecimal(value, precision, NoDecimalLimit);
        const int intCount = sec.IntPlaceholders;
        // The digits are moved so that intCount of them stand before the point, and the exponent
        // makes up the difference. 1234.5 in "0.00E+00" keeps the digits 123 with decimal exponent
        // 4, so 4 - 1 = 3 and the result is "1.23E+03".
        if (!rec.Digits.empty())
            exponent = rec.Exponent - intCount;
        TFloatRec shifted = rec;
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
    // "#,##0" needs 4 - 3 = 1 digit, so zero shows as "0". A section with only "#" needs none, and
    // 0.5 in "#.00" starts at the point: ".50".
    const int minInt = sec.FirstIntZero < 0 ? 0 : sec.IntPlaceholders - sec.FirstIntZero;
    if (intDigits.size() < minInt)
        intDigits = QString(minInt - intDigits.size(), QLatin1Char('0')) + intDigits;
    const int minFrac = sec.LastFracZero + 1;
    while (fracDigits.size() > minFrac && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);

    QString out;
    if (withSign)
        out += QLatin1Char('-');
    const int intLen = static_cast<int>(intDigits.size());
    auto emitIntDigit = [&](int index) {
        out += intDigits[index];
        const int remaining = intLen - index - 1;
        // Counting from the right end puts the separators after the first and fourth digit of
        // 1234567, wherever the commas stand in the picture.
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
            // Digits are aligned to the right of the placeholders. With 42 in "#,##0" the
            // positions run -2, -1, 0, 1, so the first two placeholders print nothing. With
            // 1234567 the first position is 3, and the digits 0 to 2 that have no placeholder are
            // written ahead of it.
            const int position = intLen - (sec.IntPlaceholders - intIndex);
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
            // With no integer placeholder, the point is the only place left for the integer
            // digits: 12.5 in ".00" gives "12.50".
            if (sec.IntPlaceholders == 0) {
                for (int k = 0; k < intLen; ++k)
                    emitIntDigit(k);
            }
            afterPoint = true;
            // No separator is written when trimming left no decimals, so 3 in "0.##" is "3" and
            // not "3.".
            if (!fracDigits.isEmpty())
                out += fs.DecimalSeparator;
            continue;
        }
        if (c == QLatin1Char(','))
            continue;
        if (sec.Scientific && IsExponentAt(text, i)) {
            qsizetype j = i + 2;
            int zeros = 0;
            while (j < text.size() && text[j] == QLatin1Char('0')) {
                ++zeros;
                ++j;
            }
            out += c;
            // A negative exponent shows its sign with either form; "E+" also shows a plus, while
            // "E-" leaves it out. The zeros set a minimum width of at most four, and longer
            // exponents aren't cut.
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (text[i + 1] == QLatin1Char('+'))
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponent)).rightJustified(std::min(zeros, 4), QLatin1Char('0'));
            // The loop adds one, so scanning resumes right after the exponent's zeros.
            i = j - 1;
            inExponent = true;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return SpecialFloatText(value);
    if (format.isEmpty() || std::fabs(value) >= 1e18)
        return FloatToStr(value, fs);
    const QList<QString> sections = SplitSections(format);
    // An empty section counts as absent, so "0.00;;" treats negative values and zero as if only
    // the first section were given. The pointers refer into sections, which must outlive them.
    auto sectionAt = [&](int index) -> const QString* {
        if (index < sections.size() && !sections[index].isEmpty())
            return &sections[index];
        return nullptr;
    };
    const QString* chosen = &sections[0];
    bool withSign = false;
    if (value < 0) {
        // A negative section brings its own marking, so no minus is added: -5 in "0.00;(0.00)"
        // gives "(5.00)".
        if (const QString* neg = sectionAt(1))
            chosen = neg;
        else
            withSign = true;
    } else if (value == 0) {
        if (const QString* zero = sectionAt(2))
            chosen = zero;
    }
    TPictureSection sec = AnalyseSection(*chosen);
    // Scientific sections are left out because they round to significant digits, which a nonzero
    // value doesn't lose by being small.
    if (value != 0 && std::fabs(value) < 1 && !sec.Scientific) {
        // A value that rounds to nothing shows as zero, without a sign.
        if (FloatToDecimal(value, MaxPrecision, sec.FracPlaceholders).Digits.empty()) {
            value = 0;
            withSign = false;
            // The section chosen for the sign no longer applies either: -0.004 in "0.00;(0.00)"
            // becomes "0.00", not "(0.00)".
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

} // namespace platform
