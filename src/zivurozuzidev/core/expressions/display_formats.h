#pragma once

#include "platform/runtime/variant.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

// How a value printed by an object becomes text: plain text, a number with
// a number of decimals and a decimal character, a date, a time or a Boolean
// word pair, each from a small table of standard formats or a custom format
// text. Objects keep the format as text (DisplayFormat) and parsed into a
// TRMFormat; a bracketed expression may carry its own format after " #" or
// " :" ("Sum #N0.00").
namespace zivurozuzidev {

struct TRMFormat {
    quint8 FormatIndex1 = 0; // kind: 0 text, 1 number, 2 date, 3 time, 4 Boolean
    quint8 FormatIndex2 = 0; // sub-format within the kind
    quint8 FormatPercent = 0; // decimals of the standard number formats
    QChar FormatdelimiterChar = QLatin1Char('.'); // decimal character of numbers

    friend bool operator==(const TRMFormat&, const TRMFormat&) = default;
};

// The first character of text picks the kind and leaves the text: a digit
// or N (number, custom, delimiter "."), D (date, custom), T (time, custom),
// B (Boolean, custom). An empty text is kind text with the current decimal
// separator. Any other first character changes nothing.
void RMParseDisplayFormat(QString& formatText, TRMFormat& format);
// Splits a format off an expression at its first " #", else its first " :".
// formatText and format come in as the object's own and are replaced only
// when the expression carries a format.
void RMExtractDisplayFormat(QString& expression, QString& formatText, TRMFormat& format);
// The value as text by the format. The process's format settings are never
// changed: the formatting works on a copy. A value the format cannot take
// gives its plain text.
QString RMFormatValue(const platform::Variant& value, const TRMFormat& format, const QString& formatText);

} // namespace zivurozuzidev
