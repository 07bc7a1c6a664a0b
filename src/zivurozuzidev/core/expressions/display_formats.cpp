/*
 * Turns a value into printed text by a TRMFormat and a format text. RMExtractDisplayFormat cuts a
 * format off an expression and hands it to RMParseDisplayFormat, which sets the kind and
 * sub-format and strips the leading character. RMFormatValue then branches on the kind and uses
 * either a standard table entry or the remaining text as a custom pattern. Parsing has to come
 * first, or the kind letter would be taken as part of the pattern.
 */
#include "zivurozuzidev/core/expressions/display_formats.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "zivurozuzidev/core/model/resource_manager.h"

using platform::Variant;

namespace zivurozuzidev {

namespace {

enum FormatKind : quint8 { fkText, fkNumber, fkDate, fkTime, fkBoolean };

// The table entry of a standard sub-format, or the custom text.
QString TableOrCustom(const QStringList& table, int index, const QString& custom)
{
    // A table shorter than the sub-format index falls back to the custom text instead of reading
    // past its end.
    return index < table.size() ? table.at(index) : custom;
}

QString FormatNumber(const Variant& value, const TRMFormat& format, const QString& custom,
                     const platform::TFormatSettings& settings)
{
    if (!platform::VarIsNumeric(value))
        return platform::VarToStr(value);
    const double number = value.AsDouble();
    const int decimals = format.FormatPercent;
    using platform::TFloatFormat;
    // Sub-formats 0 and 2 use "#" places, so trailing zeros vanish; 1 and 3 keep a fixed number of
    // decimals. With two decimals the pattern of case 0 is "##0.##".
    switch (format.FormatIndex2) {
    case 0: return platform::FormatFloat(QStringLiteral("##0.") + QString(decimals, u'#'), number, settings);
    case 1: return platform::FloatToStrF(number, TFloatFormat::ffFixed, 15, decimals, settings);
    case 2: return platform::FormatFloat(QStringLiteral("#,##0.") + QString(decimals, u'#'), number, settings);
    case 3: return platform::FloatToStrF(number, TFloatFormat::ffNumber, 15, decimals, settings);
    case 4:
        // The kind letter is already gone here, so "NF2" arrives as "F2" and means fixed with two
        // places, while "N0.00" arrives as "0.00" and is an ordinary pattern.
        if (custom.startsWith(u'F') || custom.startsWith(u'N')) {
            const int places = platform::StrToInt(custom.mid(1));
            return platform::FloatToStrF(number, custom.startsWith(u'F') ? TFloatFormat::ffFixed : TFloatFormat::ffNumber,
                                         15, places, settings);
        }
        return platform::FormatFloat(custom, number, settings);
    default: return {};
    }
}

// The false word stands before the semicolon and the true word after it: "No;Yes" gives "Yes" for
// any nonzero value. Without a semicolon, true gives the whole pattern and false the empty text.
QString FormatBoolean(const Variant& value, const QString& pattern)
{
    const qsizetype semicolon = pattern.indexOf(u';');
    if (value.AsInteger() != 0)
        return semicolon < 0 ? pattern : pattern.mid(semicolon + 1, 255);
    return semicolon < 0 ? QString() : pattern.left(semicolon);
}

} // namespace

void RMParseDisplayFormat(QString& formatText, TRMFormat& format)
{
    if (formatText.isEmpty()) {
        format.FormatIndex1 = fkText;
        format.FormatIndex2 = 0;
        format.FormatdelimiterChar = platform::FormatSettings().DecimalSeparator;
        return;
    }
    const QChar first = formatText.at(0);
    if (first.isDigit() || first == u'N' || first == u'n') {
        format.FormatIndex1 = fkNumber;
        format.FormatIndex2 = 4;
        format.FormatdelimiterChar = QLatin1Char('.');
    } else if (first == u'D' || first == u'd') {
        format.FormatIndex1 = fkDate;
        // 7 lies beyond the standard date entries 0 to 6, which makes RMFormatValue use the custom
        // text. The 4 of the time and Boolean kinds does the same beyond their entries 0 to 3.
        format.FormatIndex2 = 7;
    } else if (first == u'T' || first == u't') {
        format.FormatIndex1 = fkTime;
        format.FormatIndex2 = 4;
    } else if (first == u'B' || first == u'b') {
        format.FormatIndex1 = fkBoolean;
        format.FormatIndex2 = 4;
    } else {
        // Returning before the removal below keeps an unrecognised text whole and the caller's
        // format as it was.
        return;
    }
    formatText.remove(0, 1);
}

void RMExtractDisplayFormat(QString& expression, QString& formatText, TRMFormat& format)
{
    // A " #" wins even when a " :" stands earlier. "Sum #N0.00" is cut at 3, leaving "Sum" as the
    // expression and, after parsing, "0.00" as the format text.
    qsizetype at = expression.indexOf(QLatin1String(" #"));
    if (at < 0)
        at = expression.indexOf(QLatin1String(" :"));
    if (at < 0)
        return;
    formatText = expression.mid(at + 2);
    expression.truncate(at);
    RMParseDisplayFormat(formatText, format);
}

QString RMFormatValue(const Variant& value, const TRMFormat& format, const QString& formatText)
{
    if (value.IsEmpty() || value.IsNull())
        return {};
    // Blank text is returned with its spaces, before a date or number conversion can be tried on
    // it.
    if (value.IsString() && value.AsString().trimmed().isEmpty())
        return value.AsString();
    // The process's settings serve as they are; a copy is made only where
    // the format changes a separator, as texts and numbers are formatted once
    // per printed object.
    const platform::TFormatSettings& current = platform::FormatSettings();
    const TRMSharedTexts& tables = RMSharedTexts();
    try {
        switch (format.FormatIndex1) {
        case fkText:
            if (value.VarType() == platform::varSingle || value.VarType() == platform::varDouble)
                return platform::FloatToStr(value.AsDouble(), current);
            return platform::VarToStr(value);
        case fkNumber: {
            if (format.FormatdelimiterChar == current.DecimalSeparator)
                return FormatNumber(value, format, formatText, current);
            platform::TFormatSettings settings = current;
            settings.DecimalSeparator = format.FormatdelimiterChar;
            return FormatNumber(value, format, formatText, settings);
        }
        case fkDate: {
            const QString pattern = format.FormatIndex2 <= 6 ? TableOrCustom(tables.DateFormats, format.FormatIndex2, formatText)
                                                             : formatText;
            const double date = value.IsString() ? platform::StrToDateTime(value.AsString()) : value.AsDateTime();
            // In a date pattern "/" stands for the separator of the settings. With "-" as that
            // separator, "yyyy/mm/dd" would print dashes, so the copy below forces a real slash.
            if (!pattern.contains(u'/') || current.DateSeparator == u'/')
                return platform::FormatDateTime(pattern, date, current);
            platform::TFormatSettings settings = current;
            settings.DateSeparator = QLatin1Char('/');
            return platform::FormatDateTime(pattern, date, settings);
        }
        case fkTime: {
            const QString pattern = format.FormatIndex2 <= 3 ? TableOrCustom(tables.TimeFormats, format.FormatIndex2, formatText)
                                                             : formatText;
            return platform::FormatDateTime(pattern, value.AsDateTime(), current);
        }
        case fkBoolean: {
            const QString pattern = format.FormatIndex2 <= 3
                ? TableOrCustom(tables.BooleanFormats, format.FormatIndex2, formatText)
                : formatText;
            return FormatBoolean(value, pattern);
        }
        default: return {};
        }
    } catch (const platform::Exception&) {
        // A date text that cannot be parsed or a bad custom number pattern ends here, so one wrong
        // format does not stop the printing.
        return platform::VarToStr(value);
    }
}

} // namespace zivurozuzidev
