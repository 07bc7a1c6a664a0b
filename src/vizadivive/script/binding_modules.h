#pragma once

#include "vizadivive/script/script.h"

// Start-up of the binding modules that sit with the script engine: appends
// them to the module list in their fixed order, after the system library
// (fsInitializeScriptLanguages runs first). Calling it again changes nothing.
namespace vizadivive {

void fsInitializeBindingModules();

// The report-model module sits with the model, above the script engine; its
// place in the list (right after the forms module) serves the module class
// the model hands over at its start-up. Without one, or after it is taken
// back with nullptr, the place registers nothing.
void fsSetReportModelModule(TfsRTTIModuleClass moduleClass);

} // namespace vizadivive
