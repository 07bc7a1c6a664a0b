#pragma once

#include <QString>
#include <exception>

// How a report's script reaches the report. Every report owns one script
// program (TRMReport::ScriptEngine) whose value, assignment and unit-source
// callbacks are the report's: a name a script reads goes to the program's
// locals, its own and the global registry first, then to the report
// (InterpreterGetValue: objects, pages, built-in values, variables, data
// and library functions, the report's built-in functions, components), and
// only then to a function the script declares. Object events name script
// procedures of unit "Report" and are bound before a page builds. The
// report's members for this are in report.h, in the block headed
// "Report scripting".
namespace zivurozuzidev {

class TRMReport;
class TZsInterpreterProgram;

// The folder script units come from ("uses Name" reads Name.pas there),
// with a trailing "/"; the program's own folder unless set otherwise.
const QString& RMExtendFormPath();
void RMSetExtendFormPath(const QString& folder);

// The source of a unit a script names in a uses clause: only a bare unit
// name (no "/", "\", "..", drive or empty text) is looked for, as
// folder + name + ".pas"; false for a refused name and a missing or
// unreadable file. A name that is no regular file raises EFOpenError
// naming it (regular_file.h).
bool RMReadScriptUnit(const QString& folder, const QString& unitName, QString& source);

// The text a script failure leaves as the report's error message: for a
// script error "Script Error:", CR LF, its code, ": " and its message, and
// with a position of 0 or more CR LF, "at Postion:" and the position. For
// any other failure the program's last error when its code is above 0
// ("Script Error:", CR LF, its message); false when there is none, and the
// message stays as it was.
bool RMScriptErrorText(const std::exception& failure, const TZsInterpreterProgram& program, QString& message);

} // namespace zivurozuzidev
