#include "vizadivive/script/binding_modules.h"

#include "vizadivive/script/chart_module.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/dialogs_module.h"
#include "vizadivive/script/forms_module.h"
#include "vizadivive/script/graphics_module.h"
#include "vizadivive/script/ini_module.h"

namespace vizadivive {

namespace {

template <class Module>
TfsRTTIModuleClass ModuleClass()
{
    return [](TfsScript* script) { return std::make_unique<Module>(script); };
}

TfsRTTIModuleClass& ReportModelModule()
{
    static TfsRTTIModuleClass moduleClass;
    return moduleClass;
}

} // namespace

void fsSetReportModelModule(TfsRTTIModuleClass moduleClass)
{
    ReportModelModule() = std::move(moduleClass);
}

void fsInitializeBindingModules()
{
    static bool enrolled = false;
    std::vector<TfsRTTIModuleClass>* modules = fsRegisteredRTTIModules();
    if (!modules || enrolled)
        return;
    // Marker components join component streaming; the modules follow the
    // system library in their fixed order.
    platform::RegisterClasses({&TfsClassesRTTI::StaticClassInfo(), &TfsGraphicsRTTI::StaticClassInfo(),
                               &TfsFormsRTTI::StaticClassInfo(), &TfsDialogsRTTI::StaticClassInfo(),
                               &TfsIniRTTI::StaticClassInfo(), &TfsChartRTTI::StaticClassInfo()});
    modules->push_back(ModuleClass<TfsClassesModule>());
    modules->push_back(ModuleClass<TfsGraphicsModule>());
    modules->push_back(ModuleClass<TfsFormsModule>());
    modules->push_back([](TfsScript* script) -> std::unique_ptr<TfsRTTIModule> {
        if (const TfsRTTIModuleClass& reportModel = ReportModelModule())
            return reportModel(script);
        return std::make_unique<TfsRTTIModule>(script);
    });
    modules->push_back(ModuleClass<TfsDialogsModule>());
    modules->push_back(ModuleClass<TfsIniModule>());
    modules->push_back(ModuleClass<TfsChartModule>());
    enrolled = true;
}

} // namespace vizadivive
