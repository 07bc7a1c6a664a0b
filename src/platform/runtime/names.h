#pragma once

#include <QString>
#include <QtGlobal>

// How the system compares names: component, class, property and XML element
// names, identifiers of scripts and grammars. The one fold: the ASCII letters
// A–Z equal a–z; every other character equals only itself. Never the locale
// and never Unicode case folding, so a name means the same on every machine
// and a non-ASCII name matches only as it is written.
namespace platform {

inline char16_t FoldNameChar(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Equal under the fold.
inline bool SameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const char16_t* p = a.utf16();
    const char16_t* q = b.utf16();
    for (qsizetype i = 0; i < a.size(); ++i)
        if (p[i] != q[i] && FoldNameChar(p[i]) != FoldNameChar(q[i]))
            return false;
    return true;
}

inline bool SameName(const QString& a, const QString& b)
{
    return SameName(QStringView(a), QStringView(b));
}

// Orders names under the fold (negative, zero, positive), code unit by code
// unit; a name sorts before any longer name it starts.
int CompareNames(const QString& a, const QString& b);

// The folded name, a key for hashes of names.
QString NameKey(const QString& name);

} // namespace platform
