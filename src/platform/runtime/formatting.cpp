/*
 * Fills the fixed settings record with Chinese names and patterns, keeps the process-wide copy of
 * it, and builds the currency argument for Format().
 */
#include "platform/runtime/formatting.h"

namespace platform {

TFormatSettings TFormatSettings::Defaults()
{
    // The separators are not set here; they keep the initial values from the struct.
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("yyyy/M/d");
    fs.LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
    fs.ShortTimeFormat = QStringLiteral("H:mm");
    fs.LongTimeFormat = QStringLiteral("H:mm:ss");
    fs.TimeAMString = QStringLiteral("上午");
    fs.TimePMString = QStringLiteral("下午");
    static const char* const longMonths[12] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                               "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (int m = 0; m < 12; ++m) {
        fs.ShortMonthNames[static_cast<size_t>(m)] = QString::number(m + 1) + QStringLiteral("月");
        fs.LongMonthNames[static_cast<size_t>(m)] = QString::fromUtf8(longMonths[m]);
    }
    static const char* const dayDigits[7] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int d = 0; d < 7; ++d) {
        // Index 0 is Sunday, so a day number counted from 1 = Sunday needs 1 subtracted.
        fs.ShortDayNames[static_cast<size_t>(d)] = QStringLiteral("周") + QString::fromUtf8(dayDigits[d]);
        fs.LongDayNames[static_cast<size_t>(d)] = QStringLiteral("星期") + QString::fromUtf8(dayDigits[d]);
    }
    fs.CurrencyString = QStringLiteral("￥");
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 2;
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 50;
    return fs;
}

TFormatSettings& FormatSettings()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static TFormatSettings settings = TFormatSettings::Defaults();
    return settings;
}

FormatArg FormatArg::Currency(qint64 scaled)
{
    // The private constructor sets the kind by hand; 12.34 is passed as 123400 and AsInt64()
    // returns it still scaled.
    return FormatArg(Kind::Currency, scaled);
}

} // namespace platform
