/*
 * Translates between RTF notions (character sets, font words, numbering, table edges, nested
 * groups) and Qt strings and text formats. List and table settings go into Qt's own attributes for
 * display and also into custom rtf:: properties, from which NumberingOf and TableEdges recover the
 * values given to ListFormatOf and TableFormatOf. Group handling rests on one brace scanner,
 * ScanGroup, which GroupEnd and BalancedGroup wrap and ScanObject uses to find where a result
 * group closes. The functions can be called in any order; the one thing that changes between calls
 * is a per-thread cache of supported code pages.
 */
#include "vizadivive/objects/rich_rtf_support.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"

#include <QHash>
#include <QTextTable>
#include <QTextTableCellFormat>
#include <algorithm>

namespace vizadivive::rtfsupport {

// A page found for the charset is used only if the platform can convert it; otherwise the text
// falls back to ansiCodePage. The fallback itself is returned unchecked, so DecodeBytes still has
// to cope with a page that fails.
int CodePageOfCharset(int charset, int ansiCodePage)
{
    int codePage = ansiCodePage;
    switch (charset) {
    case -1:
    case platform::DEFAULT_CHARSET: return ansiCodePage;
    case platform::ANSI_CHARSET: codePage = 1252; break;
    // Returned ahead of the support check because DecodeBytes maps symbol bytes itself and needs
    // no converter for them.
    case platform::SYMBOL_CHARSET: return platform::CP_SYMBOL;
    case platform::MAC_CHARSET: codePage = 10000; break;
    case platform::OEM_CHARSET: codePage = 437; break;
    default:
        try {
            codePage = platform::CharsetToCodePage(charset);
        } catch (const platform::Exception&) {
            // A charset the platform does not know is treated like a font that names none.
            return ansiCodePage;
        }
    }
    // Asking whether a page is supported makes converters: the answers are kept.
    thread_local QHash<int, bool> supported;
    // The cache is thread_local, so it needs no lock; each thread asks once per page.
    auto it = supported.constFind(codePage);
    if (it == supported.constEnd())
        it = supported.insert(codePage, platform::IsCodePageSupported(codePage));
    return *it ? codePage : ansiCodePage;
}

// Conversion failures do not reach the caller: when the converter throws one of the platform's
// exceptions, each byte becomes the Latin-1 character of the same value, so no text is dropped.
QString DecodeBytes(const QByteArray& bytes, int codePage)
{
    // Empty input also passes this test and gives an empty string.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    if (codePage == platform::CP_SYMBOL) {
        // ASCII in a symbol font stays ASCII wherever it stands, as it does
        // in a run of ASCII alone; the other bytes are the font's glyphs.
        QString text(bytes.size(), Qt::Uninitialized);
        // High bytes move to the private use area at U+F000: byte 0xB7 becomes U+F0B7, while 0x41
        // stays "A".
        for (qsizetype i = 0; i < bytes.size(); ++i)
            text[i] = uchar(bytes[i]) < 0x80 ? QChar(uchar(bytes[i])) : QChar(0xF000 | uchar(bytes[i]));
        return text;
    }
    try {
        return platform::CodePageToUnicode(bytes, codePage);
    } catch (const platform::Exception&) {
        return QString::fromLatin1(bytes);
    }
}

namespace {

// The position is the family number, so the order matters. FontFamilyOfWord and FontFamilyWord
// both rely on there being exactly eight entries.
const char* const kFamilies[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};

} // namespace

int FontFamilyOfWord(QByteArrayView word)
{
    for (int i = 0; i < 8; ++i)
        if (word == QByteArrayView(kFamilies[i]))
            return i;
    return -1;
}

const char* FontFamilyWord(int family)
{
    // Clamping keeps the index inside the table, so the -1 that FontFamilyOfWord gives for an
    // unknown word comes out as "fnil".
    return kFamilies[std::clamp(family, 0, 7)];
}

// The word is compared whole and without its backslash. 0 can mean "not found" because no entry
// maps to it.
char16_t SpecialCharacter(QByteArrayView word)
{
    static const struct {
        const char* word;
        char16_t c;
    } specials[] = {
        {"emdash", 0x2014}, {"endash", 0x2013},    {"emspace", 0x2003},   {"enspace", 0x2002},
        {"qmspace", 0x2005}, {"bullet", 0x2022},   {"lquote", 0x2018},    {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},   {"zwnj", 0x200C},
        {"ltrmark", 0x200E}, {"rtlmark", 0x200F},
    };
    for (const auto& s : specials)
        if (word == QByteArrayView(s.word))
            return s.c;
    return 0;
}

