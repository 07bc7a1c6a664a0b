/*
 * Compiles an XML grammar into a tree of items and walks that tree over a source text with
 * backtracking, collecting the lines of an XML program. A compiled grammar is cached by its text
 * and shared, so the state of a walk lives in the walk: the lexer position, the line list and the
 * first error. An item that fails puts the lexer back and takes its lines out again, so position
 * and lines stay in step. A recorded message outlives backtracking unless a loop drops it, and it
 * fails the program even when the rules matched. Step and depth limits end a walk by an exception
 * that WalkProgram turns into an error.
 */
#include "vizadivive/script/il_grammar_walk.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/names.h"
#include "platform/runtime/streams.h"
#include "vizadivive/script/script.h"

namespace vizadivive {

namespace {

// Thrown when a walk runs out of its step budget or nesting depth; it ends
// as an ordinary compile error, never as a hang or a stack overflow.
struct ComplexityLimit {};

const QString TooComplexMessage = QStringLiteral("Script is too complex to compile");

// Holds one level of nesting for the length of a MatchItem call. The destructor gives the level
// back on its many early returns and when ComplexityLimit unwinds the stack.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

// The raw value of text="..." in one emitted line.
QString LineTextValue(const QString& line)
{
    // The value ends at the next plain double quote, so a quote inside it has to be in escaped
    // form. A line without the attribute, such as a closing tag, gives an empty string.
    static const QString pattern = QStringLiteral(" text=\"");
    const qsizetype at = line.indexOf(pattern);
    if (at < 0)
        return QString();
    const qsizetype start = at + pattern.size();
    const qsizetype end = line.indexOf(QLatin1Char('"'), start);
    return fsUnescapeXMLText(line.mid(start, end < 0 ? -1 : end - start));
}

// Builds the item for one element and, by recursion, for its children. The grammar owns the items
// through unique_ptr, so the raw pointers kept in children and rules stay valid while the vector
// grows.
TfsGrammarItem* CompileItem(TfsCompiledGrammar& grammar, const TfsXMLItem* xi, bool isRule, const TfsXMLItem* errors)
{
    using Kind = TfsGrammarItem::Kind;
    // A name missing from this table is taken as a reference to a rule, so a rule called "loop" or
    // "char" could not be referred to.
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("char"), Kind::Char},         {QStringLiteral("keyword"), Kind::Keyword},
        {QStringLiteral("ident"), Kind::Ident},       {QStringLiteral("number"), Kind::Number},
        {QStringLiteral("string"), Kind::String},     {QStringLiteral("frstring"), Kind::FRString},
        {QStringLiteral("eol"), Kind::Eol},           {QStringLiteral("sequence"), Kind::Sequence},
        {QStringLiteral("switch"), Kind::Switch},     {QStringLiteral("optionalswitch"), Kind::OptionalSwitch},
        {QStringLiteral("loop"), Kind::Loop},         {QStringLiteral("optionalloop"), Kind::OptionalLoop},
        {QStringLiteral("optional"), Kind::Optional},
    };
    auto item = std::make_unique<TfsGrammarItem>();
    TfsGrammarItem* result = item.get();
    grammar.items.push_back(std::move(item));

    result->name = platform::NameKey(xi->Name());
    result->kind = isRule ? Kind::Rule : kinds.value(result->name, Kind::Reference);
    const QString text = xi->GetProp(QStringLiteral("text"));
    // One attribute serves two uses: tokens are compared with the lower-case form, while a loop
    // compares its separator exactly as written.
    result->text = platform::NameKey(text);
    result->separator = text;
    result->node = platform::NameKey(xi->GetProp(QStringLiteral("node")));
    result->hasAdd = xi->PropExists(QStringLiteral("add"));
    result->add = xi->GetProp(QStringLiteral("add"));
    result->hasAddText = xi->PropExists(QStringLiteral("addtext"));
    result->addText = xi->GetProp(QStringLiteral("addtext"));
    result->term = xi->GetProp(QStringLiteral("term")) == QLatin1String("1");
    // The skip attribute has three states: "0" is read for chars, "1" for loops, and its absence
    // sets neither flag.
    const QString skip = xi->GetProp(QStringLiteral("skip"));
    result->noSkip = skip == QLatin1String("0");
    result->skipErrors = skip == QLatin1String("1");
    const QString err = xi->GetProp(QStringLiteral("err"));
    // An err name that the errors section lacks leaves the message empty, and RecordError passes
    // over such an item.
    if (!err.isEmpty() && errors) {
        const int index = errors->Find(err);
        if (index >= 0)
            result->errorMessage = errors->Items(index)->GetProp(QStringLiteral("text"));
    }
    for (int i = 0; i < xi->Count(); ++i)
        result->children.push_back(CompileItem(grammar, xi->Items(i), false, errors));
    return result;
}

} // namespace

