#pragma once

#include "vizadivive/objects/rich_document.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextListFormat>
#include <QTextTableFormat>
#include <vector>

class QTextTableCell;

// What the RTF reader and writer share: code pages of character sets,
// numbering, tables, fonts' family words and the RTF words of special
// characters.
namespace vizadivive::rtfsupport {

inline bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code page a font's \fcharset stands for in RTF: 0 is Western (1252),
// 1 and a font without a character set the document's \ansicpg, 2 the
// symbol font's bytes.
int CodePageOfCharset(int charset, int ansiCodePage);
// Bytes of text in a code page; ASCII needs no converter and stays ASCII
// in a symbol font too.
QString DecodeBytes(const QByteArray& bytes, int codePage);

// \froman … \fbidi as 1 … 7; -1 for another word.
int FontFamilyOfWord(QByteArrayView word);
const char* FontFamilyWord(int family);

// \emdash, \bullet, \lquote …: the character, or 0.
char16_t SpecialCharacter(QByteArrayView word);

// A field whose instruction names a file or a link: its result is not
// trusted in text that comes from report data.
bool IsLinkField(const QString& instruction);

// Size (half points), weight, slant, strike-out, underline type and
// sub- or superscript onto a character format.
void ApplyCharacterState(QTextCharFormat& format, int size, bool bold, bool italic, bool strike, int underline,
                         int script);

// The numbering of a list: kind, the font of its bullet or number, its tab,
// first number and the texts around the number.
struct TNumberingInfo {
    TRxNumbering Kind = TRxNumbering::nsNone;
    int Font = -1; // font number while reading
    QString FontName;
    int Tab = 0;
    int Start = 1;
    QString Before;
    QString After;
    bool operator==(const TNumberingInfo& other) const
    {
        return Kind == other.Kind && FontName == other.FontName && Tab == other.Tab && Start == other.Start
            && Before == other.Before && After == other.After;
    }
};
QTextListFormat ListFormatOf(const TNumberingInfo& numbering);
TNumberingInfo NumberingOf(const QTextListFormat& format);
// "(", ")" and "." around the number as the control's numbering style.
TRxNumberingStyle StyleOf(const TNumberingInfo& numbering);
void SetStyle(TNumberingInfo& numbering, TRxNumberingStyle style);
// The text a list item shows before its text: a bullet, or its number.
QString MarkerText(const TNumberingInfo& numbering, int number);

// A table whose cells end at edges (twips from the left), gap twips inside
// each cell's left and right side, moved left twips, with borders of that
// width (0: none).
QTextTableFormat TableFormatOf(const TRxDocument& document, const std::vector<int>& edges, int gap, int left,
                               int border);
std::vector<int> TableEdges(const QTextTableFormat& format);
void SetCellPadding(const TRxDocument& document, QTextTableCell& cell, int gap);

// The offset of the "}" that closes the group opened at open (the size
// when it never closes); \bin data is passed over.
qsizetype GroupEnd(const QByteArray& rtf, qsizetype open);

// The group opened at open, "{" to "}"; a group the input cuts off is
// closed, so that it can be written into other RTF as it stands.
QByteArray BalancedGroup(const QByteArray& rtf, qsizetype open);

// What an embedded object's group says of its size and the result it shows.
struct TObjectInfo {
    int Width = 0; // twips
    int Height = 0;
    int ScaleX = 100;
    int ScaleY = 100;
    QByteArray Result; // the \result group, "{" to "}"
};
TObjectInfo ScanObject(const QByteArray& group);

} // namespace vizadivive::rtfsupport
