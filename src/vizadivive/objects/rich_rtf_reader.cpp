// The RTF reader: one pass over the bytes with a stack of group states.
// Paragraphs are gathered with their runs and put into the document when
// they end, so that a paragraph inside a table goes into its cell and a
// paragraph that never ends (the one after the last \par) leaves no empty
// block behind.
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/objects/rich_rtf.h"
#include "vizadivive/objects/rich_rtf_support.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <vector>

namespace vizadivive {

using namespace rtfsupport;

namespace {

// What the text of a group is for.
enum class TDest : quint8 {
    Text, // the document's text
    Skip, // nothing
    FontTable,
    ColorTable,
    Picture,
    Field, // a field's group, outside its instruction and result
    FieldInstruction,
    Numbering, // a \pn group
    NumberingText, // \pntxtb or \pntxta inside it
};

// Each nested group starts with a copy of this state, so closing a group brings the surrounding
// formatting back. The defaulted comparison decides where a run ends and which cached format is
// reused, so a new member takes part in both by itself.
struct TCharState {
    int Font = 0; // font number as the text names it
    int Size = 24; // half points
    bool Bold = false;
    bool Italic = false;
    bool Strike = false;
    bool Hidden = false;
    bool Protect = false;
    bool Disabled = false;
    QString Link; // the address of a link field whose result this is
    int Underline = 0; // TUnderlineType
    int Script = 0; // 1 subscript, 2 superscript
    int Offset = 0; // half points up
    int Fore = 0; // colour table index, 0 automatic
    int Back = 0;
    bool operator==(const TCharState&) const = default;
};

// Position is the parameter of \tx or \tb as read. Kind is used as an index into the tab type
// table in BlockFormatOf, so it must stay within 0 to 3.
struct TTabStop {
    int Position;
    int Kind; // 0 left, 1 right, 2 centre, 3 decimal
};

// Copied into nested groups like the character state and reset as a whole by \pard. It takes
// effect when a paragraph ends: the values in force at the \par count for the whole paragraph.
struct TParaState {
    int Align = 0; // 0 left, 1 right, 2 centre, 3 justified
    int Left = 0, Right = 0, First = 0, Before = 0, After = 0, Spacing = 0;
    bool Multiple = false;
    std::vector<TTabStop> Tabs;
    int PendingTabKind = 0;
    bool InTable = false;
    TNumberingInfo Numbering;
    int ListId = 0; // \ls: a list without \pn numbering shows bullets
    int Outline = -1; // \outlinelevel
};

// One entry of the group stack. OpenGroup copies the entry below it, so destination, field index
// and formatting are inherited, while Start, First and Star are set afresh.
struct TGroup {
    TCharState Char;
    TParaState Para;
    TDest Dest = TDest::Text;
    int UnicodeSkip = 1;
    int Field = -1; // index into fields_ of the field this group belongs to
    qsizetype Start = 0; // offset of the group's "{"
    bool First = true; // no control word or text met yet
    bool Star = false; // "\*" came first
};

// A stretch of text with one format. For a picture the text is a lone object replacement character
// and insertion uses the image format alone.
struct TRun {
    QString Text;
    QTextCharFormat Format;
    bool Picture = false;
};

// A finished paragraph, no longer tied to the reader's state, so it can wait in a table cell until
// the table is put into the document.
struct TParagraph {
    QTextBlockFormat Format;
    TNumberingInfo Numbering;
    std::vector<TRun> Runs;
    QTextCharFormat Mark; // the format of the paragraph mark
};

// Edges holds the right edge of each cell as \cellx gives it. Once EndRow is done, Cells and Edges
// have the same length, which FlushTable relies on when it addresses the table's cells.
struct TTableRow {
    std::vector<int> Edges;
    int Gap = 0;
    int Left = 0;
    int Border = 0;
    std::vector<std::vector<TParagraph>> Cells;
};

// CodePage is worked out from Charset by EndFontEntry and is what the text bytes in this font are
// decoded with.
struct TFontEntry {
    QString Name;
    int Charset = -1; // -1: none given
    int Family = 0;
    int Pitch = 0;
    int CodePage = 0;
};

// Gathered while the \pict group is open. A picture whose Kind is still pkNone when the group
// closes is dropped.
struct TPicture {
    TRxPictureKind Kind = TRxPictureKind::pkNone;
    int SourceWidth = 0, SourceHeight = 0, GoalWidth = 0, GoalHeight = 0, ScaleX = 100, ScaleY = 100;
    QByteArray Data;
    int Nibble = -1; // a high half waiting for its low half
};

// Groups refer to a field by its index in fields_ and not by pointer, because the vector moves its
// elements as it grows.
struct TField {
    QString Instruction;
};

// The address a HYPERLINK field goes to: its first quoted argument, or its
// first word; empty for another field.
QString LinkAddress(const QString& instruction)
{
    const QString text = instruction.trimmed();
    if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    // The field name has 9 letters, so mid(9) leaves the arguments.
    const QString rest = text.mid(9).trimmed();
    if (rest.startsWith(u'"')) {
        const qsizetype close = rest.indexOf(u'"', 1);
        // For "abc" followed by switches the closing quote is at 4, so three characters from 1 are
        // taken. Without a closing quote the length is -1 and the whole rest is the address.
        return rest.mid(1, close < 0 ? -1 : close - 1);
    }
    return rest.section(u' ', 0, 0);
}

// Words that open a group whose text is not the document's.
bool IsSkippedDestination(QByteArrayView word)
{
    // Some of these repeat what is read elsewhere: pntext and listtext hold a bullet or number
    // written out as text, and nonshppict holds a second form of a picture. Read as text, they
    // would show twice.
    static const char* const words[] = {
        "stylesheet", "info",       "header",    "headerl",  "headerr",   "headerf",       "footer",
        "footerl",    "footerr",    "footerf",   "footnote", "annotation", "pntext",       "listtext",
        "xe",         "tc",         "txe",       "rxe",      "nonshppict", "listtable",    "listoverridetable",
        "revtbl",     "rsidtbl",    "filetbl",   "pgdsctbl", "atnid",     "atnauthor",     "template",
        "bkmkstart",  "bkmkend",    "objdata",   "objclass", "objname",   "datafield",     "generator",
    };
    for (const char* w : words)
        if (word == QByteArrayView(w))
            return true;
    return false;
}

// Destinations that may follow "\*" and that the reader understands.
bool IsKnownStarDestination(QByteArrayView word)
{
    // A word added here also needs handling in Word; any other word after "\*" makes Word skip its
    // group.
    return word == "pn" || word == "fldinst" || word == "shppict";
}

// Walks the bytes once. Control words change the innermost group's state, text bytes collect in
// pending_, and decoded text goes into a run, the run into paragraph_, and that into the document
// or into a table cell. The steps depend on order: bytes are decoded before the font or
// destination changes, and a run is flushed before its paragraph is taken. An instance serves for
// one Read.
class TRtfReader {
public:
    // The bytes are held by reference, so the array must outlive the reader.
    TRtfReader(const QByteArray& rtf, TRxDocument& document, bool restricted)
        : rtf_(rtf), doc_(document), restricted_(restricted), cursor_(&document)
    {
    }

    void Read();

private:
    // --- the byte stream -------------------------------------------------------------
    void ControlWord();
    void Word(QByteArrayView word, bool hasParam, int param);
    void OpenGroup();
    void CloseGroup();
    void Byte(char c);
    qsizetype GroupEnd(qsizetype open) const { return rtfsupport::GroupEnd(rtf_, open); }

