/*
 * Cuts script text into tokens for a parser that asks for one token kind at a time. The readers
 * work on a shared position: most skip blanks and comments first, which also marks the token
 * start, then move the position over the characters they accept and return that stretch. A reader
 * that finds nothing returns empty text, so a caller can try another kind from the same place.
 * Marker, quote and character-set settings steer the same code through different grammars and must
 * be in place before tokens are pulled. The line table built when the text is set serves only the
 * conversion between positions and line and column.
 */
#include "vizadivive/script/script_lexer.h"
#include "platform/runtime/names.h"

#include <algorithm>

namespace vizadivive {

namespace {

constexpr ushort CR = 13;
constexpr ushort LF = 10;

// Limited to ASCII, so a punctuation mark from another script is never returned as a one-character
// token.
bool IsPunctuation(ushort c)
{
    static const QString chars = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    return c < 128 && chars.contains(QChar(c));
}

// Control characters other than tab end a string literal that is still open.
bool IsStringTerminator(ushort c)
{
    // The terminator 0 that At gives outside the text also counts, so a literal cannot run past
    // the end.
    return c < 32 && c != 9;
}

uint HexValue(ushort c)
{
    // Expects a character that IsHexDigit accepted. Setting bit 0x20 folds upper case to lower:
    // 'F' (0x46) becomes 'f' (0x66), giving 5 + 10 = 15.
    return c <= '9' ? uint(c - '0') : uint((c | 0x20) - 'a' + 10);
}

void SplitMarkers(const QString& value, QString& open, QString& close)
{
    // Splits at the first comma only: "(*,*)" gives "(*" and "*)". Without a comma the whole value
    // opens the comment and the closing marker stays empty, which SkipSpaces takes as a comment up
    // to the end of the text.
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    open = comma < 0 ? value : value.left(comma);
    close = comma < 0 ? QString() : value.mid(comma + 1);
}

} // namespace

TfsParser::TfsParser()
{
    // The same shape SetText leaves for an empty text: a lone terminator, size 0 and one line
    // starting at offset 0. Position queries therefore work before a text is set.
    text_ = QString(QChar(0));
    yList_.push_back(0);
    Clear();
}

void TfsParser::Clear()
{
    keywords_.clear();
    keywordsFolded_.clear();
    specStrChar_ = false;
    commentLine1_ = QStringLiteral("//");
    // Goes through the setter so that the opening and closing halves, which SkipSpaces compares,
    // are refreshed with the pair.
    SetCommentBlock1(QStringLiteral("{,}"));
    SetCommentBlock2(QStringLiteral("(*,*)"));
    hexSequence_ = QStringLiteral("$");
    ConstructCharset(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"));
    skipChar_.clear();
    skipEOL_ = true;
    stringQuotes_ = QStringLiteral("'");
    skipSpace_ = true;
}

void TfsParser::ConstructCharset(const QString& chars)
{
    identifierCharset_.reset();
    // The mask keeps the index inside the 256 bits of the set. Characters from 127 up need no
    // entry, since IsIdentChar accepts them without looking here.
    for (QChar c : chars)
        identifierCharset_.set(c.unicode() & 0xFF);
}

void TfsParser::SetCommentBlock1(const QString& value)
{
    commentBlock1_ = value;
    SplitMarkers(value, commentBlock11_, commentBlock12_);
}

void TfsParser::SetCommentBlock2(const QString& value)
{
    commentBlock2_ = value;
    SplitMarkers(value, commentBlock21_, commentBlock22_);
}

void TfsParser::AddKeyword(const QString& keyword)
{
    // Keeps the list in CompareNames order. A repeated keyword goes in again before its equal,
    // while the folded set holds it once.
    const auto at =
        std::lower_bound(keywords_.begin(), keywords_.end(), keyword,
                         [](const QString& a, const QString& b) { return platform::CompareNames(a, b) < 0; });
    keywords_.insert(at, keyword);
    keywordsFolded_.insert(platform::NameKey(keyword));
}

void TfsParser::SetPosition(int value)
{
    // Moving both marks makes the current token empty, so text read before a jump never leaks into
    // the next token.
    position_ = value;
    lastPosition_ = value;
}

void TfsParser::SetText(const QString& value)
{
    // The terminator is stored but not counted in size_, and the scanning loops stop at size_.
    text_ = value + QChar(0);
    size_ = int(value.size());
    SetPosition(1);
    yList_.clear();
    if (!useY_)
        return;
    yList_.push_back(0);
    for (int i = 0; i < size_; ++i) {
        if (value.at(i).unicode() == LF)
            yList_.push_back(i + 1);
    }
}

ushort TfsParser::At(int pos) const
{
    // Giving 0 outside the text lets readers look one character ahead without a bounds check of
    // their own.
    return pos >= 1 && pos <= size_ ? text_.at(pos - 1).unicode() : 0;
}

bool TfsParser::StartsWithAt(int pos, const QString& marker) const
{
    // An empty marker never matches, which is how an unset comment marker or hexadecimal prefix is
    // switched off. The view ends at size_, so the terminator cannot take part in a match.
    return !marker.isEmpty() && pos >= 1 && QStringView(text_).mid(pos - 1, size_ - pos + 1).startsWith(marker);
}

bool TfsParser::IsBlank(ushort c) const
{
    if (c > 32)
        return false;
    // With skipEOL_ off a CR stops the skipping, which leaves the line end in place for GetEOL.
    return skipEOL_ || c != CR;
}

bool TfsParser::IsIdentChar(ushort c) const
{
    // The test for 127 and above must come first: bitset::test throws for an index of 256 or more.
    return c >= 127 || identifierCharset_.test(c);
}

bool TfsParser::IsHexDigit(ushort c) const
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void TfsParser::SkipSpaces()
{
    // A continuation character asks for the line end after it to be dropped
    // once the blanks and comments that follow it have been skipped; counting
    // them keeps a long run of continuation characters off the call stack.
    int pendingLineEnds = 0;
    // Each pass removes one kind of thing and starts over, because a comment may be followed by
    // blanks, another comment or a continuation character. The loop ends when a pass finds nothing
    // to remove.
    for (;;) {
        while (position_ <= size_ && IsBlank(At(position_)))
            ++position_;
        if (!skipChar_.isEmpty() && position_ <= size_ && At(position_) == skipChar_.at(0).unicode()) {
            ++position_;
            ++pendingLineEnds;
            continue;
        }
        if (position_ < size_) {
            if (StartsWithAt(position_, commentLine1_) || StartsWithAt(position_, commentLine2_)) {
                // When line ends matter, a comment after code must stop at its CR so that the
                // statement before it still ends. A comment that starts in the first column
                // swallows its CR too, and the LF left over is skipped as a blank, so the whole
                // line vanishes.
                const bool wholeLine = position_ == 1 || At(position_ - 1) == LF;
                while (position_ <= size_ && At(position_) != LF) {
                    if (!skipEOL_ && !wholeLine && At(position_) == CR)
                        break;
                    ++position_;
                }
                continue;
            }
            const QString* close = nullptr;
            if (StartsWithAt(position_, commentBlock11_)) {
                position_ += int(commentBlock11_.size());
                close = &commentBlock12_;
            } else if (StartsWithAt(position_, commentBlock21_)) {
                position_ += int(commentBlock21_.size());
                close = &commentBlock22_;
            }
            if (close) {
                // A kind without a closing marker, like an unclosed comment, runs to the end.
                while (position_ <= size_ && !StartsWithAt(position_, *close))
                    ++position_;
                // The closing marker is stepped over, but an unclosed comment has none, so the
                // position is held at one past the last character.
                position_ = std::min(position_ + int(close->size()), size_ + 1);
                continue;
            }
        }
        // Reached only when no blank, comment or continuation character is left to skip. Each
        // pending continuation drops one run of line ends, or simply expires if none is there.
        if (pendingLineEnds > 0) {
            --pendingLineEnds;
            if (At(position_) == CR || At(position_) == LF) {
                while (position_ <= size_ && (At(position_) == CR || At(position_) == LF))
                    ++position_;
            }
            continue;
        }
        break;
    }
    // Marks the token start that TokenText cuts from; it has to be the last step, after everything
    // skippable is gone.
    lastPosition_ = position_;
}

bool TfsParser::GetEOL()
{
    // Useful only with skipEOL_ off, since otherwise SkipSpaces has already eaten the line ends
    // and the result is false. A run of CR and LF is taken as one line end, so empty lines do not
    // give extra ones.
    SkipSpaces();
    if (position_ > size_ || (At(position_) != CR && At(position_) != LF))
        return false;
    while (position_ <= size_ && (At(position_) == CR || At(position_) == LF))
        ++position_;
    return true;
}

QString TfsParser::TokenText() const
{
    // The position is one past the token, so equal marks mean nothing was read. With skipSpace_
    // off the start is wherever SetPosition or SkipSpaces last put it.
    if (lastPosition_ >= position_ || lastPosition_ < 1)
        return {};
    return text_.mid(lastPosition_ - 1, position_ - lastPosition_);
}

QString TfsParser::ReadIdentifier()
{
    if (skipSpace_)
        SkipSpaces();
    const ushort first = At(position_);
    // Digits may belong to the identifier set but cannot start a word, which leaves "12ab" to
    // GetNumber. On failure the blanks before it stay skipped.
    if (position_ > size_ || !(IsIdentChar(first) && !IsDigit(first)))
        return {};
    while (position_ <= size_ && IsIdentChar(At(position_)))
        ++position_;
    return TokenText();
}

QString TfsParser::GetWord()
{
    return ReadIdentifier();
}

QString TfsParser::GetIdent()
{
    // A keyword gives empty text although the position has already moved past it; a caller that
    // wants to try something else must put the position back.
    const QString word = ReadIdentifier();
    return IsKeyWord(word) ? QString() : word;
}

bool TfsParser::IsKeyWord(const QString& s) const
{
    if (s.isEmpty())
        return false;
    // Folding the word once and looking it up in the set avoids comparing it with each keyword.
    if (!caseSensitive_)
        return keywordsFolded_.contains(platform::NameKey(s));
    return keywords_.contains(s, Qt::CaseSensitive);
}

QString TfsParser::GetChar()
{
    // Skips no blanks and leaves the token start alone, whatever skipSpace_ says, so the position
    // must already be on the character.
    const ushort c = At(position_);
    if (position_ > size_ || !IsPunctuation(c))
        return {};
    ++position_;
    return QString(QChar(c));
}

bool TfsParser::SkipDigits(bool hex)
{
    const int start = position_;
    while (position_ <= size_ && (hex ? IsHexDigit(At(position_)) : IsDigit(At(position_))))
        ++position_;
    return position_ > start;
}

bool TfsParser::ReadWholeNumber()
{
    const int start = position_;
    bool ok;
    if (StartsWithAt(position_, hexSequence_)) {
        position_ += int(hexSequence_.size());
        ok = SkipDigits(true);
    } else {
        ok = SkipDigits(false);
    }
    // A prefix with no digits after it is not a number, so the prefix is given back for another
    // reader.
    if (!ok)
        position_ = start;
    return ok;
}

bool TfsParser::ReadRealNumber()
{
    const int start = position_;
    if (!ReadWholeNumber())
        return false;
    if (At(position_) == '.' && position_ <= size_) {
        ++position_;
        // A point needs a digit after it. In "1..5" the attempt fails here and rewinds, and
        // GetNumber then reads the plain whole number "1", leaving "..5" for the range.
        if (!SkipDigits(false)) {
            position_ = start;
            return false;
        }
    }
    const ushort e = At(position_);
    if (e == 'E' || e == 'e') {
        const int beforeExponent = position_;
        ++position_;
        if (At(position_) == '+' || At(position_) == '-')
            ++position_;
        // An exponent without digits is given back rather than failing the number: "2e" yields "2"
        // with the position on the "e".
        if (!SkipDigits(false))
            position_ = beforeExponent;
    }
    return true;
}

QString TfsParser::GetNumber()
{
    if (skipSpace_)
        SkipSpaces();
    const int start = position_;
    if (!ReadRealNumber() && !ReadWholeNumber()) {
        position_ = start;
        return {};
    }
    QString result = TokenText();
    // Callers see one hexadecimal notation whatever the grammar uses: with the prefix "0x", "0xFF"
    // comes back as "$FF".
    if (hexSequence_ != QLatin1String("$") && !hexSequence_.isEmpty())
        result.replace(hexSequence_, QStringLiteral("$"));
    return result;
}

bool TfsParser::ReadQuotedPart(QString& text)
{
    if (stringQuotes_.isEmpty() || At(position_) != stringQuotes_.at(0).unicode() || position_ > size_)
        return false;
    const ushort quote = stringQuotes_.at(0).unicode();
    const int start = position_;
    // Collected apart from the caller's text and added only at the closing quote, so a literal
    // that fails midway leaves both text and position as they were.
    QString part;
    ++position_;
    for (;;) {
        ushort c = At(position_);
        if (IsStringTerminator(c) || position_ > size_) {
            position_ = start;
            return false;
        }
        if (specStrChar_ && c == '\\') {
            ++position_;
            c = At(position_);
            if (IsStringTerminator(c) || position_ > size_) {
                position_ = start;
                return false;
            }
            ++position_;
            if (c == 'n' || c == 'N') {
                part += QChar(LF);
            } else if (c == 'r' || c == 'R') {
                part += QChar(CR);
            } else if (c == 'x' || c == 'X') {
                uint code = 0;
                bool any = false;
                while (position_ <= size_ && IsHexDigit(At(position_))) {
                    // Takes as many hexadecimal digits as follow and keeps the low 16 bits: \x41
                    // gives 4 * 16 + 1 = 65, the letter A. Without digits the escape adds nothing.
                    code = (code * 16 + HexValue(At(position_))) & 0xFFFF;
                    any = true;
                    ++position_;
                }
                if (any)
                    part += QChar(ushort(code));
            } else {
                part += QChar(c);
            }
            continue;
        }
        if (c == quote) {
            // A doubled quote stands for one quote, so 'it''s' reads as it's. With backslash
            // escapes on, this rule is off and a quote ends the part at once.
            if (!specStrChar_ && At(position_ + 1) == quote && position_ + 1 <= size_) {
                part += QChar(quote);
                position_ += 2;
                continue;
            }
            ++position_;
            text += part;
            return true;
        }
        part += QChar(c);
        ++position_;
    }
}

bool TfsParser::ReadCharCode(QString& text)
{
    if (At(position_) != '#' || position_ > size_)
        return false;
    const int start = position_;
    ++position_;
    const int digitsStart = position_;
    bool hex = false;
    if (StartsWithAt(position_, hexSequence_)) {
        position_ += int(hexSequence_.size());
        hex = true;
        if (!SkipDigits(true)) {
            position_ = start;
            return false;
        }
    } else if (!SkipDigits(false)) {
        position_ = start;
        return false;
    }
    // The digits are read again from after the prefix. For "#$41" that is the 4, giving 4 * 16 + 1
    // = 65; for "#65601" the mask leaves 65601 - 65536 = 65. HexValue serves decimal digits as
    // well.
    const int firstDigit = hex ? digitsStart + int(hexSequence_.size()) : digitsStart;
    // A character holds 16 bits; the wider codes keep their low bits, as the
    // platform's character conversion does.
    uint code = 0;
    for (int p = firstDigit; p < position_; ++p) {
        const ushort c = At(p);
        code = (code * (hex ? 16 : 10) + HexValue(c)) & 0xFFFF;
    }
    text += QChar(ushort(code));
    return true;
}

QString TfsParser::GetString()
{
    if (skipSpace_)
        SkipSpaces();
    QString text;
    bool any = false;
    // Parts that touch form one literal: 'ab'#13'cd' is five characters. Each reader leaves the
    // position alone when it fails, so the second can try at the same place.
    while (ReadQuotedPart(text) || ReadCharCode(text))
        any = true;
    // The added quotes tell an empty literal, returned as two quotes, from no literal at all,
    // returned as empty text. Quotes inside are not doubled again.
    return any ? QLatin1Char('\'') + text + QLatin1Char('\'') : QString();
}

QString TfsParser::GetFRString()
{
    const int start = position_;
    // Starts at 1 because the opening bracket has already been passed. Angle and square brackets
    // share the count, and brackets inside quotes are ignored: from a[0]> the depth goes 1, 2, 1,
    // 0 and the result is a[0].
    int depth = 1;
    bool inDouble = false;
    bool inSingle = false;
    while (position_ <= size_) {
        const ushort c = At(position_);
        if (c == '"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (!inDouble && !inSingle) {
            if (c == '<' || c == '[') {
                ++depth;
            } else if (c == '>' || c == ']') {
                if (--depth == 0)
                    break;
            }
        }
        ++position_;
    }
    // The position stays on the closing bracket, which is not part of the result. An unclosed
    // expression gives all the text that is left.
    return text_.mid(start - 1, position_ - start);
}

QString TfsParser::GetXYPosition() const
{
    if (yList_.empty())
        return {};
    const auto it = std::lower_bound(yList_.begin(), yList_.end(), position_);
    const int line = int(it - yList_.begin());
    const int column = position_ - yList_[std::max(line - 1, 0)];
    return QString::number(line) + QLatin1Char(':') + QString::number(column);
}

int TfsParser::GetPlainPosition(QPoint point) const
{
    const int line = point.y();
    if (line < 1 || line > int(yList_.size()))
        return -1;
    return point.x() + yList_[line - 1];
}

} // namespace vizadivive
