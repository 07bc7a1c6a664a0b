/*
 * Compiles a script text into an XML document, using the grammar of the selected language.
 * SelectLanguage compiles the grammar and sets up the lexer; it has to come before MakeILScript
 * unless the text opens with a "#language" line. MakeILScript normalizes the text, runs the
 * grammar walk, loads the lines it wrote and adds the grammar's types, then hands any error to the
 * script. A unit named in a uses clause goes through a nested parser, and its XML is placed inside
 * the including program. The list of included units travels down and back, so that a unit is not
 * included twice.
 */
#include "vizadivive/script/il_parser.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/script/il_grammar_walk.h"
#include "vizadivive/script/language_registry.h"

#include <QDir>
#include <QFileInfo>

namespace vizadivive {

namespace {

// A unit file name resolved inside its folder; empty when the name would
// lead out of it ("..", or an absolute path that cleans up elsewhere).
QString FileInsideFolder(const QString& folder, const QString& name)
{
    // The slash after the base matters in the comparison: with the folder /scripts, the name
    // "../scripts-old/a" resolves to /scripts-old/a, which starts with /scripts but not with
    // /scripts/.
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString candidate = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (!candidate.startsWith(base + QLatin1Char('/')))
        return QString();
    return candidate;
}

} // namespace

// Turns CR, LF and CR LF alike into CR LF, one line end for each. LF followed by CR counts as two.
// MakeILScript relies on this when it looks for a CR and steps over two characters.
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
    : program_(program)
    , grammar_(std::make_shared<TfsCompiledGrammar>())
    , ilScript_(std::make_unique<TfsXMLDocument>())
    , parser_(std::make_unique<TfsParser>())
{
    // Points into the document that grammar_ owns, so it has to be set again whenever grammar_
    // changes. The empty grammar gives it a valid target before a language is selected.
    grammarRoot_ = grammar_->document.Root();
    if (program_) {
        extendedCharset_ = program_->ExtendedCharset();
        includePath_ = program_->IncludePath();
        baseFolder_ = program_->TemplateFolder();
        if (const TfsGetUnitEvent& onGetUnit = program_->OnGetUnit()) {
            TfsScript* program = program_;
            // The event is copied, so a handler set on the script later is not seen by this
            // parser. The script is held by pointer and has to outlive the calls.
            unitTextHandler_ = [program, onGetUnit](const QString& unitName) {
                QString unitText;
                onGetUnit(program, unitName, unitText);
                return unitText;
            };
        }
    }
}

TfsILParser::~TfsILParser() = default;

// An unknown language returns false before anything is changed, so the former language stays in
// force. Errors raised while the grammar is compiled are not caught here.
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

    grammar_ = TfsCompiledGrammar::Compile(grammarText);
    grammarRoot_ = grammar_->document.Root();

    const int sectionIndex = grammarRoot_->Find(QStringLiteral("parser"));
    const TfsXMLItem* section = sectionIndex >= 0 ? grammarRoot_->Items(sectionIndex) : nullptr;
    const int keywordsIndex = section ? section->Find(QStringLiteral("keywords")) : -1;
    if (keywordsIndex >= 0) {
        // Keywords are the names of the child elements, not their text attributes.
        const TfsXMLItem* keywords = section->Items(keywordsIndex);
        for (int i = 0; i < keywords->Count(); ++i)
            parser_->AddKeyword(keywords->Items(i)->Name());
    }

    // The on/off settings react to one value only, "1" or "0", and leave the default for any
    // other. Children that are not settings, such as the keywords and errors sections, fall
    // through.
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

    // Comes after the settings so that the codes 128 to 255 are added to the identifier characters
    // the grammar chose.
    if (extendedCharset_) {
        TfsIdentifierCharset charset = parser_->IdentifierCharset();
        for (int c = 128; c < 256; ++c)
            charset.set(c);
        parser_->SetIdentifierCharset(charset);
    }
    return true;
}