    // The innermost group; once the last one has closed, its final state.
    TGroup& G() { return groups_.empty() ? outer_ : groups_.back(); }
    TCharState& C() { return G().Char; }
    TParaState& P() { return G().Para; }

    // --- text ------------------------------------------------------------------------
    int CodePageOfFont(int number);
    void DecodePending();
    void AppendToDestination(const QString& text);
    void AppendText(const QString& given);
    void SkipGroup();
    void AppendPicture(const QTextImageFormat& format);
    void FlushRun();
    QTextCharFormat FormatOf(const TCharState& state);

    // --- paragraphs, tables and the document -----------------------------------------
    void EndParagraph(bool cell);
    TParagraph TakeParagraph();
    void EndRow();
    void FlushTable();
    void InsertParagraph(const TParagraph& paragraph, QTextCursor& cursor, bool first);
    void InsertRuns(const TParagraph& paragraph, QTextCursor& cursor);
    void EmitParagraph(const TParagraph& paragraph);
    QTextBlockFormat BlockFormatOf(const TParaState& state) const;

    // --- destinations ----------------------------------------------------------------
    void EndFontEntry();
    void EndPicture();
    void EmbeddedObject();
    QColor ColorAt(int index) const;

    const QByteArray& rtf_;
    TRxDocument& doc_;
    bool restricted_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    qsizetype wordStart_ = 0; // the backslash of the control word being read
    std::vector<TGroup> groups_;
    // Holds the defaults until the last group closes and that group's final state afterwards. A
    // last paragraph without \par is taken at that point and finds its formatting here.
    TGroup outer_;
    // The system's code page holds until \ansicpg names another supported one.
    int ansiCodePage_ = platform::AnsiCodePage();
    // 0 means not worked out yet. \ansicpg sets it back to 0, since the value is derived from
    // ansiCodePage_.
    int defaultCodePage_ = 0;
    int defaultFont_ = 0;
    QHash<int, TFontEntry> fonts_;
    TFontEntry fontEntry_;
    // -1 while no font entry is open; name bytes that arrive then are ignored.
    int fontNumber_ = -1;
    QByteArray fontName_;
    QString fontNameText_;
    // An entry given without any colour component is stored as an invalid QColor, which leaves the
    // text's colour unset.
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;
    std::vector<TField> fields_;
    TPicture picture_;
    QByteArray pending_; // bytes of text not yet decoded
    int skip_ = 0; // fallback characters after \uN still to skip
    // The run being gathered and the state it has.
    QString runText_;
    TCharState runState_;
    bool runOpen_ = false;
    // A small cache of finished formats, the oldest first, searched by comparing states.
    std::vector<std::pair<TCharState, QTextCharFormat>> formats_;
    TParagraph paragraph_;
    bool paragraphHasContent_ = false;
    // Counts text in UTF-16 units plus one for each picture, over the whole document, table cells
    // included.
    qint64 characters_ = 0;
    // Rows of the table being read.
    std::vector<TTableRow> rows_;
    // The cells of the row being read. The last element is the open cell, so after a \cell it is
    // empty.
    std::vector<std::vector<TParagraph>> cells_;
    // Survives \row, so a following row without its own \trowd takes the same edges.
    TTableRow rowDefinition_;
    int cellBorder_ = 0;
    bool cellBorderSeen_ = false;
    // The document side.
    bool blockFresh_ = true; // the cursor's block has taken no paragraph yet
    // The list the next numbered paragraph may join, or null after a plain paragraph or a table.
    // The document owns it.
    QTextList* list_ = nullptr;
    TNumberingInfo listNumbering_;
    int listBlock_ = -1; // block number of the list's last item
    // \pn numbering text gathered in a \pntxtb or \pntxta group.
    QString numberingText_;
    bool numberingBefore_ = false;
};

// Drives the whole read: dispatches on the current byte, then closes what the input left open and
// puts the remaining text and table rows into the document.
void TRtfReader::Read()
{
    if (!frxIsRtf(QByteArrayView(rtf_)))
        throw platform::EReadError(QStringLiteral("这不是 RTF 文本"));
    doc_.Reset();
    // Taken anew after Reset so that it stands at the start of the emptied document.
    cursor_ = QTextCursor(&doc_);
    // One edit: the cursor places itself once, at the end.
    cursor_.beginEditBlock();
    const char* data = rtf_.constData();
    const qsizetype size = rtf_.size();
    while (pos_ < size) {
        const char c = data[pos_];
        if (c == '{') {
            // The bytes gathered so far belong to the outer group's font and destination, so they
            // are decoded before the new group can change either.
            DecodePending();
            OpenGroup();
            ++pos_;
        } else if (c == '}') {
            DecodePending();
            CloseGroup();
            // The outermost "}" ends the document; bytes after it are not read.
            ++pos_;
            if (groups_.empty())
                break;
        } else if (c == '\\') {
            ControlWord();
        } else if (c == '\r' || c == '\n') {
            // Raw line ends merely wrap the RTF source. Paragraphs come from \par, and a line end
            // within a hex picture does not disturb the half byte that is waiting.
            ++pos_;
        } else {
            if (!groups_.empty()) {
                G().First = false;
                Byte(c);
            }
            ++pos_;
        }
    }
    DecodePending();
    // Input that ends inside groups: what was read stands.
    while (!groups_.empty())
        CloseGroup();
    // Closing the last group does not flush, so the final run is still open here and would
    // otherwise be missing from the test below.
    FlushRun();
    if (!paragraph_.Runs.empty())
        EmitParagraph(TakeParagraph());
    FlushTable();
    cursor_.endEditBlock();
}

// --- the byte stream ---------------------------------------------------------------------

void TRtfReader::OpenGroup()
{
    // Each level holds a full copy of the formatting state, so the depth is bounded before another
    // one is pushed.
    if (int(groups_.size()) >= platform::MaxRtfGroupDepth)
        throw platform::EReadError(
            QStringLiteral("RTF 的分组嵌套超过 %1 层").arg(platform::MaxRtfGroupDepth));
    // A group inside a skipped, picture or font table group inherits that destination, and
    // CloseGroup compares it with the parent's to tell the outermost such group from the nested
    // ones.
    TGroup group = groups_.empty() ? TGroup{} : groups_.back();
    group.Start = pos_;
    group.First = true;
    group.Star = false;
    groups_.push_back(std::move(group));
}

// Finishes what the group's destination gathered, hands the result to the group around it, and
// then pops. The handlers run before the pop because they look at both the closing group and its
// parent.
void TRtfReader::CloseGroup()
{
    if (groups_.empty())
        return;
    TGroup& group = G();
    switch (group.Dest) {
    case TDest::FontTable:
        // Fonts are often written each in its own group inside the table. Closing such a group
        // ends an entry that had no ";", while closing the table's own group does not.
        if (fontNumber_ >= 0 && groups_.size() >= 2 && groups_[groups_.size() - 2].Dest == TDest::FontTable)
            EndFontEntry();
        break;
    case TDest::Picture:
        // Groups nested inside a \pict inherit its destination. The picture is complete when the
        // outermost of them closes.
        if (groups_.size() < 2 || groups_[groups_.size() - 2].Dest != TDest::Picture)
            EndPicture();
        break;
    case TDest::NumberingText:
        if (groups_.size() >= 2) {
            // The text is stored in the parent \pn group, because the closing group's own copy of
            // the numbering is lost with the pop.
            TNumberingInfo& numbering = groups_[groups_.size() - 2].Para.Numbering;
            if (numberingBefore_)
                numbering.Before = numberingText_;
            else
                numbering.After = numberingText_;
        }
        break;
    case TDest::Numbering:
        // The \pn group sets the numbering of the paragraph around it.
        if (groups_.size() >= 2 && groups_[groups_.size() - 2].Dest != TDest::Numbering) {
            TNumberingInfo& numbering = groups_[groups_.size() - 2].Para.Numbering;
            numbering = group.Para.Numbering;
            // A bullet's own text is the bullet.
            if (numbering.Kind == TRxNumbering::nsBullet)
                numbering.Before = numbering.After = QString();
        }
        break;
    default: break;
    }
    // Copied, since the reference to the group dangles after the pop.
    const TCharState before = group.Char;
    if (groups_.size() == 1)
        outer_ = group;
    groups_.pop_back();
    skip_ = 0;
    // The text before the brace had the inner formatting, so its run ends here when the outer
    // state differs.
    if (!groups_.empty() && !(before == C()))
        FlushRun();
}

// Starts on a backslash and leaves pos_ behind the word, its number and one delimiting space. pos_
// is moved before Word is called, because Word may move it further, over \bin data or to the end
// of a skipped group.
void TRtfReader::ControlWord()
{
    const char* data = rtf_.constData();
    const qsizetype size = rtf_.size();
    wordStart_ = pos_;
    ++pos_;
    if (pos_ >= size)
        return;
    const char c = data[pos_];
    if (groups_.empty()) {
        ++pos_;
        return;
    }
    if (c == '\'') {
        // A byte in the current font's code page.
        G().First = false;
        // Takes up to two hex digits: \'41 gives the byte 0x41, while \'4g gives 0x04 and leaves
        // the g as text. Without a digit nothing is added. Pending bytes are not decoded here, so
        // that both halves of a two-byte character come together.
        int value = 0;
        int digits = 0;
        ++pos_;
        while (digits < 2 && pos_ < size) {
            const int h = HexValue(data[pos_]);
            if (h < 0)
                break;
            value = value * 16 + h;
            ++digits;
            ++pos_;
        }
        if (digits > 0)
            Byte(char(value));
        return;
    }
    if (!IsAsciiLetter(c)) {
        ++pos_;
        DecodePending();
        switch (c) {
        // First stays true, so the word that follows still counts as the one that opens the group.
        case '*': G().Star = true; return;
        case '{':
        case '}':
        case '\\': G().First = false; Byte(c); return;
        case '~': AppendText(QString(QChar(0x00A0))); return;
        case '_': AppendText(QString(QChar(0x2011))); return;
        case '\r':
        // A backslash before a line end means \par. Of a CR LF pair the CR lands here and the main
        // loop passes over the LF.
        case '\n': Word("par", false, 0); return;
        case '\t': Word("tab", false, 0); return;
        default: return; // \- and the other symbols: nothing to show
        }
    }
    // At most 32 letters make a word; letters beyond that are read on as text.
    const qsizetype start = pos_;
    while (pos_ < size && IsAsciiLetter(data[pos_]) && pos_ - start < 32)
        ++pos_;
    const QByteArrayView word(data + start, pos_ - start);
    bool hasParam = false;
    qint64 param = 0;
    bool negative = false;
    if (pos_ < size && data[pos_] == '-') {
        negative = true;
        ++pos_;
    }
    int digits = 0;
    // Ten digits fit easily into 64 bits. Further digits are passed over without being counted, so
    // the value cannot overflow before the clamp.
    while (pos_ < size && data[pos_] >= '0' && data[pos_] <= '9') {
        if (digits < 10)
            param = param * 10 + (data[pos_] - '0');
        ++digits;
        ++pos_;
        hasParam = true;
    }
    // One space belongs to the control word; a second one is text.
    if (pos_ < size && data[pos_] == ' ')
        ++pos_;
    // The parameter 9999999999 becomes 2147483647. The lower bound is -2147483647 and not one
    // less, so negating a parameter, as \dn does, cannot overflow.
    param = std::clamp<qint64>(negative ? -param : param, -2147483647, 2147483647);
    if (word != "u" && word != "bin")
        DecodePending();
    Word(word, hasParam, int(param));
    if (!groups_.empty())
        G().First = false;
}

// Sends one byte to the destination of the innermost group. Text is gathered raw and not decoded
// byte by byte, because one character may take several: in GBK \'c4\'e3 is the single character
// U+4F60.
void TRtfReader::Byte(char c)
{
    TGroup& group = G();
    switch (group.Dest) {
    case TDest::Text:
        if (skip_ > 0) {
            --skip_;
            return;
        }
        pending_.append(c);
        return;
    case TDest::FieldInstruction:
    case TDest::NumberingText:
        if (skip_ > 0) {
            --skip_;
            return;
        }
        pending_.append(c);
        return;
    case TDest::FontTable:
        if (skip_ > 0) {
            --skip_;
        } else if (c == ';') {
            // The ";" ends the name; EndFontEntry then closes the entry, and bytes up to the next
            // \f are ignored.
            EndFontEntry();
        } else if (fontNumber_ >= 0 && fontName_.size() < 256) {
            fontName_.append(c);
        }
        return;
    case TDest::ColorTable:
        if (c == ';') {
            // For "\colortbl;\red255\green0\blue0;" the first ";" stores an invalid colour as
            // entry 0 and the second stores red as entry 1. The components start from 0 again for
            // the next entry.
            colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
            red_ = green_ = blue_ = 0;
            colorSet_ = false;
        }
        return;
    case TDest::Picture: {
        // Spaces and other characters that are not hex digits are passed over without losing a
        // waiting half byte.
        const int h = HexValue(c);
        if (h < 0)
            return;
        if (picture_.Nibble < 0) {
            picture_.Nibble = h;
        } else {
            // Tested before each append, so the data never grows past the limit.
            if (picture_.Data.size() >= platform::MaxRtfPictureBytes)
                throw platform::EReadError(QStringLiteral("RTF 中的图片超过 %1 字节").arg(platform::MaxRtfPictureBytes));
            // The digits 4 and then F give the byte 0x4F. An odd digit at the end stays in Nibble
            // and is dropped.
            picture_.Data.append(char(picture_.Nibble << 4 | h));
            picture_.Nibble = -1;
        }
        return;
    }
    default: return;
    }
}

// --- control words -------------------------------------------------------------------------

void TRtfReader::Word(QByteArrayView w, bool hasParam, int n)
{
    TGroup& group = G();
    const bool first = group.First;
    // A toggle without a number or with a nonzero one switches on: \b and \b1 do, \b0 does not.
    const auto on = [&] { return !hasParam || n != 0; };

    // Destinations.
    if (first && group.Star && !IsKnownStarDestination(w)) {
        // "\*" marks a group that a reader may ignore when it does not know the word, so the whole
        // group is passed over.
        SkipGroup();
        return;
    }
    if (w == "fonttbl") {
        group.Dest = TDest::FontTable;
        return;
    }
    if (w == "colortbl") {
        group.Dest = TDest::ColorTable;
        return;
    }
    if (w == "pict") {
        // A picture inside a skipped group stays skipped, and its data is not gathered.
        group.Dest = group.Dest == TDest::Skip ? TDest::Skip : TDest::Picture;
        picture_ = TPicture{};
        return;
    }
    if (w == "object") {
        EmbeddedObject();
        return;
    }
    if (w == "field") {
        if (group.Dest != TDest::Skip) {
            group.Dest = TDest::Field;
            fields_.push_back({});
            // The \fldinst and \fldrslt groups opened inside inherit this index. That is how the
            // result finds the instruction read before it, and a nested field gets an entry of its
            // own.
            group.Field = int(fields_.size()) - 1;
        }
        return;
    }
    if (w == "fldinst") {
        if (group.Dest != TDest::Skip)
            group.Dest = TDest::FieldInstruction;
        return;
    }
    if (w == "fldrslt") {
        if (group.Dest == TDest::Skip)
            return;
        // The instruction is complete by now only if its group came before the result; otherwise
        // the string is empty and the result is read as plain text.
        const QString instruction = group.Field >= 0 ? fields_[size_t(group.Field)].Instruction : QString();
        // In restricted reading the result of a link field is dropped with the field. For other
        // fields the result is ordinary text.
        group.Dest = restricted_ && IsLinkField(instruction) ? TDest::Skip : TDest::Text;
        if (const QString address = LinkAddress(instruction); !address.isEmpty())
            group.Char.Link = address;
        return;
    }
    if (w == "pn") {
        if (group.Dest != TDest::Skip) {
            group.Dest = TDest::Numbering;
            group.Para.Numbering = TNumberingInfo{};
            // A numbering group is a bullet until a word such as \pndec inside it says otherwise.
            group.Para.Numbering.Kind = TRxNumbering::nsBullet;
        }
        return;
    }
    if (w == "pntxtb" || w == "pntxta") {
        if (group.Dest == TDest::Numbering) {
            group.Dest = TDest::NumberingText;
            numberingText_.clear();
            numberingBefore_ = w == "pntxtb";
        }
        return;
    }
    // The group is only a wrapper. Its destination is left alone, so the \pict group inside is
    // read as if it stood in the text directly.
    if (w == "shppict")
        return;
    if (IsSkippedDestination(w)) {
        SkipGroup();
        return;
    }
    if (w == "u") {
        // The bytes before the character have to be decoded and appended first, or the order of
        // the text would change.
        DecodePending();
        AppendToDestination(QString(QChar(ushort(n < 0 ? n + 65536 : n))));
        skip_ = group.UnicodeSkip;
        return;
    }
    if (w == "bin" && group.Dest != TDest::Picture) {
        // Binary data may contain braces and backslashes, so it is jumped over and not scanned. A
        // count past the end stops at the end, a negative one moves nothing.
        pos_ = std::min<qsizetype>(rtf_.size(), pos_ + std::max(0, n));
        return;
    }

    // Destinations with words of their own deal with them here and return, so that for example \f
    // inside a font table opens an entry and does not change the text's font.
    switch (group.Dest) {
    case TDest::Skip:
    case TDest::Field:
        return;
    case TDest::FontTable:
        if (w == "f") {
            // An entry that lacks its ";" is closed when the next \f begins.
            if (fontNumber_ >= 0 && !fontName_.isEmpty())
                EndFontEntry();
            fontNumber_ = n;
            fontEntry_ = TFontEntry{};
            fontName_.clear();
            fontNameText_.clear();
        } else if (w == "fcharset") {
            fontEntry_.Charset = n;
        } else if (w == "fprq") {
            fontEntry_.Pitch = n;
        } else if (int family = FontFamilyOfWord(w); family >= 0) {
            fontEntry_.Family = family;
        }
        return;
    case TDest::ColorTable:
        if (w == "red")
            red_ = std::clamp(n, 0, 255), colorSet_ = true;
        else if (w == "green")
            green_ = std::clamp(n, 0, 255), colorSet_ = true;
        else if (w == "blue")
            blue_ = std::clamp(n, 0, 255), colorSet_ = true;
        return;
    case TDest::Picture:
        if (w == "pngblip")
            picture_.Kind = TRxPictureKind::pkPng;
        else if (w == "jpegblip")
            picture_.Kind = TRxPictureKind::pkJpeg;
        else if (w == "emfblip")
            picture_.Kind = TRxPictureKind::pkEmf;
        else if (w == "wmetafile")
            picture_.Kind = TRxPictureKind::pkWmf;
        else if (w == "dibitmap")
            picture_.Kind = TRxPictureKind::pkDib;
        else if (w == "picw")
            picture_.SourceWidth = n;
        else if (w == "pich")
            picture_.SourceHeight = n;
        else if (w == "picwgoal")
            picture_.GoalWidth = n;
        else if (w == "pichgoal")
            picture_.GoalHeight = n;
        else if (w == "picscalex")
            picture_.ScaleX = n;
        else if (w == "picscaley")
            picture_.ScaleY = n;
        else if (w == "bin" && hasParam) {
            // The count is cut to the bytes that are left, so data that ends early is taken as far
            // as it goes.
            const qint64 count = std::clamp<qint64>(n, 0, rtf_.size() - pos_);
            if (picture_.Data.size() + count > platform::MaxRtfPictureBytes)
                throw platform::EReadError(QStringLiteral("RTF 中的图片超过 %1 字节").arg(platform::MaxRtfPictureBytes));
            picture_.Data.append(rtf_.constData() + pos_, count);
            // Moves past the raw bytes, which might otherwise be read as braces or control words.
            pos_ += count;
        }
        return;
    case TDest::Numbering:
        if (w == "pnlvlblt")
            group.Para.Numbering.Kind = TRxNumbering::nsBullet;
        else if (w == "pndec")
            group.Para.Numbering.Kind = TRxNumbering::nsArabicNumbers;
        else if (w == "pnlcltr")
            group.Para.Numbering.Kind = TRxNumbering::nsLoCaseLetter;
        else if (w == "pnucltr")
            group.Para.Numbering.Kind = TRxNumbering::nsUpCaseLetter;
        else if (w == "pnlcrm")
            group.Para.Numbering.Kind = TRxNumbering::nsLoCaseRoman;
        else if (w == "pnucrm")
            group.Para.Numbering.Kind = TRxNumbering::nsUpCaseRoman;
        else if (w == "pnlvlcont")
            group.Para.Numbering.Kind = TRxNumbering::nsNone;
        else if (w == "pnf")
            group.Para.Numbering.Font = n;
        else if (w == "pnindent")
            group.Para.Numbering.Tab = n;
        else if (w == "pnstart")
            group.Para.Numbering.Start = n;
        return;
    default: break;
    }

    skip_ = 0;
    if (w == "uc") {
        // Held in the group, so the earlier count returns when the group closes.
        group.UnicodeSkip = std::clamp(n, 0, 16);
    } else if (w == "ansicpg") {
        // An unsupported code page is ignored and the one in use stays.
        if (hasParam && platform::IsCodePageSupported(n)) {
            ansiCodePage_ = n;
            defaultCodePage_ = 0;
        }
    } else if (w == "deff") {
        defaultFont_ = n;
        // The current font is set as well, so text before the first \f or \plain already uses the
        // default font.
        C().Font = n;
    } else if (group.Dest != TDest::Text) {
        // The words above apply in a field instruction or numbering text too; formatting and
        // paragraph words from here on act on document text alone.
        return;
    }
    // Character formatting.
    else if (w == "plain") {
        // The defaults have font number 0, so the font named by \deff is put back afterwards.
        C() = TCharState{};
        C().Font = defaultFont_;
    } else if (w == "f") {
        C().Font = n;
    } else if (w == "fs") {
        // Without a number, or with 0 or less, the size falls back to 24 half points, which is 12
        // points.
        C().Size = hasParam && n > 0 ? std::min(n, 3276) : 24;
    } else if (w == "b") {
        C().Bold = on();
    } else if (w == "i") {
        C().Italic = on();
    } else if (w == "strike" || w == "striked") {
        C().Strike = on();
    } else if (w == "v") {
        C().Hidden = on();
    } else if (w == "protect") {
        C().Protect = on();
    } else if (w == "disabled") {
        C().Disabled = on();
    } else if (w == "ul" || w == "ulth") {
        C().Underline = on() ? 1 : 0;
    } else if (w == "ulnone") {
        C().Underline = 0;
    } else if (w == "ulw") {
        C().Underline = 2;
    } else if (w == "uldb") {
        C().Underline = 3;
    } else if (w == "uld") {
        C().Underline = 4;
    } else if (w == "ulwave") {
        C().Underline = 5;
    } else if (w == "sub") {
        C().Script = 1;
    } else if (w == "super") {
        C().Script = 2;
    } else if (w == "nosupersub") {
        C().Script = 0;
    } else if (w == "up") {
        // Without a number the shift is 6 half points, which is 3 points. \dn stores the same
        // amount as a negative offset.
        C().Offset = hasParam ? n : 6;
    } else if (w == "dn") {
        C().Offset = -(hasParam ? n : 6);
    } else if (w == "cf") {
        C().Fore = n;
    } else if (w == "cb" || w == "highlight" || w == "chcbpat") {
        C().Back = n;
    }
    // Special characters.
    else if (w == "par" || w == "page" || w == "sect" || w == "nestrow") {
        // A page or section break is kept as the end of a paragraph and nothing more.
        EndParagraph(false);
    } else if (w == "nestcell") {
        // A nested table is flattened: its cells become paragraphs, placed in the open cell when
        // \intbl is set.
        EndParagraph(false);
    } else if (w == "line") {
        // The separator keeps the new line inside the same paragraph, with its indents and
        // numbering.
        AppendText(QString(QChar(QChar::LineSeparator)));
    } else if (w == "tab") {
        AppendText(QStringLiteral("\t"));
    } else if (const char16_t special = SpecialCharacter(w)) {
        AppendText(QString(QChar(special)));
    }
    // Paragraph formatting.
    else if (w == "pard") {
        // Clears tabs, numbering and the \intbl mark too, so text after a table leaves it once
        // \pard is met without a new \intbl.
        P() = TParaState{};
    } else if (w == "ql") {
        P().Align = 0;
    } else if (w == "qr") {
        P().Align = 1;
    } else if (w == "qc") {
        P().Align = 2;
    } else if (w == "qj" || w == "qd") {
        P().Align = 3;
    } else if (w == "li") {
        P().Left = n;
    } else if (w == "ri") {
        P().Right = n;
    } else if (w == "fi") {
        P().First = n;
    } else if (w == "sb") {
        P().Before = n;
    } else if (w == "sa") {
        P().After = n;
    } else if (w == "sl") {
        P().Spacing = std::clamp(n, -31680, 31680);
    } else if (w == "slmult") {
        P().Multiple = on();
    } else if (w == "tqr") {
        // The kind waits for the next \tx or \tb, which uses it and sets it back to left. Thus
        // \tqr\tx1000\tx2000 gives a right tab at 1000 and a left tab at 2000.
        P().PendingTabKind = 1;
    } else if (w == "tqc") {
        P().PendingTabKind = 2;
    } else if (w == "tqdec") {
        P().PendingTabKind = 3;
    } else if (w == "tx" || w == "tb") {
        // Tabs beyond the 64th are dropped.
        if (P().Tabs.size() < 64)
            P().Tabs.push_back({n, P().PendingTabKind});
        P().PendingTabKind = 0;
    } else if (w == "ls") {
        P().ListId = n;
    } else if (w == "intbl") {
        P().InTable = true;
    } else if (w == "outlinelevel") {
        // Levels 0 to 8 are kept; a missing or other number means no heading.
        P().Outline = hasParam && n >= 0 && n <= 8 ? n : -1;
    }
    // Tables.
    else if (w == "trowd") {
        rowDefinition_ = TTableRow{};
        cellBorder_ = 0;
        cellBorderSeen_ = false;
    } else if (w == "trgaph") {
        rowDefinition_.Gap = std::max(0, n);
    } else if (w == "trleft") {
        rowDefinition_.Left = n;
    } else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
        cellBorderSeen_ = true;
        // A border whose width is not stated counts as 15. \brdrw then replaces the width, within
        // 1 to 150.
        cellBorder_ = std::max(cellBorder_, 15);
    } else if (w == "brdrw") {
        // \brdrw also follows borders that are not a cell's. Before the first cell border of the
        // row definition it has no effect.
        if (cellBorderSeen_)
            cellBorder_ = std::clamp(n, 1, 150);
    } else if (w == "cellx") {
        // Limits the edges a row may define to 63.
        if (rowDefinition_.Edges.size() < 63)
            rowDefinition_.Edges.push_back(n);
        if (cellBorderSeen_)
            rowDefinition_.Border = std::max(rowDefinition_.Border, cellBorder_);
    } else if (w == "cell") {
        EndParagraph(true);
    } else if (w == "row") {
        EndRow();
    }
}

// --- text ----------------------------------------------------------------------------------

int TRtfReader::CodePageOfFont(int number)
{
    // A font missing from the table falls back to the code page derived from the current ANSI one,
    // worked out once and kept.
    const auto it = fonts_.constFind(number);
    if (it != fonts_.constEnd())
        return it->CodePage;
    if (defaultCodePage_ == 0)
        defaultCodePage_ = CodePageOfCharset(-1, ansiCodePage_);
    return defaultCodePage_;
}

void TRtfReader::DecodePending()
{
    if (pending_.isEmpty() || groups_.empty())
        return;
    // Uses the font in force now, which is why callers decode before they let a word change it.
    const QString text = DecodeBytes(pending_, CodePageOfFont(C().Font));
    pending_.clear();
    AppendToDestination(text);
}

void TRtfReader::AppendToDestination(const QString& text)
{
    switch (G().Dest) {
    case TDest::FieldInstruction:
        // The length is tested before the append, so it limits when adding stops; the last piece
        // may still run past it.
        if (G().Field >= 0 && fields_[size_t(G().Field)].Instruction.size() < 4096)
            fields_[size_t(G().Field)].Instruction += text;
        break;
    case TDest::NumberingText:
        if (numberingText_.size() < 64)
            numberingText_ += text;
        break;
    case TDest::Text: AppendText(text); break;
    case TDest::FontTable:
        // A character of a font's name: the bytes before it in the font's
        // own code page.
        if (fontNumber_ >= 0 && fontNameText_.size() < 256) {
            // The decoded part and this character move into fontNameText_, and fontName_ starts
            // empty again. EndFontEntry joins whatever bytes follow to the end.
            fontNameText_ += DecodeBytes(fontName_, CodePageOfCharset(fontEntry_.Charset, ansiCodePage_)) + text;
            fontName_.clear();
        }
        break;
    default: break;
    }
}

void TRtfReader::SkipGroup()
{
    // Nothing inside is read: the group's "}" comes next.
    G().Dest = TDest::Skip;
    // Never moves backwards, so a group whose end has already been passed cannot be read a second
    // time.
    pos_ = std::max(pos_, GroupEnd(G().Start));
}

// Adds decoded text to the open run, or begins a new run when the character state has changed
// since the last text.
void TRtfReader::AppendText(const QString& given)
{
    if (groups_.empty() || G().Dest != TDest::Text || given.isEmpty())
        return;
    // Control characters and the marks the document keeps for itself
    // (objects, paragraph and frame ends) are no text: kept, they would
    // leave formatting with nothing under it, which the next save drops.
    QString text = given;
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != '\t') || u == QChar::ObjectReplacementCharacter || u == QChar::ParagraphSeparator
            || u == 0xFDD0 || u == 0xFDD1;
    });
    if (text.isEmpty())
        return;
    // The old run is closed with its own state before the new text comes in, so a run carries a
    // single format. Words that change formatting and change it back without text between them
    // leave the run whole.
    if (runOpen_ && !(runState_ == C()))
        FlushRun();
    if (!runOpen_) {
        runOpen_ = true;
        runState_ = C();
    }
    characters_ += text.size();
    // Tested before the text joins the run; the error leaves Read, and frxReadRtf empties the
    // document.
    if (characters_ > platform::MaxRichTextChars)
        throw platform::EReadError(QStringLiteral("RTF 文本超过 %1 个字符").arg(platform::MaxRichTextChars));
    runText_ += text;
}

