/*
 * Tests how hand-built expression trees are typed, evaluated and rewritten, without any script
 * text being parsed. The builder E collects constants, variables, designators and operators in
 * reading order, and Done() turns them into a tree that GetValue() evaluates. Variables belong to
 * the fixture's script and are read on each evaluation, so several tests build a tree once, change
 * a variable and evaluate again. Other tests look at the steps around evaluation: the operator
 * position reported for operands that do not fit, the rewrite into a compound assignment, and the
 * refusal of trees that are too deep.
 */
#include "script_trees.h"

#include "platform/runtime/exceptions.h"

#include <gtest/gtest.h>

using namespace vizadivive;
using namespace scripttrees;

namespace {

// A row holds a builder, not a finished tree, so the tree is created inside the loop, under the
// trace that names the row. The type is checked apart from the value because operators differ in
// it: 7 / 2 must give a varDouble, 7 div 2 a varInteger.
struct ExprCase {
    const char* name;
    std::function<std::unique_ptr<TfsExpression>(TfsScript&)> build;
    Variant expected;
    platform::TVarType expectedType;
};

class ExpressionTest : public testing::Test {
protected:
    // googletest creates a new fixture for each test, so names such as "x" can be declared again
    // without meeting an earlier test's variable. The basic types go in first, before a test
    // declares variables.
    void SetUp() override { AddBasicTypes(s); }
    TfsScript s;
};

} // namespace

TEST_F(ExpressionTest, PrioritiesAssociationAndOperators)
{
    TfsVariable* a = NewVar(s, "a", fvtBool, Variant(true));
    TfsVariable* b = NewVar(s, "b", fvtBool, Variant(false));
    TfsVariable* c = NewVar(s, "c", fvtBool, Variant(false));
    // A variant that holds text separates two operators on the same operands: strcat joins '1' and
    // 2 to "12", while + converts the text and gives 3.0 as a double. With two integers strcat
    // adds as well, so 2 strcat 3 is 5.
    TfsVariable* v1 = NewVar(s, "v1", fvtVariant, Variant(QStringLiteral("1")));

    // Several rows have values that only one grouping can produce. 10 - 4 - 3 is 3 from the left
    // but 9 from the right; 7 mod 3 shl 2 is 1 shl 2 = 4, while shifting first would give 7 mod 12
    // = 7. In 2 * -3 + 1 the minus takes only the 3, giving -5; taking 3 + 1 would give -8. The
    // operator "unminus" is the sign, as opposed to the binary "-".
    const ExprCase cases[] = {
        {"2 + 3 * 4", [](TfsScript& s) { return E(s).C(2).Op("+").C(3).Op("*").C(4).Done(); }, Variant(14),
         platform::varInteger},
        {"(2 + 3) * 4", [](TfsScript& s) { return E(s).Op("(").C(2).Op("+").C(3).Op(")").Op("*").C(4).Done(); },
         Variant(20), platform::varInteger},
        {"2 * (3 + 4) - 1",
         [](TfsScript& s) { return E(s).C(2).Op("*").Op("(").C(3).Op("+").C(4).Op(")").Op("-").C(1).Done(); },
         Variant(13), platform::varInteger},
        {"10 - 4 - 3", [](TfsScript& s) { return E(s).C(10).Op("-").C(4).Op("-").C(3).Done(); }, Variant(3),
         platform::varInteger},
        {"-2 * 3", [](TfsScript& s) { return E(s).Op("unminus").C(2).Op("*").C(3).Done(); }, Variant(-6),
         platform::varInteger},
        {"2 * -3 + 1", [](TfsScript& s) { return E(s).C(2).Op("*").Op("unminus").C(3).Op("+").C(1).Done(); },
         Variant(-5), platform::varInteger},
        {"7 / 2", [](TfsScript& s) { return E(s).C(7).Op("/").C(2).Done(); }, Variant(3.5), platform::varDouble},
        {"7 div 2", [](TfsScript& s) { return E(s).C(7).Op("div").C(2).Done(); }, Variant(3), platform::varInteger},
        {"7 mod 3 shl 2", [](TfsScript& s) { return E(s).C(7).Op("mod").C(3).Op("SHL").C(2).Done(); }, Variant(4),
         platform::varInteger},
        {"5 or 2 (bitwise)", [](TfsScript& s) { return E(s).C(5).Op("or").C(2).Done(); }, Variant(7),
         platform::varInteger},
        {"6 xor 3", [](TfsScript& s) { return E(s).C(6).Op("xor").C(3).Done(); }, Variant(5), platform::varInteger},
        {"not a = b is (not a) = b", [a, b](TfsScript& s) { return E(s).Op("not").V(a).Op("=").V(b).Done(); },
         Variant(true), platform::varBoolean},
        {"a = b and c is a = (b and c)",
         [a, b, c](TfsScript& s) { return E(s).V(a).Op("=").V(b).Op("and").V(c).Done(); }, Variant(false),
         platform::varBoolean},
        {"1 < 2 = true", [](TfsScript& s) { return E(s).C(1).Op("<").C(2).Op("=").C(true).Done(); }, Variant(true),
         platform::varBoolean},
        {"'ab' + 'c'", [](TfsScript& s) { return E(s).C(QStringLiteral("ab")).Op("+").C(QStringLiteral("c")).Done(); },
         Variant(QStringLiteral("abc")), platform::varUString},
        {"variant '1' strcat 2 joins", [v1](TfsScript& s) { return E(s).V(v1).Op("strcat").C(2).Done(); },
         Variant(QStringLiteral("12")), platform::varUString},
        {"variant '1' + 2 adds", [v1](TfsScript& s) { return E(s).V(v1).Op("+").C(2).Done(); }, Variant(3.0),
         platform::varDouble},
        {"2 strcat 3 adds", [](TfsScript& s) { return E(s).C(2).Op("strcat").C(3).Done(); }, Variant(5),
         platform::varInteger},
        {"unbalanced ) is ignored", [](TfsScript& s) { return E(s).C(1).Op(")").Op("+").C(2).Done(); }, Variant(3),
         platform::varInteger},
    };
    // The loop variable hides the script variable c declared above. The builders are not affected,
    // since they copied that pointer when the table was created.
    for (const ExprCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = c.build(s);
        // Evaluated once, so the type and the value are checked on the same result.
        const Variant v = e->GetValue();
        EXPECT_EQ(v.VarType(), c.expectedType);
        EXPECT_TRUE(v == c.expected) << platform::VarToStr(v).toStdString();
    }
}

