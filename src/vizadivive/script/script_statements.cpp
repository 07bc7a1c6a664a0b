/*
 * Executes a parsed script as a tree of statement objects, each running itself and then its nested
 * block. Control flow uses no C++ jumps: break, continue and exit set flags on the shared script
 * object, blocks stop as soon as they see one, and loops clear the flags meant for them while exit
 * travels on outwards. Most statements first report their source line and then check whether the
 * script was terminated meanwhile. Statements own their expressions and children, but hold the
 * variables they assign or count with as plain pointers that must outlive them.
 */
#include "vizadivive/script/script_statements.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/messages.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_designator.h"
#include "vizadivive/script/script_expression.h"

#include <new>

namespace vizadivive {

using platform::TVarOp;

// -------------------------------------------------------------- TfsStatement

TfsStatement::TfsStatement(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : program_(AProgram), sourcePos_(SourcePos), unitName_(UnitName)
{
}

TfsStatement::~TfsStatement() = default;

TfsStatement* TfsStatement::Add(std::unique_ptr<TfsStatement> statement)
{
    // The block owns the statement. The returned pointer stays good as the block grows, because
    // the vector moves the owning pointers and not the statements.
    items_.push_back(std::move(statement));
    return items_.back().get();
}

void TfsStatement::Notify()
{
    // The script may be terminated by the time this returns, so statements that go on to do work
    // test Terminated right after it.
    program_->NotifyRunLine(unitName_, sourcePos_);
}

void TfsStatement::ExecuteBlock()
{
    // A flag is left set on return, so each enclosing block stops as well until a loop, or a case
    // that takes break, clears it.
    for (const auto& statement : items_) {
        if (program_->Terminated())
            return;
        statement->Execute();
        if (program_->BreakCalled() || program_->ContinueCalled() || program_->ExitCalled())
            return;
    }
}

void TfsStatement::Execute()
{
    // A bare statement is just a block and reports no line of its own. The else, except, finally
    // and for-header parts are such blocks, and an empty one does nothing.
    ExecuteBlock();
}

bool TfsStatement::LoopShouldEnd()
{
    // Call this after each pass of a loop body. Continue is cleared here because otherwise the
    // next pass would stop after its first statement. Break and exit stay set, and the caller then
    // leaves the loop.
    program_->LoopPassed();
    if (program_->BreakCalled() || program_->ExitCalled())
        return true;
    program_->SetContinueCalled(false);
    return false;
}

void TfsStatement::LoopEnded()
{
    // Break and continue end with the loop they were meant for, so the loop around it goes on.
    // Exit is deliberately left set and unwinds the enclosing blocks too.
    program_->SetBreakCalled(false);
    program_->SetContinueCalled(false);
}

// --------------------------------------------------------------- assignments

TfsAssignmentStmt::TfsAssignmentStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                                     std::unique_ptr<TfsDesignator> ADesignator,
                                     std::unique_ptr<TfsCustomExpression> AExpression)
    : TfsStatement(AProgram, UnitName, SourcePos)
    , designator_(std::move(ADesignator))
    , expression_(std::move(AExpression))
{
    // The targets are worked out once here instead of on each execution, so designator_ and
    // expression_ must already be in place.
    Optimize();
}

TfsAssignmentStmt::~TfsAssignmentStmt() = default;

void TfsAssignmentStmt::Optimize()
{
    TfsCustomVariable* variable = designator_->DirectVariable();
    // var_ and expr_ own nothing: they point into designator_ and expression_ or at a variable
    // behind them. If either of those is ever replaced, Optimize has to run again.
    var_ = variable ? variable : designator_.get();
    expr_ = expression_.get();
    textTarget_ = nullptr;
    variantTarget_ = nullptr;
    // A value handler or a read-only flag decides what the variable holds;
    // only a plain variable may be extended in place.
    if (variable && !variable->OnGetVarValue() && !variable->IsReadOnly()) {
        if (auto* text = dynamic_cast<TfsStringVariable*>(variable))
            textTarget_ = text;
        else if (auto* plain = dynamic_cast<TfsVariable*>(variable); plain && plain->Typ() == fvtVariant)
            variantTarget_ = plain;
    }
    if (auto* expression = dynamic_cast<TfsExpression*>(expression_.get())) {
        // An expression made of a single item is read straight from that item, which skips the
        // evaluation around it.
        if (TfsCustomVariable* single = expression->SingleItem())
            expr_ = single;
    }
}

void TfsAssignmentStmt::Execute()
{
    Notify();
    if (program_->Terminated())
        return;
    var_->SetValue(expr_->GetValue());
}

void TfsAssignPlusStmt::Execute()
{
    Notify();
    if (program_->Terminated())
        return;
    // The addend is evaluated before the target is read, so a change its evaluation makes to the
    // target is part of the sum.
    const Variant addend = expr_->GetValue();
    if (textTarget_ && addend.IsString()) {
        QString& text = textTarget_->Str();
        // A copy of its own, so that s += s appends the old text and does not read from the string
        // it is growing. The length check comes before the append, so the text is still whole if
        // that call raises.
        const QString added = addend.AsString();
        platform::CheckStringLength(text.size() + added.size());
        text.append(added);
        return;
    }
    // Appends in place when the variant can take it. When AppendString declines, the general
    // addition below does the work. Both shortcuts save building a new string for each step of a
    // loop that collects text.
    if (variantTarget_ && variantTarget_->PValue().AppendString(addend))
        return;
    var_->SetValue(platform::VarOp(var_->GetValue(), addend, TVarOp::opAdd));
}

void TfsAssignMinusStmt::Execute()
{
    Notify();
    if (!program_->Terminated())
        var_->SetValue(platform::VarOp(var_->GetValue(), expr_->GetValue(), TVarOp::opSubtract));
}

void TfsAssignMulStmt::Execute()
{
    Notify();
    if (!program_->Terminated())
        var_->SetValue(platform::VarOp(var_->GetValue(), expr_->GetValue(), TVarOp::opMultiply));
}

void TfsAssignDivStmt::Execute()
{
    Notify();
    if (!program_->Terminated())
        var_->SetValue(platform::VarOp(var_->GetValue(), expr_->GetValue(), TVarOp::opDivide));
}

// ---------------------------------------------------------------------- call

TfsCallStmt::TfsCallStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                         std::unique_ptr<TfsDesignator> ADesignator, const QString& AModificator)
    : TfsStatement(AProgram, UnitName, SourcePos), designator_(std::move(ADesignator)), modificator_(AModificator)
{
}

