/*
 * Measures how long the interpreter takes to run a statement tree, with no source text parsed.
 * BuildProgram adds the variables to the script, puts two assignments into the body of a for
 * statement and hands that loop to the script's Statement(). The tree is built once, before timing
 * starts, and each benchmark pass executes it again after setting sum back to 0.
 */
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_designator.h"
#include "vizadivive/script/script_expression.h"
#include "vizadivive/script/script_statements.h"

#include <benchmark/benchmark.h>

// The run-time trees of a small program, built by hand as the compiler builds
// them, so that the interpreter's own cost can be compared with the figures
// the compiled source gives:
//
//   for i := 1 to 1000000 do
//   begin
//     sum := sum + i * 3 mod 7;
//     text := prefix + 'x';
//   end;
namespace {

using namespace vizadivive;

std::unique_ptr<TfsDesignator> VariableDesignator(TfsScript& s, TfsCustomVariable* v)
{
    auto general = std::make_unique<TfsDesignator>(&s);
    general->Add(std::make_unique<TfsDesignatorItem>(v));
    general->Finalize();
    auto fast = std::make_unique<TfsVariableDesignator>(&s);
    // The general designator is finalized before this call and destroyed on return, so the caller
    // receives and owns only the fast one.
    fast->Borrow(general.get());
    return fast;
}

TfsVariable* AddVariable(TfsScript& s, const QString& name, TfsVarType typ, const Variant& value)
{
    auto v = std::make_unique<TfsVariable>(name, typ, QString());
    v->SetValue(value);
    // Taken before the move, which leaves v empty. The pointer is usable only as long as the
    // script keeps the variable.
    TfsVariable* raw = v.get();
    s.Add(name, std::move(v));
    return raw;
}

void BuildProgram(TfsScript& s, int iterations)
{
    TfsVariable* i = AddVariable(s, QStringLiteral("i"), fvtInt, Variant(0));
    TfsVariable* sum = AddVariable(s, QStringLiteral("sum"), fvtInt, Variant(0));
    TfsVariable* text = AddVariable(s, QStringLiteral("text"), fvtString, Variant(QString()));
    TfsVariable* prefix = AddVariable(s, QStringLiteral("prefix"), fvtString, Variant(QStringLiteral("line ")));

    auto from = std::make_unique<TfsExpression>(&s);
    from->AddConst(Variant(1));
    from->Finalize();
    auto to = std::make_unique<TfsExpression>(&s);
    to->AddConst(Variant(iterations));
    to->Finalize();
    auto loop = std::make_unique<TfsForStmt>(&s, QString(), QStringLiteral("1:1"), i, std::move(from), std::move(to));

    // sum := sum + i * 3 mod 7, which the compiler turns into a "+" assignment
    auto arithmetic = std::make_unique<TfsExpression>(&s);
    // Operands and operators go in source order. By Pascal's rules i = 3 adds 9 mod 7 = 2; seven
    // successive values of i add 21, so sum ends at 3,000,000 after 1,000,000 passes.
    arithmetic->AddDesignator(VariableDesignator(s, sum));
    arithmetic->AddOperator(QStringLiteral("+"));
    arithmetic->AddDesignator(VariableDesignator(s, i));
    arithmetic->AddOperator(QStringLiteral("*"));
    arithmetic->AddConst(Variant(3));
    arithmetic->AddOperator(QStringLiteral("mod"));
    arithmetic->AddConst(Variant(7));
    arithmetic->Finalize();
    auto target = VariableDesignator(s, sum);
    // Has to come before the statement below is made, because that takes over both target and the
    // expression.
    arithmetic->Optimize(target.get());
    loop->Add(std::make_unique<TfsAssignPlusStmt>(&s, QString(), QStringLiteral("3:5"), std::move(target),
                                                  std::move(arithmetic)));

    auto concat = std::make_unique<TfsExpression>(&s);
    concat->AddDesignator(VariableDesignator(s, prefix));
    concat->AddOperator(QStringLiteral("+"));
    concat->AddConst(Variant(QStringLiteral("x")));
    concat->Finalize();
    // Text is replaced, not extended: each pass builds "line x" again, so the string work does not
    // grow with the loop count.
    loop->Add(std::make_unique<TfsAssignmentStmt>(&s, QString(), QStringLiteral("4:5"), VariableDesignator(s, text),
                                                  std::move(concat)));
    s.Statement()->Add(std::move(loop));
}

void BM_ScriptTreeLoop(benchmark::State& state)
{
    const int iterations = int(state.range(0));
    TfsScript s;
    BuildProgram(s, iterations);
    for (auto _ : state) {
        // Without the reset, sum would carry over from one execution to the next.
        s.SetVariables(QStringLiteral("sum"), Variant(0));
        s.Execute();
        benchmark::DoNotOptimize(s.Variables(QStringLiteral("sum")));
    }
    // Counts passes of the script loop, not executions, so the reported rate is script iterations
    // per second.
    state.SetItemsProcessed(state.iterations() * iterations);
}
BENCHMARK(BM_ScriptTreeLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
