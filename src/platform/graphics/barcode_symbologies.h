#pragma once

#include <QByteArray>
#include <QString>

// The published tables of the one-dimensional symbologies both report
// engines draw, and their check characters. Patterns are written bar first:
// "narrow/wide" tables with 0 for a narrow and 1 for a wide element, "width"
// tables with the element's width in modules, 1 to 4. Digits reach the check
// routines as characters; a character that is no digit raises the run-time
// library's EConvertError "'x' is not a valid integer value".
namespace platform {

// Two-of-five weights of the digits 0 to 9 (1 for a wide element).
extern const char* const BarcodeTwoOfFive[10];

// Code 39: the 43 data characters by value, and the nine elements of each
// (value 43 is the start and stop character "*").
inline constexpr char BarcodeCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
extern const char* const BarcodeCode39Patterns[44];
inline constexpr int BarcodeCode39Star = 43;

// The full-ASCII sequences of characters 0 to 127 shared by Code 39 and
// Code 93: a shift character ("$", "%", "/", "+") and a letter, or the
// character itself.
extern const char* const BarcodeFullAscii[128];
// The same sequence written with Code 93's shift characters "[" ($), "]" (%),
// "{" (/) and "}" (+).
QByteArray BarcodeCode93FullAscii(quint8 character);

// Code 93: the 43 data characters and the four shifts "[", "]", "{", "}", by
// value, with their six widths; the start's widths, and the stop's with its
// termination bar.
inline constexpr char BarcodeCode93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
extern const char* const BarcodeCode93Widths[47];
inline constexpr char BarcodeCode93Start[] = "111141";
inline constexpr char BarcodeCode93Stop[] = "1111411";
// The C and K check values of the data values (C: weights 1 to 20 from the
// right; K: weights 1 to 15 with C included).
void BarcodeCode93Checks(const int* values, int count, int& c, int& k);

// Code 128: symbols 0 to 105 as six widths, the stop's seven, and the
// check symbol of a start value and data values (position 1 first).
extern const char* const BarcodeCode128Widths[106];
inline constexpr char BarcodeCode128Stop[] = "2331112";
inline constexpr int BarcodeCode128StartA = 103;
inline constexpr int BarcodeCode128StartB = 104;
inline constexpr int BarcodeCode128StartC = 105;
inline constexpr int BarcodeCode128FNC1 = 102;
// The symbol of a character in code set A or B; -1 when the set lacks it.
int BarcodeCode128Value(quint8 character, char set);

// EAN and UPC digit groups as element codes ("0" to "3" a space of one to
// four modules, "5" to "8" a bar): L (odd parity) and G (even parity) start
// with a space, R with a bar.
extern const char* const BarcodeEanL[10];
extern const char* const BarcodeEanG[10];
extern const char* const BarcodeEanR[10];
// Parity of EAN-13 digits 2 to 7 by the first digit ("A" L, "B" G).
extern const char* const BarcodeEan13Parity[10];
// UPC-E number system 0 parity by check digit ("B" where G).
extern const char* const BarcodeUpcEParity[10];
// Five-digit add-on parity by its check digit ("B" where G).
extern const char* const BarcodeAddOn5Parity[10];

// Codabar: the twenty characters and their seven elements (narrow/wide).
inline constexpr char BarcodeCodabarChars[] = "0123456789-$:/.+ABCD";
extern const char* const BarcodeCodabarPatterns[20];

// POSTNET: five bars per digit, 1 for a full bar.
extern const char* const BarcodePostNet[10];

// Element codes ("0" to "3" spaces, "5" to "8" bars of one to four modules)
// appended for a narrow/wide pattern (bar first, 1 wide) and for a string
// of widths 1 to 4 (bar first).
void BarcodeAppendNarrowWide(QByteArray& out, const char* pattern);
void BarcodeAppendWidths(QByteArray& out, const char* widths);

// The element codes of the EAN and UPC symbols of checked digits: EAN-13 of
// thirteen, EAN-8 of eight, UPC-A of twelve, UPC-E of six with the check
// digit that picks their parity, and the two- and five-digit add-ons (the
// five-digit one's parity from its check digit).
QByteArray BarcodeEan13Bars(const QByteArray& digits);
QByteArray BarcodeEan8Bars(const QByteArray& digits);
QByteArray BarcodeUpcABars(const QByteArray& digits);
QByteArray BarcodeUpcEBars(const QByteArray& six, char check, bool numberSystem1);
QByteArray BarcodeAddOn2Bars(const QByteArray& two);
QByteArray BarcodeAddOn5Bars(const QByteArray& five, int check);

// The digits followed by their modulo 10 check digit: weight 3 on the
// rightmost digit, then 1, 3, … leftwards.
QByteArray BarcodeModulo10(const QByteArray& digits);
// The add-on check digit: weights 3 on the rightmost, then 9, 3, … leftwards.
int BarcodeAddOnCheck(const QByteArray& digits);
// MSI's check digit: from the rightmost digit every other digit doubled,
// the digits of the products summed.
int BarcodeMSICheck(const QByteArray& digits);
// The UPC-A number a UPC-E symbol of six digits stands for (eleven digits,
// without check digit), which scanners expand and verify.
QByteArray BarcodeUpcEExpanded(const QByteArray& six, bool numberSystem1);

// The text as 8-bit bytes in the code page (0 the ANSI one, 65001 UTF-8). A
// character the code page lacks raises EConvertError: a "?" in its place
// would print a symbol that disagrees with the data.
QByteArray BarcodeBytes(const QString& text, int codePage);

} // namespace platform
