// Named constants both ways: character sets, cursors and shortcut texts.
#include "platform/runtime/ident_tables.h"
#include "platform/runtime/exceptions.h"
#include "platform/widgets/shortcuts.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Looks each row up from value to name and back. The name must come back in the table's own
// spelling, while the lookup by name gets it in lower case and so must ignore case.
TEST(IdentTables, CharsetsAndCursorsByNameAndValue)
{
    struct Row {
        std::span<const TIdentMapEntry> table;
        const char* name;
        int value;
    };
    const Row rows[] = {
        {CharsetNames(), "ANSI_CHARSET", 0},  {CharsetNames(), "GB2312_CHARSET", 134},
        {CharsetNames(), "OEM_CHARSET", 255}, {CursorNames(), "crDefault", 0},
        {CursorNames(), "crNone", -1},        {CursorNames(), "crHandPoint", -21},
        {CursorNames(), "crSizeAll", -22},    {CursorNames(), "crHSplit", -14},
    };
    for (const Row& r : rows) {
        QString ident;
        // No row has the value 99, so a lookup that leaves it alone cannot pass.
        int value = 99;
        EXPECT_TRUE(IntToIdent(r.value, ident, r.table)) << r.name;
        EXPECT_EQ(ident, QLatin1String(r.name));
        EXPECT_TRUE(IdentToInt(QString::fromLatin1(r.name).toLower(), value, r.table)) << r.name;
        EXPECT_EQ(value, r.value) << r.name;
    }
    // The sizes are pinned, so an entry added to or dropped from a table has to be changed here
    // too.
    EXPECT_EQ(CharsetNames().size(), 19u);
    EXPECT_EQ(CursorNames().size(), 22u);
    QString ident;
    // A failed lookup must leave the caller's value as it was.
    int value = 7;
    EXPECT_FALSE(CharsetToIdent(3, ident));
    EXPECT_FALSE(IdentToCursor(QStringLiteral("crPencil"), value));
    EXPECT_EQ(value, 7);
    // Cursors as texts: a name where there is one, else the number.
    EXPECT_EQ(CursorToString(crDrag), QStringLiteral("crDrag"));
    // A number without a name is written in digits, and digits are read back as a number; a text
    // that is neither raises the conversion error.
    EXPECT_EQ(CursorToString(150), QStringLiteral("150"));
    EXPECT_EQ(StringToCursor(QStringLiteral("CRIBEAM")), crIBeam);
    EXPECT_EQ(StringToCursor(QStringLiteral("-7")), -7);
    EXPECT_THROW(StringToCursor(QStringLiteral("crPencil")), EConvertError);
}

// Each row is checked both ways, so a text read and written again stays the same. Modifiers are
// written in the order Shift, Ctrl, Alt.
TEST(Shortcuts, TextsInThePlatformsOrderAndNames)
{
    struct Row {
        TShortCut shortCut;
        const char* text;
    };
    const Row rows[] = {
        {ShortCut('A', scCtrl), "Ctrl+A"},
        {ShortCut('Z', scCtrl | scAlt), "Ctrl+Alt+Z"},
        {ShortCut(VK_F1, scShift | scCtrl), "Shift+Ctrl+F1"},
        {ShortCut(VK_F1 + 11, 0), "F12"},
        {ShortCut(VK_INSERT, 0), "Ins"},
        {ShortCut(VK_DELETE, scShift), "Shift+Del"},
        {ShortCut(VK_BACK, scShift | scAlt), "Shift+Alt+BkSp"},
        {ShortCut(VK_PRIOR, 0), "PgUp"},
        {ShortCut('7', scAlt), "Alt+7"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ShortCutToText(r.shortCut), QLatin1String(r.text));
        EXPECT_EQ(TextToShortCut(QLatin1String(r.text)), r.shortCut) << r.text;
    }
    // Modifiers in any order and letter case.
    EXPECT_EQ(TextToShortCut(QStringLiteral("ctrl+SHIFT+f1")), ShortCut(VK_F1, scShift | scCtrl));
    // Modifiers without a key, unknown keys and unknown modifiers all give 0, the value for no
    // shortcut, rather than an exception.
    for (const char* text : {"", "Ctrl+", "Ctrl+Enterprise", "Meta+A", "(None)"})
        EXPECT_EQ(TextToShortCut(QLatin1String(text)), 0) << text;
    EXPECT_EQ(ShortCutToText(0), QString());
    // A key without a name gives no text at all, not a bare "Ctrl+".
    EXPECT_EQ(ShortCutToText(ShortCut(0x90, scCtrl)), QString());
}

} // namespace
