/*
 * Turns script text into tokens one at a time, starting at whatever position the reader has been
 * set to. ReadToken handles a position not read before: Scan skips blanks and comments, cuts out
 * the token's text and lets TokenKindOf classify it, and the entry is filed under the position the
 * read began at. Since Scan depends on nothing but the text and that position, a filed entry stays
 * right until SetSource changes the text. Values are worked out later, when ValueOf is first asked
 * for them. Keywords come from one hash table shared by the parsers.
 */
#include "zivurozuzidev/script/interpreter_parser.h"

#include "platform/runtime/names.h"
#include "zivurozuzidev/script/interpreter_errors.h"

#include <QLocale>
#include <array>
#include <limits>

namespace zivurozuzidev {

using platform::Variant;

namespace {

struct Keyword {
    const char* word;
    TTokenKind kind;
};

constexpr Keyword kKeywords[] = {
    {"not", ztNot},
    {"div", ztDiv},
    {"mod", ztMod},
    {"and", ztAnd},
    {"or", ztOr},
    {"shl", ztShl},
    {"shr", ztShr},
    {"xor", ztXor},
    {"false", ztFalse},
    {"true", ztTrue},
    {"begin", ztBegin},
    {"end", ztEndKeyword},
    {"if", ztIf},
    {"then", ztThen},
    {"else", ztElse},
    {"while", ztWhile},
    {"do", ztDo},
    {"repeat", ztRepeat},
    {"until", ztUntil},
    {"procedure", ztProcedure},
    {"function", ztFunction},
    {"for", ztFor},
    {"to", ztTo},
    {"break", ztBreak},
    {"continue", ztContinue},
    {"var", ztVar},
    {"try", ztTry},
    {"finally", ztFinally},
    {"except", ztExcept},
    {"on", ztOn},
    {"raise", ztRaise},
    {"external", ztExternal},
    {"unit", ztUnit},
    {"uses", ztUses},
    {"const", ztConst},
    {"public", ztPublic},
    {"private", ztPrivate},
    {"protected", ztProtected},
    {"published", ztPublished},
    {"property", ztProperty},
    {"class", ztClass},
    {"type", ztType},
    {"interface", ztInterface},
    {"implementation", ztImplementation},
    {"exit", ztExit},
    {"array", ztArray},
    {"of", ztOf},
    {"case", ztCase},
    {"program", ztProgram},
    {"in", ztIn},
    {"record", ztRecord},
    {"downto", ztDownto},
};

// The lengths of the shortest and longest words above, such as "if" and "implementation"; a
// keyword outside them would never be found. The lower limit also guarantees Hash a second letter
// to read.
constexpr qsizetype kMinKeywordLength = 2;
constexpr qsizetype kMaxKeywordLength = 14;

// The keywords by a hash of their length and their first, second and last
// letters under the name fold; collisions probe the next slots. A lookup is
// a hash, a probe or two and one SameName, without allocating.
class KeywordTable {
public:
    KeywordTable()
    {
        slots_.fill(-1);
        for (int i = 0; i < int(std::size(kKeywords)); ++i) {
            words_[i] = QString::fromLatin1(kKeywords[i].word);
            unsigned h = Hash(words_[i]);
            // 52 words in 256 slots leave many free, so the probing here and in Find comes to an
            // end at a -1 slot. Find follows the same wrap-around order to meet a word that was
            // moved on from its own slot.
            while (slots_[h] >= 0)
                h = (h + 1) & kMask;
            slots_[h] = i;
        }
    }

    TTokenKind Find(QStringView word) const
    {
        if (word.size() < kMinKeywordLength || word.size() > kMaxKeywordLength)
            return ztUnknown;
        for (unsigned h = Hash(word); slots_[h] >= 0; h = (h + 1) & kMask)
            if (platform::SameName(QStringView(words_[slots_[h]]), word))
                return kKeywords[slots_[h]].kind;
        return ztUnknown;
    }

private:
    static constexpr unsigned kMask = 255;

    // Folds letters the way names are compared, so "BEGIN" and "begin" start at the same slot; a
    // hash of the raw letters would miss words that SameName accepts.
    static unsigned Hash(QStringView w)
    {
        const auto f = [&](qsizetype i) { return unsigned(platform::FoldNameChar(w[i].unicode())); };
        return (unsigned(w.size()) * 61u + f(0) * 7u + f(1) * 31u + f(w.size() - 1) * 3u) & kMask;
    }

