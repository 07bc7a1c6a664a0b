#include "vizadivive/script/il_parser.h"

#include "platform/exceptions.h"
#include "platform/limits.h"
#include "platform/messages.h"
#include "platform/streams.h"
#include "platform/string_list.h"
#include "vizadivive/script/language_registry.h"

#include <QDir>
#include <QFileInfo>

namespace vizadivive {

namespace {

// Thrown when a compile runs out of its step budget or nesting depth; it
// ends as an ordinary compile error, never as a hang or a stack overflow.
struct ComplexityLimit {};

const QString TooComplexMessage = QStringLiteral("Script is too complex to compile");

class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

// Attribute values of the emitted lines. The ampersand is written as a
// reference too, so that a literal such as 'a&#65;' reads back unchanged.
QString EscapeValue(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('&'), QStringLiteral("&#38;"));
    return fsEscapeXMLText(text);
}

// The raw value of text="..." in one emitted line.
QString LineTextValue(const QString& line)
{
    static const QString pattern = QStringLiteral(" text=\"");
    const qsizetype at = line.indexOf(pattern);
    if (at < 0)
        return QString();
    const qsizetype start = at + pattern.size();
    const qsizetype end = line.indexOf(QLatin1Char('"'), start);
    return fsUnescapeXMLText(line.mid(start, end < 0 ? -1 : end - start));
}

// A unit file name resolved inside its folder; empty when the name would
// lead out of it ("..", or an absolute path that cleans up elsewhere).
QString FileInsideFolder(const QString& folder, const QString& name)
{
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString candidate = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (!candidate.startsWith(base + QLatin1Char('/')))
        return QString();
    return candidate;
}

} // namespace