QString fsEscapeILValue(const QString& value)
{
    // The ampersand goes first; replaced later, it would also hit the references written by the
    // XML escaping. For example a&#65; becomes a&#38;#65; here.
    QString text = value;
    text.replace(QLatin1Char('&'), QStringLiteral("&#38;"));
    return fsEscapeXMLText(text);
}

// ---------------------------------------------------------------- the grammar

std::shared_ptr<const TfsCompiledGrammar> TfsCompiledGrammar::Compile(const QString& grammarText)
{
    // Per thread, since the engine locks nothing; a handful of languages at
    // most, so the cache starts afresh rather than growing without bound.
    static thread_local QHash<QString, std::shared_ptr<const TfsCompiledGrammar>> cache;
    if (const auto found = cache.constFind(grammarText); found != cache.constEnd())
        return found.value();

    auto grammar = std::make_shared<TfsCompiledGrammar>();
    platform::TMemoryStream stream(grammarText.toUtf8());
    grammar->document.LoadFromStream(stream);
    const TfsXMLItem* root = grammar->document.Root();
    // The errors section has to be found before the rules are compiled, because CompileItem copies
    // the message texts into the items.
    const TfsXMLItem* errors = nullptr;
    const int parserIndex = root->Find(QStringLiteral("parser"));
    if (parserIndex >= 0) {
        const TfsXMLItem* section = root->Items(parserIndex);
        const int errorsIndex = section->Find(QStringLiteral("errors"));
        if (errorsIndex >= 0)
            errors = section->Items(errorsIndex);
    }
    for (int i = 0; i < root->Count(); ++i) {
        const TfsXMLItem* definition = root->Items(i);
        // The parser and types sections hold settings, not rules. When a rule name occurs twice,
        // the first definition stands.
        const QString name = platform::NameKey(definition->Name());
        if (name == QLatin1String("parser") || name == QLatin1String("types") || grammar->rules.contains(name))
            continue;
        grammar->rules.insert(name, CompileItem(*grammar, definition, true, errors));
    }
    // References are bound only after the last rule is compiled, so a rule may name itself or one
    // defined further down. An unknown name stays null and raises an error only if a walk reaches
    // it.
    for (const std::unique_ptr<TfsGrammarItem>& item : grammar->items) {
        if (item->kind == TfsGrammarItem::Kind::Reference)
            item->rule = grammar->rules.value(item->name, nullptr);
        if (item->kind == TfsGrammarItem::Kind::Rule && item->node == QLatin1String("casestmt")
            && !item->children.empty() && item->children.front()->kind == TfsGrammarItem::Kind::Keyword
            && item->children.front()->text == QLatin1String("switch"))
            grammar->switchTakesBreak = true;
    }
    // The seventeenth distinct grammar empties the cache. Parsers that still use a dropped grammar
    // keep it alive through their shared pointer.
    if (cache.size() >= 16)
        cache.clear();
    cache.insert(grammarText, grammar);
    return grammar;
}

const TfsGrammarItem* TfsCompiledGrammar::FindRule(const QString& name) const
{
    return rules.value(platform::NameKey(name), nullptr);
}

// ------------------------------------------------------------------- the walk

TfsGrammarWalk::TfsGrammarWalk(const TfsCompiledGrammar& grammar, TfsParser& lexer, UnitIncluder includeUnit)
    : grammar_(grammar), parser_(lexer), includeUnit_(std::move(includeUnit))
{
}

