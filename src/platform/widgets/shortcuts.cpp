/*
 * Translates between a 16-bit shortcut and its display text. KeyName serves both directions: text
 * is read back by trying the key codes until a name matches, so a name added there can be read as
 * well as shown.
 */
#include "platform/widgets/shortcuts.h"

#include "platform/runtime/names.h"
#include "platform/runtime/typeinfo.h"

namespace platform {

namespace {

QString KeyName(int key)
{
    // The codes of letters and digits are their character codes, so no table is needed.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return QString(QChar(key));
    if (key >= VK_F1 && key <= VK_F24)
        return QStringLiteral("F%1").arg(key - VK_F1 + 1);
    switch (key) {
    case VK_BACK: return QStringLiteral("BkSp");
    case VK_TAB: return QStringLiteral("Tab");
    case VK_RETURN: return QStringLiteral("Enter");
    case VK_ESCAPE: return QStringLiteral("Esc");
    case VK_SPACE: return QStringLiteral("Space");
    case VK_PRIOR: return QStringLiteral("PgUp");
    case VK_NEXT: return QStringLiteral("PgDn");
    case VK_END: return QStringLiteral("End");
    case VK_HOME: return QStringLiteral("Home");
    case VK_LEFT: return QStringLiteral("Left");
    case VK_UP: return QStringLiteral("Up");
    case VK_RIGHT: return QStringLiteral("Right");
    case VK_DOWN: return QStringLiteral("Down");
    case VK_INSERT: return QStringLiteral("Ins");
    case VK_DELETE: return QStringLiteral("Del");
    default: return {};
    }
}

struct Modifier {
    TShortCut bit;
    QLatin1String text;
};

// The order here is the order in the text: Ctrl and Shift together give "Shift+Ctrl+".
constexpr Modifier kModifiers[] = {
    {scShift, QLatin1String("Shift+")},
    {scCtrl, QLatin1String("Ctrl+")},
    {scAlt, QLatin1String("Alt+")},
};

} // namespace

const TTypeInfo& TypeInfoTShortCut()
{
    static const TTypeInfo t = TTypeInfo::Ordinal(QStringLiteral("TShortCut"));
    return t;
}

QString NoShortCutText()
{
    return QStringLiteral("(None)");
}

QString ShortCutToText(TShortCut shortCut)
{
    const QString name = KeyName(shortCut & 0xFF);
    if (name.isEmpty())
        return {};
    QString text;
    for (const Modifier& m : kModifiers)
        if (shortCut & m.bit)
            text += m.text;
    return text + name;
}

TShortCut TextToShortCut(const QString& text)
{
    TShortCut modifiers = 0;
    QStringView rest(text);
    // Passes repeat until one finds no modifier, which allows any order: for "Alt+Shift+A" the
    // first pass takes "Alt+" and the second "Shift+".
    for (bool found = true; found;) {
        found = false;
        for (const Modifier& m : kModifiers)
            if (rest.size() >= m.text.size() && SameName(rest.left(m.text.size()), QString(m.text))) {
                modifiers |= m.bit;
                rest = rest.mid(m.text.size());
                found = true;
            }
    }
    if (rest.isEmpty())
        return 0;
    // "Ctrl+A" matches at key 0x41 and gives 0x4041.
    for (int key = 1; key < 256; ++key) {
        const QString name = KeyName(key);
        if (!name.isEmpty() && SameName(rest, QStringView(name)))
            return ShortCut(key, modifiers);
    }
    return 0;
}

} // namespace platform
