/*
 * Keeps a report's Pascal script in the interpreter's own line list, compiles it on demand, and
 * finds, adds and renames functions by editing the text. CompileScript stores the compiled text in
 * FCompiledText, and the positions in the function descriptions are offsets into that copy, so
 * lookups and edits work on it and not on the live lines. An edit tokenizes a slice, splices the
 * copy at token offsets, writes it back and reports through ScriptChanged. After such a write the
 * old descriptions no longer fit the text and must be looked up again.
 */
#include "zivurozuzidev/designer/inspector/code_gen_engine.h"

#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/identifier_lists.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/interpreter_parser.h"
#include "zivurozuzidev/script/interpreter_program.h"

#include <QRegularExpression>
#include <optional>
#include <vector>

namespace zivurozuzidev {

namespace {

// The edits count on its two characters when they step over or chop a line end.
const QString CRLF = QStringLiteral("\r\n");

// The tokens of text[from, to) as the interpreter reads them (none when
// the slice does not tokenize). from must lie between two tokens, outside
// comments and strings: the text's start, or a place the compiler gave.
std::vector<TZsToken> Tokens(const QString& text, int from = 0, int to = -1)
{
    std::vector<TZsToken> tokens;
    if (to < 0)
        to = int(text.size());
    TZsInterpreterParser parser;
    // The whole text is the source even for a slice, so token positions stay offsets into the full
    // text and compare directly with those of the compiler.
    parser.SetSource(text);
    parser.SetPos(from);
    try {
        for (;;) {
            const TZsToken& token = parser.NextToken();
            // Only the start is tested: a token that begins before to and ends after it is still
            // taken.
            if (token.Kind == ztEnd || token.Start >= to)
                break;
            tokens.push_back(token);
        }
    } catch (const platform::Exception&) {
        // Tokens read before the error are dropped too, so callers find nothing rather than edit
        // by half a slice.
        tokens.clear();
    }
    return tokens;
}

bool IsBlank(QStringView text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// 1-based line and column of an offset.
void LineAndColumn(const QString& text, int pos, int& line, int& column)
{
    pos = std::clamp(pos, 0, int(text.size()));
    line = 1;
    int lineStart = 0;
    for (int i = 0; i < pos; ++i)
        if (text[i] == QLatin1Char('\n')) {
            ++line;
            lineStart = i + 1;
        }
    column = pos - lineStart + 1;
}

} // namespace

TRMCodeGenEngine::TRMCodeGenEngine() = default;
TRMCodeGenEngine::~TRMCodeGenEngine() = default;

// The interpreter is made at first use and kept, so references from Script() stay good for the
// engine's life.
TZsInterpreterProgram& TRMCodeGenEngine::ScriptEngine()
{
    if (FScriptInterpreter == nullptr)
        FScriptInterpreter = std::make_unique<TZsInterpreterProgram>();
    return *FScriptInterpreter;
}

platform::TStrings& TRMCodeGenEngine::Script()
{
    return ScriptEngine().Pas();
}

void TRMCodeGenEngine::SetScript(const platform::TStrings* value)
{
    // Assigning the list to itself would be pointless at best, and null leaves the script as it
    // was; neither counts as a change.
    if (value == nullptr || value == &Script())
        return;
    Script().Assign(*value);
    Modified();
}

QString TRMCodeGenEngine::ScriptText()
{
    return Script().Text();
}

void TRMCodeGenEngine::SetScriptText(const QString& value)
{
    Script().SetText(value);
    Modified();
}

// Writes back an edited text without calling OnScriptChanged; the editing methods do that once
// they are done. One closing CRLF is dropped, so a text ending in two keeps one.
void TRMCodeGenEngine::SetText(const QString& text)
{
    QString body = text;
    if (body.endsWith(CRLF))
        body.chop(2);
    Script().SetText(body);
    Modified();
}

void TRMCodeGenEngine::ScriptChanged()
{
    Modified();
    if (OnScriptChanged)
        OnScriptChanged();
}

// False means the script does not compile and FCompileError says why. An OnGetScript handler that
// leaves no lines raises an exception instead.
bool TRMCodeGenEngine::CompileScript()
{
    // A compiled script is not fetched again: OnGetScript is asked only while ScriptCompiled is
    // false.
    if (ScriptCompiled)
        return true;
    if (OnGetScript) {
        OnGetScript(Script());
        if (Script().Count() == 0)
            throw platform::Exception(QStringLiteral("Script Can't be nil!"));
        ScriptCompiled = false;
    }
    FCompileError.clear();
    const QString text = ScriptText();
    // Must be taken before compiling, as positions and error offsets refer to exactly this text.
    FCompiledText = text;
    // A blank script counts as success though nothing was compiled and ScriptCompiled stays false.
    // Callers that need descriptions therefore test for blank text themselves.
    if (IsBlank(text))
        return true;
    TZsInterpreterProgram& program = ScriptEngine();
    try {
        program.Compile();
        ScriptCompiled = true;
        return true;
    } catch (const EZsInterpreterError& e) {
        // Only interpreter errors carry an offset; it becomes the line and column in the message,
        // while other exceptions give their bare text.
        int line = 0;
        int column = 0;
        LineAndColumn(text, e.ErrPos(), line, column);
        FCompileError = QStringLiteral("第 %1 行，第 %2 列：%3")
                            .arg(line)
                            .arg(column)
                            .arg(e.ErrMessage().isEmpty() ? e.Message() : e.ErrMessage());
    } catch (const platform::Exception& e) {
        FCompileError = e.Message();
    }
    return false;
}

// Compiles first if needed, and gives nullptr for an empty name, a failed compile, a blank script
// or an unknown function. The description belongs to the interpreter, so callers must not keep it
// across a change of the script.
const TZsInterpreterFunctionDesc* TRMCodeGenEngine::GetFunDesc(const QString& name)
{
    if (name.isEmpty() || !CompileScript() || IsBlank(FCompiledText))
        return nullptr;
    TZsInterpreterProgram& program = ScriptEngine();
    return program.Adapter().FindFunDesc(program.CurUnitName(), name, QString());
}

bool TRMCodeGenEngine::FunctionExists(const QString& name)
{
    return GetFunDesc(name) != nullptr;
}

namespace {

// The first token of a kind within [from, to), or nullptr.
const TZsToken* FirstToken(const std::vector<TZsToken>& tokens, TTokenKind kind, int from, int to)
{
    // The token must lie wholly inside the range, since Tokens may hand over one that reaches past
    // its end.
    for (const TZsToken& t : tokens)
        if (t.Kind == kind && t.Start >= from && t.End <= to)
            return &t;
    return nullptr;
}

// The "begin" of a function's body, as a copy: the tokens are made for the
// call and gone when it returns.
std::optional<TZsToken> BodyBegin(const QString& text, const TZsInterpreterFunctionDesc& desc)
{
    const std::vector<TZsToken> tokens = Tokens(text, desc.FPosBeg, desc.FPosEnd);
    const TZsToken* begin = FirstToken(tokens, ztBegin, desc.FPosBeg, desc.FPosEnd);
    return begin != nullptr ? std::optional<TZsToken>(*begin) : std::nullopt;
}

// The last token of a kind that starts before pos, or nullptr.
const TZsToken* LastTokenBefore(const std::vector<TZsToken>& tokens, TTokenKind kind, int pos, int from = 0)
{
    // No early exit: each later match replaces the one before, and the last one stays.
    const TZsToken* found = nullptr;
    for (const TZsToken& t : tokens)
        if (t.Kind == kind && t.Start >= from && t.Start < pos)
            found = &t;
    return found;
}

} // namespace

// Gives a starting point for Tokens that is outside comments and strings, as near before pos as
// the compiled unit allows. With functions ending at 120 and 300, pos 350 gives 300, pos 200 gives
// 120 and pos 50 gives 0.
int TRMCodeGenEngine::SafeStartBefore(int pos)
{
    // Where a function of the unit ends is between two tokens.
    int start = 0;
    TZsInterpreterProgram& program = ScriptEngine();
    const TZsInterpreterIdentifierList& functions = program.Adapter().SrcFunctionList();
    for (int i = 0; i < functions.Count(); ++i)
        if (const auto* function = dynamic_cast<const TZsInterpreterSrcFunction*>(functions.Items(i))) {
            const TZsInterpreterFunctionDesc& desc = function->FFunctionDesc;
            // Descriptions of other units are passed over, because their offsets belong to another
            // text.
            if (desc.FPosEnd <= pos && desc.FPosEnd > start
                && desc.FUnitName.compare(program.CurUnitName(), Qt::CaseInsensitive) == 0)
                start = desc.FPosEnd;
        }
    return start;
}

int TRMCodeGenEngine::GetFunctionPos(const QString& name)
{
    const TZsInterpreterFunctionDesc* desc = GetFunDesc(name);
    if (desc == nullptr)
        return -1;
    const std::optional<TZsToken> begin = BodyBegin(FCompiledText, *desc);
    if (!begin)
        return -1;
    // FPosBeg cancels out, leaving the start of "begin" plus 6. A "begin" at offset 40 ends at 45,
    // and the result is 46, the place right after it when characters are counted from 1.
    return desc->FPosBeg + (begin->Start - desc->FPosBeg + 1) + 5;
}

bool TRMCodeGenEngine::GetFunctionBodyLine(const QString& name, int& line)
{
    const TZsInterpreterFunctionDesc* desc = GetFunDesc(name);
    if (desc == nullptr)
        return false;
    const std::optional<TZsToken> begin = BodyBegin(FCompiledText, *desc);
    if (!begin)
        return false;
    int column = 0;
    // With "begin" on the fourth line this gives 4, which counted from 0 is the fifth line. On
    // failure line keeps the caller's value.
    LineAndColumn(FCompiledText, begin->End, line, column);
    // The line after the one holding "begin", 0-based.
    return true;
}

void TRMCodeGenEngine::GetFunctionCode(const QString& name, platform::TStrings& lines)
{
    // Cleared before the lookup, so every early return leaves an empty list and not the caller's
    // old lines.
    lines.Clear();
    const TZsInterpreterFunctionDesc* desc = GetFunDesc(name);
    if (desc == nullptr)
        return;
    const std::vector<TZsToken> tokens = Tokens(FCompiledText, desc->FPosBeg, desc->FPosEnd);
    const TZsToken* begin = FirstToken(tokens, ztBegin, desc->FPosBeg, desc->FPosEnd);
    if (begin == nullptr)
        return;
    const TZsToken* end = FirstToken(tokens, ztEndKeyword, begin->End, desc->FPosEnd);
    const int to = end != nullptr ? end->Start : int(FCompiledText.size());
    const QString body = FCompiledText.mid(begin->End, to - begin->End);
    // A body of spaces and line breaks alone counts as no code.
    if (IsBlank(body))
        return;
    lines.SetText(body);
    ZsDeleteBlankLines(lines);
}

QString TRMCodeGenEngine::GetFunctionCode(const QString& name)
{
    platform::TStringList lines;
    GetFunctionCode(name, lines);
    return lines.Text();
}

// Splits the code into lines and leaves all checks and the result to the other overload.
int TRMCodeGenEngine::AddFunctionCode(const QString& name, const QString& header, bool append, const QString& code)
{
    platform::TStringList lines;
    lines.SetText(code);
    QStringList list;
    for (int i = 0; i < lines.Count(); ++i)
        list << lines.Strings(i);
    return AddFunctionCode(name, header, append, list);
}

// Appends to an existing function or writes a new one, depending on whether name is found. The
// result is an offset only when a new function goes in ahead of Main or InitializeComponent. The
// other successful ways return -1 just as the refusals do, so -1 alone does not tell that nothing
// changed.
int TRMCodeGenEngine::AddFunctionCode(const QString& name, const QString& header, bool append,
                                      const QStringList& code)
{
    // Without a header only appending is possible, as there is nothing to declare a new function
    // with.
    if (name.isEmpty() || (header.isEmpty() && !append))
        return -1;
    if (!CompileScript())
        return -1;
    const TZsInterpreterFunctionDesc* existing = GetFunDesc(name);
    if (existing != nullptr && !append)
        return -1;
    QStringList body = code;
    // Code that brings its own outer "begin" and "end" loses them, because the target function
    // supplies the pair: "begin", "x := 1;", "end;" becomes "x := 1;". Both lines must hold
    // nothing else, or the code stays whole.
    if (body.size() >= 2 && body.first().trimmed().compare(QLatin1String("begin"), Qt::CaseInsensitive) == 0) {
        const QString last = body.last().trimmed();
        if (last.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0
            || last.compare(QLatin1String("end;"), Qt::CaseInsensitive) == 0) {
            body.removeFirst();
            body.removeLast();
        }
    }
    QString codeText;
    for (const QString& line : body)
        codeText += line + CRLF;

    QString text = FCompiledText;
    int result = -1;
    if (existing != nullptr) {
        const std::vector<TZsToken> tokens = Tokens(text, existing->FPosBeg, existing->FPosEnd);
        // The last "end" within the function closes it, so new code goes after all existing
        // statements, past any inner blocks.
        const TZsToken* end = LastTokenBefore(tokens, ztEndKeyword, existing->FPosEnd, existing->FPosBeg);
        if (end == nullptr)
            return -1;
        text.insert(end->Start, codeText);
        SetText(text);
    } else if (header.isEmpty()) {
        return -1;
    } else if (const TZsInterpreterFunctionDesc* main = GetFunDesc(QStringLiteral("Main"))) {
        const TZsInterpreterFunctionDesc* init = GetFunDesc(QStringLiteral("InitializeComponent"));
        // New functions go ahead of InitializeComponent where there is one, otherwise ahead of
        // Main.
        const TZsInterpreterFunctionDesc* anchor = init != nullptr ? init : main;
        // FPosBeg lies behind the keyword and the name, so the declaration has to be sought
        // backwards from it. Starting where the previous function ends keeps that function's
        // tokens out.
        const std::vector<TZsToken> tokens = Tokens(text, SafeStartBefore(anchor->FPosBeg), anchor->FPosBeg);
        const TZsToken* keyword = LastTokenBefore(tokens, ztProcedure, anchor->FPosBeg);
        if (keyword == nullptr)
            return -1;
        int at = keyword->Start;
        // When only blanks stand before the keyword on its line, the insertion point moves back to
        // the line break before it, and the indentation stays with the keyword.
        const qsizetype lineBreak = text.lastIndexOf(CRLF, at - 1);
        if (lineBreak >= 0 && IsBlank(QStringView(text).mid(lineBreak + 2, at - lineBreak - 2)))
            at = int(lineBreak);
        // These two decide how many line breaks are added, so that a blank line separates the
        // neighbours without piling up. In "Unit Report;\r\n\r\nprocedure Main;" the point is 14,
        // with a break both at it and before it, so neither side gets an extra one.
        const bool atBreak = QStringView(text).mid(at, 2) == CRLF;
        const bool breakBefore = at >= 2 && QStringView(text).mid(at - 2, 2) == CRLF;
        const QString leading = atBreak && breakBefore ? QString() : CRLF;
        const QString trailing = atBreak ? QString() : CRLF;
        const QString head = leading + CRLF + header + CRLF + QStringLiteral("begin");
        text.insert(at, head + CRLF + (codeText.isEmpty() ? CRLF : codeText) + QStringLiteral("end;") + CRLF
                            + trailing);
        // The offset right after the new "begin". With the point at 14 and a header of 20
        // characters it is 14 + 2 + 20 + 2 + 5 = 43.
        result = at + int(head.size());
        SetText(text);
    } else {
        platform::TStrings& script = Script();
        int insertAt = 0;
        if (IsBlank(text)) {
            script.SetText(QStringLiteral("Unit Report;\r\n\r\nprocedure Main;\r\nbegin\r\n\r\nend;\r\n\r\nend."));
            insertAt = 2;
        } else {
            // A unit without Main: before its closing "end.".
            const std::vector<TZsToken> tokens = Tokens(text, SafeStartBefore(int(text.size())));
            // Searching from the back finds the unit's own "end" first. LineAndColumn counts from
            // 1 and the list from 0, hence the minus 1.
            for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
                if (it->Kind == ztEndKeyword) {
                    int line = 0;
                    int column = 0;
                    LineAndColumn(text, it->Start, line, column);
                    insertAt = line - 1;
                    break;
                }
        }
        QStringList lines{QString(), header, QStringLiteral("begin")};
        lines << body << QStringLiteral("end;") << QString();
        script.BeginUpdate();
        // Each line goes one place further down, which keeps their order and pushes the rest of
        // the script below them.
        for (int i = 0; i < lines.size(); ++i)
            script.Insert(insertAt + i, lines[i]);
        script.EndUpdate();
    }
    ScriptChanged();
    return result;
}

// Changes the name in the declaration alone. It refuses empty names, a new name that differs only
// in case, an unknown function and a name already taken.
bool TRMCodeGenEngine::RenameFunction(const QString& currentName, const QString& newName)
{
    if (currentName.isEmpty() || newName.isEmpty() || currentName.compare(newName, Qt::CaseInsensitive) == 0)
        return false;
    const TZsInterpreterFunctionDesc* desc = GetFunDesc(currentName);
    if (desc == nullptr || FunctionExists(newName))
        return false;
    // Looked up afresh, since the check for newName went through the compiler's lookup in between.
    desc = GetFunDesc(currentName);
    // A result type other than 0 marks a function. The right keyword matters because the name is
    // sought only behind it.
    const TTokenKind keywordKind = desc->FResTyp != 0 ? ztFunction : ztProcedure;
    const std::vector<TZsToken> tokens = Tokens(FCompiledText, SafeStartBefore(desc->FPosBeg), desc->FPosBeg);
    const TZsToken* keyword = LastTokenBefore(tokens, keywordKind, desc->FPosBeg);
    if (keyword == nullptr)
        return false;
    for (const TZsToken& t : tokens)
        if (t.Start >= keyword->End && t.Start < desc->FPosBeg && t.Kind == ztIdentifier
            && t.Text.compare(currentName, Qt::CaseInsensitive) == 0) {
            // The replacement covers exactly the identifier's token, so the spacing and parameters
            // around it stay.
            QString text = FCompiledText;
            text.replace(t.Start, t.End - t.Start, newName);
            SetText(text);
            ScriptChanged();
            return true;
        }
    return false;
}

// Lists the functions an event could be bound to: those of the script's own unit, outside any
// class, with the same number of parameters and a result exactly when the event has one. Parameter
// types are not compared, so an event with two parameters and no result gets every such procedure
// with two.
QStringList TRMCodeGenEngine::GetMethodsList(const platform::TTypeInfo& eventType)
{
    QStringList names;
    if (!CompileScript() || IsBlank(FCompiledText))
        return names;
    TZsInterpreterProgram& program = ScriptEngine();
    const TZsInterpreterIdentifierList& functions = program.Adapter().SrcFunctionList();
    const bool wantsResult = !eventType.ResultType().isEmpty();
    for (int i = 0; i < functions.Count(); ++i) {
        const auto* function = dynamic_cast<const TZsInterpreterSrcFunction*>(functions.Items(i));
        if (function == nullptr)
            continue;
        const TZsInterpreterFunctionDesc& desc = function->FFunctionDesc;
        if (desc.FUnitName.compare(program.CurUnitName(), Qt::CaseInsensitive) != 0 || !desc.FClassIdentifier.isEmpty()
            || (desc.FResTyp != 0) != wantsResult || desc.FParamCount != int(eventType.Params().size()))
            continue;
        // Names differing only in case are one name in Pascal, and the first spelling is kept.
        if (!names.contains(desc.FIdentifier, Qt::CaseInsensitive))
            names << desc.FIdentifier;
    }
    return names;
}

bool TRMCodeGenEngine::DeleteFunction(const QString&)
{
    if (OnScriptChanged)
        OnScriptChanged();
    return false;
}

// Wraps a bare main block into a unit, so "begin Run; end." becomes the body of Main ending in
// "end;", followed by the unit's "end.". Any other text comes back as given, untrimmed.
QString RMMainBlockAsUnit(const QString& text)
{
    // The word boundary keeps texts that start with a longer word, such as "variable", from
    // passing as a block.
    static const QRegularExpression blockStart(QStringLiteral(R"(^(begin|var)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    if (!trimmed.endsWith(QLatin1Char('.')) || !blockStart.match(trimmed).hasMatch())
        return text;
    QString block = trimmed;
    block.back() = QLatin1Char(';');
    return QStringLiteral("Unit Report;\r\n\r\nprocedure Main;\r\n") + block + QStringLiteral("\r\n\r\nend.");
}

} // namespace zivurozuzidev