// Resets the walk's own state but not the lexer, which the caller has to place first. A grammar
// without a "program" rule, such as an empty one, matches at once and gives no lines.
bool TfsGrammarWalk::WalkProgram(qint64 stepBudget, qsizetype textSize)
{
    lines_.clear();
    error_ = TfsWalkError();
    steps_ = 0;
    depth_ = 0;
    stepBudget_ = stepBudget;
    try {
        const TfsGrammarItem* program = grammar_.FindRule(QStringLiteral("program"));
        const bool matched = program ? MatchItem(program) : true;
        // A program that is a list of statements ends where the text ends:
        // stopping early means a line that is no statement, and ignoring it
        // would hide the error. Languages with an end mark ("end.", "}") may
        // have anything after it.
        // The same holds for a list that fails at its first line without a
        // message of its own (BasicScript's statements): only a text with
        // nothing but blanks, line ends and comments compiles to nothing.
        if (program && EndsWithList(program, 0) && error_.message.isEmpty()) {
            // Lexer positions count from 1, so a position up to textSize means that a character is
            // left: in a text of 10 characters, 11 is the end.
            while (parser_.GetEOL()) {}
            parser_.SkipSpaces();
            if (parser_.Position() <= textSize) {
                error_.message = QStringLiteral("Statement expected");
                error_.pos = parser_.GetXYPosition();
            }
        }
        // Both conditions are needed: an optional part or a later alternative can let the rules
        // match although an item inside recorded a message.
        return matched && error_.message.isEmpty();
    } catch (const ComplexityLimit&) {
        // The lines stand for a half-finished program here, and an error noted earlier may belong
        // to an abandoned attempt, so both give way to the one message.
        lines_.clear();
        error_ = TfsWalkError();
        error_.message = TooComplexMessage;
        error_.pos = parser_.GetXYPosition();
        return false;
    }
}

// Stops at the first child that fails and does not rewind: what the earlier children read and
// emitted stays, and the caller has to undo it.
bool TfsGrammarWalk::MatchChildren(const TfsGrammarItem* item)
{
    for (const TfsGrammarItem* child : item->children) {
        if (!MatchItem(child))
            return false;
    }
    return true;
}

