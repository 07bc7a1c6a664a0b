#include "shell/program_startup.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/persistent.h"
#include "zivurozuzidev/core/resource_manager.h"
#include "zivurozuzidev/script/interpreter_program.h"

#include <gtest/gtest.h>

namespace {

// The program's start-up brings the second engine's core up after the first
// engine, and its shut-down takes it down again.
TEST(ProgramStartup, StartsAndStopsTheSecondEnginesCore)
{
    using namespace zivurozuzidev;
    EXPECT_TRUE(RMRegistryBaseKey().isEmpty());
    shell::ProgramStartup();
    EXPECT_EQ(RMRegistryBaseKey(), QStringLiteral("Software\\QKD SoftWare\\Zivuro Zuzidev"));
    EXPECT_EQ(RMDataSetList().Count(), 0);
    EXPECT_EQ(RMLoadStr(47000), QStringLiteral("确认"));
    EXPECT_EQ(RMBandNames().size(), 22);
    EXPECT_EQ(RMDefaultFontName(), QStringLiteral("宋体"));
    shell::ProgramShutdown();
    EXPECT_TRUE(RMRegistryBaseKey().isEmpty());
}

// The start-up registers the script library units, so that report scripts
// reach System's and Windows' names; the shut-down takes them out again.
TEST(ProgramStartup, RegistersTheScriptLibraryUnits)
{
    using namespace zivurozuzidev;
    const auto run = [] {
        TZsInterpreterProgram program;
        program.SetSource(QStringLiteral("Bounds(1, 2, 3, 4).Right + Length('abc') + MB_ICONQUESTION + dupError"
                                         " + TRMUnicodeStringList.Create.Count"));
        program.Run();
        return program.VResult();
    };
    shell::ProgramStartup();
    EXPECT_TRUE(run() == platform::Variant(41));
    shell::ProgramShutdown();
    EXPECT_THROW(run(), EZsInterpreterError);
}

} // namespace
