// The RTF writer. Character formatting is written as the changes from one
// run to the next, paragraph formatting in full after each \pard, so the
// output depends only on the document: the reader rebuilds the same
// document from it and writing that again gives the same bytes.
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/objects/rich_rtf.h"
#include "vizadivive/objects/rich_rtf_support.h"

#include <QHash>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <cmath>
#include <optional>
#include <vector>

namespace vizadivive {

using namespace rtfsupport;

namespace {

// What makes two fonts one entry of the font table: they share a number when all four fields are
// equal. The same name with another character set is a separate entry, since the set decides how
// the bytes of the text are read.
struct TFontKey {
    QString Name;
    int Charset = platform::DEFAULT_CHARSET;
    int Family = 0;
    int Pitch = 0;
    bool operator==(const TFontKey&) const = default;
};

// Takes in the same four fields that operator== compares, so equal keys hash alike. A field added
// to the struct has to be added here as well.
size_t qHash(const TFontKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Name, key.Charset, key.Family, key.Pitch);
}

// The character formatting the reader keeps while it reads.
struct TCharKey {
    // The defaults are the formatting assumed before the first run, so text that matches them gets
    // no control words. Size is in half points: 24 means 12 points. Font 0 is the one named by
    // \deff0, and colour 0 is the empty first entry of the colour table, which stands for no
    // colour of its own.
    int Font = 0;
    int Size = 24;
    bool Bold = false;
    bool Italic = false;
    bool Strike = false;
    bool Protect = false;
    bool Hidden = false;
    bool Disabled = false;
    int Underline = 0;
    int Script = 0;
    int Offset = 0;
    int Fore = 0;
    int Back = 0;
    bool operator==(const TCharKey&) const = default;
};

// Returns null for a kind that has no picture word. WritesPicture and WritePicture both take null
// to mean that the picture is left out.
const char* PictureWord(TRxPictureKind kind)
{
    switch (kind) {
    case TRxPictureKind::pkPng: return "\\pngblip";
    case TRxPictureKind::pkJpeg: return "\\jpegblip";
    case TRxPictureKind::pkEmf: return "\\emfblip";
    case TRxPictureKind::pkWmf: return "\\wmetafile8";
    case TRxPictureKind::pkDib: return "\\dibitmap0";
    default: return nullptr;
    }
}

// Builds the text in one pass over the frames of the document. The body comes first, because fonts
// and colours get their numbers as runs ask for them; Write then puts the header with the finished
// tables in front. One object serves one call of Write, as the numbers and the current formatting
// carry on from block to block.
class TRtfWriter {
public:
    // The range is in document positions, with the end left out. A negative start becomes 0, and a
    // negative end becomes the position of the document's last paragraph separator, so the last
    // character of text is still inside.
    TRtfWriter(const TRxDocument& document, int from, int to, bool objects)
        : doc_(document), from_(std::max(0, from)), to_(to < 0 ? document.characterCount() - 1 : to), objects_(objects)
    {
    }
    QByteArray Write();

private:
    void WriteFrame(QTextFrame* frame);
    void WriteTable(QTextTable* table);
    // The end word closes the paragraph: \par in running text and between the paragraphs of a
    // cell, \cell for the last one of a cell.
    void WriteBlock(const QTextBlock& block, bool inTable, const char* end);
    void WriteParagraphFormat(const QTextBlock& block, bool inTable);
    void WriteNumbering(const QTextBlock& block);
    void WriteRuns(const QTextBlock& block);
    // index: the format's number in the document, by which its key is kept.
    void WriteCharFormat(const QTextCharFormat& format, int index);
    void WritePicture(const QTextImageFormat& format);
    // Whether WritePicture writes anything for the picture.
    bool WritesPicture(const QTextImageFormat& format) const;
    void WriteText(const QString& text, const QTextCharFormat& format);
    void WriteLink(const QString& text, const QTextCharFormat& format);