// Matches the item's own token or rule, emits its add line, then requires its children to match
// what follows, and at last wraps the lines in its node.
bool TfsGrammarWalk::MatchItem(const TfsGrammarItem* item)
{
    using Kind = TfsGrammarItem::Kind;
    // A reference costs two steps and two levels, one for itself and one for the rule it calls.
    // Left recursion in a grammar reads nothing and ends here too.
    if (++steps_ > stepBudget_ || depth_ >= platform::MaxGrammarRuleDepth)
        throw ComplexityLimit{};
    DepthGuard guard(depth_);

    // These two marks are what backtracking returns to. The position is taken before any blanks
    // are skipped, so error positions go through TokenPosition.
    const int savedPos = parser_.Position();
    const int lineMark = int(lines_.size());
    const bool isRule = item->kind == Kind::Rule;

    bool matched = false;
    bool isToken = true;
    QString token;

    switch (item->kind) {
    case Kind::Rule:
    case Kind::Sequence:
        matched = true;
        isToken = false;
        break;
    case Kind::Char:
        if (!item->noSkip)
            parser_.SkipSpaces();
        token = parser_.GetChar();
        break;
    case Kind::Keyword: token = parser_.GetWord(); break;
    case Kind::Ident: token = parser_.GetIdent(); break;
    case Kind::Number: token = parser_.GetNumber(); break;
    case Kind::String: token = parser_.GetString(); break;
    case Kind::FRString:
        token = parser_.GetFRString();
        if (!token.isEmpty()) {
            // A bracketed report expression becomes a call of Get with the
            // expression text as its one argument.
            const QString pos = parser_.GetXYPosition();
            // These lines are written before the token's text and the children are checked; if
            // either fails, the erase back to lineMark removes them.
            lines_ << QStringLiteral("<dsgn pos=\"%1\">").arg(pos)
                   << QStringLiteral("<node text=\"Get\" pos=\"%1\"/>").arg(pos)
                   << QStringLiteral("<expr pos=\"%1\">").arg(pos)
                   << QStringLiteral("<string text=\"%1\" pos=\"%2\"/>")
                          .arg(fsEscapeILValue(QLatin1Char('\'') + token + QLatin1Char('\'')), pos)
                   << QStringLiteral("</expr>") << QStringLiteral("</dsgn>");
        }
        break;
    case Kind::Eol:
        matched = parser_.GetEOL();
        isToken = false;
        break;
    case Kind::Switch:
    case Kind::OptionalSwitch:
        // The first alternative that matches wins, so their order in the grammar matters.
        // Switches, loops and optionals return from inside this switch statement, so an add or
        // node mark on them has no effect.
        for (const TfsGrammarItem* child : item->children) {
            if (MatchItem(child))
                return true;
        }
        if (item->kind == Kind::OptionalSwitch)
            return true;
        RecordError(item, savedPos);
        parser_.SetPosition(savedPos);
        return false;
    case Kind::Loop:
    case Kind::OptionalLoop: return MatchLoop(item, savedPos, lineMark);
    case Kind::Optional:
        // MatchChildren may have read and emitted a part before it failed, so both marks are
        // restored before the item counts as matched.
        if (!MatchChildren(item)) {
            parser_.SetPosition(savedPos);
            lines_.erase(lines_.begin() + lineMark, lines_.end());
        }
        return true;
    case Kind::Reference:
        // A fault in the grammar rather than in the script: this exception is not caught by
        // WalkProgram and reaches its caller.
        if (!item->rule)
            throw platform::Exception(fsMessages().SInvalidLanguage);
        matched = MatchItem(item->rule);
        isToken = false;
        break;
    }

    // An empty token means that nothing of that kind was read. An item without text accepts any
    // token of its kind. In a case-sensitive language the comparison is exact against the
    // lower-case text, so "For" does not match "for".
    if (isToken) {
        matched = !token.isEmpty()
            && (item->text.isEmpty()
                || (parser_.CaseSensitive() ? token == item->text : platform::SameName(token, item->text)));
    }

    if (matched) {
        // The add line comes before the lines of the children. Rules, sequences, references and
        // line ends have no token, so without addtext their value is empty.
        if (item->hasAdd)
            Emit(item->add, item->hasAddText ? item->addText : token);
        matched = MatchChildren(item);
    }
    // The lines of a uses rule survive a failure up to ProcessUnits, which runs in either case,
    // reads the unit names from them and then erases them itself.
    const bool uses = isRule && item->node == QLatin1String("uses");
    if (!matched) {
        RecordError(item, savedPos);
        parser_.SetPosition(savedPos);
        // What a failed item emitted describes text that will be read again:
        // "array[10]" tries "lower..upper" first, and the expression read on
        // that way must not stay as a second bound.
        if (!uses)
            lines_.erase(lines_.begin() + lineMark, lines_.end());
    }

    if (item->node.isEmpty())
        return matched;
    if (uses)
        ProcessUnits(lineMark);
    else if (matched)
        Wrap(item->node, savedPos, lineMark);
    return matched;
}

// Repeats the children until an iteration fails, no separator follows, or nothing was read. With
// "," and the text "a, b", the first round reads a and the comma, the second reads b, finds no
// comma and puts the lexer back right after b.
bool TfsGrammarWalk::MatchLoop(const TfsGrammarItem* item, int savedPos, int lineMark)
{
    const bool optional = item->kind == TfsGrammarItem::Kind::OptionalLoop;
    const QString& separator = item->separator;
    const bool errorBefore = !error_.message.isEmpty();
    int iterations = 0;
    int after = savedPos;
    bool iterationMatched = false;
    for (;;) {
        ++iterations;
        const int start = parser_.Position();
        iterationMatched = MatchChildren(item);
        after = parser_.Position();
        if (iterationMatched && !separator.isEmpty()) {
            parser_.SkipSpaces();
            if (parser_.GetChar() != separator) {
                parser_.SetPosition(after);
                break;
            }
        }
        // An iteration made of optional parts can match without reading anything; without the
        // position test it would repeat until the step budget ran out.
        if (!iterationMatched || parser_.Position() == start)
            break;
    }

    // Only an error recorded inside this loop may be dropped by it: one that
    // was there before belongs to text the loop never saw.
    const bool errorHere = !errorBefore && !error_.message.isEmpty();
    // The count includes a failed last attempt, so two or more means that the first iteration
    // matched and the list is not empty. The message of the failed attempt is dropped when the
    // loop skips errors or the failed item is marked term; otherwise it stays and fails the
    // program.
    if (iterations >= 2) {
        parser_.SetPosition(after);
        if (errorHere && (item->skipErrors || error_.term))
            DropError();
        return true;
    }
    if (iterationMatched)
        return true;
    parser_.SetPosition(savedPos);
    lines_.erase(lines_.begin() + lineMark, lines_.end());
    if (!optional)
        return false;
    // An empty list, such as the parameters of "Sub P()", ends where its first
    // name would have stood; the error that the attempt recorded is not one,
    // and left standing it would shadow the first real error after it.
    if (errorHere && error_.term)
        DropError();
    return true;
}

