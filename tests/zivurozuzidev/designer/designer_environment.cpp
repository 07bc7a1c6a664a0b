#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/preview/preview_startup.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The libraries below the designer and the designer's own registrations,
// for the whole test program, in the order the program's start-up runs them.
namespace {

class DesignerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The designer keeps its options in the user's settings store:
        // this run's windows get a store of their own.
        qputenv("XDG_CONFIG_HOME", settings_.path().toUtf8());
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

private:
    QTemporaryDir settings_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DesignerEnvironment);

} // namespace
