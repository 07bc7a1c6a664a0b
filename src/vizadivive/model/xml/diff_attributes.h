#pragma once

#include <QString>

#include <algorithm>

// The attribute texts of prepared-page differences: ` <prefix>.<name>="<value>"`,
// with the value already in its written form (numbers in decimal, text escaped).
namespace vizadivive {

inline QString frxDiffAttribute(const QString& prefix, const char* name, const QString& value)
{
    return QStringLiteral(" %1.%2=\"%3\"").arg(prefix, QLatin1String(name), value);
}

// ` <name>="<value>"`, made in one piece: every object put on a prepared
// page writes a few of them.
inline QString frxAttribute(const char* name, const QString& value)
{
    const QLatin1String key(name);
    QString out(key.size() + value.size() + 4, Qt::Uninitialized);
    QChar* at = out.data();
    *at++ = u' ';
    for (char c : key)
        *at++ = QLatin1Char(c);
    *at++ = u'=';
    *at++ = u'"';
    at = std::copy(value.cbegin(), value.cend(), at);
    *at = u'"';
    return out;
}

inline QString frxDiffBool(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace vizadivive