// Turns the gathered text into a run of the current paragraph. It does nothing when no run is
// open, so it can be called at any point where a run might end.
void TRtfReader::FlushRun()
{
    if (!runOpen_)
        return;
    runOpen_ = false;
    if (runText_.isEmpty())
        return;
    paragraph_.Runs.push_back({runText_, FormatOf(runState_), false});
    paragraphHasContent_ = true;
    runText_.clear();
}

void TRtfReader::AppendPicture(const QTextImageFormat& format)
{
    // Text gathered before the picture has to become a run first, or it would end up behind the
    // picture.
    FlushRun();
    if (++characters_ > platform::MaxRichTextChars)
        throw platform::EReadError(QStringLiteral("RTF 文本超过 %1 个字符").arg(platform::MaxRichTextChars));
    TRun run{QString(QChar(QChar::ObjectReplacementCharacter)), format, true};
    // The picture takes the character formatting around it (its size and
    // font decide the line it stands on).
    const QMap<int, QVariant> around = FormatOf(C()).properties();
    // Properties the picture already has win; the others are filled in from the surrounding text.
    for (auto it = around.cbegin(); it != around.cend(); ++it)
        if (!run.Format.hasProperty(it.key()))
            run.Format.setProperty(it.key(), it.value());
    paragraph_.Runs.push_back(std::move(run));
    paragraphHasContent_ = true;
}

