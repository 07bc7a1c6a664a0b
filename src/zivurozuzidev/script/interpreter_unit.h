#pragma once

#include "zivurozuzidev/script/interpreter_function.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Script units: the unit header, uses clauses (the host supplies the text of
// each used unit), unit variables and constants, record and class types, and
// function declarations, which are registered with where their bodies lie in
// the text rather than translated. The host calls any script function by
// name; a unit's main function is what running the unit runs.
namespace zivurozuzidev {

enum TUnitSection { usUnknown, usInterface, usImplementation, usInitialization, usFinalization };

// Supplies the text of a unit named in a uses clause; set done when found.
using TZsInterpreterGetUnitSource = std::function<void(const QString& unitName, QString& source, bool& done)>;

class TZsInterpreterUnit : public TZsInterpreterFunction {
public:
    explicit TZsInterpreterUnit(platform::TComponent* owner = nullptr);
    ~TZsInterpreterUnit() override;

    // True (the default): every reset also forgets the units, functions,
    // unit variables and script classes read before.
    bool ClearUnits() const { return clearUnits_; }
    void SetClearUnits(bool value) { clearUnits_ = value; }
    TUnitSection UnitSection() const { return unitSection_; }
    // Objects freed at every reset and with the interpreter.
    std::vector<std::unique_ptr<platform::TObject>>& EventHandlerList() { return eventHandlerList_; }

    TZsInterpreterGetUnitSource OnGetUnitSource;

    // Reads the source, which must be a unit.
    void Compile();
    // By the first token: begin or var runs the text as a main block,
    // procedure or function only declares it, unit reads the unit and runs
    // its main function, anything else is evaluated into VResult.
    void Run() override;

    // Calls a script function by name, compiling first when the source is
    // not compiled; gives its result (Empty for a procedure). With an
    // argument record, its Values afterwards hold the final values of var
    // parameters. An empty unitName searches every unit.
    Variant CallFunction(const QString& functionName, const std::vector<Variant>& params = {});
    Variant CallFunction(const QString& functionName, TZsInterpreterArgs& args);
    Variant CallFunctionEx(platform::TObject* instance, const QString& unitName, const QString& functionName,
                           TZsInterpreterArgs& args) override;
    Variant CallFunctionEx(platform::TObject* instance, const QString& unitName, const QString& functionName,
                           const std::vector<Variant>& params);
    bool FunctionExists(const QString& unitName, const QString& functionName) const;
    // Registers the function or procedure with an external clause that the
    // text declares.
    void DeclareExternalFunction(const QString& declaration);

    // After locals, registries and the host, a script function: of the
    // current unit (then of any) for a plain name, of the unit for a name
    // after a unit.
    bool GetValue(const QString& identifier, Variant& value, TZsInterpreterArgs& args) override;

protected:
    void Init() override;
    bool CallCachedFunction(const std::shared_ptr<const TZsInterpreterSrcFunction>& function, const QString& identifier,
                            Variant& value, TZsInterpreterArgs& args) override;
    // The text of a used unit, from OnGetUnitSource.
    virtual bool GetUnitSource(const QString& unitName, QString& source);

    // From "unit" to the end of the unit.
    void ReadUnit();
    // From "unit" or "program" past the name and its ";": the name becomes
    // the current unit's.
    void ReadHeading();
    // One declaration of a unit or program; false when the current token
    // starts none. Used units are collected in uses.
    bool ReadDeclaration(QStringList& uses);

    TUnitSection unitSection_ = usUnknown;

private:
    // Runs a script function found for a name with the call's arguments,
    // which it checks first; value is its result (Empty for a procedure).
    void CallSourceFunction(const std::shared_ptr<const TZsInterpreterSrcFunction>& function, const QString& identifier,
                            Variant& value, TZsInterpreterArgs& args);
    void ReadUses(QStringList& uses);
    void LoadUnit(const QString& unitName, qint32 namePos);
    void ReadTypeDeclaration();
    void ReadRecordType(const QString& name);
    void ReadClassType(const QString& name);
    // From procedure or function to the header's ";", which stays the
    // current token; the body starts after it.
    void ReadFunctionHeader(TZsInterpreterFunctionDesc& desc);
    void ReadFunctionDeclaration();
    // From "external" to the token after the entry point.
    void ReadExternal(const TZsInterpreterFunctionDesc& desc);

    bool clearUnits_ = true;
    std::vector<std::unique_ptr<platform::TObject>> eventHandlerList_;
};

} // namespace zivurozuzidev
