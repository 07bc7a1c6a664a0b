#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/gridreport/gridreport_startup.h"

#include <gtest/gtest.h>

// The grid page class and the script names of the model and of grids, for
// the whole test program, as the program's start-up gives them.
namespace {

class GridEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        zivurozuzidev::RMClassUnitInit();
        zivurozuzidev::RMCoreStartup();
        zivurozuzidev::RMGridReportStartup();
    }
    void TearDown() override
    {
        zivurozuzidev::RMGridReportShutdown();
        zivurozuzidev::RMCoreShutdown();
        zivurozuzidev::RMClassUnitFinal();
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GridEnvironment);

} // namespace
