/*
 * Translates between numeric constants and their names by scanning small fixed tables from front
 * to back. One pair of search functions serves both tables, and the cursor helpers fall back to
 * plain decimal so that a cursor without a name survives being written out and read back. The
 * tables are constant and the functions keep no state, so calls may come in any order.
 */
#include "platform/runtime/ident_tables.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/names.h"

namespace platform {

std::span<const TIdentMapEntry> CharsetNames()
{
    // Static storage keeps the array alive after the return; the span only points at it.
    static constexpr TIdentMapEntry table[] = {
        {ANSI_CHARSET, "ANSI_CHARSET"},
        {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
        {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
        {MAC_CHARSET, "MAC_CHARSET"},
        {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
        {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
        {JOHAB_CHARSET, "JOHAB_CHARSET"},
        {GB2312_CHARSET, "GB2312_CHARSET"},
        {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
        {GREEK_CHARSET, "GREEK_CHARSET"},
        {TURKISH_CHARSET, "TURKISH_CHARSET"},
        {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
        {HEBREW_CHARSET, "HEBREW_CHARSET"},
        {ARABIC_CHARSET, "ARABIC_CHARSET"},
        {BALTIC_CHARSET, "BALTIC_CHARSET"},
        {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
        {THAI_CHARSET, "THAI_CHARSET"},
        {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
        {OEM_CHARSET, "OEM_CHARSET"},
    };
    return table;
}

std::span<const TIdentMapEntry> CursorNames()
{
    static constexpr TIdentMapEntry table[] = {
        {crDefault, "crDefault"},
        {crArrow, "crArrow"},
        {crCross, "crCross"},
        {crIBeam, "crIBeam"},
        {crSizeNESW, "crSizeNESW"},
        {crSizeNS, "crSizeNS"},
        {crSizeNWSE, "crSizeNWSE"},
        {crSizeWE, "crSizeWE"},
        {crUpArrow, "crUpArrow"},
        {crHourGlass, "crHourGlass"},
        {crDrag, "crDrag"},
        {crNoDrop, "crNoDrop"},
        {crHSplit, "crHSplit"},
        {crVSplit, "crVSplit"},
        {crMultiDrag, "crMultiDrag"},
        {crSQLWait, "crSQLWait"},
        {crNo, "crNo"},
        {crAppStart, "crAppStart"},
        {crHelp, "crHelp"},
        {crHandPoint, "crHandPoint"},
        {crSizeAll, "crSizeAll"},
        {crNone, "crNone"},
    };
    return table;
}

// A miss leaves ident as it was, so the result must be tested before ident is used.
bool IntToIdent(int value, QString& ident, std::span<const TIdentMapEntry> table)
{
    for (const TIdentMapEntry& entry : table)
        if (entry.Value == value) {
            ident = QLatin1String(entry.Name);
            return true;
        }
    return false;
}

// Digits are not accepted here: "500" matches no name and gives false, and a caller that allows
// numbers parses them itself.
bool IdentToInt(const QString& ident, int& value, std::span<const TIdentMapEntry> table)
{
    for (const TIdentMapEntry& entry : table)
        if (SameName(ident, QString::fromLatin1(entry.Name))) {
            value = entry.Value;
            return true;
        }
    return false;
}

QString CursorToString(TCursor cursor)
{
    QString ident;
    // If no row holds 500, the result is "500", which StringToCursor turns back into 500.
    return CursorToIdent(cursor, ident) ? ident : QString::number(cursor);
}

TCursor StringToCursor(const QString& text)
{
    TCursor cursor = crDefault;
    // Names come first; a number matches none of them and falls through to StrToInt, whose
    // exception passes to the caller.
    return IdentToCursor(text, cursor) ? cursor : StrToInt(text);
}

} // namespace platform
