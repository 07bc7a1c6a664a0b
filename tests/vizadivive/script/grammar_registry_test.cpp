/*
 * Checks the process-wide list of script languages and how a grammar's text steers the parser.
 * Tests register small grammars under names of their own, then list them, fetch them back or
 * compile a short source with them. Since the list outlives a single test, the names used here
 * must not clash with the built-in ones. The last test walks the built-in grammars as XML and
 * looks for items that name no rule.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "vizadivive/script/il_parser.h"
#include "vizadivive/script/language_registry.h"
#include "vizadivive/script/script_languages.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

// Builds the smallest useful grammar: a program is one string followed by one identifier, which
// appear in the output as s and i elements. The settings go into the parser element as they stand,
// so they must be well-formed XML.
QString Grammar(const QString& parserSettings)
{
    return QStringLiteral("<?xml version=\"1.0\"?><language><parser>") + parserSettings
        + QStringLiteral("</parser><program><string add=\"s\"/><ident add=\"i\"/></program></language>");
}

} // namespace

TEST(GrammarRegistry, BuiltInLanguagesInOrderAndHiddenNamesLeftOut)
{
    fsAddScriptLanguage(QStringLiteral("@Hidden"), Grammar(QString()));
    QStringList names;
    fsListLanguageNames(names);
    // Other tests add languages to the same list, so the size has a lower bound and just the first
    // four names are compared. Stopping here keeps a short list from being compared further.
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.mid(0, 4),
              QStringList({QStringLiteral("PascalScript"), QStringLiteral("C++Script"), QStringLiteral("BasicScript"),
                           QStringLiteral("JScript")}));
    EXPECT_FALSE(names.contains(QStringLiteral("@Hidden")));
    EXPECT_TRUE(
        fsLanguageGrammar(QStringLiteral("pascalscript")).contains(QStringLiteral("<language text=\"PascalScript\">")));
    try {
        fsLanguageGrammar(QStringLiteral("Cobol"));
        FAIL() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), "Language 'Cobol' not found");
    }
}

// Templates name the language components by class; reading one back needs
// the class by that name.
TEST(GrammarRegistry, LanguageComponentsAreCreatedByClassName)
{
    fsInitializeScriptLanguages();
    platform::TComponent owner(nullptr);
    for (const char* name : {"TfsPascal", "TfsCPP", "TfsBasic", "TfsJScript"}) {
        platform::TComponent* component = platform::FindClass(QString::fromUtf8(name)).CreateComponent(&owner);
        EXPECT_EQ(component->ClassInfo().ClassName().toStdString(), name);
        EXPECT_EQ(component->Owner(), &owner);
    }
}

TEST(GrammarRegistry, RegisteringAgainReplacesTheGrammarInPlace)
{
    fsAddScriptLanguage(QStringLiteral("Mini"), Grammar(QString()));
    fsAddScriptLanguage(QStringLiteral("Other"), Grammar(QString()));
    // Names match without regard to letter case, so this replaces the grammar of "Mini". The entry
    // keeps its place before "Other" and its first spelling, and a lookup as "mini" returns the
    // new text.
    fsAddScriptLanguage(QStringLiteral("MINI"), Grammar(QStringLiteral("<casesensitive text=\"1\"/>")));
    QStringList names;
    fsListLanguageNames(names);
    EXPECT_LT(names.indexOf(QStringLiteral("Mini")), names.indexOf(QStringLiteral("Other")));
    EXPECT_FALSE(names.contains(QStringLiteral("MINI")));
    EXPECT_TRUE(fsLanguageGrammar(QStringLiteral("mini")).contains(QStringLiteral("casesensitive")));
}

TEST(GrammarRegistry, SettingsChangeOnlyOnTheirExactTexts)
{
    const struct {
        const char* settings;
        const char* source;
        bool compiles;
    } cases[] = {
        // Backslash escapes only with "1": "yes" leaves them off, so the quote ends the string.
        {"<stringquotes text=\"&#34;\"/><specstrchar text=\"1\"/>", "\"a\\\"b\" x", true},
        {"<stringquotes text=\"&#34;\"/><specstrchar text=\"yes\"/>", "\"a\\\"b\" x", false},
        // "identchars" makes exactly these the identifier characters.
        {"<identchars text=\"abc\"/>", "'s' cab", true},
        {"<identchars text=\"abc\"/>", "'s' cad", false},
        {"", "'s' x1", true},
    };
    for (const auto& c : cases) {
        // Each round registers the same name again, which replaces the settings of the round
        // before. The parser is created afterwards, so it selects the new grammar.
        fsAddScriptLanguage(QStringLiteral("@Settings"), Grammar(QString::fromUtf8(c.settings)));
        TfsILParser parser;
        ASSERT_TRUE(parser.SelectLanguage(QStringLiteral("@Settings")));
        parser.MakeILScript(QString::fromUtf8(c.source));
        // A compile error leaves this text empty, so the search below finds nothing and the case
        // counts as not compiled.
        const QString il = [&] {
            platform::TMemoryStream stream;
            if (parser.ErrorMsg().isEmpty())
                parser.ILScript().SaveToStream(stream);
            return QString::fromUtf8(stream.Bytes());
        }();
        // The whole identifier must be read for the text to count as compiled.
        const bool whole =
            il.contains(QStringLiteral("<i text=\"") + QString::fromUtf8(c.source).section(QLatin1Char(' '), -1));
        // With "abc" as identifier characters, "cad" is read as "ca" and stops at the d. The
        // search is for an i element whose text starts with the last word of the source, here
        // "cad", so it fails even if the parser reports no error.
        EXPECT_EQ(whole, c.compiles) << c.settings << " | " << c.source << " | " << il.toStdString();
    }
}

TEST(GrammarRegistry, EveryBuiltInGrammarReadsAndNamesOnlyItsOwnRules)
{
    // Every rule an item names exists, so no source text can lead a compile
    // to "Invalid language definition".
    for (const char* language : {"PascalScript", "C++Script", "BasicScript", "JScript"}) {
        TfsILParser parser;
        ASSERT_TRUE(parser.SelectLanguage(QString::fromUtf8(language)));
        TfsXMLDocument grammar;
        platform::TMemoryStream stream(fsLanguageGrammar(QString::fromUtf8(language)).toUtf8());
        grammar.LoadFromStream(stream);
        QStringList rules;
        for (int i = 0; i < grammar.Root()->Count(); ++i)
            rules << grammar.Root()->Items(i)->Name().toLower();
        static const QStringList structural = {"char",     "keyword", "ident",       "number", "string",
                                               "frstring", "eol",     "sequence",    "switch", "optionalswitch",
                                               "optional", "loop",    "optionalloop"};
        // The lambda calls itself for the children of each item, so it needs a std::function that
        // it can capture by reference. Names are lowered on both sides before they are compared.
        std::function<void(TfsXMLItem*)> check = [&](TfsXMLItem* item) {
            for (int i = 0; i < item->Count(); ++i) {
                TfsXMLItem* child = item->Items(i);
                const QString name = child->Name().toLower();
                EXPECT_TRUE(structural.contains(name) || rules.contains(name))
                    << language << ": " << name.toStdString();
                check(child);
            }
        };
        for (int i = 0; i < grammar.Root()->Count(); ++i) {
            TfsXMLItem* rule = grammar.Root()->Items(i);
            // The parser element holds settings such as stringquotes and identchars, whose names
            // are not rules, so it is left out, as is types.
            if (rule->Name() != QLatin1String("parser") && rule->Name() != QLatin1String("types"))
                check(rule);
        }
    }
}