TfsCallStmt::~TfsCallStmt() = default;

void TfsCallStmt::Execute()
{
    Notify();
    if (program_->Terminated())
        return;
    if (modificator_.isEmpty()) {
        // The call stands alone as a statement, so its result is declared unwanted before it is
        // made.
        designator_->SetNeedResult(false);
        designator_->GetValue();
    } else if (modificator_ == QLatin1String("+")) {
        // Reads the designator and then writes it back, so a variable holding 5 ends with 6. A
        // modificator other than "+", "-" or empty does nothing beyond the line report.
        designator_->SetValue(platform::VarOp(designator_->GetValue(), Variant(1), TVarOp::opAdd));
    } else if (modificator_ == QLatin1String("-")) {
        designator_->SetValue(platform::VarOp(designator_->GetValue(), Variant(1), TVarOp::opSubtract));
    }
}

// ------------------------------------------------------------------ if, case

TfsIfStmt::TfsIfStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                     std::unique_ptr<TfsCustomExpression> ACondition)
    : TfsStatement(AProgram, UnitName, SourcePos)
    , condition_(std::move(ACondition))
    , elseStmt_(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos))
{
}

TfsIfStmt::~TfsIfStmt() = default;

void TfsIfStmt::Execute()
{
    Notify();
    if (program_->Terminated())
        return;
    // The statement's own block is the true branch. The else block is created by the constructor
    // and stays empty when the script has none, so no null check is needed.
    if (condition_->GetValue().AsBoolean())
        ExecuteBlock();
    else
        elseStmt_->Execute();
}

TfsCaseSelector::TfsCaseSelector(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                                 std::unique_ptr<TfsSetExpression> ASetExpression)
    : TfsStatement(AProgram, UnitName, SourcePos), setExpression_(std::move(ASetExpression))
{
}

TfsCaseSelector::~TfsCaseSelector() = default;

