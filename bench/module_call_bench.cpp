// Member calls of the base-class module from PascalScript against the same
// string-list calls made directly in C++: the cost per call of name
// dispatch and Variant conversion.
#include "platform/runtime/string_list.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <benchmark/benchmark.h>

using namespace vizadivive;

namespace {

// The script sources below spell this count out as 1000000, so the two must change together;
// otherwise the call rate reported for the script would be wrong.
constexpr int kCalls = 1000000;

// Each loop makes kCalls calls of one member; items are counted as calls.
const char* const kLoops[] = {
    "var l: TStringList; i: Integer;\nbegin\n  l := TStringList.Create;\n"
    "  for i := 1 to 1000000 do l.Add('x');\n  l.Free;\nend.",
    "var l: TStringList; i: Integer; s: String;\nbegin\n  l := TStringList.Create;\n  l.Add('x');\n"
    "  for i := 1 to 1000000 do s := l[0];\n  l.Free;\nend.",
    "var l: TStringList; i: Integer; s: String;\nbegin\n  l := TStringList.Create;\n  l.Add('k=v');\n"
    "  for i := 1 to 1000000 do s := l.Values['k'];\n  l.Free;\nend.",
};

// The argument picks the entry of kLoops. Setup and compilation stay outside the timed loop, so an
// iteration is one Execute: creating the list, a million calls and freeing the list.
void BM_ScriptMemberCalls(benchmark::State& state)
{
    fsInitializeScriptLanguages();
    TfsScript script;
    script.AddRTTI();
    script.SetAddedBy(TfsModuleMarker);
    script.Add(QString(), std::make_unique<TfsClassesModule>(&script));
    script.SetAddedBy(TfsNoOwner);
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    script.SetLines(QString::fromLatin1(kLoops[state.range(0)]).split(QLatin1Char('\n')));
    // Returning after SkipWithError ends this case with the script's own error message and leaves
    // the other cases to run.
    if (!script.Compile()) {
        state.SkipWithError(script.ErrorMsg().toStdString().c_str());
        return;
    }
    for (auto _ : state)
        script.Execute();
    state.SetItemsProcessed(state.iterations() * kCalls);
}
// Arguments 0 to 2 index the three entries of kLoops, so a new loop needs a wider range here.
BENCHMARK(BM_ScriptMemberCalls)->ArgName("Add_Strings_Values")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_CppMemberCalls(benchmark::State& state)
{
    for (auto _ : state) {
        // Built and destroyed within the iteration, because the script also creates and frees its
        // list on each run.
        platform::TStringList list;
        if (state.range(0) == 0) {
            for (int i = 0; i < kCalls; ++i)
                list.Add(QStringLiteral("x"));
        } else {
            list.Add(state.range(0) == 1 ? QStringLiteral("x") : QStringLiteral("k=v"));
            QString s;
            for (int i = 0; i < kCalls; ++i) {
                s = state.range(0) == 1 ? list.Strings(0) : list.Values(QStringLiteral("k"));
                // Without this the compiler could drop the reads, as s is not used afterwards.
                benchmark::DoNotOptimize(s);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CppMemberCalls)->ArgName("Add_Strings_Values")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
