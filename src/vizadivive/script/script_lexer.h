#pragma once

#include "platform/runtime/object.h"

#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <bitset>
#include <vector>

// The one lexer of every script language. A grammar configures it (keywords,
// comment markers, quote, hexadecimal prefix, identifier characters, line-end
// rule); callers pull one token at a time and backtrack by saving and
// restoring Position. Positions are 1-based indexes into the text. A missing
// token is empty text, never an error.
namespace vizadivive {

using TfsIdentifierCharset = std::bitset<256>;

class TfsParser : public platform::TObject {
public:
    TfsParser();

    // Empties the keywords and restores the default markers and character set;
    // case rule, second line comment, UseY, text and position stay.
    void Clear();
    void ConstructCharset(const QString& chars);

    void SkipSpaces();
    bool GetEOL();
    QString GetIdent();
    QString GetWord();
    QString GetChar();
    QString GetNumber();
    QString GetString();
    QString GetFRString();
    bool IsKeyWord(const QString& s) const;

    // "line:column" of the current position; empty when the text was set with UseY off.
    QString GetXYPosition() const;
    // Position of column Point.x() on line Point.y(), or -1 for a line outside the text.
    int GetPlainPosition(QPoint point) const;

    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value) { caseSensitive_ = value; }
    QString CommentBlock1() const { return commentBlock1_; }
    void SetCommentBlock1(const QString& value);
    QString CommentBlock2() const { return commentBlock2_; }
    void SetCommentBlock2(const QString& value);
    QString CommentLine1() const { return commentLine1_; }
    void SetCommentLine1(const QString& value) { commentLine1_ = value; }
    QString CommentLine2() const { return commentLine2_; }
    void SetCommentLine2(const QString& value) { commentLine2_ = value; }
    QString HexSequence() const { return hexSequence_; }
    void SetHexSequence(const QString& value) { hexSequence_ = value; }
    const TfsIdentifierCharset& IdentifierCharset() const { return identifierCharset_; }
    void SetIdentifierCharset(const TfsIdentifierCharset& value) { identifierCharset_ = value; }
    const QStringList& Keywords() const { return keywords_; }
    void AddKeyword(const QString& keyword);
    QString SkiPChar() const { return skipChar_; }
    void SetSkiPChar(const QString& value) { skipChar_ = value; }
    bool SkipEOL() const { return skipEOL_; }
    void SetSkipEOL(bool value) { skipEOL_ = value; }
    bool SkipSpace() const { return skipSpace_; }
    void SetSkipSpace(bool value) { skipSpace_ = value; }
    QString StringQuotes() const { return stringQuotes_; }
    void SetStringQuotes(const QString& value) { stringQuotes_ = value; }
    bool SpecStrChar() const { return specStrChar_; }
    void SetSpecStrChar(bool value) { specStrChar_ = value; }
    bool UseY() const { return useY_; }
    void SetUseY(bool value) { useY_ = value; }
    int Position() const { return position_; }
    void SetPosition(int value);
    int LastPosition() const { return lastPosition_; }
    // The text without the terminator the lexer appends.
    QString Text() const { return text_.left(size_); }
    void SetText(const QString& value);

private:
    // Character at a 1-based position; the terminator (0) outside the text.
    ushort At(int pos) const;
    bool StartsWithAt(int pos, const QString& marker) const;
    bool IsBlank(ushort c) const;
    bool IsIdentChar(ushort c) const;
    bool IsDigit(ushort c) const { return c >= '0' && c <= '9'; }
    bool IsHexDigit(ushort c) const;
    // One or more digits from the position; false leaves the position unchanged.
    bool SkipDigits(bool hex);
    bool ReadWholeNumber();
    bool ReadRealNumber();
    QString ReadIdentifier();
    // A quoted part or a character code appended to text; false when neither is there.
    bool ReadQuotedPart(QString& text);
    bool ReadCharCode(QString& text);
    // The text from the token start to the position.
    QString TokenText() const;

    bool caseSensitive_ = false;
    QString commentBlock1_, commentBlock11_, commentBlock12_;
    QString commentBlock2_, commentBlock21_, commentBlock22_;
    QString commentLine1_, commentLine2_;
    QString hexSequence_;
    TfsIdentifierCharset identifierCharset_;
    QStringList keywords_;
    // Folded keywords (platform::NameKey) for the case-insensitive look-up.
    QSet<QString> keywordsFolded_;
    int lastPosition_ = 1;
    int position_ = 1;
    int size_ = 0;
    QString skipChar_;
    bool skipEOL_ = true;
    bool skipSpace_ = true;
    QString stringQuotes_;
    QString text_;
    bool useY_ = true;
    std::vector<int> yList_;
    bool specStrChar_ = false;
};

} // namespace vizadivive
