#pragma once

#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Keeps the event-handler procedures of a report script in order while the
// user binds object events: finds a procedure, tells where its body
// begins, adds a procedure with a generated header before the script's
// "InitializeComponent" or "Main", appends code to one, renames one. It
// compiles the script with the script interpreter to learn where the
// procedures lie and reads the keywords as the interpreter's tokenizer
// does, so words inside strings, comments or other names never count.
// Positions are offsets into the script's text with CR LF line breaks.
namespace zivurozuzidev {

class TZsInterpreterProgram;
class TZsInterpreterFunctionDesc;

class TRMCodeGenEngine {
public:
    TRMCodeGenEngine();
    virtual ~TRMCodeGenEngine();
    TRMCodeGenEngine(const TRMCodeGenEngine&) = delete;
    TRMCodeGenEngine& operator=(const TRMCodeGenEngine&) = delete;

    // The interpreter, made on first use.
    TZsInterpreterProgram& ScriptEngine();
    platform::TStrings& Script();
    // Copies another list (nothing for none) and marks the engine modified.
    void SetScript(const platform::TStrings* value);
    QString ScriptText();
    void SetScriptText(const QString& value);
    void Modified() { ScriptCompiled = false; }

    // True when the script compiled (an empty one counts); a compile error
    // is kept in CompileError. OnGetScript fills the script first; an empty
    // script then raises "Script Can't be nil!".
    virtual bool CompileScript();
    // The last compile error as "第 %d 行，第 %d 列：message", or "".
    const QString& CompileError() const { return FCompileError; }

    bool FunctionExists(const QString& name);
    // nullptr for an unknown name or an empty script.
    const TZsInterpreterFunctionDesc* GetFunDesc(const QString& name);
    // The caret offset after the body's "begin" as the designer's go-to
    // takes it (-1 for an unknown name).
    int GetFunctionPos(const QString& name);
    // Where the body starts: the 0-based line after "begin", false for an
    // unknown name.
    bool GetFunctionBodyLine(const QString& name, int& line);
    void GetFunctionCode(const QString& name, platform::TStrings& lines);
    QString GetFunctionCode(const QString& name);
    // Adds a procedure (header given) or appends code to one. The offset
    // after the new "begin" when it went before an anchor procedure, else
    // -1. Nothing is added to a script that does not compile.
    int AddFunctionCode(const QString& name, const QString& header, bool append, const QString& code);
    int AddFunctionCode(const QString& name, const QString& header, bool append, const QStringList& code);
    // Renames a procedure's header; false when a name is empty, both are
    // equal, the current one is unknown or the new one is taken.
    bool RenameFunction(const QString& currentName, const QString& newName);
    // The script's procedures whose parameters fit an event type.
    QStringList GetMethodsList(const platform::TTypeInfo& eventType);
    // Deletes nothing: the procedure may hold the user's code.
    bool DeleteFunction(const QString& name);

    bool ScriptCompiled = false;
    std::function<void(platform::TStrings& lines)> OnGetScript;
    std::function<void()> OnScriptChanged;

private:
    void ScriptChanged();
    void SetText(const QString& text);
    // The end of the unit's last function before pos (0 for none): a place
    // to start reading tokens from.
    int SafeStartBefore(int pos);

    std::unique_ptr<TZsInterpreterProgram> FScriptInterpreter;
    QString FCompileError;
    // The script's text when it was compiled, which positions refer to.
    QString FCompiledText;
};

// A report script that is a bare main block ("begin … end.", or "var"
// declarations first) runs as it is but can hold no procedures: the unit
// that runs the same block as its Main, where handlers can go. Any other
// text comes back unchanged.
QString RMMainBlockAsUnit(const QString& text);

} // namespace zivurozuzidev