bool TfsCaseSelector::Check(const Variant& value)
{
    // Only tests the value; running the selector's block is left to TfsCaseStmt.
    return setExpression_->Check(value);
}

TfsCaseStmt::TfsCaseStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                         std::unique_ptr<TfsCustomExpression> ACondition)
    : TfsStatement(AProgram, UnitName, SourcePos)
    , condition_(std::move(ACondition))
    , elseStmt_(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos))
{
}

TfsCaseStmt::~TfsCaseStmt() = default;

TfsCaseSelector* TfsCaseStmt::AddSelector(std::unique_ptr<TfsCaseSelector> selector)
{
    // The plain pointer is taken before the move empties the owner. The selector is owned by the
    // block and listed in selectors_, and only that list is searched, so one added through Add
    // alone would never run.
    TfsCaseSelector* s = selector.get();
    Add(std::move(selector));
    selectors_.push_back(s);
    return s;
}

void TfsCaseStmt::Execute()
{
    // Evaluated once, before the line is reported, and then compared with each selector in turn.
    const Variant value = condition_->GetValue();
    Notify();
    if (program_->Terminated())
        return;
    TfsStatement* branch = elseStmt_.get();
    for (TfsCaseSelector* selector : selectors_) {
        // The first match in script order wins and there is no falling through to the next
        // selector. Without a match the else block, possibly empty, runs.
        if (selector->Check(value)) {
            branch = selector;
            break;
        }
    }
    branch->Execute();
    // For grammars where break ends the switch, the flag stops here and a loop around it goes on.
    // Otherwise it stays set and ends that loop. Continue and exit pass through in both cases.
    if (breakLeavesSwitch_)
        program_->SetBreakCalled(false);
}

// --------------------------------------------------------------------- loops

TfsRepeatStmt::TfsRepeatStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                             std::unique_ptr<TfsCustomExpression> ACondition, bool AInverseCondition)
    : TfsStatement(AProgram, UnitName, SourcePos)
    , condition_(std::move(ACondition))
    , inverseCondition_(AInverseCondition)
{
}

TfsRepeatStmt::~TfsRepeatStmt() = default;

void TfsRepeatStmt::Execute()
{
    Notify();
    if (program_->Terminated())
        return;
    for (;;) {
        ExecuteBlock();
        // Tested before the condition, so a broken or terminated loop does not evaluate it again.
        // After a continue the condition is still evaluated.
        if (LoopShouldEnd() || program_->Terminated())
            break;
        // One test serves both forms. With inverseCondition_ false the loop ends once the
        // condition is true, as in repeat-until; with it true the loop ends once the condition is
        // false, as in do-while.
        if (condition_->GetValue().AsBoolean() != inverseCondition_)
            break;
    }
    LoopEnded();
}

TfsWhileStmt::TfsWhileStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                           std::unique_ptr<TfsCustomExpression> ACondition)
    : TfsStatement(AProgram, UnitName, SourcePos), condition_(std::move(ACondition))
{
}

TfsWhileStmt::~TfsWhileStmt() = default;

void TfsWhileStmt::Execute()
{
    Notify();
    if (program_->Terminated())
        return;
    // Termination is tested first so that a stopped script does not evaluate the condition once
    // more.
    while (!program_->Terminated() && condition_->GetValue().AsBoolean()) {
        ExecuteBlock();
        if (LoopShouldEnd())
            break;
    }
    LoopEnded();
}

TfsForStmt::TfsForStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                       TfsCustomVariable* AVariable, std::unique_ptr<TfsCustomExpression> ABeginValue,
                       std::unique_ptr<TfsCustomExpression> AEndValue, bool ADown)
    : TfsStatement(AProgram, UnitName, SourcePos)
    , beginValue_(std::move(ABeginValue))
    , down_(ADown)
    , endValue_(std::move(AEndValue))
    , variable_(AVariable)
    , stringVariable_(dynamic_cast<TfsStringVariable*>(AVariable))
{
}

TfsForStmt::~TfsForStmt() = default;

