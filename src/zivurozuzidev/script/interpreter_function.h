#pragma once

#include "zivurozuzidev/script/interpreter_expression.h"

#include <memory>
#include <vector>

// Statements and script functions, executed directly from the text. A
// statement runs while its tokens are read; code that must not run (the
// other branch of an if, the rest of a loop after break, the handler of a
// try that raised nothing) is passed over token by token, balancing begin,
// try and case with end; loops and calls go back to saved positions.
namespace zivurozuzidev {

class TZsInterpreterFunction : public TZsInterpreterExpression {
public:
    explicit TZsInterpreterFunction(platform::TComponent* owner = nullptr);
    ~TZsInterpreterFunction() override;

    // The script unit being executed.
    const QString& CurUnitName() const { return curUnitName_; }
    // The object on whose behalf the running code runs; nullptr when none
    // (or when it is gone).
    platform::TObject* CurInstance() const { return platform::ObjectFromHandle(curInstance_); }
    // Active script function calls.
    int FunStackCount() const { return contextCount_; }

    // Runs the text as a function body: declarations, then begin … end;
    void Run() override;

    // Local variables of the running function first, then as the evaluator.
    bool GetValue(const QString& identifier, Variant& value, TZsInterpreterArgs& args) override;
    bool SetValue(const QString& identifier, const Variant& value, TZsInterpreterArgs& args) override;

    // Binds the script procedure functionName of unitName to the event
    // property propName of instance: an event object of the class the
    // registries give for eventTypeName (error 57 when none does). The
    // interpreter keeps the object; the returned method is what the property
    // is to hold.
    platform::TMethod CreateEventHandler(const QString& unitName, const QString& functionName, const QString& propName,
                                         platform::TObject* instance, const QString& eventTypeName);
    // A host binds the procedure to the event property: the event object
    // bound there before for the same procedure is kept (the property holds
    // its method), any other one bound there is let go first. Event objects
    // whose object is gone are let go on the way.
    platform::TMethod BindEventProperty(const QString& unitName, const QString& functionName,
                                        platform::TObject* instance, const platform::TPropInfo& prop);
    // Lets go of the event objects bound to the object's event properties,
    // which become empty.
    void ReleaseEventHandlers(const platform::TObject* instance);
    // The event objects bound to the object's event properties, in the
    // order they were bound; the interpreter keeps them.
    std::vector<TZsInterpreterEvent*> EventHandlersOf(const platform::TObject* instance) const;

protected:
    void Init() override;
    int LocalsTag() const override;
    TZsInterpreterVar* LocalAt(int index) const override;
    // Called before every statement and at every ";" of a statement list.
    virtual void StatementHook() {}

    // Statement execution; each starts at its first token and leaves the
    // token after it as the current one.
    void ExecuteStatement();
    // begin … end.
    void ExecuteCompound();
    // Statements up to end, which is consumed.
    void ExecuteStatementList();
    // A function body from its first token (var and const sections, then
    // begin … end;). callArgs holds the call's arguments and receives the
    // final values of var parameters; desc nullptr runs a body without
    // description (a script's main block).
    void ExecuteFunctionBody(const TZsInterpreterFunctionDesc* desc, TZsInterpreterArgs* callArgs);
    // Calls a script function of any unit with args, from the middle of
    // other code: reading state, unit and text come back afterwards.
    void RunSourceFunction(const std::shared_ptr<const TZsInterpreterSrcFunction>& function, TZsInterpreterArgs& args);

    // ---- declarations shared by function bodies, units and programs.
    struct TTypeSpec {
        TVarType Code = 0;
        QString Name;
        TZsDataTypeRef DataType;
    };
    // A type from the current token: a type name (a record type of the
    // registries, or a simple type) or an array type.
    TTypeSpec ReadDataType();
    // One declaration from its first name: names separated by ",", ":",
    // the type and ";".
    struct TDeclaredNames {
        std::vector<std::pair<QString, qint32>> Names;
        TTypeSpec Type;
    };
    TDeclaredNames ReadDeclaredNames();
    // After "var": name lists with their types, into the running function's
    // locals or as unit variables of the current unit.
    void ReadVarDeclarations(bool local);
    // After "const": name = expression;
    void ReadConstDeclarations(bool local);

    // ---- skipping
    void SkipStatement();
    // From begin, try or case past the matching end.
    void SkipBlock();
    void SkipExpression();
    // Passes tokens up to the keyword, which becomes the current token.
    void SkipTo(TTokenKind keyword);
    // From inside a block to the word that closes it, which becomes the
    // current token: the end of the block, the until of the repeat, or the
    // finally or except of the try. Blocks opened on the way are balanced.
    enum TSkipTarget { skipToEnd, skipToUntil, skipToHandler };
    void SkipOut(TSkipTarget target);

    bool Leaving() const { return break_ || continue_ || exit_; }

    // Marks a run of this interpreter's scripts (a run, a compile, a call
    // from the host), however nested.
    class RunScope {
    public:
        explicit RunScope(TZsInterpreterFunction& owner);
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        TZsInterpreterFunction& owner_;
        EntryScope entry_;
    };

    bool break_ = false;
    bool continue_ = false;
    bool exit_ = false;
    quint64 curInstance_ = 0;

private:
    int running_ = 0;
    struct TContext {
        TZsInterpreterVarList Locals;
    };
    // A function context for the duration of a scope.
    class ContextScope {
    public:
        explicit ContextScope(TZsInterpreterFunction& owner);
        ~ContextScope();
        ContextScope(const ContextScope&) = delete;
        ContextScope& operator=(const ContextScope&) = delete;
        TZsInterpreterVarList& Locals() const;

    private:
        TZsInterpreterFunction& owner_;
    };
    struct TBoundEvent {
        std::unique_ptr<TZsInterpreterEvent> Event;
        platform::TMethod Method;
    };

    TZsInterpreterVarList* Locals() const;
    void ExecuteAssignmentOrCall();
    // The event binding of "Object.OnEvent := Procedure": true when the
    // right side named a script procedure (or nil) and the target took it.
    bool BindEvent(const Variant& owner, const QString& propName);
    void ExecuteIf();
    void ExecuteWhile();
    void ExecuteRepeat();
    void ExecuteFor();
    void ExecuteCase();
    void ExecuteTry();
    void ExecuteExceptHandlers(std::exception_ptr caught);
    [[noreturn]] void ExecuteRaise();
    // Takes off the event objects bound to that object's property (and the
    // one whose method the property holds). They are freed once no script
    // of this interpreter runs: one of them may be calling right now.
    void RetireBoundEvents(const platform::TObject* object, const QString& propName, const platform::TMethod& handler);

    std::vector<std::unique_ptr<TContext>> contexts_;
    int contextCount_ = 0;
    std::vector<TBoundEvent> eventList_;
    std::vector<std::unique_ptr<TZsInterpreterEvent>> retiredEvents_;
};

} // namespace zivurozuzidev
