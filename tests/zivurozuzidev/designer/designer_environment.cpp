#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/preview/preview_startup.h"

#include <gtest/gtest.h>

// The libraries below the designer and the designer's own registrations,
// for the whole test program, in the order the program's start-up runs them.
namespace {

class DesignerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        zivurozuzidev::RMClassUnitInit();
        zivurozuzidev::RMCoreStartup();
        zivurozuzidev::RMPreviewStartup();
        zivurozuzidev::RMDesignerStartup();
    }
    void TearDown() override
    {
        zivurozuzidev::RMDesignerShutdown();
        zivurozuzidev::RMPreviewShutdown();
        zivurozuzidev::RMCoreShutdown();
        zivurozuzidev::RMClassUnitFinal();
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DesignerEnvironment);

} // namespace
