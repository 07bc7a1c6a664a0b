#pragma once

#include "platform/widgets/control_events.h"

#include <QString>
#include <QtGlobal>

// Keyboard shortcuts as the platform stores them in menus and templates: the
// key's virtual-key code in the low byte, with the modifier bits above it.
// Their texts ("Shift+Ctrl+F1", "Ins", "BkSp") are the platform's own and
// differ from Qt's key sequences, so they are kept here.
namespace platform {

class TTypeInfo;

using TShortCut = quint16;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

const TTypeInfo& TypeInfoTShortCut();

constexpr TShortCut ShortCut(int key, TShortCut modifiers)
{
    return TShortCut((key & 0xFF) | modifiers);
}

// The shown text when a property holds no shortcut.
QString NoShortCutText();
// "Shift+", "Ctrl+", "Alt+" in that order, then the key's name; a key
// without a name gives empty text, and so does 0.
QString ShortCutToText(TShortCut shortCut);
// The modifiers in any order and letter case, then a key name; 0 when the
// text names no key.
TShortCut TextToShortCut(const QString& text);

} // namespace platform