    void Control(const char* word);
    void Control(const char* word, qint64 value);
    void Literal(char c);
    int FontIndex(const QTextCharFormat& format);
    int FontIndex(const TFontKey& key);
    int ColorIndex(const QColor& color);
    TCharKey KeyOf(const QTextCharFormat& format, int index);

    // Held by reference: the document must outlive the writer and stay unchanged meanwhile, since
    // keys_ is indexed by its format numbers.
    const TRxDocument& doc_;
    int from_;
    int to_;
    bool objects_;
    // Read once, so that the \ansicpg of the header, the character set given to default fonts and
    // the bytes of the text agree. On a system with another code page the bytes written can
    // differ.
    int ansiCodePage_ = platform::AnsiCodePage();
    QByteArray out_;
    bool space_ = false; // a control word waits for its delimiter
    std::vector<TFontKey> fonts_;
    QHash<TFontKey, int> fontIndex_;
    // The colour at place i has number i + 1, as number 0 belongs to the empty entry in front.
    std::vector<QRgb> colors_;
    QHash<QRgb, int> colorIndex_;
    // The formatting a reader has at this point of the output. It carries over from one paragraph
    // to the next, because \pard resets paragraph formatting and leaves character formatting
    // alone.
    TCharKey state_;
    // The key of each format of the document, by its number.
    std::vector<std::optional<TCharKey>> keys_;
};

// The delimiter is put off until it is known what follows. Another control word, a brace or a
// backslash ends the word by itself; a plain character needs a blank, which Literal adds.
void TRtfWriter::Control(const char* word)
{
    out_ += word;
    space_ = true;
}

void TRtfWriter::Control(const char* word, qint64 value)
{
    out_ += word;
    out_ += QByteArray::number(value);
    space_ = true;
}

// After \b the letter a is written as "\b a"; without the blank it would read as the word \ba.
// Code that appends to out_ directly has to clear space_ itself when what it wrote needs no
// delimiter, or a stray blank would become part of the text.
void TRtfWriter::Literal(char c)
{
    if (space_) {
        out_ += ' ';
        space_ = false;
    }
    out_ += c;
}

int TRtfWriter::FontIndex(const TFontKey& given)
{
    // A font of the default character set holds bytes of the ANSI code page:
    // the table names that code page's own set, since readers take the
    // default set for whatever their own system uses.
    TFontKey key = given;
    if (key.Charset == platform::DEFAULT_CHARSET)
        key.Charset = platform::CodePageToCharset(ansiCodePage_);
    // The lookup follows the change of character set, so a font given with the default set and the
    // same font given with the code page's own set end up as one entry. Numbers go up from 0 in
    // the order in which fonts are first asked for.
    const auto it = fontIndex_.constFind(key);
    if (it != fontIndex_.constEnd())
        return *it;
    fonts_.push_back(key);
    fontIndex_.insert(key, int(fonts_.size()) - 1);
    return int(fonts_.size()) - 1;
}

// Gathers the key from the format's own properties. A missing family or pitch reads as 0, and a
// missing character set as the default one, which the other overload then replaces.
int TRtfWriter::FontIndex(const QTextCharFormat& format)
{
    TFontKey key;
    key.Name = doc_.FontNameOf(format);
    key.Charset = format.hasProperty(rtf::Charset) ? format.intProperty(rtf::Charset) : platform::DEFAULT_CHARSET;
    key.Family = format.intProperty(rtf::FontFamily);
    key.Pitch = format.intProperty(rtf::FontPitch);
    return FontIndex(key);
}

int TRtfWriter::ColorIndex(const QColor& color)
{
    // Transparency is masked off, so colours that differ in alpha alone share an entry. The number
    // is the size of the list after the push: the first colour gets 1, the second 2.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    const auto it = colorIndex_.constFind(rgb);
    if (it != colorIndex_.constEnd())
        return *it;
    colors_.push_back(rgb);
    colorIndex_.insert(rgb, int(colors_.size()));
    return int(colors_.size());
}

// Turns a Qt format into the values that RTF can express. The first call for a format also enters
// its font and colours in the tables, so the tables are complete only after the body is written.
// Later calls with the same number return the stored key without going through the properties
// again.
TCharKey TRtfWriter::KeyOf(const QTextCharFormat& format, int index)
{
    if (index >= 0 && index < int(keys_.size()) && keys_[size_t(index)].has_value())
        return *keys_[size_t(index)];
    TCharKey key;
    key.Font = FontIndex(format);
    key.Hidden = format.hasProperty(rtf::Hidden);
    // For a hidden run the size in points comes from the Hidden property, not from the font. Other
    // runs use their own size or, where that is not above 0, the document's default.
    const double points = key.Hidden              ? format.doubleProperty(rtf::Hidden)
        : format.fontPointSize() > 0 ? format.fontPointSize()
                                     : doc_.DefaultCharFormat().fontPointSize();
    // RTF counts in half points: 10.5 points give 21. The clamp keeps a zero or oversized value
    // within 1 to 3276.
    key.Size = std::clamp(int(std::lround(points * 2)), 1, 3276);
    // DemiBold and heavier weights count as bold, since \b knows on and off and nothing between.
    key.Bold = format.fontWeight() >= QFont::DemiBold;
    key.Italic = format.fontItalic();
    key.Strike = format.fontStrikeOut();
    key.Protect = format.boolProperty(rtf::Protected);
    key.Disabled = format.boolProperty(rtf::Disabled);
    if (format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline)
        key.Underline = format.hasProperty(rtf::UnderlineType) ? format.intProperty(rtf::UnderlineType) : 1;
    key.Script = format.verticalAlignment() == QTextCharFormat::AlignSubScript     ? 1
        : format.verticalAlignment() == QTextCharFormat::AlignSuperScript          ? 2
                                                                                    : 0;
    key.Offset = format.intProperty(rtf::Offset);
    // A brush without a style counts as no colour and leaves the number at 0, so its colour does
    // not get into the table.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        key.Fore = ColorIndex(format.foreground().color());
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        key.Back = ColorIndex(format.background().color());
    // The list grows to the highest number seen. A number that is negative or beyond the limit is
    // not stored, which bounds the memory; such a key is worked out again on each call.
    if (index >= 0 && index < (1 << 20)) {
        if (index >= int(keys_.size()))
            keys_.resize(size_t(index) + 1);
        keys_[size_t(index)] = key;
    }
    return key;
}

void TRtfWriter::WriteCharFormat(const QTextCharFormat& format, int index)
{
    const TCharKey key = KeyOf(format, index);
    if (key == state_)
        return;
    // A switch is written as the bare word to turn it on and with a 0 to turn it off: \b and \b0.
    // An unchanged one writes nothing.
    const auto flag = [this](bool now, bool before, const char* word) {
        if (now != before) {
            out_ += word;
            if (!now)
                out_ += '0';
            space_ = true;
        }
    };
    if (key.Font != state_.Font)
        Control("\\f", key.Font);
    if (key.Size != state_.Size)
        Control("\\fs", key.Size);
    flag(key.Bold, state_.Bold, "\\b");
    flag(key.Italic, state_.Italic, "\\i");
    if (key.Underline != state_.Underline) {
        static const char* const words[] = {"\\ulnone", "\\ul", "\\ulw", "\\uldb", "\\uld", "\\ulwave"};
        Control(words[std::clamp(key.Underline, 0, 5)]);
    }
    flag(key.Strike, state_.Strike, "\\strike");
    if (key.Fore != state_.Fore)
        Control("\\cf", key.Fore);
    if (key.Back != state_.Back)
        Control("\\highlight", key.Back);
    // One word ends both positions, so going from subscript to normal needs no separate "off" form
    // of \sub.
    if (key.Script != state_.Script)
        Control(key.Script == 1 ? "\\sub" : key.Script == 2 ? "\\super" : "\\nosupersub");
    if (key.Offset != state_.Offset) {
        if (key.Offset >= 0)
            Control("\\up", key.Offset);
        else
            Control("\\dn", -key.Offset);
    }
    flag(key.Protect, state_.Protect, "\\protect");
    flag(key.Hidden, state_.Hidden, "\\v");
    flag(key.Disabled, state_.Disabled, "\\disabled");
    // Has to follow the comparisons above, since they tell the changes by the old state.
    state_ = key;
}

void TRtfWriter::WriteText(const QString& text, const QTextCharFormat& format)
{
    const int codePage = CodePageOfCharset(
        format.hasProperty(rtf::Charset) ? format.intProperty(rtf::Charset) : platform::DEFAULT_CHARSET,
        ansiCodePage_);
    const auto unicode = [this](char16_t unit) {
        // The fallback after the number needs no blank: it is no digit.
        out_ += "\\u" + QByteArray::number(qint16(unit)) + '?';
        space_ = false;
    };
    const auto encoded = [this, codePage, &unicode](const QString& piece) {
        // Bytes of the font's code page where it has the characters.
        QByteArray bytes;
        try {
            bytes = platform::UnicodeToCodePage(piece, codePage);
        } catch (const platform::Exception&) {
            bytes.clear();
        }
        // The bytes are decoded again and compared, because a conversion can put a look-alike or a
        // question mark in place of a character without reporting it. Such bytes would read back
        // as other text.
        if (!bytes.isEmpty() && DecodeBytes(bytes, codePage) == piece) {
            for (char b : bytes) {
                static const char hex[] = "0123456789abcdef";
                out_ += "\\'";
                out_ += hex[uchar(b) >> 4];
                out_ += hex[uchar(b) & 15];
            }
            space_ = false;
            return true;
        }
        if (piece.size() == 1 || (piece.size() == 2 && piece.at(0).isHighSurrogate())) {
            for (QChar unit : piece)
                unicode(unit.unicode());
            return true;
        }
        return false;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            switch (c) {
            case '\\': Literal('\\'), Literal('\\'); break;
            case '{': Literal('\\'), Literal('{'); break;
            case '}': Literal('\\'), Literal('}'); break;
            case '\t': Control("\\tab"); break;
            default:
                // Other control characters below the blank are dropped, as they have no form of
                // their own in the text.
                if (c >= 0x20)
                    Literal(char(c));
            }
            ++i;
            continue;
        }
        if (c == QChar::LineSeparator) {
            Control("\\line");
            ++i;
            continue;
        }
        // The symbol \~ ends by itself. A blank after it would count as text, so no delimiter may
        // stay pending.
        if (c == 0x00A0) {
            out_ += "\\~";
            space_ = false;
            ++i;
            continue;
        }
        // These units mark pictures, paragraph ends and the borders of frames within the document.
        // Their meaning is written elsewhere as groups and control words, so here they are passed
        // over.
        if (c == QChar::ObjectReplacementCharacter || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1) {
            ++i;
            continue;
        }
        // A stretch of characters beyond ASCII: encoded as a whole when the
        // font's code page holds it all, else character by character.
        qsizetype end = i;
        // Stops at the characters that have a form of their own above, so that the main loop gets
        // to handle them.
        while (end < text.size() && text.at(end).unicode() >= 0x80 && text.at(end) != QChar::LineSeparator
               && text.at(end).unicode() != 0x00A0 && text.at(end) != QChar::ObjectReplacementCharacter)
            ++end;
        const QString piece = text.mid(i, end - i);
        if (!encoded(piece)) {
            for (qsizetype k = 0; k < piece.size(); ++k) {
                const qsizetype n = piece.at(k).isHighSurrogate() && k + 1 < piece.size() ? 2 : 1;
                encoded(piece.mid(k, n));
                k += n - 1;
            }
        }
        i = end;
    }
}