QString fsNormalizeLineEnds(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            result += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            result += QStringLiteral("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

TfsILParser::TfsILParser(TfsScript* program)
    : program_(program),
      grammar_(std::make_shared<CompiledGrammar>()),
      ilScript_(std::make_unique<TfsXMLDocument>()),
      parser_(std::make_unique<TfsParser>())
{
    grammarRoot_ = grammar_->document.Root();
    if (program_) {
        extendedCharset_ = program_->ExtendedCharset();
        includePath_ = program_->IncludePath();
        baseFolder_ = program_->TemplateFolder();
        if (const TfsGetUnitEvent& onGetUnit = program_->OnGetUnit()) {
            TfsScript* program = program_;
            unitTextHandler_ = [program, onGetUnit](const QString& unitName) {
                QString unitText;
                onGetUnit(program, unitName, unitText);
                return unitText;
            };
        }
    }
}

TfsILParser::~TfsILParser() = default;

bool TfsILParser::SelectLanguage(const QString& langName)
{
    QString grammarText;
    try {
        grammarText = fsLanguageGrammar(langName);
    } catch (const platform::Exception&) {
        return false;
    }

    // A language brings its own case rule and comment markers; nothing of the
    // language selected before (a "#language" line switches mid-compile) stays.
    parser_->Clear();
    parser_->SetCaseSensitive(false);
    parser_->SetCommentLine2(QString());
    needDeclareVars_ = true;
    langName_ = langName;

    grammar_ = CompileGrammar(grammarText);
    grammarRoot_ = grammar_->document.Root();

    const int sectionIndex = grammarRoot_->Find(QStringLiteral("parser"));
    const TfsXMLItem* section = sectionIndex >= 0 ? grammarRoot_->Items(sectionIndex) : nullptr;
    const int keywordsIndex = section ? section->Find(QStringLiteral("keywords")) : -1;
    if (keywordsIndex >= 0) {
        const TfsXMLItem* keywords = section->Items(keywordsIndex);
        for (int i = 0; i < keywords->Count(); ++i)
            parser_->AddKeyword(keywords->Items(i)->Name());
    }

    for (int i = 0; section && i < section->Count(); ++i) {
        const TfsXMLItem* setting = section->Items(i);
        const QString name = setting->Name().toLower();
        const QString text = setting->GetProp(QStringLiteral("text"));
        if (name == QLatin1String("identchars"))
            parser_->ConstructCharset(text);
        else if (name == QLatin1String("commentline1"))
            parser_->SetCommentLine1(text);
        else if (name == QLatin1String("commentline2"))
            parser_->SetCommentLine2(text);
        else if (name == QLatin1String("commentblock1"))
            parser_->SetCommentBlock1(text);
        else if (name == QLatin1String("commentblock2"))
            parser_->SetCommentBlock2(text);
        else if (name == QLatin1String("stringquotes"))
            parser_->SetStringQuotes(text);
        else if (name == QLatin1String("hexsequence"))
            parser_->SetHexSequence(text);
        else if (name == QLatin1String("specstrchar") && text == QLatin1String("1"))
            parser_->SetSpecStrChar(true);
        else if (name == QLatin1String("declarevars") && text == QLatin1String("0"))
            needDeclareVars_ = false;
        else if (name == QLatin1String("skipeol") && text == QLatin1String("0"))
            parser_->SetSkipEOL(false);
        else if (name == QLatin1String("skipchar"))
            parser_->SetSkiPChar(text);
        else if (name == QLatin1String("casesensitive") && text == QLatin1String("1"))
            parser_->SetCaseSensitive(true);
    }

    if (extendedCharset_) {
        TfsIdentifierCharset charset = parser_->IdentifierCharset();
        for (int c = 128; c < 256; ++c)
            charset.set(c);
        parser_->SetIdentifierCharset(charset);
    }
    return true;
}

std::shared_ptr<const TfsILParser::CompiledGrammar> TfsILParser::CompileGrammar(const QString& grammarText)
{
    // Per thread, since the engine locks nothing; a handful of languages at
    // most, so the cache starts afresh rather than growing without bound.
    static thread_local QHash<QString, std::shared_ptr<const CompiledGrammar>> cache;
    if (const auto found = cache.constFind(grammarText); found != cache.constEnd())
        return found.value();

    auto grammar = std::make_shared<CompiledGrammar>();
    platform::TMemoryStream stream(grammarText.toUtf8());
    grammar->document.LoadFromStream(stream);
    const TfsXMLItem* root = grammar->document.Root();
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
        const QString name = definition->Name().toLower();
        if (name == QLatin1String("parser") || name == QLatin1String("types") || grammar->rules.contains(name))
            continue;
        grammar->rules.insert(name, CompileItem(*grammar, definition, true, errors));
    }
    for (const std::unique_ptr<GrammarItem>& item : grammar->items) {
        if (item->kind == GrammarItem::Kind::Reference)
            item->rule = grammar->rules.value(item->name, nullptr);
        if (item->kind == GrammarItem::Kind::Rule && item->node == QLatin1String("casestmt") && !item->children.empty()
            && item->children.front()->kind == GrammarItem::Kind::Keyword
            && item->children.front()->text == QLatin1String("switch"))
            grammar->switchTakesBreak = true;
    }
    if (cache.size() >= 16)
        cache.clear();
    cache.insert(grammarText, grammar);
    return grammar;
}

TfsILParser::GrammarItem* TfsILParser::CompileItem(CompiledGrammar& grammar, const TfsXMLItem* xi, bool isRule,
                                                   const TfsXMLItem* errors)
{
    using Kind = GrammarItem::Kind;
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("char"), Kind::Char},         {QStringLiteral("keyword"), Kind::Keyword},
        {QStringLiteral("ident"), Kind::Ident},       {QStringLiteral("number"), Kind::Number},
        {QStringLiteral("string"), Kind::String},     {QStringLiteral("frstring"), Kind::FRString},
        {QStringLiteral("eol"), Kind::Eol},           {QStringLiteral("sequence"), Kind::Sequence},
        {QStringLiteral("switch"), Kind::Switch},     {QStringLiteral("optionalswitch"), Kind::OptionalSwitch},
        {QStringLiteral("loop"), Kind::Loop},         {QStringLiteral("optionalloop"), Kind::OptionalLoop},
        {QStringLiteral("optional"), Kind::Optional},
    };
    auto item = std::make_unique<GrammarItem>();
    GrammarItem* result = item.get();
    grammar.items.push_back(std::move(item));

    result->name = xi->Name().toLower();
    result->kind = isRule ? Kind::Rule : kinds.value(result->name, Kind::Reference);
    const QString text = xi->GetProp(QStringLiteral("text"));
    result->text = text.toLower();
    result->separator = text;
    result->node = xi->GetProp(QStringLiteral("node")).toLower();
    result->hasAdd = xi->PropExists(QStringLiteral("add"));
    result->add = xi->GetProp(QStringLiteral("add"));
    result->hasAddText = xi->PropExists(QStringLiteral("addtext"));
    result->addText = xi->GetProp(QStringLiteral("addtext"));
    result->term = xi->GetProp(QStringLiteral("term")) == QLatin1String("1");
    const QString skip = xi->GetProp(QStringLiteral("skip"));
    result->noSkip = skip == QLatin1String("0");
    result->skipErrors = skip == QLatin1String("1");
    const QString err = xi->GetProp(QStringLiteral("err"));
    if (!err.isEmpty() && errors) {
        const int index = errors->Find(err);
        if (index >= 0)
            result->errorMessage = errors->Items(index)->GetProp(QStringLiteral("text"));
    }
    for (int i = 0; i < xi->Count(); ++i)
        result->children.push_back(CompileItem(grammar, xi->Items(i), false, errors));
    return result;
}

