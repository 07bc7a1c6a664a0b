/*
 * Runs the statements of a script straight from its tokens, on top of the expression evaluator: a
 * loop repeats by moving the reading position back, and a branch not taken is read past by the
 * Skip methods. Run and RunSourceFunction bring the reading to a body and hand it to
 * ExecuteFunctionBody, which gives the call its own context of locals and its own argument record.
 * Break, continue and exit are flags: statement methods return early while one is set, until the
 * loop or function concerned clears it. Assignments can also bind script functions to events;
 * eventList_ owns the event objects, and replaced ones wait in retiredEvents_ until no run is
 * active.
 */
#include "zivurozuzidev/script/interpreter_function.h"

#include "platform/runtime/names.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/script_arrays.h"
#include "zivurozuzidev/script/script_exceptions.h"
#include "zivurozuzidev/script/script_records.h"

#include <optional>

namespace zivurozuzidev {

using platform::SameName;
using platform::TObject;

namespace {

// An empty statement is not a start; callers deal with a semicolon themselves. A new statement
// keyword has to be added here as well as in ExecuteStatement and SkipStatement.
bool IsStatementStart(TTokenKind kind)
{
    switch (kind) {
    case ztIdentifier:
    case ztBegin:
    case ztIf:
    case ztWhile:
    case ztRepeat:
    case ztFor:
    case ztBreak:
    case ztContinue:
    case ztTry:
    case ztRaise:
    case ztExit:
    case ztCase: return true;
    default: return false;
    }
}

// What may follow a statement that starts with an identifier.
bool EndsStatement(TTokenKind kind)
{
    // Two statements with nothing between them are refused through this test: in "x := 1 y := 2"
    // the value ends at y, which is not listed, and ExecuteStatement asks for a semicolon.
    switch (kind) {
    case ztSemicolon:
    case ztEndKeyword:
    case ztElse:
    case ztUntil:
    case ztFinally:
    case ztExcept: return true;
    default: return false;
    }
}

// These kinds are closed by an end of their own, which SkipOut counts as depth. A repeat is closed
// by until and is counted apart.
bool OpensBlock(TTokenKind kind)
{
    return kind == ztBegin || kind == ztTry || kind == ztCase;
}

// The range tests depend on the order of the TTokenKind values: a kind placed between ztIdentifier
// and ztString, or between ztNot and ztXor, counts as part of an expression. BindEvent uses the
// answer to tell a bare function name from a larger expression, SkipExpression to decide which
// tokens it may pass.
bool ContinuesExpression(TTokenKind kind)
{
    return (kind >= ztIdentifier && kind <= ztString) || kind == ztTrue || kind == ztFalse
        || (kind >= ztNot && kind <= ztXor) || kind == ztOpenParen || kind == ztOpenBracket || kind == ztDot;
}

const QString& ArrayAndRecordParameters()
{
    static const QString text =
        QStringLiteral("Array and Record types are not allowed as procedure/function parameter");
    return text;
}

} // namespace

// ---- contexts ------------------------------------------------------------------------

TZsInterpreterFunction::ContextScope::ContextScope(TZsInterpreterFunction& owner) : owner_(owner)
{
    // Contexts are kept for reuse and contextCount_ tells how many are in use, so one is made just
    // when nesting goes deeper than before. Each sits behind a unique_ptr, so a reference to its
    // Locals stays valid when a nested call makes the vector grow.
    if (size_t(owner.contextCount_) == owner.contexts_.size())
        owner.contexts_.push_back(std::make_unique<TContext>());
    ++owner.contextCount_;
}

// Gives back the innermost context, so scopes must end in the reverse order of their making. The
// locals are cleared, but the context object stays for a later call.
TZsInterpreterFunction::ContextScope::~ContextScope()
{
    owner_.contexts_[size_t(--owner_.contextCount_)]->Locals.Clear();
}

// Answers with the innermost context, which is this scope's own as long as no later scope is open.
// ExecuteFunctionBody therefore takes the reference once, before a statement runs.
TZsInterpreterVarList& TZsInterpreterFunction::ContextScope::Locals() const
{
    return owner_.contexts_[size_t(owner_.contextCount_ - 1)]->Locals;
}

// Null while no context is open; GetValue and SetValue then go straight to the base class, while
// declaring a local needs a context first.
TZsInterpreterVarList* TZsInterpreterFunction::Locals() const
{
    return contextCount_ > 0 ? &contexts_[size_t(contextCount_ - 1)]->Locals : nullptr;
}

TZsInterpreterFunction::RunScope::RunScope(TZsInterpreterFunction& owner) : owner_(owner)
{
    ++owner.running_;
}

// Runs can nest, hence a count and not a flag. An event may be replaced while its own script
// function is still executing, so retired events are kept until the outermost run ends.
TZsInterpreterFunction::RunScope::~RunScope()
{
    if (--owner_.running_ == 0)
        owner_.retiredEvents_.clear();
}

TZsInterpreterFunction::TZsInterpreterFunction(platform::TComponent* owner) : TZsInterpreterExpression(owner) {}

// Event objects go first: freeing one detaches it from its property.
TZsInterpreterFunction::~TZsInterpreterFunction()
{
    eventList_.clear();
    retiredEvents_.clear();
}

// Brings back the starting condition after a run that may have ended by an exception: leave flags,
// contexts, saved reading states and the current unit are all reset. The contexts are emptied but
// stay allocated.
void TZsInterpreterFunction::Init()
{
    TZsInterpreterExpression::Init();
    break_ = continue_ = exit_ = false;
    while (contextCount_ > 0)
        contexts_[size_t(--contextCount_)]->Locals.Clear();
    TrimStates(0);
    curUnitName_.clear();
    curInstance_ = 0;
}

// Runs the source as a main block, with neither descriptor nor arguments, so the block gets a
// Result that ends up in vResult_. The first token is read beforehand because the statement
// methods expect a current token.
void TZsInterpreterFunction::Run()
{
    const RunScope run(*this);
    Init();
    NextToken();
    try {
        ExecuteFunctionBody(nullptr, nullptr);
    } catch (...) {
        NoteLeavingException(Position());
        throw;
    }
}

// The number of locals is the mark under which the place of a name is remembered. Declaring a
// local changes it, say from 2 to 3, so a name found elsewhere before is looked up again and the
// new local can hide it.
int TZsInterpreterFunction::LocalsTag() const
{
    const TZsInterpreterVarList* locals = Locals();
    return locals != nullptr ? locals->Count() : -1;
}

TZsInterpreterVar* TZsInterpreterFunction::LocalAt(int index) const
{
    const TZsInterpreterVarList* locals = Locals();
    return locals != nullptr && index >= 0 && index < locals->Count() ? locals->VarAt(index) : nullptr;
}

// Locals are plain names: a member of any value is never one.
bool TZsInterpreterFunction::GetValue(const QString& identifier, Variant& value, TZsInterpreterArgs& args)
{
    // Locals come before the registries and the host, so a local hides a unit variable of the same
    // name. The place found is left in resolution_, from which the variable can later be reached
    // through LocalAt without a search by name.
    if (const TZsInterpreterVarList* locals = Locals(); locals != nullptr && args.Obj.IsEmpty()) {
        if (const int i = locals->IndexOfVar(QString(), identifier); i >= 0) {
            value = locals->VarAt(i)->Value;
            resolution_ = {TResolution::rsLocal, i, nullptr, nullptr, {}};
            return true;
        }
    }
    return TZsInterpreterExpression::GetValue(identifier, value, args);
}

bool TZsInterpreterFunction::SetValue(const QString& identifier, const Variant& value, TZsInterpreterArgs& args)
{
    if (TZsInterpreterVarList* locals = Locals(); locals != nullptr && args.Obj.IsEmpty()) {
        if (const int i = locals->IndexOfVar(QString(), identifier); i >= 0) {
            // A refused value may raise an error that has no position. The position is added to
            // the exception in flight, and "throw;" passes on that same object, so the addition is
            // kept.
            try {
                ZsAssignVar(*locals->VarAt(i), value);
            } catch (const EZsInterpreterError& e) {
                NoteErrorPosition(e, TokenStart());
                throw;
            }
            resolution_ = {TResolution::rsLocal, i, nullptr, nullptr, {}};
            return true;
        }
    }
    return TZsInterpreterExpression::SetValue(identifier, value, args);
}

// ---- statements ----------------------------------------------------------------------

void TZsInterpreterFunction::ExecuteStatement()
{
    // Nested statements come back here through the compound, the branches and the loops, so native
    // stack use grows with the nesting of the script; the check turns too much of it into a script
    // error.
    CheckStack();
    StatementHook();
    // On entry the statement's first token is current. A statement that runs through leaves the
    // token after it current; with break, continue or exit pending the reading may stand inside
    // the statement, and the construct that takes the flag has to move it on.
    switch (TTyp()) {
    case ztIdentifier:
        ExecuteAssignmentOrCall();
        if (!EndsStatement(TTyp()))
            ErrorExpected(QStringLiteral("';'"));
        break;
    // An empty statement, as in "if a then else b": the token belongs to the caller and is not
    // consumed.
    case ztSemicolon:
    case ztEndKeyword:
    case ztElse: break;
    case ztBegin: ExecuteCompound(); break;
    case ztIf: ExecuteIf(); break;
    case ztWhile: ExecuteWhile(); break;
    case ztRepeat: ExecuteRepeat(); break;
    case ztFor: ExecuteFor(); break;
    case ztCase: ExecuteCase(); break;
    case ztTry: ExecuteTry(); break;
    // No break is needed, since ExecuteRaise leaves by an exception.
    case ztRaise: ExecuteRaise();
    case ztBreak: break_ = true; break;
    case ztContinue: continue_ = true; break;
    case ztExit: exit_ = true; break;
    default: ErrorExpected(QStringLiteral("';'"));
    }
}

void TZsInterpreterFunction::ExecuteCompound()
{
    NextToken();
    ExecuteStatementList();
}

void TZsInterpreterFunction::ExecuteStatementList()
{
    // Statements run until the end that closes the list, and that end is consumed. This suits a
    // compound, the else part of a case, and finally and except parts alike, as they all finish
    // with it.
    for (;;) {
        const TTokenKind kind = TTyp();
        if (IsStatementStart(kind)) {
            ExecuteStatement();
            // The enclosing loop, handler or function goes on from here.
            if (Leaving())
                return;
        } else if (kind == ztSemicolon) {
            StatementHook();
            NextToken();
        } else if (kind == ztEndKeyword) {
            NextToken();
            return;
        } else if (kind == ztElse || kind == ztDo) {
            ErrorExpectedText(zeTextStatement);
        } else {
            ErrorExpected(QStringLiteral("'end'"));
        }
    }
}

void TZsInterpreterFunction::ExecuteIf()
{
    NextToken();
    // The value has to be exactly a Boolean; a number is an error and is not read as true or
    // false.
    const bool condition = EvaluateTyped(platform::varBoolean).AsBoolean();
    if (TTyp() != ztThen)
        ErrorExpected(QStringLiteral("'then'"));
    NextToken();
    if (condition) {
        ExecuteStatement();
        if (Leaving())
            return;
        // After a true condition the else part still has to be read past, or the caller would meet
        // the else as its next token.
        if (TTyp() == ztElse) {
            NextToken();
            SkipStatement();
        }
    } else {
        // An else found after the skipped part belongs to this if. In "if a then if b then x else
        // y" the nested SkipStatement has already taken the else for the inner if.
        SkipStatement();
        if (TTyp() == ztElse) {
            NextToken();
            ExecuteStatement();
        }
    }
}

void TZsInterpreterFunction::ExecuteWhile()
{
    // Saves the state with the while word current. After the last pass PopState brings it back and
    // SkipStatement passes over the whole loop, wherever a break or exit left the reading. If the
    // body raises, the state stays on the stack for ExecuteTry or RunSourceFunction to trim.
    PushState();
    const qint32 loop = Position();
    for (;;) {
        SetPosition(loop);
        NextToken();
        const bool condition = EvaluateTyped(platform::varBoolean).AsBoolean();
        if (TTyp() != ztDo)
            ErrorExpected(QStringLiteral("'do'"));
        NextToken();
        if (!condition)
            break;
        // A continue has done its work once the body has returned; still set, it would make the
        // lists of the next pass return after one statement.
        break_ = continue_ = false;
        ExecuteStatement();
        if (break_ || exit_)
            break;
    }
    PopState();
    SkipStatement();
    // The exit flag is left as it is, so that the enclosing statements return too, up to the
    // function body.
    break_ = continue_ = false;
}

void TZsInterpreterFunction::ExecuteRepeat()
{
    const qint32 loop = Position();
    NextToken();
    // Nothing between repeat and until is one empty statement, so the
    // statement hook sees every pass of such a loop too.
    bool emptyBody = true;
    for (;;) {
        const TTokenKind kind = TTyp();
        if (kind != ztUntil)
            emptyBody = false;
        if (IsStatementStart(kind)) {
            break_ = continue_ = false;
            ExecuteStatement();
            if (break_ || exit_) {
                // Break and exit leave the loop whatever the condition would give, so the until
                // expression is read past without being evaluated.
                SkipOut(skipToUntil);
                NextToken();
                SkipExpression();
                break;
            }
            if (continue_) {
                // A continue goes to the until and not to the start of the body: with until
                // current, the next turn of this loop evaluates the condition as after a full
                // pass.
                continue_ = false;
                SkipOut(skipToUntil);
            }
        } else if (kind == ztSemicolon) {
            StatementHook();
            NextToken();
        } else if (kind == ztUntil) {
            if (emptyBody)
                StatementHook();
            NextToken();
            if (EvaluateTyped(platform::varBoolean).AsBoolean())
                break;
            SetPosition(loop);
            NextToken();
        } else if (kind == ztElse || kind == ztDo) {
            ErrorExpectedText(zeTextStatement);
        } else {
            ErrorExpected(QStringLiteral("'until'"));
        }
    }
    break_ = continue_ = false;
}

void TZsInterpreterFunction::ExecuteFor()
{
    NextToken();
    if (TTyp() != ztIdentifier)
        ErrorExpectedText(zeTextIdentifier);
    // The name is read once but written on every pass. Its token leads to the remembered place of
    // the variable, and its start gives the position for an undeclared identifier error.
    const QString name = TokenText();
    const qint32 nameToken = CurrentToken();
    const qint32 nameStart = TokenStart();
    NextToken();
    if (TTyp() != ztColon)
        ErrorExpected(QStringLiteral("':'"));
    NextToken();
    if (TTyp() != ztEqual)
        ErrorExpected(QStringLiteral("'='"));
    NextToken();
    // Both limits are evaluated once, before the first pass, so changes the body makes to
    // variables used in them do not alter the number of passes.
    const qint32 first = EvaluateTyped(platform::varInteger).AsInteger();
    const TTokenKind direction = TTyp();
    if (direction != ztTo && direction != ztDownto)
        ErrorExpected(QStringLiteral("'to' or 'downto'"));
    NextToken();
    const qint32 last = EvaluateTyped(platform::varInteger).AsInteger();
    if (TTyp() != ztDo)
        ErrorExpected(QStringLiteral("'do'"));
    const qint32 body = Position();
    // Counting in 64 bits keeps the step past the last value from overflowing. With "for i :=
    // 2147483646 to 2147483647" the counter reaches 2147483648, the comparison fails and the loop
    // ends after two passes.
    const qint64 step = direction == ztTo ? 1 : -1;
    for (qint64 value = first; direction == ztTo ? value <= last : value >= last; value += step) {
        // The record may still hold an object or indexes from an earlier statement; cleared, it
        // makes this the write of a plain name. The variable is set from the native counter on
        // each pass, so assigning to it in the body does not change the count.
        CurrArgs().Clear();
        if (!WriteName(nameToken, name, Variant(qint32(value)), CurrArgs()))
            ZsRaiseError(zeUndeclaredIdentifier, nameStart, name);
        break_ = continue_ = false;
        SetPosition(body);
        NextToken();
        ExecuteStatement();
        if (break_ || exit_)
            break;
    }
    // The body may have run through, stopped midway or not run at all, so the reading goes back to
    // its start and skips it as one statement.
    SetPosition(body);
    NextToken();
    SkipStatement();
    break_ = continue_ = false;
}

void TZsInterpreterFunction::ExecuteCase()
{
    NextToken();
    const qint32 selector = EvaluateTyped(platform::varInteger).AsInteger();
    if (TTyp() != ztOf)
        ErrorExpected(QStringLiteral("'of'"));
    NextToken();
    while (TTyp() == ztIdentifier || TTyp() == ztInteger) {
        bool matched = false;
        for (;;) {
            const qint32 low = EvaluateTyped(platform::varInteger).AsInteger();
            qint32 high = low;
            if (TTyp() == ztRange) {
                NextToken();
                high = EvaluateTyped(platform::varInteger).AsInteger();
            }
            // The labels of a list are all evaluated even after a match, since their tokens have
            // to be passed anyway. For selector 5 and "1, 4..6:" the first gives 1..1 and no
            // match, the second 4..6 and a match; a range such as 6..4 matches nothing.
            matched = matched || (selector >= low && selector <= high);
            if (TTyp() != ztComma)
                break;
            NextToken();
        }
        if (TTyp() != ztColon)
            ErrorExpected(QStringLiteral("':'"));
        NextToken();
        if (matched) {
            ExecuteStatement();
            if (Leaving())
                return;
            // The remaining branches and the else part are not evaluated: SkipOut moves to the end
            // of this case, balancing blocks opened on the way, and that end is then consumed.
            SkipOut(skipToEnd);
            NextToken();
            return;
        }
        SkipStatement();
        if (TTyp() == ztSemicolon)
            NextToken();
    }
    if (TTyp() == ztElse) {
        // The else part is a statement list up to the case's end.
        NextToken();
        ExecuteStatementList();
        return;
    }
    if (TTyp() != ztEndKeyword)
        ErrorExpected(QStringLiteral("'end'"));
    NextToken();
}

void TZsInterpreterFunction::ExecuteTry()
{
    // Loops in the body push reading states that an exception leaves behind; this is the count
    // they are trimmed back to.
    const int states = StateCount();
    std::exception_ptr caught;
    NextToken();
    try {
        for (;;) {
            const TTokenKind kind = TTyp();
            if (IsStatementStart(kind)) {
                ExecuteStatement();
                if (Leaving())
                    break;
            } else if (kind == ztSemicolon) {
                StatementHook();
                NextToken();
            } else if (kind == ztFinally || kind == ztExcept) {
                break;
            } else {
                ErrorExpected(QStringLiteral("'finally'"));
            }
        }
    } catch (...) {
        // The exception is kept for later because its handler is script text too, which first has
        // to be found by reading on.
        caught = ZsCurrentException();
        TrimStates(states);
    }
    if (caught || Leaving())
        SkipOut(skipToHandler);
    // The flags are set aside while the handler part runs, because a statement list returns after
    // its first statement when one is set. Joined again below, they let a break inside try leave
    // its loop after the finally part has run.
    const bool wasBreak = break_;
    const bool wasContinue = continue_;
    const bool wasExit = exit_;
    break_ = continue_ = exit_ = false;
    if (TTyp() == ztFinally) {
        NextToken();
        ExecuteStatementList();
        // The exception goes on once the finally part has run. One raised by the finally part
        // itself never gets here and so takes its place.
        if (caught)
            std::rethrow_exception(caught);
    } else if (!caught) {
        // Without an exception the handlers are read past, also when the body was left by break,
        // continue or exit.
        NextToken();
        SkipOut(skipToEnd);
        NextToken();
    } else {
        ExecuteExceptHandlers(caught);
    }
    break_ = break_ || wasBreak;
    continue_ = continue_ || wasContinue;
    exit_ = exit_ || wasExit;
}

void TZsInterpreterFunction::ExecuteExceptHandlers(std::exception_ptr caught)
{
    const auto exception = std::make_unique<TZsExceptionObject>(caught);
    const TZsHandlingException handling(exception.get());
    const int states = StateCount();
    NextToken();
    bool handled = false;
    try {
        // The first token tells the two forms apart: plain statements, which take whatever was
        // raised, or on clauses, which are tried in the order of the text.
        if (TTyp() != ztOn) {
            ExecuteStatementList();
            handled = true;
        } else {
            for (;;) {
                if (TTyp() == ztOn) {
                    NextToken();
                    if (TTyp() != ztIdentifier)
                        ErrorExpectedText(zeTextIdentifier);
                    QString varName;
                    QString className = TokenText();
                    qint32 classStart = TokenStart();
                    NextToken();
                    // The colon shows that the identifier before it was a variable: in "on E: EFoo
                    // do" E moves to varName and EFoo is read as the class.
                    if (TTyp() == ztColon) {
                        varName = className;
                        NextToken();
                        if (TTyp() != ztIdentifier)
                            ErrorExpectedText(zeTextIdentifier);
                        className = TokenText();
                        classStart = TokenStart();
                        NextToken();
                    }
                    Variant classValue;
                    {
                        // A fresh record keeps objects and indexes of the record in use out of the
                        // class lookup, and leaves that record untouched.
                        const ArgsScope lookup(*this);
                        if (!GetValue(className, classValue, lookup.Args()))
                            ZsRaiseError(zeUndeclaredIdentifier, classStart, className);
                    }
                    const platform::TClassInfo* classInfo = ZsVariantToClass(classValue);
                    if (classInfo == nullptr)
                        ZsRaiseError(zeClassTypeRequired, classStart);
                    if (TTyp() != ztDo)
                        ErrorExpected(QStringLiteral("'do'"));
                    NextToken();
                    // The first clause whose class the exception inherits from is taken, so a base
                    // class placed before a derived one receives both. A clause that does not fit
                    // is read past and the next one is tried.
                    if (!exception->ClassInfo().InheritsFrom(*classInfo)) {
                        SkipStatement();
                        if (TTyp() == ztSemicolon)
                            NextToken();
                        continue;
                    }
                    handled = true;
                    if (varName.isEmpty()) {
                        ExecuteStatement();
                    } else {
                        // The variable lives in the running function, or in a
                        // scope of its own in a main block.
                        std::optional<ContextScope> own;
                        if (Locals() == nullptr)
                            own.emplace(*this);
                        TZsInterpreterVarList& locals = *Locals();
                        locals.AddVar(QString(), varName, className, ZsObjectVarType(),
                                      ZsObjectToVariant(exception.get()), nullptr);
                        try {
                            ExecuteStatement();
                        } catch (...) {
                            // The variable is removed on both ways out, because the exception
                            // object it refers to is destroyed when this method ends.
                            locals.DeleteVar(QString(), varName);
                            throw;
                        }
                        locals.DeleteVar(QString(), varName);
                    }
                    // The other clauses are read past up to the end. With a flag pending this is
                    // left out, as the enclosing construct moves the reading itself.
                    if (!Leaving()) {
                        SkipOut(skipToEnd);
                        NextToken();
                    }
                    break;
                }
                if (TTyp() == ztElse) {
                    NextToken();
                    handled = true;
                    ExecuteStatementList();
                    break;
                }
                if (TTyp() == ztEndKeyword) {
                    NextToken();
                    break;
                }
                ErrorExpected(QStringLiteral("'end'"));
            }
        }
    } catch (const EZsInterpreterError& e) {
        // A raise with nothing after it arrives as this error code and is turned back into the
        // exception being handled, after dropping the states the handler left. Other errors pass
        // on unchanged.
        if (e.ErrCode() != zeReRaiseOutsideHandler)
            throw;
        TrimStates(states);
        std::rethrow_exception(caught);
    }
    // No clause fitted, so the exception continues to the next try outside.
    if (!handled)
        std::rethrow_exception(caught);
    ClearLastError();
}

void TZsInterpreterFunction::ExecuteRaise()
{
    NextToken();
    // One of these tokens after raise means that no object is given. ExecuteExceptHandlers
    // recognizes the error raised for it and rethrows the exception being handled; outside a
    // handler it stays an error.
    switch (TTyp()) {
    case ztEnd:
    case ztSemicolon:
    case ztBegin:
    case ztEndKeyword:
    case ztElse:
    case ztFinally:
    case ztExcept: ZsRaiseError(zeReRaiseOutsideHandler, TokenStart());
    default: break;
    }
    const qint32 start = TokenStart();
    if (TTyp() == ztIdentifier) {
        QString name = TokenText();
        Variant value;
        Designator(name, CurrentToken(), start, false, value);
        NextToken();
        if (ZsIsObject(value)) {
            if (auto* exception = dynamic_cast<TZsExceptionObject*>(ZsVariantToObject(value))) {
                // An object the script made goes with its raise: the raised
                // exception carries its class and message, and a handler sees
                // an object of its own, so nothing is left to free it and a
                // raise in a loop would keep one alive per pass.
                const std::unique_ptr<platform::TObject> raised = ZsReleaseScriptObject(exception);
                exception->Raise();
            }
        }
    }
    // Reached when the value after raise is no object, or an object that is not an exception.
    ZsRaiseError(zeClassTypeRequired, start);
}

void TZsInterpreterFunction::ExecuteAssignmentOrCall()
{
    const qint32 start = TokenStart();
    const qint32 nameToken = CurrentToken();
    QString name = TokenText();
    // The reference stays with this record while ArgsScope makes a fresh one current for the right
    // side. The object and indexes of the target must outlast that evaluation, because the write
    // comes after it.
    TZsInterpreterArgs& target = CurrArgs();
    target.Clear();
    target.Assignment = false;
    NextToken();
    bool plain = true;
    // A colon right after the identifier means a plain variable. Anything else is pushed back for
    // Designator, which returns true for a completed call and false before the colon of an
    // assignment such as "a.b[2] := x".
    if (TTyp() != ztColon) {
        PushBack();
        Variant discarded;
        const bool call = Designator(name, nameToken, start, true, discarded);
        NextToken();
        if (call)
            return;
        plain = false;
    }
    NextToken();
    if (TTyp() != ztEqual)
        ErrorExpected(QStringLiteral("'='"));
    if (plain) {
        NextToken();
        Variant value;
        {
            const ArgsScope right(*this);
            right.Args().Assignment = true;
            value = EvaluateExpression();
        }
        if (!WriteName(nameToken, name, value, target))
            ZsRaiseError(zeUndeclaredIdentifier, start, name);
        return;
    }
    const Variant owner = target.Obj;
    const TVarType ownerTyp = target.ObjTyp;
    // Tried before the value is evaluated, since a function name assigned to an event means the
    // function and not the result of calling it. On false the "=" is current again and normal
    // evaluation follows.
    if (ZsIsObject(owner) && BindEvent(owner, name))
        return;
    NextToken();
    Variant value;
    {
        const ArgsScope right(*this);
        right.Args().Assignment = true;
        value = EvaluateExpression();
    }
    bool written = false;
    // An indexed write reads the whole value, changes one element and writes strings and arrays
    // back, since the change was made in current: for s[i] := c the string is read, one character
    // replaced and the string assigned again. A name that gives no value without its indexes is
    // written together with them.
    if (target.Indexed) {
        Variant current;
        bool found = false;
        {
            const ArgsScope read(*this);
            read.Args().Obj = owner;
            read.Args().ObjTyp = ownerTyp;
            found = GetValue(name, current, read.Args());
        }
        if (found) {
            if (!SetElement(current, value, target))
                ZsRaiseError(zeArrayTypeRequired, start);
            written = true;
            if (current.IsString() || current.IsArray()) {
                const ArgsScope write(*this);
                write.Args().Obj = owner;
                write.Args().ObjTyp = ownerTyp;
                written = SetValue(name, current, write.Args());
            }
        } else {
            written = SetValue(name, value, target);
        }
    } else {
        written = SetValue(name, value, target);
    }
    if (!written)
        ZsRaiseError(zeUndeclaredIdentifier, start, name);
}

// Binds "object.property := Name" when the property is an event, with the "=" current on entry.
// The right side is read ahead under a saved state. Once a binding is certain the state is dropped
// and the token after the name stays current; otherwise PopState undoes the reading and the caller
// evaluates the right side.
bool TZsInterpreterFunction::BindEvent(const Variant& owner, const QString& propName)
{
    TObject* object = ZsVariantToObject(owner);
    if (object == nullptr)
        return false;
    PushState();
    NextToken();
    QString functionName;
    bool candidate = false;
    if (TTyp() == ztIdentifier) {
        functionName = TokenText();
        NextToken();
        // A bare name qualifies if it is nil or a function found for the current unit. In "OnX :=
        // Pick(1)" the parenthesis continues the expression, so the right side is evaluated as a
        // value.
        candidate = !ContinuesExpression(TTyp())
            && (SameName(functionName, QStringLiteral("nil"))
                || Adapter().FindFunDesc(curUnitName_, functionName, QString()) != nullptr);
    }
    if (!candidate) {
        PopState();
        return false;
    }
    const bool unbind = SameName(functionName, QStringLiteral("nil"));
    const platform::TPropInfo* prop = object->ClassInfo().FindProperty(propName);
    if (prop != nullptr && prop->Kind() == platform::TTypeKind::tkMethod) {
        DropState();
        const platform::TMethod current = prop->GetMethod(*object);
        // The old handler is retired before the new one is made; afterwards the search would also
        // hit the new entry, which has the same property and unit.
        RetireBoundEvents(object, prop->Name(), current);
        if (unbind) {
            prop->SetMethod(*object, platform::TMethod());
            return true;
        }
        prop->SetMethod(*object,
                        CreateEventHandler(curUnitName_, functionName, prop->Name(), object, prop->PropType().Name()));
        return true;
    }
    // An event that a registry knows but that is no method property is set through SetValue, which
    // receives the name of the function as text.
    if (Adapter().IsEvent(object, propName) || SharedAdapter().IsEvent(object, propName)) {
        DropState();
        const ArgsScope write(*this);
        write.Args().Obj = owner;
        write.Args().ObjTyp = owner.VarType();
        if (!SetValue(propName, Variant(unbind ? QString() : functionName), write.Args()))
            ZsRaiseError(zeUndeclaredIdentifier, TokenStart(), propName);
        return true;
    }
    PopState();
    return false;
}

// Retires what this unit bound to the property, and the entry whose method the property holds now.
// Going down from the last index keeps the remaining indexes right while entries are erased; bound
// refers into the vector and must not be read after the erase.
void TZsInterpreterFunction::RetireBoundEvents(const TObject* object, const QString& propName,
                                               const platform::TMethod& handler)
{
    const quint64 handle = platform::HandleOf(object);
    for (size_t i = eventList_.size(); i-- > 0;) {
        const TBoundEvent& bound = eventList_[i];
        const bool sameProperty = platform::HandleOf(bound.Event->Instance()) == handle
            && SameName(bound.Event->PropName(), propName) && SameName(bound.Event->UnitName(), curUnitName_);
        if (sameProperty || (handler.Assigned() && bound.Method == handler)) {
            retiredEvents_.push_back(std::move(eventList_[i].Event));
            eventList_.erase(eventList_.begin() + qsizetype(i));
        }
    }
    if (running_ == 0)
        retiredEvents_.clear();
}

// The interpreter's own registry is asked first, then the shared one if it is another object. The
// registry that makes the event also fills in method; the two are stored together, so a later
// search can recognize the binding by the method a property holds.
platform::TMethod TZsInterpreterFunction::CreateEventHandler(const QString& unitName, const QString& functionName,
                                                             const QString& propName, TObject* instance,
                                                             const QString& eventTypeName)
{
    platform::TMethod method;
    std::unique_ptr<TZsInterpreterEvent> event =
        Adapter().NewEvent(unitName, functionName, eventTypeName, instance, this, propName, method);
    if (!event && &SharedAdapter() != &Adapter())
        event = SharedAdapter().NewEvent(unitName, functionName, eventTypeName, instance, this, propName, method);
    if (!event)
        ZsRaiseError(zeEventNotRegistered, TokenStart(), eventTypeName);
    eventList_.push_back({std::move(event), method});
    return method;
}

// Binds a property to a function, but keeps an event that already joins the two, so binding the
// same function twice makes no second event. Other entries for the property are retired, whatever
// unit they came from.
platform::TMethod TZsInterpreterFunction::BindEventProperty(const QString& unitName, const QString& functionName,
                                                            TObject* instance, const platform::TPropInfo& prop)
{
    const quint64 handle = platform::HandleOf(instance);
    const platform::TMethod current = prop.GetMethod(*instance);
    std::optional<platform::TMethod> kept;
    for (size_t i = eventList_.size(); i-- > 0;) {
        const TBoundEvent& bound = eventList_[i];
        const TObject* boundTo = bound.Event->Instance();
        const bool sameProperty =
            boundTo != nullptr && platform::HandleOf(boundTo) == handle && SameName(bound.Event->PropName(), prop.Name());
        // The first match is kept. A further one with the same unit and function falls through to
        // the test below and is retired.
        if (sameProperty && !kept && SameName(bound.Event->UnitName(), unitName)
            && SameName(bound.Event->FunctionName(), functionName)) {
            kept = bound.Method;
            continue;
        }
        // Entries whose instance is null are retired too, whatever property they were made for.
        if (boundTo == nullptr || sameProperty || (current.Assigned() && bound.Method == current)) {
            retiredEvents_.push_back(std::move(eventList_[i].Event));
            eventList_.erase(eventList_.begin() + qsizetype(i));
        }
    }
    if (running_ == 0)
        retiredEvents_.clear();
    const platform::TMethod method =
        kept ? *kept : CreateEventHandler(unitName, functionName, prop.Name(), instance, prop.PropType().Name());
    // The property is written when it holds something else, which covers a new event as well as a
    // kept one whose property was changed in the meantime.
    if (!(current == method))
        prop.SetMethod(*instance, method);
    return method;
}

// Retires the events bound to this instance, whatever their unit, without writing its properties
// here. While a run is active the event objects live on in retiredEvents_, so a handler that leads
// to its own release can finish.
void TZsInterpreterFunction::ReleaseEventHandlers(const TObject* instance)
{
    const quint64 handle = platform::HandleOf(instance);
    for (size_t i = eventList_.size(); i-- > 0;) {
        if (platform::HandleOf(eventList_[i].Event->Instance()) != handle)
            continue;
        retiredEvents_.push_back(std::move(eventList_[i].Event));
        eventList_.erase(eventList_.begin() + qsizetype(i));
    }
    if (running_ == 0)
        retiredEvents_.clear();
}

// The pointers are borrowed from eventList_. Rebinding or releasing an event can end its life, so
// they are for immediate use.
std::vector<TZsInterpreterEvent*> TZsInterpreterFunction::EventHandlersOf(const TObject* instance) const
{
    const quint64 handle = platform::HandleOf(instance);
    std::vector<TZsInterpreterEvent*> events;
    for (const TBoundEvent& bound : eventList_)
        if (platform::HandleOf(bound.Event->Instance()) == handle)
            events.push_back(bound.Event.get());
    return events;
}

// ---- function bodies ----------------------------------------------------------------

void TZsInterpreterFunction::ExecuteFunctionBody(const TZsInterpreterFunctionDesc* desc, TZsInterpreterArgs* callArgs)
{
    CheckStack();
    if (callArgs != nullptr) {
        for (int i = 0; i < callArgs->Count; ++i) {
            const Variant& v = callArgs->Values[size_t(i)];
            if (ZsIsArray(v) || ZsIsRecord(v))
                ZsNotImplemented(ArrayAndRecordParameters());
        }
    }
    const ContextScope context(*this);
    TZsInterpreterVarList& locals = context.Locals();
    // Parameters are added before anything else and take the places 0 to params - 1, on which the
    // copying back below depends. An argument the call did not give becomes an empty Variant.
    const int params = desc != nullptr ? qMin(desc->FParamCount, TZsInterpreterFunctionDesc::kMaxParams) : 0;
    for (int i = 0; i < params; ++i) {
        const Variant value = callArgs != nullptr && i < callArgs->Count ? callArgs->Values[size_t(i)] : Variant();
        locals.AddVar(QString(), desc->GetParamName(i), desc->GetParamTypeNames(i), desc->GetParamType(i), value,
                      nullptr);
    }
    // A main block has no descriptor and still gets a Result. A function with 2 parameters has it
    // at place 2; a procedure, with type code 0, has none and leaves vResult_ as it was.
    const bool hasResult = desc == nullptr || desc->FResTyp != 0;
    TZsInterpreterVar* result = nullptr;
    if (hasResult) {
        static const QString resultName = QStringLiteral("Result");
        Variant initial = Variant::Null();
        if (desc != nullptr && desc->FResDataType)
            desc->FResDataType->Init(initial);
        result =
            locals.AddVar(QString(), resultName, desc != nullptr ? desc->FResTypName : QString(),
                          desc != nullptr ? desc->FResTyp : 0, initial, desc != nullptr ? desc->FResDataType : nullptr);
    }
    {
        // Statements clear and refill the current record. With a record of its own the body does
        // not wipe the caller's arguments, which are needed again to hand back var parameters.
        const ArgsScope body(*this);
        exit_ = false;
        for (;;) {
            if (TTyp() == ztVar) {
                NextToken();
                ReadVarDeclarations(true);
            } else if (TTyp() == ztConst) {
                NextToken();
                ReadConstDeclarations(true);
            } else if (TTyp() == ztBegin) {
                break;
            } else {
                ErrorExpected(QStringLiteral("'begin'"));
            }
        }
        ExecuteCompound();
        // After an exit the reading stands inside the body, so the semicolon behind the end cannot
        // be asked for.
        if (!exit_ && TTyp() != ztSemicolon)
            ErrorExpected(QStringLiteral("';'"));
    }
    // Parameters and Result keep the places they were made in: later locals
    // come and go after them.
    for (int i = 0; i < params && callArgs != nullptr && i < callArgs->Count; ++i) {
        // The locals hold copies, so a var parameter is written back after the body: called with
        // 5, a body that adds 1 leaves 6 in the argument record. An exception skips this step and
        // the record keeps 5.
        if ((desc->GetParamType(i) & ztfVarParam) != 0)
            callArgs->Values[size_t(i)] = locals.VarAt(i)->Value;
    }
    if (result != nullptr)
        vResult_ = result->Value;
    // Exit ends this body alone; still set, the flag would make the caller's statements return as
    // well.
    exit_ = false;
}

// Runs a declared function from its stored start and returns to where the caller was reading,
// after an exception as well. The result is left in vResult_ and changed var parameters in args.
void TZsInterpreterFunction::RunSourceFunction(const std::shared_ptr<const TZsInterpreterSrcFunction>& function,
                                               TZsInterpreterArgs& args)
{
    CheckStack();
    const TZsInterpreterFunctionDesc& desc = function->FFunctionDesc;
    const int states = StateCount();
    // Each call holds a reading state: a routine calling itself without end
    // fills them, which is the script's own mistake and is named so.
    if (states + 1 >= kStackSize) {
        // The test comes before PushState so that the error can name the routine. With room for 10
        // states, a call made while 9 are held is refused.
        const QString routine = desc.FClassIdentifier.isEmpty()
                                    ? desc.FIdentifier
                                    : desc.FClassIdentifier + QLatin1Char('.') + desc.FIdentifier;
        ZsRaiseError(zeStackOverflow, TokenStart(), routine);
    }
    PushState();
    // Most calls stay in the unit that makes them; only a call into another
    // unit switches texts and comes back.
    const bool otherUnit = !platform::SameName(desc.FUnitName, curUnitName_);
    QString unit;
    std::shared_ptr<void> text;
    if (otherUnit) {
        unit = curUnitName_;
        text = SaveText();
    }
    // The order matters: the caller's text has to be current before PopState, because the saved
    // position has a meaning in that text alone. Trimming to states + 1 leaves the state pushed
    // above on top.
    const auto restore = [&] {
        if (otherUnit) {
            curUnitName_ = unit;
            RestoreText(text);
        }
        // Loops the function left by an exception leave their states behind.
        TrimStates(states + 1);
        PopState();
    };
    try {
        // The call may stand in an expression evaluated with assignments off. The body starts with
        // them on, and the caller's setting comes back with the saved state.
        allowAssignment_ = true;
        if (otherUnit) {
            curUnitName_ = desc.FUnitName;
            SwitchSource(Adapter().GetSrcUnitSource(desc.FUnitName));
        }
        SetPosition(desc.FPosBeg);
        NextToken();
        ExecuteFunctionBody(&desc, &args);
    } catch (...) {
        // Noted before restore, while unit and position are still those of the function that
        // failed.
        NoteLeavingException(Position());
        restore();
        throw;
    }
    restore();
}

// ---- declarations ---------------------------------------------------------------------

TZsInterpreterFunction::TTypeSpec TZsInterpreterFunction::ReadDataType()
{
    CheckStack();
    TTypeSpec spec;
    if (TTyp() == ztArray) {
        NextToken();
        std::vector<qint32> lows;
        std::vector<qint32> highs;
        if (TTyp() == ztOpenBracket) {
            // Steps past the token before the bound, which is "[", ".." or a comma, and leaves the
            // integer literal current. Named constants are not accepted as bounds.
            const auto bound = [this] {
                bool negative = false;
                NextToken();
                if (TTyp() == ztMinus) {
                    negative = true;
                    NextToken();
                }
                if (TTyp() != ztInteger)
                    ErrorExpectedText(zeTextIntegerConstant);
                // The sign is applied in 64 bits before the range test, so -2147483648 is accepted
                // while 2147483648 is refused.
                const qint64 v = TokenValue().AsInt64();
                const qint64 signedValue = negative ? -v : v;
                if (signedValue < std::numeric_limits<qint32>::min()
                    || signedValue > std::numeric_limits<qint32>::max())
                    ZsRaiseError(zeInvalidArrayRange, TokenStart());
                return qint32(signedValue);
            };
            for (;;) {
                const qint32 low = bound();
                NextToken();
                if (TTyp() != ztRange)
                    ErrorExpected(QStringLiteral("'..'"));
                const qint32 high = bound();
                if (qsizetype(lows.size()) >= platform::MaxZsScriptArrayDimensions)
                    ZsRaiseError(zeInvalidArrayDimension, TokenStart());
                if (high < low)
                    ZsRaiseError(zeInvalidArrayRange, TokenStart());
                lows.push_back(low);
                highs.push_back(high);
                NextToken();
                if (TTyp() != ztComma)
                    break;
            }
            if (TTyp() != ztCloseBracket)
                ErrorExpected(QStringLiteral("']'"));
            NextToken();
            if (TTyp() != ztOf)
                ErrorExpected(QStringLiteral("'of'"));
        } else if (TTyp() == ztOf) {
            // Without bounds the array starts empty: the range 0 to -1 has -1 - 0 + 1 = 0
            // elements.
            lows.push_back(0);
            highs.push_back(-1);
        } else {
            ErrorExpected(QStringLiteral("'[' or 'of'"));
        }
        NextToken();
        // The nested call leaves the token after the element type current, so nothing more is read
        // for the array itself. Passing on the element's data type carries the bounds of an inner
        // array or the fields of a record.
        const TTypeSpec element = ReadDataType();
        spec.Code = ZsArrayVarType();
        spec.Name = QStringLiteral("array");
        spec.DataType =
            std::make_shared<TZsInterpreterArrayDataType>(std::move(lows), std::move(highs),
                                                          ZsTypeNameToVarType(element.Name), element.DataType);
        return spec;
    }
    if (TTyp() != ztIdentifier)
        ErrorExpectedText(zeTextIdentifier);
    spec.Name = TokenText();
    // Records are looked up before other type names, the interpreter's own registry first, so a
    // record hides another type of the same name.
    TZsRecordRef record = Adapter().FindRecord(spec.Name);
    if (!record && &SharedAdapter() != &Adapter())
        record = SharedAdapter().FindRecord(spec.Name);
    if (record) {
        spec.DataType = std::make_shared<TZsInterpreterRecordDataType>(std::move(record));
    } else {
        spec.Code = ZsTypeNameToVarType(spec.Name);
        spec.DataType = std::make_shared<TZsInterpreterSimpleDataType>(spec.Code);
    }
    NextToken();
    return spec;
}

TZsInterpreterFunction::TDeclaredNames TZsInterpreterFunction::ReadDeclaredNames()
{
    TDeclaredNames declared;
    for (;;) {
        // Entered with the first name current. Each name is kept with its start because the type
        // follows the names; one that proves to be declared already is then reported at its own
        // place.
        declared.Names.emplace_back(TokenText(), TokenStart());
        NextToken();
        if (TTyp() != ztComma)
            break;
        NextToken();
        if (TTyp() != ztIdentifier)
            ErrorExpectedText(zeTextIdentifier);
    }
    if (TTyp() != ztColon)
        ErrorExpected(QStringLiteral("':'"));
    NextToken();
    declared.Type = ReadDataType();
    if (TTyp() != ztSemicolon)
        ErrorExpected(QStringLiteral("';'"));
    NextToken();
    return declared;
}

void TZsInterpreterFunction::ReadVarDeclarations(bool local)
{
    while (TTyp() == ztIdentifier) {
        const TDeclaredNames declared = ReadDeclaredNames();
        const TTypeSpec& type = declared.Type;
        for (const auto& [name, start] : declared.Names) {
            // The initial value is made once for each name, so variables declared together do not
            // start from a single shared one.
            Variant value;
            if (type.DataType)
                type.DataType->Init(value);
            if (local) {
                // Parameters and Result are in the same list, so a local with one of their names
                // is refused, as is the second a in "a, a: Integer".
                if (Locals()->FindVar(QString(), name) != nullptr)
                    ZsRaiseError(zeIdentifierRedeclared, start, name);
                Locals()->AddVar(QString(), name, type.Name, type.Code, value, type.DataType);
            } else {
                if (Adapter().SrcVarList().FindVar(curUnitName_, name) != nullptr)
                    ZsRaiseError(zeIdentifierRedeclared, start, name);
                Adapter().AddSrcVar(curUnitName_, name, type.Name, type.Code, value, type.DataType);
            }
        }
    }
}

void TZsInterpreterFunction::ReadConstDeclarations(bool local)
{
    while (TTyp() == ztIdentifier) {
        const QString name = TokenText();
        const qint32 start = TokenStart();
        NextToken();
        if (TTyp() != ztEqual)
            ErrorExpected(QStringLiteral("="));
        NextToken();
        // The value is computed when the declaration is read, so it can use constants declared
        // above it.
        const Variant value = EvaluateExpression();
        if (TTyp() != ztSemicolon)
            ErrorExpected(QStringLiteral("';'"));
        NextToken();
        if (local) {
            if (Locals()->FindVar(QString(), name) != nullptr)
                ZsRaiseError(zeIdentifierRedeclared, start, name);
            Locals()->AddVar(QString(), name, QString(), 0, value, nullptr);
        } else {
            if (Adapter().SrcVarList().FindVar(curUnitName_, name) != nullptr)
                ZsRaiseError(zeIdentifierRedeclared, start, name);
            Adapter().AddSrcVar(curUnitName_, name, QString(), 0, value, nullptr);
        }
    }
}

// ---- skipping ------------------------------------------------------------------------

void TZsInterpreterFunction::SkipStatement()
{
    // Passes over one statement without running it and leaves the token after it current, which is
    // how callers find an else. It has to know the same statement forms as ExecuteStatement.
    CheckStack();
    switch (TTyp()) {
    case ztEnd:
    case ztProcedure:
    case ztFunction: ErrorExpected(QStringLiteral("'end'"));
    case ztSemicolon:
    case ztBreak:
    case ztContinue:
    case ztExit: NextToken(); break;
    case ztBegin:
    case ztTry:
    case ztCase: SkipBlock(); break;
    case ztIf:
        SkipTo(ztThen);
        NextToken();
        SkipStatement();
        if (TTyp() == ztElse) {
            NextToken();
            SkipStatement();
        }
        break;
    case ztWhile:
    case ztFor:
        SkipTo(ztDo);
        NextToken();
        SkipStatement();
        break;
    case ztRepeat:
        NextToken();
        SkipOut(skipToUntil);
        NextToken();
        SkipExpression();
        break;
    case ztRaise:
        NextToken();
        SkipExpression();
        break;
    case ztIdentifier: SkipExpression(); break;
    // Before an else, an until or an end the statement is empty, so nothing is consumed.
    default: break;
    }
}

// Entered with begin, try or case current. Stepping past that word first keeps SkipOut from
// counting the block as a nested one.
void TZsInterpreterFunction::SkipBlock()
{
    NextToken();
    SkipOut(skipToEnd);
    NextToken();
}

void TZsInterpreterFunction::SkipOut(TSkipTarget target)
{
    // Blocks opened on the way are balanced; a repeat opened on the way
    // takes its own until.
    int depth = 0;
    int repeats = 0;
    for (;;) {
        const TTokenKind kind = TTyp();
        if (kind == ztEnd)
            ErrorExpected(target == skipToUntil ? QStringLiteral("'until'") : QStringLiteral("'end'"));
        if (OpensBlock(kind)) {
            ++depth;
        } else if (kind == ztEndKeyword) {
            // At depth 0 an end belongs to the block the search began in. In "begin a; end; b;
            // end" the begin raises depth to 1, the first end brings it back to 0 and the second
            // is the target, which stays current.
            if (depth == 0 && target == skipToEnd)
                return;
            if (depth == 0 && target == skipToUntil)
                ErrorExpected(QStringLiteral("'until'"));
            // A search for a handler may start inside a block of the try body, whose end takes
            // depth from 0 to -1; this is why the handler test below accepts depths under zero.
            --depth;
        } else if (kind == ztRepeat) {
            ++repeats;
        } else if (kind == ztUntil) {
            if (repeats == 0 && depth == 0 && target == skipToUntil)
                return;
            --repeats;
        } else if ((kind == ztFinally || kind == ztExcept) && target == skipToHandler && depth <= 0) {
            return;
        }
        NextToken();
    }
}

void TZsInterpreterFunction::SkipExpression()
{
    // Serves for whole assignments and calls too. It checks that a token can occur in an
    // expression, not that the tokens make sense together, and leaves the ending token for the
    // caller.
    for (;;) {
        const TTokenKind kind = TTyp();
        switch (kind) {
        case ztSemicolon:
        case ztEndKeyword:
        case ztElse:
        case ztDo:
        case ztUntil:
        case ztFinally:
        case ztExcept:
        case ztOf: return;
        case ztEnd: ErrorExpected(QStringLiteral("'end'"));
        case ztColon:
            // A colon followed by "=" is the assignment of a skipped statement and is read over.
            // Any other colon ends the expression, so the token read after it is pushed back.
            NextToken();
            if (TTyp() != ztEqual) {
                PushBack();
                return;
            }
            break;
        default:
            if (!ContinuesExpression(kind) && kind != ztCloseParen && kind != ztCloseBracket && kind != ztComma
                && kind != ztDoubleQuote)
                ErrorExpectedText(zeTextExpression);
            break;
        }
        NextToken();
    }
}

void TZsInterpreterFunction::SkipTo(TTokenKind keyword)
{
    // Blocks are not balanced here: the callers pass over conditions and loop headers, where the
    // next such keyword is the wanted one. It stays current, and the end of the text is an error.
    while (TTyp() != keyword) {
        if (TTyp() == ztEnd)
            ErrorExpected(QStringLiteral("'end'"));
        NextToken();
    }
}

} // namespace zivurozuzidev
