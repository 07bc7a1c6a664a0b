#pragma once

#include <QString>

// The attribute texts of prepared-page differences: ` <prefix>.<name>="<value>"`,
// with the value already in its written form (numbers in decimal, text escaped).
namespace vizadivive {

inline QString frxDiffAttribute(const QString& prefix, const char* name, const QString& value)
{
    return QStringLiteral(" %1.%2=\"%3\"").arg(prefix, QLatin1String(name), value);
}

inline QString frxDiffBool(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace vizadivive
