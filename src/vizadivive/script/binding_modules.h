#pragma once

#include "vizadivive/script/script.h"

// Start-up of the binding modules that sit with the script engine: puts them
// into the module list in their fixed order right behind the system library,
// ahead of modules object families enrolled before (the script languages
// start first if they have not). Calling it again changes nothing.
namespace vizadivive {

void fsInitializeBindingModules();

// The report-model module sits with the model, above the script engine; its
// place in the list (right after the forms module) serves the module class
// the model hands over at its start-up. Without one, or after it is taken
// back with nullptr, the place registers nothing.
void fsSetReportModelModule(TfsRTTIModuleClass moduleClass);

// Puts the binding module of a family of report objects into the module list
// once. The family's start-up and shut-down switch enrolled on and off; while
// it is off, a script made meanwhile gets an empty module in its place.
template <class Module>
void fsEnrollObjectModule(const bool& enrolled)
{
    static bool listed = false;
    std::vector<TfsRTTIModuleClass>* modules = fsRegisteredRTTIModules();
    if (modules == nullptr || listed)
        return;
    listed = true;
    modules->push_back([&enrolled](TfsScript* script) -> std::unique_ptr<TfsRTTIModule> {
        if (enrolled)
            return std::make_unique<Module>(script);
        return std::make_unique<TfsRTTIModule>(script);
    });
}

} // namespace vizadivive
