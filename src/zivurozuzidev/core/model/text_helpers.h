#pragma once

#include "platform/graphics/canvas.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The line breaker of memo text and the small text, number, file, colour and
// form helpers the report engine, designer and exports share.
namespace platform {
class TBitmap;
class TControl;
class TCustomComboBox;
class TCustomForm;
class TCustomListBox;
class TFont;
class TGraphic;
class TObject;
class TWinControl;
} // namespace platform

namespace zivurozuzidev {

// The mark at the start of a line that is to be justified.
inline constexpr QChar RMJustifyMark = QChar(1);

// Breaks each source line into lines no wider than width pixels, measured on
// canvas with its font: Latin text at blanks and hyphens, East-Asian text
// between any two characters, with closing punctuation kept off the start of
// a line (wordBreak). A word too long for a line is broken character by
// character, or filled into the line's rest with charWrap. Lines broken at a
// word boundary start with RMJustifyMark when addBlank is set. With
// allowHtmlTag the tags change the canvas font as they go and stay in the
// text at no width. measureAlong measures a text by its width; otherwise by
// the heights of its characters, stacked. Returns the height of all lines:
// each line adds lineSpacing plus the tallest character height reached in its
// source line so far.
int RMWrapMemoLines(const QStringList& source, QStringList& dest, platform::TCanvas& canvas, bool addBlank,
                    bool measureAlong, bool allowHtmlTag, bool charWrap, bool wordBreak, int lineSpacing,
                    int width);

// The parts between ";" in order; a final ";" adds no empty part.
void RMSplitBySemicolon(const QString& text, QStringList& list);

platform::TPoint RMCanvasTextExtent(const platform::TCanvas& canvas, const QString& text);
int RMCanvasTextWidth(const platform::TCanvas& canvas, const QString& text);
int RMCanvasTextHeight(const platform::TCanvas& canvas, const QString& text);
// Measured with a copy of font at the screen's 96 pixels per inch.
int RMScreenTextWidth(const QString& text, const platform::TFont& font);
int RMScreenTextHeight(const QString& text, const platform::TFont& font);

// The 32 font-size texts of the size boxes: the 13 Chinese size names, the
// 13 point sizes 5 to 22 standing for them where the default font is not
// 宋体, then 24 to 72.
const QStringList& RMFontSizeNames();
// The height of a named size (index 0 to 12), a negative pixel count.
int RMNamedFontSize(int index);
// The index 0 to 12 of a named height, or -1.
int RMNamedFontSizeIndex(int size);
// Shows size by its name when it is a named height, else number.
void RMShowFontSizeInCombo(platform::TCustomComboBox& combo, int size, int number);
// Selects a named height's entry in the active name set; other sizes change nothing.
void RMSelectFontSizeInList(platform::TCustomListBox& list, int size);
// The chosen size: the typed number without a selection (0 when it is not
// one), a named height for entries 0 to 12, else the entry's number
// (raising the conversion error when it is not one).
int RMFontSizeFromCombo(const platform::TCustomComboBox& combo);
int RMFontSizeFromText(int index, const QString& text);

// Colours of disabled controls: labels grey text, windowed controls (check
// boxes aside) the button face.
void RMSetControlsEnabled(const QList<platform::TControl*>& controls, bool enabled);
// Every child of container, deepest first; edits and combo boxes take the
// inactive border colour while disabled.
void RMEnableControls(platform::TWinControl& container, bool enabled);

// The program's picture of that name ("RM_EMPTY", the empty-picture mark;
// the add-in objects' 16 × 16 palette pictures), or an empty bitmap.
std::unique_ptr<platform::TBitmap> RMLoadBitmapResource(const QString& name);
// Sets the object's string property to text id; nothing for an empty text
// or a missing property.
void RMSetLocalizedStrProp(platform::TObject& object, const QString& propName, int id);

// decimals 0: to the nearest integer, halves to even; otherwise halves away
// from zero at that many decimals.
double RMRound(int decimals, double value);

// "<name><nnnn>.<extension>" and "<name>_I<nnnn>.<extension>" from the file
// name of path, without its folder and extension.
QString RMMakePageFileName(const QString& path, int number, const QString& extension);
QString RMMakeImageFileName(const QString& path, int number, const QString& extension);
// The path with one "/" at its end.
QString RMAppendPathDelimiter(const QString& path);
// RRGGBB, system colours resolved.
QString RMColorToHTMLHex(platform::TColor color);
// The resolution a BMP picture stores, else 96 for both.
void RMGetBitmapDPI(const platform::TGraphic& graphic, int& dpiX, int& dpiY);
QString RMGetWindowsPlatform();
// A new empty file in the report library's folder of the process's private
// temporary folder, removed at exit at the latest; empty when none can be made.
QString RMGetTempFileName();

QString RMMonthToEnglishShort(int month);
QString RMMonthToEnglishLong(int month);
QByteArray RMByteToHex(quint8 value);
// The whole stream as hexadecimal digits, then "#".
QByteArray RMStreamToHexString(platform::TStream& stream);
// Writes the bytes of pairs of hexadecimal digits up to a "#" or the end;
// false at the first character that is not one, keeping the bytes before.
bool RMHexStringToStream(const QByteArray& text, platform::TStream& stream);

double RMStrToFloatSafe(const QString& text);
bool RMIsNumeric(const QString& text);
// The part of text from position (from 1) up to separator; position moves
// past it, or becomes -1 at the end. A separator of several characters is
// matched with a blank each side, ignoring case.
QString RMNextDelimitedPart(const QString& text, const QString& separator, int& position);
// Part n (from 1) of a text whose parts each end with U+0001.
QString RMExtractPart(const QString& text, int n);
// From the first "-" or digit to the last digit, thousands separators removed.
QString RMCleanNumberText(const QString& text);
QString RMTrimTrailingSpaces(const QString& text);
bool RMIsStringVariant(const platform::Variant& value);

// A form's place under the library's registry key plus subkey, section
// "Form\" and its class name.
void RMSaveFormPosition(const QString& subkey, platform::TCustomForm& form);
void RMRestoreFormPosition(const QString& subkey, platform::TCustomForm& form);

// The code page of a character set: the ANSI code page (936) for the default
// set, 2 for the Mac set, 1 for the OEM set.
int RMCharsetCodePage(int charset);
// codePage 0 takes the character set's.
QByteArray RMWideToAnsiString(const QString& text, int charset, int codePage);

} // namespace zivurozuzidev
