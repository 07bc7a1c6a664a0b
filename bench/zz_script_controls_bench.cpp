// Members of the control and point units called from the second engine's
// interpreter: 10^5 reads and writes of an edit's Left, the same of its
// Caption, and 10^5 Point and Rect constructions, counted as calls. The
// first engine's member calls (BM_ScriptMemberCalls, module_call_bench.cpp)
// run in the same program for comparison:
//   kelvora_bench --benchmark_filter='BM_ZsScriptControlMembers|BM_ScriptMemberCalls'
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <benchmark/benchmark.h>

namespace {

using platform::Variant;

constexpr int kLoops = 100000;

// Each program makes two calls per pass: a read and a write, or a Point and
// a Rect.
const char* const kPrograms[] = {
    "program Bench;\nvar i, n: Integer;\nbegin\n  for i := 1 to 100000 do\n  begin\n"
    "    n := Edit1.Left;\n    Edit1.Left := (n + 1) mod 50;\n  end;\nend.",
    "program Bench;\nvar i: Integer; s: string;\nbegin\n  for i := 1 to 100000 do\n  begin\n"
    "    s := Edit1.Caption;\n    Edit1.Caption := 'x';\n  end;\nend.",
    "program Bench;\nvar i: Integer; p: TPoint; r: TRect;\nbegin\n  for i := 1 to 100000 do\n  begin\n"
    "    p := Point(i, 2);\n    r := Rect(1, 2, i, 4);\n  end;\nend.",
};

void BM_ZsScriptControlMembers(benchmark::State& state)
{
    zivurozuzidev::zsLibraryAdaptersStartup();
    zivurozuzidev::zsControlAdaptersStartup();
    {
        platform::TForm form(nullptr);
        auto* edit = new platform::TEdit(&form);
        edit->SetParent(&form);
        zivurozuzidev::TZsInterpreterProgram program;
        program.OnGetValue = [edit](zivurozuzidev::IZsInterpreter*, const QString& name, Variant& value,
                                    zivurozuzidev::TZsInterpreterArgs& args, bool& done) {
            if (args.Obj.IsEmpty() && name == QLatin1String("Edit1")) {
                value = zivurozuzidev::ZsObjectToVariant(edit);
                done = true;
            }
        };
        program.SetSource(QString::fromLatin1(kPrograms[state.range(0)]));
        for (auto _ : state) {
            try {
                program.Run();
            } catch (const platform::Exception& e) {
                state.SkipWithError(e.Message().toStdString().c_str());
                break;
            }
        }
    }
    zivurozuzidev::zsLibraryAdaptersShutdown();
    state.SetItemsProcessed(state.iterations() * kLoops * 2);
}
BENCHMARK(BM_ZsScriptControlMembers)->ArgName("Left_Caption_PointRect")->DenseRange(0, 2)->Unit(
    benchmark::kMillisecond);

} // namespace
