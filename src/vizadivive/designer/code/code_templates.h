#pragma once

#include "platform/runtime/string_list.h"

#include <QString>

// The per-language fragments of the code page (procedure head word, block
// words, comment markers) and the event parameter lists, kept in the
// user-text table, with the routines that list, find and insert event
// handlers and build each language's empty main program.
namespace vizadivive {

// Adds the four language templates and the parameter lists of the standard
// event types to frxResources(); calling it again changes nothing.
void frxRegisterScriptTemplates();

// The attribute of the language's template ("proc", "begin", "end",
// "lastend", "openquote", "closequote"); empty without a template.
QString frxScriptTemplateValue(const QString& language, const QString& attribute);
// The event type's parameter list for the language; empty when unregistered.
QString frxEventParamList(const QString& eventType, const QString& language);

// The names of the procedures whose parameter list is the event type's.
void frxListMatchingHandlers(const platform::TStrings& script, const QString& language, const QString& eventType,
                             platform::TStrings& list);
// The line index of the procedure's head, or −1.
int frxFindProcLine(const platform::TStrings& script, const QString& language, const QString& name);
// The line index a new procedure goes to, or −1.
int frxFindInsertLine(const platform::TStrings& script, const QString& language);
// Inserts a handler skeleton and returns the index of its closing line, or −1
// (nothing inserted) when the script has no place for it.
int frxInsertHandler(platform::TStrings& script, const QString& language, const QString& eventType,
                     const QString& name);
void frxMakeEmptyProgram(platform::TStrings& script, const QString& language);

} // namespace vizadivive