QColor TRtfReader::ColorAt(int index) const
{
    // Index 0 is the automatic colour whatever the table holds there. It and an index outside the
    // table give an invalid colour, and FormatOf then sets none.
    if (index <= 0 || index >= int(colors_.size()))
        return {};
    return colors_[size_t(index)];
}

QTextCharFormat TRtfReader::FormatOf(const TCharState& state)
{
    // A text switches between a few formats again and again.
    for (const auto& [known, format] : formats_)
        if (known == state)
            return format;
    QTextCharFormat format;
    // Hinting fits glyph widths to the device's pixels and would make line breaks depend on the
    // device.
    format.setFontHintingPreference(QFont::PreferNoHinting);
    format.setFontKerning(false);
    const auto font = fonts_.constFind(state.Font);
    if (font != fonts_.constEnd() && !font->Name.isEmpty()) {
        // A font entry without \fcharset has -1, which is replaced by the default set before it
        // reaches the format.
        TRxDocument::SetFont(format, font->Name, font->Charset < 0 ? platform::DEFAULT_CHARSET : font->Charset);
        if (font->Family != 0)
            format.setProperty(rtf::FontFamily, font->Family);
        if (font->Pitch != 0)
            format.setProperty(rtf::FontPitch, font->Pitch);
    } else {
        // A font number without an entry takes the document's default name and character set.
        const QTextCharFormat base = doc_.DefaultCharFormat();
        TRxDocument::SetFont(format, base.stringProperty(rtf::FontName), base.intProperty(rtf::Charset));
    }
    ApplyCharacterState(format, state.Size, state.Bold, state.Italic, state.Strike, state.Underline, state.Script);
    // This and the following properties are set only when they differ from the default, so plain
    // text does not carry them.
    if (state.Offset != 0)
        format.setProperty(rtf::Offset, state.Offset);
    if (state.Protect)
        format.setProperty(rtf::Protected, true);
    if (state.Disabled)
        format.setProperty(rtf::Disabled, true);
    if (!state.Link.isEmpty())
        format.setProperty(rtf::Link, state.Link);
    if (state.Hidden) {
        // The real size is kept in the property, 24 half points as 12.0, while the text itself is
        // set at the hidden size. This has to follow the general formatting above, so that the
        // small size is the one that stays.
        format.setProperty(rtf::Hidden, state.Size / 2.0);
        format.setFontPointSize(kHiddenPointSize);
    }
    if (const QColor fore = ColorAt(state.Fore); fore.isValid())
        format.setForeground(fore);
    if (const QColor back = ColorAt(state.Back); back.isValid())
        format.setBackground(back);
    // Holds at most 32 formats. The one added first goes, which costs no more than building it
    // again.
    if (formats_.size() >= 32)
        formats_.erase(formats_.begin());
    formats_.emplace_back(state, format);
    return format;
}

