#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

// One program, compiled by the script engine from PascalScript source and
// run by QJSEngine from the same program in JavaScript: 10^6 iterations of
// integer arithmetic, a short string build and a call of a script function.
// The combined benchmark reports the ratio of the two run times.
namespace {

using namespace vizadivive;

const char* const kPascal =
    "var i, n: Integer; s: String;\n"
    "function Step(a, b: Integer): Integer;\n"
    "begin\n  Result := a + b * 3 mod 7;\nend;\n"
    "begin\n"
    "  n := 0;\n"
    "  for i := 1 to 1000000 do\n"
    "  begin\n"
    "    n := Step(n, i) mod 100000;\n"
    "    s := 'n' + IntToStr(i mod 10);\n"
    "  end;\n"
    "end.";

const char* const kJavaScript =
    "(function () {\n"
    "  function step(a, b) { return a + b * 3 % 7; }\n"
    "  var n = 0, s = '';\n"
    "  for (var i = 1; i <= 1000000; i++) {\n"
    "    n = step(n, i) % 100000;\n"
    "    s = 'n' + String(i % 10);\n"
    "  }\n"
    "  return n;\n"
    "})()";

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "kelvora_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
}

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

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
    EnsureApplication();
    QJSEngine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.evaluate(QString::fromUtf8(kJavaScript)).toInt());
}
BENCHMARK(BM_QJSEngineLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PascalScriptVersusQJSEngine(benchmark::State& state)
{
    EnsureApplication();
    CompiledPascal pascal;
    QJSEngine engine;
    double pascalSeconds = 0;
    double jsSeconds = 0;
    for (auto _ : state) {
        pascalSeconds += Seconds([&] { pascal.script.Execute(); });
        jsSeconds += Seconds([&] { engine.evaluate(QString::fromUtf8(kJavaScript)); });
    }
    if (pascal.script.Variables(QStringLiteral("n")).AsInteger() != engine.evaluate(QString::fromUtf8(kJavaScript)).toInt())
        state.SkipWithError("the two programs disagree");
    state.counters["pascal_ms"] = 1000 * pascalSeconds / double(state.iterations());
    state.counters["qjs_ms"] = 1000 * jsSeconds / double(state.iterations());
    state.counters["ratio"] = jsSeconds > 0 ? pascalSeconds / jsSeconds : 0;
}
BENCHMARK(BM_PascalScriptVersusQJSEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