    std::array<qint16, kMask + 1> slots_;
    std::array<QString, std::size(kKeywords)> words_;
};

const KeywordTable& Keywords()
{
    static const KeywordTable table;
    return table;
}

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool IsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return IsDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == 9 || u == 10 || u == 13 || u == 32;
}

// Letters by Unicode, ASCII ones included.
bool IsPlatformLetter(QChar c)
{
    return IsAsciiLetter(c) || (c.unicode() >= 0x80 && c.isLetter());
}

bool IsIdentifierRest(QChar c, bool anyLetter)
{
    return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || (anyLetter && IsPlatformLetter(c));
}

TTokenKind SingleCharKind(QChar c)
{
    switch (c.unicode()) {
    case u'(': return ztOpenParen;
    case u')': return ztCloseParen;
    case u'*': return ztMultiply;
    case u'+': return ztPlus;
    case u',': return ztComma;
    case u'-': return ztMinus;
    case u'.': return ztDot;
    case u'/': return ztDivide;
    case u':': return ztColon;
    case u';': return ztSemicolon;
    case u'<': return ztLess;
    case u'=': return ztEqual;
    case u'>': return ztGreater;
    case u'[': return ztOpenBracket;
    case u']': return ztCloseBracket;
    case u'"': return ztDoubleQuote;
    default: return IsDigit(c) ? ztInteger : ztEnd;
    }
}

Variant IntegerValue(const TZsToken& token)
{
    const QString& t = token.Text;
    quint64 value = 0;
    bool overflow = false;
    if (t.startsWith(u'$')) {
        for (qsizetype i = 1; i < t.size(); ++i) {
            const int digit = IsDigit(t[i]) ? t[i].unicode() - u'0' : (t[i].unicode() | 0x20) - u'a' + 10;
            // Bits in the top four places would be lost by the shift. Sixteen digits still fit:
            // $FFFFFFFFFFFFFFFF passes and becomes the 64-bit -1, while a seventeenth digit after
            // it overflows.
            overflow |= (value >> 60) != 0;
            value = (value << 4) | quint64(digit);
        }
        // Up to eight digits the literal is a 32-bit pattern: $FFFFFFFF is -1.
        if (!overflow && value <= 0xFFFFFFFFu)
            return Variant(int(quint32(value)));
        if (!overflow)
            return Variant(qint64(value));
    } else {
        for (const QChar c : t) {
            const quint64 digit = c.unicode() - u'0';
            // Asks before multiplying whether value * 10 + digit stays within the signed 64-bit
            // range. For the last digit of 9223372036854775807 the limit is (max - 7) / 10 =
            // 922337203685477580, which value just equals; a last digit of 8 lowers the limit by
            // one and overflows.
            overflow |= value > (quint64(std::numeric_limits<qint64>::max()) - digit) / 10;
            value = value * 10 + digit;
        }
        // 2147483647 is still a 32-bit value, 2147483648 the first 64-bit one. A minus sign is a
        // token of its own, so no negative literal gets here.
        if (!overflow)
            return value <= quint64(std::numeric_limits<int>::max()) ? Variant(int(value)) : Variant(qint64(value));
    }
    ZsRaiseError(zeInternal, token.Start, t);
}

} // namespace

void TZsInterpreterParser::SetSource(const QString& source)
{
    if (source_.data_ptr().data() != source.data_ptr().data() || source_ != source) {
        source_ = source;
        // The three tables go together: tokens_ points into entries_ and tokenAt_ holds indexes
        // into tokens_. An empty tokenAt_ tells ReadToken to size it for the new text.
        entries_.clear();
        tokens_.clear();
        tokenAt_.clear();
        last_ = -1;
    }
    Init();
}

void TZsInterpreterParser::SetPos(qint32 pos)
{
    pos_ = qBound<qint32>(0, pos, qint32(source_.size()));
}