void TfsForStmt::Execute()
{
    int begin;
    int end;
    try {
        // Both bounds are evaluated once, before the first pass, so changes the body makes to
        // their operands do not alter the number of passes.
        begin = beginValue_->GetValue().AsInteger();
        end = endValue_->GetValue().AsInteger();
    } catch (...) {
        // The bounds are evaluated before the line is reported. When one of them raises, the line
        // is reported here first, so the error is tied to this statement and not to the one
        // before.
        Notify();
        throw;
    }
    Notify();
    if (program_->Terminated())
        return;
    // The counter is kept here, 64-bit so that a loop up to the largest
    // integer ends; the variable only receives it before each iteration.
    const qint64 step = down_ ? -1 : 1;
    // With 3 to 1 counting up, no pass is made and the variable keeps its old value. With an end
    // of 2147483647 the counter reaches 2147483648 and the test fails, where a 32-bit one would
    // overflow. The cast to int below is exact because i lies between the bounds.
    for (qint64 i = begin; down_ ? i >= end : i <= end; i += step) {
        if (program_->Terminated())
            break;
        // The variable is written directly and not through SetValue. The body may change it
        // without affecting the count, and after 1 to 3 it holds 3, not 4, unless the body changed
        // it.
        if (TfsStringVariable* str = stringVariable_)
            str->Str() = QString::number(i);
        else
            variable_->PValue() = Variant(int(i));
        ExecuteBlock();
        if (LoopShouldEnd())
            break;
    }
    LoopEnded();
}

TfsVbForStmt::TfsVbForStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                           TfsCustomVariable* AVariable, std::unique_ptr<TfsCustomExpression> ABeginValue,
                           std::unique_ptr<TfsCustomExpression> AEndValue, std::unique_ptr<TfsCustomExpression> AStep)
    : TfsStatement(AProgram, UnitName, SourcePos)
    , beginValue_(std::move(ABeginValue))
    , endValue_(std::move(AEndValue))
    , step_(std::move(AStep))
    , variable_(AVariable)
    , stringVariable_(dynamic_cast<TfsStringVariable*>(AVariable))
{
}

TfsVbForStmt::~TfsVbForStmt() = default;

void TfsVbForStmt::Execute()
{
    const Variant begin = beginValue_->GetValue();
    const Variant end = endValue_->GetValue();
    // Start, end and step are evaluated once and kept as variants, so fractions work: 1 to 2 step
    // 0.5 makes passes with 1, 1.5 and 2. Without a step the count goes up by 1.
    const Variant step = step_ ? step_->GetValue() : Variant(1);
    Notify();
    if (program_->Terminated())
        return;
    // The sign of the step picks the comparison for the whole loop. A step of 0 counts as upward
    // and never moves the counter, so such a loop lasts until it is left or the script is
    // terminated.
    const bool negative = step < Variant(0);
    Variant counter = begin;
    while (!program_->Terminated() && (negative ? counter >= end : counter <= end)) {
        if (TfsStringVariable* str = stringVariable_)
            str->Str() = platform::VarToStr(counter);
        else
            variable_->PValue() = counter;
        ExecuteBlock();
        if (LoopShouldEnd())
            break;
        // Advances the private counter and not the variable, so an assignment to the variable in
        // the body is overwritten on the next pass.
        counter = platform::VarOp(counter, step, TVarOp::opAdd);
    }
    LoopEnded();
}

TfsCppForStmt::TfsCppForStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos)
    , firstStmt_(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos))
    , secondStmt_(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos))
{
}

TfsCppForStmt::~TfsCppForStmt() = default;

void TfsCppForStmt::SetExpression(std::unique_ptr<TfsCustomExpression> condition)
{
    // Takes ownership. Until it is called, or when given null, the loop has no condition to end
    // it.
    expression_ = std::move(condition);
}

void TfsCppForStmt::Execute()
{
    Notify();
    if (program_->Terminated())
        return;
    // Runs once, before the first test of the condition, so the condition can rely on what it sets
    // up.
    firstStmt_->Execute();
    if (program_->Terminated())
        return;
    for (;;) {
        if (program_->Terminated())
            break;
        // A missing condition is "for (;;)": the loop runs until it is left.
        if (expression_ && !expression_->GetValue().AsBoolean())
            break;
        ExecuteBlock();
        if (LoopShouldEnd())
            break;
        // Runs after a continue too, since LoopShouldEnd has already cleared that flag, but not
        // after a break or an exit.
        secondStmt_->Execute();
    }
    LoopEnded();
}

