#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>
#include <span>

// The platform's colour values: a 32-bit integer with red in the low byte and
// blue in the third. A value with the high byte 0xFF is a system colour
// (0xFF000000 plus the system-colour index); clNone and clDefault are marks,
// not colours. System colours resolve through one fixed table of default
// values, never the desktop's theme, so a template draws alike on every machine.
namespace platform {

using TColor = qint32;

constexpr TColor RGB(int r, int g, int b)
{
    return TColor(quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16));
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index)
{
    return TColor(0xFF000000u | quint32(index));
}

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

struct TColorName {
    TColor Value;
    const char* Name;
};

// The 52 named colours in the platform's table order: the twenty plain
// colours, then the system colours, clDefault and clNone by name.
std::span<const TColorName> ColorNames();

// "clRed" → clRed; false for an unknown name (letter case ignored).
bool IdentToColor(const QString& ident, TColor& color);
// clRed → "clRed"; false when the value has no name.
bool ColorToIdent(TColor color, QString& ident);
// The name when there is one, else "$00BBGGRR" as the platform writes colours.
QString ColorToString(TColor color);
// A colour name or a number (decimal or "$" hexadecimal); raises EConvertError otherwise.
TColor StringToColor(const QString& text);

// System colours (any negative value, by its low byte) to their fixed
// default values; other values unchanged.
TColor ColorToRGB(TColor color);
// The colour as Qt draws it (system colours resolved; clNone and clDefault
// draw as the low 24 bits, which is how a device context reads them).
QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);
// QRgb (0xAARRGGBB) to TColor and back, opaque.
inline TColor RgbToColor(quint32 rgb)
{
    return RGB(int(rgb >> 16), int(rgb >> 8), int(rgb));
}
inline quint32 ColorToRgb(TColor color)
{
    const quint32 c = quint32(ColorToRGB(color));
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

} // namespace platform
