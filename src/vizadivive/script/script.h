#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"
#include "vizadivive/script/script_callbacks.h"
#include "vizadivive/script/script_items.h"

#include <QCache>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

// TfsScript: one script program. It holds the items a script can reach
// (types, constants, variables, procedures, classes, registered functions),
// the source lines and the compiled main block, and runs, calls into and
// evaluates against them. Scripts form chains through Parent: look-up by name
// falls back along the chain, so a report's script sees what a global script
// registered and a procedure's local program sees its enclosing script.
namespace vizadivive {

// A key of the script's look-up tables: item names and Evaluate's texts.
// They are short and looked up for every report row, where a plain
// multiplicative hash serves them faster than the general string hash.
struct TfsTextKey {
    QString text;
    friend bool operator==(const TfsTextKey& a, const TfsTextKey& b) { return a.text == b.text; }
};
size_t qHash(const TfsTextKey& key, size_t seed = 0) noexcept;

class TfsClassVariable;
class TfsStatement;
class TfsScript;
class TfsXMLDocument;

// The seventeen compiler messages. Process-wide; report resources replace
// them by key when a resource language is loaded.
struct TfsMessages {
    QString SLangNotFound = QStringLiteral("Language '%s' not found");
    QString SInvalidLanguage = QStringLiteral("Invalid language definition");
    QString SIdRedeclared = QStringLiteral("Identifier redeclared: ");
    QString SUnknownType = QStringLiteral("Unknown type: ");
    QString SIncompatibleTypes = QStringLiteral("Incompatible types");
    QString SIdUndeclared = QStringLiteral("Undeclared identifier: ");
    QString SClassRequired = QStringLiteral("Class type required");
    QString SIndexRequired = QStringLiteral("Index required");
    QString SStringError = QStringLiteral("Strings doesn't have properties or methods");
    QString SClassError = QStringLiteral("Class %s does not have a default property");
    QString SArrayRequired = QStringLiteral("Array type required");
    QString SVarRequired = QStringLiteral("Variable required");
    QString SNotEnoughParams = QStringLiteral("Not enough actual parameters");
    QString STooManyParams = QStringLiteral("Too many actual parameters");
    QString SLeftCantAssigned = QStringLiteral("Left side cannot be assigned to");
    QString SForError = QStringLiteral("For loop variable must be numeric variable");
    QString SEventError = QStringLiteral("Event handler must be a procedure");
};

TfsMessages& fsMessages();
// Replaces the text of one message by its key ("SLangNotFound" …); false for an unknown key.
bool fsSetMessage(const QString& key, const QString& text);
// The keys in table order.
QStringList fsMessageKeys();

// A class-binding module: its constructor registers types, classes,
// functions and constants into the script it is created for.
class TfsRTTIModule : public platform::TObject {
public:
    explicit TfsRTTIModule(TfsScript* AScript) : script_(AScript) {}
    TfsScript* Script() const { return script_; }

private:
    TfsScript* script_;
};

using TfsRTTIModuleClass = std::function<std::unique_ptr<TfsRTTIModule>(TfsScript*)>;

// The process-wide list of module classes, in registration order. Null after
// fsFreeRegisteredRTTIModules (shut-down), so late requests register nothing.
std::vector<TfsRTTIModuleClass>* fsRegisteredRTTIModules();
void fsFreeRegisteredRTTIModules();

// The compiler a script uses: chosen by language, it turns source text into
// the XML program and builds the run-time objects from that program into the
// script. Compilers record failures in the script's ErrorMsg, ErrorPos and
// ErrorUnit rather than raising them.
class TfsCompiler {
public:
    virtual ~TfsCompiler() = default;
    // False when no grammar of that name is registered.
    virtual bool SelectLanguage(const QString& name) = 0;
    // Source text to the XML program; false on a syntax error.
    virtual bool MakeILScript(const QString& text) = 0;
    // The XML program to run-time objects in the script; false on an error.
    virtual bool ParseILScript() = 0;
    virtual TfsXMLDocument& ILScript() = 0;
};

using TfsCompilerFactory = std::function<std::unique_ptr<TfsCompiler>(TfsScript*)>;
// Installed by the compiler's module at start-up. Without one no language is
// known, and compiling raises "Language '%s' not found".
void fsSetCompilerFactory(TfsCompilerFactory factory);

class TfsScript : public platform::TComponent {
public:
    KELVORA_CLASS(TfsScript)

    explicit TfsScript(platform::TComponent* AOwner = nullptr);
    ~TfsScript() override;

