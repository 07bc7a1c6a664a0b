#pragma once

#include "platform/widgets/cursors.h"

#include <QString>
#include <span>

// The platform's tables of named constants that property editors and
// templates show as words: the character sets of fonts and the standard
// cursors, each in the platform's table order. Names compare with the
// ASCII letters' case ignored.
namespace platform {

struct TIdentMapEntry {
    int Value;
    const char* Name;
};

// "ANSI_CHARSET" 0 to "OEM_CHARSET" 255, the nineteen character sets.
std::span<const TIdentMapEntry> CharsetNames();
// "crDefault" 0 to "crNone" -1, the twenty-two standard cursors.
std::span<const TIdentMapEntry> CursorNames();

// The name of a value, the first in the table when two share it; false
// when none has it.
bool IntToIdent(int value, QString& ident, std::span<const TIdentMapEntry> table);
// The value of a name; false for an unknown name.
bool IdentToInt(const QString& ident, int& value, std::span<const TIdentMapEntry> table);

inline bool CharsetToIdent(int charset, QString& ident)
{
    return IntToIdent(charset, ident, CharsetNames());
}
inline bool IdentToCharset(const QString& ident, int& charset)
{
    return IdentToInt(ident, charset, CharsetNames());
}
inline bool CursorToIdent(TCursor cursor, QString& ident)
{
    return IntToIdent(cursor, ident, CursorNames());
}
inline bool IdentToCursor(const QString& ident, TCursor& cursor)
{
    return IdentToInt(ident, cursor, CursorNames());
}
// A cursor's name, or its number in decimal when it has none.
QString CursorToString(TCursor cursor);
// The cursor of a name or of a number in decimal; any other text raises
// EConvertError "'%s' is not a valid integer value".
TCursor StringToCursor(const QString& text);

} // namespace platform