// Returns false on a syntax error and then keeps the document of the last successful call. An
// unknown language in a "#language" line raises an exception instead.
bool TfsILParser::MakeILScript(const QString& text)
{
    // A unit's parser arrives with the list of the units included so far.
    if (unitName_.isEmpty())
        usesList_.clear();
    sourceText_ = fsNormalizeLineEnds(text);
    parser_->SetText(sourceText_);
    parser_->SetPosition(1);
    errorMsg_.clear();
    errorPos_.clear();
    errorUnit_.clear();

    if (sourceText_.startsWith(QLatin1Char('#'))) {
        parser_->SetPosition(2);
        if (parser_->GetWord().compare(QLatin1String("language"), Qt::CaseInsensitive) == 0) {
            // Lexer positions count from 1 and string indexes from 0. In "#language Abc" the lexer
            // stands at 10 after the word and the CR has index 13, so the name is the 4 characters
            // from index 9, trimmed, and the text goes on at position 16, past CR and LF. Without
            // a CR the new position lies beyond the end, and an empty text is left.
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
            // Another word after the "#" is no language line, so the walk gets the text from its
            // first character.
            parser_->SetPosition(1);
        }
    }

    TfsGrammarWalk walk(*grammar_, *parser_,
                        [this](const QString& unitName, TfsWalkError& error) { return IncludeUnit(unitName, error); });
    // The budget grows with the length of the text, with a floor for short ones, and is computed
    // in 64 bits so that a long text does not overflow it.
    const qint64 stepBudget = std::max(platform::MaxGrammarStepsFloor,
                                       platform::MaxGrammarStepsPerCharacter * (qint64(sourceText_.size()) + 1));
    const bool result = walk.WalkProgram(stepBudget, sourceText_.size());
    errorMsg_ = walk.Error().message;
    errorPos_ = walk.Error().pos;
    errorUnit_ = walk.Error().unit;
    if (result) {
        QByteArray bytes("<?xml version=\"1.0\"?>\n<program>\n");
        for (const QString& line : walk.Lines()) {
            bytes += line.toUtf8();
            bytes += '\n';
        }
        bytes += "</program>\n";
        platform::TMemoryStream stream(bytes);
        // Loaded into a new document that replaces the old one only at the end, so an exception on
        // the way leaves the old one whole.
        auto document = std::make_unique<TfsXMLDocument>();
        document->LoadFromStream(stream);
        // The program gets a types element in any case, as its last child; it is empty when the
        // grammar has none.
        TfsXMLItem* types = document->Root()->Add();
        const int typesIndex = grammarRoot_->Find(QStringLiteral("types"));
        if (typesIndex >= 0)
            types->Assign(grammarRoot_->Items(typesIndex));
        else
            types->SetName(QStringLiteral("types"));
        ilScript_ = std::move(document);
    }
    // Position and message are passed on after a success too, which clears those of an earlier
    // run. A unit's parser writes to the same script first without naming its unit; the including
    // parser then repeats the error and adds the name.
    if (program_) {
        program_->SetErrorPos(errorPos_);
        program_->SetErrorMsg(errorMsg_);
        if (!errorUnit_.isEmpty())
            program_->SetErrorUnit(errorUnit_);
    }
    return result;
}

// No value means already included. An empty string means an empty unit or a failed one, and only
// the failed one sets the error.
std::optional<QString> TfsILParser::IncludeUnit(const QString& unitName, TfsWalkError& error)
{
    if (usesList_.contains(unitName, Qt::CaseInsensitive))
        return std::nullopt;
    // Listed before it is compiled, so units that use each other end: when B, used by A, names A
    // again, A is already in the list.
    usesList_.append(unitName);

    QString content;
    const QString unitText = LoadUnitText(unitName);
    if (!unitText.isEmpty()) {
        TfsILParser unitParser(program_);
        // The settings come from this parser, not from the script it was built with. The extended
        // charset has to be set before SelectLanguage, which reads it.
        unitParser.unitTextHandler_ = unitTextHandler_;
        unitParser.includePath_ = includePath_;
        unitParser.baseFolder_ = baseFolder_;
        unitParser.extendedCharset_ = extendedCharset_;
        unitParser.SelectLanguage(langName_);
        // A parser without a unit name clears its list, so both have to be set before MakeILScript
        // runs.
        unitParser.usesList_ = usesList_;
        unitParser.unitName_ = unitName;
        if (unitParser.MakeILScript(unitText)) {
            // Takes over the units that the unit itself included, so that a later uses clause does
            // not include them again.
            usesList_ = unitParser.usesList_;
            platform::TMemoryStream stream;
            unitParser.ILScript().SaveToStream(stream);
            QString written = QString::fromUtf8(stream.Bytes());
            // An XML declaration may stand only at the start of a document, so it is cut off
            // before the text goes inside another program.
            const qsizetype headerEnd = written.indexOf(QLatin1String("?>"));
            content = headerEnd < 0 ? written : written.mid(headerEnd + 2);
        } else {
            // The innermost failing unit names the error.
            error.message = unitParser.errorMsg_;
            error.pos = unitParser.errorPos_;
            error.term = false;
            error.unit = unitParser.errorUnit_.isEmpty() ? unitName : unitParser.errorUnit_;
        }
    }
    return content;
}

QString TfsILParser::LoadUnitText(const QString& unitName) const
{
    // A handler replaces the folder search altogether: an empty answer from it is not followed by
    // a look at the files.
    if (unitTextHandler_)
        return unitTextHandler_(unitName);
    QString lastTried;
    for (const QString& entry : includePath_) {
        // An empty entry in the include path stands for the base folder, and is passed over when
        // there is none. The first folder that holds the file wins.
        const QString folder = entry.isEmpty() ? baseFolder_ : entry;
        if (folder.isEmpty())
            continue;
        lastTried = FileInsideFolder(folder, unitName);
        if (!lastTried.isEmpty() && QFileInfo(lastTried).isFile())
            break;
    }
    // Empty when no folder could be used or when the name leads out of the last one tried.
    // Otherwise the last path is loaded even if no file was found there, so that a failure
    // concerns a real path.
    if (lastTried.isEmpty())
        platform::RaiseFileOpenError(unitName);
    platform::TStringList lines;
    lines.LoadFromFile(lastTried);
    return lines.Text();
}

} // namespace vizadivive
