#pragma once

#include <QString>
#include <QStringList>

// The process-wide table of script languages: a name and its grammar text
// per entry, in registration order. The four built-in grammars are text
// resources of this library and are registered on the first use of the
// table, in the order PascalScript, C++Script, BasicScript, JScript.
namespace vizadivive {

// Replaces the grammar of an existing entry (names compared without regard
// to case, the entry keeps its place) or appends a new entry.
void fsAddScriptLanguage(const QString& name, const QString& grammar);

// Raises the SLangNotFound message ("Language '%s' not found") for an unknown name.
QString fsLanguageGrammar(const QString& name);

// Every registered name in order, except those beginning with "@": a host
// registers a language under such a name to keep it out of the designer.
void fsListLanguageNames(QStringList& list);

} // namespace vizadivive