// --- paragraphs and tables ----------------------------------------------------------------

QTextBlockFormat TRtfReader::BlockFormatOf(const TParaState& state) const
{
    QTextBlockFormat format;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignRight | Qt::AlignAbsolute,
                                           Qt::AlignHCenter, Qt::AlignJustify};
    // AlignAbsolute keeps left and right as written, also in a paragraph that runs from right to
    // left.
    format.setAlignment(aligns[std::clamp(state.Align, 0, 3)]);
    // Zero is left out, so a paragraph without an indent or spacing has no such property at all.
    const auto put = [&format](int property, int value) {
        if (value != 0)
            format.setProperty(property, value);
    };
    put(rtf::LeftIndent, state.Left);
    put(rtf::RightIndent, state.Right);
    put(rtf::FirstIndent, state.First);
    put(rtf::SpaceBefore, state.Before);
    put(rtf::SpaceAfter, state.After);
    put(rtf::LineSpacing, state.Spacing);
    // Level 0 is stored as -1 and level 8 as -9, so a stored level is never 0, the value a missing
    // integer property reads as.
    if (state.Outline >= 0)
        format.setProperty(rtf::HeadingStyle, -(state.Outline + 1));
    if (state.Spacing != 0 && state.Multiple)
        format.setProperty(rtf::LineSpacingMultiple, 1);
    if (!state.Tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        // The order must match the numbers in TTabStop::Kind. A decimal tab is a delimiter tab
        // that aligns on the full stop.
        static const QTextOption::TabType kinds[] = {QTextOption::LeftTab, QTextOption::RightTab,
                                                     QTextOption::CenterTab, QTextOption::DelimiterTab};
        for (const TTabStop& tab : state.Tabs)
            tabs.append(QTextOption::Tab(doc_.ToScaledUnits(tab.Position), kinds[tab.Kind],
                                         tab.Kind == 3 ? QChar(u'.') : QChar()));
        format.setTabPositions(tabs);
    }
    TNumberingInfo numbering = state.Numbering;
    // TakeParagraph applies the same rule to the paragraph's own numbering. The two must agree, or
    // a block would be laid out as a list item without being in a list.
    if (numbering.Kind == TRxNumbering::nsNone && state.ListId > 0)
        numbering.Kind = TRxNumbering::nsBullet;
    doc_.ApplyBlockLayout(format, numbering.Kind != TRxNumbering::nsNone);
    return format;
}