// Comments do not nest: the first closing mark ends one, so "{a{b}" is a whole comment. Each pass
// of the loop takes the blanks and one comment, until a token or the end of the text is reached.
qint32 TZsInterpreterParser::SkipBlanks(qint32 pos) const
{
    const QChar* p = source_.constData();
    const qint32 n = qint32(source_.size());
    const auto at = [&](qint32 i) { return i < n ? p[i] : QChar(); };
    for (;;) {
        while (pos < n && IsBlank(p[pos]))
            ++pos;
        if (pos >= n)
            return pos;
        const QChar c = p[pos];
        if (c == u'{') {
            const qsizetype close = source_.indexOf(u'}', pos + 1);
            if (close < 0)
                ZsRaiseError(zeErrorInRemark, pos);
            pos = qint32(close) + 1;
        } else if (c == u'(' && at(pos + 1) == u'*') {
            // The search starts after the star, so the star in "(*)" cannot serve to close the
            // comment as well.
            const qsizetype close = source_.indexOf(QLatin1String("*)"), pos + 2);
            if (close < 0)
                ZsRaiseError(zeErrorInRemark, pos);
            pos = qint32(close) + 2;
        } else if (c == u'/' && at(pos + 1) == u'/') {
            pos += 2;
            while (pos < n && p[pos] != u'\0' && p[pos] != u'\n' && p[pos] != u'\r')
                ++pos;
        } else if (c == u'}' || (c == u'*' && at(pos + 1) == u')')) {
            ZsRaiseError(zeErrorInRemark, pos);
        } else {
            return pos;
        }
    }
}

TZsInterpreterParser::Entry TZsInterpreterParser::Scan(qint32 from) const
{
    const QChar* p = source_.constData();
    const qint32 n = qint32(source_.size());
    const auto at = [&](qint32 i) { return i < n ? p[i] : QChar(); };
    // A member name directly after a dot may use any letters.
    const bool afterDot = from > 0 && p[from - 1] == u'.';

    Entry e;
    const qint32 start = SkipBlanks(from);
    qint32 end = start;
    bool unterminated = false;
    QString text;
    if (start >= n) {
        e.token.Start = e.token.End = n;
        return e;
    }
    const QChar c = p[start];
    if (IsAsciiLetter(c) || c == u'_' || (afterDot && IsPlatformLetter(c))) {
        end = start + 1;
        while (end < n && IsIdentifierRest(p[end], afterDot))
            ++end;
    } else if (IsDigit(c)) {
        end = start + 1;
        // A dot followed by another belongs to a range, so "1..5" gives 1, the range sign and 5.
        // "1.2.3" is taken whole and then gets the kind ztUnknown, having two dots.
        while (end < n && (IsDigit(p[end]) || (p[end] == u'.' && at(end + 1) != u'.')))
            ++end;
    } else if (c == u'$' && IsHexDigit(at(start + 1))) {
        end = start + 2;
        while (end < n && IsHexDigit(p[end]))
            ++end;
    } else if (c == u'\'') {
        end = start + 1;
        unterminated = true;
        while (end < n) {
            const QChar d = p[end++];
            if (d == u'\'') {
                if (at(end) != u'\'') {
                    unterminated = false;
                    break;
                }
                ++end;
            } else if (d == u'\r' || d == u'\n') {
                break;
            }
        }
        if (!unterminated) {
            // The text is rebuilt with its outer quotes, by which TokenKindOf knows a string and
            // which ValueOf takes off. For 'it''s' the text is 'it's' and the value it's.
            QString inner = source_.mid(start + 1, end - start - 2);
            inner.replace(QLatin1String("''"), QLatin1String("'"));
            text = QLatin1Char('\'') + inner + QLatin1Char('\'');
        }
    } else if (c == u'#' && IsDigit(at(start + 1))) {
        end = start + 1;
        quint32 code = 0;
        // The mask keeps the code in 16 bits at every digit, so it cannot overflow: #65 and #65601
        // both give 'A'. Put between quotes, the character is a string literal from here on; even
        // #39 works, since only the outer quotes count.
        while (end < n && IsDigit(p[end]))
            code = (code * 10 + (p[end++].unicode() - u'0')) & 0xFFFF;
        text = QLatin1Char('\'') + QChar(char16_t(code)) + QLatin1Char('\'');
    } else {
        const QChar d = at(start + 1);
        const bool pair = (c == u'.' && d == u'.') || (c == u'>' && d == u'=')
            || (c == u'<' && (d == u'=' || d == u'>'));
        // Assignment is not a pair: ":=" is read as a colon and an equal sign. An unknown
        // character is still taken, so the position moves on with each token before the end of the
        // text.
        end = start + (pair ? 2 : 1);
    }
    e.token.Start = start;
    e.token.End = end;
    e.token.Text = text.isNull() ? source_.mid(start, end - start) : text;
    // A literal cut short by a line end or the end of the text is never a
    // string, whatever its last character.
    e.token.Kind = unterminated ? ztUnknown : TokenKindOf(e.token.Text);
    return e;
}