    // ---- the item table
    // Variable-like items take the current AddedBy.
    void Add(const QString& Name, std::unique_ptr<platform::TObject> Item);
    // An entry the script does not own: a procedure's parameters, which belong
    // to the procedure, are found by name in its local program.
    void AddReference(const QString& Name, TfsCustomVariable* Item);
    // Takes the entry of that object out without freeing it; the caller gets it
    // back when the table owned it.
    std::unique_ptr<platform::TObject> Remove(platform::TObject* Item);
    int Count() const { return int(entries_.size()); }
    platform::TObject* Items(int Index) const;
    TfsCustomVariable* FindLocal(const QString& Name) const;
    TfsCustomVariable* Find(const QString& Name) const;
    TfsClassVariable* FindClass(const QString& Name) const;

    void Clear();
    void ClearRTTI();
    void RemoveItems(TfsOwnerTag Owner);
    void ClearItems(TfsOwnerTag Owner);
    void AddRTTI();

    // ---- compiling and running
    bool Compile();
    void Execute();
    bool Run();
    bool GetILCode(platform::TStream& Stream);
    bool SetILCode(platform::TStream& Stream);
    void Terminate();
    Variant CallFunction(const QString& Name, const Variant& Params, bool sGlobal = false);
    Variant CallFunction1(const QString& Name, Variant& Params, bool sGlobal = false);
    Variant CallFunction2(TfsProcVariable* Func, const Variant& Params);
    // Compiles the expression as a function of this script (of the
    // procedure running in it, when one is) and calls it. The compiled form
    // is kept per text, bounded, and used again while nothing it can refer
    // to changed: no item of the script or its parents added or removed.
    Variant Evaluate(const QString& Expression);
    // Expression texts whose compiled form Evaluate keeps at most.
    static constexpr int EvaluateCacheSize = 256;
    Variant Variables(const QString& Name) const;
    void SetVariables(const QString& Name, const Variant& Value);
    // Long runs: every pass of a loop comes here, and every few milliseconds
    // of a run the nearest OnBusy handler up the parent chain is called (a
    // report lets its windows take input there, where a Cancel can
    // terminate the script).
    void LoopPassed();
    void SetOnBusy(std::function<void()> handler) { onBusy_ = std::move(handler); }
    void AddCodeLine(const QString& UnitName, const QString& APos);
    bool IsExecutableLine(int LineN, const QString& UnitName = QString()) const;
    void NotifyRunLine(const QString& UnitName, const QString& SourcePos);

    // ---- registration
    virtual void AddType(const QString& TypeName, TfsVarType ParentType);
    virtual TfsClassVariable* AddClass(const platform::TClassInfo& AClass, const QString& Ancestor);
    virtual void AddConst(const QString& Name, const QString& Typ, const Variant& Value);
    virtual void AddEnum(const QString& Typ, const QString& Names);
    virtual void AddEnumSet(const QString& Typ, const QString& Names);
    virtual void AddComponent(platform::TComponent* Form);
    virtual void AddForm(platform::TComponent* Form);
    virtual void AddMethod(const QString& Syntax, TfsCallMethodNewEvent CallEvent, const QString& Category = QString(),
                           const QString& Description = QString());
    virtual void AddMethod(const QString& Syntax, TfsCallMethodEvent CallEvent, const QString& Category = QString(),
                           const QString& Description = QString());
    virtual void AddObject(const QString& Name, platform::TObject* Obj);
    virtual void AddVariable(const QString& Name, const QString& Typ, const Variant& Value);

    // ---- objects that scripts create through class items (TStringList.Create)
    // The script owns them until the script frees them (FreeObject) or the
    // script itself is destroyed.
    platform::TObject* AdoptObject(std::unique_ptr<platform::TObject> object);
    // Hands an adopted object to another owner (a component given an owner).
    std::unique_ptr<platform::TObject> ReleaseObject(platform::TObject* object);
    // Frees an adopted object; false when the script does not own it.
    bool FreeObject(platform::TObject* object);

    // ---- properties
    const QStringList& Lines() const { return lines_; }
    void SetLines(const QStringList& lines) { lines_ = lines; }
    const QString& SyntaxType() const { return syntaxType_; }
    void SetSyntaxType(const QString& value) { syntaxType_ = value; }
    const TfsGetUnitEvent& OnGetILUnit() const { return onGetILUnit_; }
    void SetOnGetILUnit(TfsGetUnitEvent handler) { onGetILUnit_ = std::move(handler); }
    const TfsGetUnitEvent& OnGetUnit() const { return onGetUnit_; }
    void SetOnGetUnit(TfsGetUnitEvent handler) { onGetUnit_ = std::move(handler); }
    const TfsRunLineEvent& OnRunLine() const { return onRunLine_; }
    void SetOnRunLine(TfsRunLineEvent handler) { onRunLine_ = std::move(handler); }
    const TfsGetVariableValueEvent& OnGetVarValue() const { return onGetVarValue_; }
    void SetOnGetVarValue(TfsGetVariableValueEvent handler)
    {
        onGetVarValue_ = std::move(handler);
        Changed();
    }

