#include "shell/program_startup.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "platform/runtime/file_utils.h"
#include "zivurozuzidev/script/interpreter_program.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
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

// The start-up registers the script library units and the report model's
// bindings, so that report scripts reach System's, Windows' and the model's
// names, and makes the library-wide settings; the shut-down takes them out
// again.
TEST(ProgramStartup, RegistersTheScriptLibraryUnits)
{
    using namespace zivurozuzidev;
    const auto run = [] {
        TZsInterpreterProgram program;
        program.SetSource(QStringLiteral("Bounds(1, 2, 3, 4).Right + Length('abc') + MB_ICONQUESTION + dupError"
                                         " + TRMUnicodeStringList.Create.Count + rmbtCrossFooter"
                                         " + DaysInMonth(2024, 2)"));
        program.Run();
        return program.VResult();
    };
    shell::ProgramStartup();
    EXPECT_TRUE(run() == platform::Variant(84));
    ASSERT_NE(RMApplication(), nullptr);
    EXPECT_EQ(RMApplication()->RMExtendFormPath(), platform::ExeFolder());
    EXPECT_TRUE(RMApplication()->RMExtendFormPath().endsWith(u'/'));
    shell::ProgramShutdown();
    EXPECT_THROW(run(), EZsInterpreterError);
    EXPECT_EQ(RMApplication(), nullptr);
}

// Qt's own buttons and dialogs speak the program's language once the
// program has started.
TEST(ProgramStartup, QtsOwnTextsAreChinese)
{
    shell::ProgramStartup();
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("是(&Y)"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("文件名称(&N)："));
    shell::ProgramShutdown();
}

} // namespace