// Detaches the gathered runs and gives them the formatting in force at this moment. The open run
// must have been flushed before, or its text would fall into the next paragraph.
TParagraph TRtfReader::TakeParagraph()
{
    // Moved out and then replaced by a fresh value, since a moved-from paragraph has no defined
    // content.
    TParagraph paragraph = std::move(paragraph_);
    paragraph_ = TParagraph{};
    paragraphHasContent_ = false;
    const TParaState& state = P();
    paragraph.Format = BlockFormatOf(state);
    paragraph.Numbering = state.Numbering;
    if (paragraph.Numbering.Kind == TRxNumbering::nsNone && state.ListId > 0)
        paragraph.Numbering.Kind = TRxNumbering::nsBullet;
    if (paragraph.Numbering.Kind != TRxNumbering::nsNone) {
        // The name is copied from the table, so the numbering no longer depends on font numbers.
        const auto font = fonts_.constFind(paragraph.Numbering.Font);
        paragraph.Numbering.FontName = font != fonts_.constEnd() ? font->Name : QString();
    }
    // The paragraph mark has the character state at the paragraph's end, which is the only font an
    // empty paragraph has.
    paragraph.Mark = FormatOf(C());
    return paragraph;
}

// Closes a paragraph and sends it to the document or to the open cell. With cell set it also opens
// the next one.
void TRtfReader::EndParagraph(bool cell)
{
    if (groups_.empty() || G().Dest != TDest::Text)
        return;
    FlushRun();
    // A \cell counts as inside a table even where \intbl was left out.
    const bool inTable = cell || P().InTable;
    TParagraph paragraph = TakeParagraph();
    if (!inTable) {
        // The first paragraph outside a table completes the rows gathered so far; they go into the
        // document before it.
        FlushTable();
        EmitParagraph(paragraph);
        return;
    }
    if (cells_.empty())
        cells_.emplace_back();
    // For "a\par b\cell c\cell" with \intbl set, the cells become [a, b], [c] and an open empty
    // one, which EndRow removes.
    cells_.back().push_back(std::move(paragraph));
    if (cell)
        cells_.emplace_back();
}