// Repeats the conditions under which WritePicture returns early. The two must be changed together,
// or WriteRuns would write formatting for a picture that is not there.
bool TRtfWriter::WritesPicture(const QTextImageFormat& format) const
{
    if (format.hasProperty(rtf::ObjectGroup))
        return objects_;
    return PictureWord(TRxPictureKind(format.intProperty(rtf::PictureKind))) != nullptr &&
           !format.property(rtf::PictureData).toByteArray().isEmpty();
}

void TRtfWriter::WritePicture(const QTextImageFormat& format)
{
    if (format.hasProperty(rtf::ObjectGroup)) {
        if (!objects_)
            return;
        // An embedded object is kept as its finished RTF group and copied byte for byte. The group
        // closes itself, so no delimiter is needed after it.
        out_ += format.property(rtf::ObjectGroup).toByteArray();
        space_ = false;
        return;
    }
    const char* kind = PictureWord(TRxPictureKind(format.intProperty(rtf::PictureKind)));
    const QByteArray data = format.property(rtf::PictureData).toByteArray();
    if (kind == nullptr || data.isEmpty())
        return;
    out_ += "{\\pict";
    out_ += kind;
    // Leaves out a value that is missing or says nothing new: a size of 0 or a scale of 100
    // percent.
    const auto number = [this, &format](const char* word, int property, int skip) {
        const int value = format.intProperty(property);
        if (value != skip && format.hasProperty(property)) {
            out_ += word;
            out_ += QByteArray::number(value);
        }
    };
    number("\\picw", rtf::PictureSourceWidth, 0);
    number("\\pich", rtf::PictureSourceHeight, 0);
    number("\\picwgoal", rtf::PictureGoalWidth, 0);
    number("\\pichgoal", rtf::PictureGoalHeight, 0);
    number("\\picscalex", rtf::PictureScaleX, 100);
    number("\\picscaley", rtf::PictureScaleY, 100);
    // The line break also separates the last number from the data. Hex digits directly after
    // \picscaley50 would be read as part of the number.
    out_ += "\r\n";
    const QByteArray hex = data.toHex();
    // Lines of 128 digits, so 64 bytes of the picture each. Readers skip the line breaks within
    // the data.
    for (qsizetype at = 0; at < hex.size(); at += 128) {
        out_ += hex.mid(at, 128);
        out_ += "\r\n";
    }
    out_ += '}';
    space_ = false;
}

