/*
 * Checks the routines that write numbers as Chinese numerals or English words: money amounts,
 * numbers with position units, voucher boxes, single digits and places. Each test is a table of
 * inputs and exact expected texts, down to the number of spaces. Input that cannot be converted
 * must either throw EConvertError or give an empty text, depending on the routine.
 */
#include "zivurozuzidev/core/expressions/cn_numerals.h"

#include "platform/runtime/exceptions.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;

namespace {

// Turns the result into UTF-8 so that it compares with the literals in the tables and stays
// readable in a failure message.
std::string Utf8(const QString& s)
{
    return s.toStdString();
}

TEST(ChineseNumerals, MoneyInCapitalNumerals)
{
    // With the scale of 10,000, 105000 means 10.50 and 12340 means 1.234. The closing 整 appears
    // when the amount ends at 元 or 角, as for 10.50, and is left out when 分 or 厘 follow, as for
    // 12.05.
    const struct {
        qint64 currency; // scaled by 10,000
        const char* text;
    } cases[] = {
        {0, "零整"},
        {5000, "零伍角整"},
        {105000, "壹拾元零伍角整"},
        {120500, "壹拾贰元零伍分"},
        {1010000, "壹佰零壹元整"},
        {1000010000, "壹拾万零壹元整"},
        {1000100001000LL, "壹亿零壹万元零壹角整"},
        {1234567891200LL, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
        {-73000, "负柒元叁角整"},
        {12340, "壹元贰角叁分肆厘"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(RMCurrToBigNum(c.currency)), c.text) << c.currency;
}

TEST(ChineseNumerals, NumbersWithPositionUnits)
{
    // Zero has no text here, with or without a sign, and 0.5 starts directly at the point. A
    // skipped position is marked by a single 零: 105000 is ten 万, then 零, then five 千.
    const struct {
        const char* number;
        const char* text;
    } cases[] = {
        {"0", ""},
        {"0.5", "点伍"},
        {"15", "壹十伍"},
        {"101", "壹百零壹"},
        {"105000", "壹十万零伍千"},
        {"1234.5", "壹千贰百叁十肆点伍"},
        {"123456789", "壹亿贰千叁百肆十伍万陆千柒百捌十玖"},
        {"-3.2", "负叁点贰"},
        {"1020304.06", "壹百零贰万零叁百零肆点零陆"},
        {"1000000", "壹百万"},
        // An empty ten-thousands group names no 万.
        {"100000000", "壹亿"},
        {"100005000", "壹亿零伍千"},
        // From 10^9 the integer part has twelve places.
        {"1000000000", "壹十亿"},
        {"123456789012", "壹千贰百叁十肆亿伍千陆百柒十捌万玖千零壹十贰"},
        {"100000000000", "壹千亿"},
        {"-0", ""},
        {"999999999999.99", "玖千玖百玖十玖亿玖千玖百玖十玖万玖千玖百玖十玖点玖玖"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(RMCNumber(QString::fromUtf8(c.number))), c.text) << c.number;

    // The integer part has room for twelve digits, so 10^12 is refused. 999999999999.99 is still
    // accepted in the table above, while a third 9 after the point makes it too large.
    for (const char* tooLarge : {"1000000000000", "999999999999.999", "1e300", "INF"}) {
        try {
            RMCNumber(QString::fromLatin1(tooLarge));
            // Records the failure without leaving the test, so the remaining numbers are still
            // tried.
            ADD_FAILURE() << tooLarge;
        } catch (const platform::EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(tooLarge))) << Utf8(e.Message());
        }
    }
    EXPECT_THROW(RMCNumber(QStringLiteral("12元")), platform::EConvertError);
}

TEST(ChineseNumerals, VoucherBoxes)
{
    // The routine is a column of the table, since the four box layouts take the same input and
    // differ only in their text. Spaces count, as they place each numeral in its printed box.
    const struct {
        QString (*routine)(const QString&);
        const char* number;
        const char* text;
    } cases[] = {
        {RMCNumberA, "5", "￥￥￥￥伍  "},
        {RMCNumberA, "123.45", "￥￥ 壹   贰   叁    肆     伍   "},
        {RMCNumberA, "1000", "￥ 壹    零         "},
        {RMCNumberA, "0.05", "￥￥￥￥ 零     零伍   "},
        {RMCNumberB, "12.34", "        ￥     壹    贰    叁    肆"},
        {RMCNumberB, "12345.67", "    壹    贰    叁    肆    伍    陆    柒"},
        {RMCNumberB, "123456.78", "    壹    贰    叁    肆    伍    陆    柒"},
        {RMCNumberC, "1.5", "                ￥       壹    伍    零"},
        {RMCNumberD, "-2", "                ￥       负    贰    零    零"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(c.routine(QString::fromUtf8(c.number))), c.text) << c.number;
    EXPECT_THROW(RMCNumberA(QStringLiteral("1000000000")), platform::EConvertError);
}

TEST(ChineseNumerals, DigitsAndPlaces)
{
    // Blanks around the number are dropped, an empty text stays empty, and any other character
    // that is not a digit throws.
    EXPECT_EQ(Utf8(RMSmallToBig(QStringLiteral(" 2023 "))), "贰零贰叁");
    EXPECT_EQ(Utf8(RMSmallToBig(QString())), "");
    EXPECT_THROW(RMSmallToBig(QStringLiteral("12a")), platform::EConvertError);

    // Places count leftwards from the decimal point, starting at 1: in 1234.5 place 1 is the 4 and
    // place 2 is the 3. Place 0, a place beyond the first digit and the place of a minus sign give
    // an empty text.
    const struct {
        int place;
        double value;
        const char* text;
    } places[] = {
        {2, 1234.5, "叁"}, {5, 1234.5, ""}, {0, 1234.5, ""}, {1, 1234.5, "肆"},
        // A whole number's point lies after its last digit.
        {1, 1234, "肆"},   {4, 1234, "壹"},  {5, 1234, ""},   {2, -56, "伍"}, {3, -56, ""},
    };
    for (const auto& c : places)
        EXPECT_EQ(Utf8(RMSingNumToBig(c.place, c.value)), c.text) << c.place << " of " << c.value;

    // Digits are written one by one without position units, and zero is written as ○.
    EXPECT_EQ(Utf8(RMNumToChineseDigits(1999)), "一九九九");
    EXPECT_EQ(Utf8(RMNumToChineseDigits(2005)), "二○○五");
    EXPECT_EQ(Utf8(RMNumToChineseDigits(0)), "○");
}

TEST(ChineseNumerals, EnglishWords)
{
    // The routine covers 0 to 4294967295, the largest 32-bit unsigned value; anything above or
    // below gives an empty text. Cents are spelled out after a whole part but written as a
    // fraction without one: 12.34 against 0.34. A round number keeps the joining words at its end,
    // as in "one million and ".
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.34, "twelve and Cents thirty-four"},
        {0.34, "34/100"},
        {1234, "one thousand and two hundred thirty-four"},
        {0, ""},
        {2500, "two thousand and five hundred "},
        {45, "forty-five"},
        {19, "nineteen"},
        {1000000, "one million and "},
        {4294967295.0, "four billion and two hundred ninety-four million and nine hundred sixty-seven thousand and two "
                       "hundred ninety-five"},
        {-1, ""},
        {4294967296.0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(RMNumToLetters(c.value)), c.text) << c.value;
}

} // namespace