TEST_F(ExpressionTest, ShortCircuitOnlyForBooleans)
{
    // Counts the runs of F, the only way to see from outside whether the right operand was
    // evaluated.
    int calls = 0;
    s.AddMethod(QStringLiteral("function F: Boolean"),
                TfsCallMethodEvent([&calls](platform::TObject*, const platform::TClassInfo*, const QString&, Variant&) {
                    ++calls;
                    return Variant(true);
                }));
    TfsVariable* x = NewVar(s, "x", fvtBool, Variant(true));
    TfsCustomVariable* f = s.Find(QStringLiteral("F"));

    // x is true, which settles the "or", so F must not run and the count stays 0.
    auto orExpr = E(s).V(x).Op("or").D(Dsgn(s, f)).Done();
    EXPECT_TRUE(orExpr->GetValue().AsBoolean());
    EXPECT_EQ(calls, 0);

    // A false left side settles "and" in the same way. F would return true, so an unchanged count
    // is what proves the skip.
    x->SetValue(Variant(false));
    auto andExpr = E(s).V(x).Op("and").D(Dsgn(s, f)).Done();
    EXPECT_FALSE(andExpr->GetValue().AsBoolean());
    EXPECT_EQ(calls, 0);
    // This tree was built while x was true. It reads x again, finds false, and now has to call F
    // for the first time.
    EXPECT_TRUE(orExpr->GetValue().AsBoolean());
    EXPECT_EQ(calls, 1);
}