void TRtfWriter::WriteRuns(const QTextBlock& block)
{
    const int blockStart = block.position();
    // The length of a block counts its separator, so the last term is the position just after the
    // text. A block that lies wholly in the range needs no clipping of its fragments.
    const bool whole = from_ <= blockStart && to_ >= blockStart + block.length() - 1;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        // Only what lies in the range.
        int from = 0, to = fragment.length();
        if (!whole) {
            const int position = fragment.position();
            // With a range of 5 to 8 and a fragment of four characters at 3, from is 5 - 3 = 2 and
            // to is 7 - 3 = 4: its last two characters are written. A fragment outside the range
            // gives from >= to and is skipped before its formatting is written.
            from = std::max(from_, position) - position;
            to = std::min(to_, position + fragment.length()) - position;
            if (from >= to)
                continue;
        }
        const int index = fragment.charFormatIndex();
        const QTextCharFormat format = fragment.charFormat();
        // A picture that writes nothing (no data, an object left out) writes
        // no formatting either: read back, nothing would carry it.
        if (format.isImageFormat() && !WritesPicture(format.toImageFormat()))
            continue;
        WriteCharFormat(format, index);
        if (format.isImageFormat()) {
            // Equal pictures side by side can share one fragment with a character for each, so the
            // picture is written once per position.
            for (int k = from; k < to; ++k)
                WritePicture(format.toImageFormat());
            continue;
        }
        const QString text = fragment.text();
        const QString piece = from == 0 && to == text.size() ? text : text.mid(from, to - from);
        if (format.hasProperty(rtf::Link))
            WriteLink(piece, format);
        else
            WriteText(piece, format);
    }
}

