/*
 * Compares names and builds their keys one UTF-16 unit at a time through FoldNameChar, so two
 * names compare as 0 exactly when their keys are equal.
 */
#include "platform/runtime/names.h"

#include <algorithm>

namespace platform {

int CompareNames(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = FoldNameChar(a.at(i).unicode());
        const char16_t y = FoldNameChar(b.at(i).unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the shared length matches, the shorter name comes first: "Ab" before "Abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString NameKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key)
        c = QChar(FoldNameChar(c.unicode()));
    return key;
}

} // namespace platform
