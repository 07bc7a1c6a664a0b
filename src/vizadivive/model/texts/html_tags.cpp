/*
 * Turns a line of tagged text into plain text plus one record per remaining character.
 * ExpandHTMLTags walks the string: ParseTag changes the current style, colour, size and offset,
 * and AddTag copies that state into a record. The state lives in the object, so a tag opened on
 * one line stays in force on the next until it is closed or SetDefaults is called. SetDefaults
 * should come before the first text, because closing tags and the size of sub- and superscripts go
 * back to the defaults it stores.
 */
#include "vizadivive/model/texts/html_tags.h"

#include "platform/graphics/font.h"
#include "platform/runtime/formatting.h"

#include <algorithm>

namespace vizadivive {

void TfrxHTMLTag::Assign(const TfrxHTMLTag& source)
{
    // Copying the whole struct and putting this one field back means that a field added later is
    // copied too.
    const bool keep = DontWRAP;
    *this = source;
    DontWRAP = keep;
}

// Clear empties only the lines, so this is the place where the running tag state and Position
// start afresh. Without it, a tag left open in one text would colour the next.
void TfrxHTMLTagsList::SetDefaults(platform::TColor color, int size, quint8 style)
{
    DefColor = color;
    DefSize = size;
    DefStyle = style;
    color_ = color;
    size_ = size;
    style_ = style;
    addY_ = 0;
    dontWrap_ = false;
    Position = 1;
    subStyle_ = TSubStyle::ssNormal;
    Clear();
}

void TfrxHTMLTagsList::Clear()
{
    // A few small lines are kept; a long one gives its memory back.
    constexpr size_t kSpares = 8;
    // Counted in records of 16 bytes, so a kept line holds at most 64 KB.
    constexpr size_t kLargest = 4096;
    for (TfrxHTMLTags& line : items_) {
        // Lines not moved to the spares are freed by items_.clear() below.
        if (spare_.size() >= kSpares)
            break;
        if (line.capacity() <= kLargest) {
            line.clear();
            spare_.push_back(std::move(line));
        }
    }
    items_.clear();
    startLine_ = false;
}

// Only sets a flag, so several calls in a row still start a single line. With no lines yet the
// flag is not needed, as ExpandHTMLTags makes the first one itself.
void TfrxHTMLTagsList::NewLine()
{
    if (!items_.empty())
        startLine_ = true;
}

// Needs a line in items_. Default is false where a new style run begins: with plain defaults,
// "a<b>b</b>c" gives true for a, false for b and false for c, because c differs from b. The first
// character of a line is compared with the last one of the line before, and the very first with
// the defaults.
void TfrxHTMLTagsList::AddTag()
{
    TfrxHTMLTags& line = items_.back();
    const TfrxHTMLTag* previous = nullptr;
    if (!line.empty())
        previous = &line.back();
    else if (items_.size() > 1 && !items_[items_.size() - 2].empty())
        previous = &items_[items_.size() - 2].back();

    // The record has 16 bits for the size. The comparison with the previous record uses this
    // clamped value too, so two characters of size 40000, both stored as 32767, still count as
    // equal.
    const qint16 size = qint16(std::clamp(size_, -32768, 32767));
    TfrxHTMLTag tag;
    tag.Position = Position;
    tag.Size = size;
    tag.AddY = qint8(addY_);
    tag.Style = style_;
    tag.Color = color_;
    tag.DontWRAP = dontWrap_;
    tag.SubType = subStyle_;
    tag.Small = size_ != DefSize;
    if (!AllowTags)
        tag.Default = true;
    else if (previous != nullptr)
        tag.Default = previous->Style == style_ && previous->Color == color_ && previous->Size == size
            && previous->AddY == addY_ && previous->DontWRAP == dontWrap_;
    else
        tag.Default = style_ == DefStyle && color_ == DefColor && size_ == DefSize;
    static_assert(sizeof(TfrxHTMLTag) == 16);
    line.push_back(tag);
}

namespace {

bool SameText(const QString& s, qsizetype at, QLatin1StringView tag)
{
    return s.size() - at >= tag.size() && QStringView(s).mid(at, tag.size()).compare(tag, Qt::CaseInsensitive) == 0;
}

char16_t Lower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
}

// Zero means that the letter is no style tag, which ParseTag takes as "not recognised".
quint8 StyleBit(char16_t letter)
{
    switch (letter) {
    case u'b': return platform::fsBold;
    case u'i': return platform::fsItalic;
    case u'u': return platform::fsUnderline;
    default: return 0;
    }
}

// The value of a font colour tag: "#RRGGBB" in double quotes, or a colour
// name that "cl" makes a platform colour name.
bool TagColor(QString value, platform::TColor& color)
{
    // Four characters are the two quotes, the # and at least one digit. For "#FF8000" in quotes,
    // nine characters, mid(2, 6) leaves FF8000. If the digits do not parse, the value is tried as
    // a name below.
    if (value.size() >= 4 && value.startsWith(QLatin1String("\"#")) && value.endsWith(QLatin1Char('"'))) {
        bool ok = false;
        const uint rgb = value.mid(2, value.size() - 3).toUInt(&ok, 16);
        if (ok) {
            color = platform::RGB(int(rgb >> 16), int(rgb >> 8), int(rgb));
            return true;
        }
    }
    // The quotes are optional for names: red with or without them becomes clred.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    if (value.isEmpty())
        return false;
    return platform::IdentToColor(QStringLiteral("cl") + value, color);
}

} // namespace