TEST_F(ExpressionTest, FinalizeReportsTheFirstOperatorThatDoesNotFit)
{
    TfsVariable* flag = NewVar(s, "flag", fvtBool, Variant(true));
    TfsVariable* text = NewVar(s, "text", fvtString, Variant(QStringLiteral("a")));
    TfsVariable* n = NewVar(s, "n", fvtInt, Variant(1));
    // The object variables below name TComponent as their type, so the class is registered before
    // them. AddClass returns null for a class that is already registered, hence the check that
    // follows.
    auto* cls = s.AddClass(platform::TComponent::StaticClassInfo(), QStringLiteral("TPersistent"));
    TfsVariable* o1 = NewVar(s, "o1", fvtClass, Variant(0), QStringLiteral("TComponent"));
    TfsVariable* o2 = NewVar(s, "o2", fvtClass, Variant(0), QStringLiteral("TComponent"));
    ASSERT_NE(cls, nullptr);

    // An empty errorPos means that the operands fit. In the rows with an error, kind is the type
    // of the left operand: the tree still has a type after the error was recorded.
    struct {
        const char* name;
        std::function<E(TfsScript&)> build;
        const char* errorPos;
        TfsVarType kind;
    } cases[] = {
        {"Boolean < Boolean",
         [flag](TfsScript& s) {
             E e(s);
             // At() gives the position for the item that follows it. Both operands have positions
             // of their own here, so the expected "1:6" shows that the error is placed at the
             // operator.
             e.At("1:1").V(flag).At("1:6").Op("<").At("1:8").V(flag);
             return e;
         },
         "1:6", fvtBool},
        {"object + object",
         [o1, o2](TfsScript& s) {
             E e(s);
             e.V(o1).At("2:3").Op("+").V(o2);
             return e;
         },
         "2:3", fvtClass},
        {"string * integer",
         [text, n](TfsScript& s) {
             E e(s);
             e.V(text).At("3:4").Op("*").V(n);
             return e;
         },
         "3:4", fvtString},
        {"integer / integer is a float",
         [n](TfsScript& s) {
             E e(s);
             e.V(n).Op("/").V(n);
             return e;
         },
         "", fvtFloat},
        {"integer + float is a float",
         [n](TfsScript& s) {
             E e(s);
             e.V(n).Op("+").C(1.5);
             return e;
         },
         "", fvtFloat},
        {"comparison is Boolean",
         [text](TfsScript& s) {
             E e(s);
             e.V(text).Op("<>").C(QStringLiteral("b"));
             return e;
         },
         "", fvtBool},
        {"object = object",
         [o1, o2](TfsScript& s) {
             E e(s);
             e.V(o1).Op("=").V(o2);
             return e;
         },
         "", fvtBool},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The builder is kept in a variable because LastError() is read from it after Done() has
        // handed over the tree.
        E builder = c.build(s);
        auto e = builder.Done();
        EXPECT_EQ(builder.LastError(), QString::fromLatin1(c.errorPos));
        EXPECT_EQ(e->Typ(), c.kind);
    }
}

TEST_F(ExpressionTest, InWithSetConstructorsAndArrays)
{
    // [1, 3..5, 9]
    auto makeSet = [this] {
        auto set = std::make_unique<TfsSetExpression>();
        set->Add(Const(s, Variant(1)));
        set->Add(Const(s, Variant(3)));
        // A null entry marks a range between its neighbours: 3, null, 5 stands for 3..5. The order
        // of the Add calls therefore carries meaning.
        set->Add(nullptr);
        set->Add(Const(s, Variant(5)));
        set->Add(Const(s, Variant(9)));
        return set;
    };
    TfsVariable* x = NewVar(s, "x", fvtInt, Variant(0));
    auto inSet = E(s).V(x).Op("in").Set(makeSet()).Done();
    // The same set as a plain variant array, where Null takes the place of the null entry.
    TfsVariable* arr = NewVar(s, "arr", fvtVariant,
                              platform::VarArrayOf({Variant(1), Variant(3), Variant::Null(), Variant(5), Variant(9)}));
    auto inArray = E(s).V(x).Op("in").V(arr).Done();

    // 4 appears in neither list and is found only through the range. 2 and 6 lie just outside it,
    // and 10 lies beyond the last element.
    const struct {
        int value;
        bool in;
    } cases[] = {{1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}, {9, true}, {10, false}};
    for (const auto& c : cases) {
        x->SetValue(Variant(c.value));
        EXPECT_EQ(inSet->GetValue().AsBoolean(), c.in) << c.value;
        EXPECT_EQ(inArray->GetValue().AsBoolean(), c.in) << c.value;
    }

    // A second set is needed because the first was handed over to the "in" expression. Its value
    // has the layout of arr above: five elements, indexes 0 to 4, with Null at 2 for the range.
    auto set = makeSet();
    const Variant asArray = set->GetValue();
    ASSERT_EQ(platform::VarArrayHighBound(asArray, 1), 4);
    EXPECT_TRUE(platform::VarArrayGet(asArray, {2}).IsNull());
}