bool TfsILParser::MakeILScript(const QString& text)
{
    // A unit's parser arrives with the list of the units included so far.
    if (unitName_.isEmpty())
        usesList_.clear();
    sourceText_ = fsNormalizeLineEnds(text);
    parser_->SetText(sourceText_);
    parser_->SetPosition(1);
    lines_.clear();
    errorMsg_.clear();
    errorPos_.clear();
    errorUnit_.clear();
    errorTerm_ = false;
    steps_ = 0;
    depth_ = 0;
    stepBudget_ = std::max(platform::MaxGrammarStepsFloor,
                           platform::MaxGrammarStepsPerCharacter * (qint64(sourceText_.size()) + 1));

    if (sourceText_.startsWith(QLatin1Char('#'))) {
        parser_->SetPosition(2);
        if (parser_->GetWord().compare(QLatin1String("language"), Qt::CaseInsensitive) == 0) {
            const int from = parser_->Position();
            qsizetype cr = sourceText_.indexOf(QLatin1Char('\r'), from - 1);
            if (cr < 0)
                cr = sourceText_.size();
            const QString name = sourceText_.mid(from - 1, cr - (from - 1)).trimmed();
            if (!SelectLanguage(name)) {
                QString message = fsMessages().SLangNotFound;
                throw platform::Exception(message.replace(QStringLiteral("%s"), name));
            }
            parser_->SetPosition(int(cr) + 3);
        } else {
            parser_->SetPosition(1);
        }
    }

    bool matched = false;
    try {
        const GrammarItem* program = FindRule(QStringLiteral("program"));
        matched = program ? MatchItem(program) : true;
        // A program that is a list of statements ends where the text ends:
        // stopping early means a line that is no statement, and ignoring it
        // would hide the error. Languages with an end mark ("end.", "}") may
        // have anything after it.
        // The same holds for a list that fails at its first line without a
        // message of its own (BasicScript's statements): only a text with
        // nothing but blanks, line ends and comments compiles to nothing.
        const bool listEnded = matched && program && EndsWithList(program, 0);
        const bool listFailed = !matched && program && EndsWithList(program, 0);
        if ((listEnded || listFailed) && errorMsg_.isEmpty()) {
            while (parser_->GetEOL()) {
            }
            parser_->SkipSpaces();
            if (parser_->Position() <= sourceText_.size()) {
                errorMsg_ = QStringLiteral("Statement expected");
                errorPos_ = parser_->GetXYPosition();
            }
        }
    } catch (const ComplexityLimit&) {
        matched = false;
        lines_.clear();
        errorMsg_ = TooComplexMessage;
        errorPos_ = parser_->GetXYPosition();
        errorUnit_.clear();
    }

    const bool result = matched && errorMsg_.isEmpty();
    if (result) {
        QByteArray bytes("<?xml version=\"1.0\"?>\n<program>\n");
        for (const QString& line : std::as_const(lines_)) {
            bytes += line.toUtf8();
            bytes += '\n';
        }
        bytes += "</program>\n";
        platform::TMemoryStream stream(bytes);
        auto document = std::make_unique<TfsXMLDocument>();
        document->LoadFromStream(stream);
        TfsXMLItem* types = document->Root()->Add();
        const int typesIndex = grammarRoot_->Find(QStringLiteral("types"));
        if (typesIndex >= 0)
            types->Assign(grammarRoot_->Items(typesIndex));
        else
            types->SetName(QStringLiteral("types"));
        ilScript_ = std::move(document);
    }
    lines_.clear();
    if (program_) {
        program_->SetErrorPos(errorPos_);
        program_->SetErrorMsg(errorMsg_);
        if (!errorUnit_.isEmpty())
            program_->SetErrorUnit(errorUnit_);
    }
    return result;
}

bool TfsILParser::EndsWithList(const GrammarItem* rule, int depth) const
{
    if (!rule || rule->children.empty() || depth > 16)
        return false;
    const GrammarItem* last = rule->children.back();
    switch (last->kind) {
    case GrammarItem::Kind::Loop:
    case GrammarItem::Kind::OptionalLoop: return true;
    case GrammarItem::Kind::Reference: return EndsWithList(last->rule, depth + 1);
    default: return false;
    }
}