void TRtfWriter::WriteLink(const QString& text, const QTextCharFormat& format)
{
    // A link is a field: what it goes to, and its text as the result. The
    // formatting set inside the field's groups ends with them.
    QString address = format.stringProperty(rtf::Link);
    // A link without an address of its own goes to what its text says.
    if (address.isEmpty())
        address = text;
    // The address stands between quotes in the field, so a quote within it would end it early.
    address.remove(u'"');
    const TCharKey outside = state_;
    out_ += "{\\field{\\*\\fldinst{HYPERLINK \"";
    space_ = false;
    // The address passes through the same escaping as text, so backslashes and braces in it do not
    // break the group. The empty format selects the ANSI code page.
    WriteText(address, {});
    out_ += "\"}}{\\fldrslt{";
    space_ = false;
    WriteText(text, format);
    out_ += "}}}";
    space_ = false;
    state_ = outside;
}

void TRtfWriter::WriteNumbering(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    if (list == nullptr)
        return;
    const TNumberingInfo numbering = NumberingOf(list->format());
    if (numbering.Kind == TRxNumbering::nsNone)
        return;
    const bool bullet = numbering.Kind == TRxNumbering::nsBullet;
    TFontKey key;
    // A bullet without a font of its own is taken from Symbol, where the byte b7 is the round dot.
    // The character set has to say so too, or the byte would be read as a letter or sign of the
    // ANSI code page.
    if (bullet && numbering.FontName.isEmpty()) {
        key.Name = QStringLiteral("Symbol");
        key.Charset = platform::SYMBOL_CHARSET;
    } else {
        key.Name = numbering.FontName.isEmpty() ? block.charFormat().stringProperty(rtf::FontName) : numbering.FontName;
        key.Charset = key.Name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ? platform::SYMBOL_CHARSET
                                                                                           : platform::DEFAULT_CHARSET;
    }
    const int font = FontIndex(key);
    // itemNumber counts from 0: in a list that starts at 3, the third item gets 3 + 2 = 5.
    const int number = numbering.Start + list->itemNumber(block);
    // The marker as text for readers without numbering, then the numbering.
    out_ += "{\\pntext\\f" + QByteArray::number(font) + ' ';
    if (bullet)
        out_ += "\\'b7";
    else
        out_ += MarkerText(numbering, number).toLatin1();
    out_ += "\\tab}{\\*\\pn";
    // Indexed by the numeric value of the kind, so the order must follow the enumeration. The
    // first entry is a placeholder, since a list without numbering has returned above.
    static const char* const kinds[] = {"",        "\\pnlvlblt", "\\pnlvlbody\\pndec", "\\pnlvlbody\\pnlcltr",
                                        "\\pnlvlbody\\pnucltr", "\\pnlvlbody\\pnlcrm", "\\pnlvlbody\\pnucrm"};
    out_ += kinds[std::clamp(int(numbering.Kind), 0, 6)];
    out_ += "\\pnf" + QByteArray::number(font);
    out_ += "\\pnindent" + QByteArray::number(numbering.Tab);
    if (!bullet && numbering.Start != 1)
        out_ += "\\pnstart" + QByteArray::number(numbering.Start);
    if (bullet) {
        out_ += "{\\pntxtb\\'b7}";
    } else {
        if (!numbering.Before.isEmpty())
            out_ += "{\\pntxtb " + numbering.Before.toLatin1() + '}';
        if (!numbering.After.isEmpty())
            out_ += "{\\pntxta " + numbering.After.toLatin1() + '}';
    }
    out_ += '}';
    space_ = false;
}

