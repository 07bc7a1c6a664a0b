#pragma once

#include "vizadivive/script/script_items.h"

#include <memory>

// A compiled expression: a binary tree of operand and operator nodes that
// evaluates to a Variant. The compiler feeds operands and operator texts in
// source order; the expression places each operator by its priority, so no
// grammar has to encode precedence.
namespace vizadivive {

class TfsScript;
class TfsDesignator;
class TfsSetExpression;

enum TfsOperatorType {
    opNone,
    opGreat,
    opLess,
    opLessEq,
    opGreatEq,
    opNonEq,
    opEq,
    opPlus,
    opMinus,
    opOr,
    opXor,
    opMul,
    opDivFloat,
    opDivInt,
    opMod,
    opAnd,
    opShl,
    opShr,
    opLeftBracket,
    opRightBracket,
    opNot,
    opUnMinus,
    opIn,
    opIs,
};

class TfsExpressionNode : public TfsCustomVariable {
public:
    using TfsCustomVariable::TfsCustomVariable;
    ~TfsExpressionNode() override;

    // A lower number binds tighter.
    virtual int Priority() const = 0;
    virtual bool IsOperator() const { return false; }

    // False (and the node dropped) when both sides are taken.
    bool AddNode(std::unique_ptr<TfsExpressionNode> node);
    // The slot that holds child, to replace or take it.
    std::unique_ptr<TfsExpressionNode>& SlotOf(const TfsExpressionNode* child);

    TfsExpressionNode* Left() const { return left_.get(); }
    TfsExpressionNode* Right() const { return right_.get(); }
    TfsExpressionNode* ParentNode() const { return parent_; }

private:
    friend class TfsExpression;
    std::unique_ptr<TfsExpressionNode> left_;
    std::unique_ptr<TfsExpressionNode> right_;
    TfsExpressionNode* parent_ = nullptr;
};

// A constant; its kind follows the Variant type of the value.
class TfsOperandNode : public TfsExpressionNode {
public:
    explicit TfsOperandNode(const Variant& AValue);
    int Priority() const override { return 0; }
};

class TfsDesignatorNode : public TfsOperandNode {
public:
    explicit TfsDesignatorNode(std::unique_ptr<TfsDesignator> ADesignator);
    ~TfsDesignatorNode() override;
    Variant GetValue() override;
    TfsDesignator* Designator() const { return designator_.get(); }
    // The variable itself for a variable designator, else the designator.
    TfsCustomVariable* Var() const { return var_; }

private:
    std::unique_ptr<TfsDesignator> designator_;
    TfsCustomVariable* var_;
};

class TfsSetNode : public TfsOperandNode {
public:
    explicit TfsSetNode(std::unique_ptr<TfsSetExpression> ASet);
    ~TfsSetNode() override;
    Variant GetValue() override;
    TfsSetExpression* SetExpression() const { return set_.get(); }

private:
    std::unique_ptr<TfsSetExpression> set_;
};

class TfsOperatorNode : public TfsExpressionNode {
public:
    // StrCat is the "&" of BasicScript: an addition that joins texts.
    TfsOperatorNode(TfsOperatorType AOp, bool StrCat = false);
    int Priority() const override;
    bool IsOperator() const override { return true; }
    Variant GetValue() override;

    TfsOperatorType Op() const { return op_; }
    bool OptimizeBool() const { return optimizeBool_; }

private:
    friend class TfsExpression;
    Variant Operand(TfsExpressionNode* node) const;
    bool In(const Variant& value) const;
    bool Is(const Variant& value) const;

    TfsOperatorType op_;
    bool strCat_;
    bool optimizeBool_ = false;
    // Read from the finished tree: the set an "in" tests, the class an "is" names.
    TfsSetExpression* rightSet_ = nullptr;
    const platform::TClassInfo* isClass_ = nullptr;
};

class TfsExpression : public TfsCustomExpression {
public:
    explicit TfsExpression(TfsScript* Script);
    ~TfsExpression() override;

    void AddConst(const Variant& AValue);
    void AddDesignator(std::unique_ptr<TfsDesignator> ADesignator);
    void AddSet(std::unique_ptr<TfsSetExpression> ASet);
    // One of the operator texts (">", "<=", "+", "STRCAT", "div", "(", ")",
    // "not", "unminus", "in", "is" …); case does not matter. A text that
    // names no operator adds nothing.
    void AddOperator(const QString& Op);
    // The source position of the first operator whose operand types do not
    // fit, or empty text.
    QString Finalize();

    Variant GetValue() override;
    // Assigns to the designator at the root (a var parameter copied back into
    // its argument); ignored when the expression is read-only.
    void SetValue(const Variant& value) override;

    // The variable or constant when the expression is one operand, else none.
    TfsCustomVariable* SingleItem() const;
    // Rewrites x := x + e as the compound "+" (and "-", "*", "/"); returns
    // the operator, or " " when nothing changed.
    QString Optimize(TfsDesignator* Designator);

    const QString& Source() const { return source_; }
    void SetSource(const QString& value) { source_ = value; }
    TfsExpressionNode* Root() const { return node_.get(); }

private:
    void Attach(std::unique_ptr<TfsExpressionNode> node);
    // Counts one more operand or operator; raises once an expression grows
    // past what evaluating and freeing its tree can do on the stack.
    void CountItem();
    TfsTypeRec Check(TfsExpressionNode* node, QString& errorPos);

    TfsExpressionNode* curNode_;
    std::unique_ptr<TfsExpressionNode> node_;
    // The root when it is a designator, which a var parameter writes back to.
    TfsDesignatorNode* rootDesignator_ = nullptr;
    TfsScript* script_;
    QString source_;
    bool finalized_ = false;
    int itemCount_ = 0;
};

} // namespace vizadivive