bool TfsGrammarWalk::EndsWithList(const TfsGrammarItem* rule, int depth) const
{
    // The depth bound ends a chain of rules that refer to each other. A last item that is neither
    // a loop nor a reference answers false, and WalkProgram then leaves the rest of the text
    // unchecked.
    if (!rule || rule->children.empty() || depth > 16)
        return false;
    const TfsGrammarItem* last = rule->children.back();
    switch (last->kind) {
    case TfsGrammarItem::Kind::Loop:
    case TfsGrammarItem::Kind::OptionalLoop: return true;
    case TfsGrammarItem::Kind::Reference: return EndsWithList(last->rule, depth + 1);
    default: return false;
    }
}

// Skips the blanks that a saved position may stand before, so that an error or node is placed at
// its token and not at the end of the previous one.
QString TfsGrammarWalk::TokenPosition(int pos)
{
    const int current = parser_.Position();
    parser_.SetPosition(pos);
    parser_.SkipSpaces();
    const QString result = parser_.GetXYPosition();
    parser_.SetPosition(current);
    return result;
}

void TfsGrammarWalk::RecordError(const TfsGrammarItem* item, int savedPos)
{
    // Inner items fail before the items around them, so the innermost one with a message names the
    // error and the later calls change nothing.
    if (!error_.message.isEmpty() || item->errorMessage.isEmpty())
        return;
    error_.message = item->errorMessage;
    error_.pos = TokenPosition(savedPos);
    error_.term = item->term;
}

void TfsGrammarWalk::DropError()
{
    error_.message.clear();
    error_.pos.clear();
    error_.term = false;
}

void TfsGrammarWalk::Wrap(const QString& node, int savedPos, int lineMark)
{
    // The opening line goes in before what the item emitted. Enclosing items hold marks at or
    // before lineMark, so the insertion leaves their marks valid.
    const QString pos = TokenPosition(savedPos);
    QString start = QStringLiteral("<%1 pos=\"%2\"").arg(node, pos);
    if (node == QLatin1String("expr"))
        start += QStringLiteral(" pos1=\"%1\"").arg(parser_.GetXYPosition());
    start += QLatin1Char('>');
    lines_.insert(lineMark, start);
    lines_.append(QStringLiteral("</%1>").arg(node));
}

// The position is taken where the lexer stands now, after the token, whereas Wrap gives the start
// of its node. Only the value is escaped, as the element name comes from the grammar.
void TfsGrammarWalk::Emit(const QString& element, const QString& value)
{
    lines_.append(
        QStringLiteral("<%1 text=\"%2\" pos=\"%3\"/>").arg(element, fsEscapeILValue(value), parser_.GetXYPosition()));
}

void TfsGrammarWalk::ProcessUnits(int lineMark)
{
    // Names are gathered from the last line to the first, so "uses A, B" includes B before A. The
    // value still has its quotes: 'Unit1.pas' has 11 characters, of which the middle 9 are the
    // name. Lines with a shorter value than two characters name no unit.
    QStringList unitNames;
    for (qsizetype i = lines_.size() - 1; i >= lineMark; --i) {
        const QString value = LineTextValue(lines_.at(i));
        if (value.size() >= 2)
            unitNames.append(value.mid(1, value.size() - 2));
    }
    lines_.erase(lines_.begin() + lineMark, lines_.end());
    int mark = lineMark;
    for (const QString& unitName : std::as_const(unitNames)) {
        // No value means that the unit was included before, so it gets no second block. The
        // content is a single list entry even when it holds many lines, hence the step of 3.
        const std::optional<QString> content = includeUnit_(unitName, error_);
        if (!content)
            continue;
        lines_.insert(mark, QStringLiteral("<uses unit=\"%1\">").arg(fsEscapeILValue(unitName)));
        lines_.insert(mark + 1, *content);
        lines_.insert(mark + 2, QStringLiteral("</uses>"));
        mark += 3;
    }
}

} // namespace vizadivive
