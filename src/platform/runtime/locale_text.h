#pragma once

#include <QLocale>
#include <QString>

// Locale-aware text rules of the run-time library (AnsiCompareText,
// AnsiUpperCase, AnsiLowerCase) under one fixed profile: Simplified Chinese
// (China), the locale the templates were made under. The machine's locale is
// never consulted, so a script sorts and converts text the same everywhere.
namespace platform {

// The fixed profile: zh-CN.
const QLocale& TextLocale();

// Compares without regard to letter case by the profile's collation (Chinese
// by pinyin, accents counted): -1, 0 or 1.
int AnsiCompareText(const QString& a, const QString& b);
// The same collation with letter case counted: -1, 0 or 1.
int AnsiCompareStr(const QString& a, const QString& b);
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);

} // namespace platform
