/*
 * Runs small chart scripts in PascalScript and in JScript and checks that both end with the same
 * result text. The fixture enrols the classes, graphics and chart modules before a script is run,
 * and a table pairs equivalent sources with the one text both must give. A script that raises
 * yields a text starting with "error: ", so failures are compared in the same way as values.
 */
#include "module_script.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/script/chart_module.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/graphics_module.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

class ChartModule : public ModuleScriptTest {
protected:
    void SetUp() override { Enrol<TfsClassesModule, TfsGraphicsModule, TfsChartModule>(); }
};

struct ChartCase {
    const char* name;
    const char* pascal;
    const char* jscript;
    const char* result;
};

// The expected texts are joined without separators. In the last row three ordinals give "861", so
// smsXValue must be 8, bsRectGradient 6 and aRightAxis 1; "0Sales" is BoolToStr of False followed
// by the title.
const ChartCase kCases[] = {
    {"three points after Delete(0) count 2",
     "var r: String; s: TLineSeries;\nbegin\n  s := TLineSeries.Create(nil);\n  s.Add(1, 'a', clRed);\n  s.Add(2, 'b', "
     "clRed);\n"
     "  s.Add(3.5, 'c', clBlue);\n  s.Delete(0);\n  r := IntToStr(s.Count);\n  s.Free;\nend.",
     "var s = new TLineSeries(nil);\ns.Add(1, \"a\", clRed);\ns.Add(2, \"b\", clRed);\ns.Add(3.5, \"c\", "
     "clBlue);\ns.Delete(0);\n"
     "r = IntToStr(s.Count());\ns.Free();",
     "2"},
    {"Active and the published Title",
     "var r: String; s: TBarSeries;\nbegin\n  s := TBarSeries.Create(nil);\n  s.Active := False;\n  s.Title := "
     "'Sales';\n"
     "  r := BoolToStr(s.Active) + s.Title;\n  s.Clear;\n  s.Free;\nend.",
     "var s = new TBarSeries(nil);\ns.Active = false;\ns.Title = \"Sales\";\nr = BoolToStr(s.Active) + "
     "s.Title;\ns.Clear();\ns.Free();",
     "0Sales"},
    {"deleting a point that is not there raises",
     "var r: String; s: TPieSeries;\nbegin\n  s := TPieSeries.Create(nil);\n  s.Delete(0);\nend.",
     "var s = new TPieSeries(nil);\ns.Delete(0);", "error: List index out of bounds (0)"},
    {"enumerations count from 0",
     "var r: String;\nbegin\n  r := IntToStr(smsXValue) + IntToStr(bsRectGradient) + IntToStr(aRightAxis);\nend.",
     "r = IntToStr(smsXValue) + IntToStr(bsRectGradient) + IntToStr(aRightAxis);", "861"},
};

class ChartScripts : public ChartModule, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartScripts, PascalScriptAndJScriptAgree)
{
    const ChartCase& c = GetParam();
    for (const auto& [language, source] : {std::pair{"PascalScript", c.pascal}, std::pair{"JScript", c.jscript}})
        EXPECT_EQ(Run(language, source), c.result) << language;
}

INSTANTIATE_TEST_SUITE_P(Members, ChartScripts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChartCase>& info) {
                             // Google Test accepts letters, digits and underscores in a parameter
                             // name, so other characters become underscores: "Delete(0) count"
                             // turns into "Delete_0__count". Names must stay distinct after that.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
