/*
 * Keeps one list of languages for the whole process and looks them up by name. The functions reach
 * the list through LanguageList, whose first call loads the built-in grammars from the library's
 * resources. Adding, reading and listing then work on that same list, so a grammar replaced by one
 * caller is what later callers get.
 */
#include "vizadivive/script/language_registry.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/names.h"
#include "vizadivive/script/script.h"

#include <QFile>
#include <vector>

// Resources of a static library are registered by hand; the function that
// Q_INIT_RESOURCE names lives in the global namespace.
static void InitGrammarResources()
{
    Q_INIT_RESOURCE(grammars);
}

namespace vizadivive {

namespace {

struct LanguageEntry {
    QString name;
    QString grammar;
};

QString BuiltInGrammar(const char* fileName)
{
    QFile file(QStringLiteral(":/vizadivive/script/grammars/") + QLatin1String(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("Built-in grammar %1 is missing").arg(QLatin1String(fileName)));
    return QString::fromUtf8(file.readAll());
}

std::vector<LanguageEntry>& LanguageList()
{
    static std::vector<LanguageEntry> list = [] {
        // The resources must be registered before the first BuiltInGrammar call opens one. If a
        // grammar fails to load, the exception leaves the static unset and the next call tries
        // again.
        InitGrammarResources();
        return std::vector<LanguageEntry>{
            {QStringLiteral("PascalScript"), BuiltInGrammar("pascal_script.xml")},
            {QStringLiteral("C++Script"), BuiltInGrammar("cpp_script.xml")},
            {QStringLiteral("BasicScript"), BuiltInGrammar("basic_script.xml")},
            {QStringLiteral("JScript"), BuiltInGrammar("jscript.xml")},
        };
    }();
    return list;
}

// The pointer goes into the vector, so it is good only until an entry is added.
LanguageEntry* FindLanguage(const QString& name)
{
    for (LanguageEntry& entry : LanguageList()) {
        if (platform::SameName(entry.name, name))
            return &entry;
    }
    return nullptr;
}

} // namespace

void fsAddScriptLanguage(const QString& name, const QString& grammar)
{
    if (LanguageEntry* entry = FindLanguage(name))
        entry->grammar = grammar;
    else
        LanguageList().push_back({name, grammar});
}

QString fsLanguageGrammar(const QString& name)
{
    if (const LanguageEntry* entry = FindLanguage(name))
        return entry->grammar;
    // A copy, since replace changes the string in place.
    QString message = fsMessages().SLangNotFound;
    throw platform::Exception(message.replace(QStringLiteral("%s"), name));
}

void fsListLanguageNames(QStringList& list)
{
    list.clear();
    for (const LanguageEntry& entry : LanguageList()) {
        if (!entry.name.startsWith(QLatin1Char('@')))
            list.append(entry.name);
    }
}

} // namespace vizadivive
