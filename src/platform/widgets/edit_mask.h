#pragma once

#include <QChar>
#include <QString>

// The platform's edit masks ("!(999) 000-0000;1;_"): the mask itself, then
// optionally ";" and whether the text keeps the literals ("0" drops them),
// then ";" and the blank character. The masked edit control and the script
// function FormatMaskText of both engines share this one engine, so a value
// reads the same typed in a dialog and formatted by a script.
namespace platform {

// The three fields of an edit mask.
struct TEditMaskFields {
    QString mask;
    bool saveLiterals = true;
    QChar blank = QLatin1Char(' ');
};
TEditMaskFields ParseEditMask(const QString& editMask);

// The text an edit mask makes of a value: "0", "9", "#", "L", "l", "A",
// "a", "C", "c" take the next character of the value (the blank when the
// value has run out), ">" and "<" switch to upper and lower case and "<>"
// back, "\" makes the next mask character a literal, "!" is passed over,
// every other character is a literal. When literals are kept, the value
// holds them itself, and a literal that stands there is taken over.
QString FormatMaskText(const QString& editMask, const QString& value);

// The same mask in Qt's input-mask syntax, for typing into a line edit:
// required and optional placeholders map to Qt's, case switches carry over,
// literals that Qt reads as placeholders are escaped, and the blank becomes
// Qt's blank. An empty mask gives an empty input mask (no mask).
QString EditMaskToInputMask(const QString& editMask);

// The text a masked edit reports for what it shows (literals and blanks in
// place): blanks become spaces, and literals are dropped when the mask does
// not keep them.
QString MaskedEditText(const QString& editMask, const QString& shown);

} // namespace platform
