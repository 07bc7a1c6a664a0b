/*
 * Pins the exact texts and numbers that the formatting functions give for floats, dates, integers,
 * currency and rounding, in both directions. Most tests walk a local table of inputs and expected
 * results, with SCOPED_TRACE naming the row, so a new case is usually one more row. Calls without
 * a settings argument rely on process settings with Chinese names, slash dates and a yuan sign;
 * the final test pins a sample of these. Tests that need other names or separators change a local
 * copy and pass it in, which keeps the tests independent. Two tests compare quick digit code with
 * a slower search over random doubles from fixed seeds, so a failure repeats on the next run.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/formatting_detail.h"

#include <QDate>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
// Also marks rejected input in the parser tables below. It compares unequal even to itself, so
// those loops ask std::isnan instead of comparing.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Settings with English names and a comma decimal, to show that every function
// reads the record it is given rather than anything fixed.
TFormatSettings EnglishSettings()
{
    // Month names and the AM/PM texts are replaced; day names, date formats and separators stay as
    // Defaults() gives them, which is why -1234.5 keeps its point under these settings.
    TFormatSettings fs = TFormatSettings::Defaults();
    const char* const shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* const longMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    for (size_t i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = QString::fromLatin1(shortMonths[i]);
        fs.LongMonthNames[i] = QString::fromLatin1(longMonths[i]);
    }
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    return fs;
}

// Adds a whole day number and a fraction of a day. This holds from day zero onwards only: before
// it the fraction counts away from zero, so 1899/12/29 6:00 is -1.25, while the sum here would
// give -1 + 0.25 = -0.75. Callers keep to later dates.
double DateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

// Passes only if f throws EConvertError with exactly this message. An exception of another type is
// not caught here and leaves the helper. A missing exception is recorded as a non-fatal failure,
// so a calling loop goes on to its next row.
template <typename F>
void ExpectConvertError(F&& f, const QString& message)
{
    try {
        f();
        ADD_FAILURE() << "no exception, expected: " << message.toStdString();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

} // namespace

TEST(Formatting, FloatToStrWritesFifteenDigitsAndThePlatformExponentForm)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1234.5, "1234.5"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.0001, "0.0001"},
        {0.00120, "0.0012"},
        {94.48825, "94.48825"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {999999999999999.9, "1E15"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        // Seventeen digits to read back, rounded to fifteen.
        {7.1 * 3, "21.3"},
        {0.1 + 0.7, "0.8"},
        {4503599627370495.5, "4.5035996273705E15"},
        {99999999999999.95, "100000000000000"},
        {0.00012345678901234567, "0.000123456789012346"},
        // Powers of two and subnormals.
        {0x1p-20, "9.5367431640625E-7"},
        {0x1p60, "1.15292150460685E18"},
        {1.1125369292536007e-308, "1.1125369292536E-308"},
        {1e23, "1E23"},
        {NaN, "NAN"},
        {Inf, "INF"},
        {-Inf, "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.expected));
        // FloatToText writes into the caller's buffer and returns the length. The view is built
        // from that length, so the check does not depend on a terminator.
        char16_t text[FloatTextSize];
        const int length = FloatToText(text, c.value, FormatSettings());
        EXPECT_EQ(QStringView(text, length), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(FloatToStr(-1234.5, EnglishSettings()), QStringLiteral("-1234.5"));
    TFormatSettings comma = TFormatSettings::Defaults();
    comma.DecimalSeparator = QLatin1Char(',');
    // The separator has to come from the record in each layout: exponent form here, then leading
    // zeros, then digits on both sides of the point.
    EXPECT_EQ(FloatToStr(1.25e-9, comma), QStringLiteral("1,25E-9"));
    char16_t text[FloatTextSize];
    // FloatToText runs as an argument of the view, so the buffer is filled before the view is
    // compared. That makes it fine to reuse one buffer on the lines that follow.
    EXPECT_EQ(QStringView(text, FloatToText(text, -1.25e-9, comma)), QStringLiteral("-1,25E-9"));
    EXPECT_EQ(QStringView(text, FloatToText(text, -0.025, comma)), QStringLiteral("-0,025"));
    EXPECT_EQ(QStringView(text, FloatToText(text, 718.1107, comma)), QStringLiteral("718,1107"));
}

// The digits every float text starts from come mostly from the shortest
// form; they must be those of the search that formats 15, 16 and 17 digits
// and reads each back, for every kind of double.
TEST(Formatting, RoundTripDigitsMatchTheSearch)
{
    // Smallest normal and subnormal, largest, powers of two, a famous one.
    std::vector<double> values = {0x1p-1022, 0x1p-1022 * 1.5, 0x1p-1074, 0x1p-1074 * 7, 0x1p1023, 1e23, 0.1, 1.0 / 3};
    values.push_back(std::numeric_limits<double>::max());
    std::mt19937_64 random(11);
    for (int i = 0; i < 50000; ++i) {
        // Random bits spread the values over the whole exponent range, where random decimals would
        // cluster. Clearing the top bit removes the sign, so just positive values are compared.
        const std::uint64_t bits = random() & ~(std::uint64_t(1) << 63);
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        // An exponent field of all ones is infinity or NaN, which have no digits to compare.
        if (std::isfinite(v) && v != 0)
            values.push_back(v);
        // Decimal values as typed and as computed from them.
        const double typed = double(random() % 100000000) / std::pow(10.0, double(random() % 12));
        values.push_back(typed);
        // The product picks up binary rounding error, so it tends to need 16 or 17 digits to read
        // back, unlike the typed value it comes from.
        values.push_back(typed * 3.7);
        // Exponents run from -1000 to 999. Below a normal power of two the next double is half as
        // far away as the one above, an uneven gap that shortest-digit methods must treat
        // specially.
        values.push_back(std::ldexp(1.0, int(random() % 2000) - 1000));
    }
    // Brings both results to one form, since two methods may return different numbers of trailing
    // zeros for the same value. The exponent is left alone while zeros are dropped, so it must
    // belong to the first digit and not the last.
    auto text = [](int count, const char* digits, int exponent) {
        std::string s(digits, size_t(count));
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        return s + "e" + std::to_string(exponent);
    };
    for (double v : values) {
        // A typed value is zero when the random numerator is, and then its product is zero too.
        if (v == 0)
            continue;
        char fast[formatting_detail::MaxRoundTripDigits];
        char searched[formatting_detail::MaxRoundTripDigits];
        int fastExponent = 0;
        int searchedExponent = 0;
        const int fastCount = formatting_detail::RoundTripDigits(v, fast, fastExponent);
        const int searchedCount = formatting_detail::RoundTripDigitsBySearch(v, searched, searchedExponent);
        // ASSERT stops at the first mismatch instead of printing thousands, and hexfloat shows the
        // exact double needed to reproduce it.
        ASSERT_EQ(text(fastCount, fast, fastExponent), text(searchedCount, searched, searchedExponent))
            << std::hexfloat << v;
    }
}

// Fifteen digits, the float text of templates, come mostly straight from the
// value; they must be the search's digits rounded at the fifteenth.
TEST(Formatting, FifteenDigitsAreTheSearchsRounded)
{
    // Rounds in decimal text, without further floating-point arithmetic, so that the reference
    // adds no binary error of its own. It ends in the form used for rec below: digits without
    // trailing zeros, then the exponent.
    auto searched = [](double v) {
        char digits[formatting_detail::MaxRoundTripDigits];
        int exponent = 0;
        int count = formatting_detail::RoundTripDigitsBySearch(v, digits, exponent);
        std::string text(digits, size_t(count));
        // The exponent in TFloatRec is one higher than the one the search returns for the same
        // value.
        ++exponent;
        if (text.size() > 15) {
            // The sixteenth digit alone decides, and a half goes up. 0.1 + 0.7 reads back as
            // 0.7999999999999999: digit sixteen is 9, the carry turns fourteen nines into zeros
            // and the 7 into 8, and stripping leaves a single 8.
            const bool up = text[15] >= '5';
            text.resize(15);
            int i = 14;
            for (; up && i >= 0 && text[size_t(i)] == '9'; --i)
                text[size_t(i)] = '0';
            if (up && i >= 0)
                ++text[size_t(i)];
            // The index runs below zero when all fifteen digits were nines, as for
            // 99999999999999.95. The carry then makes a new leading 1, and the value gains one
            // power of ten.
            if (up && i < 0) {
                text = "1";
                ++exponent;
            }
        }
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        return text + "e" + std::to_string(exponent);
    };
    // Near half-way at the 16th digit, at the ends of the range, and typed.
    std::vector<double> values = {0.1, 1.0 / 3, 7.1 * 3, 99999999999999.95, 999999999999999.4, 1e-7};
    values.push_back(0.00000099999999999999995);
    // This value is held exactly in a double and its sixteenth digit is 5, so it is a true half
    // and must go up to ...346.
    values.push_back(123456789012345.5);
    std::mt19937_64 random(15);
    for (int i = 0; i < 100000; ++i) {
        const double typed = double(random() % 100000000) / std::pow(10.0, double(random() % 14));
        values.push_back(typed);
        values.push_back(typed * 7.1);
        values.push_back(typed / 3);
        // The quotient has up to fourteen decimals and the second term adds nothing or half a unit
        // of the last one. About half of these values therefore sit close to a tie at the
        // sixteenth digit, where a shortcut taken straight from the binary value is most likely to
        // differ.
        values.push_back(double(random() % 1000000000000000) / 1e14 + double(random() % 2) * 0.5e-14);
    }
    for (double v : values) {
        if (v == 0)
            continue;
        // With no limit on decimals, the fifteen significant digits are the only cut. The
        // reference strips trailing zeros, so rec.Digits must carry none either.
        const formatting_detail::TFloatRec rec =
            formatting_detail::FloatToDecimal(v, 15, formatting_detail::NoDecimalLimit);
        ASSERT_EQ(rec.Digits + "e" + std::to_string(rec.Exponent), searched(v)) << std::hexfloat << v;
        // FloatToText places these digits on its own: the text must be FloatToStr's.
        char16_t text[FloatTextSize];
        // Negating the value brings the sign into the comparison, which the digit check above
        // leaves out.
        ASSERT_EQ(QStringView(text, FloatToText(text, -v, FormatSettings())), FloatToStr(-v)) << std::hexfloat << v;
    }
}

// Precision counts significant digits and is applied before the decimals: 1234.5678 at precision 5
// becomes 1234.6 and then prints as 1234.60. When the whole part needs more digits than the
// precision, the fixed form gives way to an exponent, as 1E20 shows. For ffExponent the last
// number is the minimum count of exponent digits, so 2 gives E+03, 3 gives E+000 and 0 gives E-4.
// A value that rounds to zero loses its minus sign.
TEST(Formatting, FloatToStrFFormats)
{
    using F = TFloatFormat;
    const struct {
        double value;
        F format;
        int precision, digits;
        const char* expected;
    } cases[] = {
        {1234.5678, F::ffFixed, 15, 2, "1234.57"},
        {1234.5678, F::ffFixed, 5, 2, "1234.60"},
        {-0.001, F::ffFixed, 15, 2, "0.00"},
        {0.125, F::ffFixed, 15, 2, "0.13"},
        {-0.125, F::ffFixed, 15, 2, "-0.13"},
        {5, F::ffFixed, 15, 0, "5"},
        {1e20, F::ffFixed, 15, 2, "1E20"},
        {1234567.891, F::ffNumber, 15, 2, "1,234,567.89"},
        {-999.999, F::ffNumber, 15, 2, "-1,000.00"},
        {1234.5678, F::ffCurrency, 15, 2, "￥1,234.57"},
        {-1234.5678, F::ffCurrency, 15, 2, "￥-1,234.57"},
        {1234.5, F::ffExponent, 4, 2, "1.235E+03"},
        {-0.00012345, F::ffExponent, 3, 0, "-1.23E-4"},
        {0, F::ffExponent, 3, 3, "0.00E+000"},
        {1234.5, F::ffGeneral, 3, 0, "1.23E3"},
        {0.5, F::ffGeneral, 15, 0, "0.5"},
        {0.333, F::ffGeneral, 2, 0, "0.33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), QString::fromUtf8(c.expected));
    }
}

// Rounding comes before grouping, so 999.6 becomes 1000 and then gains its comma. Halves go away
// from zero and are judged on the decimal digits, not the binary value. A 0 forces a digit and a #
// shows one only if it is significant, so #.## drops the zero of 0.5 and # prints nothing for 0.
// In the exponent form the places before the point set how many digits stand there: 00.0E+0 turns
// 1234.5 into 12.3E+2.
TEST(Formatting, FormatFloatPictures)
{
    // Sections separated by semicolons serve positive, negative and zero values in that order, and
    // a semicolon inside quotes does not split. A negative section supplies its own sign, hence
    // (5.00) without a minus. The zero section is also taken by a value that rounds to zero, as
    // -0.01 does at one decimal. A percent sign is plain text and does not multiply. An empty
    // picture, or a value as large as 1e20, falls back to the general form.
    const struct {
        const char* picture;
        double value;
        const char* expected;
    } cases[] = {
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", 999.6, "1,000"},
        {"#,##0.", 1234.5, "1,235"},
        {"##0.##", 1234.5, "1234.5"},
        {"##0.##", 1234, "1234"},
        {"#,##0.##", 1234.567, "1,234.57"},
        {"0.0", 2.25, "2.3"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.5, "1"},
        {"0.00", 0.125, "0.13"},
        // Halves as typed round up, although the nearest double lies just below.
        {"0.00", 1.005, "1.01"},
        {"0.00", 2.675, "2.68"},
        {"#,##0.00", 1234.565, "1,234.57"},
        {"0.00", 0.1 + 0.2, "0.30"},
        {"0", 12345678901234568.0, "12345678901234568"},
        {"#.##", 0.5, ".5"},
        {"#", 0, ""},
        {"000", 7, "007"},
        {"00.000", 3.14159, "03.142"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.456, "1.46"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E+00", 0.00012345, "1.23E-04"},
        {"0.00E-00", 1234.5, "1.23E03"},
        {"0.0e+0", 1234.5, "1.2e+3"},
        {"00.0E+0", 1234.5, "12.3E+2"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00);\"zero\"", 0, "zero"},
        {"0.00;(0.00);\"zero\"", 3, "3.00"},
        {"0.0;;\"zero\"", -0.01, "zero"},
        {"0.0", -0.01, "0.0"},
        {"'$'#,##0.00", 1234.5, "$1,234.50"},
        {"0.00\"元\"", 12, "12.00元"},
        {"#0.0%", 12.34, "12.3%"},
        {"\"a;b\"0", 1, "a;b1"},
        {"", 1.5, "1.5"},
        {"0", 1e20, "1E20"},
        {"0.00", NaN, "NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected));
    }
}

// Pictures are written with a point and a comma whatever the settings say; the record only decides
// which characters come out. In 1.235 below the point is therefore the thousand separator of the
// rounded 1234.5, not a decimal point.
TEST(Formatting, FormatFloatUsesTheGivenSeparators)
{
    TFormatSettings fs = TFormatSettings::Defaults();
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, fs), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormatFloat(QStringLiteral("##0.##"), 1234.5, fs), QStringLiteral("1234,5"));
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffFixed, 15, 2, fs), QStringLiteral("1234,50"));
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffNumber, 15, 0, fs), QStringLiteral("1.235"));
    EXPECT_EQ(Format(QStringLiteral("%.1n"), {-1234.56}, fs), QStringLiteral("-1.234,6"));
    // Currency is an integer count of ten-thousandths, so -12345 stands for -1.2345.
    EXPECT_EQ(CurrToStr(-12345, fs), QStringLiteral("-1,2345"));
}

// Width is a minimum and never cuts: %2.2f still prints 1234.50. Precision means minimum digits
// for integers, with the sign outside them (-005), decimals for %f and a maximum length for %s. An
// explicit index moves the argument cursor: after %1:s and %0:s a plain %s takes argument 1,
// giving b a b. A star takes its number from the arguments first, so {4, 7} prints 7 in width 4.
// An int of -1 prints as 32 bits under %u and %x, and %p expects the sixteen digits of a 64-bit
// pointer.
TEST(Formatting, FormatMatchesPrintfRules)
{
    const struct {
        const char* format;
        FormatArgs args;
        const char* expected;
    } cases[] = {
        {"%d-%s", {5, "x"}, "5-x"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.3d", {-5}, "-005"},
        {"%d", {qint64(1) << 40}, "1099511627776"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%2.2f", {1234.5}, "1234.50"},
        {"%.1f", {2.25}, "2.3"},
        {"%.2f", {2.675}, "2.68"},
        {"%9.2f|%10.2f", {12.5, -2.0}, "    12.50|     -2.00"},
        {"%4.4d", {7}, "0007"},
        {"%5d%5d", {3, 12}, "    3   12"},
        {"%.2x%.2x%.2x", {255, 0, 16}, "FF0010"},
        {"%s%.4d.%s", {"rep", 7, "htm"}, "rep0007.htm"},
        {"%f", {1.5}, "1.50"},
        {"%f", {FormatArg::Currency(12350)}, "1.24"},
        {"%g", {1234.5}, "1234.5"},
        {"%2.2n", {1234.5}, "1,234.50"},
        {"%2.2m", {1234.5}, "￥1,234.50"},
        {"%m", {-3.0}, "￥-3.00"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {1234.5}, "1.23E+003"},
        {"%s|%8s|%-4s|", {"ab", "right", "l"}, "ab|   right|l   |"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%s", {'c'}, "c"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d", {4, 7}, "   7"},
        {"%.*f", {1, 2.25}, "2.3"},
        {"100%%", {}, "100%"},
        {"%p", {static_cast<const void*>(nullptr)}, "0000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected));
    }
}

// Argument types are matched strictly: an integer is not widened for %f, and a bool is not a
// number for %d. The message quotes the whole format string rather than the failing part, and
// running out of arguments has a message of its own. An absurd width is refused as an invalid
// format.
TEST(Formatting, FormatRejectsMismatchedArguments)
{
    const struct {
        const char* format;
        FormatArgs args;
        const char* message;
    } cases[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
        {"%s", {5}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {5}, "Format '%f' invalid or incompatible with argument"},
        {"%y", {5}, "Format '%y' invalid or incompatible with argument"},
        {"abc%", {}, "Format 'abc%' invalid or incompatible with argument"},
        {"%99999999d", {5}, "Format '%99999999d' invalid or incompatible with argument"},
        {"%d %d", {5}, "No argument for format '%d %d'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ExpectConvertError([&] { Format(QString::fromUtf8(c.format), c.args); }, QString::fromUtf8(c.message));
    }
}

// The letter m means minutes after an hour and months elsewhere, even with quoted text in between,
// so yyyy-mm-dd hh:mm uses both meanings. An AM/PM mark switches hours to the twelve-hour clock
// although it stands after them, so the whole format has to be known before hh is written. The
// forms am/pm and a/p are copied in the case of the format, whereas ampm takes its text from the
// settings. Two quotes inside quoted text do not yield a quote: 'o''clock' prints oclock.
TEST(Formatting, FormatDateTimeLetters)
{
    // Month 11 and minute 14 differ, so an m read with the wrong meaning shows up. The 5
    // milliseconds tell the padded zzz (005) from the plain z (5).
    const double afternoon = DateTime(2002, 11, 28, 14, 14, 0, 5);
    const double night = DateTime(2002, 11, 28, 2, 14);
    const struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"mm.dd.yyyy", afternoon, "11.28.2002"},
        {"yyyy/mm/dd", afternoon, "2002/11/28"},
        {"yy.m.d", DateTime(2024, 3, 5), "24.3.5"},
        {"yyyy'年'M'月'd'日'", afternoon, "2002年11月28日"},
        {"yy.mm.dd", afternoon, "02.11.28"},
        {"dddd yyyy'年'M'月'd'日'", afternoon, "星期四 2002年11月28日"},
        {"ddd dddd", afternoon, "周四 星期四"},
        {"mmm mmmm", afternoon, "11月 十一月"},
        {"ddddd", afternoon, "2002/11/28"},
        {"dddddd", afternoon, "2002年11月28日"},
        {"c", afternoon, "2002/11/28 14:14:00"},
        {"c", EncodeDate(2002, 11, 28), "2002/11/28"},
        {"hh:mm", afternoon, "14:14"},
        {"h'时'mm'分'", afternoon, "14时14分"},
        {"yyyy-mm-dd hh:mm", afternoon, "2002-11-28 14:14"},
        {"h:m:s", DateTime(2002, 1, 2, 3, 4, 5), "3:4:5"},
        {"hh:nn:ss.zzz z", afternoon, "14:14:00.005 5"},
        {"hh:mm am/pm", afternoon, "02:14 pm"},
        {"hh:mm AM/PM", night, "02:14 AM"},
        {"h a/p", afternoon, "2 p"},
        {"h ampm", afternoon, "2 下午"},
        {"h ampm", DateTime(2002, 1, 1, 0, 30), "12 上午"},
        {"t", afternoon, "14:14"},
        {"tt", afternoon, "14:14:00"},
        {"\"at\" h 'o''clock'", afternoon, "at 14 oclock"},
        {"yyyy/m/d h:nn", -1.25, "1899/12/29 6:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected));
    }
}

TEST(Formatting, FormatDateTimeWithOtherSettings)
{
    const TFormatSettings en = EnglishSettings();
    const double night = DateTime(2002, 11, 28, 2, 14);
    EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm dd, yyyy"), night, en), QStringLiteral("November 28, 2002"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd mmm yyyy"), night, en), QStringLiteral("28 Nov 2002"));
    // The settings hold AM in capitals, yet the result is lower case, because am/pm is copied from
    // the format.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:mm am/pm, mmmm dd, yyyy"), night, en),
              QStringLiteral("02:14 am, November 28, 2002"));
    TFormatSettings dashes = TFormatSettings::Defaults();
    dashes.DateSeparator = QLatin1Char('-');
    // A slash in a date format stands for the date separator of the settings and is not literal
    // text, so yyyy/mm/dd comes out with dashes.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd"), night, dashes), QStringLiteral("2002-11-28"));
}

TEST(Formatting, DateTimeToStrOmitsMidnight)
{
    EXPECT_EQ(DateToStr(DateTime(2024, 2, 29, 13, 5)), QStringLiteral("2024/2/29"));
    EXPECT_EQ(TimeToStr(DateTime(2024, 2, 29, 13, 5)), QStringLiteral("13:05:00"));
    EXPECT_EQ(DateTimeToStr(DateTime(2024, 2, 29, 13, 5)), QStringLiteral("2024/2/29 13:05:00"));
    // A whole day number has no fraction, and then the time part is dropped together with its
    // space.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 29)), QStringLiteral("2024/2/29"));
    // A date before the zero day keeps its fraction as the time of day.
    EXPECT_EQ(DateTimeToStr(-1.25), QStringLiteral("1899/12/29 6:00:00"));
}

// Serials count days from 1899/12/30. March 1st 1900 is 61 because January 1st is 2 and the two
// months between have 31 + 28 days, 1900 not being a leap year. DayOfWeek runs from 1 for Sunday
// to 7 for Saturday, also for negative serials.
TEST(Formatting, EncodeAndDecodeDates)
{
    const struct {
        int y, m, d;
        double serial;
        int dayOfWeek;
    } cases[] = {
        {1899, 12, 30, 0, 7},   {1899, 12, 29, -1, 6},  {1900, 1, 1, 2, 2},
        {1900, 3, 1, 61, 5},    {2000, 1, 1, 36526, 7}, {2024, 2, 29, 45351, 5},
        {2024, 3, 3, 45354, 1}, {1, 1, 1, -693593, 2},  {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
        // The 0.75 is pushed away from zero to match how serials store time: -1 becomes -1.75,
        // still 12/29, while adding it would give -0.25, which belongs to day zero.
        int y = 0, m = 0, d = 0;
        // The time of day never moves the date, on either side of the zero day.
        DecodeDate(c.serial < 0 ? c.serial - 0.75 : c.serial + 0.75, y, m, d);
        EXPECT_EQ(QDate(y, m, d), QDate(c.y, c.m, c.d));
        EXPECT_EQ(DayOfWeek(c.serial), c.dayOfWeek);
    }
    int h = 0, mi = 0, s = 0, ms = 0;
    // The last millisecond of a day is the hardest to recover: the fraction is inexact next to a
    // day number of 45351, and decoding may neither lose a millisecond nor carry into the next
    // day.
    DecodeTime(DateTime(2024, 2, 29, 23, 59, 59, 999), h, mi, s, ms);
    EXPECT_EQ(QTime(h, mi, s, ms), QTime(23, 59, 59, 999));
    // Outside the calendar every part is zero rather than garbage.
    int y = -1, m = -1, d = -1;
    // Starting from -1 makes parts that were never written show up, as they would add up to -3.
    DecodeDate(NaN, y, m, d);
    EXPECT_EQ(y + m + d, 0);
}

TEST(Formatting, EncodeRejectsImpossibleDatesAndTimes)
{
    // The rows lie just outside the limits: years run from 1 to 9999, and the last day depends on
    // the month and the leap year.
    const int badDates[][3] = {{2024, 2, 30}, {2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                               {0, 1, 1},     {10000, 1, 1}, {2024, 4, 31}};
    for (const auto& b : badDates)
        ExpectConvertError([&] { EncodeDate(b[0], b[1], b[2]); }, QStringLiteral("Invalid argument to date encode"));
    // Nothing is carried into the next unit. 24:00 is refused as well, so the end of a day has to
    // be written as midnight of the next one.
    const int badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& b : badTimes)
        ExpectConvertError([&] { EncodeTime(b[0], b[1], b[2], b[3]); },
                           QStringLiteral("Invalid argument to time encode"));
}

TEST(Formatting, CalendarHelpers)
{
    const struct {
        int year, month, days;
        bool leap;
    } cases[] = {{2024, 2, 29, true}, {2023, 2, 28, false}, {1900, 2, 28, false},
                 {2000, 2, 29, true}, {2023, 4, 30, false}, {2023, 12, 31, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    }
    EXPECT_THROW(DaysInMonth(2024, 13), EConvertError);

    // A day missing from the target month is cut to that month's last day, and the time of day
    // stays: January 31st 10:00 plus one month is February 29th 10:00. Moving back 13 months
    // crosses two year ends, from January 2024 to December 2022.
    const struct {
        double from;
        int months;
        double expected;
    } inc[] = {
        {DateTime(2024, 1, 31, 10), 1, DateTime(2024, 2, 29, 10)},
        {DateTime(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 12, 15), 1, EncodeDate(2025, 1, 15)},
        {EncodeDate(2024, 1, 15), -13, EncodeDate(2022, 12, 15)},
    };
    for (const auto& c : inc)
        EXPECT_DOUBLE_EQ(IncMonth(c.from, c.months), c.expected) << DateTimeToStr(c.from).toStdString();
    // The result would fall in year 10000, beyond what EncodeDate accepts.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);

    EXPECT_LE(Date(), Now());
    EXPECT_EQ(Date(), std::floor(Now()));
    EXPECT_LT(Time(), 1.0);
}

TEST(Formatting, StrToDateFollowsTheShortDateOrder)
{
    // The window below is computed from the clock so the test does not age. If the current year
    // were 2030, the window would start at 1980: 24 gives -1956 % 100 = -56, plus 100 is 44, hence
    // 2024. For 80 the remainder is 0, plus 100 is 100, and the second % 100 brings it back to 0,
    // hence 1980. The extra 100 is needed because % keeps the sign of the left operand in C++.
    const int thisYear = QDate::currentDate().year();
    // Two-digit years fall in the hundred years from 50 years ago.
    auto windowed = [&](int yy) { return thisYear - 50 + ((yy - (thisYear - 50)) % 100 + 100) % 100; };
    // Four written digits are taken literally, so 0080 is the year 80, while 80 goes through the
    // window. Two parts mean month and day of the current year. Blanks around the parts are
    // accepted, but a separator other than the one in the settings, a year of five digits or
    // trailing text is not.
    const struct {
        const char* text;
        double expected; // NaN: rejected
    } cases[] = {
        {"2024/2/29", EncodeDate(2024, 2, 29)},
        {" 2024 / 02 / 29 ", EncodeDate(2024, 2, 29)},
        {"24/2/29", EncodeDate(windowed(24), 2, 29)},
        {"80/1/1", EncodeDate(windowed(80), 1, 1)},
        {"0080/1/1", EncodeDate(80, 1, 1)},
        {"3/4", EncodeDate(thisYear, 3, 4)},
        {"2023/2/29", NaN},
        {"2024-02-29", NaN},
        {"2024/2/29x", NaN},
        {"20240/2/2", NaN},
        {"2024/2/", NaN},
        {"", NaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0;
        // Acceptance is checked for each row, the value only where the text is accepted, so what a
        // rejected text leaves in v is not pinned.
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.text), v), !std::isnan(c.expected));
        if (!std::isnan(c.expected)) {
            EXPECT_EQ(v, c.expected);
        }
    }
    TFormatSettings dmy = TFormatSettings::Defaults();
    // The order of the parts is read from ShortDateFormat, so 28 is the day here; under the
    // default order it would be read as the year.
    dmy.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    dmy.DateSeparator = QLatin1Char('.');
    double v = 0;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("28.11.2002"), v, dmy));
    EXPECT_EQ(v, EncodeDate(2002, 11, 28));
    ExpectConvertError([] { StrToDate(QStringLiteral("x")); }, QStringLiteral("'x' is not a valid date"));
}

TEST(Formatting, StrToTimeAndDateTime)
{
    // A lone number is not a time: 14 is refused, but 3 pm passes because the mark settles it.
    // With a mark the hour must suit a twelve-hour clock, so 13:00 PM fails and 12:00 am is 0. The
    // mark of the settings may also stand before the digits.
    const struct {
        const char* text;
        double expected; // NaN: rejected
    } times[] = {
        {"14:30", EncodeTime(14, 30, 0, 0)},
        {"14:30:15", EncodeTime(14, 30, 15, 0)},
        {"14:30:15.250", EncodeTime(14, 30, 15, 250)},
        {"2:30 PM", EncodeTime(14, 30, 0, 0)},
        {"12:00 am", 0},
        {"3 pm", EncodeTime(15, 0, 0, 0)},
        {"下午2:30", EncodeTime(14, 30, 0, 0)},
        {"25:00", NaN},
        {"13:00 PM", NaN},
        {"14", NaN},
        {"14:", NaN},
        {"14:30 x", NaN},
    };
    for (const auto& c : times) {
        SCOPED_TRACE(c.text);
        // Midnight is 0, so starting from -1 shows that the parser really stored it.
        double v = -1;
        EXPECT_EQ(TryStrToTime(QString::fromUtf8(c.text), v), !std::isnan(c.expected));
        if (!std::isnan(c.expected)) {
            EXPECT_DOUBLE_EQ(v, c.expected);
        }
    }
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("2024/2/29 14:30:00")), DateTime(2024, 2, 29, 14, 30));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("2024/2/29")), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("14:30")), EncodeTime(14, 30, 0, 0));
    // Before day zero the time is subtracted, -1 - 0.25, matching how the formatting functions
    // read -1.25. Simply adding the two parts would give -0.75.
    EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("1899/12/29 6:00")), -1.25);
    ExpectConvertError([] { StrToTime(QStringLiteral("x")); }, QStringLiteral("'x' is not a valid time"));
    ExpectConvertError([] { StrToDateTime(QStringLiteral("2024/2/29 x")); },
                       QStringLiteral("'2024/2/29 x' is not a valid date and time"));
}

// Decimal text must fit the signed range, while hexadecimal text fills the bits: $FFFFFFFF is -1
// in 32 bits but 4294967295 in 64. A sign goes before the prefix, so -$10 is -16. Leading blanks
// pass and trailing ones do not, and a sign or prefix without digits is refused.
TEST(Formatting, TextToIntegers)
{
    const struct {
        const char* text;
        bool ok32;
        int v32;
        bool ok64;
        qint64 v64;
    } cases[] = {
        {"123", true, 123, true, 123},
        {"-123", true, -123, true, -123},
        {"+5", true, 5, true, 5},
        {" 12", true, 12, true, 12},
        {"$FF", true, 255, true, 255},
        {"0x1f", true, 31, true, 31},
        {"-$10", true, -16, true, -16},
        {"$FFFFFFFF", true, -1, true, 4294967295LL},
        {"2147483647", true, 2147483647, true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min(), true, -2147483648LL},
        {"2147483648", false, 0, true, 2147483648LL},
        {"9223372036854775807", false, 0, true, std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", false, 0, true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, 0, false, 0},
        {"$FFFFFFFFFFFFFFFF", false, 0, true, -1},
        {"$1FFFFFFFFFFFFFFFF", false, 0, false, 0},
        {"12a", false, 0, false, 0},
        {"12 ", false, 0, false, 0},
        {"1.0", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"$", false, 0, false, 0},
        {"0x", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        int v32 = 0;
        qint64 v64 = 0;
        EXPECT_EQ(TryStrToInt(text, v32), c.ok32);
        EXPECT_EQ(TryStrToInt64(text, v64), c.ok64);
        if (c.ok32) {
            EXPECT_EQ(v32, c.v32);
        }
        if (c.ok64) {
            EXPECT_EQ(v64, c.v64);
        }
    }
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 7), 7);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("8"), 7), 8);
    ExpectConvertError([] { StrToInt(QStringLiteral("abc")); }, QStringLiteral("'abc' is not a valid integer value"));
    ExpectConvertError([] { StrToInt64(QStringLiteral("1e3")); }, QStringLiteral("'1e3' is not a valid integer value"));
}

// Point and comma both work as the decimal separator, but just one may appear, so text with
// thousand separators such as 1,234.5 is refused. Underflow gives 0, whereas overflow is an error.
// INF and NAN are refused too, which means the texts FloatToStr writes for those values do not
// read back.
TEST(Formatting, TextToFloatAcceptsEitherSeparator)
{
    const struct {
        const char* text;
        double expected; // NaN: rejected
    } cases[] = {
        {"1.5", 1.5},     {"1,5", 1.5}, {" -2.5e3 ", -2500}, {".5", 0.5},  {"5.", 5},
        {"+1E-2", 0.01},  {"0.1", 0.1}, {"1e-400", 0},       {"1e", NaN},  {"1.2.3", NaN},
        {"1,234.5", NaN}, {"", NaN},    {"-", NaN},          {"abc", NaN}, {"1e400", NaN},
        {"0x10", NaN},    {"INF", NaN}, {"NAN", NaN},        {"1 2", NaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v), !std::isnan(c.expected));
        if (!std::isnan(c.expected)) {
            EXPECT_EQ(v, c.expected);
        }
    }
    // Correctly rounded at any length and down to the subnormals.
    const std::pair<const char*, double> exact[] = {
        {"9007199254740993", 9007199254740992.0},
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        {"1e-310", 1e-310},
    };
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and the tie goes to the even one,
    // ...992. The comparison is exact, since a result one step off is just what this should catch.
    for (const auto& [text, expected] : exact)
        EXPECT_EQ(StrToFloat(QString::fromLatin1(text)), expected) << text;
    // Short texts take a shortcut; it must give what strtod gives.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text = std::to_string(random() % 1000000000000000ull);
        // The remainder runs from 0 to size - 1, so the point lands after at least one digit and
        // possibly at the very end. With four digits the position is 4 down to 1.
        text.insert(text.size() - random() % text.size(), ".");
        text += "e" + std::to_string(int(random() % 61) - 30);
        // strtod expects the decimal point of the current C locale, so this comparison needs a
        // locale that uses a point.
        EXPECT_EQ(StrToFloat(QString::fromStdString(text)), std::strtod(text.c_str(), nullptr)) << text;
    }
    EXPECT_EQ(StrToFloatDef(QStringLiteral("x"), 2.5), 2.5);
    ExpectConvertError([] { StrToFloat(QStringLiteral("x")); },
                       QStringLiteral("'x' is not a valid floating point value"));
}

// Amounts are scaled by 10000 and exact halves go to the even neighbour, unlike the float formats
// above: 1.23455 is 12345.5 and gives 12346, 1.23445 is 12344.5 and gives 12344. Any digit beyond
// the half decides instead, so 1.234451 goes up to 12345. The two limits have 19 digits, more than
// a double can hold, so the parser cannot go through one.
TEST(Formatting, TextToCurrencyIsExact)
{
    const struct {
        const char* text;
        bool ok;
        qint64 scaled;
    } cases[] = {
        {"1.2345", true, 12345},
        {"1,5", true, 15000},
        {"1.23455", true, 12346},
        {"1.23445", true, 12344},
        {"1.234451", true, 12345},
        {"-0.00005", true, 0},
        {"0.00015", true, 2},
        {"1e3", true, 10000000},
        {"922337203685477.5807", true, std::numeric_limits<qint64>::max()},
        {"-922337203685477.5808", true, std::numeric_limits<qint64>::min()},
        {"922337203685477.5808", false, 0},
        {"1e20", false, 0},
        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        qint64 v = -1;
        EXPECT_EQ(TryStrToCurr(QString::fromUtf8(c.text), v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.scaled);
        }
    }
    ExpectConvertError([] { StrToCurr(QStringLiteral("x")); },
                       QStringLiteral("'x' is not a valid floating point value"));

    // Trailing zeros are dropped, and the point with them. The smallest qint64 is included because
    // its magnitude does not fit the type, so negating it first would overflow.
    const struct {
        qint64 scaled;
        const char* expected;
    } texts[] = {{12345, "1.2345"},
                 {10000, "1"},
                 {-5000, "-0.5"},
                 {0, "0"},
                 {std::numeric_limits<qint64>::min(), "-922337203685477.5808"}};
    for (const auto& t : texts)
        EXPECT_EQ(CurrToStr(t.scaled), QString::fromUtf8(t.expected));
}

TEST(Formatting, IntegerText)
{
    EXPECT_EQ(IntToStr(-1234567890123LL), QStringLiteral("-1234567890123"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    // The digit count is a minimum, so a longer number is not cut. The -1 below is widened to 64
    // bits and gives sixteen digits, where %x in Format gives eight for an int.
    EXPECT_EQ(IntToHex(0xABCDEF, 2), QStringLiteral("ABCDEF"));
    EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Int and Trunc cut towards zero
// and Frac keeps the sign: -3.75 splits into -3 and -0.75. RoundTiesToEven and Int are compared as
// doubles, Round and Trunc as qint64.
TEST(Formatting, RoundingHelpers)
{
    const struct {
        double value, rounded, whole, fraction;
    } cases[] = {
        {2.5, 2, 2, 0.5}, {3.5, 4, 3, 0.5},       {-2.5, -2, -2, -0.5}, {-3.5, -4, -3, -0.5},   {0.5, 0, 0, 0.5},
        {1.5, 2, 1, 0.5}, {2.4999, 2, 2, 0.4999}, {3.7, 4, 3, 0.7},     {-3.75, -4, -3, -0.75}, {1e17, 1e17, 1e17, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundTiesToEven(c.value), c.rounded);
        EXPECT_EQ(Round(c.value), static_cast<qint64>(c.rounded));
        EXPECT_EQ(Int(c.value), c.whole);
        EXPECT_EQ(Trunc(c.value), static_cast<qint64>(c.whole));
        // A tolerance is needed because subtracting the whole part exposes the binary error of
        // values such as 2.4999.
        EXPECT_NEAR(Frac(c.value), c.fraction, 1e-12);
    }
    // 1e19 lies beyond the qint64 range of about 9.22e18. Converting such a value, or NaN, to an
    // integer is undefined in C++, so the functions must throw before doing it.
    for (const double bad : {1e19, -1e19, NaN, Inf})
        EXPECT_THROW(Round(bad), EInvalidOp) << bad;
    EXPECT_THROW(Trunc(NaN), EInvalidOp);
}

// 255 * 128 / 256 is 127.5 and gives 128; -1 * 3 / 2 is -1.5 and gives -2. The product needs more
// than 32 bits, as 2147483647 * 2 / 2 must come back unchanged. A zero divisor or a result that
// does not fit gives -1, which a caller cannot tell from a true result of -1.
TEST(Formatting, MulDivRoundsHalvesAwayFromZero)
{
    const struct {
        int a, b, c, expected;
    } cases[] = {
        {1, 3, 2, 2},         {-1, 3, 2, -2}, {1, -3, 2, -2}, {10, 7, 3, 23},         {127, 255, 255, 127},
        {255, 128, 256, 128}, {5, 0, 7, 0},   {5, 3, 0, -1},  {2147483647, 2, 1, -1}, {2147483647, 2, 2, 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// Name arrays count from 0, with Sunday first, while DayOfWeek counts from 1, so a day's name is
// at DayOfWeek - 1. Changing one of these defaults also changes the texts expected by the tests
// above that pass no settings.
TEST(Formatting, ProcessSettingsDefaults)
{
    const TFormatSettings& fs = FormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(fs.ThousandSeparator, QLatin1Char(','));
    EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("yyyy/M/d"));
    EXPECT_EQ(fs.LongDateFormat, QStringLiteral("yyyy'年'M'月'd'日'"));
    EXPECT_EQ(fs.ShortMonthNames[11], QStringLiteral("12月"));
    EXPECT_EQ(fs.LongMonthNames[10], QStringLiteral("十一月"));
    EXPECT_EQ(fs.ShortDayNames[0], QStringLiteral("周日"));
    EXPECT_EQ(fs.LongDayNames[6], QStringLiteral("星期六"));
}
