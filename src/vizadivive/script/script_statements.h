#pragma once

#include "vizadivive/script/script_items.h"

#include <memory>
#include <vector>

// A compiled body is a tree of statements, one class per kind. Control flow
// between statements goes through the flags of the script that owns them
// (BreakCalled, ContinueCalled, ExitCalled, Terminated); a procedure's
// statements use its local program, so its break, continue and exit never
// disturb the caller. Statements that do work first report their source
// position through the script's line notification.
namespace vizadivive {

class TfsScript;
class TfsDesignator;
class TfsSetExpression;

// A plain statement is a block: its own list, run in order. The break and
// continue flags a block stops for are cleared by the statement that consumes
// them (a loop, a C-style switch, a procedure call or the script's run), so
// none of them outlives it.
class TfsStatement : public platform::TObject {
public:
    TfsStatement(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos);
    ~TfsStatement() override;

    virtual void Execute();

    TfsStatement* Add(std::unique_ptr<TfsStatement> statement);
    void FreeAllItems() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    TfsStatement* Items(int index) const { return items_.at(size_t(index)).get(); }
    TfsScript* Program() const { return program_; }
    const QString& SourcePos() const { return sourcePos_; }
    const QString& UnitName() const { return unitName_; }

protected:
    void Notify();
    // Runs the block's own list.
    void ExecuteBlock();
    // The loop discipline after one run of a body: true when the loop must end.
    bool LoopShouldEnd();
    // After a loop: its break and continue are spent.
    void LoopEnded();

    TfsScript* program_;
    QString sourcePos_;
    QString unitName_;

private:
    std::vector<std::unique_ptr<TfsStatement>> items_;
};

class TfsAssignmentStmt : public TfsStatement {
public:
    TfsAssignmentStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                      std::unique_ptr<TfsDesignator> ADesignator, std::unique_ptr<TfsCustomExpression> AExpression);
    ~TfsAssignmentStmt() override;

    // Picks the items actually read and written.
    void Optimize();
    void Execute() override;

    TfsDesignator* Designator() const { return designator_.get(); }
    TfsCustomExpression* Expression() const { return expression_.get(); }

protected:
    std::unique_ptr<TfsDesignator> designator_;
    std::unique_ptr<TfsCustomExpression> expression_;
    TfsCustomVariable* var_ = nullptr;
    TfsCustomVariable* expr_ = nullptr;
    // The target when it is a text or Variant variable whose stored value
    // the statement may extend in place.
    TfsStringVariable* textTarget_ = nullptr;
    TfsVariable* variantTarget_ = nullptr;
};

// Compound assignment: the target combined with the source by +, -, * or /.
class TfsAssignPlusStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    // Text added to a text appends in place.
    void Execute() override;
};

class TfsAssignMinusStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Execute() override;
};

class TfsAssignMulStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Execute() override;
};

class TfsAssignDivStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Execute() override;
};

// A call, or with the modificator "+" / "-" the increment and decrement statements.
class TfsCallStmt : public TfsStatement {
public:
    TfsCallStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                std::unique_ptr<TfsDesignator> ADesignator, const QString& AModificator = QString());
    ~TfsCallStmt() override;
    void Execute() override;
    TfsDesignator* Designator() const { return designator_.get(); }
    const QString& Modificator() const { return modificator_; }

private:
    std::unique_ptr<TfsDesignator> designator_;
    QString modificator_;
};

class TfsIfStmt : public TfsStatement {
public:
    TfsIfStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
              std::unique_ptr<TfsCustomExpression> ACondition);
    ~TfsIfStmt() override;
    void Execute() override;
    TfsStatement* ElseStmt() const { return elseStmt_.get(); }

private:
    std::unique_ptr<TfsCustomExpression> condition_;
    std::unique_ptr<TfsStatement> elseStmt_;
};

class TfsCaseSelector : public TfsStatement {
public:
    TfsCaseSelector(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                    std::unique_ptr<TfsSetExpression> ASetExpression);
    ~TfsCaseSelector() override;
    bool Check(const Variant& value);

private:
    std::unique_ptr<TfsSetExpression> setExpression_;
};