// Only the first word of the instruction decides, in any letter case and after leading blanks: "
// hyperlink x" matches, but a longer word that merely begins with LINK does not.
bool IsLinkField(const QString& instruction)
{
    const QString command = instruction.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    static const char* const links[] = {"HYPERLINK", "INCLUDEPICTURE", "INCLUDETEXT", "INCLUDE", "IMPORT",
                                        "LINK",      "DDE",            "DDEAUTO",     "RD",      "EMBED"};
    for (const char* link : links)
        if (command == QLatin1String(link))
            return true;
    return false;
}

void ApplyCharacterState(QTextCharFormat& format, int size, bool bold, bool italic, bool strike, int underline,
                         int script)
{
    // Half points allow sizes such as 21, which is 10.5 points.
    format.setFontPointSize(size / 2.0);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontStrikeOut(strike);
    switch (underline) {
    case 0: format.setUnderlineStyle(QTextCharFormat::NoUnderline); break;
    case 4: format.setUnderlineStyle(QTextCharFormat::DotLine); break;
    case 5: format.setUnderlineStyle(QTextCharFormat::WaveUnderline); break;
    default: format.setUnderlineStyle(QTextCharFormat::SingleUnderline); break;
    }
    // Types without a Qt style of their own, such as 2 and 3, are drawn as a single line, so the
    // number is kept in a property. For 0 and 1 the drawn style says enough, and the property is
    // cleared so that a type left from earlier formatting does not survive.
    if (underline > 1)
        format.setProperty(rtf::UnderlineType, underline);
    else
        format.clearProperty(rtf::UnderlineType);
    format.setVerticalAlignment(script == 1   ? QTextCharFormat::AlignSubScript
                                : script == 2 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignNormal);
}

// Qt's style, prefix and suffix serve the display; the rtf:: properties hold the values that
// NumberingOf reads back. The Font number is not stored, only FontName, so Font is -1 after a
// round trip.
QTextListFormat ListFormatOf(const TNumberingInfo& numbering)
{
    QTextListFormat format;
    format.setIndent(0);
    switch (numbering.Kind) {
    case TRxNumbering::nsArabicNumbers: format.setStyle(QTextListFormat::ListDecimal); break;
    case TRxNumbering::nsLoCaseLetter: format.setStyle(QTextListFormat::ListLowerAlpha); break;
    case TRxNumbering::nsUpCaseLetter: format.setStyle(QTextListFormat::ListUpperAlpha); break;
    case TRxNumbering::nsLoCaseRoman: format.setStyle(QTextListFormat::ListLowerRoman); break;
    case TRxNumbering::nsUpCaseRoman: format.setStyle(QTextListFormat::ListUpperRoman); break;
    default: format.setStyle(QTextListFormat::ListDisc); break;
    }
    if (numbering.Kind != TRxNumbering::nsBullet) {
        format.setNumberPrefix(numbering.Before);
        format.setNumberSuffix(numbering.After);
    }
    format.setProperty(rtf::NumberingKind, int(numbering.Kind));
    format.setProperty(rtf::NumberingTab, numbering.Tab);
    format.setProperty(rtf::NumberingStart, numbering.Start);
    format.setProperty(rtf::NumberingFont, numbering.FontName);
    // Both texts share one property, split by a NUL character. This keeps them for bullets too,
    // which get no prefix or suffix above. NumberingOf cuts at the first NUL, so Before must not
    // contain one.
    format.setProperty(rtf::NumberingStyle, numbering.Before + QChar(0) + numbering.After);
    return format;
}

// A list format without these properties reads as a bullet list with start 1, tab 0 and empty
// texts.
TNumberingInfo NumberingOf(const QTextListFormat& format)
{
    TNumberingInfo numbering;
    numbering.Kind = format.hasProperty(rtf::NumberingKind) ? TRxNumbering(format.intProperty(rtf::NumberingKind))
                                                            : TRxNumbering::nsBullet;
    numbering.Tab = format.intProperty(rtf::NumberingTab);
    numbering.Start = format.hasProperty(rtf::NumberingStart) ? format.intProperty(rtf::NumberingStart) : 1;
    numbering.FontName = format.stringProperty(rtf::NumberingFont);
    const QString around = format.stringProperty(rtf::NumberingStyle);
    numbering.Before = around.section(QChar(0), 0, 0);
    numbering.After = around.section(QChar(0), 1);
    return numbering;
}

// Blanks around the texts are ignored. The enclosed form has to be tested first, since it also
// ends in ")" and would otherwise be taken for nsParenthesis.
TRxNumberingStyle StyleOf(const TNumberingInfo& numbering)
{
    if (numbering.Before.trimmed() == QLatin1String("(") && numbering.After.trimmed() == QLatin1String(")"))
        return TRxNumberingStyle::nsEnclosed;
    if (numbering.After.trimmed() == QLatin1String(")"))
        return TRxNumberingStyle::nsParenthesis;
    if (numbering.After.trimmed() == QLatin1String("."))
        return TRxNumberingStyle::nsPeriod;
    return TRxNumberingStyle::nsSimple;
}