    TfsOwnerTag AddedBy() const { return addedBy_; }
    void SetAddedBy(TfsOwnerTag tag) { addedBy_ = tag; }
    const QString& ErrorMsg() const { return errorMsg_; }
    void SetErrorMsg(const QString& value) { errorMsg_ = value; }
    const QString& ErrorPos() const { return errorPos_; }
    void SetErrorPos(const QString& value) { errorPos_ = value; }
    const QString& ErrorUnit() const { return errorUnit_; }
    void SetErrorUnit(const QString& value) { errorUnit_ = value; }
    bool ExtendedCharset() const { return extendedCharset_; }
    void SetExtendedCharset(bool value) { extendedCharset_ = value; }
    bool IsRunning() const { return isRunning_; }
    void SetIsRunning(bool value) { isRunning_ = value; }
    bool MainProg() const { return mainProg_; }
    void SetMainProg(bool value) { mainProg_ = value; }
    TfsScript* Parent() const { return parent_; }
    void SetParent(TfsScript* value)
    {
        parent_ = value;
        Changed();
    }
    TfsScript* ProgRunning() const { return progRunning_; }
    void SetProgRunning(TfsScript* value) { progRunning_ = value; }
    bool RTTIAdded() const { return rttiAdded_; }
    TfsStatement* Statement() const { return statement_.get(); }
    QStringList& IncludePath() { return includePath_; }
    // The folder of the template this script belongs to, set by the report
    // that runs it. The empty entry of IncludePath stands for it; with none
    // set, that entry finds nothing (never the process's current folder).
    const QString& TemplateFolder() const { return templateFolder_; }
    void SetTemplateFolder(const QString& folder) { templateFolder_ = folder; }
    bool UseClassLateBinding() const { return useClassLateBinding_; }
    void SetUseClassLateBinding(bool value) { useClassLateBinding_ = value; }
    bool EvaluteRiseError() const { return evaluteRiseError_; }

    // Control flags of the statements that run in this script.
    bool BreakCalled() const { return breakCalled_; }
    void SetBreakCalled(bool value) { breakCalled_ = value; }
    bool ContinueCalled() const { return continueCalled_; }
    void SetContinueCalled(bool value) { continueCalled_ = value; }
    bool ExitCalled() const { return exitCalled_; }
    void SetExitCalled(bool value) { exitCalled_ = value; }
    bool Terminated() const { return terminated_; }
    void SetTerminated(bool value) { terminated_ = value; }
    // Clears break, continue, exit and terminate, as a run or a call starts and ends.
    void ResetControlFlags();
    // Changes whenever the item table does, to a number never used before.
    quint64 Generation() const { return generation_; }

private:
    struct Entry {
        QString nameKey;
        platform::TObject* object;
        std::unique_ptr<platform::TObject> owned;
    };
    void Index(const QString& nameKey, platform::TObject* object);
    void Unindex(const QString& nameKey, platform::TObject* object);
    // Frees every entry the predicate selects, from the last to the first.
    void EraseEntries(const std::function<bool(const Entry&)>& select);
    void ClearStatements();
    // The item table changed: what was compiled against it may name items
    // that are gone. Each change takes a number never used before.
    void Changed();
    bool CompileWith(TfsCompiler& compiler, bool buildObjects);

    TfsOwnerTag addedBy_ = TfsNoOwner;
    bool breakCalled_ = false;
    bool continueCalled_ = false;
    bool exitCalled_ = false;
    QString errorMsg_;
    QString errorPos_;
    QString errorUnit_;
    bool extendedCharset_ = false;
    std::vector<Entry> entries_;
    // Latest registration last, so look-up finds the one added last.
    QHash<TfsTextKey, std::vector<TfsCustomVariable*>> index_;
    bool isRunning_ = false;
    QStringList lines_;
    bool mainProg_ = false;
    TfsGetUnitEvent onGetILUnit_;
    TfsGetUnitEvent onGetUnit_;
    TfsRunLineEvent onRunLine_;
    std::function<void()> onBusy_;
    unsigned loopPasses_ = 0;
    qint64 lastBusyMs_ = 0;
    TfsGetVariableValueEvent onGetVarValue_;
    TfsScript* parent_ = nullptr;
    TfsScript* progRunning_ = nullptr;
    bool rttiAdded_ = false;
    std::unique_ptr<TfsStatement> statement_;
    QString syntaxType_ = QStringLiteral("PascalScript");
    bool terminated_ = false;
    QMap<QString, QSet<int>> unitLines_;
    QStringList includePath_;
    QString templateFolder_;
    bool useClassLateBinding_ = false;
    bool evaluteRiseError_ = false;
    std::vector<std::unique_ptr<platform::TObject>> createdObjects_;
    quint64 generation_ = 0;
    struct EvaluateEntry;
    // Shared, so an evaluation that runs keeps its entry while a nested one
    // replaces or evicts it.
    QCache<TfsTextKey, std::shared_ptr<EvaluateEntry>> evaluateCache_{EvaluateCacheSize};
};

} // namespace vizadivive