// ----------------------------------------------------------------------- try

TfsTryStmt::TfsTryStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos, bool AIsExcept)
    : TfsStatement(AProgram, UnitName, SourcePos)
    , isExcept_(AIsExcept)
    , exceptStmt_(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos))
{
}

TfsTryStmt::~TfsTryStmt() = default;

void TfsTryStmt::Execute()
{
    Notify();
    if (program_->Terminated())
        return;
    // The second block, exceptStmt_, is the except part or the finally part depending on this
    // flag.
    if (isExcept_) {
        const auto handle = [this](const platform::Exception& e) {
            // Set before the except block starts, so that its statements can read the class name
            // and message of what was caught.
            program_->SetVariables(QStringLiteral("ExceptionClassName"), Variant(QString::fromLatin1(e.ClassName())));
            program_->SetVariables(QStringLiteral("ExceptionMessage"), Variant(e.Message()));
            exceptStmt_->Execute();
        };
        try {
            // Break, continue and exit are flags and not exceptions, so they skip the except block
            // and go on to the enclosing statement. An exception raised inside the except block is
            // not caught here again and leaves this statement.
            ExecuteBlock();
        } catch (const platform::Exception& e) {
            handle(e);
        } catch (const std::bad_alloc&) {
            // Memory that ran out is the script's EOutOfMemory, caught like any other.
            handle(platform::EOutOfMemory(QString::fromLatin1(platform::SOutOfMemory)));
        }
        return;
    }
    // The finally block runs whole, whatever left the protected block; the
    // exit, break or continue that did goes on after it.
    auto runFinally = [this] {
        const bool exitCalled = program_->ExitCalled();
        const bool breakCalled = program_->BreakCalled();
        const bool continueCalled = program_->ContinueCalled();
        // A flag still set would make ExecuteBlock stop after the first statement of the finally
        // block, so all three are saved and cleared first.
        program_->SetExitCalled(false);
        program_->SetBreakCalled(false);
        program_->SetContinueCalled(false);
        exceptStmt_->Execute();
        // Joined with "or", so a break from the protected block survives a finally block that sets
        // nothing, and a flag the finally block sets itself counts as well.
        program_->SetExitCalled(exitCalled || program_->ExitCalled());
        program_->SetBreakCalled(breakCalled || program_->BreakCalled());
        program_->SetContinueCalled(continueCalled || program_->ContinueCalled());
    };
    try {
        ExecuteBlock();
    } catch (...) {
        runFinally();
        // Passes the same exception on once the finally block is done. If that block raises one of
        // its own, the new exception leaves instead.
        throw;
    }
    // Kept outside the try, so an exception raised by the finally block cannot make it run a
    // second time.
    runFinally();
}

// ------------------------------------------------------ break, continue, exit

void TfsBreakStmt::Execute()
{
    // Only sets the flag. The enclosing ExecuteBlock returns on seeing it, and the nearest loop,
    // or a case that takes break, clears it.
    program_->SetBreakCalled(true);
}

void TfsContinueStmt::Execute()
{
    // Ends the current pass only: the blocks up to the loop return, and LoopShouldEnd clears the
    // flag before the next pass.
    program_->SetContinueCalled(true);
}

void TfsExitStmt::Execute()
{
    Notify();
    // No loop clears this flag, so the blocks around it all stop in turn. A finally block on the
    // way still runs, with the flag set aside meanwhile.
    program_->SetExitCalled(true);
}

// ---------------------------------------------------------------------- with

TfsWithStmt::TfsWithStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                         std::unique_ptr<TfsDesignator> ADesignator, TfsCustomVariable* AVariable)
    : TfsStatement(AProgram, UnitName, SourcePos), designator_(std::move(ADesignator)), variable_(AVariable)
{
}

TfsWithStmt::~TfsWithStmt() = default;

void TfsWithStmt::Execute()
{
    // Evaluates the designator once and keeps the result in the variable. Nothing else happens
    // here: no line is reported and no nested block is run.
    variable_->SetValue(designator_->GetValue());
}

} // namespace vizadivive