class TfsCaseStmt : public TfsStatement {
public:
    TfsCaseStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                std::unique_ptr<TfsCustomExpression> ACondition);
    ~TfsCaseStmt() override;
    void Execute() override;
    TfsCaseSelector* AddSelector(std::unique_ptr<TfsCaseSelector> selector);
    TfsStatement* ElseStmt() const { return elseStmt_.get(); }
    // The C-style switch: a break in a branch leaves the switch only. A
    // Pascal or Basic case leaves the flag to the loop around it.
    bool BreakLeavesSwitch() const { return breakLeavesSwitch_; }
    void SetBreakLeavesSwitch(bool value) { breakLeavesSwitch_ = value; }

private:
    std::unique_ptr<TfsCustomExpression> condition_;
    std::unique_ptr<TfsStatement> elseStmt_;
    std::vector<TfsCaseSelector*> selectors_;
    bool breakLeavesSwitch_ = false;
};

// repeat … until (InverseCondition false) and do … while (true).
class TfsRepeatStmt : public TfsStatement {
public:
    TfsRepeatStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                  std::unique_ptr<TfsCustomExpression> ACondition, bool AInverseCondition = false);
    ~TfsRepeatStmt() override;
    void Execute() override;

private:
    std::unique_ptr<TfsCustomExpression> condition_;
    bool inverseCondition_;
};

class TfsWhileStmt : public TfsStatement {
public:
    TfsWhileStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                 std::unique_ptr<TfsCustomExpression> ACondition);
    ~TfsWhileStmt() override;
    void Execute() override;

private:
    std::unique_ptr<TfsCustomExpression> condition_;
};

class TfsForStmt : public TfsStatement {
public:
    TfsForStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos, TfsCustomVariable* AVariable,
               std::unique_ptr<TfsCustomExpression> ABeginValue, std::unique_ptr<TfsCustomExpression> AEndValue,
               bool ADown = false);
    ~TfsForStmt() override;
    void Execute() override;

private:
    std::unique_ptr<TfsCustomExpression> beginValue_;
    bool down_;
    std::unique_ptr<TfsCustomExpression> endValue_;
    TfsCustomVariable* variable_;
    TfsStringVariable* stringVariable_;
};

class TfsVbForStmt : public TfsStatement {
public:
    // AStep may be null (step 1).
    TfsVbForStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos, TfsCustomVariable* AVariable,
                 std::unique_ptr<TfsCustomExpression> ABeginValue, std::unique_ptr<TfsCustomExpression> AEndValue,
                 std::unique_ptr<TfsCustomExpression> AStep);
    ~TfsVbForStmt() override;
    void Execute() override;

private:
    std::unique_ptr<TfsCustomExpression> beginValue_;
    std::unique_ptr<TfsCustomExpression> endValue_;
    std::unique_ptr<TfsCustomExpression> step_;
    TfsCustomVariable* variable_;
    TfsStringVariable* stringVariable_;
};

class TfsCppForStmt : public TfsStatement {
public:
    TfsCppForStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos);
    ~TfsCppForStmt() override;
    void Execute() override;
    TfsStatement* FirstStmt() const { return firstStmt_.get(); }
    TfsStatement* SecondStmt() const { return secondStmt_.get(); }
    void SetExpression(std::unique_ptr<TfsCustomExpression> condition);

private:
    std::unique_ptr<TfsStatement> firstStmt_;
    std::unique_ptr<TfsCustomExpression> expression_;
    std::unique_ptr<TfsStatement> secondStmt_;
};

class TfsTryStmt : public TfsStatement {
public:
    TfsTryStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos, bool AIsExcept = true);
    ~TfsTryStmt() override;
    void Execute() override;
    TfsStatement* ExceptStmt() const { return exceptStmt_.get(); }
    bool IsExcept() const { return isExcept_; }
    void SetIsExcept(bool value) { isExcept_ = value; }

private:
    bool isExcept_;
    std::unique_ptr<TfsStatement> exceptStmt_;
};

class TfsBreakStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
};

class TfsContinueStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
};

class TfsExitStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
};

class TfsWithStmt : public TfsStatement {
public:
    TfsWithStmt(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos,
                std::unique_ptr<TfsDesignator> ADesignator, TfsCustomVariable* AVariable);
    ~TfsWithStmt() override;
    void Execute() override;

private:
    std::unique_ptr<TfsDesignator> designator_;
    TfsCustomVariable* variable_;
};

} // namespace vizadivive
