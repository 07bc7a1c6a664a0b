/*
 * Builds the tree of a script expression while its operands and operators arrive in source order,
 * then checks its types and evaluates it. The Add calls place nodes relative to curNode_, the
 * current point of insertion, and AddOperator moves finished subtrees under a new operator
 * according to Priority. Finalize ends the building: it drops the placeholder root, and Check
 * stores the types and the shortcuts that TfsOperatorNode::GetValue relies on. Evaluation then
 * recurses from node_ down to the operands. Optimize can afterwards cut the tree down to one
 * operand for a compound assignment.
 */
#include "vizadivive/script/script_expression.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_designator.h"
#include "vizadivive/script/script_tools.h"

namespace vizadivive {

using platform::TVarOp;

namespace {

// Kinds not listed become fvtInt, Null included, which is why the nodes built from Null set their
// own type afterwards.
TfsVarType KindOfValue(const Variant& value)
{
    switch (value.VarType()) {
    case platform::varBoolean: return fvtBool;
    case platform::varSingle:
    case platform::varDouble:
    case platform::varCurrency: return fvtFloat;
    case platform::varOleStr:
    case platform::varString:
    case platform::varUString: return fvtString;
    case platform::varInt64: return fvtInt64;
    default: return fvtInt;
    }
}

bool IsComparison(TfsOperatorType op)
{
    return op == opGreat || op == opLess || op == opLessEq || op == opGreatEq || op == opNonEq || op == opEq;
}

struct OperatorText {
    const char* text;
    TfsOperatorType op;
    bool strCat;
};

// AddOperator looks up the upper-cased operator text here, so letters must be upper case. "+" and
// "STRCAT" share opPlus and differ only in strCat.
const OperatorText kOperators[] = {
    {" ", opNone, false},    {">", opGreat, false},         {"<", opLess, false},
    {"<=", opLessEq, false}, {">=", opGreatEq, false},      {"<>", opNonEq, false},
    {"=", opEq, false},      {"+", opPlus, false},          {"STRCAT", opPlus, true},
    {"-", opMinus, false},   {"OR", opOr, false},           {"XOR", opXor, false},
    {"*", opMul, false},     {"/", opDivFloat, false},      {"DIV", opDivInt, false},
    {"MOD", opMod, false},   {"AND", opAnd, false},         {"SHL", opShl, false},
    {"SHR", opShr, false},   {"(", opLeftBracket, false},   {")", opRightBracket, false},
    {"NOT", opNot, false},   {"UNMINUS", opUnMinus, false}, {"IN", opIn, false},
    {"IS", opIs, false},
};

} // namespace

// --------------------------------------------------------------------- nodes

TfsExpressionNode::~TfsExpressionNode() = default;

// Fills the left slot first, so a prefix operator has its only operand on the left. On false the
// node passed in is destroyed, so the caller must not keep a pointer to it.
bool TfsExpressionNode::AddNode(std::unique_ptr<TfsExpressionNode> node)
{
    // A third operand has no place; the grammars never produce one, and a
    // malformed sequence must not grow a hidden branch, so it is dropped.
    if (left_ && right_)
        return false;
    node->parent_ = this;
    (left_ ? right_ : left_) = std::move(node);
    return true;
}

// The argument must be a child of this node: whatever is not on the left is taken to be on the
// right.
std::unique_ptr<TfsExpressionNode>& TfsExpressionNode::SlotOf(const TfsExpressionNode* child)
{
    return left_.get() == child ? left_ : right_;
}

TfsOperandNode::TfsOperandNode(const Variant& AValue) : TfsExpressionNode(QString(), KindOfValue(AValue), QString())
{
    value_ = AValue;
}

TfsDesignatorNode::TfsDesignatorNode(std::unique_ptr<TfsDesignator> ADesignator)
    : TfsOperandNode(Variant::Null()), designator_(std::move(ADesignator))
{
    SetTyp(designator_->Typ());
    SetTypeName(designator_->TypeName());
    // A plain variable is read directly, without walking the chain. The choice is made once, so
    // the designator must be complete by now.
    TfsCustomVariable* variable = designator_->DirectVariable();
    var_ = variable ? variable : designator_.get();
}

TfsDesignatorNode::~TfsDesignatorNode() = default;

Variant TfsDesignatorNode::GetValue()
{
    return var_->GetValue();
}

TfsSetNode::TfsSetNode(std::unique_ptr<TfsSetExpression> ASet) : TfsOperandNode(Variant::Null()), set_(std::move(ASet))
{
    SetTyp(fvtVariant);
}

TfsSetNode::~TfsSetNode() = default;

Variant TfsSetNode::GetValue()
{
    return set_->GetValue();
}

TfsOperatorNode::TfsOperatorNode(TfsOperatorType AOp, bool StrCat)
    : TfsExpressionNode(QString(), fvtVariant, QString()), op_(AOp), strCat_(StrCat)
{
}

// A lower number binds tighter. Binary operators reach at most 4, so their climb in AddOperator
// cannot pass an open "(" at 6.
int TfsOperatorNode::Priority() const
{
    switch (op_) {
    case opNot:
    case opUnMinus: return 1;
    case opMul:
    case opDivFloat:
    case opDivInt:
    case opMod:
    case opAnd:
    case opShl:
    case opShr: return 2;
    case opPlus:
    case opMinus:
    case opOr:
    case opXor: return 3;
    case opGreat:
    case opLess:
    case opLessEq:
    case opGreatEq:
    case opNonEq:
    case opEq:
    case opIn:
    case opIs: return 4;
    case opRightBracket: return 5;
    case opLeftBracket: return 6;
    case opNone: return 7;
    }
    return 7;
}

Variant TfsOperatorNode::Operand(TfsExpressionNode* node) const
{
    return node ? node->GetValue() : Variant::Null();
}

bool TfsOperatorNode::In(const Variant& value) const
{
    return rightSet_ && rightSet_->Check(value);
}

bool TfsOperatorNode::Is(const Variant& value) const
{
    platform::TObject* object = fsObjectOf(value);
    return object && isClass_ && object->ClassInfo().InheritsFrom(*isClass_);
}

Variant TfsOperatorNode::GetValue()
{
    switch (op_) {
    case opNot: return platform::VarNot(Operand(Left()));
    case opUnMinus: return platform::VarNeg(Operand(Left()));
    case opOr:
        // Only when Check found both sides Boolean may the right side be skipped: with True on the
        // left, calls in it do not run. Otherwise both sides are evaluated and combined by VarOp
        // below.
        if (optimizeBool_) {
            const Variant left = Operand(Left());
            return left.AsBoolean() ? left : Operand(Right());
        }
        break;
    case opAnd:
        if (optimizeBool_) {
            const Variant left = Operand(Left());
            return left.AsBoolean() ? Operand(Right()) : left;
        }
        break;
    case opIn: {
        if (rightSet_)
            return Variant(In(Operand(Left())));
        // A plain array value: Null between two elements makes them a range.
        const Variant set = Operand(Right());
        const Variant value = Operand(Left());
        if (!set.IsArray())
            return Variant(false);
        const int low = platform::VarArrayLowBound(set, 1);
        const int high = platform::VarArrayHighBound(set, 1);
        // With the elements 1, Null, 5, 9 the first pass tests 1 itself, then 1 to 5 inclusive; i
        // += 2 and the loop's own step then lead to 9.
        for (int i = low; i <= high; ++i) {
            const Variant element = platform::VarArrayGet(set, {i});
            if (element == value)
                return Variant(true);
            if (i + 2 <= high && platform::VarArrayGet(set, {i + 1}).IsNull()) {
                if (value >= element && value <= platform::VarArrayGet(set, {i + 2}))
                    return Variant(true);
                i += 2;
            }
        }
        return Variant(false);
    }
    case opIs: return Variant(Is(Operand(Left())));
    default: break;
    }

    const Variant left = Operand(Left());
    const Variant right = Operand(Right());
    switch (op_) {
    case opGreat: return Variant(left > right);
    case opLess: return Variant(left < right);
    case opLessEq: return Variant(left <= right);
    case opGreatEq: return Variant(left >= right);
    case opNonEq: return Variant(left != right);
    case opEq: return Variant(left == right);
    case opPlus:
        // With text on the left the right side becomes text too, so "a" and 5 give "a5". With
        // another kind on the left it is an ordinary addition.
        if (strCat_ && (left.VarType() == platform::varString || left.VarType() == platform::varUString))
            return platform::VarOp(Variant(platform::VarToStr(left)), Variant(platform::VarToStr(right)),
                                   TVarOp::opAdd);
        return platform::VarOp(left, right, TVarOp::opAdd);
    case opMinus: return platform::VarOp(left, right, TVarOp::opSubtract);
    case opMul: return platform::VarOp(left, right, TVarOp::opMultiply);
    case opDivFloat: return platform::VarOp(left, right, TVarOp::opDivide);
    case opDivInt: return platform::VarOp(left, right, TVarOp::opIntDivide);
    case opMod: return platform::VarOp(left, right, TVarOp::opModulus);
    case opShl: return platform::VarOp(left, right, TVarOp::opShiftLeft);
    case opShr: return platform::VarOp(left, right, TVarOp::opShiftRight);
    case opAnd: return platform::VarOp(left, right, TVarOp::opAnd);
    case opOr: return platform::VarOp(left, right, TVarOp::opOr);
    case opXor: return platform::VarOp(left, right, TVarOp::opXor);
    default: return Variant::Null();
    }
}

// ------------------------------------------------------------- TfsExpression

TfsExpression::TfsExpression(TfsScript* Script)
    : TfsCustomExpression(QString(), fvtVariant, QString())
    , node_(std::make_unique<TfsOperatorNode>(opNone))
    , script_(Script)
{
    // The opNone node is a placeholder root: the tree hangs in its left slot until Finalize, so a
    // new operator can be put above the topmost node in the same way as above an inner one.
    curNode_ = node_.get();
}

TfsExpression::~TfsExpression() = default;

void TfsExpression::CountItem()
{
    // Operands, operators and brackets all count, which also bounds the recursion depth of Check
    // and GetValue. Exactly MaxScriptExpressionItems items are still accepted.
    if (++itemCount_ > platform::MaxScriptExpressionItems)
        throw platform::Exception(QStringLiteral("Script is too complex to compile"));
}

void TfsExpression::Attach(std::unique_ptr<TfsExpressionNode> node)
{
    node->SetSourcePos(SourcePos());
    // Taken before the move, which empties node. curNode_ moves on only if the node was accepted,
    // since a refused one no longer exists.
    TfsExpressionNode* raw = node.get();
    if (curNode_->AddNode(std::move(node)))
        curNode_ = raw;
}

// Like AddDesignator and AddSet, this belongs before Finalize: types are checked only there, and
// curNode_ is null once an empty expression is finalized.
void TfsExpression::AddConst(const Variant& AValue)
{
    CountItem();
    Attach(std::make_unique<TfsOperandNode>(AValue));
}

void TfsExpression::AddDesignator(std::unique_ptr<TfsDesignator> ADesignator)
{
    CountItem();
    Attach(std::make_unique<TfsDesignatorNode>(std::move(ADesignator)));
}

void TfsExpression::AddSet(std::unique_ptr<TfsSetExpression> ASet)
{
    CountItem();
    Attach(std::make_unique<TfsSetNode>(std::move(ASet)));
}

// Places a binary operator by climbing from curNode_. In a + b * c the "*" stops below "+", as 3
// exceeds 2, and takes only b. In a - b - c the second "-" passes the first, as 3 <= 3, and takes
// a - b as its left operand. Unknown operator texts are dropped.
void TfsExpression::AddOperator(const QString& Op)
{
    if (finalized_)
        return;
    const QString upper = Op.toUpper();
    const OperatorText* found = nullptr;
    for (const OperatorText& o : kOperators) {
        if (upper == QLatin1String(o.text))
            found = &o;
    }
    if (!found || found->op == opNone)
        return;
    CountItem();
    auto node = std::make_unique<TfsOperatorNode>(found->op, found->strCat);
    node->SetSourcePos(SourcePos());

    // These start a new subtree instead of taking over a finished one, so the next operand becomes
    // their left child.
    if (found->op == opLeftBracket || found->op == opNot || found->op == opUnMinus) {
        Attach(std::move(node));
        return;
    }
    if (found->op == opRightBracket) {
        TfsExpressionNode* b = curNode_;
        while (b->ParentNode() && b->Priority() <= 5)
            b = b->ParentNode();
        // A ")" with no "(" open has nothing to close.
        if (!b->ParentNode() || b->Priority() != 6)
            return;
        TfsExpressionNode* parent = b->ParentNode();
        std::unique_ptr<TfsExpressionNode>& slot = parent->SlotOf(b);
        // The bracket node is cut out and its content takes its place. In (a + b) * c curNode_
        // becomes the "+"; the next operator starts at its parent, so "*" takes the whole sum
        // without comparing priorities with "+".
        std::unique_ptr<TfsExpressionNode> bracket = std::move(slot);
        std::unique_ptr<TfsExpressionNode> content = std::move(bracket->left_);
        if (content) {
            content->parent_ = parent;
            curNode_ = content.get();
        } else {
            curNode_ = parent;
        }
        slot = std::move(content);
        // An empty "()" leaves a hole; close it up so later operands still attach in order.
        if (!parent->left_ && parent->right_)
            parent->left_ = std::move(parent->right_);
        return;
    }

    TfsOperatorNode* n = node.get();
    if (curNode_ == node_.get()) {
        if (curNode_->AddNode(std::move(node)))
            curNode_ = n;
        return;
    }
    TfsExpressionNode* l = nullptr;
    TfsExpressionNode* r = curNode_;
    // If curNode_ is a "(" that is still empty, there is no left operand: l stays null and the
    // operator goes inside the bracket.
    if (r->Priority() != 6) {
        l = r;
        r = r->ParentNode();
    }
    while (r->ParentNode() && r->Priority() <= n->Priority()) {
        l = r;
        r = r->ParentNode();
    }
    if (l) {
        std::unique_ptr<TfsExpressionNode>& slot = r->SlotOf(l);
        std::unique_ptr<TfsExpressionNode> left = std::move(slot);
        // The parent is set by hand because the node goes straight into the slot its left operand
        // held, not through AddNode.
        node->parent_ = r;
        slot = std::move(node);
        n->AddNode(std::move(left));
    } else if (!r->AddNode(std::move(node))) {
        return;
    }
    curNode_ = n;
}

// Works from the operands up and stores each result type in its operator node. A mismatch does not
// stop the walk: the left type is carried on, and errorPos keeps the first position found, so an
// error inside an operand wins over one in the operator above it. A missing operand counts as
// fvtVariant.
TfsTypeRec TfsExpression::Check(TfsExpressionNode* node, QString& errorPos)
{
    if (!node)
        return {fvtVariant, QString()};
    if (!node->IsOperator())
        return {node->Typ(), node->TypeName()};
    auto* op = static_cast<TfsOperatorNode*>(node);
    const TfsTypeRec left = Check(op->Left(), errorPos);
    const TfsTypeRec right = Check(op->Right(), errorPos);
    const TfsOperatorType o = op->Op();
    if (left.Typ == fvtBool && right.Typ == fvtBool)
        op->optimizeBool_ = true;
    if (auto* set = dynamic_cast<TfsSetNode*>(op->Right()))
        op->rightSet_ = set->SetExpression();
    if (auto* named = dynamic_cast<TfsDesignatorNode*>(op->Right()); named && o == opIs) {
        TfsDesignator* d = named->Designator();
        if (d->Count() > 0) {
            if (auto* cls = dynamic_cast<TfsClassVariable*>(d->Items(d->Count() - 1)->Ref()))
                op->isClass_ = cls->ClassRef();
        }
    }

    bool fits;
    // Decided ahead of the general rule, which allows classes only = and <>.
    if (o == opIs && left.Typ == fvtClass && right.Typ == fvtClass) {
        fits = true;
    } else {
        fits = fsTypesMatch(left, right, script_);
        switch (left.Typ) {
        case fvtBool:
            fits = fits && (o == opNonEq || o == opEq || o == opOr || o == opXor || o == opAnd || o == opNot);
            break;
        case fvtChar:
        case fvtString: fits = fits && (IsComparison(o) || o == opPlus || o == opIn); break;
        case fvtClass:
        case fvtArray: fits = fits && (o == opNonEq || o == opEq); break;
        default: break;
        }
    }

    // An integer with a float gives a float, and 7 / 2 is a float though 7 DIV 2 stays an integer.
    // The comparison test comes last and overrides these: 1 < 2.5 is Boolean.
    TfsTypeRec result = left;
    if (fits) {
        const auto isInt = [](TfsVarType t) { return t == fvtInt || t == fvtInt64; };
        if ((left.Typ == fvtInt && right.Typ == fvtFloat) || (left.Typ == fvtFloat && right.Typ == fvtInt)
            || (left.Typ == fvtFloat && right.Typ == fvtInt64) || (left.Typ == fvtInt64 && right.Typ == fvtFloat))
            result = {fvtFloat, QString()};
        if (o == opDivFloat && isInt(left.Typ) && isInt(right.Typ))
            result = {fvtFloat, QString()};
        if (IsComparison(o) || o == opIn || o == opIs)
            result = {fvtBool, QString()};
    } else if (errorPos.isEmpty()) {
        errorPos = op->SourcePos();
    }
    op->SetTyp(result.Typ);
    op->SetTypeName(result.TypeName);
    return result;
}

// Returns the position of the first type mismatch, or an empty string. A repeated call changes
// nothing and returns empty.
QString TfsExpression::Finalize()
{
    if (finalized_)
        return {};
    finalized_ = true;
    // The local holds the tree while the placeholder root is destroyed; the parent link to that
    // root is then cleared. An empty expression leaves node_ null and reads as Null.
    std::unique_ptr<TfsExpressionNode> child = std::move(node_->left_);
    node_ = std::move(child);
    if (node_)
        node_->parent_ = nullptr;
    curNode_ = node_.get();

    QString errorPos;
    const TfsTypeRec rec = Check(node_.get(), errorPos);
    SetTyp(rec.Typ);
    SetTypeName(rec.TypeName);
    rootDesignator_ = dynamic_cast<TfsDesignatorNode*>(node_.get());
    // Writable only if the whole expression is one writable designator: a, or (a), whose brackets
    // are gone by now, but not a + 1.
    SetIsReadOnly(!(rootDesignator_ && !rootDesignator_->Designator()->IsReadOnly()));
    return errorPos;
}

Variant TfsExpression::GetValue()
{
    return node_ ? node_->GetValue() : Variant::Null();
}

void TfsExpression::SetValue(const Variant& value)
{
    if (IsReadOnly())
        return;
    if (rootDesignator_)
        rootDesignator_->Designator()->SetValue(value);
}

// Null for an operator, a set or an empty expression. A constant is answered with its own node, so
// the pointer lives no longer than the tree.
TfsCustomVariable* TfsExpression::SingleItem() const
{
    if (auto* designatorNode = dynamic_cast<TfsDesignatorNode*>(node_.get()))
        return designatorNode->Var();
    if (node_ && !node_->IsOperator() && !dynamic_cast<TfsSetNode*>(node_.get()))
        return node_.get();
    return nullptr;
}

// For x := x + 5 this returns "+" and keeps only the 5, which the caller must then combine with x.
// A single space means nothing was changed. Call it after Finalize; before that the root is the
// placeholder and nothing matches.
QString TfsExpression::Optimize(TfsDesignator* Designator)
{
    const QString none = QStringLiteral(" ");
    auto* root = dynamic_cast<TfsOperatorNode*>(node_.get());
    if (!Designator || !Designator->DirectVariable() || !root)
        return none;
    const TfsOperatorType o = root->Op();
    if (o != opPlus && o != opMinus && o != opMul && o != opDivFloat)
        return none;
    // The BasicScript "&" is not an addition of numbers, so it never becomes "+=".
    if (root->strCat_)
        return none;
    TfsCustomVariable* target = Designator->DirectVariable();
    const auto sameVariable = [target](TfsExpressionNode* n) {
        auto* d = dynamic_cast<TfsDesignatorNode*>(n);
        return d && d->Designator()->DirectVariable() == target;
    };
    const auto opText = [o] {
        switch (o) {
        case opPlus: return QStringLiteral("+");
        case opMinus: return QStringLiteral("-");
        case opMul: return QStringLiteral("*");
        default: return QStringLiteral("/");
        }
    };
    std::unique_ptr<TfsExpressionNode> kept;
    // With the target on the left all four operators fit. On the right only + and * do, as 5 - x
    // is not x - 5, and strings and Variants are left out because "a" + x is not x + "a".
    if (sameVariable(root->Left()) && root->Right()) {
        kept = std::move(root->right_);
    } else if (sameVariable(root->Right()) && root->Left() && (o == opPlus || o == opMul) && target->Typ() != fvtString
               && target->Typ() != fvtVariant) {
        kept = std::move(root->left_);
    } else {
        return none;
    }
    const QString result = opText();
    // Assigning node_ destroys the old root and the dropped operand, so the link to the root is
    // cleared first. The type and read-only state stay as Finalize set them for the whole
    // expression.
    kept->parent_ = nullptr;
    node_ = std::move(kept);
    curNode_ = node_.get();
    rootDesignator_ = dynamic_cast<TfsDesignatorNode*>(node_.get());
    return result;
}

} // namespace vizadivive
