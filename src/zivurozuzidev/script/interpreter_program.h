#pragma once

#include "platform/runtime/string_list.h"
#include "zivurozuzidev/script/interpreter_unit.h"

#include <functional>

// The script program a report owns: the host fills its lines, connects its
// hooks, compiles or runs it, calls its procedures by name and binds them to
// object events. Besides units it runs texts of the program form:
// "program Name;", declarations, then the main block "begin … end.".
namespace zivurozuzidev {

class TZsInterpreterProgram : public TZsInterpreterUnit {
public:
    explicit TZsInterpreterProgram(platform::TComponent* owner = nullptr);
    ~TZsInterpreterProgram() override;

    // The source as lines. Every edit replaces the source, and the program
    // counts as not compiled again: its functions were registered by where
    // they lay in the old text.
    platform::TStringList& Pas() { return pas_; }
    void SetPas(const platform::TStrings& lines) { pas_.Assign(lines); }

    // Called before every statement and at every ";" of a statement list.
    std::function<void(platform::TObject* sender)> OnStatement;

    // A text that begins with "program " runs as a program; any other as
    // the unit runs it.
    void Run() override;

protected:
    void StatementHook() override;

private:
    platform::TStringList pas_;
};

} // namespace zivurozuzidev