// Makes a row of the gathered cells and evens out its cells and edges, so that their numbers
// match.
void TRtfReader::EndRow()
{
    FlushRun();
    // Text after the last \cell of a row belongs to no cell.
    paragraph_ = TParagraph{};
    paragraphHasContent_ = false;
    if (!cells_.empty() && cells_.back().empty())
        cells_.pop_back();
    if (cells_.empty())
        return;
    // A copy, so the definition is still there for the next row.
    TTableRow row = rowDefinition_;
    row.Cells = std::move(cells_);
    cells_.clear();
    // Edges for every cell: missing ones an inch apart.
    int last = row.Edges.empty() ? row.Left : row.Edges.back();
    while (row.Edges.size() < row.Cells.size()) {
        // With one edge at 3000 and three cells, the missing edges become 4440 and 5880. Without
        // any edge the count starts from the row's left side.
        last += 1440;
        row.Edges.push_back(last);
    }
    // A row with more edges than cells is filled up with empty cells. The loop below gives each
    // empty cell one paragraph in the current character format.
    row.Cells.resize(row.Edges.size());
    for (auto& cell : row.Cells)
        if (cell.empty())
            cell.push_back(TParagraph{QTextBlockFormat(), {}, {}, FormatOf(C())});
    rows_.push_back(std::move(row));
}

void TRtfReader::InsertRuns(const TParagraph& paragraph, QTextCursor& cursor)
{
    for (const TRun& run : paragraph.Runs) {
        if (run.Picture)
            cursor.insertImage(run.Format.toImageFormat());
        else
            cursor.insertText(run.Text, run.Format);
    }
}

// Puts one paragraph at the cursor, either into the block that stands there or into a new one
// behind it.
void TRtfReader::InsertParagraph(const TParagraph& paragraph, QTextCursor& cursor, bool first)
{
    if (first) {
        // A fresh document, a new cell and the place after a table already have one empty block.
        // It is reused, since inserting another would leave an empty paragraph in front.
        cursor.setBlockFormat(paragraph.Format);
        cursor.setBlockCharFormat(paragraph.Mark);
    } else {
        cursor.insertBlock(paragraph.Format, paragraph.Mark);
    }
    cursor.setCharFormat(paragraph.Mark);
    InsertRuns(paragraph, cursor);
}

void TRtfReader::EmitParagraph(const TParagraph& paragraph)
{
    InsertParagraph(paragraph, cursor_, blockFresh_);
    blockFresh_ = false;
    const QTextBlock block = cursor_.block();
    if (paragraph.Numbering.Kind == TRxNumbering::nsNone) {
        // A plain paragraph ends the list, so numbering after it starts a new one.
        list_ = nullptr;
        return;
    }
    // A paragraph joins the list only with equal numbering and directly behind the last item.
    // Otherwise createList begins a new list with this block as its first item.
    if (list_ != nullptr && listNumbering_ == paragraph.Numbering && listBlock_ == block.blockNumber() - 1) {
        list_->add(block);
    } else {
        list_ = cursor_.createList(ListFormatOf(paragraph.Numbering));
        listNumbering_ = paragraph.Numbering;
    }
    listBlock_ = block.blockNumber();
}

void TRtfReader::FlushTable()
{
    // Cells whose \row never came still make a row, so their text is not lost.
    if (!cells_.empty() && !cells_.front().empty())
        EndRow();
    if (rows_.empty())
        return;
    // A table interrupts a list; a numbered paragraph after it begins a new one.
    list_ = nullptr;
    // Rows with the same cells make one table.
    size_t begin = 0;
    while (begin < rows_.size()) {
        // Rows with edges {1000, 2000}, {1000, 2000} and {1500, 2000} give a table of two rows and
        // then one of a single row.
        size_t end = begin + 1;
        while (end < rows_.size() && rows_[end].Edges == rows_[begin].Edges && rows_[end].Gap == rows_[begin].Gap
               && rows_[end].Left == rows_[begin].Left && rows_[end].Border == rows_[begin].Border)
            ++end;
        // Stays valid while the tables are built, because rows_ is not changed before the clear at
        // the end.
        const TTableRow& model = rows_[begin];
        QTextTable* table = cursor_.insertTable(int(end - begin), int(model.Edges.size()),
                                                TableFormatOf(doc_, model.Edges, model.Gap, model.Left, model.Border));
        for (size_t r = begin; r < end; ++r) {
            for (size_t c = 0; c < rows_[r].Cells.size(); ++c) {
                QTextTableCell cell = table->cellAt(int(r - begin), int(c));
                SetCellPadding(doc_, cell, model.Gap);
                // A new cell holds one empty block, which its first paragraph takes over; the
                // following ones add their own.
                QTextCursor cellCursor = cell.firstCursorPosition();
                bool first = true;
                for (const TParagraph& paragraph : rows_[r].Cells[c]) {
                    InsertParagraph(paragraph, cellCursor, first);
                    first = false;
                }
            }
        }
        // Leaves the table for the block behind it. That block is empty, so it is marked fresh and
        // the next paragraph uses it.
        cursor_.movePosition(QTextCursor::End);
        blockFresh_ = true;
        begin = end;
    }
    rows_.clear();
}

