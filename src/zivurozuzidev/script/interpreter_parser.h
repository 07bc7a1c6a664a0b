#pragma once

#include "platform/runtime/variant.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <deque>
#include <vector>

// The tokenizer of ZivuroZuzidev scripts. The interpreter keeps no syntax
// tree: it re-reads the text from saved positions for every loop pass and
// every call, so the tokenizer restarts at any character position and hands
// out one token per call. A token read once is kept, with its kind and
// value, under the position it was read from, so reading the same code again
// is a walk through that table instead of a new scan.
namespace zivurozuzidev {

// Token kinds; the evaluator's priority and dispatch tables are indexed by
// these numbers.
using TTokenKind = qint32;

enum : TTokenKind {
    ztUnknown = -1,
    ztEnd = 0,
    ztIdentifier = 10,
    ztInteger = 11,
    ztFloat = 12,
    ztString = 13,
    ztNot = 21,
    ztMultiply = 22,
    ztDivide = 23,
    ztDiv = 24,
    ztMod = 25,
    ztAnd = 26,
    ztPlus = 27,
    ztMinus = 28,
    ztOr = 29,
    ztEqual = 30,
    ztGreater = 31,
    ztLess = 32,
    ztNotEqual = 33,
    ztGreaterEqual = 34,
    ztLessEqual = 35,
    ztShl = 36,
    ztShr = 37,
    ztXor = 38,
    ztOpenParen = 40,
    ztCloseParen = 41,
    ztComma = 42,
    ztDot = 43,
    ztColon = 44,
    ztSemicolon = 45,
    ztOpenBracket = 46,
    ztCloseBracket = 47,
    ztRange = 48,
    ztDoubleQuote = 49,
    ztFalse = 63,
    ztTrue = 65,
    ztBegin = 66,
    ztEndKeyword = 67,
    ztIf = 68,
    ztThen = 69,
    ztElse = 70,
    ztWhile = 71,
    ztDo = 72,
    ztRepeat = 73,
    ztUntil = 74,
    ztProcedure = 75,
    ztFunction = 76,
    ztFor = 77,
    ztTo = 78,
    ztBreak = 79,
    ztContinue = 80,
    ztVar = 81,
    ztTry = 82,
    ztFinally = 83,
    ztExcept = 84,
    ztOn = 85,
    ztRaise = 86,
    ztExternal = 87,
    ztUnit = 88,
    ztUses = 89,
    ztConst = 90,
    ztPublic = 91,
    ztPrivate = 92,
    ztProtected = 93,
    ztPublished = 94,
    ztProperty = 95,
    ztClass = 96,
    ztType = 97,
    ztInterface = 98,
    ztImplementation = 99,
    ztExit = 100,
    ztArray = 101,
    ztOf = 102,
    ztCase = 103,
    ztProgram = 104,
    ztIn = 105,
    ztRecord = 106,
    ztDownto = 107,
};

// One token as read from the text.
struct TZsToken {
    QString Text;
    TTokenKind Kind = ztEnd;
    // Where the token itself starts (after blanks and comments) and the
    // position after it.
    qint32 Start = 0;
    qint32 End = 0;
};

class TZsInterpreterParser {
public:
    const QString& Source() const { return source_; }
    // Stores the text and goes to its start. The same text again keeps the
    // tokens already read.
    void SetSource(const QString& source);
    // Goes to the first character of the text.
    void Init() { pos_ = 0; }
    // The 0-based character position where the next token starts (before
    // blanks and comments are skipped). Positions outside the text are
    // taken as its end or start.
    qint32 Pos() const { return pos_; }
    void SetPos(qint32 pos);

    // Skips blanks and comments and returns the text of the next token,
    // advancing past it; "" at the end of the text. An unterminated comment,
    // or a comment end outside one, raises script error 101.
    QString Token() { return NextToken().Text; }
    // The same with the token's kind and place; the reference stays valid
    // while the source is unchanged.
    const TZsToken& NextToken()
    {
        // Code read again is a look-up in what was read before.
        if (size_t(pos_) < tokenAt_.size()) {
            const qint32 index = tokenAt_[size_t(pos_)];
            if (index >= 0) {
                last_ = index;
                const TZsToken& token = tokens_[size_t(index)]->token;
                pos_ = token.End;
                return token;
            }
        }
        return ReadToken();
    }
    // The kind of the token that NextToken would give now, when it was read
    // before; false when it was not.
    bool PeekKind(TTokenKind& kind) const
    {
        if (size_t(pos_) >= tokenAt_.size() || tokenAt_[size_t(pos_)] < 0)
            return false;
        kind = tokens_[size_t(tokenAt_[size_t(pos_)])]->token.Kind;
        return true;
    }
    // The value of the token read last: the identifier's text, the integer
    // (32-bit where it fits, else 64-bit), the float, the string between its
    // quotes, the Boolean of true and false; Empty for the other kinds and
    // before the first token. An unreadable number raises script error 2.
    const platform::Variant& TokenValue() { return TokenValueAt(last_); }
    // Tokens by the index NextToken read them under: the same code read
    // again gives the same index, so a reader may keep indexes instead of
    // tokens. LastIndex is -1 before the first token. An index this text
    // never gave (kept across a change of text) is an empty token.
    qint32 LastIndex() const { return last_; }
    const TZsToken& TokenAt(qint32 index) const
    {
        return index >= 0 && size_t(index) < tokens_.size() ? tokens_[size_t(index)]->token : NoToken();
    }
    const platform::Variant& TokenValueAt(qint32 index)
    {
        if (index < 0 || size_t(index) >= tokens_.size())
            return NoValue();
        Entry& e = *tokens_[size_t(index)];
        return e.valueKnown ? e.value : ValueOf(e);
    }

    static TTokenKind TokenKindOf(QStringView text);
    // The keyword kind of a word (ASCII letter case ignored), or -1.
    static TTokenKind KeywordKind(QStringView word);
    // Operator priority for the evaluator: larger binds tighter, 0 for
    // every kind that is no operator.
    static int TokenPriority(TTokenKind kind)
    {
        return kind >= ztNot && kind <= ztXor ? kPriorities[kind - ztNot] : 0;
    }

private:
    // From not to xor.
    static constexpr int kPriorities[] = {8, 6, 6, 6, 6, 5, 4, 4, 4, 3, 3, 3, 3, 2, 2, 6, 6, 3};

    struct Entry {
        TZsToken token;
        platform::Variant value;
        bool valueKnown = false;
    };

    const TZsToken& ReadToken();
    static const TZsToken& NoToken();
    static const platform::Variant& NoValue();
    const platform::Variant& ValueOf(Entry& e);
    // Position after blanks and comments from pos.
    qint32 SkipBlanks(qint32 pos) const;
    Entry Scan(qint32 from) const;

    QString source_;
    qint32 pos_ = 0;
    qint32 last_ = -1;
    // Tokens read so far, and for each position of the text the token read
    // from there (-1: not read yet). The deque keeps references stable.
    std::deque<Entry> entries_;
    // The entries by index, for reading without the deque's arithmetic.
    std::vector<Entry*> tokens_;
    std::vector<qint32> tokenAt_;
};

} // namespace zivurozuzidev