void TRtfWriter::WriteParagraphFormat(const QTextBlock& block, bool inTable)
{
    const QTextBlockFormat format = block.blockFormat();
    // Resets what the paragraph before left behind. That is why values of 0 and left alignment can
    // be left out below.
    Control("\\pard");
    if (inTable)
        Control("\\intbl");
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignJustify)
        Control("\\qj");
    else if (align & Qt::AlignHCenter)
        Control("\\qc");
    else if (align & Qt::AlignRight)
        Control("\\qr");
    const auto put = [this, &format](const char* word, int property) {
        if (const int value = format.intProperty(property); value != 0)
            Control(word, value);
    };
    // Heading styles run from -1 to -9 and outline levels from 0 to 8: -1 gives level 0 and -3
    // gives level 2.
    if (const int heading = format.intProperty(rtf::HeadingStyle); heading <= -1 && heading >= -9)
        Control("\\outlinelevel", -heading - 1);
    put("\\fi", rtf::FirstIndent);
    put("\\li", rtf::LeftIndent);
    put("\\ri", rtf::RightIndent);
    put("\\sb", rtf::SpaceBefore);
    put("\\sa", rtf::SpaceAfter);
    if (const int spacing = format.intProperty(rtf::LineSpacing); spacing != 0) {
        Control("\\sl", spacing);
        Control("\\slmult", format.intProperty(rtf::LineSpacingMultiple) != 0 ? 1 : 0);
    }
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        // The kind of a tab stop goes before its \tx, because it applies to the next position. A
        // left tab has no word.
        switch (tab.type) {
        case QTextOption::RightTab: Control("\\tqr"); break;
        case QTextOption::CenterTab: Control("\\tqc"); break;
        case QTextOption::DelimiterTab: Control("\\tqdec"); break;
        default: break;
        }
        Control("\\tx", doc_.FromScaledUnits(tab.position));
    }
    WriteNumbering(block);
}

