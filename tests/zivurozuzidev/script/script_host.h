#pragma once

#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"
#include "zivurozuzidev/script/script_exceptions.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// What the interpreter's tests run programs with.
namespace zztest {

using platform::Variant;
using zivurozuzidev::IZsInterpreter;
using zivurozuzidev::TZsInterpreterArgs;
using zivurozuzidev::TZsInterpreterProgram;

// The library units in the global adapter, with the interpreter's own
// exception class that the test programs name, for the
// lifetime of a test; message boxes answer as a user would.
class ScriptLibrary {
public:
    // Answers every message box with its last button and notes what it showed.
    class Prompts : public platform::TPromptService {
    public:
        int MessageBox(const QString& text, const QString& caption, quint32 flags) override
        {
            shown << caption + QStringLiteral(": ") + text;
            return platform::MessageBoxButtonList(flags).back().id;
        }
        QStringList shown;
    };

    ScriptLibrary()
    {
        zivurozuzidev::zsLibraryAdaptersStartup();
        zivurozuzidev::ZsGlobalAdapter().AddClass(QStringLiteral("SysUtils"),
                                                  zivurozuzidev::ZsExceptionClassInfo(
                                                      QStringLiteral("EZsInterpreterError")),
                                                  QStringLiteral("EZsInterpreterError"));
        auto prompts = std::make_unique<Prompts>();
        prompts_ = prompts.get();
        previous_ = platform::SetPromptService(std::move(prompts));
    }
    ~ScriptLibrary()
    {
        platform::SetPromptService(std::move(previous_));
        zivurozuzidev::zsLibraryAdaptersShutdown();
    }
    ScriptLibrary(const ScriptLibrary&) = delete;
    ScriptLibrary& operator=(const ScriptLibrary&) = delete;

    QStringList& Shown() { return prompts_->shown; }

private:
    Prompts* prompts_;
    std::unique_ptr<platform::TPromptService> previous_;
};

// A program with the host's side: units from a table, and an undeclared
// name R that takes what the script assigns to it.
class Host {
public:
    explicit Host(TZsInterpreterProgram& program)
    {
        program.OnGetUnitSource = [this](const QString& name, QString& source, bool& done) {
            loads << name;
            if (units.contains(name)) {
                source = units.value(name);
                done = true;
            }
        };
        program.OnSetValue = [this](IZsInterpreter*, const QString& name, const Variant& value,
                                    TZsInterpreterArgs& args, bool& done) {
            if (args.Obj.IsEmpty() && name == QLatin1String("R")) {
                r = value;
                assigned = true;
                done = true;
            }
        };
    }

    QHash<QString, QString> units;
    QStringList loads;
    Variant r;
    bool assigned = false;
};

// What a program gave: VarToStr of what it assigned to R (else of its
// result), or the code, message and line of the error it raised.
struct Outcome {
    std::string result;
    int code = 0;
    std::string message;
    int line = -1;
};

inline Outcome RunProgram(const std::string& source)
{
    TZsInterpreterProgram program;
    Host host(program);
    program.SetSource(QString::fromStdString(source));
    Outcome out;
    try {
        program.Run();
        out.result = platform::VarToStr(host.assigned ? host.r : program.VResult()).toStdString();
    } catch (const zivurozuzidev::EZsInterpreterError& e) {
        out.code = e.ErrCode();
        out.message = e.Message().toStdString();
        out.line = e.ErrLine();
    } catch (const platform::Exception&) {
        out.code = program.LastError().ErrCode();
        out.message = program.LastError().Message().toStdString();
        out.line = program.LastError().ErrLine();
    }
    return out;
}

// A program and what it gives: its result, or error code, message and line.
struct Case {
    Case(std::string name, std::string source, std::string result)
        : name(std::move(name)), source(std::move(source)), result(std::move(result))
    {
    }
    Case(std::string name, std::string source, int code, std::string message, int line)
        : name(std::move(name)), source(std::move(source)), code(code), message(std::move(message)), line(line)
    {
    }
    std::string name;
    std::string source;
    std::string result;
    int code = 0;
    std::string message;
    int line = -1;
};

inline void RunTable(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = RunProgram(c.source);
        EXPECT_EQ(out.code, c.code) << out.message;
        if (c.code != 0) {
            EXPECT_EQ(out.message, c.message);
            EXPECT_EQ(out.line, c.line);
        } else {
            EXPECT_EQ(out.result, c.result);
        }
    }
}

// A program of the declarations and a main block.
inline std::string Main(const std::string& declarations, const std::string& body)
{
    return "program P;\n" + declarations + "begin\n" + body + "\nend.";
}

// Each call, alone in a main block after the declarations, fails with the
// "not implemented" error that names the refused member.
template <size_t N>
void ExpectRefused(const std::string& declarations, const char* const (&calls)[N][2])
{
    const int line = 3 + int(std::count(declarations.begin(), declarations.end(), '\n'));
    for (const auto& call : calls) {
        SCOPED_TRACE(call[0]);
        const Outcome out = RunProgram(Main(declarations, std::string("  ") + call[0] + ";"));
        EXPECT_EQ(out.code, 2);
        EXPECT_EQ(out.message,
                  "Error in unit 'P' on line " + std::to_string(line) + " : Internal interpreter error: " + call[1]
                      + "not implemented");
    }
}

} // namespace zztest