// Replaces both texts, so any others set before are lost. StyleOf gives the same style back for
// the four it knows.
void SetStyle(TNumberingInfo& numbering, TRxNumberingStyle style)
{
    numbering.Before = style == TRxNumberingStyle::nsEnclosed ? QStringLiteral("(") : QString();
    numbering.After = style == TRxNumberingStyle::nsPeriod ? QStringLiteral(".")
        : style == TRxNumberingStyle::nsSimple             ? QString()
                                                           : QStringLiteral(")");
}

namespace {

// Counts in base 26 without a zero digit, which is why 1 is subtracted at each step: 26 gives "z";
// 27 gives "a", leaves 26 / 26 = 1 and gives another "a", so "aa". Numbers below 1 are shown as 1.
QString Letters(int n, bool upper)
{
    QString text;
    for (int v = std::max(1, n); v > 0; v = (v - 1) / 26)
        text.prepend(QChar(char16_t((upper ? u'A' : u'a') + (v - 1) % 26)));
    return text;
}

// Takes the largest part that still fits, again and again; the pairs such as "cm" and "iv" stand
// in the table in falling order so that no subtraction rule is needed. 1994 becomes "m", "cm",
// "xc", "iv". Values outside 1 to 3999 are clamped, so 0 shows as "i".
QString Roman(int n, bool upper)
{
    static const struct {
        int value;
        const char* text;
    } parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    int v = std::clamp(n, 1, 3999);
    for (const auto& part : parts)
        for (; v >= part.value; v -= part.value)
            text += QLatin1String(part.text);
    return upper ? text.toUpper() : text;
}

} // namespace

// The number is used as given; Start is not added here. Bullets and nsNone leave out the Before
// and After texts.
QString MarkerText(const TNumberingInfo& numbering, int number)
{
    QString value;
    switch (numbering.Kind) {
    case TRxNumbering::nsNone: return {};
    case TRxNumbering::nsBullet: return QString(QChar(0x2022));
    case TRxNumbering::nsArabicNumbers: value = QString::number(number); break;
    case TRxNumbering::nsLoCaseLetter: value = Letters(number, false); break;
    case TRxNumbering::nsUpCaseLetter: value = Letters(number, true); break;
    case TRxNumbering::nsLoCaseRoman: value = Roman(number, false); break;
    case TRxNumbering::nsUpCaseRoman: value = Roman(number, true); break;
    }
    return numbering.Before + value + numbering.After;
}