void TRtfWriter::WriteBlock(const QTextBlock& block, bool inTable, const char* end)
{
    WriteParagraphFormat(block, inTable);
    // An empty paragraph, or one whose text lies outside the range, still writes the formatting of
    // the block, so the height of an empty line is kept.
    if (block.length() <= 1 || std::max(from_, block.position()) >= std::min(to_, block.position() + block.length() - 1))
        WriteCharFormat(block.charFormat(), block.charFormatIndex());
    else
        WriteRuns(block);
    Control(end);
}

void TRtfWriter::WriteTable(QTextTable* table)
{
    const QTextTableFormat format = table->format();
    const std::vector<int> edges = TableEdges(format);
    const int gap = format.intProperty(rtf::TableGap);
    const int left = format.intProperty(rtf::TableLeft);
    const int border = format.intProperty(rtf::TableBorderWidth);
    for (int row = 0; row < table->rows(); ++row) {
        // Rows whose start lies in the range.
        const int rowStart = table->cellAt(row, 0).firstPosition();
        // A row is taken or left as a whole, by the start of its first cell. In a chosen row the
        // cells are all written, and WriteBlock leaves those past the end of the range without
        // text.
        if (rowStart < from_ || rowStart >= to_)
            continue;
        Control("\\trowd");
        Control("\\trgaph", gap);
        Control("\\trleft", left);
        // The borders and right edges of the whole row come before its contents, as a reader needs
        // the cells defined when their text arrives.
        for (int column = 0; column < table->columns(); ++column) {
            if (border > 0) {
                for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"}) {
                    Control(side);
                    Control("\\brdrs");
                    Control("\\brdrw", border);
                }
            }
            // Where no edge is known, a column is taken as 1440 twips, one inch: with left at 0
            // the edges are 1440, 2880 and so on.
            Control("\\cellx", size_t(column) < edges.size() ? edges[size_t(column)] : left + 1440 * (column + 1));
        }
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A merged cell is written once, where it starts.
            if (cell.row() != row || cell.column() != column) {
                // The places a merged cell covers get an empty cell, so the row has as many \cell
                // as \cellx and the later columns do not move to the left.
                Control("\\pard");
                Control("\\intbl");
                Control("\\cell");
                continue;
            }
            const int first = cell.firstPosition();
            const int last = cell.lastPosition();
            for (QTextBlock block = doc_.findBlock(first); block.isValid() && block.position() <= last;
                 block = block.next()) {
                // The last paragraph of the cell is closed by \cell alone. A \par before it would
                // add an empty line to the cell.
                const bool lastBlock = block.position() + block.length() - 1 >= last;
                WriteBlock(block, true, lastBlock ? "\\cell" : "\\par");
                if (lastBlock)
                    break;
            }
        }
        Control("\\row");
        out_ += "\r\n";
        space_ = false;
    }
}

