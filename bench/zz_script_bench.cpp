/*
 * Times script programs held here as text and checks their results through the variables they
 * leave behind. Each benchmark first starts the library units, then gives its source to an
 * interpreter program, runs it or calls a procedure in it, and looks a global variable up by unit
 * and name. The units must be up before the program is made and stay up until it is gone. The
 * comparison and the row benchmark report a failed check as an error, so a fast but wrong run does
 * not pass as a result.
 */
#include "script_loop.h"
#include "timing.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QJSEngine>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <vector>

// The second engine's script interpreter on the loop program of
// script_bench.cpp (10^6 iterations of integer arithmetic, a call of a
// script function and a short string build), against QJSEngine and the
// first engine's PascalScript running the same program in one process; and
// host calls of a short script procedure, as a report makes one per row.
namespace {

using platform::Variant;
using scriptloop::kJavaScript;
using scriptloop::kPascal;
using bench::Median;
using bench::Minimum;
using bench::Seconds;

// The unit name Bench and the global n are what UnitVariable looks up later. Since * and mod bind
// equally and from the left, Step adds (b * 3) mod 7: n goes 3, 9, 11 for i = 1, 2, 3. The other
// engines' programs must compute the same n.
const char* const kZivuroZuzidev = "program Bench;\n"
                                   "var i, n: Integer; s: string;\n"
                                   "function Step(a, b: Integer): Integer;\n"
                                   "begin\n  Result := a + b * 3 mod 7;\nend;\n"
                                   "begin\n"
                                   "  n := 0;\n"
                                   "  for i := 1 to 1000000 do\n"
                                   "  begin\n"
                                   "    n := Step(n, i) mod 100000;\n"
                                   "    s := 'n' + VarToStr(i mod 10);\n"
                                   "  end;\n"
                                   "end.";

// The procedure a report calls once per row.
const char* const kRowEvent = "unit Report;\n"
                              "var Total, Count, Last: Integer;\n"
                              "procedure OnRow(Row: Integer);\n"
                              "begin\n"
                              "  Total := (Total + Row) mod 1000000;\n"
                              "  Count := Count + 1;\n"
                              "  Last := Row mod 7;\n"
                              "end;\n"
                              "end.";

// Declared ahead of the program in each benchmark, so that its destructor shuts the units down
// after the program has been destroyed.
struct LibraryUnits {
    LibraryUnits() { zivurozuzidev::zsLibraryAdaptersStartup(); }
    ~LibraryUnits() { zivurozuzidev::zsLibraryAdaptersShutdown(); }
};

// Gives an empty Variant when the unit or the variable is not found. The value is returned as a
// copy, so it does not depend on the program afterwards.
Variant UnitVariable(const zivurozuzidev::TZsInterpreterProgram& program, const char* unit, const char* name)
{
    const zivurozuzidev::TZsInterpreterVar* var =
        program.Adapter().SrcVarList().FindVar(QString::fromLatin1(unit), QString::fromLatin1(name));
    return var != nullptr ? var->Value : Variant();
}

// One program object is run again and again. The script sets n to 0 itself, so every run does the
// same work.
void BM_ZsScriptLoop(benchmark::State& state)
{
    const LibraryUnits units;
    zivurozuzidev::TZsInterpreterProgram program;
    program.SetSource(QString::fromUtf8(kZivuroZuzidev));
    for (auto _ : state)
        program.Run();
    benchmark::DoNotOptimize(UnitVariable(program, "Bench", "n"));
}
BENCHMARK(BM_ZsScriptLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration runs the three programs once; the ratios are this
// interpreter's time over QJSEngine's and over PascalScript's (below 1: this
// one is faster), per run, as minimum and median.
void BM_ZsScriptVersusQJSEngineAndPascalScript(benchmark::State& state)
{
    const LibraryUnits units;
    zivurozuzidev::TZsInterpreterProgram program;
    program.SetSource(QString::fromUtf8(kZivuroZuzidev));
    vizadivive::fsInitializeScriptLanguages();
    vizadivive::TfsScript pascal;
    pascal.AddRTTI();
    // The script takes its source as a list of lines, hence the split.
    pascal.SetLines(QString::fromUtf8(kPascal).split(QLatin1Char('\n')));
    // PascalScript is compiled once, outside the timing, whereas each call of evaluate below also
    // includes parsing the JavaScript text.
    if (!pascal.Compile())
        throw std::runtime_error(pascal.ErrorMsg().toStdString());
    QJSEngine engine;
    std::vector<double> zsMs;
    std::vector<double> jsMs;
    std::vector<double> pascalMs;
    std::vector<double> versusJs;
    std::vector<double> versusPascal;
    for (auto _ : state) {
        // The three run right after each other, so a slow spell of the machine tends to hit all of
        // them, and the ratio is formed within one iteration: 60 ms against 40 ms gives 1.5.
        const double z = Seconds([&] { program.Run(); });
        const double j = Seconds([&] { engine.evaluate(QString::fromUtf8(kJavaScript)); });
        const double p = Seconds([&] { pascal.Execute(); });
        zsMs.push_back(1000 * z);
        jsMs.push_back(1000 * j);
        pascalMs.push_back(1000 * p);
        versusJs.push_back(j > 0 ? z / j : 0);
        versusPascal.push_back(p > 0 ? z / p : 0);
    }
    const int n = UnitVariable(program, "Bench", "n").AsInteger();
    // evaluate returns the value of the script's last statement, so the JavaScript program has to
    // end with n. This additional run is not timed.
    if (n != engine.evaluate(QString::fromUtf8(kJavaScript)).toInt()
        || n != pascal.Variables(QStringLiteral("n")).AsInteger())
        state.SkipWithError("the programs disagree");
    state.counters["zs_min_ms"] = Minimum(zsMs);
    state.counters["zs_median_ms"] = Median(zsMs);
    state.counters["qjs_min_ms"] = Minimum(jsMs);
    state.counters["qjs_median_ms"] = Median(jsMs);
    state.counters["pascal_min_ms"] = Minimum(pascalMs);
    state.counters["pascal_median_ms"] = Median(pascalMs);
    state.counters["ratio_qjs_min"] = Minimum(versusJs);
    state.counters["ratio_qjs_median"] = Median(versusJs);
    state.counters["ratio_pascal_min"] = Minimum(versusPascal);
    state.counters["ratio_pascal_median"] = Median(versusPascal);
}
BENCHMARK(BM_ZsScriptVersusQJSEngineAndPascalScript)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10^5 host calls of a three-statement procedure, one per report row.
void BM_ZsScriptRowEvents(benchmark::State& state)
{
    constexpr int kRows = 100000;
    const LibraryUnits units;
    zivurozuzidev::TZsInterpreterProgram program;
    program.SetSource(QString::fromUtf8(kRowEvent));
    // Compiled ahead, so that the first measured rate holds calls alone.
    program.Compile();
    const QString name = QStringLiteral("OnRow");
    std::vector<double> rates;
    for (auto _ : state) {
        const double seconds = Seconds([&] {
            for (int row = 0; row < kRows; ++row)
                program.CallFunction(name, {Variant(row)});
        });
        rates.push_back(kRows / seconds);
    }
    // Count is not reset between iterations, so five of them must end at 500,000.
    if (UnitVariable(program, "Report", "Count").AsInt64() != qint64(kRows) * state.iterations())
        state.SkipWithError("calls were lost");
    // These are rates, not times: the minimum is the slowest iteration.
    state.counters["calls_per_s_min"] = Minimum(rates);
    state.counters["calls_per_s_median"] = Median(rates);
}
BENCHMARK(BM_ZsScriptRowEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
