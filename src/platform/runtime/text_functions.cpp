/*
 * Cuts, trims and quotes text by value: each routine returns a new string and leaves its argument
 * unchanged.
 */
#include "platform/runtime/text_functions.h"

#include <algorithm>

namespace platform {

QString Copy(const QString& text, qint64 from, qint64 count)
{
    if (from < 1)
        from = 1;
    if (count <= 0 || from > text.size())
        return QString();
    // With "abcde", from 4 and count 10, two characters remain, so the result is "de". The minimum
    // is taken in 64 bits, before narrowing to qsizetype.
    return text.mid(qsizetype(from - 1), qsizetype(std::min<qint64>(count, text.size() - from + 1)));
}

QString Trim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && text.at(first).unicode() <= 32)
        ++first;
    while (last >= first && text.at(last).unicode() <= 32)
        --last;
    return text.mid(first, last - first + 1);
}

QString CsvField(const QString& text, QChar delimiter, bool forceQuotes)
{
    const QChar quote = QLatin1Char('"');
    const bool needed = std::any_of(text.cbegin(), text.cend(), [delimiter, quote](QChar c) {
        return c == delimiter || c == quote || c.unicode() < 32;
    });
    if (!needed && !forceQuotes)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the enclosing ones are added, which must stay single.
    quoted.replace(quote, QLatin1String("\"\""));
    return quote + quoted + quote;
}

} // namespace platform
