#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/gridreport/gridreport_startup.h"
#include "zivurozuzidev/preview/preview_startup.h"

#include <gtest/gtest.h>

// The libraries below the grid reports and the grid report's own
// registrations, for the whole test program, in the program's start-up order.
namespace {

class GridEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        zivurozuzidev::RMClassUnitInit();
        zivurozuzidev::RMCoreStartup();
        zivurozuzidev::RMPreviewStartup();
        zivurozuzidev::RMDesignerStartup();
        zivurozuzidev::RMGridReportStartup();
    }
    void TearDown() override
    {
        zivurozuzidev::RMGridReportShutdown();
        zivurozuzidev::RMDesignerShutdown();
        zivurozuzidev::RMPreviewShutdown();
        zivurozuzidev::RMCoreShutdown();
        zivurozuzidev::RMClassUnitFinal();
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GridEnvironment);

} // namespace