// Recognises the tag that starts with the "<" at s[at] and applies it.
bool TfrxHTMLTagsList::ParseTag(const QString& s, qsizetype at, qsizetype& length)
{
    // On false neither the state nor length has changed, and the caller keeps the "<" as ordinary
    // text. The fixed offsets below need no length checks, since ch gives a zero character past
    // the end.
    const qsizetype n = s.size();
    auto ch = [&](qsizetype i) -> char16_t { return at + i < n ? Lower(s.at(at + i)) : u'\0'; };

    if (ch(2) == u'>') {
        const quint8 bit = StyleBit(ch(1));
        if (bit == 0)
            return false;
        style_ |= bit;
        length = 3;
        return true;
    }
    if (ch(1) == u'/') {
        if (ch(3) == u'>') {
            const quint8 bit = StyleBit(ch(2));
            if (bit == 0)
                return false;
            // Openings are not counted: one closing tag removes the bit even after two opening
            // tags, or when the default style contains it.
            style_ &= quint8(~bit);
            length = 4;
            return true;
        }
        if (SameText(s, at, QLatin1StringView("</strike>"))) {
            style_ &= quint8(~platform::fsStrikeOut);
            length = 9;
        } else if (SameText(s, at, QLatin1StringView("</nowrap>"))) {
            dontWrap_ = false;
            length = 9;
        } else if (SameText(s, at, QLatin1StringView("</font>"))) {
            // Returns to the default colour, not to that of an enclosing font tag.
            color_ = DefColor;
            length = 7;
        } else if (SameText(s, at, QLatin1StringView("</sub>")) || SameText(s, at, QLatin1StringView("</sup>"))) {
            // Either closing form ends both kinds, since they share the size, the offset and the
            // kind.
            size_ = DefSize;
            addY_ = 0;
            subStyle_ = TSubStyle::ssNormal;
            length = 6;
        } else {
            return false;
        }
        return true;
    }
    if (ch(4) == u'>') {
        const bool sub = SameText(s, at, QLatin1StringView("<sub>"));
        if (!sub && !SameText(s, at, QLatin1StringView("<sup>")))
            return false;
        // Taken from the default size, so nested tags do not shrink the text further: a default of
        // 10 gives 6.67, rounded to 7.
        size_ = int(platform::RoundTiesToEven(DefSize / 1.5));
        addY_ = sub ? 1 : 0;
        subStyle_ = sub ? TSubStyle::ssSubscript : TSubStyle::ssSuperscript;
        length = 5;
        return true;
    }
    if (ch(1) == u'n') {
        if (!SameText(s, at, QLatin1StringView("<nowrap>")))
            return false;
        dontWrap_ = true;
        length = 8;
        return true;
    }
    if (ch(1) == u's') {
        if (!SameText(s, at, QLatin1StringView("<strike>")))
            return false;
        style_ |= platform::fsStrikeOut;
        length = 8;
        return true;
    }
    if (!SameText(s, at, QLatin1StringView("<font color")))
        return false;
    // "<font color" has eleven characters, so the search starts right behind it and blanks before
    // the equals sign are allowed.
    const qsizetype equals = s.indexOf(QLatin1Char('='), at + 11);
    if (equals < 0)
        return false;
    const qsizetype close = s.indexOf(QLatin1Char('>'), equals);
    if (close < 0)
        return false;
    qsizetype valueStart = equals + 1;
    while (valueStart < close && s.at(valueStart) == QLatin1Char(' '))
        ++valueStart;
    platform::TColor color = 0;
    if (!TagColor(s.mid(valueStart, close - valueStart), color))
        return false;
    // The colour is set only once the value is understood; a tag with an unknown colour stays in
    // the text.
    color_ = color;
    length = close - at + 1;
    return true;
}

void TfrxHTMLTagsList::ExpandHTMLTags(QString& s)
{
    // Every call adds at least one record, so the line can be made here, at
    // most one record per character.
    if (items_.empty() || startLine_) {
        if (spare_.empty()) {
            items_.emplace_back();
        } else {
            items_.push_back(std::move(spare_.back()));
            spare_.pop_back();
        }
        startLine_ = false;
    }
    items_.back().reserve(items_.back().size() + size_t(std::max<qsizetype>(s.size(), 1)));
    if (!AllowTags) {
        // The text stays as it is, and every character gets the same
        // record at its own position.
        if (s.isEmpty()) {
            AddTag();
            s = QStringLiteral(" ");
            return;
        }
        // AddTag works out the first record; the rest are copies, as no tag can change the state.
        // For "abc" on an empty line at Position 1, the line grows to three records with positions
        // 1, 2 and 3, and Position ends at 4.
        AddTag();
        TfrxHTMLTags& line = items_.back();
        const size_t first = line.size();
        const TfrxHTMLTag tag = line.back();
        line.resize(first - 1 + size_t(s.size()), tag);
        for (qsizetype i = 1; i < s.size(); ++i)
            line[first - 1 + size_t(i)].Position = Position + int(i);
        Position += int(s.size());
        return;
    }
    QString plain;
    plain.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        qsizetype length = 0;
        if (AllowTags && s.at(i) == QLatin1Char('<') && ParseTag(s, i, length)) {
            // Tags count towards Position although they leave no record: in "a<b>c" counted from
            // 1, a has 1 and c has 5.
            Position += int(length);
            i += length;
            continue;
        }
        AddTag();
        plain.append(s.at(i));
        ++Position;
        ++i;
    }
    // A line of tags alone still needs a record to measure. The added blank is not in the source
    // text, so Position does not move.
    if (plain.isEmpty()) {
        AddTag();
        plain = QStringLiteral(" ");
    }
    s = plain;
}

} // namespace vizadivive