void TRtfWriter::WriteFrame(QTextFrame* frame)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                WriteTable(table);
            else
                WriteFrame(child);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const int end = block.position() + block.length() - 1;
        const bool lastOfDocument = end == doc_.characterCount() - 1;
        // Take "Hello" at 0 to 5 with the next block at 6. A range from 5 skips the first block,
        // which has no text left in it, and a range up to 6 skips the second. The document's last
        // block is kept even when it starts at the end of the range, or a final empty paragraph
        // would be lost.
        if (end < from_ || (end == from_ && block.length() > 1) || block.position() > to_
            || (block.position() == to_ && !lastOfDocument))
            continue;
        // The block the document keeps in front of a table holds nothing.
        auto next = it;
        ++next;
        if (block.length() <= 1 && !next.atEnd() && qobject_cast<QTextTable*>(next.currentFrame()) != nullptr)
            continue;
        WriteBlock(block, false, "\\par");
        out_ += "\r\n";
        space_ = false;
    }
}

QByteArray TRtfWriter::Write()
{
    // Must run before the header is put together: it fills fonts_ and colors_, which the tables
    // below list.
    WriteFrame(doc_.rootFrame());
    const QByteArray body = std::move(out_);
    out_.clear();
    out_ += "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(ansiCodePage_) + "\\deff0\\deflang2052{\\fonttbl";
    // Without a run or marker in the body no font was asked for. The default font is entered then,
    // so that \deff0 refers to something.
    if (fonts_.empty())
        FontIndex(doc_.DefaultCharFormat());
    for (size_t i = 0; i < fonts_.size(); ++i) {
        const TFontKey& font = fonts_[i];
        out_ += "{\\f" + QByteArray::number(qsizetype(i)) + '\\' + FontFamilyWord(font.Family);
        if (font.Pitch != 0)
            out_ += "\\fprq" + QByteArray::number(font.Pitch);
        out_ += "\\fcharset" + QByteArray::number(font.Charset);
        space_ = true;
        // The name is encoded in the font's own character set, given by the \fcharset just before
        // it. The entry's set is already resolved, so it matches the one written.
        WriteText(font.Name, [&font] {
            QTextCharFormat format;
            format.setProperty(rtf::Charset, font.Charset);
            return format;
        }());
        out_ += ";}";
    }
    out_ += "}\r\n";
    if (!colors_.empty()) {
        // The empty entry before the first semicolon is colour 0, so the listed colours start at 1
        // as ColorIndex counts them.
        out_ += "{\\colortbl ;";
        for (QRgb rgb : colors_)
            out_ += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
                + QByteArray::number(qBlue(rgb)) + ';';
        out_ += "}\r\n";
    }
    out_ += "\\viewkind4\\uc1";
    space_ = true;
    out_ += body;
    out_ += "}\r\n";
    return out_;
}

} // namespace

// Each call works with a fresh writer, so font and colour numbers start again and do not depend on
// earlier calls.
QByteArray frxWriteRtf(const TRxDocument& document, int from, int to, bool objects)
{
    return TRtfWriter(document, from, to, objects).Write();
}

} // namespace vizadivive
