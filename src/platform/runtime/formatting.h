#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <initializer_list>
#include <vector>

// The run-time library's number, date and text rules. Templates and exports
// depend on this text byte for byte, so nothing here consults the machine's
// locale: every function reads one process-wide settings record (or the one
// passed in).
namespace platform {

struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    // Separates list items (CSV fields); fixed, like the rest of the record.
    QChar ListSeparator = QLatin1Char(',');
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;
    QString CurrencyString;
    quint8 CurrencyFormat = 0;
    quint8 NegCurrFormat = 0;
    quint8 CurrencyDecimals = 2;
    quint16 TwoDigitYearCenturyWindow = 50;

    // The settings the templates were made under.
    static TFormatSettings Defaults();
};

// The process-wide record; changing it changes every later conversion.
TFormatSettings& FormatSettings();

// One argument of Format(): what the format's conversion letter is checked
// against.
class FormatArg {
public:
    enum class Kind { Integer, Int64, Extended, Currency, String, Char, Boolean, Pointer };

    FormatArg(int v) : kind_(Kind::Integer), int_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Int64), int_(v) {}
    FormatArg(qint64 v) : kind_(Kind::Int64), int_(v) {}
    FormatArg(long v) : kind_(Kind::Int64), int_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Int64), int_(static_cast<qint64>(v)) {}
    FormatArg(unsigned long long v) : kind_(Kind::Int64), int_(static_cast<qint64>(v)) {}
    FormatArg(double v) : kind_(Kind::Extended), double_(v) {}
    FormatArg(bool v) : kind_(Kind::Boolean), int_(v ? 1 : 0) {}
    FormatArg(QChar v) : kind_(Kind::Char), string_(v) {}
    FormatArg(char v) : kind_(Kind::Char), string_(QChar::fromLatin1(v)) {}
    FormatArg(const QString& v) : kind_(Kind::String), string_(v) {}
    FormatArg(const char* v) : kind_(Kind::String), string_(QString::fromUtf8(v)) {}
    FormatArg(const void* v) : kind_(Kind::Pointer), int_(static_cast<qint64>(reinterpret_cast<quintptr>(v))) {}

    // A Currency value (scaled by 10,000); a plain qint64 would read as an integer.
    static FormatArg Currency(qint64 scaled);

    Kind ArgKind() const { return kind_; }
    qint64 AsInt64() const { return int_; }
    double AsDouble() const { return double_; }
    const QString& AsString() const { return string_; }

private:
    FormatArg(Kind kind, qint64 v) : kind_(kind), int_(v) {}

    Kind kind_;
    qint64 int_ = 0;
    double double_ = 0;
    QString string_;
};

using FormatArgs = std::vector<FormatArg>;

QString Format(const QString& format, const FormatArgs& args);
QString Format(const QString& format, const FormatArgs& args, const TFormatSettings& settings);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

QString FormatFloat(const QString& format, double value);
QString FormatFloat(const QString& format, double value, const TFormatSettings& settings);
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& settings);
// FloatToStr's text written into text, which holds FloatTextSize characters,
// without making a string: for writers of many numbers. Returns its length.
inline constexpr int FloatTextSize = 64;
int FloatToText(char16_t* text, double value, const TFormatSettings& settings);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);
QString CurrToStr(qint64 scaled);
QString CurrToStr(qint64 scaled, const TFormatSettings& settings);

QString IntToStr(qint64 value);
QString IntToHex(qint64 value, int digits);

// Integers accept an optional sign, then decimal digits or "$"/"0x" hex.
bool TryStrToInt(const QString& text, int& value);
bool TryStrToInt64(const QString& text, qint64& value);
int StrToInt(const QString& text);
qint64 StrToInt64(const QString& text);
int StrToIntDef(const QString& text, int fallback);
qint64 StrToInt64Def(const QString& text, qint64 fallback);

// Floats accept "." or the settings' separator as the decimal point.
bool TryStrToFloat(const QString& text, double& value);
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings);
bool TryStrToFloat(QStringView text, double& value, const TFormatSettings& settings);
double StrToFloat(const QString& text);
double StrToFloat(const QString& text, const TFormatSettings& settings);
double StrToFloatDef(const QString& text, double fallback);
bool TryStrToCurr(const QString& text, qint64& scaled);
qint64 StrToCurr(const QString& text);
qint64 StrToCurrDef(const QString& text, qint64 fallback);

// Date-times are days since 1899-12-30; the fraction is the time of day,
// also for dates before that day.
QString FormatDateTime(const QString& format, double dateTime);
QString FormatDateTime(const QString& format, double dateTime, const TFormatSettings& settings);
QString DateToStr(double dateTime);
QString TimeToStr(double dateTime);
QString DateTimeToStr(double dateTime);
QString DateTimeToStr(double dateTime, const TFormatSettings& settings);

bool TryStrToDate(const QString& text, double& value);
bool TryStrToTime(const QString& text, double& value);
bool TryStrToDateTime(const QString& text, double& value);
bool TryStrToDate(const QString& text, double& value, const TFormatSettings& settings);
bool TryStrToTime(const QString& text, double& value, const TFormatSettings& settings);
bool TryStrToDateTime(const QString& text, double& value, const TFormatSettings& settings);
// ISO 8601 without a zone, as stores and other programs write it: "yyyy-M-d",
// optionally followed by "T" or a blank and "H:m[:s[.fff]]"; month, day and
// time fields with or without their leading zero.
bool TryIsoStrToDateTime(const QString& text, double& value);
double StrToDate(const QString& text);
double StrToTime(const QString& text);
double StrToDateTime(const QString& text);

bool TryEncodeDate(int year, int month, int day, double& value);
bool TryEncodeTime(int hour, int min, int sec, int msec, double& value);
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int min, int sec, int msec);
void DecodeDate(double dateTime, int& year, int& month, int& day);
void DecodeTime(double dateTime, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(double dateTime); // 1 = Sunday
bool IsLeapYear(int year);
extern const int MonthDays[2][12]; // [IsLeapYear][month - 1]
int DaysInMonth(int year, int month);
double Now();
double Date();
double Time();
double IncMonth(double dateTime, int months = 1);

// Round: ties go to the even neighbour.
double RoundTiesToEven(double value);
// Round to an integer, raising EInvalidOp when the result does not fit.
qint64 Round(double value);
qint64 Trunc(double value);
double Int(double value);
double Frac(double value);
// a * b / c rounded, with a 64-bit intermediate; -1 when c is 0.
int MulDiv(int a, int b, int c);

} // namespace platform
