/*
 * Connects the script engine to its grammar-driven parser through two hooks, a compiler factory
 * and a late binder. The factory gives a script a TfsILCompiler, which keeps one parser and its IL
 * document for the compiler's lifetime. The late binder instead makes a short-lived parser for
 * each request and returns only the designator it builds. The language components contribute just
 * their class information, which is registered by name.
 */
#include "vizadivive/script/script_languages.h"

#include "platform/runtime/exceptions.h"
#include "vizadivive/script/il_parser.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_designator.h"
#include "vizadivive/script/system_functions.h"

namespace vizadivive {

namespace {

// Adapts TfsILParser to the TfsCompiler interface. ILScript returns a reference into the parser,
// so it must not be used after the compiler is gone.
class TfsILCompiler : public TfsCompiler {
public:
    explicit TfsILCompiler(TfsScript* script) : parser_(script) {}

    bool SelectLanguage(const QString& name) override { return parser_.SelectLanguage(name); }
    bool MakeILScript(const QString& text) override { return parser_.MakeILScript(text); }
    bool ParseILScript() override { return parser_.ParseILScript(); }
    TfsXMLDocument& ILScript() override { return parser_.ILScript(); }

private:
    TfsILParser parser_;
};

} // namespace

// The function-local static is built on the first call and keeps one address for the rest of the
// run, which lets the registration below pass a pointer to it. The other three components follow
// the same pattern.
const platform::TClassInfo& TfsPascal::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfsPascal>(QStringLiteral("TfsPascal"), platform::TComponent::StaticClassInfo(),
                                                   {});
    return info;
}

const platform::TClassInfo& TfsCPP::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfsCPP>(QStringLiteral("TfsCPP"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TfsBasic::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfsBasic>(QStringLiteral("TfsBasic"), platform::TComponent::StaticClassInfo(),
                                                  {});
    return info;
}

const platform::TClassInfo& TfsJScript::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfsJScript>(QStringLiteral("TfsJScript"),
                                                    platform::TComponent::StaticClassInfo(), {});
    return info;
}

void fsInitializeScriptLanguages()
{
    platform::RegisterClasses({&TfsPascal::StaticClassInfo(), &TfsCPP::StaticClassInfo(), &TfsBasic::StaticClassInfo(),
                               &TfsJScript::StaticClassInfo()});
    // The system library leads the module list, ahead of the modules that
    // other units append at start-up.
    static bool libraryListed = false;
    std::vector<TfsRTTIModuleClass>* modules = fsRegisteredRTTIModules();
    // The flag keeps a second call from listing the library twice. It is set only after the
    // insertion, so a call that finds no list leaves the work to a later one.
    if (modules && !libraryListed) {
        modules->insert(modules->begin(), [](TfsScript* script) { return std::make_unique<TfsSysFunctions>(script); });
        libraryListed = true;
    }
    fsSetCompilerFactory([](TfsScript* script) { return std::make_unique<TfsILCompiler>(script); });
    // Either returns a fully resolved designator or throws; the caller never receives one that
    // still carries its late-binding source.
    fsSetLateBinder([](TfsXMLItem* source, TfsScript* program) {
        TfsILParser parser(program);
        parser.SetLateBinding(true);
        std::unique_ptr<TfsDesignator> designator = parser.DoDesignator(source, program, emNone);
        // Still unresolved with the values at hand (a member of Null): an
        // error, rather than the value of the path's first name.
        if (designator->LateBindingXmlSource()) {
            QString member;
            int nodes = 0;
            // Picks the name to report: the text of the second "node" child, or of the first if
            // there is only one. For a path like Obj.Missing.Name the loop stops after two nodes
            // and the message quotes 'Missing'. Children with other names are passed over without
            // being counted.
            for (int i = 0; i < source->Count() && nodes < 2; ++i) {
                if (source->Items(i)->Name().compare(QLatin1String("node"), Qt::CaseInsensitive) == 0) {
                    member = source->Items(i)->GetProp(QStringLiteral("text"));
                    ++nodes;
                }
            }
            throw platform::Exception(fsMessages().SIdUndeclared + QLatin1Char('\'') + member + QLatin1Char('\''));
        }
        return designator;
    });
}

} // namespace vizadivive
