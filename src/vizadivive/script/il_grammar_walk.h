#pragma once

#include "vizadivive/script/script_lexer.h"
#include "vizadivive/script/script_xml.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Private to the compiler front end (TfsILParser): a grammar read into the
// form the walk uses, and the walk of its rules over a source text with
// backtracking, which writes the lines of the XML program. What ends up in
// the program is decided by the grammar's node, add and addtext marks.
namespace vizadivive {

// A grammar element read once when the language is selected, so that the
// walk does not parse attribute texts again at every step.
struct TfsGrammarItem {
    enum class Kind {
        Rule,
        Char,
        Keyword,
        Ident,
        Number,
        String,
        FRString,
        Eol,
        Sequence,
        Switch,
        OptionalSwitch,
        Loop,
        OptionalLoop,
        Optional,
        Reference
    };
    Kind kind = Kind::Rule;
    QString name; // lower case; for a reference, the rule it names
    QString text; // lower case: the expected token
    QString separator; // a loop's separator
    QString node; // lower case
    QString add;
    QString addText;
    bool hasAdd = false;
    bool hasAddText = false;
    QString errorMessage; // the text of the item's err in the errors section
    bool term = false;
    bool noSkip = false; // a char that may not follow blanks or comments
    bool skipErrors = false; // a loop that drops the errors of its iterations
    std::vector<const TfsGrammarItem*> children;
    const TfsGrammarItem* rule = nullptr; // for a reference; none when the grammar lacks it
};

// A grammar text read and compiled once per thread; parsers of the same
// language share it and never change it.
struct TfsCompiledGrammar {
    TfsXMLDocument document;
    std::vector<std::unique_ptr<TfsGrammarItem>> items;
    QHash<QString, const TfsGrammarItem*> rules;
    // The language's case statement opens with "switch": a break in one of
    // its branches leaves the switch, not the loop around it.
    bool switchTakesBreak = false;

    static std::shared_ptr<const TfsCompiledGrammar> Compile(const QString& grammarText);
    const TfsGrammarItem* FindRule(const QString& name) const;
};

// The first error a walk met.
struct TfsWalkError {
    QString message;
    QString pos;
    // The unit the error is in; empty for the main text.
    QString unit;
    bool term = false;
};

class TfsGrammarWalk {
public:
    // The XML program lines of a unit named in a uses clause; none when the
    // unit was included before. A unit that fails to compile sets the error.
    using UnitIncluder = std::function<std::optional<QString>(const QString& unitName, TfsWalkError& error)>;

    TfsGrammarWalk(const TfsCompiledGrammar& grammar, TfsParser& lexer, UnitIncluder includeUnit);

    // Walks the rule "program" from the lexer's position over a text of
    // textSize characters; false on a syntax error, which Error() holds. A
    // text that would take more than stepBudget rule steps, or nest deeper
    // than the platform allows, fails as too complex.
    bool WalkProgram(qint64 stepBudget, qsizetype textSize);
    const QStringList& Lines() const { return lines_; }
    const TfsWalkError& Error() const { return error_; }

private:
    bool MatchItem(const TfsGrammarItem* item);
    bool MatchLoop(const TfsGrammarItem* item, int savedPos, int lineMark);
    bool MatchChildren(const TfsGrammarItem* item);
    // The rule's last item is a list (following rule references).
    bool EndsWithList(const TfsGrammarItem* rule, int depth) const;
    // "line:column" of the first token at or after pos; the lexer stays put.
    QString TokenPosition(int pos);
    void RecordError(const TfsGrammarItem* item, int savedPos);
    void DropError();
    void Wrap(const QString& node, int savedPos, int lineMark);
    void Emit(const QString& element, const QString& value);
    void ProcessUnits(int lineMark);

    const TfsCompiledGrammar& grammar_;
    TfsParser& parser_;
    UnitIncluder includeUnit_;
    QStringList lines_;
    TfsWalkError error_;
    qint64 steps_ = 0;
    qint64 stepBudget_ = 0;
    int depth_ = 0;
};

// Attribute values of the emitted lines. The ampersand is written as a
// reference too, so that a literal such as 'a&#65;' reads back unchanged.
QString fsEscapeILValue(const QString& value);

} // namespace vizadivive