QTextTableFormat TableFormatOf(const TRxDocument& document, const std::vector<int>& edges, int gap, int left,
                               int border)
{
    QTextTableFormat format;
    format.setBorder(document.ToScaledUnits(border));
    format.setBorderStyle(border > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setMargin(0);
    // A negative left gives no margin here, but the TableLeft property below keeps its sign.
    format.setLeftMargin(document.ToScaledUnits(std::max(0, left)));
    format.setAlignment(Qt::AlignLeft);
    QList<QTextLength> widths;
    QList<int> stored;
    // Edges are positions, so each width is the distance from the edge before, starting at left.
    // Every column gets at least 1, and previous moves on by at least 1 to make up for it: with
    // left 0, edges 1440, 1440, 2880 give widths 1440, 1, 1439, which still end at 2880.
    int previous = left;
    for (int edge : edges) {
        widths.append(QTextLength(QTextLength::FixedLength, document.ToScaledUnits(std::max(1, edge - previous))));
        stored.append(edge);
        previous = std::max(previous + 1, edge);
    }
    format.setColumnWidthConstraints(widths);
    // The edges are stored unscaled and unadjusted, so TableEdges returns exactly what was passed
    // in.
    format.setProperty(rtf::TableCellEdges, QVariant::fromValue(stored));
    format.setProperty(rtf::TableGap, gap);
    format.setProperty(rtf::TableLeft, left);
    format.setProperty(rtf::TableBorderWidth, border);
    return format;
}

// Stored edges win. Without them the edges are built by adding up the column widths from the
// table's left, each counted as at least 1 so that the edges keep rising: widths 100, 0, 50 from 0
// give 100, 101, 151.
std::vector<int> TableEdges(const QTextTableFormat& format)
{
    const QList<int> stored = format.property(rtf::TableCellEdges).value<QList<int>>();
    if (!stored.isEmpty())
        return {stored.begin(), stored.end()};
    std::vector<int> edges;
    int x = format.intProperty(rtf::TableLeft);
    for (const QTextLength& width : format.columnWidthConstraints()) {
        x += std::max(1, int(width.rawValue()));
        edges.push_back(x);
    }
    return edges;
}

void SetCellPadding(const TRxDocument& document, QTextTableCell& cell, int gap)
{
    // Starts from the cell's present format so that its other properties survive when it is set
    // back.
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    format.setLeftPadding(document.ToScaledUnits(gap));
    format.setRightPadding(document.ToScaledUnits(gap));
    format.setTopPadding(0);
    format.setBottomPadding(0);
    cell.setFormat(format);
}

namespace {

// Where the group opened at open closes, passing over escaped braces and
// \bin data. An input that ends first gives its size, the depth still open
// and, where the end cuts a control word or binary data, where that starts.
struct TGroupScan {
    qsizetype End;
    int Depth = 0;
    qsizetype Cut = -1;
};

// The byte at open must be the "{" itself: the scan ends when the depth comes back to zero, so
// starting elsewhere would miscount. On success End is the offset of the closing brace, with Depth
// 0 and Cut -1.
TGroupScan ScanGroup(const QByteArray& rtf, qsizetype open)
{
    int depth = 0;
    const qsizetype size = rtf.size();
    for (qsizetype i = open; i < size; ++i) {
        const char c = rtf[i];
        if (c == '\\') {
            if (i + 1 >= size)
                return {size, depth, i};
            if (rtf[i + 1] == '{' || rtf[i + 1] == '}' || rtf[i + 1] == '\\') {
                // Skips the escaped character, so that "\{" does not count as a brace and the
                // second half of "\\" does not start a new escape.
                ++i;
            } else if (QByteArrayView(rtf).sliced(i + 1).startsWith("bin")) {
                // Binary data may hold any byte, braces included, so its length is read and the
                // data jumped over. For "\bin3 " followed by three bytes, j stands 6 past the
                // backslash and i is set to 8 past it; the loop's own step then lands on the byte
                // after the data.
                qsizetype j = i + 4;
                qint64 n = 0;
                // The bound on n stops a long run of digits from overflowing.
                while (j < size && rtf[j] >= '0' && rtf[j] <= '9' && n < (qint64(1) << 40))
                    n = n * 10 + (rtf[j++] - '0');
                // One blank after the number belongs to the control word, not to the data.
                if (j < size && rtf[j] == ' ')
                    ++j;
                if (j + n > size)
                    return {size, depth, i};
                i = j + n - 1;
            }
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return {i, 0};
        }
    }
    return {size, depth};
}

} // namespace

qsizetype GroupEnd(const QByteArray& rtf, qsizetype open)
{
    return ScanGroup(rtf, open).End;
}

// End below the input's size means the group closed, and it is copied unchanged. Otherwise "{a{b"
// has depth 2 and becomes "{a{b}}".
QByteArray BalancedGroup(const QByteArray& rtf, qsizetype open)
{
    const TGroupScan scan = ScanGroup(rtf, open);
    if (scan.End < rtf.size())
        return rtf.mid(open, scan.End + 1 - open);
    // What the end cuts off goes; the groups still open are closed.
    const qsizetype end = scan.Cut >= 0 ? scan.Cut : rtf.size();
    // The cut has to come before the braces are added: a lone backslash at the end would escape
    // the first of them, and unfinished \bin data would swallow them.
    return rtf.mid(open, end - open) + QByteArray(scan.Depth, '}');
}

// Sizes and scales that are not found keep the defaults of TObjectInfo, and Result stays empty
// when there is no \result group.
TObjectInfo ScanObject(const QByteArray& group)
{
    TObjectInfo info;
    // Takes the first place where the word is directly followed by a digit or a minus sign; a
    // longer word that only begins the same way is passed over and the search goes on. At most ten
    // characters are read, sign included, and a number that does not fit an int leaves value as it
    // was.
    const auto number = [&group](const char* word, int& value) {
        const QByteArray key = QByteArray("\\") + word;
        qsizetype at = 0;
        while ((at = group.indexOf(key, at)) >= 0) {
            qsizetype i = at + key.size();
            if (i < group.size() && (group[i] == '-' || (group[i] >= '0' && group[i] <= '9'))) {
                bool ok = false;
                qsizetype j = i + 1;
                while (j < group.size() && group[j] >= '0' && group[j] <= '9' && j - i < 10)
                    ++j;
                const int v = group.mid(i, j - i).toInt(&ok);
                if (ok)
                    value = v;
                return;
            }
            at = i;
        }
    };
    number("objw", info.Width);
    number("objh", info.Height);
    number("objscalex", info.ScaleX);
    number("objscaley", info.ScaleY);
    const qsizetype result = group.indexOf("{\\result");
    if (result >= 0) {
        const qsizetype end = GroupEnd(group, result);
        // GroupEnd gives the size when the group never closes; the min then keeps the length
        // within the input, and Result runs to the end of the data.
        info.Result = group.mid(result, std::min(end, group.size() - 1) + 1 - result);
    }
    return info;
}

} // namespace vizadivive::rtfsupport