// --- destinations ----------------------------------------------------------------------------

void TRtfReader::EndFontEntry()
{
    // With no entry open this only clears the fields, so a stray ";" does no harm. When a font
    // number occurs twice, the first entry with a name stays.
    if (fontNumber_ >= 0) {
        // Worked out at the end of the entry, when \fcharset has been read; the name's remaining
        // bytes are decoded with it.
        const int codePage = CodePageOfCharset(fontEntry_.Charset, ansiCodePage_);
        fontEntry_.CodePage = codePage;
        QString name = fontNameText_ + DecodeBytes(fontName_, codePage);
        name.removeIf([](QChar c) { return c.unicode() < 0x20; });
        // Cut at the longest name a font has, and trimmed again after the
        // cut, so that the name reads the same from what is written.
        QString kept = name.trimmed().left(31);
        // The cut may fall inside a surrogate pair, and the half that is left would not be a
        // character.
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
        fontEntry_.Name = kept.trimmed();
        // A font without a name is no font: its text takes the default one.
        if (!fontEntry_.Name.isEmpty() && !fonts_.contains(fontNumber_))
            fonts_.insert(fontNumber_, fontEntry_);
    }
    fontNumber_ = -1;
    fontName_.clear();
    fontNameText_.clear();
    fontEntry_ = TFontEntry{};
}

// Makes an image run of the gathered picture. It runs while the picture's group is still on the
// stack, so AppendPicture sees the formatting that group inherited from the text around it.
void TRtfReader::EndPicture()
{
    // Taken out and reset first, so that an early return leaves nothing behind for the next
    // picture.
    TPicture picture = std::move(picture_);
    picture_ = TPicture{};
    if (picture.Kind == TRxPictureKind::pkNone || picture.Data.isEmpty() || groups_.size() < 2)
        return;
    const QTextImageFormat format =
        frxRichPictureFormat(doc_, picture.Kind, picture.Data, picture.SourceWidth, picture.SourceHeight,
                             picture.GoalWidth, picture.GoalHeight, picture.ScaleX, picture.ScaleY);
    if (!format.isValid())
        return;
    // The picture belongs to the text of the group around it.
    TGroup& outer = groups_[groups_.size() - 2];
    // A picture inside a group that is not text, such as a skipped one, is dropped.
    if (outer.Dest == TDest::Text || outer.Dest == TDest::Picture)
        AppendPicture(format);
}

// Stores the object's group unchanged in an image format and shows the picture from its result.
// The reader then goes on at the end of the group, so nothing inside it is read as text.
void TRtfReader::EmbeddedObject()
{
    TGroup& group = G();
    if (group.Dest == TDest::Skip)
        return;
    if (restricted_) {
        SkipGroup();
        return;
    }
    const qsizetype end = GroupEnd(group.Start);
    // Starts at the group's "{". For "{abc\object…}" at offset 0 the word starts at 4, so the step
    // below puts "{" in front of what follows from there and leaves out "abc".
    QByteArray raw = BalancedGroup(rtf_, group.Start);
    // What the group held before \object was read as text already: the
    // object is only the rest, or every save would write that text twice.
    if (!group.First && wordStart_ > group.Start && wordStart_ - group.Start < raw.size())
        raw = '{' + raw.mid(wordStart_ - group.Start);
    const TObjectInfo info = ScanObject(raw);
    TRxPictureKind kind = TRxPictureKind::pkNone;
    QByteArray data;
    int goalWidth = info.Width, goalHeight = info.Height;
    if (!info.Result.isEmpty()) {
        // The picture the object last showed, read from its result.
        TRxDocument shown(doc_.TwipsPerUnit());
        try {
            // Read restricted, which drops objects inside the result; the nested read therefore
            // cannot start another one.
            frxReadRtf("{\\rtf1 " + info.Result + "}", shown, true);
            for (const QTextFormat& f : shown.allFormats()) {
                if (f.isImageFormat() && f.hasProperty(rtf::PictureData)) {
                    // The first picture found stands for the object; the search stops there.
                    kind = TRxPictureKind(f.intProperty(rtf::PictureKind));
                    data = f.property(rtf::PictureData).toByteArray();
                    // A size given by the object itself comes first. The shown picture's size
                    // fills in when either side is missing.
                    if (goalWidth <= 0 || goalHeight <= 0) {
                        goalWidth = shown.ToTwips(f.toImageFormat().width());
                        goalHeight = shown.ToTwips(f.toImageFormat().height());
                    }
                    break;
                }
            }
        } catch (const platform::Exception&) {
            // An unreadable result costs the object its picture but not its data, and the read
            // goes on.
            kind = TRxPictureKind::pkNone;
        }
    }
    if (goalWidth <= 0 || goalHeight <= 0)
        goalWidth = goalHeight = 1440;
    QTextImageFormat format =
        frxRichPictureFormat(doc_, kind, data, 0, 0, goalWidth, goalHeight, info.ScaleX, info.ScaleY);
    if (!format.isValid())
        format = frxRichPictureFormat(doc_, TRxPictureKind::pkNone, {}, 0, 0, goalWidth, goalHeight, 100, 100);
    // The group's bytes travel with the format, so the object can be written out as it was read.
    format.setProperty(rtf::ObjectGroup, raw);
    // Objects that show the same picture would share its name; the hash of their own bytes tells
    // them apart.
    format.setName(format.name() + QStringLiteral(":object:") + QString::number(qHash(raw), 16));
    AppendPicture(format);
    // Continue after the group; its "}" closes it.
    pos_ = end;
    group.Dest = TDest::Skip;
}

} // namespace

bool frxIsRtf(QByteArrayView bytes)
{
    // The test looks at the very first bytes, so input with a space or a byte order mark in front
    // is not taken for RTF.
    return bytes.startsWith("{\\rtf") || bytes.startsWith("{\\urtf");
}

bool frxIsRtf(const QString& text)
{
    return text.startsWith(QLatin1String("{\\rtf")) || text.startsWith(QLatin1String("{\\urtf"));
}

void frxReadRtf(const QByteArray& rtf, TRxDocument& document, bool restricted)
{
    // Layout is held back for the whole read, so it is not worked out again after each insertion.
    document.SuspendLayout();
    // Declared before the try block, so it runs last: after a normal read, and after the Reset in
    // the handler when the read fails.
    const platform::TScopeExit resume([&document] { document.ResumeLayout(); });
    try {
        TRtfReader reader(rtf, document, restricted);
        reader.Read();
    } catch (...) {
        // An error may come when half the text is already in place. The document is emptied and
        // the same exception goes on to the caller.
        document.Reset();
        throw;
    }
}

} // namespace vizadivive
