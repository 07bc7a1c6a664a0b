#pragma once

#include "platform/string_list.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Small helpers shared by the test programs.
namespace testsupport {

// Path of a fixture under tests/data.
inline QString DataPath(const QString& relative)
{
    return QStringLiteral(KELVORA_TEST_DATA "/") + relative;
}

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// The lines of any string list, for comparing with an expected list.
inline QStringList Lines(const platform::TStrings& list)
{
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i)
        lines << list.Strings(i);
    return lines;
}

} // namespace testsupport
