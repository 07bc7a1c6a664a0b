#pragma once

#include <QString>

// Text routines of the run-time library that the expression functions of
// both report engines offer under the same rules.
namespace platform {

// count characters from position from (1-based). A start below 1 counts as
// 1; a start past the end or a count of 0 or less gives the empty text.
QString Copy(const QString& text, qint64 from, qint64 count);
// Without leading and trailing blanks and control characters.
QString Trim(const QString& text);

// One field of a delimited (CSV) record: enclosed in double quotes, its inner
// quotes doubled, when it holds the delimiter, a double quote or a control
// character (a line break among them), or when forced; otherwise as it is.
// A reader then gets back exactly the text, whatever it holds.
QString CsvField(const QString& text, QChar delimiter, bool forceQuotes = false);

} // namespace platform
