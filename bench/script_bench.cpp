#include "script_loop.h"
#include "timing.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// One program, compiled by the script engine from PascalScript source and
// run by QJSEngine from the same program in JavaScript: 10^6 iterations of
// integer arithmetic, a short string build and a call of a script function.
// The combined benchmark reports the ratio of the two run times. The last
// one measures Evaluate on report expressions.
namespace {

using namespace vizadivive;

using scriptloop::kJavaScript;
using scriptloop::kPascal;
using bench::Median;
using bench::Minimum;
using bench::Seconds;

struct CompiledPascal {
    CompiledPascal()
    {
        fsInitializeScriptLanguages();
        script.AddRTTI();
        script.SetLines(QString::fromUtf8(kPascal).split(QLatin1Char('\n')));
        if (!script.Compile())
            throw std::runtime_error(script.ErrorMsg().toStdString());
    }
    TfsScript script;
};

void BM_PascalScriptLoop(benchmark::State& state)
{
    CompiledPascal pascal;
    for (auto _ : state)
        pascal.script.Execute();
    benchmark::DoNotOptimize(pascal.script.Variables(QStringLiteral("n")));
}
BENCHMARK(BM_PascalScriptLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// Compiling the program: the grammar walk and the program builder.
void BM_PascalScriptCompile(benchmark::State& state)
{
    fsInitializeScriptLanguages();
    TfsScript script;
    script.AddRTTI();
    script.SetLines(QString::fromUtf8(kPascal).split(QLatin1Char('\n')));
    for (auto _ : state) {
        script.Clear();
        benchmark::DoNotOptimize(script.Compile());
    }
}
BENCHMARK(BM_PascalScriptCompile)->Unit(benchmark::kMicrosecond);

void BM_QJSEngineLoop(benchmark::State& state)
{
    QJSEngine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.evaluate(QString::fromUtf8(kJavaScript)).toInt());
}
BENCHMARK(BM_QJSEngineLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration runs both programs once; the ratio is ours over QJSEngine's
// (below 1: ours is faster), per run, as minimum and median.
void BM_PascalScriptVersusQJSEngine(benchmark::State& state)
{
    CompiledPascal pascal;
    QJSEngine engine;
    std::vector<double> pascalMs;
    std::vector<double> jsMs;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double p = Seconds([&] { pascal.script.Execute(); });
        const double j = Seconds([&] { engine.evaluate(QString::fromUtf8(kJavaScript)); });
        pascalMs.push_back(1000 * p);
        jsMs.push_back(1000 * j);
        ratios.push_back(j > 0 ? p / j : 0);
    }
    if (pascal.script.Variables(QStringLiteral("n")).AsInteger()
        != engine.evaluate(QString::fromUtf8(kJavaScript)).toInt())
        state.SkipWithError("the two programs disagree");
    state.counters["pascal_min_ms"] = Minimum(pascalMs);
    state.counters["pascal_median_ms"] = Median(pascalMs);
    state.counters["qjs_min_ms"] = Minimum(jsMs);
    state.counters["qjs_median_ms"] = Median(jsMs);
    state.counters["ratio_min"] = Minimum(ratios);
    state.counters["ratio_median"] = Median(ratios);
}
BENCHMARK(BM_PascalScriptVersusQJSEngine)->Unit(benchmark::kMillisecond)->Iterations(5);

// The expressions of a report's text objects, evaluated once per row after
// the host set the row's values: 10^5 rows of five expressions per iteration.
const char* const kReportExpressions[] = {
    "amount * 2",
    "'Page ' + IntToStr(n)",
    "FormatFloat('#,##0.00', amount)",
    "Copy(name, 1, 3) + UpperCase(city)",
    "name + ' ' + city",
};

void BM_ReportExpressionsEvaluate(benchmark::State& state)
{
    constexpr int kRows = 100000;
    const QString names[] = {QStringLiteral("Ann"), QStringLiteral("Boris"), QStringLiteral("Chen")};
    const QString cities[] = {QStringLiteral("Oslo"), QStringLiteral("Lyon"), QStringLiteral("Porto")};
    fsInitializeScriptLanguages();
    TfsScript script;
    script.AddRTTI();
    script.AddVariable(QStringLiteral("amount"), QStringLiteral("Extended"), Variant(0.0));
    script.AddVariable(QStringLiteral("n"), QStringLiteral("Integer"), Variant(0));
    script.AddVariable(QStringLiteral("name"), QStringLiteral("String"), Variant(QString()));
    script.AddVariable(QStringLiteral("city"), QStringLiteral("String"), Variant(QString()));
    std::vector<QString> expressions;
    for (const char* text : kReportExpressions)
        expressions.push_back(QString::fromUtf8(text));

    std::vector<double> rates;
    for (auto _ : state) {
        const double seconds = Seconds([&] {
            for (int row = 0; row < kRows; ++row) {
                script.SetVariables(QStringLiteral("amount"), Variant(row * 1.25));
                script.SetVariables(QStringLiteral("n"), Variant(row / 40 + 1));
                script.SetVariables(QStringLiteral("name"), Variant(names[row % 3]));
                script.SetVariables(QStringLiteral("city"), Variant(cities[row % 3]));
                for (const QString& expression : expressions)
                    benchmark::DoNotOptimize(script.Evaluate(expression));
            }
        });
        rates.push_back(double(kRows) * double(expressions.size()) / seconds);
    }
    if (script.EvaluteRiseError())
        state.SkipWithError("an expression did not compile");
    state.counters["evaluations_per_s_min"] = Minimum(rates);
    state.counters["evaluations_per_s_median"] = Median(rates);
}
BENCHMARK(BM_ReportExpressionsEvaluate)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
