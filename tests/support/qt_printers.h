#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

// How GoogleTest prints Qt's text types in failure messages: as quoted UTF-8,
// not as a list of code units. Every test source sees these (the test
// programs' precompiled header force-includes this file); lists of them print
// through the same functions.

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << "QByteArray(\"" << bytes.toStdString() << "\")";
}