TEST_F(ExpressionTest, RuntimeErrorsOfOperatorsPassOut)
{
    // Building succeeds although the operation cannot; the error appears only in GetValue() and
    // must reach the caller with its own exception type.
    auto mulText = E(s).C(QStringLiteral("abc")).Op("*").C(2).Done();
    EXPECT_THROW(mulText->GetValue(), platform::EVariantTypeCastError);
    auto divZero = E(s).C(1).Op("div").C(0).Done();
    EXPECT_THROW(divZero->GetValue(), platform::EDivByZero);
}

TEST_F(ExpressionTest, OptimizeTurnsSelfAdditionIntoCompoundAssignment)
{
    TfsVariable* i = NewVar(s, "i", fvtInt, Variant(0));
    TfsStringVariable* str = NewVar<TfsStringVariable>(s, "str", fvtString);
    TfsVariable* other = NewVar(s, "other", fvtInt, Variant(5));

    // The operator " " means that the expression was left alone. Operands may change places for +
    // on integers, so 1 + i qualifies, but not in 2 - i, nor in 'a' + str, where joining depends
    // on the order.
    struct {
        const char* name;
        std::function<std::unique_ptr<TfsExpression>()> build;
        TfsCustomVariable* target;
        const char* op;
    } cases[] = {
        {"i := i + 1", [&] { return E(s).V(i).Op("+").C(1).Done(); }, i, "+"},
        {"i := 1 + i", [&] { return E(s).C(1).Op("+").V(i).Done(); }, i, "+"},
        {"i := i * 3", [&] { return E(s).V(i).Op("*").C(3).Done(); }, i, "*"},
        {"i := i - 2", [&] { return E(s).V(i).Op("-").C(2).Done(); }, i, "-"},
        {"i := 2 - i stays", [&] { return E(s).C(2).Op("-").V(i).Done(); }, i, " "},
        {"i := other + 1 stays", [&] { return E(s).V(other).Op("+").C(1).Done(); }, i, " "},
        {"str := 'a' + str stays", [&] { return E(s).C(QStringLiteral("a")).Op("+").V(str).Done(); }, str, " "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = c.build();
        // Optimize() only borrows the target designator; it stays owned here and is destroyed at
        // the end of the pass.
        auto d = Dsgn(s, c.target);
        EXPECT_EQ(e->Optimize(d.get()), QString::fromLatin1(c.op));
    }

    // The rewritten expression is the right-hand operand alone.
    auto e = E(s).V(i).Op("+").C(7).Done();
    auto d = Dsgn(s, i);
    // Fatal on failure, because the statement below is right only for the rewritten expression.
    ASSERT_EQ(e->Optimize(d.get()), QStringLiteral("+"));
    TfsAssignPlusStmt stmt(&s, QString(), QString(), std::move(d), std::move(e));
    // Two runs give 1 + 7 + 7 = 15. Had the expression still been i + 7, the runs would give 1 + 8
    // = 9 and then 9 + 16 = 25.
    i->SetValue(Variant(1));
    stmt.Execute();
    stmt.Execute();
    EXPECT_EQ(i->GetValue().AsInteger(), 15);
}

TEST_F(ExpressionTest, OverlongOperatorChainsAreRefusedWhileBuilding)
{
    // A chain of one level is as deep as it is long; a long but sensible one
    // still evaluates, an absurd one is refused before its tree can exhaust the stack.
    struct {
        // The limit lies somewhere from 2048 to 100000 operators; the rows pin no exact number
        // beyond the 2047 that must still work.
        int operators;
        bool refused;
    } cases[] = {{1000, false}, {2047, false}, {100000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operators);
        auto build = [&] {
            E e(s);
            e.C(1);
            for (int k = 0; k < c.operators; ++k)
                e.Op("+").C(1);
            return e.Done();
        };
        if (c.refused) {
            // The error may come from any Op() call or from Done(), so the whole build sits in the
            // try block. Catching by hand also allows the message to be compared.
            try {
                build();
                ADD_FAILURE() << "no error";
            } catch (const platform::Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Script is too complex to compile"));
            }
        } else {
            // One constant more than operators, all of them 1, so 2047 operators add up to 2048.
            EXPECT_EQ(build()->GetValue().AsInteger(), c.operators + 1);
        }
    }
}
