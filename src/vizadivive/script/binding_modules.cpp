/*
 * Puts seven module factories into the script engine's module list, once per run. Each factory
 * makes its module only when a script is given to it, so nothing but the list changes here. The
 * report-model slot looks up its stored factory at that moment, so the factory can be set or
 * cleared before or after the list is filled.
 */
#include "vizadivive/script/binding_modules.h"

#include "vizadivive/script/chart_module.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/dialogs_module.h"
#include "vizadivive/script/forms_module.h"
#include "vizadivive/script/graphics_module.h"
#include "vizadivive/script/ini_module.h"
#include "vizadivive/script/script_languages.h"

#include <algorithm>
#include <iterator>

namespace vizadivive {

namespace {

template <class Module>
TfsRTTIModuleClass ModuleClass()
{
    return [](TfsScript* script) { return std::make_unique<Module>(script); };
}

TfsRTTIModuleClass& ReportModelModule()
{
    // Local to the function, so it exists at first use whatever the start-up order, and it starts
    // empty.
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
    // A missing list leaves enrolled unset, so a later call can still do the work.
    if (!modules || enrolled)
        return;
    // Marker components join component streaming; the modules go right
    // behind the system library in their fixed order, also when an object
    // family enrolled its module first: those modules use the types these
    // declare (the forms module's enumerations).
    fsInitializeScriptLanguages();
    platform::RegisterClasses({&TfsClassesRTTI::StaticClassInfo(), &TfsGraphicsRTTI::StaticClassInfo(),
                               &TfsFormsRTTI::StaticClassInfo(), &TfsDialogsRTTI::StaticClassInfo(),
                               &TfsIniRTTI::StaticClassInfo(), &TfsChartRTTI::StaticClassInfo()});
    const TfsRTTIModuleClass bindings[] = {
        ModuleClass<TfsClassesModule>(),
        ModuleClass<TfsGraphicsModule>(),
        ModuleClass<TfsFormsModule>(),
        [](TfsScript* script) -> std::unique_ptr<TfsRTTIModule> {
            if (const TfsRTTIModuleClass& reportModel = ReportModelModule())
                return reportModel(script);
            return std::make_unique<TfsRTTIModule>(script);
        },
        ModuleClass<TfsDialogsModule>(),
        ModuleClass<TfsIniModule>(),
        ModuleClass<TfsChartModule>(),
    };
    // A list of library and X becomes library, the seven bindings, X; for an empty list min(1, 0)
    // gives 0 and they go in at the start.
    const auto behindLibrary = modules->begin() + std::min<std::ptrdiff_t>(1, std::ssize(*modules));
    modules->insert(behindLibrary, std::begin(bindings), std::end(bindings));
    enrolled = true;
}

} // namespace vizadivive
