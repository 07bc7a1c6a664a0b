#pragma once

#include "platform/dialogs.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"
#include "zivurozuzidev/script/script_exceptions.h"

#include <QHash>
#include <QStringList>
#include <memory>

// What the interpreter's tests run programs with.
namespace zztest {

using platform::Variant;
using zivurozuzidev::IZsInterpreter;
using zivurozuzidev::TZsInterpreterArgs;
using zivurozuzidev::TZsInterpreterProgram;

// The library units in the global adapter, with the exception classes the
// test programs name (the program's SysUtils unit registers them), for the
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
        for (const char* name : {"Exception", "EDivByZero", "EOutOfMemory", "EZsInterpreterError", "EConvertError",
                                 "EMathError", "EVariantError"})
            zivurozuzidev::ZsGlobalAdapter().AddClass(QStringLiteral("SysUtils"),
                                                      zivurozuzidev::ZsExceptionClassInfo(QString::fromLatin1(name)),
                                                      QString::fromLatin1(name));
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

} // namespace zztest
