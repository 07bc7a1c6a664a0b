/*
 * Runs Copy, Trim and CsvField over small tables of inputs with their expected text, edge cases
 * included.
 */
#include "platform/runtime/text_functions.h"

#include <gtest/gtest.h>

TEST(TextFunctions, CopyClipsItsRangeAndTrimTakesControlCharacters)
{
    // Positions count from 1. A start below 1 is moved to 1 without shortening the count, so -5
    // with 2 still gives ab. The last row would fail if the count were cut to 32 bits, since 2^40
    // would become 0.
    const struct {
        const char* text;
        qint64 from;
        qint64 count;
        const char* copied;
    } rows[] = {
        {"abcdef", 2, 3, "bcd"},
        {"abcdef", 0, 2, "ab"},
        {"abcdef", -5, 2, "ab"},
        {"abcdef", 5, 100, "ef"},
        {"abcdef", 7, 1, ""},
        {"abcdef", 2, 0, ""},
        {"abcdef", 2, -1, ""},
        {"abcdef", 2, qint64(1) << 40, "bcdef"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(platform::Copy(QString::fromUtf8(row.text), row.from, row.count), QString::fromUtf8(row.copied));
    }
    EXPECT_EQ(platform::Trim(QStringLiteral("\t\r\n a b \x01")), QStringLiteral("a b"));
    EXPECT_EQ(platform::Trim(QStringLiteral(" \t ")), QString());
    EXPECT_EQ(platform::Trim(QStringLiteral("\u3000x\u3000")), QStringLiteral("\u3000x\u3000"));
}

TEST(TextFunctions, CsvFieldsAreQuotedWhereAReaderWouldMisreadThem)
{
    struct Row {
        const char* text;
        bool forced;
        const char* expected;
    };
    // The separator is a semicolon, so a,b needs no quotes. Inner quotes are doubled and the field
    // wrapped, which turns one quote into four.
    const Row rows[] = {
        {"plain", false, "plain"},
        {"", false, ""},
        {"a;b", false, "\"a;b\""},
        {"say \"hi\"", false, "\"say \"\"hi\"\"\""},
        {"\"", false, "\"\"\"\""},
        {"two\r\nlines", false, "\"two\r\nlines\""},
        {"tab\there", false, "\"tab\there\""},
        {"a,b", false, "a,b"},
        {"=SUM(A1)", false, "=SUM(A1)"},
        {"plain", true, "\"plain\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::CsvField(QString::fromUtf8(row.text), QLatin1Char(';'), row.forced),
                  QString::fromUtf8(row.expected))
            << row.text;
}