const TfsILParser::GrammarItem* TfsILParser::FindRule(const QString& name) const
{
    return grammar_->rules.value(name.toLower(), nullptr);
}

bool TfsILParser::MatchChildren(const GrammarItem* item)
{
    for (const GrammarItem* child : item->children) {
        if (!MatchItem(child))
            return false;
    }
    return true;
}

bool TfsILParser::MatchItem(const GrammarItem* item)
{
    using Kind = GrammarItem::Kind;
    if (++steps_ > stepBudget_ || depth_ >= platform::MaxGrammarRuleDepth)
        throw ComplexityLimit{};
    DepthGuard guard(depth_);

    const int savedPos = parser_->Position();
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
            parser_->SkipSpaces();
        token = parser_->GetChar();
        break;
    case Kind::Keyword: token = parser_->GetWord(); break;
    case Kind::Ident: token = parser_->GetIdent(); break;
    case Kind::Number: token = parser_->GetNumber(); break;
    case Kind::String: token = parser_->GetString(); break;
    case Kind::FRString:
        token = parser_->GetFRString();
        if (!token.isEmpty()) {
            // A bracketed report expression becomes a call of Get with the
            // expression text as its one argument.
            const QString pos = parser_->GetXYPosition();
            lines_ << QStringLiteral("<dsgn pos=\"%1\">").arg(pos)
                   << QStringLiteral("<node text=\"Get\" pos=\"%1\"/>").arg(pos)
                   << QStringLiteral("<expr pos=\"%1\">").arg(pos)
                   << QStringLiteral("<string text=\"%1\" pos=\"%2\"/>")
                          .arg(EscapeValue(QLatin1Char('\'') + token + QLatin1Char('\'')), pos)
                   << QStringLiteral("</expr>") << QStringLiteral("</dsgn>");
        }
        break;
    case Kind::Eol:
        matched = parser_->GetEOL();
        isToken = false;
        break;
    case Kind::Switch:
    case Kind::OptionalSwitch:
        for (const GrammarItem* child : item->children) {
            if (MatchItem(child))
                return true;
        }
        if (item->kind == Kind::OptionalSwitch)
            return true;
        RecordError(item, savedPos);
        parser_->SetPosition(savedPos);
        return false;
    case Kind::Loop:
    case Kind::OptionalLoop: return MatchLoop(item, savedPos, lineMark);
    case Kind::Optional:
        if (!MatchChildren(item)) {
            parser_->SetPosition(savedPos);
            lines_.erase(lines_.begin() + lineMark, lines_.end());
        }
        return true;
    case Kind::Reference:
        if (!item->rule)
            throw platform::Exception(fsMessages().SInvalidLanguage);
        matched = MatchItem(item->rule);
        isToken = false;
        break;
    }

    if (isToken) {
        const Qt::CaseSensitivity cs = parser_->CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        matched = !token.isEmpty() && (item->text.isEmpty() || token.compare(item->text, cs) == 0);
    }

    if (matched) {
        if (item->hasAdd)
            Emit(item->add, item->hasAddText ? item->addText : token);
        matched = MatchChildren(item);
    }
    const bool uses = isRule && item->node == QLatin1String("uses");
    if (!matched) {
        RecordError(item, savedPos);
        parser_->SetPosition(savedPos);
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

bool TfsILParser::MatchLoop(const GrammarItem* item, int savedPos, int lineMark)
{
    const bool optional = item->kind == GrammarItem::Kind::OptionalLoop;
    const QString& separator = item->separator;
    const bool errorBefore = !errorMsg_.isEmpty();
    int iterations = 0;
    int after = savedPos;
    bool iterationMatched = false;
    for (;;) {
        ++iterations;
        const int start = parser_->Position();
        iterationMatched = MatchChildren(item);
        after = parser_->Position();
        if (iterationMatched && !separator.isEmpty()) {
            parser_->SkipSpaces();
            if (parser_->GetChar() != separator) {
                parser_->SetPosition(after);
                break;
            }
        }
        if (!iterationMatched || parser_->Position() == start)
            break;
    }

    // Only an error recorded inside this loop may be dropped by it: one that
    // was there before belongs to text the loop never saw.
    const bool errorHere = !errorBefore && !errorMsg_.isEmpty();
    if (iterations >= 2) {
        parser_->SetPosition(after);
        if (errorHere && (item->skipErrors || errorTerm_))
            DropError();
        return true;
    }
    if (iterationMatched)
        return true;
    parser_->SetPosition(savedPos);
    lines_.erase(lines_.begin() + lineMark, lines_.end());
    if (!optional)
        return false;
    // An empty list, such as the parameters of "Sub P()", ends where its first
    // name would have stood; the error that the attempt recorded is not one,
    // and left standing it would shadow the first real error after it.
    if (errorHere && errorTerm_)
        DropError();
    return true;
}

QString TfsILParser::TokenPosition(int pos)
{
    const int current = parser_->Position();
    parser_->SetPosition(pos);
    parser_->SkipSpaces();
    const QString result = parser_->GetXYPosition();
    parser_->SetPosition(current);
    return result;
}

void TfsILParser::RecordError(const GrammarItem* item, int savedPos)
{
    if (!errorMsg_.isEmpty() || item->errorMessage.isEmpty())
        return;
    errorMsg_ = item->errorMessage;
    errorPos_ = TokenPosition(savedPos);
    errorTerm_ = item->term;
}

void TfsILParser::DropError()
{
    errorMsg_.clear();
    errorPos_.clear();
    errorTerm_ = false;
}

void TfsILParser::Wrap(const QString& node, int savedPos, int lineMark)
{
    const QString pos = TokenPosition(savedPos);
    QString start = QStringLiteral("<%1 pos=\"%2\"").arg(node, pos);
    if (node == QLatin1String("expr"))
        start += QStringLiteral(" pos1=\"%1\"").arg(parser_->GetXYPosition());
    start += QLatin1Char('>');
    lines_.insert(lineMark, start);
    lines_.append(QStringLiteral("</%1>").arg(node));
}

void TfsILParser::Emit(const QString& element, const QString& value)
{
    lines_.append(QStringLiteral("<%1 text=\"%2\" pos=\"%3\"/>").arg(element, EscapeValue(value), parser_->GetXYPosition()));
}

void TfsILParser::ProcessUnits(int lineMark)
{
    QStringList unitNames;
    for (qsizetype i = lines_.size() - 1; i >= lineMark; --i) {
        const QString value = LineTextValue(lines_.at(i));
        if (value.size() >= 2)
            unitNames.append(value.mid(1, value.size() - 2));
    }
    lines_.erase(lines_.begin() + lineMark, lines_.end());
    int mark = lineMark;
    for (const QString& unitName : std::as_const(unitNames))
        ProcessUnit(unitName, mark);
}

void TfsILParser::ProcessUnit(const QString& unitName, int& lineMark)
{
    if (usesList_.contains(unitName, Qt::CaseInsensitive))
        return;
    usesList_.append(unitName);

    QString content;
    const QString unitText = LoadUnitText(unitName);
    if (!unitText.isEmpty()) {
        TfsILParser unitParser(program_);
        unitParser.unitTextHandler_ = unitTextHandler_;
        unitParser.includePath_ = includePath_;
        unitParser.baseFolder_ = baseFolder_;
        unitParser.extendedCharset_ = extendedCharset_;
        unitParser.SelectLanguage(langName_);
        unitParser.usesList_ = usesList_;
        unitParser.unitName_ = unitName;
        if (unitParser.MakeILScript(unitText)) {
            usesList_ = unitParser.usesList_;
            platform::TMemoryStream stream;
            unitParser.ILScript().SaveToStream(stream);
            QString written = QString::fromUtf8(stream.Bytes());
            const qsizetype headerEnd = written.indexOf(QLatin1String("?>"));
            content = headerEnd < 0 ? written : written.mid(headerEnd + 2);
        } else {
            // The innermost failing unit names the error.
            errorMsg_ = unitParser.errorMsg_;
            errorPos_ = unitParser.errorPos_;
            errorTerm_ = false;
            errorUnit_ = unitParser.errorUnit_.isEmpty() ? unitName : unitParser.errorUnit_;
        }
    }
    lines_.insert(lineMark, QStringLiteral("<uses unit=\"%1\">").arg(EscapeValue(unitName)));
    lines_.insert(lineMark + 1, content);
    lines_.insert(lineMark + 2, QStringLiteral("</uses>"));
    lineMark += 3;
}

QString TfsILParser::LoadUnitText(const QString& unitName) const
{
    if (unitTextHandler_)
        return unitTextHandler_(unitName);
    QString lastTried;
    for (const QString& entry : includePath_) {
        const QString folder = entry.isEmpty() ? baseFolder_ : entry;
        if (folder.isEmpty())
            continue;
        lastTried = FileInsideFolder(folder, unitName);
        if (!lastTried.isEmpty() && QFileInfo(lastTried).isFile())
            break;
    }
    if (lastTried.isEmpty())
        platform::RaiseFileOpenError(unitName);
    platform::TStringList lines;
    lines.LoadFromFile(lastTried);
    return lines.Text();
}

} // namespace vizadivive