const TZsToken& TZsInterpreterParser::ReadToken()
{
    // One place more than the text has characters, because the end of the text is a position to
    // read from too.
    if (tokenAt_.empty())
        tokenAt_.assign(source_.size() + 1, -1);
    qint32 index = tokenAt_[size_t(pos_)];
    if (index < 0) {
        // When Scan raises an error, nothing has been filed and pos_ has not moved, so reading
        // here again raises it again. The same token reached from two positions, before and after
        // a blank, gets two entries.
        entries_.push_back(Scan(pos_));
        index = qint32(entries_.size()) - 1;
        tokenAt_[size_t(pos_)] = index;
        tokens_.push_back(&entries_.back());
    }
    last_ = index;
    const TZsToken& token = tokens_[size_t(index)]->token;
    pos_ = token.End;
    return token;
}

const TZsToken& TZsInterpreterParser::NoToken()
{
    static const TZsToken none;
    return none;
}

const Variant& TZsInterpreterParser::NoValue()
{
    static const Variant none;
    return none;
}

// The value is kept after the first call, so a loop does not convert its constants on each pass. A
// number that raises an error leaves valueKnown false and raises it at the next request too.
const Variant& TZsInterpreterParser::ValueOf(Entry& e)
{
    if (!e.valueKnown) {
        const TZsToken& t = e.token;
        switch (t.Kind) {
        case ztIdentifier: e.value = Variant(t.Text); break;
        case ztInteger: e.value = IntegerValue(t); break;
        case ztFloat: {
            bool ok = false;
            // The C locale reads the dot as the decimal sign whatever the user's settings are.
            const double d = QLocale::c().toDouble(t.Text, &ok);
            if (!ok || !qIsFinite(d))
                ZsRaiseError(zeInternal, t.Start, t.Text);
            e.value = Variant(d);
            break;
        }
        case ztString: e.value = Variant(t.Text.mid(1, t.Text.size() - 2)); break;
        case ztTrue: e.value = Variant(true); break;
        case ztFalse: e.value = Variant(false); break;
        default: break;
        }
        e.valueKnown = true;
    }
    return e.value;
}

// The order of the tests matters: "." alone would otherwise pass the number test as a float with
// one dot, and keywords would pass as identifiers.
TTokenKind TZsInterpreterParser::TokenKindOf(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return ztEnd;
    if (n == 1) {
        const TTokenKind kind = SingleCharKind(text[0]);
        if (kind != ztEnd)
            return kind;
    }
    if (n >= 2 && text[0] == u'$') {
        bool hex = true;
        for (qsizetype i = 1; i < n && hex; ++i)
            hex = IsHexDigit(text[i]);
        if (hex)
            return ztInteger;
    }
    if (n == 2) {
        if (text == u"..")
            return ztRange;
        if (text == u"<=")
            return ztLessEqual;
        if (text == u"<>")
            return ztNotEqual;
        if (text == u">=")
            return ztGreaterEqual;
    }
    int dots = 0;
    bool number = true;
    for (qsizetype i = 0; i < n && number; ++i) {
        if (text[i] == u'.')
            number = ++dots <= 1;
        else
            number = IsDigit(text[i]);
    }
    if (number)
        return dots == 0 ? ztInteger : ztFloat;
    if (n >= 2 && text[0] == u'\'' && text[n - 1] == u'\'')
        return ztString;
    const TTokenKind keyword = KeywordKind(text);
    if (keyword != ztUnknown)
        return keyword;
    if (IsPlatformLetter(text[0]) || text[0] == u'_') {
        bool ident = true;
        for (qsizetype i = 1; i < n && ident; ++i)
            ident = IsIdentifierRest(text[i], true);
        if (ident)
            return ztIdentifier;
    }
    return ztUnknown;
}

TTokenKind TZsInterpreterParser::KeywordKind(QStringView word)
{
    return Keywords().Find(word);
}


} // namespace zivurozuzidev
